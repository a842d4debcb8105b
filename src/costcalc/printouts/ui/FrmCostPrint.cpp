/*
 * Runs the common part of the cost print dialogs: check boxes mark kinds in a frame model, and the
 * print and Excel commands both pass through PrepareJob, an availability test and RunJob, which
 * collects the items before it calls the command's own output step. The frame's Abort flag links
 * these steps: a command clears it, the abort button sets it, and RunJob and the closing messages
 * read it. Jobs run on the GUI thread, so events are pumped between steps. Setup comes before
 * Execute, because it gives the frame its tree, sheet and names.
 */
#include "costcalc/printouts/ui/FrmCostPrint.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VistaDialog.h"
#include "costcalc/printouts/CostPrintFrame.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "output/ui/BarProgress.h"
#include "output/ui/DesignPrintOut.h"
#include "output/ui/FrmPrn.h"
#include "output/ui/PrnDialog.h"
#include "output/workbook/XlsPrnBook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq::printouts {

namespace {

// Delivers queued events in the middle of a job, which holds the GUI thread; without it new
// captions would not be painted until the job ended.
void Pump()
{
    QApplication::processEvents();
}

// The save dialog of the Excel command, started from the user's last folder and type.
std::optional<TExcelChoice> AskExcelFileByDialog(QWidget *owner, const QString &name)
{
    TExcelDialogSettings settings = TExcelDialogSettings::Load();
    TVistaSaveDialog dialog(owner);
    SetupExcelDialog(&dialog, ExcelCodes({0}), QString(), settings.ExportFilter);
    dialog.Title = QStringLiteral("Ｅｘｃｅｌブックの出力");
    dialog.InitialDir = TExcelDialogSettings::StartFolder(settings.ExportFolder);
    // The suggested name takes the extension of the file type selected in the dialog at this
    // point.
    if (!name.isEmpty())
        dialog.FileName = name + u'.' + ExcelFilterOfDialog(&dialog).Extension;
    if (!dialog.Execute() || dialog.FileName.isEmpty())
        return std::nullopt;
    const TExcelFilter &filter = ExcelFilterOfDialog(&dialog);
    QString file = dialog.FileName;
    // A different extension is kept and the right one appended: with the type xls, "a.XLS" stays
    // as it is and "a.txt" becomes "a.txt.xls".
    if (QFileInfo(file).suffix().compare(filter.Extension, Qt::CaseInsensitive) != 0)
        file += u'.' + filter.Extension;
    // Reached only after an accepted name, so cancelling leaves the stored settings as they were.
    settings.ExportFile = file;
    // The stored number is one below the dialog's index: filter 1 is saved as 0.
    settings.ExportFilter = dialog.FilterIndex - 1;
    settings.Save();
    return TExcelChoice{file, filter.Extension == QLatin1String("xls") ? 2003 : 2007};
}

} // namespace

// ---- the option groups

TRadioGroupBox::TRadioGroupBox(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent)
{
    auto *layout = new QHBoxLayout(this);
    for (const QString &item : items) {
        // The layout makes the group box the parent of each button, and buttons with the same
        // parent exclude one another.
        auto *button = new QRadioButton(item);
        layout->addWidget(button);
        Buttons.push_back(button);
    }
    layout->addStretch();
    SetItemIndex(0);
}

// Gives -1 when no button is checked, as in a group without items.
int TRadioGroupBox::ItemIndex() const
{
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            return int(i);
    return -1;
}

// An index outside the list is ignored and the current choice stays.
void TRadioGroupBox::SetItemIndex(int index)
{
    if (index >= 0 && index < int(Buttons.size()))
        Buttons[size_t(index)]->setChecked(true);
}

// ---- the dialog

