/*
 * Checks string helpers for Japanese text, where one character may take one or two UTF-16 units
 * and counts as one or two bytes. Literals pass through U, so inputs and expected values stand as
 * readable text. Character and byte positions count from 1, and many cases probe an edge: a cut
 * through a wide character, a range past the end, an empty set. The tokenizer test stands apart,
 * because its calls depend on their order and on state kept between them.
 */
#include "foundation/LibText.h"
#include "ZqTest.h"

#include <gtest/gtest.h>
#include <thread>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(LibText, CountsAndCutsByCharactersAndBytes)
{
    // Half-width and full-width kana both count as one character. The surrogate pair counts as one
    // too, so the third text gives 3 although it holds four UTF-16 units.
    EXPECT_EQ(LengthMB(U("ｱｲ")), 2);
    EXPECT_EQ(LengthMB(U("あい")), 2);
    EXPECT_EQ(LengthMB(U("a\U00020BB7b")), 3);
    // The byte limit is a ceiling: あ takes bytes 2 and 3, so a limit of 2 would split it and only
    // "a" is kept. From the right the same limit leaves "b".
    EXPECT_EQ(LeftBytesMB(U("aあb"), 2), U("a"));
    EXPECT_EQ(LeftBytesMB(U("aあb"), 3), U("aあ"));
    EXPECT_EQ(LeftBytesMB(U("ｱあ"), 0), QString());
    EXPECT_EQ(RightBytesMB(U("aあb"), 2), U("b"));
    EXPECT_EQ(RightBytesMB(U("aあb"), 3), U("あb"));
    EXPECT_EQ(RightBytesMB(U("aあb"), 9), U("aあb"));
    EXPECT_EQ(RightStrMB(U("abc"), 5), U("abc"));
    EXPECT_EQ(RightStrMB(U("aあbい"), 2), U("bい"));
    EXPECT_EQ(MidStrMB(U("aあbい"), 2, 2), U("あb"));
    EXPECT_EQ(MidStrMB(U("aあbい"), 4, 9), U("い"));
    EXPECT_EQ(MidStrMB(U("aあbい"), 9, 1), QString());
    EXPECT_EQ(MidStrMB(U("abc"), 0, 2), U("ab"));                 // a start before 1 counts from 1
    EXPECT_EQ(LeftStrMB(U("a\U00020BB7b"), 2), U("a\U00020BB7")); // never splits a pair

    // bytes: a=1, あ=2-3, ｶ=4, 漢=5-6
    const QString t = U("aあｶ漢");
    struct B
    {
        int bytePos;
        int charIndex;
    };
    // Byte 3 is the second half of あ and still maps to character 2. Position 0 gives 0, and
    // anything past the text gives the last character, 4.
    for (const B b : {B{0, 0}, B{1, 1}, B{2, 2}, B{3, 2}, B{4, 3}, B{6, 4}, B{99, 4}})
        EXPECT_EQ(ByteToCharIndexMB(t, b.bytePos), b.charIndex) << b.bytePos;
    struct C
    {
        int charPos;
        int bytePos;
    };
    // Positions before 1 are treated as 1. Position 5 or beyond gives 7, the byte just after the
    // six bytes of the text.
    for (const C c : {C{-1, 1}, C{1, 1}, C{2, 2}, C{3, 4}, C{4, 5}, C{5, 7}, C{9, 7}})
        EXPECT_EQ(CharToByteIndexMB(t, c.charPos), c.bytePos) << c.charPos;
    EXPECT_EQ(ByteLengthOfCharsMB(t, 2, 2), 3);
    EXPECT_EQ(ByteLengthOfCharsMB(t, 4, 9), 3);

    QString d = t;
    // Both deletions remove あｶ but count differently: here two characters from character 2, below
    // three bytes from byte 2.
    DeleteMB(d, 2, 2);
    EXPECT_EQ(d, U("a漢"));
    d = t;
    DeleteStr(d, 2, 3);
    EXPECT_EQ(d, U("a漢"));
    QStringList items;
    SplitCharsMB(U("aあ"), items);
    // The leading empty entry makes item 1 the first character, in line with the 1-based
    // positions.
    EXPECT_EQ(items, (QStringList{QString(), U("a"), U("あ")}));
}

TEST(LibText, SetsOfCharacters)
{
    const QString blanks = U(" 　");
    EXPECT_EQ(TrimChars(U("　 a b　"), blanks), U("a b"));
    EXPECT_EQ(TrimLeftChars(U("　 a "), blanks), U("a "));
    EXPECT_EQ(TrimRightChars(U("　 "), blanks), QString());
    // The order within the set does not matter: あ at 3 is found before c at 4, though c is listed
    // first. Zero means no match.
    EXPECT_EQ(FindCharOf(U("abあc"), U("cあ")), 3);
    EXPECT_EQ(FindCharOf(U("abc"), U("x")), 0);
    EXPECT_EQ(CountLeadingCharsOf(U("00120"), U("0")), 2);
    EXPECT_EQ(CountCharsOf(U("a-b-あ-"), U("-")), 3);
    EXPECT_EQ(KeepChars(U("a1あ2"), U("12")), U("12"));
    EXPECT_EQ(RemoveChars(U("a1あ2"), U("12")), U("aあ"));
    EXPECT_EQ(ReplaceChars(U("a,b;c"), U(",;"), U("、")), U("a、b、c"));
    EXPECT_EQ(ReplaceChars(U("a,b"), U(","), QString()), U("ab"));
    // a character belongs to the set only as a whole character
    EXPECT_EQ(FindCharOf(U("\U00020BB7"), QString(QChar(0xD842))), 0);

    const QStringList prefixes = {U("B"), U("あい"), QString()};
    // Results are list indexes from 0, so no match has to be -1.
    EXPECT_EQ(FindPrefixIndex(U("あいう"), prefixes), 1);
    EXPECT_EQ(FindPrefixIndex(U("x"), prefixes), 2); // the empty entry matches everything
    EXPECT_EQ(FindPrefixIndex(U("x"), {U("y")}), -1);
    EXPECT_TRUE(StartsWithAny(U("Bx"), {U("B")}));
    EXPECT_FALSE(StartsWithAny(U("b"), {U("B")}));
}

