// The surplus-soil summary on the tree benchmark's generated designs of 2 000 and 20 000 nodes,
// put into the sample database's work on SQLite: every 細別 classed by work, procurement and soil
// (excavation, fill of reused and bought soil, backfill, unsuitable soil), a tenth of them at a
// use rate of 0.9. The summary (entries, columns, volumes and balances) is built beside the same
// balance per soil class as one SQL statement through SQLite's C API; both note their balances
// and a ratio stands only where they agree. Form 1 of the large design is written to .xlsx
// through the workbook interface beside libxlsxwriter called straight with the same cells (the
// interface's book read back: its formulas' values go in as numbers); both books are read back
// and must hold the same texts. The growth ratio shows the cost growing with the size of the
// design.
#include "BenchBookDigest.h"
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchRawBook.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsxBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/Sheet.h"
#include "summaries/Doko.h"
#include "summaries/DokoPrint.h"
#include "summaries/DokoSheet.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace zq;

namespace {

// Expanded, shown and tallied.
const QString kItemFlag = QStringLiteral("000001101").leftJustified(32, u'0');

// Work and procurement class of an item by its number: cut, reused fill, bought fill,
// backfill, cut of 床堀, unsuitable soil.
constexpr std::array<std::pair<int, int>, 6> kClasses = {
    {{1, 0}, {3, 1}, {3, 4}, {5, 0}, {2, 0}, {9, 0}}};

struct TDesign
{
    QTemporaryDir folder;
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
    QString file, treeTable;
    int count = 0;

    explicit TDesign(const std::array<int, 5> &fan)
    {
        zqbench::PrepareSampleDatabase(db, folder.path());
        file = folder.filePath(QStringLiteral("zq.db"));
        TTblTRW tree(&db);
        tree.DeclareWork(db.WorkId());
        tree.Open();
        db.Run(QStringLiteral("DELETE FROM %1").arg(tree.TableName()));
        treeTable = tree.TableName();
        const QString reduced = QStringLiteral("%blcalc\r\n%userate=0.900\r\n/%blcalc\r\n");
        TMyTransaction tx(db);
        count = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
            zqbench::BeginTreeRow(tree, no, level, parent, order, kItemFlag);
            tree.SetString(trwMSYOTANI, level == 4 ? QStringLiteral("m3") : QStringLiteral("式"));
            tree.SetString(trwTOTALFLAG, QStringLiteral("0000"));
            if (level == 4) {
                const auto [work, procurement] = kClasses[size_t(no % 6)];
                tree.SetFlag(trfMaterialFlags, work);
                tree.SetFlag(trfMaterialFlags + 1, 1 + no % 8);
                tree.SetFlag(trfMaterialFlags + 2, procurement);
                tree.SetFloat(trwKONKCALCNUM, 12.5L + no % 97 + (no % 8) / 8.0L);
                if (no % 10 == 0 && work != 9)
                    tree.SetString(trwTREESANSIKI, reduced);
            }
            tree.Post();
        });
        tx.Commit();
        tree.Close();
        db.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        disp = std::make_unique<TVstDisp>(nodes, db);
        db.OpenDesignTree(*disp, false);
    }
};

