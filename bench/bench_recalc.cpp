// The recalculation of a formula sheet: items of twenty formula lines, each item reading the
// previous item's result. The first show compiles and evaluates every item; a keystroke in the
// first item recompiles it and evaluates it and every later item, quantities rounded and
// formatted. Beside it LibreOffice recalculates the same formulas as one chained column through
// Python-UNO (bench/lo_calculate_all.py).
#include "BenchLibreOffice.h"
#include "BenchRatios.h"
#include "calcsheets/Recalc.h"

#include <xlsxwriter.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

constexpr int kLines = 20;

// Line j of item i: the item starts from the previous item's result.
QString Line(int i, int j, const QString &start)
{
    const QString target =
        j == kLines - 1 ? QStringLiteral("p%1").arg(i) : QStringLiteral("t%1_%2").arg(i).arg(j);
    if (j == 0)
        return (i == 0 ? start : QStringLiteral("p%1 + %2").arg(i - 1).arg(start)) +
               QStringLiteral(" = ") + target;
    return QStringLiteral("t%1_%2 * 1.001 + 0.5 = %3").arg(i).arg(j - 1).arg(target);
}

struct Sheet
{
    TSbtList list;
    TRecalcCycle cycle;
    explicit Sheet(int items)
    {
        for (int i = 0; i < items; ++i) {
            TSbtItem *item = list.AddNew();
            QStringList lines;
            for (int j = 0; j < kLines; ++j)
                lines << Line(i, j, QStringLiteral("1.25"));
            item->Rows.AddRow(rkFormula)->Lines = lines;
            item->Answer = QStringLiteral("p%1").arg(i);
            item->Marume.C = {1, QString(), 0, 0};
            item->Marume.S = {1, QString(), 1, 3};
            cycle.Items.push_back(item);
        }
    }
    void FirstShow()
    {
        for (TSbtItem *item : cycle.Items)
            cycle.CompileItem(*item);
        cycle.RecalcFormula(0, cycle.Items.front());
    }
    QString Last() const { return cycle.Items.back()->Sryo.trimmed().remove(u','); }
};

void FirstShow(benchmark::State &state)
{
    const int items = int(state.range(0));
    QString last;
    for (auto _ : state) {
        Sheet sheet(items);
        sheet.FirstShow();
        last = sheet.Last();
    }
    zqbench::NoteResult("FirstShow/" + std::to_string(items), last.toStdString());
    state.SetLabel("last " + last.toStdString());
}

void Keystroke(benchmark::State &state)
{
    const int items = int(state.range(0));
    Sheet sheet(items);
    sheet.FirstShow();
    TSbtItem &first = *sheet.cycle.Items.front();
    bool other = false;
    for (auto _ : state) {
        other = !other;
        first.Rows.GetItem(0)->Lines[0] = Line(0, 0, QString::fromLatin1(other ? "1.26" : "1.25"));
        sheet.cycle.CompileItem(first);
        sheet.cycle.RecalcFormula(1, &first);
    }
    // The last keystroke put the sheet back as it was shown first.
    if (other) {
        first.Rows.GetItem(0)->Lines[0] = Line(0, 0, QStringLiteral("1.25"));
        sheet.cycle.CompileItem(first);
        sheet.cycle.RecalcFormula(1, &first);
    }
    zqbench::NoteResult("Keystroke/" + std::to_string(items), sheet.Last().toStdString());
    state.SetLabel("last " + sheet.Last().toStdString());
}

// The same chain as one column: a row per formula line.
bool WriteWorkbook(int items, const QString &path)
{
    lxw_workbook *workbook = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    int row = 0;
    for (int i = 0; i < items; ++i) {
        for (int j = 0; j < kLines; ++j, ++row) {
            if (row == 0)
                worksheet_write_number(sheet, 0, 0, 1.25, nullptr);
            else
                worksheet_write_formula(sheet, lxw_row_t(row), 0,
                                        (j == 0 ? QStringLiteral("=A%1+1.25").arg(row)
                                                : QStringLiteral("=A%1*1.001+0.5").arg(row))
                                            .toLatin1()
                                            .constData(),
                                        nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void LibreOffice(benchmark::State &state)
{
    const int items = int(state.range(0));
    const auto values = zqbench::LibreOfficeCalculateAll(
        state, [items](const QString &path) { return WriteWorkbook(items, path); },
        {QStringLiteral("A%1").arg(items * kLines)});
    if (!values)
        return;
    const QString last = QString::number(values->front(), 'f', 3);
    zqbench::NoteResult("LibreOffice/" + std::to_string(items), last.toStdString());
    state.SetLabel("last " + last.toStdString());
}

} // namespace

BENCHMARK(FirstShow)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(Keystroke)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(LibreOffice)->Arg(300)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"FirstShow/300", "LibreOffice/300"},
            {"Keystroke/300", "LibreOffice/300"},
            {"Keystroke/300", "Keystroke/30", false},
            {"FirstShow/300", "FirstShow/30", false},
        };
    });
}
