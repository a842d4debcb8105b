/*
 * Gives the shared busy window its login texts and starts the clip, if there is one, on
 * construction; ShowWait then only places and shows it.
 */
#include "controls/ui/FrmWait.h"

#include "controls/ui/Animate.h"

namespace zq {

TFrmWait::TFrmWait(QWidget *owner)
    : TBusyForm(owner, QStringLiteral("ログイン"), QStringLiteral("データベースを開いています。"),
                QStringLiteral("しばらくお待ち下さい。"), QStringLiteral("LabelPleaseWait"))
{
    setObjectName(QStringLiteral("FrmWait"));
    if (Animate()->HasClip())
        Animate()->SetActive(true);
}

void TFrmWait::ShowWait(QWidget *owner)
{
    ShowOver(owner, TNoOwner::Screen);
}

} // namespace zq
