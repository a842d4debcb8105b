// The master dialogs driven by keys and clicks: the levels and positions they offer, lazy
// expansion, ticking and adding; quote mode returning the chosen item's fields; the find steps;
// the restore-from-master choice; and the estimate-data dialog adding materials.
#include "mainwindow/ui/FrmMSlct.h"
#include "GuiWait.h"
#include "MasterAddFixture.h"
#include "controls/ui/ImageLists.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zq;
using namespace zqtest;

namespace {

// Drives real dialogs over the base fixture's database and display tree. The helpers turn a node
// and a part of its row into a viewport point, so ticking, selecting and image clicks take the
// same route as a user's mouse.
class FrmMSlctTest : public MasterAddFixture
{
protected:
    // The node of a caption in a dialog's tree, walking through children not loaded yet.
    static TVstNode *Find(TTrvMstCheck &t, const char *caption)
    {
        // NextNode visits parents before their children, so with repeated captions the first in
        // tree order is returned. A caption such as 掘削工 must match the whole node text.
        for (TVstNode *n = t.Tree().GetFirst(); n; n = t.NextNode(n))
            if (n->Text() == QString::fromUtf8(caption))
                return n;
        // ADD_FAILURE records the miss without stopping the test, so the caller goes on with
        // nullptr.
        ADD_FAILURE() << caption;
        return nullptr;
    }
    // The first point of a node's row that the view places at Where.
    static QPoint PointAt(TVstView &view, TVstNode *node, TVstHitPosition where)
    {
        // Scroll before measuring: visualRect is in viewport coordinates, and a rectangle taken
        // earlier would no longer fit once the view moves.
        view.scrollTo(view.TreeNodeOf(node));
        const QRect r = view.visualRect(view.TreeNodeOf(node));
        // Walks the row's middle line pixel by pixel until the hit test reports the wanted part.
        // The result is moved 2 pixels further in, so the click does not land on the very edge of
        // that part.
        for (int x = r.left(); x < r.right(); ++x)
            if (view.GetHitTestInfoAt(QPoint(x, r.center().y())).Position == where)
                return QPoint(x + 2, r.center().y());
        ADD_FAILURE() << "no such place on " << node->Text().toStdString();
        return r.center();
    }
    // Text typed through the input method.
    static void Type(QLineEdit *edit, const QString &text)
    {
        // A commit string delivers Japanese text in one event, which key codes cannot express. It
        // is inserted at the cursor and does not replace what is there, so a test entering a
        // second search text clears the edit first.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }
    static void Click(TVstView &view, TVstNode *node, TVstHitPosition where)
    {
        // Item views take mouse events on their viewport, and PointAt answers in those
        // coordinates; sending the click to the view itself would miss the row.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, PointAt(view, node, where));
    }
    void Open(TFrmMSlct &dialog)
    {
        // An ASSERT leaves just this helper, not the test that called it, hence the
        // ASSERT_NO_FATAL_FAILURE around each call. The final check guarantees a first top node,
        // which the tests dereference straight away.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_GT(dialog.Trv().Tree().TopCount(), 0);
    }
    // GoogleTest builds a new fixture for each test, so a flag changed here does not reach the
    // next one.
    TInstallOptions options;
};

// Follows one target, a 工種 at level 2, from the offered choices through expansion and ticking to
// the stored rows.
TEST_P(FrmMSlctTest, AddModeOffersLevelsExpandsLazilyAndAddsTheTickedItems)
{
    TFrmMSlct dialog(db, options);
    dialog.Setup(&disp, Design(3), -1, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("体系ツリーの追加"));
    // A 工種 offers itself and its 種別; the same level is on, placed below.
    EXPECT_FALSE(dialog.rdoAddKindPar->isHidden());
    // isHidden tells whether the widget itself was hidden, so it works before the dialog is shown,
    // when isVisible would be false for all of them.
    EXPECT_FALSE(dialog.rdoAddKindCld->isHidden());
    EXPECT_EQ(dialog.rdoAddKindPar->text(), QStringLiteral("工種"));
    EXPECT_EQ(dialog.rdoAddKindCld->text(), QStringLiteral("種別"));
    EXPECT_TRUE(dialog.rdoAddKindPar->isChecked());
    EXPECT_EQ(dialog.rdoAddPosOn->text(), QStringLiteral("直ぐ上"));
    EXPECT_TRUE(dialog.rdoAddPosUn->isChecked());
    // The target's own level is 2; choosing the child button below raises the add level to 3.
    EXPECT_EQ(dialog.AddLevel(), 2);
    // The master is read at the first showing, not before.
    EXPECT_EQ(dialog.Trv().Tree().TopCount(), 0);
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    EXPECT_TRUE(dialog.BtnOK->isEnabled());

    QTest::mouseClick(dialog.rdoAddKindCld, Qt::LeftButton);
    EXPECT_EQ(dialog.AddLevel(), 3);
    // Children go inside the target and not beside it, so the same two buttons change from
    // directly above and below to first and last.
    EXPECT_EQ(dialog.rdoAddPosOn->text(), QStringLiteral("先頭"));
    EXPECT_EQ(dialog.rdoAddPosUn->text(), QStringLiteral("末尾"));
    TTrvMstView &view = *dialog.TrvView;
    TTrvMstCheck &t = dialog.Trv();
    TVstNode *earth = t.Tree().GetFirst()->GetFirstChild();
    ASSERT_EQ(earth->Text(), QStringLiteral("道路土工"));
    // The expand key makes the children of one level.
    EXPECT_EQ(earth->ChildCount(), 0);
    // Taken after the dialog has opened, so the difference below counts just what the key loads:
    // the two children and none of their own children.
    const int loaded = t.LoadedCount();
    view.setFocus();
    // The label click makes the node current; the Right key acts on the current node, so the click
    // has to come first.
    Click(view, earth, TVstHitPosition::Label);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(earth->ChildCount(), 2);
    EXPECT_EQ(t.LoadedCount() - loaded, 2);
    EXPECT_EQ(earth->GetFirstChild()->ChildCount(), 0);

    // A 工種 has no box; a 細別 ticks its 種別.
    Click(view, earth, TVstHitPosition::Image);
    EXPECT_FALSE(t.IsTicked(earth));
    TVstNode *fill = earth->GetLastChild();
    // The box ticked here is at the add level, 3. The tick reaches down to a child that the expand
    // key had not loaded.
    Click(view, fill, TVstHitPosition::StateImage);
    EXPECT_TRUE(t.IsTicked(fill));
    EXPECT_TRUE(t.IsTicked(fill->GetFirstChild()));
    // Unticking the child leaves its parent ticked, so the parent can be added without it.
    Click(view, fill->GetFirstChild(), TVstHitPosition::StateImage);
    EXPECT_TRUE(t.IsTicked(fill));
    EXPECT_FALSE(t.IsTicked(fill->GetFirstChild()));

    // Choosing the first position is what puts 盛土工 ahead of the existing 既設種別 in the list checked
    // below.
    QTest::mouseClick(dialog.rdoAddPosOn, Qt::LeftButton);
    QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ProgressBar->isHidden());
    EXPECT_EQ(Children(Design(3)),
              (QStringList{QStringLiteral("盛土工"), QStringLiteral("既設種別")}));
    // One stored row proves that the unticked child was not added along with its parent.
    EXPECT_EQ(StoredTree(),
              QStringList{QStringLiteral("盛土工 L3 <道路土工 #0 D2 %1 s1 [%2,%3,%4]")
                              .arg(SheetGroupCode(0x30000), SheetKindCode(0x112000),
                                   SheetKindCode(0x113000), SheetKindCode(0x330F00))});
}

TEST_P(FrmMSlctTest, TheDesignNodeAndATopClassOfferOnlyTheWorkClass)
{
    // Both targets take level 1 below them, so the child button is the one left, already checked,
    // and AddLevel is 1 without a click.
    for (TVstNode *target : {disp.FirstNode(), Design(1)}) {
        TFrmMSlct dialog(db, options);
        dialog.Setup(&disp, target, -1, nullptr, nullptr);
        EXPECT_TRUE(dialog.rdoAddKindPar->isHidden());
        EXPECT_FALSE(dialog.rdoAddKindCld->isHidden());
        EXPECT_TRUE(dialog.rdoAddKindCld->isChecked());
        EXPECT_EQ(dialog.rdoAddKindCld->text(), QStringLiteral("工事区分"));
        EXPECT_EQ(dialog.AddLevel(), 1);
    }
}

TEST_P(FrmMSlctTest, QuoteModeReturnsTheChosenItemsFields)
{
    // The item starts with a code of its own, so finding D1 there at the end shows that OK
    // replaced it.
    TTrObj quoted;
    quoted.TrLvl = 3;
    quoted.TrCode = QStringLiteral("OPK00001");
    TQuoteChoices choice{};
    TFrmMSlct dialog(db, options);
    // No display tree or target is passed; the choice and the item to fill take their place.
    dialog.Setup(nullptr, nullptr, 3, &choice, &quoted);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("工種体系マスタ参照"));
    EXPECT_EQ(dialog.BtnOK->text(), QStringLiteral("参　照"));
    EXPECT_TRUE(dialog.PnlAddKind->isHidden());
    EXPECT_TRUE(dialog.PnlTopLabel->isHidden());
    EXPECT_FALSE(dialog.PnlQuotPos->isHidden());
    // A 種別 quotes name and size and grade (規格) only.
    EXPECT_TRUE(dialog.ChkQtName->isChecked() && dialog.ChkQtKika->isChecked());
    EXPECT_TRUE(dialog.ChkQtTani->isHidden() && dialog.ChkQtMarume->isHidden());
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    TTrvMstView &view = *dialog.TrvView;
    TTrvMstCheck &t = dialog.Trv();
    // No tick boxes; OK waits for a node of the quoted level.
    EXPECT_EQ(t.Tree().GetFirst()->StateIndex(), 0);
    EXPECT_FALSE(dialog.BtnOK->isEnabled());
    TVstNode *earth = t.Tree().GetFirst()->GetFirstChild();
    Click(view, earth, TVstHitPosition::Label);
    EXPECT_FALSE(dialog.BtnOK->isEnabled());
    t.ExpandNode(earth);
    TVstNode *dig = earth->GetFirstChild();
    Click(view, dig, TVstHitPosition::Label);
    // The button may be enabled after the click has returned, so the state is polled rather than
    // read once.
    EXPECT_TRUE(WaitUntil([&] { return dialog.BtnOK->isEnabled(); }));
    // The quote tree ends at the quoted level.
    EXPECT_FALSE(dig->HasChildrenHint());
    // Both offered boxes start ticked, so this click clears the size and grade, and the choice
    // comes back with just its first flag, the name, set.
    QTest::mouseClick(dialog.ChkQtKika, Qt::LeftButton);
    QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(quoted.TrCode, QStringLiteral("D1"));
    EXPECT_EQ(quoted.TrGyomu, 1);
    ASSERT_TRUE(quoted.TrXml);
    // %trdna holds the codes from the top level down to the chosen node: B1 at level 1, C1 at
    // level 2, D1 at level 3.
    EXPECT_EQ(quoted.TrXml->ReadString(
                  quoted.TrXml->FindNode(quoted.TrXml->FindRoot(), {QStringLiteral("%blcalc")}),
                  QStringLiteral("%trdna")),
              QStringLiteral("B1,C1,D1"));
    EXPECT_EQ(choice, (TQuoteChoices{true, false, false, false, false}));
}

