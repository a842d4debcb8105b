/*
 * Carries out spreadsheet-style calls on an in-memory grid book, whose sheets are then cut into
 * pages instead of being saved to a file. CreateBook makes the grid book, AddSheet adds a grid
 * sheet and a record pointing to it, and the sheet and cell methods reach the grid through the
 * current sheet's record. A range has to be addressed through SetRef before the cell setters have
 * anything to act on, and without a sheet or a range they do nothing. Reading, opening, closing
 * and saving only find the book by name, so that Pages can still collect the pages of all books at
 * the end.
 */
#include "output/workbook/XlsPrnBook.h"

#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ObjectBytes.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"

#include <algorithm>
#include <cmath>

namespace zq {

namespace {

// Excel's own limits; a reference beyond them cannot be a cell of any book.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// Line codes as the book's getters carry them.
enum : int {
    lcNone = 0,
    lcThin = 1,
    lcMedium = 2,
    lcDashed = 3,
    lcDotted = 4,
    lcThick = 5,
    lcDouble = 6,
    lcHair = 7,
    lcMediumDashed = 8,
    lcDashDot = 9,
    lcMediumDashDot = 10,
    lcDashDotDot = 11,
    lcMediumDashDotDot = 12,
    lcSlantDashDot = 13
};

// The solid weights move 1 - LineStyle steps along hair, thin, medium, thick (0 thicker,
// 1 standard, 2 thinner), stopping at the ends.
int ShiftLineWeight(int code, int lineStyle)
{
    // With LineStyle 0 thin moves from place 1 to 2 and becomes medium; with 2 it moves to place 0
    // and becomes hair. Thick with 0 would reach place 4 and is held at 3. Dashed, dotted and
    // double lines are not in the list and come back unchanged.
    static const int order[] = {lcHair, lcThin, lcMedium, lcThick};
    const auto at = std::find(std::begin(order), std::end(order), code);
    if (at == std::end(order))
        return code;
    const int moved = int(at - std::begin(order)) + 1 - lineStyle;
    return order[std::clamp(moved, 0, 3)];
}

// The sheet grid's border style of a line code; -1 for a code that is none.
int GridBorderStyle(int code)
{
    // The grid has fewer styles than there are line codes, so the medium dashed and dotted lines
    // share the style of their thin forms. No line is a style of its own, 0, and so differs from
    // the -1 that makes SetSide leave the border alone.
    switch (code) {
    case lcNone:
        return 0;
    case lcHair:
        return 1;
    case lcThin:
        return 6;
    case lcMedium:
        return 7;
    case lcThick:
        return 8;
    case lcDouble:
        return 9;
    case lcDotted:
        return 2;
    case lcDashed:
    case lcMediumDashed:
        return 3;
    case lcDashDot:
    case lcMediumDashDot:
    case lcSlantDashDot:
        return 4;
    case lcDashDotDot:
    case lcMediumDashDotDot:
        return 5;
    default:
        return -1;
    }
}

// The grid's fill pattern of a pattern code: solid, then the six hatchings.
int GridPattern(int code)
{
    // A code that is not listed gives 0, so SetPattern then writes 0 and does not keep the pattern
    // the cells had.
    switch (LineCodeOf(code)) {
    case 1:
        return 1;
    case 11:
        return 2;
    case 12:
        return 3;
    case 13:
        return 4;
    case 14:
        return 5;
    case 15:
        return 6;
    case 16:
        return 7;
    default:
        return 0;
    }
}

// The grid's horizontal alignment of an alignment code; -1 for codes that change nothing.
int GridHAlign(int code)
{
    // The codes from 21 to 26 are 20 plus the place in the automation back end's alignment list,
    // so 22 is centre and 26 is centre across the selection. General, 20, is not listed and leaves
    // the cells as they are.
    switch (code) {
    case 21:
        return 0;
    case 22:
        return 1;
    case 23:
        return 2;
    case 26:
        return 3;
    case 521:
        return 5;
    case 522:
        return 6;
    case 523:
        return 7;
    default:
        return -1;
    }
}

// Only enlarges the sheet; a 0 for one direction leaves that direction alone. The callers use it
// before they touch a column, row or cell that may lie beyond the present size.
void Grow(TSheet *sheet, int cols, int rows)
{
    if (cols > sheet->GetColCount())
        sheet->SetColCount(cols);
    if (rows > sheet->GetRowCount())
        sheet->SetRowCount(rows);
}

// Tests the upper bounds only. SetRef calls it before Grow, so a reference to row 2000000 is
// refused before the grid is enlarged for it.
void CheckLimits(int col, int row)
{
    if (col > kMaxColumns || row > kMaxRows)
        throw EXlsBookError(QString::fromUtf16(kCellRefError));
}

} // namespace

// ---- records

TXlsPrnBookInfo::TXlsPrnBookInfo() = default;
TXlsPrnBookInfo::~TXlsPrnBookInfo()
{
    // The sheet records point into the grid book: they go first.
    Sheets.reset();
}

// ---- book method

// ---- sheet method

TXlsPrnSheetMethod::TXlsPrnSheetMethod(TXlsPrnSheet *sheets)
    : TXlsSheetMethod(sheets)
{
}

// The cast holds because the constructor accepts nothing but a TXlsPrnSheet.
TXlsPrnSheet *TXlsPrnSheetMethod::Owner() const
{
    return static_cast<TXlsPrnSheet *>(Sheets());
}

TXlsPrnSheetInfo *TXlsPrnSheetMethod::Current() const
{
    return Owner()->CurrentSheet();
}

// Null when there is no current sheet or its record has no grid sheet yet; the methods below test
// for it and then do nothing.
TSheet *TXlsPrnSheetMethod::Grid() const
{
    TXlsPrnSheetInfo *info = Current();
    return info ? info->Sheet : nullptr;
}

void TXlsPrnSheetMethod::SetName(const QString &name)
{
    if (TSheet *s = Grid())
        s->Name = name;
}

// The default font belongs to the grid book, so this reaches all sheets of the book and not just
// the current one.
void TXlsPrnSheetMethod::SetDefaultFontName(const QString &name)
{
    if (TSheet *s = Grid())
        s->Book()->GetDefFont().Name = name;
}

void TXlsPrnSheetMethod::SetDefaultFontSize(double size)
{
    // The grid keeps whole sizes: 10.5 becomes 11, as lround rounds halves away from zero.
    if (TSheet *s = Grid())
        s->Book()->GetDefFont().Size = int(std::lround(size));
}

// Reading can enlarge the sheet: asking for column 30 of a sheet with 10 columns first makes it 30
// wide. A column outside the limits reads as 0 and adds nothing.
Extended TXlsPrnSheetMethod::GetColumnWidth(int col)
{
    TSheet *s = Grid();
    if (!s || col < 1 || col > kMaxColumns)
        return 0;
    Grow(s, col, 0);
    return s->GetColMethod(col)->GetListSize(0);
}

Extended TXlsPrnSheetMethod::GetRowHeight(int row)
{
    TSheet *s = Grid();
    if (!s || row < 1 || row > kMaxRows)
        return 0;
    Grow(s, 0, row);
    return s->GetRowMethod(row)->GetListSize(1);
}

void TXlsPrnSheetMethod::SetColumnWidth(int col, double width)
{
    TSheet *s = Grid();
    if (!s || col < 1 || col > kMaxColumns)
        return;
    Grow(s, col, 0);
    s->GetColMethod(col)->SetListSize(0, width);
}

void TXlsPrnSheetMethod::SetRowHeight(int row, double height)
{
    TSheet *s = Grid();
    if (!s || row < 1 || row > kMaxRows)
        return;
    Grow(s, 0, row);
    s->GetRowMethod(row)->SetListSize(1, height);
}

void TXlsPrnSheetMethod::SetPrintArea(const QString &ref)
{
    // Parts beyond the sheet are cut off when the pages are made.
    if (TSheet *s = Grid())
        s->PrintArea = ParseRangeRef(ref);
}

void TXlsPrnSheetMethod::SetPalette(int index, int32_t color)
{
    if (TSheet *s = Grid())
        s->GetPalette()->SetColor(index, color);
}

// The pointer leads into the current sheet's own record, so it is good only until SetSheetRecord
// clears that record or the sheet goes.
const TLsObj *TXlsPrnSheetMethod::GetSheetRecord()
{
    TXlsPrnSheetInfo *info = Current();
    return info && info->Record ? &*info->Record : nullptr;
}

// Keeps a copy, so the caller's object may go afterwards; null clears the record.
void TXlsPrnSheetMethod::SetSheetRecord(const TLsObj *record)
{
    TXlsPrnSheetInfo *info = Current();
    if (!info)
        return;
    if (record)
        info->Record = *record;
    else
        info->Record.reset();
}

bool TXlsPrnSheetMethod::ActivateSheet(int index)
{
    Owner()->SetCurrent(index);
    return true;
}

void TXlsPrnSheetMethod::RestoreCurrent()
{
    Owner()->RestoreCurrent();
}

// These settings go onto the grid sheet itself, while SetMargins keeps the margins in the sheet's
// record.
void TXlsPrnSheetMethod::PageSetup(int paper, int zoom, int orientation, double, double)
{
    TSheet *s = Grid();
    if (!s)
        return;
    s->PaperSize = uint8_t(paper);
    s->Zoom = int16_t(zoom);
    s->PaperOrient = uint8_t(orientation);
}

// The values come in the order left, right, top, bottom, and a missing one becomes -1. A list of
// 10 and 20 gives left 10, right 20, and -1 for top and bottom.
void TXlsPrnSheetMethod::SetMargins(const std::vector<int> &values)
{
    TXlsPrnSheetInfo *info = Current();
    if (!info)
        return;
    auto value = [&](size_t i) { return i < values.size() ? Extended(values[i]) : Extended(-1); };
    info->LeftMargin = value(0);
    info->RightMargin = value(1);
    info->TopMargin = value(2);
    info->BottomMargin = value(3);
}

void TXlsPrnSheetMethod::SetPageOrder(int order)
{
    TSheet *s = Grid();
    if (!s)
        return;
    // The caller's 1 and 2 become the grid's 1 and 0; another value keeps the order that was set.
    if (order == 1)
        s->PageOrder = 1;
    else if (order == 2)
        s->PageOrder = 0;
}

void TXlsPrnSheetMethod::Recalculate()
{
    if (TSheet *s = Grid())
        s->RecalcRange({1, 1, s->GetColCount(), s->GetRowCount()});
}

// A figure is added even for a container without content: it then has its name, box and info but
// nothing loaded. The name is chosen before the figure is added, so the new figure cannot stand in
// its own way.
QString TXlsPrnSheetMethod::PlaceObject(TObjectContainer &container, const QRect &rect)
{
    TSheet *s = Grid();
    if (!s || !s->GetFigList())
        return QString();
    TFigList *figures = s->GetFigList();
    const QString name = figures->UniqueName(QStringLiteral("オブジェクト"));
    TFigObj *figure = figures->GetItem(figures->AddFigure());
    figure->Name = name;
    figure->Left = rect.left();
    figure->Top = rect.top();
    figure->Width = rect.width();
    figure->Height = rect.height();
    // The bytes as they are, through the stream form that always carries its header; whether
    // they can be drawn is found out when the page is drawn.
    const int kind = container.GetContentKind();
    if (kind != 0)
        figure->Container->LoadFromStreamEx(container.SaveToStreamEx(true), kind);
    figure->Container->GetInfo().Assign(container.GetInfo());
    return name;
}

// ---- cell method

TXlsPrnCellMethod::TXlsPrnCellMethod(TXlsPrnCell *cell)
    : TXlsCellMethod(cell)
{
}

TSheet *TXlsPrnCellMethod::Grid() const
{
    TXlsPrnSheetInfo *info = static_cast<TXlsPrnCell *>(Cell())->PrnSheets()->CurrentSheet();
    return info ? info->Sheet : nullptr;
}

// Null means there is nothing to write to, which the setters take as a reason to return quietly.
// The far corner is passed with the bottom row before the right column.
TSelectionMethod *TXlsPrnCellMethod::Target() const
{
    TSheet *s = Grid();
    if (!s || m_left < 1 || m_top < 1)
        return nullptr;
    return s->GetRangeMethod(m_left, m_top, m_bottom, m_right);
}

// Addresses the range that the other methods work on. The corners may come in either order: C5:A2
// gives left 1, top 2, right 3, bottom 5. A single cell is a range of one, and a second part whose
// column or row does not come to at least 1 takes it from the first.
void TXlsPrnCellMethod::SetRef(const QString &ref)
{
    const QStringList parts = ref.split(QLatin1Char(':'));
    const int c1 = XlsColumnNumber(parts[0]), r1 = XlsRowNumber(parts[0]);
    CheckCellRef(c1, r1);
    int c2 = parts.size() > 1 ? XlsColumnNumber(parts[1]) : -1;
    int r2 = parts.size() > 1 ? XlsRowNumber(parts[1]) : -1;
    c2 = c2 < 1 ? c1 : c2;
    r2 = r2 < 1 ? r1 : r2;
    m_left = std::min(c1, c2);
    m_top = std::min(r1, r2);
    m_right = std::max(c1, c2);
    m_bottom = std::max(r1, r2);
    CheckLimits(m_right, m_bottom);
    TSheet *s = Grid();
    if (!s)
        return;
    // The sheet must reach the far corner before merged areas are asked for there. The range then
    // widens to take in the merged areas at its two corners: with A1:B2 merged, B2 alone becomes
    // A1:B2.
    Grow(s, m_right, m_bottom);
    TGridRect first, last;
    s->GetMergeRect(m_left, m_top, first);
    s->GetMergeRect(m_right, m_bottom, last);
    m_left = first.Left;
    m_top = first.Top;
    m_right = std::max({m_right, first.Right, last.Right});
    m_bottom = std::max({m_bottom, first.Bottom, last.Bottom});
}

// Takes only the number of decimals from the format: 0.00 gives 2, and a format with neither point
// nor space gives 0. It also overwrites the rounding kind, the rounding digits and the data type,
// so SetRoundKind, SetRoundDigits and SetDataType have to come after it.
void TXlsPrnCellMethod::SetNumberFormat(const QString &format)
{
    TSelectionMethod *m = Target();
    if (!m)
        return;
    const QString f = RemoveChars(format, QStringLiteral("\""));
    qsizetype at = f.indexOf(QLatin1Char('.'));
    // Without a decimal point the part after the first space is counted instead.
    if (at < 0)
        at = f.indexOf(QLatin1Char(' '));
    const QString decimals = at < 0 ? QString() : f.mid(at + 1);
    // This count includes trailing blanks and is capped at 255 because it is stored in one byte;
    // the rounding digits below leave the blanks out. A point followed by one digit and one space
    // gives 2 here and 1 there.
    m->SetCellByte(4, uint8_t(std::min<qsizetype>(decimals.size(), 255)));
    m->SetCellInt(5, int32_t(TrimChars(decimals, kBlanks).size()));
    m->SetCellInt(3, -1);
    m->SetCellInt(4, RoundKindToIndex(1));
    m->SetCellByte(2, 0);
}

// Sets the data type back to 0 as well, so a SetDataType meant to last has to follow it.
void TXlsPrnCellMethod::SetFormatString(const QString &format)
{
    if (TSelectionMethod *m = Target()) {
        m->SetCellStr(0, format);
        m->SetCellByte(2, 0);
    }
}

void TXlsPrnCellMethod::SetFontName(const QString &name)
{
    if (TSelectionMethod *m = Target())
        m->SetCellStr(1, name);
}

void TXlsPrnCellMethod::SetFontSize(double size)
{
    if (TSelectionMethod *m = Target())
        m->SetCellInt(2, int32_t(std::lround(size)));
}

void TXlsPrnCellMethod::SetFontColor(int color)
{
    if (TSelectionMethod *m = Target())
        m->SetCellInt(1, color);
}

void TXlsPrnCellMethod::SetFontStyle(int style)
{
    // A sum of flags: 0 clears bold, italic and strike-out; bold 1, italic 2 and strike-out 4
    // each turn theirs on, so that 3 gives bold italic and one call per flag adds up (super- and
    // subscript do not print).
    TSelectionMethod *m = Target();
    if (!m)
        return;
    // Each pair is a style flag and the index of the cell's switch for it. Style 3 turns on the
    // first two and leaves strike-out as it was.
    const std::pair<int, int> flags[] = {{1, 5}, {2, 6}, {4, 8}};
    for (const auto &[bit, index] : flags)
        if (style == 0 || (style & bit))
            m->SetCellBool(index, style != 0);
}

void TXlsPrnCellMethod::SetUnderline(int underline)
{
    // The codes 1 and 2 both give the one underline the grid has; all others turn it off.
    if (TSelectionMethod *m = Target())
        m->SetCellBool(7, underline == 1 || underline == 2);
}

void TXlsPrnCellMethod::SetPattern(int pattern)
{
    if (TSelectionMethod *m = Target())
        m->SetCellInt(9, GridPattern(pattern));
}

void TXlsPrnCellMethod::SetBackColor(int color)
{
    if (TSelectionMethod *m = Target())
        m->SetCellInt(0, color);
}

// Alignments that IsMergeAlign accepts go through the range method, the others straight into the
// cells. A code the grid has no value for changes nothing.
void TXlsPrnCellMethod::SetHAlign(int align)
{
    const int grid = GridHAlign(align);
    TSelectionMethod *m = Target();
    if (!m || grid < 0)
        return;
    if (IsMergeAlign(uint8_t(grid))) {
        m->SetCellByte(1, uint8_t(grid));
        return;
    }
    // Left, centre and right keep the merged areas as every other back end does; the value goes
    // to each area's first cell.
    TSheet *s = Grid();
    for (int c = m_left; c <= m_right; ++c)
        for (int r = m_top; r <= m_bottom; ++r)
            if (TCellObj *cell = s->CellForWrite(c, r)) {
                // Inside a merged area each cell leads to the area's first cell, which may thus be
                // written several times with the same value.
                if (cell->Modified && cell->MergeStart)
                    cell = cell->MergeStart;
                cell->HAlign = uint8_t(grid);
                cell->Modified = 1;
            }
    // The cells were written directly and not through the range method, so the sheet is told once,
    // after the loop.
    s->Notify(TSheetChangeKind::Cells, {m_left, m_top, m_right, m_bottom});
}

// Only 0, 1 and 2 are taken; another code keeps the present alignment.
void TXlsPrnCellMethod::SetVAlign(int align)
{
    if (TSelectionMethod *m = Target(); m && align >= 0 && align <= 2)
        m->SetCellByte(0, uint8_t(align));
}

// Writes one edge to each cell of the range or, for an outline, only to the cells along that side.
// The line weight is shifted by the global setting now, so changing the setting later does not
// alter borders already written. A line code of none is written too and so removes an edge.
void TXlsPrnCellMethod::SetSide(int side, int line, int color, bool outline)
{
    TSheet *s = Grid();
    const int style =
        GridBorderStyle(ShiftLineWeight(LineCodeOf(line), GlobalSettings.PrintLineStyle));
    if (!s || m_left < 1 || m_top < 1 || style < 0)
        return;
    int left = m_left, top = m_top, right = m_right, bottom = m_bottom;
    // The range shrinks to the row or column that carries the side: for B2:D4 the top edge goes to
    // B2:D2 and the right edge to D2:D4.
    if (outline) {
        if (side == bsTop)
            bottom = top;
        else if (side == bsBottom)
            top = bottom;
        else if (side == bsLeft)
            right = left;
        else if (side == bsRight)
            left = right;
    }
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r)
            if (TCellObj *cell = s->CellForWrite(c, r)) {
                cell->Borders[side] = {color, style};
                cell->Modified = 1;
            }
    s->Notify(TSheetChangeKind::Cells, {left, top, right, bottom});
}

