#include "formula/TreeTally.h"

#include "database/DesignTables.h"
#include "database/MyTbl.h"
#include "foundation/TreeRecords.h"

#include <array>

namespace zq {

namespace {
const std::array<const char *, 4> kTallyClasses{"00", "01", "02", "03"};
const std::array<const char *, 11> kTemporaryWorks{"000", "003", "100", "101", "102", "104",
                                                   "105", "106", "107", "108", "109"};

template <size_t N> quint8 IndexOf(const std::array<const char *, N> &codes, const QString &code)
{
    const QString trimmed = code.trimmed();
    for (size_t i = 0; i < N; ++i)
        if (trimmed == QLatin1String(codes[i]))
            return quint8(i);
    return 0;
}

template <size_t N> QString CodeAt(const std::array<const char *, N> &codes, quint8 index)
{
    return QLatin1String(codes[index < N ? index : 0]);
}
} // namespace

void ParseTallyClasses(const QString &tallyClass, const QString &temporaryWorks,
                       const QString &mainWorkType, TFTrDruvoItem &part)
{
    part.Kind = IndexOf(kTallyClasses, tallyClass);
    part.Flag = IndexOf(kTemporaryWorks, temporaryWorks);
    part.Code = mainWorkType;
}

void WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node)
{
    treeTable.SetString(trwSYUKEITAIKUBN, CodeAt(kTallyClasses, node.TrSyukei.Kind));
    treeTable.SetString(trwKASETUKOUFLAG, CodeAt(kTemporaryWorks, node.TrSyukei.Flag));
    treeTable.SetString(trwSYUKOUSYUCODE, node.TrSyukei.Code);
}

} // namespace zq
