// The unit-quantity table without a window: its layout built into a book, the calculated
// quantities from the survey head, the subtotal sums and stored rows loaded and saved.
#include "ZqTest.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "tablesheets/CalESheet.h"
#include "tablesheets/CalXSheet.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

// Each test builds the unit-quantity table into a book, sets up rows, fills cells and compares
// what a cell holds (Entry) with what it displays (Shown). The survey head sits in the rows object
// as quantity, basis and unit, and evaluation reads it from there. Three calls follow each other:
// RecalcCells writes the quantity formulas, SetRowFormulas the subtotal sums, and RecalcAll
// evaluates both. Shown quantities mean something only after the last call.
struct TUnitTable
{
    TBook work;
    TBook foot;
    TCalXSheet table;
    TCalERows rows;
    TSheetPair pair;

    explicit TUnitTable(int numPosition = 0)
    {
        TLsObj ls;
        ls.LsTyp = 0x432000;
        ls.LsNo = 4;
        table.RowEvents = &rows;
        table.Options = {numPosition, false};
        pair = table.BuildLayout(work, foot, ls, CalELayout(numPosition));
        FinishCalESheet(*pair.Work);
        rows.SheetNo = ls.LsNo;
        rows.KindCode = SheetKindCode(ls.LsTyp);
        // 250 over 100 makes the factor 2.5 behind the quantities expected in the tests below.
        rows.Survey = u"250"_s;
        rows.Basis = u"100"_s;
        rows.Unit = u"m"_s;
    }
    TSheet &W() { return *pair.Work; }
    QString Entry(int col, int row)
    {
        QString text;
        W().GetEditText(col, row, text, false);
        return text;
    }
    QString Shown(int col, int row) { return W().GetCell(col, row, 2)->DisplayText(0).trimmed(); }
    // Rows 3 .. 2 + Count, each set up for entry.
    void Rows(int count)
    {
        // Row 1 holds the headings and row 2 the basis, so data starts at row 3 and Rows(3) gives
        // rows 3 to 5.
        W().SetRowCount(2 + count);
        for (int r = 3; r <= W().GetRowCount(); ++r)
            rows.ProcessNewRow(W(), r);
    }
};

} // namespace

TEST(CalESheet, HeadingsStandOnTheFirstRowAndTheUnitQuantityHeadingNamesTheSurveyUnit)
{
    TUnitTable t;
    EXPECT_EQ(t.Entry(1, 1), u"名　　称");
    EXPECT_EQ(t.Entry(4, 1), u"計算数量");
    EXPECT_TRUE(t.Entry(1, 2).isEmpty());
    RefreshCalEHeading(t.W());
    EXPECT_EQ(t.Shown(3, 1), u"単位数量(m)");
    // A unit of blanks counts as none, so the brackets go too. The heading changes only when it is
    // refreshed.
    t.rows.Unit = u" "_s;
    RefreshCalEHeading(t.W());
    EXPECT_EQ(t.Shown(3, 1), u"単位数量");
    TMarumeItem survey;
    ShowCalEBasis(t.W(), u"100.000"_s, survey);
    EXPECT_TRUE(t.W().GetCell(3, 2, 2)->Protect != 0);
    // Blanks are removed so that the padding of the displayed number does not matter.
    EXPECT_EQ(t.Shown(3, 2).remove(u' '), u"[100.000]");
}

TEST(CalESheet, TheQuantityIsTheUnitQuantityTimesTheSurveyQuantityOverTheBasis)
{
    TUnitTable t;
    t.Rows(3);
    t.W().SetCellValue(3, 3, true, false, u"3.5"_s, 0);
    t.W().SetCellValue(3, 4, true, false, u"1"_s, 0);
    TCalERows::RecalcCells(t.W());
    t.W().RecalcAll();
    // The cell holds only a reference to the unit quantity; survey and basis come in during
    // evaluation: 3.5 × 250 / 100 = 8.75.
    EXPECT_EQ(t.Entry(4, 3), u"=C3");
    EXPECT_EQ(t.Shown(4, 3), u"8.750");
    EXPECT_EQ(t.Shown(4, 4), u"2.500");
    // A blank unit quantity: no formula and nothing shown.
    EXPECT_TRUE(t.Entry(4, 5).isEmpty());
    EXPECT_TRUE(t.Shown(4, 5).isEmpty());
    // The basis is not part of the formula text, so RecalcAll alone brings the change in. A basis
    // of 0 gives 0.
    t.rows.Basis = u"0"_s;
    t.W().RecalcAll();
    EXPECT_EQ(t.Shown(4, 3).toDouble(), 0.0);
}

