/*
 * Lays out the pages of one sheet job row by row in a workbook: head, column heading, item blocks,
 * drawings and the closing line. Callers feed it through WriteSketch, WriteItem and WritePage and
 * then call Finish, which closes the page still open. NewPage only ends the old page and marks a
 * header as due; the header is written once the next line group has settled the paper. The methods
 * share a cursor: m_row is the last row written, m_height its bottom edge in points, m_left the
 * lines still free on the page and m_used the lines the current item has taken. Formula and
 * reference groups fill text pages, while drawings and embedded sheets use up a page or sheet of
 * their own.
 */
#include "calcsheets/CalNPrint.h"

#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ObjectBytes.h"
#include "foundation/SheetKinds.h"
#include "output/PrintOut.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace zq::calcsheets {

namespace {

constexpr int kPaperA4 = 9;
constexpr int kPaperA3 = 8;
// Total width of the eight A3 columns in Excel width units. BeginSheet gives the seventh column
// whatever the others leave of it, and WriteDrawing takes it as the width of an overall drawing.
constexpr double kA3Units = 187;
constexpr int kCurrentColor = 45;
constexpr int kOldColor = 46;
constexpr int kOldBack = 47;

// Groups the line kinds by the page they can share: Formula, Reference and PageBreak give 2, a
// text page, and the others have a class each. WriteItem starts a new page when the class changes,
// and only class 2 pages are padded and closed with a line.
int ClassOf(TPrnLineKind kind)
{
    switch (kind) {
    case TPrnLineKind::Sheet:
        return 3;
    case TPrnLineKind::Overall:
        return 4;
    case TPrnLineKind::Detail:
        return 5;
    default:
        return 2;
    }
}

// Converts points to pixels at 96 dpi, rounded to the nearest: a body line of 13.5 points gives
// 18.
int Pixels(double points)
{
    return int(std::lround(points * 96.0 / 72.0));
}

// Empty parts are kept, so an empty text gives one empty line and not an empty list; WriteItem
// strips such lines from the end of its name lines.
QStringList SplitLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

} // namespace

void WriteMaskedQuantity(TXlsCellMethod &cell, const QString &shown, const QString &suffix)
{
    const QString text = shown.trimmed();
    Extended value = 0;
    if (!TryGroupedToFloat(text, value)) {
        cell.SetText(text);
        return;
    }
    // The decimals are counted from the trimmed text as shown, so trailing zeros survive:
    // "1,234.50" has 8 characters and its point at index 5, which leaves 8 - 5 - 1 = 2 decimals.
    // The suffix is quoted in the mask so that its characters are taken literally.
    const qsizetype point = text.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    cell.SetFormatString(MakeNumberFormat(QString(), decimals, 0) + u'"' + suffix + u'"');
    cell.SetValue(QVariant(double(value)));
    cell.SetDataType(0);
}

double TCalNGeometry::PageHeight() const
{
    // With the default heights the head part is 18 + 12.25 + 24.5 + 13.5 = 68.25 and 55 lines add
    // 742.5, giving 810.75; ClosePage uses the 0.75.
    return Title + HeadLine + 2 * HeadLine + Line + (LinesPerPage > 55 ? 62 : 55) * Line;
}

QStringList FormulaTextLines(const QString &line, int width)
{
    QStringList out;
    QString rest = line;
    while (!rest.isEmpty()) {
        // The piece is empty when the width cannot hold even the first character, such as a
        // double-byte one at width 1. One character is then taken regardless, because otherwise
        // nothing would be removed from the rest and the loop would not end.
        QString piece = LeftBytesMB(rest, width);
        if (piece.isEmpty())
            piece = LeftStrMB(rest, 1);
        out << QStringLiteral("'") + piece;
        rest.remove(0, piece.size());
    }
    if (out.isEmpty())
        out << QStringLiteral("'");
    return out;
}

QString UnitPriceHeadName(const std::optional<QString> &parentName, int nodeLevel,
                          const QString &nodeName)
{
    if (parentName)
        return QStringLiteral("名　　称：") + *parentName;
    return GetLevelName(nodeLevel, 2) + QStringLiteral("：") + nodeName;
}

