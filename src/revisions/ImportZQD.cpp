/*
 * Merges the work-breakdown tree of another design into the open one and then brings over its
 * sheets. Execute fixes the order: both trees are read into item lists, their items are paired in
 * ever looser passes, matched nodes are updated and new ones inserted, and the sheets follow. The
 * steps share their results through the items: a pairing sets the partner and node, and the import
 * mark tells later steps what to do. The refusals are thrown while reading and matching, before
 * the tree update writes its first row.
 */
#include "revisions/ImportZQD.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/TreeNodeRecords.h"
#include "formula/Marume.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibList.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>

namespace zq {

namespace {

constexpr int kLevels = 6; // levels 0 to 5
const QString kBlCalc = QStringLiteral("%blcalc");

// Drops the digits, so "A12B3" becomes "AB". BuildPaths applies it to user items, whose codes may
// then match although they differ in their numbers.
QString Stripped(const QString &code)
{
    QString out;
    for (const QChar c : code)
        if (!c.isDigit())
            out += c;
    return out;
}

// Joins the first levels of a path into one comparable text: keeping 3 of 01, 02, 05 and three
// empty levels gives the fields 01, 02 and 05. A count above the path length is capped, and 0
// takes no level.
QString PathText(const QStringList &path, int keep)
{
    TCSVList csv;
    for (int i = 0; i < std::min(keep, int(path.size())); ++i)
        csv << path[i];
    return csv.GetCSVText();
}

[[noreturn]] void Refuse(const QString &message)
{
    // The exception leaves Execute altogether; its scope guard still clears the progress pointer.
    throw EZQError(message);
}

// The tree master's edition a design's categories and master date fall in; empty for none.
QString TreeMasterEdition(TDbZQ &db, TDbTblTool &tool, TTblATW &atw)
{
    TTblTRM masters(&db);
    // Without the master table both designs get the empty edition and so agree in CheckDesigns.
    if (masters.IndexInDatabase() < 0)
        return {};
    const QString ymd = GetBugakYmd(tool, &atw).Ymd;
    const QString sql = QStringLiteral("SELECT DISTINCT STARTYMD FROM %1 WHERE GYOMUKUBN = ? AND "
                                       "SYSTEMKUBN = ? AND JICHITAICODE = ? AND STARTYMD <= ? AND "
                                       "QUITYMD >= ? ORDER BY STARTYMD DESC")
                            .arg(masters.TableName());
    const TSqlResult result =
        db.Run(sql, {atw.GetSmallint(atw.IndexOfField(QStringLiteral("GYOMUKUBN"))),
                     atw.GetSmallint(atwSystemKubn), atw.GetString(atwJichitaiCode), ymd, ymd});
    // Rows come with the latest start first, so if two editions cover the date the newer one wins.
    // Comparing editions lets designs with different master dates match as long as both dates fall
    // in the same one.
    return result.Rows.empty() ? QString() : result.Rows.front().front().toString();
}

// Systems 101 to 200 count as system 1.
int SystemClass(int system)
{
    return GyomuKbnClass(system) == 101 ? 1 : system;
}

QString CaseSetting(TTblATW &atw)
{
    TXMLTag doc;
    TagTextToDoc(atw.GetString(atwKojiSansiki), doc);
    TXMLNode *root = doc.FindRoot();
    TXMLNode *env = root ? doc.FindNode(root, {QStringLiteral("%blenv")}) : nullptr;
    // An absent block gives an empty text, so two designs without the setting agree, while one
    // that has a value differs from one that does not.
    return env ? doc.ReadString(env, QStringLiteral("%basicsysanscasesensitive")) : QString();
}

QString BlockText(TXMLTag &doc, const QString &block, const QString &name)
{
    TXMLNode *root = doc.FindRoot();
    TXMLNode *b = root ? doc.FindNode(root, {block}) : nullptr;
    return b ? doc.ReadString(b, name) : QString();
}

} // namespace

// ---------------------------------------------------------------- TImportTreeList

TImportTreeItem &TImportTreeList::AddItem(int source, TTblTRW &table)
{
    Rows.AddRow();
    table.CopyToMem(Rows);
    auto item = std::make_unique<TImportTreeItem>();
    item->Source = source;
    // The item keeps its row index, not a copy of the whole row. Sorting reorders the items but
    // not the rows, so RowOf still finds the full record.
    item->Row = Rows.RowIndex();
    item->TreeNo = Rows.GetInteger(trwTREENO);
    item->ParentNo = Rows.GetInteger(trwPARENTNO);
    item->Order = Rows.GetInteger(trwTREEORDER);
    item->Level = Rows.GetSmallint(trwTREELEVEL);
    item->Code = Rows.GetString(trwMSYOCODE);
    item->CodeSeq = Rows.GetString(trwMSYOCODESEQ);
    item->Name = Rows.GetString(trwMSYONAME);
    item->Kika = Rows.GetString(trwMSYOKIKA);
    item->Standard = Rows.GetFlag(trfStandard);
    item->User = Rows.GetFlag(trfSpecial);
    item->Selected = Rows.GetSmallint(trwSENTAKUSIGN);
    Items.push_back(std::move(item));
    // The items are held by pointer, so this reference and the links between items survive both
    // growth and sorting of the list.
    return *Items.back();
}

void TImportTreeList::SortByTreeNo()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto &a, const auto &b) { return a->TreeNo < b->TreeNo; });
}

