// The values of one row of the cost build-up sheet: names, quantities and design quantities of
// both revisions with their roundings, the 代価表's unit prices and management costs per
// 単位数量, and the amounts of a 細別 by its design quantity.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"

namespace zq::costsheet {

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");
const QString kCostBlock = QStringLiteral("%blgenk");
// Index 0 is the block of the current revision, index 1 that of the previous one.
const QString kPriceBlocks[2] = {QStringLiteral("%blktankakeiyaku"),
                                 QStringLiteral("%blztankakeiyaku")};
// Index 0 feeds the SbKanri values, index 1 the SbKanriS values.
const QString kKanriBlocks[2] = {QStringLiteral("%blkanrihisyukei"),
                                 QStringLiteral("%blkanrihisyukeis")};

// Works on a copy, because replace changes the string it is called on.
QString StoredLines(const QString &text)
{
    return QString(text).replace(QStringLiteral("[$D$A]"), QStringLiteral("\r\n"));
}

TXMLNode *Block(const TXMLTag &doc, const QString &name)
{
    return doc.FindNode(doc.FindRoot(), {name});
}

// A missing block and an empty value both come back as an empty string, so callers cannot tell
// them apart.
QString Read(const TXMLTag &doc, const QString &block, const QString &name)
{
    TXMLNode *node = Block(doc, block);
    return node ? doc.ReadString(node, name) : QString();
}

// The quantity of an answer text: a number (thousands commas allowed) is taken as it stands;
// a formula or a variable name takes the computed value and marks the row.
void ReadAnswer(const QString &answer, Extended computed, TSBObj &obj)
{
    // Examples: "1,200" is stored as 1200 with the flag off; "A1*2" with a computed value of 36 is
    // stored as 36 with the flag on; a blank answer leaves the quantity empty, whatever the
    // computed value is.
    const QString text = answer.trimmed();
    obj.SbVarFlag = false;
    obj.SbKonkNum.clear();
    if (text.isEmpty())
        return;
    Extended value = 0;
    if (TryGroupedToFloat(text, value)) {
        obj.SbKonkNum = FloatToPlainStr(value);
    } else {
        obj.SbVarFlag = true;
        obj.SbKonkNum = FloatToPlainStr(computed);
    }
}

// The loaders fill these fields only where the stored text has a cost block, so without this a
// reloaded row would keep its former values.
void ClearCostFields(TSBObj &obj)
{
    obj.SbGenkTanka.clear();
    obj.SbGenkTanka2.clear();
    obj.SbGenkKingaku.clear();
    obj.SbGenkKingaku2.clear();
    obj.SbGenkTekiyo.clear();
}

// Only the presence of a value counts, not its content. Either flag makes the loaders take the
// stored design quantity instead of the calculated one, and keeps ApplySmallChange off the row.
void ReadPlanSources(const TXMLTag &doc, TSBObj &obj)
{
    obj.SbInpPlan = !Read(doc, kCalcBlock, QStringLiteral("%inp_plannum")).isEmpty();
    obj.SbRenPlan = !Read(doc, kCalcBlock, QStringLiteral("%ren_plannum")).isEmpty();
}

// A non-empty quantity text in the conversion unit.
QString Converted(const TLsCnvMarume &cnv, const QString &unit, const QString &text)
{
    // Empty text is passed through so that a missing quantity stays blank instead of becoming a
    // number.
    return text.trimmed().isEmpty()
               ? text
               : FloatToPlainStr(ConvertLsCnvValue(cnv, unit, 0, 0, StrToFloatSafe(text)));
}
QString Converted(const TTrCnvMarume &cnv, const QString &unit, const QString &text)
{
    return text.trimmed().isEmpty()
               ? text
               : FloatToPlainStr(ConvertTrCnvValue(cnv, unit, 0, 0, StrToFloatSafe(text)));
}

// The display rounding the conversion rule gives a design quantity.
void ChoosePlanRounding(const TLsCnvMarume &cnv, const QString &unit, const QString &text,
                        uint8_t &kind, int32_t &digits)
{
    // Only kind and digits are wanted. The formatted text is dropped, and the unit is a copy
    // because the call takes a variable of its own.
    QString unitText = unit, out;
    FormatLsCnvValue(cnv, unitText, kind, out, 0, digits, StrToFloatSafe(text));
}
void ChoosePlanRounding(const TTrCnvMarume &cnv, const QString &unit, const QString &text,
                        uint8_t &kind, int32_t &digits)
{
    QString unitText = unit, out;
    FormatTrCnvValue(cnv, unitText, kind, out, 0, digits, StrToFloatSafe(text));
}

QString Product(Extended price, Extended quantity)
{
    return FloatToPlainStr(price * quantity);
}

} // namespace

