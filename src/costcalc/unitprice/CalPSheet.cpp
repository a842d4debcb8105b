/*
 * Moves a sheet between its database rows and a tree in memory, and recalculates it before
 * storing. Load clears the old state, reads the sheet row, the node and the rounding rules, then
 * the unit rows, and links the items into the tree. Save recalculates, reselects and prices, then
 * writes the rows in one transaction. Sheet.Items holds the items; tree nodes, LoadedItems, Root
 * and the lists in Cycle point to them. An item's data lies partly in columns and partly in its
 * memo, Body, so both have to be kept in step.
 */
#include "costcalc/unitprice/CalPSheet.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/CommonSheet.h"
#include "costcalc/unitprice/CalPPrice.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "database/MyQry.h"
#include "database/TreeMaster.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ProjectCosts.h"
#include "formula/rules/TankaList.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace zq::unitprice {

using calcsheets::kCalcBlock;

namespace {

const QString kCalcOldBlock = QStringLiteral("%blcalc_old");
const QString kSettingsBlock = QStringLiteral("%blst_data");
const QString kRemarksBlock = QStringLiteral("%blgenk");
const QString kL4Block = QStringLiteral("%bll4mod_data");
const QString kSekisanBlock = QStringLiteral("%blsekisan");
const QString kPriceBlock = QStringLiteral("%blktankakeiyaku");
const QString kOldPriceBlock = QStringLiteral("%blztankakeiyaku");
const QString kWebEstimaBlock = QStringLiteral("%blwebestima");
const QString kMachineKey = QStringLiteral("%kikaih1"); // "%%kikaih%d" with 1
// Remarks kept in the memo carry this text in place of CR LF. ReadItemRow and StoreItemRow replace
// in opposite directions, so a change here must suit remarks already stored.
const QString kStoredBreak = QStringLiteral("[$D$A]");
const QString kLineBreak = QStringLiteral("\r\n");

// A TANSLISTDAT on/off flag: anything but "1" reads as 0.
int OnOff(TMyFieldAccess &row, int flag)
{
    return row.GetFlag(flag) == 1 ? 1 : 0;
}

} // namespace

// Counterpart of WriteZryFlags: a flag added to one must be added to the other, or its value is
// lost when the sheet is stored. Two of the flags are reduced to 0 or 1, the rest keep the value
// read.
void ReadZryFlags(TMyFieldAccess &row, TZryObj &sub)
{
    sub.SagyoFlag = row.GetFlag(tlfSagyo);
    sub.DoshituFlag = row.GetFlag(tlfDoshitu);
    sub.CyotatuFlag = row.GetFlag(tlfCyotatu);
    sub.VolExistFlag = row.GetFlag(tlfVolExist);
    sub.SansikiChkFlag = OnOff(row, tlfSansikiChk);
    sub.SekRenkeiFlag = OnOff(row, tlfSekRenkei);
    sub.ZairDist = row.GetFlag(tlfZairDist);
}

void WriteZryFlags(TMyFieldAccess &row, const TZryObj &sub)
{
    row.SetFlag(tlfSagyo, sub.SagyoFlag);
    row.SetFlag(tlfDoshitu, sub.DoshituFlag);
    row.SetFlag(tlfCyotatu, sub.CyotatuFlag);
    row.SetFlag(tlfVolExist, sub.VolExistFlag);
    row.SetFlag(tlfSansikiChk, sub.SansikiChkFlag);
    row.SetFlag(tlfSekRenkei, sub.SekRenkeiFlag);
    row.SetFlag(tlfZairDist, sub.ZairDist);
}

namespace {

bool IsBlankText(const QString &text)
{
    return TrimChars(text, kBlanks).isEmpty();
}

// Looks the block up without changing the document and gives null if it is absent. ForceBlock
// creates it, so use that one for writing.
TXMLNode *Block(const TXMLTag &doc, const QString &name)
{
    return doc.FindNode(doc.FindRoot(), {name});
}

TXMLNode *ForceBlock(TXMLTag &doc, const QString &name)
{
    return doc.ForceNode(doc.ForceRoot(), {name});
}

QString ReadKey(const TXMLTag &doc, const QString &block, const QString &key)
{
    TXMLNode *node = Block(doc, block);
    return node ? doc.ReadString(node, key) : QString();
}

// A key of the block when present; Fallback otherwise.
QString ReadKeyOr(const TXMLTag &doc, const QString &block, const QString &key,
                  const QString &fallback)
{
    // A missing key and an empty one differ here: the fallback stands in for a missing block or
    // key, while a key stored empty is returned as empty text.
    TXMLNode *node = Block(doc, block);
    if (!node || !doc.GetNode(node, {key}))
        return fallback;
    return doc.ReadString(node, key);
}

void RemoveKey(TXMLTag &doc, const QString &block, const QString &key)
{
    if (TXMLNode *node = Block(doc, block))
        while (doc.GetNode(node, {key}))
            doc.DeleteNode(node, {key});
}

// Every element Name directly under Node.
void RemoveAll(TXMLTag &doc, TXMLNode *node, const QString &name)
{
    // The loop removes repeated elements too, and a null node is accepted.
    while (node && doc.GetNode(node, {name}))
        doc.DeleteNode(node, {name});
}

// The memo's tag text (or XML) into Doc; a text that does not read leaves only the root.
void ReadMemo(const QString &text, TXMLTag &doc)
{
    // The reset drops what the document held before. The one in the handler drops what a failed
    // read may have left half done, and ForceRoot then gives callers a root in every case.
    doc.ResetDocument();
    const QString trimmed = text.trimmed();
    try {
        if (trimmed.startsWith(u'<'))
            doc.LoadFromString(trimmed);
        else if (!trimmed.isEmpty())
            doc.SetTagText(text);
    } catch (const std::exception &) {
        doc.ResetDocument();
    }
    doc.ForceRoot();
}

// Edits the row of the buffer's number when the table has it, else appends it.
void WriteUnitRow(TTblTLW &units, TMemTLW &row, bool exists)
{
    // The row is looked up again because the table may have moved since its number was chosen. If
    // it is not found, the code goes on to append it.
    if (exists && FindRowByKey(units, row.GetInteger(tlwTANSLISTNO))) {
        units.CopyFromMem(row, 2);
        return;
    }
    // The range on the sheet number and the index that goes with it are dropped before the append.
    units.CancelRange();
    units.SelectIndex(0);
    units.CopyFromMem(row, 1);
}

// The method and digits of a rounding rule.
void CopyRule(const TMarumeItem &from, TMarumeItem &to)
{
    to.Kind = from.Kind;
    to.Digits = from.Digits;
}

// The node's level record for the tree rounding readers.
TTrObj LevelOf(TMemTRW &node)
{
    TTrObj level;
    // Without a node row level 4 is assumed.
    level.TrLvl = node.Count() > 0 ? node.GetSmallint(trwTREELEVEL) : 4;
    return level;
}

} // namespace

