// 丸め一括更新 from the main window's menu over the sample design: the question, the window that
// runs and closes itself, the rows it wrote, the recalculation of the whole tree and the notice;
// No and a design without tree master change nothing.
#include "revisions/ui/FrmMarumeUpd.h"
#include "GuiWait.h"
#include "RevisionFormFixture.h"
#include "ZqTest.h"
#include "formula/Marume.h"
#include "mainwindow/VstDisp.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace zq;

namespace {

struct RecordedRecalcs : IRecalcRunner
{
    QStringList runs;
    bool fails = false;
    bool RunRecalc(TVstNode *node, int mode, bool autoSelect) override
    {
        runs << QStringLiteral("%1 mode %2 auto %3")
                    .arg(node ? QStringLiteral("node") : QStringLiteral("all"))
                    .arg(mode)
                    .arg(autoSelect);
        return !fails;
    }
};

class FrmMarumeUpdTest : public RevisionFormTest
{
protected:
    void SetUp() override
    {
        RevisionFormTest::SetUp();
        if (HasFatalFailure())
            return;
        form->MarumeUpdate = RunMarumeUpd;
        form->Disp().SetRecalcRunner(&recalcs);
        // The command exists for designs of the system classes above 200: the sample design and
        // its master become one.
        SetAttribute("SYSTEMKUBN", 201);
        SetAttribute("KOJIBUGAKYMD", QStringLiteral("20240401"));
        form->CurSystemKubn = 201;
        // 路体盛土 takes a rounding of its own from the master.
        TMarume m;
        ClearMarume(m);
        m.A.Kind = 2;
        m.A.Digits = 1;
        WriteTrMarume(NewTrObj(4).get(), m, masterRounding);
        TTblTRM trm(&Db());
        trm.Open();
        // A row leaves the range with its new class.
        trm.SelectIndex(1);
        trm.SetRange({1}, {1});
        for (trm.First(); !trm.Eof(); trm.First()) {
            trm.ReadRecord();
            trm.Edit();
            trm.SetSmallint(trmSYSTEMKUBN, 201);
            if (trm.GetString(trmMSYOCODE) == u"E1121")
                trm.SetString(trmTREEMARUME, masterRounding);
            trm.Post();
        }
        trm.Close();
    }
    // TREEMARUME of the work's tree rows by names code.
    QMap<QString, QString> Roundings()
    {
        QMap<QString, QString> out;
        TTblTRW t(&Db());
        t.DeclareWork(m_db.WorkId());
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            out[t.GetString(trwMSYOCODE)] = t.GetString(trwTREEMARUME);
        }
        t.Close();
        return out;
    }
    void Run(MsgAnswer answer)
    {
        script->answers = {answer};
        recalcs.runs.clear();
        m_db.Modified = false;
        RunCommand(QStringLiteral("MIMarumeUpd"), true);
    }

    RecordedRecalcs recalcs;
    QString masterRounding;
};

TEST_P(FrmMarumeUpdTest, TheMenuItemAsksUpdatesRecalculatesTheWholeTreeAndSaysDone)
{
    const QString question = QStringLiteral(
        "確認:"
        "現在設定されている丸め設定を、最新のマスタの丸め設定に更新します。\r\nよろしいですか？");
    const QMap<QString, QString> before = Roundings();
    ASSERT_TRUE(before.value(QStringLiteral("E1121")).isEmpty());

    // No: nothing runs.
    Run(MsgAnswer::No);
    EXPECT_EQ(Said(), QStringList{question});
    EXPECT_EQ(Roundings(), before);
    EXPECT_TRUE(recalcs.runs.isEmpty());
    EXPECT_FALSE(m_db.Modified);

    // No tree master for the design's municipality: the error, and nothing runs.
    SetAttribute("JICHITAICODE", QStringLiteral("00001"));
    Run(MsgAnswer::Yes);
    EXPECT_EQ(Said(),
              QStringList{QStringLiteral("エラー:丸め設定の更新に利用可能なマスタがありません。")});
    EXPECT_EQ(Roundings(), before);
    EXPECT_TRUE(recalcs.runs.isEmpty());
    SetAttribute("JICHITAICODE", QStringLiteral("99999"));

    // Yes: the window shows the nodes as it treats them and closes itself.
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFrmMarumeUpd *>(w); f && f->isVisible())
                seen << f->windowTitle() + u'|' + f->LblPleaseWait()->text();
    });
    watch.start(20);
    Run(MsgAnswer::Yes);
    watch.stop();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(),
              QStringLiteral("丸め一括更新|丸め設定を更新しています、しばらくお待ち下さい。"));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFrmMarumeUpd *>(w) && w->isVisible());

    QMap<QString, QString> expected = before;
    expected[QStringLiteral("E1121")] = masterRounding;
    EXPECT_EQ(Roundings(), expected);
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("all mode 1 auto 0")});
    EXPECT_TRUE(m_db.Modified);
    EXPECT_EQ(Said(), (QStringList{question, QStringLiteral("確認:完了しました。")}));
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().kind, MsgKind::Information);

    // Without the update installed the command says so.
    form->MarumeUpdate = nullptr;
    Run(MsgAnswer::Yes);
    EXPECT_EQ(Said(),
              QStringList{QStringLiteral("情報:「丸め一括更新」は、まだ用意されていません。")});
}

TEST_P(FrmMarumeUpdTest, AFailedRunIsShownAndRecalculatedButNotReportedAsDone)
{
    // A recalculation that fails (it told the user itself) is not followed by the notice.
    recalcs.fails = true;
    Run(MsgAnswer::Yes);
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("all mode 1 auto 0")});
    EXPECT_FALSE(Said().contains(QStringLiteral("確認:完了しました。")));
    recalcs.fails = false;

    // The list master is gone: the run fails before it writes anything.
    TTblLIM(&Db()).DeleteTable();
    const QMap<QString, QString> before = Roundings();
    Run(MsgAnswer::Yes);
    const QStringList said = Said();
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("エラー:"))) << said[1].toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("確認:完了しました。")));
    EXPECT_EQ(Roundings(), before);
    // What a failed run wrote stays, so the tree is recalculated all the same.
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("all mode 1 auto 0")});
    EXPECT_TRUE(m_db.Modified);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFrmMarumeUpd *>(w) && w->isVisible());
}

// The main window's tests run over the sample design on the embedded database.
INSTANTIATE_TEST_SUITE_P(Db, FrmMarumeUpdTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
