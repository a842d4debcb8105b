// The material searches.
#include "FrmZryRef.h"

#include "ListBoxScr.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace zq {

namespace {

const QString kNoCondition = QStringLiteral("材料を検索する条件を指定してください。");
const QString kNotFound = QStringLiteral("条件に一致する材料は見つかりませんでした。");
constexpr int kMaterialIcon = 49;

// The busy cursor until the scope ends.
[[nodiscard]] auto BusyCursor()
{
    // The cursor is pushed on the application's override stack, so scopes may nest, and each guard
    // pops just the one it pushed. The result has to be kept in a named variable: a discarded
    // guard would restore the cursor at once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

// Columns 1 to Count fit their texts with a little room; the dialog widens to show them all
// where the screen allows.
void FitColumns(QTreeWidget *list, int count)
{
    // The sum runs over the text columns alone. Column 0 is left blank by the lists of these
    // dialogs and is squeezed to width 0 below, so their texts start at column 1.
    int total = 0;
    for (int c = 1; c <= count; ++c) {
        list->resizeColumnToContents(c);
        list->setColumnWidth(c,
                             list->columnWidth(c) + list->fontMetrics().horizontalAdvance(u'　'));
        total += list->columnWidth(c);
    }
    list->setColumnWidth(0, 0);
    QWidget *form = list->window();
    // The form's width less the viewport's is what frames, margins and scroll bar take; the
    // columns and 4 spare pixels are added to it. With a form of 860, a viewport of 830 and
    // columns of 1000 this gives 860 - 830 + 1000 + 4 = 1034. A screen 1920 wide leaves room for
    // 1880, so the form becomes 1034 wide; on one of 1024 it stops at 984.
    const int wanted = form->width() - list->viewport()->width() + total + 4;
    const QScreen *screen = form->screen();
    const int room = screen ? screen->availableGeometry().width() - 40 : wanted;
    if (wanted > form->width())
        form->resize(std::min(wanted, room), form->height());
}

} // namespace

// The four flags are taken by position from TotalFlags, so a change in the order of that array
// must be followed here. SekRenkeiFlag starts at 0 for both kinds of search;
// TFrmZryRefN::BtnSelectClick raises it after the call.
TZryObj ZryObjFromRef(const TZryRefObj &material)
{
    TZryObj out;
    out.Code = material.Code;
    out.Name = material.ZairName;
    out.Kika = material.ZairKika;
    out.Tani = material.ZairTani;
    out.SagyoFlag = material.TotalFlags[0];
    out.DoshituFlag = material.TotalFlags[1];
    out.CyotatuFlag = material.TotalFlags[2];
    out.VolExistFlag = material.TotalFlags[3];
    out.SansikiChkFlag = 0;
    out.SekRenkeiFlag = 0;
    out.ZairDist = material.ZairDist;
    return out;
}

// ------------------------------------------------------------------ 材料検索 by levels

TFrmZryRef::TFrmZryRef(TDbZQ &db, QWidget *owner)
    : TLevelRefForm(owner,
                    {QStringLiteral("工　　種"), QStringLiteral("種　　別"),
                     QStringLiteral("単位数量計算書"), QStringLiteral("材　　料")},
                    {10, 10, 13}, 48)
    , m_db(db)
{
    // The base class has already built the lists and the main layout, so the button row added here
    // lands below them. The parts 10, 10 and 13 of 48 give the first three lists 154, 154 and 200
    // pixels at the full 740, and the material list takes the rest.
    setObjectName(QStringLiteral("FrmZryRef"));
    setWindowTitle(QStringLiteral("材料検索"));
    auto *buttons = new QHBoxLayout;
    EdtZryName = new QLineEdit(this);
    EdtZryName->setMaxLength(96);
    BtnZryFind = new QPushButton(QStringLiteral("検 索"), this);
    BtnOK = new QPushButton(QStringLiteral("追　加"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(new QLabel(QStringLiteral("材料名"), this));
    buttons->addWidget(EdtZryName, 1);
    buttons->addWidget(BtnZryFind);
    buttons->addSpacing(24);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    MainLayout()->addLayout(buttons);

    // A double click reaches BtnOKClick even while the button is disabled, which is why that
    // method checks for a material itself.
    connect(LBVal, &QListWidget::itemDoubleClicked, this, [this] { BtnOKClick(); });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmZryRef::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnZryFind, &QPushButton::clicked, this, &TFrmZryRef::BtnZryFindClick);
    // Enter in the name field searches instead of adding.
    connect(EdtZryName, &QLineEdit::returnPressed, this, &TFrmZryRef::BtnZryFindClick);
    resize(780, 480);
}

TFrmZryRef::~TFrmZryRef() = default;

// Has to run before the dialog is used, since it creates the levels that the other methods work
// on. Both pointers are kept and written to only in BtnOKClick, so what they point to must outlive
// the dialog's run.
void TFrmZryRef::Setup(const TVstTree *tree, TZryObj *material, TZryRefFindItem *lastSearch)
{
    m_material = material;
    m_lastSearch = lastSearch;
    UseTreeIcon(kMaterialIcon);
    const auto busy = BusyCursor();
    const TZryRefDesign design = ReadZryRefDesign(m_db);
    m_levels = std::make_unique<TZryRefLevels>(m_db, design.Date, ReadZryRefNodeKeys(m_db, tree));
    // Used tells a stored search from a blank record. The keys are set before Fill so that the
    // levels are filled with the earlier choice already known; BtnZryFindClick keeps the same
    // order.
    if (lastSearch && lastSearch->Used) {
        EdtZryName->setText(lastSearch->Name);
        m_levels->SetSelKeys(lastSearch->Keys);
    }
    m_levels->Fill();
    ShowLevels(0);
}

// Redraws the levels from the given one down to the last and leaves those above untouched. With
// from equal to kZryRefLevels the loop does nothing and only the add button is brought up to date,
// which is what a choice on the last level needs.
void TFrmZryRef::ShowLevels(int from)
{
    for (int level = from; level < kZryRefLevels; ++level) {
        QStringList texts;
        for (const TZryRefObj &item : m_levels->Items(level))
            texts << item.Text;
        ShowLevel(level, texts, m_levels->Chosen(level));
    }
    UpdateAddButton();
}

void TFrmZryRef::LevelChosen(int level, int index)
{
    // The controls are connected in the base constructor, before Setup has created the levels, so
    // a signal may arrive with nothing to choose from.
    if (!m_levels)
        return;
    const auto busy = BusyCursor();
    m_levels->Choose(level, index);
    // The list the user clicked in keeps its contents and selection; only the levels below it
    // depend on the new choice. A choice on level 2 redraws levels 3, 4 and 5.
    ShowLevels(level + 1);
}

void TFrmZryRef::UpdateAddButton()
{
    BtnOK->setEnabled(m_levels && m_levels->Material());
}

void TFrmZryRef::BtnOKClick()
{
    const TZryRefObj *material = m_levels ? m_levels->Material() : nullptr;
    if (!material)
        return;
    // Input is shut off before the results are written, so the choice cannot change between the
    // copy of the material and the keys stored for the next search.
    TopPanel()->setEnabled(false);
    for (int level = 0; level < kZryRefLevels; ++level)
        LevelControl(level)->setEnabled(false);
    EnableCloseCommand(false);
    if (m_material)
        *m_material = ZryObjFromRef(*material);
    if (m_lastSearch) {
        // The record goes through InitTankaSelect first and the fields of this search are written
        // afterwards, so they hold whatever that call does to the record.
        InitTankaSelect(*m_lastSearch);
        m_lastSearch->Used = 1;
        m_lastSearch->Name = EdtZryName->text();
        for (int level = 0; level < kZryRefLevels; ++level)
            m_lastSearch->Keys[size_t(level)] = m_levels->ChosenNo(level);
    }
    // The result 1 equals QDialog::Accepted, while the cancel button ends in reject, which gives
    // 0.
    done(1);
}

void TFrmZryRef::BtnZryFindClick()
{
    if (EdtZryName->text().trimmed().isEmpty()) {
        ShowWarning(kNoCondition);
        return;
    }
    // Only the group and the division chosen at the top narrow the search, and -1 means no choice
    // there. The other four places are filled in when a candidate is picked, as the candidate list
    // overwrites all six.
    TZryRefKeys keys{m_levels->ChosenNo(0), m_levels->ChosenNo(1), -1, -1, -1, -1};
    TZryObj name;
    name.Name = EdtZryName->text();
    TFrmZryRefZ candidates(m_db, this);
    SetBusy(true, TopPanel());
    // The guard runs on each way out: nothing found, candidate list cancelled, or levels reopened.
    // The add button is set after the busy state ends so that it reflects whether a material is
    // chosen.
    const auto enable = qScopeGuard([this] {
        SetBusy(false, TopPanel());
        UpdateAddButton();
    });
    candidates.Setup(nullptr, &keys, name);
    // When nothing was found, Setup has already shown the warning, so the empty list is not
    // opened. On cancel the levels stay as they were, because keys is a local copy.
    if (!candidates.HasCandidates() || candidates.ShowModalOver(this) != 1)
        return;
    const auto busy = BusyCursor();
    m_levels->SetSelKeys(keys);
    m_levels->Fill();
    ShowLevels(0);
}

// ------------------------------------------------------------------ 材料候補一覧

TFrmZryRefZ::TFrmZryRefZ(TDbZQ &db, QWidget *owner)
    : TRefForm(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmZryRefZ"));
    setWindowTitle(QStringLiteral("材料候補一覧"));
    auto *layout = new QVBoxLayout(this);
    LstFind = NewRefList(this, {QStringLiteral("大  系"), QStringLiteral("工事区分"),
                                QStringLiteral("工  種"), QStringLiteral("種  別"),
                                QStringLiteral("代価表"), QStringLiteral("材  料")});
    layout->addWidget(LstFind, 1);
    auto *buttons = new QHBoxLayout;
    BtnSelect = new QPushButton(QStringLiteral("選  択"), this);
    BtnSelect->setDefault(true);
    BtnSelect->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addStretch(1);
    buttons->addWidget(BtnSelect);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(LstFind, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnSelect->setEnabled(!LstFind->selectedItems().isEmpty()); });
    connect(LstFind, &QTreeWidget::itemDoubleClicked, this, [this] { BtnSelectClick(); });
    // The texts depend on which row is at the top of the view, so each scroll step has to check
    // them again.
    connect(LstFind->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { RefreshTexts(); });
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmZryRefZ::BtnSelectClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 440);
}

