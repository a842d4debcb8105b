#pragma once
// The heading values of a sheet's settings document: the page heading, and the subtitle and
// 規格 (KIKA) lines, which are stored only while they differ from the tree node's own.
#include "foundation/LibCSV.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zq {

class TXMLTag;
class TXMLNode;
struct TTrObj;

struct TTpna
{
    QString Text;
    uint8_t Flag = 0;
};

void ReadTpna(TTpna &tpna, const TXMLTag &document);
void WriteTpna(const TTpna &tpna, TXMLTag &document);

void GetHeadSabt(const TTrObj *treeObj, const TXMLTag &document, TXMLNode *node, QString &text);
void SetHeadSabt(const TTrObj *treeObj, TXMLTag &document, TXMLNode *node, const QString &text);
// The 規格 (KIKA) lines; the list stays valid until the next call of these routines.
const TCSVList &GetHeadKika(const TTrObj *treeObj, const TXMLTag &document, TXMLNode *node);
void SetHeadKika(const TTrObj *treeObj, TXMLTag &document, TXMLNode *node,
                 const QStringList &lines);
void LinesToText(const QStringList &lines, QString &text);

} // namespace zq
