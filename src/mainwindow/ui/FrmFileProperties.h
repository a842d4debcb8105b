/*
 * Declares a modal window that the constructor builds and Setup loads from one file path.
 */
#pragma once
// The properties of the current design file, shown only.
#include "foundation/ui/FormEx.h"
#include "mainwindow/FileProperties.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zq {

class TFrmFileProperties : public TFormEx
{
public:
    explicit TFrmFileProperties(QWidget *owner = nullptr);
    void Setup(const QString &path);
    int ShowModalOver(QWidget *owner);

    // The constructor sets these pointers; the widgets belong to the window's object tree, which
    // deletes them, so a caller may read or change them but not delete them.
    QLineEdit *EdtFileName = nullptr;
    QPlainTextEdit *EdtFilePath = nullptr;
    QLabel *LblFileType = nullptr;
    QLabel *LblProgram = nullptr;
    QLabel *LblSize = nullptr;
    QLabel *LblSizeOnDisk = nullptr;
    QLabel *LblCreated = nullptr;
    QLabel *LblModified = nullptr;
    QLabel *LblAccessed = nullptr;
    QCheckBox *ChkReadOnly = nullptr;
    QCheckBox *ChkHidden = nullptr;
    QCheckBox *ChkArchive = nullptr;
    QCheckBox *ChkSystem = nullptr;
};

} // namespace zq
