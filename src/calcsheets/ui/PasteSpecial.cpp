/*
 * Lets the user pick one of the formats a set of clipboard data offers. Prepare fills the list and
 * has to run before ShowModal; the OK and Cancel handlers then record the choice and close the
 * dialog. List rows and m_formats share one order, so a row number serves as the index into both.
 */
#include "calcsheets/ui/PasteSpecial.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::calcsheets {

TPasteSpecial::TPasteSpecial(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("PasteSpecial"));
    setWindowTitle(QStringLiteral("形式を指定して貼り付け"));
    LblFormat = new QLabel(QStringLiteral("貼り付ける形式"), this);
    LstClipboardFormat = new QListWidget(this);
    LblFormat->setBuddy(LstClipboardFormat);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblFormat);
    layout->addWidget(LstClipboardFormat, 1);
    layout->addLayout(buttons);
    const int line = LstClipboardFormat->fontMetrics().height();
    LstClipboardFormat->setMinimumSize(line * 18, line * 8);

    connect(LstClipboardFormat, &QListWidget::itemSelectionChanged, this,
            &TPasteSpecial::LstClipboardFormatClick);
    connect(LstClipboardFormat, &QListWidget::itemDoubleClicked, this,
            &TPasteSpecial::LstClipboardFormatDblClick);
    connect(BtnOK, &QPushButton::clicked, this, &TPasteSpecial::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TPasteSpecial::BtnCancelClick);
    LstClipboardFormatClick();
}

void TPasteSpecial::Prepare(const QMimeData *data)
{
    if (!data)
        data = QApplication::clipboard()->mimeData();
    FillPasteFormats(m_formats, data);
    LstClipboardFormat->clear();
    for (const auto &item : m_formats)
        LstClipboardFormat->addItem(item->Name);
    if (LstClipboardFormat->count() > 0)
        LstClipboardFormat->setCurrentRow(0);
    // Called directly as well, so that OK is switched off when the list comes out empty, whatever
    // signals the filling has sent.
    LstClipboardFormatClick();
}

int TPasteSpecial::ShowModal(QWidget *ownerControl)
{
    adjustSize();
    CenterOnControl(ownerControl);
    return exec();
}

void TPasteSpecial::LstClipboardFormatClick()
{
    // Both tests are needed: a Ctrl-click can clear the selection while the row stays current, and
    // OK must then be off.
    BtnOK->setEnabled(LstClipboardFormat->currentRow() >= 0 &&
                      !LstClipboardFormat->selectedItems().isEmpty());
}

void TPasteSpecial::LstClipboardFormatDblClick()
{
    BtnOKClick();
}

void TPasteSpecial::BtnOKClick()
{
    const int row = LstClipboardFormat->currentRow();
    // The row is checked first, because a row of -1, with nothing current, would index outside
    // m_formats; it gives cfNone instead.
    m_choice = row >= 0 && row < m_formats.Count() ? m_formats[row]->Code : cfNone;
    accept();
}

void TPasteSpecial::BtnCancelClick()
{
    m_choice = cfNone;
    reject();
}

} // namespace zq::calcsheets
