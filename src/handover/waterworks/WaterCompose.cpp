/*
 * Runs the water-supply composition as one transaction: both trees are read and their twins
 * numbered, the water tree is merged into the design tree, and sheets and picked-up signs are then
 * written from the result. Merging has to come first, because the sheet phase passes over water
 * items that carry no design node and node object. The sheet phase sets TrISlt to 1 on the nodes
 * it feeds, and the later steps read that mark to decide which sheets are removed and which signs
 * climb to the parents. A failure before the commit reloads the view and is reported as EZQError.
 */
#include "handover/waterworks/WaterCompose.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "foundation/TreeRecords.h"
#include "handover/waterworks/WaterMerge.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq {

namespace {

// Visits an item before its children. A place without an item is not visited, but its children
// still are.
template <class F> void ForEachItem(TTrNodePosList &group, F visit)
{
    for (int i = 0; i < group.Count(); ++i) {
        TTrNodePos *pos = group[i];
        if (pos->Item)
            visit(*pos->Item);
        ForEachItem(*pos->Children, visit);
    }
}

// Whether any live row of the sheet has calculation lines.
bool SheetHasCalcLines(TTblTLW &rows, const TLsObj &sheet)
{
    rows.SelectIndex(1);
    rows.SetRange({sheet.LsNo}, {sheet.LsNo});
    // The guard lifts the range on the early return inside the loop as well.
    const auto cancel = qScopeGuard([&] { rows.CancelRange(); });
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.GetInteger(tlwDELCOUNT) == 0 && HasCalcLines(rows.GetString(tlwTANSLISTSANSIKI)))
            return true;
    return false;
}

} // namespace

void ComposeSheets(const TDetailContext &ctx, TDbTblTool &tool, TVstDisp &view, TTreeList &design,
                   TTreeList &water)
{
    TDbZQ &db = ctx.Db;
    TTblCLW *calcRows = tool.GetWorkTable<TTblCLW>(true);
    TTblTLW *detailRows = tool.GetWorkTable<TTblTLW>(true);
    const auto release = qScopeGuard([&] {
        tool.ReleaseTable(detailRows);
        tool.ReleaseTable(calcRows);
    });
    ForEachItem(water.Root, [&](TTreeItem &item) {
        // Items the merge could not place have no design node and are skipped here.
        if (item.Level != 4 || !item.DesignNode || !item.NodeObject)
            return;
        TTrObj &node = *item.NodeObject;
        // An adopted water item shares its node object with the design item, so this mark is what
        // spares the node in the design walk below.
        node.TrISlt = 1;
        TLsObj *detail = FindOrAddDetailSheet(db, tool, node, true);
        const QString q =
            detail ? WriteDetailSheetRows(ctx, *detailRows, node, *detail, item) : QString();
        TTrObj *parent = view.Record(TVstDisp::NodeOf(item.DesignNode)->GetParent());
        if (TLsObj *calc = parent ? FindOrAddCalcSheet(db, tool, *parent, true) : nullptr)
            WriteCalcRow(*calcRows, node, *calc, q);
    });
    // The composition's 細別 that no workbook feeds any more lose their 明細表, unless a row
    // of it holds calculation lines.
    ForEachItem(design.Root, [&](TTreeItem &item) {
        if (item.Level != 4 || !item.Composition || !item.NodeObject ||
            item.NodeObject->TrISlt == 1)
            return;
        TTrObj &node = *item.NodeObject;
        // Looked up without creating, so a node that has no such sheet is simply left alone.
        TLsObj *detail = FindOrAddDetailSheet(db, tool, node, false);
        if (!detail || SheetHasCalcLines(*detailRows, *detail))
            return;
        db.DeleteList(*detail, &tool);
        // The entry is found by its address. The loop ends at the removal, since the indexes
        // behind it have shifted.
        for (int i = 0; i < node.LsList->Count(); ++i)
            if ((*node.LsList)[i] == detail) {
                node.LsList->Delete(i);
                break;
            }
    });
    TVstTree &nodes = view.Tree();
    // The order counts: signs climb to the parents first, the display is then set from them, and
    // the clearing pass last looks at which nodes are visible.
    for (int i = 0; i < nodes.TopCount(); ++i)
        PropagatePickUp(view, tool, nodes.TopNode(i));
    TVstNode *first = nodes.TopCount() ? nodes.TopNode(0) : nullptr;
    view.PickUpDisp(1, first);
    if (first)
        view.ExpandNode(first, true);
    for (int i = 0; i < nodes.TopCount(); ++i)
        ClearEmptyPickUp(view, tool, nodes.TopNode(i));
    if (first)
        view.SelectNode(first);
}

void ComposeWaterworkSheets(TDbZQ &db, TVstDisp &view,
                            const std::function<void(const QString &)> &message)
{
    const auto tell = [&](const QString &text) {
        // Calling an empty std::function would throw, and the header's default argument is an
        // empty one.
        if (message)
            message(text);
    };
    const TWKbnList rates;
    TTreeList design, water;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    try {
        // Declared inside the try block, so unwinding has ended the transaction before the handler
        // reloads the view.
        TMyTransaction tx(db);
        tell(QStringLiteral("工種体系データ取得中..."));
        SnapshotDesignTree(tool, view, design);
        // Matching compares twin numbers, so both trees must be numbered before the merge.
        NumberTwinItems(design.Root);
        tell(QStringLiteral("上水道数量計算データ取得中..."));
        ReadExcelFolderBooks(db, db.WorkId(), water);
        NumberTwinItems(water.Root);
        tell(QStringLiteral("工種体系データ構成中..."));
        MergeWaterTree(db, tool, view, design, water);
        tell(QStringLiteral("計算書作成中..."));
        // The work's date and classes as its attribute record holds them now.
        TTblATW *attributes = tool.GetWorkTable<TTblATW>(true);
        const auto release =
            qScopeGuard([&tool, attributes] { tool.ReleaseTable(attributes, true); });
        // Without a readable attribute record the context falls back to class 0 and an empty code,
        // and the date is asked for without the record.
        const bool known = ReadAttributeRecord(*attributes);
        const auto attribute = [attributes](const char *name) {
            return attributes->IndexOfField(QString::fromLatin1(name));
        };
        const TDetailContext ctx{
            db,
            db.WorkId(),
            GetBugakMasterYmd(tool, known ? attributes : nullptr).Ymd,
            skPriceBreakdown,
            rates,
            &tool,
            known ? attributes->GetSmallint(attribute("SYSTEMKUBN")) : qint16(0),
            known ? attributes->GetString(attribute("JICHITAICODE")).trimmed() : QString()};
        ComposeSheets(ctx, tool, view, design, water);
        tx.Commit();
    } catch (const std::exception &e) {
        // The transaction is rolled back: the view shows the tables as they are again.
        const QString cause = QString::fromUtf8(e.what());
        const EZQError *own = dynamic_cast<const EZQError *>(&e);
        try {
            db.OpenDesignTree(view, false);
        } catch (const std::exception &) {
            // the composition's own failure is the one reported
        }
        throw EZQError(QStringLiteral("上水道数量計算書の構成を中止しました。\n%1")
                           .arg(own ? own->Message() : cause));
    }
}

} // namespace zq
