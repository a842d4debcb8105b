/*
 * Shows a modal list of free forms and keeps the name of the one picked. Setup hands the entries
 * to the list model and Fill copies the model's rows into the tree, again after each sort by a
 * column head. Tree and model thus share one row order, and the row picked in the tree can be
 * looked up in the model. Execute restores placement and column widths, and done stores them on
 * closing.
 */
#include "FrmFSlct.h"

#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace zq {

TFrmFSlct::TFrmFSlct(QWidget *owner)
    : TStoredListForm(owner, QStringLiteral("FrmFSlct"), QStringLiteral("フリーフォーム一覧"))
{
    connect(ListView->header(), &QHeaderView::sectionClicked, this,
            &TFrmFSlct::ListViewColumnClick);
}

void TFrmFSlct::Setup(std::vector<TFreeFormEntry> entries)
{
    m_list.SetEntries(std::move(entries));
    Fill();
}

void TFrmFSlct::Fill()
{
    ListView->clear();
    for (int r = 0; r < m_list.RowCount(); ++r) {
        auto *item = new QTreeWidgetItem(ListView);
        for (int c = 0; c < TFreeFormList::ColumnCount; ++c)
            item->setText(c, m_list.Text(r, c));
    }
    const bool any = m_list.CanChoose();
    ListView->setEnabled(any);
    BtnOK->setEnabled(any);
    // With nothing to choose, the model's text for row 0 is shown in the disabled list, and the
    // first column is widened to fit it, never narrowed.
    if (!any) {
        const int w = QFontMetrics(ListView->font())
                          .horizontalAdvance(m_list.Text(0, 0) + QStringLiteral("    "));
        ListView->setColumnWidth(0, std::max(ListView->columnWidth(0), w));
    } else {
        ListView->setCurrentItem(ListView->topLevelItem(0));
    }
}

void TFrmFSlct::SelectKojiClick()
{
    const int row =
        ListView->currentItem() ? ListView->indexOfTopLevelItem(ListView->currentItem()) : -1;
    if (!m_list.CanChoose() || row < 0) {
        ShowError(QStringLiteral("フォームを選択してください。"));
        return;
    }
    m_chosen = m_list.ChosenName(row);
    done(mrChosen);
}

void TFrmFSlct::ListViewColumnClick(int col)
{
    if (!m_list.CanChoose())
        return;
    m_list.ColumnClick(col);
    Fill();
}

int TFrmFSlct::Execute(QWidget *owner)
{
    if (LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true)) {
        // The stored widths count only when there is one for every column.
        std::vector<int> widths;
        for (int c = 0; c < TFreeFormList::ColumnCount; ++c)
            widths.push_back(ListView->columnWidth(c));
        // The current widths go in as the fallback, so the result has one width per column for the
        // loop below.
        widths =
            FreeFormListWidths(ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()), widths);
        for (int c = 0; c < TFreeFormList::ColumnCount; ++c)
            ListView->setColumnWidth(c, widths[size_t(c)]);
    } else {
        CenterOnOwner(owner);
    }
    return exec();
}

void TFrmFSlct::done(int result)
{
    // Placement and widths are saved before the base class closes the form, and for any result, so
    // a cancelled list is remembered too.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    std::vector<int> widths;
    for (int c = 0; c < TFreeFormList::ColumnCount; ++c)
        widths.push_back(ListView->columnWidth(c));
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), FreeFormListWidthText(widths));
    TFormEx::done(result);
}

} // namespace zq
