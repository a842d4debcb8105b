#include "mainwindow/TreeCompose.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignClass.h"
#include "database/MasterSubtree.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq {

namespace {

constexpr int kLowestLevel = 4; // 細別
constexpr qint16 kStandardNode = 1;
constexpr quint8 kChosen = 1;

QString CodeOf(TMasterNodeView &masters, TMasterNode *node)
{
    const TMstItmTRM *item = masters.Item(node);
    return item ? item->Str(trmMSYOCODE) : QString();
}

int LevelOf(TMasterNodeView &masters, TMasterNode *node)
{
    const TMstItmTRM *item = masters.Item(node);
    return item ? item->Int(trmTREELEVEL) : -1;
}

bool IsJ9(const QString &code)
{
    return code.startsWith(QLatin1String("J9"));
}

std::vector<TMasterNode *> BusinessClasses(TMasterNodeView &masters)
{
    std::vector<TMasterNode *> tops;
    for (TMasterNode *n = masters.FindFirst(); n; n = masters.GetNextSibling(n))
        if (LevelOf(masters, n) == 0)
            tops.push_back(n);
    return tops;
}

void MatchClasses(TMasterNodeView &masters, TMasterNode *first,
                  const std::vector<TKEntryClass> &chosen, qint16 honFutai, int maxLevel,
                  std::vector<TComposeNode> &into)
{
    for (const TKEntryClass &c : chosen) {
        TMasterNode *found = first;
        while (found && CodeOf(masters, found) != c.Code)
            found = masters.GetNextSibling(found);
        if (!found)
            continue;
        TComposeNode node{found, honFutai, false, {}};
        TMasterNode *child = masters.GetFirstChild(found);
        // The selection tree holds classes down to MaxLevel only; below that come whole branches.
        const bool childrenListed = child && LevelOf(masters, found) < maxLevel;
        if (!c.Children.empty() && childrenListed)
            MatchClasses(masters, child, c.Children, 0, maxLevel, node.Children);
        else
            node.WholeBranch = true;
        into.push_back(std::move(node));
    }
}

int CountBranch(TMasterNodeView &masters, TMasterNode *node)
{
    int n = 1;
    for (TMasterNode *c = masters.GetFirstChild(node); c; c = masters.GetNextSibling(c))
        if (LevelOf(masters, c) <= kLowestLevel)
            n += CountBranch(masters, c);
    return n;
}

int CountNodes(TMasterNodeView &masters, const TComposeNode &node)
{
    if (node.WholeBranch)
        return CountBranch(masters, node.Master);
    int n = 1;
    for (const TComposeNode &c : node.Children)
        n += CountNodes(masters, c);
    return n;
}

} // namespace

std::vector<TComposeNode> PlanWorksComposition(TMasterNodeView &masters,
                                               const std::array<QStringList, 9> &codes)
{
    const std::vector<TMasterNode *> tops = BusinessClasses(masters);
    std::vector<TComposeNode> plan;
    for (int works = 1; works <= 3; ++works) {
        for (int kind = 1; kind <= 3; ++kind) {
            const QStringList &list = codes[size_t((works - 1) * 3 + kind - 1)];
            if (list.isEmpty())
                continue;
            const auto honFutai = qint16(works * 10 + kind);
            for (const QString &code : list) {
                if (IsJ9(code))
                    continue;
                for (TMasterNode *top : tops) {
                    if (CodeOf(masters, top) == code) {
                        plan.push_back({top, honFutai, true, {}});
                        break;
                    }
                }
            }
            // Every list is followed by the classes every works carries.
            for (TMasterNode *top : tops)
                if (IsJ9(CodeOf(masters, top)))
                    plan.push_back({top, honFutai, true, {}});
        }
    }
    return plan;
}

std::vector<TComposeNode> PlanClassComposition(TMasterNodeView &masters,
                                               const std::vector<TKEntryClass> &main,
                                               const std::vector<TKEntryClass> &incidental,
                                               int maxLevel)
{
    std::vector<TComposeNode> plan;
    MatchClasses(masters, masters.FindFirst(), main, 11, maxLevel, plan);
    MatchClasses(masters, masters.FindFirst(), incidental, 12, maxLevel, plan);
    return plan;
}

TTreeCompose::TTreeCompose(TDbZQ &db, TVstDisp &tree)
    : m_db(db)
    , m_tree(tree)
{
}

