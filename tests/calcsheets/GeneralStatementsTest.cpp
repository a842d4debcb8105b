#include "calcsheets/GeneralStatements.h"
#include "ZqTest.h"
#include "calcsheets/CalGChoice.h"
#include "calcsheets/CalGQuantities.h"
#include "calcsheets/CoverTitle.h"
#include "calcsheets/Recalc.h"
#include "calcsheets/SbtItem.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

TEST(GeneralStatements, StationRangesGiveTheirLength)
{
    const struct
    {
        const char16_t *entry;
        int interval;
        const char16_t *length;
    } cases[] = {
        {u"No.1+5.0～No.3+2.0", 20, u"37"},
        {u"No.1+5.0～3+2.0", 20, u"37"},
        {u"No.10～No.12+0.5", 20, u"40.5"},
        {u"No.1+5.0", 20, u""},   // no range
        {u"No.1～A.3", 20, u""},  // symbols differ
        {u"No.3～No.1", 20, u""}, // backwards
        {u"No.1～", 20, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StationRangeDistance(QString::fromUtf16(c.entry), c.interval),
                  QString::fromUtf16(c.length))
            << QString::fromUtf16(c.entry).toStdString();
}

TEST(GeneralStatements, SubtotalsSumTheRowsSinceThePreviousSubtotal)
{
    // Rows 2 to 7 of the sheet: two rows, a subtotal, a subtotal right after it, a row, a
    // subtotal.
    const std::vector<TStatementRow> rows = {{false}, {false}, {true}, {true}, {false}, {true}};
    const std::vector<QString> formulas = SubtotalFormulas(rows, 2);
    EXPECT_EQ(formulas,
              (std::vector<QString>{u""_s, u""_s, u"=B2+B3"_s, u"=0"_s, u""_s, u"=B6"_s}));
}

TEST(GeneralStatements, CalculatedQuantitiesAndTheirExcelFormula)
{
    const TMarumeItem halfUp{1, QString(), 1, 2};
    EXPECT_EQ(CalculatedQuantity(u"2.5"_s, u"1,234"_s, u"100"_s, halfUp), u"30.85"_s);
    EXPECT_EQ(CalculatedQuantity(u"２．５"_s, u"1234"_s, u"100"_s, {1, QString(), 2, 0}), u"30"_s);
    EXPECT_EQ(CalculatedQuantity(u""_s, u"1234"_s, u"100"_s, halfUp), u"0"_s);
    EXPECT_EQ(CalculatedQuantity(u"2.5"_s, u"1234"_s, u"0"_s, halfUp), u"0"_s);

    EXPECT_EQ(CalculatedQuantityFormula(8, false, 20, halfUp), u"ROUND(C8*E$16/C$19,2)"_s);
    EXPECT_EQ(CalculatedQuantityFormula(8, true, 20, {1, QString(), 3, 1}),
              u"ROUNDUP(C7*E$16/C$19,1)"_s);
    // On units of five the function still stands: the fifth rounded, times five.
    EXPECT_EQ(CalculatedQuantityFormula(8, false, 20, {1, QString(), 4, 0}),
              u"ROUND((C8*E$16/C$19)/5,0)*5"_s);
    // A basis given as a number stands in place of its cell.
    EXPECT_EQ(CalculatedQuantityFormula(8, false, 20, halfUp, u"100"_s), u"ROUND(C8*E$16/100,2)"_s);
}

TEST(GeneralStatements, TheChooserListsOnlyGeneralSheetsNumberedRightAligned)
{
    std::vector<TLsObj> sheets(12);
    std::vector<const TLsObj *> list;
    for (int i = 0; i < 12; ++i) {
        sheets[size_t(i)].LsTyp = i == 1 ? 0x441000 : skGeneralCalc;
        sheets[size_t(i)].LsNam = u"B%1"_s.arg(i);
        sheets[size_t(i)].LsBlk = u"K%1"_s.arg(i);
        list.push_back(&sheets[size_t(i)]);
    }
    const std::vector<TCalGChoiceRow> rows = CalGChoiceRows(list);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].Number, u"   1"_s);
    EXPECT_EQ(rows[1].SheetIndex, 2);
    EXPECT_EQ(rows[1].Number, u"   2"_s);
    EXPECT_EQ(rows[9].Number, u"  10"_s);
    EXPECT_EQ(rows[9].Name, u"B10"_s);
    EXPECT_EQ(rows[9].Block, u"K10"_s);
}

