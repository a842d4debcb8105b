// The progress-quantity table's tree commands without its window: picking up and dropping nodes
// with their rows, 内訳 rows deleted, moved and edited in their 代価表, and which commands the
// menus offer for a selection.
#include "SethubiFixture.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "progress/DekidakaMenus.h"
#include "progress/DekidakaSheet.h"

namespace zqtest {

using namespace zq;
using namespace zq::progress;
using namespace Qt::StringLiterals;

class DekidakaCommandTest : public SethubiSheetTest
{
protected:
    void SetUp() override
    {
        SethubiSheetTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        disp.SetRecalcRunner(&recalc);
        TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
        item = Node(l3, 5, 4, u"掘削"_s);
        other = Node(l3, 6, 4, u"積込"_s);
        uchi = &PriceSheet(item, 10, {u"鉄筋"_s, u"型枠"_s, u"雑品"_s});
        PriceSheet(other, 20, {u"軽油"_s});
    }
    std::unique_ptr<TDekidakaSheet> LoadProgress()
    {
        auto s = std::make_unique<TDekidakaSheet>(db, main, false);
        s->DesignTree = &main;
        s->Disp = &disp;
        s->Host = &host;
        s->LoadData();
        return s;
    }
    static QStringList RowNames(const TDekidakaSheet &s)
    {
        QStringList out;
        for (const TDekidakaRow &r : s.Rows())
            out << u"%1:%2"_s.arg(r.Obj->Level).arg(r.Obj->Name);
        return out;
    }
    qint32 StoredOrder(qint32 no)
    {
        return Stored(WorkTable<TTblTLW>(db), no, {tlwTANSLISTORDER}).value(0, u"-1"_s).toInt();
    }

    FakeRecalc recalc;
    FakeHost host;
    TVstNode *item = nullptr;
    TVstNode *other = nullptr;
    TLsObj *uchi = nullptr;
};

TEST_P(DekidakaCommandTest, DroppingAndPickingUpNodesTakesTheirRows)
{
    MessageScript script;
    auto s = LoadProgress();
    const QStringList all{u"1:改良"_s, u"2:土工"_s, u"3:掘削工"_s, u"4:掘削"_s, u"5:鉄筋"_s,
                          u"5:型枠"_s, u"5:雑品"_s, u"4:積込"_s,   u"5:軽油"_s};
    ASSERT_EQ(RowNames(*s), all);

    // A 内訳 row of a picked-up 細別: only its own row goes; the 細別 stays.
    s->SetNodePickUp(s->NodeOfItem(5, 12), false, true, 1);
    EXPECT_EQ(RowSign(12), 0);
    EXPECT_EQ(TreeSign(5), 1);
    EXPECT_FALSE(RowNames(*s).contains(u"5:型枠"_s));
    EXPECT_TRUE(script->shown.empty());

    // The 細別 asks first; No keeps everything, Yes drops it with all its rows.
    script->answers = {MsgAnswer::No};
    s->SetNodePickUp(s->NodeOfItem(4, 5), false, true, 6);
    EXPECT_EQ(TreeSign(5), 1);
    EXPECT_EQ(RowNames(*s).size(), 8);
    script->answers = {MsgAnswer::Yes};
    s->SetNodePickUp(s->NodeOfItem(4, 5), false, true, 6);
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].text, u"下位体系も全て解除します。\r\nよろしいですか？"_s);
    EXPECT_EQ(TreeSign(5), 0);
    EXPECT_EQ(RowSign(11), 0); // the dropped 細別's rows are read again
    EXPECT_EQ(GetTrObj(s->NodeOfItem(5, 11))->TrISlt, 0);
    EXPECT_EQ(RowNames(*s),
              (QStringList{u"1:改良"_s, u"2:土工"_s, u"3:掘削工"_s, u"4:積込"_s, u"5:軽油"_s}));

    // Picking one of its 内訳 rows up again picks the 細別 up; the rows come back in tree order.
    s->SetNodePickUp(s->NodeOfItem(5, 11), true, true, 1);
    EXPECT_EQ(RowSign(11), 1);
    EXPECT_EQ(TreeSign(5), 1);
    EXPECT_EQ(RowNames(*s), (QStringList{u"1:改良"_s, u"2:土工"_s, u"3:掘削工"_s, u"4:掘削"_s,
                                         u"5:鉄筋"_s, u"4:積込"_s, u"5:軽油"_s}));
    EXPECT_EQ(recalc.runs, (QStringList{u"5 1 0"_s, u"5 6 0"_s, u"5 1 0"_s}));
    EXPECT_TRUE(s->Modified);
}

