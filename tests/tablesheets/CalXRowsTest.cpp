// Rows of a standard table saved into the row buffer and loaded back into a fresh table.
#include "CalXTable.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "database/IncompleteMarks.h"
#include "database/RowBuffers.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXSheet.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zq;
using zqtest::TTable;
using namespace Qt::StringLiterals;

namespace {

// Counts the records whose clwDELCOUNT is 0; each comparison adds 1 or 0, so an empty buffer gives
// 0. It moves the buffer's current row and leaves it on the last record, so a caller has to call
// SetRow again before reading fields.
int LiveRows(TMemCLW &buffer)
{
    int n = 0;
    for (int i = 0; i < buffer.Count(); ++i) {
        buffer.SetRow(i);
        n += buffer.GetInteger(clwDELCOUNT) == 0;
    }
    return n;
}

// Rows of a dump whose quantity cell holds Quantity: a computed quantity cell is protected as the
// template's is, so a loaded row gives it the stored quantity (CALCLISTNUM1) and not the value of
// its block element; the table's formulas then take it over.
QStringList WithQuantity(QStringList rows, int valCol, const QString &quantity)
{
    // valCol counts columns from 1 while the split list counts from 0. With valCol 5 and quantity
    // "0", cells[4] becomes "0/", a value with an empty memo. Splitting at "|" relies on no cell
    // text containing that character.
    for (QString &row : rows) {
        QStringList cells = row.split(u'|');
        cells[valCol - 1] = quantity + u'/';
        row = cells.join(u'|');
    }
    return rows;
}

// Three rows are made but only the two edited ones may reach the buffer. The first table is gone
// before the second is built, so the buffer alone carries the rows across.
TEST(CalXRows, TypedRowsComeBackIdenticalAndEmptyRowsAreNotStored)
{
    TMemCLW buffer;
    QStringList typed;
    {
        TTable t(0x441000);
        t.TypeRow({QStringLiteral("No.0"), QString(), QStringLiteral("12.5")});
        t.NewRow(); // set up, never edited
        const int last =
            t.TypeRow({QStringLiteral("No.1"), QStringLiteral("20"), QStringLiteral("14.25"),
                       QString(), QString(), QStringLiteral("盛土")});
        // The last argument, 1, selects the half of the cell that Dump prints after the slash. The
        // text 19.5 therefore has to survive the round trip beside the value 20, and Save is
        // expected to put it into clwCALCLISTSANSIKI.
        t.W().SetCellValue(2, last, true, false, QStringLiteral("19.5"), 1);
        typed = t.Dump();
        ASSERT_EQ(typed.size(), 2);
        t.rows.Save(t.W(), buffer);
    }
    ASSERT_EQ(buffer.Count(), 2);
    buffer.SetRow(1);
    EXPECT_EQ(buffer.GetString(clwCALCLISTSOKUTEN), u"No.1");
    EXPECT_EQ(buffer.GetString(clwCALCLISTTEKIYO), u"盛土");
    // The order counts table rows from 0 and includes the row that was skipped: No.0 has 0, the
    // unedited row would have 1, so No.1 keeps 2 although it is only the second record.
    EXPECT_EQ(buffer.GetInteger(clwCALCLISTORDER), 2);
    // 7 and CVS00 are the SheetNo and KindCode that TTable gives its row events; Save stamps them
    // on the records.
    EXPECT_EQ(buffer.GetInteger(clwSUMLISTNO), 7);
    EXPECT_EQ(buffer.GetString(clwCALCLISTKUBN), u"CVS00");
    EXPECT_EQ(buffer.GetSmallint(clwSENTAKUSIGN), 1);
    EXPECT_TRUE(buffer.GetString(clwCALCLISTSANSIKI).contains(QStringLiteral("19.5")));

    TTable again(0x441000);
    const TCalXLoadFlags flags = again.rows.Load(again.W(), buffer);
    EXPECT_FALSE(flags.NeedsRecalc);
    const int val = FindTagColumns(again.W()).Val;
    // The column is asserted before it is used, because WithQuantity and the protection check
    // below both index with it.
    ASSERT_EQ(val, 5);
    EXPECT_EQ(again.Dump(), WithQuantity(typed, val, QStringLiteral("0")));
    for (int r : {3, 4})
        EXPECT_EQ(again.W().GetCell(val, r, 2)->Protect, CellCode::PrAll) << r;
    // Saving what was loaded keeps the same records.
    again.rows.Save(again.W(), buffer);
    EXPECT_EQ(buffer.Count(), 2);
    // Count alone would not show a loss, since a deleted record stays in the buffer with a nonzero
    // clwDELCOUNT. Both numbers have to be 2.
    EXPECT_EQ(LiveRows(buffer), 2);
}

// Record 0 is A with quantity 3 and record 1 is B with quantity 4. Only B gets the marks, A is
// then deleted from the loaded table, and the same buffer is saved again, so Save has to match the
// remaining row to its old record.
TEST(CalXRows, DeletedRowGoesAtTheNextSaveAndMarksAreReported)
{
    TMemCLW buffer;
    {
        TTable t(0x461000);
        t.TypeRow({QStringLiteral("A"), QStringLiteral("3")});
        t.TypeRow({QStringLiteral("B"), QStringLiteral("4")});
        t.rows.Save(t.W(), buffer);
    }
    buffer.SetRow(1);
    buffer.SetFlag(cxfNeedsRecalc, 1);
    buffer.SetFlag(cxfUnsplittable, 1);
    TTable t(0x461000);
    const TCalXLoadFlags flags = t.rows.Load(t.W(), buffer);
    // One marked record among several is enough for Load to report the mark for the whole table.
    EXPECT_TRUE(flags.NeedsRecalc);
    EXPECT_TRUE(flags.HasUnsplittable);
    // No SetRow comes before this read: the buffer's current row after Load is expected to be B,
    // so the quantity is 4 and not A's 3.
    EXPECT_EQ(double(buffer.GetFloat(clwCALCLISTNUM1)), 4.0);
    t.W().DeleteRow(t.W().GetFixedRows() + 1, true);
    t.rows.Save(t.W(), buffer);
    // The deleted row's record is not taken out but marked through clwDELCOUNT, so the buffer
    // still tells a later save to the work tables which stored row has to go.
    ASSERT_EQ(buffer.Count(), 2);
    buffer.SetRow(0);
    EXPECT_EQ(buffer.GetInteger(clwDELCOUNT), 1);
    buffer.SetRow(1);
    EXPECT_EQ(buffer.GetInteger(clwDELCOUNT), 0);
    // Saving clears the recalculation mark but must carry the unsplittable mark over, so the two
    // flags cannot be reset together.
    EXPECT_EQ(buffer.GetFlag(cxfNeedsRecalc), 0);
    EXPECT_EQ(buffer.GetFlag(cxfUnsplittable), 1);
    // B was the second row with order 1 and moves up to 0 once A is gone.
    EXPECT_EQ(buffer.GetInteger(clwCALCLISTORDER), 0);
    // Rows deleted earlier stay out of the table.
    TTable after(0x461000);
    after.rows.Load(after.W(), buffer);
    EXPECT_EQ(after.Dump().size(), 1);
}

} // namespace

