/*
 * Draws a check box by hand and keeps its state as text, "1" or "0", next to a matching flag.
 * Space and a completed left click both go through Click, which toggles by way of SetChecked and
 * SetText, so every toggle passes the same normalising step. Painting reads the flag, the colours
 * and the contents margins, which double as the frame width.
 */
#include "controls/ui/CheckBoxCell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace zq {

TCheckBoxCell::TCheckBoxCell(QWidget *parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::Base))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to cover every pixel: the frame fills
    // the margins and the client fill does the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContentsMargins(2, 2, 2, 2);
    resize(16, 16);
}

void TCheckBoxCell::SetChecked(bool value)
{
    SetText(value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCheckBoxCell::SetText(const QString &text)
{
    // Anything but "1", an empty text included, is stored as "0"; the signal goes out only when
    // the stored text differs.
    const QString stored = text == u"1" ? text : QStringLiteral("0");
    m_checked = stored == u"1";
    if (stored != m_text) {
        m_text = stored;
        Q_EMIT OnTextChanged(m_text);
    }
    update();
}

void TCheckBoxCell::SetCheckColor(const QColor &value)
{
    m_checkColor = value;
    update();
}

void TCheckBoxCell::SetColor(const QColor &value)
{
    m_color = value;
    update();
}

void TCheckBoxCell::SetCtl3D(bool value)
{
    m_ctl3D = value;
    // The margins must match the frame paintEvent draws: a 16 by 16 box keeps a 12 by 12 client
    // with the 3D panel and 14 by 14 with the flat line.
    setContentsMargins(value ? 2 : 1, value ? 2 : 1, value ? 2 : 1, value ? 2 : 1);
    update();
}

void TCheckBoxCell::Click()
{
    // The state changes first, so OnClick handlers already see the new value.
    SetChecked(!m_checked);
    Q_EMIT OnClick();
}

std::array<QPoint, 6> TCheckBoxCell::CheckMarkPoints(const QRect &rect)
{
    // Halves truncated toward zero, so a 15-pixel box has its centre at 7.
    const int cx = rect.x() + rect.width() / 2;
    const int cy = rect.y() + rect.height() / 2;
    // For a 12 by 12 client at (2, 2) the centre is (8, 8), and the outline runs (4, 6), (6, 8),
    // (10, 4), (11, 5), (6, 10), (4, 8).
    return {QPoint(cx - 4, cy - 2), QPoint(cx - 2, cy),     QPoint(cx + 2, cy - 4),
            QPoint(cx + 3, cy - 3), QPoint(cx - 2, cy + 2), QPoint(cx - 4, cy)};
}

void TCheckBoxCell::DrawCheckMark(QPainter &painter, const QRect &rect)
{
    const std::array<QPoint, 6> points = CheckMarkPoints(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawPolygon(points.data(), int(points.size()));
    painter.restore();
}

void TCheckBoxCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = contentsRect();
    if (m_ctl3D)
        qDrawWinPanel(&painter, rect(), palette(), true);
    else
        painter.fillRect(rect(), palette().color(QPalette::WindowText));
    painter.fillRect(client, m_color);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the
        // shrink by one.
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }
    if (m_checked) {
        const QColor mark = isEnabled() ? m_checkColor : palette().color(QPalette::Button);
        painter.setPen(mark);
        painter.setBrush(mark);
        DrawCheckMark(painter, client);
    }
}

void TCheckBoxCell::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    // Listeners hear of the key before the box acts on it.
    Q_EMIT OnKeyDown(key, event->modifiers());
    if (key == Qt::Key_Space) {
        Click();
        event->accept();
        return;
    }
    switch (key) {
    case 0:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept(); // arrows are the box's own keys, not focus moves
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TCheckBoxCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        setFocus(Qt::MouseFocusReason);
    }
}

void TCheckBoxCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only after a press that began here, and dragging off the box before letting
    // go cancels the click.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        Click();
}

void TCheckBoxCell::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TCheckBoxCell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace zq
