// The standard drawing collection: the class and code rule, what the node preselects on each
// level and how a choice refills the levels below; the figure size at a scale.
#include "tablesheets/references/TanRef.h"
#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/MasterTables.h"
#include "tablesheets/references/FigureScale.h"

#include <gtest/gtest.h>

using namespace zq;

// Checks the drawing collection's rules first through plain functions, then through a database
// table. The table-driven tests hand values to ResolveTanRef, PreselectTanRef and ScaledFigureSize
// and compare the results, with no database behind them. TanRefLevelsTest posts a small tree of
// rows, each pointing to its parent by number, and lets TTanRefLevels fill its lists from it. The
// rows have to be in the table before Fill, and a choice on one level then decides what the levels
// below hold and whether there is a sheet.
TEST(TanRef, ClassAndCodeRule)
{
    // Classes 10 and 101 both become class 1 with code 99999. Class 201 stays as it is but gets
    // 47000, and the others keep their class and take the code passed as the second argument, here
    // 13000. Class 200 stands next to 201 to show that only the exact number is special.
    const struct
    {
        int cls;
        int resolvedClass;
        const char *city;
    } cases[] = {{10, 1, "99999"}, {101, 1, "99999"}, {201, 201, "47000"},
                 {1, 1, "13000"},  {5, 5, "13000"},   {200, 200, "13000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        TTanRefObj entry;
        entry.SystemKubn = c.cls;
        entry.TanRefNo = 7;
        entry.TaniCode = QStringLiteral("T1");
        const TTanRefObj r = ResolveTanRef(entry, QStringLiteral("13000"));
        EXPECT_EQ(r.SystemKubn, c.resolvedClass);
        EXPECT_EQ(r.JichitaiCode, QString::fromLatin1(c.city));
        // The number and the unit code must come through unchanged, whichever class rule applied.
        EXPECT_EQ(r.TanRefNo, 7);
        EXPECT_EQ(r.TaniCode, QStringLiteral("T1"));
    }
}

TEST(TanRef, Preselection)
{
    const auto items = [](std::initializer_list<std::pair<int, const char *>> rows) {
        QList<TTanRefItem> out;
        for (const auto &[cls, code] : rows) {
            TTanRefItem item;
            item.Ref.SystemKubn = cls;
            item.Code = QString::fromLatin1(code);
            out << item;
        }
        return out;
    };
    TTanRefPreselection pick;
    pick.Class = 1;
    // Level n is matched against Codes[n - 1], so K1 serves level 1 and D2 level 2. Levels 3 and 4
    // have no code here, and level 5 is matched against UnitCode instead.
    pick.Codes = {QStringLiteral("K1"), QStringLiteral("D2"), QString(), QString()};
    pick.UnitCode = QStringLiteral("U9");
    const struct
    {
        const char *what;
        int level;
        QList<TTanRefItem> items;
        // The expected value is an index into items, or -1 for no choice. Among equal rows the
        // first wins: classes {1, 10, 10} give 1, although the design's own class sits at 0. An
        // empty code is not a match for rows with an empty code, so two such rows on level 3 give
        // -1.
        int chosen;
    } cases[] = {
        {"the design's class", 0, items({{201, ""}, {1, ""}}), 1},
        {"class 10 wins", 0, items({{1, ""}, {10, ""}, {10, ""}}), 1},
        {"the only one", 0, items({{5, ""}}), 0},
        {"none fits", 0, items({{5, ""}, {6, ""}}), -1},
        {"the code of level 1", 1, items({{1, "K0"}, {1, "K1"}, {1, "K1"}}), 1},
        {"level 1 takes its first", 1, items({{1, "X"}, {1, "Y"}}), 0},
        {"the code of level 2", 2, items({{1, "D1"}, {1, "D2"}}), 1},
        {"level 3 without a code: the only one", 3, items({{1, "C"}}), 0},
        {"level 3 without a code: none of two", 3, items({{1, ""}, {1, ""}}), -1},
        {"the sheet's code", 5, items({{1, "U1"}, {1, "U9"}}), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreselectTanRef(c.level, c.items, pick), c.chosen);
    }
}

TEST(FigureScale, LongerSideIs1024AtFullScale)
{
    // The longer side becomes 1024 * percent / 100 and the other side follows in proportion. For
    // 100x300 at 250 percent the height is 2560 and the width 2560 * 100 / 300 = 853.33, so 853. A
    // thin figure may truncate to nothing: 2048x1 at 150 percent has a height of 0.75, which is 1
    // rounded but 0 truncated.
    const struct
    {
        int w, h, percent;
        TScaleRounding rounding;
        int ew, eh;
    } cases[] = {{200, 100, 50, TScaleRounding::HalfEven, 512, 256},
                 {200, 100, 100, TScaleRounding::HalfEven, 1024, 512},
                 {100, 300, 250, TScaleRounding::HalfEven, 853, 2560},
                 // 1.5 and 2.5: halves go to even, truncation drops them
                 {1024, 3, 50, TScaleRounding::HalfEven, 512, 2},
                 {1024, 3, 50, TScaleRounding::Truncate, 512, 1},
                 {3, 1000, 50, TScaleRounding::Truncate, 1, 512},
                 {1024, 5, 50, TScaleRounding::HalfEven, 512, 2},
                 {2048, 1, 150, TScaleRounding::HalfEven, 1536, 1},
                 {2048, 1, 150, TScaleRounding::Truncate, 1536, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.percent);
        EXPECT_EQ(ScaledFigureSize({c.w, c.h}, c.percent, c.rounding), QSize(c.ew, c.eh));
    }
    // A figure without a size gives the invalid QSize(), which is -1 by -1 and not 0 by 0, and
    // there is no division by its zero side.
    EXPECT_EQ(ScaledFigureSize({0, 0}, 100, TScaleRounding::HalfEven), QSize());
}

namespace {

class TanRefLevelsTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the table is built on Db(); TearDown runs the other
        // way round.
        DbTest::SetUp();
        table = std::make_unique<TTblTAM>(&Db());
        table->CreateTable();
        table->Open();
    }
    void TearDown() override
    {
        table->Close();
        table.reset();
        DbTest::TearDown();
    }
    // Adds one row by field position, so the numbers must follow the table's column order;
    // position 5 is left unset. A parent of 0 is used for the top level. Names go through UTF-8
    // because they are Japanese, while the codes are plain Latin.
    void Entry(int no, int level, int parent, int order, int cls, const char *code,
               const char *name)
    {
        table->Append();
        table->SetInteger(0, no);
        table->SetSmallint(1, qint16(level));
        table->SetInteger(2, parent);
        table->SetInteger(3, order);
        table->SetSmallint(4, qint16(cls));
        table->SetString(6, QString::fromLatin1(code));
        table->SetString(7, QString::fromUtf8(name));
        table->Post();
    }
    static QStringList Texts(const TTanRefLevels &levels, int level)
    {
        QStringList out;
        for (const TTanRefItem &item : levels.Items(level))
            out << item.Text;
        return out;
    }
    std::unique_ptr<TTblTAM> table;
};

} // namespace

