/*
 * Builds the price search window and keeps its widgets in step with m_model, which does the
 * searching. A user action goes through a slot into Run, which disables the controls, calls the
 * model and then has ShowState refill the widgets from it. While ShowState works, m_filling stops
 * the signals of those widgets from starting another action. A single search panel with the result
 * list serves all pages and moves to the active one. Callers construct the window, call Setup and
 * then ShowModalOver; InstallZryRefR registers a function that does this for each request.
 */
#include "tablesheets/ui/FrmZryRefR.h"

#include "calcsheets/ZryRefService.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/CostCalcMode.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// The order must match the header labels in the constructor and the text list in ShowRows. The
// price comes last, so setting the column count to colPrice, which is 5, keeps columns 0 to 4 and
// drops just the price.
enum TListColumn { colHidden, colCode, colName, colKika, colTani, colPrice, colCount };

// Page images of the shared tree list: prices, machines and construction, miscellaneous costs.
constexpr int kPageImages[kZryRefPageCount] = {61, 61, 61, 57, 61, 57, 61, 73};
constexpr int kWindowImage = 55;
// The widths of the fixed columns; the name takes the rest.
constexpr std::pair<int, int> kColumnWidths[] = {
    {colCode, 96}, {colKika, 192}, {colTani, 64}, {colPrice, 95}};

QIcon TreeImage(int index)
{
    return ResImages(TResImageList::ImgTree16).value(index);
}

} // namespace

// The tabs are added and the name button is checked before their signals are connected, so
// building the window starts no model call.
TFrmZryRefR::TFrmZryRefR(TMyDb &db, const QString &workNo, QWidget *owner)
    : TFormEx(owner)
    , m_model(db, workNo)
{
    setObjectName(QStringLiteral("FrmZryRefR"));
    setWindowTitle(QStringLiteral("単価検索"));
    setWindowIcon(TreeImage(kWindowImage));
    setMinimumSize(680, 400);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    for (int page = 0; page < kZryRefPageCount; ++page) {
        // Each page starts with an empty layout, which MoveSearchPanel needs to take in the shared
        // panel.
        auto *sheet = new QWidget;
        new QVBoxLayout(sheet);
        PageControl->addTab(sheet, TreeImage(kPageImages[page]), ZryRefPage(page).Caption);
    }
    layout->addWidget(PageControl, 1);

    // Created without a parent; MoveSearchPanel at the end of the constructor puts it into the
    // current page.
    m_searchPanel = new QWidget;
    auto *search = new QVBoxLayout(m_searchPanel);
    search->setContentsMargins(0, 0, 0, 0);
    BuildTopPanel();
    search->addWidget(PnlTop);
    LstZryList = new QTreeWidget;
    LstZryList->setObjectName(QStringLiteral("LstZryList"));
    LstZryList->setRootIsDecorated(false);
    LstZryList->setUniformRowHeights(true);
    LstZryList->setAllColumnsShowFocus(true);
    LstZryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstZryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grid lines; a styled item needs its selection colours named.
    LstZryList->setStyleSheet(
        QStringLiteral("QTreeView::item { border: 1px solid #d8d8d8; }"
                       "QTreeView::item:selected { background: palette(highlight); color: "
                       "palette(highlighted-text); }"));
    LstZryList->setHeaderLabels({QString(), QStringLiteral("コード"), QStringLiteral("名　称"),
                                 QStringLiteral("規　格"), QStringLiteral("単　位"),
                                 QStringLiteral("単　価")});
    LstZryList->setColumnHidden(colHidden, true);
    QHeaderView *header = LstZryList->header();
    // The name column takes the spare width, so the last column must not stretch as well.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(colName, QHeaderView::Stretch);
    for (const auto &[column, width] : kColumnWidths)
        LstZryList->setColumnWidth(column, width);
    LstZryList->headerItem()->setTextAlignment(colPrice, Qt::AlignRight | Qt::AlignVCenter);
    search->addWidget(LstZryList, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnSelect = new QPushButton(ControlsIcon(QStringLiteral("insert")), QStringLiteral("追　加"));
    BtnSelect->setObjectName(QStringLiteral("BtnSelect"));
    BtnSelect->setEnabled(false);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnSelect, BtnCancel}) {
        // An auto-default button becomes the default when it has the focus, and Enter would then
        // no longer reach BtnZryFind.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(BtnZryFind, &QPushButton::clicked, this, &TFrmZryRefR::BtnZryFindClick);
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmZryRefR::BtnSelectClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LstZryList, &QTreeWidget::itemSelectionChanged, this, &TFrmZryRefR::LstZryListClick);
    connect(LstZryList, &QTreeWidget::itemDoubleClicked, this, &TFrmZryRefR::BtnSelectClick);
    // A change of mode toggles two buttons, one off and one on; only the one going on passes the
    // change to the model.
    for (QRadioButton *r : {rdoZryName, rdoZryCode, rdoZryBunrui})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_filling)
                rdoZryIDClick();
        });
    // ShowState also changes the page from code; m_filling tells that apart from a click on a tab.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (!m_filling)
            PageControlChange();
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so these
    // boxes and the date box need no check of m_filling.
    for (int box = 0; box < kZryRefBoxCount; ++box)
        connect(CmbZryBunrui[size_t(box)], &QComboBox::activated, this,
                [this, box] { CmbZryBunrui0Change(box); });
    connect(CmbStQtYMD, &QComboBox::activated, this, &TFrmZryRefR::CmbStQtYMDChange);
    // The model takes over each edit at once, so Find needs no text from the window and ShowState
    // can write the texts back without losing input.
    connect(EdtZryName, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_filling)
            m_model.NameText = text;
    });
    connect(EdtZryCode, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_filling)
            m_model.CodeText = text;
    });
    MoveSearchPanel();
}

