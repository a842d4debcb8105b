// The work-section management summary on the tree benchmark's generated designs of 2 000 and
// 20 000 nodes, put into the sample database's work on SQLite, with five work sections: every
// 細別 holds a quantity and a unit price of each section and its own unit price. The summary's
// rows (design quantity and the five section quantities) are loaded beside the same values read
// by one SQL statement through SQLite's C API; deleting a section is timed beside one SQL UPDATE
// of the same records (both restored from a copy between rounds, outside the timing); the large
// design's Excel book is written through the workbook interface beside libxlsxwriter called
// straight with the same cells. Each pair notes what it built, and a ratio stands only where
// both sides agree.
#include "BenchBookDigest.h"
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchRawBook.h"
#include "BenchSampleDatabase.h"
#include "BenchSqlitePeer.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsxBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/Sheet.h"
#include "summaries/KbSel.h"
#include "summaries/SumK.h"
#include "summaries/SumKBook.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace zq;
using namespace zq::summaries;

namespace {

// Expanded, shown and tallied.
const QString kItemFlag = QStringLiteral("000001101").leftJustified(32, u'0');
constexpr int kSections = 5;

struct TDesign
{
    QTemporaryDir folder;
    TDbZQ db;
    TVstNodes nodes;
    std::unique_ptr<TVstDisp> disp;
    std::unique_ptr<TDbTblTool> tool;
    QString file, treeTable, attributeTable;
    int count = 0;

