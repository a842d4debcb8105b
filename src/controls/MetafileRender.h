#pragma once
// Windows metafiles drawn through kept libraries: enhanced metafiles by libemf2svg, Windows
// metafiles by libwmf, both as SVG that Qt Svg paints. The metafile's bytes are never changed.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QRectF>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace zq {

ZQ_DECLARE_ERROR(EMetafileRender, EZQError)

// The SVG of a metafile; raises EMetafileRender when it is no metafile or cannot be converted.
QByteArray MetafileToSvg(const QByteArray &metafile);

// A metafile ready to paint: converted once, drawn stretched into any rectangle.
class TMetafilePicture
{
public:
    explicit TMetafilePicture(const QByteArray &metafile);
    ~TMetafilePicture();
    void Draw(QPainter &painter, const QRectF &target) const;

private:
    std::unique_ptr<QSvgRenderer> m_renderer;
};

} // namespace zq
