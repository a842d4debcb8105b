#pragma once
// The work-section management summary written into a workbook: A4 landscape at zoom 60, the
// title rows repeated on every page and frozen above C5, two rows per summary row (its
// quantities, then its amounts truncated to whole units) with the total and remainder as
// formulas, each amount row of a parent the sum of its children's, and the grand total.
#include <QString>

namespace zq {

class IXlsProgress;
class TSheet;
class TXlsBook;
struct TLsObj;

namespace summaries {

class TSumKModel;

// Writes Model, as Work shows it (palette, widths), as a new sheet SheetName at the end of
// Book. False when Progress is aborted.
bool WriteSumKBook(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                   const TSumKModel &model, TSheet &work, IXlsProgress &progress);

} // namespace summaries
} // namespace zq
