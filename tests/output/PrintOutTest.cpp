// A fixture sheet of a grid editor written by the sheet print-out into the print book: pages of
// header rows, body rows and foot rows of page subtotals and totals, memo lines, repeated
// column blocks, centre lines and formulas that the print book evaluates to the editor's values.
#include "Openpyxl.h"
#include "PrintOutFixture.h"
#include "PrinterFixture.h"
#include "output/PdfBook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zq;

namespace {

using namespace zq::test;

const bool kNoPrinters = (zqtest::NoCupsServer(), true);

TEST_F(PrintOutTest, PagesRepeatTheHeadersAndCloseWithTheirSubtotals)
{
    FillRows(7);
    SumFoot();
    Print();

    // Three pages of 3, 3 and 1 rows, the last filled with empty rows: the heading on top of
    // each, 小計 under each; the 合計 row holds its text and sums on the last page only.
    const std::vector<int> heads = RowsOf(U("名称"));
    const std::vector<int> subtotals = RowsOf(U("小計"));
    const std::vector<int> totals = RowsOf(U("合計"));
    ASSERT_EQ(heads.size(), 3u);
    ASSERT_EQ(subtotals.size(), 3u);
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(heads, (std::vector<int>{1, 8, 15}));
    EXPECT_EQ(subtotals, (std::vector<int>{5, 12, 19}));
    EXPECT_EQ(totals[0], 20);
    // A spacer row of 4 points after the foot, then the break to the next page.
    EXPECT_EQ(BreakRows(), (std::vector<int>{8, 15, 22}));
    for (int spacer : {7, 14, 21})
        EXPECT_DOUBLE_EQ(double(output->GetRowRecord(spacer, 0)->Size), 4.0) << spacer;

    // Page sums of 1.5+2.5+3.5, 4.5+5.5+6.5 and 7.5; their doubles through the formulas.
    const double pageSums[] = {7.5, 16.5, 7.5};
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_DOUBLE_EQ(double(Number(cQty, subtotals[p])), pageSums[p]) << p;
        EXPECT_DOUBLE_EQ(double(Number(cDouble, subtotals[p])), 2 * pageSums[p]) << p;
    }
    EXPECT_DOUBLE_EQ(double(Number(cQty, totals[0])), 31.5);
    EXPECT_DOUBLE_EQ(double(Number(cDouble, totals[0])), 63.0);
    EXPECT_TRUE(Text(cQty, subtotals[0] + 1).isEmpty());

    // Every formula cell shows what the editor shows.
    int rowsSeen = 0;
    for (int r = 1; r <= output->GetRowCount(); ++r) {
        const QString name = Text(cName, r);
        if (!name.startsWith(U("掘削")))
            continue;
        const int source = 1 + name.mid(2).toInt();
        EXPECT_EQ(Shown(cDouble, r), body->GetCell(cDouble, source, 2)->DisplayText(0).trimmed())
            << name.toStdString();
        EXPECT_TRUE(output->GetCell(cDouble, r, 2)->HasFormula(0)) << name.toStdString();
        ++rowsSeen;
    }
    EXPECT_EQ(rowsSeen, 7);
    // The page count a page-count run stores is the pages the book prints.
    EXPECT_EQ(CountPrintPages({ctrl->PrnBook().BookAt(0)->GridBook.get()}).PageCount, 3);
}

TEST_F(PrintOutTest, AColumnTotalInsideTheBodySumsTheRowsSinceTheLastAcrossPages)
{
    FillRows(7);
    SumFoot();
    // Row 6 (the fifth body row) totals the quantities above it.
    TCellObj *total = body->CellForWrite(cQty, 6);
    total->ValueKind = CellCode::VkColumnTotal;
    body->SetEntryText(cName, 6, U("計"), true);
    body->SetEntryText(cQty, 6, QStringLiteral("0"), false);
    Print();

    const std::vector<int> sums = RowsOf(U("計"));
    ASSERT_EQ(sums.size(), 1u);
    // 1.5 + 2.5 + 3.5 on page 1 and 4.5 on page 2.
    EXPECT_DOUBLE_EQ(double(Number(cQty, sums[0])), 12.0);
    // The page subtotal leaves the column total out.
    const std::vector<int> subtotals = RowsOf(U("小計"));
    ASSERT_EQ(subtotals.size(), 3u);
    EXPECT_DOUBLE_EQ(double(Number(cQty, subtotals[1])), 4.5 + 6.5);
}

