/*
 * Runs the calculation sheet window in two forms, unit quantity and price breakdown, which
 * IsPriceSheet tells apart. LoadData fills Model from the work's tables and builds the pages;
 * SaveData first collects edits still pending in the controls, then stores. The tree and the price
 * table are two views of the same items: an edit changes the item, Price recalculates amounts and
 * totals, and ShowPriceTable rebuilds m_table and the grid from them. For recalculation runs a
 * second editor does the same load and store without a window, and RegisterCalPEditors chooses
 * between the two.
 */
#include "costcalc/unitprice/ui/FrmCalP.h"

#include "calcsheets/CalGSheet.h"
#include "calcsheets/CommonSheet.h"
#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "controls/VstNodes.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/productivity/ui/FrmSPKonkyo.h"
#include "costcalc/ui/FrmSekPaJkn.h"
#include "costcalc/unitprice/CalPHint.h"
#include "costcalc/unitprice/CalPMasterRefresh.h"
#include "costcalc/unitprice/CalPPrintFeed.h"
#include "costcalc/unitprice/CalPSekPaItems.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/FieldSize.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "formula/RPZQ.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/InputState.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/DesignFormEditor.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/VstCalcTree.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <cmath>

namespace zq::unitprice {

using namespace calcsheets;
using namespace CellCode;
using namespace Qt::StringLiterals;

namespace {

// Height in pixels of the strip at the bottom of the grid where no hint appears: in a viewport 300
// high, positions below y = 290 show none.
constexpr int kHintBottomMargin = 10;
// Background of the one row that stands in for an empty table; FillPriceGrid sets ordinary cells
// to -1 instead.
constexpr int kEmptyRowColour = 41;

// The state images of the 細別 tree: 1 and 5 of the 単位数量計算書, and for the 代価表 the
// overhead classes (9 none, 10 "0" ... 26 "T"), each in an error form (+ 20) and, with the
// flag "%st_sflg", a marked form (+ 40).
QIcon StatePicture(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    // Worked example: 70 % 40 = 30 falls in the error band, so the base is 30 - 20 = 10, which
    // draws "0" in the error colours, and as 70 is at least 40 the green dot is added below.
    const bool error = index == 5 || (index % 40 >= 29 && index % 40 <= 46);
    const int base = (index % 40 >= 29) ? index % 40 - 20 : index % 40;
    g.setPen(QColor(0x50, 0x50, 0x50));
    g.setBrush(error ? QColor(0xe0, 0x40, 0x40) : QColor(0xf0, 0xf0, 0xf0));
    g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    static const struct
    {
        int Image;
        const char *Text;
    } kClasses[] = {{10, "0"}, {11, "1"}, {12, "2"}, {15, "5"},
                    {17, "7"}, {19, "9"}, {24, "P"}, {26, "T"}};
    for (const auto &c : kClasses)
        if (base == c.Image) {
            QFont font = g.font();
            font.setPixelSize(10);
            font.setBold(true);
            g.setFont(font);
            g.setPen(error ? Qt::white : QColor(0x20, 0x40, 0x80));
            g.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QLatin1String(c.Text));
        }
    if (index >= 40) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x20, 0x90, 0x30));
        g.drawEllipse(QRectF(10, 10, 5, 5));
    }
    return QIcon(pixmap);
}

// Painted once, at the first call, and shared from then on. A function-local static also delays
// the painting until an application object exists, which QPixmap needs. Index 0 is an empty icon,
// so that state shows no picture.
const QList<QIcon> &CalPStateImages()
{
    static const QList<QIcon> images = [] {
        QList<QIcon> l;
        for (int i = 0; i < 90; ++i)
            l << (i == 0 ? QIcon() : StatePicture(i));
        return l;
    }();
    return images;
}

// Relies on the caption being the first widget in the row's layout. Gives null when the row, its
// layout or a label in that place is missing, so callers test the result.
QLabel *CaptionOf(QWidget *row)
{
    if (!row || !row->layout() || row->layout()->count() == 0)
        return nullptr;
    return qobject_cast<QLabel *>(row->layout()->itemAt(0)->widget());
}

// "m" becomes " m 当り"; an empty unit gives an empty text, so the suffix never stands alone.
QString PerUnitText(const QString &unit)
{
    return unit.isEmpty() ? QString() : u" "_s + unit + u" 当り"_s;
}

TInstallOptions InstallOptions()
{
    // Without a resource object the default options apply.
    const TZQResource *resource = ZQResource();
    return resource ? ReadInstallOptions(*resource) : TInstallOptions();
}

// The work's table tool for one load or store of the sheet.
class TCalPWindowTool : public TDbTblTool
{
public:
    explicit TCalPWindowTool(TDbZQ &db)
        : TDbTblTool(&db)
    {
        // The work number and the formula services come from the database object, so a tool made
        // for one load or store is ready for Model without further set-up.
        SetWorkNo(db.WorkId());
        Formula = db.FormulaServices.get();
    }
};

} // namespace

TCalPRounding TFrmCalP::ProgramRounding()
{
    const TZQResource *resource = ZQResource();
    return resource ? RoundingOf(*resource) : TCalPRounding();
}

TFrmCalP::TFrmCalP(TDbZQ *db, QWidget *owner)
    : TFrmCalN(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmCalP"));
    setWindowTitle(QStringLiteral("zadezizov(代価表)"));
    // Sheet, Cycle and Model take their copies of the flag once, here, while BatchRun() reads the
    // database's flag at each call.
    Sheet.BatchRun = Cycle.BatchRun = BatchRun();
    Model.BatchRun = BatchRun();
    DruvoMode = zq::CostCalcMode();
    const TInstallOptions options = InstallOptions();
    TrackWork = options.OptQZQMode;
    SekSupMode = options.SekSupMode;
    CreateItemCommands();
    CreateSketchPanel();
    // Price reports a changed item through this call and so needs no knowledge of the tree. Items
    // without a node have no picture to refresh.
    Price.NodeChanged = [this](TSbtItem &item) {
        if (item.Node)
            UpdateNodeImage(item.Node, false);
    };

    // Each keystroke restarts the timer, so the formula is evaluated once typing has paused for
    // 150 ms and not for every half-typed text. Code that stores or moves to another item must
    // flush a running timer first, as SaveData and ShowNodeRows do.
    PerAnsrTimer.setSingleShot(true);
    PerAnsrTimer.setInterval(150);
    connect(&PerAnsrTimer, &QTimer::timeout, this, [this] {
        SetModified(true);
        CommitPerAnsr();
    });
    // textEdited comes from typing and not from setText, so showing another item's quantity does
    // not start the timer.
    connect(EdtPerAnsr, &QLineEdit::textEdited, this, [this] { PerAnsrTimer.start(); });
    // The quantity variable is kept in TANSLISTANSWER: a longer name would name another variable
    // once saved.
    LimitEditBytes(EdtVariable, FieldSize(TableDefTL(), "TANSLISTANSWER"),
                   u"数量（変数または実数）"_s);
    EdtPerAnsr->installEventFilter(this);
    connect(CmbPerTani, &QComboBox::editTextChanged, this, [this] { CmbPerTaniChange(); });

    LvlItem->SetMultiSelect(true);
    LvlItem->SetImages(TreeImages());
    LvlItem->SetStateImages(CalPStateImages());
    // An empty result leaves the view's default colour. An unselected item (ISlt 0) is drawn grey,
    // and in a lighter grey while it is highlighted in the focused tree. The colour for special
    // codes applies to unit quantity sheets and gives way to the highlight.
    LvlItem->Model().ExtraData = [this](const TVstNode *node, int role) -> QVariant {
        const TSbtItem *item = ItemOf(node);
        if (role != Qt::ForegroundRole || !item)
            return {};
        if (item->ISlt == 0)
            return LvlItem->hasFocus() && LvlItem->IsSelected(node) ? QColor(192, 192, 192)
                                                                    : QColor(Qt::gray);
        if (!IsPriceSheet() && IsSpecialItemCode(item->Sub.Code) &&
            !(LvlItem->IsSelected(node) && LvlItem->hasFocus()))
            return PaletteColor(int32_t(GetColorFontTrSpcNod(false)));
        return {};
    };
    // In the cost calculation a selected item without its price carries a fuchsia bar below
    // its pictures.
    LvlItem->CellPainted = [this](QPainter &painter, const QRect &cell, const TVstNode &node) {
        const TSbtItem *item = ItemOf(&node);
        if (!IsPriceSheet() || DruvoMode != 1 || !item || item->ISlt != 1 || item->Err.Flag == 0)
            return;
        // The bar is as wide as two pictures: with images 16 pixels wide it runs for 32, starting
        // 2 pixels into the cell.
        const int width = LvlItem->ImageSize().width();
        painter.fillRect(QRect(cell.left() + 2, cell.bottom() - 2, 2 * width, 3), Qt::magenta);
    };
    LvlItem->viewport()->installEventFilter(this);
    // Moving in the grid selects the item in the tree, and FocusRowOfItem does the reverse. Both
    // stop when the other side already agrees, which keeps them from calling each other endlessly.
    connect(DesignBook, &TDesignSpred::OnSelectionChange, this, [this](TDesignGrid *) {
        if (IsPriceSheet())
            FocusItemOfRow();
    });
    // Without tracking, Qt sends mouse moves only while a button is down, and the price hint has
    // to follow the bare pointer.
    WorkGrid()->setMouseTracking(true);
    WorkGrid()->viewport()->setMouseTracking(true);
    WorkGrid()->viewport()->installEventFilter(this);
    StatusBar->installEventFilter(this);
}

// The hint label is created without a parent, so Qt's parent-child clean-up does not reach it.
TFrmCalP::~TFrmCalP()
{
    delete HintWindow;
}

bool TFrmCalP::BatchRun() const
{
    return m_db && m_db->ReCalcRunning;
}

