/*
 * Imports or exports the master file through TTanImp, in a direction set by the caption held in
 * m_mode. SetMode must come first, because FileDialog and RunJob both follow that caption.
 * ChooseFile then stores the path that RunJob reads, and done keeps its folder for the next
 * SetMode.
 */
#include "revisions/ui/FrmTANIMP.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "database/DbZQ.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "revisions/TanImp.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zq {

TFrmTANIMP::TFrmTANIMP(TDbZQ &db, QWidget *owner)
    : TFrmSekRen(db, QStringLiteral("FrmTANIMP"), owner)
{
    SetMode(kTanImportCaption);
}

void TFrmTANIMP::SetMode(const QString &mode)
{
    m_mode = mode;
    Setup(mode);
    setWindowIcon(ControlsIcon(Importing() ? QStringLiteral("import") : QStringLiteral("export")));
    const QString folder = FolderOrMyDocuments(GlobalSettings.DefEtcIOFolder);
    for (auto [dialog, title] : {std::pair(&OpenDialog(), kTanImportCaption),
                                 std::pair(&SaveDialog(), kTanExportCaption)}) {
        dialog->setWindowTitle(title);
        dialog->setNameFilter(QStringLiteral("単位数量検索マスタ追加データ (*.zqt *.ZQT)"));
        dialog->setDefaultSuffix(QStringLiteral("ZQT"));
        dialog->setDirectory(folder);
    }
}

bool TFrmTANIMP::ChooseFile(const std::function<QString(QFileDialog &)> &chooser)
{
    QFileDialog &dialog = FileDialog();
    QString file;
    if (chooser)
        file = chooser(dialog);
    else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        file = dialog.selectedFiles().constFirst();
    // A cancelled dialog stores an empty name, which also drops an earlier choice and lets done
    // leave the remembered folder as it was.
    SetFileName(file);
    return !file.isEmpty();
}

void TFrmTANIMP::done(int result)
{
    const QString file = FileName();
    if (!file.isEmpty())
        GlobalSettings.DefEtcIOFolder = QFileInfo(file).absolutePath();
    SaveDefaultOptions();
    // The hand-over folder is not this file's folder: the base class must not take it.
    SetFileName(QString());
    TFrmSekRen::done(result);
    // The name is put back so that FileName still answers after the window has closed.
    SetFileName(file);
}

void TFrmTANIMP::RunJob(IProgressBar &bar)
{
    TTanImp transfer(m_db);
    transfer.Progress = [&bar](qint64 position, qint64 maximum) {
        // An empty transfer reports 0 of 0, and the range is held at 1 or more. User input stays
        // queued below, so a click cannot re-enter the running job.
        bar.SetMaximum(int(std::max<qint64>(1, maximum)));
        bar.SetPosition(int(std::min(position, maximum)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (Importing())
        transfer.ImportMaster(FileName());
    else
        transfer.ExportMaster(FileName());
}

} // namespace zq
