/*
 * Fills the lists and trees that dialogs show from the master tables, and supplies the fixed names
 * of cost items. Most look-ups clear their targets, run a bound query through ForEachRow and
 * append to each target in step, so the same index means the same row in parallel lists. Look-ups
 * by design share ForEachDesignRow, which narrows a master to the design's key and date; the
 * prefectures and the materials are read through table objects instead. The name functions touch
 * no database: they choose a constant table by work mode and date and index into it. The only
 * state kept between calls is the unit cache, which the caller owns.
 */
#include "database/MasterLookups.h"
#include "database/QueryRows.h"

#include "database/DbTblTool.h"
#include "database/MyDb.h"
#include "database/MyQry.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/RecentFiles.h"
#include "foundation/ZQResource.h"

#include <map>

namespace zq {

namespace {

// Compared as text with the design's date, which gives calendar order because both are eight
// digits, year first: "20170331" sorts before it, "20170401" does not.
const QString kSwitchDate = QStringLiteral("20170401");

// Appends to store and hands the same list back, so a second call with one store would double its
// entries.
const QStringList &Names(std::initializer_list<const char *> texts, QStringList &store)
{
    for (const char *t : texts)
        store << QString::fromUtf8(t);
    return store;
}

// The reference r exists to run Names once: its static initializer fills s on the first call, and
// later calls just return the filled list. The tables are thus built on first use and stay valid
// to the end of the program.
#define ZQ_NAME_TABLE(Fn, ...)                                                                     \
    const QStringList &Fn()                                                                        \
    {                                                                                              \
        static QStringList s;                                                                      \
        static const QStringList &r = Names({__VA_ARGS__}, s);                                     \
        return r;                                                                                  \
    }

// Callers pick names by position, so an entry may be replaced but not moved or dropped. The empty
// texts hold the places of items that have no name in that table. The first two tables differ at
// index 3 only.
ZQ_NAME_TABLE(OverheadBefore, "共通仮設費", "現場管理費", "一般管理費等", "イメージアップ経費",
              "間接労務費", "工場管理費", "中止期間中の現場維持費", "工事価格", "請負工事費")
ZQ_NAME_TABLE(OverheadFrom, "共通仮設費", "現場管理費", "一般管理費等", "現場環境改善費",
              "間接労務費", "工場管理費", "中止期間中の現場維持費", "工事価格", "請負工事費")
ZQ_NAME_TABLE(OverheadTrack1, "共通仮設費", "現場管理費", "一般管理費等", "", "", "", "", "", "")
ZQ_NAME_TABLE(OverheadTrackOther, "一般共通費", "現場経費", "一般管理費等", "", "", "", "", "", "")
ZQ_NAME_TABLE(SuffixMode0, "(積上分)", "(率計上)")
ZQ_NAME_TABLE(SuffixMode1, "積上げ分", "")
ZQ_NAME_TABLE(CostLevels, "工場製作費", "工場純工事費", "工場製作原価", "直接工事費", "共通仮設費",
              "純工事費", "現場原価", "工事原価", "消費税相当額", "工事費計")
ZQ_NAME_TABLE(KasetuBefore, "", "架設等", "", "運搬費", "準備費", "事業損失防止施設費", "安全費",
              "役務費", "技術管理費", "営繕費", "イメージアップ経費")
ZQ_NAME_TABLE(KasetuFrom, "", "架設等", "", "運搬費", "準備費", "事業損失防止施設費", "安全費",
              "役務費", "技術管理費", "営繕費", "現場環境改善費")
ZQ_NAME_TABLE(TermPrefixes, "11", "12", "41", "43", "51", "61", "64")

#undef ZQ_NAME_TABLE

QString At(const QStringList &table, int index)
{
    // An index outside the table, negative ones included, gives an empty text instead of failing.
    return table.value(index);
}

bool FromSwitch(const TDesignMasterKey &d)
{
    // An empty date sorts before every other text, so a design without a date gets the earlier
    // names.
    return d.Date >= kSwitchDate;
}

void Clear(std::initializer_list<QStringList *> targets)
{
    // Callers pass null for a list they do not want; Add skips null in the same way.
    for (QStringList *t : targets)
        if (t)
            t->clear();
}

void Add(QStringList *target, const QString &text)
{
    if (target)
        target->append(text);
}

QString CodeAndName(const QString &code, const QString &name)
{
    return code + QStringLiteral("：") + name;
}

// The cache remembers system and municipality but neither column nor table, so each master needs a
// cache of its own: sharing one between FillTaniList and FillZairTaniList would return the units
// of the wrong master.
void FillUnits(TMyDb &db, TUnitNameCache &cache, QStringList &box, qint16 systemClass,
               const QString &municipality, const QString &column, const QString &table)
{
    // An empty list counts as not loaded, so a key that has no units is queried again at each
    // call.
    if (cache.Items.isEmpty() || cache.Key != systemClass || cache.KeyText != municipality) {
        cache.Items.clear();
        cache.Key = systemClass;
        cache.KeyText = municipality;
        ForEachRow(db,
                   {QStringLiteral("Select %1 From %2").arg(column, CheckedTableName(table)),
                    QStringLiteral("Where SystemKubn   = :ASystemKubn"),
                    QStringLiteral("And   JichitaiCode = :AJichitaiCode"),
                    QStringLiteral("Group By %1").arg(column)},
                   {{QStringLiteral("ASystemKubn"), qint32(systemClass)},
                    {QStringLiteral("AJichitaiCode"), municipality}},
                   [&](TMyQry &q) {
                       // Trimming serves only to drop blank units; the unit itself is stored as
                       // read, so it still equals the text in the master.
                       const QString unit = q.FieldByName(column).AsString();
                       if (!TrimChars(unit, kBlanks).isEmpty())
                           cache.Items << unit;
                   });
    }
    box = cache.Items;
}

// The rows of a master of the design's system, municipality and category valid at its date.
template <class F>
void ForEachDesignRow(TMyDb &db, const TTableDef &def, const TDesignMasterKey &design,
                      const QString &order, F &&row)
{
    // An incomplete key gives no rows and no error, which leaves the callers' freshly cleared
    // lists empty. Complete does not look at Date.
    if (!design.Complete())
        return;
    // The validity bounds are inclusive at both ends. The order text goes into the statement
    // unbound, so it must be a fixed column list from the code, as it is in the callers below, and
    // no outside text.
    ForEachRow(db,
               {QStringLiteral("Select * From %1").arg(CheckedTableName(def.BaseName)),
                QStringLiteral(
                    "Where SYSTEMKUBN = :ASYS And JICHITAICODE = :AJICHI And GYOMUKUBN = :AGYOMU"),
                QStringLiteral("And STARTYMD <= :ADATE And QUITYMD >= :ADATE"),
                QStringLiteral("Order By %1").arg(order)},
               {{QStringLiteral("ASYS"), qint32(design.SystemKubn)},
                {QStringLiteral("AJICHI"), design.JichitaiCode},
                {QStringLiteral("AGYOMU"), qint32(design.GyomuKubn)},
                {QStringLiteral("ADATE"), design.Date}},
               row);
}

} // namespace

// ------------------------------------------------------------------ tree master

int QueryTreeMaster(TMyDb &db, TMasterNodeView *view, TMstLstTRM &list, qint16 gyomuKubn,
                    qint16 systemClass, const QString &municipality, const QString &date,
                    int maxLevel)
{
    list.Clear();
    if (view)
        view->Clear();
    // Every value is bound: the keys may come from an imported design file.
    QStringList conditions;
    // Filled side by side with conditions, so that exactly the placeholders present in the
    // statement get a value. A negative number drops its condition, while 0 is a real key and
    // filters.
    std::map<QString, QVariant> params;
    if (gyomuKubn >= 0) {
        conditions << QStringLiteral("(Gyomukubn = :AGYOMU)");
        params[QStringLiteral("AGYOMU")] = qint32(gyomuKubn);
    }
    if (systemClass >= 0) {
        conditions << QStringLiteral("(SystemKubn = :ASYS)");
        params[QStringLiteral("ASYS")] = qint32(systemClass);
    }
    if (!municipality.isEmpty()) {
        conditions << QStringLiteral("(JichitaiCode = :AJICHI)");
        params[QStringLiteral("AJICHI")] = municipality;
    }
    if (!date.isEmpty()) {
        conditions << QStringLiteral("(StartYMD <= :ADATE And QuitYMD >= :ADATE)");
        params[QStringLiteral("ADATE")] = date;
    }
    // Present in every call, so the Where clause is never left without a condition.
    conditions << QStringLiteral("(TreeLevel <= :ALEVEL)");
    params[QStringLiteral("ALEVEL")] = maxLevel;

    TTblTRM reader(&db);
    // The latest node at each level, from which the next row finds its parent one level up. Rows
    // of levels 0, 1, 2, 2, 1 give a root, its child, two grandchildren, and a second child of the
    // root. This relies on SequenceNo putting a parent before its children.
    std::map<int, TMasterNode *> lastOfLevel;
    ForEachRow(db,
               {QStringLiteral("Select * From %1").arg(CheckedTableName(reader.TableName())),
                QStringLiteral("Where ") + conditions.join(QStringLiteral(" And ")),
                QStringLiteral("Order By Gyomukubn, SystemKubn, JichitaiCode, SequenceNo")},
               params, [&](TMyQry &q) {
                   // The reader takes its fields from the query's current row just long enough to
                   // copy them into the item, and is detached again before the next row.
                   reader.SetSource(&q);
                   TMstItmTRM *item = list.NewItem(true);
                   item->ReadFrom(reader);
                   reader.ClearSource();
                   const int level = item->Int(trmTREELEVEL);
                   // Rows that get no node still stay in list, so the returned count can exceed
                   // the number of nodes.
                   if (!view || level < 0 || level > 2)
                       return;
                   auto parent = lastOfLevel.find(level - 1);
                   // Without a node one level up, the row becomes a top-level node.
                   TMasterNode *node =
                       view->AddChildText(parent == lastOfLevel.end() ? nullptr : parent->second,
                                          item->Str(trmMSYONAME));
                   // The node is handed the pointer of the item in list, so list must not be
                   // emptied while the view's items are still used.
                   view->SetItem(node, item);
                   lastOfLevel[level] = node;
               });
    return list.Count();
}

void CopyTreeMaster(TMasterNodeView &view, TMasterNodeView &view2, TMstLstTRM &list2)
{
    view2.Clear();
    list2.Clear();
    // Maps each source node to its copy. The walk meets a parent before its children, so the
    // parent's copy is already here when a child looks it up.
    std::map<TMasterNode *, TMasterNode *> copies;
    for (TMasterNode *n = view.FindFirst(); n; n = view.FindNext(n)) {
        TMasterNode *parent = view.GetParent(n);
        TMasterNode *copy = view2.AddChildText(parent ? copies[parent] : nullptr, view.Caption(n));
        copies[n] = copy;
        // A node without an item is copied with its caption alone. The others get a duplicate in
        // list2, so the copied tree does not depend on the source list.
        if (const TMstItmTRM *item = view.Item(n)) {
            TMstItmTRM *dup = list2.NewItem(true);
            dup->CopyFrom(*item);
            dup->Mark = item->Mark;
            view2.SetItem(copy, dup);
        }
    }
}

// ------------------------------------------------------------------ regions and cost masters

void FillKenLists(TMyDb &db, QStringList *target1, QStringList *target2, QStringList *target3,
                  const QString &date)
{
    // Cleared before the date is checked, so a call without a date empties the lists rather than
    // leaving old entries.
    Clear({target1, target2, target3});
    if (date.isEmpty())
        return;
    // The pooled table is declared after the tool it comes from and is therefore destroyed before
    // it; keep this order.
    TDbTblTool tool(&db);
    TPooledTable<TTblMKN> table(tool, std::nullopt, true);
    table->SelectIndex(0);
    for (table->First(); !table->Eof(); table->Next()) {
        // Fields 1 and 2 bound the validity, both days included: for "20200401", a row from
        // "20200401" to "20210331" is kept.
        if (table->GetString(1) > date || table->GetString(2) < date)
            continue;
        Add(target1, CodeAndName(table->GetString(0), table->GetString(3)));
        Add(target2, table->GetString(4));
        Add(target3, table->GetString(0));
    }
}

void FillChikuLists(TMyDb &db, QStringList *target1, QStringList *target2, const QString &kenCode,
                    const QString &date)
{
    Clear({target1, target2});
    if (kenCode.isEmpty() || date.isEmpty())
        return;
    ForEachRow(db,
               {QStringLiteral("Select * from %1").arg(CheckedTableName(TableDefMCH().BaseName)),
                QStringLiteral("Where (KENCODE   =  :AKENCODE)"),
                QStringLiteral("And   (STARTYMD  <= :ASTARTYMD)"),
                QStringLiteral("And   (QUITYMD   >= :AQUITYMD)"),
                QStringLiteral("And   (TANKAKUBN =  :ATANKAKUBN)"),
                QStringLiteral("Order By TANKAKUBN, CHIKUCODE")},
               {{QStringLiteral("AKENCODE"), kenCode},
                {QStringLiteral("ASTARTYMD"), date},
                {QStringLiteral("AQUITYMD"), date},
                {QStringLiteral("ATANKAKUBN"), QStringLiteral("3")}},
               [&](TMyQry &q) {
                   const QString code = q.FieldByName(QStringLiteral("CHIKUCODE")).AsString();
                   Add(target1,
                       CodeAndName(code, q.FieldByName(QStringLiteral("CHIKUNAME")).AsString()));
                   Add(target2, code);
               });
}

void FillKousyuLists(TMyDb &db, const TDesignMasterKey &design, QStringList *target1,
                     QStringList *target2, QStringList *target3)
{
    Clear({target1, target2, target3});
    // A work type with two rows valid at the date is listed twice, the earlier start first.
    ForEachDesignRow(
        db, TableDefMKS(), design, QStringLiteral("KOUSYUCODE, STARTYMD"), [&](TMyQry &q) {
            if (q.FieldByName(QStringLiteral("KOUSYUDSPKUBN")).AsInteger() == 0)
                return;
            const QString code = q.FieldByName(QStringLiteral("KOUSYUCODE")).AsString();
            Add(target1, CodeAndName(code, q.FieldByName(QStringLiteral("KOUSYUNAME")).AsString()));
            Add(target2, code);
            Add(target3, q.FieldByName(QStringLiteral("TEKIYOKIJUN")).AsString());
        });
}

void FillYougoLists(TMyDb &db, const TDesignMasterKey &design, QStringList *target1,
                    QStringList *target2, QStringList *target3, int prefixIndex)
{
    Clear({target1, target2, target3});
    // An unknown prefixIndex gives an empty prefix and must stop here, because every code starts
    // with an empty text and all terms would be listed. Index 2 gives "41", which lets "4102"
    // through but not "4301".
    const QString prefix = OverheadTermPrefixes().value(prefixIndex);
    if (prefix.isEmpty())
        return;
    ForEachDesignRow(db, TableDefMRN(), design, QStringLiteral("YOUGOCODE, STARTYMD"),
                     [&](TMyQry &q) {
                         const QString code = q.FieldByName(QStringLiteral("YOUGOCODE")).AsString();
                         if (q.FieldByName(QStringLiteral("YOUGODSPKUBN")).AsInteger() == 0 ||
                             !code.startsWith(prefix))
                             return;
                         Add(target1, q.FieldByName(QStringLiteral("YOUGONAME")).AsString());
                         Add(target2, code);
                         Add(target3, q.FieldByName(QStringLiteral("TEKIYOKIJUN")).AsString());
                     });
}

bool GetDaitoshiKeisu(TMyDb &db, const TDesignMasterKey &design, const QString &kousyuCode,
                      const QString &yougoCode, Extended &value)
{
    // Set before any check, so value is 0 whenever the result is false.
    value = 0;
    if (!design.Complete() || kousyuCode.isEmpty() || yougoCode.isEmpty())
        return false;
    bool found = false;
    ForEachDesignRow(db, TableDefMDH(), design, QStringLiteral("KOUSYUCODE, YOUGOCODE, STARTYMD"),
                     [&](TMyQry &q) {
                         // The callback cannot end the loop, so found makes it ignore the rows
                         // after the first match. Of several valid rows, the one with the earliest
                         // STARTYMD therefore counts.
                         if (found ||
                             q.FieldByName(QStringLiteral("KOUSYUCODE")).AsString() != kousyuCode ||
                             q.FieldByName(QStringLiteral("YOUGOCODE")).AsString() != yougoCode)
                             return;
                         value = q.FieldByName(QStringLiteral("DAITOSHIKEISU")).AsFloat();
                         found = true;
                     });
    return found;
}

void FillTaniList(TMyDb &db, TUnitNameCache &cache, QStringList &box, qint16 systemClass,
                  const QString &municipality)
{
    FillUnits(db, cache, box, systemClass, municipality, QStringLiteral("MsyoTani"),
              TableDefTRM().BaseName);
}

void FillZairTaniList(TMyDb &db, TUnitNameCache &cache, QStringList &box, qint16 systemClass,
                      const QString &municipality)
{
    FillUnits(db, cache, box, systemClass, municipality, QStringLiteral("ZairTani"),
              TableDefZAM().BaseName);
}

void FillRecentHachu(QStringList &box)
{
    LoadRecentHachu(box);
}

// The position in the text selects the flag: "1x03" gives 1, 0, 0, 3, and the short text "12"
// gives 1, 2, 0, 0. Characters after the fourth are ignored.
std::array<qint32, 4> TotalFlagDigits(const QString &text)
{
    std::array<qint32, 4> flags{};
    for (int i = 0; i < 4 && i < text.size(); ++i)
        if (text.at(i).isDigit())
            flags[size_t(i)] = text.at(i).digitValue();
    return flags;
}

std::optional<TZairyoMasterRow> FindValidZairyoRow(TTblZAM &table, qint16 systemClass,
                                                   const QString &municipality,
                                                   const QString &zairCode, const QString &date)
{
    // Closes the table on each return and also when a call throws. A table the caller had open is
    // closed too, so its position must not be relied on afterwards.
    struct CloseGuard
    {
        TTblZAM &Table;
        ~CloseGuard() { Table.Close(); }
    } guard{table};
    table.Open();
    table.SelectIndex(0);
    // Equal lower and upper bounds limit the walk to the rows of this one material.
    table.SetRange({systemClass, municipality, zairCode}, {systemClass, municipality, zairCode});
    // The newest row first.
    for (table.Last(); !table.Bof(); table.Prior()) {
        if (Cp932Compare(table.GetString(zamSTARTYMD), date) > 0 ||
            Cp932Compare(table.GetString(zamQUITYMD), date) < 0)
            continue;
        // The values are copied out before the guard closes the table, so the result stays usable
        // afterwards.
        TZairyoMasterRow row;
        row.Name = table.GetString(zamZAIRNAME);
        row.Kika = table.GetString(zamZAIRKIKA);
        row.Tani = table.GetString(zamZAIRTANI);
        row.ConvertTbl = table.GetString(zamCONVERTTBL);
        row.TaniMarume = table.GetString(zamTANIMARUME);
        row.TotalFlag = table.GetString(zamTOTALFLAG);
        row.ZairDist = table.GetInteger(zamZAIRDIST);
        return row;
    }
    return std::nullopt;
}

bool FindZairyoMarumeTexts(TTblZAM &table, qint16 systemClass, const QString &municipality,
                           const QString &zairCode, const QString &date, QString &convertTbl,
                           QString &taniMarume)
{
    // When no row is valid, both output texts keep what the caller had in them.
    const auto row = FindValidZairyoRow(table, systemClass, municipality, zairCode, date);
    if (!row)
        return false;
    convertTbl = row->ConvertTbl;
    taniMarume = row->TaniMarume;
    return true;
}

// ------------------------------------------------------------------ cost name tables

int GetDesignSalesTaxRate(const TZQResource &resource, const TDesignMasterKey &design)
{
    return design.Date.isEmpty() ? 0 : StrToIntSafe(resource.GetSalesTaxRate(design.Date));
}

QString GetSyokeihiName(int index, const TDesignMasterKey &design)
{
    // Track work ignores the date. Its tables name only indexes 0 to 2, so 3 to 8 give an empty
    // text.
    if (design.TrackWorkMode)
        return At(design.GyomuKubn == 1 ? OverheadTrack1() : OverheadTrackOther(), index);
    return At(FromSwitch(design) ? OverheadFrom() : OverheadBefore(), index);
}

QString GetSyokeihiNameEx(int index, int suffixIndex, int mode, const TDesignMasterKey &design)
{
    const QString name = GetSyokeihiName(index, design);
    // For index 0, mode 0 with suffix 1 gives "共通仮設費(率計上)", while mode 1 with suffix 1 adds an
    // empty text and leaves the name as it is.
    if (mode == 0)
        return name + At(SuffixMode0(), suffixIndex);
    if (mode == 1)
        return name + At(SuffixMode1(), suffixIndex);
    return name;
}

QString GetCostLevelName(int index)
{
    return At(CostLevels(), index);
}

QString GetCostLevelNameEx(int index, bool plain)
{
    // Index 3 gives "直接工事費" when plain, else "（直接工事費）".
    const QString name = GetCostLevelName(index);
    return plain ? name : QStringLiteral("（") + name + QStringLiteral("）");
}

QString GetKasetuItemName(int index, const TDesignMasterKey &design)
{
    // Track work keeps the earlier names at any date. The choice shows at index 10 only:
    // "イメージアップ経費" or, from the switch date on, "現場環境改善費".
    return At(!design.TrackWorkMode && FromSwitch(design) ? KasetuFrom() : KasetuBefore(), index);
}

// FillYougoLists takes its prefixIndex as a position in this list.
const QStringList &OverheadTermPrefixes()
{
    return TermPrefixes();
}

} // namespace zq
