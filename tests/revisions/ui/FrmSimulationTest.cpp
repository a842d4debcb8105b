// シミュレーション from the main window over the sample design: the range typed into the dialog
// with its refusals, the confirmation, the run with its log, the recalculation and the offer to
// save under another name; a changed design is refused before the dialog.
#include "revisions/ui/FrmSimulation.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GuiWait.h"
#include "RevisionFormFixture.h"
#include "ZqTest.h"
#include "formula/CalcOrder.h"
#include "foundation/CommandGuard.h"
#include "foundation/SharedTexts.h"
#include "foundation/SystemServices.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmKEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace zq;

namespace {

struct WholeRecalcs : IRecalcRunner
{
    int runs = 0;
    int simulationRuns = 0;
    bool RunRecalc(TVstNode *node, int, bool) override
    {
        runs += node ? 0 : 1;
        return true;
    }
    // The simulation's run of the whole tree gets a fresh answer list.
    bool RunSimulationRecalc(TSimlAnsList &answers) override
    {
        simulationRuns += answers.Count() == 0 ? 1 : 0;
        return true;
    }
};

class FrmSimulationTest : public RevisionFormTest
{
protected:
    void SetUp() override
    {
        RevisionFormTest::SetUp();
        if (HasFatalFailure())
            return;
        form->SimulationDialog = [](TVstDisp &tree, QWidget *owner) {
            TFrmSimulation dialog(owner);
            dialog.Setup(tree);
            return dialog.Execute(owner);
        };
        form->Disp().SetRecalcRunner(&recalcs);
    }
    void Trigger() { RunCommand(QStringLiteral("MISimulation"), false); }
    static void Type(TFrmSimulation &d, int field, const QString &text)
    {
        d.Input(field)->clear();
        QTest::keyClicks(d.Input(field), text);
    }

