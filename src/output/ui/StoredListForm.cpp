#include "StoredListForm.h"

#include "controls/ui/ControlsResources.h"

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

TStoredListForm::TStoredListForm(QWidget *owner, const QString &objectName, const QString &caption)
    : TFormEx(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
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
    // The width of one X is the unit for the columns, so they follow the font: with an X of 8
    // pixels they become 224, 288 and 288.
    const int x = QFontMetrics(ListView->font()).horizontalAdvance(u'X');
    for (const auto &[col, letters] : {std::pair{0, 28}, {1, 36}, {2, 36}})
        ListView->setColumnWidth(col, x * letters);
    layout->addWidget(ListView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK =
        new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("選　択"), this);
    BtnOK->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnBack = new QPushButton(ControlsIcon(QStringLiteral("undo")), QStringLiteral("戻　る"), this);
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
    // The inner max keeps the upper bound from falling below 480, which std::clamp requires. With
    // columns of 816 and margins of 22 the width is 838 on a wide screen, but 760 on one with 800
    // usable pixels.
    resize(std::clamp(columns + m.left() + m.right(), 480, std::max(480, room)), 420);
    // The call sits in a lambda and runs at the click, when the derived object is complete, so its
    // override of the pure virtual method is reached.
    connect(BtnOK, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BtnBack, &QPushButton::clicked, this, [this] { done(mrBack); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { SelectClick(); });
}

int TStoredListForm::Execute(QWidget *owner)
{
    CenterOnOwner(owner);
    return exec();
}

} // namespace zq
