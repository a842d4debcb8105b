/*
 * Keeps workbooks in memory and lets book, sheet and cell method objects edit them; a file is
 * written when CloseBook is called with save set and hands the model to WriteFile. A book record
 * owns its model and its sheet list, and the sheet records point into that model, so the records
 * must go before the model does. Sheet methods act on the current sheet, looked up at each call.
 * Cell methods act on the rectangle last set through SetRef or SetPos, so a range has to be chosen
 * first. Books read from disk come in as plain text cells and are marked Foreign, which bars them
 * from being written back.
 */
#include "output/workbook/XlsFileBook.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "sheetgrid/ImportFile.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace zq {

namespace {

// AddSheet throws once the list holds this many, so sheet 1023 is the last one that goes in.
constexpr int kMaxSheets = 1023;

QString NumberText(double value)
{
    return BookNumberText(value);
}

} // namespace

TXlsFileBookInfo::TXlsFileBookInfo() = default;
TXlsFileBookInfo::~TXlsFileBookInfo()
{
    // The sheet records point into the model: they go first.
    Sheets.reset();
}

// ---- book method

int TXlsFileBookMethod::GetErrorNo()
{
    return Owner()->ErrorNo();
}

QString TXlsFileBookMethod::GetErrorMessage(bool wanted)
{
    return wanted ? Owner()->ErrorMessage() : QString();
}

// ---- sheet method

TXlsFileSheetMethod::TXlsFileSheetMethod(TXlsFileSheet *sheets)
    : TXlsSheetMethod(sheets)
{
}

TXlsFileSheet *TXlsFileSheetMethod::Owner() const
{
    // The cast holds because the constructor accepts nothing but a TXlsFileSheet.
    return static_cast<TXlsFileSheet *>(Sheets());
}

// Throws when no sheet is selected or the record has no model sheet, so the setters below can use
// the reference without a check of their own.
TXlsModelSheet &TXlsFileSheetMethod::Current() const
{
    TXlsFileSheetInfo *info = Owner()->CurrentSheet();
    if (!info || !info->Sheet)
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    return *info->Sheet;
}

void TXlsFileSheetMethod::SetName(const QString &name)
{
    // The name goes through MakeSheetName and into the model sheet. The Name in the sheet record
    // is left as AddSheet stored it, so the two can differ.
    Current().Name = MakeSheetName(name);
}

// The font of the sheet's cells; the book's Normal style takes the last one set.
void TXlsFileSheetMethod::SetDefaultFontName(const QString &name)
{
    // A missing current sheet is no error here: the book's default font then changes alone.
    if (TXlsFileSheetInfo *info = Owner()->CurrentSheet(); info && info->Sheet)
        info->Sheet->DefaultFontName = name;
    Owner()->Info()->Model->DefaultFontName = name;
}

void TXlsFileSheetMethod::SetDefaultFontSize(double size)
{
    // A size of zero or less is ignored, and both the sheet and the book keep the size they had.
    if (size <= 0)
        return;
    if (TXlsFileSheetInfo *info = Owner()->CurrentSheet(); info && info->Sheet)
        info->Sheet->DefaultFontSize = size;
    Owner()->Info()->Model->DefaultFontSize = size;
}

void TXlsFileSheetMethod::SetColumnWidth(int col, double width)
{
    // Columns count from 1, and the upper bound comes from the book's own limits, which differ by
    // file kind.
    if (col < 1 || col > Owner()->FileBook()->Limits().Cols)
        throw EXlsBookError(QStringLiteral("列参照エラー"));
    // A width outside the range is pulled to the nearer end rather than refused: 300 is stored as
    // 255, and -1 as 0.
    Current().ColWidths[col] = std::clamp(width, 0.0, 255.0);
}

void TXlsFileSheetMethod::SetRowHeight(int row, double height)
{
    if (row < 1 || row > Owner()->FileBook()->Limits().Rows)
        throw EXlsBookError(QStringLiteral("行参照エラー"));
    // Heights are clamped in the same way as widths, with 409 as the upper end.
    Current().RowHeights[row] = std::clamp(height, 0.0, 409.0);
}

void TXlsFileSheetMethod::SetGridlines(bool visible)
{
    Current().Gridlines = visible;
}

void TXlsFileSheetMethod::FitToPages(int wide, int tall)
{
    // While writing is suppressed the call is dropped without an error and the sheet keeps its
    // earlier fit.
    if (Owner()->FileBook()->Suppressed())
        return;
    // A negative page count is stored as 0.
    Current().FitWide = std::max(0, wide);
    Current().FitTall = std::max(0, tall);
}

void TXlsFileSheetMethod::SetCenterHorizontally(bool value)
{
    Current().CenterHorizontally = value;
}

void TXlsFileSheetMethod::SetPart(bool header, int part, const QString &text)
{
    // The part must be 0 for left, 1 for centre or 2 for right, the order in which SetHeader and
    // SetFooter fill the same arrays.
    TXlsModelSheet &s = Current();
    (header ? s.Header : s.Footer)[size_t(part)] = text;
}

void TXlsFileSheetMethod::SetHeader(const QString &left, const QString &center,
                                    const QString &right)
{
    Current().Header = {left, center, right};
}

void TXlsFileSheetMethod::SetFooter(const QString &left, const QString &center,
                                    const QString &right)
{
    Current().Footer = {left, center, right};
}

