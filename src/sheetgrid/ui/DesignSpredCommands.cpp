// The workbook panel's book-level commands: sheets, modes, selection, inserting and deleting.
#include "DesignSpred.h"

#include "SheetTabSet.h"

#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/SheetStart.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextEdit>
#include <optional>

namespace zq {

namespace {

// The busy cursor for the length of a command, taken away on every exit.
class TBusyCursor
{
public:
    TBusyCursor() { SetMouseCursor(Qt::WaitCursor); }
    // Sets the plain arrow rather than the cursor shown before, so with two of these nested the
    // end of the inner one already ends the busy display.
    ~TBusyCursor() { SetMouseCursor(Qt::ArrowCursor); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// Runs of consecutive numbers of a selection, from the last run to the first, as (first, count).
std::vector<std::pair<int, int>> RunsFromLast(const TGridSelection &sel)
{
    // Relies on the selection listing its numbers in ascending order. A selection of 2, 3, 5 is
    // read as 5, 3, 2 and gives (5, 1), (2, 2): 5 starts a run, 3 starts another, and 2 extends
    // that one downwards.
    std::vector<std::pair<int, int>> runs;
    for (int i = sel.GetCount() - 1; i >= 0; --i) {
        const int n = sel.GetItem(i);
        if (!runs.empty() && runs.back().first == n + 1) {
            runs.back().first = n;
            ++runs.back().second;
        } else {
            runs.emplace_back(n, 1);
        }
    }
    return runs;
}

} // namespace

void TDesignSpred::Recalculate()
{
    // Covers the whole work sheet, with 1-based bounds that include the last column and row.
    // Without a sheet nothing happens, and UpdateFootTotals is not called here, unlike in the
    // insert and delete commands.
    if (TSheet *s = m_workGrid->Sheet())
        s->RecalcRange({1, 1, s->GetColCount(), s->GetRowCount()});
}

void TDesignSpred::Clear()
{
    m_workGrid->Book()->Clear();
    m_footGrid->Book()->Clear();
    m_tabSheet->Clear();
    ShowTabs(false);
}

void TDesignSpred::NewSheet(const QString &name, int reportMode, int colCount, int rowCount,
                            int fixedCols, int fixedRows, int subtotalRows, int totalRows)
{
    // One call adds to both books, which keeps the work sheet and its foot sheet paired. The tabs
    // are rebuilt from that state before the full layout pass.
    NewDesignSheet(*m_workGrid->Book(), *m_footGrid->Book(), name, reportMode, colCount, rowCount,
                   fixedCols, fixedRows, subtotalRows, totalRows);
    RebuildTabs();
    UpdateGrids(7);
}

void TDesignSpred::SetPaletteColor(int index, int32_t color, const QString &name)
{
    // Each grid is given the colour separately, so both calls are needed for an index to mean the
    // same colour above and below the splitter.
    m_workGrid->SetPaletteColor(index, color, name);
    m_footGrid->SetPaletteColor(index, color, name);
}

void TDesignSpred::SetInputMode(bool headerInput, bool memoInput)
{
    // Editors are hidden before the flags change, so none stays open across the switch. A grid
    // without a sheet still has its editor hidden.
    for (TDesignGrid *g : {m_workGrid, m_footGrid}) {
        g->HideEditor();
        if (TSheet *s = g->Sheet()) {
            s->HeaderInput = headerInput;
            s->MemoMode = memoInput;
        }
    }
    if (TSheet *work = m_workGrid->Sheet()) {
        // Column numbers show for header input and in design mode. Since DesignMode() is read
        // here, a change of design mode has to come first for the option to come out right.
        if (headerInput || DesignMode())
            work->Options |= tsColsVisible;
        else
            work->Options &= TSheetOptions(~tsColsVisible);
    }
}

void TDesignSpred::ClearAllSelections()
{
    // Drops the copied marks along with the selected ones. The insert and delete commands end with
    // this because the stored numbers no longer match the lines after a shift.
    for (TDesignGrid *g : {m_workGrid, m_footGrid}) {
        if (!g->Sheet())
            continue;
        g->GetSelectedRows()->Clear();
        g->GetCopiedRows()->Clear();
        g->GetSelectedCols()->Clear();
        g->GetCopiedCols()->Clear();
    }
}

void TDesignSpred::SetDesignMode(bool value)
{
    m_workGrid->SetDesignMode(value);
    m_workGrid->SetViewModeColsNo(noIsBasic);
    // Outside design mode the two grids number their rows differently: the work grid uses
    // noIsFixedSub and the foot grid noIsNone. In design mode both use noIsBasic.
    m_workGrid->SetViewModeRowsNo(value ? noIsBasic : noIsFixedSub);
    m_footGrid->SetDesignMode(value);
    m_footGrid->SetViewModeColsNo(noIsBasic);
    m_footGrid->SetViewModeRowsNo(value ? noIsBasic : noIsNone);
    for (TDesignGrid *g : {m_workGrid, m_footGrid}) {
        if (!g->Sheet())
            continue;
        // Only the selected sets are emptied. The copied ones stay, so this is not a call to
        // ClearAllSelections.
        g->GetSelectedRows()->Clear();
        g->GetSelectedCols()->Clear();
    }
    RepaintGrids();
}

void TDesignSpred::SetLnksMode(bool value)
{
    for (TDesignGrid *g : {m_workGrid, m_footGrid}) {
        if (!g->Sheet())
            continue;
        g->SetLnksMode(value);
        // Read-only follows the mode in both directions: leaving the mode makes the grids writable
        // whatever they were before. A grid without a sheet keeps both settings.
        g->SetReadOnly(value);
    }
}

bool TDesignSpred::ColsNoBarVisible() const
{
    const TSheet *s = m_workGrid->Sheet();
    return s && (s->Options & tsColsVisible);
}

void TDesignSpred::SetColsNoBarVisible(bool value)
{
    // Only the work sheet's option changes. The full layout pass follows even when there is no
    // sheet.
    if (TSheet *s = m_workGrid->Sheet())
        s->Options = value ? (s->Options | tsColsVisible) : (s->Options & ~tsColsVisible);
    UpdateGrids(7);
}

bool TDesignSpred::RowsNoBarVisible() const
{
    // Asks the work sheet alone, though the setter writes the option to both sheets to keep their
    // number bars alike.
    const TSheet *s = m_workGrid->Sheet();
    return s && (s->Options & tsRowsVisible);
}

void TDesignSpred::SetRowsNoBarVisible(bool value)
{
    for (TDesignGrid *g : {m_workGrid, m_footGrid})
        if (TSheet *s = g->Sheet())
            s->Options = value ? (s->Options | tsRowsVisible) : (s->Options & ~tsRowsVisible);
    UpdateGrids(7);
}

void TDesignSpred::SelectAll()
{
    TSheet *s = m_workGrid->Sheet();
    if (!s)
        return;
    // Design mode selects columns as well as rows. With both kinds selected, InsertSelected adds
    // no line and DeleteSelected goes to ClearSelection instead of removing lines.
    const bool design = DesignMode();
    if (design)
        s->SelectAllCols(true);
    s->SelectAllRows(design);
    RepaintGrids();
}

bool TDesignSpred::InsertSelected()
{
    TSheet *work = m_workGrid->Sheet();
    TSheet *foot = m_footGrid->Sheet();
    if (!work || !foot)
        return true;
    // Held in an optional so that the copying branch can end the pause before the function
    // returns; the other branches keep it to the end.
    std::optional<TCalcPause> calcOff(std::in_place, *work);
    // Stays the whole sheet when no branch narrows it, which happens when both rows and columns
    // are selected: nothing is inserted then, but the sheet is still recalculated and the
    // selections cleared.
    TGridRect affected{1, 1, work->GetColCount(), work->GetRowCount()};
    if (m_workGrid->HasSelectedRows() && !m_workGrid->HasSelectedCols()) {
        TBusyCursor busy;
        if (work->ReportForm == 2) {
            // Read before the insertion, because the copies go in from this row on. With first 4
            // and two rows pasted, the range recalculated below is rows 4 to 5.
            const int first = m_workGrid->GetSelectedRows()->First();
            const int pasted = InsertCopiedRows(work);
            // The copies show the values of their own references only once the sheet makes
            // its displays again.
            calcOff.reset();
            if (pasted > 0) {
                work->RecalcAll();
                work->RecalcRange({1, first, work->GetColCount(), first + pasted - 1});
                work->UpdateFootTotals();
            }
            ClearAllSelections();
            UpdateGrids(4);
            return true;
        }
        const auto runs = RunsFromLast(*m_workGrid->GetSelectedRows());
        int first = work->GetRowCount(), last = 0;
        // Runs come last first, so inserting at a later row leaves the numbers of the earlier runs
        // valid. Each run gets as many new rows as it has selected ones, placed before it.
        for (const auto &[row, count] : runs) {
            for (int k = 0; k < count; ++k)
                work->InsertRow(row, false);
            first = std::min(first, row);
            last = std::max(last, row + count - 1);
            // New rows start empty: no grid text, no value kind, no entry.
            for (int r = row; r < row + count; ++r)
                for (int c = 1; c <= work->GetColCount(); ++c) {
                    m_workGrid->SetCells(c, r, QString());
                    TCellObj *cell = work->StoredCell(c, r);
                    // An entry survives only if its kind is 3 to 254 and its first text is not
                    // empty. Kind 4 with a text is kept; kind 4 without one, kind 1 and kind 255
                    // are all reset.
                    if (cell && !(cell->ValueKind >= 3 && cell->ValueKind != 255 &&
                                  !cell->Texts[0].isEmpty())) {
                        cell->ValueKind = 255;
                        cell->Texts[0].clear();
                        cell->Texts[3].clear();
                    }
                }
        }
        // The span is doubled to reach the lines pushed down. For rows 2, 3 and 5, first is 2 and
        // last is 5, so the range ends at 5 + 4 = 9, past old row 5, which is now row 8.
        affected = {1, first, work->GetColCount(), last + (last - first + 1)};
        m_workGrid->UpdateLayout(1);
        m_workGrid->GotoCell(work->GetFixedCols() + 1, m_workGrid->Row());
    } else if (m_workGrid->HasSelectedCols() && !m_workGrid->HasSelectedRows()) {
        const auto runs = RunsFromLast(*m_workGrid->GetSelectedCols());
        int first = work->GetColCount(), last = 0;
        for (const auto &[col, count] : runs) {
            for (int k = 0; k < count; ++k) {
                // Both sheets take the column at the same place, because the foot rows must stay
                // under the columns of the work sheet.
                work->InsertCol(col, false);
                foot->InsertCol(col, false);
            }
            first = std::min(first, col);
            last = std::max(last, col + count - 1);
        }
        for (TDesignGrid *g : {m_workGrid, m_footGrid}) {
            g->UpdateLayout(1);
            for (const auto &[col, count] : runs)
                for (int c = col; c < col + count; ++c)
                    for (int r = 1; r < g->RowCount(); ++r)
                        g->SetCells(c, r, QString());
        }
        affected = {first, 1, last + (last - first + 1), work->GetRowCount()};
        m_workGrid->GotoCell(m_workGrid->Col(), work->FirstDataRow());
    } else if (!m_workGrid->HasSelectedRows()) {
        // With nothing selected, one row goes in at the cursor. A cursor on row 0 counts as row 1,
        // the first row of the sheet.
        const int row = std::max(m_workGrid->Row(), 1);
        work->InsertRow(row, false);
        m_workGrid->UpdateLayout(1);
        // The old row at the cursor is now at row + 1, so the chain is recalculated from there,
        // while the affected range covers just the new row.
        work->RecalcChainFrom(row + 1);
        affected = {1, row, work->GetColCount(), row};
    }
    work->RecalcAll();
    work->RecalcRange(affected);
    work->UpdateFootTotals();
    ClearAllSelections();
    UpdateGrids(4);
    return true;
}

// Copies of the selected rows go in before them; returns how many.
int TDesignSpred::InsertCopiedRows(TSheet *work)
{
    TBook *book = m_workGrid->Book();
    const int first = m_workGrid->GetSelectedRows()->First();
    // The copied marks are replaced by the selection, so an earlier copy is lost. The caller must
    // have made sure that rows are selected, since First() is read without a check.
    m_workGrid->GetCopiedCols()->Clear();
    m_workGrid->GetCopiedRows()->Assign(*m_workGrid->GetSelectedRows());
    work->CopyRowsToClipboard();
    // Marks the paste as a copy, not the second half of a cut, so the source rows stay. It has to
    // be set before PasteCopiedRows.
    book->CutFlag = 0;
    const int pasted = work->PasteCopiedRows(first);
    work->AlignRowCopies(first, pasted);
    m_workGrid->UpdateLayout(1);
    return pasted;
}

void TDesignSpred::CopyToClipboard()
{
    // Goes to the grid last clicked or selected in, which may be the foot grid. The repaint covers
    // both grids.
    m_activeGrid->CopyToClipboard();
    RepaintGrids();
}

bool TDesignSpred::CutToClipboard()
{
    const bool cleared = m_activeGrid->CutToClipboard();
    RepaintGrids();
    return cleared;
}

bool TDesignSpred::PasteFromClipboard()
{
    TBusyCursor busy;
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    // Only the grid itself counts. Focus in a child, such as its cell editor, makes this false,
    // and the paste then goes to that child.
    const bool onGrid = focused == m_activeGrid;
    const bool editorOpen =
        m_activeGrid->InplaceEditor() && m_activeGrid->InplaceEditor()->isVisible();
    if (!onGrid || editorOpen) {
        auto *rich = qobject_cast<QTextEdit *>(focused);
        if (rich && !rich->isReadOnly()) {
            // Inserting plain text drops any formatting the clipboard carries. Without text on the
            // clipboard nothing is inserted, and the command still counts as handled.
            if (QGuiApplication::clipboard()->mimeData() &&
                QGuiApplication::clipboard()->mimeData()->hasText())
                rich->insertPlainText(QGuiApplication::clipboard()->text());
        } else {
            // Other widgets get a made-up Ctrl+V and paste by their own rules. sendEvent returns
            // only after delivery, so the event can live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(focused, &press);
        }
        return true;
    }
    bool result = false;
    TSheet *work = m_workGrid->Sheet();
    if (m_activeGrid == m_workGrid && work && m_workGrid->HasSelectedCols() &&
        work->HasCopiedCols() && !m_workGrid->HasSelectedRows()) {
        // The target column and the cut flag are read before the work grid pastes, since that may
        // change them. The foot grid then repeats the paste with the same column and flag, keeping
        // both sheets' columns in step.
        const int col = m_workGrid->GetSelectedCols()->First();
        const uint8_t cut = m_workGrid->Book()->CutFlag;
        result = m_workGrid->PasteFromClipboard();
        if (result && m_footGrid->Sheet()) {
            m_footGrid->Book()->CutFlag = cut;
            m_footGrid->PasteFootCols(col);
        }
    } else {
        result = m_activeGrid->PasteFromClipboard();
    }
    UpdateGrids(4);
    return result;
}

bool TDesignSpred::DeleteSelected(const QString &word)
{
    TBusyCursor busy;
    QWidget *focused = QApplication::focusWidget();
    // Focus in a child of the work grid counts too, unlike in PasteFromClipboard. With focus
    // anywhere else, including the foot grid, the Delete key is passed on and no line is removed.
    const bool gridFocused =
        focused && (focused == m_workGrid || m_workGrid->isAncestorOf(focused));
    if (!gridFocused) {
        if (focused) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(focused, &press);
        }
        return true;
    }
    TSheet *work = m_workGrid->Sheet();
    TSheet *foot = m_footGrid->Sheet();
    if (!work || !foot)
        return false;
    bool done = false;
    // Any answer but Yes leaves the sheet as it is. The caller's word names the rows in the
    // question; columns have a fixed word.
    const auto ask = [](const QString &what) {
        return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                               QStringLiteral("%1を削除してもよろしいですか？").arg(what),
                               MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
    };
    {
        // The enclosing block ends the pause before RecalcAll below, once all the lines are gone.
        TCalcPause calcOff(*work);
        if (m_workGrid->HasSelectedRows() && !m_workGrid->HasSelectedCols()) {
            if (ask(word)) {
                // Not forced: formulas that read a deleted line follow the sheet's rule (the
                // template rows of a table-form sheet in run mode re-point, elsewhere REF).
                const TGridSelection *sel = m_workGrid->GetSelectedRows();
                // Goes from the last to the first, so that deleting one row does not renumber
                // those still to come. With 3 and 5 selected, deleting 3 first would turn 5 into
                // 4.
                for (int i = sel->GetCount() - 1; i >= 0; --i) {
                    const int r = sel->GetItem(i);
                    if (r < 1 || r > work->GetRowCount())
                        continue;
                    // The attached object is moved out before DeleteRow removes the row. The
                    // default record is not the row's own, so its object must stay where it is.
                    if (TListObj *rec = work->GetRowRecord(r, 0);
                        rec != work->DefRowRecord() && rec->Object)
                        m_deletedRows.push_back(std::move(rec->Object));
                    work->DeleteRow(r, false);
                }
                m_workGrid->UpdateLayout(1);
                m_workGrid->GotoCell(work->GetFixedCols() + 1, m_workGrid->Row());
                done = true;
            }
        } else if (m_workGrid->HasSelectedCols() && !m_workGrid->HasSelectedRows()) {
            if (ask(QStringLiteral("列"))) {
                const TGridSelection *sel = m_workGrid->GetSelectedCols();
                for (int i = sel->GetCount() - 1; i >= 0; --i) {
                    const int c = sel->GetItem(i);
                    if (c < 1 || c > work->GetColCount())
                        continue;
                    if (TListObj *rec = work->GetColRecord(c, 0);
                        rec != work->DefColRecord() && rec->Object)
                        m_deletedCols.push_back(std::move(rec->Object));
                    work->DeleteCol(c, false);
                    // The foot sheet loses the same column, but only the work sheet's attachment
                    // is handed over.
                    foot->DeleteCol(c, false);
                }
                m_workGrid->UpdateLayout(1);
                m_footGrid->UpdateLayout(1);
                m_workGrid->GotoCell(m_workGrid->Col(), work->FirstDataRow());
                done = true;
            }
        } else {
            done = m_workGrid->ClearSelection();
        }
    }
    if (done) {
        work->RecalcAll();
        work->UpdateFootTotals();
    }
    // Also runs after a refused question, so answering No still drops the selection.
    ClearAllSelections();
    UpdateGrids(4);
    return done;
}

void TDesignSpred::RefocusGrid()
{
    if (!isEnabled())
        return;
    setUpdatesEnabled(false);
    const bool wasVisible = isVisible();
    // Qt gives the keyboard focus only to visible widgets, so a hidden panel is shown for a
    // moment. With updates off, this does not flicker.
    setVisible(true);
    m_focusEdit->setVisible(true);
    // The focus goes through the helper edit first: setFocus on a widget that already has the
    // focus does nothing, and the grid would get no focus-in event.
    m_focusEdit->setFocus(Qt::OtherFocusReason);
    m_workGrid->setFocus(Qt::OtherFocusReason);
    m_workGrid->ReselectCell();
    // Hidden only after the grid has the focus; hiding it while focused would make Qt move the
    // focus elsewhere by itself.
    m_focusEdit->setVisible(false);
    setVisible(wasVisible);
    setUpdatesEnabled(true);
}

} // namespace zq
