// The print book: books and sheets by name, addressing with merged areas and growth, the cell
// attributes each operation writes, and the pages its sheets give.
#include "PrintBookFixture.h"
#include "ZqTest.h"
#include "foundation/ObjectBytes.h"
#include "sheetgrid/Selection.h"

using namespace zq;
using zqtest::PrintBookTest;

namespace {

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Runs f and returns the message of the EZQError it throws, or a null string when it throws
// nothing. Comparing the result with a message therefore also fails when the call was wrongly
// accepted. Other exception types pass through to the test runner.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const EZQError &e) {
        return e.Message();
    }
    return QString();
}

// The cast is unchecked, so only cell methods handed out by a print book may come here. The
// rectangle reads left column, top row, right column, bottom row, counted from 1: B2:D3 is {2, 2,
// 4, 3}.
TGridRect BoundsOf(TXlsCellMethod *method)
{
    return static_cast<TXlsPrnCellMethod *>(method)->Bounds();
}

// Keeps the rectangles in the order the book gives its pages, so comparing the whole vector checks
// the page order as well as the cuts.
std::vector<TGridRect> PageRects(const TXlsPrnBook &book)
{
    std::vector<TGridRect> rects;
    for (const TPrnPage &page : book.Pages())
        rects.push_back(page.Rect);
    return rects;
}

TEST_F(PrintBookTest, BooksAreRegisteredByTheirExactName)
{
    At("A1")->SetText(U("土工"));
    EXPECT_EQ(book->GetKind(), xkPrint);
    // A known name keeps its grid book and sheets.
    EXPECT_EQ(book->CreateBook(BookName(), 2007, 0), 0);
    EXPECT_EQ(book->BookAt(0)->Version, 2007);
    EXPECT_EQ(book->GetSheets()->IndexOfSheet(SheetName()), 0);
    EXPECT_EQ(Cell(1, 1)->ValueText(0), U("土工"));

    EXPECT_EQ(book->CreateBook(QStringLiteral("Book"), 0, 0), 1);
    // Differs from the registered name only in case and must not be found.
    EXPECT_EQ(book->IndexOfBook(QStringLiteral("book")), -1);
    EXPECT_EQ(book->ReadBook(QStringLiteral("Book")), 1);
    // The calls with a known name answer its index, here 1, and no file has to exist for that: the
    // test creates no x.xls. An unknown name gives -1 from SaveBook and CloseBook.
    EXPECT_EQ(book->OpenBook(QStringLiteral("Book"), QStringLiteral("x.xls")), 1);
    EXPECT_EQ(book->SaveBook(QStringLiteral("Book")), 1);
    EXPECT_EQ(book->SaveBook(QStringLiteral("none")), -1);
    // Closing only makes the book current; nothing is saved or freed.
    EXPECT_EQ(book->CloseBook(QStringLiteral("Book"), true), 1);
    // The CloseBook call above made book 1 current, so GetSheets now gives that book's sheets. The
    // first book has to be selected again before the fixture's sheets are current.
    EXPECT_EQ(book->GetSheets(), book->BookAt(1)->Sheets.get());
    EXPECT_EQ(book->CloseBook(QStringLiteral("none"), true), -1);
    book->SelectBook(BookName());
    EXPECT_EQ(book->GetSheets(), sheets);

    // SelectBook reports an unknown name by throwing, unlike the calls above, which answer -1.
    EXPECT_EQ(ErrorOf([&] { book->SelectBook(QStringLiteral("none")); }),
              U("ブックを作成できません。"));
    EXPECT_FALSE(book->SetWriteSuppressed(true));
    EXPECT_EQ(book->GetErrorNo(), 0);
    EXPECT_EQ(book->GetErrorMessage(true), QString());
    EXPECT_EQ(book->CloseAllBooks(true), -1);
}

