// The spreadsheet control on a sheet of 100 000 formula rows: typing a value into a cell that
// 1 000 or 10 000 formulas read, until the screen is repainted, beside a full recalculation with
// a full repaint of the same sheet. Only the dependents are recalculated and only the changed
// cells on screen are repainted, so an entry costs a small part of the full round and grows
// with the number of dependents.
#include "BenchGui.h"

#include "sheetgrid/ui/DesignGrid.h"

#include <memory>

using namespace zq;

namespace {

constexpr int kRows = 100000;
const QSize kScreen(1366, 768);

// Counts the pixels the viewport repaints.
class PaintCounter : public QObject
{
public:
    qint64 pixels = 0;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// Column A holds the numbers, column B a formula on every row; the first Dependents formulas
// also read A1.
std::unique_ptr<TDesignGrid> MakeGrid(int dependents)
{
    auto g = std::make_unique<TDesignGrid>();
    TSheet *s = g->Sheet();
    s->SetColCount(3);
    s->SetRowCount(kRows);
    s->AutoCalc = 1;
    s->ErrorMessages = 0;
    for (int c = 1; c <= 3; ++c) {
        TCellObj *def = s->GetColRecord(c, 1)->DefCell.get();
        def->DataType = CellCode::DtNumber;
        def->MarumeKind = 0;
        def->MarumeDigits = 3;
    }
    for (int r = 1; r <= kRows; ++r) {
        s->SetEntryText(1, r, QString::number(r), false);
        s->SetEntryText(2, r,
                        r <= dependents ? QStringLiteral("=A$1*2+A%1").arg(r)
                                        : QStringLiteral("=A%1*2").arg(r),
                        false);
    }
    g->SetAEnterCursor(CursorNone);
    g->UpdateLayout(7);
    g->resize(kScreen);
    g->show();
    g->setFocus();
    g->GotoCell(1, 1);
    QCoreApplication::processEvents();
    return g;
}

// One entry: a digit typed into A1, Enter, and the repaint that follows.
void TypeIntoCell(benchmark::State &state)
{
    const auto g = MakeGrid(int(state.range(0)));
    PaintCounter counter;
    g->viewport()->installEventFilter(&counter);
    int round = 0;
    for (auto _ : state)
        zqbench::EnterDigit(round);
    const QString last = g->Sheet()->GetCell(2, 2, 0)->DisplayText(0);
    state.SetLabel(QStringLiteral("B2=%1, %2 px per entry")
                       .arg(last)
                       .arg(counter.pixels / std::max<qint64>(state.iterations(), 1))
                       .toStdString());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The peer: the whole sheet recalculated and the whole screen repainted.
void FullRecalcRepaint(benchmark::State &state)
{
    const auto g = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        g->Sheet()->RecalcAll();
        g->viewport()->repaint();
        zqbench::Settle();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

BENCHMARK(TypeIntoCell)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(FullRecalcRepaint)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return zqbench::RunOffscreenWithRatios(
        argc, argv,
        {
            {"TypeIntoCell/10000/min_time:0.500", "FullRecalcRepaint/10000/iterations:5"},
            {"TypeIntoCell/10000/min_time:0.500", "TypeIntoCell/1000/min_time:0.500"},
        });
}
