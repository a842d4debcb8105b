// The spreadsheet-cell dialect: column names, references, ranges and the resolver.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPXls.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <QHash>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

using namespace zq;
using zqtest::FormulaRun;
using zqtest::RunFormula;

TEST(RPXlsNames, ColumnNames)
{
    // The names are a base-26 count without a zero digit: Z is 26, AA is 26 + 1 = 27, and ZZ is 26
    // * 26 + 26 = 702. Columns below 1 give an empty name.
    const std::pair<int32_t, const char *> cases[] = {
        {1, "A"},    {26, "Z"},   {27, "AA"}, {52, "AZ"}, {53, "BA"},
        {255, "IU"}, {702, "ZZ"}, {0, ""},    {-3, ""},
    };
    for (const auto &[column, name] : cases)
        EXPECT_EQ(XlsColName(column), QString::fromUtf8(name)) << column;
    EXPECT_EQ(XlsRowName(1234), QStringLiteral("1234"));
}

TEST(RPXlsNames, ColumnAndRowOfReferences)
{
    // Case, "$", full-width forms and a trailing blank do not matter. "ab" gives 1 * 26 + 2 = 28
    // and "abc" gives 1 * 676 + 2 * 26 + 3 = 731. A part that is absent gives 0: "12" has no
    // column and "abc" no row.
    const struct
    {
        const char *reference;
        int32_t column;
        int32_t row;
    } cases[] = {
        {"$AB$12", 28, 12},   {"ab12", 28, 12}, {"A1", 1, 1},   {"zz65536", 702, 65536},
        {"ＡＢ１２", 28, 12}, {"$b$3 ", 2, 3},  {"12", 0, 12},  {"abc", 731, 0},
        {"a$1", 1, 1},        {"延長1", 0, 1},  {"a-1", 0, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(XlsColOfRef(QString::fromUtf8(c.reference)), c.column) << c.reference;
        EXPECT_EQ(XlsRowOfRef(QString::fromUtf8(c.reference)), c.row) << c.reference;
    }
    // Round trip over the grid's columns.
    for (int32_t column = 1; column <= 702; ++column)
        ASSERT_EQ(XlsColOfRef(XlsColName(column) + QStringLiteral("7")), column);
}

namespace {

// A small sheet: cell texts by reference, and a log of what the resolver was asked.
struct Sheet
{
    // Keys are plain upper-case references such as "B2", the form that Resolve builds.
    QHash<QString, QString> cells;
    QHash<QString, int> errors;
    QStringList asked;

    // Plays the part of the spreadsheet: it reads the reference from the token's name and
    // overwrites the token with the cell's text, value and error.
    void Resolve(TRPItem &token)
    {
        // Must be worked out before SetName below replaces the reference. Going through column and
        // row brings "b$2" to the key "B2".
        const QString ref =
            XlsColName(XlsColOfRef(token.Name())) + XlsRowName(XlsRowOfRef(token.Name()));
        asked << ref;
        // A cell that is not in the table gives an empty string but is still logged above.
        const QString text = cells.value(ref);
        token.SetName(text);
        // Text that is not a number, such as " " or "x", converts to 0.
        token.SetValue(TRPValue(text.toDouble()));
        token.SetRoundKind(0);
        token.SetDigits(0);
        token.SetState(RPState::Own);
        if (errors.contains(ref))
            token.SetErrorCode(errors.value(ref));
    }
};

// The sheet is declared before the engine and is therefore destroyed after it, so the resolver
// held by the engine does not outlive the cells it reads.
struct CellEngine
{
    Sheet sheet;
    TRPXls engine;
    CellEngine()
    {
        // The lambda keeps the address of this object, so a CellEngine must not be copied or
        // moved; the tests use it as a plain local variable.
        engine.SetResolver([this](TRPItem &token) { sheet.Resolve(token); });
    }
    // A cell formula is evaluated as "!ans=" followed by its text.
    FormulaRun Cell(const char *formula)
    {
        FormulaRun run;
        RunFormula(engine, {QStringLiteral("!ans=") + QString::fromUtf8(formula)}, run);
        return run;
    }
};

} // namespace

TEST(RPXls, RangesAndTheirFunctions)
{
    // Ranges are walked down each column in turn, and a range whose end lies left of its start is
    // empty and asks for nothing. In "$A$1 + b$2 * 2" the product comes first, so B2 is asked
    // before A1. A1:IU100000 would cover 255 * 100000 = 25.5 million cells and is refused. Row
    // 2147483647 is the largest 32-bit number, so a loop that steps past the last row would
    // overflow.
    const struct
    {
        const char *formula;
        int code;
        Extended result;
        const char *asked; // order in which the resolver saw the cells; nullptr: not checked
    } cases[] = {
        {"sum(A1:B2)", 0, 1 + 2 + 10 + 20, "A1 A2 B1 B2"},
        {"sum(A1:A3, 5)", 0, 1 + 2 + 0 + 5, nullptr},
        {"sum(B1:A1)", 0, 0, ""},
        {"sum(A1:A2) + sum(B1)", 0, 13, nullptr},
        {"A1 + sum(A2, B1 * 2)", 0, 23, nullptr},
        {"counta(A1:A3)", 0, 2, nullptr},
        {"counta(A1:B3, 7)", 0, 6, nullptr},
        {"isblank(A3)", 0, 1, nullptr},
        {"isblank(a1)", 0, 0, nullptr},
        {"pi*2", 0, 6.28318531L, nullptr},
        {"$A$1 + b$2 * 2", 0, 41, "B2 A1"},
        {"A1 / (B1 - 10)", RPError::ZeroDivide, 0, nullptr},
        // A range outside sum and counta has no value: an error, not a silent 0.
        {"A1:B2", RPError::Format, 0, nullptr},
        {"sum(A1) + A1:B2", RPError::Format, 0, nullptr},
        // Both ends of a range must be references.
        {"sum((A1 + 1):B2)", RPError::Format, 0, nullptr},
        {"sum(A1:IU100000)", RPError::Format, 0, nullptr},
        // A range that ends on the last row there is.
        {"sum(A2147483647:B2147483647)", 0, 0, "A2147483647 B2147483647"},
    };
    for (const auto &c : cases) {
        // A new engine and sheet for each row start with an empty log, so asked holds the cells of
        // this formula alone.
        CellEngine e;
        // A3 holds a single blank and counts as empty: counta(A1:A3) is 2 and isblank(A3) is 1. B3
        // holds text, which counta includes, so counta(A1:B3, 7) is five cells plus the 7.
        e.sheet.cells = {{"A1", "1"},  {"A2", "2"},  {"A3", " "},
                         {"B1", "10"}, {"B2", "20"}, {"B3", "x"}};
        const FormulaRun run = e.Cell(c.formula);
        EXPECT_EQ(run.code, c.code) << c.formula << ": " << zqtest::Describe(run);
        if (c.code == 0) {
            EXPECT_EQ(run.result, c.result) << c.formula;
        }
        // An empty string is a real expectation, that no cell was asked for; only nullptr skips
        // the check.
        if (c.asked) {
            EXPECT_EQ(e.sheet.asked.join(u' '), QString::fromUtf8(c.asked)) << c.formula;
        }
    }
}

TEST(RPXls, CompiledCellFormulaSeesChangedCells)
{
    CellEngine e;
    e.sheet.cells = {{"A1", "1"}, {"B1", "2"}};
    TRPItems tokens;
    TRPLines lines;
    e.engine.Tokenize({QStringLiteral("!ans=A1*B1+sum(A1:B1)")}, tokens);
    // Compiled a single time, outside the loop. Resolve overwrites the name of the reference token
    // at each evaluation, so the later passes succeed only if the engine still knows that the
    // token meant A1.
    ASSERT_EQ(e.engine.Compile(tokens, lines), 0);
    for (int v : {3, 5, 8}) {
        e.sheet.cells[QStringLiteral("A1")] = QString::number(v);
        Extended result = 0;
        ASSERT_EQ(e.engine.Evaluate(tokens, lines, result), 0) << v;
        // With B1 fixed at 2, the product is v * 2 and the sum is v + 2; for v = 3 that is 6 + 5 =
        // 11.
        EXPECT_EQ(result, v * 2 + v + 2) << v;
    }
    // After an evaluation the reference token holds the cell's text, as the resolver left it.
    EXPECT_EQ(tokens.GetItem(3)->Name(), QStringLiteral("8"));
}

TEST(RPXls, ErrorsOfReferencedCells)
{
    CellEngine e;
    e.sheet.cells = {{"A1", "1"}, {"A2", "2"}};
    // A2 keeps its text "2" as well, so a sum that ignored the error would give 3 without
    // complaint.
    e.sheet.errors = {{"A2", RPError::ZeroDivide}};
    FormulaRun plus = e.Cell("A1 + A2");
    EXPECT_EQ(plus.code, RPError::ZeroDivide);
    EXPECT_EQ(plus.errorText, QStringLiteral("ゼロ除算(1行目)"));
    // A failed cell inside a sum fails the sum instead of counting as its text.
    EXPECT_EQ(e.Cell("sum(A1:A2)").code, RPError::ZeroDivide);
    // Counting does not look at values.
    EXPECT_EQ(e.Cell("counta(A1:A2)").code, 0);
}

TEST(RPXls, WithoutResolverAReferenceIsUndefined)
{
    TRPXls engine;
    FormulaRun run;
    RunFormula(engine, {QStringLiteral("!ans=A1+1")}, run);
    EXPECT_EQ(run.code, RPError::NotDefined);
    // Text() must give the reference as it was typed; Name() holds it in lower case, as the
    // comparison with "a1" in the bound test shows.
    EXPECT_EQ(run.errorToken->Text(), QStringLiteral("A1"));
}

namespace {

// Cells by binding: a number, or the error of a cell that is gone.
struct BoundCells : IRPCellSource
{
    std::vector<TRPCellRead> cells;
    void ReadBound(int32_t binding, TRPCellRead &read) override
    {
        // at() throws for a binding outside the vector, so a wrong binding fails the test instead
        // of reading stray memory.
        read = cells.at(size_t(binding));
    }
    void ReadAt(int32_t, int32_t, TRPCellRead &read) override { read = TRPCellRead(); }
    bool PositionOf(int32_t, int32_t &, int32_t &) override { return false; }
};

} // namespace

TEST(RPXls, BoundFormulaEvaluatedAgainFollowsItsCells)
{
    // Compiled once and evaluated as the cells change, on numbers alone first and in full.
    const struct
    {
        Extended a1;
        Extended b1;
        // A nonzero code must come out of Evaluate unchanged, as the row with -998 expects. The
        // row after it has the same numbers without the error and checks that the compiled formula
        // recovers.
        int32_t b1Error;
        int code;
    } steps[] = {
        {1.25, 3, 0, 0}, {2.5, 1, 0, RPError::ZeroDivide},
        {2.5, 5, 0, 0},  {4, 2, -998, -998}, // the cell B1 was deleted
        {4, 2, 0, 0},    {-7.55, 0.5, 0, 0},
    };
    for (const bool fast : {true, false}) {
        TRPXls engine;
        engine.SetFastLines(fast);
        BoundCells cells;
        // Two slots, because the bindings set below are 0 for A1 and 1 for B1.
        cells.cells.resize(2);
        engine.SetCellSource(&cells);
        TRPItems tokens;
        TRPLines lines;
        engine.Tokenize({QStringLiteral("!ans=(A1 + 2 * 3) / (B1 - 1) + round(A1, 1) * (1 / 3)")},
                        tokens);
        // Bindings are set between Tokenize and Compile. Both uses of A1 get binding 0 and so
        // follow the same cell, while the target "ans" stays unbound.
        for (int i = 0; i < tokens.Count(); ++i) {
            TRPItem *t = tokens.GetItem(i);
            if (t->Kind() == RPKind::Name && t->Name() != u"ans")
                t->SetBinding(t->Name() == u"a1" ? 0 : 1);
        }
        ASSERT_EQ(engine.Compile(tokens, lines), 0);
        for (const auto &s : steps) {
            cells.cells[0].value = s.a1;
            cells.cells[1].value = s.b1;
            cells.cells[1].errorCode = s.b1Error;
            Extended result = 0;
            const int code = engine.Evaluate(tokens, lines, result);
            ASSERT_EQ(code, s.code) << "fast " << fast << " a1 " << double(s.a1);
            if (code != 0)
                continue;
            // The expected value repeats the formula step by step and passes the intermediate
            // results through FloatToPlainValue, as the engine must do to match exactly. For 1.25
            // and 3, the left part is 7.25 / 2 = 3.625 and the right part is 1.3 times the plain
            // value of 1/3.
            const Extended third = FloatToPlainValue(1.0L / 3);
            const Extended left =
                FloatToPlainValue(FloatToPlainValue(s.a1 + 6) / FloatToPlainValue(s.b1 - 1));
            const Extended right = FloatToPlainValue(RoundValue(kRoundHalfUp, 1, s.a1) * third);
            EXPECT_EQ(result, FloatToPlainValue(left + right)) << "fast " << fast;
        }
    }
}

namespace {

// Cells by position; bound references are kept by binding and may lose their cell.
struct GridCells : IRPCellSource
{
    std::map<std::pair<int32_t, int32_t>, TRPCellRead> cells;
    std::vector<std::pair<int32_t, int32_t>> bound; // (0, 0): the cell is gone
    void ReadBound(int32_t binding, TRPCellRead &read) override
    {
        const auto [col, row] = bound.at(size_t(binding));
        // Column 0 stands for a deleted cell and reads as the error -998, not as a blank.
        if (col == 0) {
            read = TRPCellRead();
            read.errorCode = -998;
            return;
        }
        // A bound read ends in the lookup by position, so a cell looks the same whether it is
        // reached by its binding or as part of a range.
        ReadAt(col, row, read);
    }
    void ReadAt(int32_t col, int32_t row, TRPCellRead &read) override
    {
        const auto found = cells.find({col, row});
        // A position without an entry gives a default read that is marked blank, which sets it
        // apart from a cell that holds 0.
        read = found == cells.end() ? TRPCellRead() : found->second;
        if (found == cells.end())
            read.blank = true;
    }
    bool PositionOf(int32_t binding, int32_t &col, int32_t &row) override
    {
        // Column and row are written even when the cell is gone; the return value tells the caller
        // whether they can be used.
        std::tie(col, row) = bound.at(size_t(binding));
        return col > 0;
    }
};

// Packs what a caller can observe into one string, so that two runs can be compared at once: code,
// message, result, and each token's name, state, error and value. Token values are written with
// six decimals; the result is compared bit by bit.
std::string Seen(const FormulaRun &run)
{
    // An 80-bit value uses 10 bytes, and the rest of its storage is padding that may differ
    // between equal values. Comparing bits also tells -0 from 0, which == does not.
    unsigned char bits[10];
    std::memcpy(bits, &run.result, sizeof bits);
    std::string s = std::to_string(run.code) + " " + run.errorText.toStdString() + " " +
                    std::string(reinterpret_cast<const char *>(bits), sizeof bits) + "\n";
    for (int i = 0; i < run.tokens.Count(); ++i) {
        const TRPItem *t = run.tokens.GetItem(i);
        s += t->Name().toStdString() + "/" + std::to_string(t->State()) + "/" +
             std::to_string(t->ErrorCode()) + "/" + std::to_string(double(t->Value().Number())) +
             " ";
    }
    return s;
}

} // namespace

TEST(RPXls, SumsOverRangesGiveWhatTheFullEvaluationGives)
{
    // Each formula is compiled once and evaluated while the cells change, with and without the
    // evaluation on numbers alone; everything a caller sees must be the same.
    const char *const formulas[] = {
        "sum(A1:C3)",
        "sum(A1:A3) / 3",
        "2 * sum(A1:B2) - 1",
        "sum(A1:A2) + sum(B1:B3)",
        "A1 + sum(A2:B2) * A1",
        "max(sum(A1:B1), sum(A2:B2))",
        "if(sum(A1:A3) > 2, sum(B1:B3), 0)",
        "round(sum(A1:C1), 1)",
        "sum(B2:A1)",
        "sum(A1:A3, 5)",
        "sum(A1:IU100000)",
        "sum(A1:D4)", // D4 is gone after the third state
    };
    // The states the cells go through, one after the other.
    const struct
    {
        // Column B receives three times the value given here, so 1.25 in A1 puts 3.75 in B1.
        std::vector<std::pair<int32_t, Extended>> column1; // A1.. and B1..: (row, value)
        int32_t errorRow;                                  // B<errorRow> holds -9
        Extended big;                                      // C1
    } states[] = {
        {{{1, 1.25L}, {2, 2}, {3, 0.1L}}, 0, 7},
        {{{1, 1.25L}, {2, 2}, {3, 0.1L}}, 0, 7}, // nothing changed
        {{{1, 1.0L / 3}, {2, -2}, {3, 1e-9L}}, 0, 0.5L},
        {{{1, 3}, {2, 4}}, 2, 1},
        {{{1, -0.5L}, {2, 0.5L}, {3, 0}}, 0, -0.0L},
        {{{1, 1}, {2, 1}}, 0, std::numeric_limits<Extended>::max()},
        {{{1, 2.675L}, {2, 1.005L}, {3, 12}}, 0, 3},
    };
    int sums = 0;
    for (const char *formula : formulas) {
        // Each engine has its own grid, tokens and bindings, so nothing that one evaluation leaves
        // behind can reach the other.
        GridCells grid[2];
        TRPXls engines[2];
        FormulaRun runs[2];
        for (int k = 0; k < 2; ++k) {
            engines[k].SetFastLines(k == 0);
            engines[k].SetCellSource(&grid[k]);
            engines[k].Tokenize({QStringLiteral("!ans=") + QString::fromUtf8(formula)},
                                runs[k].tokens);
            for (int i = 0; i < runs[k].tokens.Count(); ++i) {
                TRPItem *t = runs[k].tokens.GetItem(i);
                if (t->Kind() != RPKind::Name || t->Name() == u"ans")
                    continue;
                // The current size is the index that the push_back below fills, so the two lines
                // must stay in this order. Each occurrence of a reference gets its own binding,
                // even when the same cell appears twice.
                t->SetBinding(int32_t(grid[k].bound.size()));
                grid[k].bound.push_back({XlsColOfRef(t->Name()), XlsRowOfRef(t->Name())});
            }
            ASSERT_EQ(engines[k].Compile(runs[k].tokens, runs[k].lines), 0) << formula;
        }
        // The states run in sequence on the same compiled tokens, so leftovers of one evaluation,
        // such as the error of the fourth state, would show up in the next.
        for (size_t n = 0; n < std::size(states); ++n) {
            const auto &state = states[n];
            for (int k = 0; k < 2; ++k) {
                GridCells &g = grid[k];
                // Rows that a state does not list must become blank, not keep their value from the
                // state before.
                g.cells.clear();
                for (const auto &[row, value] : state.column1) {
                    g.cells[{1, row}].value = value;
                    g.cells[{2, row}].value = value * 3;
                    g.cells[{2, row}].roundKind = 1;
                    g.cells[{2, row}].digits = 1;
                }
                // The error goes on top of the value already stored, so B2 holds both 12 and the
                // error in that state.
                if (state.errorRow != 0)
                    g.cells[{2, state.errorRow}].errorCode = RPError::ZeroDivide;
                // C1 and C3 share the value and C2 stays blank. When it is the largest finite
                // Extended, adding the two goes beyond the range, so both engines must also agree
                // on overflow.
                g.cells[{3, 1}].value = state.big;
                g.cells[{3, 3}].value = state.big;
                // n counts from 0, so D4 disappears from the fourth state on. The bound positions
                // are not rebuilt between states, so it stays gone.
                if (n >= 3) {
                    for (auto &position : g.bound) {
                        if (position == std::pair<int32_t, int32_t>{4, 4})
                            position = {0, 0};
                    }
                }
                FormulaRun &run = runs[k];
                run.code = engines[k].Evaluate(run.tokens, run.lines, run.result);
                run.errorText = TRPCore::ErrorText(&run.tokens, run.code, true);
            }
            // Fatal, since later states build on tokens that already differ. Once the two runs
            // agree, counting the successes of the first is enough.
            ASSERT_EQ(Seen(runs[0]), Seen(runs[1])) << formula << " state " << n;
            sums += runs[0].code == 0;
        }
    }
    // Twelve formulas in seven states give 84 comparisons. At least 41 must succeed, so that the
    // test cannot pass on matching errors alone.
    EXPECT_GT(sums, 40); // mostly sums, not mostly errors
}
