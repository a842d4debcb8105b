// The quantity-class entry dialogs' model run through their member table: the entries offered
// (validity, headings carried, the pair choice), the restored choice, the captions and tails of
// the chosen entry, the memo formats and what "選　択" writes.
#include "ZqTest.h"

#include "summaries/quantityclasses/SkEntry.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

const QString kDate = QStringLiteral("20240401");

TClassEntry Entry(const char *order, const char *c1, const char *c2 = "", const char *c3 = "",
                  const char *quit = "20991231", const char *start = "20000101")
{
    TClassEntry e;
    e.KeyFields = QStringList{U("J1"), U("K1"), U("L1"), U("0000100"), U(order)};
    e.StartYmd = U(start);
    e.QuitYmd = U(quit);
    e.Unit = U("m2");
    e.Texts = {U(c1), U(c2), U(c3), U("備考"), U("注意")};
    return e;
}

TEST(SkEntryMembers, OneRowPerMemberWithItsPatternAndSize)
{
    EXPECT_EQ(EntryMembers().size(), 12u);
    for (int p = 2; p <= 10; ++p)
        ASSERT_TRUE(EntryMember(false, p)) << p;
    for (int p = 2; p <= 4; ++p)
        ASSERT_TRUE(EntryMember(true, p)) << p;
    EXPECT_FALSE(EntryMember(false, 1));
    EXPECT_FALSE(EntryMember(true, 5));
    EXPECT_STREQ(EntryMember(false, 8)->Name, "TFrmSkE7");
    EXPECT_EQ(EntryMember(false, 8)->MinimumSize, QSize(500, 192));
    EXPECT_STREQ(EntryMember(true, 2)->Name, "TFrmUkE1");
}

