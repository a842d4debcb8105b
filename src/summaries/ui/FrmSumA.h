#pragma once
// The quantity summary sheets (工種数量総括表, 設計数量総括表) as the main window and the
// recalculation run drive them: the model's rows laid out on the base sheet form's book beside
// the tree pane, with the units and roundings of 細別 rows and the remarks the user edits, the
// rounding command that transfers and refreshes, and the printed page head.
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/SumA.h"
#include "summaries/SumPaneHead.h"

#include <functional>
#include <memory>

namespace zq {

class TDbZQ;
class TFrmPrn;
class TTreePane;
class TPaneSummaryPrintOut;
class TVstDisp;

class TFrmSumA : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmSumA(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSumA() override;

    TTreePane *Pane = nullptr;
    std::unique_ptr<TSumAModel> Model;
    // The transfer that follows a rounding change, over the design's tree; the program's runs
    // it under its progress window.
    std::function<void(TVstDisp &tree)> Transfer;

    // Sets the editor up on Sheet over the design's Tree; Node is the sheet's node.
    // XlsCtrl is a batch print's output job, whose links the cells then carry.
    void SetupSheet(TVstDisp &tree, TVstNode *node, TLsObj *sheet, TZQXlsCtrl *xlsCtrl = nullptr);
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void MILsEditClick() override;
    void MIMarumeClick() override;

    // The sheet row of a pane node; -1 for none.
    int FindRowOfNode(const TVstNode *node) const;
    // The pane node of a sheet row; nullptr for none.
    TVstNode *NodeOfRow(int row) const;
    // Rewrites one row from its model row.
    void RefreshRow(int row);
    // After a rounding change: save, recalculate the design's tree, transfer, reload and
    // refresh every row.
    void TransferAndRefresh();
    // The page head of the sheet rows First to Last.
    TPaneHeadPrint PrintHead(int first, int last) const;
    // The 事業区分 and 工事区分 the head labels show for Node.
    TPaneHeadNames HeadNames(TVstNode *node) const;
    // The layout's sheet kind: a work type's summary (259) or the design's (258).
    int SheetType() const { return m_type; }
    // The preview window of the editor's print-out.
    TFrmPrn &PreviewForm() const;

protected:
private:
    TSheet *Work() const;
    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_node = nullptr;
    int m_type = 259;
    std::unique_ptr<TPaneSummaryPrintOut> m_printOut;
};

// The editor of sheet type 259 in the program's editor factory (258 has the cost build-up
// sheet's window, which hands its print-outs to MakeSumAEditor).
void RegisterSumAEditors(TSheetEditorFactory &editors, TDbZQ &db);
// The quantity summary's editor on Context's sheet (258 or 259): its window, its print-out into a
// batch print's output job, or a hidden run's store.
std::unique_ptr<ISheetEditor> MakeSumAEditor(TDbZQ &db, const TSheetEditorContext &context);

} // namespace zq
