/*
 * Adds a material as a new row to the price sheet of a tree node, and lists the materials that a
 * unit code offers for such a row. ReadUnitMaterials turns the valid unit rows into tree objects,
 * and AddMaterialRow takes one object of that type and writes it through the pooled sheet and row
 * tables. Both look the material up with SeekValidMaterial, so the same date rule decides which
 * edition supplies names, units, rounding and flags. A row's values are held partly in its own
 * fields and partly in an XML text, which has to be complete before the row is posted.
 */
#include "database/MaterialRows.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterLists.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq {

namespace {

const QString kCalc = QStringLiteral("%blcalc");
const QString kEstima = QStringLiteral("%blwebestima");
constexpr int kPriceEditor = 897;
constexpr int kTotalFlags = 26; // TOTALFLAG follows the 26 flags of FLAG

// Number and order of a row, noted during the scan so that the later renumbering can seek each row
// by key instead of editing the range it walks through.
struct TLiveRow
{
    qint32 No;
    qint32 Order;
};

// Blanks a new row's texts and amounts. The loop over amounts relies on the field numbers from
// tlwTANSLISTNUM1 to tlwZENKTANSPLANNUM being contiguous: a field inserted between them is zeroed
// too. The formula text tlwTANSLISTSANSIKI is not touched here, so the caller has to set it.
void ClearRowTexts(TTblTLW &rows)
{
    for (int f : {tlwTANICODE, tlwTANSLISTNAME, tlwTANSLISTICHI, tlwTANSLISTKIKA, tlwTANSLISTKIKA2,
                  tlwCONVERTTBL, tlwTANSLISTMARUME, tlwTANSLISTTEKIYO, tlwTANSLISTANSWER})
        rows.SetString(f, QString());
    rows.SetSmallint(tlwTANSLISTKOJO, 0);
    for (int f = tlwTANSLISTNUM1; f <= tlwZENKTANSPLANNUM; ++f)
        rows.SetFloat(f, 0);
    rows.SetSmallint(tlwZENKVOLEXIST, 0);
    rows.SetSmallint(tlwKONKVOLEXIST, 0);
}

// Runs through the whole list without an early exit, so the last matching sheet wins. The result
// is null when the node has no list or no sheet of this kind.
TLsObj *LastPriceSheet(TTrObj &node)
{
    TLsObj *found = nullptr;
    for (int i = 0; node.LsList && i < node.LsList->Count(); ++i)
        if (SheetKindEditor((*node.LsList)[i]->LsTyp) == kPriceEditor)
            found = (*node.LsList)[i];
    return found;
}

} // namespace

// Starts a row and leaves it unposted: the caller fills in code, name and formula text, then calls
// Post. Order is taken as given, so the caller must have freed that place first.
void AppendPriceSheetRow(TTblTLW &rows, const TLsObj &sheet, qint16 level, qint32 order)
{
    const qint32 no = rows.NewIntegerKey(tlwTANSLISTNO);
    rows.Append();
    rows.SetInteger(tlwTANSLISTNO, no);
    rows.SetSmallint(tlwTANSLISTLEVEL, level);
    rows.SetInteger(tlwPARENTNO, 0);
    rows.SetInteger(tlwTANSLISTORDER, order);
    rows.SetInteger(tlwSUMLISTNO, sheet.LsNo);
    rows.SetInteger(tlwRENKEICODE, 0);
    rows.SetInteger(tlwDELCOUNT, 0);
    rows.SetSmallint(tlwSENTAKUSIGN, 1);
    rows.SetString(tlwTANSLISTKUBN, SheetKindCode(sheet.LsTyp));
    rows.SetString(tlwZAIRCODE, QString());
    ClearRowTexts(rows);
    for (int f : {int(rfIncomplete), int(rfError), int(rfNeedsRecalc), 25})
        rows.SetFlag(f, 0);
    // The four total flags are flags 26 to 29 of the row.
    for (int i = 0; i < 4; ++i)
        rows.SetFlag(kTotalFlags + i, 0);
    rows.SetFlag(22, 1);
    rows.SetFlag(23, 1);
}

// Searches the editions of one code from the last to the first and stops at the first whose period
// contains the date, both ends included. On true the cursor stays on that record, already read, so
// callers take its fields directly. Dates are compared as text, which is right as long as they
// share one fixed-width, year-first form. The table is left on index 0 with the range set.
bool SeekValidMaterial(TTblZAM &materials, qint16 system, const QString &city, const QString &code,
                       const QString &date)
{
    materials.SelectIndex(0);
    materials.SetRange({system, city, code}, {system, city, code});
    for (materials.Last(); !materials.Bof(); materials.Prior()) {
        materials.ReadRecord();
        if (materials.GetString(zamSTARTYMD) <= date && materials.GetString(zamQUITYMD) >= date)
            return true;
    }
    return false;
}

