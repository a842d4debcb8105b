// The tree item editor from the main window's Edit > 追加 > スペシャル and Edit > 変更 on the
// sample design, driven by keys and clicks; what it stored is read back from the work's tables.
#include "mainwindow/ui/FrmTrEdit.h"
#include "GuiWait.h"
#include "MainFormFixture.h"
#include "WhenModal.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace zq;

namespace {

// Registers what to do in the next editor. Call it before Trigger, which stays inside the modal
// dialog until act has closed it.
void WhenEditorShown(const std::function<void(TFrmTrEdit &)> &act)
{
    zqtest::WhenModalShown<TFrmTrEdit>(act);
}

// Japanese text as an input method commits it.
void Commit(QWidget *w, const QString &text)
{
    // The event is delivered directly, so the widget has handled the text when Commit returns.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Gives the tests three tools on the sample design: selecting a node, running a menu action, and
// reading rows through a table object of their own, so that the checks see what was stored and not
// what the form holds in memory.
class FrmTrEditTest : public MainFormTest
{
protected:
    // The first node the predicate takes, focused in the tree.
    TVstNode *Focus(const std::function<bool(TVstNode *, const TTrObj &)> &take)
    {
        // Nodes without a record are passed over, so the predicate gets a valid object. When none
        // fits the result is null, which the tests assert on before going further.
        for (TVstNode *n : form->Tree()->GetAllItems())
            if (const TTrObj *r = form->Disp().Record(n); r && take(n, *r)) {
                form->Tree()->setFocus();
                form->Tree()->SelectNodes({n}, true, false);
                // Lets the handlers of the selection run before a command relies on it.
                zqtest::RunEvents(20);
                return n;
            }
        return nullptr;
    }
    // Name, code and order of the live tree rows of one parent, in order.
    QStringList Siblings(qint32 parent)
    {
        TTblTRW t(&Db());
        t.DeclareWork(m_db.WorkId());
        t.Open();
        // Keyed by tree order, so values() returns the names sorted by it whatever order the table
        // is read in. Two live rows with the same order would collapse into one and show up as a
        // missing name.
        QMap<int, QString> rows;
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            // Rows with a nonzero delete count remain in the table but are not part of the live
            // tree.
            if (t.GetInteger(trwPARENTNO) == parent && t.GetInteger(trwDELCOUNT) == 0)
                rows[t.GetInteger(trwTREEORDER)] = t.GetString(trwMSYONAME);
        }
        return rows.values();
    }
    // One stored field of the row with this tree number, as text. A missing row gives an empty
    // string, the same as an empty field.
    QString Column(qint32 treeNo, int field)
    {
        TTblTRW t(&Db());
        t.DeclareWork(m_db.WorkId());
        t.Open();
        // FindKey searches on the selected index, so the index has to be chosen first.
        t.SelectIndex(0);
        if (!t.FindKey({treeNo}))
            return QString();
        t.ReadRecord();
        return t.GetVariant(field).toString();
    }
    // Runs a main window action as the menu would. For the editor the whole dialog session takes
    // place inside trigger(), so its results can be checked on return.
    void Trigger(const char *action)
    {
        form->Action(QString::fromLatin1(action))->trigger();
        zqtest::RunEvents(30);
        // The program's own event loop clears the guard when idle; no such cycle runs here, so it
        // is done by hand for the next command.
        CommandGuard().Clear();
    }

    zqtest::MessageScript script;
};

// Adds a special item through the dialog and checks it in three places: the order of the stored
// siblings, the record of the node selected afterwards, and the columns of its row.
TEST_P(FrmTrEditTest, SpecialAddsANamedItemAboveTheSelectedWorkType)
{
    TVstNode *anchor = Focus([](TVstNode *, const TTrObj &r) { return r.TrLvl == 2; });
    ASSERT_TRUE(anchor);
    const qint32 parentNo = form->Disp().Record(anchor)->TrPNo;
    // Taken before the command, as the expected order is built from the state without the new
    // item.
    const QStringList before = Siblings(parentNo);
    const QString anchorName = form->Disp().Record(anchor)->TrNam;
    bool shown = false;
    WhenEditorShown([&](TFrmTrEdit &d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("体系の追加"));
        EXPECT_TRUE(d.rdoAddKindPar->isChecked());
        EXPECT_EQ(d.rdoAddPosUn->text(), QStringLiteral("直ぐ下"));
        EXPECT_EQ(d.focusWidget(), d.MsyoName);
        // An empty name is refused and the dialog stays.
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        Commit(d.MsyoName, QStringLiteral("特殊工種"));
        QTest::keyClick(d.MsyoName, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.MsyoKika) << "Enter moves on";
        Commit(d.MsyoKika, QStringLiteral("Ｌ＝５ｍ"));
        // The other position, directly below, is the one whose label was checked above. This one
        // puts the item in front of the selected node.
        QTest::mouseClick(d.rdoAddPosOn, Qt::LeftButton);
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    Trigger("MISpecial");
    ASSERT_TRUE(shown);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.front().text, QStringLiteral("名称は必ず入力してください。"));
    QStringList expected = before;
    // Inserting at the anchor's index places the new name just before it: siblings A, B with B
    // selected become A, new, B.
    expected.insert(expected.indexOf(anchorName), QStringLiteral("特殊工種"));
    EXPECT_EQ(Siblings(parentNo), expected);
    // The command leaves the new node selected, which is how the test finds it without knowing its
    // number.
    const TTrObj *added = form->Disp().Record(form->Tree()->GetFirstSelected());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->TrNam, QStringLiteral("特殊工種"));
    EXPECT_EQ(Column(added->TrNo, trwMSYOKIKA), QStringLiteral("Ｌ＝５ｍ"));
    // The code given to the item must be the same in the tree's record and in the stored row.
    EXPECT_EQ(Column(added->TrNo, trwMSYOCODE), added->TrCode);
    EXPECT_TRUE(added->TrCode.startsWith(QStringLiteral("OP")) ||
                added->TrCode.startsWith(QStringLiteral("Y")))
        << added->TrCode.toStdString();
    EXPECT_EQ(added->TrSpc, 1);
    EXPECT_TRUE(m_db.Modified);
}

