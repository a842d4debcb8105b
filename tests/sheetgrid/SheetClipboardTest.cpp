// Cells as clipboard text, and whole rows and columns pasted from the copy sheet.
#include "BookFixture.h"
#include "FakeSheetEvents.h"
#include "ZqTest.h"

#include "foundation/SheetKinds.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetClipboard.h"

#include <QFile>

using namespace zq;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Works for cells without an entry too, giving an empty text; Column relies on that for untouched
// rows.
QString Value(TSheet *sheet, int col, int row)
{
    return sheet->GetCell(col, row, 2)->ValueText(0);
}

} // namespace

TEST(ClipText, FieldsAndRowsGoAndComeBackWhole)
{
    struct Case
    {
        std::vector<QStringList> rows;
        const char *text;
    };
    // Each case is checked in both directions, so the texts have the exact form the writer gives:
    // CR LF between rows, none after the last, and quotes only around a field that holds a tab or
    // line break or begins with a quote. In the fifth case the opening quote forces quoting, and
    // both quotes of the field are then doubled.
    const Case cases[] = {
        {{{S("a"), S("b")}, {S("c"), S("d")}}, "a\tb\r\nc\td"},
        {{{S("")}, {S("x")}}, "\r\nx"}, // an empty first row still takes its line
        {{{S("二行\n目"), S("ok")}}, "\"二行\n目\"\tok"},
        {{{S("tab\there")}}, "\"tab\there\""},
        {{{S("\"quoted\" start")}}, "\"\"\"quoted\"\" start\""},
        {{{S("say \"hi\"")}}, "say \"hi\""}, // a quote inside stays as it is
        {{{S(""), S(""), S("c")}}, "\t\tc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JoinClipText(c.rows), S(c.text));
        EXPECT_EQ(SplitClipText(S(c.text)), c.rows);
    }
}

TEST(ClipText, TextOfOtherProgramsIsRead)
{
    struct Case
    {
        const char *text;
        std::vector<QStringList> rows;
    };
    // These texts are only read, not written back. A final line end closes the last row instead of
    // opening an empty one, while two final tabs do make two empty fields. An empty text gives no
    // rows at all, not one row with an empty field.
    const Case cases[] = {
        // A spreadsheet ends every row, the last one too.
        {"1\t2\n3\t4\n", {{S("1"), S("2")}, {S("3"), S("4")}}},
        {"1\t2\r\n3\t4\r\n", {{S("1"), S("2")}, {S("3"), S("4")}}},
        {"a\t\t", {{S("a"), S(""), S("")}}},
        // An opening quote that is not a quoted field is plain text.
        {"\"open\tx", {{S("\"open"), S("x")}}},
        {"\"ab\"c\td", {{S("\"ab\"c"), S("d")}}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitClipText(S(c.text)), c.rows);
    }
}

TEST(ClipText, TabSeparatedTextWrittenByLibreOfficeIsRead)
{
    // LibreOffice Calc's own tab-separated export of a sheet whose B1 holds two lines.
    QFile file(QStringLiteral(ZQ_TEST_DATA_DIR "/libreoffice_tabs.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto rows = SplitClipText(QString::fromUtf8(file.readAll()));
    // Fatal on failure, because rows[0] and rows[1] are read below without another check. The line
    // break inside the quoted B1 must not count as a row end, which would give three rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{S("名称"), S("一行目\n二行目"), S("12.5")}));
    EXPECT_EQ(rows[1], (QStringList{S("掘削"), S("say \"hi\""), S("")}));
}

TEST(ClipText, CutCountsCharactersNotBytes)
{
    EXPECT_EQ(CutToChars(S("掘削工事"), 2), S("掘削"));
    EXPECT_EQ(CutToChars(S("ab"), 5), S("ab"));
    // A limit of 0 means no limit, not an empty result.
    EXPECT_EQ(CutToChars(S("abc"), 0), S("abc"));
    // The first character takes two UTF-16 units in a QString, so the expected text is three units
    // long; cutting after two units would lose the second character.
    EXPECT_EQ(CutToChars(S("𠮷野家"), 2), S("𠮷野")); // a character beyond the basic plane
}

TEST(ClipText, PastedNumbersAreReadAsTheyAreShown)
{
    struct Case
    {
        const char *field;
        const char *number; // "" when the field is no number
    };
    // Currency marks, thousands commas and outer blanks are dropped, the backslash counts as a yen
    // sign, and full-width digits become plain ones. A percent sign divides by 100, so 12.5 %
    // gives 0.125, and brackets negate, so (¥1,234) gives -1234. What is left must be a number as
    // a whole: 12abc gives nothing rather than 12.
    const Case cases[] = {
        {"1234", "1234"},    {"¥1,234", "1234"},
        {"￥1,234", "1234"}, {"\\1,234", "1234"},
        {"1,234円", "1234"}, {"$1,234.5", "1234.5"},
        {"12%", "0.12"},     {"12.5 %", "0.125"},
        {"(100)", "-100"},   {"(¥1,234)", "-1234"},
        {"-¥50", "-50"},     {"¥-50", "-50"},
        {"１２３", "123"},   {" 7 ", "7"},
        {"abc", ""},         {"¥", ""},
        {"%", ""},           {"()", ""},
        {"12abc", ""},       {"1.2.3", ""},
        {"(-)", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PastedNumberText(S(c.field)), S(c.number)) << c.field;
}

TEST(ClipText, KindsThatTakeEachOthersRows)
{
    struct Case
    {
        int source, target;
        // pastes is the return value, cross the output argument. Cross is true for price and
        // general sheets taking each other's rows; quantity rows go into a steel sheet without
        // being a cross paste.
        bool pastes, cross;
    };
    const Case cases[] = {
        {skPriceBreakdown, skGeneralCalc, true, true},
        {skGeneralCalc, skPriceBreakdown, true, true},
        {skGeneralCalc | 0x100, skGeneralCalc | 0x203, true, false}, // variants are one kind
        {skPriceBreakdown, skQuantityRecord, false, false},
        {skQuantityRecord, skGeneralCalc, false, false},
        {skQuantityRecord, skSteelCalc, true, false},
    };
    for (const Case &c : cases) {
        // Starts as true so that the cases expecting false prove the function sets it, also when
        // it refuses the rows.
        bool cross = true;
        EXPECT_EQ(RowsPasteBetween(c.source, c.target, cross), c.pastes)
            << std::hex << c.source << " " << c.target;
        EXPECT_EQ(cross, c.cross);
    }
}

TEST_F(BookFixture, CellsGiveTheirClipboardText)
{
    Enter(1, 1, "blocked");
    // A blocked value goes out as a full-width dash, whatever text the cell holds.
    sheet->CellForWrite(1, 1)->ValueFlags[0] |= CellCode::VfBlocked;
    Enter(2, 1, "12");
    TCellObj *shown = sheet->CellForWrite(2, 1);
    shown->Protect = CellCode::PrValue;
    // For this value-protected cell the text stored here is expected on the clipboard, not the 12
    // that was entered.
    shown->Texts[3] = S("12.00");
    Enter(1, 2, "plain");
    Enter(2, 2, "memo");
    EXPECT_EQ(ClipCellText(*sheet, 1, 1), S("－"));
    EXPECT_EQ(ClipCellText(*sheet, 2, 1), S("12.00"));
    EXPECT_EQ(ClipCellText(*sheet, 1, 2), S("plain"));
    // In memo mode a cell with memo input gives its memo value.
    sheet->CellForWrite(2, 2)->MemoInput = CellCode::MiBelow;
    sheet->CellForWrite(2, 2)->Texts[1] = S("メモ");
    sheet->MemoMode = 1;
    EXPECT_EQ(ClipCellText(*sheet, 2, 2), S("メモ"));
    EXPECT_TRUE(CurrentValueChangeable(*sheet, *sheet->GetCell(2, 2, 2)));
    // Protection is judged for the value being edited: PrMemo closes the cell while memo mode is
    // on and leaves it open once the mode is off.
    sheet->CellForWrite(2, 2)->Protect = CellCode::PrMemo;
    EXPECT_FALSE(CurrentValueChangeable(*sheet, *sheet->GetCell(2, 2, 2)));
    sheet->MemoMode = 0;
    EXPECT_TRUE(CurrentValueChangeable(*sheet, *sheet->GetCell(2, 2, 2)));
    Enter(3, 3, "=1+2");
    EXPECT_FALSE(CurrentValueChangeable(*sheet, *sheet->GetCell(3, 3, 2)));
}

namespace {

// Two sheets of one kind in a single form, each row's record carrying its number.
class LinePasteFixture : public BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        other = book.GetSheet(book.AddSheet(QStringLiteral("other")));
        other->SetColCount(6);
        other->SetRowCount(5);
        book.SetCurrentSheet(sheet);
        book.DesignMode = 1;
        for (TSheet *s : {sheet, other}) {
            // Both sheets start with the same kind, so rows may pass between them; a test that
            // needs a refusal or a cross paste changes the kind afterwards.
            s->EditorInt2 = skQuantityRecord;
            s->ReportForm = 1;
            s->SetEvents(&events);
        }
        // Only the first sheet gets values, its own row numbers. A number found in the other sheet
        // therefore came with a paste and tells which row it was.
        for (int r = 1; r <= 10; ++r)
            Enter(1, r, QByteArray::number(r).constData());
    }
    void CopyRows(std::initializer_list<int> rows, bool cut)
    {
        TGridSelection *copied = sheet->GetCopiedRows();
        copied->Clear();
        for (int r : rows)
            copied->Add(r);
        sheet->CopyRowsToClipboard();
        // A cut is the same copy plus this flag. The source rows stay in place until the paste
        // takes them out.
        book.CutFlag = cut;
    }
    // Runs to the current row count, so comparing the list checks the number of rows as well as
    // their order.
    QStringList Column(TSheet *s, int col)
    {
        QStringList values;
        for (int r = 1; r <= s->GetRowCount(); ++r)
            values << Value(s, col, r);
        return values;
    }
    FakeSheetEvents events{&book};
    TSheet *other = nullptr;
};

} // namespace

TEST_F(LinePasteFixture, CutRowsMoveToAnotherSheetOfTheKind)
{
    Enter(2, 4, "=A4*10");
    CopyRows({3, 4}, true);
    book.SetCurrentSheet(other);
    EXPECT_EQ(other->PasteCopiedRows(2), 2);
    // The 5 empty rows and the 2 pasted before row 2 make 7.
    EXPECT_EQ(Column(other, 1), (QStringList{"", "3", "4", "", "", "", ""}));
    EXPECT_EQ(Column(sheet, 1), (QStringList{"1", "2", "5", "6", "7", "8", "9", "10"}));
    // The formula came along as it was written.
    EXPECT_EQ(other->FormulaText(other->StoredCell(2, 3), 0), S("A4*10"));
    EXPECT_TRUE(book.CopiedRows()->GetCount() == 0);
}

TEST_F(LinePasteFixture, CutRowsMovedDownWithinTheSheetLandWhereAsked)
{
    CopyRows({2, 3}, true);
    // Pasted before what was row 6: rows 4 and 5 now come first.
    EXPECT_EQ(sheet->PasteCopiedRows(6), 2);
    // Taking out rows 2 and 3 moves the target row 6 up to 4, so the pasted rows end in 4 and 5;
    // keeping position 6 would put them too low.
    EXPECT_EQ(Column(sheet, 1), (QStringList{"1", "4", "5", "2", "3", "6", "7", "8", "9", "10"}));
}

TEST_F(LinePasteFixture, CopiedRowsStayInTheirSheet)
{
    CopyRows({5}, false);
    book.SetCurrentSheet(other);
    EXPECT_EQ(other->PasteCopiedRows(1), 1);
    EXPECT_EQ(Value(other, 1, 1), S("5"));
    EXPECT_EQ(sheet->GetRowCount(), 10);
}

TEST_F(LinePasteFixture, RowsOfAPriceSheetGoIntoAGeneralSheetUnlessTheEditorRefuses)
{
    sheet->EditorInt2 = skPriceBreakdown;
    other->EditorInt2 = skGeneralCalc;
    std::vector<int> lines;
    // The callback also runs while rows are copied to the copy sheet, then with paste 1. Only the
    // calls with 0, made for the paste into a sheet, are judged here.
    events.RowPaste = [&lines](TListAttachment *, TListAttachment *, uint8_t &result, int paste,
                               int, int line) {
        if (paste == 0) {
            lines.push_back(line);
            result = line == 2 ? 1 : 0; // the second pasted row is refused
        }
    };
    CopyRows({1, 2}, false);
    book.SetCurrentSheet(other);
    // The count covers accepted rows only. The refused row leaves no empty line behind, so the 5
    // rows become 6.
    EXPECT_EQ(other->PasteCopiedRows(1), 1);
    EXPECT_EQ(lines, (std::vector<int>{1, 2}));
    EXPECT_EQ(Column(other, 1), (QStringList{"1", "", "", "", "", ""}));
    // Into a sheet of any other kind they do not go.
    other->EditorInt2 = skQuantityRecord;
    EXPECT_EQ(other->PasteCopiedRows(1), 0);
    EXPECT_EQ(other->GetRowCount(), 6);
}

TEST_F(LinePasteFixture, ColumnsOfAnotherKindAreNotPasted)
{
    sheet->GetCopiedCols()->Add(2);
    sheet->CopyColsToClipboard();
    // Quantity rows may go into a steel sheet, as the table of kinds shows, but columns between
    // the same two kinds are refused.
    other->EditorInt2 = skSteelCalc;
    // Set beforehand so that the last check can tell whether a refused paste leaves automatic
    // calculation switched on.
    other->AutoCalc = 1;
    book.SetCurrentSheet(other);
    EXPECT_EQ(other->PasteCopiedCols(1), 0);
    EXPECT_EQ(other->GetColCount(), 6);
    EXPECT_EQ(other->AutoCalc, 1);
}

TEST_F(LinePasteFixture, ColumnCutFromASheetThatIsGoneStillPastes)
{
    Enter(2, 1, "B1");
    sheet->GetCopiedCols()->Add(2);
    sheet->CopyColsToClipboard();
    book.CutFlag = 1;
    // The cut's sheet leaves the book before the paste: nothing is taken out of it.
    book.Clear();
    sheet = other = nullptr;
    // The copied cells live in the copy sheet, outside the book. Only the link back to their sheet
    // is nulled, and the paste has to cope with that although a cut was asked for.
    EXPECT_EQ(book.CopiedCols()->SourceSheet, nullptr);
    TSheet *fresh = book.GetSheet(book.AddSheet(QStringLiteral("t")));
    fresh->SetColCount(3);
    fresh->SetRowCount(3);
    // The new sheet needs the kind of the vanished one, or the column would be refused.
    fresh->EditorInt2 = skQuantityRecord;
    fresh->ReportForm = 1;
    EXPECT_EQ(fresh->PasteCopiedCols(2), 1);
    EXPECT_EQ(fresh->GetColCount(), 4);
    EXPECT_EQ(fresh->GetCell(2, 1, 2)->ValueText(0), S("B1"));
}
