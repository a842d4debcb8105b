#include "calcsheets/HeadGrid.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/SbtItem.h"
#include "database/DesignTables.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

QString Cell(TSheet &sheet, int col, int row)
{
    TCellObj *cell = sheet.StoredCell(col, row);
    return cell ? cell->ValueText(0) : QString();
}

} // namespace

// One grid row per formula text, embedded sheet or drawing; the name and 規格 stand
// beside the first formula, the quantity with its rounding and unit on the last formula or
// reference drawing, and rows of an earlier fill are cut off.
TEST(HeadGrid, TheItemsRowsFillTheGrid)
{
    TBook book;
    TSheet &sheet = *book.GetSheet(book.AddSheet(u"一般計算書"_s));
    sheet.SetColCount(6);
    sheet.SetRowCount(12);
    sheet.SetFixedRows(1);
    sheet.GetColRecord(2, 1)->Size = 30;
    sheet.SetCellValue(1, 9, false, false, u"old"_s, 0);

    TSbtItem item;
    item.TreeRows.AddRow();
    item.TreeRows.SetString(trwMSYONAME, u"掘削"_s);
    item.TreeRows.SetString(trwMSYOKIKA, u"バックホウ"_s);
    TObjList objects(&item, 1);
    TFigrObj figure;
    figure.FileName = u"detail.bmp"_s;
    item.Rows.AddRow(rkFormula)->Lines = QStringList{u"1 = a"_s, u"a * 2 = b"_s};
    item.Rows.AddRow(rkPageBreak)->Object = objects.AddObject(rkPageBreak, false);
    TRowItem *drawing = item.Rows.AddRow(rkDrawingPart);
    drawing->Object = objects.AddObject(rkDrawingPart, false);
    drawing->Object->Figure = &figure;
    item.Rows.AddRow(rkFormula)->Lines = QStringList{u"b + 1 = c"_s};
    item.Rows.AddRow(rkDrawingA4)->Object = objects.AddObject(rkDrawingA4, false);

    THeadGridQuantity quantity;
    quantity.Rounding = {1, QString(), 2, 1};
    quantity.Quantity = u"3.0"_s;
    quantity.Unit = u"ｍ３"_s;
    EXPECT_EQ(FillHeadGrid(sheet, item, quantity), 4);
    EXPECT_EQ(sheet.GetRowCount(), 5);
    EXPECT_EQ(Cell(sheet, 1, 2), u"算　式"_s);
    EXPECT_EQ(Cell(sheet, 3, 2), u"1 = a\r\na * 2 = b"_s);
    EXPECT_EQ(Cell(sheet, 2, 2), u"掘削\r\n\r\nバックホウ\r\n"_s);
    EXPECT_EQ(Cell(sheet, 1, 3), u"参照図\r\n(部分)"_s);
    EXPECT_EQ(Cell(sheet, 3, 3), u"detail.bmp"_s);
    EXPECT_EQ(Cell(sheet, 3, 4), u"b + 1 = c"_s);
    EXPECT_EQ(Cell(sheet, 1, 5), u"詳細図\r\n(A4版)"_s);
    EXPECT_EQ(sheet.GetRowRecord(2, 0)->Size, 72);
    EXPECT_EQ(sheet.GetRowRecord(3, 0)->Size, 26);
    // The last formula row carries the quantity; the A4 drawing after it does not.
    EXPECT_EQ(Cell(sheet, 4, 4), u"3.0"_s);
    EXPECT_EQ(Cell(sheet, 5, 4), u"ｍ３"_s);
    EXPECT_EQ(sheet.StoredCell(4, 4)->MarumeKind, 1);
    EXPECT_EQ(sheet.StoredCell(4, 4)->MarumeDigits, 1);
    EXPECT_TRUE(Cell(sheet, 4, 5).isEmpty());

    // An item without rows leaves only the fixed rows.
    TSbtItem empty;
    EXPECT_EQ(FillHeadGrid(sheet, empty, quantity), 0);
    EXPECT_EQ(sheet.GetRowCount(), 1);
}
