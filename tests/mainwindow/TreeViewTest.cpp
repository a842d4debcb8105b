// The work-breakdown tree and the sheet list on a work without a window: loading, images and
// captions, saved state and marks, the picked-up sign and display, the maintenance after
// edits, and the list's fill, order and command tests.
#include "ControllerFixture.h"

#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"

using namespace zq;
using namespace zqtest;

namespace {

// What the recalculation window would run.
struct RecalcRecorder : IRecalcRunner
{
    QStringList runs;
    TVstDisp *disp = nullptr;
    bool RunRecalc(TVstNode *node, int mode, bool autoSelect) override
    {
        runs << QStringLiteral("%1:%2:%3").arg(disp->Record(node)->TrNo).arg(mode).arg(autoSelect);
        return true;
    }
};

std::unique_ptr<TTrObj> Obj(qint16 level, int group = 0, quint8 picked = 1)
{
    auto r = NewTrObj(level);
    r->TrGrp = group;
    r->TrISlt = picked;
    return r;
}

TEST(TreeView, NodeImagesFollowLevelGroupLockAndPickUp)
{
    struct C
    {
        int level, group;
        bool sryInp, lock;
        int picked;
        int marks;
        int sheets; // 1 price, 2 unit, 3 both
        bool daika;
        int image, state, overlay;
    } cases[] = {
        {5, 0, true, false, 1, 0, 0, false, 49, 1, -1},
        {5, 0, true, false, 0, 0, 0, false, 50, 1, -1},
        {5, 0, true, true, 0, 0, 0, false, 51, 1, -1},
        {-1, 0, true, false, 0, 4, 0, false, 0, 1, -1},  // the design node gets no +1
        {4, 0, false, false, 0, 4, 0, false, 19, 1, -1}, // blank shown only when picked up
        {4, 0, false, false, 1, 7, 0, false, 18, 8, -1},
        {4, 0x60000, true, false, 1, 0, 1, false, 27, 1, 39},
        {3, 0x30000, true, false, 1, 0, 2, false, 12, 1, 41},
        {4, 0x40000, true, false, 0, 0, 3, true, 22, 1, 48},
        {2, 0, true, false, 1, 0, 3, false, 6, 1, 42},
    };
    for (const C &c : cases) {
        auto r = Obj(qint16(c.level), c.group, quint8(c.picked));
        r->TrSryInp = c.sryInp;
        r->TrLock = c.lock;
        r->TrMrk = quint8(c.marks);
        r->TrDaikaMrk = c.daika;
        if (c.sheets & 1)
            AddLsObj(*r, 0x4A1000);
        if (c.sheets & 2)
            AddLsObj(*r, 0x491000);
        const TTrNodeImages images = GetTrNodeImages(r.get(), false);
        EXPECT_EQ(images.Index, c.image) << c.level << " " << c.group;
        EXPECT_EQ(images.State, c.state) << c.level << " " << c.marks;
        EXPECT_EQ(images.Overlay, c.overlay) << c.level << " " << c.sheets;
    }
    auto r = Obj(0);
    r->TrNam = QStringLiteral("河川");
    r->TrKika = QStringLiteral("　");
    r->TrHonFutai = 12;
    EXPECT_EQ(GetTrNodeCaption(r.get(), true), QStringLiteral("河川 (附帯工事費)"));
    EXPECT_EQ(GetTrNodeCaption(r.get(), false), QStringLiteral("河川"));
    r->TrLvl = 5;
    r->TrKika = QStringLiteral("D13");
    EXPECT_EQ(GetTrNodeCaption(r.get(), false), QStringLiteral("河川／D13"));
    r->TrLvl = 3;
    EXPECT_EQ(GetTrNodeCaption(r.get(), true), QStringLiteral("河川（D13）"));
    EXPECT_EQ(GetTrNodeCaption(nullptr, true), QString());
}

TEST(TreeView, CopyNamesSearchAndParentRecalcWithoutADatabase)
{
    TDbZQ db;
    TVstNodes nodes;
    TVstDisp disp(nodes, db);
    TVstNode *top = disp.InsertNode(nullptr, 4, Obj(3));
    const auto item = [&](const char *name, bool input, int picked) {
        auto r = Obj(4, 0, quint8(picked));
        r->TrNam = QString::fromUtf8(name);
        r->TrSryInp = input;
        return disp.InsertNode(top, 4, std::move(r));
    };
    TVstNode *a = item("ｶﾞｰﾄﾞ", true, 1);
    TVstNode *b = item("X～コピー", true, 1);
    TVstNode *c = item("X", true, 1);
    disp.MakeCopyName(c, true);
    EXPECT_EQ(disp.Record(c)->TrNam, QStringLiteral("X～コピー(2)"));
    EXPECT_EQ(c->Text(), QStringLiteral("X～コピー(2)"));
    // Full-width katakana finds the half-width caption, but not while the node is hidden.
    EXPECT_EQ(disp.FindNode(top, QStringLiteral("ガード"), true, true), a);
    EXPECT_EQ(disp.FindNode(top, QStringLiteral("ガード"), true, false), nullptr);
    nodes.SetVisible(a, false);
    EXPECT_EQ(disp.FindNode(top, QStringLiteral("ガード"), true, true), nullptr);
    // Parent recalculation: all siblings alike → no; one differs → yes; not picked up → yes.
    EXPECT_FALSE(disp.NeedsParentRecalc(b));
    disp.Record(a)->TrSryInp = false;
    EXPECT_TRUE(disp.NeedsParentRecalc(b));
    disp.Record(b)->TrISlt = 0;
    EXPECT_TRUE(disp.NeedsParentRecalc(b));
    EXPECT_FALSE(disp.NeedsParentRecalc(top));
    TVstNode *lone = disp.InsertNode(nullptr, 4, Obj(3));
    EXPECT_TRUE(disp.NeedsParentRecalc(disp.InsertNode(lone, 4, Obj(4))));
    // Freed nodes take their records with them.
    nodes.Clear();
    EXPECT_EQ(disp.Record(a), nullptr);
}

class TreeViewTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        auto atw = WorkTable<TTblATW>(db);
        atw->Append();
        atw->SetString(atwKojiCode, QStringLiteral("T"));
        atw->SetString(2, QStringLiteral("河川改修"));
        TXMLTag doc;
        doc.ForceRoot();
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
        disp.LinkListView(&list);
        list.LinkTree(&disp);
        recorder.disp = &disp;
        disp.SetRecalcRunner(&recorder);
    }
    // A tree row: level, parent, order, name; picked up, expanded and shown unless told.
    void Row(qint32 no, qint16 level, qint32 parent, qint32 order, const char *name,
             const char *flag = "000001100", int group = 0, int del = 0, int picked = 1)
    {
        AddTreeRow(db, no, level, parent);
        auto t = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetInteger(trwTREEORDER, order);
        t->SetInteger(trwDELCOUNT, del);
        t->SetSmallint(trwSENTAKUSIGN, qint16(picked));
        t->SetString(trwMSYONAME, QString::fromUtf8(name));
        t->SetString(trwFLAG, QString::fromLatin1(flag).leftJustified(24, u'0'));
        t->SetString(trwLISTKUBN, SheetGroupCode(group));
        t->Post();
    }
    void SheetRow(qint32 no, qint32 treeNo, int kind, const char *name, int del = 0)
    {
        AddSheet(db, no, treeNo, kind);
        auto t = WorkTable<TTblSLW>(db);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(slwLISTNAME, QString::fromUtf8(name));
        t->SetInteger(slwDELCOUNT, del);
        t->Post();
    }
    // The fixture work: orders out of step with the numbers, a deleted row with its sheet, a
    // 種別 stored two levels below its 工事区分, a hidden and collapsed 工種, a general 種別
    // with two general sheets and its items.
    void BuildWork()
    {
        Row(1, 0, 0, 0, "河川");
        Row(2, 1, 1, 1, "護岸工事");
        Row(3, 1, 1, 0, "築堤工事");
        Row(4, 2, 3, 0, "削除済", "000001100", 0, 3);
        SheetRow(40, 4, 0x112000, "中表紙");
        Row(7, 3, 3, 0, "盛土");
        Row(8, 2, 2, 0, "護岸工", "000000000");
        Row(9, 3, 8, 0, "ブロック積", "000001100", 0x30000);
        Row(10, 4, 9, 0, "基礎", "000001100", 0, 0, 0);
        Row(11, 4, 9, 1, "天端", "000001100");
        SheetRow(90, 9, 0x431000, "計算A");
        SheetRow(91, 9, 0x431000, "計算B");
        SheetRow(92, 9, 0x112000, "中表紙");
        SheetRow(93, 9, 0x330000, "集計");
        SheetRow(110, 11, 0x4A1000, "代価");
        SheetRow(111, 11, 0x441000, "体積");
        // Item 11 has a row with content in 計算A only; item 10 rows in both.
        for (auto [no, sheet, item, content] :
             {std::tuple{1, 90, 11, 1}, {2, 90, 10, 1}, {3, 91, 10, 0}}) {
            AddCalcRow(db, no, sheet, item);
            auto t = WorkTable<TTblCLW>(db);
            ASSERT_TRUE(t->FindKey({no}));
            t->ReadRecord();
            t->Edit();
            t->SetSmallint(clwSENTAKUSIGN, 1);
            t->SetFlag(21, content);
            t->Post();
        }
    }
    QStringList Dump() const
    {
        QStringList out;
        for (TVstNode *n = nodes.GetFirst(); n; n = n->GetNext())
            out << QString(n->GetLevel() * 2, u' ') + n->Text() +
                       QStringLiteral(" %1/%2").arg(n->ImageIndex()).arg(n->StateIndex()) +
                       (n->Visible() ? QString() : QStringLiteral(" hidden")) +
                       (n->Expanded() ? QStringLiteral(" +") : QString());
        return out;
    }
    QStringList ListTexts() const
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.Caption(i) + QStringLiteral(" %1").arg(list.ImageIndex(i));
        return out;
    }
    QString FlagText(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(db);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetString(trwFLAG);
    }
    TVstNode *Node(qint32 no) { return disp.FindNodeByTreeNo(no); }

    TDbZQ db;
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TLsvDisp list;
    RecalcRecorder recorder;
};

