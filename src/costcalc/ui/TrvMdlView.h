#pragma once
// The tree view of a condition tree: expanded fully, coloured by the tree, a radio or check
// mark before each list answer, and the answer entry for number and text answers. The
// hosting dialog handles clicks and keys (it is told of them through the signals).
#include "costcalc/MdlTree.h"

#include <QTreeView>

namespace zq {

class TTrvMdlView : public QTreeView, public IMdlTreeHost
{
    Q_OBJECT
public:
    // Host: the dialog that is disabled during rebuilds and owns the answer entry.
    TTrvMdlView(TTrvMdl &tree, QWidget *host, QWidget *parent = nullptr);

    TTrvMdl &Tree() { return m_tree; }
    TMdlNode *SelectedNode() const;
    void SelectNode(TMdlNode *node);

    // ---- IMdlTreeHost
    void SetHostEnabled(bool enabled) override;
    void ExpandAll() override;
    bool EditAnswer(TTrMdlObj &answer) override;
    void NodeSelected(TMdlNode *node) override;
    void MakeVisible(TMdlNode *node) override;

Q_SIGNALS:
    // A press on a node (the right button selects it first).
    void NodePressed(TMdlNode *node, Qt::MouseButton button);
    void EnterPressed();
    void SpacePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TTrvMdl &m_tree;
    QWidget *m_host = nullptr;
};

} // namespace zq
