#pragma once
// The small window that runs one XML hand-over job: it owns the file dialogs, remembers the
// hand-over folder, runs the job once when first shown (the window cannot be closed meanwhile)
// and shows how it ended, with one button whose result tells the caller. The variants give the
// job.
#include "foundation/ui/FormEx.h"

#include <QFileDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zq {

class IProgressBar;
class TDbZQ;

inline const QString kSekRenImportCaption = QStringLiteral("積算連携インポート");
inline const QString kSekRenExportCaption = QStringLiteral("積算連携エクスポート");

class TFrmSekRen : public TFormEx
{
public:
    // The results of ShowModal: the job ended normally, it failed, or the window was closed.
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;
    static constexpr int kResultAbort = 3;

    TFrmSekRen(TDbZQ &db, const QString &name, QWidget *owner);
    ~TFrmSekRen() override;

    // The mode by its caption; the dialogs start in the remembered folder (for an export, the
    // one the open design was last handed over to, with its file name).
    void Setup(const QString &modeCaption);
    bool Exporting() const { return m_caption == kSekRenExportCaption; }
    QFileDialog &OpenDialog() { return *m_openDialog; }
    QFileDialog &SaveDialog() { return *m_saveDialog; }
    // The file the job works on: the one chosen in the dialog of the mode, or one the caller
    // names without a dialog.
    void SetFileName(const QString &fileName) { m_file = fileName; }
    const QString &FileName() const { return m_file; }
    int ShowModal(QWidget *owner);
    // The job ran and ended normally (whichever way the window was left afterwards).
    bool JobEndedNormally() const { return !m_firstActivation && m_checkResult == kResultOk; }

    QLabel *LblProgress = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *BtnCheck = nullptr;

    // Remembers the chosen file's folder as the hand-over folder.
    void done(int result) override;
    // Escape and the close box: the cancel result, and nothing while the job runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // The job of the mode on FileName(); raises what made it fail.
    virtual void RunJob(IProgressBar &bar) = 0;
    TDbZQ &m_db;

private:
    void Run();
    void ShowText(const QString &text);
    void ProposeExportFile();

    QString m_caption;
    QString m_file;
    bool m_firstActivation = true;
    int m_checkResult = kResultAbort;
    std::unique_ptr<QFileDialog> m_openDialog;
    std::unique_ptr<QFileDialog> m_saveDialog;
};

// The file dialog of the form's mode (run through Chooser when given), then the form; its
// result (kResultOk after a job that ended normally, also when the window was left by Escape or
// its close box), or kResultCancel when no file was chosen.
int RunSekRenForm(TFrmSekRen &form, QWidget *owner,
                  const std::function<QString(QFileDialog &)> &chooser);

} // namespace zq