void Summary(benchmark::State &state, const std::string &name, TDesign &d)
{
    for (auto _ : state) {
        TDokoModel model;
        model.Load(d.db, *d.disp);
        state.PauseTiming();
        zqbench::LineDigest digest;
        for (int j = 1; j <= int(model.Soils.size()); ++j)
            digest.Add(QStringLiteral("%1|%2\n")
                           .arg(model.Soils[j - 1])
                           .arg(double(StrToFloatSafe(model.Balance(j))), 0, 'f', 3));
        zqbench::NoteResult(name, digest.Text("rows"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The same balance: each tallied item's usable volume (change rate of its classes × quantity ×
// use rate, to one decimal) counted by its work class, and every unsuitable rest added.
void SummaryPeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    const QString query =
        QStringLiteral(
            "WITH r AS (SELECT CAST(substr(TOTALFLAG, 1, 1) AS INTEGER) AS w, "
            "CAST(substr(TOTALFLAG, 2, 1) AS INTEGER) AS s, "
            "CAST(substr(TOTALFLAG, 3, 1) AS INTEGER) AS p, round(KONKCALCNUM, 3) AS q, "
            "CASE WHEN instr(TREESANSIKI, '%userate=0.900') > 0 THEN 0.9 ELSE 1.0 END AS u "
            "FROM %1 WHERE TREELEVEL = 4 AND DELCOUNT = 0 AND SENTAKUSIGN = 1 "
            "AND substr(FLAG, 9, 1) = '1'), "
            "v AS (SELECT w, s, p, round(c * q * u, 1) AS used, "
            "round(c * q, 1) - round(c * q * u, 1) AS waste FROM (SELECT *, CASE WHEN w >= 3 "
            "AND s <= 3 THEN 1.111 ELSE 1.0 END AS c FROM r) WHERE w BETWEEN 1 AND 6) "
            "SELECT s, SUM(CASE WHEN w IN (1, 2) THEN used WHEN w = 5 THEN -used "
            "WHEN w IN (3, 4, 6) AND p = 1 THEN -used ELSE 0 END + waste) "
            "FROM v GROUP BY s ORDER BY s")
            .arg(d.treeTable);
    for (auto _ : state) {
        const std::string balances = peer.Rows(query);
        state.PauseTiming();
        if (balances.empty())
            state.SkipWithError(peer.Error().c_str());
        zqbench::NoteResult(name, balances);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The summary laid out on its sheets, as the window shows it, for form 1.
struct TForm1
{
    TBook workBook, footBook;
    TSheetHead head;
    TDokoModel model;
    TSheetPair pair;
    TLsObj header;
    TDokoPrintSetup setup = DokoPrintSetup(false, 0, false, QString(), QString(), QString());
    explicit TForm1(TDesign &d)
    {
        model.Load(d.db, *d.disp);
        pair = LayDokoSheet(workBook, footBook, model, head);
        FillDokoSheet(*pair.Work, *pair.Foot, model);
        header.LsTyp = kDokoSheetKind;
        header.LsNam = QStringLiteral("残土集計表");
    }
    void Write(const QString &file)
    {
        TXlsxCrtBook book(nullptr);
        book.CreateBook(file, 2007, 0);
        book.SelectBook(file);
        TQuietProgress quiet;
        WriteDokoForm1(book, header.LsNam, &header, model, *pair.Work, *pair.Foot, setup, quiet);
        book.CloseBook(file, true);
    }
};

void Form1Xlsx(benchmark::State &state, const std::string &name, TDesign &d)
{
    TForm1 form(d);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doko.xlsx"));
    for (auto _ : state)
        form.Write(file);
    zqbench::NoteResult(name, zqbench::BookDigest(state, file));
}

// The same cells straight into libxlsxwriter.
void Form1Raw(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::RawXlsxwriterBook(
        state, name, [&](const QString &f) { TForm1(d).Write(f); }, "残土集計表", "ＭＳ 明朝");
}

} // namespace

int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    ApplyBuiltInDefaults(GlobalSettings, {});
    TDesign small(zqbench::kSmallDesign);
    TDesign large(zqbench::kLargeDesign);
    // Opening the designs read their options: the change rates are the built-in ones.
    ApplyBuiltInDefaults(GlobalSettings, {});
    zqbench::RegisterFixtureBenches<TDesign>({
        {"Doko/2k", Summary, &small},
        {"Doko/20k", Summary, &large},
        {"Doko/20k/SqliteGroupBy", SummaryPeer, &large},
        {"Doko/20k/Form1Xlsx", Form1Xlsx, &large},
        {"Doko/20k/Form1RawXlsxwriter", Form1Raw, &large},
    });
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"Doko/20k", "Doko/20k/SqliteGroupBy"},
            {"Doko/20k", "Doko/2k", false},
            {"Doko/20k/Form1Xlsx", "Doko/20k/Form1RawXlsxwriter"},
        };
    });
}
