#include "Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zq {

namespace {
constexpr const char *kCodec = "windows-31j";

bool IsSingleByte(char32_t ucs)
{
    return ucs < 0x80 || (ucs >= 0xFF61 && ucs <= 0xFF9F);
}
} // namespace

QByteArray Cp932Encode(const QString &text, QList<qsizetype> *unmappable)
{
    QStringEncoder enc(kCodec, QStringConverter::Flag::Stateless);
    QByteArray out = enc.encode(text);
    if (!enc.hasError())
        return out;
    // Slow path: find the characters without a CP932 form, one at a time.
    out.clear();
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringView ch = QStringView(text).mid(i, n);
        QStringEncoder one(kCodec, QStringConverter::Flag::Stateless);
        QByteArray b = one.encode(ch);
        if (one.hasError()) {
            if (unmappable)
                unmappable->append(i);
            out.append('?');
        } else {
            out.append(b);
        }
        i += n;
    }
    return out;
}

QString Cp932Decode(const QByteArray &bytes)
{
    QStringDecoder dec(kCodec, QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

bool Cp932CanEncode(const QString &text)
{
    QStringEncoder enc(kCodec, QStringConverter::Flag::Stateless);
    const QByteArray encoded = enc.encode(text); // the result converts lazily
    Q_UNUSED(encoded);
    return !enc.hasError();
}

int Cp932CharBytes(char32_t ucs)
{
    return IsSingleByte(ucs) ? 1 : 2;
}

qsizetype Cp932Length(const QString &text)
{
    qsizetype n = 0;
    const QChar *p = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = p[i].unicode();
        if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) {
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
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        char32_t ucs = text.at(i).unicode();
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            ucs = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            n = 2;
        }
        const int w = Cp932CharBytes(ucs);
        if (bytePos < bytes + w)
            return i;
        bytes += w;
        i += n;
    }
    return text.size();
}

qsizetype Cp932ByteOfIndex(const QString &text, qsizetype index)
{
    return Cp932Length(text.left(index));
}

} // namespace zq
