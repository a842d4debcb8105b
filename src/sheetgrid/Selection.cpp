/*
 * Keeps sorted sets of chosen row or column numbers, and reads or writes the attributes of one
 * aimed target of a sheet: a column, a row or a range of cells. A caller aims first; the getters
 * and setters then take an index that picks the field. Record attributes go straight to the
 * target's column or row record, while cell attributes mostly pass through ReadCells and
 * WriteCells, which resolve merged cells to their top-left cell. Border lines depend on the side
 * last given to GetLines, so that call must come before a line is read or set.
 */
#include "Selection.h"

#include "Sheet.h"

#include <algorithm>
#include <unordered_set>

namespace zq {

namespace {
// Shared by all selections: a click with Ctrl alone turns it on, and Shift without Ctrl turns it
// off. While it is on, a Shift click ranges from the last clicked number instead of choosing an
// end of the selection.
bool g_toggleMode = false;
}

bool TGridSelection::ToggleMode()
{
    return g_toggleMode;
}
void TGridSelection::SetToggleMode(bool on)
{
    g_toggleMode = on;
}

bool TGridSelection::Contains(int n) const
{
    // The binary search relies on m_numbers being sorted and free of duplicates, which Insert and
    // Select keep up.
    return std::binary_search(m_numbers.begin(), m_numbers.end(), n);
}

void TGridSelection::Insert(int n)
{
    // Finds the first number not below n. With 2, 5, 9 held, 6 goes in before 9, while 5 is found
    // and nothing is inserted.
    auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), n);
    if (it == m_numbers.end() || *it != n)
        m_numbers.insert(it, n);
}

void TGridSelection::Add(int n)
{
    // A number already held returns early, so SourceSheet is left as it was.
    if (Contains(n))
        return;
    SourceSheet = BoundSheet;
    Insert(n);
}

void TGridSelection::Clear()
{
    m_numbers.clear();
    SourceSheet = nullptr;
    Anchor = -1;
}

void TGridSelection::Assign(const TGridSelection &source)
{
    // Without this test, assigning a selection to itself would clear the numbers before they were
    // copied.
    if (&source == this)
        return;
    Clear();
    // Anchor stays at -1 from Clear, and BoundSheet keeps this selection's own sheet.
    m_numbers = source.m_numbers;
    SourceSheet = source.SourceSheet;
}

void TGridSelection::Select(int n, int shift)
{
    SourceSheet = BoundSheet;
    const bool withShift = shift & ssShift;
    const bool withCtrl = shift & ssCtrl;
    if (!withShift && !withCtrl) {
        m_numbers.assign(1, n);
        Anchor = n;
        return;
    }
    if (withShift) {
        // Anchor holds the end that was clicked last, so the opposite end becomes the fixed one.
        // With 3 to 7 selected and Anchor 7, Shift on 10 fixes 3 and gives 3 to 10; with Anchor 3,
        // Shift on 5 fixes 7 and gives 5 to 7. This has to run before the numbers are cleared,
        // because First and Last read them.
        if (!g_toggleMode)
            Anchor = First() == Anchor ? Last() : First();
        // Shift alone replaces the selection; with Ctrl held too, the new range is added to it.
        if (!withCtrl) {
            m_numbers.clear();
            g_toggleMode = false;
        }
        // An empty selection yields -1 from First and Last, and the range then shrinks to n
        // itself.
        if (Anchor < 0)
            Anchor = n;
        for (int i = std::min(Anchor, n); i <= std::max(Anchor, n); ++i)
            Insert(i);
        // Remembers the moving end, which the next Shift click compares with First.
        Anchor = n;
        return;
    }
    g_toggleMode = true;
    // One search serves both outcomes: it points at n when n is present and is to be removed, and
    // otherwise at the place where n keeps the order.
    auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), n);
    if (it != m_numbers.end() && *it == n)
        m_numbers.erase(it);
    else
        m_numbers.insert(it, n);
    Anchor = n;
}