bool TFrmCalP::IsPriceSheet() const
{
    return SheetKindBase(FLsData.LsTyp) == skPriceBreakdown;
}

TCalPSheetFacts TFrmCalP::Facts() const
{
    TCalPSheetFacts f;
    f.PriceSheet = IsPriceSheet();
    f.Revised = Model.Project.Revised();
    f.DruvoMode = DruvoMode;
    // True when the project's SekiKubn holds any text at all.
    f.EstimateClass = !Model.Project.SekiKubn.isEmpty();
    return f;
}

// Has to be called before Setup or SetupSheet, which look up the tree and its record through these
// two members. Neither is owned here.
void TFrmCalP::SetTree(TVstDisp *tree, TVstNode *node)
{
    TreeDisp = tree;
    m_treeNode = node;
}

void TFrmCalP::SetupSheet(TLsObj *sheet)
{
    // The cast gives null when the design tree is not a TVstView, and Setup is then called without
    // a view.
    TVstView *tree = TreeDisp ? dynamic_cast<TVstView *>(&TreeDisp->Tree()) : nullptr;
    Setup(tree, m_treeNode, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmCalP::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    CostCalcMode = DruvoMode;
    const bool price = lsObj && SheetKindBase(lsObj->LsTyp) == skPriceBreakdown;
    if (price && m_db) {
        const TTrObj *record = TreeDisp ? TreeDisp->Record(m_treeNode) : nullptr;
        // LoadData later compares this with 2 for Price; 0 stands in when the tree has no record
        // for the node.
        m_aggregationKind = record ? record->TrSyukei.Kind : 0;
    }
    if (price && !BatchRun())
        MoveLevelTreeBesideBook();
    TFrmCalN::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    WidePrint = GlobalSettings.BasicCalCGCommonA4Style;
    // What follows concerns menus and the hint of a visible price sheet, so unit quantity sheets
    // and batch runs leave here, and HintWindow stays null for them.
    if (!price || BatchRun())
        return;
    // CreateItemCommands gave these commands captions that speak of materials; on a price sheet
    // they speak of unit prices.
    const std::pair<QAction *, const char16_t *> renames[] = {
        {MIZryAddMst, u"単価追加(マスタ参照)..."},
        {MIZryAddUsr, u"単価追加(スペシャル)..."},
        {MIZryEdit, u"単価変更..."},
        {MITreeSelect, u"単価の選択/非選択"}};
    for (const auto &[item, caption] : renames)
        item->setText(QString::fromUtf16(caption));
    // In this mode the sheet offers no print, view or Excel output. Some of the actions may not
    // exist, hence the null test.
    if (DruvoMode == 1)
        for (QAction *a : {MIExcel, MIView, MIPrint, MIOrgExcel, MIOrgView, MIOrgPrint, TGPrint,
                           TGView, TGExcel, TBPrint, TBView, TBExcel})
            if (a)
                a->setVisible(false);
    HintWindow = new QLabel(nullptr, Qt::ToolTip);
    HintWindow->setObjectName(QStringLiteral("HintWindow"));
    HintWindow->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    HintWindow->setStyleSheet(QStringLiteral("QLabel { background: palette(tool-tip-base); "
                                             "border: 1px solid gray; padding: 2px; }"));
}

void TFrmCalP::MoveLevelTreeBesideBook()
{
    // BookSplitter doubles as the mark that the move is done, so a second Setup changes nothing.
    if (BookSplitter)
        return;
    auto *layout = qobject_cast<QBoxLayout *>(PnlRight->layout());
    if (!layout)
        return;
    // The formula frame keeps a hidden stand-in, so that its splitter keeps its three panes.
    auto *standIn = new QWidget;
    standIn->setObjectName(u"PnlSbtStandIn"_s);
    SbtSplitter->replaceWidget(SbtSplitter->indexOf(PnlSbtFrame), standIn);
    standIn->hide();
    BookSplitter = new QSplitter(Qt::Horizontal, PnlRight);
    BookSplitter->setObjectName(u"SbtBookSplitter"_s);
    BookSplitter->setChildrenCollapsible(false);
    // The splitter takes over the book's place in the layout before the book is moved into it.
    // Giving the book a new parent first would drop it from the layout and leave nothing to
    // replace.
    layout->replaceWidget(DesignBook, BookSplitter);
    BookSplitter->addWidget(PnlSbtFrame);
    BookSplitter->addWidget(DesignBook);
    BookSplitter->setStretchFactor(1, 1);
    // Leaving its former splitter took the frame's parent away, which hides a widget, so it is
    // shown explicitly.
    PnlSbtFrame->show();
    // The tree starts as wide as 22 letters X in the current font and the book gets the rest, at
    // least 1 pixel even before the window has a real width.
    const int least = QFontMetrics(font()).horizontalAdvance(QString(22, u'X'));
    BookSplitter->setSizes({least, std::max(1, width() - least)});
}

// ------------------------------------------------------------------ load and store

void TFrmCalP::LoadData()
{
    TFrmCalN::LoadData();
    Cycle.SheetKind = FLsData.LsTyp;
    Cycle.CaseSensitive = GlobalSettings.BasicSysAnsCaseSensitive;
    Sheet.SheetNo = FLsData.LsNo;
    Model.Header = FLsData;
    Model.RemarksBlock = IsPriceSheet() && DruvoMode == 1 && !TrackWork;
    Price.TrackWork = TrackWork;
    Price.AggregationKind2 = m_aggregationKind == 2;
    // A null pointer tells Model to work without prices. Price is a member of this window, so the
    // address stays good as long as Model does.
    Model.Pricing = IsPriceSheet() ? &Price : nullptr;
    // The package object is made anew at each load. Price holds a bare pointer to it, so the next
    // line must follow or Price would keep the address of the deleted one.
    Package = std::make_unique<TCalPPackage>(Model, m_db);
    Price.Package = Package.get();
    Model.ReselectTypedOnly = GlobalSettings.RenkeiSlctTypCP;
    ConnectServices();
    if (m_db) {
        Model.Project = ReadCalPProject(*m_db);
        LoadCalGTreeMasters(*m_db, m_masters);
        Model.TreeMasters = &m_masters;
        TCalPWindowTool tool(*m_db);
        Price.Rates = ReadContractRates(tool);
        TCalPTablesLease lease(tool);
        Model.Tool = &tool;
        // The tool is a local object. The guard clears Model's pointer to it however the block is
        // left, an exception included.
        const auto release = qScopeGuard([this] { Model.Tool = nullptr; });
        if (Model.Load(lease.Tables())) {
            std::optional<TVstCalcTree> calcTree;
            if (TreeDisp)
                calcTree.emplace(*TreeDisp);
            // Variables are gathered only after a successful load. The calculation tree is
            // optional, so a sheet opened outside a design tree passes null.
            Model.GatherVariables(tool, calcTree ? &*calcTree : nullptr, m_treeNode, nullptr);
        }
        if (IsPriceSheet())
            m_overheadNames = OverheadKindNames(Model.Project, TrackWork);
    }
    if (Model.SheetRow.Count() > 0) {
        FMemSLW->Clear();
        FMemSLW->AddRow();
        // The first sheet row is copied to FMemSLW, from which ShowNodeRows takes a header text.
        Model.SheetRow.SetRowIndex(0);
        Model.SheetRow.CopyToMem(*FMemSLW);
    }
    NeedsRecalc = Model.NeedsRecalc;
    FSplitWarning = HasUnsplittable = Model.Unsplittable;
    FCaseWarning = CaseSettingDiffers = Model.CaseDiffers;
    // The column numbers depend on mode and TrackWork and must be known before the price table
    // page is built from them.
    Columns = PriceTableColumns(DruvoMode, TrackWork);

    // PageTypes runs parallel to the sheets of the book: the build methods take its size less one
    // as the index of the page just added. It therefore starts empty, as does the list that owns
    // the page heads.
    m_heads.clear();
    PageTypes.clear();
    // The order of these calls is the order of the pages, the formula page before the price table.
    SetColumnLayout(ptUnitQuantity);
    SetColumnLayout(ptPriceTable);
    DesignBook->RebuildTabs();
    AttachEditors();
    ReadStoredLayout();
    ShowSketch();
    LblBlokPnl->setText(FLsData.LsNam);
    m_quantityItem = Model.Root;
    // The previous values show in a revised design whose sheet was updated.
    UnitPriceCount = int(Model.AllNodes().size());
    FigureMaterialLock = Model.Root && Model.IsUpdatedItem(*Model.Root);
    RecalcAllNodes(nullptr);
    // A start item set before loading found no tree to search and was merely remembered, so the
    // selection is made now.
    if (m_startItem > 0)
        SetStartItem(m_startItem);
}

void TFrmCalP::AttachEditors()
{
    // Cycle's list of top items is emptied before the editors are attached again, so items of an
    // earlier load do not remain in it.
    Cycle.TopItems.clear();
    for (TVstNode *node : Model.AllNodes()) {
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        // The last argument tells whether the item stands at the top: its node has no parent or
        // has level 0.
        AttachEditor(item, false, node->GetParent() == nullptr || node->GetLevel() == 0);
        FillItemEditor(*item, *EditorOf(item));
    }
}

void TFrmCalP::SaveData()
{
    TakePendingEdits();
    // A quantity typed within the last 150 ms has not reached its item yet. Committing it now
    // keeps it from being left out of the store.
    if (PerAnsrTimer.isActive()) {
        PerAnsrTimer.stop();
        CommitPerAnsr();
    }
    // The formula editors hold the current text, so it is read back into the items before Model
    // writes them.
    for (TVstNode *node : Model.AllNodes())
        if (TSbtItem *item = ItemOf(node); item && EditorOf(item))
            ReadItemEditor(*item, *EditorOf(item));
    // The case and split marks are cleared in the stored data only if the matching warning was
    // confirmed in this window.
    Model.ClearCaseFlag = FCaseConfirmed;
    Model.ClearSplitMarks = FSplitConfirmed;
    PrepareStore();
    if (m_db) {
        TCalPWindowTool tool(*m_db);
        TCalPTablesLease lease(tool);
        Model.Tool = &tool;
        const auto release = qScopeGuard([this] { Model.Tool = nullptr; });
        Model.Save(*m_db, lease.Tables());
        m_db->Modified = true;
        MarkPickUp();
    }
    // The base class saves last, after the edits have been read back and the tables written.
    TFrmCalN::SaveData();
}

// ------------------------------------------------------------------ the pages

void TFrmCalP::AddSheetPage(const QString &name, int colCount, int pageType, int fixedRows,
                            int fixedCols, int rowCount)
{
    DesignBook->NewSheet(name, 0, colCount, rowCount, fixedCols, fixedRows, 0, 0);
    PageTypes.push_back(pageType);
    // NewSheet has just appended the page, so the last sheet of the book is the one to set up.
    TSheet *work = WorkGrid()->Book()->GetSheet(WorkGrid()->Book()->SheetCount() - 1);
    work->PaperOrient = 1;
    work->CursorDir = CursorRight;
    auto head = std::make_unique<zq::TSheetHead>();
    head->PageType = pageType;
    // The cursor starts on the first cell past the fixed ones: 3 fixed columns and 2 fixed rows
    // put it at column 4, row 3.
    head->CursorCol = fixedCols + 1;
    head->CursorRow = fixedRows + 1;
    // The sheet keeps a bare pointer while m_heads owns the object, so a head must not be released
    // while its sheet is still in use.
    work->HeadRecord = head.get();
    m_heads.push_back(std::move(head));
    TMarumeList *marume = work->GetMarumeList();
    // Every page starts with the same seven rounding entries, of kind 1 with 3 digits.
    for (int i = 0; i < 7; ++i) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Kind = 1;
        item->Digits = 3;
    }
}

