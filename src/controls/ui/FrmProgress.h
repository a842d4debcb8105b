#pragma once
// The progress window "処理中" of long jobs: a message, an animation, a bar with an optional outer
// step level and an optional abort button. It never blocks: the job runs on, moves the bar
// between its steps, reads Aborted and releases the window at the end.
#include "controls/ProgressState.h"
#include "controls/ui/BusyForm.h"

#include <QPointer>
#include <memory>

class QProgressBar;
class QPushButton;

namespace zq {

// A progress bar of the toolkit as the bar that a progress state or a job drives; a bar that is
// gone takes nothing.
class TProgressBarLink : public IProgressBar
{
public:
    explicit TProgressBarLink(QProgressBar *bar);
    int Minimum() const override;
    int Maximum() const override;
    int Position() const override;
    void SetMinimum(int value) override;
    void SetMaximum(int value) override;
    void SetPosition(int value) override;

private:
    QPointer<QProgressBar> m_bar;
};

class TFrmProgress : public TBusyForm
{
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget *owner = nullptr);
    ~TFrmProgress() override;

    QLabel *LblComment() const { return CommentLabel(); }
    QProgressBar *FrmProgressBar() const { return m_bar; }
    QPushButton *BtnAbort() const { return m_abort; }

    // Starts the animation, puts the bar at 0, clears Aborted, centres the window over Owner
    // (or on the work area) and shows it.
    void ShowProgress(QWidget *owner);
    // From now on the bar of another window moves instead of the own one; nullptr is ignored.
    void SetProgressBar(QProgressBar *bar);

    void SetStepMode(bool on) { m_state.SetStepMode(on); }
    bool StepMode() const { return m_state.StepMode(); }
    void SetMin(int value) { m_state.SetMin(value); }
    int GetMax() const { return m_state.GetMax(); }
    void SetMax(int value) { m_state.SetMax(value); }
    int GetPosition() const { return m_state.GetPosition(); }
    // Lets events run on about one call in ten while the window is abortable.
    void SetPosition(int value);
    void SetStepMin(int value) { m_state.SetStepMin(value); }
    void SetStepMax(int value) { m_state.SetStepMax(value); }
    int GetStepPosition() const { return m_state.GetStepPosition(); }
    void SetStepPosition(int value) { m_state.SetStepPosition(value); }
    // Shows (and enables) or cuts off the abort button row.
    void SetAbortable(bool on);
    bool Abortable() const { return m_state.Abortable(); }
    // While locked every change of a bound or a position is ignored.
    void SetLocked(bool on) { m_state.SetLocked(on); }
    bool Locked() const { return m_state.Locked(); }
    // The user confirmed the abort question.
    bool Aborted() const { return m_state.Aborted(); }

    // The abort button: asks "処理を中断しますか？" and, on Yes, marks the job aborted.
    void BtnAbortClick();

private:
    QProgressBar *m_bar;
    QPushButton *m_abort;
    std::unique_ptr<TProgressBarLink> m_ownBar;
    std::unique_ptr<TProgressBarLink> m_lentBar;
    TProgressState m_state;
};

} // namespace zq
