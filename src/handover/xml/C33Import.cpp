// The C33 hand-over import: the estimating system's answer merged into the open work with its
// revision checks, or built into a new work of the user from the tree master when none is open.
// Each import is one transaction over the work tables, so a file that fails part-way changes
// nothing.
#include "handover/xml/C33Export.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "handover/TrList.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/C34Export.h"
#include "handover/xml/ExportPasses.h"
#include "handover/xml/HandoverFile.h"
#include "handover/xml/HandoverImport.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace zq {

// ---------------------------------------------------------------- the tree master

TSekRenTRMItem &TSekRenTRMList::AddItem()
{
    // The reference points into the vector, so the next AddItem may invalidate it: fill one item
    // completely before adding another, and call Sort before the first Find.
    return m_items.emplace_back();
}

void TSekRenTRMList::Sort()
{
    // Items equal in level, code and sequence keep the order in which they were added, so Find
    // gives the same answer for the same input.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TSekRenTRMItem &a, const TSekRenTRMItem &b) {
                         return std::tie(a.Level, a.MsyoCode, a.SequenceNo) <
                                std::tie(b.Level, b.MsyoCode, b.SequenceNo);
                     });
}

const TSekRenTRMItem *TSekRenTRMList::Find(int level, const QString &code) const
{
    // The search compares only level and code, the leading part of the sort order, so among items
    // sharing both it lands on the one with the lowest sequence. It needs a sorted list; on an
    // unsorted one the result is meaningless.
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), std::tie(level, code),
                                     [](const TSekRenTRMItem &i, const auto &key) {
                                         return std::tie(i.Level, i.MsyoCode) < key;
                                     });
    // The lower bound is merely the first item not below the key. It can be the end of the list or
    // an item of another level or code, so both are checked before it is returned.
    if (at == m_items.end() || at->Level != level || at->MsyoCode != code)
        return nullptr;
    // The pointer refers to the list's own storage and holds only until the list is changed or
    // destroyed.
    return &*at;
}

// Only the direct children of the root are looked at, in file order. A row whose code head the
// list lacks does not end the search; the next row gets its turn. A null root gives nullptr, which
// the caller answers with defaults.
const TSekRenTRMItem *FindMasterRootItem(const TSekRenTRMList &list, const TXMLNode *root)
{
    for (const TXMLNode *r = root ? root->FirstChild() : nullptr; r; r = r->NextSibling()) {
        if (!r->IsElement() || r->Name() != kHandoverRow)
            continue;
        const int level = RowLevel(r);
        if (level > 0)
            continue;
        if (const TSekRenTRMItem *item =
                list.Find(level, GetCodeHead(level, RowText(r, "MSYO_CODE"))))
            return item;
    }
    return nullptr;
}

QString HandoverDateOf(const QString &month)
{
    QString ymd = month;
    // Only a six-character month gets a day: "202404" becomes "20240401", while an eight-character
    // date keeps its length and an empty text stays empty. The fill characters are replaced
    // afterwards, so "2024 4" also ends as "20240401".
    if (ymd.size() == 6)
        ymd += QStringLiteral("01");
    return ymd.replace(u' ', u'0').replace(u'*', u'0');
}

// ---------------------------------------------------------------- the import

namespace {

QString E(const TXMLNode *row, const char *name)
{
    return RowText(row, name);
}

bool SameQuantity(const QString &a, const QString &b)
{
    // Both texts are turned into numbers and formatted alike before the comparison, so "1.50" and
    // "1.5" count as the same quantity, as do two values that differ only beyond what the format
    // shows.
    return FormatQuantity6(StrToFloatSafe(a)) == FormatQuantity6(StrToFloatSafe(b));
}

} // namespace

// One import run over a parsed document. The base class drives the passes and calls the overrides
// here: the header is written first, FirstPass settles the codes, then Match pairs a row with a
// known item and NodeRow or UnitRow stores it. Rows depend on what earlier rows left in the path
// members, so parents have to be handled before their children. The same object serves an open
// design and a new one, told apart by m_open.
class TSekRenC33::TImport : public THandoverImport
{
public:
    TImport(TSekRenC33 &job, TXMLTag &doc, const QString &fileName, bool openDesign)
        : THandoverImport(job.m_db, *job.m_tool, job.m_progress, doc, fileName, openDesign)
        , m_job(job)
        , m_unitItem(size_t(kDeepestHandoverLevel) + 2, nullptr)
    {
    }

private:
    bool NumberUniqueRows() override { return m_job.NumberUniqueRows(); }
    void NewAttributes() override;
    void EditAttributes() override;
    void FirstPass() override;
    QString MirrorNodeCode(int level, const QString &, const QString &, const QString &code,
                           const QString &sequence) const override
    {
        return MakeCodeWithTail(level, code, sequence);
    }
    QString MirrorUnitCode(int, const QString &zairCode, const QString &taniCode) const override
    {
        return HandoverUnitCode(zairCode, taniCode);
    }
    bool MirrorsCommonCost() const override;
    TTrItem *Match(const TXMLNode *row, int level) override;
    void NodeRow(TXMLNode *row, int level, TTrItem *match) override;
    void UnitRow(TXMLNode *row, int level, TTrItem *match) override;
    bool NeedsRepair(bool codesOk, bool numbersOk) override;

