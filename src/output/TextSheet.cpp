/*
 * Adds a sheet to a workbook, applies its whole set-up in one pass, and then gives access to its
 * cells. The cell helpers take no sheet: they go through the book's sheet list, so StartTextSheet
 * has to run first to select the sheet they are meant for.
 */
#include "output/TextSheet.h"

#include "output/workbook/XlsBook.h"

namespace zq {

TXlsSheetMethod *StartTextSheet(TXlsBook &book, const QString &name, const TLsObj *header,
                                const TTextSheetSetup &setup)
{
    TXlsSheet *sheets = book.GetSheets();
    sheets->AddSheet(name, -1);
    TXlsSheetMethod *sheet = sheets->SelectSheet(name);
    const int orient = (setup.Landscape ? book.OrientLandscape() : book.OrientPortrait()).toInt();
    sheet->PageSetup(setup.Paper, setup.Zoom, orient, -1.0, -1.0);
    sheet->SetMargins(setup.Margins);
    sheet->SetName(name);
    sheet->SetSheetRecord(header);
    sheet->SetGridlines(false);
    sheet->SetPrecisionAsDisplayed(true);
    sheet->SetDefaultFontSize(11.0);
    sheet->SetDefaultFontName(setup.Font);
    sheet->SetHeader(QString(), QString(), QString());
    sheet->SetFooter(setup.LeftFooter, QString(), setup.RightFooter);
    sheet->SetPageOrder(book.PageOrderDownThenOver().toInt());
    // Palette entries are numbered from 0, while the columns below are numbered from 1: Widths[0]
    // belongs to column 1.
    for (size_t i = 0; i < setup.Palette.size(); ++i)
        sheet->SetPalette(int(i), setup.Palette[i]);
    for (size_t c = 0; c < setup.Widths.size(); ++c)
        sheet->SetColumnWidth(int(c) + 1, setup.Widths[c]);
    sheet->SetPrintArea(setup.PrintArea);
    return sheet;
}

TXlsCellMethod *SheetCell(TXlsBook &book, int col, int row)
{
    return book.GetSheets()->GetCells()->Cells(col, row);
}

TXlsCellMethod *SheetRange(TXlsBook &book, int left, int top, int right, int bottom)
{
    if (left == right && top == bottom)
        return SheetCell(book, left, top);
    return book.GetSheets()->GetCells()->Range(left, top, right, bottom);
}

void SetSheetText(TXlsBook &book, int col, int row, const QString &text)
{
    // The leading apostrophe is Excel's mark for text, so "=A1" goes out as "'=A1" and is not
    // taken for a formula. Empty text leaves the cell untouched.
    if (!text.isEmpty())
        SheetCell(book, col, row)
            ->SetText(text.startsWith(u'\'') ? text : QStringLiteral("'") + text);
}

} // namespace zq
