/*
 * Lets the user pick an input-data list and converts it into a new work while a wait window is
 * shown. The dialog opens in the folder remembered in the global settings, and that folder is
 * updated once a file has been chosen, whatever the outcome of the conversion.
 */
#include "casedata/ui/EstimateOpen.h"

#include "casedata/DesignFromEstimate.h"
#include "controls/ui/FrmWait.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>

namespace zq {

std::unique_ptr<QFileDialog> EstimateFileDialog(QWidget *owner)
{
    auto dialog = std::make_unique<QFileDialog>(
        owner, QStringLiteral("積算情報参考資料を指定してください。"));
    dialog->setNameFilter(QStringLiteral("入力データリスト (*.xls *.xlsx)"));
    dialog->setDefaultSuffix(QStringLiteral("xlsx"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    LoadDefaultOptions();
    dialog->setDirectory(FolderOrMyDocuments(GlobalSettings.DefRenIOFolder));
    return dialog;
}

bool OpenEstimateAsDesign(TDbZQ &db, QWidget *owner,
                          const std::function<QString(QFileDialog &)> &chooser)
{
    const std::unique_ptr<QFileDialog> dialog = EstimateFileDialog(owner);
    QString file;
    if (chooser)
        file = chooser(*dialog);
    else if (dialog->exec() == QDialog::Accepted)
        file = dialog->selectedFiles().value(0);
    // A cancelled dialog ends here, before the cursor, the wait window or the remembered folder is
    // touched.
    if (file.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmWait wait(owner);
    // Runs on return and on an exception alike, so a failed conversion still restores the cursor
    // and stores the folder. It is declared after the wait window and therefore runs while that
    // window still exists.
    const auto done = qScopeGuard([&] {
        wait.hide();
        QApplication::restoreOverrideCursor();
        GlobalSettings.DefRenIOFolder = QFileInfo(file).absolutePath();
        SaveDefaultOptions();
    });
    wait.setWindowTitle(QStringLiteral("積算情報参考資料を変換しています"));
    wait.LblMessage()->setText(QStringLiteral("[%1]").arg(QFileInfo(file).fileName()));
    wait.ShowWait(owner);
    // Gives the wait window a chance to paint before the long call; user input is held back so no
    // other command can start.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return ConvertEstimateToWork(db, file);
}

} // namespace zq
