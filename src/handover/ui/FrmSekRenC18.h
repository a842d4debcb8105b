#pragma once
// The CSV hand-over window: the office and user numbers, and 出　力, which asks for the file and
// writes it. The window stays open after an output, with the failure text of the last one.
#include "foundation/ui/FormEx.h"

#include <QFileDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zq {

class TDbZQ;

class TFrmSEKREN_C18 : public TFormEx
{
public:
    explicit TFrmSEKREN_C18(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSEKREN_C18() override;

    // The mode caption; the numbers last used and the folder and name of the design's last
    // hand-over file.
    void Setup(const QString &caption);
    int ShowModal(QWidget *owner);
    QFileDialog &SaveDialog() { return *m_saveDialog; }
    // Runs the save dialog when the output starts (tests script it); empty: cancelled.
    std::function<QString(QFileDialog &)> FileChooser;

    void LoadUserInfo();
    void SaveUserInfo();
    // The output: the save dialog, then the file written.
    void BtnCSVExpClick();

    QLabel *LblJimusyo = nullptr;
    QLineEdit *EdtJimusyo = nullptr;
    QLabel *LblUser = nullptr;
    QLineEdit *EdtUser = nullptr;
    QLabel *LblProgress = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *BtnCSVExp = nullptr;
    QPushButton *BtnClose = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TDbZQ &m_db;
    QString m_caption;
    QString m_file; // the file of the last output
    std::unique_ptr<QFileDialog> m_saveDialog;
};

// File > 積算連携エクスポート of the CSV variant.
int RunSekRenC18Export(TDbZQ &db, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser = {});

} // namespace zq
