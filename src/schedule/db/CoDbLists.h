#pragma once
// The rows of the schedule's reference databases in memory: registered plans and their period
// rows, past cases and their rows, standard daily work quantities with the query cache of an
// open editor, the files to compact when the editor closes, the task paths of the open design
// and the matches of the case assist, with their look-ups and orders.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace zq {

class TDbFld;
class TDbMDB;
class TMdbDatabase;
class TSlObj;

// Table names, program constants of the statements.
inline const QString kTPlanList = QStringLiteral("tPlanList");
inline const QString kTPlanData = QStringLiteral("tPlanData");
inline const QString kTCaseList = QStringLiteral("tCaseList");
inline const QString kTCaseData = QStringLiteral("tCaseData");
inline const QString kTNichiSagyou = QStringLiteral("tNichiSagyou");

// One registered plan.
struct TtPLItem
{
    qint32 dNo = 0;
    QString cSYMD, cEYMD, cJigoKubn, cKojiKubn, cTAbKubn, cName, cNYMD, cUYMD;
    bool Live = true; // false once the plan is deleted from the database
};

class TtPLList : public TFindOrderList<TtPLItem>
{
public:
    TtPLItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TtPLItem>::AddNew;
    static void ReadRow(TDbFld &fields, TtPLItem &item, bool datesOnly);
    // The row of a dynaset in Edit or AddNew: the first registration date kept (today for a
    // new row), the update date today.
    static void WriteRow(TDbFld &fields, TtPLItem &item, bool isNew);
};

// One period row of a plan (or, with the original names, of a case).
struct TtPDItem
{
    qint32 dNo = 0, dSeq = 0;
    QString cMyNameJ, cMyNameK, cMyNameL, cMyNameM;
    qint32 dMySeq = 0, dMyDtNo = 0;
    QString cLnkNameJ, cLnkNameK, cLnkNameL, cLnkNameM;
    qint32 dLnkSeq = 0, dLnkDtNo = 0, dPTop = 0, dPKbm = 0, dPDay = 0;
    QString cNYMD, cUYMD;
};

class TtPDList : public TFindOrderList<TtPDItem>
{
public:
    TtPDItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TtPDItem>::AddNew;
    static void ReadRow(TDbFld &fields, TtPDItem &item);
    static void WriteRow(TDbFld &fields, TtPDItem &item, bool isNew);
    // The row with the four names of the key's own path (or, with LinkSide, of its
    // predecessor's path); nullptr when none.
    TtPDItem *FindByPath(const TtPDItem &key, bool linkSide);
};

struct TtCLItem;
struct TtCDItem;
struct TtTRItem;

// One match between a task of the design and a row of a case.
struct TtRJItem
{
    TtCLItem *Case = nullptr;
    TtCDItem *Row = nullptr;
    TtTRItem *Task = nullptr;
    Extended SimNameJ = 0, SimNameK = 0, SimNameL = 0, SimNameM = 0; // percent
    Extended SimSeq = 0;
};
using TtRJList = TListObject<TtRJItem>;

struct TtCDItem : TtPDItem
{
    QString cMyOrgNameJ, cMyOrgNameK, cMyOrgNameL, cMyOrgNameM;
    QString cLnkOrgNameJ, cLnkOrgNameK, cLnkOrgNameL, cLnkOrgNameM;
    // The matches in which this row is matched on the predecessor side.
    std::unique_ptr<TtRJList> Matches = std::make_unique<TtRJList>();
    bool MatchedOwn = false;
    bool MatchedLink = false;
};

class TtCDList : public TFindOrderList<TtCDItem>
{
public:
    TtCDItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TtCDItem>::AddNew;
    static void ReadRow(TDbFld &fields, TtCDItem &item);
};

// One past work.
struct TtCLItem
{
    qint32 dNo = 0;
    QString cSYMD, cEYMD, cSbkCd, cJigoKubn, cKojiKubn, cTAbKubn, cName, cTisaki;
    Extended dKojiKingaku = 0;
    QString cNYMD, cUYMD;
    int MatchCount = 0;     // its rows matched by a task of the design
    int LinkMatchCount = 0; // its rows matched on the predecessor side
    Extended SimJigo = 0, SimKoji = 0, SimTAb = 0, SimTisaki = 0, SimAmount = 0, SimMonth = 0;
    bool Eligible = true;
    std::unique_ptr<TtCDList> Rows = std::make_unique<TtCDList>();
};

