#include "costcalc/costsheet/ui/FrmSethubi.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/printouts/ui/FrmSekPaPrnOpt.h"
#include "costcalc/ui/FrmSekPaSkhOpt.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/SumA.h"
#include "summaries/SumX.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/SummaryEditor.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QToolBar>

namespace zq::costsheet {

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- the main window's side

TSethubiHost::TSethubiHost(TDbZQ &db, TVstDisp &tree)
    : m_db(db)
    , m_tree(tree)
{
}

void TSethubiHost::SheetAdded(TVstNode *mainNode, TLsObj &)
{
    if (mainNode && m_tree.ListView())
        m_tree.ListView()->SaveSheetOrder(mainNode, false);
}

void TSethubiHost::SheetChanged(TVstNode *mainNode, TLsObj *sheet)
{
    if (!mainNode)
        return;
    m_db.RefreshIncompleteMarks(m_tree, TVstDisp::HandleOf(mainNode), m_tree.GetSyukeiLs(mainNode),
                                sheet, false);
    if (m_tree.ListView() && m_tree.Tree().GetFocused() == mainNode)
        m_tree.ListView()->ShowNodeSheets(mainNode);
}

void TSethubiHost::RecalcAfterEdit(TVstNode *mainNode)
{
    if (mainNode)
        m_tree.RecalcAfterEdit(mainNode, 1, nullptr);
}

// ---------------------------------------------------------------- the form

namespace {

// Menu image of the cost views' windows.
constexpr int kCostViewImage = 53;

struct TCommandDef
{
    TSBCommand Command;
    const char *Name;
    const char16_t *Caption;
    const char *Icon;
};

// The items of the edit menu in their order (jump and find come with the tree pane, the
// rounding item with the base form); nullptr Name: a separator.
constexpr TCommandDef kEditItems[] = {
    {sbTreeSelectOn, "MITreeSelectOn", u"体系の選択", "mark-done"},
    {sbTreeSelectOff, "MITreeSelectOff", u"体系の非選択", "mark-blank"},
    {sbCount, nullptr, nullptr, nullptr},
    {sbTrInsert, "MITrInsert", u"体系追加", "insert"},
    {sbTrEdit, "MITrEdit", u"体系変更...", "sheet-edit"},
    {sbTrCut, "MITrCut", u"体系切り取り", "cut"},
    {sbTrCopy, "MITrCopy", u"体系コピー", "copy"},
    {sbTrPaste, "MITrPaste", u"体系貼り付け", "paste"},
    {sbTrCopyUnder, "MITrCopyUnder", u"体系直下に複写", "copy"},
    {sbTrDel, "MITrDel", u"体系削除", "delete"},
    {sbCount, nullptr, nullptr, nullptr},
    {sbSansikiChk, "MISansikiChk", u"数量(変数または実数)の入力", "mark-done"},
    {sbRenFlag, "MIRenFlag", u"積算システムに連携", "link"},
    {sbSekPaJkn, "MISekPaJkn", u"計算条件の設定...", "design-conditions"},
    {sbCPDEdit, "MICPDEdit", u"代価表を開く...", "sheet"},
    {sbCPDTenki, "MICPDTenki", u"代価表単価転記", "update"},
    {sbCGGEdit, "MICGGEdit", u"一般計算書を開く", "sheet"},
    {sbCount, nullptr, nullptr, nullptr},
    {sbReCalc, "MIReCalc", u"再計算(&R)", "recalculate"},
};

constexpr TCommandDef kInsertItems[] = {
    {sbTrMstRef, "MITrMstRef", u"マスタ参照(&M)...", "master-reference"},
    {sbTrSpecial, "MITrSpecial", u"スペシャル(&S)...", "edit"},
    {sbZryIns, "MIZryIns", u"材料(&Z)...", "insert"},
    {sbZrySucIns, "MIZrySucIns", u"材料(細別継承)(&K)...", "insert"},
};

constexpr TCommandDef kTenkiItems[] = {
    {sbCPDTenkiAll, "MICPDTenkiAll", u"全ての細別を転記", "update"},
    {sbCPDTenkiOne, "MICPDTenkiOne", u"現在の細別のみ転記", "update"},
    {sbCPDTenkiKai, "MICPDTenkiKai", u"配下の細別を転記", "update"},
};

constexpr TCommandDef kViewItems[] = {
    {sbZryPickUpDisp, "MIZryPickUpDisp", u"単価表 (レベル６) 参照 (&Z)", "tree-item"},
    {sbPickUpDispOff, "MIPickUpDispOff", u"体系全体を表示(&+)", "tree-show-all"},
    {sbPickUpDispOn, "MIPickUpDispOn", u"体系の選択のみを表示", "tree-show-selected"},
    {sbTreeCollapse, "MITreeCollapse", u"体系を閉じる(&-)", "tree-collapse"},
};

constexpr TCommandDef kToolItems[] = {
    {sbSekPaSkh, "MISekPaSkh", u"諸経費設定...", "settings"},
    {sbSekPaIkkatsu, "MISekPaIkkatsu", u"一括更新処理...", "update"},
    {sbSekPaPrn, "MISekPaPrn", u"帳票印刷...", "print"},
    {sbSekSupJLst, "MISekSupJLst", u"積算条件一覧表作成...", "sheet"},
    {sbSekSupJLstDPut, "MISekSupJLstDPut", u"積算条件事例データ登録...", "export"},
    {sbSekSupJLstDSim, "MISekSupJLstDSim", u"積算条件事例データ判定...", "find"},
};

QAction *NewAction(QObject *owner, const char *name, const QString &caption, const char *icon)
{
    auto *item = new QAction(ControlsIcon(QLatin1String(icon)), caption, owner);
    item->setObjectName(QLatin1String(name));
    return item;
}

bool TrackWorkEdition()
{
    const TZQResource *resource = ZQResource();
    return resource && ReadInstallOptions(*resource).OptQZQMode;
}

// Whether the pick-up display hides Node or an item below it (material nodes have their own
// switch).
bool PickUpFiltered(const TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (obj && obj->TrLvl == kMaterialLevel)
        return false;
    if (!node->Visible())
        return true;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (PickUpFiltered(node->Child(i)))
            return true;
    return false;
}

QString PlainCaption(QString caption)
{
    caption = caption.section(u"(&"_s, 0, 0);
    caption.remove(u"..."_s);
    return caption.trimmed();
}

} // namespace

TFrmSethubi::TFrmSethubi(TDbZQ &db, QWidget *owner)
    : TFrmPaneSummary(db, kCostViewKind, QString(), u"SETHUBI"_s, owner)
{
    setObjectName(u"FrmSethubi"_s);
    setWindowTitle(u"zadezizov(簡易入力システム)"_s);
    Pane->View().SetMultiSelect(true);
    Pane->Retitle = [this] { SetTitle(); };
    CreateCommands();
    ConnectModelCommands();
    ConnectDialogCommands();
    connect(&Pane->View(), &TVstView::Change, this, [this](TVstNode *) {
        if (!m_syncing)
            SetMenus();
    });
    connect(&Pane->View(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { TreeDoubleClicked(Pane->View().NodeOf(i)); });
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) { DesignBookDrawCell(grid, *painter, col, row, rect); });
}

TFrmSethubi::~TFrmSethubi()
{
    DesignBook->Clear();
    Model.reset();
}

void TFrmSethubi::CreateCommands()
{
    m_items[sbEditJump] = Pane->MIEditJump;
    m_items[sbEditFind] = Pane->MIEditFind;
    m_items[sbMarume] = MIMarume;
    const auto twin = [this](QMenu *popup, QAction *item) {
        auto *copy = new QAction(item->icon(), item->text(), popup);
        copy->setObjectName(u"PM"_s + item->objectName().mid(2));
        copy->setCheckable(item->isCheckable());
        popup->addAction(copy);
        connect(copy, &QAction::triggered, item, &QAction::trigger);
        m_twins.emplace_back(item, copy);
        return copy;
    };
    const auto add = [&](QMenu *menu, QMenu *popup, const TCommandDef &d) {
        QAction *item = NewAction(menu, d.Name, QString::fromUtf16(d.Caption), d.Icon);
        menu->addAction(item);
        m_items[size_t(d.Command)] = item;
        twin(popup, item);
        connect(item, &QAction::triggered, this, [this, c = d.Command] { RunCommand(c); });
        return item;
    };
    // A sub-menu with its pop-up twin; its items are added to both.
    const auto subMenu = [&](QMenu *menu, QMenu *popup, const TCommandDef &d) {
        QMenu *sub =
            menu->addMenu(ControlsIcon(QLatin1String(d.Icon)), QString::fromUtf16(d.Caption));
        sub->setObjectName(QLatin1String(d.Name));
        QMenu *popupSub = popup->addMenu(sub->icon(), sub->title());
        popupSub->setObjectName(u"PM"_s + sub->objectName().mid(2));
        m_items[size_t(d.Command)] = sub->menuAction();
        m_twins.emplace_back(sub->menuAction(), popupSub->menuAction());
        return std::pair{sub, popupSub};
    };
    const auto plain = [&](QMenu *menu, QMenu *popup, const char *name, const char16_t *caption,
                           const char *icon) {
        QAction *item = NewAction(menu, name, QString::fromUtf16(caption), icon);
        menu->addAction(item);
        twin(popup, item);
        connect(item, &QAction::triggered, this, [this, item] { NotReady(item); });
        return item;
    };

    // The edit menu: the tree commands after the pane's find and jump.
    QAction *before = MILsEdit;
    auto *treeMenu = new QMenu(this); // gathers the items before they move into the edit menu
    PopupMenu->addSeparator();
    for (const TCommandDef &d : kEditItems) {
        if (!d.Name) {
            treeMenu->addSeparator();
            PopupMenu->addSeparator();
            continue;
        }
        if (d.Command == sbTrInsert) {
            auto [sub, popupSub] = subMenu(treeMenu, PopupMenu, d);
            MISekRef = plain(sub, popupSub, "MISekRef", u"標準体系の選択(&H)...", "tree-design");
            for (const TCommandDef &i : kInsertItems)
                add(sub, popupSub, i);
        } else if (d.Command == sbSansikiChk || d.Command == sbRenFlag) {
            auto [sub, popupSub] = subMenu(treeMenu, PopupMenu, d);
            const bool quantity = d.Command == sbSansikiChk;
            QAction *yes = plain(sub, popupSub, quantity ? "MISansikiChk_True" : "MIRenFlag_True",
                                 quantity ? u"要" : u"連携する", "mark-done");
            QAction *no = plain(sub, popupSub, quantity ? "MISansikiChk_False" : "MIRenFlag_False",
                                quantity ? u"不要" : u"連携しない", "mark-blank");
            (quantity ? MISansikiChkTrue : MIRenFlagTrue) = yes;
            (quantity ? MISansikiChkFalse : MIRenFlagFalse) = no;
        } else if (d.Command == sbCPDTenki) {
            auto [sub, popupSub] = subMenu(treeMenu, PopupMenu, d);
            for (const TCommandDef &i : kTenkiItems)
                add(sub, popupSub, i);
        } else {
            add(treeMenu, PopupMenu, d);
        }
    }
    for (QAction *item : treeMenu->actions())
        MIEdit->insertAction(before, item);
    MIEdit->insertSeparator(before);

    // The view menu.
    QAction *afterBar = MIShow->actions().value(MIShow->actions().indexOf(Pane->MITreeBar) + 1);
    m_items[sbSepZryDisp] = new QAction(this);
    m_items[sbSepZryDisp]->setSeparator(true);
    MIShow->insertAction(afterBar, m_items[sbSepZryDisp]);
    PopupMenu->addSeparator();
    auto *viewMenu = new QMenu(this);
    for (const TCommandDef &d : kViewItems) {
        add(viewMenu, PopupMenu, d);
        if (d.Command == sbPickUpDispOn)
            MITreeExpand =
                plain(viewMenu, PopupMenu, "MITreeExpand", u"体系を開く(&+)", "tree-expand");
    }
    for (QAction *item : viewMenu->actions())
        MIShow->insertAction(afterBar, item);
    Command(sbZryPickUpDisp)->setCheckable(true);
    PopupTwin(Command(sbZryPickUpDisp))->setCheckable(true);
    disconnect(MITreeExpand, &QAction::triggered, this, nullptr);
    connect(MITreeExpand, &QAction::triggered, this, [this] { ExpandSelected(true); });

    // The cost views' tool menu.
    MIDruvoTool = new QMenu(u"ツール(&S)"_s, MainMenu);
    MIDruvoTool->setObjectName(u"MIDruvoTool"_s);
    MIDruvoTool->menuAction()->setObjectName(u"MIDruvoTool"_s);
    MainMenu->insertMenu(MIHelp->menuAction(), MIDruvoTool);
    m_items[sbDruvoTool] = MIDruvoTool->menuAction();
    auto *noPopup = new QMenu(this); // the tool items have no pop-up twins
    for (const TCommandDef &d : kToolItems)
        add(MIDruvoTool, noPopup, d);
    connect(MIDruvoTool, &QMenu::aboutToShow, this, [this] { SetMenus(); });

    // Tool buttons beside the find button.
    QAction *afterFind = ToolBarMenu->actions().value(ToolBarMenu->actions().indexOf(TBFind) + 1);
    const auto button = [&](const char *name, const QAction *item, const char16_t *caption) {
        QAction *b = NewAction(ToolBarMenu, name, QString::fromUtf16(caption), "tree-item");
        b->setIcon(item->icon());
        b->setToolTip(b->text());
        ToolBarMenu->insertAction(afterFind, b);
        connect(b, &QAction::triggered, item, &QAction::trigger);
        return b;
    };
    TBPickUpDispOff = button("TBPickUpDispOff", Command(sbPickUpDispOff), u"体系全体を表示");
    TBPickUpDispOn = button("TBPickUpDispOn", Command(sbPickUpDispOn), u"体系の選択のみを表示");
    for (QAction *b : {TBPickUpDispOff, TBPickUpDispOn})
        b->setCheckable(true);
    TBTreeExpand = button("TBTreeExpand", MITreeExpand, u"体系を開く");
    TBTreeCollapse = button("TBTreeCollapse", Command(sbTreeCollapse), u"体系を閉じる");

    ConnectPrintCommands();

    // What this window does itself.
    SetHandler(sbEditJump, [this] { MIEditJumpClick(); });
    SetHandler(sbPickUpDispOff, [this] { PickUpDisp(0); });
    SetHandler(sbPickUpDispOn, [this] { PickUpDisp(1); });
    SetHandler(sbTreeCollapse, [this] { ExpandSelected(false); });
    SetHandler(sbZryPickUpDisp, [this] { MIZryPickUpDispClick(); });
    SetHandler(sbTreeSelectOn, [this] { SetTreeSelect(true); });
    SetHandler(sbTreeSelectOff, [this] { SetTreeSelect(false); });
    SetHandler(sbSekPaPrn, [this] {
        printouts::OpenCostPrintDialog(m_db, m_tree, Model.get(), CostMode, this);
    });
    // The pane connects its own jump; this window's handler replaces it.
    disconnect(Pane->MIEditJump, &QAction::triggered, Pane, nullptr);
    connect(Pane->MIEditJump, &QAction::triggered, this, [this] { RunCommand(sbEditJump); });
}

QAction *TFrmSethubi::PopupTwin(const QAction *item) const
{
    for (const auto &[main, copy] : m_twins)
        if (main == item)
            return copy;
    return nullptr;
}

void TFrmSethubi::SetHandler(TSBCommand command, std::function<void()> handler)
{
    m_handlers[size_t(command)] = std::move(handler);
}

void TFrmSethubi::RunCommand(TSBCommand command)
{
    if (const std::function<void()> &handler = m_handlers[size_t(command)]) {
        try {
            handler();
        } catch (const EZQError &e) {
            ShowError(e.Message());
        }
        SetMenus();
        return;
    }
    NotReady(Command(command));
}

void TFrmSethubi::NotReady(const QAction *item)
{
    if (!item)
        return;
    ShowInfo(u"「%1」は、まだ用意されていません。"_s.arg(PlainCaption(item->text())));
}

// ---------------------------------------------------------------- set-up

void TFrmSethubi::SetupSheet(TVstDisp &tree, TVstNode *node, TLsObj *sheet,
                             const TCostModeContext &context)
{
    m_tree = &tree;
    m_trackWork = context.QZQMode;
    CostMode = DecideCostMode(context);
    Look = LookOf(CostMode, GlobalSettings.BasicSumADspCode[0]);
    m_host = std::make_unique<TSethubiHost>(m_db, tree);
    Model = std::make_unique<TSethubiSheet>(m_db, tree.Tree(), CostMode, &Pane->View());
    Model->Host = m_host.get();
    Model->Disp = &tree;
    Setup(nullptr, node, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmSethubi::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                        void *hostRow, void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    if (!Model)
        return;
    setWindowIcon(
        CostMode == cmSummary
            ? ControlsIcon(u"sheet"_s)
            : ResImages(TResImageList::ImgMenu).value(kCostViewImage, ControlsIcon(u"sheet"_s)));
    ApplyModeItems();
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PaneSummaryPageRow(i));
        SetCellItem(i, SummaryCellRow(i));
    }
    ApplyColors(DesignBook);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    DesignBook->Clear();
    BuildLayout();
    LoadData();
    Command(sbZryPickUpDisp)->setChecked(false);
    PopupTwin(Command(sbZryPickUpDisp))->setChecked(false);
    Model->ShowMaterialNodes(nullptr, false, false);
    Model->RebuildRows(1);
    ShowRows();
    Pane->RefreshNodes(Model->RenkeiKubn != 0);
    // In a linked design a double click picks an item up instead of opening it.
    Pane->View().setExpandsOnDoubleClick(Model->RenkeiKubn == 0);
    SetTitle();
    SetMenus();
}

