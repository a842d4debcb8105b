// Shape edits of a sheet: inserting, deleting, clearing and dropping rows and columns, block
// copy and paste, the row and column clipboards, and the shifting of formula references.
#include "Book.h"
#include "Sheet.h"

#include "foundation/MessageService.h"

#include <algorithm>
#include <set>

namespace zq {

namespace {

// The display texts of a cell made again from its values, with the row states.
void RemakeDisplay(TSheet *sheet, TCellObj *cell)
{
    // Callers pass what StoredCell returns, which is null where the line holds no stored cell;
    // there is then nothing to remake.
    if (!cell)
        return;
    // A side with a formula is left out, since its display follows from calculation and not from
    // an entry. FormatCellValue is called with updateRow true, so in table form (ReportForm 0) the
    // blocked states of the cell's whole row are derived again too. That is why callers hand in
    // just one cell of a line. With AutoCalc off nothing happens.
    for (int i = 0; i < 2; ++i)
        if (!cell->HasFormula(i))
            sheet->FormatCellValue(cell, i, true, cell->Texts[i]);
}

} // namespace

// True for a sheet without a book and for a book in design mode. Shape edits then move bare
// storage: InsertLine makes no copies of the line, and RepointDependents turns references to a
// lost line into REF unless it is forced. A false result also guarantees that m_book is set, which
// InsertLine relies on when it asks for the block sheet.
bool TSheet::PlainEdits() const
{
    return !m_book || m_book->DesignMode;
}

// Lets one body of code serve both directions: Pos is the line being edited and K the place along
// it. The result may be null, as no cell is created here.
TCellObj *TSheet::LineCell(bool rows, int pos, int k) const
{
    return rows ? StoredCell(k, pos) : StoredCell(pos, k);
}

// Grows the storage at its end and then turns the new columns into place. Inserting 2 columns at 3
// into 5 gives indexes 0 to 7; the rotation brings 6 and 7 to 3 and 4, and the old columns 3 to 5
// land on 5 to 7. Index 0 is not a column, so positions serve as indexes directly.
void TSheet::InsertStorageCol(int at, int count)
{
    at = std::clamp(at, 1, m_colCount + 1);
    const TLineChange change(this, false, true, at, count);
    ResizeStorage(m_colCount + count, m_rowCount);
    m_colCount += count;
    // The new, empty last columns turn round to the insertion position.
    std::rotate(m_colRecs.begin() + at, m_colRecs.end() - count, m_colRecs.end());
    // Records and cell columns must turn by the same amount, or a column's cells would stand under
    // another column's record.
    std::rotate(m_grid.begin() + at, m_grid.end() - count, m_grid.end());
    for (int c = at; c <= m_colCount; ++c)
        if (TListObj *rec = m_colRecs[size_t(c)])
            rec->Number = c;
}

// Lines inserted at or before the last fixed line become fixed themselves. With 2 fixed rows, an
// insertion of 1 at row 2 makes 3 fixed rows, while one at row 3 leaves 2.
void TSheet::InsertStorageLines(bool rows, int pos, int count)
{
    if (rows) {
        InsertStorageRows(pos, count);
        if (m_fixedRows >= pos)
            m_fixedRows += count;
    } else {
        InsertStorageCol(pos, count);
        if (m_fixedCols >= pos)
            m_fixedCols += count;
    }
}

// Takes one column out by turning it to the end of the storage, emptying it there and shrinking by
// one. Removing column 2 of 5 moves columns 3, 4 and 5 to 2, 3 and 4 and leaves the old one at
// index 5. A column outside the sheet is ignored. Readers of the column's cells are not handled
// here; DeleteLine repoints them before it calls this.
void TSheet::RemoveStorageCol(int col)
{
    if (col < 1 || col > m_colCount)
        return;
    const TLineChange change(this, false, false, col, 1);
    // The column's formulas leave the reader lists of the cells they read while those cells are
    // still at their places.
    for (TCellObj *cell : m_grid[size_t(col)])
        if (cell)
            for (int i = 0; i < 2; ++i)
                UnlinkFormula(cell, i);
    // The record can still be reached through cells and merge links after the removal, so its
    // number is made one that no column has.
    if (TListObj *rec = m_colRecs[size_t(col)])
        rec->Number = -1;
    BumpGraphEpoch();
    std::rotate(m_colRecs.begin() + col, m_colRecs.begin() + col + 1, m_colRecs.end());
    std::rotate(m_grid.begin() + col, m_grid.begin() + col + 1, m_grid.end());
    // The slots are emptied before the storage shrinks. The cells themselves are not deleted here,
    // as other code may still hold pointers to them; DeleteLine, for one, tests IsDeleted before
    // it uses a reader again.
    m_colRecs.back() = nullptr;
    std::fill(m_grid.back().begin(), m_grid.back().end(), nullptr);
    m_colCount -= 1;
    ResizeStorage(m_colCount, m_rowCount);
    for (int c = col; c <= m_colCount; ++c)
        if (TListObj *rec = m_colRecs[size_t(c)])
            rec->Number = c;
}

// Merged areas that an insertion (Delta lines) or deletion (Delta -1) at Pos cuts through, as
// they stand after the edit: they are joined again so that every cell inside stays linked.
std::vector<TGridRect> TSheet::MergesAcross(bool rows, int pos, int delta)
{
    // Must run before the storage moves, because it reads present positions and computes the later
    // ones. An area over rows 3 to 5 becomes 3 to 7 when 2 rows go in at 4. An insertion at 3
    // pushes it down whole and one at 6 misses it, so neither is listed. Deleting any of its rows
    // leaves 3 to 4, and an area one line deep disappears with its line.
    std::vector<TGridRect> areas;
    auto take = [&](TGridRect rect) {
        int &lo = rows ? rect.Top : rect.Left;
        int &hi = rows ? rect.Bottom : rect.Right;
        if (delta > 0 && lo < pos && pos <= hi) {
            hi += delta;
            areas.push_back(rect);
        } else if (delta < 0 && lo <= pos && pos <= hi && lo < hi) {
            hi -= 1;
            areas.push_back(rect);
        }
    };
    for (int c = 1; c <= m_colCount; ++c) {
        for (int r = 1; r <= m_rowCount; ++r) {
            const TCellObj *cell = m_grid[size_t(c)][size_t(r)];
            // The first cell of an area is the one with a MergeEnd but no MergeStart, so each area
            // is taken once and the cells it covers are passed over.
            if (!cell || !cell->Modified || cell->MergeStart || !cell->MergeEnd ||
                cell->MergeEnd == cell)
                continue;
            TGridRect rect;
            GetMergeRect(c, r, rect);
            if (rect.Right >= rect.Left && rect.Bottom >= rect.Top)
                take(rect);
        }
    }
    // Merged whole rows hang on the row records and not on cells. They are listed with -1 as left
    // and right column, which Remerge recognises. In a foot sheet the record numbers continue
    // after the rows of the work sheet, so that count is taken off to get a row of this sheet.
    if (rows) {
        const int offset = m_isFoot && m_work ? m_work->m_rowCount : 0;
        for (int r = 1; r <= m_rowCount; ++r) {
            const TListObj *rec = m_rowRecs[size_t(r)];
            if (rec && !rec->MergeStart && rec->MergeEnd && rec->MergeEnd->Number > 0)
                take({-1, r, -1, rec->MergeEnd->Number - offset});
        }
    }
    return areas;
}

// Ranges that inserted lines fall inside take their cells among the cells they read, so an
// entry there recalculates them.
void TSheet::RegisterRangesAcross(bool rows, int pos, int count)
{
    // Runs after the insertion, so the positions compared are the new ones. Rows of a foot are
    // counted on from those of its work sheet, because formulas of either sheet may hold ranges
    // over them.
    const int line = pos + (rows && m_isFoot && m_work ? m_work->m_rowCount : 0);
    const int last = line + count - 1;
    for (TSheet *sheet : {this, m_work, m_foot}) {
        if (!sheet)
            continue;
        for (TCellObj *cell : sheet->m_formulaCells) {
            if (!cell)
                continue; // a removed formula's place
            for (int i = 0; i < 2; ++i) {
                for (const TCalcPoint &p : cell->Formula[i]) {
                    if (!p.Cell || !p.EndCell)
                        continue;
                    const TGridRect r = p.Cell->ColRowPair(p.EndCell);
                    // The ends of a range may be given in either order. Both comparisons below are
                    // strict: a range over rows 2 to 6 has become 2 to 8 after 2 rows went in at
                    // 4, and the new rows 4 and 5 lie inside it. A range that merely borders on
                    // the new lines gains no cells. AddCellOnce keeps the cells that were already
                    // registered from listing the reader twice.
                    const int lo = rows ? std::min(r.Top, r.Bottom) : std::min(r.Left, r.Right);
                    const int hi = rows ? std::max(r.Top, r.Bottom) : std::max(r.Left, r.Right);
                    if (lo < line && last < hi)
                        sheet->VisitRefCells(
                            p, true, [cell, i](TCellObj *c) { c->Depends[i].AddCellOnce(cell); });
                }
            }
        }
    }
}

void TSheet::Remerge(const std::vector<TGridRect> &areas)
{
    // MergeCells takes the number of further lines beyond the first, not the size of the area:
    // rows 3 to 7 are passed as 3 and 4. A left column of -1 stands for merged whole rows and has
    // no width to pass.
    for (const TGridRect &a : areas)
        MergeCells(a.Left, a.Top, a.Bottom - a.Top, a.Left == -1 ? 0 : a.Right - a.Left);
}

void TSheet::InsertRowRaw(int row)
{
    InsertLineRaw(true, row, 1);
}
void TSheet::InsertColRaw(int col)
{
    InsertLineRaw(false, col, 1);
}
void TSheet::InsertRow(int row, bool keepData, int count)
{
    InsertLine(true, row, keepData, count);
}
void TSheet::InsertCol(int col, bool keepData)
{
    InsertLine(false, col, keepData, 1);
}
void TSheet::DeleteRow(int row, bool force)
{
    DeleteLine(true, row, force);
}
void TSheet::DeleteCol(int col, bool force)
{
    DeleteLine(false, col, force);
}
void TSheet::ClearRowContents(int row)
{
    ClearLineContents(true, row);
}
void TSheet::ClearColContents(int col)
{
    ClearLineContents(false, col);
}
void TSheet::DropRowCells(int row)
{
    DropLineCells(true, row);
}
void TSheet::DropColCells(int col)
{
    DropLineCells(false, col);
}
void TSheet::CopyRowsToClipboard()
{
    CopyLinesToClipboard(true);
}
void TSheet::CopyColsToClipboard()
{
    CopyLinesToClipboard(false);
}

// Inserts empty lines without copying anything. A Pos of 0 or less means the first row but, for
// columns, the place in front of the last column; a Pos past the end appends. The order is fixed:
// the merged areas are measured on the old layout, and they and the enclosing ranges are linked on
// the new one.
void TSheet::InsertLineRaw(bool rows, int pos, int count)
{
    if (rows)
        pos = std::min(pos <= 0 ? 1 : pos, m_rowCount + 1);
    else
        pos = std::min(pos <= 0 ? m_colCount : pos, m_colCount + 1);
    const auto areas = MergesAcross(rows, pos, count);
    InsertStorageLines(rows, pos, count);
    Remerge(areas);
    RegisterRangesAcross(rows, pos, count);
}

// Inserts Count lines in front of Pos, each a copy of the line at Pos with its formats and
// formulas. With keepData the entries go to the first new line; without it they stay with the old
// line, which moves behind the new ones. A sheet under plain edits, or a Pos outside the lines,
// gets empty lines instead. Outside plain edits a sheet whose ReportForm is not 0 is left
// unchanged.
void TSheet::InsertLine(bool rows, int pos, bool keepData, int count)
{
    if (count < 1)
        return;
    const int lines = rows ? m_rowCount : m_colCount;
    if (PlainEdits() || pos < 1 || pos > lines) {
        if (PlainEdits() || ReportForm == 0)
            InsertLineRaw(rows, pos, count);
        return;
    }
    if (ReportForm != 0)
        return;
    // The storage moves once; then each new line, from the first, is made a copy of the line
    // at Pos (which ends up after them) and takes the references one insertion of a line in
    // front of it would give, the lines still to come left out of the positions.
    const auto areas = MergesAcross(rows, pos, count);
    InsertStorageLines(rows, pos, count);
    const int old = pos + count;
    TSheet *clip = m_book->BlockClipboard();
    // Dropping values does not drop formulas: PasteCellFrom parses a formula again at its new
    // place and clears the texts just of sides without one.
    const int flags = pfColRecords | pfRowRecords | pfCells | (keepData ? 0 : pfDropValues);
    for (int at = pos; at < old; ++at) {
        if (rows) {
            CopyBlock(1, old, clip, this, old, m_colCount);
            PasteBlock(1, at, flags, at, m_colCount);
        } else {
            CopyBlock(old, 1, clip, this, m_rowCount, old);
            PasteBlock(at, 1, flags, m_rowCount, at);
        }
        if (keepData) {
            // The data stay with the new line and the emptied copy lies after it.
            TListObj *fresh = rows ? GetRowRecord(at, 1) : GetColRecord(at, 1);
            TListObj *copied = rows ? GetRowRecord(old, 1) : GetColRecord(old, 1);
            // The attached objects change places along with the data. ClearLineContents hands the
            // object of the line it clears to the events as freed, so the object that must stay
            // with the old line is moved out before the call and put back after it.
            std::swap(fresh->Object, copied->Object);
            std::unique_ptr<TListAttachment> kept = std::move(copied->Object);
            // From here on the line at Old is empty, so with a Count above 1 the further new lines
            // are copies of an emptied line.
            ClearLineContents(rows, old);
            copied->Object = std::move(kept);
        }
        if (rows) {
            // Inserting 2 rows at 4 moves the old row to 6. For the first new row the gap is {4,
            // 1}, so row 5, not yet filled, is left out. A reference in row 3 to the old row then
            // goes from 6 to 4, the new row below it; one in new row 4 to its own line does the
            // same; and one in old row 6 to row 3 becomes row 4. Each line thus keeps reading its
            // direct neighbours.
            const TRowGap gap{at, old - 1 - at};
            ShiftLineRefs(7, at - 1, -1, gap);
            ShiftLineRefs(5, at, -1, gap);
            ShiftLineRefs(3, old, +1, gap);
            RemakeDisplay(this, StoredCell(1, at));
        } else {
            RemakeDisplay(this, StoredCell(at, 1));
        }
    }
    Remerge(areas);
    RegisterRangesAcross(rows, pos, count);
}

// Finds the formulas outside the line at Pos that read its cells and changes their references
// before the line goes. It needs the line still in place, as it works with positions before the
// removal. The result lists each reader with its side (0 value, 1 memo value), so that DeleteLine
// can recalculate them once the storage has moved.
std::vector<std::pair<TCellObj *, int>> TSheet::RepointDependents(bool rows, int pos, bool force)
{
    std::vector<std::pair<TCellObj *, int>> collected;
    const TListObj *rec = rows ? m_rowRecs[size_t(pos)] : m_colRecs[size_t(pos)];
    if (!rec)
        return collected;
    const int offset = m_isFoot && m_work ? m_work->m_rowCount : 0;
    const int count = rows ? m_rowCount : m_colCount;
    const int across = rows ? m_colCount : m_rowCount;
    // Decides what happens to a reference that lies wholly in the line: moved to a neighbouring
    // line, or lost as REF. A range with one end outside the line shrinks in either case.
    const bool repoint = force || (!PlainEdits() && ReportForm == 0);
    // References move to the line before, or for rows to the one after when the reference
    // direction is 2. If that line lies outside the sheet, moved() returns null and the reference
    // is lost: deleting row 1 with the default direction gives substitute 0.
    int substitute = pos - 1;
    if (rows && GetRefDirection(0, FirstDataRow()) == 2)
        substitute = pos + 1;

    // Compares the record and not the position, so cells of another sheet with the same line
    // number do not match, and a null end counts as outside.
    auto inLine = [rec, rows](const TCellObj *c) {
        return c && (rows ? c->RowRec : c->ColRec) == rec;
    };
    auto lineOf = [rows, offset](const TCellObj *c) {
        int col = 0, row = 0;
        c->GetColRow(col, row);
        return rows ? row - offset : col;
    };
    // The cell of the same column (row) as C in another line of this sheet, created.
    auto moved = [&](const TCellObj *c, int line) -> TCellObj * {
        if (line < 1 || line > count)
            return nullptr;
        int col = 0, row = 0;
        c->GetColRow(col, row);
        return rows ? CellForWrite(col, line) : CellForWrite(line, row - offset);
    };

    // The readers are gathered before any reference is changed, because the changes below edit
    // reader lists. A formula that reads several cells of the line is listed once per side, and
    // readers inside the line are left out since they go with it.
    std::set<std::pair<TCellObj *, int>> seen;
    std::vector<std::pair<TCellObj *, int>> dependents;
    for (int k = 1; k <= across; ++k)
        if (const TCellObj *cell = LineCell(rows, pos, k))
            for (int i = 0; i < 2; ++i)
                for (const TCalcPoint &d : cell->Depends[i])
                    if (d.Cell && !d.Cell->IsDeleted() && !inLine(d.Cell) &&
                        seen.insert({d.Cell, i}).second)
                        dependents.push_back({d.Cell, i});

    for (const auto &entry : dependents) {
        // Plain variables: lambdas below capture them, which structured bindings cannot be
        // under every compiler.
        TCellObj *const dep = entry.first;
        const int i = entry.second;
        for (TCalcPoint &p : dep->Formula[i]) {
            const bool first = inLine(p.Cell), end = inLine(p.EndCell);
            if (!first && !end)
                continue;
            TCellObj *newFirst = p.Cell, *newEnd = p.EndCell;
            if (p.EndCell && first != end) {
                // A range that keeps other lines shrinks to them.
                const TCellObj *lost = first ? p.Cell : p.EndCell;
                const TCellObj *kept = first ? p.EndCell : p.Cell;
                // The lost end moves one line towards the kept end. For a range over rows 3 to 6,
                // deleting 6 puts the end on 5, and deleting 3 puts the start on 4, which becomes
                // row 3 when the storage closes up. A range with the line strictly between its
                // ends was passed over above, as both its end cells remain.
                TCellObj *inner = moved(lost, lineOf(kept) > pos ? pos + 1 : pos - 1);
                (first ? newFirst : newEnd) = inner;
            } else if (repoint) {
                if (first)
                    newFirst = moved(p.Cell, substitute);
                if (end)
                    newEnd = moved(p.EndCell, substitute);
            } else {
                newFirst = nullptr;
            }
            if (newFirst && (!p.EndCell || newEnd)) {
                p.Cell = newFirst;
                p.EndCell = newEnd;
                p.Text.clear();
                dep->Sheet->VisitRefCells(
                    p, true, [dep, i](TCellObj *c) { c->Depends[i].AddCellOnce(dep); });
                continue;
            }
            // No cell left to point at: the reference shows as REF, and the formula its error
            // at once, until it is entered again.
            dep->Sheet->VisitRefCells(p, false,
                                      [dep, i](TCellObj *c) { c->Depends[i].RemoveCell(dep); });
            // The ends are cleared after the visit above, which needs them to find the cells that
            // still list this reader.
            p.Cell = p.EndCell = nullptr;
            p.Text = QStringLiteral("REF");
            dep->FormulaError[i] = ErrCellRef;
        }
        collected.push_back({dep, i});
    }
    return collected;
}

// Removes a line in a fixed order: its own formulas let go, outside readers and links are turned
// away, merged areas are measured, the storage closes up, the areas are joined again, and last the
// readers are recalculated. Force makes references move to a neighbouring line even where plain
// edits or a report form would leave them as REF.
void TSheet::DeleteLine(bool rows, int pos, bool force)
{
    const int count = rows ? m_rowCount : m_colCount;
    if (pos < 1 || pos > count)
        return;
    if (TListObj *rec = rows ? m_rowRecs[size_t(pos)] : m_colRecs[size_t(pos)])
        rec->Modified = 0;
    const int firstData = rows ? FirstDataRow() : m_fixedCols + 1;
    // With 1 fixed column and 2 columns in all, the first data column is 2, and deleting either
    // column empties it instead. The sheet so never loses its last data line.
    if (pos <= firstData && count <= firstData) {
        // The only data line is emptied, never removed.
        ClearLineContents(rows, pos);
        if (PlainEdits())
            DropLineCells(rows, pos);
        return;
    }
    const int across = rows ? m_colCount : m_rowCount;
    for (int k = 1; k <= across; ++k)
        if (TCellObj *cell = LineCell(rows, pos, k))
            for (int i = 0; i < 2; ++i)
                UnlinkFormula(cell, i);
    // Has to come before the storage closes up, and its result has to outlive that step: it holds
    // the readers to recalculate at the end.
    const auto dependents = RepointDependents(rows, pos, force);
    // Links to the line's cells lose their cell and value.
    if (const TListObj *rec = rows ? m_rowRecs[size_t(pos)] : m_colRecs[size_t(pos)]) {
        for (TSheet *sheet : {this, m_work, m_foot}) {
            for (int i = 0; sheet && i < sheet->m_links.Count(); ++i) {
                TLnkCellObj *link = sheet->m_links.GetItem(i);
                if (link->Cell && (rows ? link->Cell->RowRec : link->Cell->ColRec) == rec) {
                    link->Cell = nullptr;
                    link->Value.clear();
                }
            }
        }
    }
    const auto areas = MergesAcross(rows, pos, -1);
    // The fixed lines shrink by one if the deleted line was among them: of 2 fixed rows, deleting
    // row 2 leaves 1 and deleting row 3 leaves both.
    if (rows) {
        RemoveStorageRow(pos);
        if (m_fixedRows >= pos)
            m_fixedRows = std::max(m_fixedRows - 1, 0);
    } else {
        RemoveStorageCol(pos);
        if (m_fixedCols >= pos)
            m_fixedCols = std::max(m_fixedCols - 1, 0);
    }
    Remerge(areas);
    // The row above and the row that moved into the gap have new neighbours, and UpdateRowStates
    // derives blocking from the rows next to it.
    if (rows) {
        if (pos >= 2)
            RemakeDisplay(this, StoredCell(1, pos - 1));
        RemakeDisplay(this, StoredCell(1, pos));
    }
    // Readers are recalculated once storage and merged areas are final. One that has meanwhile
    // been deleted itself is skipped.
    for (auto [dep, i] : dependents) {
        if (dep->IsDeleted())
            continue;
        dep->Texts[3 + i].clear();
        dep->Sheet->RecalcDependents(dep, i, nullptr);
    }
    const int now = rows ? m_rowCount : m_colCount;
    if (pos > now || pos < 2)
        return;
    const int last = (rows ? m_colCount : m_rowCount) - 1;
    for (int k = 1; k <= last; ++k) {
        TCellObj *cell = LineCell(rows, pos, k);
        if (!cell)
            continue;
        // After a row deletion the formulas in the row that moved up are calculated again; after a
        // column deletion it is the cells that others read.
        for (int i = 0; i < 2; ++i)
            if (rows ? cell->HasFormula(i) : !cell->Depends[i].IsEmpty())
                RecalcDependents(cell, i, nullptr);
    }
}

// Empties the entries of a line but keeps its formats and formulas, which are entered again. Cells
// missing along the line are created. Under AutoCalc the readers of the cleared values are
// recalculated at the end, when the whole line is empty, so that a formula over several of its
// cells does not see a half-cleared line.
void TSheet::ClearLineContents(bool rows, int pos)
{
    if (pos < 1 || pos > (rows ? m_rowCount : m_colCount))
        return;
    const int across = rows ? m_colCount : m_rowCount;
    std::vector<std::pair<TCellObj *, int>> cleared;
    for (int k = 1; k <= across; ++k) {
        TCellObj *cell = rows ? CellForWrite(k, pos) : CellForWrite(pos, k);
        for (int i = 0; i < 2; ++i) {
            if (cell->HasFormula(i)) {
                ReenterFormula(cell, i, false);
                cell->Texts[3 + i].clear();
                continue;
            }
            // Noted before the texts go: a side that was already empty, or that no formula reads,
            // needs no recalculation.
            const bool had = !cell->Texts[i].isEmpty() || !cell->Texts[3 + i].isEmpty();
            cell->Texts[i].clear();
            cell->Texts[3 + i].clear();
            if (had && !cell->Depends[i].IsEmpty())
                cleared.push_back({cell, i});
        }
    }
    TListObj *rec = rows ? GetRowRecord(pos, 1) : GetColRecord(pos, 1);
    rec->Modified = 0;
    // The attached object goes with the contents; its owner is handed it.
    if (rec->Object) {
        // The record gives up the object before the event runs. With no events set, the object is
        // destroyed when this block ends.
        std::unique_ptr<TListAttachment> object = std::move(rec->Object);
        if (m_events && rows)
            m_events->OnRowFree(*this, std::move(object));
        else if (m_events)
            m_events->OnColFree(*this, std::move(object));
    }
    RemakeDisplay(this, rows ? StoredCell(1, pos) : StoredCell(pos, 1));
    Notify(TSheetChangeKind::Cells,
           rows ? TGridRect{1, pos, m_colCount, pos} : TGridRect{pos, 1, pos, m_rowCount});
    // Formulas that read the cleared values follow them.
    if (AutoCalc)
        for (auto [cell, i] : cleared)
            RecalcDependents(cell, i, nullptr);
}

// Takes the cells of a line out of the grid together with its record, while the line itself stays
// and the counts do not change. Cells in front of the first editable column (row) keep their
// slots.
void TSheet::DropLineCells(bool rows, int pos)
{
    if (pos < 1 || pos > (rows ? m_rowCount : m_colCount))
        return;
    const int from = std::max(rows ? FirstEditCol : FirstEditRow, 1);
    const int across = rows ? m_colCount : m_rowCount;
    std::vector<TCellObj *> dropped;
    for (int k = from; k <= across; ++k) {
        TCellObj *&slot = rows ? m_grid[size_t(k)][size_t(pos)] : m_grid[size_t(pos)][size_t(k)];
        if (!slot)
            continue;
        for (int i = 0; i < 2; ++i)
            UnlinkFormula(slot, i);
        // The pointer is kept after the slot is emptied, because the reader list of the dropped
        // cell is needed below.
        dropped.push_back(slot);
        slot = nullptr;
    }
    (rows ? m_rowRecs[size_t(pos)] : m_colRecs[size_t(pos)]) = nullptr;
    // Formulas that pointed at the dropped cells are entered again, so they point at whatever
    // cell takes the position from now on.
    std::vector<std::pair<TCellObj *, int>> readers;
    // Readers that were dropped too are left out, and the others are gathered in full before the
    // first is entered again, since that changes reader lists.
    std::set<std::pair<TCellObj *, int>> seen;
    for (TCellObj *cell : dropped)
        for (int i = 0; i < 2; ++i)
            for (const TCalcPoint &d : cell->Depends[i])
                if (d.Cell && std::find(dropped.begin(), dropped.end(), d.Cell) == dropped.end() &&
                    seen.insert({d.Cell, i}).second)
                    readers.push_back({d.Cell, i});
    for (auto [reader, i] : readers)
        if (!reader->IsDeleted() && reader->HasFormula(i))
            reader->Sheet->ReenterFormula(reader, i, false);
    Notify(TSheetChangeKind::Cells,
           rows ? TGridRect{1, pos, m_colCount, pos} : TGridRect{pos, 1, pos, m_rowCount});
}

// Replaces the contents of Target with a block of Source; a null Target means the block sheet of
// the book. The last two parameters are row first, then column, and the two corners may come in
// any order. A sheet cannot be copied onto itself, as Target is cleared first.
void TSheet::CopyBlock(int col, int row, TSheet *target, TSheet *source, int row2, int col2)
{
    if (!target)
        target = m_book ? m_book->BlockClipboard() : nullptr;
    if (!target || !source || target == source)
        return;
    const int left = std::min(col, col2), right = std::max(col, col2);
    const int top = std::min(row, row2), bottom = std::max(row, row2);
    target->Clear();
    target->SetColCount(1);
    target->SetRowCount(1);
    // The records keep their source numbers, which tell the paste where the block came from.
    for (int c = std::max(left, 1); c <= right; ++c) {
        // The count is raised after each record, so the block ends with one spare line in both
        // directions: columns 3 to 5 fill 1 to 3 and leave a count of 4. PasteBlock takes 1 off
        // for this reason, and the two must agree.
        const int n = target->m_colCount;
        TListObj *rec = target->GetColRecord(n, 1);
        rec->CopyFrom(*source->GetColRecord(c, 0));
        rec->Number = c;
        rec->Sheet = target; // the source may go before the block does
        target->SetColCount(n + 1);
    }
    for (int r = std::max(top, 1); r <= bottom; ++r) {
        const int n = target->m_rowCount;
        TListObj *rec = target->GetRowRecord(n, 1);
        rec->CopyFrom(*source->GetRowRecord(r, 0));
        rec->Number = r + (source->m_isFoot && source->m_work ? source->m_work->m_rowCount : 0);
        rec->Sheet = target;
        target->SetRowCount(n + 1);
    }
    for (int c = std::max(left, 1); c <= right; ++c) {
        for (int r = std::max(top, 1); r <= bottom; ++r) {
            const TCellObj *cell = source->StoredCell(c, r);
            // Untouched cells and those covered by a merged area are not copied; the first cell of
            // an area stands for all of it.
            if (!cell || !cell->Modified || cell->MergeStart)
                continue;
            TCellObj *copy =
                target->GetCell(c - std::max(left, 1) + 1, r - std::max(top, 1) + 1, 1);
            copy->Assign(*cell);
            copy->Modified = 1;
            // The copy is read by no formula; the source's readers stay with the source.
            copy->Depends[0].Clear();
            copy->Depends[1].Clear();
        }
    }
}

// Pastes the block sheet at Col, Row. Returns -1 if a merged area of the target refused the paste,
// 1 if the paste made a merged area, and 0 otherwise. As in CopyBlock, the second corner is given
// row first.
int TSheet::PasteBlock(int col, int row, int flags, int row2, int col2)
{
    TSheet *clip = m_book ? m_book->BlockClipboard() : nullptr;
    if (!clip)
        return 0;
    const int width = clip->m_colCount - 1, height = clip->m_rowCount - 1;
    // A single target cell stands for the whole block: 3 columns by 2 rows pasted at column 2, row
    // 5 reach column 4 and row 6. A larger target is not filled by repeating the block, and a
    // smaller one cuts it, as does the edge of the sheet.
    if (col == col2 && row == row2) {
        col2 = col + width - 1;
        row2 = row + height - 1;
    }
    const int right = std::min({col2, col + width - 1, m_colCount});
    const int bottom = std::min({row2, row + height - 1, m_rowCount});
    if (flags & pfColRecords)
        for (int c = std::max(col, 1); c <= right; ++c)
            GetColRecord(c, 1)->Assign(*clip->GetColRecord(c - col + 1, 0));
    if (flags & pfRowRecords)
        for (int r = std::max(row, 1); r <= bottom; ++r)
            GetRowRecord(r, 1)->Assign(*clip->GetRowRecord(r - row + 1, 0));
    if (!(flags & pfCells))
        return 0;

    // The extent in the target of the clipboard cell for (c, r): its merged area or itself.
    auto extent = [&](int c, int r) {
        TGridRect area{c, r, c, r};
        const TCellObj *cell = clip->StoredCell(c - col + 1, r - row + 1);
        if (cell && cell->Modified && !cell->MergeStart && cell->MergeEnd &&
            !cell->MergeEnd->IsDeleted()) {
            int sc = 0, sr = 0, ec = 0, er = 0;
            cell->GetColRow(sc, sr);
            cell->MergeEnd->GetColRow(ec, er);
            // Just the distance between the two corners counts, since the records in the block
            // carry the numbers of their source.
            area.Right = c + std::max(ec - sc, 0);
            area.Bottom = r + std::max(er - sr, 0);
        }
        return area;
    };
    // A paste may not change a merged area of the target.
    for (int c = std::max(col, 1); c <= right; ++c) {
        for (int r = std::max(row, 1); r <= bottom; ++r) {
            const TGridRect area = extent(c, r);
            for (int tc = c; tc <= std::min(area.Right, m_colCount); ++tc) {
                for (int tr = r; tr <= std::min(area.Bottom, m_rowCount); ++tr) {
                    TGridRect merged;
                    GetMergeRect(tc, tr, merged);
                    const TCellObj *corner = StoredCell(merged.Left, merged.Top);
                    const bool multi = merged.Left != merged.Right || merged.Top != merged.Bottom;
                    // A cell that is merged with nothing but has a merge alignment counts as
                    // merged too.
                    if (multi || (corner && corner->Modified && IsMergeAlign(corner->HAlign))) {
                        Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Information),
                                        QStringLiteral("結合セルを変更することはできません。"),
                                        MsgButtons::Ok, MsgAnswer::Ok);
                        return -1;
                    }
                }
            }
        }
    }

    // The check above has covered the whole block, merged extents included, before the first cell
    // is written, so a refusal leaves no cells half pasted.
    int result = 0;
    for (int c = std::max(col, 1); c <= right; ++c) {
        for (int r = std::max(row, 1); r <= bottom; ++r) {
            const TCellObj *source = clip->StoredCell(c - col + 1, r - row + 1);
            if (!source || !source->Modified || source->MergeStart)
                continue;
            TCellObj *cell = CellForWrite(c, r);
            PasteCellFrom(cell, *source, flags);
            const TGridRect area = extent(c, r);
            if (area.Right != c || area.Bottom != r) {
                MergeCells(c, r, area.Bottom - r, area.Right - c);
                result = 1;
            }
        }
    }
    Notify(TSheetChangeKind::Cells, {std::max(col, 1), std::max(row, 1), right, bottom});
    return result;
}

