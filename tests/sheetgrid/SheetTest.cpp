/*
 * Drives a sheet through its calls and checks what is then stored, displayed, totalled, selected
 * or split into pages. Several tests follow one path: a cell is created and given its type and
 * rounding, text is entered, and the display text is compared, so the settings have to come before
 * the entry. Others link a second sheet as a foot and check that its row numbers, row count and
 * totals follow the work sheet. The tests share the book and sheet that BookFixture supplies,
 * except the release test, which builds its own books because it has to see them destroyed.
 */
#include "ZqTest.h"

#include "BookFixture.h"
#include "FakeSheetEvents.h"

using namespace zq;

namespace {

class SheetFixture : public BookFixture
{
protected:
    // Creates the cell if needed and types it as a number before any text goes in, because an
    // entry is normalised and rounded only for number cells. Returning the cell lets a test chain
    // its rounding settings.
    TCellObj *Numeric(int col, int row)
    {
        TCellObj *cell = sheet->CellForWrite(col, row);
        cell->DataType = CellCode::DtNumber;
        return cell;
    }
    // Reads in mode 0, which creates nothing and falls back to the sheet's default cell, so the
    // result can be dereferenced even where no cell is stored. Index 0 is the value and 1 the memo
    // value.
    QString Display(int col, int row, int index = 0)
    {
        return sheet->GetCell(col, row, 0)->DisplayText(index);
    }
};

} // namespace

TEST_F(SheetFixture, CountsClampTheFixedArea)
{
    // The sheet starts with ten rows and one has to stay unfixed, so 10 is cut to 9.
    sheet->SetFixedRows(10);
    EXPECT_EQ(sheet->GetFixedRows(), 9);
    sheet->SetFixedCols(-3);
    EXPECT_EQ(sheet->GetFixedCols(), 0);
    sheet->SetFixedCols(3);
    // Shrinking the sheet clamps the fixed count again: three fixed columns out of three become 2.
    sheet->SetColCount(3);
    EXPECT_EQ(sheet->GetFixedCols(), 2);
}

TEST_F(SheetFixture, CellModesAndColumnDefaults)
{
    TListObj *col = sheet->GetColRecord(2, 1);
    col->DefCell->DataType = CellCode::DtNumber;
    col->DefCell->FontSize = 14;
    // Set so that the test can tell settings from state: a cell created from these defaults takes
    // the font size and type but starts with Modified at 0.
    col->DefCell->Modified = 1;

    // Mode 0 gives the sheet's default cell and mode 2 the column's. Neither creates a cell, which
    // the null from StoredCell confirms.
    EXPECT_EQ(sheet->GetCell(2, 3, 0), sheet->DefCell());
    EXPECT_EQ(sheet->GetCell(2, 3, 2),
              col->DefCell.get()); // a missing cell reads its column's defaults
    EXPECT_EQ(sheet->StoredCell(2, 3), nullptr);

    // Mode 1 creates the missing cell as a copy of the column's defaults and links it to its
    // column and row records.
    TCellObj *cell = sheet->GetCell(2, 3, 1);
    ASSERT_NE(cell, sheet->DefCell());
    EXPECT_EQ(cell->FontSize, 14);
    EXPECT_EQ(cell->DataType, CellCode::DtNumber);
    EXPECT_EQ(cell->Modified, 0);
    EXPECT_EQ(cell->ColRec, col);
    ASSERT_NE(cell->RowRec, nullptr);
    EXPECT_EQ(cell->RowRec->Number, 3);
    EXPECT_EQ(cell->RowRec->Size, 13.5L);
    EXPECT_EQ(sheet->GetCell(2, 3, 0), cell);

    // Writes outside the sheet reach no cell and leave the defaults alone.
    for (auto [c, r] : {std::pair{0, 1}, {1, 0}, {7, 1}, {1, 11}, {-1, -1}}) {
        // The sheet has six columns and ten rows, so the pairs try row 0, column 0, one past each
        // end, and negatives. A write that fell through to the shared default cells would show up
        // in every missing cell, hence the checks on them after the loop.
        sheet->SetCellValue(c, r, false, false, QStringLiteral("x"), 0);
        sheet->GetCellMethod(c, r)->SetCellInt(2, 20);
    }
    EXPECT_TRUE(sheet->DefCell()->Texts[0].isEmpty());
    EXPECT_EQ(sheet->DefCell()->FontSize, -1);
    EXPECT_EQ(sheet->DefColRecord()->DefCell->FontSize, -1);
}