TFrmZryRefR::~TFrmZryRefR() = default;

// Must run before the constructor connects signals, because the connections need the widgets
// created here.
void TFrmZryRefR::BuildTopPanel()
{
    PnlTop = new QWidget;
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    // A disabled control does not handle a mouse press, so Qt passes it on to the parent panel,
    // where eventFilter can see it.
    PnlTop->installEventFilter(this);
    auto *grid = new QGridLayout(PnlTop);
    grid->setContentsMargins(4, 4, 4, 4);

    PnlDate = new QWidget;
    PnlDate->setObjectName(QStringLiteral("PnlDate"));
    auto *date = new QHBoxLayout(PnlDate);
    date->setContentsMargins(0, 0, 0, 0);
    date->addWidget(new QLabel(QStringLiteral("適用年月日")));
    CmbStQtYMD = new QComboBox;
    CmbStQtYMD->setObjectName(QStringLiteral("CmbStQtYMD"));
    CmbStQtYMD->setMinimumContentsLength(10);
    date->addWidget(CmbStQtYMD);
    date->addStretch(1);
    grid->addWidget(PnlDate, 0, 0, 1, 3);

    rdoZryName = new QRadioButton(QStringLiteral("名称や規格で検索"));
    rdoZryName->setObjectName(QStringLiteral("rdoZryName"));
    rdoZryName->setToolTip(QStringLiteral("スペース区切りで３つまで検索ワードを入力できます。"));
    rdoZryName->setChecked(true);
    rdoZryCode = new QRadioButton(QStringLiteral("コードで検索"));
    rdoZryCode->setObjectName(QStringLiteral("rdoZryCode"));
    rdoZryBunrui = new QRadioButton(QStringLiteral("分類で検索"));
    rdoZryBunrui->setObjectName(QStringLiteral("rdoZryBunrui"));
    EdtZryName = new QLineEdit;
    EdtZryName->setObjectName(QStringLiteral("EdtZryName"));
    EdtZryName->setToolTip(rdoZryName->toolTip());
    EdtZryCode = new QLineEdit;
    EdtZryCode->setObjectName(QStringLiteral("EdtZryCode"));
    grid->addWidget(rdoZryName, 1, 0);
    grid->addWidget(EdtZryName, 1, 1, 1, 2);
    grid->addWidget(rdoZryCode, 2, 0);
    grid->addWidget(EdtZryCode, 2, 1, 1, 2);
    grid->addWidget(rdoZryBunrui, 3, 0);
    // Two boxes share a grid row: box 0 goes to row 3, column 1, box 1 to row 3, column 2, and an
    // index of 2 starts row 4.
    for (int box = 0; box < kZryRefBoxCount; ++box) {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("CmbZryBunrui%1").arg(box));
        combo->setMinimumContentsLength(12);
        // The width follows the minimum length set above, so long entries do not widen the boxes.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        CmbZryBunrui[size_t(box)] = combo;
        grid->addWidget(combo, 3 + box / 2, 1 + box % 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    BtnZryFind = new QPushButton(ControlsIcon(QStringLiteral("find")), QStringLiteral("検 索"));
    BtnZryFind->setObjectName(QStringLiteral("BtnZryFind"));
    // Enter in a text field starts the search.
    BtnZryFind->setDefault(true);
    BtnZryFind->setMinimumWidth(96);
    grid->addWidget(BtnZryFind, 1, 3, 2, 1);
}

// ---------------------------------------------------------------- set-up and show

void TFrmZryRefR::Setup(TZryObj *zryObj, bool startOnConstructionPage, const TVstTree *treeItem,
                        const TVstNode *treeNode, TFTankaSearch *searchCond)
{
    TZryRefArgs args{zryObj,     startOnConstructionPage, treeItem, treeNode,
                     searchCond, CostCalcMode()};
    // Each step is a run of its own: an EZQError in one is reported and the next still starts, and
    // the widgets follow the model after every step.
    Run([&] { m_model.Setup(args); });
    Run([&] { m_model.LoadLevels(); });
    // Done before Start, so that the column check in ShowRows already sees the reduced count when
    // the first search fills the list.
    if (!m_model.ShowsPrices())
        LstZryList->setColumnCount(colPrice);
    Run([&] { m_model.Start(); });
}

int TFrmZryRefR::ShowModalOver(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmZryRefR::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    FocusFirst();
}

// Tries the name field, the code field, and then the boxes from last to first, so the last enabled
// box with a selection wins. If boxes 0 and 1 are enabled and selected and the later ones are
// empty, box 1 gets the focus. The find button is the last resort.
void TFrmZryRefR::FocusFirst()
{
    if (EdtZryName->isEnabled())
        return EdtZryName->setFocus();
    if (EdtZryCode->isEnabled())
        return EdtZryCode->setFocus();
    for (int box = kZryRefBoxCount - 1; box >= 0; --box) {
        QComboBox *combo = CmbZryBunrui[size_t(box)];
        if (combo->isEnabled() && combo->currentIndex() >= 0)
            return combo->setFocus();
    }
    BtnZryFind->setFocus();
}

// QDialog sends accepting, rejecting and closing through done, so the placement is saved on each
// of these ways out, while the window is still open.
void TFrmZryRefR::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

// ---------------------------------------------------------------- the model's state

void TFrmZryRefR::Run(const std::function<void()> &job)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget *w : {static_cast<QWidget *>(BtnZryFind), static_cast<QWidget *>(BtnSelect),
                       static_cast<QWidget *>(BtnCancel), PnlTop})
        w->setEnabled(false);
    EnableCloseCommand(false);
    // The guard gives the controls back even when the job throws something other than EZQError,
    // which is not caught here. ShowState comes last and shows what the model holds, after success
    // and failure alike.
    const auto restore = qScopeGuard([this] {
        for (QWidget *w :
             {static_cast<QWidget *>(BtnZryFind), static_cast<QWidget *>(BtnCancel), PnlTop})
            w->setEnabled(true);
        EnableCloseCommand(true);
        QGuiApplication::restoreOverrideCursor();
        ShowState();
    });
    try {
        job();
    } catch (const EZQError &e) {
        // The error ends here: callers of Run get no sign of it and carry on.
        ShowError(e.Message());
    }
}

