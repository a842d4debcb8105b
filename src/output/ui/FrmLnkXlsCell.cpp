/*
 * Lets the user pick one cell of an Excel book and give it a variable name for a link. Execute
 * loads the book's sheets and the start cell and must come before ShowDialog, which runs the
 * dialog. Tab changes, grid moves and the initial position all go through SelectCell, which keeps
 * the grid, m_sheet and m_pick in step. The pick, together with the typed name, is checked when
 * the user presses the set button, and the dialog is accepted only if that check has no objection.
 */
#include "FrmLnkXlsCell.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zq {

namespace {
// The sheet is shown at least this large, so that a small book still fills the picker.
constexpr int kMinCols = 26;
constexpr int kMinRows = 60;
} // namespace

TFrmLnkXlsCell::TFrmLnkXlsCell(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmLnkXlsCell"));
    setWindowTitle(QStringLiteral("Excel リンク"));
    setMinimumSize(274, 262);
    auto *layout = new QVBoxLayout(this);

    Cells = new QTableWidget(this);
    Cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Cells->setSelectionMode(QAbstractItemView::SingleSelection);
    SheetTabs = new QTabBar(this);
    SheetTabs->setShape(QTabBar::RoundedSouth);
    SheetTabs->setExpanding(false);
    layout->addWidget(Cells, 1);
    layout->addWidget(SheetTabs);

    auto *target = new QGroupBox(QStringLiteral("リンク先のExcel内の情報"), this);
    auto *form = new QFormLayout(target);
    XlsSheet = new QLabel(target);
    XlsCells = new QLabel(target);
    XlsValue = new QLabel(target);
    for (QLabel *l : {XlsSheet, XlsCells, XlsValue})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("シート"), XlsSheet);
    form->addRow(QStringLiteral("セル"), XlsCells);
    form->addRow(QStringLiteral("値"), XlsValue);
    layout->addWidget(target);

    auto *name = new QGroupBox(QStringLiteral("計算書で使用する変数名の指定"), this);
    auto *nameRow = new QHBoxLayout(name);
    nameRow->addWidget(new QLabel(QStringLiteral("変数名"), name));
    XlsVariable = new QLineEdit(name);
    nameRow->addWidget(XlsVariable, 1);
    BtnXlsGet = new QPushButton(QStringLiteral("取得"), name);
    nameRow->addWidget(BtnXlsGet);
    layout->addWidget(name);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnXlsSet = new QPushButton(QStringLiteral("設　定"), this);
    BtnXlsSet->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnXlsGet->setIcon(ControlsIcon(QStringLiteral("text-load")));
    BtnXlsSet->setIcon(ControlsIcon(QStringLiteral("mark-done")));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("abort")));
    buttons->addWidget(BtnXlsSet);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    resize(720, 560);

    // The tab bar reports -1 when it has no tabs. A newly chosen sheet starts at its first cell.
    connect(SheetTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_sheet)
            SelectCell(index, 1, 1);
    });
    // The grid counts rows and columns from 0 and the book from 1, and the order turns from row,
    // column to column, row: grid row 4, column 2 is passed on as column 3, row 5.
    connect(Cells, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (row >= 0 && col >= 0)
            SelectCell(m_sheet, col + 1, row + 1);
    });
    connect(BtnXlsGet, &QPushButton::clicked, this, &TFrmLnkXlsCell::BtnXlsGetClick);
    connect(BtnXlsSet, &QPushButton::clicked, this, &TFrmLnkXlsCell::BtnXlsSetClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TFrmLnkXlsCell::~TFrmLnkXlsCell() = default;

void TFrmLnkXlsCell::Execute(TLinkBook *book, const TLnkCellList *links, TLnkCellObj *editing,
                             bool textValues)
{
    // These pointers are borrowed, so the book, the links and the edited link must outlive the
    // dialog's use of them. The links and the edited link may be null.
    m_book = book;
    m_links = links;
    m_editing = editing;
    m_textValues = textValues;
    {
        // Adding the first tab makes it current, which would start a selection before all the tabs
        // are there.
        const QSignalBlocker block(SheetTabs);
        while (SheetTabs->count() > 0)
            SheetTabs->removeTab(0);
        for (const QString &name : book->SheetNames())
            SheetTabs->addTab(name);
    }
    // The first cell of the first sheet is the fallback. If the link's sheet is no longer in the
    // book, its position is ignored; if only the position cannot be read, the sheet is kept and
    // its first cell selected.
    int sheet = 0, col = 1, row = 1;
    if (editing) {
        XlsVariable->setText(editing->Name);
        const int found = book->SheetIndex(editing->SecondText);
        const auto pos = ParseCellPos(editing->Position);
        if (found >= 0) {
            sheet = found;
            if (pos) {
                col = pos->first;
                row = pos->second;
            }
        }
    }
    SelectCell(sheet, col, row);
}

int TFrmLnkXlsCell::ShowDialog(QWidget *owner)
{
    // The dialog is centred only when there is no stored placement to restore.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    return exec();
}

QString TFrmLnkXlsCell::VariableName() const
{
    return XlsVariable->text();
}

void TFrmLnkXlsCell::ShowSheet(int index)
{
    // Set before the tab changes, so that m_sheet already names the sheet being shown.
    m_sheet = index;
    // Both widgets are silenced because changing the tab or rebuilding the grid would otherwise
    // call SelectCell again from within its own work.
    const QSignalBlocker blockTabs(SheetTabs);
    const QSignalBlocker blockCells(Cells);
    SheetTabs->setCurrentIndex(index);
    Cells->clear();
    if (!m_book || index < 0 || index >= m_book->SheetNames().size())
        return;
    const TImportTable &table = m_book->Sheet(index);
    // One spare column and row follow the data, within the limits. A table of 10 columns and 100
    // rows gives 26 columns and 101 rows, one of 40 columns gives 41, and beyond 701 columns the
    // width stays at 702.
    const int cols = std::min(702, std::max(kMinCols, table.Cols + 1));
    const int rows = std::max(kMinRows, int(table.Rows.size()) + 1);
    Cells->setColumnCount(cols);
    Cells->setRowCount(rows);
    QStringList letters;
    // The heading is the part of the cell text before its first colon, without the leading
    // character.
    for (int c = 1; c <= cols; ++c)
        letters << CellPosText(c, 0).section(u':', 0, 0).mid(1);
    Cells->setHorizontalHeaderLabels(letters);
    // Empty cells get no item, which saves widgets on a sparse sheet; code that asks for an item
    // must expect null.
    for (size_t r = 0; r < table.Rows.size(); ++r)
        for (int c = 0; c < table.Rows[r].size(); ++c)
            if (!table.Rows[r][c].isEmpty())
                Cells->setItem(int(r), c, new QTableWidgetItem(table.Rows[r][c]));
}

// Column and row count from 1. Without a book it does nothing, so signals arriving before Execute
// are harmless.
void TFrmLnkXlsCell::SelectCell(int sheet, int col, int row)
{
    if (!m_book)
        return;
    if (sheet != m_sheet)
        ShowSheet(sheet);
    {
        // Moving the current cell from here would otherwise report back and select the same cell a
        // second time.
        const QSignalBlocker block(Cells);
        Cells->setCurrentCell(row - 1, col - 1);
    }
    // Only a cell with text has an item to scroll to.
    if (QTableWidgetItem *item = Cells->item(row - 1, col - 1))
        Cells->scrollToItem(item);
    try {
        m_pick = PickCell(*m_book, sheet, col, row, m_textValues);
    } catch (const EZQError &e) {
        // The failure becomes a pick that holds nothing but the message. The old pick is replaced,
        // so the previous cell cannot be accepted by mistake.
        m_pick = TXlsCellPick{{}, {}, {}, e.Message()};
    }
    ShowPick();
}

void TFrmLnkXlsCell::ShowPick()
{
    // An error takes the place of the sheet name, in red, and blanks the other two fields; the
    // next good pick clears the style again.
    const bool failed = !m_pick.Error.isEmpty();
    XlsSheet->setText(failed ? m_pick.Error : m_pick.Sheet);
    XlsSheet->setStyleSheet(failed ? QStringLiteral("color: red;") : QString());
    XlsCells->setText(failed ? QString() : m_pick.Position);
    XlsValue->setText(failed ? QString() : m_pick.Value);
}

void TFrmLnkXlsCell::BtnXlsGetClick()
{
    const int row = Cells->currentRow(), col = Cells->currentColumn();
    if (m_book && row >= 0 && col >= 0) {
        try {
            // The cell's text becomes the variable name without surrounding blanks. If it cannot
            // be read, the name typed so far stays.
            XlsVariable->setText(m_book->CellText(m_sheet, col + 1, row + 1).trimmed());
        } catch (const EZQError &) {
        }
    }
    XlsVariable->setFocus();
    XlsVariable->setCursorPosition(XlsVariable->text().size());
}

void TFrmLnkXlsCell::BtnXlsSetClick()
{
    // Stands in for a missing list. Being static, it can be bound by reference without building a
    // list at each click.
    static const TLnkCellList none;
    const QString message =
        CheckLinkPick(m_pick, XlsVariable->text(), m_links ? *m_links : none, m_editing);
    if (!message.isEmpty()) {
        Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error), message, MsgButtons::Ok,
                        MsgAnswer::Ok);
        return;
    }
    done(QDialog::Accepted);
}

void TFrmLnkXlsCell::closeEvent(QCloseEvent *event)
{
    // Uses the same root and key from which ShowDialog restores the placement.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::closeEvent(event);
}

} // namespace zq