TCalPProject ReadCalPProject(TDbZQ &db)
{
    TCalPProject p;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    // If the attribute record cannot be read, the project keeps its default values.
    if (!ReadAttributeRecord(*attributes))
        return p;
    auto field = [&](const char *name) {
        return attributes->GetVariant(attributes->IndexOfField(QLatin1String(name)));
    };
    p.GyomuKubn = field("GYOMUKUBN").toString();
    p.SystemKubn = field("SYSTEMKUBN").toInt();
    p.JichitaiCode = field("JICHITAICODE").toString();
    p.RenkeiKubn = field("RENKEIKUBN").toString();
    p.KojiUpCount = field("KOJIUPCOUNT").toInt();
    TXMLTag settings;
    settings.SetTagText(attributes->GetString(atwKojiSansiki));
    p.SekiKubn = ReadKey(settings, kSekisanBlock, QStringLiteral("%seki_kubn"));
    // The master date is set first because the L4 date on the next lines is a copy of it; L4Ymd
    // stays empty when L4 is not available.
    p.MasterYmd = GetBugakYmd(tool, &*attributes).Ymd;
    if (p.L4Available())
        p.L4Ymd = p.MasterYmd;
    return p;
}

TCalPSheet::TCalPSheet(calcsheets::TFormulaSheet &sheet, calcsheets::TRecalcCycle &cycle,
                       TVstTree &tree)
    : Sheet(sheet)
    , Cycle(cycle)
    , LvlItem(tree)
{
    // The kind until Load finds a valid kind code in the sheet row.
    Header.LsTyp = skPriceBreakdown;
}

TCalPSheet::~TCalPSheet() = default;

bool TCalPSheet::IsPriceTable() const
{
    return SheetKindBase(Kind()) == skPriceBreakdown;
}

// ---------------------------------------------------------------- items and nodes

TSbtItem *TCalPSheet::ItemOf(const TVstNode *node)
{
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

TSbtItem *TCalPSheet::NewItem()
{
    // Sheet.Items keeps the item and the caller gets a plain pointer. TreeNo comes from the sheet
    // row, so the row must be loaded before items are made; without one it is 0.
    TSbtItem *item = Sheet.Items.AddNew();
    InitMarume(Kind(), item->Marume);
    item->TreeNo = SheetRow.Count() > 0 ? SheetRow.GetInteger(slwTREENO) : 0;
    return item;
}

QString TCalPSheet::Caption(const TSbtItem &item)
{
    // Name "A" with specification "B" gives "A／B"; a blank specification leaves the name alone,
    // without the separator.
    return IsBlankText(item.Sub.Kika) ? item.Sub.Name
                                      : item.Sub.Name + QStringLiteral("／") + item.Sub.Kika;
}

TVstNode *TCalPSheet::AttachItem(TSbtItem *item, TVstNode *target, TVTNodeAttachMode mode)
{
    // Links both ways: the node's data points to the item and item->Node to the node. Code that
    // moves or deletes nodes must keep the two in step.
    TVstNode *node = LvlItem.InsertNode(target, Caption(*item), mode, TVstData(item));
    item->Node = node;
    return node;
}

TVstNode *TCalPSheet::InsertItem(TVstNode *node, bool asChild, bool after)
{
    TSbtItem *item = NewItem();
    ReadLsCnvMarume(item->LsCnvMarume, QString());
    InitMarume(Kind(), item->Marume);
    // Without a node the item goes to the end of the top level, whatever the two flags say.
    if (!node)
        return AttachItem(item, nullptr, amAddChildLast);
    if (asChild)
        return AttachItem(item, node, amAddChildLast);
    // To go after a node, the item is put before the next sibling. The last sibling has none, so
    // the item is appended to the parent; for a top-level node that parent is null, which means
    // the top level.
    if (after)
        return node->GetNextSibling() ? AttachItem(item, node->GetNextSibling(), amInsertBefore)
                                      : AttachItem(item, node->GetParent(), amAddChildLast);
    return AttachItem(item, node, amInsertBefore);
}

void TCalPSheet::RemoveNode(TVstNode *node)
{
    if (!node)
        return;
    // The items are gathered first because the subtree can no longer be walked once the node is
    // deleted.
    std::vector<TSbtItem *> items;
    LvlItem.IterateSubtree(node, false, [&](TVstNode &n, bool &) {
        if (TSbtItem *item = ItemOf(&n))
            items.push_back(item);
    });
    // The callback runs while the nodes and items still exist, so it can look at an item in its
    // place.
    if (ItemRemoving)
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            ItemRemoving(**it);
    node->Delete();
    // Children first, as the subtree was walked in pre-order.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The item is taken out of the other lists before Sheet.Items deletes it, so that none of
        // them keeps a pointer to something gone.
        LoadedItems.erase(std::remove(LoadedItems.begin(), LoadedItems.end(), *it),
                          LoadedItems.end());
        // The recalculation keeps no item that is gone.
        std::erase(Cycle.Items, *it);
        std::erase(Cycle.TopItems, *it);
        for (int i = 0; i < Sheet.Items.Count(); ++i)
            if (Sheet.Items.GetItem(i) == *it) {
                Sheet.Items.Delete(i);
                break;
            }
    }
}

TVstNode *TCalPSheet::FindNodeByListNo(qint32 listNo) const
{
    // Goes through the tree in pre-order and returns the first match, or null if no item has the
    // number.
    for (TVstNode *node = LvlItem.GetFirst(); node; node = node->GetNext())
        if (const TSbtItem *item = ItemOf(node); item && item->RowNo == listNo)
            return node;
    return nullptr;
}

std::vector<TVstNode *> TCalPSheet::AllNodes() const
{
    // A copy of the node list in pre-order: parents come before their children, which
    // ReselectItems relies on. Being a copy, it does not follow later insertions or removals.
    std::vector<TVstNode *> nodes;
    for (TVstNode *node = LvlItem.GetFirst(); node; node = node->GetNext())
        nodes.push_back(node);
    return nodes;
}

bool TCalPSheet::IsCompositeItem(const TVstNode *node)
{
    const TSbtItem *item = ItemOf(node);
    // A null node counts as composite, since it stands for the top level. Callers that go on to
    // use the item must test it themselves.
    return !node || (item && item->Sub.ZairDist == kZairComposite);
}

bool TCalPSheet::IsPackageComposite(const TVstNode *node)
{
    const TSbtItem *item = ItemOf(node);
    return node && IsCompositeItem(node) && item && IsSekoPCode(item->Sub.Code);
}

bool TCalPSheet::IsUnderComposite(const TVstNode *node) const
{
    if (!IsPriceTable() || !node || !node->GetParent())
        return false;
    // Looks at the direct parent, not at higher ancestors. A composite with a special code does
    // not count.
    const TVstNode *parent = node->GetParent();
    const TSbtItem *item = ItemOf(parent);
    return IsCompositeItem(parent) && item && !IsSpecialItemCode(item->Sub.Code);
}

bool TCalPSheet::IsUnderPackage(const TVstNode *node) const
{
    return IsPriceTable() && node && node->GetParent() && IsPackageComposite(node->GetParent());
}

bool TCalPSheet::IsCalcClean(const TSbtItem &item) const
{
    const calcsheets::TErrInfo &e = item.Err;
    // A further code is tolerated when the project has a SekiKubn; the other three codes must be 0
    // in any case.
    return e.RowError == 0 && e.QuantityError == 0 && e.CheckCode == 0 &&
           (e.FurtherCode == 0 || !Project.SekiKubn.isEmpty());
}

