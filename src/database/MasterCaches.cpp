/*
 * Answers master-table queries from lists held for the whole process, so that a question is put to
 * the database once until the lists are emptied. The fetch methods all go through FetchCached,
 * which looks for the query's digest, and on a miss inserts a record, runs the query and fills the
 * record from its first row. LoadMBADetails hooks into that path to add a standard's detail rows,
 * choosing their tables by fiscal year and kind of code. FindNameRecord builds its own query and
 * goes the same way through the names cache.
 */
#include "database/MasterCaches.h"

#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "foundation/LibText.h"
#include "foundation/RegExp.h"

namespace zq {

template <class Rec, class Tbl>
Rec *FetchCached(TKeyedList<Rec> &cache, TMyQry &query, const std::function<void(Rec &)> &details)
{
    const QString key = query.GetDigest();
    // A hit may be a record without data, so callers have to look at NoData and not just at the
    // pointer.
    if (Rec *hit = cache.Find(key))
        return hit;
    // Must follow Find directly, whose LastIndex and LastCompare give the insert position. With
    // keys A and C and B sought, ending on A (compare below 0) gives 0 + 1 and ending on C gives
    // 1: both keep the order that the binary search needs.
    Rec *rec = cache.NewItem(false);
    rec->Key = key;
    try {
        query.Open();
        if (!query.IsEmpty()) {
            query.First();
            Tbl reader(query.Database());
            reader.SetSource(&query);
            rec->ReadFrom(reader);
            rec->NoData = 0;
            if (details)
                details(*rec);
        }
        query.Close();
    } catch (...) {
        query.Close();
        // Left in the list, the half-read record would answer the next call as if the query had
        // found nothing.
        cache.Remove(rec);
        throw;
    }
    return rec;
}

void TLstMBA::ReadItem(TMyTbl &table, TRecMBA &record)
{
    // Key is left alone; FetchCached alone sets it.
    record.ReadFrom(table);
    record.NoData = 0;
}

TRecMBA *TLstMBA::FetchHead(TMyQry &query)
{
    return FetchCached<TRecMBA, TTblMBA>(*this, query);
}

TRecMBA *TLstMBA::FetchWithDetails(TMyQry &query, TDbTblTool &tool)
{
    return FetchCached<TRecMBA, TTblMBA>(*this, query,
                                         [&tool](TRecMBA &r) { LoadMBADetails(tool, r); });
}

void TLstMME::ReadItem(TMyTbl &table, TRecMME &record)
{
    record.ReadFrom(table);
    record.NoData = 0;
}

TRecMME *TLstMME::Fetch(TMyQry &query)
{
    return FetchCached<TRecMME, TTblMME>(*this, query);
}

TLstMBA &MBAVersionCache()
{
    static TLstMBA cache;
    return cache;
}

// Kept apart from MBAVersionCache: a hit returns before the details step, so a record first read
// by FetchHead would come back with empty detail lists.
TLstMBA &MBADetailCache()
{
    static TLstMBA cache;
    return cache;
}

TLstMME &MMECache()
{
    static TLstMME cache;
    return cache;
}

// The lists own their records, so pointers got from the fetch methods or FindNameRecord must not
// be used after this.
void ClearMasterCaches()
{
    MBAVersionCache().Clear();
    MBADetailCache().Clear();
    MMECache().Clear();
}

// ------------------------------------------------------------------ detail tables

QString NormaliseDateText(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c == QLatin1Char(' ') || c == QLatin1Char('*'))
            c = QLatin1Char('0');
    return s;
}

