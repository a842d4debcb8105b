#pragma once
// The "LINE" elements of the formula editor's clipboard payload: under the root one per part of
// the copied range, attribute "TYPE" 2 with the part's text or 3 to 7 for an object, which
// carries its figure record and the sheet's own data of the row.
#include "foundation/XMLTag.h"

#include <vector>

namespace zq::calcsheets {

// Appends a "LINE" of that type under the root.
TXMLNode *AddPayloadLine(TXMLTag &doc, int type);
// Line breaks written as CR LF.
void SetPayloadText(TXMLTag &doc, TXMLNode *line, const QString &text);
std::vector<TXMLNode *> PayloadLines(const TXMLTag &doc);
int PayloadLineType(const TXMLTag &doc, TXMLNode *line);
// Every line feed read back as CR LF.
QString PayloadLineText(const TXMLTag &doc, TXMLNode *line);
bool HasOleFigure(const TXMLTag &doc, TXMLNode *line);

} // namespace zq::calcsheets
