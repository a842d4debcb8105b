/*
 * Stores a sheet as 1-based tables of raw pointers to column records, row records and cells, while
 * separate lists own the objects and create them only on demand. Reading an empty slot yields a
 * shared default object, so a caller that means to write must ask for creation. Entered text takes
 * one path: the old formula is unlinked, the new text is parsed or stored, views are told, and
 * dependents are recalculated. A work sheet can be paired with a foot sheet whose rows are
 * numbered on from its own, so many methods convert between stored rows and that joint numbering.
 * Formula links are cut before cells are freed, and changes in line count are announced both
 * before and after.
 */
#include "Sheet.h"

#include "Book.h"
#include "Selection.h"
#include "SheetLayout.h"
#include "foundation/MessageService.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_set>

namespace zq {

std::unique_ptr<TSheet> TSheet::s_copySheet;

// Built on first use with no book, so it has no figure list and its Notify calls send nothing.
TSheet *TSheet::GetCopySheet()
{
    if (!s_copySheet)
        s_copySheet = std::make_unique<TSheet>(nullptr);
    return s_copySheet.get();
}

TSheet::TSheet(TBook *book, const QString &name)
    : Name(name)
    , m_book(book)
    , m_defCol(std::make_unique<TListObj>(this))
    , m_defRow(std::make_unique<TListObj>(this))
    , m_defCell(std::make_unique<TCellObj>(this))
    , m_method(std::make_unique<TSelectionMethod>(this))
{
    if (book)
        m_figures = std::make_unique<TFigList>(this);
    // A new sheet has one column and one row. Slot 0 of each table is spare, so the tables start
    // with two entries.
    SetColCount(1);
    SetRowCount(1);
}

TSheet::~TSheet()
{
    // This comes first because it reaches the partner sheets through m_work and m_foot, and it
    // needs the cells still alive to collect their addresses.
    DetachCells();
    // The selections belong to the book and are shared by its sheets, so only pointers that name
    // this sheet are reset; another sheet's binding must survive.
    if (m_book) {
        for (TGridSelection *sel : {m_book->SelectedRows(), m_book->CopiedRows(),
                                    m_book->SelectedCols(), m_book->CopiedCols()}) {
            if (sel->BoundSheet == this)
                sel->BoundSheet = nullptr;
            if (sel->SourceSheet == this)
                sel->SourceSheet = nullptr;
        }
        if (m_book->m_current == this)
            m_book->m_current = nullptr;
    }
    // The back link is tested because the partner may since have been linked to a different sheet,
    // and that newer link must stay.
    if (m_work && m_work->m_foot == this)
        m_work->m_foot = nullptr;
    if (m_foot && m_foot->m_work == this)
        m_foot->m_work = nullptr;
}

// Formulas of other sheets may point at this sheet's cells (a work sheet at its foot, the
// block clipboard at its source) and this sheet's cells may stand in their dependents lists:
// before the cells are freed those references are cut, so nothing points at a freed cell.
void TSheet::DetachCells()
{
    if (m_allCells.empty())
        return;
    std::vector<TSheet *> others;
    if (m_book)
        others = m_book->SheetsBesides(this);
    // The partners and the clipboard sheet may not be in the book's list. The search keeps a sheet
    // that is already listed from being walked twice.
    for (TSheet *s : {m_work, m_foot, s_copySheet.get()})
        if (s && s != this && std::find(others.begin(), others.end(), s) == others.end())
            others.push_back(s);
    // Every reference in every other sheet is tested against the freed cells, so a hash set keeps
    // each test cheap.
    std::unordered_set<const TCellObj *> gone;
    gone.reserve(m_allCells.size());
    for (const auto &c : m_allCells)
        gone.insert(c.get());
    // Links keep their value text but lose a cell that is about to be freed.
    m_links.ForgetCells(gone);
    for (TSheet *other : others)
        other->m_links.ForgetCells(gone);
    for (TSheet *other : others) {
        for (const auto &c : other->m_allCells) {
            // A cell has two parallel formula slots, 0 and 1, each with its own dependents list
            // and error.
            for (int i = 0; i < 2; ++i) {
                for (TCalcPoint &p : c->Formula[i]) {
                    // Losing one corner makes a range meaningless, so both ends are cleared
                    // together and the formula is marked with a reference error.
                    if ((p.Cell && gone.count(p.Cell)) || (p.EndCell && gone.count(p.EndCell))) {
                        p.Cell = p.EndCell = nullptr;
                        p.Text = QStringLiteral("REF");
                        c->ErrorCode = c->FormulaError[i] = ErrCellRef;
                    }
                }
                c->Depends[i].RemoveIf(
                    [&gone](const TCalcPoint &p) { return gone.count(p.Cell) > 0; });
            }
            if (gone.count(c->OverflowOwner))
                c->OverflowOwner = nullptr;
            // A merge that lost either end can no longer be measured, so both links go.
            if (gone.count(c->MergeStart) || gone.count(c->MergeEnd))
                c->MergeStart = c->MergeEnd = nullptr;
        }
    }
}

void TSheet::Clear()
{
    // The guard's destructor runs when the function returns, so observers hear of the change only
    // after the grid is empty.
    const struct Reset
    {
        TSheet *sheet;
        ~Reset() { sheet->Notify(TSheetChangeKind::GridChange); }
    } reset{this};
    // Order matters: detaching reads the cells and releasing reads the records, so both run before
    // the lists are emptied. The column and row counts stay as they are; the slots are only set to
    // null.
    DetachCells();
    ReleaseRecords();
    m_rows.Clear();
    m_cols.Clear();
    m_formulaCells.clear();
    m_formulaIndex.clear();
    std::fill(m_colRecs.begin(), m_colRecs.end(), nullptr);
    std::fill(m_rowRecs.begin(), m_rowRecs.end(), nullptr);
    for (auto &col : m_grid)
        std::fill(col.begin(), col.end(), nullptr);
    m_allCells.clear();
}

// Hands the object attached to each record to the event handler, mirroring OnRowCreate and
// OnColCreate. Without a handler, nothing is handed over.
void TSheet::ReleaseRecords()
{
    if (!m_events)
        return;
    for (int i = 0; i < m_rows.Count(); ++i)
        m_events->OnRowFree(*this, std::move(m_rows.GetItem(i)->Object));
    for (int i = 0; i < m_cols.Count(); ++i)
        m_events->OnColFree(*this, std::move(m_cols.GetItem(i)->Object));
}

// Shrinking drops only the pointers in the tables. The records and cells stay owned by their
// lists, so a formula that points at one still has a live object, while a line cut off and added
// again starts empty.
void TSheet::ResizeStorage(int cols, int rows)
{
    m_colRecs.resize(size_t(cols) + 1, nullptr);
    m_rowRecs.resize(size_t(rows) + 1, nullptr);
    m_grid.resize(size_t(cols) + 1);
    for (auto &col : m_grid)
        col.resize(size_t(rows) + 1, nullptr);
}

void TSheet::SetColCount(int n)
{
    n = std::max(n, 0);
    const int old = m_colCount;
    // Going from 5 to 3 columns reports removal from 4, count 2; going from 5 to 8 reports
    // insertion at 6, count 3. An unchanged count gives 0 and sends nothing.
    const TLineChange change(this, false, n > old, std::min(n, old) + 1, std::abs(n - old));
    m_colCount = n;
    ResizeStorage(m_colCount, m_rowCount);
    if (m_fixedCols >= n)
        m_fixedCols = std::max(m_fixedCols - 1, 0);
}

void TSheet::SetRowCount(int n)
{
    n = std::max(n, 0);
    const int old = m_rowCount;
    const TLineChange change(this, true, n > old, std::min(n, old) + 1, std::abs(n - old));
    m_rowCount = n;
    ResizeStorage(m_colCount, m_rowCount);
    if (m_fixedRows >= n)
        m_fixedRows = std::max(m_fixedRows - 1, 0);
    // Foot records carry numbers that continue this sheet's rows: with n = 10, foot row 1 is
    // numbered 11. They must be rewritten whenever the row count changes.
    if (m_foot)
        for (int r = 1; r <= m_foot->m_rowCount; ++r)
            if (TListObj *rec = m_foot->m_rowRecs[size_t(r)])
                rec->Number = r + n;
}

void TSheet::SetFixedCols(int n)
{
    // At least one column stays unfixed: with 4 columns, a request for 9 gives 3. A single-column
    // sheet gets 0.
    m_fixedCols = std::clamp(n, 0, std::max(m_colCount - 1, 0));
    Notify(TSheetChangeKind::Sizes);
}

void TSheet::SetFixedRows(int n)
{
    m_fixedRows = std::clamp(n, 0, std::max(m_rowCount - 1, 0));
    Notify(TSheetChangeKind::Sizes);
}

void TSheet::SetAllRowHeights(Extended height)
{
    DefRowHeight = height;
    // Existing records hold their own height and would ignore the new default; rows without a
    // record take it from DefRowHeight.
    for (int r = 1; r <= m_rowCount; ++r)
        if (TListObj *rec = m_rowRecs[size_t(r)])
            rec->Size = height;
    Notify(TSheetChangeKind::Sizes);
}

// Both directions are set together because row conversion on the foot needs m_work as well as
// m_isFoot. Neither sheet owns the other.
void TSheet::LinkFoot(TSheet *work, TSheet *foot)
{
    work->m_foot = foot;
    foot->m_work = work;
    foot->m_isFoot = 1;
}

// Only mode 1 creates a missing record. Any other mode, or a column off the grid, gives the shared
// default record, which callers recognise by comparing pointers and must not treat as belonging to
// one column.
TListObj *TSheet::GetColRecord(int col, int mode)
{
    if (col <= 0 || col > m_colCount)
        return m_defCol.get();
    TListObj *&slot = m_colRecs[size_t(col)];
    if (slot || mode != 1)
        return slot ? slot : m_defCol.get();
    auto rec = std::make_unique<TListObj>(this);
    // The default column is the template; the fields after this are reset because they belong to a
    // single column.
    rec->Assign(*m_defCol);
    rec->Number = col;
    rec->Size = DefColWidth;
    rec->Name.clear();
    rec->Text2.clear();
    rec->Text3.clear();
    rec->Visible = rec->Output = rec->Selectable = rec->Flag = 1;
    rec->PageBreak = 0;
    rec->Object.reset();
    // The handler must not change the column count: slot is a reference into m_colRecs, and a
    // resize would leave it dangling.
    if (m_events)
        m_events->OnColCreate(*this, rec->Object);
    slot = rec.get();
    m_cols.Add(std::move(rec));
    return slot;
}

// Follows the same creation rule as GetColRecord, with mode 1 filling an empty slot.
TListObj *TSheet::GetRowRecord(int row, int mode)
{
    if (row <= 0 || row > m_rowCount)
        return m_defRow.get();
    TListObj *&slot = m_rowRecs[size_t(row)];
    if (slot || mode != 1)
        return slot ? slot : m_defRow.get();
    auto rec = std::make_unique<TListObj>(this);
    // On a foot, the number continues after the work sheet: foot row 2 under 10 work rows becomes
    // 12.
    rec->Number = row + (m_isFoot && m_work ? m_work->m_rowCount : 0);
    rec->Size = DefRowHeight;
    if (m_events)
        m_events->OnRowCreate(*this, rec->Object);
    slot = rec.get();
    m_rows.Add(std::move(rec));
    return slot;
}

// Looks without creating: null means off the grid or never written.
TCellObj *TSheet::StoredCell(int col, int row) const
{
    if (col <= 0 || row <= 0 || col > m_colCount || row > m_rowCount)
        return nullptr;
    return m_grid[size_t(col)][size_t(row)];
}

// The last test catches cells that were never put in the grid, since GetCell gives each stored
// cell both a column and a row record.
bool TSheet::IsDefaultCell(const TCellObj *cell) const
{
    return cell == m_defCell.get() || cell == m_defCol->DefCell.get() ||
           cell == m_defRow->DefCell.get() ||
           (cell && cell->ColRec == nullptr && cell->RowRec == nullptr);
}

// An existing cell is returned whatever the mode. For an empty slot, mode 0 gives the sheet's
// default cell, mode 2 the column's default cell, and mode 1 creates one. Mode 3 first resolves a
// joint work-and-foot row, then creates.
TCellObj *TSheet::GetCell(int col, int row, int mode)
{
    if (mode == 3) {
        // With 10 work rows, joint row 12 is foot row 2. Asked on the foot, row 7 goes to the work
        // sheet and row 12 to its own row 2.
        if (m_foot && row > m_rowCount)
            return m_foot->GetCell(col, row - m_rowCount, 1);
        if (m_isFoot && m_work) {
            if (row <= m_work->m_rowCount)
                return m_work->GetCell(col, row, 1);
            return GetCell(col, row - m_work->m_rowCount, 1);
        }
        mode = 1;
    }
    // Off the grid, every mode gives the shared default cell, which must not be written;
    // CellForWrite returns null instead.
    if (col <= 0 || row <= 0 || col > m_colCount || row > m_rowCount)
        return m_defCell.get();
    TCellObj *&slot = m_grid[size_t(col)][size_t(row)];
    if (slot)
        return slot;
    if (mode == 0)
        return m_defCell.get();
    if (mode == 2)
        return GetColRecord(col, 0)->DefCell.get();
    if (mode != 1)
        return m_defCell.get();
    auto cell = std::make_unique<TCellObj>(this);
    // The new cell copies its column's default cell, then clears Modified so that merely creating
    // it doesn't count as content.
    cell->Assign(*GetColRecord(col, 0)->DefCell);
    cell->Modified = 0;
    // A stored cell always has real records, so later code can use ColRec and RowRec without
    // checking them.
    cell->ColRec = GetColRecord(col, 1);
    cell->RowRec = GetRowRecord(row, 1);
    slot = cell.get();
    m_allCells.push_back(std::move(cell));
    return slot;
}

TCellObj *TSheet::CellForWrite(int col, int row)
{
    if (col <= 0 || row <= 0 || col > m_colCount || row > m_rowCount)
        return nullptr;
    return GetCell(col, row, 1);
}

// Sends a write inside a merged block to its top-left cell. That cell has no MergeStart itself, so
// it is returned as it is. Gives null off the grid.
TCellObj *TSheet::MergeTopLeft(int col, int row)
{
    TCellObj *cell = CellForWrite(col, row);
    if (cell && cell->Modified && cell->MergeStart)
        return cell->MergeStart;
    return cell;
}

// Note the order: row2 comes before col2. A row of -1 means whole columns, a column of -1 whole
// rows, and an end of 0 or less repeats the start. Other combinations leave the earlier aim in
// place.
TSelectionMethod *TSheet::GetRangeMethod(int col, int row, int row2, int col2)
{
    if (col > 0 && row > 0)
        m_method->Aim(-1, -1, {col, row, col2 <= 0 ? col : col2, row2 <= 0 ? row : row2});
    else if (row == -1 && col > 0)
        m_method->Aim(col, -1, {col, -1, col2 <= 0 ? col : col2, -1});
    else if (col == -1 && row > 0)
        m_method->Aim(-1, row, {-1, row, -1, row2 <= 0 ? row : row2});
    // There is one method object per sheet, so each such call re-aims the object that earlier
    // callers still hold.
    return m_method.get();
}

TSelectionMethod *TSheet::GetColMethod(int col)
{
    m_method->Aim(col, -1, {col, 1, col, m_rowCount});
    return m_method.get();
}

TSelectionMethod *TSheet::GetRowMethod(int row)
{
    // The row's width comes from the book's current sheet when there is one, not from this sheet.
    const TSheet *shape = m_book && m_book->CurrentSheet() ? m_book->CurrentSheet() : this;
    m_method->Aim(-1, row, {1, row, shape->m_colCount, row});
    return m_method.get();
}

TSelectionMethod *TSheet::GetCellMethod(int col, int row)
{
    m_method->Aim(-1, -1, {col, row, col, row});
    return m_method.get();
}

// The book's selections serve all its sheets, so each getter rebinds the one it returns. Holding
// on to it while another sheet asks for the same selection changes the sheet it is bound to.
static TGridSelection *Bound(TGridSelection *sel, TSheet *sheet)
{
    sel->BoundSheet = sheet;
    return sel;
}

TGridSelection *TSheet::GetSelectedCols()
{
    return m_book ? Bound(m_book->SelectedCols(), this) : nullptr;
}
TGridSelection *TSheet::GetCopiedCols()
{
    return m_book ? Bound(m_book->CopiedCols(), this) : nullptr;
}
TGridSelection *TSheet::GetSelectedRows()
{
    return m_book ? Bound(m_book->SelectedRows(), this) : nullptr;
}
TGridSelection *TSheet::GetCopiedRows()
{
    return m_book ? Bound(m_book->CopiedRows(), this) : nullptr;
}
bool TSheet::HasSelectedRows() const
{
    return m_book && m_book->SelectedRows()->GetCount() > 0;
}
bool TSheet::HasSelectedCols() const
{
    return m_book && m_book->SelectedCols()->GetCount() > 0;
}
bool TSheet::HasCopiedRows() const
{
    return m_book && m_book->CopiedRows()->GetCount() > 0;
}
bool TSheet::HasCopiedCols() const
{
    return m_book && m_book->CopiedCols()->GetCount() > 0;
}

TColorPalette *TSheet::GetPalette() const
{
    return m_book ? m_book->GetPalette() : nullptr;
}

// Extents count extra lines beyond the first: row 3 with rowExtent 2 covers rows 3 to 5. A
// negative extent only removes the merge, and a column of -1 merges whole rows.
void TSheet::MergeCells(int col, int row, int rowExtent, int colExtent)
{
    if ((col == 0 && row == 0) || row == -1)
        return;
    TGridRect before{col, row, col, row};
    // The old rectangle must be read now, because the next call overwrites the links it is derived
    // from.
    GetMergeRect(col, row, before);
    MergeCellsQuiet(col, row, rowExtent, colExtent);
    // Views repaint what was merged before and what is merged now.
    TGridRect area = before;
    area.Bottom = std::max(area.Bottom, row + std::max(rowExtent, 0));
    if (col != -1)
        area.Right = std::max(area.Right, col + std::max(colExtent, 0));
    Notify(TSheetChangeKind::Merges, area);
}

// Leaves a pattern of links: the top-left cell has only MergeEnd, the bottom-right only
// MergeStart, and the cells between have both. With both extents 0 the two corners coincide and
// end up with neither, which is an unmerged cell.
void TSheet::MergeCellsQuiet(int col, int row, int rowExtent, int colExtent)
{
    if (col != -1) {
        TCellObj *start = CellForWrite(col, row);
        if (!start)
            return;
        int endCol = col, endRow = row;
        if (start->MergeEnd)
            start->MergeEnd->GetColRow(endCol, endRow);
        // GetColRow reports joint rows, but this method works in stored ones: under 10 work rows,
        // 12 becomes 2.
        if (m_isFoot && m_work && start->MergeEnd)
            endRow -= m_work->m_rowCount;
        // The previous block is cleared first, so cells outside a smaller new block don't keep
        // links to it.
        for (int c = col; c <= std::min(endCol, m_colCount); ++c)
            for (int r = row; r <= std::min(endRow, m_rowCount); ++r)
                if (TCellObj *cell = CellForWrite(c, r))
                    cell->MergeStart = cell->MergeEnd = nullptr;
        if (rowExtent < 0 || colExtent < 0)
            return;
        // The block is clipped to the grid: column 4 with colExtent 3 on a 5-column sheet ends at
        // 5.
        const int lastCol = std::min(col + colExtent, m_colCount);
        const int lastRow = std::min(row + rowExtent, m_rowCount);
        TCellObj *topLeft = start;
        TCellObj *bottomRight = CellForWrite(lastCol, lastRow);
        for (int c = col; c <= lastCol; ++c) {
            for (int r = row; r <= lastRow; ++r) {
                TCellObj *cell = CellForWrite(c, r);
                cell->MergeStart = topLeft;
                cell->MergeEnd = bottomRight;
                // MergeTopLeft and GetMergeRect ignore the links of an unmodified cell, so an
                // empty cell must be marked for its merge to count.
                cell->Modified = 1;
            }
        }
        topLeft->MergeStart = nullptr;
        bottomRight->MergeEnd = nullptr;
        return;
    }
    // Whole rows.
    TListObj *first = GetRowRecord(row, 1);
    // A row off the grid gives the shared default record, and linking that would affect every row
    // without a record.
    if (first == m_defRow.get())
        return;
    const int offset = m_isFoot && m_work ? m_work->m_rowCount : 0;
    // Record numbers include the foot's offset, so it is taken off to get back to stored rows.
    const int endRow = first->MergeEnd ? first->MergeEnd->Number - offset : row;
    for (int r = row; r <= std::min(endRow, m_rowCount); ++r) {
        TListObj *rec = GetRowRecord(r, 1);
        rec->MergeStart = rec->MergeEnd = nullptr;
    }
    if (rowExtent < 0)
        return;
    const int lastRow = std::min(row + rowExtent, m_rowCount);
    TListObj *last = GetRowRecord(lastRow, 1);
    for (int r = row; r <= lastRow; ++r) {
        TListObj *rec = GetRowRecord(r, 1);
        rec->MergeStart = first;
        rec->MergeEnd = last;
        rec->Modified = 1;
    }
    first->MergeStart = nullptr;
    last->MergeEnd = nullptr;
}

// With a row of -1 the rectangle is left untouched, so callers should fill it in beforehand, as
// MergeCells does.
void TSheet::GetMergeRect(int col, int row, TGridRect &rect)
{
    if (row == -1)
        return;
    if (col == -1) {
        TListObj *rec = GetRowRecord(row, 0);
        const bool real = rec != m_defRow.get();
        rect.Left = rect.Right = -1;
        rect.Top = real && rec->MergeStart ? rec->MergeStart->Number : row;
        rect.Bottom = real && rec->MergeEnd ? rec->MergeEnd->Number : row;
        return;
    }
    TCellObj *cell = StoredCell(col, row);
    if (!cell || !cell->Modified) {
        rect = {col, row, col, row};
        return;
    }
    // A missing link means the cell is itself that corner, so an unmerged cell gives a one-cell
    // rectangle.
    const TCellObj *start = cell->MergeStart ? cell->MergeStart : cell;
    const TCellObj *end = cell->MergeEnd ? cell->MergeEnd : cell;
    start->GetColRow(rect.Left, rect.Top);
    end->GetColRow(rect.Right, rect.Bottom);
    if (m_isFoot && m_work) {
        rect.Top -= m_work->m_rowCount;
        rect.Bottom -= m_work->m_rowCount;
    }
}

// Leading blanks don't matter: "  =A1" is a formula, while "a=1", blank text and empty text are
// not.
bool IsFormulaEntry(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return c == QLatin1Char('=');
    return false;
}

void TSheet::SetEntryText(int col, int row, const QString &text, bool asValue)
{
    const int index = GetCell(col, row, 2)->CurrentIndex(2);
    // Entries on a foot, and those passed as values, are stored without parsing, so a leading
    // equals sign is plain text there.
    if (asValue || m_isFoot) {
        SetCellValue(col, row, true, false, text, index);
        return;
    }
    // The old content is saved as text before it is overwritten, taken from the merge's top-left
    // cell because that is where SetCellValue writes. A formula gets its "=" back so that it
    // parses again on restore.
    QString previous;
    if (TCellObj *old = StoredCell(col, row)) {
        if (old->Modified && old->MergeStart)
            old = old->MergeStart;
        previous = old->HasFormula(index) ? QStringLiteral("=") + FormulaText(old, index)
                                          : old->Texts[index];
    }
    SetCellValue(col, row, true, true, text, index);
    TCellObj *cell = StoredCell(col, row);
    if (!cell)
        return;
    if (cell->Modified && cell->MergeStart)
        cell = cell->MergeStart;
    if (cell->ErrorCode == 0)
        return;
    const QString message = CellErrorText(cell->ErrorCode, true);
    // With messages off, or no text for the code, the faulty entry stays in the cell with its
    // error. Otherwise the user sees the message and the previous text is entered again.
    if (message.isEmpty() || !ErrorMessages)
        return;
    Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Information), message, MsgButtons::Ok,
                    MsgAnswer::Ok);
    SetCellValue(col, row, true, true, previous, index);
    Notify(TSheetChangeKind::GridChange);
}

