// The bar chart's geometry, its shapes and the mouse editing of its bars.
#include "schedule/editor/CoBarChart.h"

#include "schedule/editor/CoEditCore.h"

#include "foundation/Colors.h"
#include "foundation/DateUtil.h"
#include "foundation/Graphics.h"
#include "foundation/LibNumber.h"

#include <cmath>
#include <set>

namespace zq {

using namespace coedit;
using namespace sched;

namespace {

// Bars are this many pixels high whatever the row height. With a row of 20 and no comparison,
// BarShapes puts the bar 6 to 11 below the row's top. With a comparison the compared bar lies at 1
// to 6 and the edited one at 11 to 16, so the two do not touch.
constexpr int kBarHeight = 5;
const QColor kArrowBlue(0, 0, 255);

// In the drawing methods a kind of 0 stands for the edited set and 1 for the compared set. The
// same number indexes Sets and Lists in TRowTask.
QColor BarColor(int kind)
{
    return ToQColor(kind ? GetColorCZenk(false) : GetColorCMsDt(false));
}

QColor LabelColor(int kind)
{
    return ToQColor(kind ? GetColorCZenkDark() : GetColorCMsDtDark());
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(Extended v)
{
    return int(std::nearbyint(double(v)));
}

bool HasPredecessors(const TDtObj &period)
{
    // The list can hold links that are not InUse, so its count alone does not tell whether the
    // period has a predecessor.
    for (int i = 0; i < period.Links.Count(); ++i)
        if (period.Links[i]->InUse)
            return true;
    return false;
}

// The text colour travels in Pen. The clip is a parameter because some labels may reach beyond the
// chart's own clip.
TChartShape TextShape(const QRect &box, const QString &text, const QColor &color, const QRect &clip)
{
    TChartShape s;
    s.Kind = TChartShape::skText;
    s.Box = box;
    s.Text = text;
    s.Pen = color;
    s.Clip = clip;
    return s;
}

} // namespace

// ---------------------------------------------------------------- geometry

Extended DayToX(int Day, int Unit, Extended ColWidth, const QDate &First)
{
    // Day is an offset from First, not a day number. On a day scale x is linear: 20-pixel columns
    // of 5 days put offset 10 at 40. Unit is held at 1 or more to keep the division defined.
    if (Unit < 30)
        return ColWidth * Day / std::max(Unit, 1);
    const QDate d = First.addDays(Day);
    const Extended months = DateToMonthNumber(d) - DateToMonthNumber(First);
    // On the month scale a month takes two columns whatever its length, and the day is placed by
    // its share of the month: the 15th of a 30-day month adds exactly one column width.
    return 2 * ColWidth * months + 2 * ColWidth * Extended(d.day()) / d.daysInMonth();
}

// On the month scale the ticks fall on days of the month that divide by 5. Otherwise each column
// is cut in about three: Unit 10 gives step 3 and ticks at 0, 3, 6 and 9 within the column, and
// Unit 1 makes each day a tick. CostCurveShapes sets its curve points on these days.
bool IsTickDay(int Day, int Unit, const QDate &First)
{
    if (Unit >= 30)
        return First.addDays(Day).day() % 5 == 0;
    const int step = std::max(1, Unit / 3);
    return (Day % std::max(Unit, 1)) % step == 0;
}

QDate ChartEndDate(int Columns, int Unit, const QDate &First)
{
    // The end date is inclusive, hence the minus one: 10 columns of 5 days end at offset 49. The
    // product is widened first so that it cannot overflow int.
    if (Unit < 30)
        return First.addDays(qint64(Columns) * Unit - 1);
    // Two columns make one month, so half the column count is the number of months. Half a month
    // is then added to the result; an invalid date is handed back as it is.
    const QDate e = AddMonthsToDate(Columns / 2, First);
    return e.isValid() ? e.addDays(e.daysInMonth() / 2) : e;
}

// A day that yields no valid date is labelled with its bare number. Otherwise CtrlBase chooses
// between month/day and a count of days from the start of the period.
QString DayLabel(const TCoScheduleInfo &Info, int CtrlBase, int Day)
{
    const QDate date = DayToDate(Day, Info.PeriodStart);
    if (!date.isValid())
        return QString::number(Day);
    if (CtrlBase != 0)
        return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
    return QString::number(DaysInclusive(date, Info.PeriodStart));
}

std::vector<TNonWorkingSpan> NonWorkingSpans(const TCoHoliday_Item &Entry, const QDate &First,
                                             const QDate &Last)
{
    std::vector<TNonWorkingSpan> spans;
    // The loop begins one year before the chart because an entry that runs over New Year starts in
    // the old year and may still reach into the chart.
    for (int y = std::max(Entry.StartYear, First.year() - 1);
         y <= std::min(Entry.EndYear, Last.year()); ++y) {
        QDate s(y, Entry.StartMonth, Entry.StartDay);
        QDate t(y, Entry.EndMonth, Entry.EndDay);
        // A day the year does not have (29 February) leaves that year out.
        if (!s.isValid() || !t.isValid())
            continue;
        // An end before the start within one year means the entry crosses New Year: 29 December to
        // 3 January gets its end moved into the next year.
        if (s > t)
            t = t.addYears(1);
        // The length is taken before the clipping below, so the label gives the full length (6
        // days for 29 December to 3 January) even when the chart shows only a part.
        const int days = int(s.daysTo(t)) + 1;
        s = std::max(s, First);
        t = std::min(t, Last);
        // Clipping a span that lies wholly outside the chart leaves its end before First or its
        // start after Last, and this test drops it.
        if (t > First && s < Last)
            spans.push_back({s, t, days});
    }
    return spans;
}

// The dates come from the entry itself, not from the clipped span. The name is filled in last, so
// a percent sign with a digit inside it is not taken for a place marker by a later arg call.
QString NonWorkingLabel(const TCoHoliday_Item &Entry, int Days)
{
    return QStringLiteral("%1/%2～%3/%4(%5日):%6")
        .arg(Entry.StartMonth)
        .arg(Entry.StartDay)
        .arg(Entry.EndMonth)
        .arg(Entry.EndDay)
        .arg(Days)
        .arg(Entry.Name);
}

void CollectOwnHolidays(TDtListBase &List, TCoHoliday_List &Own)
{
    for (int i = 0; i < List.ItemCount(); ++i) {
        const TDtObj &p = *List.GetItem(i);
        // A period with AllSettings set adds nothing to the row's own entries, even if its
        // Holidays list is filled.
        if (p.AllSettings)
            continue;
        for (int k = 0; k < p.Holidays.Count(); ++k) {
            const TCoHoliday_Item &h = *p.Holidays.GetItem(k);
            Own.AddItem(h.Name, h.StartMonth, h.StartDay, h.EndMonth, h.EndDay, h.StartYear,
                        h.EndYear, h.Enabled, false);
        }
    }
}

std::array<QPoint, 3> ArrowHead(int Head, const QPointF &From, const QPointF &To, Extended Angle)
{
    const QPoint tip(RoundEven(To.x()), RoundEven(To.y()));
    // A head of 0 collapses the triangle to the tip. ArrowShapes uses this for the line pieces
    // that carry no head.
    if (Head == 0)
        return {tip, tip, tip};
    // The slope is undefined for a vertical line, so its direction is set by hand. Y grows
    // downwards, which makes a quarter turn point down.
    Extended theta;
    if (From.x() != To.x())
        theta = std::atan((From.y() - To.y()) / (From.x() - To.x()));
    else
        theta = To.y() > From.y() ? M_PI / 2 : 3 * M_PI / 2;
    const Extended a = Angle * M_PI / 180;
    // Each corner is set out for an arrow pointing right with its tip at the origin, then turned
    // by theta and moved to the tip. Head 8 and angle 40 give offsets of -6 and 5 either way, so a
    // rightward arrow ending at (100, 50) has its corners at (94, 45) and (94, 55).
    const auto corner = [&](int sign) {
        const Extended px = RoundEven(-Head * std::cos(a));
        const Extended py = RoundEven(sign * Head * std::sin(a));
        return QPoint(RoundEven(px * std::cos(theta) - py * std::sin(theta) + To.x()),
                      RoundEven(px * std::sin(theta) + py * std::cos(theta) + To.y()));
    };
    return {corner(-1), tip, corner(1)};
}

// ---------------------------------------------------------------- critical sequence

void ApplyCriticalSequence(TCoEditCore &Core, bool All, bool RestoreStarts)
{
    // Works on the edited set of the level 4 rows shown in the item sheet. Periods with equal or
    // consecutive Critical numbers are gathered first, then the old links are cut, and only then
    // are new ones made, so no fresh link is cleared again.
    std::vector<TDtObj *> periods;
    for (int row = kFirstBodyRow; Core.ItemTree && row <= Core.ItemTree->GetRowCount(); ++row) {
        TSlObj *task = Core.TaskOfRow(row);
        if (!task || !task->Node || task->Node->TrLvl != 4)
            continue;
        TDspDtList *list = TaskKindData(Core.Mode, *task).Periods.get();
        // Periods without an Owner are left out because the linking below reads the task number
        // through Owner.
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->GetItem(i)->Owner)
                periods.push_back(list->GetItem(i));
    }
    std::set<int> numbers;
    for (const TDtObj *p : periods)
        if (!p->Critical.isEmpty())
            numbers.insert(StrToIntSafe(p->Critical));
    // A run start is a number whose predecessor number does not occur: 1, 2, 3, 7, 8 gives 1 and
    // 7.
    std::set<int> runStarts;
    for (int n : numbers)
        if (!numbers.count(n - 1))
            runStarts.insert(n);
    int highest = 0;
    for (TDtObj *p : periods) {
        // "*" is no day: such a start is still to be placed after the preparation work.
        if (RestoreStarts && p->StdStart != u"*")
            p->Start = p->StdStart;
        // Without All, periods that carry no number keep the links they have.
        if (p->Critical.isEmpty() && !All)
            continue;
        const int n = StrToIntSafe(p->Critical);
        // The first period of a run keeps its incoming links unless All is set, so a run can stay
        // attached to work outside the sequence. The later ones are linked anew below.
        if (All || !runStarts.count(n))
            p->Links.Clear();
        p->Successors.Clear();
        if (!p->Critical.isEmpty())
            highest = std::max(highest, n);
    }
    // Several periods may share a number. All of them are returned, and the loop below links each
    // one to each period of the next number.
    const auto numbered = [&](int n) {
        std::vector<TDtObj *> found;
        for (TDtObj *p : periods)
            if (!p->Critical.isEmpty() && StrToIntSafe(p->Critical) == n)
                found.push_back(p);
        return found;
    };
    // A gap breaks the chain by itself, as one of the two lists is then empty: 1, 2, 3, 7, 8
    // yields the links 1 to 2, 2 to 3 and 7 to 8.
    for (int n = 1; n <= highest; ++n) {
        const std::vector<TDtObj *> before = numbered(n);
        const std::vector<TDtObj *> after = numbered(n + 1);
        for (TDtObj *p : before)
            for (TDtObj *q : after) {
                // A LinkPoint other than 0 ties the successor to the end of its predecessor;
                // LinkShapes and ArrowShapes read it the same way.
                q->LinkPoint = 1;
                q->LinkDay = 1;
                // The link is entered on both sides, since the drawing follows Successors while
                // HasPredecessors and the drag follow Links.
                p->Successors.AddLink(q->Owner->TaskNo, q->Number);
                q->Links.AddLink(p->Owner->TaskNo, p->Number);
            }
    }
    // A run start may still hold an old link from a later member of its run, which would close a
    // loop with the new links. This call therefore has to wait until all links are in.
    RemoveLinkCycles(Core.Mode, Core.Tasks);
    SyncLinks(Core.Mode, Core.Tasks, nullptr);
}

// ---------------------------------------------------------------- lay-out

TBarChart::TBarChart(TCoEditCore &Core)
    : m_core(Core)
{
}

// Gives the rows that the drawing methods walk through, with index 0 for the edited and 1 for the
// compared data. The pointers are borrowed from the tasks, so a result must not outlive a change
// to them.
std::vector<TBarChart::TRowTask> TBarChart::RowTasks(bool Items) const
{
    std::vector<TRowTask> rows;
    TSheet *sheet = Items ? m_core.ItemTree : m_core.KindTree;
    if (!sheet)
        return rows;
    for (int row = kFirstBodyRow; row <= sheet->GetRowCount(); ++row) {
        TSlObj *task = TCoEditCore::RowTask(*sheet, row);
        // The item sheet also has rows of other levels; only those of level 4 get bars there.
        if (!task || !TSlList::IsTask(task) || (Items && task->Node->TrLvl != 4))
            continue;
        TRowTask r;
        r.Task = task;
        r.Row = row;
        r.Sets = {&TaskKindData(m_core.Mode, *task), &CompareKindData(m_core.Mode, *task)};
        // The item view draws the periods stored in the sets, the other view the task's Current
        // and Compared lists. Any entry may be null, and users of Lists have to check.
        if (Items)
            r.Lists = {r.Sets[0]->Periods.get(), r.Sets[1]->Periods.get()};
        else
            r.Lists = {task->Current.get(), task->Compared.get()};
        // Without a comparison the compared set is the edited one: its bars are drawn once.
        if (r.Sets[1] == r.Sets[0])
            r.Lists[1] = nullptr;
        rows.push_back(r);
    }
    return rows;
}

int TBarChart::XOfDay(const TChartView &View, const QDate &Date) const
{
    // Column 2 is the first chart column, so the scroll offset counts from there. With 20-pixel
    // columns of 5 days and LeftCol 4, offset 10 gives 40 - 40 and lands on View.Left.
    const TCoScheduleInfo &info = m_core.Info;
    const int d = int(info.ChartStart.daysTo(Date));
    return View.Left + int(DayToX(d, info.Unit, View.ColWidth, info.ChartStart)) -
           (View.LeftCol - 2) * View.ColWidth;
}

QRect TBarChart::ChartClip(const TChartView &View) const
{
    // A QRect made from two points includes both, hence the minus one. Width and Height are the
    // view's outer edges, not the size of the area right of Left and below Top.
    return QRect(QPoint(View.Left, View.Top), QPoint(View.Width - 1, View.Height - 1));
}

// Counts both end days, then takes off the non-working ones if the set observes them: Start 3 and
// End 10 make 8 days, or 6 with two days off between. A Holiday value other than "1" counts each
// day.
int TBarChart::WorkingDays(const TTlObj &Set, TDtObj &Period)
{
    int days = StrToIntSafe(Period.End) - StrToIntSafe(Period.Start) + 1;
    if (Set.Holiday != u"1")
        return days;
    const QDate last = DayToDate(StrToIntSafe(Period.End), m_core.Info.PeriodStart);
    for (QDate d = DayToDate(StrToIntSafe(Period.Start), m_core.Info.PeriodStart);
         d.isValid() && d <= last; d = d.addDays(1))
        days -= IsNonWorkDay(Set, &m_core.Holidays, Period, d) ? 1 : 0;
    return days;
}

// The order matters twice. BarShapes in mode 1 fills Bars, which the cost curve, the links, the
// labels, the arrows and the mouse methods all read. Later shapes also come after earlier ones in
// the scene, so non-working bands follow the bars that stop for them and precede the bars that do
// not.
TChartScene TBarChart::Layout(const TChartView &View)
{
    TChartScene scene;
    // The mouse methods get no view, so the row height is kept here for their hit tests.
    m_rowHeight = View.RowHeight;
    if (!m_core.Info.ChartStart.isValid() || !m_core.Info.PeriodStart.isValid()) {
        // Without valid dates nothing is laid out, and bars left from an earlier layout must not
        // remain to be hit or dragged.
        Bars.Clear();
        return scene;
    }
    BarShapes(View, 1, scene);
    NonWorkingShapes(View, scene);
    CostCurveShapes(View, scene);
    BarShapes(View, 2, scene);
    LinkShapes(View, scene);
    BarShapes(View, 3, scene);
    FeedbackShapes(View, scene);
    ArrowShapes(View, scene);
    return scene;
}

void TBarChart::BarShapes(const TChartView &View, int Mode, TChartScene &Scene)
{
    const QRect clip = ChartClip(View);
    // Mode 3 writes the labels from the bars recorded in mode 1. Modes 1 and 2 share the drawing
    // of the bars below.
    if (Mode == 3) {
        // Without a measuring function a character is taken as 6 pixels wide and a line as 12
        // high.
        const auto measure = [&View](const QString &t) {
            return View.Measure ? View.Measure(t) : QSize(int(t.size()) * 6, 12);
        };
        for (int i = 0; i < Bars.Count(); ++i) {
            const TDrawBarItem &b = *Bars[i];
            TDtObj &p = *b.Period;
            TSlObj *task = p.Owner;
            if (!task)
                continue;
            const TTlObj &set =
                b.Kind ? CompareKindData(m_core.Mode, *task) : TaskKindData(m_core.Mode, *task);
            const QColor color = LabelColor(b.Kind);
            const QString name = QStringLiteral("%1%2_%3日")
                                     .arg(p.Priority ? QStringLiteral("*") : QStringLiteral(" "),
                                          task->Node ? task->Node->TrNam : QString())
                                     .arg(WorkingDays(set, p));
            const QSize n = measure(name);
            Scene.push_back(
                TextShape(QRect(b.Left + 3, b.Top - 1 - n.height(), n.width() + 16, n.height()),
                          name, color, clip));
            const QString first = DayLabel(m_core.Info, CtrlBase, StrToIntSafe(p.EffStart));
            const QSize f = measure(first);
            // The start label may reach 5 pixels left of the chart, so that a bar at the very edge
            // still shows its first day.
            QRect startClip = clip;
            startClip.setLeft(View.Left - 5);
            Scene.push_back(TextShape(QRect(b.Left + 3, b.Top + 8, f.width() + 4, f.height()),
                                      first, color, startClip));
            const QString last = DayLabel(m_core.Info, CtrlBase, StrToIntSafe(p.End));
            const QSize l = measure(last);
            // Keeps the end label clear of the start label on short bars. With Left 100, a start
            // label 14 wide and Right 120, reach is 130 and the gap becomes 10; with Right 200 it
            // stays at 2.
            const int reach = b.Left + 16 + f.width();
            const int gap = reach >= b.Right ? reach - b.Right : 2;
            Scene.push_back(TextShape(QRect(b.Right + gap, b.Top + 8, l.width() + 4, l.height()),
                                      last, color, clip));
        }
        return;
    }
    // Only mode 1 rebuilds the list. Mode 2 has to leave it alone, or the bars would be recorded
    // twice.
    if (Mode == 1)
        Bars.Clear();
    const TCoScheduleInfo &info = m_core.Info;
    const bool comparison = m_core.HasComparison();
    const int h = View.RowHeight;
    for (const TRowTask &t : RowTasks(View.Items)) {
        // The compared bars go first, so the edited ones come later in the scene and also later in
        // Bars.
        for (int kind : {1, 0}) {
            TDtListBase *list = t.Lists[size_t(kind)];
            const TTlObj &set = *t.Sets[size_t(kind)];
            if (!list)
                continue;
            const double f = comparison ? (kind ? 0.25 : 0.75) : 0.5;
            const int b = int(h * f) - 1;
            const bool stops = set.Holiday == u"1";
            for (int i = 0; i < list->ItemCount(); ++i) {
                TDtObj &p = *list->GetItem(i);
                // A period of no days gets no bar entry, so it cannot be hit, and links and arrows
                // that need its bar pass it by.
                if (StrToFloatSafe(p.Days) == 0)
                    continue;
                const QDate start = DayToDate(StrToIntSafe(p.EffStart), info.PeriodStart);
                const QDate end = DayToDate(StrToIntSafe(p.End), info.PeriodStart);
                const int x1 = XOfDay(View, start);
                // The right edge is the start of the day after the end, which makes the bar cover
                // its last day in full.
                const int x2 = XOfDay(View, end.addDays(1));
                const int y1 = View.Top + h * (t.Row - View.TopRow) + b - 3;
                const int y2 = y1 + kBarHeight;
                Bars.NoteStart(kind, start);
                Bars.NoteEnd(kind, end);
                // Every bar is recorded in mode 1, including those whose rectangle is only drawn
                // in mode 2, because the shapes in between already look them up.
                if (Mode == 1) {
                    TDrawBarItem *bar = Bars.AddBar(true);
                    bar->Kind = kind;
                    bar->TaskNo = t.Task->TaskNo;
                    bar->PeriodNo = p.Number;
                    bar->Period = &p;
                    bar->Left = x1;
                    bar->Top = y1;
                    bar->Right = x2;
                    bar->Bottom = y2;
                }
                // Mode 1 draws the sets that stop on non-working days and mode 2 the others, so
                // each bar is drawn in exactly one of the two.
                if (stops != (Mode == 1))
                    continue;
                TChartShape s;
                s.Kind = TChartShape::skRect;
                s.Pen = BarColor(kind);
                s.Brush = s.Pen;
                // Click sets a Selection of 1 and DoubleClick one of 2. Only edited bars show it.
                if (kind == 0 && p.Selection == 1)
                    s.Brush = QColor(0, 255, 255);
                else if (kind == 0 && p.Selection == 2)
                    s.Brush = QColor(255, 255, 0);
                s.Box = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
                s.Clip = clip;
                Scene.push_back(s);
            }
        }
    }
}

void TBarChart::NonWorkingShapes(const TChartView &View, TChartScene &Scene)
{
    const TCoScheduleInfo &info = m_core.Info;
    const QDate first = info.ChartStart;
    const QDate last = ChartEndDate(info.Columns, info.Unit, first);
    const QRect clip = ChartClip(View);
    const int w = View.ColWidth;
    const auto measure = [&View](const QString &t) {
        return View.Measure ? View.Measure(t) : QSize(int(t.size()) * 6, 12);
    };
    // Row 0 stands for the whole chart height and is used for the common entries; any other row
    // limits the band to that row. Rows scrolled off at the top are skipped, those below the chart
    // are left to the clip.
    const auto spans = [&](const TCoHoliday_List &list, int row) {
        int top = View.Top, bottom = View.Height;
        if (row > 0) {
            if (row < View.TopRow)
                return;
            top = View.Top + View.RowHeight * (row - View.TopRow);
            bottom = top + View.RowHeight;
        }
        for (int i = 0; i < list.Count(); ++i) {
            const TCoHoliday_Item &e = *list.GetItem(i);
            if (!e.Enabled)
                continue;
            for (const TNonWorkingSpan &span : NonWorkingSpans(e, first, last)) {
                const QDate s = span.Start, t = span.End;
                const int x = View.Left + int(DayToX(int(first.daysTo(s)), info.Unit, w, first)) -
                              (View.LeftCol - 2) * w;
                const int right = x + int(DayToX(int(s.daysTo(t)) + 1, info.Unit, w, first));
                TChartShape r;
                r.Kind = TChartShape::skRect;
                r.Pen = ToQColor(GetColorCRestLine(false));
                r.Brush = ToQColor(GetColorCRest(false));
                r.Box = QRect(QPoint(x, top), QPoint(right - 1, bottom - 1));
                r.Clip = clip;
                Scene.push_back(r);
                const QString text = NonWorkingLabel(e, span.Days);
                const QSize size = measure(text);
                // Labels of common entries stand above the chart and need a clip of their own for
                // the header strip, as the chart's clip would cut them away.
                if (row == 0)
                    Scene.push_back(TextShape(
                        QRect(x - 4, View.Top - 8 - size.height(), size.width() + 8, 16), text,
                        Qt::black,
                        QRect(QPoint(View.Left, 0), QPoint(View.Width - 1, View.Top - 1))));
                else
                    Scene.push_back(
                        TextShape(QRect(x + 1, top, size.width() + 8, 16), text, Qt::black, clip));
            }
        }
    };
    spans(m_core.Holidays, 0);
    for (const TRowTask &t : RowTasks(View.Items)) {
        TDtListBase *list = t.Lists[0];
        if (!list)
            continue;
        // Own entries are gathered afresh for each row from the edited list, so a period's days
        // off shade its own row and no other.
        TCoHoliday_List own;
        CollectOwnHolidays(*list, own);
        if (own.Count() > 0)
            spans(own, t.Row);
    }
}

void TBarChart::CostCurveShapes(const TChartView &View, TChartScene &Scene)
{
    const TCoScheduleInfo &info = m_core.Info;
    TXMLTag &doc = m_core.Doc;
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {kMirrorBlock});
    TXMLNode *cost = mirror ? doc.FindNode(mirror, {QStringLiteral("直接工事費")}) : nullptr;
    const std::vector<TRowTask> rows = RowTasks(View.Items);
    const int w = View.ColWidth;
    // The curve spans all rows, not just the visible ones, so its origin is shifted by the
    // scrolled columns and rows and the clip cuts the rest.
    const int x0 = View.Left - (View.LeftCol - 2) * w;
    const int y0 = View.Top - (View.TopRow - kFirstBodyRow) * View.RowHeight;
    const int height = int(rows.size()) * View.RowHeight;
    const QDate first = info.ChartStart;
    const auto xOf = [&](const QDate &d) {
        return x0 + int(DayToX(int(first.daysTo(d)), info.Unit, w, first));
    };
    for (int kind : {1, 0}) {
        if (kind == 1 && !m_core.HasComparison())
            continue;
        const Extended total =
            kind ? (cost ? ReadCompareValue(m_core.Mode, doc, cost) : 0)
                 : StrToFloatSafe(doc.ReadString(mirror, QStringLiteral("直接工事費")));
        // The total is a divisor in yOf, and the latest end is known only after BarShapes has
        // noted the bars. A kind that lacks either gets no curve.
        if (info.ContractDays <= 0 || total <= 0 || !Bars.LatestEnd(kind).isValid())
            continue;
        const int length = DaysInclusive(Bars.LatestEnd(kind), info.PeriodStart);
        if (length <= 0)
            continue;
        struct TAmount
        {
            const TRowTask *Row;
            Extended Daily;
        };
        std::vector<TAmount> amounts;
        for (const TRowTask &t : rows) {
            TDtListBase *list = t.Lists[size_t(kind)] ? t.Lists[size_t(kind)] : t.Lists[0];
            const TTlObj &set = *t.Sets[size_t(kind)];
            if (!list || StrToFloatSafe(set.Amount) <= 0)
                continue;
            // The amount is spread evenly over the working days of all the row's periods:
            // 1,000,000 over 8 days gives 125,000 a day. If no working day is left, the daily
            // share is 0.
            int days = 0;
            for (int i = 0; i < list->ItemCount(); ++i)
                if (!list->GetItem(i)->End.isEmpty())
                    days += WorkingDays(set, *list->GetItem(i));
            amounts.push_back({&t, days != 0 ? StrToFloatSafe(set.Amount) / days : 0});
        }
        TChartShape line;
        line.Kind = TChartShape::skLine;
        line.Pen = LabelColor(kind);
        line.PenWidth = 2;
        line.Clip = ChartClip(View);
        // The line begins on the base line, at the bottom of the last row, and runs flat to the
        // start of the period.
        line.Points << QPoint(x0, y0 + height) << QPoint(xOf(info.PeriodStart), y0 + height);
        Extended sum = 0;
        // The sum is captured by reference, so each call gives the height reached so far. A
        // quarter of the total over a height of 400 lies 300 below y0.
        const auto yOf = [&] { return y0 + int((1 - sum / total) * height); };
        for (int i = 0; i < length; ++i) {
            const QDate day = info.PeriodStart.addDays(i);
            const bool off = m_core.Holidays.FindForDate(day) != nullptr;
            for (const TAmount &a : amounts) {
                const TTlObj &set = *a.Row->Sets[size_t(kind)];
                // On a common non-working day, rows that stop add nothing; the others go on adding
                // their share.
                if (off && set.Holiday == u"1")
                    continue;
                TDtListBase *list =
                    a.Row->Lists[size_t(kind)] ? a.Row->Lists[size_t(kind)] : a.Row->Lists[0];
                for (int k = 0; k < list->ItemCount(); ++k) {
                    const TDtObj &p = *list->GetItem(k);
                    // Day numbers count from 1 and i from 0: an EffStart of 3 begins to add at i =
                    // 2. Overlapping periods of a row each add their share.
                    if (!p.End.isEmpty() && StrToIntSafe(p.EffStart) - 1 <= i &&
                        i <= StrToIntSafe(p.End) - 1)
                        sum += a.Daily;
                }
            }
            // The sum runs over each day, but points are set only on tick days. Day 0 is left out
            // because the base line already ends there.
            if (i > 0 && IsTickDay(int(first.daysTo(day)), info.Unit, first))
                line.Points << QPoint(xOf(day), yOf());
        }
        if (yOf() >= View.Top)
            line.Points << QPoint(xOf(info.PeriodStart.addDays(length)), yOf());
        Scene.push_back(line);
    }
}

