/*
 * Cuts, searches, converts and compares text by whole characters, where a surrogate pair counts as
 * one character. CharUnits gives the width of the character at a QChar unit; the loops step by it,
 * and CharViews and UnitOfChar build on it, so positions handed in or out are characters and not
 * units. A second measure is the byte: functions that take or limit bytes add up Cp932CharBytes
 * character by character and keep each character whole. Width and kana mapping runs over fixed
 * tables behind LCMapStr, which the similarity scores use to even out their input first. Only the
 * tokenizer carries state between calls, one set for each thread.
 */
#include "LibText.h"

#include "Cp932.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace zq {

namespace {

// Length in QChar units of the character starting at unit i.
qsizetype CharUnits(QStringView s, qsizetype i)
{
    // A surrogate without its partner counts as a character of one unit, so a loop that steps by
    // this result moves forward on malformed text too.
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

char32_t CodeAt(QStringView s, qsizetype i)
{
    return CharUnits(s, i) == 2 ? QChar::surrogateToUcs4(s[i], s[i + 1]) : char32_t(s[i].unicode());
}

bool HasSurrogates(QStringView s)
{
    for (QChar c : s)
        if (c.isSurrogate())
            return true;
    return false;
}

// The characters of a text as views into it.
std::vector<QStringView> CharViews(QStringView s)
{
    // The views borrow the storage of s: the text must outlive them and stay unmodified while they
    // are in use. The reserve by units is an upper bound, since a character takes one or two
    // units.
    std::vector<QStringView> out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype n = CharUnits(s, i);
        out.push_back(s.mid(i, n));
        i += n;
    }
    return out;
}

// Unit index at which 0-based character `index` starts (s.size() past the end).
qsizetype UnitOfChar(QStringView s, qsizetype index)
{
    // Without surrogates the character index is the unit index, so the walk is needed only for
    // texts that have them. With a pair as second character, index 2 is unit 3.
    if (index <= 0)
        return 0;
    if (!HasSurrogates(s))
        return std::min(index, s.size());
    qsizetype i = 0;
    for (qsizetype c = 0; i < s.size() && c < index; ++c)
        i += CharUnits(s, i);
    return i;
}

bool InSet(QStringView ch, const QString &set)
{
    // An empty view would be found in any set, so it is ruled out first. A surrogate pair is
    // looked up as a two-unit substring.
    return !ch.isEmpty() && set.contains(ch);
}

// Character index (1-based) of the first occurrence of `what` in `text`, 0 when absent or empty.
int FindText(QStringView text, QStringView what)
{
    if (what.isEmpty())
        return 0;
    const qsizetype at = text.indexOf(what);
    if (at < 0)
        return 0;
    // The match is found in units; the characters before it are counted to turn it into a 1-based
    // character position.
    return LengthMB(text.left(at).toString()) + 1;
}

} // namespace

int LengthMB(const QString &Text)
{
    if (!HasSurrogates(Text))
        return int(Text.size());
    int n = 0;
    for (qsizetype i = 0; i < Text.size(); i += CharUnits(Text, i))
        ++n;
    return n;
}

// Counts the characters that start at or before the 1-based BytePos. In "aあb" (1, 2 and 1 bytes)
// positions 2 and 3 both give 2, the character they fall in. A position past the end gives the
// character count, one below 1 gives 0.
int ByteToCharIndexMB(const QString &Text, int BytePos)
{
    if (BytePos <= 0)
        return 0;
    int chars = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < Text.size(); i += CharUnits(Text, i)) {
        if (bytes + 1 > BytePos)
            break;
        ++chars;
        bytes += Cp932CharBytes(CodeAt(Text, i));
    }
    return chars;
}

// The bytes of all characters before CharPos, plus one: in "aあb" character 3 starts at byte 4. A
// position past the end gives the byte length plus one, as UnitOfChar stops at the end.
int CharToByteIndexMB(const QString &Text, int CharPos)
{
    if (CharPos <= 1)
        return 1;
    return int(Cp932Length(Text.left(UnitOfChar(Text, CharPos - 1)))) + 1;
}

// BytePos is 1-based and anything below 1 is taken as 1. Fewer than Count characters are added up
// when the text ends first.
int ByteLengthOfCharsMB(const QString &Text, int BytePos, int Count)
{
    qsizetype i = Cp932IndexOfByte(Text, std::max(0, BytePos - 1));
    int bytes = 0;
    for (int n = 0; n < Count && i < Text.size(); ++n) {
        bytes += Cp932CharBytes(CodeAt(Text, i));
        i += CharUnits(Text, i);
    }
    return bytes;
}

