#pragma once
// The tally part of a tree node (tally class, temporary-works item, main work type) and its
// three code columns of the tree table.
#include <QString>

namespace zq {

class TMyTbl;
struct TFTrDruvoItem;
struct TTrObj;

// Index of the code among the tally classes "00".."03" and the temporary-works items; 0 when
// absent or empty.
void ParseTallyClasses(const QString &tallyClass, const QString &temporaryWorks,
                       const QString &mainWorkType, TFTrDruvoItem &part);
// SYUKEITAIKUBN, KASETUKOUFLAG and SYUKOUSYUCODE of the current record of a tree work table.
void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node);

} // namespace zq
