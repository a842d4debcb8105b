#pragma once
// The standard construction-volume list (標準施工量一覧表): the 工種, 種別 and 細別 items of one
// work class of the work-breakdown master valid for the design, each 細別 with its standard volume
// from the user master TANKAMST (keyed by system class and the three items' codes). The master is
// shared by every design and user, so a save writes only the values changed since they were read.
#include "foundation/ZQTypes.h"

#include <QString>
#include <vector>

namespace zq {

class TDbZQ;

namespace summaries {

struct TTnkRow
{
    int Level = 0; // 2 工種, 3 種別, 4 細別
    qint32 TreeNo = 0;
    QString Name, Unit;
    // MSYOCODE of the 工種, the 種別 and the 細別 above or at the row.
    QString KosyCode, SyubCode, Code;
    QString Value;  // the 標準施工量 as the sheet shows it
    QString Loaded; // as read from the master
    bool Editable() const { return Level == 4 && TreeNo != 0; }
};

// A work class of the master for the chooser (工事区分選択).
struct TTnkClass
{
    qint32 SeqNo = 0;
    QString JigoName; // the 事業区分 above it, on the first class of each only
    QString KubnName, KubnCode;
};

class TTnkList
{
public:
    // The design's own work class (KOJIKUBN) and system class.
    void Start(TDbZQ &db);
    // The rows of WorkClass; empty when its code is not in the master.
    void Load(TDbZQ &db, const QString &workClass);
    // Writes the changed 細別 values into TANKAMST in one transaction (appending a missing
    // record); the rows then count as read. The number of records written.
    int Save(TDbZQ &db);
    // Sets every 細別 value to 0 (not saved).
    void Clear();
    // Takes a value typed into the 細別 row Row (full-width digits and commas allowed; blank is 0);
    // a text that reads as no number raises the message and leaves the value as it was.
    void SetValue(int row, const QString &typed);
    bool Changed() const;

    QString WorkClass;
    QString ClassName; // MSYONAME of the work class; empty when it is not in the master
    qint16 SystemKubn = 0;
    std::vector<TTnkRow> Rows;
};

std::vector<TTnkClass> LoadTnkClasses(TDbZQ &db);

} // namespace summaries
} // namespace zq
