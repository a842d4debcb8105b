// A new design's first tree from the chosen classes: the master branches under the design node
// with their rows, sheets and HONFUTAIKUBN, the settings document's estimating key, and a
// failure part-way that leaves neither rows nor nodes behind.
#include "mainwindow/TreeCompose.h"
#include "database/DesignClass.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/VstDisp.h"

#include "ControllerFixture.h"
#include "TreeMasterRows.h"
#include "controls/VstNodes.h"
#include "database/DesignTables.h"

#include <QScopeGuard>

using namespace zq;

namespace {

// Road works with one branch down to 細別, a class that never lists (A1B9), a river class, and
// for the 201 group three business classes of which one every works carries (J9001).
const std::vector<zqtest::TreeMasterRow> kMaster = {
    {101, "00000", 0, "A1", "道路改良", "%blwebestima\r\n%seki_key_nen=R06\r\n/%blwebestima\r\n"},
    {101, "00000", 1, "A1B1", "道路土工"},
    {101, "00000", 2, "A1B1C1", "掘削工"},
    {101, "00000", 3, "A1B1C1D1", "掘削"},
    {101, "00000", 4, "A1B1C1D1E1", "土砂掘削"},
    {101, "00000", 1, "A1B2", "舗装工"},
    {101, "00000", 2, "A1B2C1", "表層工"},
    {101, "00000", 1, "A1B9", "仮設工"},
    {101, "00000", 0, "A2", "河川改修"},
    {101, "00000", 1, "A2B1", "築堤"},
    {205, "00000", 0, "X1", "上水道"},
    {205, "00000", 1, "X1B1", "配水管"},
    {205, "00000", 0, "J9001", "共通仮設"},
    {205, "00000", 0, "X2", "下水道"},
};

// Runs each test on an opened work with the tree master tables filled from kMaster. Rows() and
// Sheets() read what was stored, Nodes() what the view shows, so a test can check that tables and
// tree agree.
class TreeComposeTest : public zqtest::OpenWorkTest
{
protected:
    void SetUp() override
    {
        OpenWorkTest::SetUp();
        // The four table objects serve only to create their tables, so each is deleted at once;
        // the tables stay in the database for the rows added next.
        for (auto *t : std::initializer_list<TMyTbl *>{new TTblTRM(&Db()), new TTblTSM(&Db()),
                                                       new TTblZAM(&Db()), new TTblFGM(&Db())}) {
            t->CreateTable();
            delete t;
        }
        zqtest::AddTreeMasterRows(Db(), kMaster);
        // The cache is reached through a free function and so outlives the fixture. It is emptied
        // here and again in TearDown so that no test composes from master rows another one loaded.
        TreeMasterCache().Clear();
        db.GyomuKubn = 1;
    }
    void TearDown() override
    {
        TreeMasterCache().Clear();
        OpenWorkTest::TearDown();
    }
    // Starts with Clear, so a test sets its classes or works after this call, not before.
    void Fill(TKEntry &entry, int system)
    {
        entry.Clear();
        entry.Fields.SystemKubn = system;
        entry.Fields.JichitaiCode = QStringLiteral("00000");
        entry.Fields.KojiName = QStringLiteral("新設計");
        entry.Fields.KojiYMD = QStringLiteral("2024/04/01");
    }
    // The work's live tree rows in tree order: level, name and HONFUTAIKUBN.
    QStringList Rows()
    {
        struct Row
        {
            int level, order, hon;
            QString name;
        };
        // Pairs compare by order first and tree number second, so siblings with the same TREEORDER
        // still come out in a fixed sequence.
        QMap<int, QList<std::pair<int, int>>> children; // parent -> (order, no)
        QMap<int, Row> rows;
        TTblTRW t(&db);
        t.DeclareWork(db.WorkId());
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            // A deleted row is not registered under its parent either, so the walk below never
            // reaches live rows that hang under it.
            if (t.GetInteger(trwDELCOUNT) != 0)
                continue;
            const int no = t.GetInteger(trwTREENO);
            rows[no] = {t.GetSmallint(trwTREELEVEL), t.GetInteger(trwTREEORDER),
                        t.GetSmallint(trwHONFUTAIKUBN), t.GetString(trwMSYONAME)};
            children[t.GetInteger(trwPARENTNO)].append({rows[no].order, no});
        }
        t.Close();
        QStringList out;
        // Prints a parent's rows depth first, starting at parent 0. It is a std::function because
        // the lambda calls itself. A row whose parents do not lead up to 0 is not listed.
        std::function<void(int)> walk = [&](int parent) {
            auto list = children.value(parent);
            std::sort(list.begin(), list.end());
            for (const auto &[order, no] : list) {
                const Row &r = rows[no];
                out << QStringLiteral("%1 %2 %3").arg(r.level).arg(r.name).arg(r.hon);
                walk(no);
            }
        };
        walk(0);
        return out;
    }
    // Counts the live sheets of the current work. The default sheets of the design node are
    // included, so tests compare against a count taken earlier or a lower bound, not against zero.
    int Sheets()
    {
        TTblSLW t(&db);
        t.DeclareWork(db.WorkId());
        return t.CountRecords(QStringLiteral("DELCOUNT = 0"));
    }
    // The captions of the view's nodes below the design node, in tree order.
    QStringList Nodes()
    {
        // The design node's own caption is left out, so a tree holding nothing but that node gives
        // an empty list, just as a view without nodes does.
        QStringList out;
        std::function<void(TVstNode *)> walk = [&](TVstNode *n) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                out << n->Child(i)->Text();
                walk(n->Child(i));
            }
        };
        if (view.FirstNode())
            walk(view.FirstNode());
        return out;
    }
    // Must stay declared before view, which is constructed with a reference to it and has to be
    // destroyed first.
    TVstNodes nodes;
    TVstDisp view{nodes, db};
};

