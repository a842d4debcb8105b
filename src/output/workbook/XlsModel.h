#pragma once
// A workbook kept in memory by the file back ends: libxlsxwriter writes a book once and wants
// formats, merges and breaks whole, while writers set attributes on ranges in any order. The
// back ends write into this model and emit it when the book is saved.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"
#include "output/workbook/XlsShapes.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace zq {

// A failure of a book file: the message names the book and the cause.
ZQ_DECLARE_ERROR(EXlsFileError, EZQError)

// Palette position 0-55 to the spreadsheet's colour index 1-56; 0 for a position outside.
int XlsPaletteIndex(int position);
// The RGB (0xRRGGBB) of a palette position through the default 56-colour palette; -1 outside.
int32_t XlsPaletteRgb(int position);
// The colour code of a palette position: its colour index + 7 (8 to 63), 0 (automatic) for a
// position outside the palette.
int XlsColorCode(int position);
// The RGB of a colour code through the default palette; -1 for automatic.
int32_t XlsColorCodeRgb(int code);
// The code of the default palette's colour nearest to RGB (red in the low byte, as RGB(r, g, b)
// makes it).
int XlsColorCodeOfRgb(int32_t rgb);
// A border line constant (line code in the top byte) moved along the weights hair, thin,
// medium, thick by the option ExcelLineStyle, combined with the colour code of a palette
// position in the low byte.
uint32_t XlsLineValue(int line, int position);

// The format of one cell. Colours are colour codes (0 automatic); lines are border styles 0-13.
struct TXlsCellFormat
{
    QString NumFormat;
    QString FontName; // empty: the sheet's default font
    double FontSize = 0;
    uint8_t FontColor = 0;
    uint8_t FontStyle = 0; // bold 1, italic 2, strikeout 4, superscript 8, subscript 16
    uint8_t Underline = 0;
    uint8_t Pattern = 0;
    uint8_t BackColor = 0;
    uint8_t PatternColor = 0; // the lines of a pattern; 0 automatic
    // The exact fill and pattern colours (0xRRGGBB) where a writer gave an RGB; -1 none. The
    // codes above then hold the nearest palette colour for the books that have only a palette.
    int32_t BackRgb = -1;
    int32_t PatternRgb = -1;
    uint8_t HAlign = 0; // libxlsxwriter's horizontal alignment
    uint8_t VAlign = 0; // libxlsxwriter's vertical alignment
    int16_t Rotation = 0;
    bool Wrap = false;
    bool Shrink = false;
    uint8_t Indent = 0;
    bool Locked = true;
    std::array<uint8_t, 4> Border{}; // top, bottom, left, right
    std::array<uint8_t, 4> BorderColor{};
    uint8_t DiagType = 0; // up 1, down 2, both 3
    uint8_t DiagStyle = 0;
    uint8_t DiagColor = 0;
    bool operator==(const TXlsCellFormat &) const = default;
};

struct TXlsModelCell
{
    enum TKind : uint8_t { cEmpty, cNumber, cText, cFormula };
    TKind Kind = cEmpty;
    int Format = 0; // into the book's format table; 0 is the default format
    double Number = 0;
    QString Text;  // the text, or the formula without "="
    QString Value; // a formula's value text as the writer knows it
};

struct TXlsPicture
{
    QByteArray Data; // PNG or JPEG bytes
    QString Name;
    int Row = 0; // 0-based anchor cell
    int Col = 0;
    double X = 0; // offset in pixels from the anchor
    double Y = 0;
    double Width = 0; // pixels; 0 the picture's own size
    double Height = 0;
};

// What a cell accepts when typed in: a decimal from Minimum to Maximum (each a number or a
// formula), blank allowed, the typed value refused with the error message.
struct TXlsValidation
{
    QString Minimum, Maximum;
    QString InputTitle, InputMessage;
    QString ErrorTitle, ErrorMessage;
};

// A format condition of a range: while the formula (with "=", its references relative to the
// range's first cell) holds for a cell, the cell shows the number format.
struct TXlsFormatCondition
{
    QString Formula;
    QString NumFormat;
    bool StopIfTrue = false;
};

// Characters of a text cell in a font style of their own (the cell format's style flags).
struct TXlsTextRun
{
    int Start = 0; // 0-based
    int Length = 0;
    uint8_t FontStyle = 0;
    bool operator==(const TXlsTextRun &) const = default;
};

