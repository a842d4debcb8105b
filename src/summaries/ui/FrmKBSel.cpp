#include "summaries/ui/FrmKBSel.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "summaries/ui/SummaryEditor.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace zq {

using namespace summaries;

namespace {

// Reading another design's data in section mode belongs to the revisions' import.
void ImportNotBuilt()
{
    ShowInfo(
        ExpandDesignWord(QStringLiteral("他の$$データの取り込みは、まだ用意されていません。")));
}

} // namespace

TFrmKBSel::TFrmKBSel(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmKBSel"));
    setWindowTitle(ExpandDesignWord(QStringLiteral("$$データ取り込み")));
    setMinimumSize(600, 280);
    LstView = new QTreeWidget(this);
    LstView->setObjectName(QStringLiteral("LstView"));
    LstView->setRootIsDecorated(false);
    LstView->setHeaderLabels(
        {QStringLiteral("工事コード"), QStringLiteral("工事名"), QStringLiteral("地先名")});
    const QFontMetrics metrics(LstView->font());
    LstView->setColumnWidth(0, metrics.horizontalAdvance(QString(12, u'X')));
    LstView->setColumnWidth(1, metrics.horizontalAdvance(QString(36, u'X')));
    LstView->setMinimumWidth(LstView->columnWidth(0) + LstView->columnWidth(1) +
                             metrics.horizontalAdvance(QString(20, u'X')));
    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnAdd = button("BtnAdd", "追　加");
    BtnEdt = button("BtnEdt", "差し替え");
    BtnDel = button("BtnDel", "削　除");
    BtnUp = button("BtnUp", "上へ");
    BtnDn = button("BtnDn", "下へ");
    BtnClose = button("BtnClose", "閉じる(&C)");
    auto *layout = new QGridLayout(this);
    layout->addWidget(LstView, 0, 0, 7, 1);
    int row = 0;
    for (QPushButton *b : {BtnAdd, BtnEdt, BtnDel, BtnUp, BtnDn})
        layout->addWidget(b, row++, 1);
    layout->setRowStretch(5, 1);
    layout->addWidget(BtnClose, 6, 1);
    layout->setColumnStretch(0, 1);
    resize(std::max(640, sizeHint().width()), 300);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnEdt, &QPushButton::clicked, this, [this] { BtnEdtClick(); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { BtnDelClick(); });
    connect(BtnUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(BtnDn, &QPushButton::clicked, this, [this] { Move(1); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { accept(); });
    connect(LstView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

void TFrmKBSel::Setup(TColObjList &sections)
{
    m_sections = &sections;
    RefreshList(-1);
}

int TFrmKBSel::Selected() const
{
    QTreeWidgetItem *item = LstView->currentItem();
    return item && item->isSelected() ? LstView->indexOfTopLevelItem(item) : -1;
}

void TFrmKBSel::RefreshList(int select)
{
    LstView->clear();
    if (m_sections)
        for (const auto &s : m_sections->Items)
            new QTreeWidgetItem(LstView, {s->KojiCode, s->KojiName, s->KojiTisaki});
    if (select >= 0 && select < LstView->topLevelItemCount())
        LstView->setCurrentItem(LstView->topLevelItem(select));
    UpdateButtons();
}

void TFrmKBSel::UpdateButtons()
{
    const TKBSelButtons b = m_sections ? KBSelButtons(*m_sections, Selected()) : TKBSelButtons();
    BtnAdd->setEnabled(b.Add);
    BtnEdt->setEnabled(b.Replace);
    BtnDel->setEnabled(b.Delete);
    BtnUp->setEnabled(b.Up);
    BtnDn->setEnabled(b.Down);
}

void TFrmKBSel::BtnAddClick()
{
    if (!CommandGuard().Enter())
        return;
    ImportNotBuilt();
}

void TFrmKBSel::BtnEdtClick()
{
    if (!CommandGuard().Enter() || Selected() < 0)
        return;
    ImportNotBuilt();
}

void TFrmKBSel::BtnDelClick()
{
    const int i = Selected();
    if (!m_sections || i < 0)
        return;
    const QString question =
        QStringLiteral("%1を削除してもよろしいですか？").arg((*m_sections)[i].KojiName);
    if (AskYesNo(question, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TSheetTool tool(m_db);
    TKBSections(m_db, tool.Tool).DeleteSection(*m_sections, i);
    Changed = true;
    RefreshList(std::min(i, m_sections->Count() - 1));
}

void TFrmKBSel::Move(int by)
{
    const int i = Selected();
    if (!m_sections || i < 0 || i + by < 0 || i + by >= m_sections->Count())
        return;
    m_sections->Move(i, i + by);
    Changed = true;
    RefreshList(i + by);
}

void TFrmKBSel::StoreOrder()
{
    if (!m_sections)
        return;
    TSheetTool tool(m_db);
    TKBSections(m_db, tool.Tool).StoreOrder(*m_sections);
}

} // namespace zq
