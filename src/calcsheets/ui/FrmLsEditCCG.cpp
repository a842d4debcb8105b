// The general-table settings dialog.
#include "FrmLsEditCCG.h"

#include "SettingsRows.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/StringGridEx.h"
#include "database/FieldSize.h"
#include "database/TableDefs.h"
#include "formula/Marume.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQTypes.h"
#include "foundation/ui/InputState.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zq::calcsheets {

namespace {

constexpr int kLabelWidth = 6; // in full-width characters

// The item grid's columns (caption row and item rows).
enum : int { icNo, icType, icName, icRound, icCalc, icSFlag, icVName };

// Both limits are switched on here, so the spin buttons work between low and high. The width
// leaves room for five digits plus 40 pixels for the buttons. The control has no parent yet; the
// caller must put it into a parented layout or widget, which then owns it.
TEditUpDown *Counter(int low, int high)
{
    auto *edit = new TEditUpDown;
    edit->SetMin(low);
    edit->SetMax(high);
    edit->SetMinEnabled(true);
    edit->SetMaxEnabled(true);
    edit->SetFormat(QStringLiteral("0"));
    edit->SetAlignment(Qt::AlignRight);
    edit->SetLayout(tlCenter);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
    edit->setMinimumHeight(edit->fontMetrics().height() + 10);
    return edit;
}

// "（３～２４）": a range in full-width digits.
QString RangeText(int low, int high)
{
    return LCMapStr(QStringLiteral("(%1～%2)").arg(low).arg(high), kMapFullWidth);
}

// Text that is empty or not a number comes back as 0, because toInt reports failure that way.
// ReadControls and EdtColCountExit pass the count through a clamp, so such an entry ends as a
// permitted count.
int Number(const TEditUpDown *edit)
{
    return edit->Text().trimmed().toInt();
}

// The order in which the rounding combos offer the kinds, with 0 (なし) last. The code is kept as
// item data, so the order may change without affecting stored settings. LoadControls appends a
// kind that is not listed here.
const QList<int> kRoundKinds = {1, 2, 3, 0};

} // namespace

