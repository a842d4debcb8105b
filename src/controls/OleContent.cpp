/*
 * Holds one picture or embedded object as its stored bytes, together with what is needed to paint
 * it. LoadFile and SetContent choose between LoadPicture and LoadObject, which clear the old
 * content, decode the new and record its natural size; Draw then paints the metafile, the image or
 * a placeholder. The kind number ties these steps together: 1 is an object, 2 a bitmap, 3 a
 * metafile and 4 a JPEG. LayoutContent separately works out where the trimmed picture goes inside
 * a control.
 */
#include "controls/OleContent.h"

#include "controls/MetafileRender.h"
#include "controls/OleClassInfo.h"
#include "foundation/Metafile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace zq {

namespace {

// An object that carries no preview shows its placeholder at 4 x 2 cm.
constexpr qint32 kPlaceholderExtent[2] = {4000, 2000};

// The extent is in hundredths of a millimetre, 2540 to the inch, and the result is at 96 pixels
// per inch. The placeholder's 4000 x 2000 becomes 151 x 76. Half the divisor is added away from
// zero because integer division cuts toward zero, and the 64-bit product cannot overflow.
qint32 HimetricToPixels(qint32 extent)
{
    // Multiply-divide rounded to the nearest, as the platform's MulDiv does.
    const qint64 n = qint64(extent) * 96;
    return qint32(n >= 0 ? (n + 1270) / 2540 : (n - 1270) / 2540);
}

QByteArray ReadFileBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZQError(QStringLiteral("ファイル\"%1\"を開けません。").arg(fileName));
    return file.readAll();
}

} // namespace

// ------------------------------------------------------------------ formats

TFileFormatsList::TFileFormatsList()
{
    m_items = {{TGraphicClass::Bitmap, QStringLiteral("bmp"), 2},
               {TGraphicClass::Metafile, QStringLiteral("wmf"), 3},
               {TGraphicClass::Metafile, QStringLiteral("emf"), 3},
               {TGraphicClass::Jpeg, QStringLiteral("jpg"), 4}};
}

// Searches from the end, so a later entry wins over an earlier one with the same key. FindKind
// does the same, which makes kind 3 answer with the "emf" entry rather than "wmf".
const TFileFormat *TFileFormatsList::FindExt(const QString &ext) const
{
    const QString key = ext.toLower();
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->Ext == key)
            return &*it;
    return nullptr;
}

const TFileFormat *TFileFormatsList::FindKind(int kind) const
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->Kind == kind)
            return &*it;
    return nullptr;
}

// ------------------------------------------------------------------ layout

TOLELayout LayoutContent(TOLEInfo &info, int width, int height, TSizeMode mode, bool iconAspect,
                         bool fit)
{
    TOLELayout out;
    const int sx = CmToPixelsX(info.GetSize(0)), sy = CmToPixelsY(info.GetSize(1));
    int t[4] = {CmToPixelsX(info.GetTrim(0)), CmToPixelsY(info.GetTrim(1)),
                CmToPixelsX(info.GetTrim(2)), CmToPixelsY(info.GetTrim(3))};
    // vx and vy are the size left after trimming left, top, right and bottom, in that order in t.
    // If nothing is left, the layout is returned before Visible is set.
    qint64 vx = sx - t[2] - t[0], vy = sy - t[3] - t[1];
    if (vx <= 0 || vy <= 0)
        return out;
    const qint64 w = width, h = height;
    if (fit || (!iconAspect && mode == TSizeMode::smScale)) {
        // True when the picture is narrower in proportion than the box, so the height limits the
        // scale. A 400 x 200 picture in a 300 x 300 box takes the other branch and becomes 300 x
        // 150, placed 75 pixels down.
        if (h * vx < w * vy) {
            // The trims shrink or grow with the picture and need the old vy, so vy is overwritten
            // last; the other branch does the same with vx.
            for (int &trim : t)
                trim = int(h * trim / vy);
            vx = h * vx / vy;
            vy = h;
        } else {
            for (int &trim : t)
                trim = int(w * trim / vx);
            vy = w * vy / vx;
            vx = w;
        }
    }
    const QRect r(0, 0, width, height);
    if (fit || iconAspect || mode == TSizeMode::smCenter || mode == TSizeMode::smScale) {
        // A picture larger than the box gets a negative offset and is cut equally on both sides.
        out.Place = QRect(int((w - vx) / 2), int((h - vy) / 2), int(vx), int(vy));
        out.Clip = out.Place;
    } else if (mode == TSizeMode::smStretch || mode == TSizeMode::smAutoSize) {
        out.Place = r;
        out.Clip = r;
    } else {
        out.Place = QRect(0, 0, int(vx), int(vy));
        out.Clip = r;
    }
    const QRect &p = out.Place;
    // The whole picture is drawn larger than Place by the trims, so the trimmed edges fall outside
    // it. QRect's corner points are inclusive, hence the -1.
    out.Draw = QRect(QPoint(p.left() - t[0], p.top() - t[1]),
                     QPoint(p.left() + p.width() + t[2] - 1, p.top() + p.height() + t[3] - 1));
    out.Visible = true;
    return out;
}