void TFrmSethubi::ApplyModeItems()
{
    // The cost views print through their own print dialog.
    for (QAction *item : {MIExcel, MIView, MIPrint, TBView, TBExcel})
        item->setVisible(Look.FileOutputItems);
    if (!Look.FileOutputItems) {
        TBPrint->setText(u"帳票印刷..."_s);
        TBPrint->setToolTip(TBPrint->text());
        disconnect(TBPrint, &QAction::triggered, this, nullptr);
        connect(TBPrint, &QAction::triggered, this, [this] { RunCommand(sbSekPaPrn); });
    }
    for (QAction *item : {Command(sbZryIns), Command(sbZrySucIns)}) {
        item->setVisible(false);
        PopupTwin(item)->setVisible(false);
    }
}

void TFrmSethubi::BuildLayout()
{
    using namespace CellCode;
    Columns = BuildColumns(Look);
    TSheetPair pair = NewDesignSheet(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData.LsNam, 0,
                                     Columns.LastCol, 25, Columns[scName], 2, 0, 0);
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    work.AutoCalc = foot.AutoCalc = 0;
    SetSummaryHead(m_head);
    work.HeadRecord = &m_head;
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsRangeSelect | tsAutoRowsInsert));
    const bool revised = Model->KojiUpCount > 0;
    for (int f = 0; f < scCount; ++f) {
        const int c = Columns[TSBColumn(f)];
        if (c < 0)
            continue;
        const TSBColumnDef &d = ColumnDef(TSBColumn(f));
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = d.Width;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = d.Number ? HaRight : HaLeft;
        def->DataType = d.Number ? DtNumber : DtText;
        def->Protect = PrAll;
        def->FontSize = 9;
        def->InputLength = d.InputLength;
        def->WrapWidth = uint8_t(d.WrapWidth);
        // A changed design shows the previous revision's value above this one's.
        if (d.Number && revised)
            def->MemoInput = MiAbove;
        for (int row = 1; row <= 2; ++row) {
            TCellObj *head = work.CellForWrite(c, row);
            head->Protect = 0;
            head->HAlign = HaCenter;
            head->VAlign = VaCenter;
            head->DataType = DtText;
            head->FontSize = 9;
            head->MemoInput = NotSet;
        }
        work.SetCellValue(c, 2, false, false, d.Heading2, 0);
        if (d.Heading1.isEmpty())
            work.CellForWrite(c, 1)->Borders[bsBottom].Style = -1;
        else if (f == scZenkNum || f == scKonkNum) {
            work.SetCellValue(c, 1, false, false, d.Heading1, 0);
            work.MergeCells(c, 1, 0, 1);
        }
        foot.GetColRecord(c, 1)->Size = rec->Size;
        TCellObj *footDef = foot.GetColRecord(c, 1)->DefCell.get();
        footDef->Protect = PrAll;
        if (c == 2) {
            footDef->DataType = DtNumber;
            footDef->HAlign = HaRight;
        }
    }
    for (int row = 1; row <= 2; ++row)
        work.GetRowRecord(row, 1)->Size = 22;
    work.AutoCalc = foot.AutoCalc = 1;
    ShowBuiltBook(FLsData.LsTyp, false, CursorDownOnly);
}

