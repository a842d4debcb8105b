#pragma once
// The version dialog: program and database versions, the product texts and pictures of the
// resource file, and the support link.
#include "foundation/ui/FormEx.h"

class QLabel;
class QPushButton;

namespace zq {

class TPanelURL;

class TFrmVersion : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmVersion(QWidget *owner = nullptr);

    // Fills the dialog from the program's information and the resource file.
    void LoadInfo();
    // Centred over Owner, modal.
    int Execute(QWidget *owner);

    QLabel *LblDescription = nullptr;
    QLabel *ImgLogo = nullptr;
    QLabel *LblVersion = nullptr;
    QLabel *LblCVersion = nullptr;
    QLabel *LblDBVer = nullptr;
    QLabel *LblCDBVer = nullptr;
    QLabel *LblCDBDate = nullptr;
    QLabel *LblCopyright = nullptr;
    QLabel *LblSupport = nullptr;
    TPanelURL *URL_Click = nullptr;
    QLabel *ImgIcon = nullptr;
    QPushButton *OKButton = nullptr;
};

} // namespace zq
