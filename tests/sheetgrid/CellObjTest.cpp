/*
 * Checks the cell and row or column records of a sheet on their own, without any calculation. A
 * book creates the sheet, cells are then built directly or fetched for writing, and the tests
 * compare their fields after clearing, copying the format or copying everything. The last two
 * tests cover which text slot a cell uses in memo mode and the list that holds a formula's items.
 */
#include "ZqTest.h"

#include "sheetgrid/Book.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Shared by new cells, cleared cells and the default cell of a list record. Unset is not always
// zero: many fields use -1 or 255, and the digit fields use 3, so zeroing a cell would not restore
// this state.
void ExpectDefaultCell(const TCellObj &c)
{
    EXPECT_EQ(c.Modified, 0);
    EXPECT_EQ(c.Protect, 0);
    EXPECT_TRUE(c.FontName.isEmpty());
    EXPECT_EQ(c.FontColor, -1);
    EXPECT_EQ(c.FontSize, -1);
    EXPECT_EQ(c.BackColor, -1);
    EXPECT_EQ(c.VAlign, 255);
    EXPECT_EQ(c.HAlign, 255);
    EXPECT_EQ(c.DecimalAlign, 3);
    EXPECT_EQ(c.DataType, 255);
    EXPECT_EQ(c.InputLength, 0);
    for (const QString &t : c.Texts)
        EXPECT_TRUE(t.isEmpty());
    for (const TBorderRec &b : c.Borders) {
        EXPECT_EQ(b.Color, -1);
        EXPECT_EQ(b.Style, -1);
    }
    EXPECT_EQ(c.OutputAttr, -1);
    EXPECT_EQ(c.MemoInput, 255);
    EXPECT_EQ(c.MarumeDef, -1);
    EXPECT_EQ(c.MarumeKind, -1);
    EXPECT_EQ(c.MarumeDigits, 3);
    EXPECT_EQ(c.MemoMarumeKind, -1);
    EXPECT_EQ(c.MemoMarumeDigits, 3);
    EXPECT_EQ(c.InputType, 0);
    EXPECT_EQ(c.FirstRowMode, 255);
    EXPECT_EQ(c.LastRowMode, 255);
    EXPECT_EQ(c.ValueKind, 255);
    EXPECT_EQ(c.MergeStart, nullptr);
    EXPECT_EQ(c.MergeEnd, nullptr);
    EXPECT_EQ(c.ErrorCode, 0);
    EXPECT_FALSE(c.HasFormula(0));
}

} // namespace

TEST(CellRecords, DefaultsAfterCreationAndClear)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    sheet->SetColCount(3);
    sheet->SetRowCount(3);
    TCellObj cell(sheet);
    ExpectDefaultCell(cell);

    // Gives fields of several kinds a value other than their default, so that a field Clear
    // forgets shows up below.
    cell.Modified = 1;
    cell.Protect = 7;
    cell.FontName = QStringLiteral("ＭＳ ゴシック");
    cell.DataType = 0;
    cell.Texts[0] = QStringLiteral("12");
    cell.Borders[2] = {5, 7};
    // Any non-null pointer serves here; the cell itself is at hand.
    cell.MergeStart = &cell;
    cell.Formula[0].AddPoint();
    cell.ErrorCode = -998;
    cell.ColRec = sheet->GetColRecord(1, 1);
    cell.Clear();
    ExpectDefaultCell(cell);
    // Clear keeps the owning sheet but drops the column record, so a cleared cell is no longer
    // tied to its column.
    EXPECT_EQ(cell.Sheet, sheet);
    EXPECT_EQ(cell.ColRec, nullptr);

    TListObj rec(sheet);
    EXPECT_EQ(rec.Number, -1);
    EXPECT_EQ(rec.Size, -1.0L);
    EXPECT_EQ(rec.Visible, 1);
    EXPECT_EQ(rec.Output, 1);
    EXPECT_EQ(rec.Selectable, 1);
    EXPECT_EQ(rec.PageBreak, 0);
    EXPECT_EQ(rec.Flag, 1);
    EXPECT_EQ(rec.EditorFlag, 0);
    // A list record comes with its own default cell, which starts out as blank as any other.
    ASSERT_TRUE(rec.DefCell);
    ExpectDefaultCell(*rec.DefCell);
}

