// The material row editor.
#include "costcalc/unitprice/ui/FrmZryEdit.h"

#include "controls/VstTree.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/unitprice/ui/FrmZryRefYF.h"
#include "database/DbZQ.h"
#include "database/FieldSize.h"
#include "database/MasterTables.h"
#include "database/TableDefs.h"
#include "foundation/Colors.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/InputState.h"
#include "tablesheets/references/ui/FrmZryRef.h"
#include "tablesheets/ui/FrmZryRefR.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::unitprice {

namespace {

// Runs the modal editor for one material row. ExecZryEdit reads the project's values, sets up the
// form and returns the outcome. The rules sit in TZryEditModel; the form copies texts between the
// widgets and the model's fields, and Step is the usual round trip after a code, class or price
// entry. m_filling marks the times when the program itself writes to the widgets, so that their
// change signals start no further step. Setup has to run before Preset and ShowModalOver, because
// it gives the model its row and fills the combos.
const QString kConvertQuestion =
    QStringLiteral("スペシャルに変換します。\r\n元に戻すことは出来ませんがよろしいですか？");

QLineEdit *Edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// The value goes into the item data, which ValueOf and SetValue work with. Without entries the
// combo starts empty: units and 識別区分 are filled in Setup.
QComboBox *Combo(QWidget *parent, const char *name,
                 const std::vector<TZryComboEntry> *entries = nullptr)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    if (entries)
        for (const TZryComboEntry &e : *entries)
            c->addItem(e.Text, e.Value);
    return c;
}

