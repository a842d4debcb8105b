/*
 * Adds a choice of drawing kind to the base dialog's size page and a further page of print
 * options. The constructor builds both and ends in SetKind, which checks a radio button and lets
 * rdoSizeClick show or hide the options page. The buttons themselves hold the kind, and GetKind
 * reads it from them.
 */
#include "calcsheets/ui/FigrStyle.h"

#include "calcsheets/RowKinds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq::calcsheets {

TFigrStyle::TFigrStyle(QWidget *owner)
    : TOLEStyle(owner)
{
    setObjectName(QStringLiteral("FigrStyle"));
    rdoPart = new QRadioButton(QStringLiteral("参照図 (部分)"));
    rdoA4 = new QRadioButton(QStringLiteral("詳細図 (Ａ４)"));
    rdoA3 = new QRadioButton(QStringLiteral("詳細図 (Ａ３)"));
    auto *kinds = new QGroupBox(QStringLiteral("図形の大きさ"));
    auto *kindRow = new QHBoxLayout(kinds);
    for (QRadioButton *r : {rdoPart, rdoA4, rdoA3}) {
        kindRow->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TFigrStyle::rdoSizeClick);
    }
    kindRow->addStretch(1);
    // Below the size page's own groups, above its closing stretch.
    auto *size = static_cast<QGridLayout *>(TabSize->layout());
    // The last grid row is taken to be the stretch: with 4 rows the group goes into row 3 and the
    // stretch moves to row 4.
    const int row = size->rowCount() - 1;
    size->setRowStretch(row, 0);
    size->addWidget(kinds, row, 0, 1, size->columnCount());
    size->setRowStretch(row + 1, 1);

    ChkFigFrame = new QCheckBox(QStringLiteral("枠を出力する"));
    ChkFigHead = new QCheckBox(QStringLiteral("ヘッダを出力する"));
    TabStyle = new QWidget;
    auto *options = new QGroupBox(QStringLiteral("書式の設定"));
    auto *optionRows = new QVBoxLayout(options);
    optionRows->addWidget(ChkFigFrame);
    optionRows->addWidget(ChkFigHead);
    auto *style = new QVBoxLayout(TabStyle);
    style->addWidget(options);
    style->addStretch(1);
    Pages->addTab(TabStyle, QStringLiteral("書式"));
    // Has to follow addTab, because rdoSizeClick looks the page up by its index.
    SetKind(rkDrawingPart);
}

void TFigrStyle::SetKind(int kind)
{
    QRadioButton *checked = kind == rkDrawingA3 ? rdoA3 : kind == rkDrawingA4 ? rdoA4 : rdoPart;
    checked->setChecked(true);
    // setChecked does not raise clicked, so the page is shown or hidden by a direct call.
    rdoSizeClick();
}

int TFigrStyle::GetKind() const
{
    if (rdoA3->isChecked())
        return rkDrawingA3;
    return rdoA4->isChecked() ? rkDrawingA4 : rkDrawingPart;
}

void TFigrStyle::rdoSizeClick()
{
    Pages->setTabVisible(Pages->indexOf(TabStyle), rdoA3->isChecked() || rdoA4->isChecked());
}

} // namespace zq::calcsheets
