#pragma once
// The rows of the general calculation sheet chooser: the 一般計算書 among a node's sheets,
// numbered in list order.
#include <QString>
#include <vector>

namespace zq {
struct TLsObj;
}

namespace zq::calcsheets {

struct TCalGChoiceRow
{
    int SheetIndex = -1; // into the caller's list
    QString Number;      // right-aligned in four characters
    QString Name;        // ブロック
    QString Block;       // ブロック区分
};

// One row per sheet whose kind is edited as a general calculation sheet (editor type 865).
std::vector<TCalGChoiceRow> CalGChoiceRows(const std::vector<const TLsObj *> &sheets);

} // namespace zq::calcsheets