QString TCalPSheet::PerUnitText(const QString &text) const
{
    // Per-unit quantities are formatted by the sheet's rule, not the item's, so SheetMarume must
    // be read before this is called.
    return calcsheets::FormatQuantityText(text, SheetMarume.E[0].Kind, SheetMarume.E[0].Digits)
        .trimmed();
}

QString TCalPSheet::QuantityText(TSbtItem &item, Extended value) const
{
    const TMarumeItem rule = Cycle.QuantityRounding(item);
    return calcsheets::FormatQuantity(value, rule.Kind, rule.Digits);
}

void TCalPSheet::GatherVariables(TDbTblTool &tool, const TCalcTree *tree, TTreeNode node,
                                 const TRPItems *excelVars)
{
    Cycle.GatherReferenceLists(tool, tree, node, &Header, excelVars);
}

void TCalPSheet::Recalculate()
{
    // The cycle is given the present state again on each run, as the project, the rounding and the
    // tree may have changed since Load.
    Cycle.SheetKind = Kind();
    Cycle.ConditionText = Project.SekiKubn;
    Cycle.NodeRounding = NodeMarume;
    // Root has no node in the tree, so it goes into a list of its own. The tree's items go into
    // Items in pre-order, and those without a parent into TopItems as well.
    Cycle.CommonItems.clear();
    if (Root)
        Cycle.CommonItems.push_back(Root);
    Cycle.Items.clear();
    Cycle.TopItems.clear();
    for (TVstNode *node : AllNodes())
        if (TSbtItem *item = ItemOf(node)) {
            Cycle.Items.push_back(item);
            if (!node->GetParent())
                Cycle.TopItems.push_back(item);
        }
    // Cleared before compiling, because StoreSheetRow later stores this state as a sheet flag and
    // an earlier run must not show through.
    Cycle.Engine.SetExternalValue(false);
    // Root and the tree's items are compiled first, and the formulas are calculated once that is
    // done.
    for (TSbtItem *item : Cycle.CommonItems)
        Cycle.CompileItem(*item);
    for (TSbtItem *item : Cycle.Items)
        Cycle.CompileItem(*item);
    Cycle.RecalcFormula(0, nullptr);
}

// ---------------------------------------------------------------- load

bool TCalPSheet::Load(TCalPTables &tables)
{
    // The tree goes first because its nodes point to items that the next line deletes. Root was
    // one of them, so it is set to null.
    LvlItem.Clear();
    Sheet.Items.Clear();
    LoadedItems.clear();
    Root = nullptr;
    SheetRow.Clear();
    NodeRow.Clear();
    SheetDoc.ResetDocument();
    Unsplittable = NeedsRecalc = CaseDiffers = PickUpShown = false;
    m_hasSheetRow = false;
    Sheet.SheetNo = SheetNo();
    Cycle.SheetKind = Kind();
    Cycle.ConditionText = Project.SekiKubn;

    calcsheets::TBodyTables &body = tables.Body;
    // A sheet without a row loads as empty. m_hasSheetRow then stays false, and Store skips the
    // sheet row and the search for leftover rows.
    if (!FindRowByKey(body.Sheets, SheetNo()))
        return false;
    m_hasSheetRow = true;
    SheetRow.AddRow();
    body.Sheets.CopyToMem(SheetRow);
    // An unknown kind code gives 0 and leaves the kind as it was. The kind is passed to the cycle
    // again below because it may have changed here.
    if (const int kind = SheetKindFromCode(SheetRow.GetString(slwSUMLISTKUBN)); kind != 0)
        Header.LsTyp = kind;
    Cycle.SheetKind = Kind();
    CaseDiffers = OnOff(SheetRow, csfCaseDiffers) == 1;
    PickUpShown = OnOff(SheetRow, csfPickUp) == 1;
    if (const TXMLTag *doc = SheetRow.GetXML(slwSUMLISTSANSIKI))
        SheetDoc.CopyFrom(*doc);

    // Reset before the lookup, so that a sheet whose node is not found does not keep the rules of
    // the sheet loaded before.
    ClearMarume(NodeMarume);
    NodeCnvMarume = TTrCnvMarume{};
    if (FindRowByKey(body.Tree, SheetRow.GetInteger(slwTREENO))) {
        NodeRow.AddRow();
        body.Tree.CopyToMem(NodeRow);
        const TTrObj level = LevelOf(NodeRow);
        ReadTrCnvMarume(NodeCnvMarume, NodeRow.GetString(trwCONVERTTBL));
        ReadTrMarume(&level, NodeMarume, NodeRow.GetString(trwTREEMARUME));
        // Without an active conversion rule of its own, the node converts by the kind and digits
        // of its rounding rule A.
        if (!NodeCnvMarume.Active) {
            NodeCnvMarume.ConvKind = NodeMarume.A.Kind;
            NodeCnvMarume.ConvDigits = NodeMarume.A.Digits;
        }
    }
    Cycle.NodeRounding = NodeMarume;

    // The defaults of the kind come first and the sheet's stored text then changes them. The order
    // must stay, or the defaults would wipe out the stored rules.
    InitMarume(Kind(), SheetMarume);
    ReadLsMarumeCE(Header, SheetMarume, SheetRow.GetString(slwSUMLISTMARUME));

    // Root is made even when the sheet has no root row; ReadRootRow fills it if one turns up. Its
    // quantity is preset to 1 in the sheet's rounding, which is why the rules are read first.
    Root = NewItem();
    Root->SaibFlag = 0;
    Root->Sub.PerAnsr = QStringLiteral("1");
    Root->Sub.PerSury = PerUnitText(QStringLiteral("1"));
    if (NodeRow.Count() > 0)
        Root->Sub.Tani = NodeRow.GetString(trwMSYOTANI);

    TTblTLW &units = tables.Units;
    units.CancelRange();
    units.SelectIndex(1);
    units.SetRange({SheetNo()}, {SheetNo()});
    std::vector<TSbtItem *> items;
    for (units.First(); !units.Eof(); units.Next()) {
        units.ReadRecord();
        // Rows with a delete count are skipped here as well as in Store.
        if (units.GetInteger(tlwDELCOUNT) != 0)
            continue;
        if (IsTLWRootRow(units)) {
            ReadRootRow(units);
            continue;
        }
        TSbtItem *item = NewItem();
        ReadItemRow(units, *item);
        LoadedItems.push_back(item);
    }
    units.CancelRange();
    if (calcsheets::TFormulaSheet::HasSketch(Kind()))
        Sheet.ReadSketch(*Root, body);
    // Names are replaced before BuildTree, since the captions are made from them there.
    if (NameRefresh && Tool)
        RefreshNames();
    for (TSbtItem *item : LoadedItems)
        Sheet.ReadSheetBody(*item, body);
    // The tree must stand before pricing, because the price refresh goes through its nodes.
    BuildTree();
    if (IsPriceTable())
        PriceAfterLoad();
    return true;
}

