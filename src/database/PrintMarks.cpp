// Default print marks of a design's sheets by print pattern.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/WorkTree.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>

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
    // Walks down one level at a time, with "parents" holding the rows found on the level above.
    // For a node on level 2, the first pass collects its level 3 children and the second looks at
    // the items on level 4. A node already on level 4 skips the loop and gives false.
    std::vector<qint32> parents{node.TrNo};
    for (int level = node.TrLvl + 1; level <= 4 && !parents.empty(); ++level) {
        std::vector<qint32> next;
        for (qint32 parent : parents) {
            tree->SetRange({level, parent}, {level, parent});
            for (tree->First(); !tree->Eof(); tree->Next()) {
                tree->ReadRecord();
                // Rows with a nonzero DELCOUNT are passed over, and whatever hangs below them is
                // not visited either.
                if (tree->GetInteger(trwDELCOUNT) != 0)
                    continue;
                if (level < 4) {
                    next.push_back(tree->GetInteger(trwTREENO));
                } else {
                    // One item with this flag set settles the answer, so the rest of the tree is
                    // not read.
                    if (tree->GetFlag(trfQuantityInput) == 1)
                        return false;
                    anyItem = true;
                }
            }
        }
        parents = std::move(next);
    }
    // Still false when no item was found at all: a branch without items is not treated as
    // uncounted.
    return anyItem;
}

} // namespace

int TDbZQ::DefaultPrintMark(int kind, int pattern, int calcSheetCount, const TTrObj &node)
{
    // Without one of the three patterns there is no setting to consult, and the sheet is marked.
    if (pattern < 1 || pattern > 3)
        return 1;
    const auto byPattern = [pattern](int v1, int v2, int v3) {
        return pattern == 1 ? v1 : pattern == 2 ? v2 : v3;
    };
// Pastes the setting's name together: ZQ_PRINT_VALUE(HHT) with pattern 2 yields
// GlobalSettings.Print_HHT_02. A setting of 0 means that the sheet is printed.
#define ZQ_PRINT_VALUE(K)                                                                          \
    byPattern(GlobalSettings.Print_##K##_01, GlobalSettings.Print_##K##_02,                        \
              GlobalSettings.Print_##K##_03)
    // Set for the two summary kinds whose setting allows printing but which also depend on the
    // items below the node. The tree query is left to the end, so it runs only for them.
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
        // Value 2 prints the tally only when there is more than one general calculation sheet to
        // sum up: a count of 1 gives no mark, a count of 2 makes it a candidate.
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
    // A summary over nothing but uncounted items is left unmarked by default.
    return OnlyUncountedItemsBelow(*this, node) ? 0 : 1;
}

} // namespace zq

// ---------------------------------------------------------------- print and link marks