void TSheet::GetEditText(int col, int row, QString &text, bool asValue)
{
    // Mode 2 reads without creating, so opening an untouched cell shows its column's default text
    // and stores nothing.
    const TCellObj *cell = GetCell(col, row, 2);
    const int index = cell->CurrentIndex(2);
    if (asValue || m_isFoot || !cell->HasFormula(index))
        text = cell->Texts[index];
    else
        text = QStringLiteral("=") + FormulaText(cell, index);
}

void TSheet::SetCellValue(int col, int row, bool updateFoot, bool parseFormula, const QString &text,
                          int index)
{
    // Null means the position is off the grid, and nothing is changed.
    TCellObj *cell = MergeTopLeft(col, row);
    if (!cell)
        return;
    index &= 1;
    cell->Modified = 1;
    if (ReportForm == 1 || ReportForm == 2) {
        cell->ColRec->Modified = 1;
        cell->RowRec->Modified = 1;
    }
    cell->ErrorCode = 0;
    // The old formula must be unlinked while its references are still listed; otherwise the cells
    // it read would keep this cell as a dependent.
    UnlinkFormula(cell, index);
    QString entry = text;
    // Leading blanks are dropped only for the formula test and the parser. Plain text is stored
    // from the untrimmed argument and keeps them.
    while (!entry.isEmpty() && entry.front().isSpace())
        entry.remove(0, 1);
    if (parseFormula && IsFormulaEntry(entry)) {
        cell->ErrorCode = ParseFormula(cell, index, entry);
        // The cell is listed even if parsing returned an error.
        AddFormulaCell(cell);
    } else {
        QString value = text;
        if (IsNumericType(cell->DataType))
            value = NormalizeNumberEntry(text);
        cell->Texts[index] = value;
        cell->RowRec->Modified = 1;
        // The value goes into two slots: index 1 fills Texts[1] and Texts[4].
        cell->Texts[3 + index] = value;
        FormatCellValue(cell, index, true, value);
    }
    NotifyCell(cell);
    if (AutoCalc) {
        // The cells that read an erroneous entry take its error too.
        RecalcDependents(cell, index, nullptr);
        // Totals are left alone while the cell has an error.
        if (updateFoot && cell->ErrorCode == 0)
            UpdateFootTotals();
    }
}

