/*
 * Lets the user tick items in a master tree and adds them beside or under a target node of a
 * design. A derived class fills the tree through FillTree and names the target through
 * SetupTarget; the first showing then loads the master data and fills the tree. Choosing another
 * level gives the tree a new context and, once the dialog has been shown, fills it again. OK work
 * goes through RunAdd, which feeds the progress bar from the run's callbacks and closes the dialog
 * only when the run ends without an exception.
 */
#include "mainwindow/ui/FrmMstAdd.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmWait.h"
#include "controls/ui/WaitWindowHost.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/ui/DialogParts.h"
#include "mainwindow/ui/FrmFind.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

// The caller must keep the result in a named variable: the guard restores the cursor when it is
// destroyed, so a discarded result would end the wait cursor at once. Qt stacks override cursors,
// so each set needs exactly one restore.
auto BusyCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
}

QString LevelCaption(int level)
{
    return GetLevelName(level, 0);
}

} // namespace

TFrmMstAdd::TFrmMstAdd(TDbZQ &db, const TTrvMstView::TMake &make, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("体系ツリーの追加"));
    setWindowIcon(ControlsIcon(QStringLiteral("master-reference")));
    setMinimumSize(540, 420);

    PnlTopLabel = new QWidget;
    PnlTopLabel->setObjectName(QStringLiteral("PnlTopLabel"));
    LblTop = new QLabel(QStringLiteral("追加する項目にチェックを付けてください。"));
    BtnFind = new QPushButton(ControlsIcon(QStringLiteral("find")), QStringLiteral("検索(&F)"));
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnReLoad =
        new QPushButton(ControlsIcon(QStringLiteral("update")), QStringLiteral("再試行(&R)"));
    BtnReLoad->setObjectName(QStringLiteral("BtnReLoad"));
    auto *top = new QHBoxLayout(PnlTopLabel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(LblTop, 1);
    top->addWidget(BtnFind);
    top->addWidget(BtnReLoad);

    TrvView = new TTrvMstView(make);
    TrvView->setObjectName(QStringLiteral("TrvMSlct"));
    TrvView->setMinimumHeight(fontMetrics().lineSpacing() * 12);

    const TAddPlaceBoxes place = MakeAddPlaceBoxes(Qt::Vertical);
    PnlAddKind = place.PnlAddKind;
    rdoAddKindPar = place.rdoAddKindPar;
    rdoAddKindCld = place.rdoAddKindCld;
    PnlAddPos = place.PnlAddPos;
    rdoAddPosOn = place.rdoAddPosOn;
    rdoAddPosUn = place.rdoAddPosUn;
    rdoAddPosUn->setChecked(true);

    PnlTopBtns2 = new QWidget;
    PnlTopBtns2->setObjectName(QStringLiteral("PnlTopBtns2"));
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("insert")), QStringLiteral("追　加"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QVBoxLayout(PnlTopBtns2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    m_side = new QVBoxLayout;
    m_side->addWidget(PnlAddKind);
    m_side->addWidget(PnlAddPos);
    m_side->addStretch(1);
    m_side->addWidget(PnlTopBtns2);

    ProgressBar = new QProgressBar;
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    auto *middle = new QHBoxLayout;
    middle->addWidget(TrvView, 1);
    middle->addLayout(m_side);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnlTopLabel);
    layout->addLayout(middle, 1);
    layout->addWidget(ProgressBar);

    FindDialog = new TFrmFind(this);
    connect(FindDialog, &TFrmFind::Find, this, &TFrmMstAdd::FindDialogFind);
    connect(BtnFind, &QPushButton::clicked, this, &TFrmMstAdd::FindClick);
    connect(BtnReLoad, &QPushButton::clicked, this, &TFrmMstAdd::ReloadTree);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Switching between the radios emits toggled for both, one going off and one going on.
    // Reacting only to the one going on makes a single choice refill the tree once.
    for (QRadioButton *r : {rdoAddKindPar, rdoAddKindCld})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rdoAddKindClick();
        });
    resize(640, 480);
}

TFrmMstAdd::~TFrmMstAdd() = default;

int TFrmMstAdd::AddLevel() const
{
    // The level travels in the radio's Tag property, which SetupTarget writes. If neither radio is
    // checked the same-level one counts, and without a Tag the result is 0.
    const QRadioButton *r = rdoAddKindCld->isChecked() ? rdoAddKindCld : rdoAddKindPar;
    return r->property("Tag").toInt();
}

void TFrmMstAdd::SetupTarget(TVstDisp *tree, TVstNode *target, const TAddKinds &kinds)
{
    m_tree = tree;
    m_target = target;
    // With signals blocked, setting the radios does not reach rdoAddKindClick, so the tree is not
    // refilled halfway through the setup. The position captions and the tree's context therefore
    // stay as they were until rdoAddKindClick runs.
    const QSignalBlocker blockPar(rdoAddKindPar);
    const QSignalBlocker blockCld(rdoAddKindCld);
    rdoAddKindPar->setProperty("Tag", kinds.SameLevel);
    rdoAddKindCld->setProperty("Tag", kinds.ChildLevel);
    rdoAddKindPar->setText(LevelCaption(kinds.SameLevel));
    rdoAddKindCld->setText(LevelCaption(kinds.ChildLevel));
    rdoAddKindPar->setVisible(kinds.Same);
    rdoAddKindCld->setVisible(kinds.Child);
    // Where only the child level is offered its radio is on, otherwise the same level's.
    rdoAddKindCld->setChecked(!kinds.Same);
    rdoAddKindPar->setChecked(kinds.Same);
    rdoAddPosUn->setChecked(true);
}

