/*
 * Loads a calculation sheet with its sub-sheets, takes the children of its tree node as items,
 * recalculates them through the cycle and stores all of it in one transaction. Load fills the
 * documents, the common item and Items and hands the lists to Cycle. Recalculate works on these
 * lists, RebuildItems brings them in line with a changed tree, and Store writes the sub-sheets,
 * then the sheet row, then the items. The methods share the table objects they are given, so the
 * readers choose index and range before a scan and drop the range after it.
 */
#include "calcsheets/CalGSheet.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/CalGQuantities.h"
#include "calcsheets/CommonSheet.h"
#include "calcsheets/GeneralStatements.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "database/MyQry.h"
#include "database/TreeMaster.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

#include <QScopeGuard>
#include <algorithm>

namespace zq::calcsheets {

namespace {

const QString kCodeTag = QStringLiteral("%zcd");
const QString kUnitTag = QStringLiteral("%unt");
const QString kChangeRateTag = QStringLiteral("%changerate");
const QString kUseRateTag = QStringLiteral("%userate");
// Sheet flags: the variables' case setting differs; the formulas used an outside value.
constexpr int kCaseFlag = 21;
constexpr int kExternalFlag = 22;

// Edits the row of Buffer's key (field 1) when Table has it, else appends it with a new key,
// written back into Buffer.
qint32 WriteRow(TMyTbl &table, TMyMem &buffer)
{
    if (FindRowByKey(table, buffer.GetInteger(1))) {
        table.CopyFromMem(buffer, 2);
        return buffer.GetInteger(1);
    }
    // An earlier scan may have left a range or another index on the table; both are reset before
    // the new key is drawn.
    table.CancelRange();
    table.SelectIndex(0);
    buffer.SetInteger(1, table.NewIntegerKey(1));
    table.CopyFromMem(buffer, 1);
    return buffer.GetInteger(1);
}

// The items' roundings read as those of a level-4 node.
const TTrObj &ItemLevel()
{
    // Built on the first call and shared afterwards. Only the level is set; the other fields keep
    // their defaults.
    static const TTrObj level4 = [] {
        TTrObj r;
        r.TrLvl = 4;
        return r;
    }();
    return level4;
}

TXMLNode *CalcBlockOf(TXMLTag &doc)
{
    // Callers use the result without a check, unlike the FindNode lookups in this code, which can
    // give null for a document without the block.
    return doc.ForceNode(doc.ForceRoot(), {kCalcBlock});
}

// Tag text (or XML) of a memo column into Doc; a text that does not read leaves it empty.
void ReadDocumentText(const QString &text, TXMLTag &doc)
{
    doc.ResetDocument();
    if (text.trimmed().isEmpty())
        return;
    try {
        if (text.trimmed().startsWith(u'<'))
            doc.LoadFromString(text);
        else
            doc.SetTagText(text);
    } catch (const std::exception &) {
        // A failure part of the way could leave half a tree, so the document is emptied and the
        // caller goes on as if the column were blank.
        doc.ResetDocument();
    }
}

bool IsBlankText(const QString &text)
{
    return TrimChars(text, kBlanks).isEmpty();
}

} // namespace

void LoadCalGTreeMasters(TDbZQ &db, TMstLstTRM &list)
{
    // Cleared before the table test, so a database without the table gives an empty list and not
    // the entries of an earlier call.
    list.Clear();
    TDbTblTool tool(&db);
    if (!tool.TableExists<TTblTRM>(std::nullopt))
        return;
    db.OpenWorkTables();
    // The guard closes the work tables also when loading throws.
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    LoadTreeMasterFor(db, nullptr, nullptr, &list, *db.TblATW, false);
    list.Sort();
}

QString CalGSubTag(int sub)
{
    // Indexed by the cgs numbers, so sub must be within the four entries. ReadSub finds a
    // sub-sheet's number under this tag and Store writes it there; a changed tag would cut stored
    // sheets off from their sub-sheets.
    static const QString tags[] = {QStringLiteral("%cgn0"), QStringLiteral("%cgf0"),
                                   QStringLiteral("%cge0"), QStringLiteral("%cgc0")};
    return tags[sub];
}

qint32 CalGSubKind(int sub)
{
    // Must keep the order of the tags in CalGSubTag, as ReadSub uses both for the same sub number.
    static const qint32 kinds[] = {skSubCoverPage, skCommonCalcPage, skGeneralCalcE,
                                   skGeneralRecord};
    return kinds[sub];
}

TCalGSheet::TCalGSheet(TFormulaSheet &sheet, TRecalcCycle &cycle)
    : Sheet(sheet)
    , Cycle(cycle)
{
}

// Returns false when the sheet number is not found; the rows, Items, Common and Station are then
// already cleared, while the remaining fields are set only once the row is there.
bool TCalGSheet::Load(TBodyTables &tables, qint32 sheetNo)
{
    SheetRow.Clear();
    NodeRow.Clear();
    Items.clear();
    Common = nullptr;
    Station.clear();
    if (!FindRowByKey(tables.Sheets, sheetNo))
        return false;
    SheetNo = sheetNo;
    Sheet.SheetNo = sheetNo;
    SheetRow.AddRow();
    tables.Sheets.CopyToMem(SheetRow);
    Kind = SheetKindFromCode(SheetRow.GetString(slwSUMLISTKUBN));
    CaseDiffers = SheetRow.GetFlag(kCaseFlag) == 1;
    Unsplittable = NeedsRecalc = false;
    Cycle.SheetKind = Kind;
    Doc.ResetDocument();
    if (const TXMLTag *doc = SheetRow.GetXML(slwSUMLISTSANSIKI))
        Doc.CopyFrom(*doc);
    if (FindRowByKey(tables.Tree, SheetRow.GetInteger(slwTREENO))) {
        NodeRow.AddRow();
        tables.Tree.CopyToMem(NodeRow);
    }
    // Sub-sheets this kind of sheet does not use are cleared too, so nothing of a sheet loaded
    // before remains in their slots.
    for (int sub = cgsDivider; sub <= cgsQuantity; ++sub) {
        Subs[size_t(sub)].Row.Clear();
        Subs[size_t(sub)].Rows.Clear();
        Subs[size_t(sub)].Doc.ResetDocument();
        if (HasSub(sub))
            ReadSub(tables, sub);
    }

    // The common page's item stands on the sheet's own node.
    Common = Sheet.Items.AddNew();
    Common->SaibFlag = 0;
    Common->Sub.Name = IsBlankText(CommonName) ? QString() : CommonName;
    // The defaults of the kind come first, so that the node's own roundings are read over them.
    InitMarume(Kind, Common->Marume);
    if (NodeRow.Count() > 0) {
        Common->TreeNo = NodeRow.GetInteger(trwTREENO);
        TTrObj node;
        node.TrLvl = NodeRow.GetSmallint(trwTREELEVEL);
        ReadTrMarume(&node, Common->Marume, NodeRow.GetString(trwTREEMARUME));
        ReadTrCnvMarume(Common->TrCnvMarume, NodeRow.GetString(trwCONVERTTBL));
    }
    // The item works on a copy of the sub-sheet's document. Store copies the body back into the
    // sub-sheet before writing it.
    Common->Body.CopyFrom(Subs[cgsCommon].Doc);
    Sheet.ReadSheetBody(*Common, tables);

    // The node's live children in tree order; read first, as reading a body may use the tree.
    TMemTRW children;
    ReadChildren(tables, children);
    for (int i = 0; i < children.Count(); ++i) {
        children.SetRowIndex(i);
        Items.push_back(NewItem(children));
    }
    for (TSbtItem *item : Items) {
        item->TreeRows.SetRowIndex(0);
        ReadItemRow(tables, *item);
    }
    // The cycle has its own lists, which must be set again whenever Items changes. Items and
    // TopItems are the same here because each item is a direct child of the sheet's node.
    Cycle.CommonItems = {Common};
    Cycle.Items = Items;
    Cycle.TopItems = Items;
    return true;
}

void TCalGSheet::ReadChildren(TBodyTables &tables, TMemTRW &children)
{
    children.Clear();
    if (NodeRow.Count() == 0)
        return;
    NodeRow.SetRowIndex(0);
    TTblTRW &tree = tables.Tree;
    // Index 1 is searched by level and parent number: for a node of level 3 with number 120 the
    // key is 4 and 120. The same key at both ends limits the scan to the children of that node.
    const QVariantList key{qint32(NodeRow.GetSmallint(trwTREELEVEL) + 1),
                           NodeRow.GetInteger(trwTREENO)};
    tree.SelectIndex(1);
    tree.SetRange(key, key);
    for (tree.First(); !tree.Eof(); tree.Next()) {
        tree.ReadRecord();
        if (tree.GetInteger(trwDELCOUNT) != 0)
            continue;
        children.AddRow();
        tree.CopyToMem(children);
    }
    // Otherwise later users of the shared tree table would still be held to these children.
    tree.CancelRange();
}

// Copies the current row of children, so the caller sets the row index first. Only TreeRows is
// filled here; ReadItemRow takes the other fields from it.
TSbtItem *TCalGSheet::NewItem(const TMemTRW &children)
{
    TSbtItem *item = Sheet.Items.AddNew();
    item->TreeRows.AddRow();
    const_cast<TMemTRW &>(children).CopyToMem(item->TreeRows);
    return item;
}

void TCalGSheet::GatherVariables(TDbTblTool &tool, const TCalcTree *tree, TTreeNode node,
                                 const TRPItems *excelVars)
{
    // Carries just the number and kind of this sheet and lives only for the call.
    TLsObj current;
    current.LsNo = SheetNo;
    current.LsTyp = Kind;
    Cycle.GatherReferenceLists(tool, tree, node, &current, excelVars);
}

// Matches the node's present children with Items by tree number. Known items stay the same objects
// with their unsaved edits, and the order follows the tree. With items 11, 12, 13 and children 13,
// 11, 20 the new list is 13, 11, 20, with 20 in Added and 12 in Removed.
TCalGRebuild TCalGSheet::RebuildItems(TBodyTables &tables, std::optional<quint8> newSign)
{
    TCalGRebuild result;
    TMemTRW children;
    ReadChildren(tables, children);
    Order.Build(Items);
    std::vector<bool> kept(Items.size(), false);
    std::vector<TSbtItem *> ordered;
    for (int i = 0; i < children.Count(); ++i) {
        children.SetRowIndex(i);
        const int at = Order.Find(children.GetInteger(trwTREENO));
        if (at >= 0) {
            TSbtItem *item = Order.Item(at);
            // The position from Order counts in the sorted list, so the place in Items has to be
            // searched for separately.
            kept[size_t(std::find(Items.begin(), Items.end(), item) - Items.begin())] = true;
            ordered.push_back(item);
            continue;
        }
        TSbtItem *item = NewItem(children);
        item->TreeRows.SetRowIndex(0);
        // Without a calculation row the new item starts with an empty body; texts, roundings and
        // flags come from its tree row and the tree masters.
        ReadItemRow(tables, *item, false);
        // ISltOrg keeps the sign read from the tree, so StoreItem notices when the given sign
        // differs from it.
        if (newSign)
            item->ISlt = *newSign;
        ordered.push_back(item);
        result.Added.push_back(item);
    }
    for (size_t i = 0; i < Items.size(); ++i)
        if (!kept[i])
            result.Removed.push_back(Items[i]);
    // Removed items are reported to the caller and not destroyed here. Order and the cycle's lists
    // are set again right away, as they still hold those items.
    Items = std::move(ordered);
    Order.Build(Items);
    Cycle.Items = Items;
    Cycle.TopItems = Items;
    return result;
}

// The lists are compared by pointer and position, so the same items in another order count as a
// change. Store clears Entry on the items and StoreItem sets it, so an item with Entry off has not
// been stored since.
bool TCalGSheet::TreeChangeStands(const std::vector<TSbtItem *> &shown) const
{
    if (SelectionChanged || shown != Items)
        return true;
    return std::any_of(Items.begin(), Items.end(), [](const TSbtItem *i) { return !i->Entry; });
}

void TSbtOrder::Build(const std::vector<TSbtItem *> &items)
{
    // Sorts a copy of the pointers, so the caller's list keeps its order. Build must be called
    // again when that list changes. Of items with equal numbers, the first in the caller's list
    // stays first and is the one Find returns.
    m_items = items;
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TSbtItem *a, const TSbtItem *b) { return a->TreeNo < b->TreeNo; });
}