// Uses the sheet's unit price rule, the same one PriceConverted and the per-unit management costs
// are rounded with.
Extended TSethubiSheet::RoundUnitPrice(const QString &price) const
{
    return RoundValue(UnitPriceRounding.Kind, UnitPriceRounding.Pos, StrToFloatSafe(price));
}

// A unit price per the row's unit, as the price of one conversion unit.
QString TSethubiSheet::PriceConverted(const TSBObj &obj, const QString &price) const
{
    // Material rows carry their rule in SbLsCnv, the others in SbTrCnv. The loaders must have
    // filled that rule and SbTani before they convert a price.
    const TCnvMarume &cnv =
        obj.SbTyp == kMaterialLevel ? static_cast<const TCnvMarume &>(obj.SbLsCnv) : obj.SbTrCnv;
    // Without a conversion the price comes back exactly as stored, not even rounded.
    if (price.trimmed().isEmpty() || !CnvApplies(cnv, obj.SbTani))
        return price;
    // With a factor of 10, a price of 120 becomes 1200, then rounded by the unit price rule.
    return FloatToPlainStr(RoundValue(UnitPriceRounding.Kind, UnitPriceRounding.Pos,
                                      StrToFloatSafe(price) * cnv.Factor));
}

// The table of the node's level must already stand on the node's record: TblTLW for a material
// row, TblTRW for any other. If the tree object or the row object is missing, nothing is changed.
void TSethubiSheet::LoadRowValues(TVstNode *node, TSBObj *obj)
{
    const TTrObj *tr = GetTrObj(node);
    if (!tr || !obj)
        return;
    if (tr->TrLvl == kMaterialLevel)
        LoadMaterialValues(node, *obj);
    else
        LoadTreeValues(node, *obj);
}

// Lets a level 4 or material row keep the previous design quantity when KeepPreviousPlanNum says
// so. It compares quantities and roundings already in obj, so the loaders call it only after all
// of them are set.
void TSethubiSheet::ApplySmallChange(TSBObj &obj) const
{
    // There is nothing to keep without a previous revision, and a design quantity that was entered
    // or came from the other marked source must not be replaced.
    if (KojiUpCount <= 0 || obj.SbInpPlan || obj.SbRenPlan)
        return;
    TPlanNumComparison c;
    c.AKind = obj.SbAMcal;
    c.ADigits = obj.SbAKeta;
    c.ZenkKind = obj.SbZenkMcal;
    c.ZenkDigits = obj.SbZenkKeta;
    c.KonkKind = obj.SbKonkMcal;
    c.KonkDigits = obj.SbKonkKeta;
    c.ZenkPlanNum = StrToFloatSafe(obj.SbZenkPlanNum);
    c.KonkNum = StrToFloatSafe(obj.SbKonkNum);
    c.ZenkNum = StrToFloatSafe(obj.SbZenkNum);
    if (!KeepPreviousPlanNum(c, PlanNumCal, DiffStyle))
        return;
    // The quantity and its rounding move together: ComputeLevel4Amounts rounds by SbKonkMcal and
    // SbKonkKeta, and the new rounding could turn the kept quantity into another number.
    obj.SbKonkPlanNum = obj.SbZenkPlanNum;
    obj.SbKonkMcal = obj.SbZenkMcal;
    obj.SbKonkKeta = obj.SbZenkKeta;
}

// ---------------------------------------------------------------- material rows

