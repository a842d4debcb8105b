// Edits of the cost build-up sheet written back at once: a quantity into the material row or the
// 細別's row of its general calculation sheet, a hand-entered unit price and a remark into the
// node's records; the row's design quantity and amounts follow.
#include "calcsheets/CalGSheet.h"
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/TreeMaster.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <cmath>

namespace zq::costsheet {

namespace {

const QString kCostBlock = QStringLiteral("%blgenk");
// FLAG bit of a calculation row: the row carries a quantity.
constexpr int kQuantityPresent = 21;

QString StoredText(const QString &text)
{
    // Keeps a line break inside tag text: "A", CR LF, "B" is stored as "A[$D$A]B".
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("[$D$A]"));
}

// True when the conversion is active and counts in lump sums (式), where CommitQuantity admits only
// 0 or 1 as quantity.
bool LumpSumConversion(const TCnvMarume &cnv)
{
    return cnv.Active && cnv.Unit.trimmed() == u"式";
}

// Writes Value under Block/Name of the tag text and returns the text.
QString WithBlockValue(TXMLTag &doc, const QString &text, const QString &block, const QString &name,
                       const QString &value)
{
    // The record's text is loaded first so that the value is added to what is already there. doc
    // serves as a work area and loses its former content.
    doc.SetTagText(text);
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {block}), value, name);
    return doc.GetTagText();
}

} // namespace

TMstLstTRM &TSethubiSheet::TreeMasters()
{
    // Loaded when a calculation row is first made, not with every opening of the sheet.
    if (!m_treeMasters) {
        m_treeMasters = std::make_unique<TMstLstTRM>();
        calcsheets::LoadCalGTreeMasters(Db, *m_treeMasters);
    }
    return *m_treeMasters;
}

// Passes on the main tree's node, not the sheet's own, since that is what the host knows. A null
// sheet tells of a change not tied to one calculation sheet.
void TTreeRowSheet::NotifySheetChanged(TVstNode *node, TLsObj *sheet)
{
    if (Host)
        Host->SheetChanged(MainNodeOf(node), sheet);
}

// Takes an entered quantity through checks, the object, the database record and the dependent
// figures, in that order. text goes both ways: it comes back trimmed, replaced by "1" for a lump
// sum, or reset to the stored quantity when the number or the overwrite is refused. True also
// covers an entry that changes nothing.
bool TSethubiSheet::CommitQuantity(int row, QString &text, Extended computed)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    TSBRow &r = m_rows[size_t(row)];
    TSBObj &obj = *r.Obj;
    const bool material = obj.SbTyp == kMaterialLevel;
    // A 細別 takes a quantity only where its 種別's calculation sheet can hold it; upper levels
    // have none of their own.
    if (!material && (obj.SbTyp != 4 || CellOf(row, scKonkNum).Protected))
        return false;
    text = text.trimmed();
    if (!StorableNumber(QStringLiteral("数量"), text, computed)) {
        text = obj.SbKonkNum;
        return false;
    }
    const Extended typed = StrToFloatSafe(text);
    const bool lumpSum = material ? LumpSumConversion(obj.SbLsCnv) : LumpSumConversion(obj.SbTrCnv);
    // With a lump-sum conversion an entry of 2.5 becomes 1, while 0 and 1 are kept. computed has
    // to change along with text, as it is the value written to the record.
    if (lumpSum && !FloatIsZero(typed) && !FloatIsZero(typed - 1)) {
        text = QStringLiteral("1");
        computed = 1;
    }
    // Compared after the lump-sum change, so typing 5 over a stored "1" ends here, without a
    // question, a write or the Modified mark.
    if (text == obj.SbKonkNum)
        return true;
    // No is the default answer, and anything but Yes keeps the variable and puts the old quantity
    // back.
    if (obj.SbVarFlag &&
        Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("現在この項目には変数が設定されています。\r\n"
                                       "数量を上書きしてよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        text = obj.SbKonkNum;
        return false;
    }
    // The design quantity follows only if it was neither entered by hand nor linked. Otherwise the
    // quantity is still stored, but the design quantity, amounts and overhead rows stay as they
    // are.
    const bool planFollows = !obj.SbInpPlan && !obj.SbRenPlan;
    obj.SbKonkNum = text;
    obj.SbVarFlag = false;
    if (material)
        WriteMaterialQuantity(r, computed);
    else if (obj.SbTyp == 4)
        WriteItemQuantity(r, computed);
    if (planFollows) {
        obj.SbKonkPlanNum = obj.SbKonkNum;
        // A copy of the unit, so SbTani keeps its value whatever the formatting does with it.
        QString unit = obj.SbTani, out;
        if (material)
            FormatLsCnvValue(obj.SbLsCnv, unit, obj.SbKonkMcal, out, 0, obj.SbKonkKeta,
                             StrToFloatSafe(obj.SbKonkPlanNum));
        else
            FormatTrCnvValue(obj.SbTrCnv, unit, obj.SbKonkMcal, out, 0, obj.SbKonkKeta,
                             StrToFloatSafe(obj.SbKonkPlanNum));
        // The amounts are computed from the design quantity, so this comes before them, and the
        // overhead rows, which build on the amounts, come last.
        if (material || obj.SbTyp == 4)
            ApplySmallChange(obj);
        if (obj.SbTyp == 4)
            ComputeLevel4Amounts(obj, KojiUpCount > 0 && GetTrObj(r.Node)->TrLock);
        RebuildOverheadRows();
    }
    Modified = true;
    return true;
}