// Builds the controls but leaves them without sheet data. Setup must run before the dialog is
// shown, since captions, visibility and values come from the model it fills.
TFrmLsEditCCG::TFrmLsEditCCG(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_model(db)
{
    setObjectName(QStringLiteral("FrmLsEditCCG"));
    BuildControls();
}

TFrmLsEditCCG::~TFrmLsEditCCG() = default;

void TFrmLsEditCCG::BuildControls()
{
    auto *top = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    TabSheetLayout = BuildLayoutPage();
    TabSheetInfo = BuildInfoPage();
    Tabs->addTab(TabSheetLayout, QStringLiteral("様式設定"));
    Tabs->addTab(TabSheetInfo, QStringLiteral("情報"));
    top->addWidget(Tabs, 1);

    auto *buttons = new QHBoxLayout;
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("ＯＫ"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    // Buttons in a QDialog are auto-default unless told otherwise and would then answer Enter
    // pressed in a field. keyPressEvent uses that key to step to the next field, so auto-default
    // is turned off.
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);

    // Delays the rebuild of the item rows while the count is stepped with the arrows. Each click
    // restarts the 600 ms, so going quickly from 5 to 9 causes one rebuild for 9 and not four.
    // Leaving the field applies the count at once and stops the timer.
    EdtColCountTimer = new QTimer(this);
    EdtColCountTimer->setSingleShot(true);
    EdtColCountTimer->setInterval(600);
    connect(EdtColCountTimer, &QTimer::timeout, this, &TFrmLsEditCCG::EdtColCountExit);
    // OK is not tied to accept: BtnOKClick closes the dialog itself, and keeps it open when the
    // name is missing or storing does not succeed. Cancel rejects directly, without reading the
    // controls.
    connect(BtnOK, &QPushButton::clicked, this, &TFrmLsEditCCG::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TFrmLsEditCCG::BuildInfoPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    PnlTitle = new QGroupBox(QStringLiteral("帳票"), page);
    {
        auto *l = new QVBoxLayout(PnlTitle);
        TypeName = new QLineEdit;
        TypeName->setReadOnly(true);
        l->addWidget(SettingsRow(PnlTitle, QStringLiteral("帳票種類"), TypeName, kLabelWidth));
        CalcName = new QLineEdit;
        CalcName->setMaxLength(40);
        l->addWidget(SettingsRow(PnlTitle, QStringLiteral("帳票名称"), CalcName, kLabelWidth));
        CalcNameFlag = new QCheckBox(QStringLiteral("帳票名称を変更する"));
        l->addWidget(SettingsRow(PnlTitle, QString(), CalcNameFlag, kLabelWidth));
    }
    layout->addWidget(PnlTitle);
    PnlHeader = new QGroupBox(QStringLiteral("ヘッダー"), page);
    {
        auto *l = new QVBoxLayout(PnlHeader);
        // Button ids are the header style codes 0 and 1, which ReadControls takes over with
        // checkedId. The second caption is a placeholder that LoadControls replaces with the text
        // from the model's layout.
        HStyles = new QButtonGroup(this);
        l->addWidget(SettingsRow(
            PnlHeader, QStringLiteral("ヘッダー形式"),
            SettingsRadios(nullptr, HStyles,
                           {QStringLiteral("規定帳票名称"), QStringLiteral("＄＄＄＄＄")}, {0, 1}),
            kLabelWidth));
        // Stays hidden. HStyleChange copies the chosen style's caption into it.
        EdtHStyle = new QLineEdit(PnlHeader);
        EdtHStyle->setReadOnly(true);
        EdtHStyle->hide();
        EdtListName = new QLineEdit;
        // The name is kept in LISTNAME: a longer one would be cut unseen once saved.
        LimitEditBytes(EdtListName, FieldSize(TableDefSL(), "LISTNAME"), QStringLiteral("名称"));
        PnlListName = SettingsRow(PnlHeader, QStringLiteral("名　　称"), EdtListName, kLabelWidth);
        l->addWidget(PnlListName);
        EdtSaibName = new QLineEdit;
        EdtSaibName->setMaxLength(40);
        PnlSaibName = SettingsRow(PnlHeader, QStringLiteral("細　　別"), EdtSaibName, kLabelWidth);
        l->addWidget(PnlSaibName);
        EdtKikaName = new QPlainTextEdit;
        // Tab would otherwise be typed into the memo as a character. Enter still starts a new line
        // there, since keyPressEvent leaves this field out of its stepping.
        EdtKikaName->setTabChangesFocus(true);
        EdtKikaName->setFixedHeight(EdtKikaName->fontMetrics().lineSpacing() * 3 + 12);
        PnlKikaName = SettingsRow(PnlHeader, QStringLiteral("規　　格"), EdtKikaName, kLabelWidth);
        l->addWidget(PnlKikaName);
    }
    layout->addWidget(PnlHeader);
    CmbPrnGuide = new QComboBox;
    // The item data, not the position, is the stored value: -1 follows the environment setting, 1
    // prints and 0 does not. LoadControls searches by data and ReadControls reads it back, so
    // entries can be reordered freely.
    CmbPrnGuide->addItem(QStringLiteral("環境設定に従う"), -1);
    CmbPrnGuide->addItem(QStringLiteral("出力する"), 1);
    CmbPrnGuide->addItem(QStringLiteral("出力しない"), 0);
    PnlPrnGuide = new QGroupBox(QStringLiteral("印刷"), page);
    {
        auto *l = new QVBoxLayout(PnlPrnGuide);
        auto *row = new QWidget;
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        CmbPrnGuide->setParent(row);
        r->addWidget(CmbPrnGuide);
        r->addStretch(1);
        l->addWidget(SettingsRow(PnlPrnGuide, QStringLiteral("ガイド出力"), row, kLabelWidth));
    }
    layout->addWidget(PnlPrnGuide);
    layout->addStretch(1);

    // toggled also fires when the box is set from code, while idClicked answers user clicks. That
    // is why LoadControls calls HStyleChange itself after choosing the style.
    connect(CalcNameFlag, &QCheckBox::toggled, this, [this] { UpdateInputStates(); });
    connect(HStyles, &QButtonGroup::idClicked, this, [this] { HStyleChange(); });
    return page;
}

QWidget *TFrmLsEditCCG::BuildLayoutPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    PnlPage = new QWidget(page);
    {
        auto *l = new QGridLayout(PnlPage);
        l->setContentsMargins(0, 0, 0, 0);
        // The ids given to these groups carry meaning: paper 1 is A3, orientation 1 is portrait,
        // and a header line id is the number of lines itself. Portrait is listed first although
        // its id is 1, so positions and ids must not be mixed up.
        Papers = new QButtonGroup(this);
        Orientations = new QButtonGroup(this);
        HdLines = new QButtonGroup(this);
        l->addWidget(new QLabel(QStringLiteral("用紙サイズ")), 0, 0);
        l->addWidget(SettingsRadios(PnlPage, Papers,
                                    {QStringLiteral("Ａ４"), QStringLiteral("Ａ３")}, {0, 1}),
                     0, 1);
        l->addWidget(new QLabel(QStringLiteral("用紙方向")), 0, 2);
        l->addWidget(SettingsRadios(PnlPage, Orientations,
                                    {QStringLiteral("縦"), QStringLiteral("横")}, {1, 0}),
                     0, 3);
        l->addWidget(new QLabel(QStringLiteral("ヘッダー行数")), 0, 4);
        l->addWidget(
            SettingsRadios(PnlPage, HdLines,
                           {QStringLiteral("１行"), QStringLiteral("２行"), QStringLiteral("３行")},
                           {1, 2, 3}),
            0, 5);
        // Puts the caption in column col and the edit with its range text in col + 1. The limits
        // here are just for the text shown; the edit got its own from Counter, so a changed range
        // has to be changed in both calls.
        const auto counter = [&](int row, int col, const QString &caption, TEditUpDown *edit,
                                 int low, int high) {
            l->addWidget(new QLabel(caption), row, col);
            auto *box = new QWidget(PnlPage);
            auto *b = new QHBoxLayout(box);
            b->setContentsMargins(0, 0, 0, 0);
            edit->setParent(box);
            b->addWidget(edit);
            b->addWidget(new QLabel(RangeText(low, high), box));
            b->addStretch(1);
            l->addWidget(box, row, col + 1);
        };
        EdtColCount = Counter(KomkMin, KomkMax);
        EdtRowCount = Counter(15, 90);
        EdtPaperZoom = Counter(50, 100);
        counter(1, 0, QStringLiteral("項目数"), EdtColCount, KomkMin, KomkMax);
        counter(1, 2, QStringLiteral("行数／頁"), EdtRowCount, 15, 90);
        counter(2, 0, QStringLiteral("倍率(％)"), EdtPaperZoom, 50, 100);
        ChkPrnGouk = new QCheckBox(QStringLiteral("小計・合計行を印刷する"), PnlPage);
        l->addWidget(ChkPrnGouk, 2, 2, 1, 3);
        l->setColumnStretch(6, 1);
    }
    layout->addWidget(PnlPage);

    GrpBoxListStyle = new QGroupBox(QStringLiteral("項目設定"), page);
    {
        auto *l = new QVBoxLayout(GrpBoxListStyle);
        // A single row that serves as an index of the items. Column 0 is the fixed caption, so
        // item n sits in column n + 1. EdtColCountExit sets the real column count and letters once
        // a sheet is loaded.
        grdKomkGrid = new TStringGridEx(GrpBoxListStyle);
        grdKomkGrid->SetRowCount(1);
        grdKomkGrid->SetFixedRows(0);
        grdKomkGrid->SetColCount(KomkMin + 1);
        grdKomkGrid->SetFixedCols(1);
        grdKomkGrid->SetScrollBars(TScrollStyle::ssNone);
        grdKomkGrid->SetDefaultRowHeight(grdKomkGrid->fontMetrics().height() + 8);
        grdKomkGrid->setFixedHeight(grdKomkGrid->fontMetrics().height() + 14);
        grdKomkGrid->SetCells(0, 0, QStringLiteral("項番"));
        l->addWidget(grdKomkGrid);

        PnlScrLSField = new QScrollArea(GrpBoxListStyle);
        PnlScrLSField->setWidgetResizable(true);
        PnlScrLSField->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto *rows = new QWidget;
        auto *grid = new QGridLayout(rows);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setVerticalSpacing(2);
        const QStringList captions = {QStringLiteral("項番"),     QStringLiteral("項目種別"),
                                      QStringLiteral("項目名称"), QStringLiteral("丸め設定"),
                                      QStringLiteral("計算式"),   QStringLiteral("集計区分"),
                                      QStringLiteral("変　数")};
        // Captions are stored in the order of the ic column codes, because PrepareItems hides some
        // of them by indexing ItemCaptions with those codes.
        for (int c = 0; c < captions.size(); ++c) {
            auto *caption = new QLabel(captions.at(c), rows);
            caption->setAlignment(Qt::AlignCenter);
            caption->setFrameShape(QFrame::Panel);
            caption->setFrameShadow(QFrame::Raised);
            grid->addWidget(caption, 0, c);
            ItemCaptions.push_back(caption);
        }
        // Rows for the largest possible count are created once. Changing the count later shows or
        // hides them, which keeps the entries of hidden items in their controls if the count is
        // lowered and raised again.
        for (int n = 0; n < KomkMax; ++n)
            BuildItemRow(rows, n);
        // Captions use row 0 and items rows 1 to KomkMax. The stretch goes to the empty row after
        // them, so spare height collects at the bottom instead of spreading the items apart.
        grid->setRowStretch(KomkMax + 1, 1);
        grid->setColumnStretch(icName, 2);
        grid->setColumnStretch(icCalc, 3);
        grid->setColumnStretch(icVName, 1);
        PnlScrLSField->setWidget(rows);
        l->addWidget(PnlScrLSField, 1);
    }
    layout->addWidget(GrpBoxListStyle, 1);

    PnlLabel = new QGroupBox(QStringLiteral("見出し"), page);
    {
        auto *l = new QVBoxLayout(PnlLabel);
        grdLablGrid = new TDesignGrid(PnlLabel);
        grdLablGrid->setObjectName(QStringLiteral("grdLablGrid"));
        grdLablGrid->SetDesignMode(false);
        grdLablGrid->SetViewModeRowsNo(noIsNone);
        // Multiple selection is needed to mark the cells to be merged. Automatic row insertion is
        // removed because the number of rows must follow the header line setting, and sizing is
        // removed because LayOutLabelColumns and ShowLabels set the sizes.
        TSheet *s = grdLablGrid->Sheet();
        s->Options = TSheetOptions(
            (s->Options | tsMultiSelect) &
            ~(tsAutoRowsInsert | tsColsSelect | tsRowsSelect | tsColsSizing | tsRowsSizing));
        grdLablGrid->SetColCount(KomkMin);
        grdLablGrid->SetRowCount(1);
        grdLablGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grdLablGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The caption row and three lines of 16 points.
        grdLablGrid->setFixedHeight(PointToPixel(false, 16) * HeadLinesMax + 22 +
                                    2 * grdLablGrid->frameWidth());
        l->addWidget(grdLablGrid);
        auto *b = new QHBoxLayout;
        BtnCpyLabl = new QPushButton(ControlsIcon(QStringLiteral("copy")),
                                     QStringLiteral("項目名称"), PnlLabel);
        BtnCellMerge = new QPushButton(ControlsIcon(QStringLiteral("link")),
                                       QStringLiteral("セル連結"), PnlLabel);
        for (QPushButton *button : {BtnCpyLabl, BtnCellMerge})
            button->setAutoDefault(false);
        b->addWidget(BtnCpyLabl);
        b->addWidget(BtnCellMerge);
        b->addStretch(1);
        l->addLayout(b);
    }
    layout->addWidget(PnlLabel);

    // These react to clicks and not to buttons checked from code. Loading a stored sheet therefore
    // does not run rdoPaperClick, which would replace the row count with the standard one for the
    // paper.
    connect(Papers, &QButtonGroup::idClicked, this, [this] { rdoPaperClick(); });
    connect(Orientations, &QButtonGroup::idClicked, this, [this] { rdoPaperClick(); });
    connect(HdLines, &QButtonGroup::idClicked, this, &TFrmLsEditCCG::rdoHdLineClick);
    connect(EdtColCount, &TEditUpDown::OnExit, this, &TFrmLsEditCCG::EdtColCountExit);
    connect(EdtColCount, &TEditUpDown::OnUpDnClick, this, [this] { EdtColCountTimer->start(); });
    for (TEditUpDown *e : {EdtRowCount, EdtPaperZoom})
        connect(e, &TEditUpDown::OnExit, e, [e] { e->ApplyText(); });
    // Clicking a letter jumps to that item's row. Column 0 gives item -1 and is ignored. In
    // rounding mode the target is the rounding combo, and nothing gets the focus when the item has
    // none visible. m_followingFocus separates real clicks from the column change made by the
    // focus handler below.
    connect(grdKomkGrid, &TStringGridEx::OnClick, this, [this] {
        if (m_followingFocus)
            return;
        const int item = grdKomkGrid->Col() - 1;
        if (item < 0 || item >= KomkMax)
            return;
        const TKomkRow &k = Komk[size_t(item)];
        QWidget *target = k.EdtKomkName;
        if (m_model.Rounding())
            target = k.CmbKomkRdTyp->isVisible() ? k.CmbKomkRdTyp : nullptr;
        if (target) {
            PnlScrLSField->ensureWidgetVisible(target);
            target->setFocus();
        }
    });
    connect(BtnCpyLabl, &QPushButton::clicked, this, &TFrmLsEditCCG::BtnCpyLablClick);
    connect(BtnCellMerge, &QPushButton::clicked, this, &TFrmLsEditCCG::BtnCellMergeClick);
    connect(grdLablGrid, &TDesignGrid::OnSelectionChange, this, [this] { UpdateMergeButton(); });
    // Entering an item's row selects its column in the item grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // now is null when no widget has the focus, which ends the search at once. isAncestorOf is
        // false for the widget itself, so a cell is also compared directly. Rows beyond
        // m_shownCount are hidden and need no search.
        for (int n = 0; now && n < m_shownCount; ++n)
            for (QWidget *cell : Komk[size_t(n)].Cells)
                if (cell == now || cell->isAncestorOf(now)) {
                    // The flag keeps the grid's click handler from treating this SetCol as a
                    // click. Without it, entering for example a formula could send the focus back
                    // to the name field of the same row.
                    m_followingFocus = true;
                    grdKomkGrid->SetCol(n + 1);
                    m_followingFocus = false;
                    return;
                }
    });
    return page;
}