void TFrmSethubi::LoadData()
{
    TFrmDesign::LoadData();
    if (!Model)
        return;
    Model->LoadData();
    ShowRows();
}

void TFrmSethubi::SaveData()
{
    // Every edit is in the work already.
    TFrmDesign::SaveData();
}

void TFrmSethubi::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    ApplyPlanColors(book);
}

void TFrmSethubi::SetTitle()
{
    TFrmDesign::SetTitle(); // the pane summaries' head is the design's own
    if (!Model)
        return;
    if (CostMode == cmSummary)
        setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + u" － "_s + FLsData.LsNam);
    else
        setWindowTitle(FLsData.LsNam);
    if (HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(
            WrapTextLines(Model->KojiName, 30, 3, true, QStringLiteral("\r\n")));
    // The names of the selected node's branch, or the design's own.
    TVstNode *node = Pane->FocusedNode();
    const auto nameAt = [&](qint16 level, const QString &fallback) {
        TVstNode *a = node ? TSethubiSheet::FindAncestorOfType(node, level) : nullptr;
        const TTrObj *obj = a ? GetTrObj(a) : nullptr;
        return GlobalSettings.BasicDefJigoKoji || !obj ? fallback : obj->TrNam;
    };
    if (HeadValues[hiJigo])
        HeadValues[hiJigo]->setText(nameAt(0, Model->KojiJigo));
    if (HeadValues[hiKubn])
        HeadValues[hiKubn]->setText(nameAt(1, Model->KojiKubnName));
    // The pane's title stands level with the grid's two heading rows.
    if (TDesignGrid *grid = WorkGrid(); grid->Sheet() && grid->RowCount() > 2) {
        const int bottom = grid->viewport()->mapTo(grid, grid->CellRect(1, 2).bottomLeft()).y();
        Pane->LblTree->setFixedHeight(std::max(bottom + 1, Pane->LblTree->sizeHint().height()));
    }
}

