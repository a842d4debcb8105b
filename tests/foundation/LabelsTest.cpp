/*
 * Calls the label, code, rate and colour functions with literal inputs and compares what they
 * return with literal results. The settings tests share the global GlobalSettings: their fixture
 * fills it with the built-in defaults before the test body and replaces it with a fresh registry
 * afterwards, so a test can overwrite single settings and read them back through the functions.
 * The question test runs against a scripted answer instead of a user. The code test changes
 * another global, SpecialItemCodePrefix, and has to put it back itself because it runs without the
 * fixture.
 */
#include "foundation/Labels.h"
#include "ZqTest.h"
#include "foundation/Colors.h"
#include "foundation/SharedTexts.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

class SettingsGuard : public ::testing::Test
{
protected:
    void SetUp() override { ApplyBuiltInDefaults(GlobalSettings, {}); }
    // gtest runs this after a failed assertion too, so a changed setting does not reach a later
    // test.
    void TearDown() override { GlobalSettings = TZQRegistry{}; }
};

} // namespace

TEST(Labels, TextsAndCaptions)
{
    struct
    {
        // A text that contains 条件, before or after the mark, gets 設計 for "$$"; the other rows get
        // 設計書. Pairs are taken from the left, so "$$$" leaves one "$", and a lone "$" stays.
        const char16_t *in, *out;
    } expand[] = {
        {u"$$を開く", u"設計書を開く"},         {u"$$条件", u"設計条件"}, {u"$$$", u"設計書$"},
        {u"条件の$$と$$", u"条件の設計と設計"}, {u"なし", u"なし"},       {u"$", u"$"}};
    for (const auto &c : expand)
        EXPECT_EQ(ExpandDesignWord(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));

    // A full-width space counts as a note here, while a note of ASCII blanks and line breaks adds
    // no brackets.
    EXPECT_EQ(AppendParenNote(QStringLiteral("名"), QStringLiteral("　")), u"名（　）");
    EXPECT_EQ(AppendParenNote(QStringLiteral("名"), QStringLiteral(" \t\r\n")), u"名");
    EXPECT_EQ(AppendSlashNote(QStringLiteral("名"), QStringLiteral("注")), u"名／注");
    EXPECT_EQ(AppendSlashNote(QStringLiteral("名"), QString()), u"名");

    EXPECT_EQ(ActionCaption(1), u"追　加");
    EXPECT_EQ(ActionCaption(12), u"読み込み");
    EXPECT_EQ(ActionCaption(14), u"開　く");
    // The numbers on either side of 1 to 14 give an empty caption.
    EXPECT_EQ(ActionCaption(0), QString());
    EXPECT_EQ(ActionCaption(15), QString());

    EXPECT_EQ(GetLevelNames().size(), 5);
    EXPECT_EQ(GetLevelNames().at(2), u"工　　種");
    EXPECT_EQ(GetLevelName(2, 2), u"工　　種");
    // Level 5 has a name although the list above ends at index 4; 6 and -1 are out of range and
    // give an empty text.
    EXPECT_EQ(GetLevelName(5, 0), u"材料");
    EXPECT_EQ(GetLevelName(0, 3), u"事業区分");
    EXPECT_EQ(GetLevelName(6, 1), QString());
    EXPECT_EQ(GetLevelName(-1, 1), QString());

    TLsObj ls;
    // The name is looked up in steps: the fixed 計算書 when nothing is set, then LsUserLNam, and
    // LsBlk before both. The result keeps its outer blanks.
    EXPECT_EQ(GetSheetName(ls), u"計算書");
    ls.LsUserLNam = QStringLiteral("見出し");
    EXPECT_EQ(GetSheetName(ls), u"見出し");
    ls.LsBlk = QStringLiteral(" 副 ");
    EXPECT_EQ(GetSheetName(ls), u" 副 ");
    // A name of blanks is passed over, and here the full-width space does count as a blank.
    ls.LsNam = QStringLiteral("　 ");
    EXPECT_EQ(GetSheetName(ls), u" 副 ");

    // A kana counts as two: two take 4 of the 5 places and a third would need 6. A maximum of 0
    // means no limit.
    EXPECT_EQ(TrimToEditMax(5, QStringLiteral("あいう")), u"あい");
    EXPECT_EQ(TrimToEditMax(0, QStringLiteral("あいう")), u"あいう");
}

