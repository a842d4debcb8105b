// Incomplete marks of sheets and tree nodes re-derived from the stored rows, the quantities of
// the sheets rolled up into the tree items, and the search for sheets needing recalculation.
#include "database/IncompleteMarks.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/RowBuffers.h"
#include "database/TreeNodeRecords.h"
#include "database/WorkTree.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <unordered_set>

namespace zq {

namespace {

// Works out, from the rows below a sheet or node, whether it still lacks input, and carries that
// result upward. RefreshIncompleteMarks drives it: the edited sheet is rechecked first, the tally
// sheet and quantities follow, then the node and its ancestors. Each stage reads what the one
// before it left, partly in the tables and partly in bit 4 of the in-memory sheet and node
// records, so the order matters and both copies are updated together. The row-counting rules sit
// in one struct that stored tables and editor buffers share. Other entry points retotal items or
// flag rows for recalculation inside a transaction of their own.
constexpr int kQuantityClass = 0x30000;
constexpr int kPriceGroup = 0xA0000;
constexpr int kUnitRowLinked = 25; // unit-quantity rows: the figure row has a linked figure

// Table access for one public operation, bound on construction to the current work number and the
// database's formula services. The pooled tables below are borrowed from its tool, so it is
// declared before them and outlives them.
struct TWork
{
    explicit TWork(TDbZQ &db)
        : tool(&db)
    {
        tool.SetWorkNo(db.WorkId());
        tool.Formula = db.FormulaServices.get();
    }
    TDbTblTool tool;
};

// Takes the common field interface, so the same test serves a stored row and a row in an editor's
// buffer.
bool RowFlagged(TMyFieldAccess &row)
{
    return row.GetFlag(rfIncomplete) == 1 || row.GetFlag(rfError) == 1 ||
           row.GetFlag(rfNeedsRecalc) == 1;
}

// Bit 4 of a mark byte is the in-memory twin of the stored incomplete flag; the other bits are
// kept. For example 1 becomes 5 when switched on, and 5 becomes 1 when switched off.
void SetBit(quint8 &marks, bool on)
{
    marks = quint8(on ? (marks | 4) : (marks & ~4));
}

// Drops the stored print page setup of the sheet row the table stands on.
void DropPageSetup(TTblSLW &sheet)
{
    TXMLTag *doc = sheet.GetXML(slwSUMLISTSANSIKI);
    if (!doc ||
        !doc->FindNode(doc->FindRoot(), {QStringLiteral("%bltpna"), QStringLiteral("%prnpgset")}))
        return;
    // The early return above means a sheet without a stored page setup is not written at all; here
    // the changed document goes back into the row between Edit and Post.
    doc->DeleteNode(doc->FindRoot(), {QStringLiteral("%bltpna"), QStringLiteral("%prnpgset")});
    sheet.Edit();
    sheet.SetXML(slwSUMLISTSANSIKI, doc);
    sheet.Post();
}

// Finds the sheet by number first; a number with no row is passed over silently.
void DropPageSetup(TDbTblTool &tool, qint32 sumListNo)
{
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (sheets->FindKey({sumListNo})) {
        sheets->ReadRecord();
        DropPageSetup(*sheets);
    }
}

// The live sheets of a node (CONNECTFLAG 0), in order: number, kind and the flags asked for.
struct TSheetRow
{
    qint32 No;
    int Kind;
    bool Incomplete;
    bool Answers; // flag 22
    bool Deduction;
    Extended Quantity;
};

// Reads the rows through index 1 with the key pair (0, tree number). The result is a copy, so
// callers can edit the same sheets while walking it, but flags changed afterwards do not show in
// it. With calcOnly, sheets of other than calculation kinds are left out.
std::vector<TSheetRow> LiveSheets(TDbTblTool &tool, qint32 treeNo, bool calcOnly = false)
{
    std::vector<TSheetRow> out;
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(1);
    sheets->SetRange({0, treeNo}, {0, treeNo});
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        if (sheets->GetInteger(slwDELCOUNT) != 0 ||
            (calcOnly && !IsCalcSheetKind(SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN)))))
            continue;
        out.push_back(
            {sheets->GetInteger(slwSUMLISTNO), SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN)),
             sheets->GetFlag(slfIncomplete) == 1, sheets->GetFlag(slfEstimateAnswers) == 1,
             sheets->GetSmallint(slwSUMLISTKOJO) == 1, sheets->GetFloat(slwSUMLISTNUM1)});
    }
    return out;
}

// Flag 4 of a sheet; Missing when the sheet does not exist.
bool SheetIncomplete(TDbTblTool &tool, qint32 no, bool missing)
{
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!sheets->FindKey({no}))
        return missing;
    sheets->ReadRecord();
    return sheets->GetFlag(slfIncomplete) == 1;
}

