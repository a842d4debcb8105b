// The tree commands shared by the windows whose rows follow their own copy of the design's tree
// (the cost build-up sheet and the progress-quantity table): the edit and view items with their
// pop-up twins and tool buttons, the model commands behind them, picking up from the tree and
// the pane's display commands, with the grid's rows following each.
#include "costcalc/costsheet/ui/FrmTreeRowSheet.h"

#include "controls/TrNodeRules.h"
#include "controls/ui/ControlsResources.h"
#include "foundation/CommandGuard.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "foundation/ui/WindowUtil.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/ui/FrmSumX.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>

namespace zq::costsheet {

using namespace Qt::StringLiterals;

namespace {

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
    {sbTrCopyUnder, "MITrCopyUnder", u"体系直下に複写", "copy-under"},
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

// These go into the sub-menu of sbTrInsert, after MISekRef. The loop that adds them has no test
// for a separator, so an entry here must have a Name.
constexpr TCommandDef kInsertItems[] = {
    {sbTrMstRef, "MITrMstRef", u"マスタ参照(&M)...", "master-reference"},
    {sbTrSpecial, "MITrSpecial", u"スペシャル(&S)...", "special"},
    {sbZryIns, "MIZryIns", u"材料(&Z)...", "insert"},
    {sbZrySucIns, "MIZrySucIns", u"材料(細別継承)(&K)...", "insert"},
};

// The sub-menu of sbCPDTenki. As with kInsertItems, an entry without a Name would not become a
// separator here.
constexpr TCommandDef kTenkiItems[] = {
    {sbCPDTenkiAll, "MICPDTenkiAll", u"全ての細別を転記", "update"},
    {sbCPDTenkiOne, "MICPDTenkiOne", u"現在の細別のみ転記", "update"},
    {sbCPDTenkiKai, "MICPDTenkiKai", u"配下の細別を転記", "update"},
};

// The first caption is null because it differs by window: CreateTreeCommands puts its
// materialsCaption there. MITreeExpand is not in the table, as it has no TSBCommand; it is added
// right after sbPickUpDispOn.
constexpr TCommandDef kViewItems[] = {
    {sbZryPickUpDisp, "MIZryPickUpDisp", nullptr, "tree-item"},
    {sbPickUpDispOff, "MIPickUpDispOff", u"体系全体を表示(&+)", "tree-show-all"},
    {sbPickUpDispOn, "MIPickUpDispOn", u"体系の選択のみを表示", "tree-show-selected"},
    {sbTreeCollapse, "MITreeCollapse", u"体系を閉じる(&-)", "tree-collapse"},
};

// A null node or one without a record counts as not picked up, and so does a TrISlt other than 1.
bool PickedUp(const TVstNode *node)
{
    const TTrObj *obj = node ? GetTrObj(node) : nullptr;
    return obj && obj->TrISlt == 1;
}

// The caption as used in messages: cut at the mnemonic, then freed of the dots. "スペシャル(&S)..."
// gives "スペシャル" by the cut alone; "体系変更..." has no mnemonic and needs the second step.
QString PlainCaption(QString caption)
{
    caption = caption.section(u"(&"_s, 0, 0);
    caption.remove(u"..."_s);
    return caption.trimmed();
}

} // namespace

// Searches depth first and stops at the first hidden node. The level is tested before the
// visibility, so a material node hidden by its own switch does not count as filtered, and its
// children are not looked at. Node must not be null.
bool TFrmTreeRowSheet::PickUpFiltered(const TVstNode *node)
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

// The object name should keep its two-letter "MI" start for menu items, since the pop-up twins
// build their own names from the rest of it.
QAction *TFrmTreeRowSheet::NewAction(QObject *owner, const char *name, const QString &caption,
                                     const char *icon)
{
    auto *item = new QAction(ControlsIcon(QLatin1String(icon)), caption, owner);
    item->setObjectName(QLatin1String(name));
    return item;
}

TFrmTreeRowSheet::TFrmTreeRowSheet(TDbZQ &db, int kind, const QString &caption,
                                   const QString &topic, QWidget *owner)
    : TFrmPaneSummary(db, kind, caption, topic, owner)
{
    // SetTreeSelect and TreeFacts work on a list of selected nodes, so the pane has to allow more
    // than one.
    Pane->View().SetMultiSelect(true);
    // While SyncTreeFromGrid or SyncGridFromTree runs, m_syncing is above zero and the selection
    // changes they cause do not rebuild the menus.
    connect(&Pane->View(), &TVstView::Change, this, [this](TVstNode *) {
        if (!m_syncing)
            SetMenus();
    });
    connect(&Pane->View(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { TreeDoubleClicked(Pane->View().NodeOf(i)); });
    // The design's tree tells its followers (the main window's sheet list and menus) again, as
    // the window opened over it; a tree without a window has none.
    Pane->Shown = [this] {
        // m_tree is tested when the pane calls this, not in the constructor, so it may be set
        // later. The test also protects ShownTreeNode, which uses m_tree unchecked.
        if (auto *view = m_tree ? dynamic_cast<TVstView *>(&m_tree->Tree()) : nullptr)
            Q_EMIT view->Change(ShownTreeNode());
    };
}

TFrmTreeRowSheet::~TFrmTreeRowSheet() = default;

TVstNode *TFrmTreeRowSheet::ShownTreeNode() const
{
    return m_tree->Tree().GetFocused();
}

// The order matters: the layout stands before the data goes in, and RowSheet() is used unchecked
// straight after Loaded, so the model must exist by then. The menus come last because their states
// are derived from the model and the pane.
void TFrmTreeRowSheet::SetupTreeRows(const std::function<void()> &loaded)
{
    SetPropertyRows(PaneSummaryPageRow, SummaryCellRow);
    const TWaitCursor busy;
    ClearBookInColors();
    BuildLayout();
    LoadData();
    if (loaded)
        loaded();
    // Read after Loaded, so that a value set while loading still decides how the pane shows its
    // nodes.
    const bool linked = RowSheet()->RenkeiKubn != 0;
    Pane->RefreshNodes(linked);
    // In a linked design a double click picks a node up instead of opening it.
    Pane->View().setExpandsOnDoubleClick(!linked);
    SetTitle();
    SetMenus();
}

void TFrmTreeRowSheet::ShowModelRow(
    int index, int count, int height, int fields,
    const std::function<TRowField(int field)> &fieldAt,
    const std::function<void(TSheet &work, int field, const TRowField &f, int row, TCellObj &c)>
        &write)
{
    // Without a sheet, or with an index outside 0 to count - 1, nothing is written; callers need
    // not check the range themselves.
    TSheet *work = WorkGrid()->Sheet();
    if (!work || index < 0 || index >= count)
        return;
    // Model rows count from 0 and the grid's from FirstRow(): with FirstRow() 3, model row 2 goes
    // to grid row 5.
    const int row = FirstRow() + index;
    TListObj *rec = work->GetRowRecord(row, 1);
    rec->Size = height;
    rec->Modified = 1; // a table-form grid shows the rows in use
    for (int field = 0; field < fields; ++field) {
        const TRowField f = fieldAt(field);
        if (f.Col < 0)
            continue;
        TCellObj *c = work->CellForWrite(f.Col, row);
        // Protection and colour are set before Write is called, so Write can still replace them
        // for a single field.
        c->Protect = f.Cell.Protected ? CellCode::PrAll : 0;
        c->FontColor = f.Cell.FontColor;
        write(*work, field, f, row, *c);
    }
}

void TFrmTreeRowSheet::ShowMaterialRows(bool byPickUp)
{
    QAction *item = Command(sbZryPickUpDisp);
    // The item is checkable, so Qt has already switched it when its click arrives here:
    // isChecked() is the new state, not the old one.
    const bool on = item->isChecked();
    // setChecked does not emit triggered, so bringing the twin into line does not run the command
    // a second time.
    PopupTwin(item)->setChecked(on);
    TTreeRowSheet *rows = RowSheet();
    rows->MaterialsShown = on;
    {
        // The two guards undo their steps in reverse order at the end of the block: first the
        // view's update ends, then the cursor comes back, also when the model throws.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        TVstView &view = Pane->View();
        view.BeginUpdate();
        const auto end = qScopeGuard([&] { view.EndUpdate(); });
        rows->ShowMaterialNodes(nullptr, on, byPickUp);
        rows->RebuildRows(on ? 0 : 1);
    }
    // The grid is written only after the view's update has ended, from the rows rebuilt just
    // above; the shown node is selected again once its row is there.
    ShowRows();
    ReselectShownNode();
}

void TFrmTreeRowSheet::MIPasteClick()
{
    // The base form pastes into the cell first; CommitCell then takes the cell's new entry into
    // the model.
    TFrmDesign::MIPasteClick();
    TDesignGrid *grid = WorkGrid();
    if (grid->Sheet())
        CommitCell(grid->Col(), grid->Row());
    // Drawn again whether or not CommitCell accepted the entry.
    grid->InvalidateGrid();
}

// On false the caller should set no command states, as there is no model or sheet to derive them
// from. The base form's items have been set even then.
bool TFrmTreeRowSheet::BeginTreeMenus()
{
    // The pane's own edit-item rules are replaced by the sheet's.
    TFrmDesign::SetMenus();
    if (!RowSheet() || !WorkGrid()->Sheet())
        return false;
    // Hidden after the base form's SetMenus has run, so that its rules cannot bring them back in
    // the same pass.
    for (QAction *item : {MILsEdit, PMLsEdit})
        item->setVisible(false);
    MIEditEntry->menuAction()->setVisible(false);
    Pane->ApplyMode(!DesignBook->DesignMode());
    return true;
}

// The buttons stay in place and are only greyed, so this has to run after the four menu items have
// received their states.
void TFrmTreeRowSheet::EditButtonsFollowItems()
{
    for (QAction *b : {TBCut, TBCopy, TBPaste, TBDelete})
        b->setVisible(true);
    TBCut->setEnabled(MICut->isEnabled());
    TBCopy->setEnabled(MICopy->isEnabled());
    TBPaste->setEnabled(MIPaste->isEnabled());
    TBDelete->setEnabled(MIDelete->isEnabled());
}

// Can be called before the set-up: without a model RenkeiKubn is 0, and without the material item
// MaterialsShown is false.
TSBCommandFacts TFrmTreeRowSheet::TreeFacts() const
{
    TSBCommandFacts f;
    const TTreeRowSheet *sheet = RowSheet();
    f.RenkeiKubn = sheet ? sheet->RenkeiKubn : 0;
    TVstView &view = Pane->View();
    f.TreeFocused = view.hasFocus();
    QWidget *focus = QApplication::focusWidget();
    // Focus in a child widget of the grid counts as focus in the grid.
    f.GridFocused = focus && (focus == WorkGrid() || WorkGrid()->isAncestorOf(focus));
    const std::vector<TVstNode *> &selected = view.GetSelectedItems();
    // One selected node is not enough: it must also be the focused one. If the focus sits on
    // another node, Single is false and SetTreeSelect takes its path for several nodes.
    f.Single = selected.size() == 1 && selected.front() == view.GetFocused();
    for (TVstNode *n : selected) {
        const TTrObj *obj = GetTrObj(n);
        TSBSelectedNode s;
        s.Record = obj != nullptr;
        // A node without a record gets level -1, which keeps it apart from real levels, as 0 is
        // one of them.
        s.Level = obj ? obj->TrLvl : -1;
        s.PickedUp = obj && obj->TrISlt == 1;
        s.AggregationClass = obj ? obj->TrSyukei.Kind : 0;
        f.Selected.push_back(s);
    }
    const QAction *materials = Command(sbZryPickUpDisp);
    f.MaterialsShown = materials && materials->isChecked();
    return f;
}

// Builds the items before anything that refers to them: the tool buttons trigger menu items, and
// the handlers are set last. Must run before ConnectTreeCommands and ApplyCommandStates, which use
// the items unchecked.
void TFrmTreeRowSheet::CreateTreeCommands(const QString &materialsCaption)
{
    // These three belong to the pane and the base form. Entering them in m_items lets
    // ApplyCommandStates set them like the rest; they get no twin here.
    m_items[sbEditJump] = Pane->MIEditJump;
    m_items[sbEditFind] = Pane->MIEditFind;
    m_items[sbMarume] = MIMarume;
    // The twin only triggers its item, so whatever the item is connected to later holds for both.
    // "MITrCopy" gives a twin named "PMTrCopy". Checkable is copied now; an item made checkable
    // afterwards needs its twin changed too.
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
        // The command is captured by value, because d refers to the caller's table entry or loop
        // variable and must not be needed later.
        connect(item, &QAction::triggered, this, [this, c = d.Command] { RunCommand(c); });
        return item;
    };
    // A sub-menu with its pop-up twin; its items are added to both.
    const auto subMenu = [&](QMenu *menu, QMenu *popup, const TCommandDef &d) {
        // The sub-menu's menuAction is what m_items holds, so one state hides or greys the whole
        // sub-menu. It has no handler, as it only opens.
        QMenu *sub =
            menu->addMenu(ControlsIcon(QLatin1String(d.Icon)), QString::fromUtf16(d.Caption));
        sub->setObjectName(QLatin1String(d.Name));
        QMenu *popupSub = popup->addMenu(sub->icon(), sub->title());
        popupSub->setObjectName(u"PM"_s + sub->objectName().mid(2));
        m_items[size_t(d.Command)] = sub->menuAction();
        m_twins.emplace_back(sub->menuAction(), popupSub->menuAction());
        return std::pair{sub, popupSub};
    };
    // An item without a TSBCommand, which says it is not ready until that connection is replaced.
    // Disconnecting the item from this window leaves its twin working, since the twin is connected
    // to the item itself.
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
    // It stays the parent of the items after they have moved, so it must live as long as the
    // window: deleting it would delete them.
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
            // 標準体系の選択 does nothing on these sheets (no message either).
            disconnect(MISekRef, &QAction::triggered, this, nullptr);
            for (const TCommandDef &i : kInsertItems)
                add(sub, popupSub, i);
        } else if (d.Command == sbSansikiChk || d.Command == sbRenFlag) {
            auto [sub, popupSub] = subMenu(treeMenu, PopupMenu, d);
            // Both commands get the same pair of radio items; this flag picks the names and
            // captions.
            const bool quantity = d.Command == sbSansikiChk;
            QAction *yes = plain(sub, popupSub, quantity ? "MISansikiChk_True" : "MIRenFlag_True",
                                 quantity ? u"要" : u"連携する", "mark-done");
            QAction *no = plain(sub, popupSub, quantity ? "MISansikiChk_False" : "MIRenFlag_False",
                                quantity ? u"不要" : u"連携しない", "mark-blank");
            (quantity ? MISansikiChkTrue : MIRenFlagTrue) = yes;
            (quantity ? MISansikiChkFalse : MIRenFlagFalse) = no;
            // Radio items: the menus check the one that holds.
            for (QAction *item : {yes, no, PopupTwin(yes), PopupTwin(no)})
                item->setCheckable(true);
        } else if (d.Command == sbCPDTenki) {
            auto [sub, popupSub] = subMenu(treeMenu, PopupMenu, d);
            for (const TCommandDef &i : kTenkiItems)
                add(sub, popupSub, i);
        } else {
            add(treeMenu, PopupMenu, d);
        }
    }
    // Each item goes directly in front of the same action, so the order is kept: A, then B, end up
    // as A, B, before.
    for (QAction *item : treeMenu->actions())
        MIEdit->insertAction(before, item);
    MIEdit->insertSeparator(before);

    // The view menu.
    QAction *afterBar = MIShow->actions().value(MIShow->actions().indexOf(Pane->MITreeBar) + 1);
    // The separator is entered as a command too, so its visibility follows the command states
    // together with the material item below it.
    m_items[sbSepZryDisp] = new QAction(this);
    m_items[sbSepZryDisp]->setSeparator(true);
    // If the tree bar item is the last of the menu, afterBar is null, and insertAction then
    // appends at the end.
    MIShow->insertAction(afterBar, m_items[sbSepZryDisp]);
    PopupMenu->addSeparator();
    auto *viewMenu = new QMenu(this);
    // Taken by value, as the loop replaces the caption in its copy of the constant entry.
    for (TCommandDef d : kViewItems) {
        const QString caption =
            d.Command == sbZryPickUpDisp ? materialsCaption : QString::fromUtf16(d.Caption);
        // The pointer is good only while caption lives, that is, for this pass of the loop. That
        // suffices, because add makes its own QString of it.
        d.Caption = reinterpret_cast<const char16_t *>(caption.utf16());
        add(viewMenu, PopupMenu, d);
        if (d.Command == sbPickUpDispOn)
            MITreeExpand =
                plain(viewMenu, PopupMenu, "MITreeExpand", u"体系を開く(&+)", "tree-expand");
    }
    for (QAction *item : viewMenu->actions())
        MIShow->insertAction(afterBar, item);
    // The twin was made while the item was not yet checkable, so both have to be switched here.
    Command(sbZryPickUpDisp)->setCheckable(true);
    PopupTwin(Command(sbZryPickUpDisp))->setCheckable(true);
    // Drops the "not ready" message that plain connected, before the real command takes its place.
    disconnect(MITreeExpand, &QAction::triggered, this, nullptr);
    connect(MITreeExpand, &QAction::triggered, this, [this] { ExpandSelected(true); });

    // Tool buttons beside the find button.
    QAction *afterFind = ToolBarMenu->actions().value(ToolBarMenu->actions().indexOf(TBFind) + 1);
    const auto button = [&](const char *name, const QAction *item, const char16_t *caption) {
        QAction *b = NewAction(ToolBarMenu, name, QString::fromUtf16(caption), "tree-item");
        // Replaces the icon given to NewAction, so the button shows the same picture as its menu
        // item.
        b->setIcon(item->icon());
        b->setToolTip(b->text());
        ToolBarMenu->insertAction(afterFind, b);
        connect(b, &QAction::triggered, item, &QAction::trigger);
        return b;
    };
    TBPickUpDispOff = button("TBPickUpDispOff", Command(sbPickUpDispOff), u"体系全体を表示");
    TBPickUpDispOn = button("TBPickUpDispOn", Command(sbPickUpDispOn), u"体系の選択のみを表示");
    // Their menu items are not checkable; the checks on the buttons come from m_pickUpFiltered in
    // ApplyCommandStates, which also corrects what a click has switched.
    for (QAction *b : {TBPickUpDispOff, TBPickUpDispOn})
        b->setCheckable(true);
    TBTreeExpand = button("TBTreeExpand", MITreeExpand, u"体系を開く");
    TBTreeCollapse = button("TBTreeCollapse", Command(sbTreeCollapse), u"体系を閉じる");

    // What this window does itself.
    SetHandler(sbEditJump, [this] { MIEditJumpClick(); });
    SetHandler(sbPickUpDispOff, [this] { PickUpDisp(0); });
    SetHandler(sbPickUpDispOn, [this] { PickUpDisp(1); });
    SetHandler(sbTreeCollapse, [this] { ExpandSelected(false); });
    SetHandler(sbZryPickUpDisp, [this] { MIZryPickUpDispClick(); });
    SetHandler(sbTreeSelectOn, [this] { SetTreeSelect(true); });
    SetHandler(sbTreeSelectOff, [this] { SetTreeSelect(false); });
    // The pane connects its own jump; this window's handler replaces it.
    disconnect(Pane->MIEditJump, &QAction::triggered, Pane, nullptr);
    connect(Pane->MIEditJump, &QAction::triggered, this, [this] { RunCommand(sbEditJump); });
}

