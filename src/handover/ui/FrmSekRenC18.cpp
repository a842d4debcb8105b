/*
 * Takes two identification numbers and a file name and has TSekRenC18 write the open design as
 * CSV. Setup fills the fields from the registry and points the save dialog at the last folder and
 * name. Each click on the output button then runs a whole output, during which closing is barred,
 * and leaves the window open for another. Only done() stores the numbers and the folder, so they
 * are kept when the window closes and not after each output.
 */
#include "handover/ui/FrmSekRenC18.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/ErrorLog.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SystemServices.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "handover/csv/C18Export.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// Lies under the current user's part of the registry, so each login keeps its own numbers.
QString UserInfoKey()
{
    return GetRegistryKey() + QStringLiteral("\\UserInfo");
}

} // namespace

TFrmSEKREN_C18::TFrmSEKREN_C18(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmSEKREN_C18"));
    // The title stays empty until an output puts m_caption there.
    setWindowTitle(QString());
    setWindowIcon(ControlsIcon(QStringLiteral("export")));
    LblJimusyo = new QLabel(QStringLiteral("事務所番号"), this);
    EdtJimusyo = new QLineEdit(this);
    EdtJimusyo->setObjectName(QStringLiteral("EdtJimusyo"));
    LblJimusyo->setBuddy(EdtJimusyo);
    LblUser = new QLabel(QStringLiteral("利用者番号"), this);
    EdtUser = new QLineEdit(this);
    EdtUser->setObjectName(QStringLiteral("EdtUser"));
    LblUser->setBuddy(EdtUser);
    // Room for a number of twenty full-width characters at any font size.
    for (QLineEdit *edit : {EdtJimusyo, EdtUser})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(20, QChar(0x3042))));
    LblProgress = new QLabel(this);
    LblProgress->setObjectName(QStringLiteral("LblProgress"));
    LblProgress->setWordWrap(true);
    LblProgress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    // Shown only while an output runs.
    ProgressBar->hide();
    BtnCSVExp = new QPushButton(QStringLiteral("出　力"), this);
    BtnCSVExp->setObjectName(QStringLiteral("BtnCSVExp"));
    BtnCSVExp->setIcon(ControlsIcon(QStringLiteral("export")));
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setIcon(ControlsIcon(QStringLiteral("exit")));
    connect(BtnCSVExp, &QPushButton::clicked, this, &TFrmSEKREN_C18::BtnCSVExpClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(LblJimusyo, EdtJimusyo);
    form->addRow(LblUser, EdtUser);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCSVExp);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(LblProgress);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    // The window follows the size its layout asks for: it grows for the progress bar or a failure
    // text, shrinks again afterwards, and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget *dialogOwner = owner ? owner : this;
    m_saveDialog =
        std::make_unique<QFileDialog>(dialogOwner, QStringLiteral("積算連携エクスポート"));
    m_saveDialog->setNameFilter(QStringLiteral("数量計算連携ファイル形式 (*.csv *.CSV)"));
    m_saveDialog->setDefaultSuffix(QStringLiteral("CSV"));
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    m_saveDialog->setDirectory(FolderOrMyDocuments(QString()));
}

TFrmSEKREN_C18::~TFrmSEKREN_C18() = default;

// The folder is settled in two steps: the remembered one first, then the one in the open design's
// settings if there is one. The file name comes from the design alone, so without an open design
// none is proposed.
void TFrmSEKREN_C18::Setup(const QString &caption)
{
    m_caption = caption;
    LoadDefaultOptions();
    LoadUserInfo();
    QString folder = GlobalSettings.DefRenIOFolder;
    QString name;
    // The connection is tested first, since TblCTD is only used once there is one.
    if (m_db.Connected() && m_db.TblCTD->IsWorkOpen()) {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TPooledTable<TTblATW> atw(tool, std::nullopt, true);
        if (ReadAttributeRecord(*atw)) {
            TXMLTag settings;
            settings.SetTagText(atw->GetString(atwKojiSansiki));
            TXMLNode *env = settings.FindNode(settings.FindRoot(), {QStringLiteral("%blenv")});
            // The current folder is passed as its own default and so survives when the design
            // names none.
            folder = settings.ReadString(env, QStringLiteral("%sekrenfilepath"), folder);
            name = settings.ReadString(env, QStringLiteral("%sekrenfilename"));
        }
    }
    m_saveDialog->setDirectory(FolderOrMyDocuments(folder));
    if (!name.isEmpty())
        m_saveDialog->selectFile(name);
}

