// 更新 / 設計書変更 from the main window over the sample design: the save question, the dialog's
// confirmation, run and result, the work tables after it (every picked-up node's previous state
// is the state it had), the reloaded tree and the offer to save under another name; Cancel, a
// cost-linked design without construction district and a closed dialog change nothing.
#include "revisions/ui/FrmUpdate.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GuiWait.h"
#include "RevisionFormFixture.h"
#include "ZqTest.h"
#include "calcsheets/ui/FrmCalG.h"
#include "foundation/CommandGuard.h"
#include "foundation/SharedTexts.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmKEntry.h"
#include "revisions/ui/FrmEdtComment.h"
#include "revisions/ui/FrmImportZQD.h"
#include "revisions/ui/FrmSimulation.h"
#include "revisions/ui/FrmUpdInit.h"
#include "summaries/ui/FrmReCalc.h"
#include "summaries/ui/FrmSumG.h"
#include "summaries/ui/FrmSumX.h"
#include "tablesheets/ui/TableEditors.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <optional>

using namespace zq;

namespace {

struct WholeRecalcs : IRecalcRunner
{
    int runs = 0;
    bool RunRecalc(TVstNode *node, int, bool) override
    {
        runs += node ? 0 : 1;
        return true;
    }
};

class FrmUpdateTest : public RevisionFormTest
{
protected:
    void SetUp() override
    {
        RevisionFormTest::SetUp();
        if (HasFatalFailure())
            return;
        SelectUpdateMessages(false);
        form->UpdateDialog = TFrmRevisionRun::Execute<TFrmUpdate>;
        form->UpdInitDialog = TFrmRevisionRun::Execute<TFrmUpdInit>;
        form->Disp().SetRecalcRunner(&recalcs);
    }
    void TearDown() override
    {
        SelectUpdateMessages(true);
        RevisionFormTest::TearDown();
    }
    // One text for each tree row of the work that Row gives one for.
    QStringList WorkTreeRows(const std::function<std::optional<QString>(TTblTRW &)> &row)
    {
        TTblTRW t(&Db());
        t.DeclareWork(m_db.WorkId());
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            if (const std::optional<QString> text = row(t))
                out << *text;
        }
        t.Close();
        return out;
    }
    // "TREENO KONKCALCNUM KONKPLANNUM" of the live picked-up tree rows, or the ZENK columns and
    // the revised mark.
    QStringList PickedRows(bool previous)
    {
        return WorkTreeRows([previous](TTblTRW &t) -> std::optional<QString> {
            if (t.GetSmallint(trwSENTAKUSIGN) != 1 || t.GetInteger(trwDELCOUNT) != 0 ||
                t.GetSmallint(trwTREELEVEL) < 0)
                return std::nullopt;
            return QStringLiteral("%1 %2 %3%4")
                .arg(t.GetInteger(trwTREENO))
                .arg(double(t.GetFloat(previous ? trwZENKCALCNUM : trwKONKCALCNUM)))
                .arg(double(t.GetFloat(previous ? trwZENKPLANNUM : trwKONKPLANNUM)))
                .arg(previous ? QStringLiteral(" ") + QString::number(t.GetFlag(trfRevised))
                              : QStringLiteral(" 1"));
        });
    }
    int RevisionCount()
    {
        TTblATW atw(&Db());
        atw.DeclareWork(m_db.WorkId());
        atw.Open();
        atw.First();
        atw.ReadRecord();
        const int count = atw.GetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
        atw.Close();
        return count;
    }
    void Trigger(const char *command = "MIUpdate")
    {
        RunCommand(QString::fromLatin1(command), true);
    }

    WholeRecalcs recalcs;
};

TEST_P(FrmUpdateTest, TheCommandMakesTheNextRevisionAndOffersToSaveItUnderAnotherName)
{
    const QStringList before = PickedRows(false);
    ASSERT_FALSE(before.filter(QRegularExpression(QStringLiteral("^\\d+ [1-9]"))).isEmpty())
        << "the sample has quantities to keep";
    m_db.Modified = true;
    script->answers = {MsgAnswer::No, MsgAnswer::Ok, MsgAnswer::Ok};
    QString count, caption, info;
    bool execHiddenAtFirst = false, endShownAfter = false;
    zqtest::WhenModalShown<TFrmUpdate>([&](TFrmUpdate &dialog) {
        caption = dialog.windowTitle();
        count = dialog.MsgCount()->text();
        execHiddenAtFirst = !dialog.ExecPanel()->isVisible() && !dialog.EndPanel()->isVisible();
        dialog.BtnOK()->click();
        info = dialog.MsgInfo()->text();
        endShownAfter = dialog.EndPanel()->isVisible() && !dialog.PnlBtns()->isVisible();
        zqtest::WhenModalShown<TFrmKEntry>([](TFrmKEntry &entry) { entry.reject(); });
        dialog.BtnChk()->click();
    });
    Trigger();
    EXPECT_EQ(caption, QStringLiteral("設計書変更"));
    EXPECT_EQ(count, QStringLiteral("変更回数を１回目にします。"));
    EXPECT_TRUE(execHiddenAtFirst);
    EXPECT_TRUE(endShownAfter);
    EXPECT_EQ(info, QStringLiteral("設計書変更処理は正常終了しました。"));
    EXPECT_EQ(recalcs.runs, 1);
    // The sample is linked with the estimating system: the questions say 設計書変更.
    EXPECT_EQ(Said(), (QStringList{
                          QStringLiteral("警告:現在作業中の設計書データは変更されています。\r\n"
                                         "設計書変更を実行する前に上書き保存しますか？"),
                          QStringLiteral("警告:設計書変更を行ったデータを上書き保存すると元のデータ"
                                         "を失います。")}));

    // Every picked-up node keeps the quantities it had as its previous ones.
    EXPECT_EQ(RevisionCount(), 1);
    EXPECT_EQ(PickedRows(true), before);
    EXPECT_TRUE(m_db.Modified);
    EXPECT_TRUE(form->Tree()->GetFirst()->Text().endsWith(QStringLiteral("（第１回）")))
        << form->Tree()->GetFirst()->Text().toStdString();
    EXPECT_TRUE(form->Disp().Record(form->Disp().FirstNode()->GetNext())->TrLock);
}

TEST_P(FrmUpdateTest, CancelRefusalsAndAClosedDialogLeaveTheDesignAsItWas)
{
    const QStringList before = PickedRows(true);
    // Cancel at the save question.
    m_db.Modified = true;
    script->answers = {MsgAnswer::Cancel};
    Trigger();
    EXPECT_EQ(Said().size(), 1);
    // The dialog's own Cancel, then its window closed.
    m_db.Modified = false;
    for (bool close : {false, true}) {
        zqtest::WhenModalShown<TFrmUpdate>([close](TFrmUpdate &dialog) {
            if (close)
                dialog.close();
            else
                dialog.BtnCancel()->click();
        });
        Trigger();
        EXPECT_TRUE(Said().isEmpty()) << close;
    }
    // A cost-linked design without construction district.
    SetAttribute("SYSTEMKUBN", 201);
    SetAttribute("JICHITAICODE", QStringLiteral("12345"));
    for (const char *field : {"KENCODE", "CHIKUKENCODE", "CHIKUCODE"})
        SetAttribute(field, QString());
    form->CurSystemKubn = 201;
    form->CurJichitaiCode = QStringLiteral("12345");
    Trigger();
    EXPECT_EQ(Said(),
              QStringList{QStringLiteral(
                  "警告:施工地区が設定されていない為、設計書変更を行うことが出来ません。\r\n"
                  "検索条件(鏡)にて施工地区を設定してください。")});
    EXPECT_EQ(RevisionCount(), 0);
    EXPECT_EQ(PickedRows(true), before);
    EXPECT_EQ(recalcs.runs, 0);
    EXPECT_FALSE(m_db.Modified);
}

TEST_P(FrmUpdateTest, ClosingTheFinishedDialogStillReloadsTheChangedDesign)
{
    script->answers = {MsgAnswer::Ok};
    zqtest::WhenModalShown<TFrmUpdate>([](TFrmUpdate &dialog) {
        dialog.BtnOK()->click();
        zqtest::WhenModalShown<TFrmKEntry>([](TFrmKEntry &entry) { entry.reject(); });
        dialog.close();
    });
    Trigger();
    EXPECT_EQ(RevisionCount(), 1);
    EXPECT_TRUE(form->Tree()->GetFirst()->Text().endsWith(QStringLiteral("（第１回）")));
    EXPECT_TRUE(m_db.Modified);
}

TEST_P(FrmUpdateTest, CompletedQuantitiesTurnAChangedDesignIntoAFreshBase)
{
    EXPECT_FALSE(form->Action(QStringLiteral("MIUpdInit"))->isVisible()) << "never changed";
    script->answers = {MsgAnswer::Ok};
    zqtest::WhenModalShown<TFrmUpdate>([](TFrmUpdate &dialog) {
        dialog.BtnOK()->click();
        zqtest::WhenModalShown<TFrmKEntry>([](TFrmKEntry &entry) { entry.reject(); });
        dialog.BtnChk()->click();
    });
    Trigger();
    ASSERT_EQ(RevisionCount(), 1);
    EXPECT_TRUE(form->Action(QStringLiteral("MIUpdInit"))->isVisible());
    recalcs.runs = 0;

    // No at the save question, then the dialog's run.
    script->answers = {MsgAnswer::No, MsgAnswer::Ok};
    QString caption, question, info;
    zqtest::WhenModalShown<TFrmUpdInit>([&](TFrmUpdInit &dialog) {
        caption = dialog.windowTitle();
        question = dialog.Label2()->text();
        dialog.BtnOK()->click();
        info = dialog.MsgInfo()->text();
        zqtest::WhenModalShown<TFrmKEntry>([](TFrmKEntry &entry) { entry.reject(); });
        dialog.BtnChk()->click();
    });
    Trigger("MIUpdInit");
    EXPECT_EQ(caption, QStringLiteral("完成数量計算書作成"));
    EXPECT_EQ(question, QStringLiteral("完成数量計算書作成を実行しますか？"));
    EXPECT_EQ(info, QStringLiteral("完成数量計算書作成は正常終了しました。"));
    EXPECT_EQ(
        Said(),
        (QStringList{QStringLiteral("警告:現在作業中の設計書データは変更されています。\r\n"
                                    "完成数量計算書作成を実行する前に上書き保存しますか？"),
                     QStringLiteral("警告:完成数量計算書作成を行ったデータを上書き保存すると元の"
                                    "データを失います。")}));
    EXPECT_EQ(recalcs.runs, 1);
    EXPECT_EQ(RevisionCount(), 0);
    for (const QString &row : PickedRows(true))
        EXPECT_TRUE(row.endsWith(QStringLiteral(" 0 0 0"))) << row.toStdString();
    EXPECT_TRUE(form->Tree()->GetFirst()->Text().endsWith(QStringLiteral("（第０回）")));
    EXPECT_FALSE(form->Action(QStringLiteral("MIUpdInit"))->isVisible());
    EXPECT_TRUE(m_db.Modified);
}

// The shipped sample as a consultant revises it: the run recalculates it with the program's
// table, general-sheet and tally editors first, finds nothing incomplete and keeps each 細別's
// quantity as the sample shows it (a lump sum as 1).
TEST_P(FrmUpdateTest, TheSampleRecalculatedByTheProgramsEditorsIsRevisedWithTheQuantitiesItShows)
{
    RegisterTableEditors(editors, m_db);
    calcsheets::RegisterCalGEditors(editors, m_db);
    RegisterSumXEditors(editors, m_db);
    RegisterSumGEditors(editors, m_db);
    TReCalcRunner runner(m_db, editors, form->Disp(), form.get());
    form->Disp().SetRecalcRunner(&runner);
    // Each 細別's quantity as shown, a lump sum as 1 or 0.
    const auto items = [this](bool previous) {
        return WorkTreeRows([previous](TTblTRW &t) -> std::optional<QString> {
            if (t.GetSmallint(trwTREELEVEL) != 4)
                return std::nullopt;
            double value = double(t.GetFloat(previous ? trwZENKCALCNUM : trwKONKCALCNUM));
            if (t.GetString(trwMSYOTANI).contains(u'式'))
                value = value != 0 ? 1 : 0;
            return t.GetString(trwMSYONAME) + u' ' + QString::number(value);
        });
    };
    const QStringList shown = items(false);
    ASSERT_TRUE(shown.contains(QStringLiteral("側溝 117.1")));
    script->answers = {MsgAnswer::Ok};
    QString info;
    zqtest::WhenModalShown<TFrmUpdate>([&](TFrmUpdate &dialog) {
        dialog.BtnOK()->click();
        info = dialog.MsgInfo()->text();
        zqtest::WhenModalShown<TFrmKEntry>([](TFrmKEntry &entry) { entry.reject(); });
        dialog.BtnChk()->click();
    });
    Trigger();
    form->Disp().SetRecalcRunner(nullptr);
    EXPECT_EQ(info, QStringLiteral("設計書変更処理は正常終了しました。"))
        << Said().join(u'\n').toStdString();
    EXPECT_EQ(RevisionCount(), 1);
    EXPECT_EQ(items(true), shown);
}

// Every button of the revision dialogs shows its icon of the shared set.
TEST(RevisionDialogsTest, EveryButtonShowsItsIcon)
{
    TFrmUpdate update;
    TFrmUpdInit completed;
    TFrmSimulation simulation(nullptr);
    TFrmEdtComment comment;
    TFrmSlctImpTyp importKind;
    TFrmImportZQD import;
    for (QWidget *dialog : std::initializer_list<QWidget *>{&update, &completed, &simulation,
                                                            &comment, &importKind, &import}) {
        const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        for (const QPushButton *b : buttons)
            EXPECT_FALSE(b->icon().isNull())
                << dialog->metaObject()->className() << " " << b->text().toStdString();
    }
}

// The main window's tests run over the sample design on the embedded database; the work tables'
// side of the change runs on both back ends in UpdateTest.
INSTANTIATE_TEST_SUITE_P(Db, FrmUpdateTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