TEST(CellRecords, AssignCopiesDataAndAssignFormatOnlyLayout)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    sheet->SetColCount(2);
    sheet->SetRowCount(2);
    TCellObj *source = sheet->CellForWrite(1, 1);
    source->FontSize = 12;
    source->Borders[0].Style = 3;
    source->Texts[0] = QStringLiteral("5");
    source->Texts[3] = QStringLiteral("5.000");
    source->Formula[0].GetItem(source->Formula[0].AddPoint()).Text = QStringLiteral("1");
    source->Visit = 9;
    source->ErrorCode = -9;

    TCellObj *target = sheet->CellForWrite(2, 2);
    // The text and the formula in slot 1 are the target's own data, which a format copy must leave
    // alone.
    target->Texts[0] = QStringLiteral("keep");
    target->Formula[1].AddPoint();
    target->AssignFormat(*source);
    EXPECT_EQ(target->FontSize, 12);
    EXPECT_EQ(target->Borders[0].Style, 3);
    EXPECT_EQ(target->Texts[0], QStringLiteral("keep"));
    EXPECT_TRUE(target->HasFormula(1));
    EXPECT_FALSE(target->HasFormula(0));
    EXPECT_EQ(target->ErrorCode, 0);

    // A full copy replaces the formulas slot by slot: slot 0 arrives and slot 1 is emptied, as the
    // source has none there. The source's Visit of 9 and error code of -9 are not carried over.
    target->Assign(*source);
    EXPECT_EQ(target->Texts[3], QStringLiteral("5.000"));
    EXPECT_TRUE(target->HasFormula(0));
    EXPECT_FALSE(target->HasFormula(1));
    EXPECT_EQ(target->Visit, 0);
    EXPECT_EQ(target->ErrorCode, 0);
    int col = 0, row = 0;
    target->GetColRow(col, row);
    EXPECT_EQ(col, 2); // the record references stay
    EXPECT_EQ(row, 2);
}

TEST(CellRecords, CurrentValueIndexFollowsMemoMode)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    TCellObj *cell = sheet->CellForWrite(1, 1);
    struct Case
    {
        uint8_t memoMode;
        uint8_t memoInput;
        int index;
        int expected;
    };
    // Index 2 asks for the current slot: 1 when memo mode is on and MemoInput is not 255,
    // otherwise 0. Indexes 0 and 1 come back unchanged whatever the mode.
    const Case cases[] = {
        {0, 0, 2, 0}, {1, 0, 2, 1}, {1, 1, 2, 1}, {1, 255, 2, 0}, {1, 0, 0, 0}, {0, 255, 1, 1},
    };
    for (const Case &c : cases) {
        sheet->MemoMode = c.memoMode;
        cell->MemoInput = c.memoInput;
        EXPECT_EQ(cell->CurrentIndex(c.index), c.expected)
            << int(c.memoMode) << " " << int(c.memoInput);
    }
}

TEST(CellRecords, CalcListInsertsAndCopies)
{
    TCalcList list;
    list.GetItem(list.AddPoint()).Text = QStringLiteral("a");
    list.GetItem(list.AddPoint()).Text = QStringLiteral("c");
    // Inserts before the item at index 1 and returns that index, which moves "c" to index 2.
    EXPECT_EQ(list.AddPoint(1), 1);
    list.GetItem(1).Text = QStringLiteral("b");
    TCalcList copy;
    copy.Assign(list);
    // Emptying the source before the checks proves that the copy holds its own items.
    list.Clear();
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetItem(0).Text + copy.GetItem(1).Text + copy.GetItem(2).Text,
              QStringLiteral("abc"));
    EXPECT_EQ(copy.GetItem(1).Cell, nullptr);
    EXPECT_EQ(copy.GetItem(1).Abs, 0);
}
