// Saving a design of about 50 MB of table files as a design file and opening it again, beside
// zip and unzip of the very same files with the same password, in one run; the same at about
// 5 MB shows how each side grows with ten times the data.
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

#include <unistd.h>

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
const QString kZipPassword = QStringLiteral("bench-pass");

// Calculation rows with long formula texts: this many make about 50 MB of table files.
constexpr int kRowsOf50MB = 68 * 1024 * 1024 / 1200;

// One size of design: its file, the zip of the same files and those files unpacked.
struct TDesignCase
{
    int rows = 0; // calculation rows added to the sample design
    QString design;
    QString zip;
    QString files;
};
std::map<int, TDesignCase> g_cases; // by megabytes
int g_rowsInWork = 0;

// Gives the work exactly Rows added calculation rows, appending or deleting the difference.
void SetAddedRows(int count)
{
    TDbTblTool tool(g_db);
    tool.SetWorkNo(g_db->WorkId());
    TTblCLW *rows = tool.GetWorkTable<TTblCLW>(true);
    if (count < g_rowsInWork) {
        g_db->Run(QStringLiteral("DELETE FROM %1 WHERE CALCLISTNO >= ?").arg(rows->TableName()),
                  {100000 + count});
    } else {
        const QString text = QStringLiteral("掘削土量＝延長×断面積（測点No.%1）").repeated(12);
        TMyTransaction tx(*g_db);
        for (int i = g_rowsInWork; i < count; ++i) {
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
    }
    tool.ReleaseTable(rows);
    g_rowsInWork = count;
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

// Every file below Folder with its size, in name order: what the two sides of a pair note.
std::string Listing(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        lines << QDir(folder).relativeFilePath(it.filePath()) + u':' +
                     QString::number(it.fileInfo().size());
    }
    lines.sort();
    return lines.join(u' ').toStdString();
}

// The files a design file holds.
std::string DesignListing(const QString &design)
{
    QTemporaryDir dir;
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    return archiver.Extract(design, dir.path()) == kArcOk ? Listing(dir.path())
                                                          : std::string("(unreadable)");
}

std::string CaseName(const char *benchmark, const benchmark::State &state)
{
    return std::string(benchmark) + "/" + std::to_string(state.range(0));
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
    const TDesignCase &c = g_cases.at(int(state.range(0)));
    SetAddedRows(c.rows);
    TQuietHost host;
    for (auto _ : state)
        TDesignFileIO(*g_db, host).Write(c.design);
    state.counters["MB"] = double(FolderBytes(c.files)) / (1024 * 1024);
    state.counters["file_KB"] = double(QFileInfo(c.design).size()) / 1024;
    zqbench::NoteResult(CaseName("BM_SaveDesign", state), DesignListing(c.design));
}

// Zip of the same files into a new file; Synced adds the one sync a save makes of its file, Level
// (empty: zip's own default) is zip's compression level.
void ZipSameFiles(benchmark::State &state, const char *name, bool synced,
                  const QString &level = QString())
{
    const TDesignCase &c = g_cases.at(int(state.range(0)));
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    const double before = zqbench::ChildrenCpuNs();
    // The zip unzip reads is the one at zip's own level.
    const QString target = level.isEmpty() ? c.zip : c.zip + QStringLiteral(".level") + level;
    QStringList args{
        QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"), kZipPassword, target,
        QStringLiteral(".")};
    if (!level.isEmpty())
        args.prepend(u'-' + level);
    for (auto _ : state) {
        QFile::remove(target);
        if (!Run(zip, args, c.files))
            state.SkipWithError("zip failed");
        if (synced) {
            QFile out(target);
            if (!out.open(QIODevice::ReadOnly) || ::fdatasync(out.handle()) != 0)
                state.SkipWithError("sync failed");
        }
    }
    zqbench::NoteChildrenCpu(state, before);
    state.counters["file_KB"] = double(QFileInfo(target).size()) / 1024;
    zqbench::NoteResult(CaseName(name, state), Listing(c.files));
}

void BM_ZipSameFiles(benchmark::State &state)
{
    ZipSameFiles(state, "BM_ZipSameFiles", false);
}

void BM_ZipSameFilesSynced(benchmark::State &state)
{
    ZipSameFiles(state, "BM_ZipSameFilesSynced", true);
}

// Zip at the level the design files are deflated at: the same compression work.
void BM_ZipSameFilesLevel3(benchmark::State &state)
{
    ZipSameFiles(state, "BM_ZipSameFilesLevel3", false, QStringLiteral("3"));
}

void BM_OpenDesign(benchmark::State &state)
{
    const TDesignCase &c = g_cases.at(int(state.range(0)));
    TQuietHost host;
    for (auto _ : state)
        TDesignFileIO(*g_db, host).Read(c.design, TDesignReadKind::ReferenceWork);
    zqbench::NoteResult(CaseName("BM_OpenDesign", state), DesignListing(c.design));
}

void BM_UnzipSameFiles(benchmark::State &state)
{
    const TDesignCase &c = g_cases.at(int(state.range(0)));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty() || !QFileInfo::exists(c.zip)) {
        state.SkipWithError("unzip or the zip file is missing");
        return;
    }
    QTemporaryDir out;
    const double before = zqbench::ChildrenCpuNs();
    for (auto _ : state)
        if (!Run(unzip,
                 {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"), kZipPassword,
                  c.zip, QStringLiteral("-d"), out.path()},
                 out.path()))
            state.SkipWithError("unzip failed");
    zqbench::NoteChildrenCpu(state, before);
    zqbench::NoteResult(CaseName("BM_UnzipSameFiles", state), Listing(out.path()));
}

