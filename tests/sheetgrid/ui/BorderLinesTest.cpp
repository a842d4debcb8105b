// Line kinds and placements of cell borders, checked pixel by pixel.
#include "sheetgrid/ui/BorderLines.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QImage Blank()
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The pixels of one image row from X0 to X1 as '#' (black) and '.' (anything else).
std::string RowText(const QImage &img, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x <= x1; ++x)
        s += img.pixelColor(x, y) == QColor(Qt::black) ? '#' : '.';
    return s;
}

} // namespace

TEST(BorderLines, KindsDrawTheirPatternAndWidth)
{
    struct Case
    {
        int kind;
        const char *row8; // the line's own row, pixels 2..13
        const char *row7; // the row above
        const char *row9; // the row below
    };
    const Case cases[] = {
        {LineKind::HandDot, "#.#.#.#.#.#.", "............", "............"},
        {LineKind::Dot, "###...###...", "............", "............"},
        {LineKind::HandDash, "###.###.###.", "............", "............"},
        {LineKind::DashDot, "#########...", "............", "............"},
        {LineKind::Thin, "############", "............", "............"},
        {10, "############", "............", "............"},
        {LineKind::Medium, "############", "############", "............"},
        {LineKind::Thick, "############", "############", "############"},
        {LineKind::Hidden, "............", "............", "............"},
        {LineKind::None, "............", "............", "............"},
    };
    for (const Case &c : cases) {
        QImage img = Blank();
        QPainter p(&img);
        TBorderSegments::DrawLine(p, {2, 8}, {13, 8}, Qt::black, c.kind);
        p.end();
        EXPECT_EQ(RowText(img, 8, 2, 13), c.row8) << "kind " << c.kind;
        EXPECT_EQ(RowText(img, 7, 2, 13), c.row7) << "kind " << c.kind;
        EXPECT_EQ(RowText(img, 9, 2, 13), c.row9) << "kind " << c.kind;
    }
}

TEST(BorderLines, PlacementsPutSidesOnOrInsideTheCell)
{
    // A cell at x 4..11, y 4..11 (8 x 8 pixels).
    const QRect cell(4, 4, 8, 8);
    struct Case
    {
        int placement;
        int kind;
        int sides;
        QPoint on;  // a pixel the line covers
        QPoint off; // a pixel it must leave
    };
    const Case cases[] = {
        {spBorder, LineKind::Thin, sgTop, {8, 3}, {8, 4}},      // one pixel out
        {spBorder, LineKind::Thin, sgLeft, {3, 8}, {4, 8}},     // one pixel out
        {spBorder, LineKind::Thin, sgBottom, {8, 11}, {8, 12}}, // the last row
        {spBorder, LineKind::Thin, sgRight, {11, 8}, {12, 8}},  // the last column
        {spFrameEdit, LineKind::Thin, sgTop, {8, 4}, {8, 3}},   // inside
        {spFrameEdit, LineKind::Thin, sgLeft, {4, 8}, {3, 8}},
        {spFrameEdit, LineKind::Double, sgTop, {8, 5}, {8, 6}},  // second line 1 in
        {spBorder, LineKind::Double, sgBottom, {8, 9}, {8, 10}}, // second line 2 up
        {spBorder, LineKind::Twice, sgRight, {9, 8}, {10, 8}},   // again 2 to the left
        {spBorder, LineKind::Twice, sgTop, {8, 3}, {8, 5}},      // the top line once
        {spMark, LineKind::Thin, sgMiddle, {8, 7}, {8, 8}},      // the middle
        {spBorder, LineKind::Thin, sgDiagDown, {3, 3}, {11, 3}}, // corner to corner
        {spBorder, LineKind::Thin, sgDiagUp, {11, 3}, {3, 3}},
    };
    for (const Case &c : cases) {
        TBorderSegments segments;
        segments.Place(c.sides, c.placement, Qt::black, c.kind, cell);
        QImage img = Blank();
        QPainter p(&img);
        segments.Draw(p);
        p.end();
        EXPECT_EQ(img.pixelColor(c.on), QColor(Qt::black))
            << "placement " << c.placement << " kind " << c.kind << " sides " << c.sides;
        EXPECT_EQ(img.pixelColor(c.off), QColor(Qt::white))
            << "placement " << c.placement << " kind " << c.kind << " sides " << c.sides;
    }
}

TEST(BorderLines, GridLinesOnlyWhereTheSheetShowsThemAndClearEmptiesTheTable)
{
    const QRect cell(4, 4, 8, 8);
    TBorderSegments segments;
    segments.Place(sgBottom, spGridLine, Qt::black, LineKind::Thin, cell, {}, false);
    EXPECT_EQ(segments.Item(2).Kind, LineKind::None);
    segments.Place(sgBottom, spGridLine, Qt::black, LineKind::Thin, cell, {}, true);
    EXPECT_EQ(segments.Item(2).Kind, LineKind::Thin);
    segments.Place(0, spClear, Qt::black, LineKind::Thin, cell);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(segments.Item(i).Kind, LineKind::None) << i;
}
