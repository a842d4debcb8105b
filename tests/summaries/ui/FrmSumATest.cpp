// The 工種数量総括表 editor driven as a user would: rows beside the tree pane, grid and pane
// following each other, find, find again, a miss and jump by keys, the pane's state kept per
// screen size, 丸め設定 over two 細別 (differing fields empty, only what was set applied, then
// save, recalculation, transfer and refresh in that order), and the printed page head.
#include "../../mainwindow/ui/WhenModal.h"
#include "../SummaryWorkFixture.h"
#include "GuiWait.h"
#include "SheetPdfPages.h"

#include "calcsheets/ui/FrmCalG.h"
#include "controls/TrNodeRules.h"
#include "database/SampleMasters.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/Registry.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/FrmMarumeMs.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/FrmSumM.h"
#include "summaries/ui/TreePane.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace zq;
using namespace zqtest;
using R = TSumARole;

// Fixture for the 工種数量総括表 tests. SetUp writes a small design into the work tables and loads it
// into disp; Open shows a form on it; the static helpers read the grid by column role and the pane
// by node. FrmSumMTest derives from it, so a change to the tree or its quantities moves the
// expected figures of both suites.
class FrmSumATest : public SummaryWorkTest
{
protected:
    // The base fixture works on whatever view this returns, so handing out disp makes the tree the
    // base loads the same one the forms are set up with.
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        // The base's SetUp runs first because the rows below go into its work tables. A fatal
        // failure there only returns from that function, so it has to be asked for here before
        // going on.
        SummaryWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        // 河川 > 工事 > 工種A > 種別A with 細別m3 and 細別式; 工種B > 種別B > 細別kg.
        Row(work, 1, 0, 0, 0, "河川", 0, kTallied);
        // The numbers after the table are the record's own number, its level, its parent's number
        // and its place among its siblings: 工事 is record 2 on level 1 under record 1. Levels 2, 3
        // and 4 are 工種, 種別 and 細別; the 細別 are numbered from 100 so that they stand apart from
        // their parents.
        Row(work, 2, 1, 1, 0, "工事", 0, kTallied);
        Row(work, 3, 2, 2, 0, "工種A", 0, kTallied);
        Row(work, 4, 3, 3, 0, "種別A", 0, kTallied);
        Row(work, 100, 4, 4, 0, "細別m3", 0, kTallied);
        Row(work, 101, 4, 4, 1, "細別式", 0, kTallied);
        Row(work, 5, 2, 2, 1, "工種B", 0, kTallied);
        Row(work, 6, 3, 5, 0, "種別B", 0, kTallied);
        Row(work, 102, 4, 6, 0, "細別kg", 0, kTallied);
        // 12.35 at one digit and 7.125 at two are chosen so that the method shows: rounded the
        // first reads 12.4, cut off it reads 12.3, and the second cut off reads 7.12. The
        // different digits also make the rounding dialog show an empty field when both rows are
        // chosen.
        Set<TTblTRW>(
            100,
            {{trwMSYOTANI, U("m3")}, {trwTREEMARUME, RoundingText(1, 1)}, {trwKONKCALCNUM, 12.35}});
        // The unit 式 is the special case of the three: its quantity is shown as 1 whatever is
        // stored, so 2.5 here must never appear in the grid.
        Set<TTblTRW>(101, {{trwMSYOTANI, U("式")}, {trwKONKCALCNUM, 2.5}});
        Set<TTblTRW>(
            102,
            {{trwMSYOTANI, U("kg")}, {trwTREEMARUME, RoundingText(1, 2)}, {trwKONKCALCNUM, 7.125}});
        // The sheet's record hangs under node 2, 工事, and ls repeats its number, kind and name,
        // since the form is given the object and not the record.
        Sheet(work, 500, 2, skWorkTypeSummary, "工種数量総括表", 0);
        ls.LsNo = 500;
        ls.LsTyp = skWorkTypeSummary;
        ls.LsNam = U("工種数量総括表");
        // Index 1 holds the options of the 工種数量総括表, while the tests of the 設計数量総括表 set index 0.
        // All are set outright because GlobalSettings outlives a single test; together they give
        // the layout code AK000 that the first test expects.
        GlobalSettings.BasicSumAStyle[1] = 1;
        GlobalSettings.BasicSumADspMSSK[1] = 0;
        GlobalSettings.BasicSumA2Line[1] = false;
        GlobalSettings.BasicSumADspCode[1] = false;
        GlobalSettings.BasicSumADspLvl6[1] = false;
        // Loading comes after the last record is written, as the tree is built from the tables.
        // Tests that add rows or sheets of their own load once more.
        ASSERT_NO_FATAL_FAILURE(Load());
        View().ExpandNode(View().FirstNode(), true);
        // Every test starts with the pane as a new user has it (the runs on both back ends
        // share the user's settings).
        TRegistry reg(RegRoot::CurrentUser);
        // Only values ending in .Param go, the ending that the pane's StateValueName is checked to
        // have. Without this a pane hidden by one test would open hidden in the next one.
        if (reg.OpenKey(GetRegistryKey() + QStringLiteral("\\Forms"), true))
            for (const QString &name : reg.GetValueNames())
                if (name.endsWith(QStringLiteral(".Param")))
                    reg.DeleteValue(name);
    }
    // Opens the summary on 工事 and waits until it is on screen, since the tests go on to read
    // painted text and cell positions. The caller owns the form; it holds on to the fixture
    // through Transfer, so it must be gone before the fixture is.
    std::unique_ptr<TFrmSumA> Open()
    {
        auto form = std::make_unique<TFrmSumA>(db);
        // Stands in for the real transfer and logs the recalculations run so far before its own
        // entry. A log of "0:5", "transfer" therefore proves that the recalculation was already
        // done when the transfer began.
        form->Transfer = [this](TVstDisp &tree) {
            calls << recalcs.runs;
            calls << QStringLiteral("transfer");
            EXPECT_EQ(&tree, &disp);
        };
        form->SetupSheet(disp, Node(2), &ls);
        form->resize(1100, 600);
        form->show();
        // Key events and focus checks need an active window. The wait below uses EXPECT because a
        // fatal assertion cannot stand in a function that returns a value.
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    // Column positions depend on the layout chosen by the settings, so tests name a column by its
    // role and look the number up in the form's model.
    static int Col(TFrmSumA &form, R role) { return form.Model->Layout.Col(role); }
    static QString Shown(TFrmSumA &form, int row, R role)
    {
        // Reads the cell's display text straight from the sheet; PaintedText, used beside it in
        // the first test, checks what the grid draws from it. Trimming takes off padding, so
        // expected texts carry none.
        return form.WorkGrid()->Sheet()->GetCell(Col(form, role), row, 2)->DisplayText(0).trimmed();
    }
    static QStringList PaneCaptions(TFrmSumA &form)
    {
        // Walks the pane in tree order and takes the captions of all its nodes, the first one
        // included, which the caller drops with mid(1).
        QStringList out;
        for (TVstNode *n = form.Pane->View().GetFirst(); n; n = n->GetNext())
            out << n->Text();
        return out;
    }
    static QString Selected(TFrmSumA &form)
    {
        // Gives an empty string when nothing is selected. A selected node must carry a tree
        // record, because its name is read from that record and not from the caption.
        TVstNode *n = form.Pane->View().GetFirstSelected();
        return n ? GetTrObj(n)->TrNam : QString();
    }
    // Runs the rounding command Item through its dialog; Change rounds the summary and the
    // calculation-sheet quantities down. The digits the dialog showed for the summary.
    static QString RunRounding(QAction *item, bool change)
    {
        QString digitsShown;
        // The handler is set up before the command is triggered, because trigger() does not return
        // until the modal dialog is closed. That is also why capturing digitsShown by reference
        // works: it is still alive when the handler fills it.
        WhenModalShown<TFrmMarumeMs>([&, change](TFrmMarumeMs &d) {
            // Read before anything is changed. An empty string means that the chosen rows differ
            // in their digits.
            digitsShown = d.Clm[mcArd]->currentText();
            // Only the method is set and the digit fields are left as they were, so a test can
            // tell that an empty field is not applied. The caption must match the list exactly:
            // findText gives -1 for an unknown one, which would empty the combo box.
            if (change)
                for (const TMarumeCombo combo : {mcArd, mcSrd})
                    d.Typ[combo]->setCurrentIndex(d.Typ[combo]->findText(U("切り捨て")));
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        // Whatever an earlier command left in the guard is dropped, so that this trigger is judged
        // by itself. The tests do the same before their other menu commands.
        CommandGuard().Clear();
        item->trigger();
        return digitsShown;
    }
    // Puts Text into the find dialog (as an input method commits it) and presses Enter.
    static void FindByKeys(TFrmSumA &form, const QString &text)
    {
        // The dialog belongs to the pane and keeps its text between calls, so pressing Enter again
        // without a new text is a find again.
        TFrmFind &find = form.Pane->FindDialog();
        find.TextEdit()->setText(text);
        QTest::keyClick(find.TextEdit(), Qt::Key_Return);
    }

    // The order matters: disp is built on nodes and so has to be declared after it and destroyed
    // before it.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    // Forms are given a pointer to this object, so it lives in the fixture and outlasts each form
    // a test opens. Tests for another sheet overwrite its fields before they open their form.
    TLsObj ls;
    QStringList calls; // the runs of the design's tree, then the transfer
};

TEST_P(FrmSumATest, OpensBesideItsTreePaneAndGridAndPaneFollowEachOther)
{
    // From here on the tests count on the settings and the tree of SetUp; the form starts on 工事,
    // so 工事 and 河川 appear in the pane and the head but have no grid row.
    std::unique_ptr<TFrmSumA> form = Open();
    EXPECT_EQ(form->Model->LayoutCode, U("AK000"));
    EXPECT_EQ(form->windowTitle(), U("工種数量総括表 － 工種数量総括表"));
    EXPECT_TRUE(form->Pane->PnlTree->isVisible());
    EXPECT_GE(form->Pane->PnlTree->width(), form->Pane->MinWidth());
    EXPECT_EQ(form->Pane->MinWidth(),
              QFontMetrics(form->font()).horizontalAdvance(QStringLiteral("XXXXXXXXXXXXXXXX")));
    // The path to the sheet's node (工事) and the picked-up part below it.
    EXPECT_EQ(PaneCaptions(*form).mid(1),
              QStringList({U("河川"), U("工事"), U("工種A"), U("種別A"), U("細別m3"), U("細別式"),
                           U("工種B"), U("種別B"), U("細別kg")}));
    // Below the fixed rows the grid follows Model->Rows one to one: first + i shows Rows[i]. So
    // first is 工種A, first + 2 細別m3, first + 5 種別B and first + 6 細別kg, which is how the tests
    // arrive at their row numbers.
    const int first = form->WorkGrid()->GetFixedRows() + 1;
    EXPECT_EQ(Shown(*form, first + 2, R::Saib), U("細別m3"));
    EXPECT_EQ(Shown(*form, first + 2, R::Cur), U("12.4"));
    // The stored 2.5 of the 式 row gives way to 1.
    EXPECT_EQ(Shown(*form, first + 3, R::Cur), U("1"));
    // What the grid draws, the 式 row's 1 included.
    EXPECT_EQ(form->WorkGrid()->PaintedText(Col(*form, R::Saib), first + 2), U("細別m3"));
    EXPECT_EQ(form->WorkGrid()->PaintedText(Col(*form, R::Cur), first + 2).trimmed(), U("12.4"));
    EXPECT_EQ(form->WorkGrid()->PaintedText(Col(*form, R::Cur), first + 3).trimmed(), U("1"));

    // A grid row selects its node and the head follows it.
    form->WorkGrid()->setFocus();
    form->WorkGrid()->GotoCell(1, first + 5);
    // The pane may follow only once pending events have run, so the selection is waited for
    // instead of read at once. The head values below are read after it for the same reason.
    EXPECT_TRUE(WaitUntil([&] { return Selected(*form) == U("種別B"); }));
    // The head takes its 事業 from the ancestor on level 0 and its 工事区分 from the one on level 1,
    // both above the selected 種別B.
    EXPECT_EQ(form->HeadValues[hiJigo]->text(), U("河川"));
    EXPECT_EQ(form->HeadValues[hiKubn]->text(), U("工事"));

    // A click on a node's caption moves the grid to its row.
    TVstView &pane = form->Pane->View();
    TVstNode *item = form->Model->Rows[2].Node;
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
    // around it.
    const QRect rect = pane.visualRect(pane.TreeNodeOf(item));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(form->WorkGrid()->Row(), first + 2);
    EXPECT_EQ(Selected(*form), U("細別m3"));
}

TEST_P(FrmSumATest, FindFindAgainAMissAndJumpBehaveByKeys)
{
    std::unique_ptr<TFrmSumA> form = Open();
    // The search goes on from the selection, so selecting the pane's first node makes it start at
    // the top and the order of the hits certain: 細別m3, 細別式, 細別kg.
    form->Pane->View().SelectNodes({form->Pane->View().GetFirst()}, true, false);
    CommandGuard().Clear();
    form->Pane->MIEditFind->trigger();
    TFrmFind &find = form->Pane->FindDialog();
    ASSERT_TRUE(find.isVisible());
    FindByKeys(*form, U("細別"));
    EXPECT_EQ(Selected(*form), U("細別m3"));
    QTest::keyClick(find.TextEdit(), Qt::Key_Return);
    EXPECT_EQ(Selected(*form), U("細別式")) << "find again goes on after the last hit";
    // Emptied so that the count of one below covers the miss alone.
    script->shown.clear();
    FindByKeys(*form, U("存在しない"));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, U("\"存在しない\" が見つかりません。"));
    EXPECT_EQ(script->shown[0].caption, U("情報"));
    // A miss leaves the selection where it was. The next search relies on that: from 細別式 the
    // following hit is 細別kg, while a restart from the top would give 細別m3 again.
    EXPECT_EQ(Selected(*form), U("細別式"));
    FindByKeys(*form, U("細別"));
    EXPECT_EQ(Selected(*form), U("細別kg")) << "after a miss the search goes on from the selection";
    find.close();

    // Jump from the pane: the node's row comes to the top of the grid with the cursor.
    form->Pane->ShowNode(form->Model->Rows[3].Node);
    // Whether ジャンプ is enabled depends on where the focus is, and the focus may arrive late. It is
    // therefore waited for before SetMenus works out the menu state, here and again for the grid
    // below.
    form->Pane->View().setFocus();
    ASSERT_TRUE(WaitUntil([&] { return form->Pane->View().hasFocus(); }));
    form->SetMenus();
    EXPECT_TRUE(form->Pane->MIEditJump->isEnabled());
    EXPECT_EQ(form->Pane->MIEditJump->text(), U("ジャンプ(&J)"));
    form->Pane->MIEditJump->trigger();
    // The expected row is asked of the form by node instead of being worked out from the row
    // offset, so this check holds even if the layout's fixed rows change.
    const int row = form->FindRowOfNode(form->Model->Rows[3].Node);
    EXPECT_EQ(form->WorkGrid()->Row(), row);
    EXPECT_LE(form->WorkGrid()->TopRow(), row) << "all rows fit: the grid scrolls no further";
    // From the grid ジャンプ is disabled; on a level-1 node too.
    form->WorkGrid()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return form->WorkGrid()->hasFocus(); }));
    form->SetMenus();
    EXPECT_FALSE(form->Pane->MIEditJump->isEnabled());
    EXPECT_FALSE(form->MILsEdit->isVisible());
}

