#pragma once
// A print book with one book and one sheet selected, written through the workbook interface as
// the sheet print-outs write, under the built-in print options.
#include "foundation/ZQRegistry.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace zqtest {

// A BMP file's bytes of one colour.
inline QByteArray BitmapBytes(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class PrintBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = zq::GlobalSettings;
        zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
        book = std::make_unique<zq::TXlsPrnBook>(nullptr);
        ASSERT_EQ(book->CreateBook(BookName(), 0, 0), 0);
        book->SelectBook(BookName());
        sheets = book->GetSheets();
        ASSERT_TRUE(sheets->AddSheet(SheetName(), 0));
        method = sheets->SelectSheet(SheetName());
        cells = sheets->GetCells();
    }
    void TearDown() override { zq::GlobalSettings = m_saved; }

    static QString BookName() { return QString::fromUtf8("数量計算書"); }
    static QString SheetName() { return QString::fromUtf8("計算書"); }

    // The grid sheet of the current sheet.
    zq::TSheet *Grid() const
    {
        return static_cast<zq::TXlsPrnSheet *>(sheets)->CurrentSheet()->Sheet;
    }
    zq::TXlsPrnSheetInfo *Info() const
    {
        return static_cast<zq::TXlsPrnSheet *>(sheets)->CurrentSheet();
    }
    zq::TXlsCellMethod *At(const char *ref) { return cells->RangeByRef(QString::fromLatin1(ref)); }
    // The cell at a position, or the default cell where none was made.
    zq::TCellObj *Cell(int col, int row) const { return Grid()->GetCell(col, row, 2); }
    // The book's own code of a getter.
    int Code(zq::TXlsCode code) const { return book->Code(code).toInt(); }

    std::unique_ptr<zq::TXlsPrnBook> book;
    zq::TXlsSheet *sheets = nullptr;
    zq::TXlsSheetMethod *method = nullptr;
    zq::TXlsCell *cells = nullptr;

private:
    zq::TZQRegistry m_saved;
};

} // namespace zqtest