// Puts one copied cell over a cell of this sheet. With pfFormatOnly it stops after the format and
// the marks, leaving texts, formulas and readers alone. Otherwise contents and formula are
// replaced, but the formulas that read this position go on reading it.
void TSheet::PasteCellFrom(TCellObj *cell, const TCellObj &source, int flags)
{
    if (flags & pfFormatOnly) {
        cell->AssignFormat(source);
    } else {
        // The target keeps its own readers; its old formula lets go of what it read.
        for (int i = 0; i < 2; ++i)
            UnlinkFormula(cell, i);
        TCalcList readers[2];
        readers[0].Assign(cell->Depends[0]);
        readers[1].Assign(cell->Depends[1]);
        cell->Assign(source);
        cell->Depends[0].Assign(readers[0]);
        cell->Depends[1].Assign(readers[1]);
    }
    // The merge links taken over belong to the source's surroundings. PasteBlock joins the area
    // again at the new place.
    cell->MergeStart = cell->MergeEnd = nullptr;
    cell->Modified = 1;
    cell->ColRec->Modified = 1;
    cell->RowRec->Modified = 1;
    if (flags & pfFormatOnly)
        return;
    for (int i = 0; i < 2; ++i) {
        if (cell->HasFormula(i) && (flags & pfDropFormulas)) {
            cell->Formula[i].Clear();
            cell->Texts[i].clear();
            cell->Texts[3 + i].clear();
        } else if (cell->HasFormula(i)) {
            // Parsed again at its new place, so it reads this sheet's cells.
            const QString text = QStringLiteral("=") + FormulaText(cell, i);
            cell->ErrorCode = ParseFormula(cell, i, text);
        } else if (flags & pfDropValues) {
            cell->Texts[i].clear();
            cell->Texts[3 + i].clear();
        }
    }
    // m_formulaCells has to match the cell's final state, because RegisterRangesAcross finds the
    // formulas of a sheet through that list.
    if (cell->HasFormula(0) || cell->HasFormula(1))
        AddFormulaCell(cell);
    else
        RemoveFormulaCell(cell);
}

