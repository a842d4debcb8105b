#pragma once
// The page head a sheet kind writes above the sheet's own header rows: lines of text on every
// horizontal copy of a page, each copy between its first and last output column. A print-out's
// MakeHeader makes one, writes each copy's lines and calls Finish, which moves the page state
// past the longest copy.
#include "output/PrintOut.h"

#include <QString>
#include <vector>

namespace zq {

class TPageHead
{
public:
    // One horizontal copy of the page: its first and last output column and its first row.
    struct TCopy
    {
        int Left = 1;
        int Right = 1;
        int Top = 1;
    };

    TPageHead(const TPrnSheetInfo &info, TPageState &state);

    const TPrnSheetInfo &Info() const { return m_info; }
    const std::vector<TCopy> &Copies() const { return m_copies; }
    // Starts the lines of a copy at its first row.
    void Begin(const TCopy &copy);
    int Left() const { return m_copy.Left; }
    int Right() const { return m_copy.Right; }
    // The output row of the current line.
    int Row() const { return m_copy.Top + m_line; }

    // A caption line: Text at the left column, centred across the copy in font size FontSize.
    void Caption(const QString &text, double height, double fontSize = 16.0);
    // A line with Text at the left column (font size left alone when FontSize is 0).
    void Line(const QString &text, double height, double fontSize = 0.0);
    // Lines left empty, with the sheet's default height.
    void Skip(int lines = 1);
    // Text at output column Col of the line Line of the current copy (0 the first).
    void TextAt(int col, int line, const QString &text);
    // The lines written into the current copy so far.
    int Lines() const { return m_line; }
    // Text right-aligned in the right column of output row Row.
    void RightText(int row, const QString &text, double fontSize = 0.0);

    // Advances the page state past the longest copy written.
    void Finish();
    // The output cell (Col, Row), for what a head writes beyond texts.
    TXlsCellMethod *Cell(int col, int row) const;

private:
    const TPrnSheetInfo &m_info;
    TPageState &m_state;
    std::vector<TCopy> m_copies;
    TCopy m_copy;
    int m_line = 0;
    int m_lines = 0;
};

} // namespace zq
