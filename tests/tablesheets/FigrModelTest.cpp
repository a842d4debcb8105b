/*
 * Checks how a figure's dimensions become formula lines, a rounded quantity and the texts of a
 * table row. The free functions are tested first: formula lines, labels, roundings, names and
 * validity by kind and mode. TFigrModel is then driven through Setup, which sets the mode and
 * roundings, and Run, which takes the dimensions, before its lines and quantity are read. Finally
 * the model's FinalFormula is handed to FigureRowTexts with an engine, as text, so the formula
 * string is all that links the two. Nearly all cases share one set of roundings from Roundings.
 */
#include "tablesheets/FigrModel.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Unit quantities at 3 decimals half up, the quantity at 2 decimals cut off, lengths at 3,
// depths at 2, counts at 0 decimals: every target differs, so a line taking the wrong one shows.
TMarume Roundings(uint8_t unitKind = 1)
{
    TMarume m;
    // C rounds the unit quantities and is the only target unitKind changes. In the formula text
    // kinds 1 and 5 appear as Round, 2 as RoundDown and 3 as RoundUp.
    m.C.Kind = unitKind, m.C.Digits = 3;
    m.S.Kind = 2, m.S.Digits = 2;
    m.E[0].Kind = 1, m.E[0].Digits = 3;
    m.E[1].Kind = 1, m.E[1].Digits = 2;
    m.E[2].Kind = 1, m.E[2].Digits = 0;
    return m;
}

// One expected result of FigureFormulaLines: a figure, the area or volume mode, whether the count
// step is dropped, and the lines in calculation order.
struct LinesCase
{
    int kind;
    bool volume;
    bool collapse;
    QStringList lines;
};

} // namespace

// Without collapsing, each step but the last uses the unit rounding and the count line ends with
// the quantity's rounding. Collapsing drops the count line, so the step before it takes over the
// quantity's RoundDown, 2 places and result name.
TEST(FigrModelTest, FormulaLinesOfEveryFigure)
{
    // The closing step of an area; countV is the same for a volume. Neither appears in a collapsed
    // case.
    const QString count = QStringLiteral("RoundDown(単位面積×ヶ所数,2)＝面積");
    const QString countV = QStringLiteral("RoundDown(単位体積×ヶ所数,2)＝体積");
    const QString half = QStringLiteral("Round((Ａ＋Ｂ＋Ｃ)÷2,3)＝算出数量");
    // The placeholders are the rounding function, its digits and the name of the result, so one
    // template serves the step both as a unit quantity and as the final one. It reads the half sum
    // that the line before it has named.
    const QString heron =
        QStringLiteral("%1(√(算出数量×(算出数量－Ａ)×(算出数量－Ｂ)×(算出数量－Ｃ)),%2)＝%3");
    const QString ext = QStringLiteral("%1(単位面積×延長,%2)＝%3");
    // The obelisk formula already contains both depths and gives a volume directly, so its cases
    // have no area line and no separate length step.
    const QString obelisk =
        QStringLiteral("%1(Ｃ/6×(Ａ×奥行Ｄ＋Ｂ×奥行Ｕ＋(Ａ＋Ｂ)×(奥行Ｄ＋奥行Ｕ)),%2)＝%3");
    const LinesCase cases[] = {
        {fkHeron, false, false, {half, heron.arg("Round", "3", "単位面積"), count}},
        {fkHeron, false, true, {half, heron.arg("RoundDown", "2", "面積")}},
        {fkTriangle, false, false, {"Round(Ａ×Ｂ÷2,3)＝単位面積", count}},
        {fkTriangle, false, true, {"RoundDown(Ａ×Ｂ÷2,2)＝面積"}},
        {fkRectangle, false, false, {"Round(Ａ×Ｂ,3)＝単位面積", count}},
        {fkTrapezoid, false, false, {"Round((Ａ＋Ｂ)×Ｃ÷2,3)＝単位面積", count}},
        {fkCircle, false, false, {"Round((Ａ÷2)^2×π×(Ｂ÷360),3)＝単位面積", count}},
        {fkCircle, false, true, {"RoundDown((Ａ÷2)^2×π×(Ｂ÷360),2)＝面積"}},
        // In volume mode the area step stays a unit area even when collapsed.
        {fkHeron,
         true,
         false,
         {half, heron.arg("Round", "3", "単位面積"), ext.arg("Round", "3", "単位体積"), countV}},
        {fkHeron,
         true,
         true,
         {half, heron.arg("Round", "3", "単位面積"), ext.arg("RoundDown", "2", "体積")}},
        {fkRectangle,
         true,
         false,
         {"Round(Ａ×Ｂ,3)＝単位面積", ext.arg("Round", "3", "単位体積"), countV}},
        {fkRectangle, true, true, {"Round(Ａ×Ｂ,3)＝単位面積", ext.arg("RoundDown", "2", "体積")}},
        {fkTrapezoid,
         true,
         false,
         {"Round((Ａ＋Ｂ)×Ｃ÷2,3)＝単位面積", ext.arg("Round", "3", "単位体積"), countV}},
        {fkObelisk, true, false, {obelisk.arg("Round", "3", "単位体積"), countV}},
        {fkObelisk, true, true, {obelisk.arg("RoundDown", "2", "体積")}},
    };
    for (const LinesCase &c : cases) {
        // The trace names the figure and mode of a failing case, as all cases share one
        // comparison.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.volume ? " volume" : " area")
                                        << (c.collapse ? " collapsed" : ""));
        EXPECT_EQ(FigureFormulaLines(c.kind, c.volume, c.collapse, Roundings()), c.lines);
    }
}

