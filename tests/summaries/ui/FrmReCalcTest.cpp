// The recalculation dialog offscreen over a small work: it runs once when shown, shows the sheet
// in work, closes itself after the run, and after a failing editor shows the error, resets the
// run flags and still closes; the program's runner reports the failure to its caller.
#include "../../mainwindow/TreeWorkFixture.h"

#include "controls/VstNodes.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/SheetDispatch.h"
#include "summaries/ui/FrmReCalc.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

// Notes the dialog's texts while a sheet is stored; throws for one sheet.
class Editor : public ISheetEditor
{
public:
    Editor(const TSheetEditorContext &c, QStringList &log, const QString &throwOn)
        : m_c(c)
        , m_log(log)
        , m_throwOn(throwOn)
    {
    }
    int ShowModal() override { return 0; }
    TEditorResult Result() const override { return {}; }
    void SaveData() override
    {
        auto *form = qobject_cast<TFrmReCalc *>(m_c.Owner);
        m_log << (form && form->isVisible() ? form->LblMessage()->text() : QStringLiteral("?"));
        if (m_c.Sheet->LsNam == m_throwOn)
            throw EZQError(QStringLiteral("計算書を保存できません。"));
    }

private:
    TSheetEditorContext m_c;
    QStringList &m_log;
    QString m_throwOn;
};

class FrmReCalcTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        editors.Register(865, [this](const TSheetEditorContext &c) {
            return std::make_unique<Editor>(c, log, throwOn);
        });
        BuildWork(work);
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TSheetEditorFactory editors;
    QStringList log;
    QString throwOn;
};

TEST_P(FrmReCalcTest, RunsWhenShownAndClosesItself)
{
    QWidget owner;
    owner.setGeometry(50, 50, 900, 700);
    owner.show();
    TFrmReCalc form(db, editors, &owner);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("再計算"));
    EXPECT_EQ(form.LblPleaseWait()->text(),
              QStringLiteral("再計算しています、しばらくお待ち下さい。"));
    form.Setup(&disp, nullptr, 1, nullptr, true);
    EXPECT_TRUE(db.ReCalcSelect);
    EXPECT_EQ(form.ShowModal(&owner), QDialog::Accepted);
    EXPECT_FALSE(form.Failed());
    EXPECT_EQ(log, (QStringList{QStringLiteral("計算A"), QStringLiteral("計算B")}));
    EXPECT_EQ(form.ProgressBar()->value(), 100);
    EXPECT_EQ(form.LblMessage()->text(), QStringLiteral("ツリー集計処理中"));
    EXPECT_TRUE(script->shown.empty());
}

TEST_P(FrmReCalcTest, AFailedRunIsShownResetAndReportedToTheCaller)
{
    QWidget owner;
    owner.show();
    throwOn = QStringLiteral("計算A");
    TReCalcRunner runner(db, editors, disp, &owner);
    EXPECT_FALSE(runner.RunRecalc(nullptr, 1, true));
    EXPECT_EQ(log, QStringList{QStringLiteral("計算A")});
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("計算書を保存できません。"));
    EXPECT_FALSE(db.ReCalcRunning);
    EXPECT_EQ(db.ReCalcMode, 0);
    EXPECT_FALSE(db.ReCalcSelect);

    // Through the tree's edits: the installed runner does the run.
    throwOn.clear();
    log.clear();
    disp.SetRecalcRunner(&runner);
    disp.RecalcAfterEdit(Node(9), 1, nullptr);
    EXPECT_EQ(log, QStringList{QStringLiteral("計算A")});
}

ZQ_DB_TEST_SUITE(FrmReCalcTest);

} // namespace