TEST_F(SheetFixture, RecordsCreatedWithDefaultsAndEvents)
{
    // The handlers below capture these counters by reference, so they are declared before the
    // events object and outlive it.
    int created = 0, freed = 0;
    FakeSheetEvents events{&book};
    events.RowCreate = [&](std::unique_ptr<TListAttachment> &object) {
        object = std::make_unique<NumberAttachment>(7);
        ++created;
    };
    // The handler receives ownership, so the attachment is destroyed when it returns. The 7 shows
    // that the object made in RowCreate is the one handed back.
    events.RowFree = [&](std::unique_ptr<TListAttachment> object) {
        EXPECT_EQ(AttachedNumber(object.get()), 7);
        ++freed;
    };
    sheet->SetEvents(&events);
    // The defaults are changed before column 4 has a record, because the record copies them when
    // it is created.
    sheet->DefColWidth = 10;
    sheet->DefColRecord()->DefCell->FontSize = 9;
    TListObj *col = sheet->GetColRecord(4, 1);
    EXPECT_EQ(col->Number, 4);
    EXPECT_EQ(col->Size, 10.0L);
    EXPECT_EQ(col->DefCell->FontSize, 9);
    TListObj *row = sheet->GetRowRecord(5, 1);
    EXPECT_EQ(AttachedNumber(row->Object.get()), 7);
    // Writing a cell also creates the record of its row, so rows 5 and 6 bring the count to 2.
    sheet->CellForWrite(1, 6);
    EXPECT_EQ(created, 2);
    // A row outside the sheet gives the default record even when creation is asked for.
    EXPECT_EQ(sheet->GetRowRecord(99, 1), sheet->DefRowRecord());
    // Clearing hands back both attachments and drops cells and records, so later reads fall back
    // to the defaults.
    sheet->Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(sheet->StoredCell(1, 6), nullptr);
    EXPECT_EQ(sheet->GetRowRecord(5, 0), sheet->DefRowRecord());
}

TEST_F(SheetFixture, WorkAndFootAddressedTogether)
{
    TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
    TSheet::LinkFoot(sheet, foot);
    foot->SetColCount(6);
    foot->SetRowCount(3);
    EXPECT_TRUE(foot->IsFoot());

    // Mode 3 counts rows through both sheets: with ten work rows, row 12 is row 2 of the foot. The
    // same numbering holds when the foot is asked, so its row 11 is its own row 1 and row 4 is a
    // work row.
    TCellObj *viaWork = sheet->GetCell(2, 12, 3);
    EXPECT_EQ(viaWork, foot->StoredCell(2, 2));
    EXPECT_EQ(viaWork->RowRec->Number, 12); // foot rows are numbered after the work rows
    TCellObj *workCell = foot->GetCell(2, 4, 3);
    EXPECT_EQ(workCell, sheet->StoredCell(2, 4));
    TCellObj *footCell = foot->GetCell(2, 11, 3);
    EXPECT_EQ(footCell, foot->StoredCell(2, 1));

    // Foot records are renumbered when the work sheet grows: 20 + 2 = 22.
    sheet->SetRowCount(20);
    EXPECT_EQ(viaWork->RowRec->Number, 22);
    TGridRect rect;
    // Here the foot is addressed by its own row number, 2 rather than 22. An unmerged cell gives a
    // rectangle of itself.
    foot->GetMergeRect(2, 2, rect);
    EXPECT_EQ(rect, (TGridRect{2, 2, 2, 2}));
}

