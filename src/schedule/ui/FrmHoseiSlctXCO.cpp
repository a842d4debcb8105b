/*
 * Shows the correction entries of the selected periods and lets their values be changed. Setup has
 * to run before Execute, because it stores the list pointers and loads the working lists in m_edit
 * that the later handlers read. The check box chooses what is on screen: ticked or grayed shows
 * the schedule's own lists disabled, unticked shows the working lists, which can then be edited. A
 * change goes through an entry dialog into m_edit, and BtnOKClick passes the result on with the
 * check state. Leaving the dialog any other way skips that step, while placement and column widths
 * are saved in both cases.
 */
#include "schedule/ui/FrmHoseiSlctXCO.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/model/CoEntryInput.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/FrmCoEntryAdd.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

namespace zq {

namespace {

QTreeWidget *NewListView(const char *name, const QStringList &titles)
{
    auto *view = new QTreeWidget;
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The constructor's popup menus hang on customContextMenuRequested, which Qt emits only under
    // this policy.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setHeaderLabels(titles);
    return view;
}

// Widths are counts of the letter X in the view's own font, so they grow with it: with an X of 8
// pixels, 40 becomes 320. Columns past the end of the list keep their default; both callers leave
// out the last one, the state column.
void SetWidths(QTreeWidget *view, std::initializer_list<int> chars)
{
    int c = 0;
    const int x = view->fontMetrics().horizontalAdvance(u'X');
    for (int n : chars)
        view->setColumnWidth(c++, n * x);
}

} // namespace

TFrmHoseiSlctXCO::TFrmHoseiSlctXCO(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmHoseiSlctXCO"));
    setWindowTitle(QStringLiteral("補正日数の設定"));
    SetScheduleWindowIcon(this);
    setMinimumSize(480, 420);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pages->addTab(page, QStringLiteral("補正情報"));
    layout->addWidget(pages, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("細　　別")));
    ChkDefZFlg = new QCheckBox(QStringLiteral("全設定"));
    ChkDefZFlg->setObjectName(QStringLiteral("ChkDefZFlg"));
    ChkDefZFlg->setTristate(true);
    ChkDefZFlg->setCheckState(Qt::Checked);
    top->addWidget(ChkDefZFlg);
    top->addStretch(1);
    pageLayout->addLayout(top);

    auto *rest = new QGroupBox(QStringLiteral("作業制限・制約"));
    auto *restLayout = new QVBoxLayout(rest);
    LV_Restday =
        NewListView("LV_Restday", {QStringLiteral("作業制限・制約の種類"), QStringLiteral("補正率"),
                                   QStringLiteral("補正日数"), QStringLiteral("状態")});
    SetWidths(LV_Restday, {40, 10, 10});
    restLayout->addWidget(LV_Restday, 1);
    auto *sums = new QHBoxLayout;
    sums->addStretch(1);
    DspHoseiRtu = new QLineEdit;
    DspHoseiNsu = new QLineEdit;
    for (auto [caption, panel] : {std::pair{QStringLiteral("補正率"), DspHoseiRtu},
                                  std::pair{QStringLiteral("補正日数"), DspHoseiNsu}}) {
        sums->addWidget(new QLabel(caption));
        panel->setAlignment(Qt::AlignRight);
        SetFieldChars(panel, 10);
        SetDisplayOnly(panel, true);
        sums->addWidget(panel);
    }
    restLayout->addLayout(sums);
    pageLayout->addWidget(rest, 1);

