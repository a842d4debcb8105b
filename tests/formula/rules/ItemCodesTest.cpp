// Classification, splitting and labels of item codes.
#include "ZqTest.h"

#include "database/GyomuOptions.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/SharedTexts.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(ItemCodes, PredicatesFollowLeadingLettersInEitherCase)
{
    // Columns: seko sekoP tanka roumu zairyo denki syozappi kikai toroku priced chinryo sijo
    // unten zlqv zlyv sonmo
    struct C
    {
        // Digit i of the flags is the expected result of tests[i]. For "K100" the digits at 0 and
        // 12 are set, so IsSekoCode and IsUntenCode have to answer true and the other fourteen
        // false.
        const char *code;
        const char *flags;
    } cases[] = {
        {"zs3-01", "0010001000000000"},     // miscellaneous: not material, not priced
        {"K100", "1000000000001000"},       // construction and machine operation
        {"ZX12", "0010100001000111"},       // wear, also material
        {"V12345678", "0010000001000110"},  // 9 bytes: not electric
        {"V123456789", "0010010001000110"}, // 10 bytes: electric
        {"dcb1", "1100000000000000"},       {"CB2", "1100000000000000"},
        {"mp01", "0010000101000000"},       {"Y100", "0010100011000010"},
        {"L1", "0010000001100110"},         {"q9", "0010000001010100"},
        {"A5", "0000100000000000"},         {"IH2", "0010001000000000"},
        {"r01", "0011000001000000"},        {"", "0000000000000000"},
        {"#x", "0000000000000000"},
    };
    // The order here has to match the columns named at the top of the test; a new predicate needs
    // a new digit in each row and a higher loop bound below.
    bool (*tests[])(const QString &) = {IsSekoCode,   IsSekoPCode,  IsTankaCode,    IsRoumuCode,
                                        IsZairyoCode, IsDenkiCode,  IsSyozappiCode, IsKikaiCode,
                                        IsTorokuCode, IsPricedCode, IsChinryoCode,  IsSijoCode,
                                        IsUntenCode,  IsZLQVCode,   IsZLYVCode,     IsSonmoCode};
    for (const C &c : cases)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(tests[i](U(c.code)), c.flags[i] == '1') << c.code << " predicate " << i;
    EXPECT_TRUE(IsCodeZS3(U("Zs3A")));
    EXPECT_FALSE(IsCodeZS3(U("ZS8")));
    EXPECT_TRUE(IsCodeZS8(U("zs81")));
    EXPECT_TRUE(IsDokusonCode(U("n1")));
    EXPECT_TRUE(IsCommentCode(U("#")));
}

TEST(ItemCodes, KindsAndJTCodes)
{
    struct C
    {
        const char *code;
        int kind;
        // Kind 1 is J or DJ and kind 2 is T, followed by nothing or by ASCII digits to the end.
        // "DJ1A", "T1.5" and full-width letters or digits give 0, while "DJ1A" still keeps its
        // general kind 2.
        int jtKind;
    } cases[] = {{"K100", 2, 0}, {"zs3-01", 1, 0}, {"R1", 1, 0},   {"#1", 0, 0},  {"", 0, 0},
                 {"DJ", 2, 1},   {"dj0123", 2, 1}, {"DJ1A", 2, 0}, {"J", 0, 1},   {"j12", 0, 1},
                 {"T", 0, 2},    {"t07", 0, 2},    {"T1.5", 0, 0}, {"Ｊ1", 0, 0}, {"J１", 0, 0}};
    for (const C &c : cases) {
        EXPECT_EQ(GetCodeKind(U(c.code)), c.kind) << c.code;
        EXPECT_EQ(GetJTCodeKind(U(c.code)), c.jtKind) << c.code;
    }
    EXPECT_TRUE(IsDJCode(U("dj0123")));
    // IsJCode leaves DJ codes out, although GetJTCodeKind gives 1 for both.
    EXPECT_FALSE(IsJCode(U("DJ1")));
}