TEST_F(SheetFixture, MergeLinksAndRects)
{
    // The last two arguments are the extra rows, then the extra columns: row 3 + 1 = 4 and column
    // 2 + 2 = 4.
    sheet->MergeCells(2, 3, 1, 2); // B3:D4
    TCellObj *tl = sheet->StoredCell(2, 3);
    TCellObj *br = sheet->StoredCell(4, 4);
    TCellObj *inner = sheet->StoredCell(3, 4);
    // The links tell a cell's place in the area: the top-left cell has no MergeStart, the
    // bottom-right cell has no MergeEnd, and a cell between them has both.
    EXPECT_EQ(tl->MergeStart, nullptr);
    EXPECT_EQ(tl->MergeEnd, br);
    EXPECT_EQ(br->MergeStart, tl);
    EXPECT_EQ(br->MergeEnd, nullptr);
    EXPECT_EQ(inner->MergeStart, tl);
    EXPECT_EQ(inner->MergeEnd, br);
    TGridRect rect;
    sheet->GetMergeRect(3, 4, rect);
    EXPECT_EQ(rect, (TGridRect{2, 3, 4, 4}));
    sheet->GetMergeRect(5, 5, rect);
    EXPECT_EQ(rect, (TGridRect{5, 5, 5, 5}));

    // A value typed into any cell of the area lands in its top-left cell.
    sheet->SetEntryText(4, 4, QStringLiteral("見出し"), false);
    EXPECT_EQ(tl->ValueText(0), QStringLiteral("見出し"));
    EXPECT_TRUE(br->ValueText(0).isEmpty());

    // Extents of -1 undo the merge. The cells themselves stay stored and lose only their links, so
    // the pointers taken above can still be used.
    sheet->MergeCells(2, 3, -1, -1);
    for (TCellObj *c : {tl, br, inner}) {
        EXPECT_EQ(c->MergeStart, nullptr);
        EXPECT_EQ(c->MergeEnd, nullptr);
    }
    sheet->GetMergeRect(3, 4, rect);
    EXPECT_EQ(rect, (TGridRect{3, 4, 3, 4}));

    // Column -1 merges whole rows, and the rectangle then keeps -1 as both its left and right
    // column.
    sheet->MergeCells(-1, 2, 2, 0); // rows 2..4
    sheet->GetMergeRect(-1, 3, rect);
    EXPECT_EQ(rect, (TGridRect{-1, 2, -1, 4}));
    sheet->MergeCells(-1, 2, -1, 0);
    sheet->GetMergeRect(-1, 3, rect);
    EXPECT_EQ(rect, (TGridRect{-1, 3, -1, 3}));
}

TEST_F(SheetFixture, NumberEntriesAreNormalised)
{
    Numeric(1, 1);
    struct Case
    {
        const char *typed;
        const char *value;
    };
    // Full-width characters become half width, grouping commas, outer blanks and trailing zeros
    // go, an exponent is worked out, and text that is no number is stored as empty.
    const Case cases[] = {
        {"１，２３４．５", "1234.5"},
        {"1,234.50", "1234.5"},
        {" -12 ", "-12"},
        {"abc", ""},
        {"", ""},
        {"1.5e2", "150"},
    };
    for (const Case &c : cases) {
        sheet->SetEntryText(1, 1, QString::fromUtf8(c.typed), false);
        EXPECT_EQ(sheet->StoredCell(1, 1)->ValueText(0), QString::fromUtf8(c.value)) << c.typed;
    }
    // Text cells keep what was typed.
    sheet->SetEntryText(2, 1, QStringLiteral("１，２"), false);
    EXPECT_EQ(sheet->StoredCell(2, 1)->ValueText(0), QStringLiteral("１，２"));
}

