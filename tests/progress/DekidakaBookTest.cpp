// The progress-quantity workbooks: the input sheet as written, what reading it back stores and
// refuses, and the report sheets' pages.
#include "DekidakaFixture.h"
#include "OfficePages.h"
#include "output/workbook/XlsOleBook.h"
#include "progress/DekidakaBooks.h"
#include "sheetgrid/ImportFile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace zqtest {

class DekidakaBookTest : public DekidakaSheetTest
{
protected:
    // A book written by Write, changed by Edit as a user would, saved.
    // Version 2003 makes an Excel 97-2003 book.
    QString Book(const std::function<void(TXlsBook &)> &write,
                 const std::function<void(TXlsBook &)> &edit = {}, int version = 2007)
    {
        const QString file =
            dir.filePath(u"book%1.%2"_s.arg(++books).arg(version > 2006 ? u"xlsx" : u"xls"));
        TXlsOleBook book(nullptr);
        const bool suppressed = book.SetWriteSuppressed(false);
        EXPECT_GE(book.CreateBook(file, version, 0), 0);
        book.SelectBook(file);
        write(book);
        if (edit)
            edit(book);
        EXPECT_GE(book.CloseBook(file, true), 0) << book.GetErrorMessage(true).toStdString();
        book.SetWriteSuppressed(suppressed);
        return file;
    }
    QString InputBook(TDekidakaSheet &s, const std::function<void(TXlsBook &)> &edit = {})
    {
        return Book([&](TXlsBook &b) { WriteInputSheet(b, s, nullptr); }, edit);
    }
    static void Put(TXlsBook &b, int col, int row, const QString &text)
    {
        b.GetSheets()->GetCells()->Cells(col, row)->SetText(text);
    }
    static void Put(TXlsBook &b, int col, int row, double value)
    {
        b.GetSheets()->GetCells()->Cells(col, row)->SetDouble(value);
    }
    bool Read(const QString &file, TDekidakaSheet &s)
    {
        TXlsOleBook book(nullptr);
        EXPECT_GE(book.ReadBook(file), 0);
        book.SelectBook(file);
        const bool read = ReadInputSheet(file, book, s);
        book.CloseBook(file, false);
        return read;
    }
    static TBookCells Cells(const QString &file, int sheet = 0)
    {
        return ReadBookSheetCells(file, sheet);
    }
    QString TreeRemark(qint32 no)
    {
        return Stored(WorkTable<TTblTRW>(db), no, {trwTEKIYO}).value(0);
    }

