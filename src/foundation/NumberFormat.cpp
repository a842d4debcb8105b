/*
 * Turns floating-point values into decimal digits and writes them out under number patterns.
 * Values from 1 up to 2^63 are expanded with integer arithmetic, and the rest go through
 * std::to_chars. Both routes give digits without trailing zeros and an exponent that counts the
 * integer digits. FormatFloatPattern first tries a quick path for simple patterns. Otherwise the
 * pattern is split into sections, the digits are rounded to the places the chosen section has, and
 * Render merges them with its literals.
 */
#include "NumberFormat.h"

#include "LibNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zq {

namespace {

// Powers 10^0 to 10^18, so an index must stay within 0 to 18.
constexpr uint64_t kPow10[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000,
                               1000000000000000000};

// The 18-digit decimal expansion of |Value|: Digits × 10^(Exponent - 18).
struct TExpansion
{
    uint64_t Digits = 0; // 10^17 .. 10^18 - 1
    int Exponent = 0;    // the count of integer digits
};

// The 18 significant digits of |Value| in [1, 2^63), worked out exactly on the 64-bit mantissa
// and rounded half to even on the exact binary value, as the library's long-double conversion
// rounds them: no formatted printing for the values of ten and more integer digits that the
// eight-decimal units cannot hold.
bool ExactExpansion(Extended value, TExpansion &e)
{
    const Extended a = std::fabs(value);
    // Written as a negated condition so that NaN, which fails every comparison, is refused too.
    if (!(a >= 1 && a < 0x1p63L))
        return false;
    uint64_t mantissa = 0;
    uint16_t exponentBits = 0;
    // Relies on the 80-bit extended layout: eight bytes of mantissa with an explicit integer bit,
    // then two bytes of sign and exponent. Another long double format would be misread here.
    std::memcpy(&mantissa, &a, sizeof mantissa);
    std::memcpy(&exponentBits, reinterpret_cast<const char *>(&a) + 8, sizeof exponentBits);
    const int power = int(exponentBits & 0x7FFF) - 16383; // a = mantissa * 2^(power - 63)
    // The range check keeps power within 0 to 62, so the shifts below never reach the full 64
    // bits. For 12.5, power is 3 and shift is 60, which makes whole 12 and leaves one half in
    // fraction.
    const int shift = 63 - power;                         // bits after the point, 1 .. 63
    using u128 = unsigned __int128;
    const uint64_t whole = mantissa >> shift;
    const uint64_t fraction = mantissa & ((uint64_t(1) << shift) - 1);
    int wholeDigits = 1; // at most 19 below 2^63
    // The bound of 19 also ends the loop before p could outgrow 64 bits: 10^19 still fits, 10^20
    // would not.
    for (uint64_t p = 10; wholeDigits < 19 && whole >= p; p *= 10)
        ++wholeDigits;
    uint64_t digits18 = 0;
    bool up = false;
    if (wholeDigits <= 18) {
        // The fraction's leading decimals, and what is left of it against one half.
        const int decimals = 18 - wholeDigits;
        // The fraction is below 2^63 and the power at most 10^17, so the product fits in 128 bits.
        // For 12.5 there are 16 decimals, the fraction gives 5000000000000000, and digits18
        // becomes 125000000000000000 with nothing left to round.
        const u128 scaled = u128(fraction) * kPow10[decimals];
        const uint64_t fractionDigits = uint64_t(scaled >> shift);
        const u128 rest = scaled & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        digits18 = whole * kPow10[decimals] + fractionDigits;
        up = rest > half || (rest == half && (digits18 & 1));
    } else {
        // Nineteen integer digits: the whole number itself is rounded.
        digits18 = whole / 10;
        // The dropped part is the last integer digit together with the binary fraction, both
        // scaled by 2^shift. Half of the dropped place is therefore 5 on the same scale.
        const u128 rest = (u128(whole % 10) << shift) + fraction;
        const u128 half = u128(5) << shift;
        up = rest > half || (rest == half && (digits18 & 1));
    }
    e.Exponent = wholeDigits;
    // Rounding up eighteen nines gives 10^18, one digit too many. It is stored as 10^17 with the
    // exponent raised by one, which keeps Digits in its range.
    if (up && ++digits18 == kPow10[18]) {
        digits18 = kPow10[17];
        ++e.Exponent;
    }
    e.Digits = digits18;
    return true;
}

bool ExactDecimalDigits(Extended value, DecimalDigits &d)
{
    TExpansion e;
    if (!ExactExpansion(value, e))
        return false;
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, e.Digits).ptr;
    d.Negative = value < 0;
    d.Digits.assign(text, end);
    d.Exponent = e.Exponent;
    // The expansion has 18 digits whatever the value, so 12.5 comes out as 125 followed by fifteen
    // zeros. Stripping them leaves "125" with exponent 2, the same form the to_chars route gives.
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    return true;
}

} // namespace

