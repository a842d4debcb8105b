#pragma once
// Operations over the work-type tree of a schedule: finding 体系 elements by name and level,
// building a document tree or a tree view level by level, and completing every task element
// with its current history entry and first period.
#include <QString>
#include <vector>

namespace zq {

class TXMLTag;
class TXMLNode;
class TTrNodeList;
class IVstNodeTree;
struct TTrObj;

// Appends every 体系 element below 体系ブロック (made when missing) whose 名称 is Name and whose
// レベル is Level to List (not emptied first); the first entry of the list, nullptr when empty.
TXMLNode *FindTaskNodes(TXMLTag &Doc, const QString &Name, int Level,
                        std::vector<TXMLNode *> *List);
// Every level-4 体系 element below 体系ブロック, in document order.
std::vector<TXMLNode *> TaskElements(TXMLTag &Doc);
// A new 体系 element below the latest element of the level above (Root for the top).
TXMLNode *AddTreeNodeElement(TTrNodeList &Levels, int Level, TXMLNode *Root, TXMLTag &Doc);
// A new node of Level (picked up; list class "G0000" on level 3) as the last child of the latest
// node of the level above, or at the top; the record of the new node.
TTrObj *AddTreeViewNode(TTrNodeList &Levels, int Level, IVstNodeTree &Tree);
// Gives every task element its current history entry and period 1, with start, days and crews
// and their standard values.
void NormalizeTaskTree(TXMLTag &Doc);

} // namespace zq