// Returns null for an item without a twin, such as the three taken over from the pane and the base
// form.
QAction *TFrmTreeRowSheet::PopupTwin(const QAction *item) const
{
    for (const auto &[main, copy] : m_twins)
        if (main == item)
            return copy;
    return nullptr;
}

// A later call replaces the earlier handler, and an empty function makes the command "not ready"
// again.
void TFrmTreeRowSheet::SetHandler(TSBCommand command, std::function<void()> handler)
{
    m_handlers[size_t(command)] = std::move(handler);
}

void TFrmTreeRowSheet::RunCommand(TSBCommand command)
{
    // The handler runs through a reference to the stored function, so it must not set a new
    // handler for its own command while it runs.
    if (const std::function<void()> &handler = m_handlers[size_t(command)]) {
        try {
            handler();
        } catch (const EZQError &e) {
            ShowError(e.Message());
        }
        // Also done after an error, since the handler may have changed something before it threw.
        SetMenus();
        return;
    }
    // The command may have no item at all; NotReady then stays silent.
    NotReady(Command(command));
}

void TFrmTreeRowSheet::NotReady(const QAction *item)
{
    if (!item)
        return;
    ShowInfo(u"「%1」は、まだ用意されていません。"_s.arg(PlainCaption(item->text())));
}

