/*
 * Drawing calls are kept as items and painted later, so one page can be sent to several devices.
 * The setters change one current state through Edit, and Record stores a call in the active layer
 * with a shared snapshot of that state, so settings and layer must be chosen before the call they
 * are meant for. PrintOut then scales the painter from hundredths of a millimetre to the device,
 * moves it by the layer's shift and hands the items to PaintOp, which picks the painting method by
 * kind.
 */
#include "output/CrDraw.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace zq {

namespace {

// Hundredths of a millimetre per inch.
constexpr qreal kUnitsPerInch = 2540.0;
// Spacing of the hatching lines.
constexpr qreal kHatchStep = 70.0;
// What a right-aligned text keeps clear of its box's end.
constexpr qreal kTextEndGap = 50.0;

// Dash patterns in hundredths of a millimetre, whatever the line's width.
QVector<qreal> DashLengths(int style)
{
    // The lengths become a pen's pattern in LinePen, which divides them by the pen's width. None
    // and solid have no pattern and fall to the empty default.
    switch (style) {
    case TCrDraw::lsDash:
        return {150, 75};
    case TCrDraw::lsDot:
        return {25, 50};
    case TCrDraw::lsDashDot:
        return {150, 60, 25, 60};
    case TCrDraw::lsDashDotDot:
        return {150, 60, 25, 60, 25, 60};
    default:
        return {};
    }
}

// Diagonal lines start and end at the top and bottom of the box and can run past its sides, so the
// caller must clip to the box. For a box from (0,0) to (100,100) the falling line k = -70 goes
// from (-70,0) to (30,100). The grid starts at the first multiple of 70 inside the range: a left
// edge of 100 gives 140.
void HatchLines(QPainter &painter, const QRectF &r, int pattern)
{
    const bool horizontal = pattern == TCrDraw::fpHorizontal || pattern == TCrDraw::fpCross;
    const bool vertical = pattern == TCrDraw::fpVertical || pattern == TCrDraw::fpCross;
    const bool falling =
        pattern == TCrDraw::fpFallingDiagonal || pattern == TCrDraw::fpDiagonalCross;
    const bool rising = pattern == TCrDraw::fpRisingDiagonal || pattern == TCrDraw::fpDiagonalCross;
    // Lines on a grid fixed to the page, so that neighbouring cells join up.
    auto first = [](qreal from) { return std::ceil(from / kHatchStep) * kHatchStep; };
    if (horizontal)
        for (qreal y = first(r.top()); y <= r.bottom(); y += kHatchStep)
            painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    if (vertical)
        for (qreal x = first(r.left()); x <= r.right(); x += kHatchStep)
            painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    // Diagonals x - y = k (falling) and x + y = k (rising) across the box.
    if (falling)
        for (qreal k = first(r.left() - r.bottom()); k <= r.right() - r.top(); k += kHatchStep)
            painter.drawLine(QPointF(r.top() + k, r.top()), QPointF(r.bottom() + k, r.bottom()));
    if (rising)
        for (qreal k = first(r.left() + r.top()); k <= r.right() + r.bottom(); k += kHatchStep)
            painter.drawLine(QPointF(k - r.top(), r.top()), QPointF(k - r.bottom(), r.bottom()));
}

} // namespace

