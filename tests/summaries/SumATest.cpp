// The quantity summary sheets: the layout code of the options, the cells of a row (rounded
// previous and current values, differences on the shown values, 式 rows), and over a small work
// on both back ends the rows and pane taken from the tree, the material rows of a 代価表, what a
// save stores and what a page-count run leaves alone.
#include "SummaryWorkFixture.h"

#include "controls/TrNodeRules.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "summaries/SumA.h"
#include "summaries/SumM.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using R = TSumARole;

// Checks the quantity summary in two ways. The plain tests pass hand-built options and rows
// straight to the layout and cell functions and compare codes, column positions and value texts.
// The database tests share a fixture that writes a small work; each loads it into the tree display
// and, in most of them, Open() takes a TSumAModel through Choose, Build, Load and Fill. Sheet rows
// are addressed from GetFixedRows() + 1, in the order of model.Rows. One test compares the shown
// quantities with a Python process, and the last two cover the link text and rounding hint
// functions of SumM.
TSumAOptions Opt(int style, int quantities, bool twoLine = false, bool code = false,
                 bool level6 = false)
{
    TSumAOptions o;
    o.Style = style;
    o.Quantities = quantities;
    o.TwoLine = twoLine;
    o.Code = code;
    o.Level6 = level6;
    return o;
}