// Gives Value as a whole number of 10^-decimals units, rounded on its 18-digit expansion rather
// than on the binary value. False means that whole was not set: decimals outside 0 to 8, integer
// digits outside 11 to 18, or a result of 2^62 units or more.
bool DecimalWholeLarge(Extended value, int decimals, Extended &whole)
{
    if (decimals < 0 || decimals > 8)
        return false;
    // Units of 2^62 and more are refused whatever the digits: no expansion needed to see it (the
    // 18 digits move the value by far less than the margin).
    if (std::fabs(value) * Extended(kPow10[decimals]) >= 0x1.000001p62L)
        return false;
    TExpansion e;
    // With eleven integer digits and more the eight-decimal text is the expansion itself; from
    // 10^18 on it is the exponent form.
    if (!ExactExpansion(value, e) || e.Exponent < 11 || e.Exponent > 18)
        return false;
    const int present = 18 - e.Exponent; // decimals the expansion has
    uint64_t units = 0;
    if (decimals >= present) {
        const uint64_t scale = kPow10[decimals - present];
        // Checked by division before multiplying, since the product itself could overflow 64 bits.
        if (e.Digits > (uint64_t(1) << 62) / scale)
            return false;
        units = e.Digits * scale;
    } else {
        // Half away from zero on the expansion's digits.
        const uint64_t step = kPow10[present - decimals];
        // With two decimals 12345678901.255 has the digits 123456789012550000 and a step of
        // 100000. The quotient is 1234567890125 and the remainder 50000 is exactly half, so the
        // result is 1234567890126 units. A binary value lying slightly under the half still rounds
        // up this way.
        units = e.Digits / step + (e.Digits % step >= step / 2 ? 1 : 0);
    }
    if (units >= uint64_t(1) << 62)
        return false;
    whole = value < 0 ? -Extended(units) : Extended(units);
    return true;
}

// The value is digits / 10^decimals, with trailing zeros kept: 12345678901.5 gives
// 123456789015000000 and 7 decimals. The digits stay below 10^18, so they fit in int64_t with
// either sign.
bool PlainDigitsLarge(Extended value, int64_t &digits, int &decimals)
{
    TExpansion e;
    if (!ExactExpansion(value, e) || e.Exponent < 11 || e.Exponent > 18)
        return false;
    digits = value < 0 ? -int64_t(e.Digits) : int64_t(e.Digits);
    decimals = 18 - e.Exponent;
    return true;
}

bool PlainValueLarge(Extended value, Extended &plain)
{
    int64_t digits = 0;
    int decimals = 0;
    if (!PlainDigitsLarge(value, digits, decimals))
        return false;
    // The text's digits over a power of ten, each exact: one rounding, as reading the text does.
    plain = Extended(digits) / Extended(kPow10[decimals]);
    return true;
}

DecimalDigits ToDecimalDigits(Extended value)
{
    DecimalDigits d;
    if (value == 0)
        return d;
    // Falls through for magnitudes below 1 and from 2^63 up, which the integer expansion does not
    // take.
    if (ExactDecimalDigits(value, d))
        return d;
    char buf[64];
    // 18 significant digits: one before the point and 17 after it.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
    const char *p = buf;
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.Digits.push_back(*p);
    int exp10 = 0;
    if (p < res.ptr && *p == 'e')
        exp10 = std::atoi(std::string(p + 1, static_cast<const char *>(res.ptr)).c_str());
    // The scientific text has one digit before its point, while Exponent counts all the integer
    // digits, hence the one added. 0.05 is printed with e-02 and becomes the digit "5" with
    // exponent -1.
    d.Exponent = exp10 + 1;
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // The text of an infinity has no digits either, so its sign is dropped here; callers that need
    // it must test for it first.
    if (d.Digits.empty())
        d.Negative = false;
    return d;
}