// The value 0xFF8000 gives red 0, green 128 and blue 255. The highest byte is ignored and the
// colour is opaque.
QColor CrColor(int32_t color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TCrDraw::TCrDraw() = default;
TCrDraw::~TCrDraw() = default;

void TCrDraw::Clear()
{
    for (auto &ops : m_ops)
        ops.clear();
    // The snapshot in m_recorded may stay, since the current settings it copies are not changed
    // here.
    m_shift = {};
}

void TCrDraw::ShiftPosition(TLayer layer, int x, int y)
{
    // Shifts add up: two calls with (10, 0) move the layer by 20. The shift is applied at output,
    // so it also moves what was drawn before the call.
    m_shift[size_t(layer)] += QPointF(x, y);
}

TCrDraw::TState &TCrDraw::Edit()
{
    // Dropping the snapshot makes the next Record copy the changed state. Items recorded earlier
    // hold their own reference and keep the old settings. A setter that wrote to m_state without
    // coming through here would leave later items with outdated settings.
    m_recorded.reset();
    return m_state;
}

void TCrDraw::SetLine(int style, int width, int32_t color)
{
    TState &s = Edit();
    s.LineStyle = style;
    s.LineWidth = width;
    s.LineColor = color;
}

void TCrDraw::SetFillPattern(int pattern, int32_t color)
{
    TState &s = Edit();
    s.Pattern = pattern;
    s.PatternColor = color;
}

void TCrDraw::SetBackColor(int32_t color)
{
    Edit().BackColor = color;
}

void TCrDraw::SetTransparent(bool transparent)
{
    Edit().Transparent = transparent;
}

void TCrDraw::SetFrame(bool frame)
{
    Edit().Frame = frame;
}

void TCrDraw::SetDirection(int direction)
{
    Edit().Direction = direction;
}

void TCrDraw::SetFont(int size, int, int, const QString &name, bool bold, bool italic,
                      bool strikeOut, bool underline)
{
    TState &s = Edit();
    s.FontSize = size;
    s.FontName = name;
    s.Bold = bold;
    s.Italic = italic;
    s.StrikeOut = strikeOut;
    s.Underline = underline;
}

void TCrDraw::SetTextColor(int32_t color, int32_t, int32_t)
{
    Edit().TextColor = color;
}

void TCrDraw::SetTextAttribute(int, int align)
{
    Edit().Align = align;
}

void TCrDraw::Record(TItemKind kind, const QRectF &rect, QString text, TPicture picture)
{
    // The state is copied at the first drawing call after a change, so a run of calls with equal
    // settings shares one copy.
    if (!m_recorded)
        m_recorded = std::make_shared<const TState>(m_state);
    m_ops[size_t(m_active)].push_back(
        {kind, m_recorded, rect, std::move(text), std::move(picture)});
}

void TCrDraw::DrawCrBox(int x, int y, int width, int height, int)
{
    Record(TItemKind::Box, QRectF(x, y, width, height));
}

void TCrDraw::DrawCrLine(int x1, int y1, int x2, int y2)
{
    // The rectangle's corners are the line's ends, in order.
    Record(TItemKind::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)));
}

void TCrDraw::DrawCrText(int x, int y, int width, int height, const QString &text)
{
    // An empty text leaves no item in the layer.
    if (text.isEmpty())
        return;
    Record(TItemKind::Text, QRectF(x, y, width, height), text);
}

void TCrDraw::DrawCrImage(int x, int y, int width, int height, TPicture picture)
{
    // A missing picture or a size of zero or less is dropped here, so PaintOp can call Picture
    // without a test.
    if (picture && width > 0 && height > 0)
        Record(TItemKind::Image, QRectF(x, y, width, height), QString(), std::move(picture));
}

void TCrDraw::PrintOut(QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A print scale of zero or less counts as 100 percent.
    const qreal zoom = (m_printScale > 0 ? m_printScale : 100) / 100.0;
    // At 600 dpi and 100 percent, 2540 units become 600 device pixels, which is one inch.
    painter.scale(device->logicalDpiX() / kUnitsPerInch * zoom,
                  device->logicalDpiY() / kUnitsPerInch * zoom);
    for (const TLayer layer : {lyBackground, lyPaper}) {
        // Saved for each layer, so that the background's shift does not carry over to the paper.
        painter.save();
        painter.translate(m_shift[size_t(layer)]);
        for (const TItem &op : m_ops[size_t(layer)])
            PaintOp(painter, op);
        painter.restore();
    }
    painter.restore();
}

void TCrDraw::PaintOp(QPainter &painter, const TItem &op)
{
    switch (op.Kind) {
    case TItemKind::Box:
        PaintBox(painter, op);
        break;
    case TItemKind::Line:
        PaintLine(painter, op);
        break;
    case TItemKind::Text:
        PaintText(painter, op);
        break;
    case TItemKind::Image:
        // The picture is drawn by foreign code that may change the painter, so its changes are
        // undone before the next item.
        painter.save();
        op.Picture(painter, op.Rect);
        painter.restore();
        break;
    }
}

