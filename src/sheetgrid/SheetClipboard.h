#pragma once
// Cells as clipboard text (tab-separated, rows ended by CR LF, as spreadsheet programs write
// and read it) and the whole-row and whole-column paste from the copy sheet.
#include "CellObj.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class TSheet;

// The MIME type of the grid's own copy: the same text, marking that the book's block sheet
// belongs to what the clipboard holds.
QString SheetCellsMimeType();

// Whether the current value of a cell may be changed by a paste or a clear: the value when its
// protection bit 0 is clear, the memo value when bit 1 is, and neither when it has a formula.
bool CurrentValueChangeable(const TSheet &sheet, const TCellObj &cell);
// What a cell gives the clipboard: "－" when its value entry is blocked, the display text of its
// current value when protection bit 0 is set, else the text of its current value.
QString ClipCellText(TSheet &sheet, int col, int row);

// Rows of fields as text: fields joined by tabs, rows by CR LF. A field holding a tab, a line
// break or a leading double quote is quoted with its quotes doubled, so that it comes back
// whole.
QString JoinClipText(const std::vector<QStringList> &rows);
// Text back into rows of fields. One line break ending the text ends the last row (it does not
// start an empty one); a field quoted as JoinClipText writes it is unquoted.
std::vector<QStringList> SplitClipText(const QString &text);
// A field pasted into a numeric cell as the plain number it shows: currency signs ("¥", "$",
// "円" ...), thousands separators and blanks removed, a per cent sign divided by 100, brackets
// around it (accounting) made a minus; full-width forms read as half-width. Empty when the
// field is no number.
QString PastedNumberText(const QString &field);

// The text cut to Length characters (a character beyond the basic plane counts once); Length 0
// or less leaves it whole.
QString CutToChars(const QString &text, int length);

// Automatic recalculation of a sheet off for the life of the guard, put back on every exit.
class TCalcPause
{
public:
    explicit TCalcPause(TSheet &sheet);
    ~TCalcPause();
    TCalcPause(const TCalcPause &) = delete;
    TCalcPause &operator=(const TCalcPause &) = delete;

private:
    TSheet &m_sheet;
    uint8_t m_old;
};

// Whole-row and whole-column paste from the copy sheet into Target at Row (Col), with the
// book's cut flag deciding whether the copied lines leave their source sheet. A paste between
// sheets of kinds that do not take each other's lines does nothing. Automatic recalculation of
// the target is off while it runs and put back on every exit. Returns the number of lines
// pasted.
int PasteCopiedRows(TSheet &target, int row);
int PasteCopiedCols(TSheet &target, int col);
// Whether rows copied from a sheet of SourceKind may go into a sheet of TargetKind, and whether
// that is a paste across kinds (pasted rows the editor refuses are removed again).
bool RowsPasteBetween(int sourceKind, int targetKind, bool &crossKind);

} // namespace zq
