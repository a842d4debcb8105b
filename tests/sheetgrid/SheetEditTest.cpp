/*
 * Checks that a sheet stays coherent while rows and columns are inserted, deleted and cleared,
 * blocks are pasted, and rows go to the copy sheet. The tests enter values and formulas, make an
 * edit, then read back formula texts, results, merges, links and attached objects. EditFixture
 * supplies the readers and the switch between design and run mode, on which the outcome of several
 * edits depends; TemplateFixture adds a running sum and numbered row objects. Tests that need a
 * new sheet for each case clear the book and call SetUp again. Towards the end, random edits are
 * held against the rules in ExpectConsistent, and a block insertion is compared with single ones
 * through SheetPicture.
 */
#include "ZqTest.h"

#include "BookFixture.h"
#include "FakeSheetEvents.h"

#include <algorithm>

using namespace zq;

namespace {

// The sheet starts with 10 rows and 6 columns; the counts expected in the tests, such as 11 rows
// after an insertion, rest on that.
class EditFixture : public BookFixture
{
protected:
    // Tests also call this by hand after book.Clear(), several times in one test, so whatever is
    // added here must bear repetition.
    void SetUp() override
    {
        BookFixture::SetUp();
        NumberColumns();
    }
    // For a formula the text begins with "=", unlike that of FormulaText, which gives the bare
    // expression.
    QString Edit(int col, int row)
    {
        QString text;
        sheet->GetEditText(col, row, text, false);
        return text;
    }
    QString Display(int col, int row)
    {
        return sheet->GetCell(col, row, 2)->DisplayText(0).trimmed();
    }
    // A cell outside any merge gives a rectangle of just itself, so the result can be compared in
    // either case.
    TGridRect Merge(int col, int row)
    {
        TGridRect rect;
        sheet->GetMergeRect(col, row, rect);
        return rect;
    }
    // ReportForm has to be 0 here, because with 1 a sheet in run mode inserts no rows or columns.
    // The fixed rows are overwritten too, so a test that wants a header passes its height or sets
    // it afterwards.
    void RunMode(int fixedRows = 0)
    {
        book.DesignMode = 0;
        sheet->ReportForm = 0;
        sheet->SetFixedRows(fixedRows);
    }

    // Switching to design changes only the flag; ReportForm and the fixed rows stay as they were,
    // so this does not undo an earlier RunMode.
    void Mode(bool design)
    {
        if (design)
            book.DesignMode = 1;
        else
            RunMode();
    }

    // A fresh sheet of 12 rows: A..C hold row times column; D2..D12 sum the row above and their
    // own, chain down D and read a fixed cell; E12 totals D; E3:F5 and A8:C8 are merged.
    void ChainSheet()
    {
        book.Clear();
        SetUp();
        sheet->SetRowCount(12);
        for (int r = 1; r <= 12; ++r)
            for (int c = 1; c <= 3; ++c)
                Enter(c, r, QByteArray::number(r * c).constData());
        // For r = 5 the text is =SUM(A4:C5)+D4+$A$1. Each formula thus has a range over two rows,
        // a link to the one above and a fixed reference, which an edit has to treat differently.
        for (int r = 2; r <= 12; ++r)
            sheet->SetEntryText(
                4, r, QStringLiteral("=SUM(A%1:C%2)+D%3+$A$1").arg(r - 1).arg(r).arg(r - 1), false);
        sheet->SetEntryText(5, 12, QStringLiteral("=SUM(D2:D12)"), false);
        // The last two arguments are the extra rows, then the extra columns: 2 and 1 from E3 reach
        // F5.
        sheet->MergeCells(5, 3, 2, 1);
        sheet->MergeCells(1, 8, 0, 2);
    }

