#pragma once
// The dialogs the item commands of the unit-price sheet open, as replaceable calls: the editor
// puts the real windows in place, tests their own answers.
#include "calcsheets/SbtItem.h"
#include "calcsheets/SheetSettings.h"
#include "costcalc/unitprice/ZryEdit.h"
#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "formula/rules/TankaList.h"

#include <functional>
#include <optional>

namespace zq {
class TVstNode;
}

namespace zq::unitprice {

struct TCalPItemDialogs
{
    // The master search for the new item at Node: fills Zry on a choice and gives the price date
    // the search used (empty when it has none); false when nothing was chosen.
    std::function<bool(TVstNode *node, calcsheets::TZryObj &zry, QString &priceYmd)> Search;
    // 登録単価選択 on Zry with the price list, caption suffix and date; the modal result.
    std::function<int(calcsheets::TZryObj &zry, TFYTankaList &list, const QString &caption,
                      const QString &date)>
        PickRegistered;
    // The material row editor on the item in the mode.
    std::function<TZryEditResult(calcsheets::TSbtItem &item, TZryEditMode mode)> EditRow;
    // 標準図集検索: the chosen drawing, none on cancel.
    std::function<std::optional<calcsheets::TTanRefChoice>()> StandardDrawing;
};

} // namespace zq::unitprice
