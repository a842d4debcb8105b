#include "mainwindow/ui/DialogParts.h"

#include "controls/ui/ControlsResources.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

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
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        row->addWidget(b);
    }
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TEntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

} // namespace zq
