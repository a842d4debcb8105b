#pragma once
// The in-memory header of one sheet of a work-breakdown node (one sheet-list row).
#include <QString>

namespace zq {

struct TLsObj {
    qint32 LsNo = 0;
    qint32 LsOrder = -1;
    qint32 LsTyp = 0;  // sheet kind
    qint16 LsLCf = 0;  // 0: the sheet may not use the multi-column layouts
    quint8 LsMrk = 4;  // bit 1 office change, bit 2 contractor change, bit 4 blank mark
    quint8 LsISlt = 0;
    quint8 LsWSlt = 0;
    quint8 LsDone = 1;
    bool LsKosn = false;
    bool LsLock = false;
    QString LsNam;
    QString LsBlk;
    bool LsUserLDef = false;
    QString LsUserLNam;
    quint8 LsLinkBlank = 0;
};

} // namespace zq
