// The material searches.
#include "ZryRef.h"

#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "database/QueryRows.h"
#include "foundation/LibList.h"
#include "foundation/LibText.h"
#include "foundation/TreeRecords.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <tuple>

namespace zq {

namespace {

QString RefTable()
{
    // The name is joined into SQL text, where a bound parameter cannot stand for a table, so it
    // goes through CheckedTableName first.
    return CheckedTableName(TableDefZRM().BaseName);
}

QString MaterialTable()
{
    return CheckedTableName(TableDefZAM().BaseName);
}

QString Text(const TMyQry &q, const char *field)
{
    return q.FieldByName(QString::fromLatin1(field)).AsString();
}

qint32 Int(const TMyQry &q, const char *field)
{
    return q.FieldByName(QString::fromLatin1(field)).AsInteger();
}

// Plain string comparison orders YYYYMMDD dates correctly because they all have the same width.
// Both ends count: with quit 20210331, the date 20210331 is still valid and 20210401 is not.
bool ValidAt(const QString &start, const QString &quit, const QString &date)
{
    return start <= date && date <= quit;
}

// The name, and "／" and the 規格 when there is one.
QString AppendSlashNote(const QString &name, const QString &kika)
{
    return kika.trimmed().isEmpty() ? name : name + QStringLiteral("／") + kika;
}

// The materials of the level-5 list are listed once per code, name, 規格, unit and ZAIRDIST.
using TZryRefListKey = std::tuple<QString, QString, QString, QString, qint16>;

} // namespace

// Assigning a fresh item puts the declared defaults back: Used 0, six keys of -1 and an empty
// name.
void InitTankaSelect(TZryRefFindItem &item)
{
    item = TZryRefFindItem();
}

// Both the typed text and the master's text must pass through here before they are compared. A
// typed "ｈ３００" becomes "H300" and so finds "h300".
QString ZryRefFold(const QString &text)
{
    return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
}

TZryRefDesign ReadZryRefDesign(TDbZQ &db)
{
    TZryRefDesign design;
    db.OpenWorkTables();
    // The guard closes the work tables on an exception too. All values are copied into the design,
    // so the result does not depend on the tables staying open.
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    design.SystemKubn = db.TblATW->GetSmallint(atwSystemKubn);
    design.JichitaiCode = db.TblATW->GetString(atwJichitaiCode);
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    design.Date = GetBugakMasterYmd(tool, db.TblATW.get()).Ymd;
    return design;
}

// Climbs from the node to the root and prepends, which puts the topmost code first. Nodes at level
// 0 or without a record add nothing, and a null node gives an empty text. A node "B" at level 2
// under "A" at level 1 gives "A,B".
QString NodeCodePath(const TVstNode *node)
{
    QStringList codes;
    for (const TVstNode *n = node; n; n = n->GetParent())
        if (const TTrObj *r = GetTrObj(n); r && r->TrLvl > 0)
            codes.prepend(r->TrCode);
    return codes.join(u',');
}

// Without a tree or a selection the reading still runs, with a null record and an empty path, so
// callers need no separate case for it.
TTanRefPreselection ReadZryRefNodeKeys(TDbZQ &db, const TVstTree *tree)
{
    const TVstNode *node = tree ? tree->GetFirstSelected() : nullptr;
    TTanRefPreselection keys =
        ReadTanRefPreselection(db, node ? GetTrObj(node) : nullptr, NodeCodePath(node), 0);
    keys.Codes[3].clear(); // the levels use three codes of the node
    return keys;
}

// Nothing is read here. SetSelKeys has to come before Fill if its keys are to steer the first
// cascade.
TZryRefLevels::TZryRefLevels(TMyDb &db, QString date, TTanRefPreselection node)
    : m_db(db)
    , m_date(std::move(date))
    , m_node(std::move(node))
{
}

qint32 TZryRefLevels::ChosenNo(int level) const
{
    const int i = Chosen(level);
    return i >= 0 ? Items(level).at(i).ZairNo : -1;
}

void TZryRefLevels::Fill()
{
    FillFrom(0);
}

// Refills this level and those below it. Each level depends on the choice made one level higher,
// so the loop must run downwards and preselect on a level before it reads the next.
void TZryRefLevels::FillFrom(int level)
{
    // Everything from this level down is emptied before any reading, so that the early return
    // below leaves no entries of a former parent behind.
    for (int l = level; l < kZryRefLevels; ++l) {
        m_items[size_t(l)].clear();
        m_chosen[size_t(l)] = -1;
    }
    for (int l = level; l < kZryRefLevels; ++l) {
        const qint32 parent = l > 0 ? ChosenNo(l - 1) : 0;
        // Without a choice above there is no parent to read under, and the remaining levels stay
        // empty with -1. The 0 used for level 0 is a mere filler, since ReadLevel ignores the
        // parent there.
        if (l > 0 && parent < 0)
            return;
        m_items[size_t(l)] = l < 5 ? ReadLevel(l, parent) : ReadMaterials(parent);
        m_chosen[size_t(l)] = Preselect(l, m_items[size_t(l)]);
    }
}

// An index outside the list counts as no choice, which empties the levels below. The refill
// preselects again with the same search keys and node codes, so these still take effect after a
// choice by hand. Level 5 has nothing below it to refill.
void TZryRefLevels::Choose(int level, int index)
{
    m_chosen[size_t(level)] = index >= 0 && index < Items(level).size() ? index : -1;
    if (level + 1 < kZryRefLevels)
        FillFrom(level + 1);
}

// The pointer leads into the level-5 list. A later Fill, or a Choose on a higher level, rebuilds
// that list, so a caller that needs the material longer must copy it.
const TZryRefObj *TZryRefLevels::Material() const
{
    const int i = m_chosen[5];
    return i >= 0 ? &m_items[5].at(i) : nullptr;
}

QList<TZryRefObj> TZryRefLevels::ReadLevel(int level, qint32 parent) const
{
    QStringList sql{QStringLiteral("Select * From ") + RefTable(),
                    QStringLiteral("Where ZairLevel = :RefLevel")};
    std::map<QString, QVariant> params{{QStringLiteral("RefLevel"), level}};
    // Level 0 has no parent condition; its entries are found by their level alone.
    if (level > 0) {
        sql << QStringLiteral("  And ParentNo = :RefParentNo");
        params.emplace(QStringLiteral("RefParentNo"), parent);
    }
    sql << QStringLiteral("Order By ZairOrder, ZairNo");
    QList<TZryRefObj> items;
    ForEachRow(m_db, sql, params, [&](const TMyQry &q) {
        TZryRefObj item;
        item.ZairNo = Int(q, "ZAIRNO");
        item.ZairOrder = Int(q, "ZAIRORDER");
        // Level 0 is matched with the design's class number, so its order number serves as the
        // code: an entry of order 3 fits class 3 as "3".
        item.Code = level == 0 ? QString::number(item.ZairOrder) : Text(q, "ZAIRCODE");
        item.Text = Text(q, "ZAIRNAME");
        items << item;
    });
    return items;
}

// The join goes by code alone, so one reference entry can bring several master records, of
// different periods, classes and municipalities. Those not valid at m_date are dropped in the row
// callback, and of records that would look alike in the list only the first is kept.
QList<TZryRefObj> TZryRefLevels::ReadMaterials(qint32 parent) const
{
    QList<TZryRefObj> items;
    std::vector<TZryRefListKey> listed; // sorted
    ForEachRow(m_db,
               {QStringLiteral("Select R.ZairNo As RefZairNo, R.ZairLevel As RefZairLevel,"),
                QStringLiteral("  R.ParentNo As RefParentNo, R.ZairOrder As RefZairOrder,"),
                QStringLiteral("  R.ZairCode As RefZairCode, M.*"),
                QStringLiteral("From ") + RefTable() + QStringLiteral(" R, ") + MaterialTable() +
                    QStringLiteral(" M"),
                QStringLiteral("Where M.ZairCode = R.ZairCode And R.ZairLevel = 5"),
                QStringLiteral("  And R.ParentNo = :RefParentNo"),
                QStringLiteral("Order By R.ZairOrder, R.ZairNo, M.StartYmd Desc, M.SystemKubn,"),
                QStringLiteral("  M.JichitaiCode")},
               {{QStringLiteral("RefParentNo"), parent}}, [&](const TMyQry &q) {
                   if (!ValidAt(Text(q, "STARTYMD"), Text(q, "QUITYMD"), m_date))
                       return;
                   TZryRefObj item;
                   item.ZairNo = Int(q, "REFZAIRNO");
                   item.ZairOrder = Int(q, "REFZAIRORDER");
                   item.Code = Text(q, "ZAIRCODE");
                   item.SystemKubn = qint16(Int(q, "SYSTEMKUBN"));
                   item.JichitaiCode = Text(q, "JICHITAICODE");
                   item.ZairName = Text(q, "ZAIRNAME");
                   item.ZairKika = Text(q, "ZAIRKIKA");
                   item.ZairTani = Text(q, "ZAIRTANI");
                   item.TotalFlags = TotalFlagDigits(Text(q, "TOTALFLAG"));
                   item.ZairDist = qint16(Int(q, "ZAIRDIST"));
                   const TZryRefListKey key{item.Code, item.ZairName, item.ZairKika, item.ZairTani,
                                            item.ZairDist};
                   // The sorted key list gives both the duplicate test and the insertion point in
                   // one search, while items keeps the query's order. Class and municipality are
                   // not in the key: of equal materials under one entry the newest start wins,
                   // then the lowest SYSTEMKUBN, then the lowest JICHITAICODE.
                   const auto at = std::lower_bound(listed.begin(), listed.end(), key);
                   if (at != listed.end() && *at == key)
                       return;
                   listed.insert(at, key);
                   item.Text = AppendSlashNote(item.ZairName, item.ZairKika);
                   items << item;
               });
    return items;
}

// The order of the tests decides. A single entry is taken even if it matches neither key nor code;
// then the key of the previous search counts, then the node's code. -1 means that nothing fits,
// and it stops the cascade.
int TZryRefLevels::Preselect(int level, const QList<TZryRefObj> &items) const
{
    if (items.size() == 1)
        return 0;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).ZairNo == m_sel[size_t(level)])
            return i;
    // Level 0 takes the class, levels 1 to 3 take Codes[0] to Codes[2], and level 4 takes the unit
    // code. Level 5 has no code to fit, so there only a single entry or a search key can choose.
    QString fit;
    if (level == 0)
        fit = QString::number(m_node.Class);
    else if (level <= 3)
        fit = m_node.Codes.at(size_t(level - 1));
    else if (level == 4)
        fit = m_node.UnitCode;
    int chosen = -1;
    // An empty fit must skip the search, or it would match an entry whose code is empty.
    for (int i = 0; i < items.size() && !fit.isEmpty(); ++i)
        if (items.at(i).Code == fit)
            chosen = i; // the last that fits
    return chosen;
}