// Creates the controls of item n in grid row n + 1, below the captions. The parent must already
// have a QGridLayout, as the cast is unchecked. Texts, visibility and enabling are left to
// PrepareItems, LoadControls and ShowTypeDisplay.
void TFrmLsEditCCG::BuildItemRow(QWidget *parent, int n)
{
    auto *grid = static_cast<QGridLayout *>(parent->layout());
    TKomkRow &k = Komk[size_t(n)];
    const int row = n + 1;
    k.PnlLSFieldKomkNo = new QLabel(TLsEditCCG::ItemLetter(n), parent);
    k.PnlLSFieldKomkNo->setAlignment(Qt::AlignCenter);
    k.PnlLSFieldKomkNo->setFrameShape(QFrame::Panel);
    k.PnlLSFieldKomkNo->setFrameShadow(QFrame::Sunken);
    grid->addWidget(k.PnlLSFieldKomkNo, row, icNo);

    k.PnlLSFieldKomkType = new QWidget(parent);
    k.Types = new QButtonGroup(k.PnlLSFieldKomkType);
    {
        auto *l = new QHBoxLayout(k.PnlLSFieldKomkType);
        l->setContentsMargins(0, 0, 0, 0);
        // The type code becomes the button id, so checkedId gives the item type without a lookup
        // table. The button is returned through the reference into the row's record.
        const auto add = [&](QRadioButton *&button, const QString &caption, int code) {
            button = new QRadioButton(caption, k.PnlLSFieldKomkType);
            k.Types->addButton(button, code);
            l->addWidget(button);
        };
        add(k.rdoKomkTypeS, QStringLiteral("文字"), ktText);
        add(k.rdoKomkTypeP, QStringLiteral("測点"), ktStation);
        add(k.rdoKomkTypeK, QStringLiteral("距離"), ktDistance);
        add(k.rdoKomkTypeV, QStringLiteral("数値"), ktValue);
        add(k.rdoKomkTypeF, QStringLiteral("数式"), ktFormula);
        l->addStretch(1);
    }
    grid->addWidget(k.PnlLSFieldKomkType, row, icType);

    // The cell holds an edit and a label for the same name. PrepareItems shows the edit in normal
    // use and the label in rounding mode, where names cannot be changed.
    auto *name = new QWidget(parent);
    {
        auto *l = new QHBoxLayout(name);
        l->setContentsMargins(0, 0, 0, 0);
        k.EdtKomkName = new QLineEdit(name);
        k.EdtKomkName->setMaxLength(40);
        k.EdtKomkName->setMinimumWidth(k.EdtKomkName->fontMetrics().horizontalAdvance(u'＿') * 7);
        k.LblKomkName = new QLabel(name);
        l->addWidget(k.EdtKomkName);
        l->addWidget(k.LblKomkName);
    }
    grid->addWidget(name, row, icName);

    auto *round = new QWidget(parent);
    {
        auto *l = new QHBoxLayout(round);
        l->setContentsMargins(0, 0, 0, 0);
        k.CmbKomkRdTyp = new QComboBox(round);
        for (int kind : kRoundKinds)
            k.CmbKomkRdTyp->addItem(kind == 0 ? QStringLiteral("なし") : MarumeKindName(kind),
                                    kind);
        k.CmbKomkRdClm = new QComboBox(round);
        // Seven entries, from -3 to 3, with the digit as item data. Position 0 thus stands for -3
        // and position 3 for 0, so code must go through the data and not the index.
        for (int digits = -3; digits <= 3; ++digits)
            k.CmbKomkRdClm->addItem(MarumeDigitName(digits), digits);
        l->addWidget(k.CmbKomkRdTyp);
        l->addWidget(k.CmbKomkRdClm);
    }
    grid->addWidget(round, row, icRound);

    k.PnlLSFieldKomkCalc = new QWidget(parent);
    {
        auto *l = new QHBoxLayout(k.PnlLSFieldKomkCalc);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("="), k.PnlLSFieldKomkCalc));
        k.EdtKomkCalc = new QLineEdit(k.PnlLSFieldKomkCalc);
        k.EdtKomkCalc->setMinimumWidth(k.EdtKomkCalc->fontMetrics().horizontalAdvance(u'＿') * 8);
        l->addWidget(k.EdtKomkCalc, 1);
    }
    grid->addWidget(k.PnlLSFieldKomkCalc, row, icCalc);

    k.PnlLSFieldKomkSFlag = new QWidget(parent);
    {
        auto *l = new QHBoxLayout(k.PnlLSFieldKomkSFlag);
        l->setContentsMargins(0, 0, 0, 0);
        k.ChkKomkAFlag = new QCheckBox(QStringLiteral("平均"), k.PnlLSFieldKomkSFlag);
        k.ChkKomkSFlag = new QCheckBox(QStringLiteral("小計合計"), k.PnlLSFieldKomkSFlag);
        l->addWidget(k.ChkKomkAFlag);
        l->addWidget(k.ChkKomkSFlag);
    }
    grid->addWidget(k.PnlLSFieldKomkSFlag, row, icSFlag);

    k.PnlLSFieldKomkVName = new QWidget(parent);
    {
        auto *l = new QHBoxLayout(k.PnlLSFieldKomkVName);
        l->setContentsMargins(0, 0, 0, 0);
        k.EdtKomkVName = new QLineEdit(k.PnlLSFieldKomkVName);
        k.EdtKomkVName->setMaxLength(20);
        k.EdtKomkVName->setMinimumWidth(k.EdtKomkVName->fontMetrics().horizontalAdvance(u'＿') * 4);
        l->addWidget(k.EdtKomkVName);
    }
    grid->addWidget(k.PnlLSFieldKomkVName, row, icVName);
    // The order must match the ic column codes: EdtColCountExit picks cells by code, and the focus
    // handler searches this list to find the row. A new column needs a place in both.
    k.Cells = {k.PnlLSFieldKomkNo,    k.PnlLSFieldKomkType, name, round, k.PnlLSFieldKomkCalc,
               k.PnlLSFieldKomkSFlag, k.PnlLSFieldKomkVName};

    // The type and the subtotal box both decide which fields are enabled, so either one refreshes
    // the row. The subtotal box matters because the variable name can be entered just while it is
    // checked.
    connect(k.Types, &QButtonGroup::idClicked, this, [this, n] { ShowTypeDisplay(n); });
    connect(k.ChkKomkSFlag, &QCheckBox::toggled, this, [this, n] { ShowTypeDisplay(n); });
    connect(k.EdtKomkCalc, &QLineEdit::textChanged, this, [this, n] { CheckFormula(n); });
    connect(k.EdtKomkCalc, &QLineEdit::editingFinished, this, [this, n] { CheckFormula(n); });
}

