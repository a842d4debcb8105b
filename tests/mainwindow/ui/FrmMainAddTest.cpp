// Edit > 追加 > マスタ参照 of the main window on the sample design: the hierarchy-master dialog
// adds the ticked items under the selected node, and a design whose rows carry estimate-link data
// gets the estimate-data dialog instead.
#include "GuiWait.h"
#include "MainFormFixture.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace zq;

namespace {

// The tests here trigger MIMstRef and deal with the modal dialog it opens from a timer, since the
// trigger does not return until that dialog closes. Select puts the selection on a node by
// caption, WithDialog runs the command and hands the dialog to a callback, and the tests then
// compare the tree, the live rows and the state flags with values read before the command.
class FrmMainAddTest : public MainFormTest
{
protected:
    // Takes the first node with this caption. A missing caption is recorded as a non-fatal failure
    // and gives null, so callers must stop on null themselves.
    TVstNode *Select(const QString &caption)
    {
        for (TVstNode *n : form->Tree()->GetAllItems())
            if (n->Text() == caption) {
                form->Tree()->setFocus();
                form->Tree()->SelectNodes({n}, true, false);
                zqtest::RunEvents(20);
                return n;
            }
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    // Runs Command, then Act on the modal dialog it opens.
    template <class Dialog>
    bool WithDialog(const std::function<void()> &command, const std::function<void(Dialog &)> &act)
    {
        bool seen = false;
        // Polls every 20 ms until a modal widget is up. The callback runs inside the dialog's own
        // event loop, so it has to end with the dialog closed or the command would never return.
        std::function<void()> poll = [&] {
            if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
                seen = true;
                act(*d);
                // A callback that only looks at the dialog leaves it open, and it is cancelled
                // here; one that pressed OK has already closed it.
                if (d->isVisible())
                    d->reject();
                return;
            }
            // Cancelling another dialog frees the blocked command. Nothing is polled again after
            // it, so the result stays false.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                other->reject(); // not the dialog asked for
                return;
            }
            QTimer::singleShot(20, poll);
        };
        // Must be started before the command, which blocks while the dialog is open.
        QTimer::singleShot(20, poll);
        command();
        CommandGuard().Clear();
        return seen;
    }
    int LiveTreeRows()
    {
        TTblTRW t(&Db());
        t.DeclareWork(m_db.WorkId());
        return t.CountRecords(QStringLiteral("DELCOUNT = 0"));
    }

    zqtest::MessageScript script;
};

TEST_P(FrmMainAddTest, MasterReferenceAddsTheTickedItemsUnderTheSelectedNode)
{
    TVstNode *work = Select(QStringLiteral("法面工"));
    ASSERT_TRUE(work);
    // Both counts are taken before the command, so the checks below do not depend on the size of
    // the sample design.
    const int rows = LiveTreeRows();
    const int children = work->ChildCount();
    const bool opened =
        WithDialog<TFrmMSlct>([&] { form->Action(QStringLiteral("MIMstRef"))->trigger(); },
                              [&](TFrmMSlct &d) {
                                  EXPECT_EQ(d.windowTitle(), QStringLiteral("体系ツリーの追加"));
                                  // The 工種's own 種別 level, at its end.
                                  d.rdoAddKindCld->click();
                                  TTrvMstCheck &t = d.Trv();
                                  // Only the first match is ticked. If there is none, OK adds
                                  // nothing and the row count below fails.
                                  for (TVstNode *n = t.Tree().GetFirst(); n; n = t.NextNode(n))
                                      if (n->Text() == u"盛土工") {
                                          t.ToggleCheck(n);
                                          break;
                                      }
                                  QTest::mouseClick(d.BtnOK, Qt::LeftButton);
                              });
    ASSERT_TRUE(opened);
    // 盛土工 with its two items.
    EXPECT_EQ(LiveTreeRows(), rows + 3);
    // One new child but three new rows: the ticked node counts once under 法面工, and its two items
    // lie a level deeper.
    ASSERT_EQ(work->ChildCount(), children + 1);
    TVstNode *added = work->GetLastChild();
    EXPECT_EQ(added->Text(), QStringLiteral("盛土工"));
    EXPECT_EQ(added->ChildCount(), 2);
    EXPECT_TRUE(form->Tree()->GetFirstSelected() == added);
    EXPECT_TRUE(m_db.Modified);
    // The add changes the design but leaves no undo step.
    EXPECT_FALSE(form->Disp().CanUndo());
}

TEST_P(FrmMainAddTest, EstimateLinkedDesignsGetTheEstimateDialog)
{
    ASSERT_TRUE(Select(QStringLiteral("法面工")));
    // The estimate dialog needs both conditions: system 201 with link 0 gives FrmASlct, while 201
    // with link 1, or system 1 with link 0, gives FrmMSlct.
    const struct
    {
        int system;
        int linked;
        bool estimate;
    } cases[] = {{201, 0, true}, {201, 1, false}, {1, 0, false}};
    for (const auto &c : cases) {
        form->CurSystemKubn = c.system;
        form->CurRenkeiKubn = c.linked;
        QString shown;
        // Asking for plain QDialog matches either dialog, so its object name tells which one came.
        // Had none been seen, the name would stay empty and the comparison would fail.
        WithDialog<QDialog>([&] { form->Action(QStringLiteral("MIMstRef"))->trigger(); },
                            [&](QDialog &d) { shown = d.objectName(); });
        EXPECT_EQ(shown, c.estimate ? QStringLiteral("FrmASlct") : QStringLiteral("FrmMSlct"))
            << c.system << c.linked;
    }
}

// The window on the embedded database; the add runs themselves run on both back ends.
INSTANTIATE_TEST_SUITE_P(Db, FrmMainAddTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