// Gives each current group and each old line a position and a flag, sorts by both and rebuilds the
// list. The flag decides ties: with oldFirst the current lines carry 1 and the old ones 0, so the
// old line comes first, and without it the values are swapped.
void PlaceOldLines(std::vector<TPrnLine> &lines, const TDiffNList &alignedOld, bool oldFirst,
                   bool fullWidth)
{
    struct TPlaced
    {
        int Position;
        int Flag;
        TPrnLine Line;
    };
    const int currentFlag = oldFirst ? 1 : 0;
    std::vector<TPlaced> placed;
    int position = 0;
    for (const TPrnLine &line : lines) {
        placed.push_back({position, currentFlag, line});
        // Positions count display lines, not groups, so a formula group of three lines moves the
        // next group on by three. Other kinds count as one, and so does a formula group with a
        // line count below one.
        position += line.Kind == TPrnLineKind::Formula ? std::max(1, line.Lines) : 1;
    }
    int at = -1;
    for (int k = 0; k < alignedOld.Count(); ++k) {
        const TDiffNItem &old = *alignedOld.GetItem(k);
        if (old.IsFiller())
            continue;
        // Each old line lands at least one place after the previous one, which keeps the old lines
        // in their own order even when their counterparts run backwards: wanted places 2 and 1
        // become 2 and 3. Fillers are skipped beforehand and take no place.
        at = std::max(at + 1, old.PartnerPosition >= 0 ? old.PartnerPosition : old.Position);
        TPrnLine line;
        line.Text = old.Text;
        line.Lines = int(old.Text.count(u'\n')) + 1;
        line.FontColor = kOldColor;
        line.BackColor = kOldBack;
        line.FullWidth = fullWidth;
        // An old line has no row of its own in the item, so it carries -1 instead of a row's
        // place.
        line.Index = -1;
        placed.push_back({at, 1 - currentFlag, line});
    }
    // The sort has to be stable, as entries with equal position and flag must keep the order in
    // which they were added.
    std::stable_sort(placed.begin(), placed.end(), [](const TPlaced &a, const TPlaced &b) {
        return std::pair(a.Position, a.Flag) < std::pair(b.Position, b.Flag);
    });
    lines.clear();
    for (TPlaced &p : placed)
        lines.push_back(std::move(p.Line));
}

// Works in pixels. Trims 0 and 2 come off the width and 1 and 3 off the height, before a quarter
// turn swaps the two. A size of zero or less after trimming gives 0 lines, which also keeps the
// scaling below from dividing by zero.
int ReferenceFigureLines(TOLEInfo &info, int columnPixels, const TCalNGeometry &geometry)
{
    double width = CmToPixelsX(info.GetSize(0) - info.GetTrim(0) - info.GetTrim(2));
    double height = CmToPixelsY(info.GetSize(1) - info.GetTrim(1) - info.GetTrim(3));
    if ((info.GetAngle() / 90) % 2 != 0)
        std::swap(width, height);
    if (width <= 0 || height <= 0)
        return 0;
    const double line = Pixels(geometry.Line);
    if (info.PrnAutoSize) {
        const double page = geometry.LinesPerPage * line;
        // The smaller ratio is used so that the figure fits both the column and the page; it can
        // enlarge as well as shrink. With a 400 pixel column, a figure of 800 by 600 and a page of
        // 990 the factor is 0.5, so the height becomes 300 and, at 18 pixels a line, 17 lines.
        height *= std::min(columnPixels / width, page / height);
    }
    // The small allowance stops a rounding error from adding a line when the height is an exact
    // multiple, so that 90 pixels at 18 a line stay 5 lines.
    return int(std::ceil(height / line - 1e-9));
}

TCalNPrintBook::TCalNPrintBook(TXlsBook &book, TZQXlsCtrl &ctrl, TAXType &entry,
                               const TCalNPrintSetup &setup)
    : m_book(book)
    , m_ctrl(ctrl)
    , m_entry(entry)
    , m_setup(setup)
{
}

bool TCalNPrintBook::Aborted() const
{
    return m_ctrl.GetAborted();
}

TXlsCellMethod *TCalNPrintBook::Cell(int col, int row) const
{
    return SheetCell(m_book, col, row);
}

TXlsCellMethod *TCalNPrintBook::Range(int left, int top, int right, int bottom) const
{
    return SheetRange(m_book, left, top, right, bottom);
}

void TCalNPrintBook::SetText(int col, int row, const QString &text)
{
    SetSheetText(m_book, col, row, text);
}

// Rows are added here only, so m_row and m_height advance together. The height added is in points,
// and the figure boxes are computed from the sum. It does not touch m_left, so callers that use up
// body lines must count them themselves.
int TCalNPrintBook::NextRow(double height)
{
    ++m_row;
    m_book.GetSheets()->Method()->SetRowHeight(m_row, height);
    m_height += height;
    return m_row;
}