TSelectionMethod::TSelectionMethod(TSheet *sheet)
    : m_sheet(sheet)
    , m_lines(this)
{
}

// Stores the target unchecked; the bounds are tested by the reads and writes. The side chosen by
// GetLines and the result behind Uniform carry over from the previous target.
void TSelectionMethod::Aim(int targetCol, int targetRow, const TGridRect &rect)
{
    m_targetCol = targetCol;
    m_targetRow = targetRow;
    m_firstCol = rect.Left;
    m_firstRow = rect.Top;
    m_lastCol = rect.Right;
    m_lastRow = rect.Bottom;
}

// A column target wins when both numbers are set. A cell range has no record and gives null, which
// the list getters turn into false, 0 or an empty result.
TListObj *TSelectionMethod::Record(bool create)
{
    if (IsColumnTarget())
        return m_sheet->GetColRecord(m_targetCol, create ? 1 : 0);
    if (IsRowTarget())
        return m_sheet->GetRowRecord(m_targetRow, create ? 1 : 0);
    return nullptr;
}

static bool CoversCells(const TGridRect &r)
{
    // Columns and rows count from 1, so a rectangle with a 0 or -1 in it names no cells.
    return r.Left > 0 && r.Top > 0 && r.Right > 0 && r.Bottom > 0;
}

static bool IsDefaultRecord(const TSheet *sheet, const TListObj *rec)
{
    // The list setters use this to leave the sheet's own default records unchanged when the target
    // resolves to one of them.
    return rec == sheet->DefColRecord() || rec == sheet->DefRowRecord();
}

// ---- column and row records ----

static uint8_t *ListFlag(TListObj *rec, int index)
{
    // Indexes come in pairs that share a field: 0 and 1 give Modified, 12 and 13 give EditorFlag,
    // and 14 upwards gives null. Callers must rule out negatives first, because -1 / 2 is 0 and
    // would pick Modified.
    switch (index / 2) {
    case 0:
        return &rec->Modified;
    case 1:
        return &rec->Visible;
    case 2:
        return &rec->Output;
    case 3:
        return &rec->Selectable;
    case 4:
        return &rec->PageBreak;
    case 5:
        return &rec->Flag;
    case 6:
        return &rec->EditorFlag;
    default:
        return nullptr;
    }
}

bool TSelectionMethod::GetListBool(int index)
{
    TListObj *rec = Record(false);
    const uint8_t *flag = rec && index >= 0 ? ListFlag(rec, index) : nullptr;
    return flag && *flag;
}

void TSelectionMethod::SetListBool(int index, bool value)
{
    // The limit of 13 matches the last pair in ListFlag, whose result is dereferenced below
    // without a null test.
    if (IsCellTarget() || index < 0 || index > 13)
        return;
    TListObj *rec = Record(true);
    if (IsDefaultRecord(m_sheet, rec))
        return;
    *ListFlag(rec, index) = value ? 1 : 0;
    m_sheet->Notify(TSheetChangeKind::Sizes);
}

Extended TSelectionMethod::GetListSize(int index)
{
    TListObj *rec = Record(false);
    if (!rec || (index != 0 && index != 1))
        return 0;
    // For the default records the size comes from the sheet's DefColWidth or DefRowHeight, not
    // from the record's Size.
    if (rec == m_sheet->DefColRecord())
        return m_sheet->DefColWidth;
    if (rec == m_sheet->DefRowRecord())
        return m_sheet->DefRowHeight;
    return rec->Size;
}

void TSelectionMethod::SetListSize(int index, Extended value)
{
    if (IsCellTarget() || (index != 0 && index != 1))
        return;
    TListObj *rec = Record(true);
    if (IsDefaultRecord(m_sheet, rec))
        return;
    rec->Size = value;
    m_sheet->Notify(TSheetChangeKind::Sizes);
}

