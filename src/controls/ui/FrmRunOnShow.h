#pragma once
// A modal "please wait" dialog that runs its job once, on its first activation, and closes
// itself through a 500 ms timer afterwards, also after a failure. There is no cancel: the Close
// command is greyed and the window has no border icons.
#include "foundation/ui/FormEx.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace zq {

class TAnimate;

class TFrmRunOnShow : public TFormEx
{
    Q_OBJECT
public:
    ~TFrmRunOnShow() override;

    // Centred over Owner and shown modally; the job runs inside this call. Without a screen the
    // job runs at once, with no window.
    int ShowModalOver(QWidget *owner);

    QLabel *LblMessage() const { return m_message; }
    QLabel *LblPleaseWait() const { return m_pleaseWait; }
    TAnimate *Animate() const { return m_animate; }
    QProgressBar *ProgressBar() const { return m_bar; }
    QTimer *ExitTimer() const { return m_exitTimer; }

    // The job has run (once, whatever the number of activations).
    bool HasRun() const { return m_hasRun; }
    // The job ended with an exception; its message was shown to the user.
    bool Failed() const { return m_failed; }
    QString ErrorMessage() const { return m_error; }

    // Shows a text in LblMessage at once.
    void SetMessage(const QString &text);
    // Moves the bar; repaints only when the position changes.
    void SetPosition(int position);
    int Position() const;

protected:
    TFrmRunOnShow(QWidget *owner, const QString &caption, const QString &pleaseWait);
    // The job; an exception ends it and is shown to the user.
    virtual void Execute() = 0;
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void RunOnce();

    TAnimate *m_animate;
    QLabel *m_message;
    QLabel *m_pleaseWait;
    QProgressBar *m_bar;
    QTimer *m_exitTimer;
    bool m_firstActivation = true;
    bool m_hasRun = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace zq
