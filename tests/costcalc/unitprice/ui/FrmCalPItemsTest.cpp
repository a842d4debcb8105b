// The item commands of the unit-price sheet window driven from its menu as a user would, on both
// databases: adding an item from the masters below a composite (priced through the items
// already there) and as a special item, a cancelled add that leaves nothing, the selection
// toggle and the formula-check switch on the top-level item with its subtree, and cut, copy,
// paste, 直下に複写, delete and a dropped move in the 細別 tree; each checked in the stored rows.
#include "FrmCalPFixture.h"

#include "../../../calcsheets/DrawingMasters.h"
#include "calcsheets/ui/RichEditZQ.h"

#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QClipboard>

namespace {

using namespace zq;
using namespace zq::unitprice;
using namespace zqtest;
using namespace Qt::StringLiterals;

class FrmCalPItemsTest : public FrmCalPTest
{
protected:
    void SetUp() override
    {
        FrmCalPTest::SetUp();
        // The masters a paste dates and prices its items from, empty.
        TTblMME(&db).CreateTable();
        TTblMRT(&db).CreateTable();
        TTblMZT(&db).CreateTable();
        TTblMKH(&db).CreateTable();
        ClearMasterCaches();
    }
    void TearDown() override
    {
        ClearMasterCaches();
        FrmCalPTest::TearDown();
    }
    // The stored items of a sheet in tree order as "level:name" ("-" for an unselected item).
    QStringList Stored(qint32 sheetNo)
    {
        auto t = WorkTable<TTblTLW>(work);
        struct Row
        {
            qint32 No, Parent, Order;
            qint16 Level, Selected;
            QString Name;
        };
        std::vector<Row> rows;
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetInteger(tlwSUMLISTNO) == sheetNo && t->GetInteger(tlwDELCOUNT) == 0 &&
                t->GetSmallint(tlwTANSLISTLEVEL) > 0)
                rows.push_back({t->GetInteger(tlwTANSLISTNO), t->GetInteger(tlwPARENTNO),
                                t->GetInteger(tlwTANSLISTORDER), t->GetSmallint(tlwTANSLISTLEVEL),
                                t->GetSmallint(tlwSENTAKUSIGN), t->GetString(tlwTANSLISTNAME)});
        }
        std::sort(rows.begin(), rows.end(),
                  [](const Row &a, const Row &b) { return a.Order < b.Order; });
        QStringList out;
        std::function<void(const Row &)> add = [&](const Row &r) {
            out << QStringLiteral("%1:%2%3").arg(r.Level).arg(r.Selected ? u""_s : u"-"_s, r.Name);
            for (const Row &child : rows)
                if (child.Parent == r.No && child.Level > r.Level)
                    add(child);
        };
        for (const Row &r : rows)
            if (r.Level == 6)
                add(r);
        return out;
    }
    static QStringList Tree(TFrmCalP &form)
    {
        QStringList out;
        for (TVstNode *n = form.LvlItem->GetFirst(); n; n = n->GetNext())
            out << QStringLiteral("%1:%2").arg(n->GetLevel()).arg(n->Text());
        return out;
    }
    static void TreeFocus(TFrmCalP &form, std::initializer_list<TVstNode *> nodes)
    {
        form.activateWindow();
        form.LvlItem->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.LvlItem->hasFocus(); }));
        form.LvlItem->SelectNodes(nodes, true, false);
        form.LvlItemChange(form.LvlItem->GetFocused());
        CommandGuard().Clear();
    }
    void Save(TFrmCalP &form)
    {
        form.SaveData();
        CommandGuard().Clear();
    }
};

