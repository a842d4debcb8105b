// The commands of the formula-sheet form: its menu items, pop-up twins and tool bars, the
// add-sheet menus, and what each command does on a row page. Commands act on the focused
// formula editor, the object whose frame holds the focus, or the current 細別 item; without
// them they fall back on the base form's grid commands.
#include "calcsheets/ui/FrmCalN.h"

#include "calcsheets/ui/FrmOLEView.h"
#include "calcsheets/ui/FrmRPView.h"

#include "calcsheets/ui/RichViewZQ.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VCLPanel.h"
#include "database/DesignTables.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

namespace zq::calcsheets {

namespace {
// The low twelve bits of a sheet kind hold a variant and the bits under 0xFFF000 the family. The
// add menus put this variant on skFreeForm, so skFreeForm | 0x100 and plain skFreeForm are two
// entries of one family.
constexpr int kParagraphVariant = 0x100;
// An index for MenuImage, not for the sheet images that the other add-sheet entries use.
constexpr int kFolderFreeFormImage = 74;

// The menu becomes the parent of the action as well as showing it. MirrorMenuItem depends on that:
// it finds an item's menu through parent() to handle the default action.
QAction *NewItem(QWidget *menu, const char *name, const QString &caption,
                 const QString &icon = QString(), const QKeySequence &keys = {})
{
    auto *action = new QAction(caption, menu);
    action->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        action->setIcon(ControlsIcon(icon));
    if (!keys.isEmpty())
        action->setShortcut(keys);
    menu->addAction(action);
    return action;
}

// An index outside the image list gives an empty icon instead of a bad access, so a command stays
// usable without its picture.
QIcon MenuImage(int index)
{
    const QList<QIcon> &images = ResImages(TResImageList::ImgMenu);
    return index >= 0 && index < images.size() ? images[index] : QIcon();
}

// A pop-up twin of a menu item; SetMenus copies the item's state over.
QAction *TwinOf(QMenu *menu, QAction *item)
{
    auto *twin = new QAction(item->icon(), item->text(), menu);
    // The first two letters of the name are swapped, so MIUndo gets the twin PMUndo. An item named
    // without a two-letter prefix would lose real letters here.
    twin->setObjectName(QStringLiteral("PM") + item->objectName().mid(2));
    twin->setShortcut(item->shortcut());
    // The twin carries the same key as its item. The narrower context keeps the two from competing
    // for it across the window, which Qt would treat as an ambiguous shortcut and run neither.
    twin->setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(twin);
    // The twin has no handler of its own. It triggers the main item, so the work is connected in
    // one place, and a disabled item does nothing even if its twin is still enabled.
    QObject::connect(twin, &QAction::triggered, item, &QAction::trigger);
    return twin;
}

} // namespace

// Qt keeps override cursors on a stack, so these objects may be nested. Each one must live in a
// scope, so that the destructor takes off exactly the cursor that its constructor put on, also on
// an early return.
TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}

QAction *TFrmCalN::PopupTwin(QMenu *menu, QAction *item)
{
    return TwinOf(menu, item);
}

// The one list behind the main menu, the pop-up menu and the tool bar. CreateRowToolBars makes a
// button for each group in this order and BuildCalcAddMenus finds that button again by position,
// so the order must not differ between the two; the static list sees to that.
const std::vector<TCalcAddGroup> &CalcAddGroups()
{
    static const std::vector<TCalcAddGroup> groups{
        {"体　積",
         skVolumeTally,
         {skAvgSectionVolume, skAvgDistanceVolume, skFigureVolume, skVolumeRecord}},
        {"面　積",
         skAreaTally,
         {skAvgWidthArea, skAvgSlopeArea, skAvgDistanceArea, skHeronArea, skFigureArea,
          skAreaRecord, skPlanimeterArea}},
        {"計算表", skRecordTally, {skQuantityRecord, skGenericCalc, skUnitQuantityTable}},
        {"鋼　材", skSteelTally, {skSteelCalc}},
        {"鉄　筋", skRebarTally, {skRebarCalc}},
        {"フリー", skFreeForm, {skFreeForm | kParagraphVariant, skFreeForm}},
    };
    return groups;
}

// The two free-form entries share a family, so a name looked up by family could not tell them
// apart. They are named here by variant: 0x100 gives 段落計算書, and another low part, such as 0, gives
// フォルダ接続.
QString CalcAddCaption(int kind)
{
    if ((kind & 0xFFF000) == skFreeForm)
        return (kind & 0xFFF) == kParagraphVariant ? QStringLiteral("段落計算書")
                                                   : QStringLiteral("フォルダ接続");
    return SheetKindName(kind, 0xFFF000);
}

QString TFrmCalN::RecalcWarning()
{
    return QStringLiteral("この計算書は再計算を行う必要があります。\r\n"
                          "保存をする事で結果が反映されます。");
}

// ------------------------------------------------------------------ menus and tool bars