// Loads the whole reference table into a hash and climbs from each match to its ancestors in
// memory, so the number of matches does not add queries. An empty text matches every level-5
// entry.
std::vector<TFindZryItem> FindZryCandidates(TMyDb &db, const QString &text, qint32 group,
                                            qint32 division)
{
    struct Entry
    {
        qint32 Level = 0, Parent = 0, Order = 0;
        QString Code, Name;
    };
    const QString needle = ZryRefFold(text);
    QHash<qint32, Entry> entries;
    QList<qint32> found;
    ForEachRow(db,
               {QStringLiteral("Select * From ") + RefTable(), QStringLiteral("Order By ZairNo")},
               {}, [&](const TMyQry &q) {
                   Entry e{Int(q, "ZAIRLEVEL"), Int(q, "PARENTNO"), Int(q, "ZAIRORDER"),
                           Text(q, "ZAIRCODE"), Text(q, "ZAIRNAME")};
                   const qint32 no = Int(q, "ZAIRNO");
                   // The name has to be tested before the entry is moved into the hash, because
                   // the move may leave it empty.
                   if (e.Level == 5 && ZryRefFold(e.Name).contains(needle))
                       found << no;
                   entries.insert(no, std::move(e));
               });
    // The last record in key order of each code of the common materials names it.
    QHash<QString, QString> shown;
    ForEachRow(db,
               {QStringLiteral("Select ZairCode, ZairName, ZairKika From ") + MaterialTable(),
                QStringLiteral("Where SystemKubn = 1 And JichitaiCode = :City"),
                QStringLiteral("Order By ZairCode, StartYmd")},
               {{QStringLiteral("City"), QStringLiteral("99999")}}, [&](const TMyQry &q) {
                   // Insert replaces an earlier value, so with ascending start dates the newest
                   // record's name remains. No validity date is tested here, unlike in
                   // ReadMaterials.
                   shown.insert(Text(q, "ZAIRCODE"),
                                AppendSlashNote(Text(q, "ZAIRNAME"), Text(q, "ZAIRKIKA")));
               });
    std::vector<TFindZryItem> out;
    for (const qint32 no : found) {
        TFindZryItem item;
        qint32 at = no;
        // The level is counted by steps up from the match, not taken from the ancestor's own
        // ZAIRLEVEL.
        for (int level = 5; level >= 0; --level) {
            const auto e = entries.constFind(at);
            if (e == entries.constEnd())
                break; // an ancestor that is missing leaves its level and those above empty
            const size_t l = size_t(level);
            item.No[l] = at;
            item.Code[l] = e->Code;
            item.Parent[l] = e->Parent;
            item.Order[l] = e->Order;
            item.Name[l] = e->Name;
            item.Disp[l] = e->Name;
            at = e->Parent;
        }
        // The list shows the material master's name with its 規格; a code not found among the common
        // materials keeps the name of the reference entry.
        item.Disp[5] = shown.value(item.Code[5], item.Name[5]);
        // Padding to four digits makes text order equal number order for orders from 0 to 9999: 2
        // and 10 become "0002" and "0010", whereas "10" would sort before "2". A missing ancestor
        // counts as "0000" and sorts first.
        for (const qint32 order : item.Order)
            item.SortKey += QStringLiteral("%1").arg(order, 4, 10, QLatin1Char('0'));
        // A candidate whose ancestor on a filtered level is missing has -1 there, so it is left
        // out as soon as that filter is set.
        if ((group == -1 || item.No[0] == group) && (division == -1 || item.No[1] == division))
            out.push_back(std::move(item));
    }
    // Candidates with equal keys keep the ZairNo order in which they were found.
    std::stable_sort(out.begin(), out.end(), [](const TFindZryItem &a, const TFindZryItem &b) {
        return a.SortKey < b.SortKey;
    });
    return out;
}

