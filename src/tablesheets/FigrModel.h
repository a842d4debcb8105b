#pragma once
// The figures of the figure calculation sheets: the dimension rows each figure asks for, the
// formula lines that compute its area or volume, and the evaluation of one row. The figure
// input dialog is a view on it; the sheet runs it without a window when it recomputes rows.
#include "formula/Marume.h"
#include "formula/RPCore.h"
#include "formula/RPZQ.h"

#include <QStringList>
#include <array>

namespace zq {

enum TFigureKind : uint8_t {
    fkHeron = 0, // triangle from three sides
    fkTriangle,  // base and height
    fkRectangle,
    fkTrapezoid,
    fkCircle, // circular sector from diameter and central angle
    fkObelisk // volume only
};
inline constexpr int kFigureKindCount = 6;

// The six dimension rows: A, B, C, D, E and the count.
inline constexpr int kFigureDimCount = 6;
inline constexpr int kFigureCountDim = 5;
using TFigureDims = std::array<QString, kFigureDimCount>;
using TFigureValues = std::array<Extended, kFigureDimCount>;

// A row's figure as it travels between the sheet and the dialog.
struct TRecFigr
{
    uint8_t Kind = fkHeron;
    TFigureDims Dims; // entry texts of A, B, C, D, E and the count
    QString Formula;  // lines joined with CR LF
};

// The figure's name as the dialog lists it and a stored row names it.
QString FigureKindName(int kind);
// The kind a stored name stands for; an unknown name is a Heron triangle.
uint8_t FigureKindOfName(const QString &name);
// The kinds a mode offers: the obelisk only in volume mode.
int FigureKindCount(bool volume);

// The label of each dimension row for the kind; empty for a row the kind hides.
std::array<QString, kFigureDimCount> FigureDimLabels(int kind, bool volume);
// The rounding of a dimension row: the length target for A to C, the depth target for D and E
// (none in area mode), the count target for the count.
const TMarumeItem *FigureDimRounding(const TMarume &marume, int dim, bool volume);

// A dimension text read tolerantly: full-width digits count, anything unreadable is 0.
Extended FigureDimValue(const QString &text);
// Whether the dimensions make a figure: a Heron triangle needs C < A + B, a trapezoid A and B
// not 0, a sector A and B not negative and B at most 360.
bool FigureIsValid(int kind, Extended a, Extended b, Extended c);

// The formula function of a rounding kind: "RoundDown", "RoundUp", else "Round" (the kinds on
// units of five have no function of their own).
QString RoundFunctionName(uint8_t kind);
// The formula lines of a figure. Collapsed, the step before the count assigns the quantity
// itself with the quantity's rounding and there is no count line.
QStringList FigureFormulaLines(int kind, bool volume, bool collapse, const TMarume &marume);

// What a figure sheet's row shows of its formula text: the calculation text of the 算式 column
// (evaluated by the figure sheets' engine, which never shows the rounding functions) and the
// quantity entry. A formula in error shows itself; an empty one clears both.
struct TFigureRowTexts
{
    QString Calculation; // lines joined with CR LF
    QString Quantity;    // "0.########"
    int ErrorCode = 0;
};
TFigureRowTexts FigureRowTexts(TRPZQFigr &engine, const QString &formula, int wrapWidth,
                               bool groupDigits);

// One figure evaluated: the dimension lines and formula lines, their values and the quantity.
class TFigrModel
{
public:
    void Setup(bool volume, const TMarume &marume);
    bool Volume() const { return m_volume; }
    const TMarume &Marume() const { return m_marume; }

    // Builds the lines of the kind (collapsed when the switch is on and the count is 1) and
    // evaluates them. Values are the numbers the dimension rows show; entries decide validity
    // and the count. The value lines of a figure that is not valid stay as they were.
    void Run(int kind, const TFigureDims &entries, const TFigureValues &values,
             bool collapseSwitch);
    // Run with each row's value read from its entry text, as the sheet recomputes a row.
    void Run(const TRecFigr &rec, bool collapseSwitch);

    bool Valid() const { return m_valid; }
    int ErrorCode() const { return m_error; }
    bool Failed() const { return !m_valid || m_error != 0; }
    Extended Result() const { return m_result; }
    // The figure's formula lines, without the dimension lines.
    const QStringList &FormulaLines() const { return m_formulaLines; }
    // The dimension lines followed by the formula lines; empty for a figure that is not valid.
    const QStringList &Text() const { return m_text; }
    QString FinalFormula() const { return m_text.join(QStringLiteral("\r\n")); }
    // Each formula line with the values in place of the names.
    const QStringList &ValueLines() const { return m_valueLines; }
    // The quantity by the quantity's rounding, or "図形エラー".
    QString QuantityText() const;

    // The engine and tokens of the last evaluation (the sheet builds its display from them).
    TRPCore &Engine() { return m_engine; }
    const TRPItems &Tokens() const { return m_tokens; }

private:
    bool m_volume = true;
    TMarume m_marume;
    bool m_valid = false;
    int m_error = 0;
    Extended m_result = 0;
    QStringList m_formulaLines;
    QStringList m_text;
    QStringList m_valueLines;
    TRPCore m_engine;
    TRPItems m_tokens;
    TRPLines m_lines;
};

} // namespace zq
