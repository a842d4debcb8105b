// The general calculation sheet's commands on both databases: the item commands edit the sheet
// node's children in the main tree and the items follow, the selection toggle with its refusal
// and question, 有無, subtotal rows inserted on the quantity statement, and the menu state.
#include "CalGWorkFixture.h"

#include "calcsheets/ui/CalcSheetServices.h"
#include "calcsheets/ui/FrmCalG.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MarumeMs.h"
#include "mainwindow/SheetDispatch.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::calcsheets;
using namespace zqtest;
using namespace Qt::StringLiterals;

class FrmCalGCommandsTest : public CalGWorkTest
{
protected:
    void Link()
    {
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atw->IndexOfField(u"RENKEIKUBN"_s), 1);
        atw->Post();
    }
    std::unique_ptr<TFrmCalG> Open(qint32 sheetNo, qint32 kind, qint32 treeNo)
    {
        Load();
        ls.LsNo = sheetNo;
        ls.LsTyp = kind;
        ls.LsNam = u"計算"_s;
        auto form = std::make_unique<TFrmCalG>(&db);
        form->SetTree(&disp, disp.FindNodeByTreeNo(treeNo));
        form->SetupSheet(&ls);
        form->resize(1100, 700);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static void FocusItems(TFrmCalG &form, std::initializer_list<int> items)
    {
        std::vector<TVstNode *> nodes;
        for (int i : items)
            nodes.push_back(form.Model.Items[size_t(i)]->Node);
        form.LvlItem->SelectNodes(std::span<TVstNode *const>(nodes.data(), nodes.size()), true,
                                  false);
        form.LvlItem->setFocus();
        form.LvlItemChange(nodes.size() == 1 ? nodes.front() : nullptr);
    }
    static QStringList Names(const TFrmCalG &form)
    {
        QStringList names;
        for (const TSbtItem *item : form.Model.Items)
            names << item->Sub.Name;
        return names;
    }
    // The live children of a node by name, in order.
    QStringList Children(qint32 parent)
    {
        QStringList names;
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(1);
        tree->SetRange({qint32(4), parent}, {qint32(4), parent});
        for (tree->First(); !tree->Eof(); tree->Next()) {
            tree->ReadRecord();
            if (tree->GetInteger(trwDELCOUNT) == 0)
                names << tree->GetString(trwMSYONAME);
        }
        return names;
    }
    int TreeInt(qint32 treeNo, int field)
    {
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(0);
        if (!tree->FindKey({treeNo}))
            return -1;
        tree->ReadRecord();
        return int(tree->GetSmallint(field));
    }
};

// Copy-below puts a copy of the item after it in the tree and among the items; deleting it
// (confirmed) takes it out of both and notes the tree change, which stands at close.
TEST_P(FrmCalGCommandsTest, CopyBelowAndDeleteEditTheTreeAndTheItems)
{
    auto form = Open(90, skGeneralCalc, 9);
    ASSERT_EQ(Names(*form), (QStringList{u"基礎"_s, u"天端"_s}));
    FocusItems(*form, {0});
    ASSERT_TRUE(form->ItemTreeFocused());
    form->MICopyUnderClick();
    EXPECT_EQ(Names(*form), (QStringList{u"基礎"_s, u"基礎"_s, u"天端"_s})) << Shown();
    EXPECT_EQ(Children(9), Names(*form));
    EXPECT_EQ(form->LvlItem->GetFocused(), form->Model.Items[1]->Node) << "the copy is focused";
    EXPECT_FALSE(disp.EditorClipboard().HasItems());

    // Two items selected: delete does nothing.
    FocusItems(*form, {0, 1});
    script->shown.clear();
    form->MIDeleteClick();
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(Names(*form).size(), 3);

    FocusItems(*form, {1});
    script->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    form->MIDeleteClick();
    EXPECT_EQ(Names(*form), (QStringList{u"基礎"_s, u"天端"_s})) << Shown();
    EXPECT_EQ(Children(9), Names(*form));
    EXPECT_TRUE(form->FTreeChanged);
    ASSERT_NE(form->LvlItem->GetFocused(), nullptr);
    EXPECT_EQ(form->LvlItem->GetFocused()->DataAs<TSbtItem>()->Sub.Name, u"天端"_s);
    // Never stored: the change stands at close.
    form->SetModified(false);
    form->close();
    EXPECT_TRUE(form->FTreeChanged);
}

