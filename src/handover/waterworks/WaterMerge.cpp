/*
 * Joins the water-supply tree to the design tree in three passes. Matching pairs the groups level
 * by level through binary search in sorted lists of places, a search by name path then offers
 * references to items still without one, and TNodeMaker finally walks the water tree in its own
 * order and creates the nodes that are lacking. The passes hand their results on through the
 * items' DesignNode, NodeObject, Ordinal and Reference, so their order cannot be changed. The last
 * pass also edits rows of the controller's TblTRW, which must be open by then.
 */
#include "handover/waterworks/WaterMerge.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/RegExp.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <vector>

namespace zq {

namespace {

// The group's places that hold an item, in the trees' one order.
std::vector<TTrNodePos *> SortedGroup(TTrNodePosList &group)
{
    // The list points into the group, whose own order stays as it was. Places without an item are
    // left out, which lets the comparisons read Item unchecked.
    std::vector<TTrNodePos *> sorted;
    for (int i = 0; i < group.Count(); ++i)
        if (group[i]->Item)
            sorted.push_back(group[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](const TTrNodePos *a, const TTrNodePos *b) {
        return CompareTreeItems(*a->Item, *b->Item) < 0;
    });
    return sorted;
}

// Level and folded name, then, when Twins, composition flag and twin number: an order the
// sorted group is in too, since twins are numbered in that order.
int CompareKey(const TTreeItem &a, const TTreeItem &b, bool twins)
{
    // The binary search in Find needs this order to agree with CompareTreeItems, which sorted the
    // list. A change to one of them has to be made in the other too.
    if (a.Level != b.Level)
        return a.Level < b.Level ? -1 : 1;
    if (const int names = a.Folded.compare(b.Folded); names != 0)
        return names;
    if (!twins)
        return 0;
    // Items without the composition flag come before those with it.
    if (a.Composition != b.Composition)
        return a.Composition ? 1 : -1;
    if (a.TwinNumber != b.TwinNumber)
        return a.TwinNumber < b.TwinNumber ? -1 : 1;
    return 0;
}

TTrNodePos *Find(const std::vector<TTrNodePos *> &sorted, const TTreeItem &key, bool twins)
{
    // The search yields the first place not below the key, so a second comparison must confirm it.
    // Say a group holds A with twin numbers 0 and 1, then B: a search for A with number 2 lands on
    // B and gives nullptr, while the same search without twins gives the first A.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), &key,
                                     [twins](const TTrNodePos *pos, const TTreeItem *k) {
                                         return CompareKey(*pos->Item, *k, twins) < 0;
                                     });
    return it != sorted.end() && CompareKey(*(*it)->Item, key, twins) == 0 ? *it : nullptr;
}

} // namespace

void MatchTreeItems(TTrNodePosList &design, TTrNodePosList &water, TMatchMode mode)
{
    const std::vector<TTrNodePos *> designSorted = SortedGroup(design);
    for (TTrNodePos *pos : SortedGroup(water)) {
        TTreeItem &item = *pos->Item;
        if (TTrNodePos *match = Find(designSorted, item, true)) {
            if (mode == TMatchMode::Adopt) {
                // The node object is shared, not copied: what later phases set through the water
                // item is seen through the design item as well.
                item.DesignNode = match->Item->DesignNode;
                item.NodeObject = match->Item->NodeObject;
                item.Ordinal = match->Item->Ordinal;
            } else {
                item.Reference = match->Item;
            }
            // The mode is passed on unchanged, so below a parent matched for reference only
            // nothing is adopted.
            MatchTreeItems(*match->Children, *pos->Children, mode);
        } else if (TTrNodePos *named = Find(designSorted, item, false)) {
            // This item will get a new node of its own. Its children must not adopt design nodes,
            // which hang under a different parent, and so they are matched for references only. An
            // item without any namesake ends the descent here, and LinkItemReferences looks at its
            // subtree later.
            item.Reference = named->Item;
            MatchTreeItems(*named->Children, *pos->Children, TMatchMode::ReferenceOnly);
        }
    }
}

