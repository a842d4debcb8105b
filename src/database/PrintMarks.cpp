// Default print marks of a design's sheets by print pattern.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

namespace zq {

namespace {

// Whether Node has items (level 4) below it and none of them counts in the summaries (flag 8).
bool OnlyUncountedItemsBelow(TDbZQ &db, const TTrObj &node)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(1);
    bool anyItem = false;
    std::vector<qint32> parents{node.TrNo};
    for (int level = node.TrLvl + 1; level <= 4 && !parents.empty(); ++level) {
        std::vector<qint32> next;
        for (qint32 parent : parents) {
            tree->SetRange({level, parent}, {level, parent});
            for (tree->First(); !tree->Eof(); tree->Next()) {
                tree->ReadRecord();
                if (tree->GetInteger(trwDELCOUNT) != 0)
                    continue;
                if (level < 4) {
                    next.push_back(tree->GetInteger(trwTREENO));
                } else {
                    if (tree->GetFlag(trfQuantityInput) == 1)
                        return false;
                    anyItem = true;
                }
            }
        }
        parents = std::move(next);
    }
    return anyItem;
}

} // namespace

int TDbZQ::DefaultPrintMark(int kind, int pattern, int calcSheetCount, const TTrObj &node)
{
    if (pattern < 1 || pattern > 3)
        return 1;
    const auto byPattern = [pattern](int v1, int v2, int v3) {
        return pattern == 1 ? v1 : pattern == 2 ? v2 : v3;
    };
#define ZQ_PRINT_VALUE(K)                                                                          \
    byPattern(GlobalSettings.Print_##K##_01, GlobalSettings.Print_##K##_02,                        \
              GlobalSettings.Print_##K##_03)
    bool candidate = false;
    switch (SheetKindBase(kind)) {
    case skCover:
        return ZQ_PRINT_VALUE(HHT) == 0 ? 1 : 0;
    case skContents:
        return ZQ_PRINT_VALUE(HMT) == 0 ? 1 : 0;
    case skCommonCalc:
        return ZQ_PRINT_VALUE(HFT) == 0 ? 1 : 0;
    case skOriginalSummary:
        return ZQ_PRINT_VALUE(AM0) == 0 ? 1 : 0;
    case skDesignSummary:
        return ZQ_PRINT_VALUE(AS0) == 0 ? 1 : 0;
    case skGeneralCalc:
        return ZQ_PRINT_VALUE(CGG) == 0 ? 1 : 0;
    case skUnitQuantityCalc:
        return ZQ_PRINT_VALUE(CUU) == 0 ? 1 : 0;
    case skPriceBreakdown:
        return ZQ_PRINT_VALUE(CPD) == 0 ? 1 : 0;
    case skWorkTypeSummary:
        candidate = ZQ_PRINT_VALUE(AK0) == 0;
        break;
    case skQuantityTally: {
        const int value = ZQ_PRINT_VALUE(SG0);
        candidate = value == 0 || (value == 2 && calcSheetCount > 1);
        break;
    }
    default:
        return 1;
    }
#undef ZQ_PRINT_VALUE
    if (!candidate)
        return 0;
    return OnlyUncountedItemsBelow(*this, node) ? 0 : 1;
}

} // namespace zq