// A binary search, valid just while the list is in tree number order. The final comparison is
// needed for absent numbers: among 3, 7 and 9 a search for 8 stops at 9 and must return nullptr.
TImportTreeItem *TImportTreeList::FindByTreeNo(qint32 treeNo) const
{
    const auto it = std::lower_bound(Items.begin(), Items.end(), treeNo,
                                     [](const auto &a, qint32 no) { return a->TreeNo < no; });
    return it != Items.end() && (*it)->TreeNo == treeNo ? it->get() : nullptr;
}

namespace {
bool PathLess(const TImportTreeItem *a, const TImportTreeItem *b)
{
    const QString pa = PathText(a->OrderPath, kLevels), pb = PathText(b->OrderPath, kLevels);
    if (const int c = pa.compare(pb); c != 0)
        return c < 0;
    if (const int c = a->Code.compare(b->Code); c != 0)
        return c < 0;
    if (const int c = a->CodeSeq.compare(b->CodeSeq); c != 0)
        return c < 0;
    // With everything else equal the open design's item (source 0) comes before the other one.
    // MatchPass relies on this order.
    return a->Source < b->Source;
}

bool MatchLess(const TImportTreeItem *a, const TImportTreeItem *b)
{
    // Puts items that could pair next to each other. Name and Kika take part in the order for
    // nonzero classes; for class 0 the two keys decide alone. The source comes last, so that an
    // own item precedes its counterpart.
    if (a->ItemClass() != b->ItemClass())
        return a->ItemClass() < b->ItemClass();
    if (const int c = a->Key1.compare(b->Key1); c != 0)
        return c < 0;
    if (const int c = a->Key2.compare(b->Key2); c != 0)
        return c < 0;
    if (a->ItemClass() != 0) {
        if (const int c = a->Name.compare(b->Name); c != 0)
            return c < 0;
        if (const int c = a->Kika.compare(b->Kika); c != 0)
            return c < 0;
    }
    return a->Source < b->Source;
}
} // namespace

// Puts parents before their children, since the deeper levels of a parent's path are empty and
// empty sorts first: 01, 02 comes before 01, 02, 03. The loops that remember the last item per
// level depend on this.
void TImportTreeList::SortByPath()
{
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto &a, const auto &b) { return PathLess(a.get(), b.get()); });
}

void TImportTreeList::Clear()
{
    Items.clear();
    Rows.Clear();
}