// Auto-default is off because QDialog would otherwise let Enter press a button, while Enter here
// moves on to the next field.
QPushButton *Button(QWidget *parent, const char *name, const char *icon, const QString &text)
{
    auto *b = new QPushButton(ControlsIcon(QLatin1String(icon)), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// An unselected combo counts as 0.
int ValueOf(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// Selects by value, not by position. A value without an entry is shown as the default, and the
// next FormToFields carries that default into the model.
void SetValue(QComboBox *combo, int value, int defaultValue)
{
    int index = combo->findData(value);
    // With default 1, a value 9 that isn't listed shows the entry for 1; if that is missing too,
    // findData's -1 becomes index 0.
    if (index < 0)
        index = std::max(0, combo->findData(defaultValue));
    combo->setCurrentIndex(index);
}

void SetComboInput(QComboBox *combo, bool editable)
{
    combo->setEnabled(editable);
    combo->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

void SetLineInput(QLineEdit *edit, bool editable)
{
    SetEditInputState(edit, editable);
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

} // namespace

// Builds the widgets with their fixed texts; what depends on the row comes later from Arrange and
// ApplyInput. The signals are connected after the combos are filled, so building the form starts
// no step.
TFrmZryEdit::TFrmZryEdit(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmZryEdit"));
    auto *layout = new QVBoxLayout(this);

    PnlHead = new QWidget(this);
    PnlHead->setObjectName(QStringLiteral("PnlHead"));
    auto *head = new QGridLayout(PnlHead);
    head->setContentsMargins(0, 0, 0, 0);
    fZairCode = Edit(PnlHead, "fZairCode", 16);
    fZairCodeView = Edit(PnlHead, "fZairCodeView", 32);
    fZairName = Edit(PnlHead, "fZairName", 96);
    fZairKika = Edit(PnlHead, "fZairKika", 96);
    fZairTani = Combo(PnlHead, "fZairTani");
    fZairTani->setEditable(true);
    fZairTani->setInsertPolicy(QComboBox::NoInsert);
    fZairTani->lineEdit()->setMaxLength(16);
    // The name is kept in TANSLISTNAME: a longer one would be cut unseen once saved.
    LimitEditBytes(fZairName, FieldSize(TableDefTL(), "TANSLISTNAME"), QStringLiteral("名称"));
    dZairName = new QLabel(PnlHead);
    dZairName->setObjectName(QStringLiteral("dZairName"));
    dZairTani = new QLabel(PnlHead);
    dZairTani->setObjectName(QStringLiteral("dZairTani"));
    for (QLabel *l : {dZairName, dZairTani})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *codeLabel = new QLabel(QStringLiteral("材料コード"), PnlHead);
    codeLabel->setObjectName(QStringLiteral("LblCode"));
    head->addWidget(codeLabel, 0, 0);
    auto *code = new QHBoxLayout;
    code->addWidget(fZairCodeView, 1);
    code->addSpacing(9);
    code->addWidget(fZairCode, 1);
    head->addLayout(code, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("名　　　称"), PnlHead), 1, 0);
    head->addWidget(fZairName, 1, 1);
    head->addWidget(dZairName, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("規　　　格"), PnlHead), 3, 0);
    head->addWidget(fZairKika, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("単　　　位"), PnlHead), 4, 0);
    auto *unit = new QHBoxLayout;
    unit->addWidget(fZairTani, 1);
    unit->addWidget(dZairTani, 1);
    head->addLayout(unit, 4, 1);
    head->setColumnStretch(1, 1);
    // Names and 規格 of 36 full-width characters show whole, in any font size.
    for (QLineEdit *e : {fZairName, fZairKika})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(36, QChar(0x3042))) + 8);
    layout->addWidget(PnlHead);

    TabSheet = new QTabWidget(this);
    TabSheet->setObjectName(QStringLiteral("TabSheet"));
    auto *page = new QWidget(TabSheet);
    auto *pageLayout = new QVBoxLayout(page);
    PnlMain = new QWidget(page);
    PnlMain->setObjectName(QStringLiteral("PnlMain"));
    auto *main = new QGridLayout(PnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    fZairDist = Combo(PnlMain, "fZairDist");
    fZairSagyo = Combo(PnlMain, "fZairSagyo", &ZairSagyoEntries());
    fZairDoshitu = Combo(PnlMain, "fZairDoshitu", &ZairDoshituEntries());
    fZairCyotatu = Combo(PnlMain, "fZairCyotatu", &ZairCyotatuEntries());
    fZairDoryo = Edit(PnlMain, "fZairDoryo", 16);
    fZairSiyo = Edit(PnlMain, "fZairSiyo", 16);
    for (QLineEdit *e : {fZairDoryo, fZairSiyo})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int r = 0;
    // r is raised after the field is placed, so caption and field share a grid row: 識別区分 lands in
    // row 0, 使用率 in row 5.
    for (const auto &[caption, field] : {std::pair<const char *, QWidget *>{"識別区分", fZairDist},
                                         {"作業区分", fZairSagyo},
                                         {"土質区分", fZairDoshitu},
                                         {"調達区分", fZairCyotatu},
                                         {"土量変化率", fZairDoryo},
                                         {"使用率", fZairSiyo}}) {
        main->addWidget(new QLabel(QString::fromUtf8(caption), PnlMain), r, 0);
        main->addWidget(field, r++, 1);
    }
    main->setColumnStretch(1, 1);
    pageLayout->addWidget(PnlMain);

    PnlMstTanka = new QWidget(page);
    PnlMstTanka->setObjectName(QStringLiteral("PnlMstTanka"));
    auto *price = new QGridLayout(PnlMstTanka);
    price->setContentsMargins(0, 0, 0, 0);
    DspMstTanka = new QLabel(PnlMstTanka);
    DspMstTanka->setObjectName(QStringLiteral("DspMstTanka"));
    DspMstZenTanka = new QLabel(PnlMstTanka);
    DspMstZenTanka->setObjectName(QStringLiteral("DspMstZenTanka"));
    fMstTanka = Edit(PnlMstTanka, "fMstTanka", 24);
    fMstTanka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BtnMstTanka = new QToolButton(PnlMstTanka);
    BtnMstTanka->setObjectName(QStringLiteral("BtnMstTanka"));
    BtnMstTanka->setIcon(ControlsIcon(QStringLiteral("find")));
    BtnMstTanka->setToolTip(QStringLiteral("登録単価参照"));
    price->addWidget(new QLabel(QStringLiteral("マスタ単価"), PnlMstTanka), 0, 0);
    price->addWidget(DspMstTanka, 0, 1);
    price->addWidget(DspMstZenTanka, 0, 2);
    price->addWidget(new QLabel(QStringLiteral("使用単価"), PnlMstTanka), 1, 0);
    price->addWidget(fMstTanka, 1, 1);
    price->addWidget(BtnMstTanka, 1, 2, Qt::AlignLeft);
    price->setColumnStretch(2, 1);
    pageLayout->addWidget(PnlMstTanka);

    PnlMstYMD = new QWidget(page);
    PnlMstYMD->setObjectName(QStringLiteral("PnlMstYMD"));
    auto *ymd = new QHBoxLayout(PnlMstYMD);
    ymd->setContentsMargins(0, 0, 0, 0);
    fMstYMD = Edit(PnlMstYMD, "fMstYMD", 10);
    ymd->addWidget(new QLabel(QStringLiteral("適用年月日"), PnlMstYMD));
    ymd->addWidget(fMstYMD, 1);
    pageLayout->addWidget(PnlMstYMD);

    PnlZairVolExist = new QWidget(page);
    PnlZairVolExist->setObjectName(QStringLiteral("PnlZairVolExist"));
    auto *vol = new QHBoxLayout(PnlZairVolExist);
    vol->setContentsMargins(0, 0, 0, 0);
    fZairVolExist = Combo(PnlZairVolExist, "fZairVolExist", &ZairVolExistEntries());
    vol->addWidget(new QLabel(QStringLiteral("数値有無出力区分"), PnlZairVolExist));
    vol->addWidget(fZairVolExist, 1);
    pageLayout->addWidget(PnlZairVolExist);
    pageLayout->addStretch(1);
    TabSheet->addTab(page, QStringLiteral("材料情報"));
    layout->addWidget(TabSheet, 1);

    auto *bottom = new QHBoxLayout;
    BtnRefZ = Button(this, "BtnRefZ", "master-reference", QStringLiteral("マスタ参照"));
    BtnRefN = Button(this, "BtnRefN", "find", QStringLiteral("材料検索"));
    BtnRefR = Button(this, "BtnRefR", "find", QStringLiteral("材料検索"));
    BtnIniZ = Button(this, "BtnIniZ", "undo", QStringLiteral("初期値に戻す"));
    BtnConvSP = Button(this, "BtnConvSP", "update", QStringLiteral("ｽﾍﾟｼｬﾙに変換"));
    for (QPushButton *b : {BtnRefZ, BtnRefN, BtnRefR, BtnIniZ, BtnConvSP})
        bottom->addWidget(b);
    bottom->addStretch(1);
    BtnOK = Button(this, "BtnOK", "mark-done", QStringLiteral("変　更"));
    BtnCancel = Button(this, "BtnCancel", "abort", QStringLiteral("キャンセル"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setMinimumWidth(110);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    // These two stay display fields: neither Arrange nor ApplyInput switches them to input, and
    // FormToFields doesn't read them.
    SetLineInput(fZairCodeView, false);
    SetLineInput(fMstYMD, false);
    // Typed codes are ASCII; what an input method brings is dropped when the field is left.
    fZairCode->setInputMethodHints(Qt::ImhLatinOnly);
    for (QLineEdit *e : {fZairCode, fZairDoryo, fZairSiyo, fMstTanka})
        e->installEventFilter(this);
    // textChanged also fires for texts set by the program. Without the m_filling test,
    // FieldsToForm setting the code would start a step inside the running one.
    connect(fZairCode, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            Step([this] { m_model.CodeChanged(); });
    });
    for (QComboBox *c : {fZairDist, fZairSagyo})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                Step([this] { m_model.SagyoChanged(); });
        });
    connect(fZairDoshitu, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Step([this] { m_model.DoshituChanged(); });
    });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmZryEdit::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton *b : {BtnRefZ, BtnRefN, BtnRefR})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnRefClick(b); });
    connect(BtnIniZ, &QPushButton::clicked, this, &TFrmZryEdit::BtnIniZClick);
    connect(BtnConvSP, &QPushButton::clicked, this, &TFrmZryEdit::BtnConvSPClick);
    connect(BtnMstTanka, &QToolButton::clicked, this, &TFrmZryEdit::BtnMstTankaClick);
    setMinimumWidth(560);
}

