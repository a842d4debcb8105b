/*
 * Asks the user to confirm a message, with the icon and buttons picked from bits of one flags
 * value. ShowMessageDlg takes the text and flags first, and Execute then shows the message and
 * returns the result code. TFrmCoBaseDlg does this with a window of its own, while TFrmCoQsnDlg1
 * only keeps the two values and passes them on to Messages() through FlagMessage.
 */
#include "controls/ui/FrmCoBaseDlg.h"

#include "controls/ui/ControlsResources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zq {

namespace {

// Only bits 4 to 7 choose the icon: 0x31 & 0xF0 is 0x30, the warning. Any other value gives a null
// icon.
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

TFrmCoBaseDlg::TFrmCoBaseDlg(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmCoBaseDlg"));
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
    // The equal stretches above and below keep the caption vertically centred as the window grows.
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
    outer->addWidget(PnlButtons);
    // Only a button inside the dialog becomes its default, which Enter presses.
    BtnOK->setDefault(true);
    // The result is read at the click, not at construction, so SetButtonResults can be called at
    // any time before it.
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(m_okResult); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(m_noResult); });
}

// An okResult equal to QDialog::Rejected, which is 0, would come out of Execute as noResult, so OK
// needs another value.
void TFrmCoBaseDlg::SetButtonResults(int okResult, int noResult)
{
    m_okResult = okResult;
    m_noResult = noResult;
}

void TFrmCoBaseDlg::ShowMessageDlg(const QString &text, int flags)
{
    const QIcon icon = FlagIcon(style(), flags);
    // An empty pixmap clears the icon left by an earlier message.
    DlgIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(48, 48));
    QApplication::beep();
    // One button: OK alone takes the right-hand place.
    BtnNo->setVisible((flags & 0x0F) != 0);
    LblCaption->setText(text);
    // A line is broken only where it would not fit on the screen, whatever the font.
    int widest = 0;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r?\n"))))
        widest = std::max(widest, LblCaption->fontMetrics().horizontalAdvance(line));
    const QScreen *screen = this->screen();
    // On a screen 1920 pixels wide the limit is 1280: a widest line of 300 asks for 302, while one
    // of 1500 is held at 1280 and wraps. Without a screen the limit is 800.
    const int most = screen ? screen->availableGeometry().width() * 2 / 3 : 800;
    LblCaption->setMinimumWidth(std::min(widest + 2, most));
}

int TFrmCoBaseDlg::Execute(QWidget *owner)
{
    // The window must take its size from the new text before it is centred, or it would be placed
    // by its old size.
    adjustSize();
    CenterOnControl(owner);
    const int result = ShowModalForm();
    // Escape and the title bar's close button refuse.
    return result == QDialog::Rejected ? m_noResult : result;
}

// Flags 0x31 give Warning with OkCancel, and 0x40 gives Information with Ok alone. Unlike
// FlagIcon, the default here also covers 0x20 and missing icon bits, both of which become Confirm.
TFlagMessage FlagMessage(int flags)
{
    TFlagMessage m;
    switch (flags & 0xF0) {
    case 0x10:
        m.Kind = MsgKind::Error;
        break;
    case 0x30:
        m.Kind = MsgKind::Warning;
        break;
    case 0x40:
        m.Kind = MsgKind::Information;
        break;
    default:
        m.Kind = MsgKind::Confirm;
        break;
    }
    m.Buttons = (flags & 0x0F) == 0 ? MsgButtons::Ok : MsgButtons::OkCancel;
    return m;
}

void TFrmCoQsnDlg1::ShowMessageDlg(const QString &text, int flags)
{
    m_text = text;
    m_flags = flags;
}

// The owner is not used. Any answer other than Ok counts as kModalCancel.
int TFrmCoQsnDlg1::Execute(QWidget *)
{
    const TFlagMessage m = FlagMessage(m_flags);
    const MsgAnswer answer =
        Messages().Show(m.Kind, QStringLiteral("確認"), m_text, m.Buttons, MsgAnswer::Ok);
    return answer == MsgAnswer::Ok ? kModalOK : kModalCancel;
}

} // namespace zq
