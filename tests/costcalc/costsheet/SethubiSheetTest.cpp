// The cost build-up sheet without its window: which mode and columns each opening gets, which
// nodes of a design get rows, and the rows' quantities, prices and amounts from the work tables.
#include "SethubiFixture.h"
#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "costcalc/ChartModule.h"
#include "costcalc/printouts/LibSekPaPrn.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"
#include "database/SampleDesign.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>
#include <functional>

namespace zqtest {

using namespace zq;
using namespace zq::costsheet;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

// Each case pairs a set of opening flags with the mode DecideCostMode must return, and together
// they fix the precedence. With SummarySheet set, BatchRecalc off gives the summary even under
// QZQMode, while BatchRecalc on lets QZQMode choose between recalculation and track work. Without
// SummarySheet, DruvoMode 1 gives public works and 2 rough cost, but QZQMode overrides the 2.
TEST(CostModeTest, OpeningDecidesTheMode)
{
    struct Case
    {
        TCostModeContext context;
        TCostMode mode;
    };
    // The contexts are filled by position and their leading fields are all bool, so a change in
    // the order of TCostModeContext's fields would still compile and silently change what these
    // cases mean.
    const Case cases[] = {
        {{true, false, false, 0}, cmSummary},
        {{true, false, true, 0}, cmSummary}, // the sheet list keeps the summary in any edition
        {{true, true, false, 0}, cmRecalc},
        {{true, true, true, 0}, cmTrackWork},
        {{false, false, false, 1}, cmPublicWorks},
        {{false, false, false, 2}, cmRoughCost},
        {{false, false, true, 2}, cmTrackWork},
    };
    // The cases carry no names, so a failure prints the four inputs to tell which one broke.
    for (const Case &c : cases)
        EXPECT_EQ(DecideCostMode(c.context), c.mode)
            << c.context.SummarySheet << c.context.BatchRecalc << c.context.QZQMode
            << c.context.DruvoMode;
}

// LookOf turns a mode and the code option into a look, and BuildColumns turns that look into grid
// columns. The cases show that the code column needs both the summary and the option, since public
// works with the option on still starts at the name. Rough cost drops the unit quantity, and the
// summary has no unit price or amount.
TEST(CostModeTest, ColumnsFollowTheMode)
{
    struct Case
    {
        TCostMode mode;
        bool codeOption;
        QString fields; // shown fields by grid column, from column 1
    };
    const Case cases[] = {
        {cmSummary, false, u"name kika tani per zn zp kn kp tekiyo"_s},
        {cmSummary, true, u"code name kika tani per zn zp kn kp tekiyo"_s},
        {cmPublicWorks, true, u"name kika tani per zn zp kn kp tanka kingaku tekiyo"_s},
        {cmRoughCost, false, u"name kika tani zn zp kn kp tanka kingaku tekiyo"_s},
        {cmTrackWork, false, u"name kika tani per zn zp kn kp tanka kingaku tekiyo"_s},
    };
    // Indexed by the field value that FieldAt returns, so the order here has to match the order of
    // the sc constants. A field inserted in the middle of those constants needs its name at the
    // same place in this list.
    const QStringList names = {u"code"_s, u"name"_s,  u"kika"_s,    u"tani"_s,
                               u"per"_s,  u"zn"_s,    u"zp"_s,      u"kn"_s,
                               u"kp"_s,   u"tanka"_s, u"kingaku"_s, u"tekiyo"_s};
    for (const Case &c : cases) {
        const TSBColumns cols = BuildColumns(LookOf(c.mode, c.codeOption));
        QStringList shown;
        // Grid columns count from 1 and LastCol is included. QStringList::value gives an empty
        // string for an index outside the list, so an unexpected field shows up as a gap in the
        // joined text and not as a crash.
        for (int col = 1; col <= cols.LastCol; ++col)
            shown << names.value(cols.FieldAt(col));
        EXPECT_EQ(shown.join(u' '), c.fields) << int(c.mode);
        // One column past the last has no field, and FieldAt answers with scCount as the end mark.
        EXPECT_EQ(cols.FieldAt(cols.LastCol + 1), scCount);
    }
    EXPECT_TRUE(LookOf(cmRoughCost, false).PriceCellsEditable);
    EXPECT_FALSE(LookOf(cmPublicWorks, false).PriceCellsEditable);
    EXPECT_TRUE(LookOf(cmRecalc, false).RemarkInCostBlock);
    EXPECT_FALSE(LookOf(cmTrackWork, false).RemarkInCostBlock);
    EXPECT_EQ(ColumnDef(scKonkNum).Heading1, u"今　回"_s);
}

TEST(CostModeTest, SmallChangeKeepsThePreviousDesignQuantity)
{
    TPlanNumComparison c;
    // One decimal on each side puts 10.04 and 10.06 on opposite sides of the rounding limit at
    // 10.05, and the expectations below depend on that.
    c.ZenkDigits = c.KonkDigits = c.ADigits = 1;
    c.ZenkPlanNum = 10.0;
    c.ZenkNum = 10.0;
    c.KonkNum = 10.04; // rounds to 10.0: no change at one decimal
    EXPECT_TRUE(KeepPreviousPlanNum(c, true, 0));
    EXPECT_FALSE(KeepPreviousPlanNum(c, false, 0));
    c.KonkNum = 10.06; // 10.1
    EXPECT_FALSE(KeepPreviousPlanNum(c, true, 0));
    EXPECT_FALSE(KeepPreviousPlanNum(c, true, 1));
    c.ZenkNum = 10.1; // the quantities agree although the design quantity differs
    EXPECT_TRUE(KeepPreviousPlanNum(c, true, 1));
}

// The root is in the sheet's tree but gets no row. Comparing addresses shows that the sheet's node
// points at the very record the main tree uses, so a change made through one tree is seen through
// the other.
TEST_P(SethubiSheetTest, RootOnlyDesignHasNoRows)
{
    auto s = Load();
    EXPECT_TRUE(s->Rows().empty());
    EXPECT_EQ(s->Tree.GetTotalCount(), 1);
    EXPECT_EQ(GetTrObj(s->Tree.GetFirst()), &Obj(root));
}

// Separates being in the sheet's tree from having a row. Ten nodes end up in the tree, but five of
// them get rows, because a node that is not counted or not picked up loses its row, and the
// materials below an uncounted 細別 lose theirs with it.
TEST_P(SethubiSheetTest, RowsForPickedUpNodesAndTheirMaterials)
{
    TVstNode *l1 = Node(root, 2, 1, u"道路改良"_s);
    TVstNode *l2 = Node(l1, 3, 2, u"道路土工"_s);
    TVstNode *l3 = Node(l2, 4, 3, u"掘削工"_s);
    TVstNode *counted = Node(l3, 5, 4, u"掘削"_s);
    TVstNode *notCounted = Node(l3, 6, 4, u"積込"_s);
    TVstNode *notPicked = Node(l3, 7, 4, u"運搬"_s);
    // Two different ways to lose the row: 積込 is picked up but its quantity is not counted, while
    // 運搬 has its pick-up mark cleared. Both nodes stay in the tree.
    Obj(notCounted).TrSryInp = false;
    Obj(notPicked).TrISlt = 0;
    const QString unit = Memo({{u"%blcalc/%unt"_s, u"L"_s}, {u"%blcalc/%zcd"_s, u"Z0101"_s}});
    // Level 0 is the root row of a 代価表 and carries the sheet's totals and unit quantity in its
    // memo. Level 6 rows are its materials, which the cost sheet shows one step below the 細別, as
    // level 5.
    TLsObj &p1 = Sheet(counted, skPriceBreakdown);
    MaterialRow(p1, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    MaterialRow(p1, {2, 6, u"軽油"_s, unit});
    MaterialRow(p1, {3, 6, u"砂"_s, unit, QString(), 0, 0});        // not picked up
    MaterialRow(p1, {4, 6, u"旧材料"_s, unit, QString(), 0, 1, 1}); // deleted
    // 砕石 is picked up itself, so its missing row further down can come only from its uncounted 細別.
    TLsObj &p2 = Sheet(notCounted, skPriceBreakdown);
    MaterialRow(p2, {5, 6, u"砕石"_s, unit});

    auto s = Load();
    EXPECT_EQ(RowNames(*s), (QStringList{u"1:道路改良"_s, u"2:道路土工"_s, u"3:掘削工"_s,
                                         u"4:掘削"_s, u"5:軽油"_s}));
    // Every node stays in the sheet's tree, materials below their 細別.
    QStringList tree;
    for (TVstNode *n = s->Tree.GetFirst(); n; n = n->GetNext())
        tree << u"%1%2"_s.arg(QString(n->GetLevel(), u'.'), GetTrObj(n)->TrNam);
    // 旧材料 is missing here altogether: a deleted material row gets no node, whereas 砂, which is
    // merely not picked up, keeps one.
    EXPECT_EQ(tree, (QStringList{u"工事"_s, u".道路改良"_s, u"..道路土工"_s, u"...掘削工"_s,
                                 u"....掘削"_s, u".....軽油"_s, u".....砂"_s, u"....積込"_s,
                                 u".....砕石"_s, u"....運搬"_s}));
    // Material records exist for tree nodes and not just for rows, hence three: 軽油, 砂 and 砕石. The
    // main tree has no nodes for materials, so the sheet makes these records from the 代価表 rows,
    // with the code and unit out of the memo and TrPNo set to the number of the 細別, here 5.
    ASSERT_EQ(s->L6TrObjs().size(), 3u);
    const TTrObj &oil = *s->L6TrObjs().front();
    EXPECT_EQ(oil.TrLvl, kMaterialLevel);
    EXPECT_EQ(oil.TrPNo, 5);
    EXPECT_EQ(oil.TrCode, u"Z0101"_s);
    EXPECT_EQ(oil.TrTani, u"L"_s);
    EXPECT_EQ(RowNamed(*s, u"軽油"_s).SbCode, u"Z0101"_s);
    // The 細別 with materials picked up is opened; the shared records are the main tree's.
    TVstNode *sheetCounted = s->SheetNodeOf(4, 5);
    // SheetNodeOf looks a node up by level and number, and MainNodeOf leads back from it to the
    // node in the main tree. The two trees have separate nodes, so a node pointer of one must not
    // be used to search the other.
    ASSERT_NE(sheetCounted, nullptr);
    EXPECT_TRUE(sheetCounted->Expanded());
    EXPECT_EQ(s->MainNodeOf(sheetCounted), counted);
    EXPECT_EQ(TSethubiSheet::FindAncestorOfType(sheetCounted->GetFirstChild(), 2),
              s->SheetNodeOf(2, 3));

    // Rows below the given node go, while the node's own row stays. The tree itself is untouched:
    // sheetCounted is still a valid node afterwards, and RowOfNode answers -1 because it no longer
    // has a row.
    s->RemoveRowsBelow(s->SheetNodeOf(3, 4));
    EXPECT_EQ(RowNames(*s), (QStringList{u"1:道路改良"_s, u"2:道路土工"_s, u"3:掘削工"_s}));
    EXPECT_EQ(s->SbCount(), 3);
    EXPECT_EQ(s->RowOfNode(sheetCounted), -1);
}

// Covers how the answer text of a material row becomes a quantity, and how two special codes
// change the row. The answer decides whether the number counts as typed or as a variable, and the
// code in the memo decides whether it is a quantity at all.
TEST_P(SethubiSheetTest, MaterialQuantitiesAndMiscellaneousCosts)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 2);
    TLsObj &p = Sheet(item, skPriceBreakdown);
    // The stored amount of 241 is deliberately not quantity times price: 1234.5 at 120.5 would
    // give a far larger figure. The 241 expected below therefore shows that the amount is taken
    // from the memo and not worked out again.
    const auto material = [](const QString &code) {
        return Memo({{u"%blcalc/%unt"_s, u"kg"_s},
                     {u"%blcalc/%zcd"_s, code},
                     {u"%blktankakeiyaku/%dsptnk"_s, u"120.5"_s},
                     {u"%blktankakeiyaku/%dspkin"_s, u"241"_s}});
    };
    MaterialRow(p, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    MaterialRow(p, {2, 6, u"鉄筋"_s, material(u"Z100"_s), u"1,234.5"_s, 1234.5});
    // An answer that is not a plain number counts as a variable. The quantity then comes from the
    // stored number 7.5 and SbVarFlag is set, while the answer "1,234.5" above merely loses its
    // separator and stays a typed quantity.
    MaterialRow(p, {3, 6, u"型枠"_s, material(u"Z200"_s), u"A1*2"_s, 7.5});
    // With the code ZS1 the answer 5 is a percentage: it moves into the size column as 5％ and the
    // row turns into one 式 without a unit price, replacing the kg of the memo. ZS3 with the same
    // answer gets no such size text.
    MaterialRow(p, {4, 6, u"雑材料"_s, material(u"ZS1"_s), u"5"_s, 5});
    MaterialRow(p, {5, 6, u"端数"_s, material(u"ZS3"_s), u"5"_s, 5});

    auto s = Load();
    const TSBObj &rebar = RowNamed(*s, u"鉄筋"_s);
    EXPECT_EQ(rebar.SbKonkNum, u"1234.5"_s);
    EXPECT_FALSE(rebar.SbVarFlag);
    EXPECT_EQ(rebar.SbKonkPlanNum, u"1234.5"_s);
    EXPECT_EQ(rebar.SbTani, u"kg"_s);
    EXPECT_EQ(rebar.SbTanka, u"120.5"_s); // shown as the 代価表 stored it
    EXPECT_EQ(rebar.SbKingaku, u"241"_s);
    const TSBObj &form = RowNamed(*s, u"型枠"_s);
    EXPECT_EQ(form.SbKonkNum, u"7.5"_s);
    EXPECT_TRUE(form.SbVarFlag);
    const TSBObj &misc = RowNamed(*s, u"雑材料"_s);
    EXPECT_EQ(misc.SbKika, u"5％"_s);
    EXPECT_EQ(misc.SbTani, u"式"_s);
    EXPECT_EQ(misc.SbKonkNum, u"1"_s);
    EXPECT_TRUE(misc.SbTanka.isEmpty());
    EXPECT_EQ(misc.SbKingaku, u"241"_s); // keeps its amount
    EXPECT_TRUE(RowNamed(*s, u"端数"_s).SbKika.isEmpty());
    // In a first issue no previous price is shown.
    EXPECT_TRUE(rebar.SbZenkTanka.isEmpty());
}

TEST_P(SethubiSheetTest, ItemAmountsFromThePriceSheetTotals)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 2.5);
    TVstNode *noPer = Node(l3, 6, 4, u"積込"_s, 4);
    // The %inp_plannum mark makes the design quantity a hand-entered one. 運搬 then keeps 2.5 as its
    // calculated quantity, but its amount follows the 3 written to the record below: 1000 x 3 =
    // 3000.
    TVstNode *typed = Node(l3, 7, 4, u"運搬"_s, 2.5, Memo({{u"%blcalc/%inp_plannum"_s, u"1"_s}}));
    EditRow<TTblTRW>(7, [&](auto &t) { t.SetFloat(trwKONKPLANNUM, 3); });
    const auto totals = [](const QString &per) {
        return Memo({{u"%blcalc/%per"_s, per},
                     {u"%blktankakeiyaku/%dsptnk"_s, u"1000.4"_s},
                     {u"%blktankakeiyaku/%dsptnks"_s, u"800"_s},
                     {u"%blktankakeiyaku/%blkanrihisyukei/%kanrihi_"_s, u"300"_s},
                     {u"%blktankakeiyaku/%blkanrihisyukei/%kanrihi_T"_s, u"50"_s}});
    };
    MaterialRow(Sheet(item, skPriceBreakdown), {1, 0, QString(), totals(u"2"_s)});
    // A unit quantity of 0 cannot be divided by. The management costs become 0 in that case, while
    // the amount, which does not use the unit quantity, is still 1000 x 4 = 4000.
    MaterialRow(Sheet(noPer, skPriceBreakdown), {2, 0, QString(), totals(u"0"_s)});
    MaterialRow(Sheet(typed, skPriceBreakdown), {3, 0, QString(), totals(u"1"_s)});

    auto s = Load();
    const TSBObj &o = RowNamed(*s, u"掘削"_s);
    EXPECT_EQ(o.SbPer, u"2"_s);
    EXPECT_EQ(o.SbTanka, u"1000.4"_s);
    EXPECT_EQ(o.SbKonkPlanNum, u"2.5"_s);
    EXPECT_EQ(o.SbKingaku, u"2500"_s); // 1000 (whole units) x 2.5, not rounded again
    // The second price total of the memo runs through the same quantity: 800 x 2.5.
    EXPECT_EQ(o.SbKingakuS, u"2000"_s);
    EXPECT_EQ(double(o.SbKanri[0]), 150.0); // 300 per 2
    EXPECT_EQ(double(o.SbKanri[8]), 25.0);  // class T
    EXPECT_EQ(double(o.SbKanriKin[0]), 375.0);
    // The memo has no element for this class, and a missing class reads as 0.
    EXPECT_EQ(double(o.SbKanri[1]), 0.0);
    const TSBObj &zero = RowNamed(*s, u"積込"_s);
    EXPECT_EQ(double(zero.SbKanri[0]), 0.0);
    EXPECT_EQ(zero.SbKingaku, u"4000"_s);
    const TSBObj &hand = RowNamed(*s, u"運搬"_s);
    EXPECT_TRUE(hand.SbInpPlan);
    EXPECT_EQ(hand.SbKonkNum, u"2.5"_s);
    EXPECT_EQ(hand.SbKonkPlanNum, u"3"_s);
    EXPECT_EQ(hand.SbKingaku, u"3000"_s);
    // Upper levels carry no prices.
    EXPECT_TRUE(RowNamed(*s, u"掘削工"_s).SbKingaku.isEmpty());
}

