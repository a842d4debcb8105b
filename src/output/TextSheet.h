#pragma once
// A sheet that an editor writes line by line into a book of the workbook interface (the figure
// and formula sheets' print books): its page set-up, fonts, footer, palette, widths and print
// area in one step, and its cells addressed and written as text.
#include <QString>
#include <cstdint>
#include <vector>

namespace zq {

class TXlsBook;
class TXlsCellMethod;
class TXlsSheetMethod;
struct TLsObj;

struct TTextSheetSetup
{
    int Paper = 9; // 8 A3, 9 A4
    int Zoom = 100;
    bool Landscape = false;
    // Left, right, top, bottom, header and footer (mm).
    std::vector<int> Margins;
    QString Font = QStringLiteral("ＭＳ 明朝");
    QString LeftFooter, RightFooter;
    std::vector<int32_t> Palette;
    std::vector<double> Widths; // Excel units, from column A
    QString PrintArea;
};

// Adds the sheet Name at the end of Book's sheets, selects it and sets it up.
TXlsSheetMethod *StartTextSheet(TXlsBook &book, const QString &name, const TLsObj *header,
                                const TTextSheetSetup &setup);

// Cells of Book's current sheet; a one-cell range is the cell.
TXlsCellMethod *SheetCell(TXlsBook &book, int col, int row);
TXlsCellMethod *SheetRange(TXlsBook &book, int left, int top, int right, int bottom);
// Writes Text as text whatever it holds (a leading "'" is kept as the mark); empty writes nothing.
void SetSheetText(TXlsBook &book, int col, int row, const QString &text);

} // namespace zq