TEST_F(SheetFixture, AutomaticCalculationOffLeavesTheEnteredText)
{
    sheet->AutoCalc = 0;
    Numeric(1, 1)->MarumeKind = 0;
    sheet->SetEntryText(1, 1, QStringLiteral("2.5"), false);
    EXPECT_EQ(Display(1, 1), QStringLiteral("2.5"));
    sheet->AutoCalc = 1;
    // The text is entered again so that the result does not depend on AutoCalc changing a display
    // that already exists. With the digits left at their default, 2.5 is filled up to 2.500.
    sheet->SetEntryText(1, 1, QStringLiteral("2.5"), false);
    EXPECT_EQ(Display(1, 1), QStringLiteral("2.500"));
}

TEST_F(SheetFixture, DisplayTextRoundsAndAlignsDecimals)
{
    struct Case
    {
        int kind;
        // Zero or more gives the decimals kept. A negative value such as -1 rounds left of the
        // point, so 1234 becomes 1,230.
        int digits;
        // Decimal places reserved in the display. Unused ones become blanks, and so does the point
        // when no decimals are left: "2" with three places is followed by four blanks.
        int align;
        const char *entry;
        const char *display;
    };
    // As a double, 2.675 lies just below the half, so plain rounding of that double would give
    // 2.67. The expected 2.68 asks for rounding of the decimal value.
    const Case cases[] = {
        {0, 2, 3, "3.14159", "3.14 "}, // 四捨五入, aligned to three places
        {0, 2, 3, "2.675", "2.68 "},
        {1, 1, 3, "1.99", "1.9  "}, // 切り捨て
        {2, 0, 3, "1.2", "2    "},  // 切り上げ: the point stays a blank
        {0, 2, 3, "1234567.891", "1,234,567.89 "},
        {0, 2, 3, "-0.5", "-0.50 "}, // a negative value below one keeps its sign
        {0, 2, 2, "3.14159", "3.14"},
        {0, 3, 2, "3.14159", "3.14"},  // the reserved places cut the decimals
        {0, 2, 0, "1234.567", "1234"}, // no reserved places: the integer part alone
        {0, -1, 3, "1234", "1,230    "},
        {3, 0, 3, "12", "10    "},           // 四捨五入(５単位)
        {-1, 1, 3, "1.99", "1.9  "},         // no kind: truncation at the digits
        {0, -902, 3, "1234.5", "1,200    "}, // two significant digits
        {0, -902, 3, "0.012345", "0.012"},
        {0, -902, 3, "0.0012345", "0.0012"}, // significant digits keep their decimals
        {1, 2, 3, "", ""},
    };
    TCellObj *cell = Numeric(1, 1);
    for (const Case &c : cases) {
        // One cell serves each case in turn, so kind, digits and alignment are all set again
        // before the entry. One left out would carry over from the case before.
        cell->MarumeKind = c.kind;
        cell->MarumeDigits = c.digits;
        cell->DecimalAlign = uint8_t(c.align);
        sheet->SetEntryText(1, 1, QString::fromUtf8(c.entry), false);
        EXPECT_EQ(Display(1, 1), QString::fromUtf8(c.display))
            << c.kind << "," << c.digits << "," << c.align << " " << c.entry;
    }
}

