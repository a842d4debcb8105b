/*
 * Computes fingerprints of text and converts between byte streams and Base64. Text is encoded as
 * CP932 first, so the MD5 and CRC values depend on those bytes and not on the UTF-16 form. Both
 * Base64 functions work from the stream's current position and move it on.
 */
#include "Digest.h"

#include "Cp932.h"

#include <QCryptographicHash>

namespace zq {

QString MD5Buffer(const void *Data, qsizetype Count)
{
    const QByteArrayView bytes(static_cast<const char *>(Data), Count);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString MD5String(const QString &Text)
{
    const QByteArray bytes = Cp932Encode(Text);
    return MD5Buffer(bytes.constData(), bytes.size());
}

quint16 TextCrc16(const QString &Text)
{
    quint16 crc = 0;
    for (const char byte : Cp932Encode(Text)) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    // For "123456789" the loop leaves 0xBB3D; exchanging the bytes gives 0x3DBB.
    return quint16((crc << 8) | (crc >> 8));
}

QString EncodeBase64(QIODevice &Stream, qint64 Count)
{
    return QString::fromLatin1(Stream.read(std::max<qint64>(0, Count)).toBase64());
}

namespace {
bool InAlphabet(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'+' || c == u'/';
}
} // namespace

qint64 DecodeBase64(QIODevice &Stream, const QString &Text)
{
    const qsizetype groups = Text.size() / 4;
    // Filled with "A", the digit for 0, so "=" and foreign characters need no step of their own
    // and each group decodes to exactly three bytes. The offset g * 3 below relies on that.
    QByteArray clean(groups * 4, 'A');
    std::vector<int> counts(size_t(groups), 3);
    for (qsizetype g = 0; g < groups; ++g) {
        for (int k = 0; k < 4; ++k) {
            const char16_t c = Text[g * 4 + k].unicode();
            if (InAlphabet(c))
                clean[g * 4 + k] = char(c);
        }
        // The third place is tested first, because "QQ==" has "=" in both places and stands for
        // one byte.
        if (Text[g * 4 + 2] == u'=')
            counts[size_t(g)] = 1;
        else if (Text[g * 4 + 3] == u'=')
            counts[size_t(g)] = 2;
    }
    const QByteArray decoded = QByteArray::fromBase64(clean);
    QByteArray bytes;
    bytes.reserve(decoded.size());
    for (qsizetype g = 0; g < groups; ++g)
        bytes.append(decoded.constData() + g * 3, counts[size_t(g)]);
    return Stream.write(bytes);
}

} // namespace zq
