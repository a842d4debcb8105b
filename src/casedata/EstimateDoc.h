#pragma once
// The estimate document: what the estimate readers make of an estimating system's files (an
// input-data-list workbook or a CSV export) under the two blocks "鏡ブロック" (the header) and
// "体系ブロック" (the breakdown as nested "体系" elements), read by the registration and by the
// design built from an estimate; and the project attributes taken from its header.
#include "foundation/XMLTag.h"

#include <QString>
#include <map>

namespace zq {

class TMemATW;

// Writes breakdown elements where their level belongs: levels 1-4 under the last element of
// the level above, levels 6 and over under the last level-4 element, directly under
// 体系ブロック when that level has none yet.
class TEstimateDocWriter
{
public:
    // Empties Doc and makes the two blocks.
    explicit TEstimateDocWriter(TXMLTag &doc);

    TXMLTag &Doc() { return m_doc; }
    TXMLNode *Header() const { return m_header; }
    // A header value, written only when not blank.
    void SetHeader(const QString &name, const QString &value);
    // A new 体系 element of Level (its レベル is the caller's to write).
    TXMLNode *AddItem(int level);
    // A child text written only when not blank.
    void Put(TXMLNode *node, const QString &name, const QString &value);
    // A condition element (Q条件, J条件) with its four children.
    void AddCondition(TXMLNode *item, const QString &tag, const QString &question,
                      const QString &answer);

private:
    TXMLTag &m_doc;
    TXMLNode *m_header = nullptr;
    TXMLNode *m_body = nullptr;
    std::map<int, TXMLNode *> m_last;
};

// 1 for ".csv", 2 for ".xls" and ".xlsx"; 0, after telling the user, for anything else.
int GetEstimateFileKind(const QString &fileName);

// Reads a CSV export in the first layout it is written in; tells the user when neither.
void ReadEstimateCSV(const QString &fileName, TXMLTag &doc);
// Each empties Doc, writes what it reads, and is true when all three header lines were seen.
bool ReadEstimateCSV1(const QString &fileName, TXMLTag &doc);
bool ReadEstimateCSV2(const QString &fileName, TXMLTag &doc);

// "YYYYMMDD" of a CSV date ("2024年4月1日", "2024/ 4/ 1", ...); empty when it is no date.
QString EstimateCsvDate(const QString &text);

// Appends a row to Rec and fills it from the header of Doc read from FileName.
void FillProjectAttributes(const QString &fileName, TXMLTag &doc, TMemATW &rec);

} // namespace zq