TFrmZryEdit::~TFrmZryEdit() = default;

// The form doesn't own db, tree and node, so they must outlive it. The model is set up before the
// widgets are arranged, since its price-sheet state decides the 識別区分 entries and its layout
// decides what is shown.
void TFrmZryEdit::Setup(TDbZQ *db, const TVstTree *tree, TVstNode *node,
                        const TZryEditContext &context, IZryEditMasters &masters,
                        const QStringList &units, TMarume *marume, TLsCnvMarume *cnvMarume,
                        TZryObj *zry)
{
    m_db = db;
    m_tree = tree;
    m_node = node;
    // Clearing a filled fZairDist emits currentIndexChanged, which would start a step before the
    // model is set up.
    m_filling = true;
    fZairTani->clear();
    fZairTani->addItems(units);
    fZairDist->clear();
    m_filling = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        m_model.Setup(context, masters, marume, cnvMarume, zry);
    }
    // The first item added to an empty combo becomes current and emits currentIndexChanged. A step
    // at that point would copy the form's old texts over the fields the model has just been given.
    m_filling = true;
    for (const TZryComboEntry &e : ZairDistEntries(m_model.PriceSheet()))
        fZairDist->addItem(e.Text, e.Value);
    m_filling = false;
    // A negative index, or one past the image list, leaves the window icon as it is.
    const int icon = m_model.Layout().IconIndex;
    if (icon >= 0 && TreeImages().size() > icon)
        setWindowIcon(TreeImages().at(icon));
    Arrange();
    FieldsToForm();
    ApplyInput();
}

