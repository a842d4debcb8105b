// The string grid at a million rows and 50 columns: opening it, painting one screen, and
// paging from the top to the bottom painting every page, with no widget per row or cell.
#include "controls/ui/StringGridEx.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

using namespace zq;

namespace {

constexpr int kCols = 50;
const QSize kScreen(1366, 768);

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Rows data rows under one title row: each row carries its number, a work name and a
// quantity; the first screen is filled in every column.
std::unique_ptr<TStringGridEx> MakeGrid(int rows)
{
    auto g = std::make_unique<TStringGridEx>();
    g->SetColCount(kCols);
    g->SetRowCount(rows + 1);
    g->SetOptions(g->Options() | goEditing);
    const QString name = QStringLiteral("床掘り（土砂）");
    for (int c = 1; c < kCols; ++c)
        g->SetCells(c, 0, QStringLiteral("項目%1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        g->SetCells(0, r, QString::number(r));
        g->SetCells(1, r, name);
        g->SetCells(2, r, QString::number(r * 0.125, 'f', 3));
    }
    for (int r = 1; r <= 40 && r <= rows; ++r)
        for (int c = 3; c < kCols; ++c)
            g->SetCells(c, r, QStringLiteral("%1.%2").arg(r).arg(c));
    g->resize(kScreen);
    g->show();
    return g;
}

void PaintScreen(TStringGridEx &g, QImage &image)
{
    QPainter painter(&image);
    g.PaintCells(painter, image.rect());
}

void PageDown(TStringGridEx &g)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&g, &press);
}

} // namespace

// Creating the grid, filling three columns of every row and showing it.
static void BM_OpenGrid(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto g = MakeGrid(rows);
        state.counters["heap_bytes_per_row"] = double(HeapInUse() - before) / rows;
        state.counters["child_widgets"] = double(g->findChildren<QWidget *>().size());
    }
}
BENCHMARK(BM_OpenGrid)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Painting the visible cells of a 1366 x 768 grid once.
static void BM_PaintOneScreen(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    QImage image(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintScreen(*g, image);
    state.counters["visible_cells"] = double(g->VisibleColCount() + 1) * (g->VisibleRowCount() + 1);
}
BENCHMARK(BM_PaintOneScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Page Down from the first row to the last, painting every page; cost grows with the pages.
static void BM_ScrollTopToBottomByPage(benchmark::State &state)
{
    auto g = MakeGrid(int(state.range(0)));
    g->setFocus();
    QImage image(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int64_t pages = 0;
    for (auto _ : state) {
        g->SetRow(1);
        g->SetTopRow(1);
        while (g->Row() < g->RowCount() - 1) {
            PageDown(*g);
            PaintScreen(*g, image);
            ++pages;
        }
    }
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    state.counters["s_per_page"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollTopToBottomByPage)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