void TBarChart::LinkShapes(const TChartView &View, TChartScene &Scene)
{
    // Links join single periods of level 4 tasks, whose bars are recorded only in the item view.
    if (!View.Items)
        return;
    const std::vector<TRowTask> rows = RowTasks(true);
    for (int kind : {1, 0}) {
        for (const TRowTask &t : rows) {
            TDtListBase *list = t.Lists[size_t(kind)];
            if (!list)
                continue;
            for (int n = 1; n <= SchedulePeriodCount(); ++n) {
                TDtObj *pred = list->FindPeriod(n, false);
                if (!pred)
                    continue;
                for (int i = 0; i < pred->Successors.Count(); ++i) {
                    const TPaItem link = *pred->Successors[i];
                    TSlObj *next = link.InUse ? m_core.Tasks.FindByKey(link.TaskNo) : nullptr;
                    if (!next)
                        continue;
                    TTlObj &set = kind ? CompareKindData(m_core.Mode, *next)
                                       : TaskKindData(m_core.Mode, *next);
                    TDtObj *succ =
                        set.Periods ? set.Periods->FindPeriod(link.PeriodNo, false) : nullptr;
                    // Both ends need a bar. One is missing when a task has no row in the sheet or
                    // its period has no days.
                    const TDrawBarItem *a = Bars.FindBar(kind, t.Task->TaskNo, n);
                    const TDrawBarItem *b = Bars.FindBar(kind, link.TaskNo, link.PeriodNo);
                    if (!succ || !a || !b)
                        continue;
                    const int from =
                        StrToIntSafe(succ->LinkPoint == 0 ? pred->EffStart : pred->End);
                    const int to = StrToIntSafe(succ->EffStart);
                    // The successor's LinkPoint decides where the line leaves: 0 from the
                    // predecessor's start, otherwise from its end. Adding 2 marks a link without a
                    // gap, drawn as one straight piece. An End of 10 with an EffStart of 11 gives
                    // type 4; with 13 it stays 2 and gets a corner.
                    int type = succ->LinkPoint == 0 ? 1 : 2;
                    if ((succ->LinkPoint == 0 && to == from) ||
                        (succ->LinkPoint != 0 && to - from <= 1))
                        type += 2;
                    const int am = (a->Top + a->Bottom) / 2;
                    const int bm = (b->Top + b->Bottom) / 2;
                    TChartShape s;
                    s.Kind = TChartShape::skLine;
                    s.Pen = LabelColor(kind);
                    s.Dotted = true;
                    s.Clip = ChartClip(View);
                    // Stays at (0, 0) for the straight types 3 and 4, and the test after the
                    // switch then adds no third point.
                    QPoint end;
                    switch (type) {
                    case 1:
                        s.Points << QPoint(a->Left, am) << QPoint(a->Left, bm);
                        end = QPoint(b->Left, bm);
                        break;
                    case 2:
                        s.Points << QPoint(a->Right, am) << QPoint(b->Left, am);
                        end = QPoint(b->Left, bm);
                        break;
                    case 3:
                        s.Points << QPoint(a->Left, am) << QPoint(b->Left, bm);
                        break;
                    default:
                        s.Points << QPoint(a->Right, am) << QPoint(b->Left, bm);
                        break;
                    }
                    if (end.x() != 0 && end.y() != 0)
                        s.Points << end;
                    Scene.push_back(s);
                }
            }
        }
    }
}

