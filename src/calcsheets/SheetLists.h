#pragma once
// Small lists of the formula-sheet editors: the head records of the book's pages, per-row data
// of the general calculation sheet's grids, and the print book's page entries.
#include "foundation/LibList.h"

#include <array>

namespace zq {
class TVstNode;
struct TLsObj;
} // namespace zq

namespace zq::calcsheets {

class TSbtItem;

// The head record of one page of the editor's book.
struct TSheetHead
{
    std::array<quint8, 14> HeadItems{}; // display and print states of the page head's items
    qint32 PageType = 0;
    qint32 CursorCol = 0;
    qint32 CursorRow = 0;
};

class TSheetLst : public TListObject<TSheetHead>
{
public:
    TSheetHead *AddNew() override;
};

struct TRowObjC
{
    qint32 Value = 0;
};

class TRowObjCList : public TListObject<TRowObjC>
{
public:
    TRowObjC *AddNew() override;
};

struct TRowObjL
{
    qint32 First = -1;
    qint32 Second = 1;
};

class TRowObjLList : public TListObject<TRowObjL>
{
public:
    TRowObjL *AddNew() override;
};

// A page of the print book: the page's sheet header, the tree node of an item and the item.
struct TPrnObj
{
    const TLsObj *Sheet = nullptr;
    TVstNode *Node = nullptr;
    TSbtItem *Item = nullptr;
};

class TPrnObjLst : public TListObject<TPrnObj>
{
public:
    TPrnObj *AddNew() override;
};

} // namespace zq::calcsheets
