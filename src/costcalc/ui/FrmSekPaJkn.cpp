/*
 * Edits the correction conditions for labour, material and productivity, either of a tree node or
 * of a given list of items. The base class holds the course of events: Setup loads the model,
 * ShowValues fills the fields, RefreshEnabling or ApplyReadOnly sets what can be used, and OK
 * passes one Input through the model's Check and Write. The two derived forms supply the panels
 * and the virtual methods; the second adds labour rules, a schedule and productivity classes.
 * ExecuteSekPaJkn chooses between them by its options and runs the chosen form.
 */
#include "costcalc/ui/FrmSekPaJkn.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/ui/FrmSekSekouSch.h"
#include "foundation/FailureText.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/InputState.h"
#include "mainwindow/VstDisp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

// Colours the inner edit of the field and touches no role but Base, so the text colour stays as it
// was.
void SetBase(TEditUpDown *field, const QColor &colour)
{
    QPalette p = field->Edit()->palette();
    p.setColor(QPalette::Base, colour);
    field->Edit()->setPalette(p);
}

// Fill of a locked field. It is read from the application palette on each call, so a changed
// palette is followed.
QColor Face()
{
    return QApplication::palette().color(QPalette::Button);
}

// Fill of an open field, taken from the Base role.
QColor Window()
{
    return QApplication::palette().color(QPalette::Base);
}

QLabel *Label(const QString &name, const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

QCheckBox *Check(const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
}

} // namespace

// ---------------------------------------------------------------- the shared base

TFrmSekPaJknBase::TFrmSekPaJknBase(TSekPaJknKind kind, QWidget *owner)
    : TEntryDialog(owner)
    , m_model(kind)
{
    setWindowTitle(QStringLiteral("計算条件の設定"));
    auto *layout = new QVBoxLayout(this);
    PnlClient = new QWidget;
    PnlClient->setObjectName(QStringLiteral("PnlClient"));
    // Stays empty here; the derived constructors fill it through AddPanel, and the order of those
    // calls is the order on screen.
    m_panels = new QVBoxLayout(PnlClient);
    m_panels->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PnlClient, 1);

    PnlBtn = new QWidget;
    PnlBtn->setObjectName(QStringLiteral("PnlBtn"));
    auto *buttons = ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("設　定"));
    buttons->setContentsMargins(0, 0, 0, 0);
    PnlBtn->setLayout(buttons);
    layout->addWidget(PnlBtn);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekPaJknBase::BtnOKClick);
}

// Makes a framed panel headed by its check box and hands the box back through the reference, so
// the member is set before any click can reach RefreshEnabling.
QWidget *TFrmSekPaJknBase::AddPanel(const QString &name, QCheckBox *&check, const QString &caption)
{
    auto *panel = new QFrame;
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QVBoxLayout(panel);
    // The box's name is derived from the panel's: PnlRoumuHosei without its first three letters
    // becomes ChkRoumuHosei. Panel names therefore need a prefix of three letters.
    check = Check(QStringLiteral("Chk") + name.mid(3), caption);
    rows->addWidget(check);
    // clicked answers to the user alone; a setChecked in code does not refresh the fields.
    connect(check, &QCheckBox::clicked, this, [this] { RefreshEnabling(); });
    m_panels->addWidget(panel);
    return panel;
}

// Makes a number field limited to -999 to 999. The callers match the step to the last decimal of
// the format, 0.01 for "#0.00" and 0.001 for "#0.000".
TEditUpDown *TFrmSekPaJknBase::NumberField(const QString &name, const QString &format,
                                           Extended step)
{
    auto *field = new TEditUpDown;
    field->setObjectName(name);
    field->SetFormat(format);
    field->SetIncrement(step);
    field->SetMin(-999);
    field->SetMax(999);
    field->SetMinEnabled(true);
    field->SetMaxEnabled(true);
    field->SetAlignment(Qt::AlignRight);
    // Measured for the longest value the limits allow with three decimals. The extra 40 to 60
    // pixels leave space beside the digits.
    field->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-999.000")) + 40);
    field->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-999.000")) + 60);
    // As tall as a plain edit, so the digits are never cut.
    field->setFixedHeight(QLineEdit().sizeHint().height());
    return field;
}

