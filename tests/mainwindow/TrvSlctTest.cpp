// The plain selection tree and the output-selection tree without a window: images of the plain
// tree, the mirror of the picked-up part of a design's tree, ticking and its propagation, the
// chosen sheets the output dialogs read, and the tick list of a node's sheets.
#include "mainwindow/TrvSlct.h"
#include "controls/VstTree.h"
#include "database/DbZQ.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/LsvSlct.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

constexpr int kCover = 0x111000;
constexpr int kInnerCover = 0x112000;
constexpr int kGeneral = 0x431000;
constexpr int kUnit = 0x491000;
constexpr int kPrice = 0x4A1000;
constexpr int kAverage = 0x441000;

std::unique_ptr<TTrObj> Obj(qint16 level, const char *name, quint8 picked = 1)
{
    auto r = NewTrObj(level);
    r->TrNam = QString::fromUtf8(name);
    r->TrISlt = picked;
    r->TrMrk = 0;
    return r;
}

TLsObj *Sheet(TTrObj &node, int kind, quint8 tick = 0)
{
    TLsObj *s = AddLsObj(node, kind);
    s->LsWSlt = tick;
    return s;
}

QStringList Captions(TVstTree &tree)
{
    QStringList out;
    for (TVstNode *n = tree.GetFirst(); n; n = n->GetNext())
        out << QString(n->GetLevel(), u'.') + n->Text();
    return out;
}

// A design's tree (no window) with stale ticks everywhere, and a selection tree over it.
struct SelectionTree : ::testing::Test
{
    TDbZQ db;
    TVstTree designTree;
    TVstDisp design{designTree, db};
    TVstTree slctTree;
    TTrvSlct slct{slctTree};
    TVstNode *root, *river, *works, *earth, *fill, *item, *dropped, *cut;

    TVstNode *Add(TVstNode *parent, std::unique_ptr<TTrObj> obj)
    {
        obj->TrWSlt = 1;
        return design.InsertNode(parent, 4, std::move(obj));
    }
    TTrObj &Rec(TVstNode *n) { return *design.Record(n); }

    void SetUp() override
    {
        root = Add(nullptr, Obj(-1, "河川改修"));
        Sheet(Rec(root), kCover, 1);
        river = Add(root, Obj(0, "河川"));
        works = Add(river, Obj(1, "築堤工事"));
        Sheet(Rec(works), kInnerCover, 1);
        earth = Add(works, Obj(2, "盛土工"));
        Rec(earth).TrKika = QStringLiteral("ＤＩＤ区間外");
        design.RefreshNode(earth);
        fill = Add(earth, Obj(3, "路体盛土"));
        Sheet(Rec(fill), kInnerCover, 1);
        Sheet(Rec(fill), kGeneral, 1);
        Sheet(Rec(fill), kUnit, 1);
        item = Add(fill, Obj(4, "敷均し締固め"));
        Sheet(Rec(item), kPrice, 1);
        Sheet(Rec(item), kAverage, 1);
        dropped = Add(fill, Obj(4, "法面整形", 0));
        Add(dropped, Obj(5, "下の資材")); // picked up, but under a node that is not
        cut = Add(works, Obj(2, "掘削工"));
        Sheet(Rec(cut), kAverage, 1);
        slct.LinkTree(&design);
    }
};

