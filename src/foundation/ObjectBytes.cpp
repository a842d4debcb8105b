#include "foundation/ObjectBytes.h"

#include "foundation/XMLNode.h"

#include <QBuffer>
#include <QImage>

namespace zq {

namespace {
constexpr int kKinds[] = {1, 2, 3, 4};
} // namespace

// ------------------------------------------------------------------ saved stream

QByteArray SavePoleStream(const QByteArray &raw, bool compressed)
{
    return compressed ? PackContainer(kMagicPole, raw) : raw;
}

QByteArray LoadPoleStream(const QByteArray &stream)
{
    if (stream.size() < 16)
        throw EZQError(QStringLiteral("ストリームの読み込みに失敗しました。"));
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    qint64 length = 0;
    if (!ReadContainerHeader(&in, kMagicPole, length))
        return stream;
    QByteArray raw;
    if (!InflateExact(&in, length, raw))
        return stream;
    return raw;
}

int ContentKindAt(int position)
{
    return position >= 0 && position < 4 ? kKinds[position] : 1;
}

int IndexOfContentKind(int kind)
{
    for (int i = 0; i < 4; ++i)
        if (kKinds[i] == kind)
            return i;
    return 0;
}

// ------------------------------------------------------------------ byte container

void TObjectBytes::ClearContent()
{
    m_raw.clear();
    m_kind = 1;
    m_width = m_height = 0;
    m_info = TObjectInfo();
}

void TObjectBytes::SetContent(const QByteArray &raw, int kind)
{
    ClearContent();
    if (kind < 1 || kind > 4)
        return;
    m_raw = raw;
    m_kind = kind;
    if (kind >= 2) {
        const QImage image = QImage::fromData(raw);
        m_width = image.width();
        m_height = image.height();
    }
}

void TObjectBytes::LoadFromStreamEx(const QByteArray &stream, int kind)
{
    const QByteArray raw = LoadPoleStream(stream);
    SetContent(raw, kind);
}

} // namespace zq
