/*
 * Checks how formulas entered in a sheet are parsed, linked to the cells they refer to,
 * recalculated and written back as text. Most tests enter values and formulas through the fixture,
 * then compare the display text, the edit text, the error code or the dependents lists. Some
 * change the structure in between, by inserting or removing rows, linking a foot or clearing a
 * sheet, to see that references follow or are cut. Two tests need no book and check the range
 * notation and the display lines of tokenized formulas on their own.
 */
#include "ZqTest.h"

#include "BookFixture.h"
#include "FakeSheetEvents.h"

using namespace zq;

namespace {

// Reads cells by column first and row second, both counted from 1, so (3, 1) is C1. The grid
// starts with 6 columns and 10 rows, which the out-of-range cases rely on.
class FormulaFixture : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        NumberColumns();
    }
    // The tests use the result without a null check, so ask only for a cell that was written or
    // that a formula refers to.
    TCellObj *Cell(int col, int row) { return sheet->StoredCell(col, row); }
    // Spaces around the display text are trimmed, so the expected strings hold the number alone.
    QString Display(int col, int row)
    {
        return sheet->GetCell(col, row, 2)->DisplayText(0).trimmed();
    }
    QString Edit(int col, int row)
    {
        QString text;
        sheet->GetEditText(col, row, text, false);
        return text;
    }
    // The link is kept on the cell referred to, not on the formula: with C1 holding =A1+B1, it is
    // A1 whose list must contain C1. Only list 0 is searched.
    static bool Lists(const TCellObj *cell, const TCellObj *dependent)
    {
        return cell->Depends[0].IndexOfCell(dependent) >= 0;
    }

    // Messages shown during a test add up in here, so later size checks count the earlier ones
    // too.
    zqtest::MessageScript messages;
};

} // namespace

// Changing A1 from 2 to 10 must bring C1 from 5 to 13 without touching C1 itself.
TEST_F(FormulaFixture, DependentsAreRecalculated)
{
    Enter(1, 1, "2");
    Enter(2, 1, "3");
    Enter(3, 1, "=a1+b1");
    EXPECT_EQ(Display(3, 1), QStringLiteral("5"));
    EXPECT_TRUE(Lists(Cell(1, 1), Cell(3, 1)));
    EXPECT_TRUE(Lists(Cell(2, 1), Cell(3, 1)));
    EXPECT_EQ(Edit(3, 1), QStringLiteral("=A1+B1"));
    Enter(1, 1, "10");
    EXPECT_EQ(Display(3, 1), QStringLiteral("13"));
    // Entering a value over the formula unlinks it.
    Enter(3, 1, "1");
    EXPECT_FALSE(Lists(Cell(1, 1), Cell(3, 1)));
    EXPECT_EQ(sheet->FormulaCellCount(), 0);
}

TEST_F(FormulaFixture, ChainsRecalculateThroughEveryLink)
{
    // The rows must exist before the loop, as a reference beyond the last row is an error.
    sheet->SetRowCount(5000);
    Enter(1, 1, "1");
    // Each row adds 1 to the row above, so A5000 is A1 + 4999: 5,000 for 1 and 4,999.5 for 0.5. A1
    // holds a plain value, which leaves 4999 formula cells.
    for (int r = 2; r <= 5000; ++r)
        sheet->SetEntryText(1, r, QStringLiteral("=A%1+1").arg(r - 1), false);
    EXPECT_EQ(Display(1, 5000), QStringLiteral("5,000"));
    Enter(1, 1, "0.5");
    EXPECT_EQ(Display(1, 5000), QStringLiteral("4,999.5"));
    EXPECT_EQ(Cell(1, 5000)->ErrorCode, 0);
    // Recalculating everything is stable and keeps every formula.
    sheet->RecalcAll();
    EXPECT_EQ(Display(1, 5000), QStringLiteral("4,999.5"));
    EXPECT_EQ(sheet->FormulaCellCount(), 4999);
}

