// The spreadsheet control and the clipboard: cells as tab-separated text that other programs
// read and write, and whole rows and columns moved or copied through the copy sheet.
#include "DesignGrid.h"

#include "formula/RPXls.h"
#include "foundation/MessageService.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

namespace zq {

namespace {

// The standard key of an edit command, sent to a control that is not this grid.
void SendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers)
{
    // sendEvent delivers at once and does not take ownership, so both events can live on the stack
    // and the target has handled the key when SendKey returns.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// The first serial handed out is 1, which leaves 0 in m_blockSerial to mean that no block has been
// copied yet.
quint64 NextBlockSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

// The process id keeps two running copies of the program apart, since both count their serials
// from 1. Process 4120 with serial 3 gives "4120:3".
QByteArray BlockMark(quint64 serial)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(serial);
}

// One line break ending the text only ends its last row.
QString WithoutFinalBreak(const QString &text)
{
    // The two-character break has to be tested first: the test for a lone line feed would also
    // match it and leave the carriage return behind. A text ending in two breaks keeps one of
    // them.
    if (text.endsWith(QStringLiteral("\r\n")))
        return text.chopped(2);
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        return text.chopped(1);
    return text;
}

} // namespace

// Decides who carries out an edit command. The grid handles it itself only for Grid; a focused
// child control, or the grid with its in-place editor open, counts as Editor.
TDesignGrid::TFocusRoute TDesignGrid::RouteFocus() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return TFocusRoute::None;
    if (focused == this)
        return (InplaceEditor() && InplaceEditor()->isVisible()) ? TFocusRoute::Editor
                                                                 : TFocusRoute::Grid;
    return isAncestorOf(focused) ? TFocusRoute::Editor : TFocusRoute::Other;
}

// Reads the range as clipboard text and, when clearWith is given, blanks the changeable cells in
// the same pass. Each cell's text is taken before it is blanked, so a cut still yields the old
// contents. The result says whether any edit text really changed; a plain copy returns false.
bool TDesignGrid::GetRangeText(const TGridRect &rect, QString &text, const QString *clearWith)
{
    TSheet *s = Sheet();
    std::vector<QStringList> rows;
    bool changed = false;
    const QString blank = clearWith ? clearWith->trimmed() : QString();
    const bool design = GetDesignMode();
    // The range is clipped to the sheet's own cells from 1 up, so a selection reaching into row or
    // column 0 adds no header text.
    for (int r = std::max(rect.Top, 1); r <= std::min(rect.Bottom, s->GetRowCount()); ++r) {
        QStringList fields;
        for (int c = std::max(rect.Left, 1); c <= std::min(rect.Right, s->GetColCount()); ++c) {
            fields << ClipCellText(*s, c, r);
            if (!clearWith || s->ReadOnly)
                continue;
            const TCellObj *cell = s->GetCell(c, r, 2);
            if (!CurrentValueChangeable(*s, *cell))
                continue;
            // Comparing the edit text before and after keeps cells that were already blank from
            // counting as a change and causing a recalculation.
            QString before;
            s->GetEditText(c, r, before, !design);
            SetEditText(c, r, blank);
            SetCells(c, r, blank);
            QString after;
            s->GetEditText(c, r, after, !design);
            changed = changed || before != after;
        }
        rows.push_back(fields);
    }
    text = JoinClipText(rows);
    return changed;
}

