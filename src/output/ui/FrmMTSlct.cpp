/*
 * Renews the contents list, page counts and covers of a design and previews the contents. Setup
 * binds the tree and loads the start page before ShowModal. The update button runs RunUpdate,
 * which renews the covers if chosen, then counts pages, then rebuilds the contents; unless
 * aborted, the preview follows. ShowBusy and ShowIdle swap the controls around a run, m_running
 * keeps a second run from starting, and m_abort carries the abort button's answer to the checks
 * between the steps.
 */
#include "output/ui/FrmMTSlct.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/Graphics.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/ContentsRun.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "output/ui/PrnDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

TFrmMTSlct::TFrmMTSlct(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner)
    : TFrmSlctForm(db, owner)
    , PnlTopLabel(
          new QLabel(QStringLiteral("　　目次・（中）表紙を更新します。処理を選択してください。")))
    , GrpMain(new QGroupBox(QStringLiteral(" 処理選択 ")))
    , RdoMTC_MTOnly(new QRadioButton(QStringLiteral("ページ番号だけを更新する")))
    , RdoMTC_ALL(new QRadioButton(QStringLiteral("目次・(中)表紙をすべて更新する")))
    , ChkMTC_Clear(new QCheckBox(QStringLiteral("(中)表紙の既存の内容を削除(クリア)する")))
    , EdtStartPageNo(NewPageNumberEdit(-9, 10000))
    , BtnOK(new QPushButton(QStringLiteral("更  新")))
    , BtnAbort(new QPushButton(QStringLiteral("更新中止")))
    , BtnPreview(new QPushButton(QStringLiteral("目次プレビュー")))
    , BtnCancel(new QPushButton(QStringLiteral("閉じる(&C)")))
    , BtnPrn(new QPushButton(QStringLiteral("OK")))
    , DspPrinting(new QGroupBox(QStringLiteral("更新中")))
    , ListName(new QLabel)
    , ProgressBar(new QProgressBar)
    , PnlBtmBtnsR(new QWidget)
    , m_editors(editors)
{
    setObjectName(QStringLiteral("FrmMTSlct"));
    setWindowTitle(QStringLiteral("目次・（中）表紙の更新"));
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(92));

    auto *top = new QHBoxLayout;
    top->addWidget(PnlTopLabel, 1);
    top->addWidget(BtnReLoad);

    // Set before the toggled signals are connected, so the clear box gets its state from ShowIdle
    // at the end of the constructor.
    RdoMTC_ALL->setChecked(true);
    auto *choices = new QVBoxLayout(GrpMain);
    choices->addWidget(RdoMTC_MTOnly);
    choices->addWidget(RdoMTC_ALL);
    auto *clear = new QHBoxLayout;
    clear->addSpacing(20);
    clear->addWidget(ChkMTC_Clear);
    choices->addLayout(clear);

    EdtStartPageNo->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *start = new QGridLayout;
    auto *startLabel = new QLabel(QStringLiteral("ページ番号初期値"));
    startLabel->setBuddy(EdtStartPageNo->Edit());
    start->addWidget(startLabel, 0, 0, 1, 3);
    start->addWidget(EdtStartPageNo, 1, 0);
    start->addWidget(new QLabel(QStringLiteral("頁")), 1, 1);
    // Repeats the limits passed to NewPageNumberEdit; the two must be changed together.
    start->addWidget(new QLabel(QStringLiteral("(-9  ～　10000)")), 2, 0, 1, 3);
    start->setRowStretch(3, 1);

    auto *busy = new QVBoxLayout(DspPrinting);
    busy->addWidget(ListName);
    busy->addWidget(ProgressBar);

    BtnOK->setDefault(true);
    BtnOK->setIcon(ControlsIcon(QStringLiteral("update")));
    BtnPreview->setIcon(ControlsIcon(QStringLiteral("preview")));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("exit")));
    BtnAbort->setIcon(ControlsIcon(QStringLiteral("abort")));
    BtnPrn->setIcon(ControlsIcon(QStringLiteral("print")));
    auto *rightButtons = new QVBoxLayout(PnlBtmBtnsR);
    rightButtons->setContentsMargins(0, 0, 0, 0);
    rightButtons->addWidget(BtnPrn);
    rightButtons->addWidget(BtnCancel);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnPreview);
    buttons->addWidget(BtnAbort);
    buttons->addStretch();
    buttons->addWidget(PnlBtmBtnsR);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(GrpMain, 2);
    bottom->addWidget(DspPrinting, 2);
    bottom->addLayout(start);
    bottom->addLayout(buttons);

    // The widgets were created without a parent; installing the layout makes them children of the
    // dialog, which then owns them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(&Pane(), 1);
    layout->addLayout(bottom);
    BtnPrn->hide();
    PnlTopLabel->setWordWrap(true);
    FitMinimumSize();

    connect(RdoMTC_MTOnly, &QRadioButton::toggled, this, [this] { UpdateClearOption(); });
    connect(RdoMTC_ALL, &QRadioButton::toggled, this, [this] { UpdateClearOption(); });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMTSlct::BtnOKClick);
    connect(BtnAbort, &QPushButton::clicked, this, &TFrmMTSlct::BtnAbortClick);
    connect(BtnPreview, &QPushButton::clicked, this, &TFrmMTSlct::BtnPreviewClick);
    // 2 means closed and 1 means go on; the batch print dialog tests for 1.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnPrn, &QPushButton::clicked, this, [this] { done(1); });
    connect(EdtStartPageNo->Edit(), &TEditEx::OnEnter, this,
            [this] { EdtStartPageNo->Edit()->selectAll(); });
    ShowIdle();
}