namespace {

// The pen of the current line; nothing for style none.
QPen LinePen(int style, int width, int32_t color)
{
    if (style == TCrDraw::lsNone)
        return QPen(Qt::NoPen);
    const bool dashed = style != TCrDraw::lsSolid;
    // Width 0 is the thinnest line the device draws.
    QPen pen(CrColor(color), dashed ? std::max(width, 1) : width);
    pen.setJoinStyle(Qt::MiterJoin);
    // Flat caps keep the dashes at their given length; square caps lengthen a solid line by half
    // its width, which closes the corners where separate lines meet.
    pen.setCapStyle(dashed ? Qt::FlatCap : Qt::SquareCap);
    // Qt counts dash lengths in pen widths. At width 10 the dash 150, 75 becomes 15, 7.5. The
    // minimum width of 1 for dashed pens keeps this division from meeting zero.
    if (dashed) {
        QVector<qreal> dashes = DashLengths(style);
        for (qreal &d : dashes)
            d /= pen.widthF();
        pen.setDashPattern(dashes);
    }
    return pen;
}

} // namespace

void TCrDraw::PaintBox(QPainter &painter, const TItem &op)
{
    const TState &s = *op.State;
    // A negative width or height is turned round here, which a line must not have done to it
    // because its direction would be lost.
    const QRectF r = op.Rect.normalized();
    // A solid fill takes the pattern's colour; the back colour serves just as the ground of a
    // hatching.
    if (s.Pattern == fpSolid) {
        painter.fillRect(r, CrColor(s.PatternColor));
    } else if (s.Pattern > fpSolid && s.Pattern <= fpDiagonalCross) {
        // With a transparent ground, what was painted earlier shows between the hatching lines.
        if (!s.Transparent)
            painter.fillRect(r, CrColor(s.BackColor));
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        // Width 0 gives a hatching line one device pixel wide, whatever the page's scale.
        QPen hatch(CrColor(s.PatternColor), 0);
        hatch.setCapStyle(Qt::FlatCap);
        painter.setPen(hatch);
        HatchLines(painter, r, s.Pattern);
        painter.restore();
    }
    // The frame comes after the fill, which would otherwise cover the inner half of its line.
    if (s.Frame && s.LineStyle != lsNone) {
        painter.setPen(LinePen(s.LineStyle, s.LineWidth, s.LineColor));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
}

void TCrDraw::PaintLine(QPainter &painter, const TItem &op)
{
    const TState &s = *op.State;
    if (s.LineStyle == lsNone)
        return;
    painter.setPen(LinePen(s.LineStyle, s.LineWidth, s.LineColor));
    painter.drawLine(op.Rect.topLeft(), op.Rect.bottomRight());
}

void TCrDraw::PaintText(QPainter &painter, const TItem &op)
{
    const TState &s = *op.State;
    // Qt needs a pixel size above zero. Under the page's scale the pixel is a hundredth of a
    // millimetre, so 353 is about 10 points.
    const int size = std::max(s.FontSize, 1);
    QFont font(s.FontName);
    font.setPixelSize(size);
    font.setBold(s.Bold);
    font.setItalic(s.Italic);
    font.setStrikeOut(s.StrikeOut);
    font.setUnderline(s.Underline);
    painter.save();
    painter.setFont(font);
    painter.setPen(CrColor(s.TextColor));
    const QFontMetricsF metrics(painter.font(), painter.device());
    // With the origin at the box's corner, the rotation turns the text about that corner, and x
    // and y below run along and across the lines.
    painter.translate(op.Rect.topLeft());
    if (s.Direction == drTopToBottom)
        painter.rotate(90);
    else if (s.Direction == drBottomToTop)
        painter.rotate(-90);
    // Each line a band of the font's size, the glyphs centred in it.
    const qreal ascent = metrics.ascent(), descent = metrics.descent();
    // The baseline's distance from the band's top: size 353 with ascent 320 and descent 80 gives
    // -23.5 + 320 = 296.5.
    const qreal lead = (size - (ascent + descent)) / 2 + ascent;
    QString text = op.Text;
    // The pair must go first; replacing the single return before it would turn one break into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qreal width = op.Rect.width();
    for (int i = 0; i < lines.size(); ++i) {
        const qreal advance = metrics.horizontalAdvance(lines[i]);
        // With width 2000 and advance 600, right alignment starts at 1350 and centring at 700. A
        // line longer than the box gets a negative start and sticks out.
        qreal x = 0;
        if (s.Align == taRight)
            x = width - advance - kTextEndGap;
        else if (s.Align == taCenter)
            x = (width - advance) / 2;
        painter.drawText(QPointF(x, i * size + lead), lines[i]);
    }
    painter.restore();
}

} // namespace zq