void TFrmCalP::SetColumnLayout(int pageType)
{
    if (pageType == ptUnitQuantity)
        BuildFormulaPage();
    else if (pageType == ptPriceTable)
        BuildPriceTablePage();
    StoreBaseLayout();
}

void TFrmCalP::BuildFormulaPage()
{
    AddSheetPage(u"算式"_s, 5, ptUnitQuantity, 1, 0, 10);
    TSheet *work = WorkGrid()->Book()->GetSheet(int(PageTypes.size()) - 1);
    const QString name = IsPriceSheet() ? u"単 価 表 構 成"_s : u"材料／規格"_s;
    ArrangeRowPage(*work, *work->FootSheet(), {name, name, u"算　　　　　　　　　　　式"_s});
    zq::TSheetHead *head = m_heads.back().get();
    for (int b : {7, 8, 12, 13})
        head->Items[b] = 0;
    head->Items[9] = head->Items[10] = 3;
    head->Items[11] = IsPriceSheet() ? 0 : 1;
}

void TFrmCalP::BuildPriceTablePage()
{
    if (QLabel *caption = CaptionOf(PnlHeadSury)) {
        // The caption is longer than the one it replaces may be, so the label's fixed width is
        // measured again from the new text, plus 16 pixels.
        caption->setText(u"単位数量（変数または実数）"_s);
        caption->setFixedWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + 16);
    }
    AddSheetPage(u"単価表"_s, Columns.Last, ptPriceTable, 2, 3, 20);
    TSheet *work = WorkGrid()->Book()->GetSheet(int(PageTypes.size()) - 1);
    // Grid rows are matched to m_table.Rows by position alone, so the options that would let the
    // grid insert rows by itself are taken away, along with selecting columns, rows or ranges.
    work->Options = TSheetOptions(work->Options & ~(tsMultiSelect | tsAutoRowsInsert | tsMemoProc |
                                                    tsColsSelect | tsRowsSelect | tsRangeSelect));
    zq::TSheetHead *head = m_heads.back().get();
    for (int b : {4, 5, 6, 7, 8, 11, 12, 13})
        head->Items[b] = 0;
    head->Items[9] = head->Items[10] = 3;
    struct TCol
    {
        int Col;
        const char16_t *Heading;
        Extended Width;
        uint8_t HAlign;
        int InputLength, Wrap;
    };
    const TCol cols[] = {{Columns.Name, u"名　称", 16, HaLeft, 40, 20},
                         {Columns.Kika, u"規　格", 20, HaLeft, 48, 24},
                         {Columns.Tani, u"単　位", 8, HaCenter, 0, 0},
                         {Columns.Sury, u"数　量", 12, HaRight, 0, 0},
                         {Columns.Tanka, u"単　価", 14, HaRight, 0, 0},
                         {Columns.Kingaku, u"金　額", 14, HaRight, 0, 0},
                         {Columns.Tekiyo, u"摘　要", 23, HaLeft, 60, 30}};
    for (const TCol &c : cols) {
        // A negative number marks a column that the current mode does not have.
        if (c.Col < 0)
            continue;
        TListObj *rec = work->GetColRecord(c.Col, 1);
        rec->Size = c.Width;
        // The cells hold text, since quantities, prices and amounts arrive from m_table as
        // finished strings.
        rec->DefCell->DataType = DtText;
        rec->DefCell->HAlign = c.HAlign;
        rec->DefCell->VAlign = VaCenter;
        rec->DefCell->InputLength = c.InputLength;
        rec->DefCell->WrapWidth = uint8_t(c.Wrap);
        TCellObj *heading = work->CellForWrite(c.Col, 2);
        heading->HAlign = HaCenter;
        heading->Protect = PrAll;
        work->SetCellValue(c.Col, 2, false, false, QString::fromUtf16(c.Heading), 0);
    }
    work->GetRowRecord(1, 1)->Size = 16;
    work->GetRowRecord(2, 1)->Size = 16;
    // Row 3 is the first data row, after two fixed ones, and is twice as high as a heading row: a
    // name of 40 wrapped at 20 fills two lines, as do 48 at 24 and 60 at 30.
    work->GetRowRecord(3, 1)->Size = 32;
    work->MergeCells(Columns.First, 1, 0, Columns.Last - Columns.First);
    TCellObj *title = work->CellForWrite(Columns.First, 1);
    title->HAlign = HaCenter;
    title->Protect = PrAll;
    // A placeholder title; FillPriceGrid replaces it with the title of the table it shows.
    work->SetCellValue(Columns.First, 1, false, false, u" １ 次 単 価 表 "_s, 0);
}

void TFrmCalP::ShowPage(int pageType)
{
    if (pageType == ptUnitQuantity) {
        if (TSheet *sheet = PageSheet(ptUnitQuantity)) {
            // The two labels repeat the headings of the formula page, and stay empty where a
            // heading cell was never stored.
            LblSbtLbl->setText(sheet->StoredCell(2, 1) ? sheet->StoredCell(2, 1)->Texts[0]
                                                       : QString());
            LblEditLbl->setText(sheet->StoredCell(3, 1) ? sheet->StoredCell(3, 1)->Texts[0]
                                                        : QString());
        }
        return;
    }
    if (pageType != ptPriceTable)
        return;
    WorkGrid()->SetAAutoCalcSheet(true);
    FootGrid()->SetAAutoCalcSheet(true);
    DesignBook->Splitter()->setVisible(true);
    PnlCalcFrame->setVisible(false);
    LblSbtLbl->setText(u"単 価 表 構 成"_s);
    LblEditLbl->setText(u" "_s);
    if (IsPriceSheet()) {
        TBusyCursor busy;
        // LoadData has only just worked out the sheet when the page first appears, so that showing
        // skips the recalculation. Coming back from the formula page does it in full, since
        // formulas may have changed there.
        if (m_firstPriceShow) {
            m_firstPriceShow = false;
        } else {
            // Old errors are wiped first so that a corrected formula does not keep its mark. Then
            // the order matters: formulas give quantities, amounts need quantities, totals need
            // amounts, and the tree's pictures come last.
            for (const auto &item : Sheet.Items)
                item->Err = TErrInfo();
            Cycle.RecalcFormula(0, nullptr);
            Price.CalcAllItemAmounts();
            Price.CalcAllTotals();
            RecalcAllNodes(nullptr);
        }
    }
    // Forced, because the values may have changed although the table still belongs to the same
    // parent.
    ShowPriceTable(true);
}

void TFrmCalP::NodeChecked(TVstNode *node, bool shown)
{
    // Applies to top nodes of a price sheet; the state of nodes further down does not open or
    // close anything.
    if (!IsPriceSheet() || !node || node->GetLevel() != 0)
        return;
    if (shown)
        LvlItem->Expand(node, true);
    else
        LvlItem->Collapse(node, true);
}

void TFrmCalP::AfterRowsBuilt()
{
    if (!IsPriceSheet() || CurrentPageType() != ptPriceTable)
        return;
    Price.CalcAllItemAmounts();
    Price.CalcAllTotals();
    ShowPriceTable(true);
}

void TFrmCalP::RowFocused(TSbtItem *item)
{
    if (!IsPriceSheet() || !item || !item->Node)
        return;
    // The item's own amount is brought up to date before the totals that contain it. An item at
    // the top has no parent, so its totals start at the root of the model.
    Price.CalcItemAmount(*item);
    TSbtItem *parent = ParentItemOf(*item);
    if (parent || Model.Root)
        Price.CalcTotalsUp(parent ? *parent : *Model.Root);
    ShowPriceTable(true);
}

void TFrmCalP::MITopicClick()
{
    if (!TakeCommandGuard())
        return;
    ShowManual(SheetKindCode(SheetKindBase(FLsData.LsTyp)));
}

// ------------------------------------------------------------------ command state