TEST(SumALayouts, TheLayoutCodeFollowsTheFiveOptions)
{
    // The prefix follows the sheet kind and the last two digits the options. With Style 1 the tens
    // digit is 1 for two lines; the units digit adds 1 for level 6 and 2 for the code, but starts
    // at 4 for quantities 2 and then adds 1 for the code. So Opt(1, 0, false, true, true) gives 1
    // + 2 = 3, AK003, and Opt(1, 2, true, true) gives AK015. With Style 0 the two-line, code and
    // level 6 flags change nothing: quantities 0 still gives 20.
    const struct
    {
        int kind;
        TSumAOptions options;
        const char *code;
        int columns;
    } cases[] = {
        {skDesignSummary, Opt(0, 2), "AS021", 8},
        {skDesignSummary, Opt(0, 0, true, true, true), "AS020", 7},
        {skWorkTypeSummary, Opt(1, 0), "AK000", 9},
        {skWorkTypeSummary, Opt(1, 0, false, false, true), "AK001", 10},
        {skWorkTypeSummary, Opt(1, 1, false, false, true), "AK000", 9}, // level 6 only with M 0
        {skWorkTypeSummary, Opt(1, 0, false, true), "AK002", 10},
        {skWorkTypeSummary, Opt(1, 0, false, true, true), "AK003", 11},
        {skWorkTypeSummary, Opt(1, 2), "AK004", 12},
        {skWorkTypeSummary, Opt(1, 2, false, true), "AK005", 13},
        {skWorkTypeSummary, Opt(1, 1, true), "AK010", 8},
        {skWorkTypeSummary, Opt(1, 0, true, false, true), "AK011", 9},
        {skWorkTypeSummary, Opt(1, 0, true, true), "AK012", 9},
        {skWorkTypeSummary, Opt(1, 0, true, true, true), "AK013", 10},
        {skWorkTypeSummary, Opt(1, 2, true), "AK014", 10},
        {skWorkTypeSummary, Opt(1, 2, true, true), "AK015", 11},
        // A damaged settings file: no layout, no columns.
        {skWorkTypeSummary, Opt(2, 0), "", 0},
        {skDesignSummary, Opt(-1, 2), "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SumALayoutCode(c.kind, c.options), U(c.code));
        // The columns are looked up by the digits, not by the full code, so this also checks that
        // SumALayoutDigits and SumALayoutCode agree on what the options choose.
        EXPECT_EQ(int(SumALayout(SumALayoutDigits(c.options)).Columns.size()), c.columns);
    }
    // Col() counts from 1 and returns 0 for a role the layout lacks. In layout 13 the previous
    // value has no column of its own, because it shares the one of the current value.
    const TSumALayout l13 = SumALayout(QStringLiteral("13"));
    EXPECT_EQ(l13.Col(R::Code), 1);
    EXPECT_EQ(l13.Col(R::Level6Name), 6);
    EXPECT_EQ(l13.Col(R::Prev), 0);
    EXPECT_TRUE(l13.SharedColumn());
    const TSumALayout l05 = SumALayout(QStringLiteral("05"));
    EXPECT_EQ(l05.HeaderRows, 2);
    // Columns is a vector counted from 0 while Col() counts from 1, hence the - 1. The role must
    // exist in the layout: a Col() of 0 would turn into a huge index here.
    EXPECT_EQ(l05.Columns[size_t(l05.Col(R::Diff2) - 1)].Group, U("設計数量"));
    EXPECT_EQ(l05.Columns.back().Heading, U("摘　要"));
    EXPECT_EQ(SumALayout(QStringLiteral("21")).DataHeight, 42);
}

TEST(SumALayouts, EachLayoutLaysItsColumnsAndHeadingsOnASheet)
{
    for (const char *digits : {"00", "04", "13", "21"}) {
        SCOPED_TRACE(digits);
        const TSumALayout layout = SumALayout(U(digits));
        TBook work, foot;
        TSheetHead head;
        const TSheetPair pair = LaySumASheet(work, foot, U("総括"), layout, head);
        ASSERT_TRUE(pair.Work);
        EXPECT_EQ(pair.Work->GetColCount(), int(layout.Columns.size()));
        EXPECT_EQ(pair.Work->GetFixedRows(), layout.HeaderRows);
        EXPECT_EQ(pair.Work->PaperOrient, 0);
        // The column headings are expected in the last header row, which is row 2 for a layout
        // with two of them. Sheet columns count from 1 and layout.Columns from 0.
        for (int c = 1; c <= pair.Work->GetColCount(); ++c) {
            EXPECT_EQ(pair.Work->GetColRecord(c, 0)->Size, layout.Columns[size_t(c - 1)].Width);
            EXPECT_EQ(pair.Work->GetCell(c, layout.HeaderRows, 2)->ValueText(0),
                      layout.Columns[size_t(c - 1)].Heading);
        }
        EXPECT_EQ(head.Items[hiKoji], 3);
        EXPECT_EQ(head.Items[hiSaib], 0);
    }
    // Empty digits give a layout without columns, and laying it yields no work sheet instead of an
    // empty one. Callers have to test pair.Work before using it, as Open() does below.
    TBook work, foot;
    TSheetHead head;
    EXPECT_FALSE(LaySumASheet(work, foot, U("総括"), SumALayout(QString()), head).Work);
}

// The value texts of a role's cell: "-" for a value not set.
QString Values(const TSumACells &cells, R role)
{
    // Each cell has room for a second value, which the shared column uses: "12.4|10" is the
    // current value followed by the previous one. Joining the whole array also makes a case fail
    // when a value turns up where "-" is expected.
    const TSumACell &c = cells[size_t(role)];
    QStringList out;
    for (const TSumAValue &v : c.V)
        out << (v.Set ? v.Text : QStringLiteral("-"));
    return out.join(u'|');
}

// Builds a level 4 row whose calculated and design quantities are equal, so a case differs only by
// the pair its options take and by that pair's rounding. Marume.A (half-up, one decimal) serves
// the calculated quantities. The conversion's AllKind and AllDigits (down, two decimals) serve the
// design quantities, as no case ranges are set that could match first.
TSumARow Item(const char *unit, Extended prev, Extended cur)
{
    TSumARow row;
    row.Level = 4;
    row.Name = U("細別");
    row.Unit = U(unit);
    row.Remarks = U("摘要");
    InitMarume(skWorkTypeSummary, row.Marume);
    row.Marume.A.Kind = 1;
    row.Marume.A.Digits = 1;
    row.Conversion.AllKind = 2;
    row.Conversion.AllDigits = 2;
    row.PrevCalc = prev;
    row.CurCalc = cur;
    row.PrevPlan = prev;
    row.CurPlan = cur;
    return row;
}

TEST(SumACells, QuantitiesAreRoundedAndDifferencesTakenOnTheShownValues)
{
    const TSumALayout l00 = SumALayout(QStringLiteral("00"));
    const TSumALayout l10 = SumALayout(QStringLiteral("10"));
    const TSumALayout l04 = SumALayout(QStringLiteral("04"));
    TSumAOptions absolute = Opt(1, 0);
    absolute.AbsoluteVal = true;
    // The quantities are chosen so that rounding too late shows. 12.35 - 10.04 is 2.31 and would
    // round to 2.3, while the shown 12.4 - 10.0 gives 2.4. For the design pair 3.456 - 1.239 is
    // 2.217, but 3.45 - 1.23 gives 2.22. The expected texts carry no padding zeros ("10", not
    // "10.0"), since the decimals are kept apart from the text.
    const struct
    {
        const char *name;
        TSumARow row;
        TSumALayout layout;
        TSumAOptions options;
        int revision;
        const char *prev, *cur, *diff, *cur2, *diff2;
    } cases[] = {
        // Half-up at one decimal: 10.04 and 12.35 show 10.0 and 12.4, so the difference is 2.4.
        {"calculated", Item("m3", 10.04L, 12.35L), l00, Opt(1, 0), 1, "10|-", "12.4|-", "2.4|-",
         "-|-", "-|-"},
        {"initial", Item("m3", 10.04L, 12.35L), l00, Opt(1, 0), 0, "-|-", "12.4|-", "-|-", "-|-",
         "-|-"},
        // A 式 row: 0 and 2.5 show 0 and 1, the difference 1; with the absolute option a
        // decrease shows no sign.
        {"lump sum", Item("式", 0, 2.5L), l00, Opt(1, 0), 1, "0|-", "1|-", "1|-", "-|-", "-|-"},
        {"lump decrease", Item("式", 2.5L, 0), l00, Opt(1, 0), 1, "1|-", "0|-", "-1|-", "-|-",
         "-|-"},
        {"absolute", Item("式", 2.5L, 0), l00, absolute, 1, "1|-", "0|-", "1|-", "-|-", "-|-"},
        // One column: the current value first, the previous as its second value.
        {"shared", Item("m3", 10.04L, 12.35L), l10, Opt(1, 0, true), 1, "-|-", "12.4|10", "2.4|-",
         "-|-", "-|-"},
        // Design quantities by the catch-all rule (down, two decimals), unrounded difference.
        {"design", Item("m3", 1.239L, 3.456L), l00, Opt(1, 1), 1, "1.23|-", "3.45|-", "2.22|-",
         "-|-", "-|-"},
        {"both", Item("m3", 1.239L, 3.456L), l04, Opt(1, 2), 1, "1.2|-", "3.5|-", "2.3|-", "3.45|-",
         "2.22|-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TSumACells cells = SumARowCells(c.row, c.layout, c.options, c.revision);
        EXPECT_EQ(Values(cells, R::Prev), U(c.prev));
        EXPECT_EQ(Values(cells, R::Cur), U(c.cur));
        EXPECT_EQ(Values(cells, R::Diff), U(c.diff));
        EXPECT_EQ(Values(cells, R::Cur2), U(c.cur2));
        EXPECT_EQ(Values(cells, R::Diff2), U(c.diff2));
        // The name of a level 4 row goes to the Saib column; the units test below finds that of a
        // level 2 row under Kosy.
        EXPECT_EQ(Values(cells, R::Saib), U("細別|-"));
    }
}

TEST(SumACells, ARefreshShowsTheDesignQuantityTheTransferWillGive)
{
    const TSumALayout l00 = SumALayout(QStringLiteral("00"));
    const TSumALayout l04 = SumALayout(QStringLiteral("04"));
    // Stored design quantities 10 and 99; calculated 10.04 and 12.35.
    TSumARow item = Item("m3", 10.04L, 12.35L);
    // The stored quantities lie far from the calculated ones, so the result tells its source:
    // 99.00 is the stored value and 12.35 the one worked out anew from CurCalc.
    item.PrevPlan = 10;
    item.CurPlan = 99;
    TSumARow fixed = item;
    // A fixed design quantity keeps its stored value even in a refresh, which is why this case
    // expects 99.00 like the one without refresh.
    fixed.PlanFixed = true;
    TSumARow converted = item;
    // The conversion has to be active and name another unit to take effect. 12.35 / 2 is 6.175,
    // which the catch-all rule cuts to 6.17; half-up would give 6.18, so the case also proves
    // which rounding was applied.
    converted.Conversion.Active = 1;
    converted.Conversion.Unit = U("t");
    converted.Conversion.Factor = 2;
    TSumARow lump = Item("式", 0, 2.5L);
    // Item() has set CurPlan to 2.5 as well. With 0 in its place, the expected 1 can only come
    // from the calculated quantity.
    lump.CurPlan = 0;
    TSumARow kosy = item;
    kosy.Level = 2;
    const struct
    {
        const char *name;
        TSumARow row;
        int revision;
        bool refresh;
        const char *cur;
    } cases[] = {
        {"built", item, 1, false, "99.00"},
        {"refreshed", item, 1, true, "12.35"},
        {"initial", item, 0, true, "12.35"},
        {"fixed by hand", fixed, 1, true, "99.00"},
        // 12.35 in tonnes at 2 m3 a tonne, down at two decimals.
        {"converted", converted, 1, true, "6.17"},
        {"converted initial", converted, 0, true, "6.17"},
        {"lump sum", lump, 1, true, "1"},
        {"work type", kosy, 1, true, "12.35"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TSumACells cells = SumARowCells(c.row, l00, Opt(1, 1), c.revision, c.refresh);
        const TSumAValue &v = cells[size_t(R::Cur)].V[0];
        ASSERT_TRUE(v.Set);
        // The text alone would read "99", so it is formatted with the value's own digits to
        // compare the decimals as well. A Kind of 0 is replaced by 1 to give the formatter a
        // rounding method, and trimmed() removes the padding of the aligned format.
        EXPECT_EQ(FormatRoundValue(v.Kind == 0 ? 1 : v.Kind, v.Digits, kFmtAlign,
                                   StrToFloatSafe(v.Text), U("#,##0"), 3)
                      .trimmed(),
                  U(c.cur));
    }
    // Both groups: the refreshed unit is the conversion's alone.
    EXPECT_EQ(Values(SumARowCells(converted, l04, Opt(1, 2), 1, true), R::Unit), U("t|-"));
    // Without a refresh both units stand in the one cell on two lines, the conversion's unit first
    // and the item's own below it.
    EXPECT_EQ(Values(SumARowCells(converted, l04, Opt(1, 2), 1, false), R::Unit), U("t\nm3|-"));
}

TEST(SumACells, UnitsFollowTheConversionAndTheOptions)
{
    const TSumALayout l04 = SumALayout(QStringLiteral("04"));
    TSumARow row = Item("m3", 1, 2);
    row.Conversion.Active = 1;
    row.Conversion.Unit = U("t");
    // The calculated quantities keep the item's own unit even with an active conversion. Only the
    // design quantities are in the converted one, so Opt(1, 0) shows m3 and Opt(1, 1) shows t.
    EXPECT_EQ(Values(SumARowCells(row, l04, Opt(1, 0), 1), R::Unit), U("m3|-"));
    EXPECT_EQ(Values(SumARowCells(row, l04, Opt(1, 1), 1), R::Unit), U("t|-"));
    EXPECT_EQ(Values(SumARowCells(row, l04, Opt(1, 2), 1), R::Unit), U("t\nm3|-"));
    // Existence instead of quantities: 式, the stored marks.
    row.VolExist = true;
    // With VolExist set, the marks replace the quantities 1 and 2 in both groups and the
    // conversion's unit no longer shows. The difference is taken on the marks too: 1 - 0 = 1.
    row.PrevVol = 0;
    row.CurVol = 1;
    const TSumACells exists = SumARowCells(row, l04, Opt(1, 2), 1);
    EXPECT_EQ(Values(exists, R::Unit), U("式|-"));
    EXPECT_EQ(Values(exists, R::Cur), U("1|-"));
    EXPECT_EQ(Values(exists, R::Cur2), U("1|-"));
    EXPECT_EQ(Values(exists, R::Diff), U("1|-"));
    // 工種 and 種別 rows without unit and quantities keep their remarks.
    TSumAOptions bare = Opt(1, 0);
    bare.UnitOutput = true;
    // The row is built anew because the existence flag and the conversion set above would
    // otherwise carry over into this part.
    row = Item("m3", 1, 2);
    row.Level = 2;
    const TSumACells kosy = SumARowCells(row, l04, bare, 1);
    EXPECT_EQ(Values(kosy, R::Kosy), U("細別|-"));
    EXPECT_EQ(Values(kosy, R::Unit), U("-|-"));
    EXPECT_EQ(Values(kosy, R::Cur), U("-|-"));
    // Written is separate from Set: the quantity cell of this row counts as written although it
    // holds no value.
    EXPECT_TRUE(kosy[size_t(R::Cur)].Written);
    EXPECT_EQ(Values(kosy, R::Remarks), U("摘要|-"));
}

// SetUp only writes to the database; the tree display is filled later by Load(). A test that needs
// more rows or another revision count must therefore write them before it calls Load().
class SumATest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        // 河川 > 工事 > 工種A > 種別A with four items: 細別m3 and 細別式 taken up, one not tallied
        // and one not picked up; 工種B whose only item is not tallied.
        TopRows();
        // The numbers after the work are the tree number, the level, the parent and the position
        // among its siblings. Row 6 is thus a level 3 node under 5, and row 30 a level 4 node
        // under 6.
        Row(work, 100, 4, 4, 0, "細別m3", 0, kTallied);
        Row(work, 101, 4, 4, 1, "細別式", 0, kTallied);
        Row(work, 102, 4, 4, 2, "集計しない", 0, "000001100");
        Row(work, 103, 4, 4, 3, "拾わない", 0, kTallied);
        // This item has the same tally flags as the first two, so the cleared pick-up sign is the
        // one thing that keeps it out of the rows.
        Set<TTblTRW>(103, {{trwSENTAKUSIGN, 0}});
        Row(work, 5, 2, 2, 1, "工種B", 0, kTallied);
        Row(work, 6, 3, 5, 0, "種別B", 0, kTallied);
        Row(work, 30, 4, 6, 0, "集計外", 0, "000001100");
        Set<TTblTRW>(100, {{trwMSYOTANI, U("m3")},
                           {trwTREEMARUME, RoundingText(1, 1)},
                           {trwZENKCALCNUM, 10.04},
                           {trwKONKCALCNUM, 12.35},
                           {trwTEKIYO, U("元の摘要")}});
        // No rounding is stored for the 式 item. It shows 1 for a quantity other than zero and 0
        // for zero, so 0.0 and 2.5 appear as 0 and 1.
        Set<TTblTRW>(101, {{trwMSYOTANI, U("式")}, {trwZENKCALCNUM, 0.0}, {trwKONKCALCNUM, 2.5}});
        Sheet(work, 500, 3, skWorkTypeSummary, "工種数量総括表", 0);
        Sheet(work, 501, 1, skDesignSummary, "設計数量総括表", 0);
        // The 代価表 of 細別m3: two material rows, the first with its own total rounding.
        Sheet(work, 200, 100, skPriceBreakdown, "代価", 1);
        // This row stands at list level 0 and does not appear in the summary; rows 1001 and 1002
        // are the ones the material test finds.
        Material(1000, 200, 0, Block({{"%unt", "m"}}), 0,
                 {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
        Material(1001, 200, 0, Block({{"%unt", "m3"}, {"%zcd", "Z1"}}), 2.7,
                 {{tlwTANSLISTNAME, U("材料1")},
                  {tlwTANSLISTKIKA, U("規格1")},
                  {tlwTANSLISTMARUME, TotalRoundingText(2, 0)}});
        // No total rounding is stored here on purpose. Coming after a row that rounds down to
        // units, 2.75 would show as 2 if the rounding of row 1001 were carried over.
        Material(1002, 200, 1, Block({{"%unt", "kg"}}), 2.75, {{tlwTANSLISTNAME, U("材料2")}});
        // The tool needs the database, so it is made here, after the base class has run its own
        // SetUp, and not where the member is declared.
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
    }
    TLsObj SheetOf(int kind)
    {
        // The numbers must match the sheets stored in SetUp, because StoreSumAHidden is given
        // nothing but this object to find its sheet by.
        TLsObj ls;
        ls.LsNo = kind == skDesignSummary ? 501 : 500;
        ls.LsTyp = kind;
        ls.LsNam = U("総括表");
        return ls;
    }
    // Builds, loads and fills Model's sheet; the work sheet.
    TSheet *Open(TSumAModel &model, int kind, const TSumAOptions &options)
    {
        // The order matters. Choose sets the layout that Build lays out, and Load collects the
        // rows that Fill writes. StoreBaseLayout has to run before ReadLayout applies the stored
        // changes, so that a later WriteLayoutDiff compares with the untouched layout. When the
        // options choose no layout, Load still runs, but there is no sheet to fill and null is
        // returned.
        const TLsObj ls = SheetOf(kind);
        model.Choose(ls, options);
        const TSheetPair pair = model.Build(workBook, footBook, ls.LsNam);
        model.Load(*tool, disp, disp.FindNodeByTreeNo(3), SheetKindEditor(kind));
        if (pair.Work) {
            TSheetLayoutBlocks blocks(pair.Work, pair.Foot);
            blocks.StoreBaseLayout();
            TXMLTag xml;
            TagTextToDoc(model.StoredLayout(*tool), xml);
            blocks.ReadLayout(xml);
            model.Fill(*pair.Work);
        }
        return pair.Work;
    }
    // A role without a column gives an empty text, just as an empty cell does, so an expected
    // empty string does not prove that the column exists. Index 1 reads the second value of a
    // cell.
    QString Shown(TSheet &work, const TSumAModel &model, int row, R role, int index = 0)
    {
        const int col = model.Layout.Col(role);
        return col ? work.GetCell(col, row, 2)->DisplayText(index).trimmed() : QString();
    }
    // Walks the pane from the node after the first one, so the pane must already hold at least one
    // node.
    QStringList PaneNames(TSumAModel &model)
    {
        QStringList out;
        // After the design's own node.
        for (TVstNode *n = model.Pane.GetFirst()->GetNext(); n; n = n->GetNext())
            out << GetTrObj(n)->TrNam;
        return out;
    }
    QStringList ListRows() { return Rows<TTblLIW>(work); }

    // The order of these two members matters: they are constructed as declared, and disp takes a
    // reference to nodes.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
    TBook workBook, footBook;
    TVstNodes pane;
};

TEST_P(SumATest, RowsAndPaneHoldTheTalliedItemsWithTheirShownQuantities)
{
    // One revision makes this a changed design, so the previous and difference columns are filled.
    // The material test below leaves the count alone and finds them empty.
    SetRevisionCount(work, 1);
    ASSERT_NO_FATAL_FAILURE(Load());
    TSumAModel model(db, pane);
    TSheet *sheet = Open(model, skDesignSummary, Opt(1, 0));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(model.LayoutCode, U("AS000"));
    EXPECT_EQ(model.Head.RevisionCount, 1);
    QStringList names;
    for (const TSumARow &r : model.Rows)
        names << r.Name;
    EXPECT_EQ(names, QStringList({U("工種A"), U("種別A"), U("細別m3"), U("細別式")}));
    // The pane also holds 河川 and 工事, which get no row of their own, because it shows the path down
    // to the listed items.
    EXPECT_EQ(PaneNames(model), QStringList({U("河川"), U("工事"), U("工種A"), U("種別A"),
                                             U("細別m3"), U("細別式")}));
    const int first = sheet->GetFixedRows() + 1;
    ASSERT_EQ(sheet->GetRowCount(), first + 3);
    EXPECT_EQ(Shown(*sheet, model, first, R::Kosy), U("工種A"));
    EXPECT_EQ(Shown(*sheet, model, first + 2, R::Saib), U("細別m3"));
    EXPECT_EQ(Shown(*sheet, model, first + 2, R::Prev), U("10.0"));
    EXPECT_EQ(Shown(*sheet, model, first + 2, R::Cur), U("12.4"));
    EXPECT_EQ(Shown(*sheet, model, first + 2, R::Diff), U("2.4"));
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Prev), U("0"));
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Cur), U("1"));
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Diff), U("1"));
    // The third entry of model.Rows stands in the third data row. FindRowOfNode has to lead from
    // its pane node back to that row.
    EXPECT_EQ(model.FindRowOfNode(*sheet, model.Rows[2].Node), first + 2);
}