namespace {

// "$1:$3" (rows) or "$A:$C" (columns) as a first and last number; none when it is neither.
std::optional<std::pair<int, int>> TitleSpan(const QString &text, bool rows)
{
    // The dollar signs and the second half are optional, so "3" and "$A" match too. Each pattern
    // takes one kind of reference, so a mixed "$A:$3" fits neither.
    static const QRegularExpression rowRef(QStringLiteral("^\\$?(\\d+)(?::\\$?(\\d+))?$"));
    static const QRegularExpression colRef(
        QStringLiteral("^\\$?([A-Za-z]{1,3})(?::\\$?([A-Za-z]{1,3}))?$"));
    const QRegularExpressionMatch m = (rows ? rowRef : colRef).match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // A row number too large for an int comes back from toInt as 0, which the range check below
    // turns away.
    const auto number = [rows](const QString &part) {
        return rows ? part.toInt() : XlsColumnNumber(part.toUpper());
    };
    const int first = number(m.captured(1));
    // A reference without a colon is a span of one: "$2" gives 2 and 2.
    const int last = m.captured(2).isEmpty() ? first : number(m.captured(2));
    // A reversed span such as "3:1" is refused, not swapped; the caller then clears the titles.
    if (first < 1 || last < first)
        return std::nullopt;
    return std::pair{first, last};
}

} // namespace

void TXlsFileSheetMethod::SetPrintTitleRows(const QString &rows)
{
    const auto span = TitleSpan(rows, true);
    // The fields run left, top, right, bottom. "$1:$3" becomes {-1, 1, -1, 3}, with -1 in the
    // unused column fields. Text that is no row span gives four times -1, which removes earlier
    // title rows.
    Current().TitleRows =
        span ? TGridRect{-1, span->first, -1, span->second} : TGridRect{-1, -1, -1, -1};
}

void TXlsFileSheetMethod::SetPrintTitleColumns(const QString &cols)
{
    const auto span = TitleSpan(cols, false);
    // The mirror of the title rows: "$A:$C" becomes {1, -1, 3, -1}, and text that is no column
    // span clears the setting.
    Current().TitleCols =
        span ? TGridRect{span->first, -1, span->second, -1} : TGridRect{-1, -1, -1, -1};
}

void TXlsFileSheetMethod::SetPrintArea(const QString &ref)
{
    if (Owner()->FileBook()->Suppressed())
        return;
    TGridRect r = ParseRangeRef(ref);
    // Whole columns ("B:M") cover every row of the sheet.
    if (r.Left >= 1 && r.Top < 1) {
        // In "B:M" the columns are 2 to 13 and no row is given, so the area runs from row 1 to the
        // last row of this book's file kind.
        r.Top = 1;
        r.Bottom = Owner()->FileBook()->Limits().Rows;
    }
    // A negative right or bottom means that the reference had no second corner there; the start is
    // used, so a single cell becomes an area of one cell.
    if (r.Right < 0)
        r.Right = r.Left;
    if (r.Bottom < 0)
        r.Bottom = r.Top;
    Current().PrintArea = r;
}

bool TXlsFileSheetMethod::ActivateSheet(int index)
{
    Owner()->SetCurrent(index);
    return true;
}

void TXlsFileSheetMethod::RestoreCurrent()
{
    Owner()->RestoreCurrent();
}

void TXlsFileSheetMethod::PageSetup(int paper, int zoom, int orientation, double headerMargin,
                                    double footerMargin)
{
    TXlsFileSheet *owner = Owner();
    // The sheet list keeps the last paper, zoom and orientation beside the copies in the sheet.
    // This happens before Current is called, which throws when no sheet is selected.
    owner->Paper = paper;
    owner->Zoom = zoom;
    owner->Orientation = orientation;
    TXlsModelSheet &s = Current();
    s.Paper = paper;
    s.Zoom = zoom;
    s.Orientation = orientation;
    // Whole millimetres, the fraction cut off; a negative margin leaves the default.
    if (headerMargin >= 0)
        s.Margins[4] = double(int(headerMargin));
    if (footerMargin >= 0)
        s.Margins[5] = double(int(footerMargin));
}

void TXlsFileSheetMethod::SetMargins(const std::vector<int> &values)
{
    TXlsModelSheet &s = Current();
    // Entries that are missing or negative leave their margin as it was, and entries past the
    // sixth are ignored. Places 4 and 5 are the header and footer margins that PageSetup also
    // sets, so the later call wins.
    for (size_t i = 0; i < 6; ++i)
        if (i < values.size() && values[i] >= 0)
            s.Margins[i] = values[i];
}

void TXlsFileSheetMethod::SetPageOrder(int order)
{
    Current().PageOrder = order;
}

void TXlsFileSheetMethod::Protect(const QString &password, int)
{
    Current().Protected = true;
    Current().Password = password;
}

void TXlsFileSheetMethod::Unprotect(const QString &)
{
    Current().Protected = false;
    // The password goes together with the flag, so an unprotected sheet does not carry an old one.
    Current().Password.clear();
}

// ---- cell method

TXlsFileCellMethod::TXlsFileCellMethod(TXlsFileCell *cell)
    : TXlsCellMethod(cell)
{
}

TXlsFileSheet *TXlsFileCellMethod::Owner() const
{
    return static_cast<TXlsFileSheet *>(Cell()->Sheets());
}

TXlsModelSheet &TXlsFileCellMethod::Sheet() const
{
    TXlsFileSheetInfo *info = Owner()->CurrentSheet();
    if (!info || !info->Sheet)
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    return *info->Sheet;
}

TXlsModelBook &TXlsFileCellMethod::Model() const
{
    // Looked up at each call because CreateBook and LoadBook put a new model into an existing
    // record; a kept reference would then point at a destroyed one.
    return *Owner()->Info()->Model;
}

