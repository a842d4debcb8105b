// The station and distance columns of the base sheet form: typing and entering stations,
// distances filled and highlighted, station copy, paste and numbering, distance recalculation.
#include "FrmDesign.h"

#include "foundation/Colors.h"
#include "foundation/MessageService.h"
#include "foundation/StationText.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/StationColumns.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmSktnEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>

#include <utility>

namespace zq {

namespace {

// Applies a completed station to a line edit.
void ApplyStationEdit(QLineEdit *edit, const TStationEdit &state)
{
    // setText moves the cursor to the end and drops the selection, so the caret can only be placed
    // after it.
    edit->setText(state.Text);
    edit->setCursorPosition(state.Caret);
}

TStationEdit StationEditOf(const QLineEdit *edit)
{
    TStationEdit state;
    state.Text = edit->text();
    state.Caret = edit->cursorPosition();
    // selectionStart() gives -1 when nothing is selected, so the caret stands in and SelStart
    // remains a usable insertion point with a SelLength of 0.
    state.SelStart = edit->hasSelectedText() ? edit->selectionStart() : state.Caret;
    state.SelLength = int(edit->selectedText().size());
    return state;
}

} // namespace

int TFrmDesign::CalcStationDistance(int stationCol, int distanceCol, int aRow, int interval,
                                    QString &distance) const
{
    return TStationColumns(WorkGrid()->Sheet(), stationCol, distanceCol)
        .CalcDistance(aRow, interval, distance);
}

void TFrmDesign::DesignBookGridKeyPress(TDesignGrid *grid, QChar &key)
{
    // Enter and Escape go through untouched, so the filter cannot change or swallow them.
    if (key == u'\r' || key.unicode() == 0x1B)
        return;
    FilterStationKey(grid, key);
}

// Handles a cell editor inside a grid and a plain line edit alike. They differ in where a missing
// station symbol comes from: the grid searches the column's rows, the line edit has only its own
// text.
void TFrmDesign::FilterStationKey(QWidget *control, QChar &key)
{
    if (auto *grid = qobject_cast<TDesignGrid *>(control)) {
        QLineEdit *editor = grid->InplaceEditor();
        TSheet *sheet = grid->Sheet();
        if (!editor || !editor->isVisible() || !sheet)
            return;
        const int col = grid->Col();
        // Columns of other data types keep the key as typed.
        if (sheet->GetCell(col, grid->Row(), 2)->DataType != CellCode::DtStation)
            return;
        // The nearest station above (or this one) that has a symbol gives it.
        auto findSymbol = [sheet, col, row = grid->Row()] {
            // The search includes the current row and stops at the first data row. With symbols in
            // rows 3 and 6 and the cursor on row 8, row 6 supplies it; with none, the result is
            // empty. It reads the sheet, not the open editor.
            for (int r = row; r >= sheet->FirstDataRow(); --r) {
                QString text;
                sheet->GetEditText(col, r, text, true);
                if (const QString symbol = StationSymbolOf(text); !symbol.isEmpty())
                    return symbol;
            }
            return QString();
        };
        TStationEdit state = StationEditOf(editor);
        if (FilterStationText(state, key, findSymbol))
            ApplyStationEdit(editor, state);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        TStationEdit state = StationEditOf(edit);
        // Taken by value before the filter can alter state.Text, so the lookup answers with the
        // symbol the text had before this key.
        const QString own = StationSymbolOf(state.Text);
        if (FilterStationText(state, key, [own] { return own; }))
            ApplyStationEdit(edit, state);
    }
}

void TFrmDesign::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // Nothing is filled in or marked while the cell editor is still open.
    if (grid->EditorMode())
        return;
    // Holds -1 when nothing was recorded, otherwise 0 or 1 for the modified flag before typing.
    // Resetting it here, ahead of both paths, keeps one cell's value from being used for the next.
    const int before = std::exchange(FModifiedBeforeTyping, -1);
    if (FEscPressed) {
        FEscPressed = false;
        // The cell is back as it was, and so is the sheet.
        if (before >= 0)
            SetModified(before == 1);
        return;
    }
    // Edits in another grid skip the station logic and only mark the sheet as modified.
    if (grid == WorkGrid() && WorkGrid()->Sheet()) {
        TStationColumns(WorkGrid()->Sheet(), FStationCol, FDistanceCol)
            .CellEdited(col, row, GlobalSettings.BasicSktnAuto, GlobalSettings.BasicSktnKyori);
        WorkGrid()->viewport()->update();
    }
    SetModified(true);
}

