// Printing into a PDF: pages of a ruled Japanese table written through the print book and
// drawn page by page, beside the same pages drawn straight with QPdfWriter and QPainter, at 100
// and at 1 000 pages. Both sides must give the same number of pages; ratios follow the runs.
#include "BenchRatios.h"

#include "output/PdfBook.h"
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

constexpr int kRows = 40; // per page
constexpr int kCols = 6;
const double kWidths[kCols] = {5, 22, 14, 6, 12, 16};
const char *const kWords[] = {"掘削", "床掘り", "埋戻し", "路体盛土", "法面整形", "土砂運搬"};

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

int PdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type /Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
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
        table->SetBox(0, medium, -1);
        if (p > 0)
            cells->Cells(1, first)->SetPageBreak(book.PageBreakManual().toInt());
    }
}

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
    if (PdfPages(file) != pages)
        state.SkipWithError("wrong page count");
}

// The same pages drawn straight: cells of the same sizes, thin rules, a medium outline.
void RawPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.pdf"));
    std::vector<qreal> widths;
    for (double w : kWidths)
        widths.push_back(GridPixelsToUnits(ExcelWidthToPixel(false, w)));
    const qreal height = GridPixelsToUnits(PointToPixel(false, 13.5));
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Hundredths of a millimetre, from the margins.
        painter.scale(writer.resolution() / 2540.0, writer.resolution() / 2540.0);
        painter.translate(2000, 1500);
        QFont font(QString::fromUtf8("ＭＳ 明朝"));
        font.setPixelSize(PointsToUnits(11));
        painter.setFont(font);
        QPen thin(Qt::black, 30), medium(Qt::black, 50);
        qreal total = 0;
        for (qreal w : widths)
            total += w;
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                writer.newPage();
            for (int i = 0; i < kRows; ++i) {
                const int row = p * kRows + i + 1;
                qreal x = 0;
                const qreal y = i * height;
                painter.setPen(thin);
                for (int c = 1; c <= kCols; ++c) {
                    const qreal w = widths[size_t(c - 1)];
                    painter.drawLine(QPointF(x, y + height), QPointF(x + w, y + height));
                    painter.drawLine(QPointF(x + w, y), QPointF(x + w, y + height));
                    painter.drawText(QRectF(x + 100, y + 50, w - 100, height - 50),
                                     Qt::AlignLeft | Qt::TextDontClip, CellText(c, row));
                    x += w;
                }
            }
            painter.setPen(medium);
            painter.drawRect(QRectF(0, 0, total, kRows * height));
        }
    }
    if (PdfPages(file) != pages)
        state.SkipWithError("wrong page count");
}

BENCHMARK(PrintBookPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"PrintBookPdf/100/real_time", "RawPdf/100/real_time"},
            {"PrintBookPdf/1000/real_time", "RawPdf/1000/real_time"},
            {"PrintBookPdf/1000/real_time", "PrintBookPdf/100/real_time"},
            {"RawPdf/1000/real_time", "RawPdf/100/real_time"},
        };
    });
}
