#pragma once
// The free form without a window: its blank sheet of the two types, the print area taken from a
// selection, the file name proposed for an export, and import and export of form files.
#include "FreeFormFile.h"

#include "foundation/LibList.h"
#include "foundation/SheetKinds.h"

#include <vector>

namespace zq {

class TSheet;

// Variant of the sheet kind whose layout and entries belong to the sheet itself; the other one
// (connected) shows a form of the design's free-form folder and owns only its links.
inline constexpr int kFreeFormStandard = 0x100;
constexpr bool IsStandardFreeForm(int lsTyp)
{
    return SheetKindVariant(lsTyp) == kFreeFormStandard;
}

// A form of the design's free-form folder as its editor works on it: the folder row's name and
// its document, which the row owns.
struct TFreeObj
{
    QString Name;
    TXMLTag *XML = nullptr;
};

// The blank single-sheet page a form is drawn on: 16 columns, 64 rows, nothing fixed. An
// editable form (standard type, folder form) can size and select rows and columns; a connected
// form is read-only.
void BuildFreeSheet(TSheet &work, const QString &name, bool editable);

// The print area of a selection: whole columns give the column range with whole rows (-1),
// whole rows the row range with whole columns, else the selected rectangle.
TGridRect FreeFormPrintArea(const std::vector<int> &wholeCols, const std::vector<int> &wholeRows,
                            const TGridRect &selection);
inline constexpr TGridRect kNoPrintArea{-1, -1, -1, -1};

// The export's proposed file name: characters a file name cannot hold in full-width form.
QString FreeFormExportName(const QString &formName);

// Reads a form file into Sheet. The file is read whole first, so a file that cannot be read
// leaves the sheet and its links as they were (EFileError names the file).
TFreeFormRead ImportFormFile(const QString &fileName, TSheet &sheet);

} // namespace zq