// A CharPos below 1 is taken as 1 without shortening Count. Both ends are clipped to the text, so
// a start past the end gives an empty string and a Count that is too large gives the rest.
QString MidStrMB(const QString &Text, int CharPos, int Count)
{
    if (Count <= 0)
        return QString();
    const qsizetype start = std::max(1, CharPos) - 1;
    const qsizetype b = UnitOfChar(Text, start);
    const qsizetype e = UnitOfChar(Text, start + Count);
    return Text.mid(b, e - b);
}

QString LeftStrMB(const QString &Text, int Count)
{
    return MidStrMB(Text, 1, Count);
}

QString RightStrMB(const QString &Text, int Count)
{
    const int n = LengthMB(Text);
    if (Count >= n)
        return Text;
    if (Count <= 0)
        return QString();
    return MidStrMB(Text, n - Count + 1, Count);
}

// Stops before the first character that would exceed MaxBytes, so a two-byte character is left out
// rather than halved: "aあ" with 2 bytes gives "a".
QString LeftBytesMB(const QString &Text, int MaxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < Text.size()) {
        const int w = Cp932CharBytes(CodeAt(Text, i));
        if (bytes + w > MaxBytes)
            break;
        bytes += w;
        i += CharUnits(Text, i);
    }
    return Text.left(i);
}

// Returns the text from the first character that starts inside the last MaxBytes bytes. A
// character lying across the window's start is dropped: "あb" has 3 bytes, so with 2 the window
// starts at offset 1, inside "あ", and the result is "b". For a text shorter than the window the
// start is negative and the whole text is returned.
QString RightBytesMB(const QString &Text, int MaxBytes)
{
    if (MaxBytes <= 0)
        return QString();
    const qsizetype total = Cp932Length(Text);
    const qsizetype windowStart = total - MaxBytes; // 0-based byte offset where the window begins
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < Text.size(); i += CharUnits(Text, i)) {
        if (bytes >= windowStart)
            return Text.mid(i);
        bytes += Cp932CharBytes(CodeAt(Text, i));
    }
    return QString();
}

// A position below 1 deletes nothing, whereas MidStrMB takes it as 1. A Count beyond the end
// deletes up to the end.
void DeleteMB(QString &Text, int CharPos, int Count)
{
    if (CharPos < 1 || Count <= 0)
        return;
    const qsizetype b = UnitOfChar(Text, CharPos - 1);
    const qsizetype e = UnitOfChar(Text, qsizetype(CharPos) - 1 + Count);
    Text.remove(b, e - b);
}

// The first byte of a character decides its fate: it goes whole when that byte lies in the range,
// and stays whole otherwise. In "aあb", deleting one byte at position 2 removes "あ", while one byte
// at position 3 removes nothing.
void DeleteStr(QString &Text, int BytePos, int Count)
{
    if (BytePos < 1 || Count <= 0)
        return;
    const qsizetype first = BytePos - 1;
    const qsizetype end = first + Count;
    QString out;
    out.reserve(Text.size());
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < Text.size();) {
        const qsizetype n = CharUnits(Text, i);
        if (bytes < first || bytes >= end)
            out += QStringView(Text).mid(i, n);
        bytes += Cp932CharBytes(CodeAt(Text, i));
        i += n;
    }
    Text = out;
}

void SplitCharsMB(const QString &Text, QStringList &Items)
{
    Items.clear();
    // The empty item at index 0 makes the list index equal to the 1-based character position.
    Items.append(QString());
    for (QStringView c : CharViews(Text))
        Items.append(c.toString());
}

int FindCharOf(const QString &Text, const QString &Chars)
{
    int pos = 0;
    for (qsizetype i = 0; i < Text.size();) {
        const qsizetype n = CharUnits(Text, i);
        ++pos;
        if (InSet(QStringView(Text).mid(i, n), Chars))
            return pos;
        i += n;
    }
    return 0;
}

int CountLeadingCharsOf(const QString &Text, const QString &Chars)
{
    int count = 0;
    for (QStringView c : CharViews(Text)) {
        if (!InSet(c, Chars))
            break;
        ++count;
    }
    return count;
}

