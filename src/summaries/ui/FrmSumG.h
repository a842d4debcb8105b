#pragma once
// The editor of the tally summary 数量集計表: the summary's model laid out on the base sheet
// form's book, with the items' remarks and roundings the user edits; a hidden run stores through
// the model alone.
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/SumG.h"
#include "summaries/SumX.h"

namespace zq {

class TDbZQ;
class TDesignPrintOut;
class TGridSelection;
class TVstDisp;

class TFrmSumG : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmSumG(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSumG() override;

    TSumGData Data;
    TSumGModel Model;

    void SetupSheet(TLsObj *sheet, TTrObj *node = nullptr);
    // As the program opens it: on the context's tree, whose node the rounding recalculates, and
    // with a batch print's output job, whose links the cells then carry.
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
    // The variant the sheet's kind asks for now (計算書の設定 may have changed it).
    int CurrentVariant() const;
    // The item of the row (item rows) or the column (item columns) of a cell; -1 for none.
    int ItemAt(int col, int row) const;
    // The whole rows (item rows) or columns (item columns) selected; nil when none.
    TGridSelection *SelectedLines() const;
    TSumXHead PrintHead() const;

private:
    TSheet *Work() const;
    // After a rounding change: the items' roundings stored, the summary's node recalculated and
    // the cells reloaded from the calculation rows.
    void StoreRoundingAndRecalc();
    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_treeNode = nullptr;
    std::unique_ptr<TDesignPrintOut> m_printOut;
};

// The editor of sheet type 517 in the program's editor factory.
void RegisterSumGEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq
