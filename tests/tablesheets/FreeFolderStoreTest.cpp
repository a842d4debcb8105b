// The free-form folder in its work table on both back ends: written whole and read back in
// order, one form read by name, and a save that fails part way leaving the previous folder.
#include "ZqTest.h"

#include "DbTestFixture.h"
#include "database/DesignTables.h"
#include "tablesheets/FreeFolderStore.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Only the work table is created here. The store functions are given the database and the work's
// number and do their own reading and writing, so the fixture keeps no table object.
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
    // The second record has an empty note and content, which have to come back equal to what was
    // saved.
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

// The failure comes at the second insert, when A and B are already deleted and the first C is
// written. The old folder can only read back whole if the deletion and the inserts are undone
// together.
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

// Two sources are listed: the work's own folder and the stored forms kept under a design code.
// HasForm tells whether a form has any content, so an empty one is still listed, with 0.
TEST_P(FreeFolderStoreTest, ListsTheWorksFormsAndTheStoredFormsOfAnotherDesign)
{
    SaveFreeFolder(Db(), work,
                   {{QStringLiteral("乙"), QStringLiteral("摘要"), QStringLiteral("%blcln\r\n")},
                    {QStringLiteral("甲"), QString(), QString()}});
    const auto texts = [](const std::vector<TFreeFormEntry> &entries) {
        QStringList out;
        for (const TFreeFormEntry &e : entries)
            out << e.Name + u'|' + e.Tekiyo + u'|' + (e.HasForm ? u'1' : u'0');
        return out;
    };
    EXPECT_EQ(texts(FreeFormEntries(Db(), work)), (QStringList{"乙|摘要|1", "甲||0"}));

    TTblULD stored(&Db());
    stored.CreateTable();
    stored.Open();
    // Rows are added with order 2 before order 1, so the expected list shows that LISTORDER
    // decides and not the sequence of insertion.
    const auto add = [&](const char *code, const char *name, int order, const char *content) {
        stored.Append();
        stored.SetString(stored.IndexOfField(QStringLiteral("KOJICODE")), QString::fromUtf8(code));
        stored.SetString(stored.IndexOfField(QStringLiteral("LISTNAME")), QString::fromUtf8(name));
        stored.SetInteger(stored.IndexOfField(QStringLiteral("LISTORDER")), order);
        stored.SetString(stored.IndexOfField(QStringLiteral("LISTCONT")),
                         QString::fromUtf8(content));
        stored.Post();
    };
    add("K2", "後", 2, "%blfrfl\r\n");
    add("K2", "先", 1, "");
    add("K3", "他", 1, "x");
    // The test's own handle is closed before the store functions read the same table.
    stored.Close();
    EXPECT_EQ(texts(StoredFreeFormEntries(Db(), QStringLiteral("K2"))),
              (QStringList{"先||0", "後||1"}));
    const std::optional<TFreeFolderRecord> form =
        ReadStoredFreeForm(Db(), QStringLiteral("K2"), QStringLiteral("後"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Content, QStringLiteral("%blfrfl\r\n"));
    // This name exists, but under K3, so the lookup has to match code and name together. A missing
    // form gives no value, which keeps it distinct from a form whose content is empty.
    EXPECT_FALSE(ReadStoredFreeForm(Db(), QStringLiteral("K2"), QStringLiteral("他")));
}

// Instantiates the tests above for the back ends; without it none of the TEST_P bodies would run.
ZQ_DB_TEST_SUITE(FreeFolderStoreTest);

} // namespace
