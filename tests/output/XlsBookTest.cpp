// The workbook interface: A1 references against openpyxl, header texts, sheet names, the
// abstract class and the codes each back end answers.
#include "output/workbook/XlsBook.h"
#include "ZqTest.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Literals in this source are UTF-8. Japanese texts must go through fromUtf8, since fromLatin1
// would turn each byte into a character of its own.
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Column letters of 1 to 20 000 as openpyxl writes them; empty where it refuses the number.
QStringList OpenpyxlLetters()
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
from openpyxl.utils.cell import get_column_letter
for i in range(1, 20001):
    try:
        print(get_column_letter(i))
    except ValueError:
        print('')
)")});
    // An empty list stands for a Python that did not start, ran longer than two minutes or ended
    // with an error, for example because openpyxl cannot be imported. The caller then stops at its
    // size check instead of comparing nothing.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {};
    QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(u'\n');
    // The output ends with a line break, so splitting 20000 lines gives 20001 parts, the last one
    // empty. Just that one is dropped; the blank lines for numbers openpyxl refuses must stay,
    // because the position in the list is the column number less 1.
    lines.removeLast();
    return lines;
}

// Checks the letters in two ways: back through XlsColumnNumber for all 20000 columns, and against
// openpyxl as far as its own range goes.
TEST(XlsReferences, ColumnLettersAgreeWithOpenpyxl)
{
    const QStringList expected = OpenpyxlLetters();
    ASSERT_EQ(expected.size(), 20000) << "openpyxl under /usr/bin/python3 is needed";
    int compared = 0;
    for (int col = 1; col <= 20000; ++col) {
        const QString letters = XlsColumnLetters(col);
        ASSERT_EQ(XlsColumnNumber(letters), col) << letters.toStdString();
        // Lower case must be read like upper case, and the "$7" after the letters must not disturb
        // the column.
        ASSERT_EQ(XlsColumnNumber(letters.toLower() + QStringLiteral("$7")), col);
        if (expected[col - 1].isEmpty())
            continue; // beyond the columns openpyxl knows
        ASSERT_EQ(letters, expected[col - 1]) << col;
        ++compared;
    }
    // Three letters reach ZZZ, which is 26 + 676 + 17576 = 18278. The exact count shows that
    // openpyxl answered for that whole range, so the comparison was not skipped by accident.
    // Column 18279 is then the first with four letters.
    EXPECT_EQ(compared, 18278);
    EXPECT_EQ(XlsColumnLetters(18279), QStringLiteral("AAAA"));
    // Columns count from 1; 0 and negative numbers give an empty text, not an error.
    EXPECT_EQ(XlsColumnLetters(0), QString());
    EXPECT_EQ(XlsColumnLetters(-3), QString());
}

