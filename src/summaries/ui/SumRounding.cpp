/*
 * Runs the level rounding dialog for the items of a summary and carries the outcome back to them
 * and to the design tree. Tree records are first copied into memory buffers; the dialog works on
 * those and on the caller's own rounding fields. Units and flags are then read back from the
 * buffers, and the changed items are re-totalled when a tree was given. The overload for summary
 * rows wraps them as items and joins the same path.
 */
#include "summaries/ui/SumRounding.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/TrEdit.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "summaries/ui/SummaryEditor.h"

namespace zq {

namespace {

constexpr int kMaterialGroup = 0x30000;

// Re-totals the design tree from the item numbered TreeNo.
void Retotal(TVstDisp &tree, qint32 treeNo)
{
    // The pane's nodes carry the design tree's records: its node is re-totalled.
    TVstNode *node = tree.FindNodeByTreeNo(treeNo);
    const TTrObj *record = node ? tree.Record(node) : nullptr;
    TVstNode *parent = node ? node->GetParent() : nullptr;
    const TTrObj *up = parent ? tree.Record(parent) : nullptr;
    // Both conditions must hold for the total to start at the parent: the item has group 0 and its
    // direct parent is the material group. Otherwise it starts at the item itself.
    if (record && record->TrGrp == 0 && up && up->TrGrp == kMaterialGroup)
        node = parent;
    if (node)
        tree.RecalcAfterEdit(node, 3, nullptr);
}

} // namespace

std::optional<TSummaryRounding> EditSummaryRounding(QWidget *owner, TDbZQ &db, TVstDisp *tree,
                                                    const TLsObj &sheet,
                                                    const std::vector<TSummaryRoundingItem> &items)
{
    // Each item's tree record, read into a buffer the dialog edits.
    std::vector<std::unique_ptr<TMemTRW>> buffers;
    std::vector<TMarumeTarget> targets;
    // Items without a tree record are skipped, so target and item indexes can differ: if the
    // second of three has none, origin is {0, 2} and target 1 means item 2.
    std::vector<size_t> origin; // the index in Items of each target
    // Stand-ins of the items' level for those without a node.
    std::vector<TTrObj> locals(items.size());
    {
        // The inner block releases the table and its tool before the dialog opens.
        TSheetTool tool(db);
        TPooledTable<TTblTRW> records(tool.Tool, std::nullopt, true);
        records->SelectIndex(0);
        for (size_t i = 0; i < items.size(); ++i) {
            const TSummaryRoundingItem &item = items[i];
            if (!records->FindKey({item.TreeNo}))
                continue;
            records->ReadRecord();
            auto buffer = std::make_unique<TMemTRW>();
            buffer->AddRow();
            records->CopyToMem(*buffer);
            buffer->SetString(trwMSYOTANI, *item.Unit);
            TTrObj *record = GetTrObj(item.Node);
            if (!record) {
                // locals was sized up front, so this address stays valid while targets are added.
                locals[i].TrLvl = item.Level;
                record = &locals[i];
            }
            targets.push_back(TMarumeTarget{record, buffer.get(), item.Marume, item.Conversion});
            buffers.push_back(std::move(buffer));
            origin.push_back(i);
        }
    }
    if (targets.empty())
        return std::nullopt;
    const std::optional<std::vector<int>> applied =
        EditLevelRounding(owner, db, ReadTrEditDesign(db, false), sheet, targets, nullptr);
    if (!applied)
        return std::nullopt;
    TSummaryRounding result;
    result.RoundingFlags.resize(items.size());
    // Units come back for every target, changed or not.
    for (size_t t = 0; t < targets.size(); ++t) {
        *items[origin[t]].Unit = buffers[t]->GetString(trwMSYOTANI);
        result.RoundingFlags[origin[t]] = buffers[t]->GetFlag(trfRoundingChanged) != 0;
    }
    for (const int t : *applied) {
        result.Changed.push_back(origin[size_t(t)]);
        if (tree)
            Retotal(*tree, items[origin[size_t(t)]].TreeNo);
    }
    return result;
}

std::optional<TSummaryRounding> EditSummaryRounding(QWidget *owner, TDbZQ &db, TVstDisp *tree,
                                                    const TLsObj &sheet,
                                                    const std::vector<TSumARow *> &items)
{
    std::vector<TSummaryRoundingItem> views;
    // The views point into the rows, so the dialog's results land there directly.
    for (TSumARow *item : items)
        views.push_back(
            {item->Node, item->TreeNo, item->Level, &item->Unit, &item->Marume, &item->Conversion});
    return EditSummaryRounding(owner, db, tree, sheet, views);
}

} // namespace zq
