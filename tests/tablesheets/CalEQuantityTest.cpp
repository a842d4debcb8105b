// The calculated quantity of the unit-quantity table: U × Q ÷ B by the survey rounding, a blank
// unit quantity, a survey basis of 0, and the Excel formula of every rounding kind.
#include "tablesheets/CalEQuantity.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(CalEQuantity, UnitTimesSurveyOverBasisBySurveyRounding)
{
    const struct
    {
        const char *unit, *survey, *basis;
        uint8_t kind;
        int digits;
        const char *shown;
    } cases[] = {
        {"3.5", "250", "100", 1, 3, "8.750"}, // 8.75 at three decimals
        {"1", "1", "3", 1, 3, "0.333"},
        {"2", "1", "3", 1, 3, "0.667"},
        {"2", "1", "3", 2, 3, "0.666"},
        {"1", "1", "3", 3, 2, "0.34"},
        {"1.25", "3", "1", 1, 1, "3.8"}, // 3.75 half up
        {"1.15", "3", "1", 1, 1, "3.5"}, // 3.45 in decimal, not the binary 3.4499...
        {"7", "1", "1", 4, 0, "5"},      // units of five
        {"8", "1", "1", 4, 0, "10"},
        {"3", "1,000", "10", 1, 0, "300"},
        {"", "250", "100", 1, 3, ""},
        {"3.5", "250", "0", 1, 3, "0"},
        {"3.5", "250", "abc", 1, 3, "0"},
        // Numbers shown or typed with an exponent.
        {"1E20", "3", "1", 1, 0, "3E20"},
        {"2", "1.5e-1", "1", 1, 2, "0.30"},
        {"1", "1", "4E18", 1, 3, "0.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " * " << c.survey << " / " << c.basis);
        TMarumeItem rounding;
        rounding.Kind = c.kind;
        rounding.Digits = c.digits;
        EXPECT_EQ(CalEQuantityText(QString::fromLatin1(c.unit), QString::fromLatin1(c.survey),
                                   QString::fromLatin1(c.basis), rounding)
                      .trimmed(),
                  QString::fromLatin1(c.shown));
    }
}

TEST(CalEQuantity, TheFormulaWrapsTheQuotientInTheSurveyRounding)
{
    const struct
    {
        uint8_t kind;
        int digits;
        const char *formula;
    } cases[] = {
        {1, 3, "ROUND(C5*E3/C2,3)"},           {2, 2, "ROUNDDOWN(C5*E3/C2,2)"},
        {3, 0, "ROUNDUP(C5*E3/C2,0)"},         {4, 1, "ROUND((C5*E3/C2)/5,1)*5"},
        {5, 0, "ROUNDDOWN((C5*E3/C2)/5,0)*5"}, {6, -1, "ROUNDUP((C5*E3/C2)/5,-1)*5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        TMarumeItem rounding;
        rounding.Kind = c.kind;
        rounding.Digits = c.digits;
        EXPECT_EQ(CalEQuantityFormula(rounding, QStringLiteral("C5"), QStringLiteral("E3"),
                                      QStringLiteral("C2")),
                  QString::fromLatin1(c.formula));
    }
}
