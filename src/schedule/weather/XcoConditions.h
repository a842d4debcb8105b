#pragma once
// The schedule's period conditions (鏡ブロック/工期設定条件) that the non-working-day rate fills:
// the working days and, per cause, the rate with the value it was computed from and the
// non-working days.
#include "schedule/weather/XcoWeather.h"

#include <array>

namespace zq {

class TXMLTag;

struct TFieldData
{
    TEntInteger KSJDay; // 実工事日数
    // Other (holiday), rain and WBGT: the rate's text with its computed value (計算値), and the
    // non-working days.
    std::array<TEntExtended, 3> Rate;
    std::array<TEntInteger, 3> Days;
};

// What the document holds; missing elements read blank. Computed: the three 計算値 texts
// (trimmed) with their values.
TFieldData LoadConditions(TXMLTag &Doc, std::array<TEntExtended, 3> *Computed = nullptr);
// Writes the texts and computed values; 1 when anything differs from Loaded, else 2. A blank
// computed text removes 計算値 (Computed gives those texts; without it the rate's text decides).
int StoreConditions(TXMLTag &Doc, const TFieldData &Data, const TFieldData &Loaded,
                    const std::array<TEntExtended, 3> *Computed = nullptr);

// A rate as its field shows it once left: "－" for a blank, else rounded to two decimals.
QString RateFieldText(const QString &Text);
// The non-working days of a cause: working days x rate rounded to a whole day; Current when
// either is blank or the rate is "－".
QString NonWorkDaysText(const QString &WorkDays, const QString &Rate, const QString &Current);
// (Scheduled days - preparation - clean-up - non-work days of the span) / (Rate + 1), rounded
// to a whole day; empty when the division fails.
QString WorkingDaysText(int ScheduledDays, int Preparation, int Cleanup, int NonWorkDays,
                        Extended Rate);

} // namespace zq