TEST_P(TreeComposeTest, RankedClassesBringTheirBranchesInRankOrder)
{
    TKEntry entry(db, TKEntryAction::New);
    Fill(entry, 101);
    // 舗装工 was chosen before 道路土工; 河川改修 without construction classes.
    entry.MainClasses = {{QStringLiteral("A1"),
                          QStringLiteral("道路改良"),
                          {{QStringLiteral("A1B2"), QStringLiteral("舗装工"), {}},
                           {QStringLiteral("A1B1"), QStringLiteral("道路土工"), {}}}}};
    // ZZ has no master row. It must be passed over without a message and without stopping the
    // classes around it.
    entry.SubClasses = {{QStringLiteral("A2"), QStringLiteral("河川改修"), {}},
                        {QStringLiteral("ZZ"), QStringLiteral("無い区分"), {}}};
    const QString workNo = entry.CreateDesign(view);
    ASSERT_FALSE(workNo.isEmpty()) << Shown();
    // The last number joins works and kind on level 0: the main class of works 1 gives 11, its sub
    // class 12, and deeper rows carry 0. A1B9 is absent because A1 names its construction classes,
    // while A2 names none and brings its whole branch.
    EXPECT_EQ(Rows(), (QStringList{
                          QStringLiteral("0 道路改良 11"),
                          QStringLiteral("1 舗装工 0"),
                          QStringLiteral("2 表層工 0"),
                          QStringLiteral("1 道路土工 0"),
                          QStringLiteral("2 掘削工 0"),
                          QStringLiteral("3 掘削 0"),
                          QStringLiteral("4 土砂掘削 0"),
                          QStringLiteral("0 河川改修 12"),
                          QStringLiteral("1 築堤 0"),
                      }))
        << Shown();
    EXPECT_EQ(Nodes().size(), 9);
    // The properties show the composition read back from the tree.
    TKEntry props(db, TKEntryAction::Properties);
    props.Fields.SystemKubn = 101;
    props.LoadComposition();
    // Flattens two levels into one list, children marked with a dash, so that one comparison
    // covers both order and nesting. Anything deeper is ignored.
    const auto names = [](const std::vector<TKEntryClass> &classes) {
        QStringList out;
        for (const TKEntryClass &c : classes) {
            out << c.Name;
            for (const TKEntryClass &k : c.Children)
                out << QStringLiteral("-") + k.Name;
        }
        return out;
    };
    EXPECT_EQ(names(props.MainClasses),
              (QStringList{QStringLiteral("道路改良"), QStringLiteral("-舗装工"),
                           QStringLiteral("-道路土工")}));
    // 築堤 was not in the entry's choice; it appears because the composition is read from the stored
    // tree, where A2 brought it along.
    EXPECT_EQ(names(props.SubClasses),
              (QStringList{QStringLiteral("河川改修"), QStringLiteral("-築堤")}));
    // The design node's default sheets and the nodes' own.
    EXPECT_GT(Sheets(), 4);
    EXPECT_EQ(nodes.GetFirstSelected(), view.FirstNode());
    // The path is design node, 道路改良, 舗装工. With that level-1 node expanded, 表層工 below it is
    // visible.
    EXPECT_TRUE(view.FirstNode()->Child(0)->Child(0)->Expanded()) << "level-2 nodes show";
    EXPECT_TRUE(script->shown.empty()) << Shown();

    TTblATW atw(&db);
    atw.DeclareWork(workNo);
    atw.Open();
    ReadWorkAttributes(atw);
    TXMLTag *doc = atw.GetXML(atwKojiSansiki);
    ASSERT_TRUE(doc);
    // R06 comes from the settings text of the A1 row in kMaster, whose %blwebestima block became a
    // node of the work's document.
    EXPECT_EQ(doc->ReadString(doc->FindNode(doc->FindRoot(), {QStringLiteral("%blwebestima")}),
                              QStringLiteral("%seki_key_nen")),
              QStringLiteral("R06"));
    atw.Close();
}

