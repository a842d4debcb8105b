#pragma once
// The water-supply tree matched against the design's work-breakdown tree: each water-supply
// item adopts the design item it matches, or remembers a design item of the same name as its
// reference.
#include "handover/waterworks/WaterBooks.h"

#include <functional>

namespace zq {

class TDbZQ;
class TDbTblTool;
class TVstDisp;

enum class TMatchMode { Adopt, ReferenceOnly };

// Matches the water group against the design group and then their child groups: an item equal
// in level, folded name, composition flag and twin number is adopted (Adopt: node, node object
// and ordinal taken over) or taken as the reference (ReferenceOnly); else one equal in level and
// folded name becomes the reference and the children are matched for references only.
void MatchTreeItems(TTrNodePosList &design, TTrNodePosList &water, TMatchMode mode);

// Gives the water items that neither matched nor have a reference the design item of their
// level on the design path of the same folded names, among the design items of levels 2 to 4
// whose node's TREEDAT flag 14 (Flag14) holds 1.
void LinkItemReferences(TTrNodePosList &design, TTrNodePosList &water,
                        const std::function<int(const TTreeItem &)> &flag14);

// Gives the adopted items of levels 2 to 4 their kika and unit, and every other item of the water
// group a new node of the tree view with its TREEDAT record: placed after the node of the item
// before it, else first under its parent's node, else (a top item) after the last design top
// item of its level not named for common or temporary works; named and coded from its
// reference where it has one. A group whose item cannot be placed ends there. The work tables
// of the controller are open.
void CreateMissingNodes(TDbZQ &db, TDbTblTool &tool, TVstDisp &view,
                        const TTrNodePosList &designTop, TTrNodePosList &water);

// The merge phase of the composition: matching, references, then the missing nodes, with the
// controller's work tables open for the last.
void MergeWaterTree(TDbZQ &db, TDbTblTool &tool, TVstDisp &view, TTreeList &design,
                    TTreeList &water);

} // namespace zq