TEST_F(FormulaFixture, RangesRegisterEveryCellOnce)
{
    Enter(1, 1, "1");
    Enter(1, 2, "2");
    Enter(1, 3, "3.25");
    Enter(2, 1, "=sum(A1:A3)+A2");
    // A range takes one token with both Cell and EndCell set, and a single reference one with Cell
    // alone. SUM(A1:A3) and A2 therefore make two references.
    const TCalcList &tokens = Cell(2, 1)->Formula[0];
    int references = 0;
    for (const TCalcPoint &p : tokens)
        if (p.Cell) {
            ++references;
            if (p.EndCell) {
                EXPECT_EQ(p.Cell, Cell(1, 1));
                EXPECT_EQ(p.EndCell, Cell(1, 3));
            }
        }
    EXPECT_EQ(references, 2);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(Lists(Cell(1, r), Cell(2, 1))) << r;
        // A2 is named by the range and again by itself, yet B1 must be in its list once. The sums
        // are 1 + 2 + 3.25 + 2 = 8.25, then 1 + 2 + 4 + 2 = 9.
        EXPECT_EQ(Cell(1, r)->Depends[0].Count(), 1) << r;
    }
    EXPECT_EQ(Display(2, 1), QStringLiteral("8.25"));
    Enter(1, 3, "4");
    EXPECT_EQ(Display(2, 1), QStringLiteral("9"));
    EXPECT_EQ(Edit(2, 1), QStringLiteral("=SUM(A1:A3)+A2"));
}

TEST_F(FormulaFixture, CircularReferencesAreStopped)
{
    // With messages off an erroneous entry stays in its cell, so its error code can be read
    // afterwards.
    sheet->ErrorMessages = 0;
    Enter(1, 1, "=A1+1");
    EXPECT_EQ(Cell(1, 1)->ErrorCode, ErrCircular);
    EXPECT_TRUE(Cell(1, 1)->ValueText(0).isEmpty());

    // C1 is still empty at this point, so B1 is a valid formula. The circle closes only when C1 is
    // entered, and the error is expected there.
    Enter(2, 1, "=C1+1");
    Enter(3, 1, "=B1+1");
    EXPECT_EQ(Cell(3, 1)->ErrorCode, ErrCircular);

    // Long use of one chain never looks circular.
    Enter(4, 1, "1");
    Enter(4, 2, "=D1*2");
    Enter(4, 3, "=D2+D1");
    Enter(4, 4, "=D3+D2");
    // With v in D1 the chain gives 2v, 3v and 5v, as D4 adds D3 and D2. The last pass has i = 299,
    // so v is 299 % 7 = 5 and D4 shows 25.
    for (int i = 0; i < 300; ++i)
        sheet->SetEntryText(4, 1, QString::number(i % 7), false);
    EXPECT_EQ(Cell(4, 4)->ErrorCode, 0);
    EXPECT_EQ(Display(4, 4), QString::number(5 * (299 % 7)));
}

TEST_F(FormulaFixture, ReferenceErrors)
{
    sheet->ErrorMessages = 0;
    struct Case
    {
        const char *formula;
        int32_t code;
    };
    const Case cases[] = {
        {"=A0+1", ErrCellRef},   // only a column
        {"=$5+1", ErrCellRef},   // only a row
        {"=A11+1", ErrCellOver}, // beyond the last row
        {"=G1+1", ErrCellOver},  // beyond the last column
        {"=A10+1", 0},
    };
    // All cases go into the same cell, so the valid formula at the end also shows that an earlier
    // error code is cleared.
    for (const Case &c : cases) {
        Enter(2, 2, c.formula);
        EXPECT_EQ(Cell(2, 2)->ErrorCode, c.code) << c.formula;
        EXPECT_EQ(sheet->GetCellMethod(2, 2)->GetCellInt(10), c.code) << c.formula;
    }
    Enter(2, 2, "=A11+1");
    // The lost reference is written as a mark in the edit text, while the rest of the formula is
    // kept.
    EXPECT_EQ(Edit(2, 2), QStringLiteral("=#REF!+1"));
    EXPECT_EQ(CellErrorText(ErrCellOver, false), QStringLiteral("#OVER!"));
    EXPECT_EQ(CellErrorText(-9, true), QString());
    EXPECT_EQ(CellErrorText(-42, false), QString());

    // The wider reach still has an end: A200 is accepted and reads as 0, giving 1, but A266 is
    // refused.
    sheet->NearRefLimit = 0; // references may reach past the last row
    Enter(2, 2, "=A200+1");
    EXPECT_EQ(Cell(2, 2)->ErrorCode, 0);
    EXPECT_EQ(Edit(2, 2), QStringLiteral("=A200+1"));
    EXPECT_EQ(Display(2, 2), QStringLiteral("1"));
    Enter(2, 2, "=A266+1");
    EXPECT_EQ(Cell(2, 2)->ErrorCode, ErrCellOver);
}

