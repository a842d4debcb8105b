/*
 * Keeps one process-wide opener that SetZryRefOpener installs and OpenZryRef calls, so the
 * installation has to come before the first search.
 */
#include "calcsheets/ZryRefService.h"

#include "foundation/ZQTypes.h"

namespace zq::calcsheets {

namespace {

TZryRefOpener &Opener()
{
    static TZryRefOpener opener;
    return opener;
}

} // namespace

void SetZryRefOpener(TZryRefOpener opener)
{
    Opener() = std::move(opener);
}

TZryRefResult OpenZryRef(const TZryRefRequest &request)
{
    if (!Opener())
        throw EZQError(QStringLiteral("単価検索を開けません。"));
    return Opener()(request);
}

} // namespace zq::calcsheets