TEST_P(SumATest, AWorkTypesSummaryListsTheMaterialRowsOfItsItemsPriceSheet)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TSumAModel model(db, pane);
    TSheet *sheet = Open(model, skWorkTypeSummary, Opt(1, 0, false, true, true));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(model.LayoutCode, U("AK003"));
    // The materials follow their item directly: 工種A, 種別A, 細別m3, 材料1, 材料2, 細別式. Hence 材料1 is at
    // first + 3 and 細別式 at first + 5.
    ASSERT_EQ(model.Rows.size(), 6u);
    const int first = sheet->GetFixedRows() + 1;
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Level6Name), U("材料1"));
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Code), U("Z1"));
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Remarks), U("規格1"));
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Unit), U("m3"));
    // The first row's own rounding (down to units); the second has none and shows its value as
    // it is rather than the rounding of the row before it.
    EXPECT_EQ(Shown(*sheet, model, first + 3, R::Cur), U("2"));
    EXPECT_EQ(Shown(*sheet, model, first + 4, R::Cur), U("2.75"));
    EXPECT_EQ(Shown(*sheet, model, first + 5, R::Saib), U("細別式"));
    // An initial design: no previous values.
    EXPECT_EQ(Shown(*sheet, model, first + 2, R::Prev), QString());
    EXPECT_EQ(Shown(*sheet, model, first + 2, R::Diff), QString());
    // The materials also become children of their item in the pane, at TrLvl 5, one below the
    // item's own 4, and the item is left open so that they show.
    TVstNode *item = model.Rows[2].Node;
    ASSERT_EQ(item->ChildCount(), 2);
    EXPECT_EQ(GetTrObj(item->Child(0))->TrLvl, 5);
    EXPECT_TRUE(item->Expanded());
}

