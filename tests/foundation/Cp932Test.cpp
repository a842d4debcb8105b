#include "foundation/Cp932.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(Cp932, EncodesLikeWindows)
{
    struct Case
    {
        const char *utf8;
        const char *hex;
    };
    const Case cases[] = {
        {"A", "41"},    {"あい", "82a082a2"},
        {"ｶﾞ", "b6de"}, {"～", "8160"}, // U+FF5E maps to 0x8160 as on Windows
        {"①", "8740"},                  // NEC special row
        {"髙", "fbfc"},                 // IBM extension
        {"\\", "5c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp932Encode(QString::fromUtf8(c.utf8)).toHex(), QByteArray(c.hex));
        EXPECT_EQ(Cp932Decode(QByteArray::fromHex(c.hex)), QString::fromUtf8(c.utf8));
    }
}

TEST(Cp932, ReportsCharactersWithoutAForm)
{
    const QString text = QString::fromUtf8("a\U00020BB7b😀");
    QList<qsizetype> bad;
    EXPECT_EQ(Cp932Encode(text, &bad), QByteArray("a?b?"));
    EXPECT_EQ(bad, (QList<qsizetype>{1, 4}));
    EXPECT_FALSE(Cp932CanEncode(text));
    EXPECT_TRUE(Cp932CanEncode(QString::fromUtf8("漢字ｶﾅ")));
}

TEST(Cp932, ByteLengthsAndOffsets)
{
    const QString s = QString::fromUtf8("aあｶ漢\U00020BB7z");
    EXPECT_EQ(Cp932Length(s), 1 + 2 + 1 + 2 + 2 + 1);
    EXPECT_EQ(Cp932ByteOfIndex(s, 2), 3);
    EXPECT_EQ(Cp932IndexOfByte(s, 0), 0);
    EXPECT_EQ(Cp932IndexOfByte(s, 2), 1); // second byte of あ
    EXPECT_EQ(Cp932IndexOfByte(s, 3), 2);
    EXPECT_EQ(Cp932IndexOfByte(s, 6), 4); // the surrogate pair starts at index 4
    EXPECT_EQ(Cp932IndexOfByte(s, 8), 6);
    EXPECT_EQ(Cp932IndexOfByte(s, 99), s.size());
}

TEST(Cp932, ComparesByBytesNotByUnicode)
{
    // Half-width katakana (0xA1..0xDF) sorts after ASCII and before kana (0x82..): byte order
    // puts あ (0x82A0) before ｱ (0xB1), though U+3042 < U+FF71 as well; ア (0x8341) < ｱ too.
    EXPECT_LT(Cp932Compare(QStringLiteral("A"), QString::fromUtf8("ｱ")), 0);
    EXPECT_LT(Cp932Compare(QString::fromUtf8("ア"), QString::fromUtf8("ｱ")), 0);
    // U+FF5E (～, 0x8160) sorts before U+3042 (あ, 0x82A0) by bytes, after it by code point.
    EXPECT_LT(Cp932Compare(QString::fromUtf8("～"), QString::fromUtf8("あ")), 0);
    EXPECT_EQ(Cp932Compare(QStringLiteral("ab"), QStringLiteral("ab")), 0);
    EXPECT_LT(Cp932Compare(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}