    void WriteSettings(TTblATW &a);
    void MasterCodes(TTblATW &a, const QString &ymd);
    void DesignClasses(int level, const TXMLNode *row);
    QString PathKey(int level, bool headOnly) const;
    // A matched row whose code changed: its item and every item below it take their new keys.
    void Rename(TTrItem *item, const QString &code, bool unit);
    QString Quantity(const TXMLNode *row, int level, const char *tag) const;
    bool Changed(const TXMLTag &blocks, const QString &quantity, bool picked) const;
    void PutItems(TXMLTag &blocks, TXMLNode *block, const TXMLNode *row,
                  std::initializer_list<std::pair<const char *, const char *>> items);
    void Corrections(TXMLTag &blocks, TXMLNode *data, const TXMLNode *row);
    void CalcRow(TTrObj &parent, TTrObj &node, const QString &quantity, bool changed);
    void UnitHeader(TLsObj &sheet, TTrObj &node);
    Extended RowPlan(const QString &conversion, const QString &unit, const QString &quantity) const;

    TSekRenC33 &m_job;
    // UnitRow files an item under its own level plus one, so the slot Match reads at a row's level
    // holds the last row written directly above that level. The two extra slots in the constructor
    // make room for this shift.
    std::vector<TTrItem *> m_unitItem; // by TANSLISTLEVEL, the item of the last row written
    // Direct children by parent, built by the first Rename only, since an import without changed
    // codes never needs it. From then on Match has to add each new item that has a parent.
    std::unordered_map<const TTrItem *, std::vector<TTrItem *>> m_children;
    bool m_childrenKnown = false;
    // NodeRow sets it at level 4 and RowPlan merges it into the conversions of the unit-price rows
    // that follow, so it is right only while those rows belong to that node.
    TTrCnvMarume m_nodeConversion; // of the level-4 node on the path
    // The change count: taken from the stored record for an open design, from the file for a new
    // one. UnitRow compares it with zero to decide whether existing picked rows keep their
    // conditions.
    qint16 m_upCount = 0;
    // An empty text means that no named row of that level has been met yet; DesignClasses relies
    // on this to stop after the first.
    QString m_jigo, m_kubnName;
};

// ---------------------------------------------------------------- header

void TSekRenC33::TImport::WriteSettings(TTblATW &a)
{
    StoreHandoverSettings(a, [this](TXMLTag &settings, TXMLNode *root) {
        settings.WriteStringOrDelete(settings.ForceNode(root, {QStringLiteral("%blst_data")}),
                                     E(m_root, "RIKKATUHOSEI2"), QStringLiteral("%st_roumuhosei2"));
    });
}

void TSekRenC33::TImport::EditAttributes()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    // The revision is checked while the record is still only being read, so a refused file ends
    // the import before any field is edited.
    CheckRevision(a);
    m_upCount = a.GetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    a.Edit();
    a.SetSmallint(a.IndexOfField(QStringLiteral("RENKEIKUBN")), 1);
    a.SetString(a.IndexOfField(QStringLiteral("SEKICODE")), E(m_root, "SEKI_CODE"));
    a.SetString(a.IndexOfField(QStringLiteral("KOJIUPDATEYMD")), HandoverToday());
    a.SetString(a.IndexOfField(QStringLiteral("KOJIUPDATEHHMM")), HandoverNow());
    WriteSettings(a);
    a.Post();
}

// Fills the business, system and municipality codes from the tree master and the district code
// from the prefecture table, both as valid on ymd. Validity is compared as text, which gives the
// order of dates only for full eight-character values; that is why the caller passes the result of
// HandoverDateOf.
void TSekRenC33::TImport::MasterCodes(TTblATW &a, const QString &ymd)
{
    TSekRenTRMList list;
    {
        TPooledTable<TTblTRM> masters(Tool(), std::nullopt, true);
        TPooledQuery q(Tool());
        // Declared after the query, the guard runs before the query goes back to its pool, so it
        // is returned closed even when reading a field throws.
        const auto close = qScopeGuard([&] { q->Close(); });
        q->GetSQL() = QStringList{
            QStringLiteral("Select TREELEVEL, MSYOCODE, KANRICODE, SEQUENCENO, GYOMUKUBN, "
                           "SYSTEMKUBN, JICHITAICODE, CONVERTTBL, TREEMARUME From %1")
                .arg(masters->TableName()),
            QStringLiteral("Where (STARTYMD <= :STARTYMD)"),
            QStringLiteral(" and  (QUITYMD  >= :QUITYMD)")};
        q->ParamByName(QStringLiteral("STARTYMD")).SetAsString(ymd);
        q->ParamByName(QStringLiteral("QUITYMD")).SetAsString(ymd);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            const int level = q->FieldByName(QStringLiteral("TREELEVEL")).AsInteger();
            if (level != 0 && level != 4)
                continue;
            TSekRenTRMItem &item = list.AddItem();
            item.Level = level;
            item.MsyoCode = q->FieldByName(QStringLiteral("MSYOCODE")).AsString();
            item.KanriCode = q->FieldByName(QStringLiteral("KANRICODE")).AsString();
            item.SequenceNo = q->FieldByName(QStringLiteral("SEQUENCENO")).AsInteger();
            item.GyomuKubn = q->FieldByName(QStringLiteral("GYOMUKUBN")).AsInteger();
            item.SystemKubn = q->FieldByName(QStringLiteral("SYSTEMKUBN")).AsInteger();
            item.JichitaiCode = q->FieldByName(QStringLiteral("JICHITAICODE")).AsString();
            item.ConvertTbl = q->FieldByName(QStringLiteral("CONVERTTBL")).AsString();
            item.TreeMarume = q->FieldByName(QStringLiteral("TREEMARUME")).AsString();
        }
    }
    // FindMasterRootItem searches by bisection, so the sort has to come after the last AddItem and
    // before the lookup.
    list.Sort();
    const TSekRenTRMItem *root = FindMasterRootItem(list, m_root);
    // Without a matching master row the new design still gets definite codes: 1, 101 and "99999".
    a.SetSmallint(a.IndexOfField(QStringLiteral("GYOMUKUBN")), qint16(root ? root->GyomuKubn : 1));
    a.SetSmallint(a.IndexOfField(QStringLiteral("SYSTEMKUBN")),
                  qint16(root ? root->SystemKubn : 101));
    a.SetString(a.IndexOfField(QStringLiteral("JICHITAICODE")),
                root ? root->JichitaiCode : QStringLiteral("99999"));

    // The prefecture's district code valid at the date, the first in the master's order.
    const QString ken = E(m_root, "KEN_CODE");
    QString chikuKen;
    TPooledTable<TTblMKN> prefectures(Tool(), std::nullopt, true);
    TTblMKN &p = *prefectures;
    p.SelectIndex(0);
    for (p.First(); !p.Eof(); p.Next()) {
        p.ReadRecord();
        // Both ends of the validity are included: on 20240401 a row starting that day counts, and
        // so does one ending that day. The loop stops at the first hit, which makes the order of
        // index 0 decide between overlapping rows.
        if (p.GetString(1) <= ymd && p.GetString(2) >= ymd && p.GetString(0) == ken) {
            chikuKen = p.GetString(4);
            break;
        }
    }
    // When no row fits, the field is stored as an empty text instead of being left unset.
    a.SetString(a.IndexOfField(QStringLiteral("CHIKUKENCODE")), chikuKen);
}

