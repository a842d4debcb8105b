/*
 * Plans the nodes to add in two detached selection trees and then writes them into the design.
 * Compose runs the steps in a fixed order: load the masters, fill the source tree, let one of two
 * builders copy the chosen classes into the load tree, and insert that tree below the focused
 * node. The builders touch only the selection trees; the design's tree and tables change in
 * InsertLoad, inside one transaction. The progress bar spends its first tenth on planning and the
 * rest on inserting.
 */
#include "mainwindow/TreeCompose.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignClass.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kLowestLevel = 4; // 細別

bool IsJ9(const QString &code)
{
    return code.startsWith(QLatin1String("J9"));
}

// Counts classes at every depth, one step of the bar for each: a class with three children beside
// a class with none gives 1 + 3 + 1 = 5.
int CountClasses(const std::vector<TKEntryClass> &classes)
{
    int n = 0;
    for (const TKEntryClass &c : classes)
        n += 1 + CountClasses(c.Children);
    return n;
}

// Suspends a tree's updates for a scope.
class TUpdateScope
{
public:
    explicit TUpdateScope(TVstTree &tree)
        : m_tree(tree)
    {
        m_tree.BeginUpdate();
    }
    ~TUpdateScope() { m_tree.EndUpdate(); }
    TUpdateScope(const TUpdateScope &) = delete;
    TUpdateScope &operator=(const TUpdateScope &) = delete;

private:
    TVstTree &m_tree;
};

} // namespace

TTreeCompose::TTreeCompose(TDbZQ &db, TVstDisp &tree)
    : m_db(db)
    , m_tree(tree)
{
}

TTreeCompose::~TTreeCompose()
{
    // Both selection trees keep their nodes after a run, so they are emptied here while the node
    // trees and the master view they work with still exist.
    m_source.Empty();
    m_load.Empty();
}

int TTreeCompose::ComposeWorks(const std::array<QStringList, 9> &codes)
{
    return Compose(1, [&] { BuildWorksLoad(codes); });
}

int TTreeCompose::ComposeClasses(const std::vector<TKEntryClass> &main,
                                 const std::vector<TKEntryClass> &incidental, int gyomuKubn)
{
    const int sourceLevel = IsMachineEquipmentBusiness(gyomuKubn) ? 2 : 1;
    return Compose(sourceLevel, [&] { BuildClassLoad(main, incidental); });
}

void TTreeCompose::Advance(bool pump)
{
    // The bar is optional, so callers may advance without testing for it.
    if (!Progress)
        return;
    Progress->SetPosition(Progress->Position() + 1);
    if (pump)
        Progress->PumpMessages();
}

// Returns 0 and changes nothing when the design tree has no root record. Otherwise it returns the
// number of nodes inserted; an exception from any step goes on to the caller.
int TTreeCompose::Compose(int sourceLevel, const std::function<void()> &buildLoad)
{
    TVstNode *root = m_tree.FirstNode();
    TTrObj *top = root ? m_tree.Record(root) : nullptr;
    if (!top)
        return 0;
    if (Progress)
        Progress->SetRange(100, 0);
    m_source.Empty();
    m_load.Empty();
    {
        TUpdateScope source(m_sourceNodes);
        TUpdateScope load(m_loadNodes);
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        m_tool = &tool;
        m_db.OpenWorkTables();
        // Runs before the local tool is destroyed, so m_tool does not outlive it, and closes the
        // work tables also when a step throws.
        const auto close = qScopeGuard([&] {
            m_tool = nullptr;
            m_db.CloseWorkTables();
        });
        // The masters must be loaded before either tree is bound, since both draw on the same
        // view.
        LoadTreeMasterFor(m_db, nullptr, &m_masters, &m_list, *m_db.TblATW, true);
        m_source.Bind(&m_tree, ReadOnly, sourceLevel, &m_masters);
        m_load.Bind(&m_tree, ReadOnly, kLowestLevel, &m_masters);
        m_source.AddTopNodes(0);
        buildLoad();

        // The insertions fill the last nine tenths of the bar.
        if (Progress) {
            // For 45 planned nodes the maximum is 45 / 0.9 = 50 and the position starts at 5; one
            // step for each visited node then ends exactly at 50.
            const int n = m_loadNodes.GetTotalCount();
            const int maximum = int(n / 0.9);
            Progress->SetRange(maximum, maximum - n);
        }
        // With a node focused, only planned nodes deeper than its level are inserted below it.
        // With the root or nothing focused the level is -1, so level 0 classes are included.
        TVstNode *start = m_tree.Tree().GetFocused();
        const TTrObj *startRecord = start && start != root ? m_tree.Record(start) : nullptr;
        InsertLoad(startRecord ? start : root, startRecord ? startRecord->TrLvl : -1);
    }
    m_db.Modified = true;
    return int(m_inserted.size());
}

