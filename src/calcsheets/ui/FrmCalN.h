#pragma once
// The formula calculation-sheet editor: the base sheet form with row pages on which the formulas
// of a sheet's 細別 items are edited, one formula editor per item beside the item tree and the
// quantity panel. Edits are evaluated once the user pauses; errors colour the line and fill the
// status bar. Never opened by itself: the sheet editors descend from it, build the book's pages
// and load the items.
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/Recalc.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "calcsheets/ui/VstItem.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QTimer>
#include <map>

class QLabel;
class QLineEdit;
class QSplitter;

namespace zq::calcsheets {

// Page types of the book's pages.
enum TCalcPageType : int {
    ptFront = 1,
    ptCommon = 2,
    ptStatement = 3,
    ptTable = 4,
    ptGeneral = 5,
    ptUnitQuantity = 6,
    ptPriceTable = 7,
};

class TFrmCalN : public TFrmDesign, protected IRecalcHooks
{
    Q_OBJECT
public:
    explicit TFrmCalN(QWidget *owner = nullptr);
    ~TFrmCalN() override;

    static constexpr int kMinWidth = 720;
    static constexpr int kMinHeight = 450;
    static constexpr int kMinHintWidth = 160;
    static const std::array<int, 6> &Scales(); // 200 .. 75

    TFormulaSheet Sheet;
    TRecalcCycle Cycle;

    // ---- controls
    QWidget *PnlCalcFrame = nullptr;
    QSplitter *SbtSplitter = nullptr;
    QWidget *PnlSbtFrame = nullptr;
    QLabel *LblSbtLbl = nullptr;
    TVstItem *LvlItem = nullptr;
    QWidget *PnlEditFrame = nullptr;
    QWidget *PnlValue = nullptr;
    QLineEdit *EdtVariable = nullptr;
    QLabel *EdtValue = nullptr;
    QLabel *EdtTani = nullptr;
    QLabel *LblEditLbl = nullptr;
    QWidget *PnlEdit = nullptr;
    QWidget *PnlHint = nullptr;
    std::array<QLabel *, 3> StatusPanels{};
    QAction *MIEditRuler = nullptr;
    QAction *MIEditHint = nullptr;
    QTimer RPCalcTimer, RPValueTimer, StatusInfoTimer;

    // ---- the items and pages
    // Adds an item with its node under Parent (nullptr: top level) and its formula editor.
    TSbtItem *AddItem(TVstNode *parent, const QString &caption);
    TRichEditZQ *EditorOf(const TSbtItem *item) const;
    TVstNode *CurrentNode() const;
    TSbtItem *CurrentItem() const;
    TRichEditZQ *ActiveFormulaEditor() const;
    int PageTypeOf(int tab) const;
    int CurrentPageType() const;
    // The tab of the first page of that type; -1 when none.
    int FindPageOfType(int pageType) const;
    bool SelectPageOfType(int pageType);
    // The first page of the sheet kind: common sheets 2, 一般計算書 5, 単位数量計算書 6, 代価表
    // 7 in cost-calculation mode 1 and 6 otherwise.
    static int FirstPageType(qint32 sheetKind, int costMode);
    int CostCalcMode = 0;

    // ---- the recalculation cycle
    void ArmRecalcTimer(bool markModified);
    void ArmValueTimer() { RPValueTimer.start(); }
    void ArmStatusTimer() { StatusInfoTimer.start(); }
    void RecalcGuarded(bool snapshot, bool fullFirst);
    void CompileItems(bool onlyNode, TSbtItem *item);
    void MarkErrorLine(TSbtItem &item);
    bool SelectErrorToken(TSbtItem &item);
    void NormalizeQuantityVariable();
    void ShowItemView(TSbtItem *item);
    int Recalculations() const { return m_recalculations; }

    // ---- layout rules
    bool SbtSplitterCanResize(int width) const;
    bool HintSplitterCanResize(int width) const;
    void SbtSplitterMoved();
    // Checks the scale's menu items, zooms the current editor and keeps it as the option.
    void SetEditorScale(int scale);
    int EditorScale() const { return m_scale; }
    // The scale button: from the checked scale to the next larger, from 200 to 75.
    void TBScaleClick();
    void MIErrFocusClick();
    void MIEditRulerClick();
    void MIEditHintClick();
    void MILoadTextClick() override;
    // The lines of the file at the editor's selection; false (with a message naming the file)
    // when it is not text or cannot be read.
    bool LoadTextFile(TRichEditZQ &editor, const QString &fileName);

    // ---- virtual operations of the descendants
    virtual void UpdateStatus() {}
    virtual void ShowPage(int pageType) { (void)pageType; }
    virtual void ShowNodeRows(TSbtItem *item) { (void)item; }
    virtual void BeforeRowsBuilt(TSbtItem *item) { (void)item; }
    virtual void RowFocused(TSbtItem *item) { (void)item; }
    void SetTitle() override;
    void LvlItemChange(TVstNode *node);

    // Reads the pane widths kept by the last close, each applied only when its rule accepts it.
    void ReadLayout();
    void WriteLayout();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void CalcNode(TSbtItem &item) override;

    // The page types of the book's pages, in tab order; the descendant fills it.
    std::vector<int> PageTypes;

private:
    void CreateRowPage();
    void FirstShow();
    void RPCalcTimerTimer();
    void RPValueTimerTimer();
    void ShowErrorStatus();
    void ShowInsertStatus();
    void ShowCaretStatus();
    void ShowValue(TSbtItem &item);
    void ArrangeStatusPanels();
    void TabChangedAfter();
    QString LayoutKey() const;

    std::map<const TSbtItem *, TRichEditZQ *> m_editors;
    QList<QAction *> m_scaleActions;
    int m_scale = 100;
    int m_shownTab = -1;
    TSbtItem *m_valueItem = nullptr; // the item EdtVariable shows
    int m_recalculations = 0;
    bool m_firstShow = true;
    bool m_destroying = false;
};

} // namespace zq::calcsheets
