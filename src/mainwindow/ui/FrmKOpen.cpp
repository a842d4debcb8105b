/*
 * Shows stored designs in a modal list and opens, deletes or hands back the one picked. Setup must
 * run before Execute, because Act relies on the action and tree it stores. The rows live in
 * m_rows, and the widget is redrawn from them after loading, sorting and deleting, so changes
 * belong in m_rows first. The dialog result carries the outcome: 1 for an opened or chosen design,
 * kBack for the search, anything else for cancelled.
 */
#include "mainwindow/ui/FrmKOpen.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbZQ.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ScreenArea.h"
#include "foundation/ZQResource.h"
#include "mainwindow/ui/FrmKQuery.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// The order must match TDesignListRow::Text. Column 0 is read back as the design's code by
// SelectedCode, and column 1 is the name put into the delete question.
const char *const kColumns[kDesignListColumns] = {"コード", "名称", "工期", "保存日時", "状態"};
// Default widths in "X" characters.
const int kWidths[kDesignListColumns] = {14, 48, 11, 22, 16};

} // namespace

TFrmKOpen::TFrmKOpen(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmKOpen"));
    PnlLabel = new QLabel(ExpandDesignWord(QStringLiteral("　$$データ一覧")), this);
    ListView = new QTreeWidget(this);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const char *c : kColumns)
        headers << QString::fromUtf8(c);
    ListView->setHeaderLabels(headers);
    // A tree header emits sectionClicked only while its sections are clickable. The widget's own
    // sorting stays off because the order comes from m_rows.
    ListView->header()->setSectionsClickable(true);
    ListView->header()->setSortIndicatorShown(false);
    BtnOK = new QPushButton(this);
    BtnOK->setDefault(true);
    BtnOK->setEnabled(false);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnBack = new QPushButton(ControlsIcon(QStringLiteral("undo")), QStringLiteral("戻　る"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnBack);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnlLabel);
    layout->addWidget(ListView, 1);
    layout->addLayout(buttons);

    connect(ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnOK->setEnabled(!ListView->selectedItems().isEmpty()); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { Act(); });
    // Redrawing deletes the items and with them the selection, so the selected code is noted first
    // and looked up again afterwards. Selecting it again also re-enables OK.
    connect(ListView->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QString selected = SelectedCode();
        TDesignListSort::Click(column, m_rows);
        ShowRows();
        for (int i = 0; i < ListView->topLevelItemCount(); ++i)
            if (ListView->topLevelItem(i)->text(0) == selected)
                ListView->setCurrentItem(ListView->topLevelItem(i));
    });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmKOpen::Act);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmKOpen::reject);
    connect(BtnBack, &QPushButton::clicked, this, [this] { done(kBack); });
    // Execute uses this result to decide whether to read the stored column widths and whether to
    // centre the window.
    m_placementRestored = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), false);
}

TFrmKOpen::~TFrmKOpen() = default;

void TFrmKOpen::Setup(IDesignTreeView *tree, int action, const TDesignConditions &conditions,
                      bool askOtherBusiness)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back even when loading the list throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_tree = tree;
    m_action = action;
    m_conditions = conditions;
    m_askOtherBusiness = askOtherBusiness;
    if (const TDesignActionInfo *info = DesignActionInfo(action)) {
        setWindowTitle(ExpandDesignWord(QString::fromUtf8(info->ListCaption)));
        setWindowIcon(ControlsIcon(QString::fromLatin1(info->Icon)));
        BtnOK->setIcon(ControlsIcon(QString::fromLatin1(info->Icon)));
    }
    BtnOK->setText(action == 8 ? QStringLiteral("削　除") : QStringLiteral("開　く"));
    BtnBack->setVisible(action != 9);
    if (action != 9)
        Fill();
}

void TFrmKOpen::Fill()
{
    m_rows = LoadDesignList(m_db, m_conditions);
    ShowRows();
}

void TFrmKOpen::ShowRows()
{
    // An empty list says so, so that a search that found nothing is not taken for a fault.
    QString label = ExpandDesignWord(QStringLiteral("　$$データ一覧"));
    // Action 9 is not filled by Setup, so an empty list there does not mean that a search found
    // nothing.
    if (m_rows.empty() && m_action != 9)
        label += QStringLiteral("　（条件に合う設計書はありません。）");
    PnlLabel->setText(label);
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    for (const TDesignListRow &row : m_rows) {
        // The item is appended to the list by its constructor and owned by it; the next clear()
        // deletes it, so no item pointer may be kept across ShowRows.
        auto *item = new QTreeWidgetItem(ListView);
        for (int c = 0; c < kDesignListColumns; ++c)
            item->setText(c, row.Text(c));
    }
    ListView->setUpdatesEnabled(true);
    BtnOK->setEnabled(false);
}

