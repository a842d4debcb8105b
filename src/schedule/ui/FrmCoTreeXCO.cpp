/*
 * Lets the user pick a period of some task as a link target and returns it as a task number and a
 * period number. Setup stores the caller's pointers and builds the tree; selecting a node fills
 * the period list, and selecting a period enables the OK button. BtnOKClick passes the chosen
 * period through CheckTarget and fills the result when it is accepted. The tree nodes carry
 * numbers that are looked up in the task list, while the list rows carry raw pointers to the
 * periods, so the schedule must not change while the dialog is open.
 */
#include "schedule/ui/FrmCoTreeXCO.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/ui/FrmFind.h"
#include "schedule/ui/CoDialogParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

void Tell(const QString &text)
{
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
}

} // namespace

TFrmCoTreeXCO::TFrmCoTreeXCO(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmCoTreeXCO"));
    setWindowTitle(QStringLiteral("接続先の選択"));
    SetScheduleWindowIcon(this);
    setMinimumSize(480, 420);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("  体系ツリー")), 1);
    BtnReLoad =
        new QPushButton(ControlsIcon(QStringLiteral("recalculate")), QStringLiteral("再試行(&R)"));
    BtnFind = new QPushButton(ControlsIcon(QStringLiteral("find")), QStringLiteral("検索(&F)"));
    // With autoDefault off, a focused button here does not take over from BtnOK as the one the
    // Enter key presses.
    for (QPushButton *b : {BtnReLoad, BtnFind}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    layout->addLayout(top);
    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setChildrenCollapsible(false);
    VstDisp = new QTreeWidget;
    VstDisp->setObjectName(QStringLiteral("VstDisp"));
    VstDisp->setHeaderHidden(true);
    VstDisp->setMinimumWidth(fontMetrics().horizontalAdvance(QString(16, u'X')));
    auto *periods = new QWidget;
    auto *periodLayout = new QVBoxLayout(periods);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->addWidget(new QLabel(QStringLiteral("期  間")));
    ALstDisp = new QListWidget;
    ALstDisp->setObjectName(QStringLiteral("ALstDisp"));
    periodLayout->addWidget(ALstDisp, 1);
    Splitter->addWidget(VstDisp);
    Splitter->addWidget(periods);
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("選　択"));
    BtnOK->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setAutoDefault(false);
    foot->addWidget(BtnOK);
    foot->addWidget(BtnCancel);
    layout->addLayout(foot);
    BtnOK->setEnabled(false);
    resize(640, 480);

    connect(BtnReLoad, &QPushButton::clicked, this, &TFrmCoTreeXCO::BuildTree);
    connect(BtnFind, &QPushButton::clicked, this, [this] {
        // Created at the first use and then kept, so its signal is connected once and one search
        // request runs one search. As a child of this window it is deleted together with it.
        if (!m_find) {
            m_find = new TFrmFind(this);
            connect(m_find, &TFrmFind::Find, this, &TFrmCoTreeXCO::FindDialogFind);
        }
        m_find->show();
        m_find->raise();
    });
    connect(VstDisp, &QTreeWidget::currentItemChanged, this, &TFrmCoTreeXCO::VstDispChange);
    connect(ALstDisp, &QListWidget::currentRowChanged, this,
            [this](int row) { BtnOK->setEnabled(row >= 0); });
    connect(ALstDisp, &QListWidget::itemDoubleClicked, this, &TFrmCoTreeXCO::BtnOKClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoTreeXCO::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The pointers are kept, not copied, and must stay valid until the dialog is done. Result may be
// null; Links, Period and Tasks are dereferenced when a choice is checked. Result is reset at
// once, so after a cancel it does not hold an earlier choice. BuildTree comes last because it
// reads the members set here.
void TFrmCoTreeXCO::Setup(const TCoScheduleMode &Mode,
                          const std::vector<std::unique_ptr<TCoNode>> *Nodes, TPaItem *Result,
                          TPaList *Links, TDtObj *Period, TSlObj *Task, TSlList *Tasks)
{
    m_mode = Mode;
    m_nodes = Nodes;
    m_result = Result;
    if (m_result)
        *m_result = TPaItem{};
    m_links = Links;
    m_period = Period;
    m_task = Task;
    m_tasks = Tasks;
    TBusyScope busy(this);
    BuildTree();
}

// Centres on the owner when LoadPlacement reports no stored position.
int TFrmCoTreeXCO::Execute(QWidget *owner)
{
    m_placed = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placed)
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmCoTreeXCO::closeEvent(QCloseEvent *event)
{
    TFormEx::closeEvent(event);
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
}

// Turns the flat node list into a tree in one pass, remembering the last item seen at each level.
// For levels 2, 3, 4, 3, the second 3 hangs below the same 2 as the first, and the remembered 4 is
// dropped. It also serves the reload button, so it starts by emptying the tree.
void TFrmCoTreeXCO::BuildTree()
{
    VstDisp->setUpdatesEnabled(false);
    VstDisp->clear();
    // clear() has deleted the items, so the pointer kept for repeated searches must not outlive
    // them.
    m_lastFound = nullptr;
    std::map<int, QTreeWidgetItem *> lastOfLevel;
    std::map<qint32, QTreeWidgetItem *> byTask;
    for (size_t i = 0; m_nodes && i < m_nodes->size(); ++i) {
        const TTrObj &rec = *(*m_nodes)[i]->Rec;
        // Nodes above level 2 are left out, as are level 4 nodes without TrSryInp.
        if (rec.TrLvl < 2 || (rec.TrLvl == 4 && !rec.TrSryInp))
            continue;
        // Without a remembered item one level up the node goes to the top. That holds for level 2,
        // since level 1 is skipped, and for a level 4 that directly follows a level 2.
        const auto parent = lastOfLevel.find(rec.TrLvl - 1);
        auto *item = parent != lastOfLevel.end() ? new QTreeWidgetItem(parent->second)
                                                 : new QTreeWidgetItem(VstDisp);
        item->setText(0, rec.TrNam);
        item->setData(0, Qt::UserRole, QVariant::fromValue<qint32>(rec.TrNo));
        item->setIcon(0, ControlsIcon(rec.TrLvl == 4 ? QStringLiteral("tree-item")
                                                     : QStringLiteral("tree-folder")));
        lastOfLevel[rec.TrLvl] = item;
        // Deeper levels hang below this node from now on.
        for (auto it = lastOfLevel.upper_bound(rec.TrLvl); it != lastOfLevel.end();)
            it = lastOfLevel.erase(it);
        // emplace keeps the first item if a number occurs twice, so the preselection below goes to
        // the earliest one.
        byTask.emplace(rec.TrNo, item);
        item->setExpanded(true);
    }
    VstDisp->setUpdatesEnabled(true);
    if (m_task) {
        const auto it = byTask.find(m_task->TaskNo);
        if (it != byTask.end()) {
            VstDisp->setCurrentItem(it->second);
            VstDisp->scrollToItem(it->second);
        }
    }
    // Called directly because no change signal comes when no item was made current; the period
    // list and the OK button must match the new tree either way.
    VstDispChange();
}

// A folder, an unknown number or no selection gives no task, which leaves the list empty and the
// OK button off.
void TFrmCoTreeXCO::VstDispChange()
{
    ALstDisp->clear();
    QTreeWidgetItem *item = VstDisp->currentItem();
    TSlObj *task =
        item && m_tasks ? m_tasks->FindByKey(item->data(0, Qt::UserRole).toInt()) : nullptr;
    if (task && TSlList::IsTask(task)) {
        TDspDtList &periods = *TaskKindData(m_mode, *task).Periods;
        for (int i = 0; i < periods.ItemCount(); ++i) {
            auto *row = new QListWidgetItem(ControlsIcon(QStringLiteral("calendar")),
                                            PeriodChoiceCaption(*periods[i]), ALstDisp);
            // The row holds the address of the schedule's own period, which BtnOKClick casts back
            // to TDtObj. Both sides must agree on the type, since void * carries no check.
            row->setData(Qt::UserRole, QVariant::fromValue<void *>(periods[i]));
        }
    }
    BtnOK->setEnabled(ALstDisp->currentRow() >= 0);
}

TLinkTargetCode TFrmCoTreeXCO::CheckTarget(const TDtObj &Candidate)
{
    return CheckLinkTarget(m_mode, *m_tasks, *m_links, *m_period, Candidate);
}

// Also reached by a double click. ltDeclined ends without a message, while other refusals are
// explained; in both cases the dialog stays open for another choice.
void TFrmCoTreeXCO::BtnOKClick()
{
    QListWidgetItem *row = ALstDisp->currentItem();
    if (!row) {
        Tell(QStringLiteral("接続出来ません。"));
        return;
    }
    const auto *candidate = static_cast<const TDtObj *>(row->data(Qt::UserRole).value<void *>());
    const TLinkTargetCode code = CheckTarget(*candidate);
    if (code == ltDeclined)
        return;
    if (code != ltAccepted) {
        Tell(LinkTargetRefusal(code));
        return;
    }
    if (m_result) {
        m_result->InUse = 1;
        // A period without an owner is reported with task number 0.
        m_result->TaskNo = candidate->Owner ? candidate->Owner->TaskNo : 0;
        m_result->PeriodNo = candidate->Number;
    }
    accept();
}

// Searches the nodes in display order from the current one to the end or the beginning, without
// wrapping round. With five nodes and the current one at index 2, a downward search tests 2, 3 and
// 4; after a hit at 3 the next one starts at 4. If the user has selected another node meanwhile,
// that node is tested too.
void TFrmCoTreeXCO::FindDialogFind(const QString &text, bool down, bool matchCase)
{
    std::vector<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(VstDisp); *it; ++it)
        items.push_back(*it);
    if (items.empty())
        return;
    QTreeWidgetItem *start = VstDisp->currentItem() ? VstDisp->currentItem() : items.front();
    int at = int(std::find(items.begin(), items.end(), start) - items.begin());
    // Searching again goes on from the node found last.
    if (start == m_lastFound)
        at += down ? 1 : -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The step past the last hit can give -1 or the item count; the loop then does not run and the
    // search ends as not found.
    for (; at >= 0 && at < int(items.size()); at += down ? 1 : -1) {
        if (items[size_t(at)]->text(0).contains(text, cs)) {
            m_lastFound = items[size_t(at)];
            VstDisp->setCurrentItem(m_lastFound);
            VstDisp->scrollToItem(m_lastFound);
            return;
        }
    }
    // Forgetting the hit makes the next search test the current node again, for instance after the
    // direction or the text has changed.
    m_lastFound = nullptr;
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Information),
                    QStringLiteral("\"%1\" が見つかりません。").arg(text), MsgButtons::Ok,
                    MsgAnswer::Ok);
}

} // namespace zq