// Returns the one shared row table, moved to the item's row. A later call for another item moves
// it again, so the reference must not be kept across such a call.
TMemTRW &TImportTreeList::RowOf(const TImportTreeItem &item)
{
    Rows.SetRow(item.Row);
    return Rows;
}

// ---------------------------------------------------------------- TImportZQD

TImportZQD::TImportZQD() = default;
TImportZQD::~TImportZQD() = default;

void TImportZQD::Setup(TVstDisp &tree, TImportMode mode, int section)
{
    m_tree = &tree;
    m_mode = mode;
    m_section = mode == TImportMode::Section ? section : -1;
    m_workNo = tree.Db().WorkId();
    // The source design is addressed by the open design's work number plus a suffix that depends
    // on the mode. Setup must therefore run before Execute, and again if another design is opened.
    m_sourceWork = m_workNo + (mode == TImportMode::Section ? kWorkImportSuffix : kWorkRefSuffix);
}

void TImportZQD::Phase(const QString &message, int position)
{
    if (m_progress)
        m_progress->Phase(message, position);
}

bool TImportZQD::Execute(IImportZQDProgress *progress)
{
    m_progress = progress;
    // Clears the pointer on the refusal path as well, so no later call reports to a progress
    // object that may be gone.
    const auto done = qScopeGuard([this] { m_progress = nullptr; });
    m_imported = false;
    Phase(QString(), 0);
    ReadTrees();
    MatchTrees();
    UpdateTree();
    if (m_mode == TImportMode::Reference)
        UpdateSheets();
    else
        ComposeSheets();
    Phase(QString(), 100);
    return m_imported;
}

void TImportZQD::CheckDesigns()
{
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(m_workNo);
    TPooledTable<TTblATW> own(tool, m_workNo, true);
    TPooledTable<TTblATW> other(tool, m_sourceWork, true);
    if (!ReadAttributeRecord(*own) || !ReadAttributeRecord(*other))
        Refuse(
            ExpandDesignWord(QStringLiteral("$$データを読み込めません、取り込みを中止します。")));
    const auto small = [](TTblATW &t, const char *name) {
        return int(t.GetSmallint(t.IndexOfField(QString::fromLatin1(name))));
    };
    if (small(*own, "GYOMUKUBN") != small(*other, "GYOMUKUBN"))
        Refuse(QStringLiteral("業務区分が一致しません、取り込みを中止します。"));
    if (SystemClass(own->GetSmallint(atwSystemKubn)) !=
        SystemClass(other->GetSmallint(atwSystemKubn)))
        Refuse(QStringLiteral("体系区分が一致しません、取り込みを中止します。"));
    if (own->GetString(atwJichitaiCode) != other->GetString(atwJichitaiCode))
        Refuse(QStringLiteral("自治体コードが一致しません、取り込みを中止します。"));
    if (TreeMasterEdition(db, tool, *own) != TreeMasterEdition(db, tool, *other))
        Refuse(QStringLiteral("年度が一致しません、取り込みを中止します。"));
    const auto revisions = [](TTblATW &t) {
        return t.GetInteger(t.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    };
    if (revisions(*own) >= 1 || revisions(*other) >= 1)
        Refuse(QStringLiteral("変更設計は取り込み処理出来ません、中止します。"));
    // A differing setting does not stop the import. It is remembered, and in reference mode the
    // sheets copied with rows are marked forced incomplete and a warning is shown.
    m_caseDiffers = CaseSetting(*own) != CaseSetting(*other);
}

void TImportZQD::ReadTrees()
{
    Phase(ExpandDesignWord(QStringLiteral("$$データを読み込んでいます。")), 25);
    CheckDesigns();
    m_own.Clear();
    m_other.Clear();
    TDbTblTool tool(&m_tree->Db());
    tool.SetWorkNo(m_workNo);
    qint32 largest = 0;
    {
        TPooledTable<TTblTRW> rows(tool, m_workNo, true);
        rows->SelectIndex(0);
        // The open design is read by walking the view, which gives its items their nodes at once.
        // Items of the other design come from the table and have no node until they are matched or
        // added.
        for (TVstNode *node = m_tree->FirstNode(); node; node = node->GetNext()) {
            const TTrObj *obj = m_tree->Record(node);
            if (!obj || !rows->FindKey({obj->TrNo}))
                continue;
            rows->ReadRecord();
            m_own.AddItem(0, *rows).Node = node;
        }
    }
    {
        TPooledTable<TTblTRW> rows(tool, m_sourceWork, true);
        rows->SelectIndex(0);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(trwDELCOUNT) == 0)
                m_other.AddItem(1, *rows);
        }
    }
    for (const TImportTreeList *list : {&m_own, &m_other})
        for (const auto &item : list->Items)
            largest = std::max(largest, item->Order);
    // The width must cover the largest order of both designs and be known before the paths are
    // built, because paths are compared as text. With a largest order of 137 it is 3, so 5 becomes
    // 005 and sorts before 010.
    m_orderDigits = std::max(2, int(QString::number(largest).size()));
    BuildPaths(m_own);
    BuildPaths(m_other);
}