TEST_P(FrmMSlctTest, QuoteWithoutChoiceAsksBeforeTakingTheRounding)
{
    // Each answer gets a new item and dialog, so nothing taken in one round can show up in the
    // other.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        TTrObj quoted;
        quoted.TrLvl = 2;
        TFrmMSlct dialog(db, options);
        // With no choice structure to fill, the choice panel stays hidden and OK asks a question
        // instead.
        dialog.Setup(nullptr, nullptr, 2, nullptr, &quoted);
        EXPECT_FALSE(dialog.PnlTopLabel->isHidden());
        EXPECT_TRUE(dialog.PnlQuotPos->isHidden());
        ASSERT_NO_FATAL_FAILURE(Open(dialog));
        Click(*dialog.TrvView, dialog.Trv().Tree().GetFirst()->GetFirstChild(),
              TVstHitPosition::Label);
        ASSERT_TRUE(WaitUntil([&] { return dialog.BtnOK->isEnabled(); }));
        // Messages are cleared so that the count below covers this click alone, and the answer is
        // queued before the click because the question is asked while it is handled.
        script->shown.clear();
        script->answers = {answer};
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text, QStringLiteral("丸め情報を取得してもよろしいですか？"));
        // No leaves the item's code empty and the dialog open for another pick; Yes fills in C1
        // and closes it.
        EXPECT_EQ(quoted.TrCode, answer == MsgAnswer::Yes ? QStringLiteral("C1") : QString());
        EXPECT_EQ(dialog.isVisible(), answer == MsgAnswer::No);
    }
}

