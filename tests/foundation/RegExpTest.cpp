/*
 * Runs tables of cases through RegExpExecute, RegExpTest and RegExpReplace and compares what comes
 * back with each row's expectation. Matches are reported as offsets and lengths in CP932 bytes,
 * not as QString positions, so the texts mix kanji, half-width kana and ASCII. The flags decide
 * whether a search stops at the first match, ignores case, or treats line ends as anchors. A
 * pattern that does not compile must raise ERegExpError from each of the three calls.
 */
#include "foundation/RegExp.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(RegExp, MatchOffsetsAreCp932Bytes)
{
    struct Case
    {
        const char *text, *pattern;
        int flags;
        std::vector<std::pair<int, int>> where;
    };
    // The two kana of "あいab" take two bytes each, so "a" is at byte 4, where a QString index would
    // say 2. In the fourth row the half-width kana fill bytes 0 and 1, the first 漢 starts at 2,
    // and 字 with "abc" puts the second one at 9.
    const Case cases[] = {
        {"あいab", "a", 0, {{4, 1}}},
        {"aXa", "a", reGlobal, {{0, 1}, {2, 1}}},
        {"aXa", "a", 0, {{0, 1}}},
        {"ｶﾅ漢字abc漢", "漢+", reGlobal, {{2, 2}, {9, 2}}}, // half-width kana are one byte
        {"x", "y", reGlobal, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto list = RegExpExecute(U(c.text), U(c.pattern), c.flags);
        // Must stop the test on a mismatch, because the loop below indexes the expected pairs by
        // the number of matches found.
        ASSERT_EQ(list->Count(), int(c.where.size()));
        for (int i = 0; i < list->Count(); ++i) {
            EXPECT_EQ(list->GetItem(i).Offset, c.where[size_t(i)].first);
            EXPECT_EQ(list->GetItem(i).Length, c.where[size_t(i)].second);
        }
    }
    auto one = RegExpExecute(U("あいab"), U("a"), 0);
    EXPECT_EQ(one->GetItem(0).Text, U("a"));
}

TEST(RegExp, TestHonoursCaseAndLineFlags)
{
    struct Case
    {
        const char *text, *pattern;
        int flags;
        bool expected;
    };
    // The U+2028 literal is split in two because a hex escape takes in every hex digit that
    // follows, and "abc" consists of hex digits.
    const Case cases[] = {
        {"ABC", "^abc$", reIgnoreCase, true},
        {"ABC", "^abc$", 0, false},
        {"x\nabc", "^abc$", 0, false},
        {"x\nabc", "^abc$", reMultiLine, true},
        {"J123", "^J", reIgnoreCase | reGlobal, true},
        {"j123", "^J", reIgnoreCase, true},
        {"abc\n", "abc$", 0, false}, // "$" is the very end of the text
        {"abc\n", "abc$", reMultiLine, true},
        // every line end of the scripting engine ends a line: CR too
        {"x\rabc", "^abc$", reMultiLine, true},
        {"abc\rx", "^abc$", reMultiLine, true},
        {"x\r\nabc\r\ny", "^abc$", reMultiLine, true},
        {"x\xe2\x80\xa8"
         "abc",
         "^abc$", reMultiLine, true}, // U+2028
        {"x\rabc", "^abc", 0, false},
        {"abc\r", "abc$", 0, false},
        {"xabc", "^abc", reMultiLine, false},
        {"abcx", "abc$", reMultiLine, false},
        {"a^b", "a[$^]b", reMultiLine, true}, // in a class they are characters
        {"a$b", "a\\$b", 0, true},            // an escaped dollar is a dollar
        {"a$", "a[$]", 0, true},
        {"a]$", "a[]]\\$", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(RegExpTest(U(c.text), U(c.pattern), c.flags), c.expected);
    }
}

TEST(RegExp, MultiLineMatchesFindEveryLine)
{
    // "当\r工\r\n区" : lines begin at CP932 bytes 0, 3 and 7
    auto list = RegExpExecute(U("当\r工\r\n区"), U("^.$"), reMultiLine | reGlobal);
    // Each kanji takes two bytes: 当 is 0 and 1, CR is 2, 工 is 3 and 4, CR LF is 5 and 6, and 区
    // starts at 7.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetItem(0).Offset, 0);
    EXPECT_EQ(list->GetItem(1).Offset, 3);
    EXPECT_EQ(list->GetItem(2).Offset, 7);
    // "$" matches the empty place before the CR and the one at the end of the text, so the CR
    // itself stays.
    EXPECT_EQ(RegExpReplace(U("a\rb"), U("$"), U(";"), reMultiLine | reGlobal), U("a;\rb;"));
}

TEST(RegExp, ReplaceExpandsDollarReferences)
{
    struct Case
    {
        const char *text, *pattern, *replacement;
        int flags;
        const char *expected;
    };
    // In the "<$`|$'>" row the text before the match is "a" and the text after it is "c", so "b"
    // becomes "<a|c>". The "x*" row matches emptily before each of the three letters and at the
    // end, which gives four dashes.
    const Case cases[] = {
        {"a-b-c", "-", "+", reGlobal, "a+b+c"},
        {"a-b-c", "-", "+", 0, "a+b-c"},
        {"2024/3/15", "(\\d+)/(\\d+)/(\\d+)", "$3.$2.$1", 0, "15.3.2024"},
        {"abc", "b", "[$&]", 0, "a[b]c"},
        {"abc", "b", "$$", 0, "a$c"},
        {"abc", "b", "<$`|$'>", 0, "a<a|c>c"},
        {"abc", "(b)", "$2$1", 0, "a$2bc"}, // a missing group stays as written
        {"漢字漢字", "字", "じ", reGlobal, "漢じ漢じ"},
        {"abc", "x*", "-", reGlobal, "-a-b-c-"}, // empty matches advance
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(RegExpReplace(U(c.text), U(c.pattern), U(c.replacement), c.flags), U(c.expected));
    }
}

TEST(RegExp, BadPatternRaisesWithThePattern)
{
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not form one list.
    for (auto call :
         {+[] { RegExpTest(U("x"), U("("), 0); }, +[] { RegExpExecute(U("x"), U("("), reGlobal); },
          +[] { RegExpReplace(U("x"), U("("), U("y"), 0); }}) {
        try {
            call();
            // Reached only when the call returns normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ERegExpError &e) {
            EXPECT_EQ(e.Message(), U("検索条件：("));
        }
    }
}