TEST(ItemCodes, HeadAndTailSplitAndJoin)
{
    // The prefix is a global that other code reads, so it is saved here and put back at the end.
    // The checks between are EXPECT, not ASSERT, so a failure does not return before the restore.
    const QString saved = SpecialItemCodePrefix;
    SpecialItemCodePrefix = QStringLiteral("WYB");
    struct C
    {
        int level;
        const char *code;
        const char *head;
        const char *tail;
    } cases[] = {
        {5, "ABCDEFGHIJKL123", "ABCDEFGHIJKL", "123"},
        {4, "ABCDEFGHIJKL123", "ABCDEFGHIJ", "KL123"},
        {5, "WYBDEFGHIJKL123", "WYBDEFGHIJ", "KL123"},
        {3, "A12-------005", "A12", "005"},
        {3, "A12-------", "A12", ""},
        {3, "土木工事１２３４５６--1", "土木工事１２３４５６", "1"},
        {3, "", "", ""},
    };
    // The head is 12 characters at level 5 and 10 at levels 3 and 4; a code that starts with the
    // special prefix is cut at 10 even at level 5. Padding dashes are dropped from both parts, and
    // full-width characters count as one each.
    for (const C &c : cases) {
        EXPECT_EQ(GetCodeHead(c.level, U(c.code)), U(c.head)) << c.level << c.code;
        EXPECT_EQ(GetCodeTail(c.level, U(c.code)), U(c.tail)) << c.level << c.code;
    }
    struct M
    {
        int level;
        const char *main;
        const char *tail;
        const char *joined;
    } joins[] = {
        {3, "A12", "5", "A12---------5"},          {3, "A12", "", "A12"},
        {5, "A12", "77", "A12----------77"},       {5, "WYB12", "1234", "WYB12-----234"},
        {3, "ABCDEFGHIJKL", "9", "ABCDEFGHIJ--9"},
    };
    // The main part is padded with dashes so that head and tail fill the head width plus three: 3
    // + 9 + 1 = 13 for "A12" and "5" at level 3. A longer tail keeps its last three characters,
    // "1234" giving "234", and an empty tail adds no padding.
    for (const M &m : joins) {
        const QString joined = MakeCodeWithTail(m.level, U(m.main), U(m.tail));
        EXPECT_EQ(joined, U(m.joined)) << m.main << "+" << m.tail;
        // A main part longer than the head is cut when joined, "ABCDEFGHIJKL" to "ABCDEFGHIJ", so
        // the round trip holds just for those of up to 10 characters.
        if (*m.tail && QString(U(m.main)).size() <= 10) {
            EXPECT_EQ(GetCodeHead(m.level, joined), U(m.main));
        }
    }
    SpecialItemCodePrefix = saved;
}

TEST(ItemCodes, MachineRowLabels)
{
    struct C
    {
        const char *name;
        const char *days;
        const char *category;
        const char *label;
    } cases[] = {
        {"ショベル", "", "A", "ショベル"},     {"ショベル", "　 ", "A", "ショベル"},
        {"ショベル", "19", "A", "ショベル"},   {"ショベル ", "50", "A", "ショベル･変"},
        {"ショベル ", "50", "C", "ショベル "}, {"ショベル", "60", "B", "供用日･固"},
        {"ショベル", "60", "", "供用日"},      {"ショベル", "20", "A", "供用日"},
        {"ショベル", " 120 ", "A", "供用日"},  {"ショベル", "abc", "A", "ショベル"},
    };
    // The days text is trimmed, full-width blanks included, and read as a number. 19 or "abc"
    // leaves the name alone and 20 replaces it. 50 adds ･変 to the trimmed name, except in category
    // C, where the name comes back with its trailing blank; 60 adds ･固 in category B.
    for (const C &c : cases)
        EXPECT_EQ(GetKyoyoLabel(U(c.name), U(c.days), U(c.category)), U(c.label)) << c.days;
}

TEST(ItemCodes, KindLabelsTakeTheFirstMatchingRule)
{
    struct C
    {
        int level;
        const char *code;
        const char *label;
    } cases[] = {
        {0, "zs3-01", "諸雑費"},
        {0, "K100", "機械運転"},
        {0, "ZX12", "損耗"},
        {0, "Y1", "登録"},
        {0, "Z1", "材料"},
        {0, "V1234567890", "電気"},
        {0, "V12", "スペシャル"},
        {0, "M1", "機械損料"},
        {0, "L1", "賃料"},
        {0, "Q1", "市場"},
        {0, "WCB1", "施工P"},
        {0, "C1", "施工"},
        {0, "OP1", "スペシャル"},
        {0, "N1", "独損"},
        {0, "#", "ｺﾒﾝﾄ"},
        {0, "?", "不明"},
        {0, "", ""},
        {3, "R1", "L3：労務"},
        {2, "", ""},
    };
    // Rule order matters where a code fits several kinds: "ZX12" is also a material code but is
    // labelled as wear. A level above 0 puts "L3：" in front, yet an empty code stays empty at
    // level 2.
    for (const C &c : cases)
        EXPECT_EQ(CodeKindLabel(c.level, U(c.code)), U(c.label)) << c.code;
}

TEST(ItemCodes, OptionalBusinessCategoryComparesNumbers)
{
    // The list is given the addresses of these descriptors, so they are declared before it and
    // outlive it.
    const TOptionDescriptor general{QStringLiteral("G,1,10"), QStringLiteral("一般土木"), true};
    const TOptionDescriptor optional{QStringLiteral("G,13,140"), QStringLiteral("鉄道"), true};
    TGkbnOptions categories;
    categories.Add(&general);
    EXPECT_FALSE(IsOptionGyomu(categories, kOptionGyomuCode));
    categories.Add(&optional);
    EXPECT_TRUE(IsOptionGyomu(categories, kOptionGyomuCode));
    // The list holds "G,1,10", with 1 as a number in it, and still answers false for 1: the
    // general category does not count as an optional one.
    EXPECT_FALSE(IsOptionGyomu(categories, 1));
}