// A general calculation sheet takes its mark from the sheets it is drawn from.
bool LinkedSheetsIncomplete(TDbTblTool &tool, int kind, TXMLTag *doc)
{
    // Without a stored document there are no links to follow, and the sheet is then judged by its
    // rows alone.
    if (!doc)
        return false;
    TXMLNode *block = doc->FindNode(doc->FindRoot(), {QStringLiteral("%blcalc")});
    const auto no = [&](const char *name) {
        return doc->ReadInteger(block, QString::fromLatin1(name), 0);
    };
    if (SheetKindVariant(kind) == 0)
        return block && SheetIncomplete(tool, no("%cgf0"), false);
    // This variant needs its link block: a missing one counts as incomplete, and testing for it
    // before the last two lookups keeps them from reading through a null block. The sheet under
    // %cgf0 may be absent, whereas an absent %cge0 or %cgc0 sheet makes the mark true.
    if (SheetKindVariant(kind) == 0x100)
        return (block && SheetIncomplete(tool, no("%cgf0"), false)) || !block ||
               SheetIncomplete(tool, no("%cge0"), true) || SheetIncomplete(tool, no("%cgc0"), true);
    return false;
}

// True means the sheet has too few rows for its kind. The count argument is the figure from
// TBlankCount::Count, which respects page breaks, while items and units are plain totals.
bool CountRuleBreaks(int base, int count, int items, int units)
{
    switch (base) {
    case skCover:
    case skSubCover:
    case skCommonCalc:
    case skContents:
    case skSubCoverPage:
    case skCommonCalcPage:
    case skGeneralCalcE: // the statement is drawn from the items of its sheet
    case skFreeForm:
        return false;
    // Averaging takes at least two rows, so one row gives 1 < 2 and the sheet stays incomplete.
    case skAvgSectionVolume:
    case skAvgDistanceVolume:
    case skAvgWidthArea:
    case skAvgSlopeArea:
    case skAvgDistanceArea:
        return count < 2;
    // These kinds test the plain row total, so an empty stretch before a page break does not make
    // them incomplete.
    case skSteelCalc:
    case skRebarCalc:
        return items < 1;
    // What matters here is picked unit-quantity rows; calculation rows do not help to complete
    // these kinds.
    case skUnitQuantityCalc:
    case skPriceBreakdown:
        return units < 1;
    default:
        return count < 1;
    }
}

// A sheet's live rows counted as its blank mark needs them, whether read from the tables or
// from an editor's buffers.
struct TBlankCount
{
    int Items = 0;
    // Rows since the last page break; reset to zero whenever a break is met.
    int Run = 0;
    // The shortest run closed by a page break so far. It starts at INT_MAX so that the first
    // closed run replaces it.
    int Runs = INT_MAX;
    int Units = 0;
    int QuantityItems = 0; // general-calculation rows of items with quantity input
    int Others = 0;        // and of items without
    bool BreakMet = false;
    bool Flagged = false;

    // A live calculation row of the sheet's own rows; free-form rows do not count.
    void Row(TMyFieldAccess &row)
    {
        // Returning here also skips the flag test below, so an error on a free-form row does not
        // mark the sheet.
        if (SheetKindBase(SheetKindFromCode(row.GetString(clwCALCLISTKUBN))) == skFreeForm)
            return;
        // A break row closes the current run and is not itself an item. With three rows, a break,
        // one row and a break, Items is 4 but Runs is min(3, 1) = 1, so an averaging sheet is
        // still incomplete.
        if (row.GetFlag(rfPageBreak) == 1) {
            BreakMet = true;
            Runs = std::min(Runs, Run);
            Run = 0;
        } else {
            Item();
        }
        // Break rows reach this line too, so a flagged break marks the sheet.
        Flagged = Flagged || RowFlagged(row);
    }
    void Item()
    {
        ++Items;
        ++Run;
    }
    // A live unit-quantity row: the figure row (order 0) only by its own mark, the others
    // when picked.
    void UnitRow(TMyFieldAccess &row)
    {
        // An error or recalculation flag on the figure row is not looked at here, and the row does
        // not add to Units. Other rows that are not picked neither count nor flag.
        if (row.GetInteger(tlwTANSLISTORDER) == 0) {
            Flagged = Flagged || row.GetFlag(rfIncomplete) == 1;
        } else if (row.GetSmallint(tlwSENTAKUSIGN) != 0) {
            ++Units;
            Flagged = Flagged || RowFlagged(row);
        }
    }
    int Count() const
    {
        // When none of the items takes quantity input, their mere presence is enough: two such
        // items give 2. One item with quantity input changes that: if its answer is blank, Items
        // stays 0 and the count is 0 however many others there are.
        if (QuantityItems == 0 && Others > 0)
            return Others;
        return BreakMet ? Runs : Items;
    }
    bool Incomplete(int base) const
    {
        return Flagged || CountRuleBreaks(base, Count(), Items, Units);
    }
};

