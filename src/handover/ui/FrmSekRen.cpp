/*
 * Carries one XML hand-over job from the choice of its file to the result its caller gets. Setup
 * comes first: the caption it stores decides between export and import, and with that which dialog
 * RunSekRenForm uses. RunSekRenForm then names the file and shows the window, whose first
 * showEvent queues Run. Run calls the RunJob of the derived form, turns an exception into text and
 * leaves the outcome in m_checkResult, which both the button and JobEndedNormally read. Leaving
 * the window goes through done, where the folder is kept for the next time.
 */
#include "handover/ui/FrmSekRen.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/ErrorLog.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kFilter = QStringLiteral("数量計算連携ファイル形式 (*.xml *.XML)");

// The folder set here is only a starting value; Setup replaces it for the dialog of its mode.
std::unique_ptr<QFileDialog> HandoverFileDialog(QWidget *owner, const QString &title,
                                                QFileDialog::AcceptMode mode)
{
    auto dialog = std::make_unique<QFileDialog>(owner, title);
    dialog->setNameFilter(kFilter);
    dialog->setDefaultSuffix(QStringLiteral("XML"));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                        : QFileDialog::ExistingFile);
    // Keeps the dialog's own overwrite question, the only one asked on the way from here to the
    // job.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->setDirectory(FolderOrMyDocuments(QString()));
    return dialog;
}

QString RunningText(const QString &caption)
{
    return QStringLiteral("%1を処理しています。\r\n\r\n\r\nキャンセルは出来ません。"
                          "\r\n\r\n完了するまで、しばらくお待ちください。")
        .arg(caption);
}

} // namespace

TFrmSekRen::TFrmSekRen(TDbZQ &db, const QString &name, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(name);
    auto *pnlImport = new QFrame(this);
    pnlImport->setObjectName(QStringLiteral("PnlImport"));
    pnlImport->setFrameShape(QFrame::StyledPanel);
    LblProgress = new QLabel(pnlImport);
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    LblProgress->setWordWrap(true);
    LblProgress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest line of the texts without wrapping it at any font size.
    LblProgress->setMinimumWidth(
        LblProgress->fontMetrics().horizontalAdvance(QString(30, QChar(0x3042))));
    LblProgress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ProgressBar = new QProgressBar(pnlImport);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    auto *importLayout = new QVBoxLayout(pnlImport);
    importLayout->addWidget(LblProgress, 1);
    importLayout->addWidget(ProgressBar);

    BtnCheck = new QPushButton(QStringLiteral("確　認"), this);
    BtnCheck->setObjectName(QStringLiteral("BtnCheck"));
    BtnCheck->setIcon(ControlsIcon(QStringLiteral("mark-done")));
    BtnCheck->hide();
    // m_checkResult is read at the click, not at the connection, so the one button returns 1 after
    // a normal end and 3 after a failure.
    connect(BtnCheck, &QPushButton::clicked, this, [this] { done(m_checkResult); });
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnCheck);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlImport, 1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // The file dialogs open before this window does: they belong to its owner.
    QWidget *dialogOwner = owner ? owner : this;
    m_openDialog = HandoverFileDialog(dialogOwner, kSekRenImportCaption, QFileDialog::AcceptOpen);
    m_saveDialog = HandoverFileDialog(dialogOwner, kSekRenExportCaption, QFileDialog::AcceptSave);
}

TFrmSekRen::~TFrmSekRen() = default;

// Any caption other than kSekRenExportCaption makes the form an import, since Exporting() compares
// just this text.
void TFrmSekRen::Setup(const QString &modeCaption)
{
    m_caption = modeCaption;
    setWindowTitle(modeCaption);
    ShowText(RunningText(modeCaption));
    // Comes before DefRenIOFolder is read below, so that the folder stored by an earlier done() is
    // the one proposed.
    LoadDefaultOptions();
    const QString folder = FolderOrMyDocuments(GlobalSettings.DefRenIOFolder);
    if (Exporting()) {
        setWindowIcon(ControlsIcon(QStringLiteral("export")));
        m_saveDialog->setDirectory(folder);
        if (m_db.Connected() && !m_db.WorkId().isEmpty())
            ProposeExportFile();
    } else {
        setWindowIcon(ControlsIcon(QStringLiteral("import")));
        m_openDialog->setDirectory(folder);
    }
}

