#pragma once
// The "line" elements of an item's body block "%blcalc" (and "%blcalc_old"): their kind and
// what each kind writes, shared by the store and the item payload.
#include "calcsheets/CalcItem.h"
#include "calcsheets/RowList.h"
#include "foundation/XMLTag.h"

namespace zq::calcsheets {

inline const QString kCalcBlock = QStringLiteral("%blcalc");
inline const QString kOldCalcBlock = QStringLiteral("%blcalc_old");
inline const QString kLine = QStringLiteral("line");

// The kind of a stored line: its "%typ" word, else formula text when it has "%txt"; 0 (to be
// skipped) otherwise.
int LineKind(const TXMLTag &xml, TXMLNode *line);
// The lines of a block, in order.
std::vector<TXMLNode *> BlockLines(const TXMLTag &xml, TXMLNode *block);

// A formula row: "%txt", and "%dsp" only when there are display lines.
TXMLNode *AddFormulaLine(TXMLTag &xml, TXMLNode *block, const TRowItem &row);
// An embedded sheet's line after its number: "%cln", "%typ".
void WriteSheetLineTail(TXMLTag &xml, TXMLNode *line, qint32 sumListNo);
// A drawing's line after its links: "%fig" (FigNo), "%ffr", "%fhd", "%fnm" (when not blank),
// "%typ".
void WriteDrawingLineTail(TXMLTag &xml, TXMLNode *line, int kind, const TFigrObj &figure,
                          qint32 figNo);
TXMLNode *AddPageBreakLine(TXMLTag &xml, TXMLNode *block);
// A figure's style tags under Node: "%ffr", "%fhd" and "%fnm" (when not blank); reading takes the
// frame and head flags as on when absent.
void WriteFigureTags(TXMLTag &xml, TXMLNode *node, const TFigrObj &figure);
void ReadFigureTags(const TXMLTag &xml, TXMLNode *node, TFigrObj &figure);

} // namespace zq::calcsheets
