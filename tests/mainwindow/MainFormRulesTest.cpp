/*
 * Feeds plain values to the rules behind the main form and compares what comes back: guards
 * against repeated commands, the product check, the saved list layout, column fitting, the file
 * name text and the install options read from XML. Several tests run a table of rows through one
 * function, so a new case is a new row. Some rules remember something between calls, either in an
 * object, as TCommandGuard and TColumnFitter do, or in a variable the caller passes in, as
 * StatusFileText does. Those tests therefore depend on the order of their calls.
 */
#include "mainwindow/MainFormRules.h"
#include "ZqTest.h"
#include "foundation/XMLTag.h"
#include "mainwindow/InstallOptions.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(MainFormRules, CommandGuardLetsOneCommandThrough)
{
    TCommandGuard guard;
    EXPECT_TRUE(guard.Enter());
    EXPECT_FALSE(guard.Enter()); // a second click before the queue was idle
    // Clear is what arms the guard again; a refused Enter does not.
    guard.Clear();
    EXPECT_TRUE(guard.Enter());
}

TEST(MainFormRules, ReentryGuardHoldsForItsScope)
{
    bool flag = false;
    {
        TReentryGuard outer(flag);
        EXPECT_TRUE(outer.Entered());
        // Both guards share one flag, so the second finds it taken. The flag is read only after
        // the block, because the end of the outer guard's scope is what releases it.
        TReentryGuard inner(flag);
        EXPECT_FALSE(inner.Entered());
    }
    EXPECT_FALSE(flag);
}

TEST(MainFormRules, ProductCheckByGroup)
{
    struct Row
    {
        int code;
        const char16_t *word; // empty: editable
    };
    // Code 25 is refused under a product word of its own, while 57, 105 and the negative codes
    // share the word for an unknown product.
    const Row rows[] = {{0, u""},
                        {9, u""},
                        {15, u""},
                        {45, u""},
                        {-3, u"不明な製品"},
                        {25, u"ペトラン"},
                        {57, u"不明な製品"},
                        {-13, u"不明な製品"},
                        {105, u"不明な製品"}};
    for (const Row &r : rows) {
        const TProductCheck check = CheckDataProduct(r.code);
        const QString word = QString::fromUtf16(r.word);
        EXPECT_EQ(check.Editable, word.isEmpty()) << r.code;
        if (!word.isEmpty()) {
            EXPECT_EQ(check.Message,
                      word +
                          QStringLiteral("で開かれた設計書データの為、編集することは出来ません。"));
        }
    }
}

TEST(MainFormRules, ListLayoutFields)
{
    EXPECT_FALSE(ParseListLayout(QString()));
    // Two trailing widths are too few for three columns, so width and style are taken and Columns
    // stays unset.
    const auto four = ParseListLayout(QStringLiteral("390,2,88,87"));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->PanelWidth, 390);
    EXPECT_EQ(four->ViewStyle, 2);
    EXPECT_FALSE(four->Columns);
    // A round trip: the formatted text must be readable by the parser, this time with all three
    // widths.
    const auto five = ParseListLayout(FormatListLayout(400, 3, {100, 120, 140}));
    ASSERT_TRUE(five && five->Columns);
    EXPECT_EQ(*five->Columns, (std::array<int, 3>{100, 120, 140}));
    EXPECT_EQ(five->ViewStyle, 3);
    // A style of 7 is dropped without rejecting the whole text, and a width that is no number
    // becomes 0.
    EXPECT_FALSE(ParseListLayout(QStringLiteral("390,7"))->ViewStyle);
    EXPECT_EQ(ParseListLayout(QStringLiteral("x"))->PanelWidth, 0);
}

TEST(MainFormRules, ColumnsKeepTheirProportions)
{
    struct Row
    {
        int width;
        std::array<int, 3> before;
        std::array<int, 3> after;
    };
    // In the first row the widths add up to 262. Scaled to 300, 87 becomes 99.6 and is cut to 99;
    // column 0 takes what is left, 300 - 99 - 99 = 102, so the sum stays exact.
    const Row rows[] = {
        {300, {88, 87, 87}, {102, 99, 99}},
        {1000, {10, 10, 980}, {100, 100, 800}}, // none below 10 %, none above 80 %
        {200, {0, 0, 0}, {80, 60, 60}},         // no widths: 30 % each, column 0 the rest
    };
    for (const Row &r : rows) {
        // A new fitter for each row, since it compares with its previous result and would carry
        // that over.
        TColumnFitter fitter;
        const auto fitted = fitter.Fit(r.width, r.before);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(*fitted, r.after) << r.width;
        EXPECT_EQ((*fitted)[0] + (*fitted)[1] + (*fitted)[2], r.width);
        EXPECT_FALSE(fitter.Fit(r.width, *fitted)); // nothing changed since
    }
}

