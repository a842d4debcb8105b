/*
 * Builds a message dialog with an icon and a wrapped text above a row of one or two buttons.
 * ShowMessageDlg sets icon, text and button count from one flags value, and ShowModalOver then
 * sizes, centres and runs the form. The buttons end it with the codes 1 and 2, which come back as
 * the result.
 */
#include "costcalc/productivity/ui/FrmSekBaseDlg.h"

#include "controls/ui/ControlsResources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zq {

namespace {

constexpr int kModalOK = 1;
constexpr int kModalCancel = 2;

// Looks at the second hexadecimal digit of the flags alone: 0x21 gives 0x20 and so the question
// icon. Any value not listed gives a null icon.
QIcon FlagIcon(const QStyle *style, int flags)
{
    switch (flags & 0xF0) {
    case 0x10:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 0x20:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 0x30:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 0x40:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        return {};
    }
}

} // namespace

TFrmSekBaseDlg::TFrmSekBaseDlg(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmSekBaseDlg"));
    setWindowTitle(QStringLiteral("確認"));
    setMinimumSize(312, 213);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PnlClient = new QWidget;
    PnlClient->setObjectName(QStringLiteral("PnlClient"));
    PnlClient->setAutoFillBackground(true);
    PnlClient->setBackgroundRole(QPalette::Base);
    auto *client = new QHBoxLayout(PnlClient);
    client->setContentsMargins(12, 12, 12, 12);
    client->setSpacing(12);
    DlgIcon = new QLabel;
    DlgIcon->setObjectName(QStringLiteral("DlgIcon"));
    DlgIcon->setFixedSize(57, 49);
    DlgIcon->setAlignment(Qt::AlignCenter);
    client->addWidget(DlgIcon, 0, Qt::AlignVCenter);
    m_content = new QVBoxLayout;
    LblCaption = new QLabel(QStringLiteral("確認メッセージ"));
    LblCaption->setObjectName(QStringLiteral("LblCaption"));
    LblCaption->setWordWrap(true);
    // Equal stretches above and below keep the text centred in height; the text also wraps, so a
    // long message grows downwards.
    m_content->addStretch(1);
    m_content->addWidget(LblCaption);
    m_content->addStretch(1);
    client->addLayout(m_content, 1);
    outer->addWidget(PnlClient, 1);

    PnlButtons = new QWidget;
    PnlButtons->setObjectName(QStringLiteral("PnlButtons"));
    PnlButtons->setMinimumHeight(52);
    auto *buttons = new QHBoxLayout(PnlButtons);
    buttons->addStretch(1);
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnNo = new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    for (QPushButton *b : {BtnOK, BtnNo}) {
        b->setMinimumSize(96, 25);
        buttons->addWidget(b);
    }
    BtnOK->setDefault(true);
    outer->addWidget(PnlButtons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(kModalOK); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(kModalCancel); });
}

void TFrmSekBaseDlg::ShowMessageDlg(const QString &text, int flags)
{
    const QIcon icon = FlagIcon(style(), flags);
    // A null icon clears the label, so no icon is left over from an earlier message. The label
    // keeps its fixed size either way.
    DlgIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(48, 48));
    QApplication::beep();
    // One button: OK alone takes the right-hand place.
    BtnNo->setVisible((flags & 0x0F) != 0);
    // With 0x21 the low digit is 1 and both buttons stay visible; with 0x20 it is 0 and OK stands
    // alone.
    LblCaption->setText(text);
}

int TFrmSekBaseDlg::ShowModalOver(QWidget *owner)
{
    // The text must be set by now, since the size, and with it the centred position, is worked out
    // from it.
    adjustSize();
    CenterOnControl(owner);
    return ShowModalForm();
}

} // namespace zq