// Stores the quantity of a material row and keeps the missing-quantity mark the same in the record
// and in the tree node. SbKonkNum keeps the text as entered, while the record gets the converted
// value.
void TSethubiSheet::WriteMaterialQuantity(TSBRow &r, Extended value)
{
    TSBObj &obj = *r.Obj;
    TTrObj *tr = GetTrObj(r.Node);
    {
        // The inner block gives the pooled table back before the host is notified below.
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        rows->SelectIndex(0);
        if (rows->FindKey({obj.SbNo})) {
            rows->ReadRecord();
            const Extended stored = ConvertLsCnvValue(obj.SbLsCnv, obj.SbTani, 1,
                                                      rows->GetFloat(tlwTANSLISTNUM1), value);
            // An empty quantity counts as missing only where TrSryInp asks for one. Bit 4 of TrMrk
            // mirrors the flag: 1 becomes 5 when the quantity is missing, and 5 goes back to 1
            // once it is given.
            const bool missing = obj.SbKonkNum.isEmpty() && tr->TrSryInp;
            rows->Edit();
            rows->SetFloat(tlwTANSLISTNUM1, stored);
            rows->SetString(tlwTANSLISTANSWER, FloatToPlainStr(stored));
            rows->SetFlag(rfIncomplete, missing ? 1 : 0);
            rows->Post();
            tr->TrMrk = quint8(missing ? (tr->TrMrk | 4) : (tr->TrMrk & ~4));
        }
    }
    TLsObj *priceSheet = nullptr;
    // The price sheet is reported only when it is the only one; with several, it is not clear
    // which one the row belongs to.
    if (CountSheetsOfType(r.Node->GetParent(), kPriceSheetType, &priceSheet) == 1)
        NotifySheetChanged(r.Node->GetParent(), priceSheet);
}

