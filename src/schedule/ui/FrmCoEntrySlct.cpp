/*
 * Shows a list of entries as rows and lets the user add, change and delete them on a working copy.
 * The base class owns the list, menu, footer and stored layout; a descendant supplies row texts,
 * editing, deletion and the final copy through virtual methods. Setup must come before Execute,
 * because it takes the working copy and fills the rows. Commands change the working copy and then
 * rebuild the rows from it, which keeps row number and list index equal. Accepting copies the
 * working list over the caller's.
 */
#include "schedule/ui/FrmCoEntrySlct.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/LibText.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/model/CoEntryInput.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/FrmCoEntryAdd.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

namespace zq {

TFrmCoEntrySlctBase::TFrmCoEntrySlctBase(QWidget *owner, const QString &objectName,
                                         const QString &caption, const QString &page,
                                         const std::vector<TColumn> &columns,
                                         const QString &entryWord)
    : TEntryDialog(owner)
    , m_columns(columns)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    SetScheduleWindowIcon(this);
    setMinimumSize(480, 420);

    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget;
    auto *sheet = new QWidget;
    m_page = new QVBoxLayout(sheet);
    ListView = new QTreeWidget;
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList titles;
    for (const TColumn &c : m_columns)
        titles << c.Title;
    ListView->setHeaderLabels(titles);
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[size_t(i)].Right)
            ListView->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    m_page->addWidget(ListView, 1);
    PageControl->addTab(sheet, page);
    layout->addWidget(PageControl, 1);

    ChkDefault = new QCheckBox(QStringLiteral("デフォルトとして使用する"));
    ChkDefault->setObjectName(QStringLiteral("ChkDefault"));
    auto *foot = ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("登　録"));
    foot->insertWidget(0, ChkDefault);
    layout->addLayout(foot);

    PopupMenu = new QMenu(this);
    PMIns = PopupMenu->addAction(ControlsIcon(QStringLiteral("insert")),
                                 entryWord + QStringLiteral("の追加(&N)..."));
    PMIns->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    PMEdit = PopupMenu->addAction(ControlsIcon(QStringLiteral("edit")),
                                  entryWord + QStringLiteral("の変更(&E)..."));
    PMEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    PMDel = PopupMenu->addAction(ControlsIcon(QStringLiteral("delete")),
                                 entryWord + QStringLiteral("の削除(&D)..."));
    PMDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Actions that live in a popup menu alone get no working shortcut, so they are added to the
    // dialog as well; Ctrl+Insert, Ctrl+E and Ctrl+Delete then work while the menu is closed.
    for (QAction *a : {PMIns, PMEdit, PMDel}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(PMIns, &QAction::triggered, this, &TFrmCoEntrySlctBase::PMInsClick);
    connect(PMEdit, &QAction::triggered, this, &TFrmCoEntrySlctBase::PMEditClick);
    connect(PMDel, &QAction::triggered, this, &TFrmCoEntrySlctBase::PMDelClick);
    connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateMenu();
        PopupMenu->popup(ListView->viewport()->mapToGlobal(at));
    });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TFrmCoEntrySlctBase::UpdateMenu);
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { PMEditClick(); });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoEntrySlctBase::BtnOKClick);

    // The result is kept, since ApplyColumnWidths looks for stored widths only when a placement
    // was found.
    m_placed = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placed)
        CenterOnWorkArea();
    // Runs inside the constructor, where EntryCount is still pure virtual; the empty list makes
    // SelectedIndex return before it would call it.
    UpdateMenu();
}

int TFrmCoEntrySlctBase::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

bool TFrmCoEntrySlctBase::UseAsDefault() const
{
    return ChkDefault->isChecked();
}

// Row number and list index agree because FillList adds one row per entry in list order. A row
// beyond the working list counts as none: with two entries left and three rows still shown, the
// third row gives -1.
int TFrmCoEntrySlctBase::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> rows = ListView->selectedItems();
    if (rows.isEmpty())
        return -1;
    const int index = ListView->indexOfTopLevelItem(rows.first());
    return index < EntryCount() ? index : -1;
}

// A Select outside the rows, such as -1, leaves nothing selected. AfterFill comes last so that a
// descendant sees the finished rows.
void TFrmCoEntrySlctBase::FillList(int select)
{
    ListView->clear();
    for (int i = 0; i < EntryCount(); ++i) {
        auto *row = new QTreeWidgetItem(RowTexts(i));
        for (int c = 0; c < int(m_columns.size()); ++c)
            if (m_columns[size_t(c)].Right)
                row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        ListView->addTopLevelItem(row);
    }
    if (select >= 0 && select < ListView->topLevelItemCount()) {
        QTreeWidgetItem *row = ListView->topLevelItem(select);
        ListView->setCurrentItem(row);
        row->setSelected(true);
        ListView->scrollToItem(row);
    }
    UpdateMenu();
    AfterFill();
}

void TFrmCoEntrySlctBase::UpdateMenu()
{
    const bool selected = SelectedIndex() >= 0;
    PMEdit->setEnabled(selected);
    PMDel->setEnabled(selected);
}

void TFrmCoEntrySlctBase::PMInsClick()
{
    const int index = EditEntry(-1);
    if (index >= 0)
        FillList(index);
}

// Also reached by double click and shortcut, hence its own check for a selection. The index is
// asked for again after editing, as the entry is looked up by its address in the list.
void TFrmCoEntrySlctBase::PMEditClick()
{
    const int selected = SelectedIndex();
    if (selected < 0)
        return;
    const int index = EditEntry(selected);
    if (index >= 0)
        FillList(index);
}