TEST_P(FrmSumATest, ThePanesStateIsKeptPerScreenSizeAndAFindShowsAHiddenPane)
{
    {
        std::unique_ptr<TFrmSumA> form = Open();
        // Forty more than the least width makes sure that the value read back later cannot be
        // mistaken for a default. The real width is then read from the pane, as the layout may not
        // grant exactly what was asked for.
        form->Pane->SetPaneWidth(form->Pane->MinWidth() + 40);
        const int width = form->Pane->PaneWidth();
        // Hides the pane after its width was set, so that the stored state has to keep both facts
        // apart.
        form->Pane->MITreeBar->trigger();
        EXPECT_FALSE(form->Pane->PnlTree->isVisible());
        // Closing the form is what writes the state, so the registry is read only after this.
        form->reject();
        TRegistryEx reg(RegRoot::CurrentUser);
        ASSERT_TRUE(reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Forms")));
        // The text is the visible mark, a comma and the width. A hidden pane 200 wide gives
        // "0,200": the width survives hiding, so the pane can come back at its old size.
        EXPECT_EQ(reg.ReadStringDef(form->Pane->StateValueName(), QString()),
                  QStringLiteral("0,%1").arg(width));
        // SetUp clears the pane's state by this ending, so a change of the value's name has to be
        // made there too.
        EXPECT_TRUE(form->Pane->StateValueName().endsWith(QStringLiteral(".Param")));
    }
    // A second form, opened after the first is destroyed, can know the hidden state only from the
    // registry.
    std::unique_ptr<TFrmSumA> form = Open();
    EXPECT_FALSE(form->Pane->Checked());
    EXPECT_FALSE(form->Pane->PnlTree->isVisible());
    CommandGuard().Clear();
    form->Pane->MIEditFind->trigger();
    EXPECT_TRUE(form->Pane->PnlTree->isVisible()) << "shown for the search";
    // Closing the dialog takes back only what the search did: the user had hidden the pane, so it
    // is hidden again.
    form->Pane->FindDialog().close();
    EXPECT_FALSE(form->Pane->PnlTree->isVisible()) << "and hidden again";
}

TEST_P(FrmSumATest, RoundingOverTwoItemsAppliesWhatWasSetThenSavesRecalculatesAndTransfers)
{
    CreateMasterSchema(db); // the dialog's unit list reads the masters
    std::unique_ptr<TFrmSumA> form = Open();
    const int first = form->WorkGrid()->GetFixedRows() + 1;
    const int m3 = first + 2, kg = first + 6;
    ASSERT_EQ(Shown(*form, kg, R::Saib), U("細別kg"));
    // 丸め設定 only on 細別 rows.
    form->WorkGrid()->setFocus();
    // Puts the cursor on 工種A, a row on level 2, for the case where the command has to be disabled.
    form->WorkGrid()->GotoCell(1, first);
    form->SetMenus();
    EXPECT_FALSE(form->MIMarume->isEnabled());
    // Choosing rows 細別m3 and 細別kg enables the command, though the cursor was last put on a 工種 row:
    // with rows chosen, these decide.
    TGridSelection *rows = form->WorkGrid()->GetSelectedRows();
    rows->Add(m3);
    rows->Add(kg);
    form->SetMenus();
    EXPECT_TRUE(form->MIMarume->isEnabled());

    // The two differ in their digits: the field shows empty; only the method is set.
    EXPECT_EQ(RunRounding(form->MIMarume, false), QString());
    // OK without a change is still a confirmed dialog, so this shows that the form compares before
    // and after and does not act on the button alone.
    EXPECT_TRUE(calls.isEmpty()) << "a change that alters nothing runs no transfer";
    RunRounding(form->MIMarume, true);
    EXPECT_EQ(calls, QStringList({U("0:5"), U("transfer")})) << "from the top";
    // 12.35 cut off at one digit is 12.3, and 7.125 at two digits is 7.12. Had the empty digits
    // field been applied to both rows, at least one of them would show a different number of
    // decimals.
    EXPECT_EQ(Shown(*form, m3, R::Cur), U("12.3")) << "rounded down, its own digits kept";
    EXPECT_EQ(Shown(*form, kg, R::Cur), U("7.12"));
    // Saved before the recalculation: the tree rows hold the new method.
    TMarume stored;
    // InitMarume fills in the starting values for this kind of sheet and ReadTrMarume lays the
    // stored text over them. The helper item needs only its level, 4 for a 細別, to be read as one.
    InitMarume(skWorkTypeSummary, stored);
    TTrObj item;
    item.TrLvl = 4;
    ReadTrMarume(&item, stored, GetText<TTblTRW>(102, trwTREEMARUME));
    // Kind 2 is what 切り捨て is stored as; the row started with kind 1. The digits are still the 2
    // given in SetUp.
    EXPECT_EQ(stored.A.Kind, 2);
    EXPECT_EQ(stored.A.Digits, 2);
}

TEST_P(FrmSumATest, ThePageHeadTakesTheClassesOfThePagesFirstItemOfTheSmallestLevel)
{
    std::unique_ptr<TFrmSumA> form = Open();
    const int first = form->WorkGrid()->GetFixedRows() + 1;
    // The range starts on 細別m3 and runs past 細別kg at first + 6, so rows without an item must not
    // upset the head. The names come from the ancestors of the items in the range.
    const TPaneHeadPrint head = form->PrintHead(first + 2, first + 8);
    EXPECT_TRUE(head.Koji && head.Jigo && head.Kubn);
    EXPECT_EQ(head.Names.Jigo, U("河川"));
    EXPECT_EQ(head.Names.Kubn, U("工事"));
    EXPECT_EQ(RevisionTitlePrefix(2), U("第２回 "));
    // The design's texts stand in where the page's item has no such ancestor.
    TSumAHead design;
    design.Jigo = U("設計の事業");
    design.Kubn = U("設計の区分");
    // A null node has no ancestors at all, so both names fall back to the design's own texts.
    const TPaneHeadNames none = PaneHeadNames(design, nullptr, true, false);
    EXPECT_EQ(none.Jigo, U("設計の事業"));
    EXPECT_EQ(none.Kubn, U("設計の区分"));
    // Forty full-width characters must break into three lines, joined by a carriage return and
    // line feed.
    EXPECT_EQ(WrapDesignName(QString(40, QChar(0x3042))).split(QStringLiteral("\r\n")).size(), 3);
}

// The 設計数量総括表 of a changed design printed to PDF through the editor's output: the title
// starts with 第２回 and each page heads with the 事業区分 and 工事区分 of its first item.
TEST_P(FrmSumATest, PrintedPagesOfAChangedDesignCarryTheRevisionTitleAndTheHeadBlock)
{
    // The count of 2 is what the title prefix 第２回 comes from. It is written before the design is
    // loaded, as the model takes its revision count from the loaded design.
    SetRevisionCount(work, 2);
    Row(work, 7, 1, 1, 1, "別工事", 0, kTallied);
    Row(work, 8, 2, 7, 0, "工種C", 0, kTallied);
    Row(work, 9, 3, 8, 0, "種別C", 0, kTallied);
    // Forty 細別 under 別工事 push the output past one page, so that the last page begins with an item
    // of 別工事 while the first still begins with one of 工事.
    for (int i = 0; i < 40; ++i)
        Row(work, 300 + i, 4, 9, i, "細別C", 0, kTallied);
    Sheet(work, 501, 1, skDesignSummary, "設計数量総括表", 0);
    // The tree from SetUp knows neither the new rows nor sheet 501, so it is loaded and then
    // expanded again.
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.BasicNKaiTitle = true; // opening the design read the settings
    GlobalSettings.BasicSumAStyle[0] = 1;
    View().ExpandNode(View().FirstNode(), true);
    ls.LsNo = 501;
    ls.LsTyp = skDesignSummary;
    ls.LsNam = U("設計数量総括表");
    auto form = std::make_unique<TFrmSumA>(db);
    // No node is given: this summary covers the whole design, so both 工事 and 別工事 are on it. The
    // form is never shown, since printing does not need its window.
    form->SetupSheet(disp, nullptr, &ls);
    ASSERT_TRUE(form->WorkGrid()->Sheet());
    // The sheet type, the revision count and the title setting are asserted before printing, so
    // that a wrong title below can be put down to the output itself.
    ASSERT_EQ(form->SheetType(), 258);
    ASSERT_EQ(form->Model->Head.RevisionCount, 2);
    ASSERT_TRUE(GlobalSettings.BasicNKaiTitle);
    const QStringList pages = SheetPdfPages(*form, ls);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.front().trimmed().startsWith(U("第２回 設計数量総括表")))
        << pages.front().toStdString();
    // Blanks, the full-width one included, are taken out before comparing, so that spacing in the
    // head or in the text read back from the PDF does not matter.
    static const QRegularExpression blanks(U("[\\s\u3000]+"));
    const QString first = QString(pages.front()).remove(blanks);
    EXPECT_TRUE(first.contains(U("事業区分：河川"))) << first.toStdString();
    EXPECT_TRUE(first.contains(U("工事区分：工事"))) << first.toStdString();
    // The last page names another 工事区分 than the first, which shows that the head is worked out for
    // each page and not once for the whole output.
    const QString last = QString(pages.back()).remove(blanks);
    EXPECT_TRUE(last.contains(U("工事区分：別工事"))) << last.toStdString();
}