namespace zq {

namespace {

// The inner-cover option of a node's level (levels 0-3; none deeper).
int InnerCoverMark(const TZQRegistry &settings, int level)
{
    switch (level) {
    case 0:
        return settings.MTC_PrintHCvr_LvlI ? 1 : 0;
    case 1:
        return settings.MTC_PrintHCvr_LvlJ ? 1 : 0;
    case 2:
        return settings.MTC_PrintHCvr_LvlK ? 1 : 0;
    case 3:
        return settings.MTC_PrintHCvr_LvlL ? 1 : 0;
    default:
        return 0;
    }
}

int CountSheets(const TTrObj &node, int base)
{
    // A node without a sheet list counts as 0. Kinds are compared by their base, so variants of a
    // kind are included.
    int n = 0;
    if (node.LsList)
        for (int i = 0; i < node.LsList->Count(); ++i)
            n += SheetKindBase((*node.LsList)[i]->LsTyp) == base ? 1 : 0;
    return n;
}

// Where one kind of mark lives: the tree and sheet flags and the settings block.
struct TMarkStore
{
    int TreeFlag;
    int SheetFlag;
    QString Block;
    bool Link;
};

} // namespace

// Works in three modes. With save, the marks in the tree go to the tables and the settings block.
// Without it, pattern 0 brings the stored marks back and any other pattern works out defaults.
// Print and link marks take the same path and differ in the flags and the block named by
// TMarkStore.
void TDbZQ::SelectionMarks(IWorkTree &tree, bool save, int pattern, bool link)
{
    const TMarkStore store =
        link ? TMarkStore{trfLinkMark, slfLinkMark, QStringLiteral("%bllinksel"), true}
             : TMarkStore{trfPrintMark, slfPrintMark, QStringLiteral("%blprntsel"), false};
    OpenWorkTables();
    // The guard closes the tables on every way out, including the exception just below.
    const auto close = qScopeGuard([&] { CloseWorkTables(); });
    TXMLTag *doc = TblATW->GetXML(atwKojiSansiki);
    if (!doc)
        throw EZQError(
            QStringLiteral("作業用ファイルが壊れています。[%1]").arg(TblATW->TableName()));
    // Loading link marks only looks for the block, because its absence means that none were ever
    // stored and every row then starts at 1. In the other cases the block is created if needed; on
    // loading, that stays in memory, since the document is written back only when saving.
    TXMLNode *block = nullptr;
    if (save || !link)
        block = doc->ForceNode(doc->ForceRoot(), {store.Block});
    else
        block = doc->FindNode(doc->FindRoot(), {store.Block});
    const bool haveBlock = block != nullptr;
    TTblTRW &rows = *TblTRW;
    TTblSLW &sheets = *TblSLW;
    rows.SelectIndex(0);
    sheets.SelectIndex(0);
    TDesignNode *first = tree.GetFirstChild(nullptr);
    // Declared after the guard, so the transaction object is destroyed before the tables are
    // closed.
    TMyTransaction tx(*this);
    for (TDesignNode *n = first; n; n = NextInTree(tree, n)) {
        TTrObj *node = tree.GetTrObj(n);
        if (!node)
            continue;
        // Nodes are matched to rows by number. A node without a row has no flag to hold its mark;
        // only the first node's link mark has another place, "%firstnode" in the block.
        if (rows.FindKey({node->TrNo})) {
            rows.ReadRecord();
            if (save) {
                rows.Edit();
                rows.SetFlag(store.TreeFlag, node->TrWSlt);
                rows.Post();
            } else if (pattern != 0) {
                // Only a starting value: for print marks the count after the sheet loop replaces
                // it if the node has sheets that count.
                node->TrWSlt = 0;
            } else {
                node->TrWSlt = quint8(haveBlock ? rows.GetFlag(store.TreeFlag) : 1);
            }
        } else if (link && n == first) {
            if (save)
                doc->WriteInteger(block, node->TrWSlt, QStringLiteral("%firstnode"));
            else
                node->TrWSlt = quint8(doc->ReadInteger(block, QStringLiteral("%firstnode"), 1));
        }
        int counted = 0, marked = 0;
        const int calcSheets = CountSheets(*node, skGeneralCalc);
        for (int i = 0; node->LsList && i < node->LsList->Count(); ++i) {
            TLsObj &sheet = *(*node->LsList)[i];
            const int base = SheetKindBase(sheet.LsTyp);
            // Called only for a nonzero pattern, as the default may need a walk through the tree
            // table. The number of calculation sheets matters to the quantity tally alone, so
            // other kinds pass 0.
            const auto byDefault = [&] {
                return DefaultPrintMark(sheet.LsTyp, pattern,
                                        base == skQuantityTally ? calcSheets : 0, *node);
            };
            if (sheets.FindKey({sheet.LsNo})) {
                sheets.ReadRecord();
                if (save) {
                    sheets.Edit();
                    sheets.SetFlag(store.SheetFlag, sheet.LsWSlt);
                    sheets.Post();
                } else if (base == skSubCover) {
                    // Inner covers follow the option for the node's level on every load, whatever
                    // the pattern, so their stored flag is not read back.
                    sheet.LsWSlt = quint8(InnerCoverMark(GlobalSettings, node->TrLvl));
                } else if (pattern != 0) {
                    sheet.LsWSlt = quint8(byDefault());
                } else {
                    sheet.LsWSlt = quint8(haveBlock ? sheets.GetFlag(store.SheetFlag) : 1);
                }
            } else if (base == skOriginalSummary || base == skDesignSummary) {
                // These two summaries can occur without a row in the sheet table; their marks are
                // then kept as elements of the settings block. Link marks are stored as integers,
                // print marks as booleans, so any nonzero print mark comes back as 1.
                const QString item =
                    base == skOriginalSummary ? QStringLiteral("%am000") : QStringLiteral("%as000");
                if (save && link)
                    doc->WriteInteger(block, sheet.LsWSlt, item);
                else if (save)
                    doc->WriteBool(block, sheet.LsWSlt != 0, item);
                else if (pattern != 0)
                    sheet.LsWSlt = quint8(byDefault());
                else if (link)
                    sheet.LsWSlt = quint8(doc->ReadInteger(block, item, 1));
                else
                    sheet.LsWSlt = doc->ReadBool(block, item, true) ? 1 : 0;
            } else if (!save) {
                if (base == skSubCover)
                    sheet.LsWSlt = quint8(InnerCoverMark(GlobalSettings, node->TrLvl));
                else if (pattern != 0)
                    sheet.LsWSlt = quint8(byDefault());
                else
                    sheet.LsWSlt = 1;
            }
            // Inner covers are left out of the count, as their mark comes from an option and would
            // blur the state of the node.
            if (base != skSubCover) {
                ++counted;
                marked += sheet.LsWSlt != 0 ? 1 : 0;
            }
        }
        // A node's print mark sums up its sheets: of three counted sheets, none marked gives 0,
        // all three give 1 and two give 2 for a mixed state. Link marks belong to the node itself
        // and are left alone.
        if (!link && counted > 0)
            node->TrWSlt = marked == 0 ? 0 : marked == counted ? 1 : 2;
        tree.RepaintNode(n);
    }
    // The block is written back once, after the loop has put all its elements into the document,
    // and before the commit, so it belongs to the same transaction as the row flags.
    if (save) {
        TblATW->Edit();
        TblATW->SetXML(atwKojiSansiki, doc);
        TblATW->Post();
    }
    tx.Commit();
}

void TDbZQ::PrintSelection(IWorkTree &tree, bool save, int pattern)
{
    SelectionMarks(tree, save, pattern, false);
}

void TDbZQ::LinkSelection(IWorkTree &tree, bool save)
{
    // Pattern 0, because link marks have no print pattern: loading always brings back what was
    // stored, or 1.
    SelectionMarks(tree, save, 0, true);
}

} // namespace zq