// Writes text from the top-left of rect and returns true when some cell's edit text changed.
// Recalculation is left to the caller, which needs it only in that case.
bool TDesignGrid::PasteText(const TGridRect &rect, const QString &clipText)
{
    TSheet *s = Sheet();
    if (s->ReadOnly)
        return false;
    QString text = WithoutFinalBreak(clipText);
    std::vector<QStringList> rows;
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r')) {
        // One value fills the whole selection.
        const TGridRect sel = Selection();
        // The fill takes its size from the selection, not from the text: columns 2 to 4 and rows 3
        // to 4 give two rows of three equal fields.
        const int width = std::max(sel.Right - sel.Left + 1, 1);
        const int height = std::max(sel.Bottom - sel.Top + 1, 1);
        rows.assign(size_t(height), QStringList(QList<QString>(width, text)));
    } else {
        rows = SplitClipText(text);
    }
    // A merged area under the cursor takes the text at its top-left cell, as typing does.
    const TGridRect start = MergeRect(rect.Left, rect.Top);
    // When entries are not taken as values, ReadEnteredField lets a formula into a numeric cell
    // without trying to read it as a number.
    const bool asValue = !GetDesignMode() || MemoMode();
    TPasteReport report;
    bool changed = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = start.Top + int(i);
        const QStringList &fields = rows[i];
        // Trailing blank fields leave their cells alone.
        qsizetype last = fields.size() - 1;
        // Blank fields before the last filled one are still written. Fields "a", blank, "b" give
        // last = 2 and the middle cell is emptied; "a", blank, blank give last = 0 and the two
        // cells after the first are left alone.
        while (last >= 0 && fields[last].trimmed().isEmpty())
            --last;
        // A row of blank fields below the sheet has last = -1 and is not counted, so it causes no
        // message.
        if (last >= 0 && row > s->GetRowCount()) {
            ++report.RowsBeyond;
            continue;
        }
        for (qsizetype j = 0; j <= last; ++j) {
            const int col = start.Left + int(j);
            // The widest overshoot of all rows is kept, not the sum: a filled field for column 7
            // on a sheet of 5 columns reports 2.
            if (col > s->GetColCount() && !fields[j].trimmed().isEmpty())
                report.ColsBeyond = std::max(report.ColsBeyond, col - s->GetColCount());
            if (col < 1 || row < 1 || col > s->GetColCount() || row > s->GetRowCount())
                continue;
            // Fields that fall on the covered cells of a merged area are dropped; the area takes
            // the one at its top-left cell.
            const TGridRect area = MergeRect(col, row);
            if (area.Left != col || area.Top != row)
                continue;
            TCellObj *cell = s->GetCell(col, row, 2);
            if (!CurrentValueChangeable(*s, *cell))
                continue;
            QString field = fields[j];
            field.remove(u'\t');
            if (!ReadEnteredField(*cell, asValue, field)) {
                report.Unreadable << QStringLiteral("%1%2「%3」")
                                         .arg(XlsColName(col), XlsRowName(row), fields[j]);
                continue;
            }
            // The length limit comes after the number conversion, so it applies to the text that
            // is stored and not to currency signs or separators that were removed.
            field = CutToChars(field, cell->InputLength);
            QString before;
            s->GetEditText(col, row, before, !GetDesignMode());
            SetCells(col, row, field);
            s->SetEntryText(col, row, field, asValue);
            // The marks go on the cell and on its column and row records. AutoAppendRow looks at
            // such a row mark before it adds a row below the last one.
            if (TCellObj *stored = s->CellForWrite(col, row)) {
                stored->Modified = 1;
                stored->ColRec->Modified = 1;
                stored->RowRec->Modified = 1;
            }
            QString after;
            s->GetEditText(col, row, after, !GetDesignMode());
            changed = changed || before != after;
        }
    }
    if (changed)
        InvalidateGrid();
    // The report comes after all fields are handled, so one message covers the whole paste, and it
    // appears even when no cell changed.
    report.Show();
    return changed;
}

// A numeric cell takes the plain number of what a spreadsheet shows ("¥1,234", "12%"), pasted
// or typed; a field that is no number is not taken, so that no cell turns empty unseen.
bool TDesignGrid::ReadEnteredField(const TCellObj &cell, bool asValue, QString &field) const
{
    // Three kinds of field pass unchanged: a field for a non-numeric cell or a blank one, a
    // formula where formulas are accepted, and a number that NormalizeNumberEntry can already
    // read. Only the rest is tried as displayed number text; on false the field is left as it was.
    if (!IsNumericType(cell.DataType) || field.trimmed().isEmpty() ||
        (!asValue && IsFormulaEntry(field.trimmed())) || !NormalizeNumberEntry(field).isEmpty())
        return true;
    const QString number = PastedNumberText(field);
    if (number.isEmpty())
        return false;
    field = number;
    return true;
}

void TDesignGrid::TPasteReport::Show() const
{
    QStringList lines;
    if (!Unreadable.isEmpty()) {
        lines << QStringLiteral("数値として読めない値は貼り付けませんでした。");
        constexpr int kListed = 10;
        // Long lists are cut so that the message stays readable: 13 unreadable cells give ten
        // lines and one more line counting the other 3.
        for (qsizetype i = 0; i < std::min<qsizetype>(Unreadable.size(), kListed); ++i)
            lines << QStringLiteral("　") + Unreadable[i];
        if (Unreadable.size() > kListed)
            lines << QStringLiteral("　ほか %1 セル").arg(Unreadable.size() - kListed);
    }
    if (RowsBeyond > 0)
        lines << QStringLiteral("シートの最終行を超える %1 行は貼り付けませんでした。")
                     .arg(RowsBeyond);
    if (ColsBeyond > 0)
        lines << QStringLiteral("シートの最終列を超える %1 列は貼り付けませんでした。")
                     .arg(ColsBeyond);
    if (!lines.isEmpty())
        ShowInfo(lines.join(u'\n'));
}

