/*
 * Shows the rounding settings held in m_model, lets the user edit them and passes them to the
 * model again on OK. Values travel in a loop: a control's signal leads to TakeValues, which copies
 * the controls into m_model.V, the model reacts, and ShowValues writes the result back with
 * m_showing set so that this writing starts no new round. Setup has to come before ShowModal,
 * because it loads the model and fills the controls. Side[0] holds the editable own values and
 * Side[1] a disabled view of the linked ones; Arrange shows one of the two according to the link
 * check box. TFrmMarumeLsDialog wraps the form for use with a single sheet and rounding record.
 */
#include "calcsheets/ui/FrmMarumeLs.h"

#include "calcsheets/ZryRefService.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VstView.h"
#include "database/DbZQ.h"
#include "database/MasterLookups.h"
#include "formula/rules/ZairyoMarume.h"
#include "foundation/Colors.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ui/InputState.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/TrEdit.h"
#include "tablesheets/references/ui/FrmZryRef.h"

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
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq::calcsheets {

namespace {

// Background for a field with nothing chosen or no common value. Read from the palette at call
// time, so the next Refresh follows a changed colour scheme.
QColor Face()
{
    return QApplication::palette().color(QPalette::Button);
}

// Background for a field that holds a value. It is the palette's Base role, the colour of entry
// fields, not its Window role.
QColor Window()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor DisplayOnly()
{
    // TColor keeps red in the lowest byte and blue in the third, the reverse of the usual RGB
    // order: 0xFF8000 gives red 0, green 128, blue 255.
    const TColor c = GetColorBackOnlyDisplay(false);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Sets both roles because line edits and combo boxes may paint their background from different
// ones. The widget's own palette is copied first, so its other colours stay.
void SetBase(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

// Only a different text is set, so that the caret of the field being typed in stays.
void SetText(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

// A text found in the list is chosen by its index, so that the item's data goes with it. Other
// text goes into the edit field, which needs an editable box such as MarumeTaniList.
void SetText(QComboBox *c, const QString &text)
{
    if (c->currentText() == text)
        return;
    if (const int i = c->findText(text); i >= 0)
        c->setCurrentIndex(i);
    else
        c->setEditText(text);
}

// Selects the entry whose item data is code. The box goes blank for the value none, and also for a
// code that the list lacks, since findData then gives -1; TakeValues reads a blank box back as the
// none value.
void Choose(QComboBox *c, int code, int none)
{
    c->setCurrentIndex(code == none ? -1 : c->findData(code));
}

// The program's master look-up: the unit-price search picks a special item's code, the
// material master of the open design gives the rounding.
class TMasterLookup : public IMarumeLsMaster
{
public:
    TMasterLookup(TDbZQ *db, TVstView *tree, QWidget *owner)
        : m_db(db)
        , m_tree(tree)
        , m_owner(owner)
    {
    }
    // Gives the code the user picked, or an empty optional when there is no database for the
    // material dialogs or the user cancelled. Material and ByName have a dialog each; other
    // searches go through OpenZryRef.
    std::optional<QString> PickCode(TMarumeLsSearch search) override
    {
        TZryObj chosen;
        if (search == TMarumeLsSearch::Material || search == TMarumeLsSearch::ByName) {
            if (!m_db)
                return std::nullopt;
            int result = 0;
            if (search == TMarumeLsSearch::Material) {
                TFrmZryRef dialog(*m_db, m_owner);
                dialog.Setup(m_tree, &chosen, nullptr);
                result = dialog.ShowModalOver(m_owner);
            } else {
                TFrmZryRefN dialog(*m_db, m_owner);
                dialog.Setup(m_tree, &chosen);
                result = dialog.ShowModalOver(m_owner);
            }
            if (result != 1)
                return std::nullopt;
            return chosen.Code;
        }
        // The request carries pointers, so chosen has to live until OpenZryRef returns; the picked
        // code is then read from it.
        TZryRefRequest request;
        request.Db = m_db;
        request.ZryObj = &chosen;
        request.TreeItem = m_tree;
        request.Owner = m_owner;
        if (!OpenZryRef(request).Chosen)
            return std::nullopt;
        return chosen.Code;
    }
    // Fills cnv and marume for one material code. Without a database or its material table the
    // answer is false and both stay as they were.
    bool Lookup(const TLsObj &sheet, const QString &code, TLsCnvMarume &cnv,
                TMarume &marume) override
    {
        if (!m_db || !m_db->TblZAM)
            return false;
        // Read again at each look-up, so that the class, code and date used as search keys are
        // those of the design as it now stands.
        const TTrEditDesign design = ReadTrEditDesign(*m_db, false);
        return GetZairyoMarume(*m_db->TblZAM, sheet, design.Master.SystemKubn,
                               design.Master.JichitaiCode, code, design.Master.Date, cnv, marume);
    }

private:
    TDbZQ *m_db;
    TVstView *m_tree;
    QWidget *m_owner;
};

// Indexed by TMarumeLsBox, so the order here has to follow that enumeration. A new box needs its
// entry at the same position, or the object names shift to the wrong controls.
const char *const kBoxNames[mbCount] = {"Ard1", "Ard2", "Ard3", "Ord", "Trd", "Zrd", "Erd1",
                                        "Erd2", "Erd3", "Erd4", "Ard", "Crd", "Srd"};

// Object name of a kind or digits box. Erd2 with "Clm" on side 0 gives ErdClm2, Ard1 with "Typ" on
// side 1 gives ArdTyp1Ref, and Zrd, having no digit, gives ZrdTypRef.
QString BoxName(const char *kind, int box, int side)
{
    QString name = QString::fromLatin1(kBoxNames[box]);
    // Ard1 -> ArdTyp1, Erd2 -> ErdTyp2: the row number follows the kind.
    QString number;
    if (name.back().isDigit()) {
        number = name.back();
        name.chop(1);
    }
    return name + QString::fromLatin1(kind) + number + (side ? QStringLiteral("Ref") : QString());
}

} // namespace

// Builds the controls and connects them, but loads no values; that is left to Setup. The database
// pointer may be null, in which case the unit list stays empty.
TFrmMarumeLs::TFrmMarumeLs(TDbZQ *db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmMarumeLs"));
    setWindowTitle(QStringLiteral("丸め設定"));
    auto *layout = new QVBoxLayout(this);
    Tabs = new QTabWidget;
    // The page scrolls when a large font makes it taller than the screen.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("TabSheetCalc"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar the page could be cut off at the side; FitHeight prevents this by
    // giving the scroll area the page's full width as its minimum.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TabSheetCalc = new QWidget;
    m_scroll->setWidget(TabSheetCalc);
    Tabs->addTab(m_scroll, QString());
    layout->addWidget(Tabs, 1);
    auto *page = new QVBoxLayout(TabSheetCalc);

    // 情報
    auto *zair = new QGroupBox(QStringLiteral("情報"));
    zair->setObjectName(QStringLiteral("GroupZair"));
    PnlZair = zair;
    auto *zg = new QGridLayout(zair);
    const auto shown = [](const QString &name) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        SetEditInputState(e, false);
        return e;
    };
    ZairName = shown(QStringLiteral("ZairName"));
    ZairKika = shown(QStringLiteral("ZairKika"));
    ZairTani = shown(QStringLiteral("ZairTani"));
    const QString zairCaptions[] = {QStringLiteral("名　　　称"), QStringLiteral("規　　　格"),
                                    QStringLiteral("単　　　位")};
    int r = 0;
    for (QLineEdit *e : {ZairName, ZairKika, ZairTani}) {
        zg->addWidget(new QLabel(zairCaptions[r]), r, 0);
        zg->addWidget(e, r, 1);
        ++r;
    }
    page->addWidget(PnlZair);

    // 総括表: the link, then the own and the linked ranges and conversion.
    auto *mssk = new QGroupBox(QStringLiteral("総括表"));
    mssk->setObjectName(QStringLiteral("GroupMSSK"));
    PnlMSSK = mssk;
    auto *sk = new QVBoxLayout(mssk);
    auto *linkRow = new QHBoxLayout;
    ChkSaibLink = new QCheckBox(QStringLiteral("細別丸めに連動する"));
    ChkSaibLink->setObjectName(QStringLiteral("ChkSaibLink"));
    CmbLinkMode = new QComboBox;
    CmbLinkMode->setObjectName(QStringLiteral("CmbLinkMode"));
    // The item data is the link mode's code, and it runs against the list order: the first entry
    // is 1 and the second 0. Code must use the data, not the index.
    CmbLinkMode->addItem(QStringLiteral("細別の数位の１位下位"), 1);
    CmbLinkMode->addItem(QStringLiteral("細別の数位と同じ数位"), 0);
    linkRow->addWidget(ChkSaibLink);
    linkRow->addWidget(CmbLinkMode, 1);
    sk->addLayout(linkRow);

    // z, in its own group.
    auto *zrd = new QGroupBox;
    zrd->setObjectName(QStringLiteral("PnlZrd"));
    PnlZrd = zrd;
    auto *zl = new QVBoxLayout(zrd);

    // Side 0 gets the own values, side 1 the linked ones. Ranges and conversion go into the
    // summary group, while the z box goes into a group of its own, which is why BuildSide fills
    // three separate containers.
    for (int side = 0; side < 2; ++side) {
        auto *ranges = new QWidget;
        auto *tani = new QWidget;
        auto *zBox = new QWidget;
        BuildSide(side, ranges, tani, zBox);
        sk->addWidget(ranges);
        sk->addWidget(tani);
        zl->addWidget(zBox);
    }
    page->addWidget(PnlMSSK);
    page->addWidget(PnlZrd);
    // The own boxes are also entered in Typ and Clm, so that loops up to mbCount reach them
    // together with the target rows. The linked boxes stay out and therefore get no signal
    // connections below.
    for (size_t b = 0; b <= mbZ; ++b) {
        Typ[b] = Side[0].Typ[b];
        Clm[b] = Side[0].Clm[b];
    }

    // 計算書
    auto *mscl = new QGroupBox(QStringLiteral("計算書"));
    mscl->setObjectName(QStringLiteral("GroupMSCL"));
    PnlMSCL = mscl;
    auto *cl = new QVBoxLayout(mscl);
    // Chk, Nam, Lbl and Box count from mbE1, whereas Typ and Clm count from the first box; hence
    // the shifted index i.
    for (int b = mbE1; b < mbCount; ++b) {
        const size_t i = size_t(b - mbE1);
        Box[i] = TargetRow(TMarumeLsBox(b), Chk[i], Nam[i], Lbl[i]);
        cl->addWidget(Box[i]);
    }
    page->addWidget(PnlMSCL);
    page->addStretch(1);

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
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    // In a QDialog, Enter presses an auto-default button. Here Enter moves the focus on, so that
    // role is switched off.
    for (QPushButton *b : {BtnMarumeUpd, BtnOK, BtnCancel})
        b->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmMarumeLs::OkClicked);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnMarumeUpd, &QPushButton::clicked, this, &TFrmMarumeLs::UpdClicked);
    connect(ChkSaibLink, &QCheckBox::clicked, this, [this] { Changed(mkLink); });
    connect(CmbLinkMode, &QComboBox::activated, this, [this] { Changed(mkLinkMode); });
    // Signals come from the own side alone, as the linked side cannot be edited. The use marks and
    // names are not connected either: they reach the model with the next TakeValues, at the latest
    // on OK.
    TSide &own = Side[0];
    connect(own.ChkTani, &QCheckBox::clicked, this, [this] { Changed(mkActive); });
    // Unlike clicked, activated and textEdited, editTextChanged also fires when the program sets
    // the text. The m_showing test in Changed keeps ShowValues from calling itself through it.
    connect(own.MarumeTaniList, &QComboBox::editTextChanged, this, [this] { Changed(mkUnit); });
    connect(own.TaniBase, &QLineEdit::textEdited, this, [this] { Changed(mkBase); });
    // Relies on the three lower-limit marks having consecutive values from mkLower1; the upper
    // limits below need the same from mkUpper1.
    for (int i = 0; i < 3; ++i)
        connect(own.TaniRangeI[size_t(i)], &QLineEdit::textEdited, this,
                [this, i] { Changed(TMarumeLsMark(mkLower1 + i)); });
    for (int i = 0; i < 2; ++i)
        connect(own.TaniRangeM[size_t(i)], &QLineEdit::textEdited, this,
                [this, i] { Changed(TMarumeLsMark(mkUpper1 + i)); });
    for (int b = 0; b < mbCount; ++b) {
        const auto box = TMarumeLsBox(b);
        // The kind decides which digits are on offer, so the model is told and ShowValues then
        // refills the digits list.
        connect(Typ[size_t(b)], &QComboBox::activated, this, [this, box] {
            if (m_showing)
                return;
            TakeValues();
            m_model.KindChanged(box);
            ShowValues();
        });
        // A chosen digit position has no other field depending on it here, so taking the values
        // and recolouring is enough.
        connect(Clm[size_t(b)], &QComboBox::activated, this, [this] {
            if (m_showing)
                return;
            TakeValues();
            Refresh();
        });
    }
}

TFrmMarumeLs::~TFrmMarumeLs() = default;

// Each entry carries its kind code as item data, and the list depends on the box, since
// TMarumeLs::Kinds decides which kinds that box allows.
QComboBox *TFrmMarumeLs::KindBox(TMarumeLsBox box, const QString &name)
{
    auto *t = new QComboBox;
    t->setObjectName(name);
    for (int k : TMarumeLs::Kinds(box))
        t->addItem(MarumeKindName(k), k);
    // Every list as wide as its longest entry, so that the columns line up.
    t->setMinimumWidth(fontMetrics().horizontalAdvance(MarumeKindName(6)) + 40);
    return t;
}

// The box starts empty, because its entries depend on the kind chosen beside it; FillDigits
// supplies them. The fixed minimum width keeps the columns steady while the lists change.
QComboBox *TFrmMarumeLs::DigitsBox(const QString &name)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumWidth(fontMetrics().horizontalAdvance(MarumeDigitName(-901)) + 40);
    return c;
}

