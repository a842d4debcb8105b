#pragma once
// The case store of earlier designs: departments, their jobs, each job's level-4 work items,
// the unit-price breakdown sheets under an item and their rows. Five fixed tables of the main
// database, their in-memory records, the owning lists that load and sort them, the link lists
// over the same records, and the row readers and writers.
#include "casedata/CaseConditions.h"
#include "database/DbTblTool.h"
#include "database/MyTbl.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

// ---- tables

class TTblJBM : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override;
};
class TTblJGM : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override;
};
class TTblJTR : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override;
};
class TTblJSL : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override;
};
class TTblJTL : public TMyTbl
{
public:
    using TMyTbl::TMyTbl;

protected:
    void DeclareTable() override;
};

// The table of class T from Tool, created with its indexes when the database has none yet,
// opened. Give it back with ReleaseTable.
template <class T> T *TakeCaseTable(TDbTblTool &tool)
{
    T *t = tool.GetTable<T>(std::nullopt, false);
    try {
        if (t->IndexInDatabase() < 0)
            t->CreateTable();
        t->Open();
    } catch (...) {
        tool.ReleaseTable(t);
        throw;
    }
    return t;
}
// Creates whichever of the five tables the database lacks.
void EnsureCaseTables(TMyDb &db);

// ---- lists

// Record states.
enum : quint8 { jsLoaded = 0, jsAdded = 1, jsChanged = 2, jsDeleted = 3 };

