/*
 * Lets the user edit the rounding rules, unit conversion and range limits held in a TMarumeMs
 * model. The constructor builds the widgets, Setup fills them for one run and ShowModal runs the
 * dialog. Values move both ways between the widgets and m_model.V: ShowValues writes them to the
 * screen, TakeValues reads them back after an edit, and RefreshControls sets what is enabled and
 * how it is coloured. m_showing keeps the handlers quiet while ShowValues works. EditLevelRounding
 * ties the unit list, the model run and the form together and returns the run's result.
 */
#include "mainwindow/ui/FrmMarumeMs.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ui/InputState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// Both roles are set because edit fields paint their background with Base, while a combo box may
// use Button, depending on the style.
void SetBase(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

// Face marks a field without a common value and Window one with a value; RefreshControls chooses
// between them.
QColor Face()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor Window()
{
    return QApplication::palette().color(QPalette::Base);
}

} // namespace

// The form keeps a reference to the model, which must outlive it. FillDigits already reads the
// model's rules during construction, but the values appear only with Setup.
TFrmMarumeMs::TFrmMarumeMs(TMarumeMs &model, QWidget *owner)
    : TFormEx(owner)
    , m_model(model)
{
    setObjectName(QStringLiteral("FrmMarumeMs"));
    setWindowTitle(QStringLiteral("丸め設定"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetCalc"));
    tabs->addTab(page, QStringLiteral("総括表情報"));
    layout->addWidget(tabs, 1);
    auto *rows = new QVBoxLayout(page);

    const auto edit = [this](const QString &name, int chars) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        // Room for the given number of digits plus 12 pixels: with digits 7 pixels wide, 8
        // characters give 56 + 12 = 68.
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    for (int i = 0; i < 3; ++i)
        TaniRangeI[size_t(i)] = edit(QStringLiteral("TaniRangeI%1").arg(i + 1), 8);
    for (int i = 0; i < 2; ++i)
        TaniRangeM[size_t(i)] = edit(QStringLiteral("TaniRangeM%1").arg(i + 1), 8);
    TaniBase = edit(QStringLiteral("TaniBase"), 8);
    ChkTani = new QCheckBox(QStringLiteral("単位変換する"));
    ChkTani->setObjectName(QStringLiteral("ChkTani"));
    MarumeTaniList = new QComboBox;
    MarumeTaniList->setObjectName(QStringLiteral("MarumeTaniList"));
    MarumeTaniList->setEditable(true);
    // A unit may be typed freely, but with NoInsert it does not become an entry of the list.
    MarumeTaniList->setInsertPolicy(QComboBox::NoInsert);

    // The rows follow the order of TMarumeCombo, because the row index is cast to it below. Each
    // holds the base and the ending of the object names: "Ard" with "1" gives ArdTyp1 and ArdClm1,
    // "Ord" with "" gives OrdTyp and OrdClm.
    static const char *names[mcCount][2] = {{"Trd", ""},  {"Ard", "1"}, {"Ard", "2"}, {"Ard", "3"},
                                            {"Ord", ""},  {"Ard", ""},  {"Srd", ""},  {"Erd", "1"},
                                            {"Erd", "2"}, {"Erd", "3"}};
    for (int i = 0; i < mcCount; ++i) {
        const auto combo = TMarumeCombo(i);
        const QString base = QString::fromLatin1(names[i][0]);
        const QString typ = base + QStringLiteral("Typ") + QString::fromLatin1(names[i][1]);
        const QString clm = base + QStringLiteral("Clm") + QString::fromLatin1(names[i][1]);
        auto *t = new QComboBox;
        t->setObjectName(typ);
        // The kind is stored as item data and looked up with findData, so neither the caption nor
        // the position matters when values are shown or taken.
        for (int k : MarumeKinds(combo))
            t->addItem(MarumeKindName(k), k);
        auto *c = new QComboBox;
        c->setObjectName(clm);
        // Every list as wide as its longest entry, so the columns line up.
        t->setMinimumWidth(fontMetrics().horizontalAdvance(MarumeKindName(6)) + 40);
        c->setMinimumWidth(fontMetrics().horizontalAdvance(MarumeDigitName(-901)) + 40);
        // Both boxes are stored before FillDigits runs, as it reaches the digit list through Clm.
        Typ[size_t(i)] = t;
        Clm[size_t(i)] = c;
        FillDigits(combo);
        connect(t, &QComboBox::activated, this, [this, combo] {
            if (m_showing)
                return;
            // The order matters: TakeValues brings the new kind and the other fields into the
            // model, KindChanged then adjusts the model to it, and ShowValues rebuilds the digit
            // list. Showing without taking first would put the old kind back.
            TakeValues();
            m_model.KindChanged(combo);
            ShowValues();
        });
        connect(c, &QComboBox::activated, this, [this] {
            if (!m_showing) {
                // A new digit position does not alter other lists, so taking the values and
                // refreshing the colours is enough here.
                TakeValues();
                RefreshControls();
            }
        });
    }

    auto *summary = new QGroupBox(QStringLiteral("総括表"));
    auto *g = new QGridLayout(summary);
    g->addWidget(new QLabel(QStringLiteral("設計表示数位")), 0, 5, 1, 2, Qt::AlignCenter);
    for (int i = 0; i < 3; ++i) {
        const int r = i + 1;
        g->addWidget(TaniRangeI[size_t(i)], r, 0);
        g->addWidget(new QLabel(QStringLiteral("以上")), r, 1);
        // Three lower limits but two upper ones: the third range has no upper end.
        if (i < 2) {
            g->addWidget(new QLabel(QStringLiteral("～")), r, 2);
            g->addWidget(TaniRangeM[size_t(i)], r, 3);
            g->addWidget(new QLabel(QStringLiteral("未満")), r, 4);
        }
        // Adding i to mcArd1 relies on mcArd1, mcArd2 and mcArd3 being consecutive. Grid row 0 is
        // taken by the caption, so range i stands in row i + 1.
        g->addWidget(Typ[size_t(mcArd1 + i)], r, 5);
        g->addWidget(Clm[size_t(mcArd1 + i)], r, 6);
    }
    g->addWidget(new QLabel(QStringLiteral("その他")), 4, 0);
    g->addWidget(Typ[mcOrd], 4, 5);
    g->addWidget(Clm[mcOrd], 4, 6);
    g->addWidget(ChkTani, 5, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("単  位")), 5, 2);
    g->addWidget(MarumeTaniList, 5, 3, 1, 2);
    g->addWidget(Typ[mcTrd], 5, 5);
    g->addWidget(Clm[mcTrd], 5, 6);
    g->addWidget(new QLabel(QStringLiteral("変換基数")), 6, 2);
    g->addWidget(TaniBase, 6, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("数量計算数位")), 7, 0, 1, 4);
    g->addWidget(Typ[mcArd], 7, 5);
    g->addWidget(Clm[mcArd], 7, 6);
    rows->addWidget(summary);

    auto *calc = new QGroupBox(QStringLiteral("計算書"));
    auto *cl = new QVBoxLayout(calc);
    // Returns caption and both lists as one widget, so that a row can be hidden as a whole. The
    // captions share a minimum width to keep the rows in line.
    const auto line = [&](const QString &caption, TMarumeCombo combo) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto *l = new QLabel(caption);
        l->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("当り数量の数位")) + 12);
        h->addWidget(l);
        h->addStretch(1);
        h->addWidget(Typ[combo]);
        h->addWidget(Clm[combo]);
        return w;
    };
    cl->addWidget(line(QStringLiteral("数量計算数位"), mcSrd));
    // Setup hides this panel with its three rows at once, or only PnlEVal1 and PnlEVal2 inside it.
    // The third row is not hidden by itself, which is why it needs no member.
    PnlMValue = new QWidget;
    PnlMValue->setObjectName(QStringLiteral("PnlMValue"));
    auto *mv = new QVBoxLayout(PnlMValue);
    mv->setContentsMargins(0, 0, 0, 0);
    PnlEVal1 = line(QStringLiteral("当り数量の数位"), mcErd1);
    PnlEVal1->setObjectName(QStringLiteral("PnlEVal1"));
    PnlEVal2 = line(QStringLiteral("数量調書"), mcErd2);
    PnlEVal2->setObjectName(QStringLiteral("PnlEVal2"));
    QWidget *eval3 = line(QStringLiteral("算式結果"), mcErd3);
    eval3->setObjectName(QStringLiteral("PnlEVal3"));
    for (QWidget *w : {PnlEVal1, PnlEVal2, eval3})
        mv->addWidget(w);
    cl->addWidget(PnlMValue);
    rows->addWidget(calc);

    GrpInfo = new QGroupBox;
    auto *info = new QGridLayout(GrpInfo);
    const auto shown = [&](const QString &name) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        SetEditInputState(e, false);
        return e;
    };
    MsyoName = shown(QStringLiteral("MsyoName"));
    MsyoKika = shown(QStringLiteral("MsyoKika"));
    MsyoTaniDisp = shown(QStringLiteral("MsyoTaniDisp"));
    KonkNum = shown(QStringLiteral("KonkNum"));
    KonkNum->setAlignment(Qt::AlignRight);
    info->addWidget(new QLabel(QStringLiteral("名　　　称")), 0, 0);
    info->addWidget(MsyoName, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("規　　　格")), 1, 0);
    info->addWidget(MsyoKika, 1, 1);
    info->addWidget(new QLabel(QStringLiteral("単　　　位")), 2, 0);
    info->addWidget(MsyoTaniDisp, 2, 1);
    // Caption and quantity sit in a widget of their own so that Setup can hide them together.
    PnlInfo1 = new QWidget;
    PnlInfo1->setObjectName(QStringLiteral("PnlInfo1"));
    auto *q = new QHBoxLayout(PnlInfo1);
    q->setContentsMargins(0, 0, 0, 0);
    auto *ql = new QLabel(QStringLiteral("数　　　量"));
    q->addWidget(ql);
    q->addWidget(KonkNum, 1);
    info->addWidget(PnlInfo1, 3, 0, 1, 2);
    rows->addWidget(GrpInfo);

    auto *buttons = new QHBoxLayout;
    BtnMarumeUpd = new QPushButton(ControlsIcon(QStringLiteral("master-reference")), QString());
    BtnMarumeUpd->setObjectName(QStringLiteral("BtnMarumeUpd"));
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("変　更"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnMarumeUpd);
    buttons->addStretch(1);
    for (QPushButton *b : {BtnMarumeUpd, BtnOK, BtnCancel}) {
        // In a dialog push buttons are auto-default, and Enter in a field would press one; here
        // Enter is left to keyPressEvent, which moves the focus.
        b->setAutoDefault(false);
        if (b != BtnMarumeUpd)
            buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmMarumeMs::OkClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnMarumeUpd, &QPushButton::clicked, this, &TFrmMarumeMs::UpdClicked);
    // Makes the handler for one field. The flag is reported to the model first, so that
    // RefreshControls already finds it set and paints the field as one with a value.
    const auto applied = [this](TMarumeApply flag) {
        return [this, flag] {
            if (m_showing)
                return;
            m_model.Changed(flag);
            TakeValues();
            RefreshControls();
        };
    };
    connect(ChkTani, &QCheckBox::clicked, this, applied(maActive));
    // Unlike textEdited, editTextChanged also fires when the program sets the text, so the
    // m_showing test in the handler is essential for this field.
    connect(MarumeTaniList, &QComboBox::editTextChanged, this, applied(maCnvUnit));
    connect(TaniBase, &QLineEdit::textEdited, this, applied(maBase));
    // The flags are reached by adding i, so maLower1 and the two after it must be consecutive, as
    // must the two upper ones.
    for (int i = 0; i < 3; ++i)
        connect(TaniRangeI[size_t(i)], &QLineEdit::textEdited, this,
                applied(TMarumeApply(maLower1 + i)));
    for (int i = 0; i < 2; ++i)
        connect(TaniRangeM[size_t(i)], &QLineEdit::textEdited, this,
                applied(TMarumeApply(maUpper1 + i)));
}

TFrmMarumeMs::~TFrmMarumeMs() = default;

void TFrmMarumeMs::FillDigits(TMarumeCombo combo)
{
    QComboBox *c = Clm[combo];
    // The chosen digit position survives a change of kind if the new list still has it. If not,
    // findData gives -1 and the box shows no choice. Signals are blocked because clearing and
    // refilling changes the current entry.
    const QVariant kept = c->currentData();
    const QSignalBlocker block(c);
    c->clear();
    for (int32_t d : MarumeDigits(combo, m_model.V.Rules[combo].Kind))
        c->addItem(MarumeDigitName(d), d);
    c->setCurrentIndex(kept.isValid() ? c->findData(kept) : -1);
}

void TFrmMarumeMs::Setup(const QStringList &units, const TTrEditDesign &design, TDbZQ *db,
                         ITreeMasterDialogs *dialogs)
{
    m_design = design;
    m_db = db;
    m_dialogs = dialogs;
    {
        // m_showing is not set yet, so without the blocker the text change caused by refilling
        // would be taken as the user's edit and flag the unit as changed.
        const QSignalBlocker block(MarumeTaniList);
        MarumeTaniList->clear();
        MarumeTaniList->addItems(units);
    }
    GrpInfo->setTitle(m_model.InfoCaption());
    MsyoName->setText(m_model.Name());
    MsyoKika->setText(m_model.Kika());
    MsyoTaniDisp->setText(m_model.Tani());
    KonkNum->setText(m_model.Quantity().trimmed());
    PnlInfo1->setVisible(m_model.InfoQuantityShown());
    PnlMValue->setVisible(m_model.DetailRowsShown());
    PnlEVal1->setVisible(m_model.PerUnitRowsShown());
    PnlEVal2->setVisible(m_model.PerUnitRowsShown());
    BtnMarumeUpd->setVisible(m_model.UpdButtonShown());
    BtnMarumeUpd->setText(m_model.UpdButtonCaption());
    // Matches the test in UpdClicked, which needs both the dialogs and the database.
    BtnMarumeUpd->setEnabled(m_dialogs != nullptr && m_db != nullptr);
    // Runs after the units are in the list, since it looks the model's unit up there. The size is
    // adjusted afterwards, when the hidden rows no longer count.
    ShowValues();
    adjustSize();
    AskBeforeDroppingValues();
}

int TFrmMarumeMs::ShowModal(QWidget *owner)
{
    if (owner)
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmMarumeMs::ShowValues()
{
    m_showing = true;
    // The guard clears the flag on every way out, an exception included; if it stayed set, the
    // handlers would ignore the user's input from then on.
    const auto done = qScopeGuard([this] { m_showing = false; });
    const TMarumeMsValues &v = m_model.V;
    // Until maActive is set the box shows the third state, meaning that Convert is left alone.
    ChkTani->setTristate(!m_model.ApplyFlag(maActive));
    ChkTani->setCheckState(!m_model.ApplyFlag(maActive) ? Qt::PartiallyChecked
                           : v.Convert                  ? Qt::Checked
                                                        : Qt::Unchecked);
    // A unit missing from the list is still shown, as typed text.
    if (const int i = MarumeTaniList->findText(v.Unit); i >= 0)
        MarumeTaniList->setCurrentIndex(i);
    else
        MarumeTaniList->setEditText(v.Unit);
    TaniBase->setText(v.Base);
    for (int i = 0; i < 3; ++i)
        TaniRangeI[size_t(i)]->setText(v.Lower[size_t(i)]);
    for (int i = 0; i < 2; ++i)
        TaniRangeM[size_t(i)]->setText(v.Upper[size_t(i)]);
    for (int i = 0; i < mcCount; ++i) {
        const TMarumeRule &r = v.Rules[size_t(i)];
        Typ[size_t(i)]->setCurrentIndex(r.Kind == 0 ? -1 : Typ[size_t(i)]->findData(r.Kind));
        // The digit list depends on the kind and is cleared here, so the digit position can be
        // selected only afterwards. Kind 0 and kDigitsUnchanged are shown as no choice.
        FillDigits(TMarumeCombo(i));
        Clm[size_t(i)]->setCurrentIndex(
            r.Digits == kDigitsUnchanged ? -1 : Clm[size_t(i)]->findData(r.Digits));
    }
    RefreshControls();
}

void TFrmMarumeMs::TakeValues()
{
    TMarumeMsValues &v = m_model.V;
    // The counterpart of ShowValues: a partially checked box leaves Convert as it is, and a list
    // without a choice goes back as 0 or kDigitsUnchanged, so unset values pass through both
    // methods unchanged. Texts are stored as typed, without a check.
    if (ChkTani->checkState() != Qt::PartiallyChecked)
        v.Convert = ChkTani->isChecked();
    v.Unit = MarumeTaniList->currentText();
    v.Base = TaniBase->text();
    for (int i = 0; i < 3; ++i)
        v.Lower[size_t(i)] = TaniRangeI[size_t(i)]->text();
    for (int i = 0; i < 2; ++i)
        v.Upper[size_t(i)] = TaniRangeM[size_t(i)]->text();
    for (int i = 0; i < mcCount; ++i) {
        QComboBox *t = Typ[size_t(i)];
        QComboBox *c = Clm[size_t(i)];
        v.Rules[size_t(i)].Kind = t->currentIndex() < 0 ? 0 : uint8_t(t->currentData().toInt());
        v.Rules[size_t(i)].Digits =
            c->currentIndex() < 0 ? kDigitsUnchanged : c->currentData().toInt();
    }
}

void TFrmMarumeMs::RefreshControls()
{
    // A lump sum disables the whole 総括表 part; the 計算書 rows are not touched here.
    const bool lump = m_model.LumpSum();
    // Read before the box may be turned into a plain one below. That does not matter for the
    // result, as the third state and its replacement, unchecked, both give false.
    const bool convert = ChkTani->checkState() == Qt::Checked;
    if (m_model.ApplyFlag(maActive) && ChkTani->isTristate()) {
        // Once set, the box is a plain one.
        ChkTani->setTristate(false);
        if (ChkTani->checkState() == Qt::PartiallyChecked)
            ChkTani->setCheckState(Qt::Unchecked);
    }
    ChkTani->setEnabled(!lump);
    // The conversion fields need both: no lump sum and a checked box.
    for (QWidget *w :
         std::initializer_list<QWidget *>{MarumeTaniList, TaniBase, Typ[mcTrd], Clm[mcTrd]})
        w->setEnabled(!lump && convert);
    for (QLineEdit *e : TaniRangeI)
        e->setEnabled(!lump);
    for (QLineEdit *e : TaniRangeM)
        e->setEnabled(!lump);
    for (TMarumeCombo c : {mcArd1, mcArd2, mcArd3, mcOrd, mcArd}) {
        Typ[c]->setEnabled(!lump);
        Clm[c]->setEnabled(!lump);
    }
    // A list without a choice (values that differ) looks like a button face.
    for (int i = 0; i < mcCount; ++i)
        for (QComboBox *c : {Typ[size_t(i)], Clm[size_t(i)]})
            SetBase(c, c->currentIndex() < 0 ? Face() : Window());
    // Fields kept per item show so until the user sets them.
    SetBase(MarumeTaniList, m_model.ApplyFlag(maCnvUnit) ? Window() : Face());
    SetBase(TaniBase, m_model.ApplyFlag(maBase) ? Window() : Face());
    for (int i = 0; i < 3; ++i)
        SetBase(TaniRangeI[size_t(i)],
                m_model.ApplyFlag(TMarumeApply(maLower1 + i)) ? Window() : Face());
    for (int i = 0; i < 2; ++i)
        SetBase(TaniRangeM[size_t(i)],
                m_model.ApplyFlag(TMarumeApply(maUpper1 + i)) ? Window() : Face());
}

void TFrmMarumeMs::OkClicked()
{
    TakeValues();
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard lives inside the try block, so the normal cursor is back before the catch
        // block shows its message.
        const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // False keeps the form open, with the values as they are and no message from here.
        if (!m_model.Ok())
            return;
    } catch (const EZQError &e) {
        // An EZQError also keeps the form open, with the focus put on 変換基数.
        TaniBase->setFocus();
        ShowError(e.Message());
        return;
    }
    accept();
}

