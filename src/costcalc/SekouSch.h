#pragma once
// The construction-time shift schedule of labour rule 01 without its window: the code tables, the
// half-hour time fields and the list OK builds from the twelve condition rows (three groups of
// four), with the checks that keep the caller's list unchanged.
#include "formula/rules/CorrectionRules.h"

#include <QString>
#include <optional>
#include <vector>

namespace zq {

// Leaving a time field: empty stays empty; an hour is limited to 00-23, a minute becomes "00"
// below 30 and "30" from there.
QString NormalizeShiftHour(const QString &text);
QString NormalizeShiftMinute(const QString &text);

// What one condition row of the dialog holds.
struct TShiftRowInput
{
    int Group = 0;
    int Row = 0;
    std::optional<QString> Labour; // the chosen code; nothing when no entry is chosen
    std::optional<QString> Night;
    QString StartHour, StartMinute, EndHour, EndMinute;
};

// Builds the list for ShiftCode from the rows of the groups up to it (rows not complete are
// dropped) and, when every such group has a row, gives it to List; else the message that keeps
// the dialog open and List as it was.
QString StoreShiftRows(const QString &shiftCode, const std::vector<TShiftRowInput> &rows,
                       TRShift_DList &list);

} // namespace zq