TCalPCommandFacts TFrmCalP::CommandFacts() const
{
    TCalPCommandFacts f;
    f.PriceSheet = IsPriceSheet();
    f.Tree = ItemTreeFocused();
    const std::vector<TSbtItem *> selected = SelectedItems();
    f.Sel = int(selected.size());
    f.Item = CurrentItem() != nullptr;
    TRichEditZQ *editor = ActiveFormulaEditor();
    f.Editing = editor != nullptr;
    // The second test matters when both are null: without it, no current item and no figure item
    // would count as a match.
    f.Sketch = editor && CurrentItem() == FigureItem && FigureItem;
    TObjItem *object = ActiveRowObject();
    f.Objects = f.Editing;
    // -1 means that the active row holds no object.
    f.RowKind = object ? object->Kind : -1;
    f.RowFreeForm = object && object->Calc && object->Calc->IsFolderFreeForm();
    f.RowExcel = IsExcelDrawing(object);
    f.CanUndo = editor && editor->CanUndo();
    f.CanRedo = editor && editor->CanRedo();
    f.HeadInput = IsHeadInput();
    f.PriceTablePage = CurrentPageType() == ptPriceTable;
    if (f.PriceTablePage && PriceSheet()) {
        // Grid rows count from the first data row: with data starting at row 3, grid row 5 is
        // entry 2 of the table. The cursor may stand on a heading or on the placeholder row, hence
        // the range test.
        const int index = WorkGrid()->Row() - PriceSheet()->FirstDataRow();
        const TSbtItem *rowItem = index >= 0 && index < int(m_table.Rows.size())
                                      ? m_table.Rows[size_t(index)].Item
                                      : nullptr;
        f.GridRowIsOnlySelection = rowItem && selected.size() == 1 && selected[0] == rowItem;
    }
    f.GridRanges = WorkGrid()->HasSelectedRows() ? WorkGrid()->GetSelectedRows()->GetCount() : 0;
    f.TrackWork = TrackWork;
    f.SystemClass = Model.Project.SystemKubn;
    f.SekSupMode = SekSupMode;
    f.DruvoMode = DruvoMode;
    // FirstSelectedItem falls back on the first node of the tree, so these parent facts can be set
    // even when nothing is selected.
    if (TSbtItem *first = FirstSelectedItem()) {
        const TSbtItem *parent = ParentItemOf(*first);
        f.FirstSelectedParentIsPackage = IsPackageComposite(parent);
        f.FirstSelectedParentIsStandardComposite =
            parent && IsCompositeItem(parent) && !IsSpecialItemCode(parent->Sub.Code);
        f.FirstSelectedOrParentIsPackage = IsPackageComposite(first) || IsPackageComposite(parent);
    }
    f.SbtPanelVisible = PnlSbtFrame->isVisible();
    f.ProductivityApplies = ProductivityModuleApplies();
    f.DiffFlag = FLsData.LsKosn;
    return f;
}

void TFrmCalP::UpdateStatus()
{
    // The general menu states are set first and the ones of this sheet laid over them; in the
    // reverse order the general rules would win.
    TFrmDesign::SetMenus();
    const TCalPCommandStates s = CalPCommandStates(CommandFacts());
    auto apply = [&](std::initializer_list<QAction *> items, TCalPCommand command) {
        for (QAction *a : items) {
            // A null entry stands for a command this window does not have.
            if (!a)
                continue;
            a->setVisible(s[command].Visible);
            a->setEnabled(s[command].Enabled);
        }
    };
    apply({MILoadText}, ccLoadText);
    apply({MIUndo}, ccUndo);
    apply({MIRedo}, ccRedo);
    apply({MIPasteFormat}, ccPasteFormat);
    apply({MICopyUnder}, ccCopyUnder);
    apply({MISelectAll}, ccSelectAll);
    apply({MIZryAddMst, MIZryAddUsr}, ccZryAdd);
    apply({MIZryEdit}, ccZryEdit);
    apply({MITreeSelect}, ccTreeSelect);
    apply({MIMarume}, ccMarume);
    apply({MIVolExist->menuAction(), MIVolExistOn, MIVolExistOff}, ccVolExist);
    apply({MISansikiChk->menuAction(), MISansikiChkTrue, MISansikiChkFalse}, ccSansikiChk);
    apply({MIRenFlag->menuAction()}, ccRenFlag);
    apply({MIPgBrkAdd, MILineAdd}, ccRowBreaks);
    apply({MIFigrAdd}, ccFigrAdd);
    apply({MIFigrEdit}, ccFigrEdit);
    apply({MIFigrStyle}, ccFigrStyle);
    apply({MIFigrRef}, ccFigrRef);
    apply({MIXlsLnk}, ccXlsLnk);
    apply({MICalcAdd->menuAction()}, ccCalcAdd);
    apply({MICalcOpen, MICalcStyle, MILnkCell}, ccCalcOpen);
    apply({MIRowFreeLnk}, ccRowFreeLnk);
    apply({MITSMRef}, ccTSMRef);
    apply({MIInsL4MODULE}, ccInsL4Module);
    apply({MIEdtL4MODULE, MIInsBugakika}, ccEdtL4Module);
    apply({MIInsL6MODULE}, ccInsL6Module);
    apply({MISekPaJkn}, ccSekPaJkn);
    apply({MISekPaKbn}, ccSekPaKbn);
    apply({MIDspSPKonkyo}, ccDspSPKonkyo);
    apply({MIEditEntry ? MIEditEntry->menuAction() : nullptr}, ccEditEntry);
    apply({MIPickUpDispOff, MIPickUpDispOn, TGTreeAll, TGTreeSelected}, ccPickUpDisp);
    apply({MITreeCollapse, TGTreeClose}, ccTreeCollapse);
    apply({MIDiffList}, ccDiffList);
    // These three are hidden whatever the table of states says.
    for (QAction *a : {MIImport, MIExport, MIInsert})
        if (a)
            a->setVisible(false);
    MIDelete->setVisible(true);
    MICalcAdd->setEnabled(s[ccCalcAdd].Enabled);
    for (QToolButton *button : CalcAddButtons)
        EnableDropdownItems(button, s[ccCalcAdd].Enabled);
    if (MITreeSelect->isEnabled())
        PopupMenu->setDefaultAction(nullptr);

    // The check marks follow the selected items.
    const std::vector<TSbtItem *> selected = SelectedItems();
    auto mark = [&](QAction *on, QAction *off, const std::function<int(const TSbtItem &)> &value) {
        // A mark needs agreement: values 1, 1 and 1 tick the first action, 1, 1 and 0 tick
        // neither. Starting from false for an empty selection prevents both from being ticked with
        // nothing selected.
        bool allOn = !selected.empty(), allOff = !selected.empty();
        for (const TSbtItem *item : selected) {
            allOn = allOn && value(*item) == 1;
            allOff = allOff && value(*item) == 0;
        }
        on->setCheckable(true);
        off->setCheckable(true);
        // A disabled action shows no tick, even if the items agree.
        on->setChecked(on->isEnabled() && allOn);
        off->setChecked(off->isEnabled() && allOff);
    };
    mark(MIVolExistOn, MIVolExistOff, [](const TSbtItem &i) { return int(i.KonkVolExist); });
    mark(MISansikiChkTrue, MISansikiChkFalse,
         [](const TSbtItem &i) { return int(i.Sub.SansikiChkFlag); });

    // Mirroring comes after the states and ticks are final, because the pop-up entries take theirs
    // from the menu commands.
    MirrorRowCommands();
    MirrorPopupItems();
    for (const auto &[item, pm] : m_twins)
        MirrorMenuItem(item, pm, nullptr);
    if (HintWindow)
        HintWindow->hide();
}

// ------------------------------------------------------------------ the 細別 tree

void TFrmCalP::UpdateNodeImage(TVstNode *node, bool forceRepaint)
{
    TSbtItem *item = ItemOf(node);
    if (!item)
        return;
    ApplyNodeLook(*node, UpdateItemLook(Facts(), *item), forceRepaint);
}

// On a price sheet a change climbs the tree: if the item's snapshot differs after the update and
// its parent is selected, the parent is calculated too. The climb ends at the first ancestor that
// comes out unchanged, which spares the rest of the path.
void TFrmCalP::CalcNode(TSbtItem &item)
{
    TFrmCalN::CalcNode(item);
    if (!item.Node)
        return;
    if (!IsPriceSheet()) {
        UpdateNodeImage(item.Node, false);
        return;
    }
    const TCalPNodeSnapshot before = SnapshotNode(item);
    UpdateNodeImage(item.Node, false);
    TSbtItem *parent = ParentItemOf(item);
    if (parent && parent->ISlt == 1 && !(SnapshotNode(item) == before))
        CalcNode(*parent);
}

// Refreshes the pictures below a node, or of the whole tree for null, children before their
// parent. The node passed in is not refreshed itself.
void TFrmCalP::RecalcAllNodes(TVstNode *node)
{
    const int count = node ? node->ChildCount() : LvlItem->TopCount();
    for (int i = 0; i < count; ++i) {
        TVstNode *child = node ? node->Child(i) : LvlItem->TopNode(i);
        if (child->ChildCount() > 0)
            RecalcAllNodes(child);
        UpdateNodeImage(child, false);
    }
}

void TFrmCalP::RecalcSubtree(TVstNode *node)
{
    // A batch run has no visible tree to refresh.
    if (BatchRun() || !node)
        return;
    // The node goes first and its descendants after it; CalcNode may still climb back to a parent
    // when a child's state changes.
    if (TSbtItem *item = ItemOf(node))
        CalcNode(*item);
    ForEachDescendant(node, [this](TSbtItem &item) { CalcNode(item); });
}

// The value goes to the descendants only. The caller sets the node's own ISlt beforehand, and it
// is merely recalculated here.
void TFrmCalP::CascadeSelection(TVstNode *node, quint8 value)
{
    if (TSbtItem *item = ItemOf(node))
        CalcNode(*item);
    ForEachDescendant(node, [&](TSbtItem &item) {
        item.ISlt = value;
        UpdateNodeImage(item.Node, true);
    });
}