// Looks in the settings text of the design's attribute record, under %blenv. Without a record the
// folder given by Setup stays; with a record but no folder in it, DefRenIOFolder is the fallback.
void TFrmSekRen::ProposeExportFile()
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    if (!ReadAttributeRecord(*atw))
        return;
    TXMLTag settings;
    settings.SetTagText(atw->GetString(atwKojiSansiki));
    TXMLNode *env = settings.FindNode(settings.FindRoot(), {QStringLiteral("%blenv")});
    const QString folder =
        settings.ReadString(env, QStringLiteral("%sekrenfilepath"), GlobalSettings.DefRenIOFolder);
    // The directory goes first, because a bare file name selected afterwards is meant within it.
    m_saveDialog->setDirectory(FolderOrMyDocuments(folder));
    const QString name = settings.ReadString(env, QStringLiteral("%sekrenfilename"));
    if (!name.isEmpty())
        m_saveDialog->selectFile(name);
}

int TFrmSekRen::ShowModal(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

// A window can get several show events; the flag lets only the first one start the job. Closing is
// barred at once, and the zero timer lets this handler return before the long work begins.
void TFrmSekRen::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (m_firstActivation) {
        m_firstActivation = false;
        EnableCloseCommand(false);
        QTimer::singleShot(0, this, &TFrmSekRen::Run);
    }
}

void TFrmSekRen::Run()
{
    // Override cursors form a stack, so each set needs its restore. On failure the depth goes 1, 0
    // for the message box, 1 again, and 0 at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BtnCheck->hide();
    ShowText(RunningText(m_caption));
    // Paints the window before the job occupies the thread; user input is held back so that no
    // click is handled in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        TProgressBarLink bar(ProgressBar);
        RunJob(bar);
        ShowText(QStringLiteral("%1は正常終了しました。").arg(m_caption));
        BtnCheck->setText(QStringLiteral("OK"));
        BtnCheck->setIcon(ControlsIcon(QStringLiteral("mark-done")));
        m_checkResult = kResultOk;
    } catch (...) {
        // Fetched inside the handler, while the exception is still the current one; the message
        // box and the label then share the text.
        const QString message = CurrentErrorText();
        QApplication::restoreOverrideCursor();
        ShowError(message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShowText(QStringLiteral("%1は異常終了しました。\r\n\r\n%2").arg(m_caption, message));
        BtnCheck->setText(QStringLiteral("中止"));
        BtnCheck->setIcon(ControlsIcon(QStringLiteral("abort")));
        m_checkResult = kResultAbort;
    }
    raise();
    activateWindow();
    BtnCheck->show();
    // Only now may reject() act, as the result and the button are already settled.
    EnableCloseCommand(true);
    QApplication::restoreOverrideCursor();
    BtnCheck->setFocus();
}

void TFrmSekRen::ShowText(const QString &text)
{
    // A longer text (a wrapped error message) makes the window grow, over its owner still.
    LblProgress->setText(text);
    // The layout must take in the new text first, or adjustSize would work from the old size.
    // Setup also comes here before the window is shown, when there is nothing to centre yet.
    layout()->activate();
    adjustSize();
    if (isVisible())
        CenterOnOwner(parentWidget());
}

void TFrmSekRen::done(int result)
{
    // Reached from the button and from reject() alike, so the folder is kept after a failed job
    // too.
    if (!m_file.isEmpty()) {
        GlobalSettings.DefRenIOFolder = QFileInfo(m_file).absolutePath();
        SaveDefaultOptions();
    }
    TFormEx::done(result);
}

void TFrmSekRen::reject()
{
    if (CloseCommandEnabled())
        done(kResultCancel);
}

// The form must have been through Setup. An empty name from the chooser counts as cancelled; the
// window is then never shown and the remembered folder stays unchanged.
int RunSekRenForm(TFrmSekRen &form, QWidget *owner,
                  const std::function<QString(QFileDialog &)> &chooser)
{
    QFileDialog &dialog = form.Exporting() ? form.SaveDialog() : form.OpenDialog();
    QString file;
    if (chooser) {
        file = chooser(dialog);
    } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        file = dialog.selectedFiles().constFirst();
    }
    if (file.isEmpty())
        return TFrmSekRen::kResultCancel;
    form.SetFileName(file);
    // Leaving by Escape gives 2 here, which becomes 1 below if the job had ended normally; after a
    // failed job the 2, or the button's 3, is passed on.
    const int result = form.ShowModal(owner);
    // A job that ended has changed the design however its window was left: the caller reloads.
    return form.JobEndedNormally() ? TFrmSekRen::kResultOk : result;
}

} // namespace zq
