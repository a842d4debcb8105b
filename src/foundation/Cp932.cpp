#include "Cp932.h"

#include "MessageService.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <bit>
#include <cstring>
#include <emmintrin.h>
#include <exception>
#include <vector>

namespace zq {

namespace {
constexpr const char *kCodec = "windows-31j";
constexpr quint16 kNoCode = kCp932NoCode; // never a CP932 code: 0xFF is no lead byte
constexpr char16_t kReplacement = 0xFFFD;
constexpr quint16 kSubstituteCode = 0x81AC; // 〓

constexpr bool IsLead(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrail(uchar b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
constexpr int kLeads = 31 + 29;
constexpr int kTrails = 0xFD - 0x40;
constexpr int PairIndex(uchar lead, uchar trail)
{
    return (lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31) * kTrails + (trail - 0x40);
}

// The single-byte characters, as Windows reads them: 0x00-0x7F themselves, 0x80 U+0080,
// 0xA0 U+F8F0, 0xA1-0xDF the half-width katakana, 0xFD-0xFF U+F8F1-U+F8F3.
constexpr char16_t SingleByteChar(uchar b)
{
    if (b <= 0x80)
        return b;
    if (b == 0xA0)
        return 0xF8F0;
    if (b >= 0xA1 && b <= 0xDF)
        return char16_t(0xFF61 + (b - 0xA1));
    if (b >= 0xFD)
        return char16_t(0xF8F1 + (b - 0xFD));
    return 0; // a lead byte
}

constexpr bool IsSingleByteChar(char32_t ucs)
{
    return ucs <= 0x80 || (ucs >= 0xFF61 && ucs <= 0xFF9F) || (ucs >= 0xF8F0 && ucs <= 0xF8F3);
}

// The JIS forms that CP932 holds under another code point; Windows and ICU know them only
// in their Windows form (U+FF5E, U+FF0D, U+2225, U+FFE0, U+FFE1, U+FFE2).
constexpr std::pair<char16_t, quint16> kJisForms[] = {
    {0x301C, 0x8160}, {0x2212, 0x817C}, {0x2016, 0x8161},
    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA},
};

// Both directions of the mapping. The double-byte part comes from the platform's codec,
// which knows which of two codes of one character Windows writes; what it does to single
// bytes and to bytes without a character is not Windows', so that part is ours.
class Tables
{
public:
    Tables()
        : m_encode(0x10000, kNoCode)
    {
        m_decode.fill(0);
        for (int b = 0; b < 0x100; ++b)
            if (const char16_t c = SingleByteChar(uchar(b)); c || b == 0)
                m_encode[c] = quint16(b);
        LoadPairs();
        for (const auto &[ucs, code] : kJisForms)
            m_encode[ucs] = code;
    }

    char16_t Pair(uchar lead, uchar trail) const
    {
        return m_decode[size_t(PairIndex(lead, trail))];
    }
    quint16 Code(char16_t ucs) const { return m_encode[ucs]; }
    const quint16 *EncodeTable() const { return m_encode.data(); }

private:
    void LoadPairs()
    {
        QByteArray all;
        all.reserve(kLeads * kTrails * 2);
        for (int lead = 0x81; lead <= 0xFC; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (IsLead(uchar(lead)) && IsTrail(uchar(trail)))
                    all.append(char(lead)).append(char(trail));
        QStringDecoder dec(kCodec, QStringConverter::Flag::Stateless);
        const QString chars = dec.decode(all);
        const bool onePerPair = chars.size() * 2 == all.size();
        std::vector<char16_t> held; // each character once, in code order
        for (qsizetype i = 0; i < all.size(); i += 2) {
            const uchar lead = uchar(all[i]), trail = uchar(all[i + 1]);
            const char16_t c = onePerPair ? chars[i / 2].unicode() : DecodeOne(all.mid(i, 2));
            // The codec marks a code without a character with U+FFFD or SUB.
            if (c == kReplacement || c < 0x80 || QChar::isSurrogate(c))
                continue;
            if (m_encode[c] == kNoCode) {
                m_encode[c] = quint16((lead << 8) | trail); // first code until the codec says
                held.push_back(c);
            }
            m_decode[size_t(PairIndex(lead, trail))] = c;
        }
        PreferWindowsCodes(held);
    }

    static char16_t DecodeOne(const QByteArray &pair)
    {
        QStringDecoder dec(kCodec, QStringConverter::Flag::Stateless);
        const QString c = dec.decode(pair);
        return c.size() == 1 ? c[0].unicode() : kReplacement;
    }

    // Of two codes of one character, the one the codec writes (and that reads back as it).
    void PreferWindowsCodes(const std::vector<char16_t> &held)
    {
        const QString text = QString::fromUtf16(held.data(), qsizetype(held.size()));
        QStringEncoder enc(kCodec, QStringConverter::Flag::Stateless);
        const QByteArray bytes = enc.encode(text);
        if (enc.hasError() || bytes.size() != text.size() * 2)
            return; // keep the first codes
        for (size_t i = 0; i < held.size(); ++i) {
            const uchar lead = uchar(bytes[qsizetype(2 * i)]);
            const uchar trail = uchar(bytes[qsizetype(2 * i + 1)]);
            if (IsLead(lead) && IsTrail(trail) && Pair(lead, trail) == held[i])
                m_encode[held[i]] = quint16((lead << 8) | trail);
        }
    }

    std::array<char16_t, size_t(kLeads *kTrails)> m_decode;
    std::vector<quint16> m_encode;
};

const Tables &Cp932()
{
    static const Tables tables;
    return tables;
}

// The character at i (a surrogate pair as one) and its length in QChars.
char32_t CodeAt(const QChar *p, qsizetype size, qsizetype i, qsizetype &n)
{
    const char16_t c = p[i].unicode();
    n = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(p[i + 1].unicode())) {
        n = 2;
        return QChar::surrogateToUcs4(c, p[i + 1].unicode());
    }
    return c;
}

quint16 CodeOf(const Tables &t, char32_t ucs)
{
    return ucs < 0x10000 && !QChar::isSurrogate(ucs) ? t.Code(char16_t(ucs)) : kNoCode;
}

} // namespace

namespace {

// Most of what the tables carry is ASCII (tags, digits): such runs are copied 16 characters at
// a time. Both give the length of the run copied (0 when none).
// Up to the first byte above ASCII, also one in the last 16 read (XML text between tags): all
// 16 are written, so O must have room for as many characters as P has bytes.
qsizetype AsciiRunToChars(const uchar *p, qsizetype size, char16_t *o)
{
    const __m128i zero = _mm_setzero_si128();
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i + 8), _mm_unpackhi_epi8(v, zero));
        // The characters after the run are written again by the caller.
        if (const int high = _mm_movemask_epi8(v))
            return i + std::countr_zero(unsigned(high));
    }
    return i;
}