// Both 細別 hold identical current and previous figures, and TrLock is the one difference between
// them. It decides whether the previous price and amount are shown; the current amount of 100 x 2
// = 200 appears without it.
TEST_P(SethubiSheetTest, ChangedDesignShowsPreviousPricesOnlyOfUpdatedNodes)
{
    SetRevisionCount(db.WorkId(), 1);
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *updated = Node(l3, 5, 4, u"掘削"_s, 2);
    TVstNode *fresh = Node(l3, 6, 4, u"積込"_s, 2);
    Obj(updated).TrLock = true;
    for (qint32 no : {5, 6})
        EditRow<TTblTRW>(no, [&](auto &t) {
            t.SetFloat(trwZENKCALCNUM, 1.5);
            t.SetFloat(trwZENKPLANNUM, 1.5);
        });
    // One memo holds both revisions side by side: %blcalc and %blktankakeiyaku for the current
    // one, %blcalc_old and %blztankakeiyaku for the previous one.
    const QString memo = Memo({{u"%blcalc/%per"_s, u"1"_s},
                               {u"%blcalc_old/%per"_s, u"1"_s},
                               {u"%blktankakeiyaku/%dsptnk"_s, u"100"_s},
                               {u"%blztankakeiyaku/%dsptnk"_s, u"90"_s}});
    MaterialRow(Sheet(updated, skPriceBreakdown), {1, 0, QString(), memo});
    MaterialRow(Sheet(fresh, skPriceBreakdown), {2, 0, QString(), memo});

    auto s = Load();
    EXPECT_EQ(s->KojiUpCount, 1);
    const TSBObj &u = RowNamed(*s, u"掘削"_s);
    EXPECT_EQ(u.SbZenkTanka, u"90"_s);
    // The previous price times the previous design quantity, 90 x 1.5, independent of the current
    // quantity of 2.
    EXPECT_EQ(u.SbZenkKingaku, u"135"_s);
    EXPECT_EQ(u.SbZenkNum, u"1.5"_s);
    const TSBObj &f = RowNamed(*s, u"積込"_s);
    EXPECT_TRUE(f.SbZenkTanka.isEmpty());
    EXPECT_TRUE(f.SbZenkKingaku.isEmpty());
    EXPECT_EQ(f.SbKingaku, u"200"_s);
}