void TSethubiSheet::LoadMaterialValues(TVstNode *node, TSBObj &obj)
{
    TTblTLW &t = *Db.TblTLW;
    const TTrObj *tr = GetTrObj(node);
    obj.SbNo = tr->TrNo;
    obj.SbTyp = kMaterialLevel;
    obj.SbCode = tr->TrCode;
    obj.SbName = tr->TrNam;
    obj.SbKika = tr->TrKika;
    obj.SbTani = tr->TrTani;
    obj.SbTekiyo = t.GetString(tlwTANSLISTTEKIYO);
    ClearCostFields(obj);
    // m_tlXml is shared by the whole sheet, and LoadPriceSheetTotals loads another record's text
    // into it. The Read calls further down rely on this text still being there.
    m_tlXml.SetTagText(t.GetString(tlwTANSLISTSANSIKI));
    if (TXMLNode *cost = Block(m_tlXml, kCostBlock))
        obj.SbGenkTekiyo = StoredLines(m_tlXml.ReadString(cost, QStringLiteral("%tek")));
    ReadPlanSources(m_tlXml, obj);
    // The quantity is still in the row's own unit here; it is converted further down, once the
    // conversion rule is complete.
    ReadAnswer(t.GetString(tlwTANSLISTANSWER), t.GetFloat(tlwTANSLISTNUM1), obj);
    obj.SbZenkNum = FloatToPlainStr(t.GetFloat(tlwZENKTANSLISTNUM1));

    // Quantities follow the 細別's rounding, shifted by the row's own setting.
    TVstNode *parent = node->GetParent();
    // The parent's values are taken from its row, so that row has to be loaded before its
    // materials. Without it the rounding falls to 0 and the row's own conversion rule stands
    // alone.
    const int parentRow = RowOfNode(parent);
    const TSBObj *parentObj = parentRow >= 0 ? m_rows[size_t(parentRow)].Obj : nullptr;
    TLsCnvMarume cnv;
    // The parent's rounding is followed only if it has exactly one price sheet; with none or
    // several, cnv is left unread and the rounding becomes 0.
    const bool onePriceSheet = CountSheetsOfType(parent, kPriceSheetType) == 1;
    if (onePriceSheet)
        ReadLsCnvMarume(cnv, t.GetString(tlwCONVERTTBL));
    if (onePriceSheet && cnv.FollowTree && parentObj) {
        obj.SbUMcal = obj.SbAMcal = parentObj->SbUMcal;
        obj.SbUKeta = obj.SbAKeta = AdaptDigits(parentObj->SbUKeta, cnv.DigitShift);
    } else {
        obj.SbUMcal = obj.SbAMcal = 0;
        obj.SbUKeta = obj.SbAKeta = 0;
    }
    // Read anew into the row itself, since cnv above served only for the rounding and may not have
    // been read at all. The parent's rule is then merged in, before any quantity or price is
    // converted.
    ReadLsCnvMarume(obj.SbLsCnv, t.GetString(tlwCONVERTTBL));
    if (parentObj) {
        TLsCnvMarume merged;
        MergeLsCnvMarume(obj.SbLsCnv, parentObj->SbTrCnv, 0, merged);
        obj.SbLsCnv = merged;
    }
    // Must come before the next statement, which takes the converted quantity over as the design
    // quantity when neither source flag is set.
    obj.SbKonkNum = Converted(obj.SbLsCnv, obj.SbTani, obj.SbKonkNum);
    obj.SbKonkPlanNum = obj.SbInpPlan || obj.SbRenPlan ? FloatToPlainStr(t.GetFloat(tlwTANSPLANNUM))
                                                       : obj.SbKonkNum;
    ChoosePlanRounding(obj.SbLsCnv, obj.SbTani, obj.SbKonkPlanNum, obj.SbKonkMcal, obj.SbKonkKeta);
    obj.SbZenkPlanNum = FloatToPlainStr(t.GetFloat(tlwZENKTANSPLANNUM));
    ChoosePlanRounding(obj.SbLsCnv, obj.SbTani, obj.SbZenkPlanNum, obj.SbZenkMcal, obj.SbZenkKeta);
    ApplySmallChange(obj);

    obj.SbPer.clear();
    obj.SbPerMcal = 2;
    obj.SbPerKeta = 0;
    obj.SbZenkPer.clear();

    // Previous figures need both a later revision and a locked node; otherwise those fields are
    // emptied, so nothing stays from an earlier load.
    const bool previous = KojiUpCount > 0 && tr->TrLock;
    obj.SbTanka = PriceConverted(obj, Read(m_tlXml, kPriceBlocks[0], QStringLiteral("%dsptnk")));
    obj.SbTankaS.clear();
    // The amount is taken as stored; only the unit price depends on the conversion unit.
    obj.SbKingaku = Read(m_tlXml, kPriceBlocks[0], QStringLiteral("%dspkin"));
    obj.SbKingakuS.clear();
    obj.SbZenkTankaS.clear();
    obj.SbZenkKingakuS.clear();
    if (previous) {
        obj.SbZenkTanka =
            PriceConverted(obj, Read(m_tlXml, kPriceBlocks[1], QStringLiteral("%dsptnk")));
        obj.SbZenkKingaku = Read(m_tlXml, kPriceBlocks[1], QStringLiteral("%dspkin"));
    } else {
        obj.SbZenkTanka.clear();
        obj.SbZenkKingaku.clear();
    }

    // A miscellaneous cost's quantity is its percentage: the row shows it as 1 式.
    if (IsSyozappiCode(obj.SbCode)) {
        // A quantity of 5 turns into "5％" in SbKika, while the row shows quantity 1 and no unit
        // price. This has to stay at the end: it overwrites SbTani and SbKonkNum, which the
        // conversions above read. SbKonkPlanNum is not touched and keeps the value it got there.
        if (IsCodeZS3(obj.SbCode))
            obj.SbKika.clear();
        else
            obj.SbKika = obj.SbKonkNum.trimmed().isEmpty() ? QString()
                                                           : obj.SbKonkNum + QStringLiteral("％");
        obj.SbTani = QStringLiteral("式");
        obj.SbKonkNum = QStringLiteral("1");
        if (previous)
            obj.SbZenkNum = QStringLiteral("1");
        obj.SbTanka.clear();
        obj.SbZenkTanka.clear();
    }
}

