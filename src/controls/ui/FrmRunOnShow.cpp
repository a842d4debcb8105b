/*
 * Runs a blocking job on the GUI thread behind a modal window. The first show event queues the
 * activation, which runs the job from the modal loop and then starts the timer that closes the
 * dialog. While the job runs no normal painting takes place, so the message and the bar repaint
 * themselves directly. An exception of the job becomes the failed state and an error text, and the
 * modal result is the same as after success, so callers have to ask Failed.
 */
#include "controls/ui/FrmRunOnShow.h"

#include "controls/ui/Animate.h"
#include "controls/ui/BusyForm.h"
#include "controls/ui/ControlsResources.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQTypes.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace zq {

namespace {
// The busy cursor for the time of the job; nothing below may change it meanwhile.
class TBusyCursor
{
public:
    TBusyCursor()
    {
        // The shape is set before changes are suppressed, and the destructor lifts the suppression
        // before it sets the arrow; the other way round these calls would fall under the
        // suppression themselves.
        SetMouseCursor(Qt::WaitCursor);
        SuppressMouseCursor(true);
    }
    ~TBusyCursor()
    {
        SuppressMouseCursor(false);
        SetMouseCursor(Qt::ArrowCursor);
    }
};
} // namespace

TFrmRunOnShow::TFrmRunOnShow(QWidget *owner, const QString &caption, const QString &pleaseWait)
    : TFormEx(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_animate(new TAnimate(this))
    , m_message(CentredLabel(this, QStringLiteral("LblMessage"), QString(), ScaleDpi(320)))
    , m_pleaseWait(CentredLabel(this, QStringLiteral("LblPleaseWait"), pleaseWait, ScaleDpi(320)))
    , m_bar(new QProgressBar(this))
    , m_exitTimer(new QTimer(this))
{
    InitControlsResources();
    setWindowTitle(caption);
    m_animate->setObjectName(QStringLiteral("Animate"));
    m_animate->setFixedSize(ScaleDpi(48), ScaleDpi(48));
    if (ResourceExists(QStringLiteral("avFINDFILE"), QStringLiteral("AVI")))
        m_animate->LoadClip(QStringLiteral(":/AVI/avFINDFILE"));
    // The please-wait line stays whole in a larger font; two lines are kept for the message so
    // that the dialog does not jump while names of different length pass.
    const QFontMetrics metrics = m_pleaseWait->fontMetrics();
    // At normal scale a please-wait text 350 pixels wide gives 358, while a short one stays at
    // 320.
    const int width = std::max(ScaleDpi(320), metrics.horizontalAdvance(pleaseWait) + ScaleDpi(8));
    m_pleaseWait->setMinimumWidth(width);
    m_message->setMinimumWidth(width);
    m_message->setMinimumHeight(2 * metrics.lineSpacing());
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(ScaleDpi(14));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_exitTimer->setObjectName(QStringLiteral("ExitTimer"));
    m_exitTimer->setInterval(500);
    m_exitTimer->setSingleShot(true);
    connect(m_exitTimer, &QTimer::timeout, this, [this] { done(QDialog::Accepted); });

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(ScaleDpi(16), ScaleDpi(16), ScaleDpi(16), ScaleDpi(14));
    grid->setHorizontalSpacing(ScaleDpi(10));
    grid->setVerticalSpacing(ScaleDpi(8));
    grid->addWidget(m_animate, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_message, 0, 1);
    grid->addWidget(m_pleaseWait, 1, 1);
    grid->addWidget(m_bar, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The layout holds the window at its size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

TFrmRunOnShow::~TFrmRunOnShow() = default;

int TFrmRunOnShow::ShowModalOver(QWidget *owner)
{
    // There is no event loop or timer on this path; the job has ended, well or not, when the call
    // returns.
    if (!QGuiApplication::primaryScreen()) {
        RunOnce();
        return QDialog::Accepted;
    }
    setModal(true);
    adjustSize();
    CenterOnOwner(owner);
    return ShowModalForm();
}

void TFrmRunOnShow::SetMessage(const QString &text)
{
    m_message->setText(text);
    // The job keeps the event loop busy, so an update request would wait until its end; repaint
    // draws now.
    if (m_message->isVisible())
        m_message->repaint();
}

void TFrmRunOnShow::SetPosition(int position)
{
    if (m_bar->value() == position)
        return;
    m_bar->setValue(position);
    if (m_bar->isVisible())
        m_bar->repaint();
}

int TFrmRunOnShow::Position() const
{
    return m_bar->value();
}

void TFrmRunOnShow::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (m_animate->HasClip())
        m_animate->SetActive(true);
    // A window hidden and shown again gets another show event, which may restart the animation but
    // must not queue the job again.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // Once the window is on screen.
    QTimer::singleShot(0, this, &TFrmRunOnShow::FormActivate);
}

void TFrmRunOnShow::FormActivate()
{
    RunOnce();
    // The window stays until the timer fires, also after a failure.
    m_exitTimer->start();
}

void TFrmRunOnShow::RunOnce()
{
    if (m_hasRun)
        return;
    // Set before the job starts, so an activation arriving while Execute lets events run finds it
    // done and returns.
    m_hasRun = true;
    EnableCloseCommand(false);
    try {
        // The cursor object lives inside the try block, so an exception restores the arrow before
        // a handler runs and before the error is shown.
        TBusyCursor cursor;
        Execute();
    } catch (const EZQError &e) {
        m_failed = true;
        m_error = e.Message();
    } catch (const std::exception &e) {
        m_failed = true;
        m_error = QString::fromUtf8(e.what());
    }
    m_animate->SetActive(false);
    if (Failed())
        ShowError(m_error);
}

} // namespace zq
