#pragma once
// CP932 (Windows Shift-JIS) at the edges of the program. Text is QString inside;
// where a length or position is counted in "bytes", it is the CP932 length.
#include <QByteArray>
#include <QString>

namespace zq {

// Encodes to CP932. A character CP932 cannot hold becomes '?' unless `unmappable`
// is given, which then receives the positions (in the QString) of such characters.
QByteArray Cp932Encode(const QString &text, QList<qsizetype> *unmappable = nullptr);

// Decodes CP932 bytes; an invalid sequence decodes to U+FFFD.
QString Cp932Decode(const QByteArray &bytes);

// True when every character of text has a CP932 form.
bool Cp932CanEncode(const QString &text);

// CP932 byte length of one code point: 1 for ASCII and half-width katakana, 2 otherwise
// (also 2 for a character CP932 cannot hold, as its substitute is counted that way).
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

} // namespace zq
