// The workbook panel: construction, keeping the work and foot grids in step, scrolling, tabs.
#include "DesignSpred.h"

#include "SheetTabSet.h"
#include "foundation/Graphics.h"
#include "sheetgrid/Selection.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

namespace zq {

namespace {

// Least height of the bottom bar; DoResize raises the bar above it when the tab font needs more
// room.
constexpr int kBarHeight = 20;
// Holds the two 20 pixel scroll buttons. UpdateGrids gives column 0 of both grids the same width,
// so the tabs begin where the first data column begins.
constexpr int kButtonPanelWidth = 44;

// A 20 x 20 glyph in the button face colour with a black triangle.
QIcon TriangleGlyph(const QPolygon &points)
{
    QPixmap pix(20, 20);
    pix.fill(GridColors::BtnFace);
    QPainter p(&pix);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(points);
    return QIcon(pix);
}

} // namespace

TCustomPanelEx::TCustomPanelEx(QWidget *parent)
    : QFrame(parent)
{
    // Without a frame the nested panels add no border pixels to the heights that the splitter sums
    // work with.
    setFrameShape(QFrame::NoFrame);
}

TDesignSpred::TDesignSpred(QWidget *parent)
    : TCustomPanelEx(parent)
{
    // Must run first: everything below uses the grids and the tab set that it creates.
    CreateControls();
    WireGrid(m_workGrid);
    WireGrid(m_footGrid);
    // Both grids scroll through the panel's bars only.
    for (TDesignGrid *g : {m_workGrid, m_footGrid})
        g->SetScrollBars(ssNone);
    // The foot starts as a single row of height 0. The height is set after the layout call, in the
    // same order as UpdateGrids does it for the subtotal rows.
    m_footGrid->Sheet()->SetRowCount(1);
    m_footGrid->UpdateLayout(7);
    m_footGrid->SetRowHeights(1, 0);
    // StorePendingEdit uses the active grid without a null test, so one has to be set before any
    // tab can change.
    m_activeGrid = m_workGrid;
    m_workGrid->SetActiveGrid(true);
    RebuildTabs();
    m_lastFirstIndex = 0;
    m_tabSheetVisible = true;
}

TDesignSpred::~TDesignSpred()
{
    // The watched widgets are children and are deleted only by the base destructor, after this
    // body, so the filters come off while the panel is still whole.
    m_workGrid->removeEventFilter(this);
    m_pnlGrid->removeEventFilter(this);
}

// Builds two stacked parts: the main panel with the grids in a vertical splitter, and the bottom
// bar with buttons, tabs and horizontal scroll bar. Qt parents own all the widgets. The signals
// are connected last, so the set-up calls reach no handler.
void TDesignSpred::CreateControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_mainPanel = new TCustomPanelEx(this);
    m_mainPanel->setFocusPolicy(Qt::NoFocus);
    auto *main = new QVBoxLayout(m_mainPanel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_pnlGrid = new TCustomPanelEx(m_mainPanel);
    m_hiddenBottom = new TCustomPanelEx(m_mainPanel);
    m_hiddenBottom->setFixedHeight(kBarHeight);
    m_hiddenBottom->hide();
    main->addWidget(m_pnlGrid, 1);
    main->addWidget(m_hiddenBottom);

    auto *grids = new QVBoxLayout(m_pnlGrid);
    grids->setContentsMargins(0, 0, 0, 0);
    grids->setSpacing(0);
    m_splitter = new QSplitter(Qt::Vertical, m_pnlGrid);
    m_splitter->setHandleWidth(1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);
    m_workPanel = new TCustomPanelEx(m_splitter);
    auto *work = new QHBoxLayout(m_workPanel);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    m_workGrid = new TDesignGrid(m_workPanel);
    m_workGrid->setObjectName(QStringLiteral("WorkGrid"));
    // The vertical bar sits beside the work grid inside its panel, so it spans and scrolls only
    // that grid and not the foot.
    m_scrollVertical = new QScrollBar(Qt::Vertical, m_workPanel);
    m_scrollVertical->setFixedWidth(16);
    m_scrollVertical->setFocusPolicy(Qt::NoFocus);
    work->addWidget(m_workGrid, 1);
    work->addWidget(m_scrollVertical);
    m_footGrid = new TDesignGrid(m_splitter);
    m_footGrid->setObjectName(QStringLiteral("FootGrid"));
    // Fixes the order in the splitter: the work panel is index 0 and the foot grid index 1. The
    // size lists in FitFootGrid, SplitterMoved and eventFilter depend on it.
    m_splitter->addWidget(m_workPanel);
    m_splitter->addWidget(m_footGrid);
    // Extra height goes to the work panel; the foot keeps the height it was given.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Handle 1 is the one between the two widgets; Qt keeps handle 0, before the first widget,
    // hidden.
    m_splitter->handle(1)->setCursor(Qt::SplitVCursor);
    grids->addWidget(m_splitter);

    m_bottomBar = new TCustomPanelEx(this);
    m_bottomBar->setFixedHeight(kBarHeight);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    m_btnPanel = new TCustomPanelEx(m_bottomBar);
    m_btnPanel->setFixedWidth(kButtonPanelWidth);
    m_scrollLeft = new QToolButton(m_btnPanel);
    m_scrollRight = new QToolButton(m_btnPanel);
    for (QToolButton *b : {m_scrollLeft, m_scrollRight}) {
        b->setAutoRaise(true);
        // A click on the button leaves the keyboard focus where it was, for example in a grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize({20, 20});
        b->resize(20, 17);
    }
    m_scrollLeft->move(0, 2);
    m_scrollRight->move(20, 2);
    // The left triangle has its base at x 10 and its tip at x 7; the right one is its mirror
    // image.
    m_scrollLeft->setIcon(TriangleGlyph(QPolygon({{10, 5}, {10, 11}, {7, 8}})));
    m_scrollRight->setIcon(TriangleGlyph(QPolygon({{7, 5}, {7, 11}, {10, 8}})));
    m_tabPanel = new TCustomPanelEx(m_bottomBar);
    // A fixed width only while the horizontal bar is shown; DoResize lifts it otherwise.
    m_tabPanel->setFixedWidth(m_tabAreaWidth);
    auto *tabs = new QVBoxLayout(m_tabPanel);
    tabs->setContentsMargins(0, 0, 0, 0);
    m_tabSheet = new TSheetTabSet(m_tabPanel);
    m_tabSheet->SetSelectedColor(GridColors::Window);
    m_tabSheet->SetUnselectedColor(GridColors::BtnFace);
    tabs->addWidget(m_tabSheet);
    m_barPanel = new TCustomPanelEx(m_bottomBar);
    auto *bar = new QHBoxLayout(m_barPanel);
    bar->setContentsMargins(4, 3, 0, 0);
    m_scrollHorizontal = new QScrollBar(Qt::Horizontal, m_barPanel);
    // Together with the top margin of 3 this fills the 20 pixels of the bar.
    m_scrollHorizontal->setFixedHeight(kBarHeight - 3);
    m_scrollHorizontal->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_scrollHorizontal);
    bottom->addWidget(m_btnPanel);
    bottom->addWidget(m_tabPanel);
    bottom->addWidget(m_barPanel, 1);

