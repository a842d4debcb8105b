// The general table's columns: the page kept within its ranges, column widths sharing the page,
// column formulas written as the cell formulas of a row, and the columns written back.
#include "tablesheets/CalCCGColumns.h"
#include "ZqTest.h"
#include "calcsheets/GeneralStatements.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/SheetLayout.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// A settings document with the "%sheet" line and the column elements given.
void Settings(TXMLTag &doc, const QString &sheet, const QStringList &columns)
{
    // Builds %sheetform by hand, with the elements %cols_0, %cols_1 and so on, one for each text
    // in columns. The "%sheet" line may announce more columns than that, and those then have no
    // element of their own.
    TXMLNode *form = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%sheetform")});
    doc.WriteString(form, sheet, QStringLiteral("%sheet"));
    for (int i = 0; i < columns.size(); ++i)
        doc.WriteString(form, columns.at(i), TXMLTag::MakeTagName(QStringLiteral("%cols"), i));
}

// The "%sheet" line is comma-separated. Counting fields from 0, the cases vary field 2 (columns),
// 7 (heading rows), 9 (1 for portrait), 10 (paper, 9 for A4 and 8 for A3), 11 (zoom) and 12 (rows
// per page). Values outside a range go to its nearest end: 25 columns become 24, zoom 40 becomes
// 50, 200 rows become 90. A zero zoom or row count takes the default instead, so zoom 0 gives 100
// and not 50, and the row default depends on the paper: 25 for A3 landscape, 40 for A3 portrait.
TEST(CalCCGColumns, PageValuesAreKeptWithinTheirRanges)
{
    const struct
    {
        const char *sheet;
        int columns, rows, zoom, headers;
        bool a3, portrait;
    } cases[] = {
        {",,2,,,1,,1,,1,9,100,25", 3, 25, 100, 1, false, true},
        {",,25,,,1,,3,,0,8,100,0", 24, 25, 100, 3, true, false}, // A3 landscape default
        {",,5,,,1,,2,,1,9,40,200", 5, 90, 50, 2, false, true},
        {",,5,,,1,,9,,1,8,0,0", 5, 40, 100, 3, true, true},
        {"", 3, 25, 100, 1, false, true},
    };
    for (const auto &c : cases) {
        TXMLTag doc;
        Settings(doc, QString::fromLatin1(c.sheet), {});
        const TCalCCGLayout l = ReadCalCCGLayout(doc);
        EXPECT_EQ(l.ColumnCount, c.columns) << c.sheet;
        EXPECT_EQ(l.RowsPerPage, c.rows) << c.sheet;
        EXPECT_EQ(l.Zoom, c.zoom) << c.sheet;
        EXPECT_EQ(l.HeaderRows, c.headers) << c.sheet;
        EXPECT_EQ(l.A3, c.a3) << c.sheet;
        EXPECT_EQ(l.Portrait, c.portrait) << c.sheet;
        EXPECT_EQ(l.RowHeight, 26);
    }
    // A lower zoom gives the sheet a wider page: A4 portrait is 92 units at 100 %.
    TXMLTag full, half;
    Settings(full, QStringLiteral(",,3,,,1,,1,,1,9,100,25"), {});
    Settings(half, QStringLiteral(",,3,,,1,,1,,1,9,50,25"), {});
    // Halving the zoom doubles the room on the paper. The doubling is done in pixels and then
    // converted back, the way the expected value is built, and not by doubling the 92 units.
    EXPECT_EQ(ReadCalCCGLayout(full).PageWidth, 92);
    EXPECT_EQ(ReadCalCCGLayout(half).PageWidth,
              int(PixelToExcelWidth(false, ExcelWidthToPixel(false, 92) * 2)));
}

