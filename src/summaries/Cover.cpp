/*
 * Turns cover options into dressed cells and works out how much of a cover fits on its paper.
 * BuildDefaultCover chooses a builder by the base kind and leaves sheets of other kinds untouched.
 * The builders gather each item's settings with ZQ_COVER_ITEM and hand them to Place, which checks
 * the position, sets the look and writes the text. CoverPrintArea works separately from the
 * sheet's column and row sizes.
 */
#include "summaries/Cover.h"

#include "foundation/Graphics.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "output/Contents.h"
#include "sheetgrid/Sheet.h"

#include <algorithm>

namespace zq {

namespace {

using namespace CellCode;

// One cover item's place and look as the options give them.
struct TCoverItem
{
    int Col, Row;
    int PosX, PosY; // 1 left/top, 2 centre, 3 right/bottom
    int FontSize;
    bool Bold, Italic, Underline;
};

// Pastes an item's prefix into the option names, so Gyo reads Cov_GyoYoko as the column and
// Cov_GyoTate as the row. The values fill TCoverItem by position, so their order must follow its
// fields.
#define ZQ_COVER_ITEM(o, X)                                                                        \
    TCoverItem                                                                                     \
    {                                                                                              \
        o.Cov_##X##Yoko, o.Cov_##X##Tate, o.Cov_##X##PositionYoko, o.Cov_##X##PositionTate,        \
            o.Cov_##X##FontSize, o.Cov_##X##FontType_Bold, o.Cov_##X##FontType_Italic,             \
            o.Cov_##X##FontType_Line                                                               \
    }

bool Inside(const TSheet &sheet, int col, int row)
{
    // Columns and rows count from 1 with the fixed ones first: one fixed column out of 16 leaves
    // columns 2 to 16.
    return col > sheet.GetFixedCols() && col <= sheet.GetColCount() && row > sheet.GetFixedRows() &&
           row <= sheet.GetRowCount();
}

uint8_t AlignCode(int position)
{
    // Options count from 1 and cell codes from 0, so 1, 2, 3 become 0, 1, 2. Any other value
    // leaves the alignment unset.
    return position >= 1 && position <= 3 ? uint8_t(position - 1) : NotSet;
}

// The cell's look, and its row made tall enough for the font (rows are sized in points).
void Dress(TSheet &sheet, const TCoverItem &item, int row)
{
    TCellObj *cell = sheet.CellForWrite(item.Col, row);
    cell->DataType = DtText;
    cell->HAlign = AlignCode(item.PosX);
    cell->VAlign = AlignCode(item.PosY);
    cell->FontSize = item.FontSize;
    cell->FontStyle = uint8_t((item.Bold ? FsBold : 0) | (item.Italic ? FsItalic : 0) |
                              (item.Underline ? FsUnderline : 0));
    TListObj *rec = sheet.GetRowRecord(row, 1);
    const Extended height = ConvertHeight96(luPoint, luPoint, Extended(item.FontSize));
    // The row only grows, so where items share a row the one needing the most height decides,
    // whatever their order.
    if (rec->Size < height)
        rec->Size = height;
}

// Places Text (only when not empty) and the look at the item's cell, Offset rows down.
void Place(TSheet &sheet, const TCoverItem &item, const QString &text, int offset = 0)
{
    const int row = item.Row + offset;
    // Tested with the offset included and before CellForWrite, so an item starting on the last row
    // loses its following lines and nothing outside the sheet is touched.
    if (!Inside(sheet, item.Col, row))
        return;
    Dress(sheet, item, row);
    // An empty text still leaves the cell dressed and doesn't clear a value already there.
    if (!text.isEmpty())
        sheet.SetCellValue(item.Col, row, false, false, text, 0);
}

void BuildFrontCover(TSheet &sheet, const TZQRegistry &o, const TZQResource *resource)
{
    if (o.Cov_GyoAutoSet)
        Place(sheet, ZQ_COVER_ITEM(o, Gyo), o.Cov_GyoTitle);
    if (o.Cov_SekAutoSet) {
        const TCoverItem item = ZQ_COVER_ITEM(o, Sek);
        // The three titles share one look and take the item's row and the two below it. An empty
        // title keeps its row, so the others don't move up.
        Place(sheet, item, o.Cov_SekTitle1, 0);
        Place(sheet, item, o.Cov_SekTitle2, 1);
        Place(sheet, item, o.Cov_SekTitle3, 2);
    }
    if (o.Cov_DaiAutoSet)
        Place(sheet, ZQ_COVER_ITEM(o, Dai), o.Cov_DaiTitle);
    if (o.Cov_DteAutoSet)
        Place(sheet, ZQ_COVER_ITEM(o, Dte),
              resource ? resource->FormatEraMonth(o.Cov_DteTitle, o.Cov_DteWareki) : QString());
    if (o.Cov_HatAutoSet)
        Place(sheet, ZQ_COVER_ITEM(o, Hat), o.Cov_HatTitle);
    if (o.Cov_CopAutoSet)
        Place(sheet, ZQ_COVER_ITEM(o, Cop), o.Cov_CopTitle);
}

void BuildInnerCover(TSheet &sheet, const TZQRegistry &o, const TCoverNode &node,
                     const QString &number)
{
    // This one flag governs both number and heading; there is no separate one for the heading.
    if (!o.Cov_NDiAutoSet)
        return;
    const QString heading = AppendParenNote(node.Name, node.Kika);
    if (!o.Cov_NMdLinkND) {
        Place(sheet, ZQ_COVER_ITEM(o, NDi), number);
        Place(sheet, ZQ_COVER_ITEM(o, NMd), heading);
        return;
    }
    QString text = number;
    // Spacing is added only if the number holds more than half- or full-width spaces. Number 1
    // with a spacing of 2 puts two full-width spaces before the heading; a negative spacing counts
    // as 0. The joined text uses the number's place and look, not the heading's.
    if (!TrimChars(number, QStringLiteral(" 　")).isEmpty())
        text += QString(std::max<int>(0, o.Cov_NMdLinkSpc), u'　');
    Place(sheet, ZQ_COVER_ITEM(o, NDi), text + heading);
}

#undef ZQ_COVER_ITEM

// The last of the cells from First whose summed sizes in millimetres fit Limit; 1 when none.
template <class SizeOf> int LastFitting(int first, int count, Extended limit, SizeOf sizeOf)
{
    Extended sum = 0;
    int last = 1;
    for (int i = first; i <= count; ++i) {
        sum += sizeOf(i);
        // A sum equal to the limit still fits. Sizes of 80 each from cell 2 with a limit of 180
        // add up to 80, 160, 240, so cell 3 is the last.
        if (sum > limit)
            break;
        last = i;
    }
    return last;
}

} // namespace

void BuildDefaultCover(TSheet &sheet, int kind, const TZQRegistry &options,
                       const TZQResource *resource, const TCoverNode &node, const QString &number)
{
    switch (SheetKindBase(kind)) {
    case skCover:
        BuildFrontCover(sheet, options, resource);
        break;
    case skSubCover:
        BuildInnerCover(sheet, options, node, number);
        break;
    default:
        break;
    }
}

TGridRect CoverPrintArea(TSheet &sheet, const TZQRegistry &options)
{
    const bool a3 = sheet.PaperSize == 8;
    const bool landscape = sheet.PaperOrient == 0;
    // Millimetres in portrait: paper size 8 is A3, and any other size is measured as A4.
    Extended width = a3 ? 297 : 210, height = a3 ? 420 : 297;
    if (landscape)
        std::swap(width, height);
    // On portrait A4 a left margin of 15 gives a start of 25 and leaves 185 mm for the columns. A4
    // landscape exchanges the two starts, A3 landscape keeps them.
    Extended left = options.ExcelMarginLeft + 10, top = options.ExcelMarginTop + 10;
    if (!a3 && landscape)
        std::swap(left, top);
    // Zoom shrinks the cells rather than the paper: at 50 a column of 20 mm counts as 10.
    const Extended scale = Extended(sheet.Zoom) / 100;
    const int lastCol =
        LastFitting(sheet.GetFixedCols() + 1, sheet.GetColCount(), width - left, [&](int c) {
            return ConvertWidth96(luScaledPixel, luMillimetre, sheet.ColPixels(c, false)) * scale;
        });
    const int lastRow =
        LastFitting(sheet.GetFixedRows() + 1, sheet.GetRowCount(), height - top, [&](int r) {
            return ConvertHeight96(luScaledPixel, luMillimetre, sheet.RowPixels(r, false)) * scale;
        });
    return {1, 1, lastCol, lastRow};
}

bool CoverLevelPrinted(const TZQRegistry &options, int level)
{
    // Level 4's option is the general sheets' heading, not a cover's.
    return level == -1 || (level >= 0 && level <= 3 && LevelHasCover(options, level));
}

} // namespace zq