// A sorted list of records that remembers where its last search ended, so that a new record
// goes where that search would have found it. An owning list frees its records; a link list
// (Owns false) holds records of other lists and frees nothing.
template <class T> class TCaseList
{
public:
    using Compare = std::function<int(const T &, const T &)>;

    TCaseList() = default;
    TCaseList(const TCaseList &) = delete;
    TCaseList &operator=(const TCaseList &) = delete;
    virtual ~TCaseList() { Clear(); }

    int Count() const { return int(m_items.size()); }
    T *operator[](int index) const { return m_items.at(size_t(index)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // A new record: appended with Append, else inserted where the last search ended (one
    // further when the record there sorted before the key), appended when that lies outside.
    T *AddNew(bool append)
    {
        auto item = std::make_unique<T>();
        T *p = item.get();
        Place(p, append);
        item.release();
        return p;
    }
    // Adds a record owned elsewhere (link lists).
    void Add(T *item) { m_items.push_back(item); }
    void Delete(int index)
    {
        T *p = m_items.at(size_t(index));
        m_items.erase(m_items.begin() + index);
        if (m_owns)
            delete p;
    }
    void Clear()
    {
        if (m_owns)
            for (T *p : m_items)
                delete p;
        m_items.clear();
    }
    // The last search's index (-1 before any) and how the record there compared to the key.
    int LastIndex() const { return m_lastIndex; }
    int LastResult() const { return m_lastResult; }

protected:
    bool m_owns = true;

    // Shell sort ascending by Cmp (< 0: a before b).
    void SortBy(const Compare &cmp)
    {
        const int n = Count();
        for (int gap = n / 2; gap > 0; gap /= 2)
            for (int i = 0; i < n - gap; ++i)
                for (int j = i; j >= 0 && cmp(*m_items[size_t(j + gap)], *m_items[size_t(j)]) < 0;
                     j -= gap)
                    std::swap(m_items[size_t(j)], m_items[size_t(j + gap)]);
    }
    // Bisection with Cmp(record) (< 0: the record sorts before the key).
    T *FindBy(const std::function<int(const T &)> &cmp)
    {
        m_lastIndex = -1;
        m_lastResult = 0;
        int lo = 0, hi = Count() - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int r = cmp(*m_items[size_t(mid)]);
            m_lastIndex = mid;
            m_lastResult = r;
            if (r == 0)
                return m_items[size_t(mid)];
            if (r < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return nullptr;
    }

    // The records Accept takes, in list order: the first, then each next; nil at the end.
    T *ScanFirst(std::function<bool(const T &)> accept)
    {
        m_accept = std::move(accept);
        m_cursor = -1;
        return ScanNext();
    }
    T *ScanNext()
    {
        while (++m_cursor < Count())
            if (m_accept(*m_items[size_t(m_cursor)]))
                return m_items[size_t(m_cursor)];
        return nullptr;
    }

private:
    void Place(T *p, bool append)
    {
        const int at = m_lastIndex + (m_lastResult < 0 ? 1 : 0);
        if (append || m_lastIndex < 0 || at >= Count())
            m_items.push_back(p);
        else
            m_items.insert(m_items.begin() + at, p);
    }

    std::vector<T *> m_items;
    int m_lastIndex = -1;
    int m_lastResult = 0;
    std::function<bool(const T &)> m_accept;
    int m_cursor = -1;
};

// The base of the link lists: the same list, owning nothing.
template <class L> class TCaseLink : public L
{
public:
    TCaseLink() { this->m_owns = false; }
};

// ---- records and their lists, bottom up. Every record holds its row's columns in table
// order, then State and Done.

struct TJTLItem
{
    qint32 DBUMONNO = 0, DGYOUMUNO = 0, DTREENO = 0, DSUMLISTNO = 0, DTANSLISTNO = 0;
    qint32 DTREELEVEL = 0, DDSPNO = 0, DSEQNO = 0, DPARENTNO = 0;
    Extended DTANISURYO = 0;
    QString CCODE, VNAME, VKIKA, VTANI;
    Extended DZENKSURYO = 0, DKONKSURYO = 0;
    QString VSANSIKI, CNYMD, CUYMD;
    quint8 State = 0, Done = 0;
    std::unique_ptr<TJknList> Conditions; // nil until read
};

class TJTLList : public TCaseList<TJTLItem>
{
public:
    void Sort();
    TJTLItem *Find(qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo, qint32 sumListNo,
                   qint32 tansListNo);
};
using TJTLLink = TCaseLink<TJTLList>;

struct TJSLItem
{
    qint32 DBUMONNO = 0, DGYOUMUNO = 0, DTREENO = 0, DSUMLISTNO = 0;
    Extended DTANISURYO = 0;
    QString CNYMD, CUYMD;
    quint8 State = 0, Done = 0;
    TJTLList Rows;
};

class TJSLList : public TCaseList<TJSLItem>
{
public:
    void Sort();
    TJSLItem *Find(qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo, qint32 sumListNo);
};
using TJSLLink = TCaseLink<TJSLList>;

struct TJTRItem
{
    qint32 DBUMONNO = 0, DGYOUMUNO = 0, DTREENO = 0;
    QString CDSPNO;
    QString VTRLV1NAME;
    qint32 DTRLV1SEQNO = 0;
    QString VTRLV2NAME;
    qint32 DTRLV2SEQNO = 0;
    QString VTRLV3NAME;
    qint32 DTRLV3SEQNO = 0;
    QString VTRLV4NAME;
    qint32 DTRLV4SEQNO = 0;
    QString VTRLV4KIKA, VTRLV4TANI;
    Extended DZENKSURYO = 0, DKONKSURYO = 0;
    QString VSANSIKI, CNYMD, CUYMD;
    quint8 State = 0, Done = 0;
    std::unique_ptr<TJknList> Conditions; // nil until read
    TJSLList Sheets;
};

class TJTRList : public TCaseList<TJTRItem>
{
public:
    void Sort();
    // By department, job, then the display-order text (ordinal).
    void SortByDspNo();
    TJTRItem *Find(qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo);
};

struct TJGMItem
{
    qint32 DBUMONNO = 0, DGYOUMUNO = 0;
    QString VGYOUMUNAME, VGYOUMUTISAKI, VJIGYOKUBN, VKOUJIKUBN, VKENNAME, VCHIKUNAME, VJIMUSYONAME,
        CBUGAKYMD, CKOKIS, CKOKIE;
    qint32 DUPCOUNT = 0;
    QString CNYMD, CUYMD;
    quint8 State = 0, Done = 0;
    TJTRList Trees;
    qint32 RefNo = 0; // the job's number among a judgement's reference jobs
};

class TJGMList : public TCaseList<TJGMItem>
{
public:
    void Sort();
    TJGMItem *Find(qint32 bumonNo, qint32 gyoumuNo);
};

// Jobs registered from the same design: everything but the job number is equal.
class TJGMLink : public TCaseLink<TJGMList>
{
public:
    void SortByIdentity();
    TJGMItem *FindByIdentity(const TJGMItem &job);
};

struct TJBMItem
{
    qint32 DBUMONNO = 0;
    QString VBUMONNAME;
    qint32 DDSPNO = 0;
    QString CNYMD, CUYMD;
    quint8 State = 0, Done = 0;
    TJGMList Jobs;
    TJGMLink JobIndex; // the live jobs, by identity
};

class TJBMList : public TCaseList<TJBMItem>
{
public:
    void Sort();
    // By display order, then number.
    void SortByDspNo();
    TJBMItem *Find(qint32 bumonNo);
};
using TJBMLink = TCaseLink<TJBMList>;

// The ordering of two jobs by identity (< 0: a first).
int CompareJobIdentity(const TJGMItem &a, const TJGMItem &b);

// ---- loading, reading and writing rows. The loaders clear the list and read the rows of the
// given keys (all departments) in key order; a writer stores the record into the current row
// of a table in edit or append mode: the key fields only WithKey, the creation date when
// WithKey or when the record has none, the update date always (both today).

void LoadJBMList(TTblJBM &table, TJBMList &list);
void LoadJGMList(TTblJGM &table, TJGMList &list, qint32 bumonNo);
void LoadJTRList(TTblJTR &table, TJTRList &list, qint32 bumonNo, qint32 gyoumuNo);
void LoadJSLList(TTblJSL &table, TJSLList &list, qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo);
void LoadJTLList(TTblJTL &table, TJTLList &list, qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo,
                 qint32 sumListNo);

void ReadJBMRecord(TMyTbl &table, TJBMItem &item);
void ReadJGMRecord(TMyTbl &table, TJGMItem &item);
void ReadJTRRecord(TMyTbl &table, TJTRItem &item);
void ReadJSLRecord(TMyTbl &table, TJSLItem &item);
void ReadJTLRecord(TMyTbl &table, TJTLItem &item);

void WriteJBMRecord(TMyTbl &table, const TJBMItem &item, bool withKey);
void WriteJGMRecord(TMyTbl &table, const TJGMItem &item, bool withKey);
void WriteJTRRecord(TMyTbl &table, const TJTRItem &item, bool withKey);
void WriteJSLRecord(TMyTbl &table, const TJSLItem &item, bool withKey);
void WriteJTLRecord(TMyTbl &table, const TJTLItem &item, bool withKey);

// Equal in the columns a save compares before rewriting a row: a department's name and order,
// every column of a job and of a tree row but the dates, a sheet's unit quantity, every column
// of a unit-price row but its key and the dates.
bool SameCaseColumns(const TJBMItem &a, const TJBMItem &b);
bool SameCaseColumns(const TJGMItem &a, const TJGMItem &b);
bool SameCaseColumns(const TJTRItem &a, const TJTRItem &b);
bool SameCaseColumns(const TJSLItem &a, const TJSLItem &b);
bool SameCaseColumns(const TJTLItem &a, const TJTLItem &b);

} // namespace zq