void TXlsFileCellMethod::SetRef(const QString &ref)
{
    const TGridRect r = ParseRangeRef(ref);
    // The parsed reference counts from 1 and SetPos from 0, so "B2:C4" is passed on as 1, 1, 2, 3.
    // A missing second corner stays negative and goes on as -1.
    SetPos(r.Left - 1, r.Top - 1, r.Right < 0 ? -1 : r.Right - 1, r.Bottom < 0 ? -1 : r.Bottom - 1);
}

// Takes positions counted from 0 and stores a rectangle counted from 1, with its corners in order,
// which the loops over m_rect rely on.
void TXlsFileCellMethod::SetPos(int col1, int row1, int col2, int row2)
{
    if (col1 < 0 || row1 < 0)
        throw EXlsBookError(QString::fromUtf16(kCellRefError));
    // A negative end repeats the start. For (2, 0, 0, -1) this gives {3, 1, 1, 1}, and the swap
    // below makes it {1, 1, 3, 1}, that is A1:C1.
    TGridRect r{col1 + 1, row1 + 1, col2 < 0 ? col1 + 1 : col2 + 1, row2 < 0 ? row1 + 1 : row2 + 1};
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    const TXlsFileLimits &limits = Owner()->FileBook()->Limits();
    // After the swaps the right and bottom are the largest values, so testing these two is enough.
    // The member is assigned afterwards, so a refused position leaves the former range in force.
    if (r.Right > limits.Cols || r.Bottom > limits.Rows)
        throw EXlsFileError(Owner()->FileBook()->OutsideSheetText(r.Right, r.Bottom));
    m_rect = r;
}

// Applies a change to the format of each cell in the range. A cell holds a number into the book's
// list of formats, and a nonzero key lets the book remember which number a change leads to, so
// that a run of like cells needs one look-up. The key must name the change completely, because a
// remembered answer skips the change function; a change that depends on the cell's position has to
// pass 0.
template <typename F> void TXlsFileCellMethod::Format(F change, uint64_t key)
{
    TXlsModelSheet &s = Sheet();
    TXlsModelBook &book = Model();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            // Cell makes the cell when it is not there yet, so formatting an empty range adds
            // cells to the model.
            TXlsModelCell &cell = s.Cell(row, col);
            if (key != 0)
                if (const int known = book.ChangedFormat(cell.Format, key); known >= 0) {
                    cell.Format = known;
                    continue;
                }
            const TXlsCellFormat &was = book.Format(cell.Format);
            // The change is made on a copy, because other cells may share the format under the
            // same number.
            TXlsCellFormat f = was;
            change(f, row, col);
            // A property set again as it stands needs no look-up.
            const int to = f == was ? cell.Format : book.AddFormat(f);
            // This has to come before the cell takes its new number: the answer is remembered
            // under the old one, which is what ChangedFormat is asked with.
            if (key != 0)
                book.NoteChangedFormat(cell.Format, key, to);
            cell.Format = to;
        }
}

namespace {
// The kinds of change a key names: the kind in the high bits, the value below.
enum TChangeKind : uint64_t { ckHAlign = 1, ckVAlign, ckWrap, ckSide };
// The kinds start at 1, so a key is never 0, the value that turns remembering off. Wrapping
// switched on gives 3 << 32 | 1, or 12884901889.
uint64_t ChangeKey(TChangeKind kind, uint32_t value)
{
    return uint64_t(kind) << 32 | value;
}
// RGB(r, g, b) (red in the low byte) as 0xRRGGBB.
int32_t RgbOf(int32_t rgb)
{
    // Swaps the outer bytes and leaves green in place: 0x332211 becomes 0x112233.
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}
} // namespace

void TXlsFileCellMethod::SetNumberFormat(const QString &format)
{
    // No key is passed here, nor by the font setters, so each cell of the range goes through the
    // full comparison and look-up.
    Format([&](TXlsCellFormat &f, int, int) { f.NumFormat = format; });
}

void TXlsFileCellMethod::SetFontName(const QString &name)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontName = name; });
}

void TXlsFileCellMethod::SetFontSize(double size)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontSize = std::clamp(size, 0.0, 409.0); });
}

void TXlsFileCellMethod::SetFontColor(int color)
{
    Format([&](TXlsCellFormat &f, int, int) { f.FontColor = uint8_t(XlsColorCode(color)); });
}

void TXlsFileCellMethod::SetFontStyle(int style)
{
    // The mask keeps the five lowest bits of the style; SetCharactersFontStyle applies the same
    // mask to its runs.
    Format([&](TXlsCellFormat &f, int, int) { f.FontStyle = uint8_t(style & 31); });
}

void TXlsFileCellMethod::SetCharactersFontStyle(int start, int length, int style)
{
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            // FindCell does not add cells, so gaps in the range stay gaps. Numbers and formulas
            // are passed over, since runs count the characters of a plain text.
            const TXlsModelCell *cell = s.FindCell(row, col);
            if (!cell || cell->Kind != TXlsModelCell::cText)
                continue;
            const int size = int(cell->Text.size());
            // The start counts from 1, while first counts from 0 and end is one past the last
            // character. Start 3 with length 2 gives first 2 and end 4. The sum is done in 64
            // bits, so a very large length cannot overflow before it is cut to the text's size.
            const int first = std::max(start, 1) - 1;
            const int end = int(std::min<qint64>(qint64(start) + length - 1, size));
            // Nothing of the text is covered, for instance with length 0 or a start past its end.
            if (first >= end)
                continue;
            if (first == 0 && end == size) {
                // The whole text: the cell's own font style.
                s.TextRuns.erase({row, col});
                // SetFontStyle works on the whole of m_rect, so the range is narrowed to this cell
                // for the call. It must be put back before the loops go on, because their bounds
                // read m_rect again.
                const TGridRect all = m_rect;
                m_rect = {col, row, col, row};
                SetFontStyle(style);
                m_rect = all;
                continue;
            }
            std::vector<TXlsTextRun> &runs = s.TextRuns[{row, col}];
            // A later style of the same characters replaces the earlier one there.
            std::vector<TXlsTextRun> kept;
            // Cuts the new stretch out of each old run and keeps what sticks out on either side.
            // An old run at 0 of length 10 and a new stretch from 3 to 5 leave {0, 3} and {5, 5},
            // between which the new {3, 2} fits. A run wholly inside the stretch disappears.
            for (const TXlsTextRun &r : runs) {
                if (r.Start < first)
                    kept.push_back(
                        {r.Start, std::min(r.Start + r.Length, first) - r.Start, r.FontStyle});
                if (r.Start + r.Length > end) {
                    const int from = std::max(r.Start, end);
                    kept.push_back({from, r.Start + r.Length - from, r.FontStyle});
                }
            }
            kept.push_back({first, end - first, uint8_t(style & 31)});
            // The new run was added at the end, so sorting puts the runs back in order of their
            // start.
            std::sort(kept.begin(), kept.end(),
                      [](const TXlsTextRun &a, const TXlsTextRun &b) { return a.Start < b.Start; });
            runs = std::move(kept);
        }
}