TEST_F(PrintOutTest, ASheetWithoutPagingHasNoFootRowsFramesOrBreaks)
{
    FillRows(7);
    SumFoot();
    body->ReportForm = 1;
    Print();
    EXPECT_EQ(RowsOf(U("名称")).size(), 1u);
    EXPECT_TRUE(RowsOf(U("小計")).empty());
    EXPECT_TRUE(BreakRows().empty());
    EXPECT_EQ(Text(cName, 8), U("掘削7"));
}

TEST_F(PrintOutTest, MemoCellsTakeALineOfTheirOwnAndSplitTheRowHeight)
{
    body->Options |= tsMemoProc;
    TCellObj *def = body->GetColRecord(cQty, 1)->DefCell.get();
    def->MemoInput = CellCode::MiAbove;
    FillRows(2);
    body->GetRowRecord(2, 1)->Size = 30;
    body->SetCellValue(cQty, 2, false, false, QStringLiteral("12.5"), 1);
    Print();

    // Heading on row 1, then two output lines per body row: memo above, value below.
    EXPECT_EQ(Text(cName, 1), U("名称"));
    EXPECT_DOUBLE_EQ(double(Number(cQty, 2)), 12.5);
    EXPECT_DOUBLE_EQ(double(Number(cQty, 3)), 1.5);
    EXPECT_DOUBLE_EQ(double(Number(cQty, 5)), 2.5);
    EXPECT_DOUBLE_EQ(double(output->GetRowRecord(2, 0)->Size), 15.0);
    EXPECT_DOUBLE_EQ(double(output->GetRowRecord(3, 0)->Size), 15.0);
}

TEST_F(PrintOutTest, TextStaysTextAndGroupedNumbersBecomeNumbers)
{
    body->SetRowCount(3);
    body->SetEntryText(cName, 2, QStringLiteral("12"), true);
    body->SetEntryText(cQty, 2, QStringLiteral("1,234"), true);
    Print();
    EXPECT_EQ(output->GetCell(cName, 2, 2)->DataType, CellCode::DtText);
    EXPECT_EQ(Text(cName, 2), QStringLiteral("12"));
    EXPECT_EQ(output->GetCell(cQty, 2, 2)->DataType, CellCode::DtNumber);
    EXPECT_EQ(Text(cQty, 2), QStringLiteral("1234"));
}

TEST_F(PrintOutTest, RepeatedColumnsPrintInBlocksSideBySideWithGapColumns)
{
    body->SetColCount(22);
    foot->SetColCount(22);
    for (int c = 5; c <= 20; ++c) {
        body->GetColRecord(c, 1)->DefCell->DataType = CellCode::DtNumber;
        body->CellForWrite(c, 1)->DataType = CellCode::DtText;
        body->SetEntryText(c, 1, QStringLiteral("No.%1").arg(c), true);
    }
    body->RepeatStart = 5;
    body->RepeatEnd = 20;
    body->RepeatCount = 4;
    FillRows(2);
    for (int c = 5; c <= 20; ++c)
        body->SetEntryText(c, 2, QString::number(c), false);
    Print();

    // Columns 1-4, one group of 4, 21 and 22: 10 columns a block, then a gap column.
    for (int b = 0; b < 4; ++b) {
        const int left = b * 11;
        EXPECT_EQ(Text(left + cName, 1), U("名称")) << b;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Text(left + 5 + k, 1), QStringLiteral("No.%1").arg(5 + 4 * b + k)) << b;
        EXPECT_DOUBLE_EQ(double(Number(left + 5, 2)), 5.0 + 4 * b) << b;
        EXPECT_DOUBLE_EQ(double(output->GetColRecord(left + 11, 0)->Size), 1.0) << b;
    }
}

