// The schedule window's workbook commands: Excel出力 (full and simple) under the progress
// window, and 工程表データ読み込み.
#include "schedule/excel/CoScheduleBook.h"
#include "schedule/excel/CoXlsImport.h"
#include "schedule/ui/FrmCoEditModl.h"

#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "output/ExcelPresence.h"
#include "output/ui/DesignPrintOut.h"
#include "output/ui/XlsDialogs.h"
#include "output/workbook/XlsOleBook.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>

namespace zq {

using namespace sched;
using namespace coedit;

namespace {

const QString kBookFilter = QStringLiteral("工程表 (*.xlsx)");

// Options are reloaded first so that the folder reflects what was last saved.
QString StoredBookFolder()
{
    LoadDefaultOptions();
    return FolderOrMyDocuments(GlobalSettings.DefXlsExpFolder);
}

// Stores the folder in native notation with a closing separator and saves the options at once,
// ready for the next StoredBookFolder.
void RememberBookFolder(const QString &file)
{
    GlobalSettings.DefXlsExpFolder =
        QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + QDir::separator();
    SaveDefaultOptions();
}

} // namespace

// Collects the texts shown in the window, so the workbook repeats what the user sees.
TCoBookLabels TFrmCoEditModl::BookLabels() const
{
    TCoBookLabels labels;
    labels.Jigo = LblCoJigo->text();
    labels.Kubn = LblCoKubn->text();
    labels.CalcDay = LblCoCalcDay->text();
    labels.Result = LblCoResult->text();
    // The red state is recovered from the label's style sheet. Expressing that colour other than
    // by the word "red" would lose it in the workbook.
    labels.ResultRed = LblCoResult->styleSheet().contains(u"red");
    return labels;
}

// Returns an empty string when the user cancels; the folder is remembered only for a chosen file.
QString TFrmCoEditModl::ChooseExcelFile(const QString &suffix)
{
    QString name = Core().Doc.ReadString(Core().Doc.FindNode(Core().Doc.FindRoot(), {kMirrorBlock}),
                                         QStringLiteral("工事名"));
    // Characters that file names cannot hold become full-width, so "A/B" turns into "A／B". The dot
    // is included, which keeps "No.3" from looking like a name with the extension "3".
    name = ToFullWidthChars(name, QStringLiteral("\\/:.;*?\"<>|"));
    QString title = QStringLiteral("工程表(Excel出力)");
    if (!suffix.isEmpty())
        title += QStringLiteral(" - ") + suffix;
    QFileDialog dialog(this, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(kBookFilter);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setDirectory(StoredBookFolder());
    dialog.selectFile(name);
    // A FileChooser, when set, takes the place of running the dialog; it receives the fully
    // prepared dialog.
    const QString file = FileChooser ? FileChooser(dialog) : ExecFileDialog(dialog);
    if (!file.isEmpty())
        RememberBookFolder(file);
    return file;
}

// Recalculates before anything is written, so the workbook gets current dates. A missing job or a
// cancelled file choice ends the command, and the guard resets the running flag on each of these
// paths.
void TFrmCoEditModl::MIExcelClick(int mode)
{
    // A second click while a book is written does nothing.
    if (m_excelRunning)
        return;
    m_excelRunning = true;
    const auto done = qScopeGuard([this] { m_excelRunning = false; });
    RecalcSchedule(0);
    std::unique_ptr<TXlsCtrlJob> job = NewXlsCtrlJob(this);
    if (!job)
        return;
    const QString file =
        ChooseExcelFile(mode == kBookSimple ? QStringLiteral("(簡易版)") : QString());
    if (file.isEmpty())
        return;
    RunBookJob(
        std::move(job), this, file,
        [&](TZQXlsCtrl &ctrl) {
            ctrl.Progress().SetStepMode(true);
            ctrl.Progress().SetStepMin(0);
            ctrl.Progress().SetStepMax(1);
            WriteBookFile(file, mode, ctrl);
        },
        OpenWrittenBook);
    BeginUpdate(false);
    EndUpdate(2);
}

// Fills the workbook inside WriteWholeBook's callback, with the progress display of the running
// job.
void TFrmCoEditModl::WriteBookFile(const QString &file, int mode, TZQXlsCtrl &ctrl)
{
    TXlsBook &book = ctrl.AutoBook();
    WriteWholeBook(book, file, 2007, [&] {
        // Pending events are handled here, so clicks can arrive in the middle of the job; the
        // running flag in MIExcelClick is what turns a second export away.
        QCoreApplication::processEvents();
        TCoScheduleBook(Core(), BookLabels(), &ctrl.Progress()).WriteScheduleWorkbook(book, mode);
    });
}

// Choosing a file and importing it are kept apart, so ImportScheduleBook can be called with a path
// and without any dialog.
void TFrmCoEditModl::MIImportXLSClick()
{
    QFileDialog dialog(this, QStringLiteral("工程表(Excel読み込み)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kBookFilter);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setDirectory(StoredBookFolder());
    const QString file = FileChooser ? FileChooser(dialog) : ExecFileDialog(dialog);
    if (file.isEmpty())
        return;
    try {
        ImportScheduleBook(file);
    } catch (const EZQError &e) {
        // An import error ends the command before the folder is remembered or the grids are
        // enabled.
        ShowError(e.Message());
        return;
    }
    RememberBookFolder(file);
    EnableGrids(true);
}

// The guards run in reverse order of creation: the update ends first, then the book is closed, and
// last the cursor is restored and the schedule marked as changed.
void TFrmCoEditModl::ImportScheduleBook(const QString &file)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever happens, the schedule counts as changed.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        SetModified(true);
    });
    TXlsOleBook book(this);
    if (book.ReadBook(file) < 0) {
        ShowError(QStringLiteral("[%1] 読み込めません").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Set up only after a successful read, so a book that could not be read is not closed.
    const auto close = qScopeGuard([&] { book.CloseBook(file, false); });
    book.SelectBook(file);
    BeginUpdate(false);
    ShowLevel(1, 0);
    const auto end = qScopeGuard([this] { EndUpdate(1); });
    // The import fills the core data first; the data sheet and the title are then refreshed from
    // it while the update is still open.
    ImportScheduleSheet(book, Core());
    RefreshDataSheet();
    SetTitle();
}

} // namespace zq