// Creates one side's controls inside the three containers given by the caller. The object names of
// side 1 end in Ref, so that both sides can be told apart.
void TFrmMarumeLs::BuildSide(int side, QWidget *ranges, QWidget *tani, QWidget *zBox)
{
    TSide &s = Side[size_t(side)];
    const QString ref = side ? QStringLiteral("Ref") : QString();
    const auto edit = [&](const QString &name) {
        auto *e = new QLineEdit;
        e->setObjectName(name + ref);
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QString(10, u'0')) + 12);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    // Made before the layouts, since the grid, the conversion block and the z box below each place
    // some of these boxes.
    for (int b = 0; b <= mbZ; ++b) {
        s.Typ[size_t(b)] = KindBox(TMarumeLsBox(b), BoxName("Typ", b, side));
        s.Clm[size_t(b)] = DigitsBox(BoxName("Clm", b, side));
    }

    s.PnlRangeTop = ranges;
    ranges->setObjectName(QStringLiteral("PnlRangeTop") + ref);
    auto *g = new QGridLayout(ranges);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("設計表示数位")), 0, 5, 1, 2, Qt::AlignCenter);
    // Three ranges, but two upper limits: the third is open at the top and has just a lower limit.
    // Anything outside them belongs to the row after the loop.
    for (int i = 0; i < 3; ++i) {
        const int row = i + 1;
        s.TaniRangeI[size_t(i)] = edit(QStringLiteral("TaniRangeI%1").arg(i + 1));
        g->addWidget(s.TaniRangeI[size_t(i)], row, 0);
        g->addWidget(new QLabel(QStringLiteral("以上")), row, 1);
        if (i < 2) {
            s.TaniRangeM[size_t(i)] = edit(QStringLiteral("TaniRangeM%1").arg(i + 1));
            g->addWidget(new QLabel(QStringLiteral("～")), row, 2);
            g->addWidget(s.TaniRangeM[size_t(i)], row, 3);
            g->addWidget(new QLabel(QStringLiteral("未満")), row, 4);
        }
        g->addWidget(s.Typ[size_t(mbCase1 + i)], row, 5);
        g->addWidget(s.Clm[size_t(mbCase1 + i)], row, 6);
    }
    g->addWidget(new QLabel(QStringLiteral("その他")), 4, 0);
    g->addWidget(s.Typ[mbOther], 4, 5);
    g->addWidget(s.Clm[mbOther], 4, 6);
    g->setColumnStretch(4, 1);

    s.PnlTaniTop = tani;
    tani->setObjectName(QStringLiteral("PnlTaniTop") + ref);
    auto *t = new QGridLayout(tani);
    t->setContentsMargins(0, 0, 0, 0);
    s.ChkTani = new QCheckBox(QStringLiteral("単位変換する"));
    s.ChkTani->setObjectName(QStringLiteral("ChkTani") + ref);
    s.MarumeTaniList = new QComboBox;
    s.MarumeTaniList->setObjectName(QStringLiteral("MarumeTaniList") + ref);
    s.MarumeTaniList->setEditable(true);
    // A unit typed by hand is accepted as text but not added to the list, which keeps to the units
    // Setup supplied.
    s.MarumeTaniList->setInsertPolicy(QComboBox::NoInsert);
    s.TaniBase = edit(QStringLiteral("TaniBase"));
    t->addWidget(s.ChkTani, 0, 0);
    t->addWidget(new QLabel(QStringLiteral("単  位")), 0, 1);
    t->addWidget(s.MarumeTaniList, 0, 2);
    t->addWidget(s.Typ[mbConv], 0, 3);
    t->addWidget(s.Clm[mbConv], 0, 4);
    t->addWidget(new QLabel(QStringLiteral("変換基数")), 1, 1);
    t->addWidget(s.TaniBase, 1, 2);
    t->setColumnStretch(2, 1);

    s.PnlBoxZrd = zBox;
    zBox->setObjectName(QStringLiteral("PnlBoxZrd") + ref);
    auto *z = new QHBoxLayout(zBox);
    z->setContentsMargins(0, 0, 0, 0);
    s.ZrdChk = new QCheckBox;
    s.ZrdChk->setObjectName(QStringLiteral("ZrdChk") + ref);
    s.ZrdNam = new QLineEdit;
    s.ZrdNam->setObjectName(QStringLiteral("ZrdNam") + ref);
    s.ZrdLbl = new QLabel;
    s.ZrdLbl->setObjectName(QStringLiteral("ZrdLbl") + ref);
    z->addWidget(s.ZrdChk);
    z->addWidget(s.ZrdNam, 1);
    z->addWidget(s.ZrdLbl, 1);
    z->addWidget(s.Typ[mbZ]);
    z->addWidget(s.Clm[mbZ]);
}

