#pragma once
// The blocks that tie an embedded sheet or a drawing to the formula sheet: the "%blcln" block
// of an embedded sheet's document (the variables it used and its links), the "%xlvar" links of
// a drawing, the figure record of a drawing's content, and the sheet header built from an
// embedded sheet's row.
#include "calcsheets/CalcItem.h"
#include "foundation/XMLTag.h"

#include <optional>

namespace zq {
class TDbTblTool;
class TObjectContainer;
} // namespace zq

namespace zq::calcsheets {

// "%cllvar" into the item's variables used and the link elements into its links (both
// replaced). Node is the "%blcln" block; nothing is read from a null node.
void ReadCalcBlock(TCalcItem &item, const TXMLTag &xml, TXMLNode *node, bool caseSensitive);
// Only the link elements, appended to Links: "%claval" .. "%cldval" give kinds 1 to 4, "%clval"
// kind 5; no link has a cell.
void ReadCalcLinks(TLnkCellList &links, const TXMLTag &xml, TXMLNode *node);
// Appends the variables used, then the links, under Node.
void WriteCalcBlock(const TCalcItem &item, TXMLTag &xml, TXMLNode *node);

// The "%xlvar" entries under Node into the figure's links (replaced; kind 5, no cell).
void ReadFigureLinks(TFigrObj &figure, const TXMLTag &xml, TXMLNode *node);
// Appends one "%xlvar" per link under Node.
void WriteFigureLinks(const TFigrObj &figure, TXMLTag &xml, TXMLNode *node);

// The header of an embedded sheet from the item's sheet row.
void SetLsObjFromSheetRow(TCalcItem &item, TLsObj &sheet);
// A new embedded sheet of Kind in the sheet numbered TreeNo: its sheet row with the defaults of a
// new sheet (no number yet, the kind's name and default rounding), and its header from it.
void InitEmbeddedSheetRow(int kind, TCalcItem &calc, qint32 treeNo);
// The rounding the design's list table keeps for the kind's code (a live LISTDAT entry's
// MARUME), none when it keeps no entry.
std::optional<QString> StoredListRounding(TDbTblTool &tool, int kind);
// That rounding text read into the rounding record of the item's sheet and written back as its
// sheet row's SUMLISTMARUME in place of the default.
void ApplyListRounding(TCalcItem &calc, const QString &text);

// The figure record of a drawing: "OLETYPE", "OLEBIN" and "OLEINFO" under Element. Writing
// leaves an empty container without "OLEBIN"; reading loads the content and applies the record
// so that the values read stay.
void WriteOleFigure(TXMLTag &xml, TXMLNode *element, TObjectContainer &container);
void ReadOleFigure(const TXMLTag &xml, TXMLNode *element, TObjectContainer &container);

} // namespace zq::calcsheets
