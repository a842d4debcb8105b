#include "FrmFSlct.h"

#include "foundation/MessageService.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

TFrmFSlct::TFrmFSlct(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmFSlct"));
    setWindowTitle(QStringLiteral("フリーフォーム一覧"));
    setMinimumSize(480, 420);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ブック一覧"), this));
    ListView = new QTreeWidget(this);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setHeaderLabels(
        {QStringLiteral("名　称"), QStringLiteral("摘　要"), QStringLiteral("状　態")});
    ListView->header()->setSectionsClickable(true);
    const int x = QFontMetrics(ListView->font()).horizontalAdvance(u'X');
    for (const auto [col, letters] : {std::pair{0, 28}, {1, 36}, {2, 36}})
        ListView->setColumnWidth(col, x * letters);
    layout->addWidget(ListView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton(QStringLiteral("選　択"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnBack = new QPushButton(QStringLiteral("戻　る"), this);
    for (QPushButton *b : {BtnOK, BtnCancel, BtnBack})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Wide enough for the columns, as far as the screen allows.
    int columns = 16;
    for (int c = 0; c < 3; ++c)
        columns += ListView->columnWidth(c);
    const QMargins m = layout->contentsMargins();
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() - 40 : columns;
    resize(std::clamp(columns + m.left() + m.right(), 480, std::max(480, room)), 420);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmFSlct::SelectKojiClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnBack, &QPushButton::clicked, this, [this] { done(mrBack); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, &TFrmFSlct::SelectKojiClick);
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
    CenterOnOwner(owner);
    return exec();
}

} // namespace zq