// The cells of a reference's rectangle, addressed across work and foot as references are.
template <typename Fn>
static void ForEachRefCell(TSheet *sheet, const TCalcPoint &p, bool create, Fn fn)
{
    if (!p.Cell)
        return;
    // A range with a deleted end has no rectangle to walk, so only the end cells are visited, and
    // just once when they are the same cell.
    if (!p.EndCell || p.Cell->IsDeleted() || p.EndCell->IsDeleted()) {
        fn(p.Cell);
        if (p.EndCell && p.EndCell != p.Cell)
            fn(p.EndCell);
        return;
    }
    TGridRect r = p.Cell->ColRowPair(p.EndCell);
    // The two corners may come in either order, so each axis runs from the smaller to the larger
    // value.
    for (int c = std::min(r.Left, r.Right); c <= std::max(r.Left, r.Right); ++c)
        for (int w = std::min(r.Top, r.Bottom); w <= std::max(r.Top, r.Bottom); ++w)
            if (TCellObj *cell = create ? sheet->GetCell(c, w, 3) : sheet->FindCellAcross(c, w))
                if (!sheet->IsDefaultCell(cell))
                    fn(cell);
}

void TSheet::VisitRefCells(const TCalcPoint &p, bool create,
                           const std::function<void(TCellObj *)> &fn)
{
    ForEachRefCell(this, p, create, fn);
}