TEST_F(PrintBookTest, SheetsAreAddedOnceAndNeverDeleted)
{
    // A name the book already holds is refused with false and leaves the list as it was, so the
    // next new sheet gets index 1.
    EXPECT_FALSE(sheets->AddSheet(SheetName(), 0));
    EXPECT_TRUE(sheets->AddSheet(QStringLiteral("2"), 0));
    // GetSheetCount answers 0 although two sheets exist, and so does Count after LoadSheetNames
    // below. The real number comes from the grid book, which holds 2.
    EXPECT_EQ(sheets->GetSheetCount(), 0);
    EXPECT_EQ(sheets->IndexOfSheet(QStringLiteral("2")), 1);
    // DeleteSheet answers the index of the sheet, but the sheet stays: its name is still found at
    // index 1 on the next line.
    EXPECT_EQ(sheets->DeleteSheet(QStringLiteral("2")), 1);
    EXPECT_EQ(sheets->SheetNameAt(1), QStringLiteral("2"));
    // Index 2 is one past the last sheet. It gives an empty name and a null info instead of an
    // error.
    EXPECT_EQ(sheets->SheetNameAt(2), QString());
    EXPECT_EQ(sheets->GetSheetInfo(2), nullptr);
    EXPECT_TRUE(Info()->PrintSheet);
    EXPECT_EQ(ErrorOf([&] { sheets->SelectSheet(QStringLiteral("3")); }),
              U("シートを選択できません。"));
    sheets->LoadSheetNames();
    EXPECT_EQ(sheets->Count(), 0);
    EXPECT_EQ(book->BookAt(0)->GridBook->SheetCount(), 2);
}

TEST_F(PrintBookTest, AnAddressTakesTheMergedAreasAtItsCorners)
{
    At("B2:D3")->SetMerge(true);
    At("G5:I7")->SetMerge(true);
    EXPECT_EQ(BoundsOf(At("B2")), (TGridRect{2, 2, 4, 3}));
    EXPECT_EQ(BoundsOf(At("C3")), (TGridRect{2, 2, 4, 3}));
    // E4:G5 alone would be {5, 4, 7, 5}. Its lower right corner G5 lies in the merged area G5:I7,
    // so the right column grows to 9 and the bottom row to 7.
    EXPECT_EQ(BoundsOf(At("E4:G5")), (TGridRect{5, 4, 9, 7}));
    // An end column of 0 and an end row of -1 lie before the start and give the start cell alone.
    EXPECT_EQ(BoundsOf(cells->Range(6, 3, 0, -1)), (TGridRect{6, 3, 6, 3}));
    // C2 is neither the first cell of the merged area nor its whole extent, yet unmerging through
    // it dissolves all of B2:D3. B2 then stands for itself again.
    At("C2")->SetMerge(false);
    EXPECT_EQ(BoundsOf(At("B2")), (TGridRect{2, 2, 2, 2}));
}

TEST_F(PrintBookTest, WritingBeyondTheSheetGrowsIt)
{
    // Cells takes the column first, then the row. The checks ask for at least 12 columns and 40
    // rows, so growing by more than needed is allowed.
    cells->Cells(12, 40)->SetText(U("末尾"));
    EXPECT_GE(Grid()->GetColCount(), 12);
    EXPECT_GE(Grid()->GetRowCount(), 40);
    EXPECT_EQ(Cell(12, 40)->ValueText(0), U("末尾"));
}

TEST_F(PrintBookTest, AnAddressBelowColumnOrRowOneIsRefused)
{
    const QString error = U("セル参照エラー");
    EXPECT_EQ(ErrorOf([&] { cells->Cells(0, 1); }), error);
    EXPECT_EQ(ErrorOf([&] { cells->Cells(1, 0); }), error);
    EXPECT_EQ(ErrorOf([&] { cells->Range(0, 1, 2, 2); }), error);
    EXPECT_EQ(ErrorOf([&] { At("A0"); }), error);
    // A reference of rows alone names no column and is refused like column 0.
    EXPECT_EQ(ErrorOf([&] { At("5:6"); }), error);
    // Beyond what any book holds.
    EXPECT_EQ(ErrorOf([&] { At("XFE1"); }), error);
    EXPECT_EQ(ErrorOf([&] { At("A1:B1048577"); }), error);
    // A refused address must not have grown the sheet first. The row count shows that the check
    // comes before the growth.
    EXPECT_LE(Grid()->GetRowCount(), 1);
}

