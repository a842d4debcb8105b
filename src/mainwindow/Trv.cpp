/*
 * Backs a plain tree of captioned nodes whose data pointer leads to a TTrObj record. Records that
 * the tree owns sit in m_owned, keyed by node, while shared ones are known only through the node's
 * raw pointer, so ownership is decided by a lookup there. NodeFreeing, called by the observed
 * tree, drops the bookkeeping of a node as it goes. Children may be announced before they exist,
 * through m_hasChildren, and subclasses create them in their own NextNode and PrevNode, which
 * FindNode calls. TDesignNode handles are the same node pointers cast to another type.
 */
#include "mainwindow/Trv.h"

#include "foundation/LibText.h"

namespace zq {

namespace {

// The overlay slots registered on the tree image list: price, unit quantity, both.
constexpr int kOverlayImages[] = {39, 41, 42};

QString MapForSearch(const QString &text)
{
    return LCMapStr(text, kMapHalfWidth | kMapKatakana | kMapLowerCase);
}

int OverlaySlot(int vstOverlay)
{
    // Overlays 44 to 48 fold onto 39 to 43: 46 becomes 41 and gives slot 1. A 49 becomes 44, which
    // matches no case and gives -1.
    if (vstOverlay >= 44)
        vstOverlay -= 5; // the plain tree has no greyed overlays
    switch (vstOverlay) {
    case 39:
    case 40:
        return 0;
    case 41:
        return 1;
    case 42:
    case 43:
        return 2;
    default:
        return -1;
    }
}

} // namespace

TTrNodeImages GetTrvNodeImages(const TTrObj *obj)
{
    TTrNodeImages images = GetTrNodeImages(obj, false);
    if (!obj)
        return images;
    if (obj->TrLvl == 5) // no item image here: the plain tree draws the design image
        images.Index = obj->TrLock ? 2 : 0;
    // Up to here Overlay is an image number; callers get a slot from 0 to 2 or -1, which
    // TrvOverlayImage turns back into an image.
    images.Overlay = OverlaySlot(images.Overlay);
    return images;
}

int TrvOverlayImage(int overlay)
{
    return overlay >= 0 && overlay < 3 ? kOverlayImages[overlay] : -1;
}

TTrv::TTrv(TVstTree &tree)
    : m_tree(tree)
{
    m_tree.AddObserver(this);
}

TTrv::~TTrv()
{
    // The tree must outlive this object. Observing stops first, then nodes lose their pointers to
    // owned records, which die with m_owned; pointers to shared records stay.
    m_tree.RemoveObserver(this);
    // No node keeps a record that is gone.
    m_tree.IterateSubtree(nullptr, false, [this](TVstNode &n, bool &) {
        if (m_owned.count(&n))
            n.SetData({});
    });
}

void TTrv::NodeFreeing(TVstNode *node)
{
    // NodeGone runs first, while an owned record still exists for an override to read.
    NodeGone(node);
    m_owned.erase(node);
    m_hasChildren.erase(node);
}

std::unique_ptr<TTrObj> TTrv::NewTrObj(qint16 level)
{
    auto record = zq::NewTrObj(level);
    record->TrPNo = -1;
    return record;
}

TTrObj *TTrv::Record(const TVstNode *node) const
{
    return node ? node->DataAs<TTrObj>() : nullptr;
}

TVstNode *TTrv::AddOwnedNode(TVstNode *parent, const QString &caption,
                             std::unique_ptr<TTrObj> record)
{
    // The raw pointer is taken before the move and stays valid, because moving a unique_ptr does
    // not move the record.
    TVstNode *node = AddSharedNode(parent, caption, record.get());
    if (record)
        m_owned[node] = std::move(record);
    return node;
}

TVstNode *TTrv::AddSharedNode(TVstNode *parent, const QString &caption, TTrObj *record)
{
    return m_tree.AddChild(parent, caption, TVstData(record));
}

bool TTrv::ChildrenPending(const TVstNode *node) const
{
    // The mark stays set after loading, so the child count is what tells a loaded node from a
    // waiting one.
    return node && node->ChildCount() == 0 && m_hasChildren.count(node) > 0;
}

std::unique_ptr<TTrObj> TTrv::TakeRecord(TVstNode *node)
{
    // A node with a shared record or none gives nullptr and keeps its data as it was.
    const auto it = m_owned.find(node);
    if (it == m_owned.end())
        return nullptr;
    std::unique_ptr<TTrObj> record = std::move(it->second);
    m_owned.erase(it);
    node->SetData({});
    return record;
}

void TTrv::SetNodeImages(TVstNode *node)
{
    if (!node)
        return;
    const TTrNodeImages images = GetTrvNodeImages(Record(node));
    int image = images.Index;
    if (image >= 0 && images.Overlay >= 0 && ComposeOverlay)
        image = ComposeOverlay(image, TrvOverlayImage(images.Overlay));
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    node->SetStateIndex(images.State);
}

TVstNode *TTrv::NextNode(TVstNode *node)
{
    return node ? node->GetNext() : nullptr;
}

TVstNode *TTrv::PrevNode(TVstNode *node)
{
    return node ? node->GetPrev() : nullptr;
}

TVstNode *TTrv::FindNode(TVstNode *start, const QString &text, bool forward, bool ignoreCase)
{
    const QString wanted = ignoreCase ? MapForSearch(text) : text;
    // Start itself is tested, so a caller looking for the next match passes the neighbour of the
    // last one. The virtual steps let a lazily filled tree load nodes as the search goes.
    for (TVstNode *n = start; n; n = forward ? NextNode(n) : PrevNode(n)) {
        const QString caption = ignoreCase ? MapForSearch(n->Text()) : n->Text();
        if (caption.contains(wanted))
            return n;
    }
    return nullptr;
}

void TTrv::ClearTree()
{
    m_tree.Clear();
}

void TTrv::ExpandToLevel(TVstNode *node, bool recursive, int maxLevel)
{
    const TTrObj *record = Record(node);
    // With MaxLevel 3, nodes of levels 1 and 2 open and a level 3 node stays as it is. A node
    // without a record is not held back by the limit.
    if (!node || (maxLevel != -1 && record && record->TrLvl >= maxLevel))
        return;
    m_tree.SetExpanded(node, true);
    if (!recursive)
        return;
    for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
        ExpandToLevel(c, true, maxLevel);
}

QString TTrv::GetMsyoCodePath(TVstNode *node) const
{
    return zq::GetMsyoCodePath(*this, HandleOf(node));
}

TDesignNode *TTrv::GetParent(TDesignNode *node) const
{
    return node ? HandleOf(NodeOf(node)->GetParent()) : nullptr;
}

void TTrv::SetHasChildren(TDesignNode *node, bool hasChildren)
{
    if (!node)
        return;
    if (hasChildren)
        m_hasChildren.insert(NodeOf(node));
    else
        m_hasChildren.erase(NodeOf(node));
    // The expand button shows before the children are made.
    NodeOf(node)->SetHasChildrenHint(hasChildren);
}

TDesignNode *TTrv::AddChild(TDesignNode *parent, const QString &caption,
                            std::unique_ptr<TTrObj> record)
{
    return HandleOf(AddOwnedNode(NodeOf(parent), caption, std::move(record)));
}

void TTrv::NodeAdded(TDesignNode *node)
{
    // The order matters: SetNodeImages writes the record's general state image, and an override of
    // UpdateStateImage then replaces it with the tick state.
    SetNodeImages(NodeOf(node));
    UpdateStateImage(NodeOf(node));
}

} // namespace zq