// Binary search giving the position in the sorted list, or -1. With 11, 12, 13, looking for 12
// gives 1, while 14 runs to the end and gives -1.
int TSbtOrder::Find(qint32 treeNo) const
{
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), treeNo,
                                     [](const TSbtItem *i, qint32 no) { return i->TreeNo < no; });
    return at != m_items.end() && (*at)->TreeNo == treeNo ? int(at - m_items.begin()) : -1;
}

// Finds the sub-sheet through the number kept in the sheet's document, so Doc must be read before.
// A missing tag reads as 0. When no row is found, a new one is prepared in memory and nothing is
// written to the table.
void TCalGSheet::ReadSub(TBodyTables &tables, int sub)
{
    TCalGSub &s = Subs[size_t(sub)];
    const qint32 no = Doc.ReadInteger(CalcBlockOf(Doc), CalGSubTag(sub), 0);
    // The slot gets its row in both cases; StoreSub counts on row 0 being there.
    s.Row.AddRow();
    if (FindRowByKey(tables.Sheets, no)) {
        tables.Sheets.CopyToMem(s.Row);
        if (const TXMLTag *doc = s.Row.GetXML(slwSUMLISTSANSIKI))
            s.Doc.CopyFrom(*doc);
    } else {
        // Hangs under the sheet; gets its number when stored.
        s.Row.SetInteger(slwSUMLISTNO, 0);
        s.Row.SetSmallint(slwCONNECTFLAG, 1);
        // In a sub-sheet's row this column holds the number of the owning sheet and not that of a
        // tree node.
        s.Row.SetInteger(slwTREENO, SheetNo);
        s.Row.SetInteger(slwSUMLISTORDER, sub);
        s.Row.SetInteger(slwRENKEICODE, 0);
        s.Row.SetInteger(slwDELCOUNT, 0);
        s.Row.SetSmallint(slwSENTAKUSIGN, 1);
        s.Row.SetString(slwSUMLISTKUBN, SheetKindCode(CalGSubKind(sub)));
        s.Row.SetString(slwLISTNAME, SheetRow.GetString(slwLISTNAME));
        s.Row.SetString(slwLISTSYBT, SheetRow.GetString(slwLISTSYBT));
    }
    // Rows are read only from the statement onwards in the cgs order, and a sub-sheet that still
    // has number 0 has none stored.
    if (sub < cgsStatement || s.Row.GetInteger(slwSUMLISTNO) <= 0)
        return;
    TTblCLW &calc = tables.Calc;
    calc.SelectIndex(1);
    // Only the first field of the index is given, so the range covers the sub-sheet's rows
    // whatever their order value.
    calc.SetRange({s.Row.GetInteger(slwSUMLISTNO)}, {s.Row.GetInteger(slwSUMLISTNO)});
    for (calc.First(); !calc.Eof(); calc.Next()) {
        calc.ReadRecord();
        if (calc.GetInteger(clwDELCOUNT) != 0)
            continue;
        s.Rows.AddRow();
        calc.CopyToMem(s.Rows);
    }
    calc.CancelRange();
}

