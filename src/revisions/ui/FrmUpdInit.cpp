/*
 * Feeds the shared revision dialog with its texts and hands the run to m_init. Setup must come
 * before the run, since it gives m_init the tree.
 */
#include "revisions/ui/FrmUpdInit.h"

#include <QLabel>

namespace zq {

TFrmUpdInit::TFrmUpdInit(QWidget *owner)
    : TFrmRevisionRun(owner, {QStringLiteral("完成数量計算書作成"),
                              QStringLiteral("完成数量計算書作成を実行しますか？"),
                              QStringLiteral("実　行"),
                              QStringLiteral("完成数量計算書作成は終了しました。"),
                              QStringLiteral("完成数量計算書作成は正常終了しました。"),
                              QStringLiteral("完成数量計算書作成は実行されませんでした。"),
                              QStringLiteral("完成数量計算書作成は異常終了しました。")})
{
    setObjectName(QStringLiteral("FrmUpdInit"));
    MsgCount()->setObjectName(QStringLiteral("MsgUpdInit"));
    // No count text is set in this dialog, so the inherited label stays hidden.
    MsgCount()->hide();
}

void TFrmUpdInit::Setup(TVstDisp &tree)
{
    SetMenuIcon(75);
    m_init.Setup(tree);
}

TRevisionRun TFrmUpdInit::Run(::zq::IRevisionProgress *progress)
{
    return m_init.Execute(progress);
}

} // namespace zq