TEST_F(PrintBookTest, FontStylesAreSetFromTheBitsOfTheSum)
{
    struct Case
    {
        // Style values passed to SetFontStyle one after another on the same cell; the flags state
        // what is left after the last call.
        std::vector<int> calls;
        bool bold, italic, strike;
    };
    const int bold = Code(TXlsCode::FontStyleBold), italic = Code(TXlsCode::FontStyleItalic),
              strike = Code(TXlsCode::FontStyleStrikeout),
              regular = Code(TXlsCode::FontStyleRegular);
    // Calls add their bits to those already set, and only the regular style clears them. Italic,
    // regular, bold thus ends as bold alone, while bold followed by italic keeps both. Superscript
    // sets none of the three bits.
    const Case cases[] = {
        {{bold + italic}, true, true, false},
        {{bold}, true, false, false},
        {{bold, italic}, true, true, false}, // one call per flag, as the sheet print-outs write
        {{strike}, false, false, true},
        {{bold + italic + strike, regular}, false, false, false},
        {{italic, regular, bold}, true, false, false},
        {{Code(TXlsCode::FontStyleSuperscript)}, false, false, false},
    };
    for (const Case &c : cases) {
        // All cases share A1 and styles accumulate, so the bits of the case before must be cleared
        // first.
        At("A1")->SetFontStyle(regular);
        for (int style : c.calls)
            At("A1")->SetFontStyle(style);
        const uint8_t bits = Cell(1, 1)->FontStyle;
        EXPECT_EQ(bool(bits & CellCode::FsBold), c.bold) << c.calls[0];
        EXPECT_EQ(bool(bits & CellCode::FsItalic), c.italic) << c.calls[0];
        EXPECT_EQ(bool(bits & CellCode::FsStrikeOut), c.strike) << c.calls[0];
    }
    // The underline is one more bit in FontStyle. A double underline sets the same bit, so the
    // grid does not tell it from a single one by this field.
    At("A1")->SetUnderline(Code(TXlsCode::UnderlineDouble));
    EXPECT_TRUE(Cell(1, 1)->FontStyle & CellCode::FsUnderline);
    At("A1")->SetUnderline(Code(TXlsCode::UnderlineNone));
    EXPECT_FALSE(Cell(1, 1)->FontStyle & CellCode::FsUnderline);
}

