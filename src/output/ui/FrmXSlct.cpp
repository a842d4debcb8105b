/*
 * Lists stored Excel books and hands back the key of the one taken. Setup fills the list,
 * SelectClick reads the key from the selected row and closes the dialog with mrChosen.
 */
#include "FrmXSlct.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"

#include <QPushButton>
#include <QTreeWidget>

namespace zq {

TFrmXSlct::TFrmXSlct(QWidget *owner)
    : TStoredListForm(owner, QStringLiteral("FrmXSlct"), QStringLiteral("Excelブック一覧"))
{
    setWindowIcon(ControlsIcon(QStringLiteral("excel")));
    ListView->setSortingEnabled(true);
}

void TFrmXSlct::Setup(std::vector<TStoredBook> books)
{
    m_books = std::move(books);
    ListView->clear();
    // Sorting stays off while rows are added, so they are not re-sorted at each insertion.
    ListView->setSortingEnabled(false);
    for (const TStoredBook &b : m_books) {
        auto *item = new QTreeWidgetItem(ListView, {b.Name, b.Memo, b.State});
        item->setData(0, Qt::UserRole, b.Key);
    }
    // The notice row carries no key, so the list and the OK button are disabled with it.
    if (m_books.empty())
        new QTreeWidgetItem(ListView, {QStringLiteral("※一覧可能なブックはありません。")});
    ListView->setEnabled(!m_books.empty());
    BtnOK->setEnabled(!m_books.empty());
    ListView->setSortingEnabled(!m_books.empty());
    if (!m_books.empty())
        ListView->setCurrentItem(ListView->topLevelItem(0));
}

void TFrmXSlct::SelectClick()
{
    const QTreeWidgetItem *item = ListView->currentItem();
    // A current row can be unselected, so both are checked.
    if (m_books.empty() || !item || !item->isSelected()) {
        ShowError(ExpandDesignWord(QStringLiteral("$$を選択してください。")));
        return;
    }
    m_chosen = item->data(0, Qt::UserRole).toInt();
    done(mrChosen);
}

} // namespace zq
