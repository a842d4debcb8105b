/*
 * Converts between text and numbers, with a lenient and a strict family of readers and a plain
 * writer of at most 8 decimals for ordinary magnitudes. Strict readers report failure and leave
 * the caller's value untouched; lenient ones drop foreign characters and fall back to 0. Both try
 * PlainDecimal first and use the slower StrictConvert for exponents and long digit strings.
 * FloatToPlainStr likewise tries FloatToPlainChars before working on decimal digits, and several
 * functions here depend on reading its text back. The comparisons at the end treat values that
 * FloatEquals accepts as neither less nor greater.
 */
#include "LibNumber.h"

#include "Cp932.h"
#include "LibText.h"
#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zq {

namespace {

// Out-of-range values stop at the nearest 32-bit limit, because casting them directly would be
// undefined.
int32_t TruncToInt32(Extended v)
{
    const Extended t = std::trunc(v);
    if (t >= Extended(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (t <= Extended(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal of at most 19 digits and no exponent, read exactly: its digits as a whole
// number, divided by an exact power of ten, is rounded once, as the full conversion rounds it.
// False when the text is not such a decimal.
bool PlainDecimal(QStringView text, Extended &value, bool skipCommas = false)
{
    const QChar *p = text.data();
    const QChar *end = p + text.size();
    while (p < end && *p == u' ')
        ++p;
    while (end > p && end[-1] == u' ')
        --end;
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-'))
        negative = *p++ == u'-';
    uint64_t whole = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c >= u'0' && c <= u'9') {
            // Nineteen digits always fit in 64 unsigned bits, twenty may not. Leading zeros count
            // as digits too.
            if (++digits > 19)
                return false;
            whole = whole * 10 + (c - u'0');
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else if (!(skipCommas && c == u',')) {
            return false;
        }
    }
    if (digits == 0)
        return false;
    // For "-1,234.50" with commas skipped, whole is 123450 and decimals is 2, which gives 1234.5
    // before the sign is applied.
    const Extended v = decimals == 0 ? Extended(whole) : Extended(whole) / ExactPow10(decimals);
    value = negative ? -v : v;
    return true;
}

// Checks the strict number grammar and converts with the C locale's rules.
bool StrictConvert(QStringView text, Extended &value)
{
    if (PlainDecimal(text, value))
        return true;
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    std::string s;
    s.reserve(size_t(e - b));
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = text[i].unicode();
        // Rejected before narrowing to char, where a wide character could turn into an unrelated
        // ASCII one.
        if (c >= 0x80)
            return false;
        s.push_back(char(c));
    }
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // The sign stays outside the converted range because from_chars does not accept a leading
    // plus.
    const size_t start = i;
    int digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // Digits may stand on either side of the point, so "5." and ".5" pass while "." does not.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        int expDigits = 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // The grammar is checked by hand because from_chars alone would accept words such as "inf" and
    // stop quietly before trailing text.
    if (i != s.size())
        return false;
    Extended v = 0;
    const char *first = s.data() + start;
    const char *last = s.data() + s.size();
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    // A number beyond the range of Extended fails here as well; NumberTextValue deals with that
    // case separately.
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    value = negative ? -v : v;
    return true;
}

} // namespace

QString NumberCharsOnly(const QString &Text)
{
    QString out;
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u'+' || u == u'-' || u == u'.' || (u >= u'0' && u <= u'9'))
            out += c;
    }
    // Text without any usable character becomes "0", so it converts to zero.
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// Fractions are cut toward zero, so "-3.9" gives -3, and "9999999999" gives 2147483647.
int32_t StrToIntSafe(const QString &Text)
{
    return TruncToInt32(StrToFloatSafe(Text));
}

Extended StrToFloatSafe(const QString &Text)
{
    Extended v = 0;
    // Most texts are plain numbers, perhaps with thousands separators: read them as they stand.
    if (PlainDecimal(Text, v, true))
        return v;
    // Letters are dropped, not interpreted: "1e5" becomes "15" and reads as 15. Signs in the
    // middle survive the filter, so "12-3" fails and gives 0.
    if (!StrictConvert(NumberCharsOnly(Text), v))
        return 0;
    return v;
}

bool TryTextToFloat(const QString &Text, Extended &Value)
{
    return StrictConvert(Text, Value);
}

// Commas are ignored wherever they stand, without checking groups of three, but other foreign
// characters still make it fail.
bool TryGroupedToFloat(const QString &Text, Extended &Value)
{
    if (PlainDecimal(Text, Value, true))
        return true;
    if (!Text.contains(u','))
        return StrictConvert(Text, Value);
    return StrictConvert(QString(Text).remove(u','), Value);
}

Extended NumberTextValue(const QString &Text)
{
    Extended v = 0;
    if (PlainDecimal(Text, v, true))
        return v;
    const QString digits = QString(Text).remove(u',');
    if (StrictConvert(digits, v)) {
        // FloatToPlainStr writes 15 digits: the largest double's text lies just past it.
        constexpr Extended kLargest = std::numeric_limits<double>::max();
        // Values in this narrow band come back as the largest double, so its written text does not
        // read as something larger.
        if (std::fabs(v) > kLargest && std::fabs(v) <= 1.79769313486232e308L)
            return v < 0 ? -kLargest : kLargest;
        return v;
    }
    const qsizetype e = digits.indexOf(u'e', 0, Qt::CaseInsensitive);
    Extended mantissa = 0;
    int32_t exponent = 0;
    // A whole exponent after a valid mantissa marks a number that was too large or too small to
    // convert: "1e99999" gives infinity, "1e-99999" gives zero, each with the mantissa's sign. The
    // search for a point is needed because TryTextToInt would cut a fraction off silently.
    if (e > 0 && StrictConvert(digits.left(e), mantissa) &&
        TryTextToInt(digits.mid(e + 1).trimmed(), exponent) && !digits.mid(e + 1).contains(u'.')) {
        // Past the extended range: as large as a number gets, or nothing.
        if (mantissa == 0 || exponent < 0)
            return mantissa < 0 ? -0.0L : 0.0L;
        return mantissa < 0 ? -HUGE_VALL : HUGE_VALL;
    }
    return StrToFloatSafe(Text);
}

// Mapping to half width comes first, so that full-width digits, signs and commas are recognised by
// the reader.
Extended ShownNumberValue(const QString &Text)
{
    return NumberTextValue(LCMapStr(Text, kMapHalfWidth).trimmed());
}

// False means only that the number is too large for plain notation. Text that is no number returns
// true with Text and Value unchanged, so the caller must not take true as proof that Value was
// set.
bool WriteOutTypedNumber(QString &Text, Extended &Value)
{
    Extended typed = 0;
    if (!TryGroupedToFloat(Text, typed))
        return true;
    const QString plain = FloatToPlainStr(typed);
    if (plain.contains(u'E'))
        return false;
    Value = typed;
    // The text is rewritten only if the lenient reader would see another number: "1e5" reads as 15
    // there and becomes "100000", while "1,234" stays as typed.
    if (StrToFloatSafe(Text) != typed)
        Text = plain;
    return true;
}

bool TryTextToInt(const QString &Text, int32_t &Value)
{
    Extended v = 0;
    if (!StrictConvert(Text, v))
        return false;
    Value = TruncToInt32(v);
    return true;
}

QString IntToPlainStr(int64_t Value)
{
    return QString::number(Value);
}

Extended FloatToPlainValueByText(Extended Value)
{
    // Starts from Value so that it is returned unchanged if its text cannot be read back.
    Extended back = Value;
    TryTextToFloat(FloatToPlainStr(Value), back);
    return back;
}

// Tries the two direct calculations before the detour through text, which remains the fallback for
// whatever they decline.
Extended FloatToPlainValueApart(Extended Value)
{
    Extended whole = 0;
    // The whole number counts units of the eighth decimal, hence the division by 1e8.
    if (!(std::fabs(Value) < 1e10L) && DecimalWholeLarge(Value, 8, whole))
        return whole / 1e8L;
    if (PlainValueLarge(Value, whole))
        return whole;
    return FloatToPlainValueByText(Value);
}

// Returns the number of characters written, without a terminating zero, or -1 when the caller must
// take the slower way. FloatToPlainStr supplies 32 characters, the size of the scratch buffer
// below.
int FloatToPlainChars(Extended Value, char *Out)
{
    // Whole numbers below 10^10 times 10^8 are exact units without decimals: their digits.
    if (std::fabs(Value) < 1e10L && Value == std::trunc(Value)) {
        const int64_t whole = int64_t(Value);
        return int(std::to_chars(Out, Out + 24, whole).ptr - Out);
    }
    int64_t units = 0;
    int decimals = 0;
    if (!PlainScaledUnits(Value, units, decimals))
        return -1;
    char buf[32];
    char *end = buf + sizeof buf;
    char *p = end;
    uint64_t u = units < 0 ? uint64_t(-units) : uint64_t(units);
    // Trailing decimal zeros go first, then the text is built from its end: 1250 units with 3
    // decimals become 125 with 2, written as "1.25".
    while (decimals > 0 && u % 10 == 0) {
        u /= 10;
        --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
        *--p = char('0' + u % 10);
        u /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    // Runs at least once, so 5 units with 2 decimals still get their leading zero: "0.05".
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (units < 0)
        *--p = '-';
    const int n = int(end - p);
    std::memcpy(Out, p, size_t(n));
    return n;
}

QString FloatToPlainStr(Extended Value)
{
    char text[32];
    if (const int n = FloatToPlainChars(Value, text); n >= 0)
        return QString::fromLatin1(text, n);
    if (!std::isfinite(Value))
        return FormatFloatPattern(QStringLiteral("0.########"), Value);
    DecimalDigits d = ToDecimalDigits(Value);
    if (d.IntegerDigits() > 18)
        return FormatFloatPattern(QStringLiteral("0.########"), Value);
    RoundDecimalsAt(d, 8);
    // Tested after rounding, so a tiny negative value gives "0" and not "-0".
    if (d.IsZero())
        return QStringLiteral("0");
    std::string out;
    out.reserve(32);
    if (d.Negative)
        out.push_back('-');
    // Exponent is the place of the decimal point within Digits: "125" with 1 gives "1.25", "12"
    // with 4 gives "1200", and "5" with -1 gives "0.05".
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

// Full-width and lower-case digits are accepted through the mapping, and empty text gives 0.
// Characters are not checked against Radix, so the caller must pass only digits valid in it.
int64_t ParseBaseNumber(const QString &Text, int Radix)
{
    // Unsigned arithmetic: digits beyond 64 bits wrap instead of overflowing.
    uint64_t value = 0;
    for (const char b : Cp932Encode(LCMapStr(Text, kMapHalfWidth | kMapUpperCase))) {
        const int code = uint8_t(b);
        // Letters continue from 10, so "1F" in radix 16 is 1 * 16 + 15 = 31.
        const int digit = (code >= '0' && code <= '9') ? code - '0' : code - 'A' + 10;
        value = value * uint64_t(int64_t(Radix)) + uint64_t(int64_t(digit));
    }
    return int64_t(value);
}

// Equality is tested first, so two values within the tolerance of FloatEquals are never ordered,
// even if their bits differ.
bool FloatLess(Extended A, Extended B)
{
    return !FloatEquals(A, B) && A < B;
}
bool FloatGreater(Extended A, Extended B)
{
    return !FloatEquals(A, B) && A > B;
}
bool FloatLessOrEqual(Extended A, Extended B)
{
    return FloatEquals(A, B) || FloatLess(A, B);
}
bool FloatGreaterOrEqual(Extended A, Extended B)
{
    return FloatEquals(A, B) || FloatGreater(A, B);
}

} // namespace zq
