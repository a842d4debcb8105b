/*
 * Carries cells through the clipboard in two ways: as tab-separated text, and as whole rows or
 * columns kept in the shared copy sheet. ClipCellText gives a cell's field, JoinClipText builds
 * the text and SplitClipText takes it apart by the same quoting rule, while PastedNumberText reads
 * a number out of a field. The line pastes depend on the copy sheet, the book's copied selections
 * and its cut flag. They pause automatic calculation, delete the cut source lines, insert new
 * lines, fill them, then recalculate the pasted block and send one grid change. The order matters:
 * deleting source lines can move the target, and formulas must become text before the cells they
 * name disappear.
 */
#include "SheetClipboard.h"

#include "Book.h"
#include "Selection.h"
#include "Sheet.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"

#include <algorithm>

namespace zq {

namespace {

// A quote inside a field is harmless, because the reader looks for quoting only at a field's first
// character: 5" goes out as it is, while "a goes out as """a".
bool NeedsQuotes(const QString &field)
{
    return field.startsWith(u'"') || field.contains(u'\t') || field.contains(u'\n') ||
           field.contains(u'\r');
}

bool IsLineBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r';
}

// A quoted field from Pos (on its opening quote): its text, with Pos past its closing quote.
// Not a quoted field when the closing quote is missing or followed by anything but a tab or a
// line break; then Pos is left alone.
bool ReadQuoted(const QString &text, qsizetype &pos, QString &field)
{
    QString value;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            value += text[i];
            continue;
        }
        // Two quotes in a row stand for one quote of the text, so the second is skipped and the
        // field goes on.
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            value += u'"';
            ++i;
            continue;
        }
        // The end of the text closes the field as well as a tab or line break does. In "ab"c the
        // closing quote is followed by c, so the caller reads the whole field as plain text,
        // quotes included.
        if (i + 1 < text.size() && text[i + 1] != u'\t' && !IsLineBreak(text[i + 1]))
            return false;
        field = value;
        pos = i + 1;
        return true;
    }
    return false;
}

bool IsBoth(int kind)
{
    const int base = SheetKindBase(kind);
    return base == skGeneralCalc || base == skPriceBreakdown;
}

} // namespace

// Reads a number as spreadsheets and people write it and returns plain decimal text, or an empty
// string when the field is no number. Parentheses mean negative, and a sign inside them flips that
// again: (5) gives -5 and (-5) gives 5. A percent sign divides by 100, so -12.5% gives -0.125.
QString PastedNumberText(const QString &field)
{
    QString t = LCMapStr(field, kMapHalfWidth).trimmed();
    bool negative = false;
    if (t.size() > 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    Extended scale = 1;
    if (t.endsWith(u'%')) {
        scale = 100;
        t.chop(1);
    }
    static const QString prefixes = QStringLiteral("¥￥\\$€£");
    static const QString suffixes = QStringLiteral("円");
    // A sign may stand before or after a currency sign: "-¥1,234", "¥-1,234".
    for (int pass = 0; pass < 2; ++pass) {
        t = t.trimmed();
        if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
            if (t.front() == u'-')
                negative = !negative;
            t.remove(0, 1);
        } else if (!t.isEmpty() && prefixes.contains(t.front())) {
            t.remove(0, 1);
        }
    }
    // The suffix is taken off after the prefixes, and the blanks around it are trimmed on both
    // sides of the step.
    t = t.trimmed();
    if (!t.isEmpty() && suffixes.contains(t.back()))
        t.chop(1);
    t = t.trimmed();
    Extended value = 0;
    // At most two leading marks were removed above, so a field with more of them, such as ¥¥¥5,
    // still starts with a non-digit here and is refused.
    if (t.isEmpty() || !(t.front().isDigit() || t.front() == u'.') || !TryGroupedToFloat(t, value))
        return {};
    value /= scale;
    return FloatToPlainStr(negative ? -value : value);
}

QString SheetCellsMimeType()
{
    return QStringLiteral("application/x-zq-sheet-cells");
}

