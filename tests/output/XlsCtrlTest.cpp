// The output controller's sheet names, link texts and printer check, and the formula texts the
// print-out writes: rounding wrappers and sheet formulas rewritten for a spreadsheet.
#include "output/XlsCtrl.h"
#include "PrinterFixture.h"
#include "ZqTest.h"
#include "foundation/LibRound.h"
#include "output/ExcelFormula.h"
#include "sheetgrid/Book.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Jobs here run on a machine without printers: no CUPS server answers.
const bool kNoPrinters = (zqtest::NoCupsServer(), true);

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// The controller of a job on a machine with the built-in printer.
class XlsCtrlTest : public ::testing::Test
{
protected:
    // The returned reference points at the item held in the controller's entry list. Tests keep
    // several of these while adding more entries, so they depend on an item staying in place when
    // the list grows.
    TAXType &Entry(int kind, int number, const QString &book, const QString &sheet)
    {
        TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
        entry->Kind = kind;
        entry->Number = number;
        entry->BookName = book;
        entry->SheetName = sheet;
        return *entry;
    }

    // GoogleTest builds a new fixture for each test, so entries, given sheet names and recorded
    // links never carry over from one test to the next.
    TZQXlsCtrl ctrl{nullptr};
};

} // namespace

TEST_F(XlsCtrlTest, PartsOfAnEntryGetTheFirstFreeNameOfTheirBook)
{
    TAXType &first = Entry(1, 1, U("書"), U("計算書"));
    TAXType &second = Entry(1, 2, U("書"), U("計算書"));
    TAXType &other = Entry(1, 3, U("別書"), U("計算書"));
    // Part 0 takes the plain sheet name. The second entry shares book and sheet name with the
    // first, so its parts have to move on to ^1 and ^2.
    EXPECT_EQ(ctrl.UniqueSheetName(first, 0), U("計算書"));
    EXPECT_EQ(ctrl.UniqueSheetName(second, 1), U("計算書^1"));
    EXPECT_EQ(ctrl.UniqueSheetName(second, 2), U("計算書^2"));
    // Asked again, a part keeps its name; another book counts on its own.
    EXPECT_EQ(ctrl.UniqueSheetName(second, 1), U("計算書^1"));
    EXPECT_EQ(ctrl.UniqueSheetName(other, 1), U("計算書^1"));
    // An entry already named like a candidate takes it away, compared in half-width lower case.
    Entry(1, 4, U("書"), U("ＡＢ^1"));
    TAXType &ab = Entry(1, 5, U("書"), U("ab"));
    // The full-width ＡＢ^1 folds to ab^1, which takes that candidate in the same book, so part 1
    // gets ^2.
    EXPECT_EQ(ctrl.UniqueSheetName(ab, 1), U("ab^2"));
}

TEST_F(XlsCtrlTest, ATildeSuffixStaysAtTheEndWithinThirtyOneCharacters)
{
    TAXType &table = Entry(2, 1, U("書"), U("表　~A"));
    // The full-width space before the tilde is dropped. The number is the first free one and not
    // the part index: part 2 gets ^1 because no other part has asked yet.
    EXPECT_EQ(ctrl.UniqueSheetName(table, 2), U("表~A^1"));
    // This makes 42 characters, over the 31 a spreadsheet allows for a sheet name. The ending ~B^1
    // needs 4 of them, so at most 27 of the long stem can remain.
    const QString longName = QString(40, QChar(u'長')) + U("~B");
    TAXType &tall = Entry(2, 2, U("書"), longName);
    const QString name = ctrl.UniqueSheetName(tall, 1);
    EXPECT_LE(name.size(), 31);
    EXPECT_TRUE(name.endsWith(U("~B^1"))) << name.toStdString();
}

