#pragma once
// The figure viewer "図形参照": one figure at a chosen scale (or fitted to the window), dragged
// with the mouse and scrolled with the wheel; the scale is kept for every viewer of the run.
#include "foundation/ui/FormEx.h"
#include "tablesheets/references/FigureScale.h"
#include "tablesheets/references/ui/OLEView.h"

#include <QPoint>

class QActionGroup;
class QButtonGroup;
class QMenu;
class QScrollArea;
class QToolButton;

namespace zq {

class TOLEContainerEx;

class TFrmFIGView : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmFIGView(QWidget *owner);
    ~TFrmFIGView() override;

    void ShowViewer();
    // Shows a copy of Container's figure at the stored scale.
    void ShowFigure(TOLEContainerEx &container);
    void ClearFigure();
    void SetScale(int scale);
    int Scale() const { return m_scale; }
    // One step of the scale tool: 自動調整 → 50 → 100 → ... → 250 → 自動調整.
    void StepScale();
    TOLEContainerEx *Container() const { return m_container; }
    QScrollArea *View() const { return m_view; }
    static const QList<int> &Scales(); // 250, 200, 150, 100, 50, -1

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void ApplyScale();
    TOLEContainerEx *m_container = nullptr;
    TOLEView *m_view = nullptr;
    QActionGroup *m_menuScales = nullptr;
    QActionGroup *m_popupScales = nullptr;
    QButtonGroup *m_radioScales = nullptr;
    int m_scale = kFitScale;
    bool m_shown = false;
};

} // namespace zq
