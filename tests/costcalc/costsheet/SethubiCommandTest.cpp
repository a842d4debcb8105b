// The cost build-up sheet's commands without its window: 代価表 made for a 細別, its tree and
// material nodes following the design's tree and 代価表, materials added and copied through the
// unit-price sheet, picked-up signs, the material switches and the recalculation of a branch.
#include "SethubiFixture.h"
#include "TreeMasterRows.h"
#include "calcsheets/MarumeLs.h"
#include "costcalc/productivity/STModule.h"
#include "database/DbTblTool.h"
#include "database/SampleMasters.h"
#include "database/TreeMaster.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/MarumeMs.h"

namespace zqtest {

namespace {

// SetUp builds the chain root, 改良 (number 2), 土工 (3) and 掘削工 (4) in the main tree, and the tests
// hang their 細別 below it before or after loading the sheet. Mind the argument order: Node takes
// the number and then the level, SheetNodeOf the level and then the number, so Node(l3, 5, 4, ...)
// is found again as SheetNodeOf(4, 5).
class SethubiCommandTest : public SethubiSheetTest
{
protected:
    void SetUp() override
    {
        // Has to come first, since the database, the dispatcher and the root used below belong to
        // the base fixture.
        SethubiSheetTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        disp.SetRecalcRunner(&recalc);
        l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    }
    // Names of the direct children in tree order. Hidden nodes stay in the list with a suffix, so
    // a test can tell a hidden node from one that was not added.
    static QStringList Children(TVstNode *node)
    {
        QStringList out;
        for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
            out << GetTrObj(c)->TrNam + (c->Visible() ? QString() : u"(hidden)"_s);
        return out;
    }
    // Keeps the recalculations the commands ask for as text in runs, so a test can check where
    // each one started and how many there were.
    FakeRecalc recalc;
    // The 種別 掘削工 in the main tree, not its node in the sheet. Its number is 4 although its level
    // is 3.
    TVstNode *l3 = nullptr;
};

} // namespace

TEST_P(SethubiCommandTest, ItemWithoutPriceSheetGetsOneWithItsRootRowOnce)
{
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s);
    auto s = Load();
    FakeHost host;
    s->Host = &host;
    TLsObj *sheet = s->EnsureCostSheet(s->SheetNodeOf(4, 5));
    ASSERT_NE(sheet, nullptr);
    // A second call must find the first sheet again. The count of one and the two host calls below
    // cover both calls together, so the repeat neither adds a sheet nor reports anything.
    EXPECT_EQ(s->EnsureCostSheet(s->SheetNodeOf(4, 5)), sheet);
    EXPECT_EQ(TSethubiSheet::CountSheetsOfType(item, kPriceSheetType), 1);
    EXPECT_EQ(PriceRows(*sheet), QStringList{u"root"_s});
    EXPECT_EQ(host.calls, (QStringList{u"added 5 %1"_s.arg(sheet->LsNam), u"changed 5 "_s}));
    auto t = WorkTable<TTblTLW>(db);
    t->SelectIndex(1);
    // Narrows the index to the rows of the new sheet, so First lands on its root row. ReadRecord
    // then has to load that row before any field is read.
    t->SetRange({sheet->LsNo}, {sheet->LsNo});
    t->First();
    t->ReadRecord();
    TXMLTag doc;
    doc.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {u"%blcalc"_s});
    // "1" in the 代価表's input rounding, three decimals unless the sheet says otherwise.
    EXPECT_EQ(doc.ReadString(calc, u"%per"_s), u"1.000"_s);
    EXPECT_EQ(doc.ReadString(calc, u"%ans"_s), u"1.000"_s);
    EXPECT_EQ(t->GetFlag(rfIncomplete), 1) << "no material yet";
    EXPECT_TRUE(t->GetFlagBoolean(rfCounted));
    EXPECT_TRUE(t->GetFlagBoolean(kMaterialLinkFlag));
    // Upper levels get none.
    EXPECT_EQ(s->EnsureCostSheet(s->SheetNodeOf(3, 4)), nullptr);
}

TEST_P(SethubiCommandTest, BranchFollowsTheMainTree)
{
    TVstNode *first = Node(l3, 5, 4, u"掘削"_s);
    auto s = Load();
    s->MaterialsShown = true;
    // The main window adds a 種別 before 掘削工 with a 細別 that has materials, one hidden 細別,
    // and a 細別 after 掘削.
    TVstNode *l2 = l3->GetParent();
    // Built by hand because the new 種別 has to stand before 掘削工. A merge that merely appended new
    // nodes would then give the wrong order.
    auto kind = NewTrObj(3);
    kind->TrNo = 10;
    kind->TrNam = u"盛土工"_s;
    kind->TrISlt = 1;
    // The tree takes over the object, so kind must not be used after this call; the returned node
    // is used instead.
    TVstNode *added = disp.InsertNode(l3, amInsertBefore, std::move(kind));
    TVstNode *filled = Node(added, 11, 4, u"路体盛土"_s);
    TLsObj &p = Sheet(filled, skPriceBreakdown);
    MaterialRow(p, {20, 0, QString(), QString()});
    MaterialRow(p, {21, 6, u"土砂"_s, QString()});
    // Not picked up, so its node has to come into the sheet hidden although the materials are
    // shown.
    MaterialRow(p, {22, 6, u"未選択"_s, QString(), QString(), 0, 0});
    main.SetVisible(Node(added, 12, 4, u"路床盛土"_s), false);
    Node(l3, 13, 4, u"積込"_s);
    ASSERT_NE(first, nullptr);

    // Only the children of the node given are compared; new nodes come with their subtrees.
    EXPECT_EQ(s->SyncBranch(nullptr), nullptr);
    FakeHost host;
    s->Host = &host;
    // Works on the children of 土工, so 盛土工 comes in with its 細別 and materials, while 積込 below the
    // already known 掘削工 is left out until that node is given itself. The node added is returned
    // and selected.
    TVstNode *n = s->SyncBranch(s->SheetNodeOf(2, 3));
    // Over the main branch's nodes, stepped per node merged.
    EXPECT_EQ(host.progress, (QStringList{u"処理中 6++++"_s, u"hidden"_s}));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(GetTrObj(n)->TrNo, 10);
    EXPECT_EQ(s->Tree.GetFirstSelected(), n);
    EXPECT_EQ(Children(s->SheetNodeOf(2, 3)), (QStringList{u"盛土工"_s, u"掘削工"_s}));
    EXPECT_EQ(Children(n), (QStringList{u"路体盛土"_s, u"路床盛土(hidden)"_s}));
    // Materials shown by their picked-up signs.
    EXPECT_EQ(Children(s->SheetNodeOf(4, 11)), (QStringList{u"土砂"_s, u"未選択(hidden)"_s}));
    EXPECT_EQ(Children(s->SheetNodeOf(3, 4)), QStringList{u"掘削"_s});
    EXPECT_EQ(GetTrObj(s->SyncBranch(s->SheetNodeOf(3, 4)))->TrNam, u"積込"_s);
    EXPECT_EQ(Children(s->SheetNodeOf(3, 4)), (QStringList{u"掘削"_s, u"積込"_s}));
    // Nothing new: nothing added.
    EXPECT_EQ(s->SyncBranch(s->SheetNodeOf(2, 3)), nullptr);
    // Eleven nodes: the root, 改良, 土工, two 種別, four 細別 and two materials, the hidden ones included.
    EXPECT_EQ(s->Tree.GetTotalCount(), 11);
}