// Drops the character styles of the cells in the range. SetText, SetDouble and SetFormula call it
// before they replace the content, since the runs count characters of the old text and would fall
// on the wrong ones in the new.
void TXlsFileCellMethod::ForgetRuns() const
{
    TXlsModelSheet &s = Sheet();
    if (s.TextRuns.empty())
        return;
    const TGridRect r = m_rect;
    std::erase_if(s.TextRuns, [&](const auto &item) {
        const auto [row, col] = item.first;
        return row >= r.Top && row <= r.Bottom && col >= r.Left && col <= r.Right;
    });
}

void TXlsFileCellMethod::SetUnderline(int underline)
{
    Format(
        [&](TXlsCellFormat &f, int, int) { f.Underline = uint8_t(std::clamp(underline, 0, 2)); });
}

void TXlsFileCellMethod::SetPattern(int pattern)
{
    const int code = LineCodeOf(pattern);
    // A code above 18 is stored as 0.
    Format([&](TXlsCellFormat &f, int, int) { f.Pattern = uint8_t(code <= 18 ? code : 0); });
}

void TXlsFileCellMethod::SetBackColor(int color)
{
    Format([&](TXlsCellFormat &f, int, int) {
        f.BackColor = uint8_t(XlsColorCode(color));
        // Drops the exact colour an earlier SetBackRGB may have left, which would otherwise
        // disagree with the new colour code.
        f.BackRgb = -1;
    });
}

void TXlsFileCellMethod::SetBackRGB(int32_t rgb)
{
    // Both forms are stored: a colour code for the limited palette, and the exact colour beside
    // it. They are worked out once, outside the loop over the cells.
    const int code = XlsColorCodeOfRgb(rgb);
    const int32_t exact = RgbOf(rgb);
    Format([&](TXlsCellFormat &f, int, int) {
        f.BackColor = uint8_t(code);
        f.BackRgb = exact;
    });
}

void TXlsFileCellMethod::SetPatternRGB(int32_t rgb)
{
    const int code = XlsColorCodeOfRgb(rgb);
    const int32_t exact = RgbOf(rgb);
    Format([&](TXlsCellFormat &f, int, int) {
        f.PatternColor = uint8_t(code);
        f.PatternRgb = exact;
    });
}

void TXlsFileCellMethod::SetHAlign(int align)
{
    // The book's codes 20-27 are the library's alignments 0-7.
    const int a = align >= 20 && align <= 27 ? align - 20 : 0;
    // Code 22 is stored as 2, and a code outside 20 to 27 as 0. The key carries the stored number,
    // so codes that end up alike share one remembered answer.
    Format([&](TXlsCellFormat &f, int, int) { f.HAlign = uint8_t(a); },
           ChangeKey(ckHAlign, uint32_t(a)));
}

void TXlsFileCellMethod::SetVAlign(int align)
{
    // Top, centre, bottom, justify, distributed, counted from the book's code of the top.
    static const uint8_t codes[] = {8, 10, 9, 11, 12};
    // The distance from this book's own code for the top picks the entry: a distance of 2 is the
    // bottom, stored as 9. A distance outside 0 to 4 is stored as 0.
    const int n = align - Owner()->FileBook()->VAlignTop().toInt();
    const uint8_t a = n >= 0 && n <= 4 ? codes[n] : 0;
    Format([&](TXlsCellFormat &f, int, int) { f.VAlign = a; }, ChangeKey(ckVAlign, a));
}

void TXlsFileCellMethod::SetTextTurn(int turn)
{
    // Angles run from -90 to 90, and 255 is let through as a special value. Other numbers are
    // ignored and the earlier rotation stays.
    if ((turn < -90 || turn > 90) && turn != 255)
        return;
    Format([&](TXlsCellFormat &f, int, int) { f.Rotation = int16_t(turn); });
}

void TXlsFileCellMethod::SetWrapText(bool on)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Wrap = on; }, ChangeKey(ckWrap, on ? 1 : 0));
}

void TXlsFileCellMethod::SetShrinkToFit(bool on)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Shrink = on; });
}

void TXlsFileCellMethod::SetIndent(int level)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Indent = uint8_t(std::clamp(level, 0, 15)); });
}

