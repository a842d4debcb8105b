// Start-up of the main window on the sample design: from creating the window to the work's tree
// shown with its first node selected (log-in, business category, tree and sheet list loaded),
// on the embedded database. Runs offscreen in a private home folder.
#include "BenchSampleDatabase.h"
#include "controls/ui/VstView.h"
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"
#include "mainwindow/MainFormRules.h"
#include "mainwindow/ui/FrmMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace zq;

namespace {

zqbench::SilentMessages g_messages;

void PrepareSampleDatabase(const QString &folder)
{
    TDbZQ db;
    zqbench::PrepareSampleDatabase(db, folder);
    db.Disconnect();
}

void BM_StartUpToTreeShown(benchmark::State &state)
{
    TSheetEditorFactory editors;
    int nodes = 0;
    for (auto _ : state) {
        TDbZQ db;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        TFrmMain form(db, editors);
        if (!form.Create()) {
            state.SkipWithError("start-up failed");
            break;
        }
        QApplication::processEvents();
        nodes = form.Tree()->GetTotalCount();
        state.PauseTiming();
        CommandGuard().Clear();
        form.close();
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.counters["messages"] = g_messages.Count;
}
BENCHMARK(BM_StartUpToTreeShown)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Never the real user's settings: a private home for the run.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zqbench-XXXXXX"));
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + u'/' + QString::fromLatin1(var).toLower()).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageService(&g_messages);
    PrepareSampleDatabase(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