// 単価追加(マスタ参照) on a composite: "下位レベル" puts the item last below it; it takes the
// price a selected item of its key has, the table shows it, and the save stores it.
TEST_P(FrmCalPItemsTest, ItemFromTheMastersGoesBelowTheCompositeWithItsPrice)
{
    auto form = Open(kPriceSheetNo, 1);
    form->Model.Project.MasterYmd = u"20240401"_s;
    TSbtItem *worker = ItemOf(NodeNamed(*form, u"普通作業員"_s));
    worker->Sub.mstymd = u"20240401"_s;
    worker->Sub.Tani = u"人"_s;
    int searched = 0;
    form->Dialogs.Search = [&](TVstNode *node, TZryObj &zry, QString &) {
        ++searched;
        EXPECT_EQ(ItemOf(node->GetParent())->Sub.Name, u"型枠工"_s);
        zry.Code = u"R0001"_s;
        zry.Name = u"普通作業員"_s;
        zry.Tani = u"人"_s;
        return true;
    };
    TreeFocus(*form, {NodeNamed(*form, u"型枠工"_s)});
    script->answers = {MsgAnswer::No};
    form->MIZryAddMst->trigger();
    EXPECT_EQ(searched, 1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"追加先の体系レベルを選択してください。"_s);
    EXPECT_EQ(Tree(*form),
              (QStringList{u"0:型枠工"_s, u"1:普通作業員"_s, u"1:諸雑費"_s, u"1:普通作業員"_s}));
    TVstNode *added = form->LvlItem->GetFocused();
    ASSERT_EQ(added, NodeNamed(*form, u"型枠工"_s)->GetLastChild());
    EXPECT_EQ(ItemOf(added)->Tanka[0].InpTnk, u"21000"_s);
    EXPECT_EQ(ItemOf(added)->ISlt, 1);
    EXPECT_TRUE(form->IsModified());
    ASSERT_EQ(form->TableRows().size(), 4u); // the three items and 合計
    EXPECT_EQ(form->TableRows()[2].Item, ItemOf(added));
    Save(*form);
    EXPECT_EQ(Stored(kPriceSheetNo),
              (QStringList{u"6:型枠工"_s, u"7:普通作業員"_s, u"7:諸雑費"_s, u"7:普通作業員"_s}));
}

// Cancel in the level question adds nothing and leaves the clipboard; a search closed without a
// choice takes the new node away again and empties the clipboard.
TEST_P(FrmCalPItemsTest, CancelledAddLeavesTheSheetAsItWas)
{
    auto form = Open(kPriceSheetNo, 1);
    const QStringList before = Tree(*form);
    int searched = 0;
    form->Dialogs.Search = [&](TVstNode *, TZryObj &, QString &) { return ++searched, false; };
    QApplication::clipboard()->setText(u"外のデータ"_s);
    TreeFocus(*form, {NodeNamed(*form, u"型枠工"_s)});
    script->answers = {MsgAnswer::Cancel};
    form->MIZryAddMst->trigger();
    EXPECT_EQ(searched, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), u"外のデータ"_s);
    script->answers = {MsgAnswer::No};
    form->MIZryAddMst->trigger();
    EXPECT_EQ(searched, 1);
    EXPECT_EQ(Tree(*form), before);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(form->IsModified());
}

// 材料追加(スペシャル) on a 単位数量計算書 puts the special item before the focused one; the
// material row editor's Cancel adds nothing.
TEST_P(FrmCalPItemsTest, SpecialItemOfTheUnitQuantitySheet)
{
    auto form = Open(kUnitSheetNo, 0);
    int result = 0;
    form->Dialogs.EditRow = [&](TSbtItem &item, TZryEditMode mode) {
        EXPECT_EQ(mode, TZryEditMode::AddSpecial);
        item.Sub.Name = u"鉄筋"_s;
        item.Sub.Kika = u"D13"_s;
        TZryEditResult r;
        r.ModalResult = result;
        return r;
    };
    TreeFocus(*form, {NodeNamed(*form, u"型枠工"_s)});
    const QStringList before = Tree(*form);
    form->MIZryAddUsr->trigger();
    EXPECT_EQ(Tree(*form), before);
    result = 1;
    CommandGuard().Clear();
    form->MIZryAddUsr->trigger();
    EXPECT_TRUE(script->shown.empty()) << "no level question on this sheet";
    EXPECT_EQ(form->LvlItem->GetFocused()->Text(), u"鉄筋／D13"_s);
    ASSERT_NE(form->EditorOf(ItemOf(form->LvlItem->GetFocused())), nullptr);
    Save(*form);
    EXPECT_EQ(Stored(kUnitSheetNo),
              (QStringList{u"6:鉄筋"_s, u"6:型枠工"_s, u"7:普通作業員"_s, u"7:諸雑費"_s}));
}

