/*
 * Tests how row and cell selections collect their numbers, and how the method objects a sheet
 * hands out for a cell, range, column or row read and write attributes. Each fixture test gets its
 * own small sheet, asks it for a method object, writes through that object by attribute index, and
 * then checks the stored cells or records directly, so side effects on neighbours, merges and
 * change marks show too. An index has meaning only together with its accessor: int 2, byte 2 and
 * string 2 are different attributes.
 */
#include "ZqTest.h"

#include "sheetgrid/Book.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Copies the numbers in item order, so a comparison with a literal list checks the order as well
// as the content.
std::vector<int> Numbers(const TGridSelection &sel)
{
    std::vector<int> out;
    for (int i = 0; i < sel.GetCount(); ++i)
        out.push_back(sel.GetItem(i));
    return out;
}

class SelectionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
        // The size matters to the tests below: row 8 has to be the last one for the bottom border
        // case, and the column test grows the sheet to row 9 to get a row that did not exist when
        // the default was written.
        sheet->SetColCount(6);
        sheet->SetRowCount(8);
    }
    TBook book;
    TSheet *sheet = nullptr;
};

} // namespace

// One selection runs through all the steps, so each expected list builds on the one before. In the
// sixth step Shift+Ctrl on 6 starts from 4, the number just removed, and adds 4 to 6 to {3, 5, 7};
// a start at 5 would leave 4 out.
TEST(GridSelection, MouseAndKeyboardSelection)
{
    struct Step
    {
        int n;
        int shift;
        std::vector<int> expected;
        int anchor;
    };
    const std::vector<Step> steps = {
        {5, 0, {5}, 5},
        {8, TGridSelection::ssShift, {5, 6, 7, 8}, 8},
        {3, TGridSelection::ssShift, {3, 4, 5}, 3}, // the range keeps its starting point 5
        {7, TGridSelection::ssCtrl, {3, 4, 5, 7}, 7},
        {4,
         TGridSelection::ssCtrl,
         {3, 5, 7},
         4}, // a selected number is removed, the anchor moves to it
        {6, TGridSelection::ssShift | TGridSelection::ssCtrl, {3, 4, 5, 6, 7}, 6},
        {2, 0, {2}, 2},
    };
    TGridSelection sel;
    // The mode belongs to the class and not to sel, so it is set before the first step rather than
    // taken as another test may have left it.
    TGridSelection::SetToggleMode(false);
    for (const Step &s : steps) {
        sel.Select(s.n, s.shift);
        EXPECT_EQ(Numbers(sel), s.expected) << "select " << s.n;
        EXPECT_EQ(sel.Anchor, s.anchor) << "select " << s.n;
    }
    sel.Clear();
    EXPECT_EQ(sel.First(), -1);
    EXPECT_EQ(sel.Anchor, -1);
    sel.Select(
        4, TGridSelection::ssShift); // nothing selected yet: the range starts at the number itself
    EXPECT_EQ(Numbers(sel), std::vector<int>{4});
}

// Rows selected through one sheet also count as selected for another sheet of the book. Asking
// from the other sheet sets BoundSheet to it, while SourceSheet keeps naming the sheet the rows
// were picked on.
TEST_F(SelectionFixture, SelectionsAreBoundToTheAskingSheet)
{
    TSheet *other = book.GetSheet(book.AddSheet(QStringLiteral("T")));
    TGridSelection *rows = sheet->GetSelectedRows();
    rows->Add(3);
    rows->Add(1);
    // A number added twice is held once, and the numbers come out ascending although 3 was added
    // before 1.
    rows->Add(3);
    EXPECT_EQ(Numbers(*rows), (std::vector<int>{1, 3}));
    EXPECT_EQ(rows->SourceSheet, sheet);
    EXPECT_TRUE(other->HasSelectedRows());
    EXPECT_EQ(other->GetSelectedRows()->BoundSheet, other);
    EXPECT_EQ(rows->SourceSheet, sheet);
    TGridSelection copy;
    copy.Assign(*rows);
    EXPECT_EQ(Numbers(copy), (std::vector<int>{1, 3}));
    EXPECT_EQ(copy.SourceSheet, sheet);
    EXPECT_FALSE(sheet->HasCopiedCols());
}

