/*
 * Prepares the sheet a free form is drawn on, derives the print area and the export name, and
 * imports a form file by loading it into a tree before the sheet is touched.
 */
#include "FreeForm.h"

#include "foundation/LibText.h"
#include "sheetgrid/Sheet.h"

#include <algorithm>

namespace zq {

void BuildFreeSheet(TSheet &work, const QString &name, bool editable)
{
    constexpr TSheetOptions sizing = tsColsSizing | tsRowsSizing | tsColsSelect | tsRowsSelect;
    work.Name = name;
    work.ReportForm = 1;
    work.SetColCount(16);
    work.SetRowCount(64);
    work.SetFixedCols(0);
    work.SetFixedRows(0);
    // Automatic row insertion is switched off, so that the page keeps its 64 rows.
    work.Options = TSheetOptions((work.Options & ~tsAutoRowsInsert) | tsColsVisible);
    work.Options =
        editable ? TSheetOptions(work.Options | sizing) : TSheetOptions(work.Options & ~sizing);
    work.ReadOnly = editable ? 0 : 1;
}

TGridRect FreeFormPrintArea(const std::vector<int> &wholeCols, const std::vector<int> &wholeRows,
                            const TGridRect &selection)
{
    // The vector must not be empty, as both iterators are dereferenced. Columns 3 and 5 give {3,
    // -1, 5, -1}, which takes in column 4 as well.
    const auto span = [](const std::vector<int> &v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return std::pair{*lo, *hi};
    };
    if (!wholeCols.empty()) {
        const auto [lo, hi] = span(wholeCols);
        return {lo, -1, hi, -1};
    }
    if (!wholeRows.empty()) {
        const auto [lo, hi] = span(wholeRows);
        return {-1, lo, -1, hi};
    }
    return selection;
}

QString FreeFormExportName(const QString &formName)
{
    // For example, "A/B" becomes "A／B".
    return ToFullWidthChars(formName, QStringLiteral("\\/:.;*?\"<>|"));
}

TFreeFormRead ImportFormFile(const QString &fileName, TSheet &sheet)
{
    TXMLTag tree;
    LoadFreeFormFile(fileName, tree);
    return ReadFreeForm(tree, sheet);
}

} // namespace zq