TEST_F(PrintOutTest, TheCarriedRowQuotesThePreviousPageOrShowsACentreLine)
{
    // D reads the quantity of the row before; C is 前頁の値を引用, D センターライン, and the
    // quantities have page sums.
    body->GetColRecord(cRate, 1)->DefCell->FirstRowMode = CellCode::RhCenterLine;
    body->GetColRecord(cDouble, 1)->DefCell->FirstRowMode = CellCode::RhCarryValue;
    FillRows(5);
    for (int r = 3; r <= 6; ++r)
        body->SetEntryText(cRate, r, QStringLiteral("=B%1").arg(r - 1), false);
    SumFoot(1, 1, cQty);
    Print();

    // Page 2 starts with row 4 (掘削3) repeated: its doubled quantity quotes page 1's cell, the
    // quantity with page sums and the rate are centre lines.
    const std::vector<int> heads = RowsOf(U("名称"));
    ASSERT_EQ(heads.size(), 2u);
    const int carried = heads[1] + 1;
    EXPECT_EQ(Text(cName, carried), U("掘削3"));
    EXPECT_EQ(Text(cQty, carried), U("－"));
    EXPECT_EQ(Text(cRate, carried), U("－"));
    EXPECT_DOUBLE_EQ(double(Number(cDouble, carried)), 7.0);
    EXPECT_TRUE(output->GetCell(cDouble, carried, 2)->HasFormula(0));
    // The next row reads the quantity where page 1 wrote it, not the centre line.
    EXPECT_EQ(Text(cName, carried + 1), U("掘削4"));
    EXPECT_DOUBLE_EQ(double(Number(cRate, carried + 1)), 3.5);
    // The carried row counts on neither page's sum.
    const std::vector<int> subtotals = RowsOf(U("小計"));
    ASSERT_EQ(subtotals.size(), 2u);
    EXPECT_DOUBLE_EQ(double(Number(cQty, subtotals[0])), 7.5);
    EXPECT_DOUBLE_EQ(double(Number(cQty, subtotals[1])), 10.0);
}

TEST_F(PrintOutTest, TheAbortButtonStopsTheWalkBetweenRows)
{
    FillRows(7);
    SumFoot();
    Print(3);
    // The user pressed abort while the third row was written: the walk stops before the next.
    EXPECT_EQ(RowsOf(U("掘削3")).size(), 1u);
    EXPECT_TRUE(RowsOf(U("掘削4")).empty());
    EXPECT_TRUE(RowsOf(U("小計")).empty());
}

TEST_F(PrintOutTest, PrintAreasAndMarginsFollowTheSheet)
{
    FillRows(1);
    Print();
    EXPECT_EQ(output->PrintArea.Left, 1);
    EXPECT_EQ(output->PrintArea.Right, cCols);
    // The free form prints without a print area.
    header.LsTyp = 0x4F1000;
    Print();
    EXPECT_LT(output->PrintArea.Left, 1);

    struct Case
    {
        int paper, orientation, width, top, left;
        int wantTop, wantLeft;
    } cases[] = {
        {9, 0, 250, 15, 20, 20, 32}, // A4 landscape: the content ends the top margin from the right
        {9, 0, 290, 15, 20, 20, 0},  // wider than the page: never left of the paper
        {9, 2, 250, 15, 20, 15, 20},
        {8, 0, 250, 15, 20, 15, 20},
    };
    for (const Case &c : cases) {
        const TSheetMargins m = SheetMargins(c.paper, c.orientation, c.width, c.top, c.left);
        EXPECT_EQ(m.Top, c.wantTop) << c.width;
        EXPECT_EQ(m.Left, c.wantLeft) << c.width;
    }
}