// ---------------------------------------------------------------- tree items

void TSethubiSheet::LoadTreeValues(TVstNode *node, TSBObj &obj)
{
    TTblTRW &t = *Db.TblTRW;
    const TTrObj *tr = GetTrObj(node);
    obj.SbNo = t.GetInteger(trwTREENO);
    obj.SbTyp = tr->TrLvl;
    obj.SbCode = t.GetString(trwMSYOCODE);
    obj.SbName = t.GetString(trwMSYONAME);
    obj.SbKika = t.GetString(trwMSYOKIKA);
    obj.SbTani = t.GetString(trwMSYOTANI);
    obj.SbTekiyo = t.GetString(trwTEKIYO);
    ClearCostFields(obj);
    m_trXml.SetTagText(t.GetString(trwTREESANSIKI));
    if (TXMLNode *cost = Block(m_trXml, kCostBlock)) {
        // The meaning of "%tnk" shifts with the revision. Before any change it holds the current
        // price; from the first change on, the current price is in "%htk" and "%tnk" supplies the
        // previous one.
        if (KojiUpCount < 1) {
            obj.SbGenkTanka = m_trXml.ReadString(cost, QStringLiteral("%tnk"));
        } else {
            obj.SbGenkTanka = m_trXml.ReadString(cost, QStringLiteral("%htk"));
            obj.SbGenkTanka2 = m_trXml.ReadString(cost, QStringLiteral("%tnk"));
        }
        obj.SbGenkTekiyo = StoredLines(m_trXml.ReadString(cost, QStringLiteral("%tek")));
    }
    ReadPlanSources(m_trXml, obj);
    LoadTreeQuantity(node, obj);
    obj.SbZenkNum = FloatToPlainStr(t.GetFloat(trwZENKCALCNUM));

    const QString rounding = t.GetString(trwTREEMARUME);
    TMarume marume;
    // The stored rounding text is read twice: here on top of the skOriginalSummary defaults, for
    // the A and U rounding of the quantities, and below on top of a cleared set, which is kept in
    // SbMarume.
    InitMarume(skOriginalSummary, marume);
    ReadTrMarume(tr, marume, rounding);
    obj.SbAMcal = marume.A.Kind;
    obj.SbAKeta = marume.A.Digits;
    obj.SbUMcal = marume.U.Kind;
    obj.SbUKeta = marume.U.Digits;
    ClearMarume(obj.SbMarume);
    ReadTrMarume(tr, obj.SbMarume, rounding);
    ReadTrCnvMarume(obj.SbTrCnv, t.GetString(trwCONVERTTBL));
    // A conversion rule without a general rounding borrows the row's own A rounding. SbMarume must
    // therefore be read before this, and the conversions have to wait until after it.
    if (!obj.SbTrCnv.HasAll) {
        obj.SbTrCnv.AllKind = obj.SbMarume.A.Kind;
        obj.SbTrCnv.AllDigits = obj.SbMarume.A.Digits;
    }
    obj.SbKonkNum = Converted(obj.SbTrCnv, obj.SbTani, obj.SbKonkNum);
    // A stored design quantity is used as it is; the calculated one has already been converted on
    // the line above.
    obj.SbKonkPlanNum = obj.SbInpPlan || obj.SbRenPlan ? FloatToPlainStr(t.GetFloat(trwKONKPLANNUM))
                                                       : obj.SbKonkNum;
    ChoosePlanRounding(obj.SbTrCnv, obj.SbTani, obj.SbKonkPlanNum, obj.SbKonkMcal, obj.SbKonkKeta);
    obj.SbZenkPlanNum = FloatToPlainStr(t.GetFloat(trwZENKPLANNUM));
    ChoosePlanRounding(obj.SbTrCnv, obj.SbTani, obj.SbZenkPlanNum, obj.SbZenkMcal, obj.SbZenkKeta);
    // Other levels keep their own design quantity, even when a previous one exists.
    if (tr->TrLvl == 4)
        ApplySmallChange(obj);

    obj.SbPer.clear();
    obj.SbZenkPer.clear();
    TMarume priceMarume;
    // These defaults stay for rows without a single price sheet, whose SbPer is blank.
    InitMarume(skPriceBreakdown, priceMarume);
    obj.SbPerMcal = priceMarume.E[0].Kind;
    obj.SbPerKeta = priceMarume.E[0].Digits;
    TLsObj *priceSheet = nullptr;
    // The order of the tests matters: priceSheet is set and safe to follow only when the count is
    // 1, and PositionSheet puts TblSLW on the record whose rounding text is read below.
    if (tr->TrLvl == 4 && CountSheetsOfType(node, kPriceSheetType, &priceSheet) == 1 &&
        PositionSheet(priceSheet->LsNo)) {
        LoadPriceSheetTotals(node, obj, priceSheet);
        InitMarume(skPriceBreakdown, priceMarume);
        ReadLsMarumeCE(*priceSheet, priceMarume, Db.TblSLW->GetString(slwSUMLISTMARUME));
        obj.SbPerMcal = priceMarume.E[0].Kind;
        obj.SbPerKeta = priceMarume.E[0].Digits;
    }
    // Comes last because it multiplies what the steps above prepare: the design quantities with
    // their rounding, the unit prices and the management costs.
    if (tr->TrLvl == 4)
        ComputeLevel4Amounts(obj, KojiUpCount > 0 && tr->TrLock);
}

