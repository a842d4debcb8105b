#pragma once
// LibreOffice's side of a recalculation: a book written as .xlsx into a temporary folder and
// recalculated by calculateAll() in a headless LibreOffice through Python-UNO
// (bench/lo_calculate_all.py, the best of three runs); ./build.sh bench installs LibreOffice.
// The benchmark's target defines ZQ_BENCH_DIR as this folder.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <vector>

namespace zqbench {

// Writes the book at path; false when it could not be written.
using WorkbookWriter = std::function<bool(const QString &path)>;

// One iteration of manual time: the book recalculated. Gives the values of cells ("A100", ...)
// after it, or nothing when the benchmark was skipped (no LibreOffice, no book, a failed run).
inline std::optional<std::vector<double>> LibreOfficeCalculateAll(benchmark::State &state,
                                                                  const WorkbookWriter &write,
                                                                  const QStringList &cells)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        state.SkipWithError("LibreOffice is not installed (./build.sh bench installs it)");
        return std::nullopt;
    }
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    if (!write(book)) {
        state.SkipWithError("the workbook could not be written");
        return std::nullopt;
    }
    std::vector<double> values;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ZQ_BENCH_DIR "/lo_calculate_all.py"), book,
                      QStringLiteral("3"), cells.join(QLatin1Char(','))});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError(
                QByteArray("Python-UNO failed: " + python.readAllStandardError()).constData());
            return std::nullopt;
        }
        const QStringList out =
            QString::fromLocal8Bit(python.readAllStandardOutput()).split(QLatin1Char('\n'));
        state.SetIterationTime(out.value(0).toDouble() / 1000.0);
        values.clear();
        for (qsizetype i = 1; i <= cells.size(); ++i)
            values.push_back(out.value(i).toDouble());
    }
    return values;
}

} // namespace zqbench