// Copies the model's state into the widgets, so a change the model did not accept is also undone
// on the screen. Without m_filling the signals caused here would start Run again from inside
// ShowState.
void TFrmZryRefR::ShowState()
{
    m_filling = true;
    // Resets the flag on every way out; if it stayed set, typed text and changes of mode or page
    // would be ignored.
    const auto done = qScopeGuard([this] { m_filling = false; });
    PnlDate->setVisible(m_model.DatePanelVisible());
    CmbStQtYMD->clear();
    CmbStQtYMD->addItems(m_model.DateTexts());
    CmbStQtYMD->setCurrentIndex(m_model.DateIndex());
    const TZryRefMode mode = m_model.Mode();
    rdoZryName->setChecked(mode == TZryRefMode::Name);
    rdoZryCode->setChecked(mode == TZryRefMode::Code);
    rdoZryBunrui->setChecked(mode == TZryRefMode::Bunrui);
    EdtZryName->setEnabled(m_model.NameEnabled());
    EdtZryCode->setEnabled(m_model.CodeEnabled());
    // setText moves the cursor to the end, so a text that already agrees is left alone.
    if (EdtZryName->text() != m_model.NameText)
        EdtZryName->setText(m_model.NameText);
    if (EdtZryCode->text() != m_model.CodeText)
        EdtZryCode->setText(m_model.CodeText);
    for (int box = 0; box < kZryRefBoxCount; ++box) {
        const TBunruiBox &state = m_model.Box(box);
        QComboBox *combo = CmbZryBunrui[size_t(box)];
        // The entries are rebuilt before the index is set, because an index has a meaning only for
        // its own list; -1 leaves the box without a selection.
        combo->clear();
        for (const TBunruiEntry &entry : state.Entries)
            combo->addItem(entry.Name, entry.No);
        combo->setCurrentIndex(state.Selected);
        combo->setEnabled(state.Enabled);
    }
    // The signal this may cause is ignored while m_filling is set, so the panel has to be moved by
    // the call that follows.
    PageControl->setCurrentIndex(m_model.Page());
    MoveSearchPanel();
    ShowRows();
}