TEST_P(DekidakaCommandTest, UchiRowsDeletedAndMovedWithinTheirItem)
{
    MessageScript script;
    auto s = LoadProgress();
    // Moved before 鉄筋: the orders of the 細別's rows are renumbered in tree order.
    s->MoveMaterialRow(s->NodeOfItem(5, 13), s->NodeOfItem(5, 11));
    EXPECT_EQ((QList<qint32>{StoredOrder(13), StoredOrder(11), StoredOrder(12)}),
              (QList<qint32>{1, 2, 3}));
    EXPECT_EQ(RowNames(*s).mid(4, 3), (QStringList{u"5:雑品"_s, u"5:鉄筋"_s, u"5:型枠"_s}));
    // Onto another 細別: refused, nothing moves.
    s->MoveMaterialRow(s->NodeOfItem(5, 11), s->NodeOfItem(4, 6));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"\"鉄筋\" は \"積込\" に移動する事は出来ません。"_s);
    EXPECT_EQ(s->NodeOfItem(5, 11)->GetParent(), s->NodeOfItem(4, 5));

    // Deleting asks once; the row leaves the 代価表 and the table, the later rows move up.
    s->Tree.SelectNodes({s->NodeOfItem(5, 13)}, true, false);
    script->answers = {MsgAnswer::Yes};
    s->DeleteItems();
    EXPECT_EQ(script->shown.back().text, u"雑品を削除してもよろしいですか？"_s);
    EXPECT_EQ(PriceRows(*uchi), (QStringList{u"root"_s, u"6:鉄筋"_s, u"6:型枠"_s}));
    EXPECT_EQ((QList<qint32>{StoredOrder(11), StoredOrder(12)}), (QList<qint32>{1, 2}));
    EXPECT_EQ(s->NodeOfItem(5, 13), nullptr);
    EXPECT_EQ(RowNames(*s).mid(3, 3), (QStringList{u"4:掘削"_s, u"5:鉄筋"_s, u"5:型枠"_s}));
    // The rest of the 細別's rows are numbered on their breakdown sheet.
    EXPECT_EQ(s->Numbering().UchiSBList[0].Rows.size(), 3u);
}

TEST_P(DekidakaCommandTest, EditedUchiRowShowsItsNewName)
{
    auto s = LoadProgress();
    TVstNode *node = s->NodeOfItem(5, 12);
    ASSERT_TRUE(s->ReadMaterialEdit(node));
    s->LastZryObj.Name = u"型枠（合板）"_s;
    s->LastZryObj.Tani = u" m2 "_s;
    s->WriteMaterialEdit(node);
    const progress::TSBObj &row = *s->Rows()[size_t(s->RowOfNode(node))].Obj;
    EXPECT_EQ(row.Name, u"型枠（合板）"_s);
    EXPECT_EQ(row.Tani, u"m2"_s);
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 12, {tlwTANSLISTNAME}),
              QStringList{u"型枠（合板）"_s});
}

ZQ_DB_TEST_SUITE(DekidakaCommandTest);

// ---------------------------------------------------------------- menus

namespace {

costsheet::TSBSelectedNode Sel(int level, bool pickedUp = true)
{
    costsheet::TSBSelectedNode n;
    n.Level = level;
    n.PickedUp = pickedUp;
    return n;
}

TDekidakaMenuFacts Facts(std::vector<costsheet::TSBSelectedNode> selected, int renkei = 1)
{
    TDekidakaMenuFacts f;
    f.RenkeiKubn = renkei;
    f.TreeFocused = true;
    f.Single = selected.size() == 1;
    f.Selected = std::move(selected);
    return f;
}

} // namespace