void TFrmCalN::CreateCommands()
{
    // Undo and redo go in front of the cut command, followed by a separator. If MICut were not in
    // the menu, indexOf would give -1, value(-1) a null action, and Qt would then append the items
    // at the end.
    const int undoAt = int(MIEdit->actions().indexOf(MICut));
    QAction *before = MIEdit->actions().value(undoAt);
    MIUndo = new QAction(ControlsIcon(QStringLiteral("undo")), QStringLiteral("元に戻す"), MIEdit);
    MIUndo->setObjectName(QStringLiteral("MIUndo"));
    MIRedo = new QAction(MenuImage(1), QStringLiteral("やり直し"), MIEdit);
    MIRedo->setObjectName(QStringLiteral("MIRedo"));
    MIEdit->insertActions(before, {MIUndo, MIRedo});
    MIEdit->insertSeparator(before);
    MIPasteFormat = new QAction(ControlsIcon(QStringLiteral("paste")),
                                QStringLiteral("形式を指定して貼り付け(&S)..."), MIEdit);
    MIPasteFormat->setObjectName(QStringLiteral("MIPasteFormat"));
    MIEdit->insertAction(MIDelete, MIPasteFormat);

    // The row commands, below the edit commands.
    MIEdit->addSeparator();
    MILineAdd = NewItem(MIEdit, "MILineAdd", QStringLiteral("行挿入"), {}, {});
    MILineAdd->setIcon(MenuImage(2));
    MIPgBrkAdd = NewItem(MIEdit, "MIPgBrkAdd", QStringLiteral("改ページ"));
    MIPgBrkAdd->setIcon(MenuImage(14));
    MIFigrAdd = NewItem(MIEdit, "MIFigrAdd", QStringLiteral("オブジェクトの挿入..."));
    MIFigrAdd->setIcon(MenuImage(36));
    MIFigrEdit = NewItem(MIEdit, "MIFigrEdit", QStringLiteral("オブジェクトの編集..."));
    MIFigrEdit->setIcon(MenuImage(96));
    MIFigrStyle = NewItem(MIEdit, "MIFigrStyle", QStringLiteral("オブジェクトの書式..."));
    MIFigrStyle->setIcon(MenuImage(83));
    MIFigrRef = NewItem(MIEdit, "MIFigrRef", QStringLiteral("図形の参照..."));
    MIFigrRef->setIcon(MenuImage(35));
    MIXlsLnk = NewItem(MIEdit, "MIXlsLnk", QStringLiteral("Excelリンク(&E)..."), "excel");
    MIEdit->addSeparator();
    MICalcAdd = MIEdit->addMenu(MenuImage(93), QStringLiteral("計算書の追加..."));
    MICalcAdd->setObjectName(QStringLiteral("MICalcAdd"));
    MICalcOpen = NewItem(MIEdit, "MICalcOpen", QStringLiteral("計算書の編集..."), "sheet-edit");
    MICalcStyle = NewItem(MIEdit, "MICalcStyle", QStringLiteral("計算書の設定..."), "settings");
    MIRowFreeLnk =
        NewItem(MIEdit, "MIRowFreeLnk", QStringLiteral("フリーフォームの再接続..."), "link");
    MILnkCell->setText(QStringLiteral("計算書の変数設定..."));
    // The item comes from the base form, which has already placed it. It is taken out and put in
    // again just before MIRowFreeLnk, so it stands with the sheet commands.
    MIEdit->removeAction(MILnkCell);
    MIEdit->insertAction(MIRowFreeLnk, MILnkCell);

    MIShow->addSeparator();
    MIViewRef = NewItem(MIShow, "MIViewRef", QStringLiteral("参考表示"), "preview");
    MIViewRef->setCheckable(true);
    MIViewVari = NewItem(MIShow, "MIViewVari", QStringLiteral("変数表示"));
    MIViewVari->setIcon(MenuImage(34));
    MIViewVal = NewItem(MIShow, "MIViewVal", QStringLiteral("値表示"));
    MIViewVal->setIcon(MenuImage(57));
    // An action group is exclusive by default, so checking one of the two views unchecks the
    // other.
    auto *views = new QActionGroup(this);
    for (QAction *a : {MIViewVari, MIViewVal}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    MIViewVari->setChecked(true);
    MIScale = MIShow->addMenu(MenuImage(12), QStringLiteral("表示倍率"));
    MIScale->setObjectName(QStringLiteral("MIScale"));
    // Both scale menus hold the same action objects, so their check marks agree without any
    // mirroring.
    MIScale->addActions(m_scaleActions);
    MIShow->addSeparator();
    MIShow->addAction(MIEditRuler);
    MIEditRuler->setIcon(MenuImage(58));
    MIShow->addAction(MIEditHint);
    MIEditHint->setIcon(MenuImage(51));
    MIDiffList = NewItem(MITool, "MIDiffList", QStringLiteral("更新差分の出力..."), "update");
    MITool->menuAction()->setVisible(true);
    MIConfig->setVisible(true);

    // Pop-up twins.
    QAction *popupFirst = PopupMenu->actions().value(0);
    PMUndo = TwinOf(PopupMenu, MIUndo);
    PMRedo = TwinOf(PopupMenu, MIRedo);
    PopupMenu->insertActions(popupFirst, {PMUndo, PMRedo});
    PopupMenu->insertSeparator(popupFirst);
    PMPasteFormat = TwinOf(PopupMenu, MIPasteFormat);
    PopupMenu->insertAction(PMDelete, PMPasteFormat);
    PopupMenu->addSeparator();
    PMLineAdd = TwinOf(PopupMenu, MILineAdd);
    PMPgBrkAdd = TwinOf(PopupMenu, MIPgBrkAdd);
    PMFigrAdd = TwinOf(PopupMenu, MIFigrAdd);
    PMFigrEdit = TwinOf(PopupMenu, MIFigrEdit);
    PMFigrStyle = TwinOf(PopupMenu, MIFigrStyle);
    PMFigrRef = TwinOf(PopupMenu, MIFigrRef);
    PMXlsLnk = TwinOf(PopupMenu, MIXlsLnk);
    PopupMenu->addSeparator();
    // A submenu of its own rather than a share in MICalcAdd. Both stay empty until
    // BuildCalcAddMenus fills them with matching entries.
    PMCalcAdd = PopupMenu->addMenu(MICalcAdd->icon(), MICalcAdd->title());
    PMCalcAdd->setObjectName(QStringLiteral("PMCalcAdd"));
    PMCalcOpen = TwinOf(PopupMenu, MICalcOpen);
    PMCalcStyle = TwinOf(PopupMenu, MICalcStyle);
    // Taken out and appended again at this point, so that it falls between PMCalcStyle and
    // PMRowFreeLnk, the same order as in the edit menu.
    PopupMenu->removeAction(PMLnkCell);
    PopupMenu->addAction(PMLnkCell);
    PMLnkCell->setText(MILnkCell->text());
    PMRowFreeLnk = TwinOf(PopupMenu, MIRowFreeLnk);
    PopupMenu->addSeparator();
    PMScale = PopupMenu->addMenu(MIScale->icon(), MIScale->title());
    PMScale->setObjectName(QStringLiteral("PMScale"));
    PMScale->addActions(m_scaleActions);

    connect(MIUndo, &QAction::triggered, this, [this] { MIUndoClick(); });
    connect(MIRedo, &QAction::triggered, this, [this] { MIRedoClick(); });
    connect(MIPasteFormat, &QAction::triggered, this, [this] { MIPasteFormatClick(); });
    CreateObjectCommands();
    connect(MIViewRef, &QAction::triggered, this, [this] { MIRPViewClick(); });
    for (QAction *item : {MIViewVari, MIViewVal})
        connect(item, &QAction::triggered, this, [this, item] { MIViewVariClick(item); });
    connect(MIDiffList, &QAction::triggered, this, [this] { MIDiffListClick(); });
    // Comes after the menu items and twins, because the row buttons borrow their icons, trigger
    // them, and open PMScale as their drop-down.
    CreateRowToolBars();
    CreateTreeCommands();
}

void TFrmCalN::CreateRowToolBars()
{
    ToolBarMenuCalG = new QToolBar(CoolBar);
    ToolBarMenuCalG->setObjectName(QStringLiteral("ToolBarMenuCalG"));
    ToolBarMenuCalG->setIconSize(ToolBarMenu->iconSize());
    // With a runs action the button only triggers that action, so the two share one handler. With
    // nullptr the button is left unconnected, and whoever needs it must connect it.
    const auto button = [this](const char *name, const QString &caption, const QIcon &icon,
                               QAction *runs) {
        auto *b = new QAction(icon, caption, ToolBarMenuCalG);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(caption);
        ToolBarMenuCalG->addAction(b);
        if (runs)
            connect(b, &QAction::triggered, runs, &QAction::trigger);
        return b;
    };
    TGSave = button("TGSave", QStringLiteral("上書き保存"), TBSave->icon(), TBSave);
    ToolBarMenuCalG->addSeparator();
    TGPrint = button("TGPrint", QStringLiteral("印刷"), TBPrint->icon(), TBPrint);
    TGView = button("TGView", QStringLiteral("印刷プレビュー"), TBView->icon(), TBView);
    TGExcel = button("TGExcel", QStringLiteral("Excel出力"), TBExcel->icon(), TBExcel);
    ToolBarMenuCalG->addSeparator();
    TGUndo = button("TGUndo", QStringLiteral("元に戻す"), MIUndo->icon(), MIUndo);
    TGCut = button("TGCut", QStringLiteral("切り取り"), MICut->icon(), MICut);
    TGCopy = button("TGCopy", QStringLiteral("コピー"), MICopy->icon(), MICopy);
    TGPaste = button("TGPaste", QStringLiteral("貼り付け"), MIPaste->icon(), MIPaste);
    TGInsert = button("TGInsert", QStringLiteral("挿入"), MIInsert->icon(), MIInsert);
    TGDelete = button("TGDelete", QStringLiteral("削除"), MIDelete->icon(), MIDelete);
    ToolBarMenuCalG->addSeparator();
    // The 細別 condition and the tree buttons belong to the descendants that have them.
    TGSbtCond = button("TGSbtCond", QStringLiteral("細別条件入力"), MenuImage(68), nullptr);
    TGFigrEdit = button("TGFigrEdit", QStringLiteral("図形編集"), MIFigrEdit->icon(), MIFigrEdit);
    TBScale = button("TBScale", QStringLiteral("表示倍率"), MIScale->icon(), nullptr);
    // The button has two parts in this mode: its face triggers TBScale and so runs TBScaleClick,
    // while its arrow opens the scale menu.
    if (auto *scale = qobject_cast<QToolButton *>(ToolBarMenuCalG->widgetForAction(TBScale))) {
        scale->setMenu(PMScale);
        scale->setPopupMode(QToolButton::MenuButtonPopup);
    }
    connect(TBScale, &QAction::triggered, this, [this] { TBScaleClick(); });
    TBViewOle =
        button("TBViewOle", QStringLiteral("参考表示(オブジェクト)"), MenuImage(36), nullptr);
    connect(TBViewOle, &QAction::triggered, this, [this] { MIOLEViewClick(); });
    TBViewRef = button("TBViewRef", QStringLiteral("参考表示"), MIViewRef->icon(), nullptr);
    TBViewRef->setCheckable(true);
    connect(TBViewRef, &QAction::triggered, this, [this] {
        // The button's new state goes to the menu item first, because MIRPViewClick decides from
        // the item whether to show or hide the window. setChecked emits no triggered signal, so
        // the handler runs once.
        MIViewRef->setChecked(TBViewRef->isChecked());
        MIRPViewClick();
    });
    TBViewVari = button("TBViewVari", QStringLiteral("変数表示"), MIViewVari->icon(), nullptr);
    TBViewVal = button("TBViewVal", QStringLiteral("値表示"), MIViewVal->icon(), nullptr);
    auto *views = new QActionGroup(this);
    for (QAction *b : {TBViewVari, TBViewVal}) {
        b->setCheckable(true);
        views->addAction(b);
    }
    TBViewVari->setChecked(true);
    // A click goes through the menu item and arrives in MIViewVariClick with the item as its
    // sender. For example, TBViewVal triggers MIViewVal, and the handler then sets all four check
    // marks to the value view.
    connect(TBViewVari, &QAction::triggered, MIViewVari, &QAction::trigger);
    connect(TBViewVal, &QAction::triggered, MIViewVal, &QAction::trigger);
    ToolBarMenuCalG->addSeparator();
    TGTreeAll = button("TGTreeAll", QStringLiteral("体系全体を表示"),
                       ControlsIcon(QStringLiteral("tree-show-all")), nullptr);
    TGTreeSelected = button("TGTreeSelected", QStringLiteral("体系の選択のみを表示"),
                            ControlsIcon(QStringLiteral("tree-show-selected")), nullptr);
    TGTreeClose = button("TGTreeClose", QStringLiteral("体系を閉じる"),
                         ControlsIcon(QStringLiteral("tree-collapse")), nullptr);
    TGSbtCond->setVisible(false);
    ToolBarMenuCalG->addSeparator();
    TGHelp = button("TGHelp", QStringLiteral("ヘルプ"), TBHelp->icon(), TBHelp);
    ToolBarMenuCalG->hide();
    if (auto *bars = qobject_cast<QBoxLayout *>(CoolBar->layout()))
        bars->insertWidget(1, ToolBarMenuCalG);

    // The add-sheet bar, on the row page above the 細別 tree and the editor.
    TbrCalcMenu = new QToolBar(PnlCalcFrame);
    TbrCalcMenu->setObjectName(QStringLiteral("TbrCalcMenu"));
    TbrCalcMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const TCalcAddGroup &group : CalcAddGroups()) {
        auto *b = new QToolButton(TbrCalcMenu);
        b->setText(QLatin1Char(' ') + QString::fromUtf8(group.Name) + QLatin1Char(' '));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setPopupMode(QToolButton::InstantPopup);
        // Left empty here. The entries come with BuildCalcAddMenus, which Setup calls outside
        // batch runs.
        b->setMenu(new QMenu(b));
        b->menu()->setObjectName(QStringLiteral("PMTyp%1").arg(group.Tag, 0, 16));
        TbrCalcMenu->addWidget(b);
        CalcAddButtons.push_back(b);
    }
    if (auto *frame = qobject_cast<QBoxLayout *>(PnlCalcFrame->layout())) {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The splitter gives up its place in the frame's layout and returns inside a column under
        // the new bar. Only the column and the splitter have a stretch, so the bar keeps its own
        // height and the splitter takes the rest.
        frame->removeWidget(SbtSplitter);
        column->addWidget(TbrCalcMenu);
        column->addWidget(SbtSplitter, 1);
        frame->addLayout(column, 1);
    }
}