// Builds the copy sheet shared by all sheets from the selected lines. The old copy is dropped at
// once, and the new one takes its place when complete.
void TSheet::CopyLinesToClipboard(bool rows)
{
    TGridSelection *copied = rows ? GetCopiedRows() : GetCopiedCols();
    s_copySheet.reset();
    auto sheet = std::make_unique<TSheet>(nullptr);
    sheet->EditorInt2 = EditorInt2;
    // The editor attaches and fills the copies' records, then lets go of the copy sheet.
    sheet->SetEvents(m_events);
    std::vector<int> lines;
    for (int i = 0; copied && i < copied->GetCount(); ++i) {
        const int n = copied->GetItem(i);
        if (n >= 1 && n <= (rows ? m_rowCount : m_colCount))
            lines.push_back(n);
    }
    // The copy holds the lines in sheet order, not in the order of selection: a selection of 5, 2,
    // 5 and 0 gives 2 and 5. With no line left the copy still has one empty line.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const int across = rows ? m_colCount : m_rowCount;
    // Every record of the other direction, then one clipboard line per copied line.
    if (rows) {
        sheet->SetColCount(across);
        sheet->SetRowCount(std::max(int(lines.size()), 1));
    } else {
        sheet->SetRowCount(across);
        sheet->SetColCount(std::max(int(lines.size()), 1));
    }
    for (int k = 1; k <= across; ++k) {
        if (rows)
            sheet->GetColRecord(k, 1)->Assign(*GetColRecord(k, 0));
        else
            sheet->GetRowRecord(k, 1)->Assign(*GetRowRecord(k, 0));
    }
    for (size_t j = 0; j < lines.size(); ++j) {
        const int n = int(j) + 1;
        TListObj *src = rows ? GetRowRecord(lines[j], 0) : GetColRecord(lines[j], 0);
        TListObj *dst = rows ? sheet->GetRowRecord(n, 1) : sheet->GetColRecord(n, 1);
        dst->Assign(*src);
        if (m_events && rows)
            m_events->OnRowPaste(*sheet, src->Object.get(), dst->Object.get(), dst->PasteResult, 1,
                                 0, n);
        else if (m_events)
            m_events->OnColPaste(*sheet, src->Object.get(), dst->Object.get(), dst->PasteResult, 1,
                                 0, n);
    }
    for (size_t j = 0; j < lines.size(); ++j) {
        for (int k = 1; k <= across; ++k) {
            const TCellObj *cell = LineCell(rows, lines[j], k);
            if (!cell || !cell->Modified)
                continue;
            TCellObj *copy =
                rows ? sheet->GetCell(k, int(j) + 1, 1) : sheet->GetCell(int(j) + 1, k, 1);
            copy->Assign(*cell);
            copy->Depends[0].Clear();
            copy->Depends[1].Clear();
        }
    }
    sheet->SetEvents(nullptr);
    s_copySheet = std::move(sheet);
}

