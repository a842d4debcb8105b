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

// Texts that replace the standard button texts; an empty one keeps the standard text.
struct MsgButtonTexts
{
    QString yes;
    QString no;
};

class IMessageService
{
public:
    virtual ~IMessageService() = default;
    virtual MsgAnswer Show(MsgKind kind, const QString &caption, const QString &text,
                           MsgButtons buttons, MsgAnswer defaultAnswer) = 0;
    // A box whose buttons read otherwise; a service without texts shows the standard ones.
    virtual MsgAnswer ShowWithTexts(MsgKind kind, const QString &caption, const QString &text,
                                    MsgButtons buttons, MsgAnswer defaultAnswer,
                                    const MsgButtonTexts &texts)
    {
        (void)texts;
        return Show(kind, caption, text, buttons, defaultAnswer);
    }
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
