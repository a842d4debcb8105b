#pragma once
// The scroll box of the figure and object viewers: one container filling the box or sized by a
// scale (the longer side of the object 1024 pixels at 100 %), moved by dragging the figure with
// the left button and scrolled by the wheel.
#include "tablesheets/references/FigureScale.h"

#include <QPoint>
#include <QScrollArea>

namespace zq {

class TObjectContainer;
class TOLEContainerEx;

class TOLEView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TOLEView(QWidget *parent = nullptr);

    TOLEContainerEx *Container() const { return m_container; }
    // Both scroll bars to 0 and the container a copy of Source's content and display.
    void ShowCopy(TObjectContainer &source);
    // Under the busy cursor: kFitScale fills the box, any other scale sizes the container.
    void ApplyScale(int percent, TScaleRounding rounding);
    bool Dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TOLEContainerEx *m_container;
    bool m_dragging = false;
    QPoint m_press;
};

} // namespace zq
