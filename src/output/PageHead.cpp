/*
 * Writes head lines into the copies of a page and counts the rows they take. The constructor works
 * out where the copies stand, Begin selects one and rewinds the line counter, and the line writers
 * fill it downwards. The longest copy is remembered across Begin calls, so Finish, called after
 * the last copy, moves the shared page state past the tallest of them.
 */
#include "output/PageHead.h"

#include "output/workbook/XlsBook.h"

#include <algorithm>

namespace zq {

TPageHead::TPageHead(const TPrnSheetInfo &info, TPageState &state)
    : m_info(info)
    , m_state(state)
{
    // The single-sheet form writes a head per column group; pages write one across all
    // output columns. Repeat blocks stand side by side, further ones in bands below.
    const bool group = !info.Paging() && info.GroupLastCol > 0;
    const int first = group ? info.GroupFirstCol : info.FirstOutCol;
    const int last = group ? info.GroupLastCol : info.OutCols;
    const int across = std::max(1, state.BlocksAcross);
    for (int b = 1; b <= std::max(1, info.Blocks); ++b) {
        // With BlocksAcross 2 and BlockWidth 21, block 3 starts again at column offset 0, one band
        // height plus one row further down.
        const int colOffset = (b - 1) % across * state.BlockWidth;
        const int rowOffset = (b - 1) / across * (state.BandHeight() + 1);
        m_copies.push_back(
            {colOffset + first, colOffset + std::max(first, last), state.OutRow + rowOffset});
    }
    if (!m_copies.empty())
        m_copy = m_copies.front();
}

TXlsCellMethod *TPageHead::Cell(int col, int row) const
{
    return m_info.Book->GetSheets()->GetCells()->Cells(col, row);
}

void TPageHead::Begin(const TCopy &copy)
{
    m_copy = copy;
    m_line = 0;
}

void TPageHead::Caption(const QString &text, double height, double fontSize)
{
    TXlsBook &book = *m_info.Book;
    const int row = Row();
    Cell(m_copy.Left, row)->SetText(text);
    // Centring across a selection needs the alignment on the whole span, while the text stands in
    // its first cell.
    TXlsCellMethod *range =
        m_copy.Left == m_copy.Right
            ? Cell(m_copy.Left, row)
            : book.GetSheets()->GetCells()->Range(m_copy.Left, row, m_copy.Right, row);
    range->SetFontSize(fontSize);
    range->SetHAlign(book.HAlignCenterAcrossSelection().toInt());
    book.GetSheets()->Method()->SetRowHeight(row, height);
    m_lines = std::max(m_lines, ++m_line);
}

void TPageHead::Line(const QString &text, double height, double fontSize)
{
    const int row = Row();
    TXlsCellMethod *cell = Cell(m_copy.Left, row);
    cell->SetText(text);
    if (fontSize > 0)
        cell->SetFontSize(fontSize);
    m_info.Book->GetSheets()->Method()->SetRowHeight(row, height);
    m_lines = std::max(m_lines, ++m_line);
}

void TPageHead::Skip(int lines)
{
    m_line += lines;
    m_lines = std::max(m_lines, m_line);
}

void TPageHead::TextAt(int col, int line, const QString &text)
{
    // The line counter stays as it is, so the line must also be written or skipped for Finish to
    // leave room for it.
    Cell(col, m_copy.Top + line)->SetText(text);
}

void TPageHead::RightText(int row, const QString &text, double fontSize)
{
    TXlsCellMethod *cell = Cell(m_copy.Right, row);
    cell->SetText(text);
    cell->SetHAlign(m_info.Book->HAlignRight().toInt());
    if (fontSize > 0)
        cell->SetFontSize(fontSize);
}

void TPageHead::Finish()
{
    m_state.OutRow += m_lines;
    m_state.RowCount += m_lines;
    // With the counters cleared, a second call adds nothing.
    m_lines = 0;
    m_line = 0;
}

} // namespace zq
