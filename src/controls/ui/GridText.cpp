/*
 * Draws one line of cell text, either as a run of glyphs placed by hand or through
 * QPainter::drawText. TextRect keeps the raw font of the last painter font and reuses it until the
 * font differs, so a row of cells in one font pays for the lookup once. Plain screens the
 * characters first, and then the font must have a glyph for each of them. A text that fails either
 * test falls through to drawText at the end.
 */
#include "controls/ui/GridText.h"

#include <QGlyphRun>
#include <QPainter>

namespace zq {

// Texts that a glyph-for-character run shows right: no marks, surrogates, controls or
// right-to-left letters.
bool TGridTextPainter::Plain(const QString &text)
{
    for (const QChar ch : text) {
        // Tabs and line breaks fall under 0x20, so they go to drawText as well.
        if (ch.unicode() < 0x20 || ch.isSurrogate() || ch.isMark())
            return false;
        switch (ch.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return false;
        default:
            break;
        }
    }
    return true;
}

void TGridTextPainter::TextRect(QPainter &painter, const QRect &rect, int x, int y,
                                const QString &text)
{
    if (text.isEmpty())
        return;
    // Comparing fonts costs more than drawing a short text; the painter keeps one font object
    // until it is given another.
    if (!m_haveRaw || (!painter.font().isCopyOf(m_font) && !(painter.font() == m_font))) {
        m_font = painter.font();
        m_raw = QRawFont::fromFont(m_font);
        m_haveRaw = true;
    }
    if (m_raw.isValid() && Plain(text)) {
        m_glyphs = m_raw.glyphIndexesForString(text);
        // Glyph 0 stands for a missing character. One such glyph sends the whole text to drawText,
        // which can borrow from other fonts.
        if (!m_glyphs.isEmpty() && !m_glyphs.contains(0u)) {
            const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(m_glyphs);
            m_positions.resize(advances.size());
            qreal width = 0;
            for (qsizetype i = 0; i < advances.size(); ++i) {
                // Each glyph starts where the advances before it end: advances of 7, 7 and 12 give
                // positions 0, 7 and 14 and a width of 26.
                m_positions[i] = QPointF(width, 0);
                width += advances[i].x();
            }
            QGlyphRun run;
            run.setRawFont(m_raw);
            run.setGlyphIndexes(m_glyphs);
            run.setPositions(m_positions);
            const qreal height = m_raw.ascent() + m_raw.descent();
            // Saving and restoring the painter is left out for texts that fit inside the
            // rectangle.
            const bool clip = x + width > rect.x() + rect.width() || x < rect.x() ||
                              y + height > rect.y() + rect.height() || y < rect.y();
            if (clip) {
                painter.save();
                painter.setClipRect(rect, Qt::IntersectClip);
            }
            // A glyph run is placed by its baseline, so the ascent is added to the top edge.
            painter.drawGlyphRun(QPointF(x, y + m_raw.ascent()), run);
            if (clip)
                painter.restore();
            return;
        }
    }
    const QRect box(x, y, rect.x() + rect.width() - x, rect.y() + rect.height() - y);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace zq
