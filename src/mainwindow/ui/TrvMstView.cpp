/*
 * Shows a master tree with tick boxes whose children are loaded when a node is expanded. The
 * caller's factory builds the TTrvMstCheck on this view; the view turns expansions into
 * LoadChildren and presses on a tick box into ToggleCheck.
 */
#include "mainwindow/ui/TrvMstView.h"

#include "mainwindow/ui/TrvSlctView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>

namespace zq {

TTrvMstView::TTrvMstView(const TMake &make, QWidget *parent)
    : TOverlaidVstView(parent)
    , m_trv(make(*this))
{
    SetStateImages(TickStateImages());
    SetAlwaysSelect(true);
    setHeaderHidden(true);
    m_trv->ComposeOverlay = [this](int image, int overlay) { return Composed(image, overlay); };
    connect(this, &TVstView::Expanded, this, [this](TVstNode *node) {
        if (!m_trv->ChildrenPending(node))
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back even when loading throws.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        m_trv->LoadChildren(node);
    });
}

TTrvMstView::~TTrvMstView()
{
    // The records go while the view still stands.
    m_trv->ClearTree();
    m_trv->ComposeOverlay = nullptr;
}

void TTrvMstView::mousePressEvent(QMouseEvent *event)
{
    const TVstHitInfo hit = GetHitTestInfoAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit.Position == TVstHitPosition::StateImage &&
        m_trv->Tickable(hit.Node)) {
        // The tree is redrawn once, after the whole subtree has its ticks.
        BeginUpdate();
        const auto done = qScopeGuard([this] { EndUpdate(); });
        m_trv->ToggleCheck(hit.Node);
    }
    // The base handles the press after the tick, and the signal comes last, so a listener finds
    // both already done.
    TVstView::mousePressEvent(event);
    Q_EMIT NodePressed(hit.Node);
}

} // namespace zq
