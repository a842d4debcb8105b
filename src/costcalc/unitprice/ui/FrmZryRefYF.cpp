// The registered-price reference and the reset to the material master.
#include "costcalc/unitprice/ui/FrmZryRefYF.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/unitprice/RegisteredPrices.h"
#include "costcalc/unitprice/ZryRefY.h"
#include "costcalc/unitprice/ZryRefYF.h"
#include "costcalc/unitprice/ui/FrmZryRefY.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq::unitprice {

namespace {

// Runs two modal dialogs over the material row editor. The first lists the prices registered for a
// request's code and writes the picked price into that request. The second turns five check boxes
// into a choice and passes it, with the caller's records, to ResetToMaster. Both store plain
// pointers in Setup and use them only when the confirming button is handled, so Setup has to run
// before the dialog is shown and the records must outlive it. Confirming ends with 1, while
// cancelling goes through reject and writes nothing.
constexpr int kFormIcon = 61;

QPushButton *Button(QWidget *parent, const char *icon, const QString &text)
{
    auto *b = new QPushButton(ControlsIcon(QLatin1String(icon)), text, parent);
    // Qt makes buttons in a dialog auto-default, so Enter in the list could press one of them
    // without this.
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    return b;
}

QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    // The leading stretch takes the spare width and keeps the buttons at the right edge.
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ------------------------------------------------------------------ 登録単価参照

TFrmZryRefYF::TFrmZryRefYF(QWidget *owner)
    : TRefForm(owner)
{
    setObjectName(QStringLiteral("FrmZryRefYF"));
    setWindowTitle(QStringLiteral("登録単価参照"));
    auto *layout = new QVBoxLayout(this);
    LstYList = NewPriceList(this);
    layout->addWidget(LstYList, 1);
    BtnSelect = Button(this, "mark-done", QStringLiteral("選　択"));
    BtnCancel = Button(this, "abort", QStringLiteral("キャンセル"));
    // Nothing is selected yet. The selection signal connected below enables the button, also when
    // Setup makes a row current.
    BtnSelect->setEnabled(false);
    layout->addLayout(ButtonRow({BtnSelect, BtnCancel}));
    connect(LstYList, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnSelect->setEnabled(!LstYList->selectedItems().isEmpty()); });
    // A double click passes the same enabled check as the button.
    connect(LstYList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (BtnSelect->isEnabled())
            BtnSelectClick();
    });
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmZryRefYF::BtnSelectClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 460);
}

TFrmZryRefYF::~TFrmZryRefYF() = default;

void TFrmZryRefYF::Setup(const TVstNode *node, TFYTankaItem *request,
                         const std::vector<TFYTankaItem> &registered)
{
    m_request = request;
    UseTreeIcon(kFormIcon);
    // Without a node the registered prices are dropped too, so none of them reach the list.
    FillRegisteredPriceList(m_prices, node, *request,
                            node ? registered : std::vector<TFYTankaItem>{});
    FillPriceList(LstYList, RegisteredPriceRows(m_prices));
    // topLevelItem gives null for an index outside the list; then no row is preselected here.
    if (QTreeWidgetItem *item = LstYList->topLevelItem(RequestRow(m_prices, *request))) {
        LstYList->setCurrentItem(item);
        LstYList->scrollToItem(item);
    }
}

void TFrmZryRefYF::BtnSelectClick()
{
    const QList<QTreeWidgetItem *> selected = LstYList->selectedItems();
    if (selected.isEmpty())
        return;
    // The row index doubles as the index into m_prices, so the list must keep the order
    // FillPriceList gave it. Only InpTanka is copied; the request's other fields stay as they
    // were.
    m_request->InpTanka = m_prices[LstYList->indexOfTopLevelItem(selected.first())]->InpTanka;
    done(1);
}

void TFrmZryRefYF::showEvent(QShowEvent *event)
{
    TRefForm::showEvent(event);
    LstYList->setFocus();
}

int ExecZryRefYF(TDbZQ &db, const TVstNode *node, TFYTankaItem &request, QWidget *editor)
{
    TDbTblTool tool(&db);
    // The work number is set before ReadRegisteredPrices uses the tool below.
    tool.SetWorkNo(db.WorkId());
    TFrmZryRefYF form(editor);
    form.Setup(node, &request,
               node ? ReadRegisteredPrices(tool, request.Code) : std::vector<TFYTankaItem>{});
    return form.ShowModalOver(editor);
}

// ------------------------------------------------------------------ 初期値に戻す

TFrmZryINI::TFrmZryINI(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmZryINI"));
    setWindowTitle(QStringLiteral("初期値に戻す"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral(" 参照項目選択 "), this);
    auto *checks = new QVBoxLayout(box);
    // The box owns each check box as its parent. They start unchecked, so every part to reset has
    // to be ticked by the user.
    const auto check = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, box);
        c->setObjectName(QLatin1String(name));
        checks->addWidget(c);
        return c;
    };
    ChkZryName = check("ChkZryName", QStringLiteral("名称"));
    ChkZryKika = check("ChkZryKika", QStringLiteral("規格"));
    ChkZryTani = check("ChkZryTani", QStringLiteral("単位"));
    ChkZryParam = check("ChkZryParam", QStringLiteral("設定区分"));
    ChkZryMarume = check("ChkZryMarume", QStringLiteral("丸め設定"));
    layout->addWidget(box);
    BtnOK = Button(this, "undo", QStringLiteral("変　更"));
    BtnCancel = Button(this, "abort", QStringLiteral("キャンセル"));
    layout->addLayout(ButtonRow({BtnOK, BtnCancel}));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmZryINI::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmZryINI::Setup(const TLsObj &sheet, int iconIndex, TTblZAM *materials,
                       const TZryIniKey &key, TMarume *marume, TLsCnvMarume *cnvMarume,
                       TZryObj *zry)
{
    // Only the address of the sheet is kept, whereas the key is copied.
    m_sheet = &sheet;
    m_materials = materials;
    m_key = key;
    m_marume = marume;
    m_cnvMarume = cnvMarume;
    m_zry = zry;
    // An index outside the image list leaves the window icon as it is.
    if (iconIndex >= 0 && TreeImages().size() > iconIndex)
        setWindowIcon(TreeImages().at(iconIndex));
}

int TFrmZryINI::ShowModalOver(QWidget *editor)
{
    // Sized first, so that the centring works with the final size.
    adjustSize();
    CenterOnControl(editor);
    return exec();
}

void TFrmZryINI::BtnOKClick()
{
    // The values are matched by position: name, 規格, unit, 設定区分, rounding. All are bool, so a
    // changed order would still compile.
    const TZryIniChoice choice{ChkZryName->isChecked(), ChkZryKika->isChecked(),
                               ChkZryTani->isChecked(), ChkZryParam->isChecked(),
                               ChkZryMarume->isChecked()};
    ResetToMaster(*m_materials, m_key, *m_sheet, choice, *m_zry, *m_cnvMarume, *m_marume);
    done(1);
}

} // namespace zq::unitprice
