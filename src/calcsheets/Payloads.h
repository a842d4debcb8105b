#pragma once
// The clipboard payloads of the formula sheets: the row-object payload "OBJITEM" that an
// embedded sheet or a drawing adds to its "LINE" when the formula editor copies it, the checked
// loading of a payload document from clipboard bytes, and the item payload's body lines, which
// carry the contents of embedded sheets and drawings instead of the copying design's keys.
#include "calcsheets/RowList.h"
#include "database/MyMem.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQTypes.h"

namespace zq {
struct TLsObj;
}

namespace zq::calcsheets {

class TSbtItem;

// A payload refused: the message says why; nothing was pasted.
class EPayloadError : public EZQError
{
public:
    EPayloadError();
};

// What a payload may hold, checked before its document is built.
inline constexpr qsizetype kMaxPayloadBytes = qsizetype(64) << 20; // as on the clipboard
inline constexpr qint64 kMaxPayloadXmlBytes = qint64(256) << 20;   // inflated
inline constexpr int kMaxPayloadElements = 1000000;

// Clipboard bytes (compressed container or plain XML) into Doc; EPayloadError for a payload
// too large, damaged or not XML.
void LoadPayload(const QByteArray &bytes, TXMLTag &doc);
// Body text of a payload into Doc; EPayloadError when it does not parse.
void LoadPayloadBody(const QString &text, TXMLTag &doc);

// The object's "OBJITEM" under Line, forced. Embedded sheet: its header, tree, sheet and row
// records and its variables and links; drawing: its print options and links; others nothing.
// The copying design's keys are written as 0.
void WriteObjItem(TObjItem &object, TXMLTag &xml, TXMLNode *line);
// The "OBJITEM" under Line into the object's existing record; its keys stay 0, so the next
// store makes new rows for it.
void ReadObjItem(TObjItem &object, const TXMLTag &xml, TXMLNode *line, bool caseSensitive);
// Whether a body line carries a pasted object's content.
bool HasObjItem(const TXMLTag &xml, TXMLNode *line);

// A payload body's "%blcalc" lines from Rows (keys 0, objects with their content), and every
// other line of the body with its keys cleared.
void WritePayloadLines(TXMLTag &body, const TRowList *rows);
// Clears the keys of the lines of a pasted body that carry no content of their own.
void ClearForeignKeys(TXMLTag &body);

// Every record of a buffer as a "DATA" element under Node, the key fields written as 0.
void WritePayloadRecords(TMyMem &mem, TXMLTag &xml, TXMLNode *node,
                         std::initializer_list<int> keys);
// Each "DATA" under Node appended to the buffer, its key fields set to 0.
void ReadPayloadRecords(TMyMem &mem, const TXMLTag &xml, TXMLNode *node,
                        std::initializer_list<int> keys);

// The item payload onto Node (TSbtList::WriteItemXML) with the body lines made from Rows; with
// no rows the body's lines keep what they hold, their keys cleared.
void WriteItemXML(TXMLTag &xml, TXMLNode *node, TSbtItem &item, const TLsObj *sheet,
                  const TRowList *rows);

} // namespace zq::calcsheets