    auto *holi = new QGroupBox(QStringLiteral("作業不能日"));
    auto *holiLayout = new QVBoxLayout(holi);
    LV_Holiday =
        NewListView("LV_Holiday", {QStringLiteral("不能期間 自～至"),
                                   QStringLiteral("作業不能日の種類"), QStringLiteral("適用開始年"),
                                   QStringLiteral("適用終了年"), QStringLiteral("状態")});
    SetWidths(LV_Holiday, {18, 36, 12, 12});
    holiLayout->addWidget(LV_Holiday, 1);
    pageLayout->addWidget(holi, 1);
    // The non-work-day columns (78 "X") with the state column and the frames.
    resize(std::max(LV_Holiday->fontMetrics().horizontalAdvance(QString(96, u'X')), 640), 560);

    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("設　定")));
    // The entry set is fixed: only the change items are offered.
    auto *restMenu = new QMenu(this);
    PMRestEdit = restMenu->addAction(ControlsIcon(QStringLiteral("edit")),
                                     QStringLiteral("作業制約・制限の変更(&E)..."));
    auto *holiMenu = new QMenu(this);
    PMHoliEdit = holiMenu->addAction(ControlsIcon(QStringLiteral("edit")),
                                     QStringLiteral("作業不能日の変更(&E)..."));
    // The item is enabled at the moment the menu opens, so a list without a current row offers a
    // grayed entry. The position arrives in viewport coordinates and is mapped from there.
    for (auto [view, menu, item] : {std::tuple{LV_Restday, restMenu, PMRestEdit},
                                    std::tuple{LV_Holiday, holiMenu, PMHoliEdit}})
        connect(view, &QWidget::customContextMenuRequested, this,
                [view, menu, item](const QPoint &at) {
                    item->setEnabled(SelectedRow(view) >= 0);
                    menu->popup(view->viewport()->mapToGlobal(at));
                });
    connect(PMRestEdit, &QAction::triggered, this, &TFrmHoseiSlctXCO::PMRestEditClick);
    connect(PMHoliEdit, &QAction::triggered, this, &TFrmHoseiSlctXCO::PMHoliEditClick);
    connect(LV_Restday, &QTreeWidget::itemDoubleClicked, this, &TFrmHoseiSlctXCO::PMRestEditClick);
    connect(LV_Holiday, &QTreeWidget::itemDoubleClicked, this, &TFrmHoseiSlctXCO::PMHoliEditClick);
    // The signal is clicked, not a state change, so setCheckState in Setup does not reach the
    // handler and Setup has to call it itself.
    connect(ChkDefZFlg, &QCheckBox::clicked, this, &TFrmHoseiSlctXCO::ChkDefZFlgClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmHoseiSlctXCO::BtnOKClick);
}

// The lists and the clipboard are kept as pointers, so they must outlive the dialog's use;
// Restdays and Holidays are dereferenced and must not be null. Of Selection only the size is kept
// here, for marking edited entries in EditEntry.
void TFrmHoseiSlctXCO::Setup(TCoRestday_List *Restdays, TCoHoliday_List *Holidays,
                             TCoHoseiSet *Clipboard, int Mode,
                             const std::vector<TDtObj *> &Selection)
{
    m_restdays = Restdays;
    m_holidays = Holidays;
    m_clipboard = Clipboard;
    m_mode = Mode;
    m_selected = int(Selection.size());
    TBusyScope busy(this);
    // Modes other than Copy and Paste keep the button as the constructor made it.
    if (Mode == TCoHoseiEdit::Copy) {
        BtnOK->setText(QStringLiteral("コピー"));
        BtnOK->setIcon(ControlsIcon(QStringLiteral("copy")));
    } else if (Mode == TCoHoseiEdit::Paste) {
        BtnOK->setText(QStringLiteral("貼り付け"));
        BtnOK->setIcon(ControlsIcon(QStringLiteral("paste")));
    }
    const THoseiCheck check = m_edit.Load(*Restdays, *Holidays, Clipboard, Mode, Selection);
    ChkDefZFlg->setCheckState(check == THoseiCheck::Checked   ? Qt::Checked
                              : check == THoseiCheck::Partial ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
    // Does the first fill of both lists and sets their enabled state to match the loaded check
    // state.
    ChkDefZFlgClick();
}

// Stored column widths go with a stored placement. Without one the dialog is centred on the owner
// and keeps the widths computed in the constructor.
int TFrmHoseiSlctXCO::Execute(QWidget *owner)
{
    const bool placed = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!placed)
        CenterOnControl(owner);
    LoadColumnWidths(placed);
    return ShowModalForm();
}