// Returns the row's container and hands its check box, name field and label out through the
// references; it also fills Typ and Clm at box. Erd2 yields BoxErd2, ErdChk2, ErdNam2 and ErdLbl2,
// while Crd yields names without a number.
QWidget *TFrmMarumeLs::TargetRow(TMarumeLsBox box, QCheckBox *&chk, QLineEdit *&nam, QLabel *&lbl)
{
    const QString row = QString::fromLatin1(kBoxNames[box]);
    QString base = row, number;
    if (base.back().isDigit()) {
        number = base.back();
        base.chop(1);
    }
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("Box") + row);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    chk = new QCheckBox;
    chk->setObjectName(base + QStringLiteral("Chk") + number);
    nam = new QLineEdit;
    nam->setObjectName(base + QStringLiteral("Nam") + number);
    lbl = new QLabel;
    lbl->setObjectName(base + QStringLiteral("Lbl") + number);
    Typ[box] = KindBox(box, BoxName("Typ", box, 0));
    Clm[box] = DigitsBox(BoxName("Clm", box, 0));
    h->addWidget(chk);
    // Name field and label share the place: Arrange shows the field in design mode and the label
    // otherwise.
    h->addWidget(nam, 1);
    h->addWidget(lbl, 1);
    h->addWidget(Typ[box]);
    h->addWidget(Clm[box]);
    return w;
}

