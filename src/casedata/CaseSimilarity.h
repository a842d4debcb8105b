#pragma once
// How the registered jobs are rated against the open design: one rate per job for the whole
// tree, then for every level-4 entry of the design the job tree rows of the same unit and a
// similar path with their six rates, of which only those of the best base score stay.
#include "casedata/CaseModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zq {

// Percent; A is the design's text, B the case's.
Extended SimTextRate(const QString &a, const QString &b);
// Percent, measured against the design's quantity.
Extended SimQuantityRate(Extended design, Extended caseQty);
// The key under which codes of one family meet ("WYB…" and "ABC12-3" style codes).
QString SimCodeKey(const QString &code);

// Rounded to two decimals, half away from zero.
Extended SimJobRate(const TJSim_JGMItem &job);
Extended SimBaseScore(const TJSim_JTRItem &candidate);
Extended SimFullScore(const TJSim_JTRItem &candidate);

// Marks the jobs of the top rate and the two after them (a sorted list).
void PreselectJobs(TJSim_JGMList &jobs);

// Check-list rows by code key.
struct TL6RowItem
{
    QString Code;
    qint32 Row = 0;
    bool Used = false;
};

class TL6RowList : public TFindOrderList<TL6RowItem>
{
public:
    TL6RowItem *Find(const QString &code, qint32 row);
    // The item of the code with the lowest row; FindNext the following ones of that code.
    TL6RowItem *FindFirst(const QString &code);
    TL6RowItem *FindNext();
    // Inserts an item where a failed Find ended.
    TL6RowItem *Add(const QString &code, qint32 row);

private:
    QString m_code;
    int m_cursor = -1;
};

// Offices by their key: blanks and widths do not tell two offices apart.
struct TMJIItem
{
    QString Key, Text2, Text3, Name, Text5, Text6, Text7;
    quint8 Byte1 = 0, Byte2 = 0;
};

class TMJIList : public TFindOrderList<TMJIItem>
{
public:
    static QString OfficeKey(const QString &name);
    TMJIItem *Find(const QString &key);
    // Adds the office of a stored name unless its key is known; the item of the key.
    TMJIItem *AddOffice(const QString &name);
};

// The names the registered jobs give for the extraction boxes, each once, in name order:
// prefectures, the districts of one prefecture, and the offices (one per office key, under
// the name first read).
QStringList CasePrefectures(TMyDb &db);
QStringList CaseDistricts(TMyDb &db, const QString &prefecture);
void LoadCaseOffices(TMyDb &db, TMJIList &offices);

// The extraction conditions of the judgement; an empty value does not narrow.
struct TJSimFilter
{
    QString Prefecture, District, Office;
    QString PeriodFrom, PeriodTo; // "YYYYMMDD": not before / not after
};

// Told the progress of the extraction (percent and the job being compared).
using TJSimProgress = std::function<void(int percent, const QString &jobName)>;

// The long or short key of a level-4 design entry (Slots carries the path through the walk);
// nothing for other levels.
struct TSimKeySlots
{
    QString Names[4];
    qint32 Numbers[4] = {};
};
std::optional<QString> DesignEntryKey(const TJTR_WorkItem &entry, bool shortForm,
                                      TSimKeySlots &slots);
QString CaseRowKey(const TJTRItem &row, bool shortForm);
// "level/code/name/規格" with the condition lines after it.
QString DesignPriceLine(const TJTL_WorkItem &row);
QString CasePriceLine(const TJTLItem &row);

// The two stages over the case work model of the open design.
class TCaseJudgement
{
public:
    TCaseJudgement(TMyDb &db, TJAT_WorkItem &design);

    TJSim_JGMList &Jobs() { return m_jobs; }
    // Rates every job of the department that passes the filter, orders them and preselects
    // the best.
    void ExtractJobs(TJBMItem &department, const TJSimFilter &filter,
                     const TJSimProgress &progress = {});
    // For every level-4 entry of the design, the best case rows of the selected jobs.
    void JudgeSelectedJobs();

private:
    QString DesignKeys();
    void LoadTrees(TJGMItem &job);

    TMyDb &m_db;
    TJAT_WorkItem &m_design;
    TJSim_JGMList m_jobs;
};

} // namespace zq