// Fills three places at once for each group: a submenu in the edit menu, one in the pop-up, and
// the drop-down of the tool button. Everything is cleared first, so that a second Setup does not
// double the entries.
void TFrmCalN::BuildCalcAddMenus()
{
    MICalcAdd->clear();
    PMCalcAdd->clear();
    const auto handler = [this](QAction *item) { MICalcAddClick(item); };
    size_t g = 0;
    for (const TCalcAddGroup &group : CalcAddGroups()) {
        const QString name = QString::fromUtf8(group.Name);
        QMenu *main = MICalcAdd->addMenu(name);
        QMenu *popup = PMCalcAdd->addMenu(name);
        // The group's tally kind is kept on the submenu's own action, while the entries below it
        // carry the kind of sheet they add.
        main->menuAction()->setData(group.Tag);
        popup->menuAction()->setData(group.Tag);
        // The button is matched by its place in the list. The bounds check lets the two menus be
        // filled even if there are fewer buttons than groups.
        QMenu *dropdown = g < CalcAddButtons.size() ? CalcAddButtons[g]->menu() : nullptr;
        if (dropdown)
            dropdown->clear();
        for (int kind : group.Kinds) {
            const QString caption = CalcAddCaption(kind);
            for (QMenu *parent : {main, popup, dropdown})
                if (parent)
                    AddCalcMenuItem(parent, caption, true, handler, kind);
        }
        ++g;
    }
}

