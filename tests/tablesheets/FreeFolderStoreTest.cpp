// The free-form folder in its work table on both back ends: written whole and read back in
// order, one form read by name, and a save that fails part way leaving the previous folder.
#include "ZqTest.h"

#include "DbTestFixture.h"
#include "database/DesignTables.h"
#include "tablesheets/FreeFolderStore.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

class FreeFolderStoreTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        zqtest::MakeWorkTable<TTblULW>(Db());
    }
    const QString work = QStringLiteral("0001");
};

TEST_P(FreeFolderStoreTest, SavedFolderReadsBackInItsOrder)
{
    const std::vector<TFreeFolderRecord> first{{QStringLiteral("乙様式"), QStringLiteral("摘要"),
                                                QStringLiteral("%blfrfl\r\n/%blfrfl\r\n")},
                                               {QStringLiteral("甲様式"), QString(), QString()}};
    SaveFreeFolder(Db(), work, first);
    EXPECT_EQ(LoadFreeFolder(Db(), work), first);
    EXPECT_EQ(ReadUserFormText(Db(), work, QStringLiteral("乙様式")), first[0].Content);
    EXPECT_TRUE(ReadUserFormText(Db(), work, QStringLiteral("無い")).isEmpty());

    // A second save replaces the whole folder.
    const std::vector<TFreeFolderRecord> second{{QStringLiteral("丙"), QString(), QString()}};
    SaveFreeFolder(Db(), work, second);
    EXPECT_EQ(LoadFreeFolder(Db(), work), second);
}

TEST_P(FreeFolderStoreTest, SaveThatFailsPartWayLeavesThePreviousFolder)
{
    const std::vector<TFreeFolderRecord> before{{QStringLiteral("A"), QStringLiteral("1"), {}},
                                                {QStringLiteral("B"), QStringLiteral("2"), {}}};
    SaveFreeFolder(Db(), work, before);
    // Two rows of one name break the unique key after the old records were deleted.
    const std::vector<TFreeFolderRecord> broken{{QStringLiteral("C"), {}, {}},
                                                {QStringLiteral("C"), {}, {}}};
    EXPECT_ANY_THROW(SaveFreeFolder(Db(), work, broken));
    EXPECT_EQ(LoadFreeFolder(Db(), work), before);
}

ZQ_DB_TEST_SUITE(FreeFolderStoreTest);

} // namespace