TEST(Labels, SameOrLowerLevelQuestionNamesItsButtons)
{
    // The script must exist before the question is asked, since it supplies the answer and records
    // what was shown.
    zqtest::MessageScript script;
    script->answers = {MsgAnswer::No};
    EXPECT_EQ(AskSameOrLowerLevel(QStringLiteral("挿入先を選んでください。")), MsgAnswer::No);
    // Stops the test here when nothing was shown, because front() on an empty list is undefined.
    ASSERT_EQ(script->shown.size(), 1u);
    const auto &shown = script->shown.front();
    EXPECT_EQ(shown.caption, QStringLiteral("確認"));
    EXPECT_EQ(shown.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(shown.texts.yes, QStringLiteral("同一レベル"));
    EXPECT_EQ(shown.texts.no, QStringLiteral("下位レベル"));
}

TEST(Labels, Codes)
{
    for (const char *code : {"V123", "v123", "VS12", "VH1", "vk", "W", "V", "WYB001", "OP1"})
        EXPECT_TRUE(IsSpecialItemCode(QString::fromLatin1(code))) << code;
    // Digits must run to the very end of the text. The rows with a trailing line break are there
    // because "$" in a regular expression also matches before a final newline. WYB and OP are
    // case-sensitive, the leading V is not.
    for (const char *code : {"V12A", "wyb001", "op1", "X1", "VX1", "", "V1\n", "W\n", "VS12\r"})
        EXPECT_FALSE(IsSpecialItemCode(QString::fromLatin1(code))) << code;
    // The prefix is read at each call, so the new one applies at once and the old one stops
    // matching.
    SpecialItemCodePrefix = QStringLiteral("BUT");
    EXPECT_TRUE(IsSpecialItemCode(QStringLiteral("BUT01")));
    EXPECT_FALSE(IsSpecialItemCode(QStringLiteral("WYB001")));
    SpecialItemCodePrefix = QStringLiteral("WYB");

    for (const char *code : {"Y19123", "OPX", "Y49", "Y29007"})
        EXPECT_TRUE(IsOPorYCode(QString::fromLatin1(code))) << code;
    // Y19, Y29 and Y49 may be followed by digits or by nothing; "Y591" and "Y18" have other
    // numbers after the Y, and a lower-case y fails.
    for (const char *code : {"Y591", "Y19A", "Y1", "y19", "Y18", "Y19\n", "Y49123\n"})
        EXPECT_FALSE(IsOPorYCode(QString::fromLatin1(code))) << code;

    // An empty code wins over the number and gives an empty label. With 0x431000 a special code
    // such as V1 gets its own label and A1 the standard one; with the other two numbers the code
    // itself comes back.
    EXPECT_EQ(ItemSystemLabel(QString(), 0x431000), QString());
    EXPECT_EQ(ItemSystemLabel(QStringLiteral("A1"), 0), u"A1");
    EXPECT_EQ(ItemSystemLabel(QStringLiteral("A1"), 0x4A1100), u"A1");
    EXPECT_EQ(ItemSystemLabel(QStringLiteral("V1"), 0x431000), u"スペシャル");
    EXPECT_EQ(ItemSystemLabel(QStringLiteral("A1"), 0x431000), u"標準体系");

    struct
    {
        // The class folds 101, 150 and 200 into 101 but leaves 50 and 100 as they are; the group
        // folds those two into 1 as well.
        int code, cls, group;
    } gyomu[] = {{50, 50, 1},     {100, 100, 1},   {101, 101, 101},
                 {150, 101, 101}, {200, 101, 101}, {201, 201, 201}};
    for (const auto &g : gyomu) {
        EXPECT_EQ(GyomuKbnClass(g.code), g.cls) << g.code;
        EXPECT_EQ(GyomuKbnGroup(g.code), g.group) << g.code;
    }
    // The tens decide: 19 gives 1 and 49 gives 4, while 29 gives 2 and is refused. Division
    // truncates toward zero, so -5 counts as 0 and passes, but -10 gives -1.
    for (int v : {-5, 0, 9, 19, 30, 49})
        EXPECT_TRUE(IsCodeGroup0134(v)) << v;
    for (int v : {20, 29, 50, -10})
        EXPECT_FALSE(IsCodeGroup0134(v)) << v;
    EXPECT_EQ(GetProductCode(true), 10);
    EXPECT_EQ(GetProductCode(false), 9);
}

TEST_F(SettingsGuard, SettingsReadAsText)
{
    EXPECT_EQ(UmuText(1), u"有");
    EXPECT_EQ(UmuText(0), u"無");
    GlobalSettings.BasicVolExistStyle = 1;
    EXPECT_EQ(UmuText(1), u"○");
    // Being nonzero is not enough for the "present" mark: 2 gives the same sign as absent.
    EXPECT_EQ(UmuText(2), u"×");

    // Rates are stored as text and shown with three decimals: "0.9995" becomes 1.000. Works 5 and
    // 6 show 1.111 for soil 3, so they do not read the "1.2" set here. An unknown work (0 or 7)
    // gives an empty text, an unknown soil (0 or 9) gives 0.000.
    GlobalSettings.DOKODoryoRate3 = QStringLiteral("1.2");
    GlobalSettings.DOKOMoriDoryoRate2 = QStringLiteral("  ");
    GlobalSettings.DOKODoryoRate5 = QStringLiteral("0.9995");
    GlobalSettings.DOKODoryoRate8 = QStringLiteral("abc");
    struct
    {
        int work, soil;
        const char *rate;
    } cases[] = {{1, 3, "1.200"}, {4, 2, "1.111"}, {7, 1, ""},      {2, 5, "1.000"},
                 {1, 9, "0.000"}, {3, 1, "1.111"}, {6, 3, "1.111"}, {5, 3, "1.111"},
                 {6, 8, "0.000"}, {0, 1, ""},      {3, 5, "1.000"}, {3, 0, "0.000"}};
    for (const auto &c : cases)
        EXPECT_EQ(GetDokoDoryoRate(c.work, c.soil), QString::fromLatin1(c.rate))
            << c.work << "," << c.soil;
}

TEST_F(SettingsGuard, ColoursFallBackToBuiltIn)
{
    EXPECT_EQ(GetColorFontMemo(false), 0x0000FFu);
    GlobalSettings.ColorFontMemo = 0x00FF00;
    EXPECT_EQ(GetColorFontMemo(false), 0x00FF00u);
    // Passing true asks for the built-in colour and ignores the user's setting.
    EXPECT_EQ(GetColorFontMemo(true), 0x0000FFu);
    GlobalSettings.ColorFontNum = 0; // black is a colour, not "none"
    EXPECT_EQ(GetColorFontNum(false), 0u);
    // -1 marks a colour that is not set, so the built-in one is used.
    GlobalSettings.SRKBColorBackNeedUB = -1;
    EXPECT_EQ(GetSRKBColorBackNeedUB(false), 0xEBEB43u);
    struct
    {
        // The getters share one signature, so a table of function pointers can call them in a
        // loop. The values have red in the lowest byte: 0xFF0000 is blue.
        TColor (*get)(bool);
        TColor builtIn;
    } all[] = {{GetColorBackOnlyDisplay, 0xFFFFE7},
               {GetColorInfoBack, 0xE1FFFF},
               {GetColorFontPMemo, 0x0000FF},
               {GetColorBackPMemo, 0xFFFFFF},
               {GetColorFontTrStdCpy, 0xFF5F00},
               {GetColorFontTrSpcNod, 0x005FFF},
               {GetColorFontSumMInp, 0x0000FF},
               {GetColorFontSumMRen, 0xFF5F00},
               {GetSRKBColorBackOnlyDisplay, 0xFFFFE7},
               {GetSRKBColorBackSelectSKB, 0xA7F5FC},
               {GetSRKBColorBackSelectUB, 0xFFBBC1},
               {GetColorCRest, 0xB4D5FC},
               {GetColorCMsDt, 0xFF0000},
               {GetColorCZenk, 0x7878FF}};
    for (const auto &c : all)
        EXPECT_EQ(c.get(false), c.builtIn);
    EXPECT_EQ(GetColorPrintHide(), 0xFFFFFFu);
}

TEST_F(SettingsGuard, ScheduleShadesFollowTheUsersColours)
{
    // Lets the expected colours be written as red, green, blue: (255, 120, 120) is the 0x7878FF of
    // the table above.
    const auto MakeColor = [](int r, int g, int b) { return FromQColor(QColor(r, g, b)); };
    EXPECT_EQ(GetColorCZenk(false), MakeColor(255, 120, 120));
    // The dark shade is 60 percent of each channel: 255 gives 153 and 120 gives 72.
    EXPECT_EQ(GetColorCZenkDark(), MakeColor(153, 72, 72));
    EXPECT_EQ(GetColorCMsDtDark(), MakeColor(0, 0, 153));
    EXPECT_EQ(GetColorCRestLine(false), MakeColor(211, 120, 47));
    GlobalSettings.KPLNColorCZenk = qint32(MakeColor(10, 20, 30));
    GlobalSettings.KPLNColorCRest = qint32(MakeColor(0, 0, 0));
    EXPECT_EQ(GetColorCZenk(false), MakeColor(10, 20, 30));
    EXPECT_EQ(GetColorCZenk(true), MakeColor(255, 120, 120));
    EXPECT_EQ(GetColorCZenkDark(), MakeColor(6, 12, 18));
    EXPECT_EQ(GetColorCRestLine(false), MakeColor(0, 0, 0));
    EXPECT_EQ(GetColorCRestLine(true), MakeColor(211, 120, 47));
    // Fractions are cut off: 231 times 0.6 is 138.6 and gives 138.
    EXPECT_EQ(GetColorBackOnlyDisplayDark(), MakeColor(138, 153, 153));
}