void TTreeCompose::BuildWorksLoad(const std::array<QStringList, 9> &codes)
{
    int total = 0;
    for (const QStringList &list : codes)
        total += int(list.size());
    // Ten times the number of codes lets planning fill one tenth: three codes give a range of 30
    // and three steps.
    if (Progress)
        Progress->SetRange(total ? 10 * total : 10, 0);
    const auto add = [&](TVstNode *source, qint16 honFutai) {
        m_load.ExpandAll(m_load.AddCopy(nullptr, m_source, source, honFutai));
    };
    for (int works = 1; works <= 3; ++works) {
        for (int kind = 1; kind <= 3; ++kind) {
            // Works 2 and kind 3 read list (2 - 1) * 3 + 3 - 1 = 5 and mark its classes with 23.
            const QStringList &list = codes[size_t((works - 1) * 3 + kind - 1)];
            // An empty list adds nothing at all, not even the J9 classes.
            if (list.isEmpty())
                continue;
            const auto honFutai = qint16(works * 10 + kind);
            for (const QString &code : list) {
                // Advances before the tests below, so a skipped or unknown code still takes its
                // step.
                Advance(true);
                // The loop after the list adds every J9 class; taking a listed one here as well
                // would insert it twice.
                if (IsJ9(code))
                    continue;
                for (TVstNode *n = m_sourceNodes.GetFirst(); n; n = n->GetNextSibling()) {
                    if (m_source.Record(n)->TrCode == code) {
                        add(n, honFutai);
                        break;
                    }
                }
            }
            // Every list is followed by the classes every works carries.
            for (TVstNode *n = m_sourceNodes.GetFirst(); n; n = n->GetNextSibling())
                if (IsJ9(m_source.Record(n)->TrCode))
                    add(n, honFutai);
        }
    }
}

// Opens the source down to its bound level and checks each opened child. With a maximum of 1 only
// the top classes are opened; with 2 their children are opened too.
void TTreeCompose::OpenSource()
{
    std::function<void(TVstNode *)> open = [&](TVstNode *node) {
        m_source.ExpandOneLevel(node);
        for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
            m_source.SetCheckState(c, 1);
            if (m_source.Record(c)->TrLvl < m_source.MaxLevel())
                open(c);
        }
    };
    for (TVstNode *n = m_sourceNodes.GetFirst(); n; n = n->GetNextSibling())
        open(n);
}

void TTreeCompose::BuildClassLoad(const std::vector<TKEntryClass> &main,
                                  const std::vector<TKEntryClass> &incidental)
{
    // Must come first: MatchClasses walks the children that are already in the source tree and
    // does not expand them itself.
    OpenSource();
    const int total = CountClasses(main) + CountClasses(incidental);
    if (Progress)
        Progress->SetRange(total ? 10 * total : 10, 0);
    MatchClasses(nullptr, m_sourceNodes.GetFirst(), main, 11);
    MatchClasses(nullptr, m_sourceNodes.GetFirst(), incidental, 12);
}

// Matches each chosen class by code among the siblings from first on, then goes down one level for
// its chosen children. If A holds B and C and only A with child C is chosen, the load tree gets A
// with C and C's whole branch, without B. A class that is not found is skipped with everything
// chosen below it.
void TTreeCompose::MatchClasses(TVstNode *parent, TVstNode *first,
                                const std::vector<TKEntryClass> &chosen, qint16 honFutai)
{
    for (const TKEntryClass &c : chosen) {
        Advance(true);
        TVstNode *found = first;
        while (found && m_source.Record(found)->TrCode != c.Code)
            found = found->GetNextSibling();
        if (!found)
            continue;
        TVstNode *node = m_load.AddCopy(parent, m_source, found, honFutai);
        // Only the top classes carry 11 or 12; nested ones are copied with 0.
        if (!c.Children.empty() && found->ChildCount() > 0)
            MatchClasses(node, found->GetFirstChild(), c.Children, 0);
        else
            m_load.ExpandAll(node);
    }
}