TEST(DekidakaMenus, SingleNodeRules)
{
    using namespace costsheet;
    // Without a link to the estimating system picking up is shown but never enabled.
    TDekidakaMenuStates m = DekidakaMenuStates(Facts({Sel(4, false)}, 0));
    EXPECT_EQ(m[sbTreeSelectOn], (TSBCommandState{true, false}));
    EXPECT_EQ(m[sbTreeSelectOff], (TSBCommandState{true, false}));
    m = DekidakaMenuStates(Facts({Sel(4, false)}));
    EXPECT_EQ(m[sbTreeSelectOn], (TSBCommandState{true, true}));
    EXPECT_EQ(m[sbTreeSelectOff], (TSBCommandState{true, false}));
    // A 細別: material commands, rounding and recalculation; the display commands only while
    // 材料 (レベル６) is on.
    EXPECT_TRUE(m[sbZryIns].Enabled);
    EXPECT_TRUE(m[sbMarume].Enabled);
    EXPECT_TRUE(m[sbReCalc].Enabled);
    EXPECT_FALSE(m[sbSansikiChk].Visible);
    EXPECT_EQ(m[sbPickUpDispOn], (TSBCommandState{true, false}));
    TDekidakaMenuFacts f = Facts({Sel(4)});
    f.MaterialsShown = true;
    EXPECT_TRUE(DekidakaMenuStates(f)[sbTreeCollapse].Enabled);
    // The top node: nothing of levels 1-5, master reference yes, no material.
    m = DekidakaMenuStates(Facts({Sel(-1)}));
    EXPECT_FALSE(m[sbTrDel].Visible);
    EXPECT_FALSE(m[sbTrCopyUnder].Enabled);
    EXPECT_FALSE(m[sbTrMstRef].Enabled); // linked: levels 0-4 only
    EXPECT_FALSE(m[sbZryIns].Enabled);
    EXPECT_TRUE(m[sbReCalc].Enabled);
    EXPECT_TRUE(DekidakaMenuStates(Facts({Sel(-1)}, 0))[sbTrMstRef].Enabled);

    // A 内訳 row: its switches checked from its state; the link only while input is required.
    f = Facts({Sel(5)});
    f.InputRequired = true;
    f.Linked = false;
    m = DekidakaMenuStates(f);
    EXPECT_EQ(m[sbSansikiChk], (TSBCommandState{true, true}));
    EXPECT_EQ(m[sbRenFlag], (TSBCommandState{true, true}));
    EXPECT_TRUE(m.InputOn && !m.InputOff && !m.LinkOn && m.LinkOff);
    EXPECT_FALSE(m[sbReCalc].Visible);
    f.InputRequired = false;
    m = DekidakaMenuStates(f);
    EXPECT_EQ(m[sbRenFlag], (TSBCommandState{true, false}));
    EXPECT_TRUE(!m.InputOn && m.InputOff && !m.LinkOn && !m.LinkOff);
    f.RenkeiKubn = 0;
    EXPECT_FALSE(DekidakaMenuStates(f)[sbRenFlag].Visible);

    // Neither the tree nor the grid focused: every tree command hidden.
    f = Facts({Sel(4)});
    f.TreeFocused = false;
    m = DekidakaMenuStates(f);
    EXPECT_EQ(m[sbTrDel], (TSBCommandState{false, false}));
    EXPECT_EQ(m[sbEditFind], (TSBCommandState{true, false}));
}

TEST(DekidakaMenus, SeveralNodesRules)
{
    using namespace costsheet;
    TDekidakaMenuStates m = DekidakaMenuStates(Facts({Sel(4), Sel(4, false)}));
    EXPECT_EQ(m[sbTreeSelectOn], (TSBCommandState{true, true}));
    EXPECT_EQ(m[sbTreeSelectOff], (TSBCommandState{true, true}));
    EXPECT_EQ(m[sbMarume], (TSBCommandState{true, true}));
    EXPECT_EQ(m[sbTrCopy], (TSBCommandState{true, true}));
    EXPECT_EQ(m[sbTrDel], (TSBCommandState{true, true}));
    EXPECT_FALSE(m[sbTrCut].Visible);
    EXPECT_FALSE(m[sbTrPaste].Visible);
    m = DekidakaMenuStates(Facts({Sel(3), Sel(3)}));
    EXPECT_EQ(m[sbMarume], (TSBCommandState{false, false}));
    EXPECT_EQ(m[sbTrCopy], (TSBCommandState{true, true}));
    EXPECT_FALSE(m[sbTreeSelectOn].Enabled);
}

} // namespace zqtest