void TFrmSekPaJknBase::AddFieldRow(QWidget *panel, QLabel *label, TEditUpDown *field,
                                   const QString &unit)
{
    auto *row = new QHBoxLayout;
    // The indent sets the row below and to the right of the panel's check box.
    row->setContentsMargins(24, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(field);
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit));
    row->addStretch(1);
    // The cast holds for panels made by AddPanel, which have a QVBoxLayout; a panel with another
    // layout must not be passed.
    static_cast<QVBoxLayout *>(panel->layout())->addLayout(row);
}

// No value leaves the field empty, which keeps it apart from a shown zero.
void TFrmSekPaJknBase::ShowNumber(TEditUpDown *field, const std::optional<Extended> &value)
{
    field->SetText(value ? FormatFloatPattern(field->Format(), *value) : QString());
}

Extended TFrmSekPaJknBase::NumberOf(const TEditUpDown *field)
{
    return StrToFloatSafe(field->Text());
}

// Repaints a field for which the model shows no value: the open colour when enabled, the button
// colour otherwise. It reads Enabled(), so it must follow SetEnabled. Other fields are left as
// SetEnabled made them.
void TFrmSekPaJknBase::PaintMixed(TEditUpDown *field, bool mixed)
{
    if (mixed)
        SetBase(field, field->Enabled() ? Window() : Face());
}

QIcon TFrmSekPaJknBase::TreeIcon(int) const
{
    // value() returns an empty icon when the list is shorter, so no check of the length is needed.
    return TreeImages().value(15);
}

// Prepares the form for one of two sources: with no items it works on the tree node, otherwise on
// the items, and the node is then not read. The item list is moved into the model.
void TFrmSekPaJknBase::Setup(TVstDisp &tree, TVstNode *node, std::vector<ISekPaItem *> items,
                             const QIcon &levelImage)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (items.empty()) {
        const TTrObj *record = tree.Record(node);
        // A node without a record asks for level -1, which the TreeIcon versions answer with their
        // fallback image.
        setWindowIcon(TreeIcon(record ? record->TrLvl : -1));
        m_model.SetupTree(tree.Db(), tree, node);
    } else {
        setWindowIcon(levelImage);
        m_model.SetupItems(ReadSekPaDesign(tree.Db()), std::move(items));
    }
    // The values come first, because enabling depends on them: the second form looks at the rule
    // chosen in its combo box.
    ShowValues();
    if (m_model.ReadOnly())
        ApplyReadOnly();
    else
        RefreshEnabling();
}

// Locks the whole form for looking only. It works through InputControls and NumberFields, so an
// input added to a derived form must be listed there or it stays open.
void TFrmSekPaJknBase::ApplyReadOnly()
{
    for (QWidget *w : InputControls())
        w->setEnabled(false);
    // A panel pointer is tested because the panels are made by the derived classes, not by the
    // base.
    for (QWidget *panel : {PnlRoumuHosei, PnlZairyoHosei, PnlBugakariHosei})
        if (panel)
            panel->setEnabled(false);
    for (TEditUpDown *field : NumberFields()) {
        SetEditInputState(field->Edit(), false);
        field->SetEnabled(false);
    }
    // The model is written from BtnOKClick and nowhere else in this form, so without OK the dialog
    // can just be closed.
    BtnOK->setEnabled(false);
    BtnOK->setVisible(false);
}

int TFrmSekPaJknBase::ShowModalOver(QWidget *owner)
{
    // The stored placement wins; centring over the owner is for when none could be loaded.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    const int result = ShowModalForm();
    // Saved after the modal loop has ended, whatever the result, so a cancelled dialog also keeps
    // its position.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    return result;
}

