/*
 * Computes the end points of a cell's border and frame lines into a seven-slot table, then paints
 * them with plain rectangle fills. Place overwrites the slots named by its side bits and leaves
 * the others alone, so later calls for the same cell win side by side. Draw paints the slots in
 * index order, a later one covering an earlier one where they cross. Slots keep their lines after
 * drawing, so a table reused for the next cell has to be cleared first.
 */
#include "BorderLines.h"

#include <QPainter>
#include <cstdlib>
#include <vector>

namespace zq {

namespace {

// Runs of set and skipped pixels of the patterned kinds; empty for solid lines.
std::vector<int> Pattern(int kind)
{
    // Runs alternate from a set one, so each list needs an even count: with an odd one the last
    // and first runs would merge. {9, 6, 3, 6} repeats after 24 pixels.
    switch (kind) {
    case LineKind::HandDot:
        return {1, 1};
    case LineKind::Dot:
        return {3, 3};
    case LineKind::HandDash:
        return {3, 1};
    case LineKind::DashDot:
        return {9, 6, 3, 6};
    case LineKind::DashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

int Width(int kind)
{
    return kind == LineKind::Medium ? 2 : kind == LineKind::Thick ? 3 : 1;
}

// Steps through a pattern one pixel at a time.
class TPatternWalk
{
public:
    explicit TPatternWalk(int kind)
        : m_runs(Pattern(kind))
    {
    }
    bool Next()
    {
        if (m_runs.empty())
            return true;
        // Read before stepping, so a line's first pixel is set. HandDash {3, 1} gives on, on, on,
        // off, then starts again.
        const bool on = (m_run % 2) == 0;
        if (++m_pos >= m_runs[size_t(m_run)]) {
            m_pos = 0;
            m_run = (m_run + 1) % int(m_runs.size());
        }
        return on;
    }

private:
    std::vector<int> m_runs;
    int m_run = 0;
    int m_pos = 0;
};

} // namespace

void TBorderSegments::Clear()
{
    for (TBorderSegment &s : m_items)
        s = TBorderSegment();
}

void TBorderSegments::Place(int sides, int placement, const QColor &color, int kind,
                            const QRect &cell, const QRect &area, bool gridLines, int extendLeft,
                            int extendRight)
{
    if (placement == spClear) {
        Clear();
        return;
    }
    // Leaves the slots as they are; a line placed earlier on these sides is still drawn.
    if (placement == spGridLine && !gridLines)
        return;
    const bool frame = placement == spFrameLocked || placement == spFrameEdit;
    // r and b lie one past the cell. With x 10 and width 20, r is 30: the right border falls on
    // 29, the same pixel as the left border of a neighbour starting at 30.
    const int l = cell.x(), t = cell.y(), r = cell.x() + cell.width(), b = cell.y() + cell.height();
    // Outer placements put the left and top lines one pixel out, on the neighbour's last pixel.
    const int x0 = frame ? l - extendLeft : l - 1;
    const int x1 = r - 1 + (frame ? extendRight : 0);
    const int top = frame ? t : t - 1;
    const int left = frame ? l : l - 1;
    const int bottom = b - 1, right = r - 1;
    // The second line's offset: 1 makes the two lines touch, 2 leaves one pixel free between them.
    const int gap = placement == spFrameEdit ? 1 : 2;
    const QRect a = area.isEmpty() ? cell : area;
    const int al = a.x() - 1, at = a.y() - 1, ar = a.x() + a.width() - 1,
              ab = a.y() + a.height() - 1;
    const int middle = t + cell.height() / 2 - 1;
    for (int i = 0; i < 7; ++i) {
        if (!(sides & (1 << i)))
            continue;
        TBorderSegment &s = m_items[size_t(i)];
        s.Color = color;
        s.Kind = kind;
        s.Second = false;
        QPoint inward;
        switch (i) {
        case 0:
            s.P1 = {x0, top}, s.P2 = {x1, top}, inward = {0, 1};
            break;
        case 1:
            // Vertical sides run upwards, so a dash pattern starts at the bottom.
            s.P1 = {left, bottom}, s.P2 = {left, top}, inward = {1, 0};
            break;
        case 2:
            s.P1 = {x0, bottom}, s.P2 = {x1, bottom}, inward = {0, -1};
            break;
        case 3:
            s.P1 = {right, bottom}, s.P2 = {right, top}, inward = {-1, 0};
            break;
        case 4:
            s.P1 = {al, at}, s.P2 = {ar, ab};
            break;
        case 5:
            s.P1 = {ar, at}, s.P2 = {al, ab};
            break;
        default:
            s.P1 = {x0, middle}, s.P2 = {x1, middle};
            break;
        }
        // Double lines repeat inward; kind 9 repeats only its bottom and right lines.
        const bool twice = kind == LineKind::Twice && (i == 2 || i == 3);
        if ((kind == LineKind::Double && i < 4) || twice) {
            const QPoint d = inward * (twice ? 2 : gap);
            s.Q1 = s.P1 + d;
            s.Q2 = s.P2 + d;
            s.Second = true;
        }
    }
}

void TBorderSegments::Draw(QPainter &painter) const
{
    for (const TBorderSegment &s : m_items) {
        if (s.Kind <= LineKind::Hidden)
            continue;
        DrawLine(painter, s.P1, s.P2, s.Color, s.Kind);
        if (s.Second)
            DrawLine(painter, s.Q1, s.Q2, s.Color, s.Kind);
    }
}

void TBorderSegments::DrawLine(QPainter &painter, QPoint a, QPoint b, const QColor &color, int kind)
{
    if (kind <= LineKind::Hidden)
        return;
    const int w = Width(kind);
    const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    const int sx = b.x() >= a.x() ? 1 : -1, sy = b.y() >= a.y() ? 1 : -1;
    const bool horizontal = dy == 0;
    const bool vertical = dx == 0 && !horizontal;
    // Solid straight lines in one rectangle; the rest pixel by pixel (Bresenham).
    if (Pattern(kind).empty() && (horizontal || vertical)) {
        // A width of 2 at y 29 covers 28 and 29, a width of 3 covers 28 to 30.
        if (horizontal)
            painter.fillRect(QRect(std::min(a.x(), b.x()), a.y() - w / 2, dx + 1, w), color);
        else
            painter.fillRect(QRect(a.x() - w / 2, std::min(a.y(), b.y()), w, dy + 1), color);
        return;
    }
    TPatternWalk walk(kind);
    int x = a.x(), y = a.y();
    int err = dx - dy;
    for (;;) {
        if (walk.Next()) {
            if (dx >= dy)
                painter.fillRect(QRect(x, y - w / 2, 1, w), color);
            else
                painter.fillRect(QRect(x - w / 2, y, w, 1), color);
        }
        // Tested after painting, so both end points are painted and a line of one point ends after
        // one pixel.
        if (x == b.x() && y == b.y())
            break;
        // Both tests use the error from before either step; when both hold, the line moves
        // diagonally. From (0,0) to (3,1) it visits (1,0), (2,1) and (3,1).
        const int e2 = 2 * err;
        if (e2 > -dy)
            err -= dy, x += sx;
        if (e2 < dx)
            err += dx, y += sy;
    }
}

} // namespace zq