// Only the unit rounding is changed, so looking at the first line is enough. Kind 5 must print the
// same name as kind 1.
TEST(FigrModelTest, UnitsOfFiveAndCutRoundingsNameTheirFunction)
{
    EXPECT_EQ(FigureFormulaLines(fkRectangle, false, false, Roundings(5)).first(),
              QStringLiteral("Round(Ａ×Ｂ,3)＝単位面積"));
    EXPECT_EQ(FigureFormulaLines(fkRectangle, false, false, Roundings(3)).first(),
              QStringLiteral("RoundUp(Ａ×Ｂ,3)＝単位面積"));
}

// An empty label means the figure does not use that dimension in this mode. Index 3 is the length
// or first depth, index 4 the second depth, and the last index the count, which every kind here
// shows.
TEST(FigrModelTest, DimensionRowsByKindAndMode)
{
    using L = std::array<QString, kFigureDimCount>;
    EXPECT_EQ(FigureDimLabels(fkRectangle, false), (L{"Ａ", "Ｂ", "", "", "", "ヶ所数"}));
    EXPECT_EQ(FigureDimLabels(fkTrapezoid, false), (L{"Ａ", "Ｂ", "Ｃ", "", "", "ヶ所数"}));
    EXPECT_EQ(FigureDimLabels(fkCircle, true), (L{"Ａ", "Ｂ", "", "延長", "", "ヶ所数"}));
    EXPECT_EQ(FigureDimLabels(fkObelisk, true),
              (L{"Ａ", "Ｂ", "Ｃ", "奥行Ｄ", "奥行Ｕ", "ヶ所数"}));
    const TMarume m = Roundings();
    // Index 3 has a rounding only in volume mode, so a caller has to expect a null pointer in area
    // mode. The count takes E[2] (0 places) for volumes but E[1] (2 places) for areas.
    EXPECT_EQ(FigureDimRounding(m, 3, true), &m.E[1]);
    EXPECT_EQ(FigureDimRounding(m, 3, false), nullptr);
    EXPECT_EQ(FigureDimRounding(m, kFigureCountDim, true), &m.E[2]);
    EXPECT_EQ(FigureDimRounding(m, kFigureCountDim, false), &m.E[1]);
    // A full-width space inside the name does not prevent the match, and a name that is no known
    // figure falls back to fkHeron rather than failing.
    EXPECT_EQ(FigureKindOfName(QStringLiteral("台　形")), fkTrapezoid);
    EXPECT_EQ(FigureKindOfName(QStringLiteral("五角形")), fkHeron);
}

