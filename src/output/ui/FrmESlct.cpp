/*
 * Writes the ticked sheets of a design into separate Excel books, one file for each sheet. A click
 * on the output button collects the sheets, checks the folder, works out the file names and asks
 * about existing files before anything is written. RunOutput then goes through the sheets with one
 * controller and gathers the outcome in m_result, from which ShowResult composes the closing
 * message. The sheet list, the file names and the keep flags are parallel: index i means the same
 * sheet in all three, so none may be reordered or filtered alone.
 */
#include "output/ui/FrmESlct.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/Graphics.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/ExcelPresence.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <map>

namespace zq {

namespace {

// Rows of the Excel save dialog's file types: the .xlsx row comes first where it is offered.
bool FilterIsXls(int filter)
{
    // Asks the file-type table for the row's extension instead of comparing the index, because the
    // row an index stands for depends on which types are offered.
    return ExcelDialogSetup(ExcelCodes({0}), QString(), filter).DefaultExt == u"xls";
}

int FilterOf(bool xls)
{
    // With both types offered, xlsx is 0 and xls is 1. Without Excel 2007 or later the result is 0
    // for either kind.
    return xls && IsExcel2007OrLater() ? 1 : 0;
}

} // namespace

TFrmESlct::TFrmESlct(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner)
    : TFrmSheetRun(db, editors, QStringLiteral("出力中止"),
                   QStringLiteral("Excel出力を中断してよろしいですか？"), owner)
    , RbXlsx(new QRadioButton(QStringLiteral("Excel ブック (*.xlsx)")))
    , RbXls(new QRadioButton(QStringLiteral("Excel 97-2003 ブック (*.xls)")))
    , EdtFolder(new QLineEdit)
    , BtnFolder(new QPushButton(QStringLiteral("参照(&B)...")))
    , BtnOutput(new QPushButton(QStringLiteral("出　力")))
    , BtnCancel(new QPushButton(QStringLiteral("キャンセル")))
{
    setObjectName(QStringLiteral("FrmESlct"));
    setWindowTitle(QStringLiteral("Excel出力帳票の選択"));
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(9));
    GrpPrinting->setTitle(QStringLiteral("出力中"));
    BtnOutput->setDefault(true);
    BtnOutput->setIcon(ControlsIcon(QStringLiteral("excel")));
    BtnFolder->setIcon(ControlsIcon(QStringLiteral("file-open")));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("exit")));
    EdtFolder->setMinimumWidth(EdtFolder->fontMetrics().horizontalAdvance(u'0') * 24);

    auto *kind = new QGroupBox(QStringLiteral("ブックの種類"));
    auto *kinds = new QVBoxLayout(kind);
    kinds->addWidget(RbXlsx);
    kinds->addWidget(RbXls);
    auto *target = new QGroupBox(QStringLiteral("出力先フォルダ"));
    auto *targets = new QHBoxLayout(target);
    targets->addWidget(EdtFolder, 1);
    targets->addWidget(BtnFolder, 0, Qt::AlignVCenter);
    auto *choices = new QHBoxLayout;
    choices->addWidget(kind);
    choices->addWidget(target, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BtnReLoad);
    bottom->addWidget(GrpPrinting, 1);
    bottom->addStretch();
    bottom->addWidget(BtnOutput);
    bottom->addWidget(BtnAbort);
    bottom->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&Pane(), 1);
    layout->addLayout(choices);
    layout->addLayout(bottom);
    FitMinimumSize();

    // The last choice is only read here; RememberChoice writes it back when an output is started.
    const TExcelDialogSettings settings = TExcelDialogSettings::Load();
    (FilterIsXls(settings.ExportFilter) ? RbXls : RbXlsx)->setChecked(true);
    EdtFolder->setText(
        QDir::toNativeSeparators(TExcelDialogSettings::StartFolder(settings.ExportFolder)));

    connect(BtnFolder, &QPushButton::clicked, this, &TFrmESlct::BtnFolderClick);
    connect(BtnOutput, &QPushButton::clicked, this, &TFrmESlct::BtnOutputClick);
    // Closes with 2, which differs from both QDialog::Accepted (1) and QDialog::Rejected (0), so
    // callers can tell this button apart.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    SetOutputMode(false);
}

TFrmESlct::~TFrmESlct() = default;

void TFrmESlct::Setup(TVstDisp *view, int pattern)
{
    BindTree(view, pattern);
    // Puts the buttons and fields into their idle state for the newly bound tree.
    SetOutputMode(false);
}

void TFrmESlct::SetOutputMode(bool on)
{
    // The two listed buttons are handed to the base class, which switches them with the run. The
    // fields below belong to this dialog alone and are locked here, so that the kind and folder
    // shown stay those of the running output.
    SetRunMode(on, {BtnOutput, BtnCancel});
    for (QWidget *w : std::initializer_list<QWidget *>{RbXlsx, RbXls, EdtFolder, BtnFolder})
        w->setEnabled(!on);
}

