/*
 * Writes a node's tally class, temporary-works flag and tally code into the current record of a
 * tree table; an index outside its code list is written as that list's first code.
 */
#include "formula/TreeTally.h"

#include "database/DesignTables.h"
#include "database/MyTbl.h"
#include "foundation/TreeRecords.h"

namespace zq {

void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node)
{
    const auto code = [](const QStringList &codes, quint8 index) { return codes.value(index, codes.first()); };
    treeTable.SetString(trwSYUKEITAIKUBN, code(TallyClassCodes(), node.TrSyukei.Kind));
    treeTable.SetString(trwKASETUKOUFLAG, code(TemporaryWorksCodes(), node.TrSyukei.Flag));
    treeTable.SetString(trwSYUKOUSYUCODE, node.TrSyukei.Code);
}

} // namespace zq