// Below a general 種別 the calculation sheet overrules the quantity stored with the 細別. A numeric
// answer replaces it (99 becomes 1212.5), a variable keeps the stored number and sets the flag
// (42), and without a row on the sheet the quantity is blank although 77 is stored.
TEST_P(SethubiSheetTest, GeneralGroupItemTakesItsQuantityFromTheCalculationSheet)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"一般工"_s);
    Obj(l3).TrGrp = kGeneralGroup;
    TVstNode *withRow = Node(l3, 5, 4, u"床掘"_s, 99);
    TVstNode *withVar = Node(l3, 6, 4, u"埋戻"_s, 42);
    Node(l3, 7, 4, u"残土"_s, 77);
    const TLsObj &calcSheet = Sheet(l3, skGeneralCalc);
    auto t = WorkTable<TTblCLW>(db);
    // A calculation row finds its 細別 through two columns: clwSUMLISTNO names the sheet and
    // clwCALCLISTORDER holds the TrNo of the 細別, not a running position.
    const auto calcRow = [&](qint32 no, qint32 item, const QString &answer) {
        t->Append();
        t->SetInteger(clwCALCLISTNO, no);
        t->SetInteger(clwSUMLISTNO, calcSheet.LsNo);
        t->SetInteger(clwCALCLISTORDER, item);
        t->SetInteger(clwRENKEICODE, 0);
        t->SetInteger(clwDELCOUNT, 0);
        t->SetString(clwCALCLISTANSWER, answer);
        t->Post();
    };
    calcRow(1, GetTrObj(withRow)->TrNo, u"1,212.5"_s);
    calcRow(2, GetTrObj(withVar)->TrNo, u"X1+2"_s);

    auto s = Load();
    EXPECT_EQ(RowNamed(*s, u"床掘"_s).SbKonkNum, u"1212.5"_s);
    EXPECT_FALSE(RowNamed(*s, u"床掘"_s).SbVarFlag);
    EXPECT_EQ(RowNamed(*s, u"埋戻"_s).SbKonkNum, u"42"_s);
    EXPECT_TRUE(RowNamed(*s, u"埋戻"_s).SbVarFlag);
    EXPECT_TRUE(RowNamed(*s, u"残土"_s).SbKonkNum.isEmpty()); // no row on the sheet
}

// Follows one typed quantity through CommitQuantity: the check, the question asked for a variable,
// the write to the 代価表 row, the update of the shown row and the notice to the host. The text is
// passed in and out, so after the call it holds what the cell must show, whether the input was
// taken or refused.
TEST_P(SethubiSheetTest, MaterialQuantityIsWrittenToItsRow)
{
    MessageScript script;
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 2);
    TLsObj &p = Sheet(item, skPriceBreakdown);
    const QString memo = Memo({{u"%blcalc/%unt"_s, u"kg"_s}, {u"%blcalc/%zcd"_s, u"Z100"_s}});
    MaterialRow(p, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    MaterialRow(p, {2, 6, u"鉄筋"_s, memo, u"4"_s, 4});
    MaterialRow(p, {3, 6, u"型枠"_s, memo, u"A1*2"_s, 7.5});
    FakeHost host;
    auto s = Load();
    // The host is set after loading, so the recorded calls come from the edits alone.
    s->Host = &host;
    const int rebar = s->RowOfNode(s->SheetNodeOf(kMaterialLevel, 2));
    const int form = s->RowOfNode(s->SheetNodeOf(kMaterialLevel, 3));

    QString text = u" 12.5 "_s;
    EXPECT_TRUE(s->CommitQuantity(rebar, text, 12.5));
    EXPECT_EQ(text, u"12.5"_s);
    // The number and the answer text are written together. If just one of them changed, the next
    // load could take the quantity for a variable or show the old number.
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 2, {tlwTANSLISTNUM1, tlwTANSLISTANSWER}),
              (QStringList{u"12.5"_s, u"12.5"_s}));
    // A reference to the row's own record and not a copy, so the checks after the refused inputs
    // below read the current state.
    const TSBObj &o = *s->Rows()[size_t(rebar)].Obj;
    EXPECT_EQ(o.SbKonkNum, u"12.5"_s);
    EXPECT_EQ(o.SbKonkPlanNum, u"12.5"_s);
    EXPECT_TRUE(s->Modified);
    EXPECT_EQ(host.calls, QStringList{u"changed 5 代価表"_s});
    EXPECT_TRUE(script->shown.empty());

    // A quantity past the double range is refused with a word, and nothing changes.
    for (const Extended past : {Extended(1e400L), Extended(-1.8e308L)}) {
        // Cleared on each pass so that the size check proves exactly one message for each refused
        // value. The largest double is about 1.797e308, which puts -1.8e308 just outside the range
        // and 1e400 far outside it.
        script->shown.clear();
        text = u"1e400"_s;
        EXPECT_FALSE(s->CommitQuantity(rebar, text, past));
        EXPECT_EQ(text, u"12.5"_s);
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].caption, u"警告"_s);
        EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 2, {tlwTANSLISTNUM1, tlwTANSLISTANSWER}),
                  (QStringList{u"12.5"_s, u"12.5"_s}));
        EXPECT_EQ(o.SbKonkNum, u"12.5"_s);
    }
    script->shown.clear();

    // A variable is overwritten only when the user says so.
    script->answers = {MsgAnswer::No};
    // Refusing the overwrite puts the shown number 7.5 back into the cell, not the expression
    // A1*2, which remains untouched in the table.
    text = u"3"_s;
    EXPECT_FALSE(s->CommitQuantity(form, text, 3));
    EXPECT_EQ(text, u"7.5"_s);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, u"確認"_s);
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 3, {tlwTANSLISTANSWER}), QStringList{u"A1*2"_s});
    script->answers = {MsgAnswer::Yes};
    text = u"3"_s;
    EXPECT_TRUE(s->CommitQuantity(form, text, 3));
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 3, {tlwTANSLISTANSWER}), QStringList{u"3"_s});
    // With the expression replaced by a number the row is no longer a variable, so a further edit
    // has nothing left to ask about.
    EXPECT_FALSE(s->Rows()[size_t(form)].Obj->SbVarFlag);
}