// Makes one entry that carries its kind as data. The handler receives the entry itself and reads
// the kind back from it, so one handler serves all kinds. An empty handler gives an entry that
// does nothing when chosen.
QAction *TFrmCalN::AddCalcMenuItem(QMenu *parent, const QString &caption, bool enabled,
                                   const std::function<void(QAction *)> &handler, int kind)
{
    auto *item = new QAction(caption, parent);
    item->setData(kind);
    item->setEnabled(enabled);
    if (handler)
        connect(item, &QAction::triggered, this, [handler, item] { handler(item); });
    // Free-form entries with a handler choose their icon by variant: 0 takes the folder picture
    // from the menu images, 0x100 the sheet image of its kind, and another variant gets none.
    // Without a handler, a free form takes the sheet image like the other families.
    if ((kind & 0xFFF000) == skFreeForm && handler) {
        const int variant = kind & 0xFFF;
        if (variant == 0)
            item->setIcon(MenuImage(kFolderFreeFormImage));
        else if (variant == kParagraphVariant)
            item->setIcon(SheetImages().value(SheetKindImage(kind)));
    } else {
        item->setIcon(SheetImages().value(SheetKindImage(kind)));
    }
    parent->addAction(item);
    return item;
}

// Copies one item's state to its pop-up twin and tool button, either of which may be null. The
// item is the master: a state set directly on a twin is overwritten at the next call.
void TFrmCalN::MirrorMenuItem(QAction *item, QAction *twin, QAction *button)
{
    // A hidden item is also disabled, so that the twin and the button, which copy the enabled
    // state below, cannot offer a command that the menu does not show.
    if (!item->isVisible())
        item->setEnabled(false);
    auto *menu = qobject_cast<QMenu *>(item->parent());
    // Worked out before the default is cleared below. A disabled item loses its place as the
    // menu's default, and the twin's menu follows: it gains the default with the item and drops it
    // only if this twin held it.
    const bool isDefault = menu && menu->defaultAction() == item && item->isEnabled();
    if (menu && menu->defaultAction() == item && !item->isEnabled())
        menu->setDefaultAction(nullptr);
    if (twin) {
        twin->setVisible(item->isVisible());
        twin->setEnabled(item->isEnabled());
        twin->setText(item->text());
        twin->setCheckable(item->isCheckable());
        twin->setChecked(item->isChecked());
        twin->setShortcut(item->shortcut());
        if (auto *twinMenu = qobject_cast<QMenu *>(twin->parent())) {
            if (isDefault)
                twinMenu->setDefaultAction(twin);
            else if (twinMenu->defaultAction() == twin)
                twinMenu->setDefaultAction(nullptr);
        }
    }
    if (button)
        button->setEnabled(item->isEnabled());
}

