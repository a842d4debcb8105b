// The general table's formula dialect writes operators and constants in the spreadsheet's form
// and everything else as typed.
#include "tablesheets/RPLib.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Splits the formula into tokens and joins the output text of each in order. Nothing is compiled
// or evaluated, so names such as r or a need no value.
QString Rendered(TRPLib &engine, const QString &formula)
{
    TRPItems tokens;
    engine.Tokenize(QStringList{formula}, tokens);
    QString out;
    for (int i = 0; i < tokens.Count(); ++i)
        out += TRPLib::OutputText(*tokens.GetItem(i));
    return out;
}

// Both "π" and "pai" become pi(), "×" becomes "*" and "÷" becomes "/". The root sign, powers,
// comparisons, signs and function calls come out as they went in.
TEST(RPLib, OperatorsAndConstantsTakeTheSpreadsheetForm)
{
    TRPLib engine;
    const struct
    {
        const char16_t *formula, *cell;
    } cases[] = {
        {u"2×π×r", u"2*pi()*r"},        {u"a÷b", u"a/b"},
        {u"pai*r^2", u"pi()*r^2"},      {u"a^2", u"a^2"},
        {u"√(a)+3√(b)", u"√(a)+3√(b)"}, {u"if(a>=b,a,b)", u"if(a>=b,a,b)"},
        {u"-a+b-c", u"-a+b-c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Rendered(engine, QString::fromUtf16(c.formula)), QString::fromUtf16(c.cell))
            << QString::fromUtf16(c.formula).toStdString();
}

// The output form must not disturb the engine's own functions: the listed ones stay shown, and the
// root sign still stands for sqrt.
TEST(RPLib, FunctionsStayVisibleAndFormulasStillEvaluate)
{
    TRPLib engine;
    for (const char16_t *name :
         {u"if", u"round", u"roundup", u"rounddown", u"int", u"fix", u"abs", u"min", u"max"}) {
        const TRPFunc *f = engine.Funcs().Find(QString::fromUtf16(name));
        ASSERT_NE(f, nullptr) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(f->Shown, 1) << QString::fromUtf16(name).toStdString();
    }
    EXPECT_EQ(engine.Funcs().Find(QStringLiteral("√"))->Text, QStringLiteral("sqrt"));
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize(QStringList{QStringLiteral("2×3÷4")}, tokens);
    // Compile and Evaluate return 0 on success. Evaluate works on the lines that Compile fills, so
    // a failure here has to end the test. 2×3÷4 is 6÷4, which gives 1.5.
    ASSERT_EQ(engine.Compile(tokens, lines), 0);
    Extended result = 0;
    ASSERT_EQ(engine.Evaluate(tokens, lines, result), 0);
    EXPECT_EQ(double(result), 1.5);
}

} // namespace