namespace {

// Rows go from the table into the row buffer and from there into the item, while links go into the
// item as text positions. The way back fills new buffers and a new table, where each position is
// turned into a cell again.
TEST(CalXEmbedded, RowsAndLinkPositionsRoundTripThroughTheItem)
{
    calcsheets::TCalcItem item;
    TMemTRW tree;
    TMemSLW sheet;
    TMemCLW calc;
    const TCalXBuffers buffers{&tree, &sheet, &calc};
    QStringList typed;
    {
        TTable t(0x441500);
        t.TypeRow({QStringLiteral("No.0"), QString(), QStringLiteral("10")});
        t.TypeRow({QStringLiteral("No.1"), QStringLiteral("20"), QStringLiteral("12")});
        typed = t.Dump();
        TLnkCellList *links = t.W().GetLnkCellList();
        // The link of kind 1 is already there in a newly built table, so it is found and renamed,
        // whereas the two links of kind 5 are added.
        links->FindLink(1, QString())->Name = QStringLiteral("体積");
        links->AddLink(5, QStringLiteral("断面"), t.W().CellForWrite(3, 4), QString());
        links->AddLink(5, QStringLiteral("計"),
                       t.pair.Foot->CellForWrite(8, t.table.Roles.RowTotCur), QString());
        // The rows have to be in calc before SaveEmbedded, which stores the buffers' contents.
        // Both calls stay inside this block because the links and their cells belong to the table
        // that ends with it.
        t.rows.Save(t.W(), calc);
        SaveEmbedded(item, buffers, *links);
    }
    QStringList positions;
    for (const auto &link : item.Links)
        positions << QStringLiteral("%1 %2 %3").arg(link->Kind).arg(link->Name, link->Position);
    // A work sheet cell is written as column letter and row number, so column 3, row 4 gives C-4;
    // cells of the total row use its label in place of a number. The double space after the 2 is
    // that link's empty name.
    EXPECT_EQ(positions,
              QStringList({QStringLiteral("1 体積 E-合計"), QStringLiteral("2  H-合計"),
                           QStringLiteral("5 断面 C-4"), QStringLiteral("5 計 H-合計")}));
    EXPECT_EQ(item.CalcRows.Count(), 2);

    TMemTRW tree2;
    TMemSLW sheet2;
    TMemCLW calc2;
    LoadEmbedded(item, {&tree2, &sheet2, &calc2});
    TTable again(0x441500);
    again.rows.Load(again.W(), calc2);
    EXPECT_EQ(again.Dump(), WithQuantity(typed, FindTagColumns(again.W()).Val, u"0"_s));
    TLnkCellList *links = again.W().GetLnkCellList();
    // The rows are loaded first, so that a position such as C-4 is looked up in the filled table.
    RestoreLinks(*links, item.Links, again.W(), *again.pair.Foot, again.table.Roles);
    // The search still passes an empty name although the link now has one, so a link of kind 1 is
    // found without its name having to match.
    EXPECT_EQ(links->FindLink(1, QString())->Name, u"体積");
    const TLnkCellObj *named = links->FindLink(5, QStringLiteral("断面"));
    ASSERT_TRUE(named);
    // Comparing pointers shows that the link refers to the new table's own cell and not merely to
    // one with the same text.
    EXPECT_EQ(named->Cell, again.W().GetCell(3, 4, 0));
    EXPECT_EQ(LinkPosition(links->FindLink(5, QStringLiteral("計"))->Cell), u"H-合計");
    EXPECT_EQ(ResolveLinkPosition(QString(), again.W(), *again.pair.Foot, again.table.Roles),
              nullptr);
}

} // namespace