TEST_P(SethubiCommandTest, MaterialNodesFollowTheirPriceSheet)
{
    // The root row takes number 1, so 軽油 is row 2 and 火薬 row 3. Material nodes in the sheet are
    // looked up by these row numbers.
    TLsObj &p = PriceSheet(Node(l3, 5, 4, u"掘削"_s), 1, {u"軽油"_s, u"火薬"_s});
    EditRow<TTblTLW>(3, [](TTblTLW &t) { t.SetFlagBoolean(kMaterialLinkFlag, true); });
    auto s = Load();
    TVstNode *item = s->SheetNodeOf(4, 5);
    EXPECT_TRUE(GetTrObj(s->SheetNodeOf(kMaterialLevel, 3))->TrSekMrk);
    // A row added at the top, and one renamed and unlinked, outside the sheet.
    MaterialRow(p, {4, 6, u"砂"_s, QString()});
    // The row was written last but gets order 0, so its node must come out ahead of the existing
    // ones; the nodes follow the order field and not the row number.
    EditRow<TTblTLW>(4, [](TTblTLW &t) { t.SetInteger(tlwTANSLISTORDER, 0); });
    EditRow<TTblTLW>(3, [](TTblTLW &t) {
        t.SetString(tlwTANSLISTNAME, u"ダイナマイト"_s);
        t.SetFlagBoolean(kMaterialLinkFlag, false);
    });
    // Adds the nodes that are lacking and leaves the known ones as they are, which is why 火薬 still
    // has its old name below. Changed names and links need RefreshMaterialNodes.
    TVstNode *added = s->SyncMaterialNodes(item);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(GetTrObj(added)->TrNo, 4);
    EXPECT_EQ(Children(item), (QStringList{u"砂"_s, u"軽油"_s, u"火薬"_s}));
    {
        // The refresh is called with the work tables already open. The guard closes them when the
        // block is left, whatever happens inside it.
        db.OpenWorkTables();
        const auto close = qScopeGuard([this] { db.CloseWorkTables(); });
        s->RefreshMaterialNodes(item);
    }
    const TTrObj &renamed = *GetTrObj(s->SheetNodeOf(kMaterialLevel, 3));
    EXPECT_EQ(renamed.TrNam, u"ダイナマイト"_s);
    EXPECT_FALSE(renamed.TrSekMrk);
    // One object for each of the three materials; refreshing must not add a second one for a row
    // already known.
    EXPECT_EQ(s->L6TrObjs().size(), 3u);
    EXPECT_EQ(s->SyncMaterialNodes(s->SheetNodeOf(3, 4)), nullptr) << "only a 細別 has materials";
}

TEST_P(SethubiCommandTest, MaterialsAddedAndCopiedThroughThePriceSheet)
{
    MessageScript script;
    // Pasted items are named and priced from the masters.
    ASSERT_GT(LoadSampleMasters(db, QStringLiteral(ZQ_SOURCE_DIR "/data/masters")), 0);
    TVstNode *a = Node(l3, 5, 4, u"掘削"_s);
    TVstNode *b = Node(l3, 6, 4, u"積込"_s);
    auto s = Load();
    s->MaterialsShown = true;
    // The command takes the material to add from LastZryObj and not from an argument, so the
    // object has to be filled before the call.
    s->LastZryObj.Code = u"Z100"_s;
    s->LastZryObj.Name = u"鉄筋"_s;
    s->LastZryObj.Tani = u"t"_s;
    // The 細別 has no 代価表 yet, so adding the material first makes one with its root row and then
    // puts the material below it.
    s->AddMaterialRow(s->SheetNodeOf(4, 5));
    TLsObj *pa = nullptr;
    ASSERT_EQ(TSethubiSheet::CountSheetsOfType(a, kPriceSheetType, &pa), 1);
    EXPECT_EQ(PriceRows(*pa), (QStringList{u"root"_s, u"6:鉄筋"_s}));
    TVstNode *rebar = s->SheetNodeOf(4, 5)->GetFirstChild();
    ASSERT_NE(rebar, nullptr);
    EXPECT_EQ(GetTrObj(rebar)->TrCode, u"Z100"_s);
    EXPECT_EQ(s->Tree.GetFirstSelected(), rebar);
    // The sheet's row names start with "4:" for a 細別 and "5:" for a material.
    EXPECT_EQ(RowNames(*s).filter(u"5:"_s), QStringList{u"5:鉄筋"_s});
    // The picked-up material was recalculated from its 細別.
    EXPECT_EQ(recalc.runs, QStringList{u"5 1 0"_s});

    // Copied to the other 細別 (which gets its 代価表), and right below itself.
    s->CopyMaterialRow(rebar, s->SheetNodeOf(4, 6), false);
    TLsObj *pb = nullptr;
    ASSERT_EQ(TSethubiSheet::CountSheetsOfType(b, kPriceSheetType, &pb), 1);
    EXPECT_EQ(PriceRows(*pb), (QStringList{u"root"_s, u"6:鉄筋"_s}));
    EXPECT_EQ(Children(s->SheetNodeOf(4, 6)), QStringList{u"鉄筋"_s});
    // With true the copy goes in beside the target instead of into it. 掘削 then has two materials,
    // its 代価表 three rows with the root, and the sheet three material rows, since 積込 holds one as
    // well.
    s->CopyMaterialRow(rebar, rebar, true);
    EXPECT_EQ(Children(s->SheetNodeOf(4, 5)).size(), 2);
    EXPECT_EQ(PriceRows(*pa).size(), 3);
    EXPECT_EQ(RowNames(*s).filter(u"5:"_s).size(), 3);
    EXPECT_TRUE(s->Modified);
}

