// The recalculation run over a small work on both back ends: which sheets each mode hands to
// which editor and in what order, the variables of the price sheets, the bar, the tree pass,
// the node states stored on the way, the linkage selection and a failing editor.
#include "../mainwindow/TreeWorkFixture.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/SheetDispatch.h"
#include "summaries/ReCalc.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// The bar and the texts as the dialog would show them.
struct Progress : IReCalcProgress
{
    std::vector<int> positions;
    QStringList messages;
    int pumps = 0;
    void SetMessage(const QString &text) override { messages << text; }
    void SetPosition(int position) override
    {
        if (positions.empty() || positions.back() != position)
            positions.push_back(position);
    }
    int Position() const override { return positions.empty() ? 0 : positions.back(); }
    void ProcessMessages() override { ++pumps; }
};

// What the hidden editors were asked to do.
struct EditorLog
{
    QStringList saved;     // sheet names, in order
    QStringList types;     // "name:type"
    QStringList priceVars; // "name:count:generation" of the price sheets' variable list
    QStringList prices;    // "name:plan date:prefecture"
    QString throwOn;
    bool allHidden = true;
    bool runningSeen = true;
    int modeSeen = -1;
};

class Editor : public ISheetEditor
{
public:
    Editor(EditorLog &log, const TSheetEditorContext &c, TDbZQ &db)
        : m_log(log)
        , m_c(c)
        , m_db(db)
    {
        m_log.allHidden = m_log.allHidden && c.Hidden && c.Tree && c.TreeNode && c.Vars;
        m_log.types << QStringLiteral("%1:%2").arg(c.Sheet->LsNam).arg(c.EditorType);
        m_log.modeSeen = c.RecalcMode;
        if (c.EditorType == 897)
            m_log.priceVars << QStringLiteral("%1:%2:%3")
                                   .arg(c.Sheet->LsNam)
                                   .arg(c.Vars->SheetVars->Count())
                                   .arg(c.Vars->SheetVars->Generation());
    }
    int ShowModal() override
    {
        ADD_FAILURE() << "a hidden editor was shown";
        return 0;
    }
    TEditorResult Result() const override { return {}; }
    void SaveData() override
    {
        m_log.runningSeen = m_log.runningSeen && m_db.ReCalcRunning && m_db.ReCalcMode != 0;
        if (m_c.Sheet->LsNam == m_log.throwOn)
            throw EZQError(U("保存できません。"));
        m_log.saved << m_c.Sheet->LsNam;
    }
    void RefreshUnitPrices(const QString &planYmd, const TFSekoChikuItem &area) override
    {
        m_log.prices << QStringLiteral("%1:%2:%3").arg(m_c.Sheet->LsNam, planYmd, area.KenCode);
    }

private:
    EditorLog &m_log;
    TSheetEditorContext m_c;
    TDbZQ &m_db;
};

class ReCalcTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        m_saved = GlobalSettings;
        for (int type : {1,   2,   3,   257, 258, 259, 513, 514, 515, 517, 769, 770,
                         771, 785, 801, 802, 803, 833, 849, 865, 881, 897, 1009})
            editors.Register(type, [this](const TSheetEditorContext &c) {
                return std::make_unique<Editor>(log, c, db);
            });
        BuildWork(work);
        // Price sheets under three parents, a unit-quantity sheet, a summary above them all.
        Sheet(work, 95, 9, 0x491000, "単位", 2);
        Sheet(work, 96, 9, 0x4A1000, "代価A", 3);
        Sheet(work, 100, 10, 0x4A1000, "代価B", 0);
        Sheet(work, 110, 11, 0x4A1000, "代価C", 0);
        Sheet(work, 70, 7, 0x4A1000, "代価D", 0);
        Sheet(work, 80, 8, 0x223000, "総括", 0);
        Sheet(work, 81, 8, 0x111000, "表紙", 1);
        SheetVariables(90, {"幅,2.5"});
    }
    void TearDown() override
    {
        GlobalSettings = m_saved;
        TreeWorkTest::TearDown();
    }
    void SheetVariables(qint32 sheet, std::initializer_list<const char *> vars)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({sheet}));
        t->ReadRecord();
        TXMLTag doc;
        TXMLNode *block =
            doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc"), QStringLiteral("%blvar")});
        for (const char *v : vars)
            doc.AddString(block, U(v), QStringLiteral("%clval"));
        t->Edit();
        t->SetXML(slwSUMLISTSANSIKI, &doc);
        t->Post();
    }
    // Flags 4 and 22 of every sheet row cleared, then Flag of Sheet set.
    void SheetFlags(std::initializer_list<std::pair<qint32, int>> set)
    {
        auto t = WorkTable<TTblSLW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            t->Edit();
            t->SetFlag(slfIncomplete, 0);
            t->SetFlag(slfEstimateAnswers, 0);
            for (const auto &[sheet, flag] : set)
                if (t->GetInteger(slwSUMLISTNO) == sheet)
                    t->SetFlag(flag, 1);
            t->Post();
        }
    }
    // The blank mark of the loaded sheets: only Sheet's.
    void BlankMarkOnly(qint32 sheet)
    {
        for (TVstNode *n = nodes.GetFirst(); n; n = n->GetNext())
            if (TTrObj *r = disp.Record(n); r && r->LsList)
                for (const auto &ls : *r->LsList)
                    ls->LsMrk = quint8(ls->LsNo == sheet ? (ls->LsMrk | 4) : (ls->LsMrk & ~4));
    }
    void TreeIncomplete(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetFlag(trfIncomplete, 1);
        t->Post();
    }
    void PageSet(qint32 sheet)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({sheet}));
        t->ReadRecord();
        TXMLTag doc;
        doc.WriteBool(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%bltpna")}), true,
                      QStringLiteral("%prnpgset"));
        t->Edit();
        t->SetXML(slwSUMLISTSANSIKI, &doc);
        t->Post();
    }
    // Picked-up sign of a tree row as the view holds it.
    void PickUp(qint32 no, int value) { disp.Record(Node(no))->TrISlt = quint8(value); }
    void Run(TVstNode *start, int mode, bool linkFlag = false)
    {
        TReCalcRun run(db, editors);
        run.Setup(&disp, start, mode, nullptr, linkFlag);
        run.Run(progress);
        EXPECT_FALSE(db.ReCalcRunning);
        EXPECT_EQ(db.ReCalcMode, 0);
    }
    qint32 TreeFlag(qint32 no, int flag)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return -1;
        t->ReadRecord();
        return t->GetFlag(flag);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TSheetEditorFactory editors;
    EditorLog log;
    Progress progress;
    TZQRegistry m_saved;
};

TEST_P(ReCalcTest, EachModeOpensItsSheetsInCalculationOrder)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    const struct
    {
        int mode;
        qint32 start; // 0: from the first node
        const char *saved;
    } cases[] = {
        // A node's own sheets before its children's (unit, general, price, tally), the
        // summary after all; the cover only in mode 11.
        {1, 0, "単位,計算A,代価A,集計,代価B,代価C,計算B,体積,代価D,総括"},
        {1, 9, "単位,計算A,代価A,集計,代価B,代価C"},
        {2, 0, "計算A,代価A,代価B,代価C,計算B,代価D"},
        {5, 0, "計算A"},
        {8, 0, "計算A,集計,計算B"},
        {9, 8, "代価A,代価B,代価C"},
        {10, 12, "体積"},
        {11, 8, "表紙,単位,計算A,代価A,集計,代価B,代価C,計算B,総括"},
        {0, 0, ""},
        {3, 0, ""},
        {4, 0, ""},
        {6, 10, ""},
        {7, 0, ""},
        {12, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        log = {};
        // Runs re-derive the marks: each case starts from its own.
        SheetFlags({{90, slfIncomplete}, {140, slfEstimateAnswers}}); // modes 2 and 5
        BlankMarkOnly(90);
        PageSet(130); // mode 11 skips it
        Run(c.start ? Node(c.start) : nullptr, c.mode);
        EXPECT_EQ(log.saved.join(u','), U(c.saved));
        EXPECT_TRUE(log.allHidden);
        EXPECT_TRUE(log.runningSeen);
        if (!log.saved.isEmpty()) {
            EXPECT_EQ(log.modeSeen, c.mode);
        }
    }
}

TEST_P(ReCalcTest, UnpickedNodesAndSheetsWithoutEditorAreLeftOut)
{
    editors = {};
    editors.Register(
        865, [this](const TSheetEditorContext &c) { return std::make_unique<Editor>(log, c, db); });
    ASSERT_NO_FATAL_FAILURE(Load());
    PickUp(14, 0);
    Run(nullptr, 1);
    EXPECT_EQ(log.saved, QStringList{U("計算A")});
    // Every sheet counts on the bar, the tree pass follows from 70.
    EXPECT_EQ(progress.positions.front(), 0);
    EXPECT_EQ(progress.positions[1], 7); // 1 of 10 sheets
    EXPECT_EQ(progress.positions.back(), 100);
    EXPECT_TRUE(progress.messages.contains(U("ツリー集計処理中")));
}