// Writes the formula out with Move applied to its references and enters it like typed text, so
// parsing and reader lists are renewed by the normal entry. SetCellValue wants a row of this
// sheet, hence the offset taken off in a foot.
void TSheet::ReenterMoved(TCellObj *cell, int index, const TRefMove &move)
{
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    SetCellValue(col, row, false, true, QStringLiteral("=") + FormulaTextMoved(cell, index, move),
                 index);
}

void TSheet::ShiftFormulaRefs(int kind, int pos, int delta)
{
    ShiftLineRefs(kind, pos, delta, TRowGap{});
}

// Enters the formulas of the line at Pos again with shifted references. Kind 0 treats Pos as a
// column and shifts every relative column. The others treat it as a row: 1 shifts all relative
// rows, 3 those before the line, 5 those from the line on, 7 those after it. Any other kind does
// nothing.
void TSheet::ShiftLineRefs(int kind, int pos, int delta, const TRowGap &gap)
{
    const bool rows = kind == 1 || kind == 3 || kind == 5 || kind == 7;
    if (!rows && kind != 0)
        return;
    if (pos < 1 || pos > (rows ? m_rowCount : m_colCount))
        return;
    const int offset = rows && m_isFoot && m_work ? m_work->m_rowCount : 0;
    const int after = gap.After + offset, skipped = gap.Rows;
    // Closed counts rows as if the gap were not there and opened turns such a number back. With 2
    // rows left out after row 4, row 7 counts as 5; shifted by -1 it is 4 and stays 4, while
    // unshifted 5 would turn back into 7.
    auto closed = [after, skipped](int row) { return row > after ? row - skipped : row; };
    auto opened = [after, skipped](int row) { return row > after ? row + skipped : row; };
    const int line = closed(pos + offset);
    // Absolute ends stay where they are: they name a fixed cell, not a neighbour.
    const TRefMove move = [kind, line, delta, closed, opened](int &col, int &row, uint8_t abs) {
        if (kind == 0) {
            if (!(abs & 1))
                col += delta;
            return;
        }
        // Bit 0 of abs marks an absolute column and bit 1 an absolute row.
        if (abs & 2)
            return;
        const int at = closed(row);
        const bool shift = kind == 1 || (kind == 3 && at < line) || (kind == 5 && at >= line) ||
                           (kind == 7 && at > line);
        if (shift)
            row = opened(at + delta);
    };
    const int across = rows ? m_colCount : m_rowCount;
    for (int k = 1; k <= across; ++k) {
        TCellObj *cell = LineCell(rows, pos, k);
        if (!cell || (cell->Modified && cell->MergeStart))
            continue;
        for (int i = 0; i < 2; ++i)
            if (cell->HasFormula(i))
                ReenterMoved(cell, i, move);
    }
}

