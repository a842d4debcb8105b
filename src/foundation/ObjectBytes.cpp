/*
 * Converts picture and embedded-object content between its saved stream and raw bytes, and keeps
 * the display settings that go with it. Loading runs from LoadFromStreamEx through LoadPoleStream
 * to SetContent, which measures pictures and marks m_info for a reset. The reset itself waits
 * until a getter calls Normalize. Setters write at once without normalizing, so a pending reset
 * has to be applied before values are set, or the next read replaces them.
 */
#include "foundation/ObjectBytes.h"

#include "foundation/Metafile.h"
#include "foundation/XMLNode.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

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
    // Without the "POLE" header the stream is the uncompressed form and is its own content.
    if (!ReadContainerHeader(&in, kMagicPole, length))
        return stream;
    // Checked before anything is allocated for it.
    if (length < 0 || length > kMaxPoleLength)
        throw EZQError(QStringLiteral("図のデータが壊れています（記録された長さ %1 バイトは上限 %2 "
                                      "バイトを超えています）。")
                           .arg(quint64(length))
                           .arg(kMaxPoleLength));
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

// ------------------------------------------------------------------ display settings

int CmToPixelsX(Extended cm)
{
    // Half to even, as the platform rounds.
    return int(std::nearbyint(double(cm / 2.54L * 96)));
}

int CmToPixelsY(Extended cm)
{
    return CmToPixelsX(cm);
}

Extended PixelsToCmX(Extended pixels)
{
    // 192 pixels give 192 / 96 * 2.54 = 5.08 cm.
    return pixels / 96 * 2.54L;
}

Extended PixelsToCmY(Extended pixels)
{
    return PixelsToCmX(pixels);
}

void TOLEInfo::Assign(TOLEInfo &source)
{
    // A reset still pending here would overwrite the copied values at the next read, so the flags
    // are cleared first.
    NeedsReset = NaturalChanged = Modified = false;
    HoldAspect = RefOriginal = PrnAutoSize = false;
    Angle = source.GetAngle();
    for (int i = 0; i < 2; ++i)
        Size[i] = source.GetSize(i);
    for (int i = 0; i < 4; ++i)
        Trim[i] = source.GetTrim(i);
    // Read after the getters: a reset pending in the source is applied by them and turns these
    // options on.
    HoldAspect = source.HoldAspect;
    RefOriginal = source.RefOriginal;
    PrnAutoSize = source.PrnAutoSize;
}

void TOLEInfo::Normalize()
{
    if (NeedsReset) {
        Modified = true;
        Angle = 0;
        Trim = {0, 0, 0, 0};
        HoldAspect = RefOriginal = PrnAutoSize = true;
    }
    // A changed natural size alone recomputes only the size; angle, trims and options stay.
    if (NeedsReset || NaturalChanged)
        Size = {PixelsToCmX(NaturalWidth), PixelsToCmY(NaturalHeight)};
    NeedsReset = NaturalChanged = false;
}

qint32 TOLEInfo::GetAngle()
{
    Normalize();
    return Angle;
}

Extended TOLEInfo::GetSize(int index)
{
    Normalize();
    return index >= 0 && index < 2 ? Size[index] : 0;
}

Extended TOLEInfo::GetTrim(int index)
{
    Normalize();
    return index >= 0 && index < 4 ? Trim[index] : 0;
}

namespace {
template <typename T> void Store(T &field, T value, bool &modified)
{
    // Storing an equal value leaves Modified as it was.
    if (field != value) {
        field = value;
        modified = true;
    }
}
} // namespace

void TOLEInfo::SetAngle(qint32 value)
{
    Store(Angle, value, Modified);
}

void TOLEInfo::SetSize(int index, Extended value)
{
    if (index >= 0 && index < 2)
        Store(Size[index], value, Modified);
}

void TOLEInfo::SetTrim(int index, Extended value)
{
    if (index >= 0 && index < 4)
        Store(Trim[index], value, Modified);
}

void TOLEInfo::SetNaturalWidth(qint32 value)
{
    if (NaturalWidth != value) {
        NaturalWidth = value;
        // The size in centimetres follows at the next getter call, not here.
        NaturalChanged = Modified = true;
    }
}

void TOLEInfo::SetNaturalHeight(qint32 value)
{
    if (NaturalHeight != value) {
        NaturalHeight = value;
        NaturalChanged = Modified = true;
    }
}

// ------------------------------------------------------------------ byte container

void TObjectBytes::ClearContent()
{
    m_raw.clear();
    m_kind = 1;
    m_width = m_height = 0;
    m_info.NeedsReset = true;
}

void TObjectBytes::SetContent(const QByteArray &raw, int kind)
{
    ClearContent();
    // An unknown kind leaves the container empty, since the old content is already gone.
    if (kind < 1 || kind > 4)
        return;
    m_raw = raw;
    m_kind = kind;
    if (kind >= 2) {
        // An image that cannot be decoded has size 0 x 0, and the clamp below turns negative
        // measurements into 0. The bytes are kept either way.
        QSize size = kind == 3 ? MetafilePixelSize(raw) : QImage::fromData(raw).size();
        m_width = std::max(0, size.width());
        m_height = std::max(0, size.height());
        m_info.NeedsReset = true;
        m_info.NaturalWidth = m_width;
        m_info.NaturalHeight = m_height;
    }
}

void TObjectBytes::LoadFromStreamEx(const QByteArray &stream, int kind)
{
    // Decoded before SetContent clears anything, so a stream that raises leaves the present
    // content untouched.
    const QByteArray raw = LoadPoleStream(stream);
    SetContent(raw, kind);
}

} // namespace zq