TEST(LibText, ReplacesJoinsAndNormalizes)
{
    EXPECT_EQ(ReplaceAllText(U("aaa"), U("a"), U("aa")),
              U("aaaaaa")); // inserted text is not searched again
    EXPECT_EQ(ReplaceAllText(U("abab"), U("ab"), U("x")), U("xx"));
    EXPECT_EQ(ReplaceAllText(U("abc"), QString(), U("x")), U("abc"));
    EXPECT_EQ(AppendLine(QString(), U("a")), U("a"));
    EXPECT_EQ(AppendLine(U("a"), U("b")), U("a\r\nb"));
    EXPECT_EQ(RepeatStr(U("ab"), 3), U("ababab"));
    EXPECT_EQ(RepeatStr(U("ab"), -1), QString());
    EXPECT_EQ(Spaces(3), U("   "));
    // The final \r\r\n is a lone CR followed by a CRLF pair, so it gives two line feeds.
    EXPECT_EQ(NormalizeToLF(U("a\r\nb\rc\nd\r\r\n")), U("a\nb\nc\nd\n\n"));
    // Only a line feed without a CR before it gets one; lone CRs stay.
    for (const auto &[in, out] : std::initializer_list<std::pair<const char *, const char *>>{
             {"", ""},
             {"\n", "\r\n"},
             {"a\r\nb", "a\r\nb"},
             {"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},
             {"\n\n\r", "\r\n\r\n\r"},
             {"\r\r\n\n", "\r\r\n\r\n"},
             {"掘削\n土量", "掘削\r\n土量"}})
        EXPECT_EQ(LfToCrLf(U(in)), U(out)) << in;
}

TEST(LibText, MapsWidthCaseAndKana)
{
    struct Case
    {
        uint32_t flags;
        const char *in;
        const char *out;
    };
    const uint32_t F = kMapFullWidth, H = kMapHalfWidth, Up = kMapUpperCase, Lo = kMapLowerCase,
                   K = kMapKatakana;
    // The half-width voiced mark is a character of its own, so widening has to combine two
    // characters: ｶﾞ becomes the single ガ. Narrowing splits it again.
    const Case cases[] = {
        {F, "Ab 1-~", "Ａｂ　１－～"},
        {F, "ｶﾞｷﾞﾊﾟｳﾞｱｰｯ｡", "ガギパヴアーッ。"},
        {F, "ﾂﾞﾁﾞﾃﾞ", "ヅヂデ"},
        {F, "ｱﾞ", "ア゛"}, // a mark that cannot combine stays a mark
        {H, "Ａｂ　１－～", "Ab 1-~"},
        {H, "ガギパヴアーッ。「」", "ｶﾞｷﾞﾊﾟｳﾞｱｰｯ｡｢｣"},
        {H, "ひらがな漢字ヵ", "ひらがな漢字ヵ"}, // no half-width forms
        {H, "￥", "\\"},
        {Up, "abcａｂｃ", "ABCＡＢＣ"},
        {Lo, "ABCＡＢＣ", "abcａｂｃ"},
        {H | Up, "ａｂｃ", "ABC"},
        {H | Lo, "ＡＢＣ　ガ", "abc ｶﾞ"},
        {F | Up, "abc ｶﾞ", "ＡＢＣ　ガ"},
        {H | K | Lo, "がっこうＡＢ", "ｶﾞｯｺｳab"},
        {F | H, "abc", "abc"}, // not a mapping: the text comes back
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // Hiragana has no half-width form, so in the H | K | Lo case the kana must become katakana
        // before narrowing for がっこう to come out as ｶﾞｯｺｳ.
        EXPECT_EQ(LCMapStr(U(c.in), c.flags), U(c.out));
    }
    EXPECT_EQ(ToFullWidthChars(U("a\\b"), U("\\")), U("a￥b"));
    EXPECT_EQ(ToFullWidthChars(U("a-b c"), U("- ")), U("a－b　c"));
}

TEST(LibText, NextTokenKeepsOneStatePerThread)
{
    auto run = [](const QString &text, const QString &seps) {
        QStringList out;
        QString token;
        // Passing the text starts a run, and the empty text in the loop continues it. The result
        // is the token length in characters, so 0 is a valid empty token and only a negative value
        // ends the run.
        int n = NextToken(token, text, seps);
        while (n >= 0) {
            EXPECT_EQ(n, LengthMB(token));
            out << token;
            n = NextToken(token, QString(), seps);
        }
        EXPECT_TRUE(token.isEmpty());
        return out;
    };
    EXPECT_EQ(run(U("x,,y"), U(",")), (QStringList{U("x"), QString(), U("y")}));
    EXPECT_EQ(run(U("a,b"), U(",")), (QStringList{U("a"), U("b")}));
    EXPECT_EQ(run(U("a,"), U(",")), (QStringList{U("a"), QString()}));
    EXPECT_EQ(run(U("あ、いう"), U("、")), (QStringList{U("あ"), U("いう")}));

    // a run started here is not disturbed by a run on another thread
    QString token;
    NextToken(token, U("p,q"), U(","));
    QStringList other;
    // The join makes the other run finish between two calls of this one; with shared state the
    // next call would no longer find q.
    std::thread([&] { other = run(U("1,2,3"), U(",")); }).join();
    EXPECT_EQ(other.size(), 3);
    EXPECT_EQ(NextToken(token, QString(), U(",")), 1);
    EXPECT_EQ(token, U("q"));
    EXPECT_EQ(NextToken(token, QString(), U(",")), -1);
}

TEST(LibText, SimilarityInPercent)
{
    EXPECT_DOUBLE_EQ(TextSimilarity(U("掘削工"), U("掘削工")), 100);
    EXPECT_DOUBLE_EQ(TextSimilarity(QString(), U("a")), 0);
    EXPECT_DOUBLE_EQ(TextSimilarity(U("a"), QString()), 0);
    EXPECT_DOUBLE_EQ(TextSimilarity(QString(), QString()), 0);
    // width and case do not count
    EXPECT_DOUBLE_EQ(TextSimilarity(U("ＡＢＣ"), U("abc")), 100);
    // containment at the start: C = 1, E = 1 - 3/6, J = (3/3 + 3/6 + 3/3)/3 with prefix 3
    const double jc = (1 + 0.5 + 1) / 3.0 + 0.1 * 3 * (1 - (1 + 0.5 + 1) / 3.0);
    EXPECT_NEAR(TextSimilarity(U("abc"), U("abcdef")),
                100 * std::max((9 + jc) / 10, (0.5 + 9) / 10), 1e-9);
    // found later in the text, containment counts less: C = 1 - 3/6
    EXPECT_LT(TextSimilarity(U("def"), U("abcdef")), TextSimilarity(U("abc"), U("abcdef")));
    // Three edits over the longer length 7 give about 0.571.
    EXPECT_NEAR(EditDistanceSimilarity(U("kitten"), U("sitting")), 1 - 3.0 / 7, 1e-12);
    // Jaro-Winkler of MARTHA / MARHTA: c1 = c2 = 6, t = 2, J = (1 + 1 + 5/6) / 3, P = 3
    const double j = (1 + 1 + 5.0 / 6) / 3;
    // The shared prefix MAR lifts J from about 0.944 to about 0.961; the last argument is the
    // weight per prefix character.
    EXPECT_NEAR(MatchSimilarity(U("MARTHA"), U("MARHTA"), 0.1), j + 0.1 * 3 * (1 - j), 1e-12);
    EXPECT_DOUBLE_EQ(MatchSimilarity(U("abc"), QString(), 0.1), 0);
}
