/*
 * Holds a small dialog that chooses an output pattern and the dialog that prints the ticked sheets
 * as one job. A print click checks the ticks, has the contents settings confirmed where needed and
 * asks for the printer; PrintRun then writes one sheet at a time into a reused book and passes it
 * to the same print document. What happened is collected in m_result, and ShowResult turns it into
 * one message. Setup must bind the tree first, and m_running bars a second run.
 */
#include "output/ui/FrmPSlct.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "formula/CalcOrder.h"
#include "foundation/Graphics.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmConfig.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/ContentsRun.h"
#include "output/XlsCtrl.h"
#include "output/ui/FrmMTSlct.h"
#include "output/ui/PrnDialog.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

// ---- the pattern choice

TFrmSlctPPatt::TFrmSlctPPatt(QWidget *owner)
    : TFormEx(owner)
    , LblPPatt(new QLabel)
    , CmbPPatt(new QComboBox)
    , BtnOK(new QPushButton(QStringLiteral("OK")))
    , BtnCancel(new QPushButton(QStringLiteral("キャンセル")))
{
    setObjectName(QStringLiteral("FrmSlctPPatt"));
    // Pattern returns the index in this list, so the order is fixed: 0 is the current setting, 1
    // to 3 are the patterns.
    CmbPPatt->addItems({QStringLiteral("現在の設定"), QStringLiteral("パターン１"),
                        QStringLiteral("パターン２"), QStringLiteral("パターン３")});
    CmbPPatt->setMinimumContentsLength(12);
    BtnOK->setDefault(true);
    BtnOK->setIcon(ControlsIcon(QStringLiteral("apply-style")));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("exit")));
    auto *row = new QHBoxLayout;
    row->addWidget(LblPPatt);
    row->addWidget(CmbPPatt, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Gives the dialog its print texts even when the caller does not call Setup.
    Setup(1);
}

void TFrmSlctPPatt::Setup(int type)
{
    // 1 is printing and 2 is Excel output; another value leaves texts and choice as they were.
    if (type != 1 && type != 2)
        return;
    const bool print = type == 1;
    setWindowTitle(print ? QStringLiteral("印刷パターン選択")
                         : QStringLiteral("Excel出力パターン選択"));
    LblPPatt->setText(print ? QStringLiteral("       印刷パターン")
                            : QStringLiteral("Excel出力パターン"));
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(print ? 80 : 9));
    // Goes back to the current setting, so a reused dialog does not keep the last choice.
    CmbPPatt->setCurrentIndex(0);
    CmbPPatt->setEnabled(true);
    CmbPPatt->setVisible(true);
    BtnOK->setText(QStringLiteral("OK"));
    BtnCancel->setText(QStringLiteral("キャンセル"));
}

int TFrmSlctPPatt::ShowDialog(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

int TFrmSlctPPatt::Pattern() const
{
    return CmbPPatt->currentIndex();
}

// ---- the batch dialog

TFrmPSlct::TFrmPSlct(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner)
    : TFrmSheetRun(db, editors, QStringLiteral("印刷中止"),
                   QStringLiteral("印刷処理を中断してよろしいですか？"), owner)
    , BtnPrint(new QPushButton(QStringLiteral("印　刷")))
    , BtnCancel(new QPushButton(QStringLiteral("キャンセル")))
{
    setObjectName(QStringLiteral("FrmPSlct"));
    setWindowTitle(QStringLiteral("印刷帳票の選択"));
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(80));
    GrpPrinting->setTitle(QStringLiteral("印刷中"));
    BtnPrint->setDefault(true);
    BtnPrint->setIcon(ControlsIcon(QStringLiteral("print")));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("exit")));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BtnReLoad);
    bottom->addWidget(GrpPrinting, 1);
    bottom->addStretch();
    bottom->addWidget(BtnPrint);
    bottom->addWidget(BtnAbort);
    bottom->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&Pane(), 1);
    layout->addLayout(bottom);
    FitMinimumSize();
    connect(BtnPrint, &QPushButton::clicked, this, &TFrmPSlct::BtnPrintClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Can be replaced; ConfirmContents takes 1 as consent, and any other result, or an empty
    // function, as a refusal.
    ConfigDialog = [this](QWidget *over) {
        TFrmConfig config(m_db, over);
        config.Setup(cpmCovers);
        config.HideSettingsFileButtons();
        return config.ShowDialog(over);
    };
    SetPrintMode(false);
}

