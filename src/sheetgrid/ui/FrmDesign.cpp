/*
 * Builds and runs the sheet editor window: command bars, a dockable property window, a head of
 * label rows, a cell bar and the grid book. The constructor wires the book's signals to the
 * handlers; Setup then takes the sheet object and its tree node, and the first show fills the
 * panels. The sheet object is copied into FLsData, and SaveData writes the copy back. The enabled
 * state of the save command serves as the modified flag. Saving and closing both commit half-typed
 * text first, so that it is neither lost nor left out of the question to the user.
 */
#include "FrmDesign.h"

#include "FolderPalette.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/PropGrid.h"
#include "controls/ui/VCLPanel.h"
#include "controls/ui/VstView.h"
#include "formula/RPXls.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmLnkCell.h"
#include "sheetgrid/ui/FrmLnkLst.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace zq {

namespace {

// Name and section of each row of the page property grid. The index is the item number that
// ShowPropertyItems and SetPropertyRows work with, so an entry has to keep its position. Position
// does not decide the display order: section 帳票設定 holds items 0 to 8 and also 26 to 28.
const char *const kPageItems[TFrmDesign::kPropItems][2] = {
    {"帳票形式", "帳票設定"},
    {"規定名称種類", "帳票設定"},
    {"列", "帳票設定"},
    {"行", "帳票設定"},
    {"固定列", "帳票設定"},
    {"固定行", "帳票設定"},
    {"カーソル方向", "帳票設定"},
    {"小計行", "帳票設定"},
    {"合計行", "帳票設定"},
    {"用紙向き", "印刷設定"},
    {"用紙サイズ", "印刷設定"},
    {"拡大縮小", "印刷設定"},
    {"余白上", "印刷設定"},
    {"余白左", "印刷設定"},
    {"印刷範囲", "印刷設定"},
    {"ページの方向", "印刷設定"},
    {"設計名", "その他設定"},
    {"事業区分", "その他設定"},
    {"工事区分", "その他設定"},
    {"工種", "その他設定"},
    {"種別", "その他設定"},
    {"細別", "その他設定"},
    {"規格", "その他設定"},
    {"名称", "その他設定"},
    {"単位", "その他設定"},
    {"単位項目設定", "その他設定"},
    {"繰返し開始列番号", "帳票設定"},
    {"繰返し終了列番号", "帳票設定"},
    {"繰返しページ列数", "帳票設定"},
};

// The same for the cell property grid, again indexed by item number. 改ページ stands here twice, as
// item 23 for columns and item 24 for rows; the section text is what tells the two apart.
const char *const kCellItems[TFrmDesign::kPropItems][2] = {
    {"横位置", "文字の配置"},
    {"縦位置", "文字の配置"},
    {"折り返し桁数", "文字の配置"},
    {"フォント名", "フォント"},
    {"サイズ", "フォント"},
    {"色", "フォント"},
    {"太字", "フォント"},
    {"斜体", "フォント"},
    {"下線", "フォント"},
    {"打消線", "フォント"},
    {"セルの色", "パターン"},
    {"罫線設定", "罫線"},
    {"データタイプ", "基本"},
    {"入力桁数", "基本"},
    {"入力保護", "基本"},
    {"丸め定義", "基本"},
    {"書式", "基本"},
    {"丸め種類", "基本"},
    {"丸め桁", "基本"},
    {"小数点位置合わせ", "基本"},
    {"入力タイプ", "基本"},
    {"列名前", "基本（列）"},
    {"出力区分", "基本（列）"},
    {"改ページ", "基本（列）"},
    {"改ページ", "基本（行）"},
    {"メモ入力", "特殊処理"},
    {"先頭行の処理", "特殊処理"},
    {"最終行の処理", "特殊処理"},
    {"値の設定", "特殊処理"},
};

// The address of a cell as the cell bar shows it.
QString CellAddress(int col, int row)
{
    // A column or row of 0 or less drops its part, so column 3 with row 0 gives the column name
    // alone.
    return (col > 0 ? XlsColName(col) : QString()) + (row > 0 ? XlsRowName(row) : QString());
}

} // namespace

// Makes the sunken label that shows a value. The parent owns it, and name becomes the object name
// by which it can be found.
QLabel *ValuePanel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Without this the background colour that ColorHeadPanels puts into the palette would not be
    // painted.
    label->setAutoFillBackground(true);
    label->setIndent(4);
    return label;
}

QLabel *CaptionPanel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    // Keeps the text from being cut off when a layout squeezes the label. The head rows replace
    // this minimum with a fixed width of their own, so that their captions line up.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 16);
    return label;
}

// Turns the x at which the property window is dropped, in form coordinates, into its place: 0
// docks it left, 1 right, and -1 lets it float. The edge bands are 100 pixels wide. In a form 980
// wide, x 100 gives 0, 101 to 879 give -1, and 880 gives 1. The form's minimum width of 620 leaves
// room for the floating band.
int PropertyDockSide(int x, int formWidth)
{
    if (x <= 100)
        return 0;
    if (x < formWidth - 100)
        return -1;
    return 1;
}

