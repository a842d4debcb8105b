// Condition texts split into words and rated against each other: Japanese and ASCII, full and
// half width, numbers and units; the similarity values below are worked out by hand from the
// word lists.
#include "costcalc/productivity/WordSimilarity.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

QStringList Words(const QString &text, bool sources = false)
{
    TtList_Words words;
    words.Split(text);
    QStringList out;
    for (const TtItem_Words &w : words.Items)
        out << (sources ? w.Source : w.Word);
    return out;
}

struct SplitCase
{
    const char *text;
    QStringList words;
    QStringList sources;
};

TEST(WordSplitTest, NormalisesWidthNumbersUnitsAndNoise)
{
    const SplitCase cases[] = {
        {"ｶﾞｰﾄﾞ", {u"ｶﾞ"_s, u"ｰ"_s, u"ﾄﾞ"_s}, {u"ｶﾞ"_s, u"ｰ"_s, u"ﾄﾞ"_s}},
        {"ガード", {u"ｶﾞ"_s, u"ｰ"_s, u"ﾄﾞ"_s}, {u"ガ"_s, u"ー"_s, u"ド"_s}},
        // The semi-voicing mark joins ﾊ to ﾎ only.
        {"ﾎﾟｶﾟ", {u"ﾎﾟ"_s, u"ｶ"_s, u"ﾟ"_s}, {u"ﾎﾟ"_s, u"ｶ"_s, u"ﾟ"_s}},
        {"12.5m3", {u"12.5"_s, u"m3"_s}, {u"12.5"_s, u"m3"_s}},
        {"(A)", {u"A"_s}, {u"A"_s}},
        {"01.50", {u"1.5"_s}, {u"01.50"_s}},
        {"１２３ｍ２", {u"123"_s, u"m2"_s}, {u"１２３"_s, u"ｍ２"_s}},
        {"mm3", {u"m"_s, u"m3"_s}, {u"m"_s, u"m3"_s}},
        {"m 3", {u"m"_s, u"3"_s}, {u"m"_s, u"3"_s}},
        {"土砂　掘削\r\n[B]",
         {u"土"_s, u"砂"_s, u"掘"_s, u"削"_s, u"B"_s},
         {u"土"_s, u"砂"_s, u"掘"_s, u"削"_s, u"B"_s}},
        {"-1.", {u"-"_s, u"1"_s, u"."_s}, {u"-"_s, u"1"_s, u"."_s}},
        {"", {}, {}},
    };
    for (const SplitCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Words(text), c.words) << c.text;
        EXPECT_EQ(Words(text, true), c.sources) << c.text;
    }
    TtList_Words w;
    ASSERT_EQ(w.Split(u"+2,0ａ"_s), 3);
    EXPECT_EQ(w[0].Kind, wkSign);
    EXPECT_EQ(w[1].Kind, wkDigits);
    EXPECT_EQ(w[2].Kind, wkOther);
    EXPECT_EQ(JoinWords(w), w[0].Word + w[1].Word + u"a"_s);
}

TEST(WordSplitTest, BlocksKeepEmptyPiecesByNumber)
{
    TtList_Block blocks;
    EXPECT_EQ(blocks.Split(u"1|2||土質3|"_s), 5);
    EXPECT_EQ(blocks.Items[2].Words.Count(), 0);
    EXPECT_EQ(blocks.Items[3].Words.Count(), 3);
    EXPECT_EQ(blocks.Items[4].Number, 4);
    blocks.Ensure(9);
    blocks.Ensure(7);
    ASSERT_EQ(blocks.Count(), 7);
    EXPECT_EQ(blocks.Items[5].Number, 7);
    EXPECT_EQ(blocks.Items[6].Number, 9);
}

struct SimilarityCase
{
    int flags;
    const char *text1;
    const char *text2;
    double expected; // percent
};

TEST(WordSimilarityTest, RatesTextsAsWorkedOutByHand)
{
    const SimilarityCase cases[] = {
        {1, "ABC", "ABC", 100},
        {1, "", "", 0},
        {1, "AB", "", 0},
        // Width and blanks do not count.
        {1, "ｶﾞｰﾄﾞ 12.50ｍ3", "ガード12.5m3", 100},
        // A beginning: containment 1; Jaro-Winkler 0.866667 raised to 0.986667.
        {1, "AB", "ABCD", 98.6667},
        // The same without containment: max(Levenshtein 0.5, Jaro-Winkler 0.866667).
        {5, "AB", "ABCD", 86.6667},
        // Contained from the third word: containment 0.5, Jaro-Winkler 0.833333.
        {1, "CD", "ABCD", 53.3333},
        // One word of four differs: Jaro-Winkler (3/4 + 3/4 + 1) / 3 + 2 x 0.1 x (1 - J).
        {1, "ABCD", "ABXD", 86.6667},
        // BM25: weights (1, 2, 0) and (1, 0, 2), cosine 1/5.
        {0, "AB", "AC", 20},
        // BM25 over 2 and 3 words: cosine 2 / sqrt(12).
        {4, "AB", "ABC", 57.735},
        // The same raised by containment 1.
        {0, "AB", "ABC", 95.7735},
        {0, "ABC", "ABC", 100},
    };
    for (const SimilarityCase &c : cases)
        EXPECT_NEAR(double(WordTextSimilarity(c.flags, QString::fromUtf8(c.text1),
                                              QString::fromUtf8(c.text2))),
                    c.expected, 5e-4)
            << c.flags << " " << c.text1 << " / " << c.text2;
}

TEST(WordSimilarityTest, MeasuresOnWordLists)
{
    TtList_Words a, b, none;
    a.Split(u"ABCD"_s);
    b.Split(u"ACBD"_s);
    EXPECT_NEAR(double(WordLevenshteinSimilarity(a, b)), 0.5, 1e-12);
    // Every word matches, two of the four pairs in order differ: t = 2.
    EXPECT_NEAR(double(WordJaroWinkler(a, b, 0.1L)), (1 + 1 + 3.0 / 4) / 3 + 0.1 * (1 - 11.0 / 12),
                1e-12);
    EXPECT_EQ(WordJaroWinkler(a, none, 0.1L), 0);
    EXPECT_EQ(Bm25Cosine(none, b), 0);
    EXPECT_NEAR(double(Bm25Cosine(a, b)), 1, 1e-12);
}

TEST(WordSimilarityTest, BlocksWeighByTheirWordCounts)
{
    TtList_Block a, b, shorter;
    a.Split(u"AB|C"_s);
    b.Split(u"AB|D"_s);
    // 100 with weight 2 and 0 with weight 1.
    EXPECT_NEAR(double(BlockSimilarity(1, a, b)), 200.0 / 3, 1e-9);
    // A block missing on one side is empty there: 100 x 2 / (2 + 0.5).
    shorter.Split(u"AB"_s);
    EXPECT_NEAR(double(BlockSimilarity(1, a, shorter)), 80, 1e-9);
    TtList_Block empty1, empty2;
    empty1.Split(u"||"_s);
    empty2.Split(u"||"_s);
    EXPECT_EQ(BlockSimilarity(1, empty1, empty2), 0);
}

} // namespace