void TCalPSheet::PriceAfterLoad()
{
    // The total as stored, kept so that it can be compared after the calculation.
    const Extended before = Root ? Root->Tanka[0][calcsheets::dvHeadKSumKin] : 0;
    // A batch run refreshes the unit prices here and leaves the amounts to Save.
    if (BatchRun) {
        RefreshBatchPrices();
        return;
    }
    if (!Pricing)
        return;
    Pricing->CalcAllItemAmounts();
    Pricing->CalcAllTotals();
    // A changed contract total means the sheets that use it need recalculation.
    if (Root && !FloatEquals(Root->Tanka[0][calcsheets::dvHeadKSumKin], before))
        NeedsRecalc = true;
}

void TCalPSheet::RefreshBatchPrices()
{
    if (!Tool)
        return;
    TFSekoChikuItem area;
    {
        TPooledTable<TTblATW> attributes(*Tool, std::nullopt, true);
        GetSekoChiku(ReadAttributeRecord(*attributes) ? &*attributes : nullptr, area);
    }
    TFYTankaList prices;
    for (TVstNode *node : AllNodes()) {
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        TZryObj &s = item->Sub;
        // Composites have no unit price of their own to look up, so only leaf codes that carry a
        // price qualify.
        const bool priced = !IsCompositeItem(node) && IsPricedCode(s.Code);
        // Only empty key fields are filled, so an item that already has an area or date keeps it;
        // RepriceSubtree overwrites them instead. The master price is then taken by the completed
        // key.
        if (PriceRefresh && !IsSpecialItemCode(s.Code)) {
            if (s.mstken.isEmpty())
                s.mstken = area.ChikuKenCode;
            if (s.mstcik.isEmpty())
                s.mstcik = area.ChikuCode;
            if (s.mstymd.isEmpty())
                s.mstymd = Project.MasterYmd;
            if (priced)
                s.msttnk =
                    GetTanka(*Tool, s.Code, s.Tani, &item->Body, s.mstken, s.mstcik, s.mstymd);
        }
        if (!priced || item->ISlt != 1)
            continue;
        TKeiyakuItem &p = item->Tanka[0];
        p.InpTnk = FloatToPlainStr(ResolveTanka(*Tool, s.Code, s.mstymd, s.Name, s.Kika, s.Tani,
                                                &prices, StrToFloatSafe(p.InpTnk), s.msttnk));
        // The price found is added to the list, so that a later item can be resolved against it.
        // This makes the result depend on the order of the tree.
        prices.AddItem(s.Code, s.mstymd, s.Name, s.Kika, s.Tani, s.msttnk,
                       StrToFloatSafe(p.InpTnk));
        prices.Sort();
    }
}

void TCalPSheet::ReadRootRow(TTblTLW &units)
{
    TSbtItem &root = *Root;
    root.UnitRows.Clear();
    root.UnitRows.AddRow();
    units.CopyToMem(root.UnitRows);
    root.RowNo = units.GetInteger(tlwTANSLISTNO);
    ReadMemo(units.GetString(tlwTANSLISTSANSIKI), root.Body);
    if (!IsPriceTable()) {
        // The memo's unit replaces the node's unit set by Load, but only on sheets other than
        // price tables and only if it is not empty.
        const QString unit = ReadKey(root.Body, kCalcBlock, QStringLiteral("%unt"));
        if (!unit.isEmpty())
            root.Sub.Tani = unit;
    }
    ReadItemMemo(root);
    if (IsPriceTable()) {
        root.Err.Flag = quint8(OnOff(units, tlfPriceMissing));
        // Root reads the full set of values, whereas an item reads dvItemValueCount of them.
        ReadPrices(root, TKeiyakuItem().Values.size());
    }
    // The stored flag does not say what was wrong, so any incomplete row comes back as quantity
    // error -1. IsCalcClean then reports it as not clean until the next recalculation.
    if (OnOff(units, tlfIncomplete) == 1)
        root.Err.QuantityError = -1;
}

// PerAnsr, PerSury, the lock and the previous per-unit quantity, shared by root and items.
void TCalPSheet::ReadItemMemo(TSbtItem &item)
{
    const TXMLTag &doc = item.Body;
    // A missing key keeps the value the item already has, such as the 1 that Load gives Root.
    item.Sub.PerAnsr = ReadKeyOr(doc, kCalcBlock, QStringLiteral("%ans"), item.Sub.PerAnsr);
    if (Block(doc, kCalcBlock) && doc.GetNode(Block(doc, kCalcBlock), {QStringLiteral("%per")}))
        item.Sub.PerSury = PerUnitText(ReadKey(doc, kCalcBlock, QStringLiteral("%per")));
    // A blank formula takes the text of the per-unit quantity. With no "%ans" and "%per" holding
    // 2.5, the formula becomes the formatted 2.5.
    if (item.Sub.PerAnsr.trimmed().isEmpty())
        item.Sub.PerAnsr = item.Sub.PerSury.trimmed();
    if (!IsPriceTable())
        return;
    TMemTLW &row = item.UnitRows;
    // The lock is a flag of the row, so callers must copy the row into UnitRows before calling
    // this.
    item.ZryLock = row.Count() > 0 && OnOff(row, tlfZryLock) == 1;
    // The previous quantity is read just for locked items of a revised project; for others the
    // field is left alone.
    if (Project.Revised() && item.ZryLock)
        item.Sub.ZenkPerSury = PerUnitText(ReadKey(doc, kCalcOldBlock, QStringLiteral("%per")));
}

void TCalPSheet::ReadPrices(TSbtItem &item, int count)
{
    TXMLNode *root = item.Body.FindRoot();
    // Index 0 holds the present prices and index 1 the old ones. The store writes back index 0
    // alone, so the old block stays in the memo as it was read.
    calcsheets::ReadDruvoBlock(item.Body, root, item.Tanka[0], kPriceBlock, count);
    calcsheets::ReadDruvoBlock(item.Body, root, item.Tanka[1], kOldPriceBlock, count);
    ReadKomkItem(item.Body, root, item.Komk);
}

