#pragma once
// Building a standard table: the common sheet start, the layout of the kind applied to the work
// and foot sheets, and the foot made ready for print.
#include "CalXLayout.h"

#include "sheetgrid/SheetStart.h"

#include <memory>
#include <vector>

namespace zq {

class ISheetEvents;
class TBook;
class TSheet;
struct TSheetHead;

class TCalXSheet
{
public:
    TCalXOptions Options;
    TCalXRoles Roles;
    // Every head record the builder made; the sheets point at them.
    std::vector<std::unique_ptr<TSheetHead>> SheetHeads;
    // The editor's row events, installed on the work sheet (not owned; nil for none).
    ISheetEvents *RowEvents = nullptr;

    // Empties nothing: builds the table of Ls's kind as a new sheet of the two books and gives
    // the pair; for a kind that is no standard table only the foot-row roles are set and the
    // pair is empty.
    TSheetPair BuildSheet(TBook &workBook, TBook &footBook, const TLsObj &ls);
    // Builds Layout as a new sheet of the two books, as BuildSheet does for a standard table.
    TSheetPair BuildLayout(TBook &workBook, TBook &footBook, const TLsObj &ls,
                           const TCalXLayout &layout);
    TSheetPair StartTableSheet(TBook &workBook, TBook &footBook, const QString &name,
                               int reportForm, int colCount, int rowsPerPage, int fixedCols,
                               int fixedRows, bool portrait);
    // The foot of a sheet of Kind before print: the 今回/前回 colours again, with the subtotal
    // texts hidden in print when HideSubtotal.
    void PrepareFootForPrint(TSheet &foot, int kind, bool hideSubtotal);

private:
    void ApplyLayout(const TCalXLayout &layout, TSheet &work, TSheet &foot, const TLsObj &ls);
    void ApplyFoot(const TCalXLayout &layout, TSheet &work, TSheet &foot, const TLsObj &ls);
    void ApplyFootColors(const TCalXLayout &layout, TSheet &foot, int col);
};

// The rounding items of a standard table's work sheet: seven, each of method 1 at 3 digits.
inline constexpr int CalXMarumeItems = 7;
// Colours of the foot: the number colour of this issue, the memo colour of the previous one, and
// the colour hidden in print.
inline constexpr int32_t CalXCurColor = kFootValueColor;
inline constexpr int32_t CalXPrvColor = kFootMemoColor;
inline constexpr int32_t CalXHiddenColor = 55;

} // namespace zq