    WholeRecalcs recalcs;
};

TEST_P(FrmSimulationTest, ARangeIsCheckedConfirmedAndRunThenTheDesignIsRecalculated)
{
    script->answers = std::vector<MsgAnswer>(7, MsgAnswer::Ok);
    QStringList phases, warnings;
    QString info, end, firstLog, logOpened;
    QStringList logRefused;
    int focusedAfterRefusal = -1;
    zqtest::WhenModalShown<TFrmSimulation>([&](TFrmSimulation &d) {
        phases << d.findChild<QGroupBox *>(QStringLiteral("GrpBox"))->title();
        EXPECT_EQ(d.Input(sfSpacing)->text(), QStringLiteral("20"));
        EXPECT_TRUE(d.ChkTargetLvl6()->isChecked());
        // A start station with a sign inside or no figure is refused, not read as 0.
        for (const char *text : {"1-2", "5+", "."}) {
            Type(d, sfStartMain, QString::fromLatin1(text));
            d.BtnOK()->click();
            EXPECT_EQ(d.Phase(), TFrmSimulation::phInput) << text;
            EXPECT_EQ(d.focusWidget(), d.Input(sfStartMain)) << text;
        }
        warnings << Said();
        script->shown.clear();
        // An end station with a letter in it is refused, and the field gets the focus.
        Type(d, sfStartMain, QStringLiteral("1"));
        QTest::keyClick(d.Input(sfStartMain), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.Input(sfEndMain)) << "Enter moves on";
        Type(d, sfEndMain, QStringLiteral("3a"));
        d.BtnOK()->click();
        warnings << Said();
        focusedAfterRefusal = d.focusWidget() == d.Input(sfEndMain) ? sfEndMain : -1;
        EXPECT_EQ(d.Phase(), TFrmSimulation::phInput);
        Type(d, sfEndMain, QStringLiteral("3"));
        Type(d, sfEndPlus, QStringLiteral("5"));
        d.ChkTargetLvl6()->setChecked(false);
        d.BtnOK()->click();
        phases << d.findChild<QGroupBox *>(QStringLiteral("GrpBox"))->title();
        info = d.LblInfo1()->text();
        // Back, then forward again and run.
        d.BtnClose()->click();
        EXPECT_EQ(d.Phase(), TFrmSimulation::phInput);
        d.BtnOK()->click();
        d.BtnOK()->click();
        phases << d.findChild<QGroupBox *>(QStringLiteral("GrpBox"))->title();
        end = d.LblEnd()->text();
        firstLog = d.ResultLog()->toPlainText().section(u'\n', 0, 0);
        EXPECT_FALSE(d.BtnOK()->isEnabled());
        // The log through the desktop; without a program for it, a word instead of nothing.
        QList<QUrl> opened;
        bool takes = false;
        const TUrlOpener previous = SetUrlOpener([&](const QUrl &url) {
            opened << url;
            return takes;
        });
        script->shown.clear();
        d.BtnLog()->click();
        logRefused = Said();
        takes = true;
        d.BtnLog()->click();
        SetUrlOpener(previous);
        logOpened = opened.size() == 2 ? opened[1].toLocalFile() : QString();
        zqtest::WhenModalShown<TFrmKEntry>([](TFrmKEntry &entry) { entry.reject(); });
        d.BtnClose()->click();
    });
    Trigger();
    EXPECT_EQ(warnings, QStringList({QStringLiteral("警告:開始管理測点が異常です"),
                                     QStringLiteral("警告:開始管理測点が異常です"),
                                     QStringLiteral("警告:開始管理測点が異常です"),
                                     QStringLiteral("警告:終了管理測点が異常です")}));
    EXPECT_EQ(focusedAfterRefusal, int(sfEndMain));
    EXPECT_EQ(phases, QStringList({QStringLiteral("シミュレーションの範囲を入力してください"),
                                   QStringLiteral("シミュレーションの範囲を確認してください"),
                                   QStringLiteral("シミュレーションは終了しました")}));
    EXPECT_EQ(info, QStringLiteral("測点範囲   1  ～  3 +5.00"));
    EXPECT_EQ(end, QStringLiteral("シミュレーションは正常に終了しました。"));
    EXPECT_EQ(firstLog, QStringLiteral("測点範囲   1  ～  3 +5.00 の範囲でシミュレーション"));
    const QString logPath = QDir::toNativeSeparators(TSimulation::LogPath());
    EXPECT_EQ(logRefused,
              QStringList({QStringLiteral("警告:「%1」を開けませんでした。").arg(logPath)}));
    EXPECT_EQ(logOpened, TSimulation::LogPath());
    EXPECT_EQ(recalcs.simulationRuns, 1);
    EXPECT_EQ(recalcs.runs, 0);
    EXPECT_TRUE(m_db.Modified);
    EXPECT_TRUE(Said().contains(QStringLiteral("確認:完了しました。")))
        << Said().join(u'|').toStdString();
    EXPECT_TRUE(Said().contains(QStringLiteral(
        "警告:シミュレーションを行ったデータを上書き保存すると元のデータを失います。")));
}

TEST_P(FrmSimulationTest, AClosedDialogOrAChangedDesignChangesNothing)
{
    zqtest::WhenModalShown<TFrmSimulation>([](TFrmSimulation &d) { d.BtnClose()->click(); });
    Trigger();
    EXPECT_EQ(recalcs.runs + recalcs.simulationRuns, 0);
    EXPECT_TRUE(Said().isEmpty()) << Said().join(u'|').toStdString();

    TTblATW atw(&Db());
    atw.DeclareWork(m_db.WorkId());
    atw.Open();
    atw.First();
    atw.ReadRecord();
    atw.Edit();
    atw.SetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")), 1);
    atw.Post();
    atw.Close();
    bool shown = false;
    zqtest::WhenModalShown<TFrmSimulation>([&](TFrmSimulation &d) {
        shown = true;
        d.BtnClose()->click();
    });
    Trigger();
    EXPECT_FALSE(shown);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.endsWith(
        QStringLiteral("データの為、シミュレーションは出来ません。")))
        << script->shown[0].text.toStdString();
    EXPECT_EQ(recalcs.runs + recalcs.simulationRuns, 0);
}

// The main window's tests run over the sample design on the embedded database; the work tables'
// side of the run is tested on both back ends in SimulationTest.
INSTANTIATE_TEST_SUITE_P(Db, FrmSimulationTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
