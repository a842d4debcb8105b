// The tree row of a node just inserted into the design tree, with the sheets it starts with and,
// for an item priced by a unit-quantity code, its unit-price sheet built from the masters.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterLists.h"
#include "database/MaterialRows.h"
#include "database/UnitRowsFromMaster.h"
#include "database/WorkTree.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

namespace zq {

namespace {

constexpr int kQuantityClass = 0x30000;
const QString kCalc = QStringLiteral("%blcalc");
const QString kEstima = QStringLiteral("%blwebestima");
const QString kBunrui = QStringLiteral("%seki_kou_bunrui");

bool IsBlank(const QString &text)
{
    return TrimChars(text, kBlanks).isEmpty();
}

QString CalcText(const TXMLTag &doc, const QString &name)
{
    return doc.ReadString(doc.FindNode(doc.FindRoot(), {kCalc}), name);
}

// The classification code of a unit-price row: the node's own code up to ten characters and
// one above the highest two digits of the sheet's rows.
QString NextRowClassification(TDbTblTool &tool, const QString &nodeCode, qint32 sumListNo)
{
    // Without a node code the row gets an empty classification and the sheet's rows are not read.
    if (nodeCode.isEmpty())
        return QString();
    int highest = 0;
    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    // Both bounds hold the same sheet number, so the loop sees the rows of this one sheet.
    rows->SelectIndex(1);
    rows->SetRange({sumListNo}, {sumListNo});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        // Rows with an order of zero or less take no part in the numbering, just as
        // AddUnitPriceSheet gives such rows an empty classification.
        if (rows->GetInteger(tlwTANSLISTORDER) <= 0)
            continue;
        TXMLTag doc;
        doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
        // Characters 11 and 12 of a row's classification are its running number, so "123456789004"
        // counts as 4.
        highest = std::max(
            highest,
            StrToIntSafe(
                doc.ReadString(doc.FindNode(doc.FindRoot(), {kEstima}), kBunrui).mid(10, 2)));
    }
    const int next = highest >= 99 ? 100 : highest + 1;
    // The number is padded to two digits and the zeros fill a short result up to twelve
    // characters. With a node code of "123456789000" and a highest number of 4, the parts are
    // "1234567890", "05" and zeros, cut to "123456789005".
    const QString code =
        nodeCode.left(10) + QString::asprintf("%.2d", next) + QStringLiteral("000000000000");
    return code.left(12);
}

} // namespace

