// The sheets of the non-working-day rate form.
#include "schedule/weather/XcoSheets.h"

#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "schedule/editor/CoEditSheets.h"
#include "schedule/weather/XcoRates.h"
#include "sheetgrid/Sheet.h"

namespace zq {

using namespace xcosheet;
using namespace CellCode;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGray(128, 128, 128);

const QString kOk = QStringLiteral("ＯＫ");
const QString kCheck = QStringLiteral("データの確認");
const QString kFault = QStringLiteral("×");
const QString kGood = QStringLiteral("○");

// Every cell protected and centred; the header rows' heights; data rows 16 points.
void StartSheet(TSheet &s, std::initializer_list<Extended> widths, int headRows,
                std::initializer_list<Extended> headHeights)
{
    s.PaperOrient = 0;
    s.RowsPerPage = 15;
    s.CursorDir = 1;
    s.Options = TSheetOptions(((s.Options | tsColsSizing | tsColsVisible | tsRowsVisible) &
                               ~(tsColsSelect | tsAutoRowsInsert)));
    s.SetColCount(int(widths.size()));
    // One data row is created along with the head rows, the same minimum that FitRows keeps for an
    // empty view.
    s.SetRowCount(headRows + 1);
    s.SetFixedCols(0);
    s.SetFixedRows(headRows);
    s.DefRowHeight = 16;
    s.SetAllRowHeights(16);
    int c = 1;
    for (Extended w : widths) {
        // The column's default cell and the first data row's own cell get the same type, alignment
        // and protection, so a change to one belongs in the other too.
        TListObj *rec = s.GetColRecord(c, 1);
        rec->Size = w;
        TCellObj *def = rec->DefCell.get();
        def->DataType = DtText;
        def->HAlign = HaCenter;
        def->VAlign = VaCenter;
        def->Protect = PrAll;
        CoHeadCells(s, c, headRows);
        TCellObj *cell = s.CellForWrite(c, headRows + 1);
        cell->DataType = DtText;
        cell->HAlign = HaCenter;
        cell->VAlign = VaCenter;
        cell->Protect = PrAll;
        ++c;
    }
    int r = 1;
    // This follows SetAllRowHeights, which would otherwise overwrite the head rows' own heights.
    for (Extended h : headHeights)
        s.GetRowRecord(r++, 1)->Size = h;
}

// Row count for the head rows and Items rows (at least one).
void FitRows(TSheet &s, int items)
{
    // With two head rows, 365 items need 367 rows, and no items need 3, the last one blank.
    const int rows = s.FirstDataRow() - 1 + std::max(1, items);
    if (s.GetRowCount() > rows) {
        s.SetRowCount(rows);
    } else if (s.GetRowCount() < rows) {
        const int first = s.GetRowCount() + 1;
        s.SetRowCount(rows);
        // Only the rows just added get the standard height; those already there keep theirs.
        for (int r = first; r <= rows; ++r)
            s.GetRowRecord(r, 1)->Size = 16;
    }
}

void Put(TSheet &s, int col, int row, const QString &text)
{
    TCellObj *cell = s.CellForWrite(col, row);
    // A text that already stands in the cell is not written again, so refilling a sheet touches
    // only the cells that changed.
    if (cell->Texts[0] != text)
        s.SetCellValue(col, row, false, false, text, 0);
}

// Automatic recalculation stays off while many rows are written.
template <typename F> void Quietly(TSheet &s, F &&fill)
{
    const uint8_t calc = s.AutoCalc;
    s.AutoCalc = 0;
    // The destructor puts the earlier mode back even when fill throws. It restores the saved value
    // rather than switching recalculation on, so a sheet that had it off stays off.
    struct Restore
    {
        TSheet &s;
        uint8_t calc;
        ~Restore() { s.AutoCalc = calc; }
    } restore{s, calc};
    fill();
}

QString Weekday(qint32 day)
{
    return WeekdayName(DayNumberToDate(day));
}

QColor WeekdayColor(qint32 day, bool holiday)
{
    // Here Qt's numbering applies, Saturday 6 and Sunday 7, unlike the Weekday field of the
    // summary items. Red is tested first, so a holiday on a Saturday is red and not blue. The
    // invalid colour at the end leaves the grid's own in place.
    const int dow = DayNumberToDate(day).dayOfWeek();
    if (dow == 7 || holiday)
        return kRed;
    if (dow == 6)
        return kBlue;
    return QColor();
}

// Sheet rows count from 1 and items from 0: with two head rows, row 3 is item 0. Head rows and the
// blank row of an empty view give a null pointer, which every caller has to test.
template <typename Link> auto *ItemOfRow(const Link &link, int row, int headRows)
{
    const int i = row - headRows - 1;
    return i >= 0 && i < int(link.Items.size()) ? link.Items[size_t(i)] : nullptr;
}

bool Inside(qint32 day, qint32 from, qint32 to)
{
    return day >= from && day <= to;
}

// Zero gives an empty text, so days and totals without non-working time show a blank cell rather
// than a 0.
QString Positive(Extended value)
{
    return value > 0 ? FloatToPlainStr(value) : QString();
}

} // namespace