namespace {

// The items of levels 2 to 4 above and at a place of a walk; none where the walk has none.
using TRefPath = std::array<TTreeItem *, 3>;

// A level without an item reads as an empty name, so paths of different depth can be compared: A
// alone sorts before A followed by B.
QString PathName(const TRefPath &path, size_t k)
{
    return path[k] ? path[k]->Folded : QString();
}

int ComparePaths(const TRefPath &a, const TRefPath &b)
{
    for (size_t k = 0; k < 3; ++k)
        if (const int c = PathName(a, k).compare(PathName(b, k)); c != 0)
            return c;
    return 0;
}

// Walks Group depth first, stepping into an item of level 2 to 4 only when Step lets it; each
// item stepped into becomes current at its level (deeper ones cleared) and is told to Visit.
template <class S, class V> void WalkPaths(TTrNodePosList &group, TRefPath &path, S step, V visit)
{
    for (int i = 0; i < group.Count(); ++i) {
        TTrNodePos *pos = group[i];
        TTreeItem *item = pos->Item;
        if (!item)
            continue;
        const bool path2to4 = item->Level >= 2 && item->Level <= 4;
        if (path2to4) {
            // A refused item takes its whole subtree out of the walk. Items outside levels 2 to 4
            // are not put to Step; they leave the path unchanged and their children are still
            // walked.
            if (!step(*item))
                continue;
            const size_t k = size_t(item->Level - 2);
            path[k] = item;
            // An earlier sibling of a deeper level may still stand in the path, and it does not
            // belong to this item.
            for (size_t d = k + 1; d < 3; ++d)
                path[d] = nullptr;
            visit(*item, path);
        }
        // Taken after the item has entered itself, so the restore drops what the children added
        // but keeps the item current for its later siblings. The caller's own restore removes it
        // in turn.
        const TRefPath kept = path;
        WalkPaths(*pos->Children, path, step, visit);
        path = kept;
    }
}

} // namespace

void LinkItemReferences(TTrNodePosList &design, TTrNodePosList &water,
                        const std::function<int(const TTreeItem &)> &flag14)
{
    std::vector<TRefPath> paths;
    TRefPath path{};
    WalkPaths(
        design, path, [&](const TTreeItem &item) { return flag14(item) == 1; },
        [&](TTreeItem &, const TRefPath &p) { paths.push_back(p); });
    // The stable sort keeps equal paths in tree order, so the search below finds the first of
    // them.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const TRefPath &a, const TRefPath &b) { return ComparePaths(a, b) < 0; });
    // The design walk leaves its last items in the path. Without the reset, a water item with no
    // level 2 item above it would be searched for under a design name.
    path = {};
    WalkPaths(
        water, path, [](const TTreeItem &) { return true; },
        [&](TTreeItem &item, const TRefPath &p) {
            // Adopted items have taken over an ordinal and namesakes already have a reference;
            // neither is replaced here.
            if (item.Ordinal != 0 || item.Reference)
                return;
            const auto it = std::lower_bound(
                paths.begin(), paths.end(), p,
                [](const TRefPath &a, const TRefPath &b) { return ComparePaths(a, b) < 0; });
            // The slot follows from the level: a level 4 item takes slot 2 of the path, a level 2
            // item slot 0.
            if (it != paths.end() && ComparePaths(*it, p) == 0)
                item.Reference = (*it)[size_t(item.Level - 2)];
        });
}

namespace {

constexpr int kTallyGroup = 0x30000; // the list class of a created 種別

// The texts a new node takes over from its reference's TREEDAT record.
constexpr int kReferenceFields[] = {trwCONVERTTBL,    trwTREEMARUME,    trwSYUKEITAIKUBN,
                                    trwKASETUKOUFLAG, trwSYUKOUSYUCODE, trwTOTALFLAG};

// Leaves the table on the found row with its record read, ready for the caller to edit. On false
// the caller must not touch the row.
bool FindTreeRow(TTblTRW &rows, qint32 treeNo)
{
    rows.SelectIndex(0);
    if (!rows.FindKey({treeNo}))
        return false;
    rows.ReadRecord();
    return true;
}

// The names code of a top-level node without reference: that of the first node of its level in
// the first top node's subtree, depth first.
const TTrObj *FirstOfLevel(TVstDisp &view, TVstNode *node, int level)
{
    if (!node)
        return nullptr;
    if (const TTrObj *obj = view.Record(node); obj && obj->TrLvl == level)
        return obj;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (const TTrObj *found = FirstOfLevel(view, node->Child(i), level))
            return found;
    return nullptr;
}

// Places one water group after another, parents before children. It holds references only, so it
// must not outlive the objects it is built with; CreateMissingNodes uses it as a temporary.
class TNodeMaker
{
public:
    TNodeMaker(TDbZQ &db, TDbTblTool &tool, TVstDisp &view, const TTrNodePosList &designTop)
        : m_db(db)
        , m_tool(tool)
        , m_view(view)
        , m_designTop(designTop)
    {
    }

    void Group(TTrNodePosList &group);

private:
    TDesignNode *Anchor(const TTrNodePos &pos, TDesignNode *previous, int &mode) const;
    void Adopted(TTreeItem &item);
    bool Create(TTrNodePos &pos, TDesignNode *previous);
    void NameCode(const TTreeItem &item, TTrObj &obj) const;
    void TakeFromReference(const TTreeItem &item, TTrObj &made);