TEST_F(FormulaFixture, ErroneousEntryIsReportedAndTakenBack)
{
    // A valid formula goes in first, so there is something to return to. Taking the entry back
    // must restore its text, its error code of 0 and its link from A1.
    Enter(3, 3, "=A1*2");
    Enter(3, 3, "=A0*2");
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("情報"));
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("セル番号の指定が正しくありません。"));
    EXPECT_EQ(Edit(3, 3), QStringLiteral("=A1*2"));
    EXPECT_EQ(Cell(3, 3)->ErrorCode, 0);
    EXPECT_TRUE(Lists(Cell(1, 1), Cell(3, 3)));

    ChangeRecorder view;
    // The view is added only now, so it counts just the next entry. It is removed again while it
    // is still alive.
    book.AddObserver(&view);
    Enter(3, 3, "=(A1");
    EXPECT_EQ(view.Count(TSheetChangeKind::GridChange), 1);
    book.RemoveObserver(&view);
    EXPECT_EQ(Edit(3, 3), QStringLiteral("=A1*2"));

    sheet->ErrorMessages = 0; // without messages the erroneous entry stays
    Enter(3, 3, "=(A1");
    // Still two messages, from =A0*2 and the first =(A1; the entry made with messages off adds
    // none.
    EXPECT_EQ(messages->shown.size(), 2u);
    EXPECT_NE(Cell(3, 3)->ErrorCode, 0);
    EXPECT_EQ(CellErrorText(Cell(3, 3)->ErrorCode, false).isEmpty(), false);
}

// The same text goes into the same cell twice, and only the last argument differs: true stores it
// as text in this text column, false makes it a formula.
TEST_F(FormulaFixture, RunModeStoresAnEqualsSignAsText)
{
    sheet->GetColRecord(2, 0)->DefCell->DataType = CellCode::DtText;
    sheet->SetEntryText(2, 1, QStringLiteral("=A1"), true);
    EXPECT_FALSE(Cell(2, 1)->HasFormula(0));
    EXPECT_EQ(Cell(2, 1)->ValueText(0), QStringLiteral("=A1"));
    sheet->SetEntryText(2, 1, QStringLiteral("=A1"), false);
    EXPECT_TRUE(Cell(2, 1)->HasFormula(0));
}

TEST_F(FormulaFixture, ReferencesFollowTheirCells)
{
    Enter(1, 3, "4");
    Enter(2, 5, "=$A$3*A3");
    EXPECT_EQ(Display(2, 5), QStringLiteral("16"));
    // Two rows go in above row 3, so A3 becomes A5 and the formula moves from B5 to B7. The
    // absolute reference moves along with the relative one.
    sheet->InsertStorageRows(2, 2);
    EXPECT_EQ(Edit(2, 7), QStringLiteral("=$A$5*A5"));
    Enter(1, 5, "5");
    EXPECT_EQ(Display(2, 7), QStringLiteral("25"));
    // A removed row leaves the formula showing REF.
    sheet->RemoveStorageRow(5);
    EXPECT_EQ(Edit(2, 6), QStringLiteral("=REF*REF"));
    sheet->RecalcAll(); // the next parse reports the lost references
    EXPECT_EQ(Cell(2, 6)->ErrorCode, ErrCellRef);
}