void TXlsPrnCellMethod::SetBorderTop(int line, int color)
{
    SetSide(bsTop, line, color, false);
}

void TXlsPrnCellMethod::SetBorderBottom(int line, int color)
{
    SetSide(bsBottom, line, color, false);
}

void TXlsPrnCellMethod::SetBorderLeft(int line, int color)
{
    SetSide(bsLeft, line, color, false);
}

void TXlsPrnCellMethod::SetBorderRight(int line, int color)
{
    SetSide(bsRight, line, color, false);
}

void TXlsPrnCellMethod::SetDiagonalDown(int line, int color)
{
    SetSide(bsDiag1, line, color, false);
}

void TXlsPrnCellMethod::SetDiagonalUp(int line, int color)
{
    SetSide(bsDiag2, line, color, false);
}

// Draws the frame only. A corner cell gets two edges, and the cells inside the range keep theirs.
void TXlsPrnCellMethod::SetBox(int, int line, int color)
{
    for (int side : {bsTop, bsBottom, bsLeft, bsRight})
        SetSide(side, line, color, true);
}

void TXlsPrnCellMethod::SetMerge(bool merge)
{
    TSheet *s = Grid();
    if (!s || m_left < 1 || m_top < 1)
        return;
    // The size is given as the rows and columns beyond the first cell: B2:D5 passes 3 and 2. A
    // size of -1 and -1 undoes the merge, and it is given at the merged area's own first cell.
    if (merge) {
        s->MergeCells(m_left, m_top, m_bottom - m_top, m_right - m_left);
        return;
    }
    TGridRect area;
    s->GetMergeRect(m_left, m_top, area);
    s->MergeCells(area.Left, area.Top, -1, -1);
}

