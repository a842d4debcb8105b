/*
 * Checks the conversions between numbers and text, the tolerant comparisons and the
 * spreadsheet-like patterns. There are two ways of reading: the tolerant one filters characters
 * out and falls back to 0, the strict one reports failure and leaves its output alone;
 * NumberTextValue joins them by trying the strict reading first. Writing gives plain digits up to
 * a limit and exponent form beyond it. Several tests read the written text back to keep the two
 * directions in step.
 */
#include "foundation/LibNumber.h"
#include "ZqTest.h"
#include "foundation/NumberFormat.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zq;

TEST(LibNumber, TolerantConversionsFilterBeforeConverting)
{
    struct Case
    {
        const char *text;
        long double value;
        int32_t integer;
    };
    // Characters other than digits, signs and points are dropped first, then the rest is
    // converted: "1,234.5 m" becomes 1234.5. What is still no number, such as "1-2" or "1.2.3",
    // gives 0. The integer form cuts the fraction off toward zero, so -1.7 gives -1.
    const Case cases[] = {
        {"-1.7", -1.7L, -1},
        {"", 0, 0},
        {"+5", 5, 5},
        {"1,234.5 m", 1234.5L, 1234},
        {"(12)", 12, 12},
        {"¥1,234円", 1234, 1234},
        {"12.5m", 12.5L, 12},
        {" -3 ", -3, -3},
        {"１２", 0, 0}, // full-width digits are never digits
        {"1-2", 0, 0},
        {"--1", 0, 0},
        {"1.2.3", 0, 0},
        {"12-", 0, 0},
        {"abc", 0, 0},
        {"1E3", 13, 13},               // "E" is filtered out
        {"9999999999", 0, 2147483647}, // beyond 32 bits: clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // Skips the floating check for the clamped row, where the value column is merely a filler.
        if (c.value != 0 || c.integer == 0) {
            EXPECT_EQ(StrToFloatSafe(text), c.value);
        }
        EXPECT_EQ(StrToIntSafe(text), c.integer);
    }
    // When no character survives the filter, the text becomes "0" and not an empty text.
    EXPECT_EQ(NumberCharsOnly(QString::fromUtf8("ｱ１a")), QStringLiteral("0"));
}

