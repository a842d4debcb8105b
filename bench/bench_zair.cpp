// The material summary on generated designs of 2 000 and 20 000 nodes, put into the sample
// database's work on SQLite: every 細別 holds a 代価表 per 10 units with three of twenty
// materials. The summary over the whole design (rows read through the tree, sorted by their
// CP932 keys and merged) is built beside the same sums by one SQL GROUP BY over the work tables
// through SQLite's C API; both note each material's total and a ratio stands only where they
// agree. The growth ratio shows the cost growing with the size of the design.
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "summaries/Zair.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace zq;
using namespace zq::summaries;

namespace {

// Expanded, shown and tallied.
const QString kItemFlag = QStringLiteral("000001101").leftJustified(32, u'0');
// Materials are chosen by a number modulo this, so they run from 材料00 to 材料19 and the grouped
// result has at most twenty rows, however large the design.
constexpr int kMaterials = 20;

// Writes every pair under one %blcalc node and returns the whole tag text. The query in
// SummaryPeer finds the values by searching that text for '%per=' and '%unt=', so a key renamed
// here must be renamed there too.
QString Calc(std::initializer_list<std::pair<const char *, QString>> items)
{
    TXMLTag doc;
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
    for (const auto &[name, value] : items)
        doc.WriteString(calc, value, QString::fromLatin1(name));
    return doc.GetTagText();
}

// The names differ in their digits only, so that CP932 and UTF-8 order them alike.
QString MaterialName(int m)
{
    return QStringLiteral("材料%1").arg(m, 2, 10, QLatin1Char('0'));
}

// Members are destroyed in reverse order: disp goes before the nodes and the database it was built
// on, and the temporary folder goes last, after db.
struct TDesign
{
    QTemporaryDir folder;
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
    QString file, treeTable, sheetTable, lineTable;
    int count = 0;

    explicit TDesign(const std::array<int, 5> &fan)
    {
        zqbench::PrepareSampleDatabase(db, folder.path());
        file = folder.filePath(QStringLiteral("zq.db"));
        TTblTRW tree(&db);
        TTblSLW sheets(&db);
        TTblTLW lines(&db);
        zqbench::OpenEmptied(db, {&tree, &sheets, &lines});
        treeTable = tree.TableName();
        sheetTable = sheets.TableName();
        lineTable = lines.TableName();
        // These indexes count from 0 while substr in SQL counts from 1, so 23 and 24 are the
        // characters 24 and 25 that SummaryPeer tests.
        QString material = QString().leftJustified(26, u'0');
        material[23] = u'1'; // counted
        material[24] = u'1'; // a material
        const QString head = Calc({{"%per", QStringLiteral("10")}, {"%unt", QStringLiteral("m3")}});
        qint32 sheetNo = 0, lineNo = 0;
        TMyTransaction tx(db);
        count = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
            zqbench::BeginTreeRow(tree, no, level, parent, order, kItemFlag);
            tree.SetString(trwMSYOTANI, level == 4 ? QStringLiteral("m3") : QStringLiteral("式"));
            // Only level 4 carries a quantity. Node 100, for example, gets 12.5 + 3 + 4/8 = 16.
            if (level == 4)
                tree.SetFloat(trwKONKCALCNUM, 12.5L + no % 97 + (no % 8) / 8.0L);
            tree.Post();
            if (level < 4)
                return;
            zqbench::AppendSheetRow(sheets, ++sheetNo, no, 0x4A1000, QStringLiteral("代価表"));
            // Entry 0 is the head of the sheet and entries 1 to 3 are its materials.
            for (int e = 0; e <= 3; ++e) {
                // Node 100 gets the materials 3, 6 and 9 (703, 706 and 709 modulo 20). The offsets
                // differ by less than 20, so a sheet never holds the same material twice.
                const int m = (no * 7 + e * 3) % kMaterials;
                zqbench::BeginUnitRow(lines, ++lineNo, sheetNo, e,
                                      e == 0 ? QString() : MaterialName(m));
                // The head's flags are all zeros, which keeps it out of the sums.
                lines.SetString(tlwFLAG, e == 0 ? QString().leftJustified(26, u'0') : material);
                lines.SetString(tlwTOTALFLAG, QStringLiteral("0000"));
                if (e == 0) {
                    lines.SetString(tlwTANSLISTSANSIKI, head);
                } else {
                    // The standard follows from the material number (7 gives 規格3), as the name
                    // does, so grouping by name, standard and unit never splits a material.
                    lines.SetString(tlwTANSLISTKIKA, QStringLiteral("規格%1").arg(m % 4));
                    lines.SetString(
                        tlwTANSLISTSANSIKI,
                        Calc({{"%unt", QStringLiteral("kg")},
                              {"%zcd", QStringLiteral("Z%1").arg(m, 4, 10, QLatin1Char('0'))}}));
                    // Material 3 gets 0.5 + 0.75 = 1.25. Under an item quantity of 16 and a sheet
                    // per 10 it adds 1.25 * 16 / 10 = 2 to its total.
                    lines.SetFloat(tlwTANSLISTNUM1, 0.5L + m * 0.25L);
                }
                lines.Post();
            }
        });
        tx.Commit();
        // Moves what a write-ahead log holds into the database file, so that neither side reads
        // through a long log. It has to follow the commit, as SQLite does not checkpoint inside an
        // open write transaction.
        db.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        disp = std::make_unique<TVstDisp>(nodes, db);
        // The tree is opened once here, so its loading is not part of the measured loop.
        db.OpenDesignTree(*disp, false);
    }
};