// Stores the quantity of a level 4 item as a row of the general calculation sheet of its parent,
// making the sheet or the row when missing. The row is then totalled into the item before the host
// hears of the change.
void TSethubiSheet::WriteItemQuantity(TSBRow &r, Extended value)
{
    TSBObj &obj = *r.Obj;
    TTrObj *item = GetTrObj(r.Node);
    TVstNode *parent = r.Node->GetParent();
    TTrObj *parentObj = GetTrObj(parent);
    if (!parentObj)
        return;
    TLsObj *sheet = nullptr;
    // The sheet has to exist before the row, because its LsNo is half of the key the row is found
    // by.
    if (CountSheetsOfType(parent, kGeneralCalcSheetType, &sheet) == 0) {
        sheet = AddLsObj(*parentObj, skGeneralCalc);
        if (GlobalSettings.CalcNameDefName == 1 && !parentObj->TrNam.trimmed().isEmpty())
            sheet->LsNam = parentObj->TrNam;
        Db.AddListRecord(*parentObj, *sheet, Tool());
        if (Host)
            Host->SheetAdded(MainNodeOf(parent), *sheet);
    }
    // Read before any table is taken: the masters' loading opens and closes the work tables.
    TreeMasters();
    {
        TPooledTable<TTblCLW> rows(Tool(), std::nullopt, true);
        rows->SelectIndex(1);
        const bool found = rows->FindKey({sheet->LsNo, item->TrNo});
        // A shared member, so both branches load it anew: with the stored text of a found row, or
        // with an empty text for a new one. The line check further down relies on it holding this
        // row's content.
        TXMLTag &doc = m_clXml;
        if (found) {
            rows->ReadRecord();
            rows->Edit();
            doc.SetTagText(rows->GetString(clwCALCLISTSANSIKI));
        } else {
            doc.SetTagText(QString());
            TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
            doc.WriteString(calc, obj.SbCode, QStringLiteral("%zcd"));
            doc.WriteString(calc, obj.SbTani, QStringLiteral("%unt"));
            doc.WriteString(calc, QString(), QStringLiteral("%changerate"));
            doc.WriteString(calc, QString(), QStringLiteral("%userate"));
            // Leaves the new record open for editing, so the fields set from here on and the
            // single Post serve new and found rows alike.
            AppendCalcRow(*rows, *sheet, obj, item->TrNo);
            rows->SetString(clwCALCLISTSANSIKI, doc.GetTagText());
        }
        // The conversion also receives the number stored so far, which is 0 for a new row.
        const Extended stored = ConvertTrCnvValue(
            obj.SbTrCnv, obj.SbTani, 1, found ? rows->GetFloat(clwCALCLISTNUM1) : 0, value);
        const QString answer = FloatToPlainStr(stored);
        rows->SetFloat(clwCALCLISTNUM1, stored);
        rows->SetFloat(clwCALCLISTNUM2, stored);
        rows->SetString(clwCALCLISTANSWER, answer);
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        const bool lines = calc && doc.FindNode(calc, {QStringLiteral("line")});
        // Calculation lines already in the row keep the flag on even if the answer is empty.
        rows->SetFlag(kQuantityPresent, lines || !answer.isEmpty() ? 1 : 0);
        rows->SetFlag(rfIncomplete, 0);
        rows->SetFlag(rfNeedsRecalc, 0);
        rows->Post();
    }
    // The 細別's calculated quantity follows at once, also where no 数量集計表 rolls it up: the
    // quantity transfer behind the print takes it from there.
    Db.RetotalItemQuantity(*parentObj, *item);
    NotifySheetChanged(parent, sheet);
}

// Starts a new calculation row and fills its defaults but does not post it; WriteItemQuantity adds
// the tag text, number and answer and then posts. The sheet number and treeNo stored here are the
// pair by which the next edit finds the row again instead of adding a second one.
void TSethubiSheet::AppendCalcRow(TTblCLW &rows, const TLsObj &sheet, const TSBObj &obj,
                                  qint32 treeNo)
{
    // The key is drawn before Append, while the table is not yet holding an unfinished record.
    const qint32 no = rows.NewIntegerKey(clwCALCLISTNO);
    rows.Append();
    rows.SetInteger(clwCALCLISTNO, no);
    rows.SetInteger(clwDELCOUNT, 0);
    rows.SetInteger(clwSUMLISTNO, sheet.LsNo);
    rows.SetSmallint(clwSENTAKUSIGN, 1);
    rows.SetInteger(clwCALCLISTORDER, treeNo);
    rows.SetInteger(clwRENKEICODE, 0);
    rows.SetString(clwCALCLISTICHI, QString());
    rows.SetBoolean(clwCALCLISTKOJO, false);
    for (int flag : {0, 1, 2, 3, 4, 10, 11})
        rows.SetFlag(flag, 0);
    for (int flag = 24; flag <= 27; ++flag)
        rows.SetFlagSmallint(flag, 0);
    rows.SetSmallint(clwCALCLISTEDAB, 0);
    rows.SetString(clwCALCLISTKUBN, SheetKindCode(sheet.LsTyp));
    rows.SetString(clwCALCLISTNAME, obj.SbName);
    rows.SetString(clwCALCLISTKIKA, obj.SbKika);
    rows.SetString(clwCALCLISTSOKUTEN, QString());
    rows.SetString(clwCALCLISTTEKIYO, QString());
    rows.SetSmallint(clwKONKVOLEXIST, 0);
    // Starts from the default rounding of the sheet type; an item code not found in the masters
    // keeps it.
    TMarume marume;
    InitMarume(sheet.LsTyp, marume);
    // The 細別's master item brings its own rounding of the total.
    TMstLstTRM &masters = TreeMasters();
    if (const int at = masters.FindFirst(obj.SbCode); at >= 0)
        ReadLsMarumeGZ(sheet, marume, masters.GetItem(at)->Str(trmTREEMARUME));
    QString rounding;
    WriteLsMarumeGZ(sheet, marume, rounding);
    rows.SetString(clwCALCLISTMARUME, rounding);
}

