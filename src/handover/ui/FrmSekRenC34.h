#pragma once
// The small window that runs a C34 hand-over: it owns the file dialogs, remembers the hand-over
// folder, runs the job once when first shown (the window cannot be closed meanwhile) and shows
// how it ended, with one button whose result tells the caller.
#include "foundation/ui/FormEx.h"
#include "handover/xml/C34Document.h"

#include <QFileDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zq {

class TDbZQ;

inline const QString kSekRenImportCaption = QStringLiteral("積算連携インポート");
inline const QString kSekRenExportCaption = QStringLiteral("積算連携エクスポート");

class TFrmSEKREN_C34 : public TFormEx
{
public:
    // The results of ShowModal: the job ended normally, it failed, or the window was closed.
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;
    static constexpr int kResultAbort = 3;

    TFrmSEKREN_C34(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSEKREN_C34() override;

    // The mode by its caption; the dialogs start in the remembered folder (for an export, the
    // one the open design was last handed over to, with its file name).
    void Setup(const QString &modeCaption);
    QFileDialog &OpenDialog() { return *m_openDialog; }
    QFileDialog &SaveDialog() { return *m_saveDialog; }
    // The file the job works on (the one chosen in the dialog of the mode).
    void SetFileName(const QString &fileName) { m_file = fileName; }
    const QString &FileName() const { return m_file; }
    int ShowModal(QWidget *owner);

    // An import into a new design makes it one of the water-supply installation.
    void SetWaterworks(bool on) { m_waterworks = on; }

    void LoadPremiumRates();
    const TPremiumRates &PremiumRates() const { return m_rates; }

    QLabel *LblProgress = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *BtnCheck = nullptr;

    // Remembers the chosen file's folder as the hand-over folder.
    void done(int result) override;
    // Escape and the close box: the cancel result, and nothing while the job runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Run();
    void ShowText(const QString &text);
    void ProposeExportFile();

    TDbZQ &m_db;
    QString m_caption;
    QString m_file;
    bool m_firstActivation = true;
    int m_checkResult = kResultAbort;
    bool m_waterworks = false;
    TPremiumRates m_rates;
    std::unique_ptr<QFileDialog> m_openDialog;
    std::unique_ptr<QFileDialog> m_saveDialog;
};

// File > 積算連携エクスポート of variant C34: the save dialog (run through Chooser when given),
// then the hand-over window; its result, or kResultCancel when no file was chosen.
int RunSekRenC34Export(TDbZQ &db, QWidget *owner,
                       const std::function<QString(QFileDialog &)> &chooser = {});
// File > 積算連携インポート of variant C34: the open dialog, then the hand-over window.
int RunSekRenC34Import(TDbZQ &db, QWidget *owner, bool waterworks,
                       const std::function<QString(QFileDialog &)> &chooser = {});

} // namespace zq