std::vector<TSbtItem *> TFrmCalP::SelectedItems() const
{
    return TFrmCalN::SelectedItems();
}

TSbtItem *TFrmCalP::FirstSelectedItem() const
{
    const std::vector<TSbtItem *> selected = SelectedItems();
    if (!selected.empty())
        return selected.front();
    // With nothing selected, the first node of the tree stands in.
    return ItemOf(LvlItem->GetFirst());
}

// ------------------------------------------------------------------ the quantity header

QString TFrmCalP::QuantityFormat(Extended value) const
{
    return FormatPerQuantity(FloatToPlainStr(value));
}

TFrmCalP::TUnitPriceHead TFrmCalP::UnitPriceHead() const
{
    TUnitPriceHead head = TFrmCalN::UnitPriceHead();
    if (Model.NodeRow.Count() > 0) {
        // Moving the row position needs a non-const object. The cast is used for that and for
        // reading; no field is written.
        TMemTRW &row = const_cast<TMemTRW &>(Model.NodeRow);
        row.SetRowIndex(0);
        head.Name = row.GetString(trwMSYONAME);
        head.Kika = row.GetString(trwMSYOKIKA);
    }
    head.PerUnitItem = Model.Root;
    return head;
}

QString TFrmCalP::HeaderCaption(TSbtItem *item) const
{
    return WrapTextLines(item ? item->Sub.Kika : QString(), 30, 3, true, u"\r\n"_s);
}

void TFrmCalP::ShowNodeRows(TSbtItem *item)
{
    if (m_showingRows)
        return;
    // A unit quantity still being typed goes to the item it was typed for.
    if (PerAnsrTimer.isActive()) {
        PerAnsrTimer.stop();
        SetModified(true);
        CommitPerAnsr();
    }
    // Filling the header changes controls whose signals lead back here or to CmbPerTaniChange. The
    // flag turns such calls away, and the scope guard lowers it on every way out.
    m_showingRows = true;
    const auto done = qScopeGuard([this] { m_showingRows = false; });
    const QSignalBlocker quietEdit(EdtPerAnsr);
    // Unlike the line edit's textEdited, editTextChanged is also emitted by setEditText, and would
    // be taken for a unit typed by the user.
    const QSignalBlocker quietCombo(CmbPerTani);
    TSbtItem *parent = item ? ParentItemOf(*item) : nullptr;
    QLabel *caption = CaptionOf(HeadRows[hiSaib]);
    // For an item below another, the header describes the parent, whose unit quantity the item
    // contributes to. For a top item it describes the sheet itself, with the model's root as the
    // quantity item.
    if (parent) {
        if (caption)
            caption->setText(u"名　称"_s);
        HeadValues[hiSaib]->setText(parent->Sub.Name);
        HeadValues[hiKika]->setText(HeaderCaption(parent));
        m_quantityItem = parent;
    } else {
        const TTrObj *node = TreeDisp ? TreeDisp->Record(m_treeNode) : nullptr;
        // Without a record in the design tree the level name is taken for level 4.
        if (caption)
            caption->setText(GetLevelName(node ? node->TrLvl : 4, 1));
        if (Model.NodeRow.Count() > 0) {
            const TUnitPriceHead head = UnitPriceHead();
            HeadValues[hiSaib]->setText(head.Name);
            HeadValues[hiKika]->setText(WrapTextLines(head.Kika, 30, 3, true, u"\r\n"_s));
        }
        if (FMemSLW->Count() > 0)
            HeadValues[hiMsyo]->setText(FMemSLW->GetString(9));
        m_quantityItem = Model.Root;
        if (!IsPriceSheet() && m_quantityItem)
            CmbPerTani->setEditText(m_quantityItem->Sub.Tani);
    }
    if (m_quantityItem) {
        EdtPerAnsr->setText(m_quantityItem->Sub.PerAnsr);
        ShowPerUnit(m_quantityItem->Sub.Tani);
        ShowPerSury();
    }
    ShowPreviousQuantity();
    if (item) {
        EdtVariable->setEnabled(true);
        EdtVariable->setText(item->Answer);
        // Lines whose code IsSyozappiCode accepts show a percent sign on a price sheet in place of
        // a unit.
        EdtTani->setText(IsPriceSheet() && IsSyozappiCode(item->Sub.Code)
                             ? u"％"_s
                             : Cycle.QuantityUnitText(*item));
    } else {
        EdtVariable->setEnabled(false);
        EdtVariable->clear();
        EdtValue->clear();
        EdtTani->clear();
    }
    if (IsPriceSheet()) {
        // Not forced: moving among items of the same parent keeps the table already shown and
        // moves just the row cursor.
        ShowPriceTable(false);
        FocusRowOfItem();
    }
}

// The previous quantity appears when the design is revised, the item is locked by ZryLock, both
// texts are numbers and they differ. They are compared as numbers, so "10.0" against "10" shows
// nothing while "10" against "10.5" shows the former. The field is cleared in the other cases.
void TFrmCalP::ShowPreviousQuantity()
{
    if (!IsPriceSheet())
        return;
    const TSbtItem *q = m_quantityItem;
    bool show = false;
    if (q && Model.Project.Revised() && q->ZryLock) {
        Extended previous = 0, current = 0;
        show = TryGroupedToFloat(q->Sub.ZenkPerSury, previous) &&
               TryGroupedToFloat(q->Sub.PerSury, current) && std::fabs(previous - current) > 1e-10L;
    }
    EdtZenkPerSury->setText(show ? q->Sub.ZenkPerSury + PerUnitText(q->Sub.Tani) : QString());
}

void TFrmCalP::CommitPerAnsr()
{
    // The steps below can lead back here through the controls they set; the flag makes the inner
    // call do nothing.
    if (m_committing || !m_quantityItem)
        return;
    m_committing = true;
    const auto done = qScopeGuard([this] { m_committing = false; });
    {
        const QSignalBlocker quiet(EdtPerAnsr);
        const QString typed = EdtPerAnsr->text();
        const QString normal = NormalizeQuantityText(typed);
        if (normal != typed) {
            // setText moves the caret to the end, so its place is put back, limited to the new
            // length: caret 5 in a text shortened to 4 characters becomes 4.
            const int caret = EdtPerAnsr->cursorPosition();
            EdtPerAnsr->setText(normal);
            EdtPerAnsr->setCursorPosition(std::min(caret, int(normal.length())));
        }
    }
    const QString text = EdtPerAnsr->text();
    // Only a text that really differs marks the sheet as modified. The evaluation below runs
    // either way.
    if (text != m_quantityItem->Sub.PerAnsr) {
        m_quantityItem->Sub.PerAnsr = text;
        SetModified(true);
    }
    ShowItemQuantity();
    if (IsPriceSheet()) {
        // The new unit quantity changes the totals of this item and those above it, so the
        // recalculation starts here and goes up.
        Price.CalcTotalsUp(*m_quantityItem);
        ShowPriceTable(true);
    }
}

void TFrmCalP::ShowItemQuantity()
{
    TSbtItem *item = m_quantityItem;
    if (!item)
        return;
    // The formula is resolved first, because the lines after it read the result or error code that
    // it leaves in the item.
    ResolveRowFormula(*item);
    ShowPerSury();
    ShowPreviousQuantity();
    if (item->Node)
        CalcNode(*item);
}

void TFrmCalP::ShowPerUnit(const QString &unit)
{
    EdtPerTani->setText(PerUnitText(unit));
    EdtPerTani->setMinimumWidth(EdtPerTani->fontMetrics().horizontalAdvance(EdtPerTani->text()) +
                                12);
}

void TFrmCalP::ShowPerSury()
{
    const TSbtItem *item = m_quantityItem;
    if (item && item->Err.CheckCode != 0) {
        // An error text takes the place of the quantity, so the unit beside it is hidden.
        EdtPerTani->hide();
        EdtPerSury->setStyleSheet(u"color: rgb(255, 0, 0);"_s);
        EdtPerSury->setText(TRPCore::ErrorText(nullptr, item->Err.CheckCode, false));
    } else {
        EdtPerTani->setVisible(IsPriceSheet() || !CmbPerTani->isVisible());
        // The style is reset explicitly, or the red of an earlier error would stay on a correct
        // quantity.
        EdtPerSury->setStyleSheet(QString());
        EdtPerSury->setText(item ? item->Sub.PerSury : QString());
    }
}

void TFrmCalP::ResolveRowFormula(TSbtItem &item)
{
    TUnitQuantitySources sources;
    // The quantity is worked out with the tokens and engine of the sheet's own calculation and
    // follows the same case rule, so a variable name means the same in both places.
    sources.Tokens = &Tokens;
    sources.Engine = &Cycle.Engine;
    sources.CaseSensitive = Cycle.CaseSensitive;
    sources.Format = [this](Extended x) { return QuantityFormat(x); };
    ResolveUnitQuantity(sources, item);
}

void TFrmCalP::CmbPerTaniChange()
{
    // The combo box belongs to the unit quantity sheet, and changes made while the header is being
    // filled are not the user's.
    if (IsPriceSheet() || m_showingRows)
        return;
    TSbtItem *current = CurrentItem();
    TSbtItem *parent = current ? ParentItemOf(*current) : nullptr;
    if (parent) {
        m_quantityItem = parent;
    } else {
        m_quantityItem = Model.Root;
        // The typed unit is stored in the root alone; an item below another keeps the unit of its
        // parent.
        if (m_quantityItem)
            m_quantityItem->Sub.Tani = CmbPerTani->currentText();
    }
    ShowPerUnit(m_quantityItem ? m_quantityItem->Sub.Tani : QString());
    // The same timer as for typing is used, so the change is marked and committed after the pause.
    PerAnsrTimer.start();
}