int TTreeCompose::ComposeWorks(const std::array<QStringList, 9> &codes)
{
    return Compose([&](TMasterNodeView &masters) { return PlanWorksComposition(masters, codes); });
}

int TTreeCompose::ComposeClasses(const std::vector<TKEntryClass> &main,
                                 const std::vector<TKEntryClass> &incidental, int gyomuKubn)
{
    const int maxLevel = IsMachineEquipmentBusiness(gyomuKubn) ? 2 : 1;
    return Compose([&](TMasterNodeView &masters) {
        return PlanClassComposition(masters, main, incidental, maxLevel);
    });
}

int TTreeCompose::Compose(const std::function<std::vector<TComposeNode>(TMasterNodeView &)> &plan)
{
    TVstNode *root = m_tree.FirstNode();
    TTrObj *top = root ? m_tree.Record(root) : nullptr;
    if (!top)
        return 0;
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    m_tool = &tool;
    m_db.OpenWorkTables();
    const auto close = qScopeGuard([&] {
        m_tool = nullptr;
        m_db.CloseWorkTables();
    });
    LoadTreeMasterFor(m_db, nullptr, &m_masters, &m_list, *m_db.TblATW, true);
    const std::vector<TComposeNode> nodes = plan(m_masters);
    int count = 0;
    for (const TComposeNode &n : nodes)
        count += CountNodes(m_masters, n);
    m_tree.ShowProgress(QStringLiteral("体系ツリーを読み込んでいます。"), count);
    const auto hide = qScopeGuard([&] { m_tree.HideProgress(); });

    const quint8 mark = top->TrMrk;
    const quint8 pickedUp = top->TrISlt;
    const int childrenBefore = root->ChildCount();
    m_inserted.clear();
    TMyTransaction tx(m_db);
    try {
        for (const TComposeNode &n : nodes)
            InsertPlanned(root, n);
        if (!m_inserted.empty()) {
            m_tree.StoreChildPositions(root, *m_db.TblTRW);
            m_tree.SelectNode(m_inserted.front());
        }
        tx.Commit();
    } catch (...) {
        // The tables go back with the transaction; the view loses the same nodes.
        while (root->ChildCount() > childrenBefore)
            root->Child(root->ChildCount() - 1)->Delete();
        top->TrMrk = mark;
        top->TrISlt = pickedUp;
        m_tree.RefreshNode(root);
        m_inserted.clear();
        throw;
    }
    m_db.Modified = true;
    return int(m_inserted.size());
}

void TTreeCompose::InsertPlanned(TVstNode *parent, const TComposeNode &node)
{
    if (node.WholeBranch) {
        Insert(parent, node.Master, node.HonFutai);
        return;
    }
    TVstNode *inserted = InsertOne(parent, node.Master, node.HonFutai);
    for (const TComposeNode &child : node.Children)
        InsertPlanned(inserted, child);
}

void TTreeCompose::Insert(TVstNode *parent, TMasterNode *master, qint16 honFutai)
{
    TVstNode *inserted = InsertOne(parent, master, honFutai);
    for (TMasterNode *c = m_masters.GetFirstChild(master); c; c = m_masters.GetNextSibling(c))
        if (LevelOf(m_masters, c) <= kLowestLevel)
            Insert(inserted, c, 0);
}

TVstNode *TTreeCompose::InsertOne(TVstNode *parent, TMasterNode *master, qint16 honFutai)
{
    if (Step)
        Step();
    m_tree.StepProgress();
    const TTrObj *above = m_tree.Record(parent);
    TDesignNode *handle = NewTreeNodeFromMaster(kLowestLevel, m_tree, TVstDisp::HandleOf(parent),
                                                kStandardNode, kChosen, m_masters, master);
    TVstNode *node = TVstDisp::NodeOf(handle);
    TTrObj &record = *m_tree.Record(node);
    record.TrHonFutai = quint8(honFutai);
    // Items under a 種別 of the tally group carry no sheets of their own.
    if (above && above->TrLvl == 3 && above->TrGrp == 0x30000)
        record.TrGrp = 0;
    record.TrMrk = 4;
    m_inserted.push_back(node);
    m_db.AddTreeNodeRecord(m_tree, handle, record.TrNam, m_tool);
    m_tree.UpdateParentFlagsWithTool(node, *m_tool);
    if (record.TrISlt == 1)
        m_tree.SetPickUp(parent, 1, m_tool);
    m_tree.RefreshNode(node);
    return node;
}

} // namespace zq
