/*
 * Builds a tick tree from the picked-up nodes of a view, keeps the ticks of nodes and sheets in
 * step and lists the chosen sheets. Build and AddChildren make nodes that share the view's
 * records, so the ticks live in those records and UpdateStateImage just shows them. A click runs
 * downward through ToggleNodeMark, MarkSheets and MarkChildren, while UpdateMarkFromSheets works
 * out one node's tick from its sheets. ChosenSheets gathers the result, and PrintList sends it
 * through the calculation-order list to sort it.
 */
#include "mainwindow/TrvSlct.h"

#include "formula/CalcOrder.h"
#include "foundation/SheetKinds.h"

#include <unordered_map>

namespace zq {

namespace {

constexpr quint8 kFixed = 255;
constexpr int kInnerCoverEditor = 2;

// Writes without the tests of MarkSheets, so inner covers and fixed sheets take the value too. A
// record may have no sheet list, hence the test in the loop condition.
void SetTicks(TTrObj &obj, quint8 value)
{
    obj.TrWSlt = value;
    for (int i = 0; obj.LsList && i < obj.LsList->Count(); ++i)
        (*obj.LsList)[i]->LsWSlt = value;
}

// A ticked inner cover alone gives false, so it can't make a node count as chosen. A fixed sheet
// (255) counts as ticked, since the test is for non-zero.
bool HasTickedSheet(const TTrObj &obj)
{
    for (int i = 0; obj.LsList && i < obj.LsList->Count(); ++i) {
        const TLsObj &s = *(*obj.LsList)[i];
        if (s.LsWSlt != 0 && !TTrvSlct::IsUntickable(s))
            return true;
    }
    return false;
}

// The tick tree as the print-order list walks it.
class TSlctCalcTree : public TCalcTree
{
public:
    explicit TSlctCalcTree(const TTrv &tree)
        : m_tree(tree)
    {
    }
    TTrObj *GetTrObj(TTreeNode node) const override { return m_tree.Record(Node(node)); }
    TTreeNode GetParent(TTreeNode node) const override
    {
        return node ? Node(node)->GetParent() : nullptr;
    }
    TTreeNode GetFirstChild(TTreeNode node) const override
    {
        // A null node stands for the level above the top nodes, so the walk starts at the tree's
        // first node.
        return node ? Node(node)->GetFirstChild() : m_tree.Tree().GetFirst();
    }
    TTreeNode GetNextSibling(TTreeNode node) const override
    {
        return node ? Node(node)->GetNextSibling() : nullptr;
    }

private:
    static TVstNode *Node(TTreeNode node)
    {
        return const_cast<TVstNode *>(static_cast<const TVstNode *>(node));
    }
    const TTrv &m_tree;
};

} // namespace

void TTrvSlct::Build()
{
    TVstNode *first = m_view ? m_view->FirstNode() : nullptr;
    TTrObj *record = m_view ? m_view->Record(first) : nullptr;
    if (!record)
        return;
    SetTicks(*record, 0);
    // The root is added whatever its picked-up sign; AddChildren tests the sign from the next
    // level on.
    TVstNode *root = AddSharedNode(nullptr, first->Text(), record);
    SetNodeImages(root);
    UpdateStateImage(root);
    AddChildren(root, first, 0);
    Tree().SetExpanded(root, true);
}

void TTrvSlct::AddChildren(TVstNode *parent, TVstNode *node, quint8 value)
{
    if (!m_view || !node)
        return;
    for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
        TTrObj *record = m_view->Record(c);
        // A skipped node takes its whole subtree with it: a picked-up grandchild below it isn't
        // added.
        if (!record || record->TrISlt != 1)
            continue;
        SetTicks(*record, value);
        TVstNode *added = AddSharedNode(parent, c->Text(), record);
        SetNodeImages(added);
        UpdateStateImage(added);
        // Passes 0 and not value: with a value of 1 the direct children start ticked and those
        // further down start off.
        AddChildren(added, c, 0);
    }
}

void TTrvSlct::UpdateStateImage(TVstNode *node)
{
    if (!node)
        return;
    const TTrObj *record = Record(node);
    // The fixed value 255 fails the range test and gets -1, as does a node without a record.
    node->SetStateIndex(record && record->TrWSlt <= 2 ? record->TrWSlt + 1 : -1);
}

bool TTrvSlct::IsUntickable(const TLsObj &sheet)
{
    return SheetKindEditor(sheet.LsTyp) == kInnerCoverEditor;
}

bool TTrvSlct::ToggleNodeMark(TVstNode *node)
{
    TTrObj *record = Record(node);
    if (!record || record->TrWSlt == kFixed)
        return false;
    // A partly ticked node (2) goes to 0 first, so two clicks take it from 2 to 0 to 1.
    const quint8 mark = record->TrWSlt != 0 ? 0 : 1;
    record->TrWSlt = mark;
    MarkSheets(*record, mark);
    UpdateStateImage(node);
    MarkChildren(node, mark);
    return true;
}