TEST_P(SumATest, ASaveStoresUnitsRoundingsRemarksAndTheLayoutOfItsCode)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    {
        TSumAModel model(db, pane);
        TSheet *sheet = Open(model, skWorkTypeSummary, Opt(1, 0));
        ASSERT_TRUE(sheet);
        const int first = sheet->GetFixedRows() + 1;
        // The remark is changed in the sheet's cell but the rounding in model.Rows, so Store has
        // to gather its values from both places.
        sheet->SetCellValue(model.Layout.Col(R::Remarks), first + 2, false, false, U("新しい摘要"),
                            0);
        sheet->GetColRecord(model.Layout.Col(R::Kika), 1)->Size = 50;
        model.Rows[2].Marume.A.Digits = 2;
        // This is a second TSheetLayoutBlocks on the sheet that Open() prepared, so the difference
        // it writes relies on the base layout kept from there.
        TSheetLayoutBlocks blocks(sheet, sheet->FootSheet());
        TMyTransaction transaction(db);
        model.Store(
            *tool, sheet, 500, false, [&](TXMLTag &xml) { blocks.WriteLayoutDiff(xml); },
            [](TXMLTag &) {});
        transaction.Commit();
    }
    EXPECT_EQ(GetText<TTblTRW>(100, trwTEKIYO), U("新しい摘要"));
    // The stored rounding is read back through ReadTrMarume instead of being compared as text, so
    // the test depends on its meaning and not on how it is written. The item is needed for its
    // level.
    TMarume stored;
    InitMarume(skWorkTypeSummary, stored);
    TTrObj item;
    item.TrLvl = 4;
    ReadTrMarume(&item, stored, GetText<TTblTRW>(100, trwTREEMARUME));
    EXPECT_EQ(stored.A.Digits, 2);
    EXPECT_EQ(ListRows().size(), 1);
    // Another sheet of the same layout code takes the width.
    TVstNodes pane2;
    // The model and its pane are new, and Open() reads StoredLayout into the sheet before filling
    // it. That is how the width of 50 set above comes back.
    TSumAModel again(db, pane2);
    TSheet *sheet = Open(again, skWorkTypeSummary, Opt(1, 0));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetColRecord(again.Layout.Col(R::Kika), 0)->Size, 50);
}