TEST_F(SheetFixture, RoundingItemsMasksAndMemoValues)
{
    TCellObj *cell = Numeric(1, 1);
    const int item = sheet->GetMarumeList()->AddMarume();
    // Kinds in the list are numbered differently from a cell's own MarumeKind: 3 rounds up here,
    // but rounds in steps of five when set on the cell.
    sheet->GetMarume(item)->Kind = 3; // 切り上げ
    sheet->GetMarume(item)->Digits = 1;
    cell->MarumeDef = item;
    sheet->SetEntryText(1, 1, QStringLiteral("1.21"), false);
    EXPECT_EQ(Display(1, 1), QStringLiteral("1.3  "));
    EXPECT_TRUE(sheet->GetCellMethod(1, 1)->GetCellBool(12)); // the display reads as a number

    cell->MarumeDef = 5; // beyond the list: not rounded
    sheet->SetEntryText(1, 1, QStringLiteral("1.21"), false);
    EXPECT_EQ(Display(1, 1), QStringLiteral("1.21 "));

    // -1 leaves the list and returns to the cell's own settings. The number format then decides
    // the display. It is stored with quotes around it, and these do not appear in the result.
    cell->MarumeDef = -1;
    cell->MarumeKind = 0;
    cell->NumberFormat = QStringLiteral("\"#,##0.0\"");
    sheet->SetEntryText(1, 1, QStringLiteral("1234.56"), false);
    EXPECT_EQ(Display(1, 1), QStringLiteral("1,234.6"));

    // The memo value has its own rounding, and no display at all without memo input.
    cell->NumberFormat.clear();
    cell->MemoMarumeKind = 1;
    cell->MemoMarumeDigits = 0;
    // The last argument picks the memo value. Its own rounding, truncation to no decimals, later
    // turns 7.9 into 7 and four blanks.
    sheet->SetCellValue(1, 1, false, false, QStringLiteral("7.9"), 1);
    EXPECT_TRUE(Display(1, 1, 1).isEmpty());
    cell->MemoInput = CellCode::MiBelow;
    // Written again because the first write, made without memo input, left no display text.
    sheet->SetCellValue(1, 1, false, false, QStringLiteral("7.9"), 1);
    EXPECT_EQ(Display(1, 1, 1), QStringLiteral("7    "));
}

TEST(BookRelease, ClearingOrDestroyingABookHandsEveryAttachmentBack)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        std::vector<int> created, freed;
        int next = 0;
        FakeSheetEvents events;
        const auto create = [&](std::unique_ptr<TListAttachment> &object) {
            // Numbers are handed out in rising order, so created is already sorted and only freed
            // needs sorting before the comparison.
            object = std::make_unique<NumberAttachment>(++next);
            created.push_back(next);
        };
        const auto release = [&](std::unique_ptr<TListAttachment> object) {
            freed.push_back(AttachedNumber(object.get()));
        };
        events.RowCreate = events.ColCreate = create;
        events.RowFree = events.ColFree = release;
        // Declared after the vectors, handlers and events, so the book is destroyed first and can
        // still call the release handlers.
        auto book = std::make_unique<TBook>();
        for (const char *name : {"work", "foot"}) {
            TSheet *s = book->GetSheet(book->AddSheet(QString::fromUtf8(name)));
            s->SetEvents(&events);
            s->SetColCount(3);
            s->SetRowCount(4);
            s->CellForWrite(2, 3);
            s->GetRowRecord(4, 1);
        }
        // In each sheet, CellForWrite makes one column and one row record and GetRowRecord a
        // second row record: three for each of two sheets.
        ASSERT_EQ(created.size(), 6u);
        if (destroy)
            book.reset();
        else
            book->Clear();
        std::sort(freed.begin(), freed.end());
        // Comparing the whole lists catches an attachment released twice as well as one not
        // released.
        EXPECT_EQ(freed, created);
        if (book) {
            EXPECT_EQ(book->SheetCount(), 0);
        }
    }
}

TEST_F(SheetFixture, DisplayEventSuppliesTheText)
{
    TCellObj *cell = Numeric(2, 2);
    cell->ValueKind = CellCode::VkDisplayEvent;
    FakeSheetEvents events{&book};
    events.Display = [](int col, int row, int index, QString &text) {
        text = QStringLiteral("%1-%2-%3").arg(col).arg(row).arg(index);
        return true;
    };
    sheet->SetEvents(&events);
    // The entered 5 does not reach the display. The handler's text, built from column, row and
    // value index, takes its place.
    sheet->SetEntryText(2, 2, QStringLiteral("5"), false);
    EXPECT_EQ(Display(2, 2), QStringLiteral("2-2-0"));
}