TFrmCostPrint::TFrmCostPrint(std::unique_ptr<TCostPrintFrame> owned, const QString &objectName,
                             bool allBox, QWidget *owner)
    : TFormEx(owner)
    , PnlPrnType(new QWidget)
    , PnlOptions(new QWidget)
    , BtnExcel(new QPushButton(QStringLiteral("Excel出力")))
    , BtnPrint(new QPushButton(QStringLiteral("印　刷")))
    , BtnCancel(new QPushButton(QStringLiteral("キャンセル")))
    , BtnAbort(new QPushButton(QStringLiteral("印刷中止")))
    , DspPrinting(new QGroupBox(QStringLiteral("印刷中")))
    , LblListName(new QLabel)
    , ProgressBar(new QProgressBar)
    , m_owned(std::move(owned))
    , m_frame(*m_owned)
{
    // The parameter has already been moved from, so the body must go through m_frame, which refers
    // to the object m_owned now holds.
    TCostPrintFrame &frame = m_frame;
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("帳票印刷"));
    setMinimumSize(460, 300);
    auto *kinds = new QGridLayout(PnlPrnType);
    int row = 0;
    if (allBox) {
        ChkAll = new QCheckBox(QStringLiteral("出力する帳票の種類"));
        kinds->addWidget(ChkAll, row++, 0, 1, 2);
        connect(ChkAll, &QCheckBox::clicked, this, &TFrmCostPrint::AllClicked);
    } else {
        kinds->addWidget(new QLabel(QStringLiteral("出力する帳票の種類")), row++, 0, 1, 2);
    }
    // More than four kinds are laid out in two columns, filled row by row. With eight kinds below
    // a heading in row 0, kind 5 lands in row 1 + 5 / 2 = 3, column 1.
    const int columns = frame.Kinds.size() > 4 ? 2 : 1;
    for (size_t k = 0; k < frame.Kinds.size(); ++k) {
        auto *box = new QCheckBox(frame.Kinds[k].DefaultName);
        box->setChecked(frame.Kinds[k].Checked);
        kinds->addWidget(box, row + int(k) / columns, int(k) % columns);
        // The clicked signal comes from the user's clicks and not from setChecked, so code may
        // change the boxes without running KindClicked again.
        connect(box, &QCheckBox::clicked, this, &TFrmCostPrint::KindClicked);
        ChkKinds.push_back(box);
    }
    // An empty column after the last one takes the spare width and keeps the boxes at the left.
    kinds->setColumnStretch(columns, 1);
    new QVBoxLayout(PnlOptions);
    PnlOptions->layout()->setContentsMargins(0, 0, 0, 0);

    BtnPrint->setDefault(true);
    BtnPrint->setIcon(ControlsIcon(QStringLiteral("print")));
    BtnExcel->setIcon(ControlsIcon(QStringLiteral("excel")));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("exit")));
    BtnAbort->setIcon(ControlsIcon(QStringLiteral("abort")));
    auto *printing = new QVBoxLayout(DspPrinting);
    printing->addWidget(LblListName);
    printing->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DspPrinting, 1);
    buttons->addStretch();
    buttons->addWidget(BtnExcel);
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnAbort);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnlPrnType);
    layout->addWidget(PnlOptions);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(BtnPrint, &QPushButton::clicked, this, &TFrmCostPrint::BtnPrintClick);
    connect(BtnExcel, &QPushButton::clicked, this, &TFrmCostPrint::BtnExcelClick);
    connect(BtnAbort, &QPushButton::clicked, this, &TFrmCostPrint::BtnAbortClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // This callback and the ones below capture the dialog or serve its window, so the destructor
    // takes them out of the frame again.
    frame.ShowName = [this](const QString &text) { LblListName->setText(text); };
    frame.Pump = &Pump;
    AskExcelFile = [this](const QString &name) { return AskExcelFileByDialog(this, name); };
    SetOutputState(false);
}

// The frame is destroyed after this body has run. Clearing its callbacks first keeps its teardown
// from calling into a dialog that is already half destroyed.
TFrmCostPrint::~TFrmCostPrint()
{
    m_frame.ShowName = nullptr;
    m_frame.Pump = nullptr;
}