// The divider page's automatic title: the number and the name in their own cells, or the name
// after the number in one cell when linked; cells outside the sheet are not written.
TEST(GeneralStatements, TheCoverTitleGoesIntoTheCellsTheOptionsName)
{
    const auto cell = [](TSheet &sheet, int col, int row) {
        TCellObj *c = sheet.StoredCell(col, row);
        return c ? c->ValueText(0) : QString();
    };
    TZQRegistry options;
    ApplyBuiltInDefaults(options, {});
    options.Cov_NDiFontType_Bold = true;
    options.Cov_NDiPositionYoko = 2;
    const struct
    {
        bool linked;
        int spaces;
        int nameCol;
        const char16_t *number;
        const char16_t *numberCell, *nameCell;
    } cases[] = {
        {false, 0, 7, u"第1章", u"第1章", u"擁壁工"},
        {true, 2, 7, u"第1章", u"第1章　　擁壁工", u""},
        {true, 2, 7, u"", u"擁壁工", u""},
        {false, 0, 17, u"第1章", u"第1章", u""}, // the name's column is outside the sheet
    };
    for (const auto &c : cases) {
        TBook book;
        TSheet &sheet = *book.GetSheet(book.AddSheet(u"中表紙"_s));
        sheet.SetColCount(16);
        sheet.SetRowCount(64);
        options.Cov_NMdLinkND = c.linked;
        options.Cov_NMdLinkSpc = qint16(c.spaces);
        options.Cov_NMdYoko = qint16(c.nameCol);
        SetCoverTitle(sheet, options, u"擁壁工"_s, QString::fromUtf16(c.number));
        EXPECT_EQ(cell(sheet, 4, 20), QString::fromUtf16(c.numberCell)) << c.linked;
        EXPECT_EQ(cell(sheet, 7, 20), QString::fromUtf16(c.nameCell)) << c.linked;
        const TCellObj *number = sheet.StoredCell(4, 20);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->FontSize, 20);
        EXPECT_EQ(number->FontStyle, CellCode::FsBold);
        EXPECT_EQ(number->HAlign, 1);
        EXPECT_GE(sheet.GetRowRecord(20, 0)->Size, 20);
    }
    TBook book;
    TSheet &sheet = *book.GetSheet(book.AddSheet(u"中表紙"_s));
    sheet.SetColCount(16);
    sheet.SetRowCount(64);
    options.Cov_NDiAutoSet = false;
    SetCoverTitle(sheet, options, u"擁壁工"_s, u"第1章"_s);
    EXPECT_EQ(sheet.StoredCell(4, 20), nullptr);
}