TFrmPSlct::~TFrmPSlct() = default;

void TFrmPSlct::Setup(TVstDisp *view, int pattern)
{
    BindTree(view, pattern);
    // The printer dialog is reached through the preview and outlives a run, so it holds no start
    // page store until a run sets its own.
    Preview().GetPrnDialog()->SetStartPageStore(nullptr);
    SetPrintMode(false);
}

void TFrmPSlct::SetPrintMode(bool on)
{
    SetRunMode(on, {BtnPrint, BtnCancel});
}

bool TFrmPSlct::ConfirmContents()
{
    // Returns true when printing may go on. Nothing needs confirming unless both the root node and
    // the contents sheet are marked for output.
    TVstNode *root = Slct().Tree().GetFirst();
    TTrObj *record = Slct().Record(root);
    if (!record || record->TrWSlt == 0)
        return true;
    const TLsObj *contents = ContentsSheet(Slct());
    if (!contents || contents->LsWSlt == 0)
        return true;
    if (!ConfigDialog || ConfigDialog(this) != 1)
        return false;
    m_db.Modified = true;
    // Stored here because the next dialog runs in mode 1, which does not store ticks when it
    // closes.
    StoreMarks();
    TFrmMTSlct dialog(m_db, m_editors, this);
    dialog.Setup(View(), 1, 0, nullptr, 1);
    // Setup has just turned ticking on, and this turns it off again.
    dialog.EnterConfirmMode();
    // Cancelling stops the printing, but an update already run in that dialog stays.
    if (dialog.ShowModal(this) != 1)
        return false;
    m_db.Modified = true;
    return true;
}

void TFrmPSlct::BtnPrintClick()
{
    if (m_running || !isEnabled())
        return;
    m_running = true;
    const auto release = qScopeGuard([this] { m_running = false; });
    // Nothing ticked asks for no contents, printer or file.
    if (Slct().PrintList().empty()) {
        ShowWarning(QStringLiteral("印刷する帳票を指定してください。"));
        return;
    }
    try {
        if (!ConfirmContents())
            return;
        TPrnDialog *dialog = Preview().GetPrnDialog();
        // The store is a local, so the guard must take it out of the longer-living dialog before
        // it goes; being declared later, the guard runs first.
        TDesignStartPage store(m_db);
        dialog->SetStartPageStore(&store);
        const auto unbind = qScopeGuard([dialog] { dialog->SetStartPageStore(nullptr); });
        dialog->Options = poPageNums | poNoCopies | poDesignStartPage;
        // A cancelled printer dialog returns before m_result is touched and shows no message.
        if (!dialog->Execute())
            return;
        SetMouseCursor(this, Qt::WaitCursor);
        SuppressMouseCursor(true);
        const auto restore = qScopeGuard([this] {
            SuppressMouseCursor(false);
            SetMouseCursor(this, Qt::ArrowCursor);
        });
        m_result = PrintRun();
    } catch (const EZQError &e) {
        // Returns without ShowResult, since m_result may still be that of an earlier run.
        ShowError(e.Message());
        return;
    }
    ShowResult();
}