    // Collects the messages the sheet shows, so a test can check their text and number.
    zqtest::MessageScript messages;
};

// A column of values A2..A5 = 1..4 read by a formula in C9.
struct RowCase
{
    const char *name;
    bool insert;
    int row;
    bool design;
    const char *formula; // as it reads afterwards
    // The formula is entered in row 9 and moves with edits above it: to 10 after an insertion, to
    // 8 after a deletion. An insertion below leaves it in 9.
    int formulaRow;
    const char *value; // "" when not recalculated
};

TEST_F(EditFixture, RowEditsKeepFormulasPointingAtTheirCells)
{
    // Before the edit the range gives 10, A3 gives 2 and $A$4 gives 3, together 15. An insertion
    // only moves references, so the total stays. Deleting row 3 in run mode leaves 1, 3 and 4: the
    // range gives 8, the reader of A3 falls back on the row above with 1, and $A$3 is the old A4
    // with 3, together 12. In design mode the same reference becomes REF. A range losing its first
    // or last row shrinks instead of breaking.
    const RowCase cases[] = {
        {"insert before all", true, 1, true, "=SUM(A3:A6)+A4+$A$5", 10, "15"},
        {"insert inside the range", true, 3, true, "=SUM(A2:A6)+A4+$A$5", 10, "15"},
        {"insert after the range", true, 7, true, "=SUM(A2:A5)+A3+$A$4", 10, "15"},
        {"insert after the formula", true, 10, true, "=SUM(A2:A5)+A3+$A$4", 9, "15"},
        {"design: delete a referenced cell", false, 3, true, "=SUM(A2:A4)+REF+$A$3", 8, ""},
        {"run: delete a referenced cell", false, 3, false, "=SUM(A2:A4)+A2+$A$3", 8, "12"},
        {"delete the range's first row", false, 2, true, "=SUM(A2:A4)+A2+$A$3", 8, "14"},
        {"delete the range's last row", false, 5, false, "=SUM(A2:A4)+A3+$A$4", 8, "11"},
        {"delete between range and formula", false, 7, true, "=SUM(A2:A5)+A3+$A$4", 8, "15"},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        book.Clear();
        SetUp();
        for (int r = 2; r <= 5; ++r)
            Enter(1, r, QByteArray::number(r - 1).constData());
        Enter(3, 9, "=SUM(A2:A5)+A3+$A$4");
        ASSERT_EQ(Display(3, 9), QStringLiteral("15"));
        Mode(c.design);
        if (c.insert)
            sheet->InsertRow(c.row, false);
        else
            sheet->DeleteRow(c.row, false);
        EXPECT_EQ(sheet->GetRowCount(), c.insert ? 11 : 9);
        EXPECT_EQ(Edit(3, c.formulaRow), QString::fromUtf8(c.formula));
        if (*c.value) {
            EXPECT_EQ(Display(3, c.formulaRow), QString::fromUtf8(c.value));
        }
    }
}

TEST_F(EditFixture, AnEntryInAnInsertedRowInsideARangeIsSummed)
{
    for (int r = 2; r <= 5; ++r)
        Enter(1, r, "1");
    Enter(3, 9, "=SUM(A2:A5)");
    book.DesignMode = 1;
    sheet->InsertRow(4, false);
    // This cell did not exist when the formula was entered. It must list the formula among its
    // readers, or the total would stay 4 instead of becoming 4 + 10.
    Enter(1, 4, "10");
    EXPECT_EQ(Display(3, 10), QStringLiteral("14"));
    // After a deletion the range reads the cells that remain.
    sheet->DeleteRow(4, false);
    EXPECT_EQ(Display(3, 9), QStringLiteral("4"));
    // A5 goes from 1 to 2 and the total from 4 to 5, which shows that the end of the shrunken
    // range still knows its reader.
    Enter(1, 5, "2");
    EXPECT_EQ(Display(3, 9), QStringLiteral("5"));
}

TEST_F(EditFixture, RunModeDeletionFollowsTheReferenceDirection)
{
    // The formulas read later rows, so a deleted row's readers take the row below it.
    RunMode();
    Enter(1, 3, "5");
    Enter(1, 4, "7");
    Enter(3, 1, "=A3*2");
    sheet->DeleteRow(3, false);
    // The text is the same as before, but its cell is not: A3 now holds the 7 that stood in row 4,
    // hence 14.
    EXPECT_EQ(Edit(3, 1), QStringLiteral("=A3*2"));
    EXPECT_EQ(Display(3, 1), QStringLiteral("14"));
    // A forced deletion re-points even in design mode.
    book.DesignMode = 1;
    // Without the second argument a design mode deletion would leave REF. Forced, the reader takes
    // the row below, which is empty, so the result is 0.
    sheet->DeleteRow(3, true);
    EXPECT_EQ(Edit(3, 1), QStringLiteral("=A3*2"));
    EXPECT_EQ(Display(3, 1), QStringLiteral("0"));
}

// The counterpart of RowCase for columns. The formula is entered in column 6, so it ends up in 7
// after an insertion and in 5 after a deletion.
struct ColCase
{
    const char *name;
    bool insert;
    int col;
    bool design;
    const char *formula;
    int formulaCol;
};

TEST_F(EditFixture, ColumnEditsKeepFormulasPointingAtTheirCells)
{
    // An insertion at 5, right behind the range, leaves its end at D, while one at 2 widens it to
    // E. Deleting column 2 in run mode gives the reader of B1 the column to its left, A1; in
    // design mode it becomes REF.
    const ColCase cases[] = {
        {"insert before all", true, 1, true, "=SUM(B1:E1)+C1+$D$1", 7},
        {"insert inside the range", true, 2, true, "=SUM(A1:E1)+C1+$D$1", 7},
        {"insert after the range", true, 5, true, "=SUM(A1:D1)+B1+$C$1", 7},
        {"design: delete a referenced column", false, 2, true, "=SUM(A1:C1)+REF+$B$1", 5},
        {"run: delete a referenced column", false, 2, false, "=SUM(A1:C1)+A1+$B$1", 5},
        {"delete the range's first column", false, 1, true, "=SUM(A1:C1)+A1+$B$1", 5},
        {"delete the range's last column", false, 4, true, "=SUM(A1:C1)+B1+$C$1", 5},
    };
    for (const ColCase &c : cases) {
        SCOPED_TRACE(c.name);
        book.Clear();
        SetUp();
        for (int col = 1; col <= 4; ++col)
            Enter(col, 1, QByteArray::number(col).constData());
        Enter(6, 2, "=SUM(A1:D1)+B1+$C$1");
        ASSERT_EQ(Display(6, 2), QStringLiteral("15"));
        Mode(c.design);
        if (c.insert)
            sheet->InsertCol(c.col, false);
        else
            sheet->DeleteCol(c.col, false);
        EXPECT_EQ(sheet->GetColCount(), c.insert ? 7 : 5);
        EXPECT_EQ(Edit(c.formulaCol, 2), QString::fromUtf8(c.formula));
        // A column record stores its own number, so the records behind an edit must be renumbered
        // along with their cells.
        EXPECT_EQ(sheet->GetColRecord(c.formulaCol, 0)->Number, c.formulaCol);
    }
}

TEST_F(EditFixture, LinksToDeletedCellsLoseTheirCell)
{
    Enter(1, 3, "3");
    Enter(1, 4, "4");
    Enter(2, 2, "5");
    TLnkCellList *links = sheet->GetLnkCellList();
    // A link points at the cell itself and not at a position, so it has to follow a cell that
    // moves and be cut off from one that is deleted.
    links->AddLink(0, QStringLiteral("a"), sheet->StoredCell(1, 3), QStringLiteral("3"));
    links->AddLink(0, QStringLiteral("b"), sheet->StoredCell(1, 4), QStringLiteral("4"));
    links->AddLink(1, QString(), sheet->StoredCell(2, 2), QStringLiteral("5"));
    book.DesignMode = 1;
    sheet->DeleteRow(3, false);
    EXPECT_EQ(links->GetItem(0)->Cell, nullptr);
    // The value saved with the link, 3, must not be given for a cell that is gone.
    EXPECT_EQ(TLnkCellList::GetLinkValue(links->GetItem(0)), QString());
    EXPECT_EQ(links->GetItem(1)->Cell, sheet->StoredCell(1, 3)); // follows its cell up
    EXPECT_EQ(TLnkCellList::GetLinkValue(links->GetItem(1)).trimmed(), QStringLiteral("4"));
    // The insertion pushes the linked B2 into column 3, which the next line deletes. The cell of
    // the second link, in column 1 until now, ends in column 2.
    sheet->InsertCol(1, false);
    sheet->DeleteCol(3, false);
    EXPECT_EQ(links->GetItem(2)->Cell, nullptr);
    EXPECT_EQ(links->GetItem(2)->Value, QString());
    EXPECT_EQ(links->GetItem(1)->Cell, sheet->StoredCell(2, 3));
}

TEST_F(EditFixture, FixedCountsFollowTheEdits)
{
    sheet->SetFixedRows(2);
    sheet->SetFixedCols(2);
    // Row 2 lies within the fixed rows, so their count grows to 3. Column 3 lies just behind the
    // fixed columns and leaves them at 2.
    sheet->InsertRowRaw(2);
    sheet->InsertColRaw(3);
    EXPECT_EQ(sheet->GetFixedRows(), 3);
    EXPECT_EQ(sheet->GetFixedCols(), 2);
    book.DesignMode = 1;
    // The counts fall only for a deletion inside the fixed part: row 1 takes the rows from 3 back
    // to 2, column 5 changes nothing.
    sheet->DeleteRow(1, false);
    sheet->DeleteCol(5, false);
    EXPECT_EQ(sheet->GetFixedRows(), 2);
    EXPECT_EQ(sheet->GetFixedCols(), 2);
    // Non-positive positions: a row goes first, a column before the last.
    sheet->CellForWrite(6, 1)->Texts[0] = QStringLiteral("last");
    sheet->InsertRowRaw(0);
    sheet->InsertColRaw(0);
    // One column in and one out left 6, so column 6 was the last. The new first row and the column
    // put before the last push its cell from (6, 1) to (7, 2).
    EXPECT_EQ(sheet->StoredCell(7, 2)->Texts[0], QStringLiteral("last"));
}

TEST_F(EditFixture, MergesCrossingAnEditStayWhole)
{
    struct Step
    {
        const char *name;
        TGridRect merged;
        int kind; // 0 insert row, 1 insert column, 2 delete row, 3 delete column
        int pos;
        TGridRect expected;
    };
    // Rectangles read left, top, right, bottom. An insertion at the top row moves the area, 3 to 5
    // becoming 4 to 6, while one further inside widens it to 3 to 6. Deleting an outer line
    // removes the cell where the merge begins or ends, and the remaining cells must take over that
    // part.
    const Step steps[] = {
        {"row inserted inside", {2, 3, 2, 5}, 0, 4, {2, 3, 2, 6}},
        {"row inserted at the top", {2, 3, 2, 5}, 0, 3, {2, 4, 2, 6}},
        {"top row deleted", {2, 3, 2, 5}, 2, 3, {2, 3, 2, 4}},
        {"bottom row deleted", {2, 3, 2, 5}, 2, 5, {2, 3, 2, 4}},
        {"column inserted inside", {2, 2, 4, 2}, 1, 3, {2, 2, 5, 2}},
        {"first column deleted", {2, 2, 4, 2}, 3, 2, {2, 2, 3, 2}},
        {"last column deleted", {2, 2, 4, 2}, 3, 4, {2, 2, 3, 2}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        book.Clear();
        SetUp();
        book.DesignMode = 1;
        sheet->MergeCells(s.merged.Left, s.merged.Top, s.merged.Bottom - s.merged.Top,
                          s.merged.Right - s.merged.Left);
        switch (s.kind) {
        case 0:
            sheet->InsertRow(s.pos, false);
            break;
        case 1:
            sheet->InsertCol(s.pos, false);
            break;
        case 2:
            sheet->DeleteRow(s.pos, false);
            break;
        default:
            sheet->DeleteCol(s.pos, false);
            break;
        }
        // Every cell of the area, including one of a new line, reads the same area.
        for (int c = s.expected.Left; c <= s.expected.Right; ++c)
            for (int r = s.expected.Top; r <= s.expected.Bottom; ++r)
                EXPECT_EQ(Merge(c, r), s.expected) << c << "," << r;
        // The cell diagonally outside must not have been drawn into the area.
        EXPECT_EQ(Merge(s.expected.Right + 1, s.expected.Bottom + 1),
                  (TGridRect{s.expected.Right + 1, s.expected.Bottom + 1, s.expected.Right + 1,
                             s.expected.Bottom + 1}));
    }
}

TEST_F(EditFixture, FootFormulasFollowWorkRows)
{
    TSheet *foot = AddFoot();
    for (int r = 1; r <= 10; ++r)
        Enter(3, r, "1");
    foot->SetEntryText(3, 1, QStringLiteral("5"), false);
    // The foot reads the work rows, the work sheet reads the foot row below it.
    foot->SetCellValue(3, 1, false, true, QStringLiteral("=SUM(C1:C10)"), 0);
    // Numbering runs on from the work sheet into the foot, so C11 is the foot's first row below
    // the 10 work rows.
    Enter(4, 1, "=C11*2");
    EXPECT_EQ(foot->StoredCell(3, 1)->DisplayText(0).trimmed(), QStringLiteral("10"));
    EXPECT_EQ(Display(4, 1), QStringLiteral("20"));

    book.DesignMode = 1;
    sheet->InsertRow(5, false);
    // The foot row is renumbered although the edit was made in another sheet; both formulas below
    // depend on that number.
    EXPECT_EQ(foot->GetRowRecord(1, 0)->Number, 12);
    EXPECT_EQ(foot->FormulaText(foot->StoredCell(3, 1), 0), QStringLiteral("SUM(C1:C11)"));
    EXPECT_EQ(Edit(4, 1), QStringLiteral("=C12*2"));
    // The new row counts at once: 10 + 4 gives 14 in the foot, and D1, which doubles the foot,
    // follows with 28.
    Enter(3, 5, "4");
    EXPECT_EQ(foot->StoredCell(3, 1)->DisplayText(0).trimmed(), QStringLiteral("14"));
    EXPECT_EQ(Display(4, 1), QStringLiteral("28"));

    RunMode();
    // Row 11 is the last work row by now, the old row 10 with its 1, and not the foot. The total
    // falls from 14 to 13 and the range ends in row 10 again.
    sheet->DeleteRow(11, false);
    EXPECT_EQ(foot->GetRowRecord(1, 0)->Number, 11);
    EXPECT_EQ(foot->FormulaText(foot->StoredCell(3, 1), 0), QStringLiteral("SUM(C1:C10)"));
    EXPECT_EQ(foot->StoredCell(3, 1)->DisplayText(0).trimmed(), QStringLiteral("13"));
    EXPECT_EQ(Edit(4, 1), QStringLiteral("=C11*2"));
}

// Each row record gets a numbered object from RowCreate and gives it back through RowFree. The
// tests can thus tell which row owns which object, whether a new row got its own, and what was
// released.
class TemplateFixture : public EditFixture
{
protected:
    // Header row 1; data rows 2..5 with B = 1..4 and C a running sum of B.
    void SetUp() override
    {
        EditFixture::SetUp();
        events.RowCreate = [this](std::unique_ptr<TListAttachment> &object) {
            object = std::make_unique<NumberAttachment>(++created);
        };
        events.RowFree = [this](std::unique_ptr<TListAttachment> object) {
            freed.push_back(AttachedNumber(object.get()));
        };
        // Must come before the records are made, or they would have no objects from RowCreate.
        sheet->SetEvents(&events);
        sheet->SetRowCount(5);
        // The second argument 1 creates a missing record and with it the row's object; the later
        // reads with 0 expect it to be there.
        for (int r = 1; r <= 5; ++r)
            sheet->GetRowRecord(r, 1);
        // The chain starts in row 2 with =B2, since row 1 is the header. With B as 1, 2, 3, 4 the
        // running sums are 1, 3, 6, 10.
        for (int r = 2; r <= 5; ++r) {
            Enter(2, r, QByteArray::number(r - 1).constData());
            Enter(3, r,
                  r == 2 ? "=B2"
                         : QStringLiteral("=C%1+B%2").arg(r - 1).arg(r).toUtf8().constData());
        }
        Enter(4, 1, "=$B$1+1");
        sheet->CellForWrite(4, 4)->Texts[0].clear();
        // Switched only after all entries are made. The one fixed row makes row 1 the header and
        // row 2 the first data row, which the test of the only data row depends on.
        RunMode(1);
    }
    void TearDown() override
    {
        // The row objects are released through the callbacks, which use members of this class.
        // Those members are destroyed before the base's book, so the book has to be emptied while
        // they still live.
        book.Clear();
        EditFixture::TearDown();
    }
    int Object(int row) { return AttachedNumber(sheet->GetRowRecord(row, 0)->Object.get()); }

    FakeSheetEvents events{&book};
    int created = 0;
    // Numbers of the released objects in the order of their release, so back() is the latest.
    std::vector<int> freed;
    int colFreed = 0;
};

TEST_F(TemplateFixture, InsertedRowKeepsTheRunningChain)
{
    ASSERT_EQ(Display(3, 5), QStringLiteral("10"));
    sheet->InsertRow(4, false);
    ASSERT_EQ(sheet->GetRowCount(), 6);
    EXPECT_EQ(Edit(3, 3), QStringLiteral("=C2+B3"));
    EXPECT_EQ(Edit(3, 4), QStringLiteral("=C3+B4"));
    // The old row 4 must now read the new row. A mere shift of its references would leave =C3+B5,
    // and an amount entered in row 4 would never reach the rows below.
    EXPECT_EQ(Edit(3, 5), QStringLiteral("=C4+B5"));
    EXPECT_EQ(Edit(3, 6), QStringLiteral("=C5+B6"));
    EXPECT_EQ(sheet->GetCell(2, 4, 2)->ValueText(0), QString()); // values are not copied
    // The new row takes over the attributes of the row it was copied from, though not its values.
    EXPECT_EQ(sheet->GetCell(2, 4, 2)->DataType, CellCode::DtNumber);
    sheet->SetEntryText(2, 4, QStringLiteral("10"), true);
    // C4 is 3 + 10 = 13; the entry then runs down the chain, C5 as 13 + 3 = 16 and C6 as 16 + 4 =
    // 20.
    EXPECT_EQ(Display(3, 4), QStringLiteral("13"));
    EXPECT_EQ(Display(3, 6), QStringLiteral("20"));
    EXPECT_NE(Object(4), Object(5)); // the new row has an object of its own
    EXPECT_TRUE(freed.empty());
}

TEST_F(TemplateFixture, KeepDataLeavesTheEmptyCopyBelow)
{
    const int original = Object(4);
    // With true the filled row stays at 4 with its values and its object, and the new empty row
    // goes to 5; with false it is the other way round.
    sheet->InsertRow(4, true);
    EXPECT_EQ(sheet->GetCell(2, 4, 2)->ValueText(0), QStringLiteral("3"));
    EXPECT_EQ(sheet->GetCell(2, 5, 2)->ValueText(0), QString());
    EXPECT_EQ(Object(4), original);
    EXPECT_NE(Object(5), original);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(Edit(3, 5), QStringLiteral("=C4+B5"));
    // The empty row passes the running sum on unchanged as 6, and the row below adds its 4 to make
    // 10.
    EXPECT_EQ(Display(3, 5), QStringLiteral("6"));
    EXPECT_EQ(Display(3, 6), QStringLiteral("10"));
}

TEST_F(TemplateFixture, InsertedColumnCopiesTheColumnWithoutItsValues)
{
    sheet->GetColRecord(2, 1)->Name = QStringLiteral("数量");
    sheet->InsertCol(2, false);
    ASSERT_EQ(sheet->GetColCount(), 7);
    EXPECT_EQ(sheet->GetColRecord(2, 0)->Name, QStringLiteral("数量"));
    // The new column stands at 2 with the name but no amounts; the old one, with its values, is
    // now 3.
    EXPECT_EQ(sheet->GetCell(2, 3, 2)->ValueText(0), QString());
    EXPECT_EQ(sheet->GetCell(3, 3, 2)->ValueText(0), QStringLiteral("2"));
    EXPECT_EQ(Edit(4, 3), QStringLiteral("=D2+C3")); // readers of the old column follow it
    EXPECT_EQ(Display(4, 5), QStringLiteral("10"));
}

TEST_F(TemplateFixture, SingleFormsInsertNothingInRunMode)
{
    // The only difference from the insertions above, where RunMode had set ReportForm to 0.
    sheet->ReportForm = 1;
    sheet->InsertRow(3, false);
    sheet->InsertCol(3, false);
    EXPECT_EQ(sheet->GetRowCount(), 5);
    EXPECT_EQ(sheet->GetColCount(), 6);
}

TEST_F(TemplateFixture, ClearingReleasesTheAttachedObject)
{
    const int attached = Object(3);
    // The record itself stays in the sheet. Only its object is handed to RowFree, and the typed
    // values go.
    sheet->ClearRowContents(3);
    EXPECT_EQ(freed, std::vector<int>{attached});
    EXPECT_EQ(sheet->GetRowRecord(3, 0)->Object, nullptr);
    EXPECT_EQ(sheet->GetCell(2, 3, 2)->ValueText(0), QString());
    EXPECT_EQ(Edit(3, 3), QStringLiteral("=C2+B3")); // formulas stay
    EXPECT_EQ(Display(3, 5), QStringLiteral("8"));   // readers of the cleared value follow
    // A second clear has nothing left to release.
    sheet->ClearRowContents(3);
    EXPECT_EQ(freed.size(), 1u);

    // Set only now, so the count starts with the release by ClearColContents.
    events.ColFree = [this](std::unique_ptr<TListAttachment>) { ++colFreed; };
    sheet->GetColRecord(2, 1)->Object = std::make_unique<NumberAttachment>(99);
    sheet->ClearColContents(2);
    EXPECT_EQ(colFreed, 1);
    EXPECT_EQ(sheet->GetColRecord(2, 0)->Object, nullptr);
    // All amounts in B are gone while the formulas in C stay, so the running sum comes to 0.
    EXPECT_EQ(Display(3, 5), QStringLiteral("0"));
}

TEST_F(TemplateFixture, TheOnlyDataRowIsClearedNotDeleted)
{
    // Runs from the bottom up, so that r still names the intended row after each deletion. The
    // header and row 2 remain.
    for (int r = 5; r >= 3; --r)
        sheet->DeleteRow(r, false);
    ASSERT_EQ(sheet->GetRowCount(), 2);
    Enter(5, 1, "=B2+1");
    const int attached = Object(2);
    // In run mode at least one data row has to stay below the header. It is emptied instead, its
    // formulas stay as a pattern for new rows, and its object is released.
    sheet->DeleteRow(2, false);
    EXPECT_EQ(sheet->GetRowCount(), 2);
    EXPECT_EQ(sheet->GetCell(2, 2, 2)->ValueText(0), QString());
    EXPECT_EQ(Edit(3, 2), QStringLiteral("=B2"));
    EXPECT_EQ(freed.back(), attached);
    // In design mode the cells are dropped too; a formula reading them reads their place.
    book.DesignMode = 1;
    sheet->DeleteRow(2, false);
    EXPECT_EQ(sheet->StoredCell(3, 2), nullptr);
    // The entry creates a new cell at B2. The formula in E1 lost the old cell but must pick up the
    // new one: 4 + 1 = 5.
    Enter(2, 2, "4");
    EXPECT_EQ(Display(5, 1), QStringLiteral("5"));
}

TEST_F(EditFixture, ReferenceShiftKinds)
{
    struct Case
    {
        int kind;
        int delta;
        const char *formula;
    };
    // The position passed is the formula's own, row 5 or column 3. Kind 1 moves all relative rows,
    // 3 only those above row 5, 5 those in row 5 or below, and 7 only those below it; kind 0 moves
    // relative columns. Parts marked with $ stay, so B$6 turns into C$6 under kind 0 but keeps its
    // row under the others.
    const Case cases[] = {
        {1, 1, "=A5+A6+A7+$A$5+B$6"},  {3, 1, "=A5+A5+A6+$A$5+B$6"},
        {5, -1, "=A4+A4+A5+$A$5+B$6"}, {7, -1, "=A4+A5+A5+$A$5+B$6"},
        {0, 1, "=B4+B5+B6+$A$5+C$6"},  {2, 1, "=A4+A5+A6+$A$5+B$6"}, // not a kind: nothing moves
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Enter(3, 5, "=A4+A5+A6+$A$5+B$6");
        sheet->ShiftFormulaRefs(c.kind, c.kind == 0 ? 3 : 5, c.delta);
        EXPECT_EQ(Edit(3, 5), QString::fromUtf8(c.formula));
    }
    // A reference shifted off the sheet is gone.
    Enter(3, 1, "=A1+1");
    // A1 moved up by one would lie in row 0.
    sheet->ShiftFormulaRefs(1, 1, -1);
    EXPECT_TRUE(Edit(3, 1).contains(QStringLiteral("REF")));
    EXPECT_NE(sheet->StoredCell(3, 1)->ErrorCode, 0);
}

TEST_F(EditFixture, BlockCopyRepointsRelativeReferences)
{
    struct Case
    {
        int col, row;
        const char *formula;
        const char *value;
    };
    // B3 = A2 + $A$1 + A$1 + SUM(A1:A2), copied to each target.
    const Case cases[] = {
        {2, 5, "=A4+$A$1+A$1+SUM(A3:A4)", "10"},
        {4, 3, "=C2+$A$1+C$1+SUM(C1:C2)", "301"},
        {3, 4, "=B3+$A$1+B$1+SUM(B2:B3)", "25"},
    };
    Enter(1, 1, "1");
    Enter(1, 2, "2");
    Enter(1, 4, "4");
    Enter(3, 1, "100");
    Enter(3, 2, "50");
    Enter(2, 1, "10");
    Enter(2, 2, "0");
    Enter(2, 3, "=A2+$A$1+A$1+SUM(A1:A2)");
    // 2 + 1 + 1 + 3, the last being SUM(A1:A2).
    ASSERT_EQ(Display(2, 3), QStringLiteral("7"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        // The start is given as column, row, but the end as row, column; PasteBlock and
        // ShiftBlockRefs take their last two arguments in that order too.
        sheet->CopyBlock(2, 3, nullptr, sheet, 3, 2);
        ASSERT_EQ(sheet->PasteBlock(c.col, c.row, 16, c.row, c.col), 0);
        // The paste leaves references as they read in the source, so this second step moves them
        // by the distance of the block, rows before columns. For the target D3 that is 0 and 2,
        // which turns A2 into C2 and A$1 into C$1 while $A$1 stays.
        sheet->ShiftBlockRefs(c.col, c.row, c.row - 3, c.col - 2, c.row, c.col);
        EXPECT_EQ(Edit(c.col, c.row), QString::fromUtf8(c.formula));
        // For C4 the parts are B3 = 7, $A$1 = 1, B$1 = 10 and SUM(B2:B3) = 7, together 25.
        EXPECT_EQ(Display(c.col, c.row), QString::fromUtf8(c.value));
    }
    // The copy reads its new cells: an entry there recalculates it.
    Enter(1, 3, "100");
    // A3 is read only by the copy, in SUM(A3:A4): 4 + 1 + 1 + 104 = 110.
    EXPECT_EQ(Display(2, 5), QStringLiteral("110"));
    EXPECT_EQ(Display(2, 3), QStringLiteral("7")); // the source is untouched
    // Moving a relative reference off the sheet leaves REF.
    sheet->CopyBlock(2, 3, nullptr, sheet, 3, 2);
    sheet->PasteBlock(1, 1, 16, 1, 1);
    // One column to the left of A there is none, so the copied references to column A are lost.
    sheet->ShiftBlockRefs(1, 1, -2, -1, 1, 1);
    EXPECT_TRUE(Edit(1, 1).contains(QStringLiteral("REF")));
}

TEST_F(EditFixture, PasteFlags)
{
    Enter(1, 1, "3");
    Enter(2, 1, "=A1*2");
    // A mark by which the attributes of the source can be recognised in the target.
    sheet->CellForWrite(2, 1)->FontColor = 5;
    sheet->GetColRecord(2, 1)->Name = QStringLiteral("金額");
    Enter(4, 4, "9");
    Enter(5, 4, "=D4+1");
    sheet->CopyBlock(1, 1, nullptr, sheet, 1, 2);
    // Attributes only: the target keeps its values and formulas.
    ASSERT_EQ(sheet->PasteBlock(4, 4, 16 | 32, 4, 4), 0);
    EXPECT_EQ(Edit(4, 4), QStringLiteral("9"));
    EXPECT_EQ(Edit(5, 4), QStringLiteral("=D4+1"));
    EXPECT_EQ(sheet->StoredCell(5, 4)->FontColor, 5);
    // Formulas dropped, column records pasted, no cells without flag 16.
    ASSERT_EQ(sheet->PasteBlock(4, 6, 1 | 4 | 16, 6, 4), 0);
    EXPECT_EQ(Edit(4, 6), QStringLiteral("3"));
    // Dropping the formula leaves an empty cell, not the formula's result of 6.
    EXPECT_EQ(Edit(5, 6), QString());
    EXPECT_EQ(sheet->GetColRecord(5, 0)->Name, QStringLiteral("金額"));
    ASSERT_EQ(sheet->PasteBlock(4, 8, 2, 8, 4), 0);
    // Without flag 16 the target cell is not even created.
    EXPECT_EQ(sheet->StoredCell(4, 8), nullptr);
    // Values dropped where there is no formula.
    ASSERT_EQ(sheet->PasteBlock(4, 9, 2 | 16, 9, 4), 0);
    EXPECT_EQ(Edit(4, 9), QString());
    EXPECT_EQ(Edit(5, 9), QStringLiteral("=A1*2")); // moved only by the block shift
}

TEST_F(EditFixture, PasteOntoAMergedAreaIsRefused)
{
    sheet->MergeCells(2, 2, 0, 2);
    sheet->StoredCell(2, 2)->HAlign = CellCode::HaCenterAcross;
    Enter(1, 5, "7");
    sheet->CopyBlock(1, 5, nullptr, sheet, 5, 1);
    // Every cell of the area refuses, not just the first one, where the merge begins.
    for (int col : {2, 3, 4}) {
        SCOPED_TRACE(col);
        // Emptied for each try, so the check below means exactly one message per refused paste.
        messages->shown.clear();
        // -1 says that nothing was pasted; the target keeps its empty value.
        EXPECT_EQ(sheet->PasteBlock(col, 2, 16, 2, col), -1);
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, QStringLiteral("結合セルを変更することはできません。"));
        EXPECT_EQ(messages->shown[0].caption, QStringLiteral("情報"));
        EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
        EXPECT_EQ(sheet->GetCell(col, 2, 2)->ValueText(0), QString());
    }
    // A merged block pasted elsewhere re-creates its merge.
    sheet->CellForWrite(2, 2)->Texts[0] = QStringLiteral("見出し");
    sheet->CopyBlock(2, 2, nullptr, sheet, 2, 4);
    messages->shown.clear();
    // The result is 1 here, where the block brings a merge along, against 0 for the plain blocks
    // pasted above.
    EXPECT_EQ(sheet->PasteBlock(2, 7, 16, 7, 2), 1);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(Merge(3, 7), (TGridRect{2, 7, 4, 7}));
    EXPECT_EQ(sheet->StoredCell(2, 7)->ValueText(0), QStringLiteral("見出し"));
    EXPECT_EQ(Merge(2, 2), (TGridRect{2, 2, 4, 2})); // the source keeps its own
}

TEST_F(EditFixture, RowClipboardHoldsTheCopiedRows)
{
    std::vector<std::pair<int, int>> pasted;
    sheet->EditorInt2 = 42;
    FakeSheetEvents events{&book};
    events.RowCreate = [](std::unique_ptr<TListAttachment> &object) {
        object = std::make_unique<NumberAttachment>(0);
    };
    events.RowPaste = [&pasted](TListAttachment *from, TListAttachment *to, uint8_t &result,
                                int paste, int, int row) {
        // Copies the number into the object of the copy, which is a separate one, and notes which
        // source number arrived in which row of the copy sheet.
        static_cast<NumberAttachment *>(to)->Value = AttachedNumber(from);
        result = uint8_t(paste);
        pasted.push_back({AttachedNumber(from), row});
    };
    sheet->SetEvents(&events);
    // Row r carries r * 10, so 30 and 50 stand for rows 3 and 5 in the list of calls.
    for (int r = 1; r <= 6; ++r)
        static_cast<NumberAttachment *>(sheet->GetRowRecord(r, 1)->Object.get())->Value = r * 10;
    Enter(1, 5, "5");
    Enter(2, 3, "3");
    sheet->GetColRecord(2, 1)->Name = QStringLiteral("数量");
    TGridSelection *copied = sheet->GetCopiedRows();
    // Added out of order on purpose: the copy holds the rows by position, row 3 first and row 5
    // second.
    copied->Add(5);
    copied->Add(3);
    sheet->CopyRowsToClipboard();
    TSheet *copy = TSheet::GetCopySheet();
    EXPECT_EQ(copy->EditorInt2, 42);
    EXPECT_EQ(copy->GetRowCount(), 2);
    EXPECT_EQ(copy->GetColRecord(2, 0)->Name, QStringLiteral("数量"));
    EXPECT_EQ(copy->GetCell(2, 1, 0)->ValueText(0), QStringLiteral("3"));
    EXPECT_EQ(copy->GetCell(1, 2, 0)->ValueText(0), QStringLiteral("5"));
    EXPECT_EQ(pasted, (std::vector<std::pair<int, int>>{{30, 1}, {50, 2}}));
    // The result set by the callback is kept in the record of the copied row.
    EXPECT_EQ(copy->GetRowRecord(1, 0)->PasteResult, 1);
    // The copy sheet outlives this test's events, so it must not keep a pointer to them.
    EXPECT_EQ(copy->Events(), nullptr);
    // Freeing the source sheet leaves the copy with no reference into it.
    Enter(3, 5, "=A5+1");
    sheet->CopyRowsToClipboard();
    book.Clear();
    TSheet *kept = TSheet::GetCopySheet();
    // Row 5 is the second row of the copy. Its formula read A5 of the freed sheet, and that
    // reference must turn into REF instead of pointing at freed memory.
    EXPECT_EQ(kept->FormulaText(kept->StoredCell(3, 2), 0), QStringLiteral("REF+1"));
}

} // namespace

namespace {

// Every stored cell sits on records numbered as its position, every formula reference points
// at a live cell that lists the formula among its readers, and every merged area is whole.
void ExpectConsistent(TSheet *s)
{
    for (int c = 1; c <= s->GetColCount(); ++c) {
        for (int r = 1; r <= s->GetRowCount(); ++r) {
            TCellObj *cell = s->StoredCell(c, r);
            if (!cell)
                continue;
            int col = 0, row = 0;
            cell->GetColRow(col, row);
            ASSERT_EQ(col, c);
            ASSERT_EQ(row, r);
            // Each cell has two formulas, with a list of readers for each kind, so Depends must be
            // looked up with the same index.
            for (int i = 0; i < 2; ++i) {
                for (const TCalcPoint &p : cell->Formula[i]) {
                    if (!p.Cell)
                        continue;
                    ASSERT_FALSE(p.Cell->IsDeleted()) << c << "," << r;
                    ASSERT_FALSE(p.EndCell && p.EndCell->IsDeleted()) << c << "," << r;
                    // The corners of a range may come in either order, hence the min and max
                    // below. Places without a stored cell have no list of readers and are passed
                    // over.
                    const TGridRect rect = p.Cell->ColRowPair(p.EndCell);
                    for (int rc = std::min(rect.Left, rect.Right);
                         rc <= std::max(rect.Left, rect.Right); ++rc)
                        for (int rr = std::min(rect.Top, rect.Bottom);
                             rr <= std::max(rect.Top, rect.Bottom); ++rr)
                            if (const TCellObj *read = s->StoredCell(rc, rr)) {
                                // A missing entry would not show at once: the formula keeps its
                                // old result when this cell changes later.
                                ASSERT_GE(read->Depends[i].IndexOfCell(cell), 0)
                                    << c << "," << r << " reads " << rc << "," << rr;
                            }
                }
            }
            if (cell->Modified && (cell->MergeStart || cell->MergeEnd)) {
                TGridRect area;
                s->GetMergeRect(c, r, area);
                ASSERT_TRUE(area.Left <= c && c <= area.Right && area.Top <= r && r <= area.Bottom)
                    << c << "," << r;
                for (int mc = area.Left; mc <= area.Right; ++mc)
                    for (int mr = area.Top; mr <= area.Bottom; ++mr) {
                        // Asking every cell of the area for its rectangle finds merges whose cells
                        // disagree, which a look at one corner would miss.
                        TGridRect other;
                        s->GetMergeRect(mc, mr, other);
                        ASSERT_EQ(other, area) << mc << "," << mr;
                    }
            }
        }
    }
}

} // namespace

TEST_F(EditFixture, RandomEditsKeepTheSheetConsistent)
{
    for (const bool design : {true, false}) {
        SCOPED_TRACE(design ? "design" : "run");
        ChainSheet();
        // Fixed seeds, so a failing step can be repeated; the two modes run through different
        // edits.
        uint32_t seed = design ? 7u : 11u;
        auto next = [&seed](int n) {
            // The upper bits are used because the low bits of such a generator repeat after a
            // short period. The result runs from 0 to n - 1, so n must not be 0.
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % uint32_t(n));
        };
        Mode(design);
        for (int step = 0; step < 200; ++step) {
            SCOPED_TRACE(step);
            // Read anew for each step, since the step before may have changed them; the positions
            // below must lie within the sheet.
            const int rows = sheet->GetRowCount(), cols = sheet->GetColCount();
            switch (next(6)) {
            case 0:
                sheet->InsertRow(1 + next(rows), next(2) == 0);
                break;
            case 1:
                // Deletions stop at 4 rows, and likewise at 4 columns, so the sheet cannot shrink
                // away and next() is never given 0.
                if (rows > 4)
                    sheet->DeleteRow(1 + next(rows), next(3) == 0);
                break;
            case 2:
                if (cols < 9)
                    sheet->InsertCol(1 + next(cols), false);
                break;
            case 3:
                if (cols > 4)
                    sheet->DeleteCol(1 + next(cols), next(3) == 0);
                break;
            case 4: {
                const int col = 1 + next(cols), row = 1 + next(rows);
                // The block is at most 2 by 2 and is cut at the sheet's last row and column.
                sheet->CopyBlock(col, row, nullptr, sheet, std::min(row + 1, rows),
                                 std::min(col + 1, cols));
                const int tc = 1 + next(cols), tr = 1 + next(rows);
                // References are shifted only after a result of 0. After -1 nothing was pasted,
                // and a block that brought a merge keeps its references as copied. The distances
                // run from source to target, so pasting two rows lower gives 2.
                if (sheet->PasteBlock(tc, tr, 16, tr, tc) == 0)
                    sheet->ShiftBlockRefs(tc, tr, tr - row, tc - col, tr + 1, tc + 1);
                break;
            }
            default:
                sheet->SetEntryText(1 + next(cols), 1 + next(rows), QString::number(next(50)),
                                    true);
                break;
            }
            // Checked after each edit and not once at the end, so that the traced step is the one
            // that broke a rule.
            ExpectConsistent(sheet);
            // A fatal assertion leaves only ExpectConsistent and not the test, which would
            // otherwise go on with a broken sheet.
            if (HasFatalFailure())
                return;
        }
    }
}