// Loads the model and the first display. The order matters: the system class and the unit lists
// come before the model's Setup, and ShowValues before Arrange, which reads the link check box and
// measures the filled page.
void TFrmMarumeLs::Setup(TVstView *tree, TMyFieldAccess *treeRecord, const TLsObj &sheet,
                         const TZryObj *materialRow, TLsCnvMarume *cnvRounding, TMarume &rounding,
                         bool severalRows, bool designMode)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception from the database reads.
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_tree = tree;
    const int image = SheetKindImage(sheet.LsTyp);
    if (image >= 0 && image < SheetImages().size())
        setWindowIcon(SheetImages().at(image));
    QStringList units;
    // Without a database or an open work the unit list stays empty, but a unit can still be typed.
    if (m_db && ReadOpenWork(*m_db)) {
        const TTrEditDesign design = ReadTrEditDesign(*m_db, false);
        m_model.SetSystemClass(design.Master.SystemKubn);
        FillTaniList(*m_db, m_db->MsyoTaniList, units, design.Master.SystemKubn,
                     design.Master.JichitaiCode);
    }
    for (TSide &s : Side) {
        // Clearing and filling an editable box changes its text. Unblocked, that would call
        // Changed and copy the controls into the model before it is set up.
        const QSignalBlocker block(s.MarumeTaniList);
        s.MarumeTaniList->clear();
        s.MarumeTaniList->addItems(units);
    }
    m_model.Setup(treeRecord, sheet, materialRow, cnvRounding, rounding, severalRows, designMode);
    // A look-up that is already set stays in use; the program's own one is made just when there is
    // none.
    if (!m_master) {
        m_ownMaster = std::make_unique<TMasterLookup>(m_db, tree, this);
        m_master = m_ownMaster.get();
    }
    ZairName->setText(m_model.MaterialName());
    ZairKika->setText(m_model.MaterialKika());
    ZairTani->setText(m_model.MaterialTani());
    ShowValues();
    Arrange();
}

