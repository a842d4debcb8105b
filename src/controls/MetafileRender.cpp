/*
 * Converts a metafile to SVG in memory and paints that SVG into a rectangle. MetafileToSvg picks
 * the converter from the kind found in the bytes, and TMetafilePicture hands the result to a Qt
 * SVG renderer that it keeps for later Draw calls. The converters work through C libraries, so
 * their buffers and handles are released by hand before a failure is raised as EMetafileRender.
 */
#include "controls/MetafileRender.h"

#include "foundation/Metafile.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdlib>

namespace zq {

namespace {

QByteArray EnhancedToSvg(const QByteArray &emf)
{
    generatorOptions options{};
    options.nameSpace = nullptr;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    const QSize size = MetafilePixelSize(emf);
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    char *out = nullptr;
    size_t length = 0;
    // The converter takes a writable buffer; it gets a copy of the kept bytes.
    QByteArray copy = emf;
    const int ok = emf2svg(copy.data(), size_t(copy.size()), &out, &length, &options);
    // The bytes are copied out and the library's buffer is freed before the check, so the throw
    // below does not leak it. A null buffer becomes an empty array and counts as a failure.
    QByteArray svg = out ? QByteArray(out, qsizetype(length)) : QByteArray();
    std::free(out);
    if (!ok || svg.isEmpty())
        throw EMetafileRender(QStringLiteral("拡張メタファイルを表示できません。"));
    return svg;
}

QByteArray WindowsToSvg(const QByteArray &wmf)
{
    wmfAPI *api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        throw EMetafileRender(QStringLiteral("メタファイルを表示できません。"));
    }
    QByteArray copy = wmf;
    QByteArray svg;
    wmfD_Rect box;
    wmf_error_t err =
        wmf_mem_open(api, reinterpret_cast<unsigned char *>(copy.data()), long(copy.size()));
    // Each later step runs only while err is wmf_E_None, so a failure drops through to
    // wmf_api_destroy before the throw.
    if (err == wmf_E_None)
        err = wmf_scan(api, 0, &box);
    if (err == wmf_E_None && MetafileKind(wmf) == TMetafileKind::Placeable) {
        // The picture is its header's box (in points here), not just what is drawn in it.
        const auto at = [&](int offset) {
            return float(qFromLittleEndian<qint16>(wmf.constData() + offset));
        };
        // This field gives the box's units per inch: at 1440, a right edge of 2880 becomes 144
        // points. With zero there is no scale to divide by, and the scanned box is kept.
        const float inch = float(qFromLittleEndian<quint16>(wmf.constData() + 14));
        if (inch > 0) {
            box.TL = {at(6) * 72 / inch, at(8) * 72 / inch};
            box.BR = {at(10) * 72 / inch, at(12) * 72 / inch};
        }
    }
    if (err == wmf_E_None) {
        wmf_svg_t *device = WMF_SVG_GetData(api);
        // A null file makes the stream collect in memory. wmf_stream_destroy then hands over the
        // text, which must be freed through the API before the API itself is destroyed.
        device->out = wmf_stream_create(api, nullptr);
        device->Description = const_cast<char *>("");
        device->bbox = box;
        device->flags |= WMF_SVG_INLINE_IMAGES;
        const QSize size = MetafilePixelSize(wmf);
        device->width = unsigned(std::max(1, size.width()));
        device->height = unsigned(std::max(1, size.height()));
        err = wmf_play(api, 0, &box);
        char *text = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, device->out, &text, &length);
        device->out = nullptr;
        if (text) {
            svg = QByteArray(text, qsizetype(length));
            wmf_free(api, text);
        }
    }
    wmf_api_destroy(api);
    if (err != wmf_E_None || svg.isEmpty())
        throw EMetafileRender(QStringLiteral("メタファイルを表示できません。"));
    return svg;
}

} // namespace

QByteArray MetafileToSvg(const QByteArray &metafile)
{
    switch (MetafileKind(metafile)) {
    case TMetafileKind::Enhanced:
        return EnhancedToSvg(metafile);
    case TMetafileKind::Placeable:
    case TMetafileKind::Windows:
        return WindowsToSvg(metafile);
    case TMetafileKind::None:
        break;
    }
    throw EMetafileRender(QStringLiteral("メタファイルではありません。"));
}

TMetafilePicture::TMetafilePicture(const QByteArray &metafile)
    : m_renderer(std::make_unique<QSvgRenderer>(MetafileToSvg(metafile)))
{
    if (!m_renderer->isValid())
        throw EMetafileRender(QStringLiteral("メタファイルを表示できません。"));
    // Without this the renderer could keep the picture's proportions instead of filling the
    // target.
    m_renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
}

// Defined here because the header only forward-declares QSvgRenderer, and unique_ptr needs the
// full type to delete it.
TMetafilePicture::~TMetafilePicture() = default;

void TMetafilePicture::Draw(QPainter &painter, const QRectF &target) const
{
    m_renderer->render(&painter, target);
}

} // namespace zq
