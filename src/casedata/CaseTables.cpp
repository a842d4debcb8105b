#include "casedata/CaseTables.h"

#include "foundation/Clock.h"

namespace zq {

namespace {

struct TFieldDecl
{
    const char *Name;
    quint8 Type;
    qint32 Size;
    bool Required;
};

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
    return Today().toString(QStringLiteral("yyyyMMdd"));
}

void WriteDates(TMyTbl &t, int field, const QString &created, bool withKey)
{
    const QString today = TodayText();
    t.SetString(field, withKey || created.isEmpty() ? today : created);
    t.SetString(field + 1, today);
}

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
    for (int r : results)
        if (r != 0)
            return r;
    return 0;
}

template <class L, class T, class R>
void LoadRange(TMyTbl &table, L &list, const QVariantList &keys, R read)
{
    list.Clear();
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
    DeclareCase(*this, "J_TREE",
                {I("DBUMONNO"), I("DGYOUMUNO"), I("DTREENO"), S("CDSPNO", 16, true),
                 S("VTRLV1NAME", 96), I("DTRLV1SEQNO", false), S("VTRLV2NAME", 96),
                 I("DTRLV2SEQNO", false), S("VTRLV3NAME", 96), I("DTRLV3SEQNO", false),
                 S("VTRLV4NAME", 96), I("DTRLV4SEQNO", false), S("VTRLV4KIKA", 96),
                 S("VTRLV4TANI", 16), F("DZENKSURYO"), F("DKONKSURYO"), M("VSANSIKI"),
                 S("CNYMD", 8, true), S("CUYMD", 8, true)});
    AddIndex(QStringLiteral("JTRIDX_PRIMARYKEY"), Names({"DBUMONNO", "DGYOUMUNO", "DTREENO"}),
             ixPrimary | ixUnique);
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
    return First({Diff(a.DBUMONNO, b.DBUMONNO), Ordinal(a.VJIGYOKUBN, b.VJIGYOKUBN),
                  Ordinal(a.VKOUJIKUBN, b.VKOUJIKUBN), Ordinal(a.VKENNAME, b.VKENNAME),
                  Ordinal(a.VCHIKUNAME, b.VCHIKUNAME), Ordinal(a.VJIMUSYONAME, b.VJIMUSYONAME),
                  Ordinal(a.VGYOUMUNAME, b.VGYOUMUNAME), Ordinal(a.VGYOUMUTISAKI, b.VGYOUMUTISAKI),
                  Ordinal(a.CKOKIS, b.CKOKIS), Ordinal(a.CKOKIE, b.CKOKIE),
                  Diff(a.DUPCOUNT, b.DUPCOUNT), Ordinal(a.CBUGAKYMD, b.CBUGAKYMD)});
}