int CountCharsOf(const QString &Text, const QString &Chars)
{
    int count = 0;
    for (QStringView c : CharViews(Text))
        if (InSet(c, Chars))
            ++count;
    return count;
}

QString KeepChars(const QString &Text, const QString &Chars)
{
    QString out;
    for (QStringView c : CharViews(Text))
        if (InSet(c, Chars))
            out += c;
    return out;
}

QString RemoveChars(const QString &Text, const QString &Chars)
{
    QString out;
    for (QStringView c : CharViews(Text))
        if (!InSet(c, Chars))
            out += c;
    return out;
}

// Each matching character is replaced by itself, so a run of three gives three replacements; an
// empty Replacement removes them.
QString ReplaceChars(const QString &Text, const QString &Chars, const QString &Replacement)
{
    QString out;
    for (QStringView c : CharViews(Text))
        out += InSet(c, Chars) ? QStringView(Replacement) : c;
    return out;
}

QString TrimLeftChars(const QString &Text, const QString &Chars)
{
    // The full length serves as an upper bound for the count, which MidStrMB clips at the end of
    // the text.
    return MidStrMB(Text, CountLeadingCharsOf(Text, Chars) + 1, LengthMB(Text));
}

QString TrimRightChars(const QString &Text, const QString &Chars)
{
    const std::vector<QStringView> cs = CharViews(Text);
    size_t n = cs.size();
    while (n > 0 && InSet(cs[n - 1], Chars))
        --n;
    // The views point into Text, so the distance of the last kept one from the start, plus its own
    // size, is the number of units to keep.
    return n == 0 ? QString() : Text.left(cs[n - 1].data() - Text.constData() + cs[n - 1].size());
}

QString TrimChars(const QString &Text, const QString &Chars)
{
    return TrimRightChars(TrimLeftChars(Text, Chars), Chars);
}

bool StartsWithAny(const QString &Text, const QStringList &Prefixes)
{
    return FindPrefixIndex(Text, Prefixes) >= 0;
}

// The order of the list decides, not the length of the match: with "a" before "ab", the text "abc"
// gives 0.
int FindPrefixIndex(const QString &Text, const QStringList &Prefixes)
{
    for (qsizetype i = 0; i < Prefixes.size(); ++i)
        if (Text.startsWith(Prefixes[i]))
            return int(i);
    return -1;
}

QString ReplaceAllText(const QString &Text, const QString &Find, const QString &Replacement)
{
    // An empty Find would match at every position without moving `from` forward, and the loop
    // would not end.
    if (Find.isEmpty())
        return Text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        // The search runs over the original text and goes on behind each match, so inserted
        // replacements are not searched again and matches do not overlap: "aaa" with "aa" replaced
        // by "b" becomes "ba".
        qsizetype at = Text.indexOf(Find, from);
        // never match inside a surrogate pair
        while (at > 0 && Text[at].isLowSurrogate() && Text[at - 1].isHighSurrogate())
            at = Text.indexOf(Find, at + 1);
        if (at < 0)
            break;
        out += QStringView(Text).mid(from, at - from);
        out += Replacement;
        from = at + Find.size();
    }
    out += QStringView(Text).mid(from);
    return out;
}

// The line break goes between two parts only, so an empty first line leaves no trace: a line
// appended to an empty text stands alone.
QString AppendLine(const QString &Text, const QString &Line)
{
    return Text.isEmpty() ? Line : Text + QStringLiteral("\r\n") + Line;
}

QString RepeatStr(const QString &Text, int Count)
{
    return Count <= 0 ? QString() : Text.repeated(Count);
}

QString Spaces(int Count)
{
    return Count <= 0 ? QString() : QString(Count, u' ');
}

