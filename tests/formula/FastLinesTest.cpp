// Lines of numbers are evaluated on numbers alone first; whatever they hold, the result must be
// that of the full evaluation: codes, results to the bit, the variables, the external flag and
// what the tokens show in the calculation text. Random rows of every operator and function are
// run on two engines, one with the fast evaluation and one without.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPZQ.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace zq;

namespace {

class Formulas
{
public:
    explicit Formulas(uint64_t seed)
        : m_rng(seed)
    {
    }

    QString Row()
    {
        const QString target = Name(true);
        switch (m_rng() % 6) {
        case 0:
            return QStringLiteral("!") + target + QStringLiteral(" = ") + Expression(3);
        case 1:
            return Expression(3) + QStringLiteral(" = ") + target + QStringLiteral(" = ") +
                   Name(true);
        case 2:
            return Expression(3) + QStringLiteral("\n") + Expression(2) + QStringLiteral(" = ") +
                   target;
        default:
            return Expression(4) + QStringLiteral(" = ") + target;
        }
    }

private:
    QString Name(bool target)
    {
        static const char *const names[] = {"a", "b", "c", "d", "%p", "w", "t", "ext", "memo"};
        // Now and then a name nothing defines.
        if (!target && m_rng() % 40 == 0)
            return QStringLiteral("nothing");
        return QString::fromLatin1(names[m_rng() % (target ? 6 : std::size(names))]);
    }

    QString Number()
    {
        static const char *const numbers[] = {
            "0",   "1", "2",   "3",   "0.1",      "0.2",  "0.3",   "1.005",  "2.675",   "12.5",
            "1e3", "7", "100", "0.5", "99999999", "1.25", "0.125", "123.45", "0.00001", "1000000"};
        return QString::fromLatin1(numbers[m_rng() % std::size(numbers)]);
    }

    QString Expression(int depth)
    {
        const int pick = int(m_rng() % (depth <= 0 ? 2 : 14));
        switch (pick) {
        case 0:
            return Number();
        case 1:
            return Name(false);
        case 2:
        case 3:
        case 4: {
            static const char *const ops[] = {" + ", " - ", " * ", " / ", " ^ "};
            const char *op = ops[m_rng() % std::size(ops)];
            const QString right = std::strcmp(op, " ^ ") == 0 ? Number() : Expression(depth - 1);
            return QStringLiteral("(") + Expression(depth - 1) + QString::fromLatin1(op) + right +
                   QStringLiteral(")");
        }
        case 5:
            return QStringLiteral("-") + Expression(depth - 1);
        case 6:
            return QStringLiteral("+(") + Expression(depth - 1) + QStringLiteral(")");
        case 7: {
            static const char *const fns[] = {"sqrt", "cbr",    "ln",     "exp",  "sin",  "cos",
                                              "tan",  "arcsin", "arctan", "sinh", "tanh", "deg",
                                              "rad",  "grad",   "int",    "fix",  "abs",  "log"};
            return QString::fromLatin1(fns[m_rng() % std::size(fns)]) + QStringLiteral("(") +
                   Expression(depth - 1) + QStringLiteral(")");
        }
        case 8: {
            static const char *const fns[] = {"round", "roundup", "rounddown"};
            return QString::fromLatin1(fns[m_rng() % std::size(fns)]) + QStringLiteral("(") +
                   Expression(depth - 1) + QStringLiteral(", ") +
                   QString::number(int(m_rng() % 9) - 3) + QStringLiteral(")");
        }
        case 9: {
            static const char *const fns[] = {"max", "min", "mod", "log"};
            return QString::fromLatin1(fns[m_rng() % std::size(fns)]) + QStringLiteral("(") +
                   Expression(depth - 1) + QStringLiteral(", ") + Expression(depth - 1) +
                   QStringLiteral(")");
        }
        case 10: {
            static const char *const cmps[] = {" = ", " < ", " > ", " <= ", " >= ", " <> "};
            return QStringLiteral("if(") + Expression(depth - 1) +
                   QString::fromLatin1(cmps[m_rng() % std::size(cmps)]) + Expression(depth - 1) +
                   QStringLiteral(", ") + Expression(depth - 1) + QStringLiteral(", ") +
                   Expression(depth - 1) + QStringLiteral(")");
        }
        case 11:
            return QStringLiteral("pai * ") + Expression(depth - 1);
        default:
            return QStringLiteral("(") + Expression(depth - 1) + QStringLiteral(" * ") +
                   Expression(depth - 1) + QStringLiteral(")");
        }
    }

