// Cell texts by position and name, cell position texts, the names of Excel links, their values
// read from a book, and the variable table imported from a book.
#include "Openpyxl.h"
#include "ZqTest.h"

#include "controls/OleContent.h"
#include "output/XlsCellList.h"
#include "output/XlsLinks.h"
#include "output/XlsObject.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using zq::xlscells::TXlsCell;
using zq::xlscells::TXlsCellList;

namespace {

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// AddCell hands back the record held by the list, which is filled in afterwards. The list knows
// nothing of the name or position when the record is added, so it has to be sorted once all cells
// are in.
void Put(TXlsCellList &list, const char *text, int col, int row)
{
    TXlsCell *cell = list.AddCell(true);
    cell->Text = U(text);
    cell->Col = col;
    cell->Row = row;
}

// After SortByName equal names stand by column and then row, so the three b cells come as (1,2),
// (1,9) and (3,1), whatever order they were added in.
TEST(XlsCellList, NameSearchesFindEveryRecordOfANameInOrder)
{
    TXlsCellList list;
    Put(list, "b", 3, 1);
    Put(list, "a", 2, 5);
    Put(list, "b", 1, 9);
    Put(list, "c", 1, 1);
    Put(list, "b", 1, 2);
    list.SortByName();
    const TXlsCell *first = list.FindFirstName(QStringLiteral("b"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::pair(first->Col, first->Row), std::pair(1, 2));
    // FindNextName takes no name: it goes on from where FindFirstName stopped, so the two must be
    // called in this order on the same list. It answers null once the name changes.
    const TXlsCell *second = list.FindNextName();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::pair(second->Col, second->Row), std::pair(1, 9));
    EXPECT_EQ(list.FindNextName()->Col, 3);
    EXPECT_EQ(list.FindNextName(), nullptr);
    EXPECT_EQ(list.ColumnOfName(QStringLiteral("b"), 3), 3);
    EXPECT_EQ(list.RowOfName(QStringLiteral("b"), 0), 2);
    EXPECT_EQ(list.FindByName(QStringLiteral("b"), 4), nullptr);
    // A name that is not found gives row 0, which can't be a real row as rows count from 1.
    EXPECT_EQ(list.RowOfName(QStringLiteral("x")), 0);
    EXPECT_EQ(list.FindByName(QStringLiteral("B")), nullptr); // case-sensitive
    // Unlike FindByName, the pattern search ignores case: [BC] finds the lower-case b.
    EXPECT_EQ(list.FindByPattern(QStringLiteral("^[BC]$"), 2)->Text, QStringLiteral("b"));
    EXPECT_EQ(list.FindByPattern(QStringLiteral("^[BC]$"), 1)->Col, 1); // list order: b at A2
}

// A failed FindAt leaves the place where the cell belongs, and AddCell(false) inserts there. The
// add must therefore follow its own search directly, before any other search on the list.
TEST(XlsCellList, WriterCacheKeepsPositionOrderByInsertingWhereTheSearchEnded)
{
    TXlsCellList list;
    const std::pair<int, int> writes[] = {{3, 3}, {1, 1}, {2, 7}, {3, 1}, {1, 1}, {2, 2}, {4, 1}};
    for (const auto &[col, row] : writes)
        if (!list.FindAt(col, row, true)) {
            TXlsCell *cell = list.AddCell(false);
            cell->Col = col;
            cell->Row = row;
        }
    // Seven writes give six records, because the second write to (1,1) finds the first.
    ASSERT_EQ(list.Count(), 6);
    for (int i = 1; i < list.Count(); ++i) {
        const TXlsCell *a = list[i - 1], *b = list[i];
        // The strict comparison proves two things at once: the order by column and then row, and
        // that no position is held twice.
        EXPECT_LT(std::pair(a->Col, a->Row), std::pair(b->Col, b->Row)) << i;
    }
    // Asked never to answer nothing, an absent cell gives an empty spare record.
    const TXlsCell *spare = list.FindAt(9, 9, false);
    ASSERT_NE(spare, nullptr);
    EXPECT_TRUE(spare->Text.isEmpty());
    // Sorted by row first, the list begins (1,1), (3,1), (4,1), so index 2 is the last cell of row
    // 1.
    list.SortByRow();
    EXPECT_EQ(std::pair(list[0]->Col, list[0]->Row), std::pair(1, 1));
    EXPECT_EQ(std::pair(list[2]->Col, list[2]->Row), std::pair(4, 1));
}

// Column letters count in base 26 without a zero digit: 28 is 1*26+2, so AB; 52 is 1*26+26, so AZ;
// 702 is 26*26+26, so ZZ. A column of 0 or less gives a whole-row text, and a row of 0 a
// whole-column text.
TEST(XlsLinks, CellPositionTexts)
{
    const struct
    {
        int col, row;
        const char *text;
    } cases[] = {{28, 3, "$AB$3"}, {1, 1, "$A$1"},   {26, 4, "$Z$4"},   {27, 1, "$AA$1"},
                 {52, 2, "$AZ$2"}, {53, 2, "$BA$2"}, {702, 9, "$ZZ$9"}, {0, 5, "$5:$5"},
                 {-1, 7, "$7:$7"}, {2, 0, "$B:$B"}};
    for (const auto &c : cases) {
        EXPECT_EQ(CellPosText(c.col, c.row), U(c.text));
        // Only single cells make the way back. A whole-row text has no column to return, and
        // ParseCellPos answers it with an empty result.
        if (c.col > 0 && c.row > 0) {
            EXPECT_EQ(ParseCellPos(U(c.text)), std::make_pair(c.col, c.row)) << c.text;
        }
    }
    EXPECT_FALSE(ParseCellPos(QStringLiteral("$3:$3")));
}

// A name is refused for one of three reasons: it is empty, it starts with a digit or sign, or it
// is already taken. Width and case are ignored in the last check, and the message quotes the
// stored name rather than the typed one: ＡＢＣ is reported as abc.
TEST(XlsLinks, NameRulesRefuseSignsAndNamesTakenInAnyWidthOrCase)
{
    TLnkCellList links;
    links.AddLink(5, QStringLiteral("abc"), nullptr, {}, QStringLiteral("Sheet1"),
                  QStringLiteral("$A$1"));
    links.AddLink(5, U("幅"), nullptr, {}, QStringLiteral("Sheet1"), QStringLiteral("$A$2"));
    const char *symbol = "数字または記号から始まる変数名は使えません。";
    const struct
    {
        const char *name, *message;
    } cases[] = {{"高さ", ""},
                 {"ｱ1", ""},
                 {"x2", ""},
                 {"", "変数名を指定してください。"},
                 {"　", symbol}, // a full-width blank is no control character
                 {"\t", "変数名を指定してください。"},
                 {"1a", symbol},
                 {" a", symbol},
                 {".a", symbol},
                 {"＋a", symbol},
                 {"（a", symbol},
                 {"\"a", symbol},
                 {"`a", symbol},
                 {"ＡＢＣ", "変数名abcは既に使用されています。"},
                 {"ABC", "変数名abcは既に使用されています。"},
                 {"幅", "変数名幅は既に使用されています。"}};
    for (const auto &c : cases)
        EXPECT_EQ(CheckXlsLinkName(U(c.name), links, nullptr), U(c.message)) << c.name;
    // The link being edited may keep its own name.
    EXPECT_TRUE(CheckXlsLinkName(QStringLiteral("ABC"), links, links[0]).isEmpty());
}

// Within sheet S1 the column counts before the row, so $A$9 comes before $B$1. The two links on
// $B$1 are then ordered by name, a before b, although b was added first.
TEST(XlsLinks, SheetOrderVisitsBySheetThenPositionThenName)
{
    TLnkCellList links;
    links.AddLink(5, QStringLiteral("z"), nullptr, {}, QStringLiteral("S2"),
                  QStringLiteral("$A$1"));
    links.AddLink(5, QStringLiteral("b"), nullptr, {}, QStringLiteral("S1"),
                  QStringLiteral("$B$1"));
    links.AddLink(5, QStringLiteral("a"), nullptr, {}, QStringLiteral("S1"),
                  QStringLiteral("$B$1"));
    links.AddLink(5, QStringLiteral("c"), nullptr, {}, QStringLiteral("S1"),
                  QStringLiteral("$A$9"));
    // The order object only refers to the links, so the list must outlive it.
    TLnkCellLink order(links);
    order.SortBySheet();
    QStringList names;
    for (int i = 0; i < order.Count(); ++i)
        names << order[i]->Name;
    EXPECT_EQ(names, (QStringList{"c", "a", "b", "z"}));
    EXPECT_EQ(links.Count(), 4); // the list itself is neither reordered nor owned
    EXPECT_EQ(links[0]->Name, QStringLiteral("z"));
}

// ---------------------------------------------------------------- books

class XlsBookTest : public ::testing::Test
{
protected:
    // A book written by openpyxl from Python statements on "wb" (one sheet "ws" given).
    QString Book(const char *name, const char *statements)
    {
        const QString file = m_dir.filePath(U(name));
        // The statements are pasted between a fixed opening and a save to the path given as the
        // first argument. The printed JSON tells the caller that the script reached its end.
        const QString program =
            U("import sys, json, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n") +
            U(statements) + U("\nwb.save(sys.argv[1])\nprint(json.dumps({'ok': 1}))\n");
        const QJsonObject answer = zqtest::Python(program, file);
        // EXPECT is used because googletest's ASSERT macros return without a value and can't stand
        // in a function that returns one.
        EXPECT_EQ(answer.value(QStringLiteral("ok")).toInt(), 1)
            << answer.value(QStringLiteral("error")).toString().toStdString();
        return file;
    }
    QString Path(const char *name) { return m_dir.filePath(U(name)); }
    // The folder and the books in it are removed with the fixture, so the files stay readable for
    // the whole test.
    QTemporaryDir m_dir;
};

// The last argument of ReadLinkValues chooses the mode: false keeps only what reads as a number,
// true takes text as well. In both, a link whose cell gives no value is emptied rather than left
// with its old one.
TEST_F(XlsBookTest, LinkValuesFollowTheModeAndEmptyWhatCannotBeRead)
{
    const QString file = Book("values.xlsx", R"(
ws.title = 'データ'
ws['B3'] = 12.5
ws['B4'] = '1,234'
ws['B5'] = 'abc'
ws['B6'] = 'two\nlines'
other = wb.create_sheet('Other')
other['A1'] = 7
)");
    auto book = TLinkBook::FromFile(file);
    // Each mode gets a fresh list, since reading overwrites the values. They start as "old", so a
    // link that was skipped instead of emptied would show up.
    const auto links = [] {
        auto l = std::make_unique<TLnkCellList>();
        const char *rows[][3] = {{"a", "データ", "$B$3"},  {"b", "データ", "$B$4"},
                                 {"c", "データ", "$B$5"},  {"d", "データ", "$B$6"},
                                 {"e", "Other", "$A$1"},   {"f", "  ", "$A$1"},
                                 {"g", "データ", "$3:$3"}, {"h", "データ", "$Z$99"}};
        for (auto &r : rows)
            l->AddLink(5, U(r[0]), nullptr, QStringLiteral("old"), U(r[1]), U(r[2]));
        return l;
    };
    auto numeric = links();
    ReadLinkValues(*book, *numeric, false);
    QStringList got;
    for (const auto &l : *numeric)
        got << l->Value;
    // "1,234" is a text cell that reads as a number and keeps its comma. The last three are empty
    // for different reasons: a blank sheet name, a whole-row position and an empty cell.
    EXPECT_EQ(got, (QStringList{"12.5", "1,234", "", "", "7", "", "", ""}));

    auto text = links();
    ReadLinkValues(*book, *text, true);
    EXPECT_EQ(text->GetItem(2)->Value, QStringLiteral("abc"));
    // The line break inside the cell is dropped without a blank in its place.
    EXPECT_EQ(text->GetItem(3)->Value, QStringLiteral("twolines"));

    TLnkCellList missing;
    missing.AddLink(5, QStringLiteral("x"), nullptr, {}, QStringLiteral("無い"),
                    QStringLiteral("$A$1"));
    // A sheet name that is filled in but not in the book is an error, while the blank one above
    // merely gave an empty value.
    EXPECT_THROW(ReadLinkValues(*book, missing, true), EZQError);
}

// The headings stand in row 2 and the first variable in row 3. Rows 4 to 12 are nine blank rows,
// so row 13 is still read. Rows 15 to 24 are ten, which ends the table before row 25. The
// full-width sheet name is recognised too.
TEST_F(XlsBookTest, VariableTableReadsThroughNineBlankRowsAndEndsAtTheTenth)
{
    const QString file = Book("vars.xlsx", R"(
ws.title = 'Sheet1'
t = wb.create_sheet('ＥＸＣＥＬ変数')
t['C2'] = '変数名'; t['D2'] = 'シート名'; t['E2'] = 'セル位置'
t['C3'] = '幅'; t['D3'] = 'Sheet1'; t['E3'] = '$B$3'
t['C13'] = '高さ'; t['D13'] = 'Sheet1'; t['E13'] = '$B$4'
t['C14'] = '1番'; t['D14'] = 'Sheet1'; t['E14'] = '$B$5'
t['C25'] = '遠い'; t['D25'] = 'Sheet1'; t['E25'] = '$B$6'
)");
    auto book = TLinkBook::FromFile(file);
    TXlsVarTable table;
    ReadVariableTable(*book, table);
    ASSERT_TRUE(table.Found);
    ASSERT_EQ(table.Links.Count(), 2);
    EXPECT_EQ(table.Links[0]->Name, U("幅"));
    EXPECT_EQ(table.Links[1]->Name, U("高さ"));
    EXPECT_EQ(table.Links[1]->SecondText, QStringLiteral("Sheet1"));
    EXPECT_EQ(table.Links[1]->Position, QStringLiteral("$B$4"));
    EXPECT_EQ(table.Links[1]->Kind, 5);
    // A refused name does not end the table. It is collected here, and the message lists it in
    // brackets on a line of its own.
    EXPECT_EQ(table.Refused, QStringList{U("1番")});
    EXPECT_TRUE(table.Duplicate.isEmpty());
    EXPECT_EQ(VariableTableMessage(table),
              U("数字または記号から始まる変数名、空白の変数名は取り込みませんでした。\r\n[1番]"));
}

// Three ways to miss the headings: they start in row 6, just below the searched area; they start
// in column AA, just right of it; or the third one stands a row lower than the other two.
TEST_F(XlsBookTest, VariableTableHeadersOutsideA1ToZ5AreNotFound)
{
    for (const char *cells : {"t['A6'] = '変数名'; t['B6'] = 'シート名'; t['C6'] = 'セル位置'",
                              "t['AA1'] = '変数名'; t['AB1'] = 'シート名'; t['AC1'] = 'セル位置'",
                              "t['A1'] = '変数名'; t['B1'] = 'シート名'; t['C2'] = 'セル位置'"}) {
        const QString file = Book("far.xlsx", (std::string("t = wb.create_sheet('EXCEL変数')\n") +
                                               cells + "\nt['A7'] = 'x'")
                                                  .c_str());
        TXlsVarTable table;
        // The temporary book lives until the end of the full statement, so it is still there while
        // the table is read.
        ReadVariableTable(*TLinkBook::FromFile(file), table);
        EXPECT_FALSE(table.Found) << cells;
    }
}

// ＡＢＣ equals abc once width and case are ignored, so reading stops at row 4. The links before it
// are kept, y in row 5 is not read, and the duplicate is reported as it was typed in the sheet.
TEST_F(XlsBookTest, DuplicateInAnotherWidthEndsTheTableAndIsNamed)
{
    const QString file = Book("dup.xlsx", R"(
t = wb.create_sheet('excel変数')
t['A1'] = '変数名'; t['B1'] = 'シート名'; t['C1'] = 'セル位置'
t['A2'] = 'abc'; t['B2'] = 'Sheet'; t['C2'] = '$A$1'
t['A3'] = 'x'; t['B3'] = 'Sheet'; t['C3'] = '$A$2'
t['A4'] = 'ＡＢＣ'; t['B4'] = 'Sheet'; t['C4'] = '$A$3'
t['A5'] = 'y'; t['B5'] = 'Sheet'; t['C5'] = '$A$4'
)");
    TXlsVarTable table;
    ReadVariableTable(*TLinkBook::FromFile(file), table);
    EXPECT_EQ(table.Links.Count(), 2);
    EXPECT_EQ(table.Duplicate, U("ＡＢＣ"));
    EXPECT_EQ(VariableTableMessage(table),
              U("重複する内容があります、Excel変数表を確認してください。\r\n[ＡＢＣ]"));
}

TEST_F(XlsBookTest, BooksBecomeExcelObjectsAndWhatIsNoBookIsRefusedByName)
{
    // A new book is an .xlsx of one sheet, kept as an Excel object.
    const QByteArray fresh = NewExcelBook();
    EXPECT_EQ(TLinkBook::BookKindOf(fresh), QStringLiteral("xlsx"));
    TOLEContent content;
    // ExcelObjectStream wraps the book bytes into the form SetContent takes. The document inside
    // must come out byte for byte as it went in.
    content.SetContent(ExcelObjectStream(fresh, QStringLiteral("new.xlsx")), 1);
    EXPECT_TRUE(IsExcelObject(content));
    EXPECT_EQ(content.GetObjectFileExt(), QStringLiteral(".xlsx"));
    EXPECT_EQ(content.ObjectInfo().Document, fresh);
    EXPECT_EQ(OpenObjectBook(content, QStringLiteral("new"))->SheetNames(),
              QStringList{QStringLiteral("Sheet1")});

    // The file has the right extension but is plain text, so the refusal must come from looking at
    // its content.
    QFile text(Path("memo.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a book");
    text.close();
    try {
        ExcelObjectStreamFromFile(text.fileName());
        // Reached only if nothing was thrown. Without it the test would pass when the file is
        // accepted.
        ADD_FAILURE() << "a text file was taken as a book";
    } catch (const EImportFile &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("memo.xlsx"))) << e.Message().toStdString();
    }
}