// Fills an item from its tree row and, if wanted, from its row in the calculation table. The
// roundings are read in layers, each over the one before: defaults of the kind, tree master with
// the item's code, tree row, calculation row. Changing this order changes which setting wins.
void TCalGSheet::ReadItemRow(TBodyTables &tables, TSbtItem &item, bool withCalcRow)
{
    TMemTRW &tr = item.TreeRows;
    item.TreeNo = tr.GetInteger(trwTREENO);
    item.Sub.Code = tr.GetString(trwMSYOCODE);
    item.Sub.Name = tr.GetString(trwMSYONAME);
    item.Sub.Kika = tr.GetString(trwMSYOKIKA);
    item.Sub.Tani = tr.GetString(trwMSYOTANI);
    InitMarume(Kind, item.Marume);
    if (TreeMasters)
        if (const int at = TreeMasters->FindFirst(item.Sub.Code); at >= 0)
            ReadTrMarume(&ItemLevel(), item.Marume, TreeMasters->GetItem(at)->Str(trmTREEMARUME));
    ReadTrMarume(&ItemLevel(), item.Marume, tr.GetString(trwTREEMARUME));
    ReadTrCnvMarume(item.TrCnvMarume, tr.GetString(trwCONVERTTBL));
    // Without an active conversion the item takes kind and digits from its s rounding as it stands
    // after the tree row; the roundings of the calculation row are read later and do not enter
    // here.
    if (!item.TrCnvMarume.Active) {
        item.TrCnvMarume.ConvKind = item.Marume.S.Kind;
        item.TrCnvMarume.ConvDigits = item.Marume.S.Digits;
    }
    item.Sub.SagyoFlag = tr.GetFlag(trfMaterialFlags);
    item.Sub.DoshituFlag = tr.GetFlag(trfMaterialFlags + 1);
    item.Sub.CyotatuFlag = tr.GetFlag(trfMaterialFlags + 2);
    item.Sub.VolExistFlag = tr.GetFlag(trfMaterialFlags + 3);
    {
        TXMLTag node;
        ReadDocumentText(tr.GetString(trwTREESANSIKI), node);
        // A node document without the block leaves both rates blank.
        TXMLNode *calc = node.FindNode(node.FindRoot(), {kCalcBlock});
        item.Sub.DoryoHenkaRitu = calc ? node.ReadString(calc, kChangeRateTag) : QString();
        item.Sub.SiyoRitu = calc ? node.ReadString(calc, kUseRateTag) : QString();
    }
    item.SaibFlag = quint8(tr.GetFlag(trfQuantityInput) == 1 ? 1 : 0);
    // ISltOrg remembers the sign as loaded, for the comparison in StoreItem.
    item.ISlt = item.ISltOrg = quint8(tr.GetSmallint(trwSENTAKUSIGN));

    TTblCLW &calc = tables.Calc;
    calc.CancelRange();
    calc.SelectIndex(1);
    item.CalcRows.Clear();
    item.Body.ResetDocument();
    // Index 1 runs over the sheet number and the order column. StoreItem writes the tree number
    // into that order column, and this is how an item finds its row again.
    if (withCalcRow && calc.FindKey({SheetNo, item.TreeNo})) {
        calc.ReadRecord();
        item.CalcRows.AddRow();
        calc.CopyToMem(item.CalcRows);
        TMemCLW &row = item.CalcRows;
        item.RowNo = row.GetInteger(clwCALCLISTNO);
        ReadTrMarume(&ItemLevel(), item.Marume, row.GetString(clwCALCLISTMARUME));
        item.KonkVolExist = row.GetSmallint(clwKONKVOLEXIST);
        item.ZenkVolExist = row.GetSmallint(clwZENKVOLEXIST);
        item.Tekiyo = row.GetString(clwCALCLISTTEKIYO);
        item.Answer = row.GetString(clwCALCLISTANSWER);
        ReadCalGQuantities(item,
                           {row.GetFloat(clwCALCLISTNUM1), row.GetFloat(clwCALCLISTNUM2),
                            row.GetFloat(clwZENKCALCLISTNUM1), row.GetFloat(clwZENKCALCLISTNUM2)},
                           Variant());
        // One value for the whole sheet although each row keeps it: the last row read wins, and
        // StoreItem writes it into the row of each item.
        Station = row.GetString(clwCALCLISTSOKUTEN);
        // One flagged row is enough to mark the sheet. Load resets both signs before the items are
        // read.
        Unsplittable = Unsplittable || row.GetFlag(rfError) == 1;
        NeedsRecalc = NeedsRecalc || row.GetFlag(rfNeedsRecalc) == 1;
        // Stored with errors: so marked until recalculated, and stored so again without that.
        if (row.GetFlag(rfIncomplete) == 1)
            item.Err.RowError = kStoredItemError;
        ReadDocumentText(row.GetString(clwCALCLISTSANSIKI), item.Body);
    }
    calc.CancelRange();
    // Comes after the document is in place, and also runs for an item without a row, whose body is
    // then empty.
    Sheet.ReadSheetBody(item, tables);
}