// A multiple of 16.
qsizetype AsciiRunToBytes(const QChar *p, qsizetype size, char *o)
{
    const __m128i high = _mm_set1_epi16(qint16(0xFF80));
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 8));
        const __m128i any = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i), _mm_packus_epi16(a, b));
    }
    return i;
}

} // namespace

QByteArray Cp932Encode(const QString &text, QList<qsizetype> *unmappable)
{
    const Tables &t = Cp932();
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    QByteArray out(size * 2, Qt::Uninitialized);
    char *o = out.data();
    for (qsizetype i = 0; i < size;) {
        const char16_t c = p[i].unicode();
        if (c < 0x80) {
            const qsizetype run = AsciiRunToBytes(p + i, size - i, o);
            if (run > 0) {
                i += run;
                o += run;
                continue;
            }
            *o++ = char(c);
            ++i;
            continue;
        }
        qsizetype n = 1;
        quint16 code = CodeOf(t, CodeAt(p, size, i, n));
        if (code == kNoCode) {
            if (unmappable)
                unmappable->append(i);
            code = kSubstituteCode;
        }
        if (code > 0xFF)
            *o++ = char(code >> 8);
        *o++ = char(code & 0xFF);
        i += n;
    }
    out.truncate(o - out.constData());
    return out;
}

QString Cp932Decode(const QByteArray &bytes)
{
    QString out;
    Cp932DecodeAppend(bytes, out);
    return out;
}

void Cp932DecodeAppend(const QByteArray &bytes, QString &out)
{
    const Tables &t = Cp932();
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    // No byte gives more than one character.
    const qsizetype start = out.size();
    out.resize(start + size);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = begin + start;
    for (qsizetype i = 0; i < size;) {
        const uchar b = p[i];
        if (b < 0x80) {
            const qsizetype run = AsciiRunToChars(p + i, size - i, o);
            if (run > 0) {
                i += run;
                o += run;
                continue;
            }
            *o++ = b;
            ++i;
        } else if (!IsLead(b)) {
            *o++ = SingleByteChar(b);
            ++i;
        } else if (i + 1 < size && IsTrail(p[i + 1])) {
            const char16_t c = t.Pair(b, p[i + 1]);
            *o++ = c ? c : kReplacement;
            i += 2;
        } else {
            *o++ = kReplacement; // the next byte is read on its own
            ++i;
        }
    }
    out.truncate(o - begin);
}

const quint16 *Cp932CodeTable()
{
    return Cp932().EncodeTable();
}

int Cp932Code(char32_t ucs)
{
    if (ucs < 0x80)
        return int(ucs);
    const quint16 code = CodeOf(Cp932(), ucs);
    return code == kNoCode ? -1 : int(code);
}

bool Cp932HasCode(char32_t ucs)
{
    return ucs < 0x80 || CodeOf(Cp932(), ucs) != kNoCode;
}

