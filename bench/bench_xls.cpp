// An .xls book of 1 000 000 cells (62 500 rows of 16 columns: numbers with a number format,
// Japanese texts with a font, a rounding formula) written through the .xls back end, beside
// the same book through the .xlsx back end and beside LibreOffice's own .xls export of it
// through Python-UNO. LibreOffice then reads the three books back: their values must agree.
// A tenth of the rows shows how the writer grows.
#include "BenchRatios.h"
#include "output/workbook/XlsCrtBook.h"
#include "output/workbook/XlsxBook.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

namespace {

constexpr int kCols = 16;
constexpr int kRows = 62500;

// The books of the run, kept for LibreOffice to read.
QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString BookFile(const char *kind, int rows)
{
    return Dir().filePath(QStringLiteral("book%1.%2").arg(rows).arg(QLatin1String(kind)));
}

double CellNumber(int row, int col)
{
    return row * 0.25 + col;
}

void Fill(zq::TXlsFileBook &book, const QString &file, int rows)
{
    using namespace zq;
    book.CreateBook(file, 0, 0);
    book.SelectBook(file);
    book.GetSheets()->AddSheet(QStringLiteral("数量"), 0);
    book.GetSheets()->SelectSheet(QStringLiteral("数量"));
    TXlsCell *c = book.GetSheets()->GetCells();
    for (int r = 1; r <= rows; ++r) {
        for (int col = 1; col < kCols; ++col) {
            TXlsCellMethod *m = c->Cells(col, r);
            if (col % 2) {
                m->SetDouble(CellNumber(r, col));
                m->SetNumberFormat(QStringLiteral("#,##0.00"));
            } else {
                m->SetText(QStringLiteral("工種%1").arg((r * 7 + col) % 1000));
                m->SetFontName(QStringLiteral("IPAGothic"));
            }
        }
        // The product of two quarters is exact: its rounding to cents is the value written.
        const double product = CellNumber(r, 1) * CellNumber(r, 3);
        c->Cells(kCols, r)->SetFormula(QStringLiteral("ROUND(A%1*C%1,2)").arg(r),
                                       QString::number(std::round(product * 100) / 100, 'g', 15));
    }
    book.CloseBook(file, true);
}

template <typename TBook> void Write(benchmark::State &state, const char *kind)
{
    const int rows = int(state.range(0));
    const QString file = BookFile(kind, rows);
    for (auto _ : state) {
        TBook book(nullptr);
        Fill(book, file, rows);
    }
}

void XlsBook(benchmark::State &state)
{
    Write<zq::TXlsCrtBook>(state, "xls");
}

void XlsxBook(benchmark::State &state)
{
    Write<zq::TXlsxCrtBook>(state, "xlsx");
}

// LibreOffice loads the .xlsx book and stores it as .xls; the time is its export alone.
void LibreOfficeXls(benchmark::State &state)
{
    const int rows = int(state.range(0));
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return state.SkipWithError("LibreOffice is not installed (./build.sh bench installs it)");
    const QString xls = BookFile("xls", rows), xlsx = BookFile("xlsx", rows);
    const QString target = Dir().filePath(QStringLiteral("office.xls"));
    QJsonObject digests;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ZQ_BENCH_DIR "/lo_export_xls.py"), xlsx, target,
                      QStringLiteral("1"), xls, xlsx});
        if (!python.waitForFinished(1800000) || python.exitCode() != 0)
            return state.SkipWithError(
                QByteArray("Python-UNO failed: " + python.readAllStandardError()).constData());
        const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        state.SetIterationTime(out[QStringLiteral("ms")].toDouble() / 1000.0);
        digests = out[QStringLiteral("digests")].toObject();
    }
    // What LibreOffice read of each book is the result of the side that wrote it.
    const std::string n = std::to_string(rows);
    zqbench::NoteResult("XlsBook/" + n, digests[xls].toString().toStdString());
    zqbench::NoteResult("XlsxBook/" + n, digests[xlsx].toString().toStdString());
    zqbench::NoteResult("LibreOfficeXls/" + n, digests[target].toString().toStdString());
    state.SetLabel(digests[xls].toString().toStdString());
}

BENCHMARK(XlsBook)->Arg(kRows / 10)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(XlsxBook)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibreOfficeXls)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    const std::string n = std::to_string(kRows);
    return zqbench::RunWithRatios(argc, argv, [&](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"XlsBook/" + n, "XlsxBook/" + n},
            {"XlsBook/" + n, "LibreOfficeXls/" + n},
            {"XlsBook/" + n, "XlsBook/" + std::to_string(kRows / 10), false},
        };
    });
}