namespace {

// Keeps `keep` leading digits, rounding half away from zero on the digit that follows.
void RoundKeep(DecimalDigits &d, int keep)
{
    if (d.IsZero() || keep >= int(d.Digits.size()))
        return;
    // The rounding place lies more than one position left of the first digit, so the value is
    // under a tenth of that place and becomes zero. With keep at 0 the first digit still decides:
    // 0.05 to one decimal becomes 0.1.
    if (keep < 0) {
        d.Digits.clear();
        d.Negative = false;
        return;
    }
    const bool up = d.Digits[size_t(keep)] >= '5';
    d.Digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[size_t(i)] == '9') {
            d.Digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[size_t(i)];
        } else {
            // The carry ran through every kept digit. 9.96 to one decimal keeps "99", turns it
            // into "00" and then "100" with the exponent one higher; the stripping below leaves
            // "1", which reads as 10.
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        d.Negative = false;
}

} // namespace

// The kept digits are the integer digits plus the decimals. 12.345 to two decimals has exponent 2,
// keeps 4 digits and becomes 12.35. For values below 0.1 the exponent is negative and fewer digits
// are kept.
void RoundDecimalsAt(DecimalDigits &d, int decimals)
{
    RoundKeep(d, d.Exponent + decimals);
}

void RoundSignificant(DecimalDigits &d, int count)
{
    RoundKeep(d, count);
}

namespace {

// One section of a pattern with its placeholders counted. "#,##0.0#" has 4 integer placeholders
// with the first zero at index 3, and 2 fraction placeholders with the last zero at index 0.
// FormatSection derives from this at least one integer digit and one decimal.
struct Section
{
    QString text;
    int intPlaceholders = 0;
    int firstZeroInt = -1; // index among the integer placeholders
    int fracPlaceholders = 0;
    int lastZeroFrac = -1;
    bool thousands = false;
    bool scientific = false;
};

// An E counts as an exponent only with a sign right after it; any other E is written as a literal.
bool IsExponentAt(const QString &s, qsizetype i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
           (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// A semicolon inside quotes does not split. The quotes stay in the text because ParseSection and
// Render look for them again. The list has at least one entry, even for an empty pattern.
QList<QString> SplitSections(const QString &pattern)
{
    QList<QString> out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    out.append(cur);
    return out;
}

Section ParseSection(const QString &text)
{
    Section s;
    s.text = text;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            // A quote that is never closed runs to the end of the section.
            i = end < 0 ? text.size() : end;
        } else if (c == u'0' || c == u'#') {
            if (point) {
                if (c == u'0')
                    s.lastZeroFrac = s.fracPlaceholders;
                ++s.fracPlaceholders;
            } else {
                if (c == u'0' && s.firstZeroInt < 0)
                    s.firstZeroInt = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            if (!point)
                s.thousands = true;
        } else if (IsExponentAt(text, i)) {
            s.scientific = true;
            break; // the zeros after it belong to the exponent
        }
    }
    return s;
}

// Writes up to 15 significant digits in exponent form: the digits "15" with exponent 21 give
// "1.5E20". There must be at least one digit, as the first is read unchecked.
QString GeneralForm(const DecimalDigits &value)
{
    DecimalDigits d = value;
    RoundSignificant(d, 15);
    QString out;
    if (d.Negative)
        out += u'-';
    out += QLatin1Char(d.Digits[0]);
    if (d.Digits.size() > 1)
        out += u'.' + QString::fromLatin1(d.Digits.data() + 1, qsizetype(d.Digits.size() - 1));
    out += u'E' + QString::number(d.Exponent - 1);
    return out;
}

// Writes the section with the integer digits `intDigits`, fraction digits `fracDigits` and
// (for scientific sections) the exponent.
QString Render(const Section &s, const QString &intDigits, const QString &fracDigits, int exponent)
{
    QString out;
    const qsizetype n = intDigits.size();
    const qsizetype p = s.intPlaceholders;
    auto emitInt = [&](qsizetype i) {
        // A comma goes before a digit when the number of digits from it to the end is a multiple
        // of three, so "12345" gets one before the 3.
        if (s.thousands && i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += intDigits[i];
    };
    auto emitExtra = [&]() { // integer digits beyond the placeholders go before the first one
        for (qsizetype i = 0; i < n - p; ++i)
            emitInt(i);
    };
    bool point = false;
    bool extraDone = false;
    int intIndex = 0;
    int fracIndex = 0;
    const QString &t = s.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'"' || c == u'\'') {
            qsizetype end = t.indexOf(c, i + 1);
            if (end < 0)
                end = t.size();
            out += t.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                if (!extraDone) {
                    emitExtra();
                    extraDone = true;
                }
                // Placeholders after an exponent's digits have no digit left to show.
                const qsizetype idx = n - p + intIndex++;
                // Digits are aligned to the right of the placeholders. With "12" under "#,##0" the
                // first two indexes are -2 and -1 and write nothing, then 1 and 2 follow.
                if (idx >= 0 && idx < n)
                    emitInt(idx);
            } else {
                // A fraction placeholder without a digit writes nothing; the zeros that must show
                // were already added by FormatSection.
                if (fracIndex < fracDigits.size())
                    out += fracDigits[fracIndex];
                ++fracIndex;
            }
        } else if (c == u'.') {
            if (point) {
                out += c;
                continue;
            }
            if (!extraDone) {
                emitExtra();
                extraDone = true;
            }
            point = true;
            // The point is left out when no decimals remain, so 5 under "0.##" is "5".
            if (!fracDigits.isEmpty())
                out += u'.';
        } else if (c == u',') {
            // thousands flag, already taken
        } else if (s.scientific && IsExponentAt(t, i)) {
            if (!extraDone) {
                emitExtra();
                extraDone = true;
            }
            const bool plus = t[i + 1] == u'+';
            out += c;
            if (exponent < 0)
                out += u'-';
            else if (plus)
                out += u'+';
            i += 2;
            int width = 0;
            // The zeros after the sign, four at most, set the least width of the exponent. 12345
            // under "0.00E+00" gives "1.23E+04".
            while (i < t.size() && t[i] == u'0' && width < 4) {
                ++width;
                ++i;
            }
            // Steps back onto the last character consumed, since the loop moves on by itself.
            --i;
            out += QString::number(std::abs(exponent)).rightJustified(width, u'0');
        } else {
            out += c;
        }
    }
    // A section without placeholder, point or exponent has its integer digits written after its
    // literals.
    if (!extraDone)
        emitExtra();
    return out;
}