TEST_P(FrmMSlctTest, FindStepsThroughChildrenNotLoadedYet)
{
    TFrmMSlct dialog(db, options);
    dialog.Setup(&disp, Design(3), 3, nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    QTest::mouseClick(dialog.BtnFind, Qt::LeftButton);
    // The pointer is followed after the click on the find button, which is what brings the find
    // dialog up.
    TFrmFind &find = *dialog.FindDialog;
    ASSERT_TRUE(find.isVisible());
    Type(find.TextEdit(), QStringLiteral("掘削"));
    QTest::mouseClick(find.FindButton(), Qt::LeftButton);
    TVstNode *hit = dialog.TrvView->GetFirstSelected();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Text(), QStringLiteral("掘削工"));
    // The next step continues after the hit.
    QTest::mouseClick(find.FindButton(), Qt::LeftButton);
    // Matching is by part of the caption, and the walk goes from parent to child: 掘削工 is hit
    // first, then 掘削(土砂) beneath it.
    EXPECT_EQ(dialog.TrvView->GetFirstSelected()->Text(), QStringLiteral("掘削(土砂)"));
    script->shown.clear();
    find.TextEdit()->clear();
    Type(find.TextEdit(), QStringLiteral("護岸"));
    QTest::mouseClick(find.FindButton(), Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("\"護岸\" が見つかりません。"));
    // A failed search reports its text and leaves the last hit selected.
    EXPECT_EQ(dialog.TrvView->GetFirstSelected()->Text(), QStringLiteral("掘削(土砂)"));
    // After the user picks another node the search starts there.
    TVstNode *fill = Find(dialog.Trv(), "盛土工");
    Click(*dialog.TrvView, fill, TVstHitPosition::Label);
    find.TextEdit()->clear();
    Type(find.TextEdit(), QStringLiteral("土"));
    QTest::mouseClick(find.FindButton(), Qt::LeftButton);
    // 盛土工 itself contains 土, so a node the user picked is tested too, whereas a step after a hit
    // moves past it.
    EXPECT_TRUE(dialog.TrvView->GetFirstSelected() == fill);
}

