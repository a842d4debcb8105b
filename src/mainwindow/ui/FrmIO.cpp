/*
 * Reads or writes a design file through TDesignFileIO behind a modal window, then shows how it
 * ended; a small second dialog asks how old unit sheets are to be read. Setup fixes the mode,
 * caption and folders, Execute stores the file and enters exec, and the first show event queues
 * Run. Run passes the window itself to TDesignFileIO and leaves its outcome in m_result and
 * m_checkResult, from which the closing button or timer takes the dialog result. Closing goes
 * through done, which remembers the file's folder.
 */
#include "mainwindow/ui/FrmIO.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zq {

namespace {

// The confirm button's result after a failure, as an aborted dialog gives it.
constexpr int kAbortResult = 3;

// Also serves as a key: Setup's caption is compared with it, unexpanded, to choose the icon and
// the kind of read. A caller whose caption differs from this text gets an ordinary read.
const QString kImportCaption = QStringLiteral("$$データの取り込み");

// The left margin of 24 sets the note in under the radio button it explains.
QLabel *NoteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setContentsMargins(24, 0, 0, 0);
    return label;
}

} // namespace

// ---------------------------------------------------------------- the unit-sheet question

TFrmIODlg::TFrmIODlg(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmIODlg"));
    setWindowTitle(QStringLiteral("確認"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("DlgIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        new QLabel(QStringLiteral("旧バージョン(ZQ2017以前)の設計書を開こうとしています。"), this));
    texts->addWidget(new QLabel(
        QStringLiteral("旧「単位数量計算書」をどのように扱うか選択してください。"), this));
    // Neither choice is checked at first, so the user has to make one; accept depends on this.
    rdoSelTypCU = new QRadioButton(QStringLiteral("「単位数量計算書」として読み込む"), this);
    rdoSelTypCP = new QRadioButton(QStringLiteral("「代価表」として読み込む"), this);
    texts->addSpacing(8);
    texts->addWidget(rdoSelTypCU);
    texts->addWidget(
        NoteLabel(QStringLiteral("用例) 一般計算書の単位当り計算書としてのみ使用する場合"), this));
    texts->addWidget(NoteLabel(
        QStringLiteral("注意事項) 細別の内訳や、材料集計表等の機能は使用できません"), this));
    texts->addWidget(rdoSelTypCP);
    texts->addWidget(NoteLabel(
        QStringLiteral("用例) 細別の内訳や工事費算出、材料集計表等を使用する場合"), this));
    BtnOK = new QPushButton(QStringLiteral("変換"), this);
    BtnNo = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnOK->setIcon(ControlsIcon(QStringLiteral("update")));
    BtnNo->setIcon(ControlsIcon(QStringLiteral("abort")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmIODlg::accept);
    connect(BtnNo, &QPushButton::clicked, this, &TFrmIODlg::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnNo);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmIODlg::Setup(bool showCancel)
{
    BtnNo->setVisible(showCancel);
}

// Meaningful only after the dialog was accepted; before that, false can also mean that nothing is
// chosen yet.
bool TFrmIODlg::AsPriceSheets() const
{
    return rdoSelTypCP->isChecked();
}

// Returning without the base call keeps the dialog open, so an accepted dialog has exactly one of
// the two choices checked.
void TFrmIODlg::accept()
{
    if (!rdoSelTypCU->isChecked() && !rdoSelTypCP->isChecked()) {
        Messages().Show(
            MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
            QStringLiteral("「単位数量計算書」または「代価表」のどちらかを選択してください。"),
            MsgButtons::Ok, MsgAnswer::Ok);
        return;
    }
    TFormEx::accept();
}

// ---------------------------------------------------------------- the read and write window

TFrmIO::TFrmIO(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmIO"));
    LblInfo = new QLabel(this);
    LblWait = new QLabel(this);
    ExecIO = new QGroupBox(QStringLiteral("ただ今実行中..."), this);
    auto *execLayout = new QVBoxLayout(ExecIO);
    execLayout->addWidget(new QLabel(QStringLiteral("キャンセルはできません。"), ExecIO));
    execLayout->addWidget(
        new QLabel(QStringLiteral("完了するまで、しばらくお待ちください。"), ExecIO));
    ProgressBar = new QProgressBar(ExecIO);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMinimumWidth(360);
    execLayout->addWidget(ProgressBar);
    EndIO = new QGroupBox(this);
    auto *endLayout = new QVBoxLayout(EndIO);
    MsgInfo = new QLabel(EndIO);
    MsgInfo->setWordWrap(true);
    MsgInfo->setMinimumWidth(360);
    BtnCheck = new QPushButton(QStringLiteral("確　認"), EndIO);
    BtnCheck->setIcon(ControlsIcon(QStringLiteral("mark-done")));
    auto *checkRow = new QHBoxLayout;
    checkRow->addStretch();
    checkRow->addWidget(BtnCheck);
    endLayout->addWidget(MsgInfo);
    endLayout->addLayout(checkRow);
    // ExecIO and EndIO take turns: Run shows one and hides the other, and the fixed-size layout
    // refits the window.
    EndIO->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblInfo);
    layout->addWidget(LblWait);
    layout->addWidget(ExecIO);
    layout->addWidget(EndIO);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Leaves the finished state in view for 200 ms before an automatic close.
    ExitTimer.setInterval(200);
    ExitTimer.setSingleShot(true);
    connect(&ExitTimer, &QTimer::timeout, this, [this] { done(m_result); });
    // After a success the button returns Run's result, such as 1 for a write; after a failure it
    // returns kAbortResult, whatever m_result holds.
    connect(BtnCheck, &QPushButton::clicked, this,
            [this] { done(m_checkResult == 1 ? m_result : m_checkResult); });

    const QStringList readFilters{QStringLiteral("数量計算ファイル形式 (*.zqd *.ZQD)"),
                                  QStringLiteral("数量計算ファイル形式 (*.zq2 *.ZQ2)")};
    m_openDialog = std::make_unique<QFileDialog>(this);
    m_openDialog->setNameFilters(readFilters);
    m_openDialog->setDefaultSuffix(QStringLiteral("ZQD"));
    m_openDialog->setFileMode(QFileDialog::ExistingFile);
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_saveDialog = std::make_unique<QFileDialog>(this);
    m_saveDialog->setNameFilter(readFilters.first());
    m_saveDialog->setDefaultSuffix(QStringLiteral("ZQD"));
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
}

TFrmIO::~TFrmIO() = default;

// Must run before Execute, which relies on the mode and caption kept here. In write mode it may
// also show a message, through ProposeSaveFile.
void TFrmIO::Setup(IDesignTreeView *tree, TFrmIOMode mode, bool autoClose, const QString &caption)
{
    m_tree = tree;
    m_mode = mode;
    m_autoClose = autoClose;
    m_caption = caption;
    // Stands until Run completes a transfer and stores that result.
    m_result = 2;
    setWindowTitle(ExpandDesignWord(caption));
    LoadDefaultOptions();
    if (mode == TFrmIOMode::Write) {
        setWindowIcon(ControlsIcon(QStringLiteral("file-save")));
        m_saveDialog->setDirectory(FolderOrMyDocuments(GlobalSettings.DefZQExpFolder));
        ProposeSaveFile();
    } else {
        setWindowIcon(ControlsIcon(caption == kImportCaption ? QStringLiteral("insert")
                                                             : QStringLiteral("file-open")));
        m_openDialog->setDirectory(FolderOrMyDocuments(GlobalSettings.DefZQImpFolder));
    }
}

// Fills the save dialog with a folder and file name derived from the current work's attribute
// record. The folder replaces the one Setup has just set; without a record that earlier folder
// stays and no name is proposed.
void TFrmIO::ProposeSaveFile()
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*atw))
        return; // nothing to propose from; the write itself reports the damaged work
    const TProposedDesignFile proposed =
        ProposeDesignFile(*atw, FolderOrMyDocuments(GlobalSettings.DefZQExpFolder));
    m_saveDialog->setDirectory(proposed.Folder);
    m_saveDialog->selectFile(proposed.BaseName);
    // Tells the user that the proposed name differs from the work's own because some characters
    // had to be replaced.
    if (proposed.CharactersReplaced)
        ShowInfo(DesignFileNameCharsMessage());
}

// Run tests for ReadSection before asking this, so a section read stays one even under the import
// caption.
bool TFrmIO::IsSideWorkRead() const
{
    return m_mode != TFrmIOMode::Write && m_caption == kImportCaption;
}

// Blocks until the window closes. The registrar is kept as a bare pointer and used by Run, so it
// has to outlive this call. Clearing m_started lets the same window run another transfer.
int TFrmIO::Execute(const QString &file, IDesignImportRegistrar *registrar)
{
    m_file = file;
    m_registrar = registrar;
    m_started = false;
    CenterOnOwner(parentWidget());
    return exec();
}

// Restarts the bar for a new count of steps. A maximum of 0 makes Qt show a busy indicator instead
// of a share done.
void TFrmIO::SetProgressMaximum(int maximum)
{
    ProgressBar->setRange(0, maximum);
    ProgressBar->setValue(0);
}

// Stops at the maximum: with a maximum of 10, an eleventh step leaves the bar at 10. The transfer
// holds the GUI thread, so events are handled here to repaint the window; user input stays queued,
// so no click or key acts in the middle of the work.
void TFrmIO::ProgressStep()
{
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An empty result means the user cancelled, which is different from false, the choice to keep them
// as unit sheets.
std::optional<bool> TFrmIO::AskUnitSheetsAsPriceSheets()
{
    TFrmIODlg question(this);
    question.Setup(true);
    if (question.Execute() != QDialog::Accepted)
        return std::nullopt;
    return question.AsPriceSheets();
}

// The zero timer lets the show event finish and the modal loop start before Run blocks the thread.
// m_started keeps a second show event from starting the transfer again.
void TFrmIO::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &TFrmIO::Run);
    }
}