// Changes an item's work class, rate and summary by keyboard, then follows the rate to where it is
// kept: inside the XML text of a column, not in a column of its own.
TEST_P(FrmTrEditTest, ChangeTakesClassesAndRatesTypedInTheDialog)
{
    const TVstDisp &disp = form->Disp();
    TVstNode *item = Focus([&](TVstNode *n, const TTrObj &r) {
        const TTrObj *p = disp.Record(n->GetParent());
        // The class fields checked below are expected for an unlocked level-4 item whose parent
        // has group 0 or 0x30000. An item whose parent has no record is passed over.
        return r.TrLvl == 4 && p && (p->TrGrp == 0 || p->TrGrp == 0x30000) && !r.TrLock;
    });
    ASSERT_TRUE(item) << "the sample has a level-4 item under a general category";
    const qint32 no = disp.Record(item)->TrNo;
    bool shown = false;
    WhenEditorShown([&](TFrmTrEdit &d) {
        shown = true;
        EXPECT_TRUE(d.windowTitle().startsWith(QStringLiteral("細別の変更")));
        EXPECT_FALSE(d.PnlAddKind->isVisible());
        ASSERT_TRUE(d.SagyoKbn->isVisible());
        // 掘削 by the keyboard; the soil class opens, the procurement class stays closed.
        d.SagyoKbn->setFocus();
        // Fixes the starting point, so that one Down key lands on the second entry whatever class
        // the item had.
        d.SagyoKbn->setCurrentIndex(0);
        QTest::keyClick(d.SagyoKbn, Qt::Key_Down);
        EXPECT_EQ(d.SagyoKbn->currentText(), QStringLiteral("掘削"));
        EXPECT_TRUE(d.DoshituKbn->isEnabled());
        EXPECT_FALSE(d.CyotatuKbn->isEnabled());
        EXPECT_FALSE(d.SiyoRitu->isReadOnly());
        EXPECT_EQ(d.SiyoRitu->text(), QStringLiteral("1.000"));
        d.SiyoRitu->setFocus();
        // The selection may come a little after the focus. Typing earlier would insert the digits
        // into 1.000 instead of replacing it.
        zqtest::WaitUntil([&] { return d.SiyoRitu->hasSelectedText(); }, 1000);
        EXPECT_EQ(d.SiyoRitu->selectedText(), QStringLiteral("1.000")) << "selected on entry";
        QTest::keyClicks(d.SiyoRitu, QStringLiteral("0.25"));
        // Return formats the entry to three decimals, 0.25 to 0.250, and the formatted text is
        // what ends up stored.
        QTest::keyClick(d.SiyoRitu, Qt::Key_Return);
        EXPECT_EQ(d.SiyoRitu->text(), QStringLiteral("0.250"));
        d.Tekiyo->setFocus();
        // Moves the cursor to the end without selecting, so the commit adds to the existing
        // summary instead of overwriting it.
        d.Tekiyo->end(false);
        Commit(d.Tekiyo, QStringLiteral("備考"));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    Trigger("MIEditor");
    ASSERT_TRUE(shown);
    EXPECT_EQ(Column(no, trwTOTALFLAG).left(1), QStringLiteral("1"));
    EXPECT_TRUE(Column(no, trwTEKIYO).endsWith(QStringLiteral("備考")));
    TXMLTag doc;
    // The rate sits under the root's %blcalc node as the value %userate.
    doc.SetTagText(Column(no, trwTREESANSIKI));
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}),
                             QStringLiteral("%userate")),
              QStringLiteral("0.250"));
}