TEST_F(PrintBookTest, SideBordersGoOnEveryCellAndABoxOnItsOutline)
{
    // A side border goes to each of the nine cells, inner ones included. Style 6 is the thin line
    // under line style option 1; options 0 and 2 would store 7 and 1. The colour -1 is kept as
    // passed.
    At("A1:C3")->SetBorderTop(Code(TXlsCode::LineThin), -1);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(Cell(c, r)->Borders[bsTop].Style, 6) << c << "," << r;
            EXPECT_EQ(Cell(c, r)->Borders[bsTop].Color, -1);
            // A style of -1 marks a side that was not written, which differs from the 0 that
            // LineNone stores.
            EXPECT_EQ(Cell(c, r)->Borders[bsBottom].Style, -1);
        }
    // The box writes only the sides that lie on the outline of A5:C7: the tops of row 5, the
    // bottoms of row 7, the left sides of column A and the right sides of column C. The top of row
    // 6 and the left of B stay at -1.
    At("A5:C7")->SetBox(0, Code(TXlsCode::LineMedium), 16);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(Cell(c, 5)->Borders[bsTop].Style, 7);
        EXPECT_EQ(Cell(c, 5)->Borders[bsTop].Color, 16);
        EXPECT_EQ(Cell(c, 7)->Borders[bsBottom].Style, 7);
        EXPECT_EQ(Cell(c, 6)->Borders[bsTop].Style, -1);
    }
    for (int r = 5; r <= 7; ++r) {
        EXPECT_EQ(Cell(1, r)->Borders[bsLeft].Style, 7);
        EXPECT_EQ(Cell(3, r)->Borders[bsRight].Style, 7);
        EXPECT_EQ(Cell(2, r)->Borders[bsLeft].Style, -1);
    }
    // The two diagonals are separate borders, down in bsDiag1 and up in bsDiag2, so the second
    // call leaves the first line in place.
    At("E1")->SetDiagonalDown(Code(TXlsCode::LineDashDot), -1);
    At("E1")->SetDiagonalUp(Code(TXlsCode::LineDouble), -1);
    EXPECT_EQ(Cell(5, 1)->Borders[bsDiag1].Style, 4);
    EXPECT_EQ(Cell(5, 1)->Borders[bsDiag2].Style, 9);
}