// Maps rows as GetCell does in mode 3, but gives null for a missing cell instead of creating it.
TCellObj *TSheet::FindCellAcross(int col, int row) const
{
    if (m_foot && row > m_rowCount)
        return m_foot->StoredCell(col, row - m_rowCount);
    if (m_isFoot && m_work)
        return row <= m_work->m_rowCount ? m_work->StoredCell(col, row)
                                         : StoredCell(col, row - m_work->m_rowCount);
    return StoredCell(col, row);
}

void TSheet::UnlinkFormula(TCellObj *cell, int index)
{
    // Walks the references to remove this cell from each dependents list, so the formula may be
    // cleared only afterwards.
    for (const TCalcPoint &p : cell->Formula[index])
        ForEachRefCell(this, p, false,
                       [&](TCellObj *ref) { ref->Depends[index].RemoveCell(cell); });
    cell->Formula[index].Clear();
    cell->FormulaError[index] = 0;
    // LooseRefs holds one bit per formula slot; slot 1 clears the bit of value 2 and leaves slot
    // 0's alone.
    cell->LooseRefs &= ~(1 << index);
    // The cell leaves the formula list only when neither slot holds a formula.
    if (!cell->HasFormula(0) && !cell->HasFormula(1))
        RemoveFormulaCell(cell);
}