QColor ShadeColor(const QColor &Color)
{
    // A channel of 200 becomes 120. Alpha is not carried over; the result is opaque.
    return QColor(qRound(Color.red() * 0.6), qRound(Color.green() * 0.6),
                  qRound(Color.blue() * 0.6));
}

void BuildPrecSheet(TSheet &Sheet)
{
    StartSheet(Sheet, {11, 4, 12, 15, 13}, kPrecHeadRows, {24, 18});
    CoSheetHeading(Sheet, 1, 1, 1, QStringLiteral("降水量"), 3);
    CoSheetHeading(Sheet, 1, 2, 2, QStringLiteral("日付"), 2);
    CoSheetHeading(Sheet, 3, 2, 2, QStringLiteral("日合計(mm)"));
    // This heading takes only the first row, because FillPrecSheet writes the overall check result
    // into the second one.
    CoSheetHeading(Sheet, kPrecStatus, 1, 1, QStringLiteral("エラーチェック"));
    CoSheetHeading(Sheet, kPrecJudge, 1, 2, QStringLiteral("不稼働日判定"));
}

void BuildWbgtSheet(TSheet &Sheet)
{
    StartSheet(Sheet, {11, 4, 7, 12, 15, 13}, kWbgtHeadRows, {24, 18});
    CoSheetHeading(Sheet, 1, 1, 1, QStringLiteral("ＷＢＧＴ"), 4);
    CoSheetHeading(Sheet, 1, 2, 2, QStringLiteral("日付"), 2);
    CoSheetHeading(Sheet, 3, 2, 2, QStringLiteral("時刻"));
    CoSheetHeading(Sheet, 4, 2, 2, QStringLiteral("WBGT"));
    // As on the precipitation sheet, the row below is kept for the overall result, here written by
    // FillWbgtSheet.
    CoSheetHeading(Sheet, kWbgtStatus, 1, 1, QStringLiteral("エラーチェック"));
    CoSheetHeading(Sheet, kWbgtJudge, 1, 2, QStringLiteral("不稼働日判定"));
}