void TCalGSheet::Recalculate()
{
    Cycle.SheetKind = Kind;
    Cycle.CommonItems = {Common};
    Cycle.Items = Items;
    Cycle.TopItems = Items;
    // Cleared before compiling, so that after the run it tells only of this calculation. Store
    // puts it into the sheet's flag.
    Cycle.Engine.SetExternalValue(false);
    for (TSbtItem *item : Cycle.CommonItems)
        Cycle.CompileItem(*item);
    for (TSbtItem *item : Items)
        Cycle.CompileItem(*item);
    // A single calculation over all items, after the common page and each item have been compiled.
    Cycle.RecalcFormula(0, nullptr);
    // StatementQuantityOf works from Sryo, so it has to wait for the calculation.
    for (TSbtItem *item : Items)
        item->SryoCyos = StatementQuantityOf(*item);
}

// Looks the block up without creating it; a statement without one gives an empty text.
QString TCalGSheet::StatementText(const QString &tag) const
{
    const TXMLTag &doc = Subs[cgsStatement].Doc;
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {kCalcBlock});
    return block ? doc.ReadString(block, tag) : QString();
}

void TCalGSheet::SetStatementText(const QString &tag, const QString &text)
{
    TXMLTag &doc = Subs[cgsStatement].Doc;
    doc.WriteString(CalcBlockOf(doc), text, tag);
}