// Reaches the top level of the drop-down only. A missing button or a button without a menu is
// passed over.
void TFrmCalN::EnableDropdownItems(QToolButton *button, bool enabled)
{
    if (!button || !button->menu())
        return;
    for (QAction *item : button->menu()->actions())
        item->setEnabled(enabled);
}

void TFrmCalN::SetMenus()
{
    // The base form sets its items first. The twins are copied afterwards, or they would show the
    // states from before this call.
    TFrmDesign::SetMenus();
    MirrorRowCommands();
}

void TFrmCalN::MirrorRowCommands()
{
    const std::pair<QAction *, QAction *> twins[] = {{MIUndo, PMUndo},
                                                     {MIRedo, PMRedo},
                                                     {MIPasteFormat, PMPasteFormat},
                                                     {MILineAdd, PMLineAdd},
                                                     {MIPgBrkAdd, PMPgBrkAdd},
                                                     {MIFigrAdd, PMFigrAdd},
                                                     {MIFigrEdit, PMFigrEdit},
                                                     {MIFigrStyle, PMFigrStyle},
                                                     {MIFigrRef, PMFigrRef},
                                                     {MIXlsLnk, PMXlsLnk},
                                                     {MICalcOpen, PMCalcOpen},
                                                     {MICalcStyle, PMCalcStyle},
                                                     {MILnkCell, PMLnkCell},
                                                     {MIRowFreeLnk, PMRowFreeLnk}};
    // Only the twins are updated here; with a null button, MirrorMenuItem leaves the row tool bar
    // alone.
    for (const auto &[item, twin] : twins)
        MirrorMenuItem(item, twin, nullptr);
}

void TFrmCalN::SetModified(bool value)
{
    TFrmDesign::SetModified(value);
    // Copied after the base call, so the row bar's save button follows the state TBSave has just
    // been given. The test covers calls made before the row bar exists.
    if (TGSave)
        TGSave->setEnabled(TBSave->isEnabled());
}

void TFrmCalN::NotAvailable(const QString &command)
{
    ShowInfo(QStringLiteral("%1は、まだ利用できません。").arg(command));
}

// ------------------------------------------------------------------ focus and keys

TObjItem *TFrmCalN::ActiveRowObject() const
{
    // The focus must be in an object frame whose owner is a formula editor. A frame owned by
    // another control gives null, as does a focus outside the frames.
    TObjFrame *frame = FindObjFrame(QApplication::focusWidget());
    return frame && qobject_cast<TRichEditZQ *>(frame->OwnerControl) ? frame->Item : nullptr;
}

// Finds the first sketch among the objects of FigureItem. With a null control it is returned
// wherever the focus is; with a control it is returned only if that control belongs to the
// sketch's own frame. The result is null when there is no figure item or no sketch in it.
TObjItem *TFrmCalN::CurrentRowObject(QWidget *control) const
{
    if (!FigureItem || !FigureItem->Objects)
        return nullptr;
    TObjItem *sketch = nullptr;
    for (const auto &object : *FigureItem->Objects)
        if (object->Kind == rkSketch) {
            sketch = object.get();
            break;
        }
    if (!sketch || !control)
        return sketch;
    const TObjFrame *frame = FindObjFrame(control);
    return frame && frame->Item == sketch ? sketch : nullptr;
}

void TFrmCalN::FocusChanged(QWidget *old, QWidget *now)
{
    (void)old;
    // Ignored are a focus that leaves the application, one that goes to a widget outside this
    // form, and changes during the first show or the teardown. None of these touch the remembered
    // widgets.
    if (!now || !isAncestorOf(now) || m_firstShow || m_destroying)
        return;
    // True when the focus returns to where it was one step before. Going from A to B and back to
    // A, m_prevFocus still holds A at the third change, so the status is not refreshed. The test
    // must stay above the two assignments, which shift the history.
    const bool back = now == m_prevFocus;
    m_prevFocus = m_lastFocus;
    m_lastFocus = now;
    // Focus inside the hint panel does not replace m_lastEdit, which therefore still names the
    // widget that was in use before the panel.
    if (!PnlHint->isAncestorOf(now))
        m_lastEdit = now;
    if (!back)
        UpdateStatus();
}