int TFrmSEKREN_C18::ShowModal(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmSEKREN_C18::LoadUserInfo()
{
    TRegistryEx reg(RegRoot::CurrentUser);
    reg.OpenKey(UserInfoKey(), true);
    EdtJimusyo->setText(reg.ReadStringDef(QStringLiteral("EdtJimusyo"), QString()));
    // With no stored user number the login name is proposed, while the office number above starts
    // empty.
    EdtUser->setText(reg.ReadStringDef(QStringLiteral("EdtUser"), GetLoginUserName()));
    reg.CloseKey();
}

// Surrounding blanks are removed only from the stored values; the fields, and the export that
// reads them, keep the text as typed.
void TFrmSEKREN_C18::SaveUserInfo()
{
    TRegistry reg(RegRoot::CurrentUser);
    reg.OpenKey(UserInfoKey(), true);
    reg.WriteString(QStringLiteral("EdtJimusyo"), TrimChars(EdtJimusyo->text(), kBlanks));
    reg.WriteString(QStringLiteral("EdtUser"), TrimChars(EdtUser->text(), kBlanks));
    reg.CloseKey();
}

// Chooses the file, writes it with closing barred, restores the window in the same way for success
// and failure, and only then reports success.
void TFrmSEKREN_C18::BtnCSVExpClick()
{
    QString file;
    // A chooser takes the place of the dialog entirely; an empty name from either ends the output
    // before anything has changed.
    if (FileChooser)
        file = FileChooser(*m_saveDialog);
    else if (m_saveDialog->exec() == QDialog::Accepted && !m_saveDialog->selectedFiles().isEmpty())
        file = m_saveDialog->selectedFiles().constFirst();
    if (file.isEmpty())
        return;
    // Set before the writing, so done() remembers the chosen folder even if the output fails.
    m_file = file;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(m_caption);
    // Makes done() return without closing until the output is over.
    EnableCloseCommand(false);
    // Removes the failure text of an earlier output, which would otherwise stand beside the new
    // progress.
    LblProgress->clear();
    ProgressBar->show();
    // Shows the bar and the cleared text before the writing blocks the event loop, without letting
    // in clicks or keys.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool written = false;
    try {
        // Declared before the job, which holds its address, and so destroyed after it.
        TProgressBarLink bar(ProgressBar);
        TSekRenC18 job(m_db, &bar);
        job.WriteCSVFile(file, EdtJimusyo->text(), EdtUser->text());
        // Reached only if the writing raised nothing; everything after the handler depends on this
        // flag.
        written = true;
    } catch (...) {
        const QString message = CurrentErrorText();
        // The wait cursor is lifted for the message box and set again, so that the single restore
        // below fits both ways through.
        QApplication::restoreOverrideCursor();
        ShowError(message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        LblProgress->setText(
            QStringLiteral("%1は異常終了しました。\r\n\r\n%2").arg(m_caption, message));
    }
    raise();
    activateWindow();
    EnableCloseCommand(true);
    ProgressBar->hide();
    QApplication::restoreOverrideCursor();
    // After a failure the text stays in the label and the window is ready for another try.
    if (!written)
        return;
    Messages().Show(MsgKind::Information, QStringLiteral("情報"),
                    QStringLiteral("CSVファイルを出力しました。"), MsgButtons::Ok, MsgAnswer::Ok);
    // The file is written; a folder that cannot be shown is said as such.
    const QString folder = QFileInfo(file).absolutePath();
    if (!OpenDocument(folder))
        ShowWarning(QStringLiteral("フォルダ「%1」を開けませんでした。").arg(folder));
}

void TFrmSEKREN_C18::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next field instead of pressing a button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (focusWidget() == EdtJimusyo || focusWidget() == EdtUser)) {
        // A dialog answers Enter in a line edit by clicking its default button; returning here
        // keeps Enter in the first field from starting an output.
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

// The numbers and options are saved at every permitted close, even with no output made; the folder
// changes only if a file was chosen.
void TFrmSEKREN_C18::done(int result)
{
    if (!CloseCommandEnabled())
        return;
    if (!m_file.isEmpty())
        GlobalSettings.DefRenIOFolder = QFileInfo(m_file).absolutePath();
    SaveDefaultOptions();
    SaveUserInfo();
    TFormEx::done(result);
}

int RunSekRenC18Export(TDbZQ &db, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser)
{
    TFrmSEKREN_C18 form(db, owner);
    form.FileChooser = chooser;
    form.Setup(QStringLiteral("積算連携エクスポート"));
    // Tells how the window was closed, not whether a file was written: an output never ends the
    // window itself.
    return form.ShowModal(owner);
}

} // namespace zq
