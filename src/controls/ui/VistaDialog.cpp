/*
 * Wraps QFileDialog behind plain fields: the caller fills them in, calls Execute and reads the
 * answer from the same fields. Run does the work for the derived dialogs, which pick the modes,
 * and leaves FileName, Files and FilterIndex alone when the user cancels. The folder dialog
 * borrows Run with changed fields and stores the chosen folder joined to a placeholder name, which
 * Directory takes apart again.
 */
#include "VistaDialog.h"

#include "foundation/ZQResource.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zq {

TVistaStyleDialog::TVistaStyleDialog(QWidget *owner)
    : m_owner(owner)
{
}

QStringList TVistaStyleDialog::NameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Walks in pairs; a last description without patterns is dropped. "Text (*.txt)|*.txt;*.log"
    // becomes "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        // A description that already names its patterns keeps them once.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        out << QStringLiteral("%1 (%2)").arg(description, patterns.simplified());
    }
    return out;
}

bool TVistaStyleDialog::Run(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(m_owner);
    m_dialog = &dialog;
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex 2 picks filters[1]; values below 1 or past the end pick the first.
        dialog.selectNameFilter(filters.value(std::max(0, FilterIndex - 1), filters.first()));
    }
    if (!DefaultExt.isEmpty()) {
        dialog.setDefaultSuffix(DefaultExt);
        // The extension a bare name gets follows the file type the person picks.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
                // "Images (*.png *.jpg)" gives png; "*.*" does not match and leaves the suffix as
                // it was.
                static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
                const QRegularExpressionMatch m = pattern.match(filter);
                if (m.hasMatch())
                    dialog.setDefaultSuffix(m.captured(1));
            });
    }
    const QFileInfo current(FileName);
    QString dir = InitialDir;
    if (dir.isEmpty() && !FileName.isEmpty() && current.isAbsolute())
        dir = current.absolutePath();
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    if (!FileName.isEmpty())
        dialog.selectFile(current.fileName());
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Cleared here because the dialog object outlives its showing until this function returns.
    m_dialog = nullptr;
    if (!ok)
        return false;
    Files = dialog.selectedFiles();
    FileName = Files.value(0);
    // Without filters indexOf gives -1, so FilterIndex becomes 0, which the next Run treats like
    // 1.
    FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

bool TVistaOpenDialog::Execute()
{
    return Run(QFileDialog::AcceptOpen,
               AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

bool TVistaSaveDialog::Execute()
{
    return Run(QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

TVistaFolderDialog::TVistaFolderDialog(QWidget *owner)
    : TVistaStyleDialog(owner)
{
    Title = QStringLiteral("フォルダの選択");
    FileName = QStringLiteral("フォルダを選択してください");
    Filter = QStringLiteral("*.*|*.*");
}

bool TVistaFolderDialog::Execute()
{
    // Kept aside because Run puts the picked folder into FileName.
    const QString placeholder = QFileInfo(FileName).fileName();
    const QString before = FileName;
    const QString initial = InitialDir;
    // Only a name with a folder part sets the start folder; a bare one would resolve to the
    // current directory.
    if (InitialDir.isEmpty() && before.contains(QLatin1Char('/')))
        InitialDir = QFileInfo(before).absolutePath();
    // Emptied so that Run neither preselects the placeholder nor sets name filters.
    FileName.clear();
    Filter.clear();
    const bool ok = Run(QFileDialog::AcceptOpen, QFileDialog::Directory);
    InitialDir = initial;
    Filter = QStringLiteral("*.*|*.*");
    // The chosen folder with the placeholder name, so that its folder part is the answer.
    FileName = ok ? QDir(FileName).filePath(placeholder) : before;
    return ok;
}

QString TVistaFolderDialog::Directory() const
{
    const QFileInfo info(FileName);
    // For a bare name absolutePath would answer with the current directory, so it counts as no
    // folder.
    const QString folder = FileName.contains(QLatin1Char('/')) ? info.absolutePath() : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QFileInfo(ProgramFilePath()).absolutePath();
}

} // namespace zq
