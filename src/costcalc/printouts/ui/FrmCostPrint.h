#pragma once
// The frame of the cost print dialogs "帳票印刷": the kinds' check boxes with the all box, the
// dialog's option groups, the print command through the dialog's own preview form, the Excel
// command into one book file, the progress inside the dialog with its abort button, and the
// closing messages. The kinds, the collection and the writers are the frame model's.
#include "foundation/ui/FormEx.h"
#include "output/ExcelPresence.h"
#include "output/PrnPages.h"

#include <QGroupBox>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zq {
class TDbZQ;
class TFrmPrn;
class TVstDisp;
class TZQXlsCtrl;
} // namespace zq

namespace zq::costsheet {
class TSethubiSheet;
}

namespace zq::printouts {

class TCostPrintFrame;
struct TOwnName;

// A titled row of radio buttons, the first checked.
class TRadioGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroupBox(const QString &title, const QStringList &items, QWidget *parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    std::vector<QRadioButton *> Buttons;
};

// The Excel file a user chose: its path and the Excel version of its type.
struct TExcelChoice
{
    QString FileName;
    int Version = 2007;
};

class TFrmCostPrint : public TFormEx
{
    Q_OBJECT
public:
    // AllBox: the kinds have the all box "出力する帳票の種類", else that text as a label.
    TFrmCostPrint(std::unique_ptr<TCostPrintFrame> frame, const QString &objectName, bool allBox,
                  QWidget *owner = nullptr);
    ~TFrmCostPrint() override;

    // The design's tree view and the cost build-up sheet the dialog was opened from (none: the
    // collection opens one of its own).
    void Setup(TVstDisp *view, costsheet::TSethubiSheet *sheet);
    // Placed as stored, else centred over Sheet; modal.
    int Execute(QWidget *sheet);

    TCostPrintFrame &Frame() const { return *m_owned; }

    QWidget *PnlPrnType;
    QCheckBox *ChkAll = nullptr;
    std::vector<QCheckBox *> ChkKinds;
    QWidget *PnlOptions;
    QPushButton *BtnExcel;
    QPushButton *BtnPrint;
    QPushButton *BtnCancel;
    QPushButton *BtnAbort;
    QGroupBox *DspPrinting;
    QLabel *LblListName;
    QProgressBar *ProgressBar;

    // The save dialog of the Excel command (tests answer it); none: cancelled.
    std::function<std::optional<TExcelChoice>(const QString &fileName)> AskExcelFile;
    // Opens the written book in the desktop's spreadsheet program.
    std::function<void(const QString &fileName)> OpenBook = [](const QString &file) {
        OpenExcelFile(file);
    };

    void BtnPrintClick();
    void BtnExcelClick();
    void BtnAbortClick();

protected:
    // The dialog's own names of the kinds, from the options.
    virtual std::vector<TOwnName> OwnNames() const = 0;
    // The choices of the option groups into the frame's job, before a command.
    virtual void ReadChoices() {}
    // Adds an option group to the options panel; it takes part in the idle and output states.
    void AddOption(QWidget *control);
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void KindClicked();
    void AllClicked();
    void UpdateButtons();
    void SetOutputState(bool output);
    // The work's project name, the options and the choices into the frame's job.
    QString PrepareJob();
    int Collect(TZQXlsCtrl &ctrl);
    // One command's job: the controller on the dialog's bar, the output state, the collection,
    // then Output when it found items. The number of kinds with items; none after an error,
    // which is shown.
    std::optional<int> RunJob(const std::function<void(TZQXlsCtrl &)> &output);
    void StartSteps(TZQXlsCtrl &ctrl, int count);
    void PrintRun(TZQXlsCtrl &ctrl, const QString &documentName);
    TFrmPrn &Preview();

    std::unique_ptr<TCostPrintFrame> m_owned;
    TCostPrintFrame &m_frame;
    std::vector<QWidget *> m_options;
    std::unique_ptr<TFrmPrn> m_preview;
    TCostPrintScope m_scope;
};

} // namespace zq::printouts
