#pragma once
// The sheets of the schedule editor: the work-type and item sheets of the two tree spreads, the
// data sheet with its nine columns per period, and the bar-chart sheet; which column holds what.
#include "sheetgrid/Sheet.h"

namespace zq {

class TBook;

// The head record of a schedule sheet: the tag that tells the sheets of one spread apart.
struct TCoSheetHead : TSheetHead
{
    int Tag = 0;
};

namespace coedit {
// Tags: the tree spreads' 工種毎 and 細別毎, the data spreads' データ and バーチャート.
inline constexpr int kTagKosyu = 0, kTagSaibetsu = 1, kTagData = 0, kTagChart = 1;
inline constexpr int kHeadRows = 4;
inline constexpr int kFirstBodyRow = kHeadRows + 1;
// Columns of the データ sheet.
inline constexpr int kColUnit = 1, kColAmount = 2, kColQuantity = 3, kColDaily = 4, kColStdDays = 5,
                     kColRainTotal = 6, kColRainByRate = 7, kColClosure = 8, kColWeather = 9,
                     kColDaysLeft = 10, kColRainRate = 11, kColHoliday = 12, kColUsage1 = 13,
                     kColUsage3 = 15, kColFirstPeriod = 16;
inline constexpr int kPeriodCols = 9;
// The nine cells of a period block.
enum TPeriodCell {
    pcStart,
    pcDays,
    pcAdded,
    pcCrews,
    pcCritical,
    pcDayCorr,
    pcRain,
    pcOther,
    pcEnd
};
// Palette entries of the schedule's colours.
inline constexpr int32_t kColorMemo = 43, kColorNumber = 45, kColorRemainBack = 48,
                         kColorRemainFont = 49, kColorDisabledBack = 50;

// 16 + 9 x the program-wide period count.
int RemarksCol();
bool IsPeriodCol(int Col);
// The period number of a period column, and its place in the nine-column block.
int PeriodNoOfCol(int Col);
TPeriodCell PeriodCellOfCol(int Col);
int PeriodCol(int PeriodNo, TPeriodCell Cell);
} // namespace coedit

// A heading from (Col, Row) across Cols columns down to row Bottom; the cells under it lose
// their top border so that it reads as one cell.
void CoSheetHeading(TSheet &S, int Col, int Row, int Bottom, const QString &Text, int Cols = 1);
// Header cells of a column (rows 1 to HeadRows): centred text, protected.
void CoHeadCells(TSheet &S, int Col, int HeadRows);

// The 工種毎 (Items false) or 細別毎 sheet of a tree spread.
TSheet *NewCoTreeSheet(TBook &Work, TBook &Foot, bool Items, TCoSheetHead *Head);
// The データ sheet with the period columns of the current period count.
TSheet *NewCoDataSheet(TBook &Work, TBook &Foot, bool Comparison, TCoSheetHead *Head);
// The read-only バーチャート sheet (its header comes with the schedule's range).
TSheet *NewCoChartSheet(TBook &Work, TBook &Foot, TCoSheetHead *Head);
// Rebuilds the period and remarks columns of the data sheet for the current period count;
// Comparison shows the compared value as a second line of the value columns.
void BuildPeriodColumns(TSheet &Data, bool Comparison);

} // namespace zq