// Accepts a unit price only in rough-cost mode. Unlike CommitQuantity, it returns false for an
// unchanged price as well, so false does not always mean a refusal.
bool TSethubiSheet::CommitPrice(int row, const QString &entered)
{
    if (CostMode != cmRoughCost || row < 0 || row >= int(m_rows.size()))
        return false;
    TSBRow &r = m_rows[size_t(row)];
    TSBObj &obj = *r.Obj;
    QString text = entered;
    Extended price = 0;
    // May rewrite text, which is why a copy of the entry is passed and the comparison comes
    // afterwards.
    if (!StorableNumber(QStringLiteral("単価"), text, price))
        return false;
    if (text == obj.SbGenkTanka)
        return false;
    obj.SbGenkTanka = text;
    if (obj.SbTyp != 4)
        return true;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        if (tree->FindKey({obj.SbNo})) {
            tree->ReadRecord();
            tree->Edit();
            // KojiUpCount selects the value that is written: at 0 the price goes to "%tnk", from 1
            // on to "%htk", so a later price does not replace the first one.
            tree->SetString(
                trwTREESANSIKI,
                WithBlockValue(m_trXml, tree->GetString(trwTREESANSIKI), kCostBlock,
                               KojiUpCount < 1 ? QStringLiteral("%tnk") : QStringLiteral("%htk"),
                               text));
            tree->Post();
        }
    }
    ComputeLevel4Amounts(obj, KojiUpCount > 0 && GetTrObj(r.Node)->TrLock);
    RebuildOverheadRows();
    Modified = true;
    return true;
}

// Stores a remark in one of two places, chosen by the look of the cost mode: the cost block inside
// the tag text, or the record's plain remark field. The same choice picks the member of obj, so
// screen and record stay in step. An unchanged remark returns false and writes nothing.
bool TSethubiSheet::CommitRemark(int row, const QString &text)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    TSBRow &r = m_rows[size_t(row)];
    TSBObj &obj = *r.Obj;
    const bool costBlock = LookOf(CostMode, false).RemarkInCostBlock;
    // A reference, so the assignment below changes the chosen member of obj itself.
    QString &kept = costBlock ? obj.SbGenkTekiyo : obj.SbTekiyo;
    if (text == kept)
        return false;
    kept = text;
    const bool material = obj.SbTyp == kMaterialLevel;
    // Shared by the material and tree tables, which differ only in their field numbers and in the
    // work document used. Line breaks are encoded for the tag text only; the plain field takes the
    // remark as typed.
    const auto write = [&](TMyTbl &table, int remarkField, int memoField) {
        table.SelectIndex(0);
        if (!table.FindKey({obj.SbNo}))
            return;
        table.ReadRecord();
        table.Edit();
        if (costBlock)
            table.SetString(memoField,
                            WithBlockValue(material ? m_tlXml : m_trXml, table.GetString(memoField),
                                           kCostBlock, QStringLiteral("%tek"), StoredText(text)));
        else
            table.SetString(remarkField, text);
        table.Post();
    };
    if (material) {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        write(*rows, tlwTANSLISTTEKIYO, tlwTANSLISTSANSIKI);
    } else {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        write(*tree, trwTEKIYO, trwTREESANSIKI);
    }
    Modified = true;
    return true;
}

} // namespace zq::costsheet