TEST_F(SelectionFixture, RangeReadsGiveTheFirstValueAndUniformity)
{
    sheet->GetCellMethod(2, 2)->SetCellInt(2, 10);
    sheet->GetCellMethod(2, 3)->SetCellInt(2, 12);
    // The arguments are left column, top row, bottom row, right column, so this is B2:B3. The same
    // order holds for the other ranges here: (5, 7, 8, 6) is E7:F8.
    TSelectionMethod *m = sheet->GetRangeMethod(2, 2, 3, 2);
    EXPECT_EQ(m->GetCellInt(2), 10);
    EXPECT_FALSE(m->Uniform());
    sheet->GetRangeMethod(2, 2, 3, 2)->SetCellInt(2, 9);
    EXPECT_EQ(sheet->GetRangeMethod(2, 2, 3, 2)->GetCellInt(2), 9);
    // m was obtained before the 9 was written through another call, yet it reports the new state.
    EXPECT_TRUE(m->Uniform());
    EXPECT_EQ(sheet->StoredCell(2, 3)->Modified, 1);
}

TEST_F(SelectionFixture, CellAttributeIndexes)
{
    TSelectionMethod *m = sheet->GetCellMethod(1, 1);
    TCellObj *cell = m->GetCellObj();
    struct BoolCase
    {
        int index;
        uint8_t TCellObj::*field;
        uint8_t bits;
    };
    // Some indexes cover several bits of one field: index 0 sets bits 1 and 2 of Protect, giving
    // 3, and index 4 sets 1, 2 and 4, giving 7. Clearing after each case must return the field to
    // 0, which also gives the next case on that field a clean start.
    const BoolCase bools[] = {
        {0, &TCellObj::Protect, 3},   {1, &TCellObj::Protect, 1},   {2, &TCellObj::Protect, 2},
        {3, &TCellObj::Protect, 4},   {4, &TCellObj::Protect, 7},   {5, &TCellObj::FontStyle, 1},
        {6, &TCellObj::FontStyle, 2}, {7, &TCellObj::FontStyle, 4}, {8, &TCellObj::FontStyle, 8},
    };
    for (const BoolCase &c : bools) {
        m->SetCellBool(c.index, true);
        EXPECT_EQ(cell->*c.field, c.bits) << c.index;
        EXPECT_EQ(m->GetCellBool(c.index), c.index != 4) << c.index; // 4 is write-only
        m->SetCellBool(c.index, false);
        EXPECT_EQ(cell->*c.field, 0) << c.index;
    }
    cell->Protect = 1;
    EXPECT_FALSE(m->GetCellBool(0)); // input protection needs both bits

    // The position in the array is the attribute index, so the order is what is being tested. Each
    // index gets its own value, 40 to 49, so a write that lands in the wrong field is noticed.
    const int32_t TCellObj::*ints[] = {&TCellObj::BackColor,      &TCellObj::FontColor,
                                       &TCellObj::FontSize,       &TCellObj::MarumeDef,
                                       &TCellObj::MarumeKind,     &TCellObj::MarumeDigits,
                                       &TCellObj::MemoMarumeKind, &TCellObj::MemoMarumeDigits,
                                       &TCellObj::InputLength,    &TCellObj::OutputAttr};
    for (int i = 0; i < 10; ++i) {
        m->SetCellInt(i, 40 + i);
        EXPECT_EQ(cell->*ints[i], 40 + i) << i;
    }
    m->SetCellInt(10, 5); // read-only
    EXPECT_EQ(m->GetCellInt(10), 0);

    const uint8_t TCellObj::*bytes[] = {&TCellObj::VAlign,       &TCellObj::HAlign,
                                        &TCellObj::DataType,     &TCellObj::WrapWidth,
                                        &TCellObj::DecimalAlign, &TCellObj::InputType,
                                        &TCellObj::MemoInput,    &TCellObj::FirstRowMode,
                                        &TCellObj::LastRowMode,  &TCellObj::ValueKind};
    for (int i = 0; i < 10; ++i) {
        m->SetCellByte(i, uint8_t(i == 1 ? 2 : 1));
        EXPECT_EQ(cell->*bytes[i], i == 1 ? 2 : 1) << i;
        EXPECT_EQ(m->GetCellByte(i), i == 1 ? 2 : 1) << i;
    }
}

