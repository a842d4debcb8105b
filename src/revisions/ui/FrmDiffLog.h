#pragma once
// The main window's 更新差分の出力: the difference list below a node, collected with the progress
// window over the owner, written to "DifLog.txt" and shown in the difference window.
class QWidget;

namespace zq {

class TVstDisp;
class TVstNode;

// Node nullptr: the whole design. Returns the window's result (2 when nothing differs).
int ShowDiffLog(TVstDisp &tree, TVstNode *node, QWidget *owner);

} // namespace zq