// CR LF becomes one line feed and a CR on its own becomes one too: CR LF CR gives two line feeds.
QString NormalizeToLF(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\r') {
            if (i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}

// ---- width, case and kana mapping ----

namespace {

// Full-width forms of the half-width katakana U+FF61..U+FF9F.
const char16_t kHalfKanaToFull[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
// Code of entry 0 of kHalfKanaToFull. The table is indexed by the distance from here, so its 63
// entries must stay in code order up to U+FF9F.
constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr char16_t kHalfVoiced = 0xFF9E;
constexpr char16_t kHalfSemiVoiced = 0xFF9F;
constexpr char16_t kIdeographicSpace = 0x3000;

// Katakana that take the voiced mark: カ..ト (except ッ), ハ..ホ and ウ (ヴ).
bool TakesVoiced(char16_t k)
{
    static const char16_t bases[] = {0x30A6, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5,
                                     0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4,
                                     0x30C6, 0x30C8, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB};
    return std::find(std::begin(bases), std::end(bases), k) != std::end(bases);
}
// From ハ to ホ the codes go in threes: plain, voiced, semi-voiced. Every third one is therefore a
// base, and its semi-voiced form is the base plus 2.
bool TakesSemiVoiced(char16_t k)
{
    return k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0;
}
// Valid only for characters that TakesVoiced accepts. Their voiced form is the next code, except
// for ウ, whose next code is the small エ, so ヴ is given outright.
char16_t Voiced(char16_t k)
{
    return k == 0x30A6 ? char16_t(0x30F4) : char16_t(k + 1);
}

// Maps one full-width character to its half-width text, which is two characters for voiced and
// semi-voiced kana: ガ becomes ｶ followed by the voiced mark.
struct FullToHalf
{
    QHash<char16_t, QString> map;
    FullToHalf()
    {
        for (char16_t h = kHalfKanaFirst; h <= kHalfSemiVoiced; ++h) {
            const char16_t f = kHalfKanaToFull[h - kHalfKanaFirst];
            map.insert(f, QString(QChar(h)));
            if (TakesVoiced(f))
                map.insert(Voiced(f), QString(QChar(h)) + QChar(kHalfVoiced));
            if (TakesSemiVoiced(f))
                map.insert(char16_t(f + 2), QString(QChar(h)) + QChar(kHalfSemiVoiced));
        }
        map.insert(kIdeographicSpace, QStringLiteral(" "));
        map.insert(0xFFE5, QStringLiteral("\\")); // ￥
        // The full-width ASCII block runs parallel to 0x21..0x7E. It includes the full-width
        // backslash, so that one and "￥" both end up as "\".
        for (char16_t c = 0xFF01; c <= 0xFF5E; ++c)
            map.insert(c, QString(QChar(char16_t(c - 0xFF01 + 0x21))));
    }
};

// Built on the first call and only read afterwards.
const FullToHalf &FullToHalfTable()
{
    static const FullToHalf table;
    return table;
}

QString ToFullWidth(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u' ') {
            out += QChar(kIdeographicSpace);
        } else if (c > 0x20 && c < 0x7F && c != u'\\') {
            // "\" has no full-width form of its own here: callers that need one use "￥"
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c >= kHalfKanaFirst && c <= kHalfSemiVoiced) {
            const char16_t f = kHalfKanaToFull[c - kHalfKanaFirst];
            // Looks one unit ahead so that a kana and its sound mark merge into one character: ｶ
            // plus ﾞ gives ガ, and the mark is skipped. After a kana that cannot take it, the mark
            // is converted by itself in the next round. The 0 at the end of the text equals
            // neither mark.
            const char16_t next = i + 1 < s.size() ? s[i + 1].unicode() : 0;
            if (next == kHalfVoiced && TakesVoiced(f)) {
                out += QChar(Voiced(f));
                ++i;
            } else if (next == kHalfSemiVoiced && TakesSemiVoiced(f)) {
                out += QChar(char16_t(f + 2));
                ++i;
            } else {
                out += QChar(f);
            }
        } else {
            out += s[i];
        }
    }
    return out;
}

// Works unit by unit; what the table lacks, hiragana and surrogates among it, passes through
// unchanged.
QString ToHalfWidth(QStringView s)
{
    const auto &map = FullToHalfTable().map;
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const auto it = map.constFind(c.unicode());
        if (it != map.cend())
            out += *it;
        else
            out += c;
    }
    return out;
}

QString HiraganaToKatakana(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Hiragana and the two iteration marks lie exactly 0x60 below their katakana.
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E)
            out += QChar(char16_t(u + 0x60));
        else
            out += c;
    }
    return out;
}

} // namespace