void TCalPSheet::ReadItemRow(TTblTLW &units, TSbtItem &item)
{
    item.UnitRows.Clear();
    item.UnitRows.AddRow();
    units.CopyToMem(item.UnitRows);
    // From here on the values come from the item's own copy of the row, which is kept and written
    // back by StoreItemRow. Columns not handled there therefore keep their stored values.
    TMemTLW &row = item.UnitRows;
    item.RowNo = row.GetInteger(tlwTANSLISTNO);
    ReadMemo(row.GetString(tlwTANSLISTSANSIKI), item.Body);
    const TXMLTag &doc = item.Body;
    TZryObj &sub = item.Sub;
    // Code and unit are read from the memo, name and specification from columns. StoreItemRow
    // writes the code and name to both places.
    sub.Code = ReadKey(doc, kCalcBlock, QStringLiteral("%zcd"));
    sub.Name = row.GetString(tlwTANSLISTNAME);
    sub.Kika = row.GetString(tlwTANSLISTKIKA);
    sub.Tani = ReadKey(doc, kCalcBlock, QStringLiteral("%unt"));
    sub.kanrihikbn = ReadKey(doc, kSettingsBlock, QStringLiteral("%st_kanrihi"));
    sub.hoseitaiflg = ReadKey(doc, kSettingsBlock, QStringLiteral("%st_hoseitaisyouflg"));
    sub.KikaiHosei01 = ReadKey(doc, kSettingsBlock, kMachineKey);
    sub.msttnk = row.GetFloat(tlwMSTTANKA);
    sub.mstken = row.GetString(tlwCHIKUKENCODE);
    sub.mstcik = row.GetString(tlwCHIKUCODE);
    sub.mstymd = row.GetString(tlwTEKIYOUYMD);

    // Rounding: the sheet kind's defaults, the node's master, the node, then the row's own.
    InitMarume(Kind(), item.Marume);
    if (TreeMasters && NodeRow.Count() > 0)
        if (const int at = TreeMasters->FindFirst(NodeRow.GetString(trwMSYOCODE)); at >= 0)
            ReadLsMarumeGZ(Header, item.Marume, TreeMasters->GetItem(at)->Str(trmTREEMARUME));
    if (NodeRow.Count() > 0)
        ReadLsMarumeS(Header, item.Marume, NodeRow.GetString(trwTREEMARUME));
    // The sheet's 当り数量の数位, which the row may set for the sheet.
    CopyRule(SheetMarume.E[0], item.Marume.E[0]);
    ReadLsMarumeGZ(Header, item.Marume, row.GetString(tlwTANSLISTMARUME));
    // Copied back, so the digits set by one row also hold for the rows read after it. It must
    // precede ReadItemMemo, which formats the per-unit quantity by this rule.
    CopyRule(item.Marume.E[0], SheetMarume.E[0]);
    ReadLsCnvMarume(item.LsCnvMarume, row.GetString(tlwCONVERTTBL));

    ReadItemMemo(item);
    ReadZryFlags(row, sub);
    sub.DoryoHenkaRitu = ReadKey(doc, kCalcBlock, QStringLiteral("%changerate"));
    sub.SiyoRitu = ReadKey(doc, kCalcBlock, QStringLiteral("%userate"));
    // ISltOrg keeps the selection as loaded; StoreItemRow compares it with ISlt to see whether the
    // user or a reselection changed it.
    item.ISlt = item.ISltOrg = quint8(row.GetSmallint(tlwSENTAKUSIGN));
    item.KonkVolExist = row.GetSmallint(tlwKONKVOLEXIST);
    item.ZenkVolExist = row.GetSmallint(tlwZENKVOLEXIST);
    item.KosnFlag = quint8(OnOff(row, tlfKosn));
    // Where the remarks lie depends on RemarksBlock. StoreItemRow makes the same choice, so the
    // setting must not change between load and store.
    item.Tekiyo =
        RemarksBlock
            ? ReadKey(doc, kRemarksBlock, QStringLiteral("%tek")).replace(kStoredBreak, kLineBreak)
            : row.GetString(tlwTANSLISTTEKIYO);
    item.Answer = row.GetString(tlwTANSLISTANSWER);
    // An item without an answer shows an empty quantity rather than a formatted zero.
    item.Sryo =
        item.Answer.isEmpty() ? QString() : QuantityText(item, row.GetFloat(tlwTANSLISTNUM1));
    item.ZenkSryo1 = QuantityText(item, row.GetFloat(tlwZENKTANSLISTNUM1));
    item.ZenkSryo2 = QuantityText(item, row.GetFloat(tlwZENKTANSLISTNUM2));
    if (IsPriceTable() && Project.L4Available())
        item.BugaKikaBng = ReadKey(doc, kL4Block, QStringLiteral("%msyo_kikanum"));
    item.Err.FurtherCode =
        Block(doc, kSettingsBlock)
            ? doc.ReadInteger(Block(doc, kSettingsBlock), QStringLiteral("%st_jsts"), 0)
            : 0;
    item.EDA = ReadKey(doc, kCalcBlock, QStringLiteral("%eda"));
    item.SEKIKOUBUNRUI = ReadKey(doc, kCalcBlock, QStringLiteral("%seki_kou_bunrui"));
    item.SEKITAIKECK =
        ReadKeyOr(doc, kCalcBlock, QStringLiteral("%seki_taikeck"), item.SEKITAIKECK);
    if (IsPriceTable()) {
        item.Err.Flag = quint8(OnOff(row, tlfPriceMissing));
        ReadPrices(item, calcsheets::dvItemValueCount);
    }
    // One marked row marks the whole sheet, as the values are gathered over the rows. Load sets
    // both to false before the first row.
    Unsplittable = Unsplittable || OnOff(row, tlfUnsplittable) == 1;
    NeedsRecalc = NeedsRecalc || OnOff(row, tlfNeedsRecalc) == 1;
    if (OnOff(row, tlfIncomplete) == 1)
        item.Err.QuantityError = -1;
}

const TRecMME *TCalPSheet::NameRecord(const QString &code, const QString &date)
{
    return Tool ? FindNameRecord(*Tool, qint16(GyomuKbnGroup(Project.SystemKubn)),
                                 Project.JichitaiCode, code, date)
                : nullptr;
}

void TCalPSheet::RefreshNames()
{
    for (TSbtItem *item : LoadedItems) {
        TZryObj &s = item->Sub;
        // Special codes keep their names, and so do locked items of a revised project.
        if (IsSpecialItemCode(s.Code) || (item->ZryLock && Project.Revised()))
            continue;
        // The record is looked up at the item's own date, or at the project's master date if the
        // item has none.
        const TRecMME *name =
            NameRecord(s.Code, ToMasterYmd(s.mstymd.isEmpty() ? Project.MasterYmd : s.mstymd));
        // Without a name record the stored name, specification and unit stay.
        if (!name)
            continue;
        s.Name = name->Str(mmeVNAME);
        // The specification is replaced for items of the standard class; others keep the one
        // stored with them.
        if (s.ZairDist == kZairStandard)
            s.Kika = name->Str(mmeVKIKAKU);
        s.Tani = name->Str(mmeVTANI);
    }
}

void TCalPSheet::BuildTree()
{
    LvlItem.BeginUpdate();
    QHash<qint32, TVstNode *> nodes;
    for (TSbtItem *item : LoadedItems) {
        item->UnitRows.SetRowIndex(0);
        const qint32 parentNo = item->UnitRows.GetInteger(tlwPARENTNO);
        // A parent must be read before its children. Rows 10 (parent 0) and 11 (parent 10) give 10
        // at the top and 11 below it; a parent number not met so far gives null and puts the item
        // at the top level.
        TVstNode *parent = parentNo != 0 ? nodes.value(parentNo) : nullptr;
        TVstNode *node = AttachItem(item, parent, amAddChildLast);
        nodes.insert(item->RowNo, node);
    }
    LvlItem.EndUpdate();
}

// ---------------------------------------------------------------- store

void TCalPSheet::Save(TMyDb &db, TCalPTables &tables)
{
    // Pasted items bring their rows in the body: read them before they are evaluated.
    for (TVstNode *node : AllNodes())
        if (TSbtItem *item = ItemOf(node)) {
            if (!item->RowsRead)
                Sheet.ReadSheetBody(*item, tables.Body);
            // Errors from the load or an earlier run are cleared, so that the flags stored below
            // come from the recalculation that follows.
            item->Err = calcsheets::TErrInfo{};
        }
    Recalculate();
    // Reselection needs the quantities and errors of the recalculation, and pricing needs the
    // final selection. That fixes the order of the steps up to Store.
    if (Reselect)
        ReselectItems();
    if (IsPriceTable() && Pricing) {
        Pricing->CalcAllItemAmounts();
        Pricing->CalcAllTotals();
        if (!BatchRun)
            RegisterTypedPrices(tables);
    }
    Store(db, tables);
}

