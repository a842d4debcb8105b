/*
 * Shows a figure in a scroll area, either fitted to the view or at a percentage of its natural
 * size, and lets the user move it by dragging or with the wheel. ShowCopy brings in the figure and
 * ApplyScale decides the size of the container that draws it. A percentage size is worked out from
 * the figure held at that moment, so ApplyScale has to be called again after ShowCopy brings a
 * figure of another size. Mouse input is caught by an event filter on the container and the
 * viewport.
 */
#include "tablesheets/references/ui/OLEView.h"

#include "controls/ui/OLEContainerEx.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

namespace zq {

TOLEView::TOLEView(QWidget *parent)
    : QScrollArea(parent)
    , m_container(new TOLEContainerEx)
{
    setBackgroundRole(QPalette::Base);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    m_container->SetSizeMode(TSizeMode::smScale);
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->setAutoFillBackground(true);
    m_container->setPalette(QPalette(Qt::white));
    // The scroll area takes ownership of the container here, which is why it is created without a
    // parent.
    setWidget(m_container);
    setWidgetResizable(true);
    m_container->installEventFilter(this);
    viewport()->installEventFilter(this);
}

void TOLEView::ShowCopy(TObjectContainer &source)
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_container->AssignFrom(source);
}

void TOLEView::ApplyScale(int percent, TScaleRounding rounding)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (percent == kFitScale) {
        setWidgetResizable(true);
        return;
    }
    // This must come before the resize below, as a resizable widget would be stretched back to the
    // viewport. A size that is not valid shrinks the container to nothing.
    setWidgetResizable(false);
    TOLEInfo &info = m_container->GetInfo();
    const QSize size =
        ScaledFigureSize(QSize(info.NaturalWidth, info.NaturalHeight), percent, rounding);
    m_container->resize(size.isValid() ? size : QSize(0, 0));
}

bool TOLEView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_container && watched != viewport())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton && watched == m_container) {
            m_dragging = true;
            m_press = e->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_dragging && (e->buttons() & Qt::LeftButton) && watched == m_container) {
            const QPoint at = e->position().toPoint();
            QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
            // The press point is in the container's own coordinates and is not updated during the
            // drag, because the container moves along with the scrolling. Pressed at x 100 and
            // moved to 90, the bar advances by 10 and the container shifts left by 10, so the
            // pointer is over x 100 again.
            if (at.x() != m_press.x())
                h->setValue(h->value() + m_press.x() - at.x());
            if (at.y() != m_press.y())
                v->setValue(v->value() + m_press.y() - at.y());
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        QScrollBar *v = verticalScrollBar();
        // A usual wheel notch of 120 moves the view by 12 pixels, upwards when the wheel turns
        // away from the user. Returning true keeps the scroll area from scrolling a second time
        // for the same event.
        v->setValue(v->value() - e->angleDelta().y() / 10);
        return true;
    }
    default:
        break;
    }
    // The scroll area follows its widget's size here.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace zq
