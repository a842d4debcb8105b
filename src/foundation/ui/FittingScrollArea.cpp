#include "foundation/ui/FittingScrollArea.h"

#include <QEvent>
#include <QScrollBar>

namespace zq {

TFittingScrollArea::TFittingScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
    // The content's rows come and go with the form's mode: the area asks again each time.
    content->installEventFilter(this);
}

QSize TFittingScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return content->sizeHint().expandedTo(content->minimumSizeHint()) + QSize(frame, frame);
}

QSize TFittingScrollArea::minimumSizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    // As wide as the content needs (with room for the vertical bar), a few lines high.
    const int frame = 2 * frameWidth();
    return {content->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + frame,
            fontMetrics().lineSpacing() * 6 + frame};
}

bool TFittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace zq
