#pragma once
// The tally part of a tree node in the three code columns of the tree table.
namespace zq {

class TMyTbl;
struct TTrObj;

// SYUKEITAIKUBN, KASETUKOUFLAG and SYUKOUSYUCODE of the current record of a tree work table.
void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node);

} // namespace zq