void TCalPSheet::ReselectItems()
{
    const TSbtItem *top = nullptr;
    for (TVstNode *node : AllNodes()) {
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        // Noted before the checks that may skip the item, so its descendants follow this item and
        // not the previous top-level one. The pre-order of AllNodes makes that work.
        if (!node->GetParent())
            top = item;
        const bool zero = std::fabs(StrToFloatSafe(item->Sryo)) < 1e-10L;
        // Items without a quantity keep their selection, except in a revised project with a
        // SekiKubn.
        if (zero && !(Project.Revised() && !Project.SekiKubn.isEmpty()))
            continue;
        QString answer = item->Answer;
        answer.remove(u',');
        Extended typed = 0;
        // With ReselectTypedOnly an answer that is a plain number leaves the selection alone:
        // "1,200" becomes 1200 and is skipped, while a formula such as "2*A" goes on.
        if (ReselectTypedOnly && !answer.trimmed().isEmpty() &&
            TryGroupedToFloat(answer.trimmed(), typed))
            continue;
        if (!node->GetParent()) {
            // A top-level item is only ever switched on here. One with errors keeps the selection
            // it has.
            if (IsCalcClean(*item) && item->ISlt != 1) {
                item->ISlt = 1;
                SelectionChanged = Reselected = true;
            }
        } else if (top) {
            // Descendants take the selection of their top-level item, not of their direct parent.
            item->ISlt = top->ISlt;
        }
    }
}

void TCalPSheet::RegisterTypedPrices(TCalPTables &tables)
{
    if (!Tool && !tables.Registered)
        return;
    TFYTankaList prices;
    for (TVstNode *node : AllNodes()) {
        const TSbtItem *item = ItemOf(node);
        // Only selected leaf items with a priced code are registered. A composite's price results
        // from its parts.
        if (!item || item->ISlt != 1 || IsCompositeItem(node) || !IsPricedCode(item->Sub.Code))
            continue;
        const TZryObj &s = item->Sub;
        prices.AddItem(s.Code, s.mstymd, s.Name, s.Kika, s.Tani, s.msttnk,
                       StrToFloatSafe(item->Tanka[0].InpTnk));
        prices.Sort();
    }
    // The table given by the caller comes first, and the database tool is used without one. The
    // check at the top makes sure that one of them is there.
    if (tables.Registered ? prices.SaveToRegistered(*tables.Registered)
                          : prices.SaveToRegistered(*Tool))
        RegisteredPricesChanged = true;
}

void TCalPSheet::Store(TMyDb &db, TCalPTables &tables)
{
    // The changes to the tables up to Commit belong together: row numbers, parent links and
    // deletions would not fit each other if only some were kept.
    TMyTransaction tx(db);
    TTblTLW &units = tables.Units;
    Sheet.BeginStore();
    // The marks are cleared on all items, and storing the root and the tree's items sets them
    // again on those written.
    for (int i = 0; i < Sheet.Items.Count(); ++i)
        Sheet.Items.GetItem(i)->Entry = false;
    // Collects the stored rows that no item in memory owns. With rows 5, 6 and 7 stored and items
    // 5 and 7 left in the tree, row 6 remains: a new item takes it over, or it is deleted at the
    // end.
    m_leftovers.Clear();
    if (m_hasSheetRow && FindRowByKey(tables.Body.Sheets, SheetNo())) {
        units.CancelRange();
        units.SelectIndex(1);
        units.SetRange({SheetNo()}, {SheetNo()});
        for (units.First(); !units.Eof(); units.Next()) {
            units.ReadRecord();
            if (units.GetInteger(tlwDELCOUNT) != 0)
                continue;
            m_leftovers.AddRow();
            units.CopyToMem(m_leftovers);
        }
        units.CancelRange();
        // Sorted by number for FindNo here and by tree position further down for FindTreePos in
        // RowNumberFor. Each search needs its own order.
        m_leftovers.SortByNo();
        auto keep = [this](qint32 no) {
            if (const int at = m_leftovers.FindNo(no); at >= 0)
                m_leftovers.DeleteRow(at);
        };
        // Root is not in the tree, so its row has to be kept separately or it would be lent out or
        // deleted.
        if (Root)
            keep(Root->RowNo);
        for (TVstNode *node : AllNodes())
            if (TSbtItem *item = ItemOf(node))
                keep(item->RowNo);
        m_leftovers.SortByTreePos();
        StoreSheetRow(tables);
    }
    // Root takes its row before the items do, so it has the first choice among the leftover rows.
    StoreRootRow(tables);

    // Breadth-first: every top-level item, then the children of each parent in turn.
    std::vector<TVstNode *> queue;
    for (int i = 0; i < LvlItem.TopCount(); ++i)
        queue.push_back(LvlItem.TopNode(i));
    for (size_t at = 0; at < queue.size(); ++at) {
        TVstNode *node = queue[at];
        // The queue grows while it is worked through. With A and B on top and A1 below A it runs
        // A, B, A1, so a parent has its row number before its children store it as their parent.
        for (int c = 0; c < node->ChildCount(); ++c)
            queue.push_back(node->Child(c));
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        const TSbtItem *parent = ItemOf(node->GetParent());
        if (BeforeItemStored)
            BeforeItemStored();
        // Top-level items start at kTopItemLevel and have parent 0. The order counts from 1, so
        // the first child gets 1.
        StoreItemRow(tables, *item, qint16(node->GetLevel() + kTopItemLevel),
                     parent ? parent->RowNo : 0, node->GetIndex() + 1);
    }

    // What is still in the list was taken by no item, so these rows are deleted. This must wait
    // until the last item has been stored.
    for (int i = 0; i < m_leftovers.Count(); ++i) {
        m_leftovers.SetRowIndex(i);
        if (FindRowByKey(units, m_leftovers.GetInteger(tlwTANSLISTNO)))
            units.Delete();
    }
    m_leftovers.Clear();
    Sheet.EndStore(tables.Body);
    tx.Commit();
}

