#pragma once
// The tree pane of the summary editors (体系ツリー): a copy of the design's tree beside the grid
// on a splitter, never narrower than sixteen "X", its shown state and width kept per screen size,
// find in its captions with the main window's find dialog (the pane shown for the search and
// hidden again), jump to a node's row, and the menu items of these commands. An editor composes
// one and answers its signals with its own rows.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QSplitter;
class QWidget;

#include "output/ui/DesignPrintOut.h"
#include "summaries/SumPaneHead.h"

namespace zq {

class TDesignGrid;
class TFrmDesign;
class TFrmFind;
class TOverlaidVstView;
class TTreeFind;
class TVstDisp;
class TVstNode;

class TTreePane : public QObject
{
    Q_OBJECT
public:
    // Puts the pane left of Form's book and adds its items to Form's menus and pop-up.
    explicit TTreePane(TFrmDesign &form);
    ~TTreePane() override;

    TOverlaidVstView &View() const { return *m_view; }
    // The editor's rows: the work-grid row of a pane node (-1 for none) and the node of a row;
    // set, the grid and the pane follow each other and ジャンプ moves the grid.
    std::function<int(const TVstNode *)> RowOfNode;
    std::function<TVstNode *(int)> NodeOfRow;
    // The head labels follow the node shown.
    std::function<void()> Retitle;
    // Runs at the end of the first show, once the stored state and cursor are back.
    std::function<void()> Shown;
    // The printed head of the grid rows First to Last of one page: the design's texts of Head,
    // the names of the page's item (TreeFirst: a work type's summary), the class names cut to
    // CutBytes.
    TPaneHeadPrint PrintHead(const TSumAHead &head, int first, int last, bool treeFirst,
                             int cutBytes) const;
    // The rows of 細別 items that a row command works on: the selected whole rows, else the
    // current row of a selection within one row.
    std::vector<int> ItemRows() const;
    // The first show: the stored state, and the grid's cursor back on its stored cell.
    void FirstShow();
    // The tree controller over the pane's nodes, for the search.
    void SetDisp(TVstDisp &disp) { m_disp = &disp; }
    // Captions and images of the pane's nodes from their records; Linked: the design is linked
    // to an estimating system.
    void RefreshNodes(bool linked);

    // ---- shown state and width
    bool Checked() const;
    // 体系ツリー: the check and the pane with its splitter.
    void SetChecked(bool on);
    // The narrowest width: sixteen "X" in the form's font.
    int MinWidth() const;
    int PaneWidth() const;
    // Applies Width when the splitter rule accepts it.
    void SetPaneWidth(int width);
    // The registry value of the state: "<W>x<H><placement name>.Param".
    QString StateValueName() const;
    // Read when the form is first shown (shown by default, the width only when accepted),
    // written whenever it is hidden (it closes).
    void RestoreState();
    void StoreState() const;
    // The run or design mode: the item only in run mode, the pane only there and while checked.
    void ApplyMode(bool runMode);

    // ---- menus: the grid has the focus; whole rows or columns are selected
    void SetMenus(bool gridActive, bool wholeSelection);

    // ---- find and jump
    TFrmFind &FindDialog();
    void ShowFind();
    // One find step with the dialog's text and options; the hit or nullptr.
    TVstNode *FindNext(const QString &text, bool down, bool matchCase);
    // The node the commands start from: the focused one, else the first selected.
    TVstNode *FocusedNode() const;
    // Selects Node and scrolls it into view, as the grid's row asks.
    void ShowNode(TVstNode *node);

    QWidget *PnlTree = nullptr;
    QLabel *LblTree = nullptr;
    QSplitter *SplitterTree = nullptr;
    QAction *MITreeBar = nullptr, *MIEditFind = nullptr, *MIEditJump = nullptr;
    QAction *PMEditFind = nullptr, *PMEditJump = nullptr;

Q_SIGNALS:
    // A left or right button went down on a node's caption or image.
    void NodeClicked(zq::TVstNode *node);
    // ジャンプ on the focused node.
    void JumpRequested(zq::TVstNode *node);
    // A find step selected a hit.
    void Found(zq::TVstNode *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Jump();
    void SelectionFollows(TDesignGrid *grid);
    void GotoNode(TVstNode *node, bool toTop);
    TFrmDesign &m_form;
    TOverlaidVstView *m_view = nullptr;
    TVstDisp *m_disp = nullptr;
    TFrmFind *m_find = nullptr;
    std::unique_ptr<TTreeFind> m_finder;
    bool m_shownForFind = false;
    bool m_shown = false;
    int m_width = 0;
    bool m_linked = false;
};

} // namespace zq

namespace zq {

// The page items of the summaries with a tree pane: 規定名称種類, 行, カーソル方向, 用紙向き,
// 用紙サイズ, 拡大縮小, 設計名, 事業区分 and 工事区分 (255 hides the others).
uint8_t PaneSummaryPageRow(int item);

// The print-out of a summary with a tree pane: the head the form gives for each page's rows
// (its caption handed in) above the sheet's pages; Blackout, when set, runs with true before
// every output and with false after it, also after a failure.
class TPaneSummaryPrintOut : public TDesignPrintOut
{
public:
    using THead = std::function<TPaneHeadPrint(int first, int last, const QString &caption)>;
    TPaneSummaryPrintOut(QWidget *form, THead head);
    void OutputBook(TXlsBook &book, TAXType &entry) override;
    std::function<void(bool)> Blackout;

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override;

private:
    THead m_head;
};

} // namespace zq
