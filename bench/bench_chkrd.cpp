// The checks before a hand-over on SQLite designs of 2 000 and 20 000 細別 with a 代価表 of ten
// rows each (20 000 and 200 000 rows, a tenth of their V codes used twice): the eight checks at
// the design's master date, whose cost grows with the design, and the duplicate-code check
// beside SQLite answering the same question with GROUP BY ... HAVING over the same table. Both
// sides note the duplicated codes they found, and a ratio stands only where the two agree.
#include "BenchDigest.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "handover/checks/ChkRD.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <set>

using namespace zq;

namespace {

// Each sheet gets eleven table rows, not ten: row 0 has no code and no quantity and isn't counted
// in TDesign::rows, and rows 1 to 10 carry the V codes.
constexpr int kRowsPerSheet = 10;

struct TDesign
{
    TDbZQ db;
    QString folder;
    // Counts only the rows with a code, so the items per second of the three benchmarks below
    // refer to the same number.
    int rows = 0;
};

// The fan gives the children per level, and only the deepest level gets sheets. {1, 4, 5, 10, 10}
// makes 1*4*5*10*10 = 2000 sheets and so 20 000 coded rows; a last 100 makes ten times that.
std::unique_ptr<TDesign> MakeDesign(const QString &folder, const std::array<int, 5> &fan)
{
    auto d = std::make_unique<TDesign>();
    d->folder = folder;
    zqbench::PrepareSampleDatabase(d->db, folder);
    TTblTRW tree(&d->db);
    TTblSLW sheets(&d->db);
    TTblTLW lines(&d->db);
    zqbench::OpenEmptied(d->db, {&tree, &sheets, &lines});
    TMyTransaction tx(d->db);
    const QString flag = QStringLiteral("000001101").leftJustified(32, u'0');
    qint32 sheetNo = 0, lineNo = 0;
    zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
        zqbench::BeginTreeRow(tree, no, level, parent, order, flag);
        // Codes repeat from one tree row to another after 997 numbers: number 1000 gives
        // E000000003, the same as number 3.
        tree.SetString(trwMSYOCODE, QStringLiteral("E%1").arg(no % 997, 9, 10, QLatin1Char('0')));
        tree.SetFloat(trwKONKCALCNUM, 1);
        tree.Post();
        if (level < 4)
            return;
        zqbench::AppendSheetRow(sheets, ++sheetNo, no, 0x4A1000, QStringLiteral("代価表"));
        for (int e = 0; e <= kRowsPerSheet; ++e) {
            zqbench::BeginUnitRow(lines, ++lineNo, sheetNo, e, QStringLiteral("材料 %1").arg(e));
            lines.SetString(tlwTANSLISTKUBN, SheetKindCode(0x4A1000));
            // Every tenth row uses the code of the row before it.
            const qint32 code = lineNo % 10 == 0 ? lineNo - 1 : lineNo;
            lines.SetString(tlwZAIRCODE, e == 0 ? QString() : QStringLiteral("V%1").arg(code));
            lines.SetFloat(tlwTANSLISTNUM1, e == 0 ? 0 : 1);
            lines.Post();
            d->rows += e == 0 ? 0 : 1;
        }
    });
    tx.Commit();
    return d;
}

// The codes the log lists as duplicated.
std::string DuplicatedCodes(const QStringList &log)
{
    // A listed code stands after exactly six spaces, in square brackets with a space behind: "
    // [V9] ..." yields V9. Other log lines are passed over, so a change to the log's layout would
    // empty the digest.
    static const QRegularExpression item(QStringLiteral("^      \\[([^\\]]*)\\] "));
    // The set drops repeats and sorts in QString order, which is the order PeerGroupBy sorts into.
    // The digest depends on order, so both sides have to use the same one.
    std::set<QString> codes;
    for (const QString &line : log)
        if (const QRegularExpressionMatch m = item.match(line); m.hasMatch())
            codes.insert(m.captured(1));
    zqbench::LineDigest digest;
    for (const QString &c : codes)
        digest.Add(c + QLatin1Char('\n'));
    return digest.Text("codes");
}