// Applies the layout the model chose for the row: captions, panels, buttons and whether the code
// takes input. It runs once per Setup; input states that can change with the entries are left to
// ApplyInput.
void TFrmZryEdit::Arrange()
{
    const TZryEditLayout &l = m_model.Layout();
    setWindowTitle(l.Caption);
    BtnOK->setText(l.OkCaption);
    BtnOK->setVisible(l.OkVisible);
    BtnOK->setEnabled(l.OkVisible);
    TabSheet->setTabText(0, l.TabCaption);
    // The label has no member and is found by the object name given in the constructor, so the two
    // names must stay equal.
    findChild<QLabel *>(QStringLiteral("LblCode"))->setText(l.CodeCaption);
    for (QPushButton *b : {BtnRefN, BtnRefR})
        b->setText(l.SearchCaption);
    PnlMain->setVisible(l.MainPanel);
    PnlZairVolExist->setVisible(l.VolExistPanel);
    dZairName->setVisible(l.MasterTexts);
    dZairTani->setVisible(l.MasterTexts);
    PnlMstTanka->setVisible(l.MstTankaPanel);
    PnlMstYMD->setVisible(l.MstYmdPanel);
    fZairCode->setVisible(l.CodeVisible);
    SetLineInput(fZairCode, l.CodeEditable);
    BtnRefZ->setVisible(l.RefZ);
    BtnRefN->setVisible(l.RefN);
    BtnRefR->setVisible(l.RefR);
    BtnIniZ->setVisible(l.IniZ);
    BtnConvSP->setVisible(l.ConvSP);
}

