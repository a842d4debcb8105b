#pragma once
// The master tick tree as the add dialogs place it: a press on a node's tick box ticks it, an
// expansion by the user loads the node's children (with the busy cursor).
#include "mainwindow/TrvMstCheck.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <functional>
#include <memory>

namespace zq {

class TTrvMstView : public TOverlaidVstView
{
    Q_OBJECT
public:
    using TMake = std::function<std::unique_ptr<TTrvMstCheck>(TVstTree &tree)>;
    TTrvMstView(const TMake &make, QWidget *parent = nullptr);
    ~TTrvMstView() override;
    TTrvMstCheck &Trv() const { return *m_trv; }

Q_SIGNALS:
    // A press on a node (its tick box or not) or on empty space (nullptr).
    void NodePressed(zq::TVstNode *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<TTrvMstCheck> m_trv;
};

} // namespace zq
