/*
 * Walks the price breakdown sheets of a tree node and hands a visitor each material row with its
 * conversion and rounding already merged with the node's. ForEachPriceRow steers the walk: the
 * sheet's root row supplies the per-unit quantity and unit, IsMaterialRow filters the rest, and
 * ReadRow fills a copy for the visitor. Root and material rows both get their unit from the
 * calculation block through ReadCalcBlockFacts. The root row has to come before the material rows
 * in index order, or they are visited without the sheet's per-unit facts.
 */
#include "summaries/PriceRows.h"

#include "database/DbTypes.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

// The sheet-list index by node and the unit-quantity index by sheet, level, parent and order.
constexpr int kSheetsByNode = 1;
constexpr int kRowsBySheet = 1;

// Reads the current record of rows into row. SheetKind must be filled in beforehand, because the
// rounding text is read for a sheet of that kind.
void ReadRow(TTblTLW &rows, const TTrCnvMarume &nodeConversion, const TMarume &nodeRounding,
             const TPriceRowOptions &options, TPriceRow &row)
{
    row.RowNo = rows.GetInteger(tlwTANSLISTNO);
    ReadLsCnvMarume(row.RowConversion, rows.GetString(tlwCONVERTTBL));
    // Each row's total rounding is its own: a row without one starts from nothing.
    TLsObj sheet;
    sheet.LsTyp = row.SheetKind;
    TMarume total;
    ClearMarume(total);
    total.G.Kind = 0;
    total.G.Digits = 0;
    ReadLsMarumeGZ(sheet, total, rows.GetString(tlwTANSLISTMARUME));
    // Has to run before the merge: the total rounding then takes part as the row's own catch-all
    // rule. A total of kind 2 with 1 digit overwrites AllKind with 2 and AllDigits with 1.
    if (options.CatchAllFromTotal) {
        row.RowConversion.AllKind = total.G.Kind;
        row.RowConversion.AllDigits = total.G.Digits;
    }
    MergeLsCnvMarume(row.RowConversion, nodeConversion, 0, row.Conversion);
    // Works on the merged conversion, so it follows the conversion merge.
    MergeMarumeS(row.Conversion, nodeRounding, total, row.Rounding, 0);
    const TCalcBlockFacts block = ReadCalcBlockFacts(rows.GetString(tlwTANSLISTSANSIKI));
    row.Unit = block.Unit;
    row.Fixed = block.Fixed;
    row.Calculated = rows.GetFloat(tlwTANSLISTNUM1);
    row.PreviousCalc = rows.GetFloat(tlwZENKTANSLISTNUM1);
    row.PreviousPlan = rows.GetFloat(tlwZENKTANSPLANNUM);
}

} // namespace

TCalcBlockFacts ReadCalcBlockFacts(const QString &text)
{
    const QString start = text.trimmed();
    // Blank text passes and gives default facts; a text such as "abc" raises before it is parsed.
    if (!start.isEmpty() && !start.startsWith(u'%'))
        throw EUnreadableBlock();
    TXMLTag doc;
    TagTextToDoc(text, doc);
    TCalcBlockFacts facts;
    TXMLNode *root = doc.FindRoot();
    TXMLNode *block = root ? doc.FindNode(root, {QStringLiteral("%blcalc")}) : nullptr;
    if (!block)
        return facts;
    facts.Fixed = doc.FindNode(block, {QStringLiteral("%inp_plannum")}) ||
                  doc.FindNode(block, {QStringLiteral("%ren_plannum")});
    facts.Unit = doc.ReadString(block, QStringLiteral("%unt"));
    facts.Per = doc.ReadString(block, QStringLiteral("%per"));
    return facts;
}

Extended TPriceRow::Converted() const
{
    return ConvertLsCnvValue(Conversion, Unit, 0, 0, Calculated);
}

bool IsLumpSum(const QString &unit)
{
    return unit == u"式";
}

bool IsMaterialRow(TTblTLW &rows)
{
    return rows.GetInteger(tlwDELCOUNT) == 0 && !IsTLWRootRow(rows) &&
           rows.GetSmallint(tlwSENTAKUSIGN) == 1 && rows.GetFlag(rfCounted) == 1 &&
           rows.GetFlag(rfMaterialKind) != 9 && rows.GetSmallint(tlwTANSLISTLEVEL) == 6;
}

std::optional<qint32> FindPriceSheet(TTblSLW &sheets, qint32 treeNo)
{
    sheets.SelectIndex(kSheetsByNode);
    // Equal bounds keep the walk on the one key (0, treeNo).
    sheets.SetRange({0, treeNo}, {0, treeNo});
    for (sheets.First(); !sheets.Eof(); sheets.Next()) {
        sheets.ReadRecord();
        const int kind = SheetKindFromCode(sheets.GetString(slwSUMLISTKUBN));
        if (sheets.GetInteger(slwDELCOUNT) == 0 && SheetKindBase(kind) == skPriceBreakdown)
            return sheets.GetInteger(slwSUMLISTNO);
    }
    return std::nullopt;
}

void ForEachPriceRow(TTblSLW &sheets, TTblTLW &rows, qint32 treeNo,
                     const TTrCnvMarume &nodeConversion, const TMarume &nodeRounding,
                     const TPriceRowOptions &options, const std::function<void(TPriceRow &)> &visit)
{
    sheets.SelectIndex(kSheetsByNode);
    sheets.SetRange({0, treeNo}, {0, treeNo});
    rows.SelectIndex(kRowsBySheet);
    for (sheets.First(); !sheets.Eof(); sheets.Next()) {
        sheets.ReadRecord();
        const int kind = SheetKindFromCode(sheets.GetString(slwSUMLISTKUBN));
        if (sheets.GetInteger(slwDELCOUNT) != 0 || SheetKindBase(kind) != skPriceBreakdown)
            continue;
        TPriceRow row;
        row.SheetNo = sheets.GetInteger(slwSUMLISTNO);
        row.SheetKind = kind;
        rows.SetRange({row.SheetNo}, {row.SheetNo});
        for (rows.First(); !rows.Eof(); rows.Next()) {
            rows.ReadRecord();
            if (rows.GetInteger(tlwDELCOUNT) == 0 && IsTLWRootRow(rows)) {
                const TCalcBlockFacts root = ReadCalcBlockFacts(rows.GetString(tlwTANSLISTSANSIKI));
                row.SheetPer = root.Per;
                row.SheetUnit = root.Unit;
                continue;
            }
            if (!IsMaterialRow(rows))
                continue;
            // A fresh copy per row: the conversion and rounding of one material row can't reach
            // the next, while the sheet facts carry over.
            TPriceRow material = row;
            ReadRow(rows, nodeConversion, nodeRounding, options, material);
            visit(material);
        }
    }
}

} // namespace zq
