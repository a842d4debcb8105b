#pragma once
// The border settings the border palette edits: one record per side of the selected block (top,
// left, bottom, right, the two diagonals, the inner vertical and inner horizontal lines), read
// from the block's cells, changed by clicks on the preview and the presets, and written back.
#include "foundation/LibList.h"

#include <array>
#include <cstdint>

namespace zq {

class TSheet;

struct TLineBorder
{
    int32_t Color = -1; // palette index, -1 automatic
    int32_t Style = -1; // line style code, -1 unset, 10 mixed
    uint8_t Changed = 0;
};

class TLineBorders
{
public:
    enum TSide { lbTop, lbLeft, lbBottom, lbRight, lbDiag1, lbDiag2, lbInnerV, lbInnerH };
    static constexpr int SideCount = 8;
    static constexpr int MixedStyle = 10;
    // Shape bits: several columns, several rows.
    static constexpr uint8_t ShapeCols = 2;
    static constexpr uint8_t ShapeRows = 1;

    TLineBorder &GetBorder(int side) { return m_borders.at(size_t(side)); }
    const TLineBorder &GetBorder(int side) const { return m_borders.at(size_t(side)); }

    // The side whose zone of a W x H preview holds (X, Y); -1 for none (the corners included).
    static int HitSide(int x, int y, int w, int h);
    // A click on a side with the current line: a second click with the same style unsets it.
    void Click(int side, int color, int style);
    void SetNone();
    void SetOuter(int color, int style);
    void SetInner(int color, int style);

    // The selection widened by the merged areas at its corners.
    static TGridRect WidenedBlock(TSheet *sheet, const TGridRect &selection);
    static uint8_t ShapeOf(const TGridRect &block);
    // Starts every side unchanged and reads it from the block's cells; sides whose cells differ
    // in style read as mixed.
    void Read(TSheet *sheet, const TGridRect &block);
    // Writes the changed sides over the block.
    void Write(TSheet *sheet, const TGridRect &block) const;

private:
    void Set(int side, int color, int style);
    std::array<TLineBorder, SideCount> m_borders{};
};

} // namespace zq