// The 設計数量総括表 on A4 landscape: fifteen rows of 31.5 points a page under its head, header
// row and two foot rows would run past the bottom of the paper; each page prints smaller so
// that all its rows, the foot rows and the border under them end inside the printable area.
TEST_P(FrmSumATest, EveryPrintedPageWithItsFootRowsAndBorderEndsInsideThePrintableArea)
{
    // The new rows take the places 1 to 30 under 種別B, behind 細別kg at place 0, and are enough for a
    // second page.
    for (int i = 0; i < 30; ++i)
        Row(work, 300 + i, 4, 6, i + 1, "細別B", 0, kTallied);
    Sheet(work, 501, 1, skDesignSummary, "設計数量総括表", 0);
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.BasicSumAStyle[0] = 1;
    View().ExpandNode(View().FirstNode(), true);
    ls.LsNo = 501;
    ls.LsTyp = skDesignSummary;
    ls.LsNam = U("設計数量総括表");
    auto form = std::make_unique<TFrmSumA>(db);
    form->SetupSheet(disp, nullptr, &ls);
    ASSERT_TRUE(form->WorkGrid()->Sheet());
    ASSERT_EQ(form->WorkGrid()->Sheet()->PaperOrient, 0);
    const std::vector<TPageGeometry> pages = SheetPageGeometries(*form, ls);
    // At least two pages are required, otherwise the loop and the comparison of the zooms would
    // prove nothing about a page that follows another.
    ASSERT_GE(pages.size(), 2u);
    for (const TPageGeometry &page : pages) {
        // Head, header row, the page's rows and both foot rows.
        EXPECT_GE(page.Rows.size(), 1u + 3 + 1 + 15 + 2);
        // The reduction has to be the same on all pages, so that no page of one output is printed
        // larger than its neighbours.
        EXPECT_EQ(page.Zoom, pages.front().Zoom);
    }
    // The helper lists the rows that run over; comparing with an empty list makes a failure print
    // which ones they are.
    EXPECT_EQ(RowsOffThePrintableArea(pages), QStringList());
}