TEST(TrvImages, FollowLevelLockPickUpAndSheets)
{
    struct C
    {
        int level, group;
        bool sryInp, lock;
        quint8 picked, marks;
        std::vector<int> kinds;
        bool daikaMark;
        int image, state, overlay;
    };
    const C cases[] = {
        {5, 0, true, false, 1, 0, {}, false, 0, 1, -1},   // no item image in a plain tree
        {5, 0, true, false, 0, 0, {}, false, 0, 1, -1},   // and no greyed form of it
        {5, 0, true, true, 1, 0, {}, false, 2, 1, -1},    // locked
        {-1, 0, true, false, 0, 0, {}, false, 0, 1, -1},  // the design node stays plain
        {4, 0, false, false, 0, 0, {}, false, 19, 1, -1}, // item without input, not picked up
        {4, 0x40000, true, true, 0, 0, {}, false, 23, 1, -1},
        {3, 0x30000, true, false, 1, 4, {}, false, 12, 5, -1}, // picked up: blank mark shown
        {3, 0x30000, true, false, 0, 6, {}, false, 13, 3, -1}, // not: blank mark left out
        {2, 0, true, false, 0, 0, {kPrice, kUnit}, true, 7, 1, 2},
        {2, 0, true, false, 1, 0, {kPrice}, true, 6, 1, 0},
        {2, 0, true, false, 0, 0, {kUnit}, false, 7, 1, 1},
        {2, 0, true, false, 1, 0, {kAverage}, false, 6, 1, -1},
        {5, 0, true, false, 1, 0, {kPrice}, false, 0, 1, -1}, // no overlay on level 5
    };
    for (const C &c : cases) {
        auto r = NewTrObj(qint16(c.level));
        r->TrGrp = c.group;
        r->TrSryInp = c.sryInp;
        r->TrLock = c.lock;
        r->TrISlt = c.picked;
        r->TrMrk = c.marks;
        r->TrDaikaMrk = c.daikaMark;
        for (int k : c.kinds)
            AddLsObj(*r, k);
        const TTrNodeImages images = GetTrvNodeImages(r.get());
        EXPECT_EQ(images.Index, c.image) << c.level << " " << c.group;
        EXPECT_EQ(images.State, c.state) << c.level << " " << int(c.marks);
        EXPECT_EQ(images.Overlay, c.overlay) << c.level << " " << c.kinds.size();
    }
    EXPECT_EQ(GetTrvNodeImages(nullptr).Index, -1);
    EXPECT_EQ(TrvOverlayImage(0), 39);
    EXPECT_EQ(TrvOverlayImage(2), 42);
    EXPECT_EQ(TrvOverlayImage(3), -1);
}

TEST_F(SelectionTree, BuildMirrorsThePickedUpPartWithSharedRecordsAndClearedTicks)
{
    slct.Build();
    EXPECT_EQ(
        Captions(slctTree),
        QStringList({QStringLiteral("河川改修"), QStringLiteral(".河川"),
                     QStringLiteral("..築堤工事"), QStringLiteral("...盛土工（ＤＩＤ区間外）"),
                     QStringLiteral("....路体盛土"), QStringLiteral(".....敷均し締固め"),
                     QStringLiteral("...掘削工")}));
    TVstNode *top = slctTree.GetFirst();
    EXPECT_TRUE(top->Expanded());
    EXPECT_FALSE(top->GetFirstChild()->Expanded());
    for (TVstNode *n = top; n; n = n->GetNext()) {
        TTrObj *r = slct.Record(n);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(design.FindNodeByObj(r), nullptr)
            << n->Text().toStdString(); // the view's own record
        EXPECT_EQ(r->TrWSlt, 0) << n->Text().toStdString();
        EXPECT_EQ(n->StateIndex(), 1) << n->Text().toStdString();
        for (int i = 0; i < r->LsList->Count(); ++i)
            EXPECT_EQ((*r->LsList)[i]->LsWSlt, 0) << n->Text().toStdString() << i;
    }
    // What was left out keeps its ticks.
    EXPECT_EQ(Rec(dropped).TrWSlt, 1);

    // Clearing leaves the records with the view.
    slct.Clear();
    EXPECT_EQ(slctTree.GetTotalCount(), 0);
    EXPECT_EQ(Rec(fill).LsList->Count(), 3);
    EXPECT_EQ(design.Record(item)->TrNam, QStringLiteral("敷均し締固め"));
}

TEST_F(SelectionTree, BuildOfARootWithoutPickedUpChildrenGivesOneNode)
{
    Rec(river).TrISlt = 0;
    slct.Build();
    EXPECT_EQ(slctTree.GetTotalCount(), 1);
    TTrvSlct unlinked(slctTree);
    unlinked.Build(); // no view: nothing
    EXPECT_EQ(slctTree.GetTotalCount(), 1);
}