// Value 0 is guarded by the PrValue bit and the other value by PrMemo; a formula in the current
// value also makes it unchangeable, since its result would replace the entry.
bool CurrentValueChangeable(const TSheet &, const TCellObj &cell)
{
    const int index = cell.CurrentIndex(2);
    const uint8_t bit = index == 0 ? CellCode::PrValue : CellCode::PrMemo;
    return !(cell.Protect & bit) && !cell.HasFormula(index);
}

QString ClipCellText(TSheet &sheet, int col, int row)
{
    // Mode 2 falls back to the column default instead of creating a cell, so copying an empty area
    // adds nothing to the sheet.
    const TCellObj *cell = sheet.GetCell(col, row, 2);
    if (cell->IsBlocked())
        return QStringLiteral("－");
    const int index = cell->CurrentIndex(2);
    // A protected value is copied as it is displayed, an open one as its underlying value.
    return (cell->Protect & CellCode::PrValue) ? cell->DisplayText(index) : cell->ValueText(index);
}

// Rows are parted by CR LF with none after the last one, and fields by tabs. Quotes inside a
// quoted field are doubled, which ReadQuoted undoes.
QString JoinClipText(const std::vector<QStringList> &rows)
{
    QString text;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += QStringLiteral("\r\n");
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            if (c > 0)
                text += u'\t';
            const QString &field = rows[r][c];
            if (NeedsQuotes(field))
                text += u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
            else
                text += field;
        }
    }
    return text;
}

// Rows may differ in length. An empty line between others becomes a row with one empty field,
// while a line break at the very end adds no row: "a", CR LF gives one row.
std::vector<QStringList> SplitClipText(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList fields;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        QString field;
        // ReadQuoted leaves pos alone when it fails, so the plain reading starts again at the
        // opening quote and keeps it as text.
        if (text[pos] != u'"' || !ReadQuoted(text, pos, field)) {
            const qsizetype start = pos;
            while (pos < size && text[pos] != u'\t' && !IsLineBreak(text[pos]))
                ++pos;
            field = text.mid(start, pos - start);
        }
        fields << field;
        if (pos >= size)
            break;
        if (text[pos] == u'\t') {
            ++pos;
            // A tab that ends the text is followed by one more, empty field; the loop is about to
            // end and would not add it.
            if (pos == size)
                fields << QString();
            continue;
        }
        // A line break: CR LF, LF or CR alone.
        pos += (text[pos] == u'\r' && pos + 1 < size && text[pos + 1] == u'\n') ? 2 : 1;
        rows.push_back(fields);
        fields.clear();
    }
    if (!fields.isEmpty())
        rows.push_back(fields);
    return rows;
}

