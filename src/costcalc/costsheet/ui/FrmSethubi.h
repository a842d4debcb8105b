#pragma once
// The cost build-up sheet's window (設計数量総括表 and the cost views 公共工事費算出,
// 概算工事費算出表 and ホルテナ): the design's tree in a pane beside one grid row per shown node,
// every cell written from the sheet's model, each typed quantity, unit price and remark written
// back at once, and the tree and cost commands shown and enabled for the selection and the mode.
#include "costcalc/costsheet/SBCommandState.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/costsheet/ui/FrmTreeRowSheet.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPainter;

namespace zq {
class TDbZQ;
class TFrmSumA;
class TTreePane;
class TVstDisp;
class TLsvDisp;
class TSheetEditorFactory;
struct TEditorResult;
} // namespace zq
namespace zq::calcsheets {
struct TMaterialData;
}

namespace zq::costsheet {

// The synthetic sheet kind of the cost views.
inline constexpr int kCostViewKind = 0xF0A000;

// The estimating-condition case-data commands of the sheet, installed by the program (nothing
// installed: the command says it is not available).
struct TSethubiCaseCommands
{
    std::function<void(TVstDisp &tree, QWidget *owner)> CheckList;
    std::function<void(TVstDisp &tree, QWidget *owner)> Judgement;
    std::function<void(QWidget *owner)> Registration;
};
TSethubiCaseCommands &SethubiCaseCommands();

class TFrmSethubi : public TFrmTreeRowSheet
{
    Q_OBJECT
public:
    explicit TFrmSethubi(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSethubi() override;

    // Sets the window up on the design's tree: Sheet is a 設計数量総括表 sheet of Node, or the
    // synthetic header of a cost view (named as the view); Context decides the cost mode.
    void SetupSheet(TVstDisp &tree, TVstNode *node, TLsObj *sheet, const TCostModeContext &context);
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void SetTitle() override;
    void ApplyColors(TDesignSpred *book) override;
    void SetMenus() override;
    void MICopyClick() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    // Names indented by level and units as converted, over the cells the grid drew.
    void DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                            const QRect &rect);

    std::unique_ptr<TSethubiSheet> Model;
    // Opens the 代価表 and the 一般計算書 of the commands.
    const TSheetEditorFactory *Editors = nullptr;
    TCostMode CostMode = cmSummary;
    TCostModeLook Look;
    TSBColumns Columns;
    // The design changed through this window (every edit is stored at once).
    bool DataChanged() const { return Model && Model->Modified; }

    // ---- rows: model row Index is grid row FirstRow() + Index
    using TFrmPaneSummary::FirstRow;
    size_t BodyRowCount() const override { return Model ? Model->RowCount() : 0; }
    TVstNode *BodyRowNode(size_t index) const override { return Model->RowNode(index); }
    void ShowRow(int index) override;
    // Writes back what was entered into a cell; false when nothing was taken (a kept variable,
    // a row without record).
    bool CommitCell(int col, int row) override;
    // The base paste, then every pasted cell written back before the rows are shown again.
    void MIPasteClick() override;

    // The facts the command states are derived from, as the window stands.
    TSBCommandFacts CommandFacts() const;
    QMenu *MIDruvoTool = nullptr;
    // The sheet list of the tree pane (owned by the form, outliving the pane's tree).
    TLsvDisp *LsvDispL4 = nullptr;
    TTreeRowSheet *RowSheet() const override { return Model.get(); }
    void ShowRows() override;
    void MIZryPickUpDispClick() override;
    // The selected rows as CSV text: a header line and one line per row with a record.
    QString SelectedRowsText() const;

    // ---- the sheet's own print-outs (FrmSethubiPrint.cpp): in the 設計数量総括表 the hidden
    // quantity summary editor prints, previews and writes the sheet after the quantities were
    // transferred; in the cost views 印刷 opens the cost print dialog
    void MIPrintClick();
    void MIViewClick();
    void MIExcelClick();
    // The hidden summary editor of the last output; none before one.
    TFrmSumA *SumForm() const { return m_sumForm.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // CommitCell without showing the rows again.
    bool WriteCell(int col, int row);
    void CreateCommands();
    // The rough-cost view's unit-price transcription (FrmSethubiCommands.cpp).
    void ConnectModelCommands();
    // The commands that run a dialog or another editor first (FrmSethubiDialogs.cpp).
    void ConnectDialogCommands();
    void OpenPriceSheet();
    void FillCalcSheetMenu(QMenu *menu);
    void OpenCalcSheet(int tag);
    // The sheet's editor on the main node, shown modally; its flags, or nothing when none opened.
    std::optional<TEditorResult> OpenSheetEditor(TVstNode *mainNode, TLsObj &sheet,
                                                 qint32 startItem);
    void BuildLayout() override;
    void ApplyModeItems();
    void ConnectPrintCommands();
    void SummaryOutput(void (TFrmDesign::*command)());
    std::unique_ptr<TFrmSumA> m_sumForm;
    bool m_openingCalcSheet = false;
};

// Registers the window for sheet type 258; a hidden recalculation run still stores the sheet as
// the quantity summary does, and a batch print has the quantity summary write it.
void RegisterSethubiEditors(TSheetEditorFactory &editors, TDbZQ &db);
// Opens a cost view of the design (Name: "公共工事費算出", "概算工事費算出表" or "ホルテナ") on
// the main window's tree in the cost mode the caller set, the public-works views after the
// overhead settings when the design has none (nothing opens when they are cancelled); true when
// it changed the design.
bool ShowCostView(TDbZQ &db, TVstDisp &tree, const QString &name, QWidget *owner,
                  const TSheetEditorFactory *editors = nullptr);

} // namespace zq::costsheet
