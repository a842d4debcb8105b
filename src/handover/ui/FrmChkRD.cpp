/*
 * Shows the window that runs the hand-over checks once and presents their log. SetRunState leads
 * it from ready through running to finished and swaps the start button for the end button. While
 * the checks run, closing is disabled and progress comes back through a callback. The dialog
 * result is held in m_okResult, which turns to Rejected when the run raises an error.
 */
#include "handover/ui/FrmChkRD.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmCalendar.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "foundation/Colors.h"
#include "foundation/DateUtil.h"
#include "foundation/ErrorLog.h"
#include "foundation/Graphics.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/TextFile.h"
#include "foundation/ZQResource.h"
#include "handover/checks/ChkRD.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

TFrmChkRD::TFrmChkRD(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmChkRD"));
    setWindowTitle(QStringLiteral("連携データ検査"));
    setWindowIcon(ControlsIcon(QStringLiteral("find")));
    LblInfo = new QLabel(this);
    LblInfo->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    auto *group = new QGroupBox(QStringLiteral("連携データ検査の結果"), this);
    ChkLog = new QPlainTextEdit(group);
    ChkLog->setObjectName(QStringLiteral("ChkLog"));
    ChkLog->setReadOnly(true);
    ChkLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The columns are padded by bytes: a font whose full-width characters take two columns.
    QFont fixed(QStringLiteral("ＭＳ ゴシック"));
    // Where the named font is not installed, the hint asks for another fixed-width one, so that
    // the columns still line up.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(QApplication::font().pointSizeF());
    ChkLog->setFont(fixed);
    ChkLog->setMinimumSize(QFontMetrics(fixed).horizontalAdvance(QString(90, u'0')),
                           QFontMetrics(fixed).lineSpacing() * 16);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ChkLog);

    auto *lblDat = new QLabel(QStringLiteral("適用年月日"), this);
    DspDatStQtYMD = new QLineEdit(this);
    DspDatStQtYMD->setReadOnly(true);
    DspDatStQtYMD->setFocusPolicy(Qt::NoFocus);
    auto *lblMst = new QLabel(QStringLiteral("検査適用年月日"), this);
    InpDatStQtYMD = new QLineEdit(this);
    InpDatStQtYMD->setObjectName(QStringLiteral("InpDatStQtYMD"));
    lblMst->setBuddy(InpDatStQtYMD);
    for (QLineEdit *edit : {DspDatStQtYMD, InpDatStQtYMD}) {
        edit->setMaxLength(16);
        edit->setMinimumWidth(
            edit->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00__")));
    }
    QPalette display = DspDatStQtYMD->palette();
    display.setColor(QPalette::Base, ToQColor(GetColorBackOnlyDisplay(false)));
    DspDatStQtYMD->setPalette(display);
    QPalette input = InpDatStQtYMD->palette();
    input.setColor(QPalette::Base, ToQColor(GetColorInfoBack(false)));
    InpDatStQtYMD->setPalette(input);
    InpDatStQtYMD->installEventFilter(this);
    // Converts the text to the internal date form and back, so that the field shows the date in
    // one uniform format however it was typed.
    connect(InpDatStQtYMD, &QLineEdit::editingFinished, this, [this] {
        InpDatStQtYMD->setText(YmdToDateEdit(DateEditToYmd(InpDatStQtYMD->text())));
    });
    BtnCalDatStQtYMD = new QPushButton(this);
    BtnCalDatStQtYMD->setIcon(ControlsIcon(QStringLiteral("calendar")));
    BtnCalDatStQtYMD->setToolTip(QStringLiteral("カレンダー"));
    // Without focus of its own the button leaves the cursor in the date field when clicked, and
    // Tab and Enter skip it.
    BtnCalDatStQtYMD->setFocusPolicy(Qt::NoFocus);
    connect(BtnCalDatStQtYMD, &QPushButton::clicked, this, &TFrmChkRD::BtnCalDatStQtYMDClick);

    BtnChk = new QPushButton(QStringLiteral("検査開始"), this);
    BtnChk->setIcon(ControlsIcon(QStringLiteral("find")));
    BtnOK = new QPushButton(QStringLiteral("検査終了"), this);
    BtnOK->setIcon(ControlsIcon(QStringLiteral("mark-done")));
    BtnLog = new QPushButton(QStringLiteral("結果参照(&L)"), this);
    BtnLog->setIcon(ControlsIcon(QStringLiteral("text-load")));
    connect(BtnChk, &QPushButton::clicked, this, &TFrmChkRD::BtnChkClick);
    // m_okResult is read at the click, so a failed run still changes what this button returns.
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(m_okResult); });
    connect(BtnLog, &QPushButton::clicked, this, &TFrmChkRD::BtnLogClick);

    auto *dates = new QGridLayout;
    dates->addWidget(lblDat, 0, 0);
    dates->addWidget(DspDatStQtYMD, 0, 1);
    dates->addWidget(lblMst, 1, 0);
    dates->addWidget(InpDatStQtYMD, 1, 1);
    dates->addWidget(BtnCalDatStQtYMD, 1, 2);
    dates->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addLayout(dates, 1);
    buttons->addWidget(BtnLog);
    buttons->addWidget(BtnChk);
    buttons->addWidget(BtnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblInfo);
    layout->addWidget(ProgressBar);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // Must come after the widgets are created, since it uses the label, the bar and both buttons.
    SetRunState(1);
    // The design's master date, shown in both fields.
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    // Both fields start with the same date. Only the input field is read for the checks; the other
    // keeps showing the design's own date.
    const QString date = YmdToDateEdit(GetBugakYmd(tool, &*attributes).Ymd);
    DspDatStQtYMD->setText(date);
    InpDatStQtYMD->setText(date);
}