void TSekRenC33::TImport::NewAttributes()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    a.Append();
    const auto set = [&a](const char *field, const QString &value) {
        a.SetString(a.IndexOfField(QString::fromLatin1(field)), value);
    };
    // One date serves the three date fields below and the master lookup, so the design and its
    // codes refer to the same day.
    const QString ymd = HandoverDateOf(E(m_root, "BUGAKARI_YYYYMM"));
    set("KOJICODE", E(m_root, "KOJI_CODE"));
    a.SetSmallint(a.IndexOfField(QStringLiteral("RENKEIKUBN")), 1);
    set("KOJINAME", E(m_root, "SURYO_KOJI_NAME"));
    set("KOJITISAKI", E(m_root, "SURYO_KOJI_TISAKI"));
    set("SEKICODE", E(m_root, "SEKI_CODE"));
    for (const char *f : {"KOJIPLANYMD", "KOJITANKAYMD", "KOJIBUGAKYMD"})
        set(f, ymd);
    // The count is kept in the member as well, because UnitRow asks for it long after this record
    // has been posted.
    m_upCount = qint16(StrToIntSafe(E(m_root, "HENKOU_SU")));
    a.SetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT")), m_upCount);
    MasterCodes(a, ymd);
    // These four start empty and are filled by DesignClasses when the first level-0 and level-1
    // rows come by, which works on the record posted here.
    for (const char *f : {"KOJIJIGOCODE", "KOJIJIGO", "KOJIKUBN", "KOJIKUBNNAME"})
        set(f, QString());
    set("KOJIMAKEYMD", HandoverToday());
    set("KOJIUPDATEYMD", HandoverToday());
    set("KOJIMAKEHHMM", HandoverNow());
    set("KOJIUPDATEHHMM", HandoverNow());
    set("KENCODE", E(m_root, "KEN_CODE"));
    set("CHIKUCODE", E(m_root, "CHIKU_CODE"));
    a.SetInteger(atwDelCount, 0);
    WriteSettings(a);
    a.Post();
}

// The first level-0 row names the project, the first level-1 row the construction class.
void TSekRenC33::TImport::DesignClasses(int level, const TXMLNode *row)
{
    // The flags depend on the stored name, not on the code. A row without a name leaves the member
    // empty, so the next row of that level writes its code and name over the earlier ones.
    const bool project = level == 0 && m_jigo.isEmpty();
    const bool kind = level == 1 && m_kubnName.isEmpty();
    if (!project && !kind)
        return;
    const QString name = ElementText(row, LevelNameTag(level));
    const QString head = GetCodeHead(level, E(row, "MSYO_CODE"));
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    // Without a record nothing is remembered either, so a later row of the level tries again.
    if (!ReadAttributeRecord(a))
        return;
    a.Edit();
    a.SetString(a.IndexOfField(QLatin1String(project ? "KOJIJIGOCODE" : "KOJIKUBN")), head);
    a.SetString(a.IndexOfField(QLatin1String(project ? "KOJIJIGO" : "KOJIKUBNNAME")), name);
    a.Post();
    (project ? m_jigo : m_kubnName) = name;
}

// ---------------------------------------------------------------- the passes

void TSekRenC33::TImport::FirstPass()
{
    // Brings the price codes into the design's own form inside the parsed document, before rows
    // are matched. Match, PathKey and UnitRow all read TANKA_CODE from the rows again, so a code
    // changed only in a local variable would not be found among the stored ones.
    for (TXMLNode *row : m_rows) {
        if (RowLevel(row) <= 4)
            continue;
        QString code = E(row, "TANKA_CODE");
        // The prefix in the file alone decides this; the edition setting is not asked, so such a
        // file is converted in either edition.
        if (code.left(3) == QLatin1String("BUT"))
            code = ReplaceAllText(code, QStringLiteral("BUT"), SpecialItemCodePrefix);
        // Tested after the prefix was exchanged, on the code as the design knows it. Of a
        // registered code only the first ten characters count, and whatever follows them is
        // dropped.
        if (IsTorokuCode(code))
            code = code.left(10);
        if (code != E(row, "TANKA_CODE"))
            SetElement(row, QStringLiteral("TANKA_CODE"), code);
    }
    PickUpAncestors();
}

