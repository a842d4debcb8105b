// A 平均断面体積計算表 of 100 and 1 000 rows: the full computation after its rows are loaded
// (every formula written and the book recalculated), and one section typed into the middle of
// the shown table until the screen is repainted. Beside them LibreOffice recalculates the same
// formulas of the same rows in an .xlsx through Python-UNO (bench/lo_calculate_all.py). Both
// sides note the table's total volume, so a ratio is shown only when they agree.
#include "BenchGui.h"
#include "BenchLibreOffice.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/CalXFormulas.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXSheet.h"
#include "tablesheets/ui/FrmCalX.h"

#include <xlsxwriter.h>

using namespace zq;

namespace {

constexpr int kKind = 0x441000; // columns: station, distance, section, average, volume
constexpr int kFixedRows = 2;

QString Section(int i)
{
    return QString::number(10 + (i * 7 % 13) * 0.5);
}

// The stored rows of a table of N stations 20 m apart.
void FillRows(TMemCLW &rows, int n)
{
    for (int i = 0; i < n; ++i) {
        rows.AddRow();
        rows.SetInteger(clwCALCLISTNO, i + 1);
        rows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("No.%1").arg(i));
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%blcalc")});
        if (i > 0)
            xml.WriteString(block, QStringLiteral("20"), QStringLiteral("%dst"));
        xml.WriteString(block, Section(i), QStringLiteral("%sec"));
        rows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
    }
}

QString Total(double value)
{
    return QString::number(value, 'f', 3);
}

// A shown number ("1,234.500") as the total both sides note.
QString Total(const QString &shown)
{
    return Total(QString(shown).remove(u',').toDouble());
}

// The table without a window, its rows loaded.
struct Table
{
    TBook work, foot;
    TCalXSheet builder;
    TCalXRows rows;
    TSheetPair pair;
    std::unique_ptr<TCalXFormulas> formulas;

    explicit Table(TMemCLW &stored)
    {
        TLsObj ls;
        ls.LsTyp = kKind;
        builder.RowEvents = &rows;
        pair = builder.BuildSheet(work, foot, ls);
        formulas = std::make_unique<TCalXFormulas>(*pair.Work, kKind, builder.Roles);
        rows.Formulas = formulas.get();
        rows.Family = CalXFamily(kKind);
        rows.Load(*pair.Work, stored);
    }
    QString TotalVolume()
    {
        const int row = builder.Roles.RowTotCur;
        return Total(pair.Foot->GetCell(5, row, 2)->DisplayText(0));
    }
};

// Every formula written and the book recalculated, as the editor does after loading.
void ComputeAll(benchmark::State &state)
{
    const int n = int(state.range(0));
    TMemCLW stored;
    FillRows(stored, n);
    QString total;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<Table>(stored);
        state.ResumeTiming();
        table->formulas->SetAllCellFormulas();
        table->formulas->SetRowFormulas();
        table->pair.Work->RecalcAll();
        state.PauseTiming();
        total = table->TotalVolume();
        table.reset();
        state.ResumeTiming();
    }
    zqbench::NoteResult("ComputeAll/" + std::to_string(n), total.toStdString());
    state.SetLabel("total " + total.toStdString());
}

// One section typed into the middle row of the shown table, Enter, and the repaint.
void EnterSection(benchmark::State &state)
{
    const int n = int(state.range(0));
    calcsheets::TCalcItem item;
    item.Sheet.LsTyp = kKind;
    item.SheetRow.AddRow();
    FillRows(item.CalcRows, n);
    TFrmCalX form(nullptr);
    form.SetupEmbedded(item);
    form.resize(1366, 768);
    form.show();
    form.activateWindow();
    TDesignGrid *grid = form.WorkGrid();
    grid->SetAEnterCursor(CursorNone);
    grid->setFocus();
    const int row = kFixedRows + n / 2;
    grid->GotoCell(3, row);
    zqbench::Settle();
    const QString original = Section(n / 2 - 1);
    int round = 0;
    // Each entry changes the section, so that its formulas and their readers follow.
    for (auto _ : state)
        zqbench::EnterDigit(round);
    // The last entry put back as typed first, for the total both sides compute.
    grid->Sheet()->SetEntryText(3, row, original, false);
    form.DesignBookSetEditText(grid, 3, row);
    const int totalRow = form.Table.Roles.RowTotCur;
    const QString total = Total(form.FootGrid()->Sheet()->GetCell(5, totalRow, 2)->DisplayText(0));
    zqbench::NoteResult("EnterSection/" + std::to_string(n), total.toStdString());
    state.SetLabel("total " + total.toStdString());
}

// The same rows and formulas as an .xlsx book, with the total volume in G1.
bool WriteWorkbook(int n, const QString &path)
{
    lxw_workbook *workbook = workbook_new(path.toUtf8().constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    auto formula = [&](int row, int col, const QString &text) {
        worksheet_write_formula(sheet, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                text.toLatin1().constData(), nullptr);
    };
    const int first = kFixedRows + 1;
    for (int i = 0; i < n; ++i) {
        const int r = first + i;
        worksheet_write_string(sheet, lxw_row_t(r - 1), 0,
                               QStringLiteral("No.%1").arg(i).toUtf8().constData(), nullptr);
        if (i > 0)
            worksheet_write_number(sheet, lxw_row_t(r - 1), 1, 20, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r - 1), 2, Section(i).toDouble(), nullptr);
        formula(r, 4,
                i == 0 ? QStringLiteral("=(C%1)/2").arg(r)
                       : QStringLiteral("=(C%1+C%2)/2").arg(r - 1).arg(r));
        formula(r, 5, QStringLiteral("=B%1*D%1").arg(r));
    }
    formula(1, 7, QStringLiteral("=SUM(E%1:E%2)").arg(first).arg(first + n - 1));
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void LibreOffice(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto values = zqbench::LibreOfficeCalculateAll(
        state, [n](const QString &path) { return WriteWorkbook(n, path); }, {QStringLiteral("G1")});
    if (!values)
        return;
    const QString total = Total(values->front());
    zqbench::NoteResult("LibreOffice/" + std::to_string(n), total.toStdString());
    state.SetLabel("total " + total.toStdString());
}

} // namespace

BENCHMARK(ComputeAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(EnterSection)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(LibreOffice)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char **argv)
{
    return zqbench::RunOffscreenWithRatios(argc, argv,
                                           {
                                               {"ComputeAll/1000", "LibreOffice/1000"},
                                               {"EnterSection/1000", "LibreOffice/1000"},
                                               {"ComputeAll/100", "LibreOffice/100"},
                                               {"ComputeAll/1000", "ComputeAll/100", false},
                                               {"EnterSection/1000", "EnterSection/100", false},
                                               {"LibreOffice/1000", "LibreOffice/100", false},
                                           });
}
