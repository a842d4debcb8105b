#pragma once
// Windows metafiles handled as their bytes: kind and size, quarter turns and grey conversion of
// enhanced metafiles, and an enhanced metafile holding a bitmap. Nothing here plays a metafile.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace zq {

ZQ_DECLARE_ERROR(EMetafileError, EZQError)

enum class TMetafileKind { None, Enhanced, Placeable, Windows };

// What the bytes hold: an enhanced metafile, a placeable or a plain Windows metafile.
TMetafileKind MetafileKind(const QByteArray &data);
// The picture's size in pixels at 96 per inch; empty when the bytes are no metafile or give none.
QSize MetafilePixelSize(const QByteArray &data);

// Pieces of an enhanced metafile's header that its copies keep.
struct TEmfHeader
{
    qint32 Bounds[4] = {0, 0, 0, 0}; // device pixels, inclusive
    qint32 Frame[4] = {0, 0, 0, 0};  // 0.01 mm, inclusive
    quint32 Records = 0;
    quint16 Handles = 1;
    qint32 Device[2] = {0, 0};      // reference device, pixels
    qint32 Millimeters[2] = {0, 0}; // reference device, mm
    QString Description;            // author and title, NUL-separated as stored
};

// Reads the header of an enhanced metafile; raises EMetafileError for anything else.
TEmfHeader ReadEmfHeader(const QByteArray &emf);

// A copy of an enhanced metafile turned Degrees div 90 quarter turns clockwise (see
// RotateMetafileBy); a plain copy when that is 0. Raises EMetafileError for other data.
QByteArray RotateMetafile(const QByteArray &emf, int degrees);
// The picture drawn under a rotation by Degrees into a new enhanced metafile whose width and
// height are swapped for odd quarter turns; description and author are kept.
QByteArray RotateMetafileBy(const QByteArray &emf, int degrees);

// Turns every colour of an enhanced metafile grey in place: colour records and the bitmaps of
// bit-block records; false when the records cannot be walked (the bytes stay as they were).
bool RecolorMetafile(QByteArray &emf, int levels);

// An enhanced metafile of Width x Height pixels (96 per inch) that stretches Image over itself.
QByteArray MetafileFromBitmap(const QImage &image, int width, int height);

} // namespace zq