TEST_P(SumATest, APageCountRunStoresThePagesAndNoLayout)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    // No sheet is passed: the function lays out and counts the pages by itself. The count goes
    // into the sheet's own record, read below, and not into the table that holds the layouts.
    StoreSumAHidden(db, SheetOf(skDesignSummary), disp, nullptr, kPageCountRunKind);
    EXPECT_TRUE(ListRows().isEmpty());
    TXMLTag xml;
    TagTextToDoc(GetText<TTblSLW>(501, slwSUMLISTSANSIKI), xml);
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {QStringLiteral("%bltpna")});
    ASSERT_TRUE(block);
    EXPECT_EQ(xml.ReadString(block, QStringLiteral("%prnpgcnt")), U("1,1"));
    EXPECT_TRUE(db.Modified);
}

TEST_P(SumATest, OptionsThatChooseNoLayoutGiveAnEmptySheetAndStoreNoLayoutRow)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TSumAModel model(db, pane);
    // Style 3 has no layout, so Build gives no work sheet. Load must cope with that and leave the
    // rows empty.
    EXPECT_FALSE(Open(model, skWorkTypeSummary, Opt(3, 0)));
    EXPECT_TRUE(model.Rows.empty());
    // Store is called with a null sheet, as a caller would after such an Open(), and must neither
    // fail nor leave a layout row behind.
    model.Store(
        *tool, nullptr, 500, false, [](TXMLTag &) {}, [](TXMLTag &) {});
    EXPECT_TRUE(ListRows().isEmpty());
}

