/*
 * Checks RoundValue and its helpers for names, positions and formats, first with tables of chosen
 * cases and then against a second implementation. That model holds numbers as 128-bit integers
 * scaled by a power of ten, so it has no binary rounding error. The last test builds random
 * decimals, gives the same number to both sides and compares the results as text with up to eight
 * decimals. A change to a rounding rule therefore has to be made in RoundValue, in the tables and
 * in RefRound.
 */
#include "foundation/LibRound.h"
#include "ZqTest.h"
#include "foundation/LibNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using namespace zq;

namespace {

// Reads straight into a long double, independent of the locale and without a detour through
// double. A text that cannot be read gives 0.
long double Num(const char *text)
{
    long double v = 0;
    std::from_chars(text, text + std::strlen(text), v);
    return v;
}

} // namespace

TEST(RoundValue, CasesOfTheRoundingRules)
{
    struct Case
    {
        // 1 rounds half away from zero, 2 cuts toward zero, 3 goes away from zero; 4, 5 and 6 do
        // the same in units of five. Other kinds return the value as it is.
        int kind;
        // Above 0 it is the number of decimals kept, 0 means units, -2 hundreds. Below -900 it
        // counts significant digits: -902 keeps two.
        int pos;
        const char *x;
        const char *result;
    };
    // Values are first rounded to eight decimals, which explains two odd rows: 0.49999999999
    // becomes 0.5 and then 1, and 1.999999999 has no decimals left to cut, so it comes back
    // untouched. Units of five divide by 5, round and multiply again: 13 / 5 = 2.6 gives 3 and
    // then 15.
    const Case cases[] = {
        {1, 0, "2.5", "3"},
        {1, 0, "-2.5", "-3"},
        {1, 0, "2.4999", "2"},
        {1, 0, "0.49999999999", "1"},
        {1, 2, "1.005", "1.01"},
        {1, 2, "2.675", "2.68"},
        {1, 1, "9.96", "10"},
        {1, 3, "-0.0005", "-0.001"},
        {2, 1, "1.99", "1.9"},
        {2, 1, "-1.99", "-1.9"},
        {2, -2, "1299", "1200"},
        {2, 2, "1.999999999", "1.999999999"},
        {3, 0, "1.2", "2"},
        {3, 0, "-1.2", "-2"},
        {3, 0, "1", "1"},
        {3, 2, "1.231", "1.24"},
        {3, 2, "1.23", "1.23"},
        {3, -2, "1201", "1300"},
        {3, 2, "1.000000001", "1.000000001"},
        {1, -1, "1234", "1230"},
        {1, -1, "1235", "1240"},
        {1, -3, "123456", "123000"},
        {4, 0, "12", "10"},
        {4, 0, "13", "15"},
        {4, 0, "12.5", "15"},
        {4, 1, "1.26", "1.5"},
        {4, 1, "1.24", "1"},
        {5, 1, "1.49", "1"},
        {6, 0, "11", "15"},
        {6, 0, "10", "10"},
        {1, -902, "1234.5", "1200"},
        {1, -902, "0.012345", "0.012"},
        {3, -901, "0.0123", "0.02"},
        {2, -903, "98765", "98700"},
        {0, 2, "1.234", "1.234"},
        {7, 2, "1.234", "1.234"},
        {0x81, 2, "1.234", "1.234"},
        {1, 2, "0", "0"},
        {3, -901, "0", "0"},
        {6, 0, "0", "0"},
        // beyond the decimal text (exponent form): the value comes back unchanged
        {3, 2, "-1.5e18", "-1.5e18"},
        {3, 1, "-1234567890123456789.5", "-1234567890123456789.5"},
        {3, 6, "-9.87654321e20", "-9.87654321e20"},
        {6, 1, "-7.5e18", "-7.5e18"},
        {6, 3, "-1.2345678901234567e19", "-1.2345678901234567e19"},
        {6, 2, "-5.5e25", "-5.5e25"},
        {3, 2, "1.5e18", "1.5e18"},
        {6, 1, "7.5e18", "7.5e18"},
        {2, 2, "-1.5e18", "-1.5e18"},
        {5, 2, "-7.5e18", "-7.5e18"},
        {1, 2, "1.5e18", "1.5e18"},
        {4, 2, "7.5e18", "7.5e18"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ", " << c.pos << ", " << c.x);
        const long double x = Num(c.x);
        const long double r = RoundValue(uint8_t(c.kind), c.pos, x);
        // Unchanged values are compared as numbers, since the text would hide a difference:
        // 1.999999999 is written as "2".
        if (std::string(c.x) == std::string(c.result)) {
            EXPECT_EQ(r, x) << "the value comes back unchanged";
            continue;
        }
        EXPECT_EQ(FloatToPlainStr(r), QString::fromLatin1(c.result));
        // values that arrive as doubles (from the database) round the same way
        const double xd = std::stod(c.x);
        EXPECT_EQ(FloatToPlainStr(RoundValue(uint8_t(c.kind), c.pos, xd)),
                  QString::fromLatin1(c.result));
    }
}

