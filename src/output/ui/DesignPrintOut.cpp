/*
 * Joins the output controller to its windows. TXlsCtrlJob creates the TZQXlsCtrl, hands it a
 * progress window and keeps a plain pointer to that window. RunBookJob takes such a job over, lets
 * its caller write through the controller, and destroys the job before it reports an error or
 * opens the file. TDesignPrintOut leaves the writing to TPrintOut and sends the resulting print
 * book to one preview form, which also supplies the print dialog. Whatever is borrowed from a
 * controller must not be used after its job is gone.
 */
#include "output/ui/DesignPrintOut.h"

#include "controls/ui/FrmProgress.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/MessageService.h"
#include "output/ExcelPresence.h"
#include "output/ui/FrmPrn.h"
#include "output/ui/PrnDialog.h"
#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

namespace zq {

// ---- progress window

TXlsProgressForm::TXlsProgressForm(QWidget *owner)
    : m_owner(owner)
    // Without a parent: the job disables its editor, which would disable the window too.
    , m_form(std::make_unique<TFrmProgress>())
{
    m_form->SetAbortable(true);
    m_form->SetLocked(false);
}

TXlsProgressForm::~TXlsProgressForm() = default;

void TXlsProgressForm::Show()
{
    m_form->ShowProgress(m_owner);
}

void TXlsProgressForm::Close()
{
    m_form->hide();
}

void TXlsProgressForm::SetStepMode(bool on)
{
    m_form->SetStepMode(on);
}

void TXlsProgressForm::SetStepMin(int value)
{
    m_form->SetStepMin(value);
}

void TXlsProgressForm::SetStepMax(int value)
{
    m_form->SetStepMax(value);
}

void TXlsProgressForm::SetStepPosition(int value)
{
    m_form->SetStepPosition(value);
}

int TXlsProgressForm::GetStepPosition() const
{
    return m_form->GetStepPosition();
}

void TXlsProgressForm::SetMin(int value)
{
    m_form->SetMin(value);
}

void TXlsProgressForm::SetMax(int value)
{
    m_form->SetMax(value);
}

void TXlsProgressForm::SetPosition(int value)
{
    m_form->SetPosition(value);
}

int TXlsProgressForm::GetPosition() const
{
    return m_form->GetPosition();
}

bool TXlsProgressForm::Aborted() const
{
    return m_form->Aborted();
}

// ---- Excel dialogs

void SetupExcelDialog(TVistaStyleDialog *dialog, unsigned codes, const QString &extension,
                      int filterIndex)
{
    if (!dialog)
        return;
    const TExcelDialogSetup setup = ExcelDialogSetup(codes, extension, filterIndex);
    dialog->Filter = setup.Filter;
    // The dialog counts its entries from 1, whereas the filterIndex argument counts from 0; the
    // setup already holds the dialog's value.
    dialog->FilterIndex = setup.FilterIndex;
    dialog->DefaultExt = setup.DefaultExt;
}

const TExcelFilter &ExcelFilterOfDialog(const TVistaStyleDialog *dialog)
{
    return ExcelFilterOfFilter(dialog->Filter, dialog->FilterIndex);
}

int CheckExcelShown()
{
    QString message;
    const int result = CheckExcel(&message);
    // Only a result of 0 brings up the message; the result goes back to the caller unchanged
    // either way.
    if (result == 0)
        ShowWarning(message);
    return result;
}

// ---- controller

TXlsCtrlJob::TXlsCtrlJob(QWidget *owner)
    : m_owner(owner)
{
    auto progress = std::make_unique<TXlsProgressForm>(owner);
    // The plain pointer has to be taken before the move, which leaves the local unique_ptr empty.
    // It stays good as long as m_ctrl keeps the window.
    m_progress = progress.get();
    m_ctrl = std::make_unique<TZQXlsCtrl>(owner, std::move(progress));
}

TXlsCtrlJob::~TXlsCtrlJob() = default;

void TXlsCtrlJob::SetProgressSteps(int first, int last)
{
    IXlsProgress &progress = m_ctrl->Progress();
    progress.SetStepMode(true);
    progress.SetStepMin(first);
    progress.SetStepMax(last);
    // The position starts at the first step, so steps 3 to 7 begin at 3 and not at a position left
    // by an earlier range.
    progress.SetStepPosition(first);
}

void TXlsCtrlJob::ShowProgress(QWidget *over)
{
    // Goes to the form directly because Show() would place the window over the job's owner instead
    // of the widget given here.
    m_progress->Form().ShowProgress(over);
}

void TXlsCtrlJob::CloseProgress()
{
    m_progress->Close();
}

std::unique_ptr<TXlsCtrlJob> NewXlsCtrlJob(QWidget *window)
{
    try {
        // The constructor builds the controller, so a failure there arrives here as an EZQError.
        // Callers must test for nullptr; exceptions of other types pass through.
        return std::make_unique<TXlsCtrlJob>(window);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return nullptr;
    }
}

void RunBookJob(std::unique_ptr<TXlsCtrlJob> job, QWidget *window, const QString &file,
                const std::function<void(TZQXlsCtrl &ctrl)> &write,
                const std::function<void(const QString &file)> &open)
{
    // Declared outside the block so that the message appears after the guard has enabled the
    // window again and given back the cursor.
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A QPointer, since the focused widget may be deleted while the job runs; it then reads as
        // null and the focus step is left out.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        window->setEnabled(false);
        // Runs at the end of the block on every way out, so an exception that is not an EZQError
        // cannot leave the window disabled or the wait cursor on.
        const auto restore = qScopeGuard([window, focus] {
            window->setEnabled(true);
            QApplication::restoreOverrideCursor();
            // The progress window was in front, and disabling took the focus away.
            window->window()->activateWindow();
            if (focus)
                focus->setFocus();
        });
        try {
            job->ShowProgress(window);
            write(*job->Ctrl());
        } catch (const EZQError &e) {
            error = e.Message();
        }
        job->CloseProgress();
    }
    // Has to be read before the reset, because the controller goes away with the job.
    const bool aborted = job->Ctrl()->GetAborted();
    // Destroys the controller before a message is shown or the file is handed to another program.
    job.reset();
    // An error takes precedence over an abort. The file is opened only if it exists, so a job that
    // ended quietly without writing one opens nothing.
    if (!error.isEmpty())
        ShowError(error);
    else if (!aborted && QFileInfo::exists(file))
        open ? open(file) : OpenExcelFile(file);
}