TEST_F(FormulaFixture, ReferencedValuesFollowTheCell)
{
    // A blocked cell reads as 0; a cell with a number format gives its value text.
    sheet->CellForWrite(1, 1)->MarumeDef = -1;
    Cell(1, 1)->MarumeKind = 0;
    Cell(1, 1)->MarumeDigits = 2;
    Enter(1, 1, "3.456");
    Enter(2, 1, "=A1*10");
    EXPECT_EQ(Display(2, 1), QStringLiteral("34.6")); // A1 is shown, and read, as 3.46
    // Read again when its rounding changes: cut down to 3.45.
    Cell(1, 1)->MarumeKind = 1;
    // The value is entered again after each change of rounding, so that B1 is worked out anew.
    Enter(1, 1, "3.456");
    EXPECT_EQ(Display(2, 1), QStringLiteral("34.5"));
    Cell(1, 1)->MarumeKind = 0;
    Enter(1, 1, "3.456");
    EXPECT_EQ(Display(2, 1), QStringLiteral("34.6"));
    // With a number format set, B1 reads the full 3.456 and shows 34.56, not ten times a rounded
    // value.
    Cell(1, 1)->NumberFormat = QStringLiteral("0.0");
    sheet->RecalcAll();
    EXPECT_EQ(Display(2, 1), QStringLiteral("34.56"));
    Cell(1, 1)->ValueFlags[0] |= CellCode::VfBlocked;
    sheet->RecalcAll();
    EXPECT_EQ(Display(2, 1), QStringLiteral("0"));

    // An expression cell is evaluated where it is referenced.
    TCellObj *expr = sheet->CellForWrite(3, 1);
    expr->DataType = CellCode::DtExpression;
    sheet->SetCellValue(3, 1, false, false, QStringLiteral("2*(3+1)"), 0);
    Enter(4, 1, "=C1+1");
    EXPECT_EQ(Display(4, 1), QStringLiteral("9"));
    // E5 is empty and counts 1, and C1 and D1 are the filled cells of C1:E1, which makes 3.
    Enter(4, 2, "=isblank(E5)+counta(C1:E1)");
    EXPECT_EQ(Display(4, 2), QStringLiteral("3"));
}

TEST_F(FormulaFixture, RowTotalsAndCalculationEvents)
{
    Enter(1, 2, "1.5");
    Enter(2, 2, "2");
    TCellObj *total = sheet->CellForWrite(3, 2);
    // The kind of the cell decides its value, not the formula entered: the total is 1.5 + 2 = 3.5
    // although the entry is =0.
    total->ValueKind = CellCode::VkRowTotal;
    Enter(3, 2, "=0");
    EXPECT_EQ(Display(3, 2), QStringLiteral("3.5"));
    // Declared in the test, so it goes before the fixture's book and can take itself off the
    // sheet.
    FakeSheetEvents events{&book};
    events.Calc = [](int col, int row, int, QString &text) {
        text = QString::number(col * 100 + row);
        return true;
    };
    sheet->SetEvents(&events);
    TCellObj *event = sheet->CellForWrite(4, 2);
    event->ValueKind = CellCode::VkCalcEvent;
    // The event's text wins over the entered 1: column 4 and row 2 give 4 * 100 + 2 = 402.
    Enter(4, 2, "=1");
    EXPECT_EQ(Display(4, 2), QStringLiteral("402"));
}