// Work kinds 1 to 6 get the looked-up change rate and a use rate of 1.000. For any other kind,
// such as 0, both tags are still written, with empty text.
void WriteSoilRates(TXMLTag &doc, int workKind, int soil)
{
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
    const bool rated = workKind >= 1 && workKind <= 6;
    doc.WriteString(calc, rated ? GetDokoDoryoRate(workKind, soil) : QString(),
                    QStringLiteral("%changerate"));
    doc.WriteString(calc, rated ? QStringLiteral("1.000") : QString(), QStringLiteral("%userate"));
}

// An empty unit code returns an empty list before any table is taken from the pool. Unit rows
// outside their period or not at level 6 are skipped.
std::vector<std::unique_ptr<TTrObj>> ReadUnitMaterials(TDbTblTool &tool, qint16 system,
                                                       const QString &city, const QString &unitCode,
                                                       const QString &date)
{
    std::vector<std::unique_ptr<TTrObj>> out;
    if (unitCode.isEmpty())
        return out;
    TPooledTable<TTblTSM> units(tool, std::nullopt, true);
    TPooledTable<TTblZAM> materials(tool, std::nullopt, true);
    units->SelectIndex(1);
    units->SetRange({system, city, unitCode}, {system, city, unitCode});
    for (units->First(); !units->Eof(); units->Next()) {
        units->ReadRecord();
        if (units->GetString(tsmSTARTYMD) > date || units->GetString(tsmQUITYMD) < date ||
            units->GetSmallint(tsmTANILEVEL) != 6)
            continue;
        auto obj = NewTrObj(5);
        obj->TrPNo = -1;
        obj->TrNo = units->GetInteger(tsmTANINO);
        obj->TrOrder = units->GetInteger(tsmTANIORDER);
        obj->TrWSlt = 0;
        obj->TrISlt = 1;
        obj->TrMrk = 0;
        obj->TrXml->SetTagText(units->GetString(tsmTANISANSIKI));
        const TXMLTag &doc = *obj->TrXml;
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kCalc});
        const QString alt = doc.ReadString(calc, QStringLiteral("%alt"));
        const QString unit = doc.ReadString(calc, QStringLiteral("%unt"));
        // Name, unit and code come from the unit row first, so an entry without a valid material
        // still carries them. The material then fills name and unit just where the XML gave none:
        // an empty %alt takes ZAIRNAME, while a filled one stays.
        obj->TrNam = alt;
        obj->TrTani = unit;
        obj->TrCode = units->GetString(tsmZAIRCODE);
        if (SeekValidMaterial(*materials, system, city, obj->TrCode, date)) {
            obj->TrNam = alt.isEmpty() ? materials->GetString(zamZAIRNAME) : alt;
            obj->TrKika = materials->GetString(zamZAIRKIKA);
            obj->TrTani = unit.isEmpty() ? materials->GetString(zamZAIRTANI) : unit;
            obj->TrCode = materials->GetString(zamZAIRCODE);
        }
        out.push_back(std::move(obj));
    }
    return out;
}