TEST_P(TanRefLevelsTest, ChoosingRefillsTheLevelsBelow)
{
    // The order value decides the place in the list, not the entry number: 国 has number 2 but
    // order 1, so it comes before 一般.
    Entry(1, 0, 0, 2, 1, "", "一般");
    Entry(2, 0, 0, 1, 10, "", "国");
    Entry(3, 0, 0, 3, 7, "", "他県"); // not of this design
    Entry(11, 1, 2, 1, 10, "K1", "道路");
    Entry(12, 1, 2, 2, 10, "K2", "河川");
    Entry(21, 2, 11, 1, 10, "D1", "土工");
    Entry(31, 3, 21, 1, 10, "C1", "掘削工");
    Entry(41, 4, 31, 1, 10, "S1", "掘削");
    Entry(51, 5, 41, 1, 10, "U1", "掘削 単位数量");
    Entry(52, 5, 41, 2, 10, "U2", "床掘 単位数量");
    Entry(22, 2, 12, 1, 10, "D9", "護岸工");
    TTanRefPreselection pick;
    pick.Class = 1;
    pick.UnitCode = QStringLiteral("U2");
    TTanRefLevels levels(Db(), 0, 1, pick);
    levels.Fill();
    EXPECT_EQ(Texts(levels, 0), (QStringList{QStringLiteral("国"), QStringLiteral("一般")}));
    EXPECT_EQ(levels.Chosen(0), 0) << "class 10 first";
    EXPECT_EQ(levels.Chosen(1), 0) << "level 1 takes its first";
    // Stops the test here when no sheet is chosen, since the next lines dereference the pointer.
    ASSERT_NE(levels.Sheet(), nullptr);
    EXPECT_EQ(levels.Sheet()->Ref.TaniCode, QStringLiteral("U2"));
    EXPECT_EQ(levels.Sheet()->Ref.TaniName, QStringLiteral("床掘 単位数量"));
    // Another 工事区分 empties everything below before it fills them again.
    levels.Choose(1, 1);
    // Row 1 of level 1 is 河川, entry 12, whose only child is 護岸工. That one has no children, so
    // level 3 is empty and no sheet can remain chosen.
    EXPECT_EQ(Texts(levels, 2), QStringList{QStringLiteral("護岸工")});
    EXPECT_EQ(Texts(levels, 3), QStringList());
    EXPECT_EQ(levels.Sheet(), nullptr);
    // The figure references see only classes 10, 101 and 201.
    TTanRefLevels figures(Db(), 2, 1, pick);
    figures.Fill();
    // 一般 drops out although its class 1 is the design's own class.
    EXPECT_EQ(Texts(figures, 0), QStringList{QStringLiteral("国")});
}

ZQ_DB_TEST_SUITE(TanRefLevelsTest);
