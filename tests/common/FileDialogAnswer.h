#pragma once
// Answers a shown file dialog the way a person does.
#include <QFileDialog>
#include <QLineEdit>
#include <QString>

namespace zqtest {

// Puts path into the dialog's file-name field. selectFile alone leaves that field as it is
// while the field has the keyboard focus, which a shown dialog takes at a moment of its own, so
// the dialog would then accept nothing.
inline void ChooseFile(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path); // opens the path's folder
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        field->setText(path);
}

} // namespace zqtest