static QString *ListText(TListObj *rec, int index)
{
    // Paired like ListFlag, with 5 as the highest index that gives a field; SetListStr relies on
    // that limit before it dereferences the result.
    switch (index / 2) {
    case 0:
        return &rec->Name;
    case 1:
        return &rec->Text2;
    case 2:
        return &rec->Text3;
    default:
        return nullptr;
    }
}

QString TSelectionMethod::GetListStr(int index)
{
    TListObj *rec = Record(false);
    const QString *text = rec && index >= 0 ? ListText(rec, index) : nullptr;
    return text ? *text : QString();
}

void TSelectionMethod::SetListStr(int index, const QString &value)
{
    if (IsCellTarget() || index < 0 || index > 5)
        return;
    TListObj *rec = Record(true);
    if (IsDefaultRecord(m_sheet, rec))
        return;
    *ListText(rec, index) = value;
    NotifyTarget();
}

int32_t TSelectionMethod::GetListInt(int index)
{
    TListObj *rec = Record(false);
    if (!rec)
        return 0;
    if (index == 0 || index == 1)
        return rec->Number;
    if (index == 2 || index == 3)
        return rec->OutputNo;
    return 0;
}

void TSelectionMethod::SetListInt(int index, int32_t value)
{
    if (IsCellTarget() || index < 0 || index > 3)
        return;
    TListObj *rec = Record(true);
    if (IsDefaultRecord(m_sheet, rec))
        return;
    if (index < 2) {
        rec->Number = value;
        BumpGraphEpoch(); // a number of -1 reads as deleted
    } else
        rec->OutputNo = value;
    NotifyTarget();
}

void TSelectionMethod::NotifyTarget()
{
    // A column or row target reports its full length, whatever rectangle was aimed with it. A
    // range that names no cells reports nothing.
    if (IsColumnTarget())
        m_sheet->Notify(TSheetChangeKind::Cells,
                        {m_targetCol, 1, m_targetCol, m_sheet->GetRowCount()});
    else if (IsRowTarget())
        m_sheet->Notify(TSheetChangeKind::Cells,
                        {1, m_targetRow, m_sheet->GetColCount(), m_targetRow});
    else if (CoversCells(Rect()))
        m_sheet->Notify(TSheetChangeKind::Cells, Rect());
}

TListAttachment *TSelectionMethod::GetListObj(int index)
{
    // The record keeps ownership; the caller only borrows the pointer.
    TListObj *rec = Record(false);
    return rec && (index == 0 || index == 1) ? rec->Object.get() : nullptr;
}

void TSelectionMethod::SetListObj(int index, std::unique_ptr<TListAttachment> value)
{
    if (IsCellTarget() || (index != 0 && index != 1))
        return;
    // Value is owned by this call, so it is destroyed on return if the target is a default record
    // or was refused above.
    TListObj *rec = Record(true);
    if (!IsDefaultRecord(m_sheet, rec))
        rec->Object = std::move(value);
}

// ---- cells ----

// Reads the target: a column or row target reads its record's default cell; a range reads
// its cells column by column, merged cells by their top-left cell, missing cells as their
// column's default, and records whether every cell gave the first cell's value.
template <typename T, typename Read> T TSelectionMethod::ReadCells(Read read, bool mergeCorner)
{
    // Column and row targets and empty ranges read a single cell, so they count as uniform.
    m_uniform = 1;
    if (!IsCellTarget())
        return read(Record(false)->DefCell.get());
    if (!CoversCells(Rect()))
        return read(m_sheet->DefCell());
    T first{};
    bool haveFirst = false;
    // The upper bound is at least the first column, so a range whose last column lies before its
    // first still reads one column; the row loop does the same.
    for (int c = m_firstCol; c <= std::max(m_firstCol, m_lastCol); ++c) {
        for (int r = m_firstRow; r <= std::max(m_firstRow, m_lastRow); ++r) {
            TCellObj *cell = m_sheet->GetCell(c, r, 2);
            // With mergeCorner set, the visited cell itself is read, as needed when the question
            // is about its own place in a merge.
            if (!mergeCorner && cell->Modified && cell->MergeStart)
                cell = cell->MergeStart;
            T value = read(cell);
            if (!haveFirst) {
                first = value;
                haveFirst = true;
            } else if (!(value == first)) {
                // The first mismatch settles the answer: cells giving 12, 12, 10 return 12 with
                // Uniform false, and the rest are not visited.
                m_uniform = 0;
                return first;
            }
        }
    }
    return first;
}