TEST(SkEntryMemos, FormatsOfTheParameters)
{
    const struct
    {
        const char *text;
        bool whole;
        const char *shown;
    } cases[] = {
        {"1234.5678", false, "1,234.567"},
        {"-2.0009", false, "-2.000"},
        {"-2.0009", true, "-2"},
        {"12", false, "12.000"},
        {"12", true, "12"},
        {"１２", false, "12.000"},
        {"1,500", false, "1,500.000"},
        {"abc", false, "0.000"},
        {"", true, "0"},
        // An exponent is read as its number, not as its digits.
        {"1e5", true, "100,000"},
        {"１．５Ｅ３", false, "1,500.000"},
        {"-2.5e-1", true, "-0.250"},
        {"1e-99999", true, "0"},
        {"1.5e15", true, "1,500,000,000,000,000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TClassEntryModel::FormatMemo(U(c.text), c.whole), U(c.shown)) << c.text;
        EXPECT_EQ(TClassEntryModel::TypedMemo(U(c.text), c.whole), U(c.shown)) << c.text;
    }
    // Too large to be written in digits: refused when typed, kept as it is stored.
    for (const char *text : {"1e18", "-1E18", "1e400", "1e99999", "1000000000000000000"}) {
        EXPECT_FALSE(TClassEntryModel::TypedMemo(U(text), false)) << text;
        EXPECT_EQ(TClassEntryModel::FormatMemo(U(text), true), U(text)) << text;
    }
}

TEST(SkEntryModel, ARowWithoutAClassOpensOnTheFirstEntryWithItsCaptions)
{
    TSkbObj k;
    k.Quantity = U("12.5");
    k.ItemUnit = U("m2");
    TClassEntryModel m(*EntryMember(false, 2), k); // TFrmSkE1
    EXPECT_EQ(m.Memos[0], U("0"));                 // $A whole
    EXPECT_EQ(m.Memos[2], U("0.000"));             // $C
    EXPECT_EQ(m.QuantityMemo, U("12.500"));
    m.LoadChoices({Entry("000001000000", "見出し"),
                   Entry("000001000010", "舗装\r幅=$A", "車道\r延長=$Bm", "厚さ=$C\r数量=$$"),
                   Entry("000001000020", "舗装", "歩道^C延長=$Bm", "厚さ=$C")},
                  kDate);
    ASSERT_EQ(m.Choices.size(), 2u);
    EXPECT_EQ(m.List1, QStringList({U("車道"), U("歩道")}));
    EXPECT_EQ(m.Selected, 0);
    EXPECT_EQ(m.Choices[0].Heading, U("見出し"));
    EXPECT_EQ(m.Caption(1, 1), U("舗装")); // a plain caption has no "＝"
    EXPECT_EQ(m.Caption(1, 2), U("幅＝"));
    EXPECT_EQ(m.Caption(2, 2), U("延長＝"));
    EXPECT_EQ(m.Tail(2, 2), U("m"));
    EXPECT_EQ(m.Caption(3, 2), U("数量＝"));
    EXPECT_EQ(m.Tail(3, 2), U("m2"));
    // A "^C" in the master text breaks the line.
    m.ChooseFromLists(1);
    EXPECT_EQ(m.Caption(2, 2), U("延長＝"));
}

TEST(SkEntryModel, ValidityHeadingsAndTheHiddenList)
{
    TSkbObj k;
    TClassEntryModel m(*EntryMember(false, 5), k); // TFrmSkE4, hidden list
    m.LoadChoices({Entry("000001000000", "期限切れの見出し", "", "", "20231231"),
                   Entry("000001000010", "空の終了日", "", "", ""),
                   Entry("000001000020", "最初の区分\r$A"), Entry("000002000010", "次の区分")},
                  kDate);
    ASSERT_EQ(m.Choices.size(), 2u);
    EXPECT_EQ(m.Selected, 0);
    EXPECT_EQ(m.Choices[0].First, U("最初の区分"));
    EXPECT_TRUE(m.Choices[0].Heading.isEmpty()); // a header not in force sets none
    // Nothing in force: no choice, no selection.
    TClassEntryModel none(*EntryMember(false, 5), k);
    none.LoadChoices({Entry("000001000010", "古い", "", "", "20200101")}, kDate);
    EXPECT_TRUE(none.NoChoices);
    EXPECT_EQ(none.Selected, -1);
}

TEST(SkEntryModel, PairsOfTwoListsThroughTheHiddenOne)
{
    TSkbObj k;
    TClassEntryModel m(*EntryMember(false, 8), k); // TFrmSkE7: line 2 of class text 2
    m.LoadChoices({Entry("000001000010", "舗装", "幅=$A\r車道\r延長=$B"),
                   Entry("000001000020", "舗装", "幅=$A\r歩道\r延長=$B"),
                   Entry("000001000030", "縁石", "幅=$A\r歩道\r延長=$B"),
                   Entry("000001000040", "一行", "幅だけ")},
                  kDate);
    ASSERT_EQ(m.Choices.size(), 3u); // the one-line class text 2 is not offered
    EXPECT_EQ(m.List1, QStringList({U("舗装"), U("縁石")}));
    EXPECT_EQ(m.List2, QStringList({U("車道"), U("歩道")}));
    m.ChooseFromLists(1, 0); // 縁石／車道: no such record
    EXPECT_EQ(m.Selected, -1);
    m.ChooseFromLists(1, 1);
    EXPECT_EQ(m.Selected, 2);
    m.Memos[0] = U("1,500");
    m.Take(m.Choices[2].Entry);
    EXPECT_EQ(k.ClassKey, U("J1,K1,L1,0000100,000001000030,0"));
    EXPECT_EQ(k.Params(2), QStringList({U("$A=1,500"), U("$B=0")}));
    EXPECT_EQ(k.Params(3), QStringList({U("$C=0.000"), U("$D=0.000"), U("$E=0.000")}));
    EXPECT_EQ(k.Text(2), QStringList({U("幅=$A"), U("歩道"), U("延長=$B")}));
    EXPECT_EQ(k.Remark, U("備考"));

    // Reopened, the stored pair is chosen again.
    TClassEntryModel again(*EntryMember(false, 8), k);
    again.LoadChoices({Entry("000001000010", "舗装", "幅=$A\r車道\r延長=$B"),
                       Entry("000001000020", "舗装", "幅=$A\r歩道\r延長=$B"),
                       Entry("000001000030", "縁石", "幅=$A\r歩道\r延長=$B")},
                      kDate);
    EXPECT_EQ(again.Selected, 2);
    EXPECT_EQ(again.Memos[0], U("1,500"));
}

TEST(SkEntryModel, TakingFillsTheMembersClassesAndRestoresOnReopening)
{
    TSkbObj k;
    k.Text(3) << U("古い区分３");
    TClassEntryModel m(*EntryMember(false, 4), k); // TFrmSkE3: list of class 1
    m.LoadChoices({Entry("000001000010", "掘削", "$$\r$A\r$B", "x"),
                   Entry("000001000020", "盛土", "$$\r$A\r$B", "y")},
                  kDate);
    m.ChooseFromLists(1);
    m.Memos[0] = TClassEntryModel::FormatMemo(U("２.５"), false);
    m.Take(m.Choices[1].Entry);
    EXPECT_EQ(k.Text(1), QStringList{U("盛土")});
    EXPECT_TRUE(k.Text(3).isEmpty()); // emptied
    EXPECT_EQ(k.Params(2), QStringList({U("$A=2.500"), U("$B=0.000")}));
    TClassEntryModel again(*EntryMember(false, 4), k);
    again.LoadChoices({Entry("000001000010", "掘削"), Entry("000001000020", "盛土")}, kDate);
    EXPECT_EQ(again.Selected, 1);

    // The breakdown table's key has three parts and leaves the heading.
    TSkbObj b;
    b.Heading = U("そのまま");
    TClassEntry line;
    line.KeyFields = QStringList{U("Z1"), U("000001000010")};
    line.StartYmd = U("20000101");
    line.QuitYmd = U("20991231");
    line.Texts = {U("生コン\r$A"), U("x"), U("y"), U(""), U("")};
    TClassEntryModel uk(*EntryMember(true, 3), b); // TFrmUkE2
    uk.LoadChoices({line}, kDate);
    uk.Take(line);
    EXPECT_EQ(b.ClassKey, U("Z1,000001000010,0"));
    EXPECT_EQ(b.Heading, U("そのまま"));
    EXPECT_EQ(b.Text(1), QStringList({U("生コン"), U("$A")}));
    EXPECT_TRUE(b.Text(2).isEmpty());
}

} // namespace
