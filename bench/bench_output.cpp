// Printing into a PDF: pages of a ruled Japanese table written through the print book and
// drawn page by page, beside the same pages drawn straight with QPdfWriter and QPainter, at 100
// and at 1 000 pages; and a grid editor's sheet printed end to end (the print-out lays out its
// pages with headings, page subtotals and a total, the print book evaluates them, the pages are
// drawn) beside the same table drawn straight. Both sides must give the same number of pages
// and the same sums; ratios follow the runs.
#include "BenchPrint.h"
#include "BenchRatios.h"

#include "foundation/LibRound.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/PrintOut.h"
#include "output/Printers.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zq;

namespace {

// Rows are numbered from 1 through all pages: page index p holds rows p * kRows + 1 to p * kRows +
// kRows, so the second page has 41 to 80. WriteTable and RawPdf both count this way, which gives a
// row the same texts on both sides.
constexpr int kRows = 40; // per page
constexpr int kCols = 6;
// Character widths as a spreadsheet counts them. SetColumnWidth and the grid columns take them as
// they are, while TRawPdf turns them into hundredths of a millimetre. Columns count from 1, so
// users read kWidths[c - 1].
const double kWidths[kCols] = {5, 22, 14, 6, 12, 16};
const char *const kWords[] = {"掘削", "床掘り", "埋戻し", "路体盛土", "法面整形", "土砂運搬"};

// Both sides of each comparison take their texts from here. Row 3 gives "3" in column 1 and
// "37.500" in column 5; column 2 of row 1 takes word (1 + 2) % 6 = 3, 路体盛土. The 6 is the number of
// words in kWords and must change with it.
QString CellText(int col, int row)
{
    if (col == 1)
        return QString::number(row);
    if (col == 5)
        return QString::number(row * 12.5, 'f', 3);
    return QString::fromUtf8(kWords[(row + col) % 6]) + QString::fromUtf8("　第") +
           QString::number(col) + QString::fromUtf8("列");
}

QString FormFolder()
{
    return QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
}

// The table written through the workbook interface, a row break before every page.
void WriteTable(TXlsBook &book, int pages)
{
    const QString name = QStringLiteral("table");
    book.CreateBook(name, 0, 0);
    book.SelectBook(name);
    TXlsSheet *sheets = book.GetSheets();
    sheets->AddSheet(name, 0);
    TXlsSheetMethod *sheet = sheets->SelectSheet(name);
    TXlsCell *cells = sheets->GetCells();
    sheet->PageSetup(book.PaperA4().toInt(), 100, book.OrientPortrait().toInt(), 0, 0);
    // The 20 and 15 recur in TRawPdf as its origin of 2000 and 1500 hundredths of a millimetre;
    // change them together.
    sheet->SetMargins({20, 10, 15, 10});
    sheet->SetDefaultFontName(QString::fromUtf8("ＭＳ 明朝"));
    for (int c = 1; c <= kCols; ++c)
        sheet->SetColumnWidth(c, kWidths[c - 1]);
    const int thin = book.LineThin().toInt(), medium = book.LineMedium().toInt();
    for (int p = 0; p < pages; ++p) {
        const int first = p * kRows + 1, last = first + kRows - 1;
        for (int r = first; r <= last; ++r)
            for (int c = 1; c <= kCols; ++c)
                cells->Cells(c, r)->SetText(CellText(c, r));
        TXlsCellMethod *table = cells->Range(1, first, kCols, last);
        table->SetBorderBottom(thin, -1);
        table->SetBorderRight(thin, -1);
        // The outline goes on after the thin rules of the same range, just as the raw side draws
        // Outline after its rows.
        table->SetBox(0, medium, -1);
        if (p > 0)
            cells->Cells(1, first)->SetPageBreak(book.PageBreakManual().toInt());
    }
}

// Filling the workbook is timed along with writing the PDF, since each iteration starts from a
// new, empty book. The file is overwritten each time, so the page count checked after the loop is
// that of the last run.
void PrintBookPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.pdf"));
    for (auto _ : state) {
        TXlsPrnBook book(nullptr);
        WriteTable(book, pages);
        TPdfBookJob job;
        job.FileName = file;
        job.FormFolder = FormFolder();
        if (WritePdfBook(book, job) != 0)
            state.SkipWithError("no PDF");
    }
    if (zqbench::PdfPages(file) != pages)
        state.SkipWithError("wrong page count");
}

