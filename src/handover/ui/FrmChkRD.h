#pragma once
// 連携データ検査: the checks before a hand-over run once on request; the log shows what they
// found and 結果参照 opens it as a text file in the desktop's viewer.
#include "foundation/ui/FormEx.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace zq {

class TDbZQ;

class TFrmChkRD : public TFormEx
{
public:
    explicit TFrmChkRD(TDbZQ &db, QWidget *owner = nullptr);

    int ShowModal(QWidget *owner);
    // 1 ready, 2 running, 3 finished.
    void SetRunState(int state);
    // Asks, then runs the checks once.
    void BtnChkClick();
    // Writes the log to "RenLog.txt" in the user's data folder and opens it.
    void BtnLogClick();
    void BtnCalDatStQtYMDClick();
    // The path the log is written to.
    static QString LogFilePath();

    QLabel *LblInfo = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPlainTextEdit *ChkLog = nullptr;
    QLineEdit *DspDatStQtYMD = nullptr;
    QLineEdit *InpDatStQtYMD = nullptr;
    QPushButton *BtnCalDatStQtYMD = nullptr;
    QPushButton *BtnChk = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnLog = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDbZQ &m_db;
    int m_okResult = QDialog::Accepted;
};

// Tools > 連携データ検査: the window over Owner; true when the checks ran through.
bool RunChkRD(TDbZQ &db, QWidget *owner);

} // namespace zq