QStringList CandidateTexts(const std::vector<TFindZryItem> &list, int row, int topRow)
{
    QStringList texts;
    const TFindZryItem &item = list.at(size_t(row));
    const TFindZryItem *above = row > 0 && row != topRow ? &list.at(size_t(row - 1)) : nullptr;
    bool sameGroup = above != nullptr;
    for (size_t l = 0; l < size_t(kZryRefLevels); ++l) {
        // Once a level differs, everything below it is shown, even where the names agree. If the
        // row above has the path 1, 5, 9 and this one 1, 6, 9, only the first text is blank.
        sameGroup = sameGroup && above->No[l] == item.No[l];
        texts << (sameGroup ? QString() : item.Disp[l]);
    }
    return texts;
}

std::vector<TZryRefObj> SearchZryByNameOrCode(TMyDb &db, const TZryRefDesign &design,
                                              TZryRefNMode mode, const QString &text)
{
    const QString needle = ZryRefFold(text);
    struct Row
    {
        QString Start;
        TZryRefObj Obj;
    };
    std::vector<Row> rows;
    ForEachRow(db,
               {QStringLiteral("Select * From ") + MaterialTable(),
                QStringLiteral("Where SystemKubn = :SystemKubn And JichitaiCode = :JichitaiCode"),
                QStringLiteral("  And StartYmd <= :MasterYmd And QuitYmd >= :MasterYmd"),
                QStringLiteral("Order By ZairCode, StartYmd Desc")},
               {{QStringLiteral("SystemKubn"), design.SystemKubn},
                {QStringLiteral("JichitaiCode"), design.JichitaiCode},
                {QStringLiteral("MasterYmd"), design.Date}},
               [&](const TMyQry &q) {
                   const QString start = Text(q, "STARTYMD");
                   const QString code = Text(q, "ZAIRCODE"), name = Text(q, "ZAIRNAME");
                   // The folding is done here and not in SQL, so every record of the design's
                   // class and municipality valid at its date is fetched, and the text is tested
                   // row by row.
                   if (!ZryRefFold(mode == TZryRefNMode::Name ? name : code).contains(needle))
                       return;
                   Row r;
                   r.Start = start;
                   r.Obj.Code = code;
                   r.Obj.SystemKubn = qint16(design.SystemKubn);
                   r.Obj.JichitaiCode = design.JichitaiCode;
                   r.Obj.ZairName = name;
                   r.Obj.ZairKika = Text(q, "ZAIRKIKA");
                   r.Obj.ZairTani = Text(q, "ZAIRTANI");
                   r.Obj.TotalFlags = TotalFlagDigits(Text(q, "TOTALFLAG"));
                   r.Obj.ZairDist = qint16(Int(q, "ZAIRDIST"));
                   // Only the name is listed here, without the 規格 that ReadMaterials appends.
                   r.Obj.Text = r.Obj.ZairName;
                   rows.push_back(std::move(r));
               });
    // In ordinal code order whatever the server's collation, the newest start first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        const int c = QString::compare(a.Obj.Code, b.Obj.Code, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.Start > b.Start;
    });
    std::vector<TZryRefObj> result;
    // Rows arrive in code order, so the growing result is itself sorted and can be bisected for a
    // code already taken. The first row of a code has the newest start, and later ones are
    // dropped.
    for (Row &r : rows)
        if (FindZryCode(result, r.Obj.Code) < 0)
            result.push_back(std::move(r.Obj));
    return result;
}

// The list must ascend by the same case-sensitive comparison, as the result of
// SearchZryByNameOrCode does. Lists of TZryRefLevels follow ZairOrder and cannot be searched this
// way.
int FindZryCode(const std::vector<TZryRefObj> &list, const QString &code)
{
    return BinarySearch(list, int(list.size()), code,
                        [](const std::vector<TZryRefObj> &l, int i, const QString &key) {
                            return QString::compare(l[size_t(i)].Code, key, Qt::CaseSensitive);
                        });
}

} // namespace zq