// The quantity sub-sheet's first number as plain text, or 0 when the sheet has no such row.
// StatementQuantityOf passes it on as the statement's total.
QString TCalGSheet::StatementQuantity()
{
    TMemSLW &row = Subs[cgsQuantity].Row;
    if (row.Count() == 0)
        return QStringLiteral("0");
    row.SetRowIndex(0);
    return FloatToPlainStr(row.GetFloat(slwSUMLISTNUM1));
}

// Without variant the result is Sryo formatted by the s rounding. With variant it is worked out
// from Sryo, the statement's quantity and the basis in %per, and a blank Sryo stays blank instead
// of becoming 0.
QString TCalGSheet::StatementQuantityOf(const TSbtItem &item)
{
    if (!Variant())
        return FormatQuantityText(item.Sryo, item.Marume.S.Kind, item.Marume.S.Digits).trimmed();
    if (item.Sryo.trimmed().isEmpty())
        return QString();
    QString basis = StatementText(QStringLiteral("%per"));
    // A statement without a basis counts as one per 1.
    if (basis.trimmed().isEmpty())
        basis = QStringLiteral("1");
    return CalculatedQuantity(item.Sryo, StatementQuantity(), basis, item.Marume.S);
}

// Changes only the item's variable; Sryo and SryoCyos stay as they were until the next
// recalculation. Returns false when no item has the tree number.
bool TCalGSheet::SetItemQuantity(qint32 treeNo, const QString &text)
{
    for (TSbtItem *item : Items) {
        if (item->TreeNo == treeNo) {
            item->Answer = NormalizeQuantityText(text);
            return true;
        }
    }
    return false;
}

