/*
 * Moves rows between the reference databases and lists in memory, and defines the orders in which
 * these lists are searched and sorted. Readers and writers copy field by field, and StampDates
 * sets the two dates on writing. Look-ups hand FindBy a three-way comparison of item against key;
 * an entry then added with false as its argument takes the place that look-up found, so no other
 * search may come between. TMDbCacheList keeps query results until CheckFile sees a different file
 * time, and the two similarity sorts rank by tuples, best first.
 */
#include "schedule/db/CoDbLists.h"

#include "foundation/Clock.h"
#include "foundation/DateUtil.h"
#include "foundation/Digest.h"
#include "foundation/LibRound.h"
#include "schedule/db/LibMDB.h"

#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace zq {

namespace {

// QString::compare promises only the sign of its result, so it is reduced to the -1, 0 or 1 that
// Compare returns.
int Sign(int c)
{
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Needs only operator<, so it also takes the tuples used as sort keys. These compare from left to
// right: a later element counts only when all before it are equal. Compare(3, 5) gives -1.
template <class T> int Compare(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// The first level that differs decides, J before M. Letters are compared by character code,
// case-sensitively and without regard to the locale.
int CompareNames(const QString (&a)[4], const QString (&b)[4])
{
    for (int i = 0; i < 4; ++i)
        if (const int c = a[i].compare(b[i]))
            return Sign(c);
    return 0;
}

QString Text(TDbFld &f, const char16_t *name)
{
    return f.GetString(QString::fromUtf16(name), QString());
}
qint32 Int(TDbFld &f, const char16_t *name)
{
    return f.GetInteger(QString::fromUtf16(name), 0);
}
void Put(TDbFld &f, const char16_t *name, const QVariant &value)
{
    f.SetValue(QString::fromUtf16(name), value);
}

// The registration date kept or set, the update date today.
void StampDates(TDbFld &fields, QString &registered, QString &updated, bool isNew)
{
    // For an existing row the first date is read back from the record and replaces whatever the
    // item held. The record must therefore stand on that row, and cNYMD must not have been put
    // yet.
    registered = isNew ? TodayText(QString()) : Text(fields, u"cNYMD");
    updated = TodayText(QString());
}

// Shared by plan rows and case rows, since TtCDItem derives from TtPDItem; TtCDList::ReadRow adds
// the columns of the original names.
void ReadPeriodRow(TDbFld &f, TtPDItem &item)
{
    item.dNo = Int(f, u"dNo");
    item.dSeq = Int(f, u"dSeq");
    item.cMyNameJ = Text(f, u"cMyNameJ");
    item.cMyNameK = Text(f, u"cMyNameK");
    item.cMyNameL = Text(f, u"cMyNameL");
    item.cMyNameM = Text(f, u"cMyNameM");
    item.dMySeq = Int(f, u"dMySeq");
    item.dMyDtNo = Int(f, u"dMyDtNo");
    item.cLnkNameJ = Text(f, u"cLnkNameJ");
    item.cLnkNameK = Text(f, u"cLnkNameK");
    item.cLnkNameL = Text(f, u"cLnkNameL");
    item.cLnkNameM = Text(f, u"cLnkNameM");
    item.dLnkSeq = Int(f, u"dLnkSeq");
    item.dLnkDtNo = Int(f, u"dLnkDtNo");
    item.dPTop = Int(f, u"dPTop");
    item.dPKbm = Int(f, u"dPKbm");
    item.dPDay = Int(f, u"dPDay");
    item.cNYMD = Text(f, u"cNYMD");
    item.cUYMD = Text(f, u"cUYMD");
}

} // namespace

// ---------------------------------------------------------------- plans

void TtPLList::ReadRow(TDbFld &f, TtPLItem &item, bool datesOnly)
{
    item.dNo = Int(f, u"dNo");
    // With datesOnly the item keeps its period, categories and name, and just the number and the
    // two dates are refreshed.
    if (!datesOnly) {
        item.cSYMD = Text(f, u"cSYMD");
        item.cEYMD = Text(f, u"cEYMD");
        item.cJigoKubn = Text(f, u"cJigoKubn");
        item.cKojiKubn = Text(f, u"cKojiKubn");
        item.cTAbKubn = Text(f, u"cTAbKubn");
        item.cName = Text(f, u"cName");
    }
    item.cNYMD = Text(f, u"cNYMD");
    item.cUYMD = Text(f, u"cUYMD");
}

void TtPLList::WriteRow(TDbFld &f, TtPLItem &item, bool isNew)
{
    // Must run first: it sets the item's two dates, which the last lines store. The caller's item
    // thus shows the stored dates afterwards.
    StampDates(f, item.cNYMD, item.cUYMD, isNew);
    Put(f, u"dNo", item.dNo);
    Put(f, u"cSYMD", item.cSYMD);
    Put(f, u"cEYMD", item.cEYMD);
    Put(f, u"cJigoKubn", item.cJigoKubn);
    Put(f, u"cKojiKubn", item.cKojiKubn);
    Put(f, u"cTAbKubn", item.cTAbKubn);
    Put(f, u"cName", item.cName);
    Put(f, u"cNYMD", item.cNYMD);
    Put(f, u"cUYMD", item.cUYMD);
}

void TtPDList::ReadRow(TDbFld &f, TtPDItem &item)
{
    ReadPeriodRow(f, item);
}

void TtPDList::WriteRow(TDbFld &f, TtPDItem &item, bool isNew)
{
    // RegisterPlan writes its rows as new ones each time, so after a plan is replaced its rows
    // carry today as both dates, while the header keeps its first registration date.
    StampDates(f, item.cNYMD, item.cUYMD, isNew);
    Put(f, u"dNo", item.dNo);
    Put(f, u"dSeq", item.dSeq);
    Put(f, u"cMyNameJ", item.cMyNameJ);
    Put(f, u"cMyNameK", item.cMyNameK);
    Put(f, u"cMyNameL", item.cMyNameL);
    Put(f, u"cMyNameM", item.cMyNameM);
    Put(f, u"dMySeq", item.dMySeq);
    Put(f, u"dMyDtNo", item.dMyDtNo);
    Put(f, u"cLnkNameJ", item.cLnkNameJ);
    Put(f, u"cLnkNameK", item.cLnkNameK);
    Put(f, u"cLnkNameL", item.cLnkNameL);
    Put(f, u"cLnkNameM", item.cLnkNameM);
    Put(f, u"dLnkSeq", item.dLnkSeq);
    Put(f, u"dLnkDtNo", item.dLnkDtNo);
    Put(f, u"dPTop", item.dPTop);
    Put(f, u"dPKbm", item.dPKbm);
    Put(f, u"dPDay", item.dPDay);
    Put(f, u"cNYMD", item.cNYMD);
    Put(f, u"cUYMD", item.cUYMD);
}

// Only the key side switches with linkSide; the rows are compared by their own path in either
// case. Passing a row with linkSide true thus leads from it to a row of its predecessor. Rows
// sharing a path compare as equal, so the result may be any one of them.
TtPDItem *TtPDList::FindByPath(const TtPDItem &key, bool linkSide)
{
    const QString names[4] = {
        linkSide ? key.cLnkNameJ : key.cMyNameJ, linkSide ? key.cLnkNameK : key.cMyNameK,
        linkSide ? key.cLnkNameL : key.cMyNameL, linkSide ? key.cLnkNameM : key.cMyNameM};
    return FindBy([&](const TtPDItem &i) {
        const QString own[4] = {i.cMyNameJ, i.cMyNameK, i.cMyNameL, i.cMyNameM};
        return CompareNames(own, names);
    });
}

// ---------------------------------------------------------------- cases

void TtCDList::ReadRow(TDbFld &f, TtCDItem &item)
{
    ReadPeriodRow(f, item);
    item.cMyOrgNameJ = Text(f, u"cMyOrgNameJ");
    item.cMyOrgNameK = Text(f, u"cMyOrgNameK");
    item.cMyOrgNameL = Text(f, u"cMyOrgNameL");
    item.cMyOrgNameM = Text(f, u"cMyOrgNameM");
    item.cLnkOrgNameJ = Text(f, u"cLnkOrgNameJ");
    item.cLnkOrgNameK = Text(f, u"cLnkOrgNameK");
    item.cLnkOrgNameL = Text(f, u"cLnkOrgNameL");
    item.cLnkOrgNameM = Text(f, u"cLnkOrgNameM");
}

void TtCLList::ReadRow(TDbFld &f, TtCLItem &item, bool datesOnly)
{
    item.dNo = Int(f, u"dNo");
    // The match counts and similarity values are not columns of the record and are left as they
    // are.
    if (!datesOnly) {
        item.cSYMD = Text(f, u"cSYMD");
        item.cEYMD = Text(f, u"cEYMD");
        item.cSbkCd = Text(f, u"cSbkCd");
        item.cJigoKubn = Text(f, u"cJigoKubn");
        item.cKojiKubn = Text(f, u"cKojiKubn");
        item.cTAbKubn = Text(f, u"cTAbKubn");
        item.cName = Text(f, u"cName");
        item.cTisaki = Text(f, u"cTisaki");
        item.dKojiKingaku = f.GetFloat(QStringLiteral("dKojiKingaku"), 0);
    }
    item.cNYMD = Text(f, u"cNYMD");
    item.cUYMD = Text(f, u"cUYMD");
}

int CaseMatchPercent(const TtCLItem &item)
{
    const int rows = item.Rows->Count();
    if (rows == 0)
        return 0;
    // Multiplied as Extended before dividing, so no fraction is lost ahead of the rounding: 2
    // matches in 5 rows give 40.
    const Extended rate = RoundValue(1, -1, Extended(item.MatchCount) * 100 / rows);
    // MatchCount is not bounded by the number of rows here; 6 matches over 5 rows would give 120
    // and are cut to 100.
    return std::min(100, int(rate));
}

void TtCLList::SortBySimilarity()
{
    // Descending: b before a compares the keys the other way round.
    SortBy([](const TtCLItem &a, const TtCLItem &b) {
        // The three categories come first, so a better match rate never outweighs a less similar
        // category. As the rate is rounded to tens, cases with close rates tie and the predecessor
        // matches decide. The update date is compared as text.
        const auto key = [](const TtCLItem &c) {
            return std::make_tuple(c.SimJigo, c.SimKoji, c.SimTAb, CaseMatchPercent(c),
                                   c.LinkMatchCount, c.SimMonth, c.SimAmount, c.SimTisaki, c.cUYMD);
        };
        return Compare(key(b), key(a));
    });
}

void SortMatches(std::vector<TtRJItem *> &matches)
{
    // Every match needs its Case set, as the key reads it. Month and amount count by their sum
    // before each alone: 60 and 40 (100) rank ahead of 90 and 5 (95).
    const auto key = [](const TtRJItem *m) {
        const TtCLItem &c = *m->Case;
        return std::make_tuple(m->SimNameM, m->SimNameL, m->SimNameK, m->SimNameJ, m->SimSeq,
                               CaseMatchPercent(c), c.LinkMatchCount, c.SimMonth + c.SimAmount,
                               c.SimMonth, c.SimAmount);
    };
    // The swapped operands give descending order, and the stable sort keeps matches with equal
    // keys in the order they came in.
    std::stable_sort(matches.begin(), matches.end(),
                     [&](const TtRJItem *a, const TtRJItem *b) { return key(b) < key(a); });
}

// ---------------------------------------------------------------- daily work quantities

void TtNSList::ReadRow(TDbFld &f, TtNSItem &item)
{
    item.cBugaCd = Text(f, u"cBugaCd");
    item.cSymd = Text(f, u"cSymd");
    item.vJyoken = Text(f, u"vJyoken");
    item.dSagyouRyou = f.GetFloat(QStringLiteral("dSagyouRyou"), 0);
    item.cNymd = Text(f, u"cNymd");
    item.cYymd = Text(f, u"cYymd");
}

bool TMDbCacheList::CheckFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A missing file counts as age 0, which is also the initial FileAge. A file that disappears
    // after being remembered therefore empties the cache, while one that was never there reports
    // no change.
    const double age = info.exists() ? double(info.lastModified().toMSecsSinceEpoch()) : 0;
    if (age == FileAge)
        return false;
    Clear();
    // The position remembered from the last look-up refers to the entries just removed and must
    // not serve for the next insertion.
    ForgetSearch();
    FileAge = age;
    return true;
}

TMDbCacheItem *TMDbCacheList::Find(const QString &key)
{
    return FindBy([&](const TMDbCacheItem &i) { return Sign(i.Key.compare(key)); });
}

const TtNSList &TMDbCacheList::Query(TDbMDB &mdb, TMdbDatabase &db, const QString &sql,
                                     const QVariantList &binds)
{
    // The values are joined to the statement, each after a line break, so that the same statement
    // with another code or date gets its own entry, and "1", "23" differs from "12", "3".
    QString text = sql;
    for (const QVariant &v : binds)
        text += QLatin1Char('\n') + v.toString();
    const QString key = MD5String(text);
    // The result belongs to the cache, so callers must not keep the reference beyond a CheckFile,
    // which may empty it. On a miss this look-up also fixes the place where the new entry goes.
    if (TMDbCacheItem *hit = Find(key))
        return *hit->Rows;
    TMdbRs rs;
    mdb.OpenRecordset(db, sql, dbOpenSnapshot, rs, binds);
    std::unique_ptr<TDbFld> fields = mdb.GetFields(*rs);
    auto rows = std::make_unique<TtNSList>();
    for (; !rs->Eof(); rs->MoveNext())
        TtNSList::ReadRow(*fields, *rows->AddNew(true));
    mdb.CloseRecordset(rs, fields);
    // Added only when all rows are read: a query that throws leaves no empty entry to be taken for
    // a valid result later.
    TMDbCacheItem *entry = NewItem(false);
    entry->Key = key;
    entry->Rows = std::move(rows);
    return *entry->Rows;
}

const TtNSList &StandardDailyWork(TMDbCacheList &cache, TDbMDB &mdb, TMdbDatabase &db,
                                  const QString &productivityCode, const QString &dateKey)
{
    // The date key is bound twice, once for each end of the validity range, and both ends are
    // included. The dates are compared as stored, so the key must have the same form as the
    // columns.
    return cache.Query(mdb, db,
                       QStringLiteral("select * from %1 where (cBugaCd = ?) and (cSymd <= ?) and "
                                      "(cEymd >= ?) order by cBugaCd, cSymd, vJyoken")
                           .arg(kTNichiSagyou),
                       {productivityCode, dateKey, dateKey});
}

// ---------------------------------------------------------------- files to compact

TMDbFileItem *TMDbFileList::Find(const QString &fileName)
{
    return FindBy([&](const TMDbFileItem &i) { return Sign(i.FileName.compare(fileName)); });
}

void TMDbFileList::Remember(const QString &fileName, const QString &connect)
{
    // A file already listed keeps the connect text it was first remembered with. The failed
    // look-up also sets the place for the new entry.
    if (Find(fileName))
        return;
    TMDbFileItem *item = AddNew(false);
    item->FileName = fileName;
    item->Connect = connect;
}

void TMDbFileList::CompactAll(TDbMDB &mdb)
{
    // All files are queued first, then a single call works through the queue.
    for (const auto &item : *this)
        mdb.QueueCompact(item->FileName, item->Connect);
    mdb.CompactQueued();
}

// ---------------------------------------------------------------- task paths

TtTRItem *TtTRList::FindByPath(const TtTRItem &key)
{
    // Leaves out Seq but otherwise follows the order of Sort, so it works on a sorted list; where
    // a path occurs several times, any of its occurrences may be returned.
    return FindBy([&](const TtTRItem &i) {
        return Compare(std::tie(i.No, i.NameJ, i.NameK, i.NameL, i.NameM),
                       std::tie(key.No, key.NameJ, key.NameK, key.NameL, key.NameM));
    });
}

TtTRItem *TtTRList::FindByPathSeq(const TtTRItem &key)
{
    // The same fields in the same order as in Sort, Seq last; a change to one must be made in the
    // other and in FindByPath.
    return FindBy([&](const TtTRItem &i) {
        return Compare(std::tie(i.No, i.NameJ, i.NameK, i.NameL, i.NameM, i.Seq),
                       std::tie(key.No, key.NameJ, key.NameK, key.NameL, key.NameM, key.Seq));
    });
}

void TtTRList::Sort()
{
    SortBy([](const TtTRItem &a, const TtTRItem &b) {
        return Compare(std::tie(a.No, a.NameJ, a.NameK, a.NameL, a.NameM, a.Seq),
                       std::tie(b.No, b.NameJ, b.NameK, b.NameL, b.NameM, b.Seq));
    });
}

// ---------------------------------------------------------------- texts

QString TodayText(const QString &dateText)
{
    const QString today = Today().toString(QStringLiteral("yyyyMMdd"));
    // Today is passed on as the default, and a text that cannot be converted ends in the same
    // value, so callers get no exception for a bad date.
    try {
        return FormatDateText(dateText, QStringLiteral("YYYYMMDD"), today);
    } catch (const EConvertError &) {
        return today;
    }
}

QString DayCountText(const QString &text)
{
    return text.isEmpty() ? QString() : text + QStringLiteral("日");
}

int MonthOfDateText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    try {
        // "2024/03/15" gives 3. Real months start at 1, so 0 can stand for a blank text, an
        // invalid date and a failed conversion alike.
        const QDate date = StrToDateFmt(text, QStringLiteral("YYYY/MM/DD"));
        return date.isValid() ? date.month() : 0;
    } catch (const EConvertError &) {
        return 0;
    }
}

bool IsHolidayExempt(const QString &)
{
    return false;
}

} // namespace zq