// Re-derives one sheet's incomplete mark (and a price sheet's linked-figure mark) from its rows.
void RecheckSheet(TDbTblTool &tool, TLsObj &entry)
{
    // The sheet is found by the entry's number, and nothing changes when it has no row. The result
    // goes to the stored flag, and to the entry's mark that the node's check reads afterwards.
    TPooledTable<TTblSLW> sheet(tool, std::nullopt, true);
    sheet->SelectIndex(0);
    if (!sheet->FindKey({entry.LsNo}))
        return;
    sheet->ReadRecord();
    // Done before the mark is worked out and whether or not it changes, so a recheck discards the
    // page setup each time.
    DropPageSetup(*sheet);
    const int kind = SheetKindFromCode(sheet->GetString(slwSUMLISTKUBN));
    const int base = SheetKindBase(kind);
    const qint32 treeNo = sheet->GetInteger(slwTREENO);
    bool incomplete = false;
    // A common calculation sheet keeps the mark it already has, because no row count is demanded
    // of that kind; its rows can still add a flag when the stored mark is clear.
    if (base == skCommonCalc)
        incomplete = sheet->GetFlag(slfIncomplete) == 1;
    else if (base == skGeneralCalc)
        incomplete = LinkedSheetsIncomplete(tool, kind, sheet->GetXML(slwSUMLISTSANSIKI));

    TBlankCount counted;
    // A mark that is already set cannot be cleared by the rows, so reading them would be wasted.
    if (!incomplete) {
        TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
        TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
        tree->SelectIndex(0);
        rows->SelectIndex(1);
        rows->SetRange({entry.LsNo}, {entry.LsNo});
        // Stops at the first flagged row. The counts are then partial, which does no harm because
        // Flagged alone decides the result.
        for (rows->First(); !rows->Eof() && !counted.Flagged; rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(clwDELCOUNT) != 0)
                continue;
            const int rowKind = SheetKindBase(SheetKindFromCode(rows->GetString(clwCALCLISTKUBN)));
            if (rowKind != skGeneralCalc) {
                counted.Row(*rows);
                continue;
            }
            // For a general-calculation row the order field holds the number of a tree item. The
            // row counts while that item exists, still hangs under the sheet's own node and is
            // picked; otherwise it is ignored, flags included.
            if (!tree->FindKey({rows->GetInteger(clwCALCLISTORDER)}))
                continue;
            tree->ReadRecord();
            if (tree->GetInteger(trwPARENTNO) != treeNo || tree->GetSmallint(trwSENTAKUSIGN) == 0)
                continue;
            if (tree->GetFlag(trfQuantityInput) == 1) {
                ++counted.QuantityItems;
                // An item that takes quantity input counts as filled once its answer is not blank;
                // it is registered in QuantityItems either way, which keeps Count from falling
                // back on Others.
                if (!rows->GetString(clwCALCLISTANSWER).isEmpty())
                    counted.Item();
            } else {
                ++counted.Others;
            }
            counted.Flagged = counted.Flagged || RowFlagged(*rows);
        }
    }

    bool linked = false;
    bool figureRowSeen = false;
    // A price breakdown reads its unit rows even when already incomplete, because the
    // linked-figure mark is also taken from them.
    if (!incomplete || base == skPriceBreakdown) {
        TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
        rows->SelectIndex(1);
        rows->SetRange({entry.LsNo}, {entry.LsNo});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(tlwDELCOUNT) != 0)
                continue;
            if (rows->GetInteger(tlwTANSLISTORDER) == 0) {
                // The first live figure row decides the linked mark; later rows of order 0 do not
                // override it.
                if (!figureRowSeen)
                    linked = rows->GetFlag(kUnitRowLinked) == 1;
                figureRowSeen = true;
            }
            counted.UnitRow(*rows);
        }
    }
    incomplete = incomplete || counted.Incomplete(base) || sheet->GetFlag(slfForcedIncomplete) == 1;
    // The row is written just when the flag differs, which avoids needless edits. The entry's bit
    // is set regardless, since the in-memory copy may lag behind the table.
    if (incomplete != (sheet->GetFlag(slfIncomplete) == 1)) {
        sheet->Edit();
        sheet->SetFlag(slfIncomplete, incomplete ? 1 : 0);
        sheet->Post();
    }
    SetBit(entry.LsMrk, incomplete);
    if (base == skPriceBreakdown) {
        if (linked != (sheet->GetFlag(slfUnitPriceLinked) == 1)) {
            sheet->Edit();
            sheet->SetFlag(slfUnitPriceLinked, linked ? 1 : 0);
            sheet->Post();
        }
        entry.LsTnkMrk = linked;
    }
}