// Sub-sheets go first because a new one gets its number only when written, and that number must be
// in Doc before Doc is put into the sheet's row. The items' rows are then marked, rewritten and
// swept, and the commit comes last, so all steps stand or fall in one transaction.
void TCalGSheet::Store(TMyDb &db, TBodyTables &tables)
{
    TMyTransaction tx(db);
    Sheet.BeginStore();
    for (TSbtItem *item : Items)
        item->Entry = false;
    TXMLNode *block = CalcBlockOf(Doc);
    for (int sub : {cgsDivider, cgsCommon, cgsQuantity, cgsStatement}) {
        if (!HasSub(sub))
            continue;
        if (BeforeItemStored)
            BeforeItemStored();
        if (sub == cgsCommon && Common) {
            Common->Entry = true;
            // Storing the common item brings its body up to date, so the copy into the sub-sheet's
            // document follows it and comes before StoreSub writes that document.
            Sheet.StoreItem(*Common, tables);
            Subs[cgsCommon].Doc.ResetDocument();
            Subs[cgsCommon].Doc.CopyFrom(Common->Body);
            Subs[cgsCommon].Row.SetFlag(slfIncomplete, Cycle.ItemIsValid(*Common) ? 0 : 1);
        }
        Doc.WriteInteger(block, StoreSub(tables, sub), CalGSubTag(sub));
    }
    if (SheetRow.Count() > 0) {
        SheetRow.SetRowIndex(0);
        if (ClearCaseFlag)
            SheetRow.SetFlag(kCaseFlag, 0);
        // Taken from the last calculation; Recalculate clears the sign at its start.
        SheetRow.SetFlag(kExternalFlag, Cycle.Engine.ExternalValue() ? 1 : 0);
        // The sheet's own variables, for the other sheets of the design.
        WriteSheetVariables(Doc, Cycle.Engine.Variables(),
                            [this](const QString &name) { return Cycle.IsLinkedName(name); });
        SheetRow.SetXML(slwSUMLISTSANSIKI, &Doc);
        if (FindRowByKey(tables.Sheets, SheetNo))
            tables.Sheets.CopyFromMem(SheetRow, 2);
    }
    // Marks the sheet's rows with -1. StoreItem sets the count back to 0 on each row it writes, so
    // the rows still marked afterwards belong to items no longer in the list and are deleted.
    MarkRowsDeleted(db, tables.Calc, SheetNo);
    // Must come before the items are stored, as StoreItem writes the selection into both the tree
    // row and the calculation row.
    if (AutoSelect)
        SelectForHandover();
    for (TSbtItem *item : Items) {
        if (BeforeItemStored)
            BeforeItemStored();
        StoreItem(tables, *item);
    }
    DeleteMarkedRows(tables.Calc, SheetNo);
    Sheet.EndStore(tables);
    tx.Commit();
}

