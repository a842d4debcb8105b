#include "mainwindow/TreeFind.h"

#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"

namespace zq {

TVstNode *TTreeFind::FindNext(TVstDisp &tree, const QString &text, bool down, bool matchCase)
{
    TVstNode *selected = tree.Tree().GetFirstSelected();
    TVstNode *start = selected;
    // Only a node that is still selected is stepped from; the last hit may be gone.
    if (selected && selected == m_findNode)
        start = down ? selected->GetNext() : selected->GetPrev();
    TVstNode *hit = start ? tree.FindNode(start, text, down, !matchCase) : nullptr;
    if (!hit) {
        m_findNode = selected;
        ShowInfo(QStringLiteral("\"%1\" が見つかりません。").arg(text));
        return nullptr;
    }
    tree.SelectNode(hit);
    tree.Tree().MakeVisible(hit);
    m_findNode = hit;
    return hit;
}

} // namespace zq