void TSheet::RegisterDependents(TCellObj *cell, int index)
{
    for (const TCalcPoint &p : cell->Formula[index]) {
        // Missing cells are created here, so a later entry in a blank cell of the range finds this
        // formula among its dependents.
        ForEachRefCell(this, p, true, [&](TCellObj *ref) {
            TCalcList &deps = ref->Depends[index];
            // Every reference of one formula is registered in one pass, so a repeat is the last
            // entry.
            if (deps.IsEmpty() || deps.GetItem(deps.Count() - 1).Cell != cell)
                deps.GetItem(deps.AddPoint()).Cell = cell;
        });
    }
}

void TSheet::AddFormulaCell(TCellObj *cell)
{
    if (m_formulaIndex.count(cell))
        return;
    BumpGraphEpoch();
    // The index maps a cell to its position in the list, so the size is taken before the push.
    m_formulaIndex.emplace(cell, m_formulaCells.size());
    m_formulaCells.push_back(cell);
}

void TSheet::RemoveFormulaCell(TCellObj *cell)
{
    auto it = m_formulaIndex.find(cell);
    if (it == m_formulaIndex.end())
        return;
    BumpGraphEpoch();
    // The entry becomes a null hole rather than being erased, which keeps the positions stored for
    // the other cells valid. Loops over m_formulaCells must skip nulls.
    m_formulaCells[it->second] = nullptr;
    m_formulaIndex.erase(it);
}