TEST_P(TreeViewTest, FixtureWorkLoadsWithItsShapeOrdersAndStates)
{
    BuildWork();
    SheetRow(12, 1, 0x999000, "謎の表");
    ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    // The unknown sheet kind is reported, and loading goes on.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("河川の謎の表が認識出来ません。")));
    EXPECT_EQ(Dump(), (QStringList{
                          QStringLiteral("河川改修（第０回） 0/1 +"),
                          QStringLiteral("  河川 0/1 +"),
                          QStringLiteral("    築堤工事 3/1 +"),
                          QStringLiteral("      盛土 9/1 +"),
                          QStringLiteral("    護岸工事 3/1 +"),
                          QStringLiteral("      護岸工 6/1 hidden"),
                          QStringLiteral("        ブロック積 12/1 +"),
                          QStringLiteral("          基礎 19/1 +"),
                          QStringLiteral("          天端 18/1 +"),
                      }));
    // Sheets in their order; the price sheet's overlay.
    EXPECT_EQ(disp.Record(Node(9))->LsList->Count(), 4);
    EXPECT_EQ(disp.NodeImages(Node(11)).Overlay, 39);
    // The design node shows its own sheets; a level-4 item its own and then its parent's
    // general sheets, not done where its row is missing or empty.
    list.ShowNodeSheets(Node(11));
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("代価 60"),
                                        QStringLiteral("体積 %1").arg(SheetKindImage(0x441000)),
                                        QStringLiteral("計算A 36"), QStringLiteral("計算B 38")}));
    list.ShowNodeSheets(Node(10));
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("計算A 36"), QStringLiteral("計算B 38")}));
}