TEST_F(SheetFixture, RowSumAndFootTotals)
{
    TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
    TSheet::LinkFoot(sheet, foot);
    foot->SetColCount(6);
    foot->AutoCalc = 1;
    // The foot has to be linked first, since these two calls set its row count: 1 + 1 = 2.
    sheet->SetSubtotalRows(1);
    sheet->SetTotalRows(1);
    ASSERT_EQ(foot->GetRowCount(), 2);
    for (int r = 1; r <= 2; ++r) {
        TCellObj *total = foot->CellForWrite(2, r);
        total->DataType = CellCode::DtNumber;
        total->ValueKind = CellCode::VkColumnTotal;
        total->MarumeKind = 0;
        total->MarumeDigits = 1;
    }
    for (int r = 1; r <= 4; ++r) {
        Numeric(2, r)->MarumeKind = 0;
        // Gives 1.25, 2.5, 3.75 and 5, which add up to 12.5.
        sheet->SetEntryText(2, r, QString::number(r * 1.25), false);
    }
    Numeric(2, 5)->ValueFlags[0] |= CellCode::VfBlocked; // blocked cells are skipped
    // The blocked cell holds a number of its own, so only its flag keeps it out of the total.
    sheet->StoredCell(2, 5)->Texts[3] = QStringLiteral("100");
    sheet->SetEntryText(2, 6, QStringLiteral("x"), false); // not numeric
    sheet->UpdateFootTotals();
    EXPECT_EQ(foot->StoredCell(2, 1)->DisplayText(0), QStringLiteral("12.5  "));
    EXPECT_EQ(foot->StoredCell(2, 2)->DisplayText(0), QStringLiteral("12.5  "));
    // Value kind 1 counts, as the printed book's IF(sum<>0,1,0) does; an empty column stays 0.
    foot->CellForWrite(2, 2)->ValueKind = 1;
    sheet->UpdateFootTotals();
    EXPECT_EQ(foot->StoredCell(2, 2)->DisplayText(0), QStringLiteral("1.0  "));
    TCellObj *empty = foot->CellForWrite(5, 2);
    empty->DataType = CellCode::DtNumber;
    empty->ValueKind = 1;
    empty->MarumeKind = 0;
    sheet->UpdateFootTotals();
    EXPECT_EQ(foot->StoredCell(5, 2)->DisplayText(0).trimmed(), QStringLiteral("0.000"));

    Numeric(3, 1)->MarumeKind = 0;
    Numeric(4, 1)->MarumeKind = 0;
    sheet->SetEntryText(3, 1, QStringLiteral("1,000"), false);
    sheet->SetEntryText(4, 1, QStringLiteral("0.5"), false);
    sheet->StoredCell(4, 1)->ValueKind = CellCode::VkRowTotal; // totals are not summed again
    // Column 2 gives 1.25 and column 3 gives 1000. Counting the 0.5 in the total cell would make
    // 1001.75.
    EXPECT_EQ(sheet->RowSum(1, 0), 1001.25L);
}

TEST_F(SheetFixture, SubtotalAndTotalRowsShapeTheFoot)
{
    TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
    TSheet::LinkFoot(sheet, foot);
    // Set in the opposite order to the test above, yet the subtotal rows still come first in the
    // foot and the total row last.
    sheet->SetTotalRows(1);
    sheet->SetSubtotalRows(2);
    EXPECT_EQ(foot->GetRowCount(), 3);
    foot->SetCellValue(1, 3, false, false, QStringLiteral("合計"), 0);
    foot->SetCellValue(1, 1, false, false, QStringLiteral("小計1"), 0);
    // The new subtotal row goes in above the total row, so the total's text moves from row 3 to
    // row 4, numbered 10 + 4 = 14.
    sheet->SetSubtotalRows(3);
    EXPECT_EQ(foot->GetRowCount(), 4);
    EXPECT_EQ(foot->StoredCell(1, 4)->ValueText(0), QStringLiteral("合計"));
    EXPECT_EQ(foot->StoredCell(1, 3), nullptr); // inserted rows come without cells
    EXPECT_EQ(foot->StoredCell(1, 4)->RowRec->Number, 14);
    // Removing the subtotal rows takes their text with them and leaves the total as row 1. Both
    // linked sheets then report the same count.
    sheet->SetSubtotalRows(0);
    EXPECT_EQ(foot->GetRowCount(), 1);
    EXPECT_EQ(foot->StoredCell(1, 1)->ValueText(0), QStringLiteral("合計"));
    EXPECT_EQ(sheet->GetSubtotalRows(), 0);
    EXPECT_EQ(foot->GetSubtotalRows(), 0);
}

