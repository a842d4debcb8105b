#include "controls/TrNodeRules.h"

namespace zq {

bool AllItemsChecked(TVstNode *node)
{
    return AllItemsCheckedIn(
        node, [](TVstNode *n) { return n->GetFirstChild(); },
        [](TVstNode *n) { return n->GetNextSibling(); }, [](TVstNode *n) { return GetTrObj(n); });
}

TVstNode *NextNodeSameOrHigherLevel(TVstNode *node)
{
    const TTrObj *record = GetTrObj(node);
    if (!record)
        return nullptr;
    for (TVstNode *n = node->GetNext(); n; n = n->GetNext())
        if (const TTrObj *r = GetTrObj(n); r && r->TrLvl <= record->TrLvl)
            return n;
    return nullptr;
}

} // namespace zq