TEST_P(SethubiCommandTest, PickingUpMaterialsAndItems)
{
    MessageScript script;
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s);
    TVstNode *other = Node(l3, 6, 4, u"積込"_s);
    TLsObj &p = PriceSheet(item, 1, {u"軽油"_s});
    MaterialRow(p, {3, 7, u"軽油の内訳"_s, QString()});
    // Puts the breakdown row below 軽油, so switching row 2 must carry row 3 along.
    EditRow<TTblTLW>(3, [](TTblTLW &t) { t.SetInteger(tlwPARENTNO, 2); });
    auto s = Load();
    s->MaterialsShown = true;
    s->ShowMaterialNodes(nullptr, true, true);
    // Done after the material nodes are shown, so that the sheet's rows include them.
    s->RebuildRows(0);
    TVstNode *oil = s->SheetNodeOf(kMaterialLevel, 2);

    // Dropping a material keeps its picked-up 細別, and takes its own lower rows along.
    s->SetNodePickUp(oil, false, true, 1);
    EXPECT_EQ(RowSign(2), 0);
    EXPECT_EQ(RowSign(3), 0);
    EXPECT_EQ(TreeSign(5), 1);
    // A material is dropped without a question, unlike the 細別 below.
    EXPECT_TRUE(script->shown.empty());
    EXPECT_FALSE(RowNames(*s).contains(u"5:軽油"_s));

    // Dropping the 細別 asks first; No changes nothing.
    script->answers = {MsgAnswer::No};
    // Refused by the answer: the sign stays, and the list of runs further down holds no entry for
    // this call.
    s->SetNodePickUp(s->SheetNodeOf(4, 5), false, true, 2);
    EXPECT_EQ(TreeSign(5), 1);
    script->answers = {MsgAnswer::Yes};
    s->SetNodePickUp(s->SheetNodeOf(4, 5), false, true, 2);
    EXPECT_EQ(TreeSign(5), 0);
    EXPECT_FALSE(RowNames(*s).contains(u"4:掘削"_s));

    // Picking the material up again picks up its 細別 too.
    s->SetNodePickUp(oil, true, true, 1);
    EXPECT_EQ(RowSign(2), 1);
    EXPECT_EQ(TreeSign(5), 1);
    EXPECT_TRUE(RowNames(*s).contains(u"4:掘削"_s));
    EXPECT_TRUE(RowNames(*s).contains(u"5:軽油"_s));
    // One run each for dropping the material, dropping the 細別 and picking the material up again,
    // all starting from 細別 5.
    EXPECT_EQ(recalc.runs, (QStringList{u"5 1 0"_s, u"5 2 0"_s, u"5 1 0"_s}));

    // An updated standard item stays picked up.
    EditRow<TTblTRW>(6, [](TTblTRW &t) { t.SetFlag(trfLockKept, 1); });
    script->shown.clear();
    s->SetNodePickUp(s->SheetNodeOf(4, 6), false, false, 2);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              u"\"積込\"は更新された標準体系のため非選択にすることは出来ません。"_s);
    EXPECT_EQ(TreeSign(6), 1);
    // The refusal has to leave the main tree's object alone as well as the stored sign.
    EXPECT_EQ(Obj(other).TrISlt, 1);
}

TEST_P(SethubiCommandTest, QuantityInputAndLinkSwitchesOfAMaterialRow)
{
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s);
    TLsObj &p = PriceSheet(item, 1, {u"軽油"_s});
    // The link is on before the sheet is loaded; otherwise the first switch could not show that 不要
    // takes it off.
    EditRow<TTblTLW>(2, [](TTblTLW &t) { t.SetFlagBoolean(kMaterialLinkFlag, true); });
    auto s = Load();
    FakeHost host;
    s->Host = &host;
    TVstNode *oil = s->SheetNodeOf(kMaterialLevel, 2);
    // 不要 also unlinks; a blank quantity is then no longer missing.
    s->SetQuantityInput(oil, false);
    // RowFlags writes flag number and value in the order asked for: 23 is rfCounted, 22 the
    // material link and 4 rfIncomplete.
    EXPECT_EQ(RowFlags(2, {rfCounted, kMaterialLinkFlag, rfIncomplete}),
              (QStringList{u"23=0"_s, u"22=0"_s, u"4=0"_s}));
    EXPECT_FALSE(GetTrObj(oil)->TrSekMrk);
    // 要 again: the blank quantity is missing; the link stays off.
    s->SetQuantityInput(oil, true);
    EXPECT_EQ(RowFlags(2, {rfCounted, kMaterialLinkFlag, rfIncomplete}),
              (QStringList{u"23=1"_s, u"22=0"_s, u"4=1"_s}));
    // The node carries the sign of the missing quantity too, in the bit of value 4.
    EXPECT_EQ(GetTrObj(oil)->TrMrk & 4, 4);
    s->SetEstimatingLink(oil, true);
    EXPECT_EQ(RowFlags(2, {kMaterialLinkFlag}), QStringList{u"22=1"_s});
    s->SetEstimatingLink(oil, true); // no change: nothing asked of the host
    // The two quantity switches each recalculate from the 細別. Setting the link does not, though it
    // is reported to the host, hence three host calls for two runs.
    EXPECT_EQ(recalc.runs, (QStringList{u"5 1 0"_s, u"5 1 0"_s}));
    EXPECT_EQ(host.calls.size(), 3);
    EXPECT_EQ(host.calls.last(), u"changed 5 %1"_s.arg(p.LsNam));
}

TEST_P(SethubiCommandTest, RecalculationOfABranchRereadsIt)
{
    MessageScript script;
    Node(l3, 5, 4, u"掘削"_s);
    auto s = Load();
    TVstNode *kind = s->SheetNodeOf(3, 4);
    script->answers = {MsgAnswer::No};
    // Declining returns false before any recalculation is started.
    EXPECT_FALSE(s->RecalcFrom(kind, true, GetTrObj(kind)));
    EXPECT_TRUE(recalc.runs.isEmpty());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              u"%1以下のツリーを再計算します。\r\nよろしいですか？"_s.arg(l3->Text()));

    // Meanwhile a 細別 came into the main tree: the branch is read again.
    Node(l3, 6, 4, u"積込"_s);
    script->shown.clear();
    script->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(s->RecalcFrom(kind, true, GetTrObj(kind), true, true));
    EXPECT_EQ(recalc.runs, QStringList{u"4 1 3"_s}) << "Shift and Ctrl set both switches";
    // The switches are global, so they must be back at 0 after the run, or the next recalculation
    // would take them over.
    EXPECT_EQ(ForceModuleRebuild + ForceNameRefresh, 0);
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].text, u"再計算が完了しました。"_s);
    EXPECT_TRUE(RowNames(*s).contains(u"4:積込"_s));
    EXPECT_EQ(s->Tree.GetFirstSelected(), s->SheetNodeOf(3, 4));

    // The whole design from its root, without asking.
    script->shown.clear();
    // With level -1 on the root, the run from the sheet's first node is recorded as starting at 0,
    // the whole design, instead of at a node number.
    Obj(root).TrLvl = -1;
    EXPECT_TRUE(s->RecalcFrom(s->Tree.GetFirst(), false, nullptr));
    EXPECT_EQ(recalc.runs.last(), u"0 1 0"_s);
    EXPECT_TRUE(script->shown.empty());
    // One row for every node below the root: 改良, 土工, 掘削工, 掘削 and 積込. The root itself has no row.
    EXPECT_EQ(RowNames(*s).size(), 5);
}

