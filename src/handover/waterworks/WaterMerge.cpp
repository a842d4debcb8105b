#include "handover/waterworks/WaterMerge.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zq {

namespace {

// The group's places that hold an item, in the trees' one order.
std::vector<TTrNodePos *> SortedGroup(TTrNodeList &group)
{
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
    if (a.Level != b.Level)
        return a.Level < b.Level ? -1 : 1;
    if (const int names = a.Folded.compare(b.Folded); names != 0)
        return names;
    if (!twins)
        return 0;
    if (a.Composition != b.Composition)
        return a.Composition ? 1 : -1;
    if (a.TwinNumber != b.TwinNumber)
        return a.TwinNumber < b.TwinNumber ? -1 : 1;
    return 0;
}

TTrNodePos *Find(const std::vector<TTrNodePos *> &sorted, const TTreeItem &key, bool twins)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), &key,
                                     [twins](const TTrNodePos *pos, const TTreeItem *k) {
                                         return CompareKey(*pos->Item, *k, twins) < 0;
                                     });
    return it != sorted.end() && CompareKey(*(*it)->Item, key, twins) == 0 ? *it : nullptr;
}

} // namespace

void MatchTreeItems(TTrNodeList &design, TTrNodeList &water, TMatchMode mode)
{
    const std::vector<TTrNodePos *> designSorted = SortedGroup(design);
    for (TTrNodePos *pos : SortedGroup(water)) {
        TTreeItem &item = *pos->Item;
        if (TTrNodePos *match = Find(designSorted, item, true)) {
            if (mode == TMatchMode::Adopt) {
                item.DesignNode = match->Item->DesignNode;
                item.NodeObject = match->Item->NodeObject;
                item.Ordinal = match->Item->Ordinal;
            } else {
                item.Reference = match->Item;
            }
            MatchTreeItems(*match->Children, *pos->Children, mode);
        } else if (TTrNodePos *named = Find(designSorted, item, false)) {
            item.Reference = named->Item;
            MatchTreeItems(*named->Children, *pos->Children, TMatchMode::ReferenceOnly);
        }
    }
}

namespace {

// The items of levels 2 to 4 above and at a place of a walk; none where the walk has none.
using TRefPath = std::array<TTreeItem *, 3>;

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
template <class S, class V> void WalkPaths(TTrNodeList &group, TRefPath &path, S step, V visit)
{
    for (int i = 0; i < group.Count(); ++i) {
        TTrNodePos *pos = group[i];
        TTreeItem *item = pos->Item;
        if (!item)
            continue;
        const bool path2to4 = item->Level >= 2 && item->Level <= 4;
        if (path2to4) {
            if (!step(*item))
                continue;
            const size_t k = size_t(item->Level - 2);
            path[k] = item;
            for (size_t d = k + 1; d < 3; ++d)
                path[d] = nullptr;
            visit(*item, path);
        }
        const TRefPath kept = path;
        WalkPaths(*pos->Children, path, step, visit);
        path = kept;
    }
}

} // namespace

void LinkItemReferences(TTrNodeList &design, TTrNodeList &water,
                        const std::function<int(const TTreeItem &)> &flag14)
{
    std::vector<TRefPath> paths;
    TRefPath path{};
    WalkPaths(
        design, path, [&](const TTreeItem &item) { return flag14(item) == 1; },
        [&](TTreeItem &, const TRefPath &p) { paths.push_back(p); });
    std::stable_sort(paths.begin(), paths.end(),
                     [](const TRefPath &a, const TRefPath &b) { return ComparePaths(a, b) < 0; });
    path = {};
    WalkPaths(
        water, path, [](const TTreeItem &) { return true; },
        [&](TTreeItem &item, const TRefPath &p) {
            if (item.Ordinal != 0 || item.Reference)
                return;
            const auto it = std::lower_bound(
                paths.begin(), paths.end(), p,
                [](const TRefPath &a, const TRefPath &b) { return ComparePaths(a, b) < 0; });
            if (it != paths.end() && ComparePaths(*it, p) == 0)
                item.Reference = (*it)[size_t(item.Level - 2)];
        });
}

} // namespace zq