// Fills the model first, since all later steps read it. PrepareItems then sets what the purpose
// permits, LoadControls copies the values, EdtColCountExit shows the wanted rows and labels, and
// UpdateInputStates locks what may not be edited.
void TFrmLsEditCCG::Setup(TVstView *, TVstNode *, TTrObj *trObj, const TLsObj *editorLsObj,
                          TLsObj *lsObj, TCalcItem *calcRec, uint8_t purpose, int mode)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back on every way out, an exception included. Override cursors are
    // stacked, so each set needs exactly one restore.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_model.Setup({trObj, editorLsObj, lsObj, calcRec, mode}, purpose);
    const int image = SheetKindImage(lsObj->LsTyp);
    if (image >= 0 && image < SheetImages().size())
        setWindowIcon(SheetImages().at(image));
    setWindowTitle(m_model.Layout().WindowCaption);
    PrepareItems();
    LoadControls();
    // Zero differs from any valid count, so the next call does its full work even if the new sheet
    // has as many items as the previous one. It also skips ReadLabels there, which would write the
    // grid's old contents over the labels just loaded.
    m_shownCount = 0;
    EdtColCountExit();
    UpdateInputStates();
}

// Adapts the rows, tabs and window to the purpose. Rounding mode leaves the number, the name as a
// label and the rounding combos, and hides the information page, page settings and header labels.
// It must run before EdtColCountExit, which then hides the rows beyond the count.
void TFrmLsEditCCG::PrepareItems()
{
    const bool rounding = m_model.Rounding();
    for (int n = 0; n < KomkMax; ++n) {
        TKomkRow &k = Komk[size_t(n)];
        const bool first = n == 0;
        k.PnlLSFieldKomkType->setVisible(!rounding);
        k.EdtKomkName->setVisible(!rounding);
        k.LblKomkName->setVisible(rounding);
        k.PnlLSFieldKomkCalc->setVisible(!rounding);
        k.PnlLSFieldKomkSFlag->setVisible(!rounding);
        k.PnlLSFieldKomkVName->setVisible(!rounding);
        k.PnlLSFieldKomkType->setEnabled(m_model.PageEditable());
        // Item a is always the station or text column.
        k.rdoKomkTypeP->setVisible(first);
        for (QRadioButton *w : {k.rdoKomkTypeK, k.rdoKomkTypeV, k.rdoKomkTypeF})
            w->setVisible(!first);
        // The two combos are hidden themselves, not just their cell, because EdtColCountExit shows
        // the rounding cell again for each row in use. Item a would otherwise get rounding
        // controls.
        if (first)
            for (QWidget *w : std::initializer_list<QWidget *>{
                     k.CmbKomkRdTyp, k.CmbKomkRdClm, k.PnlLSFieldKomkCalc, k.PnlLSFieldKomkSFlag,
                     k.PnlLSFieldKomkVName})
                w->setVisible(false);
    }
    for (int c : {icType, icCalc, icSFlag, icVName})
        ItemCaptions[size_t(c)]->setVisible(!rounding);
    Tabs->setTabVisible(Tabs->indexOf(TabSheetInfo), !rounding);
    Tabs->setTabText(Tabs->indexOf(TabSheetLayout), m_model.Layout().PageCaption);
    GrpBoxListStyle->setTitle(rounding ? QStringLiteral("丸め設定") : QStringLiteral("項目設定"));
    for (QWidget *w : {PnlTitle, PnlHeader, PnlPrnGuide, PnlPage, PnlLabel})
        w->setVisible(!rounding);
    // Qt hides a window that is already visible when its flags change. This therefore belongs to
    // the preparation before ShowModal, not to a later update.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, !rounding);
}

