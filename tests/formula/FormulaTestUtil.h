#pragma once
// Runs a formula through tokenising, compiling and evaluating, and keeps what tests look at.
#include "formula/RPCore.h"
#include "formula/RPZQ.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace zqtest {

struct FormulaRun
{
    int code = 0;
    zq::Extended result = 0;
    QString errorText; // with the line number
    const zq::TRPItem *errorToken = nullptr;
    zq::TRPItems tokens;
    zq::TRPLines lines;
};

// Splits a test formula at "\n" into lines.
inline QStringList FormulaLines(const char *text)
{
    return QString::fromUtf8(text).split(u'\n');
}

// Tokenise, compile and evaluate; a TRPZQ is run with Calculate against its variables.
inline void RunFormula(zq::TRPCore &engine, const QStringList &lines, FormulaRun &run)
{
    engine.Tokenize(lines, run.tokens);
    run.code = engine.Compile(run.tokens, run.lines);
    if (run.code == 0) {
        if (auto *zq = dynamic_cast<zq::TRPZQ *>(&engine))
            run.code = zq->Calculate(run.tokens, run.lines, run.result);
        else
            run.code = engine.Evaluate(run.tokens, run.lines, run.result);
    }
    run.errorText = zq::TRPCore::ErrorText(&run.tokens, run.code, true);
    run.errorToken = run.tokens.ErrorToken;
}

// Runs the rows of one sheet (separated by "|"; "\n" separates the lines of a row) on one
// engine, clearing the row-local variables before each row, and gives each row's outcome.
template <typename Outcome>
QStringList RunRows(zq::TRPZQ &engine, const char *rows, Outcome outcome)
{
    QStringList got;
    for (const QString &row : QString::fromUtf8(rows).split(u'|')) {
        engine.PercentVariables().Clear();
        FormulaRun run;
        RunFormula(engine, row.split(u'\n'), run);
        got.append(outcome(run));
    }
    return got;
}

inline std::string Describe(const FormulaRun &run)
{
    std::string s = "code " + std::to_string(run.code) + " (" + run.errorText.toStdString() +
                    ") result " + std::to_string(double(run.result));
    if (run.errorToken)
        s += " at \"" + run.errorToken->Text().toStdString() + "\"";
    return s;
}

} // namespace zqtest
