// The quantity class: its placeholders and number formats, the line-break rules, the uses of
// attached sheets and the "%blsrkb" block read back from tag text.
#include "ZqTest.h"

#include "foundation/XMLTag.h"
#include "summaries/quantityclasses/SkbObj.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(SkbFormats, NumberFormatsCutAndAlign)
{
    EXPECT_EQ(FormatQuantityShort(U("12")), U("12"));
    EXPECT_EQ(FormatQuantityShort(U("12.3456")), U("12.345"));
    // The digits after the third decimal are cut, not rounded, and then the trailing zeros go:
    // -2.0009 becomes -2.000 and then -2.
    EXPECT_EQ(FormatQuantityShort(U("-2.0009")), U("-2"));
    EXPECT_EQ(FormatQuantityShort(U("abc")), U("0"));
    EXPECT_EQ(FormatQuantity3(U("1234")), U("1,234.000"));
    EXPECT_EQ(FormatQuantity3(U("1234.5678")), U("1,234.567"));
    // Unlike the short format, this one keeps the three decimals even when they are zeros, and it
    // groups thousands.
    EXPECT_EQ(FormatQuantity3(U("-2.0009")), U("-2.000"));
    EXPECT_EQ(FormatQuantity3(U("")), U("0.000"));
    // Half up at one decimal: the "." is the ninth character; without one, eight characters.
    EXPECT_EQ(FormatAlignedQuantity(U("12.46"), 1, 1), U("      12.5"));
    // With no decimals 7.2 becomes 7, padded with seven spaces to eight characters.
    EXPECT_EQ(FormatAlignedQuantity(U("7.2"), 1, 0), U("       7"));
    // Empty input stays empty here, where FormatQuantity3 gives 0.000. Text that is not a number,
    // such as RL, also passes through unchanged.
    EXPECT_EQ(FormatAlignedQuantity(U(""), 1, 1), U(""));
    EXPECT_EQ(FormatAlignedQuantity(U("RL"), 1, 1), U("RL"));
    // Nine integer digits push the point past the ninth character; the number is then written in
    // full, without padding or cutting.
    EXPECT_EQ(FormatAlignedQuantity(U("123456789.5"), 1, 1), U("123456789.5"));
}

TEST(SkbFormats, LineBreakRules)
{
    // Each input goes through both functions separately. The caret rule turns "^C" into CR LF and
    // reduces "^^" to one caret, so "^^C" also ends as a break; it leaves a bare CR alone. The
    // other rule ignores carets and turns one or two CRs between characters into one CR LF, but
    // keeps a CR at the end.
    const struct
    {
        QString in, caret, cr;
    } cases[] = {
        {U("x^Cy"), U("x\r\ny"), U("x^Cy")},
        {U("x^Dy"), U("x^Dy"), U("x^Dy")},
        {U("x^^Cy"), U("x\r\ny"), U("x^^Cy")},
        {U("x^^Dy"), U("x^Dy"), U("x^^Dy")},
        {U("x^"), U("x^"), U("x^")},
        {U("a\rb"), U("a\rb"), U("a\r\nb")},
        {U("a\r\nb"), U("a\r\nb"), U("a\r\nb")},
        {U("a\r\rb"), U("a\r\rb"), U("a\r\nb")},
        {U("a\r"), U("a\r"), U("a\r")},
        {U("工^C種"), U("工\r\n種"), U("工^C種")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DecodeCaretBreaks(c.in), c.caret) << c.in.toStdString();
        EXPECT_EQ(NormalizeLineBreaks(c.in), c.cr) << c.in.toStdString();
    }
    EXPECT_EQ(ClassTextLines(U("a\rb\r\nc\nd")), (QStringList{U("a"), U("b"), U("c"), U("d")}));
    // An empty text gives no lines at all, not one empty line.
    EXPECT_TRUE(ClassTextLines(QString()).isEmpty());
}