// Starts a new worksheet and puts row and height back to zero, since both count within one sheet.
// m_left and m_headerDue are not set here: NewPage must have run before. The part number goes up
// with each name asked for, so the parts of a job do not ask for the same one.
void TCalNPrintBook::BeginSheet(TPaper paper)
{
    const QString name = m_ctrl.UniqueSheetName(m_entry, m_part++);
    m_sheets << name;
    m_paper = paper;
    m_row = 0;
    m_height = 0;
    m_pageOpen = false;
    const bool a3 = paper == paA3;
    TTextSheetSetup setup;
    setup.Paper = a3 ? kPaperA3 : kPaperA4;
    setup.Landscape = a3;
    setup.Margins = {m_setup.MarginLeft, 0, m_setup.MarginTop, 0, m_setup.HeaderPos,
                     m_setup.FooterPos};
    setup.Font = m_setup.Font;
    setup.LeftFooter = m_setup.LeftFooter;
    setup.RightFooter = m_setup.RightFooter;
    setup.Palette = m_setup.Palette;
    const auto &w = m_setup.Widths;
    setup.Widths = {w[0], w[1], w[2], w[3]};
    // An A3 sheet repeats the four template columns, with column 7 taking the rest of the total.
    // With widths 10, 50, 12 and 6 that is 187 - 144 = 43.
    if (a3)
        setup.Widths.insert(setup.Widths.end(),
                            {w[0], w[1], kA3Units - (2 * w[0] + 2 * w[1] + w[2] + 2 * w[3]), w[3]});
    setup.PrintArea = a3 ? QStringLiteral("A:H") : QStringLiteral("A:D");
    StartTextSheet(m_book, name, m_entry.Header, setup);
}

// Columns count from 1 and only 1 to 4 are valid, as the widths array has four entries. Each
// column is converted by itself and the pixel results are added.
int TCalNPrintBook::ColumnPixels(int first, int last) const
{
    int pixels = 0;
    for (int c = first; c <= last; ++c)
        pixels += ExcelWidthToPixel(false, m_setup.Widths[size_t(c - 1)]);
    return pixels;
}

// ---- page header

void TCalNPrintBook::HeadCaption(const QString &text)
{
    const int row = NextRow(m_setup.Geometry.Title);
    SetText(1, row, text);
    TXlsCellMethod *range = Range(1, row, LastCol(), row);
    range->SetFontSize(16);
    range->SetHAlign(m_book.HAlignCenterAcrossSelection().toInt());
}

// Returns the row it wrote so that the caller can put more into it, such as a per-unit quantity at
// the right. A font size of 0 leaves the row's font size alone.
int TCalNPrintBook::HeadLine(const QString &text, double height, double fontSize)
{
    const int row = NextRow(height);
    SetText(1, row, text);
    if (fontSize > 0)
        Range(1, row, LastCol(), row)->SetFontSize(fontSize);
    return row;
}