void TXlsPrnCellMethod::SetPageBreak(int code)
{
    TSheet *s = Grid();
    if (!s || m_left < 1 || m_top < 1)
        return;
    // Only -4135 turns the break on; every other code turns it off. Both the first column and the
    // first row of the range take the mark.
    const uint8_t on = code == -4135 ? 1 : 0;
    s->GetColRecord(m_left, 1)->PageBreak = on;
    s->GetRowRecord(m_top, 1)->PageBreak = on;
}

// Leaves the data type as it is, whereas SetText also marks the cells as text.
void TXlsPrnCellMethod::SetValue(const QVariant &value)
{
    if (TSelectionMethod *m = Target())
        m->SetCellStr(2, value.toString());
}

QVariant TXlsPrnCellMethod::GetValue()
{
    TSelectionMethod *m = Target();
    return m ? QVariant(m->GetCellStr(2)) : QVariant();
}

void TXlsPrnCellMethod::SetText(const QString &text)
{
    TSelectionMethod *m = Target();
    if (!m)
        return;
    // The type is set before the string, so 007 arrives in cells already marked as text. One
    // leading apostrophe is taken off, so '007 is stored as 007 and a second apostrophe would
    // stay.
    m->SetCellByte(2, CellCode::DtText);
    m->SetCellStr(2, text.startsWith(QLatin1Char('\'')) ? text.mid(1) : text);
}