TEST(SkbObj, ExpandLinePlaceholders)
{
    TSkbObj k;
    k.Quantity = U("12.3456");
    k.Unit = U("m3");
    k.ItemUnit = U("m2");
    // The lower-case $b checks that the placeholder $B finds its parameter whatever the case.
    const QStringList params{U("$A=1.5"), U("$b=7")};
    // The tail is what follows the last placeholder, and last is that placeholder's value:
    // "幅$A×$B本" gives 本 and 7. A letter without a parameter vanishes, while "$1", "$-" and a final
    // "$" stay as text. For "$$" the unit is added and counts as the tail; the item unit m2 wins
    // over the class unit m3.
    const struct
    {
        const char *line;
        bool aligned;
        const char *text, *tail, *last;
    } cases[] = {
        {"幅$A", false, "幅1.500", "", "1.500"},
        {"幅$a×$B本", false, "幅1.500×7本", "本", "7"},
        {"$X", false, "", "", ""},
        {"$1と$-", false, "$1と$-", "", ""},
        {"末尾$", false, "末尾$", "", ""},
        {"計$$", false, "計12.345m2", "m2", "12.345"},
        {"計$$", true, "計12.3m2", "m2", "12.3"},
    };
    for (const auto &c : cases) {
        // With alignment on, 12.3456 is shown to one decimal as 12.3, here without leading spaces.
        const TExpandedLine r = k.ExpandLine(U(c.line), params, c.aligned, 1, 1);
        EXPECT_EQ(r.Text, U(c.text)) << c.line;
        EXPECT_EQ(r.Tail, U(c.tail)) << c.line;
        EXPECT_EQ(r.LastValue, U(c.last)) << c.line;
    }
    // "$$" with no quantity: 0 and the unit, aligned only the unit; the class unit stands in
    // for a missing item unit.
    k.Quantity.clear();
    k.ItemUnit.clear();
    EXPECT_EQ(k.ExpandText(U("$$"), {}, false, 1, 1), U("0m3"));
    EXPECT_EQ(k.ExpandText(U("$$"), {}, true, 1, 1), U("m3"));
}

TEST(SkbObj, LevelTextsDropBlankLinesAndAlignTheFirstLevel)
{
    TSkbObj k;
    // The middle line has no parameter $X, so it expands to nothing and LevelText leaves it out
    // instead of writing an empty line.
    k.Text(1) = QStringList{U("幅$A"), U("$X"), U("高さ$B")};
    k.Params(1) = QStringList{U("$A=2"), U("$B=0.5")};
    EXPECT_EQ(k.LevelText(1), U("幅2\r\n高さ0.500"));
    EXPECT_EQ(k.LevelTextRounded(1, 1, 1, 1), U("幅2.0\r\n高さ0.5"));
    // The two joins work on the unexpanded lines, so $X is still there. JoinLevelLines also
    // appends the parameters after the texts.
    EXPECT_EQ(k.JoinLevelChoices(1), U("幅$A^R$X^R高さ$B"));
    EXPECT_EQ(k.JoinLevelLines(1), U("幅$A\r$X\r高さ$B\r$A=2\r$B=0.5"));
    // Given a parameter list, the caption is the part before "="; with a null list the level's own
    // text lines are used, and an index past the end gives an empty string.
    EXPECT_EQ(k.LineCaption(&k.Params(1), 1, 1), U("$B"));
    EXPECT_EQ(k.LineCaption(nullptr, 0, 1), U("幅$A"));
    EXPECT_EQ(k.LineCaption(nullptr, 3, 1), U(""));
    EXPECT_EQ(k.LineTail(nullptr, 2, 1), U(""));
    k.Text(1)[2] = U("高さ$Bｍ");
    EXPECT_EQ(k.LineTail(nullptr, 2, 1), U("ｍ"));
    EXPECT_EQ(k.HighestTextLevel(), 1);
    k.Text(3) << U("x");
    // Level 2 is still empty, so the result is the highest level with text, not the number of
    // filled levels.
    EXPECT_EQ(k.HighestTextLevel(), 3);
}

TEST(SkList, AddRemoveAndRemoveEverywhere)
{
    TSkList list;
    const auto kind = [](qint32 code) { return QStringLiteral("K%1").arg(code); };
    list.ApplyAttachments(3, {U("10"), U("11")}, 1, kind);
    list.ApplyAttachments(3, {U("10")}, 0, kind); // the same use twice stays one
    list.ApplyAttachments(5, {U("10")}, 1, kind);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(0).KindCode, U("K10"));
    EXPECT_EQ(list.Item(0).ItemKind, 1);
    TSkParm parm;
    parm.AttachmentUses.ApplyAttachments(3, {U("10"), U("11")}, 1, kind);
    parm.AttachmentUses.ApplyAttachments(5, {U("10")}, 1, kind);
    // Counts the rows that use attachment 10, here rows 3 and 5; attachment 11 does not add to it.
    EXPECT_EQ(parm.CountAttachmentUses(U("10")), 2);
    // Mode 2 removes the use of 10 from row 3, which leaves 11 in row 3 and 10 in row 5.
    list.ApplyAttachments(3, {U("10")}, 2, kind); // only row 3's
    EXPECT_EQ(list.Count(), 2);
    EXPECT_GE(list.FindItem(TSkSortMode::RowKeyKind, {5, U("10"), U("K10"), 1}), 0);
    EXPECT_EQ(list.FindItem(TSkSortMode::RowKeyKind, {3, U("10"), U("K10"), 1}), -1);
    // Mode 9 ignores the row number, so row 5's use of 10 goes as well and row 3's use of 11 is
    // the one left.
    list.ApplyAttachments(0, {U("10")}, 9, kind); // every row's
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0).Key, U("11"));
    list.ApplyKeys(7, {U("11")}, 1);
    EXPECT_EQ(list.Count(), 2);
    // Uses added by ApplyKeys have item kind 2 and an empty kind code, which keeps them apart from
    // attachments with the same key, whose kind is 1.
    EXPECT_EQ(list.Item(list.FindItem(TSkSortMode::RowKeyKind, {7, U("11"), {}, 2})).ItemKind, 2);
}