int TXlsCtrlJob::CreateBook(int backEnd, const QString &name)
{
    TXlsBook *book = m_ctrl->BookOfFlag(backEnd);
    if (!book)
        return -1;
    // The print book is created with version 0, the Excel back ends with the version installed.
    // The -1 above reports a flag that has no book.
    return book->CreateBook(name, backEnd == bbPrint ? 0 : GetInstalledExcelVersion(), 0);
}

void TXlsCtrlJob::CloseBook(int backEnd, const QString &name, bool save)
{
    if (TXlsBook *book = m_ctrl->BookOfFlag(backEnd))
        book->CloseBook(name, save);
}

void TXlsCtrlJob::AddEntry(const TExportEntry &entry)
{
    // AddItem yields the index of the new record and GetItem the record itself, which is then
    // filled in place.
    TAXType *item = m_ctrl->Entries().GetItem(m_ctrl->Entries().AddItem());
    item->Node = entry.Node;
    item->Kind = entry.LsTyp;
    item->Number = entry.LsNo;
    item->Header = entry.Sheet;
    item->BookName = entry.BookName;
    // The names cross over: the record's SheetName takes ExcelSheetName, while the entry's own
    // SheetName goes to OwnName.
    item->SheetName = entry.ExcelSheetName;
    item->OwnName = entry.SheetName;
}

TAXType *TXlsCtrlJob::FindEntry(int32_t kind, int32_t number)
{
    return m_ctrl->FindEntry(kind, number);
}

TXlsBook &TXlsCtrlJob::OpenEntryBook(int backEnd, TAXType &entry)
{
    TXlsBook *book = m_ctrl->BookOfFlag(backEnd);
    // A flag without a book and a negative result from OpenBook end in the same exception, so a
    // caller that gets a reference back has an open book with this entry's book selected.
    if (!book || book->OpenBook(entry.BookName, entry.BookName) < 0)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    book->SelectBook(entry.BookName)->RestoreCurrent();
    return *book;
}

TPageCount TXlsCtrlJob::PrintPageCount()
{
    std::vector<TBook *> books;
    TXlsPrnBook &print = m_ctrl->PrnBook();
    // Books without a grid book are left out of the count. The collected pointers are borrowed and
    // serve only the call below.
    for (int i = 0; i < print.Count(); ++i)
        if (TXlsPrnBookInfo *info = print.BookAt(i); info && info->GridBook)
            books.push_back(info->GridBook.get());
    return CountPrintPages(books);
}