QString TXlsPrnCellMethod::GetText()
{
    TSelectionMethod *m = Target();
    return m ? m->GetCellStr(2) : QString();
}

void TXlsPrnCellMethod::SetDataType(int type)
{
    if (TSelectionMethod *m = Target())
        m->SetCellByte(2, uint8_t(type));
}

// Without a range the answer is -1, which no stored type can equal, as the type is an unsigned
// byte.
int TXlsPrnCellMethod::GetDataType()
{
    TSelectionMethod *m = Target();
    return m ? m->GetCellByte(2) : -1;
}

void TXlsPrnCellMethod::SetRoundKind(int kind)
{
    if (TSelectionMethod *m = Target())
        m->SetCellInt(4, RoundKindToIndex(uint8_t(kind)));
}

void TXlsPrnCellMethod::SetRoundDigits(int digits)
{
    if (TSelectionMethod *m = Target())
        m->SetCellInt(5, digits);
}

// An empty formula is ignored and does not clear the cells. Any other gets an equals sign and a
// space in front: A1+B1 is stored as = A1+B1.
void TXlsPrnCellMethod::SetFormula(const QString &formula, const QString &)
{
    if (formula.isEmpty())
        return;
    if (TSelectionMethod *m = Target())
        m->SetCellStr(4, QStringLiteral("= ") + formula);
}

