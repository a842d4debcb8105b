/*
 * Draws from the installed function or, without one, from Qt's global generator; ranges of 1 or
 * less answer 0 without asking either.
 */
#include "Random.h"

#include <QRandomGenerator>

namespace zq {

namespace {
std::function<int(int)> &Source()
{
    static std::function<int(int)> source;
    return source;
}
} // namespace

int RandomInt(int range)
{
    if (range <= 1)
        return 0;
    if (Source())
        return Source()(range);
    return int(QRandomGenerator::global()->bounded(range));
}

void SetRandomSource(std::function<int(int range)> source)
{
    Source() = std::move(source);
}

} // namespace zq
