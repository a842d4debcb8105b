#include "calcsheets/EditorSpans.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {
// "ab\n" [object at 3] "cd\n" [object at 8] "" — objects at 3 and 8, text length 10.
const TObjectPositions kObjects = {3, 8};
} // namespace

TEST(EditorSpans, SnapMovesOutOfSpans)
{
    const struct
    {
        TCharRange in;
        int offset;
        bool moved;
        TCharRange out;
    } cases[] = {
        {{4, 4}, 0, true, {5, 5}},  // right after the placeholder: past the span
        {{4, 4}, 1, true, {6, 6}},  // with an offset
        {{3, 4}, 0, false, {3, 4}}, // the placeholder selected: nothing moves
        {{5, 5}, 0, false, {5, 5}}, // the start of the next line
        {{3, 3}, 0, false, {3, 3}}, // the start of the object's line
        {{4, 7}, 0, true, {3, 7}},  // a start inside takes the whole object
        {{0, 9}, 0, false, {0, 9}}, // an end inside already covers the placeholder
        {{1, 2}, 0, false, {1, 2}}, // plain text
    };
    for (const auto &c : cases) {
        TCharRange range = c.in;
        EXPECT_EQ(SnapToObjects(kObjects, range, c.offset), c.moved)
            << c.in.Start << ',' << c.in.End;
        EXPECT_EQ(range, c.out) << c.in.Start << ',' << c.in.End;
    }
}

TEST(EditorSpans, BlocksLieBetweenObjects)
{
    EXPECT_EQ(GetBlockAt(kObjects, 1, 10), (TCharRange{0, 3}));
    EXPECT_EQ(GetBlockAt(kObjects, 3, 10), (TCharRange{0, 3}));
    EXPECT_EQ(GetBlockAt(kObjects, 5, 10), (TCharRange{5, 8}));
    EXPECT_EQ(GetBlockAt(kObjects, 10, 10), (TCharRange{10, 10}));
    EXPECT_EQ(GetBlockAt({}, 4, 7), (TCharRange{0, 7}));
}

TEST(EditorSpans, RangesSplitIntoTextAndObjects)
{
    auto parts = SplitRangeParts(kObjects, {1, 7});
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_FALSE(parts[0].IsObject);
    EXPECT_EQ(parts[0].Range, (TCharRange{1, 3}));
    EXPECT_TRUE(parts[1].IsObject);
    EXPECT_EQ(parts[1].Object, 0);
    EXPECT_EQ(parts[2].Range, (TCharRange{5, 7}));

    // Two objects next to each other make no text part between them.
    parts = SplitRangeParts({2, 4}, {0, 6});
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(parts[1].IsObject && parts[2].IsObject);

    // A start right after a placeholder leaves that object and its line break out.
    parts = SplitRangeParts(kObjects, {4, 7});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].Range, (TCharRange{5, 7}));

    parts = SplitRangeParts({}, {2, 6});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].Range, (TCharRange{2, 6}));
}

TEST(EditorSpans, EditsKeepEveryObjectAloneOnItsLine)
{
    const QChar br = QChar::ParagraphSeparator;
    const struct
    {
        int start, end;
        const char16_t *inserted;
        QChar before, after;
        bool keeps;
    } cases[] = {
        {4, 4, u"x", u'\uFFFC', br, false},  // typing right after the placeholder
        {3, 3, u"x", br, u'\uFFFC', false},  // typing in front of it
        {3, 3, u"x\n", br, u'\uFFFC', true}, // a whole line in front of it
        {4, 4, u"\n", u'\uFFFC', br, true},  // Enter right after it
        {3, 4, u"", br, br, false},          // the placeholder deleted
        {4, 5, u"", u'\uFFFC', u'c', false}, // its line break joined to the next line
        {4, 5, u"", u'\uFFFC', br, true},    // an empty line after it removed
        {2, 3, u"", u'b', u'\uFFFC', false}, // the line break before it: joins the line above
        {0, 3, u"", br, u'\uFFFC', true},    // the whole line above removed
        {1, 2, u"zz", u'a', u'b', true},     // plain text
        {5, 6, u"q", br, u'd', true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            EditKeepsObjects(kObjects, c.start, c.end, QStringView(c.inserted), c.before, c.after),
            c.keeps)
            << c.start << ',' << c.end;
}

TEST(EditorSpans, PositionsFollowEdits)
{
    TObjectPositions cps = {3, 8, 12};
    ShiftPositions(cps, 0, 0, 2);
    EXPECT_EQ(cps, (TObjectPositions{5, 10, 14}));
    ShiftPositions(cps, 9, 3, 0); // the object at 10 goes
    EXPECT_EQ(cps, (TObjectPositions{5, 11}));
    ShiftPositions(cps, 20, 1, 1);
    EXPECT_EQ(cps, (TObjectPositions{5, 11}));
}
