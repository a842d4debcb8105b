/*
 * Lays the rows of an item out on a sheet grid in one pass, inserting a grid row for each formula,
 * embedded sheet or drawing and remembering where the first formula and the last result row
 * landed. The name and standard go beside that first formula and the quantity and unit beside that
 * last row, which is why both are written after the loop. The row count is set at the very end
 * from the number written.
 */
#include "calcsheets/HeadGrid.h"

#include "calcsheets/CalcItem.h"
#include "calcsheets/RowCaptions.h"
#include "calcsheets/SbtItem.h"
#include "database/DesignTables.h"
#include "foundation/LibRound.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"

namespace zq::calcsheets {

namespace {

constexpr int kFormulaHeight = 72;
constexpr int kObjectHeight = 26;
constexpr int kNameFontSize = 11;

// Gives an empty text when the item has no tree row. The cast is there only to call the reading
// methods on a const item.
QString TreeText(const TSbtItem &item, int field)
{
    auto &rows = const_cast<TMemTRW &>(item.TreeRows);
    return rows.Count() > 0 ? rows.GetString(field) : QString();
}

// The object's text in column 3: an embedded sheet's frame caption and name, a drawing's file.
QString ObjectText(const TRowItem &row)
{
    const TObjItem *object = row.Object;
    if (!object)
        return {};
    if (row.Kind == rkSheet) {
        if (!object->Calc)
            return {};
        const QString caption = RowFrameCaption(*object);
        // The split is at the last separator, so "A － B － C" becomes "A － B" over "C"; the 3 skips
        // the dash and its two spaces.
        const int dash = caption.lastIndexOf(QStringLiteral(" － "));
        return dash < 0 ? caption
                        : caption.left(dash) + QStringLiteral("\r\n") + caption.mid(dash + 3);
    }
    return object->Figure ? object->Figure->FileName : QString();
}

} // namespace

int FillHeadGrid(TSheet &sheet, const TSbtItem &item, const THeadGridQuantity &quantity)
{
    const int first = sheet.FirstDataRow();
    int written = 0;
    int firstFormula = 0;
    int lastResult = 0;
    for (int i = 0; i < item.Rows.Count(); ++i) {
        const TRowItem &row = *item.Rows.GetItem(i);
        if (row.Kind < rkFormula || row.Kind > rkDrawingPart)
            continue;
        // Counted apart from i, so skipped kinds leave no gap in the grid.
        const int at = first + written++;
        sheet.InsertRowRaw(at);
        sheet.SetCellValue(1, at, false, false, RowGridCaption(row.Kind, row.Object), 0);
        const bool formula = row.Kind == rkFormula;
        sheet.SetCellValue(3, at, false, false,
                           formula ? row.Lines.join(QStringLiteral("\r\n")) : ObjectText(row), 0);
        sheet.GetRowRecord(at, 1)->Size = formula ? kFormulaHeight : kObjectHeight;
        if (formula && firstFormula == 0)
            firstFormula = at;
        // An embedded sheet does not move the result row: for formula, sheet the quantity stands
        // beside the formula.
        if (formula || row.Kind == rkDrawingPart)
            lastResult = at;
    }
    if (firstFormula > 0) {
        const QString text = TreeText(item, trwMSYONAME) + QStringLiteral("\r\n\r\n") +
                             TreeText(item, trwMSYOKIKA) + QStringLiteral("\r\n");
        TListObj *col = sheet.GetColRecord(2, 2);
        // A column without a record or a size of its own wraps at the sheet's default width.
        const Extended width = col && col->Size > 0 ? col->Size : sheet.DefColWidth;
        sheet.SetCellValue(2, firstFormula, false, false,
                           WrapTextCRLF(text, CharsInColWidth(kNameFontSize, width)), 0);
    }
    if (lastResult > 0) {
        TCellObj *cell = sheet.GetCell(4, lastResult, 1);
        cell->MarumeKind = RoundKindToIndex(quantity.Rounding.Kind);
        cell->MarumeDigits = quantity.Rounding.Digits;
        sheet.SetCellValue(4, lastResult, false, false, quantity.Quantity, 0);
        sheet.SetCellValue(5, lastResult, false, false, quantity.Unit, 0);
    }
    sheet.SetRowCount(sheet.GetFixedRows() + written);
    return written;
}

} // namespace zq::calcsheets