// After copy-below the window shows the copy it selected: its formula editor and its quantity
// box, so what is typed next goes to the copy and leaves the original as it was.
TEST_P(FrmCalGCommandsTest, CopyBelowShowsTheCopyAndTypingGoesToIt)
{
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    TSbtItem *original = form->Model.Items[0];
    TRichEditZQ *originalEditor = form->EditorOf(original);
    originalEditor->setFocus();
    QTest::keyClicks(originalEditor, u"3 = a"_s);
    form->EdtVariable->setFocus();
    QTest::keyClicks(form->EdtVariable, u"a"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"3.000"_s; }));
    FocusItems(*form, {0});
    form->MICopyUnderClick();
    ASSERT_EQ(form->Model.Items.size(), 3u) << Shown();
    TSbtItem *copy = form->Model.Items[1];
    EXPECT_EQ(form->CurrentItem(), copy);
    EXPECT_TRUE(form->EditorOf(copy)->isVisible());
    EXPECT_FALSE(originalEditor->isVisible());
    EXPECT_EQ(form->EdtVariable->text(), copy->Answer);
    EXPECT_NE(form->EdtValue->text(), u"3.000"_s);

    TRichEditZQ *shown = nullptr;
    for (TSbtItem *item : form->Model.Items)
        if (form->EditorOf(item)->isVisible())
            shown = form->EditorOf(item);
    ASSERT_NE(shown, nullptr);
    shown->setFocus();
    shown->selectAll();
    QTest::keyClicks(shown, u"5 = b"_s);
    EXPECT_EQ(form->EditorOf(copy)->toPlainText(), u"5 = b"_s);
    EXPECT_EQ(originalEditor->toPlainText(), u"3 = a"_s);
    form->SetModified(false);
}

// A cut item pasted after another moves there in the tree and among the items; a store makes
// the new order the stored one, so the change no longer stands once stored.
TEST_P(FrmCalGCommandsTest, CutAndPasteMoveTheItem)
{
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    form->MICutClick();
    EXPECT_TRUE(form->Model.Items[0]->Node->Ghosted());
    EXPECT_FALSE(form->Model.Items[1]->Node->Ghosted());
    FocusItems(*form, {1});
    script->answers = {MsgAnswer::Yes};
    form->MIPasteClick();
    EXPECT_EQ(Names(*form), (QStringList{u"天端"_s, u"基礎"_s})) << Shown();
    EXPECT_EQ(Children(9), Names(*form));
    EXPECT_FALSE(form->Model.Items[1]->Node->Ghosted());
    EXPECT_TRUE(form->FTreeChanged);
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    form->close();
    EXPECT_FALSE(form->FTreeChanged) << "stored, same order, same signs";
}

// With a formula editor active, cut and delete act on its text, not on the tree.
TEST_P(FrmCalGCommandsTest, EditorCommandsStayInTheEditor)
{
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    TRichEditZQ *editor = form->EditorOf(form->Model.Items[0]);
    editor->setFocus();
    QTest::keyClicks(editor, u"1 + 2"_s);
    editor->selectAll();
    form->MICutClick();
    EXPECT_EQ(editor->toPlainText(), QString());
    EXPECT_FALSE(disp.EditorClipboard().HasItems());
    EXPECT_EQ(Children(9), (QStringList{u"基礎"_s, u"天端"_s}));
}