TEST(LibNumber, StrictConversionAcceptsOnlyPlainNumbers)
{
    struct Case
    {
        const char *text;
        bool ok;
        long double value;
    };
    // Blanks around the number are allowed, blanks and commas inside it are not. There must be a
    // digit before or after the point, and one after the exponent letter.
    const Case cases[] = {
        {" 1.5e2 ", true, 150}, {"1,234", false, 0},      {"", false, 0},    {"  ", false, 0},
        {"-.5", true, -0.5L},   {"5.", true, 5},          {".", false, 0},   {"1e", false, 0},
        {"1e+3", true, 1000},   {"+7", true, 7},          {"1 2", false, 0}, {"0x10", false, 0},
        {"１", false, 0},       {"1.5E-2", true, 0.015L}, {"--1", false, 0}, {"1.2.3", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The unlikely start value shows that a failed conversion does not touch the output.
        long double v = -99;
        EXPECT_EQ(TryTextToFloat(QString::fromUtf8(c.text), v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -99);
    }
    int32_t i = 42;
    // Cut toward zero, not rounded: -7.9 gives -7. The failed call below keeps that value.
    EXPECT_TRUE(TryTextToInt(QStringLiteral("-7.9"), i));
    EXPECT_EQ(i, -7);
    EXPECT_FALSE(TryTextToInt(QStringLiteral("x"), i));
    EXPECT_EQ(i, -7);
}

TEST(LibNumber, StrictConversionKeepsFullPrecision)
{
    long double v = 0;
    ASSERT_TRUE(TryTextToFloat(QStringLiteral("0.1"), v));
    EXPECT_EQ(v, 0.1L);
    // Holds where long double is wider than double: there the double nearest to 0.1 is a different
    // number.
    EXPECT_NE(v, (long double)0.1); // not read through a double
}

TEST(LibNumber, PlainTextHasAtMostEightDecimals)
{
    struct Case
    {
        long double value;
        const char *text;
    };
    // The ninth decimal decides the rounding: 0.000000005 goes up to 0.00000001, while 0.000000004
    // becomes 0 and loses its sign. Trailing zeros are dropped. 18 integer digits are still
    // written out; from 1e18 on the exponent form is used.
    const Case cases[] = {
        {2, "2"},
        {1.5L, "1.5"},
        {0.1 + 0.2, "0.3"},
        {1.999999999L, "2"},
        {0.000000004L, "0"},
        {-0.000000004L, "0"},
        {0.000000005L, "0.00000001"},
        {-12.3456789012L, "-12.3456789"},
        {123456789012.25L, "123456789012.25"},
        {1.005, "1.005"},
        {-0.0005L, "-0.0005"},
        {999999999999999999.0L, "999999999999999999"},
        {1e18L, "1E18"},
        {-1.5e20L, "-1.5E20"},
        {0, "0"},
        {-0.0L, "0"},
        {9999999999.0L, "9999999999"},
        {-9999999999.0L, "-9999999999"},
        {10000000000.0L, "10000000000"},
        {9999999999.5L, "9999999999.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToPlainStr(c.value), QString::fromLatin1(c.text));
        // The ASCII form gives the same text where it gives one.
        char text[32];
        // A negative result means there is no ASCII form for this value. Otherwise it is the
        // length, which is passed on so that no terminator is needed.
        if (const int n = FloatToPlainChars(c.value, text); n >= 0)
            EXPECT_EQ(QString::fromLatin1(text, n), QString::fromLatin1(c.text));
    }
    // It gives one for the values of everyday sizes, none beyond them.
    for (const auto &[value, plain] : std::initializer_list<std::pair<long double, const char *>>{
             {2, "2"},
             {-0.0005L, "-0.0005"},
             {0, "0"},
             {-4.6e10L, "-46000000000"},
             {12345.12345678L, "12345.12345678"}}) {
        char text[32];
        const int n = FloatToPlainChars(value, text);
        // Must stop the test on a negative length, which would turn into a huge size in the next
        // line.
        ASSERT_GE(n, 0) << plain;
        EXPECT_EQ(std::string(text, size_t(n)), plain);
    }
    char text[32];
    EXPECT_EQ(FloatToPlainChars(1e18L, text), -1);
    EXPECT_EQ(FloatToPlainChars(std::numeric_limits<long double>::quiet_NaN(), text), -1);
    EXPECT_EQ(IntToPlainStr(-1234567), QStringLiteral("-1234567"));
}

TEST(LibNumber, ConversionsIgnoreTheLocale)
{
    // Passing null only asks for the current locale. The name is copied, because later setlocale
    // calls may overwrite the returned string.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // German and French write a decimal comma, which would upset a conversion that follows the
    // locale. Where neither is installed, the test still runs but proves less.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        std::setlocale(LC_NUMERIC, "C.UTF-8");
    long double v = 0;
    const bool ok = TryTextToFloat(QStringLiteral("1.25"), v);
    const QString text = FloatToPlainStr(1.25L);
    const QString pattern = FormatFloatPattern(QStringLiteral("#,##0.00"), 1234.5L);
    // The old locale is put back before the checks, so they do not run under the comma locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, 1.25L);
    EXPECT_EQ(text, QStringLiteral("1.25"));
    EXPECT_EQ(pattern, QStringLiteral("1,234.50"));
}

TEST(LibNumber, ComparisonsUseTheFixedTolerance)
{
    // The tolerance lies between 1e-11 and 1e-9 for comparisons: the smaller difference counts as
    // equal, so "less" is false and "less or equal" is true. For zero, 1e-10 is still inside and
    // 2e-10 is not.
    EXPECT_TRUE(FloatEquals(0.1 + 0.2, 0.3));
    EXPECT_FALSE(FloatLess(1, 1 + 1e-11L));
    EXPECT_TRUE(FloatLess(1, 1 + 1e-9L));
    EXPECT_FALSE(FloatGreater(1 + 1e-11L, 1));
    EXPECT_TRUE(FloatGreater(1 + 1e-9L, 1));
    EXPECT_TRUE(FloatLessOrEqual(1 + 1e-11L, 1));
    EXPECT_FALSE(FloatLessOrEqual(1 + 1e-9L, 1));
    EXPECT_TRUE(FloatGreaterOrEqual(1 - 1e-11L, 1));
    EXPECT_FALSE(FloatGreaterOrEqual(1 - 1e-9L, 1));
    EXPECT_TRUE(FloatIsZero(-1e-10L));
    EXPECT_FALSE(FloatIsZero(2e-10L));
}

TEST(NumberFormat, PatternsLikeTheSpreadsheetFormats)
{
    struct Case
    {
        const char *pattern;
        long double value;
        const char *text;
    };
    // Sections separated by ";" are for positive, negative and zero values. A negative section
    // brings its own marks and gets no minus; an empty one falls back to the first with a minus,
    // giving "-5". The zero section is chosen after rounding, so 0.2 under "#,##0" counts as zero.
    // "#" shows no digit for 0, "0" does. "E+" writes the sign of each exponent, while "E-" gives
    // 1.2E4 without one.
    const Case cases[] = {
        {"#,##0", 1234567.5L, "1,234,568"},
        {"#,##0", -1234.4L, "-1,234"},
        {"#,##0", 0.3L, "0"},
        {"#,##0.00", 3.14159L, "3.14"},
        {"#,##0.00", 2.675L, "2.68"}, // half away from zero on the decimal text
        {"#,##0.00", 2.665L, "2.67"},
        {"#,##0.##", 1234.5L, "1,234.5"},
        {"#,##0.##", 1234, "1,234"}, // no decimals: no point
        {"0.00", -0.004L, "0.00"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"0.0#", 1.5L, "1.5"},
        {"0.0#", 1, "1.0"},
        {"#,##0\"円\"", 1500, "1,500円"},
        {"'No.'0", 12, "No.12"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00012345L, "1.23E-04"},
        {"0.0E-0", 12345, "1.2E4"},
        {"0E+0##", 12345, "1E+4"}, // placeholders after the exponent show nothing
        {"0E+0#", 9, "9E+0"},
        {"0E+00000", 12345, "1E+0004"},
        {"#,##0;(#,##0)", -1234, "(1,234)"},
        {"#,##0;(#,##0);\"ゼロ\"", 0.2L, "ゼロ"},
        {"#,##0;;\"-\"", 0, "-"},
        {"#,##0;;\"-\"", -5, "-5"},
        {"0.########", 1e18L, "1E18"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatFloatPattern(QString::fromUtf8(c.pattern), c.value),
                  QString::fromUtf8(c.text));
    }
}

TEST(LibNumber, BaseNumbersReadEveryCharacterAsADigit)
{
    struct Case
    {
        const char *text;
        int radix;
        int64_t value;
    };
    // Each character is worth its place in 0-9, A-Z even beyond the radix: "1g" in base 16 is 16 +
    // 16 = 32. Case and full-width forms make no difference, and an empty text gives 0.
    const Case cases[] = {
        {"ff", 16, 255},   {"10", 36, 36}, {"", 16, 0},
        {"ＦＦ", 16, 255}, {"z", 36, 35},  {"1g", 16, 32}, // no validation: "G" is 16
        {"777", 8, 511},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseBaseNumber(QString::fromUtf8(c.text), c.radix), c.value) << c.text;
}

// The texts the program writes for large values, and the ones users type, read back as numbers.
TEST(LibNumber, NumberTextsAreReadWithTheirExponent)
{
    // Written with 15 digits, the largest double becomes 1.79769313486232E308, which is slightly
    // more than the number itself. That text must read back as the largest double and not as
    // something beyond it; the next higher text, ending in 233, keeps its own value.
    constexpr long double kLargest = std::numeric_limits<double>::max();
    struct Case
    {
        const char *text;
        long double value;
    };
    // 1E400 fits a long double but not a double. Numbers too large even for long double give
    // infinity with their sign, and those too small give 0.
    const Case cases[] = {
        {"1e20", 1e20L},
        {"1E400", 1e400L},
        {"-1.5E20", -1.5e20L},
        {"1.5e-3", 0.0015L},
        {"12,345.6", 12345.6L},
        {"1,234.5 m", 1234.5L}, // no strict number: read tolerantly
        {"(12)", 12},
        {"abc", 0},
        {"1E5000", HUGE_VALL},
        {"-1E5000", -HUGE_VALL},
        {"1E-5000", 0},
        {"1.79769313486232E308", kLargest},
        {"-1.79769313486232E308", -kLargest},
        {"1.79769313486233E308", 1.79769313486233e308L},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberTextValue(QString::fromUtf8(c.text)), c.value);
    }
    // What FloatToPlainStr writes reads back as the value, for the largest double too.
    for (const long double v : {1e18L, 123456789012345e10L, kLargest, -kLargest, 0.5L})
        EXPECT_EQ(double(NumberTextValue(FloatToPlainStr(v))), double(v)) << double(v);
}

TEST(LibNumber, TypedNumbersAreWrittenOutInDigits)
{
    struct Case
    {
        const char *text;
        bool kept;
        const char *after; // the text kept
        long double value; // -1: left as it was
    };
    // A text with an exponent is replaced by its digits; other texts stay exactly as typed, with
    // commas and blanks. Texts without a number are accepted but leave the value alone. From 1e18
    // on there is no plain form, so the call refuses and changes neither text nor value.
    const Case cases[] = {
        {"1e3", true, "1000", 1000},
        {"1.5e-3", true, "0.0015", 0.0015L},
        {"12,345.6", true, "12,345.6", 12345.6L},
        {"abc", true, "abc", -1},
        {"", true, "", -1},
        {" 7 ", true, " 7 ", 7},
        {"999999999999999999", true, "999999999999999999", 999999999999999999.0L},
        {"9.99999999999999999e17", true, "999999999999999999", 999999999999999999.0L},
        {"1e18", false, "1e18", -1},
        {"1e20", false, "1e20", -1},
        {"1E400", false, "1E400", -1},
        {"-1E400", false, "-1E400", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        // Marks "not written"; no row has -1 as a real result.
        long double value = -1;
        EXPECT_EQ(WriteOutTypedNumber(text, value), c.kept);
        EXPECT_EQ(text, QString::fromUtf8(c.after));
        EXPECT_EQ(value, c.value);
        if (c.kept && c.value != -1) {
            // This is why exponents are written out: the tolerant reader drops the "E" and would
            // take "1e3" for 13.
            EXPECT_EQ(StrToFloatSafe(text), c.value);
        }
    }
}
