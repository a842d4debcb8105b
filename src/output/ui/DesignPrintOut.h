#pragma once
// The output side of the sheet editors: the controller of one print, preview, Excel export or
// page count with its progress window and Excel save dialog, and the print-out every editor
// derives its own from, which writes the sheet through the controller and prints or previews
// the print book in its preview form.
#include "output/ExcelPresence.h"
#include "output/PrintOut.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/ui/DesignOutput.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace zq {

class TFrmPrn;
class TFrmProgress;
class TVistaStyleDialog;

// The progress window "処理中" of a job, abortable.
class TXlsProgressForm : public IXlsProgress
{
public:
    explicit TXlsProgressForm(QWidget *owner);
    ~TXlsProgressForm() override;
    TFrmProgress &Form() const { return *m_form; }

    void Show() override;
    void Close() override;
    void SetStepMode(bool on) override;
    void SetStepMin(int value) override;
    void SetStepMax(int value) override;
    void SetStepPosition(int value) override;
    int GetStepPosition() const override;
    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetPosition(int value) override;
    int GetPosition() const override;
    bool Aborted() const override;

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<TFrmProgress> m_form;
};

// Sets a file dialog up with the rows of the Excel file-type table that Codes choose (only
// Extension's row when given), choosing entry FilterIndex (0-based).
void SetupExcelDialog(TVistaStyleDialog *dialog, unsigned codes, const QString &extension,
                      int filterIndex);
// The table row of the entry chosen in the dialog; the default row when none matches.
const TExcelFilter &ExcelFilterOfDialog(const TVistaStyleDialog *dialog);

// CheckExcel, with its message shown as a warning when no spreadsheet program is there.
int CheckExcelShown();

class TXlsCtrlJob : public IXlsCtrl
{
public:
    // Raises EPrinter without a default printer.
    explicit TXlsCtrlJob(QWidget *owner);
    ~TXlsCtrlJob() override;

    TZQXlsCtrl *Ctrl() override { return m_ctrl.get(); }
    TFrmProgress &ProgressForm() const { return m_progress->Form(); }

    void SetProgressSteps(int first, int last) override;
    void ShowProgress(QWidget *over) override;
    void CloseProgress() override;
    int CreateBook(int backEnd, const QString &name) override;
    void CloseBook(int backEnd, const QString &name, bool save) override;
    void AddEntry(const TExportEntry &entry) override;
    TAXType *FindEntry(int32_t kind, int32_t number) override;
    TXlsBook &OpenEntryBook(int backEnd, TAXType &entry) override;
    TPageCount PrintPageCount() override;
    std::optional<TExcelTarget> ExecuteExportDialog(const QString &bookName) override;
    QString ValueCellsMessage() const override;

private:
    QPointer<QWidget> m_owner;
    TXlsProgressForm *m_progress; // owned by the controller
    std::unique_ptr<TZQXlsCtrl> m_ctrl;
};

// The controller of a window's book job; nullptr, with the message shown, on a machine
// without a default printer.
std::unique_ptr<TXlsCtrlJob> NewXlsCtrlJob(QWidget *window);
// Runs Write with the job's progress window over Window, the window disabled and the wait
// cursor on; then closes the job and shows the error Write raised, or opens the written File
// through Open (the desktop's spreadsheet program when empty) unless the job was aborted.
void RunBookJob(std::unique_ptr<TXlsCtrlJob> job, QWidget *window, const QString &file,
                const std::function<void(TZQXlsCtrl &ctrl)> &write,
                const std::function<void(const QString &file)> &open);

// The print-out of a sheet editor; an editor's own print-out derives from it and adds the page
// header of its sheet kind.
class TDesignPrintOut : public TPrintOut, public IPrintOut
{
public:
    explicit TDesignPrintOut(QWidget *designForm);
    ~TDesignPrintOut() override;

    using TPrintOut::Setup;
    std::unique_ptr<IXlsCtrl> CreateXlsCtrl(QWidget *owner) override;
    void Setup(const TLsObj &sheet, TZQXlsCtrl *ctrl, TDesignGrid *work,
               TDesignGrid *foot) override;
    void OutputBook(TXlsBook &book, TAXType &entry) override;
    void WriteBooks(int flags) override;
    bool ExecutePrintDialog(int options, TPrnStartInfo &start) override;
    void ShowOutput(int kind, const TPrnStartInfo &start) override;

    // The preview form, made when first needed.
    TFrmPrn &PreviewForm();

protected:
    // The name of the printed document (the PDF printer proposes it as the file name).
    virtual QString DocumentName() const { return Header().LsNam; }

private:
    QPointer<QWidget> m_designForm;
    std::unique_ptr<TFrmPrn> m_preview;
};

} // namespace zq
