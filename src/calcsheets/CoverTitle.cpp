/*
 * Writes a sheet's number and name into its cover and works out which cells fit on the printed
 * page. SetCoverTitle takes places and fonts from the options and hands each text to WriteCell,
 * which fills and formats one cell. ArrangeCoverPrintArea adds up column widths and row heights in
 * millimetres until the paper is full and stores the result as the print area.
 */
#include "calcsheets/CoverTitle.h"

#include "foundation/ZQRegistry.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <algorithm>

namespace zq::calcsheets {

namespace {

struct TCoverCell
{
    int Col, Row, HPos, VPos, Size;
    bool Bold, Italic, Line;
};

bool IsBlank(const QString &text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'　')
            return false;
    return true;
}

// Positions 1, 2, 3 of the options are the cell alignments 0, 1, 2; others leave it.
void Align(uint8_t &align, int position)
{
    if (position >= 1 && position <= 3)
        align = uint8_t(position - 1);
}

void WriteCell(TSheet &sheet, const TCoverCell &c, const QString &text)
{
    // A place outside the sheet, such as column 0, writes nothing.
    if (c.Col < 1 || c.Row < 1 || c.Col > sheet.GetColCount() || c.Row > sheet.GetRowCount())
        return;
    // An empty text leaves the cell's entry alone, yet the format below is still set.
    if (!text.isEmpty())
        sheet.SetEntryText(c.Col, c.Row, text, true);
    TCellObj *cell = sheet.GetCell(c.Col, c.Row, 1);
    Align(cell->HAlign, c.HPos);
    Align(cell->VAlign, c.VPos);
    cell->FontSize = c.Size;
    cell->FontStyle =
        uint8_t((c.Bold ? CellCode::FsBold : 0) | (c.Italic ? CellCode::FsItalic : 0) |
                (c.Line ? CellCode::FsUnderline : 0));
    // The row at least as high as the font.
    TListObj *row = sheet.GetRowRecord(c.Row, 1);
    // A row without a height of its own counts as the default height: with a default of 13, a font
    // of 20 makes the row 20, while a font of 10 leaves it unset.
    const Extended height = row->Size > 0 ? row->Size : sheet.DefRowHeight;
    if (height < c.Size)
        row->Size = c.Size;
}

} // namespace

void SetCoverTitle(TSheet &sheet, const TZQRegistry &o, const QString &sheetName,
                   const QString &number)
{
    if (!o.Cov_NDiAutoSet)
        return;
    QString text = number;
    if (o.Cov_NMdLinkND) {
        if (!IsBlank(text))
            text += QString(std::max(0, int(o.Cov_NMdLinkSpc)), u'　');
        text += sheetName;
    }
    WriteCell(sheet,
              {o.Cov_NDiYoko, o.Cov_NDiTate, o.Cov_NDiPositionYoko, o.Cov_NDiPositionTate,
               o.Cov_NDiFontSize, o.Cov_NDiFontType_Bold, o.Cov_NDiFontType_Italic,
               o.Cov_NDiFontType_Line},
              text);
    if (!o.Cov_NMdLinkND)
        WriteCell(sheet,
                  {o.Cov_NMdYoko, o.Cov_NMdTate, o.Cov_NMdPositionYoko, o.Cov_NMdPositionTate,
                   o.Cov_NMdFontSize, o.Cov_NMdFontType_Bold, o.Cov_NMdFontType_Italic,
                   o.Cov_NMdFontType_Line},
                  sheetName);
}

void ArrangeCoverPrintArea(TSheet &sheet, const TZQRegistry &options)
{
    const bool a3 = sheet.PaperSize == 8;
    const bool landscape = sheet.PaperOrient == 0;
    // Any paper size other than A3 is measured as A4.
    const Extended shortSide = a3 ? 297 : 210, longSide = a3 ? 420 : 297;
    const Extended width = landscape ? longSide : shortSide;
    const Extended height = landscape ? shortSide : longSide;
    Extended left = options.ExcelMarginLeft, top = options.ExcelMarginTop;
    // A4 landscape turns the margins with the paper.
    if (!a3 && landscape)
        std::swap(left, top);
    // A zoom of 0 or less counts as 100. At 100, a length of 100 pixels comes to about 24.3 mm,
    // and at 50 to half that.
    const Extended zoom = (sheet.Zoom > 0 ? sheet.Zoom : 100) / 100.0L;
    // Millimetres of a length in pixels at 96 DPI, as the print scales it.
    const auto mm = [zoom](int pixels) { return pixels * 0.92L * 25.4L / 96.0L * zoom; };
    // The fixed columns are always in. On paper 210 mm wide with a left margin of 20, x starts at
    // 30; further columns of 50 mm reach 80, 130, 180 and 230, so the fourth is left out.
    int lastCol = sheet.GetFixedCols();
    for (Extended x = left + 10; lastCol < sheet.GetColCount();) {
        x += mm(sheet.ColPixels(lastCol + 1, false));
        if (x > width)
            break;
        ++lastCol;
    }
    int lastRow = sheet.GetFixedRows();
    for (Extended y = top + 10; lastRow < sheet.GetRowCount();) {
        y += mm(sheet.RowPixels(lastRow + 1, false));
        if (y > height)
            break;
        ++lastRow;
    }
    // Even when nothing fits, the area keeps the first cell.
    sheet.PrintArea = {1, 1, std::max(1, lastCol), std::max(1, lastRow)};
}

} // namespace zq::calcsheets