// A row converted to a lump sum shows 1 whatever quantity is stored, so an entry can merely switch
// it on or off. Typing 3 is accepted but turns back into 1 and leaves the stored 5 alone, while 0
// is a real change and is written to both the number and the answer.
TEST_P(SethubiSheetTest, LumpSumConversionTakesOnlyZeroOrOne)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 2);
    TLsObj &p = Sheet(item, skPriceBreakdown);
    MaterialRow(p, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    MaterialRow(p, {2, 6, u"雑品"_s, Memo({{u"%blcalc/%unt"_s, u"kg"_s}}), u"5"_s, 5});
    {
        // The conversion is kept as text in the material row itself and has to be there before
        // Load, since the rows take their shown quantity and unit from it while they are built.
        TLsCnvMarume cnv;
        cnv.Active = 1;
        cnv.Unit = u"式"_s;
        QString text;
        WriteLsCnvMarume(cnv, text);
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({2}));
        t->Edit();
        t->SetString(tlwCONVERTTBL, text);
        t->Post();
    }
    auto s = Load();
    const int row = s->RowOfNode(s->SheetNodeOf(kMaterialLevel, 2));
    EXPECT_EQ(s->Rows()[size_t(row)].Obj->SbKonkNum, u"1"_s);
    QString text = u"3"_s;
    EXPECT_TRUE(s->CommitQuantity(row, text, 3)); // shown as 1: nothing to store
    EXPECT_EQ(text, u"1"_s);
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 2, {tlwTANSLISTNUM1}), QStringList{u"5"_s});
    text = u"0"_s;
    EXPECT_TRUE(s->CommitQuantity(row, text, 0));
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 2, {tlwTANSLISTNUM1, tlwTANSLISTANSWER}),
              (QStringList{u"0"_s, u"0"_s}));
}

// Below a general 種別 a typed quantity belongs to the 一般計算書 and not to the 細別. The first commit
// creates the sheet and a row on it, and the second has to find that row again. The other 細別
// checks that a new calculated quantity leaves a hand-entered design quantity and the amount based
// on it alone.
TEST_P(SethubiSheetTest, ItemQuantityGoesToTheGeneralCalculationSheet)
{
    GlobalSettings.CalcNameDefName = 1;
    // GlobalSettings is shared by the whole process. The guard puts the value back even when a
    // failed ASSERT leaves the test early, so later tests do not run with it.
    const auto restore = qScopeGuard([] { GlobalSettings.CalcNameDefName = 0; });
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"床掘工"_s);
    Obj(l3).TrGrp = kGeneralGroup;
    Node(l3, 5, 4, u"床掘"_s);
    TVstNode *typed = Node(l3, 6, 4, u"埋戻"_s, 0, Memo({{u"%blcalc/%inp_plannum"_s, u"1"_s}}));
    MaterialRow(Sheet(typed, skPriceBreakdown),
                {1, 0, QString(),
                 Memo({{u"%blcalc/%per"_s, u"1"_s}, {u"%blktankakeiyaku/%dsptnk"_s, u"100"_s}})});
    EditRow<TTblTRW>(6, [&](auto &t) { t.SetFloat(trwKONKPLANNUM, 8); });
    FakeHost host;
    auto s = Load();
    s->Host = &host;
    const int row = s->RowOfNode(s->SheetNodeOf(4, 5));
    QString text = u"2.25"_s;
    ASSERT_TRUE(s->CommitQuantity(row, text, 2.25));
    // The 種別 had no 一般計算書: one named after it holds the 細別's row.
    TLsObj *calcSheet = nullptr;
    ASSERT_EQ(
        TSethubiSheet::CountSheetsOfType(s->SheetNodeOf(3, 4), kGeneralCalcSheetType, &calcSheet),
        1);
    EXPECT_EQ(calcSheet->LsNam, u"床掘工"_s);
    // The order matters to a listener: the new sheet is announced before the change on it, so the
    // sheet is known by the time its change arrives. Both calls carry the number of the 種別, 4.
    EXPECT_EQ(host.calls, (QStringList{u"added 4 床掘工"_s, u"changed 4 床掘工"_s}));
    auto calc = WorkTable<TTblCLW>(db);
    // This index takes the sheet number followed by the number of the 細別, the same pair that ties
    // a calculation row to its 細別.
    calc->SelectIndex(1);
    ASSERT_TRUE(calc->FindKey({calcSheet->LsNo, 5}));
    calc->ReadRecord();
    EXPECT_EQ(calc->GetString(clwCALCLISTANSWER), u"2.25"_s);
    EXPECT_EQ(double(calc->GetFloat(clwCALCLISTNUM2)), 2.25);
    EXPECT_EQ(calc->GetString(clwCALCLISTNAME), u"床掘"_s);
    EXPECT_EQ(calc->GetString(clwCALCLISTKUBN), SheetKindCode(skGeneralCalc));
    EXPECT_EQ(calc->GetFlag(21), 1);
    calc.reset();
    // A second edit changes the same row; the reloaded sheet reads it back.
    text = u"3.5"_s;
    ASSERT_TRUE(s->CommitQuantity(row, text, 3.5));
    // A count of one proves that the second commit updated the row. A second row for the same 細別
    // would make it unclear which answer counts.
    EXPECT_EQ(WorkTable<TTblCLW>(db)->RecordCount(), 1);
    auto again = Load();
    EXPECT_EQ(RowNamed(*again, u"床掘"_s).SbKonkNum, u"3.5"_s);

    // A hand-entered design quantity stays, and so does the amount.
    const int typedRow = s->RowOfNode(s->SheetNodeOf(4, 6));
    // 100 x the hand-entered 8 gives 800. After the commit the calculated quantity is 4, but the
    // amount still follows the design quantity and does not drop to 400.
    const TSBObj &t = *s->Rows()[size_t(typedRow)].Obj;
    EXPECT_EQ(t.SbKingaku, u"800"_s);
    text = u"4"_s;
    ASSERT_TRUE(s->CommitQuantity(typedRow, text, 4));
    EXPECT_EQ(t.SbKonkNum, u"4"_s);
    EXPECT_EQ(t.SbKonkPlanNum, u"8"_s);
    EXPECT_EQ(t.SbKingaku, u"800"_s);
}