void TXlsFileCellMethod::SetSide(int side, int line, int color, bool outline)
{
    const uint32_t value = XlsLineValue(line, color);
    // The packed value has the line style in its top byte and the colour code in its lowest:
    // 0x02000008 gives style 2 and colour 8.
    const uint8_t style = uint8_t(value >> 24), code = uint8_t(value);
    const TGridRect r = m_rect;
    // The same for every cell, unless only the outline's cells take it.
    const bool everyCell = !outline || (r.Left == r.Right && r.Top == r.Bottom);
    // When the cells all change alike, the key packs side, style and colour: side 3, style 2 and
    // colour 8 give 0x30208. With an outline over several cells the result depends on the
    // position, so the key is 0; a remembered answer from an edge cell would otherwise put the
    // line on inner cells of the same format.
    Format(
        [&](TXlsCellFormat &f, int row, int col) {
            // This order fixes the side numbers: 0 top, 1 bottom, 2 left, 3 right. For an outline
            // of B2:D4, side 0 touches row 2 alone.
            const bool edge[4] = {row == r.Top, row == r.Bottom, col == r.Left, col == r.Right};
            if (outline && !edge[side])
                return;
            f.Border[size_t(side)] = style;
            f.BorderColor[size_t(side)] = code;
        },
        everyCell ? ChangeKey(ckSide, uint32_t(side) << 16 | uint32_t(style) << 8 | code) : 0);
}

void TXlsFileCellMethod::SetLocked(bool locked)
{
    Format([&](TXlsCellFormat &f, int, int) { f.Locked = locked; });
}

void TXlsFileCellMethod::SetValidation(const TXlsValidation &rule)
{
    if (Owner()->FileBook()->Suppressed())
        return;
    auto &rules = Sheet().Validations;
    const TGridRect r = m_rect;
    // A rule that overlaps the new range goes as a whole, even if a single cell is shared: setting
    // A5 removes a rule on A1:A10. The rules kept therefore do not overlap.
    std::erase_if(rules, [&](const auto &v) {
        const TGridRect &m = v.first;
        return m.Left <= r.Right && r.Left <= m.Right && m.Top <= r.Bottom && r.Top <= m.Bottom;
    });
    rules.emplace_back(r, rule);
}

void TXlsFileCellMethod::AddFormatCondition(const TXlsFormatCondition &condition)
{
    if (condition.Formula.isEmpty())
        return;
    // Conditions add up: unlike a validation, a new one does not remove those already on the same
    // cells.
    Sheet().Conditions.emplace_back(m_rect, condition);
}

void TXlsFileCellMethod::SetDiagonal(int bit, int line, int color)
{
    const uint32_t value = XlsLineValue(line, color);
    const uint8_t style = uint8_t(value >> 24), code = uint8_t(value);
    Format([&](TXlsCellFormat &f, int, int) {
        // The bit selects a diagonal. With DiagType 1, setting bit 2 gives 3, and line style 0 for
        // bit 2 leads back to 1. Style and colour are shared by the diagonals, so clearing one
        // leaves them as they are for the other.
        f.DiagType = style ? uint8_t(f.DiagType | bit) : uint8_t(f.DiagType & ~bit);
        if (style) {
            f.DiagStyle = style;
            f.DiagColor = code;
        }
    });
}

void TXlsFileCellMethod::SetBox(int, int line, int color)
{
    // Passing true for the outline draws the frame around the range and not around its cells; a
    // corner cell takes two of the sides.
    for (int side = 0; side < 4; ++side)
        SetSide(side, line, color, true);
}

void TXlsFileCellMethod::SetMerge(bool merge)
{
    TXlsModelSheet &s = Sheet();
    std::vector<TGridRect> &merges = s.Merges;
    const TGridRect r = m_rect;
    const auto overlaps = [&](const TGridRect &m) {
        return m.Left <= r.Right && r.Left <= m.Right && m.Top <= r.Bottom && r.Top <= m.Bottom;
    };
    // A merge replaces those it overlaps; the spreadsheet refuses overlapping merges. Merges
    // stay in order of their top rows, so only those starting near this one are looked at.
    const auto byTop = [](int top, const TGridRect &m) { return top < m.Top; };
    // Merges that start below the range cannot touch it, so the search ends before them.
    auto end = std::upper_bound(merges.begin(), merges.end(), r.Bottom, byTop);
    // MergeRows is the largest bottom minus top among the merges inserted so far. With a top row
    // of 10 and MergeRows 3 the search starts at row 7: a merge starting in row 6 ends by row 9
    // and cannot reach the range.
    auto begin = std::upper_bound(merges.begin(), end, r.Top - s.MergeRows - 1, byTop);
    merges.erase(std::remove_if(begin, end, overlaps), end);
    // With merge false, the removal above is the whole work. A range of one cell is not stored as
    // a merge either.
    if (merge && (r.Right > r.Left || r.Bottom > r.Top)) {
        merges.insert(std::upper_bound(merges.begin(), merges.end(), r.Top, byTop), r);
        // The value grows and is not lowered when merges are removed. Too large a value merely
        // widens the search, while one too small would let an overlapping merge slip through.
        s.MergeRows = std::max(s.MergeRows, r.Bottom - r.Top);
    }
}

void TXlsFileCellMethod::FreezePanes()
{
    TXlsModelSheet &sheet = Sheet();
    // The top left corner of the range is what counts here; the rest of it has no effect.
    sheet.FreezeRow = m_rect.Top;
    sheet.FreezeCol = m_rect.Left;
}

void TXlsFileCellMethod::Select()
{
    Sheet().Selection = m_rect;
}

void TXlsFileCellMethod::SetPageBreak(int code)
{
    TXlsModelSheet &s = Sheet();
    // The book's own code: the automation book answers the spreadsheet's, not 1.
    if (code == Owner()->FileBook()->PageBreakManual().toInt()) {
        // A break concerns both the row and the column of the range's top left cell, and a code
        // other than the manual one takes both away again.
        s.RowBreaks.insert(m_rect.Top);
        s.ColBreaks.insert(m_rect.Left);
    } else {
        s.RowBreaks.erase(m_rect.Top);
        s.ColBreaks.erase(m_rect.Left);
    }
}

