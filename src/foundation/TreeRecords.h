#pragma once
// In-memory records of the work-breakdown tree: one sheet of a node (a sheet-list row) and
// one node (a tree row) with the node's sheets and settings document.
#include "foundation/LibList.h"
#include "foundation/XMLTag.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace zq {

struct TLsObj
{
    qint32 LsNo = 0;
    qint16 LsCon = 0; // CONNECTFLAG
    qint32 LsOrder = -1;
    qint32 LsTyp = 0; // sheet kind
    qint16 LsLCf = 0; // 0: the sheet may not use the multi-column layouts
    quint8 LsMrk = 4; // bit 1 office change, bit 2 contractor change, bit 4 blank mark
    quint8 LsISlt = 0;
    quint8 LsWSlt = 0;
    quint8 LsDone = 1;
    bool LsKosn = false;
    bool LsLock = false;
    QString LsNam;
    QString LsBlk;
    bool LsUserLDef = false; // the page heading's switch
    QString LsUserLNam;      // the page heading
    quint8 LsLinkBlank = 0;
    QString LsSybt;        // variant name
    bool LsTnkMrk = false; // unit-price sheet with a linked figure row
};

// Aggregation part of a tree node: kind, flag and code.
struct TFTrDruvoItem
{
    quint8 Kind = 0;
    quint8 Flag = 0;
    QString Code;
    bool operator==(const TFTrDruvoItem &) const = default;
};

using TLsObjOwnList = TListObject<TLsObj>;

struct TTrObj
{
    qint16 TrGyomu = 0;
    qint32 TrNo = 0;
    qint16 TrLvl = 0;
    qint32 TrPNo = 0;
    qint32 TrOrder = -1;
    qint32 TrGrp = 0;
    quint8 TrMrk = 4;
    quint8 TrISlt = 0;
    quint8 TrWSlt = 0; // output-selection check state: 0 off, 1 on, 2 partly
    quint8 TrNew = 0;
    quint8 TrTotal = 0;
    quint8 TrHonFutai = 0;
    bool TrLock = false;
    bool TrDaikaMrk = false;
    bool TrExpd = false;
    bool TrVisb = true;
    std::unique_ptr<TLsObjOwnList> LsList; // owned; may be absent
    QString TrCode;
    QString TrKanri;
    QString TrNam;
    QString TrKika;
    QString TrTani;
    bool TrSryInp = true;
    qint16 TrStd = 0;
    qint16 TrSpc = 0;
    bool TrSekMrk = false;
    TFTrDruvoItem TrSyukei;
    std::unique_ptr<TXMLTag> TrXml; // owned; may be absent
    quint8 CalcMark = 0;            // 1: a recalculation run still owes the node its tree pass
};

// A node record of Level: tree number 0, order -1, incomplete mark, no texts, an empty sheet
// list and an empty document.
std::unique_ptr<TTrObj> NewTrObj(qint16 level);
// A new sheet entry of Kind appended to the node's sheet list (made when the node has none):
// the kind's name and caption, the blank mark except for front matter and summaries, order 0
// for the first entry, else one above the entry before it. nullptr, and nothing appended, for a
// kind the sheet-kind table lacks.
TLsObj *AddLsObj(TTrObj &node, int kind);
// The stored codes of the tally classes and of the temporary-works items, by index.
const QStringList &TallyClassCodes();
const QStringList &TemporaryWorksCodes();
// Fills the tally part from a master item's codes: the positions of TallyClass in "00"-"03" and
// of TemporaryWorks in the temporary-works codes (0 when absent), and the main work type.
void ParseTallyClasses(const QString &tallyClass, const QString &temporaryWorks,
                       const QString &mainWorkType, TFTrDruvoItem &part);

} // namespace zq