// 単価変更 takes what the material row editor wrote into the item; a special code the editor
// gave it cuts the item's link to the masters.
TEST_P(FrmCalPItemsTest, ChangedItemTakesTheEditorsRecord)
{
    auto form = Open(kPriceSheetNo, 1);
    form->Dialogs.EditRow = [&](TSbtItem &item, TZryEditMode mode) {
        EXPECT_EQ(mode, TZryEditMode::Change);
        item.Sub.Name = u"普通作業員（夜間）"_s;
        item.Sub.Code.clear();
        item.Err.FurtherCode = -1101;
        TZryEditResult r;
        r.ModalResult = 1;
        r.AutoSpecialCode = true;
        return r;
    };
    TreeFocus(*form, {NodeNamed(*form, u"普通作業員"_s)});
    form->MIZryEdit->trigger();
    TVstNode *node = form->LvlItem->GetFocused();
    EXPECT_EQ(node->Text(), u"普通作業員（夜間）"_s);
    EXPECT_EQ(ItemOf(node)->Err.FurtherCode, 0);
    EXPECT_EQ(form->TableRows()[0].Name, u"普通作業員（夜間）"_s);
    Save(*form);
    EXPECT_EQ(Stored(kPriceSheetNo),
              (QStringList{u"6:型枠工"_s, u"7:普通作業員（夜間）"_s, u"7:諸雑費"_s}));
}

// The selection toggle on a child acts on its top-level item and all below it (a double click
// does the same); 不要 of the formula check goes down the subtree.
TEST_P(FrmCalPItemsTest, ToggleAndFormulaCheckActOnTheTopItemWithItsSubtree)
{
    auto form = Open(kUnitSheetNo, 0);
    TreeFocus(*form, {NodeNamed(*form, u"諸雑費"_s)});
    form->MITreeSelect->trigger();
    for (const char *name : {"型枠工", "普通作業員", "諸雑費"})
        EXPECT_EQ(ItemOf(NodeNamed(*form, QString::fromUtf8(name)))->ISlt, 0) << name;
    TreeFocus(*form, {NodeNamed(*form, u"諸雑費"_s)});
    form->MISansikiChkFalse->trigger();
    for (const char *name : {"型枠工", "普通作業員", "諸雑費"})
        EXPECT_EQ(ItemOf(NodeNamed(*form, QString::fromUtf8(name)))->Sub.SansikiChkFlag, 0) << name;
    Save(*form);
    EXPECT_EQ(Stored(kUnitSheetNo),
              (QStringList{u"6:-型枠工"_s, u"7:-普通作業員"_s, u"7:-諸雑費"_s}));
    // A double click on an item selects it again.
    TVstNode *node = NodeNamed(*form, u"普通作業員"_s);
    const QRect rect = form->LvlItem->visualRect(form->LvlItem->TreeNodeOf(node));
    CommandGuard().Clear();
    form->UpdateStatus();
    EXPECT_TRUE(form->MITreeSelect->isEnabled());
    QTest::mouseDClick(form->LvlItem->viewport(), Qt::LeftButton, {},
                       QPoint(rect.left() + 45, rect.center().y()));
    EXPECT_EQ(ItemOf(NodeNamed(*form, u"型枠工"_s))->ISlt, 1);
    EXPECT_EQ(ItemOf(NodeNamed(*form, u"諸雑費"_s))->ISlt, 1);
}