QString TImportZQD::FormatOrder(qint32 order) const
{
    if (m_orderDigits == 0)
        return QString::number(order);
    return QStringLiteral("%1").arg(order, m_orderDigits, 10, QLatin1Char('0'));
}

void TImportZQD::BuildPaths(TImportTreeList &list)
{
    list.SortByTreeNo();
    for (const auto &owned : list.Items) {
        TImportTreeItem &item = *owned;
        for (QStringList *path :
             {&item.OrderPath, &item.CodePath, &item.NamePath, &item.StrippedPath})
            *path = QStringList(kLevels);
        std::vector<const TImportTreeItem *> visited;
        // Climbs from the item to the top, each ancestor filling the slot of its own level. The
        // climb ends at a parent that is not in the list or that was already visited, so a
        // circular parent link cannot loop forever.
        for (const TImportTreeItem *at = &item; at;) {
            const int level = std::clamp(int(at->Level), 0, kLevels - 1);
            item.OrderPath[level] = FormatOrder(at->Order);
            item.CodePath[level] = QStringLiteral("%1:%2").arg(at->Code, at->CodeSeq);
            item.NamePath[level] = at->Code;
            item.StrippedPath[level] = at->User == 1 ? Stripped(at->Code) : at->Code;
            visited.push_back(at);
            const TImportTreeItem *parent = list.FindByTreeNo(at->ParentNo);
            if (!parent || std::find(visited.begin(), visited.end(), parent) != visited.end())
                break;
            at = parent;
        }
        item.Key1 = PathText(item.OrderPath, kLevels);
        item.Key2 = PathText(item.CodePath, kLevels);
    }
    // Sorting by path has to wait until the loop is over, because the parent lookups need tree
    // number order.
    list.SortByPath();
}

// Pairs neighbours in a sorted list: the latest own item is held open and compared with the other
// design's items that follow it. A new own item replaces it, and a pairing closes it. After a
// failed comparison it stays open for the next one.
void TImportZQD::MatchPass(const TLinkList &list)
{
    TImportTreeItem *open = nullptr;
    for (TImportTreeItem *item : list) {
        if (item->Source == 0) {
            open = item;
            continue;
        }
        if (!open || open->Matched || item->Matched)
            continue;
        if (open->Key1 != item->Key1 || open->Key2 != item->Key2 || open->Level != item->Level ||
            open->Standard != item->Standard || open->User != item->User)
            continue;
        // A non-standard pair is refused just when both name and Kika differ; one of them being
        // equal is enough.
        if (open->Standard != 1 && open->Name != item->Name && open->Kika != item->Kika)
            continue;
        open->Partner = item;
        item->Partner = open;
        item->Node = open->Node;
        open->Matched = item->Matched = true;
        open = nullptr;
    }
}

