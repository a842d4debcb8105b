/*
 * Keeps an editable copy of a sheet's variable links in a two-column list and has a separate link
 * dialog add or change single entries. Setup copies the sheet's links into m_records, and StoreTo
 * writes them from there into m_work for the grids and, through KeepEdits, into the sheet's own
 * list. View rows and m_records share one index, so adding or removing one means doing the same to
 * the other. The link dialog's Tag is 1 between LnkFormShow and LnkFormClose, which freezes the
 * selection and blocks closing. While m_selecting is above zero, selection changes made by the
 * code itself are ignored.
 */
#include "FrmLnkLst.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "foundation/MessageService.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmLnkCell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

QPushButton *ListButton(QWidget *parent, const char *name, const char *icon, const char *text)
{
    auto *button =
        new QPushButton(ControlsIcon(QLatin1String(icon)), QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    // Keeps Enter from pressing one of these buttons while the focus is on the list.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFrmLnkLst::TFrmLnkLst(QWidget *owner)
    : TLinkModeForm(owner)
{
    InitControlsResources();
    setObjectName(QStringLiteral("FrmLnkLst"));
    setWindowTitle(QStringLiteral("変数リンク"));
    setMinimumSize(454, 300);
    auto *layout = new QHBoxLayout(this);
    GroupLinks = new QGroupBox(QStringLiteral("現在リンクされている変数一覧"), this);
    auto *group = new QVBoxLayout(GroupLinks);
    LnkCellView = new QTreeWidget(GroupLinks);
    LnkCellView->setObjectName(QStringLiteral("LnkCellView"));
    LnkCellView->setRootIsDecorated(false);
    LnkCellView->setUniformRowHeights(true);
    LnkCellView->setSelectionMode(QAbstractItemView::SingleSelection);
    LnkCellView->setHeaderLabels({QStringLiteral("変数名"), QStringLiteral("値")});
    LnkCellView->header()->setStretchLastSection(true);
    LnkCellView->setColumnWidth(0, 160);
    group->addWidget(LnkCellView);
    layout->addWidget(GroupLinks, 1);

    auto *buttons = new QVBoxLayout;
    BtnVarAdd = ListButton(this, "BtnVarAdd", "insert", "追　加");
    BtnVarEdt = ListButton(this, "BtnVarEdt", "edit", "変　更");
    BtnVarDel = ListButton(this, "BtnVarDel", "delete", "削　除");
    BtnClose = ListButton(this, "BtnClose", "exit", "閉じる");
    for (QPushButton *b : {BtnVarAdd, BtnVarEdt, BtnVarDel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);

    ExcelVarUpdateTimer = new QTimer(this);
    ExcelVarUpdateTimer->setInterval(200);

    connect(BtnVarAdd, &QPushButton::clicked, this, &TFrmLnkLst::BtnVarAddClick);
    connect(BtnVarEdt, &QPushButton::clicked, this, &TFrmLnkLst::BtnVarEdtClick);
    connect(BtnVarDel, &QPushButton::clicked, this, &TFrmLnkLst::BtnVarDelClick);
    connect(BtnClose, &QPushButton::clicked, this, &TFrmLnkLst::BtnCloseClick);
    // Only changes that come from the user get past the first test. An accepted change is recorded
    // before the grids are moved, so m_previousIndex names the row to restore when the next change
    // is refused.
    connect(LnkCellView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_selecting)
            return;
        if (!LnkCellViewChanging()) {
            // The link dialog works on the selected link: the old selection comes back.
            ++m_selecting;
            LnkCellView->clearSelection();
            // With m_previousIndex at -1 there is no such item, and the list simply stays without
            // a selection.
            if (QTreeWidgetItem *item = LnkCellView->topLevelItem(m_previousIndex))
                item->setSelected(true);
            --m_selecting;
            return;
        }
        m_previousIndex = SelectedIndex();
        LnkCellViewSelectItem();
    });
    resize(454, 300);
}

TFrmLnkLst::~TFrmLnkLst() = default;

// Can be called again for another sheet. The mode has to be set before FillView, because SetItem
// reads it to choose the value shown, and FillView has to run before StoreToWork, because StoreTo
// takes the values from the view. The sheet's list is not written here.
void TFrmLnkLst::Setup(int mode, TDesignSpred *book, TLnkCellList *sheetLinks,
                       TFrmLnkCell *linkDialog)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_mode = mode;
    m_book = book;
    m_sheetLinks = sheetLinks;
    m_linkDialog = linkDialog;
    m_current = nullptr;
    m_edited = false;
    if (linkDialog) {
        // The unique connections keep a second Setup with the same dialog from running the show
        // and close handlers twice.
        connect(linkDialog, &TFrmLnkCell::Shown, this, &TFrmLnkLst::LnkFormShow,
                Qt::UniqueConnection);
        connect(linkDialog, &TFrmLnkCell::Closed, this, &TFrmLnkLst::LnkFormClose,
                Qt::UniqueConnection);
    }
    FillView();
    StoreToWork();
    SetButtons();
}

