/*
 * Shows a text label in a tooltip-style window after a delay and takes it away after a longer one.
 * Two single-shot timers drive it: the first calls the virtual DoShowHint, the second HideHint.
 * For menus, ShowFor stores the entry and starts both, and the status tip is read only when the
 * hint appears.
 */
#include "HintWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QStyle>
#include <QToolTip>

namespace zq {

THintBase::THintBase(QWidget *owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setContentsMargins(2, 1, 2, 1);
    m_showTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    m_showTimer.setInterval(ApplicationHintPause());
    m_hideTimer.setInterval(ApplicationHintHidePause());
    QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { DoShowHint(); });
    QObject::connect(&m_hideTimer, &QTimer::timeout, this, &THintBase::HideHint);
}

THintBase::~THintBase()
{
    ReleaseHint();
}

int THintBase::ApplicationHintPause()
{
    return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

int THintBase::ApplicationHintHidePause()
{
    return 10000;
}

void THintBase::SetDelays(int showDelay, int hideDelay)
{
    m_showTimer.setInterval(showDelay);
    m_hideTimer.setInterval(hideDelay);
}

void THintBase::StartTimers()
{
    // The hide delay includes the wait: SetDelays(500, 3000) leaves the hint visible for about
    // 2500 ms.
    m_showTimer.start();
    m_hideTimer.start();
}

void THintBase::HideHint()
{
    m_showTimer.stop();
    m_hideTimer.stop();
    hide();
}

void THintBase::ReleaseHint()
{
    HideHint();
}

void THintBase::DoShowHint()
{
    m_showTimer.stop();
}

void THintMenuItem::ShowFor(QAction *menuItem)
{
    // Cancels the previous entry's pending hint, so each entry waits its full delay.
    HideHint();
    if (menuItem && !menuItem->statusTip().isEmpty()) {
        m_item = menuItem;
        StartTimers();
    } else {
        m_item = nullptr;
    }
}

void THintMenuItem::DoShowHint()
{
    // Null if the action was destroyed during the wait.
    if (m_item) {
        const QString text = m_item->statusTip();
        const QFontMetrics metrics(font());
        const QPoint at = QCursor::pos();
        setText(text);
        // The extra 6 and 4 hold margins plus a one-pixel frame: 2*(2+1) and 2*(1+1).
        setGeometry(at.x() + 16, at.y() + 16, metrics.horizontalAdvance(text) + 6,
                    metrics.height() + 4);
        show();
    }
    THintBase::DoShowHint();
}

} // namespace zq
