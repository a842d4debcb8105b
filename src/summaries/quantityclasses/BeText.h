#pragma once
// The attached-sheet text (別紙): one sheet's layout and cells as "key[subscript]=value" lines in
// an attribute and a data section, blocks "%sheet=n" ... "/%sheet" around them; written from and
// read into the sheet model, the kind fix-ups of the designer, and the sheet it starts with.
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class TSheet;

// The designer's starting sheet, and the most rows and columns a text may give a sheet.
inline constexpr int kAttachStartCols = 16;
inline constexpr int kAttachStartRows = 64;
inline constexpr int kAttachMaxLines = 255;
// Palette entries of the two back colours the text carries ("3" and "5").
inline constexpr int kAttachFixedRowColor = 45;
inline constexpr int kAttachGreenColor = 46;

// Appends the lines of Sheet from "%sheetattr" to "/%sheetdata".
void WriteAttachSheetText(TSheet &sheet, QStringList &lines);
// Applies the lines of one block (without its marker lines) to Sheet, in line order. A line
// whose subscript is no number is skipped and added to Skipped (when given); a column or row
// count beyond the sheet's limits raises EZQError naming the key.
void ReadAttachSheetText(TSheet &sheet, const QStringList &lines, QStringList *skipped = nullptr);

// The blocks 0, 1, ... of a stored text, each without its marker lines: a block that is never
// closed ends at the end of the text; the reading stops at a missing or empty block.
std::vector<QStringList> AttachSheetBlocks(const QString &text);
// Every block of Text applied to Sheet; the lines skipped.
QStringList LoadAttachSheetText(TSheet &sheet, const QString &text);
// The stored text of Sheet: block 0 alone, CR LF after every line.
QString AttachSheetContent(TSheet &sheet);

// The options of a freshly started attached sheet.
void StartAttachSheet(TSheet &sheet);
// The fix-ups by kind code after loading ("010-00030", "010-10040", "010-20010").
void AdjustKindLayout(TSheet &sheet, const QString &kind);

// A number read from a value: only "+", "-", "." and the digits count; 0 when no number.
double TolerantNumber(const QString &value);

} // namespace zq