ZQ_DB_TEST_SUITE(FrmSumATest);

// The 元設計数量総括表 on the same tree.
class FrmSumMTest : public FrmSumATest
{
protected:
    // Opens the 元設計数量総括表 on the whole tree; no node is passed. Tests call it more than once to see
    // a changed setting take effect, as the form is set up anew each time.
    std::unique_ptr<TFrmSumM> OpenM()
    {
        // The sheet's record may be written only once in a test, because a second call would add
        // number 502 again; sheetMade remembers that it is there.
        if (!sheetMade)
            Sheet(work, 502, 1, skOriginalSummary, "元設計数量総括表", 0);
        sheetMade = true;
        lsM.LsNo = 502;
        lsM.LsTyp = skOriginalSummary;
        lsM.LsNam = U("元設計数量総括表");
        auto form = std::make_unique<TFrmSumM>(db);
        form->SetupSheet(disp, &lsM);
        form->resize(1200, 600);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static int ColM(TFrmSumM &form, TSumMRole role) { return form.Model->Layout.Col(role); }
    static QString CellM(TFrmSumM &form, int row, TSumMRole role)
    {
        // Takes the text the grid draws, so the rounding and the number format of the row are part
        // of every expected value.
        return form.WorkGrid()->PaintedText(ColM(form, role), row).trimmed();
    }
    // Types Text into a cell as a user would and leaves it with Enter.
    static void Type(TFrmSumM &form, int row, TSumMRole role, const QString &text)
    {
        // F2 opens the cell's editor and the focus moves into it, so the keys after it go to
        // whichever widget has the focus at that moment. Select all and Delete come first: without
        // them the new digits would join the old ones, and an empty text could not clear the cell.
        TDesignGrid *grid = form.WorkGrid();
        grid->setFocus();
        grid->GotoCell(ColM(form, role), row);
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // A separate object from ls, so that both summaries can be described in one test; it has to
    // outlive the form that is given its address.
    TLsObj lsM;
    bool sheetMade = false;
};

TEST_P(FrmSumMTest, AnInitialDesignsTypedQuantitiesTakeTheirColourAndAreStoredAsTyped)
{
    // The stored quantity equals the calculated one, so the row starts without a hand-typed value
    // and in the default colour.
    Set<TTblTRW>(100, {{trwKONKPLANNUM, 12.35}});
    std::unique_ptr<TFrmSumM> form = OpenM();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    const int first = sheet.GetFixedRows() + 1, m3 = first + 2;
    ASSERT_EQ(CellM(*form, m3, TSumMRole::Saib), U("細別m3"));
    EXPECT_EQ(CellM(*form, m3, TSumMRole::Calc), U("12.4"));
    EXPECT_EQ(CellM(*form, m3, TSumMRole::ChgCalc), QString()) << "the 変更 columns stay empty";
    // A design that was never changed locks its 変更 quantity, while the plain quantity is open for
    // typing. A Protect of 0 means that the cell can be edited.
    EXPECT_NE(sheet.GetCell(ColM(*form, TSumMRole::ChgPlan), m3, 2)->Protect, 0);
    EXPECT_EQ(sheet.GetCell(ColM(*form, TSumMRole::Plan), m3, 2)->Protect, 0);
    // Fetches the cell anew at each call, since every entry may set another colour; -1 stands for
    // no colour of its own.
    const auto colour = [&] {
        return sheet.GetCell(ColM(*form, TSumMRole::Plan), m3, 2)->FontColor;
    };
    // The cell shows one decimal, but the typed 12.35 is compared with the stored number and
    // counts as unchanged.
    Type(*form, m3, TSumMRole::Plan, U("12.35"));
    EXPECT_EQ(colour(), -1) << "the same value keeps its colour";
    Type(*form, m3, TSumMRole::Plan, U("20"));
    EXPECT_EQ(colour(), TSumMModel::kManualColor);
    EXPECT_TRUE(form->Model->Rows[2].Manual);
    // What the numeric cell lets through but no number reads (an input method's text).
    const int plan = ColM(*form, TSumMRole::Plan);
    // The entry is put into the sheet and its handler called directly, past the editor, which
    // would not let such text through key by key. FEnteredText must hold the same text, as the
    // form takes the entry from there.
    sheet.SetEntryText(plan, m3, U("１２ｘ"), true);
    form->FEnteredText = U("１２ｘ");
    form->DesignBookSetEditText(form->WorkGrid(), plan, m3);
    EXPECT_EQ(LastShown(), U("数値を入力してください。"));
    EXPECT_EQ(CellM(*form, m3, TSumMRole::Plan), U("20.0")) << "a refused text keeps the value";
    // Full-width digits, as an input method commits them, read as the number.
    sheet.SetEntryText(plan, m3, U("２５"), true);
    form->FEnteredText = U("２５");
    form->DesignBookSetEditText(form->WorkGrid(), plan, m3);
    // Nothing reaches the tables until SaveData, so the stored number is read only after it.
    form->SaveData();
    EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(100, trwKONKPLANNUM)), 25.0);
    // A typed quantity is stored twice: as the number in its column and as text under %inp_plannum
    // in the row's block. The text is what marks the row as typed by hand, and it has been turned
    // into plain digits, 25.
    TXMLTag doc;
    TagTextToDoc(GetText<TTblTRW>(100, trwTREESANSIKI), doc);
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
    ASSERT_TRUE(calc);
    EXPECT_EQ(doc.ReadString(calc, QStringLiteral("%inp_plannum")), U("25"));
    // Emptied: both marks go and the colour returns.
    Type(*form, m3, TSumMRole::Plan, QString());
    // Clearing the cell is the way back from a typed value: the row no longer counts as manual and
    // a later transfer may fill it again.
    EXPECT_EQ(colour(), -1);
    EXPECT_FALSE(form->Model->Rows[2].Manual);
}