// The panel itself is not disabled during a job, only the controls listed in m_options; one placed
// in the layout without an entry there would stay editable.
void TFrmCostPrint::AddOption(QWidget *control)
{
    PnlOptions->layout()->addWidget(control);
    m_options.push_back(control);
}

void TFrmCostPrint::Setup(TVstDisp *view, costsheet::TSethubiSheet *sheet)
{
    m_frame.Tree = view ? &view->Tree() : nullptr;
    m_frame.Sheet = sheet;
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(80));
    // OwnNames is pure virtual here, so this cannot be done in the constructor; the derived dialog
    // has to be complete first.
    m_frame.SetFormNames(OwnNames());
    SetOutputState(false);
    UpdateButtons();
}

int TFrmCostPrint::Execute(QWidget *sheet)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(sheet);
    return ShowModalForm();
}

// Writes the placement under the same key that Execute loads it from.
void TFrmCostPrint::closeEvent(QCloseEvent *event)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::closeEvent(event);
}

void TFrmCostPrint::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control, as in the other forms of the program.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The print button is the default button. Returning without the base class keeps Enter
        // from starting a print.
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

void TFrmCostPrint::KindClicked()
{
    // Boxes and kinds correspond by index, as the constructor built one box for each kind; the
    // frame's Kinds must keep their number and order afterwards.
    for (size_t k = 0; k < ChkKinds.size(); ++k)
        m_frame.Kinds[k].Checked = ChkKinds[k]->isChecked();
    if (ChkAll) {
        LockControlEvents(true, PnlPrnType);
        // Unlocks the panel on leaving the block, whichever branch was taken.
        const auto unlock = qScopeGuard([this] { LockControlEvents(false, PnlPrnType); });
        int checked = 0;
        for (QCheckBox *box : ChkKinds)
            checked += box->isChecked() ? 1 : 0;
        // Of eight kinds, none checked clears the all box, eight check it, and three turn it gray.
        if (checked == 0 || checked == int(ChkKinds.size())) {
            ChkAll->setTristate(false);
            ChkAll->setChecked(checked > 0);
        } else if (ChkKinds.size() > 1) {
            ChkAll->setTristate(true);
            ChkAll->setCheckState(Qt::PartiallyChecked);
        }
    }
    UpdateButtons();
}

void TFrmCostPrint::AllClicked()
{
    // A click on the grayed box checks every kind.
    const bool on = ChkAll->checkState() != Qt::Unchecked;
    // Back to two states, so that the next click switches between on and off without passing
    // through gray.
    ChkAll->setTristate(false);
    ChkAll->setChecked(on);
    for (size_t k = 0; k < ChkKinds.size(); ++k) {
        // Since setChecked does not run KindClicked, the model's flag is set by hand in the next
        // statement.
        ChkKinds[k]->setChecked(on);
        m_frame.Kinds[k].Checked = on;
    }
    UpdateButtons();
}

void TFrmCostPrint::UpdateButtons()
{
    const bool any = m_frame.AnyChecked();
    BtnPrint->setEnabled(any);
    BtnExcel->setEnabled(any);
    // A gray box is left as KindClicked set it. The test of any is needed because all_of is true
    // for an empty list.
    if (ChkAll && !ChkAll->isTristate())
        ChkAll->setChecked(any && std::all_of(ChkKinds.begin(), ChkKinds.end(),
                                              [](QCheckBox *b) { return b->isChecked(); }));
}

void TFrmCostPrint::SetOutputState(bool output)
{
    PnlPrnType->setEnabled(!output);
    for (QWidget *w : m_options)
        w->setEnabled(!output);
    BtnPrint->setVisible(!output);
    BtnExcel->setVisible(!output);
    BtnCancel->setVisible(!output);
    DspPrinting->setTitle(QStringLiteral("印刷中"));
    DspPrinting->setVisible(output);
    BtnAbort->setVisible(output);
    // The window must not be closed while a job that uses its controls is still on the call stack.
    EnableCloseCommand(!output);
}

