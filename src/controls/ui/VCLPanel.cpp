/*
 * Draws and drives three small widgets. The link label keeps its address apart from the caption,
 * turns blue and underlined under the mouse, and on a left release passes the address to OpenUrl
 * once IsWebAddress accepts it. The ruler derives its ticks from the width of one character and
 * paints them with a mark between two neighbouring ticks. The last panel turns its hide event into
 * a signal.
 */
#include "VCLPanel.h"

#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

namespace zq {

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The host test turns down a text such as "http:", which has a web scheme but leads nowhere.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// ---- link

TPanelURL::TPanelURL(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    SetHot(false);
}

void TPanelURL::SetURL(const QString &value)
{
    m_url = value;
    setText(value);
    // The extra X leaves one character of room after the text.
    setFixedWidth(fontMetrics().horizontalAdvance(value + QLatin1Char('X')));
}

bool TPanelURL::OpenLink()
{
    const QString address = (m_url.isEmpty() ? text() : m_url).trimmed();
    // StrictMode makes a malformed address invalid instead of repairing it, so it ends in the
    // warning below.
    const QUrl url(address, QUrl::StrictMode);
    if (!IsWebAddress(url)) {
        ShowWarning(QStringLiteral("このリンクは開けません。http または https "
                                   "で始まるアドレスだけを開きます。\n%1")
                        .arg(address));
        return false;
    }
    return OpenUrl(url);
}

void TPanelURL::SetHot(bool hot)
{
    QFont f = font();
    f.setUnderline(hot);
    setFont(f);
    QPalette pal = palette();
    // A fresh QPalette holds the application's colours, which is how leaving takes the blue back.
    pal.setColor(QPalette::WindowText,
                 hot ? QColor(Qt::blue) : QPalette().color(QPalette::WindowText));
    setPalette(pal);
}

void TPanelURL::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    SetHot(true);
}

void TPanelURL::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    SetHot(false);
}

void TPanelURL::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The label keeps getting the mouse while the button is held, so releasing outside it calls
    // the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenLink();
}

// ---- ruler

TPanelRuler::TPanelRuler(QWidget *parent)
    : QFrame(parent)
{
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSizeF(font().pointSizeF());
    setFont(f);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setFixedHeight(RulerHeight());
}

int TPanelRuler::RulerHeight() const
{
    // Points become pixels at 72 to the inch: 9 points at 96 dpi give 12 + 8 = 20.
    return int(font().pointSizeF() * logicalDpiY() / 72.0) + 8;
}

QSize TPanelRuler::sizeHint() const
{
    return QSize(400, RulerHeight());
}

void TPanelRuler::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setFixedHeight(RulerHeight());
}

void TPanelRuler::SetCursorX(int value)
{
    m_cursorX = value;
    update();
}

QList<int> TPanelRuler::TickPositions() const
{
    QList<int> ticks;
    // At least 1, or the loop would never advance. Step 8, bevel 1 and width 30 give the ticks 1,
    // 9, 17 and 25.
    const int step = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('T')));
    const int bevel = frameWidth();
    for (int x = bevel; x <= width() - bevel; x += step)
        ticks << x;
    return ticks;
}

void TPanelRuler::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const int h = height();
    const QList<int> ticks = TickPositions();
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    p.setFont(small);
    p.setPen(Qt::gray);
    for (int i = 0; i < ticks.size(); ++i) {
        const int x = ticks[i];
        // A smaller start makes a longer line: at h = 20, tick 10 starts at 5, tick 5 at 10 and
        // tick 3 at 15.
        const int from = i % 10 == 0 ? h / 4 : i % 5 == 0 ? h / 2 : h * 3 / 4;
        p.drawLine(x, from, x, h);
        if (i % 10 == 0 && i > 0)
            p.drawText(QRect(x - 40, 2, 38, h), Qt::AlignRight | Qt::AlignTop, QString::number(i));
    }
    p.drawLine(0, h - 1, width(), h - 1);
    // Character 1 lies between ticks 0 and 1, so 0 and values past the last tick draw no mark
    // either.
    if (m_cursorX >= 1 && m_cursorX < ticks.size()) {
        const int left = ticks[m_cursorX - 1] + 2, right = ticks[m_cursorX] - 1;
        p.fillRect(QRect(QPoint(left, h / 2 - 2), QPoint(right, h - 2)), Qt::black);
    }
}

// ---- panel reporting hide

TPanelEx::TPanelEx(QWidget *parent)
    : QFrame(parent)
{
}

void TPanelEx::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT OnHide();
}

} // namespace zq
