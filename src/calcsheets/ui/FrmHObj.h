#pragma once
// The common calculation sheet's editor: one block of formulas, drawings and embedded sheets
// common to a design, on a single row page of its own, loaded from and stored into the sheet's
// own row. Its store tells the caller whether it now hands other sheets new variables or
// changed ones. It prints wide: formula text from the first column over the name column.
#include "calcsheets/ui/FrmCalN.h"
#include "formula/CalcOrder.h"
#include "sheetgrid/Sheet.h"

namespace zq {
class TDbZQ;
} // namespace zq

namespace zq::calcsheets {

class TFrmHObj : public TFrmCalN
{
    Q_OBJECT
public:
    explicit TFrmHObj(TDbZQ *db, QWidget *owner = nullptr);

    // Where the node variables are gathered from (the design tree and the editor's node), and
    // the Excel-link variables the caller already holds; without them the editor gathers the
    // links itself and knows no node variables.
    void SetVariableSources(const TCalcTree *tree, TTreeNode node, const TRPItems *excelVars);
    // Opens the sheet as the main window and the recalculation run do.
    void SetupSheet(TLsObj *sheet);

    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void ArrangeHead() override;
    void UpdateStatus() override;
    void ShowPage(int pageType) override;
    void ShowNodeRows(TSbtItem *item) override;
    void SetColumnLayout(int pageType);
    void EditFigureStyle(TObjItem *object) override;
    void MICopyUnderClick() {}

    TSbtItem *CommonItem = nullptr;
    QAction *MICopyUnder = nullptr;

protected:
    void CalcNode(TSbtItem &item) override;

private:
    bool BatchRun() const;
    bool IsLinked(const QString &name) const;
    void GatherVariables(TDbTblTool &tool);

    TDbZQ *m_db = nullptr;
    zq::TSheetHead m_head;
    const TCalcTree *m_tree = nullptr;
    TTreeNode m_node = nullptr;
    const TRPItems *m_excelVars = nullptr;
};

} // namespace zq::calcsheets