// Rebuilds the list only when the model's result version differs from the one shown. The items
// keep the order of Rows(), and BtnSelectClick passes an item's position to Choose, so the list
// must not be sorted on its own.
void TFrmZryRefR::ShowRows()
{
    if (m_shownResults == m_model.ResultsVersion())
        return; // the same results: the selection stays
    m_shownResults = m_model.ResultsVersion();
    const std::vector<TZryRefRow> &rows = m_model.Rows();
    // The old items are deleted here; the new ones belong to the tree once addTopLevelItems has
    // taken them.
    LstZryList->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (const TZryRefRow &row : rows) {
        auto *item = new QTreeWidgetItem(
            QStringList{QString(), row.Code, row.Name, row.Kika, row.Tani, row.Price});
        item->setTextAlignment(colPrice, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    LstZryList->addTopLevelItems(items);
    // Wider where a larger font needs it, so that no code, unit or price is cut.
    const QFontMetrics metrics = LstZryList->fontMetrics();
    // The widest text plus 16 pixels counts, but never less than the fixed width. In the code
    // column a text of 100 pixels gives 116, while one of 70 needs 86 and leaves the width at 96.
    for (const auto &[column, width] : kColumnWidths) {
        // The colKika column keeps its fixed width. When Setup has dropped the price, columnCount
        // is 5 and colPrice, also 5, is skipped.
        if (column == colKika || column >= LstZryList->columnCount())
            continue;
        int needed = width;
        for (const QTreeWidgetItem *item : std::as_const(items))
            needed = std::max(needed, metrics.horizontalAdvance(item->text(column)) + 16);
        LstZryList->setColumnWidth(column, needed);
    }
    // The new list has no selection yet.
    BtnSelect->setEnabled(false);
}

// A widget has one parent, so adding the panel to the current page's layout takes it off the
// previous page. Nothing is done when it is already there.
void TFrmZryRefR::MoveSearchPanel()
{
    QWidget *sheet = PageControl->currentWidget();
    if (!sheet || m_searchPanel->parentWidget() == sheet)
        return;
    sheet->layout()->addWidget(m_searchPanel);
    // A change of parent hides a widget, so it has to be shown again.
    m_searchPanel->show();
}

// ---------------------------------------------------------------- the user's actions

void TFrmZryRefR::BtnZryFindClick()
{
    Run([this] { m_model.Find(); });
}

void TFrmZryRefR::LstZryListClick()
{
    // The current item may be one that is not selected, so both conditions are needed.
    BtnSelect->setEnabled(LstZryList->currentItem() && LstZryList->currentItem()->isSelected());
}

// Serves the button and a double-click on a row, hence its own check of the selection. When Choose
// returns false the window stays open; otherwise it closes with 1, which InstallZryRefR reads as a
// choice.
void TFrmZryRefR::BtnSelectClick()
{
    QTreeWidgetItem *item = LstZryList->currentItem();
    if (!item || !item->isSelected())
        return;
    if (m_model.Choose(LstZryList->indexOfTopLevelItem(item)))
        done(1);
}

void TFrmZryRefR::rdoZryIDClick()
{
    // Name is the fallback when neither of the other two buttons is checked.
    const TZryRefMode mode = rdoZryCode->isChecked()     ? TZryRefMode::Code
                             : rdoZryBunrui->isChecked() ? TZryRefMode::Bunrui
                                                         : TZryRefMode::Name;
    Run([this, mode] { m_model.SetMode(mode); });
}

void TFrmZryRefR::PageControlChange()
{
    const int page = PageControl->currentIndex();
    Run([this, page] { m_model.SetPage(page); });
}

void TFrmZryRefR::CmbZryBunrui0Change(int box)
{
    const int index = CmbZryBunrui[size_t(box)]->currentIndex();
    Run([this, box, index] { m_model.SelectBox(box, index); });
    // Run disables the panel, which takes the focus from the box, so it is given back afterwards.
    CmbZryBunrui[size_t(box)]->setFocus();
}

void TFrmZryRefR::CmbStQtYMDChange()
{
    const int index = CmbStQtYMD->currentIndex();
    Run([this, index] { m_model.SelectDate(index); });
}

// Lets a click on a disabled field switch to the search mode it belongs to. The fields are direct
// children of PnlTop, so their geometry uses the same coordinates as pos.
void TFrmZryRefR::PnlTopClick(const QPoint &pos)
{
    const auto inside = [&pos](const QWidget *w) { return w->geometry().contains(pos); };
    if (inside(EdtZryName)) {
        // setChecked runs the whole mode change through rdoZryIDClick before it returns, so the
        // field's enabled state is up to date when the focus is set.
        if (!rdoZryName->isChecked())
            rdoZryName->setChecked(true);
        EdtZryName->setFocus();
    } else if (inside(EdtZryCode)) {
        if (!rdoZryCode->isChecked())
            rdoZryCode->setChecked(true);
        EdtZryCode->setFocus();
    } else if (std::any_of(CmbZryBunrui.begin(), CmbZryBunrui.end(), inside)) {
        if (!rdoZryBunrui->isChecked())
            rdoZryBunrui->setChecked(true);
        // The first box can still be disabled after the mode change; the focus is then not moved.
        if (CmbZryBunrui[0]->isEnabled())
            CmbZryBunrui[0]->setFocus();
    }
}

bool TFrmZryRefR::eventFilter(QObject *watched, QEvent *event)
{
    // A press that arrives while Run has the panel disabled must not start another action.
    if (watched == PnlTop && event->type() == QEvent::MouseButtonPress && PnlTop->isEnabled())
        PnlTopClick(static_cast<QMouseEvent *>(event)->position().toPoint());
    // The press is passed on as usual; the filter reacts to it without consuming it.
    return TFormEx::eventFilter(watched, event);
}

// Each request gets a window of its own that lives for the call. request.Db must not be null, as
// it is dereferenced at once. PriceYmd is filled in after a cancel too, so the caller must look at
// Chosen to know whether a row was taken.
void InstallZryRefR()
{
    calcsheets::SetZryRefOpener([](const calcsheets::TZryRefRequest &request) {
        TFrmZryRefR dialog(*request.Db, request.Db->WorkId(), request.Owner);
        dialog.Setup(request.ZryObj, request.StartOnConstructionPage, request.TreeItem,
                     request.TreeNode, request.SearchCond);
        calcsheets::TZryRefResult result;
        result.Chosen = dialog.ShowModalOver(request.Owner) == 1;
        result.PriceYmd = dialog.PriceYmd();
        return result;
    });
}

} // namespace zq