QString TFrmCostPrint::PrepareJob()
{
    const TCostProject project = ReadCostProject(m_frame.Db);
    // The job points at the global settings and holds no copy, so it sees their current values.
    m_frame.Job.Options = &GlobalSettings;
    m_frame.Job.KojiName = project.KojiName;
    m_frame.Job.KojiUpCount = project.KojiUpCount;
    m_frame.Job.FootText = GlobalSettings.Cov_CopTitle;
    // Comes after the defaults so that a dialog can replace them; the track-work dialog sets its
    // own FootText here.
    ReadChoices();
    return project.KojiName;
}

int TFrmCostPrint::Collect(TZQXlsCtrl &ctrl)
{
    DspPrinting->setTitle(QStringLiteral("出力情報を作成しています..."));
    // Shows the new title before the collection occupies the thread.
    Pump();
    return m_frame.CollectItems(ctrl.Progress());
}

void TFrmCostPrint::StartSteps(TZQXlsCtrl &ctrl, int count)
{
    IXlsProgress &p = ctrl.Progress();
    // The bar has two levels: the steps count the kinds with items, and the inner range starts at
    // 0 of 1.
    p.SetStepMode(true);
    p.SetStepMin(0);
    p.SetStepMax(count);
    p.SetStepPosition(0);
    p.SetMin(0);
    p.SetMax(1);
    p.SetPosition(0);
    Pump();
}

// Created on first use and kept for the life of this dialog. BtnPrintClick runs the print dialog
// of this form and PrintRun reads the settings back from it, so both must get the same instance.
TFrmPrn &TFrmCostPrint::Preview()
{
    // Without a parent: the dialog is disabled while its job runs.
    if (!m_preview)
        m_preview = std::make_unique<TFrmPrn>();
    return *m_preview;
}

void TFrmCostPrint::BtnAbortClick()
{
    // Only the flag is set here; the call under way is not interrupted. RunJob tests it between
    // collection and output.
    if (AskYesNo(QStringLiteral("印刷処理を中断してよろしいですか？"), MsgAnswer::No) ==
        MsgAnswer::Yes)
        m_frame.Abort = true;
}

void TFrmCostPrint::PrintRun(TZQXlsCtrl &ctrl, const QString &documentName)
{
    TFrmPrn &preview = Preview();
    const TStartInfo start = preview.GetPrnDialog()->GetPrnStartInfo();
    preview.AddForm(kPrnPrinter, preview.LastForm(), documentName);
    // Scope guards run in reverse order: the document is ended first, then its form is deleted.
    // When StartDoc fails, the second guard does not exist yet and only the form is removed.
    const auto remove = qScopeGuard([&preview] { preview.DeleteLastForm(); });
    if (preview.StartDoc() < 0)
        return;
    const auto end = qScopeGuard([&preview] { preview.EndDoc(); });
    // One start record is shared by the books of all kinds in this run.
    TStartInfo info = start;
    m_frame.PrintKinds(ctrl, documentName,
                       [&](TXlsPrnBook &book) { preview.PrintBook(book, nullptr, info); });
}

std::optional<int> TFrmCostPrint::RunJob(const std::function<void(TZQXlsCtrl &)> &output)
{
    try {
        // Declared first and therefore released last, after the controls are back in their idle
        // state.
        const TBusyScope busy(this);
        TZQXlsCtrl ctrl(this, std::make_unique<TBarProgress>(*ProgressBar));
        SetOutputState(true);
        // Must follow ctrl, because the guard still uses its progress when it runs. It covers the
        // normal return and exceptions alike.
        const auto idle = qScopeGuard([&] {
            ctrl.Progress().SetStepMode(false);
            SetOutputState(false);
        });
        const int count = Collect(ctrl);
        if (count > 0 && !m_frame.Abort) {
            StartSteps(ctrl, count);
            output(ctrl);
        }
        // The count is returned after an abort as well, so callers have to look at Abort before
        // they judge the count.
        return count;
    } catch (const EZQError &e) {
        // Unwinding has already run the guard, so the message appears over a dialog that is idle
        // again.
        ShowError(e.Message());
        return std::nullopt;
    }
}