// Shows the model's fields without starting steps. m_filling ends as false whatever it was before,
// so a caller that still needs it has to set it again, as BtnConvSPClick does.
void TFrmZryEdit::FieldsToForm()
{
    m_filling = true;
    const TZryEditFields &f = m_model.Fields();
    // setText moves the cursor to the end. Typing a code comes through here by way of
    // CodeChanged's step, so an unchanged text is left alone and the user can go on typing in the
    // middle.
    if (fZairCode->text() != f.Code)
        fZairCode->setText(f.Code);
    fZairCodeView->setText(f.CodeView);
    fZairName->setText(f.Name);
    fZairKika->setText(f.Kika);
    fZairTani->setEditText(f.Tani);
    dZairName->setText(f.DName);
    dZairTani->setText(f.DTani);
    SetValue(fZairDist, f.Dist, 1);
    SetValue(fZairSagyo, f.Sagyo, 0);
    SetValue(fZairDoshitu, f.Doshitu, 0);
    SetValue(fZairCyotatu, f.Cyotatu, 0);
    SetValue(fZairVolExist, f.VolExist, 0);
    fZairDoryo->setText(f.Doryo);
    fZairSiyo->setText(f.Siyo);
    DspMstTanka->setText(f.DspMstTanka);
    DspMstZenTanka->setText(f.DspMstZenTanka);
    fMstTanka->setText(f.MstTanka);
    fMstYMD->setText(f.MstYmd);
    m_filling = false;
}

// Reads the fields that can be entered. The code view, the master texts and prices and the date
// are display only and stay as the model has them.
void TFrmZryEdit::FormToFields()
{
    TZryEditFields &f = m_model.Fields();
    f.Code = fZairCode->text();
    f.Name = fZairName->text();
    f.Kika = fZairKika->text();
    f.Tani = fZairTani->currentText();
    f.Dist = ValueOf(fZairDist);
    f.Sagyo = ValueOf(fZairSagyo);
    f.Doshitu = ValueOf(fZairDoshitu);
    f.Cyotatu = ValueOf(fZairCyotatu);
    f.VolExist = ValueOf(fZairVolExist);
    f.Doryo = fZairDoryo->text();
    f.Siyo = fZairSiyo->text();
    f.MstTanka = fMstTanka->text();
}

void TFrmZryEdit::ApplyInput()
{
    const TZryEditInput &in = m_model.Input();
    SetComboInput(fZairDist, in.Dist);
    SetLineInput(fZairName, in.Name);
    if (in.Name) {
        // The name stands out in the information colour while it takes input.
        QPalette p = fZairName->palette();
        p.setColor(QPalette::Base, ToQColor(GetColorInfoBack(false)));
        fZairName->setPalette(p);
    }
    SetLineInput(fZairKika, in.Kika);
    SetComboInput(fZairTani, in.Tani);
    SetComboInput(fZairSagyo, in.Sagyo);
    SetComboInput(fZairDoshitu, in.Doshitu);
    SetComboInput(fZairCyotatu, in.Cyotatu);
    SetLineInput(fZairDoryo, in.Doryo);
    SetLineInput(fZairSiyo, in.Siyo);
    SetLineInput(fMstTanka, in.MstTanka);
    BtnMstTanka->setEnabled(in.BtnMstTanka);
}

// FormToFields goes first: FieldsToForm rewrites the whole form, so a name typed since the last
// step would be lost if the model hadn't taken it. ApplyInput goes last because the step may have
// changed which fields take input. A step should change the model, not the widgets, which are
// overwritten right after it.
template <class F> void TFrmZryEdit::Step(F &&step)
{
    FormToFields();
    step();
    FieldsToForm();
    ApplyInput();
}

// Works on the model without reading the form first, so it belongs between Setup and showing,
// while the form holds nothing newer.
void TFrmZryEdit::Preset(const TZryEditPreset &preset)
{
    m_model.ApplyPreset(preset);
    FieldsToForm();
    ApplyInput();
}