    std::mt19937_64 m_rng;
};

void Put(TRPItems &list, const char *name, TRPValue value, uint8_t kind, int32_t digits,
         uint8_t state = RPState::Own)
{
    list.IndexOf(QString::fromLatin1(name));
    TRPItem *v = list.NewItem(false);
    v->SetName(QString::fromLatin1(name));
    v->SetKind(RPKind::Name);
    v->SetValue(value);
    v->SetRoundKind(kind);
    v->SetDigits(digits);
    v->SetState(state);
}

// An engine with variables of every rounding, a text, an outside value and a memo.
struct Engine
{
    TRPZQ engine;
    TRPItems memo;
    TRPItems other;
    explicit Engine(bool fast)
    {
        engine.SetFastLines(fast);
        engine.SetDefaultRounding(1, 2);
        Put(engine.Variables(), "a", TRPValue(2.675L), 1, 2);
        Put(engine.Variables(), "b", TRPValue(1.0L / 3), 0, 0);
        Put(engine.Variables(), "c", TRPValue(-12.345L), 3, 1);
        Put(engine.Variables(), "d", TRPValue::FromInteger(7), 4, 0);
        Put(engine.Variables(), "t", TRPValue::FromText(QStringLiteral("12")), 0, 0);
        Put(engine.Variables(), "ext", TRPValue(5.5L), 2, 0, RPState::External);
        Put(other, "memo", TRPValue(0.1L), 1, 3);
        engine.Cache().Add(&memo);
        engine.Cache().Add(&other);
    }
};

std::string Bits(Extended x)
{
    unsigned char b[10];
    std::memcpy(b, &x, 10);
    char out[32];
    for (int i = 0; i < 10; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", b[9 - i]);
    return out;
}

std::string Describe(const TRPItem &v)
{
    return v.Name().toStdString() + "=" +
           (v.Value().IsText() ? v.Value().Text().toStdString() : Bits(v.Value().Number())) + "/" +
           std::to_string(int(v.Value().GetType())) + ":" + std::to_string(v.RoundKind()) + ":" +
           std::to_string(v.Digits()) + ":" + std::to_string(v.State());
}

// Everything a caller can see after a row.
std::string Seen(Engine &e, const zqtest::FormulaRun &run)
{
    std::string s = std::to_string(run.code) + " " + Bits(run.result) + " " +
                    run.errorText.toStdString() +
                    " ext=" + std::to_string(e.engine.ExternalValue()) + "\n";
    for (TRPItems *list : {&e.engine.Variables(), &e.engine.PercentVariables(), &e.memo})
        for (int i = 0; i < list->Count(); ++i)
            s += Describe(*list->GetItem(i)) + " ";
    s += "\n";
    for (int i = 0; i < run.tokens.Count(); ++i) {
        const TRPItem *t = run.tokens.GetItem(i);
        if (t->Kind() == RPKind::Name || t->Kind() == RPKind::Function)
            s += Describe(*t) + " ";
    }
    return s;
}

} // namespace

TEST(FastLines, GiveWhatTheFullEvaluationGives)
{
    Formulas formulas(424242);
    Engine fast(true), full(false);
    int fastRows = 0;
    for (int n = 0; n < 20000; ++n) {
        const QStringList row = formulas.Row().split(u'\n');
        zqtest::FormulaRun a, b;
        zqtest::RunFormula(fast.engine, row, a);
        zqtest::RunFormula(full.engine, row, b);
        ASSERT_EQ(Seen(fast, a), Seen(full, b)) << row.join(u'|').toStdString();
        fastRows += a.code == 0;
        // Now and then the rows start over, as an editor does for a new sheet.
        if (n % 50 == 49) {
            for (Engine *e : {&fast, &full}) {
                e->engine.PercentVariables().Clear();
                e->engine.SetExternalValue(false);
            }
        }
    }
    EXPECT_GT(fastRows, 5000); // the rows are mostly evaluated, not mostly refused
}

// What a row's name b holds before one evaluation; unset, it holds what it held.
struct Input
{
    bool set = true;
    TRPValue value;
    uint8_t kind = 0;
    int32_t digits = 0;
};

// Random rows, each compiled once on both engines and evaluated `times` times while b takes
// what choose(row, k) gives; the count of evaluations that gave a result.
template <class Choose> int EvaluateRowsAgain(uint64_t seed, int rows, int times, Choose &&choose)
{
    Formulas formulas(seed);
    Engine fast(true), full(false);
    int evaluated = 0;
    for (int n = 0; n < rows && !::testing::Test::HasFailure(); ++n) {
        const QStringList row = formulas.Row().split(u'\n');
        zqtest::FormulaRun a, b;
        for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
            e->engine.Tokenize(row, run->tokens);
            run->code = e->engine.Compile(run->tokens, run->lines);
        }
        EXPECT_EQ(a.code, b.code);
        if (a.code != 0)
            continue;
        for (int k = 0; k < times; ++k) {
            const Input input = choose(n, k);
            for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                TRPItem *v = e->engine.FindVariable(QStringLiteral("b"));
                if (input.set) {
                    v->SetValue(input.value);
                    v->SetRoundKind(input.kind);
                    v->SetDigits(input.digits);
                }
                run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
            }
            EXPECT_EQ(Seen(fast, a), Seen(full, b)) << row.join(u'|').toStdString() << " #" << k;
            if (::testing::Test::HasFailure())
                return evaluated;
            evaluated += a.code == 0;
        }
        if (n % 50 == 49) {
            for (Engine *e : {&fast, &full}) {
                e->engine.PercentVariables().Clear();
                e->engine.SetExternalValue(false);
            }
        }
    }
    return evaluated;
}

TEST(FastLines, CompiledRowsEvaluatedAgainGiveWhatTheFullEvaluationGives)
{
    // A row is compiled once and evaluated again and again while its inputs change: what it
    // worked out from constants, the numbers it read back and the names it read must all follow.
    const TRPValue inputs[] = {TRPValue(0.1L),     TRPValue(-3.75L),
                               TRPValue(1e9L / 7), TRPValue::FromInteger(-12),
                               TRPValue(0.0L),     TRPValue::FromText(QStringLiteral("4"))};
    const int evaluated = EvaluateRowsAgain(97531, 3000, 5, [&](int n, int k) {
        return Input{true, inputs[size_t(n + k) % std::size(inputs)], uint8_t(k % 3), k - 1};
    });
    EXPECT_GT(evaluated, 3000);
}

TEST(FastLines, NamesReadAgainByTheirBitsGiveWhatTheFullEvaluationGives)
{
    // A name's number is copied and compared by its bits: read again unchanged, changed only in
    // its bits (the two zeros, other not-a-number payloads) or only in its type, the rows that
    // take it must still give what the full evaluation gives.
    auto withPayload = [](uint64_t mantissa, uint16_t signAndExponent) {
        Extended x = 0;
        std::memcpy(&x, &mantissa, 8);
        std::memcpy(reinterpret_cast<char *>(&x) + 8, &signAndExponent, 2);
        return x;
    };
    const TRPValue inputs[] = {TRPValue(0.0L),
                               TRPValue(-0.0L),
                               TRPValue(std::numeric_limits<Extended>::quiet_NaN()),
                               TRPValue(withPayload(0xC000000000000001ULL, 0xFFFF)),
                               TRPValue(std::numeric_limits<Extended>::infinity()),
                               TRPValue(-std::numeric_limits<Extended>::infinity()),
                               TRPValue(std::numeric_limits<Extended>::denorm_min()),
                               TRPValue(2.0L),
                               TRPValue::FromInteger(2),
                               TRPValue(2.675L),
                               TRPValue(-1e9L / 7),
                               TRPValue::FromText(QStringLiteral("2"))};
    std::mt19937_64 rng(77);
    const int evaluated = EvaluateRowsAgain(20261219, 1500, 8, [&](int, int) {
        // Mostly the same input again, or one that differs only in its bits or type.
        Input input;
        input.value = inputs[rng() % std::size(inputs)];
        input.set = rng() % 3 != 0;
        input.kind = rng() % 4 == 0 ? uint8_t(rng() % 7) : 0;
        input.digits = int32_t(rng() % 4) - 1;
        return input;
    });
    EXPECT_GT(evaluated, 1500);
}