bool Cp932CanEncode(const QString &text)
{
    const Tables &t = Cp932();
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80 && (QChar::isSurrogate(c) || t.Code(c) == kNoCode))
            return false;
    }
    return true;
}

QString Cp932MissingChars(const QString &text)
{
    QString missing;
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        qsizetype n = 1;
        const char32_t ucs = CodeAt(p, size, i, n);
        const QStringView ch(p + i, n);
        if (!Cp932HasCode(ucs) && !missing.contains(ch))
            missing += ch;
        i += n;
    }
    return missing;
}

int Cp932CharBytes(char32_t ucs)
{
    return IsSingleByteChar(ucs) ? 1 : 2;
}

qsizetype Cp932Length(const QString &text)
{
    qsizetype n = 0;
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = p[i].unicode();
        if (IsSingleByteChar(c)) {
            n += 1;
        } else {
            n += 2;
            if (QChar::isHighSurrogate(c) && i + 1 < size &&
                QChar::isLowSurrogate(p[i + 1].unicode()))
                ++i;
        }
    }
    return n;
}

int Cp932Compare(const QString &a, const QString &b)
{
    const QByteArray ba = Cp932Encode(a);
    const QByteArray bb = Cp932Encode(b);
    const int r =
        std::memcmp(ba.constData(), bb.constData(), size_t(std::min(ba.size(), bb.size())));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return ba.size() < bb.size() ? -1 : (ba.size() > bb.size() ? 1 : 0);
}

qsizetype Cp932IndexOfByte(const QString &text, qsizetype bytePos)
{
    // The walk of Cp932Length, ended at the character.
    qsizetype bytes = 0;
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t c = p[i].unicode();
        const int w = IsSingleByteChar(c) ? 1 : 2;
        if (bytePos < bytes + w)
            return i;
        bytes += w;
        i += w == 2 && QChar::isHighSurrogate(c) && i + 1 < size &&
                     QChar::isLowSurrogate(p[i + 1].unicode())
                 ? 2
                 : 1;
    }
    return size;
}

qsizetype Cp932ByteOfIndex(const QString &text, qsizetype index)
{
    return Cp932Length(text.left(index));
}

// ---------------------------------------------------------------- files and stores

namespace {
// The outermost report alive; inner ones leave the gathering to it.
thread_local TCp932Report *t_report = nullptr;

QString CharList(const QString &chars)
{
    QStringList items;
    const QChar *p = chars.constData();
    for (qsizetype i = 0; i < chars.size();) {
        qsizetype n = 1;
        const char32_t ucs = CodeAt(p, chars.size(), i, n);
        const QString code = QString::number(uint(ucs), 16).toUpper();
        items << QStringLiteral("%1（U+%2）")
                     .arg(QStringView(p + i, n).toString(), code.rightJustified(4, u'0'));
        i += n;
    }
    return items.join(QStringLiteral("、"));
}
} // namespace

TCp932Report::TCp932Report()
    : m_uncaught(std::uncaught_exceptions())
{
    if (!t_report)
        t_report = this;
}

TCp932Report::~TCp932Report()
{
    if (t_report != this)
        return;
    t_report = nullptr;
    if (m_chars.isEmpty() || std::uncaught_exceptions() > m_uncaught)
        return; // the job failed: its error is what the user needs to see
    try {
        ShowWarning(MessageText());
    } catch (...) {
        // a message that cannot be shown must not end the program
    }
}

void TCp932Report::Add(const QString &chars, const QString &target)
{
    for (qsizetype i = 0; i < chars.size();) {
        qsizetype n = 1;
        CodeAt(chars.constData(), chars.size(), i, n);
        const QStringView ch = QStringView(chars).mid(i, n);
        if (!m_chars.contains(ch))
            m_chars += ch;
        i += n;
    }
    if (!target.isEmpty() && !m_targets.contains(target))
        m_targets << target;
}

QString TCp932Report::MessageText() const
{
    if (m_chars.isEmpty())
        return QString();
    constexpr int kShownFiles = 5;
    QStringList files;
    for (const QString &t : m_targets.mid(0, kShownFiles))
        files << QDir::toNativeSeparators(t);
    if (m_targets.size() > kShownFiles)
        files << QStringLiteral("ほか%1件").arg(m_targets.size() - kShownFiles);
    return QStringLiteral(
               "次の文字はShift_JISにないため「〓」に置き換えて書き込みました。\n%1\n\n%2")
        .arg(CharList(m_chars), files.join(QLatin1Char('\n')));
}

QByteArray Cp932EncodeOutput(const QString &text, const QString &target)
{
    QList<qsizetype> missing;
    const QByteArray bytes = Cp932Encode(text, &missing);
    if (missing.isEmpty())
        return bytes;
    QString chars;
    for (const qsizetype i : missing)
        chars += QStringView(text).mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
    if (TCp932Report *report = t_report) {
        report->Add(chars, target);
    } else {
        TCp932Report now;
        now.Add(chars, target);
    }
    return bytes;
}

} // namespace zq
