// Unit-quantity rows from the unit-quantity master.
#include "database/UnitRowsFromMaster.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/FormulaServices.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/MaterialRows.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

namespace zq {

namespace {

// Builds a sheet's unit-quantity rows from the master rows of one drawing. ApplyStandardDrawing
// first makes sure that a valid row exists, then purges the sheet's live rows and lets
// AppendUnitRowsFromMaster walk the master range again. That walk stores one work row for each
// valid master row, partly as table fields and partly in an XML block, whose text goes into the
// row just before it is posted. The root row supplies the sheet's rounding and a figure; the other
// rows get a material and a quantity.
const QString kCalc = QStringLiteral("%blcalc");

// Compares text, which follows the calendar as long as both sides are written YYYYMMDD. Both ends
// count: a row whose quit day equals the date is still valid.
bool ValidAt(TMyTbl &masters, const QString &date)
{
    return masters.GetString(tsmSTARTYMD) <= date && masters.GetString(tsmQUITYMD) >= date;
}

// The range has no order in it, so it spans the whole drawing; validity is left to ValidAt, row by
// row.
void RangeMasters(TTblTSM &masters, const TUnitMasterKey &key)
{
    masters.SelectIndex(1);
    masters.SetRange({key.System, key.City, key.UnitCode}, {key.System, key.City, key.UnitCode});
}

// The work's copy of master figure Fig; 0 when the figure master lacks it.
qint32 CopyFigure(TDbTblTool &tool, qint32 fig)
{
    TPooledTable<TTblFGM> figures(tool, std::nullopt, true);
    figures->SelectIndex(0);
    // The zero test comes first, so a block without a figure costs no search.
    if (fig == 0 || !figures->FindKey({fig}))
        return 0;
    figures->ReadRecord();
    TPooledTable<TTblFGW> target(tool, std::nullopt, true);
    target->SelectIndex(0);
    const qint32 figNo = target->NewIntegerKey(fgwFIGRCODE);
    target->Append();
    target->SetInteger(fgwFIGRCODE, figNo);
    target->SetInteger(fgwDELCOUNT, 0);
    target->SetSmallint(fgwSENTAKUSIGN, 1);
    target->SetString(fgwFIGRNAME, figures->GetString(fgmFIGRNAME));
    target->SetSmallint(fgwFIGRKUBN, figures->GetSmallint(fgmFIGRKUBN));
    target->SetString(fgwFIGRFORM, figures->GetString(fgmFIGRFORM));
    target->SetVariant(fgwFIGRINFO, figures->GetVariant(fgmFIGRINFO));
    target->Post();
    // The caller writes this number over the master's in the block, which then points to the
    // work's own copy.
    return figNo;
}

// Name, size and grade, unit, code, totals flags and soil rates from the material valid at the
// date; a material without one gets a user material code.
void FillMaterial(TDbZQ &db, TDbTblTool &tool, TTblTLW &row, TXMLTag &doc, TXMLNode *calc,
                  const TUnitRowsOptions &options, QString zairCode)
{
    bool found = false;
    {
        TPooledTable<TTblZAM> materials(tool, std::nullopt, true);
        if (SeekValidMaterial(*materials, options.MaterialSystem, options.MaterialCity, zairCode,
                              options.Date)) {
            found = true;
            // A name already in the block wins over the material's name; the unit below follows
            // the same rule.
            if (doc.ReadString(calc, QStringLiteral("%alt")).isEmpty())
                doc.WriteString(calc, materials->GetString(zamZAIRNAME), QStringLiteral("%alt"));
            row.SetString(tlwTANSLISTKIKA, materials->GetString(zamZAIRKIKA));
            if (doc.ReadString(calc, QStringLiteral("%unt")).isEmpty())
                doc.WriteString(calc, materials->GetString(zamZAIRTANI), QStringLiteral("%unt"));
            zairCode = materials->GetString(zamZAIRCODE);
            // The material's flags 0 to 3 become the row's flags 26 to 29.
            for (int i = 0; i < 4; ++i)
                row.SetFlag(26 + i, materials->GetFlag(i));
            WriteSoilRates(doc, materials->GetFlag(0), materials->GetFlag(1));
            row.SetFlag(rfMaterialKind, materials->GetSmallint(zamZAIRDIST));
        }
    }
    // NewZairCode replaces only an empty or special code. An ordinary code that was not found
    // comes back unchanged and is stored as it is.
    if (!found)
        db.NewZairCode(db.WorkId(), zairCode, true);
    // Read back from the block, so the row gets whichever name won above, also when no material
    // was found.
    row.SetString(tlwTANSLISTNAME, doc.ReadString(calc, QStringLiteral("%alt")));
    row.SetString(tlwZAIRCODE, zairCode);
    doc.WriteString(calc, zairCode, QStringLiteral("%zcd"));
}

} // namespace

// Uses the same range and date test as AppendUnitRowsFromMaster, so a count above zero means that
// the append has rows to add for the same key and date.
int CountValidUnitRows(TDbTblTool &tool, const TUnitMasterKey &key, const QString &date)
{
    TPooledTable<TTblTSM> masters(tool, std::nullopt, true);
    RangeMasters(*masters, key);
    int count = 0;
    for (masters->First(); !masters->Eof(); masters->Next()) {
        masters->ReadRecord();
        count += ValidAt(*masters, date) ? 1 : 0;
    }
    return count;
}

TUnitRowsResult AppendUnitRowsFromMaster(TDbZQ &db, TDbTblTool &tool, const TLsObj &sheet,
                                         const TUnitMasterKey &key, const TUnitRowsOptions &options)
{
    const IFormulaServices &formula = db.Formula();
    TUnitRowsResult result;
    TPooledTable<TTblTSM> masters(tool, std::nullopt, true);
    RangeMasters(*masters, key);
    TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    for (masters->First(); !masters->Eof(); masters->Next()) {
        masters->ReadRecord();
        if (!ValidAt(*masters, options.Date))
            continue;
        TXMLTag doc;
        doc.SetTagText(masters->GetString(tsmTANISANSIKI));
        // Forced, because the reads and writes below need this node even when the master's text
        // has none.
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalc});
        const qint32 level = masters->GetSmallint(tsmTANILEVEL);
        const qint32 order = masters->GetInteger(tsmTANIORDER);
        const qint32 no = rows->NewIntegerKey(tlwTANSLISTNO);
        rows->Append();
        rows->SetInteger(tlwTANSLISTNO, no);
        rows->SetSmallint(tlwTANSLISTLEVEL, qint16(level));
        rows->SetInteger(tlwPARENTNO, 0);
        rows->SetInteger(tlwTANSLISTORDER, order);
        rows->SetInteger(tlwSUMLISTNO, sheet.LsNo);
        rows->SetInteger(tlwRENKEICODE, 0);
        rows->SetInteger(tlwDELCOUNT, 0);
        rows->SetSmallint(tlwSENTAKUSIGN, 1);
        rows->SetString(tlwTANSLISTKUBN, SheetKindCode(sheet.LsTyp));
        rows->SetString(tlwZAIRCODE, masters->GetString(tsmZAIRCODE));
        rows->SetString(tlwTANICODE, masters->GetString(tsmTANICODE));
        // Runs over consecutive field constants, so their order matters. It must come before
        // FillMaterial, which sets the name and size among them.
        for (int f = tlwTANSLISTNAME; f <= tlwTANSLISTTEKIYO; ++f)
            rows->SetString(f, QString());
        rows->SetSmallint(tlwTANSLISTKOJO, 0);
        for (int f = tlwTANSLISTNUM1; f <= tlwZENKTANSPLANNUM; ++f)
            rows->SetFloat(f, 0);
        rows->SetSmallint(tlwZENKVOLEXIST, 0);
        rows->SetSmallint(tlwKONKVOLEXIST, 0);
        rows->SetString(tlwTANSLISTANSWER, QString());
        rows->SetFlag(22, masters->GetFlag(22));
        rows->SetFlag(23, masters->GetFlag(23));
        // The root row has level 0 and order 0 together; a row with level 0 and order 5 is still
        // treated as a material row.
        if (level != 0 || order != 0) {
            FillMaterial(db, tool, *rows, doc, calc, options, masters->GetString(tsmZAIRCODE));
            rows->SetString(tlwCONVERTTBL,
                            formula.UnitRowConversion(masters->GetString(tsmCONVERTTBL)));
            QString rowRounding;
            // Merged before the quantity is computed, because UnitRowQuantity takes the merged
            // rounding.
            formula.MergeSheetRounding(sheet, TSheetRounding::Totals,
                                       {masters->GetString(tsmTANIMARUME)}, rowRounding);
            rows->SetString(tlwTANSLISTMARUME, rowRounding);
            const QString answer = masters->GetString(tsmANSWERVAR);
            const std::optional<Extended> quantity =
                formula.UnitRowQuantity(doc.ReadText(calc, QStringLiteral("%txt")), answer,
                                        rowRounding, GlobalSettings.BasicSysAnsCaseSensitive);
            // A missing quantity is stored as 0, so the flag below is what tells it from a
            // computed 0.
            rows->SetFloat(tlwTANSLISTNUM1, quantity.value_or(0));
            rows->SetString(tlwTANSLISTANSWER, answer);
            rows->SetFlag(rfIncomplete, quantity ? 0 : 1);
            result.Incomplete = result.Incomplete || !quantity;
            // Called before the block's text is taken and the row posted, so what the caller
            // changes in either is stored.
            if (options.Material)
                options.Material(*rows, doc, order);
        } else {
            // Handed back in the result only; storing it with the sheet is up to the caller.
            formula.MergeSheetRounding(sheet, TSheetRounding::Columns,
                                       {masters->GetString(tsmTANIMARUME)}, result.SheetRounding);
            // If the block says figure 12 and the copy gets number 340, the block ends up with
            // 340. With no copy the entry is removed, so no master number stays behind in the
            // work.
            const qint32 figNo = CopyFigure(tool, doc.ReadInteger(calc, QStringLiteral("%fig"), 0));
            if (figNo != 0)
                doc.WriteInteger(calc, figNo, QStringLiteral("%fig"));
            else
                doc.DeleteNode(calc, {QStringLiteral("%fig")});
        }
        rows->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        rows->Post();
        ++result.Rows;
    }
    return result;
}