// KONKCALCNUM, ZOUGENNUM (by the node's quantity rounding) and optionally KONKVOLEXIST of the
// tree row Table stands on.
void StoreQuantity(TDbZQ &db, TTblTRW &table, const TTrObj &node, Extended sum,
                   const std::optional<bool> &exists)
{
    // The sum is stored unrounded. The difference is taken between two rounded values so that it
    // agrees with the figures as rounded: with rounding to the nearest tenth, 10.26 against 10.04
    // gives 10.3 - 10.0 = 0.3, not 0.2. An empty exists argument leaves KONKVOLEXIST as it is.
    const TRoundRule rule = db.Formula().TreeQuantityRule(node, table.GetString(trwTREEMARUME));
    table.Edit();
    table.SetFloat(trwKONKCALCNUM, sum);
    table.SetFloat(trwZOUGENNUM,
                   RoundValue(rule.Kind, rule.Digits, sum) -
                       RoundValue(rule.Kind, rule.Digits, table.GetFloat(trwZENKCALCNUM)));
    if (exists)
        table.SetSmallint(trwKONKVOLEXIST, *exists ? 1 : 0);
    table.Post();
}

// The item's calculated quantity: the sum of its rows in its parent's calculation sheets Own.
void RetotalItem(TDbZQ &db, TDbTblTool &tool, const std::vector<TSheetRow> &own, TTblTRW &treeRows,
                 const TTrObj &item)
{
    // The caller must have treeRows on index 0, because the item is looked up by number at the
    // end, and that lookup moves the caller's position.
    TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(1);
    Extended sum = 0;
    bool exists = false;
    for (const TSheetRow &s : own) {
        // The second key part is the item's tree number, so each pass reads the rows of this item
        // in one sheet.
        rows->SetRange({s.No, item.TrNo}, {s.No, item.TrNo});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(clwDELCOUNT) != 0)
                continue;
            sum += rows->GetFloat(clwCALCLISTNUM1);
            exists = exists || rows->GetSmallint(clwKONKVOLEXIST) == 1;
        }
    }
    // With no matching rows the item is still written, with a sum of 0 and exists false, so that a
    // total left from deleted rows does not linger.
    if (treeRows.FindKey({item.TrNo})) {
        treeRows.ReadRecord();
        StoreQuantity(db, treeRows, item, sum, exists);
    }
}

// Has two outcomes by the kind of the tally sheet. A quantity tally spreads the sums over the
// child items and holds just marks itself; another kind adds up its calculation sheets and stores
// the total on both the sheet and the node.
void RetotalNode(TDbZQ &db, TDbTblTool &tool, IWorkTree &tree, TDesignNode *node, TLsObj &tally)
{
    TPooledTable<TTblSLW> sheet(tool, std::nullopt, true);
    sheet->SelectIndex(0);
    if (!sheet->FindKey({tally.LsNo}))
        return;
    sheet->ReadRecord();
    DropPageSetup(*sheet);
    TTrObj *record = tree.GetTrObj(node);
    const qint32 tallyTree = sheet->GetInteger(slwTREENO);
    const std::vector<TSheetRow> calcSheets = LiveSheets(tool, tallyTree, true);
    TPooledTable<TTblTRW> treeRows(tool, std::nullopt, true);
    treeRows->SelectIndex(0);

    if (SheetKindBase(SheetKindFromCode(sheet->GetString(slwSUMLISTKUBN))) == skQuantityTally) {
        const std::vector<TSheetRow> own =
            record ? LiveSheets(tool, record->TrNo, true) : std::vector<TSheetRow>{};
        ForEachChild(tree, node, [&](TDesignNode *child) {
            if (const TTrObj *item = tree.GetTrObj(child))
                RetotalItem(db, tool, own, *treeRows, *item);
        });
        // With no calculation sheet there is nothing to tally, so the tally starts out incomplete.
        bool incomplete = calcSheets.empty();
        bool answers = false;
        for (const TSheetRow &s : calcSheets) {
            answers = answers || s.Answers;
            if (s.Incomplete) {
                incomplete = true;
                break;
            }
        }
        if (incomplete != (sheet->GetFlag(slfIncomplete) == 1) ||
            answers != (sheet->GetFlag(slfEstimateAnswers) == 1)) {
            sheet->Edit();
            sheet->SetFlag(slfIncomplete, incomplete ? 1 : 0);
            sheet->SetFlag(slfEstimateAnswers, answers ? 1 : 0);
            sheet->Post();
        }
        SetBit(tally.LsMrk, incomplete);
        return;
    }

    Extended sum = 0;
    bool incomplete = true;
    bool any = false;
    for (const TSheetRow &s : calcSheets) {
        // Price sheets carry no quantity for this total, and skipping them before the mark is
        // touched keeps their state out of it as well.
        if (SheetKindGroup(s.Kind) == kPriceGroup)
            continue;
        // The initial true stands for "no sheet counted". The first counted sheet replaces it and
        // later ones can add to it: false then true ends as true, and false alone ends as false.
        incomplete = any ? (incomplete || s.Incomplete) : s.Incomplete;
        any = true;
        // Deduction sheets are subtracted, so sheets of 120 and a deduction of 20 store 100.
        sum += s.Deduction ? -s.Quantity : s.Quantity;
    }
    sheet->Edit();
    sheet->SetFloat(slwSUMLISTNUM1, sum);
    sheet->SetFlag(slfIncomplete, incomplete ? 1 : 0);
    sheet->Post();
    SetBit(tally.LsMrk, incomplete);
    if (record && treeRows->FindKey({record->TrNo})) {
        treeRows->ReadRecord();
        StoreQuantity(db, *treeRows, *record, sum, std::nullopt);
    }
}

