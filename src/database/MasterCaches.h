#pragma once
// The process-wide caches of query answers over the productivity standards and the estimating
// names: records in ascending byte order of their key, the digest of the query that read them.
// A record whose query found nothing stays with its no-data mark, so the question is not asked
// again while the design stays open; a record whose reading failed is never kept.
#include "database/MasterRecord.h"
#include "database/MasterTables.h"
#include "foundation/Cp932.h"
#include "foundation/LibList.h"

#include <QString>
#include <functional>

namespace zq {

class TDbTblTool;
class TMyQry;

// A list of keyed records that remembers where its last search ended.
template <class Rec> class TKeyedList : public TListObject<Rec>
{
public:
    Rec *Find(const QString &key)
    {
        LastIndex = -1;
        LastCompare = 0;
        const int i = this->BinarySearch(key, [this](const auto &l, int index, const QString &k) {
            const int c = Cp932Compare(l.GetItem(index)->Key, k);
            LastIndex = index;
            LastCompare = c;
            return c;
        });
        return i >= 0 ? this->GetItem(i) : nullptr;
    }
    // A new record (no-data mark set), appended, or inserted where the last search ended.
    Rec *NewItem(bool append)
    {
        const bool outside = LastIndex < 0 || LastIndex >= this->Count();
        return AddAt(*this, std::make_unique<Rec>(), append || outside,
                     LastCompare < 0 ? LastIndex + 1 : LastIndex);
    }
    // Removes one record.
    void Remove(const Rec *rec)
    {
        for (int i = 0; i < this->Count(); ++i)
            if (this->GetItem(i) == rec) {
                this->Delete(i);
                return;
            }
    }

    int LastIndex = -1;
    int LastCompare = 0;
};

// A cached answer: the first row the query gave, its key and the no-data mark.
class TKeyedRecord : public TFieldRecord
{
public:
    using TFieldRecord::TFieldRecord;
    QString Key;
    quint8 NoData = 1;
};

// Detail rows of a productivity standard.
template <const TTableDef &(*DefOf)()> class TDetailRecord : public TFieldRecord
{
public:
    TDetailRecord()
        : TFieldRecord(DefOf())
    {
    }
};
using TRecMBJ = TDetailRecord<TableDefMBJ>;
using TRecMBK = TDetailRecord<TableDefMBK>;
using TRecMBT = TDetailRecord<TableDefMBT>;
using TRecMBH = TDetailRecord<TableDefMBH>;
using TLstMBJ = TListObject<TRecMBJ>;
using TLstMBK = TListObject<TRecMBK>;
using TLstMBT = TListObject<TRecMBT>;
using TLstMBH = TListObject<TRecMBH>;

// A productivity standard's head row with its detail lists.
class TRecMBA : public TKeyedRecord
{
public:
    TRecMBA()
        : TKeyedRecord(TableDefMBA())
    {
    }
    TLstMBJ Conditions;
    TLstMBK Components;
    TLstMBT Constants;
    TLstMBH Children;
    // True once the detail lists were read completely.
    bool DetailsLoaded = false;
};

class TRecMME : public TKeyedRecord
{
public:
    TRecMME()
        : TKeyedRecord(TableDefMME())
    {
    }
};

// Reads a query's first row into a new record of the cache unless the cache already answers
// the query; Details, when given, completes a record that has a row. A failure on the way
// leaves nothing in the cache.
template <class Rec, class Tbl>
Rec *FetchCached(TKeyedList<Rec> &cache, TMyQry &query,
                 const std::function<void(Rec &)> &details = {});

class TLstMBA : public TKeyedList<TRecMBA>
{
public:
    // Copies the current M_BUGAKANRI row of Table (or of the query bound to it) into Record.
    static void ReadItem(TMyTbl &table, TRecMBA &record);
    // The standard a query selects, head row only (cached).
    TRecMBA *FetchHead(TMyQry &query);
    // The standard a query selects, with its detail lists read through Tool (cached).
    TRecMBA *FetchWithDetails(TMyQry &query, TDbTblTool &tool);
};

class TLstMME : public TKeyedList<TRecMME>
{
public:
    static void ReadItem(TMyTbl &table, TRecMME &record);
    TRecMME *Fetch(TMyQry &query);
};

// The process's caches: versions of standards valid on a date, standards with their details,
// and estimating names.
TLstMBA &MBAVersionCache();
TLstMBA &MBADetailCache();
TLstMME &MMECache();
// Field numbers of M_MEISYO that the name look-ups read.
enum TMmeField {
    mmeCCD = 2,
    mmeVNAME = 8,
    mmeVKIKAKU,
    mmeVTANI,
    mmeCYOBI2 = 31,
    mmeCHOSEIFLG = 50
};
// The names-master record of Code valid at Date (master key form) for the system group and
// municipality, through the process's names cache (a look-up without an answer is cached as
// absent); nullptr for none.
const TRecMME *FindNameRecord(TDbTblTool &tool, qint16 systemGroup, const QString &jichitaiCode,
                              const QString &code, const QString &date);
// Empties the three caches (when a design is closed).
void ClearMasterCaches();

// Every blank and "*" of a date text as "0".
QString NormaliseDateText(const QString &text);
// The fiscal year (from April) of a "YYYYMMDD" text, four digits; "0000" for an empty text.
QString FiscalYearText(const QString &date);
// The suffix of a standard's detail tables: fiscal year of its start date and a kind digit.
QString DetailTableSuffix(const QString &code, const QString &standardClass,
                          const QString &startDate);
// Fills the four detail lists of Record from its detail tables (the suffixed ones when they
// exist, else the bare ones). On failure the lists are emptied again and the error passes on.
void LoadMBADetails(TDbTblTool &tool, TRecMBA &record);
// Text trimmed; empty when that is "無".
QString NoneToEmpty(const QString &text);

// Field numbers used by the loaders.
enum TMbaField {
    mbaSYSTEMKUBN,
    mbaJICHITAICODE,
    mbaBUGAKARICODE,
    mbaMODULECODE,
    mbaSTARTYMD,
    mbaQUITYMD,
    mbaBUGAKARITANI = 8,
    mbaTANIATARINUM,
    mbaBUGAKARIKUBN = 11,
    mbaMSPWRKID
};
// Field numbers of a condition row (M_BUGAJ).
enum TMbjField {
    mbjQUESTIONNO = 5,
    mbjQUESTIONNAME,
    mbjQUESTIONKIND,
    mbjINPUTMETHOD,
    mbjQUESTIONJYOKEN,
    mbjHISSUSENTAKU,
    mbjANSWERNO,
    mbjANSWERNAME,
    mbjTANI,
    mbjANSWERJYOKEN,
    mbjSEKOUTANKACODE,
    mbjANSWERNUM,
    mbjSTANDARDVALUE,
    mbjMINVALUE,
    mbjMAXVALUE
};

} // namespace zq