TEST_P(SethubiCommandTest, CalcSheetMenuOfAKind)
{
    MessageScript script;
    Node(l3, 5, 4, u"掘削"_s);
    auto s = Load();
    // Writes each menu entry as caption, tag, enabled and quantity missing. A node without
    // calculation sheets gives a single disabled entry with tag -1.
    const auto captions = [&](TVstNode *n) {
        QStringList out;
        for (const TCalcSheetMenuItem &i : s->CalcSheetMenu(n))
            out << u"%1 %2 %3 %4"_s.arg(i.Caption).arg(i.Tag).arg(i.Enabled).arg(i.QuantityMissing);
        return out;
    };
    EXPECT_EQ(captions(s->SheetNodeOf(4, 5)), QStringList{u"(なし) -1 0 0"_s});
    // The sheet belongs to the 種別 but is offered for its 細別 as well. The sign of a missing
    // quantity is set for the 細別, which has no row in the sheet yet, and not for the 種別.
    TLsObj &calc = Sheet(l3, skGeneralCalc);
    calc.LsNam = u"一般計算書"_s;
    calc.LsBlk = u"掘削"_s;
    EXPECT_EQ(captions(s->SheetNodeOf(3, 4)), QStringList{u"一般計算書（掘削） 0 1 0"_s});
    EXPECT_EQ(captions(s->SheetNodeOf(4, 5)), QStringList{u"一般計算書（掘削） 0 1 1"_s});
    // A quantity typed for the 細別 goes into that sheet.
    Obj(l3).TrGrp = kGeneralGroup;
    const int row = s->RowOfNode(s->SheetNodeOf(4, 5));
    QString text = u"12"_s;
    ASSERT_TRUE(s->CommitQuantity(row, text, 12));
    EXPECT_EQ(captions(s->SheetNodeOf(4, 5)), QStringList{u"一般計算書（掘削） 0 1 0"_s});
    // Recalculates from the 種別 that owns the sheet, number 4, while the selection stays on the 細別
    // the menu was opened for.
    s->CalcSheetEdited(s->SheetNodeOf(4, 5));
    EXPECT_EQ(recalc.runs, QStringList{u"4 1 0"_s});
    EXPECT_EQ(s->Tree.GetFirstSelected(), s->SheetNodeOf(4, 5));
}

// A new calculation row of a 細別 takes the rounding of the 細別's tree-master item.
TEST_P(SethubiCommandTest, NewCalculationRowTakesTheMasterItemRounding)
{
    MessageScript script;
    {
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        // System 1 and code 99999 have to agree with the first two values of the tree-master row
        // added below, or the item would not be found for this work.
        atw->SetSmallint(atwSystemKubn, 1);
        atw->SetString(atwJichitaiCode, u"99999"_s);
        atw->SetString(atw->IndexOfField(u"KOJIBUGAKYMD"_s), u"20240401"_s);
        atw->Post();
    }
    // A throwaway sheet object: it lends its type to the writer, so that the master's rounding
    // text has the format a general calculation sheet reads.
    TLsObj general;
    general.LsTyp = skGeneralCalc;
    TMarume master;
    InitMarume(skGeneralCalc, master);
    master.G.Kind = 2;
    master.G.Digits = 1;
    QString masterText;
    WriteLsMarumeGZ(general, master, masterText);
    TTblTRM(&db).CreateTable();
    // The process keeps the trees it read; this one is read from this work's database.
    TreeMasterCache().Clear();
    const auto forget = qScopeGuard([] { TreeMasterCache().Clear(); });
    AddTreeMasterRows(db, {{1, "99999", 4, "E5", "掘削", "", {}, masterText}});
    Obj(l3).TrGrp = kGeneralGroup;
    // The code is what ties the 細別 to the master row E5.
    Obj(Node(l3, 5, 4, u"掘削"_s)).TrCode = u"E5"_s;
    auto s = Load();
    QString text = u"3"_s;
    // Typing the quantity makes both the general calculation sheet below the 種別 and the row of the
    // 細別 in it.
    ASSERT_TRUE(s->CommitQuantity(s->RowOfNode(s->SheetNodeOf(4, 5)), text, 3));
    TLsObj *calc = nullptr;
    ASSERT_EQ(TSethubiSheet::CountSheetsOfType(l3, kGeneralCalcSheetType, &calc), 1);
    auto t = WorkTable<TTblCLW>(db);
    t->SelectIndex(1);
    // The row is found by the sheet's number and the number of the 細別, here 5.
    ASSERT_TRUE(t->FindKey({calc->LsNo, 5}));
    t->ReadRecord();
    TMarume stored;
    InitMarume(calc->LsTyp, stored);
    ReadLsMarumeGZ(*calc, stored, t->GetString(clwCALCLISTMARUME));
    EXPECT_EQ(stored.G.Kind, 2);
    EXPECT_EQ(stored.G.Digits, 1);
}

TEST_P(SethubiCommandTest, CopyTakesTreeOrderAndCutOnlyOneMovableItem)
{
    MessageScript script;
    Node(l3, 5, 4, u"掘削"_s);
    Node(l3, 6, 4, u"積込"_s);
    // A locked item can be copied but not cut, so both commands are tried on it below.
    Obj(Node(l3, 7, 4, u"運搬"_s)).TrLock = true;
    auto s = Load();
    // Writes an entry as level and tree number, with a trailing c when it was cut.
    const auto entries = [&] {
        QStringList out;
        for (const TSBClipEntry &e : s->ClipList)
            out << u"%1:%2%3"_s.arg(e.Level).arg(e.TreeNo).arg(e.Cut ? u"c"_s : QString());
        return out;
    };
    // Selected in the order 7, 5 on purpose: the copy has to give 5 before 7, as they stand in the
    // tree.
    s->Tree.SelectNodes({s->SheetNodeOf(4, 7), s->SheetNodeOf(4, 5)}, true, false);
    s->TreeCut(); // several: nothing
    EXPECT_TRUE(s->ClipList.empty());
    s->TreeCopy();
    EXPECT_EQ(entries(), (QStringList{u"4:5"_s, u"4:7"_s}));
    s->Tree.SelectNodes({s->SheetNodeOf(4, 7)}, true, false);
    s->TreeCut();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"\"運搬\"は更新済みのため切り取りすることは出来ません。"_s);
    EXPECT_EQ(entries().size(), 2) << "a refusal keeps the clipboard";
    s->Tree.SelectNodes({s->SheetNodeOf(3, 4)}, true, false);
    s->TreeCut();
    EXPECT_EQ(entries(), QStringList{u"3:4c"_s});
    // The clipboard holds one entry for the 種別, but the 細別 below it are drawn as cut too.
    EXPECT_TRUE(s->SheetNodeOf(4, 6)->Ghosted());
    // An indirect-cost standard 種別 is not copied.
    Obj(l3).TrSyukei.Kind = 2;
    // Refused, so the earlier cut entry stays in the clipboard.
    s->TreeCopy();
    EXPECT_EQ(script->shown.back().text,
              u"\"掘削工\"は間接費の標準体系のため複写することは出来ません。"_s);
    EXPECT_EQ(entries(), QStringList{u"3:4c"_s});
    s->ClearClipboards();
    EXPECT_FALSE(s->SheetNodeOf(4, 6)->Ghosted());
}