// Marks the node and its sheet incomplete, makes sure the sheet and its root row exist, opens a
// gap at the wanted place and writes the material there. The result gives the order used and
// whether a sheet had to be created. TblATW must stand on the current record, since system, city
// and date come from it.
TMaterialRow AddMaterialRow(TDbZQ &db, TTrObj &node, int mode, qint32 previousOrder,
                            const TTrObj &material, TDbTblTool &tool)
{
    const IFormulaServices &formula = db.Formula();
    const qint16 system = db.TblATW->GetSmallint(atwSystemKubn);
    const QString city = db.TblATW->GetString(atwJichitaiCode);
    const QString date = GetBugakYmd(tool, db.TblATW.get()).Ymd;
    TMaterialRow result;

    TTblTRW &tree = *db.TblTRW;
    tree.SelectIndex(0);
    if (tree.FindKey({node.TrNo})) {
        tree.ReadRecord();
        tree.Edit();
        tree.SetSmallint(trwSENTAKUSIGN, node.TrISlt);
        tree.SetFlag(trfIncomplete, 1);
        tree.Post();
    }
    TLsObj *sheet = LastPriceSheet(node);
    if (!sheet) {
        sheet = AddLsObj(node, skPriceBreakdown);
        if (!sheet)
            throw EZQError(QStringLiteral("代価表を作成できません。"));
        db.AddListRecord(node, *sheet, tool);
        result.SheetAdded = true;
    }
    sheet->LsMrk |= 4;
    {
        TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
        sheets->SelectIndex(0);
        if (sheets->FindKey({sheet->LsNo})) {
            sheets->ReadRecord();
            sheets->Edit();
            sheets->SetFlag(slfIncomplete, 1);
            sheets->Post();
        }
    }

    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(1);
    rows->SetRange({sheet->LsNo}, {sheet->LsNo});
    std::vector<TLiveRow> live;
    std::optional<qint32> root;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        // Rows with a delete count are neither counted nor shifted.
        if (rows->GetInteger(tlwDELCOUNT) != 0)
            continue;
        const qint32 order = rows->GetInteger(tlwTANSLISTORDER);
        // The root row is the one with level, parent and order all 0. It is kept out of the live
        // list so that it is never moved and does not count towards the end position.
        if (rows->GetSmallint(tlwTANSLISTLEVEL) == 0 && rows->GetInteger(tlwPARENTNO) == 0 &&
            order == 0)
            root = rows->GetInteger(tlwTANSLISTNO);
        else
            live.push_back({rows->GetInteger(tlwTANSLISTNO), order});
    }
    // The range was set on the sheet number of index 1; the seeks that follow use the row number
    // on index 0.
    rows->CancelRange();
    rows->SelectIndex(0);
    if (root && rows->FindKey({*root})) {
        rows->ReadRecord();
        rows->Edit();
        rows->SetFlag(rfIncomplete, 0);
        rows->Post();
    } else if (!root) {
        AppendPriceSheetRow(*rows, *sheet, 0, 0);
        TXMLTag doc;
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
        doc.WriteString(calc, QStringLiteral("1"), QStringLiteral("%ans"));
        doc.WriteString(calc, QStringLiteral("1"), QStringLiteral("%per"));
        rows->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        rows->Post();
    }

    // With live rows at orders 1, 2 and 3, mode 0 gives 1, mode 3 after order 1 gives 2, and any
    // other mode gives 4. The last case relies on the orders running from 1 without gaps.
    const qint32 order = mode == 0 ? 1 : mode == 3 ? previousOrder + 1 : qint32(live.size()) + 1;
    // The rows from the new one's place on move down, the last first.
    std::sort(live.begin(), live.end(),
              [](const TLiveRow &a, const TLiveRow &b) { return a.Order > b.Order; });
    // For a new order of 2, row 3 becomes 4, then row 2 becomes 3, and row 1 ends the loop. Going
    // from the highest down keeps two rows from sharing an order in between.
    for (const TLiveRow &r : live) {
        if (r.Order < order)
            break;
        if (!rows->FindKey({r.No}))
            continue;
        rows->ReadRecord();
        rows->Edit();
        rows->SetInteger(tlwTANSLISTORDER, r.Order + 1);
        rows->Post();
    }

    AppendPriceSheetRow(*rows, *sheet, 6, order);
    rows->SetString(tlwZAIRCODE, material.TrCode);
    rows->SetString(tlwTANSLISTNAME, material.TrNam);
    rows->SetString(tlwTANSLISTKIKA, material.TrKika);
    rows->SetFlag(rfIncomplete, 1);
    // Works on a copy, so the tags written below do not alter the caller's material object.
    TXMLTag doc;
    if (material.TrXml)
        doc.CopyFrom(*material.TrXml);
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
    doc.WriteString(calc, material.TrCode, QStringLiteral("%zcd"));
    doc.WriteString(calc, material.TrNam, QStringLiteral("%alt"));
    doc.WriteString(calc, material.TrTani.trimmed(), QStringLiteral("%unt"));
    doc.WriteString(calc, QString(), QStringLiteral("%eda"));
    TXMLNode *estima = doc.ForceNode(doc.ForceRoot(), {kEstima});
    doc.WriteString(estima, QString(), QStringLiteral("%seki_kou_bunrui"));
    doc.WriteString(estima, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
    {
        TPooledTable<TTblZAM> materials(tool, std::nullopt, true);
        // When no edition is valid on the date, the row keeps the blank conversion and rounding
        // and the zero total flags it was started with.
        if (SeekValidMaterial(*materials, system, city, material.TrCode, date)) {
            rows->SetString(tlwCONVERTTBL,
                            formula.UnitRowConversion(materials->GetString(zamCONVERTTBL)));
            QString rounding;
            formula.MergeSheetRounding(*sheet, TSheetRounding::Totals,
                                       {materials->GetString(zamTANIMARUME)}, rounding);
            rows->SetString(tlwTANSLISTMARUME, rounding);
            for (int i = 0; i < 4; ++i)
                rows->SetFlag(kTotalFlags + i, materials->GetFlag(i));
            rows->SetFlag(rfMaterialKind, materials->GetSmallint(zamZAIRDIST));
            // The material's flags 0 and 1 serve here as work kind and soil, besides being copied
            // as total flags.
            WriteSoilRates(doc, materials->GetFlag(0), materials->GetFlag(1));
        }
    }
    // Stored last, because the soil rates above still add to the document.
    rows->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
    rows->Post();
    result.Order = order;
    return result;
}

} // namespace zq
