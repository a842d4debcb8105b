/*
 * Builds a small modal dialog that lists other database aliases after a failed connection. OK or a
 * double click accepts, the other button rejects, and Execute turns the outcome into a string that
 * is empty when nothing was chosen.
 */
#include "mainwindow/ui/FrmAliasChoice.h"

#include "controls/ui/ControlsResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

TFrmAliasChoice::TFrmAliasChoice(const QStringList &aliases, const QString &failed, QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmAliasChoice"));
    setWindowTitle(QStringLiteral("データベースの選択"));
    setWindowIcon(ControlsIcon(QStringLiteral("file-open")));
    auto *label = new QLabel(QStringLiteral("データベースの別名「%1」には接続できませんでした。\n"
                                            "接続する別のデータベースを選んでください。")
                                 .arg(failed),
                             this);
    LstAlias = new QListWidget(this);
    LstAlias->addItems(aliases);
    // The first alias starts as the current row, so OK has something to take at once.
    LstAlias->setCurrentRow(0);
    LstAlias->setMinimumHeight(LstAlias->fontMetrics().lineSpacing() * 6);
    BtnOK =
        new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("接　続"), this);
    BtnOK->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("終　了"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(LstAlias, 1);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LstAlias, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // When the list has no current row it reports -1, which disables OK until a row is picked.
    connect(LstAlias, &QListWidget::currentRowChanged, this,
            [this](int row) { BtnOK->setEnabled(row >= 0); });
}

QString TFrmAliasChoice::Execute()
{
    CenterOnOwner(parentWidget());
    // Acceptance alone is not enough: with an empty list there is no current item to read.
    if (ShowModalForm() != QDialog::Accepted || !LstAlias->currentItem())
        return {};
    return LstAlias->currentItem()->text();
}

} // namespace zq
