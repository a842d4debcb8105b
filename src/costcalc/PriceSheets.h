#pragma once
// The live 代価表 sheets of a tree node in the work tables.
#include <QtGlobal>
#include <vector>

namespace zq {

class TTblSLW;

// The sheet numbers, in index order, of the undeleted 代価表 sheets of tree row TreeNo; Sheets
// must be on its tree index (index 1).
std::vector<qint32> LivePriceSheets(TTblSLW &sheets, qint32 treeNo);

} // namespace zq