void BuildSummarySheet(TSheet &Sheet, TSheet &Foot)
{
    StartSheet(Sheet, {11, 4, 13, 13, 13, 10, 10, 12}, kSdatHeadRows, {24, 18, 18});
    CoSheetHeading(Sheet, 1, 1, 3, QStringLiteral("日付"), 2);
    CoSheetHeading(Sheet, kSdatHoliday, 1, 1, QStringLiteral("エラーチェック"), 3);
    CoSheetHeading(Sheet, kSdatHoliday, 2, 3, QStringLiteral("休日"));
    // The two status headings stop at row 2; row 3 receives the overall result from
    // FillSummarySheet.
    CoSheetHeading(Sheet, kSdatPrecStatus, 2, 2, QStringLiteral("降水量"));
    CoSheetHeading(Sheet, kSdatWbgtStatus, 2, 2, QStringLiteral("ＷＢＧＴ"));
    CoSheetHeading(Sheet, kSdatHolidayFlag, 1, 1, QStringLiteral("不稼働日数"), 3);
    CoSheetHeading(Sheet, kSdatHolidayFlag, 2, 3, QStringLiteral("休日"));
    CoSheetHeading(Sheet, kSdatRainFlag, 2, 3, QStringLiteral("降水量"));
    CoSheetHeading(Sheet, kSdatWbgtDays, 2, 2, QStringLiteral("ＷＢＧＴ"));
    CoSheetHeading(Sheet, kSdatWbgtDays, 3, 3,
                   QStringLiteral("※時間→日数に変換\r\n（１日＝８ｈ換算）"));
    TCellObj *note = Sheet.CellForWrite(kSdatWbgtDays, 3);
    note->FontSize = 7;

    // Foot does not pass through StartSheet, so it must already have its columns when it arrives
    // here. It uses the same column numbers as the summary, which puts each total under its own
    // day column.
    Foot.SetAllRowHeights(20);
    for (int c = 1; c <= Foot.GetColCount(); ++c) {
        TCellObj *cell = Foot.CellForWrite(c, 1);
        cell->DataType = DtText;
        cell->HAlign = HaCenter;
        cell->VAlign = VaCenter;
        cell->Protect = PrAll;
    }
    Foot.SetCellValue(kSdatHoliday, 1, false, false,
                      QStringLiteral("(各平均期間における不稼働日数)"), 0);
    Foot.MergeCells(kSdatHoliday, 1, 0, 2);
}

void FillPrecSheet(TSheet &Sheet, const TXCO_PRECLink &Link)
{
    Quietly(Sheet, [&] {
        // The rows are fitted first because the loop below runs to the sheet's row count, not to
        // the number of items.
        FitRows(Sheet, int(Link.Items.size()));
        Put(Sheet, kPrecStatus, kPrecHeadRows, Link.ErrorCount > 0 ? kCheck : kOk);
        const int first = Sheet.FirstDataRow();
        for (int r = first; r <= Sheet.GetRowCount(); ++r) {
            const TXCO_PRECItem *item = ItemOfRow(Link, r, kPrecHeadRows);
            // Rows without an item are written as empty text, which clears whatever an earlier,
            // longer view left there.
            Put(Sheet, 1, r, item ? item->Date.Text : QString());
            Put(Sheet, 2, r, item ? Weekday(item->Date.Number) : QString());
            Put(Sheet, 3, r, item ? item->Precip.Text : QString());
            // Status shows one of two marks for every item, while the judgement below marks
            // non-working days only and stays blank for working ones.
            Put(Sheet, kPrecStatus, r, item ? (item->Error ? kFault : kGood) : QString());
            Put(Sheet, kPrecJudge, r, item && item->NonWorking ? kGood : QString());
        }
    });
}

void FillWbgtSheet(TSheet &Sheet, const TXCO_WBGTLink &Link)
{
    // Works like FillPrecSheet, but with one row per hour, so the date and weekday repeat on every
    // row of a day.
    Quietly(Sheet, [&] {
        FitRows(Sheet, int(Link.Items.size()));
        Put(Sheet, kWbgtStatus, kWbgtHeadRows, Link.ErrorCount > 0 ? kCheck : kOk);
        const int first = Sheet.FirstDataRow();
        for (int r = first; r <= Sheet.GetRowCount(); ++r) {
            const TXCO_WBGTItem *item = ItemOfRow(Link, r, kWbgtHeadRows);
            Put(Sheet, 1, r, item ? item->Date.Text : QString());
            Put(Sheet, 2, r, item ? Weekday(item->Date.Number) : QString());
            Put(Sheet, 3, r, item ? item->Time.Text : QString());
            Put(Sheet, 4, r, item ? item->Wbgt.Text : QString());
            Put(Sheet, kWbgtStatus, r, item ? (item->Error ? kFault : kGood) : QString());
            Put(Sheet, kWbgtJudge, r, item && item->NonWorking ? kGood : QString());
        }
    });
}