    outer->addWidget(m_mainPanel, 1);
    outer->addWidget(m_bottomBar);

    m_focusEdit = new QLineEdit(this);
    m_focusEdit->setGeometry(0, 0, 1, 1);
    m_focusEdit->hide();

    setTabOrder(m_workGrid, m_footGrid);

    // valueChanged is also raised when code sets the value or range, not just by the user, which
    // is why the scroll handlers return while m_syncing is raised.
    connect(m_scrollHorizontal, &QScrollBar::valueChanged, this,
            [this] { ScrollHorizontalChange(); });
    connect(m_scrollVertical, &QScrollBar::valueChanged, this, [this] { ScrollVerticalChange(); });
    connect(m_scrollLeft, &QToolButton::clicked, this, [this] { ScrollLeftClick(); });
    connect(m_scrollRight, &QToolButton::clicked, this, [this] { ScrollRightClick(); });
    connect(m_tabSheet, &TSheetTabSet::OnClick, this, [this] { TabSheetClick(); });
    connect(m_tabSheet, &TSheetTabSet::OnDrawTabs, this, [this] { TabSheetDrawTab(); });
    connect(m_tabSheet, &TSheetTabSet::OnChange, this,
            [this](int tab, bool &allow) { TabSheetChange(tab, allow); });
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    connect(m_footGrid, &TCustomGridEx::OnDblClick, this, [this] { FootGridDblClick(); });
    // Wheel, mouse-up and colour signals are taken from the work grid alone; those handled alike
    // for both grids are connected in WireGrid.
    connect(m_workGrid, &TCustomGridEx::OnMouseWheelDown, this,
            [this](TShiftState shift, const QPoint &, bool &handled) {
                WorkGridMouseWheel(true, shift, handled);
            });
    connect(m_workGrid, &TCustomGridEx::OnMouseWheelUp, this,
            [this](TShiftState shift, const QPoint &, bool &handled) {
                WorkGridMouseWheel(false, shift, handled);
            });
    connect(m_workGrid, &TCustomGridEx::OnMouseUp, this,
            [this](Qt::MouseButton button, TShiftState shift, int x, int y) {
                WorkGridMouseUp(m_workGrid, button, shift, x, y);
            });
    connect(m_workGrid, &TDesignGrid::OnSetColor, this,
            [this](TDesignGrid *g, int col, int row, QColor &color, TColorState state) {
                Q_EMIT OnSetColor(g, col, row, color, state);
            });
    // Resizes of the work grid and of the grid panel also happen without a resize of this panel,
    // such as when the splitter is dragged, so they are watched here.
    m_workGrid->installEventFilter(this);
    m_pnlGrid->installEventFilter(this);
}