// A class written into a document, through tag text and back.
TSkbObj RoundTrip(const TSkbObj &k, bool everyLevel, QString *text = nullptr)
{
    TXMLTag doc;
    doc.ForceNode(doc.ForceRoot(), {U("%blcalc"), U("%trdna")});
    WriteClassBlock(doc, k, everyLevel);
    TXMLNode *head = ForceClassHead(doc);
    WriteAttachmentBlock(doc, head, k.Attachments);
    TXMLTag back;
    // Reading goes through the text and into a new tree, so a value lost in writing or parsing
    // shows up, which comparing the first tree would miss.
    back.SetTagText(doc.GetTagText());
    if (text)
        *text = doc.GetTagText();
    TSkbObj r;
    ReadClassBlock(back, r);
    r.Attachments = ReadAttachmentBlock(back);
    return r;
}

TEST(SkbBlock, RoundTripsEveryPattern)
{
    for (int pattern : {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        TSkbObj k;
        k.Pattern = pattern;
        k.ClassKey = U("J00010,K1,L1,0001234,000001000010,0");
        k.Heading = U("見出し");
        // The second line contains "^R" itself. Patterns above 1 must return it as one line, while
        // the others join the whole level with "^R", so the original line boundary cannot be
        // recovered.
        k.Text(1) = QStringList{U("幅$A"), U("ｍ^Rｍ2")};
        // Level 3 is filled and level 2 is not, which checks that a level is read back by its
        // number and not by its position in the block.
        k.Text(3) = QStringList{U("計$$")};
        if (pattern > 1)
            k.Params(1) = QStringList{U("$A=1.5")};
        // The keys are out of numeric order on purpose of the comparison below, which expects 3
        // before 1.
        k.Attachments = QStringList{U("3"), U("1")};
        const TSkbObj r = RoundTrip(k, false);
        EXPECT_EQ(r.Pattern, pattern);
        EXPECT_EQ(r.ClassKey, k.ClassKey);
        EXPECT_EQ(r.Heading, k.Heading);
        EXPECT_EQ(r.Attachments, k.Attachments);
        if (pattern > 1) {
            EXPECT_EQ(r.Text(1), k.Text(1)) << pattern;
            EXPECT_EQ(r.Params(1), k.Params(1)) << pattern;
        } else {
            // One "%alt" line, the "^R" joins kept inside it.
            EXPECT_EQ(r.Text(1), QStringList{U("幅$A^Rｍ^Rｍ2")}) << pattern;
        }
        EXPECT_TRUE(r.Text(2).isEmpty());
        EXPECT_EQ(r.Text(3), k.Text(3));
    }
}

TEST(SkbBlock, StoredZeroIsNoPatternAndUnknownLevelsAreIgnored)
{
    TXMLTag doc;
    TXMLNode *skb = doc.ForceNode(doc.ForceRoot(), {U("%blsrkb"), U("%skb")});
    doc.WriteString(skb, U("0"), QString());
    // 4 lies outside the levels 1 to 3, so its text must not land in any of them.
    TXMLNode *lvl = doc.AddString(skb, U("4"), U("%lvl"));
    doc.AddString(lvl, U("x"), U("%alt"));
    TXMLTag back;
    back.SetTagText(doc.GetTagText());
    TSkbObj k;
    // A preset 5 shows that the stored 0 really overwrites the pattern with -1 and is not just
    // skipped.
    k.Pattern = 5;
    ReadClassBlock(back, k);
    EXPECT_EQ(k.Pattern, -1);
    for (int level = 1; level <= 3; ++level)
        EXPECT_TRUE(k.Text(level).isEmpty());
    // Without a block nothing changes.
    TXMLTag none;
    none.ForceRoot();
    TSkbObj keep;
    keep.Pattern = 3;
    ReadClassBlock(none, keep);
    EXPECT_EQ(keep.Pattern, 3);
}

TEST(SkbBlock, EveryLevelWritesEmptyLevelsForLinePatterns)
{
    TSkbObj k;
    k.Pattern = 2;
    k.Text(2) << U("a");
    QString text;
    RoundTrip(k, true, &text);
    // Three levels, each with an opening and a closing tag, make 6; without the flag only level 2
    // has text, which makes 2.
    EXPECT_EQ(text.count(U("%lvl")), 6) << text.toStdString(); // opened and closed
    RoundTrip(k, false, &text);
    EXPECT_EQ(text.count(U("%lvl")), 2) << text.toStdString();
}

} // namespace