TEST_P(SumATest, DuringAnExcelOutputTheCurrentCellsCarryTheirLinkTexts)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TXlsLink link;
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active);
        link.Active = active;
        TVstNodes pane2;
        TSumAModel model(db, pane2);
        // The link must be set before Open(), because Fill writes the link texts together with the
        // cells. It is declared outside the loop so that it outlives each model pointing to it.
        model.Link = &link;
        TSheet *sheet = Open(model, skWorkTypeSummary, Opt(1, 0, false, true, true));
        ASSERT_TRUE(sheet);
        const int first = sheet->GetFixedRows() + 1;
        const int cur = model.Layout.Col(R::Cur);
        const auto text = [&](int row) { return sheet->GetCell(cur, row, 2)->Texts[2]; };
        // 細別m3 (one decimal, half-up) and its first material row (units, down).
        EXPECT_EQ(text(first + 2),
                  active ? U(R"("get","SumG_SUM","100","-1","0","1","1")") : QString());
        // The two numbers after the name are the tree number of the item and the number of its
        // material row, 100 and 1001 as written in SetUp.
        EXPECT_EQ(text(first + 3),
                  active ? U(R"("get","CalCP0","100","1001","1","0","1")") : QString());
        EXPECT_EQ(text(first + 5).isEmpty(), !active);
    }
}

