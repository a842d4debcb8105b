// The sheet settings dialog.
#include "FrmLsEdit.h"

#include "SettingsRows.h"

#include "controls/ui/ImageLists.h"
#include "database/FieldSize.h"
#include "database/TableDefs.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"
#include "foundation/ui/InputState.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq::calcsheets {

namespace {

constexpr int kLabelWidth = 7; // in full-width characters

// A row of the dialog: a caption and its field.
QLineEdit *Edit(int maxLength, bool readOnly = false)
{
    // Created without a parent; the row it is placed in takes it over. A maxLength of 0 keeps the
    // default limit of QLineEdit, which is used for the read-only fields and for those limited in
    // bytes by LimitEditBytes.
    auto *edit = new QLineEdit;
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    return edit;
}

} // namespace

// The settings live in m_model, and the controls are only a copy. Setup fills the model and then
// the controls, BtnOKClick reads the controls back and stores the model. Setup must therefore run
// before ShowModal.
TFrmLsEdit::TFrmLsEdit(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_model(db)
{
    setObjectName(QStringLiteral("FrmLsEdit"));
    BuildControls();
}

TFrmLsEdit::~TFrmLsEdit() = default;

// Runs once and creates every control any sheet kind may need. ArrangeControls later hides, shows
// and relabels them; the style radio buttons alone are created there.
void TFrmLsEdit::BuildControls()
{
    auto *top = new QVBoxLayout(this);
    m_header = new QGroupBox(this);
    auto *head = new QVBoxLayout(m_header);
    EdtTypeName = Edit(0, true);
    EdtUserName = Edit(40);
    ChkUserName = new QCheckBox(QStringLiteral("帳票名称を変更する"));
    {
        PnlUserName = new QWidget(m_header);
        auto *l = new QVBoxLayout(PnlUserName);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(
            SettingsRow(PnlUserName, QStringLiteral("帳票種類"), EdtTypeName, kLabelWidth));
        l->addWidget(
            SettingsRow(PnlUserName, QStringLiteral("帳票名称"), EdtUserName, kLabelWidth));
        auto *check = new QWidget(PnlUserName);
        auto *c = new QHBoxLayout(check);
        c->setContentsMargins(0, 0, 0, 0);
        // Indents the check box by the width of a caption plus the layout's spacing, to start it
        // where the fields above do. With characters 14 pixels wide and a spacing of 6 that is 7 *
        // 14 + 6 = 104.
        c->addSpacing(EdtTypeName->fontMetrics().horizontalAdvance(QString(kLabelWidth, u'　')) +
                      c->spacing());
        ChkUserName->setParent(check);
        c->addWidget(ChkUserName, 1);
        l->addWidget(check);
        head->addWidget(PnlUserName);
    }
    // The ids 0, 1 and 2 are the values kept in HeaderStyle and also the indexes into the layout's
    // HeaderStyles, so the order of the captions must not change on its own.
    HStyles = new QButtonGroup(this);
    PnlHStyle = SettingsRow(m_header, QStringLiteral("ヘッダー形式"),
                            SettingsRadios(nullptr, HStyles,
                                           {QStringLiteral("規定帳票名称"),
                                            QStringLiteral("＄＄＄＄＄"), QStringLiteral("無し")},
                                           {0, 1, 2}),
                            kLabelWidth);
    head->addWidget(PnlHStyle);
    EdtListName = Edit(0);
    // The name is kept in LISTNAME (the block class below in LISTSYBT): a longer one would be cut
    // unseen once saved.
    LimitEditBytes(EdtListName, FieldSize(TableDefSL(), "LISTNAME"), QStringLiteral("名称"));
    PnlListName = SettingsRow(m_header, QStringLiteral("名　　称"), EdtListName, kLabelWidth,
                              &m_listNameLabel);
    head->addWidget(PnlListName);
    EdtSaibName = Edit(40);
    PnlSaibName =
        SettingsRow(m_header, QStringLiteral("細　　別"), EdtSaibName, kLabelWidth, &m_saibLabel);
    head->addWidget(PnlSaibName);
    EdtKikaName = new QPlainTextEdit;
    // Tab leaves the memo instead of inserting a tab character, as in the other fields.
    EdtKikaName->setTabChangesFocus(true);
    EdtKikaName->setFixedHeight(EdtKikaName->fontMetrics().lineSpacing() * 3 + 12);
    PnlKikaName = SettingsRow(m_header, QStringLiteral("規　　格"), EdtKikaName, kLabelWidth);
    head->addWidget(PnlKikaName);
    EdtCalcSybt = Edit(0);
    LimitEditBytes(EdtCalcSybt, FieldSize(TableDefSL(), "LISTSYBT"),
                   QStringLiteral("ブロック区分"));
    PnlCalcSybt = SettingsRow(m_header, QStringLiteral("ブロック区分"), EdtCalcSybt, kLabelWidth);
    head->addWidget(PnlCalcSybt);
    top->addWidget(m_header);

    m_sheetBox = new QGroupBox(QStringLiteral("様式"), this);
    auto *sheet = new QVBoxLayout(m_sheetBox);
    CalcStyles = new QButtonGroup(this);
    EdtCalcStyle = Edit(0, true);
    {
        auto *styles = new QWidget;
        auto *l = new QVBoxLayout(styles);
        l->setContentsMargins(0, 0, 0, 0);
        m_styleButtons = new QWidget(styles);
        // Left empty here. ArrangeControls puts the radio buttons into this layout, so it has to
        // exist before the first Setup.
        new QVBoxLayout(m_styleButtons);
        m_styleButtons->layout()->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_styleButtons);
        EdtCalcStyle->setParent(styles);
        l->addWidget(EdtCalcStyle);
        PnlCalcStyle = SettingsRow(m_sheetBox, QStringLiteral("様　　式"), styles, kLabelWidth);
    }
    sheet->addWidget(PnlCalcStyle);
    PnlListAnswer = new QWidget(m_sheetBox);
    {
        auto *l = new QVBoxLayout(PnlListAnswer);
        l->setContentsMargins(0, 0, 0, 0);
        // Four rows are always built, and ShowAnswerItems decides which are seen. The same count
        // is used in LoadControls, ReadControls and ShowAnswerItems.
        for (size_t i = 0; i < 4; ++i) {
            PnlAnswerRow[i] = new QWidget(PnlListAnswer);
            auto *r = new QHBoxLayout(PnlAnswerRow[i]);
            r->setContentsMargins(0, 0, 0, 0);
            LblSumListName[i] = new QLabel(QStringLiteral("項　　　目"), PnlAnswerRow[i]);
            EdtSumListName[i] = Edit(30);
            EdtSumListAnswer[i] = Edit(40);
            // For display only: LoadControls fills it and ReadControls does not read it back.
            EdtSumListNum[i] = Edit(0, true);
            EdtSumListNum[i]->setAlignment(Qt::AlignRight);
            r->addWidget(LblSumListName[i]);
            r->addWidget(EdtSumListName[i], 2);
            r->addWidget(new QLabel(QStringLiteral("変　　　数"), PnlAnswerRow[i]));
            r->addWidget(EdtSumListAnswer[i], 2);
            r->addWidget(new QLabel(QStringLiteral("数量"), PnlAnswerRow[i]));
            r->addWidget(EdtSumListNum[i], 2);
            l->addWidget(PnlAnswerRow[i]);
        }
    }
    sheet->addWidget(PnlListAnswer);
    ChkCalcAnbn = new QCheckBox(QStringLiteral("按分分割"));
    PnlCalcAnbn = SettingsRow(m_sheetBox, QString(), ChkCalcAnbn, kLabelWidth);
    sheet->addWidget(PnlCalcAnbn);
    // The ids run against the order on screen: 1 is the first button, printing on, and 0 the
    // second. LoadControls and ReadControls rely on this.
    PrintStyles = new QButtonGroup(this);
    PnlCalcPrnt = SettingsRow(
        m_sheetBox, QStringLiteral("印刷設定"),
        SettingsRadios(nullptr, PrintStyles,
                       {QStringLiteral("印刷あり"), QStringLiteral("印刷なし")}, {1, 0}),
        kLabelWidth);
    sheet->addWidget(PnlCalcPrnt);
    BlockLines = new QButtonGroup(this);
    PnlBlckLine = SettingsRow(m_sheetBox, QStringLiteral("最小行数"),
                              SettingsRadios(nullptr, BlockLines,
                                             {QStringLiteral("環境設定に従う"),
                                              QStringLiteral("３行"), QStringLiteral("４行")},
                                             {0, 3, 4}),
                              kLabelWidth); // 0 stands for -1, which a button group cannot take
    sheet->addWidget(PnlBlckLine);
    top->addWidget(m_sheetBox);
    top->addStretch(1);

    auto *buttons = new QHBoxLayout;
    BtnTSMRef = new QPushButton(QStringLiteral("マスタ参照"), this);
    BtnOK = new QPushButton(this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(BtnTSMRef);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmLsEdit::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnTSMRef, &QPushButton::clicked, this, &TFrmLsEdit::BtnTSMRefClick);
    connect(ChkUserName, &QCheckBox::toggled, this, [this] { UpdateInputStates(); });
    // idClicked comes from a click and not from checking a button in code. That is why
    // LoadControls calls HStyleChange and ShowAnswerItems itself.
    connect(HStyles, &QButtonGroup::idClicked, this, [this] { HStyleChange(); });
    connect(CalcStyles, &QButtonGroup::idClicked, this, [this](int id) {
        // StyleClicked and ShowAnswerItems are not given the index, so it has to be in the model's
        // values before they run.
        m_model.Values().StyleIndex = id;
        m_model.StyleClicked();
        ShowAnswerItems();
    });
}

// The order matters: the model is set up first, ArrangeControls reads its layout, LoadControls its
// values, and UpdateInputStates the check box just loaded. lsObj must not be null, as its type is
// read here.
void TFrmLsEdit::Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorLsObj,
                       TLsObj *lsObj, TCalcItem *calcRec, int mode)
{
    m_tree = tree;
    m_node = node;
    m_stored = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception from the model; otherwise the
    // wait cursor would stay.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_model.Setup({trObj, editorLsObj, lsObj, calcRec, mode});
    const int image = SheetKindImage(lsObj->LsTyp);
    // A kind without an image in the list leaves the window icon as it is.
    if (image >= 0 && image < SheetImages().size())
        setWindowIcon(SheetImages().at(image));
    ArrangeControls();
    LoadControls();
    UpdateInputStates();
    AskBeforeDroppingValues();
}

void TFrmLsEdit::ArrangeControls()
{
    const TLsEditLayout &l = m_model.Layout();
    setWindowTitle(l.WindowCaption);
    BtnOK->setText(l.OkCaption);
    m_header->setTitle(l.PageCaption);
    PnlUserName->setVisible(l.UserName);
    EdtUserName->setMaxLength(l.UserNameMax);
    m_listNameLabel->setText(l.ListNameLabel);
    PnlCalcSybt->setVisible(l.CalcSybt);
    PnlHStyle->setVisible(l.HeaderStyle);
    PnlListName->setVisible(l.ListName);
    // A first setting only: when the layout has header styles, HStyleChange, called at the end of
    // LoadControls, narrows the name, 細別 and 規格 rows to those of the chosen style.
    PnlSaibName->setVisible(l.HeaderStyle);
    PnlKikaName->setVisible(l.HeaderStyle);
    for (int i = 0; i < 3; ++i) {
        QAbstractButton *b = HStyles->button(i);
        // A button needs a caption in the layout, and the middle one needs HeaderStyle1 as well.
        // With two captions and HeaderStyle1 false, only button 0 is shown.
        b->setVisible(i < l.HeaderStyles.size() && (i != 1 || l.HeaderStyle1));
        if (i < l.HeaderStyles.size())
            b->setText(l.HeaderStyles.at(i));
    }
    m_saibLabel->setText(l.SaibLabel.isEmpty() ? QStringLiteral("細　　別") : l.SaibLabel);
    PnlCalcStyle->setVisible(l.Style);
    // Buttons from an earlier Setup are removed, so that the new ids can start at 0 again.
    // buttons() returns a copy of the list, which allows removing from the group inside the loop.
    for (QAbstractButton *b : CalcStyles->buttons()) {
        CalcStyles->removeButton(b);
        delete b;
    }
    // The id is the index into Styles, the same number as StyleIndex. When the style is not
    // offered as a list no button is made, checkedId() is -1, and ReadControls leaves StyleIndex
    // alone.
    for (int i = 0; l.StyleAsList && i < l.Styles.size(); ++i) {
        auto *b = new QRadioButton(QString::fromUtf16(l.Styles.at(i)->Name), m_styleButtons);
        CalcStyles->addButton(b, i);
        m_styleButtons->layout()->addWidget(b);
    }
    m_styleButtons->setVisible(l.StyleAsList);
    EdtCalcStyle->setVisible(!l.StyleAsList);
    PnlListAnswer->setVisible(l.Answers);
    PnlCalcAnbn->setVisible(l.Division);
    PnlCalcPrnt->setVisible(l.Print);
    PnlBlckLine->setVisible(l.BlockLines);
    // Needs the callback too, so DrawingSearch has to be assigned before Setup.
    BtnTSMRef->setVisible(l.MasterRef && DrawingSearch);
    m_header->setVisible(PnlUserName->isVisibleTo(this) || l.HeaderStyle || l.ListName ||
                         l.CalcSybt);
    // The frame goes when none of its rows is wanted, so no empty box is left.
    m_sheetBox->setVisible(l.Style || l.Answers || l.Division || l.Print || l.BlockLines);
}

void TFrmLsEdit::LoadControls()
{
    const TLsEditValues &v = m_model.Values();
    EdtTypeName->setText(v.TypeName);
    EdtUserName->setText(v.UserName);
    ChkUserName->setChecked(v.UserNameChecked);
    EdtListName->setText(v.ListName);
    EdtSaibName->setText(v.SaibName);
    EdtKikaName->setPlainText(v.KikaLines.join(u'\n'));
    EdtCalcSybt->setText(v.CalcSybt);
    EdtCalcStyle->setText(v.StyleName);
    CheckButton(CalcStyles, v.StyleIndex);
    CheckButton(HStyles, v.HeaderStyle);
    for (size_t i = 0; i < 4; ++i) {
        EdtSumListName[i]->setText(v.Headings[i]);
        EdtSumListAnswer[i]->setText(v.Answers[i]);
        EdtSumListNum[i]->setText(v.Quantities[i]);
    }
    ChkCalcAnbn->setChecked(v.Division);
    CheckButton(PrintStyles, v.PrintOn ? 1 : 0);
    // Any negative value selects id 0. ReadControls turns it back, so -1 becomes 0 and then -1
    // again, while 3 and 4 pass unchanged.
    CheckButton(BlockLines, v.BlockLines < 0 ? 0 : v.BlockLines);
    ShowAnswerItems();
    // Reads the checked header button, so it has to follow the CheckButton call for HStyles.
    HStyleChange();
}

void TFrmLsEdit::ReadControls()
{
    TLsEditValues &v = m_model.Values();
    v.UserName = EdtUserName->text();
    v.UserNameChecked = ChkUserName->isChecked();
    // checkedId() is -1 when no button is checked; that is stored as style 0.
    v.HeaderStyle = std::max(0, HStyles->checkedId());
    v.ListName = EdtListName->text();
    v.SaibName = EdtSaibName->text();
    const QString kika = EdtKikaName->toPlainText();
    // Splitting an empty text would give a list with one empty line, so an empty memo is turned
    // into an empty list explicitly.
    v.KikaLines = kika.isEmpty() ? QStringList() : kika.split(u'\n');
    v.CalcSybt = EdtCalcSybt->text();
    // With no style button checked, the style the model already has is kept.
    if (CalcStyles->checkedId() >= 0)
        v.StyleIndex = CalcStyles->checkedId();
    for (size_t i = 0; i < 4; ++i) {
        v.Headings[i] = EdtSumListName[i]->text();
        v.Answers[i] = EdtSumListAnswer[i]->text();
    }
    v.Division = ChkCalcAnbn->isChecked();
    v.PrintOn = PrintStyles->checkedId() == 1;
    v.BlockLines = BlockLines->checkedId() > 0 ? BlockLines->checkedId() : -1;
}

// Takes the rows from the model, so a style change has to be in the model first. A hidden row
// keeps its text, and ReadControls still reads it.
void TFrmLsEdit::ShowAnswerItems()
{
    const TAnswerRows rows = m_model.AnswerRows();
    for (size_t i = 0; i < 4; ++i) {
        PnlAnswerRow[i]->setVisible(rows.Shown[i]);
        LblSumListName[i]->setText(rows.Shown[i] ? rows.Captions[i] : QString());
        // A row without a heading loses its caption and name field but keeps the variable and
        // quantity.
        LblSumListName[i]->setVisible(rows.Heading[i]);
        EdtSumListName[i]->setVisible(rows.Heading[i]);
    }
}

// Style 0 shows the name, style 1 shows 細別 and, if the layout allows, 規格, and style 2 shows none
// of them. Without header styles it returns at once, leaving the visibility set by
// ArrangeControls.
void TFrmLsEdit::HStyleChange()
{
    const TLsEditLayout &l = m_model.Layout();
    if (!l.HeaderStyle)
        return;
    setUpdatesEnabled(false);
    // Switches repainting on again at the end of the method; until then the rows change without
    // being drawn one by one.
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
    const int style = HStyles->checkedId();
    PnlListName->setVisible(style == 0);
    PnlSaibName->setVisible(style == 1);
    PnlKikaName->setVisible(style == 1 && l.KikaForStyle1);
    SetEditInputState(EdtSaibName, l.HeadEditable);
    SetMemoInputState(EdtKikaName, l.HeadEditable);
}

void TFrmLsEdit::UpdateInputStates()
{
    SetEditInputState(EdtTypeName, false);
    SetEditInputState(EdtCalcStyle, false);
    for (QLineEdit *e : EdtSumListNum)
        SetEditInputState(e, false);
    // The user name can be typed only while its box is ticked, and the box's toggled signal brings
    // control back here.
    SetEditInputState(EdtUserName, ChkUserName->isChecked());
}

int TFrmLsEdit::ShowModal(QWidget *owner)
{
    // Setup changes which rows are visible, so the size is fitted first and the window is then
    // centred with its final size. The result is 1 after a successful store and 0 after a cancel.
    adjustSize();
    CenterOnControl(owner);
    return exec();
}

void TFrmLsEdit::showEvent(QShowEvent *event)
{
    // The focus is chosen here because isVisible is true only once the window is being shown.
    TFormEx::showEvent(event);
    if (PnlListName->isVisible())
        EdtListName->setFocus();
    else if (PnlSaibName->isVisible() && !EdtSaibName->isReadOnly())
        EdtSaibName->setFocus();
    else if (PnlUserName->isVisible())
        ChkUserName->setFocus();
    // Comes last on purpose: when the print setting is visible, its checked button takes the focus
    // from the field chosen above.
    if (PnlCalcPrnt->isVisible() && PrintStyles->checkedButton())
        PrintStyles->checkedButton()->setFocus();
}

void TFrmLsEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Plain Enter moves on to the next control, where QDialog would press the default button, OK.
    // The memo is left out because Enter starts a new line there, and the three buttons so that
    // Enter can press them.
    if (enter && event->modifiers() == Qt::NoModifier && !EdtKikaName->hasFocus() &&
        focusWidget() != BtnOK && focusWidget() != BtnCancel && focusWidget() != BtnTSMRef) {
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

void TFrmLsEdit::BtnTSMRefClick()
{
    if (!DrawingSearch)
        return;
    try {
        // An empty result means nothing was chosen and leaves the model alone. An EZQError is
        // shown, and the dialog stays open.
        if (const std::optional<TTanRefChoice> choice = DrawingSearch(m_tree, m_node, this))
            m_model.ChooseStandardDrawing(*choice);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

// Each check that fails returns with the dialog still open, so the user can correct the entry and
// press OK again.
void TFrmLsEdit::BtnOKClick()
{
    // Has to be first, since the checks and Store work on the model and not on the controls.
    ReadControls();
    if (m_model.NameMissing()) {
        EdtListName->setFocus();
        ShowError(kNameRequired);
        return;
    }
    if (m_model.IrreversibleStyleChange()) {
        // Asked before the confirmation, so the user is not made to confirm a change that is then
        // refused.
        if (const auto refused = m_model.FigureNeedsMaterial()) {
            Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), *refused,
                            MsgButtons::Ok, MsgAnswer::Ok);
            return;
        }
        // No is the preset answer, and anything but Yes cancels the save.
        if (Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                            m_model.IrreversibleQuestion(), MsgButtons::YesNo,
                            MsgAnswer::No) != MsgAnswer::Yes)
            return;
    }
    if (const auto duplicate = m_model.DuplicateVariable()) {
        ShowError(*duplicate);
        return;
    }
    // When storing fails the dialog stays open and m_stored remains false. Only a completed store
    // leads to done(1).
    if (!StoreSettings([this] { m_model.Store(); }))
        return;
    m_stored = true;
    done(1);
}

TLsEditDialog::TLsEditDialog(TDbZQ &db, TDrawingSearch search)
    : m_form(std::make_unique<TFrmLsEdit>(db))
{
    // Handed over before any Setup can run, because Setup decides from it whether the master
    // button is shown.
    m_form->DrawingSearch = std::move(search);
}

// The sheet comes as a reference, so the pointer passed on meets the form's need for one that is
// not null.
void TLsEditDialog::Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorSheet,
                          TLsObj &sheet, TCalcItem *calcRec, int mode)
{
    m_form->Setup(tree, node, trObj, editorSheet, &sheet, calcRec, mode);
}

int TLsEditDialog::ShowModal(QWidget *owner)
{
    return m_form->ShowModal(owner);
}

bool TLsEditDialog::StandardDrawingChosen() const
{
    return m_form->TSMRefChosen();
}

} // namespace zq::calcsheets