// The order of creation matters. The menus and tool bars must exist before the layout takes them,
// PnlClient before CreatePropertyWindow makes PnlLeft its child, and DesignBook before the
// connections, because WorkGrid and FootGrid go through it.
TFrmDesign::TFrmDesign(QWidget *owner)
    : TFormEx(owner, Qt::Window)
{
    InitControlsResources();
    InstallCommandGuardIdleHandler();
    setObjectName(QStringLiteral("FrmDesign"));
    setMinimumSize(620, 450);
    setSizeGripEnabled(true);
    for (int i = 0; i < kPropItems; ++i) {
        FPageItems[size_t(i)] = {uint8_t(i), QString::fromUtf8(kPageItems[i][0]),
                                 QString::fromUtf8(kPageItems[i][1])};
        FCellItems[size_t(i)] = {uint8_t(i), QString::fromUtf8(kCellItems[i][0]),
                                 QString::fromUtf8(kCellItems[i][1])};
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateMenus();
    layout->setMenuBar(MainMenu);
    CoolBar = new QWidget(this);
    CoolBar->setObjectName(QStringLiteral("CoolBar"));
    auto *bars = new QHBoxLayout(CoolBar);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addWidget(ToolBarMenu);
    bars->addWidget(ToolBarEdit, 1);
    layout->addWidget(CoolBar);

    PnlClient = new QSplitter(Qt::Horizontal, this);
    PnlClient->setObjectName(QStringLiteral("PnlClient"));
    // A drag of the splitter stops at a panel's minimum width, 220 for PnlLeft, instead of folding
    // the panel away.
    PnlClient->setChildrenCollapsible(false);
    layout->addWidget(PnlClient, 1);
    CreatePropertyWindow();
    PnlRight = new QWidget(PnlClient);
    PnlRight->setObjectName(QStringLiteral("PnlRight"));
    auto *right = new QVBoxLayout(PnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    CreateHead();
    right->addWidget(PnlHead);
    CreateCellBar();
    right->addWidget(PnlCBar);
    DesignBook = new TDesignSpred(PnlRight);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    right->addWidget(DesignBook, 1);
    PnlClient->addWidget(PnlLeft);
    PnlClient->addWidget(PnlRight);
    // Index 1 is PnlRight, so extra width goes to the grid while the property window keeps its
    // size.
    PnlClient->setStretchFactor(1, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    connect(DesignBook, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *grid) { DesignBookSelectionChange(grid); });
    connect(DesignBook, &TDesignSpred::OnKeyDown, this,
            [this](TDesignGrid *, int &key, TShiftState shift) {
                // A shift state of any kind arrives as ShiftModifier. That is enough for the
                // handler, which only tells a plain key from one with modifiers.
                DesignBookKeyDown(key, shift == TShiftState() ? Qt::NoModifier : Qt::ShiftModifier);
            });
    connect(DesignBook, &TDesignSpred::OnMouseUp, this, [this] { DesignBookMouseUp(); });
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *grid, int col, int row, const QString &value, bool &) {
                // Kept in a field because the handler's arguments carry the cell but not the text.
                FEnteredText = value;
                DesignBookSetEditText(grid, col, row);
            });
    connect(DesignBook, &TDesignSpred::OnKeyPress, this,
            [this](TDesignGrid *grid, QChar &key) { DesignBookGridKeyPress(grid, key); });
    connect(DesignBook, &TDesignSpred::OnSetColor, this, &TFrmDesign::DesignBookSetColor);
    // A refusal made earlier stands: this handler can turn allow off but not back on.
    connect(DesignBook, &TDesignSpred::OnTabChange, this,
            [this](TDesignSpred *, int, bool &allow) { allow = allow && DesignBookTabChange(); });
    connect(DesignBook, &TDesignSpred::OnTabChangeAfter, this,
            [this] { DesignBookTabChangeAfter(); });
    // A text being typed already makes the sheet modified, so that saving takes it.
    for (TDesignGrid *grid : {WorkGrid(), FootGrid()})
        connect(grid, &TCustomDrawGridEx::OnSetEditText, this, [this, grid] {
            // The signal counts here only while the editor is open with text not yet stored.
            if (!grid->EditorMode() || !grid->HasPendingEdit())
                return;
            // Noted once, as 0 or 1; a negative value means nothing is noted yet. A later
            // keystroke must not note it again, because it would read the flag that the first one
            // has just set.
            if (FModifiedBeforeTyping < 0)
                FModifiedBeforeTyping = IsModified() ? 1 : 0;
            SetModified(true);
        });

    FMemTRW = std::make_unique<TMemTRW>();
    FMemSLW = std::make_unique<TMemSLW>();
    FMemCLW = std::make_unique<TMemCLW>();
    FMemTLW = std::make_unique<TMemTLW>();
    FVarItems1 = std::make_unique<TRPItems>();
    FVarItems2 = std::make_unique<TRPItems>();
    ClearMarume(FMarume);
    FLnkCell = new TFrmLnkCell(this);
    auto *linkList = new TFrmLnkLst(this);
    SetLinkListDialog(linkList);
    // The two calls belong together: LeaveLinkMode puts back the read-only state and the range
    // selection that EnterLinkMode noted.
    connect(linkList, &TFrmLnkLst::Shown, this, [this] { EnterLinkMode(); });
    connect(linkList, &TFrmLnkLst::Closed, this, [this] { LeaveLinkMode(); });
    FFirstShow = true;
    // With 0 a change of the text counts as the user's and marks the sheet modified; 1 silences
    // EdtCaptionChange while code fills the box.
    EdtCaption->setProperty("fillingTag", 0);
    resize(980, 640);
}

TFrmDesign::~TFrmDesign() = default;

TDesignGrid *TFrmDesign::WorkGrid() const
{
    return DesignBook->WorkGrid();
}

TDesignGrid *TFrmDesign::FootGrid() const
{
    return DesignBook->FootGrid();
}

// isVisibleTo asks about the foot grid relative to the book, so the answer also holds while the
// form itself is not shown yet. A foot grid without a sheet counts as absent.
bool TFrmDesign::FootShown() const
{
    return FootGrid()->isVisibleTo(DesignBook) && FootGrid()->Sheet();
}

void TFrmDesign::CreateMenus()
{
    CreateCommandMenus();
    CreateCommandToolBar();
    CreateEditBar();
}