TEST_F(FormulaFixture, FootRowsAreReachableFromTheWorkSheet)
{
    TSheet *foot = AddFoot();
    foot->SetCellValue(1, 1, false, false, QStringLiteral("7"), 0);
    foot->StoredCell(1, 1)->Texts[3] = QStringLiteral("7");
    // The work sheet ends at row 10, so row 11 in a formula means the first row of the foot.
    Enter(2, 1, "=A11*2");
    EXPECT_EQ(Cell(2, 1)->ErrorCode, 0);
    EXPECT_EQ(Display(2, 1), QStringLiteral("14"));
    EXPECT_TRUE(Lists(foot->StoredCell(1, 1), Cell(2, 1)));

    // The foot has fewer columns than the work sheet: beyond them is no cell to refer to, and
    // the formula keeps a mark that reads back as the same.
    sheet->SetColCount(10);
    TCellObj *wide = sheet->CellForWrite(3, 1);
    EXPECT_EQ(sheet->ParseFormula(wide, 0, QStringLiteral("=SUM(H11:A11)+1")), ErrCellOver);
    const QString written = sheet->FormulaText(wide, 0);
    EXPECT_EQ(written, QStringLiteral("SUM(#REF!:A11)+1"));
    sheet->ParseFormula(wide, 0, QLatin1Char('=') + written);
    EXPECT_EQ(sheet->FormulaText(wide, 0), written);

    // A change on the foot recalculates the work cell on the work sheet, with its rounding.
    sheet->GetMarumeList()->AddMarume();
    sheet->GetMarume(0)->Digits = 0;
    // Picks entry 0 of the rounding list, set to no decimals above. The product 8.3 * 2 = 16.6 is
    // then shown as 17.
    Cell(2, 1)->MarumeDef = 0;
    foot->SetCellValue(1, 1, false, false, QStringLiteral("8.3"), 0);
    EXPECT_EQ(Display(2, 1), QStringLiteral("17"));

    // The foot goes: the work formula keeps no pointer to its cells.
    book.Clear();
}

TEST_F(FormulaFixture, ClearingASheetCutsReferencesFromOtherSheets)
{
    TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
    TSheet::LinkFoot(sheet, foot);
    foot->SetColCount(6);
    sheet->SetTotalRows(1);
    Enter(2, 1, "=A11+A1");
    TCellObj *formula = Cell(2, 1);
    // Links the other way as well: B1 in this foot formula means the work sheet's cell, so the two
    // sheets refer to each other when the foot is cleared.
    foot->SetCellValue(3, 1, false, true, QStringLiteral("=B1"), 0);
    // Only the reference to the foot is cut; A1 lies on the work sheet and stays. The work sheet
    // is cleared afterwards, so the formula pointer is still valid for the check below.
    foot->Clear();
    EXPECT_EQ(Edit(2, 1), QStringLiteral("=REF+A1"));
    EXPECT_EQ(formula->Depends[0].Count(), 0); // the foot formula left its dependents list
    sheet->Clear();
    EXPECT_EQ(sheet->FormulaCellCount(), 0);
}

// The first data row is row 2, below one fixed row. A formula referring to the row above gives 1,
// and one referring to a row below gives 2, even with a cell of its own row beside it. A range
// below gives 0.
TEST_F(FormulaFixture, ReferenceDirection)
{
    sheet->SetFixedRows(1);
    for (int c = 1; c <= 6; ++c)
        sheet->GetColRecord(c, 0)->DefCell->ValueKind = 255;
    Enter(2, 3, "=B2+1");
    EXPECT_EQ(sheet->GetRefDirection(0, 2), 1);
    Enter(2, 3, "=B4+C3");
    EXPECT_EQ(sheet->GetRefDirection(0, 2), 2);
    Enter(2, 3, "=sum(B4:B5)");
    EXPECT_EQ(sheet->GetRefDirection(0, 2), 0);
}

