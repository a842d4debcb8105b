// The commands of the general calculation sheet: the menu state that follows the page and the
// focus, and the item commands, which edit the sheet node's children in the main tree and then
// take the items again from them.
#include "calcsheets/CalGItemLook.h"
#include "calcsheets/ui/FrmCalG.h"

#include "calcsheets/ItemEditor.h"
#include "calcsheets/ui/CalcSheetServices.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignClass.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/MarumeMs.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/VstDisp.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPalette>
#include <QScopeGuard>

namespace zq::calcsheets {

namespace {
constexpr int kPriceSheetEditor = 897; // the editor type of a 代価表
// Sheet groups asked of a main-tree record through HasSheetGroup. The price group decides whether
// the 代価表 commands are enabled, and both groups feed the choice of the item's picture in
// RefreshItemImage.
constexpr int kPriceGroup = 0x0A0000;
constexpr int kDrawingGroup = 0x090000;

// A tree edit's failure is the user's message; the sheet stays as it was.
void RunTreeEdit(const std::function<void()> &edit)
{
    // Returns normally after a failure too, so a caller gets no sign of it and goes on with its
    // next step. Paste and delete then rebuild the items from whatever the main tree holds at that
    // point.
    try {
        edit();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

} // namespace

// ------------------------------------------------------------------ menus

void TFrmCalG::CreateItemCommands()
{
    // insertAction puts a new action before its anchor, so the anchor is the action that follows
    // MIDelete. When MIDelete is the last one, value() gives null, and insertAction with a null
    // anchor appends.
    const int deleteAt = int(MIEdit->actions().indexOf(MIDelete));
    QAction *afterDelete = MIEdit->actions().value(deleteAt + 1);
    MICopyUnder =
        new QAction(ControlsIcon(QStringLiteral("copy")), QStringLiteral("直下に複写"), MIEdit);
    MICopyUnder->setObjectName(QStringLiteral("MICopyUnder"));
    MIEdit->insertAction(afterDelete, MICopyUnder);
    // The position is looked up after MICopyUnder went in, because that insertion may have shifted
    // the indexes.
    const int insertAt = int(MIEdit->actions().indexOf(MIInsert));
    MIInsertSyokei =
        new QAction(ControlsIcon(QStringLiteral("insert")), QStringLiteral("小計の挿入"), MIEdit);
    MIInsertSyokei->setObjectName(QStringLiteral("MIInsertSyokei"));
    MIEdit->insertAction(MIEdit->actions().value(insertAt + 1), MIInsertSyokei);

    MIEdit->addSeparator();
    MIAdd = MIEdit->addMenu(ControlsIcon(QStringLiteral("tree-item")), QStringLiteral("追加"));
    MIAdd->setObjectName(QStringLiteral("MIAdd"));
    MIMstRef = NewCommand(MIAdd, "MIMstRef", QStringLiteral("マスタ参照..."),
                          QStringLiteral("master-reference"));
    MISpecial =
        NewCommand(MIAdd, "MISpecial", QStringLiteral("スペシャル..."), QStringLiteral("edit"));
    MISbtEdit =
        NewCommand(MIEdit, "MISbtEdit", QStringLiteral("細別変更..."), QStringLiteral("edit"));
    MIVolExist =
        MIEdit->addMenu(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("有無の入力"));
    MIVolExist->setObjectName(QStringLiteral("MIVolExist"));
    MIVolExistOn =
        NewCommand(MIVolExist, "MIVolExistOn", QStringLiteral("有"), QStringLiteral("mark-done"));
    MIVolExistOff =
        NewCommand(MIVolExist, "MIVolExistOff", QStringLiteral("無"), QStringLiteral("mark-blank"));
    // Checkable because UpdateStatus shows the 有無 value the target items share as a check mark on
    // one of the two.
    for (QAction *a : {MIVolExistOn, MIVolExistOff})
        a->setCheckable(true);
    MITreeSelect = NewCommand(MIEdit, "MITreeSelect", QStringLiteral("細別の選択/非選択"),
                              QStringLiteral("tree-show-selected"));
    MIEdit->addSeparator();
    MITSMRef =
        NewCommand(MIEdit, "MITSMRef", QStringLiteral("標準図集参照..."), QStringLiteral("find"));
    MILsCPOpen = NewCommand(MIEdit, "MILsCPOpen", QStringLiteral("代価表の編集..."),
                            QStringLiteral("sheet-edit"));
    MILsCPStyle = NewCommand(MIEdit, "MILsCPStyle", QStringLiteral("代価表の設定..."),
                             QStringLiteral("settings"));
    MISelL4MODULE = NewCommand(MIEdit, "MISelL4MODULE", QStringLiteral("細別条件入力..."),
                               QStringLiteral("design-conditions"));

    // Pop-up twins, in the same order below the row commands.
    PMCopyUnder = PopupTwin(PopupMenu, MICopyUnder);
    // The twin is taken out of its place in the pop-up first, so the index of PMDelete is read
    // from a list that no longer contains it; it then goes in directly after PMDelete.
    // PMInsertSyokei is placed after PMInsert the same way.
    PopupMenu->removeAction(PMCopyUnder);
    PopupMenu->insertAction(
        PopupMenu->actions().value(int(PopupMenu->actions().indexOf(PMDelete)) + 1), PMCopyUnder);
    PMInsertSyokei = PopupTwin(PopupMenu, MIInsertSyokei);
    PopupMenu->removeAction(PMInsertSyokei);
    PopupMenu->insertAction(
        PopupMenu->actions().value(int(PopupMenu->actions().indexOf(PMInsert)) + 1),
        PMInsertSyokei);
    PopupMenu->addSeparator();
    PMAdd = PopupMenu->addMenu(MIAdd->icon(), MIAdd->title());
    PMAdd->setObjectName(QStringLiteral("PMAdd"));
    PMMstRef = PopupTwin(PMAdd, MIMstRef);
    PMSpecial = PopupTwin(PMAdd, MISpecial);
    PMSbtEdit = PopupTwin(PopupMenu, MISbtEdit);
    PMVolExist = PopupMenu->addMenu(MIVolExist->icon(), MIVolExist->title());
    PMVolExist->setObjectName(QStringLiteral("PMVolExist"));
    PMVolExistOn = PopupTwin(PMVolExist, MIVolExistOn);
    PMVolExistOff = PopupTwin(PMVolExist, MIVolExistOff);
    PMTreeSelect = PopupTwin(PopupMenu, MITreeSelect);
    PopupMenu->addSeparator();
    PMTSMRef = PopupTwin(PopupMenu, MITSMRef);
    PMLsCPOpen = PopupTwin(PopupMenu, MILsCPOpen);
    PMLsCPStyle = PopupTwin(PopupMenu, MILsCPStyle);
    PMSelL4MODULE = PopupTwin(PopupMenu, MISelL4MODULE);

    // Handlers are connected here to the Edit menu's actions and not to the pop-up twins. A new
    // command needs its action, its twin, its connection here and its pair in the twins table of
    // UpdateStatus.
    connect(MICopyUnder, &QAction::triggered, this, [this] { MICopyUnderClick(); });
    connect(MIInsertSyokei, &QAction::triggered, this, [this] { MIInsertSyokeiClick(); });
    connect(MISbtEdit, &QAction::triggered, this, [this] { MISbtEditClick(); });
    connect(MIVolExistOn, &QAction::triggered, this, [this] { MIVolExistClick(1); });
    connect(MIVolExistOff, &QAction::triggered, this, [this] { MIVolExistClick(0); });
    connect(MITreeSelect, &QAction::triggered, this, [this] { MITreeSelectClick(); });
    connect(MIMstRef, &QAction::triggered, this, [this] { MIMstRefClick(); });
    connect(MISpecial, &QAction::triggered, this, [this] { MISpecialClick(); });
    connect(MILsCPOpen, &QAction::triggered, this, [this] { MILsCPOpenClick(); });
    connect(MILsCPStyle, &QAction::triggered, this, [this] { MILsCPStyleClick(); });
    connect(MITSMRef, &QAction::triggered, this, [this] { MITSMRefClick(); });
    connect(MISelL4MODULE, &QAction::triggered, this, [this] { MISelL4MODULEClick(); });
    TGSbtCond->setToolTip(MISelL4MODULE->text());
    // The toolbar button goes through the menu action instead of calling the handler.
    // QAction::trigger does nothing while an action is disabled, so the enabled state set by
    // UpdateStatus holds for the button as well.
    connect(TGSbtCond, &QAction::triggered, MISelL4MODULE, &QAction::trigger);

    // The item tree: several items at once, its colours and pictures from the items' nodes.
    LvlItem->SetMultiSelect(true);
    LvlItem->SetImages(TreeImages());
    LvlItem->SetStateImages(MarkStateImages());
    // Supplies the text colour of an item's line and answers every other role with an invalid
    // QVariant. The colour is worked out at each request, so a changed selection or focus needs a
    // repaint and no stored state.
    LvlItem->Model().ExtraData = [this](const TVstNode *node, int role) -> QVariant {
        return role == Qt::ForegroundRole ? ItemForeground(node) : QVariant();
    };
    LvlItem->viewport()->installEventFilter(this);
}

void TFrmCalG::SetDesignMode(bool value)
{
    // The base runs first, so whatever it does to the tabs in either mode, the settings tab ends
    // up hidden.
    TFrmCalN::SetDesignMode(value);
    PageControl->setTabVisible(0, false); // ページ設定
}

// On the statement page the selected rows decide, and the cursor row stands in when no row is
// selected; rows that stand for no item are left out. Elsewhere it is the selection of the item
// tree. The result can be empty, and the callers test for that before they act.
std::vector<TSbtItem *> TFrmCalG::TargetItems() const
{
    if (CurrentPageType() != ptStatement)
        return SelectedItems();
    std::vector<TSbtItem *> items;
    TSheet *sheet = StatementSheet();
    // Gives null without a statement sheet, so both uses below need just one test.
    const auto rowItem = [&](int row) {
        return sheet ? m_statement.ItemOfRow(*sheet, row) : nullptr;
    };
    TGridSelection *rows = sheet ? sheet->GetSelectedRows() : nullptr;
    if (rows && rows->GetCount() > 0) {
        for (int i = 0; i < rows->GetCount(); ++i)
            if (TSbtItem *item = rowItem(rows->GetItem(i)))
                items.push_back(item);
    } else if (TSbtItem *item = rowItem(WorkGrid()->Row())) {
        items.push_back(item);
    }
    return items;
}

// Gives null without a main tree, without an item, or when the tree has no node of that TREENO. A
// non-null result therefore also proves that TreeDisp is set, and several commands use TreeDisp
// after testing the node alone.
TVstNode *TFrmCalG::TreeNodeOf(const TSbtItem *item) const
{
    return TreeDisp && item ? TreeDisp->FindNodeByTreeNo(item->TreeNo) : nullptr;
}

// Sets the menu state in stages: the base's state, the commands that depend on the page, those of
// the focused formula editor or item tree, the 有無 marks, and at last the copies in the pop-up and
// on the toolbar. Later stages override earlier ones, so a new rule for a menu action belongs
// before MirrorRowCommands.
void TFrmCalG::UpdateStatus()
{
    TFrmDesign::SetMenus();
    const int page = CurrentPageType();
    TRichEditZQ *editor = ActiveFormulaEditor();
    TObjItem *object = ActiveRowObject();
    const int objectKind = object ? object->Kind : 0;
    const bool tree = ItemTreeFocused();
    const std::vector<TSbtItem *> selected = SelectedItems();
    TSbtItem *focused = LvlItem->GetFocused() ? LvlItem->GetFocused()->DataAs<TSbtItem>() : nullptr;
    const bool headInput = IsHeadInput();
    const bool gridRows = WorkGrid()->HasSelectedRows();
    // With the focus in the item tree one selected item counts; in a grid it takes exactly one
    // selected row, and a cursor merely standing in a row is not enough.
    const bool oneRow =
        tree ? selected.size() == 1 : gridRows && WorkGrid()->GetSelectedRows()->GetCount() == 1;
    // Head input holds the edit commands back, except when the item tree has the focus.
    const bool mayEdit = !headInput || tree;
    const bool rowPage = page == ptCommon || page == ptGeneral;
    const TTrObj *focusedNode = TreeDisp ? TreeDisp->Record(TreeNodeOf(focused)) : nullptr;
    const bool hasPrice = focusedNode && HasSheetGroup(*focusedNode, kPriceGroup);

    // Null entries are passed over, so a list may name actions that were not created.
    const auto show = [](std::initializer_list<QAction *> items, bool visible) {
        for (QAction *a : items)
            if (a)
                a->setVisible(visible);
    };
    // A hidden submenu is disabled as well. The state goes on both the menu and its menuAction,
    // since the mirroring at the end reads each of them separately.
    const auto showMenu = [](QMenu *menu, bool visible, bool enabled) {
        menu->menuAction()->setVisible(visible);
        menu->setEnabled(visible && enabled);
        menu->menuAction()->setEnabled(visible && enabled);
    };
    const std::initializer_list<QAction *> editorItems{
        MILoadText, MIUndo,      MIRedo,    MIPasteFormat, MISelectAll, MIPgBrkAdd,
        MILineAdd,  MIFigrAdd,   MIFigrRef, MIFigrEdit,    MIFigrStyle, MIXlsLnk,
        MICalcOpen, MICalcStyle, MILnkCell, MIRowFreeLnk};
    const std::initializer_list<QAction *> itemCommands{
        MICopyUnder, MISbtEdit, MITreeSelect, MITSMRef, MILsCPOpen, MILsCPStyle, MISelL4MODULE};
    const std::initializer_list<QAction *> treeDisplay{
        MIPickUpDispOff, MIPickUpDispOn, MITreeCollapse, TGTreeAll, TGTreeSelected, TGTreeClose};

    show({MIImport, MIExport}, page == ptTable);
    show({MIInsertSyokei}, page == ptTable);
    MIInsertSyokei->setEnabled(page == ptTable && gridRows && mayEdit);
    show({MIDelete}, true);
    show({MIInsert}, page == ptFront || page == ptTable);
    show(treeDisplay, page == ptGeneral);
    // Pages other than the common page and the 細別 page get no formula editor or item-tree
    // commands. What remains is 有無 and 細別変更 on the statement, rounding on all but the divider, and
    // select-all on the quantity page.
    if (!rowPage) {
        show(editorItems, false);
        show(itemCommands, false);
        showMenu(MICalcAdd, false, false);
        showMenu(MIAdd, false, false);
        showMenu(MIVolExist, page == ptStatement, mayEdit);
        show({MIMarume}, page != ptFront);
        MIMarume->setEnabled(page != ptFront && mayEdit);
        show({MISbtEdit}, page == ptStatement);
        MISbtEdit->setEnabled(page == ptStatement && oneRow);
        // MISelectAll is one of the editor items hidden a few lines above, so it has to be shown
        // again after them.
        show({MISelectAll}, page == ptTable);
    } else {
        const bool active = editor != nullptr;
        show(editorItems, active);
        show({MISelectAll}, active);
        if (active) {
            MIUndo->setEnabled(editor->CanUndo());
            MIRedo->setEnabled(editor->CanRedo());
            for (QAction *a : {MILoadText, MIPasteFormat, MISelectAll, MIPgBrkAdd, MILineAdd,
                               MIFigrAdd, MIFigrRef})
                a->setEnabled(true);
            // The kinds from rkDrawingA3 to rkDrawingPart are tested as one range, ends included.
            // A kind added between them in the enumeration would count as a drawing here.
            const bool figure = objectKind >= rkDrawingA3 && objectKind <= rkDrawingPart;
            MIFigrEdit->setEnabled(figure);
            MIFigrStyle->setEnabled(figure);
            MIXlsLnk->setEnabled(IsExcelDrawing(object));
            const bool sheetRow = objectKind == rkSheet;
            for (QAction *a : {MICalcOpen, MICalcStyle, MILnkCell})
                a->setEnabled(sheetRow);
            MIRowFreeLnk->setVisible(sheetRow && object->Calc && object->Calc->IsFolderFreeForm());
            MIRowFreeLnk->setEnabled(MIRowFreeLnk->isVisible());
        }
        showMenu(MICalcAdd, active, active);
        // Item commands and editor commands exclude each other: while a formula editor is active,
        // the commands of the item tree are hidden even on the 細別 page.
        const bool items = !active && page == ptGeneral;
        const bool one = tree && selected.size() == 1;
        show({MICopyUnder}, items && tree);
        // With an editor active or the focus outside the tree, these commands work on text or on
        // what the base handles, so they stay enabled. In the tree they need exactly one selected
        // item, because their handlers act on a single node.
        for (QAction *a : {MICut, MICopy, MICopyUnder})
            a->setEnabled(active || !tree || one);
        MIDelete->setEnabled(active || !tree || one);
        showMenu(MIAdd, items, tree);
        show({MISbtEdit}, items);
        MISbtEdit->setEnabled(tree && one);
        // The 代価表 entry is made anew at every pop-up, after スペシャル.
        for (QMenu *menu : {MIAdd, PMAdd}) {
            const QList<QAction *> entries = menu->actions();
            // Walks back from the end and stops at the first fixed entry, which removes the
            // separator along with the old entry. With マスタ参照, スペシャル, separator, 代価表 it removes
            // indexes 3 and 2 and stops at 1. Without this the menu would grow at every update.
            for (int i = int(entries.size()) - 1; i >= 0; --i) {
                QAction *a = entries[i];
                if (a == MIMstRef || a == MISpecial || a == PMMstRef || a == PMSpecial)
                    break;
                menu->removeAction(a);
                // Deleted later and not at once, as this update may run while a signal of that
                // very action is still being handled.
                a->deleteLater();
            }
            if (items && tree && one && focused) {
                menu->addSeparator();
                AddCalcMenuItem(
                    menu, CalcAddCaption(skPriceBreakdown), !hasPrice,
                    [this](QAction *sender) { MITypCPAddClick(sender); }, skPriceBreakdown);
            }
        }
        // Shown for a linked design alone; MITreeSelectClick makes the same test and does nothing
        // for others.
        show({MITreeSelect}, items && tree && m_linked);
        MITreeSelect->setEnabled(focused != nullptr);
        if (MITreeSelect->isVisible() && MITreeSelect->isEnabled())
            MIEdit->setDefaultAction(MITreeSelect);
        show({MIMarume}, items && tree);
        MIMarume->setEnabled(focused != nullptr);
        showMenu(MIVolExist, items && tree, focused != nullptr);
        show({MITSMRef}, items);
        MITSMRef->setEnabled(tree);
        const bool priceItems = items && tree;
        show({MISelL4MODULE}, priceItems && m_systemKubn != 201);
        show({MILsCPOpen, MILsCPStyle}, priceItems);
        for (QAction *a : {MISelL4MODULE, MILsCPOpen, MILsCPStyle})
            a->setEnabled(one && hasPrice);
        TGTreeAll->setEnabled(page == ptGeneral);
        TGTreeSelected->setEnabled(page == ptGeneral);
        const bool all = LvlItem->AllVisible(nullptr);
        TGTreeAll->setCheckable(true);
        TGTreeSelected->setCheckable(true);
        // The two display buttons behave as a pair: whenever this branch runs, exactly one of them
        // is checked.
        TGTreeAll->setChecked(all);
        TGTreeSelected->setChecked(!all);
    }
    // 有無 marks: the common value of the targets.
    if (MIVolExist->menuAction()->isVisible() && MIVolExist->isEnabled()) {
        // A mark appears when all targets agree. Values 1, 1 give a mark on 有; 1, 0 set differ and
        // leave both unmarked; without targets common stays empty, which equals neither 1 nor 0,
        // so both are unmarked too.
        const std::vector<TSbtItem *> targets = TargetItems();
        std::optional<int> common;
        bool differ = false;
        for (const TSbtItem *item : targets) {
            if (common && *common != item->KonkVolExist)
                differ = true;
            common = item->KonkVolExist;
        }
        MIVolExistOn->setChecked(!differ && common == 1);
        MIVolExistOff->setChecked(!differ && common == 0);
    }
    const bool revised = FLsData.LsKosn;
    MIDiffList->setVisible(revised);
    MITool->menuAction()->setVisible(revised);

    // From here on states are copied from the menu to its twins, so everything above must already
    // have its final value.
    MirrorRowCommands();
    const std::pair<QAction *, QAction *> twins[] = {
        {MICopyUnder, PMCopyUnder},     {MIInsertSyokei, PMInsertSyokei},
        {MISbtEdit, PMSbtEdit},         {MIVolExistOn, PMVolExistOn},
        {MIVolExistOff, PMVolExistOff}, {MITreeSelect, PMTreeSelect},
        {MIMstRef, PMMstRef},           {MISpecial, PMSpecial},
        {MITSMRef, PMTSMRef},           {MILsCPOpen, PMLsCPOpen},
        {MILsCPStyle, PMLsCPStyle},     {MISelL4MODULE, PMSelL4MODULE}};
    for (const auto &[item, twin] : twins)
        MirrorMenuItem(item, twin, nullptr);
    MirrorMenuItem(MISelL4MODULE, nullptr, TGSbtCond);
    TGSbtCond->setVisible(MISelL4MODULE->isVisible());
    // Submenus have no twin made by PopupTwin; their visibility and both enabled flags are carried
    // over by hand.
    for (const auto &[menu, twin] : {std::pair{MIAdd, PMAdd}, std::pair{MIVolExist, PMVolExist},
                                     std::pair{MICalcAdd, PMCalcAdd}}) {
        twin->menuAction()->setVisible(menu->menuAction()->isVisible());
        twin->setEnabled(menu->isEnabled());
        twin->menuAction()->setEnabled(menu->menuAction()->isEnabled());
    }
    for (QToolButton *button : CalcAddButtons)
        EnableDropdownItems(button, MICalcAdd->isEnabled());
}

// ------------------------------------------------------------------ the item tree's look

QVariant TFrmCalG::ItemForeground(const TVstNode *node) const
{
    // Gathers the facts about the item and leaves the ranking among them to CalGItemFont. An
    // invalid QVariant, for a node without an item or for an item with no special look, means that
    // no colour is set here.
    const TSbtItem *item = node ? node->DataAs<TSbtItem>() : nullptr;
    if (!item)
        return {};
    TCalGItemFacts facts;
    facts.Selected = item->ISlt != 0;
    facts.Linked = m_linked;
    facts.NodeSelectedInView = LvlItem->IsSelected(node);
    facts.TreeFocused = LvlItem->hasFocus();
    // Reading a flag requires the row cursor to be on row 0, and moving it is not a const
    // operation. The cast serves that move; no value in the row is changed. An item without a row
    // keeps the default facts.
    TMemTRW &tr = const_cast<TMemTRW &>(item->TreeRows);
    if (tr.Count() > 0) {
        tr.SetRowIndex(0);
        facts.StandardKept = tr.GetFlag(trfStandard) == 1;
        facts.Special = tr.GetFlag(trfSpecial) == 1;
    }
    switch (CalGItemFont(facts)) {
    case TCalGItemFont::Special:
        return ToQColor(GetColorFontTrSpcNod(false));
    case TCalGItemFont::StandardCopy:
        return ToQColor(GetColorFontTrStdCpy(false));
    case TCalGItemFont::Silver:
        return QColor(192, 192, 192);
    case TCalGItemFont::GreyText:
        return QPalette().color(QPalette::Disabled, QPalette::Text);
    default:
        return {};
    }
}

void TFrmCalG::RefreshItemImage(TSbtItem &item)
{
    // Items without a node, or whose node belongs to another tree, have no picture here.
    if (!item.Node || item.Node->View() != LvlItem)
        return;
    TCalGItemFacts facts;
    facts.Selected = item.ISlt != 0;
    facts.QuantityInput = item.SaibFlag == 1;
    facts.HasErrors = !Cycle.ItemIsValid(item);
    if (item.TreeRows.Count() > 0) {
        item.TreeRows.SetRowIndex(0);
        facts.Updated = item.TreeRows.GetFlag(trfLock) == 1;
        facts.PriceUpdated = item.TreeRows.GetFlag(trfPriceComposed) == 1;
    }
    // These facts come from the main tree's record. Without a main tree, or for an item that has
    // no node there, they keep their defaults and the picture is chosen from the item's own data.
    if (const TTrObj *node = TreeDisp ? TreeDisp->Record(TreeNodeOf(&item)) : nullptr) {
        facts.HasPriceSheet = HasSheetGroup(*node, kPriceGroup);
        facts.HasClass9Sheet = HasSheetGroup(*node, kDrawingGroup);
        facts.PickedUp = node->TrISlt != 0;
    }
    const TCalGItemImages images = CalGItemImages(facts);
    int image = images.Image;
    // A negative overlay means the plain picture is used as it is.
    if (images.Overlay >= 0) {
        // The pair is drawn as one picture, made the first time it is asked for.
        const auto key = std::make_pair(images.Image, images.Overlay);
        auto it = m_composed.find(key);
        if (it == m_composed.end()) {
            // Pictures are only appended, so indexes already stored in m_composed and in the nodes
            // stay valid. With 40 pictures in the list, a new pair becomes index 40. The tree is
            // then handed the longer list before any node uses the new index.
            m_images << OverlaidIcon(TreeImages().value(images.Image),
                                     TreeImages().value(images.Overlay));
            it = m_composed.emplace(key, int(m_images.size()) - 1).first;
            LvlItem->SetImages(m_images);
        }
        image = it->second;
    }
    item.Node->SetImageIndex(image);
    // The selected state gets the same picture, so selecting an item does not change it.
    item.Node->SetSelectedIndex(image);
    item.Node->SetStateIndex(images.State);
}

// The picture comes after the base's evaluation because its error mark asks Cycle whether the item
// is valid.
void TFrmCalG::CalcNode(TSbtItem &item)
{
    TFrmCalN::CalcNode(item);
    if (item.Node && item.Node->View() == LvlItem)
        RefreshItemImage(item);
}

void TFrmCalG::RefreshGhosts()
{
    if (!TreeDisp)
        return;
    // Every item is set to either look, not just the newly cut one. A second cut or a copy thereby
    // also clears the ghosted look of an item whose node no longer carries the mark.
    LvlItem->BeginUpdate();
    for (TSbtItem *item : Model.Items)
        if (item->Node)
            item->Node->SetGhosted(TreeDisp->IsCut(TreeNodeOf(item)));
    LvlItem->EndUpdate();
}

// ------------------------------------------------------------------ rebuilding the items

void TFrmCalG::RebuildItems()
{
    // Brings the items in line with the sheet node's children after a tree edit: typed remarks are
    // saved, the model is rebuilt from the work tables, then the item tree, the calculation cycle
    // and the statement rows follow. Without a database there is nothing to rebuild from, and the
    // items stay as they are.
    if (!m_db)
        return;
    // Stays empty unless the clipboard holds items and the main tree's first selected node belongs
    // to this sheet. Callers steer this by when they clear the clipboard: paste and 直下に複写 clear it
    // after the rebuild, the other item commands before.
    std::optional<quint8> sign;
    if (TreeDisp && TreeDisp->EditorClipboard().HasItems()) {
        // New items take the selection of the main tree's first selected item.
        if (TVstNode *first = TreeDisp->Tree().GetFirstSelected())
            for (TSbtItem *item : Model.Items)
                if (TreeNodeOf(item) == first)
                    sign = item->ISlt;
    }
    // Must come before the rebuild: the statement rows are filled again from the items further
    // down, and remarks still standing in the grid would be lost.
    TakeStatementRemarks();
    TCalGRebuild changes;
    {
        // The block ends the lease of the body tables as soon as the model is rebuilt, before the
        // slower work on the screen begins.
        TDbTblTool tool(m_db);
        tool.SetWorkNo(m_db->WorkId());
        TBodyTablesLease lease(tool);
        changes = Model.RebuildItems(lease.Tables(), sign);
    }
    // Deleting, adding and moving nodes would otherwise raise change events for a tree that is
    // half rebuilt. The guard switches them on again on every way out.
    LvlItem->EnableOnChange(false);
    const auto restore = qScopeGuard([this] { LvlItem->EnableOnChange(true); });
    LvlItem->BeginUpdate();
    for (TSbtItem *item : changes.Removed) {
        if (TRichEditZQ *editor = EditorOf(item))
            editor->hide();
        if (item->Node)
            item->Node->Delete();
        // The pointer is cleared because the node no longer exists; code that tests item->Node
        // then passes the item over.
        item->Node = nullptr;
    }
    for (TSbtItem *item : changes.Added) {
        // AttachItem has to run first, since the next line dereferences the item's editor without
        // a test.
        AttachItem(item, nullptr, AppendSlashNote(item->Sub.Name, item->Sub.Kika), false);
        FillItemEditor(*item, *EditorOf(item));
    }
    // The item tree in the children's order.
    TVstNode *previous = nullptr;
    for (TSbtItem *item : Model.Items) {
        if (!item->Node)
            continue;
        item->Node->SetGhosted(false);
        // A node moves only when it is not already in its place. For children A, B, C and a tree
        // showing A, C, B, node A stays, B moves behind A, and C then follows B without a move.
        // The previous node must be settled before the next is compared.
        if (previous ? previous->GetNextSibling() != item->Node : LvlItem->GetFirst() != item->Node)
            item->Node->MoveTo(previous, previous ? amInsertAfter : amAddChildFirst);
        previous = item->Node;
        RefreshItemImage(*item);
    }
    LvlItem->EndUpdate();
    // The cycle keeps its own lists of items. Left as they were, they would still name removed
    // items and lack the added ones at the next evaluation.
    Cycle.Items = Model.Items;
    Cycle.TopItems = Model.Items;
    TVstNode *added = changes.Added.empty() ? nullptr : changes.Added.front()->Node;
    if (added)
        LvlItem->SelectNodes({added}, true, false);
    if (Model.Variant()) {
        // The page is noted before the statement rows are loaded and selected again afterwards, so
        // the user stays on the same page.
        const int page = CurrentPageType();
        ReloadStatementRows();
        SelectPageOfType(page);
    }
    // Without a new item the formulas are evaluated and the selection is left alone.
    if (!added) {
        RecalcGuarded(false, true);
        return;
    }
    // The selection moved to the new item while the tree kept quiet: its editor and quantity
    // box are shown as a click on it shows them, so typing goes to the item that is selected.
    LvlItem->EnableOnChange(true);
    LvlItemChange(added);
}

// ------------------------------------------------------------------ item commands

void TFrmCalG::MICutClick()
{
    // Outside the item tree the command means the base's cut. In the tree the node is cut in the
    // main tree's clipboard and the item stays in this sheet with a ghosted look; the items are
    // not rebuilt until something is pasted.
    if (!ItemTreeFocused())
        return TFrmCalN::MICutClick();
    TVstNode *node = TreeNodeOf(CurrentItem());
    if (!node)
        return;
    TreeDisp->CutNode(node);
    RefreshGhosts();
}

void TFrmCalG::MICopyClick()
{
    if (!ItemTreeFocused())
        return TFrmCalN::MICopyClick();
    TVstNode *node = TreeNodeOf(CurrentItem());
    if (!node)
        return;
    TreeDisp->CopyNode(node);
    // Copying changes the clipboard, so the looks are read again in case an earlier cut left its
    // mark on an item.
    RefreshGhosts();
}

void TFrmCalG::MIPasteClick()
{
    if (!ItemTreeFocused())
        return TFrmCalN::MIPasteClick();
    TVstNode *node = TreeNodeOf(CurrentItem());
    // A node here also implies TreeDisp, which the clipboard test needs.
    if (!node || !TreeDisp->EditorClipboard().HasItems())
        return;
    TBusyCursor busy;
    setUpdatesEnabled(false);
    // Painting is held back until the method ends, so the intermediate states of the tree edit and
    // the rebuild are not drawn.
    const auto restore = qScopeGuard([this] { setUpdatesEnabled(true); });
    RunTreeEdit([&] {
        TreeDisp->ClearDeleteRecords();
        TreeDisp->PasteNode(node, true, true);
    });
    RebuildItems();
    // Cleared only now, because RebuildItems looks at the clipboard to decide which selection sign
    // the new items take.
    TreeDisp->ClearClipboard();
    // Makes closeEvent check whether the tree change still stands when the sheet is closed.
    FTreeChanged = true;
    LvlItem->setFocus();
}

void TFrmCalG::MICopyUnderClick()
{
    if (!ItemTreeFocused())
        return;
    TVstNode *node = TreeNodeOf(CurrentItem());
    if (!node)
        return;
    TBusyCursor busy;
    setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { setUpdatesEnabled(true); });
    RunTreeEdit([&] {
        // Copy and paste use the same node, as source and as target, and replace what the
        // clipboard held before. Both run in one RunTreeEdit, so a failed copy skips the paste.
        TreeDisp->CopyNode(node);
        TreeDisp->ClearDeleteRecords();
        TreeDisp->PasteNode(node, true, true);
    });
    RebuildItems();
    // As with paste, the clipboard must still be filled while the items are rebuilt.
    TreeDisp->ClearClipboard();
    LvlItem->setFocus();
}

void TFrmCalG::MIDeleteClick()
{
    if (!ItemTreeFocused())
        return TFrmCalN::MIDeleteClick();
    const std::vector<TSbtItem *> selected = SelectedItems();
    // One item at a time, and it must have a node in the main tree, since the deletion happens
    // there and the item list follows from it.
    if (selected.size() != 1 || !TreeNodeOf(selected.front()))
        return;
    // The item to go to is found before the deletion, while the node still has neighbours. The
    // order is next sibling, previous sibling, parent, first node. In A, B, C, deleting B leads to
    // C and deleting C leads to B.
    TVstNode *gone = selected.front()->Node;
    TVstNode *neighbour = gone->GetNextSibling();
    if (!neighbour)
        neighbour = gone->GetPrevSibling();
    if (!neighbour)
        neighbour = gone->GetParent();
    if (!neighbour)
        neighbour = LvlItem->GetFirst();
    // When the deleted item is the only one, GetFirst returns that same node; the comparison then
    // leaves no item to go to.
    TSbtItem *next = neighbour && neighbour != gone ? neighbour->DataAs<TSbtItem>() : nullptr;
    TreeDisp->ClearClipboard();
    RunTreeEdit([&] { TreeDisp->DeleteNode(TreeNodeOf(selected.front()), false, true); });
    RebuildItems();
    FTreeChanged = true;
    // The neighbour is taken when the rebuild left the tree without a focused node. Its Node is
    // tested again because the rebuild clears it on items that were removed as well. LvlItemChange
    // then shows its editor as a click would.
    if (!LvlItem->GetFocused() && next && next->Node) {
        LvlItem->SelectNodes({next->Node}, true, false);
        LvlItemChange(next->Node);
    }
}

void TFrmCalG::MIInsertSyokeiClick()
{
    if (CurrentPageType() != ptTable || !WorkGrid()->HasSelectedRows())
        return;
    // The rows the insert makes stand before each selected row.
    std::vector<int> made;
    TGridSelection *rows = WorkGrid()->GetSelectedRows();
    // Each earlier insertion pushes the later rows down by one, hence the + i. With rows 3 and 5
    // selected, the new rows stand at 3 and 6. This relies on the selection listing its rows in
    // ascending order, and it is worked out before the insertion changes the grid.
    for (int i = 0; i < rows->GetCount(); ++i)
        made.push_back(rows->GetItem(i) + i);
    if (!CommandGuard().Enter())
        return;
    if (!DesignBook->InsertSelected())
        return;
    SetModified(true);
    TSheet *sheet = QuantitySheet();
    // Rows beyond the end of the sheet are dropped, so that UpdateChangedRows sets up existing
    // rows only.
    for (int row : made)
        if (row <= sheet->GetRowCount())
            m_changedRows.push_back(row);
    UpdateChangedRows(1);
}

void TFrmCalG::UpdateChangedRows(int flag)
{
    // The noted rows belong to the quantity page. On any other page they are discarded, so they
    // cannot be applied to a different grid later.
    if (CurrentPageType() != ptTable) {
        m_changedRows.clear();
        return;
    }
    TSheet *sheet = QuantitySheet();
    // The row formulas are taken off while the rows change their kind and put back for the whole
    // page afterwards. The recalculation and the foot totals follow in that order, because they
    // depend on the new formulas.
    ClearRowFormulas();
    for (int row : m_changedRows)
        SetupRow(row, flag != 0);
    m_changedRows.clear();
    SetRowFormulas();
    DesignBook->Recalculate();
    sheet->UpdateFootTotals();
    RefreshCyosHead();
    DesignBook->UpdateGrids(7);
}

void TFrmCalG::MIVolExistClick(int value)
{
    const std::vector<TSbtItem *> targets = TargetItems();
    if (targets.empty())
        return;
    for (TSbtItem *item : targets)
        item->KonkVolExist = value;
    SetModified(true);
    // CalcNode evaluates the item again and also renews its picture.
    if (TSbtItem *item = CurrentItem())
        CalcNode(*item);
}

void TFrmCalG::MITreeSelectClick()
{
    if (!m_linked)
        return;
    const std::vector<TSbtItem *> selected = SelectedItems();
    if (selected.empty())
        return;
    // All refusals are checked before the question and before any change, so a single locked item
    // leaves the whole selection untouched. Only items that are selected now and have a tree row
    // matter, since it is their deselection that is refused. The walk starts at the last selected
    // item, which is the one named when several are locked.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        TSbtItem *item = *it;
        if (item->ISlt != 1 || item->TreeRows.Count() == 0)
            continue;
        item->TreeRows.SetRowIndex(0);
        if (item->TreeRows.GetFlag(trfLockKept) == 1) {
            ShowWarning(
                QStringLiteral("\"%1\"は更新された標準体系のため非選択にすることは出来ません。")
                    .arg(item->Node ? item->Node->Text() : item->Sub.Name));
            return;
        }
    }
    const QString question =
        QStringLiteral(
            "この細別を%1場合には、この計算書の編集終了後に再計算が必要となる事があります。"
            "\r\n%2よろしいですか？")
            .arg(QStringLiteral("選択または非選択にする"), QStringLiteral("選択状態を変更して"));
    // No is the preset answer, and nothing has been changed yet when it is given.
    if (Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), question, MsgButtons::YesNo,
                        MsgAnswer::No) == MsgAnswer::No)
        return;
    FTreeChanged = true;
    // Each item stands at the top of the item tree: its sign flips, its subtree follows.
    std::vector<TSbtItem *> tops;
    // Each top is taken once. Two selected items below the same top would otherwise flip it twice,
    // 0 to 1 and back to 0, and the command would have no effect.
    for (TSbtItem *item : selected) {
        TVstNode *top = item->Node;
        while (top && top->GetParent())
            top = top->GetParent();
        TSbtItem *topItem = top ? top->DataAs<TSbtItem>() : nullptr;
        if (topItem && std::find(tops.begin(), tops.end(), topItem) == tops.end())
            tops.push_back(topItem);
    }
    for (TSbtItem *top : tops) {
        // The new sign comes from the top item and is given to its whole subtree, so items below
        // that differed from it become equal.
        const quint8 sign = top->ISlt == 0 ? 1 : 0;
        LvlItem->IterateSubtree(top->Node, false, [&](TVstNode &n, bool &) {
            if (TSbtItem *item = n.DataAs<TSbtItem>()) {
                item->ISlt = sign;
                RefreshItemImage(*item);
            }
        });
    }
    RebuildItems();
    LvlItem->viewport()->update();
    SetModified(true);
}