// PanelProperty is a widget of its own inside PnlLeft, so that DockProperty can lift it out as a
// floating window and put it back, while PnlLeft stays in the splitter.
void TFrmDesign::CreatePropertyWindow()
{
    PnlLeft = new QWidget(PnlClient);
    PnlLeft->setObjectName(QStringLiteral("PnlLeft"));
    auto *left = new QVBoxLayout(PnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    PanelProperty = new TPanelEx(PnlLeft);
    PanelProperty->setObjectName(QStringLiteral("PanelProperty"));
    PanelProperty->setWindowTitle(QStringLiteral("書式設定"));
    auto *inner = new QVBoxLayout(PanelProperty);
    inner->setContentsMargins(2, 2, 2, 2);
    auto *title = new QLabel(QStringLiteral("書式設定"), PanelProperty);
    title->setObjectName(QStringLiteral("PanelPropertyCaption"));
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setCursor(Qt::SizeAllCursor);
    // The filter recognises this label by its object name, so the name set above and the one
    // tested in eventFilter have to agree.
    title->installEventFilter(this);
    inner->addWidget(title);
    PageControl = new QTabWidget(PanelProperty);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Created without a parent; addTab below hands the grid over to the tab widget, which then
    // owns it. The same goes for CellProperty.
    PageProperty = new TPropGrid;
    PageProperty->setObjectName(QStringLiteral("PageProperty"));
    PageProperty->SetBreakBySection(true);
    CellProperty = new TPropGrid;
    CellProperty->setObjectName(QStringLiteral("CellProperty"));
    CellProperty->SetBreakBySection(true);
    PageControl->addTab(PageProperty, QStringLiteral("ページ設定"));
    PageControl->addTab(CellProperty, QStringLiteral("セルの書式"));
    inner->addWidget(PageControl, 1);
    left->addWidget(PanelProperty);
    PnlLeft->setMinimumWidth(220);
    connect(PanelProperty, &TPanelEx::OnHide, this, &TFrmDesign::PanelPropertyHide);
    WirePropertyGrids();
}

// Builds a row for each head item and leaves all of them hidden; ArrangeHead later shows the ones
// the sheet calls for. 事業区分, 工事区分 and 単位 go into the right column, the others into the left.
void TFrmDesign::CreateHead()
{
    PnlHead = new QWidget(this);
    PnlHead->setObjectName(QStringLiteral("PnlHead"));
    auto *head = new QHBoxLayout(PnlHead);
    head->setContentsMargins(2, 2, 2, 2);
    head->setSpacing(4);
    PnlHeadLeft = new QWidget(PnlHead);
    PnlHeadRight = new QWidget(PnlHead);
    auto *leftLayout = new QVBoxLayout(PnlHeadLeft);
    auto *rightLayout = new QVBoxLayout(PnlHeadRight);
    for (QVBoxLayout *l : {leftLayout, rightLayout}) {
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    struct Row
    {
        THeadItem item;
        const char *caption;
        const char *value;
    };
    const Row rows[] = {
        {hiKoji, "$$名", "LblKojiPnl"},     {hiKosy, "工　種", "LblKosyPnl"},
        {hiSyub, "種　別", "LblSyubPnl"},   {hiSaib, "細　別", "LblSaibPnl"},
        {hiKika, "規　格", "LblKikaPnl"},   {hiMsyo, "名　称", "LblMsyoPnl"},
        {hiJigo, "事業区分", "LblJigoPnl"}, {hiKubn, "工事区分", "LblKubnPnl"},
        {hiTani, "単　位", "LblTaniPnl"},
    };
    // One width for all captions, measured on a four-character one, so that the value panels start
    // at the same x in each column.
    const int captionWidth = fontMetrics().horizontalAdvance(QStringLiteral("工事区分")) + 20;
    for (const Row &r : rows) {
        const bool leftColumn = r.item != hiJigo && r.item != hiKubn && r.item != hiTani;
        QWidget *panel = new QWidget(leftColumn ? PnlHeadLeft : PnlHeadRight);
        auto *line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(1);
        QLabel *caption = CaptionPanel(ExpandDesignWord(QString::fromUtf8(r.caption)), panel);
        caption->setFixedWidth(captionWidth);
        line->addWidget(caption);
        QLabel *value = ValuePanel(panel, r.value);
        line->addWidget(value, 1);
        // The unit row holds a label and an editable box in the same place. ArrangeHead shows one
        // of the two, and the label is kept in step with the box's text.
        if (r.item == hiTani) {
            CmbTani = new QComboBox(panel);
            CmbTani->setObjectName(QStringLiteral("CmbTani"));
            CmbTani->setEditable(true);
            CmbTani->hide();
            line->addWidget(CmbTani, 1);
            LblTani = value;
            LblTaniTani = CaptionPanel(QStringLiteral("当り"), panel);
            line->addWidget(LblTaniTani);
            connect(CmbTani, &QComboBox::currentTextChanged, this, [this] { CmbTaniChange(); });
        }
        panel->setFixedHeight(fontMetrics().height() + 8);
        // The head item is the index of both arrays, which is how ArrangeHead and ColorHeadPanels
        // reach the rows and labels again.
        HeadRows[r.item] = panel;
        HeadValues[r.item] = value;
        if (r.item == hiTani) {
            // The gap that puts the unit row level with its row of the left column.
            m_taniGap = new QWidget(PnlHeadRight);
            m_taniGap->setFixedHeight(0);
            rightLayout->addWidget(m_taniGap);
        }
        (leftColumn ? leftLayout : rightLayout)->addWidget(panel);
        panel->hide();
    }
    CreateExtraHeadRows(rightLayout, captionWidth);
    leftLayout->addStretch();
    rightLayout->addStretch();
    head->addWidget(PnlHeadLeft, 1);
    head->addWidget(PnlHeadRight);
    PnlHead->hide();
}

// The rows below the unit row that the calculation sheets show: the survey quantity per unit
// (調書数量), the station (測　点) and the quantity. The base form keeps them hidden.
void TFrmDesign::CreateExtraHeadRows(QVBoxLayout *rightLayout, int captionWidth)
{
    // Returns the hidden panel together with its line layout, so that the code below can add the
    // boxes after the caption.
    auto row = [&](const char *name, const char *caption) {
        QWidget *panel = new QWidget(PnlHeadRight);
        panel->setObjectName(QLatin1String(name));
        auto *line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(1);
        QLabel *label = CaptionPanel(QString::fromUtf8(caption), panel);
        label->setFixedWidth(captionWidth);
        line->addWidget(label);
        panel->setFixedHeight(fontMetrics().height() + 8);
        rightLayout->addWidget(panel);
        panel->hide();
        return std::pair{panel, line};
    };
    auto edit = [](QWidget *parent, const char *name, Qt::Alignment align) {
        auto *box = new QLineEdit(parent);
        box->setObjectName(QLatin1String(name));
        box->setAlignment(align | Qt::AlignVCenter);
        return box;
    };
    // The width of nine digits plus 8 pixels, used below as the least width of the edit boxes.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("0")) * 9 + 8;

    auto [cyos, cyosLine] = row("PnlHeadCyos", "調書数量");
    PnlHeadCyos = cyos;
    EdtCyosSury = edit(cyos, "EdtCyosSury", Qt::AlignRight);
    EdtCyosSury->setMinimumWidth(digits);
    EdtCyosTaniSury = edit(cyos, "EdtCyosTaniSury", Qt::AlignRight);
    EdtCyosTaniSury->setMinimumWidth(digits);
    CmbCyosTani = new QComboBox(cyos);
    CmbCyosTani->setObjectName(QStringLiteral("CmbCyosTani"));
    CmbCyosTani->setEditable(true);
    CmbCyosTani->setMinimumContentsLength(4);
    LblCyosTani = ValuePanel(cyos, "LblCyosTani");
    LblCyosTani->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ｍ２")) + 12);
    // Stands beside CmbCyosTani in the same line and starts hidden, so that at first the box alone
    // takes the space.
    LblCyosTani->hide();
    LblCyosTaniTani = CaptionPanel(QStringLiteral("当り"), cyos);
    LblCyosTaniTani->setObjectName(QStringLiteral("LblCyosTaniTani"));
    cyosLine->addWidget(EdtCyosSury, 3);
    cyosLine->addWidget(EdtCyosTaniSury, 2);
    cyosLine->addWidget(CmbCyosTani, 2);
    cyosLine->addWidget(LblCyosTani, 2);
    cyosLine->addWidget(LblCyosTaniTani);

    auto [sktn, sktnLine] = row("PnlSktn", "測　点");
    PnlSktn = sktn;
    EdtSktn = edit(sktn, "EdtSktn", Qt::AlignLeft);
    EdtSktn->setMinimumWidth(digits);
    sktnLine->addWidget(EdtSktn, 1);

    auto [sury, suryLine] = row("PnlHeadSury", "数　量");
    PnlHeadSury = sury;
    EdtSury = edit(sury, "EdtSury", Qt::AlignRight);
    EdtSury->setMinimumWidth(digits);
    suryLine->addWidget(EdtSury, 1);
}

void TFrmDesign::CreateCellBar()
{
    PnlCBar = new QWidget(this);
    PnlCBar->setObjectName(QStringLiteral("PnlCBar"));
    auto *bar = new QHBoxLayout(PnlCBar);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(2);
    EdtCellNo = new QLineEdit(PnlCBar);
    EdtCellNo->setObjectName(QStringLiteral("EdtCellNo"));
    EdtCellNo->setReadOnly(true);
    // Wide enough for a range such as AA999×AA999, the form in which DesignBookSelectionChange
    // writes a selection of several cells.
    EdtCellNo->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("AA999×AA999")) + 12);
    auto *eq = CaptionPanel(QStringLiteral("＝"), PnlCBar);
    eq->setObjectName(QStringLiteral("EdtCaptionLbl"));
    EdtCaption = new QLineEdit(PnlCBar);
    EdtCaption->setObjectName(QStringLiteral("EdtCaption"));
    bar->addWidget(EdtCellNo);
    bar->addWidget(eq);
    bar->addWidget(EdtCaption, 1);
    connect(EdtCaption, &QLineEdit::textChanged, this, [this] { EdtCaptionChange(); });
    // eventFilter watches for the focus leaving the box and then stores the text through
    // EdtCaptionExit.
    EdtCaption->installEventFilter(this);
    PnlCBar->hide();
}

