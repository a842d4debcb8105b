#pragma once
// Two small sorted look-up lists: CSV line texts to codes (to recognise the header lines of an
// imported file), and keys to the tree node and document element of a tree being rebuilt
// level by level.
#include "foundation/LibList.h"

#include <QString>

namespace zq {

class TDesignNode;
class TXMLNode;

struct TPCSVItem
{
    int Code = 0;
    QString Text; // a whole CSV line
};

class TPCSVList : public TFindOrderList<TPCSVItem>
{
public:
    // A cleared item, appended or inserted where the last search ended.
    TPCSVItem *AddNew(bool Append) { return NewItem(Append); }
    using TListObject<TPCSVItem>::AddNew;
    // Appends an item.
    TPCSVItem *AddPair(int Code, const QString &Text);
    // Ascending by text (CP932 byte order).
    void Sort();
    // The item of that text, or nullptr; the list must be sorted.
    TPCSVItem *Find(const QString &Text);
};

// One level or number of a tree being rebuilt: where its latest node and element are.
struct TTrNodeItem
{
    qint32 Number = 0;
    qint32 Level = 0;
    TDesignNode *Node = nullptr; // not owned
    TXMLNode *Element = nullptr; // not owned
};

// Kept in the order of the one key its user searches by: each new entry goes in with
// AddNew(false) right after an unsuccessful search by that key.
class TTrNodeList : public TFindOrderList<TTrNodeItem>
{
public:
    TTrNodeItem *AddNew(bool Append) { return NewItem(Append); }
    using TListObject<TTrNodeItem>::AddNew;
    TTrNodeItem *FindByNumber(qint32 Number);
    TTrNodeItem *FindByLevel(qint32 Level);
    // FindByLevel, and when absent a new entry of that level at its place.
    TTrNodeItem *ForceLevel(qint32 Level);
};

} // namespace zq