TEST_F(XlsCtrlTest, LinkTextsSetWhereAValueWentAndGetReadsItBack)
{
    TXlsLink &link = ctrl.Link();
    // While the link is inactive the set text is empty; the same call gives a real text once
    // Active is true.
    EXPECT_EQ(FormatLinkSet(link, U("CalCG"), 1, 2), QString());
    link.Active = true;
    const QString set = FormatLinkSet(link, U("CalCG"), 1, 2);
    EXPECT_EQ(set, U("\"set\",\"CalCG\",\"1\",\"2\""));
    // A set text yields no formula, but it records the book, sheet and cell under the name and its
    // two numbers. Column 3, row 7 is the C7 expected below, so this call must come before the get
    // cases.
    EXPECT_EQ(XlsLinkFormula(link, set, U("/data/out/a.xlsx"), U("表's"), 3, 7), QString());

    // Here book is the one the formula is written into. The recorded book itself needs only the
    // sheet name, while another book needs path and [file] inside the quotes; an apostrophe in the
    // sheet name is doubled. Kind 0 adds no rounding and divisor 0 no division.
    struct Case
    {
        const char *book;
        int kind, digits, divisor;
        const char *formula;
    } cases[] = {
        {"/data/out/a.xlsx", 0, 0, 0, "'表''s'!C7"},
        {"/data/out/b.xlsx", 0, 0, 0, "'/data/out/[a.xlsx]表''s'!C7"},
        {"/data/out/a.xlsx", kRoundDown, 2, 1000, "ROUNDDOWN('表''s'!C7/1000,2)"},
        {"/data/out/a.xlsx", kRoundHalfUp, -902, 0,
         "ROUND('表''s'!C7,1-INT(LOG(ABS('表''s'!C7)+('表''s'!C7=0))))"},
    };
    for (const Case &c : cases) {
        const QString get = FormatLinkGet(link, U("CalCG"), 1, 2, c.kind, c.digits, c.divisor);
        EXPECT_EQ(XlsLinkFormula(link, get, U(c.book), U("次"), 1, 1), U(c.formula)) << c.formula;
    }
    EXPECT_EQ(FormatLinkGet(link, U("X"), -1, -1, kRoundUp, 1, 0),
              U("\"get\",\"X\",\"-1\",\"-1\",\"2\",\"1\",\"0\""));
    // A name never set, or a verb the document does not know, gives no formula.
    EXPECT_EQ(
        XlsLinkFormula(link, FormatLinkGet(link, U("CalCP0"), 1, 2, 0, 0, 0), U("a"), U("s"), 1, 1),
        QString());
    EXPECT_EQ(XlsLinkFormula(link, U("\"put\",\"CalCG\",\"1\",\"2\""), U("a"), U("s"), 1, 1),
              QString());
}

TEST_F(XlsCtrlTest, LinkNamesFollowTheSheetVariant)
{
    // The second-lowest byte of the kind picks the ending: 0 appends "0", 1 appends "1", and 2
    // leaves the name as it is.
    EXPECT_EQ(LinkNameOfKind(U("CalCG"), 0x110000), U("CalCG0"));
    EXPECT_EQ(LinkNameOfKind(U("CalCG"), 0x110100), U("CalCG1"));
    EXPECT_EQ(LinkNameOfKind(U("CalCG"), 0x110200), U("CalCG"));
}

TEST(XlsCtrlPrinter, NoJobStartsWithoutADefaultPrinter)
{
    // A machine without printers prints through the built-in PDF printer.
    EXPECT_NO_THROW(TZQXlsCtrl(nullptr));

    for (const char *name : {"", "  "}) {
        // The setter hands back the source it replaces, which is put back at the end of each pass
        // so that later tests see the usual printer.
        const auto previous =
            TZQXlsCtrl::SetDefaultPrinterSource([name] { return QString::fromUtf8(name); });
        try {
            TZQXlsCtrl ctrl(nullptr);
            // ADD_FAILURE records the failure without leaving the function, so the previous source
            // is still restored.
            ADD_FAILURE() << "a job started without a printer";
        } catch (const EPrinter &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(kNoDefaultPrinter));
        }
        TZQXlsCtrl::SetDefaultPrinterSource(previous);
    }
    // An exception of another type thrown by the source must also reach the caller as EPrinter.
    const auto previous = TZQXlsCtrl::SetDefaultPrinterSource(
        []() -> QString { throw std::runtime_error("no printing system"); });
    EXPECT_THROW(TZQXlsCtrl(nullptr), EPrinter);
    TZQXlsCtrl::SetDefaultPrinterSource(previous);
}