TEST(XlsReferences, CellReferencesAndTheirParts)
{
    // Dollar signs and lower case are accepted: a is 1 and b is 2, so "ab" is 1 * 26 + 2 = 28.
    EXPECT_EQ(XlsColumnNumber(QStringLiteral("$ab$12")), 28);
    EXPECT_EQ(XlsRowNumber(QStringLiteral("$ab$12")), 12);
    // Full-width letters and digits, as a Japanese input method types them, count like the plain
    // ones.
    EXPECT_EQ(XlsColumnNumber(U("ＡＢ１２")), 28);
    EXPECT_EQ(XlsRowNumber(U("ＡＢ１２")), 12);
    // A part that the reference lacks is answered as 0, the same value that XlsCellRef takes below
    // for a part to leave out.
    EXPECT_EQ(XlsRowNumber(QStringLiteral("AB")), 0);
    EXPECT_EQ(XlsColumnNumber(QStringLiteral("12")), 0);

    struct Case
    {
        int col, row;
        const char *relative, *absolute;
    };
    // A column or row of 0 leaves its part out together with its dollar sign, and both at 0 give
    // an empty text. Column 703 is the first with three letters, as one and two letters cover 26 +
    // 676 = 702.
    const Case cases[] = {
        {3, 5, "C5", "$C$5"}, {0, 5, "5", "$5"},    {3, 0, "C", "$C"},
        {0, 0, "", ""},       {2, 3, "B3", "$B$3"}, {703, 1048576, "AAA1048576", "$AAA$1048576"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(XlsCellRef(c.col, c.row), QString::fromLatin1(c.relative));
        EXPECT_EQ(XlsCellRefAbs(c.col, c.row), QString::fromLatin1(c.absolute));
    }
    EXPECT_EQ(XlsRowText(0), QString());
    EXPECT_EQ(XlsRowText(42), QStringLiteral("42"));
}

TEST(XlsReferences, RangeTextsGiveFourParts)
{
    struct Case
    {
        const char *text;
        TGridRect rect;
    };
    // The parts are left, top, right and bottom, with -1 for what the text does not say. "B3"
    // therefore has no right or bottom, "B:D" has no rows and "3:5" no columns. In "$C$4:$AA$30"
    // AA is 26 + 1 = 27. A third reference, as in "a1:b2:c3", is ignored.
    const Case cases[] = {
        {"A1:B2", {1, 1, 2, 2}},    {"", {-1, -1, -1, -1}},  {"B3", {2, 3, -1, -1}},
        {"B:D", {2, -1, 4, -1}},    {"3:5", {-1, 3, -1, 5}}, {"$C$4:$AA$30", {3, 4, 27, 30}},
        {"a1:b2:c3", {1, 1, 2, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseRangeRef(QString::fromLatin1(c.text)), c.rect) << c.text;
}

TEST(XlsReferences, HeaderTextsThatBeginWithADigitGetABlank)
{
    // In Excel's header codes digits after "&" set the font size, so a text that starts with a
    // digit could run into a code before it; the blank keeps them apart. Digits further inside the
    // text need none.
    EXPECT_EQ(EscapeHeaderText(QStringLiteral("1工区")), U(" 1工区"));
    EXPECT_EQ(EscapeHeaderText(U("数量計算書")), U("数量計算書"));
    EXPECT_EQ(EscapeHeaderText(QStringLiteral("Abc 12")), QStringLiteral("Abc 12"));
    EXPECT_EQ(EscapeHeaderText(QString()), QString());
}

// What a spreadsheet refuses as a sheet name.
bool Refused(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/?*[]:");
    // The apostrophe is refused at both ends only; inside a name it is allowed, so the loop below
    // does not look for it.
    if (name.isEmpty() || name.size() > 31 || name.startsWith(u'\'') || name.endsWith(u'\''))
        return true;
    for (const QChar c : name)
        if (forbidden.contains(c))
            return true;
    return false;
}

TEST(XlsSheetNames, NamesAreCutToThirtyOneCharactersWithoutRefusedCharacters)
{
    // The limit of 31 holds for name and suffix together, and the name gives way: the two
    // characters of "(2" leave 29 of the forty.
    const QString forty = QString(40, u'数');
    EXPECT_EQ(MakeSheetName(forty, QStringLiteral("(2")),
              QString(29, u'数') + QStringLiteral("(2"));
    EXPECT_EQ(MakeSheetName(forty, QString()), QString(31, u'数'));
    // A refused character becomes a blank, so the parts around it stay apart. At the ends such
    // blanks are trimmed, which is why the next line leaves just "x"; there the full-width forms
    // are treated like the plain ones.
    EXPECT_EQ(MakeSheetName(QStringLiteral("a/b:c"), QString()), QStringLiteral("a b c"));
    EXPECT_EQ(MakeSheetName(U("￥／？＊［］：x\\/?*[]:"), QString()), QStringLiteral("x"));
    // The ideographic space and the plain blank are trimmed before the suffix is added, so no gap
    // is left in front of "-1".
    EXPECT_EQ(MakeSheetName(U("　土工 "), QStringLiteral("-1")), U("土工-1"));
    // A trailing apostrophe keeps a blank after it.
    EXPECT_EQ(MakeSheetName(QStringLiteral("abc'"), QString()), QStringLiteral("abc' "));
    EXPECT_EQ(MakeSheetName(U("abc＇"), QString()), U("abc＇ "));
    // With a suffix the apostrophe is no longer the last character, so no blank is added.
    EXPECT_EQ(MakeSheetName(QStringLiteral("abc'"), QStringLiteral("1")), QStringLiteral("abc'1"));
}

TEST(XlsSheetNames, NoNameIsOneASpreadsheetRefuses)
{
    // When nothing usable remains, whether the text was empty, blank or made up of refused
    // characters, the name falls back to a fixed one.
    EXPECT_EQ(MakeSheetName(QString(), QString()), U("計算書"));
    EXPECT_EQ(MakeSheetName(U("　/ :"), QString()), U("計算書"));
    EXPECT_EQ(MakeSheetName(QStringLiteral("'abc"), QString()), QStringLiteral("abc"));
    EXPECT_EQ(MakeSheetName(QStringLiteral("''"), QString()), U("計算書"));
    // Texts that bring an apostrophe to an awkward place. In the first the apostrophe is character
    // 31 and becomes the last one once the text is cut; in the last, two of them stand at
    // characters 30 and 31.
    const QStringList texts = {QString(30, u'x') + QStringLiteral("'yz"), QStringLiteral("' ' '"),
                               QString(31, u'\''), QStringLiteral("[]"),
                               QString(29, u'a') + QStringLiteral("''b")};
    // The suffixes move the place of the cut, and the suffix "'" itself ends in a character that
    // may not stand last.
    for (const QString &text : texts)
        for (const QString &suffix : {QString(), QStringLiteral("'"), QStringLiteral("(3)")})
            EXPECT_FALSE(Refused(MakeSheetName(text, suffix)))
                << text.toStdString() << " + " << suffix.toStdString() << " -> "
                << MakeSheetName(text, suffix).toStdString();
}

// The base class can be used as it is: calls on it answer -1, null, false or an empty text instead
// of failing, so callers need no test for the kind of back end first.
TEST(XlsAbstractBook, AnswersNothingAndKindFour)
{
    TXlsBook book(nullptr);
    EXPECT_EQ(book.GetKind(), xkAbstract);
    EXPECT_EQ(book.AddBookInfo(), -1);
    EXPECT_EQ(book.GetBookInfo(0), nullptr);
    EXPECT_EQ(book.SelectBook(QStringLiteral("a.xls")), nullptr);
    EXPECT_EQ(book.GetSheets(), nullptr);
    EXPECT_EQ(book.IndexOfBook(QStringLiteral("a.xls")), -1);
    EXPECT_EQ(book.CreateBook(QStringLiteral("a.xls"), 2003, 0), -1);
    EXPECT_EQ(book.ReadBook(QStringLiteral("a.xls")), -1);
    EXPECT_EQ(book.OpenBook(QStringLiteral("a.xls"), QStringLiteral("b.xls")), -1);
    EXPECT_EQ(book.CloseBook(QStringLiteral("a.xls"), true), -1);
    EXPECT_EQ(book.CloseAllBooks(false), -1);
    EXPECT_EQ(book.SaveBook(QStringLiteral("a.xls")), -1);
    // The base class keeps no switch: after true was set, the second call still answers false as
    // the previous value.
    EXPECT_FALSE(book.SetWriteSuppressed(true));
    EXPECT_FALSE(book.SetWriteSuppressed(false));
    EXPECT_EQ(book.GetErrorNo(), 0);
    EXPECT_EQ(book.GetErrorMessage(true), QString());
    EXPECT_EQ(book.GetExcelVersion(), 0);
    EXPECT_EQ(book.GetFileExt(0), QString());

    TXlsSheet sheets(&book);
    EXPECT_EQ(sheets.AddSheetInfo(), -1);
    EXPECT_EQ(sheets.SelectSheet(QStringLiteral("x")), nullptr);
    EXPECT_FALSE(sheets.AddSheet(QStringLiteral("x"), 0));
    EXPECT_EQ(sheets.DeleteSheet(QStringLiteral("x")), -1);
    EXPECT_EQ(sheets.IndexOfSheet(QStringLiteral("x")), -1);
    EXPECT_EQ(sheets.SheetNameAt(0), QString());
    // The cell collection itself exists, so a chain through GetCells() does not meet a null
    // pointer there; the null comes one step later, from Cells and Range.
    ASSERT_NE(sheets.GetCells(), nullptr);
    EXPECT_EQ(sheets.GetCells()->Cells(1, 1), nullptr);
    EXPECT_EQ(sheets.GetCells()->Range(1, 1, 2, 2), nullptr);
    EXPECT_EQ(sheets.GetCells()->RangeByRef(QStringLiteral("A1")), nullptr);
    // The abstract method objects take every call and change nothing.
    TXlsSheetMethod *sheet = sheets.Method();
    sheet->SetName(QStringLiteral("x"));
    sheet->PageSetup(9, 100, 2, 5, 5);
    sheet->SetMargins({1, 2, 3});
    EXPECT_EQ(sheet->UngroupObject(), QVariant(0));
    EXPECT_EQ(sheet->GetSheetRecord(), nullptr);
    // Built directly on the collection, because Cells(1, 1) above answered null and gives no
    // method object to test.
    TXlsCellMethod cell(sheets.GetCells());
    cell.SetText(QStringLiteral("x"));
    cell.SetBox(0, 0x01000000, -1);
    EXPECT_EQ(cell.GetDataType(), -1);
    EXPECT_EQ(cell.GetDouble(), 0);
    EXPECT_FALSE(cell.GetValue().isValid());
}

// Versions and colours have real values in the base class. The other codes tried here answer a
// valid 0, which differs from the invalid QVariant that XlsCodeOf gives for a code a back end does
// not have.
TEST(XlsCodes, TheAbstractClassAnswersVersionsAndColoursOnly)
{
    TXlsBook book(nullptr);
    EXPECT_EQ(book.XlVer95().toInt(), 95);
    EXPECT_EQ(book.XlVer2010().toInt(), 2010);
    EXPECT_EQ(book.ColorWhite().toInt(), 39);
    EXPECT_EQ(book.ColorChart32().toInt(), 55);
    EXPECT_EQ(book.ColorAutomatic().toInt(), 0);
    for (TXlsCode code : {TXlsCode::FontStyleBold, TXlsCode::LineThin, TXlsCode::PageBreakManual,
                          TXlsCode::Pattern18, TXlsCode::HAlignRight, TXlsCode::VAlignBottom,
                          TXlsCode::PaperA3, TXlsCode::OrientPortrait, TXlsCode::LibCodeE11}) {
        const QVariant v = book.Code(code);
        EXPECT_TRUE(v.isValid()) << int(code);
        EXPECT_EQ(v.toInt(), 0) << int(code);
    }
}

TEST(XlsCodes, EachBackEndAnswersItsOwnCodes)
{
    struct Case
    {
        TXlsCode code;
        // An empty optional means that the back end has no such code, and XlsCodeOf must then
        // answer an invalid QVariant.
        std::optional<int> xls, xlsx, ole, print;
    };
    const Case cases[] = {
        {TXlsCode::ColorAutomatic, 0, int(0x80000000u), -4105, 0},
        {TXlsCode::ColorPaleBlue, 37, 37, 37, 37},
        {TXlsCode::FontStyleSubscript, 16, 16, 16, 16},
        {TXlsCode::UnderlineDouble, 2, 2, 2, 2},
        {TXlsCode::LineDouble, 0x06000000, 0x06000000, 0x06000000, 0x06000000},
        {TXlsCode::LineSlantDashDot, 0x0D000000, 0x0D000000, 0x0D000000, 0x0D000000},
        {TXlsCode::PageBreakManual, 1, 1, -4135, -4135},
        {TXlsCode::PageOrderDownThenOver, 0, 0, 1, 1},
        {TXlsCode::PageOrderOverThenDown, 1, 1, 2, 2},
        {TXlsCode::Pattern18, 0x12000000, 0x12000000, 0x12000000, 0x12000000},
        {TXlsCode::HAlignGeneral, 20, 20, 1, 20},
        {TXlsCode::HAlignRight, 23, 23, -4152, 23},
        {TXlsCode::HAlignCenterEx, 22, 22, -4108, 522},
        {TXlsCode::HAlignDistributed, 27, 27, -4117, 27},
        {TXlsCode::VAlignTop, 0, 1, -4160, 0},
        {TXlsCode::VAlignDistributed, 4, 5, -4117, 4},
        {TXlsCode::PaperB5, 13, 13, 13, 13},
        {TXlsCode::OrientLandscape, 0, 0, 0, 0},
        {TXlsCode::LibCodeA6, 5, 5, std::nullopt, std::nullopt},
        {TXlsCode::LibCodeB5, 1, 1, std::nullopt, std::nullopt},
        {TXlsCode::LibCodeC5, 2, 0, std::nullopt, std::nullopt},
        {TXlsCode::LibCodeC17, 9, 0, std::nullopt, std::nullopt},
        {TXlsCode::LibCodeD7, 7, 7, std::nullopt, std::nullopt},
        {TXlsCode::LibCodeE11, 100, 100, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The position in this array is the kind passed to XlsCodeOf, so the order of the four
        // must follow the numbers of the kinds.
        const std::optional<int> expected[] = {c.xls, c.xlsx, c.ole, c.print};
        for (int kind = 0; kind < 4; ++kind) {
            const QVariant v = XlsCodeOf(kind, c.code);
            const std::optional<int> want = expected[kind];
            EXPECT_EQ(v.isValid(), want.has_value()) << int(c.code) << " kind " << kind;
            // An invalid QVariant converts to 0, which is what value_or(0) gives for a missing
            // code. The check of isValid above is what tells a missing code from a true 0.
            EXPECT_EQ(v.toInt(), want.value_or(0)) << int(c.code) << " kind " << kind;
        }
    }
}

TEST(XlsCodes, FileExtensionsOfTheFileBackEnds)
{
    const QStringList xls = {".xls", ".xls", ".csv", ".xml", ".*"};
    const QStringList xlsx = {".xlsx", ".xlsm", ".csv", ".xml", ".*"};
    // The index picks the kind of file: 0 is the plain workbook, 1 differs for .xlsx alone, 2 to 4
    // are the same for both. Back ends that are not of one file format, and indexes outside 0 to
    // 4, answer an empty text.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(XlsFileExtOf(xkXls, i), xls[i]);
        EXPECT_EQ(XlsFileExtOf(xkXlsx, i), xlsx[i]);
        EXPECT_EQ(XlsFileExtOf(xkAuto, i), QString());
        EXPECT_EQ(XlsFileExtOf(xkPrint, i), QString());
    }
    EXPECT_EQ(XlsFileExtOf(xkXls, 5), QString());
    EXPECT_EQ(XlsFileExtOf(xkXlsx, -1), QString());
}

// A back end of some kind that keeps the switch as the file writers do.
class TSwitchBook : public TXlsBook
{
public:
    explicit TSwitchBook(int kind)
        : TXlsBook(nullptr)
        , m_kind(kind)
    {
    }
    int GetKind() const override { return m_kind; }
    // Answers the value from before the call. The state is looked up by the kind alone, so it
    // lives outside the object and outlasts it.
    bool SetWriteSuppressed(bool value) override { return SwapWriteSuppressed(m_kind, value); }
    bool Suppressed() const { return WriteSuppressed(m_kind); }

private:
    int m_kind;
};

TEST(XlsWriteSuppression, OneSwitchPerBackEndSharedByItsBooks)
{
    // Two books of one kind and one of another: the pair shows that the switch is shared, the
    // third that it stops at the kind.
    TSwitchBook xls1(xkXls), xls2(xkXls), xlsx(xkXlsx);
    // Answers false only while the switch for .xls is still off, so a test that turns it on in the
    // same process has to turn it off again, as this one does below.
    EXPECT_FALSE(xls1.SetWriteSuppressed(true));
    EXPECT_TRUE(xls2.Suppressed());
    EXPECT_FALSE(xlsx.Suppressed());
    // The caller restores what it found.
    const bool previous = xls2.SetWriteSuppressed(false);
    EXPECT_TRUE(previous);
    EXPECT_FALSE(xls1.Suppressed());
}

} // namespace