// Returns true when the key has been dealt with here. Deleting a selection is only prepared for,
// so that case still returns false and the deletion itself is left to others.
bool TFrmCalN::EditorKey(TRichEditZQ &editor, QKeyEvent *event)
{
    const int key = event->key();
    // An exact comparison: Ctrl+Z counts, but Ctrl+Shift+Z does not.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    // The snapshot is taken while the selected text is still there, so that undo has a state to go
    // back to.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && editor.textCursor().hasSelection())
        editor.TakeSnapshot();
    if (ctrl && (key == Qt::Key_Z || key == Qt::Key_R)) {
        // A text brought back by the key differs from the stored one as much as one typed.
        if (UndoStep(editor, key == Qt::Key_R))
            SetModified(true);
        // Reported as handled even when there was nothing to undo or redo. Only the modified mark
        // depends on whether the text changed.
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ edit commands

bool TFrmCalN::UndoStep(TRichEditZQ &editor, bool redo)
{
    bool done = false;
    {
        // The restored text is no edit of the user's: it arms no timer.
        m_undoing = true;
        // The guard lowers the flag at the end of this inner block, also if the restore throws.
        // The recalculation below therefore runs with m_undoing already false.
        const auto reset = qScopeGuard([this] { m_undoing = false; });
        done = redo ? editor.Redo() : editor.Undo();
    }
    if (done) {
        // The formulas may differ after the restore, so the results are worked out again. The
        // modified mark is left to the callers, which set it when this method returns true.
        RecalcGuarded(false, false);
        editor.setFocus();
        // The caret put back with the text moved without a selection event.
        ArmStatusTimer();
    }
    return done;
}

void TFrmCalN::MIUndoClick()
{
    if (TRichEditZQ *editor = ActiveFormulaEditor(); editor && UndoStep(*editor, false))
        SetModified(true);
    UpdateStatus();
}

void TFrmCalN::MIRedoClick()
{
    if (TRichEditZQ *editor = ActiveFormulaEditor(); editor && UndoStep(*editor, true))
        SetModified(true);
    UpdateStatus();
}

void TFrmCalN::MISelectAllClick()
{
    if (TRichEditZQ *editor = ActiveFormulaEditor())
        editor->selectAll();
    else
        TFrmDesign::MISelectAllClick();
}

void TFrmCalN::MICutClick()
{
    TRichEditZQ *editor = ActiveFormulaEditor();
    if (!editor)
        return TFrmDesign::MICutClick();
    TBusyCursor busy;
    editor->CutToClipboard();
    editor->setFocus();
}

namespace {

// The caption edit of the object frame holding the focus, when it has the focus itself.
QLineEdit *FocusedCaptionEdit()
{
    QWidget *focus = QApplication::focusWidget();
    TObjFrame *frame = FindObjFrame(focus);
    return frame && frame->CaptionEditFocused(focus) ? qobject_cast<QLineEdit *>(focus) : nullptr;
}

} // namespace

void TFrmCalN::MICopyClick()
{
    // The target is chosen in order: the caption or text of the active formula editor, then the
    // grid when the focus is in DesignBook or nowhere, then a plain line edit, and last another
    // focused widget.
    TBusyCursor busy;
    if (TRichEditZQ *editor = ActiveFormulaEditor()) {
        if (QLineEdit *caption = FocusedCaptionEdit())
            caption->copy();
        else
            editor->CopyToClipboard();
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == DesignBook || DesignBook->isAncestorOf(focus))
        return TFrmDesign::MICopyClick();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        edit->copy();
    else {
        // For a widget whose class is not known here, Ctrl+C is sent as if typed. sendEvent
        // delivers it before returning, so the event can live on the stack.
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(focus, &copy);
    }
}

void TFrmCalN::MIPasteClick()
{
    TRichEditZQ *editor = ActiveFormulaEditor();
    if (!editor)
        return TFrmDesign::MIPasteClick();
    TBusyCursor busy;
    if (QLineEdit *caption = FocusedCaptionEdit())
        caption->paste();
    else
        editor->PasteFromClipboard();
    // The editor takes the focus only if the paste left no widget with it. A caption that still
    // has the focus keeps it, so typing goes on there.
    if (!QApplication::focusWidget())
        editor->setFocus();
}

void TFrmCalN::MIPasteFormatClick()
{
    TRichEditZQ *editor = ActiveFormulaEditor();
    // There is no grid counterpart to fall back on, so without an active editor the command does
    // nothing.
    if (!editor)
        return;
    TBusyCursor busy;
    // A caption is a plain line edit without formats to choose from, so it gets an ordinary paste.
    if (QLineEdit *caption = FocusedCaptionEdit())
        caption->paste();
    else
        editor->PasteSpecial();
    if (!QApplication::focusWidget())
        editor->setFocus();
}

void TFrmCalN::MIDeleteClick()
{
    // The cases run from the most specific to the most general: the sketch, an object in a formula
    // row, selected text in the editor, then the grid. Each one returns, so a single command never
    // deletes in two places.
    if (TObjItem *sketch = CurrentRowObject(QApplication::focusWidget());
        sketch && !FocusedCaptionEdit()) {
        DeleteFigure(sketch);
        return;
    }
    if (ActiveRowObject()) {
        // While a caption is being edited, delete works on its text: the selected part, or else
        // the character after the cursor. Only outside the caption does it remove the whole
        // object.
        if (QLineEdit *caption = FocusedCaptionEdit())
            caption->del();
        else
            DeleteObject(ActiveRowObject());
        return;
    }
    TRichEditZQ *editor = EditorOf(CurrentItem());
    // The editor itself must hold the focus and have a selection. With only a caret, the command
    // goes on to the base form.
    if (editor && editor == QApplication::focusWidget() && editor->textCursor().hasSelection()) {
        // The selection may hold objects: this one delete may take them.
        const QTextCursor c = editor->textCursor();
        // Taken before the edit, so that the deleted text, with any objects in it, can be brought
        // back by undo.
        editor->TakeSnapshot();
        editor->AllowProtectedChange = true;
        editor->ApplyUserEdit({c.selectionStart(), c.selectionEnd()}, QString());
        // Must be lowered right after the edit; left raised, later edits could also change
        // protected text.
        editor->AllowProtectedChange = false;
        return;
    }
    TFrmDesign::MIDeleteClick();
}

// Runs a base command and then shows the current page again with painting switched off, so the
// steps in between do not flicker. The guard turns painting on again however the method is left;
// otherwise the form would stay frozen.
void TFrmCalN::ShowPageAfter(const std::function<void()> &inherited)
{
    setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { setUpdatesEnabled(true); });
    inherited();
    ShowPage(CurrentPageType());
    DesignBook->UpdateGrids(7);
}

void TFrmCalN::MIEditDataClick(QAction *sender)
{
    ShowPageAfter([this, sender] { TFrmDesign::MIEditDataClick(sender); });
}

void TFrmCalN::MIEditResetClick()
{
    ShowPageAfter([this] { TFrmDesign::MIEditResetClick(); });
}

void TFrmCalN::MILsEditClick()
{
    TFrmDesign::MILsEditClick();
    // The inherited command may have changed the sheet's settings, so the block lines and the name
    // style are read again before the rows are shown.
    ReadBlockSettings();
    ShowNodeRows(CurrentItem());
}

void TFrmCalN::MILnkCellClick()
{
    if (TObjItem *object = ActiveRowObject())
        LinkCalcVariables(object);
}

void TFrmCalN::MICalcAddClick(QAction *sender)
{
    // The kind comes from the data that AddCalcMenuItem stored and is passed on whole, including
    // the variant bits, so the two free-form entries stay distinct.
    if (sender && ActiveFormulaEditor())
        AddCalcSheet(sender->data().toInt());
}

void TFrmCalN::MIOLEViewClick()
{
    TObjItem *object = ActiveRowObject();
    if (object && IsFigureKind(object->Kind) && EnsureOLEView()) {
        // ShowView runs for the first showing only; after that the window is just shown again and
        // given the new object.
        if (!OLEViewShown) {
            OLEView->ShowView();
            OLEViewShown = true;
        }
        OLEView->show();
        OLEView->ShowObject(object, false);
    }
    // Brings this form back in front of the viewer that was just shown, so work can go on here.
    raise();
    activateWindow();
}

// Made on first need and owned by this form. In a batch run the result can be null, so callers
// must test it.
TFrmOLEView *TFrmCalN::EnsureOLEView()
{
    if (!OLEView && !Sheet.BatchRun)
        OLEView = new TFrmOLEView(this);
    return OLEView;
}

void TFrmCalN::MIRPViewClick()
{
    // The menu item is the master state here; the button follows it, whichever of the two was
    // clicked.
    TBViewRef->setChecked(MIViewRef->isChecked());
    if (!RPView && !Sheet.BatchRun) {
        // Made once, on first need; a batch run shows no views.
        RPView = new TFrmRPView(this);
        // Parented inside RPView, so it is destroyed together with that window.
        RefValueView = new TRichViewZQ(RPView->PanelViewFrame);
        RefValueView->setObjectName(QStringLiteral("RefValueView"));
        RefValueView->setReadOnly(true);
        RefValueView->setFrameShape(QFrame::NoFrame);
        RefValueView->setLineWrapMode(QTextEdit::NoWrap);
        RefValueView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        RefValueView->setFont(ValueView->font());
        RPView->PanelViewFrame->layout()->addWidget(RefValueView);
        RPView->BindView(RefValueView);
        connect(RPView, &TFrmRPView::Closed, this, [this] { RPViewClose(); });
    }
    if (RPView) {
        if (MIViewRef->isChecked()) {
            RPView->ShowView();
            RPViewShown = true;
        } else {
            RPView->hide();
        }
    }
    // Comes after the window is shown, because RefreshReferenceView skips a window that is not
    // visible. Called earlier, it would leave a newly opened window without content.
    RefreshReferenceView(CurrentItem());
    raise();
    activateWindow();
}

// Both marks are cleared when the window closes by itself. setChecked does not emit triggered, so
// this does not lead back into MIRPViewClick.
void TFrmCalN::RPViewClose()
{
    MIViewRef->setChecked(false);
    TBViewRef->setChecked(false);
}

// Each family of sheets has its own setting for the old rows; kinds without a case of their own
// use the general one.
bool TFrmCalN::ShowsOldRows() const
{
    switch (Cycle.BaseKind()) {
    case skUnitQuantityCalc:
        return GlobalSettings.BasicCalCUPrnDiff;
    case skPriceBreakdown:
        return GlobalSettings.BasicCalCPPrnDiff;
    default:
        return GlobalSettings.BasicCalCGPrnDiff;
    }
}

// The value pane in the form and the separate reference window are handled independently, and each
// is rebuilt only while visible.
void TFrmCalN::RefreshReferenceView(TSbtItem *item)
{
    if (ValueView->isVisible())
        RebuildValueView(item);
    if (!RPView || !RPView->isVisible())
        return;
    TRichEditZQ *editor = EditorOf(item);
    RefValueView->BindTo(editor);
    // The item's rows are read only after an editor was found for it. A null pointer in place of
    // the old rows leaves them out of the view.
    if (editor)
        RPView->BuildView(*editor, item->Rows, ShowsOldRows() ? &item->OldRows : nullptr);
    else
        RefValueView->Clear();
}

void TFrmCalN::MIViewVariClick(QAction *sender)
{
    const bool values = sender == MIViewVal || sender == TBViewVal;
    // All four marks are set, so the menu and the row bar agree wherever the command came from.
    MIViewVal->setChecked(values);
    MIViewVari->setChecked(!values);
    TBViewVal->setChecked(values);
    TBViewVari->setChecked(!values);
    ShowItemView(CurrentItem());
}

// ------------------------------------------------------------------ value view and ruler

bool TFrmCalN::ValueViewShown() const
{
    // The null test covers calls made before CreateCommands has made the item.
    return MIViewVal && MIViewVal->isChecked();
}

void TFrmCalN::RebuildValueView(TSbtItem *item)
{
    TRichEditZQ *editor = EditorOf(item);
    ValueView->BindTo(editor);
    // Cleared before the null test, so that an item without an editor leaves an empty view and not
    // the rows of the item shown before.
    ValueView->Clear();
    if (!item || !editor)
        return;
    QTextCursor c(ValueView->document());
    for (const auto &row : item->Rows) {
        // Each row is added at the end. The view's own caret is moved there too, because objects
        // are inserted at that caret and not at this cursor.
        c.movePosition(QTextCursor::End);
        ValueView->setTextCursor(c);
        if (row->Kind == rkFormula) {
            for (const QString &line : row->DspLines)
                c.insertText(line + QLatin1Char('\n'));
        } else if (row->Object) {
            ValueView->InsertObjectAtCaret(*row->Object, ValueView->GetObjectSize(*row->Object));
            // The object went in through the view's caret, so the local cursor is fetched again
            // before the next row is written.
            c = ValueView->textCursor();
        }
    }
}

void TFrmCalN::ShowRuler()
{
    TRichEditZQ *editor = EditorOf(CurrentItem());
    const bool shown = editor && MIEditRuler->isChecked() && editor->isVisible();
    PnlRulerInner->setVisible(shown);
    if (!shown)
        return;
    QFont font = PnlRuler->font();
    // Zoom is a percentage, so a 10 point font at 150 gives a ruler font of 15 points and the
    // ruler scales with the text.
    font.setPointSizeF(editor->font().pointSizeF() * editor->Zoom() / 100.0);
    PnlRuler->setFont(font);
    // Taken after the font is set, because the ruler's preferred height may depend on it.
    PnlRulerInner->setFixedHeight(PnlRuler->sizeHint().height());
    const QTextCursor c = editor->textCursor();
    PnlRuler->SetCursorX(CaretColumn(c));
}

int TFrmCalN::CaretColumn(const QTextCursor &cursor)
{
    // positionInBlock counts from 0 and the index passed counts from 1, so a caret after the third
    // character passes 4. Only the caret's own paragraph is measured, not the text above it.
    return CharToByteIndexMB(cursor.block().text(), cursor.positionInBlock() + 1);
}

// ------------------------------------------------------------------ statement head

TSheet *TFrmCalN::PageSheet(int pageType) const
{
    const int tab = FindPageOfType(pageType);
    // Null when the book has no page of this type, so callers must test the result.
    return tab < 0 ? nullptr : WorkGrid()->Book()->GetSheet(tab);
}

TMarumeItem TFrmCalN::CyosRounding() const
{
    TMarumeItem rule;
    // Kind 1 with 3 digits holds unless the table page has its own rule. That rule is entry 5, the
    // sixth from zero, hence the test for more than five: a list of exactly five keeps the
    // defaults.
    rule.Kind = 1;
    rule.Digits = 3;
    if (TSheet *table = PageSheet(ptTable); table && table->GetMarumeList()->Count() > 5) {
        const TMarumeObj *item = table->GetMarumeList()->GetItem(5);
        rule.Kind = item->Kind;
        rule.Digits = item->Digits;
    }
    return rule;
}

QString TFrmCalN::FormatCyosUnitQuantity(const QString &text) const
{
    const TMarumeItem rule = CyosRounding();
    return FormatQuantityText(text, rule.Kind, rule.Digits);
}

QString TFrmCalN::FormatPerQuantity(const QString &text) const
{
    // Uses the first rule of the form's own rounding table, unlike FormatCyosUnitQuantity, whose
    // rule comes from the table page.
    return FormatQuantityText(text, FMarume.E[0].Kind, FMarume.E[0].Digits);
}

// ------------------------------------------------------------------ set-up

void TFrmCalN::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    // The page and cell properties the formula sheet offers, by grid row.
    static const std::pair<int, int> pageRows[] = {{2, 0}, {3, 1},  {4, 2},  {5, 3},
                                                   {9, 4}, {10, 5}, {11, 6}, {15, 7}};
    static const std::pair<int, int> cellRows[] = {
        {12, 0}, {13, 1}, {14, 2}, {17, 3}, {18, 4}, {19, 5}, {0, 6},   {1, 7},  {2, 8},
        {4, 9},  {5, 10}, {6, 11}, {7, 12}, {8, 13}, {9, 14}, {10, 15}, {11, 16}};
    // All entries are reset first, so nothing set earlier remains. An item missing from the lists,
    // such as page item 6 or cell item 3, keeps 255.
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, 255);
        SetCellItem(i, 255);
    }
    for (const auto &[item, row] : pageRows)
        SetPageItem(item, uint8_t(row));
    for (const auto &[item, row] : cellRows)
        SetCellItem(item, uint8_t(row));
    if (!Sheet.BatchRun) {
        const int image = SheetKindImage(FLsData.LsTyp);
        // A kind without a usable image leaves the window icon as it was.
        if (image >= 0 && image < SheetImages().size())
            setWindowIcon(SheetImages().at(image));
    }
    ApplyColors(DesignBook);
    if (!Sheet.BatchRun)
        BuildCalcAddMenus();
    MIEditRuler->setChecked(GlobalSettings.DefRPEditRuler);
    MIEditHint->setChecked(GlobalSettings.DefRPEditHint);
    // Set directly, since setChecked on the menu item emits no triggered signal that would run a
    // click handler.
    PnlHint->setVisible(MIEditHint->isChecked());
    {
        TBusyCursor busy;
        // The grids are emptied before loading, so no cells of an earlier sheet remain under the
        // new data.
        DesignBook->Clear();
        LoadData();
        SetTitle();
        ReadBlockSettings();
    }
}