TEST(RoundValue, NamesIndexesAndPositions)
{
    EXPECT_EQ(RoundKindName(1), QStringLiteral("四捨五入"));
    EXPECT_EQ(RoundKindName(0x86), QStringLiteral("切り上げ(５単位)"));
    EXPECT_EQ(RoundKindName(7), QStringLiteral("＊＊＊＊"));
    // An index is the kind less one, with the top bit taken off first: 0x82 is kind 2, index 1.
    // Having no kind gives -1, and an index outside 0 to 5 gives kind 0.
    EXPECT_EQ(RoundKindToIndex(0x82), 1);
    EXPECT_EQ(RoundKindToIndex(0), -1);
    EXPECT_EQ(RoundKindFromIndex(5), 6);
    EXPECT_EQ(RoundKindFromIndex(6), 0);
    EXPECT_EQ(RoundKindFromIndex(-1), 0);
    for (int kind = 1; kind <= 6; ++kind) {
        // Infinity and NaN must pass through; NaN needs its own test because it never equals
        // itself.
        EXPECT_TRUE(std::isinf(RoundValue(uint8_t(kind), 0, HUGE_VALL))) << kind;
        EXPECT_TRUE(std::isnan(RoundValue(uint8_t(kind), -902, NAN))) << kind;
    }
    // the top bit is ignored by the names, not by the rounding
    EXPECT_EQ(RoundValue(0x81, 0, 2.5L), 2.5L);

    struct Pos
    {
        int code;
        const char *name;
    };
    // Position 0 is the first integer digit, so -3 names the fourth. Positions outside -3 to 6 and
    // -901 to -904 get asterisks.
    const Pos names[] = {
        {-3, "整数位　４桁"}, {0, "整数位　１桁"},    {1, "小数以下１桁"},
        {6, "小数以下６桁"},  {-901, "有効数位１桁"}, {-904, "有効数位４桁"},
        {7, "＊＊＊＊＊＊"},  {-4, "＊＊＊＊＊＊"},   {-905, "＊＊＊＊＊＊"},
    };
    for (const Pos &p : names)
        EXPECT_EQ(DigitPosName(p.code), QString::fromUtf8(p.name)) << p.code;

    // Turns a count of significant digits into a plain position. In 1234.5 the second digit is the
    // hundreds, hence -2; in 0.012345 it is the third decimal, hence 3. Zero has no leading digit
    // and gives 0, and -900 itself is not a digit count and comes back as it is.
    EXPECT_EQ(SignificantDigitPos(-902, 1234.5L), -2);
    EXPECT_EQ(SignificantDigitPos(-902, 0.012345L), 3);
    EXPECT_EQ(SignificantDigitPos(-901, 0.001L), 3);
    EXPECT_EQ(SignificantDigitPos(-901, 1000), -3);
    EXPECT_EQ(SignificantDigitPos(-902, 0), 0);
    EXPECT_EQ(SignificantDigitPos(-900, 5), -900);
}

TEST(RoundValue, DecimalsOfValuesAndTexts)
{
    // Four decimals are reported as 3 here, and a trailing zero is not counted.
    EXPECT_EQ(DecimalsOfText(QStringLiteral("12.3456")), 3);
    EXPECT_EQ(DecimalsOfText(QStringLiteral("12.50")), 1);
    EXPECT_EQ(DecimalsOfText(QString()), 0);
    EXPECT_EQ(DecimalsOfText(QStringLiteral("  ")), 0);
    EXPECT_EQ(DecimalsOfText(QStringLiteral("7")), 0);
    EXPECT_EQ(DecimalsOfValue(2.00000000001L), 0); // a fraction within the tolerance
    // Gives the decimals that are really there, up to the position: 1.5 has one although two are
    // allowed. Integer positions come back unchanged.
    EXPECT_EQ(DecimalsAtPos(2, 1.5L), 1);
    EXPECT_EQ(DecimalsAtPos(2, 3), 0);
    EXPECT_EQ(DecimalsAtPos(-1, 3.25L), -1);
    EXPECT_EQ(DecimalsAtPos(4, 1e20L), 4); // exponent form
}