// The archive step of a save alone: our archiver packing the very files zip packs.
void BM_PackSameFiles(benchmark::State &state)
{
    const TDesignCase &c = g_cases.at(int(state.range(0)));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("packed.zip"));
    TArchiver archiver;
    archiver.Password = kZipPassword;
    for (auto _ : state)
        if (archiver.Pack(c.files, target) != kArcOk)
            state.SkipWithError("packing failed");
    zqbench::NoteResult(CaseName("BM_PackSameFiles", state), Listing(c.files));
}

// The archive step of an open alone: our archiver unpacking the design file.
void BM_ExtractDesign(benchmark::State &state)
{
    const TDesignCase &c = g_cases.at(int(state.range(0)));
    QTemporaryDir out;
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    for (auto _ : state)
        if (archiver.Extract(c.design, out.path()) != kArcOk)
            state.SkipWithError("unpacking failed");
    zqbench::NoteResult(CaseName("BM_ExtractDesign", state), Listing(out.path()));
}

// The small case takes more rounds for a steady time; megabytes are the argument.
#define DESIGN_BENCH(name)                                                                         \
    BENCHMARK(name)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(30);                        \
    BENCHMARK(name)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)
DESIGN_BENCH(BM_SaveDesign);
DESIGN_BENCH(BM_ZipSameFiles);
DESIGN_BENCH(BM_ZipSameFilesSynced);
DESIGN_BENCH(BM_ZipSameFilesLevel3);
DESIGN_BENCH(BM_OpenDesign);
DESIGN_BENCH(BM_UnzipSameFiles);
DESIGN_BENCH(BM_PackSameFiles);
DESIGN_BENCH(BM_ExtractDesign);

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
    // The files zip and unzip work on: each design file's own contents.
    for (const int megabytes : {5, 50}) {
        TDesignCase &c = g_cases[megabytes];
        c.rows = kRowsOf50MB * megabytes / 50;
        const QString stem = home.path() + QStringLiteral("/%1mb").arg(megabytes);
        c.design = stem + QStringLiteral(".zqd");
        c.zip = stem + QStringLiteral("-same-files.zip");
        c.files = stem + QStringLiteral("-unpacked");
        SetAddedRows(c.rows);
        TQuietHost host;
        TDesignFileIO(*g_db, host).Write(c.design);
        TArchiver archiver;
        archiver.Password = DesignFilePassword();
        if (archiver.Extract(c.design, c.files) != kArcOk)
            return 1;
    }
    const int result =
        zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
            std::vector<zqbench::Ratio> ratios;
            for (const char *size : {"/5", "/50"})
                for (const auto &[ours, peer] : {std::pair{"BM_SaveDesign", "BM_ZipSameFiles"},
                                                 std::pair{"BM_OpenDesign", "BM_UnzipSameFiles"}})
                    for (const bool cpu : {false, true})
                        ratios.push_back(
                            {std::string(ours) + size, std::string(peer) + size, true, cpu});
            // Beside the plain ratio: zip with the sync a save makes of its file, and zip at
            // the save's compression level.
            for (const char *size : {"/5", "/50"})
                for (const char *peer : {"BM_ZipSameFilesSynced", "BM_ZipSameFilesLevel3"})
                    ratios.push_back(
                        {std::string("BM_SaveDesign") + size, std::string(peer) + size});
            // The archive step alone beside the same peer, and what the rest adds to it.
            for (const char *size : {"/5", "/50"})
                for (const auto &[ours, step, peer] :
                     {std::tuple{"BM_SaveDesign", "BM_PackSameFiles", "BM_ZipSameFiles"},
                      std::tuple{"BM_OpenDesign", "BM_ExtractDesign", "BM_UnzipSameFiles"}}) {
                    ratios.push_back({std::string(step) + size, std::string(peer) + size});
                    ratios.push_back({std::string(ours) + size, std::string(step) + size, false});
                }
            // Ten times the data should cost about ten times, on each side.
            for (const char *name :
                 {"BM_SaveDesign", "BM_ZipSameFiles", "BM_OpenDesign", "BM_UnzipSameFiles"})
                for (const bool cpu : {false, true})
                    ratios.push_back(
                        {std::string(name) + "/50", std::string(name) + "/5", false, cpu});
            return ratios;
        });
    db.Close();
    return result;
}
