/*
 * Filters a list of sheets down to those of one editor type and numbers the ones kept.
 */
#include "calcsheets/CalGChoice.h"

#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

namespace zq::calcsheets {

namespace {
constexpr int kGeneralSheetEditor = 865;
}

std::vector<TCalGChoiceRow> CalGChoiceRows(const std::vector<const TLsObj *> &sheets)
{
    std::vector<TCalGChoiceRow> rows;
    for (int i = 0; i < int(sheets.size()); ++i) {
        const TLsObj *sheet = sheets[size_t(i)];
        if (!sheet || SheetKindEditor(sheet->LsTyp) != kGeneralSheetEditor)
            continue;
        // Counts the rows kept, not the sheets passed: the third row gives three blanks and 3, the
        // twelfth two blanks and 12.
        const QString number = QStringLiteral("    %1").arg(rows.size() + 1);
        rows.push_back({i, number.right(4), sheet->LsNam, sheet->LsBlk});
    }
    return rows;
}

} // namespace zq::calcsheets