TEST_P(FrmMSlctTest, RestoreChoiceOffersTheFieldsOfTheLevel)
{
    for (const int level : {3, 4}) {
        // All flags start true, so the false ones expected below show that OK writes each flag
        // from its box and does not merely add to the old choice.
        TQuoteChoices choice{true, true, true, true, true};
        TFrmQuotINI dialog;
        dialog.Setup(&choice, &disp, level, Design(4));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("初期値に戻す"));
        EXPECT_EQ(dialog.BtnOK->text(), QStringLiteral("変　更"));
        EXPECT_EQ(dialog.ChkQtTani->isHidden(), level < 4);
        EXPECT_FALSE(dialog.ChkQtName->isChecked());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Level 3 ticks the size and grade, the second flag; level 4 ticks the unit, the third
        // flag, which level 3 does not offer.
        QTest::mouseClick(level < 4 ? dialog.ChkQtKika : dialog.ChkQtTani, Qt::LeftButton);
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(choice, (level < 4 ? TQuoteChoices{false, true, false, false, false}
                                     : TQuoteChoices{false, false, true, false, false}));
    }
    // A mixed pattern, so that neither clearing nor setting all flags on cancel could pass
    // unnoticed.
    TQuoteChoices untouched{true, false, true, false, true};
    TFrmQuotINI cancelled;
    cancelled.Setup(&untouched, &disp, 4, Design(4));
    cancelled.show();
    QTest::mouseClick(cancelled.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(untouched, (TQuoteChoices{true, false, true, false, true}));
}

