// The cost build-up sheet's tree following the design's tree: a 細別 given its 代価表 when it has
// none, branches and material nodes read again after the main tree or a 代価表 changed, and the
// fields of the material nodes refilled from their rows.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MaterialRows.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"

#include <QScopeGuard>

namespace zq::costsheet {

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");

// The 代価表's rounding of its first input column formats the root row's "1".
QString FormattedOne(const TLsObj &sheet, const QString &sheetRounding)
{
    TMarume marume;
    InitMarume(skPriceBreakdown, marume);
    ReadLsMarumeCE(sheet, marume, sheetRounding);
    return FormatRoundValue(marume.E[0].Kind, marume.E[0].Digits, 0, 1, QStringLiteral("#,##0"), 0)
        .trimmed();
}

} // namespace

// Returns the unique 代価表 of a level 4 node with a live root row in it, creating either where
// missing. It gives nullptr for another level, when the sheet can't be added, or when the node has
// two or more such sheets, so a caller never gets an arbitrary one of several.
TLsObj *TTreeRowSheet::EnsureCostSheet(TVstNode *node)
{
    TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != 4)
        return nullptr;
    TLsObj *sheet = nullptr;
    if (CountSheetsOfType(node, kPriceSheetType, &sheet) == 0) {
        sheet = AddLsObj(*obj, skPriceBreakdown);
        if (!sheet)
            return nullptr;
        Db.AddListRecord(*obj, *sheet, Tool());
        if (Host) {
            Host->SheetAdded(MainNodeOf(node), *sheet);
            Host->SheetChanged(MainNodeOf(node), nullptr);
        }
        Modified = true;
    }
    // Counting again covers both paths: it picks up the sheet just added and turns away a node
    // that had several from the start.
    if (CountSheetsOfType(node, kPriceSheetType, &sheet) != 1)
        return nullptr;
    QString sheetRounding;
    {
        TPooledTable<TTblSLW> sheets(Tool(), std::nullopt, true);
        sheets->SelectIndex(0);
        if (sheets->FindKey({sheet->LsNo})) {
            sheets->ReadRecord();
            sheetRounding = sheets->GetString(slwSUMLISTMARUME);
        }
    }
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(1);
    rows->SetRange({sheet->LsNo}, {sheet->LsNo});
    bool hasRoot = false;
    // A root row whose tlwDELCOUNT is not 0 doesn't count, so a sheet holding just such a root
    // gets a new one.
    for (rows->First(); !rows->Eof() && !hasRoot; rows->Next()) {
        rows->ReadRecord();
        hasRoot = rows->GetInteger(tlwDELCOUNT) == 0 && IsTLWRootRow(*rows);
    }
    // The range is lifted on both paths, before a row may be appended.
    rows->CancelRange();
    if (!hasRoot) {
        AppendPriceSheetRow(*rows, *sheet, 0, 0);
        for (int flag : {0, 1, 2, 3, 10, 11})
            rows->SetFlag(flag, 0);
        rows->SetFlag(rfIncomplete, 1);
        rows->SetFlagSmallint(rfMaterialKind, 1);
        TXMLTag doc;
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalcBlock});
        // The same text goes into "%ans" and "%per", so the new root starts as one per one in the
        // sheet's own number format.
        const QString one = FormattedOne(*sheet, sheetRounding);
        doc.WriteString(calc, one, QStringLiteral("%ans"));
        doc.WriteString(calc, one, QStringLiteral("%per"));
        rows->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        rows->Post();
        Modified = true;
    }
    return sheet;
}

// Matches rows to existing child nodes by number and refills their records in place. A row without
// a node is skipped and a node without a row keeps its old values; SyncMaterialNodes adds missing
// nodes. The work tables must already be open.
void TTreeRowSheet::RefreshMaterialNodes(TVstNode *node)
{
    WalkMaterialRows(node, [&](TTblTLW &rows) {
        const qint32 no = rows.GetInteger(tlwTANSLISTNO);
        for (TVstNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
            if (TTrObj *obj = GetTrObj(child); obj && obj->TrNo == no) {
                // The record is refilled before the caption, which is built from it.
                ReadMaterialObj(*obj, rows);
                ShowNodeCaption(child);
                break;
            }
    });
}

void TSethubiSheet::ProgressShow(int maximum)
{
    // Host is optional; without one the progress calls do nothing and the work goes on.
    if (Host)
        Host->ProgressShow(QStringLiteral("処理中"), maximum);
}

void TSethubiSheet::ProgressStep()
{
    if (Host)
        Host->ProgressStep();
}

void TSethubiSheet::ProgressHide()
{
    if (Host)
        Host->ProgressHide();
}

} // namespace zq::costsheet
