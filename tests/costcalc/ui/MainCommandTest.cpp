// The main window's 計算条件の設定 over the sample work: the variant the option chooses, what OK
// leaves behind (modified design, recalculation of the branch in a cost-linked design) and what
// Cancel and an empty selection leave alone.
#include "../../mainwindow/ui/MainFormFixture.h"
#include "GuiWait.h"
#include "controls/ui/EditUpDown.h"
#include "costcalc/ui/FrmSekPaJkn.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

using namespace zq;

namespace {

struct Runs : IRecalcRunner
{
    std::vector<std::pair<TVstNode *, int>> runs;
    bool RunRecalc(TVstNode *node, int mode, bool autoSelect) override
    {
        EXPECT_FALSE(autoSelect);
        runs.emplace_back(node, mode);
        return true;
    }
};

class SekPaJknCommandTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        if (HasFatalFailure())
            return;
        form->Disp().SetRecalcRunner(&runs);
        form->CalcConditionsDialog = [this](TVstDisp &tree, TVstNode *node, QWidget *owner) {
            return ExecuteSekPaJkn({supportMode, false}, tree, node, owner);
        };
    }
    // Runs the command; Act sees the dialog that opened (its class name) and closes it. The
    // watch for the dialog ends with the command, whether a dialog came or not, so nothing of
    // this call runs after it has returned.
    QString Run(const std::function<void(TFrmSekPaJknBase &)> &act)
    {
        QString shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            auto *d = qobject_cast<TFrmSekPaJknBase *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            watch.stop();
            shown = QString::fromLatin1(d->metaObject()->className());
            act(*d);
            if (d->isVisible())
                d->reject();
        });
        watch.start(10);
        form->Action(QStringLiteral("MISekPaJkn"))->trigger();
        watch.stop();
        CommandGuard().Clear();
        return shown;
    }

    zqtest::MessageScript script;
    Runs runs;
    bool supportMode = true;
};

TEST_P(SekPaJknCommandTest, OkMarksTheDesignModifiedAndRecalculatesACostLinkedBranch)
{
    TVstNode *node = FocusLevel(2);
    ASSERT_NE(node, nullptr);
    const struct
    {
        bool supportMode;
        int system;
        bool ok;
        const char *dialog;
        bool recalc;
    } cases[] = {
        {true, 201, false, "zq::TFrmSekPaJkn2", false},
        {true, 201, true, "zq::TFrmSekPaJkn2", true},
        {false, 1, true, "zq::TFrmSekPaJkn", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        supportMode = c.supportMode;
        form->CurSystemKubn = c.system;
        form->CurJichitaiCode = QStringLiteral("13000");
        m_db.Modified = false;
        runs.runs.clear();
        const QString shown = Run([&](TFrmSekPaJknBase &d) {
            if (!c.ok)
                return;
            d.ChkZairyoHosei->click();
            auto *field = d.findChild<TEditUpDown *>(QStringLiteral("EudZairyoHosei"));
            field->SetText(QStringLiteral("1.1"));
            d.BtnOK->click();
        });
        EXPECT_EQ(shown, QString::fromLatin1(c.dialog));
        EXPECT_EQ(m_db.Modified, c.ok);
        EXPECT_EQ(runs.runs.size(), c.recalc ? 1u : 0u);
        if (c.recalc) {
            EXPECT_EQ(runs.runs[0].first, node);
            EXPECT_EQ(runs.runs[0].second, 9);
        }
    }
    // Nothing selected: nothing opens.
    form->Tree()->SelectNodes(std::span<TVstNode *const>(), true, false);
    EXPECT_EQ(Run([](TFrmSekPaJknBase &) {}), QString());
    // Without a dialog installed the command says so.
    FocusLevel(2);
    form->CalcConditionsDialog = nullptr;
    form->Action(QStringLiteral("MISekPaJkn"))->trigger();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("「計算条件の設定」は、まだ用意されていません。"));
}

// The window on the embedded database; the writes themselves run on both back ends.
INSTANTIATE_TEST_SUITE_P(Db, SekPaJknCommandTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
