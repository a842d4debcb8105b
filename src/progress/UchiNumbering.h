#pragma once
// The breakdown sheets (内訳書) of the progress-quantity table: every 細別 row with 内訳 rows gets
// a sheet numbered 1, 2, 3 ... per top node of the progress tree, captioned "第n号内訳書" in
// full-width characters.
#include "controls/VstTree.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace zq::progress {

struct TSBObj;

// A list sorted by a key: Find remembers where its binary search stopped, and AddEntry(false)
// inserts there, so a failed search followed by an insertion keeps the order.
template <class Item, class Key, auto KeyOf> class TSortedList
{
public:
    Item *Find(const Key &key) const
    {
        const auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                                         [](const auto &p, const Key &k) { return KeyOf(*p) < k; });
        m_last = it - m_items.begin();
        return it != m_items.end() && !(key < KeyOf(**it)) ? it->get() : nullptr;
    }
    Item &AddEntry(bool append)
    {
        const auto at =
            append || m_last > m_items.size() ? m_items.end() : m_items.begin() + qsizetype(m_last);
        return **m_items.insert(at, std::make_unique<Item>());
    }
    template <class Less> void Sort(Less less)
    {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&less](const auto &a, const auto &b) { return less(*a, *b); });
    }
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    Item &operator[](int i) const { return *m_items[size_t(i)]; }

private:
    std::vector<std::unique_ptr<Item>> m_items;
    mutable size_t m_last = 0;
};

struct TPTrNoItem
{
    qint32 PTrNo = 0;     // TREENO of the top node
    qint32 Seq = 0;       // 1, 2, 3 ... as the top nodes are first met
    qint32 UchiCount = 0; // breakdown sheets numbered so far under it
};
inline qint32 PTrNoKey(const TPTrNoItem &i)
{
    return i.PTrNo;
}
using TPTrNoList = TSortedList<TPTrNoItem, qint32, PTrNoKey>;

struct TUchiSBItem
{
    const TSBObj *Row = nullptr; // the 細別 row
    qint32 UchiNo = 0;           // 0 without 内訳 rows
    qint32 Seq = 0;              // 1, 2, 3 ... in grid order
    // The 内訳 rows in grid order, then one nullptr for the total line.
    std::vector<const TSBObj *> Rows;
};
qint32 UchiSBKey(const TUchiSBItem &i);
class TUchiSBList : public TSortedList<TUchiSBItem, qint32, UchiSBKey>
{
public:
    // The item of a 細別 row record, nullptr when it has none.
    TUchiSBItem *FindRow(const TSBObj &row) const;
};

struct TUchiNoItem
{
    QString Key;                                       // UchiSheetKey
    qint32 PTrSeq = 0;                                 // Seq of the top node
    qint32 UchiNo = 0;                                 // number within the top node
    const TSBObj *SBRow = nullptr;                     // the 細別 row
    const std::vector<const TSBObj *> *Rows = nullptr; // the 細別 item's rows (not owned)
    qint32 RowsPerPage = 0;                            // set by the report writer
    qint32 PageBreak = 1;                              // set by the report writer
};
inline QString UchiNoKey(const TUchiNoItem &i)
{
    return i.Key;
}
using TUchiNoList = TSortedList<TUchiNoItem, QString, UchiNoKey>;

// "第n号内訳書" in full-width characters (12 gives 第１２号内訳書).
QString UchiSheetCaptionNo(int number);
QString UchiSheetCaption(const TUchiSBItem &item);
// The MD5 text of the document whose root holds "TrNo" with the 細別's item number.
QString UchiSheetKey(const TUchiSBItem &item);
// TREENO of the top node above a row's node (a top node named 共通仮設費 gives way to its
// previous sibling); 0 when none.
qint32 PTrNoOfNode(const TVstNode *node);

// A data row of the table as the numbering walks it.
struct TUchiRowRef
{
    const TVstNode *Node = nullptr;
    TSBObj *Obj = nullptr;
};

struct TUchiNumbering
{
    TPTrNoList PTrNoList;
    TUchiNoList UchiNoList;
    TUchiSBList UchiSBList;
    // The three lists rebuilt from the rows in grid order; each 細別 record gets its PTrNo.
    void Number(const std::vector<TUchiRowRef> &rows);
    // The breakdown-sheet number of a 細別 row, 0 for none.
    int UchiNoOf(const TSBObj &row) const;
};

} // namespace zq::progress