QString FormatSection(const Section &s, const DecimalDigits &d)
{
    const int minFrac = s.lastZeroFrac + 1;
    const int minInt = s.firstZeroInt >= 0 ? s.intPlaceholders - s.firstZeroInt : 0;
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    if (s.scientific) {
        const int p = std::max(1, s.intPlaceholders);
        const std::string &g = d.Digits;
        // The first p digits go before the point, so the exponent drops by p. 12345 with one
        // integer placeholder has exponent 5 - 1 = 4.
        exponent = d.IsZero() ? 0 : d.Exponent - p;
        for (int i = 0; i < p; ++i)
            intDigits += QLatin1Char(size_t(i) < g.size() ? g[size_t(i)] : '0');
        for (size_t i = size_t(p); i < g.size(); ++i)
            fracDigits += QLatin1Char(g[i]);
    } else {
        const std::string &g = d.Digits;
        const int e = d.Exponent;
        if (!d.IsZero()) {
            for (int i = 0; i < e; ++i)
                intDigits += QLatin1Char(size_t(i) < g.size() ? g[size_t(i)] : '0');
            // A negative index stands for a zero between the point and the first digit: 0.05 has
            // exponent -1, so the loop starts at -1 and gives "05".
            for (int i = e; i < int(g.size()); ++i)
                fracDigits += QLatin1Char(i < 0 ? '0' : g[size_t(i)]);
        }
    }
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    while (fracDigits.size() < minFrac)
        fracDigits += u'0';
    // Pads on the left from the first zero placeholder on, so 7 under "000" becomes "007". Under
    // "#" alone a zero value leaves this text empty.
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), u'0') + intDigits;
    return Render(s, intDigits, fracDigits, exponent);
}

