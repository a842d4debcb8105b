// The schedule's questions with choices: the plan-assist database choice and its memory in the
// INI file, and how a changed rain-and-holiday rate is passed on.
#include "../../mainwindow/ui/WhenModal.h"
#include "ActivateWindow.h"
#include "ZqTest.h"
#include "foundation/IniFile.h"
#include "schedule/ui/FrmCoAtrbDlg1.h"
#include "schedule/ui/FrmCoPlnAstDlg.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

class PlnAstDlgTest : public ::testing::Test
{
protected:
    void WriteIni(const QString &text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Runs the question, answers with the button after choosing Own (or the standard).
    int Answer(TFrmCoPlnAstDlg &d, bool yes, std::optional<bool> chooseStandard)
    {
        WhenModalShown<TFrmCoPlnAstDlg>([=](TFrmCoPlnAstDlg &shown) {
            if (chooseStandard) {
                QRadioButton *choice = *chooseStandard ? shown.rdoMDBHyojun : shown.rdoMDBDokuji;
                QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
            }
            QTest::mouseClick(yes ? shown.BtnOK : shown.BtnNo, Qt::LeftButton);
        });
        return d.Execute(nullptr);
    }
    bool Stored() const
    {
        return TIniFile(ini).ReadBool(QStringLiteral("設定"), QStringLiteral("標準工事"), true);
    }

    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("ZQMAIN.ini"));
};

TEST_F(PlnAstDlgTest, TheChoiceIsRememberedOnlyWithTheStandardDatabase)
{
    WriteIni(QStringLiteral("[設定]\r\n標準工事=0\r\n"));
    {
        TFrmCoPlnAstDlg d(nullptr, ini);
        EXPECT_TRUE(d.rdoMDBDokuji->isChecked()) << "the stored choice";
        d.Setup(true, QStringLiteral("工程表アシストを行いますか？"), 33);
        EXPECT_EQ(Answer(d, true, true), kModalYes);
        EXPECT_TRUE(d.rdoMDBHyojun->isChecked());
    }
    EXPECT_TRUE(Stored());
    {
        TFrmCoPlnAstDlg d(nullptr, ini);
        d.Setup(true, QStringLiteral("工程表アシストを行いますか？"), 33);
        EXPECT_EQ(Answer(d, false, false), kModalNo);
    }
    EXPECT_TRUE(Stored()) << "いいえ keeps the stored choice";
    {
        TFrmCoPlnAstDlg d(nullptr, ini);
        d.Setup(false, QStringLiteral("工程表アシストを行いますか？"), 33);
        EXPECT_TRUE(d.rdoMDBDokuji->isChecked()) << "without the standard database, the own one";
        EXPECT_EQ(Answer(d, true, std::nullopt), kModalYes);
        EXPECT_FALSE(d.rdoMDBHyojun->isVisible());
    }
    EXPECT_TRUE(Stored()) << "nothing is written without the standard database";
}

TEST_F(PlnAstDlgTest, WithoutTheIniFileTheStandardIsChosenAndNothingWritten)
{
    TFrmCoPlnAstDlg d(nullptr, ini);
    EXPECT_TRUE(d.rdoMDBHyojun->isChecked());
    d.Setup(true, QStringLiteral("工程表アシストを行いますか？"), 33);
    EXPECT_EQ(Answer(d, true, false), kModalYes);
    EXPECT_FALSE(QFile::exists(ini));

    // No choice shown: the dialog is lower by the height of the choices.
    TFrmCoPlnAstDlg shorter(nullptr, ini);
    shorter.Setup(false, QStringLiteral("工程表アシストを行いますか？"), 33);
    shorter.adjustSize();
    d.adjustSize();
    EXPECT_LT(shorter.height(), d.height() - 20);
}

TEST(FrmCoAtrbDlg1Test, ArrowKeysChooseThePartialChange)
{
    TFrmCoAtrbDlg1 d;
    d.ShowMessageDlg(QStringLiteral("雨休率が変更されました。\r\n変更方法を選択してください。"),
                     33);
    EXPECT_TRUE(d.rdoAll->isChecked());
    WhenModalShown<TFrmCoAtrbDlg1>([](TFrmCoAtrbDlg1 &shown) {
        EXPECT_TRUE(ActivateWindow(shown));
        shown.rdoAll->setFocus();
        QTest::keyClick(shown.rdoAll, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (shown.isVisible()) {
            ADD_FAILURE() << "Enter did not close the question";
            shown.reject();
        }
    });
    EXPECT_EQ(d.Execute(nullptr), kModalOK);
    EXPECT_TRUE(d.rdoPart->isChecked());
    EXPECT_FALSE(d.rdoAll->isChecked());
}

} // namespace