void TCalGSheet::RetotalUntallied(TDbZQ &db)
{
    if (NodeRow.Count() == 0)
        return;
    NodeRow.SetRowIndex(0);
    db.RetotalUntalliedItems(NodeRow.GetInteger(trwTREENO));
}

// Selects valid items whose quantity is not 0, and never takes a selection away. An item already
// selected does not set TreeChanged.
void TCalGSheet::SelectForHandover()
{
    // The items are the node's children, each at the top of the item tree.
    for (TSbtItem *item : Items) {
        if (StrToFloatSafe(item->Sryo) == 0)
            continue;
        Extended typed = 0;
        QString answer = item->Answer.trimmed();
        // Separators are dropped before the test: 1,200 becomes 1200, a plain number, and with
        // OnlyVariables such an item is passed over. A name or expression does not parse as a
        // number, so its item can be selected.
        answer.remove(u',');
        if (OnlyVariables && !answer.isEmpty() && TryGroupedToFloat(answer, typed))
            continue;
        if (Cycle.ItemIsValid(*item) && item->ISlt != 1) {
            item->ISlt = 1;
            TreeChanged = true;
        }
    }
}

// Writes the sub-sheet's row and returns its number. WriteRow leaves a new key in the row in
// memory, so storing again edits the same record instead of adding another.
qint32 TCalGSheet::StoreSub(TBodyTables &tables, int sub)
{
    TCalGSub &s = Subs[size_t(sub)];
    s.Row.SetRowIndex(0);
    s.Row.SetInteger(slwTREENO, SheetNo);
    s.Row.SetXML(slwSUMLISTSANSIKI, &s.Doc);
    const qint32 no = WriteRow(tables.Sheets, s.Row);
    // The rows need the sub-sheet's number, which a new one has only after WriteRow.
    if (sub == cgsQuantity)
        StoreQuantityRows(tables, no);
    return no;
}

// Uses the same marking and sweeping as Store, but for the sub-sheet's number: rows dropped from
// the list in memory disappear from the table, and the rest are numbered from 0 by their position.
void TCalGSheet::StoreQuantityRows(TBodyTables &tables, qint32 subNo)
{
    TMemCLW &rows = Subs[cgsQuantity].Rows;
    MarkRowsDeleted(*tables.Calc.Database(), tables.Calc, subNo);
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRowIndex(i);
        rows.SetInteger(clwSUMLISTNO, subNo);
        rows.SetInteger(clwDELCOUNT, 0);
        rows.SetInteger(clwCALCLISTORDER, i);
        WriteRow(tables.Calc, rows);
    }
    DeleteMarkedRows(tables.Calc, subNo);
}

