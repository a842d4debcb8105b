// The working schedule editor: head panel, switches, work classes, colours.
#include "schedule/ui/FrmCoEditModl.h"

#include "schedule/model/PeriodAdjust.h"
#include "schedule/model/StandardDays.h"
#include "schedule/model/TaskTree.h"

#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/FrmCoAtrb.h"
#include "schedule/ui/FrmCoDtEdt.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

using namespace sched;
using namespace coedit;

namespace {

// The chart painted over a data spread's grid after the grid painted its cells; the mouse goes
// through it to the grid.
class TChartOverlay : public QWidget
{
public:
    // The viewport becomes the Qt parent, so it deletes the overlay and the caller keeps no
    // pointer. As a child of the viewport the overlay shares its coordinates, which lets the chart
    // use the grid's cell rectangles unchanged.
    TChartOverlay(TFrmCoEditModl &form, TDesignSpred *spread)
        : QWidget(spread->WorkGrid()->viewport())
        , m_form(form)
        , m_spread(spread)
    {
        setObjectName(QStringLiteral("ChartOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // The overlay is in no layout, so it watches its parent's resize events to keep covering
        // the viewport. Without the filter a grown window would show the chart cut off at the old
        // size.
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        // Returning false passes the event on, so the viewport still handles its own resize after
        // the overlay has followed it.
        return false;
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Limits the drawing to the exposed part; PaintScene later intersects each shape's own
        // clip with this one.
        painter.setClipRect(event->rect());
        m_form.PaintChart(m_spread, painter);
    }

private:
    TFrmCoEditModl &m_form;
    TDesignSpred *m_spread;
};

} // namespace

// The info panel, the editing commands, the chart and the assist commands are built in this order.
// The critical path items are therefore appended to the edit and popup menus after the period
// commands. UpdateMenus uses the actions of these steps without null checks, so it must not run
// before they exist.
TFrmCoEditModl::TFrmCoEditModl(QWidget *owner)
    : TFrmCoEditBase(owner)
{
    setObjectName(QStringLiteral("FrmCoEditModl"));
    CreateInfoPanel();
    CreateModlCommands();
    CreateChart();
    CreateAssistCommands();
}

// Builds the chart model over the editor's core, the delayed repaint timer and the mouse wiring.
// Both data spreads get an overlay and the same handlers; each handler then ignores the spread
// that is not active.
void TFrmCoEditModl::CreateChart()
{
    m_chart = std::make_unique<TBarChart>(Core());
    m_chart->CtrlBase = GlobalSettings.KPLNCtrlBase;
    BarDraw = new QTimer(this);
    BarDraw->setObjectName(QStringLiteral("BarDraw"));
    // Being single shot and restarted by each start(), the timer folds a burst of requests into
    // one repaint 100 ms after the last of them.
    BarDraw->setSingleShot(true);
    BarDraw->setInterval(100);
    connect(BarDraw, &QTimer::timeout, this, &TFrmCoEditModl::BarDrawTimer);
    for (TDesignSpred *s : {DesignBook, DesignDataLvK}) {
        new TChartOverlay(*this, s);
        connect(s, &TDesignSpred::OnMouseDown, this, &TFrmCoEditModl::DesignBookGridMouseDown);
        connect(s, &TDesignSpred::OnMouseMove, this, &TFrmCoEditModl::DesignBookMouseMove);
        connect(s, &TDesignSpred::OnMouseUp, this, &TFrmCoEditModl::DesignBookMouseUp);
    }
    MICriticalPass =
        NewAction("MICriticalPass", QStringLiteral("クリティカルパス計算"), "recalculate");
    PMCriticalPass =
        NewAction("PMCriticalPass", QStringLiteral("クリティカルパス計算"), "recalculate");
    MIEdit->addAction(MICriticalPass);
    PopupMenu->addAction(PMCriticalPass);
    for (QAction *a : {MICriticalPass, PMCriticalPass})
        connect(a, &QAction::triggered, this, [this] {
            // When the guard refuses entry the click is dropped without a message. The try block
            // below reports a failed calculation instead of letting the exception escape into Qt's
            // event loop.
            if (!CommandGuard().Enter())
                return;
            try {
                MICriticalPassClick();
            } catch (const EZQError &e) {
                ShowError(e.Message());
            }
        });
}

// LayoutChart measures texts with this font and PaintChart draws with it. Both must use the same
// one, or labels would not fit the places worked out for them.
QFont TFrmCoEditModl::ChartFont() const
{
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSize(9);
    return font;
}

// Translates the grid's scroll position and cell sizes into a TChartView and lets the chart lay
// itself out from it. It serves painting and mouse presses alike, so both work from the same
// geometry.
TChartScene TFrmCoEditModl::LayoutChart(TDesignGrid *grid)
{
    TChartView view;
    const int line = grid->GridLineWidth();
    // The chart's day geometry counts from the first date column and the first task row.
    view.LeftCol = grid->LeftCol() - grid->FixedCols() + 2;
    // A grid scrolled fully up has TopRow equal to FixedRows and gives kFirstBodyRow; scrolled
    // down by three rows it gives kFirstBodyRow + 3.
    view.TopRow = grid->TopRow() - grid->FixedRows() + coedit::kFirstBodyRow;
    const QRect first = grid->CellRect(grid->LeftCol(), grid->TopRow());
    view.Left = first.left();
    view.Top = first.top();
    // The first visible cell stands for the whole chart: its width and height plus the grid line
    // give the distance from one day or row to the next. A column of 20 with a line of 1 gives a
    // pitch of 21.
    view.ColWidth = grid->ColWidths(grid->LeftCol()) + line;
    view.RowHeight = grid->RowHeights(grid->TopRow()) + line;
    // The smaller of content and viewport is taken, so the chart ends at the last column or row
    // when the grid is smaller than its window.
    view.Width = std::min(grid->GridWidth(), grid->viewport()->width());
    view.Height = std::min(grid->GridHeight(), grid->viewport()->height());
    view.Items = SheetTag(ActiveTree()) == coedit::kTagSaibetsu;
    const QFontMetrics metrics(ChartFont());
    // The metrics are captured by value, so the function stays valid after this method returns,
    // even if the view is copied.
    view.Measure = [metrics](const QString &text) {
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    };
    return m_chart->Layout(view);
}

// Called by the overlay of either data spread. It draws nothing for the inactive spread or while
// the active one shows another sheet, leaving the grid's own cells visible.
void TFrmCoEditModl::PaintChart(TDesignSpred *spread, QPainter &painter)
{
    if (spread != ActiveData() || SheetTag(spread) != coedit::kTagChart)
        return;
    // The work types are being summed up: the chart follows once they are.
    if (Core().Summary.Busy) {
        // Nothing is drawn in this pass. The timer tries again after 100 ms and BarDrawTimer
        // restarts it while the summing goes on, so the chart appears without further user action.
        BarDraw->start();
        return;
    }
    PaintScene(painter, LayoutChart(spread->WorkGrid()), ChartFont());
}

// Draws the shapes in scene order, so later ones cover earlier ones. The painter is saved and
// restored around each shape, which keeps its clip, pen, brush and antialiasing from leaking into
// the next.
void TFrmCoEditModl::PaintScene(QPainter &painter, const TChartScene &scene, const QFont &font)
{
    for (const TChartShape &s : scene) {
        painter.save();
        // Intersecting keeps the exposed region set by the overlay in force; replacing the clip
        // would let a shape paint outside it.
        painter.setClipRect(s.Clip, Qt::IntersectClip);
        switch (s.Kind) {
        case TChartShape::skRect:
            if (s.Brush.isValid())
                painter.fillRect(s.Box, s.Brush);
            painter.setPen(s.Pen);
            painter.setBrush(Qt::NoBrush);
            // With a one pixel pen drawRect covers one pixel more than the rectangle's width and
            // height. A box of 10 by 6 is drawn as 9 by 5, so its outline covers 10 by 6 pixels
            // and lies on the edge of the filled area.
            painter.drawRect(s.Box.adjusted(0, 0, -1, -1));
            break;
        case TChartShape::skLine:
            // Thin lines stay on whole pixels and sharp; antialiasing is kept for widths of 2 and
            // more, where slanted edges would look stepped.
            painter.setRenderHint(QPainter::Antialiasing, s.PenWidth > 1);
            painter.setPen(QPen(s.Pen, s.PenWidth, s.Dotted ? Qt::DotLine : Qt::SolidLine));
            painter.drawPolyline(s.Points);
            break;
        case TChartShape::skText:
            painter.setFont(font);
            painter.setPen(s.Pen);
            // The text sits on the bottom left of its box and may run past it, since TextDontClip
            // lifts the limit of the box. The shape's own clip still cuts it.
            painter.drawText(
                s.Box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip,
                s.Text);
            break;
        case TChartShape::skArrow: {
            // The shaft is drawn between whole pixels, while the head is computed from the
            // unrounded ends so that its direction is not bent by rounding. In the default
            // rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
            const QPoint from(int(std::nearbyint(s.From.x())), int(std::nearbyint(s.From.y())));
            const QPoint to(int(std::nearbyint(s.To.x())), int(std::nearbyint(s.To.y())));
            painter.setPen(QPen(s.Pen, s.PenWidth, Qt::DotLine, Qt::FlatCap, Qt::MiterJoin));
            painter.drawLine(from, to);
            const std::array<QPoint, 3> head = ArrowHead(s.Head, s.From, s.To, s.Angle);
            // A fresh solid pen of width 1 replaces the dotted shaft pen, which would otherwise
            // break up the outline of the small head.
            painter.setPen(QPen(s.Pen, 1));
            painter.setBrush(s.Brush);
            painter.drawPolygon(head.data(), int(head.size()));
            break;
        }
        }
        painter.restore();
    }
}

void TFrmCoEditModl::BarDrawTimer()
{
    if (Core().Summary.Busy) {
        BarDraw->start();
        return;
    }
    // The overlay is a see-through child of the viewport, so updating the viewport repaints the
    // cells and then the chart above them. Updating it later rather than at once lets several
    // changes share one drawing.
    ActiveData()->WorkGrid()->viewport()->update();
}

// ---- mouse editing of the bars

void TFrmCoEditModl::DesignBookGridMouseDown(TDesignGrid *grid, Qt::MouseButton button,
                                             TShiftState shift, int x, int y)
{
    // Both data spreads are connected here, so presses on the grid of the hidden level are
    // refused, as are other buttons than the left one.
    if (grid != ActiveData()->WorkGrid() || button != Qt::LeftButton)
        return;
    if (SheetTag(ActiveData()) == coedit::kTagChart) {
        // The returned scene is not needed. Laying out again gives the chart the grid's present
        // scroll position and cell sizes before it judges where the press fell.
        LayoutChart(grid);
        // The Shift state is kept from the press and handed to BarClicked on release, so letting
        // go of Shift before the button does not change what the click means.
        m_pressShift = (shift & ssShift) ? Qt::ShiftModifier : Qt::NoModifier;
        m_chart->Press(x, y, (shift & ssDouble) != 0);
        return;
    }
    // A double click on a period cell of the data sheet opens the period's link dialog.
    const TGridCoord cell = grid->MouseCoord(x, y);
    TSlObj *task = nullptr;
    TDtObj *period = nullptr;
    // Cell numbers count from 1, so with 2 fixed columns the first column accepted is 3. The task
    // and period found here only decide whether the cell holds a period; they are not passed to
    // the command.
    if ((shift & ssDouble) && cell.X > grid->GetFixedCols() && cell.Y > grid->GetFixedRows() &&
        Core().PeriodAtCell(cell.X, cell.Y, task, period) > 0)
        MISetLnkClick();
}

// During a drag the move goes to the chart and the cursor stays as it is; otherwise the method
// only chooses the cursor for what lies under the mouse.
void TFrmCoEditModl::DesignBookMouseMove(TDesignGrid *grid, TShiftState, int x, int y)
{
    if (grid != ActiveData()->WorkGrid() || SheetTag(ActiveData()) != coedit::kTagChart)
        return;
    if (m_chart->Dragging()) {
        // Move returning false means no repaint. When it returns true the grid is repainted at
        // once, and the timer adds one more drawing after the mouse has come to rest.
        if (m_chart->Move(x, y)) {
            grid->viewport()->update();
            BarDraw->start();
        }
        return;
    }
    switch (m_chart->HoverCursor(x, y)) {
    case TBarChart::crHand:
        grid->viewport()->setCursor(Qt::PointingHandCursor);
        break;
    case TBarChart::crStretch:
        grid->viewport()->setCursor(Qt::SplitHCursor);
        break;
    default:
        grid->viewport()->unsetCursor();
        break;
    }
}

// Ends what a press on the chart began. Plain clicks come through here too, since Release tells a
// click, a double click and a drop apart; a release without a press taken by the chart is ignored.
void TFrmCoEditModl::DesignBookMouseUp(TDesignGrid *grid, Qt::MouseButton, TShiftState, int x,
                                       int y)
{
    if (grid != ActiveData()->WorkGrid() || !m_chart->Dragging())
        return;
    const TGridCoord cell = grid->MouseCoord(x, y);
    // A release outside the rows gives a negative row, for which no height can be asked. The
    // chart's own row height stands in for it.
    const int h =
        cell.Y >= 0 ? grid->RowHeights(cell.Y) + grid->GridLineWidth() : m_chart->RowHeight();
    switch (m_chart->Release(x, y)) {
    case TBarChart::reClick:
        BarClicked(x, y, m_pressShift, h);
        BarDraw->start();
        break;
    case TBarChart::reDoubleClick:
        BarDoubleClicked(x, y, h);
        break;
    case TBarChart::reDrop:
        ApplyBarDrag();
        break;
    case TBarChart::reNone:
        break;
    }
    // Repaints whatever the outcome, so a drag that ended without a change leaves no trace of the
    // moving bar on the screen.
    grid->viewport()->update();
}

void TFrmCoEditModl::BarClicked(int x, int y, Qt::KeyboardModifiers shift, int rowHeight)
{
    m_chart->Click(x, y, shift.testFlag(Qt::ShiftModifier), rowHeight);
}

// The chart returns the period and fills in its task. The link dialog opens only when both are
// found; a double click on empty space does nothing.
void TFrmCoEditModl::BarDoubleClicked(int x, int y, int rowHeight)
{
    TSlObj *task = nullptr;
    if (TDtObj *period = m_chart->DoubleClick(x, y, rowHeight, task); period && task)
        EditPeriodLink(task, period);
}

void TFrmCoEditModl::ClearPeriodSelection()
{
    m_chart->ClearSelection();
}

// Takes over the dropped bar and recalculates the schedule. The inner block closes the update
// before SetModified, so the change is flagged on a finished view.
void TFrmCoEditModl::ApplyBarDrag()
{
    m_chart->ApplyDrag();
    BeginUpdate(false);
    {
        // The guard ends the update even when the recalculation throws; otherwise the editor would
        // be left inside a BeginUpdate without its end.
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        RecalcSchedule(0);
    }
    SetModified(true);
}

// Replaces the present sequence of the schedule by the critical one after the user agrees. Outside
// a plan mode it returns before anything is asked or touched.
void TFrmCoEditModl::MICriticalPassClick()
{
    TCoEditCore &core = Core();
    if (!IsPlanMode(core.Mode))
        return;
    BeginUpdate(false);
    // Set up before the question, so that answering no also ends the update begun above.
    const auto done = qScopeGuard([this] { EndUpdate(1); });
    // No is the preselected answer because the existing links are lost; pressing Enter by habit
    // changes nothing.
    if (AskYesNo(QStringLiteral(
                     "クリティカルパス計算を行いますか？\r\n(既存の工程設定は削除されます。)"),
                 MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // The keys are asked for after the question has been answered, directly from the system. Shift
    // and Ctrl therefore count if held at that moment, not when the menu item was chosen.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    ApplyCriticalSequence(core, keys.testFlag(Qt::ShiftModifier),
                          keys.testFlag(Qt::ControlModifier));
    RecalcSchedule(0);
    SetModified(true);
}

void TFrmCoEditModl::ColourPanel(QLabel *label, TColor color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, PaletteColor(int32_t(color)));
    label->setPalette(pal);
    // A label does not fill its background by default; without this the Window colour set above
    // would not show.
    label->setAutoFillBackground(true);
}

// Finds the caption as the neighbour one column to the left, which holds in both arrangements of
// FitInfoPanel because captions stand in even columns and values in odd ones. A label that is not
// directly in the grid, such as one of an InfoPair, gives nullptr.
QLabel *TFrmCoEditModl::InfoCaption(QLabel *value) const
{
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    int row = 0, col = 0, rows = 0, cols = 0;
    const int index = grid->indexOf(value);
    if (index < 0)
        return nullptr;
    grid->getItemPosition(index, &row, &col, &rows, &cols);
    QLayoutItem *caption = grid->itemAtPosition(row, col - 1);
    return caption ? qobject_cast<QLabel *>(caption->widget()) : nullptr;
}

// Puts the caption at the given column and its value one column to the right, so fields in one row
// must start at even columns. PnlInfo needs its grid layout before the first call, as the cast is
// unchecked.
QLabel *TFrmCoEditModl::InfoField(const QString &caption, const char *name, int row, int col)
{
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    grid->addWidget(CaptionPanel(caption, PnlInfo), row, col);
    QLabel *value = ValuePanel(PnlInfo, name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the longest date, so a value does not change the column width when the schedule is
    // loaded.
    value->setMinimumWidth(
        value->fontMetrics().horizontalAdvance(QStringLiteral("9999年12月31日")));
    grid->addWidget(value, row, col + 1);
    return value;
}

// Builds a normal field and then moves its value label into a small container shared with a second
// label. The container takes the single value cell, so the panel's grid of captions and values
// stays regular.
std::pair<QLabel *, QLabel *> TFrmCoEditModl::InfoPair(const QString &caption, const char *first,
                                                       const char *second, int row, int col)
{
    QLabel *a = InfoField(caption, first, row, col);
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    // The label must leave the grid before the container takes its cell, or the grid would hold
    // two items in one place.
    grid->removeWidget(a);
    auto *both = new QWidget(PnlInfo);
    auto *layout = new QHBoxLayout(both);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel *b = ValuePanel(both, second);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    a->setParent(both);
    // Drops the date width set by InfoField, so the two labels can share the room of one value
    // equally.
    a->setMinimumWidth(0);
    layout->addWidget(a, 1);
    layout->addWidget(b, 1);
    grid->addWidget(both, row, col + 1);
    return {a, b};
}

// Lays the panel out as up to four pairs of caption and value in a row, with the project name
// alone in row 0. FitInfoPanel later reads these positions as the wide arrangement, so row 0 must
// stay reserved for the name.
void TFrmCoEditModl::CreateInfoPanel()
{
    PnlInfo = new QWidget(PnlRight);
    PnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    auto *grid = new QGridLayout(PnlInfo);
    // The last column's fields end clear of the window's edge.
    grid->setContentsMargins(2, 2, 6, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    LblCoKojiName = InfoField(QStringLiteral("工事名称"), "LblCoKojiName", 0, 0);
    LblCoKojiName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // InfoField placed the value in a single cell. It is taken out and added again to span columns
    // 1 to 7, the rest of the row.
    grid->removeWidget(LblCoKojiName);
    grid->addWidget(LblCoKojiName, 0, 1, 1, 7);
    // A long name must not widen the panel beyond the window; its tip holds it whole.
    LblCoKojiName->setMinimumWidth(0);
    // Ignored makes the layout disregard the text's width as a size hint, so the label takes
    // whatever space is left.
    LblCoKojiName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LblCoJigo = InfoField(QStringLiteral("事業区分"), "LblCoJigo", 1, 0);
    LblCoKubn = InfoField(QStringLiteral("工事区分"), "LblCoKubn", 2, 0);
    for (QLabel *l : {LblCoJigo, LblCoKubn})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblCoKokiJStt = InfoField(QStringLiteral("工期　自"), "LblCoKokiJStt", 1, 2);
    LblCoKokiJEnd = InfoField(QStringLiteral("工期　至"), "LblCoKokiJEnd", 2, 2);
    LblCoKokiJDay = InfoField(QStringLiteral("工期日数(至-自)"), "LblCoKokiJDay", 1, 4);
    LblCoKokiMDay = InfoField(QStringLiteral("工程表工期日数"), "LblCoKokiMDay", 2, 4);
    LblCoKojihi = InfoField(QStringLiteral("直接工事費(円)"), "LblCoKojihi", 1, 6);
    // Room for a cost of ten figures as SetTitle writes it.
    LblCoKojihi->setMinimumWidth(std::max(
        LblCoKojihi->minimumWidth(),
        LblCoKojihi->fontMetrics().horizontalAdvance(QStringLiteral("9,999,999,999 円    ")) +
            2 * LblCoKojihi->frameWidth() + LblCoKojihi->indent()));
    LblCoUkyuR = InfoField(QStringLiteral("雨休率(係数)"), "LblCoUkyuR", 2, 6);
    LblCoJunbi = InfoField(QStringLiteral("準備工(日数)"), "LblCoJunbi", 3, 0);
    LblCoAtoka = InfoField(QStringLiteral("後片付け工(日数)"), "LblCoAtoka", 3, 2);
    LblCoCalcDay = InfoField(QStringLiteral("算定式による日数"), "LblCoCalcDay", 3, 4);
    LblCoResult = InfoField(QStringLiteral("判定 ≫≫≫≫≫"), "LblCoResult", 3, 6);
    LblCoResult->setAlignment(Qt::AlignCenter);
    // Only the value columns 1, 3, 5 and 7 share extra width; the captions keep their natural
    // size.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
    auto *rightLayout = qobject_cast<QVBoxLayout *>(PnlRight->layout());
    rightLayout->insertWidget(0, PnlInfo);
}

// Creates the editor's commands as separate actions for menu, popup menu and toolbar. The copies
// share text and handler, but their enabled state is copied from the menu item by UpdateMenus.
void TFrmCoEditModl::CreateModlCommands()
{
    MIKojiProperty->setText(QStringLiteral("工事情報等入力..."));
    if (TBKojiProperty) {
        TBKojiProperty->setText(MIKojiProperty->text());
        TBKojiProperty->setToolTip(MIKojiProperty->text());
    }
    connect(MIKojiProperty, &QAction::triggered, this, [this] { EditAttributes(QString()); });
    TBSetLnk = NewAction("TBSetLnk", QStringLiteral("工程の接続"), "link");
    TBDtEdt = NewAction("TBDtEdt", QStringLiteral("期間の調整"), "edit");
    TBDtAdd = NewAction("TBDtAdd", QStringLiteral("期間の追加"), "insert");
    TBDtDel = NewAction("TBDtDel", QStringLiteral("期間の削除"), "delete");
    ToolBarMenu->addSeparator();
    for (QAction *a : {TBSetLnk, TBDtEdt, TBDtAdd, TBDtDel})
        ToolBarMenu->addAction(a);
    connect(TBSetLnk, &QAction::triggered, this, [this] { EditPeriodLink(nullptr, nullptr); });
    MIDtEdt = NewAction("MIDtEdt", TBDtEdt->text(), "edit");
    MIDtAdd = NewAction("MIDtAdd", TBDtAdd->text(), "insert");
    MIDtDel = NewAction("MIDtDel", TBDtDel->text(), "delete");
    PMDtEdt = NewAction("PMDtEdt", TBDtEdt->text(), "edit");
    PMDtAdd = NewAction("PMDtAdd", TBDtAdd->text(), "insert");
    PMDtDel = NewAction("PMDtDel", TBDtDel->text(), "delete");
    MIEdit->addSeparator();
    PopupMenu->addSeparator();
    for (QAction *a : {MIDtEdt, MIDtAdd, MIDtDel})
        MIEdit->addAction(a);
    for (QAction *a : {PMDtEdt, PMDtAdd, PMDtDel})
        PopupMenu->addAction(a);
    // Turns a member function into the callable BindCommand expects, so each group of copies runs
    // the same method under the command guard with its failures reported.
    const auto bind = [this](std::initializer_list<QAction *> items,
                             void (TFrmCoEditModl::*run)()) {
        BindCommand(items, [this, run] { (this->*run)(); });
    };
    MIKojiInfo = NewAction("MIKojiInfo", QStringLiteral("工事詳細情報(&K)"), "properties");
    MIKojiInfo->setCheckable(true);
    MIKojiInfo->setChecked(true);
    if (MIShow)
        MIShow->addAction(MIKojiInfo);
    // ShowWorkInfo is what counts, not the check mark: the flag is flipped and ShowWorkInfoPanel
    // sets the mark from it. Setting the mark does not raise triggered, so this does not run
    // again.
    connect(MIKojiInfo, &QAction::triggered, this, [this] {
        ShowWorkInfo = !ShowWorkInfo;
        ShowWorkInfoPanel(ShowWorkInfo);
    });
    // The spreads of both levels report here, since the rows marked in the tree and in the data
    // sheet have to agree at either level.
    for (TDesignSpred *s : {DesignTreeLvM, DesignTreeLvK, DesignDataLvK, DesignBook})
        connect(s, &TDesignSpred::OnSelectionChange, this,
                [this](TDesignGrid *grid) { SyncRowSelection(grid); });
    bind({MIDtEdt, PMDtEdt, TBDtEdt}, &TFrmCoEditModl::MIDtEdtClick);
    bind({MIDtAdd, PMDtAdd, TBDtAdd}, &TFrmCoEditModl::MIDtAddClick);
    bind({MIDtDel, PMDtDel, TBDtDel}, &TFrmCoEditModl::MIDtDelClick);
    MIExcelSimple = NewAction("MIExcelSimple", QStringLiteral("Excel出力(簡易版)"), "excel");
    MIRegist = NewAction("MIRegist", QStringLiteral("工程表登録"), "database-save");
    MIProvisional = NewAction("MIProvisional", QStringLiteral("暫定版データ読み込み"), "import");
    MIScheduleImport =
        NewAction("MIScheduleImport", QStringLiteral("工程表データ読み込み"), "import");
    MIMail = NewAction("MIMail", QStringLiteral("メールで提出"), "export");
    // Each action is inserted directly before MIClose, so they appear in the order of the list
    // with the close item still last.
    for (QAction *a : {MIExcelSimple, MIRegist, MIProvisional, MIScheduleImport, MIMail})
        MIFile->insertAction(MIClose, a);
    // The provisional import and the mail submission have no action: whatever the switches
    // say, they stay hidden.
    for (QAction *a : {MIProvisional, MIMail}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    connect(MIExcelSimple, &QAction::triggered, this, [this] { MIExcelClick(kBookSimple); });
    connect(MIScheduleImport, &QAction::triggered, this, [this] { MIImportXLSClick(); });
    MIFile->insertSeparator(MIClose);
    // The schedule is printed through its workbook, whose writer this window lacks yet.
    for (QAction *a : {MIPrint, TBPrint, MIView, TBView})
        if (a)
            a->setVisible(false);
    // The schedule's own book in place of the sheet export of the base form.
    for (QAction *a : {MIExcel, TBExcel})
        if (a) {
            // Removes the base form's connection to this window first; otherwise one click would
            // run both exports.
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, [this] { MIExcelClick(kBookFull); });
        }
}

// Sets the starting state and reads the feature switches and the work classes. It returns false
// when the parameter list is not found, and WorkClasses is then not loaded.
bool TFrmCoEditModl::StartIdle()
{
    ShowWorkInfo = true;
    // Without an INI file the four switches stay off. With a file that lacks the keys,
    // registration is on and the other three are off, because of the defaults passed to ReadBool
    // below.
    PlanRegistration = ProvisionalImport = ScheduleImport = MailSubmission = false;
    const QString ini = GetIniFileName(GetSystemID());
    if (QFileInfo::exists(ini)) {
        const TIniFile file(ini);
        const QString section = QStringLiteral("設定");
        PlanRegistration = file.ReadBool(section, QStringLiteral("工程表登録機能"), true);
        ProvisionalImport = file.ReadBool(section, QStringLiteral("暫定版読込"), false);
        ScheduleImport = file.ReadBool(section, QStringLiteral("工程表読込"), false);
        MailSubmission = file.ReadBool(section, QStringLiteral("メール提出機能"), false);
    }
    PrepareAssistPaths();
    MIScheduleImport->setVisible(ScheduleImport);
    const QString name = QStringLiteral("工事区分Ab.dat");
    // The list is looked for beside the program, not in the current folder, which may differ from
    // one start to the next.
    const QString path = QDir(QFileInfo(ProgramFilePath()).absolutePath()).filePath(name);
    if (!QFileInfo::exists(path)) {
        Messages().Show(
            MsgKind::Error, MsgCaption(MsgKind::Error),
            QStringLiteral("工期判定用工事区分パラメータリスト(%1)ファイルが見つかりません。")
                .arg(name),
            MsgButtons::Ok, MsgAnswer::Ok);
        return false;
    }
    WorkClasses.LoadFromFile(path);
    ShowWorkInfoPanel(ShowWorkInfo);
    return true;
}

// The base colours go first so that the schedule palette can override them.
void TFrmCoEditModl::ApplyColors(TDesignSpred *book)
{
    TFrmCoEditBase::ApplyColors(book);
    ApplySchedulePalette(book);
}

// Fills the info panel from the document and the schedule data. The planned days, the calculated
// days and the verdict get only their colour here; their texts are written by RecalcSchedule.
void TFrmCoEditModl::SetTitle()
{
    TFrmCoEditBase::SetTitle();
    // Hidden after the base call, which works on the base form's own heading; the info panel takes
    // the place of both.
    PnlHeadKoki->hide();
    PnlHead->hide();
    if (MIMorlaWeb)
        MIMorlaWeb->setVisible(false);
    for (QLabel *l :
         {LblCoKojiName, LblCoJigo, LblCoKubn, LblCoKokiJStt, LblCoKokiJEnd, LblCoKokiJDay})
        ColourPanel(l, GetColorBackOnlyDisplay(false));
    for (QLabel *l : {LblCoKokiMDay, LblCoCalcDay, LblCoResult})
        ColourPanel(l, GetColorCoPink());
    for (QLabel *l : {LblCoKojihi, LblCoJunbi, LblCoAtoka, LblCoUkyuR})
        ColourPanel(l, GetColorCoYellow());
    TCoEditCore &core = Core();
    TXMLTag &doc = core.Doc;
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {kMirrorBlock});
    QString name = doc.ReadString(mirror, QStringLiteral("工事名"));
    // A revision of 0 adds nothing. Revision 2 appends the change note with its characters
    // widened, so the digit reads ２.
    if (core.Revision > 0)
        name += LCMapStr(QStringLiteral("(変更 第%1回)").arg(core.Revision), kMapFullWidth);
    LblCoKojiName->setText(name);
    LblCoKojiName->setToolTip(name);
    LblCoJigo->setText(doc.ReadString(mirror, QStringLiteral("事業区分")));
    LblCoKubn->setText(doc.ReadString(mirror, QStringLiteral("工事区分")));
    const auto date = [](const QDate &d) {
        return d.isValid()
                   ? QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day())
                   : QString();
    };
    const TCoScheduleInfo &info = core.Info;
    LblCoKokiJStt->setText(date(info.PeriodStart));
    LblCoKokiJEnd->setText(date(info.PeriodEnd));
    // The day count needs both dates; with either one invalid the field stays blank instead of
    // showing a number without a period. The trailing spaces keep the right-aligned value off the
    // border.
    LblCoKokiJDay->setText(info.PeriodStart.isValid() && info.PeriodEnd.isValid()
                               ? QStringLiteral("%1 日    ").arg(info.ContractDays)
                               : QString());
    const QString cost = doc.ReadString(mirror, QStringLiteral("直接工事費"));
    // An empty cost stays blank, while a stored 0 is shown as 0 円, so a missing value can be told
    // from a zero one.
    LblCoKojihi->setText(cost.isEmpty() ? QString()
                                        : QStringLiteral("%1 円    ")
                                              .arg(FormatRoundValue(1, 0, 0, StrToFloatSafe(cost),
                                                                    QStringLiteral("#,##0"), 0)));
    // Reads the working days of the task found under the given chain of names. An empty value
    // stays blank rather than becoming 0 日.
    const auto chainDays = [&doc](const QString &chain) {
        const QString days =
            doc.ReadString(FindTaskNodes(doc, chain, 4, nullptr), QStringLiteral("施工日数"));
        return days.isEmpty() ? QString() : QStringLiteral("%1 日    ").arg(StrToIntSafe(days));
    };
    LblCoJunbi->setText(chainDays(kPreparation));
    LblCoAtoka->setText(chainDays(kCleanup));
    LblCoUkyuR->setText(
        QStringLiteral("%1        ")
            .arg(FormatRoundValue(1, 2, 0,
                                  StrToFloatSafe(doc.ReadString(mirror, QStringLiteral("雨休率"))),
                                  QStringLiteral("#0"), 2)));
    AfterViewChange();
}

// Runs the base recalculation and then, for a negative row only, refreshes the planned days, the
// required days and the verdict. A row of 0 or more ends after the base part.
void TFrmCoEditModl::RecalcSchedule(int row)
{
    TFrmCoEditBase::RecalcSchedule(row);
    if (row >= 0)
        return;
    TCoEditCore &core = Core();
    TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {kMirrorBlock});
    // Required days come from the document and the direct construction cost and are compared with
    // the planned days. A result of 0 or less leaves the day field blank below.
    const int required = RequiredDays(
        core.Doc, StrToFloatSafe(core.Doc.ReadString(mirror, QStringLiteral("直接工事費"))));
    const TPeriodVerdict verdict = PeriodVerdict(core.Info.PlannedDays, required);
    LblCoKokiMDay->setText(core.Info.PlannedDays > 0
                               ? QStringLiteral("%1 日    ").arg(core.Info.PlannedDays)
                               : QString());
    LblCoCalcDay->setText(required > 0 ? QStringLiteral("%1 日    ").arg(required) : QString());
    LblCoResult->setText(verdict.Text);
    // The empty style sheet matters as much as the red one: it takes the colour away again once
    // the plan is no longer too short.
    LblCoResult->setStyleSheet(verdict.Short ? QStringLiteral("color: red;") : QString());
}

void TFrmCoEditModl::showEvent(QShowEvent *event)
{
    // The sheet's first show marks it unmodified; a new schedule (or one read without its end)
    // is not stored yet, so closing it must still offer to save.
    const bool modified = MISave->isEnabled();
    TFrmCoEditBase::showEvent(event);
    FitInfoPanel();
    // Done on the first show only. Later shows, such as after minimising, must not undo a tree
    // width the user has dragged or set the modified state again.
    if (!m_widthLoaded) {
        m_widthLoaded = true;
        LoadTreePanelWidth(GetRegistryKey());
        SetModified(modified);
        UpdateMenus();
    }
}

void TFrmCoEditModl::resizeEvent(QResizeEvent *event)
{
    TFrmCoEditBase::resizeEvent(event);
    FitInfoPanel();
}

// Switches the panel between the wide arrangement of eight columns and the narrow one of four. It
// runs on each show and resize, but rearranges only when the choice changes.
void TFrmCoEditModl::FitInfoPanel()
{
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    // The wide positions and their minimum width are recorded once, before any rearranging. Read
    // later, they could be those of the narrow form and the way back would be lost.
    if (m_infoCells.empty()) {
        for (int i = 0; i < grid->count(); ++i) {
            TInfoCell cell{grid->itemAt(i), 0, 0, 0, 0};
            grid->getItemPosition(i, &cell.Row, &cell.Col, &cell.RowSpan, &cell.ColSpan);
            m_infoCells.push_back(cell);
        }
        m_infoWide = grid->minimumSize().width();
    }
    // Four pairs a row where they fit on the screen, else two: a value never leaves the window.
    const QScreen *s = screen();
    // The room is the screen width less what the window uses beside the panel. With a screen of
    // 1280, a window of 1500 and a panel of 1100, 400 go to the rest and 880 remain; a wide form
    // needing 1000 would then be narrowed.
    const int room = (s ? s->availableGeometry().width() : width()) -
                     (frameGeometry().width() - PnlInfo->width());
    const bool narrow = m_infoWide > room;
    if (narrow == m_infoNarrow)
        return;
    m_infoNarrow = narrow;
    // takeAt hands the items over without deleting them. They stay alive through the pointers in
    // m_infoCells and are put back below, so none may be left out.
    while (grid->count() > 0)
        grid->takeAt(0);
    // Clears the stretch of all eight columns first; otherwise columns 5 and 7 would still claim
    // width in the narrow form, where they are empty.
    for (int c = 0; c < 8; ++c)
        grid->setColumnStretch(c, 0);
    const int cols = narrow ? 4 : 8;
    for (const TInfoCell &cell : m_infoCells) {
        int row = cell.Row, col = cell.Col;
        // Each row below the name becomes two rows of two pairs. The cost value at row 1, column 7
        // is in pair 3 and goes to row 2, column 3; the caption at row 2, column 4 is in pair 2
        // and goes to row 4, column 0.
        if (narrow && row > 0) {
            const int pair = col / 2;
            row = 1 + (cell.Row - 1) * 2 + pair / 2;
            col = (pair % 2) * 2 + col % 2;
        }
        // The span is cut to the columns left: the name's value starts at column 1 and shrinks
        // from 7 columns to 3 in the narrow form.
        grid->addItem(cell.Item, row, col, cell.RowSpan, std::min(cell.ColSpan, cols - col));
    }
    for (int c = 1; c < cols; c += 2)
        grid->setColumnStretch(c, 1);
}

void TFrmCoEditModl::closeEvent(QCloseEvent *event)
{
    TFrmCoEditBase::closeEvent(event);
    // The base may refuse the close, for instance when the user cancels saving. Compacting the
    // databases and storing the width wait until the window really closes.
    if (event->isAccepted()) {
        CompactAssistDatabases();
        SaveTreePanelWidth(GetRegistryKey());
    }
}

// Restores the width written by SaveTreePanelWidth. Without a stored value, or when the splitter
// does not have exactly two panes, the present layout is kept.
void TFrmCoEditModl::LoadTreePanelWidth(const QString &key)
{
    const QString text = ReadLayoutValue(RegRoot::CurrentUser, key);
    if (text.isEmpty())
        return;
    TCSVList fields;
    fields.SetCSVText(text);
    QList<int> sizes = SplitterTree->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    // The tree gets at least 320 pixels and the right side at least 1. With a total of 1000, a
    // stored 200 gives 320 and 680; a stored 1200 gives 1200 and 1, which the splitter then scales
    // to its real size.
    sizes[0] = std::max(320, fields.ReadInteger(0, 0));
    sizes[1] = std::max(total - sizes[0], 1);
    SplitterTree->setSizes(sizes);
}

void TFrmCoEditModl::SaveTreePanelWidth(const QString &key) const
{
    WriteLayoutValue(RegRoot::CurrentUser, key, QString::number(PnlTree->width()));
}

// Decides the menu items first and copies their state to the popup and toolbar twins at the end. A
// new rule for a menu item must come before those loops, or its twins would show the old state.
void TFrmCoEditModl::UpdateMenus()
{
    TFrmCoEditBase::UpdateMenus();
    TCoEditCore &core = Core();
    const bool plan = IsPlanMode(core.Mode);
    const bool trees = ActiveTree()->isEnabled();
    const bool data = ActiveData()->isEnabled();
    const bool chart = SheetTag(ActiveData()) == kTagChart;
    // Needs the keyboard focus in the chart and a selected task, since the dialog then works on
    // the periods marked there.
    MIDtEdt->setEnabled(ActiveData()->WorkGrid()->hasFocus() && chart &&
                        SelectedRunTask(core.Mode, core.Tasks));
    MIDtAdd->setEnabled(!chart && data);
    // The last period left cannot be deleted, so at least two must exist.
    MIDtDel->setEnabled(!chart && data && SchedulePeriodCount() > 1);
    // The correction days work on the periods marked in the chart, so the chart offers them.
    for (QAction *a : {MIHoseiSet, MIHoseiCopy, MIHoseiPaste})
        a->setEnabled(plan && trees);
    for (QAction *a : {MIWorkRestday, MIWorkHoliday})
        a->setEnabled(trees);
    const std::pair<QAction *, QAction *> twins[] = {{PMDtEdt, MIDtEdt},
                                                     {PMDtAdd, MIDtAdd},
                                                     {PMDtDel, MIDtDel},
                                                     {TBDtEdt, MIDtEdt},
                                                     {TBDtAdd, MIDtAdd},
                                                     {TBDtDel, MIDtDel},
                                                     {TBSetLnk, MISetLnk},
                                                     {PMHoseiSet, MIHoseiSet},
                                                     {PMWorkRestday, MIWorkRestday},
                                                     {PMWorkHoliday, MIWorkHoliday}};
    // Whole task rows of the tree: the clipboard items follow them in a plan mode.
    TDesignGrid *tree = ActiveTree()->WorkGrid();
    if (tree->HasSelectedRows()) {
        // Overrides what the base set for single cells: with whole rows marked, the plan mode
        // alone decides, and pasting also needs rows that were copied before.
        for (QAction *a : {MICut, MICopy, MIDelete})
            a->setEnabled(plan);
        MIPaste->setEnabled(plan && tree->Sheet()->GetCopiedRows()->GetCount() > 0);
    }
    MIHistory->menuAction()->setEnabled(trees);
    for (QAction *a : {MIKojiProperty, MIExcel, MIExcelSimple})
        if (a)
            a->setEnabled(trees);
    // A feature that is switched off is both hidden and disabled; one that is on still follows the
    // condition of the moment.
    const auto switched = [](QAction *a, bool on, bool enabled) {
        a->setVisible(on);
        a->setEnabled(on && enabled);
    };
    switched(MIRegist, PlanRegistration, trees);
    switched(MIScheduleImport, ScheduleImport, trees && plan);
    // The critical sequence is worked out on the data sheet of a plan.
    for (QAction *a : {MICriticalPass, MIPlanAssist, MIPlanAssistAI})
        a->setEnabled(plan && trees && !chart);
    for (const auto &[copy, item] :
         {std::pair{PMCriticalPass, MICriticalPass}, std::pair{PMPlanAssist, MIPlanAssist},
          std::pair{PMPlanAssistAI, MIPlanAssistAI}})
        copy->setEnabled(item->isEnabled());
    const std::pair<QAction *, QAction *> tools[] = {{TBCut, MICut},
                                                     {TBCopy, MICopy},
                                                     {TBPaste, MIPaste},
                                                     {TBExcel, MIExcel},
                                                     {TBKojiProperty, MIKojiProperty}};
    // These toolbar buttons and some of their menu items may be absent, hence the null checks,
    // which the twins of the next loop do not need.
    for (const auto &[copy, item] : tools)
        if (copy && item)
            copy->setEnabled(item->isEnabled());
    for (const auto &[copy, item] : twins)
        copy->setEnabled(item->isEnabled());
    for (const auto &[copy, item] : {std::pair{PMCut, MICut}, std::pair{PMCopy, MICopy},
                                     std::pair{PMPaste, MIPaste}, std::pair{PMDelete, MIDelete}})
        if (copy)
            copy->setEnabled(item->isEnabled());
    if (MIClose)
        MIClose->setText(QStringLiteral("閉じる(&C)"));
}

// Works from the items' current grid rows rather than from a list of labels. This fits the wide
// and the narrow arrangement, as both keep the name alone in row 0.
void TFrmCoEditModl::ShowWorkInfoPanel(bool flag)
{
    MIKojiInfo->setChecked(flag);
    // The name stays; the details under it come and go.
    auto *grid = static_cast<QGridLayout *>(PnlInfo->layout());
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(i, &row, &col, &rows, &cols);
        if (QWidget *w = grid->itemAt(i)->widget(); w && row > 0)
            w->setVisible(flag);
    }
}