// The size is settled before centring, because Arrange has hidden panels and buttons by now.
// Returns 1 after OK and 0 after cancelling.
int TFrmZryEdit::ShowModalOver(QWidget *editor)
{
    adjustSize();
    CenterOnControl(editor);
    return exec();
}

// Ok returns a failure or nothing. On a failure the dialog stays open with the entries kept, so
// the user can correct them.
void TFrmZryEdit::BtnOKClick()
{
    FormToFields();
    const auto failure = m_model.Ok();
    if (!failure) {
        done(1);
        return;
    }
    ShowError(failure->Message);
    // A failure on anything but the code leads to the name. The layout may hide the code, and a
    // hidden field isn't given the focus.
    QLineEdit *field = failure->Field == QLatin1String("code") ? fZairCode : fZairName;
    if (field->isVisible())
        field->setFocus();
}

// The search fills a local row, so cancelling it leaves the model as it was. Without a database
// the button does nothing.
void TFrmZryEdit::BtnRefClick(QPushButton *button)
{
    if (!m_db)
        return;
    TZryObj picked;
    int result = 0;
    if (button == BtnRefZ) {
        TFrmZryRef form(*m_db, this);
        form.Setup(m_tree, &picked, nullptr);
        result = form.ShowModalOver(this);
    } else if (button == BtnRefN) {
        TFrmZryRefN form(*m_db, this);
        form.Setup(m_tree, &picked);
        result = form.ShowModalOver(this);
    } else {
        TFrmZryRefR form(*m_db, m_db->WorkId(), this);
        form.Setup(&picked, false, m_node ? m_node->View() : nullptr, m_node, nullptr);
        result = form.ShowModalOver(this);
    }
    if (result != 1)
        return;
    // Within a step the picked row is laid over the entries as they stand now. The rounding is
    // read for the picked code, not for the one entered before.
    Step([&] {
        m_model.ShowPicked(picked);
        m_model.ReadMaterialRounding(picked.Code);
    });
}

// The dialog opened here is handed the model's own working row and roundings, so what has been
// typed must be put into the working row before it opens.
void TFrmZryEdit::BtnIniZClick()
{
    if (!m_db)
        return;
    FormToFields();
    m_model.FieldsToWorking();
    const TZryEditContext &c = m_model.Context();
    TTblZAM materials(m_db);
    TFrmZryINI form(this);
    form.Setup(*c.Sheet, m_node ? m_node->ImageIndex() : 49, &materials,
               {c.SystemKubn, c.JichitaiCode, c.MasterDate}, &m_model.WorkingMarume(),
               &m_model.WorkingCnv(), &m_model.Working());
    // After cancelling, the fields aren't refreshed from the working row.
    if (form.ShowModalOver(this) == 1)
        Step([this] { m_model.ShowPicked(m_model.Working()); });
}

// Closes through the ordinary OK path, so the checks in Ok apply here too. If they fail, the
// dialog stays open with the conversion already done in the model.
void TFrmZryEdit::BtnConvSPClick()
{
    if (AskYesNo(kConvertQuestion) != MsgAnswer::Yes)
        return;
    m_model.ConvertToSpecial();
    FieldsToForm();
    // FieldsToForm has reset the flag. Setting it again keeps the clearing from running
    // CodeChanged; the empty code reaches the model through FormToFields in BtnOKClick.
    m_filling = true;
    fZairCode->clear();
    m_filling = false;
    BtnOKClick();
}

void TFrmZryEdit::BtnMstTankaClick()
{
    if (!m_db)
        return;
    // The price request is built from the model's fields, so the form has to be read first.
    FormToFields();
    TFYTankaItem request = m_model.PriceRequest();
    if (ExecZryRefYF(*m_db, m_node, request, this) == 1)
        Step([&] { m_model.PriceChosen(request.InpTanka); });
}