// ------------------------------------------------------------------ content

TOLEContent::TOLEContent() = default;
TOLEContent::~TOLEContent() = default;

void TOLEContent::ClearContent()
{
    TObjectBytes::ClearContent();
    m_storage.clear();
    m_object = TOleObjectInfo();
    m_aspect = kDrawAspectContent;
}

// Reports 0 when the recorded kind has nothing behind it, so callers need not test the bytes
// themselves.
int TOLEContent::GetContentKind() const
{
    if (m_kind == 1)
        return HasObject() ? 1 : 0;
    return m_raw.isEmpty() ? 0 : m_kind;
}

void TOLEContent::SetContent(const QByteArray &raw, int kind)
{
    if (kind == 1) {
        LoadObject(raw);
        return;
    }
    // An unknown kind empties the content instead of raising an error.
    const TFileFormat *format = m_formats.FindKind(kind);
    if (!format) {
        ClearContent();
        return;
    }
    LoadPicture(raw, kind);
}

// The old content is cleared first, so an error raised while the storage is being extracted leaves
// nothing loaded. After that, neither an unreadable storage nor an unusable preview stops the
// load.
void TOLEContent::LoadObject(const QByteArray &stream)
{
    ClearContent();
    int aspect = kDrawAspectContent;
    const QByteArray storage = ObjectStreamStorage(stream, &aspect);
    TOleObjectInfo object;
    try {
        object = ReadOleObjectInfo(storage);
    } catch (const EOleError &) {
        // A storage libgsf cannot read is still kept and saved as it came.
        object.Document = storage;
    }
    m_raw = stream;
    m_kind = 1;
    m_storage = storage;
    m_object = object;
    m_aspect = aspect;
    int previewKind = 0;
    const QByteArray preview = PresentationPicture(m_object.Presentation, &previewKind);
    try {
        if (previewKind == 3)
            m_metafile = std::make_unique<TMetafilePicture>(preview);
        else if (previewKind == 2)
            m_image = QImage::fromData(preview);
    } catch (const EZQError &) {
        // Without a usable preview the placeholder stands in.
    }
    // Both extents must be positive; if either is missing, the placeholder's width and height are
    // used together.
    const bool extent = m_object.Presentation.ExtentX > 0 && m_object.Presentation.ExtentY > 0;
    // A loaded object starts from its own view: reset, then its natural size.
    m_info.NeedsReset = true;
    m_info.SetNaturalWidth(
        HimetricToPixels(extent ? m_object.Presentation.ExtentX : kPlaceholderExtent[0]));
    m_info.SetNaturalHeight(
        HimetricToPixels(extent ? m_object.Presentation.ExtentY : kPlaceholderExtent[1]));
}

// Decodes into locals and assigns the members only on success, so a failed load leaves the content
// cleared rather than half filled.
void TOLEContent::LoadPicture(const QByteArray &raw, int kind)
{
    ClearContent();
    QImage image;
    std::unique_ptr<TMetafilePicture> metafile;
    QSize size;
    if (kind == 3) {
        metafile = std::make_unique<TMetafilePicture>(raw);
        size = MetafilePixelSize(raw);
    } else {
        if (!image.loadFromData(raw, kind == 4 ? "JPEG" : "BMP"))
            throw EZQError(kind == 4 ? QStringLiteral("JPEG 画像を読み込めません。")
                                     : QStringLiteral("ビットマップを読み込めません。"));
        size = image.size();
    }
    m_raw = raw;
    m_kind = kind;
    m_image = image;
    m_metafile = std::move(metafile);
    m_width = size.width();
    m_height = size.height();
    // The natural size is written directly: a reset follows anyway.
    m_info.NeedsReset = true;
    m_info.NaturalWidth = m_width;
    m_info.NaturalHeight = m_height;
}