bool TSekRenC33::TImport::MirrorsCommonCost() const
{
    // The whole document is searched for a level-0 row with exactly this code, so the answer does
    // not depend on which row is being handled.
    return std::any_of(m_rows.begin(), m_rows.end(), [](const TXMLNode *row) {
        return RowLevel(row) == 0 && E(row, "MSYO_CODE") == QLatin1String("0320100001001");
    });
}

// Builds the key that is compared with the names of the mirrored items: one code for each level
// from 0 down to the row's own. A level without a row contributes an empty entry, so positions
// stay fixed. The row must already stand in m_path at its level. With headOnly only the last code
// is shortened; the ones above it stay whole.
QString TSekRenC33::TImport::PathKey(int level, bool headOnly) const
{
    QStringList codes;
    for (int n = 0; n <= level; ++n) {
        const TXMLNode *row = m_path[size_t(n)].Row;
        const QString code = !row ? QString() : E(row, n > 4 ? "TANKA_CODE" : "MSYO_CODE");
        codes << (row && n == level && headOnly ? GetCodeHead(n, code) : code);
    }
    return CsvLine(codes);
}

// Finds the stored item a file row belongs to, or adds a new one, so it returns an item or throws.
// A free item with the row's quantity number is accepted only if its path agrees; otherwise the
// row counts as new. Without a usable number the path decides, first with the full code and then
// with the code head.
TTrItem *TSekRenC33::TImport::Match(const TXMLNode *row, int level)
{
    const qint32 unique = StrToIntSafe(E(row, "UNIQUESURYOKEISAN"));
    TTrItem *numbered = unique > 0 ? m_byUnique.FindByUnique(unique) : nullptr;
    TTrItem *match = nullptr;
    // A number met twice is claimed by its first row. If two rows both carry 7, the second finds
    // the item used and is looked up by its path instead.
    if (numbered && !numbered->Used) {
        // A number is the row's own only on the same path of code heads: no second guess.
        if (PathKey(level, true) == MirrorKey(numbered, true))
            match = numbered;
    } else {
        match = m_byName.FindFreeByName(PathKey(level, false));
        if (!match)
            match = m_byName.FindFreeByName(PathKey(level, true));
    }
    if (match) {
        // Marking the item here keeps a later row of the file from being written over the same
        // stored row.
        match->Used = true;
        return match;
    }
    // A new row: it must have a counterpart of its parent.
    TTrItem *parent = level > 0 ? m_byName.FindByName(PathKey(level - 1, false)) : nullptr;
    // A level-1 row below a common-cost row may lack a mirrored parent. For other rows below level
    // 0 a missing parent means the file does not fit the design, and the exception ends the
    // import.
    const bool underCommon = level == 1 && m_path[0].Row && IsCommonCostRow(m_path[0].Row);
    if (level > 0 && !parent && !underCommon)
        throw EZQError(NotConnectedText(unique));
    // Of two rows with one path, the one written last stands above the row.
    if (level > 5 && parent)
        if (TTrItem *last = m_unitItem[size_t(level)];
            last && last != parent && last->Name == parent->Name)
            parent = last;
    TTrItem *item = AddNewItem(level, parent, PathKey(level, false), unique);
    // The code is recorded at once, so NodeRow and UnitRow see no difference for a new item and do
    // not rename it.
    item->Code = E(row, level > 4 ? "TANKA_CODE" : "MSYO_CODE");
    item->Order = level > 4 ? 0 : StrToIntSafe(E(row, "DATA_ORDER"));
    // Once the child index exists it is not built again, so a new item left out here would keep an
    // outdated key when something above it is renamed.
    if (m_childrenKnown && parent)
        m_children[parent].push_back(item);
    return item;
}

// Gives an item its new code and recomputes the path keys of its whole subtree. This is needed
// because rows further down the file look up their parents by the file's new codes; with the old
// keys they would be rejected as not connected.
void TSekRenC33::TImport::Rename(TTrItem *item, const QString &code, bool unit)
{
    if (!m_childrenKnown) {
        for (TTrList *list : {&m_nodes, &m_common, &m_units})
            for (int i = 0; i < list->Count(); ++i)
                if (TTrItem *it = (*list)[i]; it->Parent)
                    m_children[it->Parent].push_back(it);
        m_childrenKnown = true;
    }
    // The code has to be set before the keys are built, since the item's key and those of its
    // descendants contain it.
    item->Code = code;
    if (unit)
        item->Order = 0;
    item->Name = MirrorKey(item, false);
    item->Name2 = MirrorOrders(item);
    std::vector<TTrItem *> moved{item};
    // The vector grows while it is walked, hence the index in place of an iterator. Parents come
    // before their children, so each child's key is built on a finished parent: renaming A with
    // child B and grandchild C handles them in the order A, B, C.
    for (size_t i = 0; i < moved.size(); ++i) {
        const auto children = m_children.find(moved[i]);
        if (children == m_children.end())
            continue;
        for (TTrItem *child : children->second) {
            child->Name = MirrorKey(child, false);
            moved.push_back(child);
        }
    }
    // Only the renamed items move: a changed level-1 code above thousands of rows stays cheap.
    m_byName.ResortByName(moved);
}

