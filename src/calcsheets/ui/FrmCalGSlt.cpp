/*
 * Builds a modal dialog that lists calculation sheets and reports which one was picked. Setup
 * fills the list and must run before ShowOver; the caller then reads ChosenIndex. The tree and
 * m_rows are filled in the same order, so a tree position also finds the row holding the sheet's
 * index. The OK button and a double click both end in OkButtonClick, while cancelling leaves
 * ChosenIndex as Setup set it.
 */
#include "calcsheets/ui/FrmCalGSlt.h"

#include "controls/ui/ControlsResources.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

namespace zq::calcsheets {

TFrmCalGSlt::TFrmCalGSlt(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmCalGSlt"));
    setWindowTitle(QStringLiteral("一般計算書の選択"));
    setMinimumSize(kMinWidth, kMinHeight);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *client = new QVBoxLayout;
    client->setContentsMargins(4, 4, 4, 4);
    LstCalG = new QTreeWidget(this);
    LstCalG->setObjectName(QStringLiteral("LstCalG"));
    LstCalG->setRootIsDecorated(false);
    LstCalG->setSelectionMode(QAbstractItemView::SingleSelection);
    LstCalG->setHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("ブロック"), QStringLiteral("ブロック区分")});
    // Widths follow the font: if an X is 8 pixels wide, the columns get 40, 240 and 240, together
    // 520.
    const int x = fontMetrics().horizontalAdvance(u'X');
    const int widths[] = {x * 5, x * 30, x * 30};
    int sum = 0;
    for (int c = 0; c < 3; ++c) {
        LstCalG->setColumnWidth(c, widths[c]);
        sum += widths[c];
    }
    // The frame and a scroll bar's width are added so that a vertical bar does not cover part of
    // the columns.
    LstCalG->setMinimumWidth(sum + LstCalG->frameWidth() * 2 +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    client->addWidget(LstCalG);
    top->addLayout(client, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    OkButton =
        new QPushButton(ControlsIcon(QStringLiteral("edit")), QStringLiteral("編  集"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    top->addLayout(buttons);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    top->addWidget(status);
    // About a dozen sheets in view, whatever the font.
    resize(sizeHint().width(), std::max(kMinHeight, fontMetrics().height() * 18));
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(LstCalG, &QTreeWidget::itemDoubleClicked, this, [this] { OkButtonClick(); });
}

void TFrmCalGSlt::Setup(const std::vector<const TLsObj *> &sheets)
{
    m_rows = CalGChoiceRows(sheets);
    LstCalG->clear();
    for (const TCalGChoiceRow &row : m_rows) {
        // Passing the tree as parent appends the item and gives the tree ownership, so the clear()
        // above deletes the items of an earlier call.
        auto *item = new QTreeWidgetItem(LstCalG, {row.Number, row.Name, row.Block});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Starts with nothing selected, so OK has no effect until the user picks a row. Resetting
    // ChosenIndex stops a reused dialog from reporting its previous choice.
    LstCalG->setCurrentItem(nullptr);
    LstCalG->clearSelection();
    ChosenIndex = -1;
}

int TFrmCalGSlt::ShowOver(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmCalGSlt::OkButtonClick()
{
    const QList<QTreeWidgetItem *> selected = LstCalG->selectedItems();
    if (selected.isEmpty())
        return;
    // The position is valid for m_rows only while the tree keeps its insertion order; sorting it
    // would pick the wrong sheet. SheetIndex is returned instead of the position, so the two need
    // not match.
    const int row = LstCalG->indexOfTopLevelItem(selected.first());
    ChosenIndex = m_rows[size_t(row)].SheetIndex;
    done(1);
}

} // namespace zq::calcsheets
