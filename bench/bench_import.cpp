// Importing a CSV file of survey rows through the import wizard's model: reading and decoding the
// CP932 file, splitting its records, mapping the columns and making the lines the sheet editor
// takes. 10 000 and 100 000 rows show that the cost grows with the rows.
#include "foundation/Cp932.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/WizInpModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zq;

namespace {

// A CP932 CSV file of Rows survey rows with quoted and Japanese fields.
QString MakeCsv(const QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(QStringLiteral("survey-%1.csv").arg(rows));
    QString text = QStringLiteral("測点,単距離,幅員,左断面積,右断面積,土量,摘要\r\n");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("No.%1+%2,%3,%4,%5,%6,%7,\"掘削, 区間%1\"\r\n")
                    .arg(i / 5)
                    .arg((i % 5) * 4)
                    .arg(4.0 + (i % 3))
                    .arg(5.5 + (i % 7) * 0.25)
                    .arg(12.125 + i % 11)
                    .arg(11.5 + i % 13)
                    .arg(48.75 + i % 17);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Cp932Encode(text));
    return path;
}

void BM_ImportCsv(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = MakeCsv(dir, int(state.range(0)));
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("work")));
    sheet->SetColCount(7);
    sheet->SetRowCount(3);
    sheet->SetFixedRows(1);
    for (int c = 1; c <= 7; ++c)
        sheet->GetColRecord(c, 1)->DefCell->DataType = c == 1 ? 2 : c == 7 ? 1 : 0;
    for (auto _ : state) {
        TWizInpModel model;
        model.SetTable(ReadCsvTable(file));
        model.BuildChoices(sheet);
        const QStringList lines = model.ImportLines();
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ImportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