TFrmMTSlct::~TFrmMTSlct() = default;

void TFrmMTSlct::Setup(TVstDisp *view, int mode, int pattern, TZQXlsCtrl *ctrl, int pageNumbers)
{
    BindTree(view, pattern);
    m_mode = mode;
    m_ctrl = ctrl;
    m_pageNumbers = pageNumbers != 0;
    const int start = WorkOpen(m_db) ? m_db.GetPrintStartPage() : 1;
    EdtStartPageNo->SetPosition(start);
    EdtStartPageNo->SetText(QString::number(start));
    ShowIdle();
}

void TFrmMTSlct::EnterConfirmMode()
{
    // m_confirm is not cleared again, and ShowIdle reads it, so the reload button and ticking stay
    // off after an update run from this mode.
    m_confirm = true;
    BtnReLoad->hide();
    Pane().SetTicking(false);
    BtnPrn->show();
    BtnCancel->setText(QStringLiteral("キャンセル"));
}

int TFrmMTSlct::ShowModal(QWidget *owner)
{
    return ShowPlaced(owner);
}

int TFrmMTSlct::StartPage() const
{
    // The edit's range of -9 to 10000 fits into 16 bits, so the cast keeps such numbers unchanged.
    return qint16(StrToIntSafe(EdtStartPageNo->Text()));
}

void TFrmMTSlct::WriteContents(TXlsBook &book, const TAXType &entry, IXlsProgress *progress)
{
    // The qualifier is needed: the plain name would find this member function, not the free one.
    zq::WriteContents(book, entry, GlobalSettings, StoredContents(m_db), m_pageNumbers, progress);
}

void TFrmMTSlct::StoreOnClose()
{
    // The start page is stored in both modes, the ticks only in mode 0; in mode 1 the batch dialog
    // has stored them before opening this one.
    EdtStartPageNo->ApplyText();
    m_db.SetPrintStartPage(qint16(StartPage()));
    if (m_mode == 0)
        StoreMarks();
}

// ---- states

void TFrmMTSlct::ShowIdle()
{
    // Undoes ShowBusy and also sets the first state, being called from the constructor and Setup.
    // In confirm mode ticking is not turned on again.
    if (!m_confirm)
        Pane().SetTicking(true);
    BtnReLoad->setVisible(!m_confirm);
    for (QWidget *w : {static_cast<QWidget *>(BtnOK), static_cast<QWidget *>(BtnPreview),
                       PnlBtmBtnsR, static_cast<QWidget *>(GrpMain)})
        w->show();
    DspPrinting->hide();
    BtnAbort->hide();
    GrpMain->setEnabled(true);
    EdtStartPageNo->SetEnabled(true);
    UpdateClearOption();
    EnableCloseCommand(true);
}

void TFrmMTSlct::ShowBusy()
{
    // The buttons that start, preview or close are hidden and the close command is switched off,
    // so the abort button is what remains while the run lasts.
    Pane().SetTicking(false);
    for (QWidget *w :
         {static_cast<QWidget *>(BtnReLoad), static_cast<QWidget *>(BtnOK),
          static_cast<QWidget *>(BtnPreview), PnlBtmBtnsR, static_cast<QWidget *>(GrpMain)})
        w->hide();
    DspPrinting->show();
    BtnAbort->show();
    GrpMain->setEnabled(false);
    ChkMTC_Clear->setEnabled(false);
    EdtStartPageNo->SetEnabled(false);
    EnableCloseCommand(false);
}

void TFrmMTSlct::EnableButtons(bool flag)
{
    for (QPushButton *b : {BtnReLoad, BtnOK, BtnPreview, BtnPrn, BtnCancel})
        b->setEnabled(flag);
}

void TFrmMTSlct::UpdateClearOption()
{
    // UpdateCoverPages reads this box and runs for the full update, so the box has no meaning when
    // page numbers alone are renewed.
    ChkMTC_Clear->setEnabled(!RdoMTC_MTOnly->isChecked());
}

// ---- commands