void TBarChart::FeedbackShapes(const TChartView &View, TChartScene &Scene)
{
    // Outlines may remain in Feedback after the mouse is released, so they are drawn only while a
    // drag is under way.
    if (!m_dragging)
        return;
    for (int i = 0; i < Feedback.Count(); ++i) {
        const TDrawBarItem &b = *Feedback[i];
        TChartShape s;
        s.Kind = TChartShape::skRect;
        s.Pen = QColor(0, 128, 0);
        s.Brush = QColor(255, 0, 0);
        s.Box = QRect(QPoint(b.Left, b.Top), QPoint(b.Right - 1, b.Bottom - 1));
        s.Clip = ChartClip(View);
        Scene.push_back(s);
    }
}

void TBarChart::ArrowShapes(const TChartView &View, TChartScene &Scene)
{
    if (!View.Items)
        return;
    const QRect clip = ChartClip(View);
    const auto arrow = [&](int head, QPointF from, QPointF to, Extended angle) {
        TChartShape s;
        s.Kind = TChartShape::skArrow;
        s.Pen = kArrowBlue;
        s.Brush = kArrowBlue;
        s.PenWidth = 3;
        s.Dotted = true;
        s.From = from;
        s.To = to;
        s.Head = head;
        s.Angle = angle;
        s.Clip = clip;
        Scene.push_back(s);
    };
    for (const TRowTask &t : RowTasks(true)) {
        TDtListBase *list = t.Lists[0];
        for (int n = 1; list && n <= SchedulePeriodCount(); ++n) {
            TDtObj *start = list->FindPeriod(n, false);
            // Chains are followed only from periods that nothing precedes; starting at a middle
            // one would draw part of a chain again.
            if (!start || StrToFloatSafe(start->Days) <= 0 || HasPredecessors(*start))
                continue;
            TCriticalList chain;
            BuildCriticalChain(m_core.Mode, m_core.Tasks, chain, t.Task, start);
            if (chain.Count() <= 1)
                continue;
            TArrowObjList arrows;
            TArrowObjItem *previous = nullptr;
            for (int i = 0; i < chain.Count(); ++i) {
                const TCriticalItem &c = *chain[i];
                const TDrawBarItem *bar = Bars.FindBar(0, c.Task->TaskNo, c.Period->Number);
                if (!bar)
                    continue;
                TArrowObjItem *a = arrows.AddItem();
                a->Period = c.Period;
                a->LeftX = bar->Left;
                a->RightX = bar->Right;
                a->Y = bar->Bottom + 2;
                // With a link from start to start, the previous arrow is cut back to where this
                // one begins, so the way leaves from there and not from the end of its bar.
                if (c.Period->LinkPoint == 0 && previous)
                    previous->RightX = a->LeftX;
                previous = a;
            }
            for (int i = 0; i < arrows.Count(); ++i) {
                const TArrowObjItem &a = *arrows[i];
                if (a.LeftX != a.RightX)
                    arrow(8, {double(a.LeftX), double(a.Y)}, {double(a.RightX), double(a.Y)}, 40);
                if (i == 0)
                    continue;
                const TArrowObjItem &p = *arrows[i - 1];
                if (p.RightX != a.LeftX && p.Y != a.Y) {
                    // The step between two rows takes three pieces: down by half, across, and down
                    // the rest with the head. From Y 100 to 141 k is 20, so the pieces meet at 120
                    // and 121. Equal X or equal Y needs just one arrow.
                    const Extended k = std::trunc((a.Y - p.Y) / 2);
                    arrow(0, {double(p.RightX), double(p.Y)}, {double(p.RightX), double(p.Y + k)},
                          0);
                    arrow(0, {double(p.RightX), double(p.Y + k)},
                          {double(a.LeftX), double(a.Y - k)}, 0);
                    arrow(8, {double(a.LeftX), double(a.Y - k)}, {double(a.LeftX), double(a.Y)},
                          40);
                } else {
                    arrow(8, {double(p.RightX), double(p.Y)}, {double(a.LeftX), double(a.Y)}, 40);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- mouse editing

TDrawBarItem *TBarChart::HitBar(int X, int Y, int RowHeight, bool CurrentOnly)
{
    for (int i = 0; i < Bars.Count(); ++i) {
        TDrawBarItem *b = Bars[i];
        if ((CurrentOnly && b->Kind != 0) || X < b->Left || X > b->Right)
            continue;
        // The free height of the row is shared above and below the bar: a row of 21 and a bar of 5
        // give 8, and a point must be nearer than that. Sideways there is no such margin. The
        // first match in Bars wins.
        const int tolerance = (RowHeight - (b->Bottom - b->Top)) / 2;
        if ((Y >= b->Top && Y <= b->Bottom) || (Y < b->Top && b->Top - Y < tolerance) ||
            (Y > b->Bottom && Y - b->Bottom < tolerance))
            return b;
    }
    return nullptr;
}

// Looks the numbers up in the edited set whatever the bar's Kind, so a compared bar leads to the
// edited period with the same task and period number.
bool TBarChart::Resolve(const TDrawBarItem &Bar, TSlObj *&Task, TDtObj *&Period)
{
    Task = m_core.Tasks.FindByKey(Bar.TaskNo);
    Period = nullptr;
    TTlObj *set = Task ? &TaskKindData(m_core.Mode, *Task) : nullptr;
    if (set && set->Periods)
        Period = set->Periods->FindPeriod(Bar.PeriodNo, true);
    return Period != nullptr;
}

namespace {

// The anchor of the last click that hit a bar, by task and period number: it outlives the
// editor, and numbers cannot dangle.
struct TClickAnchor
{
    bool Set = false;
    qint32 TaskNo = 0;
    qint32 PeriodNo = 0;
};
TClickAnchor g_anchor;

} // namespace

void TBarChart::Click(int X, int Y, bool Shift, int RowHeight)
{
    TDrawBarItem *bar = HitBar(X, Y, RowHeight, true);
    TSlObj *task = nullptr;
    TDtObj *period = nullptr;
    // A click that hits no edited bar drops the whole selection and the anchor, so a following
    // Shift click starts anew.
    if (!bar) {
        ClearSelection();
        g_anchor = {};
        return;
    }
    if (!Resolve(*bar, task, period))
        return;
    // Either selected state, 1 or 2, turns into 0 here.
    period->Selection = period->Selection == 0 ? 1 : 0;
    TDspDtList &periods = *TaskKindData(m_core.Mode, *task).Periods;
    // With Shift, the anchor's state is laid over the range and replaces the toggle above. An
    // anchor at period 2 in state 1 and a click on 5 set 2 to 5 to state 1. The range stays within
    // one task.
    if (g_anchor.Set && Shift && g_anchor.TaskNo == task->TaskNo) {
        const quint8 state = periods.FindPeriod(g_anchor.PeriodNo, true)->Selection;
        const int from = std::min(g_anchor.PeriodNo, period->Number);
        const int to = std::max(g_anchor.PeriodNo, period->Number);
        for (int n = from; n <= to; ++n)
            periods.FindPeriod(n, true)->Selection = state;
    }
    // The anchor moves to the clicked bar after a Shift click too, so the next range starts from
    // here.
    g_anchor = {true, task->TaskNo, period->Number};
}

TDtObj *TBarChart::DoubleClick(int X, int Y, int RowHeight, TSlObj *&Task)
{
    TDtObj *period = nullptr;
    Task = nullptr;
    TDrawBarItem *bar = HitBar(X, Y, RowHeight, false);
    // Task may already be set when Resolve fails on the period, so callers have to go by the
    // returned pointer.
    if (!bar || !Resolve(*bar, Task, period))
        return nullptr;
    // State 2 marks the bar but does not make it draggable, since SelectedPeriodOf accepts only 1.
    period->Selection = 2;
    return period;
}

void TBarChart::ClearSelection()
{
    // Goes through the tasks rather than the bars, so periods that have no bar in the present view
    // are cleared as well.
    for (int i = 0; i < m_core.Tasks.Count(); ++i) {
        TSlObj &task = *m_core.Tasks[i];
        if (!task.InUse)
            continue;
        TDspDtList *periods = TaskKindData(m_core.Mode, task).Periods.get();
        for (int j = 0; periods && j < periods->Count(); ++j)
            periods->GetItem(j)->Selection = 0;
    }
}

namespace {

// Accepts a null bar, so callers can pass the result of HitBar straight in. Only state 1 counts as
// selected for dragging.
TDtObj *SelectedPeriodOf(TCoEditCore &core, const TDrawBarItem *bar)
{
    TSlObj *task = nullptr;
    TDtObj *period = nullptr;
    if (!bar || !core.Tasks.FindPeriod(core.Mode, bar->TaskNo, bar->PeriodNo, task, period))
        return nullptr;
    return period->Selection == 1 ? period : nullptr;
}

} // namespace

void TBarChart::Press(int X, int Y, bool Double)
{
    m_dragging = true;
    // Both points start out equal, so a press without a move leaves ApplyDrag a distance of 0.
    m_press = m_current = QPoint(X, Y);
    m_double = Double;
    // Outlines of an earlier drag must not move anything now.
    Feedback.Clear();
}

bool TBarChart::Move(int X, int Y)
{
    // The drag counts only if the press hit a selected bar. That is tested at the press point, as
    // the pointer may have left the bar long since.
    if (!m_dragging || QPoint(X, Y) == m_current ||
        !SelectedPeriodOf(m_core, HitBar(m_press.x(), m_press.y(), m_rowHeight, false)))
        return false;
    m_current = QPoint(X, Y);
    // Relies on the cursor that HoverCursor chose before the press: the hand moves the bars,
    // anything else stretches them.
    m_stretch = m_cursor != crHand;
    BuildFeedback();
    return true;
}

TBarChart::TCursor TBarChart::HoverCursor(int X, int Y)
{
    // The cursor is frozen during a drag, otherwise leaving the bar's edge would turn a stretch
    // into a move.
    if (m_dragging)
        return m_cursor;
    m_cursor = crDefault;
    const TDrawBarItem *bar = HitBar(X, Y, m_rowHeight, false);
    if (SelectedPeriodOf(m_core, bar)) {
        // The stretch zone is the last 5 percent of the bar, at least 3 pixels: 10 for a bar of
        // 200, 3 for one of 40.
        const int e = int(std::max(3.0, 0.05 * (bar->Right - bar->Left)));
        m_cursor = X > bar->Right - e ? crStretch : crHand;
    }
    return m_cursor;
}

TBarChart::TRelease TBarChart::Release(int X, int Y)
{
    if (!m_dragging)
        return reNone;
    m_dragging = false;
    const int dx = X - m_press.x();
    const int dy = Y - m_press.y();
    // Up to 2 pixels of movement either way still pass as a click, so a slight tremble does not
    // become a drop.
    const bool still = std::abs(dx) <= 2 && std::abs(dy) <= 2;
    const TDrawBarItem *a = HitBar(m_press.x(), m_press.y(), m_rowHeight, false);
    const TDrawBarItem *b = HitBar(X, Y, m_rowHeight, false);
    if (a && b) {
        // Compares numbers and not pointers, so the edited and the compared bar of one period
        // count as the same.
        if (still && a->TaskNo == b->TaskNo && a->PeriodNo == b->PeriodNo)
            return m_double ? reDoubleClick : reClick;
        return reDrop;
    }
    // A double click that misses a bar at either end deselects the edited periods shown and
    // reports nothing further to the caller.
    if (m_double) {
        for (int i = 0; i < Bars.Count(); ++i) {
            TSlObj *task = nullptr;
            TDtObj *period = nullptr;
            if (Bars[i]->Kind == 0 && Resolve(*Bars[i], task, period))
                period->Selection = 0;
        }
        return reNone;
    }
    // A click beside every bar clears the selection; it moves nothing.
    return still ? reClick : reDrop;
}

void TBarChart::BuildFeedback()
{
    Feedback.Clear();
    // The shift is measured from the press point and applied to fresh copies of the bars, so
    // repeated moves do not add up.
    const int dx = m_current.x() - m_press.x();
    for (int i = 0; i < Bars.Count(); ++i) {
        const TDrawBarItem &b = *Bars[i];
        if (b.Kind != 0 || !SelectedPeriodOf(m_core, &b))
            continue;
        TDrawBarItem *copy = Feedback.AddBar(true);
        *copy = b;
        // A stretch keeps the left edge in place and moves only the right one.
        if (!m_stretch)
            copy->Left += dx;
        copy->Right += dx;
    }
}

bool TBarChart::HasSelectedPredecessor(TDtObj &Period)
{
    // Remembers the periods already visited, so links that form a loop cannot make the walk run
    // forever, and a shared predecessor is examined once.
    std::set<const TDtObj *> seen;
    const std::function<bool(TDtObj &)> walk = [&](TDtObj &p) {
        if (!seen.insert(&p).second)
            return false;
        for (int i = 0; i < p.Links.Count(); ++i) {
            const TPaItem &link = *p.Links[i];
            TSlObj *task = nullptr;
            TDtObj *pred = nullptr;
            if (!link.InUse ||
                !m_core.Tasks.FindPeriod(m_core.Mode, link.TaskNo, link.PeriodNo, task, pred))
                continue;
            // Selection is tested on predecessors at any distance, not only the direct ones; the
            // period passed in is not itself tested at the start.
            if (pred->Selection == 1 || walk(*pred))
                return true;
        }
        return false;
    };
    return walk(Period);
}

void TBarChart::ApplyDrag()
{
    // Four pixels make one day, with the remainder dropped towards zero: 10 pixels give 2 days and
    // -7 give -1.
    const int days = (m_current.x() - m_press.x()) / 4;
    const auto shifted = [days](const QString &text) {
        return QString::number(StrToIntSafe(text) + days);
    };
    for (int i = 0; i < Feedback.Count(); ++i) {
        TDtObj *p = SelectedPeriodOf(m_core, Feedback[i]);
        if (!p)
            continue;
        // A stretch changes Added for each selected period. In a move, one with a selected
        // predecessor is passed over, since it is to follow that one through the links and would
        // otherwise be shifted twice. One with only unselected predecessors changes its LinkDay,
        // and one without any changes its Start.
        if (m_stretch)
            p->Added = shifted(p->Added);
        else if (HasSelectedPredecessor(*p))
            continue;
        else if (HasPredecessors(*p))
            p->LinkDay += days;
        else
            p->Start = shifted(p->Start);
    }
}

} // namespace zq
