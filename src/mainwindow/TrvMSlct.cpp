/*
 * Holds the choices and tree steps for adding or quoting hierarchy-master items. The quoted
 * record, when set, decides both the depth of the tree and whether ticks show, so SetSource has to
 * run before nodes are loaded. A branch added by AppendPrefixedTopNode stays closed until
 * CheckWholeSubtree loads and ticks it.
 */
#include "mainwindow/TrvMSlct.h"

#include "foundation/ZQResource.h"

#include <algorithm>

namespace zq {

TAddKinds MSlctAddKinds(int level, bool costLinked, int aggregationKind)
{
    TAddKinds k;
    k.SameLevel = level;
    // Level -1 gives child level 1, level 2 gives 3, and level 4 stays at 4.
    k.ChildLevel = std::clamp(level + 1, 1, 4);
    if (level <= 0)
        k.Child = true;
    else if (costLinked && aggregationKind == 2)
        (level == 3 ? k.Child : k.Same) = true;
    else if (level >= 4)
        k.Same = true;
    else
        k.Same = k.Child = true;
    return k;
}

std::vector<TBusinessChoice> BusinessChoicesForMaster(TDbZQ &db, int system, const QString &city)
{
    std::vector<TBusinessChoice> choices;
    // An unknown or disabled master set offers no categories. Without the resource the pairs stay
    // empty, which also leaves the list empty.
    const TSMstOption *master = db.MasterOptions.FindByClassAndCode(system, city);
    if (!master || !master->Descriptor || !master->Descriptor->Enabled)
        return choices;
    TCategoryMasterPairs pairs;
    if (const TZQResource *resource = ZQResource())
        pairs = ReadCategoryMasterPairs(*resource, db.GyomuOptions, db.MasterOptions);
    for (const auto &c : db.GyomuOptions) {
        if (!c->Descriptor || !c->Descriptor->Enabled)
            continue;
        const bool paired = std::any_of(pairs.begin(), pairs.end(), [&](const auto &p) {
            return p.Category == c->Descriptor && p.Master == master->Descriptor;
        });
        if (paired)
            choices.push_back({c->Descriptor->Caption, c->Code});
    }
    return choices;
}

const QStringList &WholeSubtreePrefixes()
{
    static const QStringList prefixes{QStringLiteral("111930"), QStringLiteral("211930"),
                                      QStringLiteral("710040"), QStringLiteral("H81000"),
                                      QStringLiteral("HG0112"), QStringLiteral("G010003"),
                                      QStringLiteral("J00099")};
    return prefixes;
}

void TTrvMSlct::SetSource(const TTrObj *quoted, TMasterNodeView *masters)
{
    // The record is not copied, so it must live as long as this tree may ask for its level.
    m_quoted = quoted;
    SetMasters(masters);
}

TVstNode *TTrvMSlct::AppendPrefixedTopNode(const QStringList &prefixes)
{
    if (!Masters())
        return nullptr;
    for (TMasterNode *m = Masters()->FindFirst(); m; m = Masters()->FindNext(m)) {
        const TMstItmTRM *item = Masters()->Item(m);
        if (!item || item->Int(trmTREELEVEL) != 1)
            continue;
        const QString code = item->Str(trmMSYOCODE);
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const QString &p) { return code.startsWith(p); }))
            continue;
        TVstNode *node = AddMasterNode(nullptr, m);
        // Taking the mark away keeps walks and searches from loading this branch.
        SetHasChildren(HandleOf(node), false);
        return node;
    }
    return nullptr;
}

void TTrvMSlct::CheckWholeSubtree(TVstNode *node)
{
    if (!node)
        return;
    // The mark has to come first, because LoadChildren skips a node that is not pending.
    SetHasChildren(HandleOf(node), true);
    SetSubtreeCheck(node, 1);
}

} // namespace zq
