#include "foundation/Cp932.h"
#include "ZqTest.h"
#include "foundation/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <stdexcept>

using namespace zq;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString Ucs(char32_t c)
{
    if (c < 0x10000)
        return QString(QChar(char16_t(c))); // fromUcs4 would take U+FEFF for a byte-order mark
    return QString::fromUcs4(&c, 1);
}

// glibc's "CP932" converter, the independent reference at run time.
class Iconv
{
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Iconv()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    bool Ok() const { return m_cd != iconv_t(-1); }
    // The whole input converted, or nothing when the converter refuses any of it.
    std::optional<QByteArray> Convert(const QByteArray &in)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char out[64];
        char *ip = const_cast<char *>(in.constData());
        char *op = out;
        size_t il = size_t(in.size()), ol = sizeof out;
        if (iconv(m_cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0)
            return std::nullopt;
        return QByteArray(out, op - out);
    }

private:
    iconv_t m_cd;
};

QByteArray Utf32(char32_t c)
{
    return QByteArray(reinterpret_cast<const char *>(&c), 4);
}

// The one character glibc reads from bytes, or nothing.
std::optional<char32_t> GlibcDecode(Iconv &dec, const QByteArray &bytes)
{
    const auto out = dec.Convert(bytes);
    if (!out || out->size() != 4)
        return std::nullopt;
    char32_t c;
    std::memcpy(&c, out->constData(), 4);
    return c;
}

// Bytes that Windows reads as characters glibc leaves out.
const std::pair<uchar, char16_t> kWindowsSingleBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

bool IsLeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(uchar b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

const QByteArray kSubstitute("\x81\xAC");

} // namespace

TEST(Cp932, EncodesLikeWindows)
{
    struct Case
    {
        const char *utf8;
        const char *hex;
    };
    const Case cases[] = {
        {"A", "41"},
        {"あい", "82a082a2"},
        {"ｶﾞ", "b6de"},
        {"～", "8160"}, // U+FF5E maps to 0x8160 as on Windows
        {"①", "8740"},  // NEC special row
        {"髙", "fbfc"}, // IBM extension
        {"\\", "5c"},
        {"~", "7e"},
        {"\x1a\x1c\x7f", "1a1c7f"}, // control bytes are themselves
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp932Encode(QString::fromUtf8(c.utf8)).toHex(), QByteArray(c.hex));
        EXPECT_EQ(Cp932Decode(QByteArray::fromHex(c.hex)), QString::fromUtf8(c.utf8));
    }
}

TEST(Cp932, JisFormsFromInputMethodsAreWrittenAsTheirCp932Codes)
{
    struct Case
    {
        char16_t ucs;
        const char *hex;
        char16_t readBack; // Windows' form of the same character
    };
    const Case cases[] = {
        {0x301C, "8160", 0xFF5E}, // 〜
        {0x2212, "817c", 0xFF0D}, // −
        {0x2016, "8161", 0x2225}, // ‖
        {0x00A2, "8191", 0xFFE0}, // ¢
        {0x00A3, "8192", 0xFFE1}, // £
        {0x00AC, "81ca", 0xFFE2}, // ¬
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        const QString text = QString(QChar(c.ucs)) + U("あ");
        QList<qsizetype> missing;
        EXPECT_EQ(Cp932Encode(text, &missing).toHex(), QByteArray(c.hex) + "82a0");
        EXPECT_TRUE(missing.isEmpty());
        EXPECT_TRUE(Cp932CanEncode(text));
        EXPECT_EQ(Cp932Decode(QByteArray::fromHex(c.hex)), QString(QChar(c.readBack)));
    }
}

TEST(Cp932, CountedLengthIsTheWrittenLength)
{
    const char *const texts[] = {
        "abc",
        "〜−‖¢£¬",
        "ｱｲ漢字\x7f",
        "\xc2\x80",                 // U+0080, one byte
        "\xef\xa3\xb0\xef\xa3\xb3", // U+F8F0 and U+F8F3, one byte each
        "a\U00020BB7b😀",            // no CP932 form: the two-byte substitute
        "\xef\xbb\xbf",             // U+FEFF
        "\xc2\xa5\xe2\x80\xbe",     // ¥ and ‾ are not "\" and "~"
    };
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(Cp932Length(text), Cp932Encode(text).size()) << t;
        qsizetype sum = 0;
        for (char32_t c : text.toUcs4())
            sum += Cp932CharBytes(c);
        EXPECT_EQ(sum, Cp932Length(text)) << t;
    }
    const QString lone = QString(QChar(0xD800)) + QLatin1Char('a');
    EXPECT_EQ(Cp932Length(lone), Cp932Encode(lone).size());
}

TEST(Cp932, ReportsCharactersWithoutAForm)
{
    const QString text = U("a\U00020BB7b😀¥\xef\xbb\xbf");
    QList<qsizetype> bad;
    EXPECT_EQ(Cp932Encode(text, &bad),
              "a" + kSubstitute + "b" + kSubstitute + kSubstitute + kSubstitute);
    EXPECT_EQ(bad, (QList<qsizetype>{1, 4, 6, 7}));
    EXPECT_FALSE(Cp932CanEncode(text));
    EXPECT_TRUE(Cp932CanEncode(U("漢字ｶﾅ〜")));
    EXPECT_EQ(Cp932MissingChars(text + text), U("\U00020BB7😀¥\xef\xbb\xbf"));
    EXPECT_EQ(Cp932MissingChars(U("〜あ")), QString());
}

TEST(Cp932, EveryCharacterIsWrittenAsGlibcWritesIt)
{
    Iconv enc("CP932", "UTF-32LE"), dec("UTF-32LE", "CP932");
    ASSERT_TRUE(enc.Ok() && dec.Ok());
    int written = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = Ucs(c);
        const bool ours = Cp932HasCode(c);
        ASSERT_EQ(ours, Cp932CanEncode(text)) << std::hex << uint(c);
        const std::optional<QByteArray> theirs = enc.Convert(Utf32(c));
        if (ours) {
            ++written;
            const QByteArray bytes = Cp932Encode(text);
            const auto single =
                std::find_if(std::begin(kWindowsSingleBytes), std::end(kWindowsSingleBytes),
                             [c](const auto &p) { return p.second == c; });
            if (single != std::end(kWindowsSingleBytes)) {
                ASSERT_EQ(bytes, QByteArray(1, char(single->first))) << std::hex << uint(c);
            } else {
                ASSERT_EQ(std::optional<QByteArray>(bytes), theirs) << std::hex << uint(c);
            }
        } else if (theirs) {
            // glibc's best fits (U+00A5 as "\", U+203E as "~", ...) read back as another
            // character: such a character is not written as if it were that one.
            ASSERT_NE(GlibcDecode(dec, *theirs), std::optional<char32_t>(c)) << std::hex << uint(c);
        }
    }
    EXPECT_EQ(written, 9408);
}

TEST(Cp932, EveryCharacterOfPythonsCodecIsWrittenWithItsBytes)
{
    QFile file(QStringLiteral(ZQ_TEST_DATA_DIR "/cp932_python.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<bool> python(0x10000, false);
    int lines = 0, otherRow = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        ASSERT_EQ(parts.size(), 2) << line.constData();
        const char32_t c = parts[0].toUInt(nullptr, 16);
        const QByteArray bytes = QByteArray::fromHex(parts[1]);
        ASSERT_LT(c, 0x10000u);
        python[c] = true;
        ++lines;
        const QByteArray ours = Cp932Encode(Ucs(c));
        if (ours == bytes)
            continue;
        // Python writes the NEC-selected row (0xED, 0xEE) of an IBM extension character;
        // Windows, glibc and this program write its IBM row, which reads as the same one.
        ++otherRow;
        EXPECT_TRUE(uchar(bytes[0]) == 0xED || uchar(bytes[0]) == 0xEE) << line.constData();
        EXPECT_GE(uchar(ours[0]), 0xFA) << line.constData();
        EXPECT_EQ(Cp932Decode(bytes), Ucs(c)) << line.constData();
    }
    EXPECT_EQ(lines, 9408);
    EXPECT_EQ(otherRow, 373);
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (!python[c] && !(c >= 0xD800 && c <= 0xDFFF)) {
            ASSERT_FALSE(Cp932HasCode(c)) << std::hex << uint(c);
        }
    }
}