// Writes an item to two places: its tree row, if still there, and its calculation row, which is
// created when missing. Sheet.StoreItem runs before both, since the body text saved at the end
// must contain the item's lines.
void TCalGSheet::StoreItem(TBodyTables &tables, TSbtItem &item)
{
    item.Entry = true;
    // The item's texts stand before its lines, where a stored body keeps them.
    TXMLNode *block = CalcBlockOf(item.Body);
    item.Body.WriteString(block, item.Sub.Code, kCodeTag);
    item.Body.WriteString(block, item.Sub.Tani, kUnitTag);
    item.Body.WriteString(block, item.Sub.DoryoHenkaRitu, kChangeRateTag);
    item.Body.WriteString(block, item.Sub.SiyoRitu, kUseRateTag);
    Sheet.StoreItem(item, tables);

    // The tree row keeps the selection, unit and roundings; a row no longer there is passed.
    if (item.TreeRows.Count() > 0 && FindRowByKey(tables.Tree, item.TreeNo)) {
        TMemTRW &tr = item.TreeRows;
        tr.SetRowIndex(0);
        // Takes the row afresh from the table, so columns changed elsewhere since loading are kept
        // and only those set below are replaced.
        tables.Tree.CopyToMem(tr);
        tr.SetSmallint(trwSENTAKUSIGN, item.ISlt);
        // Only ever set here and never cleared, so a single changed item is enough for
        // TreeChangeStands.
        if (item.ISlt != item.ISltOrg)
            SelectionChanged = true;
        tr.SetString(trwMSYOTANI, item.Sub.Tani);
        QString marume = tr.GetString(trwTREEMARUME);
        WriteTrMarume(&ItemLevel(), item.Marume, marume);
        tr.SetString(trwTREEMARUME, marume);
        QString conversion;
        WriteTrCnvMarume(item.TrCnvMarume, conversion);
        tr.SetString(trwCONVERTTBL, conversion);
        tables.Tree.CopyFromMem(tr, 2);
    }

    TMemCLW &row = item.CalcRows;
    if (row.Count() == 0) {
        row.AddRow();
        // Number 0 stands for a row not stored yet; WriteRow then appends it with a new key.
        row.SetInteger(clwCALCLISTNO, 0);
        row.SetInteger(clwRENKEICODE, 0);
        row.SetInteger(clwCALCLISTEDAB, 0);
    }
    row.SetRowIndex(0);
    row.SetInteger(clwSUMLISTNO, SheetNo);
    // The tree number serves as the order value, and ReadItemRow searches by it. Numbering the
    // rows by position would lose the link to the items.
    row.SetInteger(clwCALCLISTORDER, item.TreeNo);
    // Takes back the mark set by MarkRowsDeleted; without this the row would be deleted at the end
    // of Store.
    row.SetInteger(clwDELCOUNT, 0);
    row.SetSmallint(clwSENTAKUSIGN, item.ISlt);
    row.SetString(clwCALCLISTKUBN, SheetKindCode(Kind));
    row.SetString(clwCALCLISTNAME, item.Sub.Name);
    row.SetString(clwCALCLISTSOKUTEN, Station);
    row.SetString(clwCALCLISTKIKA, item.Sub.Kika);
    QString marume;
    WriteTrMarume(&ItemLevel(), item.Marume, marume);
    row.SetString(clwCALCLISTMARUME, marume);
    row.SetString(clwCALCLISTTEKIYO, item.Tekiyo);
    const TCalGNumbers numbers = CalGQuantitiesToStore(item, Variant());
    row.SetFloat(clwCALCLISTNUM1, numbers.Num1);
    row.SetFloat(clwCALCLISTNUM2, numbers.Num2);
    row.SetSmallint(clwKONKVOLEXIST, qint16(item.KonkVolExist));
    // The variable is kept only for an item that carries its own quantity.
    row.SetString(clwCALCLISTANSWER, item.SaibFlag == 1 ? item.Answer : QString());
    row.SetFlag(rfIncomplete, Cycle.ItemIsValid(item) ? 0 : 1);
    // Counts as selected when lines were written or the variable is not blank, independent of the
    // selection sign above.
    row.SetFlag(rfSelected, item.WrittenRows > 0 || !IsBlankText(item.Answer) ? 1 : 0);
    row.SetFlag(rfNeedsRecalc, 0);
    // Without this request the flag stays as it was read, and the next Load finds the sheet
    // unsplittable again.
    if (ClearSplitMarks)
        row.SetFlag(rfError, 0);
    row.SetFlag(rfMaterialFlags, item.Sub.SagyoFlag);
    row.SetFlag(rfMaterialFlags + 1, item.Sub.DoshituFlag);
    row.SetFlag(rfMaterialFlags + 2, item.Sub.CyotatuFlag);
    row.SetString(clwCALCLISTSANSIKI, item.Body.GetTagText());
    item.RowNo = WriteRow(tables.Calc, row);
}

// Works directly in the table by one statement and leaves rows in memory alone. The number may be
// that of a sheet or of a sub-sheet. The table name is checked because it becomes part of the
// statement and cannot be a parameter.
void TCalGSheet::MarkRowsDeleted(TMyDb &db, TTblCLW &calc, qint32 sheetNo)
{
    TMyQry q(&db);
    q.GetSQL() = QStringList{QStringLiteral("Update ") + CheckedTableName(calc.TableName()),
                             QStringLiteral("Set DelCount = -1"),
                             QStringLiteral("Where SumListNo = :SumListNo")};
    q.ParamByName(QStringLiteral("SumListNo")).SetAsInteger(sheetNo);
    q.ExecSQL();
}

// Second half of the pair with MarkRowsDeleted. It may run only after the rows to keep have been
// written with a count of 0, since whatever still has -1 is removed.
void TCalGSheet::DeleteMarkedRows(TTblCLW &calc, qint32 sheetNo)
{
    TMyQry q(calc.Database());
    q.GetSQL() = QStringList{QStringLiteral("Delete From ") + CheckedTableName(calc.TableName()),
                             QStringLiteral("Where SumListNo = :SumListNo And DelCount = -1")};
    q.ParamByName(QStringLiteral("SumListNo")).SetAsInteger(sheetNo);
    q.ExecSQL();
}

} // namespace zq::calcsheets