    TDbZQ &m_db;
    TDbTblTool &m_tool;
    TVstDisp &m_view;
    const TTrNodePosList &m_designTop;
};

void TNodeMaker::Group(TTrNodePosList &group)
{
    TDesignNode *previous = nullptr;
    TDesignNode *lastMade = nullptr;
    for (int i = 0; i < group.Count(); ++i) {
        TTrNodePos &pos = *group[i];
        TTreeItem &item = *pos.Item;
        if (item.Ordinal != 0 && item.DesignNode) {
            Adopted(item);
        } else {
            // Only the first item of a group can lack an anchor, because later ones follow the
            // node of the item before them. Leaving here therefore abandons no node made in this
            // group, though the subtrees of the unplaced items stay without nodes.
            if (!Create(pos, previous))
                return; // the rest of the group cannot be placed either
            lastMade = item.DesignNode;
        }
        previous = item.DesignNode;
        // The children come after the item has its node, since the first of them is anchored to
        // it.
        Group(*pos.Children);
    }
    // Positions are stored once for the whole group, and not at all when its items were all
    // adopted.
    if (lastMade)
        m_view.StoreChildPositions(TVstDisp::NodeOf(lastMade)->GetParent(), *m_db.TblTRW);
}

void TNodeMaker::Adopted(TTreeItem &item)
{
    if (item.Level < 2 || item.Level > 4 || !item.NodeObject)
        return;
    TTrObj &obj = *item.NodeObject;
    // The object is updated even when the tree row is not found; the row then simply has nothing
    // written.
    obj.TrKika = item.Kika;
    obj.TrTani = item.Unit;
    TTblTRW &rows = *m_db.TblTRW;
    if (!FindTreeRow(rows, obj.TrNo))
        return;
    rows.Edit();
    rows.SetString(trwMSYOKIKA, obj.TrKika);
    rows.SetString(trwMSYOTANI, obj.TrTani);
    rows.Post();
}

TDesignNode *TNodeMaker::Anchor(const TTrNodePos &pos, TDesignNode *previous, int &mode) const
{
    // Chooses where a new node goes; mode has a meaning only when the result is not null. For a
    // group A, B under P, A becomes the first child of P and B goes after A.
    if (previous) {
        mode = IVstNodeTree::imAfter;
        return previous;
    }
    if (pos.Parent) {
        mode = IVstNodeTree::imFirstChild;
        return pos.Parent->Item ? pos.Parent->Item->DesignNode : nullptr;
    }
    // A top item goes after the last design top item of its level that is not for common or
    // temporary works.
    mode = IVstNodeTree::imAfter;
    // Searched from the end, so the first hit is the last suitable top item.
    for (int i = m_designTop.Count() - 1; i >= 0; --i) {
        const TTreeItem *top = m_designTop[i]->Item;
        if (top && top->Level == pos.Item->Level && top->DesignNode &&
            !RegExpTest(top->Name, QStringLiteral("共通|仮設"), reIgnoreCase))
            return top->DesignNode;
    }
    return nullptr;
}

void TNodeMaker::NameCode(const TTreeItem &item, TTrObj &obj) const
{
    if (const TTrObj *ref = item.Reference ? item.Reference->NodeObject : nullptr) {
        obj.TrCode = ref->TrCode;
        // A reference with TrStd 1 passes on its code with both TrStd and TrSpc at 0, so no new
        // code is requested. Any other reference passes on both values, and a TrSpc of 1 then
        // leads to a new code below.
        obj.TrStd = ref->TrStd == 1 ? 0 : ref->TrStd;
        obj.TrSpc = ref->TrStd == 1 ? 0 : ref->TrSpc;
    } else {
        obj.TrStd = 0;
        obj.TrSpc = 1;
        if (item.Level <= 1) {
            TVstTree &nodes = m_view.Tree();
            if (const TTrObj *same = FirstOfLevel(
                    m_view, nodes.TopCount() ? nodes.TopNode(0) : nullptr, item.Level)) {
                // A top-level node without a reference shares the code of an existing node of its
                // level. If the tree has none, TrSpc stays 1 and a new code is requested.
                obj.TrCode = same->TrCode;
                obj.TrSpc = 0;
            }
        }
    }
    if (obj.TrSpc == 1)
        m_db.NewMsyoCode(m_db.WorkId(), obj.TrCode, item.Level, true);
}

bool TNodeMaker::Create(TTrNodePos &pos, TDesignNode *previous)
{
    TTreeItem &item = *pos.Item;
    int mode = 0;
    // Settled before anything is made, so a missing anchor leaves neither a node nor a record
    // behind.
    TDesignNode *anchor = Anchor(pos, previous, mode);
    if (!anchor)
        return false;
    std::unique_ptr<TTrObj> obj = NewTrObj(qint16(item.Level));
    NameCode(item, *obj);
    obj->TrNam = item.Name;
    obj->TrTani = item.Unit;
    if (item.Level >= 2)
        obj->TrKika = item.Kika;
    if (item.Level == 3)
        obj->TrGrp = kTallyGroup;
    obj->TrMrk |= 4;
    // Not picked up yet: the sheet phase sets the sign on level 4 nodes and carries it up from
    // there. TrWSlt starts at 1 because ClearEmptyPickUp clears nodes where it is not 1.
    obj->TrISlt = 0;
    obj->TrWSlt = 1;
    TDesignNode *made = m_view.InsertTrNode(anchor, mode, std::move(obj));
    m_db.AddTreeNodeRecord(m_view, made, item.Name, &m_tool);
    // The object was moved into the view, so obj is empty by now and the record is fetched again
    // through the node.
    TTrObj &record = *m_view.GetTrObj(made);
    item.DesignNode = made;
    item.NodeObject = &record;
    item.Ordinal = record.TrNo; // placed: the later phases take it as matched
    TTblTRW &rows = *m_db.TblTRW;
    // The row can be found because AddTreeNodeRecord has run. Object and row get the mark together
    // so that they agree.
    if (item.Level == 4 && item.Composition && FindTreeRow(rows, record.TrNo)) {
        record.TrDaikaMrk = true;
        rows.Edit();
        rows.SetFlag(trfPriceComposed, 1);
        rows.Post();
    }
    if (item.Reference && item.Reference->NodeObject)
        TakeFromReference(item, record);
    m_view.RefreshNode(TVstDisp::NodeOf(made));
    return true;
}

void TNodeMaker::TakeFromReference(const TTreeItem &item, TTrObj &made)
{
    TTblTRW &rows = *m_db.TblTRW;
    if (!FindTreeRow(rows, item.Reference->NodeObject->TrNo))
        return;
    // Both records are read through the same table, so the reference's values are copied out
    // before the table moves to the new node's row.
    QStringList texts;
    for (const int f : kReferenceFields)
        texts << rows.GetString(f);
    TXMLTag refDoc;
    refDoc.SetTagText(rows.GetString(trwTREESANSIKI));
    if (!FindTreeRow(rows, made.TrNo))
        return;
    rows.Edit();
    for (size_t k = 0; k < std::size(kReferenceFields); ++k)
        rows.SetString(kReferenceFields[k], texts[qsizetype(k)]);
    // The rates of the reference's calculation block replace the new node's where they differ.
    TXMLTag doc;
    doc.SetTagText(rows.GetString(trwTREESANSIKI));
    const QString block = QStringLiteral("%blcalc");
    TXMLNode *refCalc = refDoc.FindNode(refDoc.FindRoot(), {block});
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {block});
    const QStringList rates = {QStringLiteral("%changerate"), QStringLiteral("%userate")};
    bool differ = false;
    for (const QString &r : rates)
        differ = differ || refDoc.ReadString(refCalc, r) != doc.ReadString(calc, r);
    if (differ) {
        // The block is forced into being only when a rate differs; otherwise the stored text is
        // not rewritten. Both rates are then handed over, even if just one of them differs.
        calc = doc.ForceNode(doc.ForceRoot(), {block});
        for (const QString &r : rates)
            doc.WriteStringOrDelete(calc, refDoc.ReadString(refCalc, r), r);
        rows.SetString(trwTREESANSIKI, doc.GetTagText());
        // The object's own copy of the text has to follow the row.
        if (made.TrXml)
            made.TrXml->SetTagText(doc.GetTagText());
    }
    rows.Post();
}

} // namespace

void CreateMissingNodes(TDbZQ &db, TDbTblTool &tool, TVstDisp &view,
                        const TTrNodePosList &designTop, TTrNodePosList &water)
{
    TNodeMaker(db, tool, view, designTop).Group(water);
}

void MergeWaterTree(TDbZQ &db, TDbTblTool &tool, TVstDisp &view, TTreeList &design,
                    TTreeList &water)
{
    MatchTreeItems(design.Root, water.Root, TMatchMode::Adopt);
    // The TrStd of the node object serves as the flag. A design item of levels 2 to 4 without an
    // object counts as 0, which also hides the items below it from the search.
    LinkItemReferences(design.Root, water.Root, [](const TTreeItem &item) {
        return item.NodeObject ? int(item.NodeObject->TrStd) : 0;
    });
    db.OpenWorkTables();
    // Closes the tables again even when creating a node throws.
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    CreateMissingNodes(db, tool, view, design.Root, water.Root);
}

} // namespace zq