void TCalPSheet::StoreSheetRow(TCalPTables &tables)
{
    SheetRow.SetRowIndex(0);
    if (ClearCaseFlag)
        SheetRow.SetFlag(csfCaseDiffers, 0);
    // The flag is 1 when some node is hidden and goes back to 0 when the whole tree is visible.
    SheetRow.SetFlag(csfPickUp, LvlItem.AllVisible(nullptr) ? 0 : 1);
    SheetRow.SetFlag(csfAnswerAssigned, Cycle.Engine.ExternalValue() ? 1 : 0);
    // The comparison needs the variables as stored, so it must run before WriteSheetVariables
    // overwrites SheetDoc.
    if (SheetKindBase(Kind()) == skUnitQuantityCalc && !BatchRun) {
        const auto linked = [this](const QString &name) { return Cycle.IsLinkedName(name); };
        const calcsheets::TVariableChange change =
            calcsheets::CompareSheetVariables(SheetDoc, Cycle.Engine.Variables(), linked);
        // Once set, these stay set over later saves; this code does not reset them.
        VariablesChanged = VariablesChanged || change.Changed;
        VariablesAdded = VariablesAdded || change.Added;
    }
    // The old text is passed in and comes back changed, so the sheet's rules are written into what
    // is already there.
    QString rounding = SheetRow.GetString(slwSUMLISTMARUME);
    WriteLsMarumeCE(Header, SheetMarume, rounding);
    SheetRow.SetString(slwSUMLISTMARUME, rounding);
    calcsheets::WriteSheetVariables(SheetDoc, Cycle.Engine.Variables(),
                                    [this](const QString &n) { return Cycle.IsLinkedName(n); });
    SheetRow.SetXML(slwSUMLISTSANSIKI, &SheetDoc);
    if (FindRowByKey(tables.Body.Sheets, SheetNo()))
        tables.Body.Sheets.CopyFromMem(SheetRow, 2);
}

qint32 TCalPSheet::RowNumberFor(TTblTLW &units, qint32 listNo, qint16 level, qint32 parent,
                                qint32 order, bool &exists)
{
    exists = false;
    // An item that has a row keeps its number, so references to it stay valid.
    if (listNo > 0 && FindRowByKey(units, listNo)) {
        exists = true;
        return listNo;
    }
    if (m_leftovers.Count() > 0) {
        // A leftover row with the same level, parent and order is preferred, and failing that the
        // first one. Leftovers 6 and 9 with no match lend 6.
        int at = m_leftovers.FindTreePos(level, parent, order);
        if (at < 0)
            at = 0;
        m_leftovers.SetRowIndex(at);
        const qint32 lent = m_leftovers.GetInteger(tlwTANSLISTNO);
        if (FindRowByKey(units, lent)) {
            // Taken off the list, so that it is neither lent a second time nor deleted at the end
            // of the store.
            m_leftovers.DeleteRow(at);
            exists = true;
            return lent;
        }
    }
    // No row could be reused, so a new number is drawn and exists stays false, which makes
    // WriteUnitRow append.
    units.CancelRange();
    units.SelectIndex(0);
    return units.NewIntegerKey(tlwTANSLISTNO);
}

void TCalPSheet::StoreRootRow(TCalPTables &tables)
{
    if (!Root)
        return;
    TSbtItem &root = *Root;
    bool exists = false;
    root.RowNo = RowNumberFor(tables.Units, root.RowNo, 0, 0, 0, exists);
    root.Entry = true;
    TMemTLW &row = root.UnitRows;
    // A sheet without a root row starts with a blank one. RENKEICODE is set only then, so an
    // existing row keeps its value.
    if (row.Count() == 0) {
        row.AddRow();
        row.SetInteger(tlwRENKEICODE, 0);
    }
    row.SetRowIndex(0);
    row.SetInteger(tlwTANSLISTNO, root.RowNo);
    row.SetSmallint(tlwTANSLISTLEVEL, 0);
    row.SetInteger(tlwPARENTNO, 0);
    row.SetInteger(tlwTANSLISTORDER, 0);
    row.SetInteger(tlwSUMLISTNO, SheetNo());
    row.SetInteger(tlwDELCOUNT, 0);
    row.SetSmallint(tlwSENTAKUSIGN, 1);
    row.SetString(tlwTANSLISTKUBN, SheetKindCode(Kind()));
    // A sheet without top-level items is stored as incomplete even if root has no errors.
    const bool clean = LvlItem.TopCount() > 0 && IsCalcClean(root);
    row.SetFlag(tlfIncomplete, clean ? 0 : 1);
    row.SetFlag(tlfUnsplittable, 0);
    row.SetFlag(tlfNeedsRecalc, 0);

    TXMLTag &doc = root.Body;
    TXMLNode *calc = ForceBlock(doc, kCalcBlock);
    doc.WriteString(calc, root.Sub.Tani.trimmed(), QStringLiteral("%unt"));
    doc.WriteString(calc, root.Sub.PerAnsr.trimmed(), QStringLiteral("%ans"));
    doc.WriteString(calc, root.Sub.PerSury.trimmed(), QStringLiteral("%per"));
    RemoveAll(doc, calc, QStringLiteral("%xlvar"));
    // The sketch's figure goes by the name of the price table, whichever sheet holds it.
    Sheet.StoreSketch(root, tables.Body, SheetKindName(skPriceBreakdown, 0xFFF000));
    if (IsPriceTable()) {
        quint8 missing = 0;
        // A missing price on any selected top-level item marks the whole table. Items that are not
        // selected do not count, so a table whose only unpriced item is switched off is stored
        // with 0.
        for (int i = 0; i < LvlItem.TopCount(); ++i)
            if (const TSbtItem *top = ItemOf(LvlItem.TopNode(i)); top && top->ISlt == 1)
                missing = missing || top->Err.Flag != 0;
        root.Err.Flag = missing;
        row.SetFlag(tlfPriceMissing, missing);
        calcsheets::WriteDruvoBlock(doc, doc.ForceRoot(), root.Tanka[0], kPriceBlock);
    }
    // The memo is turned into text after the last write to it; a block changed below this line
    // would not be stored.
    row.SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
    WriteUnitRow(tables.Units, row, exists);
}

QString TCalPSheet::NextSekiKouBunrui()
{
    int largest = 0;
    for (int i = 0; i < Sheet.Items.Count(); ++i) {
        // Takes the two characters after the first ten as a serial number. Text that is shorter or
        // not numeric there is ignored.
        const QString part = Sheet.Items.GetItem(i)->SEKIKOUBUNRUI.mid(10, 2);
        bool ok = false;
        const int n = part.size() == 2 ? part.toInt(&ok) : 0;
        if (ok)
            largest = std::max(largest, std::min(n, 99));
    }
    const QString nodeCode = NodeRow.Count() > 0 ? NodeRow.GetString(trwMSYOCODE) : QString();
    // The first ten characters of the node's code followed by the next number in two digits: if
    // the largest so far is 07, the result ends in 08, and with none yet it ends in 01.
    return nodeCode.left(10) + QStringLiteral("%1").arg(largest + 1, 2, 10, QLatin1Char('0'));
}