void RefreshPrecJudgement(TSheet &Sheet, const TXCO_PRECLink &Link)
{
    // Neither the row count nor the other columns are touched, so Link must be the view the sheet
    // was last filled from; with another one the marks would stand beside the wrong days.
    Quietly(Sheet, [&] {
        for (int r = Sheet.FirstDataRow(); r <= Sheet.GetRowCount(); ++r) {
            const TXCO_PRECItem *item = ItemOfRow(Link, r, kPrecHeadRows);
            Put(Sheet, kPrecJudge, r, item && item->NonWorking ? kGood : QString());
        }
    });
}

void RefreshWbgtJudgement(TSheet &Sheet, const TXCO_WBGTLink &Link)
{
    // The same condition holds as for RefreshPrecJudgement: rows and items must still correspond.
    Quietly(Sheet, [&] {
        for (int r = Sheet.FirstDataRow(); r <= Sheet.GetRowCount(); ++r) {
            const TXCO_WBGTItem *item = ItemOfRow(Link, r, kWbgtHeadRows);
            Put(Sheet, kWbgtJudge, r, item && item->NonWorking ? kGood : QString());
        }
    });
}

void FillSummarySheet(TSheet &Sheet, TSheet &Foot, const TXCO_SDATLink &Link)
{
    Quietly(Sheet, [&] {
        FitRows(Sheet, int(Link.Items.size()));
        // The heading depends on faulty days inside the averaging period, whereas the rows below
        // mark every faulty day of the span. A cross outside the period can thus stand under an OK
        // heading.
        Put(Sheet, kSdatPrecStatus, kSdatHeadRows, Link.PrecErrorDays > 0 ? kCheck : kOk);
        Put(Sheet, kSdatWbgtStatus, kSdatHeadRows, Link.WbgtErrorDays > 0 ? kCheck : kOk);
        for (int r = Sheet.FirstDataRow(); r <= Sheet.GetRowCount(); ++r) {
            const TXCO_SDATItem *item = ItemOfRow(Link, r, kSdatHeadRows);
            Put(Sheet, 1, r, item ? item->Date.Text : QString());
            Put(Sheet, 2, r, item ? Weekday(item->Date.Number) : QString());
            Put(Sheet, kSdatHoliday, r, item ? item->HolidayName : QString());
            // Unlike the two data sheets, a day in order stays blank here and only a missing or
            // faulty one is marked.
            Put(Sheet, kSdatPrecStatus, r,
                item && FaultyDayData(*item->PrecDay) ? kFault : QString());
            Put(Sheet, kSdatWbgtStatus, r,
                item && FaultyDayData(*item->WbgtDay) ? kFault : QString());
            Put(Sheet, kSdatHolidayFlag, r, item ? Positive(item->HolidayFlag) : QString());
            Put(Sheet, kSdatRainFlag, r, item ? Positive(item->RainFlag) : QString());
            // These are fractions of a day: a single hot hour shows as 0.125.
            Put(Sheet, kSdatWbgtDays, r, item ? Positive(item->WbgtDays) : QString());
        }
    });
    // The totals come ready-made from Summarize; they are not the sum of the visible column, which
    // also holds days outside the period and days already counted for another cause.
    Put(Foot, kSdatHolidayFlag, 1, Positive(Link.HolidayTotal));
    Put(Foot, kSdatRainFlag, 1, Positive(Link.RainTotal));
    Put(Foot, kSdatWbgtDays, 1, Positive(Link.WbgtTotal));
}

