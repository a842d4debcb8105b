// The tree view with large trees: loading nodes into the view's model (in one update bracket
// and node by node), the same load with no window, and scrolling a loaded tree from top to
// bottom page by page with a repaint of each page. Ten times the nodes should cost about ten
// times the time.
#include "controls/VstNodes.h"
#include "controls/ui/VstView.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace zq;

namespace {
// Top-level nodes of ten children each, as a design tree's work types and items.
template <class Tree> void Fill(Tree &tree, int nodes)
{
    for (int i = 0; i < nodes / 10; ++i) {
        TVstNode *top = tree.AddChildText(nullptr, QStringLiteral("工種 %1").arg(i));
        for (int j = 0; j < 9; ++j)
            tree.AddChildText(top, QStringLiteral("細別 %1-%2").arg(i).arg(j));
    }
}

void LoadInOneUpdate(benchmark::State &state, bool expandAll)
{
    for (auto _ : state) {
        TVstView view;
        view.resize(400, 600);
        view.BeginUpdate();
        Fill(view, int(state.range(0)));
        if (expandAll)
            view.Expand(nullptr, true);
        view.EndUpdate();
        view.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.Model().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadIntoViewInOneUpdate(benchmark::State &state)
{
    LoadInOneUpdate(state, false);
}
BENCHMARK(BM_LoadIntoViewInOneUpdate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with every node expanded (a tenth of the nodes have children): the toolkit's view
// keeps one persistent index per expanded node.
void BM_LoadIntoViewExpanded(benchmark::State &state)
{
    LoadInOneUpdate(state, true);
}
BENCHMARK(BM_LoadIntoViewExpanded)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadIntoViewNodeByNode(benchmark::State &state)
{
    for (auto _ : state) {
        TVstView view;
        view.resize(400, 600);
        view.show();
        Fill(view, int(state.range(0)));
        benchmark::DoNotOptimize(view.Model().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadIntoViewNodeByNode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadWithoutWindow(benchmark::State &state)
{
    for (auto _ : state) {
        TVstNodes nodes;
        Fill(nodes, int(state.range(0)));
        benchmark::DoNotOptimize(nodes.GetAllItems().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadWithoutWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScrollTopToBottom(benchmark::State &state)
{
    TVstView view;
    view.resize(400, 600);
    view.BeginUpdate();
    Fill(view, int(state.range(0)));
    view.Expand(nullptr, true);
    view.EndUpdate();
    view.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
            bar->setValue(v);
            view.viewport()->repaint();
            ++pages;
        }
        bar->setValue(0);
    }
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScrollTopToBottom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