void TTreeCompose::InsertLoad(TVstNode *parent, int startLevel)
{
    // Inserting can alter these flags in memory, where the transaction does not reach, so their
    // values are kept for the catch block.
    const quint8 mark = m_tree.Record(m_tree.FirstNode())->TrMrk;
    const quint8 pickedUp = m_tree.Record(m_tree.FirstNode())->TrISlt;
    const quint8 parentPickedUp = m_tree.Record(parent)->TrISlt;
    const int childrenBefore = parent->ChildCount();
    m_inserted.clear();
    TMyTransaction tx(m_db);
    try {
        for (TVstNode *n = m_loadNodes.GetFirst(); n; n = n->GetNextSibling())
            Visit(n, parent, startLevel);
        if (!m_inserted.empty()) {
            m_tree.SelectNode(m_inserted.front());
            // The first inserted node sits directly below the starting node, so this stores the
            // order of that node's children.
            m_tree.StoreChildPositions(m_inserted.front()->GetParent(), *m_db.TblTRW);
        }
        tx.Commit();
    } catch (...) {
        // The tables go back with the transaction; the view loses the same nodes.
        while (parent->ChildCount() > childrenBefore)
            parent->Child(parent->ChildCount() - 1)->Delete();
        TTrObj *root = m_tree.Record(m_tree.FirstNode());
        root->TrMrk = mark;
        root->TrISlt = pickedUp;
        m_tree.Record(parent)->TrISlt = parentPickedUp;
        m_tree.RefreshNode(parent);
        m_tree.RefreshNode(m_tree.FirstNode());
        // The pointers lead to nodes deleted just above.
        m_inserted.clear();
        throw;
    }
}

void TTreeCompose::Visit(TVstNode *node, TVstNode *parent, int startLevel)
{
    if (Progress) {
        // Pumps about ten times over the whole bar: a maximum of 50 gives every fifth step. The
        // lower bound of 1 keeps the remainder valid for maximums below 10.
        const int every = std::max(Progress->Maximum() / 10, 1);
        Advance(Progress->Position() % every == 0);
    }
    const TTrObj *record = m_load.Record(node);
    // A node that is too shallow or unchecked is passed over, but its children are still visited
    // and attach to the nearest inserted ancestor, or to the starting node.
    if (record && record->TrLvl > startLevel && TTrvSSlct::CheckState(*record) == 1)
        parent = InsertOne(parent, node);
    for (TVstNode *c = node->GetFirstChild(); c; c = c->GetNextSibling())
        Visit(c, parent, startLevel);
}

TVstNode *TTreeCompose::InsertOne(TVstNode *parent, TVstNode *loadNode)
{
    if (Step)
        Step();
    const TTrObj *above = m_tree.Record(parent);
    // Takes the record away from the planned node, so Visit must not use its own pointer to it
    // after this call.
    std::unique_ptr<TTrObj> record = m_load.TakeRecord(loadNode);
    // Items under a 種別 of the tally group carry no sheets of their own.
    if (above && above->TrLvl == 3 && above->TrGrp == 0x30000)
        record->TrGrp = 0;
    record->TrMrk = 4;
    record->TrPNo = 0;
    TDesignNode *handle = m_tree.InsertTrNode(TVstDisp::HandleOf(parent), IVstNodeTree::imLastChild,
                                              std::move(record));
    TVstNode *node = TVstDisp::NodeOf(handle);
    TTrObj &inserted = *m_tree.Record(node);
    m_inserted.push_back(node);
    // The row is written only after the node is in the tree, because the call works from the
    // node's handle and its place there.
    m_db.AddTreeNodeRecord(m_tree, handle, inserted.TrNam, m_tool);
    m_tree.UpdateParentFlagsWithTool(node, *m_tool);
    if (inserted.TrISlt == 1)
        m_tree.SetPickUp(parent, 1, m_tool);
    m_tree.RefreshNode(node);
    return node;
}

} // namespace zq