void TJGMLink::SortByIdentity()
{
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

void ReadJBMRecord(TMyTbl &t, TJBMItem &item)
{
    item.DBUMONNO = t.GetInteger(0);
    item.VBUMONNAME = t.GetString(1);
    item.DDSPNO = t.GetInteger(2);
    item.CNYMD = t.GetString(3);
    item.CUYMD = t.GetString(4);
    item.State = item.Done = 0;
}

void ReadJGMRecord(TMyTbl &t, TJGMItem &item)
{
    item.DBUMONNO = t.GetInteger(0);
    item.DGYOUMUNO = t.GetInteger(1);
    QString *texts[] = {
        &item.VGYOUMUNAME, &item.VGYOUMUTISAKI, &item.VJIGYOKUBN, &item.VKOUJIKUBN, &item.VKENNAME,
        &item.VCHIKUNAME,  &item.VJIMUSYONAME,  &item.CBUGAKYMD,  &item.CKOKIS,     &item.CKOKIE};
    for (int i = 0; i < 10; ++i)
        *texts[i] = t.GetString(2 + i);
    item.DUPCOUNT = t.GetInteger(12);
    item.CNYMD = t.GetString(13);
    item.CUYMD = t.GetString(14);
    item.State = item.Done = 0;
    item.RefNo = 0;
}

void ReadJTRRecord(TMyTbl &t, TJTRItem &item)
{
    item.DBUMONNO = t.GetInteger(0);
    item.DGYOUMUNO = t.GetInteger(1);
    item.DTREENO = t.GetInteger(2);
    item.CDSPNO = t.GetString(3);
    item.VTRLV1NAME = t.GetString(4);
    item.DTRLV1SEQNO = t.GetInteger(5);
    item.VTRLV2NAME = t.GetString(6);
    item.DTRLV2SEQNO = t.GetInteger(7);
    item.VTRLV3NAME = t.GetString(8);
    item.DTRLV3SEQNO = t.GetInteger(9);
    item.VTRLV4NAME = t.GetString(10);
    item.DTRLV4SEQNO = t.GetInteger(11);
    item.VTRLV4KIKA = t.GetString(12);
    item.VTRLV4TANI = t.GetString(13);
    item.DZENKSURYO = t.GetFloat(14);
    item.DKONKSURYO = t.GetFloat(15);
    item.VSANSIKI = t.GetString(16);
    item.CNYMD = t.GetString(17);
    item.CUYMD = t.GetString(18);
    item.State = item.Done = 0;
}

void ReadJSLRecord(TMyTbl &t, TJSLItem &item)
{
    item.DBUMONNO = t.GetInteger(0);
    item.DGYOUMUNO = t.GetInteger(1);
    item.DTREENO = t.GetInteger(2);
    item.DSUMLISTNO = t.GetInteger(3);
    item.DTANISURYO = t.GetFloat(4);
    item.CNYMD = t.GetString(5);
    item.CUYMD = t.GetString(6);
    item.State = item.Done = 0;
}

void ReadJTLRecord(TMyTbl &t, TJTLItem &item)
{
    qint32 *keys[] = {&item.DBUMONNO,   &item.DGYOUMUNO,   &item.DTREENO,
                      &item.DSUMLISTNO, &item.DTANSLISTNO, &item.DTREELEVEL,
                      &item.DDSPNO,     &item.DSEQNO,      &item.DPARENTNO};
    for (int i = 0; i < 9; ++i)
        *keys[i] = t.GetInteger(i);
    item.DTANISURYO = t.GetFloat(9);
    item.CCODE = t.GetString(10);
    item.VNAME = t.GetString(11);
    item.VKIKA = t.GetString(12);
    item.VTANI = t.GetString(13);
    item.DZENKSURYO = t.GetFloat(14);
    item.DKONKSURYO = t.GetFloat(15);
    item.VSANSIKI = t.GetString(16);
    item.CNYMD = t.GetString(17);
    item.CUYMD = t.GetString(18);
    item.State = item.Done = 0;
}

void WriteJBMRecord(TMyTbl &t, const TJBMItem &item, bool withKey)
{
    if (withKey)
        t.SetInteger(0, item.DBUMONNO);
    t.SetString(1, item.VBUMONNAME);
    t.SetInteger(2, item.DDSPNO);
    WriteDates(t, 3, item.CNYMD, withKey);
}

void WriteJGMRecord(TMyTbl &t, const TJGMItem &item, bool withKey)
{
    if (withKey) {
        t.SetInteger(0, item.DBUMONNO);
        t.SetInteger(1, item.DGYOUMUNO);
    }
    const QString *texts[] = {
        &item.VGYOUMUNAME, &item.VGYOUMUTISAKI, &item.VJIGYOKUBN, &item.VKOUJIKUBN, &item.VKENNAME,
        &item.VCHIKUNAME,  &item.VJIMUSYONAME,  &item.CBUGAKYMD,  &item.CKOKIS,     &item.CKOKIE};
    for (int i = 0; i < 10; ++i)
        t.SetString(2 + i, *texts[i]);
    t.SetInteger(12, item.DUPCOUNT);
    WriteDates(t, 13, item.CNYMD, withKey);
}

void WriteJTRRecord(TMyTbl &t, const TJTRItem &item, bool withKey)
{
    if (withKey) {
        t.SetInteger(0, item.DBUMONNO);
        t.SetInteger(1, item.DGYOUMUNO);
        t.SetInteger(2, item.DTREENO);
    }
    t.SetString(3, item.CDSPNO);
    t.SetString(4, item.VTRLV1NAME);
    t.SetInteger(5, item.DTRLV1SEQNO);
    t.SetString(6, item.VTRLV2NAME);
    t.SetInteger(7, item.DTRLV2SEQNO);
    t.SetString(8, item.VTRLV3NAME);
    t.SetInteger(9, item.DTRLV3SEQNO);
    t.SetString(10, item.VTRLV4NAME);
    t.SetInteger(11, item.DTRLV4SEQNO);
    t.SetString(12, item.VTRLV4KIKA);
    t.SetString(13, item.VTRLV4TANI);
    t.SetFloat(14, item.DZENKSURYO);
    t.SetFloat(15, item.DKONKSURYO);
    t.SetString(16, item.VSANSIKI);
    WriteDates(t, 17, item.CNYMD, withKey);
}

void WriteJSLRecord(TMyTbl &t, const TJSLItem &item, bool withKey)
{
    if (withKey) {
        t.SetInteger(0, item.DBUMONNO);
        t.SetInteger(1, item.DGYOUMUNO);
        t.SetInteger(2, item.DTREENO);
        t.SetInteger(3, item.DSUMLISTNO);
    }
    t.SetFloat(4, item.DTANISURYO);
    WriteDates(t, 5, item.CNYMD, withKey);
}

void WriteJTLRecord(TMyTbl &t, const TJTLItem &item, bool withKey)
{
    const qint32 ints[] = {item.DBUMONNO,   item.DGYOUMUNO,   item.DTREENO,
                           item.DSUMLISTNO, item.DTANSLISTNO, item.DTREELEVEL,
                           item.DDSPNO,     item.DSEQNO,      item.DPARENTNO};
    for (int i = withKey ? 0 : 5; i < 9; ++i)
        t.SetInteger(i, ints[i]);
    t.SetFloat(9, item.DTANISURYO);
    t.SetString(10, item.CCODE);
    t.SetString(11, item.VNAME);
    t.SetString(12, item.VKIKA);
    t.SetString(13, item.VTANI);
    t.SetFloat(14, item.DZENKSURYO);
    t.SetFloat(15, item.DKONKSURYO);
    t.SetString(16, item.VSANSIKI);
    WriteDates(t, 17, item.CNYMD, withKey);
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
    LoadRange<TJTLList, TJTLItem>(table, list, {bumonNo, gyoumuNo, treeNo, sumListNo},
                                  ReadJTLRecord);
}

} // namespace zq