// Writes the target: the record's default cell (column and row targets) and then every cell
// of the rectangle, each as the top-left cell of its merged area, created when missing.
template <typename Write> void TSelectionMethod::WriteCells(Write write, bool includeDefault)
{
    // The default cell gets -1 for column and row, which lets writers skip the Modified mark by
    // testing col > 0.
    if (!IsCellTarget() && includeDefault) {
        TListObj *rec = Record(true);
        if (!IsDefaultRecord(m_sheet, rec))
            write(rec->DefCell.get(), -1, -1);
    }
    // The destructor sends the notification on leaving the function, after the cells are written
    // and also on the early return below, where only the default cell may have changed.
    const struct Notifier
    {
        TSelectionMethod *method;
        ~Notifier() { method->NotifyTarget(); }
    } notifier{this};
    if (!CoversCells(Rect()))
        return;
    // Several visited cells can resolve to the same top-left cell; the set makes sure it is
    // written once.
    std::unordered_set<const TCellObj *> done;
    for (int c = m_firstCol; c <= std::min(m_lastCol, m_sheet->GetColCount()); ++c) {
        for (int r = m_firstRow; r <= std::min(m_lastRow, m_sheet->GetRowCount()); ++r) {
            TCellObj *cell = m_sheet->CellForWrite(c, r);
            if (!cell)
                continue;
            if (cell->Modified && cell->MergeStart)
                cell = cell->MergeStart;
            if (!done.insert(cell).second)
                continue;
            // The column and row are those of the visited cell, which need not be the corner the
            // write was redirected to.
            write(cell, c, r);
        }
    }
}

static void SetBit(uint8_t &bits, uint8_t mask, bool on)
{
    // The operators promote to int, hence the casts back to a byte.
    bits = on ? uint8_t(bits | mask) : uint8_t(bits & ~mask);
}

bool TSelectionMethod::GetCellBool(int index)
{
    using namespace CellCode;
    auto read = [index](const TCellObj *c) -> bool {
        switch (index) {
        case 0:
            // True only when all bits of PrInput are set; the tests below accept any bit of their
            // mask.
            return (c->Protect & PrInput) == PrInput;
        case 1:
            return c->Protect & PrValue;
        case 2:
            return c->Protect & PrMemo;
        case 3:
            return c->Protect & PrSkipEnter;
        case 5:
            return c->FontStyle & FsBold;
        case 6:
            return c->FontStyle & FsItalic;
        case 7:
            return c->FontStyle & FsUnderline;
        case 8:
            return c->FontStyle & FsStrikeOut;
        case 9:
            return c->ValueFlags[0] & VfBlocked;
        case 10:
            return c->HasFormula(0);
        case 11:
            return c->HasFormula(1);
        case 12:
            return c->ValueFlags[0] & VfNumeric;
        case 13:
            // Index 13 asks whether the cell begins a merged area, and 14 whether it is covered by
            // one. A beginning cell has only MergeEnd, a covered one only MergeStart.
            return c->Modified && !c->MergeStart && c->MergeEnd;
        case 14:
            return c->Modified && c->MergeStart && !c->MergeEnd;
        case 15:
            return c->Modified;
        default:
            return false;
        }
    };
    // Redirecting to the top-left cell would make a covered cell answer as the beginning one, so
    // 13 and 14 read the cell itself.
    return ReadCells<bool>(read, index == 13 || index == 14);
}