TEST(A1Ranges, TextAndBack)
{
    struct Case
    {
        TGridRect rect;
        const char *text;
    };
    // The numbers are left column, top row, right column and bottom row, and -1 leaves a side
    // open. Column 28 is AB, as 26 + 2.
    const Case cases[] = {
        {{2, 3, 4, 5}, "B3:D5"}, {{2, -1, 4, -1}, "B:D"},     {{-1, 3, -1, 5}, "3:5"},
        {{-1, -1, -1, -1}, ""},  {{28, 1, 28, 1}, "AB1:AB1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RangeToA1(c.rect), QString::fromUtf8(c.text));
    struct Parse
    {
        const char *text;
        TGridRect rect;
    };
    // Corners come back in ascending order whichever way they are written, and dollar signs are
    // dropped. A single cell leaves its second corner at -1, but a lone column or row fills both
    // ends. IW is column 257 and is cut to 255, as row 99999 is to 16384.
    const Parse parses[] = {
        {"D5:B3", {2, 3, 4, 5}},
        {"B3", {2, 3, -1, -1}},
        {"C", {3, -1, 3, -1}},
        {"7", {-1, 7, -1, 7}},
        {"IW1:A99999", {1, 1, 255, 16384}},
        {"$B$3:$D$5", {2, 3, 4, 5}},
    };
    for (const Parse &p : parses)
        EXPECT_EQ(ParseA1Range(QString::fromUtf8(p.text)), p.rect) << p.text;
}

TEST_F(FormulaFixture, RecalcRangeRemakesDisplaysAndChainsFollowInsertedRows)
{
    Enter(1, 2, "1.234");
    Enter(2, 2, "=A2*2");
    for (int c = 1; c <= 2; ++c) {
        Cell(c, 2)->MarumeDef = -1;
        Cell(c, 2)->MarumeKind = 1; // 切り捨て
        Cell(c, 2)->MarumeDigits = 1;
    }
    // The rounding was set after the values were entered, so the displays have to be made again
    // here.
    sheet->RecalcRange({1, 1, 6, 10});
    EXPECT_EQ(Display(1, 2), QStringLiteral("1.2"));
    EXPECT_EQ(Display(2, 2), QStringLiteral("2.4")); // computed from the shown 1.2

    // A table whose rows refer to the row above: after rows are inserted the chain is
    // re-entered from the template row's formula.
    sheet->SetFixedRows(1);
    Enter(3, 2, "5");
    for (int r = 3; r <= 5; ++r)
        sheet->SetEntryText(3, r, QStringLiteral("=C%1+1").arg(r - 1), false);
    // C1 is empty and reads as 0, so C2 is still 5 and rows 3 to 5 show 6, 7 and 8. Now the
    // template row refers upwards as well, which gives the table its direction of 1.
    Enter(3, 2, "=C1+5");
    EXPECT_EQ(Display(3, 5), QStringLiteral("8"));
    // The old rows 4 and 5 become 5 and 6, and the new row 4 lies between C3 and C5. C5 keeps its
    // link to C3, so the chain runs 5, 6, 7, 8 past the new row.
    sheet->InsertStorageRows(4, 1);
    EXPECT_EQ(sheet->GetRefDirection(0, sheet->FirstDataRow()), 1);
    sheet->RecalcChainFrom(4);
    EXPECT_EQ(Edit(3, 5), QStringLiteral("=C3+1")); // references follow their cells
    EXPECT_EQ(Edit(3, 6), QStringLiteral("=C5+1"));
    EXPECT_EQ(Display(3, 5), QStringLiteral("7"));
    EXPECT_EQ(Display(3, 6), QStringLiteral("8"));
}

// Each source string makes one line. The name x has been given no value and is shown as 0.
TEST(FormulaLines, OneLinePerEndOfLine)
{
    TRPXls engine;
    TRPItems items;
    engine.Tokenize(QStringList{QStringLiteral("1+2*x"), QStringLiteral("'注記'3")}, items);
    QStringList lines;
    FormulaDisplayLines(items, lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1+2*0"),
                                  QStringLiteral("注記3")})); // quote marks are not shown
}

TEST_F(FormulaFixture, ReferencedNumbersAreReadWithTheirExponent)
{
    // 10^18 and more are shown with an exponent: what reads the cell gets that number, not the
    // number its digits alone would make ("1E20" is not 120).
    Enter(1, 1, "1e20");
    Enter(2, 1, "=A1/1e18");
    Enter(3, 1, "=B1*1e18");
    Enter(4, 1, "=C1/1e17");
    EXPECT_EQ(Display(2, 1), QStringLiteral("100"));
    EXPECT_EQ(Display(4, 1), QStringLiteral("1,000"));
    // Other texts are still read by their digits.
    TCellObj *text = sheet->CellForWrite(1, 2);
    text->DataType = CellCode::DtText;
    // The separator and the unit are skipped, so the text reads as 1234.5 and doubles to 2,469.
    sheet->SetCellValue(1, 2, false, false, QStringLiteral("1,234.5 m"), 0);
    Enter(2, 2, "=A2*2");
    EXPECT_EQ(Display(2, 2), QStringLiteral("2,469"));
}
