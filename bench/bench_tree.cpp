// A design's work-breakdown tree loaded from the work tables into the tree with no window: 2 000
// and 20 000 nodes (one sheet per 種別 and 細別), on SQLite, beside plain Qt SQL filling a
// QStandardItemModel with the same nodes from the columns the tree shows (and from every
// column); both sides note the captions, levels and sheet kinds they built, and a ratio stands
// only where they agree. The growth ratio shows the cost growing with the size.
#include "BenchDigest.h"
#include "BenchHome.h"
#include "BenchRatios.h"
#include "BenchWorkRows.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/VstDisp.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <unordered_map>

using namespace zq;

namespace {

const QString kWork = QStringLiteral("0001");

// Levels 0-4 with the given number of children per node at each level.
int FillWork(TDbZQ &db, const std::array<int, 5> &fan)
{
    TTblTRW tree(&db);
    tree.DeclareWork(kWork);
    tree.CreateWork();
    TTblSLW sheets(&db);
    sheets.DeclareWork(kWork);
    sheets.CreateWork();
    tree.Open();
    sheets.Open();
    TMyTransaction tx(db);
    qint32 sheetNo = 0;
    const int next =
        zqbench::GenerateTree(fan, [&](qint32 no, int level, qint32 parent, int order) {
            zqbench::BeginTreeRow(tree, no, level, parent, order, QStringLiteral("000001110"));
            tree.Post();
            if (level >= 3)
                zqbench::AppendSheetRow(sheets, ++sheetNo, no, level == 3 ? 0x431000 : 0x441000,
                                        QStringLiteral("計算書"));
        });
    tx.Commit();
    tree.Close();
    sheets.Close();
    return next;
}

// What a tree holds, as both sides note it: the nodes in tree order with their level, caption
// and sheet kinds, as a count and a digest.
class TTreeSignature
{
public:
    void Node(int level, const QString &caption, const QStringList &sheetKinds)
    {
        m_digest.Add(QStringLiteral("%1|%2|%3\n").arg(level).arg(caption, sheetKinds.join(u',')));
    }
    std::string Text() const { return m_digest.Text("nodes"); }

private:
    zqbench::LineDigest m_digest;
};

// The view's nodes below the design node, in tree order.
std::string ViewSignature(TVstDisp &disp, TVstNodes &nodes)
{
    TTreeSignature sig;
    for (TVstNode *n = nodes.GetFirst()->GetNext(); n; n = n->GetNext()) {
        const TTrObj *r = disp.Record(n);
        QStringList kinds;
        for (int i = 0; r->LsList && i < r->LsList->Count(); ++i)
            kinds << SheetKindCode((*r->LsList)[i]->LsTyp);
        sig.Node(r->TrLvl, GetTrNodeCaption(r, false), kinds);
    }
    return sig.Text();
}

void LoadTree(benchmark::State &state, const std::string &name, const QString &alias,
              std::array<int, 5> fan)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    db.TMyDb::Connect(alias, QString(), QString(), QString(), false);
    const int count = FillWork(db, fan);
    // The rows just written are settled into the file, as the peers find them.
    db.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    for (auto _ : state) {
        TVstNodes nodes;
        TVstDisp disp(nodes, db);
        auto root = NewTrObj(-1);
        disp.InsertRoot(std::move(root));
        TDbTblTool tool(&db);
        tool.SetWorkNo(kWork);
        disp.LoadChildren(nodes.GetFirst(), tool);
        state.PauseTiming();
        if (nodes.GetTotalCount() != count + 1)
            state.SkipWithError("nodes lost");
        zqbench::NoteResult(name, ViewSignature(disp, nodes));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The peer: plain Qt SQL on the same file; the live rows of the tree and of its sheets, read in
// the tree's order into the items of a QStandardItemModel, the nodes under their parents.
// Shown: only the columns the tree shows (structure, caption, flags, the sheets' kinds);
// otherwise every column, as a peer that takes whole rows would.
void PeerLoad(benchmark::State &state, const std::string &name, const QString &file, bool shown)
{
    const QString connection = QStringLiteral("treepeer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
        const QString tree = QStringLiteral("TREEDAT") + kWork;
        const QString sheets = QStringLiteral("SUMLISTDAT") + kWork;
        const QString treeColumns = shown ? QStringLiteral("TREENO, TREELEVEL, PARENTNO, MSYONAME, "
                                                           "MSYOKIKA, LISTKUBN, FLAG, SENTAKUSIGN")
                                          : QStringLiteral("*");
        const QString sheetColumns =
            shown ? QStringLiteral("TREENO, SUMLISTKUBN, LISTNAME") : QStringLiteral("*");
        int count = 0;
        for (auto _ : state) {
            QStandardItemModel model;
            std::unordered_map<qint32, QStandardItem *> items;
            QSqlQuery rows(db);
            rows.setForwardOnly(true);
            rows.exec(QStringLiteral("SELECT %1 FROM %2 WHERE DELCOUNT = 0 "
                                     "ORDER BY TREELEVEL, PARENTNO, TREEORDER")
                          .arg(treeColumns, tree));
            const QSqlRecord treeRecord = rows.record();
            const int no = treeRecord.indexOf(QStringLiteral("TREENO")),
                      level = treeRecord.indexOf(QStringLiteral("TREELEVEL")),
                      parent = treeRecord.indexOf(QStringLiteral("PARENTNO")),
                      nameAt = treeRecord.indexOf(QStringLiteral("MSYONAME")),
                      kika = treeRecord.indexOf(QStringLiteral("MSYOKIKA")),
                      flag = treeRecord.indexOf(QStringLiteral("FLAG"));
            while (rows.next()) {
                const int lvl = rows.value(level).toInt();
                const QString kikaku = rows.value(kika).toString();
                const QString caption = kikaku.trimmed().isEmpty()
                                            ? rows.value(nameAt).toString()
                                            : rows.value(nameAt).toString() + QStringLiteral("（") +
                                                  kikaku + QStringLiteral("）");
                auto *item = new QStandardItem(caption);
                item->setData(lvl, Qt::UserRole);
                item->setData(rows.value(flag), Qt::UserRole + 1);
                const auto up = items.find(rows.value(parent).toInt());
                (up == items.end() ? model.invisibleRootItem() : up->second)->appendRow(item);
                items[rows.value(no).toInt()] = item;
            }
            QSqlQuery lists(db);
            lists.setForwardOnly(true);
            lists.exec(QStringLiteral("SELECT %1 FROM %2 WHERE CONNECTFLAG = 0 AND DELCOUNT = 0 "
                                      "ORDER BY TREENO, SUMLISTORDER")
                           .arg(sheetColumns, sheets));
            const QSqlRecord listRecord = lists.record();
            const int owner = listRecord.indexOf(QStringLiteral("TREENO")),
                      kind = listRecord.indexOf(QStringLiteral("SUMLISTKUBN"));
            while (lists.next()) {
                const auto it = items.find(lists.value(owner).toInt());
                if (it == items.end())
                    continue;
                QStringList kinds = it->second->data(Qt::UserRole + 2).toStringList();
                kinds << lists.value(kind).toString();
                it->second->setData(kinds, Qt::UserRole + 2);
            }
            state.PauseTiming();
            // The nodes in tree order.
            TTreeSignature sig;
            count = 0;
            std::function<void(QStandardItem *)> walk = [&](QStandardItem *parentItem) {
                for (int r = 0; r < parentItem->rowCount(); ++r) {
                    QStandardItem *child = parentItem->child(r);
                    sig.Node(child->data(Qt::UserRole).toInt(), child->text(),
                             child->data(Qt::UserRole + 2).toStringList());
                    ++count;
                    walk(child);
                }
            };
            walk(model.invisibleRootItem());
            zqbench::NoteResult(name, sig.Text());
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int main(int argc, char **argv)
{
    const zqbench::BenchHome home;
    QCoreApplication app(argc, argv);
    const QString small = home.SqliteAlias(QStringLiteral("T2K"));
    const QString large = home.SqliteAlias(QStringLiteral("T20K"));
    const QString largeFile = home.SqliteFile(QStringLiteral("T20K"));
    // 2 × 4 × 10 × 10 × 24 = 19 200 items under 890 upper nodes; a tenth of that for the small.
    benchmark::RegisterBenchmark("LoadTree/2k", [&](benchmark::State &s) {
        LoadTree(s, "LoadTree/2k", small, {1, 2, 5, 10, 18});
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadTree/20k", [&](benchmark::State &s) {
        LoadTree(s, "LoadTree/20k", large, {2, 4, 10, 10, 24});
    })->Unit(benchmark::kMillisecond);
    // The peers read the file the large tree was written into.
    benchmark::RegisterBenchmark("LoadTree/20k/QtSqlShownColumns", [&](benchmark::State &s) {
        PeerLoad(s, "LoadTree/20k/QtSqlShownColumns", largeFile, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadTree/20k/QtSqlEveryColumn", [&](benchmark::State &s) {
        PeerLoad(s, "LoadTree/20k/QtSqlEveryColumn", largeFile, false);
    })->Unit(benchmark::kMillisecond);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"LoadTree/20k", "LoadTree/20k/QtSqlShownColumns"},
            {"LoadTree/20k", "LoadTree/20k/QtSqlEveryColumn"},
            {"LoadTree/20k", "LoadTree/2k", false},
        };
    });
}