// False means that nothing changed here, also when the focus is nowhere or in the editor. A
// control outside the grid gets the Delete key instead, and that counts as done.
bool TDesignGrid::ClearSelection()
{
    switch (RouteFocus()) {
    case TFocusRoute::None:
    case TFocusRoute::Editor:
        return false;
    case TFocusRoute::Other:
        SendKey(QApplication::focusWidget(), Qt::Key_Delete, Qt::NoModifier);
        return true;
    case TFocusRoute::Grid:
        break;
    }
    TSheet *s = Sheet();
    m_book->CutFlag = 0;
    QString text;
    // A non-null pointer is what asks GetRangeText to clear. The space is trimmed there, so cells
    // receive an empty text.
    const QString blank = QStringLiteral(" ");
    const bool changed = GetRangeText(Selection(), text, &blank);
    if (changed)
        s->RecalcAll();
    InvalidateGrid();
    return changed;
}

// The clipboard takes ownership of the mime data. The block mark travels beside the plain text, so
// other programs read the text while ClipboardHoldsOwnBlock can recognise this grid's latest copy.
void TDesignGrid::PutOnClipboard(const QString &text, bool withBlock)
{
    auto *data = new QMimeData;
    data->setText(text);
    if (withBlock)
        data->setData(SheetCellsMimeType(), BlockMark(m_blockSerial));
    QGuiApplication::clipboard()->setMimeData(data);
}

bool TDesignGrid::ClipboardHoldsOwnBlock() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return m_blockSerial != 0 && data && data->hasFormat(SheetCellsMimeType()) &&
           data->data(SheetCellsMimeType()) == BlockMark(m_blockSerial);
}

// Only the selected lists are emptied. The copied lists stay, because PasteLines still needs them;
// for that reason CutOrCopy fills them before it calls this.
void TDesignGrid::CollapseAfterLines()
{
    const TGridRect sel = Selection();
    GotoCell(1, sel.Top);
    for (TSheet *sheet : {Sheet(), Sheet()->FootSheet()}) {
        if (!sheet || !sheet->Book())
            continue;
        sheet->GetSelectedRows()->Clear();
        sheet->GetSelectedCols()->Clear();
    }
}

// Returns true only when cells were blanked and changed. Copying, and cutting whole rows or
// columns, returns false: those lines stay in place and CutFlag records that they are to be moved.
bool TDesignGrid::CutOrCopy(bool cut)
{
    TSheet *s = Sheet();
    m_book->CutFlag = cut;
    const TGridRect sel = Selection();
    const bool rows = HasSelectedRows(), cols = HasSelectedCols();
    if (cut && HeaderInput() && sel.Top > s->GetFixedRows())
        return false;
    bool cleared = false;
    if ((!rows && !cols) || (cut && HeaderInput())) {
        const bool single = s->ReportForm == 1 || s->ReportForm == 2;
        if (single) {
            // The block is copied before GetRangeText runs, since a cut blanks the cells there.
            // The new serial then makes any earlier block mark out of date.
            s->CopyBlock(sel.Left, sel.Top, nullptr, s, sel.Bottom, sel.Right);
            m_blockSerial = NextBlockSerial();
        }
        QString text;
        const QString blank = QStringLiteral(" ");
        cleared = GetRangeText(sel, text, cut ? &blank : nullptr);
        if (cleared)
            s->RecalcAll();
        PutOnClipboard(text, single);
    } else if (rows && !cols) {
        // Copied rows and copied columns exclude each other, so taking one kind empties the list
        // of the other.
        GetCopiedCols()->Clear();
        GetCopiedRows()->Assign(*GetSelectedRows());
        s->CopyRowsToClipboard();
    } else if (cols && !rows) {
        GetCopiedRows()->Clear();
        GetCopiedCols()->Assign(*GetSelectedCols());
        s->CopyColsToClipboard();
        if (TSheet *foot = s->FootSheet(); foot && foot->Book()) {
            TGridSelection *footCopied = foot->GetCopiedCols();
            footCopied->Assign(*GetSelectedCols());
            footCopied->SourceSheet = foot;
        }
    }
    if (rows || cols)
        CollapseAfterLines();
    InvalidateGrid();
    return cleared;
}