// Connects what both grids report in the same way. Each lambda captures its grid by value, so that
// handlers and outside listeners learn which of the two raised the signal.
void TDesignSpred::WireGrid(TDesignGrid *g)
{
    connect(g, &TCustomDrawGridEx::OnTopLeftChanged, this,
            [this, g] { WorkGridTopLeftChanged(g); });
    connect(g, &TDesignGrid::OnSelectionChange, this,
            [this](TDesignGrid *sender) { WorkGridSelectionChange(sender); });
    connect(g, &TCustomDrawGridEx::OnSetEditText, this,
            [this, g](int col, int row, const QString &value) {
                WorkGridSetEditText(g, col, row, value);
            });
    connect(g, &TCustomGridEx::OnKeyDown, this,
            [this, g](int &key, TShiftState shift) { Q_EMIT OnKeyDown(g, key, shift); });
    connect(g, &TCustomGridEx::OnKeyPress, this,
            [this, g](QChar &key) { Q_EMIT OnKeyPress(g, key); });
    connect(g, &TCustomGridEx::OnMouseDown, this,
            [this, g](Qt::MouseButton button, TShiftState shift, int x, int y) {
                WorkGridMouseDown(g, button, shift, x, y);
            });
    connect(g, &TCustomGridEx::OnMouseMove, this,
            [this, g](TShiftState shift, int x, int y) { Q_EMIT OnMouseMove(g, shift, x, y); });
    connect(
        g, &TCustomDrawGridEx::OnDrawCell, this,
        [this, g](QPainter *painter, int col, int row, const QRect &rect, TGridDrawState state) {
            Q_EMIT OnDrawCell(g, painter, col, row, rect, state);
        });
}

// ---- lay-out ----

void TDesignSpred::UpdateGrids(int flags)
{
    TSheet *work = m_workGrid->Sheet();
    TSheet *foot = m_footGrid->Sheet();
    if (!work || !foot)
        return;
    // While the counter is above 0, DoResize, WorkGridTopLeftChanged and the scroll bar handlers
    // return at once, so the layout steps below start no nested passes. The early return stands
    // before the increment, which keeps the counter balanced.
    ++m_syncing;
    m_splitter->setHandleWidth(1);
    foot->Options &= TSheetOptions(~(tsColsVisible | tsRowsSelect));
    const bool footShown = foot->GetRowCount() > 0;
    m_footGrid->setVisible(footShown);
    // The foot follows the work sheet's columns, so that totals stand under their figures.
    foot->DefColWidth = work->DefColWidth;
    // A column without a record of its own yields the default record and is skipped, since
    // DefColWidth already covers it. Mode 0 is used to look, mode 1 to get a foot record that can
    // be written to.
    for (int c = 1; c <= foot->GetColCount() && c <= work->GetColCount(); ++c)
        if (const TListObj *rec = work->GetColRecord(c, 0); rec != work->DefColRecord())
            foot->GetColRecord(c, 1)->Size = rec->Size;
    // The layouts come after the column sizes were copied, so that the foot is laid out with the
    // widths of the work sheet.
    m_workGrid->UpdateLayout(flags);
    m_footGrid->UpdateLayout(flags);
    if (!DesignMode() && foot->GetRowCount() > 0) {
        // Run mode shows the totals only. The hidden rows become the grid's fixed rows; the
        // foot sheet's own fixed rows stay as they are, or design mode and the stored layout
        // would take the view's setting for the sheet's.
        const int subtotals = std::min(foot->GetSubtotalRows(), foot->GetRowCount());
        // Starts at 0, so the heading row disappears too. With 2 subtotal rows, rows 0, 1 and 2
        // get height 0 and 3 rows become fixed.
        for (int r = 0; r <= subtotals; ++r)
            m_footGrid->SetRowHeights(r, 0);
        // At least one row must remain below the fixed ones; with 2 subtotal rows and a grid of 3
        // rows the fixed count is left alone.
        if (subtotals + 1 < m_footGrid->RowCount()) {
            m_footGrid->TCustomGridEx::SetFixedRows(subtotals + 1);
            m_footGrid->SetEditRows(subtotals + 1);
        }
    }
    // A width of 0 means column 0 is hidden, and it stays so; otherwise both grids get the width
    // of the button panel below.
    if (m_workGrid->ColWidths(0) != 0)
        for (TDesignGrid *g : {m_workGrid, m_footGrid})
            g->SetColWidths(0, kButtonPanelWidth);
    m_footGrid->SetLeftCol(m_workGrid->LeftCol());
    --m_syncing;
    // The counter is down again, or DoResize would do nothing. The foot is fitted first because
    // its height decides how many work rows are visible, which DoResize then counts.
    FitFootGrid();
    DoResize();
}

