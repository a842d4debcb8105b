// Edit > 追加 > a sheet kind and Edit > 変更 on the sheet list of the main window on the sample
// design, with the real sheet settings dialog: OK keeps the sheet, Cancel leaves no row.
#include "GuiWait.h"
#include "MainFormFixture.h"
#include "calcsheets/ui/FrmLsEdit.h"
#include "controls/ui/OLEContainerEx.h"
#include "database/DesignTables.h"
#include "mainwindow/LsvDisp.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "tablesheets/references/ui/FrmFIGView.h"
#include "tablesheets/references/ui/FrmTanRef.h"
#include "tablesheets/references/ui/ListBoxScr.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace zq;
using calcsheets::TFrmLsEdit;

namespace {

// Fixture for the sheet commands. Each test selects a node, runs a menu action through WithDialog
// and then compares the work tables with the records the form holds in memory. The settings dialog
// comes from the factory SetUp installs, so command, dialog and database are tried together.
class FrmMainSheetAddTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // As the program installs it: マスタ参照 opens the standard drawing search.
        const auto search = [this](TVstView *, TVstNode *node,
                                   QWidget *owner) -> std::optional<calcsheets::TTanRefChoice> {
            const std::optional<TTanRefObj> chosen = SearchStandardDrawing(m_db, node, 0, owner);
            // The search and the dialog use different result types. An empty result means that
            // nothing was chosen, and it is passed on as empty instead of as a choice with blank
            // codes.
            if (!chosen)
                return std::nullopt;
            return calcsheets::TTanRefChoice{chosen->SystemKubn, chosen->JichitaiCode,
                                             chosen->TaniCode};
        };
        // The factory holds its own copy of search, because the local variable is gone by the time
        // a command asks for a dialog. Both lambdas keep this fixture's pointer.
        DesignCommandServices().SheetSettings = [this, search] {
            return std::unique_ptr<ISheetSettingsDialog>(
                std::make_unique<calcsheets::TLsEditDialog>(m_db, search));
        };
    }
    void TearDown() override
    {
        // The services object outlives the fixture, and the stored factory points into the
        // fixture. It is emptied before the base class tears down what the factory uses.
        DesignCommandServices().SheetSettings = nullptr;
        MainFormTest::TearDown();
    }
    // Selects the first node whose text starts with caption, since a node may show more than its
    // name. With no such node it records a failure and returns null, so callers assert the result
    // before they use it.
    TVstNode *Select(const QString &caption)
    {
        for (TVstNode *n : form->Tree()->GetAllItems())
            if (n->Text().startsWith(caption)) {
                form->Tree()->setFocus();
                form->Tree()->SelectNodes({n}, true, false);
                // The sheet list follows the tree selection through the event loop. Returning
                // earlier would let a command run on the node shown before.
                EXPECT_TRUE(zqtest::WaitUntil([&] { return form->ShownNode() == n; }));
                return n;
            }
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    // Runs Command; Act gets the settings dialog it opens (closed by Act or cancelled after).
    bool WithDialog(const std::function<void()> &command,
                    const std::function<void(TFrmLsEdit &)> &act)
    {
        bool seen = false;
        // The command does not return while its modal dialog is open, so the dialog can be reached
        // only from a timer that fires inside the dialog's own loop. The poll rearms itself every
        // 20 ms until the settings dialog is the active modal window, then runs act once and
        // stops.
        std::function<void()> poll = [&] {
            if (auto *d = qobject_cast<TFrmLsEdit *>(QApplication::activeModalWidget())) {
                seen = true;
                act(*d);
                // A dialog that act left open would keep the command from returning. The cancel
                // case relies on this reject.
                if (d->isVisible())
                    d->reject();
                return;
            }
            QTimer::singleShot(20, poll);
        };
        // The first shot has to be armed before the command starts, because nothing after
        // command() runs until the dialog has closed.
        QTimer::singleShot(20, poll);
        command();
        // A guard still set by this command would make the window drop the next one.
        CommandGuard().Clear();
        return seen;
    }
    QAction *InsertItem(const QString &name)
    {
        // The entries depend on the selected node, and MIEditClick fills them as opening the Edit
        // menu does. It therefore has to run after Select and before the lookup.
        form->MIEditClick();
        for (QAction *a : form->Menu(QStringLiteral("MIInsert"))->actions())
            if (a->data().isValid() && a->text() == name)
                return a;
        return nullptr;
    }
    // The sheet's live unit-quantity rows as "order:material code".
    QStringList UnitRows(qint32 sheetNo)
    {
        TTblTLW t(&Db());
        t.DeclareWork(m_db.WorkId());
        t.Open();
        // The range gives key values of the selected index, so the index is chosen first. Equal
        // lower and upper bounds narrow the walk to the rows of one sheet.
        t.SelectIndex(1);
        t.SetRange({sheetNo}, {sheetNo});
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            // A DELCOUNT other than 0 marks a row as deleted; it stays in the table but does not
            // count as live.
            if (t.GetInteger(tlwDELCOUNT) == 0)
                out << QStringLiteral("%1:%2")
                           .arg(t.GetInteger(tlwTANSLISTORDER))
                           .arg(t.GetString(tlwZAIRCODE));
        }
        t.Close();
        return out;
    }
    // The node's live sheet rows named Name.
    int SheetRows(qint32 treeNo, const QString &name)
    {
        TTblSLW t(&Db());
        t.DeclareWork(m_db.WorkId());
        t.Open();
        int n = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            // The comparison adds 1 for a match and 0 otherwise. The walk has no range, so the
            // node number is part of the condition.
            n += t.GetInteger(slwTREENO) == treeNo && t.GetInteger(slwDELCOUNT) == 0 &&
                 t.GetString(slwLISTNAME) == name;
        }
        t.Close();
        return n;
    }

    // Stands in for the message boxes: answers holds the replies they give, shown collects what
    // they said.
    zqtest::MessageScript script;
};