TEST_P(FrmMSlctTest, CostLinkedDesignsListWholeSubtreeBranchesApart)
{
    {
        // The work record gets the same category and municipality code, 201 and 12345, as the
        // master rows added below, which ties the design to them. The block ends the table's use
        // before the dialog opens.
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atwSystemKubn, 201);
        atw->SetString(atwJichitaiCode, QStringLiteral("12345"));
        atw->Post();
    }
    // Each row gives category, municipality code, level, code and caption. A level 2 or 3 row
    // belongs under the nearest higher row before it, so 運搬 hangs under 運搬費, and that under 共通仮設費.
    AddTreeMasterRows(Db(), {{201, "12345", 1, "B1", "道路改良"},
                             {201, "12345", 2, "C1", "道路土工"},
                             {201, "12345", 1, "111930A", "共通仮設費"},
                             {201, "12345", 2, "C9", "運搬費"},
                             {201, "12345", 3, "D9", "運搬"},
                             {201, "12345", 1, "211930B", "二つ目の共通仮設費"}});
    // Must follow the added rows: a master cached earlier would not contain them.
    TreeMasterCache().Clear();
    TFrmMSlct dialog(db, options);
    dialog.Setup(&disp, Design(1), -1, nullptr, nullptr);
    EXPECT_EQ(dialog.AddLevel(), 1);
    EXPECT_FALSE(dialog.PnlGyomukubn->isHidden());
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    // The branches with the prefixes stay out, but for the first, appended last without
    // children to expand.
    TVstTree &tree = dialog.Trv().Tree();
    // Three level 1 rows were added but two appear; 二つ目の共通仮設費 is the one left out.
    ASSERT_EQ(tree.TopCount(), 2);
    EXPECT_EQ(tree.TopNode(0)->Text(), QStringLiteral("道路改良"));
    TVstNode *common = tree.TopNode(1);
    EXPECT_EQ(common->Text(), QStringLiteral("共通仮設費"));
    EXPECT_FALSE(common->HasChildrenHint());
    Click(*dialog.TrvView, common, TVstHitPosition::StateImage);
    ASSERT_TRUE(dialog.Trv().IsTicked(common));
    // Counted before OK so that the growth of the stored tree can be measured afterwards.
    const int rows = int(Dump().size());
    QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Its whole subtree goes in with it.
    TVstNode *added = Design(1)->GetLastChild();
    EXPECT_EQ(added->Text(), QStringLiteral("共通仮設費"));
    ASSERT_EQ(added->ChildCount(), 1);
    EXPECT_EQ(added->GetFirstChild()->ChildCount(), 1);
    // The branch has three nodes, 共通仮設費, 運搬費 and 運搬, and the dump has to grow by more than those
    // three lines.
    EXPECT_GT(int(Dump().size()), rows + 3);
    // The edition without business categories offers no choice of them.
    options.OptQZQMode = true;
    // Same database and target as before, so the changed option alone accounts for the hidden
    // panel.
    TFrmMSlct plain(db, options);
    plain.Setup(&disp, Design(1), -1, nullptr, nullptr);
    EXPECT_TRUE(plain.PnlGyomukubn->isHidden());
}

TEST_P(FrmMSlctTest, EstimateDialogOffersLevelsAndAddsTickedItems)
{
    // One target that offers its own level and one that does not. The empty caption in the second
    // case is not compared, since that button is hidden.
    const struct
    {
        qint32 node;
        bool same;
        const char *par, *cld, *on, *un;
    } cases[] = {
        {4, true, "種別", "細別", "直ぐ上", "直ぐ下"},
        {1, false, "", "工事区分", "先頭", "末尾"},
    };
    for (const auto &c : cases) {
        TFrmASlct dialog(db);
        dialog.Setup(&disp, Design(c.node), -1);
        // The node number is added to the message so that a failure inside the loop names its
        // case.
        EXPECT_EQ(!dialog.rdoAddKindPar->isHidden(), c.same) << c.node;
        if (c.same) {
            EXPECT_EQ(dialog.rdoAddKindPar->text(), QString::fromUtf8(c.par));
        }
        EXPECT_EQ(dialog.rdoAddKindCld->text(), QString::fromUtf8(c.cld)) << c.node;
        EXPECT_EQ(dialog.rdoAddPosOn->text(), QString::fromUtf8(c.on)) << c.node;
        EXPECT_EQ(dialog.rdoAddPosUn->text(), QString::fromUtf8(c.un)) << c.node;
    }

    // Two 細別 under the 種別, through clicks.
    TFrmASlct dialog(db);
    dialog.Setup(&disp, Design(4), -1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.rdoAddKindCld, Qt::LeftButton);
    // The target 種別 is at level 3, so its children are added at level 4.
    EXPECT_EQ(dialog.AddedLevel(), 4);
    TTrvMstView &view = *dialog.TrvView;
    TTrvMstCheck &t = dialog.Trv();
    TVstNode *dig = Find(t, "掘削工");
    t.ExpandNode(dig);
    Click(view, dig->GetFirstChild(), TVstHitPosition::StateImage);
    Click(view, dig->GetLastChild(), TVstHitPosition::StateImage);
    // The 種別 above the add level takes no tick.
    EXPECT_FALSE(t.IsTicked(dig));
    QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The list holds exactly the two ticked items, in the master's order, so nothing else came in
    // with them.
    EXPECT_EQ(Children(Design(4)),
              (QStringList{QStringLiteral("掘削(土砂)"), QStringLiteral("掘削(軟岩)")}));
}

} // namespace

// A TEST_P suite runs only when it is instantiated with parameters, so the tests above depend on
// this line.
ZQ_DB_TEST_SUITE(FrmMSlctTest);