void TFrmMstAdd::rdoAddKindClick()
{
    // The position radios change meaning with the level: beside the target they read directly
    // above and directly below, under it first and last. RunAdd passes only whether rdoAddPosOn is
    // checked, so that radio must stay the earlier place in both cases.
    const bool same = rdoAddKindPar->isChecked();
    rdoAddPosOn->setText(same ? QStringLiteral("直ぐ上") : QStringLiteral("先頭"));
    rdoAddPosUn->setText(same ? QStringLiteral("直ぐ下") : QStringLiteral("末尾"));
    // The context is set ahead of the refill so that FillTree starts with the new level in place.
    // Before the first showing there is no refill here, because showEvent loads the masters and
    // fills the tree itself.
    Trv().SetAddContext(AddLevel(), m_design);
    if (m_activated)
        ReloadTree();
}

int TFrmMstAdd::ShowModalOver(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    return exec();
}

void TFrmMstAdd::done(int result)
{
    // Accepting, rejecting and closing the window all pass through done, so the placement is kept
    // for a cancelled dialog too. The find window is a separate window and has to be hidden here.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    FindDialog->hide();
    TFormEx::done(result);
}

void TFrmMstAdd::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (m_activated)
        return;
    // Show events can come more than once, so the flag limits loading to the first. It is set
    // before the load, so a failed load is not repeated by a later show event.
    m_activated = true;
    try {
        LoadMasters();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    // This runs after a failed load as well; its guards leave Cancel and reload enabled.
    ReloadTree();
}

void TFrmMstAdd::LoadMasters()
{
    TWaitWindowHost wait(this);
    m_db.OpenWorkTables();
    // The guard is created only after the open has succeeded, so a failed open is not followed by
    // a close. From then on the tables are closed even if the load throws.
    const auto close = qScopeGuard([&] { m_db.CloseWorkTables(); });
    LoadTreeMasterFor(m_db, &wait, &m_masters, &m_list, *m_db.TblATW, m_design.CostLinked);
}

void TFrmMstAdd::ReloadTree()
{
    EnableButtons(false);
    const auto busy = BusyCursor();
    // Guards run in reverse order: the view's update ends first, then the buttons are enabled,
    // then the cursor returns. EnableButtons thus counts the top nodes after the fill, and an
    // exception from FillTree still unwinds all three.
    const auto enable = qScopeGuard([this] { EnableButtons(true); });
    TrvView->BeginUpdate();
    const auto update = qScopeGuard([this] { TrvView->EndUpdate(); });
    FillTree();
    TrvView->scrollToTop();
    TrvView->setFocus();
}

void TFrmMstAdd::EnableButtons(bool on)
{
    const bool filled = Trv().Tree().TopCount() > 0;
    for (QPushButton *b : {BtnCancel, BtnReLoad})
        b->setEnabled(on);
    BtnOK->setEnabled(on && filled);
    BtnFind->setEnabled(on && filled);
    EnableCloseCommand(on);
}

void TFrmMstAdd::RunAdd(TMstAddRun &run)
{
    if (!isEnabled() || Trv().Tree().TopCount() == 0)
        return;
    const auto busy = BusyCursor();
    // Values start at 0, so 10 nodes give the range 0 to 9. A single node gives 0 to 0, which Qt
    // draws as a busy bar.
    ProgressBar->setRange(0, std::max(0, Trv().Tree().GetTotalCount() - 1));
    ProgressBar->setValue(0);
    ProgressBar->show();
    EnableButtons(false);
    const auto hide = qScopeGuard([this] { ProgressBar->hide(); });
    // Both callbacks must be in place before Run. Step refers to this dialog and stays in the
    // caller's object afterwards, so that object must not call it once the dialog is gone.
    run.Step = [this] { ProgressBar->setValue(ProgressBar->value() + 1); };
    run.NodeStored = NodeStored;
    try {
        run.Run(m_target, rdoAddPosOn->isChecked());
    } catch (const EZQError &e) {
        // Buttons are enabled before the message so that the dialog is usable again once it is
        // dismissed. On success they stay off, since accept closes the dialog.
        EnableButtons(true);
        ShowError(e.Message());
        return;
    } catch (const std::exception &e) {
        EnableButtons(true);
        ShowError(QString::fromLocal8Bit(e.what()));
        return;
    }
    accept();
}

void TFrmMstAdd::FindClick()
{
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
}

void TFrmMstAdd::FindDialogFind(const QString &text, bool down, bool matchCase)
{
    // Pending events, such as repaints, are handled before the search occupies the thread.
    QCoreApplication::processEvents();
    const auto busy = BusyCursor();
    m_find.FindNext(Trv(), text, down, matchCase);
}

} // namespace zq
