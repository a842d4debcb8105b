// Writing an .xlsx book through the workbook interface beside libxlsxwriter called straight:
// half the cells numbers, half short Japanese texts, each cell given its format. Both books
// are read back and must hold the same texts; the peak memory of one write of each is
// measured in a process of its own.
#include "BenchRatios.h"
#include "output/workbook/XlsxBook.h"
#include "sheetgrid/ImportFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr int kCols = 10;

QString CellText(int row, int col)
{
    return QStringLiteral("工種%1").arg((row * 7 + col) % 1000);
}
double CellNumber(int row, int col)
{
    return row * 0.25 + col;
}

void WriteInterface(const QString &file, int cells)
{
    using namespace zq;
    TXlsxCrtBook book(nullptr);
    book.CreateBook(file, 2007, 0);
    book.SelectBook(file);
    book.GetSheets()->AddSheet(QStringLiteral("数量"), 0);
    book.GetSheets()->SelectSheet(QStringLiteral("数量"));
    TXlsCell *c = book.GetSheets()->GetCells();
    const int rows = cells / kCols;
    for (int r = 1; r <= rows; ++r)
        for (int col = 1; col <= kCols; ++col) {
            TXlsCellMethod *m = c->Cells(col, r);
            if (col % 2) {
                m->SetDouble(CellNumber(r, col));
                m->SetNumberFormat(QStringLiteral("#,##0.00"));
            } else {
                m->SetText(CellText(r, col));
                m->SetFontName(QStringLiteral("IPAGothic"));
            }
        }
    book.CloseBook(file, true);
}

void WriteRaw(const QString &file, int cells)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "数量");
    lxw_format *number = workbook_add_format(wb);
    format_set_num_format(number, "#,##0.00");
    lxw_format *text = workbook_add_format(wb);
    format_set_font_name(text, "IPAGothic");
    const int rows = cells / kCols;
    for (int r = 1; r <= rows; ++r)
        for (int col = 1; col <= kCols; ++col) {
            if (col % 2)
                worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(col - 1), CellNumber(r, col),
                                       number);
            else
                worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(col - 1),
                                       CellText(r, col).toUtf8().constData(), text);
        }
    workbook_close(wb);
}

// The texts of the book's sheet, digested.
std::string Digest(const QString &file)
{
    const zq::TImportTable table = zq::ReadBookSheet(file, 0);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QStringList &row : table.Rows)
        hash.addData(QByteArray(row.join(u'\t').toUtf8() + '\n'));
    return std::to_string(table.Rows.size()) + " rows " + hash.result().toHex().toStdString();
}

// Peak resident memory (MB) of one write, in a new process of this program, so that neither
// the other side nor the benchmark's earlier runs count.
double PeakMegabytes(const char *side, const QString &file, int cells)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const std::string count = std::to_string(cells);
        const QByteArray path = QFile::encodeName(file);
        execl("/proc/self/exe", "bench_xlsx", "--peak-child", side, count.c_str(), path.constData(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return n > 0 ? std::atol(buffer) / 1024.0 : -1;
}

// The child's side: one write, then its peak resident memory in kB.
int PeakChild(char **argv)
{
    const QString file = QFile::decodeName(argv[4]);
    const int cells = std::atoi(argv[3]);
    if (std::string(argv[2]) == "Interface")
        WriteInterface(file, cells);
    else
        WriteRaw(file, cells);
    // The high-water mark of this program's own memory; the resource usage would also count
    // the parent's memory that the fork copied.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::printf("%s\n", line.mid(6).trimmed().split(' ').front().constData());
    return 0;
}

template <void (*Write)(const QString &, int)> void Book(benchmark::State &state, const char *name)
{
    const int cells = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    state.counters["peak_MB"] = PeakMegabytes(name, file, cells);
    for (auto _ : state)
        Write(file, cells);
    zqbench::NoteResult(std::string(name) + "/" + std::to_string(cells) + "/real_time",
                        Digest(file));
}

void Interface(benchmark::State &state)
{
    Book<WriteInterface>(state, "Interface");
}
void RawLibxlsxwriter(benchmark::State &state)
{
    Book<WriteRaw>(state, "RawLibxlsxwriter");
}

BENCHMARK(Interface)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawLibxlsxwriter)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--peak-child")
        return PeakChild(argv);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"Interface/1000000/real_time", "RawLibxlsxwriter/1000000/real_time"},
            {"Interface/100000/real_time", "RawLibxlsxwriter/100000/real_time"},
            {"Interface/1000000/real_time", "Interface/100000/real_time", false},
        };
    });
}