// Only the combinations listed are carried out. Any other, such as kMapKatakana alone or full
// width with lower case, returns the text unchanged.
QString LCMapStr(const QString &Text, uint32_t Flags)
{
    constexpr uint32_t F = kMapFullWidth, H = kMapHalfWidth, U = kMapUpperCase, L = kMapLowerCase,
                       K = kMapKatakana;
    switch (Flags) {
    case F:
        return ToFullWidth(Text);
    case H:
        return ToHalfWidth(Text);
    case U:
        return Text.toUpper();
    case L:
        return Text.toLower();
    case H | U:
        return ToHalfWidth(Text).toUpper();
    case H | L:
        return ToHalfWidth(Text).toLower();
    case F | U:
        return ToFullWidth(Text).toUpper();
    // Katakana must come first, because the half-width table knows no hiragana: あ becomes ア and
    // only then ｱ.
    case H | K | L:
        return ToHalfWidth(HiraganaToKatakana(Text)).toLower();
    default:
        return Text;
    }
}

QString ToFullWidthChars(const QString &Text, const QString &Chars)
{
    QString out;
    for (QStringView c : CharViews(Text)) {
        if (!InSet(c, Chars)) {
            out += c;
            continue;
        }
        // Each character is mapped alone, so a half-width kana and the sound mark after it are not
        // merged here as they are when LCMapStr gets the whole text.
        const QString full = LCMapStr(c.toString(), kMapFullWidth);
        out += full == QStringLiteral("\\") ? QStringLiteral("￥") : full;
    }
    return out;
}

// ---- tokenizer ----

namespace {
// The unread rest of the text and its count, which tells an empty last token (count 0) from the
// end (count -1) when the rest is empty. Starting another text on the same thread discards what is
// left of the current one.
struct TokenState
{
    QString rest;
    int count = -1;
};
thread_local TokenState tokenState;
} // namespace

// A non-empty Text starts a new run; an empty one continues the run before it, so an empty text
// cannot be started as such. The result is the token's length, and -1 at the end, while 0 is a
// valid empty token. "a," gives "a", then an empty token, then -1.
int NextToken(QString &Token, const QString &Text, const QString &Separators)
{
    TokenState &st = tokenState;
    if (!Text.isEmpty()) {
        st.rest = Text;
        st.count = LengthMB(Text);
    }
    if (st.rest.isEmpty() && st.count < 0) {
        Token.clear();
        return -1;
    }
    int k = FindCharOf(st.rest, Separators) - 1;
    if (k < 0)
        k = LengthMB(st.rest);
    Token = LeftStrMB(st.rest, k);
    DeleteMB(st.rest, 1, k + 1);
    // Takes off the token and one separator. The last token has no separator behind it, so the
    // count then drops to -1: for "a,b" it goes 3, 1, -1.
    st.count -= k + 1;
    return LengthMB(Token);
}

// ---- similarity ----