// The same 細別 is opened in three modes one after another, with a new sheet for each. Prices can be
// typed in the rough-cost view alone, while remarks are taken in all three but do not go to the
// same place: the summary writes trwTEKIYO, and the other two keep theirs in the memo of the
// record.
TEST_P(SethubiSheetTest, PricesOnlyInTheRoughCostViewAndRemarksByMode)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    Node(l3, 5, 4, u"掘削"_s, 2.5);
    {
        auto s = Load(cmPublicWorks);
        const int row = s->RowOfNode(s->SheetNodeOf(4, 5));
        // A refused price must leave no trace, neither in the row nor in Modified; otherwise the
        // user would be asked to save a change that did not happen.
        EXPECT_FALSE(s->CommitPrice(row, u"1200"_s));
        EXPECT_TRUE(s->Rows()[size_t(row)].Obj->SbGenkTanka.isEmpty());
        EXPECT_FALSE(s->Modified);
        EXPECT_TRUE(s->CommitRemark(row, u"一行目\r\n二行目"_s));
    }
    // The public-works remark was accepted above, yet the remark column is still empty. The
    // rough-cost view finds the text again in its own remark field.
    EXPECT_EQ(Stored(WorkTable<TTblTRW>(db), 5, {trwTEKIYO}), QStringList{QString()});
    {
        auto s = Load(cmRoughCost);
        const int row = s->RowOfNode(s->SheetNodeOf(4, 5));
        const TSBObj &o = *s->Rows()[size_t(row)].Obj;
        EXPECT_EQ(o.SbGenkTekiyo, u"一行目\r\n二行目"_s);
        EXPECT_TRUE(s->CommitPrice(row, u"1200.7"_s));
        // The price is cut to whole units for the amount, 1200.7 to 1200, but is itself kept with
        // its decimals, as the memo below shows.
        EXPECT_EQ(o.SbGenkKingaku, u"3000"_s); // 1200 x 2.5
        EXPECT_TRUE(s->Modified);
    }
    const QString memo = Stored(WorkTable<TTblTRW>(db), 5, {trwTREESANSIKI}).value(0);
    // The line break typed in the remark is stored in this form inside the memo, and reading it
    // back gives the two lines again.
    EXPECT_TRUE(memo.contains(u"[$D$A]"_s)) << memo.toStdString();
    EXPECT_TRUE(memo.contains(u"1200.7"_s)) << memo.toStdString();
    {
        auto s = Load(cmSummary);
        const int row = s->RowOfNode(s->SheetNodeOf(4, 5));
        EXPECT_EQ(s->Rows()[size_t(row)].Obj->SbGenkTanka, u"1200.7"_s);
        EXPECT_TRUE(s->CommitRemark(row, u"摘要"_s));
    }
    EXPECT_EQ(Stored(WorkTable<TTblTRW>(db), 5, {trwTEKIYO}), QStringList{u"摘要"_s});
}

// Rows depend on the visibility of the nodes and on their pick-up signs, and neither is followed
// automatically. Change the nodes first with ShowMaterialNodes or RefreshSelectSigns, then call
// RebuildRows; without that last call the grid keeps its old rows.
TEST_P(SethubiSheetTest, MaterialRowsFollowTheirNodes)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *first = Node(l3, 5, 4, u"掘削"_s, 2);
    Node(l3, 6, 4, u"積込"_s, 3);
    TLsObj &p = Sheet(first, skPriceBreakdown);
    const QString memo = Memo({{u"%blcalc/%unt"_s, u"L"_s}});
    MaterialRow(p, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    MaterialRow(p, {2, 6, u"軽油"_s, memo, u"3"_s, 3});
    MaterialRow(p, {3, 6, u"砂"_s, memo, u"1"_s, 1, 0}); // not picked up

    TSethubiSheet s(db, main, cmPublicWorks);
    s.Setup(); // opens without its material rows
    EXPECT_EQ(RowNames(s),
              (QStringList{u"1:改良"_s, u"2:土工"_s, u"3:掘削工"_s, u"4:掘削"_s, u"4:積込"_s}));
    EXPECT_FALSE(s.SheetNodeOf(kMaterialLevel, 2)->Visible());
    EXPECT_EQ(s.SbCount(), 5);

    s.ShowMaterialNodes(nullptr, true, true);
    EXPECT_TRUE(s.SheetNodeOf(kMaterialLevel, 2)->Visible());
    // Showing the materials does not override the pick-up sign: 砂 has a sign of 0 and stays
    // hidden.
    EXPECT_FALSE(s.SheetNodeOf(kMaterialLevel, 3)->Visible());
    s.RebuildRows(0);
    EXPECT_EQ(RowNames(s), (QStringList{u"1:改良"_s, u"2:土工"_s, u"3:掘削工"_s, u"4:掘削"_s,
                                        u"5:軽油"_s, u"4:積込"_s}));

    // A sign cleared in the work reaches the node, and the row goes.
    EditRow<TTblTLW>(2, [&](auto &t) { t.SetSmallint(tlwSENTAKUSIGN, 0); });
    // The edit above went straight to the table, past the sheet, so the node still has the old
    // sign until this call reads it again.
    s.RefreshSelectSigns(nullptr);
    EXPECT_EQ(GetTrObj(s.SheetNodeOf(kMaterialLevel, 2))->TrISlt, 0);
    s.RebuildRows(1);
    EXPECT_EQ(RowNames(s).size(), 5);
    EXPECT_EQ(s.SbCount(), 5);
}

// Compares what a row's record holds with what its cells show. CellOf applies the rules of
// display, so a value may be present in the record and still give an empty cell, as the previous
// quantity 7 does here.
TEST_P(SethubiSheetTest, CellsShowWhatTheRowCarries)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"一般工"_s);
    Obj(l3).TrGrp = kGeneralGroup;
    TVstNode *item = Node(l3, 5, 4, u"床掘"_s, 2, Memo({{u"%blcalc/%inp_plannum"_s, u"1"_s}}));
    EditRow<TTblTRW>(5, [&](auto &t) { t.SetFloat(trwZENKCALCNUM, 7); });
    TLsObj &p = Sheet(item, skPriceBreakdown);
    MaterialRow(
        p, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}, {u"%blcalc_old/%per"_s, u"1"_s}})});
    MaterialRow(p,
                {2, 6, u"軽油"_s,
                 Memo({{u"%blcalc/%unt"_s, u"L"_s}, {u"%blktankakeiyaku/%dsptnk"_s, u"120.25"_s}}),
                 u"3"_s, 3});
    auto s = Load();
    const int itemRow = s->RowOfNode(s->SheetNodeOf(4, 5));
    const int oilRow = s->RowOfNode(s->SheetNodeOf(kMaterialLevel, 2));
    // A first issue shows no previous quantity whatever the record holds.
    EXPECT_EQ(RowNamed(*s, u"床掘"_s).SbZenkNum, u"7"_s);
    EXPECT_TRUE(s->CellOf(itemRow, scZenkNum).Text.isEmpty());
    // The unit quantity equal in both revisions shows once.
    EXPECT_EQ(s->CellOf(itemRow, scPer).Text, u"1"_s);
    // Second is the other revision's value in the same cell. It stays empty because both unit
    // quantities are 1.
    EXPECT_TRUE(s->CellOf(itemRow, scPer).Second.isEmpty());
    // A 細別 of a general 種別 without calculation sheet takes a typed quantity; a material not.
    EXPECT_FALSE(s->CellOf(itemRow, scKonkNum).Protected);
    EXPECT_TRUE(s->CellOf(oilRow, scKonkNum).Protected);
    // The colour comes from the %inp_plannum mark in the memo of the 細別, which makes its design
    // quantity a hand-entered one.
    EXPECT_EQ(s->CellOf(itemRow, scKonkPlanNum).FontColor, kHandEnteredColor);
    EXPECT_TRUE(s->CellOf(oilRow, scKonkPlanNum).Text.isEmpty());
    const TSBCell price = s->CellOf(oilRow, scTanka);
    EXPECT_EQ(price.Text, u"120.25"_s);
    EXPECT_EQ(price.KindIndex, -1);
    EXPECT_EQ(price.Digits, 2);
    EXPECT_TRUE(price.Protected);
    EXPECT_FALSE(s->CellOf(oilRow, scTekiyo).Protected);
}