// Texts stop at what their columns keep: a long name committed by the input method is cut at 96
// bytes with a word, a long summary typed key by key stops at 90; OK stores what the dialog shows.
TEST_P(FrmTrEditTest, TextsStopAtWhatTheirColumnsKeep)
{
    const TVstDisp &disp = form->Disp();
    TVstNode *item = Focus([](TVstNode *, const TTrObj &r) { return r.TrLvl == 4 && !r.TrLock; });
    ASSERT_TRUE(item);
    // The number, not the node, identifies the row when it is read back after the command.
    const qint32 no = disp.Record(item)->TrNo;
    struct Case
    {
        // A pointer to member lets the table be built before any dialog exists; it is applied to
        // the live editor with d.*c.edit.
        QLineEdit *TFrmTrEdit::*edit;
        int field;
        QString entered, kept;
        bool committed;
    };
    // The name is 60 full-width characters, 120 bytes at two bytes each, and 96 bytes leave 48 of
    // them. The summary is 95 single-byte letters, of which 90 stay.
    const Case cases[] = {
        {&TFrmTrEdit::MsyoName, trwMSYONAME, QString(60, u'掘'), QString(48, u'掘'), true},
        {&TFrmTrEdit::Tekiyo, trwTEKIYO, QString(95, u'A'), QString(90, u'A'), false},
    };
    bool shown = false;
    WhenEditorShown([&](TFrmTrEdit &d) {
        shown = true;
        for (const Case &c : cases) {
            QLineEdit *edit = d.*c.edit;
            edit->setFocus();
            edit->selectAll();
            // Cleared per field so that the count below belongs to this entry alone.
            script->shown.clear();
            if (c.committed)
                Commit(edit, c.entered);
            else
                QTest::keyClicks(edit, c.entered);
            EXPECT_EQ(edit->text(), c.kept);
            // Cutting a committed text gives one message, whereas typing past the limit just has
            // no effect and stays silent.
            EXPECT_EQ(script->shown.size(), c.committed ? 1u : 0u);
        }
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    Trigger("MIEditor");
    ASSERT_TRUE(shown);
    for (const Case &c : cases)
        EXPECT_EQ(Column(no, c.field), c.kept);
}

// Replaces the item's name with a dummy, restores it through the second dialog and checks that the
// master's name is what OK stores.
TEST_P(FrmTrEditTest, RestoreTakesTheMasterNameChosenInTheRestoreDialog)
{
    const TVstDisp &disp = form->Disp();
    // The item needs a code to be looked up in the master, and must not be a special one: those
    // carry TrSpc 1, as the item added in the first test does.
    TVstNode *item = Focus([](TVstNode *, const TTrObj &r) {
        return r.TrLvl == 4 && r.TrSpc != 1 && !r.TrCode.isEmpty() && !r.TrLock;
    });
    ASSERT_TRUE(item);
    const qint32 no = disp.Record(item)->TrNo;
    QString master;
    bool restored = false;
    WhenEditorShown([&](TFrmTrEdit &d) {
        master = d.LblTRMMsyoName->text();
        ASSERT_FALSE(master.isEmpty()) << "the sample item is in the master";
        ASSERT_TRUE(d.BtnTRMRef->isEnabled());
        EXPECT_EQ(d.BtnTRMRef->text(), QStringLiteral("初期値に戻す"));
        // Any name unlike the master's will do; without it a restore that did nothing could pass.
        d.MsyoName->setText(QStringLiteral("仮の名前"));
        // Registered from inside the editor's own session and before the click, because that click
        // blocks until this second dialog closes.
        zqtest::WhenModalShown<TFrmQuotINI>([&restored](TFrmQuotINI &q) {
            QTest::mouseClick(q.ChkQtName, Qt::LeftButton);
            QTest::mouseClick(q.BtnOK, Qt::LeftButton);
            restored = true;
        });
        QTest::mouseClick(d.BtnTRMRef, Qt::LeftButton);
        // The restore fills the editor's field; the row itself changes with the OK that follows.
        EXPECT_EQ(d.MsyoName->text(), master);
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    Trigger("MIEditor");
    EXPECT_TRUE(restored);
    EXPECT_EQ(Column(no, trwMSYONAME), master);
}

// A name typed and left without Enter is dropped by Escape or キャンセル only when the user says
// so; an editor left as it was shown closes without a question.
TEST_P(FrmTrEditTest, LeavingAChangedItemAsksBeforeDroppingIt)
{
    const TVstDisp &disp = form->Disp();
    TVstNode *item = Focus([](TVstNode *, const TTrObj &r) { return r.TrLvl == 4 && !r.TrLock; });
    ASSERT_TRUE(item);
    const qint32 no = disp.Record(item)->TrNo;
    const QString stored = Column(no, trwMSYONAME);
    // The key goes to whichever widget has the focus, as a user's Escape would.
    const auto escape = [](TFrmTrEdit &d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); };
    const auto cancel = [](TFrmTrEdit &d) { QTest::mouseClick(d.BtnCancel, Qt::LeftButton); };
    const struct
    {
        const char *name;
        std::function<void(TFrmTrEdit &)> leave;
    } ways[] = {{"Escape", escape}, {"キャンセル", cancel}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        script->shown.clear();
        // Set anew for each way of leaving: No for the first attempt, Yes for the second.
        script->answers = {MsgAnswer::No, MsgAnswer::Yes};
        bool stayed = false;
        WhenEditorShown([&](TFrmTrEdit &d) {
            d.MsyoName->setFocus();
            // Without a selection the commit appends, so the field reads as the stored name
            // followed by the addition, which the check below relies on.
            d.MsyoName->end(false);
            Commit(d.MsyoName, QStringLiteral("追記"));
            way.leave(d);
            // Evaluated between the two attempts, since after the second the dialog is gone.
            stayed = d.isVisible() && d.MsyoName->text() == stored + QStringLiteral("追記");
            way.leave(d);
        });
        Trigger("MIEditor");
        EXPECT_TRUE(stayed) << "No keeps the editor with the typed name";
        // One question per attempt. The size is asserted before front() is read.
        ASSERT_EQ(script->shown.size(), 2u);
        EXPECT_EQ(script->shown.front().text,
                  QStringLiteral("入力内容は変更されています。保存せずに閉じてよろしいですか？"));
        EXPECT_EQ(Column(no, trwMSYONAME), stored) << "Yes drops it";
    }
    script->shown.clear();
    bool closed = false;
    WhenEditorShown([&](TFrmTrEdit &d) {
        escape(d);
        // Read right after the key: with nothing changed a single Escape has to close the editor.
        closed = !d.isVisible();
    });
    Trigger("MIEditor");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(script->shown.empty());
}

// Enter walks the fields without changing them: the unit shown, one of the list's or one typed,
// is what the item keeps.
TEST_P(FrmTrEditTest, EnterThroughTheFieldsKeepsTheUnit)
{
    const TVstDisp &disp = form->Disp();
    TVstNode *item = Focus([](TVstNode *, const TTrObj &r) {
        return r.TrLvl == 4 && !r.TrLock && r.TrTani == QStringLiteral("m3");
    });
    ASSERT_TRUE(item) << "the sample has an item measured in m3";
    const qint32 no = disp.Record(item)->TrNo;
    // The empty entry means that the unit is left alone and stays m3; the second round types one.
    // The order matters, as the second round stores its unit in the same item.
    for (const QString &typed : {QString(), QStringLiteral("本")}) {
        SCOPED_TRACE(typed.toStdString());
        const QString unit = typed.isEmpty() ? QStringLiteral("m3") : typed;
        QString shown;
        WhenEditorShown([&](TFrmTrEdit &d) {
            // The keys below go to the focus widget, which is null until the window system has
            // activated the dialog.
            zqtest::WaitUntil([&] { return d.isActiveWindow() && d.focusWidget(); }, 2000);
            if (!typed.isEmpty()) {
                d.MsyoTaniList->setFocus();
                d.MsyoTaniList->lineEdit()->selectAll();
                Commit(d.MsyoTaniList->lineEdit(), typed);
            }
            // Twelve is an upper limit. The visibility test ends the walk early if a Return closes
            // the dialog.
            for (int i = 0; i < 12 && d.isVisible(); ++i)
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            // Taken before OK, so a unit changed by the walk is told apart from one changed while
            // storing.
            shown = d.MsyoTaniList->currentText();
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        Trigger("MIEditor");
        EXPECT_EQ(shown, unit);
        EXPECT_EQ(Column(no, trwMSYOTANI), unit);
    }
}

// The window on the embedded database; the stores themselves run on both back ends headless.
INSTANTIATE_TEST_SUITE_P(Db, FrmTrEditTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