// ------------------------------------------------------------------ the unit-price table page

TCalPTableContext TFrmCalP::TableContext() const
{
    TCalPTableContext c;
    c.Facts = Facts();
    c.TrackWork = TrackWork;
    c.AggregationKind = m_aggregationKind;
    c.Header = Model.Root;
    c.OverheadNames = m_overheadNames;
    return c;
}

void TFrmCalP::ShowPriceTable(bool force)
{
    if (!IsPriceSheet() || !PriceSheet())
        return;
    TSbtItem *item = FirstSelectedItem();
    if (!item)
        item = ItemOf(LvlItem->GetFocused());
    const TSbtItem *parent = item ? ParentItemOf(*item) : nullptr;
    // The quantity header of an item under a composite is fixed.
    const bool fixed = parent && IsCompositeItem(parent) && !IsSpecialItemCode(parent->Sub.Code);
    // Read-only rather than disabled, so the text can still be clicked and copied, while the Tab
    // key passes the field by.
    EdtPerAnsr->setReadOnly(fixed);
    EdtPerAnsr->setFocusPolicy(fixed ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette pal = EdtPerAnsr->palette();
    pal.setColor(QPalette::Base, fixed ? PaletteColor(int32_t(GetColorBackOnlyDisplay(false)))
                                       : palette().color(QPalette::Base));
    EdtPerAnsr->setPalette(pal);
    ShowFormulaTab(!parent);
    // The table depends on the parent, so moving to a sibling needs no rebuild. Callers that have
    // changed a value pass force, as the parent alone would not reveal the change.
    if (!force && m_tableShown && parent == m_lastParent)
        return;
    m_lastParent = parent;
    m_tableShown = true;
    m_table = BuildTableFor(TableContext(), item);
    FillPriceGrid();
}

void TFrmCalP::ShowFormulaTab(bool shown)
{
    TSheet *formula = PageSheet(ptUnitQuantity);
    // Nothing to do when the tab already has the wanted state; the visible bit of the options
    // holds it.
    if (!formula || bool(formula->Options & tsSheetVisible) == shown)
        return;
    // An item below another has no formula page of its own to show.
    if (!shown && CurrentPageType() == ptUnitQuantity)
        SelectPageOfType(ptPriceTable);
    // One bit is switched and the other options stay; the tabs are then brought into line with it.
    formula->Options = TSheetOptions(shown ? formula->Options | tsSheetVisible
                                           : formula->Options & ~tsSheetVisible);
    DesignBook->SyncTabs();
}

void TFrmCalP::FillPriceGrid()
{
    TSheet *sheet = PriceSheet();
    const int first = sheet->FirstDataRow();
    // At least one data row remains: with data from row 3, four entries give 3 - 1 + 4 = 6 rows,
    // and an empty table gives 3.
    sheet->SetRowCount(first - 1 + std::max(1, int(m_table.Rows.size())));
    auto put = [&](int col, int row, const QString &value, const QString &display, bool open) {
        if (col < 0)
            return;
        TCellObj *cell = sheet->CellForWrite(col, row);
        // Open cells accept typing and the others are fully protected. This is set on every fill,
        // since the same row may belong to another kind of item than before.
        cell->Protect = open ? 0 : PrAll;
        cell->BackColor = -1;
        sheet->SetCellValue(col, row, false, false, value, 0);
        // A cell has two texts: the value, which ApplyTableEdit reads back from Texts[0], and the
        // formatted one to show. The second is written after SetCellValue so that setting the
        // value cannot replace it.
        cell->Texts[3] = display;
    };
    for (int i = 0; i < int(m_table.Rows.size()); ++i) {
        const TCalPPriceRow &r = m_table.Rows[size_t(i)];
        const int row = first + i;
        put(Columns.Name, row, r.Name, r.Name, false);
        put(Columns.Kika, row, r.Kika, r.Kika, false);
        put(Columns.Tani, row, r.Tani, r.Tani, false);
        put(Columns.Sury, row, r.SuryText, r.SuryCell, r.SuryOpen);
        put(Columns.Tanka, row, r.TankaText, r.TankaCell, r.TankaOpen);
        put(Columns.Kingaku, row, FloatToPlainStr(r.Kingaku), r.KingakuCell, false);
        put(Columns.Tekiyo, row, r.Tekiyo, r.Tekiyo, r.TekiyoOpen);
    }
    // The single row of an empty table is blanked, protected and coloured, so it cannot be taken
    // for an entry to fill in.
    if (m_table.Rows.empty())
        for (int col = Columns.First; col <= Columns.Last; ++col) {
            put(col, first, QString(), QString(), false);
            sheet->CellForWrite(col, first)->BackColor = kEmptyRowColour;
        }
    sheet->SetCellValue(Columns.First, 1, false, false, m_table.Title, 0);
    sheet->SetCellValue(Columns.Sury, 2, false, false, m_table.SuryHeading, 0);
    PnlDspTanka->setText(m_table.DspTanka);
    PnlZenkDspTanka->setText(m_table.ZenkDspTanka);
    // The grid is redrawn only while it shows this sheet; on the formula page the cells are just
    // filled.
    if (WorkGrid()->Sheet() == sheet) {
        DesignBook->UpdateGrids(7);
        // The cursor's cell may have changed from protected to open (or back) under it.
        WorkGrid()->ReselectCell();
    }
}

int TFrmCalP::FindRowOfItem(const TVstNode *node) const
{
    for (int i = 0; i < int(m_table.Rows.size()); ++i)
        if (m_table.Rows[size_t(i)].Item && m_table.Rows[size_t(i)].Item->Node == node)
            return (PriceSheet() ? PriceSheet()->FirstDataRow() : 3) + i;
    return -1;
}

void TFrmCalP::FocusItemOfRow()
{
    if (CurrentPageType() != ptPriceTable || !PriceSheet())
        return;
    const int index = WorkGrid()->Row() - PriceSheet()->FirstDataRow();
    // Rows without an item, such as overhead lines, have nothing to select in the tree.
    if (index < 0 || index >= int(m_table.Rows.size()) || !m_table.Rows[size_t(index)].Item)
        return;
    TVstNode *node = m_table.Rows[size_t(index)].Item->Node;
    // Returning when the node is already the one focused and selected ends the exchange between
    // grid and tree.
    if (!node || (LvlItem->GetFocused() == node && LvlItem->GetSelectedCount() == 1 &&
                  LvlItem->IsSelected(node)))
        return;
    LvlItem->SelectNodes({node}, true, false);
    LvlItem->MakeVisible(node);
}

void TFrmCalP::FocusRowOfItem()
{
    // The grid may still be showing another sheet, whose row numbers have nothing to do with this
    // table.
    if (CurrentPageType() != ptPriceTable || !LvlItem->GetFocused() || !PriceSheet() ||
        WorkGrid()->Sheet() != PriceSheet())
        return;
    const int row = FindRowOfItem(LvlItem->GetFocused());
    if (row > 0 && row < WorkGrid()->RowCount() && row != WorkGrid()->Row())
        WorkGrid()->SetRow(row);
}

void TFrmCalP::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmCalN::DesignBookSetEditText(grid, col, row);
    // The edit is applied once the cell editor has closed, so half-typed texts do not reach the
    // item.
    if (grid && !grid->EditorMode() && IsPriceSheet() && grid->Sheet() == PriceSheet())
        ApplyTableEdit(col, row);
}

// A number too large to be written in digits would be priced as 0 without a word.
bool TFrmCalP::TypedNumberFits(const QString &caption, const QString &text)
{
    // Works on copies: only the verdict is passed on, and the caller's text stays as typed.
    QString digits = text.trimmed();
    Extended value = 0;
    return StorableNumber(caption, digits, value);
}

void TFrmCalP::RestoreTableCell(int col, int row, const QString &value, const QString &display)
{
    TSheet *sheet = PriceSheet();
    // The value is set again only if it differs, but the display text always is, since editing may
    // have left it without its formatting.
    if (sheet->CellForWrite(col, row)->Texts[0] != value)
        sheet->SetCellValue(col, row, false, false, value, 0);
    sheet->CellForWrite(col, row)->Texts[3] = display;
}

