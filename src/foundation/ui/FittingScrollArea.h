#pragma once
// A scroll area that asks for the whole size of what it holds, yet lets the form around it
// shrink: on a screen too small for the form the content scrolls and the form's buttons, kept
// outside the area, stay in sight.
#include <QScrollArea>

namespace zq {

class TFittingScrollArea : public QScrollArea
{
public:
    // Takes Content (resized with the area; no horizontal scrolling while it fits).
    explicit TFittingScrollArea(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace zq
