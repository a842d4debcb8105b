// Calculation order of the tree's sheets, gathered variables, marked sheets and answer names.
#include "ZqTest.h"

#include "formula/CalcOrder.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <deque>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A tree without a widget: nodes with their records; the hidden root has none.
class FakeTree : public TCalcTree
{
public:
    struct Node
    {
        TTrObj Tr;
        Node *Parent = nullptr;
        std::vector<Node *> Children;
        bool IsRoot = false;
    };

    // The hidden root is the first element, which Root() relies on.
    FakeTree() { m_nodes.emplace_back().IsRoot = true; }
    Node *Root() { return &m_nodes.front(); }
    // Appends the child last among its siblings whatever its order value, so tree order here is
    // the order of the Add calls.
    Node *Add(Node *parent, qint16 level, qint32 order)
    {
        Node &n = m_nodes.emplace_back();
        n.Tr.TrLvl = level;
        n.Tr.TrOrder = order;
        n.Tr.LsList = std::make_unique<TLsObjOwnList>();
        n.Parent = parent;
        parent->Children.push_back(&n);
        return &n;
    }
    // The node's list takes ownership; the returned pointer lets a test mark the sheet later and
    // is good as long as the list keeps it.
    static TLsObj *AddSheet(Node *node, int kind, qint32 order, qint32 no = 0)
    {
        auto ls = std::make_unique<TLsObj>();
        ls->LsTyp = kind;
        ls->LsOrder = order;
        ls->LsNo = no;
        TLsObj *raw = ls.get();
        node->Tr.LsList->Add(std::move(ls));
        return raw;
    }

    // Null and the hidden root both give null, so code climbing towards the root finds no record
    // there.
    TTrObj *GetTrObj(TTreeNode node) const override
    {
        auto *n = static_cast<Node *>(const_cast<void *>(node));
        return n && !n->IsRoot ? &n->Tr : nullptr;
    }
    // A top-level node returns the hidden root, not null; only the root itself has no parent.
    TTreeNode GetParent(TTreeNode node) const override
    {
        return static_cast<const Node *>(node)->Parent;
    }
    TTreeNode GetFirstChild(TTreeNode node) const override
    {
        const auto *n = static_cast<const Node *>(node);
        return n->Children.empty() ? nullptr : n->Children.front();
    }
    TTreeNode GetNextSibling(TTreeNode node) const override
    {
        const auto *n = static_cast<const Node *>(node);
        if (!n->Parent)
            return nullptr;
        const auto &s = n->Parent->Children;
        // The search cannot miss, since Add enters each node in its parent's Children; the step
        // past it is therefore valid and gives end() for the last child.
        const auto it = std::find(s.begin(), s.end(), n);
        return it + 1 == s.end() ? nullptr : *(it + 1);
    }

private:
    // Nodes point at each other and tests hold their addresses, so the container must not move
    // elements as it grows.
    std::deque<Node> m_nodes;
};

// Every sheet of the tree as an item, in tree order, then sorted; the result as sheet orders.
template <class List> std::vector<int> SortedOrders(FakeTree &tree, List &list)
{
    // Visits a node's sheets before its children. It is a std::function because the lambda has to
    // call itself by name.
    std::function<void(FakeTree::Node *)> walk = [&](FakeTree::Node *n) {
        if (!n->IsRoot)
            for (const auto &ls : *n->Tr.LsList) {
                TOdrCalcItem *item = list.AddItem();
                item->Node = n;
                item->TrObj = &n->Tr;
                item->LsObj = ls.get();
            }
        for (FakeTree::Node *c : n->Children)
            walk(c);
    };
    walk(tree.Root());
    // Reverse the input so that the sort has work to do.
    for (int i = 0, j = list.Count() - 1; i < j; ++i, --j)
        list.Exchange(i, j);
    list.Sort();
    std::vector<int> out;
    for (const auto &item : list)
        out.push_back(item->LsObj->LsOrder);
    return out;
}

} // namespace