// The divider's print area takes the most columns and rows that fit the paper inside the
// margins (20 mm left, 15 mm top, turned for A4 landscape, 10 mm kept free beyond them), the
// lengths in print 0.92 of their 96 DPI size and scaled by the zoom; hidden columns take no room.
TEST(GeneralStatements, DividerPrintAreaFitsThePaper)
{
    TZQRegistry options;
    options.ExcelMarginLeft = 20;
    options.ExcelMarginTop = 15;
    const Extended colMm = ExcelWidthToPixel(false, 8.38L) * 0.92L * 25.4L / 96;
    const Extended rowMm = PointToPixel(false, 13.5L) * 0.92L * 25.4L / 96;
    // The count of Size-long parts that fit Room, at most Max.
    const auto fit = [](Extended room, Extended size, int max) {
        return std::min(max, int(std::floor(room / size)));
    };
    const struct
    {
        const char *Paper;
        uint8_t Size, Orient;
        int16_t Zoom;
        Extended Width, Height, Left, Top;
    } cases[] = {
        {"A4 portrait", 9, 2, 100, 210, 297, 20, 15},
        {"A4 landscape", 9, 0, 100, 297, 210, 15, 20},
        {"A3 portrait", 8, 2, 100, 297, 420, 20, 15},
        {"A3 landscape", 8, 0, 100, 420, 297, 20, 15},
        {"A4 portrait at 50 %", 9, 2, 50, 210, 297, 20, 15},
    };
    for (const auto &c : cases) {
        TBook book;
        TSheet &sheet = *book.GetSheet(book.AddSheet(u"中表紙"_s));
        sheet.SetColCount(40);
        sheet.SetRowCount(120);
        sheet.PaperSize = c.Size;
        sheet.PaperOrient = c.Orient;
        sheet.Zoom = c.Zoom;
        ArrangeCoverPrintArea(sheet, options);
        const Extended zoom = c.Zoom / 100.0L;
        const TGridRect expected{1, 1, fit(c.Width - c.Left - 10, colMm * zoom, 40),
                                 fit(c.Height - c.Top - 10, rowMm * zoom, 120)};
        EXPECT_EQ(sheet.PrintArea, expected) << c.Paper;
        EXPECT_GT(sheet.PrintArea.Right, 5) << c.Paper;
        EXPECT_LT(sheet.PrintArea.Right, 40) << c.Paper;
    }
    TBook book;
    TSheet &sheet = *book.GetSheet(book.AddSheet(u"中表紙"_s));
    sheet.SetColCount(40);
    sheet.SetRowCount(120);
    ArrangeCoverPrintArea(sheet, options);
    const int shown = sheet.PrintArea.Right;
    sheet.GetColRecord(2, 1)->Visible = 0;
    ArrangeCoverPrintArea(sheet, options);
    EXPECT_EQ(sheet.PrintArea.Right, shown + 1);
}

// An item's quantities as its row keeps them: the statement quantity by the s target, the
// quantity by the z target on a variant sheet; both by s and stored alike without variant.
TEST(GeneralStatements, ItemQuantitiesReadAndStoredByTheirTargets)
{
    TSbtItem item;
    item.Marume.S = {1, QString(), 1, 2};
    item.Marume.G = {1, QString(), 2, 0};
    item.Answer = u"v"_s;
    const TCalGNumbers numbers{12.345L, 7.9L, 1.125L, 2.5L};
    ReadCalGQuantities(item, numbers, true);
    EXPECT_EQ(item.SryoCyos.trimmed(), u"12.35"_s);
    EXPECT_EQ(item.Sryo.trimmed(), u"7"_s);
    EXPECT_EQ(item.ZenkSryo1.trimmed(), u"1.13"_s);
    EXPECT_EQ(item.ZenkSryo2.trimmed(), u"2"_s);
    TCalGNumbers stored = CalGQuantitiesToStore(item, true);
    EXPECT_EQ(stored.Num1, 12.35L);
    EXPECT_EQ(stored.Num2, 7);

    ReadCalGQuantities(item, numbers, false);
    EXPECT_EQ(item.Sryo.trimmed(), u"12.35"_s);
    EXPECT_EQ(item.SryoCyos.trimmed(), u"12.35"_s);
    EXPECT_EQ(item.ZenkSryo2.trimmed(), u"2.50"_s);
    stored = CalGQuantitiesToStore(item, false);
    EXPECT_EQ(stored.Num1, stored.Num2);
    EXPECT_EQ(stored.Num2, 12.35L);

    item.Answer = u"  "_s;
    ReadCalGQuantities(item, numbers, true);
    EXPECT_TRUE(item.Sryo.isEmpty());
    EXPECT_TRUE(item.SryoCyos.isEmpty());
    EXPECT_EQ(CalGQuantitiesToStore(item, true).Num1, 0);
}
