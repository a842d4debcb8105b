/*
 * Lets the user pick a registered plan and lay its links over the open schedule, or delete chosen
 * plans. Setup must run before the dialog is shown: it reads the plans into m_plans, and ShowPlans
 * puts the live ones into m_shown and into the tree in the same order. That shared order is what
 * turns a selected row back into its plan. Starting and deleting both take the selection from
 * there, block the two buttons while they work and show an EZQError as a message. A successful
 * start closes the dialog, while deletion leaves it open with a refilled list.
 */
#include "schedule/ui/FrmCoPlnAst.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "foundation/DateUtil.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/assist/CoPlanAssist.h"
#include "schedule/editor/CoEditCore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

int TCoAssistForm::Execute(QWidget *owner)
{
    // The window is centred on the owner only when LoadPlacement returns false; a restored
    // placement is left as it is.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

// QDialog sends both accept and reject through done, so the placement is kept after Cancel as well
// as after OK. It is saved before the base call, which hides the window.
void TCoAssistForm::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TEntryDialog::done(result);
}

TFrmCoPlnAst::TFrmCoPlnAst(QWidget *owner)
    : TCoAssistForm(owner)
{
    setObjectName(QStringLiteral("FrmCoPlnAst"));
    setWindowTitle(QStringLiteral("工程表アシスト"));
    setWindowIcon(ControlsIcon(QStringLiteral("database-find")));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pages->addTab(page, QStringLiteral("工程表一覧"));
    layout->addWidget(pages, 1);
    LstPlanDb = new QTreeWidget;
    LstPlanDb->setObjectName(QStringLiteral("LstPlanDb"));
    LstPlanDb->setRootIsDecorated(false);
    LstPlanDb->setUniformRowHeights(true);
    LstPlanDb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LstPlanDb->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstPlanDb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont font = LstPlanDb->font();
    font.setPixelSize(16);
    LstPlanDb->setFont(font);
    LstPlanDb->setHeaderLabels({QStringLiteral("No."), QStringLiteral("工期(自)"),
                                QStringLiteral("工期(至)"), QStringLiteral("工事名称")});
    // Widths at the list's font, so that a larger font keeps the dates whole.
    const QFontMetrics fm(font);
    // The width follows the font but never falls below 48: if 0000 measures 36 pixels, 36 + 16
    // gives 52 and the column takes 52.
    LstPlanDb->setColumnWidth(0, std::max(48, fm.horizontalAdvance(QStringLiteral("0000")) + 16));
    for (int c : {1, 2})
        LstPlanDb->setColumnWidth(
            c, std::max(96, fm.horizontalAdvance(QStringLiteral("0000/00/00")) + 16));
    LstPlanDb->header()->setStretchLastSection(true);
    pageLayout->addWidget(LstPlanDb);

    QHBoxLayout *buttons =
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("開　始"));
    BtnDel =
        new QPushButton(ControlsIcon(QStringLiteral("database-delete")), QStringLiteral("削除"));
    BtnDel->setObjectName(QStringLiteral("BtnDel"));
    // Click focus keeps the delete button out of the Tab order, and without autoDefault it does
    // not become the button that Enter presses.
    BtnDel->setFocusPolicy(Qt::ClickFocus);
    BtnDel->setAutoDefault(false);
    BtnDel->setMinimumWidth(110);
    buttons->insertWidget(0, BtnDel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoPlnAst::BtnOKClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmCoPlnAst::BtnDelClick);
    connect(LstPlanDb, &QTreeWidget::itemSelectionChanged, this, &TFrmCoPlnAst::UpdateButtons);
    connect(LstPlanDb, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double click with Ctrl held can leave the row deselected, and then nothing is started.
        if (item && item->isSelected())
            BtnOKClick();
    });
}

// Core is kept as a pointer and used again by BtnOKClick, so it must outlive the dialog's use. The
// members are set first because ReadPlans takes both the path and the document from them. An error
// while reading is not caught here and reaches the caller.
void TFrmCoPlnAst::Setup(TCoEditCore &Core, bool AllowDelete, const QString &DatabasePath)
{
    TBusyScope busy(this);
    m_core = &Core;
    m_path = DatabasePath;
    BtnDel->setVisible(AllowDelete);
    ReadPlans();
    UpdateButtons();
}