TEST_P(FrmSumMTest, ATypedQuantityIsStoredAsItsNumberOrRefusedWhenTooLargeForDigits)
{
    Set<TTblTRW>(100, {{trwKONKPLANNUM, 20.0}});
    std::unique_ptr<TFrmSumM> form = OpenM();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    // Fixed rows plus three is the same row as first + 2 in the other tests; the check below makes
    // sure that it is 細別m3.
    const int m3 = sheet.GetFixedRows() + 3, plan = ColM(*form, TSumMRole::Plan);
    ASSERT_EQ(CellM(*form, m3, TSumMRole::Saib), U("細別m3"));
    struct Case
    {
        const char *typed;
        double stored;
        const char *word; // the warning, none when taken
    };
    // The cases build on each other: a refused text leaves the value of the case before it, so the
    // last three all expect 9.5e17. Near 1e18 neighbouring doubles lie 128 apart, which makes
    // 999999999999999872 the last one below it. 1E400 is beyond what a double can hold and still
    // gets the warning about size, not the one about numbers.
    const Case cases[] = {
        {"1.5e-3", 0.0015, nullptr},
        {"12,345.6", 12345.6, nullptr},
        {"1.25e2", 125.0, nullptr},
        {"999999999999999872", 999999999999999872.0, nullptr}, // the largest kept in digits
        {"9.5e17", 950000000000000000.0, nullptr},
        {"1e20", 950000000000000000.0, "数量「1e20」は大きすぎるため、入力前の値に戻しました。"},
        {"1E400", 950000000000000000.0, "数量「1E400」は大きすぎるため、入力前の値に戻しました。"},
        {"abc", 950000000000000000.0, "数値を入力してください。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that LastShown gives an empty text when the entry was taken
        // without a word.
        script->shown.clear();
        sheet.SetEntryText(plan, m3, U(c.typed), true);
        form->FEnteredText = U(c.typed);
        form->DesignBookSetEditText(form->WorkGrid(), plan, m3);
        EXPECT_EQ(LastShown(), c.word ? U(c.word) : QString());
        form->SaveData();
        // Compared exactly and not within a tolerance: 0.0015 has to be stored as typed, although
        // the row displays one decimal.
        EXPECT_EQ(double(Get<TTblTRW>(100, trwKONKPLANNUM)), c.stored);
        TXMLTag doc;
        TagTextToDoc(GetText<TTblTRW>(100, trwTREESANSIKI), doc);
        const QString kept =
            doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}),
                           QStringLiteral("%inp_plannum"));
        // The text must hold no exponent and still read back to the very same number, so 9.5e17
        // has to be written out digit by digit.
        EXPECT_FALSE(kept.contains(u'E')) << "the stored text reads by its digits";
        EXPECT_EQ(double(StrToFloatSafe(kept)), c.stored);
    }
}

TEST_P(FrmSumMTest, AHiddenRunStoresQuantitiesPastEighteenDigitsAsLoaded)
{
    // The largest finite double, taken with both signs, is the harshest value for a conversion
    // through text or for scaling by powers of ten while rounding.
    const double largest = std::numeric_limits<double>::max();
    Set<TTblTRW>(100, {{trwKONKCALCNUM, 1e20}, {trwKONKPLANNUM, 1e20}});
    Set<TTblTRW>(102, {{trwKONKCALCNUM, -largest}, {trwKONKPLANNUM, largest}});
    Sheet(work, 502, 1, skOriginalSummary, "元設計数量総括表", 0);
    TLsObj sheet;
    sheet.LsNo = 502;
    sheet.LsTyp = skOriginalSummary;
    sheet.LsNam = U("元設計数量総括表");
    // Runs the summary without a window: it loads the quantities and stores them again. The limit
    // for typed quantities does not apply to what was already stored, so 1e20 comes back
    // unchanged.
    StoreSumMHidden(db, sheet, disp, kPageCountRunKind);
    EXPECT_EQ(double(Get<TTblTRW>(100, trwKONKPLANNUM)), 1e20);
    EXPECT_EQ(double(Get<TTblTRW>(102, trwKONKPLANNUM)), largest);
}

TEST_P(FrmSumMTest, AChangedDesignsDifferenceFollowsTheStyleAndTheTransferKeepsTypedRows)
{
    SetRevisionCount(work, 1);
    // The ZEN columns hold the quantities before the change and the KON columns the present ones,
    // calculated and design quantity each. All four differ, so every choice of a pair gives its
    // own difference.
    Set<TTblTRW>(100, {{trwZENKCALCNUM, 10.0},
                       {trwZENKPLANNUM, 11.0},
                       {trwKONKCALCNUM, 12.35},
                       {trwKONKPLANNUM, 13.0}});
    // The %inp_plannum entry marks 細別kg as typed by hand, with 9 against a calculated 7.125, so
    // that the transfer below can be seen to pass it over.
    Set<TTblTRW>(102, {{trwTREESANSIKI, Block({{"%inp_plannum", "9"}})}, {trwKONKPLANNUM, 9.0}});
    // Style 0 compares the design quantities, 13.0 - 11.0 = 2.0. Style 1 compares the calculated
    // ones, 12.4 - 10.0 = 2.4, with 12.35 already rounded. Style 2 sets the present calculated
    // quantity against the former design quantity, 12.4 - 11.0 = 1.4.
    const struct
    {
        int style;
        const char *diff;
    } cases[] = {{0, "2.0"}, {1, "2.4"}, {2, "1.4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        GlobalSettings.BasicSumStyle_08000 = c.style;
        std::unique_ptr<TFrmSumM> form = OpenM();
        const int m3 = form->WorkGrid()->GetFixedRows() + 3;
        EXPECT_EQ(CellM(*form, m3, TSumMRole::Diff), U(c.diff));
        // In a changed design the plain columns show the state before the change and the 変更
        // columns the present one.
        EXPECT_EQ(CellM(*form, m3, TSumMRole::Calc), U("10.0"));
        EXPECT_EQ(CellM(*form, m3, TSumMRole::ChgCalc), U("12.4"));
    }
    GlobalSettings.BasicSumStyle_08000 = 0;
    GlobalSettings.BasicSumMPlanNumCal = false;
    std::unique_ptr<TFrmSumM> form = OpenM();
    const int first = form->WorkGrid()->GetFixedRows() + 1;
    // The transfer asks before it overwrites, so the answer is laid ready first; trigger() would
    // otherwise get the question's default.
    script->answers = {MsgAnswer::Yes};
    CommandGuard().Clear();
    form->MISuryCopy->trigger();
    // The design quantity of 13.0 is replaced by the calculated quantity as the row shows it, 12.4
    // and not 12.35.
    EXPECT_EQ(CellM(*form, first + 2, TSumMRole::ChgPlan), U("12.4"));
    EXPECT_EQ(CellM(*form, first + 6, TSumMRole::ChgPlan), U("9.00")) << "typed rows are kept";
    EXPECT_TRUE(form->TransferDone);
    // Ctrl+Insert opens the previous design quantities after its question (No the default).
    const int plan = ColM(*form, TSumMRole::Plan);
    // No answer is left after the transfer took its Yes, so this question gets its default and the
    // column stays locked. Only the second press, with a Yes laid ready, opens it.
    QTest::keyClick(form.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_NE(form->WorkGrid()->Sheet()->GetCell(plan, first + 2, 2)->Protect, 0);
    script->answers = {MsgAnswer::Yes};
    QTest::keyClick(form.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(form->WorkGrid()->Sheet()->GetCell(plan, first + 2, 2)->Protect, 0);
}

TEST_P(FrmSumMTest, AfterTheTransferASaveSetsTheMaterialRowsOfTheItemsPriceSheet)
{
    Sheet(work, 200, 100, skPriceBreakdown, "代価", 0);
    // Three material rows under the 代価表 of 細別m3: the root with another unit, a row in the item's
    // own unit m3, and one like it that carries the mark of a typed quantity. Only the middle one
    // may be changed.
    Material(1000, 200, 0, Block({{"%unt", "m"}}), 0, {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
    Material(1001, 200, 1, Block({{"%unt", "m3"}}), 2.5);
    Material(1002, 200, 2, Block({{"%unt", "m3"}, {"%inp_plannum", "1"}}), 2.5);
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmSumM> form = OpenM();
    // A first save without a transfer, to show that saving alone leaves the material rows at -1.
    form->SaveData();
    EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(1001, tlwTANSPLANNUM)), -1) << "only after a transfer";
    script->answers = {MsgAnswer::Yes};
    CommandGuard().Clear();
    form->MISuryCopy->trigger();
    ASSERT_TRUE(form->TransferDone);
    form->SaveData();
    // The same save after the transfer sets the row to 2.5, the quantity it already holds as its
    // own. TransferDone is what makes the difference between the two saves.
    EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(1001, tlwTANSPLANNUM)), 2.5);
    EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(1002, tlwTANSPLANNUM)), -1) << "typed by hand";
    EXPECT_DOUBLE_EQ(double(Get<TTblTLW>(1000, tlwTANSPLANNUM)), -1) << "the root row";
}