void AllChecks(benchmark::State &state, TDesign &d)
{
    for (auto _ : state) {
        // A new checker for each pass, so that a pass neither starts from the log of the one
        // before nor adds to it.
        TChkRD checks(d.db);
        checks.SetInspectionDate(QStringLiteral("20240401"));
        checks.RunChecks();
        benchmark::DoNotOptimize(checks.Log().size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.rows));
}

void DuplicateCodes(benchmark::State &state, const std::string &name, TDesign &d)
{
    for (auto _ : state) {
        TChkRD checks(d.db);
        checks.CheckDuplicateCodes();
        // Reading the log back with a regular expression is no part of the check, so the clock
        // stands still for it.
        state.PauseTiming();
        zqbench::NoteResult(name, DuplicatedCodes(checks.Log()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.rows));
}

void PeerGroupBy(benchmark::State &state, const std::string &name, TDesign &d)
{
    // This cursor is never opened. It only supplies the table name for the work the design's
    // database is on.
    TTblTLW lines(&d.db);
    lines.DeclareWork(d.db.WorkId());
    zqbench::TSqlitePeer peer(d.folder + QStringLiteral("/zq.db"));
    // Like 'V%' leaves out the empty codes of the row 0 lines, which would otherwise form one
    // large group. The percent sign there has no digit behind it, so arg() fills only %1.
    const QString sql = QStringLiteral("Select ZAIRCODE From %1 Where DELCOUNT = 0 And ZAIRCODE "
                                       "Like 'V%' Group by ZAIRCODE Having count(*) > 1 Order by "
                                       "ZAIRCODE")
                            .arg(lines.TableName());
    for (auto _ : state) {
        std::vector<QString> codes;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(peer.Handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            codes.push_back(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        state.PauseTiming();
        // Sorted again in QString order, whatever collation the query used, to match the set in
        // DuplicatedCodes.
        std::sort(codes.begin(), codes.end());
        zqbench::LineDigest digest;
        for (const QString &c : codes)
            digest.Add(c + QLatin1Char('\n'));
        zqbench::NoteResult(name, digest.Text("codes"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.rows));
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the designs keep databases in folders it hands out.
    zqbench::SampleBenchHome home;
    QCoreApplication app(argc, argv);
    auto small = MakeDesign(home.Folder(QStringLiteral("small")), {1, 4, 5, 10, 10});
    auto large = MakeDesign(home.Folder(QStringLiteral("large")), {1, 4, 5, 10, 100});
    for (auto &[size, design] : {std::pair{"2k", small.get()}, {"20k", large.get()}}) {
        // The callbacks copy this pointer and run only inside RunWithRatios, while small and large
        // still own the designs.
        TDesign *d = design;
        benchmark::RegisterBenchmark((std::string("Checks/") + size).c_str(),
                                     [d](benchmark::State &s) { AllChecks(s, *d); })
            ->Unit(benchmark::kMillisecond);
        const std::string dup = std::string("DuplicateCodes/") + size;
        benchmark::RegisterBenchmark(dup.c_str(), [dup, d](benchmark::State &s) {
            DuplicateCodes(s, dup, *d);
        })->Unit(benchmark::kMillisecond);
        const std::string peer = dup + "/SQLite";
        benchmark::RegisterBenchmark(peer.c_str(), [peer, d](benchmark::State &s) {
            PeerGroupBy(s, peer, *d);
        })->Unit(benchmark::kMillisecond);
    }
    // The names must match the registered ones letter for letter. The pairs marked false set a
    // benchmark against itself at the other size, where the results differ by design.
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"DuplicateCodes/2k", "DuplicateCodes/2k/SQLite"},
            {"DuplicateCodes/20k", "DuplicateCodes/20k/SQLite"},
            {"Checks/20k", "Checks/2k", false},
            {"DuplicateCodes/20k", "DuplicateCodes/2k", false},
        };
    });
}
