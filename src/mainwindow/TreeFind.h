#pragma once
// The find command of the main window over the work-breakdown tree: each step starts at the
// selected node when the selection moved since the last step, else at the node after (or
// before) the last hit, and a hit becomes the selection.
#include <QString>

namespace zq {

class TVstDisp;
class TVstNode;

class TTreeFind
{
public:
    // One step; the hit, or nullptr after the message that nothing was found.
    TVstNode *FindNext(TVstDisp &tree, const QString &text, bool down, bool matchCase);

private:
    const TVstNode *m_findNode = nullptr;
};

} // namespace zq