int TFrmMarumeLs::ShowModal(QWidget *owner)
{
    if (owner)
        CenterOnControl(owner);
    return ShowModalForm();
}

// Decides which groups and rows are visible, then fits the height. It has to run again after a
// change to the link, the use marks or the model's mode.
void TFrmMarumeLs::Arrange()
{
    const TMarumeLsValues &v = m_model.V;
    const bool design = m_model.DesignMode();
    Tabs->setTabText(0, m_model.TabCaption());
    PnlZair->setVisible(m_model.SummaryGroupShown());
    PnlMSSK->setVisible(m_model.SummaryGroupShown());
    // A row whose use mark is off is hidden; its group closes up, and goes when it has none.
    const auto row = [&](QWidget *box, QCheckBox *chk, QLineEdit *nam, QLabel *lbl, bool used) {
        box->setVisible(used);
        chk->setVisible(design);
        nam->setVisible(design);
        lbl->setVisible(!design);
    };
    // Used and Names begin at z, so index 0 is the z row and box b is found at b - mbZ.
    const bool zUsed = v.Used[0];
    for (TSide &s : Side)
        row(s.PnlBoxZrd, s.ZrdChk, s.ZrdNam, s.ZrdLbl, zUsed);
    PnlZrd->setVisible(zUsed);
    bool anyUsed = false;
    for (int b = mbE1; b < mbCount; ++b) {
        const size_t i = size_t(b - mbE1);
        const bool used = v.Used[size_t(b - mbZ)];
        row(Box[i], Chk[i], Nam[i], Lbl[i], used);
        anyUsed = anyUsed || used;
    }
    PnlMSCL->setVisible(anyUsed);
    // Moves the c row to second place, right below the first e row. Taking it out first makes a
    // repeated Arrange end in the same order.
    if (m_model.CRowAtE2()) {
        auto *cl = static_cast<QVBoxLayout *>(PnlMSCL->layout());
        QWidget *c = Box[size_t(mbC - mbE1)];
        cl->removeWidget(c);
        cl->insertWidget(1, c);
    }
    BtnMarumeUpd->setVisible(m_model.UpdButtonShown());
    BtnMarumeUpd->setText(m_model.UpdButtonCaption());
    BtnOK->setVisible(true);
    // Link panels: the linked view stands in for the own ranges, conversion and z box.
    const bool linked = ChkSaibLink->isChecked();
    // Comes after the row calls above, because it has the last word on the z boxes: such a box
    // shows when its side is the active one and z is in use.
    for (int side = 0; side < 2; ++side) {
        const bool visible = (side == 1) == linked;
        TSide &s = Side[size_t(side)];
        s.PnlRangeTop->setVisible(visible);
        s.PnlTaniTop->setVisible(visible);
        s.PnlBoxZrd->setVisible(visible && zUsed);
    }
    FitHeight();
}

