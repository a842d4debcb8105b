#pragma once
// The dialog "オブジェクトの挿入": a file whose content becomes a drawing, a picture when it is
// one, else kept as an object whose document opens in the desktop's program. Programs and
// scripts are refused: an object is opened, never run.
#include "foundation/ui/FormEx.h"

class QLineEdit;
class QPushButton;

namespace zq::calcsheets {

class TFrmInsertObject : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmInsertObject(QWidget *owner = nullptr);

    QLineEdit *EdtFileName = nullptr;
    QPushButton *BtnBrowse = nullptr, *BtnOK = nullptr, *BtnCancel = nullptr;

    // The chosen file once OK closed the dialog.
    QString FileName() const;
    void BtnOKClick();
    void BtnBrowseClick();
};

// Why a file cannot become an object; empty when it can.
QString ObjectFileProblem(const QString &fileName);
// Shows the dialog over Owner: the chosen file, empty when cancelled.
QString ChooseObjectFile(QWidget *owner);

} // namespace zq::calcsheets