TEST_F(PrintBookTest, TheLineStyleOptionShiftsTheSolidWeights)
{
    struct Case
    {
        TXlsCode line;
        // The expected grid style for option 0, 1 and 2 in this order; the option indexes the
        // array built from them below.
        int thicker, standard, thinner;
    };
    // From thin to thick the solid styles run 1, 6, 7, 8. Option 0 moves a line one step up and
    // option 2 one step down, stopping at the ends: thick stays 8 and hair stays 1. Thin gives 7,
    // 6, 1. Double, dashed, dotted and no line ignore the option.
    const Case cases[] = {
        {TXlsCode::LineHair, 6, 1, 1},       {TXlsCode::LineThin, 7, 6, 1},
        {TXlsCode::LineMedium, 8, 7, 6},     {TXlsCode::LineThick, 8, 8, 7},
        {TXlsCode::LineDouble, 9, 9, 9},     {TXlsCode::LineDashed, 3, 3, 3},
        {TXlsCode::LineDotted, 2, 2, 2},     {TXlsCode::LineMediumDashed, 3, 3, 3},
        {TXlsCode::LineDashDotDot, 5, 5, 5}, {TXlsCode::LineNone, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const int expected[] = {c.thicker, c.standard, c.thinner};
        for (int option = 0; option <= 2; ++option) {
            // The option is applied when the border is written, so it must be set before the call.
            GlobalSettings.PrintLineStyle = option;
            At("A1")->SetBorderLeft(Code(c.line), -1);
            EXPECT_EQ(Cell(1, 1)->Borders[bsLeft].Style, expected[option])
                << int(c.line) << " option " << option;
        }
    }
}

TEST_F(PrintBookTest, NumberFormatsGiveTheirDecimals)
{
    struct Case
    {
        const char *format;
        int align, digits;
    };
    // Both numbers count what follows the decimal point, but the alignment also counts a trailing
    // blank: "#,##0.00 " aligns by 3 and rounds to 2. The quoted blank in the fourth format acts
    // as the separator, giving 2 and 2. A bare point or an empty format gives 0.
    const Case cases[] = {
        {"#,##0.000", 3, 3}, {"#,##0", 0, 0},  {"#,##0.00 ", 3, 2},
        {"0\" \"00", 2, 2},  {"#,##0.", 0, 0}, {"", 0, 0},
    };
    for (const Case &c : cases) {
        At("A1")->SetNumberFormat(QString::fromLatin1(c.format));
        const TCellObj *cell = Cell(1, 1);
        EXPECT_EQ(cell->DecimalAlign, c.align) << c.format;
        EXPECT_EQ(cell->MarumeDigits, c.digits) << c.format;
        EXPECT_EQ(cell->MarumeDef, -1);
        EXPECT_EQ(cell->MarumeKind, 0); // 四捨五入
        EXPECT_EQ(cell->DataType, CellCode::DtNumber);
    }
    At("B1")->SetNumberFormat(QStringLiteral("#,##0.000"));
    At("B1")->SetValue(QStringLiteral("1.23456"));
    // Three decimals with rounding kind 0, so 1.23456 shows as 1.235.
    EXPECT_EQ(Cell(2, 1)->DisplayText(0), QStringLiteral("1.235"));
    At("B2")->SetFormatString(QStringLiteral("0.0"));
    EXPECT_EQ(Cell(2, 2)->NumberFormat, QStringLiteral("0.0"));
    EXPECT_EQ(Cell(2, 2)->DataType, CellCode::DtNumber);
    At("B3")->SetRoundKind(3);
    At("B3")->SetRoundDigits(2);
    // The rounding kind is stored one lower than it is passed, 3 as 2, while the digits are stored
    // unchanged.
    EXPECT_EQ(Cell(2, 3)->MarumeKind, 2);
    EXPECT_EQ(Cell(2, 3)->MarumeDigits, 2);
}

TEST_F(PrintBookTest, TextsAndFormulasAreEntered)
{
    // The leading apostrophe marks the entry as text and is dropped, so 123 is stored as text and
    // not as a number.
    At("A1")->SetText(QStringLiteral("'123"));
    EXPECT_EQ(Cell(1, 1)->DataType, CellCode::DtText);
    EXPECT_EQ(Cell(1, 1)->ValueText(0), QStringLiteral("123"));
    EXPECT_EQ(Cell(1, 1)->DisplayText(0), QStringLiteral("123"));
    EXPECT_EQ(At("A1")->GetText(), QStringLiteral("123"));
    EXPECT_EQ(At("A1")->GetValue(), QVariant(QStringLiteral("123")));

    // A formula written before the cells it reads shows their sum once recalculated.
    At("A5")->SetFormula(QStringLiteral("SUM(A2:A4)"), QString());
    At("A2")->SetValue(1);
    At("A3")->SetValue(2.5);
    At("A4")->SetValue(QStringLiteral("3"));
    method->Recalculate();
    // A4 was given as a string but counts as a number: 1 + 2.5 + 3 = 6.5.
    EXPECT_EQ(Cell(1, 5)->DisplayText(0), QStringLiteral("6.5"));
    QString entry;
    Grid()->GetEditText(1, 5, entry, false);
    // The formula was set without an equals sign, but the editor shows it with one. Blanks are
    // removed because their placing does not matter here.
    EXPECT_EQ(entry.remove(u' '), QStringLiteral("=SUM(A2:A4)"));

    // An empty formula writes nothing, not even the result passed with it.
    At("A6")->SetFormula(QString(), QStringLiteral("5"));
    EXPECT_FALSE(Cell(1, 6)->Modified);
    At("A7")->SetDataType(CellCode::DtStation);
    EXPECT_EQ(At("A7")->GetDataType(), CellCode::DtStation);
}

TEST_F(PrintBookTest, AlignmentsPatternsAndColoursBecomeGridAttributes)
{
    At("A1")->SetHAlign(Code(TXlsCode::HAlignRight));
    EXPECT_EQ(Cell(1, 1)->HAlign, CellCode::HaRight);
    for (TXlsCode unchanged :
         {TXlsCode::HAlignGeneral, TXlsCode::HAlignFill, TXlsCode::HAlignJustify}) {
        // These alignments leave the cell as it is. Right was set first so that a write of some
        // default would show.
        At("A1")->SetHAlign(Code(unchanged));
        EXPECT_EQ(Cell(1, 1)->HAlign, CellCode::HaRight);
    }
    // This alignment also merges the range: B2, asked for its merged area, answers A2:C2.
    At("A2:C2")->SetHAlign(Code(TXlsCode::HAlignCenterEx));
    EXPECT_EQ(Cell(1, 2)->HAlign, 6);
    TGridRect area;
    Grid()->GetMergeRect(2, 2, area);
    EXPECT_EQ(area, (TGridRect{1, 2, 3, 2}));
    // A plain alignment keeps a merged area, as in every other back end.
    At("A4:C5")->SetMerge(true);
    At("A4:C5")->SetHAlign(Code(TXlsCode::HAlignCenter));
    Grid()->GetMergeRect(3, 5, area);
    EXPECT_EQ(area, (TGridRect{1, 4, 3, 5}));
    EXPECT_EQ(Cell(1, 4)->HAlign, CellCode::HaCenter);

    At("A1")->SetVAlign(Code(TXlsCode::VAlignCenter));
    At("A1")->SetVAlign(Code(TXlsCode::VAlignJustify));
    EXPECT_EQ(Cell(1, 1)->VAlign, CellCode::VaCenter);

    struct Pattern
    {
        TXlsCode code;
        int index;
    };
    // The patterns go to the same cell in turn, so the last one proves that Pattern02 writes 0
    // over the 7 left by Pattern16.
    for (const Pattern &p : {Pattern{TXlsCode::Pattern01, 1}, Pattern{TXlsCode::Pattern11, 2},
                             Pattern{TXlsCode::Pattern16, 7}, Pattern{TXlsCode::Pattern02, 0}}) {
        At("D1")->SetPattern(Code(p.code));
        EXPECT_EQ(Cell(4, 1)->OutputAttr, p.index);
    }
    At("D1")->SetBackColor(Code(TXlsCode::ColorLightYellow));
    At("D1")->SetFontColor(Code(TXlsCode::ColorRed));
    At("D1")->SetFontName(U("ＭＳ ゴシック"));
    At("D1")->SetFontSize(10.6);
    EXPECT_EQ(Cell(4, 1)->BackColor, 34);
    EXPECT_EQ(Cell(4, 1)->FontColor, 16);
    EXPECT_EQ(Cell(4, 1)->FontName, U("ＭＳ ゴシック"));
    // The grid keeps whole point sizes, and 10.6 is rounded to 11.
    EXPECT_EQ(Cell(4, 1)->FontSize, 11);
}

TEST_F(PrintBookTest, PageSetupMarginsPaletteAndRecordAreKeptWithTheSheet)
{
    method->PageSetup(Code(TXlsCode::PaperA3), 80, Code(TXlsCode::OrientLandscape), 5, 5);
    EXPECT_EQ(Grid()->PaperSize, 8);
    EXPECT_EQ(Grid()->Zoom, 80);
    EXPECT_EQ(Grid()->PaperOrient, 0);
    // The values are left, right and top in this order. The bottom margin is not given and reads
    // -1.
    method->SetMargins({20, 10, 15});
    EXPECT_EQ(Info()->LeftMargin, 20);
    EXPECT_EQ(Info()->RightMargin, 10);
    EXPECT_EQ(Info()->TopMargin, 15);
    EXPECT_EQ(Info()->BottomMargin, -1);
    method->SetPalette(3, 0x123456);
    EXPECT_EQ(Grid()->GetPalette()->GetColor(3), 0x123456);
    method->SetName(U("印刷"));
    EXPECT_EQ(Grid()->Name, U("印刷"));
    method->SetDefaultFontName(U("ＭＳ ゴシック"));
    method->SetDefaultFontSize(10.5);
    // The default font belongs to the grid book, not to the single sheet.
    EXPECT_EQ(Grid()->Book()->GetDefFont().Name, U("ＭＳ ゴシック"));
    method->SetColumnWidth(4, 12.5);
    EXPECT_EQ(method->GetColumnWidth(4), Extended(12.5));
    // No height was set for row 9, so the default is read, and the sheet has at least nine rows
    // afterwards.
    EXPECT_EQ(method->GetRowHeight(9), Grid()->DefRowHeight);
    EXPECT_GE(Grid()->GetRowCount(), 9);

    TLsObj record;
    record.LsTyp = 0x431000;
    record.LsNam = U("土工");
    method->SetSheetRecord(&record);
    // The sheet holds its own copy of the record, so changing the caller's object later must not
    // show in it. Passing null removes the copy.
    record.LsNam = U("変更");
    ASSERT_NE(method->GetSheetRecord(), nullptr);
    EXPECT_EQ(method->GetSheetRecord()->LsNam, U("土工"));
    method->SetSheetRecord(nullptr);
    EXPECT_EQ(method->GetSheetRecord(), nullptr);
}

TEST_F(PrintBookTest, PlacedObjectsKeepACopyOfTheContentUnderUniqueNames)
{
    TObjectBytes container;
    const QByteArray bytes = zqtest::BitmapBytes(40, 20, Qt::red);
    container.SetContent(bytes, 2);
    container.GetInfo().Normalize();
    container.GetInfo().SetAngle(90);
    EXPECT_EQ(method->PlaceObject(container, QRect(10, 20, 300, 150)), U("オブジェクト"));
    // A second object wanting the same name gets ~1 appended.
    EXPECT_EQ(method->PlaceObject(container, QRect(0, 0, 5, 5)), U("オブジェクト~1"));
    // Overwrites the caller's container after placing. The figure must still hold the bitmap
    // bytes, kind and angle it was placed with.
    container.SetContent(QByteArray("other"), 2);
    const TFigObj *figure = Grid()->GetFigList()->GetItem(0);
    EXPECT_EQ((QRect(figure->Left, figure->Top, figure->Width, figure->Height)),
              QRect(10, 20, 300, 150));
    EXPECT_EQ(figure->Container->Raw(), bytes);
    EXPECT_EQ(figure->Container->GetContentKind(), 2);
    EXPECT_EQ(figure->Container->GetInfo().GetAngle(), 90);
}

TEST_F(PrintBookTest, TheExcelOnlyVocabularyIsAcceptedAndChangesNothing)
{
    TXlsCellMethod *cell = At("B2");
    cell->SetPos(1, 1, 2, 2);
    cell->SetTextTurn(90);
    cell->SetWrapText(true);
    cell->SetShrinkToFit(true);
    cell->SetIndent(2);
    cell->SetLocked(true);
    cell->FreezePanes();
    cell->SetColumnsHidden(true);
    cell->SetRowsHidden(true);
    cell->SetDouble(5);
    // The number set just before is not stored, so reading it back gives 0.
    EXPECT_EQ(cell->GetDouble(), 0);
    cell->SetFontRGB(0xFF);
    cell->SetBackRGB(0xFF);
    cell->Select();
    cell->SetAddInFormula(QStringLiteral("addin"), QStringLiteral("$ADDINPATH$!F()"), QString());
    cell->InsertColumns();
    cell->InsertRows();
    method->SetGridlines(false);
    method->SetLeftHeader(QStringLiteral("&11x"));
    method->SetFooter(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    method->SetPrintTitleRows(QStringLiteral("1:2"));
    method->SetPrecisionAsDisplayed(true);
    method->AddPicture(QStringLiteral("/nonexistent.png"));
    method->SetObjectWidth(10);
    method->FitToPages(1, 1);
    method->Protect(QStringLiteral("pw"), 0);
    method->PrintOut();
    // None of the calls marked the cell as written, and without a written cell the book has no
    // page.
    EXPECT_FALSE(Cell(2, 2)->Modified);
    EXPECT_TRUE(book->Pages().empty());
}

TEST_F(PrintBookTest, ASheetWithoutWrittenCellsHasNoPage)
{
    At("A1")->SetText(U("表題"));
    ASSERT_TRUE(sheets->AddSheet(U("空"), 0));
    TXlsSheetMethod *empty = sheets->SelectSheet(U("空"));
    // Column widths and row heights alone do not count as content. Only the first sheet, with its
    // text in A1, gives a page.
    empty->SetColumnWidth(5, 20);
    empty->SetRowHeight(30, 20);
    EXPECT_EQ(empty->GetColumnWidth(8), Grid()->DefColWidth);
    const std::vector<TPrnPage> pages = book->Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].SheetIndex, 0);
}