// Q: the handed-over quantity, "0" for an estimate of 0; without one, 1 above level 4, else 0.
QString TSekRenC33::TImport::Quantity(const TXMLNode *row, int level, const char *tag) const
{
    // A missing tag is settled first: levels 0 to 3 count as one, level 4 and the unit-price rows
    // as zero.
    if (!RowHas(row, tag))
        return level < 4 ? QStringLiteral("1") : QStringLiteral("0");
    // An estimate that is present and zero overrides the quantity in an open design: with KONK_NUM
    // 0 and MSTSURYO 12.5 the result is "0". A missing KONK_NUM does not count as zero, and a new
    // design takes the tag as it stands.
    if (m_open && RowHas(row, "KONK_NUM") && FloatIsZero(StrToFloatSafe(E(row, "KONK_NUM"))))
        return QStringLiteral("0");
    return E(row, tag);
}

// Tells whether the file's quantity should replace the stored one. In a new design it always does;
// in an open one an unpicked row never counts as changed. For a picked row the file is compared
// with %out_konk_num, so 12.5 against a stored "12.50" is no change, while a missing stored value
// is one.
bool TSekRenC33::TImport::Changed(const TXMLTag &blocks, const QString &quantity, bool picked) const
{
    if (!m_open)
        return true;
    if (!picked)
        return false;
    TXMLNode *sekisan = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blsekisan")});
    const std::optional<QString> out =
        sekisan ? blocks.GetNodeText(sekisan, QStringLiteral("%out_konk_num")) : std::nullopt;
    return !out || !SameQuantity(quantity, *out);
}

void TSekRenC33::TImport::PutItems(
    TXMLTag &blocks, TXMLNode *block, const TXMLNode *row,
    std::initializer_list<std::pair<const char *, const char *>> items)
{
    // In each pair the first name is the item in the block and the second the tag in the file.
    // Both are plain texts, so a swapped pair would compile and store the value under the wrong
    // name.
    for (const auto &[item, tag] : items)
        blocks.WriteStringOrDelete(block, E(row, tag), QString::fromLatin1(item));
}

void TSekRenC33::TImport::Corrections(TXMLTag &blocks, TXMLNode *data, const TXMLNode *row)
{
    // With the mode off, the detailed corrections already stored in the row are neither updated
    // nor removed.
    if (!m_job.m_settings.HandoverSupportMode)
        return;
    PutItems(blocks, data, row,
             {{"%st_roumuhoseikbn", "RIKKATUFLG"}, {"%st_roumuhoseirtu", "RIKKATUH"}});
    // The schedule keeps its entries; an entry the file adds is appended once.
    QStringList held;
    for (TXMLNode *s = blocks.FindNode(data, {QStringLiteral("%st_roumusch")}); s;
         s = blocks.NextNode(s))
        held << blocks.GetNodeText(s).value_or(QString());
    for (const TXMLNode *c = row->FirstChild(); c; c = c->NextSibling()) {
        if (!c->IsElement() || c->Name() != QLatin1String("RIKKATUSCH"))
            continue;
        QString entry;
        // The text of one entry can be spread over several child nodes, so the parts are joined
        // before the entry is compared with the held ones.
        for (const TXMLNode *t = c->FirstChild(); t; t = t->NextSibling())
            entry += t->NodeValue();
        if (entry.isEmpty() || held.contains(entry))
            continue;
        blocks.AddText(data, entry, QStringLiteral("%st_roumusch"));
        // Remembering the entry also covers repeats within the file: with A held and A, B, B
        // handed over, only one B is appended.
        held << entry;
    }
    PutItems(blocks, data, row,
             {{"%st_zairyohoseikeisu", "ZIKKATUH"},
              {"%st_bugakarihoseikbn", "BUGAKARIFLG"},
              {"%st_bugakarihoseirtu", "BUGAKARIH"}});
}

// The flags passed in are ignored; both checks are run afresh on the tables. Quantity numbers are
// assigned only if the codes came out right, as the second call is skipped otherwise. A failed
// check asks for a repair only when the file has no SEKI_KUBN.
bool TSekRenC33::TImport::NeedsRepair(bool, bool)
{
    const bool codesOk = m_db.RenumberMsyoCodeSeq();
    const bool numbersOk = codesOk && NumberUniqueRows();
    return !(codesOk && numbersOk) && E(m_root, "SEKI_KUBN").isEmpty();
}

// ---------------------------------------------------------------- nodes