void TFrmDesign::DesignBookSetColor(TDesignGrid *grid, int col, int row, QColor &color,
                                    TColorState state)
{
    // A distance column of 0 or less means there is none. The colour passed in stays as it is
    // unless all these conditions hold and the distance differs.
    if (state != sBackColor || grid != WorkGrid() || !GlobalSettings.BasicSktnAuto ||
        FDistanceCol <= 0 || col != FDistanceCol)
        return;
    if (TStationColumns(grid->Sheet(), FStationCol, FDistanceCol)
            .DistanceDiffers(col, row, GlobalSettings.BasicSktnKyori))
        color = PaletteColor(int32_t(GetColorInfoBack(false)));
}

bool TFrmDesign::StationsCopied()
{
    return SktnList().Count() > 0;
}

void TFrmDesign::MISktnCopyClick()
{
    TStationColumns(WorkGrid()->Sheet(), FStationCol, FDistanceCol).CopyStations(SktnList());
}

void TFrmDesign::MISktnPasteClick()
{
    TDesignGrid *grid = WorkGrid();
    if (!grid->HasSelectedRows() || !StationsCopied())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard also puts the cursor back on the early return below.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The position is remembered before pasting and clamped afterwards: row 12 in a grid that then
    // has 10 rows becomes row 10.
    const int col = grid->Col(), row = grid->Row();
    const bool pasted =
        TStationColumns(grid->Sheet(), FStationCol, FDistanceCol)
            .PasteStations(SktnList(), [this](int r, bool subtotal) { SetupRow(r, subtotal); });
    if (!pasted)
        return;
    DesignBook->UpdateGrids(7);
    grid->viewport()->update();
    FootGrid()->viewport()->update();
    grid->GotoCell(std::min(col, grid->GetColCount()), std::min(row, grid->GetRowCount()));
    SetModified(true);
}

void TFrmDesign::MISktnSaibanClick()
{
    TSheet *sheet = WorkGrid()->Sheet();
    QString symbol;
    // Runs from the last row upwards, so the lowest symbol in the column is the one proposed.
    // Without a station column, column 1 is searched.
    for (int r = sheet->GetRowCount(); r >= sheet->FirstDataRow() && symbol.isEmpty(); --r) {
        QString text;
        sheet->GetEditText(std::max(FStationCol, 1), r, text, true);
        symbol = StationSymbolOf(text);
    }
    if (symbol.isEmpty())
        symbol = QStringLiteral("No.");
    // The dialog receives a pointer to rec, so rec is declared first and outlives it.
    TRecSktnEdit rec;
    TFrmSktnEdit dialog(this);
    dialog.Setup(symbol, FLsData, &rec);
    if (dialog.Execute(this) != QDialog::Accepted)
        return;
    NumberStations(rec);
    SetModified(true);
}

// Selected rows and the cursor row are passed on to settle where numbering applies. The callback
// lets the grids be refreshed from within the numbering, and they are refreshed once more at the
// end.
void TFrmDesign::NumberStations(const TRecSktnEdit &rec)
{
    TDesignGrid *grid = WorkGrid();
    TStationColumns(grid->Sheet(), FStationCol, FDistanceCol)
        .NumberStations(rec, grid->HasSelectedRows(), grid->Row(),
                        [this] { DesignBook->UpdateGrids(7); });
    DesignBook->UpdateGrids(7);
}

void TFrmDesign::MIKyorReCalcClick()
{
    if (AskYesNo(QStringLiteral("距離の再計算を行います。\r\nよろしいですか？"), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    TStationColumns(WorkGrid()->Sheet(), FStationCol, FDistanceCol)
        .RecalcDistances(GlobalSettings.BasicSktnKyori);
    // The distances are rewritten first, so that the row, cell and book recalculations work from
    // the new values; layout and repainting come last.
    RecalcRows();
    RecalcCells();
    SetRowFormulas();
    DesignBook->Recalculate();
    WorkGrid()->UpdateLayout(7);
    WorkGrid()->viewport()->update();
    FootGrid()->viewport()->update();
    SetModified(true);
}

void TFrmDesign::ShowLinkList()
{
    // A TFormEx has its own way of being shown, other widgets use show(). With no list window
    // neither branch runs.
    if (auto *form = qobject_cast<TFormEx *>(FLnkLst.data()))
        form->ShowForm();
    else if (FLnkLst)
        FLnkLst->show();
}

} // namespace zq