// Writes the head for the sheet kind and leaves m_left alone, so head rows do not count against
// LinesPerPage. It relies on m_paper, since LastCol decides how far captions and right-hand texts
// reach; BeginSheet must therefore come first.
void TCalNPrintBook::PageHeader(const TPrnItem &item)
{
    // The first page of a worksheet needs no break before it. Later pages do, and for drawing
    // pages this is the only place that sets one, because ClosePage runs for text pages only.
    if (m_row > 0)
        Cell(1, m_row + 1)->SetPageBreak(m_book.PageBreakManual().toInt());
    const TCalNGeometry &g = m_setup.Geometry;
    // A common page takes the common head whatever the job's kind is.
    switch (item.CommonPage ? skCommonCalc : m_setup.Kind) {
    case skCommonCalc:
        if (m_setup.NameStyle == 2) {
            HeadLine(QString(), g.Line);
            break;
        }
        HeadCaption(item.CommonPage ? m_setup.CommonCaption : m_setup.Caption);
        if (m_setup.NameStyle == 0) {
            HeadLine(QStringLiteral("名　称：") + m_setup.SheetName, g.Title);
            HeadLine(QString(), g.Line);
        } else if (m_setup.NameStyle == 1) {
            HeadLine(m_setup.LevelName + QStringLiteral("：") + m_setup.NameText, g.HeadLine, 10);
            if (m_setup.Level < 2) {
                HeadLine(QString(), g.Line);
            } else {
                // Three rows are written in any case, blank where a text is lacking, so the head
                // keeps its height. The label stands on the first row only and the others are
                // indented to match.
                for (int i = 0; i < 3; ++i)
                    HeadLine(i < m_setup.Kika.size() ? (i == 0 ? QStringLiteral("規　　格：")
                                                               : QStringLiteral("　　　　　")) +
                                                           m_setup.Kika[i]
                                                     : QString(),
                             g.HeadLine, 10);
            }
        }
        break;
    case skGeneralCalc: {
        HeadCaption(m_setup.Caption);
        HeadLine(QStringLiteral("種　　別：") + m_setup.Syub, g.HeadLine);
        // Without a block the two rows are still written, but empty, so the column heading stays
        // at the same height on each page.
        HeadLine(m_setup.ShowBlock ? QStringLiteral("ブロック：") + m_setup.Block : QString(),
                 g.HeadLine);
        const int kubun =
            HeadLine(m_setup.ShowBlock ? QStringLiteral("区　　分：") + m_setup.Kubun : QString(),
                     g.HeadLine);
        if (!m_setup.PerUnitQuantity.trimmed().isEmpty()) {
            // The quantity per unit in the last two columns of the 区分 line.
            TXlsCellMethod *last = Range(LastCol() - 1, kubun, LastCol(), kubun);
            last->SetMerge(true);
            last->SetHAlign(m_book.HAlignRight().toInt());
            last->SetFontSize(10);
            WriteMaskedQuantity(*Cell(LastCol() - 1, kubun), m_setup.PerUnitQuantity,
                                m_setup.PerUnitUnit + QStringLiteral("当り"));
            // The statement page registered it.
            WriteLink(FormatLinkGet(m_ctrl.Link(), QStringLiteral("CalCGC"), m_setup.SheetNo, -1, 0,
                                    0, 0),
                      LastCol() - 1, kubun);
        }
        HeadLine(QString(), g.Line);
        break;
    }
    case skUnitQuantityCalc:
    case skPriceBreakdown: {
        HeadCaption(m_setup.Caption);
        const int name = HeadLine(item.HeadName, g.HeadLine);
        const QStringList kika =
            item.HeadKika.trimmed().isEmpty()
                ? QStringList()
                : SplitLines(WrapTextLines(item.HeadKika, 50, 2, true, QStringLiteral("\n")));
        const int first = HeadLine(
            kika.isEmpty() ? QString() : QStringLiteral("規　　格：") + kika[0], g.HeadLine);
        const int second =
            HeadLine(kika.size() > 1 ? QStringLiteral("　　　　　") + kika[1] : QString(), g.Line);
        Cell(1, second)->SetVAlign(m_book.VAlignTop().toInt());
        (void)first;
        // The current per-unit text and, on a revised design, the old one below or above it.
        const int current = m_setup.NumPosition != 0 ? name : name + 1;
        const int old = m_setup.NumPosition != 0 ? name + 1 : name;
        auto perUnit = [&](int row, const QString &text, int font, int back) {
            TXlsCellMethod *cell = Cell(LastCol(), row);
            SetText(LastCol(), row, text);
            cell->SetHAlign(m_book.HAlignRight().toInt());
            cell->SetFontSize(10);
            cell->SetFontColor(font);
            if (back >= 0)
                cell->SetBackColor(back);
        };
        perUnit(current, item.PerUnit, kCurrentColor, -1);
        if (!item.OldPerUnit.isEmpty())
            perUnit(old, item.OldPerUnit, kOldColor, kOldBack);
        // A sheet named as its kind, with or without the variant, prints no name line.
        if (m_setup.SheetName != m_setup.KindName && m_setup.SheetName != m_setup.BaseKindName)
            HeadLine(QStringLiteral("名　　称：") + m_setup.SheetName, g.HeadLine);
        break;
    }
    default:
        HeadCaption(m_setup.Caption);
        break;
    }
}

void TCalNPrintBook::ColumnHeading(bool fullWidth)
{
    // Full-width text has no columns to head: its first row only gets the heading's top line.
    if (fullWidth) {
        // Only noted here, because the row that gets the line does not exist yet; the next BodyRow
        // draws it and clears the flag.
        m_topLineDue = true;
        return;
    }
    const int medium = m_book.LineMedium().toInt();
    const int row = NextRow(m_setup.Geometry.Line);
    for (int c = 1; c <= 3; ++c)
        SetText(c, row, m_setup.Headings[size_t(c - 1)]);
    TXlsCellMethod *all = Range(1, row, 4, row);
    all->SetBorderTop(medium, -1);
    all->SetBorderBottom(medium, -1);
    for (int c : {1, 2})
        Cell(c, row)->SetHAlign(m_book.HAlignCenter().toInt());
    // Three headings serve four columns: the third is centred over the quantity and unit columns,
    // with no line between them.
    Range(3, row, 4, row)->SetHAlign(m_book.HAlignCenterAcrossSelection().toInt());
    Cell(1, row)->SetBorderLeft(medium, -1);
    Cell(1, row)->SetBorderRight(m_book.LineThin().toInt(), -1);
    Cell(2, row)->SetBorderRight(m_book.LineThin().toInt(), -1);
    Cell(4, row)->SetBorderRight(medium, -1);
    // The heading uses one of the page's lines: of 55 lines, 54 remain for the body. Full-width
    // text returns earlier and keeps all 55.
    --m_left;
}