TEST(CalcOrder, MainTreeOrderFollowsTreeThenPriorityThenSheetOrder)
{
    // The sheets are added out of order on purpose, a2's before a1's too, so that neither
    // insertion order nor sheet order alone yields the expected row.
    FakeTree tree;
    FakeTree::Node *a = tree.Add(tree.Root(), 1, 1);
    FakeTree::Node *a1 = tree.Add(a, 2, 1);
    FakeTree::Node *a2 = tree.Add(a, 2, 2);
    FakeTree::Node *b = tree.Add(tree.Root(), 1, 2);
    // Sheet orders name the expected position.
    FakeTree::AddSheet(a, 0x431000, 3);  // 一般計算書, priority 4
    FakeTree::AddSheet(a, 0x222000, 99); // summary: after everything
    FakeTree::AddSheet(a, 0x491000, 2);  // 単位数量計算書, priority 2
    FakeTree::AddSheet(a, 0x113000, 50); // 共通計算書, priority 3: before the general sheet
    FakeTree::AddSheet(a, 0x111000, 1);  // front matter, priority 1
    FakeTree::AddSheet(a, 0x431000, 4);  // a second general sheet: by sheet order
    FakeTree::AddSheet(a2, 0x4A1000, 7); // 代価表 of the second child
    FakeTree::AddSheet(a1, 0x4A1000, 6);
    FakeTree::AddSheet(b, 0x431000, 8);
    TVstCalcList list;
    list.SetTree(&tree);
    // Node a gives 1, 2, 50, 3, 4 by priority 1, 2, 3, 4, 4, so 50 precedes 3 although its sheet
    // order is higher. Then come 6 from a1, 7 from a2 and 8 from b, with the summary 99 last
    // although it sits on a.
    EXPECT_EQ(SortedOrders(tree, list), (std::vector<int>{1, 2, 50, 3, 4, 6, 7, 8, 99}));
    // The path has one entry per tree level: item 0 lies on a, item 5 is sheet 6 on a1. The
    // summary's path begins with kCalcLast instead, which is what sends it behind b.
    EXPECT_EQ(list.GetItem(0)->Path->Count(), 1);
    EXPECT_EQ(list.GetItem(5)->Path->Count(), 2);
    EXPECT_EQ(list.GetItem(8)->Path->GetItem(0), kCalcLast);
}

TEST(CalcOrder, PrintSelectionPutsUnitSheetsAboveLevelFourLast)
{
    FakeTree tree;
    FakeTree::Node *a = tree.Add(tree.Root(), 3, 1);
    FakeTree::Node *a1 = tree.Add(a, 4, 1);
    FakeTree::Node *b = tree.Add(tree.Root(), 3, 2);
    FakeTree::AddSheet(a, 0x491000, 90); // level 3: last
    FakeTree::AddSheet(a, 0x431000, 2);  // priority 6
    FakeTree::AddSheet(a, 0x222000, 1);  // summary: priority 3 here
    FakeTree::AddSheet(a1, 0x4A1000, 5); // priority 7
    FakeTree::AddSheet(a1, 0x491000, 4); // level 4: priority 5
    FakeTree::AddSheet(b, 0x113000, 6);
    TTrvCalcList list;
    list.SetSelector(&tree);
    // Kind 0x491000 appears twice: on level 3 it goes behind even node b as 90, while on level 4
    // it stays within its node and precedes 0x4A1000, priority 5 against 7.
    EXPECT_EQ(SortedOrders(tree, list), (std::vector<int>{1, 2, 4, 5, 6, 90}));
}

TEST(CalcOrder, MarkedSheetsOfThePrintSelection)
{
    FakeTree tree;
    FakeTree::Node *a = tree.Add(tree.Root(), 1, 1);
    FakeTree::Node *a1 = tree.Add(a, 2, 1);
    FakeTree::Node *a11 = tree.Add(a1, 3, 1);
    TLsObj *inner = FakeTree::AddSheet(a11, 0x112000, 1); // 中表紙: never counts
    TLsObj *calc = FakeTree::AddSheet(a11, 0x431000, 2);
    a11->Tr.TrISlt = 1;
    inner->LsISlt = 1;
    // Node and inner sheet are both marked, yet the answer is no: the inner cover does not
    // qualify, and the calculation sheet is still unmarked.
    EXPECT_FALSE(HasMarkedSheet(tree, a11));
    calc->LsISlt = 1;
    EXPECT_TRUE(HasMarkedSheet(tree, a11));
    // The marked sheet lies two levels below a, so the search has to go deeper than direct
    // children.
    EXPECT_TRUE(SubtreeHasMarkedSheet(tree, a));
    // This one looks at the node's own sheets only, and a has none.
    EXPECT_FALSE(HasMarkedSheet(tree, a));
    EXPECT_TRUE(NodeOrSubtreeHasMarkedSheet(tree, a));
    // The starting node is left out of the subtree search, and a11 has no children.
    EXPECT_FALSE(SubtreeHasMarkedSheet(tree, a11));
    a11->Tr.TrISlt = 0; // the node itself is not picked up
    EXPECT_FALSE(NodeOrSubtreeHasMarkedSheet(tree, a));
}