// Built anew at each call, so it follows the foot grid being shown or hidden. A foot that is not
// shown is passed as null and stays out of layout and data.
TSheetLayoutBlocks TFrmDesign::LayoutBlocks() const
{
    return TSheetLayoutBlocks(WorkGrid()->Sheet(), FootShown() ? FootGrid()->Sheet() : nullptr);
}

// Falls back to the work grid when the book names no active one, so callers use the result without
// a check.
TDesignGrid *TFrmDesign::ActiveGrid() const
{
    TDesignGrid *active = DesignBook->ActiveGrid();
    return active ? active : WorkGrid();
}

// ---- virtual operations

void TFrmDesign::ArrangeHead()
{
    // Painting is held back while rows appear, vanish and change size, and the guard turns it on
    // again however the function ends. The children are then repainted one by one through
    // RefreshControls.
    PnlHead->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] {
        PnlHead->setUpdatesEnabled(true);
        RefreshControls(PnlHead);
    });
    TSheet *sheet = WorkGrid()->Sheet();
    if (sheet)
        FindStationColumns(sheet, FStationCol, FDistanceCol);
    THeadHeights heights;
    heights.Row = HeadRows[hiKoji]->height();
    heights.Tani = HeadRows[hiTani]->height();
    // Which rows appear, and whether the unit is a box or a label, is decided by
    // ArrangeHeadLayout; the code here applies the answer. Without a sheet it gets a null head.
    const THeadLayout layout =
        ArrangeHeadLayout(sheet ? WorkGrid()->GetSheetHead() : nullptr, WorkGrid()->GetDesignMode(),
                          LblTaniTani->isVisibleTo(HeadRows[hiTani]), heights);
    for (size_t item = hiKoji; item <= hiTani; ++item)
        HeadRows[item]->setVisible(layout.Shown[item]);
    // The label takes the box's text before one of them is chosen, so both show the same unit.
    LblTani->setText(CmbTani->currentText());
    LblTani->setVisible(!layout.TaniCombo);
    CmbTani->setVisible(layout.TaniCombo);
    // The unit row stands level with its row of the left column.
    int offset = 0;
    // Adds up the shown left rows that come before the one the unit row is to stand beside. Hidden
    // rows take no space and are left out; a level of 0 leaves the offset at 0.
    if (layout.TaniLevel != 0)
        for (THeadItem item : kHeadLeftRows) {
            if (item == layout.TaniLevel)
                break;
            if (layout.Shown[item])
                offset += heights.Row;
        }
    int classRows = 0;
    for (THeadItem item : {hiJigo, hiKubn})
        if (layout.Shown[item])
            classRows += heights.Row;
    // The rows for 事業区分 and 工事区分 already push the unit row down, so the gap fills just the rest.
    // With rows 24 high, two left rows before the level and one class row, 48 less 24 leaves 24.
    // More class rows than left rows would give a negative height, hence the limit at 0.
    const int gap = std::max(0, offset - classRows);
    m_taniGap->setFixedHeight(layout.Shown[hiTani] ? gap : 0);
    int right = classRows + (layout.Shown[hiTani] ? gap + heights.Tani : 0);
    // The rows a descendant shows below the unit row widen and lengthen the right column; a
    // larger font widens every row.
    int width = layout.RightWidth;
    for (QWidget *row : {HeadRows[hiJigo], HeadRows[hiKubn], HeadRows[hiTani], PnlHeadCyos, PnlSktn,
                         PnlHeadSury}) {
        if (!row->isVisibleTo(PnlHeadRight))
            continue;
        width = std::max(width, row->minimumSizeHint().width());
        // The class rows and the unit row are already counted in right, so just the three extra
        // rows add their height here.
        if (row == PnlHeadCyos || row == PnlSktn || row == PnlHeadSury)
            right += row->height();
    }
    PnlHeadRight->setFixedWidth(width);
    // An extra row on the right is enough to show the head, even when the layout by itself would
    // leave it hidden.
    const bool visible = layout.Visible || right > 0;
    PnlHead->setVisible(visible);
    // The 4 pixels are the head layout's margins, 2 above and 2 below.
    if (visible)
        PnlHead->setFixedHeight(std::max(layout.Height, right) + 4);
}

// There is no separate modified variable: the enabled state of the save commands is the flag, and
// IsModified reads it back from the menu item. Code that enables MISave for another reason would
// also make the sheet count as changed.
void TFrmDesign::SetModified(bool value)
{
    MISave->setEnabled(value);
    TBSave->setEnabled(value);
}

bool TFrmDesign::IsModified() const
{
    // Where the save item is hidden the sheet does not count as modified, so closing does not ask
    // about saving.
    return MISave->isVisible() && MISave->isEnabled();
}

// Locks the editor down to choosing links: menus and tool bars are disabled, range selection is
// turned off and the grids show the list's working links. What LeaveLinkMode needs to undo this is
// noted before it is changed.
void TFrmDesign::EnterLinkMode()
{
    FLinkReadOnly = WorkGrid()->GetReadOnly();
    auto *list = qobject_cast<TFrmLnkLst *>(FLnkLst.data());
    if (list) {
        list->Setup(FLinkReadOnly ? 2 : 0, DesignBook, WorkGrid()->GetLnkCellList(), FLnkCell);
        list->Tag = 1;
    }
    for (QMenu *menu : {MIFile, MIEdit, MITool})
        menu->menuAction()->setEnabled(false);
    CoolBar->setEnabled(false);
    const TSheetOptions options = WorkGrid()->ASheetOptions();
    // Noted from the work grid alone, as 64 or 0; LeaveLinkMode applies the answer to both grids.
    FLinkRangeSelect = (options & tsRangeSelect) ? 64 : 0;
    DesignBook->SetLnksMode(true);
    for (TDesignGrid *grid : {WorkGrid(), FootGrid()})
        if (grid->Sheet()) {
            grid->SetLinkViewList(list ? list->WorkLinks() : nullptr);
            grid->SetASheetOptions(grid->ASheetOptions() & ~tsRangeSelect);
        }
    // The cursor cell is read before UpdateGrids and gone to again afterwards, so that the user
    // stays on the same cell.
    TDesignGrid *active = ActiveGrid();
    const int col = active->Col(), row = active->Row();
    DesignBook->UpdateGrids(7);
    active->GotoCell(col, row);
}

void TFrmDesign::LeaveLinkMode()
{
    auto *list = qobject_cast<TFrmLnkLst *>(FLnkLst.data());
    if (list)
        list->Tag = 0;
    for (QMenu *menu : {MIFile, MIEdit, MITool})
        menu->menuAction()->setEnabled(true);
    CoolBar->setEnabled(true);
    DesignBook->SetLnksMode(false);
    for (TDesignGrid *grid : {WorkGrid(), FootGrid()}) {
        if (!grid->Sheet())
            continue;
        // Both grids get the read-only state the work grid had on entering.
        grid->SetReadOnly(FLinkReadOnly);
        grid->SetLinkViewList(nullptr);
        if (FLinkRangeSelect & 64)
            grid->SetASheetOptions(grid->ASheetOptions() | tsRangeSelect);
    }
    TDesignGrid *active = ActiveGrid();
    const int col = active->Col(), row = active->Row();
    DesignBook->UpdateGrids(7);
    // Goes back to the noted cell only if it lies beyond the fixed columns and rows; a cell in the
    // fixed area is not gone back to.
    if (col > active->GetFixedCols() && row > active->GetFixedRows())
        active->GotoCell(col, row);
    // Looking through the links without changing them leaves the modified state as it was.
    if (list && list->Changed())
        SetModified(true);
}

void TFrmDesign::ApplyColors(TDesignSpred *book)
{
    SetDesignPalette(*book);
}

void TFrmDesign::ColorHeadPanels()
{
    const QColor back = PaletteColor(int32_t(GetColorBackOnlyDisplay(false)));
    for (QLabel *value : HeadValues)
        if (value) {
            QPalette pal = value->palette();
            pal.setColor(QPalette::Window, back);
            value->setPalette(pal);
        }
}

// Connects the editor with its caller. The pointers are kept without being owned, so their objects
// have to live as long as the editor uses them. lsObj may be null: the editor then works on an
// empty record and SaveData has nothing to write back.
void TFrmDesign::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                       void *hostRow, void *callerData, void *xlsCtrl)
{
    ColorHeadPanels();
    FTree = tree;
    FNode = node;
    FLsObj = lsObj;
    // A copy, so the caller's record keeps its old values until SaveData assigns this one back.
    FLsData = lsObj ? *lsObj : TLsObj{};
    FHostItems = hostItems;
    FHostRow = hostRow;
    FCallerData = callerData;
    FXlsCtrl = static_cast<TZQXlsCtrl *>(xlsCtrl);
    FEmbedded = hostRow != nullptr;
    // Needs the sheet type, so it has to follow the copy into FLsData.
    InitMarume(FLsData.LsTyp, FMarume);
    WorkGrid()->SetDesignMode(false);
    SetDesignMode(WorkGrid()->GetDesignMode());
    DesignBook->SetInputMode(MIEditHead->isChecked(), MIEditMemo->isChecked());
    DesignBook->UpdateGrids(7);
    FMemoAvailable = WorkGrid()->Sheet() && WorkGrid()->Sheet()->HasMemoRows();
    WorkGrid()->viewport()->update();
    if (FootGrid())
        FootGrid()->viewport()->update();
}

// Resets the state flags, so that a freshly loaded sheet counts as neither changed nor stored. It
// has to come after anything that fills controls through their change signals, or those would set
// the flag again.
void TFrmDesign::LoadData()
{
    SetModified(false);
    FSaved = false;
    FRecalcA = false;
    FRecalcB = false;
}

// Tells whether the place SaveData writes to still exists. FNode is first looked up among the
// tree's nodes by address, because reading it after its node was deleted would touch freed memory;
// then FLsObj is looked for in the record's list in the same way. Without a tree or node there is
// nothing to check and the answer is true.
bool TFrmDesign::CallerRecordExists() const
{
    if (!FTree || !FNode)
        return true;
    const auto &nodes = FTree->GetAllItems();
    if (std::find(nodes.begin(), nodes.end(), FNode) == nodes.end())
        return false;
    const TTrObj *record = GetTrObj(FNode);
    if (!record || !record->LsList)
        return false;
    for (int i = 0; i < record->LsList->Count(); ++i)
        if (record->LsList->GetItem(i) == FLsObj)
            return true;
    return false;
}

// Writes the edited copy back to the caller's record. It throws EZQError if that record is gone;
// SaveCommand and FormCloseQuery catch this, show the message and keep the window open.
void TFrmDesign::SaveData()
{
    // Refused before anything is marked stored, so that the sheet stays modified.
    if (FLsObj && !CallerRecordExists())
        throw EZQError(QStringLiteral("保存先の計算書が見つかりません。"
                                      "計算書が削除された可能性があります。\n"
                                      "編集内容は画面に残っています。"));
    if (FMarumeChanged)
        FMarumeSaved = true;
    SetModified(false);
    FSaved = true;
    if (FLsObj)
        *FLsObj = FLsData;
}

void TFrmDesign::OutputSheet(TXlsBook &book, TAXType &entry)
{
    // Without a print object nothing is output. A foot grid that is not shown is passed as null
    // below.
    if (!FPrintOut)
        return;
    FPrintOut->Setup(FLsData, FXlsCtrl, WorkGrid(), FootShown() ? FootGrid() : nullptr);
    ArrangeHead();
    FPrintOut->OutputBook(book, entry);
}

// Shows just the listed items, in the order of the lists. Page items {2, 3, 16} get rows 0, 1 and
// 2, and the rest keep 255, which stands for not shown. An item listed twice ends up in its later
// row and leaves the earlier number without an item.
void TFrmDesign::ShowPropertyItems(std::initializer_list<int> pageItems,
                                   std::initializer_list<int> cellItems)
{
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, 255);
        SetCellItem(i, 255);
    }
    uint8_t row = 0;
    for (int item : pageItems)
        SetPageItem(item, row++);
    row = 0;
    for (int item : cellItems)
        SetCellItem(item, row++);
}

// Does the same from two functions that map an item number to its row. They are called for each
// number from 0 to kPropItems - 1, so they need an answer for the items they leave out as well.
void TFrmDesign::SetPropertyRows(uint8_t (*pageRow)(int), uint8_t (*cellRow)(int))
{
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, pageRow(i));
        SetCellItem(i, cellRow(i));
    }
}

void TFrmDesign::HideInsertItems()
{
    // An entry that was not created is null and skipped.
    for (QAction *item : {MIInsert, MISelectAll, N_AfterInsert, PMInsert, PMSelectAll})
        if (item)
            item->setVisible(false);
}

void TFrmDesign::ClearBookInColors()
{
    ApplyColors(DesignBook);
    DesignBook->Clear();
}

// ---- other operations

