#pragma once
// Stations (測点) of the station simulation: the notation of a row's station text, the range a
// run works on, and how one row interval lies against that range and is cut to it.
#include "foundation/ZQTypes.h"

#include <QString>
#include <vector>

namespace zq {

// The stretch a simulation keeps, as the dialog took it.
struct TSimRange
{
    Extended StartMain = 0; // 開始管理測点
    Extended StartPlus = 0; // 開始変化測点
    Extended EndMain = 0;   // 終了管理測点
    Extended EndPlus = 0;   // 終了変化測点
    Extended Spacing = 20;  // 測点間距離
    bool Level6 = false;    // unit-quantity and cost-breakdown sheets take part
};

// One row interval: its two stations, its stored length and a value proportional to it.
struct TSimInterval
{
    Extended StartMain = 0, StartPlus = 0;
    Extended EndMain = 0, EndPlus = 0;
    Extended Length = 0;
    Extended Second = 0;
};

// A number field: 0 valid, 1 empty (Value 0), -1 invalid. "1,234.5" reads as 1234.5; a sign
// is taken only in front, and a text needs a figure.
int ParseNumber(Extended &value, const QString &text);
// One station ("No.12+5.5"): 0, or -2 when it is no station.
int ParseStation(Extended &main, Extended &plus, const QString &text);
// A row's station text: 1 one station (only the start filled), 0 a range "a～b", -1 blank,
// -2 not a station.
int ParseStationRange(Extended &startMain, Extended &startPlus, Extended &endMain,
                      Extended &endPlus, const QString &text);
// The station text rebuilt with new numbers in the notation of Text: Mode 1 the start alone,
// else start "～" end.
QString FormatStationRange(const QString &text, int mode, Extended startMain, Extended startPlus,
                           Extended endMain, Extended endPlus);
// "測点範囲   2 +10.00  ～  7", as the dialog confirms a range.
QString SimRangeText(const TSimRange &range);

// Where a station lies: 2 before the range start, 1 at it, 0 inside, -1 at the range end,
// -2 after it.
int CompareStation(const TSimRange &range, Extended main, Extended plus);

// Interval case codes.
enum TClipCode : int {
    clipKeep = 0,
    clipStart = 20,      // the start cut to the range start
    clipEnd = -20,       // the end cut to the range end
    clipBoth = 99,       // the interval covers the range
    clipDescEnd = 21,    // descending: the end cut to the range start
    clipDescStart = -21, // descending: the start cut to the range end
    clipDescBoth = 100,  // descending over the whole range
    clipTouchStart = 31, // touches the range start from outside
    clipTouchEnd = -31,  // touches the range end from outside
    clipOutside = 999,
};

// Decides how Interval lies against Range and, for the cutting codes, cuts it in place: the
// stations, the length (Mode 0 the station length, else scaled by the stored length), the
// second value and the section values at the new ends (interpolated). Mode 2 selects the
// stricter codes of the quantity lists. Kind: the sheet's kind.
int ClipInterval(const TSimRange &range, TSimInterval &interval, std::vector<Extended> &startValues,
                 std::vector<Extended> &endValues, int mode, int kind);

// The quantity-list kinds and the average-section kinds of the clipping rules.
bool IsSimQuantityListKind(int kind);
bool IsSimAvgSectionKind(int kind);

} // namespace zq
