#pragma once
// A book with one work sheet of 6 columns and 10 rows, automatic calculation on.
#include "sheetgrid/Book.h"

#include <gtest/gtest.h>

class BookFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet = book.GetSheet(book.AddSheet(QStringLiteral("work")));
        sheet->SetColCount(6);
        sheet->SetRowCount(10);
        sheet->AutoCalc = 1;
    }
    // Every column holds numbers shown as computed (the rounding item lies beyond the list).
    void NumberColumns()
    {
        for (int c = 1; c <= sheet->GetColCount(); ++c) {
            zq::TCellObj *def = sheet->GetColRecord(c, 1)->DefCell.get();
            def->DataType = zq::CellCode::DtNumber;
            def->MarumeDef = 99;
        }
    }
    // A foot sheet of one total row linked below the work sheet, calculating.
    zq::TSheet *AddFoot()
    {
        zq::TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
        book.SetCurrentSheet(sheet);
        zq::TSheet::LinkFoot(sheet, foot);
        foot->SetColCount(6);
        foot->AutoCalc = 1;
        sheet->SetTotalRows(1);
        return foot;
    }
    void Enter(int col, int row, const char *text)
    {
        sheet->SetEntryText(col, row, QString::fromUtf8(text), false);
    }

    zq::TBook book;
    zq::TSheet *sheet = nullptr;
};

// The book's work sheet under a heading row, with its foot sheet of one total row.
class WorkFootFixture : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        work = sheet;
        foot = AddFoot();
        work->SetFixedRows(1);
    }
    zq::TSheet *work = nullptr;
    zq::TSheet *foot = nullptr;
};
