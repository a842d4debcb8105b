#pragma once
// Brings a 代価表 opened without a window up to a new application date and construction
// district, as the recalculation run and the batch update do: each item's master date, place,
// names, 規格 and units from the names master and its prices; a composite whose productivity
// standard changed version has its stored answers carried over to the new version (or, when they
// do not carry over whole, loses its rows and asks for its conditions again) and is rebuilt.
#include "foundation/ZQTypes.h"

#include <QString>
#include <functional>

namespace zq {
struct TFSekoChikuItem;
}
namespace zq::calcsheets {
class TSbtItem;
}

namespace zq::unitprice {

class TCalPServices;
class TCalPWork;

class TCalPMasterRefresh
{
public:
    explicit TCalPMasterRefresh(TCalPServices &services)
        : Services(services)
    {
    }

    TCalPServices &Services;
    // Carries the item's stored answers over from the standard starting at OldStart to the one
    // starting at NewStart; the lowest similarity used (100: all carried over whole, or none
    // stored). Without it no answer carries over.
    std::function<Extended(calcsheets::TSbtItem &item, const QString &newStart,
                           const QString &oldStart)>
        RemapAnswers;

    // Date "YYYYMMDD". Saves the sheet when anything changed and says so.
    bool RefreshMasterPrices(const QString &date, const TFSekoChikuItem &district);
};

// The refresh of a sheet opened without a window, with the answer remapping of the masters.
bool RefreshMasterPrices(TCalPWork &work, const QString &date, const TFSekoChikuItem &district);

} // namespace zq::unitprice