bool TFrmCalP::ApplyTableEdit(int col, int row)
{
    TSheet *sheet = PriceSheet();
    // A missing sheet gives -1, which the next test treats like a row outside the table.
    const int index = sheet ? row - sheet->FirstDataRow() : -1;
    if (index < 0 || index >= int(m_table.Rows.size()))
        return true;
    // This refers into m_table, which a forced ShowPriceTable replaces. Once the table has been
    // rebuilt r must not be read again, which is why the calls that rebuild it come at the end of
    // each branch.
    TCalPPriceRow &r = m_table.Rows[size_t(index)];
    TCellObj *cell = sheet->CellForWrite(col, row);
    QString text = cell->Texts[0];
    if (col == Columns.Sury) {
        // The quantity variable is kept in TANSLISTANSWER, as from its edit.
        const QString typed = text;
        text = FitTextBytes(FieldSize(TableDefTL(), "TANSLISTANSWER"), u"数量（変数または実数）"_s,
                            typed);
        // The text was cut to the field's size, so the cell is brought into line before the
        // comparison.
        if (text != typed)
            sheet->SetCellValue(col, row, false, false, text, 0);
        // An unchanged text or an unstorable number puts the former value and its formatted form
        // back, and the item is not touched.
        if (text == r.SuryText || !TypedNumberFits(u"数量"_s, text)) {
            RestoreTableCell(col, row, r.SuryText, r.SuryCell);
            return true;
        }
        r.SuryText = text;
        if (r.Item) {
            {
                // The edit field above the table shows the same variable. It is updated in silence
                // so that its own handler does not process the change a second time.
                const QSignalBlocker quiet(EdtVariable);
                EdtVariable->setText(text);
            }
            SetModified(true);
            // The item takes the normalised text while the table row keeps what was typed until it
            // is rebuilt.
            r.Item->Answer = NormalizeQuantityText(text);
            // Quantity first, then the item's state in the tree, then its amount and the totals
            // above; RowFocused also rebuilds the table.
            Cycle.RecalcFormula(1, r.Item);
            CalcNode(*r.Item);
            RowFocused(r.Item);
            FocusItemOfRow();
        }
    } else if (col == Columns.Tanka && Columns.Tanka > 0) {
        if (text == r.TankaText || !TypedNumberFits(u"単価"_s, text)) {
            RestoreTableCell(col, row, r.TankaText, r.TankaCell);
            return true;
        }
        r.TankaText = text;
        if (r.Item) {
            TSbtItem &item = *r.Item;
            const bool special = IsSpecialItemCode(item.Sub.Code);
            // A price may be typed for special codes and for plain items. For composites and lines
            // accepted by IsSyozappiCode the typed text is not taken over, and the rebuild below
            // shows the calculated price again.
            if (special || (!IsCompositeItem(&item) && !IsSyozappiCode(item.Sub.Code))) {
                item.Tanka[0].InpTnk = text;
                SetModified(true);
                Price.CalcItemAmount(item);
                CalcNode(item);
                // A special item has a price of its own, so just the totals above it follow. For
                // any other code the price is applied to the same items elsewhere in the sheet as
                // well.
                if (special) {
                    TSbtItem *parent = ParentItemOf(item);
                    if (parent || Model.Root)
                        Price.CalcTotalsUp(parent ? *parent : *Model.Root);
                } else {
                    Price.ApplyPriceToSameItems(item);
                }
            }
            ShowPriceTable(true);
            FocusItemOfRow();
        }
    } else if (col == Columns.Tekiyo && Columns.Tekiyo > 0) {
        // A remark enters no calculation, so storing it is enough.
        if (text != r.Tekiyo) {
            r.Tekiyo = text;
            if (r.Item) {
                r.Item->Tekiyo = text;
                SetModified(true);
            }
        }
    }
    return true;
}

void TFrmCalP::SetStartItem(int listNo)
{
    // Remembered before the test for an empty tree, so that a call made ahead of loading takes
    // effect when LoadData repeats it.
    m_startItem = listNo;
    if (listNo <= 0 || !LvlItem->TopCount())
        return;
    TVstNode *found = nullptr;
    // Only top nodes are searched. The loop runs to the end, so the last match counts if a row
    // number occurs twice.
    for (int i = 0; i < LvlItem->TopCount(); ++i)
        if (TSbtItem *item = ItemOf(LvlItem->TopNode(i)); item && item->RowNo == listNo)
            found = LvlItem->TopNode(i);
    if (found)
        LvlItem->SelectNodes({found}, true, false);
}

// ------------------------------------------------------------------ commands

bool TFrmCalP::TakeCommandGuard()
{
    return CommandGuard().Enter();
}

void TFrmCalP::CreateItemCommands()
{
    const int deleteAt = int(MIEdit->actions().indexOf(MIDelete));
    // value() gives null when the delete command is the last one, and insertAction then appends
    // the new command.
    QAction *afterDelete = MIEdit->actions().value(deleteAt + 1);
    MICopyUnder = new QAction(ControlsIcon(u"copy"_s), u"直下に複写"_s, MIEdit);
    MICopyUnder->setObjectName(u"MICopyUnder"_s);
    MIEdit->insertAction(afterDelete, MICopyUnder);
    MIEdit->addSeparator()->setObjectName(u"MISepZry"_s);
    MIZryAddMst =
        NewCommand(MIEdit, "MIZryAddMst", u"材料追加(マスタ参照)..."_s, u"master-reference"_s);
    MIZryAddUsr = NewCommand(MIEdit, "MIZryAddUsr", u"材料追加(スペシャル)..."_s, u"edit"_s);
    MIZryEdit = NewCommand(MIEdit, "MIZryEdit", u"材料変更..."_s, u"sheet-edit"_s);
    MITreeSelect =
        NewCommand(MIEdit, "MITreeSelect", u"材料の選択/非選択"_s, u"tree-show-selected"_s);
    auto subMenu = [this](const char *name, const QString &caption, const QString &icon) {
        QMenu *menu = MIEdit->addMenu(ControlsIcon(icon), caption);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    MIVolExist = subMenu("MIVolExist", u"有無の入力"_s, u"mark-done"_s);
    MIVolExistOn = NewCommand(MIVolExist, "MIVolExistOn", u"有"_s, u"mark-done"_s);
    MIVolExistOff = NewCommand(MIVolExist, "MIVolExistOff", u"無"_s, u"mark-blank"_s);
    MISansikiChk = subMenu("MISansikiChk", u"数量(変数または実数)の入力"_s, u"mark-done"_s);
    MISansikiChkTrue = NewCommand(MISansikiChk, "MISansikiChk_True", u"要"_s, u"mark-done"_s);
    MISansikiChkFalse = NewCommand(MISansikiChk, "MISansikiChk_False", u"不要"_s, u"mark-blank"_s);
    MIRenFlag = subMenu("MIRenFlag", u"積算システムに連携"_s, u"link"_s);
    MIRenFlagTrue = NewCommand(MIRenFlag, "MIRenFlag_True", u"連携する"_s, u"mark-done"_s);
    MIRenFlagFalse = NewCommand(MIRenFlag, "MIRenFlag_False", u"連携しない"_s, u"mark-blank"_s);
    MIEdit->addSeparator()->setObjectName(u"MISepTSMRef"_s);
    MITSMRef = NewCommand(MIEdit, "MITSMRef", u"標準図集参照(&R)..."_s, u"find"_s);
    MIEdit->addSeparator()->setObjectName(u"MISepSEKREN"_s);
    MIInsL4MODULE =
        NewCommand(MIEdit, "MIInsL4MODULE", u"細別条件入力(&L)..."_s, u"design-conditions"_s);
    MIEdtL4MODULE = NewCommand(MIEdit, "MIEdtL4MODULE", u"規格変更..."_s, u"edit"_s);
    MIInsBugakika = NewCommand(MIEdit, "MIInsBugakika", u"規格番号入力..."_s, u"numbering"_s);
    MIInsL6MODULE =
        NewCommand(MIEdit, "MIInsL6MODULE", u"施工条件入力(&J)..."_s, u"design-conditions"_s);
    MISekPaJkn = NewCommand(MIEdit, "MISekPaJkn", u"計算条件の設定..."_s, u"settings"_s);
    MISekPaKbn = NewCommand(MIEdit, "MISekPaKbn", u"計算区分の設定..."_s, u"properties"_s);
    MIDspSPKonkyo = NewCommand(MIEdit, "MIDspSPKonkyo", u"計算根拠..."_s, u"find"_s);

    // The pop-up twins share the handlers.
    auto twin = [this](QMenu *menu, QAction *item) {
        // The twin's name swaps the first two letters: "MIZryEdit" becomes "PMZryEdit". The pair
        // is recorded so that UpdateStatus can copy the command's state to it.
        QAction *pm = PopupTwin(menu, item);
        pm->setObjectName(u"PM"_s + item->objectName().mid(2));
        m_twins.push_back({item, pm});
    };
    twin(PopupMenu, MICopyUnder);
    PopupMenu->addSeparator();
    for (QAction *item : {MIZryAddMst, MIZryAddUsr, MIZryEdit, MITreeSelect})
        twin(PopupMenu, item);
    for (QMenu *menu : {MIVolExist, MISansikiChk, MIRenFlag}) {
        QMenu *pm = PopupMenu->addMenu(menu->icon(), menu->title());
        pm->setObjectName(u"PM"_s + menu->objectName().mid(2));
        // The submenu's own action is paired too, so a submenu that is hidden or disabled in the
        // edit menu is treated alike in the pop-up.
        m_twins.push_back({menu->menuAction(), pm->menuAction()});
        for (QAction *item : menu->actions())
            twin(pm, item);
    }
    PopupMenu->addSeparator();
    for (QAction *item : {MITSMRef, MIInsL4MODULE, MIEdtL4MODULE, MIInsBugakika, MIInsL6MODULE,
                          MISekPaJkn, MISekPaKbn, MIDspSPKonkyo})
        twin(PopupMenu, item);

    connect(MIInsL4MODULE, &QAction::triggered, this, [this] { MIInsL4MODULEClick(); });
    connect(MIEdtL4MODULE, &QAction::triggered, this, [this] { MIEdtL4MODULEClick(); });
    connect(MIInsL6MODULE, &QAction::triggered, this, [this] { MIInsL6MODULEClick(); });
    SetupItemCommands();
    connect(MISekPaJkn, &QAction::triggered, this, [this] { MISekPaJknClick(); });
    connect(MISekPaKbn, &QAction::triggered, this, [this] { MISekPaKbnClick(); });
    connect(MIInsBugakika, &QAction::triggered, this, [this] { MIInsBugakikaClick(); });
    connect(MIDspSPKonkyo, &QAction::triggered, this, [this] { MIDspSPKonkyoClick(); });
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        // Queued events run first, so a selection change still waiting is in effect when the
        // states of the commands are worked out.
        QApplication::processEvents();
        UpdateStatus();
    });
}

