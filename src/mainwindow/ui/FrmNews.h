#pragma once
// The news window "お知らせ情報": runs one news check, lists what it found and records what the
// user has read when it is closed.
#include "foundation/ui/FormEx.h"
#include "mainwindow/News.h"
#include "mainwindow/ui/FrmMain.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace zq {

class TFrmNOTIFY : public TFormEx, public INewsNotice
{
    Q_OBJECT
public:
    explicit TFrmNOTIFY(QWidget *owner, TNewsSource source = TNewsSource::FromInstallation(),
                        QString iniFileName = QString());

    // Runs the check and fills the window; true when news or a version notice were listed.
    bool Check(bool force) override;
    // Centres over the owner, beeps and shows the window modally.
    void ShowModalOver(QWidget *owner) override;
    TNewsCheck &NewsCheck() { return m_check; }

    QLabel *LblTitle;
    QPlainTextEdit *MsgList;
    QComboBox *CmbChkVer;
    QPushButton *BtnClose;
    QPushButton *BtnGoHP;
    QStatusBar *StatusBar;

private:
    void BtnCloseClick();
    void BtnGoHPClick();
    void RecordRead();

    TNewsCheck m_check;
};

} // namespace zq
