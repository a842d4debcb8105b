/*
 * Holds one process-wide clock function, which SetClock replaces and Now and Today read; while it
 * is empty, the system clock answers.
 */
#include "Clock.h"

namespace zq {

namespace {
std::function<QDateTime()> &ClockSource()
{
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

QDateTime Now()
{
    return ClockSource() ? ClockSource()() : QDateTime::currentDateTime();
}
QDate Today()
{
    return Now().date();
}
void SetClock(std::function<QDateTime()> clock)
{
    ClockSource() = std::move(clock);
}

} // namespace zq