TEST_F(SheetFixture, SelectAllHonoursSelectableAndTheLastRow)
{
    sheet->SetFixedRows(2);
    sheet->SetFixedCols(1);
    sheet->GetRowRecord(4, 1)->Selectable = 0;
    sheet->SelectAllRows(false);
    TGridSelection *rows = book.SelectedRows();
    std::vector<int> got;
    for (int i = 0; i < rows->GetCount(); ++i)
        got.push_back(rows->GetItem(i));
    EXPECT_EQ(got, (std::vector<int>{3, 5, 6, 7, 8, 9})); // the unmodified last row is left out
    // With true, fixed rows 1 and 2 and the last row come in as well, while row 4 stays out
    // because it is not selectable.
    sheet->SelectAllRows(true);
    EXPECT_EQ(rows->First(), 1);
    EXPECT_EQ(rows->Last(), 10);
    EXPECT_FALSE(rows->Contains(4));
    // The selection belongs to the book, so it records which sheet its numbers refer to.
    EXPECT_EQ(rows->SourceSheet, sheet);
    sheet->SelectAllCols(false);
    // One fixed column of six leaves columns 2 to 6. The last column is not left out as the last
    // row was.
    EXPECT_EQ(book.SelectedCols()->First(), 2);
    EXPECT_EQ(book.SelectedCols()->GetCount(), 5);
}

TEST_F(SheetFixture, PageSplitListsOnlyPagesWithModifiedCells)
{
    // A break starts a new page at its own column or row: columns 1-3 and 4-6, rows 1-5 and 6-10.
    // The page from (4,6) holds only the unmodified cell, so it is not listed.
    sheet->GetColRecord(4, 1)->PageBreak = 1;
    sheet->GetRowRecord(6, 1)->PageBreak = 1;
    sheet->SetCellValue(1, 1, false, false, QStringLiteral("a"), 0); // page (1,1)
    sheet->SetCellValue(5, 2, false, false, QStringLiteral("b"), 0); // page (4,1)
    sheet->SetCellValue(2, 8, false, false, QStringLiteral("c"), 0); // page (1,6)
    sheet->CellForWrite(6, 10);                                      // created, never modified
    sheet->GetPages();
    EXPECT_EQ(sheet->PageAreas(),
              (std::vector<TGridRect>{{1, 1, 3, 5}, {4, 1, 6, 5}, {1, 6, 3, 10}}));
    // Order 1 runs down the rows before moving to the next columns.
    sheet->PageOrder = 1;
    sheet->GetPages();
    EXPECT_EQ(sheet->PageAreas(),
              (std::vector<TGridRect>{{1, 1, 3, 5}, {1, 6, 3, 10}, {4, 1, 6, 5}}));
    // The -1 extends the area to the last row. Cell (1,1) now lies outside, so the first page has
    // no modified cell left and drops out; the others are cut to columns 2 to 5.
    sheet->PrintArea = {2, 2, 5, -1};
    sheet->GetPages();
    EXPECT_EQ(sheet->PageAreas(), (std::vector<TGridRect>{{2, 6, 3, 10}, {4, 2, 5, 5}}));
}

TEST_F(SheetFixture, MemoRowsNeedTableFormFixedRowsAndATemplateCell)
{
    EXPECT_FALSE(sheet->HasMemoRows());
    sheet->SetFixedRows(1);
    EXPECT_FALSE(sheet->HasMemoRows());
    // Row 2 is the first row below the fixed one. Fixed rows alone were not enough without a cell
    // that takes memo input.
    sheet->CellForWrite(3, 2)->MemoInput = CellCode::MiAbove;
    EXPECT_TRUE(sheet->HasMemoRows());
    sheet->Options &= uint16_t(~tsMemoProc);
    EXPECT_FALSE(sheet->HasMemoRows());
}
