// The progress and wait windows offscreen: their texts and look, step and lock cases on the
// window's bar, and the abort question answered by script while the job runs.
#include "controls/ui/FrmProgress.h"
#include "GuiEvents.h"
#include "ZqTest.h"
#include "controls/ui/Animate.h"
#include "controls/ui/FrmWait.h"
#include "foundation/Random.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace zq;

namespace {
// Drives the progress and wait windows as a job would: set the bounds, show the window, move the
// position, then read the labels and the bar back. The abort question goes to a scripted message
// service instead of a real box, and a fixed random source decides whether a position change lets
// queued events run. Both the random source and the message service are shared by the whole
// process, so the helpers that replace them undo this in their destructors, and their scope in a
// test matters.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Every draw of the random source gives the same number.
struct FixedRandom
{
    explicit FixedRandom(int value)
    {
        // The number is captured by value, so the source stays valid after the constructor
        // returns. The argument of the draw is ignored.
        SetRandomSource([value](int) { return value; });
    }
    // Puts back an empty source, not the one that was set before. Two of these must not be nested,
    // since the end of the inner one would also drop the outer one's number.
    ~FixedRandom() { SetRandomSource({}); }
};

// Answers the abort question and notes whether the window stayed on top meanwhile.
class QuestionWatcher : public zqtest::ScriptedMessages
{
public:
    // Has to be set before the question comes up; while it is null the window is noted as not on
    // top.
    QWidget *form = nullptr;
    std::vector<bool> onTopDuringQuestion;
    zq::MsgAnswer Show(zq::MsgKind kind, const QString &caption, const QString &text,
                       zq::MsgButtons buttons, zq::MsgAnswer defaultAnswer) override
    {
        // A widget has no window handle until its native window exists, so a missing handle is
        // noted as false too. The flag is read from the QWindow, which is what the platform sees,
        // and before the scripted answer is given.
        QWindow *w = form ? form->windowHandle() : nullptr;
        onTopDuringQuestion.push_back(w && w->flags().testFlag(Qt::WindowStaysOnTopHint));
        return ScriptedMessages::Show(kind, caption, text, buttons, defaultAnswer);
    }
};

// Swaps in a message service for the length of a scope. SetMessageService hands back the former
// service, which the destructor installs again; the new one is not owned and must outlive this
// object.
struct InstalledService
{
    explicit InstalledService(zq::IMessageService *s)
        : previous(SetMessageService(s))
    {
    }
    ~InstalledService() { SetMessageService(previous); }
    zq::IMessageService *previous;
};
} // namespace

TEST(FrmProgress, ShowsItsTextsOverItsOwnerWithoutBlocking)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TFrmProgress form(&owner);
    EXPECT_EQ(form.windowTitle(), S("処理中"));
    EXPECT_EQ(form.LblMessage()->text(), S("処理中です。"));
    EXPECT_EQ(form.LblComment()->text(), S("しばらくお待ち下さい。"));
    EXPECT_EQ(form.BtnAbort()->text(), S("中止"));
    EXPECT_FALSE(form.BtnAbort()->icon().isNull());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(form.Animate()->HasClip());
    EXPECT_FALSE(form.Animate()->Active());

    form.ShowProgress(&owner); // returns at once: the job goes on
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_TRUE(form.Animate()->Active());
    // Two pixels of slack, because centring windows of odd and even sizes rounds to whole pixels.
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - owner.frameGeometry().center().x()), 2);
    EXPECT_LE(std::abs(form.frameGeometry().center().y() - owner.frameGeometry().center().y()), 2);
    // QWidget::close returns false when the close event is refused, which leaves the window
    // visible.
    EXPECT_FALSE(form.close()); // the user cannot close it: the job releases it
    EXPECT_TRUE(form.isVisible());
}

TEST(FrmProgress, TheButtonRowComesAndGoesWithAbortable)
{
    TFrmProgress form;
    form.ShowProgress(nullptr);
    // Measured while the window is shown without the button, so that it can be compared with the
    // height after the row has come and gone.
    const int without = form.height();
    EXPECT_FALSE(form.BtnAbort()->isVisible());
    form.SetAbortable(true);
    EXPECT_TRUE(form.BtnAbort()->isVisible());
    EXPECT_TRUE(form.BtnAbort()->isEnabled());
    // The window has to grow for the row, not squeeze it in. Half a button height is enough to
    // prove that without fixing the margins of the layout.
    EXPECT_GT(form.height(), without + form.BtnAbort()->height() / 2);
    form.SetAbortable(false);
    EXPECT_EQ(form.height(), without);
}

