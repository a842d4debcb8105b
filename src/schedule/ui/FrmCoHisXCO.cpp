/*
 * Lets the user pick a slot of the history list and either open it or fill it with the current
 * schedule, editing the slot's remark on the way. Setup binds the caller's list and the mode and
 * builds the rows; it must run before Execute. A row carries the index of its slot, and
 * SelectedSlot turns the selection back into that index for the handlers. Opening just records the
 * choice, while saving may ask about replacing, then takes the remark and fills the slot. The
 * caller reads the result through ChosenIndex after the dialog is accepted.
 */
#include "schedule/ui/FrmCoHisXCO.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"
#include "schedule/model/CoHistory.h"
#include "schedule/ui/CoDialogParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// The remark is stored as CP932 text of at most 90 bytes.
class TRemarkValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Refuses a keystroke or paste as a whole when the result would be too long, since
    // Intermediate is never returned. A full-width character such as あ takes two bytes, so 45 of
    // them fill the 90 bytes and a 46th is refused; 90 single-byte characters fit.
    State validate(QString &input, int &) const override
    {
        if (input.contains(u'\n') || input.contains(u'\r'))
            return Invalid;
        QStringEncoder cp932("windows-31j");
        return QByteArray(cp932.encode(input)).size() <= 90 ? Acceptable : Invalid;
    }
};

QPushButton *Button(const QString &icon, const QString &text, const QString &name)
{
    auto *b = new QPushButton(ControlsIcon(icon), text);
    b->setObjectName(name);
    b->setMinimumWidth(110);
    return b;
}

} // namespace