void TSheet::CloseFormulaHoles()
{
    // The index has no entries for holes, so equal sizes mean there is nothing to close.
    if (m_formulaCells.size() == m_formulaIndex.size())
        return;
    size_t kept = 0;
    for (TCellObj *cell : m_formulaCells) {
        if (!cell)
            continue;
        // Compacts in place and keeps the order: A, null, B becomes A, B, and B's position goes
        // from 2 to 1. The write position never passes the read position.
        m_formulaIndex[cell] = kept;
        m_formulaCells[kept++] = cell;
    }
    m_formulaCells.resize(kept);
}

// Turns the formula back into text and enters it again, which parses it anew and rebuilds its
// links. SetCellValue expects a stored row, hence the subtraction on a foot.
void TSheet::ReenterFormula(TCellObj *cell, int index, bool updateFoot)
{
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    const QString text =
        QStringLiteral("=") + (cell->HasFormula(index) ? FormulaText(cell, index) : QString());
    SetCellValue(col, row, updateFoot, true, text, index);
}

// Subtotal rows come first on the foot, followed by total rows, so they are inserted or removed in
// the middle to keep the totals intact. Without a foot, only the number is remembered.
void TSheet::SetSubtotalRows(int n)
{
    n = std::max(n, 0);
    if (!m_foot) {
        m_subtotalRows = n;
        return;
    }
    int count = m_subtotalRows;
    // Going from 3 to 1 removes foot row 3, then row 2, and the totals move up each time. Going
    // from 1 to 3 inserts two rows at 2.
    while (count > n && count >= 1 && count <= m_foot->m_rowCount)
        m_foot->RemoveStorageRow(count--);
    count = std::min(count, n);
    if (count < n)
        m_foot->InsertStorageRows(count + 1, n - count);
    m_subtotalRows = m_foot->m_subtotalRows = n;
    m_foot->SetRowCount(n + m_totalRows);
}