// Rounds a copy, so the caller can round the exact digits again for another section. Scientific
// sections count significant digits, the others count decimals.
DecimalDigits Rounded(const Section &s, const DecimalDigits &value)
{
    DecimalDigits d = value;
    if (s.scientific)
        RoundSignificant(d, std::max(1, s.intPlaceholders) + s.fracPlaceholders);
    else
        RoundDecimalsAt(d, s.fracPlaceholders);
    return d;
}

} // namespace

namespace {

// The patterns of plain numbers: "#,##0" or "#0", then "." and only zeros. Decimals and the
// thousands flag; false for any other pattern.
bool PlainPattern(const QString &pattern, int &decimals, bool &thousands)
{
    const QChar *p = pattern.constData();
    qsizetype n = pattern.size();
    if (n >= 5 && p[0] == u'#' && p[1] == u',' && p[2] == u'#' && p[3] == u'#' && p[4] == u'0') {
        thousands = true;
        p += 5;
        n -= 5;
    } else if (n >= 2 && p[0] == u'#' && p[1] == u'0') {
        thousands = false;
        p += 2;
        n -= 2;
    } else {
        return false;
    }
    decimals = 0;
    if (n == 0)
        return true;
    // One to eight zeros must follow the point; a bare point is left to the general route.
    if (p[0] != u'.' || n < 2 || n > 9)
        return false;
    for (qsizetype i = 1; i < n; ++i)
        if (p[i] != u'0')
            return false;
    decimals = int(n - 1);
    return true;
}

// A plain pattern written from the whole number of 10^-decimals units.
QString PlainPatternText(int64_t units, int decimals, bool thousands)
{
    char buf[48];
    char *end = buf + sizeof buf;
    char *q = end;
    uint64_t u = units < 0 ? uint64_t(-units) : uint64_t(units);
    for (int i = 0; i < decimals; ++i) {
        *--q = char('0' + u % 10);
        u /= 10;
    }
    if (decimals > 0)
        *--q = '.';
    int digits = 0;
    // Runs at least once so that a zero stands before the point: 5 units with two decimals give
    // "0.05". -1234567 units with two decimals and thousands give "-12,345.67".
    do {
        if (thousands && digits > 0 && digits % 3 == 0)
            *--q = ',';
        *--q = char('0' + u % 10);
        u /= 10;
        ++digits;
    } while (u != 0);
    if (units < 0)
        *--q = '-';
    return QString::fromLatin1(q, qsizetype(end - q));
}

} // namespace

QString FormatFloatPattern(const QString &pattern, Extended value)
{
    int decimals = 0;
    bool thousands = false;
    Extended whole = 0;
    // The quick path needs both a plain pattern and a value DecimalWhole can express in whole
    // units. If either fails, the text route handles the call.
    if (PlainPattern(pattern, decimals, thousands) && DecimalWhole(value, decimals, whole))
        return PlainPatternText(WholeToInt64(whole), decimals, thousands);
    return FormatFloatPatternByText(pattern, value);
}

// Up to three sections are used: positive, negative and zero. An empty or absent one falls back to
// the first.
QString FormatFloatPatternByText(const QString &pattern, Extended value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const QList<QString> texts = SplitSections(pattern);
    const Section first = ParseSection(texts[0]);
    const DecimalDigits exact = ToDecimalDigits(value);
    if (!first.scientific && exact.IntegerDigits() > 18)
        return GeneralForm(exact);

    // Zero is judged after rounding by the first section. -0.004 under "0.00;(0.00);zero"
    // therefore takes the third section, while without a third it takes the second.
    DecimalDigits d = Rounded(first, exact);
    const Section *use = &first;
    Section other;
    // Rounding to zero clears the sign, so -0.004 under "0.00" is written "0.00" without a minus.
    bool sign = d.Negative;
    if (d.IsZero() && texts.size() > 2 && !texts[2].isEmpty()) {
        other = ParseSection(texts[2]);
        use = &other;
        d = Rounded(other, exact);
        d.Negative = false;
        sign = false;
    } else if (value < 0 && texts.size() > 1 && !texts[1].isEmpty()) {
        other = ParseSection(texts[1]);
        use = &other;
        // Starts again from the exact digits because this section may have other places; rounding
        // the already rounded digits could shift the result.
        d = Rounded(other, exact);
        sign = false; // the negative section writes its own sign
    }
    const QString body = FormatSection(*use, d);
    return sign ? u'-' + body : body;
}

} // namespace zq
