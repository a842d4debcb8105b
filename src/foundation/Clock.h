#pragma once
// "Now" and "today" through one replaceable source, so results that depend on the date can be
// tested.
#include <QDate>
#include <QDateTime>
#include <functional>

namespace zq {

QDateTime Now();
QDate Today();
// Replaces the clock (an empty function restores the system clock).
void SetClock(std::function<QDateTime()> clock);

} // namespace zq
