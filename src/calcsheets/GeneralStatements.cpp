/*
 * Turns cell texts and row flags of the statement pages into texts ready for a cell, keeping no
 * state between calls. Input that cannot be worked out gives an empty text or "0" instead of an
 * error. The calculated quantity exists twice, as a rounded value and as an Excel formula, so a
 * change to the arithmetic or rounding of one needs the same change in the other.
 */
#include "calcsheets/GeneralStatements.h"

#include "formula/RPXls.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "output/ExcelFormula.h"
#include "sheetgrid/StationColumns.h"

namespace zq::calcsheets {

QString StationRangeDistance(const QString &entry, int interval)
{
    const qsizetype mark = entry.indexOf(u'～');
    if (mark < 0)
        return {};
    const QString fromText = entry.left(mark).trimmed();
    const QString toText = entry.mid(mark + 1).trimmed();
    if (fromText.isEmpty() || toText.isEmpty())
        return {};
    const TStationParts from = ParseStationParts(fromText);
    TStationParts to = ParseStationParts(toText);
    // A bare to-part ("3+2.0") belongs to the from-part's symbol.
    static const QString kStationChars = QStringLiteral("1234567890+-.");
    const bool bare = std::all_of(toText.begin(), toText.end(),
                                  [](QChar c) { return kStationChars.contains(c); });
    // When the symbol is written only before the from-part, the two parts would otherwise differ
    // in symbol and the range would give no length.
    if (bare && to.Symbol.isEmpty())
        to.Symbol = from.Symbol;
    return StationDistanceText(from, to, interval);
}

std::vector<QString> SubtotalFormulas(const std::vector<TStatementRow> &rows, int firstRow,
                                      int column)
{
    const QString letters = XlsColName(column);
    std::vector<QString> out(rows.size());
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (!rows[size_t(i)].Subtotal)
            continue;
        // With FirstRow 5, column 2 and subtotals at indexes 2 and 3, index 2 gets "=B5+B6" and
        // index 3, with nothing between, gets "=0".
        int above = i - 1;
        while (above >= 0 && !rows[size_t(above)].Subtotal)
            --above;
        QStringList refs;
        for (int r = above + 1; r < i; ++r)
            refs << letters + QString::number(firstRow + r);
        out[size_t(i)] = u'=' + (refs.isEmpty() ? QStringLiteral("0") : refs.join(u'+'));
    }
    return out;
}

QString CalculatedQuantity(const QString &unitQuantity, const QString &statementQuantity,
                           const QString &basis, const TMarumeItem &rounding)
{
    Extended unit = 0, quantity = 0, per = 0;
    const auto number = [](const QString &text, Extended &x) {
        // Full-width digits are mapped to half-width before parsing, and a blank cell counts as no
        // number.
        const QString half = LCMapStr(text, kMapHalfWidth).trimmed();
        return !half.isEmpty() && TryGroupedToFloat(half, x);
    };
    if (!number(unitQuantity, unit) || !number(statementQuantity, quantity) ||
        !number(basis, per) || per == 0)
        return QStringLiteral("0");
    return FormatRoundValue(rounding.Kind, rounding.Digits, 0, unit * quantity / per,
                            QStringLiteral("#,##0"), 0);
}

QString CalculatedQuantityFormula(int row, bool memoAbove, int reference,
                                  const TMarumeItem &rounding, const QString &basis)
{
    // Row 10 with a memo above and reference 8 gives "C9*E$4/C$7". Basis is filled in last, so a
    // percent mark inside it is not taken for a placeholder.
    const QString x = QStringLiteral("C%1*E$%2/%3")
                          .arg(memoAbove ? row - 1 : row)
                          .arg(reference - 4)
                          .arg(basis.isEmpty() ? QStringLiteral("C$%1").arg(reference - 1) : basis);
    return RoundFormulaText(rounding.Kind, rounding.Digits, x);
}

} // namespace zq::calcsheets
