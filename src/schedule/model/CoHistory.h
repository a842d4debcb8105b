#pragma once
// The texts and bookkeeping of the schedule's history slots: slot 0 describes the schedule being
// edited, slots 1 to 5 the stored versions.
#include "schedule/model/ScheduleLists.h"

#include <optional>

namespace zq {

// "YYYY年MM月DD日 ～ YYYY年MM月DD日 (N日)" of two "YYYYMMDD" texts, the days counted inclusively;
// nothing when either is not a date.
std::optional<QString> HistoryPeriodText(const QString &StartDate, const QString &EndDate);
// "編集中の工期：" and the period of slot 0; nothing when it cannot be read.
std::optional<QString> HistoryPlanText(const TCoHisLst &List);
// The columns of a stored slot's row: number right-aligned in four characters, period (or
// "<不明>", or "<履歴データはありません>" without data), remark.
QStringList HistoryRowTexts(const TCoHisFld &Slot);
// Stores the schedule being edited (slot 0's period and period count) with Remark in Slot.
void FillHistorySlot(TCoHisLst &List, int Slot, const QString &Remark);

} // namespace zq