// Checks the input first and then writes it. A refusal or an exception leaves the dialog open with
// the typed values, and accept is reached after a successful write alone.
void TFrmSekPaJknBase::BtnOKClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnableButtons(false, PnlBtn);
    // Gives back the buttons and the cursor on each way out, including the early returns.
    const auto restore = qScopeGuard([this] {
        EnableButtons(true, PnlBtn);
        QGuiApplication::restoreOverrideCursor();
    });
    // Read once, so what is written is exactly what was checked.
    const TSekPaJknInput input = Input();
    const QString refusal = m_model.Check(input);
    if (!refusal.isEmpty()) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Confirm), refusal, MsgButtons::Ok,
                        MsgAnswer::Ok);
        return;
    }
    try {
        m_model.Write(input);
    } catch (const std::exception &e) {
        // The write is one transaction: nothing was stored, the dialog stays.
        ShowError(FailureText(e));
        return;
    }
    accept();
}

// ---------------------------------------------------------------- plain values

TFrmSekPaJkn::TFrmSekPaJkn(bool qzqMode, QWidget *owner)
    : TFrmSekPaJknBase(TSekPaJknKind::Plain, owner)
{
    setObjectName(QStringLiteral("FrmSekPaJkn"));
    setMinimumSize(700, 400);
    const auto row = [this](QWidget *panel, const QString &caption, TEditUpDown *field,
                            const QString &unit) {
        AddFieldRow(panel, new QLabel(caption), field, unit);
    };
    PnlRoumuHosei =
        AddPanel(QStringLiteral("PnlRoumuHosei"), ChkRoumuHosei, QStringLiteral("労務補正"));
    EudIkkatuWarimashi =
        NumberField(QStringLiteral("EudIkkatuWarimashi"), QStringLiteral("#0.00"), 0.01L);
    row(PnlRoumuHosei, QStringLiteral("一括割増率"), EudIkkatuWarimashi, QStringLiteral("％"));
    PnlZairyoHosei =
        AddPanel(QStringLiteral("PnlZairyoHosei"), ChkZairyoHosei, QStringLiteral("材料単価補正"));
    EudZairyoHosei =
        NumberField(QStringLiteral("EudZairyoHosei"), QStringLiteral("#0.000"), 0.001L);
    row(PnlZairyoHosei, QStringLiteral("材料単価補正係数"), EudZairyoHosei, QString());
    PnlBugakariHosei =
        AddPanel(QStringLiteral("PnlBugakariHosei"), ChkBugakariHosei, QStringLiteral("歩掛補正"));
    EudBugakariHosei =
        NumberField(QStringLiteral("EudBugakariHosei"), QStringLiteral("#0.00"), 0.01L);
    row(PnlBugakariHosei, QStringLiteral("歩掛補正率"), EudBugakariHosei, QStringLiteral("％"));
    static_cast<QVBoxLayout *>(PnlClient->layout())->addStretch(1);
    // The mode decides which of the two panels is seen, material or productivity. Both are built
    // in either case, so ShowValues, RefreshEnabling and Input can use their fields without null
    // checks.
    PnlZairyoHosei->setVisible(!qzqMode);
    PnlBugakariHosei->setVisible(qzqMode);
    // No box is ticked yet, so the fields start locked until RefreshEnabling opens them.
    for (TEditUpDown *field : NumberFields())
        field->SetEnabled(false);
}

void TFrmSekPaJkn::ShowValues()
{
    const TSekPaJknShown &v = Model().Shown();
    ShowNumber(EudIkkatuWarimashi, v.RoumuRate);
    ShowNumber(EudZairyoHosei, v.ZairyoCoef);
    ShowNumber(EudBugakariHosei, v.Bugakari);
}