// Copies the model into the controls and is the counterpart of ReadControls. It fills all KomkMax
// rows, also those that will be hidden. Signals such as idClicked stay silent here, so the
// dependent displays are refreshed by explicit calls.
void TFrmLsEditCCG::LoadControls()
{
    const TLsEditCCG &s = m_model.Settings();
    const TLsEditValues &v = m_model.Values();
    const TLsEditLayout &l = m_model.Layout();
    TypeName->setText(v.TypeName);
    CalcNameFlag->setChecked(v.UserNameChecked);
    CalcName->setText(v.UserName);
    for (int i = 0; i < CmbPrnGuide->count(); ++i)
        if (CmbPrnGuide->itemData(i).toInt() == s.PrnGuide)
            CmbPrnGuide->setCurrentIndex(i);
    EdtListName->setText(v.ListName);
    EdtSaibName->setText(v.SaibName);
    EdtKikaName->setPlainText(v.KikaLines.join(u'\n'));
    HStyles->button(1)->setText(l.HeaderStyles.value(1));
    HStyles->button(1)->setVisible(l.HeaderStyle1);
    // Relies on SettingsRow placing the caption label as the first item of the row's layout; the
    // cast is unchecked. An empty label in the layout leaves the present caption as it is.
    if (!l.SaibLabel.isEmpty())
        static_cast<QLabel *>(PnlSaibName->layout()->itemAt(0)->widget())->setText(l.SaibLabel);
    CheckButton(HStyles, v.HeaderStyle);
    HStyleChange();

    CheckButton(Papers, s.A3 ? 1 : 0);
    CheckButton(Orientations, s.Portrait ? 1 : 0);
    EdtPaperZoom->SetText(QString::number(s.Zoom));
    EdtColCount->SetText(QString::number(s.Count));
    EdtRowCount->SetText(QString::number(s.RowsPerPage));
    CheckButton(HdLines, s.HeadLines);
    ChkPrnGouk->setChecked(s.PrintTotals);

    for (int n = 0; n < KomkMax; ++n) {
        const TKomk &item = s.Items[size_t(n)];
        TKomkRow &k = Komk[size_t(n)];
        k.EdtKomkName->setText(item.Name);
        k.LblKomkName->setText(item.Name);
        // Item a offers the text and station buttons alone, so whatever other type is stored for
        // it is shown as text. The other items show their stored type.
        CheckButton(k.Types, n == 0 && item.Type != ktStation ? int(ktText) : int(item.Type));
        // A kind missing from the combo gives -1 and is appended. With the four usual entries at
        // positions 0 to 3 it lands at 4, which count() - 1 yields. Without this the stored kind
        // would be lost when the controls are read back.
        int kind = k.CmbKomkRdTyp->findData(int(item.RoundKind));
        if (kind < 0) { // kinds on units of five stay as they are
            k.CmbKomkRdTyp->addItem(MarumeKindName(item.RoundKind), int(item.RoundKind));
            kind = k.CmbKomkRdTyp->count() - 1;
        }
        k.CmbKomkRdTyp->setCurrentIndex(kind);
        // A digit value outside -3 to 3 gives -1, which clears the selection. ReadControls turns
        // an empty selection into KomkNoDigits.
        k.CmbKomkRdClm->setCurrentIndex(k.CmbKomkRdClm->findData(int(item.Digits)));
        k.EdtKomkCalc->setText(item.Formula);
        k.ChkKomkSFlag->setChecked(item.Subtotal);
        k.EdtKomkVName->setText(item.Variable);
        k.ChkKomkAFlag->setChecked(item.Average);
        ShowTypeDisplay(n);
        CheckFormula(n);
    }
}