// ---- cell object

TXlsPrnCell::TXlsPrnCell(TXlsPrnSheet *sheets)
    : TXlsCell(sheets)
{
    SetMethod(std::make_unique<TXlsPrnCellMethod>(this));
}

TXlsPrnSheet *TXlsPrnCell::PrnSheets() const
{
    return static_cast<TXlsPrnSheet *>(Sheets());
}

// Returns the cell object's one method, moved to the new range. A pointer kept from an earlier
// call is the same object and follows the move, so finish with one range before addressing the
// next.
TXlsCellMethod *TXlsPrnCell::RangeByRef(const QString &ref)
{
    Method()->SetRef(ref);
    return Method();
}

// Goes through the text reference so that the limits, the growing of the sheet and the widening
// over merged areas in SetRef apply here too.
TXlsCellMethod *TXlsPrnCell::Cells(int col, int row)
{
    CheckCellRef(col, row);
    return RangeByRef(XlsCellRef(col, row));
}

// A right or bottom of 0 or less means the single cell at left and top. Otherwise 2, 3, 4, 5
// becomes B3:D5.
TXlsCellMethod *TXlsPrnCell::Range(int left, int top, int right, int bottom)
{
    CheckCellRef(left, top);
    if (right <= 0 || bottom <= 0)
        return Cells(left, top);
    return RangeByRef(XlsCellRef(left, top) + QStringLiteral(":") + XlsCellRef(right, bottom));
}