void TFrmCalN::ReadBlockSettings()
{
    // Only 3 and 4 are accepted as block lines. Both the stored number and the user's setting are
    // tested against this list, so BlockLines cannot take another value here.
    const std::vector<int> choices{3, 4};
    const auto allowed = [&](int lines) {
        return std::find(choices.begin(), choices.end(), lines) != choices.end();
    };
    NameStyle = 0;
    // Zero is not an accepted choice, so a sheet without the stored block goes on to the user's
    // setting.
    int lines = 0;
    if (FMemSLW && FMemSLW->Count() > 0) {
        // The settings are read from the first row only, and FMemSLW is left standing on that row.
        FMemSLW->SetRowIndex(0);
        if (const TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI)) {
            TXMLNode *block = xml->FindNode(xml->FindRoot(), {QStringLiteral("%bltpna")});
            if (block) {
                NameStyle = xml->ReadInteger(block, QStringLiteral("%cdefna"), 0);
                lines = xml->ReadInteger(block, QStringLiteral("%blckline"), 0);
            }
        }
    }
    // A stored 3 is kept. A stored 5 is dropped in favour of the setting for this family of
    // sheets, and if that setting is also out of range, the last line makes it 4.
    if (!allowed(lines)) {
        switch (FLsData.LsTyp & 0xFFF000) {
        case skGeneralCalc:
            lines = GlobalSettings.BasicCalCGBlckLine;
            break;
        case skUnitQuantityCalc:
            lines = GlobalSettings.BasicCalCUBlckLine;
            break;
        case skPriceBreakdown:
            lines = GlobalSettings.BasicCalCPBlckLine;
            break;
        default:
            lines = 4;
        }
    }
    BlockLines = allowed(lines) ? lines : 4;
}

} // namespace zq::calcsheets