// Int indexes 4 and 5 are the kind and digits of the value rounding, 6 and 7 those of the memo
// rounding.
TEST_F(SelectionFixture, MemoRoundingFallsBackToTheValueRounding)
{
    TSelectionMethod *m = sheet->GetCellMethod(2, 2);
    m->SetCellInt(4, 2);
    m->SetCellInt(5, -1);
    EXPECT_EQ(m->GetCellInt(6), 2);
    EXPECT_EQ(m->GetCellInt(7), -1);
    m->SetCellInt(7, 4); // digits alone are not used while the memo kind is unset
    EXPECT_EQ(m->GetCellInt(7), -1);
    // Kind 0 counts as set. The 4 written before was stored all along and becomes visible now that
    // the memo has a kind of its own.
    m->SetCellInt(6, 0);
    EXPECT_EQ(m->GetCellInt(6), 0);
    EXPECT_EQ(m->GetCellInt(7), 4);
}

TEST_F(SelectionFixture, ByteWritesMarkOnlyOnChangeWhereTheyShould)
{
    TCellObj *cell = sheet->CellForWrite(3, 3);
    // This check has to come first: both writes go to the same cell, and the second one leaves it
    // marked.
    sheet->GetCellMethod(3, 3)->SetCellByte(6, 255); // memo input unchanged: no mark
    EXPECT_EQ(cell->Modified, 0);
    sheet->GetCellMethod(3, 3)->SetCellByte(2, 255); // data type: always marks
    EXPECT_EQ(cell->Modified, 1);
}

TEST_F(SelectionFixture, CenterAcrossMergesEachRowOfTheRange)
{
    TSelectionMethod *m = sheet->GetRangeMethod(2, 2, 4, 4); // B2:D4
    // Horizontal alignment 3 merges each row on its own, so B2:D4 becomes three areas and not one
    // block. The leftmost cell of each row holds the 3; the covered cells stay at 255, the unset
    // value.
    m->SetCellByte(1, 3);
    for (int r = 2; r <= 4; ++r) {
        TGridRect rect;
        sheet->GetMergeRect(3, r, rect);
        EXPECT_EQ(rect, (TGridRect{2, r, 4, r}));
        EXPECT_EQ(sheet->StoredCell(2, r)->HAlign, 3);
        EXPECT_EQ(sheet->StoredCell(3, r)->HAlign, 255);
        EXPECT_TRUE(sheet->GetCellMethod(2, r)->GetCellBool(13));
        EXPECT_TRUE(sheet->GetCellMethod(4, r)->GetCellBool(14));
    }
    TGridRect bounds;
    // Asked for C3 alone, the bounds grow to the whole merged area B3:D3.
    sheet->GetRangeMethod(3, 3, 3, 3)->GetMergedBounds(bounds);
    EXPECT_EQ(bounds, (TGridRect{2, 3, 4, 3}));

    sheet->GetRangeMethod(2, 2, 4, 4)->SetCellByte(1, 0); // undoes the merges, then stores
    TGridRect rect;
    sheet->GetMergeRect(3, 3, rect);
    EXPECT_EQ(rect, (TGridRect{3, 3, 3, 3}));
    EXPECT_EQ(sheet->StoredCell(4, 4)->HAlign, 0);

    sheet->GetRowMethod(6)->SetCellByte(1, 5); // rows merge as whole rows, no value stored
    sheet->GetMergeRect(-1, 6, rect);
    EXPECT_EQ(rect, (TGridRect{-1, 6, -1, 6}));
    EXPECT_EQ(sheet->GetRowRecord(6, 0)->DefCell->HAlign, 255);
}