struct TXlsModelSheet
{
    QString Name;
    // The sheet's standard font, for its cells whose format names none; empty and 0 take the
    // book's.
    QString DefaultFontName;
    double DefaultFontSize = 0;
    // Rows indexed from 0, each its cells indexed from 0, grown as cells are addressed.
    std::vector<std::vector<TXlsModelCell>> Rows;
    std::map<int, double> ColWidths;       // 1-based column: width in characters
    std::map<int, double> RowHeights;      // 1-based row: height in points
    std::set<int> HiddenRows, HiddenCols;  // 1-based
    std::vector<TGridRect> Merges;         // 1-based corners, by their top row
    int MergeRows = 0;                     // at least the rows any merge spans, less one
    std::set<int> RowBreaks, ColBreaks;    // a break before this 1-based row or column
    std::array<QString, 3> Header, Footer; // left, centre, right
    int Paper = -1;                        // the spreadsheet's paper code
    int Zoom = -1;                         // per cent
    int Orientation = -1;                  // 0 landscape, 2 portrait (the book's codes)
    std::array<double, 6> Margins{-1, -1, -1,
                                  -1, -1, -1}; // mm: left right top bottom header footer
    TGridRect PrintArea{-1, -1, -1, -1};
    TGridRect TitleRows{-1, -1, -1, -1};
    TGridRect TitleCols{-1, -1, -1, -1};
    int PageOrder = -1; // 0 down then over, 1 over then down
    int FitWide = -1, FitTall = -1;
    bool Gridlines = true;
    bool CenterHorizontally = false;  // the printed page; the .xlsx books keep it
    int FreezeRow = 0, FreezeCol = 0; // 1-based cell below and right of the frozen panes; 0 none
    bool Protected = false;
    QString Password;
    std::vector<std::pair<TGridRect, TXlsValidation>> Validations;     // 1-based corners
    std::vector<std::pair<TGridRect, TXlsFormatCondition>> Conditions; // in the order added
    // The text cells with characters in styles of their own, by 1-based row and column; kept
    // beside the cells, as few cells have any.
    std::map<std::pair<int, int>, std::vector<TXlsTextRun>> TextRuns;
    TGridRect Selection{-1, -1, -1, -1}; // 1-based; none when Left is below 1
    std::vector<TXlsPicture> Pictures;
    TXlsShapes Shapes; // drawn in front of the pictures

    TXlsModelCell &Cell(int row, int col); // 1-based, grown as needed
    const TXlsModelCell *FindCell(int row, int col) const;
    // The character styles of a cell; nullptr when it has none.
    const std::vector<TXlsTextRun> *FindRuns(int row, int col) const;
    // The last column and row holding a cell (1-based); 0, 0 for an empty sheet.
    std::pair<int, int> UsedRange() const;
    // The print scale to write: the sheet's zoom, lowered where a page that the manual row
    // breaks cut (with the repeated title rows) is taller than the printable height of the
    // paper, so that the page's last rows do not spill onto a page of their own. Rows the sheet
    // does not size are DefaultRowHeight points high. -1 when the sheet sets no zoom.
    int PrintZoom(double defaultRowHeight) const;
};

struct TXlsModelBook
{
    TXlsModelBook();
    std::vector<std::unique_ptr<TXlsModelSheet>> Sheets;
    // The Normal style, which the column widths count in.
    QString DefaultFontName;
    double DefaultFontSize = 11;
    QString Title, Author;

    int AddFormat(const TXlsCellFormat &format);
    const TXlsCellFormat &Format(int index) const { return m_formats[size_t(index)]; }
    // The format a change of one property (Change: its kind and value in one word, not 0)
    // made of the format From before, or -1; the same change of the same format gives the same
    // format every time, so the cells of a book need not be looked up property by property.
    int ChangedFormat(int from, uint64_t change) const;
    void NoteChangedFormat(int from, uint64_t change, int to);
    int FormatCount() const { return int(m_formats.size()); }
    // Gives the cells of every sheet whose standard font is not the book's a format that names
    // the sheet's font where theirs names none, as a spreadsheet program sets the font of a
    // whole sheet: the book's one Normal style cannot hold it.
    void ApplySheetFonts();

    // Writes the book through libxlsxwriter into a temporary file beside FileName, renamed to it
    // when complete, each formula with the result TXlsSheetValues computes for it (else the
    // value the writer gave it); on any failure the old file stays and EXlsFileError names the book
    // and the cause.
    void Save(const QString &fileName) const;
    // The formats cells use, in order of first use; format 0 is always first.
    std::vector<int> UsedFormats() const;

private:
    struct THash
    {
        size_t operator()(const TXlsCellFormat &f) const;
    };
    std::vector<TXlsCellFormat> m_formats;
    std::unordered_map<TXlsCellFormat, int, THash> m_index;
    std::unordered_map<uint64_t, int> m_changes; // by the format changed and the change
};

// A header or footer of left, centre and right parts as one text with the part codes.
QString XlsHeaderFooterText(const std::array<QString, 3> &parts);
// The message of a book that cannot be written.
QString XlsFileErrorText(const QString &fileName, const QString &cause);
// The cause, in the user's words, of an error number of the .xlsx library.
QString XlsxErrorCause(int error);
// Writes a file through Write (given the temporary file's name) into a temporary file beside
// FileName, renamed to it when Write returns; on any failure the old file stays.
void SaveFileBeside(const QString &fileName, const std::function<void(const QString &)> &write);

} // namespace zq