// Opens each number field by its own check box. All three are handled the same way, the hidden
// panel's too.
void TFrmSekPaJkn::RefreshEnabling()
{
    const TSekPaJknShown &v = Model().Shown();
    const struct
    {
        QCheckBox *check;
        TEditUpDown *field;
        // Taken from the model and not from the typed text, so it does not change while the user
        // types.
        bool mixed;
    } pairs[] = {{ChkRoumuHosei, EudIkkatuWarimashi, !v.RoumuRate},
                 {ChkZairyoHosei, EudZairyoHosei, !v.ZairyoCoef},
                 {ChkBugakariHosei, EudBugakariHosei, !v.Bugakari}};
    for (const auto &p : pairs) {
        // Comes before PaintMixed, which picks its colour by the enabled state.
        p.field->SetEnabled(p.check->isChecked());
        PaintMixed(p.field, p.mixed);
    }
}

TSekPaJknInput TFrmSekPaJkn::Input() const
{
    TSekPaJknInput in;
    // A hidden panel's value is not the user's to set.
    in.Labour = ChkRoumuHosei->isChecked();
    // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false as
    // long as the dialog is not shown. In qzqMode Material is therefore false even if its box were
    // ticked.
    in.Material = ChkZairyoHosei->isChecked() && !PnlZairyoHosei->isHidden();
    in.Productivity = ChkBugakariHosei->isChecked() && !PnlBugakariHosei->isHidden();
    // The figures are read whether or not their boxes are ticked; the three flags above carry the
    // user's choice.
    in.RoumuRate = NumberOf(EudIkkatuWarimashi);
    in.ZairyoCoef = NumberOf(EudZairyoHosei);
    in.Bugakari = NumberOf(EudBugakariHosei);
    return in;
}

QList<QWidget *> TFrmSekPaJkn::InputControls() const
{
    return {ChkRoumuHosei, ChkZairyoHosei, ChkBugakariHosei};
}

QList<TEditUpDown *> TFrmSekPaJkn::NumberFields() const
{
    return {EudIkkatuWarimashi, EudZairyoHosei, EudBugakariHosei};
}

// ---------------------------------------------------------------- rules, schedule and classes

