#pragma once
// The find command over the work-breakdown tree and over the plain trees of the dialogs: each
// step starts at the selected node when the selection moved since the last step, else at the
// node after (or before) the last hit, and a hit becomes the selection.
#include <QString>

namespace zq {

class TTrv;
class TVstDisp;
class TVstNode;

class TTreeFind
{
public:
    // One step; the hit, or nullptr after the message that nothing was found.
    TVstNode *FindNext(TVstDisp &tree, const QString &text, bool down, bool matchCase);
    // The same over a plain tree, whose steps may load children on the way.
    TVstNode *FindNext(TTrv &tree, const QString &text, bool down, bool matchCase);

private:
    template <class Tree>
    TVstNode *Step(Tree &tree, const QString &text, bool down, bool matchCase);

    const TVstNode *m_findNode = nullptr;
};

} // namespace zq
