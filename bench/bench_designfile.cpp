// Saving a design of about 50 MB of table files as a design file and opening it again, beside
// zip and unzip of the very same files with the same password, in one run.
#include "database/DbAlias.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/Archiver.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"
#include "mainwindow/DesignFileIO.h"

#include "BenchRatios.h"
#include "BenchSampleDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zq;

namespace {

// The windows around a read or write do nothing here.
class TQuietTree : public IDesignTreeView
{
public:
    void ClearTree() override {}
    void SetDesignLook(bool) override {}
    void InsertRoot(std::unique_ptr<TTrObj>) override {}
    void ShowRootSheets() override {}
    void ShowProgress(const QString &, int) override {}
    void HideProgress() override {}
    void LoadChildren(TTblTRW &) override {}
    void ExpandRoot() override {}
    void UpdateRootMark() override {}
    void SaveNodeStates(TTblTRW &) override {}
};

class TQuietHost : public IDesignFileHost
{
public:
    TQuietTree tree;
    void SetProgressMaximum(int) override {}
    void ProgressStep() override {}
    IDesignTreeView &TreeView() override { return tree; }
    std::optional<bool> AskUnitSheetsAsPriceSheets() override { return false; }
};

zqbench::SilentMessages g_messages;
TDbZQ *g_db = nullptr;
QString g_folder;
QString g_design;
QString g_zip;
QString g_files; // the design file's contents, unpacked
const QString kZipPassword = QStringLiteral("bench-pass");

// Calculation rows with long formula texts until the table files hold about Megabytes.
void FillWork(int megabytes)
{
    TDbTblTool tool(g_db);
    tool.SetWorkNo(g_db->WorkId());
    TTblCLW *rows = tool.GetWorkTable<TTblCLW>(true);
    const QString text = QStringLiteral("掘削土量＝延長×断面積（測点No.%1）").repeated(12);
    const int count = megabytes * 1024 * 1024 / 1200;
    TMyTransaction tx(*g_db);
    for (int i = 0; i < count; ++i) {
        rows->Append();
        rows->SetInteger(clwCALCLISTNO, 100000 + i);
        rows->SetInteger(clwSUMLISTNO, 1);
        rows->SetInteger(clwCALCLISTORDER, i);
        rows->SetInteger(clwRENKEICODE, 0);
        rows->SetInteger(clwDELCOUNT, 0);
        rows->SetString(rows->IndexOfField(QStringLiteral("CALCLISTNAME")), text.arg(i));
        rows->SetString(rows->IndexOfField(QStringLiteral("CALCLISTTEKIYO")), text.arg(i));
        rows->Post();
    }
    tx.Commit();
    tool.ReleaseTable(rows);
}

qint64 FolderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

bool Run(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

void BM_SaveDesign(benchmark::State &state)
{
    TQuietHost host;
    for (auto _ : state)
        TDesignFileIO(*g_db, host).Write(g_design);
    state.counters["MB"] = double(FolderBytes(g_files)) / (1024 * 1024);
}
BENCHMARK(BM_SaveDesign)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZipSameFiles(benchmark::State &state)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    for (auto _ : state) {
        QFile::remove(g_zip);
        if (!Run(zip,
                 {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"), kZipPassword,
                  g_zip, QStringLiteral(".")},
                 g_files))
            state.SkipWithError("zip failed");
    }
}
BENCHMARK(BM_ZipSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenDesign(benchmark::State &state)
{
    TQuietHost host;
    for (auto _ : state)
        TDesignFileIO(*g_db, host).Read(g_design, TDesignReadKind::ReferenceWork);
}
BENCHMARK(BM_OpenDesign)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnzipSameFiles(benchmark::State &state)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty() || !QFileInfo::exists(g_zip)) {
        state.SkipWithError("unzip or the zip file is missing");
        return;
    }
    QTemporaryDir out;
    for (auto _ : state)
        if (!Run(unzip,
                 {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"), kZipPassword,
                  g_zip, QStringLiteral("-d"), out.path()},
                 out.path()))
            state.SkipWithError("unzip failed");
}
BENCHMARK(BM_UnzipSameFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zqbench-XXXXXX"));
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + u'/' + QString::fromLatin1(var).toLower()).toLocal8Bit());
    QCoreApplication app(argc, argv);
    SetMessageService(&g_messages);
    // The controller goes before the application and the settings it uses.
    TDbZQ db;
    g_db = &db;
    zqbench::PrepareSampleDatabase(db, home.path());
    FillWork(68); // about 50 MB of table files
    g_folder = home.path();
    g_design = g_folder + QStringLiteral("/bench.zqd");
    g_zip = g_folder + QStringLiteral("/same-files.zip");
    g_files = g_folder + QStringLiteral("/unpacked");
    // The files zip and unzip work on: the design file's own contents.
    TQuietHost host;
    TDesignFileIO(*g_db, host).Write(g_design);
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    if (archiver.Extract(g_design, g_files) != kArcOk)
        return 1;
    const int result =
        zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
            return std::vector<zqbench::Ratio>{
                {"BM_SaveDesign/iterations:3", "BM_ZipSameFiles/iterations:3"},
                {"BM_OpenDesign/iterations:3", "BM_UnzipSameFiles/iterations:3"},
            };
        });
    db.Close();
    return result;
}