void TFrmMarumeMs::UpdClicked()
{
    if (!m_dialogs || !m_db)
        return;
    try {
        // The edit handlers have already taken the user's input into the model, so showing it
        // again loses nothing. When false comes back the screen stays as it is.
        if (m_model.MasterValues(*m_dialogs, m_design, *m_db))
            ShowValues();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmMarumeMs::keyPressEvent(QKeyEvent *event)
{
    // Enter that moved the focus ends here, so that the base class does not handle the same key
    // again.
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

std::optional<std::vector<int>> EditLevelRounding(QWidget *owner, TDbZQ &db,
                                                  const TTrEditDesign &design, const TLsObj &sheet,
                                                  std::vector<TMarumeTarget> items,
                                                  ITreeMasterDialogs *dialogs)
{
    QStringList units;
    FillTaniList(db, db.MsyoTaniList, units, design.Master.SystemKubn, design.Master.JichitaiCode);
    TMarumeMsRun run(sheet, std::move(items));
    // The model belongs to the run, and the form lives only inside the callback. The callback
    // answers true only for an accepted dialog; cancelling or closing the form gives false.
    return run.Run([&](TMarumeMs &model) {
        TFrmMarumeMs form(model, owner);
        const int image = SheetKindImage(sheet.LsTyp);
        // An image number outside the list leaves the form with its default icon.
        if (image >= 0 && image < SheetImages().size())
            form.setWindowIcon(SheetImages().at(image));
        form.Setup(units, design, &db, dialogs);
        return form.ShowModal(owner) == QDialog::Accepted;
    });
}

} // namespace zq