// The toggle refuses an updated standard item, changes nothing when declined, and otherwise
// flips the signs, which the store writes into the tree rows.
TEST_P(FrmCalGCommandsTest, SelectionToggleRefusesAsksAndFlips)
{
    Link();
    {
        auto tree = WorkTable<TTblTRW>(work);
        tree->SelectIndex(0);
        ASSERT_TRUE(tree->FindKey({11}));
        tree->ReadRecord();
        tree->Edit();
        QString flag = tree->GetString(trwFLAG).leftJustified(32, u'0');
        flag[trfLockKept] = u'1';
        tree->SetString(trwFLAG, flag);
        tree->Post();
    }
    auto form = Open(90, skGeneralCalc, 9);
    ASSERT_TRUE(form->Linked());
    FocusItems(*form, {0, 1});
    script->shown.clear();
    form->MITreeSelectClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              u"\"天端\"は更新された標準体系のため非選択にすることは出来ません。"_s);
    EXPECT_EQ(form->Model.Items[0]->ISlt, 1);

    FocusItems(*form, {0});
    script->shown.clear();
    script->answers = {MsgAnswer::No};
    form->MITreeSelectClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, u"警告"_s);
    EXPECT_EQ(form->Model.Items[0]->ISlt, 1);
    EXPECT_FALSE(form->FTreeChanged);

    script->answers = {MsgAnswer::Yes};
    form->MITreeSelectClick();
    EXPECT_EQ(form->Model.Items[0]->ISlt, 0);
    EXPECT_TRUE(form->FTreeChanged);
    EXPECT_TRUE(form->IsModified());
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    EXPECT_EQ(TreeInt(10, trwSENTAKUSIGN), 0);
    form->close();
    EXPECT_TRUE(form->FTreeChanged) << "a sign changed";
}

// An item selected under a dropped 種別 and stored picks the 種別 and the nodes above it up in
// the main tree, rows included, so the item is not left hanging under an unselected node.
TEST_P(FrmCalGCommandsTest, StoringASelectedItemPicksUpTheSheetNode)
{
    Link();
    Load();
    disp.SetPickUp(Node(3), 0);
    auto form = Open(90, skGeneralCalc, 9);
    ASSERT_EQ(form->Model.Items[0]->ISlt, 0);
    disp.Tree().SetVisible(Node(9), false);
    FocusItems(*form, {0});
    script->answers = {MsgAnswer::Yes};
    form->MITreeSelectClick();
    ASSERT_EQ(form->Model.Items[0]->ISlt, 1);
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    for (const qint32 treeNo : {10, 9, 3}) {
        SCOPED_TRACE(treeNo);
        EXPECT_EQ(disp.Record(Node(treeNo))->TrISlt, 1);
        EXPECT_EQ(TreeInt(treeNo, trwSENTAKUSIGN), 1);
    }
    EXPECT_EQ(disp.Record(Node(11))->TrISlt, 0) << "the other item stays dropped";
    EXPECT_TRUE(Node(9)->Visible());
}

// Without an estimating link the toggle is never offered and does nothing.
TEST_P(FrmCalGCommandsTest, UnlinkedDesignHasNoSelectionToggle)
{
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    form->UpdateStatus();
    EXPECT_FALSE(form->MITreeSelect->isVisible());
    form->MITreeSelectClick();
    EXPECT_EQ(form->Model.Items[0]->ISlt, 1);
    EXPECT_FALSE(form->FTreeChanged);
}