// Copies the controls into the model without storing anything; BtnOKClick calls it before the
// check and the store. All KomkMax rows are read, so items beyond the present count keep what was
// typed in them.
void TFrmLsEditCCG::ReadControls()
{
    TLsEditCCG &s = m_model.Settings();
    TLsEditValues &v = m_model.Values();
    v.UserName = CalcName->text();
    v.UserNameChecked = CalcNameFlag->isChecked();
    // checkedId is -1 when no button is checked, and max turns that into style 0.
    v.HeaderStyle = std::max(0, HStyles->checkedId());
    v.ListName = EdtListName->text();
    v.SaibName = EdtSaibName->text();
    const QString kika = EdtKikaName->toPlainText();
    // Splitting an empty text would give a list with one empty line, so an empty memo is turned
    // into an empty list explicitly. Two lines of text give two entries.
    v.KikaLines = kika.isEmpty() ? QStringList() : kika.split(u'\n');
    s.PrnGuide = CmbPrnGuide->currentData().toInt();
    s.A3 = Papers->checkedId() == 1;
    s.Portrait = Orientations->checkedId() != 0;
    s.Zoom = TLsEditCCG::ClampZoom(Number(EdtPaperZoom));
    s.Count = TLsEditCCG::ClampCount(Number(EdtColCount));
    s.RowsPerPage = Number(EdtRowCount);
    s.PrintTotals = ChkPrnGouk->isChecked();
    for (int n = 0; n < KomkMax; ++n) {
        TKomk &item = s.Items[size_t(n)];
        const TKomkRow &k = Komk[size_t(n)];
        item.Name = k.EdtKomkName->text();
        // With no type button checked checkedId is -1, and the item is stored as ktValue.
        item.Type = uint8_t(k.Types->checkedId() > 0 ? k.Types->checkedId() : ktValue);
        item.RoundKind = uint8_t(k.CmbKomkRdTyp->currentData().toInt());
        item.Digits = k.CmbKomkRdClm->currentIndex() < 0 ? KomkNoDigits
                                                         : k.CmbKomkRdClm->currentData().toInt();
        item.Formula = k.EdtKomkCalc->text();
        item.Subtotal = k.ChkKomkSFlag->isChecked();
        item.Variable = k.EdtKomkVName->text();
        item.Average = k.ChkKomkAFlag->isChecked();
    }
    // The labels live in the sheet grid and not in plain edits, so they are collected separately.
    // ReadLabels also finishes a cell still being edited.
    ReadLabels();
}

// ---- item rows

void TFrmLsEditCCG::ShowTypeDisplay(int n)
{
    // Enables the fields that fit the item's type. Text and station have no rounding, and a
    // formula type has rounding but no calculation, average or subtotal field. Distance and value
    // count as one numeric group: with 距離 chosen, 数値 is drawn in the strong colour too, while the
    // rest turn grey.
    TKomkRow &k = Komk[size_t(n)];
    const int type = k.Types->checkedId();
    const bool text = type == ktText || type == ktStation;
    const bool value = type == ktDistance || type == ktValue;
    for (QAbstractButton *b : k.Types->buttons()) {
        const int id = k.Types->id(b);
        const bool strong = id == type || (value && (id == ktDistance || id == ktValue));
        QPalette p = b->palette();
        p.setColor(QPalette::WindowText,
                   strong ? palette().color(QPalette::WindowText)
                          : palette().color(QPalette::Disabled, QPalette::WindowText));
        b->setPalette(p);
    }
    k.CmbKomkRdTyp->setEnabled(!text);
    k.CmbKomkRdClm->setEnabled(!text);
    k.EdtKomkCalc->setEnabled(value);
    k.ChkKomkAFlag->setEnabled(value);
    k.ChkKomkSFlag->setEnabled(value);
    k.EdtKomkVName->setEnabled(value && k.ChkKomkSFlag->isChecked());
    // In rounding mode unusable combos are hidden instead of disabled. Item a is left out because
    // PrepareItems has already hidden its combos and they must stay so.
    if (m_model.Rounding() && n > 0) {
        k.CmbKomkRdTyp->setVisible(!text);
        k.CmbKomkRdClm->setVisible(!text);
    }
}

// Marks the formula of item n in red when it is not valid for that position, and leaves the text
// alone. The dynamic property records the same result for FormulaShownInvalid, so nothing has to
// judge by colour.
void TFrmLsEditCCG::CheckFormula(int n)
{
    QLineEdit *edit = Komk[size_t(n)].EdtKomkCalc;
    const bool valid = TLsEditCCG::FormulaValid(n, edit->text());
    edit->setProperty("invalidFormula", !valid);
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, valid ? palette().color(QPalette::Text) : QColor(255, 0, 0));
    edit->setPalette(p);
}

bool TFrmLsEditCCG::FormulaShownInvalid(int item) const
{
    // A field that was not checked yet has no such property; the empty value converts to false and
    // counts as valid.
    return Komk[size_t(item)].EdtKomkCalc->property("invalidFormula").toBool();
}

// Applies the item count to the rows, the index grid and the labels. It runs when the field is
// left, when the arrow timer expires and from Setup. The clamped number is written back, so the
// user sees the count really used.
void TFrmLsEditCCG::EdtColCountExit()
{
    EdtColCountTimer->stop();
    const int count = TLsEditCCG::ClampCount(Number(EdtColCount));
    EdtColCount->SetText(QString::number(count));
    // Leaving the field without a change must not rebuild the grids, as that would cost time and
    // disturb a label being edited.
    if (count == m_shownCount)
        return;
    setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
    // Label texts have to reach the model before the count changes, because ShowLabels refills the
    // grid from the model and typed text would be lost. On the first pass m_shownCount is 0 and
    // the grid holds nothing of this sheet yet.
    if (m_shownCount > 0)
        ReadLabels();
    m_model.Settings().Count = count;
    m_shownCount = count;
    grdKomkGrid->SetColCount(count + 1);
    for (int n = 0; n < count; ++n)
        grdKomkGrid->SetCells(n + 1, 0, TLsEditCCG::ItemLetter(n));
    // With a count of 5, rows 0 to 4 are shown and the rest hidden. Number, name and rounding
    // cells appear in both modes. Outside rounding mode, item a adds its type cell alone, and
    // later items also get the calculation, subtotal and variable cells.
    for (int n = 0; n < KomkMax; ++n) {
        for (QWidget *w : Komk[size_t(n)].Cells)
            if (n >= count)
                w->setVisible(false);
        if (n < count) {
            Komk[size_t(n)].PnlLSFieldKomkNo->setVisible(true);
            Komk[size_t(n)].Cells[icName]->setVisible(true);
            Komk[size_t(n)].Cells[icRound]->setVisible(true);
            if (!m_model.Rounding() && n > 0)
                for (int c : {icType, icCalc, icSFlag, icVName})
                    Komk[size_t(n)].Cells[size_t(c)]->setVisible(true);
            if (!m_model.Rounding() && n == 0)
                Komk[0].Cells[icType]->setVisible(true);
            CheckFormula(n);
        }
    }
    ShowLabels();
    Arrange();
}

// ---- header labels

