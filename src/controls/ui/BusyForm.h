#pragma once
// What the progress and wait windows share: a small top-most window without close box, shown
// without blocking over the job's window, with an animation and two centred lines of text, and
// a short pause that lets its last state be seen.
#include "foundation/ui/FormEx.h"

class QGridLayout;
class QLabel;

namespace zq {

class TAnimate;

// A word-wrapped, centred label of at least Width pixels.
QLabel *CentredLabel(QWidget *parent, const QString &name, const QString &text, int width);

class TBusyForm : public TFormEx
{
    Q_OBJECT
public:
    TAnimate *Animate() const { return m_animate; }
    QLabel *LblMessage() const { return m_message; }

    // While the window is shown, lets events run for 300 ms.
    void Pause();

protected:
    TBusyForm(QWidget *owner, const QString &caption, const QString &message,
              const QString &comment, const QString &commentName);
    QLabel *CommentLabel() const { return m_comment; }
    QGridLayout *Grid() const { return m_grid; }
    // Centred over Owner, or with none on the work area of its monitor (or on the screen);
    // shown without blocking, then events run once.
    enum class TNoOwner { WorkArea, Screen };
    void ShowOver(QWidget *owner, TNoOwner place);

private:
    TAnimate *m_animate;
    QLabel *m_message;
    QLabel *m_comment;
    QGridLayout *m_grid;
};

} // namespace zq
