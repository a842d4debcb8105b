// Reading the files the import takes: CSV text in its encodings and records, and the sheets of
// .xls and .xlsx books made by LibreOffice (tests/sheetgrid/data, made from
// wizard-import.csv and wizard-book.fods with soffice --convert-to).
#include "sheetgrid/ImportFile.h"
#include "ZqTest.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// ZQ_TEST_DATA_DIR has to be a string literal, since it is joined with "/" at compile time inside
// QStringLiteral.
QString Data(const char *name)
{
    return QStringLiteral(ZQ_TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

// The file is closed when f goes out of scope at the return, so the bytes are on disk before the
// caller opens the path. A failed open is recorded by EXPECT_TRUE, but the path is still returned:
// ASSERT_TRUE cannot be used in a function with a return value.
QString Write(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Gives a braced list the type of TImportTable::Rows. The call's parentheses also keep the commas
// of the list from splitting the arguments of EXPECT_EQ.
std::vector<QStringList> Rows(std::initializer_list<QStringList> rows)
{
    return rows;
}

} // namespace

// The last check turns on one byte: ア is 83 41 in CP932, and 83 cannot start a UTF-8 sequence. One
// such byte sends the whole text to CP932, the ASCII "abc," included, where it reads the same.
TEST(ImportFile, CsvTextIsDecodedByItsEncoding)
{
    // ① belongs to CP932 but not to plain Shift_JIS, so a decoder for the narrower set would fail
    // on this text.
    const QString text = QStringLiteral("測点,～①\r\n");
    // All cases hold the same text, so one expected value serves them. The UTF-16 bytes are copied
    // straight from memory, two for each code unit, and so agree with the FF FE mark on a
    // little-endian machine.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"CP932", Cp932Encode(text)},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 with its mark",
         QByteArray("\xFF\xFE") +
             QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeImportText(c.bytes), text) << c.what;
    // Bytes that are no UTF-8 are CP932, even when most of them would pass as UTF-8.
    EXPECT_EQ(DecodeImportText(QByteArray("abc,") + Cp932Encode(QStringLiteral("ア"))),
              QStringLiteral("abc,ア"));
}

TEST(ImportFile, CsvRecordsEndAtLineBreaksOutsideQuotes)
{
    // Records keep their quotes; taking the fields apart is left to a later step. A final line
    // break adds no record, while an empty line before it does: "a\r\n\r\n" gives "a" and an empty
    // one. A doubled quote does not end the quoted part, so the break after "a"" stays in the
    // record. A quote after a comma and a blank still opens a quoted field.
    const struct
    {
        QString text;
        QStringList records;
    } cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\nb\rc"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a\r\n\r\n"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("\"x\r\ny\",z\r\nw"),
         {QStringLiteral("\"x\r\ny\",z"), QStringLiteral("w")}},
        {QStringLiteral("\"a\"\"\r\nb\"\nc"),
         {QStringLiteral("\"a\"\"\r\nb\""), QStringLiteral("c")}},
        // A quote inside an unquoted field opens nothing.
        {QStringLiteral("ab\"c\r\nd"), {QStringLiteral("ab\"c"), QStringLiteral("d")}},
        {QStringLiteral("x, \"q\r\nr\""), {QStringLiteral("x, \"q\r\nr\"")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitCsvRecords(c.text), c.records) << c.text.toStdString();
}

TEST(ImportFile, CsvTableIsAtLeastTwoColumnsWide)
{
    // Empty text is one empty record, which becomes a row without fields; the width still comes
    // out as 2.
    const TImportTable empty = CsvTableOfText(QString());
    EXPECT_EQ(empty.Cols, 2);
    EXPECT_EQ(empty.Rows, Rows({QStringList()}));

    // The width is that of the widest row, here 3 from the second record, because the comma in
    // "c,d" is quoted. Rows are not padded to it: the first and last keep a single field.
    const TImportTable table = CsvTableOfText(QStringLiteral("a\r\nb,\"c,d\",e\r\n\"x\r\ny\"\r\n"));
    EXPECT_EQ(table.Cols, 3);
    EXPECT_EQ(table.Rows, Rows({{QStringLiteral("a")},
                                {QStringLiteral("b"), QStringLiteral("c,d"), QStringLiteral("e")},
                                {QStringLiteral("x\r\ny")}}));
}

TEST(ImportFile, CsvReadingCanBeAborted)
{
    QString text;
    // Each pass adds one record ending in a line break, and the last break adds none, so the total
    // reported to the callback is exactly 5000.
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("%1,x\r\n").arg(i);
    qint64 calls = 0;
    // The callback returns true to go on and false to stop. It answers true for calls 1 and 2 and
    // false for call 3, which must surface as EImportAborted. The text has to be long enough for
    // the reader to report at least three times.
    EXPECT_THROW(CsvTableOfText(text,
                                [&](qint64 done, qint64 total) {
                                    EXPECT_EQ(total, 5000);
                                    EXPECT_LE(done, total);
                                    return ++calls < 3;
                                }),
                 EImportAborted);
    // The count stays at 3 only if the reader does not call back again once it has been refused.
    EXPECT_EQ(calls, 3);
}

// The same list saved as CSV, .xls and .xlsx reads as the same rows.
TEST(ImportFile, CsvAndBooksOfOneListGiveTheSameRows)
{
    // Rows have different lengths: the first has five values, the third three. They are written as
    // the books give them, without empty fields at the end.
    const std::vector<QStringList> expected = Rows({
        {QStringLiteral("測点"), QStringLiteral("単距離"), QStringLiteral("幅員"),
         QStringLiteral("摘要"), QStringLiteral("予備")},
        {QStringLiteral("No.0"), QStringLiteral("0"), QStringLiteral("5.5"),
         QStringLiteral("起点, 舗装")},
        {QStringLiteral("No.1"), QStringLiteral("20"), QStringLiteral("5.75")},
        {QStringLiteral("No.1+5.5"), QStringLiteral("5.5"), QStringLiteral("6"),
         QStringLiteral("\"旧\"道路"), QStringLiteral("x")},
        {QStringLiteral("No.2"), QStringLiteral("14.5"), QStringLiteral("6.25"),
         QStringLiteral("終点")},
    });
    // The CSV keeps its empty trailing fields; the books end each row at its last value.
    const TImportTable csv = ReadCsvTable(Data("wizard-import.csv"));
    EXPECT_EQ(csv.Cols, 5);
    // This has to be an ASSERT, because the loop below indexes csv.Rows by the expected row
    // numbers.
    ASSERT_EQ(csv.Rows.size(), expected.size());
    // QStringList::value gives an empty string past the end, so a CSV row with empty trailing
    // fields equals a shorter expected row. Comparing whole lists would fail there.
    for (size_t r = 0; r < expected.size(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(csv.Rows[r].value(c), expected[r].value(c)) << r << "," << c;
    for (const char *book : {"wizard-import.xls", "wizard-import.xlsx"}) {
        EXPECT_EQ(ReadBookSheetNames(Data(book)), QStringList{QStringLiteral("wizard-import")})
            << book;
        const TImportTable table = ReadBookSheet(Data(book), 0);
        EXPECT_EQ(table.Cols, 5) << book;
        EXPECT_EQ(table.Rows, expected) << book;
    }
}

TEST(ImportFile, BookSheetsGiveDatesNumbersAndGaps)
{
    for (const char *book : {"wizard-book.xls", "wizard-book.xlsx"}) {
        EXPECT_EQ(ReadBookSheetNames(Data(book)),
                  (QStringList{QStringLiteral("表紙"), QStringLiteral("測量日")}))
            << book;
        // Sheets count from 0, so this is the second one. Its empty second row stays in the table
        // as an empty list, which keeps the third row in its place, and the cells before a value
        // come as empty strings.
        const TImportTable table = ReadBookSheet(Data(book), 1);
        EXPECT_EQ(table.Cols, 3) << book;
        EXPECT_EQ(table.Rows, Rows({{QStringLiteral("No.0"), QStringLiteral("2024/04/01"),
                                     QStringLiteral("0.1")},
                                    {},
                                    {QString(), QString(), QStringLiteral("-1234567.25")}}))
            << book;
        EXPECT_EQ(ReadBookSheet(Data(book), 0).Rows, Rows({{QStringLiteral("表紙")}})) << book;
        // The book has sheets 0 and 1, so 2 is the first index past the end.
        EXPECT_THROW(ReadBookSheet(Data(book), 2), EImportFile) << book;
    }
}

// A book as other programs write it: inline strings, formula results, booleans, phonetic
// readings in the shared strings, cells and rows without positions, a workbook under another
// folder named by the package relations, shared strings in their usual place but not related.
TEST(ImportFile, XlsxPartsOtherWritersUse)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("parts"));
    // Part names contain folders, so the parent path is made first. ASSERT_TRUE leaves only this
    // lambda, not the test, when a file cannot be opened. The file closes as the lambda ends,
    // before Pack reads the folder.
    const auto put = [&](const char *name, const QByteArray &xml) {
        const QString path = folder + u'/' + QString::fromUtf8(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    };
    const char *ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // The workbook is found only through this relation: its target is book/main.xml, not the
    // customary xl/workbook.xml.
    put("_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"book/main.xml\"/></Relationships>");
    // The target starts with a slash, so it counts from the package root and not from the folder
    // book. The sheet is tied to it by the Id s9 alone, as the Type is not a standard one.
    put("book/_rels/main.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"s9\" Type=\"ws\" Target=\"/book/sheets/data.xml\"/>"
        "</Relationships>");
    // The relationships namespace is bound to the prefix rel instead of the usual r, so the id
    // attribute must be matched by namespace and not by the text "r:id".
    put("book/main.xml",
        (QByteArray("<workbook ") + ns +
         " xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"集計\" sheetId=\"1\" rel:id=\"s9\"/></sheets></workbook>"));
    // String 0 must come out as 掘削 without the reading held in rPh. String 1 is split into two
    // runs that are joined, and its trailing space counts: "盛" and "土 " give "盛土 ".
    put("book/sharedStrings.xml",
        (QByteArray("<sst ") + ns +
         "><si><t>掘削</t><rPh sb=\"0\" eb=\"2\"><t>クッサク</t></rPh></si>"
         "<si><r><t>盛</t></r><r><t xml:space=\"preserve\">土 </t></r></si></sst>"));
    // Cells without a position follow the one before: the first row fills A1 to C1. Row 3 leaves
    // row 2 empty, B3 leaves A3 empty, and the two cells after it become C3 and D3, which makes
    // the table four columns wide. The formula cell gives its stored result, and the boolean 1
    // gives TRUE.
    put("book/sheets/data.xml",
        (QByteArray("<worksheet ") + ns +
         "><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>法面</t></is></c>"
         "<c t=\"b\"><v>1</v></c></row>"
         "<row r=\"3\"><c r=\"B3\" t=\"str\"><f>A1&amp;\"工\"</f><v>掘削工</v></c>"
         "<c t=\"s\"><v>1</v></c><c t=\"e\"><v>#DIV/0!</v></c></row></sheetData></worksheet>"));
    // The book is written beside the packed folder, not inside it, so the archive cannot take
    // itself in.
    const QString book = dir.filePath(QStringLiteral("他社.xlsx"));
    TArchiver zip;
    ASSERT_EQ(zip.Pack(folder, book), kArcOk);
    EXPECT_EQ(ReadBookSheetNames(book), QStringList{QStringLiteral("集計")});
    const TImportTable table = ReadBookSheet(book, 0);
    EXPECT_EQ(table.Cols, 4);
    EXPECT_EQ(table.Rows,
              Rows({{QStringLiteral("掘削"), QStringLiteral("法面"), QStringLiteral("TRUE")},
                    {},
                    {QString(), QStringLiteral("掘削工"), QStringLiteral("盛土 "),
                     QStringLiteral("#DIV/0!")}}));
}

TEST(ImportFile, UnreadableBooksAreToldByName)
{
    QTemporaryDir dir;
    // These three files exist but are no books: text that is not a zip, 2048 equal bytes without
    // the signature of an .xls file, and an empty file. The loop adds two paths that do not exist,
    // so both formats are tried with a missing file too.
    const QString fakeXlsx = Write(dir, "壊れた.xlsx", "not a zip");
    const QString fakeXls = Write(dir, "壊れた.xls", QByteArray(2048, 'x'));
    const QString noWorkbook = Write(dir, "空.xlsx", QByteArray());
    for (const QString &file :
         {fakeXlsx, fakeXls, noWorkbook, dir.filePath(QStringLiteral("無い.xls")),
          dir.filePath(QStringLiteral("無い.xlsx"))}) {
        // EXPECT_THROW would not give access to the message, so the exception is caught by hand.
        // ADD_FAILURE is reached only when nothing was thrown; an exception of another type
        // escapes and fails the test.
        try {
            ReadBookSheetNames(file);
            ADD_FAILURE() << file.toStdString();
        } catch (const EImportFile &e) {
            EXPECT_TRUE(e.Message().contains(QFileInfo(file).fileName()))
                << e.Message().toStdString();
        }
    }
    EXPECT_THROW(ReadCsvTable(dir.filePath(QStringLiteral("無い.csv"))), EImportFile);
}

TEST(ImportFile, NumberAndDateTexts)
{
    // In binary 0.1 + 0.2 is 0.30000000000000004, so the text must be rounded to fewer digits than
    // a double can show. Exponents carry a sign and at least two digits, as in 1.5E-07.
    const struct
    {
        double value;
        const char *text;
    } numbers[] = {{0, "0"},           {-3, "-3"},
                   {0.1 + 0.2, "0.3"}, {1234567.25, "1234567.25"},
                   {1e20, "1E+20"},    {1.5e-7, "1.5E-07"}};
    for (const auto &n : numbers)
        EXPECT_EQ(BookNumberText(n.value), QString::fromUtf8(n.text)) << n.value;
    // Day numbers start with 1 for 1900/01/01 and count a 29 February 1900 that never was: January
    // is 1 to 31, February 32 to 59, the extra day 60, and so 61 is 1 March. With true the time is
    // added, .75 of a day being 18:00:00; a number below 1 has no date and shows its time alone.
    EXPECT_EQ(BookDateText(45383, false), QStringLiteral("2024/04/01"));
    EXPECT_EQ(BookDateText(1, false), QStringLiteral("1900/01/01"));
    EXPECT_EQ(BookDateText(61, false), QStringLiteral("1900/03/01"));
    EXPECT_EQ(BookDateText(45383.75, true), QStringLiteral("2024/04/01 18:00:00"));
    EXPECT_EQ(BookDateText(0.5, true), QStringLiteral("12:00:00"));
}

TEST(ImportFile, FileTypesAndDialogFilter)
{
    // The extension is compared without regard to case. A name without one falls into the same
    // kind as .txt.
    const struct
    {
        const char *file;
        int kind;
    } cases[] = {{"a.CSV", 2}, {"a.xlsx", 0}, {"a.xlsm", 1}, {"b.XLS", 0},
                 {"c.xml", 3}, {"d.txt", 4},  {"noext", 4}};
    for (const auto &c : cases)
        EXPECT_EQ(ExcelFilterOfFile(QString::fromUtf8(c.file)).Kind, c.kind) << c.file;
    EXPECT_TRUE(IsBookFile(QStringLiteral("x.xlsm")));
    EXPECT_FALSE(IsBookFile(QStringLiteral("x.csv")));
    // Labels and patterns alternate, so index 1 is the first pattern. Eight parts are four pairs,
    // one more than the three numbers passed.
    EXPECT_EQ(ExcelDialogFilter({0, 1, 2}).split(u'|').size(), 8);
    EXPECT_TRUE(ExcelDialogFilter({0, 1, 2}).split(u'|').at(1) == u"*.csv");
}
