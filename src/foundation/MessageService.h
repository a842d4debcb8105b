#pragma once
// Every message box and modal question goes through this one service, so that
// models can report to the user without widgets and tests can script the answers.
#include <QString>

namespace zq {

enum class MsgKind { Warning, Confirm, Error, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// The system's captions: "警告", "確認", "エラー", "情報".
QString MsgCaption(MsgKind kind);

class IMessageService {
public:
    virtual ~IMessageService() = default;
    virtual MsgAnswer Show(MsgKind kind, const QString &caption, const QString &text,
                           MsgButtons buttons, MsgAnswer defaultAnswer) = 0;
};

// The service in use; never null (without one, messages go to the log and the default is taken).
IMessageService &Messages();
// Installs a service (nullptr restores the log-only one); returns the previous one.
IMessageService *SetMessageService(IMessageService *service);

// Short forms with the standard captions.
void ShowWarning(const QString &text);
void ShowError(const QString &text);
void ShowInfo(const QString &text);
bool AskOkCancel(const QString &text, bool defaultOk = true);
MsgAnswer AskYesNo(const QString &text, MsgAnswer defaultAnswer = MsgAnswer::Yes);
MsgAnswer AskYesNoCancel(const QString &text, MsgAnswer defaultAnswer = MsgAnswer::Cancel);

} // namespace zq
