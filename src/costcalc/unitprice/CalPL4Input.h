#pragma once
// The 細別 condition input of a unit-price sheet (細別条件入力, 規格変更): the questions of the
// level-4 standard of the sheet's own tree node are answered in the condition dialog; the answers
// go into the node's TREEDAT row and, in the full input, select or create the sheet's items of
// package answers and rebuild their rows. The editor window and the hidden editor share it.
#include "costcalc/productivity/L4Apply.h"

namespace zq {
class TDbZQ;
}

namespace zq::unitprice {

class TCalPSheet;
class TCalPServices;

// The sheet as the level-4 answers change it: items made and removed through the model, their
// rows rebuilt by the services' node reload. The window derives from it to give new items
// their editors.
class TCalPL4Sheet : public IL4Sheet
{
public:
    TCalPL4Sheet(TCalPSheet &sheet, TCalPServices &services);
    // The design, which draws new user material codes.
    TDbZQ *Db = nullptr;
    TVstNode *InsertItem(TVstNode *parent) override;
    void DeleteItem(TVstNode *node) override;
    std::vector<TVstNode *> AllNodes() override;
    std::vector<TVstNode *> TopNodes() override;
    QString NewMaterialCode() override;
    void ApplyMaterialRounding(calcsheets::TSbtItem &item) override;
    // The node reload, then the item's selection handed down to its descendants.
    void LoadNodeRows(TVstNode *node) override;
    // Takes every item out of the sheet (the rebuild-method question deletes the stored rows).
    void RemoveAllItems();

protected:
    TCalPSheet &m_sheet;
    TCalPServices &m_services;
};

// The condition dialog of one input.
class IL4ConditionDialog
{
public:
    virtual ~IL4ConditionDialog() = default;
    // Modal; 1 after OK, the answers then stored in the node's settings and its 規格.
    virtual int Run(int mode, TTrObj &node, const QString &l4Ymd) = 0;
    // The dialog's answer record of (question, answer); nullptr when none.
    virtual TTrMdlObj *FindAnswer(int question, int answer) = 0;
};

struct TL4InputResult
{
    bool Ok = false;          // the dialog ended with OK
    bool Stored = false;      // the node's TREEDAT row was found and written
    bool RowsChanged = false; // the answers selected or made items
};

// Mode 0 the full input, 1 the 規格 change. Reads the node's settings again from its row, runs
// the dialog (with ForceModuleRebuild set), stores the node and, in mode 0, applies the answers
// to Rows. Without the sheet's 細別-condition date nothing happens. After OK every item's
// errors are reset and the sheet's node row takes the node's name and 規格.
TL4InputResult InsertL4Module(TCalPSheet &sheet, IL4Sheet &rows, TDbTblTool &tool, TTrObj &node,
                              int mode, IL4ConditionDialog &dialog);

} // namespace zq::unitprice