// The quantities shown for items of every rounding method and several digit positions are
// those Python's decimal module gives for the stored values, read as the sqlite3 tool prints
// them (15 significant digits). The quantity columns hold three decimals.
TEST_P(SumATest, TheShownQuantitiesEqualPythonsDecimalRounding)
{
    SetRevisionCount(work, 1);
    // Digits below zero round to the left of the decimal point. With -1 and half-up, 1255 and 1349
    // show as 1,260 and 1,350, and the difference is 90.
    const struct
    {
        const char *unit;
        double prev, cur;
        uint8_t kind;
        int32_t digits;
    } items[] = {
        {"m3", 2.345, 1234.5678, kRoundHalfUp, 2}, {"m2", 1.15, 2.25, kRoundHalfUp, 1},
        {"m", 99.995, 100.004, kRoundHalfUp, 2},   {"t", 12.34, 56.78, kRoundDown, 1},
        {"kg", 0.001, 0.011, kRoundUp, 2},         {"本", 1234.5, 5678.5, kRoundHalfUp, 0},
        {"m3", 1255, 1349, kRoundHalfUp, -1},      {"m3", 987654.321, 123.456, kRoundDown, -2},
        {"m2", 70.0049, 70.0051, kRoundUp, 3},     {"m", 0.5, 0.4999, kRoundHalfUp, 0},
        {"式", 0, 2.5, kRoundHalfUp, 1},           {"m3", 3.14159, 2.71828, kRoundUp, 3},
    };
    for (qint32 i = 0; i < qint32(std::size(items)); ++i) {
        // Numbers from 300 stay clear of the fixture's rows, and positions from 10 put these items
        // behind its four under the same node. The number is also what finds the sheet row again
        // below.
        const qint32 no = 300 + i;
        Row(work, no, 4, 4, 10 + i, "項目", 0, kTallied);
        Set<TTblTRW>(no, {{trwMSYOTANI, U(items[i].unit)},
                          {trwTREEMARUME, RoundingText(items[i].kind, items[i].digits)},
                          {trwZENKCALCNUM, items[i].prev},
                          {trwKONKCALCNUM, items[i].cur}});
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    TSumAModel model(db, pane);
    TSheet *sheet = Open(model, skDesignSummary, Opt(1, 0));
    ASSERT_TRUE(sheet);
    // The stored values as text, with each item's rounding, for Python.
    QJsonArray input;
    for (qint32 i = 0; i < qint32(std::size(items)); ++i) {
        const qint32 no = 300 + i;
        // The values go over as decimal text because the binary double can lie on the other side
        // of a half. 1.15 is stored as slightly less than 1.15 and would round to 1.1 at one
        // decimal; its 15-digit text gives the expected 1.2.
        input.append(QJsonArray{QString::number(double(Get<TTblTRW>(no, trwZENKCALCNUM)), 'g', 15),
                                QString::number(double(Get<TTblTRW>(no, trwKONKCALCNUM)), 'g', 15),
                                items[i].kind, items[i].digits,
                                items[i].unit == std::string("式")});
    }
    // The program takes the difference after rounding both values, as the sheet does, and turns 式
    // items into 1 or 0 first. Its modes are keyed by the numbers of the rounding kinds, so the
    // two must stay in step. Output has thousands separators and never fewer than zero decimals.
    static const char *const kProgram = R"(
import decimal, json, sys
from decimal import Decimal as D
modes = {1: decimal.ROUND_HALF_UP, 2: decimal.ROUND_DOWN, 3: decimal.ROUND_UP}
def show(v, digits):
    return '{:,.{}f}'.format(v, max(digits, 0))
out = []
for prev, cur, kind, digits, lump in json.loads(sys.argv[1]):
    if lump:
        kind, digits = 2, 0
        p, q = D(1 if D(prev) != 0 else 0), D(1 if D(cur) != 0 else 0)
    else:
        step = D(1).scaleb(-digits)
        p = D(prev).quantize(step, rounding=modes[kind])
        q = D(cur).quantize(step, rounding=modes[kind])
    out.append([show(p, digits), show(q, digits), show(q - p, digits)])
print(json.dumps(out))
)";
    QProcess python;
    // The data is passed as a program argument without a shell in between, so the quotes in the
    // JSON need no escaping.
    python.start(U("/usr/bin/python3"),
                 {U("-c"), U(kProgram),
                  QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact))});
    // This is also false when the interpreter could not be started, so a machine without Python
    // fails here and not at the comparison.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(expected.size(), qsizetype(std::size(items)));
    const int first = sheet->GetFixedRows() + 1;
    for (qint32 i = 0; i < qint32(std::size(items)); ++i) {
        SCOPED_TRACE(i);
        // The value -1 marks an item that is not among the rows; the check after the loop then
        // stops the test before a wrong cell is read.
        int row = -1;
        for (size_t r = 0; r < model.Rows.size(); ++r)
            if (model.Rows[r].TreeNo == 300 + i)
                row = first + int(r);
        ASSERT_GE(row, first);
        const QJsonArray e = expected[i].toArray();
        EXPECT_EQ(Shown(*sheet, model, row, R::Prev), e[0].toString());
        EXPECT_EQ(Shown(*sheet, model, row, R::Cur), e[1].toString());
        EXPECT_EQ(Shown(*sheet, model, row, R::Diff), e[2].toString());
    }
}

