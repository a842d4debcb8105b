#pragma once
// The message service of the running program: message boxes with the given caption and Japanese
// button texts. Each program installs it once at start-up.
#include "foundation/MessageService.h"

#include <QMessageBox>
#include <memory>

namespace zq {

class TMessageBoxService : public IMessageService
{
public:
    MsgAnswer Show(MsgKind kind, const QString &caption, const QString &text, MsgButtons buttons,
                   MsgAnswer defaultAnswer) override;
    MsgAnswer ShowWithTexts(MsgKind kind, const QString &caption, const QString &text,
                            MsgButtons buttons, MsgAnswer defaultAnswer,
                            const MsgButtonTexts &texts) override;

    // The box Show runs, built but not shown.
    static std::unique_ptr<QMessageBox> CreateBox(MsgKind kind, const QString &caption,
                                                  const QString &text, MsgButtons buttons,
                                                  MsgAnswer defaultAnswer, QWidget *parent,
                                                  const MsgButtonTexts &texts = {});
    // The answer a button of a box made by CreateBox stands for.
    static MsgAnswer AnswerOf(const QAbstractButton *button);
};

// Installs the message-box service for the rest of the run.
void InstallMessageBoxService();

} // namespace zq
