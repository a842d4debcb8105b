#pragma once
// The formula texts the sheet print-out writes: a sheet formula (in the cell dialect, its
// references already turned into output references) rewritten for the book it goes to, the
// rounding function wrapped around an expression, and the value of a formula cell as text.
#include "foundation/ZQTypes.h"

#include <QString>
#include <optional>

namespace zq {

class TCellObj;

// Who evaluates a formula: a spreadsheet program (Excel names, angles in radians) or the print
// book's own engine (the sheet's names, angles in degrees).
enum class TFormulaTarget { Spreadsheet, PrintBook };

// The expression rewritten for Target: half-width upper case, every operator and function in
// the form Target evaluates to the value the sheet computes ("√" SQRT, "3√" a cube root that
// keeps the sign, "π" PI(), "≧" >=, every bracket a parenthesis, sines of degrees and the like).
// None when the text is no single expression Target can take (a variable, an annotation, an
// error mark, a wrong number of arguments).
std::optional<QString> TranslateFormula(const QString &expression, TFormulaTarget target);

// X wrapped in the rounding of Kind (1 to 6) at digit position Digits: ROUND, ROUNDDOWN or
// ROUNDUP, the units-of-five kinds on X / 5 times 5; a significant-digit position (-901 to
// -904) as the digits of X's magnitude. Any other kind leaves X as it is.
QString RoundFormulaText(uint8_t kind, int32_t digits, const QString &x);

// The value of a formula cell (data type 9) as the sheet shows it: its first value text
// evaluated by the sheet dialect, rounded and formatted by the cell's rounding when it has one,
// else as plain text; "#Err" when it does not evaluate.
QString EvalCellFormulaText(const TCellObj &cell, uint8_t roundKind, int32_t digits);

} // namespace zq