TEST(FrmProgress, StepAndLockCasesOnTheWindowsBar)
{
    TFrmProgress form;
    QProgressBar *bar = form.FrmProgressBar();
    form.SetStepMode(true);
    form.SetStepMin(0);
    form.SetStepMax(4);
    form.ShowProgress(nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    // In step mode each step takes 1000 units of the bar, so 4 steps give 4000.
    EXPECT_EQ(bar->maximum(), 4000);
    EXPECT_EQ(bar->value(), 0);
    struct Case
    {
        // The bar shows step * 1000 plus the share of the inner range already done, cut to a whole
        // number. Step 1 with position 2 of 0 to 3 gives 1000 + 666 = 1666. Step 3 with position
        // 12 over a maximum of 10 counts as a full step and gives 4000, while position 5 at a
        // minimum of 5 adds nothing and gives 3000.
        int step, min, max, position, bar;
    };
    const Case cases[] = {
        {0, 0, 10, 5, 500}, {1, 0, 3, 0, 1000},   {1, 0, 3, 2, 1666},
        {2, 0, 8, 8, 3000}, {3, 5, 10, 12, 4000}, {3, 5, 10, 5, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bar);
        // The position comes last, so that the bar is checked with the step and both inner bounds
        // of the case in place.
        form.SetStepPosition(c.step);
        form.SetMin(c.min);
        form.SetMax(c.max);
        form.SetPosition(c.position);
        EXPECT_EQ(bar->value(), c.bar);
        EXPECT_EQ(bar->maximum(), 4000); // the inner bounds never touch the bar
    }
    // A nested job locks the window: what it sets is lost.
    form.SetLocked(true);
    // The state to survive is that of the last case: step 3, maximum 10 and the bar at 3000. If
    // one of these calls got through, a check after the unlocking would differ.
    form.SetStepPosition(0);
    form.SetMax(99);
    form.SetPosition(50);
    form.SetLocked(false);
    EXPECT_EQ(bar->value(), 3000);
    EXPECT_EQ(form.GetMax(), 10);
    EXPECT_EQ(form.GetStepPosition(), 3);

    // Another window's bar, once lent, is the one that moves.
    QProgressBar status;
    // A QProgressBar starts with 0 to 100 and ignores values outside its range; the 1000 expected
    // below fits only the wider range set here.
    status.setRange(0, 4000);
    form.SetProgressBar(&status);
    // Passing null does not take the lent bar away: the step change that follows still moves it.
    // The inner position is at its minimum of 5, so step 1 gives exactly 1000.
    form.SetProgressBar(nullptr);
    form.SetStepPosition(1);
    EXPECT_EQ(status.value(), 1000);
    EXPECT_EQ(bar->value(), 3000);
}

TEST(FrmProgress, TheAbortQuestionDecidesAndTheWindowStaysUntilReleased)
{
    struct Case
    {
        zq::MsgAnswer answer;
        bool aborted;
        const char *message;
    };
    const Case cases[] = {{zq::MsgAnswer::No, false, "処理中です。"},
                          {zq::MsgAnswer::Yes, true, "中断しています。"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aborted);
        TFrmProgress form;
        QuestionWatcher messages;
        messages.form = &form;
        messages.answers = {c.answer};
        // Declared after the script, so it is destroyed first and the former service is back
        // before the script goes away.
        InstalledService installed(&messages);
        form.SetMax(10);
        form.SetAbortable(true);
        form.ShowProgress(nullptr);
        form.BtnAbort()->click();
        // Stops the test here if no question came, because the checks below index the first entry.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, zq::MsgKind::Confirm);
        EXPECT_EQ(messages.shown[0].caption, S("問い合わせ"));
        EXPECT_EQ(messages.shown[0].text, S("処理を中断しますか？"));
        EXPECT_EQ(messages.shown[0].buttons, zq::MsgButtons::YesNo);
        // Off the top for the question, back on it afterwards.
        EXPECT_EQ(messages.onTopDuringQuestion, std::vector<bool>{false});
        EXPECT_TRUE(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // Only Yes sets the flag. It also greys the button, so the question cannot be asked twice,
        // and changes the message; No leaves all three as they were.
        EXPECT_EQ(form.Aborted(), c.aborted);
        EXPECT_EQ(form.BtnAbort()->isEnabled(), !c.aborted);
        EXPECT_EQ(form.LblMessage()->text(), S(c.message));
        EXPECT_TRUE(form.isVisible()); // the job releases it, never the window itself
        // The window still takes positions after an abort. Aborting is no more than a flag, and it
        // is up to the job to ask for it and stop.
        form.SetPosition(7);
        EXPECT_EQ(form.FrmProgressBar()->value(), 7);

        // Shown again: no abort, the bar at 0, the button as it was until made abortable again.
        form.ShowProgress(nullptr);
        EXPECT_FALSE(form.Aborted());
        EXPECT_EQ(form.FrmProgressBar()->value(), 0);
        EXPECT_EQ(form.BtnAbort()->isEnabled(), !c.aborted);
        form.SetAbortable(true);
        EXPECT_TRUE(form.BtnAbort()->isEnabled());
    }
}

TEST(FrmProgress, TheUserAbortsWhileTheJobRuns)
{
    TFrmProgress form;
    zqtest::MessageScript messages;
    messages->answers = {zq::MsgAnswer::Yes};
    form.SetMax(1000);
    form.SetAbortable(true);
    form.ShowProgress(nullptr);
    // The click arrives through the event loop, which runs only while the job lets it.
    QTimer::singleShot(0, form.BtnAbort(), &QPushButton::click);
    // A draw of 0 is the one that lets SetPosition run events, so the queued click is delivered
    // early in the loop and not by chance.
    FixedRandom pumpEveryTime(0);
    int done = 0;
    // The flag is asked before each item, so the job ends with the item during which the click
    // arrived.
    for (int item = 1; item <= 1000 && !form.Aborted(); ++item) {
        form.SetPosition(form.GetPosition() + 1);
        done = item;
    }
    EXPECT_TRUE(form.Aborted());
    EXPECT_LT(done, 1000);
    EXPECT_EQ(messages->shown.size(), 1u);
}

TEST(FrmProgress, EventsRunOnlyOnTheDrawsThatAllowIt)
{
    TFrmProgress form;
    form.SetMax(10);
    form.ShowProgress(nullptr);
    struct Case
    {
        bool abortable;
        int draw;
        bool ran;
    };
    // A draw of 3 holds the events back and a draw of 0 runs them, but only while the job is
    // abortable: in the last case the 0 has no effect.
    const Case cases[] = {{true, 3, false}, {true, 0, true}, {false, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draw);
        form.SetAbortable(c.abortable);
        bool ran = false;
        // A timer of 0 ms fires as soon as the event loop turns, so the flag tells whether
        // SetPosition processed events.
        QTimer::singleShot(0, &form, [&ran] { ran = true; });
        FixedRandom random(c.draw);
        form.SetPosition(5);
        EXPECT_EQ(ran, c.ran);
        QCoreApplication::processEvents(); // let the queued call go before it goes out of scope
    }
    bool ran = false;
    QTimer::singleShot(0, &form, [&ran] { ran = true; });
    form.Pause(); // the last state stays in view while events run
    EXPECT_TRUE(ran);
}

TEST(FrmWait, ShowsItsTextsAndAnimationWithoutBlocking)
{
    QWidget owner;
    owner.setGeometry(50, 50, 600, 400);
    owner.show();
    TFrmWait form(&owner);
    EXPECT_EQ(form.windowTitle(), S("ログイン"));
    EXPECT_EQ(form.LblMessage()->text(), S("データベースを開いています。"));
    EXPECT_EQ(form.LabelPleaseWait()->text(), S("しばらくお待ち下さい。"));
    // The animation already runs after construction, unlike that of the progress window, which
    // starts with ShowProgress.
    EXPECT_TRUE(form.Animate()->Active());
    form.ShowWait(&owner);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - owner.frameGeometry().center().x()), 2);
    bool ran = false;
    QTimer::singleShot(0, &form, [&ran] { ran = true; });
    form.Pause();
    EXPECT_TRUE(ran);
}