void TFrmMTSlct::BtnAbortClick()
{
    // Saying yes merely sets the flag: the cover renewal is told to stop after the current node,
    // and RunUpdate skips the steps that have not begun.
    if (AskYesNo(QStringLiteral("印刷処理を中断してよろしいですか？"), MsgAnswer::No) ==
        MsgAnswer::Yes)
        m_abort = true;
    else
        Pane().TreeView().setFocus();
}

void TFrmMTSlct::BtnOKClick()
{
    // The cover renewal processes events, so a further click can arrive during a run;
    // PreviewContents disables the dialog, hence the second test.
    if (m_running || !isEnabled())
        return;
    if (AskYesNo(QStringLiteral("目次・表紙・中表紙データを更新します。\r\nよろしいですか？"),
                 MsgAnswer::No) != MsgAnswer::Yes)
        return;
    m_running = true;
    const auto release = qScopeGuard([this] { m_running = false; });
    try {
        RunUpdate();
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        return;
    }
    // Shown after an abort too, since sheets may have been left out before it.
    if (!m_notRenewed.isEmpty())
        ShowWarning(QStringLiteral("次の表紙・中表紙・見出しは、この版では更新できませんでした。") +
                    NamedSheetList(m_notRenewed));
    if (!m_abort)
        PreviewContents();
}

void TFrmMTSlct::RunUpdate()
{
    m_abort = false;
    m_notRenewed.clear();
    // A range of 0 to 0 would make Qt show an endless busy bar, so an empty tree counts as one
    // step.
    ProgressBar->setRange(0, std::max(1, int(Slct().Tree().GetAllItems().size())));
    ProgressBar->setValue(0);
    ListName->clear();
    SetMouseCursor(this, Qt::WaitCursor);
    SuppressMouseCursor(true);
    ShowBusy();
    const auto idle = qScopeGuard([this] {
        ShowIdle();
        SuppressMouseCursor(false);
        SetMouseCursor(this, Qt::ArrowCursor);
    });
    if (!m_abort && RdoMTC_ALL->isChecked())
        UpdateCoverPages();
    // The page counts are renewed after the covers and before the contents list, so the list is
    // built on the new state. Without a view this step is left out.
    if (!m_abort && View()) {
        View()->RunRecalc(nullptr, kPageCountRunKind, false);
        m_db.Modified = true;
    }
    if (!m_abort) {
        EdtStartPageNo->ApplyText();
        const TLsObj *sheet = ContentsSheet(Slct());
        // The page count of the contents sheet is passed as a function, so UpdateContents chooses
        // when it is taken.
        UpdateContents(m_db, Slct(), GlobalSettings, StartPage(),
                       [&] { return CountContentsPages(m_db, sheet, GlobalSettings, this); });
    }
}

void TFrmMTSlct::UpdateCoverPages()
{
    TCoverRenewal renewal(m_editors, View(), Slct(), GlobalSettings);
    renewal.Clear = ChkMTC_Clear->isChecked();
    renewal.SheetStarted = [this](TVstNode *node, const TLsObj &sheet) {
        ShowNode(node);
        ListName->setText(sheet.LsNam);
    };
    // processEvents lets a click on the abort button arrive; returning false asks the renewal to
    // stop.
    renewal.NodeDone = [this] {
        ProgressBar->setValue(ProgressBar->value() + 1);
        QApplication::processEvents();
        return !m_abort;
    };
    m_notRenewed = renewal.Run();
}

void TFrmMTSlct::BtnPreviewClick()
{
    if (m_running || !isEnabled())
        return;
    m_running = true;
    const auto release = qScopeGuard([this] { m_running = false; });
    try {
        PreviewContents();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmMTSlct::PreviewContents()
{
    const TLsObj *sheet = ContentsSheet(Slct());
    TXlsCtrlJob job(this);
    SetMouseCursor(this, Qt::WaitCursor);
    SuppressMouseCursor(true);
    setEnabled(false);
    const auto restore = qScopeGuard([this] {
        setEnabled(true);
        SuppressMouseCursor(false);
        SetMouseCursor(this, Qt::ArrowCursor);
    });
    job.SetProgressSteps(0, 1);
    if (!WriteContentsBook(*job.Ctrl(), m_db, sheet, GlobalSettings, m_pageNumbers))
        return;
    TFrmPrn &preview = Preview();
    preview.AddForm(kPrnPreview, preview.LastForm(), ContentsBookName());
    // Guards run in reverse order: the form is deleted first, then the dialog is enabled again,
    // and job, which holds the printed book, goes last.
    const auto remove = qScopeGuard([&preview] { preview.DeleteLastForm(); });
    // A negative result means no document was begun, so EndDoc is not called; the form is still
    // removed.
    if (preview.StartDoc() < 0)
        return;
    TStartInfo start;
    preview.PrintBook(job.Ctrl()->PrnBook(), &job.ProgressForm(), start);
    preview.EndDoc();
}

} // namespace zq