TFrmSekPaJkn2::TFrmSekPaJkn2(QWidget *owner)
    : TFrmSekPaJknBase(TSekPaJknKind::Rules, owner)
{
    setObjectName(QStringLiteral("FrmSekPaJkn2"));
    setMinimumSize(720, 480);
    const QString percent = QStringLiteral("％");

    PnlRoumuHosei =
        AddPanel(QStringLiteral("PnlRoumuHosei"), ChkRoumuHosei, QStringLiteral("労務単価補正"));
    auto *labour = new QGridLayout;
    labour->setContentsMargins(24, 0, 0, 0);
    LblRoumuHosei_Rule = Label(QStringLiteral("LblRoumuHosei_Rule"), QStringLiteral("規制"));
    CmbRoumuHosei_Rule = new QComboBox;
    CmbRoumuHosei_Rule->setObjectName(QStringLiteral("CmbRoumuHosei_Rule"));
    // Fills the list before its width is measured below. ChosenRule later reads a rule pointer
    // back from the data of the chosen entry.
    Model().Rules().FillCombo(*CmbRoumuHosei_Rule);
    // The box takes the room left beside the labels; its list shows the long names whole.
    CmbRoumuHosei_Rule->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CmbRoumuHosei_Rule->setMinimumContentsLength(20);
    // The popup gets the width of its widest entry plus 24 pixels, independent of the narrower
    // closed box.
    CmbRoumuHosei_Rule->view()->setMinimumWidth(CmbRoumuHosei_Rule->view()->sizeHintForColumn(0) +
                                                24);
    // No rule is chosen until ShowValues finds one. The change signal is not connected yet, so
    // RefreshEnabling can't run here while later widgets are still missing.
    CmbRoumuHosei_Rule->setCurrentIndex(-1);
    LblRoumuHosei1 = Label(QStringLiteral("LblRoumuHosei1"), QStringLiteral("一括割増率"));
    EudRoumuHosei1 = NumberField(QStringLiteral("EudRoumuHosei1"), QStringLiteral("#0.00"), 0.01L);
    LblRoumuHosei1_Tani = Label(QStringLiteral("LblRoumuHosei1_Tani"), percent);
    LblRoumuHosei2 = Label(QStringLiteral("LblRoumuHosei2"), QStringLiteral("一括割増率(補正２)"));
    EudRoumuHosei2 = NumberField(QStringLiteral("EudRoumuHosei2"), QStringLiteral("#0.00"), 0.01L);
    LblRoumuHosei2_Tani = Label(QStringLiteral("LblRoumuHosei2_Tani"), percent);
    BtnRoumuSch =
        new QPushButton(ControlsIcon(QStringLiteral("calendar")), QStringLiteral("施工時間帯補正"));
    BtnRoumuSch->setObjectName(QStringLiteral("BtnRoumuSch"));
    // Keeps Enter from opening the schedule when this button merely has the focus.
    BtnRoumuSch->setAutoDefault(false);
    labour->addWidget(LblRoumuHosei_Rule, 0, 0);
    labour->addWidget(CmbRoumuHosei_Rule, 0, 1, 1, 4);
    labour->addWidget(LblRoumuHosei1, 1, 0);
    labour->addWidget(EudRoumuHosei1, 1, 1);
    labour->addWidget(LblRoumuHosei1_Tani, 1, 2);
    labour->addWidget(BtnRoumuSch, 1, 4, Qt::AlignRight);
    labour->addWidget(LblRoumuHosei2, 2, 0);
    labour->addWidget(EudRoumuHosei2, 2, 1);
    labour->addWidget(LblRoumuHosei2_Tani, 2, 2);
    // The empty column 3 takes the spare width, which pushes the schedule button in column 4 to
    // the right edge.
    labour->setColumnStretch(3, 1);
    static_cast<QVBoxLayout *>(PnlRoumuHosei->layout())->addLayout(labour);

    PnlZairyoHosei =
        AddPanel(QStringLiteral("PnlZairyoHosei"), ChkZairyoHosei, QStringLiteral("材料単価補正"));
    LblZairyoHosei = Label(QStringLiteral("LblZairyoHosei"), QStringLiteral("補正係数"));
    EudZairyoHosei =
        NumberField(QStringLiteral("EudZairyoHosei"), QStringLiteral("#0.000"), 0.001L);
    AddFieldRow(PnlZairyoHosei, LblZairyoHosei, EudZairyoHosei, QString());

    PnlBugakariHosei =
        AddPanel(QStringLiteral("PnlBugakariHosei"), ChkBugakariHosei, QStringLiteral("歩掛補正"));
    auto *classes = new QHBoxLayout;
    classes->setContentsMargins(24, 0, 0, 0);
    ChkBugakariHosei_R = Check(QStringLiteral("ChkBugakariHosei_R"), QStringLiteral("労務"));
    ChkBugakariHosei_ZLY = Check(QStringLiteral("ChkBugakariHosei_ZLY"), QStringLiteral("材料"));
    ChkBugakariHosei_M = Check(QStringLiteral("ChkBugakariHosei_M"), QStringLiteral("機械損料"));
    ChkBugakariHosei_Q = Check(QStringLiteral("ChkBugakariHosei_Q"), QStringLiteral("市場単価"));
    for (QCheckBox *c :
         {ChkBugakariHosei_R, ChkBugakariHosei_ZLY, ChkBugakariHosei_M, ChkBugakariHosei_Q})
        classes->addWidget(c);
    classes->addStretch(1);
    static_cast<QVBoxLayout *>(PnlBugakariHosei->layout())->addLayout(classes);
    LblBugakariHosei = Label(QStringLiteral("LblBugakariHosei"), QStringLiteral("補正係数"));
    EudBugakariHosei =
        NumberField(QStringLiteral("EudBugakariHosei"), QStringLiteral("#0.000"), 0.001L);
    AddFieldRow(PnlBugakariHosei, LblBugakariHosei, EudBugakariHosei, QString());
    static_cast<QVBoxLayout *>(PnlClient->layout())->addStretch(1);

    // Connected at the end because RefreshEnabling touches the widgets of all three panels, which
    // must exist by then.
    connect(CmbRoumuHosei_Rule, &QComboBox::currentIndexChanged, this,
            [this] { RefreshEnabling(); });
    connect(BtnRoumuSch, &QPushButton::clicked, this, &TFrmSekPaJkn2::BtnRoumuSchClick);
    RefreshEnabling();
}