// Rows 3-5 data, 6 subtotal, 7-8 data, 9 subtotal; a subtotal under the heading or under another
// subtotal sums nothing.
TEST(CalESheet, SubtotalRowsSumTheQuantitiesSinceThePreviousSubtotal)
{
    TUnitTable t;
    t.Rows(9);
    for (int r : {6, 9, 10, 11})
        TCalERows::FormatRow(t.W(), r, true);
    TCalERows::FormatRow(t.W(), 3, false);
    // Each unit quantity equals its row number, so a wrong row in a sum shows in the total.
    for (int r : {3, 4, 5, 7, 8})
        t.W().SetCellValue(3, r, true, false, QString::number(r), 0);
    TCalERows::RecalcCells(t.W());
    TCalERows::SetRowFormulas(t.W());
    t.W().RecalcAll();
    EXPECT_EQ(t.Entry(4, 6), u"=D3+D4+D5");
    EXPECT_EQ(t.Entry(4, 9), u"=D7+D8");
    EXPECT_EQ(t.Entry(4, 10), u"=0");
    EXPECT_EQ(t.Entry(1, 6), u"小    計");
    // 3 + 4 + 5 at 2.5 a unit.
    EXPECT_EQ(t.Shown(4, 6).toDouble(), 30.0);
    EXPECT_TRUE(TCalERows::IsSubtotalRow(t.W(), 9));
    EXPECT_FALSE(TCalERows::IsSubtotalRow(t.W(), 8));
    // With true the sums are emptied instead of written.
    TCalERows::SetRowFormulas(t.W(), true);
    EXPECT_TRUE(t.Entry(4, 6).isEmpty());
    // Row 3 turns into a subtotal right under the heading: it sums nothing itself, and the sum in
    // row 6 now starts at row 4.
    TCalERows::FormatRow(t.W(), 3, true);
    TCalERows::SetRowFormulas(t.W());
    EXPECT_EQ(t.Entry(4, 3), u"=0");
    EXPECT_EQ(t.Entry(4, 6), u"=D4+D5");
}

TEST(CalESheet, StoredRowsComeBackWithTheirSubtotalsAndBlankQuantities)
{
    TMemCLW stored;
    {
        TUnitTable t;
        t.Rows(4);
        t.W().SetCellValue(1, 3, true, false, u"床掘り"_s, 0);
        t.W().SetCellValue(2, 3, true, false, u"m3"_s, 0);
        t.W().SetCellValue(3, 3, true, false, u"2"_s, 0);
        // Row 4 has a name and a remark but no unit quantity: it is stored with quantity 0 and
        // must come back blank, not as a formula.
        t.W().SetCellValue(1, 4, true, false, u"埋戻し"_s, 0);
        t.W().SetCellValue(5, 4, true, false, u"後日"_s, 0);
        TCalERows::FormatRow(t.W(), 5, true);
        // Nothing is typed into the subtotal row, so it is marked as in use by hand. Row 6 stays
        // untouched and gets no record, which leaves three.
        SetRowInUse(t.W(), 5, true);
        TCalERows::RecalcCells(t.W());
        TCalERows::SetRowFormulas(t.W());
        t.W().RecalcAll();
        t.rows.Save(t.W(), stored);
    }
    ASSERT_EQ(stored.Count(), 3);
    stored.SetRow(0);
    EXPECT_EQ(stored.GetString(clwCALCLISTSOKUTEN), u"床掘り");
    EXPECT_EQ(double(stored.GetFloat(clwCALCLISTNUM1)), 5.0);
    EXPECT_EQ(stored.GetString(clwCALCLISTKUBN), SheetKindCode(0x432000));
    stored.SetRow(1);
    EXPECT_EQ(double(stored.GetFloat(clwCALCLISTNUM1)), 0.0);
    EXPECT_EQ(stored.GetString(clwCALCLISTTEKIYO), u"後日");
    stored.SetRow(2);
    EXPECT_EQ(stored.GetFlag(15), 1);

    TUnitTable again;
    // Loading is followed by the same three calls as typing, so formulas and sums are built anew
    // from the stored rows.
    again.rows.Load(again.W(), stored);
    TCalERows::RecalcCells(again.W());
    TCalERows::SetRowFormulas(again.W());
    again.W().RecalcAll();
    EXPECT_EQ(again.Entry(2, 3), u"m3");
    EXPECT_EQ(again.Shown(4, 3), u"5.000");
    EXPECT_TRUE(again.Entry(4, 4).isEmpty());
    EXPECT_TRUE(TCalERows::IsSubtotalRow(again.W(), 5));
    EXPECT_EQ(again.Entry(4, 5), u"=D3+D4");
}