// For fkHeron the third side must be shorter than the other two together: 3, 4, 5 passes, while 7
// = 3 + 4 is already refused. A trapezoid needs nonzero A and B but may have height 0, a circle's
// angle may reach 360 and not exceed it, and a rectangle of zeros is valid.
TEST(FigrModelTest, ValidityOfTheDimensions)
{
    struct Case
    {
        int kind;
        Extended a, b, c;
        bool valid;
    } const cases[] = {
        {fkHeron, 3, 4, 5, true},      {fkHeron, 3, 4, 7, false},
        {fkHeron, 3, 4, 8, false},     {fkTrapezoid, 0, 4, 5, false},
        {fkTrapezoid, 2, 0, 5, false}, {fkTrapezoid, 2, 4, 0, true},
        {fkCircle, 2, 360, 0, true},   {fkCircle, 2, 360.5L, 0, false},
        {fkCircle, -1, 90, 0, false},  {fkRectangle, 0, 0, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FigureIsValid(c.kind, c.a, c.b, c.c), c.valid)
            << "kind " << c.kind << " " << double(c.a) << "," << double(c.b);
}

// Dropping the count step takes both a count equal to 1 and the last argument of Run. The count is
// compared as a number, so "1.0", "01" and the full-width digit all give 2 lines, while a count of
// 2, or false as the argument, keeps all 3.
TEST(FigrModelTest, CountOfOneCollapsesWhateverItsSpelling)
{
    TFigrModel model;
    model.Setup(true, Roundings());
    for (const char *count : {"1", "1.0", "01", "１"}) {
        model.Run({fkRectangle, {"2", "3", "", "4", "", QString::fromUtf8(count)}, {}}, true);
        EXPECT_EQ(model.FormulaLines().size(), 2) << count;
        EXPECT_TRUE(model.FormulaLines().last().endsWith(QStringLiteral("＝体積"))) << count;
    }
    model.Run({fkRectangle, {"2", "3", "", "4", "", "2"}, {}}, true);
    EXPECT_EQ(model.FormulaLines().size(), 3);
    model.Run({fkRectangle, {"2", "3", "", "4", "", "1"}, {}}, false);
    EXPECT_EQ(model.FormulaLines().size(), 3);
}

// Expected quantities are Python's decimal module on the same dimensions with the same
// roundings (ROUND_HALF_UP at the unit quantity, ROUND_DOWN at the quantity).
TEST(FigrModelTest, QuantitiesFollowTheRoundings)
{
    struct Case
    {
        bool volume;
        TRecFigr rec;
        const char *quantity;
    } const cases[] = {
        // sqrt(6*3*2*1) = 6; two places.
        {false, {fkHeron, {"3", "4", "5", "", "", "2"}, {}}, "12.00"},
        // s = 7.05, area = sqrt(7.05 x 3.925 x 2.825 x 0.3) -> 4.843, x 3 = 14.529 -> 14.52
        {false, {fkHeron, {"3.125", "4.225", "6.75", "", "", "3"}, {}}, "14.52"},
        // (1.2345 -> 1.235 + 2) x 0.8 / 2 = 1.294, x 1.40 (the area count at 2 places) -> 1.81
        {false, {fkTrapezoid, {"1.2345", "2", "0.8", "", "", "1.4"}, {}}, "1.81"},
        // 2^2/4*pi*(90/360) = 0.785398 -> 0.785 x 4 = 3.14
        {false, {fkCircle, {"2", "90", "", "", "", "4"}, {}}, "3.14"},
        // 1.5 x 2.25 / 2 = 1.6875 -> 1.688; x 10.555 (-> 10.56) = 17.82528 -> 17.825; x 2
        {true, {fkTriangle, {"1.5", "2.25", "", "10.555", "", "2"}, {}}, "35.65"},
        // 1.2/6*(2*3 + 1*4 + 3*7) = 6.2 -> x 1
        {true, {fkObelisk, {"2", "1", "1.2", "3", "4", "1"}, {}}, "6.20"},
        {false, {fkRectangle, {"１２．５", "2", "", "", "", "1"}, {}}, "25.00"},
        {false, {fkCircle, {"2", "360.5", "", "", "", "1"}, {}}, "図形エラー"},
        // A >= B + C passes the check and fails at the square root.
        {false, {fkHeron, {"9", "4", "3", "", "", "1"}, {}}, "図形エラー"},
    };
    TFigrModel model;
    for (const Case &c : cases) {
        // Setup comes before each Run because the cases switch between area and volume mode.
        model.Setup(c.volume, Roundings());
        model.Run(c.rec, false);
        // The text is trimmed so that padding does not matter. In the last case the half sum is (9
        // + 4 + 3) / 2 = 8 and the root is taken of 8 x (-1) x 4 x 5 = -160, which ends in the
        // error text instead of a number.
        EXPECT_EQ(model.QuantityText().trimmed(), QString::fromUtf8(c.quantity))
            << c.rec.Dims[0].toStdString() << " kind " << int(c.rec.Kind);
    }
}

// Dimension lines come first with their own decimals: 2.5 becomes 2.500 under the length rounding,
// and the count 3 becomes 3.00 because an area count uses 2 places.
TEST(FigrModelTest, TextHoldsTheDimensionLinesAndTheValuesReplaceTheNames)
{
    TFigrModel model;
    model.Setup(false, Roundings());
    model.Run({fkRectangle, {"2.5", "4", "9", "", "", "3"}, {}}, false);
    ASSERT_FALSE(model.Failed());
    // C is hidden for a rectangle: its entry stays but no line reads it.
    EXPECT_EQ(model.Text(),
              (QStringList{"#!Ａ=2.500", "#!Ｂ=4.000", "#!ヶ所数=3.00", "Round(Ａ×Ｂ,3)＝単位面積",
                           "RoundDown(単位面積×ヶ所数,2)＝面積"}));
    EXPECT_EQ(model.FinalFormula(), model.Text().join("\r\n"));
    // ValueLines holds only the two calculation lines, not the dimension lines, and shows numbers
    // where the formula has names.
    ASSERT_EQ(model.ValueLines().size(), 2);
    EXPECT_TRUE(model.ValueLines()[0].contains(QStringLiteral("2.5")));
    EXPECT_FALSE(model.ValueLines()[0].contains(QStringLiteral("Ａ")));

    const QStringList before = model.ValueLines();
    model.Setup(false, Roundings());
    // A is 0, which a trapezoid does not allow, so Run must leave no lines behind from the
    // rectangle that was valid before.
    model.Run({fkTrapezoid, {"0", "4", "9", "", "", "3"}, {}}, false);
    EXPECT_TRUE(model.Text().isEmpty());
    EXPECT_EQ(model.FinalFormula(), QString());
}

TEST(FigrModelTest, RowTextsHideTheRoundingsAndShowAFailedFormulaAsItIs)
{
    TFigrModel model;
    model.Setup(false, Roundings());
    model.Run({fkRectangle, {"2.5", "4", "", "", "", "3"}, {}}, false);
    TRPZQFigr engine;
    const TFigureRowTexts row = FigureRowTexts(engine, model.FinalFormula(), 60, false);
    EXPECT_EQ(row.ErrorCode, 0);
    // 2.5 x 4 = 10.000, times 3 = 30.00; the row shows it without the trailing zeros.
    EXPECT_EQ(row.Quantity, QStringLiteral("30"));
    // The dimension lines are notes; the rounding functions show only their argument.
    EXPECT_FALSE(row.Calculation.contains(QStringLiteral("#")));
    EXPECT_FALSE(row.Calculation.contains(QStringLiteral("Round"), Qt::CaseInsensitive));
    EXPECT_TRUE(row.Calculation.contains(QStringLiteral("2.5")));
    // One line break means two lines: the three dimension lines are gone and the two calculation
    // lines are left.
    EXPECT_EQ(row.Calculation.count(QStringLiteral("\r\n")), 1) << row.Calculation.toStdString();

    // 9 - 20 is negative under the root, so evaluation fails. The calculation column then shows
    // the formula unchanged, with the dimension line and rounding function that a successful row
    // hides.
    const QString broken = QStringLiteral("#!Ａ=9\r\nRound(√(Ａ－20),3)＝面積");
    const TFigureRowTexts failed = FigureRowTexts(engine, broken, 0, false);
    EXPECT_NE(failed.ErrorCode, 0);
    EXPECT_EQ(failed.Calculation, broken);
    EXPECT_EQ(FigureRowTexts(engine, QString(), 0, false).Quantity, QString());
}