namespace {

// Kind 0x441000 needs two live rows: LDL has two and is complete, LD has one and is not. For
// 0x461000 one live row is enough, but LF is still incomplete because a row waiting for
// recalculation outweighs the count. No rows at all is incomplete too.
TEST(CalXRows, BlankMarkFollowsTheLiveRowsTheKindNeeds)
{
    // Rows: D deleted, F flagged for recalculation, L live.
    const struct
    {
        int Kind;
        QString Rows;
        bool Blank;
    } cases[] = {
        {0x441000, u"L"_s, true},  {0x441000, u"LL"_s, false}, {0x441000, u"LDL"_s, false},
        {0x441000, u"LD"_s, true}, {0x461000, u"L"_s, false},  {0x481000, QString(), true},
        {0x461000, u"LF"_s, true},
    };
    for (const auto &c : cases) {
        TMemCLW rows;
        for (QChar r : c.Rows) {
            rows.AddRow();
            rows.SetInteger(clwDELCOUNT, r == u'D' ? 1 : 0);
            rows.SetFlag(cxfNeedsRecalc, r == u'F' ? 1 : 0);
        }
        EXPECT_EQ(TableRowsIncomplete(c.Kind, rows), c.Blank) << c.Rows.toStdString();
    }
}

} // namespace

namespace {

// The quantity a typed %val text is stored with: the number the cell shows, its exponent too.
TEST(CalXRows, QuantitiesAreStoredAsTheNumberShownWithItsExponent)
{
    const double largest = std::numeric_limits<double>::max();
    struct Case
    {
        const char *typed;
        double stored; // NaN: past the double range, refused when the table is written
    };
    const Case cases[] = {
        {"1e20", 1e20},
        {"-1.5E20", -1.5e20},
        {"1.5e-3", 0.002},
        {"12,345.6", 12345.6},
        {"abc", 0},
        {"1.7976931348623157e308", largest},
        {"1E400", std::numeric_limits<double>::quiet_NaN()},
    };
    TMemCLW buffer;
    TTable t(0x461000);
    // The text is typed into both columns: the first keeps the row in use even when the quantity
    // is unusable, as with "abc", and the second is this kind's quantity.
    for (const Case &c : cases)
        t.TypeRow({QString::fromUtf8(c.typed), QString::fromUtf8(c.typed)});
    t.rows.Save(t.W(), buffer);
    ASSERT_EQ(buffer.Count(), int(std::size(cases)));
    for (int i = 0; i < buffer.Count(); ++i) {
        SCOPED_TRACE(cases[i].typed);
        buffer.SetRow(i);
        const Extended stored = buffer.GetFloat(clwCALCLISTNUM1);
        // NaN compares unequal even to itself, so the marker needs isnan and its own branch. 1E400
        // can still be finite where Extended is wider than double, hence the narrowing to double
        // before isfinite.
        if (std::isnan(cases[i].stored)) {
            EXPECT_FALSE(std::isfinite(double(stored)));
        } else {
            EXPECT_EQ(double(stored), cases[i].stored);
        }
    }
}

} // namespace