void TSekRenC33::TImport::NodeRow(TXMLNode *row, int level, TTrItem *match)
{
    // Stores one tree row, then leaves its number, object and source row in the path, where the
    // rows below pick up their parent. At level 4 it also prepares what the unit-price rows need:
    // the quantities per unit, the conversion and the line in the parent's general calculation
    // sheet.
    TPathItem &own = m_path[size_t(level)];
    const qint32 parentNo = level > 0 ? m_path[size_t(level - 1)].Id : 0;
    const QString code = E(row, "MSYO_CODE");
    if (!m_open)
        DesignClasses(level, row);
    TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
    TTblTRW &t = *tree;
    bool edit = false;
    const qint32 no = OpenNodeRow(t, match, edit);
    // Only an existing row can differ from its mirrored code. The rename has to happen before the
    // next row is matched, since the children's path already contains the new code.
    if (edit && match->Code != code)
        Rename(match, code, false);
    const bool picked = RowPicked(row);
    // Counts the rows at this path position in file order, starting from the held count, so the
    // first sibling after 0 gets 1, and so on.
    const qint32 order = own.Count++;
    const QString unit = E(row, "MSYO_TANI");
    SetNodeKeys(t, row, level, parentNo, order);
    t.SetString(trwMSYOTANI, unit);
    TTrCnvMarume conversion;
    TMarume rounding;
    // The stored rounding and conversion texts of an existing row are used; a new row passes empty
    // ones. The conversion is needed again further down, for the plan quantity and for the level-4
    // node.
    ReadNodeRounding(level, edit ? t.GetString(trwTREEMARUME) : QString(),
                     edit ? t.GetString(trwCONVERTTBL) : QString(), rounding, conversion);

    TXMLTag blocks;
    blocks.SetTagText(edit ? t.GetString(trwTREESANSIKI) : QString());
    const QString quantity = Quantity(row, level, "MSTSURYO");
    const bool changed = Changed(blocks, quantity, picked);
    TXMLNode *root = blocks.ForceRoot();
    TXMLNode *sekisan = blocks.ForceNode(root, {QStringLiteral("%blsekisan")});
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    TXMLNode *data = blocks.ForceNode(root, {QStringLiteral("%blst_data")});
    // A changed quantity also clears the entered one, %inp_plannum, so that the handed-over value
    // does not stand beside an older entry. If nothing changed, both stay as they are.
    if (changed) {
        blocks.WriteStringOrDelete(calc, QString(), QStringLiteral("%inp_plannum"));
        blocks.WriteStringOrDelete(calc, quantity, QStringLiteral("%ren_plannum"));
    }
    PutItems(blocks, sekisan, row, {{"%sys_kbn", "SYS_KBN"}, {"%org_msyocode", "MSYO_CODE"}});
    if (m_open) {
        PutItems(blocks, sekisan, row, {{"%val_zenk", "ZENK_NUM"}, {"%val_konk", "KONK_NUM"}});
        // A copy goes to the formatting call, so unit still holds the file's text when it is given
        // to the tree object below.
        QString shownUnit = unit, text;
        uint8_t kind = 0;
        int32_t digits = 0;
        FormatTrCnvValue(conversion, shownUnit, kind, text, 1, digits, StrToFloatSafe(quantity));
        // The formatted text is read back as a number, so the stored quantity is the converted and
        // rounded one. A new design stores the file's figures directly.
        t.SetFloat(trwKONKPLANNUM, StrToFloatSafe(text));
    } else {
        t.SetFloat(trwZENKPLANNUM, StrToFloatSafe(Quantity(row, level, "ZENMSTSURYO")));
        t.SetFloat(trwKONKPLANNUM, StrToFloatSafe(quantity));
    }
    PutItems(blocks, sekisan, row,
             {{"%kbn_syukei", "SYUKEI"},
              {"%kbn_kasetu", "KASETU"},
              {"%kbn_kanrihi", "KANRIHI"},
              {"%kbn_setubi", "SETUBI"},
              {"%kbn_optkbn", "OPTKBN"},
              {"%flg_ukousei", "UKOUSEI"}});
    if (m_open)
        PutItems(blocks, data, row,
                 {{"%st_tankahoseikeisu", "TANKAHOSEI"}, {"%st_tankamarume", "TANKAMARUME"}});
    Corrections(blocks, data, row);
    PutItems(blocks, sekisan, row, {{"%uniq_sekisan", "UNIQUESEKISAN"}});
    // The file's quantity number is taken over only into a new design; an open design's rows are
    // not given it here.
    if (!m_open) {
        PutItems(blocks, sekisan, row, {{"%uniq_suryo", "UNIQUESURYOKEISAN"}});
        PutItems(blocks, data, row, {{"%st_symd", "BUGAYM"}});
    }
    t.SetString(trwTREESANSIKI, blocks.GetTagText());

    t.SetFlag(4, 1);
    t.SetFlag(5, picked ? 1 : 0);
    t.SetFlag(6, 1);
    // An existing level-4 row keeps the flag 8 it has; other rows get it set.
    if (!(edit && level == 4))
        t.SetFlag(8, 1);
    // The code is read back from the record after SetNodeKeys has stored it. Flag 14 becomes 0 for
    // a special code as well as for OPTKBN 1, because the condition covers both parts of the "or".
    const bool special = IsOPorYCode(t.GetString(trwMSYOCODE));
    t.SetFlag(14, special || StrToIntSafe(E(row, "OPTKBN")) == 1 ? 0 : 1);
    t.SetFlag(19, special ? 1 : 0);
    t.SetFlag(17, 1);
    t.SetFlag(21, 1);
    t.Post();

    own.Row = row;
    own.Id = no;
    own.Obj = MakeObj(level, no, parentNo, order, row);
    own.Obj->TrTani = unit;
    StandardSheets(*own.Obj, level);
    if (level == 4) {
        // Kept by object until UnitHeader writes the node's price sheet, which happens only when a
        // unit-price row follows.
        m_pers.insert(own.Obj, {E(row, "TANSU_ZPER"), E(row, "TANSU_KPER")});
        m_nodeConversion = conversion;
        if (TTrObj *parent = m_path[3].Obj)
            CalcRow(*parent, *own.Obj, quantity, changed);
    }
}

