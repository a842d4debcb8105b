// The task rows of the data sheet: each cell's current and compared value with its format,
// the commit of an edited value into the task's value set, and the recalculation of a row.
#include "schedule/editor/CoEditCore.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "schedule/model/TaskTree.h"
#include "sheetgrid/CellObj.h"

#include <QScopeGuard>

namespace zq {

using namespace CellCode;
using namespace coedit;

namespace {

// The current format of a column and whether an empty value shows as zero.
struct TColFormat
{
    QString Pattern; // empty: the text as held
    bool ZeroWhenEmpty = false;
};

// The quantity column has no entry and gets the empty format, because WriteSheetCell formats it
// per task through FormatQuantity.
TColFormat FormatOfCol(int col)
{
    if (IsPeriodCol(col)) {
        switch (PeriodCellOfCol(col)) {
        case pcDays:
            return {QStringLiteral("0.00")};
        case pcCrews:
            return {QStringLiteral("0.#")};
        default:
            return {QStringLiteral("0")};
        }
    }
    switch (col) {
    case kColAmount:
        return {QStringLiteral("#,##0 "), true};
    case kColDaily:
        return {QStringLiteral("#,##0.000")};
    case kColStdDays:
    case kColDaysLeft:
        return {QStringLiteral("#,##0.00 "), true};
    case kColRainTotal:
    case kColRainByRate:
        return {QStringLiteral("#,##0 ")};
    case kColClosure:
    case kColWeather:
        return {QStringLiteral("#,##0")};
    case kColRainRate:
        return {QStringLiteral("0.00 "), true};
    case kColHoliday:
        return {QString(), true};
    default:
        if (col >= kColUsage1 && col <= kColUsage3)
            return {QStringLiteral("# "), true};
        return {};
    }
}

// A "-" passes through unformatted. The caller decides about empty text, because the current value
// may show as zero where the compared line stays blank. A column without a pattern, such as the
// holiday flag, shows a plain "0" for empty text.
QString Formatted(const TColFormat &f, const QString &text, bool zeroWhenEmpty)
{
    if (text == u"-")
        return text;
    if (text.isEmpty())
        return zeroWhenEmpty
                   ? (f.Pattern.isEmpty() ? QStringLiteral("0") : FormatFloatPattern(f.Pattern, 0))
                   : QString();
    return f.Pattern.isEmpty() ? text : FormatFloatPattern(f.Pattern, StrToFloatSafe(text));
}

// The text a column holds of a value set; Ok false for a column without values.
QString ValueOfCol(int col, TTlObj &set, TDtObj *period, bool &ok)
{
    ok = true;
    if (IsPeriodCol(col)) {
        // A period the set does not hold counts as no value: WriteSheetCell then leaves the cell
        // as it is, and CommitChangedCells passes over it.
        if (!period) {
            ok = false;
            return {};
        }
        switch (PeriodCellOfCol(col)) {
        case pcStart:
            return period->Start;
        case pcDays:
            return period->Days;
        case pcAdded:
            return period->Added;
        case pcCrews:
            return period->Crews;
        case pcCritical:
            return period->Critical;
        case pcDayCorr:
            return period->DayCorrection;
        case pcRain:
            // The only period cell that is worked out from set and period together; an edit of it
            // goes to RainSet instead (see StoreCellValue).
            return PeriodRainDays(set, *period);
        case pcOther:
            return period->Other;
        case pcEnd:
            return period->End;
        }
    }
    if (col == RemarksCol())
        return set.Remarks;
    switch (col) {
    case kColAmount:
        return set.Amount;
    case kColQuantity:
        return set.Quantity;
    case kColDaily:
        return set.DailyAmount;
    case kColStdDays:
        return set.StdDays;
    case kColRainTotal:
        return set.RainTotal;
    case kColRainByRate:
        return set.RainByRate;
    case kColClosure:
        return set.SiteClosure;
    case kColWeather:
        return set.Weather;
    case kColDaysLeft:
        return set.DaysLeft;
    case kColRainRate:
        return set.RainRate;
    case kColHoliday:
        return set.Holiday;
    default:
        if (col >= kColUsage1 && col <= kColUsage3)
            return set.Usage[size_t(col - kColUsage1)];
        ok = false;
        return {};
    }
}

// Null for a column outside the periods or a set without a period list; ValueOfCol turns that into
// Ok false.
TDtObj *PeriodOfCol(int col, TTlObj &set)
{
    return IsPeriodCol(col) && set.Periods ? set.Periods->FindPeriod(PeriodNoOfCol(col), false)
                                           : nullptr;
}

// Compares as numbers, so "1.5" and "1.50" count as equal.
bool Differs(const QString &a, const QString &b)
{
    return !FloatIsZero(StrToFloatSafe(a) - StrToFloatSafe(b));
}

} // namespace

// More than a display setting: ApplyCellEdit and CommitChangedCells skip protected cells, and
// RecalcTaskRow reads the protection of the daily amount to decide whether the days may be
// cleared.
void TCoEditCore::SetEditable(int Col, int Row, bool Editable)
{
    Data->CellForWrite(Col, Row)->Protect = Editable ? 0 : PrAll;
}

// Fills both lines of a cell: value 0 and Texts[3] hold the current text raw and formatted, value
// 1 and Texts[4] the compared one. The raw text in value 0 must stay equal to the field in the
// set, since CommitChangedCells finds edits by that comparison.
void TCoEditCore::WriteSheetCell(int Col, TTlObj &Current, TTlObj *Compared, TSlObj &Task, int Row)
{
    bool ok = false;
    const QString value = ValueOfCol(Col, Current, PeriodOfCol(Col, Current), ok);
    if (!ok)
        return;
    TCellObj *cell = Data->CellForWrite(Col, Row);
    const TColFormat format = FormatOfCol(Col);
    const auto display = [&](const QString &text, bool zero) {
        // The number of digits in a quantity depends on the task, so no fixed column pattern fits.
        if (Col == kColQuantity)
            return text == u"-"              ? text
                   : text.isEmpty() && !zero ? QString()
                                             : FormatQuantity(Task, 0, StrToFloatSafe(text));
        return Formatted(format, text, zero);
    };
    Data->SetCellValue(Col, Row, false, false, value, 0);
    cell->Texts[3] = display(value, format.ZeroWhenEmpty || Col == kColQuantity);
    // Without a compared set this stays empty and is still written below, which clears a second
    // line left from before. A compared period that does not exist likewise goes in as empty text.
    QString second;
    if (Compared) {
        bool cmpOk = false;
        const QString compared = ValueOfCol(Col, *Compared, PeriodOfCol(Col, *Compared), cmpOk);
        const TCoNode *node = NodeOf(Task);
        second = CompareDisplayText(Mode, node && node->Changed, compared, value);
    }
    Data->SetCellValue(Col, Row, false, false, second, 1);
    // No zero filling here, so that a missing compared value does not look like a zero.
    cell->Texts[4] = display(second, false);
    // Comes last, when both lines are complete.
    Data->NotifyCell(cell);
}

void TCoEditCore::ShowTaskRow(TSlObj &Task, int Row)
{
    TTlObj &cur = TaskKindData(Mode, Task);
    TTlObj &cmp = CompareKindData(Mode, Task);
    const QString unit = Task.Node ? Task.Node->TrTani : QString();
    TXMLNode *quantity = Doc.FindNode(Task.Element, {sched::kQuantity});
    // A count unit wins over rounding given in the document, and the two attributes only apply
    // when both are present. This comes before the first write because the quantity is formatted
    // through the task.
    if (IsCountUnit(unit)) {
        Task.RoundKind = 2;
        Task.RoundDigits = 0;
    } else if (Doc.FindAttr(quantity, QStringLiteral("区")) &&
               Doc.FindAttr(quantity, QStringLiteral("桁"))) {
        Task.RoundKind = RoundKindFromIndex(Doc.ReadAttrInteger(quantity, QStringLiteral("区")));
        Task.RoundDigits = Doc.ReadAttrInteger(quantity, QStringLiteral("桁"));
    } else {
        Task.RoundKind = 1;
        Task.RoundDigits = 3;
    }
    const auto write = [&](int col, bool compared, bool editable) {
        WriteSheetCell(col, cur, compared ? &cmp : nullptr, Task, Row);
        SetEditable(col, Row, editable);
    };
    write(kColAmount, true, true);
    write(kColQuantity, true, false);
    // Tasks under preparation or cleanup have NormalTask 0 (set in RefreshTaskRows) and get a
    // protected daily amount.
    write(kColDaily, false, Task.NormalTask != 0);
    write(kColStdDays, true, false);
    for (int col = kColRainTotal; col <= kColWeather; ++col)
        write(col, true, col == kColClosure || col == kColWeather);
    write(kColDaysLeft, true, false);
    write(kColRainRate, true, true);
    write(kColHoliday, false, true);
    Data->CellForWrite(kColHoliday, Row)->InputType = ItCheckBox;
    for (int col = kColUsage1; col <= kColUsage3; ++col)
        write(col, false, true);
    for (int n = 1; n <= SchedulePeriodCount(); ++n) {
        // Both sets need the period before its cells are written; ValueOfCol reports no value for
        // a missing one, and the cell would keep its old content.
        cur.Periods->FindPeriod(n, true);
        cmp.Periods->FindPeriod(n, true);
        // Opens the first five cells of the block, start to critical. RecalcTaskRow later adjusts
        // two of them by content: a start with links is locked, and the rain cell opens when
        // closure or weather days exist.
        for (int k = 0; k < kPeriodCols; ++k)
            write(PeriodCol(n, TPeriodCell(k)), true, k <= pcCritical);
    }
    write(RemarksCol(), false, true);
}

void TCoEditCore::RecalcRows(int Row)
{
    if (!ItemTree || !Data)
        return;
    // A positive Row recalculates that row even if its task is not in use; zero or less goes
    // through all rows but takes only tasks in use that have a node.
    if (Row > 0) {
        if (TSlObj *task = TaskOfRow(Row))
            RecalcTaskRow(*task, Row);
        return;
    }
    for (int r = kFirstBodyRow; r <= ItemTree->GetRowCount(); ++r)
        if (TSlObj *task = TaskOfRow(r); task && task->InUse && task->Node)
            RecalcTaskRow(*task, r);
}

// Works in a chain in which each step reads the one before: days from quantity and daily amount,
// rain days from days and rate, the rain total, then the days left after the periods. Quantity 96
// at 8 a day gives 12 days; a rate of 0.5 gives 6 rain days; periods adding up to 10 days leave 2,
// and the cell is marked.
void TCoEditCore::RecalcTaskRow(TSlObj &Task, int Row)
{
    TTlObj &s = TaskKindData(Mode, Task);
    TTlObj &cmp = CompareKindData(Mode, Task);
    // An empty amount on either side is not a deviation, so the colour needs both to be filled.
    const bool dailyDiffers = !s.DailyAmount.isEmpty() && !s.StdDailyAmount.isEmpty() &&
                              Differs(s.DailyAmount, s.StdDailyAmount);
    Data->CellForWrite(kColDaily, Row)->BackColor =
        s.SubItemFlag || dailyDiffers ? kColorRemainBack : -1;
    const Extended q = StrToFloatSafe(s.Quantity);
    const Extended d = StrToFloatSafe(s.DailyAmount);
    Extended l = 0;
    if (!FloatIsZero(q) && !FloatIsZero(d)) {
        const Extended quotient = q / d;
        // The first test fails for NaN, the second for infinity, since infinity minus itself is
        // NaN; either way the days become 0 and not an unreadable text.
        const bool finite = quotient == quotient && quotient - quotient == 0;
        // l keeps the unrounded quotient for the rain days below, while StdDays gets the two-digit
        // value.
        l = finite ? quotient : 0;
        s.StdDays = FloatToPlainStr(RoundValue(1, 2, l));
    } else {
        // Without a quantity or daily amount the days cannot be derived. Sub-item days take their
        // place if flagged; otherwise the days are cleared, but only where the user could enter a
        // daily amount. With that cell protected, days already set are kept, so the protection
        // must be in place before this runs.
        if (s.SubItemFlag)
            s.StdDays = s.SubItemDays;
        else if (Data->CellForWrite(kColDaily, Row)->Protect == 0)
            s.StdDays.clear();
        l = StrToFloatSafe(s.StdDays);
    }
    WriteSheetCell(kColStdDays, s, &cmp, Task, Row);
    const Extended rate = StrToFloatSafe(s.RainRate);
    s.RainByRate = !s.StdDays.isEmpty() && !FloatIsZero(rate)
                       ? FloatToPlainStr(RoundValue(3, 0, l * rate))
                       : QString();
    // Closure and weather days, when there are any, replace the rain days by rate in the total,
    // and the by-rate cell gets the disabled colour. It still shows its value, and counts again as
    // soon as c returns to 0.
    const int c = ClosureWeatherDays(s, true);
    if (c != 0) {
        s.RainTotal = QString::number(c);
        Data->CellForWrite(kColRainByRate, Row)->BackColor = kColorDisabledBack;
    } else {
        s.RainTotal = s.RainByRate;
        Data->CellForWrite(kColRainByRate, Row)->BackColor = -1;
    }
    WriteSheetCell(kColRainByRate, s, &cmp, Task, Row);
    for (int col : {kColRainTotal, kColClosure, kColWeather})
        WriteSheetCell(col, s, &cmp, Task, Row);
    Extended sum = 0;
    TDspDtList &periods = *s.Periods;
    for (int i = 0; i < SchedulePeriodCount(); ++i) {
        TDtObj *p = i < periods.ItemCount() ? periods[i] : nullptr;
        // Periods numbered beyond the current period count are left out of the sum.
        if (p && p->Number >= 1 && p->Number <= SchedulePeriodCount())
            sum += StrToFloatSafe(p->Days);
        const int n = i + 1;
        // List position i is paired with the columns of period i + 1, so this relies on the
        // periods standing in the order of their numbers. A period that does not exist yet has no
        // links and stays open.
        SetEditable(PeriodCol(n, pcStart), Row, !p || p->Links.Count() == 0);
        SetEditable(PeriodCol(n, pcRain), Row, c != 0);
    }
    const Extended left = RoundValue(2, 2, StrToFloatSafe(s.StdDays) - sum);
    s.DaysLeft = FloatToPlainStr(left);
    WriteSheetCell(kColDaysLeft, s, &cmp, Task, Row);
    // A negative rest, meaning more days planned than needed, is marked as well; only zero clears
    // the colour.
    Data->CellForWrite(kColDaysLeft, Row)->BackColor = FloatIsZero(left) ? -1 : kColorRemainBack;
    Data->CellForWrite(kColRainRate, Row)->BackColor =
        Task.NormalTask && !FloatIsZero(rate - Info.Rate) ? kColorRemainBack : -1;
}

// Rewrites the period blocks of the level 4 rows and marks what deviates from the standard values;
// the remarks are written for every row that has a task.
void TCoEditCore::ShowPeriodCells()
{
    if (!ItemTree || !Data)
        return;
    for (int row = kFirstBodyRow; row <= ItemTree->GetRowCount(); ++row) {
        TSlObj *task = TaskOfRow(row);
        if (!task)
            continue;
        if (task->Node && task->Node->TrLvl == 4) {
            TTlObj &cur = TaskKindData(Mode, *task);
            TTlObj &cmp = CompareKindData(Mode, *task);
            const bool closure = ClosureWeatherDays(cur, false) != 0;
            for (int n = 1; n <= SchedulePeriodCount(); ++n) {
                cmp.Periods->FindPeriod(n, true);
                TDtObj &p = *cur.Periods->FindPeriod(n, true);
                for (int k = 0; k < kPeriodCols; ++k)
                    WriteSheetCell(PeriodCol(n, TPeriodCell(k)), cur, &cmp, *task, row);
                TCellObj *start = Data->CellForWrite(PeriodCol(n, pcStart), row);
                // A start that deviates shows in the font when the cell is locked and in the
                // background when it can be edited. The choice reads the protection as it is now,
                // so the locks from RecalcTaskRow should be up to date. The comparison is by text,
                // so differently written equal numbers count as different.
                if (p.Start != p.StdStart) {
                    const bool locked = start->Protect != 0;
                    start->FontColor = locked ? kColorRemainFont : kColorNumber;
                    start->BackColor = locked ? -1 : kColorRemainBack;
                } else {
                    start->FontColor = kColorNumber;
                    start->BackColor = -1;
                }
                Data->CellForWrite(PeriodCol(n, pcDays), row)->BackColor =
                    p.Days != p.StdDays ? kColorRemainBack : -1;
                Data->CellForWrite(PeriodCol(n, pcCrews), row)->BackColor =
                    p.Crews != p.StdCrews ? kColorRemainBack : -1;
                // Rain days entered by hand only matter while closure or weather days exist, so
                // otherwise no deviation is marked.
                Data->CellForWrite(PeriodCol(n, pcRain), row)->BackColor =
                    closure && p.RainSet != p.Rain ? kColorRemainBack : -1;
            }
        }
        WriteSheetCell(RemarksCol(), TaskKindData(Mode, *task), nullptr, *task, row);
    }
}

// Stores the normalised text and tells the caller by flags what has to follow: Recalc for a
// recalculation, Days and Rain for the questions about period 1, Period for the alignment to the
// preparation tasks. It neither asks nor recalculates itself.
TCoCellChange TCoEditCore::StoreCellValue(int Col, const QString &Value, TSlObj &Task, int Row)
{
    TTlObj &s = TaskKindData(Mode, Task);
    TTlObj *cmp = &CompareKindData(Mode, Task);
    TCoCellChange change;
    // The cell is rewritten even if the field did not change, so that it shows the normalised text
    // and not what was typed.
    const auto store = [&](QString &field, const QString &text, bool compared = true) {
        const bool changed = field != text;
        field = text;
        WriteSheetCell(Col, s, compared ? cmp : nullptr, Task, Row);
        return changed;
    };
    if (IsPeriodCol(Col)) {
        TDtObj &p = *s.Periods->FindPeriod(PeriodNoOfCol(Col), true);
        // Set for the whole block, including the cells that the default branch below does not
        // store.
        change.Recalc = true;
        switch (PeriodCellOfCol(Col)) {
        case pcStart:
            change.Period = store(p.Start, NormalizeIntText(Value, true, 1, false, 0));
            break;
        case pcDays:
            // Two decimals, from 0.01 to 9999.99; ApplyCellEdit uses the same limits when it fills
            // period 1.
            change.Period = store(p.Days, NormalizeRealText(Value, 2, true, 0.01L, true, 9999.99L));
            break;
        case pcAdded:
            change.Period = store(p.Added, NormalizeIntText(Value, false, 0, false, 0));
            break;
        case pcCrews:
            change.Period = store(p.Crews, NormalizeIntText(Value, true, 1, false, 0));
            break;
        // Critical and rain leave the Period flag unset, so editing them does not raise the
        // question about aligning starts.
        case pcCritical:
            store(p.Critical, NormalizeIntText(Value, true, 0, false, 0));
            break;
        case pcRain:
            store(p.RainSet, NormalizeIntText(Value, true, 0, false, 0));
            break;
        default:
            break;
        }
        return change;
    }
    if (Col == RemarksCol()) {
        store(s.Remarks, Value, false);
        return change;
    }
    switch (Col) {
    case kColAmount:
        store(s.Amount, NormalizeRealText(Value, 0, false, 0, false, 0));
        change.Recalc = true;
        break;
    case kColQuantity:
        store(s.Quantity, NormalizeRealText(Value, 3, false, 0, false, 0));
        change.Recalc = true;
        break;
    case kColDaily:
        // Flagged only on a real change. StdDays still holds the old result at this point, which
        // is why ApplyCellEdit recalculates before copying it.
        change.Days = store(s.DailyAmount, NormalizeRealText(Value, 3, false, 0, false, 0), false);
        change.Recalc = true;
        break;
    case kColStdDays: {
        const QString text = NormalizeRealText(Value, 2, true, 0, true, 9999.99L);
        store(s.StdDays, text);
        // The days are also kept in the document, where ApplyStandardDays reads them back.
        if (TXMLNode *days = Doc.FindNode(Task.Element, {QStringLiteral("施工日数")}))
            Doc.WriteString(days, text, QString());
        // Days is set even when the text stayed the same, unlike for the daily amount, so every
        // write to this column leads to the question about period 1 unless an answer is already
        // held.
        change.Recalc = change.Days = true;
        break;
    }
    case kColClosure:
        change.Rain = store(s.SiteClosure, NormalizeIntText(Value, true, 0, true, 999));
        change.Recalc = true;
        break;
    case kColWeather:
        change.Rain = store(s.Weather, NormalizeIntText(Value, true, 0, true, 999));
        change.Recalc = true;
        break;
    case kColRainRate:
        store(s.RainRate, NormalizeRealText(Value, 2, true, -99, true, 99));
        change.Recalc = true;
        break;
    case kColHoliday:
        store(s.Holiday, NormalizeIntText(Value, false, 0, false, 0), false);
        change.Recalc = true;
        break;
    default:
        // The usage columns do not ask for a recalculation.
        if (Col >= kColUsage1 && Col <= kColUsage3)
            store(s.Usage[size_t(Col - kColUsage1)], NormalizeIntText(Value, false, 0, false, 0),
                  false);
        break;
    }
    return change;
}

// The one path by which a cell value reaches a task: store, settle the follow-ups for period 1,
// recalculate. Forced passes over the protection, which ApplyStandardDays needs because the days
// column is locked for the user.
void TCoEditCore::ApplyCellEdit(bool Forced, const QString &Value, int Row, int Col)
{
    TSlObj *task = TaskOfRow(Row);
    if (!task || !task->Node)
        return;
    if (!Forced && Data->CellForWrite(Col, Row)->Protect != 0)
        return;
    const TCoCellChange change = StoreCellValue(Col, Value, *task, Row);
    if (change.Recalc) {
        TTlObj &s = TaskKindData(Mode, *task);
        if (change.Days && AskPeriodDays()) {
            // Recalculates first so that the days are current before they are copied. With a
            // quantity of 96, a daily amount changed from 8 to 6 takes the days from 12 to 16, and
            // period 1 should get 16. The call further down then carries the new period days into
            // the schedule.
            RecalcSchedule(Row);
            TDtObj &first = *s.Periods->FindPeriod(1, true);
            // Zero days become an empty text, since the lower limit of 0.01 does not admit a zero.
            first.Days = FloatIsZero(StrToFloatSafe(s.StdDays))
                             ? QString()
                             : NormalizeRealText(s.StdDays, 2, true, 0.01L, true, 9999.99L);
        }
        if (change.Rain) {
            const int x = ClosureWeatherDays(s, false);
            // If the edit left no closure or weather days, nothing is asked and the value in
            // RainSet stays.
            if (x != 0 && AskPeriodRain())
                s.Periods->FindPeriod(1, true)->RainSet = QString::number(x);
        }
        // Only for a changed period cell of a task found in Preparation.
        if (!task->NormalTask && change.Period &&
            std::find(Preparation.begin(), Preparation.end(), task) != Preparation.end())
            AskAlignStartsToPreparation();
        RecalcSchedule(Row);
    }
    // Any accepted edit puts the task in use, a remark included.
    task->InUse = 1;
}

// Asks once before the loop and holds the answer for all rows: 0 means not asked, 1 yes, 2 no.
// Other columns get 2 for both, so no question can come up midway; the guard puts both back to 0
// for the next single edit.
void TCoEditCore::ApplyToRows(const QString &Value, int Top, int Bottom, int Col)
{
    const auto reset = qScopeGuard([this] { PeriodDaysAnswer = PeriodRainAnswer = 0; });
    if (Col == kColDaily || Col == kColStdDays)
        PeriodDaysAnswer = AskPeriodDays() ? 1 : 2;
    else if (Col == kColClosure || Col == kColWeather)
        PeriodRainAnswer = AskPeriodRain() ? 1 : 2;
    else
        PeriodDaysAnswer = PeriodRainAnswer = 2;
    for (int row = Top; row <= Bottom; ++row)
        ApplyCellEdit(false, Value, row, Col);
}

void TCoEditCore::CommitChangedCells()
{
    if (!ItemTree || !Data)
        return;
    struct TChanged
    {
        int Row, Col;
        QString Text;
    };
    // Changes are collected completely before the first is applied. Applying one recalculates and
    // rewrites cells, which could overwrite texts not yet read; for the same reason the text is
    // copied, not referenced.
    std::vector<TChanged> changed;
    for (int row = kFirstBodyRow; row <= ItemTree->GetRowCount(); ++row) {
        TSlObj *task = TaskOfRow(row);
        if (!task || !task->Node)
            continue;
        TTlObj &set = TaskKindData(Mode, *task);
        for (int col = kColAmount; col <= RemarksCol(); ++col) {
            const TCellObj *cell = Data->StoredCell(col, row);
            bool ok = false;
            const QString value = ValueOfCol(col, set, PeriodOfCol(col, set), ok);
            // Protected cells are skipped, so calculated columns are not taken for input.
            if (cell && ok && cell->Protect == 0 && cell->ValueText(0) != value)
                changed.push_back({row, col, cell->ValueText(0)});
        }
    }
    const auto reset = qScopeGuard([this] { PeriodDaysAnswer = PeriodRainAnswer = 0; });
    for (const TChanged &c : changed) {
        // Each question comes at most once, and only if a column that needs it has changed.
        if ((c.Col == kColDaily || c.Col == kColStdDays) && PeriodDaysAnswer == 0)
            PeriodDaysAnswer = AskPeriodDays() ? 1 : 2;
        if ((c.Col == kColClosure || c.Col == kColWeather) && PeriodRainAnswer == 0)
            PeriodRainAnswer = AskPeriodRain() ? 1 : 2;
    }
    for (const TChanged &c : changed)
        ApplyCellEdit(false, c.Text, c.Row, c.Col);
}

// Brings the tasks in line with the document: kind, row and number for every row, then tree
// columns and the non-period input columns for level 4. Period cells are not written here.
void TCoEditCore::RefreshTaskRows()
{
    if (!ItemTree)
        return;
    std::vector<TXMLNode *> prep, cleanup;
    FindTaskNodes(Doc, sched::kPreparation, 4, &prep);
    FindTaskNodes(Doc, sched::kCleanup, 4, &cleanup);
    const auto holds = [](const std::vector<TXMLNode *> &list, TXMLNode *e) {
        return std::find(list.begin(), list.end(), e) != list.end();
    };
    for (int row = kFirstBodyRow; row <= ItemTree->GetRowCount(); ++row) {
        TSlObj *task = TaskOfRow(row);
        if (!task)
            continue;
        // Membership is tested on the element itself, so a task moved into or out of preparation
        // or cleanup changes its kind here. This precedes the writes below, which derive the
        // protection of the daily amount from it.
        task->NormalTask = holds(prep, task->Element) || holds(cleanup, task->Element) ? 0 : 1;
        task->GridRow = row;
        task->TaskNo = Doc.ReadInteger(task->Element, sched::kNumber, 0);
        if (task->Node)
            task->Node->TrNo = task->TaskNo;
        if (!task->Node || task->Node->TrLvl != 4)
            continue;
        WriteTreeColumns(*task, row);
        TTlObj &cur = TaskKindData(Mode, *task);
        TTlObj &cmp = CompareKindData(Mode, *task);
        const auto write = [&](int col, bool compared, bool editable) {
            WriteSheetCell(col, cur, compared ? &cmp : nullptr, *task, row);
            SetEditable(col, row, editable);
        };
        write(kColQuantity, true, false);
        write(kColAmount, true, true);
        write(kColRainRate, true, true);
        write(kColDaily, false, task->NormalTask != 0);
        write(kColStdDays, false, false);
        write(kColHoliday, false, true);
        for (int col = kColUsage1; col <= kColUsage3; ++col)
            write(col, false, true);
    }
}

// True only when period 1 is to take over the days. With several periods it is never true: the
// user is told to update them by hand, and that notice is left out once an answer is held, so a
// run over many rows shows it once.
bool TCoEditCore::AskPeriodDays()
{
    if (SchedulePeriodCount() > 1) {
        if (PeriodDaysAnswer == 0)
            ShowInfo(
                QStringLiteral("期間が複数あるため、期間欄の日数は手動で更新する必要があります。"));
        return false;
    }
    if (PeriodDaysAnswer != 0)
        return PeriodDaysAnswer == 1;
    return AskYesNo(QStringLiteral("期間１の日数も変更しますか？")) == MsgAnswer::Yes;
}

// Same procedure for the rain days, with an answer of its own, so that a yes to the days does not
// settle the rain.
bool TCoEditCore::AskPeriodRain()
{
    if (SchedulePeriodCount() > 1) {
        if (PeriodRainAnswer == 0)
            ShowInfo(
                QStringLiteral("期間が複数あるため、期間欄の雨休は手動で更新する必要があります。"));
        return false;
    }
    if (PeriodRainAnswer != 0)
        return PeriodRainAnswer == 1;
    return AskYesNo(QStringLiteral("期間１の雨休も変更しますか？")) == MsgAnswer::Yes;
}

// Takes the days held in the document into the value sets, row by row through ApplyCellEdit. Once
// a changed row has brought up the question, its answer holds for all later rows, changed or not.
void TCoEditCore::ApplyStandardDays()
{
    if (!ItemTree)
        return;
    for (int row = kFirstBodyRow; row <= ItemTree->GetRowCount(); ++row) {
        TSlObj *task = TaskOfRow(row);
        if (!task || !task->Node)
            continue;
        TXMLNode *days = Doc.FindNode(task->Element, {QStringLiteral("施工日数")});
        if (!days)
            continue;
        const QString text = Doc.ReadString(days, QString());
        const bool changed = text != TaskKindData(Mode, *task).StdDays;
        if (changed && PeriodDaysAnswer == 0)
            PeriodDaysAnswer = AskPeriodDays() ? 1 : 2;
        // Days that stayed as they were give nothing to ask about: before any row changed,
        // such a row is written without the question (and without touching period 1).
        const bool unasked = PeriodDaysAnswer == 0;
        // Needed because StoreCellValue flags this column on every write; 2 suppresses the
        // question for this row. Going back to 0 afterwards lets the first row that did change
        // still ask.
        if (unasked)
            PeriodDaysAnswer = 2;
        ApplyCellEdit(true, text, row, kColStdDays);
        if (unasked)
            PeriodDaysAnswer = 0;
    }
    PeriodDaysAnswer = PeriodRainAnswer = 0;
}

} // namespace zq