TEST_P(TreeComposeTest, WorksListsMarkTheirBusinessClassesWithWorksAndKind)
{
    TKEntry entry(db, TKEntryAction::New);
    Fill(entry, 205);
    entry.WorkCodes[0] = {QStringLiteral("X1")}; // works 1, main
    entry.WorkNames[0] = {QStringLiteral("上水道")};
    entry.WorkCodes[4] = {QStringLiteral("X2"), QStringLiteral("Q9")}; // works 2, incidental
    entry.WorkNames[4] = {QStringLiteral("下水道"), QStringLiteral("無い区分")};
    ASSERT_FALSE(entry.CreateDesign(view).isEmpty()) << Shown();
    // J9001 was chosen by nobody, yet it follows the classes of each works and takes that works'
    // mark: 11 after 上水道 and 22 after 下水道. Q9 is not in the master and leaves no row.
    EXPECT_EQ(Rows(), (QStringList{
                          QStringLiteral("0 上水道 11"),
                          QStringLiteral("1 配水管 0"),
                          QStringLiteral("0 共通仮設 11"),
                          QStringLiteral("0 下水道 22"),
                          QStringLiteral("0 共通仮設 22"),
                      }));
    TKEntry props(db, TKEntryAction::Properties);
    props.Fields.SystemKubn = 205;
    props.LoadComposition();
    EXPECT_EQ(props.WorkNames[0], QStringList{QStringLiteral("上水道")})
        << "without the J9 classes";
    EXPECT_EQ(props.WorkNames[4], QStringList{QStringLiteral("下水道")});
    // Q9 was entered but never reached the tree, so it does not come back.
    EXPECT_EQ(props.WorkCodes[4], QStringList{QStringLiteral("X2")});
}

