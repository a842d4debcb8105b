#pragma once
// The border segments of one sheet cell: up to seven lines collected by side and placement, then
// drawn pixel by pixel in the cell line kinds, so that every line lands on the same pixels
// whatever the paint engine.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <array>

class QPainter;

namespace zq {

// Side flags.
enum TSegmentSide : int {
    sgTop = 1,
    sgLeft = 2,
    sgBottom = 4,
    sgRight = 8,
    sgDiagDown = 16, // top-left to bottom-right
    sgDiagUp = 32,   // top-right to bottom-left
    sgMiddle = 64,   // horizontal line at the vertical middle
};

// Where a segment lies against its cell.
enum TSegmentPlace : int {
    spFrameLocked = 0, // cursor frame of a cell that cannot be edited: inside the cell
    spFrameEdit = 1,   // cursor frame of an editable cell: inside the cell
    spMark = 2,        // fixed-area boundary, page breaks, print area: on the outer edge
    spGridLine = 3,    // as spMark, only while the sheet shows grid lines
    spBorder = 4,      // cell borders: as spMark
    spClear = 5,       // clears the table
};

// Line kinds of cell borders and frames.
namespace LineKind {
constexpr int None = -1, Hidden = 0, HandDot = 1, Dot = 2, HandDash = 3, DashDot = 4,
              DashDotDot = 5, Thin = 6, Medium = 7, Thick = 8, Twice = 9, Double = 11;
}

struct TBorderSegment
{
    QColor Color;
    int Kind = LineKind::None;
    QPoint P1, P2; // the line, end points included
    QPoint Q1, Q2; // the second line of double lines
    bool Second = false;
};

class TBorderSegments
{
public:
    TBorderSegments() { Clear(); }
    void Clear();
    // Places the given sides of Cell (a viewport rectangle). Diagonals cross Area (the merged
    // area's rectangle; Cell when empty). ExtendLeft and ExtendRight lengthen horizontal frame
    // sides so that a frame over several cells stays continuous.
    void Place(int sides, int placement, const QColor &color, int kind, const QRect &cell,
               const QRect &area = QRect(), bool gridLines = true, int extendLeft = 0,
               int extendRight = 0);
    // Draws the collected segments in table order.
    void Draw(QPainter &painter) const;
    const TBorderSegment &Item(int index) const { return m_items[size_t(index)]; }

    // One line of a kind from A to B (both included) in Color.
    static void DrawLine(QPainter &painter, QPoint a, QPoint b, const QColor &color, int kind);

private:
    std::array<TBorderSegment, 7> m_items;
};

} // namespace zq