void TXlsFileCellMethod::SetValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // Dates are stored as text in a fixed form, not as serial numbers, so GetValue gives back
        // a string for them.
        SetText(value.toDate().toString(QStringLiteral("yyyy/MM/dd")));
        return;
    case QMetaType::QDateTime:
        SetText(value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        // A Boolean is stored as a number too: true becomes 1 and false 0.
        SetDouble(value.toDouble());
        return;
    default:
        // An invalid value becomes an empty text, which empties the cells while their formats
        // stay.
        SetText(value.isValid() ? value.toString() : QString());
    }
}

QVariant TXlsFileCellMethod::GetValue()
{
    // Reading looks at the top left cell of the range, whereas the setters fill the whole range. A
    // cell not in the model answers with an invalid value.
    const TXlsModelCell *cell = Sheet().FindCell(m_rect.Top, m_rect.Left);
    if (!cell)
        return QVariant();
    switch (cell->Kind) {
    case TXlsModelCell::cNumber:
        return cell->Number;
    case TXlsModelCell::cText:
        return cell->Text.isEmpty() ? QVariant() : QVariant(cell->Text);
    case TXlsModelCell::cFormula: {
        bool ok = false;
        // A formula answers with its stored result: "12.5" comes back as the number 12.5, other
        // text as a string, and an empty result as an invalid value.
        const double v = cell->Value.toDouble(&ok);
        return ok ? QVariant(v) : cell->Value.isEmpty() ? QVariant() : QVariant(cell->Value);
    }
    default:
        return QVariant();
    }
}

void TXlsFileCellMethod::SetText(const QString &text)
{
    // A leading apostrophe only marks the text as text, as it does when typed into a cell.
    QString value = text.startsWith(u'\'') ? text.mid(1) : text;
    // Most texts have no line break: they are kept as they are, without a copy.
    if (value.contains(u'\r'))
        value = NormalizeToLF(value);
    // Checked after the apostrophe is cut and the line breaks are made single, and before anything
    // is changed, so a text that is too long leaves the cells and their character styles as they
    // were.
    const int limit = Owner()->FileBook()->Limits().Text;
    if (value.size() > limit)
        throw EXlsFileError(XlsFileErrorText(
            Owner()->Info()->FileName, QStringLiteral("セル %1 の文字列が %2 文字を超えています。")
                                           .arg(XlsCellRef(m_rect.Left, m_rect.Top))
                                           .arg(limit)));
    ForgetRuns();
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            // An empty text turns the cell into an empty one but keeps the cell itself, and with
            // it its format. A lone apostrophe ends up here as well.
            cell.Kind = value.isEmpty() ? TXlsModelCell::cEmpty : TXlsModelCell::cText;
            cell.Text = value;
            // Clears the result a former formula may have left behind.
            cell.Value.clear();
        }
}

QString TXlsFileCellMethod::GetText()
{
    const TXlsModelCell *cell = Sheet().FindCell(m_rect.Top, m_rect.Left);
    if (!cell)
        return QString();
    switch (cell->Kind) {
    case TXlsModelCell::cNumber:
        return NumberText(cell->Number);
    case TXlsModelCell::cText:
        return cell->Text;
    case TXlsModelCell::cFormula:
        // Gives the result of the formula; the formula itself is in the Text field.
        return cell->Value;
    default:
        return QString();
    }
}

void TXlsFileCellMethod::SetDouble(Extended value)
{
    ForgetRuns();
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            cell.Kind = TXlsModelCell::cNumber;
            // The number is kept as a double, so further digits an Extended may hold are lost
            // here.
            cell.Number = double(value);
            cell.Text.clear();
            cell.Value.clear();
        }
}

Extended TXlsFileCellMethod::GetDouble()
{
    const TXlsModelCell *cell = Sheet().FindCell(m_rect.Top, m_rect.Left);
    if (!cell)
        return 0;
    if (cell->Kind == TXlsModelCell::cNumber)
        return cell->Number;
    // For a formula the number comes from the result text, since Text holds the formula.
    return StrToFloatSafe(cell->Kind == TXlsModelCell::cFormula ? cell->Value : cell->Text);
}

void TXlsFileCellMethod::SetFormula(const QString &formula, const QString &valueText)
{
    // An empty formula is ignored, and the cells keep their content.
    if (formula.isEmpty())
        return;
    ForgetRuns();
    TXlsModelSheet &s = Sheet();
    for (int row = m_rect.Top; row <= m_rect.Bottom; ++row)
        for (int col = m_rect.Left; col <= m_rect.Right; ++col) {
            TXlsModelCell &cell = s.Cell(row, col);
            cell.Kind = TXlsModelCell::cFormula;
            // A formula cell uses both strings: Text for the formula and Value for its result. The
            // result is taken from the caller and not worked out here. Each cell of the range gets
            // the same formula, with no shifting of references.
            cell.Text = formula;
            cell.Value = valueText;
        }
}

void TXlsFileCellMethod::SetAddInFormula(const QString &, const QString &formula,
                                         const QString &valueText)
{
    // In a suppressed book the cells keep their former content, formula text and result alike.
    if (Owner()->FileBook()->Suppressed())
        return;
    SetFormula(formula, valueText);
}

// ---- cell

TXlsFileCell::TXlsFileCell(TXlsFileSheet *sheets)
    : TXlsCell(sheets)
{
    SetMethod(std::make_unique<TXlsFileCellMethod>(this));
}

