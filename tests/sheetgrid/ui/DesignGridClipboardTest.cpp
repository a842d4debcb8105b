// Copy, cut, clear and paste of the spreadsheet control through the system clipboard, as
// another program would put text there and read it back.
#include "DesignGridFixture.h"

#include "ZqTest.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetClipboard.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

using namespace zq;

namespace {

// Runs the grid's clipboard commands and checks the cells, the clipboard text and the result each
// command returns. Tests fill cells through the fixture, choose a target with Select and put text
// on the clipboard with SetClip or by a copy; Value and Clip read the outcome back. The commands
// act on the current selection, so it has to be set before each of them. The clipboard is shared
// by the whole process, so every test puts its own contents there before relying on them.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

QString Clip()
{
    return QGuiApplication::clipboard()->text();
}

void SetClip(const char *text)
{
    QGuiApplication::clipboard()->setText(S(text));
}

class ClipboardFixture : public DesignGridFixture
{
protected:
    // Reads the stored value, not the displayed text: a cell holding plain text "=1+2" gives just
    // that.
    QString Value(int col, int row) { return sheet->GetCell(col, row, 2)->ValueText(0); }
    void Select(int left, int top, int right, int bottom)
    {
        grid.SetSelection({left, top, right, bottom});
    }
};

} // namespace

// Fields are separated by tabs and rows by CR LF, with no line break after the last row.
TEST_F(ClipboardFixture, CopyWritesTabSeparatedRows)
{
    Enter(1, 2, "x");
    // A blocked value is copied as "－", whatever text the cell holds; the x must not appear.
    sheet->CellForWrite(1, 2)->ValueFlags[0] |= CellCode::VfBlocked;
    Enter(2, 2, "掘削");
    Enter(1, 3, "12");
    TCellObj *shown = sheet->CellForWrite(1, 3);
    // For this protected cell the copy takes Texts[3], so the clipboard gets 12.00 and not the
    // entered 12.
    shown->Protect = CellCode::PrValue;
    shown->Texts[3] = S("12.00");
    Enter(2, 3, "m3");
    Select(1, 2, 2, 3);
    grid.CopyToClipboard();
    EXPECT_EQ(Clip(), S("－\t掘削\r\n12.00\tm3"));
    // A table form keeps no block, so the clipboard carries the text alone.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(SheetCellsMimeType()));
    EXPECT_EQ(Value(2, 2), S("掘削"));
}

TEST_F(ClipboardFixture, TextFromAnotherProgramFillsCellsFromTheSelection)
{
    Enter(3, 3, "old");
    Enter(3, 4, "kept");
    Enter(4, 4, "kept too");
    // One selected cell is enough: the text spreads from it over columns 2 to 4 of rows 3 and 4.
    // Rows may end in a bare line feed.
    SetClip("a\t\tc\nx\t\t\n");
    Select(2, 3, 2, 3);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 3), S("a"));
    EXPECT_EQ(Value(3, 3), S("")); // an empty field before a value empties its cell
    EXPECT_EQ(Value(4, 3), S("c"));
    EXPECT_EQ(Value(2, 4), S("x"));
    EXPECT_EQ(Value(3, 4), S("kept")); // trailing empty fields leave cells alone
    EXPECT_EQ(Value(4, 4), S("kept too"));
}

// A single value is repeated over the whole selection. The protected cell is skipped without
// failing the paste, and the cell right of the selection stays empty.
TEST_F(ClipboardFixture, OneValueFillsTheSelectionExceptProtectedCells)
{
    sheet->CellForWrite(3, 3)->Protect = CellCode::PrValue;
    // A spreadsheet ends even a single cell with a line break.
    SetClip("5\r\n");
    Select(2, 2, 4, 3);
    EXPECT_TRUE(grid.PasteFromClipboard());
    for (int c = 2; c <= 4; ++c)
        for (int r = 2; r <= 3; ++r)
            EXPECT_EQ(Value(c, r), c == 3 && r == 3 ? S("") : S("5")) << c << "," << r;
    EXPECT_EQ(Value(5, 2), S(""));
}

TEST_F(ClipboardFixture, EqualsTextIsAFormulaOnlyInDesignMode)
{
    SetClip("=1+2");
    Select(2, 2, 2, 2);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_TRUE(sheet->GetCell(2, 2, 2)->HasFormula(0));
    EXPECT_EQ(sheet->GetCell(2, 2, 2)->DisplayText(0), S("3"));
    // Outside design mode the same text is stored as it is, so pasting cannot bring a formula into
    // the sheet.
    grid.SetDesignMode(false);
    Select(3, 2, 3, 2);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_FALSE(sheet->GetCell(3, 2, 2)->HasFormula(0));
    EXPECT_EQ(Value(3, 2), S("=1+2"));
}

