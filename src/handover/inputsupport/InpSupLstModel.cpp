/*
 * Loads the rows of the open design, recomputes their design quantities in memory and writes the
 * results back to the work tables. Load replaces Rows and Design and clears both flags;
 * TransferCalcToPlan changes the rows alone and raises QuantitiesTransferred. Save reads the two
 * flags to decide which steps run, so code that edits Contents in a row has to set ContentsChanged
 * itself. The figures of listed elements are taken from Rows, while unlisted lines are computed
 * during the save through the same ElementPlan.
 */
#include "handover/inputsupport/InpSupLstModel.h"

#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"

#include <QHash>
#include <QScopeGuard>

namespace zq {

namespace {

// Picks the figure first, then the rounding rule, because GetTrCnvRule is given the figure. A unit
// of 式 ends as 1 or 0 and skips RoundValue.
void TransferTreeItem(TSupObj &r, bool changed)
{
    Extended value = r.CalcNow;
    // In a changed design a level 4 item goes back to the previous design figure when
    // TrCnvValueUnchanged accepts the pair of calculated figures; that figure still passes through
    // the rounding below.
    if (changed && r.Level == 4 && r.Unit != u"式" &&
        TrCnvValueUnchanged(r.TrCnv, r.Marume, r.Unit, r.CalcPrev, r.CalcNow, r.PlanPrev))
        value = r.PlanPrev;
    GetTrCnvRule(r.TrCnv, value, r.PlanMethod, r.PlanDigits);
    if (!ApplyLumpSum(r.Unit, value, r.PlanMethod, r.PlanDigits))
        value = RoundValue(r.PlanMethod, r.PlanDigits, value);
    r.PlanNow = value;
}

// Works from the PlanSource kept when the row was gathered, so no table needs to be open. LsCnv
// takes the conversion that ElementPlan returns, since SaveElementPlans writes it out later.
void TransferElement(TSupObj &e, bool changed, bool copyRounding)
{
    const TPlanFigure figure = ElementPlan(e.PlanSource, changed, copyRounding);
    e.PlanNow = figure.Value;
    e.PlanMethod = figure.Kind;
    e.PlanDigits = figure.Digits;
    e.LsCnv = figure.Cnv;
    if (!copyRounding)
        return;
    // Copying the rounding has changed the line's conversion, so the rule for the previous figure
    // is derived again from the new merge.
    TLsCnvMarume merged;
    MergeLsCnvMarume(figure.Cnv, e.TrCnv, 0, merged);
    GetLsCnvRule(merged, e.PlanPrev, e.PlanPrevMethod, e.PlanPrevDigits);
    ApplyLumpSum(e.Unit, e.PlanPrev, e.PlanPrevMethod, e.PlanPrevDigits);
}

} // namespace

TInpSupLstModel::TInpSupLstModel(TVstDisp &tree, const TUISLConfigObj &stored,
                                 const TUISLOptions &options)
    : Config(stored.Effective())
    , Options(options)
    , m_tree(tree)
{
}

// Rows edited or transferred but not saved are lost here. Design is fetched after Gather because
// Gather resets and refills it.
void TInpSupLstModel::Load(IUISLProgress *progress)
{
    TSupRowGatherer gatherer(m_tree, Config);
    Rows = gatherer.Gather(progress);
    Design = gatherer.Design();
    QuantitiesTransferred = ContentsChanged = false;
}

void TInpSupLstModel::TransferCalcToPlan()
{
    for (const auto &row : Rows) {
        if (row->PlanFixed())
            continue;
        if (row->IsElement())
            TransferElement(*row, Design.Changed(), Options.MarumeLv6SuryCopy);
        else
            TransferTreeItem(*row, Design.Changed());
    }
    QuantitiesTransferred = true;
}

void TInpSupLstModel::Save()
{
    TDbZQ &db = m_tree.Db();
    db.OpenWorkTables();
    // Declared before the transaction, so it runs after the transaction has ended, on success and
    // on an exception alike.
    const auto close = qScopeGuard([&] {
        // An edit the database refused is dropped, not posted again.
        db.TblTRW->Cancel();
        db.TblTLW->Cancel();
        db.TblTLW->CancelRange();
        db.CloseWorkTables();
    });
    {
        // Rolled back before the tables close when a step fails.
        TMyTransaction transaction(db);
        // Under these two forms Remarks holds the line's specification or its code instead of the
        // remarks field, as AddElements fills it; saving it would overwrite the stored remarks
        // with that text.
        if (!Config.FormQOB && !Config.FormGYO)
            SaveRemarks();
        if (QuantitiesTransferred)
            SaveTreePlans();
        if (ContentsChanged)
            SaveContents();
        transaction.Commit();
    }
    QuantitiesTransferred = ContentsChanged = false;
}

// An element's TreeNo is its line number, which is the key looked up in index 0. Tree items and
// lines no longer found are passed over, and equal texts are not posted.
void TInpSupLstModel::SaveRemarks()
{
    TTblTLW &lines = *m_tree.Db().TblTLW;
    lines.SelectIndex(0);
    for (const auto &row : Rows) {
        if (!row->IsElement() || !lines.FindKey({row->TreeNo}))
            continue;
        lines.ReadRecord();
        if (lines.GetString(tlwTANSLISTTEKIYO) == row->Remarks)
            continue;
        lines.Edit();
        lines.SetString(tlwTANSLISTTEKIYO, row->Remarks);
        lines.Post();
    }
}

void TInpSupLstModel::SaveTreePlans()
{
    // What the list shows is stored; elements it does not list are computed the same way.
    QHash<qint32, const TSupObj *> listed;
    // The map holds plain pointers into Rows, so Rows must stay unchanged until the loop below is
    // done.
    for (const auto &row : Rows)
        if (row->IsElement())
            listed.insert(row->TreeNo, row.get());
    TTblTRW &tree = *m_tree.Db().TblTRW;
    tree.SelectIndex(0);
    for (const auto &row : Rows) {
        if (row->IsElement())
            continue;
        if (!row->PlanFixed() && tree.FindKey({row->TreeNo})) {
            tree.ReadRecord();
            tree.Edit();
            tree.SetFloat(trwKONKPLANNUM, row->PlanNow);
            if (Options.ContractQuantities)
                tree.SetFloat(trwKONKKEIYAKNUM, row->PlanNow);
            tree.Post();
        }
        // Stands outside the PlanFixed test: an item with a fixed figure keeps it, yet its
        // elements are still updated. SheetNo is set by AddElements when it finds a price
        // breakdown sheet.
        if (row->Level == 4 && row->SheetNo != 0)
            SaveElementPlans(*row, listed);
    }
}

// Walks the lines of the item's sheet in the table instead of the listed rows, so lines the list
// left out because they were not handed over get their figure too. The work tables must be open.
void TInpSupLstModel::SaveElementPlans(const TSupObj &item,
                                       const QHash<qint32, const TSupObj *> &listed)
{
    TLsObj sheet;
    sheet.LsTyp = SheetKindFromCode(item.SheetKind);
    TTblTLW &lines = *m_tree.Db().TblTLW;
    lines.SelectIndex(1);
    lines.SetRange({item.SheetNo}, {item.SheetNo});
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.ReadRecord();
        if (IsTLWRootRow(lines) || !IsElementRow(lines, false))
            continue;
        TXMLTag doc;
        doc.SetTagText(lines.GetString(tlwTANSLISTSANSIKI));
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        // A filled entry in either place marks a design quantity that must not be replaced by a
        // calculated one.
        if (calc && (!doc.ReadString(calc, QStringLiteral("%inp_plannum")).isEmpty() ||
                     !doc.ReadString(calc, QStringLiteral("%ren_plannum")).isEmpty()))
            continue;
        // The lookup gives null for a line that is not listed, which leads to the computation
        // below.
        const TSupObj *shown = listed.value(lines.GetInteger(tlwTANSLISTNO));
        TPlanFigure figure;
        if (shown) {
            figure.Value = shown->PlanNow;
            figure.Cnv = shown->LsCnv;
        } else {
            figure = ElementPlan(ReadElementSource(lines, sheet, item), Design.Changed(),
                                 Options.MarumeLv6SuryCopy);
        }
        lines.Edit();
        // Only with copied rounding does ElementPlan alter the conversion, so otherwise the stored
        // text is left alone.
        if (Options.MarumeLv6SuryCopy) {
            QString text;
            WriteLsCnvMarume(figure.Cnv, text);
            lines.SetString(tlwCONVERTTBL, text);
        }
        lines.SetFloat(tlwTANSPLANNUM, figure.Value);
        lines.Post();
    }
    lines.CancelRange();
}

// Both tables are put on index 0 first because the rows mix tree items and elements, and the row's
// kind picks the table and field.
void TInpSupLstModel::SaveContents()
{
    TDbZQ &db = m_tree.Db();
    db.TblTRW->SelectIndex(0);
    db.TblTLW->SelectIndex(0);
    for (const auto &row : Rows) {
        TMyTbl &table = row->IsElement() ? static_cast<TMyTbl &>(*db.TblTLW) : *db.TblTRW;
        const int field = row->IsElement() ? int(tlwTANSSEKISANSIKI) : int(trwSEKISANSIKI);
        if (!table.FindKey({row->TreeNo}))
            continue;
        table.ReadRecord();
        if (table.GetString(field) == row->Contents)
            continue;
        table.Edit();
        table.SetString(field, row->Contents);
        table.Post();
    }
}

} // namespace zq
