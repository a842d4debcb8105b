// Tokenising, statement forms, operator levels, evaluation and error reporting of the engine.
#include "FormulaTestUtil.h"
#include "ZqTest.h"

#include "formula/RPCore.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::FormulaLines;
using zqtest::FormulaRun;
using zqtest::RunFormula;

namespace {

struct TokenCase
{
    const char *text;
    // Expected tokens as "name:kind:column", blank runs included, end of line last.
    std::vector<const char *> tokens;
};

std::string TokenString(const TRPItem *t)
{
    return t->Name().toStdString() + ":" + std::to_string(t->Kind()) + ":" +
           std::to_string(t->Column());
}

} // namespace

TEST(RPCoreTokenize, SplitsJoinsAndClassifies)
{
    const TokenCase cases[] = {
        // "<=" is scanned as two delimiters and joined; names fold to lower case.
        {"A<=b", {"a:10:0", "<=:8:1", "b:10:3", ":18:4"}},
        // Full-width forms fold to half-width; columns are CP932 byte offsets.
        {"１２＋Ａ", {"12:9:0", "+:3:4", "a:10:6", ":18:8"}},
        // A run of blanks and ideographic blanks is one token of kind 0; a tab is its own.
        {"a 　 b\tc", {"a:10:0", "   :0:1", "b:10:5", "\t:0:6", "c:10:7", ":18:8"}},
        // "<x>" is one marker; "!=" is joined; a lone "!" marks a statement.
        {"<1>!a!=b", {"<1>:14:0", "!:1:3", "a:10:4", "!=:8:5", "b:10:7", ":18:8"}},
        // Two "=" stay two tokens; "<" ">" join to "<>".
        {"a==b<>c", {"a:10:0", "=:2:1", "=:2:2", "b:10:3", "<>:8:4", "c:10:6", ":18:7"}},
        // Not a number although it starts with a digit; functions and constants.
        {"2x+sqrt π", {"2x:20:0", "+:3:2", "sqrt:7:3", " :0:7", "π:12:8", ":18:10"}},
        // Text in quotes is not calculated: every token inside takes the quote's kind.
        {"'m2' \"x\" 1",
         {"':15:0", "m2:15:1", "':15:3", " :0:4", "\":16:5", "x:16:6", "\":16:7", " :0:8", "1:9:9",
          ":18:10"}},
        // An operator name inside a function call and a comparison symbol of its own.
        {"max(a,b)≧1",
         {"max:7:0", "(:5:3", "a:10:4", ",:13:5", "b:10:6", "):6:7", "≧:8:8", "1:9:10", ":18:11"}},
    };
    TRPCore engine;
    for (const TokenCase &c : cases) {
        TRPItems tokens;
        engine.Tokenize(FormulaLines(c.text), tokens);
        std::vector<std::string> got;
        for (int i = 0; i < tokens.Count(); ++i)
            got.push_back(TokenString(tokens.GetItem(i)));
        std::vector<std::string> want(c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(got, want) << c.text;
    }
}

TEST(RPCoreTokenize, NumbersCarryTheirOwnRounding)
{
    TRPCore engine;
    TRPItems tokens;
    engine.Tokenize({QStringLiteral("1.250 7 ３．５")}, tokens);
    const TRPItem *a = tokens.GetItem(0);
    EXPECT_EQ(a->Kind(), RPKind::Number);
    EXPECT_EQ(a->Value().Number(), 1.25L);
    EXPECT_EQ(a->RoundKind(), 1);
    EXPECT_EQ(a->Digits(), 3);
    EXPECT_EQ(a->State(), RPState::Own);
    EXPECT_EQ(tokens.GetItem(2)->Digits(), 0);
    const TRPItem *c = tokens.GetItem(4);
    EXPECT_EQ(c->Value().Number(), 3.5L);
    EXPECT_EQ(c->Text(), QStringLiteral("３．５"));
    EXPECT_EQ(c->Digits(), 1);
}

TEST(RPCoreTokenize, HashRunIsCalculatedButHiddenAndLinesEndRuns)
{
    TRPCore engine;
    TRPItems tokens;
    engine.Tokenize({QStringLiteral("#1+#2 'open"), QStringLiteral("x")}, tokens);
    // "#", "1", "+", "#" are hidden (display 17), "1" and "+" keep their kinds.
    EXPECT_EQ(tokens.GetItem(1)->Kind(), RPKind::Number);
    EXPECT_EQ(tokens.GetItem(1)->DisplayKind(), RPKind::Hash);
    EXPECT_EQ(tokens.GetItem(2)->Kind(), RPKind::Binary);
    EXPECT_EQ(tokens.GetItem(2)->DisplayKind(), RPKind::Hash);
    EXPECT_EQ(tokens.GetItem(4)->DisplayKind(), RPDisplay::Normal);
    // The quote left open on line 1 does not reach line 2.
    const TRPItem *x = tokens.GetItem(tokens.Count() - 2);
    EXPECT_EQ(x->Name(), QStringLiteral("x"));
    EXPECT_EQ(x->Kind(), RPKind::Name);
}

TEST(RPCoreTokenize, JoinTokensRestoresTheLines)
{
    TRPCore engine;
    const QStringList lines = {QStringLiteral("ＳＱＲ（Ａ）＋ 'note'"), QString(),
                               QStringLiteral("1 = b")};
    TRPItems tokens;
    engine.Tokenize(lines, tokens);
    QStringList back;
    TRPCore::JoinTokens(back, tokens);
    EXPECT_EQ(back, lines);
}

TEST(RPCoreTokenize, ScannerStateBelongsToEachEngine)
{
    TRPCore first;
    TRPCore second;
    const QString a = QStringLiteral("a+b");
    const QString b = QStringLiteral("x*y");
    EXPECT_EQ(first.NextToken(&a), QStringLiteral("a"));
    EXPECT_EQ(second.NextToken(&b), QStringLiteral("x"));
    EXPECT_EQ(first.NextToken(), QStringLiteral("+"));
    EXPECT_EQ(second.NextToken(), QStringLiteral("*"));
    EXPECT_EQ(first.NextToken(), QStringLiteral("b"));
    EXPECT_EQ(first.NextToken(), QString());
    EXPECT_EQ(second.NextToken(), QStringLiteral("y"));
}

namespace {

struct EvalCase
{
    const char *formula;
    int code;
    Extended result;
    const char *errorText; // nullptr: not checked
};

} // namespace

TEST(RPCoreEvaluate, StatementFormsAndOperatorLevels)
{
    const EvalCase cases[] = {
        // expr = name assigns; an "=" with an expression on its right compares.
        {"1 + 2 = A", 0, 3, nullptr},
        // ... and the comparison binds more tightly than "+": (A = 1) + 2.
        {"1 = A\nA = 1 + 2", 0, 3, nullptr},
        {"3 = A\nA = 1 + 2", 0, 2, nullptr},
        {"3 = A\nA = (1 + 2)", 0, 1, nullptr},
        {"!A = 1 + 2\nA * 2 = B", 0, 6, nullptr},
        {"!A = 1 + 2 = B\nA + B = C", 0, 6, nullptr},
        // Two names: the left one is assigned to the right one.
        {"4 = x\nx = y\ny + 1 = z", 0, 5, nullptr},
        // Comparisons bind more tightly than "+": a + b < c is a + (b < c).
        {"1 = a\n2 = b\n3 = c\na + b < c = x", 0, 2, nullptr},
        {"10 - 2 > 1 = x", 0, 9, nullptr},
        // Unary minus binds more tightly than "^"; "^" associates to the left.
        {"-2^2 = x", 0, 4, nullptr},
        {"2^3^2 = x", 0, 64, nullptr},
        {"2^-2 = x", 0, 0.25L, nullptr},
        {"2 * -3 = x", 0, -6, nullptr},
        {"sin 30 + 1 = x", 0, 1.5L, nullptr},
        {"(1 + 2) * 3 = x", 0, 9, nullptr},
        {"[1 + {2 * 3}] = x", 0, 7, nullptr},
        // A line of one or two tokens has no statement; "0+" makes one.
        {"5", RPError::Format, 0, "算式異常(1行目)"},
        {"0+5", 0, 5, nullptr},
        {"1 = a\n1 = b\na == b", RPError::Format, 0, nullptr},
        // Brackets.
        {"(1 + 2] = x", RPError::BracketMismatch, 0, "括弧不整合(1行目)"},
        {"(1 + 2 = x", RPError::BracketOpen, 0, "括弧不整合(1行目)"},
        {"1 + 2) = x", RPError::BracketMismatch, 0, nullptr},
        // Statements over lines.
        {"1 = A\n2 = B\nA + B = C", 0, 3, nullptr},
        {"1 +\n2 = A\nA = 3", 0, 1, nullptr},
        {"1 = A\n-2 = B\nA + B = C", 0, -1, nullptr},
        {"1 + 2\n- 3 = C\nC = 0", 0, 1, nullptr},
        {"!A = 5\n- 3 = B\nA + B = C", 0, 2, nullptr},
        // An operand after an operand opens a statement: "2" alone fails.
        {"2(3) = x", RPError::Format, 0, nullptr},
        // A name no statement defines, on the second line.
        {"1 = a\na + q = b", RPError::NotDefined, 0, "変数未定義(2行目)"},
        // Eight-decimal read-back makes the sum equal 0.3.
        {"if(0.1 + 0.2 = 0.3, 1, 0) = X", 0, 1, nullptr},
        // Quoted text is shown, not calculated; "#...#" is calculated; double quotes neither.
        {"'area' 2 * 3 = A", 0, 6, nullptr},
        {"#2 *# 3 = A", 0, 6, nullptr},
        {"\"memo 9\" 2 + 3 = A", 0, 5, nullptr},
        // Numbers that are not numbers.
        {"2x + 1 = A", RPError::Format, 0, nullptr},
    };
    for (const EvalCase &c : cases) {
        TRPCore engine;
        FormulaRun run;
        RunFormula(engine, FormulaLines(c.formula), run);
        EXPECT_EQ(run.code, c.code) << c.formula << ": " << zqtest::Describe(run);
        if (c.code == 0) {
            EXPECT_EQ(run.result, c.result) << c.formula << ": " << zqtest::Describe(run);
        }
        if (c.errorText) {
            EXPECT_EQ(run.errorText, QString::fromUtf8(c.errorText)) << c.formula;
        }
    }
}

TEST(RPCoreEvaluate, ErrorTokenIsWhereTheErrorArose)
{
    struct Case
    {
        const char *formula;
        int code;
        const char *token;
        int line;
    } cases[] = {
        {"1 = a\n2 + zz * 3 = b", RPError::NotDefined, "zz", 1},
        {"10 / 0 = x", RPError::ZeroDivide, "0", 0},
        {"1 = a\n\n(a + 2] = c", RPError::BracketMismatch, "]", 2},
        {"5", RPError::Format, "5", 0},
        {"3 = a\nsqrt(a - 4) = b", RPError::Math, "=", 1},
    };
    for (const Case &c : cases) {
        TRPCore engine;
        FormulaRun run;
        RunFormula(engine, FormulaLines(c.formula), run);
        EXPECT_EQ(run.code, c.code) << c.formula;
        ASSERT_NE(run.errorToken, nullptr) << c.formula;
        EXPECT_EQ(run.errorToken->Text(), QString::fromUtf8(c.token)) << c.formula;
        EXPECT_EQ(run.errorToken->Line(), c.line) << c.formula;
        EXPECT_EQ(run.tokens.ErrorCode, c.code) << c.formula;
    }
}

TEST(RPCoreEvaluate, CompiledLinesEvaluateAgainAndCompileAgain)
{
    TRPCore engine;
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize(FormulaLines("!A = -1 + 2\nA = 1 = B\nB * 10 + A = C"), tokens);
    ASSERT_EQ(engine.Compile(tokens, lines), 0);
    ASSERT_EQ(lines.Count(), 3);
    for (int round = 0; round < 3; ++round) {
        Extended result = 0;
        ASSERT_EQ(engine.Evaluate(tokens, lines, result), 0) << round;
        EXPECT_EQ(result, 11) << round;
        EXPECT_EQ(tokens.ErrorCode, 0);
    }
    // Compiling the same tokens again gives the same lines.
    TRPLines again;
    ASSERT_EQ(engine.Compile(tokens, again), 0);
    ASSERT_EQ(again.Count(), lines.Count());
    for (int i = 0; i < lines.Count(); ++i) {
        ASSERT_EQ(again.GetItem(i)->Count(), lines.GetItem(i)->Count());
        for (int k = 0; k < lines.GetItem(i)->Count(); ++k)
            EXPECT_EQ(again.GetItem(i)->GetItem(k), lines.GetItem(i)->GetItem(k));
    }
}

TEST(RPCoreEvaluate, ReversePolishOrderOfAFunctionCall)
{
    TRPCore engine;
    TRPItems tokens;
    TRPLinks line;
    engine.Tokenize({QStringLiteral("max(a, b)")}, tokens);
    ASSERT_EQ(engine.CompileFirst(tokens, line), 0);
    QStringList names;
    for (int i = 0; i < line.Count(); ++i)
        names << line.GetItem(i)->Name();
    EXPECT_EQ(names.join(u' '), QStringLiteral("a b , ) ( max"));
}

TEST(RPCoreEvaluate, TargetWithOneTokenOnTheLeftShowsNamesByName)
{
    TRPCore engine;
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize({QStringLiteral("a = x"), QStringLiteral("a + b = y")}, tokens);
    ASSERT_EQ(engine.Compile(tokens, lines), 0);
    EXPECT_EQ(tokens.GetItem(4)->Name(), QStringLiteral("x"));
    EXPECT_EQ(tokens.GetItem(4)->DisplayKind(), RPDisplay::ByName);
    const TRPItem *y = tokens.GetItem(tokens.Count() - 2);
    EXPECT_EQ(y->Name(), QStringLiteral("y"));
    EXPECT_EQ(y->DisplayKind(), RPDisplay::Normal);
}

TEST(RPCoreErrors, TextsOfEveryCode)
{
    const std::pair<int, const char *> cases[] = {
        {0, ""},
        {-1, "未定義異常"},
        {-2, "算式異常"},
        {-3, "算式異常"},
        {-4, "算式異常"},
        {-5, "変数未定義"},
        {-6, "演算異常(文字列)"},
        {-7, "括弧不整合"},
        {-8, "括弧不整合"},
        {-9, "ゼロ除算"},
        {-10, "演算異常"},
        {-11, "代入先未設定"},
        {-12, "予約語使用"},
        {-13, "無効な文字列"},
        {-14, "算式未入力"},
        {-15, "答え未設定"},
        {-16, "単位数量未設定"},
        {-42, "未定義異常(-42)"},
        {7, "未定義異常(7)"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(TRPCore::ErrorText(nullptr, code, true), QString::fromUtf8(text)) << code;
}

TEST(RPCoreErrors, LineNumberOnlyForEngineCodesWithAnErrorTokenOfTheList)
{
    TRPCore engine;
    TRPItems tokens;
    engine.Tokenize(FormulaLines("1\n2\n3"), tokens);
    tokens.ErrorToken = tokens.GetItem(2); // "2" on the second line
    EXPECT_EQ(TRPCore::ErrorText(&tokens, -13, true), QStringLiteral("無効な文字列(2行目)"));
    EXPECT_EQ(TRPCore::ErrorText(&tokens, -13, false), QStringLiteral("無効な文字列"));
    EXPECT_EQ(TRPCore::ErrorText(&tokens, -14, true), QStringLiteral("算式未入力"));
    TRPItem foreign;
    tokens.ErrorToken = &foreign;
    EXPECT_EQ(TRPCore::ErrorText(&tokens, -5, true), QStringLiteral("変数未定義"));
}

TEST(RPCoreEvaluate, ReservedWordsAndChangedNumbers)
{
    TRPCore engine;
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize({QStringLiteral("1 + 2 = a"), QStringLiteral("a + sin(3) = b")}, tokens);
    ASSERT_EQ(engine.Compile(tokens, lines), 0);
    Extended result = 0;
    tokens.GetItem(0)->SetName(QStringLiteral("4"));
    ASSERT_EQ(engine.Evaluate(tokens, lines, result), 0);
    tokens.GetItem(0)->SetName(QStringLiteral("4x"));
    EXPECT_EQ(engine.Evaluate(tokens, lines, result), RPError::BadNumber);
    EXPECT_EQ(tokens.ErrorToken, tokens.GetItem(0));
    tokens.GetItem(0)->SetName(QStringLiteral("4"));
    for (int i = 0; i < tokens.Count(); ++i) {
        if (tokens.GetItem(i)->Name() == u"sin")
            tokens.GetItem(i)->SetKind(RPKind::Reserved);
    }
    EXPECT_EQ(engine.Evaluate(tokens, lines, result), RPError::ReservedWord);
}