// Shifts the relative references of all formulas in a block. Note the order of the parameters: the
// row comes before the column in both the deltas and the second corner.
void TSheet::ShiftBlockRefs(int col, int row, int rowDelta, int colDelta, int row2, int col2)
{
    // References count the rows of work sheet and foot as one run, so the limit is the sum of
    // both. With 10 rows and a foot of 3, row 12 moved by 2 passes 13 and becomes 0, which is no
    // row of the sheet.
    int rowsAcross = m_rowCount;
    if (m_foot)
        rowsAcross += m_foot->m_rowCount;
    if (m_isFoot && m_work)
        rowsAcross += m_work->m_rowCount;
    const int cols = m_colCount;
    const TRefMove move = [rowDelta, colDelta, rowsAcross, cols](int &c, int &r, uint8_t abs) {
        if (!(abs & 1))
            c += colDelta;
        if (!(abs & 2))
            r += rowDelta;
        if (c > cols)
            c = 0;
        if (r > rowsAcross)
            r = 0;
    };
    for (int c = std::max(std::min(col, col2), 1); c <= std::min(std::max(col, col2), m_colCount);
         ++c) {
        for (int r = std::max(std::min(row, row2), 1);
             r <= std::min(std::max(row, row2), m_rowCount); ++r) {
            TCellObj *cell = StoredCell(c, r);
            if (!cell || (cell->Modified && cell->MergeStart))
                continue;
            for (int i = 0; i < 2; ++i)
                if (cell->HasFormula(i))
                    ReenterMoved(cell, i, move);
        }
    }
}

} // namespace zq