// Counts a surrogate pair as one character, so a cut never splits one: a pair followed by two
// plain characters, cut to 2, keeps three UTF-16 units. A length of 0 or less means no limit.
QString CutToChars(const QString &text, int length)
{
    if (length <= 0)
        return text;
    qsizetype units = 0;
    for (int n = 0; n < length && units < text.size(); ++n)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

// Holds AutoCalc at 0 for its lifetime and then restores the former value, also on an early
// return. Pauses may nest, as an inner one finds 0 and puts 0 back. The sheet must outlive it.
TCalcPause::TCalcPause(TSheet &sheet)
    : m_sheet(sheet)
    , m_old(sheet.AutoCalc)
{
    sheet.AutoCalc = 0;
}

TCalcPause::~TCalcPause()
{
    m_sheet.AutoCalc = m_old;
}

// Decides by the base kinds. Equal bases paste freely; the two kinds of IsBoth paste into each
// other with crossKind set, so the caller must check each row's PasteResult; a mix of one of these
// with another kind is refused.
bool RowsPasteBetween(int sourceKind, int targetKind, bool &crossKind)
{
    crossKind = false;
    if (SheetKindBase(sourceKind) == SheetKindBase(targetKind))
        return true;
    if (IsBoth(sourceKind)) {
        crossKind = IsBoth(targetKind);
        return crossKind;
    }
    return !IsBoth(targetKind);
}

// ---- whole-line paste ----

void TSheet::FreezeFormulaTexts()
{
    for (const auto &cell : m_allCells) {
        for (int i = 0; i < 2; ++i) {
            if (!cell->HasFormula(i))
                continue;
            // The text is made before Clear, while the formula's points still exist. The formula
            // then consists of a single point that holds only this text.
            const QString text = FormulaText(cell.get(), i);
            cell->Formula[i].Clear();
            cell->Formula[i].GetItem(cell->Formula[i].AddPoint()).Text = text;
        }
    }
}

// Returns one list per copied column, in selection order, with row r at index r - 1 and null where
// there is nothing to paste. The result is empty unless the copied columns came from this sheet,
// and columns outside the sheet are dropped.
std::vector<std::vector<std::unique_ptr<TCellObj>>> TSheet::KeepCopiedCols() const
{
    std::vector<std::vector<std::unique_ptr<TCellObj>>> kept;
    const TGridSelection *copied = m_book ? m_book->CopiedCols() : nullptr;
    if (!copied || copied->SourceSheet != this)
        return kept;
    for (int i = 0; i < copied->GetCount(); ++i) {
        const int c = copied->GetItem(i);
        if (c < 1 || c > m_colCount)
            continue;
        std::vector<std::unique_ptr<TCellObj>> column;
        column.resize(size_t(m_rowCount));
        for (int r = 1; r <= m_rowCount; ++r) {
            const TCellObj *cell = StoredCell(c, r);
            if (!cell || !cell->Modified || cell->MergeStart)
                continue;
            auto copy = std::make_unique<TCellObj>(nullptr);
            copy->Assign(*cell);
            // Dependents and merge links refer to cells of the sheet, some of which the cut may
            // delete, so the detached copy must not keep them.
            copy->Depends[0].Clear();
            copy->Depends[1].Clear();
            copy->MergeStart = copy->MergeEnd = nullptr;
            // The formulas as written, before the cells they name may go.
            for (int k = 0; k < 2; ++k) {
                if (!cell->HasFormula(k))
                    continue;
                copy->Formula[k].Clear();
                copy->Formula[k].GetItem(copy->Formula[k].AddPoint()).Text = FormulaText(cell, k);
            }
            column[size_t(r - 1)] = std::move(copy);
        }
        kept.push_back(std::move(column));
    }
    return kept;
}

// Deletes the lines that were cut and lowers at by the number of them that stood above it in this
// sheet. Cutting rows 2 and 5 for a paste at 7 leaves at on 5. Callers make sure that m_book is
// set.
void TSheet::DeleteCutLines(bool rows, int &at)
{
    TGridSelection *copied = rows ? m_book->CopiedRows() : m_book->CopiedCols();
    TSheet *source = copied->SourceSheet; // nil once that sheet is gone
    if (!source)
        return;
    // What the copied formulas name is read before the lines they may name are gone.
    GetCopySheet()->FreezeFormulaTexts();
    std::vector<int> lines;
    for (int i = 0; i < copied->GetCount(); ++i)
        lines.push_back(copied->GetItem(i));
    std::sort(lines.begin(), lines.end());
    // Going from the highest line down keeps the numbers still to be handled valid, since a
    // deletion shifts only the lines after it.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (*it < 1 || *it > (rows ? source->GetRowCount() : source->GetColCount()))
            continue;
        if (rows)
            source->DeleteRow(*it, true);
        else
            source->DeleteCol(*it, true);
        // Lines taken out above the target within the same sheet move the target up.
        if (source == this && *it < at)
            --at;
    }
    // With the selection emptied, pasting again finds no more source lines to delete.
    copied->Clear();
}

// Copies entered content only, without formulas, for table forms. A row paste takes value 0 with
// its protection, alignment and kind; a column paste takes value 0 and the memo, each only where
// the target does not protect it.
void TSheet::AssignTableValue(TCellObj *cell, const TCellObj &source, bool rows)
{
    using namespace CellCode;
    if (rows) {
        // A protected target keeps its content when the source has no value kind to offer.
        if ((cell->Protect & PrValue) && source.ValueKind == NotSet)
            return;
        cell->Texts[0] = source.Texts[0];
        cell->Texts[3] = source.Texts[3];
        // Only the PrAll bits come from the source; the target's other bits stay.
        cell->Protect = uint8_t((cell->Protect & ~PrAll) | (source.Protect & PrAll));
        cell->HAlign = source.HAlign;
        cell->ValueKind = source.ValueKind;
        cell->Modified = 1;
        return;
    }
    if (!(cell->Protect & PrValue)) {
        cell->Texts[0] = source.Texts[0];
        cell->Texts[3] = source.Texts[3];
        cell->Modified = 1;
    }
    if (!(cell->Protect & PrMemo)) {
        cell->Texts[1] = source.Texts[1];
        cell->Texts[4] = source.Texts[4];
        cell->Modified = 1;
    }
}

