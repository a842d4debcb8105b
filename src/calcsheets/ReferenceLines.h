#pragma once
// What the reference view shows of an item: its current lines and row objects, with the lines
// of its old rows that differ from their counterparts placed beside them.
#include <QString>
#include <vector>

namespace zq::calcsheets {

class TRowList;
class TObjItem;

struct TRefViewItem
{
    QString Text;
    bool Old = false;           // an old line, shown in red
    TObjItem *Object = nullptr; // a row object's placeholder (no text)
    int RowIndex = -1;
};

struct TRefViewLines
{
    std::vector<TRefViewItem> Items;
    int CaretItem = -1; // the item of the editor's caret line; -1 when there are no items
};

class TDiffNList;

// The formula lines of old rows for a comparison with the current ones; another row object only
// takes a line number.
void AddOldRowLines(TDiffNList &list, const TRowList &oldRows);

// OldFirst: an old line stands before the current line at its place (the option of the number
// position is 0), else after it. CaretLine: the editor's caret line, from 0.
TRefViewLines ReferenceLines(const TRowList &rows, const TRowList *oldRows, bool oldFirst,
                             int caretLine);

} // namespace zq::calcsheets
