#pragma once
// The common calculation sheet's own parts, free of widgets: its single row page, and the
// variables it hands to the other sheets of the design ("%blvar" of its "%blcalc") with the
// comparison that tells the store whether variables were added or removed and changed.
#include "sheetgrid/SheetStart.h"

#include <QString>
#include <functional>

namespace zq {
class TBook;
class TRPItems;
class TXMLTag;
struct TLsObj;
struct TSheetHead;
} // namespace zq

namespace zq::calcsheets {

// Builds the page of page type 2 into both books: five columns (区分 hidden, 種別, 算式, 数量 and
// 単位), a heading row of 18 points over a row of 24; Head becomes the page's head record.
TSheetPair BuildCommonPage(TBook &workBook, TBook &footBook, const TLsObj &sheet,
                           zq::TSheetHead &head);
// The names of a row page's second column and the headings of its second and third.
struct TRowPageNames
{
    QString Name;
    QString NameHeading;
    QString FormulaHeading;
};
// The columns, heading row and template row of a row page (page types 2 and 5) on Work and
// its Foot, as BuildCommonPage lays them out; the general calculation sheet's pages name their
// second column otherwise.
void ArrangeRowPage(TSheet &work, TSheet &foot, const TRowPageNames &names);
// The heading row's 数量 and 単位 cells as one, as the page and stored layouts want it.
void MergeQuantityHeading(TSheet &page);

// Whether a variable of the engine came from elsewhere (another sheet, an Excel link): such a
// variable is not the sheet's own and is not handed on.
using TLinkedName = std::function<bool(const QString &name)>;

struct TVariableChange
{
    bool Added = false;   // a variable of the sheet that the stored list lacks
    bool Changed = false; // a stored variable now missing, or with another value or rounding
    bool operator==(const TVariableChange &) const = default;
};

// Compares the variables stored in Doc with the engine's own ones (Current, sorted by name).
TVariableChange CompareSheetVariables(const TXMLTag &doc, TRPItems &current,
                                      const TLinkedName &linked);
// Replaces "%blvar" under "%blcalc" by one "%clval" per own variable of Current: a CSV line with
// every field quoted (name, value, rounding kind index, digits).
void WriteSheetVariables(TXMLTag &doc, const TRPItems &current, const TLinkedName &linked);

} // namespace zq::calcsheets