// Brings size hints up to date at once, so that FitHeight can measure right after a change. It
// goes from the page outwards, as the outer layouts build on the inner sizes; widgets without a
// layout are passed over.
void TFrmMarumeLs::Relayout()
{
    // The size hints are cached until the layouts have run again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *w : {TabSheetCalc, static_cast<QWidget *>(m_scroll), static_cast<QWidget *>(Tabs),
                       static_cast<QWidget *>(this)})
        if (QLayout *l = w->layout()) {
            l->invalidate();
            l->activate();
        }
}

void TFrmMarumeLs::FitHeight()
{
    // As high as the rows need, but no higher than the screen's work area.
    const QSize content = TabSheetCalc->sizeHint();
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    // Keeps room for the vertical scroll bar beside the page, so that the bar does not cover the
    // digits boxes when it appears.
    m_scroll->setMinimumWidth(content.width() + scrollBar);
    m_scroll->setMinimumHeight(content.height());
    Relayout();
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    // Leaves 40 pixels of the work area free. With no screen known, room is 0 and the shrinking
    // below is skipped.
    const int room = on ? on->availableGeometry().height() - 40 : 0;
    // The page gives up exactly what the whole form is too high. With room 728, a form of 900 and
    // a page of 800, over is 172 and the scroll area's minimum becomes 628; it does not go below
    // 100.
    if (const int over = minimumSizeHint().height() - room; room > 0 && over > 0) {
        m_scroll->setMinimumHeight(qMax(100, content.height() - over));
        Relayout();
    }
    resize(qMax(minimumSizeHint().width(), ScaleDpi(538)), minimumSizeHint().height());
}

// Arrange has fitted the form while it was still hidden; the fit is repeated with the screen and
// size hints that hold when it appears.
void TFrmMarumeLs::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    FitHeight();
}

// Rebuilds the list just when the codes differ in number or order. Choose has to follow in either
// case, since filling an empty box selects its first entry by itself.
void TFrmMarumeLs::FillDigits(QComboBox *box, const QList<int32_t> &codes, int32_t chosen)
{
    bool same = box->count() == codes.size();
    for (int i = 0; same && i < codes.size(); ++i)
        same = box->itemData(i).toInt() == codes[i];
    if (!same) {
        box->clear();
        for (int32_t d : codes)
            box->addItem(MarumeDigitName(d), d);
    }
    Choose(box, chosen, kDigitsUnchanged);
}

// Writes one side's values into its controls. The marks of side 1 lie mkHalf above those of side
// 0, so the same code serves both.
void TFrmMarumeLs::ShowSide(int side, const TMarumeLsValues &v)
{
    TSide &s = Side[size_t(side)];
    const int marks = side * mkHalf;
    for (int i = 0; i < 3; ++i)
        SetText(s.TaniRangeI[size_t(i)], v.Lower[size_t(i)]);
    for (int i = 0; i < 2; ++i)
        SetText(s.TaniRangeM[size_t(i)], v.Upper[size_t(i)]);
    // Grayed while the rows differ and the user has not set it.
    const bool common = m_model.Mark(marks + mkActive);
    // The third state is allowed just while there is no common value; a click on the grayed box
    // then makes it checked. With a common value the box switches between two states.
    s.ChkTani->setTristate(!common);
    s.ChkTani->setCheckState(!common    ? Qt::PartiallyChecked
                             : v.Active ? Qt::Checked
                                        : Qt::Unchecked);
    if (common)
        s.ChkTani->setTristate(false);
    SetText(s.MarumeTaniList, v.Unit);
    SetText(s.TaniBase, v.Base);
    for (int b = 0; b <= mbZ; ++b) {
        const TMarumeLsRule &r = v.Rules[size_t(b)];
        Choose(s.Typ[size_t(b)], r.Kind, 0);
        FillDigits(s.Clm[size_t(b)], m_model.Digits(TMarumeLsBox(b), r.Kind), r.Digits);
    }
    s.ZrdChk->setChecked(v.Used[0]);
    SetText(s.ZrdNam, v.Names[0]);
    s.ZrdLbl->setText(v.Names[0]);
}

// Writes the model's values into the controls and recolours them. The linked side is asked from
// the model at each call, so it follows the own values as they change.
void TFrmMarumeLs::ShowValues()
{
    m_showing = true;
    // Clears the flag even after an exception; left set, it would make the form ignore further
    // input.
    const auto done = qScopeGuard([this] { m_showing = false; });
    const TMarumeLsValues &v = m_model.V;
    ChkSaibLink->setChecked(v.Link);
    Choose(CmbLinkMode, v.LinkMode, -1);
    ShowSide(0, v);
    ShowSide(1, m_model.Linked());
    for (int b = mbE1; b < mbCount; ++b) {
        // Two shifted indexes for one box: i for the row's controls, t for Used and Names, where z
        // takes place 0. For Erd2, the eighth box with b = 7, i is 1 and t is 2.
        const size_t i = size_t(b - mbE1), t = size_t(b - mbZ);
        Chk[i]->setChecked(v.Used[t]);
        SetText(Nam[i], v.Names[t]);
        Lbl[i]->setText(v.Names[t]);
        const TMarumeLsRule &r = v.Rules[size_t(b)];
        Choose(Typ[size_t(b)], r.Kind, 0);
        FillDigits(Clm[size_t(b)], m_model.Digits(TMarumeLsBox(b), r.Kind), r.Digits);
    }
    Refresh();
}

// Copies the editable controls into m_model.V, including those of hidden rows, which still hold
// what ShowValues put there. A blank box becomes the matching none value: -1 for the link mode, 0
// for a kind, kDigitsUnchanged for digits.
void TFrmMarumeLs::TakeValues()
{
    TMarumeLsValues &v = m_model.V;
    const TSide &s = Side[0];
    v.Link = ChkSaibLink->isChecked();
    v.LinkMode = CmbLinkMode->currentIndex() < 0 ? -1 : CmbLinkMode->currentData().toInt();
    // A grayed box means that the rows differ, so the model's value is left alone instead of being
    // taken as off.
    if (s.ChkTani->checkState() != Qt::PartiallyChecked)
        v.Active = s.ChkTani->isChecked();
    v.Unit = s.MarumeTaniList->currentText();
    v.Base = s.TaniBase->text();
    for (int i = 0; i < 3; ++i)
        v.Lower[size_t(i)] = s.TaniRangeI[size_t(i)]->text();
    for (int i = 0; i < 2; ++i)
        v.Upper[size_t(i)] = s.TaniRangeM[size_t(i)]->text();
    for (int b = 0; b < mbCount; ++b) {
        const QComboBox *t = Typ[size_t(b)], *c = Clm[size_t(b)];
        v.Rules[size_t(b)].Kind = t->currentIndex() < 0 ? 0 : uint8_t(t->currentData().toInt());
        v.Rules[size_t(b)].Digits =
            c->currentIndex() < 0 ? kDigitsUnchanged : c->currentData().toInt();
    }
    v.Used[0] = s.ZrdChk->isChecked();
    v.Names[0] = s.ZrdNam->text();
    for (int b = mbE1; b < mbCount; ++b) {
        const size_t i = size_t(b - mbE1), t = size_t(b - mbZ);
        v.Used[t] = Chk[i]->isChecked();
        v.Names[t] = Nam[i]->text();
    }
}

