#pragma once
// One design as the case data sees it: the project attributes that identify a job, the
// picked-up tree entries, the unit-price breakdown sheets (代価表) under them and their rows,
// each with quantities, rounding and conditions; and the small services around the case
// tables (occurrence and parent numbering, the next job number, deleting a job's rows, the
// names of prefectures and districts).
#include "casedata/CaseTables.h"

#include <QString>
#include <map>
#include <memory>

namespace zq {

class TTblATW;
class TTblTRW;
class TTblSLW;
class TTblTLW;
class TXMLTag;
struct TJTL_WorkItem
{
    qint32 TansListNo = 0, SumListNo = 0, ParentNo = 0, Level = 0, Order = 0;
    qint32 SeqNo = 0;
    Extended UnitQty = 0;
    QString Code, Name, Spec, Unit;
    Extended PrevQty = 0, Qty = 0;
    QString ConditionText;
    quint8 RoundMethod = 1;
    qint32 RoundDigits = 3;
    std::unique_ptr<TJknList> Conditions;
    QString OrderKey;
    // Under a row whose code is an ordinary item code: kept out of its sheet's Rows.
    bool Nested = false;
};

class TJTL_WorkList : public TCaseList<TJTL_WorkItem>
{
public:
    void SortByTansListNo();
    // By sheet, then display-order text.
    void SortBySheetOrder();
    TJTL_WorkItem *FindByTansListNo(qint32 tansListNo);
    // The rows of one sheet in list order; nil at the end.
    TJTL_WorkItem *FindFirstOfSheet(qint32 sumListNo);
    TJTL_WorkItem *FindNextOfSheet() { return ScanNext(); }
};
using TJTL_WorkLink = TCaseLink<TJTL_WorkList>;

struct TJSL_WorkItem
{
    qint32 SumListNo = 0, TreeNo = 0, Order = 0;
    Extended UnitQty = 0;
    quint8 RoundMethod = 1;
    qint32 RoundDigits = 3;
    TJTL_WorkLink Rows;
};

class TJSL_WorkList : public TCaseList<TJSL_WorkItem>
{
public:
    void SortBySumListNo();
    // By tree entry, then order.
    void SortByTree();
    TJSL_WorkItem *FindBySumListNo(qint32 sumListNo);
    TJSL_WorkItem *FindFirstOfTree(qint32 treeNo);
    TJSL_WorkItem *FindNextOfTree() { return ScanNext(); }
};
using TJSL_WorkLink = TCaseLink<TJSL_WorkList>;

// The judgement of a job against the design, and a case row as candidate for a design entry.
struct TJSim_JGMItem
{
    TJGMItem *Job = nullptr;
    bool Selected = false;
    Extended Rate = 0;
};

class TJSim_JGMList : public TListObject<TJSim_JGMItem>
{
public:
    TJSim_JGMItem *AddNew() override { return AppendNew(); }
    // Rate descending, then the later period start, then the later period end.
    void Sort();
};

struct TJSim_JTRItem
{
    TJSim_JGMItem *JudgedJob = nullptr;
    TJTRItem *JobTreeRow = nullptr;
    Extended JobRate = 0, PathRate = 0, SpecRate = 0, UnitRate = 0, QuantityRate = 0, PriceRate = 0;
};

class TJSim_JTRList : public TListObject<TJSim_JTRItem>
{
public:
    TJSim_JTRItem *AddNew() override { return AppendNew(); }
    // Base score descending, then full score descending.
    void Sort();
};

struct TJTR_WorkItem
{
    qint32 TreeNo = 0, ParentNo = 0, Level = 0, Order = 0;
    qint32 SeqNo = 0;
    QString Name, Spec, Unit;
    Extended PrevQty = 0, Qty = 0;
    QString ConditionText;
    Extended DispQty = 0;
    quint8 RoundMethod = 1;
    qint32 RoundDigits = 3;
    std::unique_ptr<TJknList> Conditions;
    TJSL_WorkLink Sheets;
    QString OrderKey;
    TJSim_JTRList Candidates;
};

class TJTR_WorkList : public TCaseList<TJTR_WorkItem>
{
public:
    void SortByTreeNo();
    void SortByDisplayOrder();
    TJTR_WorkItem *FindByTreeNo(qint32 treeNo);
};

class TJAT_WorkItem
{
public:
    QString Name, Site, Business, WorkClass, Prefecture, District, Office, PeriodFrom, PeriodTo;
    qint32 Revision = 0;
    QString ApplyDate;
    TJGMLink RefJobs;
    TJTR_WorkList Trees;
    TJSL_WorkList Sheets;
    TJTL_WorkList Rows;
};

// The quantity, unit and rounding a tree row shows: its conversion unit when the conversion is
// active, the rounding of the conversion for Qty, and 1 (no decimals) for a non-zero "式".
struct TEntryQuantity
{
    QString Unit;
    Extended Qty = 0;
    quint8 RoundMethod = 1;
    qint32 RoundDigits = 3;
};
TEntryQuantity ReadEntryQuantity(TTblTRW &trw, qint32 level, Extended qty);
// The element-condition blocks of a tree row's tag text in a document of their own, as the
// condition readers take them. Xml is scratch.
QString ElementConditionText(TXMLTag &xml, const QString &treeSansiki);

// Fills an empty model from the open work tables of one work.
void LoadCaseWork(TDbTblTool &tool, TTblATW &atw, TTblTRW &trw, TTblSLW &slw, TTblTLW &tlw,
                  TJAT_WorkItem &work);

// Occurrence numbers of names per level: a run of one name at a level counts 1, 2, 3 ...; a
// different name starts again at 1; other levels in between do not interrupt the run.
class TSeqNoList
{
public:
    qint32 Next(qint32 level, const QString &name);

private:
    struct TSeqNoItem
    {
        QString LastName;
        qint32 Count = 0;
    };
    std::map<qint32, TSeqNoItem> m_items;
};

// Parent numbers of rows fed in tree order: the number last entered one level up.
class TJTL_IdxList
{
public:
    qint32 EnterRow(qint32 level, qint32 number);

private:
    std::map<qint32, qint32> m_items;
};

// A free job number in the department: one above the highest, wrapping after 2147483647 to 1;
// "Index is Full" when none is free.
qint32 NextJobNumber(TDbTblTool &tool, qint32 bumonNo);
// Deletes the rows of one job of Table (every job of the department when GyoumuNo <= 0).
void DeleteCaseRows(TDbTblTool &tool, TMyTbl &table, qint32 bumonNo, qint32 gyoumuNo);
// The master's name valid at Date; the code itself when the master has none.
QString PrefectureName(TDbTblTool &tool, const QString &date, const QString &kenCode);
QString DistrictName(TDbTblTool &tool, const QString &date, const QString &kenCode,
                     const QString &chikuCode);
// The columns, State, Done and RefNo of a job; Target keeps its tree rows.
void CopyJobRecord(const TJGMItem &source, TJGMItem &target);
// Text + "、" + Item, or Item when Text is empty.
QString JoinMissing(const QString &text, const QString &item);

} // namespace zq