TEST_F(SelectionFixture, BordersAlsoSetTheNeighbours)
{
    sheet->GetRangeMethod(2, 2, 3, 3)->GetLines(bsTop)->SetLineAttr(0, 4); // B2:C3
    // The line above row 2 is stored twice, as the top of row 2 and the bottom of row 1. Only
    // cells of the range are marked as modified: row 1 is not, while row 3 is, although its own
    // top line stays unset.
    for (int c = 2; c <= 3; ++c) {
        EXPECT_EQ(sheet->StoredCell(c, 2)->Borders[bsTop].Style, 4);
        EXPECT_EQ(sheet->StoredCell(c, 1)->Borders[bsBottom].Style, 4);
        EXPECT_EQ(sheet->StoredCell(c, 1)->Modified, 0);
        EXPECT_EQ(sheet->StoredCell(c, 3)->Borders[bsTop].Style, -1);
        EXPECT_EQ(sheet->StoredCell(c, 3)->Modified, 1);
    }
    // D1 lies beyond the range's columns, so no neighbour is created there.
    EXPECT_EQ(sheet->StoredCell(4, 1), nullptr);

    // Attribute 1 is the colour and 0 the style, and setting one leaves the other at -1. Row 7 is
    // inside the range, so its bottom line is untouched.
    sheet->GetRangeMethod(5, 7, 8, 6)->GetLines(bsBottom)->SetLineAttr(1, 16); // E7:F8, last row
    EXPECT_EQ(sheet->StoredCell(5, 8)->Borders[bsBottom].Color, 16);
    EXPECT_EQ(sheet->StoredCell(5, 8)->Borders[bsBottom].Style, -1);
    EXPECT_EQ(sheet->StoredCell(5, 7)->Borders[bsBottom].Color, -1);

    sheet->GetRangeMethod(1, 5, 6, 3)->GetLines(6)->SetLineAttr(0, 1); // A5:C6 inner verticals
    // Only the lines between A, B and C are set, each on both cells that share it; the outer left
    // of A and outer right of C stay unset.
    EXPECT_EQ(sheet->StoredCell(1, 5)->Borders[bsLeft].Style, -1);
    EXPECT_EQ(sheet->StoredCell(1, 5)->Borders[bsRight].Style, 1);
    EXPECT_EQ(sheet->StoredCell(2, 6)->Borders[bsLeft].Style, 1);
    EXPECT_EQ(sheet->StoredCell(3, 6)->Borders[bsRight].Style, -1);
    EXPECT_EQ(sheet->GetCellMethod(2, 6)->GetLines(bsLeft)->GetLineAttr(0), 1);
    EXPECT_EQ(sheet->GetCellMethod(2, 6)->GetLines(7)->GetLineAttr(0), -1);

    // A range starting inside a merged area widens to it.
    sheet->MergeCells(4, 2, 0, 1); // D2:E2
    // The range is E2 alone, but the line has to arrive at D2, where the merged area begins.
    sheet->GetRangeMethod(5, 2, 2, 5)->GetLines(bsTop)->SetLineAttr(0, 2);
    EXPECT_EQ(sheet->StoredCell(4, 2)->Borders[bsTop].Style, 2);
}

TEST_F(SelectionFixture, ColumnTargetsWriteTheDefaultAndEveryCell)
{
    sheet->CellForWrite(2, 4);
    sheet->GetColMethod(2)->SetCellStr(0, QStringLiteral("#,##0"));
    EXPECT_EQ(sheet->GetColRecord(2, 0)->DefCell->NumberFormat, QStringLiteral("#,##0"));
    // StoredCell gives null for a cell that was never created, so the column write must have
    // created one in each row, not just updated the existing B4.
    for (int r = 1; r <= sheet->GetRowCount(); ++r)
        EXPECT_EQ(sheet->StoredCell(2, r)->NumberFormat, QStringLiteral("#,##0")) << r;
    sheet->SetRowCount(9);
    EXPECT_EQ(sheet->GetCell(2, 9, 1)->NumberFormat, QStringLiteral("#,##0"));
    EXPECT_EQ(sheet->GetColMethod(2)->GetCellStr(0), QStringLiteral("#,##0"));
    EXPECT_TRUE(sheet->GetColMethod(2)->GetCellStr(2).isEmpty()); // values are cells only
}

