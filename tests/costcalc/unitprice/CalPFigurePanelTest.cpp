// The sketch panel's rules: the heights its splitter takes and a resize keeps, and field 3 of
// the stored layout value, written without disturbing the other fields.
#include "costcalc/unitprice/CalPFigurePanel.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::unitprice;
using namespace Qt::StringLiterals;

TEST(CalPFigurePanel, HeightsStayBetweenEightLinesAndTwoThirdsOfTheFrame)
{
    // Text 15 high: at least 120; a frame of 301 allows up to 300 / 3 * 2 = 200.
    const struct
    {
        int Height;
        bool Accepted;
        int AfterResize;
    } cases[] = {
        {119, false, 120}, {120, true, 120}, {200, true, 200}, {201, false, 200}, {0, false, 120}};
    for (const auto &c : cases) {
        EXPECT_EQ(FigureHeightAccepted(c.Height, 15, 301), c.Accepted) << c.Height;
        EXPECT_EQ(FigureHeightOnResize(c.Height, 15, 301), c.AfterResize) << c.Height;
    }
    // A frame too small for eight lines: two thirds win.
    EXPECT_EQ(FigureHeightOnResize(130, 15, 150), 100);
}

TEST(CalPFigurePanel, StoredHeightIsFieldThreeOfTheLayoutValue)
{
    EXPECT_EQ(StoredFigureHeight(u"10,20,30,144,5"_s), 144);
    EXPECT_EQ(StoredFigureHeight(u"10,20"_s), 0);
    EXPECT_EQ(StoredFigureHeight(QString()), 0);
    EXPECT_EQ(StoredFigureHeight(u"1,2,3,abc"_s), 0);
    EXPECT_EQ(WithFigureHeight(u"10,20,30,144,5"_s, 160), u"10,20,30,160,5"_s);
    EXPECT_EQ(WithFigureHeight(u"10"_s, 160), u"10,0,0,160"_s);
    EXPECT_EQ(WithFigureHeight(QString(), 90), u"0,0,0,90"_s);
}

} // namespace
