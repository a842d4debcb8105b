#pragma once
// The head of the summaries with a tree pane: the 事業区分 and 工事区分 names of a node from its
// level-0 and level-1 ancestors or the design's own texts, the design name wrapped for the head
// label, and the printed page head (the 第n回 title and the three-row head block) that takes
// its names from the page's first row of the smallest level.
#include "summaries/SumA.h"

#include <QString>
#include <array>
#include <vector>

namespace zq {

class TPageHead;
class TVstNode;

// The ancestor of Node (or Node itself) whose record has Level; nullptr when none.
TVstNode *AncestorOfLevel(TVstNode *node, int level);

// The 事業区分 and 工事区分 texts shown for Node.
struct TPaneHeadNames
{
    QString Jigo, Kubn;
};
// From Node's level-0 and level-1 ancestors, or the design's texts of Head where an ancestor is
// missing or, unless TreeFirst (a work type's summary), DefJigoKoji asks for them.
TPaneHeadNames PaneHeadNames(const TSumAHead &head, TVstNode *node, bool treeFirst,
                             bool defJigoKoji);

// The design name as the head label shows it: at most three lines of 30 CP932 bytes, CR LF.
QString WrapDesignName(const QString &name);

// "第n回" with the revision in full-width digits and a blank, for the title of a changed design.
QString RevisionTitlePrefix(int revision);

// The page's item: the first of Nodes with the smallest level (a level-2 node ends the search).
TVstNode *PageHeadNode(const std::vector<TVstNode *> &nodes);

// What the printed page head of a summary with a tree pane shows.
struct TPaneHeadPrint
{
    QString Title;
    bool Koji = false, Jigo = false, Kubn = false; // printed
    QString KojiCaption, JigoCaption, KubnCaption;
    QString KojiName;
    TPaneHeadNames Names;
    int CutBytes = 20; // the class names are padded and cut to this many bytes
};
// Writes the head on every copy of the page: the title, then (when any item is printed) the
// three rows of the block: the design-name lines down the left, 事業区分 and 工事区分 at the
// right of its first two rows.
void WritePaneHead(TPageHead &page, const TPaneHeadPrint &head);

} // namespace zq