int TFrmKOpen::Execute()
{
    const QFontMetrics fm(ListView->font());
    QStringList stored;
    // Widths are stored as a comma-separated list in column order, for example
    // "120,300,90,180,110". A list with too few entries is ignored as a whole and the default
    // widths apply.
    if (m_placementRestored)
        stored = ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey())
                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
    int total = 0;
    for (int c = 0; c < kDesignListColumns; ++c) {
        const int width = stored.size() >= kDesignListColumns
                              ? stored[c].toInt()
                              : fm.horizontalAdvance(QString(kWidths[c], QLatin1Char('X')));
        ListView->setColumnWidth(c, width);
        total += width;
    }
    // The list shows ten rows at least, and is never wider than the screen leaves room for.
    ListView->setMinimumHeight(fm.lineSpacing() * 10 + ListView->header()->sizeHint().height());
    if (stored.size() < kDesignListColumns) {
        const QWidget *over = parentWidget() ? parentWidget()->window() : this;
        const int room = Screens().WorkArea(over->geometry()).width() - 64;
        // The defaults add up to 111 characters. If an X is 8 pixels wide, that is 888 + 24 = 912
        // pixels; a work area 800 pixels wide leaves room for 736, so 736 is used.
        ListView->setMinimumWidth(std::min(total + 24, room));
        if (!m_placementRestored)
            CenterOnWorkArea();
    }
    if (parentWidget() && !m_placementRestored)
        CenterOnControl(parentWidget());
    BtnCancel->setEnabled(true);
    BtnBack->setEnabled(true);
    return exec();
}

QString TFrmKOpen::SelectedCode() const
{
    const QList<QTreeWidgetItem *> selected = ListView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TFrmKOpen::Act()
{
    const QString code = SelectedCode();
    // With nothing selected, delete returns silently, while the other actions tell the user to
    // choose a design.
    if (code.isEmpty() && m_action != 8) {
        ShowError(ExpandDesignWord(QStringLiteral("$$を選択してください。")));
        return;
    }
    if (code.isEmpty())
        return;
    // Choosing only hands the code back; neither the tree nor the database is touched.
    if (m_action == 13 || m_action == 14) {
        m_chosen = code;
        done(1);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BtnOK->setEnabled(false);
    int result = 0;
    try {
        if (m_action == 8) {
            const QTreeWidgetItem *item = ListView->selectedItems().first();
            // The wait cursor is lifted while the question is open and set again afterwards, so
            // that the restore at the end of Act has an override to remove.
            QApplication::restoreOverrideCursor();
            const bool yes =
                AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(item->text(1)),
                         MsgAnswer::No) == MsgAnswer::Yes;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (yes) {
                // The database comes first: if the delete throws, m_rows is unchanged and the
                // design stays listed. Removing the row from m_rows instead of reloading keeps the
                // current sort order. ShowRows then deletes the item read above.
                DeleteStoredDesignRows(m_db, code);
                std::erase_if(m_rows, [&](const TDesignListRow &r) { return r.Code == code; });
                ShowRows();
            }
        } else if (OpenStoredDesign(m_db, *m_tree, code, m_askOtherBusiness) ==
                   TOpenDesignResult::Opened) {
            result = 1;
        }
    } catch (...) {
        ShowError(CurrentErrorText());
    }
    QApplication::restoreOverrideCursor();
    if (result == 1) {
        done(1);
        return;
    }
    // Reached after a delete, a refused delete, or an open that failed or was not carried out; the
    // list stays up. After a delete nothing is selected, so OK stays disabled; otherwise the
    // selection is still there and OK can be pressed again.
    BtnOK->setEnabled(!ListView->selectedItems().isEmpty());
}

// Cancel, Back and success all pass through here, so the layout is saved however the list is
// closed. It goes under the key the constructor and Execute read, so the next list window takes it
// over.
void TFrmKOpen::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    QStringList widths;
    for (int c = 0; c < kDesignListColumns; ++c)
        widths << QString::number(ListView->columnWidth(c));
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), widths.join(QLatin1Char(',')));
    TFormEx::done(result);
}

// The action must be 13 or 14, since Act sets the chosen code only for those.
bool ChooseStoredDesignEntry(TDbZQ &db, QWidget *over, int action, IDesignTreeView *tree,
                             const std::function<int(const QString &code)> &pick)
{
    // One search window for the whole choice: 戻る comes back to the conditions typed.
    TFrmKQuery query(db, over);
    query.Setup(action, false);
    for (;;) {
        if (query.Execute() != 1)
            return false;
        for (;;) {
            // Each pass builds a new list and loads it again under the same conditions, so a kBack
            // from pick returns to a fresh list without the earlier selection.
            TFrmKOpen list(db, over);
            list.Setup(tree, action, query.Conditions(), false);
            const int listed = list.Execute();
            if (listed == TFrmKOpen::kBack)
                break;
            if (listed != 1)
                return false;
            const int picked = pick(list.ChosenCode());
            if (picked == TFrmKOpen::kBack)
                continue;
            return picked == 1;
        }
    }
}

} // namespace zq