QIcon TFrmSekPaJkn2::TreeIcon(int level) const
{
    static const int images[] = {0, 3, 6, 12};
    // Levels 0 to 3 pick from the table, so level 2 shows image 6. Any other level, also the -1
    // for a missing record, shows image 15.
    return TreeImages().value(level >= 0 && level <= 3 ? images[level] : 15);
}

// Null when no entry is chosen, which RefreshEnabling and Input both test before they use the
// rule.
const TRRule_Item *TFrmSekPaJkn2::ChosenRule() const
{
    const int i = CmbRoumuHosei_Rule->currentIndex();
    return i < 0
               ? nullptr
               : static_cast<const TRRule_Item *>(CmbRoumuHosei_Rule->itemData(i).value<void *>());
}

// Puts the model's values into the controls. The check boxes of the three panels are not set here,
// only those of the classes.
void TFrmSekPaJkn2::ShowValues()
{
    const TSekPaJknShown &v = Model().Shown();
    // Stays -1, so no rule is selected, when the model has no code or no rule carries it. The
    // position in Rules() is used as the combo's row, so FillCombo has to keep the same order.
    int index = -1;
    if (v.RuleCode)
        for (int i = 0; i < Model().Rules().Count(); ++i)
            if (Model().Rules()[i]->Code == *v.RuleCode)
                index = i;
    CmbRoumuHosei_Rule->setCurrentIndex(index);
    ShowNumber(EudRoumuHosei1, v.RoumuRate);
    ShowNumber(EudRoumuHosei2, v.RoumuRate2);
    ShowNumber(EudZairyoHosei, v.ZairyoCoef);
    ShowNumber(EudBugakariHosei, v.Bugakari);
    const QCheckBox *boxes[] = {ChkBugakariHosei_R, ChkBugakariHosei_ZLY, ChkBugakariHosei_M,
                                ChkBugakariHosei_Q};
    // Classes has the order labour, material, machine, market, which Input uses again when it
    // packs the boxes.
    for (size_t i = 0; i < 4; ++i)
        const_cast<QCheckBox *>(boxes[i])->setChecked(v.Classes[i]);
}

void TFrmSekPaJkn2::RefreshEnabling()
{
    // The combo's change signal also calls this method, so without the check a change of rule
    // could open fields that ApplyReadOnly has locked.
    if (Model().ReadOnly())
        return;
    const bool labour = ChkRoumuHosei->isChecked();
    const TRRule_Item *rule = ChosenRule();
    LblRoumuHosei_Rule->setEnabled(labour);
    CmbRoumuHosei_Rule->setEnabled(labour);
    // A rate opens when the labour box is ticked, a rule is chosen and that rule uses the rate. A
    // rule with UseBulkRate but not UseBulkRate2 opens the first field and leaves the second
    // locked.
    const bool rate1 = labour && rule && rule->UseBulkRate;
    const bool rate2 = labour && rule && rule->UseBulkRate2;
    LblRoumuHosei1->setEnabled(rate1);
    LblRoumuHosei1_Tani->setEnabled(rate1);
    EudRoumuHosei1->SetEnabled(rate1);
    LblRoumuHosei2->setEnabled(rate2);
    LblRoumuHosei2_Tani->setEnabled(rate2);
    EudRoumuHosei2->SetEnabled(rate2);
    BtnRoumuSch->setEnabled(labour && rule && rule->UseSchedule);

    const bool material = ChkZairyoHosei->isChecked();
    LblZairyoHosei->setEnabled(material);
    EudZairyoHosei->SetEnabled(material);

    const bool productivity = ChkBugakariHosei->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{ChkBugakariHosei_R, ChkBugakariHosei_ZLY,
                                          ChkBugakariHosei_M, ChkBugakariHosei_Q, LblBugakariHosei})
        w->setEnabled(productivity);
    EudBugakariHosei->SetEnabled(productivity);

    const TSekPaJknShown &v = Model().Shown();
    // Follows the SetEnabled calls above, since the colour depends on the state they set.
    PaintMixed(EudRoumuHosei1, !v.RoumuRate);
    PaintMixed(EudZairyoHosei, !v.ZairyoCoef);
    PaintMixed(EudBugakariHosei, !v.Bugakari);
}

