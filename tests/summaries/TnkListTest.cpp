// The standard construction-volume list on both back ends: the rows of a work class of the tree
// master, the values read from and saved into TANKAMST by the Part's key, only changed values
// written (another connection's value of another row survives), the clear command and the work
// classes of the chooser.
#include "TnkWorkFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::summaries;
using namespace zqtest;

using TnkListTest = TnkWorkTest;

// The design's work class lists its 工種, 種別 and 細別; a saved 細別 appears under the key (0,
// system, 工種, 種別, 細別 code), the same 細別 code under two 種別 keeping two records.
TEST_P(TnkListTest, EditedValuesAreSavedUnderTheirKey)
{
    TTnkList list;
    list.Start(db);
    EXPECT_EQ(list.WorkClass, QStringLiteral("B1"));
    list.Load(db, list.WorkClass);
    EXPECT_EQ(Shown(list),
              (QStringList{QStringLiteral("2:道路土工="), QStringLiteral("3:掘削工="),
                           QStringLiteral("4:掘削(土砂)=0"), QStringLiteral("4:掘削(軟岩)=0"),
                           QStringLiteral("3:盛土工="), QStringLiteral("4:盛土(土砂)=0")}));
    EXPECT_FALSE(list.Rows[0].Editable());
    list.Rows[2].Value = QStringLiteral("120.5");
    list.Rows[5].Value = QStringLiteral("80");
    EXPECT_EQ(list.Save(db), 2);
    EXPECT_EQ(Stored(), (QStringList{QStringLiteral("0/1/C1/D1/E1=120.5"),
                                     QStringLiteral("0/1/C1/D2/E1=80")}));
    TTnkList again;
    again.Start(db);
    again.Load(db, QStringLiteral("B1"));
    EXPECT_EQ(again.Rows[2].Value, QStringLiteral("120.5"));
    EXPECT_EQ(again.Rows[5].Value, QStringLiteral("80"));
    EXPECT_EQ(again.Save(db), 0);
}

// A value another connection stored meanwhile for another row survives the save; clearing sets
// every 細別 to 0 and reaches the master only when saved.
TEST_P(TnkListTest, OnlyChangedValuesAreWritten)
{
    TTnkList list;
    list.Start(db);
    list.Load(db, list.WorkClass);
    {
        TTblTNK other(&Db());
        other.Open();
        other.Append();
        other.SetSmallint(0, 0);
        other.SetSmallint(1, 1);
        other.SetString(2, QStringLiteral("C1"));
        other.SetString(3, QStringLiteral("D1"));
        other.SetString(4, QStringLiteral("E2"));
        other.SetFloat(5, 33);
        other.SetFloat(6, 0);
        other.Post();
    }
    list.Rows[2].Value = QStringLiteral("5");
    EXPECT_EQ(list.Save(db), 1);
    EXPECT_EQ(Stored(),
              (QStringList{QStringLiteral("0/1/C1/D1/E1=5"), QStringLiteral("0/1/C1/D1/E2=33")}));
    list.Clear();
    EXPECT_TRUE(list.Changed());
    EXPECT_EQ(Stored().size(), 2);
    EXPECT_EQ(list.Save(db), 1); // E2 was 0 and still is: the other connection's value stays
    EXPECT_EQ(Stored(),
              (QStringList{QStringLiteral("0/1/C1/D1/E1=0"), QStringLiteral("0/1/C1/D1/E2=33")}));
}

// A typed value is taken in half-width digits with its commas; a text that is no number is
// refused with a message and the value stays.
TEST_P(TnkListTest, TypedValuesMustBeNumbers)
{
    TTnkList list;
    list.Start(db);
    list.Load(db, list.WorkClass);
    const struct
    {
        const char *typed, *value;
    } cases[] = {{"１，２００．５", "1200.5"}, {"", "0"}, {"12,5", "125"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        list.SetValue(2, QString::fromUtf8(c.typed));
        EXPECT_EQ(list.Rows[2].Value, QString::fromUtf8(c.value));
    }
    EXPECT_THROW(list.SetValue(2, QStringLiteral("約10")), EZQError);
    EXPECT_EQ(list.Rows[2].Value, QStringLiteral("125"));
    // A 種別 row takes nothing.
    list.SetValue(1, QStringLiteral("7"));
    EXPECT_EQ(list.Rows[1].Value, QString());
}

// A typed exponent is kept in digits and stored as its number; one too large for digits is
// refused with a word and the value stays.
TEST_P(TnkListTest, TypedExponentsAreStoredAsTheirNumber)
{
    TTnkList list;
    list.Start(db);
    list.Load(db, list.WorkClass);
    const auto stored = [this] {
        TTblTNK t(&Db());
        t.Open();
        t.First();
        t.ReadRecord();
        return double(t.GetFloat(5));
    };
    const struct
    {
        const char *typed, *value;
        double stored;
    } cases[] = {{"1e3", "1000", 1000},
                 {"1.5e-3", "0.0015", 0.0015},
                 {"12,345.6", "12345.6", 12345.6},
                 {"999999999999999872", "999999999999999872", 999999999999999872.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        list.SetValue(2, QString::fromUtf8(c.typed));
        EXPECT_EQ(list.Rows[2].Value, QString::fromUtf8(c.value));
        EXPECT_EQ(list.Save(db), 1);
        ASSERT_EQ(Stored().size(), 1);
        EXPECT_EQ(stored(), c.stored);
    }
    for (const char *typed : {"1e20", "1E400", "abc"}) {
        SCOPED_TRACE(typed);
        try {
            list.SetValue(2, QString::fromUtf8(typed));
            ADD_FAILURE() << "taken";
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(),
                      typed == std::string("abc")
                          ? QStringLiteral("標準施工量には数値を入力してください。")
                          : QStringLiteral("標準施工量「") + QString::fromUtf8(typed) +
                                QStringLiteral("」は大きすぎるため、入力前の値に戻しました。"));
        }
        EXPECT_EQ(list.Rows[2].Value, QStringLiteral("999999999999999872"));
    }
}

// A work class whose code is not in the master gives an empty list; the chooser lists every work
// class, the 事業区分 on the first of each.
TEST_P(TnkListTest, WorkClassesOfTheMaster)
{
    TTnkList list;
    list.Start(db);
    list.Load(db, QStringLiteral("ZZ"));
    EXPECT_TRUE(list.Rows.empty());
    QStringList classes;
    for (const TTnkClass &c : LoadTnkClasses(db))
        classes << QStringLiteral("%1|%2|%3").arg(c.JigoName, c.KubnName, c.KubnCode);
    EXPECT_EQ(classes,
              (QStringList{QStringLiteral("一般土木|道路改良|B1"), QStringLiteral("|河川改修|B2"),
                           QStringLiteral("港湾|防波堤|B3")}));
}

ZQ_DB_TEST_SUITE(TnkListTest);

} // namespace
