/*
 * Lays out cost form sheets in a workbook, with one set of helpers for the print book and the
 * other kinds of book. AddSheet must come first, because the later calls write to the book's
 * current sheet. Row is the shared cursor: title, project, heading and foot rows each take their
 * place through NextRow, and AddSheet doesn't reset it. The column widths fix Last, the right edge
 * used for merging, borders and the print area. The free functions at the top turn numbers and
 * text into the wording the cells show.
 */
#include "costcalc/printouts/CostFormSheet.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQRegistry.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/SheetLayout.h"

namespace zq::printouts {

// Returns a number format for a cell, not the formatted number. The value takes part because the
// format has optional decimals, so a format made for one value shouldn't be reused for another.
QString DigitFormat(int digits, Extended value)
{
    return FormatRoundValue(kRoundDown, digits, kFmtOptionalDecimals | kFmtAlign | kFmtSheetMask,
                            value, QStringLiteral("#,##0"), digits);
}

// Pads the total to two places: page 3 of 7 gives "3 / 7" and page 3 of 12 gives "3 /12". The
// lower limit of 0 keeps the padding from going negative once the total has three digits.
QString PageText(int page, int pages)
{
    const QString total = QString::number(pages);
    return QString::number(page) + QStringLiteral(" /") +
           QString(std::max<qsizetype>(0, 2 - total.size()), u' ') + total;
}

// Here the total comes first and the page number is padded: page 3 of 12 gives "12 - 3", page 11
// gives "12 -11".
QString EstimatePageText(int page, int pages)
{
    const QString number = QString::number(page);
    return QString::number(pages) + QStringLiteral(" -") +
           QString(std::max<qsizetype>(0, 2 - number.size()), u' ') + number;
}

// Cuts before wrapping, so the line breaks that wrapping inserts don't count towards the byte
// limit.
QString CutWrap(const QString &text, int maxBytes, int width)
{
    return WrapTextCRLF(LeftBytesMB(text, maxBytes), width);
}

QString FullWidthNumber(int value)
{
    return LCMapStr(QString::number(value), kMapFullWidth);
}

QString TableNumberText(int number)
{
    return QStringLiteral("単-%1号").arg(FormatFloatPattern(QStringLiteral("##0"), number));
}

// Last must get its value before the widths are moved away. Members are initialised in the order
// the class declares them, so Last has to be declared ahead of m_widths.
TCostFormSheet::TCostFormSheet(TXlsBook &book, const TCostFormJob &job, std::vector<double> widths)
    : Book(book)
    , Job(job)
    , Last(int(widths.size()))
    , m_widths(std::move(widths))
{
}

bool TCostFormSheet::IsPrintBook() const
{
    return Book.GetKind() == xkPrint;
}

bool TCostFormSheet::IsAutomationBook() const
{
    return Book.GetKind() == xkAuto;
}

// Chooses margins and font by the kind of book; the print book uses half of its left margin
// setting. Job.Options must be set, as it is dereferenced without a check.
void TCostFormSheet::AddSheet(const QString &name)
{
    const TZQRegistry &o = *Job.Options;
    if (IsPrintBook())
        AddSheet(
            name,
            {o.PrintMarginLeft / 2, 0, o.PrintMarginTop, 0, o.PrintHeaderPos, o.PrintFooterPos},
            o.PrintDefaultFont, 10.0);
    else
        AddSheet(name,
                 {o.ExcelMarginLeft, 0, o.ExcelMarginTop, 0, o.ExcelHeaderPos, o.ExcelFooterPos},
                 o.ExcelDefaultFont, 10.0);
}

void TCostFormSheet::AddSheet(const QString &name, const std::vector<int> &margins,
                              const QString &font, double fontSize)
{
    TTextSheetSetup setup;
    setup.Paper = 9;
    setup.Zoom = 100;
    setup.Landscape = true;
    setup.Font = font;
    setup.Margins = margins;
    setup.Widths = m_widths;
    // Whole columns without row numbers, so the area grows with the rows: five widths give "A:E".
    setup.PrintArea = XlsColumnLetters(1) + u':' + XlsColumnLetters(Last);
    StartTextSheet(Book, name, nullptr, setup)->SetDefaultFontSize(fontSize);
}

// Progress display is optional; without one, this and Step do nothing.
void TCostFormSheet::StartProgress(int count) const
{
    if (!Job.Progress)
        return;
    Job.Progress->SetMin(0);
    Job.Progress->SetMax(count);
    Job.Progress->SetPosition(0);
}

void TCostFormSheet::Step(int position) const
{
    if (Job.Progress)
        Job.Progress->SetPosition(position);
}

// Recalculates the named sheet once it is filled; a name that isn't found is passed over.
void TCostFormSheet::Finish(const QString &name) const
{
    if (TXlsSheetMethod *sheet = Book.GetSheets()->SelectSheet(name))
        sheet->Recalculate();
}

TXlsCellMethod *TCostFormSheet::At(int col, int row) const
{
    return SheetCell(Book, col, row);
}

TXlsCellMethod *TCostFormSheet::Span(int left, int top, int right, int bottom) const
{
    return SheetRange(Book, left, top, right, bottom);
}

void TCostFormSheet::Text(int col, int row, const QString &text) const
{
    SetSheetText(Book, col, row, text);
}

void TCostFormSheet::Number(int col, int row, Extended value, int digits) const
{
    TXlsCellMethod *cell = At(col, row);
    QString format = DigitFormat(digits, value);
    // The print book reads the blanks after the number as its reserved places and shows a
    // number without any as plain digits: a whole-unit amount keeps its separators with one.
    if (digits == 0 && IsPrintBook())
        format += QStringLiteral("\" \"");
    cell->SetNumberFormat(format);
    cell->SetValue(QVariant(double(value)));
}

void TCostFormSheet::Number(int col, int row, const QString &value, int digits) const
{
    Number(col, row, NumberTextValue(value), digits);
}

// Moves on before use, so Row is always the last row handed out and the returned number is the one
// to write to.
int TCostFormSheet::NextRow(double height)
{
    ++Row;
    Book.GetSheets()->Method()->SetRowHeight(Row, height);
    return Row;
}

// A single cell is left alone, so callers can pass computed bounds without checking for that case.
void TCostFormSheet::Merge(int left, int top, int right, int bottom) const
{
    if (left != right || top != bottom)
        Span(left, top, right, bottom)->SetMerge(true);
}

int TCostFormSheet::Thin() const
{
    return Book.LineThin().toInt();
}

int TCostFormSheet::Medium() const
{
    return Book.LineMedium().toInt();
}

void TCostFormSheet::TitleRow(const QString &title, double height, double size)
{
    const int r = NextRow(height);
    Text(1, r, title);
    TXlsCellMethod *line = Span(1, r, Last, r);
    line->SetFontSize(size);
    line->SetHAlign(Book.HAlignCenterEx().toInt());
    line->SetVAlign(Book.VAlignCenter().toInt());
    Merge(1, r, Last, r);
}

// The row is used up even when neither the name nor the page number is written, which keeps the
// rows below at the same position on every page.
void TCostFormSheet::ProjectRow(int page, int pages, bool withName, double height)
{
    const int r = NextRow(height);
    if (withName)
        Text(1, r, Job.KojiName);
    if (Job.Options->GCSTPageNo) {
        Text(Last, r, PageText(page, pages));
        At(Last, r)->SetHAlign(Book.HAlignRight().toInt());
    }
}

// Fewer headings than columns leave framed blank cells, while more than Last would be written
// outside the frame.
void TCostFormSheet::HeadingRow(const QStringList &headings, double height)
{
    const int r = NextRow(height);
    for (int c = 0; c < headings.size(); ++c)
        Text(c + 1, r, headings[c]);
    TXlsCellMethod *line = Span(1, r, Last, r);
    line->SetHAlign(Book.HAlignCenter().toInt());
    line->SetVAlign(Book.VAlignCenter().toInt());
    line->SetBorderTop(Medium(), -1);
    line->SetBorderBottom(Medium(), -1);
    // Thin lines separate the columns; the last column is left out because its right edge belongs
    // to the medium outer frame.
    for (int c = 1; c < Last; ++c)
        At(c, r)->SetBorderRight(Thin(), -1);
    At(1, r)->SetBorderLeft(Medium(), -1);
    At(Last, r)->SetBorderRight(Medium(), -1);
}

// Closes a page: the text goes into the row's first cell, is merged across and right-aligned, and
// the next row starts a new page.
void TCostFormSheet::Foot(double height, const QString &text)
{
    const int r = NextRow(height);
    Text(1, r, text);
    TXlsCellMethod *line = Span(1, r, Last, r);
    line->SetHAlign(Book.HAlignRightEx().toInt());
    line->SetVAlign(Book.VAlignCenter().toInt());
    Merge(1, r, Last, r);
    PageBreakAfter(r);
}

// Draws the frame of a body slot from top to bottom: thin lines between columns, medium at the
// sides. The bottom line is medium only where the slot ends the page.
void TCostFormSheet::BodyLines(int top, int bottom, bool pageEnd) const
{
    for (int c = 1; c < Last; ++c)
        Span(c, top, c, bottom)->SetBorderRight(Thin(), -1);
    Span(1, top, 1, bottom)->SetBorderLeft(Medium(), -1);
    Span(Last, top, Last, bottom)->SetBorderRight(Medium(), -1);
    // Cell by cell: a range is widened by the merged areas at its corners, which would give the
    // upper rows of the slot the line as well.
    for (int c = 1; c <= Last; ++c)
        At(c, bottom)->SetBorderBottom(pageEnd ? Medium() : Thin(), -1);
}

void TCostFormSheet::PageBreakAfter(int row) const
{
    // A manual break takes effect above the row that carries it, so breaking after row 40 means
    // marking row 41.
    At(1, row + 1)->SetPageBreak(Book.PageBreakManual().toInt());
}

} // namespace zq::printouts