TEST(FastLines, LongRowsWithOneNameChangedGiveWhatTheFullEvaluationGives)
{
    // A row reading more names than a step can tell apart keeps what depends only on unchanged
    // names and works out the rest again, wherever the changed name stands.
    constexpr int kNames = 90;
    const TRPValue inputs[] = {TRPValue(0.1L),     TRPValue(-3.75L),
                               TRPValue(1e9L / 7), TRPValue::FromInteger(-12),
                               TRPValue(0.0L),     TRPValue::FromText(QStringLiteral("4"))};
    const char *const shapes[] = {"round(%1 * 1.05, 2)", "max(%1, 0.5) / 3", "abs(%1) * 2",
                                  "if(%1 > 0, %1, 1)"};
    QString row;
    for (int i = 0; i < kNames; ++i)
        row += (i ? QStringLiteral(" + ") : QString()) +
               QString::fromLatin1(shapes[i % 4]).arg(QStringLiteral("v%1").arg(i));
    const QStringList lines = {row + QStringLiteral(" = x"), QStringLiteral("x - v89 = y")};
    Engine fast(true), full(false);
    zqtest::FormulaRun a, b;
    for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
        for (int i = 0; i < kNames; ++i)
            Put(e->engine.Variables(), QStringLiteral("v%1").arg(i).toLatin1().constData(),
                TRPValue(Extended(i) / 7), uint8_t(i % 3), 2);
        e->engine.Tokenize(lines, run->tokens);
        ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0);
    }
    std::mt19937_64 rng(5309);
    int evaluated = 0;
    for (int k = 0; k < 400; ++k) {
        // Mostly a name beyond the first 63, now and then nothing at all.
        const int changed = int(rng() % 3 == 0 ? rng() % 63 : 63 + rng() % (kNames - 63));
        const TRPValue &input = inputs[rng() % std::size(inputs)];
        const bool set = rng() % 8 != 0;
        for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
            if (set)
                e->engine.FindVariable(QStringLiteral("v%1").arg(changed))->SetValue(input);
            run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
            run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
        }
        ASSERT_EQ(Seen(fast, a), Seen(full, b)) << "v" << changed << " #" << k;
        evaluated += a.code == 0;
        // A text stops the row at its name for one evaluation only.
        if (set && input.IsText()) {
            for (Engine *e : {&fast, &full})
                e->engine.FindVariable(QStringLiteral("v%1").arg(changed))
                    ->SetValue(TRPValue(0.5L));
        }
    }
    EXPECT_GT(evaluated, 300);
}

TEST(FastLines, RoundingOfReadValuesGivesWhatTheFullEvaluationGives)
{
    // Ties in decimal, values at the reach of the eight-decimal units and beyond it, results that
    // cut to a negative zero, values that are no numbers, and counts of digits that are not
    // whole, not held by a double or beyond 32 bits.
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const TRPValue values[] = {TRPValue(2.675L),
                               TRPValue(-2.675L),
                               TRPValue(1.005L),
                               TRPValue(0.125L),
                               TRPValue(-0.125L),
                               TRPValue(0.5L),
                               TRPValue(1.23456785L),
                               TRPValue(-1.23456785L),
                               TRPValue(0.000000005L),
                               TRPValue(-0.004L),
                               TRPValue(-0.00000001L),
                               TRPValue(99999999.995L),
                               TRPValue(9999999999.5L),
                               TRPValue(-9999999999.95L),
                               TRPValue(1e15L + 0.5L),
                               TRPValue(1e15L - 0.05L),
                               TRPValue(1.0L / 3),
                               TRPValue(2.0L / 3),
                               TRPValue(-0.0L),
                               TRPValue(nan),
                               TRPValue(inf),
                               TRPValue(-inf),
                               TRPValue::FromInteger(-12),
                               TRPValue(0.0999999999999999999L)};
    const TRPValue digits[] = {
        TRPValue(1.0L),          TRPValue(2.0L),          TRPValue(3.0L),
        TRPValue(7.0L),          TRPValue(8.0L),          TRPValue(9.0L),
        TRPValue(0.0L),          TRPValue(-1.0L),         TRPValue(-0.0L),
        TRPValue(2.5L),          TRPValue(-2.5L),         TRPValue(2.9999999999999999L),
        TRPValue(2147483647.0L), TRPValue(2147483648.0L), TRPValue(-2147483647.9L),
        TRPValue(1e19L),         TRPValue(nan),           TRPValue::FromInteger(2)};
    const QStringList rows[] = {{QStringLiteral("round(b, d) = x")},
                                {QStringLiteral("roundup(b, d) = x")},
                                {QStringLiteral("rounddown(b, d) = x")},
                                {QStringLiteral("round(b * 1, d) + if(b > 1, 1, 0) = x")}};
    Engine fast(true), full(false);
    int evaluated = 0;
    for (const QStringList &row : rows) {
        zqtest::FormulaRun a, b;
        for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
            e->engine.Tokenize(row, run->tokens);
            ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0);
        }
        for (const TRPValue &value : values)
            for (const TRPValue &count : digits) {
                for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                    TRPItem *v = e->engine.FindVariable(QStringLiteral("b"));
                    v->SetValue(value);
                    v->SetRoundKind(0);
                    v->SetDigits(0);
                    TRPItem *d = e->engine.FindVariable(QStringLiteral("d"));
                    d->SetValue(count);
                    d->SetRoundKind(0);
                    run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                    run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
                }
                ASSERT_EQ(Seen(fast, a), Seen(full, b))
                    << row.join(u'|').toStdString() << " b=" << Bits(value.Number())
                    << " d=" << Bits(count.Number());
                evaluated += a.code == 0;
            }
    }
    EXPECT_GT(evaluated, 800);
}

