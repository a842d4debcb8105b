#pragma once
// The current sheet of a book of the workbook interface as the quantity books write it: its
// cells and ranges with the book's own codes, the page set-up the forms share, the title rows,
// widths and numbers with the mask of their rounding.
#include "foundation/ZQTypes.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"

#include <QString>
#include <vector>

namespace zq {

// The cells and sheet of the book's current sheet, with the book's own codes.
class TBookWriter
{
public:
    explicit TBookWriter(TXlsBook &book)
        : m_book(book)
        , m_sheet(book.GetSheets()->Method())
        , m_cells(book.GetSheets()->GetCells())
    {
    }
    TXlsBook &Book() const { return m_book; }
    TXlsSheetMethod &Sheet() const { return *m_sheet; }
    TXlsCellMethod *At(int col, int row) const { return m_cells->Cells(col, row); }
    TXlsCellMethod *Span(int left, int top, int right, int bottom) const
    {
        if (left == right && top == bottom)
            return At(left, top);
        return m_cells->Range(left, top, right, bottom);
    }
    static int Code(const QVariant &value) { return value.toInt(); }
    int Thin() const { return Code(m_book.LineThin()); }
    int Hair() const { return Code(m_book.LineHair()); }

    // Paper, zoom, landscape, margins and the plain sheet both forms share.
    void PageSetup(const QVariant &paper, int zoom, const std::vector<int> &margins,
                   const TSheet &grid) const
    {
        m_sheet->PageSetup(Code(paper), zoom, Code(m_book.OrientLandscape()), -1.0, -1.0);
        m_sheet->SetMargins(margins);
        m_sheet->SetGridlines(false);
        m_sheet->SetPrecisionAsDisplayed(true);
        m_sheet->SetDefaultFontName(QStringLiteral("ＭＳ ゴシック"));
        m_sheet->SetDefaultFontSize(11.0);
        m_sheet->SetHeader(QString(), QString(), QString());
        m_sheet->SetFooter(QString(), QString(), QString());
        m_sheet->SetPageOrder(Code(m_book.PageOrderDownThenOver()));
        if (const TColorPalette *palette = grid.GetPalette())
            for (int i = 0; i < TColorPalette::Count; ++i)
                m_sheet->SetPalette(i, palette->GetColor(i));
    }
    void Widths(const std::vector<double> &widths) const
    {
        for (size_t c = 0; c < widths.size(); ++c)
            m_sheet->SetColumnWidth(int(c) + 1, widths[c]);
    }
    // Row 1 Title (18 pt bold) and row 2 the design's name (13 pt bold) in column Col, both
    // centred vertically over the columns up to LastCol.
    void TitleRows(int col, const QString &title, const QString &kojiName, int lastCol) const
    {
        const int bold = Code(m_book.FontStyleBold());
        TXlsCellMethod *head = At(col, 1);
        head->SetText(title);
        head->SetFontSize(18);
        head->SetFontStyle(bold);
        m_sheet->SetRowHeight(1, 21);
        TXlsCellMethod *name = At(col, 2);
        // Always text: a design name may begin with "=".
        name->SetText(QStringLiteral("'   工事名　") + kojiName);
        name->SetFontSize(13);
        name->SetFontStyle(bold);
        m_sheet->SetRowHeight(2, 18);
        Span(1, 1, lastCol, 2)->SetVAlign(Code(m_book.VAlignCenter()));
    }
    // A number with the mask of its rounding.
    void Number(int col, int row, Extended value, const QString &mask) const
    {
        TXlsCellMethod *cell = At(col, row);
        cell->SetNumberFormat(mask);
        cell->SetDouble(value);
    }

private:
    TXlsBook &m_book;
    TXlsSheetMethod *m_sheet;
    TXlsCell *m_cells;
};

} // namespace zq
