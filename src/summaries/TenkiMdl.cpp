/*
 * Sets the planned quantities of tree rows and their price rows from the calculated ones.
 * TransferQuantities opens the transaction and starts the tree walk; its visitor handles one node
 * at a time, reading rounding and conversion from the row, storing the plan and then passing the
 * same two settings on to the price rows. The revision count picks the rule: without revisions a
 * node's value is stored unrounded, with them it is rounded and weighed against the previous plan.
 */
#include "summaries/TenkiMdl.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"
#include "summaries/PriceRows.h"
#include "summaries/TallyWalk.h"

#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kPriceSheetType = 897;

// The item's quantity goes into the conversion's unit.
bool ItemConverts(const TTrObj &node, const QString &unit, const TTrCnvMarume &conversion)
{
    return node.TrLvl == 4 && !IsLumpSum(unit) && ConversionChangesUnit(conversion, unit);
}

class TTransfer : public ITallyVisitor
{
public:
    TTransfer(TDbTblTool &tool, ITransferProgress &progress, int revision)
        : m_progress(progress)
        , m_revision(revision)
        , m_sheets(tool, std::nullopt, true)
        , m_rows(tool, std::nullopt, true)
    {
    }
    void Reached(TVstNode *) override { m_progress.Step(); }
    void Visit(TVstNode *, TTrObj &node, TTblTRW &row) override
    {
        try {
            TransferNode(node, row);
        } catch (const EUnreadableBlock &) {
            // Rethrown with the node's name for the message; leaving the walk this way also skips
            // the commit in TransferQuantities.
            throw EZQError(QStringLiteral("「%1」の計算ブロックを読み込めません。\n"
                                          "数量転記処理を中止しました。")
                               .arg(node.TrNam));
        }
    }

private:
    void TransferNode(TTrObj &node, TTblTRW &row)
    {
        TMarume rounding;
        InitMarume(skOriginalSummary, rounding);
        ReadTrMarume(&node, rounding, row.GetString(trwTREEMARUME));
        TTrCnvMarume conversion;
        ReadTrCnvMarume(conversion, row.GetString(trwCONVERTTBL));
        // A conversion without its own default case borrows the A rounding, so the node's rounding
        // has to be read before this point.
        if (!conversion.HasAll) {
            conversion.AllKind = rounding.A.Kind;
            conversion.AllDigits = rounding.A.Digits;
        }
        const TCalcBlockFacts block = ReadCalcBlockFacts(row.GetString(trwTREESANSIKI));
        Extended plan = row.GetFloat(trwKONKPLANNUM);
        // A fixed block keeps the stored plan, yet that plan is still copied to the contract
        // quantity below when the setting asks for it.
        if (!block.Fixed)
            plan = DesignQuantity(node, row, conversion, rounding);
        const bool contract = GlobalSettings.BasicSumStyle_6;
        if (!block.Fixed || contract) {
            row.Edit();
            if (!block.Fixed)
                row.SetFloat(trwKONKPLANNUM, plan);
            if (contract)
                row.SetFloat(trwKONKKEIYAKNUM, plan);
            row.Post();
        }
        TransferItemPriceRows(*m_sheets, *m_rows, node, conversion, rounding, m_revision);
    }

    Extended DesignQuantity(const TTrObj &node, TTblTRW &row, const TTrCnvMarume &conversion,
                            const TMarume &rounding) const
    {
        const QString unit = row.GetString(trwMSYOTANI);
        const Extended calculated = row.GetFloat(trwKONKCALCNUM);
        const bool converts = ItemConverts(node, unit, conversion);
        // Without revisions only the unit changes and nothing is rounded: 1234.5 with a factor of
        // 100 is stored as 12.345.
        if (m_revision <= 0)
            return converts ? calculated / AtLeastOne(conversion.Factor) : calculated;
        if (node.TrLvl != 4 || IsLumpSum(unit))
            return calculated;
        Extended quantity = calculated;
        uint8_t kind = rounding.A.Kind;
        int32_t digits = rounding.A.Digits;
        // A converted quantity is rounded by the conversion's own kind and digits, which replace
        // the A rounding chosen above.
        if (converts) {
            quantity /= AtLeastOne(conversion.Factor);
            kind = conversion.ConvKind;
            digits = conversion.ConvDigits;
        }
        quantity = RoundValue(kind, digits, quantity);
        // Within the tolerance the design keeps the previous revision's design quantity.
        const Extended previousPlan = row.GetFloat(trwZENKPLANNUM);
        // Compares the new quantity with the previous calculated one, but what is kept on a match
        // is the previous plan, unrounded here.
        return TrCnvValueUnchanged(conversion, rounding, unit, row.GetFloat(trwZENKCALCNUM),
                                   quantity, previousPlan)
                   ? previousPlan
                   : quantity;
    }