    explicit TDesign(const std::array<int, 5> &fan)
    {
        zqbench::PrepareSampleDatabase(db, folder.path());
        file = folder.filePath(QStringLiteral("zq.db"));
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(db.WorkId());
        TColObjList list;
        TKBSections sections(db, *tool);
        for (int i = 0; i < kSections; ++i) {
            TColObjItem &s = list.AddSection(true);
            s.KojiName = QStringLiteral("第%1工区").arg(i + 1);
            sections.StoreSection(s);
        }
        TTblTRW tree(&db);
        tree.DeclareWork(db.WorkId());
        tree.Open();
        db.Run(QStringLiteral("DELETE FROM %1").arg(tree.TableName()));
        treeTable = tree.TableName();
        TTblATW atw(&db);
        atw.DeclareWork(db.WorkId());
        attributeTable = atw.TableName();
        TMyTransaction tx(db);
        count = zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
            zqbench::BeginTreeRow(tree, no, level, parent, order, kItemFlag);
            tree.SetString(trwMSYOTANI, level == 4 ? QStringLiteral("m3") : QStringLiteral("式"));
            tree.SetFloat(trwKONKPLANNUM, level == 4 ? 40.5L + no % 97 : 1);
            if (level == 4) {
                TXMLTag doc;
                TXMLNode *root = doc.ForceRoot();
                doc.WriteString(doc.ForceNode(root, {QStringLiteral("%blgenk")}),
                                QString::number(1000 + no % 13 * 7.5), QStringLiteral("%tnk"));
                for (int s = 0; s < kSections; ++s) {
                    TXMLNode *item =
                        doc.ForceNode(root, {QStringLiteral("%blkbsum"), list[s].TagName()});
                    doc.WriteString(item,
                                    QStringLiteral("%1,0,3,%2").arg(1 + (no + s) % 8).arg(s % 3),
                                    QStringLiteral("%konkplannum"));
                    doc.WriteString(item, QString::number(990 + s), QStringLiteral("%tnk"));
                }
                tree.SetString(trwTREESANSIKI, doc.GetTagText());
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

// "treeno|design quantity|section quantities…" of each row, sorted.
std::string RowsDigest(QStringList lines)
{
    lines.sort();
    zqbench::LineDigest digest;
    for (const QString &line : lines)
        digest.Add(line);
    return digest.Text("rows");
}

void Load(benchmark::State &state, const std::string &name, TDesign &d)
{
    for (auto _ : state) {
        TSumKModel model;
        model.Load(d.db, *d.tool, *d.disp);
        state.PauseTiming();
        QStringList lines;
        for (const TRowObjItem &row : model.Rows) {
            QString line =
                QStringLiteral("%1|%2").arg(row.Item.TreeNo).arg(double(row.Quantity), 0, 'f', 3);
            for (int s = 0; s < model.Sections.Count(); ++s)
                line += QStringLiteral("|%1").arg(
                    double(row.SectionQuantity(model.Sections[s]).Quantity), 0, 'f', 3);
            lines << line + u'\n';
        }
        zqbench::NoteResult(name, RowsDigest(lines));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The quantity of section N in a tree record's block text, 0 without one. The tag text names a
// section item by its line "%kbsum=<n>" (see the tag-text writer), its quantity the first field
// of the line "%konkplannum=" below it.
QString SectionSql(int n)
{
    const QString from =
        QStringLiteral("substr(TREESANSIKI, instr(TREESANSIKI, '%kbsum=%1' || char(13)))").arg(n);
    const QString value = QStringLiteral("substr(%1, instr(%1, '%konkplannum=') + 13)").arg(from);
    return QStringLiteral("CASE WHEN instr(TREESANSIKI, '%kbsum=%1' || char(13)) = 0 THEN 0.0 "
                          "ELSE CAST(substr(%2, 1, instr(%2, ',') - 1) AS REAL) END")
        .arg(n)
        .arg(value);
}

void LoadPeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    QStringList columns;
    for (int s = 0; s < kSections; ++s)
        columns << SectionSql(s);
    const QString query =
        QStringLiteral("SELECT TREENO, KONKPLANNUM, %1 FROM %2 WHERE TREELEVEL BETWEEN 1 AND 4 "
                       "AND DELCOUNT = 0 AND SENTAKUSIGN = 1")
            .arg(columns.join(QStringLiteral(", ")), d.treeTable);
    for (auto _ : state) {
        QStringList lines;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(peer.Handle(), query.toUtf8().constData(), -1, &stmt, nullptr) !=
            SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(peer.Handle()));
            break;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QString line = QString::number(sqlite3_column_int64(stmt, 0));
            for (int c = 1; c < sqlite3_column_count(stmt); ++c)
                line += QStringLiteral("|%1").arg(sqlite3_column_double(stmt, c), 0, 'f', 3);
            lines << line + u'\n';
        }
        sqlite3_finalize(stmt);
        state.PauseTiming();
        zqbench::NoteResult(name, RowsDigest(lines));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The tree records and the attribute record back as they were before a deletion.
void Restore(zqbench::TSqlitePeer &peer, TDesign &d)
{
    peer.Exec(QStringLiteral("UPDATE %1 SET TREESANSIKI = (SELECT b.TREESANSIKI FROM sumk_tree b "
                             "WHERE b.TREENO = %1.TREENO)")
                  .arg(d.treeTable));
    peer.Exec(QStringLiteral("UPDATE %1 SET KOJISANSIKI = (SELECT KOJISANSIKI FROM sumk_attr)")
                  .arg(d.attributeTable));
}

// What a deletion of section 2 left: the records that still name it, and the other sections'
// quantities summed.
std::string AfterDeletion(zqbench::TSqlitePeer &peer, TDesign &d)
{
    QString sums;
    for (const int s : {0, 1, 3, 4})
        sums += QStringLiteral(", SUM(%1)").arg(SectionSql(s));
    return peer.Texts(
        QStringLiteral("SELECT SUM(instr(TREESANSIKI, '%kbsum=2' || char(13)) > 0)%1 FROM %2")
            .arg(sums, d.treeTable));
}

void Backup(zqbench::TSqlitePeer &peer, TDesign &d)
{
    peer.Exec(
        QStringLiteral("DROP TABLE IF EXISTS sumk_tree; DROP TABLE IF EXISTS sumk_attr; "
                       "CREATE TABLE sumk_tree (TREENO INTEGER PRIMARY KEY, TREESANSIKI TEXT); "
                       "INSERT INTO sumk_tree SELECT TREENO, TREESANSIKI FROM %1; "
                       "CREATE TABLE sumk_attr AS SELECT KOJISANSIKI FROM %2")
            .arg(d.treeTable, d.attributeTable));
}

void Delete(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    Backup(peer, d);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(peer, d);
        TColObjList list;
        TKBSections sections(d.db, *d.tool);
        sections.Read(list);
        state.ResumeTiming();
        sections.DeleteSection(list, 2);
        state.PauseTiming();
        zqbench::NoteResult(name, AfterDeletion(peer, d));
        state.ResumeTiming();
    }
    Restore(peer, d);
    state.SetItemsProcessed(state.iterations() * d.count);
}

// One UPDATE cuts section 2's item out of every record that holds it.
void DeletePeer(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::TSqlitePeer peer(d.file);
    Backup(peer, d);
    // From the item's line "%kbsum=2" to the end of its closing line "/%kbsum".
    const QString start = QStringLiteral("instr(TREESANSIKI, '%kbsum=2' || char(13))");
    const QString end = QStringLiteral("%1 + instr(substr(TREESANSIKI, %1), '/%kbsum' || char(13) "
                                       "|| char(10)) + 8")
                            .arg(start);
    const QString update =
        QStringLiteral("UPDATE %1 SET TREESANSIKI = substr(TREESANSIKI, 1, %2 - 1) || "
                       "substr(TREESANSIKI, %3) WHERE %2 > 0")
            .arg(d.treeTable, start, end);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(peer, d);
        state.ResumeTiming();
        if (!peer.Exec(update))
            state.SkipWithError(peer.Error().c_str());
        state.PauseTiming();
        zqbench::NoteResult(name, AfterDeletion(peer, d));
        state.ResumeTiming();
    }
    Restore(peer, d);
    state.SetItemsProcessed(state.iterations() * d.count);
}

// The summary laid out on its sheet, as the window shows it, for the book.
struct TShown
{
    TBook workBook, footBook;
    TSumKModel model;
    TSheetPair pair;
    TLsObj header;
    explicit TShown(TDesign &d)
    {
        model.Load(d.db, *d.tool, *d.disp);
        pair = model.Build(workBook, footBook, QStringLiteral("工区管理総括表"));
        model.Fill(*pair.Work);
        header.LsTyp = 0xf09000;
        header.LsNam = QStringLiteral("工区管理総括表");
    }
    void Write(const QString &file)
    {
        TXlsxCrtBook book(nullptr);
        book.CreateBook(file, 2007, 0);
        book.SelectBook(file);
        TQuietProgress quiet;
        WriteSumKBook(book, header.LsNam, &header, model, *pair.Work, quiet);
        book.CloseBook(file, true);
    }
};

void BookXlsx(benchmark::State &state, const std::string &name, TDesign &d)
{
    TShown shown(d);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sumk.xlsx"));
    for (auto _ : state)
        shown.Write(file);
    zqbench::NoteResult(name, zqbench::BookDigest(state, file));
}

// The same cells straight into libxlsxwriter.
void BookRaw(benchmark::State &state, const std::string &name, TDesign &d)
{
    zqbench::RawXlsxwriterBook(
        state, name, [&](const QString &f) { TShown(d).Write(f); }, "工区管理総括表",
        "ＭＳ ゴシック");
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
    const auto benches = zqbench::RegisterFixtureBenches<TDesign>({
        {"SumK/2k", Load, &small},
        {"SumK/2k/SqliteSelect", LoadPeer, &small},
        {"SumK/20k", Load, &large},
        {"SumK/20k/SqliteSelect", LoadPeer, &large},
        {"SumK/20k/DeleteSection", Delete, &large},
        {"SumK/20k/DeleteSection/SqliteUpdate", DeletePeer, &large},
        {"SumK/20k/BookXlsx", BookXlsx, &large},
        {"SumK/20k/BookRawXlsxwriter", BookRaw, &large},
    });
    // Each round of a deletion restores the design outside the timing: a few rounds.
    for (const char *name : {"SumK/20k/DeleteSection", "SumK/20k/DeleteSection/SqliteUpdate"})
        benches.at(name)->Iterations(3);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"SumK/2k", "SumK/2k/SqliteSelect"},
            {"SumK/20k", "SumK/20k/SqliteSelect"},
            {"SumK/20k", "SumK/2k", false},
            {"SumK/20k/DeleteSection", "SumK/20k/DeleteSection/SqliteUpdate"},
            {"SumK/20k/BookXlsx", "SumK/20k/BookRawXlsxwriter"},
        };
    });
}
