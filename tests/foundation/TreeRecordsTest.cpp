/*
 * Checks how tree records and their sheet entries are filled. Class codes are turned into list
 * indexes, and codes not in a list fall back to 0. Sheet entries are added to a node by kind, each
 * taking its name and mark from the kind and its order from the entry before it, so the rows of
 * that test build on one another.
 */
#include "foundation/TreeRecords.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(TreeRecords, TallyClassesAreIndexesIntoTheirCodeLists)
{
    struct Case
    {
        const char *tally, *temporary, *main;
        int kind, flag;
    };
    // The result is the place in the list and not the number in the code: "003" gives 1 and "109"
    // gives 10. Unlisted codes such as "04" or "110", and short ones such as "2", give 0.
    const Case cases[] = {
        {"00", "000", "", 0, 0}, {"03", "003", "0101", 3, 1}, {"01", "109", "9", 1, 10},
        {"04", "110", "", 0, 0}, {"", "", "", 0, 0},          {"2", "3", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tally) + "/" + c.temporary);
        TFTrDruvoItem part;
        // Starting from 9 shows that a 0 was really written and not left over.
        part.Kind = part.Flag = 9;
        ParseTallyClasses(QString::fromLatin1(c.tally), QString::fromLatin1(c.temporary),
                          QString::fromLatin1(c.main), part);
        EXPECT_EQ(part.Kind, c.kind);
        EXPECT_EQ(part.Flag, c.flag);
        EXPECT_EQ(part.Code, QString::fromLatin1(c.main));
    }
    // This record gets its sheet list and XML at once, unlike the plain TTrObj of the next test,
    // which has no list before its first entry.
    const auto r = NewTrObj(3);
    EXPECT_EQ(r->TrLvl, 3);
    EXPECT_EQ(r->TrOrder, -1);
    EXPECT_EQ(r->TrMrk, 4);
    EXPECT_TRUE(r->LsList && r->TrXml);
}

TEST(SheetEntries, NewEntriesTakeTheKindsNameCaptionMarkAndNextOrder)
{
    TTrObj node; // no sheet list yet: the first entry makes one
    struct Case
    {
        int kind;
        const char *name;
        quint8 mark;
        qint32 order;
    };
    const Case cases[] = {
        {0x111000, "表紙", 0, 0},               // front matter: no blank mark
        {0x221000, "元設計数量総括表", 0, 1},   // summary: no blank mark
        {0x441000, "平均断面体積計算表", 4, 2}, // calculation sheet: blank until filled
        {0x431100, "一般計算書", 4, 3},         // a variant keeps the kind's own name
    };
    // All rows add to the same node, so their sequence gives the orders 0 to 3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLsObj *entry = AddLsObj(node, c.kind);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->LsTyp, c.kind);
        EXPECT_EQ(entry->LsNam, QString::fromUtf8(c.name));
        EXPECT_EQ(entry->LsUserLNam, QString::fromUtf8(c.name));
        EXPECT_FALSE(entry->LsUserLDef);
        EXPECT_EQ(entry->LsMrk, c.mark);
        EXPECT_EQ(entry->LsOrder, c.order);
        EXPECT_EQ(entry->LsNo, 0);
        EXPECT_EQ(entry->LsDone, 1);
        // The returned pointer is the list's own last entry, so changes made through it reach the
        // list.
        EXPECT_EQ(node.LsList->GetItem(node.LsList->Count() - 1), entry);
    }
    // Orders with gaps: the next is one above the last, not the count.
    (*node.LsList)[3]->LsOrder = 10;
    EXPECT_EQ(AddLsObj(node, 0x441000)->LsOrder, 11);
    EXPECT_EQ(node.LsList->Count(), 5);

    // An unknown kind gives a null pointer and leaves the list as it was, so callers must check
    // before they use the entry.
    EXPECT_EQ(AddLsObj(node, 0x999000), nullptr);
    EXPECT_EQ(AddLsObj(node, 0), nullptr);
    EXPECT_EQ(node.LsList->Count(), 5);
}