// ---------------------------------------------------------------- rows

int TFrmSethubi::DataRow(int gridRow) const
{
    const int i = gridRow - FirstRow();
    return Model && i >= 0 && i < int(Model->Rows().size()) ? i : -1;
}

int TFrmSethubi::RowOfNode(const TVstNode *node) const
{
    const int i = Model && node ? Model->RowOfNode(node) : -1;
    return i < 0 ? -1 : FirstRow() + i;
}

TVstNode *TFrmSethubi::NodeOfRow(int gridRow) const
{
    const int i = DataRow(gridRow);
    return i < 0 ? nullptr : Model->Rows()[size_t(i)].Node;
}

void TFrmSethubi::ShowRows()
{
    TSheet *work = WorkGrid()->Sheet();
    if (!work || !Model)
        return;
    using namespace CellCode;
    work->AutoCalc = 0;
    const int first = FirstRow();
    const int count = int(Model->Rows().size());
    work->SetRowCount(first + std::max(count, 1) - 1);
    for (int i = 0; i < count; ++i)
        ShowRow(i);
    if (count == 0)
        // The row left without a record shows nothing and takes nothing.
        for (int c = 1; c <= Columns.LastCol; ++c) {
            work->SetCellValue(c, first, false, false, QString(), 0);
            work->CellForWrite(c, first)->Protect = PrAll;
        }
    work->AutoCalc = 1;
    WorkGrid()->UpdateLayout(7);
    WorkGrid()->InvalidateGrid();
}

void TFrmSethubi::ShowRow(int index)
{
    TSheet *work = WorkGrid()->Sheet();
    if (!work || index < 0 || index >= int(Model->Rows().size()))
        return;
    using namespace CellCode;
    const int row = FirstRow() + index;
    TListObj *rec = work->GetRowRecord(row, 1);
    rec->Size = 24;
    rec->Modified = 1; // a table-form grid shows the rows in use
    for (int f = 0; f < scCount; ++f) {
        const int col = Columns[TSBColumn(f)];
        if (col < 0)
            continue;
        const TSBCell cell = Model->CellOf(index, TSBColumn(f));
        TCellObj *c = work->CellForWrite(col, row);
        c->Protect = cell.Protected ? PrAll : 0;
        c->FontColor = cell.FontColor;
        if (ColumnDef(TSBColumn(f)).Number) {
            c->MarumeKind = cell.KindIndex;
            c->MarumeDigits = cell.Digits;
            c->MemoMarumeKind = cell.KindIndex2;
            c->MemoMarumeDigits = cell.Digits2;
        }
        work->SetCellValue(col, row, false, false, cell.Text, 0);
        work->SetCellValue(col, row, false, false, cell.Second, 1);
    }
}

bool TFrmSethubi::CommitCell(int col, int row)
{
    TSheet *work = WorkGrid()->Sheet();
    const int index = DataRow(row);
    if (!work || col < 0 || index < 0)
        return false;
    const TSBColumn field = Columns.FieldAt(col);
    const TCellObj *cell = work->StoredCell(col, row);
    const QString entered = cell ? cell->ValueText(0) : QString();
    bool taken = true;
    switch (field) {
    case scKonkNum: {
        QString text = entered;
        const QString shown = cell ? cell->DisplayText(0) : QString();
        taken = Model->CommitQuantity(index, text, StrToFloatSafe(shown.isEmpty() ? text : shown));
        break;
    }
    case scTanka:
        taken = Model->CommitPrice(index, entered);
        break;
    case scTekiyo:
        taken = Model->CommitRemark(index, entered);
        break;
    default:
        taken = false;
        break;
    }
    // The row's record decides what every row shows (the level totals follow each edit).
    ShowRows();
    return taken;
}

