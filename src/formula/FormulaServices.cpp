/*
 * Implements the formula side's services by passing them on to the rounding and heading routines.
 * The rounding methods fill a fresh TMarume with defaults, read one or more settings texts over
 * it, and either return a rule or write the result back. The object keeps no state between these
 * calls.
 */
#include "formula/FormulaServices.h"

#include "formula/HeadTags.h"
#include "formula/Marume.h"
#include "formula/CorrectionRules.h"
#include "foundation/TreeRecords.h"

namespace zq {

// Tags missing from the text leave the cleared defaults, so a rule is returned even for an empty
// text.
TRoundRule TFormulaServices::TreeQuantityRule(const TTrObj &node, const QString &text) const
{
    TMarume marume;
    ClearMarume(marume);
    ReadTrMarume(&node, marume, text);
    return {marume.A.Kind, marume.A.Digits};
}

// Overlays are read in list order over the node's own text; a later one replaces just the values
// it contains.
void TFormulaServices::MergeTreeRounding(const TTrObj &node, const QStringList &overlays,
                                         QString &text) const
{
    TMarume marume;
    ClearMarume(marume);
    ReadTrMarume(&node, marume, text);
    for (const QString &overlay : overlays)
        ReadTrMarume(&node, marume, overlay);
    WriteTrMarume(&node, marume, text);
}

void TFormulaServices::MergeSheetRounding(const TLsObj &sheet, TSheetRounding part,
                                          const QStringList &overlays, QString &text) const
{
    TMarume marume;
    // The defaults come from the sheet kind, and part must select the same tag set for reading and
    // writing.
    InitMarume(sheet.LsTyp, marume);
    const auto read = [&](const QString &t) {
        switch (part) {
        case TSheetRounding::Single: ReadLsMarumeS(sheet, marume, t); break;
        case TSheetRounding::Columns: ReadLsMarumeCE(sheet, marume, t); break;
        case TSheetRounding::Totals: ReadLsMarumeGZ(sheet, marume, t); break;
        }
    };
    read(text);
    for (const QString &overlay : overlays)
        read(overlay);
    switch (part) {
    case TSheetRounding::Single: WriteLsMarumeS(sheet, marume, text); break;
    case TSheetRounding::Columns: WriteLsMarumeCE(sheet, marume, text); break;
    case TSheetRounding::Totals: WriteLsMarumeGZ(sheet, marume, text); break;
    }
}

void TFormulaServices::ReadTpna(TLsObj &sheet, const TXMLTag &document) const
{
    TTpna tpna;
    // The zq:: prefix is needed: inside the class the plain name would find this method.
    zq::ReadTpna(tpna, document);
    sheet.LsUserLNam = tpna.Text;
    sheet.LsUserLDef = tpna.Flag != 0;
}

void TFormulaServices::WriteTpna(const TLsObj &sheet, TXMLTag &document) const
{
    zq::WriteTpna(TTpna{sheet.LsUserLNam, quint8(sheet.LsUserLDef ? 1 : 0)}, document);
}

void TFormulaServices::WriteTrSyukeiItem(TMyTbl &treeTable, const TTrObj &node) const
{
    zq::WriteTrSyukeiItem(treeTable, node);
}

} // namespace zq
