#pragma once
// Free-form files: a free form's sheet, cell links and name in the tag-text line form, CP932
// with CR LF. A ".zqf" file holds the cell data, a ".zqp" file the layout and attributes only.
#include "foundation/XMLTag.h"

#include <QString>
#include <QStringList>

namespace zq {

class TCellObj;
class TLnkCellList;
class TSheet;

// The text of a form file for Sheet's layout and links under FormName; "%celldata" only
// WithData. Line breaks inside link fields, and inside a cell entry whose later line would read
// as a tag line, are written as "[$D$A]".
QString FreeFormText(TSheet &sheet, const QString &formName, bool withData);
// Writes FreeFormText to the file, replacing it only once complete; raises EFileError.
void SaveFreeFormFile(const QString &fileName, TSheet &sheet, const QString &formName,
                      bool withData);

// Parses the text of a form file (lines ended by CR LF, CR or LF) into Tree.
void ParseFreeFormText(const QString &text, TXMLTag &tree);
// Reads and parses a form file; raises EFileError naming the file, leaving Tree as it was, also
// for a file that holds none of a form's sections.
void LoadFreeFormFile(const QString &fileName, TXMLTag &tree);
// Whether a parsed text holds any section of a form file.
bool IsFreeFormTree(const TXMLTag &tree);

// "%frnam" and "%frmem" of the "%blfrfl" section; empty without them.
QString FreeFormName(const TXMLTag &tree);
QString FreeFormMemo(const TXMLTag &tree);

struct TFreeFormRead
{
    QString FormName;
    // Positions of the links that lie outside the sheet: kept without a cell.
    QStringList OutsideLinks;
};

// Writes Sheet's layout blocks and links into Xml in place of those it held, link fields with
// line breaks escaped as in the files.
void WriteFreeFormSheet(TSheet &sheet, TXMLTag &xml, bool withData);
// The layout sections of a parsed form that are present (automatic recalculation off while
// reading), and the links of its "%blcln" section in place of Sheet's; the positions of the
// links kept without a cell are answered.
void ReadFreeFormLayout(const TXMLTag &tree, TSheet &sheet);
QStringList ReadFreeFormLinks(const TXMLTag &tree, TSheet &sheet);

// Applies a parsed form to Sheet: the layout sections present (a form without "%celldata"
// keeps the entries), then the sheet's links replaced by the form's. The sheet never grows.
TFreeFormRead ReadFreeForm(const TXMLTag &tree, TSheet &sheet);

// The cell a link position such as "C-12" names inside Sheet; nil outside it or unreadable.
TCellObj *FreeFormCell(TSheet &sheet, const QString &position);
// Sheet's links become copies of Stored, each on the cell its position names; a link whose
// position lies outside the sheet is kept without a cell (the sheet never grows). Answers the
// positions of those.
QStringList AttachFreeFormLinks(const TLnkCellList &stored, TSheet &sheet);
// Target becomes Sheet's links without cells: a link on a cell takes the cell's trimmed text
// and position, one without a cell keeps what it held.
void StoreFreeFormLinks(TSheet &sheet, TLnkCellList &target);

// The extension a name typed without one takes from the file type chosen in the dialog (1:
// ".zqf", else ".zqp").
QString FreeFormFileName(const QString &name, int filterIndex);

} // namespace zq