TEST_F(SelectionTree, AddChildrenGivesTheValueToDirectChildrenOnly)
{
    slct.Build();
    slct.Clear();
    TVstNode *top = slct.AddSharedNode(nullptr, QStringLiteral("top"), &Rec(fill));
    slct.AddChildren(top, fill, 1);
    EXPECT_EQ(top->ChildCount(), 1); // the item not picked up is left out
    EXPECT_EQ(Rec(item).TrWSlt, 1);
    EXPECT_EQ((*Rec(item).LsList)[0]->LsWSlt, 1);
    EXPECT_EQ(top->GetFirstChild()->StateIndex(), 2);
}

TEST_F(SelectionTree, StateImageFollowsTheTick)
{
    slct.Build();
    TVstNode *n = slctTree.GetFirst();
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {255, -1}, {3, -1}};
    for (auto [tick, state] : cases) {
        slct.Record(n)->TrWSlt = quint8(tick);
        slct.UpdateStateImage(n);
        EXPECT_EQ(n->StateIndex(), state) << tick;
    }
    slct.UpdateStateImage(nullptr);
}

TEST_F(SelectionTree, TickingANodeTicksItsSheetsAndSubtreeButNotFixedOrInnerCovers)
{
    slct.Build();
    TVstNode *top = slctTree.GetFirst();
    TVstNode *sWorks = top->GetFirstChild()->GetFirstChild();
    TVstNode *sFill = sWorks->GetFirstChild()->GetFirstChild();
    TVstNode *sItem = sFill->GetFirstChild();
    Rec(fill).TrWSlt = 255; // fixed node: keeps its tick, its subtree follows
    slct.UpdateStateImage(sFill);
    (*Rec(item).LsList)[1]->LsWSlt = 255; // fixed sheet

    ASSERT_TRUE(slct.ToggleNodeMark(sWorks));
    EXPECT_EQ(Rec(works).TrWSlt, 1);
    EXPECT_EQ(sWorks->StateIndex(), 2);
    EXPECT_EQ((*Rec(works).LsList)[0]->LsWSlt, 0); // inner cover
    EXPECT_EQ(Rec(earth).TrWSlt, 1);
    EXPECT_EQ(Rec(fill).TrWSlt, 255);
    EXPECT_EQ(sFill->StateIndex(), -1);
    EXPECT_EQ((*Rec(fill).LsList)[1]->LsWSlt, 0); // a fixed node's sheets are left alone
    EXPECT_EQ(Rec(item).TrWSlt, 1);
    EXPECT_EQ((*Rec(item).LsList)[0]->LsWSlt, 1);
    EXPECT_EQ((*Rec(item).LsList)[1]->LsWSlt, 255);
    EXPECT_EQ(Rec(cut).TrWSlt, 1);
    EXPECT_EQ(Rec(river).TrWSlt, 0); // above: untouched
    EXPECT_TRUE(sWorks->Expanded());
    EXPECT_TRUE(sFill->Expanded());
    EXPECT_TRUE(sWorks->GetFirstChild()->Expanded());
    EXPECT_EQ(sItem->GetParent(), sFill);

    // Partly on turns off.
    Rec(works).TrWSlt = 2;
    ASSERT_TRUE(slct.ToggleNodeMark(sWorks));
    EXPECT_EQ(Rec(works).TrWSlt, 0);
    EXPECT_EQ(Rec(item).TrWSlt, 0);
    EXPECT_EQ((*Rec(item).LsList)[0]->LsWSlt, 0);
    EXPECT_EQ(Rec(cut).TrWSlt, 0);

    EXPECT_FALSE(slct.ToggleNodeMark(sFill)); // fixed
    EXPECT_EQ(Rec(fill).TrWSlt, 255);
    EXPECT_FALSE(slct.ToggleNodeMark(nullptr));
}

