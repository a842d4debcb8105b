#pragma once
// The small window that reads a design file into the database or writes the open work into one:
// what it is doing, one progress bar, no cancel, and the result to confirm. And the question
// older designs with unit-quantity sheets ask.
#include "foundation/ui/FormEx.h"
#include "mainwindow/DesignFileIO.h"

#include <QFileDialog>
#include <QTimer>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zq {

class TDbZQ;

// 0 reads into a new work (or, under the data-import caption, into the reference work), 1 writes,
// 2 reads the attribute, tree and sheet tables into the section work.
enum class TFrmIOMode { Read = 0, Write = 1, ReadSection = 2 };

class TFrmIODlg : public TFormEx
{
public:
    explicit TFrmIODlg(QWidget *owner = nullptr);
    // ShowCancel false hides the cancel button.
    void Setup(bool showCancel);
    int Execute() { return exec(); }
    bool AsPriceSheets() const;

    QRadioButton *rdoSelTypCU = nullptr;
    QRadioButton *rdoSelTypCP = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnNo = nullptr;

protected:
    void accept() override;
};

class TFrmIO : public TFormEx, public IDesignFileHost
{
public:
    TFrmIO(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmIO() override;

    void Setup(IDesignTreeView *tree, TFrmIOMode mode, bool autoClose, const QString &caption);
    bool IsSideWorkRead() const;
    // The dialogs the caller runs to choose the file; each starts in the remembered folder.
    QFileDialog &OpenDialog() { return *m_openDialog; }
    QFileDialog &SaveDialog() { return *m_saveDialog; }
    // Runs the read or write on File in the modal window: 1 done, 2 ended quietly, else the
    // result of the confirm button after a failure. Registrar: the registration form's import
    // action, for reads into a new work.
    int Execute(const QString &file, IDesignImportRegistrar *registrar = nullptr);

    // IDesignFileHost
    void SetProgressMaximum(int maximum) override;
    void ProgressStep() override;
    IDesignTreeView &TreeView() override { return *m_tree; }
    std::optional<bool> AskUnitSheetsAsPriceSheets() override;

    QLabel *LblInfo = nullptr;
    QLabel *LblWait = nullptr;
    QGroupBox *ExecIO = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QGroupBox *EndIO = nullptr;
    QLabel *MsgInfo = nullptr;
    QPushButton *BtnCheck = nullptr;
    QTimer ExitTimer;

protected:
    void showEvent(QShowEvent *event) override;

public:
    // Remembers the folder of the file used for the next run.
    void done(int result) override;

private:
    void Run();
    void ProposeSaveFile();

    TDbZQ &m_db;
    IDesignTreeView *m_tree = nullptr;
    TFrmIOMode m_mode = TFrmIOMode::Read;
    bool m_autoClose = true;
    QString m_caption;
    QString m_file;
    IDesignImportRegistrar *m_registrar = nullptr;
    int m_result = 2;
    int m_checkResult = 1;
    bool m_started = false;
    std::unique_ptr<QFileDialog> m_openDialog;
    std::unique_ptr<QFileDialog> m_saveDialog;
};

} // namespace zq
