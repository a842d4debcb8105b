// The module dialect: answers kept as value sets, comparisons and "&" / "|" over them, and
// names without a value read as 0.
#include "costcalc/RPModule.h"

#include "../common/ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// A code of 0 means that compiling and calculating both succeeded; after a compile error the value
// is just the initial 0.
struct Result
{
    int code = 0;
    Extended value = 0;
};

// Runs the lines in the given engine, whose variables and answer sets stay for the next call.
// Answers are collected after Calculate, since the tokens have their values only then. A compile
// error returns before anything is collected.
Result Eval(TRPModule &engine, const QStringList &lines, bool collect = false)
{
    TRPItems tokens;
    TRPLines compiled;
    engine.Tokenize(lines, tokens, false);
    Result run;
    run.code = engine.Compile(tokens, compiled);
    if (run.code != 0)
        return run;
    run.code = engine.Calculate(tokens, compiled, run.value);
    if (collect)
        engine.CollectAnswers(tokens);
    return run;
}

// The condition's value after the answer lines were evaluated and collected.
Result Condition(const QStringList &answers, const QString &condition)
{
    // A new engine for each condition keeps the answers of one case out of the next; the two
    // evaluations share it, so the condition sees the collected sets.
    TRPModule engine;
    Eval(engine, answers, true);
    return Eval(engine, {QStringLiteral("!ANS=IF(%1,1,0)").arg(condition)});
}

TEST(RPModuleTest, ConditionsHoldOverEveryAnswerOfAQuestion)
{
    // One matching answer is enough, so with answers 2 and 3 both j01=3 and j01<>3 hold. In the
    // case without brackets, (j01=2)&j02 gives 1, and 1=5 is false.
    struct Case
    {
        QStringList answers;
        const char *condition;
        Extended expected;
    } cases[] = {
        {{"!J01=2", "!J01=3"}, "j01=2", 1},
        {{"!J01=2", "!J01=3"}, "j01=3", 1},
        {{"!J01=2", "!J01=3"}, "j01=4", 0},
        {{"!J01=2", "!J01=3"}, "j01<>3", 1},
        {{"!J01=2", "!J01=3"}, "j01<3", 1},
        {{"!J01=3"}, "j01=2", 0},
        {{"!J01=2", "!J01=3", "!J02=5"}, "(j01=2)&(j02=5)", 1},
        // Equal levels group from the left: ((j01=2)&j02)=5.
        {{"!J01=2", "!J01=3", "!J02=5"}, "j01=2&j02=5", 0},
        {{"!J01=2", "!J01=3", "!J02=5"}, "(j01=4)|(j02=5)", 1},
        // A computed operand has no set of its own: only 3+0 and 2 are compared.
        {{"!J01=2", "!J01=3"}, "(j01+0)=2", 0},
        // Capitals and full-width letters find the small half-width name.
        {{"!J01=2", "!J01=3"}, "Ｊ01=2", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const Result run = Condition(c.answers, QString::fromUtf8(c.condition));
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.value, c.expected);
    }
}

TEST(RPModuleTest, LogicOperatorsTestWholeNumbersAndANameWithoutValueIsZero)
{
    // The results fit a test of shared bits in the whole parts, reported as 1 or 0: 2&1 share
    // none, 3&1 share one, 0.9 counts as 0, and 2|0 gives 1 and not 2.
    struct Case
    {
        const char *line;
        Extended expected;
    } cases[] = {
        {"!X=2&1", 0}, {"!X=3&1", 1},   {"!X=0|0", 0},           {"!X=0.9|0", 0},
        {"!X=2|0", 1}, {"!X=k99+1", 1}, {"!X=IF(k99=0,5,6)", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TRPModule engine;
        const Result run = Eval(engine, {QString::fromUtf8(c.line)});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.value, c.expected);
    }
}

TEST(RPModuleTest, ATextVariableIsReadAsItsNumberAndANonNumberFailsTheLine)
{
    TRPModule engine;
    TRPItem *v = engine.Variables().NewItem(true);
    v->SetName(QStringLiteral("j05"));
    v->SetText(QStringLiteral("J05"));
    v->SetKind(RPKind::Name);
    v->SetState(RPState::Own);
    v->SetValue(TRPValue::FromText(QStringLiteral("12")));
    Result run = Eval(engine, {QStringLiteral("!ANS=IF(j05=12,1,0)")});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.value, 1);
    v = engine.FindVariable(QStringLiteral("j05"));
    ASSERT_NE(v, nullptr);
    // The same formula variable now holds a text that is no number, so the line ends with an error
    // code instead of reading it as 0.
    v->SetValue(TRPValue::FromText(QStringLiteral("abc")));
    run = Eval(engine, {QStringLiteral("!ANS=j05+1")});
    EXPECT_EQ(run.code, int(RPError::TextValue));
}

TEST(RPModuleTest, CollectingKeepsTheSetInLineOrderAndTheLastValue)
{
    TRPModule engine;
    Eval(engine, {QStringLiteral("!J05=1"), QStringLiteral("!J05=3"), QStringLiteral("!J06=2")},
         true);
    TRPMultiLst &sets = engine.MultiList();
    const int i = sets.IndexOf(QStringLiteral("j05"));
    ASSERT_GE(i, 0);
    const std::vector<TRPItem> &values = sets.GetItem(i)->Values;
    // Both answers stay in the set in line order, while the plain variable keeps only the later
    // one, 3.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Value().Number(), 1);
    EXPECT_EQ(values[1].Value().Number(), 3);
    EXPECT_EQ(engine.FindVariable(QStringLiteral("J05"))->Value().Number(), 3);
    // A question answered once gets no set of its own.
    EXPECT_LT(sets.IndexOf(QStringLiteral("j06")), 0);

    TRPItem token;
    token.SetName(QStringLiteral("k01"));
    // The first call creates the set with the token as its only value; the second finds the same
    // vector again.
    std::vector<TRPItem> *first = &sets.ValuesOf(token.Name(), token);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(&sets.ValuesOf(token.Name(), token), first);
}

} // namespace