namespace {

// Every row's edit and display texts with its merged areas, and the row counts.
QStringList SheetPicture(TSheet *s)
{
    QStringList picture{
        QStringLiteral("rows %1 fixed %2").arg(s->GetRowCount()).arg(s->GetFixedRows())};
    for (int r = 1; r <= s->GetRowCount(); ++r) {
        QStringList row;
        for (int c = 1; c <= s->GetColCount(); ++c) {
            QString text;
            s->GetEditText(c, r, text, false);
            TGridRect area;
            s->GetMergeRect(c, r, area);
            // An unmerged A1 holding 1 reads 1|1|1:1-1:1. The edit text shows where a formula
            // points, the display text whether it was recalculated.
            row << text + QLatin1Char('|') + s->GetCell(c, r, 2)->DisplayText(0).trimmed() +
                       QStringLiteral("|%1:%2-%3:%4")
                           .arg(area.Left)
                           .arg(area.Top)
                           .arg(area.Right)
                           .arg(area.Bottom);
        }
        picture << row.join(QLatin1Char(' '));
    }
    return picture;
}

} // namespace

TEST_F(EditFixture, ABlockOfRowsGoesInAsSingleInsertionsOneBelowTheOtherWould)
{
    // The chain sheet, with E1 reading a row far below.
    auto build = [this](bool design) {
        ChainSheet();
        Enter(5, 1, "=D10*2");
        Mode(design);
        // Has to come after Mode, because RunMode sets the fixed rows to 0.
        if (!design)
            sheet->SetFixedRows(1);
    };
    const struct
    {
        // Row 2 begins the chain, 4 lies inside the merged E3:F5, 8 is the merged A8:C8, and 12 is
        // the last row, with the total.
        int pos;
        bool keepData;
    } cases[] = {{2, false}, {4, false}, {4, true}, {8, false}, {8, true}, {12, true}};
    for (const bool design : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 %3")
                             .arg(design ? "design" : "run")
                             .arg(c.pos)
                             .arg(c.keepData ? "keeping data" : "")
                             .toStdString());
            build(design);
            // For position 4 the single insertions go to 4, 5 and 6; the block insertion below has
            // to match their combined result.
            for (int i = 0; i < 3; ++i)
                sheet->InsertRow(c.pos + i, c.keepData);
            const QStringList oneByOne = SheetPicture(sheet);
            build(design);
            sheet->InsertRow(c.pos, c.keepData, 3);
            EXPECT_EQ(SheetPicture(sheet), oneByOne);
            // The picture does not show which cells list which readers, so equal pictures alone
            // would not prove that later entries are recalculated.
            ExpectConsistent(sheet);
        }
}
