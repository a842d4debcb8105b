// The menus, pop-up menu and tool bar of the sheet editors' base form and what each command
// does there; editors replace single handlers.
#include "FrmDesign.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/VCLPanel.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/Graphics.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/WindowUtil.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmWizInp.h"
#include "sheetgrid/ui/FrmWizOut.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

namespace zq {

namespace {

// Used by the handlers whose service is not set; %1 takes the caption of the command that was
// asked for.
const QString kNotAvailable = QStringLiteral("%1は、まだ利用できません。");

// The five layout blocks the apply-to-same-form command replaces.
const char *const kStyleBlocks[] = {"%sheetattr", "%colsattr", "%rowsattr", "%cellattr",
                                    "%celldata"};

// The menu or tool bar becomes the parent of the new action, so it also deletes it. The object
// name matters beyond look-up: the pop-up copies build their own names from it by dropping its
// first two characters.
QAction *AddItem(QWidget *menu, const char *name, const char *caption,
                 const QKeySequence &keys = {}, const char *icon = nullptr)
{
    auto *action = new QAction(QString::fromUtf8(caption), menu);
    action->setObjectName(QLatin1String(name));
    if (!keys.isEmpty())
        action->setShortcut(keys);
    if (icon)
        action->setIcon(ControlsIcon(QLatin1String(icon)));
    menu->addAction(action);
    return action;
}

// Setting a check mark emits toggled, not triggered. The handlers here are connected to triggered,
// so neither this call nor a later setChecked runs a command.
QAction *AddCheckItem(QWidget *menu, const char *name, const char *caption, bool checked)
{
    QAction *action = AddItem(menu, name, caption);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

namespace {

// Fills in just the two wizards and leaves the remaining services as the struct declares them. The
// handlers test a service before use and tell the user when it is missing.
TDesignCommandServices DefaultServices()
{
    TDesignCommandServices services;
    // The sheet grid's own wizards.
    services.ImportWizard = [] { return std::make_unique<TFrmWizInp>(); };
    services.ExportWizard = [] { return std::make_unique<TFrmWizOut>(); };
    return services;
}

} // namespace

TDesignCommandServices &DesignCommandServices()
{
    // Built on the first call and then shared by all forms. Callers get a reference they may write
    // to; the handlers read it anew at each click, so a service set later takes effect with the
    // next command.
    static TDesignCommandServices services = DefaultServices();
    return services;
}

// ---- menus

void TFrmDesign::CreateCommandMenus()
{
    // The order of the three parts matters: main menu items first, then their pop-up copies, then
    // the handlers. The handler step looks the copies up in m_popupMirror, so a copy made after it
    // would stay unconnected.
    MainMenu = new QMenuBar(this);
    MIFile = MainMenu->addMenu(QStringLiteral("ファイル(&F)"));
    MIFile->setObjectName(QStringLiteral("MIFile"));
    MISave = AddItem(MIFile, "MISave", "上書き保存(&S)", Qt::CTRL | Qt::Key_S, "file-save");
    MIFile->addSeparator();
    MIImport = AddItem(MIFile, "MIImport", "外部ファイルの取り込み(&I)", {}, "import");
    MIExport = AddItem(MIFile, "MIExport", "外部ファイルの書き出し(&O)", {}, "export");
    MILoadText = AddItem(MIFile, "MILoadText", "テキストファイルの読み込み(&T)",
                         Qt::CTRL | Qt::Key_T, "text-load");
    MIFile->addSeparator();
    MIExcel = AddItem(MIFile, "MIExcel", "Excel出力(&E)...", {}, "excel");
    MIView = AddItem(MIFile, "MIView", "印刷プレビュー(&V)", {}, "preview");
    MIPrint = AddItem(MIFile, "MIPrint", "印刷(&P)...", {}, "print");
    MIFile->addSeparator();
    MIClose = AddItem(MIFile, "MIClose", "閉じる(&C)", {}, "exit");

    MIEdit = MainMenu->addMenu(QStringLiteral("編集(&E)"));
    MIEdit->setObjectName(QStringLiteral("MIEdit"));
    MICut = AddItem(MIEdit, "MICut", "切り取り(&T)", Qt::CTRL | Qt::Key_X, "cut");
    MICopy = AddItem(MIEdit, "MICopy", "コピー(&C)", Qt::CTRL | Qt::Key_C, "copy");
    MIPaste = AddItem(MIEdit, "MIPaste", "貼り付け(&P)", Qt::CTRL | Qt::Key_V, "paste");
    MIDelete = AddItem(MIEdit, "MIDelete", "削除(&D)", Qt::Key_Delete, "delete");
    MIInsert = AddItem(MIEdit, "MIInsert", "挿入(&I)", Qt::CTRL | Qt::Key_Insert, "insert");
    N_AfterInsert = MIEdit->addSeparator();
    MISelectAll =
        AddItem(MIEdit, "MISelectAll", "すべて選択(&A)", Qt::CTRL | Qt::Key_A, "select-all");
    MIEdit->addSeparator();
    MISktnCopy = AddItem(MIEdit, "MISktnCopy", "測点のコピー", {}, "station-copy");
    MISktnPaste = AddItem(MIEdit, "MISktnPaste", "測点の貼り付け", {}, "station-paste");
    MISktnSaiban = AddItem(MIEdit, "MISktnSaiban", "測点の自動採番", {}, "numbering");
    MIKyorReCalc = AddItem(MIEdit, "MIKyorReCalc", "距離の再計算", {}, "recalculate");
    MIEdit->addSeparator();
    MILsEdit =
        AddItem(MIEdit, "MILsEdit", "計算書の設定(&E)...", Qt::CTRL | Qt::Key_E, "sheet-edit");
    MIMarume = AddItem(MIEdit, "MIMarume", "丸め設定(&M)...", Qt::CTRL | Qt::Key_M, "rounding");
    MILnkCell = AddItem(MIEdit, "MILnkCell", "変数リンク(&V)", {}, "link");
    MIEditEntry =
        MIEdit->addMenu(ControlsIcon(QStringLiteral("edit")), QStringLiteral("入力モード"));
    MIEditEntry->setObjectName(QStringLiteral("MIEditEntry"));
    // These three behave like radio buttons but share no action group. SelectInputMode keeps
    // exactly one of them checked, and normal input is the starting state.
    MIEditHead = AddCheckItem(MIEditEntry, "MIEditHead", "ヘッダ入力", false);
    MIEditData = AddCheckItem(MIEditEntry, "MIEditData", "通常入力", true);
    MIEditMemo = AddCheckItem(MIEditEntry, "MIEditMemo", "メモ入力", false);
    MIEditStyle = AddItem(MIEdit, "MIEditStyle", "同じ様式に適用", {}, "apply-style");
    MIEditReset = AddItem(MIEdit, "MIEditReset", "初期設定に戻す", {}, "undo");

    MIShow = MainMenu->addMenu(QStringLiteral("表示(&V)"));
    MIShow->setObjectName(QStringLiteral("MIShow"));
    MIToolBar = AddCheckItem(MIShow, "MIToolBar", "ツールバー(&T)", true);
    MIStatusBar = AddCheckItem(MIShow, "MIStatusBar", "ステータスバー(&S)", true);
    N_BeforeBars = MIShow->addSeparator();
    MIColBar = AddCheckItem(MIShow, "MIColBar", "列番号", true);
    MIRowBar = AddCheckItem(MIShow, "MIRowBar", "行番号", true);
    N_BeforeProperty = MIShow->addSeparator();
    MIProperty = AddCheckItem(MIShow, "MIProperty", "プロパティウィンドウ(&W)", true);
    MIProperty->setIcon(ControlsIcon(QStringLiteral("properties")));

    MITool = MainMenu->addMenu(QStringLiteral("ツール(&T)"));
    MITool->setObjectName(QStringLiteral("MITool"));
    MIConfig = AddItem(MITool, "MIConfig", "環境設定(&O)...", {}, "settings");
    MITool->addSeparator();
    MIDesignMode = AddCheckItem(MITool, "MIDesignMode", "デザインモード(&D)", false);
    MIDesignMode->setIcon(ControlsIcon(QStringLiteral("design-mode")));
    MIRunMode = AddCheckItem(MITool, "MIRunMode", "実行モード(&R)", true);
    MIRunMode->setIcon(ControlsIcon(QStringLiteral("run-mode")));
    // The whole tool menu starts hidden, its entries as well as its title. The actions still
    // exist, because SetDesignMode sets the check marks of two of them.
    for (QAction *item : MITool->actions())
        item->setVisible(false);
    MITool->menuAction()->setVisible(false);

    MIHelp = MainMenu->addMenu(QStringLiteral("ヘルプ(&H)"));
    MIHelp->setObjectName(QStringLiteral("MIHelp"));
    MITopic = AddItem(MIHelp, "MITopic", "トピックの検索(&H)", {}, "help");
    MIMorlaWeb = AddItem(MIHelp, "MIMorlaWeb", "MORLA-Web ページ(&W)", {}, "web");
    MIHelp->addSeparator();
    MIVersion = AddItem(MIHelp, "MIVersion", "バージョン情報(&A)", {}, "about");

    // The states depend on selection and mode, so they are worked out each time a menu opens. A
    // shortcut opens no menu and therefore meets the states that the last SetMenus call left.
    for (QMenu *top : {MIFile, MIEdit, MIShow, MIHelp})
        connect(top, &QMenu::aboutToShow, this, [this] { SetMenus(); });

    // The pop-up repeats the edit items; SetMenus copies their states over.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { SetMenus(); });
    // Makes a separate action with the look and check state of the original: MICut gives PMCut, as
    // the first two characters of the name are replaced. The check state is copied just this once.
    const auto mirror = [this](QWidget *menu, QAction *item) {
        auto *copy = new QAction(item->icon(), item->text(), menu);
        copy->setObjectName(QStringLiteral("PM") + item->objectName().mid(2));
        copy->setShortcut(item->shortcut());
        copy->setCheckable(item->isCheckable());
        copy->setChecked(item->isChecked());
        menu->addAction(copy);
        // The pair serves two readers: MirrorPopupItems copies states along it, and the handler
        // hook-up below finds the copy of an item through it.
        m_popupMirror.emplace_back(copy, item);
        return copy;
    };
    PMCut = mirror(PopupMenu, MICut);
    PMCopy = mirror(PopupMenu, MICopy);
    PMPaste = mirror(PopupMenu, MIPaste);
    PMDelete = mirror(PopupMenu, MIDelete);
    PMInsert = mirror(PopupMenu, MIInsert);
    PMSelectAll = mirror(PopupMenu, MISelectAll);
    PopupMenu->addSeparator();
    PMSktnCopy = mirror(PopupMenu, MISktnCopy);
    PMSktnPaste = mirror(PopupMenu, MISktnPaste);
    PMSktnSaiban = mirror(PopupMenu, MISktnSaiban);
    PMKyorReCalc = mirror(PopupMenu, MIKyorReCalc);
    PopupMenu->addSeparator();
    PMLsEdit = mirror(PopupMenu, MILsEdit);
    PMMarume = mirror(PopupMenu, MIMarume);
    PMLnkCell = mirror(PopupMenu, MILnkCell);
    // A submenu cannot go through the mirror helper, which makes plain actions. Its menu action is
    // paired by hand instead, so that hiding the input mode submenu in the main menu hides it here
    // too.
    PMEditEntry = PopupMenu->addMenu(MIEditEntry->icon(), MIEditEntry->title());
    PMEditEntry->setObjectName(QStringLiteral("PMEditEntry"));
    m_popupMirror.emplace_back(PMEditEntry->menuAction(), MIEditEntry->menuAction());
    PMEditHead = mirror(PMEditEntry, MIEditHead);
    PMEditData = mirror(PMEditEntry, MIEditData);
    PMEditMemo = mirror(PMEditEntry, MIEditMemo);
    PMEditReset = mirror(PopupMenu, MIEditReset);

    // Handlers: an item and its pop-up copy run the same one.
    const auto both = [this](QAction *item, auto handler) {
        connect(item, &QAction::triggered, this, handler);
        for (const auto &[copy, original] : m_popupMirror)
            if (original == item)
                connect(copy, &QAction::triggered, this, handler);
    };
    both(MISave, [this] { MISaveClick(); });
    both(MIImport, [this] { MIImportClick(); });
    both(MIExport, [this] { MIExportClick(); });
    both(MILoadText, [this] {
        // For this command and the four station and distance commands below, the guard is entered
        // in the connection and the click handler runs only if that succeeds. Most other handlers
        // enter it themselves.
        if (CommandGuard().Enter())
            MILoadTextClick();
    });
    both(MIExcel, [this] { ExportSheet(); });
    both(MIView, [this] { PreviewSheet(); });
    both(MIPrint, [this] { PrintSheet(); });
    both(MIClose, [this] { MICloseClick(); });
    both(MICut, [this] { MICutClick(); });
    both(MICopy, [this] { MICopyClick(); });
    both(MIPaste, [this] { MIPasteClick(); });
    both(MIDelete, [this] { MIDeleteClick(); });
    // Insert is connected item by item because MIInsertClick checks whether the very action that
    // was clicked is visible and enabled.
    connect(MIInsert, &QAction::triggered, this, [this] { MIInsertClick(MIInsert); });
    connect(PMInsert, &QAction::triggered, this, [this] { MIInsertClick(PMInsert); });
    both(MISelectAll, [this] { MISelectAllClick(); });
    both(MISktnCopy, [this] {
        if (CommandGuard().Enter())
            MISktnCopyClick();
    });
    both(MISktnPaste, [this] {
        if (CommandGuard().Enter())
            MISktnPasteClick();
    });
    both(MISktnSaiban, [this] {
        if (CommandGuard().Enter())
            MISktnSaibanClick();
    });
    both(MIKyorReCalc, [this] {
        if (CommandGuard().Enter())
            MIKyorReCalcClick();
    });
    both(MILsEdit, [this] { MILsEditClick(); });
    both(MIMarume, [this] { MIMarumeClick(); });
    both(MILnkCell, [this] { MILnkCellClick(); });
    // One handler serves all six mode items and tells them apart by the action passed in, so each
    // connection captures its own item.
    for (QAction *item : {MIEditHead, MIEditData, MIEditMemo, PMEditHead, PMEditData, PMEditMemo})
        connect(item, &QAction::triggered, this, [this, item] { MIEditDataClick(item); });
    both(MIEditStyle, [this] { MIEditStyleClick(); });
    both(MIEditReset, [this] { MIEditResetClick(); });
    connect(MIToolBar, &QAction::triggered, this, [this] { MIToolBarClick(); });
    connect(MIStatusBar, &QAction::triggered, this, [this] { MIStatusBarClick(); });
    connect(MIColBar, &QAction::triggered, this, [this] { MIColBarClick(); });
    connect(MIRowBar, &QAction::triggered, this, [this] { MIRowBarClick(); });
    connect(MIProperty, &QAction::triggered, this, [this] { MIPropertyClick(); });
    connect(MIConfig, &QAction::triggered, this, [this] { MIConfigClick(); });
    for (QAction *item : {MIDesignMode, MIRunMode})
        connect(item, &QAction::triggered, this, [this, item] { MIDesignModeClick(item); });
    connect(MITopic, &QAction::triggered, this, [this] { MITopicClick(); });
    connect(MIMorlaWeb, &QAction::triggered, this, [this] { MIMorlaWebClick(); });
    connect(MIVersion, &QAction::triggered, this, [this] { MIVersionClick(); });
}

void TFrmDesign::CreateCommandToolBar()
{
    ToolBarMenu = new QToolBar(this);
    ToolBarMenu->setObjectName(QStringLiteral("ToolBarMenu"));
    ToolBarMenu->setIconSize(QSize(20, 20));
    // The buttons get no shortcuts; the keys stay with the menu items. They call the same handlers
    // as the menus, so the guard inside those handlers covers them too.
    TBSave = AddItem(ToolBarMenu, "TBSave", "上書き保存", {}, "file-save");
    ToolBarMenu->addSeparator();
    TBPrint = AddItem(ToolBarMenu, "TBPrint", "印刷", {}, "print");
    TBView = AddItem(ToolBarMenu, "TBView", "印刷プレビュー", {}, "preview");
    TBExcel = AddItem(ToolBarMenu, "TBExcel", "Excel出力", {}, "excel");
    TBKojiProperty = AddItem(ToolBarMenu, "TBKojiProperty", "", {}, "design-conditions");
    // The caption holds a placeholder word that is expanded at run time, so the text is set after
    // the button is made. The button starts hidden and gets no handler here; whoever shows it has
    // to connect it.
    TBKojiProperty->setText(ExpandDesignWord(QStringLiteral("$$条件")));
    TBKojiProperty->setVisible(false);
    ToolBarMenu->addSeparator();
    TBCut = AddItem(ToolBarMenu, "TBCut", "切り取り", {}, "cut");
    TBCopy = AddItem(ToolBarMenu, "TBCopy", "コピー", {}, "copy");
    TBPaste = AddItem(ToolBarMenu, "TBPaste", "貼り付け", {}, "paste");
    TBInsert = AddItem(ToolBarMenu, "TBInsert", "挿入", {}, "insert");
    TBDelete = AddItem(ToolBarMenu, "TBDelete", "削除", {}, "delete");
    TBFind = AddItem(ToolBarMenu, "TBFind", "検索", {}, "find");
    TBFind->setVisible(false);
    ToolBarMenu->addSeparator();
    TBHelp = AddItem(ToolBarMenu, "TBHelp", "ヘルプ", {}, "help");
    // Runs after the captions are final, including the expanded one. Separators are actions as
    // well and just receive an empty tip.
    for (QAction *button : ToolBarMenu->actions())
        button->setToolTip(button->text());
    connect(TBSave, &QAction::triggered, this, [this] { MISaveClick(); });
    connect(TBPrint, &QAction::triggered, this, [this] { PrintSheet(); });
    connect(TBView, &QAction::triggered, this, [this] { PreviewSheet(); });
    connect(TBExcel, &QAction::triggered, this, [this] { ExportSheet(); });
    connect(TBCut, &QAction::triggered, this, [this] { MICutClick(); });
    connect(TBCopy, &QAction::triggered, this, [this] { MICopyClick(); });
    connect(TBPaste, &QAction::triggered, this, [this] { MIPasteClick(); });
    connect(TBInsert, &QAction::triggered, this, [this] { MIInsertClick(TBInsert); });
    connect(TBDelete, &QAction::triggered, this, [this] { MIDeleteClick(); });
    connect(TBHelp, &QAction::triggered, this, [this] { MITopicClick(); });
}

void TFrmDesign::SetMenus()
{
    // Works from a full reset: the six basic edit items are switched on and the optional ones
    // hidden, then the branches below take away or bring back what the mode, the sheet and the
    // selection call for. No result depends on which menu was opened before.
    TDesignGrid *work = WorkGrid();
    TSheet *sheet = work->Sheet();
    // True only when entire rows or columns are selected; a plain cell range does not count, and
    // without a sheet it is false.
    const bool wholeSel = sheet && (work->HasSelectedRows() || work->HasSelectedCols());
    const bool tableForm = sheet && work->AReportMode() == 0;
    QAction *const six[] = {MICut, MICopy, MIPaste, MISelectAll, MIDelete, MIInsert};
    for (QAction *item : six)
        item->setEnabled(true);
    MIEditEntry->menuAction()->setVisible(false);
    MIEditMemo->setVisible(false);
    // Shown only for an embedded form, and hidden again below when such a form is in design mode
    // on a sheet whose report mode is 0.
    MILnkCell->setVisible(FEmbedded);
    if (DesignBook->DesignMode()) {
        if (tableForm) {
            MILnkCell->setVisible(false);
            // Selecting whole rows or columns in design mode switches off all six edit items; with
            // a cell selection they stay on.
            if (wholeSel)
                for (QAction *item : six)
                    item->setEnabled(false);
        }
    } else {
        // In header input, insert and select-all are off whatever is selected, while cut, copy,
        // paste and delete go off only for whole rows or columns. In normal input a whole
        // selection leaves all six on.
        if (MIEditHead->isChecked()) {
            if (wholeSel)
                for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
                    item->setEnabled(false);
            MIInsert->setEnabled(false);
            MISelectAll->setEnabled(false);
        }
        if (tableForm)
            MIEditEntry->menuAction()->setVisible(true);
        MIEditMemo->setVisible(FMemoAvailable);
        for (QAction *item : {MISktnCopy, MISktnPaste, MISktnSaiban, MIKyorReCalc})
            item->setVisible(false);
        // Column numbers start at 1, so 0 stands for a sheet without such a column. With a station
        // column but no distance column, the three station items show and the recalculation stays
        // hidden.
        MISktnCopy->setVisible(FStationCol > 0);
        MISktnPaste->setVisible(FStationCol > 0);
        MISktnSaiban->setVisible(FStationCol > 0);
        MIKyorReCalc->setVisible(FDistanceCol > 0);
        // Copying and pasting stations start switched off here and are switched on further down
        // only for a whole selection. Numbering and recalculation need no selection.
        MISktnCopy->setEnabled(false);
        MISktnPaste->setEnabled(false);
        MISktnSaiban->setEnabled(true);
        MIKyorReCalc->setEnabled(true);
    }
    MIImport->setEnabled(wholeSel);
    // With whole rows selected and no stations copied yet, copy is on and paste is off; paste
    // follows once StationsCopied reports true. Both stay hidden where the code above or
    // SetDesignMode hid them.
    if (wholeSel) {
        MISktnCopy->setEnabled(true);
        MISktnPaste->setEnabled(StationsCopied());
    }
    // Has to come last, since the copies take over whatever state the originals have at this
    // moment.
    MirrorPopupItems();
}

void TFrmDesign::MirrorPopupItems()
{
    // Check marks are left out. The only checkable copies are the three input modes, and
    // SelectInputMode sets those on the item and its copy together.
    for (const auto &[copy, original] : m_popupMirror) {
        copy->setEnabled(original->isEnabled());
        copy->setVisible(original->isVisible());
    }
}

QAction *TFrmDesign::AddPopupMirror(QAction *item)
{
    // For items added after CreateCommandMenus has connected its own; PopupMenu has to exist by
    // then. The copy goes to the end of the pop-up and gets no check mark.
    auto *copy = new QAction(item->icon(), item->text(), PopupMenu);
    copy->setObjectName(QStringLiteral("PM") + item->objectName().mid(2));
    copy->setShortcut(item->shortcut());
    PopupMenu->addAction(copy);
    m_popupMirror.emplace_back(copy, item);
    // The copy triggers the original instead of holding a handler of its own, so whatever is
    // connected to the original, now or later, runs for both.
    connect(copy, &QAction::triggered, item, &QAction::trigger);
    return copy;
}

void TFrmDesign::SetDesignMode(bool value)
{
    // The book changes mode first, because SetMenus at the end asks the book which mode it is in.
    DesignBook->SetDesignMode(value);
    MIDesignMode->setChecked(value);
    MIRunMode->setChecked(!value);
    MIInsert->setVisible(true);
    MIDelete->setVisible(true);
    MIEditHead->setVisible(!value);
    MISelectAll->setVisible(!value);
    N_AfterInsert->setVisible(!value);
    N_BeforeBars->setVisible(value);
    // The two number bar toggles are hidden in either mode; their separator above them is shown in
    // design mode only.
    MIColBar->setVisible(false);
    MIRowBar->setVisible(false);
    PageControl->setTabVisible(0, value);
    PageControl->setTabVisible(1, value);
    const bool tabs = value;
    // Design mode alone is not enough for the property window and the edit tool bar: there must be
    // a sheet, and the grid must not be read-only.
    const bool editable = tabs && WorkGrid()->Sheet() && !WorkGrid()->GetReadOnly();
    N_BeforeProperty->setVisible(tabs);
    MIProperty->setVisible(editable);
    ToolBarEdit->setVisible(editable);
    // A window the user hid stays hidden; the tag tells its hide handler a mode switch hid it.
    if (PanelProperty->property("userTag").toInt() != -1) {
        // The tag is -1 after MIPropertyClick has hidden the window, 1 during this visibility
        // change and 0 otherwise. A property that was never set also reads as 0, so a fresh window
        // follows the mode.
        PanelProperty->setProperty("userTag", 1);
        PanelProperty->setVisible(editable);
        PanelProperty->setProperty("userTag", 0);
    }
    // Comes after the window's own change, since it depends on the result. isVisibleTo is used
    // because isVisible would be false as long as the form itself is not on screen. A dock side of
    // -1 keeps the left panel hidden.
    PnlLeft->setVisible(FDockSide != -1 && PanelProperty->isVisibleTo(PnlLeft) && tabs);
    MIProperty->setChecked(PanelProperty->isVisibleTo(PanelProperty->parentWidget()));
    SetCellBarVisible(value);
    TBInsert->setEnabled(!value);
    TBDelete->setEnabled(!value);
    // In design mode SetMenus does not touch the visibility of these four, so this loop is what
    // hides them. In run mode it shows them all, and SetMenus then hides those whose column the
    // sheet lacks.
    for (QAction *item : {MISktnCopy, MISktnPaste, MISktnSaiban, MIKyorReCalc})
        item->setVisible(!value);
    StatusBar->showMessage(value ? QStringLiteral("デザインモード") : QStringLiteral("実行モード"));
    SetMenus();
}

void TFrmDesign::contextMenuEvent(QContextMenuEvent *event)
{
    // Right clicks the grids and panels leave unhandled arrive here.
    if (!PnlClient->isAncestorOf(childAt(mapFromGlobal(event->globalPos()))) ||
        DesignBook->LnksMode())
        return;
    // Reached only for a point over a child inside PnlClient while the book is not in links mode.
    // popup returns at once, so the chosen command runs later, from the event loop.
    SetMenus();
    PopupMenu->popup(event->globalPos());
}

// ---- file commands

void TFrmDesign::MISaveClick()
{
    // The first step of most commands: if Enter fails, the click is dropped and nothing has
    // changed yet.
    if (!CommandGuard().Enter())
        return;
    SaveCommand();
}

void TFrmDesign::MIImportClick()
{
    if (!CommandGuard().Enter())
        return;
    const auto &make = DesignCommandServices().ImportWizard;
    if (!make) {
        ShowInfo(kNotAvailable.arg(QStringLiteral("外部ファイルの取り込み")));
        return;
    }
    // The wizard only collects lines and a layout; the sheet is changed further down. Any result
    // other than 1, or an empty list of lines, leaves sheet and modified flag as they were.
    std::unique_ptr<IImportWizard> wizard = make();
    wizard->Setup(FLsData, WorkGrid());
    if (wizard->Execute(this) != 1)
        return;
    const QStringList lines = wizard->GetImportLines();
    if (lines.isEmpty())
        return;
    {
        TBusyScope busy(this);
        const int layout = wizard->GetLayout();
        // Lines are written one at a time, which takes long for a large file: the window shows
        // how far.
        std::unique_ptr<TFrmProgress> progress;
        // Stays empty for a small import. ApplyImportLines tests it before each call, so it then
        // costs nothing and no window opens.
        std::function<void()> step;
        if (lines.size() >= kImportProgressLines) {
            progress = std::make_unique<TFrmProgress>(this);
            progress->LblComment()->setText(QStringLiteral("外部ファイルを取り込んでいます。"));
            // The list size is a 64-bit number while the window takes an int, so it is capped
            // before the cast to keep it from turning negative.
            progress->SetMax(int(std::min<qsizetype>(lines.size(), INT_MAX)));
            progress->ShowProgress(this);
            // The counter lives inside the lambda. The window is held by reference, so it must be
            // declared before the step and outlive it.
            step = [&progress, done = 0]() mutable {
                progress->SetPosition(++done);
                // Painting at every line would slow the import down. With 200 lines the window is
                // painted at 64, 128 and 192; repaint draws at once, without waiting for the event
                // loop, which does not run during the loop.
                if (done % 64 == 0)
                    progress->repaint();
            };
        }
        // Clearing the row formulas and setting them again have to stay around the writing of the
        // lines, with the recalculation of rows and cells in between.
        ClearRowFormulas();
        ApplyImportLines(lines, layout, step);
        // The inserted rows push later ones down, so row lists collected before the import would
        // point at the wrong rows. They are emptied before anything uses them again.
        WorkGrid()->GetSelectedRows()->Clear();
        WorkGrid()->GetCopiedRows()->Clear();
        RecalcRows();
        RecalcCells();
        SetRowFormulas();
        DesignBook->Recalculate();
        DesignBook->UpdateGrids(7);
        RepaintGrids();
        UpdateChangedRows(0);
    }
    SetModified(true);
}

void TFrmDesign::ApplyImportLines(const QStringList &lines, int layout,
                                  const std::function<void()> &step)
{
    TDesignGrid *grid = WorkGrid();
    TSheet *sheet = grid->Sheet();
    if (!sheet || lines.isEmpty())
        return;
    // In layouts 1 and 2 two lines make one sheet row: the even-indexed line is its first half and
    // the next one its second. In any other layout each line is a row.
    const bool twoLines = layout == 1 || layout == 2;
    // Starts at the cursor but no higher than the first data row, so a cursor in the heading does
    // not push the heading down.
    int row = std::max(grid->Row(), sheet->FirstDataRow());
    // An odd count is rounded up: five lines in a two-line layout need (5 + 1) / 2 = 3 rows, the
    // last filled from one line. In a one-line layout they need five.
    const int rowsNeeded = twoLines ? int((lines.size() + 1) / 2) : int(lines.size());
    // One insertion for them all: rows put in one at a time cost with the sheet's size each.
    sheet->InsertRow(row, false, rowsNeeded);
    DesignBook->Recalculate();
    // Placed after the recalculation for the new rows. From here to the end of the method the
    // calculation is paused while cells are written; the caller recalculates afterwards.
    TCalcPause calcOff(*sheet);
    int stationCol = 0, distanceCol = 0;
    FindStationColumns(sheet, stationCol, distanceCol);
    bool subtotal = false;
    TCSVList fields;
    for (int j = 0; j < lines.size(); ++j) {
        if (step)
            step();
        fields.SetCSVText(lines[j]);
        const bool even = j % 2 == 0;
        // The flag belongs to a row, not to a line. In a two-line layout it is cleared only at the
        // first line, so a mark found there still holds when the second line completes the row.
        if (!twoLines || even)
            subtotal = false;
        for (int k = 0; k < fields.size(); ++k) {
            // Fields count from 0 and columns from 1, so the first field goes to column 1. Fields
            // beyond the last column are dropped.
            const int col = k + 1;
            if (col > sheet->GetColCount())
                break;
            TSelectionMethod *cell = grid->GetCellMethod(col, row);
            const uint8_t dataType = cell->GetCellByte(2);
            const uint8_t memoInput = cell->GetCellByte(6);
            QString field = fields[k];
            // Such a cell gathers text instead of replacing it. If it was empty, has data type 1
            // or 2 and no formula, the lines "AB" and "CD" leave "ABCD" in it.
            if (memoInput == 255 && twoLines)
                field = cell->GetCellStr(2) + field;
            if (cell->GetCellByte(7) == 0 && row == sheet->FirstDataRow() && j <= 1)
                field.clear();
            bool toValue = true;
            if (dataType != 1 && dataType != 2) {
                if (layout == 1)
                    toValue = (dataType == 3 || dataType == 4) ? !even : even;
                else if (layout == 2)
                    toValue = !even;
            }
            // A cell with a formula keeps it; the field meant for it is dropped, whichever string
            // it was headed for.
            const bool hasFormula = cell->GetCellBool(10);
            if (toValue && !hasFormula)
                cell->SetCellStr(2, field);
            else if (!toValue && !hasFormula && memoInput != 255)
                cell->SetCellStr(3, field);
        }
        if (!fields.isEmpty() && RemoveChars(fields[0], QStringLiteral(" 　")) == u"小計")
            subtotal = true;
        // The first line of a pair waits for its partner. With five lines, index 4 has none, as 5
        // < 5 is false, so it completes its row alone.
        if (twoLines && even && j + 1 < lines.size())
            continue;
        // The row is complete.
        if (stationCol > 0 && distanceCol > 0) {
            // Needs both columns. A distance that came with the import is kept; only an empty one
            // beside a filled station is worked out, and it stays empty if CalcStationDistance
            // returns anything but 0.
            TSelectionMethod *station = grid->GetCellMethod(stationCol, row);
            const bool stationFilled = !station->GetCellStr(2).trimmed().isEmpty();
            if (stationFilled && grid->GetCellMethod(distanceCol, row)->GetCellStr(2).isEmpty()) {
                QString distance;
                if (CalcStationDistance(stationCol, distanceCol, row, GlobalSettings.BasicSktnKyori,
                                        distance) == 0)
                    grid->GetCellMethod(distanceCol, row)->SetCellStr(2, distance);
            }
        }
        // Done once the fields of the row have been written, and before the row number moves on.
        if (subtotal)
            SetupRow(row, true);
        ++row;
    }
}

void TFrmDesign::MIExportClick()
{
    if (!CommandGuard().Enter())
        return;
    const auto &make = DesignCommandServices().ExportWizard;
    if (!make) {
        ShowInfo(kNotAvailable.arg(QStringLiteral("外部ファイルの書き出し")));
        return;
    }
    // The wizard is given the grid and does the writing itself. Its result is not looked at, and
    // the sheet is not marked as modified.
    std::unique_ptr<IExportWizard> wizard = make();
    wizard->Setup(WorkGrid());
    wizard->Execute(this);
}

void TFrmDesign::RunOutput(const std::function<bool(IXlsCtrl &)> &ask,
                           const std::function<void(IXlsCtrl &)> &job)
{
    // The common frame of preview, print and Excel output. It makes the output control, lets the
    // command ask its questions, disables the form, runs the job and undoes all of this on the way
    // out. Without a print-out object it does nothing.
    if (!FPrintOut)
        return;
    std::unique_ptr<IXlsCtrl> ctrl;
    // Runs on each way out once declared, including a cancelled dialog and an exception. It must
    // stand after ctrl, so that it runs before ctrl is destroyed.
    const auto release = qScopeGuard([this, &ctrl] {
        if (ctrl)
            ctrl->CloseProgress();
        setEnabled(true);
        // FXlsCtrl is a plain pointer obtained from the control, so it is cleared before the
        // control goes. The form is enabled before the grid is given the focus, because a disabled
        // widget cannot take it.
        FXlsCtrl = nullptr;
        ctrl.reset();
        if (isVisible())
            DesignBook->RefocusGrid();
    });
    try {
        ctrl = FPrintOut->CreateXlsCtrl(this);
        // Set before Setup, which receives it. The foot grid is passed along only while it is
        // shown; otherwise Setup gets a null pointer.
        FXlsCtrl = ctrl->Ctrl();
        FPrintOut->Setup(FLsData, FXlsCtrl, WorkGrid(), FootShown() ? FootGrid() : nullptr);
        // The dialogs come first: a disabled editor would disable the windows it owns.
        if (ask && !ask(*ctrl))
            return;
        TBusyScope busy(this);
        setEnabled(false);
        job(*ctrl);
        const QString valueCells = ctrl->ValueCellsMessage();
        if (!valueCells.isEmpty())
            ShowWarning(valueCells);
    } catch (const EZQError &e) {
        // What the program's error handler would show; the editor is usable again.
        ShowError(e.Message());
    }
}

bool WriteOutputBook(IXlsCtrl &ctrl, IPrintOut &printOut, int backEnd, const QString &bookName,
                     const TExportEntry &entry, bool closeAfterCreate)
{
    // A negative result means that no book exists, so there is nothing to close and the caller
    // decides what to tell the user.
    if (ctrl.CreateBook(backEnd, bookName) < 0)
        return false;
    try {
        // Handles waiting events, such as painting, before the long part. The calls in these
        // commands come from RunOutput, which has disabled the form by then.
        QApplication::processEvents();
        // Preview and print close the book right after creating it, before the entry is added and
        // written; the Excel output leaves it open for WriteBooks.
        if (closeAfterCreate)
            ctrl.CloseBook(backEnd, bookName, true);
        ctrl.AddEntry(entry);
        printOut.WriteBooks(backEnd);
    } catch (...) {
        // From here on the book exists, so any exception closes it first and is then passed on.
        // RunOutput shows the message if it is an EZQError.
        ctrl.CloseBook(backEnd, bookName, false);
        throw;
    }
    return true;
}

TExportEntry TFrmDesign::OutputEntry(const QString &bookName) const
{
    // The entry holds the address of FLsData, not a copy, so it must not outlive the form, and
    // FLsData must stay unchanged until the output is written.
    return {GetNodeData(), FLsData.LsTyp, FLsData.LsNo,
            &FLsData,      bookName,      MakeSheetName(GetSheetName(FLsData)),
            FLsData.LsNam};
}

QString TFrmDesign::OutputBookName() const
{
    return PrintBookName(FLsData.LsNam);
}

void TFrmDesign::PreviewSheet()
{
    if (!CommandGuard().Enter())
        return;
    // A preview asks nothing, hence the null first argument. The name is fetched once and used
    // both to create the book and in the entry, so the two agree. ShowOutput runs only if the book
    // could be created.
    RunOutput(nullptr, [this](IXlsCtrl &ctrl) {
        const QString book = OutputBookName();
        ctrl.SetProgressSteps(0, 2);
        if (WriteOutputBook(ctrl, *FPrintOut, bbPrint, book, OutputEntry(book), true))
            FPrintOut->ShowOutput(3, TPrnStartInfo());
    });
}

void TFrmDesign::PrintSheet()
{
    if (!CommandGuard().Enter())
        return;
    // Filled by the print dialog in the first step and read by ShowOutput in the second. Holding
    // it by reference works because RunOutput has finished both before it returns.
    TPrnStartInfo start;
    RunOutput([this, &start](IXlsCtrl &) { return FPrintOut->ExecutePrintDialog(2, start); },
              [this, &start](IXlsCtrl &ctrl) {
                  const QString book = OutputBookName();
                  ctrl.ShowProgress(this);
                  ctrl.SetProgressSteps(0, 2);
                  if (WriteOutputBook(ctrl, *FPrintOut, bbPrint, book, OutputEntry(book), true))
                      FPrintOut->ShowOutput(1, start);
              });
}

void TFrmDesign::ExportSheet()
{
    if (!CommandGuard().Enter())
        return;
    // Stays empty when the dialog is cancelled. RunOutput then skips the job, which is why the job
    // can use the target without testing it.
    std::optional<TExcelTarget> target;
    RunOutput(
        [this, &target](IXlsCtrl &ctrl) {
            target = ctrl.ExecuteExportDialog(OutputBookName());
            return target.has_value();
        },
        [this, &target](IXlsCtrl &ctrl) {
            ctrl.ShowProgress(this);
            ctrl.SetProgressSteps(0, 1);
            // The print-out saves the book as it closes it; a book that cannot be created
            // is told.
            if (!WriteOutputBook(ctrl, *FPrintOut, target->BackEnd, target->FileName,
                                 OutputEntry(target->FileName), false))
                throw EZQError(
                    QStringLiteral("ブック %1 を作成できません。").arg(target->FileName));
        });
}

void TFrmDesign::MICloseClick()
{
    // close sends a close event, so a close handler can still refuse. This command does not enter
    // the guard itself.
    close();
}

// ---- edit commands

void TFrmDesign::MICutClick()
{
    if (!CommandGuard().Enter())
        return;
    // The sheet counts as modified only if the book reports that something was cut; the property
    // page is refreshed either way.
    if (DesignBook->CutToClipboard())
        SetModified(true);
    ShowPageProperty();
    QApplication::processEvents();
}

void TFrmDesign::MICopyClick()
{
    if (!CommandGuard().Enter())
        return;
    DesignBook->CopyToClipboard();
    QApplication::processEvents();
}

void TFrmDesign::MIPasteClick()
{
    if (!CommandGuard().Enter())
        return;
    if (DesignBook->PasteFromClipboard())
        SetModified(true);
    ShowPageProperty();
    // Pasting can change the current cell without moving the selection, so the selection handler
    // is called directly to bring what depends on it up to date.
    DesignBookSelectionChange(ActiveGrid());
    QApplication::processEvents();
}

void TFrmDesign::MISelectAllClick()
{
    if (!CommandGuard().Enter())
        return;
    DesignBook->SelectAll();
    QApplication::processEvents();
}

void TFrmDesign::MIDeleteClick()
{
    if (!CommandGuard().Enter())
        return;
    // Delete is the shortcut of this menu item, so the key arrives here even while the user types
    // in a text field. The focus decides whether cells are deleted or the key is handed on.
    QWidget *focus = QApplication::focusWidget();
    const bool onGrid = focus && (DesignBook->isAncestorOf(focus) &&
                                  (focus == WorkGrid() || WorkGrid()->isAncestorOf(focus) ||
                                   focus == FootGrid() || FootGrid()->isAncestorOf(focus)));
    // Even with the focus on a grid, an open cell editor takes precedence: Delete then removes a
    // character, not the selected cells.
    if (!onGrid || WorkGrid()->EditorMode()) {
        // The key belongs to the control being edited.
        QWidget *target = focus ? focus : focusWidget();
        if (target) {
            // sendEvent hands the key straight to the widget, past the shortcut handling, so it
            // does not trigger this menu item again. It returns after delivery, which is why the
            // event can live on the stack.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(target, &key);
        }
    } else if (DesignBook->DeleteSelected(QStringLiteral("行"))) {
        SetModified(true);
        RepaintGrids();
    }
    ShowPageProperty();
    QApplication::processEvents();
}

void TFrmDesign::MIInsertClick(QAction *sender)
{
    if (!CommandGuard().Enter())
        return;
    // Unlike delete, insert needs the focus in the work grid; the foot grid does not count. It
    // also does nothing for a hidden or disabled sender, such as the tool bar button, which
    // SetDesignMode disables in design mode.
    QWidget *focus = QApplication::focusWidget();
    const bool workActive = focus && (focus == WorkGrid() || WorkGrid()->isAncestorOf(focus));
    if (!sender || !sender->isVisible() || !sender->isEnabled() || !workActive)
        return;
    DesignBook->InsertSelected();
    SetModified(true);
    ShowPageProperty();
    QApplication::processEvents();
}

// ---- input and design modes

void TFrmDesign::MIEditDataClick(QAction *sender)
{
    if (!CommandGuard().Enter())
        return;
    // The guard is entered here and not in SelectInputMode, since MIDesignModeClick calls that
    // method with the guard already entered.
    SelectInputMode(sender);
}

void TFrmDesign::SelectInputMode(QAction *item)
{
    // Any item that is neither header nor memo input means normal input. The loops below set all
    // six check marks, so clicking a mode that is already checked, which unchecks it, puts its
    // mark back.
    const bool head = item == MIEditHead || item == PMEditHead;
    const bool memo = item == MIEditMemo || item == PMEditMemo;
    for (QAction *a : {MIEditHead, PMEditHead})
        a->setChecked(head);
    for (QAction *a : {MIEditMemo, PMEditMemo})
        a->setChecked(memo);
    for (QAction *a : {MIEditData, PMEditData})
        a->setChecked(!head && !memo);
    DesignBook->SetInputMode(head, memo);
    ArrangeHead();
    TDesignGrid *grid = WorkGrid();
    if (!grid->Sheet())
        return;
    int col = grid->Col(), row = grid->Row();
    // If the grid supplies a sheet head, the cursor stored there is used; otherwise the grid's
    // current position stands.
    if (const TSheetHead *sheetHead = grid->GetSheetHead()) {
        col = sheetHead->CursorCol;
        row = sheetHead->CursorRow;
    }
    DesignBook->UpdateGrids(7);
    if (DesignBook->isVisible() && DesignBook->isEnabled()) {
        if (grid->isVisible())
            grid->setFocus();
        // A position beyond the last column or inside the fixed ones moves to the first free
        // column. With 2 fixed columns out of 10, columns 2 and 11 both become 3, while 10 stays.
        // Rows work the same way.
        if (col > grid->GetColCount() || col <= grid->GetFixedCols())
            col = grid->GetFixedCols() + 1;
        if (row > grid->GetRowCount() || row <= grid->GetFixedRows())
            row = grid->GetFixedRows() + 1;
        grid->GotoCell(col, row);
    }
    DesignBook->UpdateGrids(7);
    RepaintGrids();
    // SetMenus reads the check mark of header input, so it has to follow the loops that set it.
    SetMenus();
}

void TFrmDesign::MIDesignModeClick(QAction *sender)
{
    if (!CommandGuard().Enter())
        return;
    // The clicked item names the mode, and SetDesignMode sets both check marks, so clicking the
    // current mode again leaves it on. Input then returns to normal before the grids are updated.
    SetDesignMode(sender == MIDesignMode);
    SelectInputMode(MIEditData);
    DesignBook->ResetDesignRows();
    DesignBook->UpdateGrids(7);
    // The cell grid is filled only in design mode: show the current cell at once.
    DesignBookSelectionChange(ActiveGrid());
}

void TFrmDesign::MIEditResetClick()
{
    if (!CommandGuard().Enter())
        return;
    TSheet *sheet = WorkGrid()->Sheet();
    if (!sheet)
        return;
    {
        TCalcPause calcOff(*sheet);
        // The input mode is remembered, since the base layout is restored with header and memo
        // input both switched off.
        const bool head = sheet->HeaderInput != 0, memo = sheet->MemoMode != 0;
        DesignBook->SetInputMode(false, false);
        // Declared after the pause, so it runs first: the input mode is back before the
        // calculation resumes, even if restoring the layout fails. The layout update below then
        // sees the old mode again.
        const auto restore =
            qScopeGuard([this, head, memo] { DesignBook->SetInputMode(head, memo); });
        RestoreBaseLayout();
    }
    WorkGrid()->UpdateLayout(0);
    RepaintGrids();
    SetModified(true);
}

// ---- apply to the same form

void TFrmDesign::MIEditStyleClick()
{
    // Other stored sheets will be rewritten, so the question comes first, with No as the default
    // answer.
    if (AskYesNo(QStringLiteral("同じ様式の全ての計算表にヘッダ設定を適用しますか？"),
                 MsgAnswer::No) != MsgAnswer::Yes)
        return;
    TDbZQ *db = DesignCommandServices().Database;
    if (!db) {
        ShowInfo(kNotAvailable.arg(QStringLiteral("同じ様式への適用")));
        return;
    }
    try {
        TDbTblTool tool(db);
        // The tool is tied to the current work before any table is opened, so the loop runs over
        // the sheets of that work.
        tool.SetWorkNo(db->WorkId());
        ApplyStyleToSameForm(tool);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

int TFrmDesign::ApplyStyleToSameForm(TDbTblTool &tool)
{
    // This sheet's layout is written out once and then copied into each matching stored sheet, so
    // they all receive the same blocks.
    TXMLTag layout;
    layout.ForceRoot();
    WriteLayoutDiff(layout);
    const QString code = SheetKindCode(FLsData.LsTyp);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    // All rows change or none: a failure part way leaves the stored sheets as they were.
    TMyTransaction transaction(*sheets->Database());
    int rewritten = 0;
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        // Sheets are matched by the code of their kind and not by the type number. This sheet's
        // own stored row has the same code and is rewritten along with the others.
        if (sheets->GetString(slwSUMLISTKUBN) != code)
            continue;
        // Works on a copy of the stored settings, so everything outside the five blocks is kept. A
        // sheet without stored settings starts from an empty root.
        TXMLTag settings;
        if (const TXMLTag *stored = sheets->GetXML(slwSUMLISTSANSIKI))
            settings.CopyFrom(*stored);
        TXMLNode *root = settings.ForceRoot();
        for (const char *block : kStyleBlocks) {
            const QString name = QLatin1String(block);
            // The old block goes first, whether or not there is a new one. A block that this
            // sheet's layout lacks therefore disappears from the target as well, instead of
            // leaving its former settings behind.
            settings.DeleteNode(root, {name});
            if (const TXMLNode *source = layout.FindNode(layout.FindRoot(), {name}))
                settings.CopyNode(root, source);
        }
        sheets->Edit();
        sheets->SetXML(slwSUMLISTSANSIKI, &settings);
        sheets->Post();
        ++rewritten;
    }
    // Reached only after the whole loop; an exception before this point leaves the changes
    // uncommitted. The count returned covers the rewritten rows only.
    transaction.Commit();
    return rewritten;
}

// ---- sheet settings and rounding

void TFrmDesign::MILsEditClick()
{
    if (!CommandGuard().Enter())
        return;
    const auto &make = DesignCommandServices().SheetSettings;
    if (!make) {
        ShowInfo(kNotAvailable.arg(QStringLiteral("計算書の設定")));
        return;
    }
    // Without a sheet both flags are false. They are read before input goes to normal for the time
    // of the dialog, and the guard below puts them back however the command ends.
    TSheet *sheet = WorkGrid()->Sheet();
    const bool head = sheet && sheet->HeaderInput, memo = sheet && sheet->MemoMode;
    DesignBook->SetInputMode(false, false);
    const auto restore = qScopeGuard([this, head, memo] {
        DesignBook->SetInputMode(head, memo);
        RepaintGrids();
    });
    std::unique_ptr<ISheetSettingsDialog> dialog = make();
    // The dialog edits a copy, so that a cancelled one changes nothing.
    TLsObj edited = FLsData;
    // Both the original and the copy are passed; only the copy is taken over afterwards. The cast
    // is unchecked, so in an embedded form FHostRow must really point to a TCalcItem.
    dialog->Setup(FTree, FNode, GetNodeData(), &FLsData, edited,
                  FEmbedded ? static_cast<calcsheets::TCalcItem *>(FHostRow) : nullptr, 4);
    if (dialog->ShowModal(this) != 1)
        return;
    FLsData = edited;
    SetModified(true);
}

void TFrmDesign::MIMarumeClick()
{
    if (!CommandGuard().Enter())
        return;
    // Repaints on each way out, a cancelled dialog included.
    const auto repaint = qScopeGuard([this] { RepaintGrids(); });
    if (!EditRounding(FLsData, FMarume))
        return;
    // The new rounding must be in the sheet before it is recalculated, or the results would still
    // follow the old one. MarumeApplied is called between the two steps.
    ApplyMarume(WorkGrid()->Sheet(), FMarume);
    MarumeApplied();
    DesignBook->Recalculate();
    SetModified(true);
}

bool TFrmDesign::EditRounding(const TLsObj &sheet, TMarume &marume)
{
    const auto &make = DesignCommandServices().MarumeDialog;
    if (!make) {
        ShowInfo(kNotAvailable.arg(QStringLiteral("丸め設定")));
        return false;
    }
    std::unique_ptr<IMarumeDialog> dialog = make();
    // The dialog edits a copy, so the caller's rounding changes only when the result is 1.
    // FMarumeChanged belongs to the form and is only ever set here, not cleared.
    TMarume edited = marume;
    dialog->Setup(FTree, sheet, edited, WorkGrid()->GetDesignMode());
    if (dialog->ShowModal(this) != 1)
        return false;
    marume = edited;
    if (dialog->RuleChanged())
        FMarumeChanged = true;
    return true;
}

void TFrmDesign::ApplyMarume(TSheet *sheet, const TMarume &marume)
{
    // Without a sheet there is nothing to apply, so callers can pass the grid's sheet without
    // testing it.
    if (sheet)
        ApplyMarumeItems(*sheet->GetMarumeList(), marume);
}

// ---- cell links

void TFrmDesign::MILnkCellClick()
{
    ShowLinkList();
}

// ---- view

namespace {

// A view toggle: under the guard the view follows the item's new check mark; a dropped click
// puts the check mark back.
void ToggleView(QAction *item, bool shown, const std::function<void(bool)> &show)
{
    // The item has already flipped its check mark when this runs. If a visible bar is clicked and
    // the guard refuses, the mark is off while the bar still shows, so it is set back to what the
    // caller measured.
    if (!CommandGuard().Enter()) {
        item->setChecked(shown);
        return;
    }
    show(item->isChecked());
}

} // namespace

void TFrmDesign::MIToolBarClick()
{
    // Visibility is asked relative to the form, so the answer is about the bar itself even while
    // the form is not on screen.
    ToggleView(MIToolBar, CoolBar->isVisibleTo(this), [this](bool on) { CoolBar->setVisible(on); });
}

void TFrmDesign::MIStatusBarClick()
{
    ToggleView(MIStatusBar, StatusBar->isVisibleTo(this),
               [this](bool on) { StatusBar->setVisible(on); });
}

void TFrmDesign::MIColBarClick()
{
    ToggleView(MIColBar, DesignBook->ColsNoBarVisible(),
               [this](bool on) { DesignBook->SetColsNoBarVisible(on); });
}

void TFrmDesign::MIRowBarClick()
{
    ToggleView(MIRowBar, DesignBook->RowsNoBarVisible(),
               [this](bool on) { DesignBook->SetRowsNoBarVisible(on); });
}

void TFrmDesign::MIPropertyClick()
{
    ToggleView(MIProperty, PanelProperty->isVisibleTo(PanelProperty->parentWidget()),
               [this](bool on) {
                   // Set before the window changes, because its hide handler reads the tag. The -1
                   // also keeps SetDesignMode from bringing back a window the user has closed.
                   PanelProperty->setProperty("userTag", on ? 0 : -1);
                   PanelProperty->setVisible(on);
                   PnlLeft->setVisible(on && FDockSide != -1);
               });
}

// ---- help

void TFrmDesign::MITopicClick()
{
    if (!CommandGuard().Enter())
        return;
    // The kind comes from FLsObj if there is one, otherwise from the form's own sheet data. It is
    // reduced to its base kind before the code is formed, so variants of a kind share a manual.
    const int32_t kind = FLsObj ? FLsObj->LsTyp : FLsData.LsTyp;
    if (!ShowManual(SheetKindCode(SheetKindBase(kind))))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

void TFrmDesign::MIMorlaWebClick()
{
    if (!CommandGuard().Enter())
        return;
    if (!OpenHelpURL())
        ShowInfo(QStringLiteral("ホームページのアドレスが設定されていません。"));
}

void TFrmDesign::MIVersionClick()
{
    if (!CommandGuard().Enter())
        return;
    // The information is loaded before the window is shown. The window lives on the stack and is
    // gone when the command returns.
    TFrmVersion version(this);
    version.LoadInfo();
    version.Execute(this);
}

} // namespace zq
