// The water-supply composition of an Excel-folder workbook of 500 and of 5 000 detail rows (50
// and 500 細別 of ten rows each) into a design of 2 000 nodes, its first run and a second run on
// the unchanged workbook, beside reading the same sheet's cells alone through the workbook
// reader. The composition notes how many live 明細表 rows it left, the reader how many detail
// rows its sheet holds: a ratio stands only where the two agree. The growth ratios show the cost
// growing with the workbook.
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"
#include "BenchWorkRows.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "handover/waterworks/WaterCompose.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsFolder.h"
#include "output/XlsObject.h"
#include "sheetgrid/ImportFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace zq;

namespace {

// Columns of the sheet's headers; the header row is the third, the data rows follow it.
enum { cL2 = 6, cL3, cL4, cSpec4, cUnit, cQty, cUnitQty, cCode, cName, cSpec5, cPremium, cCount };
constexpr int kHeaderRow = 3;
constexpr int kRowsPerItem = 10;

void Put(lxw_worksheet *sheet, int col, int row, const QString &text)
{
    worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), text.toUtf8().constData(),
                           nullptr);
}

// A "積算総括表" of Items 細別 under 共通仮設 groups (whose code rows pool into the 細別 above
// them), each with ten detail rows of construction, labour and material codes.
QString WriteBook(const QString &file, int items)
{
    lxw_workbook *book = workbook_new(file.toLocal8Bit().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "積算総括表");
    // The headers by the occurrences the reader counts (column first, then row).
    const std::pair<int, const char *> headers[] = {
        {cL2, "工種"},   {cL3, "種別"},    {cL4, "細別"},          {cSpec4, "規格"},
        {cUnit, "単位"}, {cQty, "数量"},   {cUnitQty, "単位数量"}, {cCode, "コード"},
        {cName, "名称"}, {cSpec5, "規格"}, {cPremium, "割増区分"}, {cCount, "条件個数"}};
    for (const auto &[col, text] : headers) {
        const QString header = QString::fromUtf8(text);
        Put(sheet, col, kHeaderRow, header);
        const bool three = col == cL2 || col == cL3 || col == cL4 || col == cSpec4 || col == cCode;
        if (col != cSpec5)
            Put(sheet, col, 1, header);
        if (three)
            Put(sheet, col, 2, header);
    }
    Put(sheet, 1, 1, QStringLiteral("規格"));
    Put(sheet, 2, 1, QStringLiteral("コード"));
    int row = kHeaderRow;
    for (int k = 0; k < items; ++k) {
        for (int d = 0; d < kRowsPerItem; ++d) {
            ++row;
            if (d == 0) {
                if (k % 50 == 0)
                    Put(sheet, cL2, row, QStringLiteral("共通仮設費%1").arg(k / 50));
                if (k % 10 == 0)
                    Put(sheet, cL3, row, QStringLiteral("運搬工%1").arg(k / 10));
                Put(sheet, cL4, row, QStringLiteral("運搬費%1").arg(k));
            }
            const int n = k * kRowsPerItem + d;
            const QString code = d % 3 == 0 ? QStringLiteral("C%1").arg(10200 + n % 50)
                                 : d % 3 == 1
                                     ? QStringLiteral("R%1").arg(1 + n % 7, 3, 10, QLatin1Char('0'))
                                     : QStringLiteral("Z%1").arg(1000 + n % 300);
            Put(sheet, cUnit, row, QStringLiteral("m"));
            worksheet_write_number(sheet, lxw_row_t(row - 1), lxw_col_t(cQty - 1), 1.5 + d,
                                   nullptr);
            Put(sheet, cCode, row, code);
            Put(sheet, cName, row, QStringLiteral("運搬 %1").arg(n));
            Put(sheet, cSpec5, row, QStringLiteral("規格%1").arg(d));
            Put(sheet, cPremium, row, QString::number(d % 12));
            Put(sheet, cCount, row, QStringLiteral("2"));
            Put(sheet, cCount + 1, row, QStringLiteral("1"));
            Put(sheet, cCount + 2, row, QStringLiteral("12.5"));
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? file : QString();
}

struct TDesign
{
    TDbZQ db;
    TVstNodes nodes;
    TVstDisp view{nodes, db};
    QString book;
    int details = 0;
};

// Levels 0-4 with the given fan-out, no sheets; the workbook in the design's Excel folder.
std::unique_ptr<TDesign> MakeDesign(const QString &folder, int items)
{
    auto d = std::make_unique<TDesign>();
    zqbench::PrepareSampleDatabase(d->db, folder);
    {
        TTblTRW tree(&d->db);
        TTblSLW sheets(&d->db);
        TTblTLW lines(&d->db);
        TTblCLW calc(&d->db);
        zqbench::OpenEmptied(d->db, {&tree, &sheets, &lines, &calc});
        TMyTransaction tx(d->db);
        const QString flag = QStringLiteral("000001101").leftJustified(32, u'0');
        zqbench::GenerateTree({1, 4, 5, 10, 10},
                              [&](qint32 no, int level, qint32 parent, int order) {
                                  zqbench::BeginTreeRow(tree, no, level, parent, order, flag);
                                  tree.SetString(trwMSYOTANI, QStringLiteral("m3"));
                                  tree.Post();
                              });
        tx.Commit();
    }
    d->book = WriteBook(folder + QStringLiteral("/book.xlsx"), items);
    QFile file(d->book);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    TXlsFolder xls;
    TXlsFolderEntry &entry = xls.AddRow();
    entry.Name = QStringLiteral("上水道数量");
    entry.Container->LoadFromStreamEx(
        ExcelObjectStream(file.readAll(), QStringLiteral("数量.xlsx")), 1);
    xls.Save(d->db, d->db.WorkId());
    d->details = items * kRowsPerItem;
    if (!d->db.OpenDesignTree(d->view, false))
        return nullptr;
    return d;
}

// The live, picked-up detail rows of the design's 明細表.
std::string LiveDetailRows(TDesign &d)
{
    TTblTLW lines(&d.db);
    lines.DeclareWork(d.db.WorkId());
    lines.Open();
    int live = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.ReadRecord();
        live += lines.GetSmallint(tlwTANSLISTLEVEL) == 6 && lines.GetInteger(tlwDELCOUNT) == 0 &&
                lines.GetSmallint(tlwSENTAKUSIGN) == 1;
    }
    return std::to_string(live);
}

void Compose(benchmark::State &state, const std::string &name, TDesign &d)
{
    for (auto _ : state) {
        ComposeWaterworkSheets(d.db, d.view);
        state.PauseTiming();
        zqbench::NoteResult(name, LiveDetailRows(d));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.details));
}