TEST_F(SelectionFixture, ListAttributesOfColumnsAndRows)
{
    EXPECT_EQ(sheet->GetColMethod(3)->GetListSize(0), 8.38L);
    sheet->DefColWidth = 10;
    // A column without its own record follows the sheet's default width. Once column 3 has a
    // record it keeps the 10 it was created with, while column 4 moves on to 12.
    sheet->GetColMethod(3)->SetListBool(8, true); // creates the record with today's default width
    sheet->DefColWidth = 12;
    EXPECT_EQ(sheet->GetColMethod(3)->GetListSize(0), 10.0L);
    EXPECT_TRUE(sheet->GetColMethod(3)->GetListBool(8));
    EXPECT_EQ(sheet->GetColMethod(4)->GetListSize(0), 12.0L);
    EXPECT_EQ(sheet->GetRowMethod(2)->GetListSize(1), 13.5L);

    TSelectionMethod *row = sheet->GetRowMethod(5);
    row->SetListStr(3, QStringLiteral("行名"));
    row->SetListBool(3, false);
    row->SetListSize(1, 20);
    row->SetListInt(3, 7);
    // String index 3 goes to Text2 and must leave Name empty.
    EXPECT_EQ(sheet->GetRowRecord(5, 0)->Name.isEmpty(), true);
    EXPECT_EQ(sheet->GetRowRecord(5, 0)->Text2, QStringLiteral("行名"));
    EXPECT_EQ(sheet->GetRowRecord(5, 0)->Visible, 0);
    EXPECT_EQ(sheet->GetRowRecord(5, 0)->Size, 20.0L);
    EXPECT_EQ(sheet->GetRowRecord(5, 0)->OutputNo, 7);
    EXPECT_EQ(row->GetListInt(0), 5);
    // A cell range has no record: reads are empty and writes are ignored.
    TSelectionMethod *cells = sheet->GetCellMethod(1, 1);
    cells->SetListBool(2, false);
    EXPECT_FALSE(cells->GetListBool(2));
    // Getting the shared default record back shows that the ignored write created none for column
    // 1.
    EXPECT_EQ(sheet->GetColRecord(1, 0), sheet->DefColRecord());
}

TEST_F(SelectionFixture, ValueTextsThroughTheMethod)
{
    sheet->AutoCalc = 1;
    TSelectionMethod *m = sheet->GetCellMethod(2, 2);
    m->SetCellStr(2, QStringLiteral("abc"));
    EXPECT_EQ(m->GetCellStr(2), QStringLiteral("abc"));
    EXPECT_EQ(m->GetCellStr(5), QStringLiteral("abc"));
    m->SetCellStr(7, QStringLiteral("注"));
    EXPECT_EQ(m->GetCellStr(7), QStringLiteral("注"));
    m->SetCellStr(4, QStringLiteral("def"));
    EXPECT_EQ(m->GetCellStr(4), QStringLiteral("def"));
    // Blocking affects the two ways of writing differently: a write through index 2 is dropped and
    // the old "def" stays, whereas a write through index 4 replaces it with an empty entry.
    m->SetFlagByte(0, CellCode::VfBlocked);
    m->SetCellStr(2, QStringLiteral("blocked"));
    EXPECT_EQ(m->GetCellStr(2), QStringLiteral("def"));
    EXPECT_TRUE(m->GetCellBool(9));
    m->SetCellStr(4, QStringLiteral("typed"));
    EXPECT_TRUE(m->GetCellStr(2).isEmpty()); // a blocked cell gets an empty entry
}