// The stored calculated number is the normal source. Only a level 4 row under a general group
// parent, with no general calculation sheet or one of variant 0, takes its quantity from the
// answer text instead.
void TSethubiSheet::LoadTreeQuantity(TVstNode *node, TSBObj &obj)
{
    TTblTRW &t = *Db.TblTRW;
    const Extended calcNum = t.GetFloat(trwKONKCALCNUM);
    obj.SbVarFlag = false;
    obj.SbKonkNum = FloatToPlainStr(calcNum);
    const TTrObj *tr = GetTrObj(node);
    TVstNode *parent = node->GetParent();
    const TTrObj *parentObj = GetTrObj(parent);
    if (tr->TrLvl != 4 || !parentObj || parentObj->TrGrp != kGeneralGroup)
        return;
    TLsObj *sheet = nullptr;
    const int count = CountSheetsOfType(parent, kGeneralCalcSheetType, &sheet);
    if (count > 1 || (count == 1 && SheetKindVariant(sheet->LsTyp) != 0))
        return;
    // From here the answer text decides. A row with no sheet, or with no line in it, shows an
    // empty quantity and not the calculated number.
    obj.SbKonkNum.clear();
    if (count == 0 || !PositionSheet(sheet->LsNo))
        return;
    TTblCLW &calc = *Db.TblCLW;
    // The key below is the sheet number followed by the tree number, so the matching index has to
    // be selected first.
    calc.SelectIndex(1);
    if (!calc.FindKey({sheet->LsNo, tr->TrNo}))
        return;
    calc.ReadRecord();
    const QString answer = calc.GetString(clwCALCLISTANSWER);
    // calcNum is used only if the answer is a formula or a name; a plain number in the answer wins
    // over it.
    ReadAnswer(answer, calcNum, obj);
}