// A paste that changes no cell returns false. In the last case the empty field falls on column 6,
// which is empty already, and c on column 7, which the sheet does not have.
TEST_F(ClipboardFixture, NothingPastedIsNoSuccess)
{
    struct Case
    {
        const char *clip;
        TGridRect target;
    };
    sheet->CellForWrite(2, 2)->Protect = CellCode::PrValue;
    Enter(3, 2, "=1", false);
    const Case cases[] = {
        {"", {2, 2, 2, 2}},     // nothing on the clipboard
        {"a", {2, 2, 2, 2}},    // a protected cell
        {"b", {3, 2, 3, 2}},    // a cell with a formula
        {"\t\t", {4, 2, 4, 2}}, // blanks only
        {"\tc", {6, 2, 6, 2}},  // beyond the last column
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        SetClip(c.clip);
        grid.SetSelection(c.target);
        EXPECT_FALSE(grid.PasteFromClipboard());
    }
    EXPECT_EQ(Value(2, 2), S(""));
}

// The limit counts characters, not bytes: three of the four characters stay, although each takes
// more than one byte in the usual encodings.
TEST_F(ClipboardFixture, PastedTextIsCutToTheInputLength)
{
    sheet->CellForWrite(2, 2)->InputLength = 3;
    SetClip("掘削工事");
    Select(2, 2, 2, 2);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 2), S("掘削工"));
}

// The copy has to quote the cell with the line break. Without quotes the paste would take 二行目 as
// the start of another row, and "next" would land in row 6 instead of row 5.
TEST_F(ClipboardFixture, QuotedFieldsComeBackWhole)
{
    Enter(2, 2, "一行目\n二行目");
    Enter(3, 2, "next");
    Select(2, 2, 3, 2);
    grid.CopyToClipboard();
    Select(2, 5, 2, 5);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 5), S("一行目\n二行目"));
    EXPECT_EQ(Value(3, 5), S("next"));
}

// Both cells are copied, but only the unprotected one is emptied. One emptied cell is enough for
// the cut to count as done.
TEST_F(ClipboardFixture, CutEmptiesChangeableCellsAndReportsIt)
{
    Enter(2, 2, "a");
    Enter(3, 2, "b");
    sheet->CellForWrite(3, 2)->Protect = CellCode::PrValue;
    sheet->CellForWrite(3, 2)->Texts[3] = S("b");
    Select(2, 2, 3, 2);
    EXPECT_TRUE(grid.CutToClipboard());
    EXPECT_EQ(Clip(), S("a\tb"));
    EXPECT_EQ(Value(2, 2), S(""));
    EXPECT_EQ(Value(3, 2), S("b"));
    EXPECT_TRUE(grid.Book()->CutFlag);
    // Nothing left to empty: not reported as done.
    Select(2, 2, 2, 2);
    EXPECT_FALSE(grid.CutToClipboard());
    EXPECT_FALSE(grid.ClearSelection());
}

TEST_F(ClipboardFixture, ReadOnlySheetTakesNoPasteOrClear)
{
    Enter(2, 2, "a");
    sheet->ReadOnly = 1;
    SetClip("b");
    Select(2, 2, 2, 2);
    EXPECT_FALSE(grid.PasteFromClipboard());
    EXPECT_FALSE(grid.ClearSelection());
    EXPECT_EQ(Value(2, 2), S("a"));
}

// While another control has the keyboard focus, the grid hands the commands on to it and returns
// true. The line edit loses its text to the cut and gets it back from the paste.
TEST_F(ClipboardFixture, AnotherFocusedControlGetsTheCommand)
{
    QLineEdit edit;
    edit.setText(S("外の文字"));
    zqtest::ShowActive(edit);
    edit.setFocus();
    edit.selectAll();
    grid.CopyToClipboard();
    EXPECT_EQ(Clip(), S("外の文字"));
    EXPECT_TRUE(grid.CutToClipboard());
    EXPECT_EQ(edit.text(), S(""));
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(edit.text(), S("外の文字"));
    EXPECT_TRUE(grid.ClearSelection());
}

TEST_F(ClipboardFixture, WholeRowsCutAndPastedMoveWithinTheSheet)
{
    sheet->EditorInt2 = skQuantityRecord;
    // Each row holds its own number, so the column read at the end shows the new order directly.
    for (int r = 2; r <= 10; ++r)
        Enter(1, r, QByteArray::number(r).constData());
    sheet->GetSelectedRows()->Select(3, 0);
    // Cutting whole rows only marks them: the values stay, the row selection is dropped, and the
    // row is taken out by the paste.
    grid.CutToClipboard();
    EXPECT_EQ(Value(1, 3), S("3")); // whole rows leave when they are pasted
    EXPECT_EQ(sheet->GetSelectedRows()->GetCount(), 0);
    // The cut row goes in before row 6. As row 3 leaves its old place, rows 4 and 5 move up and
    // the 3 ends in row 5; the number of rows does not change. The cut flag is cleared, so the
    // move is finished.
    sheet->GetSelectedRows()->Select(6, 0);
    EXPECT_TRUE(grid.PasteFromClipboard());
    QStringList column;
    for (int r = 2; r <= 10; ++r)
        column << Value(1, r);
    EXPECT_EQ(column, (QStringList{"2", "4", "5", "3", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(grid.RowCount(), sheet->GetRowCount() + 1);
    EXPECT_FALSE(grid.Book()->CutFlag);
}

// In a report form the copy carries the cells in a format of their own beside the text, which is
// how the back colour gets to the new cell.
TEST_F(ClipboardFixture, BlockLayoutGoesWithItsOwnCopyOnly)
{
    sheet->ReportForm = 1;
    Enter(2, 2, "見出し");
    sheet->CellForWrite(2, 2)->BackColor = 5;
    Select(2, 2, 2, 2);
    grid.CopyToClipboard();
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(SheetCellsMimeType()));
    Select(4, 4, 4, 4);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(4, 4), S("見出し"));
    EXPECT_EQ(sheet->GetCell(4, 4, 2)->BackColor, 5);
    // Text another program copied since then brings no layout of the old copy along.
    SetClip("plain");
    Select(5, 5, 5, 5);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(5, 5), S("plain"));
    EXPECT_EQ(sheet->GetCell(5, 5, 2)->BackColor, -1);
}