// Takes back pairings whose node does not lie below the node last seen one level up. Both sides
// are released, so that a later pass with other keys can try them again.
void TImportZQD::CheckParents()
{
    std::array<TVstNode *, kLevels> last{};
    for (const auto &owned : m_other.Items) {
        TImportTreeItem &item = *owned;
        if (!item.Node)
            continue;
        const int level = std::clamp(int(item.Level), 0, kLevels - 1);
        last[size_t(level)] = item.Node;
        if (level == 0 || item.Node->GetParent() == last[size_t(level - 1)])
            continue;
        if (item.Partner) {
            item.Partner->Partner = nullptr;
            item.Partner->Matched = false;
        }
        item.Partner = nullptr;
        item.Matched = false;
        item.Node = nullptr;
    }
}

void TImportZQD::SetParentKeys(int cut)
{
    // The key keeps the order path without its last levels. For an item at level 4, a cut of 1
    // leaves levels 0 to 3 and a cut of 4 leaves level 0; at level 1 a cut of 4 leaves nothing.
    for (const auto &item : m_own.Items)
        item->Key1 = PathText(item->OrderPath, std::max(0, item->Level + 1 - cut));
    std::array<TImportTreeItem *, kLevels> last{};
    for (const auto &owned : m_other.Items) {
        TImportTreeItem &item = *owned;
        const int level = std::clamp(int(item.Level), 0, kLevels - 1);
        last[size_t(level)] = &item;
        QStringList path = item.OrderPath;
        // Levels already matched take the order number of the partner, so both designs are
        // compared in the open design's numbering. If the level 1 ancestor has order 03 and its
        // partner 05, the path 01, 03 becomes 01, 05.
        for (int l = 0; l <= level; ++l)
            if (const TImportTreeItem *at = last[size_t(l)]; at && at->Matched && at->Partner)
                path[l] = FormatOrder(at->Partner->Order);
        item.Key1 = PathText(path, std::max(0, level + 1 - cut));
    }
}

void TImportZQD::MatchRound(TLinkList &all, bool stripped)
{
    for (TImportTreeList *list : {&m_own, &m_other})
        for (const auto &item : list->Items)
            item->Key2 = PathText(stripped ? item->StrippedPath : item->NamePath, kLevels);
    // Each turn ignores one more level of the position. The list is rebuilt and sorted again every
    // time, because the keys have changed and CheckParents may have released items.
    for (int cut = 1; cut <= 4; ++cut) {
        SetParentKeys(cut);
        TLinkList unmatched;
        for (TImportTreeItem *item : all)
            if (!item->Matched)
                unmatched.push_back(item);
        std::stable_sort(unmatched.begin(), unmatched.end(), MatchLess);
        MatchPass(unmatched);
        CheckParents();
    }
}

// Goes from strict to loose, so that exact counterparts are taken before weaker ones can claim
// them: first equal positions and codes, then equal codes at other positions, then user codes
// without their digits.
void TImportZQD::MatchTrees()
{
    Phase(ExpandDesignWord(QStringLiteral("$$データを比較しています。")), 50);
    TLinkList all;
    for (const TImportTreeList *list : {&m_own, &m_other})
        for (const auto &item : list->Items)
            all.push_back(item.get());
    std::stable_sort(all.begin(), all.end(), PathLess);
    MatchPass(all);
    CheckParents();
    MatchRound(all, false);
    MatchRound(all, true);
    SetImportMarks();
}

// Mark 0 leaves an item out, 1 updates its matched node and 2 adds a new node. In reference mode a
// matched item whose partner is already selected stays at 0.
void TImportZQD::SetImportMarks()
{
    std::array<const TImportTreeItem *, kLevels> last{};
    for (const auto &owned : m_other.Items) {
        TImportTreeItem &item = *owned;
        const int level = std::clamp(int(item.Level), 0, kLevels - 1);
        last[size_t(level)] = &item;
        item.ImportMark = 0;
        if (item.Matched) {
            if (m_mode == TImportMode::Section || item.Partner->Selected == 0)
                item.ImportMark = 1;
            continue;
        }
        if (level <= 1 && item.Standard == 1)
            Refuse(QStringLiteral("一致する%1が存在しません、取り込みを中止します。")
                       .arg(level == 0 ? QStringLiteral("事業区分") : QStringLiteral("工事区分")));
        // From level 4 down an unmatched item is added just if its parent is imported too. Parents
        // come first in the list, so the parent's mark is already settled here.
        if (level >= 4) {
            const TImportTreeItem *up = last[size_t(level - 1)];
            if (up && up->ImportMark != 0)
                item.ImportMark = 2;
        } else {
            item.ImportMark = 2;
        }
    }
}