void TFrmCalP::MISekPaJknClick()
{
    if (!TakeCommandGuard())
        return;
    // The dialog works on the design tree, so a sheet opened without one is turned away with a
    // message.
    if (!TreeDisp) {
        ShowWarning(u"計算条件の設定は、設計の体系から開いた代価表でだけ行えます。"_s);
        return;
    }
    // The selection is taken once, and the same items are recalculated after the dialog.
    const std::vector<TSbtItem *> selected = SelectedItems();
    TCalPSekPaItems items(selected, Model.Project.Revised());
    TSekPaJknOptions options;
    options.SekSupMode = SekSupMode;
    options.QZQMode = TrackWork;
    // Any result but 1 ends the command without recalculation or a modified mark.
    if (ExecuteSekPaJkn(options, *TreeDisp, m_treeNode, this, items.Pointers()) != 1)
        return;
    if (IsPriceSheet()) {
        for (TSbtItem *item : selected) {
            // Amounts below the item are renewed before the totals that add them up, for one
            // selected item after another.
            Price.CalcItemAmountsBelow(item->Node);
            Price.CalcSubtreeAndUp(*item);
        }
        ShowPriceTable(true);
        // The pictures are refreshed for the whole tree, because the totals that changed may lie
        // outside the selection.
        for (int i = 0; i < LvlItem->TopCount(); ++i)
            RecalcSubtree(LvlItem->TopNode(i));
    }
    SetModified(true);
}

void TFrmCalP::MIDspSPKonkyoClick()
{
    if (!TakeCommandGuard() || !IsPriceSheet())
        return;
    TSbtItem *item = CurrentItem();
    // The basis belongs to a package, so from one of its parts the command goes one level up. If
    // that is no package either, nothing opens.
    if (item && !IsPackageComposite(item))
        item = ParentItemOf(*item);
    if (!IsPackageComposite(item))
        return;
    TFrmSPKonkyo form(this);
    form.Setup(item->Node);
    form.ShowModalOver(this);
}

// ------------------------------------------------------------------ the price hint

QString TFrmCalP::PriceHint(int col, int row) const
{
    TSheet *sheet = PriceSheet();
    // An empty text means no hint. None is given while a command is running, on a unit quantity
    // sheet or in another mode.
    if (!IsPriceSheet() || DruvoMode != 1 || CommandGuard().IsSet() || !sheet)
        return QString();
    // The hint covers the columns from name to unit; the figures to their right have none.
    if (col < Columns.Name || col > Columns.Tani)
        return QString();
    const int index = row - sheet->FirstDataRow();
    if (index < 0 || index >= int(m_table.Rows.size()))
        return QString();
    const TCalPPriceRow &r = m_table.Rows[size_t(index)];
    if (r.Item) {
        TCalPHintFacts facts;
        facts.SystemClass = Model.Project.SystemKubn;
        facts.Revised = Model.Project.Revised();
        facts.TrackWork = TrackWork;
        return ItemHintText(facts, *r.Item,
                            ItemSystemLabel(r.Item->Sub.Code, Model.Project.SystemKubn), r.Kika);
    }
    // Overhead lines carry no item and are recognised by their name. Empty names are skipped, or a
    // row without a name would match them.
    for (int kind = 0; kind < 3; ++kind)
        if (!m_overheadNames[size_t(kind)].isEmpty() && r.Name == m_overheadNames[size_t(kind)])
            return Model.Root ? OverheadHintText(kind, r.Name, *Model.Root) : QString();
    return QString();
}

void TFrmCalP::DesignBookMouseMove(const QPoint &gridPos)
{
    if (!HintWindow)
        return;
    // Both start at -1, which PriceHint answers with an empty text if the pointer is over no cell.
    int col = -1, row = -1;
    WorkGrid()->MouseToCell(gridPos.x(), gridPos.y(), col, row);
    const QString text = gridPos.y() > WorkGrid()->viewport()->height() - kHintBottomMargin
                             ? QString()
                             : PriceHint(col, row);
    if (text.isEmpty()) {
        HintWindow->hide();
        // Forgetting the row makes the next hint be written and placed afresh, even on the same
        // row.
        m_hintRow = -1;
        return;
    }
    const QPoint screen = WorkGrid()->viewport()->mapToGlobal(gridPos);
    // Within one row the hint just follows the pointer sideways, without building its text or
    // height again.
    if (row == m_hintRow && HintWindow->isVisible()) {
        HintWindow->move(screen.x(), HintWindow->y());
        return;
    }
    HintWindow->setText(QString(text).replace(u"\r\n"_s, u"\n"_s));
    HintWindow->adjustSize();
    const QRect cell = WorkGrid()->CellRect(col, row);
    const QPoint cellBottom = WorkGrid()->viewport()->mapToGlobal(cell.bottomLeft());
    const QPoint cellTop = WorkGrid()->viewport()->mapToGlobal(cell.topLeft());
    const int formBottom = mapToGlobal(QPoint(0, height())).y();
    // The hint goes below the cell if it ends above the window's bottom edge, otherwise above it.
    // With the cell from 680 to 700, a hint 60 high and the edge at 750, 700 + 60 is too far, so
    // the top is 680 - 4 - 60 = 616.
    const int top = cellBottom.y() + HintWindow->height() < formBottom
                        ? cellBottom.y()
                        : cellTop.y() - 4 - HintWindow->height();
    HintWindow->move(screen.x(), top);
    HintWindow->show();
    m_hintRow = row;
}

// ------------------------------------------------------------------ events

bool TFrmCalP::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdtPerAnsr && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, EdtPerAnsr, [this] { EdtPerAnsr->selectAll(); });
    if (watched == WorkGrid()->viewport() && event->type() == QEvent::MouseMove &&
        CurrentPageType() == ptPriceTable)
        DesignBookMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    // The pointer leaves the grid without a further move event there, so entering the status bar
    // is taken as the sign to hide the hint.
    if (watched == StatusBar && event->type() == QEvent::Enter && HintWindow)
        HintWindow->hide();
    if (watched == LvlItem->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const TVstHitInfo hit = LvlItem->GetHitTestInfoAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && TVstView::IsHitOnItem(hit)) {
            // A locked sheet answers with a message; otherwise the double click works like the
            // menu command. Both return true, so the tree does not act on the click as well.
            if (FLsData.LsLock) {
                ShowWarning(u"この代価表は更新済みです。"_s);
                return true;
            }
            MITreeSelect->trigger();
            return true;
        }
    }
    if (watched == LvlItem->viewport() && event->type() == QEvent::MouseButtonPress &&
        IsPriceSheet()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const TVstHitInfo hit = LvlItem->GetHitTestInfoAt(mouse->position().toPoint());
        // A press in the space right of an item's text clears the selection and is consumed, or
        // the tree would select that row.
        if (TVstView::IsHitRightOfItem(hit)) {
            LvlItem->ClearSelected();
            return true;
        }
    }
    return TFrmCalN::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the editors of 881 and 897

namespace {

// The sheet without a window, loaded at set-up and stored on request, for recalculation runs.
class TCalPHiddenEditor : public ISheetEditor
{
public:
    TCalPHiddenEditor(TDbZQ &db, const TSheetEditorContext &context)
        : m_context(context)
    {
        // Without a sheet m_loaded stays false, and the methods that store, refresh or insert then
        // do nothing.
        if (!context.Sheet)
            return;
        m_work = std::make_unique<TCalPWork>(db, *context.Sheet, InstallOptions().OptQZQMode);
        m_work->Services.WaterworksVariant = InstallOptions().OptWaterworks;
        m_work->Model.Sheet.Answers = context.Data;
        // The calculation tree is local and serves for the opening alone.
        std::optional<TVstCalcTree> tree;
        if (context.Tree)
            tree.emplace(*context.Tree);
        m_loaded = m_work->Open(tree ? &*tree : nullptr, context.TreeNode,
                                context.Vars ? context.Vars->ExcelVars.get() : nullptr);
        m_tree = context.Tree;
        m_node = context.TreeNode;
    }
    int ShowModal() override { return 0; }
    TEditorResult Result() const override
    {
        TEditorResult result;
        result.Saved = m_saved;
        // Safe to ask before anything is loaded, since a missing work object counts as unchanged.
        result.TreeChanged = m_work && m_work->Model.SelectionChanged;
        return result;
    }
    void SaveData() override
    {
        if (!m_loaded)
            return;
        m_work->Save();
        m_saved = true;
        // The design tree is marked after the store, and only if the run selected items anew.
        if (m_work->Model.Reselected)
            MarkNodePickedUp(m_tree, m_node);
    }
    void RefreshUnitPrices(const QString &planYmd, const TFSekoChikuItem &area) override
    {
        if (m_loaded)
            RefreshMasterPrices(*m_work, planYmd, area);
    }
    bool InsertL4Module(int mode) override
    {
        // Needs a loaded sheet and a node to insert at. The owner is passed as null if it is not a
        // widget.
        return m_loaded && m_context.Node &&
               InsertL4ModuleHidden(*m_work, *m_context.Node, mode,
                                    qobject_cast<QWidget *>(m_context.Owner), m_context.Tree,
                                    m_context.TreeNode);
    }

private:
    // The context is copied but its tree, node and owner are pointers, so what they refer to has
    // to outlive the editor.
    TSheetEditorContext m_context;
    std::unique_ptr<TCalPWork> m_work;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_node = nullptr;
    bool m_loaded = false;
    bool m_saved = false;
};

} // namespace

void RegisterCalPEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    // Both sheet kinds share one creator. It keeps a reference to the database, which therefore
    // has to outlive the factory's use of it.
    for (int type : {881, 897})
        editors.Register(
            type, [&db](const TSheetEditorContext &context) -> std::unique_ptr<ISheetEditor> {
                if (context.Hidden)
                    return std::make_unique<TCalPHiddenEditor>(db, context);
                auto form = std::make_unique<TFrmCalP>(&db);
                // The tree is handed over before the form goes into its wrapper, as Setup reads
                // it. The start item is merely stored at this point and selected once the sheet is
                // loaded.
                form->SetTree(context.Tree, context.TreeNode);
                if (context.StartItem > 0)
                    form->SetStartItem(context.StartItem);
                return std::make_unique<TDesignFormEditor<TFrmCalP>>(std::move(form), context);
            });
}

} // namespace zq::unitprice