TEST_P(SethubiCommandTest, PasteRuleOfItemsAndMaterials)
{
    MessageScript script;
    TVstNode *l2 = l3->GetParent();
    TVstNode *kind = Node(l2, 8, 3, u"盛土工"_s);
    Node(l3, 5, 4, u"掘削"_s);
    // Gives 路体盛土 a class, while 掘削 below has none.
    Obj(Node(kind, 9, 4, u"路体盛土"_s)).TrGrp = 0x40000;
    auto s = Load();
    TVstNode *dig = s->SheetNodeOf(4, 5);
    TVstNode *fill = s->SheetNodeOf(4, 9);
    // A 細別 without class moves only within its own 種別; copied anywhere.
    EXPECT_FALSE(s->CanPasteItem(dig, fill, true));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              u"\"%1\" は \"%2\" に移動する事は出来ません。"_s.arg(dig->Text(), fill->Text()));
    EXPECT_TRUE(s->CanPasteItem(dig, fill, false));
    // Its own 種別 is accepted as a target, one level up; two levels up is refused below.
    EXPECT_TRUE(s->CanPasteItem(dig, s->SheetNodeOf(3, 4), false));
    EXPECT_FALSE(s->CanPasteItem(dig, dig, true)) << "onto itself";
    EXPECT_FALSE(s->CanPasteItem(dig, s->SheetNodeOf(2, 3), false)) << "two levels up";
    EXPECT_EQ(script->shown.back().text, u"\"%1\" は \"%2\" にコピーする事は出来ません。"_s.arg(
                                             dig->Text(), s->SheetNodeOf(2, 3)->Text()));
}

TEST_P(SethubiCommandTest, PastedItemsComeIntoTheSheetAndTheClipboardEmpties)
{
    MessageScript script;
    TVstNode *l2 = l3->GetParent();
    TVstNode *kind = Node(l2, 8, 3, u"盛土工"_s);
    TVstNode *dig = Node(l3, 5, 4, u"掘削"_s);
    TVstNode *fill = Node(kind, 9, 4, u"路体盛土"_s);
    for (TVstNode *item : {dig, fill}) {
        TLsObj &p = Sheet(item, skPriceBreakdown);
        // Row numbers come from the number of the 細別: item 5 gets rows 50 and 51, item 9 gets 90
        // and 91. The material of 掘削 can therefore be selected as 51 further down.
        const qint32 base = GetTrObj(item)->TrNo * 10;
        MaterialRow(p, {base, 0, QString(), QString()});
        MaterialRow(p, {base + 1, 6, u"軽油"_s, QString()});
    }
    auto s = Load();
    s->MaterialsShown = true;
    // A 細別 copied under the other 種別.
    s->Tree.SelectNodes({s->SheetNodeOf(4, 5)}, true, false);
    s->TreeCopy();
    s->Tree.SelectNodes({s->SheetNodeOf(3, 8)}, true, false);
    s->TreePaste();
    // The copy has to arrive in the sheet and in the main tree alike, with the source left in
    // place. Three 細別 rows result: 掘削, 路体盛土 and the copy.
    EXPECT_EQ(Children(s->SheetNodeOf(3, 8)).size(), 2);
    EXPECT_EQ(l3->ChildCount(), 1);
    EXPECT_EQ(kind->ChildCount(), 2);
    EXPECT_TRUE(s->ClipList.empty());
    EXPECT_EQ(RowNames(*s).filter(u"4:"_s).size(), 3);
    const int total = s->Tree.GetTotalCount();
    // The first paste emptied the clipboard, so a repeat must not add the 細別 once more.
    s->TreePaste(); // nothing left to paste
    EXPECT_EQ(s->Tree.GetTotalCount(), total);

    // A cut material passes the rule onto another 細別 but is not moved there; copied, it is.
    s->Tree.SelectNodes({s->SheetNodeOf(kMaterialLevel, 51)}, true, false);
    s->TreeCut();
    s->Tree.SelectNodes({s->SheetNodeOf(4, 9)}, true, false);
    s->TreePaste();
    // Compares the last 13 characters, the fixed end of the message after the names.
    EXPECT_EQ(script->shown.back().text.right(13), u"に移動する事は出来ません。"_s);
    EXPECT_EQ(Children(s->SheetNodeOf(4, 9)), QStringList{u"軽油"_s});
    s->Tree.SelectNodes({s->SheetNodeOf(kMaterialLevel, 51)}, true, false);
    s->TreeCopy();
    s->Tree.SelectNodes({s->SheetNodeOf(4, 9)}, true, false);
    s->TreePaste();
    EXPECT_EQ(Children(s->SheetNodeOf(4, 9)), (QStringList{u"軽油"_s, u"軽油"_s}));

    // A 細別 copied right below itself.
    s->Tree.SelectNodes({s->SheetNodeOf(4, 9)}, true, false);
    // Copies the selected item in one step, without a TreeCopy before it.
    s->TreeCopyUnder();
    EXPECT_EQ(kind->ChildCount(), 3);
    EXPECT_EQ(Children(s->SheetNodeOf(3, 8)).size(), 3);
}

TEST_P(SethubiCommandTest, DeletingItemsAsksAndRefusesStandardOnes)
{
    MessageScript script;
    Node(l3, 5, 4, u"掘削"_s);
    Node(l3, 6, 4, u"積込"_s);
    Obj(Node(l3, 7, 4, u"運搬"_s)).TrStd = 1;
    Node(l3, 8, 4, u"残土"_s);
    auto s = Load();
    // A deleted item keeps its record, marked by a delete count other than zero, so the test looks
    // at that field. ReadRecord runs before the comma and loads the record first; a record that is
    // not found gives false.
    const auto deleted = [&](qint32 no) {
        auto t = WorkTable<TTblTRW>(db);
        t->SelectIndex(0);
        return t->FindKey({no}) && (t->ReadRecord(), t->GetInteger(trwDELCOUNT) != 0);
    };
    s->Tree.SelectNodes({s->SheetNodeOf(4, 5), s->SheetNodeOf(4, 6), s->SheetNodeOf(4, 7)}, true,
                        false);
    // One standard item in the selection stops the whole command, so 掘削 and 積込 stay too and no
    // question is asked.
    s->DeleteItems();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"\"運搬\"は標準体系のため削除することは出来ません。"_s);
    EXPECT_EQ(l3->ChildCount(), 4);

    s->Tree.SelectNodes({s->SheetNodeOf(4, 5), s->SheetNodeOf(4, 6)}, true, false);
    script->answers = {MsgAnswer::No};
    s->DeleteItems();
    EXPECT_EQ(script->shown.back().text, u"選択されている体系を削除してもよろしいですか？"_s);
    EXPECT_FALSE(deleted(5));
    script->answers = {MsgAnswer::Yes};
    // The selection survived the refusal, so the same two items are asked about again.
    s->DeleteItems();
    EXPECT_TRUE(deleted(5));
    EXPECT_TRUE(deleted(6));
    EXPECT_EQ(Children(s->SheetNodeOf(3, 4)), (QStringList{u"運搬"_s, u"残土"_s}));
    EXPECT_EQ(l3->ChildCount(), 2);
    EXPECT_FALSE(RowNames(*s).contains(u"4:掘削"_s));
    EXPECT_EQ(s->Tree.GetFirstSelected(), s->SheetNodeOf(4, 7)) << "the next sibling left";
    // One delete record for each of the two items removed.
    EXPECT_EQ(disp.DeleteRecords().size(), 2u);
}