TFrmZryRefZ::~TFrmZryRefZ() = default;

// The material serves only as carrier of the name to look for. The keys are read here for levels 0
// and 1 and written in BtnSelectClick, so they must live until the dialog has closed.
void TFrmZryRefZ::Setup(const TVstTree *, TZryRefKeys *keys, const TZryObj &material)
{
    m_keys = keys;
    UseTreeIcon(kMaterialIcon);
    {
        const auto busy = BusyCursor();
        m_found = FindZryCandidates(m_db, material.Name, keys ? keys->at(0) : -1,
                                    keys ? keys->at(1) : -1);
        LstFind->clear();
        // One blank item is added per candidate, in the order of m_found. RefreshTexts and
        // BtnSelectClick use the row number as index into that vector, so sorting the list on its
        // own would pair rows with the wrong materials.
        for (size_t i = 0; i < m_found.size(); ++i)
            new QTreeWidgetItem(LstFind);
        // No row has the number -1, so this forces RefreshTexts to write the texts even when the
        // top row is again 0. The columns can be fitted only after that.
        m_top = -1;
        RefreshTexts();
        FitColumns(LstFind, kZryRefLevels);
    }
    // The warning waits until the block above has closed, so the message does not appear under the
    // busy cursor.
    if (m_found.empty())
        ShowWarning(kNotFound);
}

