/*
 * Shows how far a long job has come and lets the user ask it to stop, while the job keeps the
 * thread. Bounds and positions go into the progress state, which drives a bar link: the window's
 * own or one lent by another window. Moving the position now and then lets events run, and that is
 * how a click on the abort button arrives in the middle of the job. The click only sets a mark;
 * the job has to read it and end itself.
 */
#include "controls/ui/FrmProgress.h"

#include "controls/ui/Animate.h"
#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

namespace zq {

// A toolkit bar as the bar a progress window drives; positions are held inside its range as the
// platform's bars do.
TProgressBarLink::TProgressBarLink(QProgressBar *bar)
    : m_bar(bar)
{
}

int TProgressBarLink::Minimum() const
{
    return m_bar ? m_bar->minimum() : 0;
}

int TProgressBarLink::Maximum() const
{
    return m_bar ? m_bar->maximum() : 0;
}

int TProgressBarLink::Position() const
{
    return m_bar ? m_bar->value() : 0;
}

void TProgressBarLink::SetMinimum(int value)
{
    if (m_bar)
        m_bar->setMinimum(value);
}

void TProgressBarLink::SetMaximum(int value)
{
    if (m_bar)
        m_bar->setMaximum(value);
}

void TProgressBarLink::SetPosition(int value)
{
    // QProgressBar ignores a value outside its range, so without the clamp a position of 150 on a
    // 0 to 100 bar would leave it where it stood instead of filling it.
    if (m_bar)
        m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
}

// The own link is declared before the state, so it exists when the state is built on it and is
// destroyed after it.
TFrmProgress::TFrmProgress(QWidget *owner)
    : TBusyForm(owner, QStringLiteral("処理中"), QStringLiteral("処理中です。"),
                QStringLiteral("しばらくお待ち下さい。"), QStringLiteral("LblComment"))
    , m_bar(new QProgressBar(this))
    , m_abort(new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("中止"), this))
    , m_ownBar(std::make_unique<TProgressBarLink>(m_bar))
    , m_state(*m_ownBar)
{
    setObjectName(QStringLiteral("FrmProgress"));
    m_bar->setObjectName(QStringLiteral("FrmProgressBar"));
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(ScaleDpi(289));
    m_bar->setFixedHeight(ScaleDpi(12));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_abort->setObjectName(QStringLiteral("BtnAbort"));
    m_abort->setAutoDefault(false);
    m_abort->setMinimumSize(ScaleDpi(96), ScaleDpi(25));
    connect(m_abort, &QPushButton::clicked, this, &TFrmProgress::BtnAbortClick);
    Grid()->addWidget(m_bar, 2, 0, 1, 2);
    Grid()->addWidget(m_abort, 3, 0, 1, 2, Qt::AlignHCenter);
    Grid()->setRowMinimumHeight(2, ScaleDpi(24));
    SetAbortable(false);
}

TFrmProgress::~TFrmProgress() = default;

void TFrmProgress::ShowProgress(QWidget *owner)
{
    if (Animate()->HasClip())
        Animate()->SetActive(true);
    m_state.Restart();
    ShowOver(owner, TNoOwner::WorkArea);
}

void TFrmProgress::SetProgressBar(QProgressBar *bar)
{
    if (!bar)
        return;
    // This destroys the link lent before, so the state must be pointed at the new one directly
    // afterwards, with no bar movement in between.
    m_lentBar = std::make_unique<TProgressBarLink>(bar);
    m_state.SetProgressBar(m_lentBar.get());
}

void TFrmProgress::SetPosition(int value)
{
    // Event handlers, BtnAbortClick among them, can run inside this call, so a job should read
    // Aborted after it.
    if (m_state.SetPosition(value))
        QCoreApplication::processEvents();
}

void TFrmProgress::SetAbortable(bool on)
{
    m_state.SetAbortable(on);
    m_abort->setVisible(on);
    m_abort->setEnabled(on);
    adjustSize();
}

namespace {
// Takes the window off the top for the time of a question, so that the question shows above it.
class TNotOnTop
{
public:
    // A form without a native window has no handle yet; both ends of the guard then do nothing.
    explicit TNotOnTop(QWidget &form)
        : m_window(form.windowHandle())
    {
        if (m_window)
            m_window->setFlag(Qt::WindowStaysOnTopHint, false);
    }
    ~TNotOnTop()
    {
        if (m_window)
            m_window->setFlag(Qt::WindowStaysOnTopHint, true);
    }

private:
    QPointer<QWindow> m_window;
};
} // namespace

void TFrmProgress::BtnAbortClick()
{
    MsgAnswer answer;
    {
        // The block ends the guard as soon as the question is answered, so the window is on top
        // again before the answer is handled.
        TNotOnTop question(*this);
        answer = Messages().Show(MsgKind::Confirm, QStringLiteral("問い合わせ"),
                                 QStringLiteral("処理を中断しますか？"), MsgButtons::YesNo,
                                 MsgAnswer::No);
    }
    if (answer != MsgAnswer::Yes)
        return;
    LblMessage()->setText(QStringLiteral("中断しています。"));
    m_state.SetAborted();
    // One confirmation is enough; the disabled button cannot ask again while the job winds down.
    m_abort->setEnabled(false);
}

} // namespace zq
