#pragma once
// The initial-design quantity summary (元設計数量総括表) as the main window and the recalculation
// run drive it: the model's rows on the base sheet form's book beside the tree pane, the design
// quantities typed in their colours, 計算数量転記, the correction of previous quantities, and the
// printed page head with the input colours black on paper.
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/SumM.h"
#include "summaries/SumPaneHead.h"

#include <memory>

namespace zq {

class TDbZQ;
class TPaneSummaryPrintOut;
class TTreePane;
class TVstDisp;

class TFrmSumM : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmSumM(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSumM() override;

    TTreePane *Pane = nullptr;
    std::unique_ptr<TSumMModel> Model;
    QAction *MISuryCopy = nullptr, *PMSuryCopy = nullptr;
    QAction *MICPDEdit = nullptr, *PMCPDEdit = nullptr;
    // The program's editors: 代価表を開く opens the item's 代価表 through them.
    const TSheetEditorFactory *Editors = nullptr;
    // 計算数量転記 ran since the last save.
    bool TransferDone = false;

    // XlsCtrl is a batch print's output job, whose links the cells then carry.
    void SetupSheet(TVstDisp &tree, TLsObj *sheet, TZQXlsCtrl *xlsCtrl = nullptr);
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void ApplyColors(TDesignSpred *book) override;
    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void MILsEditClick() override;
    // 丸め設定 over the selected 細別 rows; a change is stored, the tree recalculated and the rows
    // refreshed.
    void MIMarumeClick() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;

    // 計算数量転記 after its question.
    void MISuryCopyClick();
    // 計算数量入力モード: 直接入力 opens the calculated column, 通常入力 (the start) protects it.
    QMenu *MIMSClEntry = nullptr;
    QAction *MIMSClDirect = nullptr, *MIMSClUsually = nullptr;
    void SetDirectInput(bool direct);
    // 代価表を開く: the 細別's 代価表 (made after its question when it has none) in its editor.
    void MICPDEditClick();
    // Ctrl+Insert in a changed design: the previous design quantities open for correction after
    // the question.
    void CorrectPreviousQuantities();
    TPaneHeadPrint PrintHead(int first, int last) const;
    TVstNode *NodeOfRow(int row) const;
    // Palette entries 48 and 49 black (output) or in the settings' colours.
    void InputColorsBlack(bool black);
    // The rounding hint over the 細別 rows whose rounding is special or changed.
    QLabel *HintWindow() const { return m_hint; }
    // The mouse at (X, Y) of the work grid's viewport: the hint shown, moved along or removed.
    void DesignBookMouseMove(int x, int y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSheet *Work() const;
    // After a rounding change: the rows' roundings stored, the design's tree recalculated and
    // the rows refreshed in place.
    void StoreRoundingAndRebuild();
    // A calculated quantity typed in direct input: handed to the general calculation sheet of
    // the item's 種別 (made when there is none), which stores it; then the design recalculates.
    void DirectInput(int col, int row);
    void HideHint();
    QLabel *m_hint = nullptr;
    bool m_hintEnabled = true;
    const TSumMRow *m_hintRow = nullptr; // the row whose hint is shown
    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    std::unique_ptr<TPaneSummaryPrintOut> m_printOut;
};

// The editor of sheet type 257 in the program's editor factory.
void RegisterSumMEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq
