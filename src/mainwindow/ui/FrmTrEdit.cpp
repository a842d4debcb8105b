/*
 * Edits one node of the tree, or the values of a node to be added, through a TTrEdit model that
 * Setup creates and that must exist before the dialog is shown. ShowValues copies the model to the
 * controls and TakeValues copies the editable controls back; ArrangePanels and ApplyStates then
 * set what is visible and what is editable. Most user changes follow one cycle: take the values,
 * run a model step, show the result. While m_showing is set, the handlers ignore signals caused by
 * the dialog's own updates. OK commits through the model and closes only on success.
 */
#include "mainwindow/ui/FrmTrEdit.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/FieldSize.h"
#include "database/TableDefs.h"
#include "foundation/Colors.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/ui/InputState.h"
#include "mainwindow/VstDisp.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kLabels[] = {QStringLiteral("シミュレーションで削除")};

// TColor keeps red in the lowest byte and blue in the third, the reverse of the usual RGB hex
// order: 0xFF8000 becomes red 0, green 128, blue 255.
QColor FromTColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A negative code clears the choice. A code the list lacks does the same, because findData then
// returns -1.
void SetComboCode(QComboBox *box, int code)
{
    box->setCurrentIndex(code < 0 ? -1 : box->findData(code));
}

// The counterpart of SetComboCode: no current item reads as -1, otherwise the code stored as item
// data.
int ComboCode(const QComboBox *box)
{
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

} // namespace

// Builds all controls once, for every kind of node; Setup and the model later decide which rows
// show. The signal connections come last, when every control they touch exists.
TFrmTrEdit::TFrmTrEdit(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmTrEdit"));
    auto *layout = new QVBoxLayout(this);

    const TAddPlaceBoxes place = MakeAddPlaceBoxes(Qt::Horizontal);
    PnlAddKind = place.PnlAddKind;
    rdoAddKindPar = place.rdoAddKindPar;
    rdoAddKindCld = place.rdoAddKindCld;
    PnlAddPos = place.PnlAddPos;
    rdoAddPosOn = place.rdoAddPosOn;
    rdoAddPosUn = place.rdoAddPosUn;
    auto *top = new QHBoxLayout;
    top->addWidget(PnlAddKind, 1);
    top->addWidget(PnlAddPos, 1);
    layout->addLayout(top);

    Tabs = new QTabWidget;
    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    rows->setSpacing(4);
    Tabs->addTab(page, QString());
    layout->addWidget(Tabs, 1);

    MsyoCode = Edit(QStringLiteral("MsyoCode"), false);
    MsyoCodeView = Edit(QStringLiteral("MsyoCodeView"), false);
    MsyoName = Edit(QStringLiteral("MsyoName"), false);
    MsyoKika = Edit(QStringLiteral("MsyoKika"), false);
    MsyoTaniList = new QComboBox;
    MsyoTaniList->setObjectName(QStringLiteral("MsyoTaniList"));
    MsyoTaniList->setEditable(true);
    // A typed unit stays in the edit field only and is not added to the offered units when Enter
    // is pressed.
    MsyoTaniList->setInsertPolicy(QComboBox::NoInsert);
    MsyoTaniList->installEventFilter(this);
    MsyoTaniDisp = Edit(QStringLiteral("MsyoTaniDisp"), false);
    LblTRMMsyoName = new QLabel;
    LblTRMMsyoName->setObjectName(QStringLiteral("LblTRMMsyoName"));
    LblTRMMsyoTani = new QLabel;
    LblTRMMsyoTani->setObjectName(QStringLiteral("LblTRMMsyoTani"));
    for (QLabel *l : {LblTRMMsyoName, LblTRMMsyoTani})
        l->setForegroundRole(QPalette::PlaceholderText);
    KonkNum = Edit(QStringLiteral("KonkNum"), true);
    ZenkNum = Edit(QStringLiteral("ZenkNum"), true);
    ZougenNum = Edit(QStringLiteral("ZougenNum"), true);
    Tekiyo = Edit(QStringLiteral("Tekiyo"), false);
    SaibFlag = Combo(QStringLiteral("SaibFlag"), TTrEditList::OnOff);
    SDelFlag = Combo(QStringLiteral("SDelFlag"), TTrEditList::OnOff);
    SagyoKbn = Combo(QStringLiteral("SagyoKbn"), TTrEditList::SagyoKbn);
    DoshituKbn = Combo(QStringLiteral("DoshituKbn"), TTrEditList::DoshituKbn);
    CyotatuKbn = Combo(QStringLiteral("CyotatuKbn"), TTrEditList::CyotatuKbn);
    DoryoHenkaRitu = Edit(QStringLiteral("DoryoHenkaRitu"), true);
    SiyoRitu = Edit(QStringLiteral("SiyoRitu"), true);
    // Typed texts stop at what their TREEDAT columns keep.
    const struct
    {
        QLineEdit *edit;
        const char *field;
        const char *caption;
    } limits[] = {{MsyoName, "MSYONAME", "名称"},
                  {MsyoKika, "MSYOKIKA", "規格"},
                  {MsyoTaniList->lineEdit(), "MSYOTANI", "単位"},
                  {Tekiyo, "TEKIYO", "摘要"}};
    // The byte limits come from the table definition, so a changed column width carries over
    // without an edit here. The unit is limited through the combo box's inner line edit.
    for (const auto &l : limits)
        LimitEditBytes(l.edit, FieldSize(TableDefTR(), l.field), QString::fromUtf8(l.caption));
    VolExistFlag = Combo(QStringLiteral("VolExistFlag"), TTrEditList::VolExistFlag);
    VolExist = Combo(QStringLiteral("VolExist"), TTrEditList::VolExist);

    // Makes one captioned line. stretchAt is the index of the widget that takes the spare width;
    // for the unit line it is 2, the master's unit label, so the two unit controls keep their
    // natural size.
    const auto row = [&](const QString &caption, std::initializer_list<QWidget *> widgets,
                         int stretchAt = 0) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(caption));
        int i = 0;
        for (QWidget *x : widgets)
            h->addWidget(x, i++ == stretchAt ? 1 : 0);
        return w;
    };
    auto *tree = new QWidget;
    tree->setObjectName(QStringLiteral("PnlTree"));
    auto *treeRows = new QVBoxLayout(tree);
    treeRows->setContentsMargins(0, 0, 0, 0);
    treeRows->addWidget(row(QStringLiteral("名称コード"), {MsyoCode, MsyoCodeView}, 1));
    treeRows->addWidget(row(QStringLiteral("名　　　称"), {MsyoName}));
    treeRows->addWidget(row(QString(), {LblTRMMsyoName}));
    rows->addWidget(tree);
    auto *msyo = new QWidget;
    msyo->setObjectName(QStringLiteral("PnlMsyo"));
    auto *msyoRows = new QVBoxLayout(msyo);
    msyoRows->setContentsMargins(0, 0, 0, 0);
    msyoRows->addWidget(row(QStringLiteral("規　　　格"), {MsyoKika}));
    msyoRows->addWidget(
        row(QStringLiteral("単　　　位"), {MsyoTaniList, MsyoTaniDisp, LblTRMMsyoTani}, 2));
    rows->addWidget(msyo);
    m_pnlNum = new QWidget;
    m_pnlNum->setObjectName(QStringLiteral("PnlNum"));
    auto *numRows = new QVBoxLayout(m_pnlNum);
    numRows->setContentsMargins(0, 0, 0, 0);
    numRows->addWidget(row(QStringLiteral("今回数量"), {KonkNum}));
    numRows->addWidget(row(QStringLiteral("前回数量"), {ZenkNum}));
    numRows->addWidget(row(QStringLiteral("増　　　減"), {ZougenNum}));
    rows->addWidget(m_pnlNum);
    m_tekiyoNote = new QLabel(QStringLiteral("（設計総括表）"));
    auto *tekiyo = row(QStringLiteral("摘　　　要"), {Tekiyo, m_tekiyoNote});
    tekiyo->setObjectName(QStringLiteral("PnlTekiYo"));
    rows->addWidget(tekiyo);
    // Each optional row is tied to a flag of TTrEditPanels by a pointer to member. A new optional
    // row needs an entry here and a flag there; ArrangePanels and the height estimate in Setup
    // then handle it without further code.
    const struct
    {
        const char *name;
        const char16_t *caption;
        QWidget *control;
        bool TTrEditPanels::*shown;
    } optional[] = {
        {"PnlSaibFlag", u"総括表に集計", SaibFlag, &TTrEditPanels::SaibFlag},
        {"PnlSDelFlag", u"シミュレーションで削除", SDelFlag, &TTrEditPanels::SDelFlag},
        {"PnlSagyoKbn", u"作業区分", SagyoKbn, &TTrEditPanels::SagyoKbn},
        {"PnlDoshituKbn", u"土質区分", DoshituKbn, &TTrEditPanels::DoshituKbn},
        {"PnlCyotatuKbn", u"調達区分", CyotatuKbn, &TTrEditPanels::CyotatuKbn},
        {"PnlDoryoHenkaRitu", u"土量変化率", DoryoHenkaRitu, &TTrEditPanels::DoryoHenkaRitu},
        {"PnlSiyoRitu", u"使用率", SiyoRitu, &TTrEditPanels::SiyoRitu},
        {"PnlVolExistFlag", u"数値有無出力区分", VolExistFlag, &TTrEditPanels::VolExistFlag},
        {"PnlVolExist", u"有　　無", VolExist, &TTrEditPanels::VolExist},
    };
    for (const auto &o : optional) {
        // The empty widget at index 1 takes the stretch, which keeps the control itself narrow and
        // on the left.
        auto *w = row(QString::fromUtf16(o.caption), {o.control, new QWidget}, 1);
        w->setObjectName(QString::fromLatin1(o.name));
        o.control->setMinimumWidth(fontMetrics().horizontalAdvance(QString(9, QChar(0x3000))));
        rows->addWidget(w);
        m_optional.emplace_back(w, o.shown);
    }
    rows->addStretch(1);
    // The captions line up at the width of the longest one.
    const int labelWidth = fontMetrics().horizontalAdvance(kLabels[0]) + 8;
    // findChildren sees only labels already placed on the page, so this must come after the last
    // row is added. The three skipped labels show values or a note, not captions.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l != LblTRMMsyoName && l != LblTRMMsyoTani && l != m_tekiyoNote)
            l->setMinimumWidth(labelWidth);
    MsyoName->setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, QChar(0x3000))));

    BtnTRMRef = new QPushButton(ControlsIcon(QStringLiteral("master-reference")), QString());
    BtnTRMRef->setObjectName(QStringLiteral("BtnTRMRef"));
    // Otherwise Enter in a field could press this button instead of OK.
    BtnTRMRef->setAutoDefault(false);
    QHBoxLayout *buttons = ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QString());
    buttons->insertWidget(0, BtnTRMRef);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmTrEdit::OkClicked);
    connect(BtnTRMRef, &QPushButton::clicked, this, &TFrmTrEdit::RefClicked);
    // A switch makes both buttons emit toggled, one off and one on. Reacting only to the one going
    // on runs LevelClicked once per switch.
    for (QRadioButton *r : {rdoAddKindPar, rdoAddKindCld})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_showing)
                LevelClicked();
        });
    connect(rdoAddPosUn, &QRadioButton::toggled, this, [this](bool on) {
        if (m_model && !m_showing)
            m_model->PositionSecond = on;
    });
    // Fires on every keystroke as well as on a pick from the list. The refresh at the end of
    // Guarded sets the text again, and m_showing keeps that from starting another round.
    connect(MsyoTaniList, &QComboBox::currentTextChanged, this,
            [this] { Guarded([this] { m_model->UnitChanged(); }); });
    // activated is emitted for a user's pick only, so filling the box from ShowValues never looks
    // like a changed class.
    connect(SagyoKbn, &QComboBox::activated, this,
            [this] { Guarded([this] { m_model->WorkClassChanged(); }); });
    connect(DoshituKbn, &QComboBox::activated, this,
            [this] { Guarded([this] { m_model->SoilClassChanged(); }); });
    connect(DoryoHenkaRitu, &QLineEdit::editingFinished, this,
            [this] { Guarded([this] { m_model->ChangeRateLeft(); }); });
    connect(SiyoRitu, &QLineEdit::editingFinished, this,
            [this] { Guarded([this] { m_model->UseRateLeft(); }); });
    // Also limited to the user's typing, since setText does not emit textEdited. The model only
    // learns here that an edit happened; the text itself is taken when the field is left.
    connect(ZenkNum, &QLineEdit::textEdited, this, [this] {
        if (m_model)
            m_model->PrevQuantityEdited();
    });
    connect(ZenkNum, &QLineEdit::editingFinished, this,
            [this] { Guarded([this] { m_model->PrevQuantityLeft(); }); });
}

TFrmTrEdit::~TFrmTrEdit() = default;

// Makes a line edit with the shared event filter, which provides Ctrl+Insert and, for some fields,
// selection on entry. Numeric edits are right-aligned and at most 20 digits wide.
QLineEdit *TFrmTrEdit::Edit(const QString &name, bool numeric)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    if (numeric) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 20);
    }
    e->installEventFilter(this);
    return e;
}

// The code goes in as item data, so SetComboCode and ComboCode work by code and the order of the
// choices is free to change.
QComboBox *TFrmTrEdit::Combo(const QString &name, TTrEditList list)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const TTrEditChoice &c : TrEditChoices(list))
        box->addItem(c.Text, c.Code);
    box->installEventFilter(this);
    return box;
}

// Mode 1 adds a node: the level and position choices show and the quantities are hidden. Any other
// mode edits the node, with the reverse. Each call replaces the model, so values from an earlier
// call are gone.
void TFrmTrEdit::Setup(TVstDisp &view, const TTrEditDesign &design, TVstNode *node, int mode,
                       int level)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_model = std::make_unique<TTrEdit>(view, design);
    m_model->Setup(node, mode, level);
    // The tree's image of the node, its second (selected) image shown as the first.
    int image = view.NodeImages(node).Index;
    // Images come in groups of three. Index 7 gives 7 % 3 = 1 and becomes 6, while 6 and 8 stay. A
    // negative index is never changed here and ends at the default icon below.
    if (image % 3 == 1)
        --image;
    if (image >= 0 && image < TreeImages().size())
        setWindowIcon(TreeImages().at(image));
    else
        setWindowIcon(ControlsIcon(QStringLiteral("tree-item")));

    const bool add = mode == 1;
    PnlAddKind->setVisible(add);
    PnlAddPos->setVisible(add);
    m_pnlNum->setVisible(!add);
    {
        // Checking a radio button emits toggled. Without the flag LevelClicked would run and
        // TakeValues would overwrite the new model with the controls' old or empty contents.
        m_showing = true;
        const auto done = qScopeGuard([this] { m_showing = false; });
        const TTrAddLevels &l = m_model->Levels();
        rdoAddKindPar->setText(GetLevelName(l.Same, 0));
        rdoAddKindCld->setText(GetLevelName(l.Child, 0));
        rdoAddKindPar->setVisible(l.SameOffered);
        rdoAddKindCld->setVisible(l.ChildOffered);
        (l.ChildChosen ? rdoAddKindCld : rdoAddKindPar)->setChecked(true);
        rdoAddPosUn->setChecked(true);
        // The toggled handler is muted at this point, so the model has to be told directly that
        // the second position is preset.
        m_model->PositionSecond = true;
        MsyoTaniList->clear();
        MsyoTaniList->addItems(m_model->Units);
    }
    BtnOK->setText(m_model->OkCaption());
    // The order matters: ApplyStates looks at texts that ShowValues writes, and adjustSize has to
    // measure the rows ArrangePanels leaves visible.
    ShowValues();
    ArrangePanels();
    ApplyStates();
    adjustSize();
    if (add && m_model->Levels().SameOffered && m_model->Levels().ChildOffered) {
        // Room for the level with more panels, so a switch needs no new height.
        const auto panels = [&](int lvl) {
            const TTrEditPanels p = m_model->PanelsFor(lvl);
            int n = 0;
            for (const auto &o : m_optional)
                n += p.*(o.second) ? 1 : 0;
            return n;
        };
        const TTrAddLevels &l = m_model->Levels();
        // If the one level shows 5 optional rows, the other 8 and the first is current, extra is
        // 3: the dialog grows by three row heights plus 3 * 4 pixels, 4 being the page's row
        // spacing. If the current level already has the most rows, extra is 0.
        const int extra = std::max(panels(l.Same), panels(l.Child)) - panels(m_model->AddLevel());
        if (extra > 0)
            resize(width(),
                   height() + extra * m_optional.front().first->sizeHint().height() + extra * 4);
    }
    AskBeforeDroppingValues();
}