// Returns how many rows stayed in the sheet; 0 when the copy sheet holds no kind in EditorInt2 or
// the kinds do not match.
int TSheet::PasteCopiedRows(int row)
{
    TSheet *copy = GetCopySheet();
    bool crossKind = false;
    if (!copy->EditorInt2 || !RowsPasteBetween(copy->EditorInt2, EditorInt2, crossKind))
        return 0;
    TCalcPause pause(*this);
    const bool cut = m_book && m_book->CutFlag;
    if (cut)
        DeleteCutLines(true, row);
    // The deletion may have left fewer rows than the target number, or none at all; the inner max
    // keeps the clamp range valid.
    row = std::clamp(row, 1, std::max(m_rowCount, 1));
    const bool table = ReportForm == 0;
    int pasted = 0;
    for (int j = 1; j <= copy->GetRowCount(); ++j) {
        const int before = m_rowCount;
        InsertRow(row + pasted, false);
        // InsertRow reports nothing, so an unchanged row count is the sign that it refused, as on
        // a single form in run mode.
        if (m_rowCount == before)
            break;
        const int r = row + pasted;
        ++pasted;
        // On a table form the new row starts as a copy of its neighbour, so old values and
        // protection are cleared before the source cells arrive. The loop stops before the last
        // column, which stays as InsertRow made it.
        for (int c = 1; c < m_colCount; ++c) {
            TCellObj *cell = CellForWrite(c, r);
            cell->ValueKind = CellCode::NotSet;
            SetCellValue(c, r, false, false, QString(), 0);
            cell->Protect &= uint8_t(~CellCode::PrAll);
        }
        TListObj *src = copy->GetRowRecord(j, 0);
        // Mode 1 creates a record for this row; writing to the shared default record would affect
        // other rows.
        TListObj *dst = GetRowRecord(r, 1);
        // Reset before the event, because a value other than 0 afterwards marks the row as not
        // taken, which the cross-kind pass below reads.
        dst->PasteResult = 0;
        if (m_events)
            m_events->OnRowPaste(*this, src->Object.get(), dst->Object.get(), dst->PasteResult, 0,
                                 cut, r);
        for (int c = 1; c <= std::min(copy->GetColCount(), m_colCount); ++c) {
            const TCellObj *source = copy->StoredCell(c, j);
            if (!source || !source->Modified)
                continue;
            TCellObj *cell = CellForWrite(c, r);
            if (table)
                AssignTableValue(cell, *source, true);
            else
                PasteCellFrom(cell, *source, 0);
        }
        if (TCellObj *first = CellForWrite(1, r))
            for (int i = 0; i < 2; ++i)
                FormatCellValue(first, i, true, first->Texts[i]);
    }
    if (crossKind) {
        // Rows the editor could not take from the other kind leave again.
        for (int r = row + pasted - 1; r >= row; --r) {
            if (GetRowRecord(r, 0)->PasteResult != 0) {
                DeleteRow(r, true);
                --pasted;
            }
        }
    }
    if (pasted > 0)
        RecalcRange({1, row, m_colCount, row + pasted - 1});
    Notify(TSheetChangeKind::GridChange);
    return pasted;
}

