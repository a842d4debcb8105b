#pragma once
// Formulas the book writers compute, over the cells FillFormulaInputs writes, with the values
// the editor shows for them: formula i goes into cell B(i+1), and B45 holds A1*4.
#include "output/workbook/XlsBook.h"

namespace zqtest {

struct TFormulaCase
{
    const char *Formula;
    const char *Shown;
};

inline constexpr TFormulaCase kFormulaCases[] = {
    {"A1*2+1", "6"},
    {"-A2^2", "9"},
    {"2^-1", "0.5"},
    {"A1/A5", "#DIV/0!"},
    {"ROUND(A1*1.005,2)", "2.51"},
    {"ROUNDUP(A1/3,1)", "0.9"},
    {"ROUNDDOWN(-A1/3,1)", "-0.8"},
    {"ROUND(1234.5,-2)", "1200"},
    {"INT(-A1)", "-3"},
    {"TRUNC(-2.7)", "-2"},
    {"LOG(100)", "2"},
    {"LOG(8,2)", "3"},
    {"ABS(A2)", "3"},
    {"IF(A1>2,\"大\",\"小\")", "大"},
    {"IF(A2>0,1)", "FALSE"},
    {"SQRT(A1*10)", "5"},
    {"SUM(A1:A5)", "-0.5"},
    {"SUM(A1,A2,10)", "9.5"},
    {"PI()*2", "6.28318530717959"},
    {"POWER(A1,3)", "15.625"},
    {"A3&\"x\"&A1", "abcx2.5"},
    {"A1=2.5", "TRUE"},
    {"A3<>\"ABC\"", "FALSE"},
    {"(A1+1)*2", "7"},
    {"50%*A1", "1.25"},
    {"MAX(A1:A2)", "2.5"},
    {"MIN(A1:A5)", "-3"},
    {"COUNTA(A1:A5)", "4"},
    {"ISBLANK(A4)", "TRUE"},
    {"DEGREES(ATAN(1))", "45"},
    {"SIN(RADIANS(30))", "0.5"},
    {"MOD(-7,3)", "2"},
    {"A4+1", "1"},
    {"$A$1+A$2", "-0.5"},
    {"$B1*10", "60"},
    {"B45+1", "11"},
    {"EXP(1)-LN(10)", "0.415696735464999"},
    {"SIGN(A2)*TAN(0.5)*4", "-2.18520995937516"},
    {"A3", "abc"},
};
inline constexpr int kFormulaCaseCount = int(std::size(kFormulaCases));

// Column A: 2.5, -3, "abc", nothing, 0; column B: the formulas, and A1*4 further below, in B45,
// which an earlier formula reads.
inline void FillFormulaInputs(zq::TXlsCell *cells)
{
    cells->Cells(1, 1)->SetDouble(2.5);
    cells->Cells(1, 2)->SetDouble(-3);
    cells->Cells(1, 3)->SetText(QStringLiteral("abc"));
    cells->Cells(1, 5)->SetDouble(0);
    int row = 0;
    for (const TFormulaCase &c : kFormulaCases)
        cells->Cells(2, ++row)->SetFormula(QString::fromUtf8(c.Formula), QString());
    cells->Cells(2, 45)->SetFormula(QStringLiteral("A1*4"), QString());
}

} // namespace zqtest