    // A part of an .xlsx package.
    static QString Part(const QString &file, const QString &name)
    {
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-p"_s, file, name});
        EXPECT_TRUE(unzip.waitForFinished(60000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    QTemporaryDir dir;
    int books = 0;
};

// Blocks of three rows from row 6: 改良, 土工, 掘削工, 掘削, then the 内訳 rows 鉄筋 (18), 型枠
// (21) and 雑品 (24).
TEST_P(DekidakaBookTest, InputSheetHoldsOneKeyedBlockPerRow)
{
    SmallDesign();
    auto s = LoadProgress();
    const QString file = InputBook(*s);
    EXPECT_EQ(ReadBookSheetNames(file), QStringList{u"出来高数量入力シート"_s});
    TBookCells c = Cells(file);
    EXPECT_EQ(c[1][2], u"出来高数量入力シート"_s);
    EXPECT_EQ(c[2][2], u"設計書名：%1"_s.arg(s->KojiName));
    EXPECT_EQ(c[5][1], u"コード"_s);
    EXPECT_EQ(c[5][11], u"合計出来高"_s);
    EXPECT_EQ(c[5][13], u"備　考"_s);
    // The key line ties a block to its design row.
    EXPECT_EQ(c[15][1], u"5,4,E5,1234.5678"_s);
    EXPECT_EQ(c[18][1], u"2,5,Z1,12.3456"_s);
    // Names stand in the column of their level; 内訳 rows show 6.
    EXPECT_EQ(c[6][3], u"改良"_s);
    EXPECT_EQ(c[15][6], u"掘削"_s);
    EXPECT_EQ(c[18][2], u"6"_s);
    EXPECT_EQ(c[18][7], u"鉄筋"_s);
    EXPECT_EQ(c[18][9], u"kg"_s);
    // A tree row shows its rounded contract and no total; 内訳 rows their contract and total.
    EXPECT_EQ(c[6][10], u"0"_s);
    EXPECT_EQ(c[6].count(11), 0u);
    EXPECT_EQ(c[18][10], u"12.346"_s);
    EXPECT_EQ(c[21][10], u"40.25"_s);
    EXPECT_EQ(c[24][11], u"0.5"_s);
    EXPECT_EQ(c[18].count(11), 0u);
    // The 細別's remark begins with the caption of its breakdown sheet; an empty one is a blank.
    EXPECT_EQ(c[15][13], u"第１号内訳書\n"_s);
    EXPECT_EQ(c[18][13], u" "_s);
    EXPECT_EQ(c.rbegin()->first, 24);

    // The key column hidden, the heading frozen, the sheet protected with only the 内訳 rows'
    // totals open.
    const QString sheetXml = Part(file, u"xl/worksheets/sheet1.xml"_s);
    EXPECT_TRUE(sheetXml.contains(u"<col min=\"1\" max=\"1\" width=\"0\" hidden=\"1\""_s));
    EXPECT_TRUE(sheetXml.contains(u"topLeftCell=\"A6\""_s));
    // The first name is where typing starts.
    EXPECT_TRUE(
        sheetXml.contains(u"<selection pane=\"bottomLeft\" activeCell=\"C6\" sqref=\"C6\"/>"_s))
        << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(u"<sheetProtection password="_s));
    // A total above the contract is refused while it is typed.
    EXPECT_TRUE(sheetXml.contains(u"<dataValidation type=\"decimal\""_s));
    EXPECT_TRUE(sheetXml.contains(u"sqref=\"K18\""_s));
    EXPECT_TRUE(sheetXml.contains(u"<formula2>$J$18</formula2>"_s));
    EXPECT_TRUE(sheetXml.contains(u"契約高を超えています。"_s));
    EXPECT_TRUE(Part(file, u"xl/styles.xml"_s).contains(u"locked=\"0\""_s));
}

TEST_P(DekidakaBookTest, ReadingBackStoresTheTypedTotalsAndRemarks)
{
    SmallDesign();
    auto s = LoadProgress();
    const QString file = InputBook(*s, [](TXlsBook &b) {
        Put(b, 11, 18, 10.0);
        Put(b, 11, 21, 40.25);
        Put(b, 13, 15, u"第１号内訳書\n掘削の備考"_s);
        Put(b, 13, 21, u"型枠の備考　 "_s);
    });
    MessageScript messages;
    messages->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(Read(file, *s));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].caption, u"確認"_s);
    EXPECT_EQ(
        messages->shown[0].text,
        u"\"%1\" から合計出来高を取り込みます、よろしいですか？"_s.arg(QFileInfo(file).fileName()));
    EXPECT_EQ(StoredDekiField(2), u"10"_s);
    EXPECT_EQ(StoredDekiField(3), u"40.25"_s);
    // The rest of the line stays.
    EXPECT_EQ(StoredDeki(4), u"0.5,keep,this"_s);
    // The caption is not part of the remark; trailing blanks are dropped.
    EXPECT_EQ(TreeRemark(5), u"掘削の備考"_s);
    EXPECT_EQ(Stored(WorkTable<TTblTLW>(db), 3, {tlwTANSLISTTEKIYO}).value(0), u"型枠の備考"_s);
    EXPECT_TRUE(s->Modified);
}

TEST_P(DekidakaBookTest, ReadingBackRefusesASheetThatDoesNotMatchTheDesign)
{
    SmallDesign();
    struct Case
    {
        const char *what;
        std::function<void(TXlsBook &)> edit;
        std::function<void(bool undo)> changeDesign;
        QString caption; // of the one message shown
    };
    const auto typed = [](TXlsBook &b) { Put(b, 11, 18, 10.0); };
    const Case cases[] = {
        {"heading moved to row 7",
         [&](TXlsBook &b) {
             typed(b);
             b.GetSheets()->GetCells()->Range(1, 1, 1, 2)->InsertRows();
         },
         {},
         u"警告"_s},
        {"two blocks with one key",
         [&](TXlsBook &b) {
             typed(b);
             Put(b, 1, 21, u"2,5,Z1,12.3456"_s);
         },
         {},
         u"エラー"_s},
        {"row no longer picked up", typed,
         [&](bool undo) {
             EditRow<TTblTLW>(3, [&](TTblTLW &t) { t.SetSmallint(tlwSENTAKUSIGN, undo ? 1 : 0); });
         },
         u"エラー"_s},
        {"design quantity changed", typed,
         [&](bool undo) {
             EditRow<TTblTLW>(
                 2, [&](TTblTLW &t) { t.SetFloat(tlwTANSLISTNUM1, undo ? 12.3456 : 12.3457); });
         },
         u"エラー"_s},
        {"name changed", typed,
         [&](bool undo) {
             EditRow<TTblTRW>(
                 5, [&](TTblTRW &t) { t.SetString(trwMSYONAME, undo ? u"掘削"_s : u"床掘"_s); });
         },
         u"エラー"_s},
        {"total above the contract", [](TXlsBook &b) { Put(b, 11, 18, 12.347); }, {}, u"エラー"_s},
        {"total not a number", [](TXlsBook &b) { Put(b, 11, 18, u"約10"_s); }, {}, u"エラー"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto s = LoadProgress();
        const QString file = InputBook(*s, c.edit);
        if (c.changeDesign)
            c.changeDesign(false);
        const QString before = StoredDekiField(2);
        MessageScript messages;
        EXPECT_FALSE(Read(file, *s));
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].caption, c.caption);
        EXPECT_EQ(StoredDekiField(2), before);
        EXPECT_FALSE(s->Modified);
        if (c.changeDesign) // the next case starts from the design as it was
            c.changeDesign(true);
    }
}