void TImportZQD::ShowNode(TVstNode *node)
{
    TVstTree &view = m_tree->Tree();
    for (TVstNode *n = node; n; n = n->GetParent()) {
        if (n->Visible() && n->Expanded())
            continue;
        view.SetVisible(n, true);
        view.SetExpanded(n, true);
    }
}

void TImportZQD::UpdateTree()
{
    Phase(QStringLiteral("体系ツリーを更新しています。"), 75);
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(m_workNo);
    TPooledTable<TTblTRW> rows(tool, m_workNo, true);
    TPooledTable<TTblTRW> codes(tool, m_workNo, true);
    // A second handle on the same table with another index, so that looking up codes does not move
    // the handle that writes the rows.
    rows->SelectIndex(0);
    codes->SelectIndex(2);
    std::array<TVstNode *, kLevels> last{};
    for (size_t i = 0; i < m_other.Items.size(); ++i) {
        TImportTreeItem &item = *m_other.Items[i];
        const int level = std::clamp(int(item.Level), 0, kLevels - 1);
        // A node the walk has seen is the parent of the items below it, imported or not.
        if (item.Node)
            last[size_t(level)] = item.Node;
        if (item.ImportMark == 0)
            continue;
        if (item.Node) {
            MergeItem(item, *rows, tool);
            continue;
        }
        TVstNode *parent = level > 0 ? last[size_t(level - 1)] : nullptr;
        // Without a parent node the item cannot be placed. Its mark goes back to 0, so the sheet
        // step skips it as well.
        if (level > 0 && !parent) {
            item.ImportMark = 0;
            continue;
        }
        AddItemNode(i, parent, *rows, *codes);
        last[size_t(level)] = item.Node;
    }
    db.RenumberMsyoCodeSeq();
}