// Moves the cell list's one method object to the new range and hands it out. A pointer from an
// earlier call is the same object, so it now acts on the new range too; finish with one range
// before asking for the next. Cells and Range work the same way.
TXlsCellMethod *TXlsFileCell::RangeByRef(const QString &ref)
{
    Method()->SetRef(ref);
    return Method();
}

TXlsCellMethod *TXlsFileCell::Cells(int col, int row)
{
    CheckCellRef(col, row);
    // Callers count from 1 and SetPos from 0; the two -1 values make it a single cell.
    Method()->SetPos(col - 1, row - 1, -1, -1);
    return Method();
}

TXlsCellMethod *TXlsFileCell::Range(int left, int top, int right, int bottom)
{
    CheckCellRef(left, top);
    // An end of 0 or -1 means that no second corner is given, so Range(2, 3, 0, 0) is the cell B3.
    // Smaller ends are an error.
    if (right < -1 || bottom < -1)
        throw EXlsBookError(QString::fromUtf16(kCellRefError));
    Method()->SetPos(left - 1, top - 1, right >= 1 ? right - 1 : -1, bottom >= 1 ? bottom - 1 : -1);
    return Method();
}

// ---- sheet list

TXlsFileSheet::TXlsFileSheet(TXlsFileBook *book, TXlsFileBookInfo *info)
    : TXlsSheetList(book)
    , m_info(info)
{
    SetMethod(std::make_unique<TXlsFileSheetMethod>(this));
    SetCells(std::make_unique<TXlsFileCell>(this));
}

TXlsFileSheet::~TXlsFileSheet() = default;

TXlsFileBook *TXlsFileSheet::FileBook() const
{
    return static_cast<TXlsFileBook *>(Book());
}

// Adds a sheet, makes it current and returns true. A name already in the list gives false and
// changes nothing.
bool TXlsFileSheet::AddSheet(const QString &name, int)
{
    if (IndexOfSheet(name) >= 0)
        return false;
    if (Count() >= kMaxSheets)
        throw EXlsBookError(QStringLiteral("シート数が限界を超えました。"));
    auto sheet = std::make_unique<TXlsModelSheet>();
    TXlsFileSheetInfo *info = SheetAt(AddSheetInfo());
    info->Name = name;
    // The record points at the sheet itself and not at its place in the vector, so the pointer
    // stays good when the vector grows.
    info->Sheet = sheet.get();
    m_info->Model->Sheets.push_back(std::move(sheet));
    // The record must be linked to its sheet and made current by now, because SetName reaches the
    // sheet through the current record and throws without one.
    Method()->ActivateSheet(Count() - 1);
    Method()->SetName(name);
    return true;
}

int TXlsFileSheet::GetSheetCount()
{
    // Counts the sheets of the model and not the records, so the number is right for a loaded book
    // whose records have not been built yet.
    return int(m_info->Model->Sheets.size());
}

void TXlsFileSheet::LoadSheetNames()
{
    // Builds the records anew from the model. LoadBook fills just the model and clears the
    // records, so this step links the two again.
    ForgetSheets();
    for (const auto &sheet : m_info->Model->Sheets) {
        TXlsFileSheetInfo *info = SheetAt(AddSheetInfo());
        info->Name = sheet->Name;
        info->Sheet = sheet.get();
    }
}

int TXlsFileSheet::DeleteSheet(const QString &name)
{
    const int index = IndexOfSheet(name);
    if (index < 0)
        return -1;
    // The pointer is taken before Delete drops the record that holds it; it then finds the sheet
    // to remove from the model.
    TXlsModelSheet *sheet = SheetAt(index)->Sheet;
    Delete(index);
    auto &sheets = m_info->Model->Sheets;
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(),
                                [&](const auto &s) { return s.get() == sheet; }),
                 sheets.end());
    // If the current index now lies past the end, no sheet is current, and later edits throw until
    // one is activated.
    if (CurrentIndex() >= Count())
        SetCurrent(-1);
    return index;
}

int TXlsFileSheet::GetUsedRange(int &col, int &row, int)
{
    const TXlsFileSheetInfo *info = CurrentSheet();
    // Without a current sheet the size is 0 by 0 and the answer 0, the same as for a sheet whose
    // used range has no columns.
    const auto [c, r] = info && info->Sheet ? info->Sheet->UsedRange() : std::pair{0, 0};
    col = c;
    row = r;
    return c > 0 ? 1 : 0;
}

TGridRect TXlsFileSheet::GetPrintArea()
{
    const TXlsFileSheetInfo *info = CurrentSheet();
    return info && info->Sheet ? info->Sheet->PrintArea : TGridRect{0, 0, 0, 0};
}

// ---- book

TXlsFileBook::TXlsFileBook(QObject *owner, TXlsKind kind)
    : TXlsBookList(owner)
    , m_kind(kind)
{
    SetMethod(std::make_unique<TXlsFileBookMethod>(this));
    SwapWriteSuppressed(kind, false);
}

QString TXlsFileBook::OutsideSheetText(int col, int row) const
{
    const TXlsFileBookInfo *info = BookAt(CurrentIndex());
    // With no current book the message goes out with an empty file name. The two caps keep the
    // cell reference in the text short and play no part in the limit check.
    return XlsFileErrorText(
        info ? info->FileName : QString(),
        QStringLiteral("セル %1 はシートの大きさ（%2 行、%3 列）を超えています。")
            .arg(XlsCellRef(std::min(col, 99999), std::min(row, 99999999)))
            .arg(Limits().Rows)
            .arg(Limits().Cols));
}

TXlsFileBook::~TXlsFileBook()
{
    // The books go while this object is still whole, since their sheet lists hold a pointer to it.
    Clear();
}