void TFrmLsEditCCG::ReadLabels()
{
    // Copies the label grid into the model. The grid counts from 1 because column 0 and row 0 are
    // captions, while areas and labels count from 0. Callers run this before they change the
    // count, lines or merges, so that ShowLabels can rebuild from current texts.
    TLsEditCCG &s = m_model.Settings();
    // A cell still open in its editor has not reached the sheet yet. Committing first makes sure
    // its text is read too.
    grdLablGrid->CommitPendingEdit();
    TSheet *sheet = grdLablGrid->Sheet();
    for (int c = 1; c <= sheet->GetColCount() && c <= KomkMax; ++c)
        for (int l = 1; l <= sheet->GetRowCount() && l <= HeadLinesMax; ++l) {
            const TGridRect area = s.AreaOf(c - 1, l - 1);
            // Just the upper left cell of a merged area carries text. If columns 0 and 1 are
            // merged, column 1 reports Left 0 and is skipped, so its label in the model is kept
            // and not overwritten from a covered cell.
            if (area.Left != c - 1 || area.Top != l - 1)
                continue;
            QString text;
            sheet->GetEditText(c, l, text, true);
            s.Labels[size_t(c - 1)][size_t(l - 1)] = text;
        }
}

// Rebuilds the label grid from the model: count, lines, texts, merges and sizes. Text in the grid
// that ReadLabels has not collected is replaced.
void TFrmLsEditCCG::ShowLabels()
{
    const TLsEditCCG &s = m_model.Settings();
    TDesignGrid *g = grdLablGrid;
    g->HideControl();
    TSheet *sheet = g->Sheet();
    // The old merges are reset while the sheet still has its former size. After the resize the
    // loop would cover the new range and could miss cells that have gone.
    for (int c = 1; c <= sheet->GetColCount(); ++c)
        for (int l = 1; l <= sheet->GetRowCount(); ++l)
            sheet->MergeCells(c, l, -1, -1);
    g->SetColCount(s.Count);
    g->SetRowCount(s.HeadLines);
    for (int c = 1; c <= s.Count; ++c) {
        g->SetCells(c, 0, TLsEditCCG::ItemLetter(c - 1));
        for (int l = 1; l <= s.HeadLines; ++l)
            sheet->SetEntryText(c, l, s.Labels[size_t(c - 1)][size_t(l - 1)], true);
    }
    // A merge reaching past the shown columns or lines is passed over but stays in the model's
    // list. MergeCells takes a start and the extra rows and columns: Left 1 and Right 2 on one
    // line become start column 2, 0 extra rows and 1 extra column.
    for (const TGridRect &m : s.Merges)
        if (m.Right < s.Count && m.Bottom < s.HeadLines)
            sheet->MergeCells(m.Left + 1, m.Top + 1, m.Bottom - m.Top, m.Right - m.Left);
    for (int l = 1; l <= s.HeadLines; ++l)
        sheet->GetRowRecord(l, 1)->Size = 16; // points
    LayOutLabelColumns();
    UpdateMergeButton();
}

void TFrmLsEditCCG::LayOutLabelColumns()
{
    // Label columns share the grid's width.
    TDesignGrid *g = grdLablGrid;
    TSheet *sheet = g->Sheet();
    const int count = std::max(1, sheet->GetColCount());
    // The caption column and 2 pixels are taken off before dividing. A viewport of 642 with a 40
    // pixel caption column and 5 items gives 120 each; with 24 items the result of 25 is raised to
    // 40.
    const int width = std::max(40, (g->viewport()->width() - g->ColWidths(0) - 2) / count);
    for (int c = 1; c <= count; ++c)
        sheet->GetColRecord(c, 1)->Size = PixelToExcelWidth(false, width);
    g->UpdateLayout(7);
    g->InvalidateGrid();
}

void TFrmLsEditCCG::resizeEvent(QResizeEvent *event)
{
    TFormEx::resizeEvent(event);
    // Column widths are fixed values derived from the viewport, so they must be computed anew
    // whenever the window changes size.
    LayOutLabelColumns();
}

// Gives the selection as label indexes counted from 0. A block dragged backwards is put in order
// and captions are clamped to the edge: Left 4, Right 2 with 5 items becomes 1 to 3. The clamp
// needs at least one item and one header line.
TGridRect TFrmLsEditCCG::LabelSelection() const
{
    TGridRect r = grdLablGrid->Selection();
    const TLsEditCCG &s = m_model.Settings();
    const auto clampTo = [](int v, int low, int high) { return std::clamp(v, low, high); };
    return {clampTo(std::min(r.Left, r.Right) - 1, 0, s.Count - 1),
            clampTo(std::min(r.Top, r.Bottom) - 1, 0, s.HeadLines - 1),
            clampTo(std::max(r.Left, r.Right) - 1, 0, s.Count - 1),
            clampTo(std::max(r.Top, r.Bottom) - 1, 0, s.HeadLines - 1)};
}

// The button switches between merging and dissolving according to the area at the selection's
// upper left cell. The property holds the choice, so BtnCellMergeClick does not depend on the
// caption text.
void TFrmLsEditCCG::UpdateMergeButton()
{
    const TGridRect current = LabelSelection();
    const TGridRect area = m_model.Settings().AreaOf(current.Left, current.Top);
    const bool merged = area.Right > area.Left || area.Bottom > area.Top;
    BtnCellMerge->setText(merged ? QStringLiteral("連結解除") : QStringLiteral("セル連結"));
    BtnCellMerge->setProperty("dissolve", merged);
}

void TFrmLsEditCCG::BtnCellMergeClick()
{
    // Typed texts are saved first, under the old merges. Changing the merges before this would
    // alter which cells ReadLabels regards as carrying text, and ShowLabels would then bring back
    // outdated labels.
    ReadLabels();
    TLsEditCCG &s = m_model.Settings();
    const TGridRect selected = LabelSelection();
    if (BtnCellMerge->property("dissolve").toBool())
        s.Dissolve(selected);
    else
        s.Merge(selected);
    ShowLabels();
    grdLablGrid->setFocus();
}

// Puts the item names into the header line of the selection's top row. The names come from the
// edits, because the model receives them just on OK.
void TFrmLsEditCCG::BtnCpyLablClick()
{
    ReadLabels();
    TLsEditCCG &s = m_model.Settings();
    const int line = LabelSelection().Top;
    for (int n = 0; n < s.Count; ++n) {
        // Cells covered by a merge are left out. With items 0 and 1 merged on this line, the area
        // shows the name of item 0, and the label kept for item 1 does not change.
        const TGridRect area = s.AreaOf(n, line);
        if (area.Left == n && area.Top == line)
            s.Labels[size_t(n)][size_t(line)] = Komk[size_t(n)].EdtKomkName->text();
    }
    ShowLabels();
    grdLablGrid->setFocus();
}