// Column 1 is more than display, since StoreTo reads the link's value back from it. The
// placeholder for an empty name is display only: the record keeps its empty name, and that is what
// gets stored.
void TFrmLnkLst::SetItem(QTreeWidgetItem *item, const TLnkCellObj &link)
{
    item->setText(0, link.Name.isEmpty() ? QStringLiteral("[変数名未設定]") : link.Name);
    item->setIcon(0, link.Kind >= 1 && link.Kind <= 4 ? ResImages(TResImageList::ImgMenu).at(54)
                                                      : QIcon());
    // In mode 0 a link with a cell shows the value got from that cell; in the other modes, or
    // without a cell, the value kept in the link is shown.
    item->setText(1, m_mode == 0 && link.Cell ? TLnkCellList::GetLinkValue(&link) : link.Value);
}

void TFrmLnkLst::FillView()
{
    // The guard lowers the counter on the early return as well. Without it the selection handler
    // would stay silent for good.
    ++m_selecting;
    const auto done = qScopeGuard([this] { --m_selecting; });
    LnkCellView->clear();
    m_records.clear();
    m_previousIndex = -1;
    // No list of the sheet means an empty view, with the records emptied too.
    if (!m_sheetLinks)
        return;
    for (const auto &link : *m_sheetLinks) {
        // The second text and position of value links go back with them when stored.
        auto record = std::make_unique<TLnkCellObj>(*link);
        SetItem(new QTreeWidgetItem(LnkCellView), *record);
        m_records.push_back(std::move(record));
    }
}

// Rebuilds the target from nothing, in view order, so that an index in the view is also an index
// in m_work. Pointers into the target, such as m_current into m_work, must not be used afterwards.
void TFrmLnkLst::StoreTo(TLnkCellList &list) const
{
    list.Clear();
    for (size_t i = 0; i < m_records.size(); ++i) {
        const TLnkCellObj &r = *m_records[i];
        list.AddLink(r.Kind, r.Name, r.Cell, LnkCellView->topLevelItem(int(i))->text(1),
                     r.SecondText, r.Position);
    }
}

// In mode 0 all buttons work, in mode 1 the three edit buttons are visible but only 変更 is enabled,
// and in mode 2 just 閉じる is left. It also gives back the buttons that LnkFormShow disabled.
void TFrmLnkLst::SetButtons()
{
    BtnVarAdd->setVisible(m_mode != 2);
    BtnVarDel->setVisible(m_mode != 2);
    BtnVarEdt->setVisible(m_mode != 2);
    BtnVarAdd->setEnabled(m_mode == 0);
    BtnVarDel->setEnabled(m_mode == 0);
    BtnVarEdt->setEnabled(m_mode == 0 || m_mode == 1);
    BtnClose->setEnabled(true);
}

// Single selection mode makes the first selected item the only one; -1 stands for no selection.
int TFrmLnkLst::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = LnkCellView->selectedItems();
    return selected.isEmpty() ? -1 : LnkCellView->indexOfTopLevelItem(selected.first());
}

void TFrmLnkLst::RepaintGrids()
{
    if (!m_book)
        return;
    m_book->WorkGrid()->viewport()->update();
    m_book->FootGrid()->viewport()->update();
}

void TFrmLnkLst::AskForSelection(const QPushButton *button)
{
    QString action = button->text();
    action.remove(u' ').remove(u'\u3000');
    Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error),
                    QStringLiteral("%1する変数を選択してください。").arg(action), MsgButtons::Ok,
                    MsgAnswer::Ok);
}

void TFrmLnkLst::BtnVarAddClick()
{
    // The empty selection is what tells LnkFormShow to make a new link instead of opening an
    // existing one.
    LnkCellView->clearSelection();
    if (m_linkDialog)
        m_linkDialog->ShowForm();
}

void TFrmLnkLst::BtnVarEdtClick()
{
    // The selection is kept here, and LnkFormShow takes the link to edit from it.
    if (SelectedIndex() < 0) {
        AskForSelection(BtnVarEdt);
        return;
    }
    if (m_linkDialog)
        m_linkDialog->ShowForm();
}

void TFrmLnkLst::BtnVarDelClick()
{
    const int index = SelectedIndex();
    if (index < 0) {
        AskForSelection(BtnVarDel);
        return;
    }
    const QString name = LnkCellView->topLevelItem(index)->text(0);
    if (AskYesNo(QStringLiteral("%1を削除してもよろしいですか？").arg(name), MsgAnswer::No) !=
        MsgAnswer::Yes)
        return;
    // Taking the item out can move the selection while the record is still in m_records. With rows
    // 0 to 2 and row 1 removed, view row 1 would then be paired with the deleted record, so the
    // handler is held back until both sides match.
    ++m_selecting;
    delete LnkCellView->takeTopLevelItem(index);
    --m_selecting;
    m_records.erase(m_records.begin() + index);
    // The view may have selected a neighbour by itself, and the silenced handler did not note it.
    m_previousIndex = SelectedIndex();
    m_edited = true;
    StoreToWork();
    RepaintGrids();
}