// 有無 goes to the selected items and is stored; its marks show the common value.
TEST_P(FrmCalGCommandsTest, VolumeExistsGoesToTheSelectedItems)
{
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0, 1});
    form->UpdateStatus();
    ASSERT_TRUE(form->MIVolExist->menuAction()->isVisible());
    form->MIVolExistClick(0);
    form->UpdateStatus();
    EXPECT_TRUE(form->MIVolExistOff->isChecked());
    EXPECT_FALSE(form->MIVolExistOn->isChecked());
    FocusItems(*form, {1});
    form->MIVolExistClick(1);
    FocusItems(*form, {0, 1});
    form->UpdateStatus();
    EXPECT_FALSE(form->MIVolExistOff->isChecked()) << "differing values check neither";
    EXPECT_FALSE(form->MIVolExistOn->isChecked());
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    auto calc = WorkTable<TTblCLW>(work);
    calc->SelectIndex(1);
    for (const auto &[treeNo, value] : {std::pair{10, 0}, std::pair{11, 1}}) {
        ASSERT_TRUE(calc->FindKey({90, treeNo}));
        calc->ReadRecord();
        EXPECT_EQ(calc->GetSmallint(clwKONKVOLEXIST), value) << treeNo;
    }
}

// The menus follow page and focus: the 代価表 entry of 追加 is made once per pop-up and is
// disabled where the node has a 代価表; 小計の挿入 needs whole rows on the quantity statement.
TEST_P(FrmCalGCommandsTest, MenusFollowPageAndFocus)
{
    Sheet(work, 95, 11, 0x4A1000, "代価", 0);
    auto form = Open(140, skGeneralCalc | 0x100, 14);
    FocusItems(*form, {0});
    for (int pass = 0; pass < 2; ++pass)
        form->UpdateStatus();
    int entries = 0;
    for (QAction *a : form->MIAdd->actions())
        if (!a->isSeparator() && a != form->MIMstRef && a != form->MISpecial)
            ++entries;
    EXPECT_EQ(entries, 1) << "rebuilt, never duplicated";
    EXPECT_TRUE(form->MIAdd->actions().last()->isEnabled());
    EXPECT_TRUE(form->MICopyUnder->isVisible());
    EXPECT_FALSE(form->MIInsertSyokei->isVisible());

    ASSERT_TRUE(form->SelectPageOfType(ptTable));
    form->UpdateStatus();
    EXPECT_TRUE(form->MIInsertSyokei->isVisible());
    EXPECT_FALSE(form->MIInsertSyokei->isEnabled());
    EXPECT_FALSE(form->MIAdd->menuAction()->isVisible());
    EXPECT_FALSE(form->MICopyUnder->isVisible());

    // 小計の挿入 at the selected rows makes subtotal rows there.
    TSheet &sheet = *form->QuantitySheet();
    sheet.SetRowCount(4);
    sheet.SetEntryText(2, 2, u"5"_s, true);
    form->DesignBookSetEditText(form->WorkGrid(), 2, 2);
    sheet.SetEntryText(2, 3, u"7"_s, true);
    form->DesignBookSetEditText(form->WorkGrid(), 2, 3);
    form->WorkGrid()->setFocus();
    sheet.GetSelectedRows()->Add(4);
    form->UpdateStatus();
    EXPECT_TRUE(form->MIInsertSyokei->isEnabled());
    CommandGuard().Clear();
    form->MIInsertSyokeiClick();
    EXPECT_EQ(sheet.GetCell(1, 4, 2)->DisplayText(0), u"小    計"_s);
    ASSERT_TRUE(sheet.StoredCell(2, 4));
    EXPECT_EQ(sheet.FormulaText(sheet.StoredCell(2, 4), 0), u"B2+B3"_s);
    EXPECT_TRUE(form->IsModified());

    // On the 細別 page of a node whose item has a 代価表 the entry is disabled.
    form->SetModified(false);
    form.reset();
    auto other = Open(90, skGeneralCalc, 9);
    FocusItems(*other, {1});
    other->UpdateStatus();
    EXPECT_FALSE(other->MIAdd->actions().last()->isEnabled());
    EXPECT_TRUE(other->MILsCPStyle->isEnabled());
    // Design mode keeps the page settings hidden, the cell format shown.
    other->SetDesignMode(true);
    EXPECT_FALSE(other->PageControl->isTabVisible(0));
    EXPECT_TRUE(other->PageControl->isTabVisible(1));
    other->SetDesignMode(false);
}

