#pragma once
// Embedded objects and pictures kept as bytes, in the container's saved stream: the 16-byte
// "POLE" header (magic, 4 reserved bytes, 64-bit little-endian raw size) and a zlib stream, or
// the raw bytes. Objects are kept as opaque bytes and never activated.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <array>

namespace zq {

inline constexpr char kMagicPole[] = "POLE";

// The saved stream of raw content: compressed with the "POLE" header, or the raw bytes.
QByteArray SavePoleStream(const QByteArray &raw, bool compressed);
// The raw content of a saved stream in either form. A stream shorter than 16 bytes raises;
// a damaged compressed stream is taken as it is.
QByteArray LoadPoleStream(const QByteArray &stream);

// Content kinds: 0 nothing, 1 embedded object, 2 bitmap, 3 metafile, 4 JPEG.
int ContentKindAt(int position);  // the kind stored at position 0..3; 1 outside
int IndexOfContentKind(int kind); // the position of a kind; 0 when it has none

// Display settings of a container's content.
struct TObjectInfo
{
    std::array<Extended, 2> Size{0, 0}; // width, height (cm)
    int Angle = 0;
    std::array<Extended, 4> Trim{0, 0, 0, 0}; // left, top, right, bottom (cm)
    bool KeepAspect = true;
    bool RefOriginal = true;
    bool PrintAutoSize = true;
    bool ResetPending = true; // reset to the defaults on next use
    bool SizePending = false; // size to be taken from the content's own size on next use
};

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
    virtual TObjectInfo &GetInfo() = 0;
};

// A container that keeps the content as bytes; pictures are measured through QImage, and
// content that cannot be decoded (metafiles, damaged data) is kept byte for byte.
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
    TObjectInfo &GetInfo() override { return m_info; }

    const QByteArray &Raw() const { return m_raw; }
    void SetContent(const QByteArray &raw, int kind);
    // Pixel size of a picture; 0 when it could not be measured.
    int PixelWidth() const { return m_width; }
    int PixelHeight() const { return m_height; }

private:
    QByteArray m_raw;
    int m_kind = 1;
    int m_width = 0;
    int m_height = 0;
    TObjectInfo m_info;
};

} // namespace zq