// ReadLabels has to come first, while the grid still has the old number of lines. The window is
// then arranged again for the rebuilt header.
void TFrmLsEditCCG::rdoHdLineClick(int lines)
{
    ReadLabels();
    m_model.Settings().SetHeadLines(lines);
    ShowLabels();
    Arrange();
}

// Replaces the rows per page, including a number typed by hand, with the standard one for the
// chosen paper and orientation. The same reading of the ids as in ReadControls keeps both in
// agreement.
void TFrmLsEditCCG::rdoPaperClick()
{
    EdtRowCount->SetText(QString::number(
        TLsEditCCG::PaperRows(Papers->checkedId() == 1, Orientations->checkedId() != 0)));
}

// ---- header and window

void TFrmLsEditCCG::HStyleChange()
{
    // Painting is held back while panels swap places, and the guard turns it on again on leaving.
    // Style 1 shows the 細別 panel instead of the name, plus the 規格 panel if the model permits it.
    // No choice at all (-1) behaves like style 0.
    setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
    const int style = HStyles->checkedId();
    const bool editable = m_model.Layout().HeadEditable;
    PnlListName->setVisible(style != 1);
    PnlSaibName->setVisible(style == 1);
    PnlKikaName->setVisible(style == 1 && m_model.KikaForStyle1());
    SetEditInputState(EdtSaibName, editable);
    SetMemoInputState(EdtKikaName, editable);
    QAbstractButton *chosen = HStyles->checkedButton();
    EdtHStyle->setText(chosen ? chosen->text() : QString());
}

// Locks the display fields for good, the sheet name unless its box is checked, and the page
// settings when the model does not permit editing them. It runs again on each change of the name
// box.
void TFrmLsEditCCG::UpdateInputStates()
{
    SetEditInputState(TypeName, false);
    SetEditInputState(EdtHStyle, false);
    SetEditInputState(CalcName, CalcNameFlag->isChecked());
    const bool page = m_model.PageEditable();
    for (QAbstractButton *b : Papers->buttons() + Orientations->buttons() + HdLines->buttons())
        b->setEnabled(page);
    EdtColCount->SetEnabled(page);
}

// Sizes the window for the rows now shown. Rounding mode gets a fixed size fitted to the list;
// otherwise the window has a minimum size and can be resized. The fallback rectangle serves when
// no screen is known.
void TFrmLsEditCCG::Arrange()
{
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    if (m_model.Rounding()) {
        // Number, name and rounding columns, all items up to the screen's height, fixed.
        QWidget *rows = PnlScrLSField->widget();
        rows->adjustSize();
        const int inner =
            rows->sizeHint().width() + PnlScrLSField->verticalScrollBar()->sizeHint().width() + 4;
        // The room the window needs around the scroll area, found by taking the area's own hint
        // off the window's. Adding the list's full size to it gives a window without scrolling, as
        // far as the screen permits.
        const int outside = sizeHint().width() - PnlScrLSField->sizeHint().width();
        const int width = std::min(work.width(), inner + std::max(outside, 60));
        const int height =
            std::min(work.height() - 40, sizeHint().height() - PnlScrLSField->sizeHint().height() +
                                             rows->sizeHint().height() + 8);
        setFixedSize(width, height);
        return;
    }
    setMinimumSize(std::min(900, work.width()), std::min(600, work.height() - 40));
    // The window grows but does not shrink, so a size chosen by the user survives a lower count.
    // On a screen 1366 wide, a wanted width of 1000 gives 1100, and a window already 1200 wide
    // stays at 1200.
    const int wanted = PnlScrLSField->widget()->sizeHint().width() + 80;
    resize(std::max(width(), std::min(std::max(1100, wanted), work.width())),
           std::max(height(), std::min(sizeHint().height() + 300, work.height() - 40)));
}

// Returns 1 when OK has stored the settings and 0 after a cancel. Setup must have run before.
int TFrmLsEditCCG::ShowModal(QWidget *owner)
{
    CenterOnControl(owner);
    return exec();
}

void TFrmLsEditCCG::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // The viewport has its real width once the dialog is shown, so the labels are laid out again.
    // Reading them first keeps the grid's texts through the rebuild.
    ReadLabels();
    ShowLabels();
    if (m_model.Rounding())
        return;
    if (PnlListName->isVisible())
        EdtListName->setFocus();
    else if (PnlSaibName->isVisible() && !EdtSaibName->isReadOnly())
        EdtSaibName->setFocus();
    else
        CalcNameFlag->setFocus();
}

// Enter steps to the next control instead of closing the dialog. The memo needs the key for a new
// line, the two buttons to be pressed and the label grid with its cell editor for its own use, so
// these pass to the base class, as do other keys.
void TFrmLsEditCCG::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    if (enter && event->modifiers() == Qt::NoModifier && focus != EdtKikaName && focus != BtnOK &&
        focus != BtnCancel && !grdLablGrid->isAncestorOf(focus) && focus != grdLablGrid) {
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

void TFrmLsEditCCG::BtnOKClick()
{
    // The name check and the store both work on the model, so the controls have to be read first.
    ReadControls();
    if (m_model.NameMissing()) {
        // The name field lies on the information page. That page is brought to the front before
        // focusing, so the user sees the field when the message closes.
        Tabs->setCurrentWidget(TabSheetInfo);
        EdtListName->setFocus();
        ShowError(kNameRequired);
        return;
    }
    // Store runs inside StoreSettings. If that returns false the dialog stays open with the
    // entries intact, and OK can be pressed again.
    if (!StoreSettings([this] { m_model.Store(); }))
        return;
    done(1);
}

// Keeps a reference to the database, which must outlive this object. The form is created in Setup,
// because its class depends on the purpose.
TLsEditCCGDialog::TLsEditCCGDialog(TDbZQ &db)
    : m_db(db)
{
}

// Creates a new form on each call and destroys the previous one, so no control state carries over
// between sheets. Pointers to controls of the former form become invalid. The sheet and bundle are
// handed on by address.
void TLsEditCCGDialog::Setup(TVstView *tree, TVstNode *node, TTrObj *trObj,
                             const TLsObj *editorSheet, TLsObj &sheet, TCalcItem &bundle,
                             uint8_t purpose, int mode)
{
    if (purpose == cpRounding)
        m_form = std::make_unique<TFrmMarumeLsCCG>(m_db);
    else
        m_form = std::make_unique<TFrmLsEditCCG>(m_db);
    m_form->Setup(tree, node, trObj, editorSheet, &sheet, &bundle, purpose, mode);
}

int TLsEditCCGDialog::ShowModal(QWidget *owner)
{
    // Before Setup there is no form, and 0 is returned, the same result as a cancel.
    return m_form ? m_form->ShowModal(owner) : 0;
}

} // namespace zq::calcsheets
