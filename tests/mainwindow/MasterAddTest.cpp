// Adding items from the tree master to a design without a window: the master tree loads one
// level per expansion, ticks propagate, the add run inserts the ticked items at the chosen
// level and position with their rows and sheets, and a failure leaves tree and tables as they
// were.
#include "ui/MasterAddFixture.h"

#include "mainwindow/TrvASlct.h"

using namespace zq;
using namespace zqtest;

namespace {

using MasterAddTest = MasterAddFixture;

TEST_P(MasterAddTest, TheMasterLoadsOneLevelPerExpansion)
{
    Show(1);
    // The top level and, below the design's own 工事区分, one level.
    QStringList top;
    for (int i = 0; i < masterTree.TopCount(); ++i)
        top << masterTree.TopNode(i)->Text();
    EXPECT_EQ(top, (QStringList{QStringLiteral("道路改良"), QStringLiteral("河川改修")}));
    TVstNode *road = masterTree.TopNode(0);
    EXPECT_TRUE(road->Expanded());
    EXPECT_TRUE(masterTree.GetFirstSelected() == road);
    EXPECT_EQ(Children(road), (QStringList{QStringLiteral("道路土工"), QStringLiteral("法面工")}));
    EXPECT_EQ(trv.LoadedCount(), 4);
    EXPECT_EQ(masterTree.GetTotalCount(), 4);
    // Each expansion makes one level; a second one makes nothing.
    TVstNode *earth = road->GetFirstChild();
    EXPECT_TRUE(trv.ChildrenPending(earth));
    EXPECT_TRUE(earth->HasChildrenHint());
    EXPECT_EQ(trv.LoadChildren(earth), 2);
    EXPECT_EQ(trv.LoadChildren(earth), 0);
    EXPECT_EQ(trv.LoadedCount(), 6);
    EXPECT_EQ(Children(earth), (QStringList{QStringLiteral("掘削工"), QStringLiteral("盛土工")}));
    // A node whose master item has no children shows no expand button.
    TVstNode *river = masterTree.TopNode(1);
    TVstNode *riverEarth = (trv.ExpandNode(river), river->GetFirstChild());
    EXPECT_FALSE(riverEarth->HasChildrenHint());
    EXPECT_FALSE(trv.ChildrenPending(riverEarth));

    // A search passes through children not made yet, downwards and upwards.
    const int loaded = trv.LoadedCount();
    Show(1);
    EXPECT_EQ(trv.LoadedCount() - loaded, 4);
    TVstNode *hit = trv.FindNode(masterTree.TopNode(0), QStringLiteral("路体"), true, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Text(), QStringLiteral("路体盛土"));
    Show(1);
    TVstNode *back = trv.FindNode(masterTree.TopNode(1), QStringLiteral("植生"), false, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text(), QStringLiteral("植生工"));
    EXPECT_EQ(back->GetParent()->Text(), QStringLiteral("法面工"));
}

TEST_P(MasterAddTest, TicksFollowTheAddLevel)
{
    Show(3);
    TVstNode *road = M("道路改良");
    // Nodes above the add level show no box and cannot be ticked.
    EXPECT_EQ(road->StateIndex(), 0);
    EXPECT_FALSE(trv.ToggleCheck(road));
    EXPECT_EQ(M("掘削工")->StateIndex(), 1);
    struct
    {
        const char *press;
        QStringList ticked;
    } steps[] = {
        // An item ticks its 種別, nothing above the add level.
        {"掘削(軟岩)", {QStringLiteral("掘削工"), QStringLiteral("掘削(軟岩)")}},
        // Ticking a 種別 ticks its whole subtree.
        {"盛土工",
         {QStringLiteral("掘削工"), QStringLiteral("掘削(軟岩)"), QStringLiteral("盛土工"),
          QStringLiteral("路体盛土")}},
        // Unticking unticks the subtree, not the ancestors.
        {"掘削工", {QStringLiteral("盛土工"), QStringLiteral("路体盛土")}},
        {"路体盛土", {QStringLiteral("盛土工")}},
    };
    for (const auto &s : steps) {
        EXPECT_TRUE(trv.ToggleCheck(M(s.press))) << s.press;
        EXPECT_EQ(Ticked(), s.ticked) << s.press;
    }
    EXPECT_EQ(M("盛土工")->StateIndex(), 2);
    EXPECT_EQ(M("路体盛土")->StateIndex(), 1);
    EXPECT_TRUE(M("盛土工")->Expanded());

    // Quote mode shows no boxes at all.
    TTrObj quoted;
    quoted.TrLvl = 3;
    trv.SetSource(&quoted, &masters);
    Show(3);
    EXPECT_EQ(trv.DepthLimit(), 3);
    EXPECT_EQ(M("掘削工")->StateIndex(), 0);
    EXPECT_FALSE(trv.ToggleCheck(M("掘削工")));
    EXPECT_FALSE(trv.ChildrenPending(M("掘削工")));
}

TEST_P(MasterAddTest, LevelsOfferedFollowTheTarget)
{
    const struct
    {
        int level;
        bool linked;
        int kind;
        bool same, child;
        int childLevel;
    } cases[] = {
        {-1, false, 0, false, true, 1}, {0, false, 0, false, true, 1}, {1, false, 0, true, true, 2},
        {3, false, 0, true, true, 4},   {4, false, 0, true, false, 4}, {1, true, 2, true, false, 2},
        {2, true, 2, true, false, 3},   {3, true, 2, false, true, 4},  {4, true, 2, true, false, 4},
        {2, true, 1, true, true, 3},
    };
    for (const auto &c : cases) {
        const TAddKinds k = MSlctAddKinds(c.level, c.linked, c.kind);
        EXPECT_EQ(k.Same, c.same) << c.level << c.linked << c.kind;
        EXPECT_EQ(k.Child, c.child) << c.level << c.linked << c.kind;
        EXPECT_EQ(k.ChildLevel, c.childLevel) << c.level;
        EXPECT_EQ(k.SameLevel, c.level);
    }
    const struct
    {
        int level;
        bool same;
        int childLevel;
    } estimate[] = {{-1, false, 1}, {0, false, 1}, {3, true, 4}, {4, true, 5}, {5, true, 5}};
    for (const auto &c : estimate) {
        const TAddKinds k = ASlctAddKinds(c.level);
        EXPECT_EQ(k.Same, c.same) << c.level;
        EXPECT_TRUE(k.Child);
        EXPECT_EQ(k.ChildLevel, c.childLevel) << c.level;
    }
}

TEST_P(MasterAddTest, TickedItemsGoInAtTheChosenPlaceWithTheirRowsAndSheets)
{
    const QString cover = SheetKindCode(0x112000), common = SheetKindCode(0x113000),
                  tally = SheetKindCode(0x330F00);
    const QString sheets = cover + u',' + common + u',' + tally;
    const struct
    {
        qint32 target;
        bool atStart;
        QStringList children; // of 道路土工
    } cases[] = {
        // Child level: first or last children of the 工種.
        {3,
         false,
         {QStringLiteral("既設種別"), QStringLiteral("掘削工"), QStringLiteral("盛土工")}},
        {3, true, {QStringLiteral("掘削工"), QStringLiteral("盛土工"), QStringLiteral("既設種別")}},
        // Same level: right above or below the 種別, in ticked order.
        {4, true, {QStringLiteral("掘削工"), QStringLiteral("盛土工"), QStringLiteral("既設種別")}},
        {4,
         false,
         {QStringLiteral("既設種別"), QStringLiteral("掘削工"), QStringLiteral("盛土工")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target * 10 + c.atStart);
        Reset();
        Show(3);
        trv.ToggleCheck(M("盛土工"));
        trv.ToggleCheck(M("掘削(土砂)"));
        TMSlctAddRun run(disp, trv);
        int steps = 0;
        run.Step = [&] { ++steps; };
        TVstNode *first = run.Run(Design(c.target), c.atStart);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->Text(), QStringLiteral("掘削工"));
        EXPECT_TRUE(nodes.GetFirstSelected() == first);
        EXPECT_EQ(run.AddedCount(), 4);
        EXPECT_GT(steps, masterTree.GetTotalCount());
        EXPECT_TRUE(db.Modified);
        EXPECT_EQ(Children(Design(3)), c.children);
        const int dig = int(c.children.indexOf(QStringLiteral("掘削工")));
        const int fill = int(c.children.indexOf(QStringLiteral("盛土工")));
        EXPECT_EQ(StoredTree(), (QStringList{
                                    QStringLiteral("掘削(土砂) L4 <掘削工 #0 E1 00000 s1 []"),
                                    QStringLiteral("掘削工 L3 <道路土工 #%1 D1 %2 s1 [%3]")
                                        .arg(dig)
                                        .arg(SheetGroupCode(0x30000), sheets),
                                    QStringLiteral("盛土工 L3 <道路土工 #%1 D2 %2 s1 [%3]")
                                        .arg(fill)
                                        .arg(SheetGroupCode(0x30000), sheets),
                                    QStringLiteral("路体盛土 L4 <盛土工 #0 E3 00000 s1 []"),
                                }));
        auto t = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(t->FindKey({4}));
        t->ReadRecord();
        EXPECT_EQ(t->GetInteger(trwTREEORDER), c.children.indexOf(QStringLiteral("既設種別")));
    }
}

TEST_P(MasterAddTest, AFailureLeavesTreeAndTablesAsTheyWere)
{
    Show(2);
    trv.ToggleCheck(M("道路土工"));
    trv.ToggleCheck(M("法面工"));
    const QStringList before = Dump();
    db.Modified = false;
    TMSlctAddRun run(disp, trv);
    int stored = 0;
    run.NodeStored = [&](TVstNode *) {
        if (++stored == 6)
            throw EZQError(QStringLiteral("書き込めません"));
    };
    EXPECT_THROW(run.Run(Design(3), false), EZQError);
    EXPECT_EQ(stored, 6);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Children(Design(2)), QStringList{QStringLiteral("道路土工")});
    EXPECT_EQ(nodes.GetTotalCount(), 5);
    EXPECT_FALSE(db.Modified);
    // The same run without the failure goes through.
    run.NodeStored = nullptr;
    ASSERT_TRUE(run.Run(Design(3), false));
    EXPECT_EQ(Children(Design(2)),
              (QStringList{QStringLiteral("道路土工"), QStringLiteral("道路土工"),
                           QStringLiteral("法面工")}));
}

TEST_P(MasterAddTest, NothingTickedAddsNothingButMarksTheDesign)
{
    Show(3);
    const QStringList before = Dump();
    TMSlctAddRun run(disp, trv);
    EXPECT_EQ(run.Run(Design(4), false), nullptr);
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(db.Modified);
}

} // namespace

ZQ_DB_TEST_SUITE(MasterAddTest);