TEST_P(FrmMainSheetAddTest, AddingASheetKeepsItOnOkOnly)
{
    TVstNode *item = Select(QStringLiteral("掘削(軟岩)"));
    ASSERT_TRUE(item);
    TVstNode *node = item->GetParent(); // a general sheet of a 細別 belongs to its 種別
    const qint32 treeNo = form->Disp().Record(node)->TrNo;
    // The count before the first pass is the base for both passes, so the test does not depend on
    // how many sheets the sample has.
    const int sheets = form->Disp().Record(node)->LsList->Count();
    const QString name = QStringLiteral("追加した計算書");
    struct Case
    {
        bool ok;
        int rows;
    };
    // Cancel has to come first. It must leave the count at sheets + 0, and the OK pass then
    // expects sheets + 1; in the other order the cancel pass would find the row that OK had
    // stored.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.ok ? "OK" : "cancel");
        QAction *item = InsertItem(QStringLiteral("一般計算書"));
        ASSERT_TRUE(item);
        // A name typed and cancelled is dropped only when the user says so.
        script->shown.clear();
        script->answers = {MsgAnswer::Yes};
        const bool opened =
            WithDialog([item] { item->trigger(); },
                       [&](TFrmLsEdit &d) {
                           EXPECT_EQ(d.windowTitle(), QStringLiteral("計算書の追加"));
                           EXPECT_EQ(d.BtnOK->text(), QStringLiteral("追　加"));
                           // In the cancel pass this typed name is what makes the dialog count as
                           // changed, so the reject in WithDialog raises the question answered
                           // with Yes above.
                           d.EdtListName->setText(name);
                           if (c.ok)
                               d.BtnOK->click();
                       });
        EXPECT_TRUE(opened);
        if (c.ok) {
            EXPECT_TRUE(script->shown.empty()) << script->shown.front().text.toStdString();
        } else {
            ASSERT_EQ(script->shown.size(), 1u);
            EXPECT_EQ(
                script->shown.front().text,
                QStringLiteral("入力内容は変更されています。保存せずに閉じてよろしいですか？"));
        }
        // The table and the list in memory are checked separately, as a sheet could reach one and
        // not the other.
        EXPECT_EQ(SheetRows(treeNo, name), c.rows);
        EXPECT_EQ(form->Disp().Record(node)->LsList->Count(), sheets + c.rows);
    }
}

// The name and the block class stop at what LISTNAME and LISTSYBT keep (40 bytes, a full-width
// character two): a longer input-method commit is cut there with a word, and the sheet added
// keeps the texts shown.
TEST_P(FrmMainSheetAddTest, TheNameAndBlockClassStopAtWhatTheirColumnsKeep)
{
    TVstNode *item = Select(QStringLiteral("掘削(軟岩)"));
    ASSERT_TRUE(item);
    TVstNode *node = item->GetParent();
    const QString name = QString(20, u'名'), block = QString(20, u'区');
    QAction *add = InsertItem(QStringLiteral("一般計算書"));
    ASSERT_TRUE(add);
    QStringList shown;
    const bool opened = WithDialog([add] { add->trigger(); },
                                   [&](TFrmLsEdit &d) {
                                       for (QLineEdit *edit : {d.EdtListName, d.EdtCalcSybt}) {
                                           edit->setFocus();
                                           edit->selectAll();
                                           QInputMethodEvent commit;
                                           // The commit has 25 full-width characters, which is 50
                                           // bytes. The column keeps 40, so 20 characters stay and
                                           // five are cut. Selecting all first lets the commit
                                           // replace the old text, so the whole width is free.
                                           commit.setCommitString(
                                               QString(25, edit == d.EdtListName ? u'名' : u'区'));
                                           QCoreApplication::sendEvent(edit, &commit);
                                           shown << edit->text();
                                       }
                                       d.BtnOK->click();
                                   });
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, (QStringList{name, block}));
    // One message for each of the two fields; a third would mean that OK complained as well.
    ASSERT_EQ(script->shown.size(), 2u);
    for (const auto &message : script->shown)
        EXPECT_TRUE(message.text.contains(QStringLiteral("入りきらない部分")));
    EXPECT_EQ(SheetRows(form->Disp().Record(node)->TrNo, name), 1);
    const TLsObjOwnList &sheets = *form->Disp().Record(node)->LsList;
    // The new sheet is expected at the end of the node's list.
    EXPECT_EQ(sheets[sheets.Count() - 1]->LsNam, name);
    EXPECT_EQ(sheets[sheets.Count() - 1]->LsBlk, block);
}