// A variable of the common calculation sheet above the node reaches the items' formulas.
TEST_P(FrmCalGCommandsTest, CommonSheetVariablesReachTheItems)
{
    Sheet(work, 80, 3, 0x113000, "共通", 0);
    {
        TXMLTag doc;
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {u"%blcalc"_s, u"%blvar"_s});
        doc.AddString(block, u"\"len\",\"12.5\",\"0\",\"3\""_s, u"%clval"_s);
        auto sheets = WorkTable<TTblSLW>(work);
        sheets->SelectIndex(0);
        ASSERT_TRUE(sheets->FindKey({80}));
        sheets->ReadRecord();
        sheets->Edit();
        sheets->SetXML(slwSUMLISTSANSIKI, &doc);
        sheets->Post();
    }
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    TRichEditZQ *editor = form->EditorOf(form->Model.Items[0]);
    editor->setFocus();
    QTest::keyClicks(editor, u"len * 2 = a"_s);
    QTest::keyClicks(form->EdtVariable, u"a"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"25.000"_s; }))
        << form->EdtValue->text().toStdString();
    form->SetModified(false);
}

// 丸め設定 on the 細別 page rounds the selected items by the dialog's rule; asking for the
// recalculation makes the store report the rounding saved.
TEST_P(FrmCalGCommandsTest, RoundingOfTheItemsChangesTheShownQuantity)
{
    CalcSheetServices().LevelRounding = [](TMarumeMs &model, QWidget *) {
        model.V.Rules[mcSrd] = {2, 1}; // 切り捨て to one place
        return model.Ok();
    };
    const auto reset = qScopeGuard([] { CalcSheetServices().LevelRounding = nullptr; });
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    TRichEditZQ *editor = form->EditorOf(form->Model.Items[0]);
    editor->setFocus();
    QTest::keyClicks(editor, u"2.46 = a"_s);
    QTest::keyClicks(form->EdtVariable, u"a"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"2.460"_s; }))
        << form->EdtValue->text().toStdString();
    FocusItems(*form, {0});
    CommandGuard().Clear();
    form->MIMarumeClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->EdtValue->text() == u"2.4"_s; }))
        << form->EdtValue->text().toStdString();
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    EXPECT_TRUE(form->FMarumeSaved);
    auto calc = WorkTable<TTblCLW>(work);
    calc->SelectIndex(1);
    ASSERT_TRUE(calc->FindKey({90, 10}));
    calc->ReadRecord();
    EXPECT_DOUBLE_EQ(double(calc->GetFloat(clwCALCLISTNUM1)), 2.4);
}

// 細別変更 takes the changed tree row into the item and its caption; スペシャル's new child
// becomes a new item, focused, after the rebuild.
TEST_P(FrmCalGCommandsTest, ItemEditAndAddFollowTheTree)
{
    CalcSheetServices().EditTreeItem = [this](TVstDisp &, TVstNode *node, int mode, QWidget *) {
        if (mode == 3) {
            auto tree = WorkTable<TTblTRW>(work);
            tree->SelectIndex(0);
            EXPECT_TRUE(tree->FindKey({disp.Record(node)->TrNo}));
            tree->ReadRecord();
            tree->Edit();
            tree->SetString(trwMSYONAME, u"基礎ブロック"_s);
            tree->SetString(trwMSYOKIKA, u"H=500"_s);
            tree->Post();
        } else {
            Row(work, 12, 4, 9, 2, "笠石", 0, "000001101");
        }
        return true;
    };
    const auto reset = qScopeGuard([] { CalcSheetServices().EditTreeItem = nullptr; });
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {0});
    form->MISbtEditClick();
    EXPECT_EQ(form->Model.Items[0]->Sub.Name, u"基礎ブロック"_s);
    EXPECT_EQ(form->Model.Items[0]->Node->Text(), u"基礎ブロック／H=500"_s);
    FocusItems(*form, {1});
    CommandGuard().Clear();
    form->MISpecialClick();
    ASSERT_EQ(Names(*form), (QStringList{u"基礎ブロック"_s, u"天端"_s, u"笠石"_s}));
    EXPECT_EQ(form->LvlItem->GetFocused(), form->Model.Items[2]->Node);
    // The new item is stored with the others.
    form->SetModified(true);
    ASSERT_TRUE(form->SaveCommand()) << Shown();
    auto calc = WorkTable<TTblCLW>(work);
    calc->SelectIndex(1);
    EXPECT_TRUE(calc->FindKey({90, 12}));
}