void Summary(benchmark::State &state, const std::string &name, TDesign &d)
{
    for (auto _ : state) {
        // A new object in each iteration, so no rows carry over from the one before.
        TZairRows rows;
        rows.Load(d.db, *d.disp, {});
        const std::vector<TZairLine> lines = rows.Lines(TZairMethod::Koji);
        state.PauseTiming();
        // Three decimals hide the last-bit differences between the sums made here and SQLite's
        // double arithmetic. The line format must stay the same as in SummaryPeer, or the results
        // no longer match.
        zqbench::LineDigest digest;
        for (const TZairLine &line : lines)
            digest.Add(QStringLiteral("%1|%2|%3|%4\n")
                           .arg(line.Name, line.Kika, line.Unit)
                           .arg(double(line.Quantity), 0, 'f', 3));
        zqbench::NoteResult(name, digest.Text("materials"));
        state.ResumeTiming();
    }
    // Counts the nodes of the design, not the summary lines, so the rate reads as nodes per
    // second.
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The same sums: each counted material row of a 代価表 times its item's quantity over the
// sheet's per-quantity, per name, standard and unit.
void SummaryPeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    // The arg call replaces only %1 to %3; '%per=' and '%unt=' have no digit after the sign and
    // stay as they are. The + 5 skips the five characters of the key, CAST keeps just the leading
    // number of what follows, and the unit is cut to two characters, which fits "kg".
    const QString query =
        QStringLiteral(
            "WITH per AS (SELECT SUMLISTNO AS no, CAST(substr(TANSLISTSANSIKI, "
            "instr(TANSLISTSANSIKI, '%per=') + 5) AS REAL) AS per FROM %3 "
            "WHERE TANSLISTLEVEL = 0 AND PARENTNO = 0 AND TANSLISTORDER = 0 AND DELCOUNT = 0) "
            "SELECT l.TANSLISTNAME, l.TANSLISTKIKA, "
            "substr(l.TANSLISTSANSIKI, instr(l.TANSLISTSANSIKI, '%unt=') + 5, 2), "
            "SUM(l.TANSLISTNUM1 * t.KONKCALCNUM / per.per) "
            "FROM %3 l JOIN %2 s ON s.SUMLISTNO = l.SUMLISTNO AND s.DELCOUNT = 0 "
            "JOIN %1 t ON t.TREENO = s.TREENO JOIN per ON per.no = l.SUMLISTNO "
            "WHERE l.TANSLISTLEVEL = 6 AND l.SENTAKUSIGN = 1 AND l.DELCOUNT = 0 "
            "AND substr(l.FLAG, 24, 1) = '1' AND substr(l.FLAG, 25, 1) <> '9' "
            "AND t.TREELEVEL = 4 AND t.SENTAKUSIGN = 1 AND t.DELCOUNT = 0 "
            "AND substr(t.FLAG, 9, 1) = '1' AND per.per <> 0 "
            "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3")
            .arg(d.treeTable, d.sheetTable, d.lineTable);
    const QByteArray sql = query.toUtf8();
    // SQLite's pointer is valid only until the next step or finalize, so the text is copied into a
    // QString at once.
    const auto text = [](sqlite3_stmt *stmt, int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
    };
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        // Preparing inside the loop makes parsing and planning part of the measured time. On
        // failure stmt stays null, so leaving the loop needs no finalize.
        if (sqlite3_prepare_v2(peer.Handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(peer.Handle()));
            break;
        }
        zqbench::LineDigest digest;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            digest.Add(QStringLiteral("%1|%2|%3|%4\n")
                           .arg(text(stmt, 0), text(stmt, 1), text(stmt, 2))
                           .arg(sqlite3_column_double(stmt, 3), 0, 'f', 3));
        sqlite3_finalize(stmt);
        state.PauseTiming();
        zqbench::NoteResult(name, digest.Text("materials"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

} // namespace

int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    zqbench::SilentMessages messages;
    // The service is registered by address, so messages is declared before the designs and
    // outlives them.
    SetMessageService(&messages);
    ApplyBuiltInDefaults(GlobalSettings, {});
    // Both designs are built before any benchmark runs, and the benches hold pointers to them, so
    // they must live until RunWithRatios returns.
    TDesign small(zqbench::kSmallDesign);
    TDesign large(zqbench::kLargeDesign);
    zqbench::RegisterFixtureBenches<TDesign>({
        {"Zair/2k", Summary, &small},
        {"Zair/20k", Summary, &large},
        {"Zair/20k/SqliteGroupBy", SummaryPeer, &large},
    });
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        // The first pair works on the same large design. The second sets two sizes against each
        // other, whose totals differ by nature.
        return std::vector<zqbench::Ratio>{
            {"Zair/20k", "Zair/20k/SqliteGroupBy"},
            {"Zair/20k", "Zair/2k", false},
        };
    });
}