// Copy and paste of a composite beside itself copies its subtree with formula editors; 直下に
// 複写 puts the copy right after the focused item; delete asks first; all stored.
TEST_P(FrmCalPItemsTest, CopyPasteCopyUnderAndDeleteInTheTree)
{
    auto form = Open(kPriceSheetNo, 1);
    TreeFocus(*form, {NodeNamed(*form, u"型枠工"_s)});
    form->MICopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"型枠工"_s);
    script->answers = {MsgAnswer::Yes}; // the same level
    form->MIPaste->trigger();
    EXPECT_EQ(Tree(*form), (QStringList{u"0:型枠工"_s, u"1:普通作業員"_s, u"1:諸雑費"_s,
                                        u"0:型枠工"_s, u"1:普通作業員"_s, u"1:諸雑費"_s}));
    TVstNode *copy = form->LvlItem->GetFocused();
    ASSERT_EQ(copy, form->LvlItem->TopNode(0));
    for (TVstNode *n = copy; n && n != copy->GetNextBranch(); n = n->GetNext())
        EXPECT_NE(form->EditorOf(ItemOf(n)), nullptr);
    EXPECT_TRUE(form->IsModified());

    TreeFocus(*form, {copy->Child(0)});
    form->MICopyUnder->trigger();
    EXPECT_EQ(copy->ChildCount(), 3);
    EXPECT_EQ(copy->Child(1)->Text(), u"普通作業員"_s);

    TreeFocus(*form, {copy});
    script->answers = {MsgAnswer::No};
    form->MIDelete->trigger();
    EXPECT_EQ(form->LvlItem->TopCount(), 2);
    TreeFocus(*form, {copy});
    script->answers = {MsgAnswer::Yes};
    form->MIDelete->trigger();
    EXPECT_EQ(script->shown.back().text, u"型枠工を削除してもよろしいですか？"_s);
    Save(*form);
    EXPECT_EQ(Stored(kPriceSheetNo),
              (QStringList{u"6:型枠工"_s, u"7:普通作業員"_s, u"7:諸雑費"_s}));
}

// Cut and paste moves an item; a dropped item moves after the question, and a drop on the moved
// item's own subtree is refused while dragging.
TEST_P(FrmCalPItemsTest, CutPasteAndDropMoveItems)
{
    auto form = Open(kPriceSheetNo, 1);
    TVstNode *misc = NodeNamed(*form, u"諸雑費"_s);
    TreeFocus(*form, {misc});
    form->MICut->trigger();
    EXPECT_TRUE(misc->Ghosted());
    TreeFocus(*form, {NodeNamed(*form, u"型枠工"_s)});
    script->answers = {MsgAnswer::Yes};
    form->MIPaste->trigger();
    EXPECT_EQ(Tree(*form), (QStringList{u"0:諸雑費"_s, u"0:型枠工"_s, u"1:普通作業員"_s}));
    EXPECT_FALSE(misc->Ghosted());

    TVstNode *group = NodeNamed(*form, u"型枠工"_s);
    form->LvlItem->SelectNodes({group}, true, false);
    EXPECT_FALSE(form->CanDropItems(group->Child(0), dmOnNode, false));
    form->LvlItem->SelectNodes({misc}, true, false);
    CommandGuard().Clear();
    script->answers = {MsgAnswer::Yes, MsgAnswer::No}; // move; below the composite
    form->DropItems(group, dmOnNode, false);
    EXPECT_EQ(script->shown[script->shown.size() - 2].text,
              u"単価の移動を行います。よろしいですか？"_s);
    EXPECT_EQ(Tree(*form), (QStringList{u"0:型枠工"_s, u"1:普通作業員"_s, u"1:諸雑費"_s}));
    Save(*form);
    EXPECT_EQ(Stored(kPriceSheetNo),
              (QStringList{u"6:型枠工"_s, u"7:普通作業員"_s, u"7:諸雑費"_s}));
}

// 標準図集参照 on a 単位数量計算書 copies the chosen drawing's material into an item's rows and
// recalculates it.
TEST_P(FrmCalPItemsTest, StandardDrawingFillsTheChosenItem)
{
    DrawingMasters masters(db);
    auto form = Open(kUnitSheetNo, 0);
    form->Dialogs.StandardDrawing = [] { return std::optional<TTanRefChoice>(kDrawing); };
    form->CopyChooser = [&](QWidget *) {
        auto chooser = std::make_unique<ScriptedChooser>();
        chooser->answer = TCopyItemChoice{{-1, 1}, false, false}; // コンクリート to the first item
        return chooser;
    };
    TreeFocus(*form, {NodeNamed(*form, u"型枠工"_s)});
    EXPECT_TRUE(form->MITSMRef->isEnabled());
    form->MITSMRef->trigger();
    TSbtItem *item = ItemOf(NodeNamed(*form, u"型枠工"_s));
    EXPECT_EQ(item->Answer, u"b"_s);
    EXPECT_TRUE(form->EditorOf(item)->toPlainText().endsWith(u"2 * 3 = b"_s));
    EXPECT_TRUE(form->IsModified());
}

ZQ_DB_TEST_SUITE(FrmCalPItemsTest);

} // namespace
