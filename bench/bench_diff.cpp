// The update difference listing and the reference view of one item against its old rows, with
// one line in ten changed, beside GNU diff of the same lines; 500 and 5 000 lines show how the
// cost grows. Each side notes the changed pairs it found, "old|new" sorted, so that a ratio
// stands only where both found the same.
#include "BenchRatios.h"
#include "calcsheets/ReferenceLines.h"
#include "calcsheets/UpdateDiff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// One benchmark input held in three forms: plain lines, a row list with one formula row per side
// for the in-process listing and view, and a file per side for the diff program. All three come
// from the same strings, so the sides differ only in how they find the changes.
struct TCase
{
    QStringList now, old;
    TRowList rows, oldRows;
    QString nowFile, oldFile;
};

// The directory is made on first call and removed with its files at program exit, so the paths
// kept in cached cases hold for every run.
QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Line(5, true) gives "L5 = 5.5 * W5 + 0.7" and Line(5, false) the same with 0.2. The index stands
// in each line, so no two lines of a side are alike and a changed line has one counterpart.
QString Line(int i, bool changed)
{
    return QStringLiteral("L%1 = %2.5 * W%1 + 0.%3").arg(i).arg(i % 97).arg(changed ? 7 : 2);
}

void WriteLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write((lines.join(u'\n') + u'\n').toUtf8());
}

TCase &Case(int lines)
{
    // Built once per line count and reused whenever a benchmark is entered again; each benchmark
    // fetches its case ahead of the timed loop.
    static std::map<int, std::unique_ptr<TCase>> cases;
    auto &c = cases[lines];
    if (!c) {
        c = std::make_unique<TCase>();
        for (int i = 0; i < lines; ++i) {
            // Changes fall on 5, 15, 25 and so on: 50 pairs for 500 lines. They never touch, which
            // GnuDiff needs, as it reads hunks of one line.
            c->now << Line(i, i % 10 == 5);
            c->old << Line(i, false);
        }
        TRowItem *row = c->rows.AddRow(rkFormula);
        row->Lines = row->DspLines = c->now;
        TRowItem *old = c->oldRows.AddRow(rkFormula);
        old->Lines = old->DspLines = c->old;
        c->nowFile = Folder().filePath(QStringLiteral("now%1.txt").arg(lines));
        c->oldFile = Folder().filePath(QStringLiteral("old%1.txt").arg(lines));
        WriteLines(c->nowFile, c->now);
        WriteLines(c->oldFile, c->old);
    }
    return *c;
}

// Must give the name the benchmark is registered under, such as "DiffListing/500", since the
// ratios in main use that form.
std::string Name(const char *benchmark, const benchmark::State &state)
{
    return std::string(benchmark) + "/" + std::to_string(state.range(0));
}

// Sorting makes the text independent of the order in which pairs were found; the count leads it,
// as in "50:".
std::string Pairs(QStringList pairs)
{
    pairs.sort();
    return std::to_string(pairs.size()) + ":" + pairs.join(u';').toStdString();
}

// A side of a listing row without its block/line prefix and padding.
QString SideText(const QString &side)
{
    return side.mid(11).trimmed();
}

void DiffListing(benchmark::State &state)
{
    TCase &c = Case(int(state.range(0)));
    QStringList lines;
    for (auto _ : state) {
        TUpdateDiffList listing(0, {}, {}, {});
        listing.AddItem(QStringLiteral("item"), {}, false, c.rows, c.oldRows);
        lines = listing.Lines;
    }
    QStringList pairs;
    // Only the last round's lines are read, outside the timing. The part right of the separator
    // goes first, to give the old|new order of the other benchmarks.
    for (const QString &row : lines)
        if (row.startsWith(u' ') && row.contains(QStringLiteral(" ｜ ")) &&
            !row.startsWith(QStringLiteral("         [")))
            pairs << SideText(row.section(QStringLiteral(" ｜ "), 1)) + u'|' +
                         SideText(row.section(QStringLiteral(" ｜ "), 0, 0));
    zqbench::NoteResult(Name("DiffListing", state), Pairs(pairs));
}

void ReferenceView(benchmark::State &state)
{
    TCase &c = Case(int(state.range(0)));
    TRefViewLines view;
    for (auto _ : state)
        view = ReferenceLines(c.rows, &c.oldRows, true, 0);
    // An old line stands right before its counterpart.
    QStringList pairs;
    // Written as i + 1 < size because size() - 1 would wrap round on an empty view.
    for (size_t i = 0; i + 1 < view.Items.size(); ++i)
        if (view.Items[i].Old && !view.Items[i + 1].Old)
            pairs << view.Items[i].Text + u'|' + view.Items[i + 1].Text;
    zqbench::NoteResult(Name("ReferenceView", state), Pairs(pairs));
}

// Each round pays for starting a process and reading both files. The work happens in a child, so
// its CPU time is noted separately.
void GnuDiff(benchmark::State &state)
{
    TCase &c = Case(int(state.range(0)));
    const QString diff = QStandardPaths::findExecutable(QStringLiteral("diff"));
    if (diff.isEmpty()) {
        state.SkipWithError("GNU diff is not installed");
        return;
    }
    QByteArray out;
    const double before = zqbench::ChildrenCpuNs();
    for (auto _ : state) {
        QProcess p;
        // The old file comes first, so "<" marks old lines and ">" new ones.
        p.start(diff, {c.oldFile, c.nowFile});
        // -1 waits without a time limit; the output is then complete when read.
        p.waitForFinished(-1);
        out = p.readAllStandardOutput();
    }
    zqbench::NoteChildrenCpu(state, before);
    // Hunks of one changed line: "Nc N", "< old", "---", "> new".
    QStringList pairs;
    const QStringList lines = QString::fromUtf8(out).split(u'\n');
    // i stands on the hunk's head: "6c6" is followed by the old L5 line, "---" and the new one.
    for (int i = 0; i + 3 < lines.size(); ++i)
        if (lines[i + 1].startsWith(QStringLiteral("< ")) &&
            lines[i + 2] == QStringLiteral("---") && lines[i + 3].startsWith(QStringLiteral("> ")))
            pairs << lines[i + 1].mid(2) + u'|' + lines[i + 3].mid(2);
    zqbench::NoteResult(Name("GnuDiff", state), Pairs(pairs));
}

} // namespace

BENCHMARK(DiffListing)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(GnuDiff)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Growth ratios pass false because 500 and 5000 lines yield different pair lists; cost in step
    // with size would give about 10.
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"DiffListing/5000", "GnuDiff/5000", true, true},
            {"DiffListing/500", "GnuDiff/500", true, true},
            {"ReferenceView/5000", "GnuDiff/5000", true, true},
            {"DiffListing/5000", "DiffListing/500", false},
            {"ReferenceView/5000", "ReferenceView/500", false},
            {"GnuDiff/5000", "GnuDiff/500", false},
        };
    });
}