TEST(RoundValue, FormatsValuesAndPatterns)
{
    const QString base = QStringLiteral("#,##0");
    // The third argument is a set of flags. 1 drops trailing zeros, and 2 pads with blanks to the
    // width of the last argument, here three decimals: "3.14" gets one blank, while "3" gets four
    // because the point is missing too.
    EXPECT_EQ(FormatRoundValue(1, 2, 0, 3.14159L, base, 3), QStringLiteral("3.14"));
    EXPECT_EQ(FormatRoundValue(1, 2, 2, 3.14159L, base, 3), QStringLiteral("3.14 "));
    EXPECT_EQ(FormatRoundValue(1, 2, 3, 3.1L, base, 3), QStringLiteral("3.1  "));
    EXPECT_EQ(FormatRoundValue(1, 2, 3, 3, base, 3), QStringLiteral("3    "));
    EXPECT_EQ(FormatRoundValue(1, 2, 1, 1234.5L, base, 3), QStringLiteral("1,234.5"));
    EXPECT_EQ(FormatRoundValue(1, 0, 0, 1234567.5L, base, 0), QStringLiteral("1,234,568"));
    EXPECT_EQ(FormatRoundValue(2, -2, 0, -1299, base, 0), QStringLiteral("-1,200"));
    // Adding 8 returns the pattern instead of the number, with the padding in quotes: 11 is 8 + 2
    // + 1. Adding 4 also returns a pattern, but with bare blanks.
    EXPECT_EQ(FormatRoundValue(1, 2, 11, 3.1L, base, 3), QStringLiteral("#,##0.#\"  \""));
    EXPECT_EQ(FormatRoundMask(2, 10, base, 3), QStringLiteral("#,##0.00\" \""));
    EXPECT_EQ(FormatRoundMask(0, 10, base, 3), QStringLiteral("#,##0\"    \""));
    EXPECT_EQ(FormatRoundMask(3, 4, base, 3), QStringLiteral("#,##0.000"));
    EXPECT_EQ(FormatRoundMask(2, 6, base, 3), QStringLiteral("#,##0.00 "));
}

// Significant digits of huge values resolve to places below -900 and far beyond 10^4932.
TEST(RoundValue, SignificantDigitsOfHugeValues)
{
    for (uint8_t kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        // At the ends of the range the scaling must not overflow, so the value has to come back
        // exactly.
        const Extended max = std::numeric_limits<Extended>::max();
        EXPECT_EQ(RoundValue(kind, -1800, max), max);
        EXPECT_EQ(RoundValue(kind, -1800, -max), -max);
    }
    // Units of five at one significant digit, as 7 -> 5 at units.
    EXPECT_EQ(RoundValue(4, -901, 7), 5);
    // Divided before the cast, because a double cannot hold 5e1000. Powers of ten of this size are
    // not exact in binary, hence the small tolerance.
    EXPECT_NEAR(double(RoundValue(4, -901, 7e1000L) / 1e1000L), 5.0, 1e-12);
    EXPECT_NEAR(double(RoundValue(6, -901, 6e1000L) / 1e1000L), 10.0, 1e-12);
}

