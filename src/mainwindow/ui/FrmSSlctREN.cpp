/*
 * Lets the user pick classes on two tabs, one tree per tab, each tab pairing a business list with
 * the list of classes under its current row. List items carry raw pointers to tree nodes, so the
 * lists are only usable while those trees live. A toggle in the class list goes to the tree's
 * Click, after which both lists are rebuilt from the ranks; the widgets hold no choice of their
 * own. Setup must hand over the trees before the lists show anything, and OK closes only when the
 * two trees raise no refusal.
 */
#include "mainwindow/ui/FrmSSlctREN.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// The texts pad names to a fixed byte width, so the ranks line up only in a fixed-pitch font.
QFont FixedFont(const QFont &base)
{
    // If the named font is not installed, the TypeWriter hint steers Qt towards another
    // fixed-pitch family, which the padded texts need.
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSizeF(base.pointSizeF());
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// Reads back the node address kept as a quintptr in UserRole. A row of -1 (no current row) has no
// item and gives nullptr, so callers can pass currentRow() unchecked.
TRenClass *NodeOf(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    return item ? reinterpret_cast<TRenClass *>(item->data(Qt::UserRole).value<quintptr>())
                : nullptr;
}

} // namespace

TFrmSSlctREN3::TFrmSSlctREN3(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmSSlctREN3"));
    setWindowTitle(QStringLiteral("事業区分・工事区分選択"));
    setWindowIcon(ControlsIcon(QStringLiteral("tree-folder")));
    auto *layout = new QVBoxLayout(this);
    PnlKoji = new QTabWidget;
    PnlKoji->setObjectName(QStringLiteral("PnlKoji"));
    PnlKoji->addTab(BuildPage(0), QStringLiteral(" 本工事 "));
    PnlKoji->addTab(BuildPage(1), QStringLiteral(" 附帯工事 "));
    layout->addWidget(PnlKoji, 1);
    // The public names are aliases of the array entries that BuildPage fills, so they can be set
    // only after both pages are built.
    LBTrLvlI_Master = m_business[0];
    LBTrLvlU_Master = m_classes[0];
    LBTrLvlI_Slave = m_business[1];
    LBTrLvlU_Slave = m_classes[1];

    layout->addLayout(ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSSlctREN3::BtnOKClick);
}

TFrmSSlctREN3::~TFrmSSlctREN3() = default;

QWidget *TFrmSSlctREN3::BuildPage(int page)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    const QFont fixed = FixedFont(font());
    // Room for 20 full-width characters (U+3000 is the ideographic space) plus 32 pixels for the
    // frame and scroll bar.
    const int width = QFontMetrics(fixed).horizontalAdvance(QString(20, QChar(0x3000))) + 32;
    auto column = [&](QLabel *header, QListWidget *list) {
        header->setFont(fixed);
        header->setFrameShape(QFrame::Panel);
        header->setFrameShadow(QFrame::Raised);
        list->setFont(fixed);
        list->setMinimumWidth(width);
        list->setMinimumHeight(QFontMetrics(fixed).lineSpacing() * 16);
        auto *v = new QVBoxLayout;
        v->setSpacing(0);
        v->addWidget(header);
        v->addWidget(list, 1);
        h->addLayout(v, 1);
    };
    m_business[size_t(page)] = new QListWidget;
    m_business[size_t(page)]->setObjectName(page == 0 ? QStringLiteral("LBTrLvlI_Master")
                                                      : QStringLiteral("LBTrLvlI_Slave"));
    column(new QLabel(QStringLiteral("　事業区分　　　　　　　　　　　順位")),
           m_business[size_t(page)]);
    m_classes[size_t(page)] = new QListWidget;
    m_classes[size_t(page)]->setObjectName(page == 0 ? QStringLiteral("LBTrLvlU_Master")
                                                     : QStringLiteral("LBTrLvlU_Slave"));
    // A click or the space bar toggles one class; the model decides what stays chosen.
    m_classes[size_t(page)]->setSelectionMode(QAbstractItemView::MultiSelection);
    m_classHeaders[size_t(page)] = new QLabel;
    column(m_classHeaders[size_t(page)], m_classes[size_t(page)]);
    connect(m_business[size_t(page)], &QListWidget::currentRowChanged, this,
            [this, page] { BusinessClick(page); });
    connect(m_classes[size_t(page)], &QListWidget::itemSelectionChanged, this,
            [this, page] { SelectionToggled(page); });
    return w;
}