void TImportZQD::MergeItem(TImportTreeItem &item, TTblTRW &rows, TDbTblTool &tool)
{
    ShowNode(item.Node);
    TTrObj *obj = m_tree->Record(item.Node);
    if (!obj || !rows.FindKey({obj->TrNo}))
        return;
    rows.ReadRecord();
    rows.Edit();
    TMemTRW &other = m_other.RowOf(item);
    // In section mode the open design's own values stay unless its node is unselected and the
    // imported item is selected.
    const bool copy = m_mode == TImportMode::Reference ||
                      (rows.GetSmallint(trwSENTAKUSIGN) == 0 && item.Selected == 1);
    if (copy) {
        // The low three bits are rebuilt from the imported flags and the others kept: 26 with the
        // office and incomplete flags set becomes 24 + 1 + 4 = 29.
        obj->TrMrk = quint8((obj->TrMrk & ~7) | (other.GetFlag(trfOfficeMark) ? 1 : 0) |
                            (other.GetFlag(trfContractorMark) ? 2 : 0) |
                            (other.GetFlag(trfIncomplete) ? 4 : 0));
        obj->TrNam = other.GetString(trwMSYONAME);
        obj->TrKika = other.GetString(trwMSYOKIKA);
        obj->TrTani = other.GetString(trwMSYOTANI);
        rows.SetString(trwMSYONAME, obj->TrNam);
        rows.SetString(trwMSYOKIKA, obj->TrKika);
        rows.SetString(trwMSYOTANI, obj->TrTani);
        // The node keeps its own place in the open design's calculation order.
        TXMLTag own;
        TagTextToDoc(rows.GetString(trwTREESANSIKI), own);
        const QString trdna = BlockText(own, kBlCalc, QStringLiteral("%trdna"));
        const QString trodr = BlockText(own, kBlCalc, QStringLiteral("%trodr"));
        if (!obj->TrXml)
            obj->TrXml = std::make_unique<TXMLTag>();
        TXMLTag &doc = *obj->TrXml;
        TagTextToDoc(other.GetString(trwTREESANSIKI), doc);
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kBlCalc});
        // Both values were read before the document was replaced. They are written back even when
        // empty if the imported document has the element, so the other design's value does not
        // remain.
        for (const auto &[name, kept] : {std::pair{QStringLiteral("%trdna"), trdna},
                                         std::pair{QStringLiteral("%trodr"), trodr}})
            if (doc.FindNode(calc, {name}) || !kept.isEmpty())
                doc.WriteString(calc, kept, name);
        rows.SetString(trwTREESANSIKI, doc.GetTagText());
        for (const int flag : {int(trfQuantityInput), 12})
            rows.SetFlag(flag, other.GetFlag(flag));
        obj->TrSryInp = other.GetFlag(trfQuantityInput) != 0;
        rows.SetString(trwCONVERTTBL, other.GetString(trwCONVERTTBL));
        rows.SetString(trwTREEMARUME, other.GetString(trwTREEMARUME));
        rows.SetString(trwTOTALFLAG, other.GetString(trwTOTALFLAG));
    }
    if (m_mode == TImportMode::Section) {
        if (!obj->TrXml)
            obj->TrXml = std::make_unique<TXMLTag>();
        TagTextToDoc(rows.GetString(trwTREESANSIKI), *obj->TrXml);
        AddSectionQuantity(item, *obj->TrXml);
        rows.SetString(trwTREESANSIKI, obj->TrXml->GetTagText());
    }
    rows.Post();
    m_tree->RefreshNode(item.Node);
    if (item.Selected == 1)
        m_tree->SetPickUp(item.Node, 1, &tool);
    m_imported = true;
}

void TImportZQD::AddItemNode(size_t index, TVstNode *parent, TTblTRW &rows, TTblTRW &codes)
{
    TImportTreeItem &item = *m_other.Items[index];
    TDbZQ &db = m_tree->Db();
    m_imported = true;
    // Before the first later item of the same parent that is in the open tree.
    TVstNode *before = nullptr;
    // The search ends at the first later item that has a node. If that node lies under another
    // parent, before stays null and the new node is inserted through its parent.
    for (size_t j = index + 1; j < m_other.Items.size(); ++j)
        if (TVstNode *n = m_other.Items[j]->Node) {
            if (n->GetParent() == parent)
                before = n;
            break;
        }
    TMemTRW &row = m_other.RowOf(item);
    if (row.GetFlag(trfStandard) == 1)
        row.SetFlag(trfStandard, 0);
    QString code = item.Code;
    QString seq = item.CodeSeq;
    if (item.User == 1)
        db.NewMsyoCode(m_workNo, code, item.Level, true);
    // The sequence is kept just when the code is unchanged and the pair of code and sequence is
    // still free in the open design.
    if (code != item.Code || codes.FindKey({item.Code, item.CodeSeq}))
        seq.clear();
    const qint32 treeNo = rows.NewIntegerKey(trwTREENO);
    const TTrObj *parentObj = parent ? m_tree->Record(parent) : nullptr;
    rows.Append();
    row.CopyToTable(rows);
    rows.SetInteger(trwTREENO, treeNo);
    rows.SetInteger(trwPARENTNO, parentObj ? parentObj->TrNo : 0);
    rows.SetInteger(trwDELCOUNT, 0);
    rows.SetString(trwMSYOCODE, code);
    rows.SetString(trwMSYOCODESEQ, seq);
    auto obj = NewTrObj(item.Level);
    // Loaded after the numbers and codes are overwritten, so the node's record carries the new
    // values and not those of the source.
    LoadTrObj(rows, *obj);
    obj->TrGyomu = parentObj ? parentObj->TrGyomu : db.GyomuKubn;
    if (m_mode == TImportMode::Section) {
        AddSectionQuantity(item, *obj->TrXml);
        rows.SetString(trwTREESANSIKI, obj->TrXml->GetTagText());
    }
    rows.Post();
    item.Node = before ? m_tree->InsertNode(before, 1, std::move(obj))
                       : m_tree->InsertNode(parent, 4, std::move(obj));
    ShowNode(item.Node);
    // The row was posted with the other design's order number, so the positions under the parent
    // are stored once the node has its place.
    m_tree->StoreChildPositions(parent, rows);
    m_tree->RefreshNode(item.Node);
}