// Relies on the in-memory marks, so sheets must have been rechecked and their entries updated
// before a node is judged.
bool AnySheetIncomplete(const TTrObj &node)
{
    if (node.LsList)
        for (int i = 0; i < node.LsList->Count(); ++i)
            if ((*node.LsList)[i]->LsMrk & 4)
                return true;
    return false;
}

bool HasSheets(const TTrObj &node)
{
    return node.LsList && node.LsList->Count() > 0;
}

// Writes flag 4 of a node's tree row when it differs (and, for an ancestor, a zero current
// quantity becomes 1).
void StoreNodeMark(TDbTblTool &tool, const TTrObj &node, bool ancestor)
{
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({node.TrNo}))
        return;
    rows->ReadRecord();
    // The value comes from the in-memory mark, so callers set that bit before calling.
    const bool incomplete = node.TrMrk & 4;
    // Level 4 nodes keep a zero quantity, since theirs is a calculated result.
    const bool fixQuantity = ancestor && node.TrLvl != 4 && rows->GetFloat(trwKONKCALCNUM) == 0;
    if (!fixQuantity && incomplete == (rows->GetFlag(trfIncomplete) == 1))
        return;
    rows->Edit();
    rows->SetFlag(trfIncomplete, incomplete ? 1 : 0);
    if (fixQuantity)
        rows->SetFloat(trwKONKCALCNUM, 1);
    rows->Post();
}

void DropSummaryPageSetup(TDbTblTool &tool, const TTrObj &node)
{
    if (node.LsList)
        for (int i = 0; i < node.LsList->Count(); ++i)
            if (IsSummarySheetKind((*node.LsList)[i]->LsTyp)) {
                // Stops after the first summary sheet in the node's list.
                DropPageSetup(tool, (*node.LsList)[i]->LsNo);
                return;
            }
}

// The ancestors of Node that have a record, nearest first; a parent chain that comes back to a
// node already met is a damaged tree and raises.
std::vector<TDesignNode *> AncestorsOf(const IWorkTree &tree, TDesignNode *node)
{
    std::vector<TDesignNode *> out;
    // The starting node is put in at once, so a chain that leads back to it is caught as well as a
    // loop higher up.
    std::unordered_set<TDesignNode *> seen{node};
    for (TDesignNode *p = tree.GetParent(node); p; p = tree.GetParent(p)) {
        if (!seen.insert(p).second)
            throw EZQError(QStringLiteral("体系ツリーの親子関係が循環しています。"));
        out.push_back(p);
    }
    return out;
}