// Loading and writing back tidies a definition without changing its meaning: the second case loses
// the spaces around its formula and symbol, the full-width one included, and its third field 7
// becomes -1. The third case shows that 5 and -2 in the neighbouring fields are kept.
TEST(CalCCGColumns, ColumnsAreWrittenBackIntoTheirOwnElementsOnly)
{
    const struct
    {
        QString stored, written;
    } cases[] = {
        {QStringLiteral("測点,3,0,0,,0,,0"), QStringLiteral("測点,3,0,0,,0,,0")},
        {QStringLiteral("体積,4,7,3,\u3000b*c ,1, V ,1"), QStringLiteral("体積,4,-1,3,b*c,1,V,1")},
        {QStringLiteral("摘要,1,5,-2,,0,,0"), QStringLiteral("摘要,1,5,-2,,0,,0")},
    };
    QStringList stored;
    for (const auto &c : cases)
        stored << c.stored;
    TXMLTag doc;
    Settings(doc, QStringLiteral(",,4,,,1,,1,,1,9,100,25"), stored);
    // The sheet line asks for four columns but only three have elements, so the load has to supply
    // the fourth itself and the write must not add %cols_3 for it.
    TColObjList columns;
    columns.LoadColumnDefs(doc, ReadCalCCGLayout(doc), false, nullptr);
    columns.WriteColumnDefs(doc);
    TXMLNode *form = doc.FindNode(doc.FindRoot(), {QStringLiteral("%sheetform")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.ReadString(form, TXMLTag::MakeTagName(QStringLiteral("%cols"), i)),
                  cases[i].written)
            << i;
    EXPECT_FALSE(doc.GetNodeText(form, TXMLTag::MakeTagName(QStringLiteral("%cols"), 3)))
        << "the fourth column has no element";
}

TEST(CalCCGColumns, ColumnsShareThePageByTheirTypes)
{
    TXMLTag doc;
    Settings(doc, QStringLiteral(",,4,,,1,,1,,1,9,100,25"),
             {QStringLiteral("測点,3,0,0,,0,,0"), QStringLiteral("延長,4,0,2,,1,,0"),
              QStringLiteral("幅,2,0,2,,0,,0"), QStringLiteral("摘要,1,-1,0,,0,,0")});
    const TCalCCGLayout layout = ReadCalCCGLayout(doc);
    TColObjList columns;
    columns.LoadColumnDefs(doc, layout, false, nullptr);
    columns.LayOutWidths(layout);
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Item(0).ItemType, ctStation);
    EXPECT_EQ(columns.Item(3).RoundKind, 0); // なし
    EXPECT_EQ(columns.DistanceColumns(), std::vector<int>{1});
    const int page = ExcelWidthToPixel(false, layout.PageWidth);
    // Widths are whole Excel units, so the pixels they come to can stay a little under the page.
    // The check allows 8 pixels for that but no overrun.
    int used = 0;
    for (int i = 0; i < 4; ++i)
        used += ExcelWidthToPixel(false, columns.Item(i).Width);
    EXPECT_LE(used, page);
    EXPECT_GE(used, page - 8) << "the first column takes what the others leave";
    // Weights 20 : 13 : 13 : 15 of 61.
    EXPECT_EQ(columns.Item(1).Width, columns.Item(2).Width);
    // The conversion is cut down to a whole unit, so the expected value needs the same int() cast.
    EXPECT_EQ(columns.Item(3).Width, int(PixelToExcelWidth(false, page * 15 / 61)));
}