TEST(MainFormRules, StatusFileNameText)
{
    struct Row
    {
        TFileNameInput input;
        QString shownBefore;
        const char16_t *text;
        const char16_t *shownAfter;
    };
    // The third and fourth rows differ only in the last flag, which adds the read-only suffix to
    // the text but not to the remembered name. In the last row a remembered 新規 wins over the path.
    const Row rows[] = {
        {{false, false, QString(), false, false}, QString(), u"", u""},
        {{true, false, QString(), false, false}, QString(), u"(設計書管理DB)", u""},
        {{true, true, QStringLiteral("/d/a.zqd"), true, false},
         QString(),
         u"/d/a.zqd",
         u"/d/a.zqd"},
        {{true, true, QStringLiteral("/d/a.zqd"), true, true},
         QString(),
         u"/d/a.zqd [読み取り専用]",
         u"/d/a.zqd"},
        {{true, true, QStringLiteral("/d/gone.zqd"), false, false}, QString(), u"新規", u"新規"},
        {{true, true, QStringLiteral("/d/b.zqd"), true, false},
         QStringLiteral("新規"),
         u"新規",
         u"新規"},
    };
    for (const Row &r : rows) {
        // StatusFileText updates this argument in place, so it gets a copy and the row stays
        // constant.
        QString shown = r.shownBefore;
        EXPECT_EQ(StatusFileText(r.input, shown), QString::fromUtf16(r.text));
        EXPECT_EQ(shown, QString::fromUtf16(r.shownAfter));
    }
}

TEST(InstallOptions, ReadFromTheResourceList)
{
    TXMLTag doc;
    // The unknown name OptNoSuch is passed over without an error, and blanks around a name or
    // value do not count.
    doc.LoadFromString(QStringLiteral(
        "<ROOT><ParamInfo><Option><Data>OptSimulation,0</Data><Data>OptWaterworks,1</Data>"
        "<Data>OptNoSuch,1</Data><Data> OptGyomuAtStart , 1 </Data>"
        "<Data>OptWaterComposition,1</Data></Option></ParamInfo></ROOT>"));
    const TInstallOptions o = ReadInstallOptions(doc);
    EXPECT_TRUE(o.OptWaterComposition);
    EXPECT_FALSE(TInstallOptions{}.OptWaterComposition);
    EXPECT_FALSE(o.OptSimulation);
    EXPECT_TRUE(o.OptWaterworks);
    EXPECT_TRUE(o.OptGyomuAtStart);
    EXPECT_TRUE(o.OptUpdate);  // functions default on
    EXPECT_FALSE(o.OptRenC33); // variants default off
    EXPECT_EQ(SpecialCodePrefix(o), QStringLiteral("BUT"));
    EXPECT_EQ(SpecialCodePrefix(TInstallOptions{}), QStringLiteral("WYB"));
    // A document without any option list leaves the defaults in force.
    TXMLTag empty;
    EXPECT_TRUE(ReadInstallOptions(empty).OptSchedule);
}

TEST(InstallOptions, TheHandOverVariantFollowsTheVariantOptions)
{
    // OptQZQMode or OptRenC33 decides first, and OptRenC18 then refines C33 to C18. OptWaterworks
    // and OptRenC34 lead to C34 only when neither of the first two is set.
    const struct
    {
        bool qzq, c33, c18, waterworks, c34;
        THandoverVariant variant;
    } cases[] = {
        {false, false, false, false, false, THandoverVariant::None},
        {false, false, true, false, false, THandoverVariant::None}, // C18 only within C33
        {false, false, false, true, false, THandoverVariant::C34},
        {false, false, false, false, true, THandoverVariant::C34},
        {false, true, false, false, false, THandoverVariant::C33},
        {true, false, false, false, false, THandoverVariant::C33},
        {false, true, true, false, false, THandoverVariant::C18},
        {true, false, false, false, true, THandoverVariant::C33}, // the railway variant first
    };
    for (const auto &c : cases) {
        TInstallOptions o;
        o.OptQZQMode = c.qzq;
        o.OptRenC33 = c.c33;
        o.OptRenC18 = c.c18;
        o.OptWaterworks = c.waterworks;
        o.OptRenC34 = c.c34;
        // The reference points into the array, so the subtraction yields the row index for the
        // failure text.
        EXPECT_EQ(HandoverVariant(o), c.variant) << &c - cases;
    }
}
