#pragma once
// What the picture and object container shows, without its window: the content kept byte for
// byte, ready to draw (pictures decoded, metafiles converted, an object's preview or a framed
// placeholder with its class name), the picture formats it loads by extension, and the layout
// of the displayed size, trims and fit inside an area.
#include "controls/OleStorage.h"
#include "foundation/ObjectBytes.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace zq {

class TMetafilePicture;

// The loaders of picture files.
enum class TGraphicClass { Bitmap, Metafile, Jpeg };

struct TFileFormat
{
    TGraphicClass GraphicClass;
    QString Ext; // lower case, no dot
    int Kind;    // content kind 2, 3 or 4
};

// The picture formats by extension: bmp, wmf, emf, jpg.
class TFileFormatsList
{
public:
    TFileFormatsList();
    // Both search from the last entry backwards; nullptr when none matches.
    const TFileFormat *FindExt(const QString &ext) const;
    const TFileFormat *FindKind(int kind) const;
    int Count() const { return int(m_items.size()); }

private:
    std::vector<TFileFormat> m_items;
};

enum class TSizeMode { smClip, smCenter, smScale, smStretch, smAutoSize };

// Where content of its displayed size and trims goes in an area of Width x Height.
struct TOLELayout
{
    bool Visible = false; // false when the trims leave nothing to show
    QRect Place;          // P
    QRect Clip;
    QRect Draw; // D: the content's rectangle, larger than P by the trims
};

// Steps of the container's painting; Fit forces the fit and centred placement of exports.
TOLELayout LayoutContent(TOLEInfo &info, int width, int height, TSizeMode mode, bool iconAspect,
                         bool fit);

// Object states.
enum : int { osEmpty = 0, osLoaded = 1, osRunning = 2, osOpen = 3, osUIActive = 5 };

class TOLEContent : public TObjectBytes
{
public:
    TOLEContent();
    ~TOLEContent() override;

    void ClearContent() override;
    // Kind 1 needs the object stream ("不正なストリーム フォーマット" otherwise); pictures are
    // decoded, and damaged ones raise. A failed load leaves the container empty.
    void SetContent(const QByteArray &raw, int kind) override;
    int GetContentKind() const override;
    bool HasObject() const { return m_kind == 1 && !m_storage.isEmpty(); }

    const TFileFormatsList &Formats() const { return m_formats; }

    // A picture when the extension is a picture format (one no stored format names becomes a
    // bitmap), else an object packaging the file.
    void LoadFile(const QString &fileName);
    // An embedded object made from a file: a compound file is the object's storage itself.
    void CreateObjectFromFile(const QString &fileName);

    // The object: its storage, class, the document a program opens, and the draw aspect.
    const QByteArray &Storage() const { return m_storage; }
    const TOleObjectInfo &ObjectInfo() const { return m_object; }
    QString GetOleClassName() const { return m_object.ProgID; }
    QString GetObjectFileExt() const;
    int DrawAspect() const { return m_aspect; }
    // Takes a changed document back into the storage; false when it is unchanged.
    bool TakeBackDocument(const QByteArray &document);

    // Draws the content stretched into Rect: the picture, the object's preview, or a frame
    // with the object's class name.
    void Draw(QPainter &painter, const QRect &rect) const;
    // The content as a picture for the clipboard (objects: their drawing at natural size).
    QImage PictureImage() const;

private:
    void LoadObject(const QByteArray &stream);
    void LoadPicture(const QByteArray &raw, int kind);
    void DrawPlaceholder(QPainter &painter, const QRect &rect) const;

    TFileFormatsList m_formats;
    QImage m_image;
    std::unique_ptr<TMetafilePicture> m_metafile;
    QByteArray m_storage;
    TOleObjectInfo m_object;
    int m_aspect = 1;
};

} // namespace zq