// Takes ownership of both trees; a null one leaves its page empty. The main tree alone decides the
// header wording of both pages. With mainOnly the second tab is just hidden: its tree is still
// kept and still takes part in the OK check.
void TFrmSSlctREN3::Setup(int action, std::unique_ptr<TSSlctRENTree> main,
                          std::unique_ptr<TSSlctRENTree> incidental, bool mainOnly)
{
    m_action = action;
    m_trees[0] = std::move(main);
    m_trees[1] = std::move(incidental);
    const bool machine = m_trees[0] && m_trees[0]->MachineEquipment();
    for (QLabel *header : m_classHeaders)
        header->setText(machine ? QStringLiteral("　工種区分　　　　　　　　　　　順位")
                                : QStringLiteral("　工事区分　　　　　　　　　　　順位"));
    PnlKoji->setTabVisible(1, !mainOnly);
    PnlKoji->setTabText(0, mainOnly ? QStringLiteral(" 工  事 ") : QStringLiteral(" 本工事 "));
    for (int page = 0; page < 2; ++page)
        FillBusiness(page);
    adjustSize();
}

// Rebuilds the business texts, which include the ranks, and puts the current row back. Signals are
// blocked because clear() and setCurrentRow() would otherwise emit currentRowChanged and refill
// the class list halfway through.
void TFrmSSlctREN3::FillBusiness(int page)
{
    QListWidget *list = m_business[size_t(page)];
    const int current = list->currentRow();
    const QSignalBlocker block(list);
    list->clear();
    const TSSlctRENTree *tree = m_trees[size_t(page)].get();
    if (!tree)
        return;
    for (const auto &root : tree->Roots) {
        auto *item = new QListWidgetItem(RenDisplayText(*root, tree->MachineEquipment()));
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(root.get())));
        list->addItem(item);
    }
    list->setCurrentRow(current);
}

void TFrmSSlctREN3::BusinessClick(int page)
{
    FillClasses(page);
}

void TFrmSSlctREN3::FillClasses(int page)
{
    QListWidget *list = m_classes[size_t(page)];
    const int current = list->currentRow();
    list->setUpdatesEnabled(false);
    const QSignalBlocker block(list);
    list->clear();
    m_listed[size_t(page)].clear();
    TSSlctRENTree *tree = m_trees[size_t(page)].get();
    TRenClass *business = NodeOf(m_business[size_t(page)], m_business[size_t(page)]->currentRow());
    if (tree && business) {
        m_listed[size_t(page)] = tree->ListedClasses(*business);
        for (TRenClass *c : m_listed[size_t(page)]) {
            auto *item = new QListWidgetItem(RenDisplayText(*c, tree->MachineEquipment()));
            item->setData(Qt::UserRole, QVariant::fromValue(quintptr(c)));
            list->addItem(item);
            // Must follow addItem: an item that is not yet in a list ignores setSelected. Rank -1
            // means not chosen.
            item->setSelected(c->Rank != -1);
        }
        // In a multi-selection list a plain setCurrentRow would also select the row and contradict
        // its rank; NoUpdate moves the current row only.
        if (current >= 0 && current < list->count())
            list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    }
    list->setUpdatesEnabled(true);
}

void TFrmSSlctREN3::SelectionToggled(int page)
{
    // The lists are refilled with signals blocked, so the one item whose look differs from its
    // rank is the one the user toggled.
    QListWidget *list = m_classes[size_t(page)];
    // For example, a selected item whose node still has rank -1 was just switched on, and an
    // unselected one with rank 0 was just switched off. The return is essential, as ClassClick
    // deletes the items this loop walks over.
    for (int row = 0; row < list->count(); ++row) {
        const TRenClass *node = NodeOf(list, row);
        if (node && list->item(row)->isSelected() != (node->Rank != -1)) {
            ClassClick(page, row);
            return;
        }
    }
}

// One click may change other ranks too, so nothing is patched in place: both lists are rebuilt.
// FillClasses finds its business through the current row that FillBusiness has restored.
void TFrmSSlctREN3::ClassClick(int page, int row)
{
    TSSlctRENTree *tree = m_trees[size_t(page)].get();
    TRenClass *node = NodeOf(m_classes[size_t(page)], row);
    if (!tree || !node)
        return;
    tree->Click(*node);
    FillBusiness(page);
    FillClasses(page);
}

// Action 7 accepts without a check, as does a missing tree. Otherwise an empty refusal means the
// choice is valid; any other text is shown and the dialog stays open with the choice intact.
void TFrmSSlctREN3::BtnOKClick()
{
    if (m_action != 7 && m_trees[0] && m_trees[1]) {
        const QString refusal = RENOkRefusal(*m_trees[0], *m_trees[1]);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            return;
        }
    }
    accept();
}

} // namespace zq