TEST(ExcelFormula, RoundingWrappersMatchTheRoundingKind)
{
    // Digits of -900-n keep n significant digits: with -904, 1234.5 has INT(LOG) 3, so it rounds
    // to 3-3=0 places. Adding (B5=0) turns a zero into LOG(1) instead of an error. The Five kinds
    // round a fifth of the value and multiply back, so one digit gives steps of 0.5: 12.3 becomes
    // 2.46, 2.5, then 12.5. Kind 0 ignores the digits.
    struct Case
    {
        int kind, digits;
        const char *text;
    } cases[] = {
        {kRoundUp, 2, "ROUNDUP(B5,2)"},
        {kRoundDown, 0, "ROUNDDOWN(B5,0)"},
        {kRoundHalfUp, -901, "ROUND(B5,0-INT(LOG(ABS(B5)+(B5=0))))"},
        {kRoundHalfUp, -904, "ROUND(B5,3-INT(LOG(ABS(B5)+(B5=0))))"},
        {kRoundHalfUpFive, 1, "ROUND((B5)/5,1)*5"},
        {kRoundUpFive, -1, "ROUNDUP((B5)/5,-1)*5"},
        {0, 2, "B5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundFormulaText(uint8_t(c.kind), c.digits, QStringLiteral("B5")),
                  QString::fromLatin1(c.text))
            << c.text;
}

TEST(ExcelFormula, SheetSignsBecomeWhatASpreadsheetAccepts)
{
    // Cube roots are taken from the absolute value and given their sign back, since a spreadsheet
    // rejects a negative base with a fractional power: -8 gives -1*2=-2. Sheet angles are in
    // degrees, hence RADIANS.
    struct Case
    {
        const char *sheet;
        const char *spreadsheet; // "" for none
    } cases[] = {
        {"√(A1)+√(4)", "SQRT(A1)+SQRT(4)"},
        {"ｂ２≧1", "B2>=1"},
        {"a1≦b1", "A1<=B1"},
        {"{A1+B1}*[2-C1]", "(A1+B1)*(2-C1)"},
        {"π*A1^2", "PI()*A1^2"},
        {"pai*2", "PI()*2"},
        {"3√(A1)", "(SIGN(A1)*ABS(A1)^(1/3))"},
        {"cbr(-8)", "(SIGN(-8)*ABS(-8)^(1/3))"},
        {"A1-(B1-C1)", "A1-(B1-C1)"},
        {"sin(30)", "SIN(RADIANS(30))"},
        {"A1+", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text =
            TranslateFormula(QString::fromUtf8(c.sheet), TFormulaTarget::Spreadsheet);
        // An empty optional and an empty text both compare equal to "", so the cases do not tell a
        // rejected formula from one translated to nothing.
        EXPECT_EQ(text.value_or(QString()), QString::fromUtf8(c.spreadsheet)) << c.sheet;
    }
}

TEST(ExcelFormula, AReferencedFormulaCellIsItsShownValue)
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("s")));
    sheet->SetColCount(2);
    sheet->SetRowCount(2);
    TCellObj *cell = sheet->CellForWrite(1, 1);
    // Rounding applies to the result: 10/3 rounded up to one digit is 3.4, and kind 0 leaves 0.25
    // whole despite digits 0. Division by zero and a formula that cannot be parsed both show #Err.
    struct Case
    {
        const char *formula;
        int kind, digits;
        const char *value;
    } cases[] = {
        {"2*3.14159", kRoundHalfUp, 2, "6.28"},
        {"10/3", kRoundUp, 1, "3.4"},
        {"1/4", 0, 0, "0.25"},
        {"1/0", 0, 0, "#Err"},
        {"2*(", kRoundHalfUp, 2, "#Err"},
    };
    for (const Case &c : cases) {
        // One cell serves all cases; its first text holds the formula and is overwritten on each
        // pass.
        cell->Texts[0] = QString::fromLatin1(c.formula);
        EXPECT_EQ(EvalCellFormulaText(*cell, uint8_t(c.kind), c.digits),
                  QString::fromLatin1(c.value))
            << c.formula;
    }
}