// Pages drawn straight with QPdfWriter and QPainter: A4, in hundredths of a millimetre from the
// margins, cells of the table's sizes with thin rules, a medium outline around a page's rows.
class TRawPdf
{
public:
    // Page size and margins are set before painting begins, because QPdfWriter applies later
    // changes only from the next page on. The zero margins put the painter's origin at the corner
    // of the paper.
    explicit TRawPdf(const QString &file)
        : m_writer(file)
    {
        for (double w : kWidths) {
            m_widths.push_back(GridPixelsToUnits(ExcelWidthToPixel(false, w)));
            m_total += m_widths.back();
        }
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        m_painter.begin(&m_writer);
        // Makes one painter unit a hundredth of a millimetre: an inch has 2540 of them, so at 1200
        // dpi 2540 units become 1200 dots. The translation must follow the scaling, or 2000 and
        // 1500 would count as dots instead of 20 and 15 mm.
        m_painter.scale(m_writer.resolution() / 2540.0, m_writer.resolution() / 2540.0);
        m_painter.translate(2000, 1500);
        QFont font(QString::fromUtf8("ＭＳ 明朝"));
        // A pixel size is measured in the painter's scaled units, where 11 points are about 388. A
        // point size would be converted by the writer's resolution and then scaled once more.
        font.setPixelSize(PointsToUnits(11));
        m_painter.setFont(font);
    }

    // The painter stays active across pages, so the scale, origin and font from the constructor go
    // on applying.
    void NewPage() { m_writer.newPage(); }
    // Row Index (from 0) of the page, its cells' texts by column.
    void Row(int index, const std::function<QString(int)> &text)
    {
        const qreal y = index * m_height;
        qreal x = 0;
        // Set again for every row, because Outline leaves its wider pen in the painter. The widths
        // 30 and 50 are 0.3 and 0.5 mm.
        m_painter.setPen(QPen(Qt::black, 30));
        for (int c = 1; c <= kCols; ++c) {
            const qreal w = m_widths[size_t(c - 1)];
            m_painter.drawLine(QPointF(x, y + m_height), QPointF(x + w, y + m_height));
            m_painter.drawLine(QPointF(x + w, y), QPointF(x + w, y + m_height));
            // The text starts 1 mm in from the left and 0.5 mm down. TextDontClip lets a text
            // wider than its column run on instead of being cut.
            m_painter.drawText(QRectF(x + 100, y + 50, w - 100, m_height - 50),
                               Qt::AlignLeft | Qt::TextDontClip, text(c));
            x += w;
        }
    }
    // Rows must count every row drawn on the page, blank ones included, as the rectangle's height
    // is taken from it alone.
    void Outline(int rows)
    {
        m_painter.setPen(QPen(Qt::black, 50));
        m_painter.drawRect(QRectF(0, 0, m_total, rows * m_height));
    }

private:
    // The writer is declared before the painter so that it is destroyed after it: the painter ends
    // the drawing while its device still exists. The PDF is therefore complete only once the
    // TRawPdf is gone.
    QPdfWriter m_writer;
    QPainter m_painter;
    std::vector<qreal> m_widths;
    qreal m_total = 0;
    // Forty rows of 13.5 points come to 540 points, about 190 mm, which fits on an A4 page below
    // the 15 mm at the top.
    qreal m_height = GridPixelsToUnits(PointToPixel(false, 13.5));
};

// The same pages drawn straight.
void RawPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.pdf"));
    for (auto _ : state) {
        TRawPdf pdf(file);
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                pdf.NewPage();
            for (int i = 0; i < kRows; ++i) {
                const int row = p * kRows + i + 1;
                pdf.Row(i, [row](int c) -> QString { return CellText(c, row); });
            }
            pdf.Outline(kRows);
        }
    }
    if (zqbench::PdfPages(file) != pages)
        state.SkipWithError("wrong page count");
}

// The sheet of a grid editor: a heading row, 37 body rows a page of the table's texts with the
// quantities of column 5 in numbers, and a foot of a page subtotal and a total of column 5.
constexpr int kSheetRows = 37;