TBatchPrintResult TFrmPSlct::PrintRun()
{
    TBatchPrintResult result;
    m_abort = false;
    const std::vector<TTrvSlctSheet> list = Slct().PrintList();
    TPrnDialog *dialog = Preview().GetPrnDialog();
    const TPrnChoice choice = dialog->PrintChoice();
    // One start record serves the whole run, so the page number goes on from sheet to sheet.
    TStartInfo start = dialog->GetPrnStartInfo();
    TZQXlsCtrl ctrl(this, RunProgress());
    ProgressBar->setRange(0, int(list.size()));
    SetPrintMode(true);
    const auto select = qScopeGuard([this] { SetPrintMode(false); });
    const QString name = DocumentName();
    TFrmPrn &output = Preview();
    // The form and document are opened once, so the ticked sheets come out as one print job.
    output.AddForm(kPrnPrinter, output.LastForm(), name);
    const auto remove = qScopeGuard([&] {
        // An aborted or failed run is no whole document: a file printer keeps the file it had
        // and a printer gets none of the run's pages.
        if (result.Started)
            output.EndDoc(!result.Aborted && result.Failed.isEmpty());
        output.DeleteLastForm();
    });
    // Started stays false here, so the guard skips EndDoc and ShowResult stays silent.
    if (output.StartDoc() < 0)
        return result;
    result.Started = true;
    RunSheets(ctrl, list, result, [&](size_t, const TTrvSlctSheet &sheet, TAXType &entry) {
        TXlsPrnBook &book = ctrl.PrnBook();
        // Emptied for each sheet, so the book passed to PrintBook does not repeat the sheets
        // before it.
        book.Clear();
        if (book.CreateBook(name, 0, 0) < 0)
            return TSheetStep::Skipped;
        // Lets a click on the abort button come through between sheets.
        QApplication::processEvents();
        book.CloseBook(name, true);
        entry.BookName = name;
        if (!PrintSheet(ctrl, sheet, entry, name))
            return TSheetStep::NotBuilt;
        // Left out by the sheet's own print options (a cover of a level not printed).
        if (book.Count() == 0 || !entry.Active)
            return TSheetStep::Skipped;
        output.PrintBook(book, nullptr, start);
        // With a range ending at page 5, a PageNo of 6 after this sheet means that no later sheet
        // can fall in the range, so the run ends; at 5 it goes on.
        if (choice.Range == prPageNums && choice.ToPage < start.PageNo)
            return TSheetStep::WrittenLast;
        return TSheetStep::Written;
    });
    return result;
}

bool TFrmPSlct::PrintSheet(TZQXlsCtrl &ctrl, const TTrvSlctSheet &sheet, TAXType &entry,
                           const QString &bookName)
{
    TXlsPrnBook &book = ctrl.PrnBook();
    const std::unique_ptr<ISheetEditor> editor = MakeEditor(ctrl, sheet);
    book.OpenBook(bookName, bookName);
    book.SelectBook(bookName)->RestoreCurrent();
    bool written = false;
    {
        // The inner block closes the book before the code below may clear it, and also when
        // WriteSheet throws.
        const auto close = qScopeGuard([&] { book.CloseBook(bookName, true); });
        written = WriteSheet(ctrl, sheet, editor.get(), book, entry);
    }
    // A sheet nobody wrote leaves its entry idle and its book without sheets.
    if (!written) {
        entry.Active = 0;
        book.Clear();
    }
    return written;
}

void TFrmPSlct::ShowResult()
{
    const TBatchPrintResult &r = m_result;
    // The first matching case decides, so the order counts. A failure comes first and also names
    // the sheets that were not built, since no later message is shown.
    if (!r.Failed.isEmpty()) {
        ShowError(QStringLiteral("「%1」を印刷できませんでした。印刷を中止しました。\n%2")
                      .arg(r.Failed, r.FailedMessage) +
                  (r.NotBuilt.isEmpty()
                       ? QString()
                       : QStringLiteral("\n\n次の帳票は、この版では印刷できません。") +
                             NamedSheetList(r.NotBuilt)));
        return;
    }
    if (!r.Started)
        return;
    if (r.Aborted) {
        ShowWarning(QStringLiteral("印刷が中断されました。"));
        return;
    }
    if (!r.NotBuilt.isEmpty()) {
        ShowWarning(QStringLiteral("次の帳票は、この版では印刷できないため印刷しませんでした。") +
                    NamedSheetList(r.NotBuilt));
        return;
    }
    // Sheets were ticked but none was written, for example because their own print options left
    // them out.
    if (r.Written == 0) {
        ShowWarning(QStringLiteral("印刷する帳票を指定してください。"));
        return;
    }
    ShowInfo(QStringLiteral("印刷は完了しました。     "));
}

} // namespace zq
