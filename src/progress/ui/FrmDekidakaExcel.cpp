// The progress-quantity table's workbook commands: the input sheet written and read back, and
// the progress design document without amounts.
#include "progress/DekidakaBooks.h"
#include "progress/ui/FrmDekidaka.h"

#include "controls/ui/VistaDialog.h"
#include "foundation/MessageService.h"
#include "output/ExcelPresence.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "output/workbook/XlsOleBook.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

namespace zq::progress {

using namespace Qt::StringLiterals;

namespace {

// The book a file is written with: .xls through the xls writer; .xlsx through the book that
// also keeps the hidden key column, the frozen heading, the locking and the protection.
TXlsBook &BookOfFile(TZQXlsCtrl &ctrl, const QString &fileName)
{
    // The comparison ignores case, so "A.XLS" is an xls file too; every other suffix, or none,
    // gets the automatic book.
    return QFileInfo(fileName).suffix().compare(u"xls"_s, Qt::CaseInsensitive) == 0
               ? static_cast<TXlsBook &>(ctrl.XlsBook())
               : ctrl.AutoBook();
}

// Must use the same test as BookOfFile, so that the version passed on matches the book that writes
// the file.
int VersionOfFile(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(u"xls"_s, Qt::CaseInsensitive) == 0 ? 2003 : 2007;
}

// The hourglass and the form disabled while a book is written or read; afterwards the control
// that had the focus has it again (disabling the form took it away).
class TBusyForm
{
public:
    // The focus is noted in the initializer list, before the body disables the form and the focus
    // is lost.
    explicit TBusyForm(QWidget *form)
        : m_form(form)
        , m_focus(QApplication::focusWidget())
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        form->setEnabled(false);
    }
    // The form is enabled first, because a disabled control cannot take the focus.
    ~TBusyForm()
    {
        m_form->setEnabled(true);
        QApplication::restoreOverrideCursor();
        // The progress window was in front.
        m_form->window()->activateWindow();
        if (m_focus)
            m_focus->setFocus();
    }
    TBusyForm(const TBusyForm &) = delete;
    TBusyForm &operator=(const TBusyForm &) = delete;

private:
    QWidget *m_form;
    // Becomes null when the control is destroyed in the meantime, which the destructor tests.
    QPointer<QWidget> m_focus;
};

} // namespace

void TFrmDekidaka::RunBookCommand(const QString &suffix,
                                  const std::function<void(TXlsBook &, IXlsProgress &)> &write)
{
    // A second click while a book is written does nothing.
    if (!Model || m_excelRunning)
        return;
    // Dialogs and the processEvents call below let further clicks in while a command runs. The
    // import tests the same flag, so export and import cannot overlap; the guard clears it on each
    // way out, exceptions included.
    m_excelRunning = true;
    const auto done = qScopeGuard([this] { m_excelRunning = false; });
    // Puts a text still being typed into the model, so that the book contains it.
    CommitPendingEdits();
    std::unique_ptr<TXlsCtrlJob> job = NewXlsCtrlJob(this);
    if (!job)
        return;
    bool changed = false;
    const QString proposal = ProposedBookName(Model->KojiName, suffix, changed);
    if (changed)
        ShowInfo(
            u"%1に使用出来ない文字が含まれています。\r\n「%2」の文字は、%3に変換します。"_s.arg(
                u"ファイル名"_s, QString::fromUtf16(kBadFileNameChars), u"全角"_s));
    const std::optional<TExcelTarget> chosen =
        ChooseExportFile ? ChooseExportFile(*job, proposal) : job->ExecuteExportDialog(proposal);
    if (!chosen)
        return;
    const QString file = chosen->FileName;
    // The callbacks use this function's locals by reference, so they must not be kept after it
    // returns.
    RunBookJob(
        std::move(job), this, file,
        [&](TZQXlsCtrl &ctrl) {
            IXlsProgress &progress = ctrl.Progress();
            progress.SetStepMode(true);
            progress.SetStepMin(0);
            progress.SetStepMax(2);
            TXlsBook &book = BookOfFile(ctrl, file);
            // The sheets are written from inside WriteWholeBook; pending events are handled first,
            // so that the progress window can paint.
            WriteWholeBook(book, file, VersionOfFile(file), [&] {
                QCoreApplication::processEvents();
                write(book, progress);
            });
            progress.SetStepPosition(progress.GetStepPosition() + 1);
        },
        OpenWrittenBook);
}

void TFrmDekidaka::MIExcelPutDekiClick()
{
    RunBookCommand(u"[入力シート]"_s, [this](TXlsBook &book, IXlsProgress &progress) {
        WriteInputSheet(book, *Model, &progress);
    });
}

void TFrmDekidaka::MIExcelReportClick()
{
    RunBookCommand(u"[出来高設計書]"_s, [this](TXlsBook &book, IXlsProgress &progress) {
        WriteReportSheets(book, *Model, &progress);
    });
}

QString TFrmDekidaka::ExecuteImportDialog()
{
    TExcelDialogSettings settings = TExcelDialogSettings::Load();
    TVistaOpenDialog dialog(this);
    dialog.Title = u"出来高数量 Excel取込"_s;
    dialog.Filter = u"Microsoft Excel ブック (*.xlsx;*.xls)|*.xlsx;*.xls"_s;
    dialog.InitialDir = TExcelDialogSettings::StartFolder(settings.ImportFolder);
    if (!dialog.Execute() || dialog.FileName.isEmpty())
        return QString();
    settings.ImportFolder = QFileInfo(dialog.FileName).absolutePath();
    settings.Save();
    return dialog.FileName;
}

bool TFrmDekidaka::ReadInputBook(const QString &fileName)
{
    TXlsOleBook book(this);
    // A negative answer means failure. It becomes an EZQError, which MIExcelGetDekiClick catches
    // and shows.
    if (book.ReadBook(fileName) < 0)
        throw EZQError(book.GetErrorMessage(true));
    // Set up after the book was read, so that a failed read closes nothing, and run also when the
    // sheet reader throws.
    const auto close = qScopeGuard([&] { book.CloseBook(fileName, false); });
    book.SelectBook(fileName);
    return ReadInputSheet(fileName, book, *Model);
}

void TFrmDekidaka::MIExcelGetDekiClick()
{
    if (!Model || m_excelRunning)
        return;
    m_excelRunning = true;
    const auto done = qScopeGuard([this] { m_excelRunning = false; });
    CommitPendingEdits();
    const QString file = ChooseImportFile ? ChooseImportFile() : ExecuteImportDialog();
    if (file.isEmpty())
        return;
    bool read = false;
    {
        // The block ends the busy state before the table is reloaded, so the form is enabled again
        // by the time LoadData runs.
        const TBusyForm busy(this);
        try {
            read = ReadInputBook(file);
        } catch (const EZQError &e) {
            ShowError(e.Message());
        }
    }
    // The result stays false after an error as well, and the table is then left as it is.
    if (!read)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The import stores into the work, so tree, model and rows are all loaded again.
    LoadData();
    WorkGrid()->InvalidateGrid();
    SetMenus();
}

} // namespace zq::progress