// Sums the splitter handle, 3 spare pixels and all row heights; hidden rows add 0. With a handle
// of 1 and heights 0, 0, 20 and 20 the result is 44.
int TDesignSpred::FootGridWantedHeight() const
{
    int h = m_splitter->handleWidth() + 3;
    for (int r = 0; r < m_footGrid->RowCount(); ++r)
        h += m_footGrid->RowHeights(r);
    return h;
}

// The height the foot may not take: rows 0 and 1 in full and half of row 2. With rows of 20 pixels
// that is 50; a grid with fewer rows counts just those it has.
int TDesignSpred::WorkGridKeepHeight() const
{
    const int rows = m_workGrid->RowCount();
    int h = 0;
    for (int r = 0; r < std::min(rows, 2); ++r)
        h += m_workGrid->RowHeights(r);
    if (rows > 2)
        h += m_workGrid->RowHeights(2) / 2;
    return h;
}

// With 50 pixels to keep, a height of 300 leaves the foot 250, and a height of 40 leaves it 0
// rather than a negative size.
int TDesignSpred::FootHeightLimit(int newHeight) const
{
    return std::max(newHeight - WorkGridKeepHeight(), 0);
}

// Gives the foot the height its rows want, up to the limit, and the work panel the rest. With a
// total of 300, a handle of 1 and 84 wanted, the sizes are 215 and 84.
void TDesignSpred::FitFootGrid()
{
    // isHidden tells whether the foot itself was hidden by UpdateGrids; isVisible would also be
    // false while the whole panel is not yet on screen.
    if (m_footGrid->isHidden())
        return;
    const int total = m_splitter->height();
    const int foot = std::min(FootGridWantedHeight(), FootHeightLimit(total));
    m_splitter->setSizes({std::max(total - foot - m_splitter->handleWidth(), 0), foot});
}

void TDesignSpred::FootGridDblClick()
{
    // Undoes a dragged splitter position by fitting the foot to its rows again.
    FitFootGrid();
}

void TDesignSpred::SplitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2)
        return;
    // The splitter resizes opaquely, so the limit already takes effect while the handle is being
    // dragged.
    const int limit = FootHeightLimit(m_pnlGrid->height());
    if (sizes[1] > limit)
        m_splitter->setSizes({m_splitter->height() - limit - m_splitter->handleWidth(), limit});
}

bool TDesignSpred::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_workGrid) {
            DoResize();
        } else if (watched == m_pnlGrid) {
            // The work grid keeps showing its first rows however low the panel becomes.
            const QList<int> sizes = m_splitter->sizes();
            const int limit = FootHeightLimit(static_cast<QResizeEvent *>(event)->size().height());
            // The sum of the sizes stays the same: with a limit of 70, sizes 30 and 90 become 50
            // and 70.
            if (sizes.size() == 2 && sizes[1] > limit)
                m_splitter->setSizes({sizes[0] + sizes[1] - limit, limit});
        }
    }
    // The resize is only observed; the event still goes on to its widget as the base class
    // decides.
    return TCustomPanelEx::eventFilter(watched, event);
}

void TDesignSpred::resizeEvent(QResizeEvent *event)
{
    TCustomPanelEx::resizeEvent(event);
    // Listeners run before the bars are computed, so anything they change in the grids is taken
    // into account by DoResize.
    Q_EMIT OnResize(this);
    DoResize();
}