void TSelectionMethod::SetCellBool(int index, bool value)
{
    using namespace CellCode;
    uint8_t TCellObj::*field = nullptr;
    uint8_t mask = 0;
    switch (index) {
    case 0:
        field = &TCellObj::Protect;
        mask = PrInput;
        break;
    case 1:
        field = &TCellObj::Protect;
        mask = PrValue;
        break;
    case 2:
        field = &TCellObj::Protect;
        mask = PrMemo;
        break;
    case 3:
        field = &TCellObj::Protect;
        mask = PrSkipEnter;
        break;
    case 4:
        field = &TCellObj::Protect;
        mask = PrAll;
        break;
    case 5:
        field = &TCellObj::FontStyle;
        mask = FsBold;
        break;
    case 6:
        field = &TCellObj::FontStyle;
        mask = FsItalic;
        break;
    case 7:
        field = &TCellObj::FontStyle;
        mask = FsUnderline;
        break;
    case 8:
        field = &TCellObj::FontStyle;
        mask = FsStrikeOut;
        break;
    case 15:
        // Modified is the value being set here, so this case avoids the common writer below, which
        // would put it back to 1.
        WriteCells([value](TCellObj *c, int, int) { c->Modified = value ? 1 : 0; });
        return;
    default:
        return; // read-only or unknown
    }
    WriteCells([=](TCellObj *c, int col, int) {
        SetBit(c->*field, mask, value);
        // Only real cells are marked; a record's default cell arrives with column -1.
        if (col > 0)
            c->Modified = 1;
    });
}

static int32_t TCellObj::*CellIntField(int index)
{
    switch (index) {
    case 0:
        return &TCellObj::BackColor;
    case 1:
        return &TCellObj::FontColor;
    case 2:
        return &TCellObj::FontSize;
    case 3:
        return &TCellObj::MarumeDef;
    case 4:
        return &TCellObj::MarumeKind;
    case 5:
        return &TCellObj::MarumeDigits;
    case 6:
        return &TCellObj::MemoMarumeKind;
    case 7:
        return &TCellObj::MemoMarumeDigits;
    case 8:
        return &TCellObj::InputLength;
    case 9:
        return &TCellObj::OutputAttr;
    default:
        return nullptr;
    }
}

int32_t TSelectionMethod::GetCellInt(int index)
{
    auto read = [index](const TCellObj *c) -> int32_t {
        // The memo rounding fields are read through their effective values, though SetCellInt
        // stores the plain fields. These tests must precede the lookup, which also knows 6 and 7.
        if (index == 6)
            return c->EffectiveMemoMarumeKind();
        if (index == 7)
            return c->EffectiveMemoMarumeDigits();
        // ErrorCode has no entry in CellIntField, so it can be read here but SetCellInt ignores
        // it.
        if (index == 10)
            return c->ErrorCode;
        int32_t TCellObj::*field = CellIntField(index);
        return field ? c->*field : 0;
    };
    return ReadCells<int32_t>(read);
}

void TSelectionMethod::SetCellInt(int index, int32_t value)
{
    int32_t TCellObj::*field = CellIntField(index);
    if (!field)
        return;
    WriteCells([=](TCellObj *c, int col, int) {
        c->*field = value;
        if (col > 0)
            c->Modified = 1;
    });
}

static uint8_t TCellObj::*CellByteField(int index)
{
    switch (index) {
    case 0:
        return &TCellObj::VAlign;
    case 1:
        return &TCellObj::HAlign;
    case 2:
        return &TCellObj::DataType;
    case 3:
        return &TCellObj::WrapWidth;
    case 4:
        return &TCellObj::DecimalAlign;
    case 5:
        return &TCellObj::InputType;
    case 6:
        return &TCellObj::MemoInput;
    case 7:
        return &TCellObj::FirstRowMode;
    case 8:
        return &TCellObj::LastRowMode;
    case 9:
        return &TCellObj::ValueKind;
    default:
        return nullptr;
    }
}