int TFrmDesign::ShowModalOver(QWidget *owner)
{
    // The placement stored under the form's registry key comes first; the form is centred over its
    // owner only when none could be loaded.
    FOwnerForm = owner;
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

// Differs from ShowModalOver in the last call alone, which makes the form modal to its owner.
int TFrmDesign::ShowOver(QWidget *owner)
{
    FOwnerForm = owner;
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowOwnerModal(false);
}

// Asks about each warning that is set and returns false if one is answered No, which is also the
// preset answer. The second question comes even after a No to the first. Without warnings the
// result is true at once.
bool TFrmDesign::CheckBeforeSave()
{
    bool result = true;
    auto ask = [&](const QString &text, bool &confirmed) {
        if (AskYesNo(text, MsgAnswer::No) == MsgAnswer::Yes) {
            confirmed = true;
            // A Yes also sets the modified state, so that a sheet otherwise unchanged has
            // something to store.
            SetModified(true);
        } else {
            result = false;
        }
    };
    if (FSplitWarning)
        ask(QStringLiteral("シミュレーションで分割出来ないデータが含まれています。\r\n"
                           "確認しましたか？"),
            FSplitConfirmed);
    if (FCaseWarning)
        ask(QStringLiteral("算式内の変数の大文字小文字の区別の設定が異なるデータが含まれています。"
                           "\r\n確認しましたか？"),
            FCaseConfirmed);
    return result;
}

TTrObj *TFrmDesign::GetNodeData() const
{
    return FTree && FNode ? GetTrObj(FNode) : nullptr;
}

// Lets an open cell editor take the delete command. False means that no editor was open in the
// work grid, so the caller can go on to delete cells. True means that cells must be left alone,
// even if the focus was outside the grids and no key was sent.
bool TFrmDesign::DeleteInEditor()
{
    if (!WorkGrid()->EditorMode())
        return false;
    QWidget *focus = QApplication::focusWidget();
    TDesignGrid *foot = FootGrid();
    const bool inGrid = focus && (WorkGrid()->isAncestorOf(focus) || focus == WorkGrid() ||
                                  (foot && (foot->isAncestorOf(focus) || focus == foot)));
    if (inGrid) {
        // sendEvent delivers before it returns, so the event may live on the stack.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(focus, &key);
    }
    return true;
}

void TFrmDesign::CopyTreeTo(TVstTree *tree, TVstTree *target, TVstNode *node)
{
    CopyPickedUpTree(*tree, *target, node);
}

void TFrmDesign::SetCellBarVisible(bool value)
{
    PnlCBar->setVisible(value);
}

void TFrmDesign::RefreshControls(QWidget *control)
{
    // Direct children are enough, because the recursion reaches the deeper ones.
    for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        RefreshControls(child);
    control->update();
}

// Returns true only when SaveData has run through. Typed text is committed first, since it would
// otherwise be missing from what is checked and stored.
bool TFrmDesign::SaveCommand()
{
    CommitPendingEdits();
    if (!CheckBeforeSave())
        return false;
    SetMouseCursor(this, Qt::WaitCursor);
    SuppressMouseCursor(true);
    // The guard also runs when an exception other than EZQError passes through, so the wait cursor
    // does not stay behind.
    const auto restore = qScopeGuard([this] {
        SuppressMouseCursor(false);
        SetMouseCursor(this, Qt::ArrowCursor);
    });
    try {
        SaveData();
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

bool TFrmDesign::LinkListInUse() const
{
    return FLnkLst && FLnkLst->isVisible();
}

// Brings a newly built book on screen. The sheet type goes to both grids, selection mode and Enter
// direction to the work grid alone. UpdateGrids comes last, so that it works with all of these
// settings.
void TFrmDesign::ShowBuiltBook(int lsTyp, bool selectAll, TEnterCursor enterCursor)
{
    DesignBook->RebuildTabs();
    DesignBook->SetSheetIndex(0);
    WorkGrid()->SetLsTyp(lsTyp);
    FootGrid()->SetLsTyp(lsTyp);
    WorkGrid()->SetASelectAll(selectAll);
    WorkGrid()->SetAEnterCursor(enterCursor);
    DesignBook->UpdateGrids(7);
}

// ---- layout blocks

void TFrmDesign::StoreBaseLayout()
{
    // The blocks object is a temporary that ends with this line; RestoreBaseLayout and
    // WriteLayoutDiff each work through a new one.
    LayoutBlocks().StoreBaseLayout();
}

void TFrmDesign::RestoreBaseLayout()
{
    LayoutBlocks().RestoreBaseLayout();
}

void TFrmDesign::ReadLayout(const TXMLTag &xml)
{
    LayoutBlocks().ReadLayout(xml);
}

void TFrmDesign::WriteLayoutDiff(TXMLTag &xml)
{
    LayoutBlocks().WriteLayoutDiff(xml);
}

void TFrmDesign::WriteSheetData(TXMLTag &xml, bool withData)
{
    LayoutBlocks().WriteSheetData(xml, withData);
}

void TFrmDesign::OutputBatchExcel(bool runActive, int runKind)
{
    // Writes the sheet into a print book to learn how many pages and sheets it takes. The counts
    // start at 0 and stay there on each early return, so UpdatePrintPages does not see those of a
    // previous run.
    FPageCount = 0;
    FSheetCount = 0;
    if (!FPrintOut || !IsPageCountRun(FLsData.LsLCf, runActive, runKind))
        return;
    std::unique_ptr<IXlsCtrl> ctrl = FPrintOut->CreateXlsCtrl(this);
    // ctrl ends with this function, so FXlsCtrl must not keep pointing into it. The guard is
    // declared after ctrl and therefore runs before ctrl is destroyed.
    const auto release = qScopeGuard([this, previous = FXlsCtrl] { FXlsCtrl = previous; });
    FXlsCtrl = ctrl->Ctrl();
    const QString name = OutputBookName();
    if (ctrl->CreateBook(bbPrint, name) < 0)
        return;
    ctrl->CloseBook(bbPrint, name, true);
    ctrl->AddEntry(OutputEntry(name));
    // Looks up the entry for this sheet by type and number; without one there is nothing to fill
    // and the counts stay 0.
    TAXType *entry = ctrl->FindEntry(FLsData.LsTyp, FLsData.LsNo);
    if (!entry)
        return;
    OutputSheet(ctrl->OpenEntryBook(bbPrint, *entry), *entry);
    ctrl->CloseBook(bbPrint, name, true);
    // Asked for once the filled book is closed.
    const TPageCount count = ctrl->PrintPageCount();
    FPageCount = count.PageCount;
    FSheetCount = count.SheetCount;
}

void TFrmDesign::UpdatePrintPages(bool runActive, int runKind, TXMLTag &xml)
{
    // Passes on the counts OutputBatchExcel left, which therefore has to run first. The zq::
    // prefix picks the free function; without it the name would mean this method.
    zq::UpdatePrintPages({FPageCount, FSheetCount}, FLsData.LsLCf, runActive, runKind,
                         FLsData.LsTyp, xml);
}

// ---- handlers

void TFrmDesign::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    FormShow();
}

void TFrmDesign::FormShow()
{
    // Show events can come more than once in the life of a window; the set-up below is meant for
    // the first, and a later one must not reset the cursor or the modified state.
    if (!FFirstShow)
        return;
    PaintColorButton(TBBackColor);
    PaintColorButton(TBFontColor);
    ShowPageProperty();
    PageProperty->ExpandSection(-1);
    ShowCellProperty(WorkGrid(), WorkGrid()->Col(), WorkGrid()->Row());
    CellProperty->ExpandSection(-1);
    ArrangeHead();
    DesignBook->SetSheetIndex(0);
    // DockProperty shows PnlLeft, so the visibility is noted before docking and put back after it.
    const bool wasVisible = PanelProperty->isVisibleTo(PnlLeft);
    DockProperty(0);
    PanelProperty->setVisible(wasVisible);
    PnlLeft->setVisible(wasVisible && PageControl->isTabVisible(0));
    MIProperty->setChecked(wasVisible);
    // The cursor starts on the first cell beyond the fixed ones: with 1 fixed column and 2 fixed
    // rows that is column 2, row 3.
    for (TDesignGrid *grid : {FootGrid(), WorkGrid()})
        if (grid && grid->isVisible())
            grid->GotoCell(grid->GetFixedCols() + 1, grid->GetFixedRows() + 1);
    // Filling the panels can raise change signals that mark the sheet modified, so the flag is
    // cleared after them.
    SetModified(false);
    if (FLinkModeAtShow)
        MILnkCellClick();
    FFirstShow = false;
}

// Decides whether the window may close. An open link list forbids it. For a modified sheet Cancel
// keeps the window, No drops the changes, and Yes closes only if CheckBeforeSave agrees and
// SaveData does not throw.
void TFrmDesign::FormCloseQuery(bool &canClose)
{
    canClose = !LinkListInUse();
    // A text still being typed counts: the question is asked, and Yes stores it.
    CommitPendingEdits();
    if (IsModified()) {
        const MsgAnswer answer =
            Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                            QStringLiteral("データは更新されています。保存しますか？"),
                            MsgButtons::YesNoCancel, MsgAnswer::Cancel);
        if (answer == MsgAnswer::Cancel) {
            canClose = false;
        } else if (answer == MsgAnswer::Yes) {
            if (!CheckBeforeSave()) {
                canClose = false;
            } else {
                SetMouseCursor(this, Qt::WaitCursor);
                SuppressMouseCursor(true);
                const auto restore = qScopeGuard([this] {
                    SuppressMouseCursor(false);
                    SetMouseCursor(this, Qt::ArrowCursor);
                });
                if (DesignBook->isVisible() && DesignBook->isEnabled() && WorkGrid()->isVisible())
                    WorkGrid()->CommitEdit();
                try {
                    SaveData();
                } catch (const EZQError &e) {
                    // The editor stays open with its data; the user hears why.
                    canClose = false;
                    ShowError(e.Message());
                    return;
                }
            }
        }
    }
    if (canClose) {
        // Head input is given up for data input before the window goes.
        if (MIEditHead->isChecked())
            SelectInputMode(MIEditData);
        // Lets events already queued be handled while the window still exists.
        QApplication::processEvents();
    }
}

void TFrmDesign::FormClose()
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    SaveDefaultOptions();
}