TEST_P(TreeViewTest, SavedStateAndMarksWriteExactlyTheirRows)
{
    BuildWork();
    ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    QMap<qint32, QString> before;
    for (qint32 no : {1, 2, 3, 7, 8, 9, 10, 11})
        before[no] = FlagText(no);
    nodes.SetExpanded(Node(8), true);
    nodes.SetVisible(Node(7), false);
    db.OpenWorkTables();
    disp.SaveTreeState(*db.TblTRW);
    db.CloseWorkTables();
    for (auto it = before.begin(); it != before.end(); ++it) {
        QString expected = it.value();
        if (it.key() == 8)
            expected.replace(5, 1, u'1');
        if (it.key() == 7)
            expected.replace(6, 1, u'0');
        // A written flag text is padded to its column: untouched rows keep their short text.
        const QString now = FlagText(it.key());
        EXPECT_EQ(now.left(24), expected) << it.key();
        EXPECT_EQ(now.size() > 24, it.key() == 7 || it.key() == 8) << it.key();
    }
    // Marks of the first selected node: positions 3 and 4 of its row only.
    disp.SelectNode(Node(3));
    disp.Record(Node(3))->TrMrk = 2 | 4;
    disp.StoreNodeMarks();
    EXPECT_EQ(FlagText(3).mid(2, 3), QStringLiteral("010"));
    EXPECT_EQ(FlagText(2), before[2]);
    // Reloading gives the saved states back.
    ASSERT_TRUE(db.OpenDesignTree(disp, false));
    EXPECT_TRUE(Node(8)->Expanded());
    EXPECT_FALSE(Node(7)->Visible());
    EXPECT_EQ(disp.Record(Node(3))->TrMrk & 3, 2);
}

