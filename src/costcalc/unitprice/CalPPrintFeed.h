#pragma once
// What a 代価表 gives the cost print dialogs, which open it without a window: its unit-price
// tables, as the 単価表 page builds them, turned into print records (for the track-work estimate
// and for the cost forms), and the overhead figures of its header item.
#include "costcalc/unitprice/CalPPriceTable.h"

namespace zq::printouts {
class TSekPaPrnList_TNK;
class TSekPaPrnOptList_TNK;
struct TSekPaPrnItem_SKH;
} // namespace zq::printouts

namespace zq::unitprice {

class TCalPSheet;
struct TCalPProject;

// The names of the three overhead kinds in the project's cost rules.
std::array<QString, 3> OverheadKindNames(const TCalPProject &project, bool trackWork);
// How the 単価表 page of a loaded sheet looks in the cost calculation: its facts, header item,
// the aggregation kind of its node and the overhead names.
TCalPTableContext CostTableContext(TCalPSheet &sheet, bool trackWork);

class TCalPPrintFeed
{
public:
    TCalPPrintFeed(TCalPSheet &sheet, const TCalPTableContext &context)
        : Sheet(sheet)
        , Context(context)
    {
    }

    TCalPSheet &Sheet;
    TCalPTableContext Context;
    // The cost forms also get the construction-package tables (option "GCSTTNKSpt").
    bool PackageTables = true;

    // Adds the sheet's tables that the list lacks, numbering them on from Counter; false when
    // nothing was added (also for a revised design whose locked header kept its price).
    bool FillPriceTablePrintList(printouts::TSekPaPrnList_TNK &list, int &counter) const;
    // The same for the cost forms, with their remarks and the package tables.
    void FillPrintTables(printouts::TSekPaPrnOptList_TNK &list, int &counter) const;
    // The header item's rates, bases, excluded, target and overhead amounts.
    void FillOverheadPrintItem(printouts::TSekPaPrnItem_SKH &item) const;

private:
    bool Fillable() const;
};

} // namespace zq::unitprice