ZQ_DB_TEST_SUITE(SumATest);

} // namespace

namespace {

// The initial-design summary's link of the calculated cell: the conversion's rounding and
// factor when the item converts, else the summary rounding.
TEST(SumMLinks, TheCalculatedCellsLinkTakesTheRoundingOfItsUnit)
{
    TXlsLink link;
    link.Active = true;
    TSumARow item;
    item.TreeNo = 100;
    item.Level = 4;
    item.Unit = U("m3");
    item.Marume.A.Kind = 1;
    item.Marume.A.Digits = 1;
    item.Conversion.Unit = U("ｍ３");
    item.Conversion.Factor = 2;
    item.Conversion.ConvKind = 2;
    item.Conversion.ConvDigits = 3;
    EXPECT_EQ(SumMLinkText(link, item), U(R"("get","SumG_SUM","100","-1","0","1","1")"));
    // Switching the conversion on is not enough to change the link. Its unit must also differ from
    // the item's by more than character width.
    item.Conversion.Active = 1;
    // Full-width ｍ３ is the item's own unit.
    EXPECT_EQ(SumMLinkText(link, item), U(R"("get","SumG_SUM","100","-1","0","1","1")"));
    item.Conversion.Unit = U("t");
    // The last three fields change from 0, 1, 1 to 1, 3, 2, where the 3 is ConvDigits in place of
    // the summary's one digit.
    EXPECT_EQ(SumMLinkText(link, item), U(R"("get","SumG_SUM","100","-1","1","3","2")"));
    link.Active = false;
    EXPECT_EQ(SumMLinkText(link, item), QString());
}

// The rounding hint of a conversion with three cases: its columns counted in CP932 bytes.
TEST(SumMRoundingHint, AThreeCaseConversionGivesTheGoldenText)
{
    TTrCnvMarume c;
    c.Active = 1;
    // An empty bound leaves the range open on that side. The three cases are below 10, from 10 up
    // to but not including 100, and from 100 on, each with the kind and digits at the same index.
    // AllKind and AllDigits give the その他 line.
    c.Lower = {QString(), U("10"), U("100")};
    c.Upper = {U("10"), U("100"), QString()};
    c.CaseKind = {1, 2, 3};
    c.CaseDigits = {2, 1, 0};
    c.AllKind = 1;
    c.AllDigits = 3;
    TMarume m;
    InitMarume(skOriginalSummary, m);
    m.A.Kind = 2;
    m.A.Digits = 1;
    const QString hint = BuildRoundingHint(U("掘削"), c, m);
    // A full-width character counts as two bytes. The lower bound takes 11 bytes and the upper 9:
    // three spaces, 10, 以上 and ～ make 3 + 2 + 4 + 2 = 11, and two spaces, 100 and 未満 make 2 + 3 +
    // 4 = 9. Two spaces follow, so each rounding text starts after 22 bytes.
    const QString golden = U("総括数量(設計数量) - 掘削\r\n"
                             "              10未満  四捨五入 小数以下２桁\r\n"
                             "   10以上～  100未満  切り捨て 小数以下１桁\r\n"
                             "  100以上～           切り上げ 整数位　１桁\r\n"
                             "              その他  四捨五入 小数以下３桁\r\n"
                             "\r\n"
                             "総括数量              切り捨て 小数以下１桁");
    EXPECT_EQ(hint, golden);
}

} // namespace