// Needs a prior Setup. Without an owner the dialog is not centred.
int TFrmTrEdit::ShowModal(QWidget *owner)
{
    if (owner)
        CenterOnControl(owner);
    return ShowModalForm();
}

// Writes the whole model state to the controls. On exit the guard sets m_showing to false rather
// than to its former value, so a call from inside another m_showing block would end that block's
// protection early.
void TFrmTrEdit::ShowValues()
{
    if (!m_model)
        return;
    m_showing = true;
    const auto done = qScopeGuard([this] { m_showing = false; });
    const TTrEditValues &v = m_model->V;
    setWindowTitle(m_model->WindowCaption());
    Tabs->setTabText(0, m_model->TabCaption());
    MsyoCode->setText(v.MsyoCode);
    MsyoCodeView->setText(m_model->CodeView());
    MsyoName->setText(v.MsyoName);
    MsyoKika->setText(v.MsyoKika);
    // The item the unit is, else none: Enter in the box makes the current item's text the box's.
    MsyoTaniList->setCurrentIndex(MsyoTaniList->findText(v.MsyoTani, Qt::MatchExactly));
    // Must come after setCurrentIndex, which replaces the edit text. A unit that is not in the
    // list gets index -1, an empty edit, and only then its own text.
    MsyoTaniList->setCurrentText(v.MsyoTani);
    MsyoTaniDisp->setText(v.MsyoTani);
    LblTRMMsyoName->setText(v.MasterName);
    LblTRMMsyoTani->setText(v.MasterTani);
    KonkNum->setText(v.KonkNum.trimmed());
    ZenkNum->setText(v.ZenkNum.trimmed());
    ZougenNum->setText(v.ZougenNum.trimmed());
    Tekiyo->setText(v.Tekiyo);
    SetComboCode(SaibFlag, v.SaibFlag);
    SetComboCode(SDelFlag, v.SDelFlag);
    SetComboCode(SagyoKbn, v.SagyoKbn);
    SetComboCode(DoshituKbn, v.DoshituKbn);
    SetComboCode(CyotatuKbn, v.CyotatuKbn);
    SetComboCode(VolExistFlag, v.VolExistFlag);
    SetComboCode(VolExist, v.VolExist);
    DoryoHenkaRitu->setText(v.DoryoHenkaRitu);
    SiyoRitu->setText(v.SiyoRitu);
    rdoAddPosOn->setText(m_model->PositionCaption(false));
    rdoAddPosUn->setText(m_model->PositionCaption(true));
}