// Works in a fixed order: first the command items, then those that borrow their state, and after
// them the twins and buttons, which copy what has been set. A new rule for an item belongs before
// the loop over m_twins, or its twin would show the previous state.
void TFrmTreeRowSheet::ApplyCommandStates(const TSBCommandStates &states,
                                          const std::array<bool, 4> &checks)
{
    for (int c = 0; c < sbCount; ++c) {
        QAction *item = m_items[size_t(c)];
        // Not every command has an item in m_items; those without one are passed over.
        if (!item)
            continue;
        item->setVisible(states[size_t(c)].Visible);
        item->setEnabled(states[size_t(c)].Enabled);
    }
    // Comes after the loop, so it overrides a state that would show the two items.
    if (!MaterialItemsShown)
        for (TSBCommand c : {sbZryIns, sbZrySucIns})
            m_items[size_t(c)]->setVisible(false);
    // The order must match that of Checks: quantity yes, quantity no, link yes, link no.
    const std::array<QAction *, 4> pairs{MISansikiChkTrue, MISansikiChkFalse, MIRenFlagTrue,
                                         MIRenFlagFalse};
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i]->setChecked(checks[i]);
    // MITreeExpand has no state of its own and takes that of the collapse command.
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
    // Neither button is checked unless both are enabled. With both enabled and m_pickUpFiltered
    // true, "On" is checked and "Off" is not.
    const bool both = TBPickUpDispOff->isEnabled() && TBPickUpDispOn->isEnabled();
    TBPickUpDispOn->setChecked(both && m_pickUpFiltered);
    TBPickUpDispOff->setChecked(both && !m_pickUpFiltered);
    Pane->View().viewport()->update();
}