TEST_P(TreeComposeTest, AFailurePartWayLeavesNoHalfBuiltTree)
{
    TKEntry entry(db, TKEntryAction::New);
    Fill(entry, 101);
    // An unknown class alone creates a design whose tree is empty below the design node, which
    // gives the failure a clean starting point.
    entry.MainClasses = {{QStringLiteral("ZZ"), QStringLiteral("無い区分"), {}}};
    ASSERT_FALSE(entry.CreateDesign(view).isEmpty()) << Shown();
    ASSERT_EQ(Rows(), QStringList());
    // Taken after CreateDesign, because the sheets made with the design must survive the failed
    // composition.
    const int sheets = Sheets();

    const std::vector<TKEntryClass> main = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
    int steps = 0;
    TTreeCompose failing(db, view);
    // Throws on the fourth call of the hook. The whole A1 branch has eight nodes, so work has
    // already been done that must be taken back. The counter is captured by reference and has to
    // outlive the composer.
    failing.Step = [&] {
        if (++steps == 4)
            throw EZQError(QStringLiteral("書き込めません"));
    };
    // The error must still reach the caller after the tree has been cleaned up.
    EXPECT_THROW(failing.ComposeClasses(main, {}, 1), EZQError);
    EXPECT_EQ(Rows(), QStringList());
    EXPECT_EQ(Sheets(), sheets);
    EXPECT_EQ(Nodes(), QStringList());

    // The same choice on the same work and view now succeeds, which shows that the failure left
    // nothing in the way. A1 without construction classes takes all eight of its master rows, 仮設工
    // included, and the return value is that number.
    TTreeCompose compose(db, view);
    EXPECT_EQ(compose.ComposeClasses(main, {}, 1), 8);
    EXPECT_EQ(Rows().size(), 8);
    EXPECT_EQ(Nodes().size(), 8);
}

TEST_P(TreeComposeTest, MachineEquipmentMatchesDownToTheWorkClasses)
{
    // Down to level 2 the chosen work classes are matched (one the master lacks adds nothing
    // below its construction class); down to level 1 the construction class takes its whole
    // branch.
    const struct
    {
        // Handed straight to ComposeClasses; db.GyomuKubn keeps the 1 from SetUp in every case.
        int gyomuKubn;
        const char *workClass;
        QStringList rows;
    } cases[] = {
        {kMachineEquipmentGyomuKubn,
         "A1B1C1",
         {QStringLiteral("0 道路改良 11"), QStringLiteral("1 道路土工 0"),
          QStringLiteral("2 掘削工 0"), QStringLiteral("3 掘削 0"),
          QStringLiteral("4 土砂掘削 0")}},
        {kMachineEquipmentGyomuKubn,
         "A1B1C9",
         {QStringLiteral("0 道路改良 11"), QStringLiteral("1 道路土工 0")}},
        {1,
         "A1B1C9",
         {QStringLiteral("0 道路改良 11"), QStringLiteral("1 道路土工 0"),
          QStringLiteral("2 掘削工 0"), QStringLiteral("3 掘削 0"),
          QStringLiteral("4 土砂掘削 0")}},
    };
    for (const auto &c : cases) {
        TKEntry entry(db, TKEntryAction::New);
        Fill(entry, 101);
        // Every round opens a new design with an unknown class, so the rows compared below come
        // from ComposeClasses alone and not from CreateDesign or the round before.
        entry.MainClasses = {{QStringLiteral("ZZ"), QStringLiteral("無い区分"), {}}};
        ASSERT_FALSE(entry.CreateDesign(view).isEmpty()) << Shown();
        // The work class is named 工種 here, but the expected rows say 掘削工: the caption is taken
        // from the master, not from the choice.
        const std::vector<TKEntryClass> chosen = {
            {QStringLiteral("A1"),
             QStringLiteral("道路改良"),
             {{QStringLiteral("A1B1"),
               QStringLiteral("道路土工"),
               {{QString::fromLatin1(c.workClass), QStringLiteral("工種"), {}}}}}}};
        TTreeCompose compose(db, view);
        compose.ComposeClasses(chosen, {}, c.gyomuKubn);
        // A1B1C1 matches and brings the levels below it, five rows in all. A1B1C9 leaves two rows
        // when work classes are matched, but five with 1, where the match ends at A1B1. 舗装工 is not
        // chosen and never appears.
        EXPECT_EQ(Rows(), c.rows) << c.gyomuKubn << c.workClass;
    }
}