TEST_F(PrintBookTest, PagesFollowBreaksAndPageOrder)
{
    for (const char *ref : {"A1", "D1", "A11", "D11", "F20"})
        At(ref)->SetText(QStringLiteral("x"));
    // One break at D11 cuts both ways, before column 4 and before row 11. The written cells reach
    // F20, so columns 1 to 6 and rows 1 to 20 fall into four pages, which go across first by
    // default.
    At("D11")->SetPageBreak(Code(TXlsCode::PageBreakManual));
    using R = TGridRect;
    EXPECT_EQ(PageRects(*book),
              (std::vector<R>{{1, 1, 3, 10}, {4, 1, 6, 10}, {1, 11, 3, 20}, {4, 11, 6, 20}}));
    method->SetPageOrder(Code(TXlsCode::PageOrderDownThenOver));
    EXPECT_EQ(PageRects(*book),
              (std::vector<R>{{1, 1, 3, 10}, {1, 11, 3, 20}, {4, 1, 6, 10}, {4, 11, 6, 20}}));
    method->SetPageOrder(Code(TXlsCode::PageOrderOverThenDown));
    EXPECT_EQ(PageRects(*book).at(1), (R{4, 1, 6, 10}));
    // Zero removes the column and the row break together, leaving one page.
    At("D11")->SetPageBreak(0);
    EXPECT_EQ(PageRects(*book), (std::vector<R>{{1, 1, 6, 20}}));

    // A print area beyond the sheet is cut at its last column and row.
    method->SetPrintArea(QStringLiteral("B2:Z999"));
    EXPECT_EQ(PageRects(*book), (std::vector<R>{{2, 2, 6, 20}}));
    // H is column 8 and the sheet ends at column 6, so nothing is left of the area and no page
    // comes out.
    method->SetPrintArea(QStringLiteral("H1:J5"));
    EXPECT_TRUE(PageRects(*book).empty());
}