// The 代価表's totals stand on its root row; management costs become unit prices per 単位数量.
void TSethubiSheet::LoadPriceSheetTotals(TVstNode *node, TSBObj &obj, const TLsObj *priceSheet)
{
    // Moves the shared TblTLW and replaces the text in m_tlXml, so a caller can no longer count on
    // the material record or text that was there before.
    TTblTLW &rows = *Db.TblTLW;
    rows.SelectIndex(1);
    // Equal lower and upper bounds limit the scan to the rows of this one sheet.
    rows.SetRange({priceSheet->LsNo}, {priceSheet->LsNo});
    bool found = false;
    for (rows.First(); !rows.Eof() && !found; rows.Next()) {
        rows.ReadRecord();
        found = rows.GetInteger(tlwDELCOUNT) == 0 && IsTLWRootRow(rows);
        // The text must be taken inside the loop: Next runs once more before found is tested, and
        // by then the table has left the root row.
        if (found)
            m_tlXml.SetTagText(rows.GetString(tlwTANSLISTSANSIKI));
    }
    // Lifted before the early return, so the range does not stay on the shared table in either
    // case.
    rows.CancelRange();
    if (!found)
        return;
    // Divides a stored total by the unit quantity: 5000 for 10 units gives 500 per unit, rounded
    // by the unit price rule. A quantity of practically zero gives 0 and avoids the division; a
    // missing tally also counts as 0.
    const auto perUnit = [this](const QString &block, const QString &sub, int k, Extended per) {
        TXMLNode *price = Block(m_tlXml, block);
        TXMLNode *tally = price ? m_tlXml.FindNode(price, {sub}) : nullptr;
        const Extended total = tally ? m_tlXml.ReadFloat(tally, KanriTag(k)) : 0;
        if (std::fabs(per) < kFloatTolerance)
            return Extended(0);
        return RoundValue(UnitPriceRounding.Kind, UnitPriceRounding.Pos, total / per);
    };
    // Goes through text because PriceConverted takes and returns text. Values of practically zero
    // are left alone.
    const auto convertKanri = [this, &obj](TKanriValues &values) {
        for (Extended &v : values)
            if (std::fabs(v) > kFloatTolerance)
                v = StrToFloatSafe(PriceConverted(obj, FloatToPlainStr(v)));
    };
    const bool converts = CnvApplies(obj.SbTrCnv, obj.SbTani);

    obj.SbPer = Read(m_tlXml, kCalcBlock, QStringLiteral("%per"));
    obj.SbTanka = Read(m_tlXml, kPriceBlocks[0], QStringLiteral("%dsptnk"));
    obj.SbTankaS = Read(m_tlXml, kPriceBlocks[0], QStringLiteral("%dsptnks"));
    // Kept as a number before SbPer is converted. The management costs are divided by the
    // unconverted quantity and converted afterwards; dividing by the converted one would apply the
    // conversion twice.
    const Extended per = StrToFloatSafe(obj.SbPer);
    for (int k = 0; k < kKanriClassCount; ++k) {
        obj.SbKanri[size_t(k)] = perUnit(kPriceBlocks[0], kKanriBlocks[0], k, per);
        obj.SbKanriS[size_t(k)] = perUnit(kPriceBlocks[0], kKanriBlocks[1], k, per);
    }
    if (converts) {
        obj.SbTanka = PriceConverted(obj, obj.SbTanka);
        obj.SbTankaS = PriceConverted(obj, obj.SbTankaS);
        convertKanri(obj.SbKanri);
        convertKanri(obj.SbKanriS);
        obj.SbPer = FloatToPlainStr(ConvertTrCnvValue(obj.SbTrCnv, obj.SbTani, 0, 0, per));
    }
    const TTrObj *tr = GetTrObj(node);
    if (KojiUpCount > 0 && tr->TrLock) {
        // No test of converts is needed for the prices, since PriceConverted returns them
        // unchanged when no conversion applies.
        obj.SbZenkTanka =
            PriceConverted(obj, Read(m_tlXml, kPriceBlocks[1], QStringLiteral("%dsptnk")));
        obj.SbZenkTankaS =
            PriceConverted(obj, Read(m_tlXml, kPriceBlocks[1], QStringLiteral("%dsptnks")));
        obj.SbZenkPer = Read(m_tlXml, QStringLiteral("%blcalc_old"), QStringLiteral("%per"));
        const Extended zenkPer = StrToFloatSafe(obj.SbZenkPer);
        for (int k = 0; k < kKanriClassCount; ++k) {
            obj.SbZenkKanri[size_t(k)] = perUnit(kPriceBlocks[1], kKanriBlocks[0], k, zenkPer);
            obj.SbZenkKanriS[size_t(k)] = perUnit(kPriceBlocks[1], kKanriBlocks[1], k, zenkPer);
        }
        if (converts) {
            convertKanri(obj.SbZenkKanri);
            convertKanri(obj.SbZenkKanriS);
        }
    } else {
        // The row object may hold figures from an earlier load, so previous prices and management
        // costs are reset when the node has no previous revision to show.
        obj.SbZenkTanka.clear();
        obj.SbZenkTankaS.clear();
        obj.SbZenkKanri.fill(0);
        obj.SbZenkKanriS.fill(0);
    }
}

