/*
 * Keeps one border setting per side of a cell block and moves it between the cells and the editing
 * preview. Read fills the settings from the block, clicks and presets change them and mark them as
 * changed, and Write applies just the marked sides. Read also clears the marks, so it belongs
 * before the edits, not between them and Write.
 */
#include "LineBorders.h"

#include "Selection.h"
#include "Sheet.h"

#include <array>

namespace zq {

// In a 100 x 100 preview the top zone is x 10 to 90, y 0 to 13, and the inner vertical one is x 45
// to 55. Zones overlap and the first test wins: (12, 12) is the top, (50, 50) the inner vertical
// line.
int TLineBorders::HitSide(int x, int y, int w, int h)
{
    auto in = [](int v, int low, int high) { return v >= low && v <= high; };
    const int midX = (w - 20) / 2, midY = (h - 20) / 2;
    if (in(x, 10, w - 10) && in(y, 0, 13))
        return lbTop;
    if (in(x, 10, w - 10) && in(y, h - 13, h))
        return lbBottom;
    if (in(y, 10, h - 10) && in(x, 0, 13))
        return lbLeft;
    if (in(y, 10, h - 10) && in(x, w - 13, w))
        return lbRight;
    if (in(y, 10, h - 10) && in(x, midX + 5, midX + 15))
        return lbInnerV;
    if (in(x, 10, w - 10) && in(y, midY + 5, midY + 15))
        return lbInnerH;
    return -1;
}

void TLineBorders::Set(int side, int color, int style)
{
    TLineBorder &b = GetBorder(side);
    b.Changed |= 1;
    b.Color = color;
    b.Style = style;
}

void TLineBorders::Click(int side, int color, int style)
{
    // Takes the -1 that HitSide returns for a miss, so a caller can pass its result straight on.
    if (side < 0 || side >= SideCount)
        return;
    Set(side, color, GetBorder(side).Style == style ? -1 : style);
}

void TLineBorders::SetNone()
{
    for (int side = 0; side < SideCount; ++side)
        Set(side, -1, 0);
}

void TLineBorders::SetOuter(int color, int style)
{
    for (int side : {lbTop, lbLeft, lbBottom, lbRight})
        Set(side, color, style);
}

void TLineBorders::SetInner(int color, int style)
{
    Set(lbInnerV, color, style);
    Set(lbInnerH, color, style);
}

TGridRect TLineBorders::WidenedBlock(TSheet *sheet, const TGridRect &selection)
{
    TGridRect first, last;
    sheet->GetMergeRect(selection.Left, selection.Top, first);
    sheet->GetMergeRect(selection.Right, selection.Bottom, last);
    return {first.Left, first.Top, last.Right, last.Bottom};
}

uint8_t TLineBorders::ShapeOf(const TGridRect &block)
{
    // A single cell gives 0, three cells side by side 2, and a block of several columns and rows
    // 3.
    return uint8_t((block.Right > block.Left ? ShapeCols : 0) |
                   (block.Bottom > block.Top ? ShapeRows : 0));
}

void TLineBorders::Read(TSheet *sheet, const TGridRect &block)
{
    std::array<bool, SideCount> seen{};
    m_borders.fill(TLineBorder{});
    auto take = [&](int side, const TBorderRec &rec) {
        TLineBorder &b = m_borders[size_t(side)];
        if (!seen[size_t(side)]) {
            seen[size_t(side)] = true;
            b.Color = rec.Color;
            // The first cell sets colour and style. A later cell with another style turns the side
            // to mixed, which then stays; a differing colour alone does not, and the first colour
            // is kept.
            b.Style = rec.Style;
        } else if (b.Style != MixedStyle && b.Style != rec.Style) {
            b.Style = MixedStyle;
        }
    };
    auto cell = [sheet](int c, int r) { return sheet->GetCell(c, r, 2); };
    for (int c = block.Left; c <= block.Right; ++c)
        for (int r = block.Top; r <= block.Bottom; ++r) {
            const TCellObj *own = cell(c, r);
            // A line between two cells is read from the upper or left cell, so the block's top
            // edge comes from the row above. Only row 1 and column 1 use their own top and left
            // borders.
            if (r == block.Top)
                take(lbTop, r > 1 ? cell(c, r - 1)->Borders[bsBottom] : own->Borders[bsTop]);
            if (c == block.Left)
                take(lbLeft, c > 1 ? cell(c - 1, r)->Borders[bsRight] : own->Borders[bsLeft]);
            take(r == block.Bottom ? lbBottom : lbInnerH, own->Borders[bsBottom]);
            take(c == block.Right ? lbRight : lbInnerV, own->Borders[bsRight]);
        }
}

void TLineBorders::Write(TSheet *sheet, const TGridRect &block) const
{
    for (int side = 0; side < SideCount; ++side) {
        const TLineBorder &b = GetBorder(side);
        // Untouched sides are skipped, so a mixed side keeps its differing lines in the cells.
        if (!(b.Changed & 1))
            continue;
        TSelectionMethod *m =
            sheet->GetRangeMethod(block.Left, block.Top, block.Bottom, block.Right);
        m->GetLines(side)->SetLineAttr(0, b.Style);
        m->GetLines(side)->SetLineAttr(1, b.Color);
    }
}

} // namespace zq