void TOLEContent::LoadFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // ".jpeg" and ".jpe" are JPEG files as ".jpg" is.
    const bool jpeg = suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0 ||
                      suffix.compare(QLatin1String("jpe"), Qt::CaseInsensitive) == 0;
    const TFileFormat *format = m_formats.FindExt(jpeg ? QStringLiteral("jpg") : suffix);
    if (!format) {
        // A picture of a kind no stored format names (PNG, GIF ...) is kept as a bitmap: it
        // is a picture to the user, not an object to be opened.
        QImageReader reader(fileName);
        // Qt lists its formats in lower case, hence the conversion. A file that fails to read or
        // to convert goes on to become an embedded object, as does one without a suffix.
        if (QImageReader::supportedImageFormats().contains(suffix.toLower().toLatin1()) &&
            reader.canRead()) {
            const QImage image = reader.read();
            QByteArray bmp;
            QBuffer buffer(&bmp);
            if (!image.isNull() && buffer.open(QIODevice::WriteOnly) &&
                image.save(&buffer, "BMP")) {
                LoadPicture(bmp, 2);
                return;
            }
        }
        CreateObjectFromFile(fileName);
        return;
    }
    LoadPicture(ReadFileBytes(fileName), format->Kind);
}

void TOLEContent::CreateObjectFromFile(const QString &fileName)
{
    const QByteArray data = ReadFileBytes(fileName);
    // The test is on the content, not the name. An old binary .xls is a compound file and serves
    // as the storage itself, while an .xlsx is a zip archive and is wrapped in a package under its
    // absolute path.
    const QByteArray storage =
        IsCompoundFile(data) ? data
                             : MakePackageStorage(QFileInfo(fileName).absoluteFilePath(), data);
    LoadObject(MakeObjectStream(storage));
}

// Tries the label's suffix, then the class identifier, then the stream names in the storage. The
// last step is for an object with neither a known class nor a document stream; a storage that
// cannot be read gives an empty extension.
QString TOLEContent::GetObjectFileExt() const
{
    if (!m_object.Label.isEmpty()) {
        const QString suffix = QFileInfo(m_object.Label).suffix();
        if (!suffix.isEmpty())
            return QLatin1Char('.') + suffix;
    }
    const QString ext = GetOleFileExt(m_object.ProgID);
    if (!ext.isEmpty() || !m_object.DocumentStream.isEmpty())
        return ext;
    // A storage without a class record that holds a BIFF book is that book.
    try {
        for (const TOleStream &s : ReadOleStorage(m_storage))
            if (s.Name == u"Workbook" || s.Name == u"Book")
                return QStringLiteral(".xls");
    } catch (const EOleError &) {
    }
    return ext;
}

bool TOLEContent::TakeBackDocument(const QByteArray &document)
{
    if (!HasObject() || document == m_object.Document)
        return false;
    const QByteArray storage = ReplaceOleDocument(m_storage, document);
    // LoadObject marks the settings for a reset and changes the natural size, so they are saved
    // before it and put back after. Unchanged bytes return false above, without a reload.
    const TOLEInfo kept = m_info;
    LoadObject(MakeObjectStream(storage, m_aspect));
    // The display settings stay; only a new natural size is taken over.
    const qint32 w = m_info.NaturalWidth, h = m_info.NaturalHeight;
    m_info = kept;
    m_info.SetNaturalWidth(w);
    m_info.SetNaturalHeight(h);
    return true;
}

void TOLEContent::Draw(QPainter &painter, const QRect &rect) const
{
    if (m_kind == 1 && !HasObject())
        return;
    if (m_metafile)
        m_metafile->Draw(painter, QRectF(rect));
    else if (!m_image.isNull())
        painter.drawImage(rect, m_image);
    else if (m_kind == 1)
        DrawPlaceholder(painter, rect);
}

void TOLEContent::DrawPlaceholder(QPainter &painter, const QRect &rect) const
{
    painter.save();
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(QColor(250, 250, 250));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle to the right and
    // below, so the rectangle is reduced to stay inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    QString text = m_object.UserType.isEmpty() ? m_object.ProgID : m_object.UserType;
    if (text.isEmpty())
        text = QStringLiteral("埋め込みオブジェクト");
    if (!m_object.Label.isEmpty())
        text += QLatin1Char('\n') + m_object.Label;
    painter.setPen(Qt::black);
    painter.drawText(rect.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

QImage TOLEContent::PictureImage() const
{
    if (!m_image.isNull())
        return m_image;
    // At least 1 x 1, because an image of zero size is null and cannot be painted on. The white
    // fill is needed since new image memory is uninitialized; an object without a preview yields
    // its placeholder here.
    QImage image(std::max(1, int(m_info.NaturalWidth)), std::max(1, int(m_info.NaturalHeight)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, image.rect());
    return image;
}

} // namespace zq