TEST_F(SelectionTree, SheetTicksSettleTheNodeTick)
{
    slct.Build();
    TVstNode *sFill = slctTree.GetFirst()->GetNext()->GetNext()->GetNext()->GetNext();
    ASSERT_EQ(slct.Record(sFill), &Rec(fill));
    TLsvSlct list;
    list.ShowSheets(&Rec(fill));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.ToggleMark(0)); // inner cover
    EXPECT_EQ(list.Sheet(0)->LsWSlt, 0);

    struct Step
    {
        int row;
        int nodeTick;
    };
    // Inner covers never count: two tickable sheets.
    const Step steps[] = {{1, 2}, {2, 1}, {1, 2}, {2, 0}};
    for (const Step &s : steps) {
        ASSERT_TRUE(list.ToggleMark(s.row));
        slct.UpdateMarkFromSheets(sFill);
        EXPECT_EQ(Rec(fill).TrWSlt, s.nodeTick) << s.row;
        EXPECT_EQ(sFill->StateIndex(), s.nodeTick + 1);
    }
    list.Sheet(2)->LsWSlt = 255;
    EXPECT_FALSE(list.ToggleMark(2));
    ASSERT_TRUE(list.ToggleMark(1));
    slct.UpdateMarkFromSheets(sFill);
    EXPECT_EQ(Rec(fill).TrWSlt, 2); // a fixed sheet is never on
    Rec(fill).TrWSlt = 255;
    slct.UpdateMarkFromSheets(sFill);
    EXPECT_EQ(Rec(fill).TrWSlt, 255);
}

TEST_F(SelectionTree, ChosenSheetsAndContentFollowTheTicksInTreeOrder)
{
    slct.Build();
    TVstNode *top = slctTree.GetFirst();
    EXPECT_TRUE(slct.ChosenSheets().empty());
    EXPECT_FALSE(slct.HasChosenContent(top));

    (*Rec(item).LsList)[1]->LsWSlt = 1;  // 平均断面 of the item
    (*Rec(works).LsList)[0]->LsWSlt = 1; // an inner cover above it
    (*Rec(fill).LsList)[0]->LsWSlt = 1;  // an inner cover of a node with a ticked descendant
    (*Rec(root).LsList)[0]->LsWSlt = 1;  // the cover of the design
    Rec(root).TrWSlt = 1;
    // Ticked, but only an inner cover and nothing ticked below: no content.
    (*Rec(cut).LsList)[0]->LsWSlt = 0;
    AddLsObj(Rec(cut), kInnerCover)->LsWSlt = 1;

    QStringList got;
    for (const TTrvSlctSheet &s : slct.ChosenSheets()) {
        EXPECT_EQ(slct.Record(s.Node), s.Record);
        got << s.Record->TrNam + u':' + s.Sheet->LsNam;
    }
    EXPECT_EQ(got, QStringList({QStringLiteral("河川改修:表紙"), QStringLiteral("築堤工事:中表紙"),
                                QStringLiteral("路体盛土:中表紙"),
                                QStringLiteral("敷均し締固め:平均断面体積計算表")}));

    // Content needs a chosen node with a chosen sheet somewhere below.
    EXPECT_TRUE(slct.HasChosenContent(top));
    TVstNode *sWorks = top->GetFirstChild()->GetFirstChild();
    EXPECT_FALSE(slct.HasChosenContent(sWorks)); // the item's node is not chosen
    Rec(item).TrWSlt = 1;
    EXPECT_TRUE(slct.HasChosenContent(sWorks));
    EXPECT_FALSE(slct.HasChosenContent(sWorks->GetFirstChild()->GetNextSibling())); // 掘削工
    EXPECT_FALSE(slct.HasChosenContent(nullptr));
}

