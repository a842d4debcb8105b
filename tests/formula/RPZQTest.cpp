// The sheet dialect: variables across rows, default rounding, the cache and display settings.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPZQ.h"
#include "foundation/ZQRegistry.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace zq;
using zqtest::FormulaLines;
using zqtest::FormulaRun;
using zqtest::RunFormula;

namespace {

// One row of a sheet: tokenise, compile, calculate against the engine's variables.
int Row(TRPZQ &engine, const char *formula, Extended *result = nullptr)
{
    // The run record is new for each call, so whatever a later row sees of an earlier one reaches
    // it through the engine.
    FormulaRun run;
    RunFormula(engine, FormulaLines(formula), run);
    // The result is copied whatever the code says, so callers check the returned code before they
    // rely on it.
    if (result)
        *result = run.result;
    return run.code;
}

// Builds a variable record by hand, as if a row had assigned it. With the defaults it has no
// rounding rule and counts as the sheet's own. It does not check whether the name is already in
// the list. The record belongs to the list; the returned pointer lets a test change it in place.
TRPItem *PutVariable(TRPItems &list, const char *name, Extended value, uint8_t kind = 0,
                     int32_t digits = 0, uint8_t state = RPState::Own)
{
    // The index is not used. The search for the same name comes directly before NewItem(false);
    // keep the two together and in this order.
    list.IndexOf(QString::fromUtf8(name));
    TRPItem *v = list.NewItem(false);
    v->SetName(QString::fromUtf8(name));
    v->SetKind(RPKind::Name);
    v->SetValue(TRPValue(value));
    v->SetRoundKind(kind);
    v->SetDigits(digits);
    v->SetState(state);
    return v;
}

} // namespace

