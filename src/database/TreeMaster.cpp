/*
 * Loads the tree master rows valid on a date, caches recent results, turns the rows into a node
 * tree and finds the node for a code. LoadTreeMaster asks the cache first and reads the table only
 * on a miss. Its rows come out in primary-key order, which BuildTreeMasterNodes needs to put
 * children under their parents. FindTreeMasterNode uses binary search by code instead, so the list
 * must have been put in the order of TMstLstTRM::Sort before it runs. Nodes hold plain pointers to
 * the list's items, so those items must live as long as the nodes are used.
 */
#include "database/TreeMaster.h"

#include "database/DbTblTool.h"
#include "database/MasterLists.h"
#include "database/MyDb.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLTag.h"

#include <map>

namespace zq {

namespace {

int g_databaseReads = 0;

int CompareBytes(const QString &a, const QString &b)
{
    return Cp932Compare(a, b);
}

// Restores the default cursor and closes the wait window on every way out.
class TBusyScope
{
public:
    TBusyScope(TLoadOwner *owner, bool wait)
        : m_owner(owner)
    {
        if (!m_owner)
            return;
        m_owner->SetBusyCursor(true);
        // The window opens only for a visible owner; m_waiting records that, so the destructor
        // closes just what was opened even if visibility changes meanwhile.
        if (wait && m_owner->Visible()) {
            m_owner->ShowWait(QStringLiteral("処理中"),
                              QStringLiteral("体系ツリーマスタを読み込んでいます。"));
            m_waiting = true;
        }
    }
    ~TBusyScope()
    {
        if (!m_owner)
            return;
        if (m_waiting)
            m_owner->CloseWait();
        m_owner->SetBusyCursor(false);
    }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    TLoadOwner *m_owner;
    bool m_waiting = false;
};

// Primary-key order of TREEMST.
int CompareKey(const TMstItmTRM &a, const TMstItmTRM &b)
{
    for (int f : {trmGYOMUKUBN, trmSYSTEMKUBN}) {
        if (a.Int(f) != b.Int(f))
            return a.Int(f) < b.Int(f) ? -1 : 1;
    }
    if (int c = CompareBytes(a.Str(trmJICHITAICODE), b.Str(trmJICHITAICODE)))
        return c;
    for (int f : {trmSEQUENCENO, trmTREEORDER}) {
        if (a.Int(f) != b.Int(f))
            return a.Int(f) < b.Int(f) ? -1 : 1;
    }
    return CompareBytes(a.Str(trmSTARTYMD), b.Str(trmSTARTYMD));
}

void SortByKey(TMstLstTRM &list)
{
    // The base class Sort is named in full because TMstLstTRM::Sort hides it and orders by code.
    // Rows are exchanged only when row j is strictly smaller.
    list.TListObject::Sort([](auto &l, int i, int j) {
        if (CompareKey(*l.GetItem(j), *l.GetItem(i)) >= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

// Compares pointers, not keys, so the view must have been built from this very list; an equal row
// of another list gives null.
TMasterNode *NodeOfItem(TMasterNodeView &nodes, const TMstItmTRM *item)
{
    for (TMasterNode *n = nodes.FindFirst(); n; n = nodes.FindNext(n))
        if (nodes.Item(n) == item)
            return n;
    return nullptr;
}

// Names codes of a node and of its ancestors above level 0, top down.
QStringList CodePath(TMasterNodeView &nodes, TMasterNode *node)
{
    QStringList path;
    for (TMasterNode *n = node; n; n = nodes.GetParent(n)) {
        const TMstItmTRM *item = nodes.Item(n);
        // Level 0 rows and nodes without an item add nothing: a level 3 node below levels 0, 1 and
        // 2 gives three codes, its own last.
        if (item && item->Int(trmTREELEVEL) > 0)
            path.prepend(item->Str(trmMSYOCODE));
    }
    return path;
}

// Rows of one code lie in sequence-number order, so the lowest number in the category wins. If
// that row has no node the result is null; later rows are not tried.
TMasterNode *CategoryMatch(TMasterNodeView &nodes, TMstLstTRM &list, const QString &code,
                           qint16 category)
{
    for (int i = list.FindFirst(code); i >= 0; i = list.FindNext(code, i))
        if (list.GetItem(i)->Int(trmGYOMUKUBN) == category)
            return NodeOfItem(nodes, list.GetItem(i));
    return nullptr;
}

// Skip is how many leading codes may differ. Stored A, B, C matches only A, B, C at 0, also X, B,
// C at 1 and X, Y, C at 2; the lengths must always agree.
TMasterNode *PathMatch(TMasterNodeView &nodes, TMstLstTRM &list, const QString &code,
                       qint16 category, const QStringList &stored, int skip)
{
    for (int i = list.FindFirst(code); i >= 0; i = list.FindNext(code, i)) {
        TMstItmTRM *item = list.GetItem(i);
        if (item->Int(trmGYOMUKUBN) != category)
            continue;
        TMasterNode *node = NodeOfItem(nodes, item);
        if (!node)
            continue;
        const QStringList path = CodePath(nodes, node);
        if (skip == 0) {
            if (path == stored)
                return node;
        } else if (path.size() == stored.size() && path.size() >= skip &&
                   path.mid(skip) == stored.mid(skip)) {
            return node;
        }
    }
    return nullptr;
}

} // namespace

// ------------------------------------------------------------------ item list

void TMstLstTRM::Sort()
{
    TListObject::Sort([](auto &l, int i, int j) {
        const TMstItmTRM &a = *l.GetItem(i);
        const TMstItmTRM &b = *l.GetItem(j);
        // The arguments are reversed: a negative result means row j belongs before row i. Equal
        // codes are decided by sequence number, and a full tie is left alone.
        int c = CompareBytes(b.Str(trmMSYOCODE), a.Str(trmMSYOCODE));
        if (c == 0)
            c = b.Int(trmSEQUENCENO) < a.Int(trmSEQUENCENO) ? -1 : 0;
        if (c >= 0)
            return false;
        l.Exchange(i, j);
        return true;
    });
}

int TMstLstTRM::FindFirst(const QString &code) const
{
    // Needs the list in code order. The search may land on any of several rows with the same code,
    // so the loop below steps back to the first.
    int i = BinarySearch(code, [](const auto &l, int index, const QString &key) {
        return CompareBytes(l.GetItem(index)->Str(trmMSYOCODE), key);
    });
    if (i < 0)
        return -1;
    while (i > 0 && GetItem(i - 1)->Str(trmMSYOCODE) == code)
        --i;
    return i;
}

int TMstLstTRM::FindNext(const QString &code, int index) const
{
    return index + 1 < Count() && GetItem(index + 1)->Str(trmMSYOCODE) == code ? index + 1 : -1;
}

TMstItmTRM *TMstLstTRM::NewItem(bool append)
{
    return AddAt(*this, std::make_unique<TMstItmTRM>(), append, InsertPos);
}

// ------------------------------------------------------------------ node view in memory

struct TMemNodeView::Node
{
    QString Caption;
    TMstItmTRM *Item = nullptr;
    Node *Parent = nullptr;
    std::vector<std::unique_ptr<Node>> Children;
    // Position among the siblings, which gives the next one without a search. It stays right
    // because children are only appended or all cleared together.
    size_t IndexInParent = 0;
};

namespace {
TMemNodeView::Node *AsNode(TMasterNode *n)
{
    return reinterpret_cast<TMemNodeView::Node *>(n);
}
TMasterNode *AsHandle(TMemNodeView::Node *n)
{
    return reinterpret_cast<TMasterNode *>(n);
}
} // namespace

TMemNodeView::TMemNodeView()
    : m_root(std::make_unique<Node>())
{
}
TMemNodeView::~TMemNodeView() = default;

void TMemNodeView::Clear()
{
    m_root->Children.clear();
}

TMasterNode *TMemNodeView::AddChildText(TMasterNode *parent, const QString &caption)
{
    Node *p = parent ? AsNode(parent) : m_root.get();
    auto n = std::make_unique<Node>();
    n->Caption = caption;
    n->Parent = p;
    n->IndexInParent = p->Children.size();
    p->Children.push_back(std::move(n));
    // The node sits behind a unique_ptr, so its handle stays valid when the vector grows; Clear
    // ends it.
    return AsHandle(p->Children.back().get());
}

void TMemNodeView::SetItem(TMasterNode *node, TMstItmTRM *item)
{
    AsNode(node)->Item = item;
}
TMstItmTRM *TMemNodeView::Item(TMasterNode *node) const
{
    return AsNode(node)->Item;
}
QString TMemNodeView::Caption(TMasterNode *node) const
{
    return AsNode(node)->Caption;
}

TMasterNode *TMemNodeView::FindFirst() const
{
    return GetFirstChild(nullptr);
}

TMasterNode *TMemNodeView::FindNext(TMasterNode *node) const
{
    // Walks depth first, parents before children: the first child, else the next sibling of the
    // node or of its nearest ancestor that has one.
    if (TMasterNode *child = GetFirstChild(node))
        return child;
    for (TMasterNode *n = node; n; n = GetParent(n))
        if (TMasterNode *sibling = GetNextSibling(n))
            return sibling;
    return nullptr;
}

TMasterNode *TMemNodeView::GetParent(TMasterNode *node) const
{
    Node *p = AsNode(node)->Parent;
    // The hidden root is not handed out: top nodes report null, which ends upward walks such as
    // CodePath.
    return p == m_root.get() ? nullptr : AsHandle(p);
}

TMasterNode *TMemNodeView::GetFirstChild(TMasterNode *node) const
{
    const Node *n = node ? AsNode(node) : m_root.get();
    return n->Children.empty() ? nullptr : AsHandle(n->Children.front().get());
}

TMasterNode *TMemNodeView::GetNextSibling(TMasterNode *node) const
{
    const Node *n = AsNode(node);
    const auto &siblings = n->Parent->Children;
    return n->IndexInParent + 1 < siblings.size() ? AsHandle(siblings[n->IndexInParent + 1].get())
                                                  : nullptr;
}

// ------------------------------------------------------------------ cache

TTrmCacheItem *TTrmCacheList::Find(bool byCategory, qint16 category, const QString &date,
                                   const QString &municipality, qint16 system)
{
    for (int i = 0; i < Count(); ++i) {
        TTrmCacheItem *e = GetItem(i);
        // The category is compared only for entries loaded by category; a full entry matches
        // whatever category is passed.
        if (e->ByCategory != (byCategory ? 1 : 0) || e->System != system ||
            e->Municipality != municipality || e->Date != date ||
            (byCategory && e->Category != category))
            continue;
        // Moves the hit to the front by swapping neighbours, which keeps the others in order: A,
        // B, C with a hit on C becomes C, A, B. Add can then drop the least recently used entry
        // from the end.
        for (int j = i; j > 0; --j)
            Exchange(j, j - 1);
        return e;
    }
    return nullptr;
}

// Does not look for an entry with the same key, so Find has to come first. The list owns the new
// entry; the returned pointer lasts until later additions push it out.
TTrmCacheItem *TTrmCacheList::Add(bool byCategory, qint16 category, const QString &date,
                                  const QString &municipality, qint16 system)
{
    auto e = std::make_unique<TTrmCacheItem>();
    e->ByCategory = byCategory ? 1 : 0;
    e->Category = category;
    e->Date = date;
    e->Municipality = municipality;
    e->System = system;
    TTrmCacheItem *raw = e.get();
    Insert(0, std::move(e));
    while (Count() > kMaxEntries)
        Delete(Count() - 1);
    return raw;
}

TTrmCacheList &TreeMasterCache()
{
    static TTrmCacheList cache;
    return cache;
}

int TreeMasterDatabaseReads()
{
    return g_databaseReads;
}

// ------------------------------------------------------------------ loading

void BuildTreeMasterNodes(TMasterNodeView &nodes, TMstLstTRM &list)
{
    nodes.Clear();
    std::map<int, TMasterNode *> lastOfLevel;
    for (int i = 0; i < list.Count(); ++i) {
        TMstItmTRM *item = list.GetItem(i);
        const int level = item->Int(trmTREELEVEL);
        // The parent is the latest node one level up: levels 0, 1, 2, 1 put the fourth row under
        // the first. A row with no such node becomes a top node.
        auto parent = lastOfLevel.find(level - 1);
        TMasterNode *node = nodes.AddChildText(
            parent == lastOfLevel.end() ? nullptr : parent->second, item->Str(trmMSYONAME));
        nodes.SetItem(node, item);
        lastOfLevel[level] = node;
    }
}

int LoadTreeMaster(TMyDb &db, TLoadOwner *owner, TMasterNodeView *nodes, TMstLstTRM *list,
                   const QString &date, const QString &municipality, qint16 system, qint16 category,
                   bool byCategory)
{
    if (!list)
        return 0;
    list->Clear();
    TTrmCacheList &cache = TreeMasterCache();
    auto finish = [&] {
        if (nodes)
            BuildTreeMasterNodes(*nodes, *list);
        return list->Count();
    };

    if (TTrmCacheItem *hit = cache.Find(byCategory, category, date, municipality, system)) {
        // The return value is computed before this scope ends, so the cursor stays busy while the
        // nodes are built.
        TBusyScope busy(owner, false);
        list->CopyFrom(hit->List, [](const TMstItmTRM &) { return true; });
        return finish();
    }
    if (byCategory) {
        // A category is cut from the full entry, so one table read serves all categories of the
        // same date, municipality and system while that entry stays cached.
        TTrmCacheItem *all = cache.Find(false, category, date, municipality, system);
        if (!all) {
            // Runs before a scope is opened here, so busy scopes do not nest. It gets no node view
            // because the tree is built later from the filtered rows.
            LoadTreeMaster(db, owner, nullptr, list, date, municipality, system, category, false);
            all = cache.Find(false, category, date, municipality, system);
        }
        if (all) {
            TBusyScope busy(owner, false);
            list->CopyFrom(all->List, [category](const TMstItmTRM &i) {
                return i.Int(trmGYOMUKUBN) == category;
            });
            return finish();
        }
    }

    TBusyScope busy(owner, true);
    ++g_databaseReads;
    {
        TDbTblTool tool(&db);
        TPooledTable<TTblTRM> table(tool, std::nullopt, true);
        table->SelectIndex(1);
        table->SetRange({system, municipality}, {system, municipality});
        for (table->First(); !table->Eof(); table->Next()) {
            if (byCategory && table->GetSmallint(trmGYOMUKUBN) != category)
                continue;
            // Dates compare as texts, byte by byte.
            if (CompareBytes(table->GetString(trmSTARTYMD), date) > 0 ||
                CompareBytes(table->GetString(trmQUITYMD), date) < 0)
                continue;
            list->NewItem(true)->ReadFrom(*table);
        }
    }
    // Cache hits go to finish without sorting, so the rows must be in key order before they are
    // stored.
    SortByKey(*list);
    const int count = finish();
    cache.Add(byCategory, category, date, municipality, system)
        ->List.CopyFrom(*list, [](const TMstItmTRM &) { return true; });
    return count;
}

int LoadTreeMasterFor(TMyDb &db, TLoadOwner *owner, TMasterNodeView *nodes, TMstLstTRM *list,
                      TMyFieldAccess &attributes, bool byCategory)
{
    TBugakYmd date;
    {
        TDbTblTool tool(&db);
        date = GetBugakYmd(tool, &attributes);
    }
    WarnNendoMissing(date);
    auto small = [&](const char *name) {
        return attributes.GetSmallint(attributes.IndexOfField(QString::fromLatin1(name)));
    };
    return LoadTreeMaster(
        db, owner, nodes, list, date.Ymd,
        attributes.GetString(attributes.IndexOfField(QStringLiteral("JICHITAICODE"))),
        small("SYSTEMKUBN"), small("GYOMUKUBN"), byCategory);
}

// ------------------------------------------------------------------ search

TMasterNode *FindTreeMasterNode(TMasterNodeView &nodes, TMstLstTRM &list, const QString &code,
                                qint16 category, const TXMLTag *calcDoc)
{
    const int first = list.FindFirst(code);
    if (first < 0)
        return nullptr;
    const TMstItmTRM *item = list.GetItem(first);
    const int level = item->Int(trmTREELEVEL);
    if (level <= 0)
        return NodeOfItem(nodes, item);
    if (level == 1)
        return CategoryMatch(nodes, list, code, category);

    QStringList stored;
    if (calcDoc) {
        if (TXMLNode *root = calcDoc->FindRoot()) {
            if (TXMLNode *block = calcDoc->GetNode(root, {QStringLiteral("%blcalc")})) {
                TCSVList csv;
                csv.SetCSVText(calcDoc->ReadString(block, QStringLiteral("%trdna")));
                stored = csv;
            }
            // A lone empty field counts as no stored path, so the search goes by category alone.
            if (stored.size() == 1 && stored.first().isEmpty())
                stored.clear();
        }
    }
    if (stored.isEmpty())
        return CategoryMatch(nodes, list, code, category);
    // The category of the first row with the path's first code replaces the caller's; if the list
    // lacks that code, the caller's stays.
    qint16 effective = category;
    const int owner = list.FindFirst(stored.first());
    if (owner >= 0)
        effective = qint16(list.GetItem(owner)->Int(trmGYOMUKUBN));

    // Level 2 gets one exact try before the category fallback, level 3 also a try with skip 1,
    // level 4 also one with skip 2. Level 5 and deeper get the three tries without a fallback and
    // end in null.
    for (int skip = 0; skip <= 2; ++skip) {
        if (TMasterNode *n = PathMatch(nodes, list, code, effective, stored, skip))
            return n;
        // Shallow items fall back to the first occurrence in the category; deep ones try
        // paths whose top levels differ.
        if (level <= 2 + skip)
            return CategoryMatch(nodes, list, code, effective);
    }
    return nullptr;
}

} // namespace zq
