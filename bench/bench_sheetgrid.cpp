// The sheet model: a full recalculation of 100 000 formula cells (a mixed book, and one chain
// 100 000 deep) beside LibreOffice's calculateAll() of the same book through Python-UNO, and
// beside the same books at a tenth of the size; one entry into a double running total at
// 1 000, 10 000 and 100 000 rows; entering formulas and the tag text; numbering 2 000 and
// 20 000 stations on a quantity sheet. Ratios follow the runs.
// Both sides do the same work: the sheet's cells keep their values rounded at three decimals,
// so LibreOffice's cells round their formulas there too; the values of a few cells are read on
// both sides, and the ratio is printed only when they agree.
#include "BenchLibreOffice.h"
#include "BenchRatios.h"

#include "sheetgrid/Book.h"
#include "sheetgrid/DesignIO.h"
#include "sheetgrid/StationColumns.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <functional>
#include <memory>

using namespace zq;

namespace {

// A book of one sheet as both sides see it: cells entered as texts, values or formulas.
struct BookPlan
{
    int cols = 0;
    int rows = 0;
    // The text of cell (col, row), both 1-based; empty for none.
    std::function<QString(int col, int row)> text;
    QStringList checkCells; // cells whose values both sides report ("K10000")
};

// The decimals every numeric cell of the books keeps, rounded half away from zero.
constexpr int kDecimals = 3;

QString CellName(int col, int row)
{
    return QString(QChar(u'A' + col - 1)) + QString::number(row);
}

// The last row of every column and one in the middle.
QStringList CheckCells(int cols, int rows)
{
    QStringList cells;
    for (int c = 1; c <= cols; ++c)
        cells << CellName(c, rows) << CellName(c, rows / 2 + 1);
    return cells;
}

// The values of the check cells as both sides write them.
std::string CheckText(const QStringList &cells, const std::vector<double> &values)
{
    QStringList parts;
    for (size_t i = 0; i < values.size() && i < size_t(cells.size()); ++i)
        parts << cells.at(qsizetype(i)) + QLatin1Char('=') +
                     QString::number(values[i], 'f', kDecimals);
    return parts.join(QLatin1Char(' ')).toStdString();
}

// Ten columns of formulas over a column of values: arithmetic, rounding, max and min, if,
// a sum over the row, square roots and a running total.
BookPlan MixedBook(int rows = 10000)
{
    BookPlan plan;
    plan.cols = 11;
    plan.rows = rows;
    plan.checkCells = CheckCells(plan.cols, rows);
    plan.text = [](int col, int row) -> QString {
        const QString r = QString::number(row);
        switch (col) {
        case 1:
            return QString::number(1 + row * 0.5);
        case 2:
            return QStringLiteral("=A%1*2").arg(r);
        case 3:
            return QStringLiteral("=B%1+A%1").arg(r);
        case 4:
            return QStringLiteral("=C%1/3").arg(r);
        case 5:
            return QStringLiteral("=ROUND(D%1,2)").arg(r);
        case 6:
            return QStringLiteral("=MAX(B%1,C%1)-MIN(D%1,E%1)").arg(r);
        case 7:
            return QStringLiteral("=IF(F%1>10,F%1,0)").arg(r);
        case 8:
            return QStringLiteral("=SUM(A%1:G%1)").arg(r);
        case 9:
            return QStringLiteral("=SQRT(ABS(H%1))").arg(r);
        case 10:
            return QStringLiteral("=I%1*1.0001+B%1").arg(r);
        default:
            return row == 1 ? QStringLiteral("=J1-F1")
                            : QStringLiteral("=J%1-F%1+K%2").arg(r).arg(row - 1);
        }
    };
    return plan;
}

// One column: a value and 100 000 formulas, each reading the one above. The values stay below
// ten thousand, where LibreOffice's reals still hold every decimal the product has, so that
// both sides round the same numbers.
BookPlan ChainBook(int formulas = 100000)
{
    BookPlan plan;
    plan.cols = 1;
    plan.rows = formulas + 1;
    plan.checkCells = CheckCells(plan.cols, plan.rows);
    plan.text = [](int, int row) -> QString {
        return row == 1 ? QStringLiteral("1") : QStringLiteral("=A%1*0.9999+1").arg(row - 1);
    };
    return plan;
}

// An earthwork table: distance, cumulative distance, area, volume and cumulative volume; the
// areas are large enough that the cumulative volume passes ten integer digits, whose display
// the eight-decimal units cannot hold.
BookPlan RunningTotals(int rows)
{
    BookPlan plan;
    plan.cols = 5;
    plan.rows = rows;
    plan.checkCells = CheckCells(plan.cols, rows);
    plan.text = [](int col, int row) -> QString {
        const QString r = QString::number(row), p = QString::number(row - 1);
        switch (col) {
        case 1:
            return QString::number(20 + row % 3);
        case 2:
            return row == 1 ? QStringLiteral("=A1") : QStringLiteral("=B%1+A%2").arg(p, r);
        case 3:
            return QString::number((10 + (row * 7) % 13) * 10000);
        case 4:
            return row == 1 ? QStringLiteral("0") : QStringLiteral("=(C%1+C%2)/2*A%2").arg(p, r);
        default:
            return row == 1 ? QStringLiteral("=D1") : QStringLiteral("=E%1+D%2").arg(p, r);
        }
    };
    return plan;
}

// The plan entered into a sheet of numeric columns, as a user types it.
struct PlannedSheet
{
    explicit PlannedSheet(const BookPlan &plan)
    {
        sheet = book.GetSheet(book.AddSheet(QStringLiteral("bench")));
        sheet->SetColCount(plan.cols);
        sheet->SetRowCount(plan.rows);
        sheet->AutoCalc = 1;
        sheet->ErrorMessages = 0;
        for (int c = 1; c <= plan.cols; ++c) {
            TCellObj *def = sheet->GetColRecord(c, 1)->DefCell.get();
            def->DataType = CellCode::DtNumber;
            def->MarumeKind = 0; // half away from zero
            def->MarumeDigits = kDecimals;
        }
        for (int r = 1; r <= plan.rows; ++r)
            for (int c = 1; c <= plan.cols; ++c) {
                const QString text = plan.text(c, r);
                if (!text.isEmpty())
                    sheet->SetEntryText(c, r, text, false);
            }
    }
    TBook book;
    TSheet *sheet = nullptr;
};

// ---- our side

// The values of the plan's check cells as the sheet shows them.
std::vector<double> SheetValues(TSheet &sheet, const QStringList &cells)
{
    std::vector<double> values;
    for (const QString &name : cells) {
        const int col = name.at(0).unicode() - u'A' + 1;
        const TCellObj *cell = sheet.GetCell(col, name.mid(1).toInt(), 2);
        values.push_back(cell->DisplayText(0).trimmed().remove(QLatin1Char(',')).toDouble());
    }
    return values;
}

void RecalcAll(benchmark::State &state, const std::string &name, const BookPlan &plan)
{
    PlannedSheet s(plan);
    // The first recalculation also finds the order of the cells; it is left out, as
    // LibreOffice's side takes the best of its runs, so that each book's rounds cost the same
    // whatever their count.
    s.sheet->RecalcAll();
    for (auto _ : state)
        s.sheet->RecalcAll();
    zqbench::NoteResult(name, CheckText(plan.checkCells, SheetValues(*s.sheet, plan.checkCells)));
    state.SetItemsProcessed(int64_t(state.iterations()) * s.sheet->FormulaCellCount());
}

void RunningTotalEntry(benchmark::State &state)
{
    PlannedSheet s(RunningTotals(int(state.range(0))));
    int round = 0;
    for (auto _ : state)
        s.sheet->SetEntryText(1, 2, QString::number(20 + (++round % 2)), false);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void EnterFormulas(benchmark::State &state)
{
    for (auto _ : state) {
        PlannedSheet s(ChainBook());
        benchmark::DoNotOptimize(s.sheet->FormulaCellCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}

// A single-form sheet of 10 000 formula cells written as tag text with its data, and read back.
std::unique_ptr<PlannedSheet> TagTextSheet()
{
    auto s = std::make_unique<PlannedSheet>(ChainBook(10000));
    s->sheet->ReportForm = 1;
    return s;
}

void SheetTagTextWrite(benchmark::State &state)
{
    const auto s = TagTextSheet();
    TDesignIO io;
    QString text;
    for (auto _ : state)
        io.WriteSheet(s->sheet, nullptr, text, true);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10001);
}

void SheetTagTextRead(benchmark::State &state)
{
    QString text;
    TDesignIO().WriteSheet(TagTextSheet()->sheet, nullptr, text, true);
    for (auto _ : state) {
        TXMLTag tree;
        tree.SetTagText(text);
        TBook book;
        TSheet *copy = book.GetSheet(book.AddSheet(QStringLiteral("copy")));
        copy->AutoCalc = 1;
        TDesignIO().ReadSheet(copy, nullptr, false, tree);
        benchmark::DoNotOptimize(copy->FormulaCellCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10001);
}

// A quantity sheet as numbering meets it: a heading row and one data row (station, distance, a
// quantity and the row's product of distance and quantity), a foot sheet with a total row.
std::unique_ptr<TBook> StationBook()
{
    auto book = std::make_unique<TBook>();
    TSheet *work = book->GetSheet(book->AddSheet(QStringLiteral("work")));
    TSheet *foot = book->GetSheet(book->AddSheet(QStringLiteral("foot")));
    book->SetCurrentSheet(work);
    TSheet::LinkFoot(work, foot);
    work->SetColCount(4);
    work->SetRowCount(2);
    work->SetFixedRows(1);
    work->AutoCalc = 1;
    foot->SetColCount(4);
    foot->AutoCalc = 1;
    work->SetTotalRows(1);
    const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance, CellCode::DtNumber,
                             CellCode::DtNumber};
    for (int c = 1; c <= 4; ++c)
        work->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
    const char *heading[] = {"測点", "距離", "数量", "計"};
    for (int c = 1; c <= 4; ++c)
        work->SetCellValue(c, 1, false, false, QString::fromUtf8(heading[c - 1]), 0);
    work->SetCellValue(1, 2, false, false, QStringLiteral("No.0"), 0);
    work->SetCellValue(3, 2, false, false, QStringLiteral("2.5"), 0);
    work->SetCellValue(4, 2, false, true, QStringLiteral("=B2*C2"), 0);
    return book;
}

// Numbering No.1 to No.<Arg> after the last row: the rows go in at once, so ten times the
// stations cost about ten times.
void NumberStations(benchmark::State &state)
{
    const int stations = int(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBook> book = StationBook();
        TSheet *work = book->GetSheet(0);
        state.ResumeTiming();
        TStationColumns(work, 1, 2)
            .NumberStations(TRecSktnEdit{QStringLiteral("No."), 1, stations, 20}, false, 0,
                            nullptr);
        state.PauseTiming();
        rows = work->GetRowCount();
        book.reset();
        state.ResumeTiming();
    }
    // The sheet's two rows, one per station and the empty copy below the last: a run that put in
    // fewer has done less work, and its ratio would mean nothing.
    if (rows != stations + 3)
        return state.SkipWithError("the numbering did not put in one row per station");
    state.SetLabel(QStringLiteral("%1 rows").arg(rows).toStdString());
    state.SetItemsProcessed(int64_t(state.iterations()) * stations);
}

// ---- LibreOffice's side

// The plan written as an .xlsx workbook that LibreOffice opens; each formula rounds its value
// as the sheet's cells do.
bool WriteWorkbook(const BookPlan &plan, const QString &path)
{
    lxw_workbook *workbook = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, nullptr);
    for (int r = 1; r <= plan.rows; ++r)
        for (int c = 1; c <= plan.cols; ++c) {
            const QString text = plan.text(c, r);
            if (text.startsWith(QLatin1Char('=')))
                worksheet_write_formula(worksheet, lxw_row_t(r - 1), lxw_col_t(c - 1),
                                        QStringLiteral("=ROUND(%1,%2)")
                                            .arg(text.mid(1))
                                            .arg(kDecimals)
                                            .toLatin1()
                                            .constData(),
                                        nullptr);
            else if (!text.isEmpty())
                worksheet_write_number(worksheet, lxw_row_t(r - 1), lxw_col_t(c - 1),
                                       text.toDouble(), nullptr);
        }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void LibreOfficeCalculateAll(benchmark::State &state, const std::string &name, const BookPlan &plan)
{
    const auto values = zqbench::LibreOfficeCalculateAll(
        state, [&plan](const QString &path) { return WriteWorkbook(plan, path); }, plan.checkCells);
    if (!values)
        return;
    zqbench::NoteResult(name, CheckText(plan.checkCells, *values));
    state.SetLabel(QString(QStringLiteral("check ") + plan.checkCells.value(0) +
                           QStringLiteral(" = ") + QString::number(values->front(), 'g', 17))
                       .toStdString());
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}

} // namespace

BENCHMARK_CAPTURE(RecalcAll, Mixed, "RecalcAll/Mixed", MixedBook())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(LibreOfficeCalculateAll, Mixed, "LibreOfficeCalculateAll/Mixed", MixedBook())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(RecalcAll, Chain, "RecalcAll/Chain", ChainBook())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(LibreOfficeCalculateAll, Chain, "LibreOfficeCalculateAll/Chain", ChainBook())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(RunningTotalEntry)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
// The same books at a tenth of the size: a full recalculation grows with the number of cells.
BENCHMARK_CAPTURE(RecalcAll, MixedTenth, "RecalcAll/MixedTenth", MixedBook(1000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(RecalcAll, ChainTenth, "RecalcAll/ChainTenth", ChainBook(10000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(EnterFormulas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SheetTagTextWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(SheetTagTextRead)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberStations)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"RecalcAll/Mixed", "LibreOfficeCalculateAll/Mixed"},
            {"RecalcAll/Chain", "LibreOfficeCalculateAll/Chain"},
            {"RecalcAll/Mixed", "RecalcAll/MixedTenth", false, true},
            {"RecalcAll/Chain", "RecalcAll/ChainTenth", false, true},
            {"RunningTotalEntry/10000", "RunningTotalEntry/1000", false, true},
            {"RunningTotalEntry/100000", "RunningTotalEntry/10000", false, true},
            {"NumberStations/20000", "NumberStations/2000", false, true},
        };
    });
}
