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

    // Starts the check; the window is filled when it has ended, then Finished runs.
    void Start(bool force, std::function<void(bool listed)> finished) override;
    // Centres over the owner, beeps and shows the window modally, returning at once.
    void ShowModalOver(QWidget *owner) override;
    TNewsCheck &NewsCheck() { return m_check; }

    QLabel *LblTitle;
    QPlainTextEdit *MsgList;
    QComboBox *CmbChkVer;
    QPushButton *BtnClose;
    QPushButton *BtnGoHP;
    QStatusBar *StatusBar;

private:
    void Fill();
    void BtnCloseClick();
    void BtnGoHPClick();
    void RecordRead();

    TNewsCheck m_check;
};

} // namespace zq