TEST(FastLines, TokensChangedAfterCompilingGiveWhatTheFullEvaluationGives)
{
    // Callers may mark a token reserved or give a number a new text after compiling; the fast
    // evaluation checks some tokens only when it comes to them, and must not be caught halfway,
    // least of all after it assigned. A line evaluated again with nothing changed skips those
    // checks: a change after a few evaluations must be seen as well as one after the first.
    enum Pick { FirstNumber, FirstName, LastName, FirstOperation };
    struct Change
    {
        const char *what;
        Pick pick;
        void (*apply)(TRPItem &);
        void (*after)(TRPItem &) = nullptr; // applied one evaluation later
    };
    // A token copied over by another of the row, as a caller may rebuild one.
    static TRPItem *s_other = nullptr;
    const Change changes[] = {
        {"same text, new string", FirstNumber,
         [](TRPItem &t) { t.SetName(QString(t.Name().constData(), t.Name().size())); }},
        {"same text, then another number", FirstNumber,
         [](TRPItem &t) { t.SetName(QString(t.Name().constData(), t.Name().size())); },
         [](TRPItem &t) { t.SetName(QStringLiteral("0.25")); }},
        {"another number", FirstNumber, [](TRPItem &t) { t.SetName(QStringLiteral("7")); }},
        {"not a number", FirstNumber, [](TRPItem &t) { t.SetName(QStringLiteral("4x")); }},
        {"number reserved", FirstNumber, [](TRPItem &t) { t.SetKind(RPKind::Reserved); }},
        {"name reserved", FirstName, [](TRPItem &t) { t.SetKind(RPKind::Reserved); }},
        {"last name reserved", LastName, [](TRPItem &t) { t.SetKind(RPKind::Reserved); }},
        {"operation reserved", FirstOperation, [](TRPItem &t) { t.SetKind(RPKind::Reserved); }},
        {"name made a number", LastName, [](TRPItem &t) { t.SetKind(RPKind::Number); }},
        {"number text edited", FirstNumber, [](TRPItem &t) { t.EditName() = QStringLiteral("3"); }},
        {"name copied over by an operation", FirstName, [](TRPItem &t) { t = *s_other; }},
        {"number copied over by a name", FirstNumber, [](TRPItem &t) { t = *s_other; }},
    };
    const char *const rows[] = {"a * 2 + b = x",          "b + 1.5 = b = y",
                                "sin(b) * 3 + x = %p",    "max(a, 2.5) - c / 4 = w",
                                "b / 0.1 = x\nx * 2 = y", "ext + 1 = x = memo"};
    auto pick = [](TRPItems &tokens, Pick p) -> TRPItem * {
        TRPItem *found = nullptr;
        for (int i = 0; i < tokens.Count(); ++i) {
            TRPItem *t = tokens.GetItem(i);
            const bool fits = p == FirstNumber ? t->Kind() == RPKind::Number
                              : p == FirstOperation
                                  ? (t->Kind() == RPKind::Binary || t->Kind() == RPKind::Function)
                                  : t->Kind() == RPKind::Name;
            if (fits && (!found || p == LastName))
                found = t;
        }
        return found;
    };
    // Every token as the calculation text reads it.
    auto shown = [](const TRPItems &tokens) {
        std::string s;
        for (int i = 0; i < tokens.Count(); ++i) {
            const TRPItem *t = tokens.GetItem(i);
            s += Describe(*t) + "/" + std::to_string(t->Kind()) + "/" +
                 std::to_string(t->ErrorCode()) + "/" + std::to_string(t->Exact()) + " ";
        }
        return s;
    };
    for (const char *text : rows)
        for (const Change &change : changes)
            for (const int when : {1, 3}) {
                Engine fast(true), full(false);
                const QStringList row = QString::fromLatin1(text).split(u'\n');
                zqtest::FormulaRun a, b;
                for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                    e->engine.Tokenize(row, run->tokens);
                    ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0) << text;
                }
                for (int k = 0; k < when + 3; ++k) {
                    for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                        if (k == when || (k == when + 1 && change.after)) {
                            TRPItem *t = pick(run->tokens, change.pick);
                            ASSERT_NE(t, nullptr) << text << " " << change.what;
                            s_other = pick(run->tokens,
                                           change.pick == FirstName ? FirstOperation : LastName);
                            (k == when ? change.apply : change.after)(*t);
                        }
                        run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                        run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
                    }
                    ASSERT_EQ(Seen(fast, a) + shown(a.tokens), Seen(full, b) + shown(b.tokens))
                        << text << " " << change.what << " after " << when << " #" << k;
                }
            }
}

TEST(FastLines, FunctionsAtTheEdgesOfTheirArgumentsGiveWhatTheFullEvaluationGives)
{
    // Arguments at and beyond what a function refuses, and the rounding at every number of
    // decimals on ties, on both sides of zero.
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended values[] = {1e100L,        std::nextafter(1e100L, 0.0L),
                               1e99L,         -1e-30L,
                               -0.0L,         0.0L,
                               -4.0L,         2.0L,
                               1e-20L,        nan,
                               inf,           2.675L,
                               -2.675L,       0.125L,
                               1.00000005L,   -99999999.99999995L,
                               3.0L + 1e-11L, 3.0L - 1e-10L};
    QStringList rows = {QStringLiteral("sqrt(b) = x"), QStringLiteral("sqrt(b * 1) = x"),
                        QStringLiteral("max(b, 3) - min(b, 3) = x")};
    for (int digits = 0; digits <= 9; ++digits)
        for (const char *fn : {"round", "roundup", "rounddown"})
            rows.append(QString::fromLatin1(fn) + QStringLiteral("(b, ") + QString::number(digits) +
                        QStringLiteral(") = x"));
    Engine fast(true), full(false);
    int evaluated = 0;
    for (const QString &text : rows) {
        zqtest::FormulaRun a, b;
        for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
            e->engine.Tokenize({text}, run->tokens);
            ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0) << text.toStdString();
        }
        for (const Extended value : values) {
            for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                TRPItem *v = e->engine.FindVariable(QStringLiteral("b"));
                v->SetValue(TRPValue(value));
                v->SetRoundKind(0);
                v->SetDigits(0);
                run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
            }
            ASSERT_EQ(Seen(fast, a), Seen(full, b)) << text.toStdString() << " b=" << Bits(value);
            evaluated += a.code == 0;
        }
    }
    EXPECT_GT(evaluated, 400);
}

