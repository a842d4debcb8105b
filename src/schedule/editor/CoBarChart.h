#pragma once
// The bar chart of a schedule worked out without a window: the day geometry of the chart, the
// bars with their labels, the non-working spans, the cumulative cost curves, the link lines and
// the arrows of the critical chains as shapes to paint over the grid; and what a click, a double
// click and a drag on the bars do to the periods.
#include "schedule/model/CoMainLib.h"
#include "schedule/model/PeriodCalc.h"

#include <QColor>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <array>
#include <functional>
#include <vector>

namespace zq {

class TCoEditCore;

// Pixels from the chart's first date to the left edge of day offset Day; Unit is the days per
// chart column (30 or more: two columns a month).
Extended DayToX(int Day, int Unit, Extended ColWidth, const QDate &First);
// Whether the cost curve gets a point on day offset Day.
bool IsTickDay(int Day, int Unit, const QDate &First);
// The last date the chart covers.
QDate ChartEndDate(int Columns, int Unit, const QDate &First);
// A bar end's label: "m/d" with CtrlBase (the option KPLNCtrlBase) not 0, else the day count
// from the construction start.
QString DayLabel(const TCoScheduleInfo &Info, int CtrlBase, int Day);
// One year's span of a non-working entry cut to the chart's dates First..Last, with the days of
// the whole span; none where it misses the chart.
struct TNonWorkingSpan
{
    QDate Start, End;
    int Days = 0;
};
std::vector<TNonWorkingSpan> NonWorkingSpans(const TCoHoliday_Item &Entry, const QDate &First,
                                             const QDate &Last);
// "m/d～m/d(N日):name"
QString NonWorkingLabel(const TCoHoliday_Item &Entry, int Days);
// The entries of the own non-working lists of the periods that do not use the schedule's, each
// once.
void CollectOwnHolidays(TDtListBase &List, TCoHoliday_List &Own);
// The three corners of an arrow head of length Head and half-angle Angle (degrees) at To; a
// single point for Head 0. It points towards larger x whichever way the line runs.
std::array<QPoint, 3> ArrowHead(int Head, const QPointF &From, const QPointF &To, Extended Angle);

// The links rebuilt from the クリ numbers of the item rows' periods: every period numbered n
// follows every period numbered n + 1 from its end with 接続日 1. A period that starts a run of
// numbers keeps its predecessors (All: every period loses its links first); RestoreStarts puts
// every start back to its planned value. Link cycles are removed and the mirrors reconciled.
void ApplyCriticalSequence(TCoEditCore &Core, bool All, bool RestoreStarts);

// Where the chart lies in the grid it is painted over.
struct TChartView
{
    int Left = 30; // right edge of the fixed columns
    int Top = 85;  // bottom edge of the header rows
    int ColWidth = 0;
    int RowHeight = 0;
    int LeftCol = 2; // first scrolling column and row shown
    int TopRow = 5;
    int Width = 0; // the grid's drawn width and height
    int Height = 0;
    bool Items = true; // the item tree (細別毎) is shown, else the work types (工種毎)
    // The extent of a label text in the label font.
    std::function<QSize(const QString &)> Measure;
};

// One thing to paint: a rectangle, a line through Points, a text in Box or a dotted arrow.
struct TChartShape
{
    enum TKind { skRect, skLine, skText, skArrow };
    TKind Kind = skRect;
    QColor Pen;
    QColor Brush; // invalid: not filled
    int PenWidth = 1;
    bool Dotted = false;
    QRect Box;
    QPolygon Points;
    QString Text;
    QRect Clip;
    QPointF From, To;
    int Head = 0;
    Extended Angle = 0;
};
using TChartScene = std::vector<TChartShape>;

// The chart of one editor: the bars as last laid out, the drag under way and its outlines.
class TBarChart
{
public:
    explicit TBarChart(TCoEditCore &Core);

    int CtrlBase = 0; // the option KPLNCtrlBase
    TDrawBars Bars;
    TDrawBars Feedback;

    // Lays the chart out as the repaint cycle paints it: bars of tasks that stop on non-working
    // days, the spans, the cost curves, the other bars, link lines, labels, drag outlines and
    // arrows. Rebuilds the bar list.
    TChartScene Layout(const TChartView &View);
    void BarShapes(const TChartView &View, int Mode, TChartScene &Scene);
    void NonWorkingShapes(const TChartView &View, TChartScene &Scene);
    void CostCurveShapes(const TChartView &View, TChartScene &Scene);
    void LinkShapes(const TChartView &View, TChartScene &Scene);
    void FeedbackShapes(const TChartView &View, TChartScene &Scene);
    void ArrowShapes(const TChartView &View, TChartScene &Scene);

    // The first bar holding the point; beside a bar a point within half the free row height
    // still hits it. Only bars of the edited kind with CurrentOnly.
    TDrawBarItem *HitBar(int X, int Y, int RowHeight, bool CurrentOnly);
    // The bar's task and, in the task's edited value set, its period (made empty when missing).
    bool Resolve(const TDrawBarItem &Bar, TSlObj *&Task, TDtObj *&Period);
    // A click: toggles the period of the edited bar hit, Shift spreads the anchor's state over
    // the periods between; a miss clears every selection.
    void Click(int X, int Y, bool Shift, int RowHeight);
    // The period of the bar double-clicked, marked as the link dialog's; nullptr on a miss.
    TDtObj *DoubleClick(int X, int Y, int RowHeight, TSlObj *&Task);
    void ClearSelection();

    // The mouse over the chart, in client points. Move answers whether the drag outlines
    // changed; the cursor shown over a selected bar decides between moving and stretching.
    enum TCursor { crDefault, crHand, crStretch };
    // What a release asks of the window: a click or double click at the release point, or a
    // drop (ApplyDrag and the recalculation); a double click beside every bar clears the marks
    // of the edited bars itself.
    enum TRelease { reNone, reClick, reDoubleClick, reDrop };
    void Press(int X, int Y, bool Double);
    bool Move(int X, int Y);
    TCursor HoverCursor(int X, int Y);
    TRelease Release(int X, int Y);
    bool Dragging() const { return m_dragging; }
    bool Stretching() const { return m_stretch; }
    // Shifts the dragged periods by a day per four pixels: 加算 when stretching, else 開始, or
    // 接続日 of a period with predecessors; a period whose predecessor moves too is left to
    // follow it.
    void ApplyDrag();
    bool HasSelectedPredecessor(TDtObj &Period);
    // The row height of the last lay-out: the hit tests of the mouse use it.
    int RowHeight() const { return m_rowHeight; }

private:
    struct TRowTask
    {
        TSlObj *Task = nullptr;
        int Row = 0;
        std::array<TDtListBase *, 2> Lists{}; // by kind: 0 edited, 1 compared
        std::array<TTlObj *, 2> Sets{};
    };
    std::vector<TRowTask> RowTasks(bool Items) const;
    int XOfDay(const TChartView &View, const QDate &Date) const;
    QRect ChartClip(const TChartView &View) const;
    int WorkingDays(const TTlObj &Set, TDtObj &Period);
    void BuildFeedback();

    TCoEditCore &m_core;
    bool m_dragging = false;
    bool m_stretch = false;
    bool m_double = false;
    TCursor m_cursor = crDefault;
    QPoint m_press, m_current;
    int m_rowHeight = 0;
};

} // namespace zq
