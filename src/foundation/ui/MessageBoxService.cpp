/*
 * Shows messages as modal boxes with Japanese button texts and returns the answer chosen.
 * CreateBox builds the box and stores each answer as a property on its button; ShowWithTexts runs
 * the box and AnswerOf reads the property back. InstallMessageBoxService registers one instance as
 * the message service.
 */
#include "MessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace zq {

namespace {
const char *const kAnswerProperty = "zqAnswer";

QMessageBox::Icon IconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Confirm:
        return QMessageBox::Question;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Information:
        return QMessageBox::Information;
    }
    // The switch has no default label, so a compiler can warn about a kind that is not handled;
    // only a value outside the enumerators gets here.
    return QMessageBox::NoIcon;
}
} // namespace

std::unique_ptr<QMessageBox> TMessageBoxService::CreateBox(MsgKind kind, const QString &caption,
                                                           const QString &text, MsgButtons buttons,
                                                           MsgAnswer defaultAnswer, QWidget *parent,
                                                           const MsgButtonTexts &texts)
{
    QString shown = text;
    // Callers may pass Windows line ends; the box gets plain line feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto box =
        std::make_unique<QMessageBox>(IconOf(kind), caption, shown, QMessageBox::NoButton, parent);
    struct ButtonDef
    {
        MsgAnswer answer;
        const char16_t *text;
        QMessageBox::ButtonRole role;
    };
    std::vector<ButtonDef> defs;
    switch (buttons) {
    case MsgButtons::Ok:
        defs = {{MsgAnswer::Ok, u"OK", QMessageBox::AcceptRole}};
        break;
    case MsgButtons::OkCancel:
        defs = {{MsgAnswer::Ok, u"OK", QMessageBox::AcceptRole},
                {MsgAnswer::Cancel, u"キャンセル", QMessageBox::RejectRole}};
        break;
    case MsgButtons::YesNo:
        defs = {{MsgAnswer::Yes, u"はい", QMessageBox::YesRole},
                {MsgAnswer::No, u"いいえ", QMessageBox::NoRole}};
        break;
    case MsgButtons::YesNoCancel:
        defs = {{MsgAnswer::Yes, u"はい", QMessageBox::YesRole},
                {MsgAnswer::No, u"いいえ", QMessageBox::NoRole},
                {MsgAnswer::Cancel, u"キャンセル", QMessageBox::RejectRole}};
        break;
    }
    for (const ButtonDef &s : defs) {
        QString label = QString::fromUtf16(s.text);
        // Only Yes and No can be renamed, and an empty text keeps the Japanese label.
        if (s.answer == MsgAnswer::Yes && !texts.yes.isEmpty())
            label = texts.yes;
        else if (s.answer == MsgAnswer::No && !texts.no.isEmpty())
            label = texts.no;
        QPushButton *button = box->addButton(label, s.role);
        // The answer travels with the button, so reading it back depends on neither label nor
        // role.
        button->setProperty(kAnswerProperty, int(s.answer));
        // If defaultAnswer is not among the buttons, none is set here and the choice is left to
        // QMessageBox.
        if (s.answer == defaultAnswer)
            box->setDefaultButton(button);
        // Escape and the window's close button take the last one: Cancel, No or OK.
        box->setEscapeButton(button);
    }
    return box;
}

MsgAnswer TMessageBoxService::AnswerOf(const QAbstractButton *button)
{
    return button ? MsgAnswer(button->property(kAnswerProperty).toInt()) : MsgAnswer::Cancel;
}

MsgAnswer TMessageBoxService::Show(MsgKind kind, const QString &caption, const QString &text,
                                   MsgButtons buttons, MsgAnswer defaultAnswer)
{
    return ShowWithTexts(kind, caption, text, buttons, defaultAnswer, {});
}

MsgAnswer TMessageBoxService::ShowWithTexts(MsgKind kind, const QString &caption,
                                            const QString &text, MsgButtons buttons,
                                            MsgAnswer defaultAnswer, const MsgButtonTexts &texts)
{
    // An open modal dialog is preferred as parent, so that the box lies over it. With no active
    // window the parent is null and the box stands alone.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    auto box = CreateBox(kind, caption, text, buttons, defaultAnswer, parent, texts);
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    // If no button was clicked, the escape button answers, which for a YesNo box is No.
    return AnswerOf(clicked ? clicked : box->escapeButton());
}

void InstallMessageBoxService()
{
    // Static, so the pointer handed over stays valid until the program ends; a second call passes
    // the same object.
    static TMessageBoxService service;
    SetMessageService(&service);
}

} // namespace zq
