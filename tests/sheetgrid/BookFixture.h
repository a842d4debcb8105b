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
    void Enter(int col, int row, const char *text)
    {
        sheet->SetEntryText(col, row, QString::fromUtf8(text), false);
    }

    zq::TBook book;
    zq::TSheet *sheet = nullptr;
};