TFrmCoBiko::TFrmCoBiko(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmCoBiko"));
    setWindowTitle(QStringLiteral("摘要の編集"));
    SetScheduleWindowIcon(this);
    auto *layout = new QVBoxLayout(this);
    InpBiko = new QLineEdit;
    InpBiko->setObjectName(QStringLiteral("InpBiko"));
    InpBiko->setValidator(new TRemarkValidator(InpBiko));
    // Wide enough for 46 full-width characters, one more than the 45 that can be entered, so a
    // full remark shows without scrolling.
    InpBiko->setMinimumWidth(InpBiko->fontMetrics().horizontalAdvance(QString(46, u'あ')));
    SelectTextOnEntry(InpBiko);
    layout->addWidget(InpBiko);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    BtnOK = Button(QStringLiteral("mark-done"), QStringLiteral("変  更"), QStringLiteral("BtnOK"));
    BtnCancel =
        Button(QStringLiteral("abort"), QStringLiteral("キャンセル"), QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        // Without this QDialog would let Enter press a button, while keyPressEvent uses Enter to
        // move the focus.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmCoBiko::SetCoBiko(const QString &text)
{
    InpBiko->setText(text);
    // Read back from the field, so reject() compares like with like and sees a difference only
    // after an edit.
    m_given = InpBiko->text();
}

void TFrmCoBiko::reject()
{
    // accept() does not come this way, so the question concerns closing without taking the text.
    if (!MayDropChanges(InpBiko->text() != m_given,
                        QStringLiteral("摘要は変更されています。変更せずに閉じてよろしいですか？")))
        return;
    TFormEx::reject();
}

QString TFrmCoBiko::GetCoBiko() const
{
    return InpBiko->text();
}

int TFrmCoBiko::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

// Keys other than a handled Enter go on to the base class, where QDialog turns Escape into
// reject().
void TFrmCoBiko::keyPressEvent(QKeyEvent *event)
{
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

TFrmCoHisXCO::TFrmCoHisXCO(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmCoHisXCO"));
    setWindowTitle(QStringLiteral("履歴管理"));
    SetScheduleWindowIcon(this);
    setMinimumSize(480, 280);
    auto *layout = new QVBoxLayout(this);
    LblMes = new QLabel;
    LblMes->setObjectName(QStringLiteral("LblMes"));
    LblMes->setWordWrap(true);
    LblPlan = new QLabel;
    LblPlan->setObjectName(QStringLiteral("LblPlan"));
    layout->addWidget(LblMes);
    layout->addWidget(LblPlan);

    LstHistory = new QTreeWidget;
    LstHistory->setObjectName(QStringLiteral("LstHistory"));
    LstHistory->setRootIsDecorated(false);
    LstHistory->setUniformRowHeights(true);
    LstHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    LstHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstHistory->setHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("工期"), QStringLiteral("摘要")});
    // The columns take 5, 40 and 30 X widths, so the list asks for 75 of them plus 4 pixels.
    const int x = LstHistory->fontMetrics().horizontalAdvance(u'X');
    int total = 0;
    for (auto [column, chars] : {std::pair{0, 5}, std::pair{1, 40}, std::pair{2, 30}}) {
        LstHistory->setColumnWidth(column, chars * x);
        total += chars * x;
    }
    LstHistory->setMinimumWidth(total + 4);
    layout->addWidget(LstHistory, 1);

    auto *row = new QHBoxLayout;
    EditButtom =
        Button(QStringLiteral("edit"), QStringLiteral("摘要の編集"), QStringLiteral("EditButtom"));
    OkButton = Button(QStringLiteral("mark-done"), QString(), QStringLiteral("OkButton"));
    CancelButton = Button(QStringLiteral("abort"), QStringLiteral("キャンセル"),
                          QStringLiteral("CancelButton"));
    row->addWidget(EditButtom);
    row->addStretch(1);
    row->addWidget(OkButton);
    row->addWidget(CancelButton);
    EditButtom->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    OkButton->setDefault(true);
    layout->addLayout(row);
    StatusBar = new QStatusBar;
    StatusBar->setSizeGripEnabled(true);
    layout->addWidget(StatusBar);
    layout->setContentsMargins(9, 9, 9, 0);

    // A remark can be edited only for a slot that is present. SelectedSlot gives -1 for an empty
    // selection, and the test then stops before the list is read.
    connect(LstHistory, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int slot = SelectedSlot();
        EditButtom->setEnabled(slot > 0 && (*m_list)[slot]->Present);
    });
    connect(LstHistory, &QTreeWidget::itemDoubleClicked, this, &TFrmCoHisXCO::OkButtonClick);
    connect(EditButtom, &QPushButton::clicked, this, &TFrmCoHisXCO::EditButtomClick);
    connect(OkButton, &QPushButton::clicked, this, &TFrmCoHisXCO::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the pointer, so the list must outlive the dialog. A mode other than Open is handled as
// saving.
void TFrmCoHisXCO::Setup(TCoHisLst *list, int mode)
{
    m_list = list;
    m_mode = mode;
    if (mode == Open) {
        setWindowTitle(QStringLiteral("履歴を開く"));
        LblMes->setText(QStringLiteral("履歴データを開きます｡"));
        OkButton->setText(QStringLiteral("開　く"));
        OkButton->setIcon(ControlsIcon(QStringLiteral("file-open")));
    } else {
        setWindowTitle(QStringLiteral("履歴保存"));
        LblMes->setText(
            QStringLiteral("作業中の現時点の内容を履歴データとして保存することができます。"));
        OkButton->setText(QStringLiteral("保  存"));
        OkButton->setIcon(ControlsIcon(QStringLiteral("file-save")));
    }
    if (const auto plan = HistoryPlanText(*list))
        LblPlan->setText(*plan);
    FillHistoryList();
    EditButtom->setEnabled(false);
    // Clears the choice of an earlier run if the dialog is set up again.
    m_chosen = -1;
}

int TFrmCoHisXCO::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmCoHisXCO::showEvent(QShowEvent *event)
{
    // The columns' width, which a larger font can make wider than a window is first shown.
    if (!m_fitted) {
        m_fitted = true;
        FitToContent();
    }
    TFormEx::showEvent(event);
}

// Slots without a positive number get no row, so row and slot numbers can differ. If slots 0 and 2
// are unnumbered, the second row stands for slot 3, which is why the index is stored with the row.
void TFrmCoHisXCO::FillHistoryList()
{
    LstHistory->clear();
    for (int i = 0; i < m_list->Count(); ++i) {
        const TCoHisFld &slot = *(*m_list)[i];
        if (slot.Number <= 0)
            continue;
        auto *row = new QTreeWidgetItem(HistoryRowTexts(slot));
        row->setData(0, Qt::UserRole, i);
        // The number column is right-aligned in four characters, as the row's caption is.
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        LstHistory->addTopLevelItem(row);
    }
}

// Index 0 is not accepted as a slot, and neither is an index past the end; both give -1 like an
// empty selection.
int TFrmCoHisXCO::SelectedSlot() const
{
    const QList<QTreeWidgetItem *> rows = LstHistory->selectedItems();
    if (rows.isEmpty())
        return -1;
    const int slot = rows.first()->data(0, Qt::UserRole).toInt();
    return slot > 0 && slot < m_list->Count() ? slot : -1;
}

bool TFrmCoHisXCO::EditRemark(QString &remark)
{
    TFrmCoBiko biko(this);
    biko.SetCoBiko(remark);
    if (biko.Execute(this) != QDialog::Accepted)
        return false;
    remark = biko.GetCoBiko();
    return true;
}

void TFrmCoHisXCO::EditButtomClick()
{
    const int slot = SelectedSlot();
    if (slot < 0)
        return;
    // The dialog works on a copy, so cancelling leaves the slot's remark as it was.
    QString remark = (*m_list)[slot]->Remarks;
    if (!EditRemark(remark))
        return;
    (*m_list)[slot]->Remarks = remark;
    FillHistoryList();
    // Rebuilding dropped the selection. The row is found again by its stored index, and selecting
    // it also enables the edit button again through the selection signal.
    for (int r = 0; r < LstHistory->topLevelItemCount(); ++r)
        if (LstHistory->topLevelItem(r)->data(0, Qt::UserRole).toInt() == slot)
            LstHistory->topLevelItem(r)->setSelected(true);
}

void TFrmCoHisXCO::OkButtonClick()
{
    const int slot = SelectedSlot();
    if (slot < 0)
        return;
    if (m_mode == Open) {
        m_chosen = slot;
        accept();
        return;
    }
    TCoHisFld &target = *(*m_list)[slot];
    if (target.Present) {
        const QString period = HistoryRowTexts(target).at(1);
        const QString question = QStringLiteral("既存の%1を置き換えますか？")
                                     .arg(QStringLiteral("「") + period + QStringLiteral("」"));
        // No is preselected, so a hasty Enter does not overwrite a present slot.
        if (AskYesNo(question, MsgAnswer::No) != MsgAnswer::Yes)
            return;
    }
    QString remark = target.Remarks;
    // Nothing has been written up to here, so cancelling the remark returns to the list with the
    // slot intact.
    if (!EditRemark(remark))
        return;
    FillHistorySlot(*m_list, slot, remark);
    m_chosen = slot;
    accept();
}

} // namespace zq