// Reads back only what the user may change; the codes, the current quantity and the difference are
// display only. Call it before any model step, or that step works on outdated input and the next
// ShowValues discards what was typed.
void TFrmTrEdit::TakeValues()
{
    TTrEditValues &v = m_model->V;
    v.MsyoName = MsyoName->text();
    v.MsyoKika = MsyoKika->text();
    // Two controls stand for the unit and only one is visible, so the value comes from whichever
    // the current panels show.
    v.MsyoTani =
        m_model->Panels().UnitReadOnly ? MsyoTaniDisp->text() : MsyoTaniList->currentText();
    v.Tekiyo = Tekiyo->text();
    // Outside correction mode the model keeps its own text, since the field holds merely a trimmed
    // copy.
    if (m_model->CorrectionMode())
        v.ZenkNum = ZenkNum->text();
    const auto code = [](QComboBox *box, int &value) { value = ComboCode(box); };
    code(SaibFlag, v.SaibFlag);
    code(SDelFlag, v.SDelFlag);
    code(SagyoKbn, v.SagyoKbn);
    code(DoshituKbn, v.DoshituKbn);
    code(CyotatuKbn, v.CyotatuKbn);
    code(VolExistFlag, v.VolExistFlag);
    code(VolExist, v.VolExist);
    v.DoryoHenkaRitu = DoryoHenkaRitu->text();
    v.SiyoRitu = SiyoRitu->text();
}