// Settles the node from its sheets and picked children, then repeats a similar test up the tree.
// It works nearest ancestor first, because each one reads the marks its children were just given.
void PropagateIncomplete(TDbTblTool &tool, IWorkTree &tree, TDesignNode *node)
{
    TTrObj *record = tree.GetTrObj(node);
    if (!record)
        return;
    TTrObj *parent = tree.GetTrObj(tree.GetParent(node));
    const bool quantityParent = parent && parent->TrGrp == kQuantityClass;
    bool incomplete = AnySheetIncomplete(*record);
    // An item like this has no sheets of its own and draws its quantity from its parent's, so it
    // has nothing that could be incomplete.
    if (record->TrLvl == 4 && record->TrGrp == 0 && !HasSheets(*record) && quantityParent) {
        incomplete = false;
    } else {
        int selected = 0;
        ForEachChild(tree, node, [&](TDesignNode *c) {
            TTrObj *child = tree.GetTrObj(c);
            if (!child)
                return;
            // The same kind of item seen from its parent: a leftover mark is cleared, in memory
            // and in the table, before the test below can pass it on to the parent.
            if (record->TrGrp == kQuantityClass && child->TrGrp == 0 && !HasSheets(*child) &&
                (child->TrMrk & 4)) {
                SetBit(child->TrMrk, false);
                StoreNodeMark(tool, *child, false);
            }
            if (child->TrISlt == 1) {
                ++selected;
                if (child->TrMrk & 4)
                    incomplete = true;
            }
        });
        // Above level 4 a node without any picked child is unfinished; a level 4 node may stand
        // without children.
        if (record->TrLvl < 4 && selected == 0)
            incomplete = true;
    }
    SetBit(record->TrMrk, incomplete);
    DropSummaryPageSetup(tool, *record);
    StoreNodeMark(tool, *record, false);
    // The linked-figure mark exists at this level and is set when any sheet in the list has it.
    // The entries get theirs from the recheck of price breakdowns, so that has to run first.
    if (record->TrLvl == 4) {
        bool linked = false;
        if (record->LsList)
            for (int i = 0; i < record->LsList->Count(); ++i)
                linked = linked || (*record->LsList)[i]->LsTnkMrk;
        TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
        rows->SelectIndex(0);
        if (rows->FindKey({record->TrNo})) {
            rows->ReadRecord();
            if (linked != (rows->GetFlag(trfUnitPriceLinked) == 1)) {
                rows->Edit();
                rows->SetFlag(trfUnitPriceLinked, linked ? 1 : 0);
                rows->Post();
            }
        }
        record->TrSekMrk = linked;
    }

    for (TDesignNode *a : AncestorsOf(tree, node)) {
        TTrObj *ancestor = tree.GetTrObj(a);
        // The climb ends at the first ancestor that has no record or a negative level.
        if (!ancestor || ancestor->TrLvl < 0)
            break;
        bool mark = AnySheetIncomplete(*ancestor);
        bool anyChild = false, anySelected = false;
        bool first = true;
        ForEachChild(tree, a, [&](TDesignNode *c) {
            const TTrObj *child = tree.GetTrObj(c);
            anyChild = true;
            if (!child)
                return;
            // A child's sheets are looked at besides its own mark, so an incomplete sheet counts
            // even if the child's mark has not caught up with it.
            const bool childBlank = (child->TrMrk & 4) || AnySheetIncomplete(*child);
            if (child->TrISlt == 1) {
                anySelected = true;
                if (childBlank || (first && (child->TrMrk & 4)))
                    mark = true;
            }
            first = false;
        });
        // An ancestor with no children, or with none picked, is incomplete whatever its sheets
        // say.
        mark = mark || !anyChild || !anySelected;
        SetBit(ancestor->TrMrk, mark);
        DropSummaryPageSetup(tool, *ancestor);
        StoreNodeMark(tool, *ancestor, true);
    }
    // Summary sheets stored under tree number 0 belong to no ancestor visited above, so their page
    // setups are dropped separately.
    for (const TSheetRow &s : LiveSheets(tool, 0))
        if (IsSummarySheetKind(s.Kind))
            DropPageSetup(tool, s.No);
    tree.UpdateRootMark();
}

} // namespace

void TDbZQ::RefreshIncompleteMarks(IWorkTree &tree, TDesignNode *node, TLsObj *tallySheet,
                                   TLsObj *sheet, bool skipAncestors)
{
    TWork work(*this);
    TMyTransaction tx(*this);
    // The sheet comes first because the tally below reads its stored flag and quantity back from
    // the table.
    if (sheet && (IsCoverSheetKind(sheet->LsTyp) || IsCalcSheetKind(sheet->LsTyp)))
        RecheckSheet(work.tool, *sheet);
    // A price sheet does not enter the tally's sum or mark, so a change to one needs no retotal.
    if (tallySheet && (!sheet || SheetKindGroup(sheet->LsTyp) != kPriceGroup))
        RetotalNode(*this, work.tool, tree, node, *tallySheet);
    // Despite its name the switch also leaves out the node's own mark, not just those of its
    // ancestors.
    if (!skipAncestors)
        PropagateIncomplete(work.tool, tree, node);
    tx.Commit();
    Modified = true;
    // A recalculation calls this for every sheet and node: repainting the whole tree each time
    // made the run grow with the square of the design, so the run repaints once at its end.
    if (!ReCalcRunning)
        tree.RepaintNode(nullptr);
}