// With first 3 and count 2 the copies are rows 3-4 and the originals 5-6. A copy's relative
// reference to row 6 becomes row 4, its own counterpart.
void TSheet::AlignRowCopies(int first, int count)
{
    if (count <= 0 || first < 1)
        return;
    const int originals = first + count;
    const int end = std::min(originals + count - 1, m_rowCount);
    // The pasted formulas still name the cells their originals named, which moved down with the
    // insertion; rows above the copies did not move and are left alone.
    const TRefMove back = [originals, count](int &, int &r, uint8_t abs) {
        // Bit 2 of abs marks a fixed row, which keeps naming the same cell.
        if (!(abs & 2) && r >= originals)
            r -= count;
    };
    for (int r = first; r < originals && r <= m_rowCount; ++r)
        for (int c = 1; c <= m_colCount; ++c)
            if (TCellObj *cell = StoredCell(c, r))
                for (int i = 0; i < 2; ++i)
                    if (cell->HasFormula(i))
                        ReenterMoved(cell, i, back);
    for (int r = originals; r <= end; ++r) {
        // Column -1 addresses bands of whole rows. The rectangle starts as the single row, and
        // only a band that begins at r and ends within the originals is repeated, so each is made
        // once.
        TGridRect band{-1, r, -1, r};
        GetMergeRect(-1, r, band);
        if (band.Top == r && band.Bottom > r && band.Bottom <= end)
            MergeCells(-1, r - count, band.Bottom - r, 0);
        for (int c = 1; c <= m_colCount; ++c) {
            const TCellObj *cell = StoredCell(c, r);
            // Top-left cells of merged areas that lie within the originals.
            if (!cell || !cell->Modified || cell->MergeStart || !cell->MergeEnd)
                continue;
            // Extents count the lines beyond the first: an area over rows 5-6 with count 2 is
            // merged again at row 3 with a row extent of 1.
            TGridRect area;
            GetMergeRect(c, r, area);
            if (area.Bottom <= end)
                MergeCells(c, r - count, area.Bottom - area.Top, area.Right - area.Left);
        }
    }
}

// With cells set, the kinds must be equal, not merely compatible as for rows. Without it there is
// no kind check, and the sheet's own kept columns are the source.
int TSheet::PasteCopiedCols(int col, bool cells)
{
    TSheet *copy = GetCopySheet();
    if (cells && (!copy->EditorInt2 || copy->EditorInt2 != EditorInt2))
        return 0;
    TCalcPause pause(*this);
    // A foot sheet moves or copies its own cells of the columns, not the work sheet's.
    const std::vector<std::vector<std::unique_ptr<TCellObj>>> own =
        cells ? std::vector<std::vector<std::unique_ptr<TCellObj>>>() : KeepCopiedCols();
    const bool cut = m_book && m_book->CutFlag;
    if (cut)
        DeleteCutLines(false, col);
    col = std::clamp(col, 1, std::max(m_colCount, 1));
    const bool table = ReportForm == 0;
    // When this sheet kept no columns of its own, it still inserts as many as the copy sheet has,
    // so that work and foot sheets stay equally wide.
    const int count = own.empty() ? copy->GetColCount() : int(own.size());
    int pasted = 0;
    for (int j = 1; j <= count; ++j) {
        const int before = m_colCount;
        InsertCol(col + pasted, false);
        if (m_colCount == before)
            break;
        ++pasted;
    }
    // Skipped for a foot sheet, whose cells come from own below and whose columns raise no paste
    // event.
    for (int j = 1; cells && j <= pasted; ++j) {
        const int c = col + j - 1;
        TListObj *src = copy->GetColRecord(j, 0);
        TListObj *dst = GetColRecord(c, 1);
        if (m_events)
            m_events->OnColPaste(*this, src->Object.get(), dst->Object.get(), dst->PasteResult, 0,
                                 cut, c);
        for (int r = 1; r <= std::min(copy->GetRowCount(), m_rowCount); ++r) {
            const TCellObj *source = copy->StoredCell(j, r);
            if (!source || !source->Modified)
                continue;
            TCellObj *cell = CellForWrite(c, r);
            if (table)
                AssignTableValue(cell, *source, false);
            else
                PasteCellFrom(cell, *source, 0);
        }
    }
    // The kept formulas are plain text by now, and PasteCellFrom enters them anew at the new
    // position.
    for (int j = 0; j < std::min(pasted, int(own.size())); ++j)
        for (int r = 1; r <= std::min(int(own[size_t(j)].size()), m_rowCount); ++r)
            if (const auto &kept = own[size_t(j)][size_t(r - 1)])
                PasteCellFrom(CellForWrite(col + j, r), *kept, 0);
    if (pasted > 0)
        RecalcRange({col, 1, col + pasted - 1, m_rowCount});
    Notify(TSheetChangeKind::GridChange);
    return pasted;
}

} // namespace zq
