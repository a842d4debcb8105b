#pragma once
// MD5 fingerprints as text and Base64 between a byte stream and text (Qt's codecs underneath).
#include <QIODevice>
#include <QString>

namespace zq {

// MD5 of Count bytes as 32 lower-case hexadecimal digits.
QString MD5Buffer(const void *Data, qsizetype Count);
// MD5 of the CP932 bytes of Text.
QString MD5String(const QString &Text);
// CRC-16 of the CP932 bytes of Text: the CRC-16/ARC value (polynomial 0x8005 reflected,
// initial 0) with its two bytes exchanged; "123456789" gives 0x3DBB, an empty text 0.
quint16 TextCrc16(const QString &Text);

// Base64 (no line breaks) of up to Count bytes read from the stream's current position.
QString EncodeBase64(QIODevice &Stream, qint64 Count);
// Writes the bytes of a Base64 text at the stream's current position and returns their number.
// Tolerant: groups of four characters, a shorter tail ignored; "=" third means one byte, "="
// fourth two; any character outside the alphabet counts as 0.
qint64 DecodeBase64(QIODevice &Stream, const QString &Text);

} // namespace zq