bool TFrmCoEditModl::TreeHasFocus() const
{
    return ActiveTree()->WorkGrid()->hasFocus();
}

// Keeps the row marks of the active tree and data sheet in step. A selection in the tree is copied
// to the data sheet; one reported by another grid clears the marks of both.
void TFrmCoEditModl::SyncRowSelection(TDesignGrid *grid)
{
    TSheet *data = ActiveData()->WorkGrid()->Sheet();
    TSheet *tree = ActiveTree()->WorkGrid()->Sheet();
    if (!data || !tree ||
        (data->GetSelectedRows()->GetCount() == 0 && tree->GetSelectedRows()->GetCount() == 0))
        return;
    if (grid == ActiveTree()->WorkGrid()) {
        // The tree has no marked rows although the data sheet has some; assigning now would wipe
        // those, so they are left alone.
        if (tree->GetSelectedRows()->GetCount() == 0)
            return;
        data->GetSelectedRows()->Assign(*tree->GetSelectedRows());
        // The copied rows go along with the selected ones, so both sheets hold the same rows as
        // copied.
        data->GetCopiedRows()->Assign(*tree->GetCopiedRows());
    } else {
        data->GetSelectedRows()->Clear();
        tree->GetSelectedRows()->Clear();
    }
    for (TDesignSpred *s : {ActiveTree(), ActiveData()})
        s->WorkGrid()->viewport()->update();
}