TEST(FastLines, ItemsWrittenBetweenEvaluationsGiveWhatTheFullEvaluationGives)
{
    // An evaluation that finds its inputs unchanged leaves alone what it wrote the last time;
    // whatever a caller wrote into a token or a variable since, and a new default rounding,
    // must still give what the full evaluation gives, on that evaluation and the ones after.
    enum Pick { Number, ReadName, Target, Operation, TargetVariable, InputVariable };
    struct Write
    {
        const char *what;
        Pick pick;
        void (*apply)(TRPItem &);
    };
    const Write writes[] = {
        {"nothing", Number, [](TRPItem &) {}},
        {"number error", Number, [](TRPItem &t) { t.SetErrorCode(RPError::Format); }},
        {"number error source", Number, [](TRPItem &t) { t.SetErrorSource(&t); }},
        {"name error", ReadName, [](TRPItem &t) { t.SetErrorCode(RPError::NotDefined); }},
        {"name unresolved", ReadName, [](TRPItem &t) { t.SetState(RPState::Unresolved); }},
        {"name value", ReadName, [](TRPItem &t) { t.SetValue(TRPValue(9.5L)); }},
        {"name value edited", ReadName,
         [](TRPItem &t) { t.EditValue().SetNumber(TRPValue::Type::Integer, 3); }},
        {"name rounding", ReadName, [](TRPItem &t) { t.SetRoundKind(3), t.SetDigits(4); }},
        {"target value", Target, [](TRPItem &t) { t.SetValue(TRPValue(-1.25L)); }},
        {"target exact", Target, [](TRPItem &t) { t.SetExact(1); }},
        {"target state", Target, [](TRPItem &t) { t.SetState(RPState::Copied); }},
        {"target digits", Target, [](TRPItem &t) { t.SetDigits(7); }},
        {"target error source", Target, [](TRPItem &t) { t.SetErrorSource(&t); }},
        {"operation value", Operation, [](TRPItem &t) { t.SetValue(TRPValue(4.0L)); }},
        {"operation exact", Operation, [](TRPItem &t) { t.SetExact(0); }},
        {"variable value", TargetVariable, [](TRPItem &t) { t.SetValue(TRPValue(123.0L)); }},
        {"variable text", TargetVariable,
         [](TRPItem &t) { t.SetValue(TRPValue::FromText(QStringLiteral("x"))); }},
        {"variable rounding", TargetVariable,
         [](TRPItem &t) { t.SetRoundKind(2), t.SetDigits(3); }},
        {"variable state", TargetVariable, [](TRPItem &t) { t.SetState(RPState::External); }},
        {"variable position", TargetVariable, [](TRPItem &t) { t.SetColumn(40), t.SetLine(3); }},
        {"input same value", InputVariable, [](TRPItem &t) { t.SetValue(TRPValue(t.Value())); }},
        {"input rounding", InputVariable, [](TRPItem &t) { t.SetRoundKind(1), t.SetDigits(1); }},
        {"input state", InputVariable, [](TRPItem &t) { t.SetState(RPState::External); }},
    };
    const char *const rows[] = {"a * 2 + b = x",       "round(b, 3) * c = x",
                                "b + 1.5 = b = y",     "max(a, 2.5) - c / 4 = w",
                                "if(b > 0, a, c) = x", "ext + 1 = x = memo",
                                "a + b = x\nx * 2 = y"};
    auto pick = [](Engine &e, TRPItems &tokens, Pick p) -> TRPItem * {
        TRPItem *name = nullptr, *target = nullptr;
        for (int i = 0; i < tokens.Count(); ++i) {
            TRPItem *t = tokens.GetItem(i);
            if (p == Number && t->Kind() == RPKind::Number)
                return t;
            if (p == Operation && (t->Kind() == RPKind::Binary || t->Kind() == RPKind::Function))
                return t;
            if (t->Kind() == RPKind::Name) {
                name = name ? name : t;
                target = t;
            }
        }
        if (p == ReadName)
            return name;
        if (p == InputVariable)
            return name ? e.engine.FindVariable(name->Name()) : nullptr;
        if (p == TargetVariable)
            return target ? e.engine.FindVariable(target->Name()) : nullptr;
        return p == Target ? target : nullptr;
    };
    auto shown = [](const TRPItems &tokens) {
        std::string s;
        for (int i = 0; i < tokens.Count(); ++i) {
            const TRPItem *t = tokens.GetItem(i);
            s += Describe(*t) + "/" + std::to_string(t->Kind()) + "/" +
                 std::to_string(t->ErrorCode()) + "/" + std::to_string(t->Exact()) + "/" +
                 std::to_string(t->ErrorSource() != nullptr) + " ";
        }
        return s;
    };
    // The variables with their positions, which a kept variable must take too.
    auto positions = [](Engine &e) {
        std::string s;
        for (int i = 0; i < e.engine.Variables().Count(); ++i) {
            const TRPItem *v = e.engine.Variables().GetItem(i);
            s += std::to_string(v->Line()) + ":" + std::to_string(v->Column()) + " ";
        }
        return s;
    };
    for (const char *text : rows)
        for (const Write &write : writes)
            for (const bool newDefault : {false, true}) {
                Engine fast(true), full(false);
                const QStringList row = QString::fromLatin1(text).split(u'\n');
                zqtest::FormulaRun a, b;
                for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                    e->engine.Tokenize(row, run->tokens);
                    ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0) << text;
                }
                for (int k = 0; k < 4; ++k) {
                    for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                        if (k == 2) {
                            if (TRPItem *t = pick(*e, run->tokens, write.pick))
                                write.apply(*t);
                            if (newDefault)
                                e->engine.SetDefaultRounding(3, 4);
                        }
                        run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                        run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
                    }
                    ASSERT_EQ(Seen(fast, a) + shown(a.tokens) + positions(fast),
                              Seen(full, b) + shown(b.tokens) + positions(full))
                        << text << " " << write.what << " default " << newDefault << " #" << k;
                }
            }
}