void TFrmESlct::BtnFolderClick()
{
    TVistaFolderDialog dialog(this);
    dialog.Title = QStringLiteral("出力先フォルダの選択");
    // The field shows the platform's separators while the dialog works with forward slashes, hence
    // the conversion here and the reverse one on return.
    dialog.InitialDir = QDir::fromNativeSeparators(EdtFolder->text().trimmed());
    if (dialog.Execute())
        EdtFolder->setText(QDir::toNativeSeparators(dialog.Directory()));
}

QStringList TFrmESlct::BookFiles(const std::vector<TTrvSlctSheet> &list, const QString &folder,
                                 const QString &extension)
{
    const QDir dir(folder);
    // Counts how often each lower-cased name has come up. "Plan", "plan" and "PLAN" give
    // "Plan.xlsx", "plan(2).xlsx" and "PLAN(3).xlsx": the count ignores case, but each file keeps
    // its own spelling.
    std::map<QString, int> given;
    QStringList files;
    for (const TTrvSlctSheet &sheet : list) {
        const QString base = PrintBookName(PrintedSheetName(*sheet.Sheet, sheet.Sheet->LsNam));
        // Names differing only in case are one file on some disks the books may go to.
        const int count = ++given[base.toLower()];
        const QString name = count == 1 ? base : QStringLiteral("%1(%2)").arg(base).arg(count);
        // Adds exactly one path per sheet, in list order, which RunOutput relies on when it picks
        // a file by the sheet's index.
        files << dir.filePath(name + QLatin1Char('.') + extension);
    }
    return files;
}

QString TFrmESlct::CheckedFolder()
{
    // The checks go from empty to missing to not writable, so the user is told the first cause
    // that applies. The messages quote the text as typed, not the converted path.
    const QString typed = EdtFolder->text().trimmed();
    if (typed.isEmpty()) {
        ShowWarning(QStringLiteral("出力先のフォルダを指定してください。"));
        return QString();
    }
    const QFileInfo folder(QDir::fromNativeSeparators(typed));
    if (!folder.isDir()) {
        ShowWarning(QStringLiteral("出力先のフォルダ「%1」がありません。").arg(typed));
        return QString();
    }
    if (!folder.isWritable()) {
        ShowWarning(QStringLiteral("出力先のフォルダ「%1」に書き込めません。").arg(typed));
        return QString();
    }
    // Made absolute so that a relative entry no longer depends on the current directory later in
    // the run.
    return folder.absoluteFilePath();
}

bool TFrmESlct::AskOverwrite(const QStringList &files, std::vector<bool> &keep)
{
    // One flag per file, all false at first, meaning that it is written. This is also the result
    // when no file exists yet or the user agrees to overwrite.
    keep.assign(size_t(files.size()), false);
    QStringList existing;
    for (const QString &file : files)
        if (QFileInfo::exists(file))
            existing << QFileInfo(file).fileName();
    if (existing.isEmpty())
        return true;
    const MsgAnswer answer = AskYesNoCancel(
        QStringLiteral("次のファイルは既に存在します。上書きしてよろしいですか？") +
            NamedSheetList(existing) +
            QStringLiteral("\n\n「いいえ」のときは、これらのファイルを残し、その帳票は出力しま"
                           "せん。"),
        MsgAnswer::No);
    if (answer == MsgAnswer::Cancel)
        return false;
    // Only files that exist are kept; the others are still written. If the second of three files
    // exists, the answer gives false, true, false. Existence is tested again here, so a file that
    // appeared while the question was open is kept too.
    if (answer == MsgAnswer::No)
        for (qsizetype i = 0; i < files.size(); ++i)
            keep[size_t(i)] = QFileInfo::exists(files[i]);
    return true;
}

void TFrmESlct::RememberChoice(const QString &folder, bool xls) const
{
    // Loaded afresh so that settings this dialog does not touch are saved back as they were.
    TExcelDialogSettings settings = TExcelDialogSettings::Load();
    // The folder is recorded as part of a full path, with the document's name as the file.
    settings.ExportFile = QDir(folder).filePath(DocumentName());
    settings.ExportFilter = FilterOf(xls);
    settings.Save();
}