TEST_F(PrintBookTest, PagesGoBookAfterBookAndSheetAfterSheet)
{
    At("A1")->SetText(QStringLiteral("1"));
    ASSERT_TRUE(sheets->AddSheet(QStringLiteral("2"), 0));
    sheets->SelectSheet(QStringLiteral("2"))->SetName(QStringLiteral("2"));
    At("A1")->SetText(QStringLiteral("2"));
    ASSERT_EQ(book->CreateBook(QStringLiteral("second"), 0, 0), 1);
    book->SelectBook(QStringLiteral("second"));
    ASSERT_TRUE(book->GetSheets()->AddSheet(QStringLiteral("3"), 0));
    book->GetSheets()->SelectSheet(QStringLiteral("3"));
    book->GetSheets()->GetCells()->Cells(1, 1)->SetText(QStringLiteral("3"));
    std::vector<std::pair<int, int>> order;
    for (const TPrnPage &page : book->Pages())
        order.emplace_back(page.BookIndex, page.SheetIndex);
    // Sheet indexes start again at 0 in each book, so the sheet of the second book is {1, 0}, not
    // {1, 2}.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}}));
    // The page's rectangle is left empty; its book and sheet index are enough to find the sheet.
    EXPECT_EQ(book->SheetAt({1, 0, {}})->Sheet->StoredCell(1, 1)->ValueText(0),
              QStringLiteral("3"));
}

} // namespace
