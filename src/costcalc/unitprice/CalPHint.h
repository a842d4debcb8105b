#pragma once
// The price hint of the 単価表 page: what a row's item is priced from (its code's label, the
// corrections that apply, the master date) or, on an overhead row, how its amount is made.
#include "costcalc/unitprice/CalPItemLook.h"

#include <QString>

namespace zq::unitprice {

struct TCalPHintFacts
{
    int SystemClass = 0;
    bool Revised = false;
    bool TrackWork = false;
};

// The hint of an item row whose 規格 cell shows RowKika; CodeLabel is the code's label.
QString ItemHintText(const TCalPHintFacts &facts, const TSbtItem &item, const QString &codeLabel,
                     const QString &rowKika);
// The hint of the overhead row of kind 0, 1 or 2 named KindName, from the header's figures.
QString OverheadHintText(int kind, const QString &kindName, const TSbtItem &header);

} // namespace zq::unitprice