// The peer: the same sheet's cells read alone, counting the rows that hold a code.
void ReadCells(benchmark::State &state, const std::string &name, const TDesign &d)
{
    for (auto _ : state) {
        const TBookCells cells = ReadBookSheetCells(d.book, 0);
        state.PauseTiming();
        int codes = 0;
        for (const auto &[row, line] : cells)
            codes += row > kHeaderRow && line.count(cCode) ? 1 : 0;
        zqbench::NoteResult(name, std::to_string(codes));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d.details));
}

} // namespace

int main(int argc, char **argv)
{
    zqbench::SampleBenchHome home;
    QCoreApplication app(argc, argv);
    auto small = MakeDesign(home.Folder(QStringLiteral("small")), 50);
    auto large = MakeDesign(home.Folder(QStringLiteral("large")), 500);
    if (!small || !large)
        return 1;
    for (auto &[size, design] : {std::pair{"500", small.get()}, {"5000", large.get()}}) {
        const std::string first = std::string("Compose/") + size + "/first",
                          second = std::string("Compose/") + size + "/second",
                          peer = std::string("Compose/") + size + "/ReadBookSheetCells";
        // The first run changes the design: it runs once.
        benchmark::RegisterBenchmark(
            first.c_str(), [first, d = design](benchmark::State &s) { Compose(s, first, *d); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(second.c_str(), [second, d = design](benchmark::State &s) {
            Compose(s, second, *d);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peer.c_str(), [peer, d = design](benchmark::State &s) {
            ReadCells(s, peer, *d);
        })->Unit(benchmark::kMillisecond);
    }
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"Compose/500/first", "Compose/500/ReadBookSheetCells"},
            {"Compose/500/second", "Compose/500/ReadBookSheetCells"},
            {"Compose/5000/first", "Compose/5000/ReadBookSheetCells"},
            {"Compose/5000/second", "Compose/5000/ReadBookSheetCells"},
            {"Compose/5000/first", "Compose/500/first", false},
            {"Compose/5000/second", "Compose/500/second", false},
            {"Compose/5000/ReadBookSheetCells", "Compose/500/ReadBookSheetCells", false},
        };
    });
}