// Refreshes a single item's quantity from the calculation sheets of its parent; incomplete marks
// are left alone.
void TDbZQ::RetotalItemQuantity(const TTrObj &parent, const TTrObj &item)
{
    TWork work(*this);
    TMyTransaction tx(*this);
    TPooledTable<TTblTRW> treeRows(work.tool, std::nullopt, true);
    treeRows->SelectIndex(0);
    RetotalItem(*this, work.tool, LiveSheets(work.tool, parent.TrNo, true), *treeRows, item);
    tx.Commit();
    Modified = true;
}

void TDbZQ::RetotalUntalliedItems(qint32 treeNo)
{
    TWork work(*this);
    const std::vector<TSheetRow> sheets = LiveSheets(work.tool, treeNo);
    // A node that has a quantity tally gets its items totalled by RetotalNode, so this method
    // covers just the nodes without one.
    if (std::ranges::any_of(
            sheets, [](const TSheetRow &s) { return SheetKindBase(s.Kind) == skQuantityTally; }))
        return;
    TPooledTable<TTblTRW> treeRows(work.tool, std::nullopt, true);
    treeRows->SelectIndex(0);
    if (!treeRows->FindKey({treeNo}))
        return;
    treeRows->ReadRecord();
    if (SheetGroupFromCode(treeRows->GetString(trwLISTKUBN)) != kQuantityClass)
        return;
    // Index 1 is keyed by level and parent number, so the children of a node on level 3 are found
    // under (4, treeNo).
    const int level = treeRows->GetSmallint(trwTREELEVEL) + 1;
    // The items are collected before any is totalled, because RetotalItem moves and edits the very
    // table being scanned.
    std::vector<TTrObj> items;
    treeRows->SelectIndex(1);
    treeRows->SetRange({level, treeNo}, {level, treeNo});
    for (treeRows->First(); !treeRows->Eof(); treeRows->Next()) {
        treeRows->ReadRecord();
        if (treeRows->GetInteger(trwDELCOUNT) == 0)
            LoadTrObj(*treeRows, items.emplace_back());
    }
    // The range and index of the scan must be undone, or the lookups by number in RetotalItem
    // would run against the wrong key.
    treeRows->CancelRange();
    treeRows->SelectIndex(0);
    std::vector<TSheetRow> own;
    std::ranges::copy_if(sheets, std::back_inserter(own),
                         [](const TSheetRow &s) { return IsCalcSheetKind(s.Kind); });
    TMyTransaction tx(*this);
    for (const TTrObj &item : items)
        RetotalItem(*this, work.tool, own, *treeRows, item);
    tx.Commit();
    Modified = true;
}

void TDbZQ::MarkNodeForRecalc(IWorkTree &tree, TDesignNode *node, bool onlyFlagged)
{
    TTrObj *record = tree.GetTrObj(node);
    if (!record)
        return;
    OpenWorkTables();
    // Declared before the tool, the transaction and the pooled tables, so on each way out,
    // exceptions included, those are released before the work tables close.
    const auto close = qScopeGuard([&] { CloseWorkTables(); });
    TWork work(*this);
    TMyTransaction tx(*this);
    TDbTblTool &tool = work.tool;
    // Numbers of the sheets chosen in the first pass; the second pass uses them to pick the
    // matching list entries.
    std::unordered_set<qint32> marked;
    TPooledTable<TTblTRW> treeRows(tool, std::nullopt, true);
    treeRows->SelectIndex(0);
    if (treeRows->FindKey({record->TrNo})) {
        bool any = false;
        for (const TSheetRow &s : LiveSheets(tool, record->TrNo)) {
            // When searching, a sheet is taken if it holds estimate answers or is already
            // incomplete; otherwise each live sheet of the node is taken.
            if (onlyFlagged && !s.Answers && !s.Incomplete)
                continue;
            any = true;
            marked.insert(s.No);
            if (IsSummarySheetKind(s.Kind) || IsTallySheetKind(s.Kind) ||
                SheetKindBase(s.Kind) == skGeneralCalc)
                DropPageSetup(tool, s.No);
            // Shared by calculation and unit rows, which differ just in their deletion field. Rows
            // already flagged are not written again.
            const auto markRows = [&](auto &rows, int delField) {
                rows->SelectIndex(1);
                rows->SetRange({s.No}, {s.No});
                for (rows->First(); !rows->Eof(); rows->Next()) {
                    rows->ReadRecord();
                    if (rows->GetInteger(delField) != 0 || rows->GetFlag(rfNeedsRecalc) == 1)
                        continue;
                    rows->Edit();
                    rows->SetFlag(rfNeedsRecalc, 1);
                    rows->Post();
                }
            };
            TPooledTable<TTblCLW> calc(tool, std::nullopt, true);
            markRows(calc, clwDELCOUNT);
            TPooledTable<TTblTLW> units(tool, std::nullopt, true);
            markRows(units, tlwDELCOUNT);
        }
        treeRows->ReadRecord();
        // The flag follows the outcome in both directions: if no sheet was chosen, a mark left on
        // the node is cleared.
        if (any != (treeRows->GetFlag(trfIncomplete) == 1)) {
            treeRows->Edit();
            treeRows->SetFlag(trfIncomplete, any ? 1 : 0);
            treeRows->Post();
        }
        SetBit(record->TrMrk, any);
    }
    if (record->LsList) {
        TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
        sheets->SelectIndex(0);
        for (int i = 0; i < record->LsList->Count(); ++i) {
            TLsObj &entry = *(*record->LsList)[i];
            // In a search the entries follow the sheets chosen above; otherwise all are marked
            // except covers, which have nothing to recalculate.
            if (onlyFlagged ? !marked.count(entry.LsNo) : IsCoverSheetKind(entry.LsTyp))
                continue;
            SetBit(entry.LsMrk, true);
            if (sheets->FindKey({entry.LsNo})) {
                sheets->ReadRecord();
                if (sheets->GetFlag(slfIncomplete) != 1) {
                    sheets->Edit();
                    sheets->SetFlag(slfIncomplete, 1);
                    sheets->Post();
                }
            }
        }
    }
    tx.Commit();
    // The sheet list is shown again after the commit, and just when this node is the first
    // selected one.
    if (node == tree.GetFirstSelected())
        tree.ShowNodeSheets(node);
    tree.UpdateParentFlags(node);
}

