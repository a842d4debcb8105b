#pragma once
// The material rows (level 6) of an item's 代価表 as the summaries take them up: the sheet's live
// rows that are picked up and counted, with their roundings merged with the item's and their
// quantity converted into the unit the summaries show.
#include "formula/Marume.h"

#include "foundation/ZQTypes.h"

#include <QString>
#include <functional>
#include <optional>

namespace zq {

class TTblSLW;
class TTblTLW;

// A block document of a work row that is no tag text.
class EUnreadableBlock : public EZQError
{
public:
    EUnreadableBlock()
        : EZQError(QStringLiteral("計算ブロックを読み込めません。"))
    {
    }
};

// What the summaries read of a work row's calculation block ("%blcalc").
struct TCalcBlockFacts
{
    // The design quantity is fixed by hand or by linkage ("%inp_plannum" or "%ren_plannum").
    bool Fixed = false;
    QString Unit; // "%unt"
    QString Per;  // "%per"
};
// Reads a work row's block text; raises EUnreadableBlock for a text that is not empty and does
// not start with a tag line.
TCalcBlockFacts ReadCalcBlockFacts(const QString &text);

// One material row; the unit-quantity table stands on it while the visitor runs.
struct TPriceRow
{
    qint32 SheetNo = 0;
    int SheetKind = 0;
    qint32 RowNo = 0; // TANSLISTNO
    // The sheet's per-unit quantity and unit ("%per" and "%unt" of its root row).
    QString SheetPer;
    QString SheetUnit;
    QString Unit; // "%unt" of the row's calculation block
    // The design quantity is fixed by hand or by linkage ("%inp_plannum" or "%ren_plannum").
    bool Fixed = false;
    Extended Calculated = 0;    // TANSLISTNUM1
    Extended PreviousCalc = 0;  // ZENKTANSLISTNUM1
    Extended PreviousPlan = 0;  // ZENKTANSPLANNUM
    TLsCnvMarume RowConversion; // the row's own, with its catch-all rule set when asked
    TLsCnvMarume Conversion;    // merged with the item's
    TMarume Rounding;           // the row's total rounding merged with the item's
    // The unit the quantity is shown in: the merged conversion's when it is active.
    QString ShownUnit() const { return Conversion.Active ? Conversion.Unit : Unit; }
    // The calculated quantity in the shown unit.
    Extended Converted() const;
};

struct TPriceRowOptions
{
    // The row's catch-all conversion rule takes its z rounding ("BasicMarumeLv6SuryCopy").
    bool CatchAllFromTotal = true;
};

// The material rows of the 代価表 sheets of node TreeNo, in sheet order and by level, parent
// and order within a sheet. Indexes of both tables are replaced. A row whose block cannot be
// read raises EUnreadableBlock.
void ForEachPriceRow(TTblSLW &sheets, TTblTLW &rows, qint32 treeNo,
                     const TTrCnvMarume &nodeConversion, const TMarume &nodeRounding,
                     const TPriceRowOptions &options,
                     const std::function<void(TPriceRow &)> &visit);

// The current row of a 代価表 is a material row the summaries take up: live, not the root row,
// picked up, counted (flag 23), not excluded (flag 24 not 9), of level 6.
bool IsMaterialRow(TTblTLW &rows);
// The first live 代価表 of tree row TreeNo; none when it has none.
std::optional<qint32> FindPriceSheet(TTblSLW &sheets, qint32 treeNo);

// Whether a unit is the lump sum "式".
bool IsLumpSum(const QString &unit);

} // namespace zq