int TXlsFileBook::AddBookInfo()
{
    auto info = std::make_unique<TXlsFileBookInfo>();
    info->Model = std::make_unique<TXlsModelBook>();
    // The sheet list gets a plain pointer to the record that owns it. The record lies on the heap,
    // so moving the owning pointer into the list below does not change its address.
    info->Sheets = std::make_unique<TXlsFileSheet>(this, info.get());
    return Add(std::move(info));
}

bool TXlsFileBook::SetWriteSuppressed(bool value)
{
    return SwapWriteSuppressed(GetKind(), value);
}

int TXlsFileBook::CreateBook(const QString &fileName, int version, int)
{
    int index = IndexOfBook(fileName);
    // A book already open under this name is handed back as it is, content included. A closed
    // record of that name is used again.
    if (index >= 0 && BookAt(index)->Open)
        return index;
    if (index < 0)
        index = AddBookInfo();
    TXlsFileBookInfo *info = BookAt(index);
    // The sheet records point into the old model, so they are cleared before it is replaced.
    info->Sheets->Clear();
    info->Model = std::make_unique<TXlsModelBook>();
    info->Open = 1;
    info->Version = version;
    info->FileName = fileName;
    info->ReadOnly = 0;
    // Marks the book as made here, which allows CloseBook to write it.
    info->Foreign = false;
    return index;
}

// Reads the file at fileName but files the book under key, the name by which it is found later and
// which the record keeps as its file name. A failed read answers -1 and leaves error number 1 with
// its message.
int TXlsFileBook::LoadBook(const QString &fileName, const QString &key, bool readOnly)
{
    int index = IndexOfBook(key);
    if (index >= 0 && BookAt(index)->Open)
        return index;
    // The model is built apart from the list, so a read that fails halfway leaves the records as
    // they were.
    auto model = std::make_unique<TXlsModelBook>();
    try {
        const QStringList names = ReadBookSheetNames(fileName);
        for (int i = 0; i < names.size(); ++i) {
            auto sheet = std::make_unique<TXlsModelSheet>();
            sheet->Name = names[i];
            const TImportTable table = ReadBookSheet(fileName, i);
            for (size_t r = 0; r < table.Rows.size(); ++r)
                for (int c = 0; c < table.Rows[r].size(); ++c)
                    if (!table.Rows[r][c].isEmpty()) {
                        // The table counts from 0 and the sheet from 1: the third entry of the
                        // first row goes to row 1, column 3. Empty entries make no cell, and the
                        // others are stored as text, numbers included.
                        TXlsModelCell &cell = sheet->Cell(int(r) + 1, c + 1);
                        cell.Kind = TXlsModelCell::cText;
                        cell.Text = table.Rows[r][c];
                    }
            model->Sheets.push_back(std::move(sheet));
        }
    } catch (const EZQError &e) {
        m_errorNo = 1;
        m_errorMessage = e.Message();
        return -1;
    }
    if (index < 0)
        index = AddBookInfo();
    TXlsFileBookInfo *info = BookAt(index);
    info->Sheets->Clear();
    info->Model = std::move(model);
    info->Open = 1;
    info->Version = ReadVersion();
    info->FileName = key;
    info->ReadOnly = readOnly ? 1 : 0;
    // CloseBook refuses to save a book with this mark.
    info->Foreign = true;
    return index;
}

int TXlsFileBook::ReadBook(const QString &fileName)
{
    return LoadBook(fileName, fileName, true);
}

int TXlsFileBook::OpenBook(const QString &fileName, const QString &saveName)
{
    // The book is read from one path and known by the other, so later calls have to use saveName
    // to find it.
    return LoadBook(fileName, saveName, false);
}

int TXlsFileBook::CloseBook(const QString &fileName, bool save)
{
    const int index = IndexOfBook(fileName);
    if (index < 0)
        return -1;
    TXlsFileBookInfo *info = BookAt(index);
    // A book that cannot be selected or is not open needs no closing; its index is answered and
    // nothing is written or deleted.
    if (!Method()->SelectBook(index) || !info->Open)
        return index;
    if (save) {
        // Closing is often the last act of a job and runs from clean-up code, so a failure is
        // answered with -1 and its message kept for GetErrorMessage; the book stays open.
        // A book another program made holds more than the model keeps: writing it back would
        // lose its formats, formulas and pictures without a word.
        if (info->Foreign) {
            m_errorNo = 2;
            m_errorMessage = XlsFileErrorText(
                info->FileName,
                QStringLiteral("他のプログラムで作られたブックです。書式や図を失わないよう、"
                               "このブックには書き込みません。"));
            return -1;
        }
        try {
            // Comes before the write because WriteFile gets the model as const and cannot change
            // it.
            info->Model->ApplySheetFonts();
            WriteFile(*info->Model, info->FileName);
        } catch (const EZQError &e) {
            m_errorNo = 1;
            m_errorMessage = e.Message();
            return -1;
        }
    }
    // Reached after a good save or when none was asked for; in the latter case the changes are
    // dropped with the record.
    Delete(index);
    if (CurrentIndex() >= Count())
        SetCurrent(-1);
    return index;
}

int TXlsFileBook::CloseAllBooks(bool save)
{
    // The names are gathered first because CloseBook deletes records, which shifts the indexes of
    // those behind them.
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names << GetItem(i)->FileName;
    int answer = 0;
    // One failure does not stop the loop: the other books are still closed, and the answer is -1
    // at the end.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        if (CloseBook(names[i], save) < 0)
            answer = -1;
    return answer;
}

int TXlsFileBook::SaveBook(const QString &fileName)
{
    // Looks the book up and writes nothing; the file is written by CloseBook.
    return IndexOfBook(fileName);
}

} // namespace zq