// ---- sheet list

TXlsPrnSheet::TXlsPrnSheet(TXlsPrnBook *book, TXlsPrnBookInfo *info)
    : TXlsSheetList(book)
    , m_info(info)
{
    SetMethod(std::make_unique<TXlsPrnSheetMethod>(this));
    SetCells(std::make_unique<TXlsPrnCell>(this));
}

TXlsPrnSheet::~TXlsPrnSheet() = default;

// Refuses a name already in the list, and does nothing before CreateBook has made the grid book.
bool TXlsPrnSheet::AddSheet(const QString &name, int)
{
    if (IndexOfSheet(name) >= 0 || !m_info || !m_info->GridBook)
        return false;
    TBook *book = m_info->GridBook.get();
    TSheet *sheet = book->GetSheet(book->AddSheet(name));
    // Values are shown as they print, and a formula error is the page's, not a message.
    sheet->AutoCalc = 1;
    sheet->ErrorMessages = 0;
    // The record only points to the sheet, which the grid book owns; the record must therefore not
    // outlive that book.
    TXlsPrnSheetInfo *info = SheetAt(AddSheetInfo());
    info->Sheet = sheet;
    info->Name = name;
    info->PrintSheet = true;
    return true;
}

// There is no file to read names from, so the list is simply emptied. CreateBook depends on this
// to drop records before their grid book goes.
void TXlsPrnSheet::LoadSheetNames()
{
    ForgetSheets();
}