void TFrmCostPrint::BtnPrintClick()
{
    // Pumped events could deliver another click during a job; a disabled dialog refuses the
    // command.
    if (!CommandGuard().Enter() || !isEnabled())
        return;
    const QString name = PrepareJob();
    // A first test before any dialog opens. The collection can still find nothing, which is why
    // the count is tested again at the end.
    if (!m_frame.Available()) {
        ShowWarning(QStringLiteral("印字データがありません。"));
        return;
    }
    m_frame.Abort = false;
    TPrnDialog *dialog = Preview().GetPrnDialog();
    TDesignStartPage store(m_frame.Db);
    dialog->SetStartPageStore(&store);
    // The store is a local object while the print dialog lives on in the preview form, so the
    // pointer is withdrawn on each way out.
    const auto unbind = qScopeGuard([dialog] { dialog->SetStartPageStore(nullptr); });
    dialog->Options = poNoCopies | poDesignStartPage;
    if (!dialog->Execute())
        return;
    const std::optional<int> count = RunJob([&](TZQXlsCtrl &ctrl) {
        DspPrinting->setTitle(QStringLiteral("印刷中..."));
        PrintRun(ctrl, SafeDocumentName(name));
    });
    if (!count)
        return;
    // Abort is tested first: a job stopped before output may have a positive count and would
    // otherwise be reported as complete.
    if (m_frame.Abort)
        ShowWarning(QStringLiteral("印刷が中断されました。"));
    else if (*count < 1)
        ShowWarning(QStringLiteral("印字データがありません。"));
    else
        ShowInfo(QStringLiteral("印刷は完了しました。     "));
}

void TFrmCostPrint::BtnExcelClick()
{
    if (!CommandGuard().Enter() || !isEnabled())
        return;
    const QString name = PrepareJob();
    if (!m_frame.Available()) {
        ShowWarning(QStringLiteral("Excel出力データがありません。"));
        return;
    }
    m_frame.Abort = false;
    const QString fileName = SafeDocumentName(name);
    // The user is told about converted characters only when the safe name differs from the project
    // name.
    if (fileName != name)
        ShowInfo(QStringLiteral(
                     "%1に使用出来ない文字が含まれています。\r\n「%2」の文字は、%3に変換します。")
                     .arg(QStringLiteral("ファイル名"), QString::fromUtf16(kNameUnsafeChars),
                          QStringLiteral("全角")));
    const std::optional<TExcelChoice> choice = AskExcelFile(fileName);
    if (!choice)
        return;
    // The controller is gone once RunJob returns, so its abort state is copied out inside the job.
    bool jobAborted = false;
    const std::optional<int> count = RunJob([&](TZQXlsCtrl &ctrl) {
        DspPrinting->setTitle(QStringLiteral("Excelにデータを出力しています..."));
        m_frame.ExcelKinds(ctrl, choice->FileName, choice->Version);
        jobAborted = ctrl.GetAborted();
    });
    if (!count)
        return;
    if (m_frame.Abort)
        ShowWarning(QStringLiteral("Excel出力が中断されました。"));
    else if (*count < 1)
        ShowWarning(QStringLiteral("Excel出力データがありません。"));
    else
        ShowInfo(QStringLiteral("Excel出力は完了しました。"));
    // Lets the idle dialog repaint before the spreadsheet program is started.
    Pump();
    // The book is opened only when neither abort flag is set, some kind had items and the file is
    // really there.
    if (!m_frame.Abort && !jobAborted && *count > 0 && QFileInfo::exists(choice->FileName) &&
        OpenBook)
        OpenBook(choice->FileName);
}

} // namespace zq::printouts