// Needs the items made by CreateTreeCommands. RowSheet() is asked for when a command runs, not
// here, so the model may be set up afterwards or replaced, but it must exist by the time a command
// runs.
void TFrmTreeRowSheet::ConnectTreeCommands()
{
    const auto model = [this](TSBCommand command, void (TTreeRowSheet::*run)()) {
        SetHandler(command, [this, run] {
            (RowSheet()->*run)();
            ShowCommandResult();
        });
    };
    model(sbTrCopy, &TTreeRowSheet::TreeCopy);
    model(sbTrCut, &TTreeRowSheet::TreeCut);
    model(sbTrPaste, &TTreeRowSheet::TreePaste);
    model(sbTrCopyUnder, &TTreeRowSheet::TreeCopyUnder);
    model(sbTrDel, &TTreeRowSheet::DeleteItems);
    NodePickUp = [this](TVstNode *node, bool on, bool single, int mode) {
        RowSheet()->SetNodePickUp(node, on, single, mode);
    };
    // The two switches of a material row.
    const auto toggle = [this](QAction *item, void (TTreeRowSheet::*run)(TVstNode *, bool),
                               bool value) {
        // Takes away the "not ready" message; the pop-up twin still triggers the item and so
        // reaches the new connection.
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, [this, run, value] {
            if (TVstNode *node = Pane->FocusedNode()) {
                (RowSheet()->*run)(node, value);
                ShowCommandResult();
            }
            // These items do not go through RunCommand and refresh the menus themselves. It is
            // done without a focused node too, because the click has already moved the radio
            // check.
            SetMenus();
        });
    };
    toggle(MISansikiChkTrue, &TTreeRowSheet::SetQuantityInput, true);
    toggle(MISansikiChkFalse, &TTreeRowSheet::SetQuantityInput, false);
    toggle(MIRenFlagTrue, &TTreeRowSheet::SetEstimatingLink, true);
    toggle(MIRenFlagFalse, &TTreeRowSheet::SetEstimatingLink, false);
    SetHandler(sbReCalc, [this] {
        TVstNode *node = Pane->FocusedNode();
        if (!node)
            return;
        // Shift rebuilds the productivity modules, Shift with Ctrl refreshes the names too.
        const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
        // The rows are shown again only if RecalcFrom returns true. The two keys are passed on
        // separately: Shift alone gives true and false.
        if (RowSheet()->RecalcFrom(node, true, GetTrObj(node), keys & Qt::ShiftModifier,
                                   keys & Qt::ControlModifier))
            ShowCommandResult();
    });
}

