/*
 * Gathers the prices of one code into the caller's list, turns that list into view rows and finds
 * the row to focus. RegisteredPriceRows keeps the list's order, so the index from RequestRow is
 * valid for both.
 */
#include "costcalc/unitprice/ZryRefYF.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "costcalc/unitprice/RegisteredPrices.h"
#include "costcalc/unitprice/ZryRefY.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/LibNumber.h"

namespace zq::unitprice {

void FillRegisteredPriceList(TFYTankaList &list, const TVstNode *node, const TFYTankaItem &request,
                             const std::vector<TFYTankaItem> &registered)
{
    // The list is emptied even without a node; in that case the registered prices are not added
    // either.
    list.Clear();
    if (!node)
        return;
    // The walk starts at the view's first node, so Node serves to reach its tree and its own
    // position does not matter.
    for (const TVstNode *n = node->View()->GetFirst(); n; n = n->GetNext()) {
        const auto *item = n->DataAs<calcsheets::TSbtItem>();
        if (!item || item->ISlt != 1 || !IsPricedCode(item->Sub.Code) ||
            item->Sub.Code != request.Code)
            continue;
        list.AddItem(item->Sub.Code, item->Sub.mstymd, item->Sub.Name, item->Sub.Kika,
                     item->Sub.Tani, 0, StrToFloatSafe(item->Tanka[0].InpTnk));
    }
    for (const TFYTankaItem &price : registered)
        list.AddItem(price.Code, price.Ymd, price.Name, price.Kika, price.Tani, 0, price.InpTanka);
}

std::vector<TYListRow> RegisteredPriceRows(const TFYTankaList &list)
{
    std::vector<TYListRow> rows;
    for (const auto &e : list)
        rows.push_back(
            {MonthCaption(e->Ymd), e->Code, e->Name, e->Kika, e->Tani, YenText(e->InpTanka)});
    return rows;
}

int RequestRow(const TFYTankaList &list, const TFYTankaItem &request)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TFYTankaItem &e = *list[i];
        // All five fields must agree, and the first such entry wins.
        if (e.Code == request.Code && e.Ymd == request.Ymd && e.Name == request.Name &&
            e.Kika == request.Kika && e.Tani == request.Tani)
            return i;
    }
    return list.Count() > 0 ? 0 : -1;
}

} // namespace zq::unitprice
