/*
 * Asks for and runs the design change: the base dialog drives the steps and m_update does the
 * work. Setup must come before the run, since it gives m_update the tree.
 */
#include "revisions/ui/FrmUpdate.h"

#include "foundation/Graphics.h"
#include "foundation/SharedTexts.h"

#include <QLabel>

namespace zq {

TFrmUpdate::TFrmUpdate(QWidget *owner)
    : TFrmRevisionRun(
          owner, {QStringLiteral("設計書変更"), QStringLiteral("設計書変更しますか？"),
                  QStringLiteral("設計書変更"), QStringLiteral("設計書変更処理は終了しました。"),
                  UpdateMessage(TUpdateMsg::RunSucceeded),
                  UpdateMessage(TUpdateMsg::RunNotExecuted), UpdateMessage(TUpdateMsg::RunFailed)})
{
    setObjectName(QStringLiteral("FrmUpdate"));
    MsgCount()->setObjectName(QStringLiteral("MsgUpdate"));
}

void TFrmUpdate::Setup(TVstDisp &tree)
{
    SetMenuIcon(48);
    m_update.Setup(tree);
    SetMouseCursor(Qt::WaitCursor);
    // The text comes from m_update, so this must follow m_update.Setup.
    MsgCount()->setText(m_update.NextCountText());
    SetMouseCursor(Qt::ArrowCursor);
}

TRevisionRun TFrmUpdate::Run(::zq::IRevisionProgress *progress)
{
    return m_update.Execute(progress);
}

} // namespace zq
