#pragma once
// A print book with one empty book selected, the built-in options and a writer job over them,
// and what the written sheet holds: cell texts, line styles and pages.
#include "costcalc/printouts/CostFormSheet.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <gtest/gtest.h>

namespace zqtest {

class FormBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = zq::GlobalSettings;
        zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
        job.Options = &zq::GlobalSettings;
        NewBook();
    }
    void TearDown() override { zq::GlobalSettings = m_saved; }

    // An empty print book, current.
    void NewBook()
    {
        book.Clear();
        ASSERT_EQ(book.CreateBook(QStringLiteral("B"), 0, 0), 0);
        book.SelectBook(QStringLiteral("B"));
    }
    // The export entry of a kind whose sheet name and title are Name.
    const zq::TAXType &Entry(const QString &name)
    {
        m_entry.SheetName = m_entry.OwnName = name;
        return m_entry;
    }
    zq::TSheet *Grid() const
    {
        return static_cast<zq::TXlsPrnSheet *>(book.BookAt(0)->Sheets.get())->CurrentSheet()->Sheet;
    }
    // The value a cell holds as text (numbers unformatted); empty for no cell.
    QString Text(int col, int row) const
    {
        const zq::TCellObj *cell = Grid()->StoredCell(col, row);
        return cell ? cell->ValueText(0) : QString();
    }
    int Line(int col, int row, zq::TBorderSide side) const
    {
        const zq::TCellObj *cell = Grid()->StoredCell(col, row);
        return cell ? cell->Borders[side].Style : -1;
    }
    int Pages() const { return int(book.Pages().size()); }

    // The print book's codes of the two line weights.
    static constexpr int kThin = 6;
    static constexpr int kMedium = 7;

    zq::TXlsPrnBook book{nullptr};
    zq::printouts::TCostFormJob job;

private:
    zq::TZQRegistry m_saved;
    zq::TAXType m_entry;
};

} // namespace zqtest
