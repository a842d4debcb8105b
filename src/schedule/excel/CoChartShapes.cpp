// The shapes of the chart sheet 工程表: the picture the editor paints over its grid, drawn on
// the automation back end's sheet in points measured from the chart's first column.
#include "schedule/excel/CoScheduleBook.h"

#include "schedule/editor/CoBarChart.h"

#include "foundation/Colors.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQRegistry.h"
#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsShapes.h"

#include <QPointF>

namespace zq {

using namespace sched;
using namespace coedit;

namespace {

constexpr int kD = 7; // first chart column of 工程表
constexpr double kLabelFont = 8;
const int32_t kArrowBlue = 0xFF0000; // RGB(0, 0, 255), red in the low byte

int32_t Rgb(TColor c)
{
    // Only the low 24 bits are kept, with red in the low byte: 0x020000FF becomes 0x0000FF, plain
    // red.
    return int32_t(c & 0xFFFFFF);
}

int32_t BarColor(int kind)
{
    // A kind other than 0 stands for the compared data and 0 for the current data. The same split
    // picks the dark colour, the name prefix and the data set in the methods below.
    return Rgb(kind ? GetColorCZenk(false) : GetColorCMsDt(false));
}

int32_t DarkColor(int kind)
{
    return Rgb(kind ? GetColorCZenkDark() : GetColorCMsDtDark());
}

QString Prefix(int kind)
{
    return kind ? QStringLiteral("M") : QStringLiteral("D");
}

QString BarName(int kind, int task, int period)
{
    // AddLinkConnectors finds a bar again by this exact name, so drawing and lookup must both
    // build it here. Kind 0, task 12, period 3 gives "Dbar12-3".
    return QStringLiteral("%1bar%2-%3").arg(Prefix(kind)).arg(task).arg(period);
}

bool HasPredecessors(const TDtObj &period)
{
    // A link that is not marked in use does not count. AddCriticalArrows starts its chains at
    // periods for which this is false.
    for (int i = 0; i < period.Links.Count(); ++i)
        if (period.Links[i]->InUse)
            return true;
    return false;
}

// A label box: sized to its text, without fill and line, moving with the cells.
TXlsShape &LabelBox(TXlsShapes &shapes, double left, double top, const QString &text, int hAlign)
{
    // The size of 1 by 1 is only a starting value: with auto size on, the box grows to the text
    // and font set below.
    TXlsShape &box = *shapes.AddTextBox(kTextHorizontal, left, top, 1, 1);
    box.SetAutoSize(true);
    box.SetText(text);
    box.SetFontSize(kLabelFont);
    box.VAlign = kAlignCenter;
    box.HAlign = hAlign;
    box.FillVisible = false;
    box.LineVisible = false;
    box.Placement = kPlaceMove;
    return box;
}

} // namespace

// Turns days into points for columns of the given width. It serves for positions, where Day is an
// offset from the chart start, and for widths, where Day is a length.
double TCoScheduleBook::X(int Day, double Width) const
{
    const TCoScheduleInfo &info = m_core.Info;
    return double(DayToX(Day, info.Unit, Width, info.ChartStart));
}

int TCoScheduleBook::DayOffset(const QDate &Date) const
{
    // 0 on the chart's first day, negative before it.
    return DateToDayNumber(Date) - DateToDayNumber(m_core.Info.ChartStart);
}

QRectF TCoScheduleBook::ChartCell(int Row) const
{
    // The left edge of this cell is the x origin of the drawing, its width the width of one chart
    // column and its height the row height. Column widths and row heights must therefore be set
    // before anything is drawn.
    return At(kD, Row)->GetRangeObject().toRectF();
}

TDtListBase *TCoScheduleBook::PeriodList(TSlObj &Task, int Kind)
{
    // A line of the simple output carries its own summarised lists; the full output takes the list
    // from the data set that the mode selects. The result can be null and still belongs to the
    // task.
    if (m_mode == kBookSimple)
        return Kind ? Task.Compared.get() : Task.Current.get();
    TTlObj &set = Kind ? CompareKindData(m_core.Mode, Task) : TaskKindData(m_core.Mode, Task);
    return set.Periods.get();
}

// The periods that get a bar: those of the schedule's period count (the simple output: of its
// list) that exist and have days.
std::vector<TDtObj *> TCoScheduleBook::BarPeriods(TDtListBase *List) const
{
    // The result keeps one slot per period number, with null for a period that is missing or has
    // no days, so index i is period i + 1. With periods 1 and 3 filled out of three it holds
    // period 1, null, period 3.
    std::vector<TDtObj *> periods;
    if (!List)
        return periods;
    const int count = m_mode == kBookSimple ? List->ItemCount() : SchedulePeriodCount();
    for (int n = 1; n <= count; ++n) {
        TDtObj *p = List->FindPeriod(n, false);
        periods.push_back(p && StrToFloatSafe(p->Days) > 0 ? p : nullptr);
    }
    return periods;
}

int TCoScheduleBook::WorkingDays(TSlObj &Task, TDtObj &Period)
{
    // Both end days count: day 3 to day 10 is 8 days, and 2 holidays leave 6. The count runs from
    // Start, while the bar is drawn from EffStart.
    return StrToIntSafe(Period.End) - StrToIntSafe(Period.Start) + 1 -
           StrToIntSafe(CountHolidays(m_core.Mode, m_core.Info, &Task, m_core.Holidays, &Period));
}

// Draws a bar and three labels for each period that has valid dates, and notes those dates in
// m_extents. AddCostCurve reads the latest end from there, so the bars have to come first.
void TCoScheduleBook::AddTaskBars(TSlObj &Task, const TTlObj &Set, int Row, int Kind,
                                  TDtListBase *List)
{
    if (!m_shapes)
        return;
    const TCoScheduleInfo &info = m_core.Info;
    const std::vector<TDtObj *> periods = BarPeriods(List);
    if (periods.empty())
        return;
    const QRectF cell = ChartCell(Row);
    const double w = cell.width();
    const double t = cell.height();
    const int32_t dark = DarkColor(Kind);
    const QString prefix = Prefix(Kind);
    for (size_t i = 0; i < periods.size(); ++i) {
        TDtObj *p = periods[i];
        if (!p)
            continue;
        const int start = StrToIntSafe(p->EffStart);
        const int end = StrToIntSafe(p->End);
        // Day numbers count from PeriodStart but the chart counts from ChartStart. Going through
        // real dates converts one into the other.
        const QDate startDate = DayToDate(start, info.PeriodStart);
        const QDate endDate = DayToDate(end, info.PeriodStart);
        if (!startDate.isValid() || !endDate.isValid())
            continue;
        const int cS = DayOffset(startDate);
        const int cE = DayOffset(endDate);
        const QString startLabel = DayLabel(info, GlobalSettings.KPLNCtrlBase, start);
        const QString endLabel = DayLabel(info, GlobalSettings.KPLNCtrlBase, end);
        const int days = WorkingDays(Task, *p);
        m_extents.NoteStart(Kind, startDate);
        m_extents.NoteEnd(Kind, endDate);

        // S is the left edge of the first day and Y the right edge of the last one, hence cE + 1.
        // A one-day bar at offset 4 runs from X(4) to X(5).
        const double S = cell.left() + X(cS, w);
        const double Y = cell.left() + X(cE + 1, w);
        // The 4 point bar rests on the bottom edge of the upper row. With a comparison each kind
        // gets its own row: at a row height of 27 the compared bar starts 11.5 points and the
        // current bar 38.5 points below the top of the row pair.
        double U = cell.top() + t - 4;
        if (m_comparison)
            U = Kind ? U - t / 2 + 2 : U + t / 2 + 2;
        // The end label moves right when it would run into the start label (the start label's
        // width in the editor's pixels).
        const double labelPixels = XlsTextWidth(startLabel, kLabelFont) * 96 / 72;
        // A start label of 44 pixels gives S + 34. A bar that ends at S + 20 falls short of that,
        // so shift is 14 and the end label moves from S + 15 to S + 29.
        const double reach = S + 7 * labelPixels / 11 + 6;
        const double shift = Y > reach ? 0 : reach - Y;

        // An end before the start gives a length of 0 or less; the bar is then a sliver of 0.5
        // points, so the shape still exists for the connectors.
        const int length = cE - cS + 1;
        TXlsShape &bar =
            *m_shapes->AddShape(kShapeRectangle, S, U, length > 0 ? X(length, w) : 0.5, 4);
        bar.FillVisible = true;
        bar.FillRgb = BarColor(Kind);
        bar.LineVisible = false;
        bar.Placement = kPlaceMove;
        // These bars go behind the non-working marks. m_backBars counts them, so that
        // AddNonWorkingMarks knows how far down it may push a mark.
        if (Set.Holiday == u"1") {
            m_shapes->ZOrder(bar, kZSendToBack);
            ++m_backBars;
        }
        bar.Name = BarName(Kind, Task.TaskNo, p->Number);

        const bool marked = m_mode == kBookFull && p->Priority;
        const QString name = m_mode == kBookSimple ? WorkTypeName(Task)
                             : Task.Node           ? Task.Node->TrNam
                                                   : QString();
        const QString text = QStringLiteral("%1%2_%3日")
                                 .arg(marked ? QStringLiteral("*") : QStringLiteral(" "), name)
                                 .arg(days);
        // The label names end in the slot index i, which starts at 0, while the bar's name ends in
        // the period number.
        const auto label = [&](double left, double top, const QString &value, const char *tag) {
            TXlsShape &box = LabelBox(*m_shapes, left, top, value, kAlignLeft);
            box.FontRgb = dark;
            m_shapes->ZOrder(box, kZBringToFront);
            box.Name = QStringLiteral("%1%2%3-%4")
                           .arg(prefix, QString::fromLatin1(tag))
                           .arg(Task.TaskNo)
                           .arg(i);
        };
        label(S - 5, U - 14, text, "saibetuTxt");
        label(S - 5, U + 1, startLabel, "sDayTxt");
        label(Y - 5 + shift, U + 1, endLabel, "eDayTxt");
    }
}

// Runs only after the bars of all lines are drawn, since a connector joins two bars that may
// belong to different tasks.
void TCoScheduleBook::AddTaskLinkConnectors(TSlObj &Task)
{
    if (m_comparison)
        AddLinkConnectors(Task, CompareKindData(m_core.Mode, Task), 1);
    AddLinkConnectors(Task, TaskKindData(m_core.Mode, Task), 0);
}

void TCoScheduleBook::AddLinkConnectors(TSlObj &Task, TTlObj &Set, int Kind)
{
    if (!m_shapes || !Set.Periods)
        return;
    for (int i = 0; i < Set.Periods->ItemCount(); ++i) {
        TDtObj &from = *Set.Periods->GetItem(i);
        for (int k = 0; k < from.Successors.Count(); ++k) {
            const TPaItem link = *from.Successors[k];
            TSlObj *next = link.InUse ? m_core.Tasks.FindByKey(link.TaskNo) : nullptr;
            if (!next)
                continue;
            // Both ends of a link are taken from the same kind of data, so a compared bar is never
            // joined to a current one.
            TTlObj &set =
                Kind ? CompareKindData(m_core.Mode, *next) : TaskKindData(m_core.Mode, *next);
            TDtObj *to = set.Periods ? set.Periods->FindPeriod(link.PeriodNo, false) : nullptr;
            if (!to || from.End.isEmpty() || to->End.isEmpty())
                continue;
            // A period with an end but no days has no bar: its link is left out.
            const TXlsShape *a = m_shapes->Item(BarName(Kind, Task.TaskNo, from.Number));
            const TXlsShape *b = m_shapes->Item(BarName(Kind, link.TaskNo, link.PeriodNo));
            if (!a || !b)
                continue;
            // LinkPoint is read from the following period: 0 ties start to start, other values tie
            // end to start. Types 1 and 2 are the elbow forms of these two and 3 and 4 the
            // straight ones. An end on day 10 with a start on day 11 gives q - p = 1 and so type
            // 4; a start on day 15 gives type 2.
            const int p = StrToIntSafe(to->LinkPoint == 0 ? from.EffStart : from.End);
            const int q = StrToIntSafe(to->EffStart);
            int type = to->LinkPoint == 0 ? 1 : 2;
            if ((to->LinkPoint == 0 && q == p) || (to->LinkPoint != 0 && q - p <= 1))
                type += 2;
            // The zero coordinates do not matter, because the connector takes its place from the
            // two bars it is attached to below.
            TXlsShape &line = *m_shapes->AddConnector(
                type <= 2 ? kConnectorElbow : kConnectorStraight, 0, 0, 0, 0);
            line.LineWeight = 1;
            line.Dash = kDashDash;
            line.LineRgb = DarkColor(Kind);
            const bool fromRight = type == 2 || type == 4;
            m_shapes->BeginConnect(line, *a, fromRight ? kSiteRight : kSiteLeft);
            m_shapes->EndConnect(line, *b, kSiteLeft);
            // The adjustment places the bend of the elbow between its ends: 0 at the first bar, 1
            // at the second.
            if (type <= 2)
                line.Adjustment = type == 1 ? 0 : 1;
        }
    }
}

// The schedule's own holidays are drawn once over all tasks, and each task's holidays only over
// its two rows. H is the row just above the first task. Each task's ChartRow must have been set
// while the rows were written.
void TCoScheduleBook::AddAllNonWorkingMarks(const std::vector<TSlObj *> &Tasks, int H)
{
    if (!m_shapes)
        return;
    const TCoScheduleInfo &info = m_core.Info;
    const QRectF label = ChartCell(H);
    const QRectF first = ChartCell(H + 1);
    const QDate end = ChartEndDate(info.Columns, info.Unit, info.ChartStart);
    const int count = int(Tasks.size());
    AddNonWorkingMarks(label, m_core.Holidays, 0, end, count, first);
    for (TSlObj *task : Tasks) {
        TCoHoliday_List own;
        if (TDtListBase *list = PeriodList(*task, 0))
            CollectOwnHolidays(*list, own);
        AddNonWorkingMarks(label, own, task->ChartRow, end, count, first);
    }
}

void TCoScheduleBook::AddNonWorkingMarks(const QRectF &Label, const TCoHoliday_List &List, int Row,
                                         const QDate &ChartEnd, int TaskCount,
                                         const QRectF &FirstTask)
{
    const TCoScheduleInfo &info = m_core.Info;
    const QDate first = info.ChartStart;
    if (!first.isValid() || !ChartEnd.isValid())
        return;
    for (int i = 0; i < List.Count(); ++i) {
        const TCoHoliday_Item &e = *List.GetItem(i);
        if (!e.Enabled)
            continue;
        for (const TNonWorkingSpan &span : NonWorkingSpans(e, first, ChartEnd)) {
            const QDate s = span.Start, t = span.End;
            const int d = DayOffset(s);
            const int length = int(s.daysTo(t)) + 1;
            // Row 0 stands for the whole chart. With 12 tasks of two 27 point rows each, the
            // rectangle starts at the first task and is 12 * 54 = 648 points high.
            const QRectF base = Row > 0 ? ChartCell(Row) : FirstTask;
            const double w = base.width();
            const double h = Row > 0 ? 2 * base.height() : 2 * base.height() * TaskCount;
            TXlsShape &rect = *m_shapes->AddShape(kShapeRectangle, base.left() + X(d, w),
                                                  base.top(), X(length, w), h);
            rect.FillVisible = rect.LineVisible = true;
            rect.LineWeight = 0.75;
            rect.Name = QStringLiteral("hukadou1");
            rect.LineRgb = Rgb(GetColorCRestLine(false));
            rect.FillRgb = Rgb(GetColorCRest(false));
            // Just above the bars sent to the back, below every other shape.
            while (m_shapes->ZOrderPosition(rect) > m_backBars + 1)
                m_shapes->ZOrder(rect, kZSendBackward);
            // Marks for the whole chart get their label in the row above the first task, marks of
            // one task at the top of that task's rows.
            TXlsShape &box =
                LabelBox(*m_shapes, Label.left() + X(d - 1, w), Row > 0 ? base.top() : Label.top(),
                         NonWorkingLabel(e, span.Days), kAlignRight);
            box.MoveLeft(box.Left - 10);
        }
    }
}

// Needs the dates that AddTaskBars noted. Row is the lower row of the last task; its bottom edge
// is the zero line of the curve.
void TCoScheduleBook::AddCostCurves(const std::vector<TSlObj *> &Tasks, int Row)
{
    if (!m_shapes || m_core.Info.ContractDays <= 0)
        return;
    const QRectF cell = ChartCell(Row);
    if (m_comparison)
        AddCostCurve(Tasks, 1, cell);
    AddCostCurve(Tasks, 0, cell);
}

void TCoScheduleBook::AddCostCurve(const std::vector<TSlObj *> &Tasks, int Kind, const QRectF &Cell)
{
    const TCoScheduleInfo &info = m_core.Info;
    TXMLTag &doc = m_core.Doc;
    TXMLNode *root = doc.FindRoot();
    TXMLNode *mirror = root ? doc.FindNode(root, {kMirrorBlock}) : nullptr;
    TXMLNode *cost = mirror ? doc.FindNode(mirror, {QStringLiteral("直接工事費")}) : nullptr;
    if (!cost)
        return;
    const Extended total =
        Kind ? ReadCompareValue(m_core.Mode, doc, cost)
             : ReadActualValue(MakeScheduleMode(m_core.Mode.Revision, 0), doc, cost);
    const QDate latest = m_extents.LatestEnd(Kind);
    if (total <= 0 || !latest.isValid())
        return;
    const int b = DateToDayNumber(latest) - DateToDayNumber(info.PeriodStart);
    if (b < 0)
        return;
    // Both ends count: a latest end 29 days after PeriodStart gives 30 days, and xEnd lies on the
    // right edge of the last one.
    const int length = b + 1;
    const double w = Cell.width();
    const double left = Cell.left();
    const double xEnd = X(DayOffset(info.PeriodStart.addDays(length)), w);
    // The curve uses the full height of the task rows. This counts on two rows per task, all as
    // high as Cell; with other heights the 100 % line would miss the top of the first task.
    const double area = double(Tasks.size()) * 2 * Cell.height();
    const double y0 = Cell.top() + Cell.height();
    const double top = y0 - area; // the 100 % line

    struct TAmount
    {
        TSlObj *Task;
        TTlObj *Set;
        std::vector<TDtObj *> Periods; // with an end
        Extended Daily = 0;
    };
    std::vector<TAmount> amounts;
    for (TSlObj *task : Tasks) {
        TTlObj &set = Kind ? CompareKindData(m_core.Mode, *task) : TaskKindData(m_core.Mode, *task);
        TAmount a{task, &set, {}, 0};
        int days = 0;
        for (TDtObj *p : BarPeriods(PeriodList(*task, Kind)))
            if (p && !p->End.isEmpty()) {
                a.Periods.push_back(p);
                days += WorkingDays(*task, *p);
            }
        // The amount is spread evenly over the working days of all periods: 900 over periods of 4
        // and 5 days is 100 a day. Without working days the rate is 0, which also avoids the
        // division.
        a.Daily = days != 0 ? StrToFloatSafe(set.Amount) / days : 0;
        amounts.push_back(std::move(a));
    }

    const QString prefix = Prefix(Kind);
    const int32_t dark = DarkColor(Kind);
    QStringList names;
    const auto segment = [&](const QPointF &from, const QPointF &to, const QString &name,
                             int32_t color) {
        TXlsShape &line =
            *m_shapes->AddConnector(kConnectorStraight, from.x(), from.y(), to.x(), to.y());
        line.LineWeight = 1.5;
        line.LineRgb = color;
        line.Name = name;
        names << name;
    };
    const double x0 = left + X(DayOffset(info.PeriodStart), w);
    segment({left, y0}, {x0, y0}, prefix + QStringLiteral("lineFirst"), dark);
    Extended sum = 0;
    QPointF previous(x0, y0);
    // y grows downwards: a sum of 0 gives the zero line, a quarter of the total gives top + 0.75 *
    // area and the full total gives top.
    const auto height = [&] { return top + double(1 - sum / total) * area; };
    for (int i = 0; i < length; ++i) {
        const QDate date = info.PeriodStart.addDays(i);
        const bool off = m_core.Holidays.FindForDate(date) != nullptr;
        for (const TAmount &a : amounts) {
            // On a holiday of the schedule a task whose Holiday is 1 adds no cost; the other tasks
            // add theirs on every day of their periods.
            if (StrToFloatSafe(a.Set->Amount) <= 0 || (off && a.Set->Holiday == u"1"))
                continue;
            // i counts from 0 and the period days from 1, hence the - 1 on both sides: days 3 to 5
            // match i from 2 to 4.
            for (const TDtObj *p : a.Periods)
                if (StrToIntSafe(p->EffStart) - 1 <= i && i <= StrToIntSafe(p->End) - 1)
                    sum += a.Daily;
        }
        // The cost is summed for each day, but a point is set only on tick days and none once the
        // curve has reached the 100 % line.
        if (i == 0 || !IsTickDay(DayOffset(date), info.Unit, info.ChartStart) ||
            previous.y() <= top)
            continue;
        QPointF point(left + X(DayOffset(date), w), height());
        // A point above the 100 % line is cut back to where the segment crosses it: from (100, 20)
        // to (120, -20) with top at 0, x becomes 100 + 20 * 20 / 40 = 110.
        if (point.y() < top)
            point = QPointF(previous.x() + (point.x() - previous.x()) * (top - previous.y()) /
                                               (point.y() - previous.y()),
                            top);
        segment(previous, point,
                prefix + QStringLiteral("line%1_%2").arg(i).arg(double(sum), 0, 'g', 15), dark);
        previous = point;
    }
    // A curve that is still below the 100 % line is led on to the end of the last day, in the bar
    // colour instead of the dark one.
    if (!(top > previous.y()))
        segment(previous, {left + xEnd, height()}, prefix + QStringLiteral("lineLast"),
                BarColor(Kind));
    // Excel groups two or more shapes, so a single line is left as it is. The group is formed by
    // the names that segment collected.
    if (names.size() >= 2) {
        TXlsShape &group = m_shapes->Group(names);
        group.Name = QStringLiteral("bananaLine");
        m_shapes->ZOrder(group, kZBringToFront);
    }
}

void TCoScheduleBook::AddCriticalArrows(const std::vector<TSlObj *> &Tasks, int H)
{
    if (!m_shapes || m_core.Info.ContractDays <= 0)
        return;
    const TCoScheduleInfo &info = m_core.Info;
    // Tasks holds copies, while the chain is built from the tasks in m_core.Tasks, so the chart
    // rows are first written to those. Each task takes two rows: with H = 10 the third task (i =
    // 2) gets row 15.
    for (size_t i = 0; i < Tasks.size(); ++i)
        if (TSlObj *own = m_core.Tasks.FindByKey(Tasks[i]->TaskNo))
            own->ChartRow = H + 1 + 2 * int(i);
    for (TSlObj *task : Tasks) {
        TSlObj *own = m_core.Tasks.FindByKey(task->TaskNo);
        TTlObj *set = own ? &TaskKindData(m_core.Mode, *own) : nullptr;
        if (!set || !set->Periods)
            continue;
        for (int n = 1; n <= SchedulePeriodCount(); ++n) {
            TDtObj *start = set->Periods->FindPeriod(n, false);
            // A chain begins at a period that has days and no predecessor in use, so a task can
            // start more than one chain.
            if (!start || StrToFloatSafe(start->Days) <= 0 || HasPredecessors(*start))
                continue;
            TCriticalList chain;
            TArrowObjList arrows;
            BuildCriticalChain(m_core.Mode, m_core.Tasks, chain, own, start);
            if (chain.Count() <= 1)
                continue;
            TArrowObjItem *previous = nullptr;
            for (int k = 0; k < chain.Count(); ++k) {
                const TCriticalItem &c = *chain[k];
                if (!c.Task || c.Task->ChartRow < 1)
                    continue;
                const QRectF cell = ChartCell(c.Task->ChartRow);
                const QDate first = DayToDate(StrToIntSafe(c.Period->EffStart), info.PeriodStart);
                const QDate last = DayToDate(StrToIntSafe(c.Period->End), info.PeriodStart);
                TArrowObjItem *a = arrows.AddItem();
                a->Period = c.Period;
                a->LeftX = cell.left() + X(DayOffset(first), cell.width());
                a->RightX = cell.left() + X(DayOffset(last) + 1, cell.width());
                // The arrow runs 1.5 points under the bar. With a comparison and rows of 27 points
                // it lies 44.5 points below the top of the pair, 2 points under the current bar,
                // which ends at 42.5.
                a->Y = cell.top() + cell.height() + 1.5;
                if (m_comparison)
                    a->Y += cell.height() / 2 + 2.5;
                // A start-to-start link leaves from the previous period's start, so the previous
                // arrow ends where this period begins.
                if (c.Period->LinkPoint == 0 && previous)
                    previous->RightX = a->LeftX;
                previous = a;
            }
            AddArrowChain(arrows);
        }
    }
}

// Draws the horizontal arrow of each period and then the link from the period before it: a step of
// three lines when both x and y differ, otherwise one straight arrow.
void TCoScheduleBook::AddArrowChain(const TArrowObjList &Arrows)
{
    for (int i = 0; i < Arrows.Count(); ++i) {
        const TArrowObjItem &a = *Arrows[i];
        if (a.LeftX != a.RightX)
            AddArrowLine(kArrowheadTriangle, double(a.LeftX), double(a.Y), double(a.RightX),
                         double(a.Y));
        if (i == 0)
            continue;
        const TArrowObjItem &p = *Arrows[i - 1];
        if (p.RightX != a.LeftX && p.Y != a.Y) {
            // k is half the height of the step. From y 100 to y 155 it is 27: down to 127, across
            // to 128, down to 155. For a step upwards k is negative and the same lines run up.
            const double k = double(std::trunc((a.Y - p.Y) / 2));
            AddArrowLine(kArrowheadNone, double(p.RightX), double(p.Y), double(p.RightX),
                         double(p.Y) + k);
            AddArrowLine(kArrowheadNone, double(p.RightX), double(p.Y) + k, double(a.LeftX),
                         double(a.Y) - k);
            AddArrowLine(kArrowheadTriangle, double(a.LeftX), double(a.Y) - k, double(a.LeftX),
                         double(a.Y));
        } else {
            AddArrowLine(kArrowheadTriangle, double(p.RightX), double(p.Y), double(a.LeftX),
                         double(a.Y));
        }
    }
}

void TCoScheduleBook::AddArrowLine(int Head, double X1, double Y1, double X2, double Y2)
{
    TXlsShape &line = *m_shapes->AddConnector(kConnectorStraight, X1, Y1, X2, Y2);
    line.LineWeight = 2;
    line.Dash = kDashSysDot;
    line.EndArrowhead = Head;
    line.LineRgb = kArrowBlue;
}

} // namespace zq
