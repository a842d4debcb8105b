// The design-file window run offscreen: a write that closes by itself, a failed read that waits
// for its confirm button, and the unit-sheet question that insists on a choice.
#include "mainwindow/ui/FrmIO.h"
#include "ControllerFixture.h"
#include "database/LockZQD.h"
#include "foundation/ZQRegistry.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zq;

namespace {

// The base fixture provides the open work, the database, the file path and the message script; the
// fake tree takes the place of the one in the main window.
class FrmIOTest : public zqtest::OpenWorkTest
{
protected:
    zqtest::FakeTree tree;
};

TEST_P(FrmIOTest, WriteClosesByItselfAndRemembersTheFolder)
{
    TFrmIO form(db);
    // The $$ in the caption is replaced by the kind of data: "$$を登録" becomes "設計書を登録".
    form.Setup(&tree, TFrmIOMode::Write, true, QStringLiteral("$$を登録"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("設計書を登録"));
    // Only the last part of the path is compared, so the proposed folder does not matter.
    EXPECT_EQ(form.SaveDialog().selectedFiles().value(0).section(QLatin1Char('/'), -1),
              QStringLiteral("河川改修(K1).ZQD"));
    // A failed write would wait for its confirm button: pressed here, so the failure is reported.
    QTimer confirm;
    // Execute returns only when the window has closed, so the button must be pressed from a timer.
    // A running ExitTimer means the window is about to close by itself and needs no click.
    QObject::connect(&confirm, &QTimer::timeout, &form, [&] {
        if (form.EndIO->isVisible() && !form.ExitTimer.isActive())
            form.BtnCheck->click();
    });
    confirm.start(10);
    EXPECT_EQ(form.Execute(file), 1) << Shown();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(form.MsgInfo->text(), QStringLiteral("設計書を登録は正常終了しました。"));
    EXPECT_EQ(form.ProgressBar->value(), 14);
    EXPECT_EQ(GlobalSettings.DefZQExpFolder, dir.path());
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

TEST_P(FrmIOTest, FailedReadReportsAndWaitsForTheConfirmButton)
{
    {
        // The inner block ends the life of the QFile, which closes it and writes its text out
        // before the read opens the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a design file");
    }
    TFrmIO form(db);
    form.Setup(&tree, TFrmIOMode::Read, true, QStringLiteral("$$データの取り込み"));
    EXPECT_TRUE(form.IsSideWorkRead());
    // Set only inside the timer, so it stays false if the result panel never appears.
    bool waited = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (!form.EndIO->isVisible())
            return;
        // The run has ended: the window stays up with its result until confirmed.
        poll.stop();
        // Three things make up the waiting state: the window is up, the progress panel is gone and
        // no timer is going to close it.
        waited = form.isVisible() && !form.ExecIO->isVisible() && !form.ExitTimer.isActive();
        if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty())
            form.grab().save(folder + QStringLiteral("/frmio-failed.png"));
        QTest::mouseClick(form.BtnCheck, Qt::LeftButton);
    });
    poll.start(10);
    // A failed run returns 3, a successful one 1.
    EXPECT_EQ(form.Execute(file), 3);
    EXPECT_TRUE(waited);
    const QString damaged = DesignFileMessage(
        QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。($8029)"), file,
        QStringLiteral("ZIP形式の書庫でもLHA形式の書庫でもありません。"));
    // The window puts its own headline and a blank line before the reason, while the message box
    // shows the reason alone.
    EXPECT_EQ(form.MsgInfo->text(),
              QStringLiteral("設計書データの取り込みは異常終了しました。\r\n\r\n") + damaged);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, damaged);
}

TEST_P(FrmIOTest, UnitSheetQuestionKeepsAskingUntilAChoice)
{
    TFrmIODlg question;
    question.Setup(true);
    // Neither kind is chosen beforehand, so a plain OK cannot pass for a decision.
    EXPECT_FALSE(question.rdoSelTypCU->isChecked());
    EXPECT_FALSE(question.rdoSelTypCP->isChecked());
    int result = -1;
    // Queued before Execute blocks, this runs once the question is up. The first OK without a
    // choice must leave it open; the second, after a choice, closes it.
    QTimer::singleShot(0, &question, [&] {
        QTest::mouseClick(question.BtnOK, Qt::LeftButton);
        EXPECT_TRUE(question.isVisible());
        question.rdoSelTypCP->setChecked(true);
        QTest::mouseClick(question.BtnOK, Qt::LeftButton);
    });
    result = question.Execute();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(question.AsPriceSheets());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("「単位数量計算書」または「代価表」のどちらかを選択してください。"));
}

// TEST_P cases run only once their suite is instantiated, which is done here.
ZQ_DB_TEST_SUITE(FrmIOTest);

} // namespace
