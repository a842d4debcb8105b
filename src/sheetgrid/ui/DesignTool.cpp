/*
 * Lets the user type one number, a row height or a column width, and gives it back in the form the
 * grid keeps. Setup comes first, because the mode it stores picks the title, the upper limit and
 * the rounding; until then the dialog works on row heights. Every way of closing through accept or
 * reject ends in done, which checks the text on an accept and can refuse to close. GetSize is
 * meant for after an accepted result, since it does no range check of its own.
 */
#include "DesignTool.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/SheetLayout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

TFrmDesignTool::TFrmDesignTool(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmDesignTool"));
    setWindowTitle(QStringLiteral("行の高さ"));
    EdtSize = new QLineEdit(this);
    EdtSize->setObjectName(QStringLiteral("EdtSize"));
    EdtSize->installEventFilter(this);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel})
        b->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(EdtSize);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(250, 106);
    resize(250, 106);
}

void TFrmDesignTool::Setup(bool isRow, Extended size)
{
    m_isRow = isRow;
    setWindowTitle(isRow ? QStringLiteral("行高の変更") : QStringLiteral("列幅の変更"));
    SetSize(size);
}

void TFrmDesignTool::SetSize(Extended size)
{
    EdtSize->setText(FloatToPlainStr(size));
}

// A width is rounded half up to two decimals, so 8.456 comes back as 8.46.
Extended TFrmDesignTool::GetSize() const
{
    const Extended typed = StrToFloatSafe(EdtSize->text());
    if (m_isRow)
        return NormalizeRowHeight(false, typed);
    // Every width lays out as the same pixels each time: it is kept as the sheet keeps it.
    return RoundValue(kRoundHalfUp, 2, typed);
}

bool TFrmDesignTool::SizeAccepted()
{
    Extended typed = 0;
    const Extended largest = m_isRow ? kMaxRowHeight : kMaxColWidth;
    // Full-width digits, as a Japanese input method produces them, are mapped to half width first,
    // so １２ is checked as 12.
    const QString text = LCMapStr(EdtSize->text(), kMapHalfWidth).trimmed();
    // Both ends are allowed: for a row 0 and 409.5 pass, while 409.6 brings up the message.
    if (TryTextToFloat(text, typed) && typed >= 0 && typed <= largest)
        return true;
    ShowInfo(QStringLiteral("%1には0～%2の数値を入力してください。")
                 .arg(m_isRow ? QStringLiteral("行の高さ") : QStringLiteral("列の幅"),
                      FloatToPlainStr(largest)));
    EdtSize->setFocus();
    EdtSize->selectAll();
    return false;
}

int TFrmDesignTool::ShowModalOver(QWidget *editor)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(editor);
    return ShowModalForm();
}

void TFrmDesignTool::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on; on a button it presses the button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            focusNextChild();
        // The key stops here; passed on, QDialog would press its default button.
        return;
    }
    TFormEx::keyPressEvent(event);
}

bool TFrmDesignTool::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtSize && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, EdtSize, &QLineEdit::selectAll);
    return TFormEx::eventFilter(watched, event);
}

void TFrmDesignTool::done(int result)
{
    // Returning before the base call keeps the dialog open. Cancelling skips the check but still
    // saves the placement.
    if (result == QDialog::Accepted && !SizeAccepted())
        return;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

} // namespace zq