TEST(GatheredVariables, SheetBlockVariablesAreFoldedAndKeptSorted)
{
    const TZQRegistry saved = GlobalSettings;
    GlobalSettings.BasicSysAnsCaseSensitive = false;
    TXMLTag doc;
    // The fields are name, value, rounding and digits. Quotes keep the comma of 1,234.5 inside one
    // field, and the entry with nothing after the equals sign yields no variable.
    doc.SetTagText(U("%blcalc\r\n%blvar\r\n"
                     "%clval=Ab,\"1,234.5\",2,1\r\n"
                     "%clval=ｚ,12\r\n"
                     "%clval=aB,7,0,-1\r\n"
                     "%clval=名前,テキスト,1,2\r\n"
                     "%clval=\r\n"
                     "/%blvar\r\n/%blcalc\r\n"));
    TRPItems items;
    GatherSheetVarsFromBlock(items, doc);
    // Five entries become three: Ab and aB fold to one name and the empty entry drops out.
    ASSERT_EQ(items.Count(), 3);
    const TRPItem *ab = items.FindName(U("AB"));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->Text(), U("aB")); // the later one wins
    EXPECT_EQ(ab->Value().Number(), 7);
    // The rounding field is stored one higher, 0 as 1 here and 1 as 2 for 名前 below, which leaves 0
    // to mean that no rounding was given.
    EXPECT_EQ(ab->RoundKind(), 1);
    EXPECT_EQ(ab->Digits(), -1);
    EXPECT_EQ(ab->State(), RPState::External);
    EXPECT_EQ(ab->Kind(), RPKind::Name);
    // The variable was written with a full-width ｚ, so the lookup shows that folding covers width
    // as well as case.
    const TRPItem *z = items.FindName(U("z"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Value().Number(), 12);
    EXPECT_EQ(z->RoundKind(), 0); // missing fields keep the record's rule
    const TRPItem *text = items.FindName(U("名前"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Value().IsText());
    EXPECT_EQ(text->Value().Text(), U("テキスト"));
    EXPECT_EQ(text->RoundKind(), 2);

    GlobalSettings.BasicSysAnsCaseSensitive = true;
    TRPItems caseItems;
    GatherSheetVarsFromBlock(caseItems, doc);
    // The same block gathered with case counting gives four, as Ab and aB now stay apart.
    EXPECT_EQ(caseItems.Count(), 4);
    EXPECT_NE(caseItems.FindName(U("Ab"), true), nullptr);
    EXPECT_NE(caseItems.FindName(U("aB"), true), nullptr);
    GlobalSettings = saved;

    TRPValue v;
    ParseVarValue(U("-1,000.25"), v);
    // The thousands comma is dropped before conversion. A quarter is exact in binary, so comparing
    // for equality is sound.
    EXPECT_EQ(v.Number(), -1000.25L);
    ParseVarValue(U("1.2.3"), v);
    EXPECT_TRUE(v.IsText());
}

TEST(GatheredVariables, ExcelLinkVariablesAreFoundByBisection)
{
    const TZQRegistry saved = GlobalSettings;
    GlobalSettings.BasicSysAnsCaseSensitive = false;
    TXMLTag doc;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blexfl")});
    // The names are deliberately unsorted: a bisecting lookup finds all five only if gathering
    // puts them in order. Each value is the row's position, so a mix-up of records shows.
    const char *rows[] = {"zeta,1", "alpha,2", "mid,3", "beta,4", "omega,5"};
    int n = 0;
    for (const char *row : rows)
        doc.AddString(block, U(row), TXMLTag::MakeTagName(QStringLiteral("%xlvar"), ++n));
    // Sits in the same block under another tag name, so a count of six would mean that the tag was
    // not checked.
    doc.AddString(block, U("ignored,9"), QStringLiteral("%other"));
    TRPItems items;
    GatherExcelVarsFromBlock(items, doc);
    ASSERT_EQ(items.Count(), 5);
    const char *names[] = {"zeta", "alpha", "mid", "beta", "omega"};
    for (int i = 0; i < 5; ++i) {
        const TRPItem *item = items.FindName(U(names[i]));
        ASSERT_NE(item, nullptr) << names[i];
        EXPECT_EQ(item->Value().Number(), i + 1);
        EXPECT_EQ(item->State(), RPState::External);
    }
    GlobalSettings = saved;

    // A list the caller does not own is released from its slot before the record is freed.
    TRPItems borrowed;
    auto vars = NewRecalcVars();
    // This list stays owned by the record, so freeing is tried with one slot filled and one
    // already released.
    vars->SheetVars = std::make_unique<TRPItems>();
    vars->ExcelVars.reset(&borrowed);
    (void)vars->ExcelVars.release();
    FreeRecalcVars(vars);
    // The pointer is passed by reference and cleared, so the caller is not left holding a freed
    // record.
    EXPECT_EQ(vars, nullptr);
}

TEST(SimlAnsList, AnswersByFoldedName)
{
    TSimlAnsList list;
    list.SetAnswer(U("Ｂｅｔａ"), false, 2);
    list.SetAnswer(U("alpha"), false, 1);
    // Full-width Ｂｅｔａ and BETA fold to the same name, so this replaces the 2 with 3 and the count
    // stays at three.
    list.SetAnswer(U("BETA"), false, 3);
    list.SetAnswer(U("Gamma"), true, 4);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetAnswer(U("beta"), false), 3);
    EXPECT_EQ(list.GetAnswer(U("ALPHA"), false), 1);
    EXPECT_EQ(list.GetAnswer(U("Gamma"), true), 4);
    EXPECT_EQ(list.GetAnswer(U("gamma"), true), 0);
    // An unknown name answers 0, just as a stored zero would; Find tells the two apart by
    // returning null.
    EXPECT_EQ(list.GetAnswer(U("never"), false), 0);
    EXPECT_EQ(list.Find(U("delta")), nullptr);
    // Gamma was stored unfolded and keeps its capital. Coming before alpha also shows that folded
    // names are held in lower case, since ALPHA would precede it.
    EXPECT_EQ(list.GetItem(0)->Name, U("Gamma")); // byte order: upper case first
}