void TFrmCoPlnAst::ReadPlans()
{
    ReadPlanList(m_path, m_core->Doc, m_plans);
    ShowPlans();
}

// Refills m_shown and the tree from m_plans without reading the database again. Row i of the tree
// must stay plan i of m_shown, so the tree must not be sorted or filtered on its own.
void TFrmCoPlnAst::ShowPlans()
{
    m_shown.clear();
    for (int i = 0; i < m_plans.Count(); ++i)
        if (m_plans[i]->Live)
            m_shown.push_back(m_plans[i]);
    LstPlanDb->clear();
    const auto date = [](const QString &ymd) {
        return FormatDateText(ymd, QStringLiteral("YYYY/MM/DD"), ymd);
    };
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const TtPLItem &p = *m_shown[i];
        // Numbers are given by position from 1, so they close up after a deletion and do not
        // identify a plan in the database.
        auto *item =
            new QTreeWidgetItem({QString::number(i + 1), date(p.cSYMD), date(p.cEYMD), p.cName});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(3, p.cName);
        LstPlanDb->addTopLevelItem(item);
    }
    // The list starts with no row chosen, so the user has to pick a plan before either button
    // becomes available.
    LstPlanDb->clearSelection();
    LstPlanDb->setCurrentItem(nullptr);
}

// Returns the plans in list order, not in the order they were clicked. The pointers are those held
// in m_shown, so they are of use only as long as the items of m_plans exist.
std::vector<TtPLItem *> TFrmCoPlnAst::SelectedPlans() const
{
    std::vector<TtPLItem *> plans;
    for (size_t i = 0; i < m_shown.size(); ++i)
        if (LstPlanDb->topLevelItem(int(i))->isSelected())
            plans.push_back(m_shown[i]);
    return plans;
}

void TFrmCoPlnAst::UpdateButtons()
{
    const bool selected = !LstPlanDb->selectedItems().isEmpty();
    BtnOK->setEnabled(selected);
    BtnDel->setEnabled(selected);
}

void TFrmCoPlnAst::BtnDelClick()
{
    const std::vector<TtPLItem *> plans = SelectedPlans();
    if (plans.empty())
        return;
    // No is passed as the default answer, and anything but Yes leaves the plans alone.
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("選択された工程表アシストデータを削除しますか？"),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    BtnOK->setEnabled(false);
    BtnDel->setEnabled(false);
    try {
        TBusyScope busy(this);
        DeletePlans(m_path, plans);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    // The refill also follows a failed deletion, so the list shows whatever is still marked Live.
    // It clears the selection too, so UpdateButtons then leaves both buttons disabled.
    ShowPlans();
    UpdateButtons();
}

void TFrmCoPlnAst::BtnOKClick()
{
    const std::vector<TtPLItem *> plans = SelectedPlans();
    if (plans.empty())
        return;
    BtnOK->setEnabled(false);
    BtnDel->setEnabled(false);
    // Set only once ApplyPlan has returned. The dialog is closed after the try block, when the
    // progress window and the busy scope are already gone; after an error it stays open for
    // another choice.
    bool applied = false;
    try {
        TBusyScope busy(this);
        TFrmProgress progress(this);
        progress.setWindowTitle(QStringLiteral("処理中"));
        progress.LblComment()->setText(QStringLiteral("工程表データを解析しています。"));
        progress.SetStepMode(true);
        progress.SetStepMin(0);
        progress.SetStepMax(3);
        progress.ShowProgress(this);
        TtPDList rows;
        // Several rows may be selected, but only the topmost is applied: with rows 2 and 5
        // selected, plan 2 is used.
        ReadPlanRows(m_path, plans.front()->dNo, rows);
        int step = 0;
        // The callback holds step and progress by reference, so it may be called only while this
        // block runs. The first call shows step 1, and the third fills the range of 3 set above.
        ApplyPlan(*m_core, rows, [&] { progress.SetStepPosition(++step); });
        applied = true;
        // The full bar stays in view a moment before the window goes.
        progress.Pause();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    UpdateButtons();
    if (applied) {
        WaitWithMessages(500);
        accept();
    }
}

} // namespace zq
