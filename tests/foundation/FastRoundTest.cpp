// The rounding routine and the eight-decimal text decide most values from the binary value
// itself; they must give exactly what deciding on the decimal texts gave, on every input. The
// routines as they were, working on the texts, are kept here as the reference.
#include "ZqTest.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace zq;

namespace {

// ---- the reference: decided on the texts

// The 18 significant digits as the C library's long-double printing gives them.
DecimalDigits RefDecimalDigits(Extended value)
{
    DecimalDigits d;
    if (value == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", value);
    const char *p = buf;
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.Digits.push_back(*p);
    d.Exponent = std::atoi(p + 1) + 1;
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.Negative = false;
    return d;
}

QString RefPlainStr(Extended Value)
{
    if (!std::isfinite(Value))
        return FormatFloatPattern(QStringLiteral("0.########"), Value);
    DecimalDigits d = RefDecimalDigits(Value);
    if (d.IntegerDigits() > 18)
        return FormatFloatPattern(QStringLiteral("0.########"), Value);
    RoundDecimalsAt(d, 8);
    if (d.IsZero())
        return QStringLiteral("0");
    std::string out;
    if (d.Negative)
        out.push_back('-');
    const int e = d.Exponent;
    const int n = int(d.Digits.size());
    if (e <= 0) {
        out.push_back('0');
    } else {
        for (int i = 0; i < e; ++i)
            out.push_back(i < n ? d.Digits[size_t(i)] : '0');
    }
    if (n > e) {
        out.push_back('.');
        for (int i = e; i < n; ++i)
            out.push_back(i < 0 ? '0' : d.Digits[size_t(i)]);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

Extended N(const QString &s)
{
    Extended v = 0;
    TryTextToFloat(s, v);
    return v;
}

bool IsExponentForm(const QString &s)
{
    return s.contains(u'E');
}

qsizetype PointPos(const QString &s)
{
    return s.indexOf(u'.') + 1;
}

Extended Pow10(int n)
{
    return std::pow(10.0L, Extended(n));
}

int RefSignificantDigitPos(int32_t Pos, Extended X)
{
    if (Pos >= kSignificantDigitsBase)
        return Pos;
    if (X == 0)
        return 0;
    const int d = std::abs(Pos % 900);
    const int l = RefDecimalDigits(X).Exponent - 1;
    return d - l - 1;
}

Extended RefRoundValue(uint8_t Kind, int32_t Pos, Extended X)
{
    if (X == 0)
        return 0;
    if (!std::isfinite(X))
        return X;
    const int c = RefSignificantDigitPos(Pos, X);
    switch (Kind) {
    case 4:
    case 5:
    case 6: {
        const Extended fifth = X / 5;
        const Extended r = RefRoundValue(uint8_t(Kind - 3), c, fifth);
        return r == fifth ? X : r * 5;
    }
    case 1:
        if (c > 0) {
            const QString s = RefPlainStr(X);
            const qsizetype q = PointPos(s);
            if (q == 0 || c >= s.size() - q)
                return X;
            const Extended half = 5 / Pow10(c + 1);
            const QString s2 = RefPlainStr(X > 0 ? X + half : X - half);
            if (IsExponentForm(s2))
                return N(s2);
            return N(s2.left(c + q));
        } else {
            const Extended e = Pow10(-c);
            const QString s = RefPlainStr(X / e);
            if (IsExponentForm(s))
                return X;
            Extended g = N(s);
            if (PointPos(s) > 0)
                g = X > 0 ? g + 0.5L : g - 0.5L;
            return e * Extended(int64_t(g));
        }
    case 2:
        if (c > 0) {
            const QString s = RefPlainStr(X);
            const qsizetype q = PointPos(s);
            if (q == 0)
                return X;
            if (IsExponentForm(s))
                return N(s);
            return N(s.left(c + q));
        } else {
            const Extended e = Pow10(-c);
            const QString s = RefPlainStr(X / e);
            if (IsExponentForm(s))
                return X;
            return e * Extended(int64_t(N(s)));
        }
    case 3:
        if (c > 0) {
            const QString s = RefPlainStr(X);
            const qsizetype q = PointPos(s);
            if (q == 0 || c >= s.size() - q)
                return X;
            if (IsExponentForm(s))
                return X > 0 ? N(s) : X;
            if (X < 0)
                return N(s.left(c + q)) - 1 / Pow10(c);
            return N(s.left(c + q)) + 1 / Pow10(c);
        } else {
            const Extended e = Pow10(-c);
            const QString s = RefPlainStr(X / e);
            if (IsExponentForm(s))
                return X;
            const Extended g = N(s);
            int64_t h = int64_t(g);
            const Extended frac = g - Extended(h);
            if (frac > 0)
                ++h;
            else if (frac < 0)
                --h;
            return e * Extended(h);
        }
    default:
        return X;
    }
}

// Strict conversion as it was: the grammar checked, then the C library's conversion.
bool RefStrictConvert(const QString &text, Extended &value)
{
    std::string t = text.trimmed().toStdString();
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    const size_t start = i;
    int digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));)
            ++i, ++digits;
    if (digits == 0 || i != t.size())
        return false;
    Extended v = 0;
    const auto res = std::from_chars(t.data() + start, t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size())
        return false;
    value = negative ? -v : v;
    return true;
}

// ---- inputs

// Identical to the bit, the sign of zero included.
bool Same(Extended a, Extended b)
{
    return std::memcmp(&a, &b, 10) == 0 || (std::isnan(a) && std::isnan(b));
}

std::string Hex(Extended x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%La (%.21Lg)", x, x);
    return buf;
}

// A decimal with up to 12 integer digits and up to 10 decimals, read as the program reads it.
Extended RandomDecimal(std::mt19937_64 &rng)
{
    const int intDigits = int(rng() % 13);
    const int decDigits = int(rng() % 11);
    std::string text = rng() % 2 ? "-" : "";
    text += intDigits ? "" : "0";
    for (int i = 0; i < intDigits; ++i)
        text.push_back(char('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10)));
    if (decDigits) {
        text.push_back('.');
        for (int i = 0; i < decDigits; ++i)
            text.push_back(char('0' + rng() % 10));
        // Halves and runs of nines are where roundings part ways.
        if (rng() % 3 == 0)
            text.back() = '5';
        if (rng() % 5 == 0 && decDigits > 2)
            text[text.size() - 2] = '9';
    }
    return N(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// x moved by up to reach units of its last place either way, with a random sign.
Extended Nudged(std::mt19937_64 &rng, Extended x, int reach)
{
    for (int steps = int(rng() % unsigned(2 * reach + 1)) - reach; steps != 0;
         steps += steps > 0 ? -1 : 1)
        x = std::nextafter(x, steps > 0 ? Extended(INFINITY) : Extended(-INFINITY));
    return rng() % 2 ? -x : x;
}

// A value at or next to a tie of some decimal position: (k + 1/2) / 10^d, moved a few units of
// the last place up or down.
Extended NearTie(std::mt19937_64 &rng)
{
    const int d = int(rng() % 12);
    const Extended k = Extended(rng() % 1000000000);
    const Extended x = (k + 0.5L) / Pow10(d);
    return Nudged(rng, x, 3);
}

// A value of 9 or 10 integer digits at or next to a tie of its 8th or 9th decimal, where the
// 18-digit text rounds before the eight-decimal text does: (k + 1/2) / 10^d.
Extended NearTieLarge(std::mt19937_64 &rng)
{
    const int d = 8 + int(rng() % 2);
    const Extended u = 1 + Extended(rng() >> 11) / 9007199254740992.0L * 9; // 1 to 10
    const Extended k = std::trunc(u * ExactPow10(8 + d + int(rng() % 2)));
    return Nudged(rng, (k + 0.5L) / ExactPow10(d), 3);
}

// A value of 11 to 19 integer digits at or next to a tie of one of its last digits, where the
// expansion is worked out on the mantissa: (k + 1/2) / 10^d.
Extended NearTieHuge(std::mt19937_64 &rng)
{
    const int digits = 11 + int(rng() % 9);
    const int d = int(rng() % 8);
    const Extended k = std::trunc(Extended(rng() >> 1) / 9223372036854775808.0L *
                                  ExactPow10(std::min(digits + d, 27)));
    return Nudged(rng, (k + 0.5L) / ExactPow10(d), 3);
}

// Next to a power of ten, or to the limits of the fast path and of the plain text.
Extended NearBoundary(std::mt19937_64 &rng)
{
    static const Extended bases[] = {1e8L, 1e9L, 1e10L, 1e17L, 1e18L, 1e19L, 5e-9L, 1e-8L, 1.5L};
    const Extended x = rng() % 3 ? Pow10(int(rng() % 40) - 20) : bases[rng() % std::size(bases)];
    return Nudged(rng, x, 4);
}

// Any finite value from 1e-30 to 1e30 with random mantissa bits.
Extended RandomBits(std::mt19937_64 &rng)
{
    const Extended m = Extended(rng() | (1ULL << 63)) / 18446744073709551616.0L;
    const Extended x = std::ldexp(m, int(rng() % 200) - 100);
    return rng() % 2 ? -x : x;
}

Extended Sample(std::mt19937_64 &rng)
{
    switch (rng() % 6) {
    case 5:
        return NearTieHuge(rng);
    case 0:
        return RandomDecimal(rng);
    case 1:
        return NearTie(rng);
    case 2:
        return NearBoundary(rng);
    case 3:
        return NearTieLarge(rng);
    default:
        return RandomBits(rng);
    }
}

const uint8_t kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 0x81};
const int32_t kPositions[] = {-30, -12, -3, -2, -1, 0,  1,    2,    3,    4,
                              5,   6,   7,  8,  9,  30, -901, -902, -903, -904};

} // namespace

TEST(FastRound, PowersOfTenAreExact)
{
    for (int n = 0; n <= kMaxExactPow10; ++n)
        EXPECT_TRUE(Same(ExactPow10(n), Pow10(n))) << n;
}

// The digits are worked out on the mantissa for values from 1 to 2^63; they are those the
// library's printing gives, ties to even included.
TEST(FastRound, DecimalDigitsAreThoseOfTheLibraryPrinting)
{
    const auto same = [](Extended x) {
        const DecimalDigits got = ToDecimalDigits(x), want = RefDecimalDigits(x);
        return got.Digits == want.Digits && got.Exponent == want.Exponent &&
               got.Negative == want.Negative;
    };
    std::mt19937_64 rng(5311);
    for (int n = 0; n < 300000; ++n) {
        const Extended x = Sample(rng);
        ASSERT_TRUE(same(x)) << Hex(x);
    }
    // Exact ties at the 18th digit, for every count of integer digits: the whole numbers and
    // halves of 18 and 19 digits, and k + 1/2^j below them.
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + int(rng() % 19);
        const uint64_t top = digits == 19 ? 9223372036854775807ULL : uint64_t(Pow10(digits));
        const uint64_t low = uint64_t(Pow10(digits - 1));
        const uint64_t whole = low + rng() % (top - low);
        const int j = int(rng() % 8);
        const Extended x = Extended(whole) + Extended(rng() % (1u << j)) / Extended(1u << j);
        ASSERT_TRUE(same(x)) << Hex(x);
        ASSERT_TRUE(same(-x)) << Hex(x);
        ASSERT_TRUE(same(std::nextafter(x, 0.0L))) << Hex(x);
    }
    for (const Extended x : {1.0L, 0x1p63L - 1, 999999999999999999.5L, 99999999999999999.5L,
                             1e18L - 0.5L, 1e17L + 0.5L, 9.2e10L, 123456789012.125L})
        EXPECT_TRUE(same(x)) << Hex(x);
}

TEST(FastRound, PlainTextIsTheTextOfBefore)
{
    // Values that read back as zero, from either side.
    for (const Extended x : {-0.0L, -1e-9L, -4.9e-9L, -1e-300L, 1e-10L, 4.9e-9L}) {
        const QString want = RefPlainStr(x);
        EXPECT_EQ(FloatToPlainStr(x), want) << Hex(x);
        EXPECT_TRUE(Same(FloatToPlainValue(x), N(want))) << Hex(x);
    }
    std::mt19937_64 rng(1103);
    for (int n = 0; n < 1000000; ++n) {
        const Extended x = Sample(rng);
        const QString want = RefPlainStr(x);
        ASSERT_EQ(FloatToPlainStr(x), want) << Hex(x);
        ASSERT_TRUE(Same(FloatToPlainValue(x), N(want))) << Hex(x);
    }
}

TEST(FastRound, RoundValueIsTheRoundingOfBefore)
{
    std::mt19937_64 rng(20240);
    for (int n = 0; n < 2000000; ++n) {
        const Extended x = Sample(rng);
        const uint8_t kind = kKinds[rng() % std::size(kKinds)];
        const int32_t pos = kPositions[rng() % std::size(kPositions)];
        const Extended want = RefRoundValue(kind, pos, x);
        const Extended got = RoundValue(kind, pos, x);
        ASSERT_TRUE(Same(got, want)) << "kind " << int(kind) << " pos " << pos << " x " << Hex(x)
                                     << ": " << Hex(got) << " instead of " << Hex(want);
        ASSERT_EQ(SignificantDigitPos(pos, x), RefSignificantDigitPos(pos, x)) << Hex(x);
    }
}

TEST(FastRound, PlainPatternsAreWrittenAsTheDigitsWriteThem)
{
    const QString patterns[] = {QStringLiteral("#,##0"),       QStringLiteral("#0"),
                                QStringLiteral("#,##0.0"),     QStringLiteral("#,##0.000"),
                                QStringLiteral("#0.00000000"), QStringLiteral("#,##0.000000"),
                                QStringLiteral("#,##0.#"),     QStringLiteral("0.00")};
    std::mt19937_64 rng(71);
    for (int n = 0; n < 300000; ++n) {
        const Extended x = Sample(rng);
        const QString &pattern = patterns[rng() % std::size(patterns)];
        ASSERT_EQ(FormatFloatPattern(pattern, x), FormatFloatPatternByText(pattern, x))
            << pattern.toStdString() << " " << Hex(x);
    }
}

TEST(FastRound, PlainDecimalsAreReadAsTheFullConversionReadsThem)
{
    std::mt19937_64 rng(5);
    for (int n = 0; n < 300000; ++n) {
        std::string text = rng() % 5 == 0 ? " " : "";
        text += rng() % 3 == 0 ? "-" : (rng() % 7 == 0 ? "+" : "");
        const int intDigits = int(rng() % 14);
        const int decDigits = int(rng() % 14);
        for (int i = 0; i < intDigits; ++i)
            text.push_back(char('0' + rng() % 10));
        if (decDigits > 0 || rng() % 9 == 0)
            text.push_back('.');
        for (int i = 0; i < decDigits; ++i)
            text.push_back(char(rng() % 4 == 0 ? '5' : '0' + rng() % 10));
        if (rng() % 4 == 0) // thousands separators, read where they are removed first
            text.insert(text.size() - size_t(rng() % (text.size() + 1)), ",");
        const QString q = QString::fromLatin1(text.data(), qsizetype(text.size()));
        Extended want = 7, got = 7;
        const bool ok = RefStrictConvert(q, want);
        ASSERT_EQ(TryTextToFloat(q, got), ok) << text;
        if (ok) {
            ASSERT_TRUE(Same(got, want)) << text << ": " << Hex(got) << " " << Hex(want);
        }
        const bool grouped = RefStrictConvert(QString(q).remove(u','), want);
        ASSERT_EQ(TryGroupedToFloat(q, got), grouped) << text;
        if (grouped) {
            ASSERT_TRUE(Same(got, want)) << text;
        }
        ASSERT_TRUE(Same(StrToFloatSafe(q), RefStrictConvert(NumberCharsOnly(q), want) ? want : 0))
            << text;
    }
}

TEST(FastRound, EdgesOfTheRoutine)
{
    const Extended inf = INFINITY;
    const Extended values[] = {0.0L,    -0.0L,  inf,           -inf,           5e-9L,
                               -5e-9L,  0.5L,   99999999.995L, 1e18L,          -1e18L,
                               9.2e18L, 1e300L, 1e-300L,       0.000000004999L};
    for (const Extended x : values)
        for (const uint8_t kind : kKinds)
            for (const int32_t pos : kPositions)
                ASSERT_TRUE(Same(RoundValue(kind, pos, x), RefRoundValue(kind, pos, x)))
                    << int(kind) << " " << pos << " " << Hex(x);
}

namespace {

// A rounded value as a cell column shows it ("#,##0" and f zero decimals, aligned to three
// places), written from the C library's printing of its digits.
QString RefAlignedText(Extended r, int f)
{
    DecimalDigits d = RefDecimalDigits(r);
    RoundDecimalsAt(d, std::max(f, 0));
    const int e = d.Exponent;
    auto digit = [&](int i) {
        return i >= 0 && i < int(d.Digits.size()) ? QChar(u'0' + (d.Digits[size_t(i)] - '0'))
                                                  : QChar(u'0');
    };
    QString whole;
    for (int i = 0; i < std::max(e, 1); ++i) {
        if (i > 0 && (std::max(e, 1) - i) % 3 == 0)
            whole += u',';
        whole += e <= 0 ? QChar(u'0') : digit(i);
    }
    QString text = (d.Negative && !d.IsZero() ? QStringLiteral("-") : QString()) + whole;
    if (f > 0) {
        text += u'.';
        for (int i = 0; i < f; ++i)
            text += digit(e + i);
    }
    return text + QString(f > 0 ? 3 - f : 4, u' ');
}

} // namespace

// Values whose ten-to-the-minus-eight units no longer fit 62 bits (from about 4.6e10) are
// rounded and written on the digits of their expansion: at every decimal place and kind they
// give what the texts printed by the C library gave, and their plain text is written without
// taking the long way.
TEST(FastRound, LargeValuesAreRoundedAsTheirPrintedTextsWere)
{
    const Extended values[] = {
        46116860184.27387904L, 46116860184.2738L,   46116860185.0005L,    92233720368.547758L,
        92233720368.5L,        92233720368.0005L,   92233720369.9999995L, 99999999999.9999995L,
        123456789012.3455L,    999999999999.99951L, 1e15L + 0.125L,       999999999999999.5L,
        1e15L - 0.0625L,       314159265358979.3L,  99999999999999999.5L, 9.2e10L,
    };
    int failures = 0;
    for (const Extended v : values) {
        for (const Extended x : {v, -v, std::nextafter(v, 0.0L), std::nextafter(v, 1e30L)}) {
            const QString plain = RefPlainStr(x);
            char chars[32];
            const int n = FloatToPlainChars(x, chars);
            ASSERT_GE(n, 0) << Hex(x);
            EXPECT_EQ(QString::fromLatin1(chars, n), plain) << Hex(x);
            EXPECT_EQ(FloatToPlainStr(x), plain) << Hex(x);
            EXPECT_TRUE(Same(FloatToPlainValue(x), N(plain))) << Hex(x);
            for (uint8_t kind = 1; kind <= 6; ++kind)
                for (int32_t pos = -3; pos <= 8; ++pos) {
                    const Extended want = RefRoundValue(kind, pos, x);
                    const Extended got = RoundValue(kind, pos, x);
                    if (!Same(got, want) && ++failures < 20)
                        ADD_FAILURE() << "kind " << int(kind) << " pos " << pos << " x " << Hex(x)
                                      << ": " << Hex(got) << " instead of " << Hex(want);
                    if (pos < 0)
                        continue;
                    const QString shown =
                        FormatRoundValue(kind, pos, kFmtAlign, x, QStringLiteral("#,##0"), 3);
                    if (shown != RefAlignedText(want, pos) && ++failures < 20)
                        ADD_FAILURE() << "kind " << int(kind) << " pos " << pos << " x " << Hex(x)
                                      << ": " << shown.toStdString() << " instead of "
                                      << RefAlignedText(want, pos).toStdString();
                }
        }
    }
    EXPECT_EQ(failures, 0);
}