void TFrmSethubi::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    const bool escaped = FEscPressed;
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (!escaped && grid == WorkGrid() && !grid->EditorMode())
        CommitCell(col, row);
}

void TFrmSethubi::DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                     const QRect &rect)
{
    using namespace CellCode;
    const TSheet *work = grid->Sheet();
    const int index = grid == WorkGrid() ? DataRow(row) : -1;
    if (!work || index < 0 || (col != Columns[scName] && col != Columns[scTani]))
        return;
    const TSBRow &r = Model->Rows()[size_t(index)];
    if (!r.Node)
        return;
    const TSBObj &o = *r.Obj;
    QString text = o.SbTani;
    int indent = 0;
    if (col == Columns[scName]) {
        text = o.SbName;
        indent = 8 * std::max(0, o.SbTyp);
        if (text.isEmpty())
            return;
    } else if (o.SbTyp == kMaterialLevel && o.SbLsCnv.Active) {
        text = o.SbLsCnv.Unit;
    } else if (o.SbTyp == 4 && o.SbTrCnv.Active) {
        text = o.SbTrCnv.Unit;
    }
    DrawCellText(*work, painter, col, row, rect, text, indent);
}

void TFrmSethubi::MIPasteClick()
{
    TFrmDesign::MIPasteClick();
    TDesignGrid *grid = WorkGrid();
    if (grid->Sheet())
        CommitCell(grid->Col(), grid->Row());
    grid->InvalidateGrid();
}

void TFrmSethubi::closeEvent(QCloseEvent *event)
{
    // Every change has been written already: closing asks nothing.
    CommitPendingEdits();
    SetModified(false);
    TFrmDesign::closeEvent(event);
}

// ---------------------------------------------------------------- menus

TSBCommandFacts TFrmSethubi::CommandFacts() const
{
    TSBCommandFacts f;
    f.Mode = CostMode;
    f.QZQMode = m_trackWork;
    f.RenkeiKubn = Model ? Model->RenkeiKubn : 0;
    TVstView &view = Pane->View();
    f.TreeFocused = view.hasFocus();
    QWidget *focus = QApplication::focusWidget();
    f.GridFocused = focus && (focus == WorkGrid() || WorkGrid()->isAncestorOf(focus));
    const std::vector<TVstNode *> &selected = view.GetSelectedItems();
    f.Single = selected.size() == 1 && selected.front() == view.GetFocused();
    for (TVstNode *n : selected) {
        const TTrObj *obj = GetTrObj(n);
        TSBSelectedNode s;
        s.Record = obj != nullptr;
        s.Level = obj ? obj->TrLvl : -1;
        s.PickedUp = obj && obj->TrISlt == 1;
        s.AggregationClass = obj ? obj->TrSyukei.Kind : 0;
        f.Selected.push_back(s);
    }
    f.CanPaste = m_tree && m_tree->CanPaste();
    f.MaterialsShown = Command(sbZryPickUpDisp)->isChecked();
    return f;
}

void TFrmSethubi::SetMenus()
{
    // The pane's own edit-item rules are replaced by the sheet's.
    TFrmDesign::SetMenus();
    if (!Model || !WorkGrid()->Sheet())
        return;
    for (QAction *item : {MILsEdit, PMLsEdit})
        item->setVisible(false);
    MIEditEntry->menuAction()->setVisible(false);
    const bool runMode = !DesignBook->DesignMode();
    Pane->ApplyMode(runMode);
    const TSBCommandFacts facts = CommandFacts();
    TDesignGrid *grid = WorkGrid();
    const bool rows = grid->HasSelectedRows(), cols = grid->HasSelectedCols();
    if (facts.GridFocused) {
        SyncTreeFromGrid();
        for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
            item->setVisible(true);
        for (QAction *item : {MICut, MIPaste, MIDelete})
            item->setEnabled(!rows && !cols);
        MICopy->setEnabled(!cols);
    } else {
        SyncGridFromTree();
        for (QAction *item : {MICut, MICopy, MIPaste, MIDelete}) {
            item->setEnabled(false);
            item->setVisible(false);
        }
    }
    for (QAction *b : {TBCut, TBCopy, TBPaste, TBDelete})
        b->setVisible(true);
    TBCut->setEnabled(MICut->isEnabled());
    TBCopy->setEnabled(MICopy->isEnabled());
    TBPaste->setEnabled(MIPaste->isEnabled());
    TBDelete->setEnabled(MIDelete->isEnabled());
    ApplyCommandStates(CostCommandStates(CommandFacts()));
    if (facts.TreeFocused)
        if (TVstNode *node = Pane->FocusedNode())
            m_pickUpFiltered = PickUpFiltered(node);
    MirrorPopupItems();
}