uint8_t TSelectionMethod::GetCellByte(int index)
{
    uint8_t TCellObj::*field = CellByteField(index);
    if (!field)
        return 0;
    return ReadCells<uint8_t>([field](const TCellObj *c) { return c->*field; });
}

void TSelectionMethod::SetCellByte(int index, uint8_t value)
{
    uint8_t TCellObj::*field = CellByteField(index);
    if (!field)
        return;
    // Old merges are undone before the plain write below, so that it reaches the separate cells
    // and not just their former corner. A merging value has been handled in full by then and
    // returns.
    if (index == 1 && !IsColumnTarget()) {
        SetHAlign(value);
        if (IsMergeAlign(value))
            return;
    }
    // Indexes 0 to 5 mark each written cell as modified; from 6 on, only a cell whose value
    // differs is marked.
    const bool markOnChange = index >= 6;
    WriteCells([=](TCellObj *c, int col, int) {
        // Compared before the assignment, which would otherwise hide the difference.
        const bool changed = c->*field != value;
        c->*field = value;
        if (col > 0 && (!markOnChange || changed))
            c->Modified = 1;
    });
}

// Horizontal alignment merges: a merging value joins each row of a range (or the target rows)
// into one merged area; any value first undoes the merges it replaces.
void TSelectionMethod::SetHAlign(uint8_t value)
{
    if (IsRowTarget()) {
        // The rows come from the aimed rectangle, not from m_targetRow, and at least the first one
        // is handled.
        const int last = std::max(m_firstRow, m_lastRow);
        for (int r = m_firstRow; r <= last; ++r)
            m_sheet->MergeCells(-1, r, -1, 0);
        // The third argument is the number of rows beyond the first: rows 3 to 5 pass 2.
        if (IsMergeAlign(value))
            m_sheet->MergeCells(-1, m_firstRow, last - m_firstRow, 0);
        return;
    }
    if (!CoversCells(Rect()))
        return;
    const int lastRow = std::min(m_lastRow, m_sheet->GetRowCount());
    for (int r = m_firstRow; r <= lastRow; ++r) {
        // The row's first cell may lie inside an older area, so the area's own top-left corner is
        // looked up for the call that undoes it.
        TGridRect area;
        m_sheet->GetMergeRect(m_firstCol, r, area);
        m_sheet->MergeCells(area.Left, area.Top, -1, -1);
    }
    if (!IsMergeAlign(value))
        return;
    for (int r = m_firstRow; r <= lastRow; ++r) {
        // The last argument counts the columns beyond the first: columns 2 to 6 pass 4.
        m_sheet->MergeCells(m_firstCol, r, 0, m_lastCol - m_firstCol);
        if (TCellObj *topLeft = m_sheet->CellForWrite(m_firstCol, r)) {
            // The alignment is stored on the top-left cell alone, since reads of covered cells are
            // redirected there.
            topLeft->HAlign = value;
            topLeft->Modified = 1;
        }
    }
}

QString TSelectionMethod::GetCellStr(int index)
{
    if (index == 0 || index == 1)
        return ReadCells<QString>(
            [index](const TCellObj *c) { return index == 0 ? c->NumberFormat : c->FontName; });
    // The texts exist only for cell ranges; column and row targets get an empty string, unlike the
    // number format and font name above.
    if (index < 2 || index > 7 || !IsCellTarget() || !CoversCells(Rect()))
        return QString();
    // Takes the edit text of the first cell only and does not go through ReadCells, so Uniform
    // still tells about an earlier read.
    if (index == 4) {
        QString text;
        m_sheet->GetEditText(m_firstCol, m_firstRow, text, false);
        return text;
    }
    // These reads create the cells they visit.
    for (int c = m_firstCol; c <= m_lastCol; ++c)
        for (int r = m_firstRow; r <= m_lastRow; ++r)
            m_sheet->CellForWrite(c, r);
    // Maps the index to a slot of Texts: 2 and 3 give 0 and 1, 5 and 6 give 3 and 4, and 7 gives
    // 2. The entries for 0, 1 and 4 are never reached, as those indexes have returned above.
    static const int text[] = {0, 0, 0, 1, 0, 3, 4, 2};
    return ReadCells<QString>([index](const TCellObj *c) { return c->Texts[text[index]]; });
}