void TFrmTreeRowSheet::ShowCommandResult()
{
    // Nodes a command added or changed take their captions and images by the tree's rule.
    Pane->RefreshNodes(RowSheet()->RenkeiKubn != 0);
    // The rows are written before the cursor is placed, so RowOfNode is asked about the rows as
    // they are after the command.
    ShowRows();
    TDesignGrid *grid = WorkGrid();
    if (TVstNode *node = Pane->View().GetFirstSelected())
        if (const int row = RowOfNode(node); row > 0) {
            // Keeps the cursor's column unless it lies in the fixed ones: with 3 fixed columns,
            // column 1 becomes 4 and column 7 stays.
            grid->GotoCell(std::max(grid->Col(), grid->GetFixedCols() + 1), row);
            SelectCurrentGridRow();
        }
    SetTitle();
}

void TFrmTreeRowSheet::SyncTreeFromGrid()
{
    // A counter and not a flag, so that nested calls keep the menus quiet until the outermost one
    // ends; the guard lowers it on an exception as well.
    ++m_syncing;
    const auto restore = qScopeGuard([&] { --m_syncing; });
    TreeFromGrid();
    SetTitle();
}

// The opposite direction of SyncTreeFromGrid, under the same counter.
void TFrmTreeRowSheet::SyncGridFromTree()
{
    ++m_syncing;
    const auto restore = qScopeGuard([&] { --m_syncing; });
    GridFromTree();
    SetTitle();
}