// Amounts are added up level by level from the already rounded amounts of the 細別, not from raw
// products. 100.2 is cut to 100, and 100 x 2.5 = 250; with 33 from 積込 that makes 283 for 掘削工, and
// the 30 of 盛土工 brings the upper levels to 313.
TEST_P(SethubiSheetTest, LevelRowsTotalTheRoundedItemAmounts)
{
    TVstNode *l1 = Node(root, 2, 1, u"改良"_s);
    TVstNode *l2 = Node(l1, 3, 2, u"土工"_s);
    TVstNode *a3 = Node(l2, 4, 3, u"掘削工"_s);
    TVstNode *b3 = Node(l2, 7, 3, u"盛土工"_s);
    TVstNode *a = Node(a3, 5, 4, u"掘削"_s, 2.5);
    TVstNode *b = Node(a3, 6, 4, u"積込"_s, 1);
    TVstNode *c = Node(b3, 8, 4, u"盛土"_s, 3);
    const auto price = [](const QString &p) {
        return Memo({{u"%blcalc/%per"_s, u"1"_s}, {u"%blktankakeiyaku/%dsptnk"_s, p}});
    };
    MaterialRow(Sheet(a, skPriceBreakdown), {1, 0, QString(), price(u"100.2"_s)}); // 250
    MaterialRow(Sheet(b, skPriceBreakdown), {2, 0, QString(), price(u"33"_s)});    // 33
    MaterialRow(Sheet(c, skPriceBreakdown), {3, 0, QString(), price(u"10"_s)});    // 30
    {
        TSethubiSheet s(db, main, cmPublicWorks);
        // Set before Setup, because Setup works out the amounts and the level totals with these
        // roundings.
        s.UnitPriceRounding = s.AmountRounding = TPsMarume{2, 0};
        s.Setup();
        EXPECT_EQ(RowNamed(s, u"掘削"_s).SbKingaku, u"250"_s);
        EXPECT_EQ(RowNamed(s, u"掘削工"_s).SbKingaku, u"283"_s);
        EXPECT_EQ(RowNamed(s, u"盛土工"_s).SbKingaku, u"30"_s);
        EXPECT_EQ(RowNamed(s, u"土工"_s).SbKingaku, u"313"_s);
        EXPECT_EQ(RowNamed(s, u"改良"_s).SbKingaku, u"313"_s);
        // Only a general 種別 gives its 細別 a quantity cell.
        QString refused = u"9"_s;
        // 掘削工 is not a general 種別, so the entry is refused. The next two checks make sure that the
        // refusal neither changed the quantity nor left an empty calculation sheet behind.
        EXPECT_FALSE(s.CommitQuantity(s.RowOfNode(s.SheetNodeOf(4, 5)), refused, 9));
        EXPECT_EQ(RowNamed(s, u"掘削"_s).SbKonkNum, u"2.5"_s);
        EXPECT_EQ(TSethubiSheet::CountSheetsOfType(s.SheetNodeOf(3, 4), kGeneralCalcSheetType), 0);
        // A new quantity carries through to every level above (盛土工 turned general).
        Obj(b3).TrGrp = kGeneralGroup;
        QString text = u"4"_s;
        ASSERT_TRUE(s.CommitQuantity(s.RowOfNode(s.SheetNodeOf(4, 8)), text, 4));
        // 10 x 4 replaces 10 x 3 here, and the top level moves by the same 10, from 313 to 323. A
        // commit thus has to refresh the totals of the parents as well as its own row.
        EXPECT_EQ(RowNamed(s, u"盛土工"_s).SbKingaku, u"40"_s);
        EXPECT_EQ(RowNamed(s, u"改良"_s).SbKingaku, u"323"_s);
    }
    // The same design with the same prices, opened as a summary, shows no totals on its levels.
    TSethubiSheet summary(db, main, cmSummary);
    summary.Setup();
    EXPECT_TRUE(RowNamed(summary, u"改良"_s).SbKingaku.isEmpty());
}

// Moves and deletes material rows through their nodes and follows the order numbers in the table.
// The numbers must stay gapless from 1 in tree order after both operations, since the order column
// is what keeps the sequence of the materials.
TEST_P(SethubiSheetTest, MaterialRowsMovedAndDeletedKeepTheirOrder)
{
    MessageScript script;
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 2);
    TVstNode *other = Node(l3, 6, 4, u"積込"_s, 2);
    TLsObj &p = Sheet(item, skPriceBreakdown);
    const QString memo = Memo({{u"%blcalc/%unt"_s, u"L"_s}});
    MaterialRow(p, {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    for (qint32 no : {2, 3, 4})
        MaterialRow(p, {no, 6, u"材料%1"_s.arg(no), memo, u"1"_s, 1});
    MaterialRow(Sheet(other, skPriceBreakdown),
                {5, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    FakeHost host;
    auto s = Load();
    s->Host = &host;
    // Reads the table anew on each call and lists the materials as row number and order number.
    // The walk goes by row number, so a move changes the second figure and not the sequence of the
    // list. The level check leaves out the root rows of the 代価表.
    const auto orders = [&] {
        QStringList out;
        auto t = WorkTable<TTblTLW>(db);
        t->SelectIndex(0);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetSmallint(tlwTANSLISTLEVEL) == 6)
                out << u"%1:%2"_s.arg(t->GetInteger(tlwTANSLISTNO))
                           .arg(t->GetInteger(tlwTANSLISTORDER));
        }
        return out;
    };
    TVstNode *fourth = s->SheetNodeOf(kMaterialLevel, 4);
    // Onto another 細別: refused.
    s->MoveMaterialRow(fourth, s->SheetNodeOf(4, 6));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"\"材料4\" は \"積込\" に移動する事は出来ません。"_s);
    // The refused move wrote nothing: the order numbers are still the ones the rows started with.
    EXPECT_EQ(orders(), (QStringList{u"2:2"_s, u"3:3"_s, u"4:4"_s}));
    // Before the first material: renumbered from 1, the row follows the node.
    s->MoveMaterialRow(fourth, s->SheetNodeOf(kMaterialLevel, 2));
    EXPECT_EQ(orders(), (QStringList{u"2:2"_s, u"3:3"_s, u"4:1"_s}));
    EXPECT_EQ(RowNames(*s).mid(3, 4),
              (QStringList{u"4:掘削"_s, u"5:材料4"_s, u"5:材料2"_s, u"5:材料3"_s}));
    EXPECT_TRUE(s->Modified);

    s->DeleteMaterialRow(s->SheetNodeOf(kMaterialLevel, 2));
    // The gap left by 材料2 is closed: 材料3 moves up from order 3 to 2, behind 材料4 at 1.
    EXPECT_EQ(orders(), (QStringList{u"3:2"_s, u"4:1"_s}));
    EXPECT_EQ(s->L6TrObjs().size(), 2u);
    // The refused move, the move and the delete together produce these two calls, both for 細別 5.
    EXPECT_EQ(host.calls, (QStringList{u"recalc 5"_s, u"changed 5 代価表"_s}));
    s->DeleteMaterialRow(s->SheetNodeOf(kMaterialLevel, 3));
    s->DeleteMaterialRow(s->SheetNodeOf(kMaterialLevel, 4));
    EXPECT_TRUE(orders().isEmpty());
    // The last one gone, the 代価表 root row says its quantity is missing.
    auto t = WorkTable<TTblTLW>(db);
    // Looks up the root row of the first 代価表 by its row number, to read the flag that the last
    // delete had to set.
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({1}));
    t->ReadRecord();
    EXPECT_EQ(t->GetFlag(rfIncomplete), 1);
    EXPECT_EQ(RowNames(*s).size(), 5);
}

// With two 代価表 below one 細別 there is no telling which one applies, so neither is used: no material
// nodes, no unit price and no amount, even though both sheets hold valid totals and the first has
// a material.
TEST_P(SethubiSheetTest, TwoPriceSheetsGiveNoMaterialsNorPrices)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 2);
    const QString totals =
        Memo({{u"%blcalc/%per"_s, u"1"_s}, {u"%blktankakeiyaku/%dsptnk"_s, u"100"_s}});
    const QString memo = Memo({{u"%blcalc/%unt"_s, u"L"_s}});
    TLsObj &first = Sheet(item, skPriceBreakdown);
    MaterialRow(first, {1, 0, QString(), totals});
    MaterialRow(first, {2, 6, u"軽油"_s, memo, u"1"_s, 1});
    MaterialRow(Sheet(item, skPriceBreakdown), {3, 0, QString(), totals});
    auto s = Load();
    EXPECT_EQ(s->SheetNodeOf(4, 5)->ChildCount(), 0);
    EXPECT_TRUE(s->L6TrObjs().empty());
    const TSBObj &o = RowNamed(*s, u"掘削"_s);
    EXPECT_TRUE(o.SbTanka.isEmpty());
    EXPECT_TRUE(o.SbKingaku.isEmpty());
}

ZQ_DB_TEST_SUITE(SethubiSheetTest);

