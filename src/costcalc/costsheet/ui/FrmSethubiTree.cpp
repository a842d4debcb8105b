// The cost build-up sheet's tree pane: the material rows switched on and off, and the selected
// rows copied as CSV text.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibCSV.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>

namespace zq::costsheet {

using namespace Qt::StringLiterals;

// Shows the material rows and copies the selected grid rows as CSV text. MICopyClick picks the
// route: with a sheet and selected rows SelectedRowsText builds the text for the clipboard,
// otherwise the base copy runs. Header and row lines are built separately under the same column
// tests, so a field added to one must be added to the other at the same place.
void TFrmSethubi::MIZryPickUpDispClick()
{
    ShowMaterialRows(true);
    SetTitle();
}

void TFrmSethubi::keyReleaseEvent(QKeyEvent *event)
{
    // Calls TFrmPaneSummary by name, passing over any handling in the direct base
    // TFrmTreeRowSheet.
    TFrmPaneSummary::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- copy as text

QString TFrmSethubi::SelectedRowsText() const
{
    TDesignGrid *grid = WorkGrid();
    TSheet *work = grid->Sheet();
    if (!work || !Model)
        return {};
    // Reads a cell's edit text, whereas shown below takes one of the display texts of a stored
    // cell and gives an empty field where no cell is stored.
    const auto entry = [&](TSBColumn f, int row) {
        QString text;
        work->GetEditText(Columns[f], row, text, true);
        return text.trimmed();
    };
    const auto shown = [&](TSBColumn f, int row, int index) {
        const TCellObj *cell = work->StoredCell(Columns[f], row);
        return cell ? cell->DisplayText(index).trimmed() : QString();
    };
    // A negative column number means this view lacks the column. A line has 9 fields without the
    // three options and 16 with all of them (1 + 2 + 4 more).
    const bool code = Columns[scCode] >= 0, per = Columns[scPer] >= 0,
               prices = Columns[scTanka] >= 0;
    TCSVList head;
    head.SetAlwaysQuote(true);
    head << u"レベル"_s;
    if (code)
        head << u"コード"_s;
    head << u"名称"_s << u"規格"_s << u"単位"_s;
    if (per)
        head << u"前回単位数量"_s << u"今回単位数量"_s;
    head << u"前回数量"_s << u"前回設計数量"_s << u"今回数量"_s << u"今回設計数量"_s;
    if (prices)
        head << u"前回単価"_s << u"今回単価"_s << u"前回金額"_s << u"今回金額"_s;
    head << u"摘要"_s;
    QStringList lines;
    const TGridSelection *rows = const_cast<TDesignGrid *>(grid)->GetSelectedRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
        const int row = rows->GetItem(i);
        const int index = DataRow(row);
        // Selected rows outside the model's rows are skipped; a negative index must not reach
        // Rows().
        if (index < 0)
            continue;
        TCSVList line;
        line.SetAlwaysQuote(true);
        line << QString::number(Model->Rows()[size_t(index)].Obj->SbTyp);
        if (code)
            line << entry(scCode, row);
        line << entry(scName, row) << entry(scKika, row) << entry(scTani, row);
        // Index 1 is the previous value and 0 the current one, matching the header's order.
        if (per)
            line << shown(scPer, row, 1) << shown(scPer, row, 0);
        line << shown(scZenkNum, row, 0) << shown(scZenkPlanNum, row, 0) << shown(scKonkNum, row, 0)
             << shown(scKonkPlanNum, row, 0);
        if (prices)
            line << shown(scTanka, row, 1) << shown(scTanka, row, 0) << shown(scKingaku, row, 1)
                 << shown(scKingaku, row, 0);
        line << entry(scTekiyo, row);
        lines << line.GetCSVText();
    }
    // With no data row selected the result is empty, not a lone header.
    if (lines.isEmpty())
        return {};
    lines.prepend(head.GetCSVText());
    return lines.join(u"\r\n"_s);
}

void TFrmSethubi::MICopyClick()
{
    TDesignGrid *grid = WorkGrid();
    // Without selected rows the copy is left to the base form.
    if (!grid->Sheet() || !grid->HasSelectedRows()) {
        TFrmDesign::MICopyClick();
        return;
    }
    QGuiApplication::clipboard()->setText(SelectedRowsText());
}

} // namespace zq::costsheet
