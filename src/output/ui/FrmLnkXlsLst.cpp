/*
 * Lets the user edit the links between variables and workbook cells on a private copy of the
 * caller's list. Execute must come before ShowDialog, as it supplies the workbook source, the
 * caller's list and the working copy. The buttons change m_working, and Fill rebuilds the tree
 * from it in the same order, so a row number is also a link index. Adding or editing starts a
 * short timer whose timeout re-reads the cell values. Closing by the button writes the copy back,
 * while reject asks before changes are dropped.
 */
#include "FrmLnkXlsLst.h"

#include "FrmLnkXlsCell.h"

#include "XlsDialogs.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "output/ExcelPresence.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

TFrmLnkXlsLst::TFrmLnkXlsLst(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmLnkXlsLst"));
    setWindowTitle(QStringLiteral("Excel リンク"));
    setMinimumSize(540, 400);
    auto *layout = new QHBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("現在リンクされている変数一覧"), this);
    auto *groupLayout = new QVBoxLayout(group);
    XlsVarLs = new QTreeWidget(group);
    XlsVarLs->setRootIsDecorated(false);
    XlsVarLs->setSelectionBehavior(QAbstractItemView::SelectRows);
    XlsVarLs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    XlsVarLs->setHeaderLabels({QStringLiteral("変数名"), QStringLiteral("値"),
                               QStringLiteral("シート名"), QStringLiteral("セル")});
    XlsVarLs->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Column widths are counted in digits of the list's font: with a digit 7 pixels wide the four
    // columns get 112, 84, 98 and 56 pixels.
    const int x = QFontMetrics(XlsVarLs->font()).horizontalAdvance(u'0');
    for (const auto &[col, chars] : {std::pair{0, 16}, {1, 12}, {2, 14}, {3, 8}})
        XlsVarLs->setColumnWidth(col, x * chars);
    groupLayout->addWidget(XlsVarLs);
    layout->addWidget(group, 1);

    auto *buttons = new QVBoxLayout;
    BtnVarAdd = new QPushButton(QStringLiteral("追　加"), this);
    BtnVarEdt = new QPushButton(QStringLiteral("変　更"), this);
    BtnVarDel = new QPushButton(QStringLiteral("削　除"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    BtnVarAdd->setToolTip(QStringLiteral("Shift キーを押しながらで EXCEL変数 表を取り込みます"));
    for (const auto &[button, icon] : {std::pair{BtnVarAdd, "insert"},
                                       {BtnVarEdt, "edit"},
                                       {BtnVarDel, "delete"},
                                       {BtnClose, "file-close"}})
        button->setIcon(ControlsIcon(QString::fromLatin1(icon)));
    for (QPushButton *b : {BtnVarAdd, BtnVarEdt, BtnVarDel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    // Wide enough for the four columns and the buttons.
    int columns = 40;
    for (int col = 0; col < 4; ++col)
        columns += XlsVarLs->columnWidth(col);
    // At 7 pixels a digit, columns is 40 + 350 = 390; with a button 90 wide that asks for 540, so
    // the minimum of 640 wins.
    resize(std::max(640, columns + BtnVarAdd->sizeHint().width() + 60), 420);

    // Starting a single-shot timer that is already running restarts it, so changes less than 200
    // ms apart lead to one re-read of the workbook.
    ExcelVarUpdateTimer.setInterval(200);
    ExcelVarUpdateTimer.setSingleShot(true);
    connect(&ExcelVarUpdateTimer, &QTimer::timeout, this, [this] { RefreshVariables(false); });
    connect(BtnVarAdd, &QPushButton::clicked, this,
            [this] { BtnVarAddClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(BtnVarEdt, &QPushButton::clicked, this, &TFrmLnkXlsLst::BtnVarEdtClick);
    connect(XlsVarLs, &QTreeWidget::itemDoubleClicked, this, &TFrmLnkXlsLst::BtnVarEdtClick);
    connect(BtnVarDel, &QPushButton::clicked, this, &TFrmLnkXlsLst::BtnVarDelClick);
    connect(BtnClose, &QPushButton::clicked, this, &TFrmLnkXlsLst::BtnCloseClick);
    FileChooser = ExecFileDialog;
    CellDialogRunner = [this](TFrmLnkXlsCell &dialog) {
        return dialog.ShowDialog(this) == QDialog::Accepted;
    };
}

TFrmLnkXlsLst::~TFrmLnkXlsLst() = default;

void TFrmLnkXlsLst::Execute(TBookSource book, TLnkCellList *links, bool textValues)
{
    // The source is kept and called again for each cell dialog and each refresh. links is kept as
    // a bare pointer, so the caller's list must live until WriteBack has run.
    m_book = std::move(book);
    m_links = links;
    m_textValues = textValues;
    m_working.Assign(links);
    m_changed = false;
    Fill();
}

int TFrmLnkXlsLst::ShowDialog(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    return exec();
}

void TFrmLnkXlsLst::Fill()
{
    // clear() loses the current row, so its number is kept and set again afterwards. After
    // deleting row 2 of rows 0 to 4 the link that followed it becomes current; after deleting row
    // 4 no row does, as 4 is no longer below the count.
    const int current = XlsVarLs->currentIndex().row();
    XlsVarLs->clear();
    for (const auto &link : m_working) {
        auto *item = new QTreeWidgetItem(
            XlsVarLs, {link->Name, link->Value, link->SecondText, link->Position});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (current >= 0 && current < XlsVarLs->topLevelItemCount())
        XlsVarLs->setCurrentItem(XlsVarLs->topLevelItem(current));
}

TLnkCellObj *TFrmLnkXlsLst::Selected() const
{
    // The current item can be deselected, so both states are asked; otherwise edit or delete could
    // act on a row not shown as chosen. The result points into m_working, or is nullptr without a
    // choice.
    const int row = XlsVarLs->currentItem() && XlsVarLs->currentItem()->isSelected()
                        ? XlsVarLs->indexOfTopLevelItem(XlsVarLs->currentItem())
                        : -1;
    return row >= 0 && row < m_working.Count() ? m_working[row] : nullptr;
}

bool TFrmLnkXlsLst::RunCellDialog(TLnkCellObj *editing)
{
    // Declared before the dialog and so destroyed after it: the dialog holds a bare pointer to
    // this book.
    std::unique_ptr<TLinkBook> book;
    try {
        book = m_book();
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    TFrmLnkXlsCell dialog(this);
    dialog.Execute(book.get(), &m_working, editing, m_textValues);
    if (!CellDialogRunner(dialog))
        return false;
    const TXlsCellPick &pick = dialog.Pick();
    if (editing) {
        editing->Name = dialog.VariableName();
        editing->Value = pick.Value;
        editing->SecondText = pick.Sheet;
        editing->Position = pick.Position;
    } else {
        m_working.AddLink(5, dialog.VariableName(), nullptr, pick.Value, pick.Sheet, pick.Position);
    }
    m_changed = true;
    return true;
}

void TFrmLnkXlsLst::BtnVarAddClick(bool shift)
{
    if (shift)
        ImportVariableTable();
    else if (RunCellDialog(nullptr))
        Fill();
    ExcelVarUpdateTimer.start();
}

void TFrmLnkXlsLst::BtnVarEdtClick()
{
    TLnkCellObj *link = Selected();
    if (!link) {
        ShowError(QStringLiteral("%1する変数を選択してください。").arg(QStringLiteral("変更")));
        return;
    }
    if (RunCellDialog(link))
        Fill();
    ExcelVarUpdateTimer.start();
}

void TFrmLnkXlsLst::BtnVarDelClick()
{
    TLnkCellObj *link = Selected();
    if (!link) {
        ShowError(QStringLiteral("%1する変数を選択してください。").arg(QStringLiteral("削除")));
        return;
    }
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("%1を削除してもよろしいですか？").arg(link->Name),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // Delete takes an index, so the link is looked up by its pointer. The loop ends at once,
    // because the indexes have shifted after the deletion.
    for (int i = 0; i < m_working.Count(); ++i)
        if (m_working[i] == link) {
            m_working.Delete(i);
            m_changed = true;
            break;
        }
    Fill();
}

void TFrmLnkXlsLst::BtnCloseClick()
{
    // With Shift held and m_textValues set, the values are read once more before they are stored.
    // RefreshVariables shows a failure itself and returns, so writing back and closing still
    // follow. done() does not pass through reject(), so no question about changes is asked.
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier && m_textValues)
        RefreshVariables(false);
    WriteBack();
    done(QDialog::Accepted);
}

void TFrmLnkXlsLst::RefreshVariables(bool writeBack)
{
    // Drops a pending timeout, so a direct call is not followed by a second read.
    ExcelVarUpdateTimer.stop();
    try {
        TWaitScope wait(this, QStringLiteral("処理中"),
                        QStringLiteral("変数リストを更新しています。"));
        std::unique_ptr<TLinkBook> book = m_book();
        ReadLinkValues(*book, m_working, m_textValues);
    } catch (const EZQError &e) {
        // The read may have stopped half way, so the list is redrawn with whatever values
        // m_working now holds; nothing is written back.
        Fill();
        ShowError(e.Message());
        return;
    }
    Fill();
    if (writeBack)
        WriteBack();
}

void TFrmLnkXlsLst::WriteBack()
{
    if (m_links)
        WriteBackLinks(m_working, *m_links);
}

void TFrmLnkXlsLst::ImportVariableTable()
{
    QFileDialog dialog(this, QStringLiteral("Ｅｘｃｅｌブックの取り込み"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const TExcelDialogSetup setup = ExcelDialogSetup(ExcelCodes({0, 1}), QString(), 0);
    QStringList filters;
    const QStringList parts = setup.Filter.split(u'|');
    // Filter holds label and pattern in turn, and Qt wants each pair as one text with spaces
    // between the patterns: "Books|*.a;*.b" becomes "Books (*.a *.b)". A last part without a
    // partner is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i],
                                                 QString(parts[i + 1]).replace(u';', u' '));
    dialog.setNameFilters(filters);
    LoadDefaultOptions();
    dialog.setDirectory(FolderOrMyDocuments(GlobalSettings.DefXlsImpFolder));
    const QString file = FileChooser(dialog);
    if (file.isEmpty())
        return;
    // Filled apart from m_working, so a failed read leaves the working copy untouched; a found
    // table later replaces the whole copy instead of being merged into it.
    TXlsVarTable table;
    try {
        TWaitScope wait(this, QStringLiteral("取得中"),
                        QStringLiteral("変数リストを取得しています。"));
        std::unique_ptr<TLinkBook> book = TLinkBook::FromFile(file);
        ReadVariableTable(*book, table);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    if (table.Found) {
        m_working.Assign(&table.Links);
        m_changed = true;
        Fill();
    }
    const QString message = VariableTableMessage(table);
    if (!message.isEmpty())
        ShowError(message);
}

void TFrmLnkXlsLst::reject()
{
    if (!MayDropChanges(
            m_changed,
            QStringLiteral("変数リンクは変更されています。変更せずに閉じてよろしいですか？")))
        return;
    TFormEx::reject();
}

void TFrmLnkXlsLst::closeEvent(QCloseEvent *event)
{
    // Saved before the base class handles the event, so the place is kept even if the user then
    // decides not to close.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::closeEvent(event);
}

} // namespace zq