TEST_P(SethubiCommandTest, DeletingAMaterialAsksOnlyWhetherToDelete)
{
    MessageScript script;
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s);
    TLsObj &p = PriceSheet(item, 1, {u"軽油"_s, u"火薬"_s});
    // The lock is set on the row before loading and reaches the node, yet the command still just
    // asks; it does not refuse as it does for a standard 細別.
    EditRow<TTblTLW>(2, [](TTblTLW &t) { t.SetFlag(rfLock, 1); });
    auto s = Load();
    TVstNode *oil = s->SheetNodeOf(kMaterialLevel, 2);
    ASSERT_TRUE(GetTrObj(oil)->TrLock);
    s->Tree.SelectNodes({oil}, true, false);
    script->answers = {MsgAnswer::Yes};
    s->DeleteItems();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"軽油を削除してもよろしいですか？"_s);
    // Unlike a 細別, which stays on record with a delete count, the material is gone from the rows
    // read back here.
    EXPECT_EQ(PriceRows(p), (QStringList{u"root"_s, u"6:火薬"_s}));
    EXPECT_EQ(Children(s->SheetNodeOf(4, 5)), QStringList{u"火薬"_s});
    EXPECT_EQ(s->Tree.GetFirstSelected(), s->SheetNodeOf(kMaterialLevel, 3));
}

TEST_P(SethubiCommandTest, MaterialRowEditedInItsRow)
{
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s);
    TLsObj &p = Sheet(item, skPriceBreakdown);
    MaterialRow(p, {1, 0, QString(), QString()});
    // The memo holds the code, the unit and one correction value, each of which ReadMaterialEdit
    // has to find. The edit below keeps the first, changes the second and empties the third.
    MaterialRow(p, {2, 6, u"軽油"_s,
                    Memo({{u"%blcalc/%zcd"_s, u"Z01"_s},
                          {u"%blcalc/%unt"_s, u"L"_s},
                          {u"%blst_data/%kikaih1"_s, u"2"_s}})});
    auto s = Load(cmSummary);
    s->ShowMaterialNodes(nullptr, true, false);
    s->RebuildRows(0);
    TVstNode *oil = s->SheetNodeOf(kMaterialLevel, 2);
    // Reading fills LastZryObj and WriteMaterialEdit stores that same object, so it has to come
    // first: fields left alone, such as the code, are written back as they were read.
    ASSERT_TRUE(s->ReadMaterialEdit(oil));
    EXPECT_EQ(s->LastZryObj.Code, u"Z01"_s);
    EXPECT_EQ(s->LastZryObj.Tani, u"L"_s);
    EXPECT_EQ(s->LastZryObj.KikaiHosei01, u"2"_s);
    s->LastZryObj.Name = u"軽油（免税）"_s;
    // The blanks around the unit have to be gone in the stored memo and in the sheet's row.
    s->LastZryObj.Tani = u" kL "_s;
    s->LastZryObj.KikaiHosei01.clear();
    s->LastZryObj.SekRenkeiFlag = 0;
    s->WriteMaterialEdit(oil);
    auto t = WorkTable<TTblTLW>(db);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({2}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(tlwTANSLISTNAME), u"軽油（免税）"_s);
    EXPECT_EQ(t->GetString(tlwZAIRCODE), u"Z01"_s);
    EXPECT_FALSE(t->GetFlagBoolean(kMaterialLinkFlag));
    TXMLTag doc;
    doc.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {u"%blcalc"_s}), u"%unt"_s), u"kL"_s);
    // An emptied value takes its tag out of the memo instead of leaving an empty one.
    EXPECT_EQ(doc.FindNode(doc.FindRoot(), {u"%blst_data"_s, u"%kikaih1"_s}), nullptr);
    EXPECT_EQ(RowNamed(*s, u"軽油（免税）"_s).SbTani, u"kL"_s);
    EXPECT_EQ(GetTrObj(oil)->TrNam, u"軽油（免税）"_s);
    // Besides clearing the name, the reset turns the link flag from 0 back to its starting value
    // of 1.
    s->ResetZryObj();
    EXPECT_TRUE(s->LastZryObj.Name.isEmpty());
    EXPECT_EQ(s->LastZryObj.SekRenkeiFlag, 1);
}

TEST_P(SethubiCommandTest, ChangedAndAddedItemsReadAgain)
{
    TVstNode *l2 = l3->GetParent();
    Node(l3, 5, 4, u"掘削"_s);
    auto s = Load();
    TVstNode *kind = s->SheetNodeOf(3, 4);
    // Returns the main tree's node count, which the caller keeps until its dialog closes and hands
    // to ItemsAdded. That call compares it with the count then: 5 against 5 means nothing came in,
    // 5 against 6 means one node did.
    const int before = s->BeginItemEdit(kind);
    EXPECT_EQ(before, main.GetTotalCount());
    s->ItemsAdded(kind, 4, before); // the dialog added nothing
    EXPECT_EQ(s->Tree.GetTotalCount(), 5);
    Node(l3, 6, 4, u"積込"_s);
    s->ItemsAdded(kind, 4, before);
    EXPECT_EQ(Children(s->SheetNodeOf(3, 4)), (QStringList{u"掘削"_s, u"積込"_s}));
    EXPECT_EQ(GetTrObj(s->Tree.GetFirstSelected())->TrNo, 6);
    // A 種別 added beside 掘削工 is read from its parent.
    Node(l2, 7, 3, u"盛土工"_s);
    // The count passed is one higher because 積込 is already in the sheet. With the old count, the
    // node added before would be taken as new again.
    s->ItemsAdded(s->SheetNodeOf(3, 4), 3, before + 1);
    EXPECT_EQ(Children(s->SheetNodeOf(2, 3)), (QStringList{u"掘削工"_s, u"盛土工"_s}));
    // A changed 種別 is rebuilt with its branch; a changed 工種 keeps its node.
    Obj(l3).TrNam = u"掘削工(変更)"_s;
    // The 種別 gets a new node, so pointers to the old one must not be used afterwards; the lines
    // below look it up again.
    s->ItemChanged(s->SheetNodeOf(3, 4));
    EXPECT_EQ(Children(s->SheetNodeOf(2, 3)).first(), u"掘削工(変更)"_s);
    EXPECT_EQ(Children(s->SheetNodeOf(3, 4)).size(), 2);
    // Kept to compare the node itself and not just its name after the change.
    TVstNode *work = s->SheetNodeOf(2, 3);
    s->ItemChanged(work);
    EXPECT_EQ(s->SheetNodeOf(2, 3), work);
    EXPECT_EQ(RowNames(*s).size(), 6);
}

TEST_P(SethubiCommandTest, PriceSheetEditedRereadsTheItemAndItsMaterials)
{
    MessageScript script;
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s);
    TLsObj &p = PriceSheet(item, 1, {u"軽油"_s});
    auto s = Load();
    s->MaterialsShown = true;
    qint32 start = 0;
    // Opening from a material gives the 代価表 of its 細別 and sets start to the material's row, here
    // 2. From the 細別 itself start becomes -1, and a 種別 gives no sheet.
    EXPECT_EQ(s->PriceSheetToOpen(s->SheetNodeOf(kMaterialLevel, 2), start), &p);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(s->PriceSheetToOpen(s->SheetNodeOf(4, 5), start), &p);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(s->PriceSheetToOpen(s->SheetNodeOf(3, 4), start), nullptr);

    // The editor added a material and changed the other's name.
    MaterialRow(p, {3, 6, u"火薬"_s, QString()});
    EditRow<TTblTLW>(2, [](TTblTLW &t) { t.SetString(tlwTANSLISTNAME, u"灯油"_s); });
    // No change is reported, so the nodes stay as they were although the table differs by now.
    s->PriceSheetEdited(s->SheetNodeOf(4, 5), p, {});
    EXPECT_EQ(Children(s->SheetNodeOf(4, 5)), QStringList{u"軽油"_s}) << "unchanged: not read";
    s->PriceSheetEdited(s->SheetNodeOf(4, 5), p, {true, true, true, true});
    EXPECT_EQ(Children(s->SheetNodeOf(4, 5)), (QStringList{u"灯油"_s, u"火薬"_s}));
    EXPECT_EQ(RowNames(*s).filter(u"5:"_s), (QStringList{u"5:灯油"_s, u"5:火薬"_s}));
    // Both runs come from the second call: one from the 細別, then one from number 1.
    EXPECT_EQ(recalc.runs, (QStringList{u"5 6 0"_s, u"1 9 0"_s}));
    EXPECT_EQ(s->Tree.GetFirstSelected(), s->SheetNodeOf(4, 5));
}