void TFrmZryRefZ::RefreshTexts()
{
    // The item under the viewport's point (1, 1) is the top visible row; an empty list has none
    // and counts as 0. Scrolling that leaves the same row on top ends at the comparison below,
    // since the loop rewrites the texts of the whole list.
    QTreeWidgetItem *first = LstFind->itemAt(QPoint(1, 1));
    const int top = first ? LstFind->indexOfTopLevelItem(first) : 0;
    if (top == m_top)
        return;
    m_top = top;
    for (int row = 0; row < int(m_found.size()); ++row) {
        const QStringList texts = CandidateTexts(m_found, row, top);
        QTreeWidgetItem *item = LstFind->topLevelItem(row);
        // Text c belongs in column c + 1 because column 0 stays blank.
        for (int c = 0; c < texts.size(); ++c)
            item->setText(c + 1, texts.at(c));
    }
    LstFind->setColumnWidth(0, 0);
}

void TFrmZryRefZ::BtnSelectClick()
{
    const QList<QTreeWidgetItem *> selected = LstFind->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = LstFind->indexOfTopLevelItem(selected.first());
    // The whole path of the candidate replaces the caller's keys, including the two that narrowed
    // the search.
    if (m_keys)
        *m_keys = m_found.at(size_t(row)).No;
    done(1);
}

// ------------------------------------------------------------------ 材料検索 by name or code

