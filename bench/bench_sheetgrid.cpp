#include "sheetgrid/Book.h"
#include "sheetgrid/DesignIO.h"

#include <benchmark/benchmark.h>

using namespace zq;

namespace {

// A sheet of Chains columns, each a chain of Length formula cells below a value cell:
// row r holds "=<col>(r-1)*1.0001+1".
struct ChainSheet
{
    ChainSheet(int chains, int length)
    {
        sheet = book.GetSheet(book.AddSheet(QStringLiteral("bench")));
        sheet->SetColCount(chains);
        sheet->SetRowCount(length + 1);
        sheet->AutoCalc = 1;
        for (int c = 1; c <= chains; ++c) {
            TCellObj *def = sheet->GetColRecord(c, 1)->DefCell.get();
            def->DataType = CellCode::DtNumber;
            def->MarumeKind = 0;
            def->MarumeDigits = 3;
            sheet->SetEntryText(c, 1, QStringLiteral("1"), false);
            const QString col = XlsColName(c);
            for (int r = 2; r <= length + 1; ++r)
                sheet->SetEntryText(c, r, QStringLiteral("=%1%2*1.0001+1").arg(col).arg(r - 1),
                                    false);
        }
    }
    TBook book;
    TSheet *sheet = nullptr;
};

} // namespace

// Changing the head of every chain recalculates all 100 000 formula cells through their
// dependents.
static void BM_RecalcChainsThroughDependents(benchmark::State &state)
{
    const int chains = 10, length = 10000;
    ChainSheet s(chains, length);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int c = 1; c <= chains; ++c)
            s.sheet->SetEntryText(c, 1, QString::number(round % 2 + 2), false);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * chains * length);
}
BENCHMARK(BM_RecalcChainsThroughDependents)->Unit(benchmark::kMillisecond)->Iterations(3);

// Recalculating every formula of the sheet.
static void BM_RecalcAll(benchmark::State &state)
{
    ChainSheet s(10, 10000);
    for (auto _ : state)
        s.sheet->RecalcAll();
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_RecalcAll)->Unit(benchmark::kMillisecond)->Iterations(2);

// Typing 100 000 formulas (parse, link, evaluate).
static void BM_EnterFormulaChains(benchmark::State &state)
{
    for (auto _ : state) {
        ChainSheet s(10, 10000);
        benchmark::DoNotOptimize(s.sheet->FormulaCellCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_EnterFormulaChains)->Unit(benchmark::kMillisecond)->Iterations(1);

// A single-form sheet of 10 000 formula cells written as tag text with its data, and the
// text read back into a fresh sheet.
static void BM_SheetTagTextWrite(benchmark::State &state)
{
    ChainSheet s(10, 1000);
    s.sheet->ReportForm = 1;
    TDesignIO io;
    QString text;
    for (auto _ : state)
        io.WriteSheet(s.sheet, nullptr, text, true);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10010);
}
BENCHMARK(BM_SheetTagTextWrite)->Unit(benchmark::kMillisecond);

static void BM_SheetTagTextRead(benchmark::State &state)
{
    ChainSheet s(10, 1000);
    s.sheet->ReportForm = 1;
    QString text;
    TDesignIO().WriteSheet(s.sheet, nullptr, text, true);
    for (auto _ : state) {
        TXMLTag tree;
        tree.SetTagText(text);
        TBook book;
        TSheet *copy = book.GetSheet(book.AddSheet(QStringLiteral("copy")));
        TDesignIO().ReadSheet(copy, nullptr, false, tree);
        benchmark::DoNotOptimize(copy->FormulaCellCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10010);
}
BENCHMARK(BM_SheetTagTextRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