void TDbZQ::SearchRecalcSheets(IWorkTree &tree, TDesignNode *node)
{
    if (!tree.GetTrObj(node))
        return;
    tree.ShowProgress(QStringLiteral("再計算が必要な計算書を検索します。"), CountBelow(tree, node));
    const auto hide = qScopeGuard([&] { tree.HideProgress(); });
    const std::function<void(TDesignNode *)> visit = [&](TDesignNode *n) {
        // Children are handled before their parent. The progress steps once for each node below
        // the start, not for the start itself.
        ForEachChild(tree, n, [&](TDesignNode *c) {
            visit(c);
            tree.StepProgress();
        });
        const TTrObj *record = tree.GetTrObj(n);
        // A node that is not picked is left unmarked, but the nodes below it have been visited all
        // the same.
        if (record && record->TrISlt == 1)
            MarkNodeForRecalc(tree, n, true);
    };
    visit(node);
}

bool TableRowsIncomplete(int kind, TMemCLW &rows)
{
    // Moves the current row of the buffer and does not restore it, so a caller that depends on its
    // position must set it again.
    TBlankCount counted;
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRow(i);
        if (rows.GetInteger(clwDELCOUNT) == 0)
            counted.Row(rows);
    }
    return counted.Incomplete(SheetKindBase(kind));
}

// Applies the counting rules of the stored recheck to an editor's buffers. The result goes into
// the sheet buffer and the list entry; no table is written here.
void TDbZQ::UpdateListBlank(TLsObj &entry, TMyMem &sheetRow, TMyMem &unitRows, TMyMem &calcRows)
{
    TBlankCount counted;
    for (int i = 0; i < calcRows.Count(); ++i) {
        calcRows.SetRowIndex(i);
        if (calcRows.GetInteger(clwDELCOUNT) == 0)
            counted.Row(calcRows);
    }
    for (int i = 0; i < unitRows.Count(); ++i) {
        unitRows.SetRowIndex(i);
        if (unitRows.GetInteger(tlwDELCOUNT) == 0)
            counted.UnitRow(unitRows);
    }
    // The entry's kind is the fallback; a buffered sheet row takes precedence, since its kind may
    // have been changed in the editor.
    int kind = entry.LsTyp;
    if (sheetRow.Count() > 0) {
        sheetRow.SetRowIndex(0);
        kind = SheetKindFromCode(sheetRow.GetString(slwSUMLISTKUBN));
    }
    bool incomplete = counted.Incomplete(SheetKindBase(kind));
    if (sheetRow.Count() > 0) {
        // The forced flag lives on the sheet row, so it can hold the mark even when the rows are
        // complete, but not when that buffer is empty.
        incomplete = incomplete || sheetRow.GetFlag(slfForcedIncomplete) == 1;
        sheetRow.SetFlag(slfIncomplete, incomplete ? 1 : 0);
    }
    SetBit(entry.LsMrk, incomplete);
}

} // namespace zq
