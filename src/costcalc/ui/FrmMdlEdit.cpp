/*
 * Lets the user type the answer to one condition, either as a number or as free text. Setup binds
 * the form to a TTrMdlObj and adapts alignment, prompt and unit to the kind of answer. OK hands
 * the text to ApplyMdlEntry, which either takes it or returns a refusal that keeps the dialog
 * open.
 */
#include "costcalc/ui/FrmMdlEdit.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/MdlTree.h"
#include "foundation/MessageService.h"
#include "foundation/StationText.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

TFrmMdlEdit::TFrmMdlEdit(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmMdlEdit"));
    setWindowTitle(QStringLiteral("細別条件入力"));
    setMinimumSize(388, 146);
    auto *rows = new QVBoxLayout(this);
    LblMess = new QLabel;
    LblMess->setObjectName(QStringLiteral("LblMess"));
    rows->addWidget(LblMess);
    auto *entry = new QHBoxLayout;
    EdtMain = new QLineEdit;
    EdtMain->setObjectName(QStringLiteral("EdtMain"));
    EdtMain->setMaxLength(80);
    EdtMain->installEventFilter(this);
    entry->addWidget(EdtMain, 1);
    PnlTani = new QWidget;
    PnlTani->setObjectName(QStringLiteral("PnlTani"));
    auto *unit = new QHBoxLayout(PnlTani);
    unit->setContentsMargins(0, 0, 0, 0);
    LblTani = new QLabel;
    LblTani->setObjectName(QStringLiteral("LblTani"));
    LblTani->setMinimumWidth(60);
    unit->addWidget(LblTani);
    entry->addWidget(PnlTani);
    rows->addLayout(entry);
    rows->addStretch(1);
    QHBoxLayout *buttons =
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("Ｏ　Ｋ"));
    // Enter on a focused button presses it; in the entry it moves on.
    for (QPushButton *b : {BtnOK, BtnCancel})
        b->setAutoDefault(true);
    rows->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMdlEdit::BtnOKClick);
    // A number loses its typing on the way out only in its form: re-normalised.
    connect(EdtMain, &QLineEdit::editingFinished, this, [this] {
        // An empty entry is left empty instead of being turned into a number.
        if (IsNumber() && !EdtMain->text().isEmpty())
            EdtMain->setText(NormalizeNumText(EdtMain->text()));
    });
}

// False as long as Setup has not bound an answer, so the editingFinished handler can call it at
// any time.
bool TFrmMdlEdit::IsNumber() const
{
    return m_answer && m_answer->InputMethod == QLatin1String("3");
}

void TFrmMdlEdit::Setup(TTrMdlObj &answer)
{
    // Only the address is kept: the answer must outlive the dialog, and OK writes into that same
    // object.
    m_answer = &answer;
    setWindowTitle(answer.Parent ? answer.Parent->Name : QString());
    const QList<QIcon> &images = TreeImages();
    if (images.size() > 49)
        setWindowIcon(images.at(49));
    const bool number = IsNumber();
    EdtMain->setAlignment(number ? Qt::AlignRight : Qt::AlignLeft);
    // Input methods are switched off for numbers, so digits reach the field without a conversion
    // step.
    EdtMain->setAttribute(Qt::WA_InputMethodEnabled, !number);
    LblMess->setText(number ? QStringLiteral("数値を入力してください。")
                            : QStringLiteral("回答内容を入力してください。"));
    EdtMain->setText(MdlEntryInitialText(answer));
    PnlTani->setVisible(number);
    LblTani->setText(number ? answer.Tani : QString());
}

int TFrmMdlEdit::ShowModalOver(QWidget *owner)
{
    adjustSize();
    CenterOnControl(owner);
    // Runs once the modal loop has started, so the focus is set on a window that is already shown.
    QTimer::singleShot(0, EdtMain, [this] {
        EdtMain->setFocus();
        EdtMain->selectAll();
    });
    return ShowModalForm();
}

void TFrmMdlEdit::EnableCommands(bool enabled)
{
    BtnOK->setEnabled(enabled);
    BtnCancel->setEnabled(enabled);
    EnableCloseCommand(enabled);
}

bool TFrmMdlEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtMain && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, EdtMain, &QLineEdit::selectAll);
    return TEntryDialog::eventFilter(watched, event);
}

void TFrmMdlEdit::BtnOKClick()
{
    if (!m_answer)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Locks the buttons and the close command while the entry is applied, so it can't be started
    // twice or closed midway.
    EnableCommands(false);
    bool accepted = false;
    // Runs on each way out. After a refusal the commands are opened again; after success they stay
    // locked while the dialog closes.
    const auto restore = qScopeGuard([&] {
        if (!accepted)
            EnableCommands(true);
        QGuiApplication::restoreOverrideCursor();
    });
    // An empty string means the entry was taken.
    const QString refusal = ApplyMdlEntry(*m_answer, EdtMain->text());
    if (!refusal.isEmpty()) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), refusal, MsgButtons::Ok,
                        MsgAnswer::Ok);
        return;
    }
    accepted = true;
    done(1);
}

} // namespace zq