namespace {
// The index is the position in the views arrays of LoadColumnWidths and SaveColumnWidths; all
// three must keep the same order, or one list gets the other's widths.
const QString kWidthValues[2] = {QStringLiteral(".Param1"), QStringLiteral(".Param2")};
}

void TFrmHoseiSlctXCO::LoadColumnWidths(bool placed)
{
    if (!placed)
        return;
    QTreeWidget *const views[2] = {LV_Restday, LV_Holiday};
    for (int i = 0; i < 2; ++i) {
        // Empty parts are dropped before counting, so "200,,80,60" yields three widths and is too
        // short for the four-column list, which then keeps its computed widths.
        const QStringList stored =
            ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), kWidthValues[i])
                .split(u',', Qt::SkipEmptyParts);
        if (stored.size() < views[i]->columnCount())
            continue;
        // Text that is no number converts to 0 and is raised to 16, so no column can vanish.
        // Surplus values are ignored.
        for (int c = 0; c < views[i]->columnCount(); ++c)
            views[i]->setColumnWidth(c, std::max(16, stored[c].trimmed().toInt()));
    }
}

void TFrmHoseiSlctXCO::SaveColumnWidths() const
{
    QTreeWidget *const views[2] = {LV_Restday, LV_Holiday};
    for (int i = 0; i < 2; ++i) {
        QStringList widths;
        for (int c = 0; c < views[i]->columnCount(); ++c)
            widths << QString::number(views[i]->columnWidth(c));
        WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), widths.join(u','),
                         kWidthValues[i]);
    }
}

// Qt's accept and reject both end here, so the layout is stored whichever way the dialog is left,
// and before the base class closes it.
void TFrmHoseiSlctXCO::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    SaveColumnWidths();
    TEntryDialog::done(result);
}

// Reverses the mapping made in Setup. A grayed box the user did not touch goes to Store as
// Partial.
THoseiCheck TFrmHoseiSlctXCO::Check() const
{
    switch (ChkDefZFlg->checkState()) {
    case Qt::Checked:
        return THoseiCheck::Checked;
    case Qt::PartiallyChecked:
        return THoseiCheck::Partial;
    default:
        return THoseiCheck::Unchecked;
    }
}

// Grayed counts as not working: the schedule's entries are shown and editing stays blocked until
// the box is unticked.
bool TFrmHoseiSlctXCO::ShowsWorking() const
{
    return ChkDefZFlg->checkState() == Qt::Unchecked;
}

// Returns the live list, not a copy; before Setup the schedule pointer is null and must not be
// reached.
const TCoRestday_List &TFrmHoseiSlctXCO::ShownRestdays() const
{
    return ShowsWorking() ? m_edit.Restdays : *m_restdays;
}

const TCoHoliday_List &TFrmHoseiSlctXCO::ShownHolidays() const
{
    return ShowsWorking() ? m_edit.Holidays : *m_holidays;
}

// In tristate mode Qt steps from unticked to grayed to ticked and back to unticked. A box loaded
// grayed therefore goes to ticked on the first click and unticked on the second, where tristate is
// switched off; from then on it toggles between two states.
void TFrmHoseiSlctXCO::ChkDefZFlgClick()
{
    // The grayed state shows only as loaded: the user toggles between ticked and unticked.
    if (ChkDefZFlg->checkState() != Qt::Checked)
        ChkDefZFlg->setTristate(ChkDefZFlg->checkState() == Qt::PartiallyChecked &&
                                ChkDefZFlg->isTristate());
    const bool working = ShowsWorking();
    for (QTreeWidget *view : {LV_Restday, LV_Holiday}) {
        view->setEnabled(working);
        // Disabled, the schedule's entries stay readable on the inactive colour.
        QPalette p = view->palette();
        p.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Window));
        p.setColor(QPalette::Disabled, QPalette::Text,
                   palette().color(QPalette::Active, QPalette::Text));
        view->setPalette(p);
    }
    RefreshRestdayView();
    RefreshHolidayView();
}

