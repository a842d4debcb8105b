#include "LibRound.h"

#include "LibNumber.h"
#include "NumberFormat.h"

#include <cmath>
#include <cstdlib>

namespace zq {

namespace {

const char16_t *const kKindNames[] = {u"四捨五入",         u"切り捨て",
                                      u"切り上げ",         u"四捨五入(５単位)",
                                      u"切り捨て(５単位)", u"切り上げ(５単位)"};

QString FullWidthDigit(int d)
{
    return QString(QChar(char16_t(0xFF10 + d)));
}

// The value of a text that FloatToPlainStr produced (or a prefix of one).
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

// 1-based position of the point, 0 when absent.
qsizetype PointPos(const QString &s)
{
    return s.indexOf(u'.') + 1;
}

Extended Pow10(int n)
{
    return std::pow(10.0L, Extended(n));
}

int64_t Trunc64(Extended v)
{
    return int64_t(v);
}

} // namespace

uint8_t RoundKindFromIndex(int Index)
{
    return Index >= 0 && Index <= 5 ? uint8_t(Index + 1) : 0;
}

int RoundKindToIndex(uint8_t Kind)
{
    const int k = Kind & 0x7F;
    return k >= 1 && k <= 6 ? k - 1 : -1;
}

QString RoundKindName(uint8_t Kind)
{
    const int i = RoundKindToIndex(Kind);
    return i < 0 ? QStringLiteral("＊＊＊＊") : QString::fromUtf16(kKindNames[i]);
}

QString DigitPosName(int32_t Pos)
{
    if (Pos >= -3 && Pos <= 0)
        return QStringLiteral("整数位　") + FullWidthDigit(1 - Pos) + QStringLiteral("桁");
    if (Pos >= 1 && Pos <= 6)
        return QStringLiteral("小数以下") + FullWidthDigit(Pos) + QStringLiteral("桁");
    if (Pos >= -904 && Pos <= -901)
        return QStringLiteral("有効数位") + FullWidthDigit(-900 - Pos) + QStringLiteral("桁");
    return QStringLiteral("＊＊＊＊＊＊");
}

namespace {

// The digits of a value's eight-decimal text as whole units of 10^-Scale (10^-8, or for values
// of eleven and more integer digits the step of their last digit), trailing zeros included;
// Decimals is the count of digits after the text's point.
struct TPlain
{
    int64_t units = 0;
    int scale = 8;
    int decimals = 0;
    bool hasPoint() const { return decimals > 0; }
    Extended value() const { return Extended(units) / ExactPow10(scale); }
    // The value of the text cut after c decimals (c at most Scale); a cut that leaves only
    // zeros keeps the minus sign, as reading "-0.00" does.
    Extended cut(int c) const
    {
        const int64_t kept = units / int64_t(ExactPow10(scale - c));
        if (kept == 0)
            return units < 0 ? -0.0L : 0.0L;
        return Extended(kept) / ExactPow10(c);
    }
};

bool Plain(Extended x, TPlain &p)
{
    if (!PlainScaledUnits(x, p.units, p.scale))
        return false;
    int64_t u = p.units;
    p.decimals = p.scale;
    while (p.decimals > 0 && u % 10 == 0) {
        u /= 10;
        --p.decimals;
    }
    return true;
}

// The count of integer digits of the 18-digit decimal expansion of a (a > 0), decided from the
// value where it lies clearly between two powers of ten.
bool DigitsExponent(Extended a, int &exponent)
{
    if (!(a >= 1e-20L && a < 1e25L))
        return false;
    int k = int(std::floor(std::log10(a)));
    const Extended lo = k >= 0 ? ExactPow10(k) : 1 / ExactPow10(-k);
    const Extended hi = k + 1 >= 0 ? ExactPow10(k + 1) : 1 / ExactPow10(-k - 1);
    if (!(a > lo * (1 + 1e-17L) && a < hi * (1 - 1e-17L)))
        return false;
    exponent = k + 1;
    return true;
}

int SignificantPos(int32_t Pos, Extended X)
{
    if (Pos >= kSignificantDigitsBase)
        return Pos;
    if (X == 0)
        return 0;
    const int d = std::abs(Pos % 900);
    int exponent = 0;
    if (!DigitsExponent(std::fabs(X), exponent))
        exponent = ToDecimalDigits(X).Exponent;
    return d - (exponent - 1) - 1;
}

Extended Pow10Fast(int n)
{
    return n >= 0 && n <= kMaxExactPow10 ? ExactPow10(n) : Pow10(n);
}

// The rounding worked out on whole units of the texts; false where a text lies beyond the
// reach of the fast conversion, and the texts must decide.
bool RoundValueFast(uint8_t Kind, int c, Extended X, Extended &result)
{
    if (Kind < kRoundHalfUp || Kind > kRoundUp) {
        result = X;
        return true;
    }
    // At decimal positions the text of X decides; at integer positions that of X / 10^-c.
    const Extended e = c > 0 ? 1 : Pow10Fast(-c);
    if (!std::isfinite(e)) { // a place beyond every real: as a text needing an exponent
        result = X;
        return true;
    }
    TPlain s;
    if (!Plain(c > 0 ? X : X / e, s))
        return false;
    if (c > 0) {
        if (!s.hasPoint() || (Kind != kRoundDown && c >= s.decimals)) {
            result = X;
            return true;
        }
        if (Kind == kRoundDown) {
            result = s.cut(std::min(c, s.decimals));
        } else if (Kind == kRoundUp) {
            result = X < 0 ? s.cut(c) - 1 / Pow10Fast(c) : s.cut(c) + 1 / Pow10Fast(c);
        } else {
            const Extended half = 5 / Pow10Fast(c + 1);
            TPlain s2;
            if (!Plain(X > 0 ? X + half : X - half, s2))
                return false;
            // A carry into a new integer digit cuts one character earlier, where the text
            // holds only a zero decimal: the cut value is the same.
            result = s2.cut(std::min(c, s2.decimals));
        }
        return true;
    }
    Extended g = s.value();
    int64_t h = 0;
    if (Kind == kRoundHalfUp) {
        if (s.hasPoint())
            g = X > 0 ? g + 0.5L : g - 0.5L;
        h = Trunc64(g);
    } else if (Kind == kRoundDown) {
        h = Trunc64(g);
    } else {
        h = Trunc64(g);
        const Extended frac = g - Extended(h);
        if (frac > 0)
            ++h;
        else if (frac < 0)
            --h;
    }
    result = e * Extended(h);
    return true;
}

// The rounding decided on the decimal texts themselves, where the values cannot.
Extended RoundValueText(uint8_t Kind, int c, Extended X)
{
    switch (Kind) {
    case kRoundHalfUp:
        if (c > 0) {
            const QString s = FloatToPlainStr(X);
            const qsizetype q = PointPos(s);
            if (q == 0 || c >= s.size() - q)
                return X;
            const Extended half = 5 / Pow10Fast(c + 1);
            const QString s2 = FloatToPlainStr(X > 0 ? X + half : X - half);
            if (IsExponentForm(s2))
                return N(s2);
            return N(s2.left(c + q));
        } else {
            const Extended e = Pow10Fast(-c);
            const QString s = FloatToPlainStr(X / e);
            if (IsExponentForm(s))
                return X;
            Extended g = N(s);
            if (PointPos(s) > 0)
                g = X > 0 ? g + 0.5L : g - 0.5L;
            return e * Extended(Trunc64(g));
        }
    case kRoundDown:
        if (c > 0) {
            const QString s = FloatToPlainStr(X);
            const qsizetype q = PointPos(s);
            if (q == 0)
                return X;
            if (IsExponentForm(s))
                return N(s);
            return N(s.left(c + q));
        } else {
            const Extended e = Pow10Fast(-c);
            const QString s = FloatToPlainStr(X / e);
            if (IsExponentForm(s))
                return X;
            return e * Extended(Trunc64(N(s)));
        }
    case kRoundUp:
        if (c > 0) {
            const QString s = FloatToPlainStr(X);
            const qsizetype q = PointPos(s);
            if (q == 0 || c >= s.size() - q)
                return X;
            if (IsExponentForm(s)) // no decimals to raise: a cut would read part of the exponent
                return X > 0 ? N(s) : X;
            if (X < 0)
                return N(s.left(c + q)) - 1 / Pow10Fast(c);
            return N(s.left(c + q)) + 1 / Pow10Fast(c);
        } else {
            const Extended e = Pow10Fast(-c);
            const QString s = FloatToPlainStr(X / e);
            if (IsExponentForm(s))
                return X;
            const Extended g = N(s);
            int64_t h = Trunc64(g);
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

} // namespace

int SignificantDigitPos(int32_t Pos, Extended X)
{
    // The decimal exponent of the value's own digits, so that 0.001 counts as 10^-3 exactly.
    return SignificantPos(Pos, X);
}

namespace {

// RoundAtDecimals at a number of decimals known when compiled: the step of the units is then a
// constant, whose divisions the compiler makes multiplications (a division by a step that is
// only known at run time is the slowest operation of the rounding).
template <int Digits> bool RoundAtDecimalsOf(uint8_t Kind, const Extended &X, Extended &Result)
{
    static_assert(Digits >= 1 && Digits <= 8);
    constexpr int64_t kStep = int64_t(kExactPow10[8 - Digits]); // 10^(8 - Digits)
    constexpr Extended kUnit = kExactPow10[Digits];
    int64_t units = 0;
    if (!PlainUnits(X, units))
        return false;
    // The text cut after the digits; a cut leaving only zeros keeps the minus sign. One
    // division by the step stands for counting the text's decimals.
    auto cut = [](int64_t u) {
        const int64_t kept = u / kStep;
        if (kept == 0)
            return u < 0 ? -0.0L : 0.0L;
        return Extended(kept) / kUnit;
    };
    if (Kind == kRoundDown) {
        Result = units % 100000000 == 0 ? X : cut(units);
        return true;
    }
    if (units % kStep == 0) { // no more decimals than kept
        Result = X;
        return true;
    }
    if (Kind == kRoundUp) {
        const Extended c = cut(units);
        Result = X < 0 ? c - 1 / kUnit : c + 1 / kUnit;
        return true;
    }
    const Extended half = 5 / kExactPow10[Digits + 1];
    int64_t raised = 0;
    if (!PlainUnits(X > 0 ? X + half : X - half, raised))
        return false;
    Result = cut(raised);
    return true;
}

} // namespace

bool RoundAtDecimals(uint8_t Kind, int32_t Digits, Extended X, Extended &Result)
{
    if (Kind < kRoundHalfUp || Kind > kRoundUp || X == 0)
        return false;
    using TAt = bool (*)(uint8_t, const Extended &, Extended &);
    static constexpr TAt kAt[] = {
        &RoundAtDecimalsOf<1>, &RoundAtDecimalsOf<2>, &RoundAtDecimalsOf<3>, &RoundAtDecimalsOf<4>,
        &RoundAtDecimalsOf<5>, &RoundAtDecimalsOf<6>, &RoundAtDecimalsOf<7>, &RoundAtDecimalsOf<8>};
    if (Digits < 1 || Digits > 8)
        return false;
    return kAt[Digits - 1](Kind, X, Result);
}

namespace {

// Rounds X at c decimal places (negative: integer places), c already resolved.
Extended RoundAtPlaces(uint8_t Kind, int c, Extended X)
{
    if (X == 0)
        return 0;
    if (Kind >= kRoundHalfUpFive && Kind <= kRoundUpFive) {
        // The places are those of X, so they are not resolved again: a place below -900 would
        // read as significant digits.
        const Extended fifth = X / 5;
        const Extended r = RoundAtPlaces(uint8_t(Kind - 3), c, fifth);
        return r == fifth ? X : r * 5; // unchanged stays unchanged, not X / 5 * 5
    }
    Extended result = X;
    if (RoundAtDecimals(Kind, c, X, result) || RoundValueFast(Kind, c, X, result))
        return result;
    return RoundValueText(Kind, c, X);
}

} // namespace

Extended RoundValue(uint8_t Kind, int32_t Pos, Extended X)
{
    // The common rounding at decimal places needs neither the position resolved nor the kind
    // dispatched.
    Extended result = 0;
    if (RoundAtDecimals(Kind, Pos, X, result))
        return result;
    if (X == 0)
        return 0;
    if (!std::isfinite(X))
        return X;
    return RoundAtPlaces(Kind, SignificantPos(Pos, X), X);
}

int DecimalsAtPos(int32_t Pos, Extended X)
{
    const int p = SignificantDigitPos(Pos, X);
    const QString s = FloatToPlainStr(X);
    if (IsExponentForm(s))
        return p;
    const qsizetype q = PointPos(s);
    const int present = q == 0 ? 0 : int(s.size() - q);
    return std::min(p, present);
}

int DecimalsOfValue(Extended X)
{
    if (FloatIsZero(X) || FloatIsZero(X - std::trunc(X)))
        return 0;
    return std::max(0, DecimalsAtPos(3, X));
}

int DecimalsOfText(const QString &Text)
{
    QString t = Text;
    t.remove(u' ').remove(u'\u3000');
    if (t.isEmpty())
        return 0;
    return DecimalsOfValue(StrToFloatSafe(Text));
}

QString FormatRoundValue(uint8_t Kind, int32_t Pos, int Flags, Extended X,
                         const QString &BaseFormat, int Width)
{
    const Extended r = RoundValue(Kind, Pos, X);
    // A position read from a file may be any 32-bit number: the pattern never asks for more
    // decimals than the formatter can show.
    int f = std::min(SignificantDigitPos(Pos, X), kMaxPatternDecimals);
    auto patternFor = [&](int decimals) -> QString {
        if (decimals <= 0)
            return BaseFormat;
        const QChar digit = (Flags & kFmtOptionalDecimals) ? u'#' : u'0';
        return BaseFormat + u'.' + QString(decimals, digit);
    };
    QString pattern = patternFor(f);
    QString pad;
    if (Flags & kFmtAlign) {
        if (Flags & kFmtOptionalDecimals) {
            f = (r - std::trunc(r) == 0) ? 0 : std::min(DecimalsAtPos(Pos, r), kMaxPatternDecimals);
            pattern = patternFor(f);
        }
        pad = QString(std::max(0, f > 0 ? Width - f : Width + 1), u' ');
    }
    if ((Flags & kFmtSheetMask) && !pad.isEmpty())
        pad = u'"' + pad + u'"';
    if (Flags & (kFmtMaskOnly | kFmtSheetMask))
        return pattern + pad;
    return FormatFloatPattern(pattern, r) + pad;
}

QString FormatRoundMask(int32_t Pos, int Flags, const QString &BaseFormat, int Width)
{
    return FormatRoundValue(0, Pos, Flags, 0, BaseFormat, Width);
}

} // namespace zq