TSekPaJknInput TFrmSekPaJkn2::Input() const
{
    TSekPaJknInput in;
    in.Labour = ChkRoumuHosei->isChecked();
    in.Material = ChkZairyoHosei->isChecked();
    in.Productivity = ChkBugakariHosei->isChecked();
    // Without a chosen rule RuleCode keeps the value it has in a new TSekPaJknInput.
    if (const TRRule_Item *rule = ChosenRule())
        in.RuleCode = rule->Code;
    in.RoumuRate = NumberOf(EudRoumuHosei1);
    in.RoumuRate2 = NumberOf(EudRoumuHosei2);
    in.ZairyoCoef = NumberOf(EudZairyoHosei);
    in.Bugakari = NumberOf(EudBugakariHosei);
    in.Classes = {ChkBugakariHosei_R->isChecked(), ChkBugakariHosei_ZLY->isChecked(),
                  ChkBugakariHosei_M->isChecked(), ChkBugakariHosei_Q->isChecked()};
    return in;
}

// The controls ApplyReadOnly disables one by one; the number fields have their own list because
// they are locked through their own SetEnabled.
QList<QWidget *> TFrmSekPaJkn2::InputControls() const
{
    return {ChkRoumuHosei,        ChkZairyoHosei,     ChkBugakariHosei,
            CmbRoumuHosei_Rule,   BtnRoumuSch,        ChkBugakariHosei_R,
            ChkBugakariHosei_ZLY, ChkBugakariHosei_M, ChkBugakariHosei_Q};
}

QList<TEditUpDown *> TFrmSekPaJkn2::NumberFields() const
{
    return {EudRoumuHosei1, EudRoumuHosei2, EudZairyoHosei, EudBugakariHosei};
}

void TFrmSekPaJkn2::BtnRoumuSchClick()
{
    TFrmSekSekouSch schedule(this);
    // The schedule starts from the model's shifts and not from anything kept in this form's own
    // fields.
    schedule.Setup(Model().Shifts());
    schedule.ShowModalForm();
}

// ---------------------------------------------------------------- the callers' entry

int ExecuteSekPaJkn(const TSekPaJknOptions &options, TVstDisp &tree, TVstNode *node, QWidget *owner,
                    std::vector<ISekPaItem *> items, const QIcon &levelImage)
{
    std::unique_ptr<TFrmSekPaJknBase> form;
    // SekSupMode decides first; QZQMode is looked at only for the plain form.
    if (options.SekSupMode)
        form = std::make_unique<TFrmSekPaJkn2>(owner);
    else
        form = std::make_unique<TFrmSekPaJkn>(options.QZQMode, owner);
    // Must run before the form is shown, as it loads the values and decides between editing and
    // read-only. The items are moved on and are empty here afterwards.
    form->Setup(tree, node, std::move(items), levelImage);
    return form->ShowModalOver(owner);
}

} // namespace zq