bool TFrmZryEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Keys without text, such as the arrows, pass. A single character is offered to the model with
    // the cursor position, and a refused one is swallowed before the line edit sees it.
    if (watched == fZairCode && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && !m_model.CodeKeyPress(fZairCode->cursorPosition(), text.at(0)))
            return true;
    } else if (event->type() == QEvent::FocusIn) {
        // A selection made at once would be undone by the mouse press that brought the focus,
        // since it places the cursor. The zero timer waits for that event to finish and is dropped
        // if the edit is destroyed first.
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && edit != fZairCode)
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut && !m_filling) {
        // Focus also leaves a field when another window is activated, so these exit steps can run
        // again with nothing changed in between.
        if (watched == fZairCode)
            Step([this] { m_model.CodeExit(); });
        else if (watched == fZairDoryo)
            Step([this] { m_model.DoryoExit(); });
        else if (watched == fZairSiyo)
            Step([this] { m_model.SiyoExit(); });
        else if (watched == fMstTanka)
            Step([this] { m_model.MstTankaExit(); });
    }
    return TFormEx::eventFilter(watched, event);
}

void TFrmZryEdit::keyPressEvent(QKeyEvent *event)
{
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

void TFrmZryEdit::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window. Taking the starting values again then would count the user's changes as the starting
    // state.
    TFormEx::showEvent(event);
    // What set-up and the caller's preset put in is where the user starts from.
    if (!event->spontaneous())
        AskBeforeDroppingValues();
    fZairName->setFocus();
}

// The two flags are filled whatever the dialog's outcome, so the caller has to look at ModalResult
// as well.
TZryEditResult ExecZryEdit(TDbZQ &db, const TVstTree *tree, TVstNode *node, TMarume &marume,
                           TLsCnvMarume &cnvMarume, TZryObj &zry, TZryEditMode mode,
                           const TLsObj &sheet, int druvoMode, bool qzqMode, bool cityVariant,
                           QWidget *editor, const TZryEditPreset &preset)
{
    TZryEditContext context;
    context.Sheet = &sheet;
    context.Mode = mode;
    // A row without a node is allowed: it gets no item, no children and image index -1.
    context.Item = node ? node->DataAs<TSbtItem>() : nullptr;
    context.HasNode = node != nullptr;
    context.NodeHasChildren = node && node->ChildCount() > 0;
    context.NodeImageIndex = node ? node->ImageIndex() : -1;
    context.DruvoMode = druvoMode;
    context.QZQMode = qzqMode;
    context.CityVariant = cityVariant;
    context.RenkeiSP = GlobalSettings.RenkeiSP;
    context.Lv6SaibLink = GlobalSettings.BasicMarumeLv6SaibLink;
    context.Lv6LinkMode = GlobalSettings.BasicMarumeLv6LinkMode;
    // Has to come before the unit list and the masters: both are given SystemKubn and
    // JichitaiCode, which none of the assignments above set.
    ReadZryEditProject(db, context);
    QStringList units;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        FillZairTaniList(db, db.ZairTaniList, units, context.SystemKubn, context.JichitaiCode);
    }
    // Declared before the form and so destroyed after it, which keeps the masters alive as long as
    // the form's model.
    TZryEditDbMasters masters(db, sheet, context.SystemKubn, context.JichitaiCode,
                              context.MasterDate);
    TFrmZryEdit form(editor);
    form.Setup(&db, tree, node, context, masters, units, &marume, &cnvMarume, &zry);
    // After Setup, so that the preset goes onto fields already filled from the row; before
    // showing, so that it counts as part of the starting state.
    form.Preset(preset);
    TZryEditResult result;
    result.ModalResult = form.ShowModalOver(editor);
    result.AutoSpecialCode = form.Model().AutoSpecialCode;
    result.PriceChanged = form.Model().PriceChanged;
    return result;
}

} // namespace zq::unitprice
