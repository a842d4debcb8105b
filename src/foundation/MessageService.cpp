/*
 * Sends messages and questions to whichever service is installed, through one pointer shared by
 * the whole program. The short forms fill in caption, buttons and default answer and call Show on
 * the result of Messages(). Until a service is installed, a built-in one logs the text and answers
 * with the default. The pointer has no lock and doesn't own its target, so an installed service
 * has to outlive its use.
 */
#include "MessageService.h"

#include <QDebug>

namespace zq {

namespace {
class LogMessages : public IMessageService
{
public:
    MsgAnswer Show(MsgKind, const QString &caption, const QString &text, MsgButtons,
                   MsgAnswer defaultAnswer) override
    {
        // Nobody is asked here, so a question such as AskYesNo simply gets the caller's default
        // back.
        qWarning().noquote() << caption << text;
        return defaultAnswer;
    }
};
LogMessages g_log;
IMessageService *g_service = &g_log;
} // namespace

QString MsgCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QStringLiteral("警告");
    case MsgKind::Confirm:
        return QStringLiteral("確認");
    case MsgKind::Error:
        return QStringLiteral("エラー");
    case MsgKind::Information:
        return QStringLiteral("情報");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

IMessageService &Messages()
{
    return *g_service;
}

IMessageService *SetMessageService(IMessageService *service)
{
    // The built-in logger is reported as nullptr; handing the result back to this function
    // therefore restores the earlier state in both cases.
    IMessageService *previous = g_service == &g_log ? nullptr : g_service;
    g_service = service ? service : &g_log;
    return previous;
}

void ShowWarning(const QString &text)
{
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
}
void ShowError(const QString &text)
{
    Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
}
void ShowInfo(const QString &text)
{
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Information), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
}
bool AskOkCancel(const QString &text, bool defaultOk)
{
    // Cancel, or any answer other than Ok, counts as false.
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), text,
                           MsgButtons::OkCancel,
                           defaultOk ? MsgAnswer::Ok : MsgAnswer::Cancel) == MsgAnswer::Ok;
}
MsgAnswer AskYesNo(const QString &text, MsgAnswer defaultAnswer)
{
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), text, MsgButtons::YesNo,
                           defaultAnswer);
}
MsgAnswer AskYesNoCancel(const QString &text, MsgAnswer defaultAnswer)
{
    return Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), text,
                           MsgButtons::YesNoCancel, defaultAnswer);
}

} // namespace zq