TEST_P(DekidakaBookTest, AnsweringNoStoresNothing)
{
    SmallDesign();
    auto s = LoadProgress();
    const QString file = InputBook(*s, [](TXlsBook &b) { Put(b, 11, 18, 10.0); });
    const QString before = StoredDekiField(2);
    MessageScript messages;
    messages->answers = {MsgAnswer::No};
    EXPECT_TRUE(Read(file, *s));
    EXPECT_EQ(StoredDekiField(2), before);
    EXPECT_FALSE(s->Modified);
}

// Up to ten blank blocks are read over; a row missing from the sheet keeps its total.
TEST_P(DekidakaBookTest, BlankBlocksEndTheSheetAfterTheTenth)
{
    SmallDesign();
    struct Case
    {
        int blankRows; // inserted before 雑品's block
        double typed;  // its total on the sheet
        QString stored;
    };
    for (const Case &c : {Case{30, 1.0, u"1"_s}, Case{33, 1.5, u"1"_s}}) {
        auto s = LoadProgress();
        const QString file = InputBook(*s, [&](TXlsBook &b) {
            Put(b, 11, 18, c.typed);
            Put(b, 11, 24, c.typed);
            b.GetSheets()->GetCells()->Range(1, 24, 1, 24 + c.blankRows - 1)->InsertRows();
        });
        MessageScript messages;
        messages->answers = {MsgAnswer::Yes};
        EXPECT_TRUE(Read(file, *s)) << c.blankRows;
        EXPECT_EQ(StoredDekiField(2), QString::number(c.typed));
        EXPECT_EQ(StoredDekiField(4), c.stored) << c.blankRows;
    }
}

TEST_P(DekidakaBookTest, ReportHasACostStatementAndABreakdownSheet)
{
    SmallDesign();
    auto s = LoadProgress();
    const QString file = Book([&](TXlsBook &b) { WriteReportSheets(b, *s, nullptr); });
    EXPECT_EQ(ReadBookSheetNames(file), (QStringList{u"請負工事費明細書"_s, u"内訳書"_s}));
    TBookCells cost = Cells(file, 0);
    // One top node: no group number after the title.
    EXPECT_EQ(cost[2][1], u"請負工事費明細書"_s);
    EXPECT_EQ(cost[5][1], u"工種　名称"_s);
    EXPECT_EQ(cost[5][10], u"備　考"_s);
    // Tree rows only, the quantity in the third line; the 細別 names its breakdown sheet.
    EXPECT_EQ(cost[6][1], u"改良"_s);
    EXPECT_EQ(cost[15][1], u"掘削"_s);
    EXPECT_EQ(cost[15][3], QString());
    EXPECT_EQ(cost[15][4], u"m3"_s);
    EXPECT_EQ(cost[17][5], u"1234.5678"_s);
    EXPECT_EQ(cost[15][10], u"第１号内訳書\n"_s);
    EXPECT_EQ(cost.rbegin()->first, 17); // the page ends with empty blocks

    TBookCells uchi = Cells(file, 1);
    EXPECT_EQ(uchi[2][1], u"内訳書"_s);
    EXPECT_EQ(uchi[3][1], u"第１号内訳書"_s);
    EXPECT_EQ(uchi[3][2], u"掘削"_s);
    EXPECT_EQ(uchi[4][1], u"名称"_s);
    EXPECT_EQ(uchi[5][1], u"鉄筋"_s);
    EXPECT_EQ(uchi[5][5], u"12.346"_s);
    EXPECT_EQ(uchi[6].count(5), 0u); // no total yet
    EXPECT_EQ(uchi[11][1], u"雑品"_s);
    // 式 takes whole numbers: the total is rounded up.
    EXPECT_EQ(uchi[12][5], u"1"_s);
    EXPECT_EQ(uchi[14][1], u"合　計"_s);
    // Three 内訳 rows, the total and three empty blocks fill the page; the note ends it.
    EXPECT_EQ(uchi[26][1], u"上段から　契約高／合計出来高／差引残"_s);
    EXPECT_EQ(uchi.rbegin()->first, 26);
    // Only 合計出来高 of the note is bold.
    const QString strings = Part(file, u"xl/sharedStrings.xml"_s);
    QStringList runs;
    static const QRegularExpression run(u"<r><rPr>(.*?)</rPr><t>(.*?)</t></r>"_s);
    for (const QRegularExpressionMatch &m : run.globalMatch(strings))
        runs << (m.captured(1).contains(u"<b/>"_s) ? u"太字:"_s : QString()) + m.captured(2);
    EXPECT_EQ(runs, (QStringList{u"上段から　契約高／"_s, u"太字:合計出来高"_s, u"／差引残"_s}))
        << strings.toStdString();
}