void TFrmCoEditModl::MICutClick()
{
    if (!TreeHasFocus()) {
        TFrmCoEditBase::MICutClick();
        return;
    }
    ActiveTree()->CutToClipboard();
    // Cutting changes the tree's own row lists; the data sheet beside it is brought into line
    // here, as after copying.
    SyncRowSelection(ActiveTree()->WorkGrid());
}

void TFrmCoEditModl::MICopyClick()
{
    if (!TreeHasFocus()) {
        TFrmCoEditBase::MICopyClick();
        return;
    }
    ActiveTree()->CopyToClipboard();
    SyncRowSelection(ActiveTree()->WorkGrid());
}

void TFrmCoEditModl::MIDeleteClick()
{
    if (TreeHasFocus()) {
        SetModified(true);
        return;
    }
    TFrmCoEditBase::MIDeleteClick();
}

void TFrmCoEditModl::MIPasteClick()
{
    if (TreeHasFocus())
        return;
    TFrmCoEditBase::MIPasteClick();
}

// Opens the period dialog and, if accepted, brings columns, links and calculation up to date. From
// the chart it takes the selected task with its marked periods; from the data sheet it takes the
// task of the current cell with all its periods.
void TFrmCoEditModl::MIDtEdtClick()
{
    TCoEditCore &core = Core();
    TDesignGrid *grid = ActiveData()->WorkGrid();
    // The position is noted before the dialog, because rebuilding the sheets can move the cursor
    // and the scroll position; the chart puts it back afterwards.
    const int col = grid->Col(), row = grid->Row();
    const int top = grid->TopRow(), left = grid->LeftCol();
    const bool chart = SheetTag(ActiveData()) == kTagChart;
    TSlObj *task = nullptr;
    TDtObj *period = nullptr;
    int mode = TCoPeriodAdjust::AllPeriods;
    if (chart) {
        task = SelectedRunTask(core.Mode, core.Tasks);
        mode = TCoPeriodAdjust::MarkedPeriods;
    } else if (col > grid->GetFixedCols() && row > grid->GetFixedRows()) {
        core.PeriodAtCell(col, row, task, period);
    }
    if (!task)
        return;
    bool accepted = false;
    {
        TFrmCoDtEdt dialog(this);
        EnableGrids(false);
        // Declared after the dialog, so the grids are enabled again before the dialog is
        // destroyed, including on the early return and when an exception is thrown.
        const auto enable = qScopeGuard([this] { EnableGrids(true); });
        if (!dialog.Setup(core.Mode, core.Info, &core.Holidays, &core.Restdays, mode, task,
                          &core.Tasks)) {
            ShowWarning(QStringLiteral("調整できる期間(日数の設定された期間)がありません。"));
            return;
        }
        // Counted before the dialog runs, so that comparing afterwards shows whether it changed
        // the number of periods and the columns must be rebuilt.
        const int periodCount = SchedulePeriodCount();
        accepted = RunModal(dialog, [&] { return dialog.Execute(this); }) == QDialog::Accepted;
        if (accepted) {
            BeginUpdate(false);
            const auto done = qScopeGuard([&] {
                if (chart) {
                    TDesignGrid *g = ActiveData()->WorkGrid();
                    // Limited to the present size, as the rebuilt sheet may be smaller: a cursor
                    // at column 40 goes to 30 if only 30 columns are left.
                    g->GotoCell(std::min(col, g->GetColCount()), std::min(row, g->GetRowCount()));
                    g->SetTopRow(std::min(top, g->GetRowCount()));
                    g->SetLeftCol(std::min(left, g->GetColCount()));
                }
                EndUpdate(chart ? 1 : 7);
            });
            ShowLevel(1, chart ? kTagChart : kTagData);
            if (periodCount != SchedulePeriodCount())
                BuildPeriodColumns(*core.Data, core.HasComparison());
            // Cycles are removed before SyncLinks walks the links, and the start dates are aligned
            // before it too, so that the recalculation sees the final dates and links.
            RemoveLinkCycles(core.Mode, core.Tasks);
            if (std::find(core.Preparation.begin(), core.Preparation.end(), task) !=
                core.Preparation.end())
                core.AskAlignStartsToPreparation();
            SyncLinks(core.Mode, core.Tasks, nullptr);
            RecalcSchedule(0);
            // The marks were set for the periods before the edit and are dropped once it has been
            // applied.
            ClearPeriodSelection();
        }
    }
    if (accepted)
        SetModified(true);
    // Comes after the block that enables the grids again, since a disabled widget cannot take the
    // focus.
    ActiveData()->WorkGrid()->setFocus();
}