void TFrmDesign::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // The dialog's own closeEvent calls reject, which would put the question to the user a second
    // time. The flag tells reject that it has been answered, and the guard clears it so that the
    // next attempt to close asks again.
    m_closeAnswered = true;
    const auto reset = qScopeGuard([this] { m_closeAnswered = false; });
    TFormEx::closeEvent(event);
}

// Closing by command and closing by the window frame both end here, so FormClose stores placement
// and options in either case. The question is skipped when closeEvent has already asked it.
void TFrmDesign::reject()
{
    if (!m_closeAnswered) {
        bool canClose = true;
        FormCloseQuery(canClose);
        if (!canClose)
            return;
    }
    FormClose();
    TFormEx::reject();
}

// Brings the property grid, the head's cursor, the cell bar and the menus in line with the
// selection. Whole columns are passed on as the first column with row -1, whole rows as the first
// row with column -1, and columns win over rows. Otherwise the top-left cell of the merged area
// stands for the selection.
void TFrmDesign::DesignBookSelectionChange(TDesignGrid *grid, bool fromMouseUp)
{
    TSheet *sheet = grid->Sheet();
    int col = grid->Col(), row = grid->Row();
    const bool wholeCols = grid->HasSelectedCols();
    const bool wholeRows = !wholeCols && grid->HasSelectedRows();
    if (wholeCols) {
        col = grid->GetSelectedCols()->First();
        row = -1;
    } else if (wholeRows) {
        row = grid->GetSelectedRows()->First();
        col = -1;
    } else {
        TGridRect merged{col, row, col, row};
        sheet->GetMergeRect(col, row, merged);
        col = merged.Left;
        row = merged.Top;
    }
    if (!fromMouseUp)
        ShowCellProperty(grid, col, row);
    if (TSheetHead *head = grid->GetSheetHead()) {
        head->CursorCol = col;
        head->CursorRow = row;
    }
    const TGridRect sel = grid->Selection();
    // Foot rows are numbered on from the work grid: with 20 rows there, foot row 3 is shown as row
    // 23.
    const int rowBase = grid == FootGrid() ? WorkGrid()->GetRowCount() : 0;
    const QString first = CellAddress(sel.Left, sel.Top + rowBase);
    // One cell shows a single address, a range its two corners joined by ×.
    EdtCellNo->setText(sel.Left == sel.Right && sel.Top == sel.Bottom
                           ? first
                           : first + QStringLiteral("×") +
                                 CellAddress(sel.Right, sel.Bottom + rowBase));
    EdtCaption->setReadOnly(grid->GetReadOnly());
    QPalette pal = EdtCaption->palette();
    pal.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    // Cleared first, so that EdtCaptionExit has no cell to write to when the selection does not
    // start in one.
    m_captionGrid = nullptr;
    if (sel.Left > 0 && sel.Top > 0) {
        // Keeps the setText below from marking the sheet modified; it goes back to 0 right after
        // it.
        EdtCaption->setProperty("fillingTag", 1);
        // A merged area shows and takes the text of its top-left cell.
        TGridRect area{grid->Col(), grid->Row(), grid->Col(), grid->Row()};
        sheet->GetMergeRect(grid->Col(), grid->Row(), area);
        m_captionGrid = grid;
        m_captionCell = {area.Left, area.Top};
        QString text;
        sheet->GetEditText(area.Left, area.Top, text, false);
        const TCellObj *cell = sheet->StoredCell(area.Left, area.Top);
        const uint8_t kind = cell ? cell->ValueKind : CellCode::NotSet;
        // Both bits of 9 must be set here: a kind of 9 or 13 shows its text but cannot be edited.
        // A kind with 8 but not 1, such as 8 or 12, falls to the next branch and shows a fixed
        // text in place of its own. NotSet is ruled out first, so its bits are not tested.
        if (kind != CellCode::NotSet && (kind & 9) == 9) {
            EdtCaption->setReadOnly(true);
            pal.setColor(QPalette::Text, GridColors::Navy);
        } else if (kind != CellCode::NotSet && (kind & 8)) {
            text = QStringLiteral("[計算イベント]");
            EdtCaption->setReadOnly(true);
            pal.setColor(QPalette::Text, GridColors::Navy);
        }
        EdtCaption->setText(text);
        EdtCaption->setProperty("fillingTag", 0);
    }
    EdtCaption->setPalette(pal);
    // Shortcuts act on the items' states, so they follow the selection.
    SetMenus();
}

void TFrmDesign::DesignBookKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Escape in an open editor leads to a store (of the text before the edit) whose
    // change event must not mark the sheet modified; that store takes the flag back.
    const bool editing = WorkGrid()->EditorMode() || (FootGrid() && FootGrid()->EditorMode());
    FEscPressed = key == Qt::Key_Escape && modifiers == Qt::NoModifier && editing;
}

void TFrmDesign::DesignBookMouseUp()
{
    // A changed size is noticed when the mouse is released. The flag is reset, so that a later
    // click does not count the same change again.
    if (WorkGrid()->SizeChangedFlag()) {
        SetModified(true);
        WorkGrid()->SetSizeChangedFlag(false);
    }
}

