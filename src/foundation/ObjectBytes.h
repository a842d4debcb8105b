#pragma once
// Embedded objects and pictures kept as bytes, in the container's saved stream: the 16-byte
// "POLE" header (magic, 4 reserved bytes, 64-bit little-endian raw size) and a zlib stream, or
// the raw bytes. Objects are kept as opaque bytes and never activated.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <array>

namespace zq {

inline constexpr char kMagicPole[] = "POLE";
// No figure or embedded document comes near this; a larger length is a damaged header.
inline constexpr qint64 kMaxPoleLength = qint64(512) << 20;

// The saved stream of raw content: compressed with the "POLE" header, or the raw bytes.
QByteArray SavePoleStream(const QByteArray &raw, bool compressed);
// The raw content of a saved stream in either form. A stream shorter than 16 bytes raises, and
// so does a header whose length passes kMaxPoleLength; a damaged compressed stream is taken as
// it is.
QByteArray LoadPoleStream(const QByteArray &stream);

// Content kinds: 0 nothing, 1 embedded object, 2 bitmap, 3 metafile, 4 JPEG.
int ContentKindAt(int position);  // the kind stored at position 0..3; 1 outside
int IndexOfContentKind(int kind); // the position of a kind; 0 when it has none

// Display settings of a container's content. Callers that store figures read and write the
// fields directly; the getters first apply a pending reset (see Normalize).
class TOLEInfo
{
public:
    bool NeedsReset = true;      // new content: the next read resets the display values
    bool NaturalChanged = false; // the natural size changed: the next read resizes from it
    bool Modified = false;       // a display value changed since the container last painted
    qint32 NaturalWidth = 0;     // pixels at 96 per inch
    qint32 NaturalHeight = 0;
    qint32 Angle = 0;                         // degrees
    std::array<Extended, 2> Size{0, 0};       // width, height (cm)
    std::array<Extended, 4> Trim{0, 0, 0, 0}; // left, top, right, bottom (cm)
    bool HoldAspect = false;
    bool RefOriginal = false;
    bool PrnAutoSize = false;

    // Copies angle, size, trims and options (read through the getters); the natural size stays.
    void Assign(TOLEInfo &source);
    void Normalize();
    qint32 GetAngle();
    Extended GetSize(int index);
    Extended GetTrim(int index);
    void SetAngle(qint32 value);
    void SetSize(int index, Extended value);
    void SetTrim(int index, Extended value);
    void SetNaturalWidth(qint32 value);
    void SetNaturalHeight(qint32 value);
};

// Centimetres and pixels at a fixed 96 per inch.
int CmToPixelsX(Extended cm);
int CmToPixelsY(Extended cm);
Extended PixelsToCmX(Extended pixels);
Extended PixelsToCmY(Extended pixels);

// What the database layer needs of the embedded-object container.
class TObjectContainer
{
public:
    virtual ~TObjectContainer() = default;
    virtual void ClearContent() = 0;
    virtual int GetContentKind() const = 0;
    // Loads a saved stream (either form) as content of Kind; any other kind clears.
    virtual void LoadFromStreamEx(const QByteArray &stream, int kind) = 0;
    virtual QByteArray SaveToStreamEx(bool compressed) const = 0;
    virtual TOLEInfo &GetInfo() = 0;
};

// A container that keeps the content as bytes; pictures are measured (metafiles from their
// headers), and content that cannot be decoded is kept byte for byte.
class TObjectBytes : public TObjectContainer
{
public:
    void ClearContent() override;
    int GetContentKind() const override { return m_raw.isEmpty() ? 0 : m_kind; }
    void LoadFromStreamEx(const QByteArray &stream, int kind) override;
    QByteArray SaveToStreamEx(bool compressed) const override
    {
        return SavePoleStream(m_raw, compressed);
    }
    TOLEInfo &GetInfo() override { return m_info; }

    const QByteArray &Raw() const { return m_raw; }
    virtual void SetContent(const QByteArray &raw, int kind);
    // Pixel size of a picture; 0 when it could not be measured.
    int PixelWidth() const { return m_width; }
    int PixelHeight() const { return m_height; }

protected:
    QByteArray m_raw;
    int m_kind = 1;
    int m_width = 0;
    int m_height = 0;
    TOLEInfo m_info;
};

} // namespace zq
