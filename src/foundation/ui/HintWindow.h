#pragma once
// Hint windows with a show timer and a hide timer, and the hint of a highlighted menu item
// (the toolkit shows hints for widgets, not for menu entries).
#include <QLabel>
#include <QPointer>
#include <QTimer>

class QAction;

namespace zq {

class THintBase : public QLabel
{
public:
    explicit THintBase(QWidget *owner = nullptr);
    ~THintBase() override;

    // The application's delays: before a hint shows, and until it goes away.
    static int ApplicationHintPause();
    static int ApplicationHintHidePause();

    void SetDelays(int showDelay, int hideDelay);
    // Both timers start counting at the same moment.
    void StartTimers();
    // Takes the hint off the screen; a pending show is dropped with it, so a hint never outlives
    // its hide delay.
    void HideHint();
    void ReleaseHint();

    bool ShowTimerActive() const { return m_showTimer.isActive(); }
    bool HideTimerActive() const { return m_hideTimer.isActive(); }

protected:
    // The show timer's handler; the base only stops the timer.
    virtual void DoShowHint();

private:
    QTimer m_showTimer;
    QTimer m_hideTimer;
};

// Shows the hint text (status tip) of the menu entry that has just been highlighted, next to
// the mouse pointer.
class THintMenuItem : public THintBase
{
public:
    using THintBase::THintBase;
    // A highlighted entry, or none when the menu closes.
    void ShowFor(QAction *menuItem);

protected:
    void DoShowHint() override;

private:
    QPointer<QAction> m_item;
};

} // namespace zq