void TSheet::SetTotalRows(int n)
{
    n = std::max(n, 0);
    m_totalRows = n;
    if (!m_foot)
        return;
    m_foot->m_totalRows = n;
    // Total rows are last on the foot, so changing the row count is enough and nothing has to
    // shift.
    m_foot->SetRowCount(m_subtotalRows + n);
}

void TSheet::InsertStorageRows(int at, int count)
{
    if (count <= 0)
        return;
    // A position of m_rowCount + 1 appends after the last row.
    at = std::clamp(at, 1, m_rowCount + 1);
    const TLineChange change(this, true, true, at, count);
    const int old = m_rowCount;
    ResizeStorage(m_colCount, old + count);
    m_rowCount = old + count;
    // Moving from the bottom up keeps a row from being overwritten before it has been copied.
    // Cells move as pointers, so formulas that refer to them follow.
    for (int r = old; r >= at; --r) {
        m_rowRecs[size_t(r + count)] = m_rowRecs[size_t(r)];
        for (auto &col : m_grid)
            col[size_t(r + count)] = col[size_t(r)];
    }
    for (int r = at; r < at + count; ++r) {
        // The opened rows still hold the old pointers; left there, one cell would appear in two
        // rows.
        m_rowRecs[size_t(r)] = nullptr;
        for (auto &col : m_grid)
            col[size_t(r)] = nullptr;
    }
    RenumberRowsFrom(at);
}

void TSheet::RemoveStorageRow(int row)
{
    if (row < 1 || row > m_rowCount)
        return;
    const TLineChange change(this, true, false, row, 1);
    for (auto &col : m_grid) {
        if (TCellObj *cell = col[size_t(row)]) {
            // Both formulas are unlinked so that no cell on the remaining rows lists a removed
            // cell as a dependent.
            for (int i = 0; i < 2; ++i)
                UnlinkFormula(cell, i);
        }
    }
    if (TListObj *rec = m_rowRecs[size_t(row)])
        rec->Number = -1;
    BumpGraphEpoch();
    for (int r = row; r < m_rowCount; ++r) {
        m_rowRecs[size_t(r)] = m_rowRecs[size_t(r + 1)];
        for (auto &col : m_grid)
            col[size_t(r)] = col[size_t(r + 1)];
    }
    m_rowCount -= 1;
    ResizeStorage(m_colCount, m_rowCount);
    RenumberRowsFrom(row);
}

void TSheet::RenumberRowsFrom(int row)
{
    const int offset = m_isFoot && m_work ? m_work->m_rowCount : 0;
    for (int r = row; r <= m_rowCount; ++r)
        if (TListObj *rec = m_rowRecs[size_t(r)])
            rec->Number = r + offset;
    if (m_foot)
        SetRowCount(m_rowCount);
}

void TSheet::SelectAllRows(bool all)
{
    TGridSelection *sel = GetSelectedRows();
    if (!sel)
        return;
    sel->Clear();
    // A full selection starts at the first editable row, an ordinary one just below the fixed
    // rows.
    for (int r = all ? FirstEditRow : m_fixedRows + 1; r <= m_rowCount; ++r) {
        const TListObj *rec = GetRowRecord(r, 0);
        if (!rec->Selectable)
            continue;
        // An untouched last row is left out of an ordinary selection.
        if (r == m_rowCount && !rec->Modified && !all)
            continue;
        sel->Add(r);
    }
    Notify(TSheetChangeKind::Selection);
}

void TSheet::SelectAllCols(bool all)
{
    TGridSelection *sel = GetSelectedCols();
    if (!sel)
        return;
    sel->Clear();
    for (int c = all ? FirstEditCol : m_fixedCols + 1; c <= m_colCount; ++c)
        if (GetColRecord(c, 0)->Selectable)
            sel->Add(c);
    Notify(TSheetChangeKind::Selection);
}

void TSheet::SetCurrentCell(int col, int row)
{
    // Setting the same position again sends no notification.
    if (col == CurCol && row == CurRow)
        return;
    CurCol = col;
    CurRow = row;
    Notify(TSheetChangeKind::Selection);
}

void TSheet::SetSelectedArea(const TGridRect &area)
{
    if (area == SelectedArea)
        return;
    SelectedArea = area;
    Notify(TSheetChangeKind::Selection);
}

void TSheet::Notify(TSheetChangeKind kind, const TGridRect &area, int first, int count)
{
    if (m_book && m_book->HasObservers())
        m_book->Notify({kind, this, area, first, count});
}