// Stores the item's quantity for the chosen section as one CSV text of quantity, rounding index,
// digits and source number. At level 4 the unit price is written beside it.
void TImportZQD::AddSectionQuantity(TImportTreeItem &item, TXMLTag &doc)
{
    TMemTRW &row = m_other.RowOf(item);
    TXMLTag other;
    TagTextToDoc(row.GetString(trwTREESANSIKI), other);
    const Extended price =
        StrToFloatSafe(BlockText(other, QStringLiteral("%blgenk"), QStringLiteral("%tnk")));
    const auto node = NewTrObj(item.Level);
    TMarume rounding;
    InitMarume(skOriginalSummary, rounding);
    ReadTrMarume(node.get(), rounding, row.GetString(trwTREEMARUME));
    TTrCnvMarume convert;
    ReadTrCnvMarume(convert, row.GetString(trwCONVERTTBL));
    // Without an active conversion the item's general rounding applies to any quantity.
    if (!convert.Active) {
        convert.AllKind = rounding.A.Kind;
        convert.AllDigits = rounding.A.Digits;
    }
    int source = 0;
    if (!BlockText(other, kBlCalc, QStringLiteral("%inp_plannum")).isEmpty())
        source = 1;
    // Checked second, so source 2 wins when both entries are filled. Source 0 takes the calculated
    // number, 1 and 2 the planned one.
    if (!BlockText(other, kBlCalc, QStringLiteral("%ren_plannum")).isEmpty())
        source = 2;
    Extended quantity = row.GetFloat(source == 0 ? trwKONKCALCNUM : trwKONKPLANNUM);
    uint8_t kind = convert.AllKind;
    int32_t digits = convert.AllDigits;
    if (row.GetString(trwMSYOTANI) != u"式") {
        // Cases count from 1 and 0 means that none applies, so case 2 reads element 1 of the
        // arrays.
        if (const int c = FindCnvCase(convert, quantity); c > 0) {
            kind = convert.CaseKind[size_t(c - 1)];
            digits = convert.CaseDigits[size_t(c - 1)];
        }
    } else {
        // For the unit 式 the quantity is reduced to 0 or 1, so 3.5 becomes 1, and the item's own
        // rounding is not used.
        quantity = FloatIsZero(quantity) ? 0 : 1;
        kind = 1;
        digits = 0;
    }
    TCSVList fields;
    fields << FormatFloatPattern(QStringLiteral("0.########"), quantity)
           << QString::number(RoundKindToIndex(kind)) << QString::number(digits)
           << QString::number(source);
    // The element name is built from the section number, so the sections have separate entries in
    // the document.
    TXMLNode *sectionItem = doc.ForceNode(
        doc.ForceRoot(), {QStringLiteral("%blkbsum"),
                          u'%' + TXMLTag::MakeTagName(QStringLiteral("%kbsum"), m_section)});
    doc.WriteString(sectionItem, fields.GetCSVText(), QStringLiteral("%konkplannum"));
    if (item.Level == 4)
        doc.WriteString(sectionItem, FormatFloatPattern(QStringLiteral("0.########"), price),
                        QStringLiteral("%tnk"));
}

} // namespace zq