void TCalPSheet::WriteItemMemo(TSbtItem &item, bool hasChildren)
{
    TXMLTag &doc = item.Body;
    TZryObj &sub = item.Sub;
    sub.Tani = sub.Tani.trimmed();
    sub.PerAnsr = sub.PerAnsr.trimmed();
    sub.PerSury = sub.PerSury.trimmed();
    TXMLNode *calc = ForceBlock(doc, kCalcBlock);
    doc.WriteString(calc, sub.Code, QStringLiteral("%zcd"));
    doc.WriteString(calc, sub.Name, QStringLiteral("%alt"));
    doc.WriteString(calc, sub.Tani, QStringLiteral("%unt"));
    const QString ans = QStringLiteral("%ans");
    const QString per = QStringLiteral("%per");
    // On a price table the class of the item decides, so a composite keeps its per-unit quantity
    // even with no children. On other sheets it depends on having children.
    const bool writesPerUnit = IsPriceTable() ? sub.ZairDist == kZairComposite : hasChildren;
    if (writesPerUnit) {
        doc.WriteString(calc, sub.PerAnsr, ans);
        doc.WriteString(calc, sub.PerSury, per);
    } else {
        // Old keys are removed so that the next load does not take them up again. On sheets other
        // than price tables "%per" stays in the memo.
        RemoveAll(doc, calc, ans);
        if (IsPriceTable())
            RemoveAll(doc, calc, per);
    }
    doc.WriteString(calc, sub.DoryoHenkaRitu, QStringLiteral("%changerate"));
    doc.WriteString(calc, sub.SiyoRitu, QStringLiteral("%userate"));
    RemoveAll(doc, calc, QStringLiteral("%xlvar"));

    TXMLNode *settings = ForceBlock(doc, kSettingsBlock);
    doc.WriteString(settings, sub.kanrihikbn, QStringLiteral("%st_kanrihi"));
    doc.WriteString(settings, sub.hoseitaiflg, QStringLiteral("%st_hoseitaisyouflg"));
    // A blank machine value deletes the key instead of storing empty text.
    doc.WriteStringOrDelete(settings, IsBlankText(sub.KikaiHosei01) ? QString() : sub.KikaiHosei01,
                            kMachineKey);
    if (IsPriceTable() && Project.L4Available())
        doc.WriteString(ForceBlock(doc, kL4Block), item.BugaKikaBng,
                        QStringLiteral("%msyo_kikanum"));
    doc.WriteString(calc, item.EDA, QStringLiteral("%eda"));
    // A number is given only to an item that has none, and only if the node's own memo has this
    // key. It is kept on the item at once, so NextSekiKouBunrui counts it for the next item.
    if (item.SEKIKOUBUNRUI.isEmpty() && NodeRow.Count() > 0) {
        TXMLTag node;
        node.SetTagText(NodeRow.GetString(trwTREESANSIKI));
        TXMLNode *web = Block(node, kWebEstimaBlock);
        if (web && node.GetNode(web, {QStringLiteral("%seki_kou_bunrui")}))
            item.SEKIKOUBUNRUI = NextSekiKouBunrui();
    }
    doc.WriteString(calc, item.SEKIKOUBUNRUI, QStringLiteral("%seki_kou_bunrui"));
    doc.WriteString(calc, item.SEKITAIKECK, QStringLiteral("%seki_taikeck"));
    // Written with the same count that ReadItemRow passes to ReadPrices; the two must agree.
    if (IsPriceTable())
        calcsheets::WriteDruvoBlock(doc, doc.ForceRoot(), item.Tanka[0], kPriceBlock,
                                    calcsheets::dvItemValueCount);
}

void TCalPSheet::StoreItemRow(TCalPTables &tables, TSbtItem &item, qint16 level, qint32 parent,
                              qint32 order)
{
    item.Entry = true;
    // Replaces the "line" elements by the item's rows (read first when they never were).
    Sheet.StoreItem(item, tables.Body);

    bool exists = false;
    // The number is kept on the item, because its children are stored later with it as their
    // parent number.
    item.RowNo = RowNumberFor(tables.Units, item.RowNo, level, parent, order, exists);
    TMemTLW &row = item.UnitRows;
    if (row.Count() == 0) {
        row.AddRow();
        row.SetInteger(tlwRENKEICODE, 0);
    }
    row.SetRowIndex(0);
    const TZryObj &sub = item.Sub;
    row.SetInteger(tlwTANSLISTNO, item.RowNo);
    row.SetSmallint(tlwTANSLISTLEVEL, level);
    row.SetInteger(tlwPARENTNO, parent);
    row.SetInteger(tlwTANSLISTORDER, order);
    row.SetInteger(tlwSUMLISTNO, SheetNo());
    row.SetInteger(tlwDELCOUNT, 0);
    row.SetSmallint(tlwSENTAKUSIGN, item.ISlt);
    // Compares with the selection at load, so switching an item off and on again does not count as
    // a change.
    if (item.ISlt != item.ISltOrg)
        SelectionChanged = true;
    row.SetString(tlwTANSLISTKUBN, SheetKindCode(Kind()));
    row.SetString(tlwZAIRCODE, sub.Code);
    row.SetString(tlwTANSLISTNAME, sub.Name);
    row.SetString(tlwTANSLISTKIKA, sub.Kika);
    // The stored text is read first and handed to the writer to be changed, both here and for the
    // rounding text below.
    QString text = row.GetString(tlwCONVERTTBL);
    WriteLsCnvMarume(item.LsCnvMarume, text);
    row.SetString(tlwCONVERTTBL, text);
    text = row.GetString(tlwTANSLISTMARUME);
    WriteLsMarumeGZ(Header, item.Marume, text);
    row.SetString(tlwTANSLISTMARUME, text);
    if (RemarksBlock)
        item.Body.WriteString(ForceBlock(item.Body, kRemarksBlock),
                              QString(item.Tekiyo).replace(kLineBreak, kStoredBreak),
                              QStringLiteral("%tek"));
    else
        row.SetString(tlwTANSLISTTEKIYO, item.Tekiyo);
    row.SetFloat(tlwTANSLISTNUM1, StrToFloatSafe(item.Sryo));
    row.SetSmallint(tlwKONKVOLEXIST, qint16(item.KonkVolExist));
    // The answer is stored for items whose SaibFlag is 1; for others the column is emptied.
    const QString answer = item.SaibFlag == 1 ? item.Answer : QString();
    row.SetString(tlwTANSLISTANSWER, answer);
    row.SetFlag(tlfIncomplete, IsCalcClean(item) ? 0 : 1);
    // Set when rows were written for the item or its stored answer is not blank. StoreItem above
    // must have run, as it sets the row count.
    row.SetFlag(tlfHasRows, item.WrittenRows > 0 || !IsBlankText(answer) ? 1 : 0);
    row.SetFlag(tlfNeedsRecalc, 0);
    if (ClearSplitMarks)
        row.SetFlag(tlfUnsplittable, 0);
    WriteZryFlags(row, sub);
    // Has to run before the memo is turned into text near the end, and also trims the unit and the
    // per-unit texts in the item itself.
    WriteItemMemo(item, item.Node && item.Node->ChildCount() > 0);
    row.SetFloat(tlwMSTTANKA, sub.msttnk);
    row.SetString(tlwCHIKUKENCODE, sub.mstken);
    row.SetString(tlwCHIKUCODE, sub.mstcik);
    row.SetString(tlwTEKIYOUYMD, sub.mstymd);
    if (IsPriceTable()) {
        row.SetFlag(tlfPriceMissing, item.Err.Flag != 0 ? 1 : 0);
        row.SetString(tlwTANICODE,
                      ReadKey(item.Body, kSekisanBlock, QStringLiteral("%org_msyocode")));
    }
    // Comes after the last change to Body, including the remarks and the prices, so that the
    // column holds the complete memo.
    row.SetString(tlwTANSLISTSANSIKI, item.Body.GetTagText());
    WriteUnitRow(tables.Units, row, exists);
}

} // namespace zq::unitprice