// Items count from 0 while formulas name columns by letter, so Item(1) is b and Item(3) is d. The
// last field of a definition marks an averaged column: its formula takes each averaged operand as
// the mean of this row and the one above, which is why a start row gives no formula.
TEST(CalCCGColumns, FormulasBecomeTheCellFormulasOfTheRow)
{
    const TRPItem width = [] {
        TRPItem v;
        v.SetName(QStringLiteral("w"));
        v.SetValue(Extended(2.5));
        return v;
    }();
    TXMLTag doc;
    Settings(doc, QStringLiteral(",,8,,,1,,1,,1,9,100,25"),
             {QStringLiteral("測点,3,0,0,,0,,0"), QStringLiteral("b,2,0,2,,0,,1"),
              QStringLiteral("c,2,0,2,,0,,1"), QStringLiteral("面積,2,0,2,b*c,1,A,1"),
              QStringLiteral("体積,2,0,3,b*c,1,V,0"), QStringLiteral("円,2,0,3,2×π×b÷c,0,,0"),
              QStringLiteral("幅,2,0,3,w*b+zz+b1,0,,0"), QStringLiteral("延長,4,0,3,ｂ^2,0,,0")});
    TColObjList columns;
    // Names that are not columns are looked up here. A null answer makes the name #REF in the cell
    // formula, while w is written as its value 2.5.
    columns.LoadColumnDefs(doc, ReadCalCCGLayout(doc), false,
                           [&](const QString &name) { return name == u"w" ? &width : nullptr; });
    const struct
    {
        int column, row;
        bool start, subtotal;
        const char16_t *formula;
    } cases[] = {
        {3, 5, false, false, u"=((b4+b5)/2)*((c4+c5)/2)"}, // an averaged column
        {3, 3, true, false, u""},                          // nothing to average with
        {4, 3, false, false, u"=b3*c3"},
        {4, 3, true, false, u""}, // it reads averaged columns
        {4, 6, false, true, u""}, // subtotal rows sum instead
        {5, 4, false, false, u"=2*pi()*b4/c4"},
        {6, 4, false, false, u"=2.5*b4+#REF+#REF"}, // a host variable by value, unknown names
        {7, 4, false, false, u"=ｂ4^2"},
        {7, 4, true, false, u""},  // ｂ is averaged
        {1, 4, false, false, u""}, // an entered column
    };
    for (const auto &c : cases)
        EXPECT_EQ(columns.RowFormula(columns.Item(c.column), c.row, c.start, c.subtotal),
                  QString::fromUtf16(c.formula))
            << c.column << " row " << c.row;
    // UsesAverage tells what a formula reads, not the column's own mark: item 4 is unmarked but
    // reads b and c, while item 1 is marked but has no formula.
    EXPECT_TRUE(columns.Item(4).UsesAverage);
    EXPECT_FALSE(columns.Item(1).UsesAverage);
    EXPECT_EQ(columns.AverageLetters(),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // Column letters are not counted as variables. The name b1 is one, although it looks like a
    // cell address, and it comes first in the list although the formula mentions it last.
    ASSERT_EQ(columns.Variables().Count(), 3); // w, zz, b1
    EXPECT_EQ(columns.Variables().GetItem(0)->Name(), QStringLiteral("b1"));
}

// The answer counts from 1, and 0 means no such column. Case and full width make no difference,
// but the name must be a single letter within the table's count: d fails with 3 columns, and x is
// the 24th and last of 24.
TEST(CalCCGColumns, NamesOfColumnsAreLettersOfTheTable)
{
    const struct
    {
        const char16_t *name;
        int count, column;
    } cases[] = {{u"b", 3, 2},  {u"ｂ", 3, 2},  {u"B", 3, 2},  {u"d", 3, 0},
                 {u"b1", 3, 0}, {u"aa", 24, 0}, {u"x", 24, 24}};
    for (const auto &c : cases)
        EXPECT_EQ(TColObjList::ColumnOfName(QString::fromUtf16(c.name), c.count), c.column)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(CalCCGColumns, SubtotalRowsSumTheirColumnSinceThePreviousOne)
{
    using calcsheets::TStatementRow;
    // Sheet rows 3-5 ordinary, 6 a subtotal, 7 a subtotal right below it.
    const std::vector<TStatementRow> rows = {{false}, {false}, {false}, {true}, {true}};
    // The arguments after the rows are the sheet row of the first entry and the column number, so
    // sums[3] belongs to sheet row 6 and column 2 is B. Row 7 has no ordinary row between it and
    // the subtotal above, so it sums to 0 and does not repeat that subtotal.
    const std::vector<QString> sums = calcsheets::SubtotalFormulas(rows, 3, 2);
    EXPECT_EQ(sums[3], QStringLiteral("=B3+B4+B5"));
    EXPECT_EQ(sums[4], QStringLiteral("=0"));
    EXPECT_EQ(calcsheets::SubtotalFormulas(rows, 3, 5)[3], QStringLiteral("=E3+E4+E5"));
}

} // namespace