// The table has nine blank rows between rows 2 and 12, so both variables are read. Row 13 holds a
// full-width ｂ, and B in row 14 is its duplicate, which leaves three links.
TEST_F(XlsBookTest, XlsBookConvertedByLibreOfficeImportsItsVariables)
{
    const QString xlsx = Book("conv.xlsx", R"(
ws.title = 'Sheet1'
ws['B3'] = 42
t = wb.create_sheet('EXCEL変数')
t['A1'] = '変数名'; t['B1'] = 'シート名'; t['C1'] = 'セル位置'
t['A2'] = '長さ'; t['B2'] = 'Sheet1'; t['C2'] = '$B$3'
t['A12'] = '幅'; t['B12'] = 'Sheet1'; t['C12'] = '$B$4'
t['A13'] = 'ｂ'; t['B13'] = 'Sheet1'; t['C13'] = '$B$5'
t['A14'] = 'B'; t['B14'] = 'Sheet1'; t['C14'] = '$B$6'
)");
    QProcess soffice;
    // The profile folder of its own keeps this run apart from any LibreOffice the user has open
    // and from its settings.
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=file://") + Path("profile"),
                   QStringLiteral("--convert-to"), QStringLiteral("xls"),
                   QStringLiteral("--outdir"), m_dir.path(), xlsx});
    ASSERT_TRUE(soffice.waitForFinished(180000));
    const QString xls = Path("conv.xls");
    // The output file is checked for because soffice can end without having converted anything. It
    // names the result after the source, so conv.xlsx becomes conv.xls.
    ASSERT_TRUE(QFile::exists(xls)) << soffice.readAllStandardError().toStdString();

    TOLEContent content;
    content.SetContent(ExcelObjectStreamFromFile(xls), 1);
    EXPECT_TRUE(IsExcelObject(content));
    // The book keeps its bytes: the object's storage is the file itself.
    QFile file(xls);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.Storage(), file.readAll());

    auto book = OpenObjectBook(content, QStringLiteral("conv.xls"));
    TXlsVarTable table;
    ReadVariableTable(*book, table);
    ASSERT_EQ(table.Links.Count(), 3);
    EXPECT_EQ(table.Duplicate, QStringLiteral("B"));
    // The imported links can be read at once from the same book: 長さ points to $B$3, where 42 was
    // written before the conversion.
    ReadLinkValues(*book, table.Links, false);
    EXPECT_EQ(table.Links[0]->Value, QStringLiteral("42"));
}

} // namespace