// On entry the node's TrNo holds the sequence number of its master row; on return it holds the key
// of the new tree row. The handle must already sit in the tree with its object attached, because
// its parent and its place among the siblings are read from there, and TblATW must stand on the
// design's record.
void TDbZQ::AddTreeNodeRecord(IWorkTree &tree, TDesignNode *handle, const QString &sheetName,
                              TDbTblTool *given, bool unitPriceSheet)
{
    TTrObj &node = *tree.GetTrObj(handle);
    // Declared at function level because the reference taken below points into it until the end.
    std::unique_ptr<TDbTblTool> own;
    if (!given) {
        own = std::make_unique<TDbTblTool>(this);
        own->SetWorkNo(WorkId());
        given = own.get();
    }
    TDbTblTool &tool = *given;
    // Services that the caller already set on its tool are kept.
    if (!tool.Formula)
        tool.Formula = FormulaServices.get();
    const IFormulaServices &formula = Formula();
    const QString date = GetBugakYmd(tool, TblATW.get()).Ymd;
    const qint16 system = TblATW->GetSmallint(atwSystemKubn);
    const QString city = TblATW->GetString(atwJichitaiCode);
    const bool linked = TblATW->GetSmallint(atwRenkeiKubn) != 0;

    TDesignNode *parentHandle = tree.GetParent(handle);
    const TTrObj *parent = tree.GetTrObj(parentHandle);
    // Counts the siblings in front of the node, so a third child gets order 2.
    int order = 0;
    for (TDesignNode *s = tree.GetFirstChild(parentHandle); s && s != handle;
         s = tree.GetNextSibling(s))
        ++order;
    // Saved because TrNo is overwritten with the new key further down, while the master lookup
    // still needs the old value.
    const qint32 masterSeq = node.TrNo;
    node.TrPNo = parent ? parent->TrNo : 0;
    node.TrOrder = order;
    if (!node.TrXml)
        node.TrXml = std::make_unique<TXMLTag>();
    if (!node.LsList)
        node.LsList = std::make_unique<TLsObjOwnList>();
    TXMLTag &doc = *node.TrXml;

    // The tree row, its sheets and the unit-price rows are all written before the one Commit at
    // the end.
    TMyTransaction tx(*this);
    TTblTRW &rows = *TblTRW;
    rows.SelectIndex(0);
    const qint32 newNo = rows.NewIntegerKey(trwTREENO);
    // Worked out before Append, while the new row is not yet in the table. Nodes with TrStd 1 get
    // no classification.
    const QString classification =
        node.TrStd != 1 ? NextClassificationCode(tool, node.TrLvl, node.TrPNo) : QString();
    rows.Append();
    rows.SetInteger(trwTREENO, newNo);
    rows.SetSmallint(trwTREELEVEL, node.TrLvl);
    rows.SetInteger(trwPARENTNO, node.TrPNo);
    rows.SetInteger(trwTREEORDER, order);
    rows.SetInteger(trwRENKEICODE, 0);
    rows.SetInteger(trwDELCOUNT, 0);
    rows.SetSmallint(trwHONFUTAIKUBN, node.TrHonFutai);
    // Level 4 starts with quantity 0 and the other levels from 1 up with 1; at level 0 both fields
    // are left unwritten.
    if (node.TrLvl >= 1) {
        rows.SetFloat(trwKONKCALCNUM, node.TrLvl == 4 ? 0 : 1);
        rows.SetFloat(trwKONKPLANNUM, node.TrLvl == 4 ? 0 : 1);
    }
    rows.SetString(trwMSYOCODE, node.TrCode);
    rows.SetString(trwKANRICODE, node.TrKanri);
    rows.SetString(trwMSYONAME, node.TrNam);
    rows.SetString(trwMSYOKIKA, node.TrKika);
    rows.SetString(trwMSYOTANI, node.TrTani);
    // The conversion table and the rounding must start empty, since the list defaults below are
    // taken only where these fields are still empty.
    for (int f :
         {trwCONVERTTBL, trwTREEMARUME, trwTEKIYO, trwPLANTEKIYO, trwGSUMTEKIYO, trwSTARTYMD})
        rows.SetString(f, QString());
    for (int f : {trwZENKCALCHOZNNUM, trwZENKCALCNUM, trwZENKPLANHOZNNUM, trwZENKPLANNUM,
                  trwZENKKEIYAKHOZNNUM, trwZENKKEIYAKNUM, trwZOUGENNUM})
        rows.SetFloat(f, 0);
    // Steps through the fields by number, so the constants between these two must stay consecutive
    // and all be small integers.
    for (int f = trwZENKVOLEXIST; f <= trwKONKKEIYAKVOLEXIST; ++f)
        rows.SetSmallint(f, 0);
    rows.SetString(trwLISTKUBN, SheetGroupCode(node.TrGrp));

    // A level 4 node with a group starts incomplete. Without a group it does so only under a
    // quantity-class parent and when its document names a unit code. The assignment replaces the
    // whole mark, so the office and contractor bits are cleared too.
    if (node.TrLvl == 4) {
        bool incomplete = node.TrGrp != 0;
        if (node.TrGrp == 0 && parent && parent->TrGrp == kQuantityClass)
            incomplete = !CalcText(doc, QStringLiteral("%utc")).isEmpty();
        node.TrMrk = incomplete ? 4 : 0;
    }
    if (node.TrStd == 1)
        node.TrISlt = 0;
    rows.SetSmallint(trwSENTAKUSIGN, node.TrISlt);
    rows.SetFlag(trfIncomplete, (node.TrMrk & 4) ? 1 : 0);
    rows.SetFlag(trfExpanded, 1);
    rows.SetFlag(trfQuantityInput, 1);
    rows.SetFlag(trfStandard, node.TrStd);
    if (node.TrSpc != 0)
        rows.SetFlag(trfSpecial, node.TrSpc);
    rows.SetFlag(trfPrintMark, 1);
    rows.SetFlag(trfLinkMark, 1);
    // Has to come before the document is turned into text for the row, and before
    // AddUnitPriceSheet, which reads the classification back from it.
    if (node.TrStd != 1) {
        TXMLNode *estima = doc.ForceNode(doc.ForceRoot(), {kEstima});
        doc.WriteString(estima, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
        doc.WriteString(estima, classification, kBunrui);
    }

    {
        TPooledTable<TTblTRM> masters(tool, std::nullopt, true);
        masters->SelectIndex(2);
        // The code alone does not pick the row; the saved sequence number completes the key. When
        // no master matches, the fields stay empty for the list defaults.
        if (masters->FindKey({system, city, node.TrCode, masterSeq})) {
            masters->ReadRecord();
            rows.SetString(trwCONVERTTBL, masters->GetString(trmCONVERTTBL));
            const QString masterRounding = masters->GetString(trmTREEMARUME);
            if (!IsBlank(masterRounding)) {
                QString rounding = rows.GetString(trwTREEMARUME);
                formula.MergeTreeRounding(node, {masterRounding}, rounding);
                rows.SetString(trwTREEMARUME, rounding);
            }
            // The four master flags land on four consecutive row flags, and zero values are not
            // written.
            for (int i = 0; i < 4; ++i)
                if (const int f = masters->GetFlag(i); f != 0)
                    rows.SetFlag(trfMaterialFlags + i, f);
            // Reads the flags back from the row, so it must follow the loop that sets them.
            if (node.TrLvl == 4)
                WriteSoilRates(doc, rows.GetFlag(trfMaterialFlags),
                               rows.GetFlag(trfMaterialFlags + 1));
        }
    }
    {
        // Defaults by sheet group fill the rounding and the conversion table separately, each only
        // where the master left it empty.
        TPooledTable<TTblLIM> lists(tool, std::nullopt, true);
        lists->SelectIndex(0);
        if (lists->FindKey({SheetGroupCode(node.TrGrp)})) {
            lists->ReadRecord();
            if (rows.GetString(trwTREEMARUME).isEmpty()) {
                QString rounding;
                formula.MergeTreeRounding(node, {QString(), lists->GetString(limMARUME)}, rounding);
                rows.SetString(trwTREEMARUME, rounding);
            }
            if (rows.GetString(trwCONVERTTBL).isEmpty())
                rows.SetString(trwCONVERTTBL, lists->GetString(limCONVERTTBL));
        }
    }
    // Set before any sheet is added, so that AddListRecord receives the node with its new number.
    node.TrNo = newNo;

    // AddLsObj may return no entry; then no sheet record is written either.
    const auto addSheet = [&](int kind) -> TLsObj * {
        TLsObj *entry = AddLsObj(node, kind);
        if (entry)
            AddListRecord(node, *entry, tool);
        return entry;
    };
    if (node.TrLvl >= 0 && node.TrLvl <= 3) {
        addSheet(skSubCover);
        addSheet(skCommonCalc);
    }
    if (node.TrLvl == 2)
        addSheet(skWorkTypeSummary);
    if (node.TrLvl == 3 && node.TrGrp == kQuantityClass)
        addSheet(skQuantityTally | SheetVariantFromSettings);
    // The group bits are joined to the tally kind, so group 0x50000 gives skcTally | 0x50000. Both
    // ends of the range are included.
    if (node.TrLvl == 4 && node.TrGrp >= 0x40000 && node.TrGrp <= 0x80000)
        addSheet(skcTally | node.TrGrp);
    // Does not go through addSheet because the name must be in the entry before its record is
    // written.
    if (node.TrLvl == 3 && node.TrGrp == kQuantityClass && GlobalSettings.BasicSysAutoCGG) {
        TLsObj *entry = AddLsObj(node, skGeneralCalc);
        if (entry) {
            if (GlobalSettings.CalcNameDefName == 1 && !IsBlank(sheetName))
                entry->LsNam = sheetName;
            AddListRecord(node, *entry, tool);
        }
    }
    const QString unitCode = CalcText(doc, QStringLiteral("%utc"));
    // Group 0x60000 gets the sheet even with an empty unit code; other groups need a code.
    if (unitPriceSheet && node.TrLvl == 4 && (node.TrGrp == 0x60000 || !unitCode.isEmpty()))
        AddUnitPriceSheet(node, unitCode, tool, date, system, city, linked);

    // Serialised this late so that the classification and the soil rates written above are in the
    // stored text. The appended row stays open until Post.
    rows.SetString(trwTREESANSIKI, doc.GetTagText());
    formula.WriteTrSyukeiItem(rows, node);
    rows.Post();
    tx.Commit();
}

// Adds the sheet first, because its number is needed to attach and number the rows, then lets the
// master rows be appended and finally carries their outcome back to the sheet.
void TDbZQ::AddUnitPriceSheet(TTrObj &node, const QString &unitCode, TDbTblTool &tool,
                              const QString &date, qint16 system, const QString &city, bool linked)
{
    TLsObj *sheet = AddLsObj(node, skPriceBreakdown);
    if (!sheet)
        return;
    AddListRecord(node, *sheet, tool);
    const QString nodeCode =
        node.TrXml->ReadString(node.TrXml->FindNode(node.TrXml->FindRoot(), {kEstima}), kBunrui);
    TUnitRowsOptions options;
    options.Date = date;
    options.MaterialSystem = system;
    options.MaterialCity = city;
    const qint32 sumListNo = sheet->LsNo;
    // Called for the rows being built. The selection sign is 0 for a standard node or a linked
    // design and 1 otherwise; only rows of non-standard nodes get a classification, numbered after
    // those already stored in the sheet.
    options.Material = [&](TTblTLW &row, TXMLTag &doc, qint32 order) {
        row.SetSmallint(tlwSENTAKUSIGN, node.TrStd == 1 || linked ? 0 : 1);
        if (node.TrStd == 1)
            return;
        TXMLNode *estima = doc.ForceNode(doc.ForceRoot(), {kEstima});
        doc.WriteString(estima, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
        doc.WriteString(estima,
                        order > 0 ? NextRowClassification(tool, nodeCode, sumListNo) : QString(),
                        kBunrui);
    };
    const TUnitRowsResult result =
        AppendUnitRowsFromMaster(*this, tool, *sheet, {system, city, unitCode}, options);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    // The sheet record was written before its rows existed, so it is found again to take the
    // rounding and the incomplete flag that came out of them. An empty rounding leaves the stored
    // one alone.
    if (sheets->FindKey({sheet->LsNo})) {
        sheets->ReadRecord();
        sheets->Edit();
        if (!result.SheetRounding.isEmpty())
            sheets->SetString(slwSUMLISTMARUME, result.SheetRounding);
        if (result.Incomplete)
            sheets->SetFlag(slfIncomplete, 1);
        sheets->Post();
    }
    // Bit 4 in memory mirrors slfIncomplete, the same pairing that LoadLsObjFromRow uses.
    if (result.Incomplete)
        sheet->LsMrk |= 4;
}

} // namespace zq