// Sets colours and enabled states from what the controls show now, and changes no values. It can
// therefore run without ShowValues, as after a choice of digits.
void TFrmMarumeLs::Refresh()
{
    SetBase(CmbLinkMode, CmbLinkMode->currentIndex() < 0 ? Face() : Window());
    for (int side = 0; side < 2; ++side) {
        TSide &s = Side[size_t(side)];
        const int marks = side * mkHalf;
        // The grayed state does not count as converting, so the conversion fields stay disabled
        // until the box is really checked.
        const bool convert = s.ChkTani->checkState() == Qt::Checked;
        for (QWidget *w : {s.PnlRangeTop, s.PnlTaniTop, s.PnlBoxZrd})
            w->setEnabled(true);
        // Boxes without a choice look like a button face.
        for (int b = 0; b <= mbZ; ++b)
            for (QComboBox *c : {s.Typ[size_t(b)], s.Clm[size_t(b)]})
                SetBase(c, c->currentIndex() < 0 ? Face() : Window());
        // A text field has no "nothing chosen" index to test, so the model's mark for it decides
        // the colour.
        const auto byMark = [&](QWidget *w, int mark) {
            SetBase(w, m_model.Mark(marks + mark) ? Window() : Face());
        };
        for (int i = 0; i < 3; ++i)
            byMark(s.TaniRangeI[size_t(i)], mkLower1 + i);
        for (int i = 0; i < 2; ++i)
            byMark(s.TaniRangeM[size_t(i)], mkUpper1 + i);
        byMark(s.MarumeTaniList, mkUnit);
        byMark(s.TaniBase, mkBase);
        // The conversion fields only while converting; then in the display-only colour.
        for (QWidget *w : std::initializer_list<QWidget *>{s.MarumeTaniList, s.TaniBase,
                                                           s.Typ[mbConv], s.Clm[mbConv]}) {
            w->setEnabled(convert);
            if (!convert)
                SetBase(w, DisplayOnly());
        }
        // Has to come last: the linked side is for reading, and disabling its panels overrides the
        // state just given to the conversion fields inside.
        if (side == 1)
            for (QWidget *w : {s.PnlRangeTop, s.PnlTaniTop, s.PnlBoxZrd})
                w->setEnabled(false);
    }
    for (int b = mbE1; b < mbCount; ++b)
        for (QComboBox *c : {Typ[size_t(b)], Clm[size_t(b)]})
            SetBase(c, c->currentIndex() < 0 ? Face() : Window());
}

// Common path for an edited field. The controls are taken over first, so that the model works with
// the new input and ShowValues does not overwrite it with the old.
void TFrmMarumeLs::Changed(TMarumeLsMark mark)
{
    if (m_showing)
        return;
    TakeValues();
    m_model.Changed(mark);
    ShowValues();
    // Of the marked changes, the link is the one that swaps the own and the linked panels, so the
    // others keep the layout.
    if (mark == mkLink)
        Arrange();
}

// The values are taken once more for the names and use marks, which send no signal. When the
// model's Ok returns false, the dialog stays open with the input kept.
void TFrmMarumeLs::OkClicked()
{
    TakeValues();
    if (m_model.Ok())
        accept();
}

// Fetches the rounding from the master. Pending input is taken first, or ShowValues would
// overwrite it; when the model reports no new values, the display stays as it is.
void TFrmMarumeLs::UpdClicked()
{
    TakeValues();
    try {
        if (m_master && m_model.MasterValues(*m_master)) {
            ShowValues();
            // The fetched values may bring other rows into use, so visibility and height are
            // worked out again.
            Arrange();
        }
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

// Enter moves to the next field and is not passed on, so that it cannot close the dialog. Other
// keys, such as Escape, go to the base class.
void TFrmMarumeLs::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    TFormEx::keyPressEvent(event);
}

// ------------------------------------------------------------------ sheet-level use

TFrmMarumeLsDialog::TFrmMarumeLsDialog(TDbZQ *db)
    : m_db(db)
{
}

TFrmMarumeLsDialog::~TFrmMarumeLsDialog() = default;

// Makes a new form for each use and drops the previous one with its state. The form has no parent,
// as m_form owns it and a parent would delete it too. The null arguments mean no tree record,
// material row or conversion rounding.
void TFrmMarumeLsDialog::Setup(TVstView *tree, const TLsObj &sheet, TMarume &marume,
                               bool designMode)
{
    m_form = std::make_unique<TFrmMarumeLs>(m_db, nullptr);
    m_form->Setup(tree, nullptr, sheet, nullptr, nullptr, marume, false, designMode);
}

// Needs a Setup before it, which creates the form. Gives 1 for OK and 2 for any other way of
// closing; the form stays alive afterwards, so RuleChanged can still be asked.
int TFrmMarumeLsDialog::ShowModal(QWidget *owner)
{
    return m_form->ShowModal(owner) == QDialog::Accepted ? 1 : 2;
}

// False as long as no Setup has made a form.
bool TFrmMarumeLsDialog::RuleChanged() const
{
    return m_form && m_form->SummaryChanged();
}

} // namespace zq::calcsheets