void TFrmSethubi::ApplyCommandStates(const TSBCommandStates &states)
{
    for (int c = 0; c < sbCount; ++c) {
        QAction *item = m_items[size_t(c)];
        if (!item)
            continue;
        item->setVisible(states[size_t(c)].Visible);
        item->setEnabled(states[size_t(c)].Enabled);
    }
    // The material commands are reached through the unit-price sheet.
    for (TSBCommand c : {sbZryIns, sbZrySucIns})
        m_items[size_t(c)]->setVisible(false);
    for (QAction *item : {MISansikiChkTrue, MISansikiChkFalse, MIRenFlagTrue, MIRenFlagFalse})
        item->setChecked(false);
    MITreeExpand->setVisible(Command(sbTreeCollapse)->isVisible());
    MITreeExpand->setEnabled(Command(sbTreeCollapse)->isEnabled());
    for (const auto &[main, copy] : m_twins) {
        copy->setEnabled(main->isEnabled());
        copy->setVisible(main->isVisible());
        if (main->isCheckable())
            copy->setChecked(main->isChecked());
    }
    TBFind->setVisible(true);
    TBFind->setEnabled(Command(sbEditFind)->isEnabled());
    TBPickUpDispOff->setEnabled(Command(sbPickUpDispOff)->isEnabled());
    TBPickUpDispOn->setEnabled(Command(sbPickUpDispOn)->isEnabled());
    TBTreeExpand->setEnabled(MITreeExpand->isEnabled());
    TBTreeCollapse->setEnabled(Command(sbTreeCollapse)->isEnabled());
    const bool both = TBPickUpDispOff->isEnabled() && TBPickUpDispOn->isEnabled();
    TBPickUpDispOn->setChecked(both && m_pickUpFiltered);
    TBPickUpDispOff->setChecked(both && !m_pickUpFiltered);
    Pane->View().viewport()->update();
}

// ---------------------------------------------------------------- registration

namespace {

// The window as the main window opens it; a hidden recalculation run stores the 設計数量総括表
// through the quantity summary's model.
class TSethubiEditor : public TSumAStoringEditor<TFrmSethubi>
{
public:
    TSethubiEditor(TDbZQ &db, const TSheetEditorContext &context,
                   const TSheetEditorFactory *editors)
        : TSumAStoringEditor(db, context)
    {
        if (context.Hidden || !context.Tree || !context.Sheet)
            return;
        m_form = std::make_unique<TFrmSethubi>(db);
        m_form->Editors = editors;
        TCostModeContext mode;
        mode.SummarySheet = SheetKindEditor(context.Sheet->LsTyp) == kSummarySheetType;
        mode.BatchRecalc = db.ReCalcRunning;
        mode.QZQMode = TrackWorkEdition();
        mode.DruvoMode = CostCalcMode();
        m_form->SetupSheet(*context.Tree, context.TreeNode, context.Sheet, mode);
    }
    TEditorResult Result() const override
    {
        TEditorResult result = TSummaryEditor::Result();
        // Every edit is stored as it is made.
        result.Saved = m_form && m_form->DataChanged();
        return result;
    }
};

} // namespace

void RegisterSethubiEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    editors.Register(kSummarySheetType, [&db, &editors](const TSheetEditorContext &context) {
        return std::unique_ptr<ISheetEditor>(
            std::make_unique<TSethubiEditor>(db, context, &editors));
    });
}

bool ShowCostView(TDbZQ &db, TVstDisp &tree, const QString &name, QWidget *owner,
                  const TSheetEditorFactory *editors)
{
    // The public-works views need the overhead settings first; the track-work view has its own.
    bool settingsStored = false;
    if (name != u"ホルテナ"_s && !EnsureOverheadSettings(db, owner, &settingsStored))
        return false;
    TLsObj header;
    header.LsTyp = kCostViewKind;
    header.LsNam = name;
    TFrmSethubi form(db, owner);
    form.Editors = editors;
    TCostModeContext mode;
    mode.QZQMode = TrackWorkEdition();
    mode.DruvoMode = CostCalcMode();
    form.SetupSheet(tree, tree.Tree().GetFocused(), &header, mode);
    form.ShowModalOver(owner);
    return form.DataChanged() || settingsStored;
}

} // namespace zq::costsheet