void TFrmESlct::BtnOutputClick()
{
    // Messages and the progress bar let events run, so another click can arrive before this one is
    // finished; m_running makes it return at once.
    if (m_running || !isEnabled())
        return;
    m_running = true;
    // Clears the flag on each of the early returns below as well as after a complete run.
    const auto release = qScopeGuard([this] { m_running = false; });
    const std::vector<TTrvSlctSheet> list = Slct().PrintList();
    if (list.empty()) {
        ShowWarning(QStringLiteral("出力する帳票を指定してください。"));
        return;
    }
    const QString folder = CheckedFolder();
    if (folder.isEmpty()) {
        EdtFolder->setFocus();
        return;
    }
    const bool xls = RbXls->isChecked();
    // Saved before the overwrite question, so the choice is remembered even if the user cancels
    // there.
    RememberChoice(folder, xls);
    const QStringList files =
        BookFiles(list, folder, xls ? QStringLiteral("xls") : QStringLiteral("xlsx"));
    std::vector<bool> keep;
    if (!AskOverwrite(files, keep))
        return;
    try {
        SetMouseCursor(this, Qt::WaitCursor);
        SuppressMouseCursor(true);
        // Undoes the two steps in reverse: the suppression is lifted first, then the arrow is set.
        const auto restore = qScopeGuard([this] {
            SuppressMouseCursor(false);
            SetMouseCursor(this, Qt::ArrowCursor);
        });
        RunOutput(list, files, keep, xls);
    } catch (const EZQError &e) {
        // An error that escapes RunOutput is shown alone; the summary of ShowResult is left out
        // for it.
        ShowError(e.Message());
        return;
    }
    ShowResult();
}

void TFrmESlct::RunOutput(const std::vector<TTrvSlctSheet> &list, const QStringList &files,
                          const std::vector<bool> &keep, bool xls)
{
    // Result and abort flag are members and must be cleared, or a second run in the same dialog
    // would report the files of the first or stop at once.
    m_result = TExcelOutResult();
    m_abort = false;
    TZQXlsCtrl ctrl(this, RunProgress());
    ProgressBar->setRange(0, int(list.size()));
    SetOutputMode(true);
    // Also unlocks the dialog when an exception leaves this method.
    const auto idle = qScopeGuard([this] { SetOutputMode(false); });
    TXlsBook &book = xls ? ctrl.XlsBook() : ctrl.XlsxBook();
    const int version = xls ? 2003 : 2007;
    m_result.Started = true;
    RunSheets(ctrl, list, m_result, [&](size_t i, const TTrvSlctSheet &sheet, TAXType &entry) {
        const QString &file = files[qsizetype(i)];
        // Tested before an editor is made, so a kept file costs no work and its book is never
        // opened.
        if (keep[i]) {
            m_result.Kept << QFileInfo(file).fileName();
            return TSheetStep::Skipped;
        }
        const std::unique_ptr<ISheetEditor> editor = MakeEditor(ctrl, sheet);
        entry.BookName = file;
        bool written = false;
        // A book the user aborted, or one nobody wrote, is closed unsaved: the file stays as
        // it was.
        const bool saved = WriteWholeBookIf(book, file, version, [&] {
            // The sheet is written into the book selected for this file, so the selection has to
            // come before WriteSheet.
            book.SelectBook(file)->RestoreCurrent();
            written = WriteSheet(ctrl, sheet, editor.get(), book, entry);
            return written && entry.Active && !m_abort;
        });
        // An unwritten sheet is unsaved too, so this test must come first; otherwise a sheet that
        // cannot be built would count as skipped. Written but unsaved means that the user aborted
        // or the entry is no longer active.
        if (!written)
            return TSheetStep::NotBuilt;
        if (!saved)
            return TSheetStep::Skipped;
        m_result.Files << QFileInfo(file).fileName();
        return TSheetStep::Written;
    });
    // Fetched after the last sheet, when the message can cover the whole run, and while the
    // controller still exists.
    m_result.ValueCells = ctrl.ValueCellsMessage();
}

void TFrmESlct::ShowResult()
{
    const TExcelOutResult &r = m_result;
    // Gives nothing for an empty list, so that the details contain only headings with names under
    // them.
    const auto named = [](const QString &head, const QStringList &names) {
        return names.isEmpty() ? QString() : QStringLiteral("\n\n") + head + NamedSheetList(names);
    };
    const QString details =
        named(QStringLiteral("出力したブック："), r.Files) +
        named(QStringLiteral("次の帳票は、この版ではExcelに出力できません。"), r.NotBuilt) +
        named(QStringLiteral("次のファイルは上書きせずに残しました。"), r.Kept);
    // The gravest outcome decides the message: a failure, then an abort, then sheets that could
    // not be built, then no book at all, and only then success. The details are added to each of
    // them, so books finished before a failure or an abort are still listed.
    if (!r.Failed.isEmpty()) {
        ShowError(QStringLiteral("「%1」をExcelに出力できませんでした。出力を中止しました。\n%2")
                      .arg(r.Failed, r.FailedMessage) +
                  details);
    } else if (r.Aborted) {
        ShowWarning(QStringLiteral("Excel出力が中断されました。") + details);
    } else if (!r.NotBuilt.isEmpty()) {
        ShowWarning(QStringLiteral("Excel出力は完了しましたが、出力できない帳票がありました。") +
                    details);
    } else if (r.Files.isEmpty()) {
        ShowWarning(QStringLiteral("Excelに出力したブックはありません。") + details);
    } else {
        ShowInfo(QStringLiteral("Excel出力は完了しました。") + details);
    }
    // Comes as a second message, whatever the outcome above was.
    if (!r.ValueCells.isEmpty())
        ShowWarning(r.ValueCells);
}

} // namespace zq
