/*
 * Replays a table of Put calls in order, since later steps build on the entries of earlier ones,
 * and checks the five-slot path, the level and the sorting by number.
 */
#include "ZqTest.h"

#include "database/TreeLists.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Empty slots are joined too, so five slots give four slashes: A at level 0 reads A////.
QString Path(const TTrWOrderItem *item)
{
    QStringList texts(item->Texts.begin(), item->Texts.end());
    return texts.join(QLatin1Char('/'));
}

TEST(TreeOrderList, NodesTakeTheirParentsPathAndStaySortedByNumber)
{
    TTrWOrderList list;
    struct Step
    {
        qint32 parent, tree;
        const char *text;
        qint32 level;
        const char *path;
    } steps[] = {
        {0, 40, "A", 0, "A////"},
        {40, 7, "B", 1, "A/B///"},
        {7, 90, "C", 2, "A/B/C//"},
        {90, 12, "D", 3, "A/B/C/D/"},
        {12, 55, "E", 4, "A/B/C/D/E"},
        {55, 3, "F", 5, "A/B/C/D/E"}, // below the last slot: path only
        {3, 4, "G", 6, "A/B/C/D/E"},
        {40, 8, "B2", 1, "A/B2///"},
        {999, 60, "X", 2, "//X//"}, // parent not recorded
        {0, 61, "Y", -1, "////"},
        {7, 7, "B'", 1, "A/B'///"}, // put again: updated in place
    };
    for (const Step &s : steps) {
        TTrWOrderItem *item = list.Put(s.parent, s.tree, QString::fromLatin1(s.text), s.level);
        EXPECT_EQ(item->TreeNo, s.tree);
        EXPECT_EQ(item->Level, s.level);
        EXPECT_EQ(Path(item), s.path) << s.tree;
    }
    // Eleven puts leave ten entries, because number 7 is put twice.
    EXPECT_EQ(list.Count(), 10);
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list[i - 1]->TreeNo, list[i]->TreeNo);
    EXPECT_EQ(list.Find(5), nullptr);
    // Renaming node 7 to B' does not reach back into its child 90, which keeps the path it was
    // given when put.
    EXPECT_EQ(Path(list.Find(90)), "A/B/C//");
}

} // namespace