void TSekRenC33::TImport::CalcRow(TTrObj &parent, TTrObj &node, const QString &quantity,
                                  bool changed)
{
    TLsObj *sheet = nullptr;
    EnsureSheet(parent, sheet, skGeneralCalc);
    // Which of several general sheets the item belongs to is the user's to say.
    if (m_open && CountStoredSheets(m_db, Tool(), parent, skGeneralCalc) != 1)
        return;
    TPooledTable<TTblCLW> rows(Tool(), std::nullopt, true);
    TTblCLW &c = *rows;
    c.SelectIndex(0);
    // Zero means there is no line yet. In a new design the search is skipped, so a line is
    // appended for each level-4 item that reaches this point.
    const qint32 existing = m_open ? FindCalcRow(c, *sheet, node) : 0;
    TXMLTag blocks;
    if (existing && c.FindKey({existing})) {
        c.ReadRecord();
        c.Edit();
        blocks.SetTagText(c.GetString(clwCALCLISTSANSIKI));
    } else {
        const qint32 no = c.NewIntegerKey(clwCALCLISTNO);
        c.Append();
        c.SetInteger(clwCALCLISTNO, no);
        c.SetInteger(clwDELCOUNT, 0);
        c.SetString(clwFLAG, QString(32, u'0'));
    }
    c.SetInteger(clwSUMLISTNO, sheet->LsNo);
    // The line's order is the node's number, not its position in the sheet.
    c.SetInteger(clwCALCLISTORDER, node.TrNo);
    c.SetInteger(clwRENKEICODE, 0);
    c.SetSmallint(clwSENTAKUSIGN, 1);
    c.SetSmallint(clwCALCLISTEDAB, 0);
    c.SetString(clwCALCLISTKUBN, SheetKindCode(sheet->LsTyp));
    c.SetString(clwCALCLISTNAME, node.TrNam);
    // An unchanged quantity leaves the line's answer alone, so the stored figure survives the
    // import.
    if (changed)
        c.SetString(clwCALCLISTANSWER, quantity);
    c.SetFlag(4, 1);
    TXMLNode *calc = blocks.ForceNode(blocks.ForceRoot(), {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, node.TrCode, QStringLiteral("%zcd"));
    blocks.WriteString(calc, node.TrTani, QStringLiteral("%unt"));
    c.SetString(clwCALCLISTSANSIKI, blocks.GetTagText());
    c.Post();
}

// ---------------------------------------------------------------- unit-price rows

void TSekRenC33::TImport::UnitHeader(TLsObj &sheet, TTrObj &node)
{
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    TTblTLW &t = *rows;
    t.SelectIndex(0);
    TXMLTag blocks;
    OpenSheetHeader(t, sheet, m_open, blocks);
    t.SetInteger(tlwPARENTNO, 0);
    t.SetInteger(tlwTANSLISTORDER, 0);
    // A node that was not recorded yields a pair of empty texts.
    const auto [previousPer, currentPer] = m_pers.value(&node);
    TXMLNode *root = blocks.ForceRoot();
    if (!m_open)
        blocks.WriteString(blocks.ForceNode(root, {QStringLiteral("%blcalc_old")}), previousPer,
                           QStringLiteral("%per"));
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, node.TrTani, QStringLiteral("%unt"));
    // Compared as numbers, so "10" and "10.0" are equal and the stored %ans is kept. Only a real
    // difference, or a new design, rewrites both items.
    if (!m_open || StrToFloatSafe(currentPer) != blocks.ReadFloat(calc, QStringLiteral("%per"))) {
        blocks.WriteString(calc, currentPer, QStringLiteral("%ans"));
        blocks.WriteString(calc, currentPer, QStringLiteral("%per"));
    }
    t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
    t.Post();
}

// The plan quantity as the export rounds it: by the row's conversion merged with its node's;
// a lump sum is 1 when there is any quantity.
Extended TSekRenC33::TImport::RowPlan(const QString &conversion, const QString &unit,
                                      const QString &quantity) const
{
    const Extended value = StrToFloatSafe(quantity);
    // For a lump sum the size does not matter: 0.4 gives 1, and only zero gives 0. Conversion and
    // rounding are skipped.
    if (unit == QStringLiteral("式"))
        return FloatIsZero(value) ? 0 : 1;
    TLsCnvMarume own, merged;
    ReadLsCnvMarume(own, conversion);
    merged = own;
    MergeLsCnvMarume(own, m_nodeConversion, 0, merged);
    QString shownUnit = unit, text;
    uint8_t kind = 0;
    int32_t digits = 0;
    FormatLsCnvValue(merged, shownUnit, kind, text, 1, digits, value);
    return StrToFloatSafe(text);
}