// Announces the change on construction and its completion on destruction. It must be a named local
// declared before the storage is touched; a temporary would send both at once. A count of 0 leaves
// m_sheet null and silences both.
TSheet::TLineChange::TLineChange(TSheet *sheet, bool rows, bool inserted, int first, int count)
    : m_sheet(count > 0 ? sheet : nullptr)
    , m_done(rows ? (inserted ? TSheetChangeKind::RowsInserted : TSheetChangeKind::RowsRemoved)
                  : (inserted ? TSheetChangeKind::ColsInserted : TSheetChangeKind::ColsRemoved))
    , m_first(first)
    , m_count(count)
{
    if (!m_sheet)
        return;
    const TSheetChangeKind before = rows ? (inserted ? TSheetChangeKind::RowsAboutToBeInserted
                                                     : TSheetChangeKind::RowsAboutToBeRemoved)
                                         : (inserted ? TSheetChangeKind::ColsAboutToBeInserted
                                                     : TSheetChangeKind::ColsAboutToBeRemoved);
    m_sheet->Notify(before, {-1, -1, -1, -1}, first, count);
}

TSheet::TLineChange::~TLineChange()
{
    if (m_sheet)
        m_sheet->Notify(m_done, {-1, -1, -1, -1}, m_first, m_count);
}

void TSheet::NotifyCell(const TCellObj *cell)
{
    if (!m_book || !m_book->HasObservers() || !cell || IsDefaultCell(cell))
        return;
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    // Observers receive stored rows of this sheet, so the foot's offset is removed here and again
    // for the merge end.
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    TGridRect area{col, row, col, row};
    if (cell->MergeEnd) {
        int endCol = col, endRow = row;
        cell->MergeEnd->GetColRow(endCol, endRow);
        if (m_isFoot && m_work)
            endRow -= m_work->m_rowCount;
        area.Right = endCol;
        area.Bottom = endRow;
    }
    m_book->Notify({TSheetChangeKind::Cells, this, area, 0, 0});
}

void TSheet::GetPages()
{
    m_pageAreas.clear();
    // A print area edge of 0 or less means the edge of the grid.
    const int left = PrintArea.Left > 0 ? PrintArea.Left : 1;
    const int top = PrintArea.Top > 0 ? PrintArea.Top : 1;
    const int right = PrintArea.Right > 0 ? std::min(PrintArea.Right, m_colCount) : m_colCount;
    const int bottom = PrintArea.Bottom > 0 ? std::min(PrintArea.Bottom, m_rowCount) : m_rowCount;
    if (right < left || bottom < top)
        return;
    // The extra start past the right edge closes the last page: columns 1 to 10 with a break at 5
    // give 1, 5, 11, so the pages span 1-4 and 5-10. The set sorts the starts and drops
    // duplicates.
    std::set<int> colStarts{left, right + 1};
    for (int c = left + 1; c <= right; ++c)
        if (GetColRecord(c, 0)->PageBreak)
            colStarts.insert(c);
    std::set<int> rowStarts{top, bottom + 1};
    for (int r = top + 1; r <= bottom; ++r)
        if (GetRowRecord(r, 0)->PageBreak)
            rowStarts.insert(r);
    const std::vector<int> cs(colStarts.begin(), colStarts.end());
    const std::vector<int> rs(rowStarts.begin(), rowStarts.end());
    // A page is kept as soon as one modified cell is found in it; pages without any are left out.
    auto addPage = [this](const TGridRect &page) {
        for (int c = page.Left; c <= page.Right; ++c)
            for (int r = page.Top; r <= page.Bottom; ++r)
                if (const TCellObj *cell = StoredCell(c, r); cell && cell->Modified) {
                    m_pageAreas.push_back(page);
                    return;
                }
    };
    const size_t nc = cs.size() - 1, nr = rs.size() - 1;
    // With PageOrder 1, the pages run down each column block before moving right; otherwise they
    // run across first.
    for (size_t outer = 0; outer < (PageOrder == 1 ? nc : nr); ++outer) {
        for (size_t inner = 0; inner < (PageOrder == 1 ? nr : nc); ++inner) {
            const size_t ci = PageOrder == 1 ? outer : inner;
            const size_t ri = PageOrder == 1 ? inner : outer;
            addPage({cs[ci], rs[ri], cs[ci + 1] - 1, rs[ri + 1] - 1});
        }
    }
}

bool TSheet::HasMemoRows()
{
    if (ReportForm != 0 || !(Options & tsMemoProc) || m_fixedRows <= 0)
        return false;
    for (int c = std::max(FirstEditCol, 1); c <= m_colCount; ++c) {
        // Mode 2 falls back to the column's default cell, so a column counts even when its first
        // data row was never written.
        const uint8_t memo = GetCell(c, FirstDataRow(), 2)->MemoInput;
        if (memo == 0 || memo == 1)
            return true;
    }
    return false;
}

int TSheet::ColPixels(int col, bool showHidden)
{
    const TListObj *rec = GetColRecord(col, 0);
    const bool isDefault = rec == DefColRecord();
    // The Visible flag counts only on a column's own record, so columns without one are always
    // shown. A negative size falls back to the default width.
    if (!showHidden && !rec->Visible && !isDefault)
        return 0;
    return ExcelWidthToPixel(false, isDefault || rec->Size < 0 ? DefColWidth : rec->Size);
}

int TSheet::RowPixels(int row, bool showHidden)
{
    const TListObj *rec = GetRowRecord(row, 0);
    const bool isDefault = rec == DefRowRecord();
    // Hidden rows follow the same rule as hidden columns, with DefRowHeight as the fallback.
    if (!showHidden && !isDefault && !rec->Visible)
        return 0;
    return PointToPixel(false, isDefault || rec->Size < 0 ? DefRowHeight : rec->Size);
}

} // namespace zq
