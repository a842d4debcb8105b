/*
 * Runs the bulk rounding update in a window that is shown only after Confirm gave 1, with the
 * update reporting its steps back to the bar and message.
 */
#include "revisions/ui/FrmMarumeUpd.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace zq {

TFrmMarumeUpd::TFrmMarumeUpd(QWidget *owner)
    : TFrmRunOnShow(owner, QStringLiteral("丸め一括更新"),
                    QStringLiteral("丸め設定を更新しています、しばらくお待ち下さい。"))
{
    setObjectName(QStringLiteral("FrmMarumeUpd"));
}

void TFrmMarumeUpd::Setup(TVstDisp &tree)
{
    m_update.Setup(tree);
}

int TFrmMarumeUpd::Confirm()
{
    return m_update.Confirm();
}

void TFrmMarumeUpd::Execute()
{
    m_update.Execute(this);
}

void TFrmMarumeUpd::Start(int maximum)
{
    ProgressBar()->setRange(0, maximum);
    SetPosition(0);
}

void TFrmMarumeUpd::Step(const QString &caption)
{
    SetMessage(caption);
    SetPosition(Position() + 1);
    // The update keeps this thread busy, so without handling events here the new caption would not
    // be painted.
    QCoreApplication::processEvents();
}

std::optional<bool> RunMarumeUpd(TVstDisp &tree, QWidget *owner)
{
    TFrmMarumeUpd form(owner);
    form.Setup(tree);
    if (form.Confirm() != 1)
        return std::nullopt;
    form.ShowModalOver(owner);
    return !form.Failed();
}

} // namespace zq