TEST(FrmWait, LongMessagesAndLargerFontsStayUnclipped)
{
    for (int points : {9, 14, 20}) {
        SCOPED_TRACE(points);
        for (bool progress : {false, true}) {
            // Both windows are handled through their common base. Only the call that shows them
            // differs by type, hence the casts below.
            std::unique_ptr<TBusyForm> form;
            if (progress)
                form = std::make_unique<TFrmProgress>();
            else
                form = std::make_unique<TFrmWait>();
            QFont font = form->font();
            font.setPointSize(points);
            // Font and text are set before the window is shown, so that its size has to be worked
            // out from them.
            form->setFont(font);
            form->LblMessage()->setText(
                S("体系ツリーを読み込んでいます。数量総括表と計算書の集計を行っています。"));
            if (auto *p = dynamic_cast<TFrmProgress *>(form.get()))
                p->ShowProgress(nullptr);
            else
                static_cast<TFrmWait *>(form.get())->ShowWait(nullptr);
            QLabel *label = form->LblMessage();
            // For a wrapping label heightForWidth tells the height its text needs at the present
            // width; anything lower would cut off the last line.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_LE(form->frameGeometry().width(), 1366);
            EXPECT_LE(form->frameGeometry().height(), 768);
            form->hide();
        }
    }
}