// Applies the panel set of the current level, so it has to run again whenever the level or
// correction mode changes.
void TFrmTrEdit::ArrangePanels()
{
    const TTrEditPanels &p = m_model->Panels();
    MsyoTaniList->setVisible(!p.UnitReadOnly);
    LblTRMMsyoTani->setVisible(!p.UnitReadOnly);
    MsyoTaniDisp->setVisible(p.UnitReadOnly);
    for (const auto &[panel, shown] : m_optional)
        panel->setVisible(p.*shown);
    QPalette info = MsyoName->palette();
    info.setColor(QPalette::Base, FromTColor(GetColorInfoBack(false)));
    MsyoName->setPalette(info);
}

// Sets which controls accept input. It relies on ShowValues having filled the labels, because the
// master's name label is shown only when its text is not empty.
void TFrmTrEdit::ApplyStates()
{
    const TTrEditStates s = m_model->States();
    BtnTRMRef->setVisible(s.RefShown);
    BtnTRMRef->setText(s.RefCaption);
    // Without MasterDialogs there is nothing to open, so the button stays visible but disabled.
    BtnTRMRef->setEnabled(MasterDialogs != nullptr);
    if (m_model->Design().CostLinked)
        MsyoCodeView->setFixedWidth(260);
    for (QLineEdit *e : {MsyoCode, MsyoCodeView, MsyoTaniDisp, KonkNum, ZougenNum})
        SetEditInputState(e, false);
    SetEditInputState(ZenkNum, m_model->CorrectionMode());
    // Tab skips the previous quantity even in correction mode; it is entered by a mouse click.
    if (m_model->CorrectionMode())
        ZenkNum->setFocusPolicy(Qt::ClickFocus);
    SetEditInputState(MsyoName, !s.NameReadOnly);
    if (!s.NameReadOnly) {
        // Set again after SetEditInputState so that an editable name ends up with the information
        // colour whatever that call did to the palette.
        QPalette info = MsyoName->palette();
        info.setColor(QPalette::Base, FromTColor(GetColorInfoBack(false)));
        MsyoName->setPalette(info);
    }
    SetEditInputState(MsyoKika, !s.NameReadOnly);
    LblTRMMsyoName->setVisible(!s.NameReadOnly && !LblTRMMsyoName->text().isEmpty());
    SetEditInputState(Tekiyo, !s.TekiyoReadOnly);
    SaibFlag->setEnabled(!s.FlagsReadOnly);
    SDelFlag->setEnabled(!s.FlagsReadOnly);
    MsyoTaniList->setEnabled(s.UnitEnabled);
    DoshituKbn->setEnabled(s.DoshituEnabled);
    CyotatuKbn->setEnabled(s.CyotatuEnabled);
    SetEditInputState(DoryoHenkaRitu, s.RatesEditable);
    SetEditInputState(SiyoRitu, s.RatesEditable);
}

