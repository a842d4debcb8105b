/*
 * Carries a revision command through one dialog with three states: Confirm, Running and Finished.
 * The OK button starts the job that a derived class supplies in Run, and the job reports back
 * through Start and Step. Finish then turns the outcome into a text and a result code that both
 * the check button and the window's close return. The state moves forward only, so one dialog runs
 * its job at most once.
 */
#include "revisions/ui/FrmRevisionRun.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "foundation/ZQTypes.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zq {

namespace {

QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const char *icon, const QString &text)
{
    auto *button = new QPushButton(ControlsIcon(QLatin1String(icon)), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TFrmRevisionRun::TFrmRevisionRun(QWidget *owner, const TTexts &texts)
    : TFormEx(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
    , m_texts(texts)
    , m_label1(Label(this, "Label1", QStringLiteral("元に戻すことはできません。")))
    , m_msgCount(Label(this, "MsgCount", QString()))
    , m_label2(Label(this, "Label2", texts.Question))
    , m_exec(new QGroupBox(QStringLiteral("ただ今実行中..."), this))
    , m_bar(new QProgressBar(m_exec))
    , m_buttons(new QWidget(this))
    , m_ok(Button(m_buttons, "BtnOK", "mark-done", texts.OkCaption))
    , m_cancel(Button(m_buttons, "BtnCancel", "abort", QStringLiteral("キャンセル")))
    , m_end(new QGroupBox(texts.Finished, this))
    , m_info(Label(m_end, "MsgInfo", QString()))
    , m_check(Button(m_end, "BtnChk", "mark-done", QStringLiteral("確　認")))
{
    setWindowTitle(texts.Caption);
    QFont bold = m_label1->font();
    bold.setBold(true);
    m_label1->setFont(bold);
    m_exec->setObjectName(QStringLiteral("ExecPanel"));
    m_end->setObjectName(QStringLiteral("EndPanel"));
    m_buttons->setObjectName(QStringLiteral("PnlBtns"));
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    // A range of 0 to 0 would make the bar show an endless busy animation, so it starts with a
    // maximum of 1.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);

    auto *exec = new QVBoxLayout(m_exec);
    exec->addWidget(Label(m_exec, "Label3", QStringLiteral("キャンセルはできません。")));
    exec->addWidget(
        Label(m_exec, "Label4", QStringLiteral("完了するまで、しばらくお待ちください。")));
    exec->addWidget(m_bar);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *end = new QVBoxLayout(m_end);
    end->addWidget(m_info);
    end->addWidget(m_check, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ScaleDpi(16), ScaleDpi(14), ScaleDpi(16), ScaleDpi(14));
    layout->setSpacing(ScaleDpi(8));
    layout->addWidget(m_label1);
    layout->addWidget(m_msgCount);
    layout->addWidget(m_label2);
    layout->addWidget(m_exec);
    layout->addWidget(m_buttons);
    layout->addWidget(m_end);
    // The window follows its contents' size hint, so it resizes by itself when the panels below
    // are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_exec->hide();
    m_end->hide();
    // The fixed texts stay on one line whatever the font; the result may wrap (it can carry an
    // error message), within the same width.
    const QFontMetrics metrics = fontMetrics();
    int width = ScaleDpi(320);
    // The widest of these texts plus a margin sets the width, with a floor of 320 scaled pixels.
    // The texts that appear later are measured now, so the width does not jump between the states.
    for (const QString &text :
         {texts.Question, texts.Finished, texts.Succeeded, texts.NotRun, texts.Failed,
          QStringLiteral("完了するまで、しばらくお待ちください。"),
          QStringLiteral("変更回数を９９回目にします。")})
        width = std::max(width, metrics.horizontalAdvance(text) + ScaleDpi(40));
    // Label switched wrapping on for each label; here it stays on for the result text alone.
    for (QLabel *label : findChildren<QLabel *>()) {
        label->setWordWrap(label == m_info);
        label->setMinimumWidth(width);
    }
    m_ok->setDefault(true);

    connect(m_ok, &QPushButton::clicked, this, &TFrmRevisionRun::BtnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The result is read when the button is clicked, not when it is connected, so it is the one
    // Finish has set.
    connect(m_check, &QPushButton::clicked, this, [this] { done(m_result); });
}

TFrmRevisionRun::~TFrmRevisionRun() = default;

int TFrmRevisionRun::ShowModalOver(QWidget *owner)
{
    setModal(true);
    adjustSize();
    CenterOnOwner(owner);
    return ShowModalForm();
}

void TFrmRevisionRun::BtnOKClick()
{
    // Step handles events during the run, and this method is public, so a second call must not
    // start the job again.
    if (m_state != TState::Confirm)
        return;
    m_state = TState::Running;
    SetMouseCursor(Qt::WaitCursor);
    EnableCloseCommand(false);
    m_buttons->hide();
    m_exec->show();
    QString info;
    bool succeeded = false;
    try {
        // A job that declines to run returns another value instead of throwing. It gets its own
        // text but, like a failure, does not count as success.
        succeeded = Run(this) == TRevisionRun::Done;
        info = succeeded ? m_texts.Succeeded : m_texts.NotRun;
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        // The state is still Running while this message is open, so the dialog cannot be closed
        // before Finish has set the result.
        ShowError(message);
        info = m_texts.Failed + u'\n' + message;
    }
    Finish(info, succeeded);
}

void TFrmRevisionRun::Finish(const QString &info, bool succeeded)
{
    // Success gives 1; a job that failed or did not run gives 3, which differs from the 0 of a
    // cancelled confirmation.
    m_result = succeeded ? QDialog::Accepted : kAbort;
    m_info->setText(info);
    m_exec->hide();
    m_end->show();
    m_state = TState::Finished;
    EnableCloseCommand(true);
    SetMouseCursor(Qt::ArrowCursor);
    raise();
    activateWindow();
    // The OK button is hidden by now, so Enter has to go to the check button.
    m_check->setDefault(true);
    m_check->setFocus();
}

void TFrmRevisionRun::reject()
{
    // Nothing stops the run; once it has ended, closing the window tells the caller what the
    // button would, so a design that was changed is always reloaded.
    if (m_state == TState::Running)
        return;
    // Before the run this gives 0. Afterwards it gives 1 or 3, exactly as the check button does.
    done(m_state == TState::Finished ? m_result : int(QDialog::Rejected));
}

void TFrmRevisionRun::SetMenuIcon(int index)
{
    const QList<QIcon> &images = ResImages(TResImageList::ImgMenu);
    if (images.size() > index)
        setWindowIcon(images.at(index));
}

void TFrmRevisionRun::Start(int maximum)
{
    // A job with nothing to count may pass 0, which becomes a range of 0 to 1 and keeps the bar
    // still.
    m_bar->setRange(0, std::max(1, maximum));
    m_bar->setValue(0);
}

void TFrmRevisionRun::Step()
{
    // QProgressBar ignores a value outside its range, so steps beyond the maximum leave the bar
    // where it is.
    m_bar->setValue(m_bar->value() + 1);
    QCoreApplication::processEvents();
}

} // namespace zq