TEST_P(ReCalcTest, PriceSheetsGatherTheirParentsVariablesOncePerParent)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    Run(nullptr, 9);
    ASSERT_EQ(log.priceVars.size(), 4);
    const auto part = [&](int i, int field) { return log.priceVars[i].split(u':')[field]; };
    EXPECT_EQ(part(0, 1), U("0")); // 代価A under 護岸工: no general sheets there
    EXPECT_EQ(part(1, 1), U("1")); // 代価B under ブロック積: its 計算A's variable
    EXPECT_EQ(part(2, 1), U("1"));
    EXPECT_EQ(part(2, 2), part(1, 2)); // 代価C, same parent: not gathered again
    EXPECT_EQ(part(3, 1), U("0"));     // 代価D under 盛土工: emptied for the new parent
    EXPECT_EQ(log.prices.size(), 4);
}

TEST_P(ReCalcTest, TheBarRunsOverSheetsThenNodes)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    PickUp(10, 0);
    PickUp(11, 0);
    Run(Node(9), 9); // one price sheet (代価A), three nodes picked: 9 and itself again
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 70, 85, 100}));
    progress = {};
    Run(Node(9), 11); // the four sheets of 9, no tree pass
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_FALSE(progress.messages.contains(U("ツリー集計処理中")));
    progress = {};
    Run(Node(6), 1); // no sheets: only the tree pass moves the bar
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 85, 100}));
    progress = {};
    Run(Node(6), 11);
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 100}));
}

TEST_P(ReCalcTest, CollectionStoresNodeStates)
{
    // 天端2 (level 4, no list class, no sheets) under the quantity-class ブロック積.
    Row(work, 15, 4, 9, 2, "天端2");
    for (qint32 no : {9, 11, 15})
        ASSERT_NO_FATAL_FAILURE(TreeIncomplete(no));
    ASSERT_NO_FATAL_FAILURE(Load());
    TTrObj *item = disp.Record(Node(15));
    if (!item->LsList)
        item->LsList = std::make_unique<TLsObjOwnList>();
    nodes.Expand(Node(9), false);
    nodes.SetVisible(Node(11), false);
    Run(Node(9), 11);                          // no tree pass: what collection stored stays
    EXPECT_EQ(TreeFlag(15, trfIncomplete), 0); // the level-4 rule
    EXPECT_EQ(item->TrMrk & 4, 0);
    EXPECT_EQ(TreeFlag(11, trfIncomplete), 1);
    EXPECT_EQ(disp.Record(Node(11))->TrMrk & 4, 4);
    EXPECT_EQ(TreeFlag(9, trfStateExpanded), 1);
    EXPECT_EQ(TreeFlag(11, trfStateVisible), 0);
    EXPECT_EQ(TreeFlag(15, trfStateVisible), 1);
}

TEST_P(ReCalcTest, TheTreeShowsTheMarksTheRunStored)
{
    // 天端2 loads incomplete; the run clears its mark (the level-4 rule).
    Row(work, 15, 4, 9, 2, "天端2");
    ASSERT_NO_FATAL_FAILURE(TreeIncomplete(15));
    ASSERT_NO_FATAL_FAILURE(Load());
    TTrObj *item = disp.Record(Node(15));
    if (!item->LsList)
        item->LsList = std::make_unique<TLsObjOwnList>();
    const int before = Node(15)->StateIndex();
    ASSERT_EQ(before, disp.NodeImages(Node(15)).State);
    Run(Node(9), 1);
    EXPECT_EQ(item->TrMrk & 4, 0);
    EXPECT_NE(Node(15)->StateIndex(), before);
    for (qint32 no : {9, 11, 15})
        EXPECT_EQ(Node(no)->StateIndex(), disp.NodeImages(Node(no)).State) << no;
}

TEST_P(ReCalcTest, TheTreePassRunsOnTheDeepestCollectedNodes)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    PickUp(11, 0);
    Run(Node(9), 9);
    // 10 was passed first and cleared the marks above it, so 9 was not passed again.
    EXPECT_EQ(disp.Record(Node(10))->CalcMark, 1);
    for (qint32 no : {8, 9, 11})
        EXPECT_EQ(disp.Record(Node(no))->CalcMark, 0) << no;
}

TEST_P(ReCalcTest, ModeSixWalksUpToLevelThreeWithoutEditors)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    Run(Node(10), 6);
    EXPECT_TRUE(log.saved.isEmpty());
    // 10's own sheet and 9's sheets (its level-3 parent) are re-checked; the walk stops at 8.
    EXPECT_EQ(progress.messages.mid(0, 5),
              (QStringList{U("単位"), U("計算A"), U("代価A"), U("集計"), U("代価B")}));
    EXPECT_FALSE(progress.messages.contains(U("総括")));
}