bool TFrmDesign::DesignBookTabChange()
{
    // The link list was set up with the links of the sheet now shown, so the tab must not change
    // under it.
    return !LinkListInUse();
}

void TFrmDesign::DesignBookTabChangeAfter()
{
    // Stays set until the function returns, for code called from here that has to behave
    // differently during a tab change.
    m_tabChanging = true;
    const auto reset = qScopeGuard([this] { m_tabChanging = false; });
    if (DesignBook->isVisible() && DesignBook->isEnabled())
        WorkGrid()->setFocus();
    ShowPageProperty();
    ArrangeHead();
    // Has to be known before ApplyInputMode, which reads it: on a sheet without memo rows the memo
    // mode gives way to data input even while its menu item is checked.
    FMemoAvailable = WorkGrid()->Sheet()->HasMemoRows();
    ApplyInputMode();
}

void TFrmDesign::ApplyInputMode()
{
    if (MIEditHead->isChecked()) {
        DesignBook->SetInputMode(true, false);
        TDesignGrid *grid = WorkGrid();
        // In head mode the cursor goes into the last fixed row, and only if there are at least
        // two: with 3 fixed rows and 1 fixed column that is row 3, column 2.
        if (grid->GetFixedRows() >= 2)
            grid->GotoCell(grid->GetFixedCols() + 1, grid->GetFixedRows());
    } else if (FMemoAvailable && MIEditMemo->isChecked()) {
        DesignBook->SetInputMode(false, true);
    } else {
        DesignBook->SetInputMode(false, false);
    }
}

void TFrmDesign::EdtCaptionChange()
{
    if (EdtCaption->property("fillingTag").toInt() != 1)
        SetModified(true);
}

void TFrmDesign::EdtCaptionExit()
{
    TDesignGrid *grid = m_captionGrid;
    if (EdtCaption->isReadOnly() || !grid || !grid->Sheet())
        return;
    // The bar writes back to the cell it shows, and only a text that was changed.
    const auto [col, row] = m_captionCell;
    // The sheet may have become smaller since the cell was noted; a cell outside it is left alone.
    if (col > grid->GetColCount() || row > grid->GetRowCount())
        return;
    QString current;
    grid->Sheet()->GetEditText(col, row, current, false);
    if (EdtCaption->text() == current)
        return;
    grid->GetCellMethod(col, row)->SetCellStr(4, EdtCaption->text());
    WorkGrid()->viewport()->update();
    if (FootGrid())
        FootGrid()->viewport()->update();
    // Shown for the cell just written, which need not be the one the cursor is on by now.
    ShowCellProperty(grid, col, row);
}

// Stores what is still being typed in the grids, the cell bar and the property rows. The result
// speaks for the two grids alone: true if at least one of them stored a text.
bool TFrmDesign::CommitPendingEdits()
{
    bool stored = false;
    // The call stands left of the ||, so the foot grid is committed even when the work grid has
    // already stored something.
    for (TDesignGrid *grid : {WorkGrid(), FootGrid()})
        if (grid && grid->Sheet())
            stored = grid->CommitPendingEdit() || stored;
    // Needed only while the bar has the focus, because losing it has already run EdtCaptionExit.
    if (PnlCBar->isVisible() && EdtCaption->hasFocus())
        EdtCaptionExit();
    // So does a value typed into a property row.
    for (TPropGrid *grid : {PageProperty, CellProperty})
        grid->Commit();
    return stored;
}

void TFrmDesign::CmbTaniChange()
{
    // Runs for changes made by code too, so filling the box marks the sheet modified until the
    // flag is cleared again.
    LblTani->setText(CmbTani->currentText());
    SetModified(true);
}

// Puts the property window left for 0, right for 1, or makes it a floating tool window for -1.
// Side is kept, so that eventFilter can tell whether a drop changes anything.
void TFrmDesign::DockProperty(int side)
{
    FDockSide = side;
    if (side == -1) {
        const QRect at = PanelProperty->geometry().translated(PanelProperty->mapToGlobal(QPoint()));
        // Changing the parent hides a widget, so the caller has to show the panel again, as
        // eventFilter does after the drop.
        PanelProperty->setParent(this, Qt::Tool);
        PanelProperty->setGeometry(at);
        PnlLeft->hide();
        return;
    }
    if (PanelProperty->parentWidget() != PnlLeft) {
        PanelProperty->setParent(PnlLeft);
        PnlLeft->layout()->addWidget(PanelProperty);
    }
    // The splitter moves a widget it already holds, so this also changes sides. The stretch
    // factors then follow the new order, and the extra width still goes to PnlRight.
    PnlClient->insertWidget(side == 0 ? 0 : 1, PnlLeft);
    PnlClient->setStretchFactor(side == 0 ? 1 : 0, 1);
    PnlClient->setStretchFactor(side == 0 ? 0 : 1, 0);
    PnlLeft->show();
}

void TFrmDesign::PanelPropertyHide()
{
    // isVisibleTo is false only if the panel itself was hidden. When it vanishes because PnlLeft
    // or the whole form is hidden, PnlLeft is left as it is.
    if (PnlLeft && PanelProperty->parentWidget() == PnlLeft && !PanelProperty->isVisibleTo(PnlLeft))
        PnlLeft->hide();
    MIProperty->setChecked(false);
    if (PanelProperty->property("userTag").toInt() != 1)
        PanelProperty->setProperty("userTag", -1);
}

void TFrmDesign::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget *focus = QApplication::focusWidget();
        // The property grids and the book handle Return themselves; elsewhere it moves the focus
        // on as Tab does.
        const bool gridOwned =
            focus && (PageProperty->isAncestorOf(focus) || CellProperty->isAncestorOf(focus) ||
                      DesignBook->isAncestorOf(focus));
        if (!gridOwned) {
            focusNextChild();
            // The text of the next box is selected, so that typing replaces it.
            if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                edit->selectAll();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape)
        return; // Esc belongs to the grids and edits, it does not close the editor
    TFormEx::keyPressEvent(event);
}

bool TFrmDesign::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtCaption && event->type() == QEvent::FocusOut)
        EdtCaptionExit();
    // The property window's caption drags it; it docks by where it is dropped.
    if (watched->objectName() == QLatin1String("PanelPropertyCaption")) {
        if (event->type() == QEvent::MouseButtonPress) {
            TPropGrid *active = PageControl->currentIndex() == 0 ? PageProperty : CellProperty;
            // Noted at the press, because docking moves the grid to another parent and size; it is
            // set again after the drop.
            FDragKeyColWidth = active->KeyColWidth();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
            const int side = PropertyDockSide(at.x(), width());
            // A drop on the side where the window is already docked changes nothing, while a
            // floating window is moved at each drop.
            if (side != FDockSide || side == -1) {
                DockProperty(side);
                PanelProperty->show();
                if (side == -1)
                    PanelProperty->move(mouse->globalPosition().toPoint());
                TPropGrid *active = PageControl->currentIndex() == 0 ? PageProperty : CellProperty;
                active->SetKeyColWidth(FDragKeyColWidth);
            }
        }
    }
    // The events are only watched, not swallowed, so the label and the box still get them.
    return TFormEx::eventFilter(watched, event);
}

} // namespace zq