// The frame for model steps started by a field. Nothing happens before Setup or during a refresh.
// The step sees the latest input, and its results, such as values it derives, appear at once. If
// it throws, the controls first return to what the model then holds, and the message follows.
void TFrmTrEdit::Guarded(const std::function<void()> &step)
{
    if (!m_model || m_showing)
        return;
    TakeValues();
    try {
        step();
    } catch (const EZQError &e) {
        ShowValues();
        ApplyStates();
        ShowError(e.Message());
        return;
    }
    ShowValues();
    ApplyStates();
}

// TakeValues has to precede ChooseLevel: it reads the unit from the control that the old level's
// panels show, and the model would otherwise lose what was typed so far.
void TFrmTrEdit::LevelClicked()
{
    TakeValues();
    m_model->ChooseLevel(rdoAddKindCld->isChecked());
    ShowValues();
    ArrangePanels();
    ApplyStates();
}

// Locks OK, Cancel and the close command so that the commit can be neither repeated nor abandoned
// midway. They are released only if nothing was stored; after a success they stay locked until the
// dialog closes.
void TFrmTrEdit::OkClicked()
{
    TakeValues();
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    EnableCloseCommand(false);
    bool stored = false;
    {
        const auto restore = qScopeGuard([&] {
            if (!stored) {
                BtnOK->setEnabled(true);
                BtnCancel->setEnabled(true);
                EnableCloseCommand(true);
            }
        });
        try {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // Declared inside the try block, so on an exception the normal cursor is back before
            // the catch clauses show their message.
            const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
            m_model->Commit();
            stored = true;
        } catch (const ETrEditNameMissing &e) {
            // A missing name also moves the focus to the name field, so the user can type it right
            // after the message.
            MsyoName->setFocus();
            ShowError(e.Message());
        } catch (const EZQError &e) {
            ShowError(e.Message());
        }
    }
    if (stored)
        accept();
}

// Passes the current input to the master reference, which may replace values in the model. The
// controls are refreshed on failure too, so they match the model in either case.
void TFrmTrEdit::RefClicked()
{
    if (!MasterDialogs)
        return;
    TakeValues();
    try {
        m_model->MasterReference(*MasterDialogs);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    ShowValues();
    ApplyStates();
}

bool TFrmTrEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The number and summary fields are selected whole on entry, ready to be typed over.
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next pass of the event loop, because the field's own
        // handling of the focus or of the mouse click that follows would undo it.
        for (QLineEdit *e : {DoryoHenkaRitu, SiyoRitu, Tekiyo, ZougenNum, KonkNum, ZenkNum})
            if (watched == e)
                QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    // Ctrl+Insert reaches the form before an edit takes it as copy.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        m_model) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ControlModifier) {
            // Accepting ShortcutOverride claims the key, which then arrives as an ordinary
            // KeyPress. Only the KeyPress switches the mode, so one stroke counts once; both
            // events are consumed either way.
            if (event->type() == QEvent::KeyPress && m_model->EnterCorrectionMode()) {
                ArrangePanels();
                ApplyStates();
            }
            event->accept();
            return true;
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

// Handles Ctrl+Insert when the focus is on a control without the event filter, such as a radio
// button. Values are not shown again here, so text typed but not yet taken survives the switch.
void TFrmTrEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier && m_model) {
        if (m_model->EnterCorrectionMode()) {
            ArrangePanels();
            ApplyStates();
        }
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

// Choosing the focus has to wait until now, since isVisible() is false for every control before
// the dialog is shown. Line edits must also not be read-only; the unit box is judged by visibility
// and enabled state alone. If none qualifies, the focus stays where it is.
void TFrmTrEdit::showEvent(QShowEvent *event)
{
    TEntryDialog::showEvent(event);
    // The first control the user can edit after the code.
    for (QWidget *w : std::initializer_list<QWidget *>{MsyoName, MsyoKika, MsyoTaniList, Tekiyo}) {
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (w->isVisible() && w->isEnabled() && !(edit && edit->isReadOnly())) {
            w->setFocus();
            break;
        }
    }
}

} // namespace zq