TEST_P(ReCalcTest, LinkageSelectionPicksEveryNodeAndTurnsModeTwoIntoOne)
{
    {
        auto atw = WorkTable<TTblATW>(work);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atwRenkeiKubn, 1);
        atw->Post();
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.RenkeiTrSelect = true;
    GlobalSettings.RenkeiOnlySelect = false;
    PickUp(14, 0);
    Run(Node(8), 2, true);
    // Mode 1 then: every sheet of the subtree, the unpicked 石積 included.
    EXPECT_EQ(log.modeSeen, 1);
    EXPECT_TRUE(log.saved.contains(U("計算B")));
    EXPECT_TRUE(log.saved.contains(U("集計")));
    // Only the signs that the stored sheets' editors set again were cleared: the nodes of the
    // general calculation and price sheets and the general sheets' items. The 工種 with its
    // summary and the 体積 items keep theirs, in the view and in the table.
    for (qint32 no : {9, 10, 11, 14})
        EXPECT_EQ(disp.Record(Node(no))->TrISlt, 0) << no;
    for (qint32 no : {9, 10, 11})
        EXPECT_EQ(Field(no, trwSENTAKUSIGN), 0) << no;
    for (qint32 no : {8, 12, 13}) {
        EXPECT_EQ(disp.Record(Node(no))->TrISlt, 1) << no;
        EXPECT_EQ(Field(no, trwSENTAKUSIGN), 1) << no;
    }
    EXPECT_FALSE(db.ReCalcSelect);

    // Without an editor that sets the signs again, a linked run clears none of them.
    {
        TSheetEditorFactory none;
        for (qint32 no : {9, 10, 11})
            PickUp(no, 1);
        TReCalcRun run(db, none);
        run.Setup(&disp, Node(8), 2, nullptr, true);
        run.Run(progress);
        for (qint32 no : {8, 9, 10, 11, 12, 13})
            EXPECT_EQ(disp.Record(Node(no))->TrISlt, 1) << no;
    }

    // Mode 4 becomes mode 3: every sheet of the subtree is re-checked, none opened; without the
    // flag mode 4 does nothing.
    for (const bool link : {true, false}) {
        log = {};
        progress = {};
        Run(Node(12), 4, link);
        EXPECT_TRUE(log.saved.isEmpty());
        EXPECT_EQ(progress.messages.contains(U("体積")), link);
    }

    // Without the flag, or with the only-selected option, nothing changes hands.
    for (const bool onlySelect : {false, true}) {
        log = {};
        GlobalSettings.RenkeiOnlySelect = onlySelect;
        PickUp(9, 1);
        Run(Node(9), 2, !onlySelect ? false : true);
        EXPECT_EQ(log.modeSeen, 2);
        EXPECT_EQ(disp.Record(Node(9))->TrISlt, 1);
    }
}

TEST_P(ReCalcTest, AFailingEditorEndsTheRunWithTheFlagsReset)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    log.throwOn = U("代価A");
    TReCalcRun run(db, editors);
    run.Setup(&disp, Node(9), 1, nullptr, true);
    EXPECT_TRUE(db.ReCalcSelect);
    EXPECT_THROW(run.Run(progress), EZQError);
    EXPECT_FALSE(db.ReCalcRunning);
    EXPECT_EQ(db.ReCalcMode, 0);
    EXPECT_EQ(log.saved, (QStringList{U("単位"), U("計算A")}));
    EXPECT_FALSE(progress.messages.contains(U("ツリー集計処理中")));
    // Nodes collected keep their mark: no tree pass ran.
    EXPECT_EQ(disp.Record(Node(9))->CalcMark, 1);
}

ZQ_DB_TEST_SUITE(ReCalcTest);

TEST(ReCalcEditorType, CoversAndOriginalSummaryOnlyInModeEleven)
{
    const struct
    {
        int kind;
        int mode;
        int type;
    } cases[] = {
        {0x111000, 1, 0},     {0x111000, 11, 1},  {0x112000, 11, 2},  {0x221000, 1, 0},
        {0x221000, 11, 257},  {0x222000, 1, 258}, {0x113000, 1, 3},   {0x4A1000, 9, 897},
        {0x4F1000, 10, 1009}, {0x114000, 11, 0},  {0x431000, 1, 865}, {0x330000, 1, 517},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReCalcEditorType(c.kind, c.mode), c.type)
            << std::hex << c.kind << std::dec << " mode " << c.mode;
}

} // namespace
