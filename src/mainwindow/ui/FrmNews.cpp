/*
 * Shows the outcome of a news check and records it as read when either button is pressed. Start
 * hands TNewsCheck a callback that fills the widgets and then calls the caller's function, which
 * can show the window with ShowModalOver. Showing does not block, so the caller continues while
 * the window is open. Closing the window any other way records nothing, and every way of finishing
 * cancels the check.
 */
#include "mainwindow/ui/FrmNews.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/InputState.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zq {

TFrmNOTIFY::TFrmNOTIFY(QWidget *owner, TNewsSource source, QString iniFileName)
    : TFormEx(owner)
    , m_check(iniFileName.isEmpty() ? GetIniFileName(GetSystemID()) : iniFileName,
              std::move(source))
{
    setObjectName(QStringLiteral("FrmNOTIFY"));
    setWindowTitle(QStringLiteral("お知らせ情報"));
    LblTitle = new QLabel(QStringLiteral("お知らせする情報はありません"), this);
    QFont big = LblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    LblTitle->setFont(big);
    MsgList = new QPlainTextEdit(this);
    MsgList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetMemoInputState(MsgList, false);
    CmbChkVer = new QComboBox(this);
    // The item data is the number of days that RecordRead passes on, so the third entry yields 30.
    CmbChkVer->addItem(QStringLiteral("３日後に再確認する"), 3);
    CmbChkVer->addItem(QStringLiteral("７日後に再確認する"), 7);
    CmbChkVer->addItem(QStringLiteral("１か月後に再確認する"), 30);
    // RecordRead reads the current entry even while the box is hidden, so without a choice by the
    // user it passes 3.
    CmbChkVer->setCurrentIndex(0);
    CmbChkVer->setVisible(false);
    BtnClose =
        new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("既 読"), this);
    BtnGoHP =
        new QPushButton(ControlsIcon(QStringLiteral("web")), QStringLiteral("MORLA-Web"), this);
    BtnGoHP->setDefault(true);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CmbChkVer);
    buttons->addStretch(1);
    buttons->addWidget(BtnGoHP);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblTitle);
    layout->addWidget(MsgList, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    layout->setContentsMargins(10, 10, 10, 0);
    const QFontMetrics fm(MsgList->font());
    // The size follows the font: 40 full-width characters across and 18 text lines high.
    resize(fm.horizontalAdvance(QString(40, QChar(u'あ'))), fm.lineSpacing() * 18);
    connect(BtnClose, &QPushButton::clicked, this, &TFrmNOTIFY::BtnCloseClick);
    connect(BtnGoHP, &QPushButton::clicked, this, &TFrmNOTIFY::BtnGoHPClick);
    // A window closed before the answer came asks no further.
    connect(this, &QDialog::finished, this, [this] { m_check.Cancel(); });
}

void TFrmNOTIFY::Start(bool force, std::function<void(bool listed)> finished)
{
    StatusBar->showMessage(QStringLiteral("お知らせ情報を確認しています..."));
    // The callback uses this window, which must therefore outlive the check or have it cancelled.
    // Fill comes before finished, so the caller sees complete contents; an empty finished is
    // allowed.
    m_check.Start(force, [this, finished = std::move(finished)](bool listed) {
        Fill();
        if (finished)
            finished(listed);
    });
}

void TFrmNOTIFY::Fill()
{
    StatusBar->clearMessage();
    // Starting from the window's own palette each time removes the red of an earlier network
    // failure.
    QPalette title = palette();
    switch (m_check.Title()) {
    case TNewsTitle::Nothing:
        break;
    case TNewsTitle::Found:
        LblTitle->setText(QStringLiteral("新着情報が見つかりました"));
        break;
    case TNewsTitle::NoNetwork:
        LblTitle->setText(QStringLiteral("ネットワーク接続を確認してください"));
        title.setColor(QPalette::WindowText, Qt::red);
        StatusBar->showMessage(m_check.ErrorText());
        break;
    }
    LblTitle->setPalette(title);
    MsgList->setPlainText(m_check.Messages().join(QLatin1Char('\n')));
    CmbChkVer->setVisible(m_check.RecheckVisible());
}

void TFrmNOTIFY::ShowModalOver(QWidget *owner)
{
    // Subtracting half the window's size turns the owner's centre into a top-left corner: centre
    // (800, 500) and a 600 by 400 window, whose rect centre is (299, 199), give (501, 301).
    // Without an owner the position is left alone.
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    QApplication::beep();
    // No loop of its own: the caller goes on, and the owner's other work with it.
    open();
}

void TFrmNOTIFY::RecordRead()
{
    // The error is shown and goes no further, so both button handlers still close the window when
    // recording fails.
    try {
        m_check.RecordRead(CmbChkVer->currentData().toInt());
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmNOTIFY::BtnCloseClick()
{
    RecordRead();
    accept();
}

void TFrmNOTIFY::BtnGoHPClick()
{
    const QString address = m_check.SupportAddress().trimmed();
    // A page that cannot be opened only brings a warning; the news is still recorded as read and
    // the window closes.
    if (!OpenWebAddress(address))
        ShowWarning(QStringLiteral("「%1」を開けません。").arg(address));
    RecordRead();
    accept();
}

} // namespace zq