    ITransferProgress &m_progress;
    int m_revision;
    TPooledTable<TTblSLW> m_sheets;
    TPooledTable<TTblTLW> m_rows;
};

} // namespace

Extended AtLeastOne(Extended x)
{
    // Meant for divisors: a factor of 0 or 0.5 counts as 1, so dividing neither fails nor enlarges
    // the quantity.
    return x >= 1 ? x : Extended(1);
}

bool ConversionChangesUnit(const TTrCnvMarume &conversion, const QString &unit)
{
    // Folding width and case keeps two spellings of one unit, such as "M" and "m", from counting
    // as a conversion.
    const auto folded = [](const QString &text) {
        return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
    };
    return conversion.Active && folded(conversion.Unit) != folded(unit);
}

TNodeSheetCount CountNodeSheetsOfType(const TTrObj &node, int sheetType)
{
    TNodeSheetCount result;
    if (!node.LsList)
        return result;
    for (const auto &sheet : *node.LsList)
        if (SheetKindEditor(sheet->LsTyp) == sheetType) {
            ++result.Count;
            // Borrowed from the node's list, which keeps ownership; with several matches the last
            // one stays, so callers needing a single sheet must check Count.
            result.Last = sheet.get();
        }
    return result;
}

Extended ChooseRoundedLsValue(const TLsCnvMarume &lsCnv, const TMarume &marume, const QString &unit,
                              Extended current, Extended previous)
{
    // The choice is made before rounding, so a previous value that is kept is rounded by the
    // current rule as well.
    const Extended chosen =
        LsCnvWithinTolerance(lsCnv, marume, unit, previous, current) ? previous : current;
    if (lsCnv.Active)
        return RoundValue(lsCnv.ConvKind, lsCnv.ConvDigits, chosen);
    return RoundValue(marume.G.Kind, marume.G.Digits, chosen);
}

void TransferItemPriceRows(TTblSLW &sheets, TTblTLW &rows, const TTrObj &node,
                           const TTrCnvMarume &conversion, const TMarume &rounding, int revision)
{
    // With two or more such sheets there is no single one to take the rows from, so none is
    // touched.
    if (node.TrLvl != 4 || CountNodeSheetsOfType(node, kPriceSheetType).Count != 1)
        return;
    const bool copyRule = GlobalSettings.BasicMarumeLv6SuryCopy;
    ForEachPriceRow(sheets, rows, node.TrNo, conversion, rounding, {copyRule}, [&](TPriceRow &r) {
        const QString unit = r.ShownUnit();
        Extended quantity = r.Converted();
        // Lump-sum rows skip the tolerance and the rounding, as their quantity becomes 0 or 1 just
        // below.
        if (revision >= 1 && !IsLumpSum(unit))
            quantity =
                ChooseRoundedLsValue(r.Conversion, r.Rounding, unit, quantity, r.PreviousPlan);
        // Any nonzero amount counts as one lump: 3.7 becomes 1, while 0 stays 0.
        if (IsLumpSum(unit) && quantity != 0)
            quantity = 1;
        // Leaves before Edit, so a fixed row keeps its conversion text as well as its quantity.
        if (r.Fixed)
            return;
        rows.Edit();
        if (copyRule) {
            // The stored text is read first and handed over, so the row's conversion is written
            // into what the column already holds.
            QString text = rows.GetString(tlwCONVERTTBL);
            WriteLsCnvMarume(r.RowConversion, text);
            rows.SetString(tlwCONVERTTBL, text);
        }
        rows.SetFloat(tlwTANSPLANNUM, quantity);
        rows.Post();
    });
}

void TransferQuantities(TDbZQ &db, TVstDisp &tree, ITransferProgress &progress)
{
    // The maximum is the whole tree's node count; the walk starts after the root and may jump
    // branches, so fewer steps than that can arrive.
    progress.Start(QStringLiteral("数量転記処理"), QStringLiteral("数量転記処理中です。"),
                   tree.Tree().GetTotalCount());
    // Declared before the early return and the throwing calls, so the progress is finished on
    // those paths too.
    const auto finish = qScopeGuard([&progress] { progress.Finish(); });
    const std::optional<TWorkAttributes> work = ReadOpenWork(db);
    if (!work)
        return;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    // Everything up to Commit belongs to this one transaction, so an exception from the walk
    // leaves with nothing committed.
    TMyTransaction transaction(db);
    {
        // The inner block ends the use of the pooled tables before the commit.
        TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
        TTransfer transfer(tool, progress, work->RevisionCount);
        TTallyWalkOptions options;
        options.UntalliedItem = TTallyPass::Jump;
        options.NotPickedUp = TTallyPass::Skip;
        WalkTallied(tree, *rows, options, transfer);
    }
    transaction.Commit();
    // Set only after the commit succeeded, so a failed transfer does not mark the design as
    // modified.
    db.Modified = true;
}

} // namespace zq
