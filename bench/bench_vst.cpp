// The tree view with large trees: loading nodes into the view's model (in one update bracket
// and node by node), the same load with no window, and scrolling a loaded tree from top to
// bottom page by page with a repaint of each page. Ten times the nodes should cost about ten
// times the time. The toolkit's own item model (QStandardItemModel in a QTreeView) loads the same
// tree as the peer; the ratios of our loads to it are printed at the end.
#include "controls/VstNodes.h"
#include "controls/ui/VstView.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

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

// The peer: the same tree in the toolkit's standard item model, shown by a plain tree view.
void BM_PeerStandardItemModel(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    for (auto _ : state) {
        QTreeView view;
        view.resize(400, 600);
        QStandardItemModel model;
        QStandardItem *root = model.invisibleRootItem();
        for (int i = 0; i < nodes / 10; ++i) {
            auto *top = new QStandardItem(QStringLiteral("工種 %1").arg(i));
            for (int j = 0; j < 9; ++j)
                top->appendRow(new QStandardItem(QStringLiteral("細別 %1-%2").arg(i).arg(j)));
            root->appendRow(top);
        }
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeerStandardItemModel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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

// Keeps each run's time per iteration so that the loads can be set against the peer's.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        for (const char *size : {"10000", "100000"}) {
            const auto peer = m_times.find(std::string("BM_PeerStandardItemModel/") + size);
            if (peer == m_times.end())
                continue;
            for (const char *ours : {"BM_LoadIntoViewInOneUpdate", "BM_LoadIntoViewNodeByNode",
                                     "BM_LoadWithoutWindow"}) {
                const auto own = m_times.find(std::string(ours) + "/" + size);
                if (own != m_times.end())
                    std::printf("%s/%s : peer = %.2f\n", ours, size, own->second / peer->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};
} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