TEST_F(SelectionTree, TickListShowsTheNodesOwnSheetsWithTickImages)
{
    TLsvSlct list;
    Rec(item).LsList->GetItem(1)->LsBlk = QStringLiteral("第１区間");
    Rec(item).LsList->GetItem(1)->LsLock = true;
    list.ShowSheets(&Rec(item)); // a level-4 item: its parent's general sheet is not added
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Caption(1), QStringLiteral("平均断面体積計算表（第１区間）"));
    EXPECT_EQ(list.data(list.index(1, 2)).toString(), SheetKindName(kAverage, 0xFFFF00));
    EXPECT_EQ(list.ImageIndex(1), SheetKindImage(kAverage) + 1);
    EXPECT_EQ(list.StateIndex(0), 2);
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("帳票名称"));

    list.ShowSheets(&Rec(fill));
    EXPECT_EQ(list.StateIndex(0), 0); // inner cover: no box
    EXPECT_EQ(list.StateIndex(1), 2);
    list.Sheet(1)->LsWSlt = 0;
    EXPECT_EQ(list.data(list.index(1, 0), TLsvSlct::StateIndexRole).toInt(), 1);
    list.Sheet(1)->LsTyp = 0x7FF000; // a kind nobody knows
    EXPECT_EQ(list.ImageIndex(1), -1);
    EXPECT_EQ(list.StateIndex(1), -1);

    auto bare = NewTrObj(2);
    bare->LsList.reset();
    list.ShowSheets(bare.get());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.ToggleMark(0));
}

// A plain tree whose nodes load their children when a walk reaches them.
struct LazyTrv : TTrv
{
    using TTrv::TTrv;
    int loads = 0;
    TVstNode *NextNode(TVstNode *node) override
    {
        if (ChildrenPending(node)) {
            ++loads;
            auto r = NewTrObj(qint16(Record(node)->TrLvl + 1));
            r->TrNam = QStringLiteral("ﾎﾞﾙﾄ");
            const QString caption = r->TrNam;
            AddChild(HandleOf(node), caption, std::move(r));
            SetHasChildren(HandleOf(node), false);
        }
        return TTrv::NextNode(node);
    }
};

TEST(Trv, OwnsItsRecordsSearchesEveryNodeAndExpandsToALevel)
{
    TVstTree tree;
    LazyTrv trv(tree);
    const auto add = [&](TVstNode *parent, qint16 level, const char *name, const char *code) {
        auto r = TTrv::NewTrObj(level);
        r->TrNam = QString::fromUtf8(name);
        r->TrCode = QString::fromUtf8(code);
        const QString caption = r->TrNam;
        TDesignNode *n = trv.AddChild(TTrv::HandleOf(parent), caption, std::move(r));
        trv.NodeAdded(n);
        return TTrv::NodeOf(n);
    };
    TVstNode *top = add(nullptr, 0, "河川", "A");
    TVstNode *works = add(top, 1, "築堤工事", "B");
    TVstNode *earth = add(works, 2, "盛土工", "C");
    TVstNode *steel = add(top, 1, "鋼構造", "D");
    EXPECT_EQ(trv.Record(top)->TrPNo, -1);
    EXPECT_EQ(works->ImageIndex(), 4); // level 1 not picked up
    EXPECT_EQ(works->SelectedIndex(), 4);
    EXPECT_EQ(trv.GetMsyoCodePath(earth), QStringLiteral("B,C"));

    tree.SetVisible(works, false); // no visibility test in a plain tree
    EXPECT_EQ(trv.FindNode(top, QStringLiteral("盛土"), true, false), earth);
    EXPECT_EQ(trv.FindNode(steel, QStringLiteral("河川"), false, false), top);
    EXPECT_EQ(trv.FindNode(earth, QStringLiteral("河川"), true, false), nullptr);
    // Children loaded on the way are searched, half-width found by full-width, any case.
    trv.SetHasChildren(TTrv::HandleOf(steel), true);
    TVstNode *bolt = trv.FindNode(top, QStringLiteral("ボルト"), true, true);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->GetParent(), steel);
    EXPECT_EQ(trv.loads, 1);

    trv.ExpandToLevel(top, true, 2);
    EXPECT_TRUE(top->Expanded());
    EXPECT_TRUE(works->Expanded());
    EXPECT_FALSE(earth->Expanded());
    trv.ExpandToLevel(earth, false, -1);
    EXPECT_TRUE(earth->Expanded());

    trv.ClearTree();
    EXPECT_EQ(tree.GetTotalCount(), 0);
}

} // namespace