TEST_P(FrmSumMTest, RoundingOverTwoItemsStoresThemRecalculatesAndRefreshesTheRows)
{
    CreateMasterSchema(db); // the dialog's unit list reads the masters
    std::unique_ptr<TFrmSumM> form = OpenM();
    const int first = form->WorkGrid()->GetFixedRows() + 1;
    const int m3 = first + 2, kg = first + 6;
    ASSERT_EQ(CellM(*form, kg, TSumMRole::Saib), U("細別kg"));
    form->WorkGrid()->setFocus();
    form->WorkGrid()->GotoCell(1, first);
    form->SetMenus();
    EXPECT_TRUE(form->MIMarume->isVisible());
    EXPECT_FALSE(form->MIMarume->isEnabled()) << "not on a 工種 row";
    TGridSelection *rows = form->WorkGrid()->GetSelectedRows();
    rows->Add(m3);
    rows->Add(kg);
    form->SetMenus();
    EXPECT_TRUE(form->MIMarume->isEnabled());
    // The stored text is kept to show that a confirmed but unchanged dialog leaves it as it was,
    // to the letter.
    const QString before = GetText<TTblTRW>(102, trwTREEMARUME);
    EXPECT_EQ(RunRounding(form->MIMarume, false), QString()) << "the two differ in their digits";
    EXPECT_TRUE(recalcs.runs.isEmpty()) << "a change that alters nothing runs nothing";
    EXPECT_EQ(GetText<TTblTRW>(102, trwTREEMARUME), before);
    RunRounding(form->MIMarume, true);
    ASSERT_FALSE(recalcs.runs.isEmpty());
    // Only the last run is looked at, so this does not fix how many recalculations the command
    // needs, only that it ends with one over the whole tree.
    EXPECT_EQ(recalcs.runs.back(), U("0:5")) << "the design's tree from the top";
    // The rows are read from the same form that ran the command, so the new figures prove that it
    // refreshed itself after the recalculation.
    EXPECT_EQ(CellM(*form, m3, TSumMRole::Calc), U("12.3")) << "rounded down, its digits kept";
    EXPECT_EQ(CellM(*form, kg, TSumMRole::Calc), U("7.12"));
    // Stored before the recalculation.
    TMarume stored;
    InitMarume(skOriginalSummary, stored);
    TTrObj item;
    item.TrLvl = 4;
    ReadTrMarume(&item, stored, GetText<TTblTRW>(102, trwTREEMARUME));
    EXPECT_EQ(stored.A.Kind, 2);
    EXPECT_EQ(stored.A.Digits, 2);
}

TEST_P(FrmSumMTest, TheRoundingHintShowsOverAChangedRoundingsRowAndGoesLeftOfTheItemColumn)
{
    {
        // Sets the flag for a changed rounding on 細別m3 directly in its record. The block ends
        // before the form is opened, so the table is closed again by then, and the form finds the
        // flag when it reads the rows.
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({100}));
        t->ReadRecord();
        t->Edit();
        t->SetFlag(trfRoundingChanged, 1);
        t->Post();
    }
    GlobalSettings.BasicSysMarumeHint = true;
    std::unique_ptr<TFrmSumM> form = OpenM();
    TDesignGrid *grid = form->WorkGrid();
    const int first = grid->GetFixedRows() + 1, m3 = first + 2, kg = first + 6;
    // Moves the mouse into a cell and tells whether the hint is visible afterwards. The cell's
    // rectangle is relative to the viewport, hence the moves go there.
    const auto hover = [&](TSumMRole role, int row) {
        // Two moves: a move to where the mouse already stands is no move.
        const QRect cell = grid->CellRect(ColM(*form, role), row);
        QTest::mouseMove(grid->viewport(), cell.topLeft() + QPoint(2, 2));
        QTest::mouseMove(grid->viewport(), cell.center());
        return form->HintWindow()->isVisible();
    };
    ASSERT_TRUE(hover(TSumMRole::Saib, m3));
    const TSumARow &item = form->Model->Rows[2].Item;
    // The window holds plain line feeds while the builder joins its lines with a carriage return
    // and line feed, so the expected text is converted before comparing.
    EXPECT_EQ(
        form->HintWindow()->text(),
        BuildRoundingHint(U("細別m3"), item.Conversion, item.Marume).replace(U("\r\n"), U("\n")));
    // Remembered so that a move along the row can be checked to leave the hint at the same height.
    const int top = form->HintWindow()->y();
    EXPECT_GT(top, grid->viewport()->mapToGlobal(grid->CellRect(1, m3).topLeft()).y())
        << "below its cell";
    // Along the row it follows the mouse; left of 細別 and on other rows it goes.
    EXPECT_TRUE(hover(TSumMRole::Calc, m3));
    EXPECT_EQ(form->HintWindow()->y(), top);
    EXPECT_FALSE(hover(TSumMRole::Syub, m3));
    EXPECT_FALSE(hover(TSumMRole::Saib, kg)) << "a rounding neither special nor changed";
    // The setting is changed while the form is open, which shows that it is asked at every mouse
    // move and not only when the form is set up.
    GlobalSettings.BasicSysMarumeHint = false;
    EXPECT_FALSE(hover(TSumMRole::Saib, m3));
    // GlobalSettings is shared by the whole program run, so the value is put back for the tests
    // that follow.
    GlobalSettings.BasicSysMarumeHint = true;
}