// Adds the period to the tasks first, then the columns that show it, then the links and the
// calculation that depend on both. The command does nothing while the chart is shown.
void TFrmCoEditModl::MIDtAddClick()
{
    if (SheetTag(ActiveData()) != kTagData)
        return;
    TCoEditCore &core = Core();
    BeginUpdate(false);
    {
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        AddSchedulePeriod(core.Mode, core.Tasks);
        BuildPeriodColumns(*core.Data, core.HasComparison());
        SyncLinks(core.Mode, core.Tasks, nullptr);
        RecalcSchedule(0);
    }
    SetModified(true);
}

void TFrmCoEditModl::MIDtDelClick()
{
    if (SheetTag(ActiveData()) != kTagData)
        return;
    TCoEditCore &core = Core();
    // When no period could be deleted the method ends here, before any rebuilding and without
    // marking the schedule modified.
    if (!DeleteLastPeriod(core.Mode, core.Tasks))
        return;
    BeginUpdate(false);
    {
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        BuildPeriodColumns(*core.Data, core.HasComparison());
        SyncLinks(core.Mode, core.Tasks, nullptr);
        RecalcSchedule(0);
    }
    SetModified(true);
}

// Shows the project attributes for editing and applies them to the whole schedule. The preset rate
// is handed to the dialog and is empty when called from the menu. It returns true only if the
// dialog was accepted; on false nothing is recalculated.
bool TFrmCoEditModl::EditAttributes(const QString &presetRate)
{
    TCoEditCore &core = Core();
    {
        TFrmCoAtrb dialog(this);
        dialog.Setup(core.Mode, &core.Doc, presetRate, &core.Tasks, &WorkClasses);
        if (RunModal(dialog, [&] { return dialog.Execute(this); }) != QDialog::Accepted)
            return false;
    }
    // The first node carries the project name, so it is copied again from the attributes just
    // edited. An empty schedule has no such node and skips this.
    if (!core.Nodes().empty()) {
        TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {kMirrorBlock});
        core.Nodes().front()->Rec->TrNam = core.Doc.ReadString(mirror, QStringLiteral("工事名"));
        core.Nodes().front()->Rec->TrKika.clear();
    }
    BeginUpdate(false);
    ShowLevel(1, kTagData);
    {
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        // The standard days can depend on the new attributes, so they are applied first. Rows,
        // links and calculation follow from them, and the sheet and title come last to show the
        // finished values.
        core.ApplyStandardDays();
        core.RefreshTaskRows();
        SyncLinks(core.Mode, core.Tasks, nullptr);
        RecalcSchedule(0);
        RefreshDataSheet();
        SetTitle();
    }
    SetModified(true);
    return true;
}

} // namespace zq
