/*
 * Paints an SVG clip fitted to the widget and, while active, redraws whenever the renderer asks
 * for a new frame. SetActive alone makes and breaks that connection, and LoadClip runs it again
 * for each new renderer.
 */
#include "controls/ui/Animate.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zq {

TAnimate::TAnimate(QWidget *parent)
    : QWidget(parent)
{
}

TAnimate::~TAnimate() = default;

bool TAnimate::LoadClip(const QString &path)
{
    delete m_clip;
    m_clip = new QSvgRenderer(path, this);
    if (!m_clip->isValid()) {
        delete m_clip;
        m_clip = nullptr;
    }
    // The flag may have been set before any clip existed, so it is applied again here.
    SetActive(m_active);
    update();
    return m_clip != nullptr;
}

bool TAnimate::HasClip() const
{
    return m_clip != nullptr;
}

void TAnimate::SetActive(bool active)
{
    m_active = active;
    if (!m_clip)
        return;
    disconnect(m_clip, nullptr, this, nullptr);
    if (active) {
        connect(m_clip, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
    } else {
        m_clip->setCurrentFrame(0);
        update();
    }
}

QSize TAnimate::sizeHint() const
{
    return m_clip ? m_clip->defaultSize() : QSize(48, 48);
}

void TAnimate::paintEvent(QPaintEvent *)
{
    if (!m_clip)
        return;
    QPainter painter(this);
    QSizeF size = m_clip->defaultSize();
    // A 48 by 48 clip in a 100 by 60 widget becomes 60 by 60, drawn from (20, 0).
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    m_clip->render(&painter, target);
}

} // namespace zq