// The 代価表 editor as the factory gives it: notes the sheet it opens on, and saves.
class PriceEditor : public ISheetEditor
{
public:
    // Keeps a copy of the context but only a reference to the log, so the test's list has to
    // outlive the editor.
    PriceEditor(const TSheetEditorContext &c, QStringList &log)
        : m_c(c)
        , m_log(log)
    {
    }
    int ShowModal() override
    {
        // One entry reads as the item's number and the base kind of the sheet, which proves both
        // that the editor was given the right node and that it got the 代価表 and not another sheet
        // of the node.
        m_log << QStringLiteral("%1:%2").arg(m_c.Node->TrNo).arg(SheetKindBase(m_c.Sheet->LsTyp));
        return 1;
    }
    TEditorResult Result() const override
    {
        TEditorResult r;
        r.Saved = true;
        return r;
    }
    void SaveData() override {}

private:
    TSheetEditorContext m_c;
    QStringList &m_log;
};

TEST_P(FrmSumMTest, OpeningThePriceSheetMakesAMissingOneAfterItsQuestionAndOpensItsEditor)
{
    std::unique_ptr<TFrmSumM> form = OpenM();
    const int first = form->WorkGrid()->GetFixedRows() + 1, m3 = first + 2;
    // Counts the 代価表 in the node's list in memory by their base kind, so that variants of the kind
    // count as well.
    const auto priceSheets = [&] {
        int count = 0;
        for (const auto &sheet : *disp.Record(disp.FindNodeByTreeNo(100))->LsList)
            count += SheetKindBase(sheet->LsTyp) == skPriceBreakdown;
        return count;
    };
    form->WorkGrid()->setFocus();
    form->WorkGrid()->GotoCell(1, first);
    form->SetMenus();
    EXPECT_FALSE(form->MICPDEdit->isEnabled()) << "not on a 工種 row";
    form->WorkGrid()->GotoCell(1, m3);
    form->SetMenus();
    ASSERT_TRUE(form->MICPDEdit->isEnabled());
    const auto open = [&](std::vector<MsgAnswer> answers) {
        script->answers = answers;
        CommandGuard().Clear();
        form->MICPDEdit->trigger();
    };
    open({}); // the question's default
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.front().text,
              U("\"細別m3\"には代価表が存在しません。\r\n新規作成しますか？"));
    // The default answer declines, and then nothing may have been made.
    EXPECT_EQ(priceSheets(), 0);
    // A general calculation sheet stands first in the node's list before the 代価表 is made.
    Sheet(work, 300, 100, skGeneralCalc, "計算", 0);
    TTrObj *node = disp.Record(disp.FindNodeByTreeNo(100));
    if (!node->LsList)
        node->LsList = std::make_unique<TLsObjOwnList>();
    auto general = std::make_unique<TLsObj>();
    general->LsNo = 300;
    // Order 0 puts this sheet at the head of the list on purpose: the new 代価表 has to come before
    // it, which only a new sorting by kind can bring about.
    general->LsTyp = skGeneralCalc;
    general->LsOrder = 0;
    node->LsList->Add(std::move(general));
    // Made; without its editor the program says so and nothing is recalculated.
    script->shown.clear();
    open({MsgAnswer::Yes});
    EXPECT_EQ(priceSheets(), 1);
    // The list is sorted again: the 代価表 before the calculation sheet, and stored so.
    ASSERT_EQ(node->LsList->Count(), 2);
    EXPECT_EQ(SheetKindBase((*node->LsList)[0]->LsTyp), skPriceBreakdown);
    EXPECT_EQ((*node->LsList)[1]->LsNo, 300);
    auto stored = WorkTable<TTblSLW>(work);
    stored->SelectIndex(0);
    // The position in memory and the stored order must agree for each sheet, the one that was
    // moved back included; otherwise the next load would bring back the old order.
    for (int i = 0; i < node->LsList->Count(); ++i) {
        ASSERT_TRUE(stored->FindKey({(*node->LsList)[i]->LsNo}));
        stored->ReadRecord();
        EXPECT_EQ(stored->GetInteger(slwSUMLISTORDER), i);
    }
    EXPECT_EQ(LastShown(), U("この代価表の編集は、まだ用意されていません。"));
    EXPECT_TRUE(recalcs.runs.isEmpty());
    // With its editor: the sheet opens on the item without a question.
    TSheetEditorFactory editors;
    // The factory hands every editor a reference to this list, so it is declared ahead of the
    // registration that captures it.
    QStringList opened;
    editors.Register(897, [&](const TSheetEditorContext &c) {
        return std::unique_ptr<ISheetEditor>(std::make_unique<PriceEditor>(c, opened));
    });
    // The form is given the factory only now; the round before ran without one to get the message
    // about the editor that is not there.
    form->Editors = &editors;
    script->shown.clear();
    open({});
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(opened, QStringList({QStringLiteral("100:%1").arg(skPriceBreakdown)}));
    // Opening an existing sheet must not make another one.
    EXPECT_EQ(priceSheets(), 1);
}

// The general calculation sheet as the factory gives it to a hidden run: notes the quantity
// handed to it and its save.
class GeneralEditor : public ISheetEditor
{
public:
    GeneralEditor(const TSheetEditorContext &c, QStringList &log)
        : m_c(c)
        , m_log(log)
    {
    }
    int ShowModal() override { return 0; }
    // Writes down everything it was called with in one line: hidden or shown, the node and sheet
    // it was opened on, then the item and its quantity. Returning true tells the caller that the
    // quantity was taken, so that it goes on to save.
    bool SetItemQuantity(qint32 treeNo, const QString &text) override
    {
        m_log << QStringLiteral("%1 %2 %3: %4=%5")
                     .arg(m_c.Hidden ? U("hidden") : U("shown"))
                     .arg(m_c.Node->TrNo)
                     .arg(m_c.Sheet->LsNam)
                     .arg(treeNo)
                     .arg(text);
        return true;
    }
    TEditorResult Result() const override { return {}; }
    // Logged as an entry of its own, so the order in the list shows that the quantity is handed
    // over before the save.
    void SaveData() override { m_log << U("save"); }

private:
    TSheetEditorContext m_c;
    QStringList &m_log;
};

TEST_P(FrmSumMTest, DirectInputHandsTheQuantityToTheKindsGeneralSheetOrIsRefused)
{
    std::unique_ptr<TFrmSumM> form = OpenM();
    TDesignGrid *grid = form->WorkGrid();
    TSheet &sheet = *grid->Sheet();
    const int m3 = grid->GetFixedRows() + 3, calc = ColM(*form, TSumMRole::Calc);
    EXPECT_TRUE(form->MIMSClUsually->isChecked());
    EXPECT_NE(sheet.GetCell(calc, m3, 2)->Protect, 0) << "通常入力 at the start";
    CommandGuard().Clear();
    // Direct input unlocks the calculated quantity, which is otherwise only shown.
    form->MIMSClDirect->trigger();
    EXPECT_EQ(sheet.GetCell(calc, m3, 2)->Protect, 0);
    TSheetEditorFactory editors;
    QStringList log;
    editors.Register(865, [&](const TSheetEditorContext &c) {
        return std::unique_ptr<ISheetEditor>(std::make_unique<GeneralEditor>(c, log));
    });
    form->Editors = &editors;
    // Under this setting a new sheet is named after its 種別, as the check for 種別A below expects.
    GlobalSettings.CalcNameDefName = 1;
    // Enters a text in the calculated quantity the way the cell's editor would leave it and calls
    // the form's handler for it.
    const auto type = [&](const QString &text) {
        sheet.SetEntryText(calc, m3, text, true);
        form->FEnteredText = text;
        form->DesignBookSetEditText(grid, calc, m3);
    };
    // Record 4 is 種別A, the parent of 細別m3: the calculation sheet belongs to the 種別 and serves the
    // items below it, so the new sheet is looked for there.
    TTrObj &kind = *disp.Record(disp.FindNodeByTreeNo(4));
    // The pointers stay owned by the node's list and are good only while the sheets remain in it.
    const auto generalSheets = [&] {
        std::vector<TLsObj *> out;
        for (const auto &entry : *kind.LsList)
            if (SheetKindBase(entry->LsTyp) == skGeneralCalc)
                out.push_back(entry.get());
        return out;
    };
    // 種別A has none: one is made, named after it, and stores the quantity.
    type(U("15"));
    EXPECT_EQ(log, QStringList({U("hidden 4 種別A: 100=15"), U("save")}));
    ASSERT_EQ(generalSheets().size(), 1u);
    EXPECT_EQ(generalSheets().front()->LsNam, U("種別A"));
    // The value the cell holds runs nothing.
    log.clear();
    // Takes the text from the cell itself, so the entry is sure to be equal to what the cell
    // holds, whatever the quantity is by now.
    type(sheet.GetCell(calc, m3, 2)->ValueText(0));
    EXPECT_TRUE(log.isEmpty());
    // Another layout, then two sheets: refused, the cell keeps its value.
    TLsObj *first = generalSheets().front();
    first->LsTyp = SetSheetKindVariant(skGeneralCalc, 0x100);
    type(U("20"));
    EXPECT_EQ(LastShown(), U("一般計算書が標準タイプ以外の場合は直接入力は出来ません。"));
    // Back to the standard layout, so that the next refusal can come only from the second sheet
    // and not from the layout again.
    first->LsTyp = skGeneralCalc;
    AddLsObj(kind, skGeneralCalc);
    type(U("20"));
    EXPECT_EQ(LastShown(), U("一般計算書が複数存在する場合は直接入力は出来ません。"));
    // Neither refusal may get as far as the editor: no quantity handed over and no save.
    EXPECT_TRUE(log.isEmpty());
    // Still 12.4 and neither 15 nor 20: the test's editor only writes its log, so no calculated
    // quantity ever changed, and the refused 20 is not left standing in the cell.
    EXPECT_EQ(CellM(*form, m3, TSumMRole::Calc), U("12.4"));
    EXPECT_EQ(grid->Row(), m3) << "the cursor stays";
    CommandGuard().Clear();
    form->MIMSClUsually->trigger();
    EXPECT_NE(sheet.GetCell(calc, m3, 2)->Protect, 0);
}