void TCalNPrintBook::BodyFormat(int row, bool fullWidth, int lines)
{
    const int medium = m_book.LineMedium().toInt();
    const int thin = m_book.LineThin().toInt();
    Cell(1, row)->SetBorderLeft(medium, -1);
    if (!fullWidth) {
        Cell(1, row)->SetBorderRight(thin, -1);
        Cell(2, row)->SetBorderRight(thin, -1);
    }
    Cell(4, row)->SetBorderRight(medium, -1);
    Range(1, row, 2, row)->SetHAlign(m_book.HAlignLeft().toInt());
    Cell(3, row)->SetHAlign(m_book.HAlignRight().toInt());
    Cell(4, row)->SetHAlign(m_book.HAlignLeft().toInt());
    Range(3, row, 4, row)->SetVAlign(m_book.VAlignBottom().toInt());
    Range(1, row, 2, row)->SetVAlign(m_book.VAlignTop().toInt());
    // Wrapping is needed where one row holds several display lines joined by line feeds, as these
    // would otherwise not show as separate lines.
    if (lines > 1)
        Cell(fullWidth ? 1 : 2, row)->SetWrapText(true);
}

// A body row of Lines lines; the item's next name lines go beside it.
int TCalNPrintBook::BodyRow(int lines, bool fullWidth)
{
    // One spreadsheet row stands for all the lines of a group and is made that many times as high.
    // m_left and m_used are therefore counted in lines, not in rows.
    const int row = NextRow(lines * m_setup.Geometry.Line);
    BodyFormat(row, fullWidth, lines);
    if (m_topLineDue) {
        Range(1, row, 4, row)->SetBorderTop(m_book.LineMedium().toInt(), -1);
        m_topLineDue = false;
    }
    if (!fullWidth && m_nameLine < m_nameLines.size()) {
        // Takes as many name lines as the row is high. Five name lines beside a group of three put
        // three here and leave two for the next row. Blank lines pass through here too, so they
        // can carry remaining name lines.
        const QStringList names = m_nameLines.mid(m_nameLine, lines);
        SetText(1, row, names.join(u'\n'));
        if (names.size() > 1)
            Cell(1, row)->SetWrapText(true);
        m_nameLine += int(names.size());
    }
    m_left -= lines;
    m_used += lines;
    m_pageOpen = true;
    return row;
}

// Blank lines take the width of the text above them: a full-width block has no name column.
void TCalNPrintBook::BlankLines(int count)
{
    for (int i = 0; i < count; ++i)
        BodyRow(1, m_prevFull);
}

// ---- pages

void TCalNPrintBook::Separator(int row)
{
    Range(1, row, LastCol(), row)->SetBorderBottom(m_book.LineHair().toInt(), -1);
}

void TCalNPrintBook::FinishPage()
{
    // A separator held back by EndBlock is drawn only if something was written below it; if it
    // lies on the last row, the page's closing line takes its place. This has to come before the
    // padding, which would move m_row on and make the test true.
    if (m_pendingSeparator > 0 && m_pendingSeparator < m_row)
        Separator(m_pendingSeparator);
    m_pendingSeparator = 0;
    if (m_prevClass == 2)
        BlankLines(std::max(0, m_left));
    m_left = 0;
}

void TCalNPrintBook::ClosePage()
{
    Range(1, m_row, 4, m_row)->SetBorderBottom(m_book.LineMedium().toInt(), -1);
    NextRow(m_setup.Geometry.Line);
    // The row heights of a page need not add up to whole points, so the fraction is taken off once
    // per page. With the default heights this is 0.75.
    m_height -= std::fmod(m_setup.Geometry.PageHeight(), 1.0);
    // The page ends here also when it is the sheet's last: a spreadsheet program then knows the
    // page the book lays out and prints it on one sheet of paper.
    Cell(1, m_row + 1)->SetPageBreak(m_book.PageBreakManual().toInt());
}

// Ends the open page, if there is one, and resets the line count without writing anything of the
// new page. Calling it again before something is written has no further effect.
void TCalNPrintBook::NewPage()
{
    if (m_pageOpen) {
        FinishPage();
        if (m_prevClass == 2)
            ClosePage();
    }
    m_pageOpen = false;
    m_left = m_setup.Geometry.LinesPerPage;
    m_headerDue = true;
}

// ---- items