// Positions come from stored sheets and may be any 32-bit number: the pattern stays short.
TEST(RoundValue, FormatsPositionsFromDataWithinTheFormattersDecimals)
{
    const QString base = QStringLiteral("#,##0");
    // The longest run of decimals a pattern may have, whatever position is asked for.
    const QString zeros(kMaxPatternDecimals, QLatin1Char('0'));
    const QString sharps(kMaxPatternDecimals, QLatin1Char('#'));
    struct Case
    {
        int32_t pos;
        int flags;
        Extended x;
        QString expected;
    };
    // The first rows drop one zero because 2.5 already fills one decimal. At position -900 the
    // rounding unit is 10^900, so 123456 becomes 0 and is padded with four blanks. INT32_MIN
    // counts as a request for significant digits and ends up with more decimals than fit.
    const Case cases[] = {
        {1000, 0, 2.5L, QStringLiteral("2.5") + zeros.mid(1)},
        {236412364, 0, -2.5L, QStringLiteral("-2.5") + zeros.mid(1)},
        {INT32_MAX, 3, 2.5L, QStringLiteral("2.5  ")},
        {INT32_MAX, 2, 2, QStringLiteral("2.") + zeros},
        {236412364, 4, 0, base + u'.' + zeros},
        {236412364, 10, 0, base + u'.' + zeros},
        {236412364, 5, 0, base + u'.' + sharps},
        {-900, 2, 123456, QStringLiteral("0    ")},
        {INT32_MIN, 0, 2.5L, QStringLiteral("2.5") + zeros.mid(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(FormatRoundValue(1, c.pos, c.flags, c.x, base, 3), c.expected);
    }
    EXPECT_EQ(FormatRoundMask(INT32_MAX, 8, base, 3), base + u'.' + zeros);
}

// ---- an exact decimal model of the rounding rules ----
namespace {

using I128 = __int128;
// Test values stay below 10^9, so scaled ones stay below 10^33, well inside 128 bits. With at most
// eight decimals in use, the remaining places absorb the divisions by five and by powers of ten
// without a remainder.
constexpr int kScale = 24; // value = v / 10^24

// Valid for 0 to 38, since 10^39 no longer fits. A negative n gives 1.
I128 P10(int n)
{
    I128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}
I128 Abs(I128 v)
{
    return v < 0 ? -v : v;
}

// Half away from zero to eight decimals: the value of its "0.########" text.
I128 Round8(I128 v)
{
    const I128 unit = P10(kScale - 8);
    I128 q = v / unit;
    // Division truncates toward zero and the remainder has the sign of v, so its size is compared
    // and the quotient moves away from zero. For -0.000000005 the quotient is 0 and the remainder
    // exactly half a unit, which gives -0.00000001.
    const I128 r = v % unit;
    if (Abs(r) * 2 >= unit)
        q += v < 0 ? -1 : 1;
    return q * unit;
}
// Decimals present in a value with at most eight.
int Decimals(I128 v)
{
    v = Abs(v) % P10(kScale);
    // Needed before the loop, which would never end for zero.
    if (v == 0)
        return 0;
    int d = kScale;
    // Each trailing zero takes one off the scale: the fraction of 1.25 ends in 22 zeros, so 24 -
    // 22 leaves 2.
    while (v % 10 == 0) {
        v /= 10;
        --d;
    }
    return d;
}
I128 TruncTo(I128 v, int decimals)
{
    // Cuts toward zero for both signs: -1.29 to one decimal gives -1.2.
    const I128 unit = P10(kScale - decimals);
    return v / unit * unit;
}
I128 ExactDiv(I128 v, I128 d)
{
    // A remainder would make the model inexact, so it fails the test instead of giving a wrong
    // reference.
    EXPECT_TRUE(v % d == 0) << "reference lost precision";
    return v / d;
}

// Returns the exact result for one kind and position, in the scaled form. Values above 0 in c work
// on decimals; otherwise the value is divided by 10^-c, rounded to an integer and multiplied back.
I128 RefRound(int kind, int pos, I128 v, int digits)
{
    if (v == 0)
        return 0;
    int c = pos;
    if (pos < -900) {
        int nd = 0; // digits of |v|
        for (I128 a = Abs(v); a > 0; a /= 10)
            ++nd;
        // The power of ten of the leading digit. 1234.5 has 4 + 24 = 28 scaled digits, so l is 3,
        // and with -902 the position becomes 2 - 3 - 1 = -2.
        const int l = nd - 1 - kScale;
        c = std::abs(pos % 900) - l - 1;
    }
    const int sign = v < 0 ? -1 : 1;
    switch (kind) {
    case 4:
    case 5:
    case 6:
        // Passes on the resolved position c and not pos, so the significant digits are counted on
        // the value itself and not on a fifth of it.
        return RefRound(kind - 3, c, ExactDiv(v, 5), digits) * 5;
    case 1:
        if (c > 0) {
            const I128 s = Round8(v);
            const int d = Decimals(s);
            // Nothing to round: the original is returned, with any digits beyond the eighth
            // decimal still in it.
            if (d == 0 || d <= c)
                return v;
            // Adds 5 at the first dropped place, away from zero, and cuts: 1.005 to two decimals
            // becomes 1.010 and then 1.01.
            return TruncTo(Round8(v + sign * 5 * P10(kScale - c - 1)), c);
        } else {
            const I128 e = P10(-c);
            const I128 s = Round8(ExactDiv(v, e));
            // Adds one half when there is a fraction; the cut in the next line then rounds half
            // away from zero.
            const I128 g = Decimals(s) > 0 ? s + sign * P10(kScale) / 2 : s;
            return TruncTo(g, 0) * e;
        }
    case 2:
        if (c > 0) {
            const I128 s = Round8(v);
            if (Decimals(s) == 0)
                return v;
            // The text has no more than eight decimals, and a larger position would ask for a
            // negative power of ten.
            return TruncTo(s, std::min(c, 8));
        } else {
            const I128 e = P10(-c);
            return TruncTo(Round8(ExactDiv(v, e)), 0) * e;
        }
    case 3:
        if (c > 0) {
            const I128 s = Round8(v);
            const int d = Decimals(s);
            if (d == 0 || d <= c)
                return v;
            // One unit can be added without looking at the rest, because more than c decimals
            // means that a nonzero digit was cut.
            return TruncTo(s, c) + sign * P10(kScale - c);
        } else {
            const I128 e = P10(-c);
            const I128 g = Round8(ExactDiv(v, e));
            I128 h = TruncTo(g, 0);
            // Moves to the next integer away from zero; an exact integer stays.
            if (g - h > 0)
                h += P10(kScale);
            else if (g - h < 0)
                h -= P10(kScale);
            return h * e;
        }
    default:
        return v;
    }
}

// The "0.########" text of an exact value.
std::string Text8(I128 v)
{
    // Rounding comes first, so that a carry reaches the integer digits and a tiny negative value
    // turns into 0 before its sign is read.
    v = Round8(v);
    std::string sign = v < 0 ? "-" : "";
    v = Abs(v);
    const I128 one = P10(kScale);
    std::string ip;
    for (I128 a = v / one; a > 0; a /= 10)
        ip.insert(ip.begin(), char('0' + int(a % 10)));
    if (ip.empty())
        ip = "0";
    std::string fp;
    I128 f = (v % one) / P10(kScale - 8);
    // Runs through eight places even when the rest is zero, which keeps the zeros after the point:
    // 0.05 must not become 0.5. The zeros at the end are removed afterwards.
    for (int i = 0; i < 8; ++i) {
        fp.insert(fp.begin(), char('0' + int(f % 10)));
        f /= 10;
    }
    while (!fp.empty() && fp.back() == '0')
        fp.pop_back();
    if (ip == "0" && fp.empty())
        sign.clear();
    return sign + ip + (fp.empty() ? "" : "." + fp);
}

} // namespace

TEST(RoundValue, AgreesWithExactDecimalArithmetic)
{
    // A fixed seed gives the same numbers in each run, so a failure can be repeated.
    std::mt19937_64 rng(20240601);
    // 0, 7 and 0x81 are no rounding kinds and check that the value is left alone.
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x81};
    const int positions[] = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, -901, -902, -903, -904};
    int checked = 0;
    for (int n = 0; n < 200000; ++n) {
        // a decimal with up to 9 integer digits and up to 8 decimals
        const int intDigits = int(rng() % 10);
        const int decDigits = int(rng() % 9);
        std::string text = rng() % 2 ? "-" : "";
        std::string digits;
        for (int i = 0; i < intDigits + decDigits; ++i)
            digits.push_back(char('0' + rng() % 10));
        if (rng() % 4 == 0 && !digits.empty()) // ties and carries are the interesting cases
            digits.back() = '5';
        // A 9 before the last digit makes a round-up carry into the next place, as 0.95 does at
        // one decimal.
        if (rng() % 8 == 0 && digits.size() > 2)
            digits.replace(digits.size() - 2, 1, "9");
        // Without integer digits a "0" goes before the point, so the text stays in the form that
        // Text8 writes.
        const std::string ip = intDigits ? digits.substr(0, size_t(intDigits)) : "0";
        const std::string fp = digits.substr(size_t(intDigits));
        text += ip + (fp.empty() ? "" : "." + fp);

        I128 v = 0;
        for (char ch : ip + fp)
            v = v * 10 + (ch - '0');
        // Makes the collected digits a scaled value: "12.5" gives 125 times 10^23, which is 12.5
        // times 10^24.
        v *= P10(kScale - decDigits);
        if (text[0] == '-')
            v = -v;

        long double x = 0;
        std::from_chars(text.data(), text.data() + text.size(), x);
        // Checks the writing of the unrounded number first, so that a mismatch further down points
        // to the rounding. ASSERT ends the run at the first failure instead of printing thousands.
        ASSERT_EQ(FloatToPlainStr(x).toStdString(), Text8(v)) << text;

        const int kind = kinds[rng() % std::size(kinds)];
        const int pos = positions[rng() % std::size(positions)];
        const std::string expected = Text8(RefRound(kind, pos, v, decDigits));
        const std::string actual = FloatToPlainStr(RoundValue(uint8_t(kind), pos, x)).toStdString();
        ASSERT_EQ(actual, expected) << "kind " << kind << ", pos " << pos << ", x " << text;
        ++checked;
    }
    EXPECT_EQ(checked, 200000);
}