TEST_F(PrintOutTest, FormulaCellsOfEveryRoundingKindShowTheEditorsValues)
{
    FillRows(6);
    struct Case
    {
        int kind, digits;
    } cases[] = {{kRoundHalfUp, 1},     {kRoundDown, 1},     {kRoundUp, 1},
                 {kRoundHalfUpFive, 0}, {kRoundDownFive, 0}, {kRoundUpFive, -1},
                 {kRoundHalfUp, -902}};
    for (const Case &c : cases) {
        for (int r = 2; r <= 7; ++r) {
            TCellObj *cell = body->CellForWrite(cRate, r);
            cell->MarumeKind = RoundKindToIndex(uint8_t(c.kind));
            cell->MarumeDigits = c.digits;
            body->SetEntryText(cRate, r, QStringLiteral("=B%1*37/3").arg(r), false);
        }
        Print();
        for (int r = 2; r <= 7; ++r) {
            const int at = RowsOf(U("掘削") + QString::number(r - 1)).front();
            const QString editor = body->GetCell(cRate, r, 2)->DisplayText(0).trimmed();
            EXPECT_DOUBLE_EQ(double(Number(cRate, at)), QString(editor).remove(u',').toDouble())
                << c.kind << " " << c.digits << " " << Text(cRate, at).toStdString();
        }
    }
}

TEST_F(PrintOutTest, ThePrintedPdfCarriesThePagesAndTheirSums)
{
    FillRows(7);
    SumFoot();
    Print();
    TPdfBookJob job;
    job.FileName = zqtest::TempRoot() + QStringLiteral("/printout.pdf");
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    ASSERT_EQ(WritePdfBook(ctrl->PrnBook(), job), 0);

    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), job.FileName, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QStringList pages =
        QString::fromUtf8(tool.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(CountPrintPages({ctrl->PrnBook().BookAt(0)->GridBook.get()}).PageCount, 3);
    // Each page: its heading, its rows, its subtotal; the total on the last.
    const char *sums[] = {"7.50", "16.50", "7.50"};
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(
            pages[p].contains(QRegularExpression(U("名称\\s+数量\\s+倍数量\\s+率\\s+備考"))))
            << pages[p].toStdString();
        const QRegularExpression subtotal(
            U("小計\\s+") + QString::fromLatin1(sums[p]) + U("\\s+") +
            QString::number(2 * QString::fromLatin1(sums[p]).toDouble(), 'f', 2));
        EXPECT_TRUE(pages[p].contains(subtotal)) << pages[p].toStdString();
    }
    EXPECT_TRUE(pages[2].contains(QRegularExpression(U("合計\\s+31.50\\s+63.00"))))
        << pages[2].toStdString();
}

} // namespace

TEST_F(PrintOutTest, LinkedCellsReadEachOtherByFormulaInTheAutomationBook)
{
    FillRows(3);
    ctrl = std::make_unique<TZQXlsCtrl>(nullptr);
    TXlsLink &link = ctrl->Link();
    link.Active = true;
    // The rate of the third row reads the quantity of the first, rounded down to one decimal.
    body->CellForWrite(cQty, 2)->Texts[2] = FormatLinkSet(link, U("CalCG"), 0, 1);
    body->CellForWrite(cRate, 4)->Texts[2] =
        FormatLinkGet(link, U("CalCG"), 0, 1, kRoundDown, 1, 1);
    body->SetEntryText(cRate, 4, QStringLiteral("1"), false);
    const QString file = zqtest::TempRoot() + QStringLiteral("/linked.xlsx");
    QFile::remove(file);
    ASSERT_GE(ctrl->AutoBook().CreateBook(file, 2016, 0), 0);
    TAXType *entry = ctrl->Entries().GetItem(ctrl->Entries().AddItem());
    entry->Kind = header.LsTyp;
    entry->Number = header.LsNo;
    entry->BookName = file;
    entry->SheetName = U("土工's");
    out.Setup(header, ctrl.get(), body, nullptr);
    out.WriteBooks(xbAuto);

    const QJsonObject got = zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = {ws.cell(r, 1).value: r for r in range(1, ws.max_row + 1)}
print(json.dumps({'first': rows.get("掘削1"), 'rate': ws.cell(rows.get("掘削3"), 4).value},
                 ensure_ascii=False))
)"),
                                           file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(got["rate"].toString(),
              QStringLiteral("=ROUNDDOWN('土工''s'!B%1,1)").arg(got["first"].toInt()));
}
