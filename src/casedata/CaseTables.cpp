/*
 * Declares the five case tables and moves their rows between the database and the case model. Each
 * declaration fixes the column order, and the list of member pointers for the same record repeats
 * that order, so one generic reader, writer and comparison serve all record kinds by column
 * number. Loading selects a range by the leading key columns, reads the rows, marks them as loaded
 * and sorts the list by key. A new column has to go into both the declaration and the pointer list
 * at the same place.
 */
#include "casedata/CaseTables.h"

#include "foundation/Clock.h"

#include <type_traits>
#include <variant>

namespace zq {

namespace {

struct TFieldDecl
{
    const char *Name;
    quint8 Type;
    qint32 Size;
    bool Required;
};

// Starts from an empty field list and ends by clearing the indexes, so the AddIndex calls have to
// follow it, not precede it.
void DeclareCase(TMyTbl &t, const char *name, std::initializer_list<TFieldDecl> fields)
{
    t.DeclareName(QString::fromLatin1(name));
    t.ClearFields();
    for (const TFieldDecl &f : fields)
        t.AddField(QString::fromLatin1(f.Name), f.Type, f.Size, f.Required ? 1 : 0, 0);
    t.ClearIndexes();
}

QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list << QString::fromLatin1(n);
    return list;
}

constexpr TFieldDecl I(const char *name, bool required = true)
{
    return {name, ftInteger, 0, required};
}
constexpr TFieldDecl S(const char *name, qint32 size, bool required = false)
{
    return {name, ftString, size, required};
}
constexpr TFieldDecl F(const char *name)
{
    return {name, ftFloat, 0, false};
}
constexpr TFieldDecl M(const char *name)
{
    return {name, ftMemo, 0, false};
}

QString TodayText()
{
    // Eight digits fill the date columns exactly and sort by date when compared as text.
    return Today().toString(QStringLiteral("yyyyMMdd"));
}

// Field is the creation date column, and the update date follows it. A new row gets today in both,
// whatever the item holds; an existing row keeps its creation date, or gets today if it has none.
void WriteDates(TMyTbl &t, int field, const QString &created, bool withKey)
{
    const QString today = TodayText();
    t.SetString(field, withKey || created.isEmpty() ? today : created);
    t.SetString(field + 1, today);
}

// Compares instead of subtracting, so numbers far apart cannot overflow into the wrong sign.
int Diff(qint64 a, qint64 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Ordinal comparison of two texts.
int Ordinal(const QString &a, const QString &b)
{
    const int r = a.compare(b, Qt::CaseSensitive);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// The first non-zero of the comparisons.
int First(std::initializer_list<int> results)
{
    // The order of the list is the order of precedence: {0, -1, 1} gives -1. The comparisons are
    // all worked out before the call.
    for (int r : results)
        if (r != 0)
            return r;
    return 0;
}

template <class L, class T, class R>
void LoadRange(TMyTbl &table, L &list, const QVariantList &keys, R read)
{
    list.Clear();
    // The key values are the leading columns of the primary key. Given as both lower and upper
    // bound they select every row that shares them, so two values give all tree rows of one job.
    // No values lift the range and read the whole table.
    table.SelectIndex(0);
    if (keys.isEmpty())
        table.CancelRange();
    else
        table.SetRange(keys, keys);
    for (table.First(); !table.Eof(); table.Next()) {
        T *item = list.AddNew(true);
        read(table, *item);
        item->State = jsLoaded;
    }
    // Puts the list into key order, which its Find compares by.
    list.Sort();
}

} // namespace

// ------------------------------------------------------------------ declarations

void TTblJBM::DeclareTable()
{
    DeclareCase(*this, "J_BUMON",
                {I("DBUMONNO"), S("VBUMONNAME", 96, true), I("DDSPNO"), S("CNYMD", 8, true),
                 S("CUYMD", 8, true)});
    AddIndex(QStringLiteral("JBMIDX_PRIMARYKEY"), Names({"DBUMONNO"}), ixPrimary | ixUnique);
}

void TTblJGM::DeclareTable()
{
    DeclareCase(*this, "J_GYOUMU",
                {I("DBUMONNO"), I("DGYOUMUNO"), S("VGYOUMUNAME", 120, true),
                 S("VGYOUMUTISAKI", 120), S("VJIGYOKUBN", 40), S("VKOUJIKUBN", 40),
                 S("VKENNAME", 10), S("VCHIKUNAME", 40), S("VJIMUSYONAME", 60), S("CBUGAKYMD", 8),
                 S("CKOKIS", 8), S("CKOKIE", 8), I("DUPCOUNT", false), S("CNYMD", 8),
                 S("CUYMD", 8)});
    AddIndex(QStringLiteral("JGMIDX_PRIMARYKEY"), Names({"DBUMONNO", "DGYOUMUNO"}),
             ixPrimary | ixUnique);
}

void TTblJTR::DeclareTable()
{
    // Each row holds the names and numbers of all four levels, so its path can be read without
    // looking up parent rows.
    DeclareCase(*this, "J_TREE",
                {I("DBUMONNO"), I("DGYOUMUNO"), I("DTREENO"), S("CDSPNO", 16, true),
                 S("VTRLV1NAME", 96), I("DTRLV1SEQNO", false), S("VTRLV2NAME", 96),
                 I("DTRLV2SEQNO", false), S("VTRLV3NAME", 96), I("DTRLV3SEQNO", false),
                 S("VTRLV4NAME", 96), I("DTRLV4SEQNO", false), S("VTRLV4KIKA", 96),
                 S("VTRLV4TANI", 16), F("DZENKSURYO"), F("DKONKSURYO"), M("VSANSIKI"),
                 S("CNYMD", 8, true), S("CUYMD", 8, true)});
    AddIndex(QStringLiteral("JTRIDX_PRIMARYKEY"), Names({"DBUMONNO", "DGYOUMUNO", "DTREENO"}),
             ixPrimary | ixUnique);
    // Neither primary nor unique, so display numbers may repeat within a job.
    AddIndex(QStringLiteral("JTRIDX_DSPNOKEY"), Names({"DBUMONNO", "DGYOUMUNO", "CDSPNO"}), 0);
}

void TTblJSL::DeclareTable()
{
    DeclareCase(*this, "J_SUMLIST",
                {I("DBUMONNO"), I("DGYOUMUNO"), I("DTREENO"), I("DSUMLISTNO"), F("DTANISURYO"),
                 S("CNYMD", 8, true), S("CUYMD", 8, true)});
    AddIndex(QStringLiteral("JSLIDX_PRIMARYKEY"),
             Names({"DBUMONNO", "DGYOUMUNO", "DTREENO", "DSUMLISTNO"}), ixPrimary | ixUnique);
}

void TTblJTL::DeclareTable()
{
    DeclareCase(*this, "J_TANSLIST",
                {I("DBUMONNO"), I("DGYOUMUNO"), I("DTREENO"), I("DSUMLISTNO"), I("DTANSLISTNO"),
                 I("DTREELEVEL"), I("DDSPNO"), I("DSEQNO"), I("DPARENTNO"), F("DTANISURYO"),
                 S("CCODE", 16), S("VNAME", 96), S("VKIKA", 192), S("VTANI", 16), F("DZENKSURYO"),
                 F("DKONKSURYO"), M("VSANSIKI"), S("CNYMD", 8, true), S("CUYMD", 8, true)});
    AddIndex(QStringLiteral("JTLIDX_PRIMARYKEY"),
             Names({"DBUMONNO", "DGYOUMUNO", "DTREENO", "DSUMLISTNO", "DTANSLISTNO"}),
             ixPrimary | ixUnique);
    AddIndex(QStringLiteral("JTLIDX_TRLEVELKEY"),
             Names({"DBUMONNO", "DGYOUMUNO", "DTREENO", "DSUMLISTNO", "DTREELEVEL", "DDSPNO"}), 0);
}

void EnsureCaseTables(TMyDb &db)
{
    // Taking a table and handing it straight back is the whole work; nothing is done with its rows
    // in between.
    TDbTblTool tool(&db);
    tool.ReleaseTable(TakeCaseTable<TTblJBM>(tool));
    tool.ReleaseTable(TakeCaseTable<TTblJGM>(tool));
    tool.ReleaseTable(TakeCaseTable<TTblJTR>(tool));
    tool.ReleaseTable(TakeCaseTable<TTblJSL>(tool));
    tool.ReleaseTable(TakeCaseTable<TTblJTL>(tool));
}

// ------------------------------------------------------------------ keys

void TJTLList::Sort()
{
    // Find below compares the same columns in the same order; changing one without the other would
    // make lookups miss rows.
    SortBy([](const TJTLItem &a, const TJTLItem &b) {
        return First({Diff(a.DBUMONNO, b.DBUMONNO), Diff(a.DGYOUMUNO, b.DGYOUMUNO),
                      Diff(a.DTREENO, b.DTREENO), Diff(a.DSUMLISTNO, b.DSUMLISTNO),
                      Diff(a.DTANSLISTNO, b.DTANSLISTNO)});
    });
}

TJTLItem *TJTLList::Find(qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo, qint32 sumListNo,
                         qint32 tansListNo)
{
    return FindBy([&](const TJTLItem &a) {
        return First({Diff(a.DBUMONNO, bumonNo), Diff(a.DGYOUMUNO, gyoumuNo),
                      Diff(a.DTREENO, treeNo), Diff(a.DSUMLISTNO, sumListNo),
                      Diff(a.DTANSLISTNO, tansListNo)});
    });
}

void TJSLList::Sort()
{
    SortBy([](const TJSLItem &a, const TJSLItem &b) {
        return First({Diff(a.DBUMONNO, b.DBUMONNO), Diff(a.DGYOUMUNO, b.DGYOUMUNO),
                      Diff(a.DTREENO, b.DTREENO), Diff(a.DSUMLISTNO, b.DSUMLISTNO)});
    });
}

TJSLItem *TJSLList::Find(qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo, qint32 sumListNo)
{
    return FindBy([&](const TJSLItem &a) {
        return First({Diff(a.DBUMONNO, bumonNo), Diff(a.DGYOUMUNO, gyoumuNo),
                      Diff(a.DTREENO, treeNo), Diff(a.DSUMLISTNO, sumListNo)});
    });
}

void TJTRList::Sort()
{
    SortBy([](const TJTRItem &a, const TJTRItem &b) {
        return First({Diff(a.DBUMONNO, b.DBUMONNO), Diff(a.DGYOUMUNO, b.DGYOUMUNO),
                      Diff(a.DTREENO, b.DTREENO)});
    });
}

void TJTRList::SortByDspNo()
{
    // The display number is text, so 10 sorts before 9 unless both are written with the same
    // width. Afterwards the rows no longer stand in the order that Find compares by; call Sort
    // again before looking up by number.
    SortBy([](const TJTRItem &a, const TJTRItem &b) {
        return First({Diff(a.DBUMONNO, b.DBUMONNO), Diff(a.DGYOUMUNO, b.DGYOUMUNO),
                      Ordinal(a.CDSPNO, b.CDSPNO)});
    });
}

TJTRItem *TJTRList::Find(qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo)
{
    return FindBy([&](const TJTRItem &a) {
        return First(
            {Diff(a.DBUMONNO, bumonNo), Diff(a.DGYOUMUNO, gyoumuNo), Diff(a.DTREENO, treeNo)});
    });
}

void TJGMList::Sort()
{
    SortBy([](const TJGMItem &a, const TJGMItem &b) {
        return First({Diff(a.DBUMONNO, b.DBUMONNO), Diff(a.DGYOUMUNO, b.DGYOUMUNO)});
    });
}

TJGMItem *TJGMList::Find(qint32 bumonNo, qint32 gyoumuNo)
{
    return FindBy([&](const TJGMItem &a) {
        return First({Diff(a.DBUMONNO, bumonNo), Diff(a.DGYOUMUNO, gyoumuNo)});
    });
}

int CompareJobIdentity(const TJGMItem &a, const TJGMItem &b)
{
    // The job number and the two record dates are not part of the identity, so the same job under
    // another number compares equal. DUPCOUNT tells apart jobs that agree in the department and
    // all the texts before it.
    return First({Diff(a.DBUMONNO, b.DBUMONNO), Ordinal(a.VJIGYOKUBN, b.VJIGYOKUBN),
                  Ordinal(a.VKOUJIKUBN, b.VKOUJIKUBN), Ordinal(a.VKENNAME, b.VKENNAME),
                  Ordinal(a.VCHIKUNAME, b.VCHIKUNAME), Ordinal(a.VJIMUSYONAME, b.VJIMUSYONAME),
                  Ordinal(a.VGYOUMUNAME, b.VGYOUMUNAME), Ordinal(a.VGYOUMUTISAKI, b.VGYOUMUTISAKI),
                  Ordinal(a.CKOKIS, b.CKOKIS), Ordinal(a.CKOKIE, b.CKOKIE),
                  Diff(a.DUPCOUNT, b.DUPCOUNT), Ordinal(a.CBUGAKYMD, b.CBUGAKYMD)});
}

void TJGMLink::SortByIdentity()
{
    // FindByIdentity uses the same comparison, so it needs the links in this order; after a change
    // to an identity field of a job they have to be sorted again.
    SortBy(CompareJobIdentity);
}

TJGMItem *TJGMLink::FindByIdentity(const TJGMItem &job)
{
    return FindBy([&](const TJGMItem &a) { return CompareJobIdentity(a, job); });
}

void TJBMList::Sort()
{
    SortBy([](const TJBMItem &a, const TJBMItem &b) { return Diff(a.DBUMONNO, b.DBUMONNO); });
}

void TJBMList::SortByDspNo()
{
    SortBy([](const TJBMItem &a, const TJBMItem &b) {
        return First({Diff(a.DDSPNO, b.DDSPNO), Diff(a.DBUMONNO, b.DBUMONNO)});
    });
}

TJBMItem *TJBMList::Find(qint32 bumonNo)
{
    return FindBy([&](const TJBMItem &a) { return Diff(a.DBUMONNO, bumonNo); });
}

// ------------------------------------------------------------------ rows

namespace {

// The columns of a record in table order; the key columns come first, the two dates last.
using TFieldRef = std::variant<qint32 *, Extended *, QString *>;
using TFieldRefs = std::vector<TFieldRef>;

// The position in this list is the column number in the table, so it has to match DeclareTable
// exactly. The pointers refer into the item and are valid only as long as it lives.
TFieldRefs Fields(TJBMItem &i)
{
    return {&i.DBUMONNO, &i.VBUMONNAME, &i.DDSPNO, &i.CNYMD, &i.CUYMD};
}
TFieldRefs Fields(TJGMItem &i)
{
    return {&i.DBUMONNO,   &i.DGYOUMUNO, &i.VGYOUMUNAME, &i.VGYOUMUTISAKI, &i.VJIGYOKUBN,
            &i.VKOUJIKUBN, &i.VKENNAME,  &i.VCHIKUNAME,  &i.VJIMUSYONAME,  &i.CBUGAKYMD,
            &i.CKOKIS,     &i.CKOKIE,    &i.DUPCOUNT,    &i.CNYMD,         &i.CUYMD};
}
TFieldRefs Fields(TJTRItem &i)
{
    return {&i.DBUMONNO,    &i.DGYOUMUNO,   &i.DTREENO,     &i.CDSPNO,     &i.VTRLV1NAME,
            &i.DTRLV1SEQNO, &i.VTRLV2NAME,  &i.DTRLV2SEQNO, &i.VTRLV3NAME, &i.DTRLV3SEQNO,
            &i.VTRLV4NAME,  &i.DTRLV4SEQNO, &i.VTRLV4KIKA,  &i.VTRLV4TANI, &i.DZENKSURYO,
            &i.DKONKSURYO,  &i.VSANSIKI,    &i.CNYMD,       &i.CUYMD};
}
TFieldRefs Fields(TJSLItem &i)
{
    return {&i.DBUMONNO,   &i.DGYOUMUNO, &i.DTREENO, &i.DSUMLISTNO,
            &i.DTANISURYO, &i.CNYMD,     &i.CUYMD};
}
TFieldRefs Fields(TJTLItem &i)
{
    return {&i.DBUMONNO,   &i.DGYOUMUNO, &i.DTREENO, &i.DSUMLISTNO, &i.DTANSLISTNO,
            &i.DTREELEVEL, &i.DDSPNO,    &i.DSEQNO,  &i.DPARENTNO,  &i.DTANISURYO,
            &i.CCODE,      &i.VNAME,     &i.VKIKA,   &i.VTANI,      &i.DZENKSURYO,
            &i.DKONKSURYO, &i.VSANSIKI,  &i.CNYMD,   &i.CUYMD};
}

template <class Item> TFieldRefs Fields(const Item &i)
{
    // The cast only lets one pointer list serve both uses; callers that pass a const item must
    // read through the pointers, never write.
    return Fields(const_cast<Item &>(i));
}

template <class Item> void ReadFields(TMyTbl &t, Item &item)
{
    const TFieldRefs f = Fields(item);
    for (int i = 0; i < int(f.size()); ++i)
        std::visit(
            [&](auto *p) {
                using V = std::remove_pointer_t<decltype(p)>;
                // The pointer type picks the getter at compile time, so a member's type has to
                // agree with the declared column type. Whatever is neither integer nor real is
                // read as text, memo columns included.
                if constexpr (std::is_same_v<V, qint32>)
                    *p = t.GetInteger(i);
                else if constexpr (std::is_same_v<V, Extended>)
                    *p = t.GetFloat(i);
                else
                    *p = t.GetString(i);
            },
            f[size_t(i)]);
    // Clears the marks left by an earlier use of the item; LoadRange then sets the loaded state.
    item.State = item.Done = 0;
}

// The columns after the first KeyCount (all with WithKey) up to the dates, then the dates.
template <class Item> void WriteFields(TMyTbl &t, const Item &item, int keyCount, bool withKey)
{
    const TFieldRefs f = Fields(item);
    // For a department with five columns this is 3: an update writes columns 1 and 2, a new row 0
    // to 2, and WriteDates then fills 3 and 4.
    const int dates = int(f.size()) - 2;
    for (int i = withKey ? 0 : keyCount; i < dates; ++i)
        std::visit(
            [&](auto *p) {
                using V = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<V, qint32>)
                    t.SetInteger(i, *p);
                else if constexpr (std::is_same_v<V, Extended>)
                    t.SetFloat(i, *p);
                else
                    t.SetString(i, *p);
            },
            f[size_t(i)]);
    // std::get throws if the column is not text, so each pointer list must end with the two dates.
    WriteDates(t, dates, *std::get<QString *>(f[size_t(dates)]), withKey);
}

// Equal in every column after the first KeyCount up to the dates (reals as stored).
template <class Item> bool SameFields(const Item &a, const Item &b, int keyCount)
{
    const TFieldRefs fa = Fields(a), fb = Fields(b);
    // Stops two short of the end, so rows that differ only in their dates count as the same.
    for (size_t i = size_t(keyCount); i + 2 < fa.size(); ++i) {
        const bool same = std::visit(
            [&](auto *p) {
                using V = std::remove_pointer_t<decltype(p)>;
                const V &other = *std::get<V *>(fb[i]);
                // Both are narrowed to double, so a difference beyond that precision is no change.
                if constexpr (std::is_same_v<V, Extended>)
                    return double(*p) == double(other);
                else
                    return *p == other;
            },
            fa[i]);
        if (!same)
            return false;
    }
    return true;
}

} // namespace

void ReadJBMRecord(TMyTbl &t, TJBMItem &item)
{
    ReadFields(t, item);
}
void ReadJGMRecord(TMyTbl &t, TJGMItem &item)
{
    ReadFields(t, item);
    // RefNo has no column; JudgeSelectedJobs later numbers the selected jobs from 1.
    item.RefNo = 0;
}
void ReadJTRRecord(TMyTbl &t, TJTRItem &item)
{
    ReadFields(t, item);
}
void ReadJSLRecord(TMyTbl &t, TJSLItem &item)
{
    ReadFields(t, item);
}
void ReadJTLRecord(TMyTbl &t, TJTLItem &item)
{
    ReadFields(t, item);
}

void WriteJBMRecord(TMyTbl &t, const TJBMItem &item, bool withKey)
{
    // The count is the number of leading key columns, which an update leaves as they are. It has
    // to match the primary key: 1 here, up to 5 for the price rows.
    WriteFields(t, item, 1, withKey);
}
void WriteJGMRecord(TMyTbl &t, const TJGMItem &item, bool withKey)
{
    WriteFields(t, item, 2, withKey);
}
void WriteJTRRecord(TMyTbl &t, const TJTRItem &item, bool withKey)
{
    WriteFields(t, item, 3, withKey);
}
void WriteJSLRecord(TMyTbl &t, const TJSLItem &item, bool withKey)
{
    WriteFields(t, item, 4, withKey);
}
void WriteJTLRecord(TMyTbl &t, const TJTLItem &item, bool withKey)
{
    WriteFields(t, item, 5, withKey);
}

bool SameCaseColumns(const TJBMItem &a, const TJBMItem &b)
{
    return SameFields(a, b, 1);
}
bool SameCaseColumns(const TJGMItem &a, const TJGMItem &b)
{
    // Counts from 0, so the key columns are compared too: the same content under another job
    // number is a difference.
    return SameFields(a, b, 0);
}
bool SameCaseColumns(const TJTRItem &a, const TJTRItem &b)
{
    return SameFields(a, b, 0);
}
bool SameCaseColumns(const TJSLItem &a, const TJSLItem &b)
{
    // The key is skipped, which leaves only DTANISURYO to compare.
    return SameFields(a, b, 4);
}
bool SameCaseColumns(const TJTLItem &a, const TJTLItem &b)
{
    return SameFields(a, b, 5);
}

// ------------------------------------------------------------------ loaders

void LoadJBMList(TTblJBM &table, TJBMList &list)
{
    LoadRange<TJBMList, TJBMItem>(table, list, {}, ReadJBMRecord);
}

void LoadJGMList(TTblJGM &table, TJGMList &list, qint32 bumonNo)
{
    LoadRange<TJGMList, TJGMItem>(table, list, {bumonNo}, ReadJGMRecord);
}

void LoadJTRList(TTblJTR &table, TJTRList &list, qint32 bumonNo, qint32 gyoumuNo)
{
    LoadRange<TJTRList, TJTRItem>(table, list, {bumonNo, gyoumuNo}, ReadJTRRecord);
}

void LoadJSLList(TTblJSL &table, TJSLList &list, qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo)
{
    LoadRange<TJSLList, TJSLItem>(table, list, {bumonNo, gyoumuNo, treeNo}, ReadJSLRecord);
}

void LoadJTLList(TTblJTL &table, TJTLList &list, qint32 bumonNo, qint32 gyoumuNo, qint32 treeNo,
                 qint32 sumListNo)
{
    // Four of the five key columns are fixed, so the rows of one sheet end up in order of
    // DTANSLISTNO.
    LoadRange<TJTLList, TJTLItem>(table, list, {bumonNo, gyoumuNo, treeNo, sumListNo},
                                  ReadJTLRecord);
}

} // namespace zq
