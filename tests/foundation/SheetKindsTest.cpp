/*
 * Checks the packed integer that identifies a sheet kind, its stored text code and the names,
 * captions and images derived from it. In 0x441A03 the base is 0x441000, the variant is 0xA00 and
 * the sub-variant is 3; FindSheetKind finds the table row by the base. Names come from the table
 * alone, while captions also take in the user's names and the sheet's own heading. The tests
 * change the process-wide table and GlobalSettings, which the fixture resets afterwards.
 */
#include "foundation/SheetKinds.h"
#include "ZqTest.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Restores the process-wide state a test changes.
class SheetKindsTest : public ::testing::Test
{
protected:
    // BasicSumGStyle is cleared along with the user names because it affects how the tally sheet
    // is named.
    void TearDown() override
    {
        for (TSheetKind &row : SheetKindTable()) {
            row.UserNameFlag = false;
            row.UserName.clear();
        }
        GlobalSettings.BasicSumGStyle.clear();
    }
};

} // namespace

TEST_F(SheetKindsTest, EveryKindVariantAndSubVariantSurvivesTheStoredCode)
{
    ASSERT_EQ(SheetKindTable().size(), size_t(SheetKindCount));
    int checked = 0;
    for (const TSheetKind &row : SheetKindTable())
        for (const TSheetVariant &v : row.Variants)
            for (const TSheetSubVariant &s : row.SubVariants) {
                // The three parts occupy separate bits, so they can simply be combined with OR.
                const int kind = row.Code | v.Code | s.Code;
                const QString code = SheetKindCode(kind);
                SCOPED_TRACE(code.toStdString());
                // Three letters and one variant character come first, then the sub-variant's own
                // characters: "CVS03" has one of them and "CVS0101" has three.
                EXPECT_EQ(code.size(), 4 + QStringView(s.Chars).size());
                EXPECT_TRUE(code.startsWith(row.Mnemonic));
                EXPECT_EQ(SheetKindFromCode(code), kind);
                // and the stored text comes back unchanged
                EXPECT_EQ(SheetKindCode(SheetKindFromCode(code)), code);
                ++checked;
            }
    // Guards against empty variant lists, with which the loops would pass without checking
    // anything.
    EXPECT_GT(checked, 100);
}

TEST_F(SheetKindsTest, CodeCases)
{
    // A kind without a row gives "00000", and a sub-variant its kind does not have is written as
    // 0, as in 0x442003 to "CVD00". The sub-variants 101 and 201 are decimal numbers and fit in
    // the low byte.
    struct
    {
        int kind;
        const char *code;
    } toCode[] = {{0x441000, "CVS00"},        {0x441A00, "CVSA0"}, {0x999000, "00000"},
                  {0x441003, "CVS03"},        {0x445004, "CVR04"}, {0x442003, "CVD00"},
                  {0x330F00, "SG0F0"},        {0x4F1100, "CFR10"}, {0x441000 | 101, "CVS0101"},
                  {0x445000 | 201, "CVR0201"}};
    for (const auto &c : toCode)
        EXPECT_EQ(SheetKindCode(c.kind), QString::fromLatin1(c.code)) << c.code;

    // An unknown or lower-case mnemonic gives 0, but an unknown variant or sub-variant only falls
    // back to the plain one, so "CVSZ0" is still 0x441000. "HHT" alone is accepted, and the
    // incomplete sub-variant in "CVS010" is dropped.
    struct
    {
        const char *code;
        int kind;
    } fromCode[] = {{"CVSA0", 0x441A00},         {"CVSZ0", 0x441000},         {"XYZ00", 0},
                    {"CVS04", 0x441004},         {"SG020", 0x330200},         {"CGE20", 0x433200},
                    {"CGE10", 0x433000},         {"HHT", 0x111000},           {"cvs00", 0},
                    {"CVS0101", 0x441000 | 101}, {"CVS0201", 0x441000 | 201}, {"CVS010", 0x441000}};
    for (const auto &c : fromCode)
        EXPECT_EQ(SheetKindFromCode(QString::fromLatin1(c.code)), c.kind) << c.code;
}

TEST_F(SheetKindsTest, BitHelpersAndGroups)
{
    // Replaces the variant digit and leaves the base and the sub-variant 3 as they were.
    EXPECT_EQ(SetSheetKindVariant(0x441A03, 0x200), 0x441203);
    EXPECT_EQ(SheetKindBase(0x441A03), 0x441000);
    EXPECT_EQ(SheetKindGroup(0x441A03), 0x040000);
    EXPECT_EQ(SheetKindSubVariant(0x441A03), 3);
    EXPECT_TRUE(IsCoverSheetKind(0x114000));
    EXPECT_TRUE(IsSummarySheetKind(0x223000));
    EXPECT_TRUE(IsTallySheetKind(0x330F00));
    EXPECT_TRUE(IsCalcSheetKind(0x4F1000));
    EXPECT_FALSE(IsCalcSheetKind(0x330000));

    EXPECT_EQ(SheetGroupFromCode(QStringLiteral("S0000")), 0x50000);
    EXPECT_EQ(SheetGroupFromCode(QStringLiteral("s0000")), 0);
    EXPECT_EQ(SheetGroupCode(0xF0000), u"F0000");
    EXPECT_EQ(SheetGroupCode(0x90000), QString());
    EXPECT_EQ(SheetGroupName(0x70000), u"鋼　材");
    EXPECT_EQ(SheetGroupName(0), QString());
    EXPECT_EQ(SheetKindEditor(0x112000), 2);
    EXPECT_EQ(SheetKindEditor(0x999000), 0);
    // The lookup ignores the variant bits, so 0x441A00 finds the row of 0x441000.
    EXPECT_EQ(FindSheetKind(0x441A00)->Headings, u"距離,断面積,,,平均断面積,,体積");
}