// With header input on, cut and paste are refused in the data row and allowed in row 1.
TEST_F(ClipboardFixture, HeaderInputTakesOnlyTheFixedRows)
{
    sheet->HeaderInput = 1;
    Enter(2, 1, "見出し");
    Enter(2, 3, "data");
    SetClip("x");
    Select(2, 3, 2, 3);
    EXPECT_FALSE(grid.CutToClipboard());
    EXPECT_FALSE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 3), S("data"));
    Select(2, 1, 2, 1);
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 1), S("x"));
}

TEST_F(ClipboardFixture, BlockPasteOverAMergedAreaIsRefused)
{
    zqtest::MessageScript messages;
    sheet->ReportForm = 1;
    Enter(2, 2, "a");
    // The last two arguments are the additional rows and columns, so the area covers columns 4 and
    // 5 of row 4. The paste is aimed at its covered cell and must leave everything as it was, with
    // one message.
    sheet->MergeCells(4, 4, 0, 1);
    Select(2, 2, 2, 2);
    grid.CopyToClipboard();
    Select(5, 4, 5, 4);
    EXPECT_FALSE(grid.PasteFromClipboard());
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, S("結合セルを変更することはできません。"));
    EXPECT_EQ(messages->shown[0].caption, S("情報"));
    EXPECT_EQ(Value(5, 4), S(""));
}

TEST_F(ClipboardFixture, PasteOntoAMergedAreaStartsAtItsTopLeftCell)
{
    sheet->MergeCells(2, 4, 0, 2); // columns 2-4 of row 4
    zqtest::ClickCell(grid, 4, 4); // the right part of the area
    // The cursor stays on the clicked column even though the paste goes to column 2, where the
    // area begins.
    ASSERT_EQ(grid.Col(), 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("見出し"));
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 4), QStringLiteral("見出し"));
    // A block starts there too; the area's hidden cells take nothing.
    zqtest::ClickCell(grid, 3, 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(2, 4), QStringLiteral("a"));
    EXPECT_EQ(Value(3, 4), QString());
    EXPECT_EQ(Value(2, 5), QStringLiteral("c"));
    EXPECT_EQ(Value(3, 5), QStringLiteral("d"));
}

// In number cells the paste turns currency signs, separators, percent, brackets and full-width
// digits into plain numbers: 12% becomes 0.12 and (100) becomes -100. What cannot be read is left
// out and reported.
TEST_F(ClipboardFixture, PastedNumbersAreReadAsASpreadsheetShowsThem)
{
    zqtest::MessageScript messages;
    grid.GetRangeMethod(2, 2, 5, 10)->SetCellByte(2, CellCode::DtNumber);
    Enter(3, 10, "7");
    zqtest::ClickCell(grid, 2, 9);
    // Four lines are pasted at row 9 of a sheet that ends with row 10, so two of them do not fit.
    // The message gives that number together with the refused "abc", named by its cell C10, which
    // is column 3 of row 10.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("¥1,234\t1,234円\t12%\t(100)\r\n５００\tabc\t-¥50\t\r\n1\t2\r\n3\r\n"));
    EXPECT_TRUE(grid.PasteFromClipboard());
    const QStringList row9{Value(2, 9), Value(3, 9), Value(4, 9), Value(5, 9)};
    EXPECT_EQ(row9, (QStringList{"1234", "1234", "0.12", "-100"}));
    EXPECT_EQ(Value(2, 10), QStringLiteral("500"));
    EXPECT_EQ(Value(3, 10), QStringLiteral("7")); // not a number: kept, and told
    EXPECT_EQ(Value(4, 10), QStringLiteral("-50"));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, QStringLiteral("情報"));
    const QString text = messages->shown[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("C10「abc」"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("シートの最終行を超える 2 行"))) << text.toStdString();
    // A text column takes any text as it is.
    messages->shown.clear();
    zqtest::ClickCell(grid, 6, 9);
    QGuiApplication::clipboard()->setText(QStringLiteral("¥1,234"));
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(Value(6, 9), QStringLiteral("¥1,234"));
    EXPECT_TRUE(messages->shown.empty());
}