QString FiscalYearText(const QString &date)
{
    const QString s = NormaliseDateText(date);
    int year = 0;
    // An empty text has to stay at year 0; its missing month would otherwise count as before April
    // and give -1. "20240315" gives 2023 and "20240401" gives 2024.
    if (!s.isEmpty()) {
        year = s.left(4).toInt();
        const int month = s.mid(4, 2).toInt();
        if (month < 4)
            --year;
    }
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString DetailTableSuffix(const QString &code, const QString &standardClass,
                          const QString &startDate)
{
    QString kind = QStringLiteral("0");
    // The patterns want a digit right after the letters: "wb010" gets kind 1, while "CBX1" keeps
    // 0. Other classes keep 0 whatever their code.
    if (standardClass == QLatin1String("6")) {
        if (RegExpTest(code, QStringLiteral("^CB[0-9]+|^WB[0-9]+|^WK[0-9]+|^K[0-9]+"),
                       reIgnoreCase))
            kind = QStringLiteral("1");
        else if (RegExpTest(code, QStringLiteral("^DG[0-9]+|^DGS[0-9]+"), reIgnoreCase) ||
                 RegExpTest(code, QStringLiteral("^D9[0-9]+|^DT[0-9]+"), reIgnoreCase))
            kind = QStringLiteral("2");
    }
    // A start date of "20240315" with kind 1 gives "20231".
    return FiscalYearText(startDate) + kind;
}

namespace {

template <class Tbl, class Rec>
void ReadDetails(TDbTblTool &tool, const QString &suffix, const TRecMBA &head,
                 TListObject<Rec> &list)
{
    // Decided for each table by itself, so one standard may mix suffixed and bare tables.
    const std::optional<QString> key = tool.TableExists<Tbl>(suffix)
                                           ? std::optional<QString>(suffix)
                                           : std::optional<QString>(QString());
    TPooledTable<Tbl> table(tool, key, true);
    table->SelectIndex(0);
    // The same four values serve as both ends, which leaves just the rows of this version of the
    // standard.
    const QVariantList range{head.Int(mbaSYSTEMKUBN), head.Str(mbaJICHITAICODE),
                             head.Str(mbaBUGAKARICODE), head.Str(mbaSTARTYMD)};
    table->SetRange(range, range);
    for (table->First(); !table->Eof(); table->Next()) {
        auto rec = std::make_unique<Rec>();
        rec->ReadFrom(*table);
        list.Add(std::move(rec));
    }
    table->CancelRange();
}

} // namespace

// Needs the head row already read, since suffix and range come from it. Rows are added without
// clearing first, so the lists should arrive empty, as they do from FetchCached.
void LoadMBADetails(TDbTblTool &tool, TRecMBA &record)
{
    const QString suffix = DetailTableSuffix(record.Str(mbaBUGAKARICODE),
                                             record.Str(mbaBUGAKARIKUBN), record.Str(mbaSTARTYMD));
    record.DetailsLoaded = false;
    try {
        ReadDetails<TTblMBJ>(tool, suffix, record, record.Conditions);
        ReadDetails<TTblMBK>(tool, suffix, record, record.Components);
        ReadDetails<TTblMBT>(tool, suffix, record, record.Constants);
        ReadDetails<TTblMBH>(tool, suffix, record, record.Children);
    } catch (...) {
        // The error may come after some lists were filled; all four are emptied so that no partial
        // set remains.
        record.Conditions.Clear();
        record.Components.Clear();
        record.Constants.Clear();
        record.Children.Clear();
        throw;
    }
    record.DetailsLoaded = true;
}

QString NoneToEmpty(const QString &text)
{
    const QString t = TrimChars(text, kBlanks);
    // Only the whole text counts: "無し" is kept.
    return t == QStringLiteral("無") ? QString() : t;
}

const TRecMME *FindNameRecord(TDbTblTool &tool, qint16 systemGroup, const QString &jichitaiCode,
                              const QString &code, const QString &date)
{
    TPooledQuery query(tool);
    TTblMME names(tool.Database);
    // FetchCached keeps the first row alone, so the descending order makes the latest start win:
    // of versions from 20200401 and 20230401 that both cover the date, the second is taken.
    query->GetSQL() =
        QStringList{QStringLiteral("Select * From ") + CheckedTableName(names.TableName()),
                    QStringLiteral("Where SystemKubn   = :ASystemKubn"),
                    QStringLiteral(" and  JichitaiCode = :AJichitaiCode"),
                    QStringLiteral(" and  cCd          = :BUGAKARICODE"),
                    QStringLiteral(" and  (cSYMD      <= :STARTYMD)"),
                    QStringLiteral(" and  (cEYMD      >= :QUITYMD)"),
                    QStringLiteral("Order By cSYMD DESC")};
    query->ParamByName(QStringLiteral("ASystemKubn")).SetAsSmallint(systemGroup);
    query->ParamByName(QStringLiteral("AJichitaiCode")).SetAsString(jichitaiCode);
    query->ParamByName(QStringLiteral("BUGAKARICODE")).SetAsString(code);
    query->ParamByName(QStringLiteral("STARTYMD")).SetAsString(date);
    query->ParamByName(QStringLiteral("QUITYMD")).SetAsString(date);
    const TRecMME *record = MMECache().Fetch(*query);
    // Fetch gives a record even when no row was found; its mark is turned into nullptr here.
    return record && record->NoData == 0 ? record : nullptr;
}

} // namespace zq
