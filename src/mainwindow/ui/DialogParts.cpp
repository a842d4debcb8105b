/*
 * Builds shared pieces of entry dialogs: a row with OK and Cancel, Enter-key handling that moves
 * the focus, and two boxes with a pair of radio buttons each. The widgets are created without a
 * parent, and the caller takes them over by placing them in its own layout.
 */
#include "mainwindow/ui/DialogParts.h"

#include "controls/ui/ControlsResources.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace zq {

QHBoxLayout *TEntryDialog::ButtonRow(const QIcon &okIcon, const QString &okText)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    BtnOK = new QPushButton(okIcon, okText);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        // QDialog would otherwise let Enter press one of these buttons, while here Enter is meant
        // to move between fields.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        row->addWidget(b);
    }
    // Only Cancel is connected here; BtnOK needs its own connection before a click does anything.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TEntryDialog::keyPressEvent(QKeyEvent *event)
{
    // A key that moved the focus ends here; others go on to the base class.
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

namespace {
QGroupBox *ChoiceBox(const QString &name, const QString &title, QRadioButton *&first,
                     const QString &firstName, QRadioButton *&second, const QString &secondName,
                     Qt::Orientation orientation)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name);
    first = new QRadioButton;
    first->setObjectName(firstName);
    second = new QRadioButton;
    second->setObjectName(secondName);
    // Given box as parent, the layout makes both buttons its children, so checking one unchecks
    // the other without affecting a second box.
    auto *layout = new QBoxLayout(
        orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    layout->addWidget(first);
    layout->addWidget(second);
    if (orientation == Qt::Horizontal)
        layout->addStretch(1);
    return box;
}
} // namespace

TAddPlaceBoxes MakeAddPlaceBoxes(Qt::Orientation orientation)
{
    // No button starts checked, so the caller sets the initial choice.
    TAddPlaceBoxes b;
    b.PnlAddKind = ChoiceBox(QStringLiteral("PnlAddKind"), QStringLiteral("追加する体系"),
                             b.rdoAddKindPar, QStringLiteral("rdoAddKindPar"), b.rdoAddKindCld,
                             QStringLiteral("rdoAddKindCld"), orientation);
    b.PnlAddPos = ChoiceBox(QStringLiteral("PnlAddPos"), QStringLiteral("追加する位置"),
                            b.rdoAddPosOn, QStringLiteral("rdoAddPosOn"), b.rdoAddPosUn,
                            QStringLiteral("rdoAddPosUn"), orientation);
    return b;
}

} // namespace zq