TEST(FastLines, VariableListsChangedBetweenEvaluationsGiveWhatTheFullEvaluationGives)
{
    // A line evaluated again with nothing changed takes its names' variables as it found them:
    // a variable replaced, removed, moved to another list or joined by a new one in between
    // must be found anew, on that evaluation and the ones after.
    auto remove = [](TRPItems &list, const char *name) {
        const int i = list.IndexOf(QString::fromLatin1(name));
        if (i >= 0)
            list.Delete(i);
    };
    struct Change
    {
        const char *what;
        std::function<void(Engine &)> apply;
    };
    const Change changes[] = {
        {"input replaced",
         [&](Engine &e) {
             remove(e.engine.Variables(), "b");
             Put(e.engine.Variables(), "b", TRPValue(4.5L), 0, 0);
         }},
        {"input removed", [&](Engine &e) { remove(e.engine.Variables(), "b"); }},
        {"input moved to the memo",
         [&](Engine &e) {
             remove(e.engine.Variables(), "b");
             Put(e.other, "b", TRPValue(-0.75L), 2, 1);
         }},
        {"target removed", [&](Engine &e) { remove(e.engine.Variables(), "x"); }},
        {"target replaced",
         [&](Engine &e) {
             remove(e.engine.Variables(), "x");
             Put(e.engine.Variables(), "x", TRPValue(8.0L), 4, 0);
         }},
        {"new variable before the others",
         [](Engine &e) { Put(e.engine.Variables(), "aa", TRPValue(1.0L), 0, 0); }},
        {"percent variable replaced",
         [&](Engine &e) {
             remove(e.engine.PercentVariables(), "%p");
             Put(e.engine.PercentVariables(), "%p", TRPValue(2.0L), 0, 0);
         }},
        {"memo emptied", [](Engine &e) { e.memo.Clear(); }},
    };
    const char *const rows[] = {"a * 2 + b = x", "b + 1.5 = b = x", "sin(b) * 3 + x = %p",
                                "%p + b = x",    "memo + b = x",    "a + b = x\nx * 2 = y"};
    for (const char *text : rows)
        for (const Change &change : changes) {
            Engine fast(true), full(false);
            const QStringList row = QString::fromLatin1(text).split(u'\n');
            zqtest::FormulaRun a, b;
            for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                Put(e->engine.PercentVariables(), "%p", TRPValue(0.5L), 0, 0);
                e->engine.Tokenize(row, run->tokens);
                ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0) << text;
            }
            for (int k = 0; k < 6; ++k) {
                for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                    if (k == 3)
                        change.apply(*e);
                    run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                    run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
                }
                ASSERT_EQ(Seen(fast, a), Seen(full, b)) << text << " " << change.what << " #" << k;
            }
        }
}

// Rows compiled once and evaluated `times` times on both engines, choose(k) finding what
// evaluation k changes and apply making that change on each engine, each evaluation noting anew
// whether it read a value from outside; the count of evaluations that gave a result.
int EvaluateRows(std::initializer_list<const char *> rows, size_t times,
                 const std::function<void(size_t)> &choose,
                 const std::function<void(TRPZQ &)> &apply)
{
    int evaluated = 0;
    for (const char *text : rows) {
        Engine fast(true), full(false);
        const QStringList row = {QString::fromLatin1(text)};
        zqtest::FormulaRun a, b;
        for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
            e->engine.Tokenize(row, run->tokens);
            EXPECT_EQ(e->engine.Compile(run->tokens, run->lines), 0) << text;
        }
        for (size_t k = 0; k < times; ++k) {
            choose(k);
            for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                apply(e->engine);
                e->engine.SetExternalValue(false);
                run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
            }
            EXPECT_EQ(Seen(fast, a), Seen(full, b)) << text << " #" << k;
            if (::testing::Test::HasFailure())
                return evaluated;
            evaluated += a.code == 0;
        }
    }
    return evaluated;
}

// The rows with nothing but b's value changed, from each of firsts on in turn.
int EvaluateWithB(std::initializer_list<const char *> rows, const std::vector<Extended> &values,
                  std::initializer_list<size_t> firsts)
{
    int evaluated = 0;
    for (const size_t first : firsts) {
        Extended value = 0;
        evaluated += EvaluateRows(
            rows, values.size(), [&](size_t k) { value = values[(first + k) % values.size()]; },
            [&](TRPZQ &e) { e.FindVariable(QStringLiteral("b"))->SetValue(TRPValue(value)); });
        if (::testing::Test::HasFailure())
            break;
    }
    return evaluated;
}

TEST(FastLines, StepsAfterAnIfTakeTheNumberItChose)
{
    // The if chooses, one evaluation to the next, a number read back at eight decimals or one
    // taken as it is. The steps after it, the targets it is assigned to and the answer must
    // take what it chose, whichever the first evaluations saw.
    const int evaluated =
        EvaluateWithB({"if(b > 1, b / 3, 2) * 3 = x", "if(b > 1, b / 3, b) - 0.1 = x",
                       "if(b > 1, 2, b * 1.1) = x", "if(b < 1, 0.5, b / 7) = x = y",
                       "1 + if(b < 1, b / 7, if(b > 2, 5, b * 3)) = x"},
                      {0.3L, 0.7L, 2.5L, 1e9L / 7, 0.45L, 1.5L, 0.2L, 2.2L, 0.9L}, {0, 2});
    EXPECT_EQ(evaluated, 5 * 2 * 9); // every row evaluates
}

TEST(FastLines, PowersAndRoundingsOfNamesGiveWhatTheFullEvaluationGives)
{
    // A power whose exponent is a name that holds 2 for a while is no square once it changes,
    // nor is a rounding to a name's number of decimals one to that number once it changes;
    // squares, roots and roundings overflowing or refused go to the full evaluation.
    const int evaluated = EvaluateWithB(
        {"a ^ b = x", "(a + 1) ^ (b * 1) * 2 = x", "sqrt(b) + b ^ 2 = x", "sqrt(b ^ 2 - 1) = x",
         "round(a * 1.05, b) = x", "roundup(c, b + 1) - rounddown(a, b) = x",
         "round(b * 1.05, 2) + roundup(b / 3, 1) - rounddown(b, 0) = x"},
        {2.0L, 2.0L, 3.0L, 0.5L, 2.0L, -4.0L, 1e3000L, -0.0L, 2.0L}, {0, 3});
    EXPECT_GT(evaluated, 7 * 2 * 5);
}

TEST(FastLines, NamesTakingARuleThatRoundsThemGiveTheRoundedNumberToTheStepsAfter)
{
    // b is read as it is for a while, then takes a rule that rounds it: alone, or with a write
    // to the target's variable that the evaluation then notices, before c changes. Every step
    // that takes b must take it rounded, also where it works again only for c.
    enum : unsigned { NewB = 1, RoundB = 2, WriteX = 4, NewC = 8 };
    struct Case
    {
        const char *what;
        std::vector<unsigned> changes; // per evaluation
    };
    const Case cases[] = {
        {"rule", {NewB, NewB, NewB, RoundB, NewC, NewB, NewC}},
        {"rule and value", {NewB, NewB, NewB, RoundB | NewB, NewC, NewC}},
        {"rule with a write noticed", {NewB, NewB, NewB, RoundB | WriteX, NewC, NewC, NewB}},
    };
    for (const Case &c : cases) {
        size_t k = 0;
        const int evaluated = EvaluateRows(
            {"b ^ 2 + 1 = x", "b * c - 1 = x", "round(b, 3) * c = x", "sqrt(b) * c + b = x"},
            c.changes.size(), [&](size_t at) { k = at; },
            [&](TRPZQ &e) {
                const unsigned change = c.changes[k];
                TRPItem *b = e.FindVariable(QStringLiteral("b"));
                if (change & NewB)
                    b->SetValue(TRPValue(Extended(0.3L + 0.0123L * Extended(k))));
                if (change & RoundB)
                    b->SetRoundKind(1), b->SetDigits(1);
                if (change & NewC)
                    e.FindVariable(QStringLiteral("c"))->SetValue(TRPValue(2.5L + Extended(k)));
                if (change & WriteX)
                    e.FindVariable(QStringLiteral("x"))->SetValue(TRPValue(-7.0L));
            });
        EXPECT_EQ(evaluated, int(4 * c.changes.size())) << c.what;
    }
}