// Stores one unit-price row in the price breakdown sheet of the level-4 node on the path. Rows
// need their node handled first; without one the row is passed over and the per-level slots keep
// their old entries.
void TSekRenC33::TImport::UnitRow(TXMLNode *row, int level, TTrItem *match)
{
    TTrObj *node = m_path[4].Obj;
    if (!node)
        return; // no item above it to price
    // Price rows are stored one level deeper than the file counts them, so a level-5 row is kept
    // under index 6 in the table and in the per-level arrays.
    const int unitLevel = level + 1;
    TLsObj *sheet = nullptr;
    if (!EnsureSheet(*node, sheet, skPriceBreakdown))
        UnitHeader(*sheet, *node);

    const QString code = E(row, "TANKA_CODE");
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    TTblTLW &t = *rows;
    bool edit = false;
    TXMLTag blocks;
    const qint32 no = OpenUnitRow(t, match, row, unitLevel, edit, blocks);
    if (edit && match->Code != code)
        Rename(match, code, true);
    // The kind is set only on a new row, so an existing row keeps its flag 24 even when its code
    // has changed.
    if (!edit)
        t.SetFlag(24, GetCodeKind(code));
    const QString zairCode = GetCodeHead(5, code);
    const QString unit = E(row, "MSYO_TANI");
    SetUnitKeys(t, row, unitLevel, *sheet);
    if (!IsSyozappiCode(zairCode))
        t.SetString(tlwTANSLISTKIKA, E(row, "MSYO_KIKA"));
    t.SetFlag(4, 1);
    t.SetFlagBoolean(22, true);
    t.SetFlagBoolean(23, true);

    const QString quantity = Quantity(row, level, "MSTSURYO");
    // Passing true for the picked state means that in an open design the quantity alone decides
    // here, unlike for tree rows.
    const bool changed = Changed(blocks, quantity, true);
    const QString per = E(row, "TANSU_KPER");
    TXMLNode *root = blocks.ForceRoot();
    if (!m_open)
        blocks.WriteString(blocks.ForceNode(root, {QStringLiteral("%blcalc_old")}),
                           E(row, "TANSU_ZPER"), QStringLiteral("%per"));
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, zairCode, QStringLiteral("%zcd"));
    blocks.WriteString(calc, unit, QStringLiteral("%unt"));
    if (!m_open || StrToFloatSafe(per) != blocks.ReadFloat(calc, QStringLiteral("%per"))) {
        blocks.WriteString(calc, per, QStringLiteral("%ans"));
        blocks.WriteString(calc, per, QStringLiteral("%per"));
    }
    if (changed) {
        blocks.WriteStringOrDelete(calc, QString(), QStringLiteral("%inp_plannum"));
        blocks.WriteStringOrDelete(calc, quantity, QStringLiteral("%ren_plannum"));
    }
    TXMLNode *sekisan = blocks.ForceNode(root, {QStringLiteral("%blsekisan")});
    TXMLNode *data = blocks.ForceNode(root, {QStringLiteral("%blst_data")});
    PutItems(
        blocks, sekisan, row,
        {{"%sys_kbn", "SYS_KBN"}, {"%keijyo_flg", "KEIJYO_FLG"}, {"%org_msyocode", "TANKA_CODE"}});
    if (m_open) {
        PutItems(blocks, sekisan, row, {{"%val_zenk", "ZENK_NUM"}, {"%val_konk", "KONK_NUM"}});
        // An existing row brings its own conversion; a new one passes an empty text, so what
        // applies to it comes from the node's conversion.
        t.SetFloat(tlwTANSPLANNUM,
                   RowPlan(edit ? t.GetString(tlwCONVERTTBL) : QString(), unit, quantity));
    } else {
        t.SetFloat(tlwZENKTANSPLANNUM, StrToFloatSafe(Quantity(row, level, "ZENMSTSURYO")));
        t.SetFloat(tlwTANSPLANNUM, StrToFloatSafe(quantity));
    }
    // The answer follows the handed-over quantity only when that has changed, while the plan
    // quantity above is stored each time.
    if (changed)
        t.SetString(tlwTANSLISTANSWER, quantity);
    PutItems(blocks, sekisan, row, {{"%kbn_syukei", "SYUKEI"}, {"%kbn_kasetu", "KASETU"}});
    PutItems(blocks, data, row, {{"%st_kanrihi", "KANRIHI"}});
    PutItems(blocks, sekisan, row,
             {{"%kbn_setubi", "SETUBI"}, {"%kbn_optkbn", "OPTKBN"}, {"%flg_ukousei", "UKOUSEI"}});
    if (!m_open)
        PutItems(blocks, data, row,
                 {{"%st_tankahoseikeisu", "TANKAHOSEI"}, {"%st_tankamarume", "TANKAMARUME"}});
    Corrections(blocks, data, row);
    PutItems(blocks, sekisan, row, {{"%uniq_sekisan", "UNIQUESEKISAN"}});
    if (!m_open) {
        PutItems(blocks, sekisan, row, {{"%uniq_suryo", "UNIQUESURYOKEISAN"}});
        PutItems(blocks, data, row, {{"%st_symd", "BUGAYM"}});
        MachineItems(blocks, data, row, unitLevel);
        blocks.WriteStringOrDelete(data, QString(), QStringLiteral("%st_jmd5"));
    }
    // A changed design keeps the conditions the user answered for its picked rows.
    if (!(m_upCount > 0 && edit && t.GetFlag(1) == 1))
        ReplaceConditions(blocks, data, row);
    t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
    t.Post();
    // Recorded last, under the stored level, for the rows below this one. The next row of the same
    // level overwrites the slots, so they describe the path of the row written most recently.
    m_unitNo[size_t(unitLevel)] = no;
    m_unitCode[size_t(unitLevel)] = code;
    m_unitItem[size_t(unitLevel)] = match;
}

// ---------------------------------------------------------------- the job's entries

void TSekRenC33::ImportFile(const QString &fileName)
{
    THandoverReadFrame frame(fileName);
    // The connection is tested first, so the control table is asked only when there is one.
    // Without a connection the file is treated as a new design.
    const bool open = m_db.Connected() && m_db.TblCTD->IsWorkOpen();
    const bool repaired = open ? ImportIntoOpenDesign(frame.Doc(), fileName, frame.CopyName())
                               : ImportAsNewDesign(frame.Doc(), fileName, frame.CopyName());
    // An exception from either path skips this step, so a failed import does not get as far as
    // replacing the chosen file.
    frame.Finish(repaired, FileEncoding());
}

bool TSekRenC33::ImportIntoOpenDesign(TXMLTag &doc, const QString &fileName,
                                      const QString &tempFileName)
{
    // The import object lives for this one call, so the path, the matches and the child index
    // start empty for each file.
    return TImport(*this, doc, fileName, true).Execute(tempFileName);
}

bool TSekRenC33::ImportAsNewDesign(TXMLTag &doc, const QString &fileName,
                                   const QString &tempFileName)
{
    return TImport(*this, doc, fileName, false).Execute(tempFileName);
}

} // namespace zq