void TFrmCalG::MITSMRefClick()
{
    if (!m_db)
        return;
    if (!DrawingSearch) {
        NotAvailable(QStringLiteral("標準図集参照"));
        return;
    }
    const std::optional<TTanRefChoice> drawing = DrawingSearch(this);
    if (!drawing)
        return;
    // RunTreeEdit is handed over as the runner of the copy, so an error thrown inside it is shown
    // to the user. A false result ends the command before the sheet is marked as modified.
    if (!CopyStandardDrawing(*m_db, *drawing, RunTreeEdit))
        return;
    SetModified(true);
    RecalcGuarded(false, true);
    if (TSbtItem *item = CurrentItem())
        CalcNode(*item);
}

void TFrmCalG::MITopicClick()
{
    if (!CommandGuard().Enter())
        return;
    int kind = 0;
    // The pages with a manual entry of their own are named here; any other page uses the base kind
    // of the sheet itself.
    switch (CurrentPageType()) {
    case ptFront:
        kind = skSubCoverPage;
        break;
    case ptCommon:
        kind = skCommonCalcPage;
        break;
    case ptStatement:
        kind = skGeneralCalcE;
        break;
    case ptTable:
        kind = skGeneralRecord;
        break;
    default:
        kind = SheetKindBase(FLsData.LsTyp);
        break;
    }
    if (!ShowManual(SheetKindCode(kind)))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

void TFrmCalG::MISbtEditClick()
{
    // The statement page edits the item of the first target row, the 細別 page the current item. On
    // other pages the item stays null and the command ends without a message.
    TSbtItem *item = nullptr;
    if (CurrentPageType() == ptStatement) {
        const std::vector<TSbtItem *> rows = TargetItems();
        item = rows.empty() ? nullptr : rows.front();
    } else if (CurrentPageType() == ptGeneral) {
        item = CurrentItem();
    }
    TVstNode *node = TreeNodeOf(item);
    if (!item || !node)
        return;
    const auto &edit = CalcSheetServices().EditTreeItem;
    if (!edit) {
        NotAvailable(QStringLiteral("細別変更"));
        return;
    }
    if (edit(*TreeDisp, node, 3, this) && m_db) {
        // The item takes the node's row again: codes, texts and flags, no per-unit quantity.
        TDbTblTool tool(m_db);
        tool.SetWorkNo(m_db->WorkId());
        TBodyTablesLease lease(tool);
        // Finding the row also makes it the table's current one, which CopyToMem then copies into
        // the emptied memory row. When the row is not found, the item keeps its old data.
        if (FindRowByKey(lease.Tables().Tree, item->TreeNo)) {
            item->TreeRows.Clear();
            item->TreeRows.AddRow();
            lease.Tables().Tree.CopyToMem(item->TreeRows);
            TMemTRW &tr = item->TreeRows;
            item->Sub.Code = tr.GetString(trwMSYOCODE);
            item->Sub.Name = tr.GetString(trwMSYONAME);
            item->Sub.Kika = tr.GetString(trwMSYOKIKA);
            item->Sub.Tani = tr.GetString(trwMSYOTANI);
            item->Sub.PerAnsr.clear();
            item->Sub.PerSury.clear();
            item->Sub.VolExistFlag = tr.GetFlag(trfMaterialFlags + 3);
            item->SaibFlag = quint8(tr.GetFlag(trfQuantityInput) == 1 ? 1 : 0);
        }
        // The caption is built from name and 規格 in the same way as when an item is attached in
        // RebuildItems.
        if (item->Node)
            item->Node->SetText(AppendSlashNote(item->Sub.Name, item->Sub.Kika));
        RefreshItemImage(*item);
        RecalcGuarded(false, true);
    }
    // Also reached when the edit reported no change; the rows are then simply shown again.
    ShowNodeRows(item);
    if (CurrentPageType() == ptStatement)
        RefreshCyosHead();
}

TVstNode *TFrmCalG::AddTarget() const
{
    // The sheet's node without a focused item, else the (first) selected item's node.
    if (!CurrentItem())
        return m_treeNode;
    const std::vector<TSbtItem *> selected = SelectedItems();
    // The result is null when the item has no node in the main tree, and both callers then stop.
    return TreeNodeOf(selected.empty() ? CurrentItem() : selected.front());
}

void TFrmCalG::MIMstRefClick()
{
    if (!CommandGuard().Enter() || !TreeDisp)
        return;
    TVstNode *target = AddTarget();
    const auto &reference = CalcSheetServices().MasterReference;
    if (!target)
        return;
    if (!reference) {
        NotAvailable(QStringLiteral("マスタ参照"));
        return;
    }
    // A false result ends the command with the items left as they are.
    if (!reference(*TreeDisp, target, m_systemKubn == 201 && !m_linked, this))
        return;
    if (m_db)
        m_db->RefreshIncompleteMarks(*TreeDisp, TVstDisp::HandleOf(target), nullptr, nullptr,
                                     false);
    TBusyCursor busy;
    // Emptied before the rebuild, so the items added from the master do not take the selection
    // sign that pasted items get.
    TreeDisp->ClearClipboard();
    RebuildItems();
}

void TFrmCalG::MISpecialClick()
{
    if (!CommandGuard().Enter() || !TreeDisp)
        return;
    TVstNode *target = AddTarget();
    const auto &edit = CalcSheetServices().EditTreeItem;
    if (!target)
        return;
    if (!edit) {
        NotAvailable(QStringLiteral("スペシャル"));
        return;
    }
    if (!edit(*TreeDisp, target, 1, this))
        return;
    // The clipboard is emptied before the rebuild for the same reason as in マスタ参照.
    TreeDisp->ClearClipboard();
    RebuildItems();
}

void TFrmCalG::MIMarumeClick()
{
    const int page = CurrentPageType();
    // Runs on every way out, a cancelled dialog included. The page is captured by value, so the
    // refresh concerns the page on which the command started.
    const auto refresh = qScopeGuard([this, page] {
        RefreshCyosHead();
        if (page == ptStatement || page == ptTable)
            DesignBook->UpdateGrids(7);
    });
    // The quantity statement has a rounding of its own that does not belong to any item, so it
    // takes a separate path.
    if (page == ptTable) {
        EditQuantityRounding();
        return;
    }
    if (page != ptStatement && page != ptGeneral)
        return;
    if (page == ptGeneral && !CurrentItem())
        return;
    const std::vector<TSbtItem *> items = TargetItems();
    if (items.empty() || !CommandGuard().Enter())
        return;
    const auto &dialog = CalcSheetServices().LevelRounding;
    if (!dialog) {
        NotAvailable(QStringLiteral("丸め設定"));
        return;
    }
    // Items without a node in the tree stand on a record of their own level.
    std::vector<std::unique_ptr<TTrObj>> own;
    // The targets hold bare pointers into the items and into the records kept in own, so both must
    // outlive the run below.
    std::vector<TMarumeTarget> targets;
    for (TSbtItem *item : items) {
        if (item->TreeRows.Count() == 0)
            continue;
        item->TreeRows.SetRowIndex(0);
        TTrObj *obj = TreeDisp ? TreeDisp->Record(TreeNodeOf(item)) : nullptr;
        if (!obj) {
            own.push_back(NewTrObj(4));
            obj = own.back().get();
        }
        targets.push_back({obj, &item->TreeRows, &item->Marume, &item->TrCnvMarume});
    }
    TMarumeMsRun run(FLsData, targets);
    const std::optional<std::vector<int>> recalc =
        run.Run([&](TMarumeMs &model) { return dialog(model, this); });
    // No value means the dialog's result is not taken. An empty list is different: the settings
    // are taken, but FMarumeChanged stays as it was.
    if (!recalc)
        return;
    if (!recalc->empty())
        FMarumeChanged = true;
    // The run works on the items' tree rows, so the unit is read back from there; Sub.Tani would
    // otherwise keep the former one. Items without a row were not among the targets and are
    // skipped again.
    for (TSbtItem *item : items) {
        if (item->TreeRows.Count() == 0)
            continue;
        item->TreeRows.SetRowIndex(0);
        item->Sub.Tani = item->TreeRows.GetString(trwMSYOTANI);
    }
    SetModified(true);
    RecalcGuarded(false, true);
    if (TSbtItem *item = CurrentItem())
        CalcNode(*item);
}

std::unique_ptr<ISheetEditor> TFrmCalG::CreatePriceEditor(bool hidden, TVstNode *&node,
                                                          TTrObj *&record, TLsObj *&sheet)
{
    // The three results are filled in before any test, so they may be null or only partly set when
    // no editor is returned. Callers use them after checking the editor.
    node = TreeNodeOf(CurrentItem());
    record = TreeDisp ? TreeDisp->Record(node) : nullptr;
    sheet = record ? TreeDisp->GetDaikaLs(node) : nullptr;
    if (!sheet || !m_db)
        return nullptr;
    const int type = SheetKindEditor(sheet->LsTyp);
    // A hidden editor must be of the 代価表 type, since its conditions are answered without a window.
    // An editor to be shown may be of another type, provided a window exists for it.
    const bool exists = Editors && (hidden ? type == kPriceSheetEditor && Editors->Has(type)
                                           : Editors->HasWindow(type));
    if (!exists) {
        ShowInfo(EditorMissingMessage(sheet->LsTyp));
        return nullptr;
    }
    // What is typed counts before the price sheet reads the variables.
    TakePendingEdits();
    // Evaluated after the pending edits were taken, so the price sheet meets variables that match
    // what is on the screen.
    RecalcGuarded(false, true);
    RefreshCyosHead();
    TSheetEditorContext context{record, sheet, type};
    context.Hidden = hidden;
    context.Tree = TreeDisp;
    context.TreeNode = node;
    context.Owner = this;
    return Editors->Create(context);
}

void TFrmCalG::MILsCPOpenClick()
{
    TVstNode *node = nullptr;
    TTrObj *record = nullptr;
    TLsObj *price = nullptr;
    std::unique_ptr<ISheetEditor> editor = CreatePriceEditor(false, node, record, price);
    if (!editor)
        return;
    editor->ShowModal();
    // The result is copied out before the editor is destroyed; everything below works from that
    // copy.
    const TEditorResult result = editor->Result();
    editor.reset();
    // Items whose nodes the price sheet picked up become selected.
    bool signs = false;
    // TreeDisp needs no test here: an editor exists only when the 代価表 was found through it.
    if (result.TreeChanged)
        for (TSbtItem *it : Model.Items)
            if (const TTrObj *r = TreeDisp->Record(TreeNodeOf(it));
                r && r->TrISlt == 1 && it->ISlt != 1) {
                it->ISlt = 1;
                RefreshItemImage(*it);
                signs = true;
            }
    if (signs)
        SetModified(true);
    // A sheet closed without saving still needs the recalculation when it selected items.
    if (!result.Saved && !signs)
        return;
    const std::optional<TWorkAttributes> work = ReadOpenWork(*m_db);
    TRecalcPlan plan = PlanRecalc(price->LsTyp, result,
                                  work && IsCostLinkedDesign(work->SystemKubn, work->JichitaiCode));
    // Something was saved or selected at this point, so a plan without a recalculation is replaced
    // by one that starts at the item's node.
    if (!plan.Recalc) {
        plan.Recalc = true;
        plan.Mode = 10;
    }
    TBusyCursor busy;
    TreeDisp->RecalcAfterEdit(node, plan.Mode, price);
    // A second recalculation from the top of the tree, made after the one at the item's node when
    // the plan asks for it.
    if (plan.RootMode != 0)
        TreeDisp->RecalcAfterEdit(TreeDisp->FirstNode(), plan.RootMode, price);
    LvlItem->viewport()->update();
}

void TFrmCalG::MISelL4MODULEClick()
{
    if (!CommandGuard().Enter())
        return;
    TSbtItem *item = CurrentItem();
    TVstNode *node = nullptr;
    TTrObj *record = nullptr;
    TLsObj *price = nullptr;
    // The price sheet answers the node's conditions without showing itself.
    std::unique_ptr<ISheetEditor> editor = CreatePriceEditor(true, node, record, price);
    // When the conditions are not taken, the editor is dropped without saving and the item stays
    // as it was.
    if (!editor || !editor->InsertL4Module(0))
        return;
    editor->SaveData();
    // The hidden editor is gone before the tree is recalculated, and the recalculation works on
    // what it stored.
    editor.reset();
    {
        TBusyCursor busy;
        TreeDisp->RecalcAfterEdit(node, 10, price);
    }
    // The item keeps its own copies of the sign and the 規格. They are read from the record after
    // the recalculation, so they match the tree's final state.
    item->ISlt = record->TrISlt;
    item->Sub.Kika = record->TrKika;
    if (item->Node)
        item->Node->SetText(AppendSlashNote(item->Sub.Name, item->Sub.Kika));
    RefreshItemImage(*item);
    LvlItem->viewport()->update();
    if (GlobalSettings.BasicSysAutoLsItem) {
        // The item is selected first because MILsCPOpenClick takes the current item, not a
        // parameter.
        LvlItem->SelectNodes({item->Node}, true, false);
        MILsCPOpenClick();
    }
}

void TFrmCalG::MILsCPStyleClick()
{
    if (!CommandGuard().Enter())
        return;
    TVstNode *node = TreeNodeOf(CurrentItem());
    TTrObj *record = TreeDisp ? TreeDisp->Record(node) : nullptr;
    TLsObj *price = record ? TreeDisp->GetDaikaLs(node) : nullptr;
    const auto &make = DesignCommandServices().SheetSettings;
    // Ends without a message when the item has no 代価表 or no settings dialog is installed.
    if (!price || !make)
        return;
    std::unique_ptr<ISheetSettingsDialog> dialog = make();
    dialog->Setup(FTree, node, record, &FLsData, *price, nullptr, 4);
    dialog->ShowModal(this);
}

void TFrmCalG::MITypCPAddClick(QAction *sender)
{
    TSbtItem *item = CurrentItem();
    TVstNode *node = TreeNodeOf(item);
    TTrObj *record = TreeDisp ? TreeDisp->Record(node) : nullptr;
    if (!sender || !record || !m_db)
        return;
    const auto &make = DesignCommandServices().SheetSettings;
    if (!make) {
        NotAvailable(QStringLiteral("計算書の追加"));
        return;
    }
    // The kind of sheet to add travels in the action's data, put there when UpdateStatus built the
    // menu entry.
    TLsObj *sheet = AddLsObj(*record, sender->data().toInt());
    if (!sheet)
        return;
    {
        TDbTblTool tool(m_db);
        tool.SetWorkNo(m_db->WorkId());
        // The sheet gets its database record before the dialog opens, so leaving the dialog
        // without accepting has to undo both the record and the list entry.
        m_db->AddListRecord(*record, *sheet, tool);
    }
    std::unique_ptr<ISheetSettingsDialog> dialog = make();
    dialog->Setup(FTree, node, record, &FLsData, *sheet, nullptr, 1);
    if (dialog->ShowModal(this) != 1) {
        // The sheet existed for the dialog only.
        m_db->DeleteList(*sheet);
        for (int i = record->LsList->Count() - 1; i >= 0; --i)
            if ((*record->LsList)[i] == sheet) {
                record->LsList->Delete(i);
                break;
            }
        return;
    }
    {
        TBusyCursor busy;
        // Marks and picture are renewed after the sheet is accepted; the picture depends on
        // whether the node has a 代価表.
        m_db->RefreshIncompleteMarks(*TreeDisp, TVstDisp::HandleOf(node), nullptr, sheet, false);
        RefreshItemImage(*item);
    }
    m_db->Modified = true;
    if (GlobalSettings.BasicSysAutoLsItem) {
        LvlItem->SelectNodes({item->Node}, true, false);
        MILsCPOpenClick();
    }
}

// ------------------------------------------------------------------ closing

void TFrmCalG::closeEvent(QCloseEvent *event)
{
    // The base decides first whether the window may close. If it refuses, editing goes on and
    // FTreeChanged must keep its value.
    TFrmCalN::closeEvent(event);
    if (!event->isAccepted() || !FTreeChanged)
        return;
    // Only changes that stand keep the flag: an item never stored, another order, a sign.
    std::vector<TSbtItem *> shown;
    // Collects the items in the order the tree shows them, children included, so that a changed
    // order can be recognised by the model.
    for (TVstNode *n = LvlItem->GetFirst(); n; n = n->GetNext())
        if (TSbtItem *item = n->DataAs<TSbtItem>())
            shown.push_back(item);
    FTreeChanged = Model.TreeChangeStands(shown);
}

} // namespace zq::calcsheets