TEST_P(FrmMainSheetAddTest, ChangeOnTheSheetListOpensTheSettings)
{
    TVstNode *node = Select(QStringLiteral("掘削(土砂)"));
    ASSERT_TRUE(node);
    // A point near the top left corner hits the first row, which is sheet 0 below. The click also
    // moves the focus to the list, and the focus decides whether MIEditor edits the node or the
    // sheet.
    QTest::mouseClick(form->SheetList()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    zqtest::RunEvents(20);
    ASSERT_TRUE(form->SheetList()->hasFocus());
    // The pointer is kept across the command and read again afterwards, so the test also requires
    // that the sheet object is changed in place and not replaced.
    const TLsObj *sheet = (*form->Disp().Record(node)->LsList)[0];
    const QString renamed = sheet->LsNam + QStringLiteral("（改）");
    const bool opened = WithDialog([this] { form->Action(QStringLiteral("MIEditor"))->trigger(); },
                                   [&](TFrmLsEdit &d) {
                                       EXPECT_EQ(d.windowTitle(), QStringLiteral("計算書の設定"));
                                       EXPECT_EQ(d.BtnOK->text(), QStringLiteral("設　定"));
                                       d.EdtListName->setText(renamed);
                                       d.BtnOK->click();
                                   });
    ASSERT_TRUE(opened);
    EXPECT_EQ(sheet->LsNam, renamed);
    EXPECT_EQ(SheetRows(form->Disp().Record(node)->TrNo, renamed), 1);
    EXPECT_TRUE(m_db.Modified);
}

TEST_P(FrmMainSheetAddTest, MasterReferenceRebuildsTheUnitQuantityRows)
{
    TVstNode *node = Select(QStringLiteral("掘削(軟岩)"));
    ASSERT_TRUE(node);
    const TLsObjOwnList &sheets = *form->Disp().Record(node)->LsList;
    int row = -1;
    // With several sheets of this kind the last one is taken; -1 means none and fails the
    // assertion below.
    for (int i = 0; i < sheets.Count(); ++i)
        if (SheetKindBase(sheets[i]->LsTyp) == skUnitQuantityCalc)
            row = i;
    ASSERT_GE(row, 0);
    const qint32 sheetNo = sheets[row]->LsNo;
    form->SheetList()->setFocus();
    QTest::mouseClick(
        form->SheetList()->viewport(), Qt::LeftButton, {},
        form->SheetList()->visualRect(form->SheetList()->model()->index(row, 0)).center());
    zqtest::RunEvents(20);
    bool figureShown = false;
    const bool opened =
        WithDialog([this] { form->Action(QStringLiteral("MIEditor"))->trigger(); },
                   [&](TFrmLsEdit &d) {
                       // A failed assertion leaves only this lambda. WithDialog then rejects the
                       // dialog, so the test goes on to its later checks instead of hanging.
                       ASSERT_TRUE(d.BtnTSMRef->isVisible());
                       // The search opens modally over the settings dialog, so the click on
                       // BtnTSMRef does not return before the search has closed. A second poll,
                       // armed before that click, works the search from inside its loop.
                       std::function<void()> pick = [&] {
                           auto *search =
                               qobject_cast<TFrmTanRef *>(QApplication::activeModalWidget());
                           if (!search) {
                               QTimer::singleShot(20, pick);
                               return;
                           }
                           // The node's path is preselected down to its 細別; the user picks the
                           // sheet.
                           search->LBVal->setCurrentRow(0);
                           // Read before OK, while the search is still open. A kind other than 0
                           // means that the viewer holds a figure.
                           figureShown = search->Viewer()->Container()->GetContentKind() != 0;
                           search->BtnOK->click();
                       };
                       QTimer::singleShot(20, pick);
                       d.BtnTSMRef->click();
                       d.BtnOK->click();
                   });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(script->shown.empty()) << script->shown.front().text.toStdString();
    EXPECT_TRUE(figureShown);
    const QStringList rows = UnitRows(sheetNo);
    // Two live rows are expected: order 0 without a material code, then order 1. The second is
    // compared only up to its colon, which leaves its material code out of the test.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), QStringLiteral("0:"));
    EXPECT_EQ(rows.at(1).left(2), QStringLiteral("1:"));
}

// The window on the embedded database; the settings store runs on both back ends in its own tests.
INSTANTIATE_TEST_SUITE_P(Db, FrmMainSheetAddTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