TEST(RPZQ, VariablesSurviveFromRowToRowWithTheirRounding)
{
    TRPZQ engine;
    // The default of one digit differs from the two digits written in 2.25, so the checks below
    // can tell which rule A received.
    engine.SetDefaultRounding(1, 1);
    ASSERT_EQ(Row(engine, "2.25 = A"), 0);
    const TRPItem *a = engine.FindVariable(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Value().Number(), 2.25L);
    EXPECT_EQ(a->RoundKind(), 1); // the literal's own rule
    EXPECT_EQ(a->Digits(), 2);

    // B takes the row's default rounding because a product has none.
    ASSERT_EQ(Row(engine, "A × 2.02 = B"), 0);
    const TRPItem *b = engine.FindVariable(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    // 2.25 × 2.02 = 4.545 is stored unrounded, with the rule kept beside it. 2.02 has no exact
    // binary form, hence the tolerance.
    EXPECT_NEAR(double(b->Value().Number()), 4.545, 1e-15);
    EXPECT_EQ(b->RoundKind(), 1);
    EXPECT_EQ(b->Digits(), 1);

    // A later row reads B rounded by B's own rule: 4.5.
    Extended result = 0;
    // 4.545 to one digit is 4.5, and 4.5 × 2 = 9. Reading the stored value unrounded would give
    // 9.09.
    ASSERT_EQ(Row(engine, "B * 2 = C", &result), 0);
    EXPECT_EQ(result, 9);
}

TEST(RPZQ, AVariableIsReadRoundedByItsOwnRule)
{
    const struct
    {
        uint8_t kind;
        int32_t digits;
        Extended value;
        Extended doubled;
    } cases[] = {
        {1, 1, 1.25L, 2.6L}, // 1.3 doubled
        {2, 1, 1.29L, 2.4L}, // 1.2 doubled
        {3, 0, 1.01L, 4},    // 2 doubled
        {4, 0, 12.5L, 30},   // 15 doubled
        {0, 0, 1.25L, 2.5L}, // no rounding
    };
    for (const auto &c : cases) {
        // A new engine for each case, so neither w nor v is left over from the case before.
        TRPZQ engine;
        PutVariable(engine.Variables(), "w", c.value, c.kind, c.digits);
        Extended result = 0;
        ASSERT_EQ(Row(engine, "w * 2 = v", &result), 0);
        // Doubling shows that the operand is rounded and not the product: 1.25 becomes 1.3 and
        // then 2.6, while 1.25 × 2 = 2.5 rounded afterwards would stay 2.5. Likewise 12.5 gives 30
        // and not 25.
        EXPECT_EQ(result, c.doubled) << int(c.kind) << "/" << c.digits;
    }
}

TEST(RPZQ, PercentVariablesAreRowLocalOnceTheOwnerClearsThem)
{
    TRPZQ engine;
    // Two lines of one row. The percent sign is part of the name, so %w and w are two variables,
    // and each goes to its own list.
    ASSERT_EQ(Row(engine, "3 = %w\n4 = w"), 0);
    EXPECT_EQ(engine.PercentVariables().Count(), 1);
    EXPECT_EQ(engine.Variables().Count(), 1);
    ASSERT_NE(engine.FindVariable(QStringLiteral("%W")), nullptr);
    // The percent variable was still there after the row had finished. Emptying this list is what
    // ends its life, and the ordinary list is not touched by it.
    engine.PercentVariables().Clear();
    FormulaRun run;
    RunFormula(engine, FormulaLines("%w + 1 = x"), run);
    EXPECT_EQ(run.code, RPError::NotDefined);
    EXPECT_EQ(run.errorToken->Name(), QStringLiteral("%w"));
    Extended result = 0;
    EXPECT_EQ(Row(engine, "w + 1 = x", &result), 0);
    // w kept its 4 through the clearing and through the failed row, so 4 + 1 = 5.
    EXPECT_EQ(result, 5);
}

TEST(RPZQ, CacheCopiesVariablesOfLaterListsIntoTheMemo)
{
    TRPZQ engine;
    TRPItems memo;
    TRPItems other;
    PutVariable(other, "k", 7);
    PutVariable(other, "z", 1);
    // The order of the two calls matters: the list added first receives the copies, and it starts
    // out empty. The cache works on the caller's lists through their addresses, so they must stay
    // alive while the engine searches them.
    engine.Cache().Add(&memo);
    engine.Cache().Add(&other);

    Extended result = 0;
    ASSERT_EQ(Row(engine, "k * 2 = y", &result), 0);
    EXPECT_EQ(result, 14);
    // Only k was read, so only k was copied; z stays in the second list alone.
    ASSERT_EQ(memo.Count(), 1);
    EXPECT_EQ(memo.GetItem(0)->Name(), QStringLiteral("k"));
    // The second search finds the memo copy, not the original.
    other.GetItem(0)->SetValue(TRPValue(100));
    EXPECT_EQ(engine.FindVariable(QStringLiteral("K"))->Value().Number(), 7);
    // Variables of the sheet itself come before the cache.
    PutVariable(engine.Variables(), "z", 2);
    // The sheet's z is 2 and the cached one is 1, so the sum tells which record was read.
    ASSERT_EQ(Row(engine, "z + 0 = q", &result), 0);
    EXPECT_EQ(result, 2);
}

TEST(RPZQ, ReadingAnOutsideValueSetsTheExternalFlag)
{
    TRPZQ engine;
    PutVariable(engine.Variables(), "ext", 5, 0, 0, RPState::External);
    PutVariable(engine.Variables(), "own", 5);
    // This row has to come before the one that reads ext, because it checks that the flag is still
    // unset after a row with only own values.
    ASSERT_EQ(Row(engine, "own + 1 = a"), 0);
    EXPECT_FALSE(engine.ExternalValue());
    ASSERT_EQ(Row(engine, "ext + 1 = b"), 0);
    EXPECT_TRUE(engine.ExternalValue());
}

TEST(RPZQ, AssignmentsBeforeAFailingLineAreStoredBack)
{
    TRPZQ engine;
    FormulaRun run;
    // The second line fails on the undefined name. The value of a was assigned before that and is
    // kept, while the third line is never reached although it would be valid by itself.
    RunFormula(engine, FormulaLines("1 = a\nmissing + 1 = b\n3 = c"), run);
    EXPECT_EQ(run.code, RPError::NotDefined);
    // The line number in the message counts from 1.
    EXPECT_EQ(run.errorText, QStringLiteral("変数未定義(2行目)"));
    ASSERT_NE(engine.FindVariable(QStringLiteral("a")), nullptr);
    EXPECT_EQ(engine.FindVariable(QStringLiteral("b")), nullptr);
    EXPECT_EQ(engine.FindVariable(QStringLiteral("c")), nullptr);
}

TEST(RPZQ, ComparisonDoesNotAssign)
{
    TRPZQ engine;
    ASSERT_EQ(Row(engine, "5 = A"), 0);
    Extended result = 0;
    // A holds 5, so A = 1 is false and counts as 0, and 0 + 2 gives 2. Grouped the other way, 5 =
    // 3 would give 0.
    ASSERT_EQ(Row(engine, "A = 1 + 2", &result), 0);
    EXPECT_EQ(result, 2); // (A = 1) + 2: the comparison binds more tightly
    EXPECT_EQ(engine.FindVariable(QStringLiteral("a"))->Value().Number(), 5);
}

TEST(RPZQ, CompiledRowEvaluatesAgainstChangedVariables)
{
    TRPZQ engine;
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize(FormulaLines("A * 2 + sqrt(A) = B"), tokens);
    // Compiling succeeds although A does not exist yet; variables are looked up when the row is
    // calculated.
    ASSERT_EQ(engine.Compile(tokens, lines), 0);
    // This pointer is used across all the evaluations below, the first of which adds B to the same
    // list. The test therefore relies on a record staying where it is when the list grows.
    TRPItem *a = PutVariable(engine.Variables(), "a", 0);
    for (int v : {1, 4, 9, 16}) {
        a->SetValue(TRPValue(Extended(v)));
        Extended result = 0;
        ASSERT_EQ(engine.Calculate(tokens, lines, result), 0);
        // For v = 9 this is 18 + 3 = 21. Tokens and lines are the same in every round; only the
        // record of A changes.
        EXPECT_EQ(result, 2 * v + std::sqrt(v)) << v;
        EXPECT_EQ(engine.FindVariable(QStringLiteral("b"))->Value().Number(), result);
    }
    // An error on one evaluation does not stay on the tokens for the next.
    a->SetValue(TRPValue(Extended(-1)));
    Extended result = 0;
    // The square root of -1 fails. The next evaluation uses the same tokens with 25 and must give
    // 50 + 5 = 55.
    EXPECT_EQ(engine.Calculate(tokens, lines, result), RPError::Math);
    a->SetValue(TRPValue(Extended(25)));
    EXPECT_EQ(engine.Calculate(tokens, lines, result), 0);
    EXPECT_EQ(result, 55);
}

// The owner replaces the lists a compiled row reads, with lists it made before the row was
// first evaluated and without adding a record anywhere.
TEST(RPZQ, CompiledRowReadsTheListsTheOwnerPutInPlace)
{
    // Everything one case works on. The cache refers to these lists by address, so setUp, the
    // evaluations and change all have to use the same object.
    struct Lists
    {
        TRPZQ engine;
        TRPItems first, second, spare;
    };
    struct Case
    {
        // Names the case in failure messages.
        const char *what;
        const char *formula;
        // Plain function pointers, so the lambdas in the table cannot capture anything and reach
        // the lists only through their argument.
        void (*setUp)(Lists &);
        void (*change)(Lists &);
    };
    const Case cases[] = {
        {"cache lists replaced", "k * 2 = y",
         [](Lists &l) {
             PutVariable(l.first, "k", 7);
             PutVariable(l.spare, "k", 9);
             l.engine.Cache().Add(&l.first);
         },
         [](Lists &l) {
             l.engine.Cache().Clear();
             l.engine.Cache().Add(&l.spare);
         }},
        {"first cache list removed", "k * 2 = y",
         [](Lists &l) {
             PutVariable(l.first, "k", 7);
             PutVariable(l.second, "k", 9);
             l.engine.Cache().Add(&l.first);
             l.engine.Cache().Add(&l.second);
         },
         [](Lists &l) { l.engine.Cache().Delete(0); }},
        {"own list moved in", "k * 2 = y",
         [](Lists &l) {
             PutVariable(l.engine.Variables(), "k", 7);
             PutVariable(l.spare, "k", 9);
         },
         [](Lists &l) { l.engine.Variables() = std::move(l.spare); }},
        {"row-local list moved in", "%k * 2 = y",
         [](Lists &l) {
             PutVariable(l.engine.PercentVariables(), "%k", 7);
             PutVariable(l.spare, "%k", 9);
         },
         [](Lists &l) { l.engine.PercentVariables() = std::move(l.spare); }},
    };
    for (const Case &c : cases) {
        Lists l;
        c.setUp(l);
        TRPItems tokens;
        TRPLines lines;
        l.engine.Tokenize(FormulaLines(c.formula), tokens);
        ASSERT_EQ(l.engine.Compile(tokens, lines), 0) << c.what;
        Extended result = 0;
        // Twice: the first evaluation adds the target to the lists.
        for (int i = 0; i < 2; ++i) {
            // Each setUp makes 7 the value that is found first, and 7 × 2 = 14.
            ASSERT_EQ(l.engine.Calculate(tokens, lines, result), 0) << c.what;
            EXPECT_EQ(result, 14) << c.what;
        }
        c.change(l);
        // There is no new Tokenize or Compile after the change. The new list holds 9, so the row
        // must give 18; a record remembered from the earlier evaluations would give 14 again.
        ASSERT_EQ(l.engine.Calculate(tokens, lines, result), 0) << c.what;
        EXPECT_EQ(result, 18) << c.what;
        // Where the sheet's own list was replaced, the new list came without y and the assignment
        // has to add it again. In the other cases the old 14 has to be overwritten.
        const TRPItem *y = l.engine.FindVariable(QStringLiteral("y"));
        ASSERT_NE(y, nullptr) << c.what;
        EXPECT_EQ(y->Value().Number(), 18) << c.what;
    }
}

// Other code (the sheet) writes the variable records too: whatever it wrote between two
// evaluations, the next assignment leaves the record as the assigned token has it.
TEST(RPZQ, AssignmentOverwritesWhatOthersWroteIntoTheVariable)
{
    using Write = void (*)(TRPItem &);
    // Each entry changes the stored record of x in one way. The first changes nothing and serves
    // as the control; the second sets an equal name held in a separate string.
    const std::pair<const char *, Write> writes[] = {
        {"nothing", [](TRPItem &) {}},
        {"the name in a new string", [](TRPItem &v) { v.SetName(QString::fromUtf8("x")); }},
        {"the text", [](TRPItem &v) { v.SetText(QStringLiteral("other")); }},
        {"the text emptied", [](TRPItem &v) { v.SetText(QString()); }},
        {"the position",
         [](TRPItem &v) {
             v.SetStep(7);
             v.SetColumn(8);
             v.SetLine(9);
         }},
        {"the rounding",
         [](TRPItem &v) {
             v.SetRoundKind(2);
             v.SetDigits(3);
         }},
        {"a text value", [](TRPItem &v) { v.SetValue(TRPValue::FromText(QStringLiteral("12"))); }},
        {"an integer value", [](TRPItem &v) { v.SetValue(TRPValue::FromInteger(5)); }},
        {"a real value", [](TRPItem &v) { v.SetValue(TRPValue(99.5L)); }},
        {"the kinds and state",
         [](TRPItem &v) {
             v.SetState(RPState::External);
             v.SetKind(RPKind::Number);
             v.SetDisplayKind(RPKind::Hash);
             v.SetFunc(nullptr);
         }},
    };
    // The third formula writes x from t, which holds a text, so text values are covered as well as
    // numbers.
    for (const char *formula : {"a * 2 = x", "int(a) = x", "!x = t", "round(a, 1) = x"}) {
        for (const auto &[what, write] : writes) {
            TRPZQ engine;
            PutVariable(engine.Variables(), "a", 2.75L);
            PutVariable(engine.Variables(), "t", 0)
                ->SetValue(TRPValue::FromText(QStringLiteral("s")));
            TRPItems tokens;
            TRPLines lines;
            engine.Tokenize(FormulaLines(formula), tokens);
            ASSERT_EQ(engine.Compile(tokens, lines), 0) << formula;
            // The token of x is the yardstick: after each evaluation the stored record must agree
            // with it field by field, so no expected values are written out per formula.
            const TRPItem *token = tokens.Locate(QStringLiteral("x"));
            ASSERT_NE(token, nullptr);
            Extended result = 0;
            // The first round creates x, which was not put into the list beforehand. The write at
            // the end of a round is checked by the next one, so each change is tested twice.
            for (int i = 0; i < 3; ++i) {
                const int code = engine.Calculate(tokens, lines, result);
                TRPItem *x = engine.FindVariable(QStringLiteral("x"));
                ASSERT_NE(x, nullptr) << formula << " code " << code;
                const std::string at = std::string(formula) + ", " + what + ", " +
                                       std::to_string(i) + ", code " + std::to_string(code);
                EXPECT_EQ(code, 0) << at;
                EXPECT_EQ(x->Name(), token->Name()) << at;
                EXPECT_EQ(x->Text(), token->Text()) << at;
                // A null QString and an empty one compare equal, so the difference needs a check
                // of its own.
                EXPECT_EQ(x->Text().isNull(), token->Text().isNull()) << at;
                EXPECT_EQ(x->Step(), token->Step()) << at;
                EXPECT_EQ(x->Column(), token->Column()) << at;
                EXPECT_EQ(x->Line(), token->Line()) << at;
                EXPECT_EQ(x->RoundKind(), token->RoundKind()) << at;
                EXPECT_EQ(x->Digits(), token->Digits()) << at;
                EXPECT_EQ(x->Value().GetType(), token->Value().GetType()) << at;
                const Extended number = x->Value().Number();
                const Extended expected = token->Value().Number();
                // Compares the bits, so that 0 and -0 would count as different. The x87 extended
                // format has ten bytes; what follows them in memory is padding and may differ
                // between equal numbers.
                EXPECT_EQ(std::memcmp(&number, &expected, 10), 0) << at;
                EXPECT_EQ(x->Value().Integer(), token->Value().Integer()) << at;
                EXPECT_EQ(x->Value().Text(), token->Value().Text()) << at;
                EXPECT_EQ(x->Value().Text().isNull(), token->Value().Text().isNull()) << at;
                EXPECT_EQ(x->State(), token->State()) << at;
                EXPECT_EQ(x->Kind(), token->Kind()) << at;
                EXPECT_EQ(x->DisplayKind(), token->DisplayKind()) << at;
                EXPECT_EQ(x->Func(), token->Func()) << at;
                write(*x);
            }
        }
    }
}

TEST(RPZQ, StoreVariablesAndFindVariableFoldNames)
{
    TRPZQ engine;
    TRPItems tokens;
    engine.Tokenize({QStringLiteral("Ｌｅｎｇｔｈ + %p = 延長")}, tokens, true);
    // The names are stored straight from the tokens, without compiling or calculating the row.
    engine.StoreVariables(tokens);
    EXPECT_EQ(engine.Variables().Count(), 2);
    EXPECT_EQ(engine.PercentVariables().Count(), 1);
    // The name was written in full-width letters. The second argument decides whether the
    // half-width spelling matches it.
    EXPECT_NE(engine.FindVariable(QStringLiteral("Length"), true), nullptr);
    EXPECT_EQ(engine.FindVariable(QStringLiteral("Length"), false), nullptr);
    EXPECT_NE(engine.FindVariable(QStringLiteral("延長")), nullptr);
    // A null name is answered with a null pointer.
    EXPECT_EQ(engine.FindVariable(QString()), nullptr);
    engine.ClearVariables();
    EXPECT_EQ(engine.Variables().Count() + engine.PercentVariables().Count(), 0);
}

TEST(RPZQ, DisplaySettingsComeFromTheOptions)
{
    // The settings are shared by the whole process, so they are saved here and put back for the
    // other tests.
    const TZQRegistry saved = GlobalSettings;
    GlobalSettings.SansikiReplaceMul = QStringLiteral("×");
    GlobalSettings.SansikiReplacePai = QStringLiteral("π");
    GlobalSettings.SansikiNoDispIF = true;
    GlobalSettings.SansikiNoDispROUND = false;
    GlobalSettings.SansikiNoDispABS = true;
    TRPZQ sheet;
    TRPZQFigr figure;
    // The old settings are back before anything is checked. The checks can hold only because the
    // engines took over the options when they were constructed, so both must be created between
    // the changes and this line.
    GlobalSettings = saved;

    const TRPFuncs &f = sheet.Funcs();
    EXPECT_EQ(f.Find(QStringLiteral("*"))->Text, QStringLiteral("×"));
    EXPECT_EQ(f.Find(QStringLiteral("×"))->Text, QStringLiteral("×"));
    EXPECT_EQ(f.Find(QStringLiteral("pai"))->Text, QStringLiteral("π"));
    // No replacement was set for the plus sign, so its display text stays empty.
    EXPECT_EQ(f.Find(QStringLiteral("+"))->Text, QString());
    EXPECT_EQ(f.Find(QStringLiteral("if"))->Shown, 0);
    EXPECT_EQ(f.Find(QStringLiteral("round"))->Shown, 1);
    EXPECT_EQ(f.Find(QStringLiteral("abs"))->Shown, 0);
    EXPECT_EQ(f.Find(QStringLiteral("max"))->Shown, 1);
    // A figure sheet never shows the rounding functions.
    for (const char *name : {"round", "roundup", "rounddown"})
        EXPECT_EQ(figure.Funcs().Find(QString::fromUtf8(name))->Shown, 0) << name;
    EXPECT_EQ(figure.Funcs().Find(QStringLiteral("if"))->Shown, 0);
    // Settings change only the display.
    Extended a = 0;
    Extended b = 0;
    // The rounding gives 2.35 and the product 4.7, although this engine hides if and the other one
    // hides round too.
    ASSERT_EQ(Row(sheet, "if(2 > 1, round(2.345, 2), 0) * 2 = x", &a), 0);
    ASSERT_EQ(Row(figure, "if(2 > 1, round(2.345, 2), 0) * 2 = x", &b), 0);
    EXPECT_EQ(a, 4.7L);
    EXPECT_EQ(b, a);
}