// Unit prices are rounded before they are multiplied; the product is not rounded again.
void TSethubiSheet::ComputeLevel4Amounts(TSBObj &obj, bool previous) const
{
    // One revision's figures: design quantity and its rounding, the three unit prices and the
    // two management-cost sets, and where their amounts go.
    struct TRevision
    {
        // Refers straight into obj, so the table below always sees the row's present values and
        // writes its results back there. It must not outlive the call.
        const QString &Plan;
        uint8_t Kind;
        int32_t Digits;
        const QString *Prices[3];
        QString *Amounts[3];
        const TKanriValues *Kanri[2];
        TKanriValues *KanriKin[2];
    };
    // Entry 0 is the current revision, entry 1 the previous one. Each price is multiplied into the
    // amount at the same position, and the management cost sets pair up in the same way, so keep
    // the lists in step.
    const TRevision revisions[2] = {
        {obj.SbKonkPlanNum,
         obj.SbKonkMcal,
         obj.SbKonkKeta,
         {&obj.SbTanka, &obj.SbGenkTanka, &obj.SbTankaS},
         {&obj.SbKingaku, &obj.SbGenkKingaku, &obj.SbKingakuS},
         {&obj.SbKanri, &obj.SbKanriS},
         {&obj.SbKanriKin, &obj.SbKanriSKin}},
        {obj.SbZenkPlanNum,
         obj.SbZenkMcal,
         obj.SbZenkKeta,
         {&obj.SbZenkTanka, &obj.SbGenkTanka2, &obj.SbZenkTankaS},
         {&obj.SbZenkKingaku, &obj.SbGenkKingaku2, &obj.SbZenkKingakuS},
         {&obj.SbZenkKanri, &obj.SbZenkKanriS},
         {&obj.SbZenkKanriKin, &obj.SbZenkKanriSKin}},
    };
    for (int r = 0; r < 2; ++r) {
        const TRevision &rev = revisions[r];
        // The current revision needs only a design quantity; the previous one also needs the
        // caller's flag.
        const bool shown = (r == 0 || previous) && !rev.Plan.trimmed().isEmpty();
        // The quantity is rounded before multiplying, as it is displayed: 12.346 at two decimals
        // becomes 12.35, and at a price of 100 the amount is 1235, not 1234.6.
        const Extended q = shown ? RoundValue(rev.Kind, rev.Digits, StrToFloatSafe(rev.Plan)) : 0;
        for (int i = 0; i < 3; ++i) {
            // A missing price or quantity leaves the amount blank, which differs from a price of
            // 0, whose amount is a real zero.
            const QString &price = *rev.Prices[i];
            *rev.Amounts[i] =
                !shown || price.trimmed().isEmpty() ? QString() : Product(RoundUnitPrice(price), q);
        }
        // Without a shown quantity q is 0, so these amounts become 0 where the text amounts become
        // blank. The per-unit costs were already rounded when loaded, and the product is left
        // unrounded.
        for (int s = 0; s < 2; ++s)
            for (size_t k = 0; k < size_t(kKanriClassCount); ++k)
                (*rev.KanriKin[s])[k] = q * (*rev.Kanri[s])[k];
    }
}

} // namespace zq::costsheet