void TFrmTreeRowSheet::SetTreeSelect(bool on)
{
    if (!RowSheet() || RowSheet()->RenkeiKubn == 0)
        return;
    // Gathered before the question below, as a message window would take the focus away from the
    // tree or grid.
    const TSBCommandFacts facts = TreeFacts();
    if (!facts.TreeFocused && !facts.GridFocused)
        return;
    if (!CommandGuard().Enter())
        return;
    if (!NodePickUp) {
        ShowInfo(
            u"「%1」は、まだ用意されていません。"_s.arg(on ? u"体系の選択"_s : u"体系の非選択"_s));
        return;
    }
    TVstView &view = Pane->View();
    // A copy, so the loop below is not disturbed if picking up changes the view's selection.
    const std::vector<TVstNode *> selected = view.GetSelectedItems();
    if (facts.Single) {
        TVstNode *node = selected.front();
        const TTrObj *obj = GetTrObj(node);
        // A node already in the wanted state is left alone, so no recalculation is started for it.
        // For a single node the default PickUpMode gives 2 both ways.
        if (obj && obj->TrLvl >= 0 && PickedUp(node) != on)
            NodePickUp(node, on, true, PickUpMode(on, true));
    } else {
        if (!on) {
            // Asks only when clearing, and only if a selected node of level 0 to 4 is picked up,
            // since lower levels are cleared along with it. The preset answer is No.
            const bool upper = std::any_of(selected.begin(), selected.end(), [](TVstNode *n) {
                const TTrObj *obj = GetTrObj(n);
                return obj && obj->TrLvl >= 0 && obj->TrLvl <= 4 && obj->TrISlt == 1;
            });
            if (upper && Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                                         u"下位体系も全て解除します。\r\nよろしいですか？"_s,
                                         MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
                return;
        }
        // The sign is read anew for each node, so one that an earlier step has already cleared is
        // skipped. By default, clearing several nodes runs mode 6 and setting them mode 2.
        for (TVstNode *node : selected) {
            const TTrObj *obj = GetTrObj(node);
            if (obj && obj->TrLvl >= 0 && PickedUp(node) != on)
                NodePickUp(node, on, false, PickUpMode(on, false));
        }
    }
    ShowRows();
    SetMenus();
}

void TFrmTreeRowSheet::MIEditJumpClick()
{
    const int row = RowOfNode(Pane->View().GetFocused());
    if (row < 0)
        return;
    TDesignGrid *grid = WorkGrid();
    // Puts the row at the top of the grid first; the cursor then goes to it by the same column
    // rule as in ShowCommandResult.
    grid->SetTopRow(row);
    grid->GotoCell(std::max(grid->Col(), grid->GetFixedCols() + 1), row);
}

// Mode 0 shows the nodes below the focused one, mode 1 only the picked-up ones. Without the focus
// in the tree nothing happens, and m_pickUpFiltered keeps its value.
void TFrmTreeRowSheet::PickUpDisp(int mode)
{
    TVstView &view = Pane->View();
    TVstNode *node = Pane->FocusedNode();
    if (!node || !view.hasFocus())
        return;
    const bool materials = Command(sbZryPickUpDisp)->isChecked();
    view.BeginUpdate();
    {
        const auto end = qScopeGuard([&] { view.EndUpdate(); });
        view.IterateSubtree(node, true, [&](TVstNode &n, bool &) {
            view.SetVisible(&n, mode == 0 || PickedUp(&n));
        });
        // The step above goes by the picked-up sign alone and may have made material nodes
        // visible, so they are hidden again while their switch is off.
        if (!materials)
            RowSheet()->ShowMaterialNodes(node, false, false);
        // Opens the parents that have the same sign as the focused node: from a picked-up node the
        // picked-up branches open, and the others keep their state.
        const bool picked = PickedUp(node);
        view.IterateSubtree(node, false, [&](TVstNode &n, bool &) {
            if (n.ChildCount() > 0 && PickedUp(&n) == picked)
                view.SetExpanded(&n, true);
        });
    }
    // Waits until the view's update has ended, when the hidden and opened nodes are settled.
    view.MakeVisible(node);
    // The design's tree shows the same.
    if (m_tree)
        if (TVstNode *main = RowSheet()->MainNodeOf(node)) {
            m_tree->Tree().SelectNodes({main}, true, false);
            m_tree->PickUpDisp(mode, main);
            if (!PickedUp(main))
                m_tree->ExpandNotPickedUp(main, true);
            else
                m_tree->ExpandPickedUp(main, true);
        }
    // Remembered for the checks of the two tool buttons; set even if the design's tree has no
    // matching node.
    m_pickUpFiltered = mode == 1;
}

void TFrmTreeRowSheet::ExpandSelected(bool expand)
{
    TVstView &view = Pane->View();
    TVstNode *node = Pane->FocusedNode();
    if (!node || !view.hasFocus())
        return;
    if (expand)
        view.Expand(node, true);
    else
        view.Collapse(node, true);
    // Opening or closing the branch can move the node out of sight, so the view is scrolled back
    // to it.
    view.scrollTo(view.TreeNodeOf(node));
}

void TFrmTreeRowSheet::TreeDoubleClicked(TVstNode *node)
{
    TVstView &view = Pane->View();
    // A double click with several nodes selected, or on a node that does not have the focus, is
    // ignored, because the commands work on the selection and not on Node.
    if (!node || view.GetSelectedCount() != 1 || view.GetFocused() != node)
        return;
    // The loop below decides by the items' states, so they must first be brought up to date for
    // this node.
    SetMenus();
    for (TSBCommand c : {sbTreeSelectOn, sbTreeSelectOff, sbCPDEdit})
        if (Command(c)->isEnabled() && Command(c)->isVisible()) {
            RunCommand(c);
            // Leaving after the first command is essential: RunCommand refreshes the menus, so
            // after a node is picked up the opposite command could be enabled and would undo it at
            // once.
            return;
        }
}

} // namespace zq::costsheet