void TFrmCoEntrySlctBase::PMDelClick()
{
    const int selected = SelectedIndex();
    if (selected < 0)
        return;
    DeleteEntry(selected);
    // The selection stays at the same place: of three entries, deleting index 0 selects the new
    // index 0, and deleting index 2 gives min(2, 1) = 1. Deleting the sole entry gives -1, which
    // selects nothing.
    FillList(std::min(selected, EntryCount() - 1));
}

void TFrmCoEntrySlctBase::BtnOKClick()
{
    {
        // The inner block ends the busy state before accept() closes the dialog.
        TBusyScope busy(this);
        CopyBack();
    }
    accept();
}

void TFrmCoEntrySlctBase::ApplyColumnWidths()
{
    const int columns = int(m_columns.size());
    if (m_placed) {
        const QStringList stored =
            ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()).split(u',', Qt::SkipEmptyParts);
        if (stored.size() >= columns) {
            // Text that is no number reads as 0 and becomes 16 pixels, so a column cannot vanish.
            for (int i = 0; i < columns; ++i)
                ListView->setColumnWidth(i, std::max(16, stored[i].trimmed().toInt()));
            return;
        }
    }
    const int x = ListView->fontMetrics().horizontalAdvance(u'X');
    const int pad = 2 * ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    int total = 0;
    for (int i = 0; i < columns; ++i) {
        const TColumn &c = m_columns[size_t(i)];
        // A column with Chars is that many X wide, so 40 at 8 pixels per X gives 320; with 0 the
        // title sets the width, with room for two more characters and the padding.
        const int width =
            c.Chars > 0
                ? c.Chars * x
                : ListView->fontMetrics().horizontalAdvance(c.Title + QStringLiteral("XX")) + pad;
        ListView->setColumnWidth(i, width);
        total += width;
    }
    // The list asks for room for its columns but stays 80 pixels below the screen's width: on 1920
    // available pixels the limit is 1840.
    ListView->setMinimumWidth(
        std::min(total + 16, ListView->screen()->availableGeometry().width() - 80));
    FitToContent();
}

void TFrmCoEntrySlctBase::showEvent(QShowEvent *event)
{
    if (!m_widthsApplied) {
        m_widthsApplied = true;
        ApplyColumnWidths();
    }
    TEntryDialog::showEvent(event);
}

// QDialog sends accept and reject through here, so the widths are kept in both cases. They are
// stored as a list such as 320,80,80,60 in column order, the form ApplyColumnWidths splits again.
void TFrmCoEntrySlctBase::done(int result)
{
    QStringList widths;
    for (int i = 0; i < ListView->columnCount(); ++i)
        widths << QString::number(ListView->columnWidth(i));
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), widths.join(u','));
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TEntryDialog::done(result);
}

// The columns must stand in the order in which EntryRowTexts gives an entry's texts, since a row
// is filled by position.
TFrmRestdaySlctXCO::TFrmRestdaySlctXCO(QWidget *owner)
    : TFrmCoEntrySlctOf(owner, QStringLiteral("FrmRestdaySlctXCO"),
                        QStringLiteral("作業制限・制約の登録"), QStringLiteral("制限・制約"),
                        {{QStringLiteral("作業制限・制約の種類"), 40, false},
                         {QStringLiteral("補正率"), 10, true},
                         {QStringLiteral("補正日数"), 10, true},
                         {QStringLiteral("状態"), 0, false}},
                        QStringLiteral("作業制約・制限"))
{
    auto *sums = new QGridLayout;
    DspHoseiRtu = new QLineEdit;
    DspHoseiRtu->setObjectName(QStringLiteral("DspHoseiRtu"));
    DspHoseiNsu = new QLineEdit;
    DspHoseiNsu->setObjectName(QStringLiteral("DspHoseiNsu"));
    sums->addWidget(new QLabel(QStringLiteral("補正率")), 0, 1);
    sums->addWidget(DspHoseiRtu, 0, 2);
    sums->addWidget(new QLabel(QStringLiteral("補正日数")), 0, 3);
    sums->addWidget(DspHoseiNsu, 0, 4);
    sums->setColumnStretch(0, 1);
    for (QLineEdit *panel : {DspHoseiRtu, DspHoseiNsu}) {
        panel->setAlignment(Qt::AlignRight);
        panel->setPlaceholderText(QStringLiteral("00.00"));
        SetFieldChars(panel, 10);
        SetDisplayOnly(panel, true);
    }
    PageLayout()->addLayout(sums);
}

// Called at the end of FillList, so the sums follow an added, changed or deleted entry before OK
// is pressed. The constructor does not fill the list, so both fields exist by the first call.
void TFrmRestdaySlctXCO::AfterFill()
{
    const TRestdaySums sums = RestdaySums(m_work);
    DspHoseiRtu->setText(sums.Rate);
    DspHoseiNsu->setText(sums.Days);
}

TFrmHolidaySlctXCO::TFrmHolidaySlctXCO(QWidget *owner)
    : TFrmCoEntrySlctOf(owner, QStringLiteral("FrmHolidaySlctXCO"),
                        QStringLiteral("作業不能日の登録"), QStringLiteral("不能日"),
                        {{QStringLiteral("不能期間 自～至"), 18, false},
                         {QStringLiteral("作業不能日の種類"), 36, false},
                         {QStringLiteral("適用開始年"), 12, false},
                         {QStringLiteral("適用終了年"), 12, false},
                         {QStringLiteral("状態"), 0, false}},
                        QStringLiteral("作業不能日"))
{
}

} // namespace zq