std::optional<TExcelTarget> TXlsCtrlJob::ExecuteExportDialog(const QString &bookName)
{
    TExcelDialogSettings &settings = m_ctrl->DialogSettings();
    TVistaSaveDialog dialog(m_owner);
    SetupExcelDialog(&dialog, ExcelCodes({0}), QString(), settings.ExportFilter);
    dialog.Title = QStringLiteral("Ｅｘｃｅｌブックの出力");
    dialog.InitialDir = TExcelDialogSettings::StartFolder(settings.ExportFolder);
    dialog.FileName = bookName;
    if (!dialog.Execute() || dialog.FileName.isEmpty())
        return std::nullopt;
    // The extension comes from the chosen file type, not from the typed name. With the xlsx type,
    // "Plan.XLSX" stays as it is, "Plan" becomes "Plan.xlsx" and "Plan.xls" becomes
    // "Plan.xls.xlsx".
    const TExcelFilter &filter = ExcelFilterOfDialog(&dialog);
    QString file = dialog.FileName;
    // A book is never written under the name of another file type.
    if (QFileInfo(file).suffix().compare(filter.Extension, Qt::CaseInsensitive) != 0)
        file += QLatin1Char('.') + filter.Extension;
    settings.ExportFile = file;
    // Stored counting from 0, as SetupExcelDialog expects it next time: the dialog's second entry
    // is kept as 1. A cancelled dialog has returned before this and changes no setting.
    settings.ExportFilter = dialog.FilterIndex - 1;
    return TExcelTarget{file, filter.Extension == QLatin1String("xls") ? bbXls : bbXlsx};
}

QString TXlsCtrlJob::ValueCellsMessage() const
{
    return m_ctrl->ValueCellsMessage();
}

// ---- print-out

TDesignPrintOut::TDesignPrintOut(QWidget *designForm)
    : m_designForm(designForm)
{
}

TDesignPrintOut::~TDesignPrintOut() = default;

std::unique_ptr<IXlsCtrl> TDesignPrintOut::CreateXlsCtrl(QWidget *owner)
{
    return std::make_unique<TXlsCtrlJob>(owner);
}

void TDesignPrintOut::Setup(const TLsObj &sheet, TZQXlsCtrl *ctrl, TDesignGrid *work,
                            TDesignGrid *foot)
{
    // TPrintOut works on the sheets behind the grids; a missing grid is passed on as a null sheet.
    TPrintOut::Setup(sheet, ctrl, work ? work->Sheet() : nullptr, foot ? foot->Sheet() : nullptr);
}

void TDesignPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    // The qualified name calls the base implementation directly; a plain call would come back to
    // this override.
    TPrintOut::OutputBook(book, entry);
}

void TDesignPrintOut::WriteBooks(int flags)
{
    TPrintOut::WriteBooks(flags);
}

TFrmPrn &TDesignPrintOut::PreviewForm()
{
    // Without a parent: the editor is disabled while its job runs.
    if (!m_preview)
        m_preview = std::make_unique<TFrmPrn>();
    // The same form serves the print dialog and the output that follows, and is reused until the
    // print-out is destroyed.
    return *m_preview;
}

bool TDesignPrintOut::ExecutePrintDialog(int options, TPrnStartInfo &start)
{
    TPrnDialog *dialog = PreviewForm().GetPrnDialog();
    // Only the low 16 bits of the options reach the dialog.
    dialog->Options = uint16_t(options);
    if (!dialog->Execute())
        return false;
    // The start numbers are written only after the dialog was accepted; on a cancel the caller's
    // values stay untouched.
    const TStartInfo info = dialog->GetPrnStartInfo();
    start.FirstSerial = info.SerialNo;
    start.FirstPage = info.PageNo;
    return true;
}

void TDesignPrintOut::ShowOutput(int kind, const TPrnStartInfo &start)
{
    // A book whose writing was aborted holds the rows before the abort only: printed, it would
    // come out as a document that looks whole.
    if (kind == kPrnPrinter && GetAborted())
        return;
    TFrmPrn &form = PreviewForm();
    // Any kind other than kPrnPrinter is treated as a preview, which is also shown after an abort.
    form.AddForm(kind == kPrnPrinter ? kPrnPrinter : kPrnPreview, form.LastForm(), DocumentName());
    // Set right after AddForm, so the added form is removed again when StartDoc fails as well as
    // after EndDoc.
    const auto remove = qScopeGuard([&form] { form.DeleteLastForm(); });
    if (form.StartDoc() < 0)
        return;
    TStartInfo info{start.FirstSerial, start.FirstPage};
    TFrmProgress *progress = nullptr;
    // The controller may report to another kind of IXlsProgress, such as a bar in a dialog. The
    // cast then gives null and PrintBook gets no progress form.
    if (auto *job = Ctrl() ? dynamic_cast<TXlsProgressForm *>(&Ctrl()->Progress()) : nullptr)
        progress = &job->Form();
    form.PrintBook(Ctrl()->PrnBook(), progress, info);
    form.EndDoc();
}

} // namespace zq