void TDesignGrid::CopyToClipboard()
{
    switch (RouteFocus()) {
    case TFocusRoute::None:
        return;
    case TFocusRoute::Other:
    case TFocusRoute::Editor:
        SendKey(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        return;
    case TFocusRoute::Grid:
        CutOrCopy(false);
        return;
    }
}

bool TDesignGrid::CutToClipboard()
{
    switch (RouteFocus()) {
    case TFocusRoute::None:
        return false;
    case TFocusRoute::Other:
    case TFocusRoute::Editor:
        SendKey(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
        return true;
    case TFocusRoute::Grid:
        break;
    }
    return CutOrCopy(true);
}

// Pastes either this grid's own block with its layout or plain text. During header input both are
// refused below the fixed rows, as a cut is.
bool TDesignGrid::PasteCells()
{
    TSheet *s = Sheet();
    const TGridRect sel = Selection();
    if (HeaderInput() && sel.Top > s->GetFixedRows())
        return false;
    const QString text = QGuiApplication::clipboard()->text();
    bool pasted = false;
    const bool single = s->ReportForm == 1 || s->ReportForm == 2;
    TSheet *block = m_book->BlockClipboard();
    // The block's layout goes with the text only while the clipboard holds this grid's copy.
    if (single && block && block->GetColCount() > 1 && block->GetRowCount() > 1 &&
        ClipboardHoldsOwnBlock()) {
        const int result = s->PasteBlock(sel.Left, sel.Top, pfCells, sel.Bottom, sel.Right);
        if (result < 0)
            return false;
        pasted = true;
        if (result == 0) {
            // References move by the distance between source and target: a block copied from
            // column 2 and pasted at column 5 shifts by 3. The row distance is passed before the
            // column distance. The block's counts are one more than its cells, so 4 rows pasted at
            // row 5 end at row 7.
            const int srcCol = block->GetColRecord(1, 0)->Number;
            const int srcRow = block->GetRowRecord(1, 0)->Number;
            if (srcCol > 0 && srcRow > 0)
                s->ShiftBlockRefs(sel.Left, sel.Top, sel.Top - srcRow, sel.Left - srcCol,
                                  sel.Top + block->GetRowCount() - 2,
                                  sel.Left + block->GetColCount() - 2);
            if (PasteText(sel, text))
                s->RecalcAll();
        }
    } else if (PasteText(sel, text)) {
        s->RecalcAll();
        s->UpdateFootTotals();
        pasted = true;
    }
    m_book->CutFlag = 0;
    InvalidateGrid();
    return pasted;
}

bool TDesignGrid::PasteLines()
{
    TSheet *s = Sheet();
    const bool rows = HasSelectedRows(), cols = HasSelectedCols();
    if (rows && cols)
        return false;
    int pasted = 0;
    if (cols && s->HasCopiedCols())
        pasted = s->PasteCopiedCols(GetSelectedCols()->First());
    else if (rows)
        pasted = s->PasteCopiedRows(GetSelectedRows()->First());
    // The lists are emptied whatever the paste gave, so the same copied lines cannot be pasted a
    // second time without copying them again.
    for (TGridSelection *sel : {m_book->SelectedRows(), m_book->CopiedRows(),
                                m_book->SelectedCols(), m_book->CopiedCols()})
        sel->Clear();
    m_book->CutFlag = 0;
    UpdateLayout(7);
    return pasted > 0;
}

bool TDesignGrid::PasteFootCols(int col)
{
    TSheet *s = Sheet();
    const int pasted = s->PasteCopiedCols(col, false);
    // The row lists are left alone here, unlike in PasteLines.
    for (TGridSelection *sel : {m_book->SelectedCols(), m_book->CopiedCols()})
        sel->Clear();
    m_book->CutFlag = 0;
    UpdateLayout(7);
    return pasted > 0;
}

bool TDesignGrid::PasteFromClipboard()
{
    switch (RouteFocus()) {
    case TFocusRoute::None:
        return false;
    case TFocusRoute::Other:
    case TFocusRoute::Editor:
        SendKey(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        return true;
    case TFocusRoute::Grid:
        break;
    }
    // During header input selected lines are ignored and the paste goes to the cells.
    if ((!HasSelectedRows() && !HasSelectedCols()) || HeaderInput())
        return PasteCells();
    return PasteLines();
}

} // namespace zq