TUnitRowsResult ApplyStandardDrawing(TDbZQ &db, TLsObj &sheet, const TUnitMasterKey &key)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    if (!tool.Formula)
        tool.Formula = db.FormulaServices.get();
    const QString date = GetBugakYmd(tool, db.TblATW.get()).Ymd;
    // Checked before anything is deleted, so a refused drawing leaves the sheet's rows as they
    // were.
    if (CountValidUnitRows(tool, key, date) == 0)
        throw EZQError(kNoValidDrawingRows);
    {
        TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
        rows->SelectIndex(1);
        rows->SetRange({sheet.LsNo}, {sheet.LsNo});
        rows->First();
        while (!rows->Eof()) {
            rows->ReadRecord();
            // Rows already marked deleted are stepped over and stay in the table.
            if (rows->GetInteger(tlwDELCOUNT) != 0) {
                rows->Next();
                continue;
            }
            TXMLTag doc;
            doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
            tool.MarkCalcRefsDeleted(doc, 0, true);
            // No Next here: after a delete the cursor stands on the following row, and another
            // step would skip it.
            rows->Delete();
        }
    }
    // Must precede the append, which writes the kind of this record on each new row.
    sheet.LsTyp = SheetKindBase(sheet.LsTyp);
    TUnitRowsOptions options;
    options.Date = date;
    options.MaterialSystem = key.System;
    // The system comes from the drawing's key but the city from the work's attributes, so the
    // material city can differ from the drawing's.
    options.MaterialCity = db.TblATW->GetString(atwJichitaiCode);
    const TUnitRowsResult result = AppendUnitRowsFromMaster(db, tool, sheet, key, options);
    db.Modified = true;
    return result;
}

} // namespace zq