namespace {

// PickCell takes the sheet index from 0 but column and row from 1, so 2, 3 is $B$3 and 28, 3 is
// $AB$3. Its last argument allows text, as in ReadLinkValues.
TEST_F(XlsBookTest, PickedCellShowsItsPositionAndValueAndStoresOnlyWhenValid)
{
    const QString file = Book("pick.xlsx", R"(
ws.title = 'Sheet1'
ws['B3'] = 250
ws['AB3'] = 'text  '
ws['C1'] = '1,000'
)");
    auto book = TLinkBook::FromFile(file);
    const TXlsCellPick b3 = PickCell(*book, 0, 2, 3, false);
    EXPECT_EQ(b3.Sheet, QStringLiteral("Sheet1"));
    EXPECT_EQ(b3.Position, QStringLiteral("$B$3"));
    EXPECT_EQ(b3.Value, QStringLiteral("250"));
    EXPECT_TRUE(b3.Error.isEmpty());
    EXPECT_EQ(PickCell(*book, 0, 3, 1, false).Value, QStringLiteral("1,000"));
    // In number mode a text cell still gives a pick, but one that carries an error. In text mode
    // the same cell is accepted and loses its trailing blanks.
    const TXlsCellPick text = PickCell(*book, 0, 28, 3, false);
    EXPECT_EQ(text.Error, QStringLiteral("値が数値形式ではありません。"));
    EXPECT_EQ(PickCell(*book, 0, 28, 3, true).Value, QStringLiteral("text"));
    EXPECT_EQ(PickCell(*book, 0, 28, 3, true).Position, QStringLiteral("$AB$3"));
    EXPECT_EQ(PickCell(*book, 0, 9, 9, false).Value, QString()); // an empty cell can be linked

    TLnkCellList links;
    // CheckLinkPick looks at both halves. Here the name is good and the pick carries an error; in
    // the next call the pick is good and the name starts with a digit.
    EXPECT_EQ(CheckLinkPick(text, QStringLiteral("t"), links, nullptr),
              QStringLiteral("値取得可能なセルを指定してください。"));
    EXPECT_EQ(CheckLinkPick(b3, QStringLiteral("1t"), links, nullptr),
              QStringLiteral("数字または記号から始まる変数名は使えません。"));
    EXPECT_TRUE(CheckLinkPick(b3, QStringLiteral("t"), links, nullptr).isEmpty());
}

// The old target link is dropped, not merged. The working list holds b before a but the target
// gets them sorted, and b, which had kind 3, arrives as kind 5 with its value unchanged.
TEST(XlsLinks, WriteBackReplacesTheCallersLinksSortedAsKind5)
{
    TLnkCellList working, target;
    target.AddLink(0, QStringLiteral("old"), nullptr, {});
    working.AddLink(3, QStringLiteral("b"), nullptr, QStringLiteral("2"), QStringLiteral("S"),
                    QStringLiteral("$A$2"));
    working.AddLink(5, QStringLiteral("a"), nullptr, QStringLiteral("1"), QStringLiteral("S"),
                    QStringLiteral("$A$1"));
    WriteBackLinks(working, target);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[0]->Name, QStringLiteral("a"));
    EXPECT_EQ(target[1]->Kind, 5);
    EXPECT_EQ(target[1]->Value, QStringLiteral("2"));
}

} // namespace