TEST_P(DekidakaBookTest, CostStatementPagesHoldTenBlocks)
{
    TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
    for (int i = 0; i < 22; ++i)
        Node(l3, 10 + i, 4, u"細別%1"_s.arg(i + 1), i + 1);
    auto s = LoadProgress();
    ASSERT_EQ(s->Rows().size(), 25u);
    const QString file = Book([&](TXlsBook &b) { WriteReportSheets(b, *s, nullptr); });
    TBookCells cost = Cells(file, 0);
    // Heading 5 rows, ten blocks of three and the footer row: 36 rows a page.
    QList<int> titles;
    for (const auto &[row, cols] : cost)
        if (cols.count(1) && cols.at(1) == u"請負工事費明細書"_s)
            titles << row;
    EXPECT_EQ(titles, (QList<int>{2, 38, 74}));
    EXPECT_EQ(cost[36 + 6][1], u"細別8"_s);       // the 11th block opens page 2
    EXPECT_EQ(cost[72 + 6 + 12][1], u"細別22"_s); // the last of five on page 3
    EXPECT_EQ(cost.rbegin()->first, 72 + 6 + 14);
}

// Each page the writer lays out prints as one page: the page set-up lowers the zoom where the
// heights the report gives its rows would run the last rows onto a page of their own.
TEST_P(DekidakaBookTest, ReportPagesPrintAsOnePageEach)
{
    SmallDesign();
    TVstNode *l3 = Node(Node(Node(root, 20, 1, u"舗装"_s), 21, 2, u"舗装工"_s), 22, 3, u"表層工"_s);
    for (int i = 0; i < 12; ++i)
        Node(l3, 30 + i, 4, u"表層%1"_s.arg(i + 1), i + 1);
    auto s = LoadProgress();
    const QString file = Book([&](TXlsBook &b) { WriteReportSheets(b, *s, nullptr); });
    int pages = 0;
    for (int sheet : {0, 1})
        for (const auto &[row, cols] : Cells(file, sheet))
            if (cols.count(1) && (cols.at(1).startsWith(u"請負工事費明細書"_s) ||
                                  cols.at(1).startsWith(u"内訳書"_s)))
                ++pages;
    ASSERT_EQ(pages, 3);
    // A4 landscape less 15 mm and 10 mm is 524.4 pt high. A cost page is 573 pt (five rows of
    // 15 pt, the 18 pt title, 30 rows of 16 pt), a breakdown page 554.25 pt (8 pt as the whole
    // pixels make it 8.25 pt, 18, 36 and 15 pt of head, 21 rows of 22 pt, the 15 pt note).
    for (const auto &[sheet, scale] : {std::pair{1, 91}, {2, 94}}) {
        const QString xml = Part(file, u"xl/worksheets/sheet%1.xml"_s.arg(sheet));
        EXPECT_TRUE(xml.contains(u"<pageSetup paperSize=\"9\" scale=\"%1\" "
                                 u"orientation=\"landscape\"/>"_s.arg(scale)))
            << sheet << xml.mid(xml.indexOf(u"<pageSetup"_s), 80).toStdString();
        EXPECT_TRUE(xml.contains(u"<pageMargins left=\"0.5905511811023623\" "
                                 u"right=\"0.3937007874015748\" top=\"0.5905511811023623\" "
                                 u"bottom=\"0.3937007874015748\" header=\"0.5118110236220472\" "
                                 u"footer=\"0.3149606299212598\"/>"_s))
            << sheet;
    }
    EXPECT_EQ(OfficePrintedPages(file, dir.path()), pages);
    // LibreOffice lays the rows of an Excel 97-2003 book out at their exact heights.
    const QString xls = Book([&](TXlsBook &b) { WriteReportSheets(b, *s, nullptr); }, {}, 2003);
    EXPECT_EQ(OfficePrintedPages(xls, dir.path()), pages);
}

ZQ_DB_TEST_SUITE(DekidakaBookTest);

} // namespace zqtest