void TFrmLnkLst::BtnCloseClick()
{
    // 閉じる stores the list as it stands, edited or not.
    m_edited = true;
    KeepEdits();
    close();
}

// Does nothing without edits, and clearing m_edited at the end makes a repeated call harmless: 閉じる
// calls it directly and again through closeEvent.
void TFrmLnkLst::KeepEdits()
{
    if (!m_edited)
        return;
    if (m_sheetLinks)
        StoreToSheet();
    m_changed = true;
    m_edited = false;
}

bool TFrmLnkLst::LnkCellViewChanging() const
{
    return !(m_linkDialog && m_linkDialog->Tag == 1);
}

void TFrmLnkLst::LnkCellViewSelectItem()
{
    const int index = SelectedIndex();
    if (index >= 0 && m_book && m_records[size_t(index)]->Cell) {
        // A position left at 0 fails the range test below, and the grid cursor stays where it is.
        int col = 0, row = 0;
        m_records[size_t(index)]->Cell->GetColRow(col, row);
        TDesignGrid *grid = m_book->WorkGrid();
        // Rows of the foot grid are counted on from those of the work grid. With 20 work rows, row
        // 23 becomes row 3 of the foot grid.
        if (row > grid->GetRowCount() && m_book->FootGrid()->Sheet()) {
            row -= grid->GetRowCount();
            grid = m_book->FootGrid();
        }
        if (col >= 1 && row >= 1 && col <= grid->GetColCount() && row <= grid->GetRowCount()) {
            grid->GotoCell(col, row);
            m_book->WorkGridSelectionChange(grid);
            RepaintGrids();
        }
    }
    SetButtons();
}

// Picks the link the dialog works on. An index of the view fits m_work because StoreTo filled it
// in the same order. With nothing selected a link of kind 5 is appended to m_work alone; the view
// and m_records get their entry in LnkFormClose, once the dialog has a result.
void TFrmLnkLst::LnkFormShow()
{
    if (!m_linkDialog)
        return;
    const int index = SelectedIndex();
    if (index >= 0 && index < m_work.Count()) {
        m_current = m_work.GetItem(index);
    } else {
        m_current = m_work.GetItem(m_work.AddLink(5, QString(), nullptr, QString()));
    }
    m_linkDialog->Setup(m_mode, m_book, m_current, &m_work);
    m_linkDialog->LnkSens->start();
    for (QPushButton *b : {BtnVarAdd, BtnVarEdt, BtnVarDel, BtnClose})
        b->setEnabled(false);
    // From here on selection changes are undone and closing the list is refused, until
    // LnkFormClose sets the tag back.
    m_linkDialog->Tag = 1;
}

void TFrmLnkLst::LnkFormClose()
{
    if (!m_linkDialog)
        return;
    m_linkDialog->Tag = 0;
    SetButtons();
    m_linkDialog->LnkSens->stop();
    // Without a result the view and the records stay as they were.
    if (m_linkDialog->Result() && m_current) {
        int index = SelectedIndex();
        // No selection means a link was being added, so a blank row and a blank record are
        // appended as a pair and filled by the code below.
        if (index < 0) {
            ++m_selecting;
            new QTreeWidgetItem(LnkCellView);
            --m_selecting;
            m_records.push_back(std::make_unique<TLnkCellObj>());
            index = int(m_records.size()) - 1;
        }
        TLnkCellObj &record = *m_records[size_t(index)];
        record.Kind = m_current->Kind;
        record.Name = m_current->Name;
        record.Cell = m_current->Cell;
        // The value is taken over only for links without a cell. SecondText and Position are not
        // touched, so an existing record keeps the ones it came with.
        if (!record.Cell)
            record.Value = m_current->Value;
        SetItem(LnkCellView->topLevelItem(index), record);
        // m_current points into m_work, which StoreToWork is about to clear, so it is dropped
        // after its last use.
        m_current = nullptr;
        m_edited = true;
        StoreToWork();
        // Selects the edited row without sending the grid cursor to its cell. The handler is
        // silent here, so m_previousIndex has to be set by hand below.
        ++m_selecting;
        LnkCellView->clearSelection();
        LnkCellView->topLevelItem(index)->setSelected(true);
        LnkCellView->setCurrentItem(LnkCellView->topLevelItem(index));
        --m_selecting;
        m_previousIndex = index;
    }
    m_current = nullptr;
    RepaintGrids();
}

void TFrmLnkLst::FormCloseQuery(bool &canClose) const
{
    canClose = !(m_linkDialog && m_linkDialog->Tag == 1);
}

void TFrmLnkLst::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    KeepEdits();
    TLinkModeForm::closeEvent(event);
}

// Escape arrives here without a close event, so the test and the storing done in closeEvent are
// needed in this path too.
void TFrmLnkLst::reject()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    KeepEdits();
    TLinkModeForm::reject();
}

} // namespace zq
