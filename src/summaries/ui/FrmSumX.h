#pragma once
// The editor of the calculation-table summaries: the summary's model laid out on the base sheet
// form's book, with the 控除 and 按分分割 ticks and remarks the user edits; and the editor as the
// main window and the recalculation run drive it, a hidden run storing through the model alone.
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/SumX.h"

namespace zq {

class TDbZQ;
class TDesignPrintOut;

class TFrmSumX : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmSumX(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSumX() override;

    TSumXData Data;
    TSumXSheet Model;

    // Sets the editor up on Sheet of the open work; Node, when given, is the tree's record of
    // the summary's node, which a save gives the node's unit.
    void SetupSheet(TLsObj *sheet, TTrObj *node = nullptr);
    // As the program opens it, with a batch print's output job.
    void SetupSheet(const TSheetEditorContext &context);
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void MILsEditClick() override;
    void MIMarumeClick() override;
    // What the printed page head shows: the head panels' captions and texts.
    TSumXHead PrintHead() const;

private:
    TSheet *Work() const;
    TSheet *Foot() const;
    TDbZQ &m_db;
    TTrObj *m_node = nullptr;
    std::unique_ptr<TDesignPrintOut> m_printOut;
};

// The panel row of a cell property item on the summaries' sheets; 255 hides the item.
uint8_t SummaryCellRow(int item);

// The editors of sheet types 513 to 515 in the program's editor factory.
void RegisterSumXEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq
