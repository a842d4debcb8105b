#pragma once
// CP932 (Windows Shift-JIS) at the edges of the program. Text is QString inside;
// where a length or position is counted in "bytes", it is the CP932 length.
//
// The mapping is Windows': bytes 0x00-0x7F are the same code points (0x5C is "\", 0x7E "~"),
// 0x80 is U+0080, 0xA0 U+F8F0 and 0xFD-0xFF U+F8F1-U+F8F3, so every byte that has a character
// reads back and writes out as itself. A character held twice (the NEC and IBM rows) is
// written as Windows writes it. The JIS forms that Linux input methods produce for
// characters CP932 holds (U+301C, U+2212, U+2016, U+00A2, U+00A3, U+00AC) are written as
// 0x8160, 0x817C, 0x8161, 0x8191, 0x8192 and 0x81CA; they read back in Windows' form.
//
// Reading never fails: a lead byte whose next byte cannot follow it, or that ends the
// text, reads as U+FFFD and the next byte is read on its own; a two-byte code without a
// character reads as one U+FFFD. Writing such a U+FFFD back gives the substitute below,
// so the bytes around it and the byte length do not change.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zq {

// Written for a character that CP932 lacks where a form has no way to keep it: "〓"
// (0x81AC), two bytes, as Cp932Length counts such a character.
inline constexpr char16_t kCp932Substitute = u'\u3013';

// Encodes to CP932. A character CP932 cannot hold becomes the substitute; `unmappable`,
// when given, receives the positions (in the QString) of such characters.
QByteArray Cp932Encode(const QString &text, QList<qsizetype> *unmappable = nullptr);

// Decodes CP932 bytes as described above.
QString Cp932Decode(const QByteArray &bytes);
// The same appended to Out.
void Cp932DecodeAppend(const QByteArray &bytes, QString &out);

// True when every character of text has a CP932 form.
bool Cp932CanEncode(const QString &text);
// True when the code point has a CP932 form.
bool Cp932HasCode(char32_t ucs);
// The characters of text without a CP932 form, each once, in order of appearance.
QString Cp932MissingChars(const QString &text);

// The CP932 code of one code point: the byte (up to 0xFF) or the two bytes (lead byte high),
// or -1 when CP932 lacks it.
int Cp932Code(char32_t ucs);
// The same for every character of the basic plane from U+0080 on, for writers that look up
// each character: kCp932NoCode where CP932 lacks one (and for the surrogates).
inline constexpr quint16 kCp932NoCode = 0xFFFF;
const quint16 *Cp932CodeTable();

// CP932 byte length of one code point: 1 for the single-byte characters, 2 otherwise
// (also 2 for a character CP932 cannot hold: its substitute takes two bytes).
int Cp932CharBytes(char32_t ucs);

// CP932 byte length of a text (surrogate pairs count as one character).
qsizetype Cp932Length(const QString &text);

// Compares two texts by their CP932 bytes (<0, 0, >0), as byte-wise string compares do.
int Cp932Compare(const QString &a, const QString &b);

// Index in `text` of the character that starts at CP932 byte offset `bytePos`, or the
// index of the character containing it; text.size() when past the end.
qsizetype Cp932IndexOfByte(const QString &text, qsizetype bytePos);

// CP932 byte offset at which the character at QString index `index` starts.
qsizetype Cp932ByteOfIndex(const QString &text, qsizetype index);

// ---------------------------------------------------------------- files and stores

// Encodes text bound for `target` (a file, named in the message) in a form that has no way
// to keep a character CP932 lacks: such characters become the substitute and the user is
// told which. Within a TCp932Report the telling waits for the outermost one to end;
// without one it happens at once.
QByteArray Cp932EncodeOutput(const QString &text, const QString &target);

// Gathers what Cp932EncodeOutput replaced while it lives, and when the outermost one ends
// normally (not by an exception) shows one warning naming the characters and the files.
// A job that writes many files opens one around them all.
class TCp932Report
{
public:
    TCp932Report();
    ~TCp932Report();
    TCp932Report(const TCp932Report &) = delete;
    TCp932Report &operator=(const TCp932Report &) = delete;

    // What was replaced so far, each character once, and the files it went into (gathered
    // by the outermost report; an inner one stays empty).
    const QString &Characters() const { return m_chars; }
    const QStringList &Targets() const { return m_targets; }
    void Add(const QString &chars, const QString &target);
    // The warning's text, empty when nothing was replaced.
    QString MessageText() const;

private:
    int m_uncaught;
    QString m_chars;
    QStringList m_targets;
};

} // namespace zq