// Built once before the timed loop and printed again in each iteration. Body and Foot point to
// sheets of Grid, and SheetPdf's entry points to Header, so the object must outlive every
// controller that prints it.
struct TSourceSheet
{
    TBook Grid;
    TSheet *Body = nullptr;
    TSheet *Foot = nullptr;
    TLsObj Header;

    explicit TSourceSheet(int pages)
    {
        Body = Grid.GetSheet(Grid.AddSheet(QStringLiteral("work")));
        Foot = Grid.GetSheet(Grid.AddSheet(QStringLiteral("foot")));
        Grid.SetCurrentSheet(Body);
        TSheet::LinkFoot(Body, Foot);
        Body->SetColCount(kCols);
        Foot->SetColCount(kCols);
        // One heading row, the body rows and one row more: 100 pages give 3702 rows, of which 2 to
        // 3701 are filled below and the last stays empty.
        Body->SetRowCount(pages * kSheetRows + 2);
        Body->SetFixedRows(1);
        Body->RowsPerPage = kSheetRows;
        Body->AutoCalc = 1;
        Foot->AutoCalc = 1;
        for (int c = 1; c <= kCols; ++c) {
            TListObj *col = Body->GetColRecord(c, 1);
            col->Size = kWidths[c - 1];
            col->DefCell->DataType = c == 5 ? CellCode::DtNumber : CellCode::DtText;
            col->DefCell->MarumeDef = -1;
            col->DefCell->MarumeKind = RoundKindToIndex(kRoundHalfUp);
            col->DefCell->MarumeDigits = 3;
            Foot->GetColRecord(c, 1)->Size = kWidths[c - 1];
            // Column 5 defaults to numbers, so its heading cell is made text before 項目5 is
            // entered.
            Body->CellForWrite(c, 1)->DataType = CellCode::DtText;
            Body->SetEntryText(c, 1, QString::fromUtf8("項目") + QString::number(c), true);
        }
        // Sheet row r takes the texts of table row r - 1, because the heading occupies row 1. This
        // keeps the quantities equal to those RawSheetPdf adds up.
        for (int r = 2; r < Body->GetRowCount(); ++r)
            for (int c = 1; c <= kCols; ++c)
                Body->SetEntryText(c, r, CellText(c, r - 1), c == 5 ? false : true);
        Body->SetSubtotalRows(1);
        Body->SetTotalRows(1);
        // Foot row 1 is the page subtotal and row 2 the total, matching the one subtotal row and
        // one total row set on the body.
        for (int f = 1; f <= 2; ++f) {
            Foot->SetEntryText(2, f, QString::fromUtf8(f == 1 ? "小計" : "合計"), true);
            TCellObj *sum = Foot->CellForWrite(5, f);
            sum->ValueKind = CellCode::VkColumnTotal;
            sum->DataType = CellCode::DtNumber;
            sum->MarumeDef = -1;
            sum->MarumeKind = RoundKindToIndex(kRoundHalfUp);
            sum->MarumeDigits = 3;
        }
        Header.LsNo = 1;
        Header.LsTyp = 0x110000;
        Header.LsNam = QString::fromUtf8("数量計算書");
    }
};

void SheetPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    TSourceSheet source(pages);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
    std::string sums;
    for (auto _ : state) {
        TZQXlsCtrl ctrl(nullptr);
        TXlsPrnBook &book = ctrl.PrnBook();
        const QString name = PrintBookName(source.Header.LsNam);
        book.CreateBook(name, 0, 0);
        book.CloseBook(name, false);
        TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
        entry->Kind = source.Header.LsTyp;
        entry->Number = source.Header.LsNo;
        // Only the address is stored; the header belongs to the source made before the loop.
        entry->Header = &source.Header;
        entry->BookName = name;
        entry->SheetName = MakeSheetName(source.Header.LsNam);
        TPrintOut out;
        out.Setup(source.Header, &ctrl, source.Body, source.Foot);
        out.WriteBooks(xbPrint);
        TPdfBookJob job;
        job.FileName = file;
        job.FormFolder = FormFolder();
        if (WritePdfBook(book, job) != 0)
            state.SkipWithError("no PDF");
        // Reading the sums back is a check and not part of printing, so the clock stands still for
        // it.
        state.PauseTiming();
        // The subtotals the print book computed, on the rows that read 小計.
        TSheet *printed = book.BookAt(0)->GridBook->GetSheet(0);
        // Without this the text would hold the subtotals once per iteration and no longer agree
        // with the raw side.
        sums.clear();
        for (int r = 1; r <= printed->GetRowCount(); ++r)
            if (printed->GetCell(2, r, 2)->ValueText(0) == QString::fromUtf8("小計"))
                sums +=
                    QString::number(
                        QString(printed->GetCell(5, r, 2)->DisplayText(0)).remove(u',').toDouble(),
                        'f', 3)
                        .toStdString() +
                    ' ';
        state.ResumeTiming();
    }
    if (zqbench::PdfPages(file) != pages)
        state.SkipWithError("wrong page count");
    // The noted name must be the full one the benchmark library builds, with the argument and the
    // suffix that UseRealTime adds, since the ratios look for the same spelling.
    zqbench::NoteResult("SheetPdf/" + std::to_string(pages) + "/real_time", sums);
}

// The same pages drawn straight: heading, body rows and the two foot rows with their sums.
void RawSheetPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rawsheet.pdf"));
    std::string sums;
    for (auto _ : state) {
        TRawPdf pdf(file);
        // Running total over the pages of one iteration, while sum starts anew on each page. Page
        // 1 adds rows 1 to 37, 703 * 12.5 = 8787.5; page 2 adds rows 38 to 74, 2072 * 12.5 =
        // 25900.
        Extended all = 0;
        sums.clear();
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                pdf.NewPage();
            pdf.Row(
                0, [](int c) -> QString { return QString::fromUtf8("項目") + QString::number(c); });
            Extended sum = 0;
            for (int i = 1; i <= kSheetRows; ++i) {
                const int row = p * kSheetRows + i;
                sum += row * 12.5L;
                pdf.Row(i, [row](int c) -> QString { return CellText(c, row); });
            }
            all += sum;
            const QString subtotal = QString::number(double(sum), 'f', 3);
            sums += subtotal.toStdString() + ' ';
            pdf.Row(kSheetRows + 1, [&](int c) -> QString {
                return c == 2 ? QString::fromUtf8("小計") : c == 5 ? subtotal : QString();
            });
            const bool last = p + 1 == pages;
            // The total is printed on the last page only; on the others the row is ruled but
            // blank, so every page has the same height.
            pdf.Row(kSheetRows + 2, [&](int c) -> QString {
                if (!last)
                    return QString();
                return c == 2   ? QString::fromUtf8("合計")
                       : c == 5 ? QString::number(double(all), 'f', 3)
                                : QString();
            });
            // Heading, 37 body rows and two foot rows: 40 in all.
            pdf.Outline(kSheetRows + 3);
        }
    }
    if (zqbench::PdfPages(file) != pages)
        state.SkipWithError("wrong page count");
    zqbench::NoteResult("RawSheetPdf/" + std::to_string(pages) + "/real_time", sums);
}

BENCHMARK(SheetPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawSheetPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PrintBookPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Comes before the application object, because Qt chooses its platform when that is
    // constructed.
    zqbench::UsePrintEnvironment(QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    QGuiApplication app(argc, argv);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        // Pairs of 1000 and 100 pages show growth: with ten times the pages, a factor of ten means
        // the cost keeps step with them.
        return std::vector<zqbench::Ratio>{
            {"PrintBookPdf/100/real_time", "RawPdf/100/real_time"},
            {"PrintBookPdf/1000/real_time", "RawPdf/1000/real_time"},
            {"PrintBookPdf/1000/real_time", "PrintBookPdf/100/real_time"},
            {"RawPdf/1000/real_time", "RawPdf/100/real_time"},
            {"SheetPdf/100/real_time", "RawSheetPdf/100/real_time"},
            {"SheetPdf/1000/real_time", "RawSheetPdf/1000/real_time"},
            {"SheetPdf/1000/real_time", "SheetPdf/100/real_time", false},
            {"RawSheetPdf/1000/real_time", "RawSheetPdf/100/real_time", false},
        };
    });
}