void TSelectionMethod::SetCellStr(int index, const QString &value)
{
    if (index == 0 || index == 1) {
        WriteCells([=](TCellObj *c, int col, int) {
            (index == 0 ? c->NumberFormat : c->FontName) = value;
            if (col > 0)
                c->Modified = 1;
        });
        return;
    }
    if (index < 2 || index > 7)
        return;
    // The default cell is left out, because these writers hand the column and row to the sheet and
    // -1 would name no cell. That is also why Modified can be set without testing col.
    WriteCells(
        [=, this](TCellObj *c, int col, int row) {
            switch (index) {
            case 2:
            case 3:
                // A blocked cell keeps its value for index 2, while index 3 is written regardless;
                // index - 2 passes 0 or 1 to tell them apart.
                if (!(index == 2 && c->IsBlocked()))
                    m_sheet->SetCellValue(col, row, true, false, value, index - 2);
                break;
            case 4:
                // On a blocked cell the entry text is emptied instead of set.
                m_sheet->SetEntryText(col, row, c->IsBlocked() ? QString() : value, false);
                break;
            case 5:
            case 6:
                m_sheet->FormatCellValue(c, index - 5, false, value);
                break;
            case 7:
                c->Texts[2] = value;
                break;
            }
            c->Modified = 1;
        },
        false);
}

// ---- borders ----

TCellObj *TSelectionMethod::FirstCell()
{
    if (TCellObj *cell = m_sheet->CellForWrite(m_firstCol, m_firstRow))
        return cell;
    // No cell at the target: hand out a scratch cell so that writes change nothing.
    m_scratch.Clear();
    // The same scratch object is returned each time, so a pointer kept from an earlier call sees
    // its contents cleared by the next miss.
    return &m_scratch;
}

TCellObj *TSelectionMethod::GetCellObj()
{
    return FirstCell();
}

TBorderRec *TSelectionMethod::GetBorder(int side)
{
    // Sides outside 0 to 5 are pulled to the nearest one, so 7 gives side 5. Writes through the
    // pointer touch this cell only, whereas SetLineAttr also updates the neighbour across the
    // edge.
    return &FirstCell()->Borders[std::clamp(side, 0, 5)];
}

TLinesMethod *TSelectionMethod::GetLines(int side)
{
    // Kept unclamped, because SetLineAttr gives 6 and 7 a meaning of their own. The returned
    // object is shared, so a later call also changes the side used by a pointer obtained earlier.
    m_side = side;
    return &m_lines;
}

int32_t TLinesMethod::GetLineAttr(int kind) const
{
    // Sides 6 and 7 stand for groups of lines, not for one stored border, and so read as -1.
    const int side = m_owner->m_side;
    if (side < 0 || side > 5 || (kind != 0 && kind != 1))
        return -1;
    const TCellObj *cell = m_owner->m_sheet->GetCell(m_owner->m_firstCol, m_owner->m_firstRow, 2);
    return kind == 0 ? cell->Borders[side].Style : cell->Borders[side].Color;
}