TFrmZryRefN::TFrmZryRefN(TDbZQ &db, QWidget *owner)
    : TRefForm(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmZryRefN"));
    setWindowTitle(QStringLiteral("材料検索"));
    auto *layout = new QVBoxLayout(this);
    m_top = new QWidget(this);
    auto *fields = new QGridLayout(m_top);
    fields->setContentsMargins(0, 0, 0, 0);
    rdoZryName = new QRadioButton(QStringLiteral("名称で検索"), m_top);
    rdoZryCode = new QRadioButton(QStringLiteral("コードで検索"), m_top);
    rdoZryName->setChecked(true);
    EdtZryName = new QLineEdit(m_top);
    EdtZryName->setMaxLength(96);
    EdtZryCode = new QLineEdit(m_top);
    EdtZryCode->setMaxLength(16);
    BtnZryFind = new QPushButton(QStringLiteral("検 索"), m_top);
    fields->addWidget(rdoZryName, 0, 0);
    fields->addWidget(EdtZryName, 0, 1);
    fields->addWidget(rdoZryCode, 1, 0);
    fields->addWidget(EdtZryCode, 1, 1);
    fields->addWidget(BtnZryFind, 0, 2, 2, 1);
    fields->setColumnStretch(1, 1);
    layout->addWidget(m_top);
    LstZryList = NewRefList(this, {QStringLiteral("コード"), QStringLiteral("名　称"),
                                   QStringLiteral("規　格"), QStringLiteral("単　位")});
    layout->addWidget(LstZryList, 1);
    auto *buttons = new QHBoxLayout;
    BtnSelect = new QPushButton(QStringLiteral("追　加"), this);
    BtnSelect->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addStretch(1);
    buttons->addWidget(BtnSelect);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // The name button was checked before its signal was connected, so the fields are matched to it
    // by hand here.
    rdoZryIDClick();
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing either one toggles the name button.
    connect(rdoZryName, &QRadioButton::toggled, this, [this] { rdoZryIDClick(); });
    connect(BtnZryFind, &QPushButton::clicked, this, &TFrmZryRefN::BtnZryFindClick);
    // Enter in a search field searches.
    connect(EdtZryName, &QLineEdit::returnPressed, this, &TFrmZryRefN::BtnZryFindClick);
    connect(EdtZryCode, &QLineEdit::returnPressed, this, &TFrmZryRefN::BtnZryFindClick);
    connect(LstZryList, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnSelect->setEnabled(!LstZryList->selectedItems().isEmpty()); });
    connect(LstZryList, &QTreeWidget::itemDoubleClicked, this, [this] { BtnSelectClick(); });
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmZryRefN::BtnSelectClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 460);
}

TFrmZryRefN::~TFrmZryRefN() = default;

void TFrmZryRefN::Setup(const TVstTree *, TZryObj *material)
{
    m_material = material;
    UseTreeIcon(kMaterialIcon);
    m_design = ReadZryRefDesign(m_db);
    m_results.clear();
    LstZryList->clear();
    // The condition is read from the fields and not from the material, so a caller who wants the
    // search to run at once must fill the matching field before calling Setup.
    const QLineEdit *field = rdoZryName->isChecked() ? EdtZryName : EdtZryCode;
    if (!field->text().trimmed().isEmpty()) {
        BtnZryFindClick();
        rdoZryIDClick();
    }
}

void TFrmZryRefN::rdoZryIDClick()
{
    EdtZryName->setEnabled(rdoZryName->isChecked());
    EdtZryCode->setEnabled(!rdoZryName->isChecked());
}

void TFrmZryRefN::BtnZryFindClick()
{
    // The old rows go before the condition is checked, so a search without a condition also leaves
    // an empty list and a disabled select button. The two containers are cleared together because
    // rows are matched to results by number.
    m_results.clear();
    LstZryList->clear();
    BtnSelect->setEnabled(false);
    const bool byName = rdoZryName->isChecked();
    const QString text = (byName ? EdtZryName : EdtZryCode)->text();
    if (text.trimmed().isEmpty()) {
        ShowWarning(kNoCondition);
        return;
    }
    {
        SetBusy(true, m_top);
        // Guards end in reverse order, so the cursor is restored first and the panel after it.
        // Then rdoZryIDClick leaves just the field of the chosen mode enabled, and the select
        // button follows the selection in the new list. All this is done before the warning below.
        const auto enable = qScopeGuard([this] {
            SetBusy(false, m_top);
            rdoZryIDClick();
            BtnSelect->setEnabled(!LstZryList->selectedItems().isEmpty());
        });
        const auto busy = BusyCursor();
        m_results = SearchZryByNameOrCode(m_db, m_design,
                                          byName ? TZryRefNMode::Name : TZryRefNMode::Code, text);
        for (const TZryRefObj &row : m_results)
            new QTreeWidgetItem(LstZryList,
                                {QString(), row.Code, row.ZairName, row.ZairKika, row.ZairTani});
        FitColumns(LstZryList, 4);
    }
    if (m_results.empty())
        ShowWarning(kNotFound);
}

void TFrmZryRefN::BtnSelectClick()
{
    const QList<QTreeWidgetItem *> selected = LstZryList->selectedItems();
    if (selected.isEmpty())
        return;
    if (m_material) {
        *m_material =
            ZryObjFromRef(m_results.at(size_t(LstZryList->indexOfTopLevelItem(selected.first()))));
        // Must follow the assignment above, which replaces the whole record and with it sets this
        // flag to 0.
        m_material->SekRenkeiFlag = 1; // the mark of this search
    }
    done(1);
}

void TFrmZryRefN::showEvent(QShowEvent *event)
{
    TRefForm::showEvent(event);
    EdtZryName->setFocus();
}

} // namespace zq