// Nothing is removed: the answer is the sheet's index, and its pages still print.
int TXlsPrnSheet::DeleteSheet(const QString &name)
{
    return IndexOfSheet(name);
}

// ---- book

TXlsPrnBook::TXlsPrnBook(QObject *owner)
    : TXlsBookList(owner)
{
    SetMethod(std::make_unique<TXlsPrnBookMethod>(this));
}

TXlsPrnBook::~TXlsPrnBook()
{
    Clear();
}

// The sheet list is given the record's address, which stays the same when the unique_ptr is moved
// into Add.
int TXlsPrnBook::AddBookInfo()
{
    auto info = std::make_unique<TXlsPrnBookInfo>();
    info->Sheets = std::make_unique<TXlsPrnSheet>(this, info.get());
    return Add(std::move(info));
}

// A book that is already open under this name keeps its grid book and sheets, so a second call
// adds to it. A new one, or one not marked open, starts with an empty grid book.
int TXlsPrnBook::CreateBook(const QString &fileName, int version, int)
{
    int index = IndexOfBook(fileName);
    if (index < 0)
        index = AddBookInfo();
    TXlsPrnBookInfo *info = BookAt(index);
    if (!info->GridBook || !info->Open) {
        // The sheet records of a grid book that goes would point at freed sheets.
        info->Sheets->LoadSheetNames();
        info->GridBook = std::make_unique<TBook>();
    }
    info->Open = 1;
    info->Version = version;
    info->FileName = fileName;
    info->ReadOnly = 0;
    return index;
}