void TCalNPrintBook::WriteItem(const TPrnItem &item)
{
    if (item.Lines.empty())
        return;
    m_printed = true;
    // The page of the previous parent is finished before this item's name lines are due, so
    // that none of them lands on that page's blank lines.
    if (item.NewParent && m_pageOpen)
        NewPage();
    QString name = item.Name;
    if (!item.Kika.trimmed().isEmpty())
        name += QStringLiteral("\r\n\r\n") + item.Kika + QStringLiteral("\r\n");
    // The width is at least 2 so that a double-byte character fits in the name column.
    const int nameWidth = std::max(2, int(m_setup.Widths[0]));
    m_nameLines = SplitLines(WrapTextCRLF(name, nameWidth));
    // Trailing empty lines would add to the block height, so they go; the specification's closing
    // line break alone would leave one.
    while (!m_nameLines.isEmpty() && m_nameLines.last().isEmpty())
        m_nameLines.removeLast();
    m_nameLine = 0;
    // A block is as high as its name lines need, but at least BlockLines. Seven name lines with
    // BlockLines 4 give 7, and two give 4.
    m_blockLines = std::max(int(m_nameLines.size()), m_setup.BlockLines);
    m_used = 0;
    for (size_t i = 0; i < item.Lines.size(); ++i) {
        if (Aborted())
            return;
        const TPrnLine &line = item.Lines[i];
        const int cls = ClassOf(line.Kind);
        // A run of formula lines that fits on a page is not split.
        int run = 0;
        if (line.Kind == TPrnLineKind::Formula &&
            (i == 0 || item.Lines[i - 1].Kind != TPrnLineKind::Formula))
            for (size_t j = i; j < item.Lines.size() && item.Lines[j].Kind == line.Kind; ++j)
                run += item.Lines[j].Lines;
        const bool fresh = !m_pageOpen;
        // A page not yet written on is not left again for these reasons. The run is capped at
        // LinesPerPage because a longer one fits nowhere; it then begins on a new page and is
        // split between its groups.
        if ((!fresh &&
             (cls != m_prevClass || m_left < std::min(run, m_setup.Geometry.LinesPerPage) ||
              line.FullWidth != m_prevFull || line.Kind == TPrnLineKind::PageBreak)) ||
            m_left <= 0 || m_paper == paNone)
            NewPage();
        // The break has done its work by starting the page, so the class and width of the last
        // written group stay as they are for the next comparison.
        if (line.Kind == TPrnLineKind::PageBreak)
            continue;
        if (cls == 3) {
            WriteSheet(line);
        } else {
            const TPaper paper = cls == 4 ? paA3 : paA4;
            if (paper != m_paper)
                BeginSheet(paper);
            if (m_headerDue) {
                PageHeader(item);
                if (cls == 2)
                    ColumnHeading(line.FullWidth);
                m_headerDue = false;
                // The name lines start again on each new page; without this option only those not
                // yet printed follow.
                if (m_setup.EveryPageName)
                    m_nameLine = 0;
            }
            if (line.Kind == TPrnLineKind::Formula)
                WriteFormula(item, line);
            else if (line.Kind == TPrnLineKind::Reference)
                WriteReference(item, line);
            else
                WriteDrawing(line);
        }
        // Set after writing, because NewPage needs the class and width of what already stands on
        // the page to pad and close it properly.
        m_prevClass = cls;
        m_prevFull = line.FullWidth;
        if (line.Total && cls == 2)
            EndBlock(item);
    }
}

void TCalNPrintBook::WriteSketch(
    const TPrnItem &head,
    const std::function<void(int left, int top, int width, int height)> &place)
{
    constexpr int kFrameLines = 25;
    const TCalNGeometry &g = m_setup.Geometry;
    const int medium = m_book.LineMedium().toInt();
    m_printed = true;
    NewPage();
    BeginSheet(paA4);
    PageHeader(head);
    m_headerDue = false;
    // This line under the last header row forms the top edge of the frame.
    Range(1, m_row, 4, m_row)->SetBorderBottom(medium, -1);
    const int caption = NextRow(g.Line);
    SetText(1, caption, QStringLiteral("略　図"));
    TXlsCellMethod *label = Cell(1, caption);
    label->SetHAlign(m_book.HAlignCenter().toInt());
    label->SetBorderRight(medium, -1);
    label->SetBorderBottom(medium, -1);
    // Taken after the caption row, so the sketch box begins with the first row of the frame.
    const double top = m_height;
    for (int k = 0; k < kFrameLines; ++k) {
        const int row = NextRow(g.Line);
        Cell(1, row)->SetBorderLeft(medium, -1);
        Cell(4, row)->SetBorderRight(medium, -1);
    }
    // The frame counts as body lines but its caption row does not. Of 55 lines, 29 remain after
    // the frame and the column heading.
    m_left -= kFrameLines;
    m_pageOpen = true;
    if (m_setup.PrintBook && place)
        place(2, Pixels(top) + 4, ColumnPixels(1, 4) - 4, Pixels((kFrameLines - 1) * g.Line) - 8);
    ColumnHeading(false);
    // The page now counts as an open text page in columns, so a first item of the same class and
    // width continues on it and needs no second header.
    m_prevClass = 2;
    m_prevFull = false;
}

// Changes the page in the middle of an item. WriteItem has already passed its header step by then,
// so header and column heading are written here and the due flag is cleared; otherwise the next
// group would print them again.
void TCalNPrintBook::RestartPage(const TPrnItem &item, bool fullWidth)
{
    NewPage();
    PageHeader(item);
    ColumnHeading(fullWidth);
    m_headerDue = false;
    if (m_setup.EveryPageName)
        m_nameLine = 0;
}