class TtCLList : public TFindOrderList<TtCLItem>
{
public:
    TtCLItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TtCLItem>::AddNew;
    static void ReadRow(TDbFld &fields, TtCLItem &item, bool datesOnly);
    // Most similar first: business, work and period-judgement category, match rate, matches
    // on the predecessor side, month, amount, place, then the later update.
    void SortBySimilarity();
};

// Matched rows of a case in percent, rounded to tens, at most 100; 0 for a case without rows.
int CaseMatchPercent(const TtCLItem &item);
// Best first: the names from level 4 up, the occurrence, then the match's case.
void SortMatches(std::vector<TtRJItem *> &matches);

// One standard daily work quantity.
struct TtNSItem
{
    QString cBugaCd, cSymd, vJyoken;
    Extended dSagyouRyou = 0;
    QString cNymd, cYymd;
};

class TtNSList : public TFindOrderList<TtNSItem>
{
public:
    TtNSItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TtNSItem>::AddNew;
    static void ReadRow(TDbFld &fields, TtNSItem &item);
};

// The rows of one query on the daily work quantities.
struct TMDbCacheItem
{
    QString Key; // digest of the statement and its values
    std::unique_ptr<TtNSList> Rows = std::make_unique<TtNSList>();
};

// The queries of one editor on "SekouNichi.mdb", emptied when the file is exchanged.
class TMDbCacheList : public TFindOrderList<TMDbCacheItem>
{
public:
    // True, and the cache emptied, when the file's age differs from the one remembered.
    bool CheckFile(const QString &fileName);
    TMDbCacheItem *Find(const QString &key);
    // The rows of the statement with its values: from the cache, else read as a snapshot
    // and kept.
    const TtNSList &Query(TDbMDB &mdb, TMdbDatabase &db, const QString &sql,
                          const QVariantList &binds);
    double FileAge = 0;
};

// The daily work quantities of a productivity code valid on a date key (ToMasterYmd form).
const TtNSList &StandardDailyWork(TMDbCacheList &cache, TDbMDB &mdb, TMdbDatabase &db,
                                  const QString &productivityCode, const QString &dateKey);

// A database file changed while the editor is open, to be compacted when it closes.
struct TMDbFileItem
{
    QString FileName;
    QString Connect;
};

class TMDbFileList : public TFindOrderList<TMDbFileItem>
{
public:
    TMDbFileItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TMDbFileItem>::AddNew;
    TMDbFileItem *Find(const QString &fileName);
    // Adds the file once (Find, then the new entry at its place).
    void Remember(const QString &fileName, const QString &connect);
    // Queues every file for compaction and compacts them.
    void CompactAll(TDbMDB &mdb);
};

struct TCoXlsTask;

// A task path of the design.
struct TtTRItem
{
    qint32 No = 0;
    QString NameJ, NameK, NameL, NameM;
    qint32 Seq = 0;              // occurrence of the path among the design's tasks
    std::vector<TSlObj *> Tasks; // the task rows with this path, not owned
    std::unique_ptr<TtRJList> Matches = std::make_unique<TtRJList>();
    TCoXlsTask *Element = nullptr; // the imported values of a workbook task, not owned
};

class TtTRList : public TFindOrderList<TtTRItem>
{
public:
    TtTRItem *AddNew(bool append) { return NewItem(append); }
    using TListObject<TtTRItem>::AddNew;
    TtTRItem *FindByPath(const TtTRItem &key);
    TtTRItem *FindByPathSeq(const TtTRItem &key);
    void Sort();
};

// A date text as "YYYYMMDD"; today for an empty text or one that is no date.
QString TodayText(const QString &dateText);
// "%s日"; empty for an empty text.
QString DayCountText(const QString &text);
// The month of a date text "YYYY/MM/DD"; 0 when it is no date.
int MonthOfDateText(const QString &text);
// Whether a non-work day of that name is ignored by the day counting: never.
bool IsHolidayExempt(const QString &name);

} // namespace zq