double EditDistanceSimilarity(const QString &A, const QString &B)
{
    const std::vector<QStringView> a = CharViews(A);
    const std::vector<QStringView> b = CharViews(B);
    const size_t n = a.size();
    const size_t m = b.size();
    // An empty text scores 0, even against another empty one. This also keeps the division below
    // from having a zero divisor.
    if (n == 0 || m == 0)
        return 0;
    // Two rows of the edit distance table are enough. prev[j] is the cost of turning the first i -
    // 1 characters of A into the first j of B, so row 0 is simply j insertions.
    std::vector<size_t> prev(m + 1), cur(m + 1);
    for (size_t j = 0; j <= m; ++j)
        prev[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= m; ++j)
            cur[j] = std::min(
                {prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    // After the last swap the finished row is in prev. "abc" and "abd" differ by one replacement,
    // giving 1 - 1/3, about 0.67.
    return 1.0 - double(prev[m]) / double(std::max(n, m));
}

double MatchSimilarity(const QString &A, const QString &B, double PrefixWeight)
{
    std::vector<QStringView> a = CharViews(A);
    std::vector<QStringView> b = CharViews(B);
    if (a.empty() || b.empty())
        return 0;
    // s is the shorter text and t the longer one; both refer to the vectors above without copying
    // them.
    const std::vector<QStringView> &s = a.size() <= b.size() ? a : b;
    const std::vector<QStringView> &t = a.size() <= b.size() ? b : a;
    const int n = int(s.size());
    const int m = int(t.size());
    // How far apart two equal characters may stand and still match: half the longer length less
    // one, at least 2. For ten characters it is 4.
    const int w = std::max(2, std::max(n, m) / 2 - 1);
    std::vector<bool> ms(size_t(n), false), mt(size_t(m), false);
    for (int i = 1; i <= n; ++i) {
        for (int j = std::max(i - w, 1); j <= std::min(i + w, m); ++j) {
            if (t[size_t(j - 1)] == s[size_t(i - 1)]) {
                ms[size_t(i - 1)] = true;
                mt[size_t(j - 1)] = true;
                break;
            }
        }
    }
    // The matched characters of each text in their own order; places where the two lists differ
    // count as transpositions, each worth half.
    std::vector<QStringView> ls, lt;
    for (int i = 0; i < n; ++i)
        if (ms[size_t(i)])
            ls.push_back(s[size_t(i)]);
    for (int j = 0; j < m; ++j)
        if (mt[size_t(j)])
            lt.push_back(t[size_t(j)]);
    const int c1 = int(ls.size());
    const int c2 = int(lt.size());
    if (c1 + c2 == 0)
        return 0;
    int tr = 0;
    for (int k = 0; k < std::min(c1, c2); ++k)
        if (ls[size_t(k)] != lt[size_t(k)])
            ++tr;
    // The two match counts can differ, because one character of t may match several of s, so the
    // larger one is the base. For "aa" and "ab" they are 2 and 1, and j is (2/2 + 1/2 + 2/2) / 3,
    // about 0.83.
    const double big = std::max(c1, c2);
    const double j = (double(c1) / n + double(c2) / m + (big - tr / 2.0) / big) / 3.0;
    int p = 0;
    // A common beginning of up to four characters moves the score towards 1. A PrefixWeight from 0
    // to 0.25 therefore keeps the result at 1 or less.
    while (p < std::min({4, n, m}) && s[size_t(p)] == t[size_t(p)])
        ++p;
    return j + PrefixWeight * p * (1.0 - j);
}

// A score from 0 to 100 that disregards width and letter case; hiragana and katakana stay
// different.
double TextSimilarity(const QString &A, const QString &B)
{
    const QString a = LCMapStr(A, kMapHalfWidth | kMapLowerCase);
    const QString b = LCMapStr(B, kMapHalfWidth | kMapLowerCase);
    const int la = LengthMB(a);
    const int lb = LengthMB(b);
    // Scores where the shorter text occurs inside the longer: 1 at its start, less the further
    // back it begins. A found text scores above 0, so 0 reliably means not contained.
    double c = 0;
    if (la < lb) {
        const int e = FindText(b, a);
        if (e > 0)
            c = 1.0 - double(e - 1) / lb;
    } else {
        const int e = FindText(a, b);
        if (e > 0)
            c = 1.0 - double(e - 1) / la;
    }
    const double e = EditDistanceSimilarity(a, b);
    const double j = MatchSimilarity(a, b, 0.1);
    // Containment carries nine tenths of the score, the better of the two similarities the rest.
    // For "bc" in "abcd" c is 0.75, j about 0.83 and e 0.5, so g is (6.75 + 0.83) / 10 and the
    // result about 75.8.
    const double g = c == 0 ? std::max(j, e) : std::max((9 * c + j) / 10, (e + 9 * c) / 10);
    return std::min(100.0, 100.0 * g);
}

QString LfToCrLf(const QString &Text)
{
    // Line feeds without a CR before them, counted; none (mostly every line ends in CR LF
    // already) leaves the text shared, not copied.
    // Most texts have no line feed at all: the first is looked for many characters at a time.
    const qsizetype first = Text.indexOf(QLatin1Char('\n'));
    if (first < 0)
        return Text;
    const QChar *p = Text.constData();
    const qsizetype size = Text.size();
    qsizetype bare = 0;
    // The test of i comes first because there is no character before index 0 to look at.
    for (qsizetype i = first; i < size; ++i)
        if (p[i] == QLatin1Char('\n') && (i == 0 || p[i - 1] != QLatin1Char('\r')))
            ++bare;
    if (bare == 0)
        return Text;
    QString out;
    out.reserve(size + bare);
    qsizetype run = 0;
    // Copies whole stretches between the bare line feeds. A stretch ends before the line feed, the
    // CR is added, and the line feed itself opens the next stretch, so the append after the loop
    // is needed for the last one.
    for (qsizetype i = 0; i < size; ++i)
        if (p[i] == QLatin1Char('\n') && (i == 0 || p[i - 1] != QLatin1Char('\r'))) {
            out.append(p + run, i - run);
            out += QLatin1Char('\r');
            run = i;
        }
    out.append(p + run, size - run);
    return out;
}

} // namespace zq