// Checks the two print lists filled from one sheet. The breakdown takes the levels, the 細別 and the
// closing cost rows, which have level 0, and leaves out the materials. The track-work list takes
// the 細別 alone and numbers them.
TEST_P(SethubiSheetTest, PrintItemsOfTheBreakdownAndTheTrackWorkEstimate)
{
    SetRevisionCount(db.WorkId(), 2);
    TVstNode *l2 = Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s);
    TVstNode *l3 = Node(l2, 4, 3, u"掘削工"_s);
    TVstNode *updated = Node(l3, 5, 4, u"掘削"_s, 2.5);
    TVstNode *fresh = Node(l3, 6, 4, u"積込"_s, 2);
    Node(l3, 7, 4, u"運搬"_s, 1); // no 代価表
    Obj(updated).TrLock = true;
    EditRow<TTblTRW>(5, [&](auto &t) {
        t.SetFloat(trwZENKCALCNUM, 1.5);
        t.SetFloat(trwZENKPLANNUM, 1.5);
    });
    const QString memo = Memo({{u"%blcalc/%per"_s, u"1"_s},
                               {u"%blcalc_old/%per"_s, u"1"_s},
                               {u"%blktankakeiyaku/%dsptnk"_s, u"100.7"_s},
                               {u"%blztankakeiyaku/%dsptnk"_s, u"90"_s}});
    TLsObj &p = Sheet(updated, skPriceBreakdown);
    // A deleted root row stands before the valid one. TankaNo is expected to be 12 below, so the
    // search has to skip row 11 and not simply take the first root it meets.
    MaterialRow(p, {11, 0, QString(), memo, QString(), 0, 1, 1}); // a deleted root first
    MaterialRow(p, {12, 0, QString(), memo});
    MaterialRow(p, {13, 6, u"軽油"_s, Memo({{u"%blcalc/%unt"_s, u"L"_s}})});
    MaterialRow(Sheet(fresh, skPriceBreakdown), {21, 0, QString(), memo});

    auto s = Load();
    s->AmountRounding = TPsMarume{2, 0};
    // Makes the material row visible on purpose. Without it the absence of 軽油 from the printed
    // names would prove nothing.
    s->ShowMaterialNodes(nullptr, true, false);
    s->RebuildRows(0);
    ASSERT_TRUE(s->Rows().size() > 6u); // the material row is shown
    TSekPaPrnOptList_UWK list;
    s->FillPrintBreakdown(&list);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << u"%1:%2"_s.arg(list[i]->Level).arg(list[i]->Name);
    // The cost build-up of the overhead statement follows the design's rows (no tax rate set).
    EXPECT_EQ(names, (QStringList{u"1:改良"_s, u"2:土工"_s, u"3:掘削工"_s, u"4:掘削"_s, u"4:積込"_s,
                                  u"4:運搬"_s, u"0:直接工事費"_s, u"0:純工事費"_s, u"0:工事原価"_s,
                                  u"0:工事価格"_s, u"0:工事費計"_s}));
    // Previous and current figures side by side: 100.7 is cut to 100, and 100 x 2.5 = 250; earlier
    // it was 90 x 1.5 = 135. The differences are 1.0 in quantity and 115 in amount.
    const TSekPaPrnOptItem_UWK &u = *list[3];
    EXPECT_EQ(u.Key, 5);
    EXPECT_EQ(u.JigyoKbn, u"工事"_s);
    EXPECT_EQ(u.KojiKbn, u"改良"_s);
    EXPECT_EQ(u.HenkoTitle, u"第2回変更"_s);
    EXPECT_EQ(double(u.Suryo), 2.5);
    EXPECT_EQ(double(u.Tanka), 100.0); // whole units toward zero
    EXPECT_EQ(double(u.Kingaku), 250.0);
    EXPECT_EQ(u.TankaNo, 12);
    EXPECT_TRUE(u.Changed);
    EXPECT_EQ(double(u.ZenkaiSuryo), 1.5);
    EXPECT_EQ(double(u.ZenkaiKingaku), 135.0);
    EXPECT_EQ(double(u.SuryoZogen), 1.0);
    EXPECT_EQ(double(u.KingakuZogen), 115.0);
    // 積込 carries the same previous price in its memo but is not marked with TrLock, so it prints
    // as unchanged and with a previous amount of 0.
    const TSekPaPrnOptItem_UWK &f = *list[4];
    EXPECT_FALSE(f.Changed);
    EXPECT_EQ(double(f.ZenkaiKingaku), 0.0);
    EXPECT_EQ(f.TankaNo, 21);
    // TankaNo 0 stands for no 代価表, both for a 細別 without one and for the 種別 row checked next.
    EXPECT_EQ(list[5]->TankaNo, 0);
    EXPECT_EQ(list[2]->TankaNo, 0);

    TSekPaPrnList_UWK track;
    s->FillTrackWorkBreakdown(&track);
    ASSERT_EQ(track.Count(), 3);
    EXPECT_EQ(track[0]->KoshuName, u"土工"_s);
    // The number counts the printed 細別, not the 代価表 that exist: 運搬 has none and still gets the
    // third. Small numbers are padded with blanks, while 1234 gets a thousands separator.
    EXPECT_EQ(track[0]->TankaHyoText, u"第   1号単価表"_s);
    EXPECT_EQ(track[2]->TankaHyoText, u"第   3号単価表"_s);
    EXPECT_TRUE(track[0]->Changed);
    EXPECT_EQ(double(track[0]->ZenkaiSuryo), 1.5);
    EXPECT_FALSE(track[1]->Changed);
    EXPECT_EQ(TrackWorkTableText(1234), u"第1,234号単価表"_s);
    s->FillPrintBreakdown(nullptr); // nothing to fill
}

// The rough-cost print takes price and remark from the hand-entered %blgenk block and not from the
// 代価表, which has no price here. 1250.9 is cut to 1250, and 1250 x 4 gives 5000.
TEST_P(SethubiSheetTest, RoughCostItemsTakeTheHandPricesAndTheHeadOptions)
{
    // The whole settings object is copied and put back by the guard, so a further setting changed
    // in this test is restored without extra code.
    const TZQRegistry saved = GlobalSettings;
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    GlobalSettings.GCSTJigoKbn = false;
    GlobalSettings.GCSTKojiKbn = true;
    GlobalSettings.GCSTPrnStyle = 0;
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    TVstNode *item = Node(l3, 5, 4, u"掘削"_s, 4);
    EditRow<TTblTRW>(5, [&](auto &t) {
        t.SetString(trwTREESANSIKI,
                    Memo({{u"%blgenk/%tnk"_s, u"1250.9"_s}, {u"%blgenk/%tek"_s, u"概算"_s}}));
    });
    MaterialRow(Sheet(item, skPriceBreakdown),
                {1, 0, QString(), Memo({{u"%blcalc/%per"_s, u"1"_s}})});
    auto s = Load(cmRoughCost);
    TSekPaPrnOptGSList_GSU list;
    s->FillPrintRoughCost(&list);
    // Three levels and one 細別; unlike the breakdown print, no overhead rows are appended here.
    ASSERT_EQ(list.Count(), 4);
    const TSekPaPrnOptGSItem_GSU &g = *list[3];
    // The first head field is switched off by GCSTJigoKbn and must come out empty, while the next
    // one is switched on and takes the name of the first level.
    EXPECT_TRUE(g.JigyoKbn.isEmpty());
    EXPECT_EQ(g.KojiKbn, u"改良"_s);
    EXPECT_EQ(g.HenkoTitle, u"当　初"_s);
    EXPECT_EQ(double(g.Tanka), 1250.0);
    EXPECT_EQ(g.Tekiyo, u"概算"_s);
    EXPECT_EQ(double(g.Kingaku), 5000.0);  // the whole-unit price times the quantity
    EXPECT_EQ(double(g.KojiHiRitsu), 0.0); // only with the separate rate column
}