void TCalNPrintBook::WriteFormula(const TPrnItem &item, const TPrnLine &line)
{
    // While name lines are outstanding, the rest of the block must fit as well. With a block of 6
    // lines and 2 used, a group of one line needs 4, so with 3 left the page changes. An item's
    // first group is not moved here, since WriteItem has already chosen its page.
    int needed = line.Lines;
    if (m_nameLine < m_nameLines.size())
        needed = std::max(needed, m_blockLines - m_used);
    if (needed > m_left && m_pageOpen && m_used > 0)
        RestartPage(item, line.FullWidth);
    const int row = BodyRow(line.Lines, line.FullWidth);
    SetText(line.FullWidth ? 1 : 2, row, line.Text);
    TXlsCellMethod *cell = Cell(line.FullWidth ? 1 : 2, row);
    cell->SetFontColor(line.FontColor);
    if (line.BackColor >= 0)
        cell->SetBackColor(line.BackColor);
}

void TCalNPrintBook::WriteReference(const TPrnItem &item, const TPrnLine &line)
{
    const double textWidth = line.FullWidth ? m_setup.Widths[0] + m_setup.Widths[1] +
                                                  m_setup.Widths[2] + m_setup.Widths[3]
                                            : m_setup.Widths[1];
    const QStringList titles =
        line.Text.isEmpty() ? QStringList()
                            : SplitLines(WrapTextCRLF(line.Text, std::max(2, int(textWidth))));
    int figure = std::min(line.FigureLines, m_setup.Geometry.LinesPerPage);
    int needed = int(titles.size()) + figure;
    if (m_nameLine < m_nameLines.size())
        needed = std::max(needed, m_blockLines - m_used);
    if (needed > m_left && m_pageOpen && m_used > 0)
        RestartPage(item, line.FullWidth);
    int titleRow = 0;
    double top = 0;
    // Titles come first, one row each, then the figure's rows, then any rows still needed for the
    // name lines. Single rows are used so that the name column can continue beside the figure.
    for (int k = 0; k < needed; ++k) {
        const int row = BodyRow(1, line.FullWidth);
        if (k < titles.size()) {
            SetText(line.FullWidth ? 1 : 2, row, titles[k]);
            titleRow = row;
        }
        // The row is already added to m_height, so its own height is taken off again to get the
        // top edge of the figure's first row.
        if (k == int(titles.size()))
            top = m_height - m_setup.Geometry.Line;
    }
    (void)titleRow;
    if (m_setup.PrintBook && PlaceFigure && figure > 0)
        PlaceFigure(line, line.FullWidth ? 2 : ColumnPixels(1, 1) + 2, Pixels(top) + 4,
                    (line.FullWidth ? ColumnPixels(1, 4) : ColumnPixels(2, 2)) - 4,
                    Pixels(figure * m_setup.Geometry.Line) - 8);
}

void TCalNPrintBook::WriteDrawing(const TPrnLine &line)
{
    const TCalNGeometry &g = m_setup.Geometry;
    const int title = NextRow(g.Line);
    SetText(1, title, WrapTextCRLF(line.Text, 80));
    const double top = m_height;
    const int medium = line.Framed ? m_book.LineMedium().toInt() : m_book.LineNone().toInt();
    Range(1, title + 1, LastCol(), title + 1)->SetBorderTop(medium, -1);
    for (int k = 0; k < g.LinesPerPage; ++k) {
        const int row = NextRow(g.Line);
        Cell(1, row)->SetBorderLeft(medium, -1);
        Cell(LastCol(), row)->SetBorderRight(medium, -1);
    }
    // The frame's bottom edge is drawn as the top border of the row after the last one, just as
    // its top edge belongs to the first row.
    Range(1, m_row + 1, LastCol(), m_row + 1)->SetBorderTop(medium, -1);
    const int width = line.Kind == TPrnLineKind::Overall ? ExcelWidthToPixel(false, kA3Units) - 4
                                                         : ColumnPixels(1, 4) - 4;
    if (m_setup.PrintBook && PlaceFigure)
        PlaceFigure(line, 2, Pixels(top) + 4, width, Pixels((g.LinesPerPage - 2) * g.Line) - 8);
    m_pageOpen = true;
    // The drawing fills its page, so with no lines left the next group starts a new one.
    m_left = 0;
}

// The embedded sheet's name is not added to m_sheets, so Finish does not recalculate it and links
// go on naming the last sheet started by BeginSheet.
void TCalNPrintBook::WriteSheet(const TPrnLine &line)
{
    if (EmbedSheet)
        EmbedSheet(line, m_ctrl.UniqueSheetName(m_entry, m_part++));
    // Whatever follows begins a new sheet and page.
    m_paper = paNone;
    m_pageOpen = false;
    m_left = 0;
}

