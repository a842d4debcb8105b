#pragma once
// Item lists filled from the region and assistance masters, and the record buffers of the
// overhead masters that the cost modules sort and search in memory.
#include "database/MasterRecord.h"
#include "database/MasterTables.h"
#include "database/MyMem.h"
#include "foundation/LibList.h"

#include <QString>
#include <QStringList>

namespace zq {

class TDbTblTool;

// A master row as texts, with two marks the forms use for their own state.
struct TTextRowItem
{
    QStringList Fields;
    quint8 Mark1 = 0;
    quint8 Mark2 = 0;
};

template <const TTableDef &(*Def)()> class TTextRowList : public TListObject<TTextRowItem>
{
public:
    // A new item with empty texts, appended, or inserted at InsertPos.
    TTextRowItem *NewItem(bool append)
    {
        auto item = std::make_unique<TTextRowItem>();
        for (size_t i = 0; i < Def().Fields.size(); ++i)
            item->Fields << QString();
        return AddAt(*this, std::move(item), append, InsertPos);
    }
    int InsertPos = 0;
};
using TMKNItem = TTextRowItem;
using TMCHItem = TTextRowItem;
using TMKNList = TTextRowList<TableDefMKN>;
using TMCHList = TTextRowList<TableDefMCH>;

// Year editions and their application dates by municipality.
struct TItemMAS_NSD
{
    QString JichitaiCode;
    QString Nendhan;
    QString TekiyouYmd;
};

class TLstMAS_NSD : public TListObject<TItemMAS_NSD>
{
public:
    TItemMAS_NSD *NewItem();
    // Reads the conversion tables of an assistance document; sorted by municipality, edition, date.
    void LoadXML(const QString &text);
    int IndexOfNendo(const QString &municipality, const QString &edition) const;
    // The first item of the municipality dated after Date, else its last item; -1 when none.
    int IndexOfDate(const QString &municipality, const QString &date) const;
};

// The application date of a year edition for the municipality, from the assistance record of
// the system (through the tool's pool, or in an open assistance table); empty when the record
// or the edition is missing.
QString NendoStartYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &nendohan);
QString NendoStartYmd(TTblMAS &table, qint16 systemKubn, const QString &jichitaiCode,
                      const QString &nendohan);
// The year edition in force for the municipality at a date (the first edition dated after it,
// else its last one), read as above; empty when there is none.
QString NendoOfYmd(TDbTblTool &tool, qint16 systemKubn, const QString &jichitaiCode,
                   const QString &ymd);
QString NendoOfYmd(TTblMAS &table, qint16 systemKubn, const QString &jichitaiCode,
                   const QString &ymd);

// Where a design's master date came from.
enum class TBugakFrom {
    None,         // no attributes and no date given: no date
    Given,        // the date the caller gave
    BugakYmd,     // KOJIBUGAKYMD
    PlanYmd,      // KOJIPLANYMD
    Nendo,        // the application date of the year edition NENDOHAN
    NoDate,       // the design gives none of them: today
    NendoMissing, // the design names a year edition the assistance master lacks: today
};

// A design's master date, "YYYYMMDD", with its source, so that a caller can tell the user when
// today's date stands in for the design's own (prices of the wrong date would follow).
struct TBugakYmd
{
    QString Ymd;
    TBugakFrom From = TBugakFrom::None;
    bool IsToday() const { return From == TBugakFrom::NoDate || From == TBugakFrom::NendoMissing; }
};

// The date a design's masters are looked up at, from the current record of its attribute table
// (or buffer): KOJIBUGAKYMD, else KOJIPLANYMD, else the application date of its year edition
// NENDOHAN; today when there is no record or none of them gives a date.
TBugakYmd GetBugakYmd(TDbTblTool &tool, TMyFieldAccess *attributes);
// The same as the key compared with master validity dates.
TBugakYmd GetBugakMasterYmd(TDbTblTool &tool, TMyFieldAccess *attributes);
// GetBugakYmd of the attributes when given; a non-empty Ymd takes its place.
TBugakYmd ResolveBugakYmd(TDbTblTool &tool, TMyFieldAccess *attributes, const QString &ymd);
// Warns the user when the date is today's because the design's year edition has no application
// date in the assistance master; true when it warned.
bool WarnNendoMissing(const TBugakYmd &date);

// Record buffers that declare exactly their table's fields.
template <const TTableDef &(*Def)()> class TMasterMem : public TMyMem
{
public:
    void SetRow(int index) { SetRowIndex(index); }

protected:
    void DeclareRecord() override { DeclareFieldsAndFlags(*this, Def(), true); }
};

// Overhead term names: sorted and searched by term code.
class TMemMRN : public TMasterMem<TableDefMRN>
{
public:
    void SortByCode();
    int FindCode(const QString &code);
};

// Overhead-rate parameters: searched by the caller.
class TMemMRS : public TMasterMem<TableDefMRS>
{
};

// Field numbers of the overhead-rate tables (their row buffers share them).
enum TMrkField {
    mrkSYSTEMKUBN,
    mrkJICHITAICODE,
    mrkGYOMUKUBN,
    mrkKOUSYUCODE,
    mrkSTARTYMD,
    mrkQUITYMD,
    mrkKKAGEN,
    mrkKJYOGEN,
    mrkKKAGENRITU,
    mrkKKEISUA,
    mrkKKEISUB,
    mrkKJYOGENRITU,
    mrkKSEKOU1,                // .. mrkKSEKOU1 + 3
    mrkKJYO1 = mrkKSEKOU1 + 4, // .. mrkKJYO1 + 6
    mrkGKAGEN = mrkKJYO1 + 7,
    mrkGJYOGEN,
    mrkGKAGENRITU,
    mrkGKEISUA,
    mrkGKEISUB,
    mrkGJYOGENRITU,
    mrkGSEKOU1,                 // .. mrkGSEKOU1 + 3
    mrkGSEKI1 = mrkGSEKOU1 + 4, // .. mrkGSEKI1 + 4
    mrkGKINKYU = mrkGSEKI1 + 5,
    mrkGSABO,
    mrkTKEISUA1, // .. mrkTKEISUA1 + 2
    mrkTKEISUB = mrkTKEISUA1 + 3,
    mrkTKEISU_A,
    mrkTKEISU_B,
};
enum TMreField {
    mreSYSTEMKUBN,
    mreJICHITAICODE,
    mreGYOMUKUBN,
    mreKOUSYUCODE,
    mreYOUGOCODE,
    mreSTARTYMD,
    mreQUITYMD,
    mreTKEISUA,
    mreTKEISUB,
    mreTKEISU_A,
    mreTKEISU_B,
};

// Overhead rates per main work type: sorted and searched by work type.
class TMemMRK : public TMasterMem<TableDefMRK>
{
public:
    void Sort();
    // The row of the work type in the sorted rows; -1 when none.
    int Find(const QString &kousyuCode);

private:
    QString m_key;
};

// Suspension-cost coefficients: sorted and searched by work type, then term.
class TMemMRE : public TMasterMem<TableDefMRE>
{
public:
    void Sort();
    int Find(const QString &kousyuCode, const QString &yougoCode);

private:
    QString m_kousyu, m_yougo;
};

// Large-city coefficients: sorted and searched by work type and term.
class TMemMDH : public TMasterMem<TableDefMDH>
{
public:
    void SortByCode();
    int FindCode(const QString &workTypeCode, const QString &termCode);
};

} // namespace zq