QString TFrmChkRD::LogFilePath()
{
    return UserDataFilePath(QStringLiteral("RenLog.txt"));
}

int TFrmChkRD::ShowModal(QWidget *owner)
{
    // Centred on the owner only when no placement could be loaded; done saves it under the same
    // key.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmChkRD::SetRunState(int state)
{
    static const char *const texts[] = {
        "積算システムへ連携するデータを検査します。",
        "データを検査しています。\r\n\r\nしばらくお待ちください。",
        "データの検査が終了しました。\r\n\r\n結果を確認してください。"};
    // States count from 1 and the texts from 0, so state 2 takes texts[1]. The clamp keeps the
    // index within the three texts.
    LblInfo->setText(QString::fromUtf8(texts[std::clamp(state, 1, 3) - 1]));
    BtnChk->setVisible(state != 3);
    BtnOK->setVisible(state == 3);
    ProgressBar->setVisible(state != 1);
    // Paints the new state before the checks occupy the thread. User input is held back, so that
    // no second click can start another run from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmChkRD::BtnChkClick()
{
    if (Messages().Show(
            MsgKind::Confirm, QStringLiteral("確認"),
            ExpandDesignWord(QStringLiteral("$$データを検査します。\r\nよろしいですか？")),
            MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    SetRunState(2);
    // done refuses to close while this is off, so it must be on again before the end button can
    // work.
    EnableCloseCommand(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TChkRD checks(m_db);
    checks.SetInspectionDate(DateEditToYmd(InpDatStQtYMD->text()));
    ProgressBar->setRange(0, 8 * 1000);
    checks.Progress = [this](int check, int done, int rows) {
        // Each of the 8 checks owns 1000 steps: check 3 at row 250 of 500 gives 2000 + 500 = 2500.
        // A check without rows stays at its start, which also avoids a division by zero. The
        // 64-bit product keeps large row counts from overflowing.
        const int at = (check - 1) * 1000 + (rows > 0 ? int(qint64(done) * 1000 / rows) : 0);
        // Repaints only when the value enters another block of ten: from 2500, 2509 is skipped and
        // 2510 is drawn. Otherwise every reported row would cost an event loop pass.
        if (at / 10 != ProgressBar->value() / 10) {
            ProgressBar->setValue(at);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    QString failure;
    // Everything is caught, so that the cursor and the close command are restored below after a
    // failure too.
    try {
        checks.RunChecks();
    } catch (...) {
        failure = CurrentErrorText();
    }
    // The log is shown after a failed run as well, with what the checks had recorded.
    ChkLog->setPlainText(checks.Log().join(QLatin1Char('\n')));
    QApplication::restoreOverrideCursor();
    raise();
    activateWindow();
    EnableCloseCommand(true);
    SetRunState(3);
    // Comes after SetRunState(3), which would otherwise overwrite the failure text in the label.
    if (!failure.isEmpty()) {
        ShowError(failure);
        LblInfo->setText(ExpandDesignWord(QStringLiteral("$$データの検査は異常終了しました。")) +
                         QStringLiteral("\r\n") + failure);
        BtnOK->setText(QStringLiteral("中止"));
        BtnOK->setIcon(ControlsIcon(QStringLiteral("abort")));
        m_okResult = QDialog::Rejected;
    }
}

void TFrmChkRD::BtnLogClick()
{
    const QString path = LogFilePath();
    const QString text = ChkLog->toPlainText();
    QString out;
    // The editor separates lines with a bare line feed: "a" and "b" on two lines are written as
    // "a\r\nb\r\n". An empty log gives an empty file, not a lone line break.
    if (!text.isEmpty())
        out = QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
              QStringLiteral("\r\n");
    // When writing fails the method ends here, so the viewer does not open an older log or a
    // missing file.
    try {
        SaveTextFile(path, out);
    } catch (...) {
        ShowError(CurrentErrorText());
        return;
    }
    // Opened through the desktop as a file address: no command line is built from the path.
    OpenDocumentOrWarn(path);
}

void TFrmChkRD::BtnCalDatStQtYMDClick()
{
    // The calendar opens on the typed date, or on today when the text is no date in this format.
    // Cancelling it leaves the field as it was.
    QDate shown = QDate::fromString(InpDatStQtYMD->text().trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!shown.isValid())
        shown = QDate::currentDate();
    if (const std::optional<QDate> chosen = PickCalendarDate(this, shown)) {
        InpDatStQtYMD->setText(chosen->toString(QStringLiteral("yyyy/MM/dd")));
        InpDatStQtYMD->setFocus();
    }
}

void TFrmChkRD::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Puts the typed date into its uniform format before the focus moves on; Ctrl+Enter skips
        // this step.
        if (focusWidget() == InpDatStQtYMD && !(event->modifiers() & Qt::ControlModifier))
            InpDatStQtYMD->setText(YmdToDateEdit(DateEditToYmd(InpDatStQtYMD->text())));
        // Enter moves on instead of pressing a button.
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

bool TFrmChkRD::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the event before the field does. Selecting is put off until the event loop
    // runs again, as the field's own handling of the focus or click could drop the selection.
    if (watched == InpDatStQtYMD && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, InpDatStQtYMD, &QLineEdit::selectAll);
    return TFormEx::eventFilter(watched, event);
}

void TFrmChkRD::done(int result)
{
    // Turns down every close request that arrives here while the checks run. Otherwise the
    // placement is saved before the base class ends the dialog, whatever the result.
    if (!CloseCommandEnabled())
        return;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

bool RunChkRD(TDbZQ &db, QWidget *owner)
{
    TFrmChkRD form(db, owner);
    // Accepted means that the user ended a run that raised no error. Findings in the log do not
    // count: a run that reports problems still returns true.
    return form.ShowModal(owner) == QDialog::Accepted;
}

} // namespace zq