int TXlsPrnBook::ReadBook(const QString &fileName)
{
    return IndexOfBook(fileName);
}

int TXlsPrnBook::OpenBook(const QString &fileName, const QString &)
{
    return IndexOfBook(fileName);
}

// Makes the book current and keeps it with all its sheets, since its pages are still to be
// collected.
int TXlsPrnBook::CloseBook(const QString &fileName, bool)
{
    const int index = IndexOfBook(fileName);
    if (index >= 0)
        SetCurrent(index);
    return index;
}

int TXlsPrnBook::SaveBook(const QString &fileName)
{
    return IndexOfBook(fileName);
}

// Finds the sheet again from the indexes Pages stored, so these hold only while no book or sheet
// is added before it or removed. An unknown book gives null.
TXlsPrnSheetInfo *TXlsPrnBook::SheetAt(const TPrnPage &page) const
{
    const TXlsPrnBookInfo *info = BookAt(page.BookIndex);
    return info ? static_cast<TXlsPrnSheet *>(info->Sheets.get())->SheetAt(page.SheetIndex)
                : nullptr;
}

// Lists the pages by book, then by sheet, then in the grid's own order. If the first sheet of the
// first book makes two pages and the second makes one, the index pairs are 0 0, 0 0 and 0 1.
std::vector<TPrnPage> TXlsPrnBook::Pages() const
{
    std::vector<TPrnPage> pages;
    for (int b = 0; b < Count(); ++b) {
        const auto *sheets = static_cast<const TXlsPrnSheet *>(BookAt(b)->Sheets.get());
        for (int s = 0; s < sheets->Count(); ++s) {
            TSheet *grid = sheets->SheetAt(s)->Sheet;
            if (!grid)
                continue;
            // Called for its effect, as the answer is dropped: the pages have to be made before
            // PageAreas is read.
            grid->GetPages();
            for (const TGridRect &rect : grid->PageAreas())
                pages.push_back({b, s, rect});
        }
    }
    return pages;
}

} // namespace zq
