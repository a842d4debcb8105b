#pragma once
// Single-line cell texts drawn quickly: a glyph run straight from the font when the font has every
// glyph and the text needs no shaping (Japanese, Latin, digits), the full text layout otherwise.
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

class QPainter;
class QRect;

namespace zq {

class TGridTextPainter
{
public:
    // Draws Text with its top-left corner at (X, Y) in the painter's font and pen, clipped to Rect.
    void TextRect(QPainter &painter, const QRect &rect, int x, int y, const QString &text);

private:
    bool Plain(const QString &text);
    QFont m_font;
    QRawFont m_raw;
    bool m_haveRaw = false;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace zq
