// The run-on-show dialog offscreen: the job runs once on the first activation, with the Close
// command greyed and the cursor locked, and the timer closes the dialog also after a failure.
#include "controls/ui/FrmRunOnShow.h"
#include "ZqTest.h"
#include "controls/ui/Animate.h"
#include "foundation/Graphics.h"
#include "foundation/ZQTypes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace zq;

namespace {
// Runs the dialog through a subclass whose Execute calls a job given by the test. ShowModalOver
// returns only after the job has run and the exit timer has closed the dialog, so whatever holds
// just during the job is noted inside Execute and checked afterwards. An exception from the job
// ends up in Failed, ErrorMessage and a scripted error message, and the dialog still closes as
// accepted.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class TFrmJob : public TFrmRunOnShow
{
public:
    explicit TFrmJob(QWidget *owner, std::function<void(TFrmJob &)> job)
        : TFrmRunOnShow(owner, S("ジョブ"), S("しばらくお待ち下さい。"))
        , m_job(std::move(job))
    {
    }
    int runs = 0;
    // These three start with the opposite of what the test expects, so a job that never ran cannot
    // pass.
    bool closeEnabledInRun = true;
    bool cursorLockedInRun = false;
    bool visibleInRun = false;

protected:
    void Execute() override
    {
        // Counted before the job is called, so that a job that throws is counted too.
        ++runs;
        closeEnabledInRun = CloseCommandEnabled();
        cursorLockedInRun = MouseCursorSuppressed();
        visibleInRun = isVisible();
        m_job(*this);
    }

private:
    std::function<void(TFrmJob &)> m_job;
};
} // namespace

TEST(FrmRunOnShow, RunsOnceWhenShownThenClosesByItsTimer)
{
    zqtest::MessageScript messages;
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TFrmJob form(&owner, [](TFrmJob &f) {
        f.SetMessage(S("第1工種"));
        f.SetPosition(40);
    });
    EXPECT_EQ(form.windowTitle(), S("ジョブ"));
    EXPECT_EQ(form.LblPleaseWait()->text(), S("しばらくお待ち下さい。"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    EXPECT_TRUE(form.Animate()->HasClip());
    EXPECT_FALSE(form.ExitTimer()->isActive());
    EXPECT_EQ(form.ExitTimer()->interval(), 500);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(form.ShowModalOver(&owner), QDialog::Accepted);
    // The timer is set to 500 ms; the 50 ms less allow for its inaccuracy.
    EXPECT_GE(clock.elapsed(), 450); // stays for the timer after the job
    EXPECT_EQ(form.runs, 1);
    EXPECT_TRUE(form.visibleInRun);
    EXPECT_FALSE(form.closeEnabledInRun);
    EXPECT_TRUE(form.cursorLockedInRun);
    EXPECT_FALSE(MouseCursorSuppressed());
    EXPECT_FALSE(form.Failed());
    EXPECT_EQ(form.LblMessage()->text(), S("第1工種"));
    EXPECT_EQ(form.Position(), 40);
    EXPECT_TRUE(messages->shown.empty());

    // A later showing does not run the job again; nothing closes it then.
    form.show();
    // Later than the 500 ms of the exit timer on purpose: if that timer started again, it would
    // close the dialog first and exec would return Accepted.
    QTimer::singleShot(700, &form, [&form] { form.done(QDialog::Rejected); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(form.runs, 1);
}

TEST(FrmRunOnShow, AFailedJobIsShownAndTheTimerStillCloses)
{
    struct Case
    {
        const char *name;
        // The error is thrown from inside the job, once as the library's own type and once as a
        // standard exception whose plain text has to arrive as a QString.
        std::function<void()> thrower;
        QString message;
    };
    const std::vector<Case> cases = {
        {"own error", [] { throw EZQError(S("表が開けません。")); }, S("表が開けません。")},
        {"standard error", [] { throw std::runtime_error("disk full"); }, S("disk full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zqtest::MessageScript messages;
        TFrmJob form(nullptr, [&c](TFrmJob &f) {
            f.SetPosition(30);
            c.thrower();
            // Not reached: the position stays at 30, which shows that the job ended at the throw.
            f.SetPosition(90);
        });
        // A failure does not change the result code, so a caller has to ask Failed to tell the two
        // outcomes apart.
        EXPECT_EQ(form.ShowModalOver(nullptr), QDialog::Accepted);
        EXPECT_EQ(form.runs, 1);
        EXPECT_TRUE(form.Failed());
        EXPECT_EQ(form.ErrorMessage(), c.message);
        EXPECT_EQ(form.Position(), 30);
        EXPECT_FALSE(MouseCursorSuppressed());
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
        EXPECT_EQ(messages->shown[0].text, c.message);
    }
}