void TCalNPrintBook::WritePage(const std::function<bool(const QString &)> &write)
{
    // The current page has to be finished first, while m_row still points into its sheet.
    NewPage();
    if (write(m_ctrl.UniqueSheetName(m_entry, m_part++)))
        m_printed = true;
    m_paper = paNone;
    m_pageOpen = false;
    m_left = 0;
}

// Fills the block up to its height, writes the quantities at its foot and settles the separator
// line. The padding must come first, because the quantity rows are counted back from the last row.
void TCalNPrintBook::EndBlock(const TPrnItem &item)
{
    if (m_used < m_blockLines)
        BlankLines(m_blockLines - m_used);
    const int last = m_row;
    // With the last row at 40 the upper quantity row is 38. The lower limit of 1 keeps the number
    // a valid row.
    const int top = std::max(1, last - 2);
    // On a revised design the old quantity has its row two above or at the foot of the block.
    const int current = m_setup.NumPosition != 0 && item.Revised ? top : last;
    const int old = m_setup.NumPosition != 0 ? last : top;
    auto quantity = [&](int row, const QString &text, int font, int back) {
        TXlsCellMethod *cell = Cell(3, row);
        Extended value = 0;
        // A text that parses as a number becomes a numeric cell with the item's rounding kind and
        // digits; anything else is written as text.
        if (TryGroupedToFloat(text.trimmed(), value)) {
            cell->SetNumberFormat(RoundNumberFormat(item.RoundDigits, 0));
            cell->SetShrinkToFit(true);
            cell->SetRoundKind(item.RoundKind);
            cell->SetRoundDigits(item.RoundDigits);
            cell->SetValue(QVariant(double(value)));
            cell->SetDataType(0);
        } else {
            SetText(3, row, text);
        }
        SetText(4, row, item.Unit);
        Range(3, row, 4, row)->SetFontColor(font);
        if (back >= 0)
            Range(3, row, 4, row)->SetBackColor(back);
    };
    quantity(current, item.Quantity, kCurrentColor, -1);
    const QString key =
        m_setup.Kind == skGeneralCalc ? QStringLiteral("CalCG0") : QStringLiteral("CalCP0");
    // For these three kinds the current quantity is registered under the item's tree and row
    // numbers, so it must already stand in its cell's row.
    if (m_setup.Kind == skGeneralCalc || m_setup.Kind == skUnitQuantityCalc ||
        m_setup.Kind == skPriceBreakdown)
        WriteLink(FormatLinkSet(m_ctrl.Link(), key, item.TreeNo, item.RowNo), 3, current);
    if (item.Revised) {
        // The old row is coloured for a revised design even if the item did not change; its
        // quantity is filled in only with ShowOld.
        Range(3, old, 4, old)->SetFontColor(kOldColor);
        Range(3, old, 4, old)->SetBackColor(kOldBack);
        if (item.ShowOld)
            quantity(old, item.OldQuantity, kOldColor, kOldBack);
    }
    if (m_setup.SeparatorOff)
        return;
    // With fewer than BlockLines lines left this may be the last block on the page, so its
    // separator waits for FinishPage. If another block does end here, the one held back is drawn
    // after all. With BlockLines 4 and 3 lines left the line waits; with 4 left it is drawn at
    // once.
    if (m_left < m_setup.BlockLines) {
        if (m_pendingSeparator > 0)
            Separator(m_pendingSeparator);
        m_pendingSeparator = item.Last && m_setup.LastLineOff ? 0 : last;
    } else if (!(item.Last && m_setup.LastLineOff)) {
        Separator(last);
    }
}

void TCalNPrintBook::WriteLink(const QString &linkText, int col, int row)
{
    WriteXlsLink(
        &m_ctrl, m_book, [&] { return Cell(col, row); }, linkText, m_entry.BookName,
        m_sheets.isEmpty() ? QString() : m_sheets.back(), col, row);
}

// Must come after the last item, as the last page gets its padding and closing line only here.
// After an abort the page is still closed but nothing is recalculated.
void TCalNPrintBook::Finish()
{
    if (m_pageOpen) {
        FinishPage();
        if (m_prevClass == 2)
            ClosePage();
    }
    m_pageOpen = false;
    if (!Aborted()) {
        const bool print = m_book.GetKind() == xkPrint;
        // Excel books are recalculated for each kind, the print book only for the three kinds
        // whose quantities are linked.
        const bool recalc = !print || m_setup.Kind == skGeneralCalc ||
                            m_setup.Kind == skUnitQuantityCalc || m_setup.Kind == skPriceBreakdown;
        for (const QString &name : m_sheets)
            if (TXlsSheetMethod *sheet = m_book.GetSheets()->SelectSheet(name); sheet && recalc)
                sheet->Recalculate();
    }
    if (!m_printed)
        m_entry.Active = 0;
}

} // namespace zq::calcsheets