void TLinesMethod::SetLineAttr(int kind, int32_t value)
{
    TSelectionMethod &m = *m_owner;
    TSheet *sheet = m.m_sheet;
    if (!m.IsCellTarget() || !CoversCells(m.Rect()))
        return;
    TGridRect first, last;
    // The outline follows the merged areas under the two corners: if the first cell is column 3 of
    // an area that begins at column 2, the left edge is drawn at 2.
    sheet->GetMergeRect(m.m_firstCol, m.m_firstRow, first);
    sheet->GetMergeRect(m.m_lastCol, m.m_lastRow, last);
    const int left = first.Left, top = first.Top;
    const int right = std::min(last.Right, sheet->GetColCount());
    const int bottom = std::min(last.Bottom, sheet->GetRowCount());
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r)
            if (TCellObj *cell = sheet->CellForWrite(c, r))
                cell->Modified = 1;
    if (kind != 0 && kind != 1)
        return;
    // Writes one side of one cell, the style for kind 0 or the colour for kind 1, and skips
    // positions that yield no cell.
    auto set = [&](int c, int r, int side) {
        if (TCellObj *cell = sheet->CellForWrite(c, r))
            (kind == 0 ? cell->Borders[side].Style : cell->Borders[side].Color) = value;
    };
    switch (m.m_side) {
    case bsTop:
        for (int c = left; c <= right; ++c) {
            set(c, top, bsTop);
            // The edge between two rows is stored in both cells, so the row above gets the same
            // line as its bottom. Row 1 has nothing above it.
            if (top > 1)
                set(c, top - 1, bsBottom);
        }
        break;
    case bsLeft:
        for (int r = top; r <= bottom; ++r) {
            set(left, r, bsLeft);
            if (left > 1)
                set(left - 1, r, bsRight);
        }
        break;
    case bsBottom:
        for (int c = left; c <= right; ++c) {
            set(c, bottom, bsBottom);
            // The last row of the sheet has no row below to share the edge with.
            if (bottom < sheet->GetRowCount())
                set(c, bottom + 1, bsTop);
        }
        break;
    case bsRight:
        for (int r = top; r <= bottom; ++r) {
            set(right, r, bsRight);
            if (right < sheet->GetColCount())
                set(right + 1, r, bsLeft);
        }
        break;
    // Inner vertical lines: for columns 2 to 4, column 2 gets its right side, 3 gets both and 4
    // its left, so the outline stays untouched. A single column gets none.
    case 6:
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r) {
                if (c != left)
                    set(c, r, bsLeft);
                if (c != right)
                    set(c, r, bsRight);
            }
        break;
    // Inner horizontal lines, by the same scheme applied to rows.
    case 7:
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r) {
                if (r != top)
                    set(c, r, bsTop);
                if (r != bottom)
                    set(c, r, bsBottom);
            }
        break;
    // A diagonal belongs to one cell, so there is no neighbour to update and the side itself is
    // the border index.
    case bsDiag1:
    case bsDiag2:
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                set(c, r, m.m_side);
        break;
    default:
        break;
    }
}

void TSelectionMethod::GetMergedBounds(TGridRect &rect)
{
    if (!IsCellTarget() || !CoversCells(Rect())) {
        // Four times -1 tells the caller that the target is no cell range.
        rect = {-1, -1, -1, -1};
        return;
    }
    rect = Rect();
    for (int c = m_firstCol; c <= m_lastCol; ++c)
        for (int r = m_firstRow; r <= m_lastRow; ++r) {
            TGridRect area;
            m_sheet->GetMergeRect(c, r, area);
            // The bounds only grow, by the areas of the cells in the aimed range: columns 2 to 3
            // with an area over 3 to 5 end at 5. Cells gained this way are not examined in turn.
            rect.Left = std::min(rect.Left, area.Left);
            rect.Top = std::min(rect.Top, area.Top);
            rect.Right = std::max(rect.Right, area.Right);
            rect.Bottom = std::max(rect.Bottom, area.Bottom);
        }
}

uint8_t TSelectionMethod::GetFlagByte(int pos)
{
    // The lowest bit picks one of two bytes, so an even pos reads the first, an odd one the
    // second, and no pos falls outside.
    return FirstCell()->ValueFlags[pos & 1];
}

void TSelectionMethod::SetFlagByte(int pos, uint8_t value)
{
    // Where the target has no cell, the byte lands in the scratch cell and the sheet is unchanged.
    FirstCell()->ValueFlags[pos & 1] = value;
}

} // namespace zq
