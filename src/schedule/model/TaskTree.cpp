/*
 * Searches, builds and completes the tree of 体系 elements under 体系ブロック. Searches run through one
 * pre-order walk, so their results come in document order. The two Add functions rely on a
 * TTrNodeList that the caller passes from call to call: it holds the latest element and node of
 * each level, which is how a new entry finds its parent. NormalizeTaskTree goes bottom-up and, on
 * level-4 elements, makes sure a current history entry and a period numbered 1 exist, then fills
 * in what is absent.
 */
#include "schedule/model/TaskTree.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/CoMainLib.h"

#include "database/MasterSubtree.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

namespace zq {

using namespace sched;

namespace {

const QString kV = QStringLiteral("V");
const QString kX = QStringLiteral("X");
constexpr int kQuantityListClass = 0x30000; // the list class "G0000"

TXMLNode *TreeBlock(TXMLTag &doc)
{
    // The block is created on demand, so even a plain search can add it to the document.
    return doc.ForceNode(doc.ForceRoot(), {kTreeBlock});
}

// Each 体系 element below Node, before its own 体系 children.
template <class F> void WalkPreOrder(TXMLTag &doc, TXMLNode *node, F &&visit)
{
    for (TXMLNode *e = doc.GetNode(node, {kTreeNode}); e; e = doc.NextNode(e)) {
        // The visitor runs before the walk reads the element's children and next sibling, so it
        // must not remove the element it is given.
        visit(e);
        WalkPreOrder(doc, e, visit);
    }
}

int ParentLevel(int level)
{
    // Levels below 4 all hang directly on level 4: 5 and 6 both give 4, while 4 gives 3 and 1
    // gives 0.
    return level > 4 ? 4 : level - 1;
}

// The first child Name whose 番号 satisfies Accept, or a new one numbered NewNumber.
template <class F>
TXMLNode *ForceNumbered(TXMLTag &doc, TXMLNode *parent, const QString &name, F &&accept,
                        const QString &newNumber, bool &created)
{
    for (TXMLNode *e = doc.GetNode(parent, {name}); e; e = doc.NextNode(e))
        if (accept(doc.FindAttr(e, kNumber)))
            return e;
    TXMLNode *e = doc.AddNode(parent, {name});
    doc.WriteAttrString(e, newNumber, kNumber);
    // The flag is only ever raised, never cleared, so the caller has to start it at false and may
    // share it between calls.
    created = true;
    return e;
}

void SetStartFromLink(TXMLTag &doc, TXMLNode *period)
{
    doc.WriteAttrString(doc.ForceNode(period, {kStart}), QStringLiteral("1"), kX);
}

// Days come from the stored standard days or else from quantity divided by daily quantity: 95 at
// 20 a day is 4.75 before rounding. A zero daily quantity skips the division.
void FirstPeriodValues(TXMLTag &doc, TXMLNode *task, TXMLNode *history, TXMLNode *period,
                       bool preparation)
{
    doc.WriteString(period, QStringLiteral("1"), kStart);
    if (!preparation)
        SetStartFromLink(doc, period);
    const QString stdDays = doc.ReadString(history, kStdDays);
    if (!stdDays.isEmpty()) {
        doc.WriteString(period, stdDays, kDays);
    } else {
        const Extended daily = StrToFloatSafe(doc.ReadString(history, kDailyAmount));
        if (!FloatIsZero(daily))
            doc.WriteString(period,
                            FloatToPlainStr(RoundValue(
                                3, 0, StrToFloatSafe(doc.ReadString(task, kQuantity)) / daily)),
                            kDays);
    }
    // A count that is not positive is blanked, so that no period starts out with zero or negative
    // days.
    if (StrToIntSafe(doc.ReadString(period, kDays)) <= 0)
        doc.WriteString(period, QString(), kDays);
    doc.WriteString(period, QStringLiteral("1"), kCrews);
}

void NormalizeTask(TXMLTag &doc, TXMLNode *task)
{
    bool created = false;
    TXMLNode *history = ForceNumbered(
        doc, task, kHistory,
        [](const TXMLAttr *n) { return !n || TXMLTag::AttrToInteger(n, -1) == 0; },
        QStringLiteral("0"), created);
    // For a task measured in days the quantity is the standard day count. It has to be stored
    // before FirstPeriodValues reads it.
    if (doc.ReadString(task, kUnit) == u"日")
        doc.WriteString(history, doc.ReadString(task, kQuantity), kStdDays);
    TXMLNode *period = ForceNumbered(
        doc, history, kPeriod,
        [](const TXMLAttr *n) { return n && TXMLTag::AttrToInteger(n, -1) == 1; },
        QStringLiteral("1"), created);
    const bool preparation = doc.ReadString(task, kName) == kPreparation;
    // A new history entry has no periods yet, so created is true here exactly when the period is
    // new, although both calls share the flag.
    if (created)
        FirstPeriodValues(doc, task, history, period, preparation);
    else if (!preparation && !doc.FindAttr(doc.FindNode(period, {kStart}), kV))
        SetStartFromLink(doc, period);
    for (const QString &name : {kStart, kDays, kCrews}) {
        TXMLNode *e = doc.FindNode(period, {name});
        // An existing V is kept; it is filled from the text only where it is absent.
        if (!e || doc.FindAttr(e, kV))
            continue;
        const QString text = doc.ReadString(e, QString());
        if (!text.isEmpty())
            doc.WriteAttrString(e, text, kV);
    }
}

void NormalizeBelow(TXMLTag &doc, TXMLNode *node)
{
    for (TXMLNode *e = doc.GetNode(node, {kTreeNode}); e; e = doc.NextNode(e)) {
        const int level = doc.ReadInteger(e, kLevel, 0);
        // Descends first, so tasks nested deeper are completed before the one that contains them.
        NormalizeBelow(doc, e);
        if (level == 4)
            NormalizeTask(doc, e);
    }
}

} // namespace

TXMLNode *FindTaskNodes(TXMLTag &Doc, const QString &Name, int Level, std::vector<TXMLNode *> *List)
{
    std::vector<TXMLNode *> own;
    // Without a caller's list a local one collects the matches, so the first match can be returned
    // either way.
    std::vector<TXMLNode *> &list = List ? *List : own;
    WalkPreOrder(Doc, TreeBlock(Doc), [&](TXMLNode *e) {
        if (Doc.ReadString(e, kName) == Name && Doc.ReadInteger(e, kLevel, 0) == Level)
            list.push_back(e);
    });
    return list.empty() ? nullptr : list.front();
}

std::vector<TXMLNode *> TaskElements(TXMLTag &Doc)
{
    std::vector<TXMLNode *> tasks;
    WalkPreOrder(Doc, TreeBlock(Doc), [&](TXMLNode *e) {
        if (Doc.ReadInteger(e, kLevel, 0) == 4)
            tasks.push_back(e);
    });
    return tasks;
}

TXMLNode *AddTreeNodeElement(TTrNodeList &Levels, int Level, TXMLNode *Root, TXMLTag &Doc)
{
    const int parentLevel = ParentLevel(Level);
    TTrNodeItem *parent = Levels.FindByLevel(parentLevel);
    // With no entry for the parent level yet, Root is registered as that level's element, and
    // later siblings find it there.
    if (!parent) {
        parent = Levels.AddNew(false);
        parent->Level = parentLevel;
        parent->Element = Root;
    }
    TXMLNode *parentElement = parent->Element;
    TXMLNode *element = Doc.AddNode(parentElement, {kTreeNode});
    // Makes this element the parent for the next deeper one; elements must therefore be added in
    // tree order.
    Levels.ForceLevel(Level)->Element = element;
    return element;
}

TTrObj *AddTreeViewNode(TTrNodeList &Levels, int Level, IVstNodeTree &Tree)
{
    TDesignNode *parentNode = Levels.ForceLevel(ParentLevel(Level))->Node;
    std::unique_ptr<TTrObj> record = NewTrObj(qint16(Level));
    record->TrISlt = 1;
    if (Level == 3)
        record->TrGrp = kQuantityListClass;
    // The tree takes over the record here, so its fields are set beforehand and the result is
    // fetched back from the node.
    TDesignNode *node = Tree.InsertTrNode(parentNode, IVstNodeTree::imLastChild, std::move(record));
    Levels.ForceLevel(Level)->Node = node;
    return Tree.GetTrObj(node);
}

void NormalizeTaskTree(TXMLTag &Doc)
{
    NormalizeBelow(Doc, TreeBlock(Doc));
}

} // namespace zq