// The program's own general calculation sheet, hidden.
TEST_P(FrmSumMTest, DirectInputStoresTheQuantityThroughANewGeneralSheet)
{
    std::unique_ptr<TFrmSumM> form = OpenM();
    TDesignGrid *grid = form->WorkGrid();
    TSheet &sheet = *grid->Sheet();
    const int m3 = grid->GetFixedRows() + 3, calc = ColM(*form, TSumMRole::Calc);
    CommandGuard().Clear();
    form->MIMSClDirect->trigger();
    TSheetEditorFactory editors;
    // Registers the real editors in place of the logging one, so this test covers the way down to
    // the stored rows.
    calcsheets::RegisterCalGEditors(editors, db);
    form->Editors = &editors;
    sheet.SetEntryText(calc, m3, U("15"), true);
    form->FEnteredText = U("15");
    form->DesignBookSetEditText(grid, calc, m3);
    // The sheet made under 種別A holds the typed quantity for the recalculation.
    TLsObj *made = nullptr;
    // The sheet is found by its base kind in the list of 種別A, which had no such sheet before the
    // entry.
    for (const auto &entry : *disp.Record(disp.FindNodeByTreeNo(4))->LsList)
        if (SheetKindBase(entry->LsTyp) == skGeneralCalc)
            made = entry.get();
    ASSERT_TRUE(made);
    QList<double> quantities;
    // Goes through the whole table and keeps only the rows of the new sheet, as the table holds
    // the rows of all calculation sheets.
    auto rows = WorkTable<TTblCLW>(work);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        if (rows->GetInteger(clwSUMLISTNO) == made->LsNo)
            quantities << double(rows->GetFloat(clwCALCLISTNUM1));
    }
    // Asks only that 15 is among the sheet's quantities, not in which row, so the form of the new
    // sheet may change without breaking this.
    EXPECT_TRUE(quantities.contains(15.0)) << quantities.size();
    // The sheet is made, filled and saved without a single message or question to the user.
    EXPECT_TRUE(script->shown.empty()) << LastShown().toStdString();
}

TEST_P(FrmSumMTest, AHiddenRunStoresTheQuantitiesAsLoaded)
{
    // Nine decimals, one more than is kept: 12.345678901 comes back as 12.3456789. The one decimal
    // of the row's display is not applied to the stored number.
    Set<TTblTRW>(100, {{trwKONKPLANNUM, 12.345678901}});
    Set<TTblTRW>(101, {{trwKONKPLANNUM, 2.5}});
    Sheet(work, 502, 1, skOriginalSummary, "元設計数量総括表", 0);
    TLsObj sheet;
    sheet.LsNo = 502;
    sheet.LsTyp = skOriginalSummary;
    sheet.LsNam = U("元設計数量総括表");
    StoreSumMHidden(db, sheet, disp, kPageCountRunKind);
    EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(100, trwKONKPLANNUM)), 12.3456789) << "eight decimals";
    EXPECT_DOUBLE_EQ(double(Get<TTblTRW>(101, trwKONKPLANNUM)), 1.0) << "式 gives 1";
    // A run for the page count leaves no rows in this table; it stores the quantities alone.
    EXPECT_TRUE(Rows<TTblLIW>(work).isEmpty());
}

// The 元設計数量総括表 in its A3 and its A4 style, with rows for more than one page: every page,
// its foot rows and the border under them end inside the printable area.
TEST_P(FrmSumMTest, PrintedPagesOfEitherStyleEndInsideThePrintableArea)
{
    // The new rows stand behind 細別m3 and 細別式, at the places 2 to 31 under 種別A.
    for (int i = 0; i < 30; ++i)
        Row(work, 300 + i, 4, 4, i + 2, "細別A", 0, kTallied);
    ASSERT_NO_FATAL_FAILURE(Load());
    View().ExpandNode(View().FirstNode(), true);
    for (const bool a4 : {false, true}) {
        SCOPED_TRACE(a4 ? "A4" : "A3");
        // Set before the form is opened, because the paper and the layout are chosen while it is
        // set up.
        GlobalSettings.BasicSumMStyleA4 = a4;
        std::unique_ptr<TFrmSumM> form = OpenM();
        // 9 and 8 are the usual Windows paper numbers for A4 and A3. Checking them first makes
        // sure that the two rounds really print different styles.
        ASSERT_EQ(form->WorkGrid()->Sheet()->PaperSize, a4 ? 9 : 8);
        const std::vector<TPageGeometry> pages = SheetPageGeometries(*form, lsM);
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(RowsOffThePrintableArea(pages), QStringList());
        form->close();
    }
}

TEST_P(FrmSumMTest, PrintedPagesCarryTheHeadAndTheInputColoursComeBackAfterwards)
{
    SetRevisionCount(work, 2);
    // The typed quantity gives the output a cell in the manual colour, the one whose palette entry
    // is watched below.
    Set<TTblTRW>(100, {{trwTREESANSIKI, Block({{"%inp_plannum", "9"}})}, {trwKONKPLANNUM, 9.0}});
    std::unique_ptr<TFrmSumM> form = OpenM();
    GlobalSettings.BasicNKaiTitle = true;
    TColorPalette *palette = form->WorkGrid()->GetColorPalette();
    // The entry is read before the output and compared after it: printing may use other colours
    // for its own time, but the grid on the screen shares this palette and must get its colour
    // back.
    const auto manual = palette->GetColor(TSumMModel::kManualColor);
    ASSERT_EQ(manual, int32_t(GetColorFontSumMInp(false)));
    const QStringList pages = SheetPdfPages(*form, lsM);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().trimmed().startsWith(U("第２回 元設計数量総括表")))
        << pages.front().toStdString();
    static const QRegularExpression blanks(U("[\\s\u3000]+"));
    EXPECT_TRUE(QString(pages.front()).remove(blanks).contains(U("事業区分：河川")));
    EXPECT_EQ(palette->GetColor(TSumMModel::kManualColor), manual) << "back after the output";
}

ZQ_DB_TEST_SUITE(FrmSumMTest);

} // namespace
