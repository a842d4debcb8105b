#pragma once
// The automatic title of a divider page (中表紙): the number text and the sheet's name written
// into the cells the cover options name, in their alignment, size and style.
#include <QString>

namespace zq {
class TSheet;
struct TZQRegistry;
} // namespace zq

namespace zq::calcsheets {

// Nothing unless the options' automatic title is on. Number: the numbering text the table of
// contents hands (empty from the sheet's own load). Cells outside the sheet are not written.
void SetCoverTitle(TSheet &sheet, const TZQRegistry &options, const QString &sheetName,
                   const QString &number);

// The divider page's print area: from cell (1,1) as many columns and rows as fit the sheet's
// paper (A4 or A3, its orientation and zoom) inside the options' Excel margins. Hidden columns
// and rows take no room.
void ArrangeCoverPrintArea(TSheet &sheet, const TZQRegistry &options);

} // namespace zq::calcsheets