// The 代価表 of an item opens through the editor factory on the item's node; a save that changed
// its materials recalculates the node as the main window would.
TEST_P(FrmCalGCommandsTest, PriceSheetOfAnItemOpensThroughTheFactory)
{
    Sheet(work, 95, 11, 0x4A1000, "代価", 0);
    auto form = Open(90, skGeneralCalc, 9);
    FocusItems(*form, {1});
    script->shown.clear();
    form->MILsCPOpenClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"この代価表の編集は、まだ用意されていません。"_s);
    CommandGuard().Clear();
    form->MISelL4MODULEClick();
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].text, script->shown[0].text);
    struct TPriceEditor : ISheetEditor
    {
        QStringList &Log;
        explicit TPriceEditor(QStringList &log)
            : Log(log)
        {
        }
        int ShowModal() override
        {
            Log << u"shown"_s;
            return 1;
        }
        TEditorResult Result() const override
        {
            TEditorResult r;
            r.Saved = true;
            r.MaterialChanged = true; // its materials changed: the node is rebuilt (mode 6)
            return r;
        }
        void SaveData() override { Log << u"saved"_s; }
        bool InsertL4Module(int mode) override
        {
            Log << u"conditions %1"_s.arg(mode);
            return Answered;
        }
        bool Answered = false;
    };
    QStringList log;
    bool answered = false;
    TSheetEditorFactory editors;
    editors.Register(897, [&](const TSheetEditorContext &c) {
        log << QStringLiteral("%1:%2").arg(c.Node->TrNo).arg(c.Sheet->LsNo);
        auto editor = std::make_unique<TPriceEditor>(log);
        editor->Answered = answered;
        if (c.Hidden)
            log << u"hidden"_s;
        return std::unique_ptr<ISheetEditor>(std::move(editor));
    });
    form->Editors = &editors;
    script->shown.clear();
    form->MILsCPOpenClick();
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(log, (QStringList{u"11:95"_s, u"shown"_s}));
    EXPECT_EQ(recalcs.runs, QStringList{u"11:6"_s});

    // 細別条件入力 runs on the sheet set up hidden; only an input ended with OK stores it.
    log.clear();
    CommandGuard().Clear();
    form->MISelL4MODULEClick();
    EXPECT_EQ(log, (QStringList{u"11:95"_s, u"hidden"_s, u"conditions 0"_s}));
    log.clear();
    answered = true;
    // What the input stored: the item takes the node's 規格; with the option the 代価表 opens.
    disp.Record(disp.FindNodeByTreeNo(11))->TrKika = u"B種"_s;
    GlobalSettings.BasicSysAutoLsItem = true;
    CommandGuard().Clear();
    form->MISelL4MODULEClick();
    EXPECT_EQ(log, (QStringList{u"11:95"_s, u"hidden"_s, u"conditions 0"_s, u"saved"_s, u"11:95"_s,
                                u"shown"_s}));
    EXPECT_EQ(form->Model.Items[1]->Node->Text(), u"天端／B種"_s);
}

ZQ_DB_TEST_SUITE(FrmCalGCommandsTest);

} // namespace
