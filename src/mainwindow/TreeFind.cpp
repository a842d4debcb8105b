/*
 * Steps a text search through either kind of tree and selects the hit. Both FindNext overloads run
 * the Step template, and the overloads of StepFrom and SelectHit supply what differs between the
 * tree types. m_findNode carries the result from one call to the next and is compared with the
 * current selection to decide whether to move on first.
 */
#include "mainwindow/TreeFind.h"

#include "foundation/MessageService.h"
#include "mainwindow/Trv.h"
#include "mainwindow/VstDisp.h"

namespace zq {

namespace {

TVstNode *StepFrom(TVstDisp &, TVstNode *node, bool down)
{
    return down ? node->GetNext() : node->GetPrev();
}

TVstNode *StepFrom(TTrv &tree, TVstNode *node, bool down)
{
    return down ? tree.NextNode(node) : tree.PrevNode(node);
}

void SelectHit(TVstDisp &tree, TVstNode *hit)
{
    tree.SelectNode(hit);
}

void SelectHit(TTrv &tree, TVstNode *hit)
{
    tree.Tree().SelectNodes({hit}, true, false);
}

} // namespace

template <class Tree>
TVstNode *TTreeFind::Step(Tree &tree, const QString &text, bool down, bool matchCase)
{
    TVstNode *selected = tree.Tree().GetFirstSelected();
    TVstNode *start = selected;
    // Only a node that is still selected is stepped from; the last hit may be gone.
    if (selected && selected == m_findNode)
        start = StepFrom(tree, selected, down);
    // With nothing selected, or no node beyond the last hit, there is no search and no
    // wrap-around.
    TVstNode *hit = start ? tree.FindNode(start, text, down, !matchCase) : nullptr;
    if (!hit) {
        // Remembered on a miss too, so the next step does not test this node again.
        m_findNode = selected;
        ShowInfo(QStringLiteral("\"%1\" が見つかりません。").arg(text));
        return nullptr;
    }
    SelectHit(tree, hit);
    tree.Tree().MakeVisible(hit);
    m_findNode = hit;
    return hit;
}

TVstNode *TTreeFind::FindNext(TVstDisp &tree, const QString &text, bool down, bool matchCase)
{
    return Step(tree, text, down, matchCase);
}

TVstNode *TTreeFind::FindNext(TTrv &tree, const QString &text, bool down, bool matchCase)
{
    return Step(tree, text, down, matchCase);
}

} // namespace zq