TEST(FastLines, OutsideValuesReadAgainAreNotedEveryTime)
{
    // A row that reads a value supplied from outside says so on every evaluation, also when that
    // value and all it reads are as they were the last time.
    const int evaluated = EvaluateWithB({"ext * 2 = x", "b + ext = x", "if(b > 1, ext, 0) = x"},
                                        {1.5L, 1.5L, 0.5L, 0.5L, 2.0L}, {0});
    EXPECT_EQ(evaluated, 3 * 5);
}

TEST(FastLines, ReadBacksOfReadBacksGiveWhatTheFullEvaluationGives)
{
    // Sums, differences, products and quotients of numbers already read back at eight decimals,
    // with constants of eight decimals or more, whole and not: the inputs lie at a half of the
    // ninth decimal and a few bits either side, near 10^8, 10^10 and the 10^18 units where the
    // read-back changes its ways, negative and zero.
    std::mt19937_64 rng(20261221);
    const Extended reaches[] = {1,     1e2L,  1e7L,  1e8L,  1e9L,  1e15L, 1e16L,
                                1e17L, 5e17L, 1e18L, 2e18L, 1e20L, 3.5L,  999999999999999999.0L};
    // Also products that lie a little off a half, nearer than the read-back's margin: taken
    // the long way, through their 18-digit text, they round the other way.
    std::vector<Extended> values = {
        0.0L, -0.0L, 1e10L, -1e10L, 9999999999.99999999L, 1e8L, 250.00002L, 123456789.00000023L};
    while (values.size() < 240) {
        const Extended reach = reaches[rng() % std::size(reaches)];
        Extended units = std::floor(reach * Extended(rng() % 1000000 + 1) / 1e6L);
        if (rng() % 3 == 0)
            units = reach - Extended(rng() % 2048); // just below a reach
        // At a whole number of units, at a half, or a few bits off either.
        Extended x = (units + (rng() % 2 ? 0.5L : 0)) / 1e8L;
        for (int k = int(rng() % 7) - 3; k != 0; k += k > 0 ? -1 : 1)
            x = std::nextafter(x, k > 0 ? Extended(1e30L) : Extended(-1e30L));
        values.push_back(rng() % 2 ? -x : x);
    }
    const int evaluated = EvaluateWithB(
        {"(b + 0) / 2 + 1.2 = x", "(b * 1) / 4 * 3 - (b - 0.00000001) = x",
         "(b - 0.35) * -2 - (b + 1e8) / 5 = x", "b * 3 / 3 - b / 7 * 7 = x",
         "(b + 0) * 2.5 + (b + 0) / 2.5 = x", "(b + 0) + 1.234567890123 - 0.000000005 = x",
         "(b + 0) + 0.0000000049 = x", "((b + b) / 1000 + 99999999.99999999) * 100 = x",
         "(b * 1) * 100000000 / 3 = x", "(b / 1) / -8 + (b - 0) * 1024 = x",
         "(b + 0) * 1.05 - 0.35 * (b - 0) = x", "(b + 0) / 1.1 + 3 * (b - 0) / 7 = x",
         "sqrt(abs(b)) * 1.05 + (b * 1) * b = x", "(b + 0) * 0.99999999998 + (b + 0) * 1.02 = x"},
        values, {0});
    EXPECT_GT(evaluated, 14 * 240 / 2);
}

TEST(FastLines, AnEvaluationReportsNothingLeftFromBefore)
{
    // Whatever an earlier operation or the caller left in the token list's error fields and in
    // the reference list, a row evaluated again (steady by then) reports its own evaluation
    // alone, and both engines show the same.
    struct Leftover
    {
        const char *what;
        std::function<void(TRPCore &, TRPItems &)> plant;
    };
    const Leftover leftovers[] = {
        {"error code", [](TRPCore &, TRPItems &t) { t.ErrorCode = RPError::Format; }},
        {"error token", [](TRPCore &, TRPItems &t) { t.ErrorToken = t.GetItem(0); }},
        {"reference", [](TRPCore &e, TRPItems &t) { e.RefList().Add(t.GetItem(0)); }},
    };
    for (const char *text : {"a * b / 2 + c * 0.35 - 1.2 = x", "b + 1 = x\nx * 2 = y"})
        for (const Leftover &leftover : leftovers) {
            Engine fast(true), full(false);
            zqtest::FormulaRun a, b;
            for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                e->engine.Tokenize(zqtest::FormulaLines(text), run->tokens);
                ASSERT_EQ(e->engine.Compile(run->tokens, run->lines), 0) << text;
            }
            for (int k = 0; k < 4; ++k) {
                for (auto [e, run] : {std::pair{&fast, &a}, std::pair{&full, &b}}) {
                    e->engine.FindVariable(QStringLiteral("b"))->SetValue(TRPValue(0.5L + k));
                    if (k == 3)
                        leftover.plant(e->engine, run->tokens);
                    run->code = e->engine.Calculate(run->tokens, run->lines, run->result);
                    run->errorText = TRPCore::ErrorText(&run->tokens, run->code, true);
                    EXPECT_EQ(run->tokens.ErrorCode, 0) << text << " " << leftover.what;
                    EXPECT_EQ(run->tokens.ErrorToken, nullptr) << text << " " << leftover.what;
                    EXPECT_EQ(e->engine.RefList().Count(), 0) << text << " " << leftover.what;
                }
                EXPECT_EQ(Seen(fast, a), Seen(full, b)) << text << " " << leftover.what;
            }
        }
}