TEST_P(SethubiCommandTest, TranscriptionTakesThePriceSheetPricesInTheRoughCostView)
{
    MessageScript script;
    // The unit price of 1234 sits in the root row of each 代価表, which is where the rough-cost view
    // has to fetch it.
    const QString totals =
        Memo({{u"%blcalc/%per"_s, u"1"_s}, {u"%blktankakeiyaku/%dsptnk"_s, u"1234"_s}});
    for (qint32 no : {5, 6}) {
        TLsObj &p = Sheet(Node(l3, no, 4, u"細別%1"_s.arg(no), 2), skPriceBreakdown);
        MaterialRow(p, {no * 10, 0, QString(), totals});
    }
    {
        auto s = Load(cmPublicWorks);
        EXPECT_EQ(s->TranscribePrices(nullptr), 0) << "the rough-cost view only";
        EXPECT_TRUE(script->shown.empty());
    }
    // Takes 細別 6 out of the pick-up, so the count of transcribed items is 1 and not 2.
    Obj(l3->GetLastChild()).TrISlt = 0;
    auto s = Load(cmRoughCost);
    script->answers = {MsgAnswer::No};
    EXPECT_EQ(s->TranscribePrices(nullptr), 0);
    EXPECT_EQ(script->shown.back().text, u"全ての細別を転記します。\r\nよろしいですか？"_s);
    script->answers = {MsgAnswer::Yes};
    EXPECT_EQ(s->TranscribePrices(nullptr), 1);
    const TSBObj &o = RowNamed(*s, u"細別5"_s);
    EXPECT_EQ(o.SbGenkTanka, o.SbTanka);
    // Without this check, two empty prices would also pass as equal.
    EXPECT_FALSE(o.SbTanka.isEmpty());
    auto t = WorkTable<TTblTRW>(db);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({5}));
    t->ReadRecord();
    TXMLTag doc;
    doc.SetTagText(t->GetString(trwTREESANSIKI));
    // The price has to be stored in the item's memo as well, not just shown in the row.
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {u"%blgenk"_s}), u"%tnk"_s), o.SbTanka);
    script->answers = {MsgAnswer::Yes};
    EXPECT_EQ(s->TranscribePrices(s->SheetNodeOf(3, 4)), 1) << "below a picked-up 種別";
    EXPECT_EQ(script->shown.back().text,
              u"掘削工の配下の細別を全て転記します。\r\nよろしいですか？"_s);
}

TEST_P(SethubiCommandTest, SettingsCommandsRecalculateAndReread)
{
    MessageScript script;
    Node(l3, 5, 4, u"掘削"_s, 2);
    auto s = Load(cmTrackWork);
    EXPECT_EQ(RowNamed(*s, u"掘削"_s).SbKonkNum, u"2"_s);
    // Changed in the table behind the sheet's back, so the row still shows 2 until
    // ConditionsChanged reads the branch again.
    EditRow<TTblTRW>(5, [](TTblTRW &t) { t.SetFloat(trwKONKCALCNUM, 7); });
    s->ConditionsChanged(s->SheetNodeOf(3, 4));
    EXPECT_EQ(RowNamed(*s, u"掘削"_s).SbKonkNum, u"7"_s);
    s->OverheadSettingsChanged();
    // Changed conditions recalculate from the 種別 given, number 4; the overhead settings
    // recalculate from number 1.
    EXPECT_EQ(recalc.runs, (QStringList{u"4 9 0"_s, u"1 9 0"_s}));
    s->BatchUpdated();
    EXPECT_EQ(recalc.runs.last(), u"0 1 4"_s) << "master prices taken afresh";
    // This global switch too must be off again after the run.
    EXPECT_EQ(PriceRefreshRecalc, 0);
    EXPECT_EQ(RowNames(*s).size(), 4);
    EXPECT_EQ(s->Tree.GetTotalCount(), 5);
}

TEST_P(SethubiCommandTest, RoundingOfSelectedItemsWritesWhatTheDialogChanged)
{
    MessageScript script;
    TVstNode *a = Node(l3, 5, 4, u"掘削"_s);
    TVstNode *b = Node(l3, 6, 4, u"積込"_s);
    TLsObj &p = PriceSheet(a, 1, {u"軽油"_s});
    auto s = Load();
    // Reads the stored rounding of a 細別 as kind, digits and the sign that the rounding was
    // changed. It goes to the table each time, so it shows what was written and not what the node
    // holds.
    const auto rule = [&](qint32 no) {
        auto t = WorkTable<TTblTRW>(db);
        t->SelectIndex(0);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        TMarume m;
        InitMarume(0x221000, m);
        ReadTrMarume(GetTrObj(no == 5 ? a : b), m, t->GetString(trwTREEMARUME));
        return u"%1/%2/%3"_s.arg(m.A.Kind).arg(m.A.Digits).arg(t->GetFlag(trfRoundingChanged));
    };
    int shown = 0;
    // The dialog as the level rounding run drives it, the user choosing Rule for target 1.
    const auto dialog = [&](std::optional<TMarumeRule> choice) {
        // The choice is captured by value because the callback outlives the call that receives it;
        // the other names belong to the test and can be held by reference.
        return [&, choice](const TLsObj &sheet, const std::vector<TMarumeTarget> &items) {
            ++shown;
            EXPECT_EQ(items.size(), 2u);
            TMarumeMsRun run(sheet, items);
            return run
                .Run([&](TMarumeMs &form) {
                    if (choice)
                        form.V.Rules[mcArd] = *choice;
                    return form.Ok();
                })
                .has_value();
        };
    };
    s->Tree.SelectNodes({s->SheetNodeOf(4, 5), s->SheetNodeOf(kMaterialLevel, 2)}, true, false);
    EXPECT_FALSE(s->EditItemRounding(dialog(TMarumeRule{2, 1}))) << "two levels";
    s->Tree.SelectNodes({s->SheetNodeOf(4, 5), s->SheetNodeOf(4, 6)}, true, false);
    EXPECT_FALSE(s->EditItemRounding(dialog(TMarumeRule{2, 1}))) << "no 元設計数量総括表";
    EXPECT_EQ(shown, 0);

    // The rounding run needs this sheet at the root. Its type is the one the rule above starts
    // from.
    Sheet(root, 0x221000);
    const QString untouched = rule(5);
    EXPECT_FALSE(s->EditItemRounding([&](const TLsObj &, const std::vector<TMarumeTarget> &) {
        return false;
    })) << "cancelled";
    EXPECT_TRUE(s->EditItemRounding(dialog(std::nullopt)));
    EXPECT_EQ(rule(5), untouched) << "OK without a change writes nothing";
    EXPECT_TRUE(recalc.runs.isEmpty());
    EXPECT_TRUE(s->EditItemRounding(dialog(TMarumeRule{2, 1})));
    EXPECT_EQ(rule(5), u"2/1/1"_s);
    EXPECT_EQ(rule(6), u"2/1/1"_s);
    // Both items lie below 種別 4, so a single run from there covers them.
    EXPECT_EQ(recalc.runs, QStringList{u"4 1 0"_s}) << "their one parent, once";
    EXPECT_EQ(shown, 2);
}

