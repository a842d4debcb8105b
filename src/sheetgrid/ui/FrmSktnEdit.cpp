/*
 * Asks for a station symbol, a first and last number and the distance between stations, and
 * returns them in a record owned by the caller. Setup has to run before Execute, because it fills
 * in the proposals and keeps the pointer to that record, which must still exist when the dialog
 * ends. OK closes the dialog only if CheckInputs agrees, and just then does Execute copy the
 * fields; a cancelled dialog leaves the record as it was.
 */
#include "FrmSktnEdit.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// Volume, area and plain quantity sheets number stations without an interval.
bool AsksNoInterval(int32_t kind)
{
    // The kind is reduced to its base first, so the comparison need not know the variants of a
    // kind.
    const int base = SheetKindBase(kind);
    return base == skVolumeRecord || base == skAreaRecord || base == skQuantityRecord;
}

// Numbers typed in full width through an input method count as well.
int32_t ReadInt(const QString &text)
{
    // CheckInputs and Execute both read through this function, so the range that was checked is
    // the range that is stored: "１２" counts as 12 in both.
    return StrToIntSafe(LCMapStr(text, kMapHalfWidth));
}

QLineEdit *NumberEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAttribute(Qt::WA_InputMethodEnabled);
    // Room for ten digits, measured in the field's own font.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    return edit;
}

} // namespace

TFrmSktnEdit::TFrmSktnEdit(QWidget *owner)
    : TFormEx(owner)
{
    InitControlsResources();
    setObjectName(QStringLiteral("FrmSktnEdit"));
    setWindowTitle(QStringLiteral("測点自動採番"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    GroupSktn = new QGroupBox(QStringLiteral("測点"), page);
    auto *form = new QFormLayout(GroupSktn);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    KigoSktn = NumberEdit(GroupSktn, "KigoSktn");
    StartSktn = NumberEdit(GroupSktn, "StartSktn");
    EndSktn = NumberEdit(GroupSktn, "EndSktn");
    KyoriSktn = NumberEdit(GroupSktn, "KyoriSktn");
    LblKigo = new QLabel(QStringLiteral("測点記号"), GroupSktn);
    LblStart = new QLabel(QStringLiteral("開始測点"), GroupSktn);
    LblEnd = new QLabel(QStringLiteral("終了測点"), GroupSktn);
    LblKyori = new QLabel(QStringLiteral("測点間距離"), GroupSktn);
    form->addRow(LblKigo, KigoSktn);
    form->addRow(LblStart, StartSktn);
    form->addRow(LblEnd, EndSktn);
    form->addRow(LblKyori, KyoriSktn);
    pageLayout->addWidget(GroupSktn);
    pageLayout->addStretch();
    PageControl->addTab(page, QStringLiteral("測点情報"));
    layout->addWidget(PageControl, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK =
        new QPushButton(ControlsIcon(QStringLiteral("file-new")), QStringLiteral("作 成"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Enter moves between the fields in keyPressEvent, so neither button may claim it as a
    // default.
    BtnOK->setAutoDefault(false);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // A refused range leaves the dialog open with its inputs, ready to be corrected.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (CheckInputs())
            accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(ScaleDpi(260));
}

void TFrmSktnEdit::Setup(const QString &symbol, const TLsObj &header, TRecSktnEdit *rec)
{
    m_rec = rec;
    const bool interval = !AsksNoInterval(header.LsTyp);
    // The distance is hidden but still filled in below, and Execute reads it all the same. For
    // sheets without an interval the record therefore gets the default distance.
    LblKyori->setVisible(interval);
    KyoriSktn->setVisible(interval);
    KigoSktn->setText(symbol);
    KyoriSktn->setText(QString::number(GlobalSettings.BasicSktnKyori));
    // Comes after the row is hidden or shown, so the height fits the fields that are left.
    adjustSize();
}

bool TFrmSktnEdit::CheckInputs()
{
    // Equal numbers pass and give a single station: 5 to 5 is accepted, 10 to 5 is refused.
    if (ReadInt(EndSktn->text()) >= ReadInt(StartSktn->text()))
        return true;
    Messages().Show(MsgKind::Information, QStringLiteral("注意"),
                    QStringLiteral("測点の設定に誤りがあります。"), MsgButtons::Ok, MsgAnswer::Ok);
    return false;
}

int TFrmSktnEdit::Execute(QWidget *editor)
{
    // Without an editor the dialog is not placed here.
    if (editor)
        CenterOnControl(editor);
    const int result = ShowModalForm();
    if (result == QDialog::Accepted && m_rec) {
        m_rec->Symbol = KigoSktn->text();
        m_rec->First = ReadInt(StartSktn->text());
        m_rec->Last = ReadInt(EndSktn->text());
        m_rec->Interval = ReadInt(KyoriSktn->text());
    }
    return result;
}

void TFrmSktnEdit::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // The focus is set at each showing, with the old number selected so that typing replaces it.
    StartSktn->setFocus();
    StartSktn->selectAll();
}

// Enter never reaches the base class. On one of the two buttons it clicks that button, which is
// why the cast holds; anywhere else it moves to the next control and selects a field's text for
// overtyping.
void TFrmSktnEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QApplication::focusWidget() == BtnOK || QApplication::focusWidget() == BtnCancel) {
            static_cast<QPushButton *>(QApplication::focusWidget())->click();
            return;
        }
        focusNextChild();
        if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            edit->selectAll();
        return;
    }
    TFormEx::keyPressEvent(event);
}

} // namespace zq