// The design's overhead settings and what a cost view stored of its statements.
class SethubiOverheadTest : public SethubiSheetTest
{
protected:
    // The masters in TChartModule are static and outlive a single test. They are dropped after the
    // base set-up, so that rates read for another database are not used here, and dropped again in
    // TearDown before the base class cleans up.
    void SetUp() override
    {
        SethubiSheetTest::SetUp();
        TChartModule::ForgetMasters();
    }
    void TearDown() override
    {
        TChartModule::ForgetMasters();
        SethubiSheetTest::TearDown();
    }
    // The settings are written to the record the table stands on, hence First and ReadRecord
    // before it. Call it before a sheet is set up, because the overheads are worked out during
    // Setup.
    void WriteSettings(const TFSyokeihiHoseiItem &settings)
    {
        auto t = WorkTable<TTblATW>(db);
        t->First();
        t->ReadRecord();
        WriteSyokeihiHosei(0, *t, settings);
    }
    // Elements of a block of the attribute document ("%a/%b" path), as "name=value".
    QStringList StoredBlock(const QString &path)
    {
        auto t = WorkTable<TTblATW>(db);
        t->First();
        t->ReadRecord();
        // A reference to what GetXML points at and not a copy, so the table has to stay open until
        // the elements have been read.
        const TXMLTag &doc = *t->GetXML(atwKojiSansiki);
        TXMLNode *block = doc.FindNode(doc.FindRoot(), path.split(u'/'));
        // A missing block gives "none" and an existing block without elements gives an empty list.
        // The batch test below relies on this difference.
        if (!block)
            return {u"none"_s};
        QStringList out;
        for (TXMLNode *n = block->FirstChild(); n; n = n->NextSibling())
            if (n->IsElement())
                out << n->NodeName() + u'=' + doc.ReadString(n, QString());
        return out;
    }
    // Rows without a node are the closing cost rows, as they belong to no part of the design. The
    // text has four places in fixed order, so an empty previous amount or remark leaves trailing
    // blanks, as in "直接工事費 250  ". The rough flag switches both amounts to the hand-priced
    // figures.
    static QStringList SummaryRows(const TSethubiSheet &s, bool rough)
    {
        QStringList out;
        for (const TSBRow &r : s.Rows())
            if (!r.Node)
                out << u"%1 %2 %3 %4"_s.arg(
                    r.Obj->SbName, rough ? r.Obj->SbGenkKingaku : r.Obj->SbKingaku,
                    rough ? r.Obj->SbGenkKingaku2 : r.Obj->SbZenkKingaku, r.Obj->SbGenkTekiyo);
        return out;
    }
    // 掘削 250 of direct cost, 積込 33 of built-up temporary works (damage prevention item).
    void BuildDesign()
    {
        TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
        TVstNode *a = Node(l3, 5, 4, u"掘削"_s, 2.5);
        TVstNode *b = Node(l3, 6, 4, u"積込"_s, 1);
        // Takes the 33 of 積込 out of direct cost and files it under one item of the built-up
        // temporary works. It reappears in the stored statement as krkin_104 and in the total
        // tkkin_02.
        Obj(b).TrSyukei.Kind = skKyotuTsumiage;
        Obj(b).TrSyukei.Flag = kt104;
        const auto price = [](const QString &p) {
            return Memo({{u"%blcalc/%per"_s, u"1"_s}, {u"%blktankakeiyaku/%dsptnk"_s, p}});
        };
        MaterialRow(Sheet(a, skPriceBreakdown), {1, 0, QString(), price(u"100.2"_s)});
        MaterialRow(Sheet(b, skPriceBreakdown), {2, 0, QString(), price(u"33"_s)});
    }
};

TEST_P(SethubiOverheadTest, ThePublicWorksViewStoresItsStatementAndEndsWithTheCostBuildUp)
{
    BuildDesign();
    TFSyokeihiHoseiItem settings;
    settings.SyouhizeiRitu = 10;
    WriteSettings(settings);
    {
        TSethubiSheet s(db, main, cmPublicWorks);
        s.UnitPriceRounding = s.AmountRounding = TPsMarume{2, 0};
        s.Setup();
        // No rate masters: only 工事価格 is worked out, 10 % tax truncated.
        EXPECT_EQ(SummaryRows(s, false),
                  (QStringList{u"直接工事費 250  "_s, u"共通仮設費 33  "_s, u"純工事費 283  "_s,
                               u"工事原価 283  "_s, u"工事価格 283  "_s, u"消費税相当額 28  "_s,
                               u"工事費計 311  "_s}));
        EXPECT_TRUE(s.Modified);
        // The summary rows show their amounts like any row, and have no quantity cell to edit.
        const int last = int(s.Rows().size()) - 1;
        EXPECT_EQ(s.CellOf(last, scKingaku).Text, u"311"_s);
        EXPECT_TRUE(s.CellOf(last, scKonkNum).Protected);
    }
    EXPECT_EQ(
        StoredBlock(u"%blkanssyokeihi/%blsyukeikin"_s),
        (QStringList{u"tkkin_01=250"_s, u"tkkin_02=33"_s, u"krkin_000=250"_s, u"krkin_104=33"_s}));
    // The last element is the grand total, the same 311 the closing row shows.
    EXPECT_EQ(StoredBlock(u"%blkanssyokeihi/%blhimokukin"_s).last(), u"H0100030=311"_s);
    EXPECT_EQ(StoredBlock(u"%blgskanssyokeihi"_s), QStringList{u"none"_s});
    // The same statement again is no change of the design.
    TSethubiSheet again(db, main, cmPublicWorks);
    // The roundings must match those of the first sheet; different amounts would give a different
    // statement and set Modified.
    again.UnitPriceRounding = again.AmountRounding = TPsMarume{2, 0};
    again.Setup();
    EXPECT_EQ(SummaryRows(again, false).size(), 7);
    EXPECT_FALSE(again.Modified);
}

// The rough-cost view works from hand-entered prices, of which this design has none, so 250 and 33
// do not appear. The figures come from the hand-set rate and base amount: 1,000,000 x 2.5 % =
// 25000, plus 10 % tax of 2500, makes 27500. The previous column is read from the statement stored
// for the earlier revision.
TEST_P(SethubiOverheadTest, TheRoughCostViewTakesHandSetRatesAndAChangedDesignsPreviousStatement)
{
    BuildDesign();
    SetRevisionCount(db.WorkId(), 1);
    {
        auto t = WorkTable<TTblATW>(db);
        t->First();
        t->ReadRecord();
        TXMLTag doc;
        // The changes are made on a copy of the stored document, which SetXML then puts back
        // between Edit and Post.
        doc.CopyFrom(*t->GetXML(atwKojiSansiki));
        TXMLNode *previous = doc.ForceNode(doc.ForceRoot(), {u"%blgszanssyokeihi"_s});
        // Just the grand total is planted, so 工事費計 is the one closing row with a previous amount,
        // 20000, and the others show 0.
        doc.WriteFloat(doc.ForceNode(previous, {u"%blhimokukin"_s}), 20000, u"H0100030"_s);
        t->Edit();
        t->SetXML(atwKojiSansiki, &doc);
        t->Post();
    }
    TFSyokeihiHoseiItem settings;
    settings.SyouhizeiRitu = 10;
    settings.GsNin[0] = {true, 2.5};
    settings.GsNinit[0] = {true, 1000000};
    // Written to the same record after the planted statement. The 20000 expected below also shows
    // that storing the settings leaves that block in place.
    WriteSettings(settings);
    TSethubiSheet s(db, main, cmRoughCost);
    s.AmountRounding = TPsMarume{2, 0};
    s.Setup();
    // 1 000 000 × 2.5 % for 共通仮設費 with its remark; the rows have no hand-set amounts.
    EXPECT_EQ(SummaryRows(s, true),
              (QStringList{u"共通仮設費(率計上) 25000 0 率=2.5%  対象額=1,000,000"_s,
                           u"共通仮設費 25000 0 "_s, u"純工事費 25000 0 "_s, u"工事原価 25000 0 "_s,
                           u"工事価格 25000 0 "_s, u"消費税相当額 2500 0 消費税率=10%"_s,
                           u"工事費計 27500 20000 "_s}));
    // The remark is stored with the statement under the code of its cost item, so it can be shown
    // again without working the rate out anew.
    EXPECT_EQ(StoredBlock(u"%blgskanssyokeihi/%blkeijyobiko"_s),
              QStringList{u"C0702015=率=2.5%  対象額=1,000,000"_s});
    // This view writes its own block alone; the public-works statement is not created along the
    // way.
    EXPECT_EQ(StoredBlock(u"%blkanssyokeihi"_s), QStringList{u"none"_s});
}

// The batch recalculation rebuilds the 設計数量総括表's cost build-up: both statements are stored
// from the recalculated amounts; the track-work edition stores none.
TEST_P(SethubiOverheadTest, TheBatchRecalculationOfTheSummarySheetStoresBothStatements)
{
    BuildDesign();
    TFSyokeihiHoseiItem settings;
    settings.SyouhizeiRitu = 10;
    WriteSettings(settings);
    const QStringList none{u"none"_s};
    // The track-work run comes first, while the design has no statement yet. After the other run
    // the blocks would exist, and "none" could no longer show that this one stores nothing.
    RecalcSummaryCostSheet(db, disp, true);
    EXPECT_EQ(StoredBlock(u"%blkanssyokeihi"_s), none);
    EXPECT_EQ(StoredBlock(u"%blgskanssyokeihi"_s), none);

    RecalcSummaryCostSheet(db, disp, false);
    // 250 + 33 and 10 % tax as the public-works view works it out; the rough-cost statement is
    // stored beside it, with no amounts since nothing is priced by hand.
    EXPECT_EQ(StoredBlock(u"%blkanssyokeihi/%blhimokukin"_s).last(), u"H0100030=311"_s);
    EXPECT_NE(StoredBlock(u"%blgskanssyokeihi"_s), none);
    // An empty list and not "none": the block has been written, but it contains no amounts.
    EXPECT_EQ(StoredBlock(u"%blgskanssyokeihi/%blhimokukin"_s), QStringList());
}

ZQ_DB_TEST_SUITE(SethubiOverheadTest);

} // namespace zqtest