namespace {

// The sheet-row rounding run without its window: the user sets the material target's rule.
class RowRoundingDialog : public IMaterialRoundingDialog
{
public:
    calcsheets::TMarumeLs form;
    std::optional<calcsheets::TMarumeLsRule> choice;
    // False plays Cancel: ShowModal then returns without calling the form's Ok.
    bool ok = true;
    int shown = 0;
    bool several = false;
    QString material;
    void SetAllCommon() override { form.SetAllCommon(); }
    void MergeRow(TLsCnvMarume &cnv, const TLsCnvMarume &rowCnv, TMarume &marume,
                  const TMarume &rowMarume) override
    {
        form.MergeRow(cnv, rowCnv, marume, rowMarume);
    }
    void SetRefCommonFlags(const std::array<bool, 12> &marks) override
    {
        form.SetRefCommonFlags(marks);
    }
    void Setup(TMyFieldAccess *treeRecord, const TLsObj &sheet, const calcsheets::TZryObj *zry,
               TLsCnvMarume *cnv, TMarume &marume, bool severalRows) override
    {
        several = severalRows;
        // A missing material gives an empty name.
        material = zry ? zry->Name : QString();
        form.Setup(treeRecord, sheet, zry, cnv, marume, severalRows, true);
    }
    bool ShowModal() override
    {
        ++shown;
        // Set after Setup, which has already filled the form from the row, so the choice stands as
        // the user's change.
        if (choice)
            form.V.Rules[calcsheets::mbZ] = *choice;
        return ok && form.Ok();
    }
    bool ApplyToRow(const TLsCnvMarume &cnv, TLsCnvMarume &rowCnv, const TMarume &marume,
                    TMarume &rowMarume) const override
    {
        return form.ApplyToRow(cnv, rowCnv, marume, rowMarume);
    }
};

} // namespace

TEST_P(SethubiCommandTest, RoundingOfSelectedMaterialsWritesTheirRows)
{
    MessageScript script;
    std::vector<TLsObj *> sheets;
    for (qint32 no : {5, 6}) {
        TLsObj &p = Sheet(Node(l3, no, 4, u"細別%1"_s.arg(no)), skPriceBreakdown);
        MaterialRow(p, {no * 10, 0, QString(), QString()});
        // The materials get rows 51 and 61, in two different 代価表.
        MaterialRow(p, {no * 10 + 1, 6, u"軽油%1"_s.arg(no), QString()});
        sheets.push_back(&p);
    }
    auto s = Load();
    const auto materialRule = [&](qint32 no, const TLsObj &sheet) {
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(0);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        TMarume m;
        InitMarume(skPriceBreakdown, m);
        ReadLsMarumeGZ(sheet, m, t->GetString(tlwTANSLISTMARUME));
        return u"%1/%2"_s.arg(m.G.Kind).arg(m.G.Digits);
    };
    RowRoundingDialog dialog;
    dialog.choice = calcsheets::TMarumeLsRule{2, 1};
    s->Tree.SelectNodes({s->SheetNodeOf(4, 5)}, true, false);
    // A selected 細別 is refused before the dialog opens; its rounding is edited by
    // EditItemRounding.
    EXPECT_FALSE(s->EditMaterialRounding(dialog)) << "a 細別";
    EXPECT_EQ(dialog.shown, 0);

    dialog.ok = false;
    // The two materials belong to different 細別, so the command has to write into two sheets from
    // one dialog.
    s->Tree.SelectNodes({s->SheetNodeOf(kMaterialLevel, 51), s->SheetNodeOf(kMaterialLevel, 61)},
                        true, false);
    const QString before = materialRule(51, *sheets[0]);
    EXPECT_FALSE(s->EditMaterialRounding(dialog));
    EXPECT_EQ(materialRule(51, *sheets[0]), before) << "cancelled";
    EXPECT_TRUE(dialog.several);
    // With several rows the dialog can show one name, and takes that of the first.
    EXPECT_EQ(dialog.material, u"軽油5"_s) << "the first row's material";

    dialog.ok = true;
    EXPECT_TRUE(s->EditMaterialRounding(dialog));
    EXPECT_EQ(materialRule(51, *sheets[0]), u"2/1"_s);
    EXPECT_EQ(materialRule(61, *sheets[1]), u"2/1"_s);
    // The materials have different 細別 above them, so each gets its own run.
    EXPECT_EQ(recalc.runs, (QStringList{u"5 1 0"_s, u"6 1 0"_s}));
    EXPECT_EQ(dialog.shown, 2);
}

// A copy made in the main window is pasted before the sheet's own clipboard.
TEST_P(SethubiCommandTest, MainWindowCopyTakesPrecedence)
{
    MessageScript script;
    TVstNode *kind = Node(l3->GetParent(), 8, 3, u"盛土工"_s);
    TVstNode *dig = Node(l3, 5, 4, u"掘削"_s);
    Node(kind, 9, 4, u"路体盛土"_s);
    auto s = Load();
    s->Tree.SelectNodes({s->SheetNodeOf(4, 9)}, true, false);
    s->TreeCopy();
    ASSERT_EQ(s->ClipList.size(), 1u);
    main.SelectNodes({dig}, true, false);
    // Both clipboards are filled now: the sheet's holds 路体盛土 and the main window's 掘削.
    ASSERT_TRUE(disp.CopySelection());
    s->Tree.SelectNodes({s->SheetNodeOf(3, 8)}, true, false);
    s->TreePaste();
    EXPECT_EQ(Children(s->SheetNodeOf(3, 8)).size(), 2);
    // Either clipboard would bring the 種別 to two children, so the name has to tell which one was
    // pasted.
    EXPECT_TRUE(Children(s->SheetNodeOf(3, 8)).contains(u"掘削"_s))
        << Children(s->SheetNodeOf(3, 8)).join(u' ').toStdString();
    // One paste empties both clipboards; otherwise the next one would bring in the older copy of
    // 路体盛土.
    EXPECT_TRUE(s->ClipList.empty());
    EXPECT_FALSE(disp.CanPaste());
}

// TEST_P cases need an instantiation to run, so a new suite in this style needs such a line as
// well.
ZQ_DB_TEST_SUITE(SethubiCommandTest);

} // namespace zqtest
