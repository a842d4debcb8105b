#pragma once
// The three sheets of the non-working-day rate form: the precipitation days, the WBGT hours and
// the day summary, their headings, the rows that show a view of a list, and how each cell is
// coloured from the item of its row.
#include "schedule/weather/XcoWeather.h"

#include <QColor>

namespace zq {

class TSheet;

namespace xcosheet {
inline constexpr int kPrecCols = 5, kWbgtCols = 6, kSdatCols = 8;
inline constexpr int kPrecHeadRows = 2, kWbgtHeadRows = 2, kSdatHeadRows = 3;
// Precipitation: date, weekday, daily total, status, judgement.
inline constexpr int kPrecStatus = 4, kPrecJudge = 5;
// WBGT: date, weekday, time, WBGT, status, judgement.
inline constexpr int kWbgtStatus = 5, kWbgtJudge = 6;
// Summary: date, weekday, holiday name, precipitation and WBGT status, holiday, rain, WBGT days.
inline constexpr int kSdatHoliday = 3, kSdatPrecStatus = 4, kSdatWbgtStatus = 5,
                     kSdatHolidayFlag = 6, kSdatRainFlag = 7, kSdatWbgtDays = 8;
} // namespace xcosheet

// Headings, widths, heights and protection; Foot: the summary's total row.
void BuildPrecSheet(TSheet &Sheet);
void BuildWbgtSheet(TSheet &Sheet);
void BuildSummarySheet(TSheet &Sheet, TSheet &Foot);

// One row per item of the view (a single blank row for none) and the status heading.
void FillPrecSheet(TSheet &Sheet, const TXCO_PRECLink &Link);
void FillWbgtSheet(TSheet &Sheet, const TXCO_WBGTLink &Link);
void FillSummarySheet(TSheet &Sheet, TSheet &Foot, const TXCO_SDATLink &Link);
// Only the judgement column, after a new judgement of the same rows.
void RefreshPrecJudgement(TSheet &Sheet, const TXCO_PRECLink &Link);
void RefreshWbgtJudgement(TSheet &Sheet, const TXCO_WBGTLink &Link);

// The colours of one cell that differ from the grid's own: an invalid colour keeps the grid's;
// Shade darkens its normal background to 60 % (a cell outside its cause's averaging period).
struct TXcoCellLook
{
    QColor Font;
    QColor Back;
    bool Shade = false;
};
TXcoCellLook PrecCellLook(const TXCO_PRECLink &Link, int Col, int Row);
TXcoCellLook WbgtCellLook(const TXCO_WBGTLink &Link, int Col, int Row);
TXcoCellLook SummaryCellLook(const TXCO_SDATLink &Link, int Col, int Row);
// Each channel x 0.6.
QColor ShadeColor(const QColor &Color);

} // namespace zq