void TTrvSlct::MarkSheets(TTrObj &obj, quint8 mark)
{
    for (int i = 0; obj.LsList && i < obj.LsList->Count(); ++i) {
        TLsObj &s = *(*obj.LsList)[i];
        if (!IsUntickable(s) && s.LsWSlt != kFixed)
            s.LsWSlt = mark;
    }
}

void TTrvSlct::MarkChildren(TVstNode *node, quint8 mark)
{
    if (!node)
        return;
    if (mark == 1)
        Tree().SetExpanded(node, true);
    for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (TTrObj *record = Record(c); record && record->TrWSlt != kFixed) {
            record->TrWSlt = mark;
            MarkSheets(*record, mark);
            UpdateStateImage(c);
        }
        if (mark == 1)
            Tree().SetExpanded(c, true);
        // Below a fixed child too.
        if (c->ChildCount() > 0)
            MarkChildren(c, mark);
    }
}

void TTrvSlct::UpdateMarkFromSheets(TVstNode *node)
{
    TTrObj *record = Record(node);
    if (!record || record->TrWSlt == kFixed)
        return;
    // Inner covers stay out of both counts. With three other sheets, two of them on, the counts
    // are 3 and 2 and the node becomes 2. The test for ticked == 0 comes first so that a node
    // without countable sheets ends off, although its two counts are equal.
    int sheets = 0;
    int ticked = 0;
    for (int i = 0; record->LsList && i < record->LsList->Count(); ++i) {
        const TLsObj &s = *(*record->LsList)[i];
        if (IsUntickable(s))
            continue;
        ++sheets;
        if (s.LsWSlt == 1)
            ++ticked;
    }
    record->TrWSlt = ticked == 0 ? 0 : ticked == sheets ? 1 : 2;
    UpdateStateImage(node);
}

bool TTrvSlct::HasChosenContent(TVstNode *node) const
{
    if (!node)
        return false;
    bool found = false;
    Tree().IterateSubtree(node, false, [&](TVstNode &n, bool &abort) {
        const TTrObj *record = Record(&n);
        // The result is overwritten at each visit, so the walk has to stop at the first hit; a
        // later node without a ticked sheet would turn it back to false.
        found = record && record->TrWSlt != 0 && HasTickedSheet(*record);
        abort = found;
    });
    return found;
}

std::vector<TTrvSlctSheet> TTrvSlct::ChosenSheets() const
{
    // Whether a node's subtree has a ticked sheet: children come after their parent in
    // pre-order, so a reverse walk settles each node after all of its descendants.
    const std::vector<TVstNode *> &all = Tree().GetAllItems();
    std::unordered_map<const TVstNode *, bool> content;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const TTrObj *record = Record(*it);
        bool &has = content[*it];
        // The entry may already be true, set by a descendant handled earlier in the reverse walk.
        has = has || (record && HasTickedSheet(*record));
        if (has && (*it)->GetParent())
            content[(*it)->GetParent()] = true;
    }
    std::vector<TTrvSlctSheet> chosen;
    for (TVstNode *n : all) {
        TTrObj *record = Record(n);
        if (!record || !content[n])
            continue;
        // A node can get here through a descendant alone. Its own ticked inner cover is then
        // listed, though that cover didn't count when the content was settled.
        for (int i = 0; record->LsList && i < record->LsList->Count(); ++i)
            if (TLsObj *s = (*record->LsList)[i]; s->LsWSlt != 0)
                chosen.push_back({n, record, s});
    }
    return chosen;
}

std::vector<TTrvSlctSheet> TTrvSlct::PrintList() const
{
    // The list is given the tree's address, so the tree is declared first and outlives the list.
    const TSlctCalcTree tree(*this);
    TTrvCalcList list;
    list.SetSelector(&tree);
    for (const TTrvSlctSheet &s : ChosenSheets()) {
        TOdrCalcItem *item = list.AddItem();
        item->Node = s.Node;
        item->TrObj = s.Record;
        item->LsObj = s.Sheet;
    }
    list.Sort();
    std::vector<TTrvSlctSheet> ordered;
    for (int i = 0; i < list.Count(); ++i) {
        const TOdrCalcItem &item = *list.GetItem(i);
        ordered.push_back({const_cast<TVstNode *>(static_cast<const TVstNode *>(item.Node)),
                           item.TrObj, item.LsObj, list.Priority(item)});
    }
    return ordered;
}

TDesignNode *TTrvSlct::GetFirstChild(TDesignNode *node) const
{
    TVstNode *n = node ? NodeOf(node)->GetFirstChild() : Tree().GetFirst();
    return HandleOf(n);
}

TDesignNode *TTrvSlct::GetNextSibling(TDesignNode *node) const
{
    return node ? HandleOf(NodeOf(node)->GetNextSibling()) : nullptr;
}

void TTrvSlct::RepaintNode(TDesignNode *node)
{
    // Refreshes the tick image alone; caption and node images stay as they were set when the node
    // was added.
    if (node)
        UpdateStateImage(NodeOf(node));
}

} // namespace zq