TEST_P(TreeViewTest, PickUpSignFollowsAncestorsSubtreesAndGeneralRows)
{
    BuildWork();
    ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    // Picking up item 10 marks its general rows; dropping 11 leaves 10's rows alone.
    disp.SetPickUp(Node(10), 1);
    EXPECT_EQ(disp.Record(Node(10))->TrISlt, 1);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwSENTAKUSIGN)),
              (QMap<qint32, qint32>{{1, 1}, {2, 1}, {3, 1}}));
    disp.SetPickUp(Node(11), 0);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwSENTAKUSIGN)),
              (QMap<qint32, qint32>{{1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ((ColumnOf<TTblTRW>(db, trwTREENO, trwSENTAKUSIGN))[11], 0);
    EXPECT_EQ(Node(11)->ImageIndex(), 19);
    // Picked-up-only display: below the node, never the node itself.
    disp.PickUpDisp(1, Node(9));
    EXPECT_TRUE(Node(9)->Visible());
    EXPECT_FALSE(Node(11)->Visible());
    EXPECT_TRUE(Node(10)->Visible());
    EXPECT_TRUE(disp.IsPickUpFiltered(4));
    disp.PickUpDisp(0, Node(9));
    EXPECT_TRUE(Node(11)->Visible());
    // An updated standard node is never dropped; the toggle refuses it with a warning.
    {
        auto t = WorkTable<TTblTRW>(db);
        ASSERT_TRUE(t->FindKey({7}));
        t->ReadRecord();
        t->Edit();
        t->SetFlag(trfLockKept, 1);
        t->Post();
    }
    disp.SetPickUp(Node(7), 0);
    EXPECT_EQ(disp.Record(Node(7))->TrISlt, 1);
    nodes.SelectNodes({Node(7)}, true, false);
    EXPECT_FALSE(disp.PrepareSelectToggle());
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("\"盛土\"は更新された標準体系のため非選択にすることは出来ません。"));
    // Toggling 工種 8 off asks once, drops its subtree and recalculates its parent with mode 2.
    nodes.SelectNodes({Node(8)}, true, false);
    script->answers.push_back(MsgAnswer::Yes);
    ASSERT_TRUE(disp.PrepareSelectToggle());
    disp.ToggleSelectSign();
    EXPECT_EQ(disp.Record(Node(9))->TrISlt, 0);
    EXPECT_EQ(recorder.runs, QStringList{QStringLiteral("2:2:1")});
}

TEST_P(TreeViewTest, MaintenanceStoresPositionsMarksAndChoosesTheRecalculation)
{
    BuildWork();
    ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    // 盛土 moves from 築堤工事 to the end of 護岸工事; only moved rows are written.
    Node(7)->MoveTo(Node(2), amAddChildLast);
    db.OpenWorkTables();
    disp.StoreChildPositions(Node(2), *db.TblTRW);
    disp.StoreChildPositions(Node(3), *db.TblTRW);
    db.CloseWorkTables();
    EXPECT_EQ((ColumnOf<TTblTRW>(db, trwTREENO, trwPARENTNO))[7], 2);
    EXPECT_EQ((ColumnOf<TTblTRW>(db, trwTREENO, trwTREEORDER))[7], 1);
    // The empty 築堤工事 is blank now, and so is 河川 above it.
    disp.UpdateParentFlags(TVstDisp::HandleOf(Node(3)));
    EXPECT_TRUE(disp.Record(Node(3))->TrMrk & 4);
    EXPECT_TRUE(disp.Record(Node(1))->TrMrk & 4);
    EXPECT_EQ(FlagText(3)[4], u'1');
    EXPECT_EQ(Node(3)->StateIndex(), 5);
    // The recalculation runs by mode; 7 and summaries do nothing.
    for (int mode : {1, 2, 5, 6, 8, 9, 7, 0, 11})
        disp.RecalcAfterEdit(Node(9), mode, nullptr);
    EXPECT_EQ(recorder.runs, (QStringList{QStringLiteral("9:1:1"), QStringLiteral("9:2:1"),
                                          QStringLiteral("9:5:1"), QStringLiteral("9:6:0"),
                                          QStringLiteral("9:8:0"), QStringLiteral("9:9:0")}));
    TTrObj &general = *disp.Record(Node(9));
    TLsObj *tally = (*general.LsList)[3];
    tally->LsMrk = 4;
    TLsObj summary;
    summary.LsTyp = 0x223000;
    db.Modified = false;
    disp.RecalcAfterEdit(Node(9), 10, &summary);
    EXPECT_FALSE(db.Modified);
    EXPECT_TRUE(tally->LsMrk & 4);
    // A common calculation sheet re-totals with the node's tally, whose general sheets are
    // complete.
    TLsObj *common = AddLsObj(general, 0x113000);
    disp.RecalcAfterEdit(Node(9), 10, common);
    EXPECT_TRUE(db.Modified);
    EXPECT_FALSE(tally->LsMrk & 4);
}

TEST_P(TreeViewTest, SheetListOrderSelectionAndCommands)
{
    BuildWork();
    ASSERT_TRUE(db.OpenDesignTree(disp, false)) << Shown();
    TTrObj &general = *disp.Record(Node(9));
    AddLsObj(general, 0x491000)->LsOrder = 0;
    list.SaveSheetOrder(Node(9), false);
    QStringList kinds;
    for (int i = 0; i < general.LsList->Count(); ++i)
        kinds << QString::number((*general.LsList)[i]->LsTyp, 16);
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("112000"), QStringLiteral("491000"),
                                  QStringLiteral("330000"), QStringLiteral("431000"),
                                  QStringLiteral("431000")}));
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwSUMLISTORDER)),
              (QMap<qint32, qint32>{
                  {40, 40}, {90, 3}, {91, 4}, {92, 0}, {93, 2}, {110, 110}, {111, 111}}));
    // The selection stays when the same node is shown again, and goes for another node.
    list.ShowNodeSheets(Node(11));
    list.SelectItem(2);
    list.ShowNodeSheets(Node(11));
    EXPECT_EQ(list.SelectedCount(), 1);
    EXPECT_TRUE(list.Item(2).Selected);
    // A general sheet with a price sheet allows nothing; a price sheet is copied, not cut.
    list.SetSelected(0, true);
    for (int command = 0; command <= 5; ++command)
        EXPECT_FALSE(list.SelectionAllows(command)) << command;
    list.SelectItem(0);
    EXPECT_TRUE(list.SelectionAllows(2));
    EXPECT_FALSE(list.SelectionAllows(1));
    EXPECT_FALSE(list.SelectionAllows(3));
    EXPECT_TRUE(list.CanCopy());
    EXPECT_FALSE(list.CanCut());
    EXPECT_EQ(list.MapNodeForSheet(Node(11), list.Sheet(2)), Node(9));
    EXPECT_EQ(list.MapNodeForSheet(Node(11), list.Sheet(0)), Node(11));
    list.ShowNodeSheets(Node(9));
    EXPECT_EQ(list.SelectedCount(), 0);
}

ZQ_DB_TEST_SUITE(TreeViewTest);

} // namespace
