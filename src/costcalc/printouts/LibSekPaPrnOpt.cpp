/*
 * Holds the default names of the print kinds and the ordering of registered unit prices, where the
 * list's general sort is given a callback that compares two rows and swaps them.
 */
#include "costcalc/printouts/LibSekPaPrnOpt.h"

#include "foundation/Cp932.h"

namespace zq::printouts {

const std::array<QString, 8> TPrnOptType_Str = {QStringLiteral("鏡"),
                                                QStringLiteral("設計内訳書"),
                                                QStringLiteral("単価表"),
                                                QStringLiteral("登録単価"),
                                                QStringLiteral("工場管理費内訳"),
                                                QStringLiteral("共通仮設費内訳"),
                                                QStringLiteral("現場管理費内訳"),
                                                QStringLiteral("一般管理費等内訳")};

namespace {

// The first field that differs decides; rows differing only in price or remark compare as 0. Code
// "A10" comes before "A2", because the byte of 1 is lower than that of 2.
int CompareRegistered(const TSekPaPrnOptItem_TRK &a, const TSekPaPrnOptItem_TRK &b)
{
    for (const auto field :
         {&TSekPaPrnOptItem_TRK::Code, &TSekPaPrnOptItem_TRK::Name, &TSekPaPrnOptItem_TRK::Kikaku,
          &TSekPaPrnOptItem_TRK::Tani, &TSekPaPrnOptItem_TRK::TorokuYM})
        if (const int c = Cp932Compare(a.*field, b.*field); c != 0)
            return c;
    return 0;
}

} // namespace

void TSekPaPrnOptList_TRK::Sort()
{
    TListObject::Sort([](auto &list, int i, int j) {
        // Only a strictly smaller row is moved forward, so equal rows are not exchanged.
        if (CompareRegistered(*list.GetItem(j), *list.GetItem(i)) < 0) {
            list.Exchange(i, j);
            return true;
        }
        return false;
    });
}

} // namespace zq::printouts