TXcoCellLook PrecCellLook(const TXCO_PRECLink &Link, int Col, int Row)
{
    TXcoCellLook look;
    // The heading cell is handled before the item lookup, since a head row has no item and would
    // return early.
    if (Row == kPrecHeadRows && Col == kPrecStatus && Link.ErrorCount > 0)
        look.Back = kRed;
    const TXCO_PRECItem *item = ItemOfRow(Link, Row, kPrecHeadRows);
    if (!item)
        return look;
    // With false passed for the holiday, only Saturdays and Sundays are coloured on this sheet.
    if (Col == 2)
        look.Font = WeekdayColor(item->Date.Number, false);
    if (Col == kPrecStatus && item->Error)
        look.Back = kRed;
    return look;
}

TXcoCellLook WbgtCellLook(const TXCO_WBGTLink &Link, int Col, int Row)
{
    TXcoCellLook look;
    // Same order as in PrecCellLook: heading first, then the cells that have an item.
    if (Row == kWbgtHeadRows && Col == kWbgtStatus && Link.ErrorCount > 0)
        look.Back = kRed;
    const TXCO_WBGTItem *item = ItemOfRow(Link, Row, kWbgtHeadRows);
    if (!item)
        return look;
    if (Col == 2)
        look.Font = WeekdayColor(item->Date.Number, false);
    if (Col == kWbgtStatus && item->Error)
        look.Back = kRed;
    return look;
}

TXcoCellLook SummaryCellLook(const TXCO_SDATLink &Link, int Col, int Row)
{
    TXcoCellLook look;
    if (Row == kSdatHeadRows && ((Col == kSdatPrecStatus && Link.PrecErrorDays > 0) ||
                                 (Col == kSdatWbgtStatus && Link.WbgtErrorDays > 0)))
        look.Back = kRed;
    const TXCO_SDATItem *item = ItemOfRow(Link, Row, kSdatHeadRows);
    if (!item)
        return look;
    const qint32 day = item->Date.Number;
    // The summary spans all three periods together, so a day can lie inside one and outside
    // another; each column therefore tests its own.
    const bool holidayPeriod = Inside(day, Link.HolidayFrom, Link.HolidayTo);
    const bool precPeriod = Inside(day, Link.PrecFrom, Link.PrecTo);
    const bool wbgtPeriod = Inside(day, Link.WbgtFrom, Link.WbgtTo);
    switch (Col) {
    case 2:
        look.Font = WeekdayColor(day, item->CalendarHoliday);
        break;
    case kSdatHoliday:
        if (item->CalendarHoliday)
            look.Font = kRed;
        look.Shade = !holidayPeriod;
        break;
    case kSdatPrecStatus:
        // Red applies only inside the period and shading only outside it, so the two never meet in
        // one cell.
        if (precPeriod && FaultyDayData(*item->PrecDay))
            look.Back = kRed;
        look.Shade = !precPeriod;
        break;
    case kSdatWbgtStatus:
        if (wbgtPeriod && FaultyDayData(*item->WbgtDay))
            look.Back = kRed;
        look.Shade = !wbgtPeriod;
        break;
    case kSdatHolidayFlag:
        look.Shade = !holidayPeriod;
        break;
    case kSdatRainFlag:
        // Grey marks a rain day that Summarize left out of RainTotal because the day is already a
        // holiday.
        if (item->HolidayFlag > 0)
            look.Font = kGray;
        look.Shade = !precPeriod;
        break;
    case kSdatWbgtDays:
        // The same for WBGT, which gives way to both holidays and rain. This test has to follow
        // the order of precedence in Summarize.
        if (item->HolidayFlag > 0 || item->RainFlag > 0)
            look.Font = kGray;
        look.Shade = !wbgtPeriod;
        break;
    default:
        break;
    }
    return look;
}

} // namespace zq