// Row i is built from list[i], and the edit handlers use the row number as list index, so rows
// must not be sorted or filtered here. The current row is remembered by number before clear() and
// restored if that row still exists.
void TFrmHoseiSlctXCO::RefreshRestdayView()
{
    const TCoRestday_List &list = ShownRestdays();
    const int selected = SelectedRow(LV_Restday);
    LV_Restday->clear();
    for (int i = 0; i < list.Count(); ++i) {
        auto *row = new QTreeWidgetItem(EntryRowTexts(*list[i]));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Rows are marked in the working list alone. EditEntry sets Count to the number of
        // selected periods, so the next refresh judges an edited row by that value.
        if (ShowsWorking() && m_edit.Differs(list[i]->Count))
            for (int c = 0; c < 4; ++c)
                row->setBackground(c, QColor(Qt::lightGray));
        LV_Restday->addTopLevelItem(row);
    }
    if (selected >= 0 && selected < LV_Restday->topLevelItemCount())
        LV_Restday->setCurrentItem(LV_Restday->topLevelItem(selected));
    const TRestdaySums sums = RestdaySums(list);
    DspHoseiRtu->setText(sums.Rate);
    DspHoseiNsu->setText(sums.Days);
}

// Works like RefreshRestdayView, with the same tie between row and list index, but has five
// columns and no sums to update.
void TFrmHoseiSlctXCO::RefreshHolidayView()
{
    const TCoHoliday_List &list = ShownHolidays();
    const int selected = SelectedRow(LV_Holiday);
    LV_Holiday->clear();
    for (int i = 0; i < list.Count(); ++i) {
        auto *row = new QTreeWidgetItem(EntryRowTexts(*list[i]));
        if (ShowsWorking() && m_edit.Differs(list[i]->Count))
            for (int c = 0; c < 5; ++c)
                row->setBackground(c, QColor(Qt::lightGray));
        LV_Holiday->addTopLevelItem(row);
    }
    if (selected >= 0 && selected < LV_Holiday->topLevelItemCount())
        LV_Holiday->setCurrentItem(LV_Holiday->topLevelItem(selected));
}

int TFrmHoseiSlctXCO::SelectedRow(QTreeWidget *view)
{
    QTreeWidgetItem *item = view->currentItem();
    return item ? view->indexOfTopLevelItem(item) : -1;
}

namespace {

// The entry dialog on row Row of List with its name fixed; after OK the entry holds the typed
// values and every selected period agrees on it.
template <class Dialog, class List>
bool EditEntry(QWidget *owner, List &list, int row, int selected,
               const std::function<int(TFrmCoEntryAddBase &)> &run)
{
    // Also catches the -1 that SelectedRow returns when no row is current.
    if (row < 0 || row >= list.Count())
        return false;
    auto *item = list[row];
    Dialog entry(owner);
    entry.ShowEntry(item);
    entry.SetNameFixed(true);
    if ((run ? run(entry) : entry.Execute(owner)) != QDialog::Accepted)
        return false;
    // When StoreEntry returns null no count is set, yet the result is still true and the caller
    // rebuilds its view.
    if (auto *stored = entry.StoreEntry(list, item))
        stored->Count = selected;
    return true;
}

} // namespace

// The working state is tested again because double click, menu and outside callers all arrive
// here, and the schedule's own entries must not be edited.
void TFrmHoseiSlctXCO::PMRestEditClick()
{
    if (ShowsWorking() &&
        EditEntry<TFrmRestdayAddXCO>(this, m_edit.Restdays, SelectedRow(LV_Restday), m_selected,
                                     RunEntryDialog))
        RefreshRestdayView();
}

void TFrmHoseiSlctXCO::PMHoliEditClick()
{
    if (ShowsWorking() &&
        EditEntry<TFrmHolidayAddXCO>(this, m_edit.Holidays, SelectedRow(LV_Holiday), m_selected,
                                     RunEntryDialog))
        RefreshHolidayView();
}

// The inner block ends the busy scope before accept() closes the dialog.
void TFrmHoseiSlctXCO::BtnOKClick()
{
    {
        TBusyScope busy(this);
        m_edit.Store(Check(), m_clipboard);
    }
    accept();
}

} // namespace zq