TEST_F(SheetKindsTest, NamesAndImages)
{
    // The mask selects the parts of the name: 0xFFF000 gives the kind, 0xF00 the variant, and both
    // together put the variant in brackets. A kind whose variant has no name gets no brackets.
    EXPECT_EQ(SheetKindName(0x441200, 0xFFFF00), u"平均断面体積計算表（縦様式）");
    EXPECT_EQ(SheetKindName(0x441200, 0xF00), u"縦様式");
    EXPECT_EQ(SheetKindName(0x441200, 0xFFF000), u"平均断面体積計算表");
    EXPECT_EQ(SheetKindName(0x111000, 0xFFFF00), u"表紙");
    EXPECT_EQ(SheetKindName(0x999000, 0xFFFF00), QString());
    GlobalSettings.BasicSumGStyle = QStringLiteral("SG020");
    EXPECT_EQ(SheetKindName(0x330F00, 0xFFFF00), u"数量集計表");
    EXPECT_EQ(SheetKindName(0x330F00, 0xF00), QString());
    FindSheetKind(0x441000)->UserNameFlag = true;
    FindSheetKind(0x441000)->UserName = QStringLiteral("独自名");
    EXPECT_EQ(SheetKindName(0x441000, 0xFFFF00),
              u"平均断面体積計算表（標準）"); // never the user's name

    // A variant can have its own image, as 0x431100 has with 40 against 36 for the plain kind. An
    // unknown variant gives -1 and an unknown kind gives 0.
    EXPECT_EQ(SheetKindImage(0x431100), 40);
    EXPECT_EQ(SheetKindImage(0x431000), 36);
    EXPECT_EQ(SheetKindImage(0x441000), 5);
    EXPECT_EQ(SheetKindImage(0x433100), -1);
    EXPECT_EQ(SheetKindImage(0x999000), 0);
}

TEST_F(SheetKindsTest, Captions)
{
    EXPECT_EQ(SheetCaption(0x433000, nullptr), u"一般計算書");
    // The user's name on the row of 0x431000 also serves 0x433000, so one change shows in both
    // captions.
    TSheetKind *cgg = FindSheetKind(0x431000);
    cgg->UserNameFlag = true;
    cgg->UserName = QStringLiteral("計算書A");
    EXPECT_EQ(SheetCaption(0x433000, nullptr), u"計算書A");
    EXPECT_EQ(SheetCaption(0x431100, nullptr), u"計算書A");
    TLsObj ls;
    // A heading set on the sheet itself goes before the user's name for the kind.
    ls.LsUserLDef = true;
    ls.LsUserLNam = QStringLiteral("頁見出し");
    EXPECT_EQ(SheetCaption(0x431000, &ls), u"頁見出し");
    cgg->UserNameFlag = false;
    EXPECT_EQ(SheetCaption(0x431000, nullptr), u"一般計算書");

    // whole-design editors have no row: the sheet's own name
    TLsObj own;
    own.LsNam = QStringLiteral("工程表");
    EXPECT_EQ(SheetCaption(0xF01000, &own), u"工程表");
    EXPECT_EQ(SheetCaption(0xF01000, nullptr), QString());
    // An unknown kind gets no caption even when the sheet has a name; the sheet's own name is used
    // only for the whole-design editors.
    EXPECT_EQ(SheetCaption(0x999000, &own), QString());
}

TEST_F(SheetKindsTest, VariantChoices)
{
    auto names = [](const TSheetVariantChoice &c) {
        QStringList out;
        for (const TSheetVariant *v : c.Items)
            out << QString::fromUtf16(v->Name);
        return out;
    };
    TLsObj cvs;
    cvs.LsTyp = 0x441400;
    cvs.LsLCf = 0;
    // Without the flag the sheet's current variant is not offered, and the first item is selected.
    // With the flag, 修正長 joins the list and is the selected one.
    TSheetVariantChoice c = ListSheetKindVariants(cvs, false);
    EXPECT_EQ(names(c), QStringList({QStringLiteral("縦様式")}));
    EXPECT_EQ(c.Selected, 0);
    c = ListSheetKindVariants(cvs, true);
    EXPECT_EQ(names(c), QStringList({QStringLiteral("縦様式"), QStringLiteral("修正長")}));
    EXPECT_EQ(c.Selected, 1);
    cvs.LsLCf = 1;
    // With LsLCf at 1 the list also holds the two, three and four column layouts, and variant 8 is
    // found at index 4.
    cvs.LsTyp = 0x441800;
    c = ListSheetKindVariants(cvs, true);
    EXPECT_EQ(names(c), QStringList({QStringLiteral("縦様式"), QStringLiteral("修正長"),
                                     QStringLiteral("縦２列"), QStringLiteral("横２列"),
                                     QStringLiteral("横３列"), QStringLiteral("横４列")}));
    EXPECT_EQ(c.Selected, 4);

    TLsObj tally;
    tally.LsTyp = 0x330300;
    c = ListSheetKindVariants(tally, false);
    EXPECT_EQ(c.Items.size(), 5);
    EXPECT_EQ(c.Selected, 4);
    // A kind without a table row gives an empty list, so the caller must not rely on there being a
    // selected item.
    TLsObj unknown;
    unknown.LsTyp = 0x999000;
    EXPECT_TRUE(ListSheetKindVariants(unknown, true).Items.isEmpty());
}