TEST(FastLines, StepsTakingTheNumberBeforeThemGiveWhatTheFullEvaluationGives)
{
    // Squares, roots, sums, differences, products and quotients that each take the number of
    // the step before them: with that number first or second, read back or taken as it is, the
    // first of them left as it was (only b changes), and numbers whose read-back the long way
    // gives (beyond 10^10), refused (negative or not a number under a root), overflowing or
    // vanishing, and the two zeros.
    std::mt19937_64 rng(20261222);
    std::vector<Extended> values = {0.0L,
                                    -0.0L,
                                    1.0L,
                                    -1.0L,
                                    1e-3000L,
                                    1e2000L,
                                    3e2466L,
                                    1e12L,
                                    -1e12L,
                                    1e10L,
                                    4e19L,
                                    1e-9L,
                                    0.25L,
                                    2.0L,
                                    0.0000000049L,
                                    12345.678901234L,
                                    9.99999999999999999e99L,
                                    1e100L,
                                    std::numeric_limits<Extended>::quiet_NaN(),
                                    std::numeric_limits<Extended>::infinity()};
    while (values.size() < 160) {
        // At a half of the ninth decimal or a few bits off it, and its square root.
        Extended x = (std::floor(Extended(rng() % 100000000000ULL)) + 0.5L) / 1e8L;
        for (int k = int(rng() % 5) - 2; k != 0; k += k > 0 ? -1 : 1)
            x = std::nextafter(x, k > 0 ? Extended(1e30L) : Extended(-1e30L));
        if (rng() % 3 == 0)
            x = std::sqrt(x);
        values.push_back(rng() % 4 == 0 ? -x : x);
    }
    const int evaluated = EvaluateWithB(
        {"sqrt(a ^ 2 + b ^ 2) * 1.05 = x", "sqrt(b ^ 2 + a ^ 2) * 1.05 = x", "0.3 - sqrt(b) = x",
         "1 / sqrt(b ^ 2 + 1) = x", "(b + 0.1) ^ 2 / 3 = x", "sqrt(b) + (b * 3 - 0.7) = x",
         "(sqrt(b) * 1000000 + 0.5) / 3 = x", "sqrt(sqrt(b ^ 2)) * b - b ^ 2 ^ 2 = x",
         "(b - 1e2000) ^ 2 * 2.5 = x", "2 - sqrt(b ^ 2 + 0.5) / 7 = x", "sqrt(b * b - 4) + 1.5 = x",
         "sqrt(b) = x", "b ^ 2 = x"},
        values, {0});
    EXPECT_GT(evaluated, 13 * 160 / 2);
}

TEST(FastLines, ReadBacksTakenByUnitsGiveWhatTheFullEvaluationGivesAcrossEveryWayOfEvaluating)
{
    // Steps whose read-backs only later sums, differences, products and quotients take, fed
    // by two names that change apart from each other; between evaluations the item structure
    // changes now and then, so that a line evaluated steady is next evaluated the checked way
    // with what it worked out before, and back.
    std::mt19937_64 rng(20261221);
    const Extended values[] = {0.1L,  -3.75L, 1e9L / 7, 2.5L,   0.00000001L, 12345678.9L,
                               1e10L, -0.0L,  7.0L,     0.125L, 99999999.5L, 1.0L / 3};
    TRPItem bump;
    bool setB = false, setC = false;
    Extended vb = 0, vc = 0;
    const int evaluated = EvaluateRows(
        {"(c + 0) / 2 + b = x", "((c + 0) + 0.5) * 2 - b * 1 = x", "(c * 1) / 4 / 8 + b = x",
         "(c + 0) * 3 - 1.25 + (b + 0) = x", "((c - 0) / 2 + 1) / 3 * b = x",
         "(b + 0) / 2 + (c + 0) / 4 = x", "max((c + 0) / 2 + 0.3, b) = x",
         "((c + 0) / 2 + (b + 0) * 2) / 5 - 1e9 = x", "(c + 0) / 2 + 0.5",
         "3 * ((c + 0) / 4) - b = x", "max(3 * ((c + 0) / 4), b) = x",
         "((b + 0) * 2 + (c + 0)) / 4"},
        300,
        [&](size_t k) {
            setB = rng() % 2 != 0;
            setC = rng() % 3 == 0;
            vb = values[rng() % std::size(values)];
            vc = values[rng() % std::size(values)];
            if (rng() % 4 == 0)
                bump.SetName(QString::number(k));
        },
        [&](TRPZQ &e) {
            if (setB)
                e.FindVariable(QStringLiteral("b"))->SetValue(TRPValue(vb));
            if (setC)
                e.FindVariable(QStringLiteral("c"))->SetValue(TRPValue(vc));
        });
    EXPECT_GT(evaluated, 12 * 300 / 2);
}

TEST(FastLines, SquaresTakenAfterReadsOfOtherNamesGiveWhatTheFullEvaluationGives)
{
    // A square whose number a sum takes after the read of another name and that name's square:
    // the two names changing apart or together, the square overflowing where the other name
    // changed too, roots refused, products read back the long way (beyond 10^10), a name
    // supplied from outside between them; now and then the item structure changes, so that the
    // line is next evaluated the checked way.
    std::mt19937_64 rng(20261228);
    const Extended values[] = {0.0L,
                               -0.0L,
                               1.0L,
                               -1.5L,
                               12.5L,
                               3.25L,
                               2.675L,
                               1e-3000L,
                               3e2466L,
                               1e12L,
                               1e9L / 7,
                               99999.99999L,
                               std::numeric_limits<Extended>::quiet_NaN()};
    TRPItem bump;
    bool setA = false, setB = false;
    Extended va = 0, vb = 0;
    const int evaluated = EvaluateRows(
        {"sqrt(a ^ 2 + b ^ 2) * 1.05 = x", "sqrt(b ^ 2 + a ^ 2) * 1.05 = x",
         "sqrt(a ^ 2 + ext ^ 2) * 1.05 = x", "sqrt(a ^ 2 + b ^ 2) * 0.5 = x = y",
         "sqrt(a ^ 2 + b ^ 2) / 3 = x"},
        300,
        [&](size_t k) {
            setA = rng() % 4 != 0;
            setB = rng() % 3 == 0;
            va = values[rng() % std::size(values)];
            vb = values[rng() % std::size(values)];
            if (rng() % 5 == 0)
                bump.SetName(QString::number(k));
        },
        [&](TRPZQ &e) {
            if (setA)
                e.FindVariable(QStringLiteral("a"))->SetValue(TRPValue(va));
            if (setB)
                e.FindVariable(QStringLiteral("b"))->SetValue(TRPValue(vb));
        });
    EXPECT_GT(evaluated, 5 * 300 / 2);
}