// Does the whole transfer in one call on the GUI thread. Both outcomes meet after the try block,
// where the cursor, the close command and the panels are put back.
void TFrmIO::Run()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExecIO->show();
    EndIO->hide();
    // The transfer cannot be cancelled, so the window must not be closed under it; the matching
    // call after the try block allows closing again.
    EnableCloseCommand(false);
    LblWait->setText(QStringLiteral("しばらくお待ちください。"));
    const QString caption = ExpandDesignWord(m_caption);
    try {
        TDesignFileIO io(m_db, *this);
        if (m_mode == TFrmIOMode::Write) {
            LblInfo->setText(QStringLiteral("書き込み中です。"));
            // Paints the new text now, before the write occupies the thread.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            io.Write(m_file);
            m_result = 1;
        } else {
            LblInfo->setText(QStringLiteral("読み込み中です。"));
            // A section read comes first, then the import caption makes it a reference work, and
            // what remains is a new work.
            const TDesignReadKind kind = m_mode == TFrmIOMode::ReadSection
                                             ? TDesignReadKind::SectionWork
                                         : IsSideWorkRead() ? TDesignReadKind::ReferenceWork
                                                            : TDesignReadKind::NewWork;
            // The value Read returns becomes the dialog result, so Execute's caller can tell its
            // outcomes apart.
            m_result = int(io.Read(m_file, kind, m_registrar));
        }
        // Fills the bar even when fewer steps were reported than the maximum announced.
        ProgressBar->setValue(ProgressBar->maximum());
        MsgInfo->setText(QStringLiteral("%1は正常終了しました。").arg(caption));
        m_checkResult = 1;
    } catch (...) {
        const QString message = CurrentErrorText();
        ShowError(message);
        MsgInfo->setText(QStringLiteral("%1は異常終了しました。\r\n\r\n%2").arg(caption, message));
        m_checkResult = kAbortResult;
    }
    QApplication::restoreOverrideCursor();
    LblInfo->setText(QStringLiteral("処理結果を確認してください。"));
    LblWait->clear();
    ExecIO->hide();
    EndIO->show();
    EnableCloseCommand(true);
    // Only a success closes by itself; after a failure the window stays, even with m_autoClose
    // set, so that the message can be read.
    if (m_autoClose && m_checkResult == 1) {
        // Hiding a modal window would end it with no result: the timer closes it instead.
        ExitTimer.start();
    } else {
        raise();
        activateWindow();
        BtnCheck->setFocus();
    }
}

// Remembers the folder on every way of closing, including after a failed read, as long as the file
// exists. A failed write that left no file changes nothing. Reads and writes keep separate
// folders, which Setup uses for the file dialogs next time.
void TFrmIO::done(int result)
{
    if (!m_file.isEmpty() && QFileInfo::exists(m_file)) {
        const QString folder = QFileInfo(m_file).absolutePath();
        if (m_mode == TFrmIOMode::Write)
            GlobalSettings.DefZQExpFolder = folder;
        else
            GlobalSettings.DefZQImpFolder = folder;
        SaveDefaultOptions();
    }
    TFormEx::done(result);
}

} // namespace zq