int TDesignSpred::VisibleCols() const
{
    return m_workGrid->VisibleColCount();
}

int TDesignSpred::VisibleRows() const
{
    return m_workGrid->VisibleRowCount();
}

// Recomputes range, page size, position and visibility of the scroll bars from the work grid, then
// shares the bottom bar between tabs and horizontal bar. To be called after any change of size,
// layout or scroll style.
void TDesignSpred::DoResize()
{
    if (m_syncing)
        return;
    // Setting the ranges and values below raises valueChanged; without the counter this would
    // scroll the grid from within its own update.
    ++m_syncing;
    const TCustomGridEx *g = m_workGrid;
    QScrollBar *h = m_scrollHorizontal;
    QScrollBar *v = m_scrollVertical;
    const int fixedCols = g->FixedCols(), lastCol = g->ColCount() - 1;
    const int fixedRows = g->FixedRows(), lastRow = g->RowCount() - 1;
    const int visCols = VisibleCols(), visRows = VisibleRows();
    const bool horz = m_scrollStyle == ssBoth || m_scrollStyle == ssHorizontal;
    const bool vert = m_scrollStyle == ssBoth || m_scrollStyle == ssVertical;
    // With 11 columns, 1 of them fixed, lastCol is 10 and 10 columns can scroll. If 4 are visible
    // the bar is shown and runs from 1 to 7, and position 7 shows columns 7 to 10.
    const int scrollCols = lastCol - fixedCols + 1;
    const int scrollRows = lastRow - fixedRows + 1;
    const bool showH = horz && scrollCols != visCols;
    const bool showV = vert && scrollRows != visRows;
    // The bars count cells; the thumb's largest position shows the last cells.
    h->setRange(fixedCols, std::max(fixedCols, lastCol - std::max(visCols, 1) + 1));
    h->setPageStep(horz ? std::max(visCols, 1) : 1);
    h->setSingleStep(1);
    // Set after the range, because a scroll bar clamps its value to the range it has at that
    // moment.
    h->setValue(g->LeftCol());
    v->setRange(fixedRows, std::max(fixedRows, lastRow - std::max(visRows, 1) + 1));
    v->setPageStep(vert ? std::max(visRows, 1) : 1);
    v->setSingleStep(1);
    v->setValue(g->TopRow());
    // Read back from the bar instead of the grid, so it holds the clamped position that
    // ScrollVerticalChange compares with.
    m_acceptedTop = v->value();
    // The bar grows with a larger font, so that tab texts are never cut off.
    m_bottomBar->setFixedHeight(std::max(kBarHeight, m_tabSheet->fontMetrics().height() + 6));
    m_barPanel->setVisible(showH);
    if (showH) {
        m_tabPanel->setFixedWidth(m_tabAreaWidth);
    } else {
        // setFixedWidth sets both minimum and maximum, so both have to be released before the tabs
        // can fill the whole bar.
        m_tabPanel->setMinimumWidth(0);
        m_tabPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // The cast holds because CreateControls gives the bottom bar a QHBoxLayout.
    auto *bottom = static_cast<QBoxLayout *>(m_bottomBar->layout());
    bottom->setStretchFactor(m_tabPanel, showH ? 0 : 1);
    // The bar goes away only when neither tabs nor horizontal bar need it. isHidden is asked
    // because isVisible would be false for a tab panel inside a hidden bar, and the bar could then
    // not come back for the tabs.
    m_bottomBar->setVisible(!m_tabPanel->isHidden() || showH);
    v->setVisible(showV);
    --m_syncing;
    RepaintGrids();
    h->update();
    v->update();
}

void TDesignSpred::RepaintGrids()
{
    m_workGrid->InvalidateGrid();
    m_footGrid->InvalidateGrid();
}

// ---- scrolling ----

void TDesignSpred::WorkGridTopLeftChanged(TDesignGrid *sender)
{
    if (m_syncing)
        return;
    // Brings the bar ranges up to date first: columns differ in width, so the number that fits can
    // change with the left column.
    DoResize();
    // Moving the other grid and the bars raises their own change signals, which must not lead back
    // here.
    ++m_syncing;
    const int left = sender->LeftCol();
    m_workGrid->SetLeftCol(left);
    m_footGrid->SetLeftCol(left);
    m_scrollHorizontal->setValue(left);
    // Only the columns are shared; the foot's own row position does not touch the vertical bar.
    if (sender == m_workGrid) {
        m_scrollVertical->setValue(sender->TopRow());
        m_acceptedTop = m_scrollVertical->value();
    }
    --m_syncing;
    // Raised last, when grids and bars agree and the counter is down, so a listener may scroll
    // again.
    Q_EMIT OnTopLeftChanged(sender);
}

void TDesignSpred::ScrollHorizontalChange()
{
    if (m_syncing)
        return;
    // Moving the work grid is enough: its OnTopLeftChanged brings the foot along through
    // WorkGridTopLeftChanged.
    m_workGrid->SetLeftCol(m_scrollHorizontal->value());
}

void TDesignSpred::ScrollVerticalChange()
{
    if (m_syncing)
        return;
    int pos = std::max(m_scrollVertical->value(), m_scrollVertical->minimum());
    // Moving down past the point where the last rows fill the view is refused; moving up is not.
    // With last row 20, 5 visible rows and 16 accepted, position 17 would need row 21 and falls
    // back to 16.
    if (pos + VisibleRows() - 1 > m_workGrid->RowCount() - 1 && pos > m_acceptedTop)
        pos = m_acceptedTop;
    m_acceptedTop = pos;
    m_workGrid->SetTopRow(pos);
}

void TDesignSpred::WorkGridMouseWheel(bool down, TShiftState shift, bool &handled)
{
    TDesignGrid *g = m_workGrid;
    // Ctrl and Shift together scroll by columns, anything else by rows, one cell for each call. A
    // step into the fixed cells or past the last cell is dropped, yet the event still counts as
    // handled.
    if ((shift & ssCtrl) && (shift & ssShift)) {
        const int col = g->LeftCol() + (down ? 1 : -1);
        if (col >= g->FixedCols() && col <= g->ColCount() - 1)
            g->SetLeftCol(col);
    } else {
        const int row = g->TopRow() + (down ? 1 : -1);
        if (row >= g->FixedRows() && row <= g->RowCount() - 1)
            g->SetTopRow(row);
    }
    handled = true;
}

// ---- grid coupling ----

void TDesignSpred::SetActive(TDesignGrid *grid)
{
    // Keeps exactly one of the two grids marked active, in step with m_activeGrid.
    m_activeGrid = grid;
    grid->SetActiveGrid(true);
    (grid == m_workGrid ? m_footGrid : m_workGrid)->SetActiveGrid(false);
}

void TDesignSpred::WorkGridSelectionChange(TDesignGrid *sender)
{
    SetActive(sender);
    Q_EMIT OnSelectionChange(m_activeGrid);
}

void TDesignSpred::WorkGridMouseDown(TDesignGrid *sender, Qt::MouseButton button, TShiftState shift,
                                     int x, int y)
{
    if (sender != m_activeGrid)
        sender->CommitEdit();
    SetActive(sender);
    RepaintGrids();
    Q_EMIT OnMouseDown(sender, button, shift, x, y);
}

void TDesignSpred::WorkGridMouseUp(TDesignGrid *sender, Qt::MouseButton button, TShiftState shift,
                                   int x, int y)
{
    TSheet *work = m_workGrid->Sheet();
    TSheet *foot = m_footGrid->Sheet();
    // After a column was sized in the work grid, its widths are carried to the foot. The live
    // width is set for each shared column, while the sheet record is written only where the work
    // column has one of its own. Column 0 is left out, as UpdateGrids sets it.
    if (work && foot && m_workGrid->MouseUpState() == gsColSizing) {
        // The sized column and the selected ones it took along.
        const int count = std::min(m_workGrid->ColCount(), m_footGrid->ColCount());
        for (int c = 1; c < count; ++c) {
            m_footGrid->SetColWidths(c, m_workGrid->ColWidths(c));
            const TListObj *rec = work->GetColRecord(c, 0);
            if (rec != work->DefColRecord() && c <= foot->GetColCount())
                foot->GetColRecord(c, 1)->Size = rec->Size;
        }
    }
    Q_EMIT OnMouseUp(sender, button, shift, x, y);
}

void TDesignSpred::WorkGridSetEditText(TDesignGrid *sender, int col, int row, const QString &value)
{
    // Text changes during editing are ignored; only a text set with the editor closed is passed
    // on.
    if (sender->EditorMode())
        return;
    if (TSheet *foot = m_footGrid->Sheet())
        foot->Options |= tsZeroDisp;
    RepaintGrids();
    // Listeners receive this by reference and can clear it; the grid gets the answer afterwards.
    bool returnNext = true;
    Q_EMIT OnSetEditText(sender, col, row, value, returnNext);
    sender->SetReturnNext(returnNext);
}

// ---- tabs ----

void TDesignSpred::ShowTabs(bool visible)
{
    m_tabPanel->setVisible(visible);
    // The scroll buttons need both their own switch and visible tabs, while the bar also stays for
    // the horizontal scroll bar alone.
    m_btnPanel->setVisible(m_scrollBtnVisible && visible);
    m_bottomBar->setVisible(visible || !m_barPanel->isHidden());
}

// Fills the tab set anew from the visible sheets. Each tab carries its sheet index as a number,
// since hidden sheets make the two differ: with sheet 1 of 0 to 2 hidden, tab 1 stands for sheet
// 2.
void TDesignSpred::RebuildTabs()
{
    TBook *book = m_workGrid->Book();
    m_tabSheet->Clear();
    int selected = -1;
    for (int i = 0; i < book->SheetCount(); ++i) {
        TSheet *s = book->GetSheet(i);
        if (!(s->Options & tsSheetVisible))
            continue;
        // The count before the tab is added is the index that the new tab will get.
        if (s == book->CurrentSheet())
            selected = m_tabSheet->Count();
        m_tabSheet->AddTab(s->Name, i);
    }
    // When the current sheet has no tab the first one is selected, and -1 when there are no tabs.
    m_tabSheet->SetTabIndexQuiet(selected >= 0 ? selected : (m_tabSheet->Count() > 0 ? 0 : -1));
    ShowTabs(m_tabSheet->Count() > 1);
}

// Adds and removes single tabs to match the visible sheets, keeping the others in place, where
// RebuildTabs starts from nothing. The tabs are shown afterwards even if just one is left.
void TDesignSpred::SyncTabs()
{
    TBook *book = m_workGrid->Book();
    for (int i = 0; i < book->SheetCount(); ++i) {
        TSheet *s = book->GetSheet(i);
        const int tab = m_tabSheet->IndexOfNumber(i);
        if ((s->Options & tsSheetVisible) && tab < 0) {
            // Looks for the first tab with a larger sheet number, so the tabs stay in sheet order:
            // sheet 1 goes to position 1 between tabs for sheets 0 and 2.
            int at = 0;
            while (at < m_tabSheet->Count() && m_tabSheet->TabNumber(at) < i)
                ++at;
            m_tabSheet->InsertTab(at, s->Name, i);
        } else if (!(s->Options & tsSheetVisible) && tab >= 0) {
            if (tab == m_tabSheet->TabIndex())
                m_tabSheet->SetTabIndex(0);
            m_tabSheet->RemoveTab(m_tabSheet->IndexOfNumber(i));
        }
    }
    ShowTabs(true);
}

void TDesignSpred::SetTabSheetVisible(bool value)
{
    m_tabSheetVisible = value;
    ShowTabs(value);
}

void TDesignSpred::SetScrollBtnVisible(bool value)
{
    m_scrollBtnVisible = value;
    m_btnPanel->setVisible(value && !m_tabPanel->isHidden());
}

void TDesignSpred::SetScrollStyle(TScrollStyle value)
{
    m_scrollStyle = value;
    DoResize();
}

void TDesignSpred::TabSheetDrawTab()
{
    const int fitting = m_tabSheet->FittingCount();
    // The first index at which the last tab still fits: 10 tabs with 4 fitting give 6. If none
    // fits, one is assumed, and the tab set's own limit is never exceeded.
    m_lastFirstIndex = std::max(m_tabSheet->Count() - std::max(fitting, 1), 0);
    m_lastFirstIndex = std::min(m_lastFirstIndex, m_tabSheet->LastFirstIndex());
    m_scrollLeft->setEnabled(m_tabSheet->FirstIndex() != 0);
    m_scrollRight->setEnabled(m_tabSheet->FirstIndex() < m_lastFirstIndex);
}

void TDesignSpred::ScrollLeftClick()
{
    // Enabled at once; the next drawing of the tabs sets both buttons exactly.
    m_scrollRight->setEnabled(true);
    if (m_tabSheet->FirstIndex() > 0)
        m_tabSheet->SetFirstIndex(m_tabSheet->FirstIndex() - 1);
}

void TDesignSpred::ScrollRightClick()
{
    if (m_tabSheet->FirstIndex() < m_tabSheet->LastFirstIndex())
        m_tabSheet->SetFirstIndex(m_tabSheet->FirstIndex() + 1);
}

void TDesignSpred::TabSheetClick()
{
    const int tab = m_tabSheet->TabIndex();
    // A click on a tab that does not fully fit scrolls by one. With first index 2 and 3 fitting,
    // tabs 2 to 4 are complete and a click on tab 5 moves the first index to 3.
    if (tab >= m_tabSheet->FirstIndex() + m_tabSheet->FittingCount())
        ScrollRightClick();
}

// Writes an entry still open in the active grid to its sheet. Cells of another input type than
// ItEdit are stored here from the grid's text; for the rest, closing a visible editor is all that
// is done.
void TDesignSpred::StorePendingEdit()
{
    TDesignGrid *g = m_activeGrid;
    TSheet *s = g->Sheet();
    if (!s)
        return;
    const int col = g->Col(), row = g->Row();
    // Row 0 and column 0 are headings and hold no entry.
    if (col >= 1 && row >= 1) {
        const TCellObj *cell = s->GetCell(col, row, 2);
        if (cell->InputType != CellCode::ItEdit) {
            g->HideEditor();
            g->HideControl();
            s->SetEntryText(col, row, g->Cells(col, row), !g->GetDesignMode());
            return;
        }
    }
    if (g->InplaceEditor() && g->InplaceEditor()->isVisible())
        g->HideEditor();
}

void TDesignSpred::TabSheetChange(int newTab, bool &allowChange)
{
    // Asked before anything is touched, so a refusal leaves sheet, entry and tab as they were.
    Q_EMIT OnTabChange(this, newTab, allowChange);
    if (!allowChange)
        return;
    // Has to come before SetCurrentSheet, while the sheet being left is still current, or the
    // entry would land in the new sheet.
    StorePendingEdit();
    // The tab set takes the new index only after this returns; what follows (and the handlers
    // of the change) must already see the new tab as the current one.
    m_tabSheet->SetTabIndexQuiet(newTab);
    // Turns the tab position into the sheet index; the foot book uses the same index for the
    // matching sheet.
    const int index = m_tabSheet->TabNumber(newTab);
    TSheet *work = m_workGrid->Book()->GetSheet(index);
    if (!work)
        return;
    m_workGrid->Book()->SetCurrentSheet(work);
    if (TSheet *foot = m_footGrid->Book()->GetSheet(index))
        m_footGrid->Book()->SetCurrentSheet(foot);
    if (DesignMode())
        ResetDesignRows();
    // Station columns show what was typed, not the formatted station.
    for (int c = 1; c <= work->GetColCount(); ++c) {
        // The first data row decides for the whole column.
        if (work->GetCell(c, work->FirstDataRow(), 2)->DataType != CellCode::DtStation)
            continue;
        for (int r = 1; r < m_workGrid->RowCount(); ++r) {
            QString text;
            // Grid rows beyond the end of the sheet get an empty text, which clears what the
            // former sheet left there.
            if (r <= work->GetRowCount())
                work->GetEditText(c, r, text, false);
            m_workGrid->SetCells(c, r, text);
        }
    }
    if (work->ReportForm == 0) {
        m_workGrid->UpdateCheckBoxes();
        m_footGrid->UpdateCheckBoxes();
    }
    // Listeners may still change the sheet here, because the full layout pass follows.
    Q_EMIT OnTabChangeAfter(this);
    UpdateGrids(7);
}

void TDesignSpred::ResetDesignRows()
{
    TSheet *work = m_workGrid->Sheet();
    if (!work)
        return;
    if (work->ReportForm == 0) {
        // Design mode keeps a single, emptied data row. Deleting from the bottom leaves the
        // remaining indexes valid: with 5 rows and first row 2, rows 5, 4 and 3 go and row 2 is
        // cleared.
        const int first = work->FirstDataRow();
        for (int r = work->GetRowCount(); r > first; --r)
            work->DeleteRow(r, true);
        if (first <= work->GetRowCount())
            work->ClearRowContents(first);
        m_workGrid->UpdateLayout(1);
        m_footGrid->UpdateLayout(1);
    }
    Recalculate();
}

void TDesignSpred::SetSheetIndex(int index)
{
    // The index is a tab position, not a sheet index; the two differ as soon as a sheet before it
    // is hidden.
    m_tabSheet->SetTabIndex(index);
}

int TDesignSpred::GetSheetIndex() const
{
    return m_tabSheet->TabIndex();
}

QString TDesignSpred::GetSheetName() const
{
    return m_tabSheet->TabText(m_tabSheet->TabIndex());
}

} // namespace zq