TEST(Cp932, EveryByteSequenceReadsAsDocumented)
{
    Iconv dec("UTF-32LE", "CP932");
    ASSERT_TRUE(dec.Ok());
    const QString replacement(QChar(0xFFFD));
    for (int b = 0; b < 0x100; ++b) {
        const QByteArray one(1, char(b));
        const QString ours = Cp932Decode(one);
        if (IsLeadByte(uchar(b))) {
            EXPECT_EQ(ours, replacement) << b; // a lead byte at the very end
            continue;
        }
        std::optional<char32_t> expected = GlibcDecode(dec, one);
        for (const auto &[byte, ucs] : kWindowsSingleBytes)
            if (byte == b)
                expected = ucs;
        ASSERT_TRUE(expected) << b;
        EXPECT_EQ(ours, Ucs(*expected)) << b;
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(uchar(lead)))
            continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            QByteArray pair;
            pair.append(char(lead)).append(char(trail));
            const QString ours = Cp932Decode(pair);
            if (!IsTrailByte(uchar(trail))) {
                // the lead byte is a character of its own, the next byte is read alone
                ASSERT_EQ(ours, replacement + Cp932Decode(pair.mid(1))) << lead << " " << trail;
                continue;
            }
            const std::optional<char32_t> theirs = GlibcDecode(dec, pair);
            ASSERT_EQ(ours, theirs ? Ucs(*theirs) : replacement) << lead << " " << trail;
        }
    }
    // Appending keeps what was there and reads the bytes alike.
    const QByteArray mixed =
        QByteArray::fromHex("41955c82a0") + QByteArray(300, 'x') + QByteArray::fromHex("82");
    const QString read = QStringLiteral("A表あ") + QString(300, u'x') + replacement;
    QString appended = QStringLiteral("既存");
    Cp932DecodeAppend(mixed, appended);
    EXPECT_EQ(appended, QStringLiteral("既存") + read);
    EXPECT_EQ(Cp932Decode(mixed), read);
}

TEST(Cp932, ReadingAndWritingBackKeepsEveryValidByte)
{
    Iconv enc("CP932", "UTF-32LE");
    ASSERT_TRUE(enc.Ok());
    // Every character once: the single bytes, then each two-byte code that is the code of
    // its character (the other code of a character held twice reads back as this one).
    QByteArray all;
    for (int b = 0; b < 0x100; ++b)
        if (!IsLeadByte(uchar(b)))
            all.append(char(b));
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsLeadByte(uchar(lead)) || !IsTrailByte(uchar(trail)))
                continue;
            QByteArray pair;
            pair.append(char(lead)).append(char(trail));
            const QString c = Cp932Decode(pair);
            if (c == QString(QChar(0xFFFD)))
                continue;
            EXPECT_EQ(Cp932Decode(Cp932Encode(c)), c) << lead << " " << trail;
            if (enc.Convert(Utf32(c[0].unicode())) == pair) {
                all += pair;
                ++pairs;
            }
        }
    EXPECT_EQ(pairs, 9408 - 196 - 6); // every character but the single bytes and JIS forms
    EXPECT_EQ(Cp932Encode(Cp932Decode(all)), all);

    // Through the text-file functions, which end lines at CR LF and at a zero byte.
    QByteArray file = all;
    file.remove(0, 1);
    file += "\r\n";
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    zqtest::MessageScript messages;
    SaveTextFile(out, LoadTextFile(in));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), file);
    EXPECT_TRUE(messages->shown.empty());

    // Broken sequences: the bytes that are characters stay as they were.
    struct Case
    {
        const char *in, *out;
    };
    const Case broken[] = {
        {"a\x81\r\nb", "a\x81\xAC\r\nb"},     // lead byte before CR LF
        {"\x82\xa0\x82", "\x82\xa0\x81\xAC"}, // lead byte at the end
        {"x\x85\x40y", "x\x81\xACy"},         // a code without a character
        {"\x81\x7f\x81", "\x81\xAC\x7f\x81\xAC"},
        {"\xfd\xa0\x80", "\xfd\xa0\x80"}, // bytes only Windows reads
    };
    for (const Case &c : broken)
        EXPECT_EQ(Cp932Encode(Cp932Decode(QByteArray(c.in))), QByteArray(c.out)) << c.in;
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

// ---------------------------------------------------------------- telling the user

TEST(Cp932Report, OneWarningNamesTheCharactersAndFilesOfAJob)
{
    struct Case
    {
        const char *title;
        std::vector<std::pair<const char *, const char *>> writes; // text, file
        bool fails;
        const char *gathered;
        const char *message; // the one warning; empty: none
    };
    const Case cases[] = {
        {"nothing missing", {{"〜掘削", "a.txt"}}, false, "", ""},
        {"two files",
         {{"a😀", "a.txt"}, {"b𠮷😀", "b.txt"}, {"c", "c.txt"}},
         false,
         "😀𠮷",
         "次の文字はShift_JISにないため「〓」に置き換えて書き込みました。\n"
         "😀（U+1F600）、𠮷（U+20BB7）\n\na.txt\nb.txt"},
        {"failed job", {{"a😀", "a.txt"}}, true, "😀", ""}, // the job's error is enough
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        zqtest::MessageScript messages;
        try {
            TCp932Report job;
            for (const auto &[text, file] : c.writes) {
                TCp932Report inner; // a writer's own report waits for the job's
                Cp932EncodeOutput(U(text), U(file));
                EXPECT_TRUE(inner.Characters().isEmpty());
            }
            EXPECT_EQ(job.Characters(), U(c.gathered));
            if (c.fails)
                throw std::runtime_error("job failed");
        } catch (const std::runtime_error &) {
        }
        if (!*c.message) {
            EXPECT_TRUE(messages->shown.empty());
            continue;
        }
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].kind, MsgKind::Warning);
        EXPECT_EQ(messages->shown[0].text, U(c.message));
    }

    zqtest::MessageScript messages;
    EXPECT_EQ(Cp932EncodeOutput(U("x¥"), U("now.txt")), "x" + kSubstitute);
    ASSERT_EQ(messages->shown.size(), 1u); // without a job, at once
    EXPECT_TRUE(messages->shown[0].text.contains(U("¥（U+00A5）")));
}

TEST(Cp932, AsciiRunsOfAnyLengthAroundOtherCharacters)
{
    // Runs shorter and longer than the pieces copied at once, broken at every place by a
    // character of two bytes, one of a single byte above ASCII, and ones just above ASCII
    // (one without a code); the text written character by character is the reference.
    const QString others[] = {U("漢"), U("ｱ"), Ucs(0x80), Ucs(0x100), Ucs(0x7F80)};
    for (int length = 0; length <= 40; ++length)
        for (int at = 0; at <= length; ++at)
            for (const QString &other : others) {
                QString text;
                for (int i = 0; i < length; ++i)
                    text += QChar(char16_t(i == 5 ? 0 : 0x20 + (i * 7) % 0x60));
                text.insert(at, other);
                QByteArray expected;
                QString back;
                for (const QChar c : text) {
                    expected += Cp932Encode(QString(c));
                    back += Cp932Decode(Cp932Encode(QString(c)));
                }
                ASSERT_EQ(Cp932Encode(text), expected) << length << " " << at;
                ASSERT_EQ(Cp932Decode(expected), back) << length << " " << at;
            }
}
