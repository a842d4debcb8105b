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
    const Case cases[] = {
        {"00", "000", "", 0, 0}, {"03", "003", "0101", 3, 1}, {"01", "109", "9", 1, 10},
        {"04", "110", "", 0, 0}, {"", "", "", 0, 0},          {"2", "3", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tally) + "/" + c.temporary);
        TFTrDruvoItem part;
        part.Kind = part.Flag = 9;
        ParseTallyClasses(QString::fromLatin1(c.tally), QString::fromLatin1(c.temporary),
                          QString::fromLatin1(c.main), part);
        EXPECT_EQ(part.Kind, c.kind);
        EXPECT_EQ(part.Flag, c.flag);
        EXPECT_EQ(part.Code, QString::fromLatin1(c.main));
    }
    const auto r = NewTrObj(3);
    EXPECT_EQ(r->TrLvl, 3);
    EXPECT_EQ(r->TrOrder, -1);
    EXPECT_EQ(r->TrMrk, 4);
    EXPECT_TRUE(r->LsList && r->TrXml);
}