// The selection tree loads a node's children only when it is expanded or walked over, and its
// state images follow the check state.
TEST_P(TreeComposeTest, SelectionTreeLoadsChildrenWhenWalked)
{
    // The selection tree is bound to the address of masters, so both objects are declared ahead of
    // it and outlive it.
    TMstLstTRM list;
    TMemNodeView masters;
    // System 101 leaves out the 205 classes, which is why two top nodes are expected below.
    LoadTreeMaster(db, nullptr, &masters, &list, QStringLiteral("20240401"),
                   QStringLiteral("00000"), 101, 1, true);
    TVstNodes tree;
    TTrvSSlct slct(tree);
    slct.Bind(nullptr, false, 4, &masters);
    slct.AddTopNodes(0);
    ASSERT_EQ(tree.GetTotalCount(), 2) << "道路改良, 河川改修";
    TVstNode *road = tree.GetFirst();
    // State image 1 is an empty check box, 2 a checked one and 0 no box at all.
    EXPECT_EQ(road->StateIndex(), 1);
    EXPECT_TRUE(slct.ChildrenPending(road));

    // Starts with two loaded nodes and ends with ten names: NextNode has to load the children of
    // each node before it can step into them.
    QStringList forward;
    for (TVstNode *n = road; n; n = slct.NextNode(n))
        forward << n->Text();
    EXPECT_EQ(forward, (QStringList{QStringLiteral("道路改良"), QStringLiteral("道路土工"),
                                    QStringLiteral("掘削工"), QStringLiteral("掘削"),
                                    QStringLiteral("土砂掘削"), QStringLiteral("舗装工"),
                                    QStringLiteral("表層工"), QStringLiteral("仮設工"),
                                    QStringLiteral("河川改修"), QStringLiteral("築堤")}));
    EXPECT_EQ(slct.Record(road->GetFirstChild())->TrWSlt, 0) << "walking chooses nothing";

    // Backwards from the last top node of a fresh tree sees the same nodes.
    slct.Empty();
    slct.AddTopNodes(0);
    TVstNode *last = tree.GetFirst()->GetNextSibling();
    // The backward walk has to start at the very last node, 築堤, which does not exist until its
    // parent is expanded.
    slct.ExpandOneLevel(last);
    QStringList backward;
    // Stepping back from 河川改修 enters the still unloaded 道路改良 branch from its end, so PrevNode must
    // load down to the last descendant first. Prepending turns the names into forward order for
    // the comparison.
    for (TVstNode *n = last->GetFirstChild(); n; n = slct.PrevNode(n))
        backward.prepend(n->Text());
    EXPECT_EQ(backward, forward);

    slct.Empty();
    slct.AddTopNodes(0);
    // Loads the branch of 道路改良 only: its eight nodes and the unexpanded 河川改修 make nine.
    slct.ExpandAll(tree.GetFirst());
    EXPECT_EQ(tree.GetTotalCount(), 9);
    // GetNext runs on past the branch to 河川改修, a top node without a parent, which the condition
    // skips.
    for (TVstNode *n = tree.GetFirst()->GetFirstChild(); n; n = n->GetNext())
        if (n->GetParent()) {
            EXPECT_EQ(n->StateIndex(), slct.Record(n)->TrWSlt == 1 ? 2 : 1)
                << n->Text().toStdString();
        }
    // Unlike walking, ExpandAll also chooses the nodes it loads.
    EXPECT_EQ(slct.Record(tree.GetFirst()->GetFirstChild())->TrWSlt, 1);

    // Read-only trees show no check boxes.
    slct.Bind(nullptr, true, 4, &masters);
    // The image is refreshed explicitly after binding again, since the node still carries the one
    // from the editable tree.
    slct.UpdateStateImage(tree.GetFirst());
    EXPECT_EQ(tree.GetFirst()->StateIndex(), 0);
}

} // namespace

// TEST_P only defines the tests; without an instantiation for this fixture none of them would run.
ZQ_DB_TEST_SUITE(TreeComposeTest);
