/*
 * Builds the display texts of the schedule's history slots and fills a slot from the current
 * state. Element 0 of the list stands for the schedule being edited; its dates give the plan text
 * and are copied into a slot. An unreadable date yields no period text, and each caller chooses
 * its own substitute.
 */
#include "schedule/model/CoHistory.h"

#include "foundation/DateUtil.h"

#include <QDate>

namespace zq {

namespace {

QDate YmdDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
}

} // namespace

std::optional<QString> HistoryPeriodText(const QString &StartDate, const QString &EndDate)
{
    const QDate start = YmdDate(StartDate);
    const QDate end = YmdDate(EndDate);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    const QString pattern = QStringLiteral("YYYY年MM月DD日");
    // Both ends count, so 20240401 to 20240430 shows 30 days.
    return QStringLiteral("%1 ～ %2 (%3日)")
        .arg(FormatDatePattern(start, pattern), FormatDatePattern(end, pattern))
        .arg(DateToDayNumber(end) - DateToDayNumber(start) + 1);
}

std::optional<QString> HistoryPlanText(const TCoHisLst &List)
{
    if (List.Count() == 0)
        return std::nullopt;
    const auto period = HistoryPeriodText(List[0]->StartDate, List[0]->EndDate);
    if (!period)
        return std::nullopt;
    return QStringLiteral("編集中の工期：") + *period;
}

QStringList HistoryRowTexts(const TCoHisFld &Slot)
{
    const QString number = Slot.Number > 0 ? QString::number(Slot.Number) : QString();
    // Right-aligns the number in four characters; a number of 0 or less leaves four blanks.
    const QString caption = QString(QStringLiteral("    ") + number).right(4);
    if (!Slot.Present)
        return {caption, QStringLiteral("<履歴データはありません>"), QString()};
    return {caption,
            HistoryPeriodText(Slot.StartDate, Slot.EndDate).value_or(QStringLiteral("<不明>")),
            Slot.Remarks};
}

void FillHistorySlot(TCoHisLst &List, int Slot, const QString &Remark)
{
    // The list must already hold an element at index Slot as well as element 0, since none is
    // added here.
    TCoHisFld &slot = *List[Slot];
    const TCoHisFld &current = *List[0];
    slot.Number = Slot;
    slot.Present = 1;
    slot.StartDate = current.StartDate;
    slot.EndDate = current.EndDate;
    slot.PeriodCount = current.PeriodCount;
    slot.Remarks = Remark;
}

} // namespace zq
