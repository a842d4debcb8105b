#pragma once
// The formula calculation-sheet editor: the base sheet form with row pages on which the formulas
// of a sheet's 細別 items are edited, one formula editor per item beside the item tree and the
// quantity panel. Edits are evaluated once the user pauses; errors colour the line and fill the
// status bar. Never opened by itself: the sheet editors descend from it, build the book's pages
// and load the items.
#include "calcsheets/CalNPrint.h"
#include "calcsheets/DrawingCopy.h"
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/HintLists.h"
#include "calcsheets/Recalc.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "calcsheets/ui/VstItem.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QToolBar;
class QToolButton;

namespace zq {
class TFrmLnkXlsLst;
class TPanelRuler;
class TSheet;
} // namespace zq

namespace zq::calcsheets {

class TFrmRPView;
class TObjFrame;
class TFrmOLEView;
class TRichViewZQ;
class TCalNPrintOut;

// The hourglass for the length of a command.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// A group of sheet kinds the formula editor can add: its tool button, drop-down and kinds.
struct TCalcAddGroup
{
    const char *Name; // the button's caption and the sub-menu's
    int Tag;
    std::vector<int> Kinds;
};
const std::vector<TCalcAddGroup> &CalcAddGroups();
// The caption of a kind in the add-sheet menus.
QString CalcAddCaption(int kind);

// A row of an item as it prints; no Row: the empty formula row the print adds.
struct TPrintRow
{
    const TRowItem *Row = nullptr;
    QStringList Lines; // a formula row's display lines
};

// One thing the sheet prints: a formula page's item under the sheet kind's head, or a grid page
// of the sheet (no item), with the sheet header it prints under.
struct TPrintObject
{
    int Kind = 0;
    const TLsObj *Header = nullptr;
    TSbtItem *Item = nullptr;
};

// Page types of the book's pages.
enum TCalcPageType : int {
    ptFront = 1,
    ptCommon = 2,
    ptStatement = 3,
    ptTable = 4,
    ptGeneral = 5,
    ptUnitQuantity = 6,
    ptPriceTable = 7,
};

// The copy-item choice "複写する項目の選択" over Owner, as the standard drawing copy asks for it.
class TCopyWizUChooser : public ICopyItemChooser
{
public:
    explicit TCopyWizUChooser(QWidget *owner)
        : m_owner(owner)
    {
    }
    std::optional<TCopyItemChoice> Choose(const TLsObj &sheet,
                                          const std::vector<const TTrObj *> &sources,
                                          const std::vector<const TTrObj *> &destinations) override;

private:
    QWidget *m_owner;
};

class TFrmCalN : public TFrmDesign, protected IRecalcHooks
{
    Q_OBJECT
public:
    explicit TFrmCalN(QWidget *owner = nullptr);
    ~TFrmCalN() override;

    static constexpr int kMinWidth = 720;
    static constexpr int kMinHeight = 450;
    static constexpr int kMinHintWidth = 160;
    static const std::array<int, 6> &Scales(); // 200 .. 75

    // A formula or quantity variable typed and not yet evaluated marks the sheet modified, so
    // that closing right after typing asks before it is lost.
    bool CommitPendingEdits() override;

    TFormulaSheet Sheet;
    TRecalcCycle Cycle;

    // ---- controls
    QWidget *PnlCalcFrame = nullptr;
    QSplitter *SbtSplitter = nullptr;
    QWidget *PnlSbtFrame = nullptr;
    QLabel *LblSbtLbl = nullptr;
    TVstItem *LvlItem = nullptr;
    QWidget *PnlEditFrame = nullptr;
    QWidget *PnlValue = nullptr;
    QLineEdit *EdtVariable = nullptr;
    QLabel *EdtValue = nullptr;
    QLabel *EdtTani = nullptr;
    QLabel *LblEditLbl = nullptr;
    QWidget *PnlEdit = nullptr;
    QWidget *PnlHint = nullptr;
    std::array<QLabel *, 3> StatusPanels{};
    QAction *MIEditRuler = nullptr;
    QAction *MIEditHint = nullptr;
    QTimer RPCalcTimer, RPValueTimer, StatusInfoTimer;
    QWidget *PnlRulerInner = nullptr;
    TPanelRuler *PnlRuler = nullptr;
    TRichViewZQ *ValueView = nullptr;

    // ---- commands of the row pages: menu items, their pop-up twins and tool buttons
    QAction *MIUndo = nullptr, *MIRedo = nullptr, *PMUndo = nullptr, *PMRedo = nullptr;
    QAction *MIPasteFormat = nullptr, *PMPasteFormat = nullptr;
    QAction *MIPgBrkAdd = nullptr, *MILineAdd = nullptr, *MIFigrAdd = nullptr,
            *MIFigrEdit = nullptr, *MIFigrStyle = nullptr, *MIFigrRef = nullptr,
            *MIXlsLnk = nullptr, *MICalcOpen = nullptr, *MICalcStyle = nullptr,
            *MIRowFreeLnk = nullptr, *MIDiffList = nullptr;
    QAction *PMPgBrkAdd = nullptr, *PMLineAdd = nullptr, *PMFigrAdd = nullptr,
            *PMFigrEdit = nullptr, *PMFigrStyle = nullptr, *PMFigrRef = nullptr,
            *PMXlsLnk = nullptr, *PMCalcOpen = nullptr, *PMCalcStyle = nullptr,
            *PMRowFreeLnk = nullptr;
    QMenu *MICalcAdd = nullptr, *PMCalcAdd = nullptr, *MIScale = nullptr, *PMScale = nullptr;
    QAction *MIViewRef = nullptr, *MIViewVari = nullptr, *MIViewVal = nullptr;
    // The row pages' tool bar, shown there instead of the base tool bar.
    QToolBar *ToolBarMenuCalG = nullptr;
    QAction *TGSave = nullptr, *TGPrint = nullptr, *TGView = nullptr, *TGExcel = nullptr,
            *TGUndo = nullptr, *TGCut = nullptr, *TGCopy = nullptr, *TGPaste = nullptr,
            *TGInsert = nullptr, *TGDelete = nullptr, *TGSbtCond = nullptr, *TGFigrEdit = nullptr,
            *TBScale = nullptr, *TBViewOle = nullptr, *TBViewRef = nullptr, *TBViewVari = nullptr,
            *TBViewVal = nullptr, *TGTreeAll = nullptr, *TGTreeSelected = nullptr,
            *TGTreeClose = nullptr, *TGHelp = nullptr;
    // The add-sheet bar: one button per group of CalcAddGroups, each with its drop-down.
    QToolBar *TbrCalcMenu = nullptr;
    std::vector<QToolButton *> CalcAddButtons;

    // Item's state goes to its twin (visibility, enabled state, caption, check, default mark,
    // shortcut) and its enabled state to the button; an invisible item is disabled and a
    // disabled one is no default.
    static void MirrorMenuItem(QAction *item, QAction *twin, QAction *button);
    // Every row command's state to its pop-up twin.
    void MirrorRowCommands();
    // A pop-up twin of Item appended to Menu: it runs Item, and MirrorMenuItem copies its state.
    static QAction *PopupTwin(QMenu *menu, QAction *item);
    // A new item under Parent with the kind as its tag and the kind's picture.
    QAction *AddCalcMenuItem(QMenu *parent, const QString &caption, bool enabled,
                             const std::function<void(QAction *)> &handler, int kind);
    static void EnableDropdownItems(QToolButton *button, bool enabled);

    // ---- command handlers
    void MIUndoClick();
    void MIRedoClick();
    void MICutClick() override;
    void MICopyClick() override;
    void MIPasteClick() override;
    void MIPasteFormatClick();
    void MISelectAllClick() override;
    void MIDeleteClick() override;
    void MIEditDataClick(QAction *sender) override;
    void MIEditResetClick() override;
    void MILsEditClick() override;
    void MILnkCellClick() override;
    void MICalcAddClick(QAction *sender);
    void MIOLEViewClick();
    void MIRPViewClick();
    void RPViewClose();
    // The value view when shown, and the reference view when shown with the item's rows (and
    // its old rows when the option of the sheet kind asks for them).
    void RefreshReferenceView(TSbtItem *item);
    bool ShowsOldRows() const;
    // The reference view and its mirror; none in a batch run.
    TFrmRPView *RPView = nullptr;
    bool RPViewShown = false;
    TRichViewZQ *RefValueView = nullptr;
    // The object view, made on first need; none in a batch run.
    TFrmOLEView *OLEView = nullptr;
    bool OLEViewShown = false;
    TFrmOLEView *EnsureOLEView();
    void MIViewVariClick(QAction *sender);
    void MIDiffListClick();
    // The update difference listing of every item (Lines cleared first), under the progress
    // window.
    void BuildDiffList(QStringList &lines);
    // The items of the common page, in level order; the sheets that have one give them.
    virtual std::vector<TSbtItem *> CommonItems() const { return {}; }
    void SetMenus() override;
    void SetModified(bool value) override;
    // The object of the frame that holds the focus, when a formula editor owns the frame.
    TObjItem *ActiveRowObject() const;
    // The sketch of a unit-price sheet: the figure object of its sketch item; none without
    // one. With Control, only when Control lies in the sketch's frame.
    TObjItem *CurrentRowObject(QWidget *control) const;
    // The editor of the sketch item on Panel (made once), which becomes FigureItem; ReadOnly
    // shows it as the sheet's read-only editors.
    TRichEditZQ *CreateHeaderEditor(TSbtItem *item, QWidget *panel, bool readOnly);
    // The sketch row's frame fills its editor: the figure alone, without caption line or border.
    void SetupSketchFrame(TRichEditZQ *editor, TObjItem *row);
    // 図形の参照 into the sketch: the chosen drawing's figure replaces its content.
    void LoadStandardFigure(TObjItem *row);
    // 図の書式設定 of the sketch's figure.
    void EditFigureFormat(TObjItem *row);
    // 削除 on the sketch: after the question its content and links go; the row stays.
    void DeleteFigure(TObjItem *row);
    bool ValueViewShown() const;
    // The reply to a command whose operation the program does not have yet.
    void NotAvailable(const QString &command);

    // ---- the assist panel: variables, drawings, operators and functions
    QTabWidget *pgeHint = nullptr;
    QTableView *LstVariables = nullptr;
    TTrvItem *LstFigObj = nullptr;
    QTreeWidget *LstOpers = nullptr;
    QTreeWidget *LstFuncs = nullptr;
    TVariableListModel VariableModel;
    QAction *MIPickUpDispOff = nullptr, *MIPickUpDispOn = nullptr, *MITreeCollapse = nullptr;
    QAction *PMPickUpDispOff = nullptr, *PMPickUpDispOn = nullptr, *PMTreeCollapse = nullptr;
    // Rebuild: the variables are copied anew from the engine.
    void FillVariableList(bool rebuild);
    void FillFigureList();
    void FillOperatorList();
    void FillFunctionList();
    void LstVariablesDblClick();
    void LstOpersDblClick();
    void LstFuncsDblClick();
    void LstFigObjDblClick();
    void SelectFigureNode(TObjItem *object);
    void MIPickUpDispOffClick();
    void MIPickUpDispOnClick();
    void MITreeCollapseClick();
    // Each node the tree commands touch; the unit-price sheet expands or collapses its top
    // nodes here.
    virtual void NodeChecked(TVstNode *node, bool shown)
    {
        (void)node;
        (void)shown;
    }
    // The edit control that had the focus last, the assist lists not counted.
    QWidget *LastEdit() const { return m_lastEdit; }

    // ---- row objects
    // 5 (詳細図 A4) when the option BasicSysDefObjType is set, else 6 (参照図).
    int DefaultFigureKind() const;
    // A new object of the editor: its record from the sheet's lists, its frame's events.
    void WireObjectFrame(TRichEditZQ *editor, TObjItem *item, int kind);
    // The frame's colour, caption, file name and, for an embedded sheet, its variable links.
    void UpdateObjectCaption(TRichEditZQ *editor, TObjItem *item, int kind);
    void ObjFrameDblClick(TObjFrame &frame);
    // Enter opens an embedded sheet or edits a drawing; false for any other key.
    bool ObjFrameKeyDown(TObjFrame &frame, int key);
    void ObjFrameUpdate(TObjFrame &frame);
    // The commands act on the current item's editor, at its caret.
    void AddPageBreak();
    void InsertEmptyLine();
    void AddFigure();
    // An empty drawing takes a file through the object dialog (true when it did); a drawing
    // holding an object opens it in the desktop's program; pictures are never opened.
    bool EditFigure(TObjItem *object);
    void AddStandardFigure();
    virtual void EditFigureStyle(TObjItem *object);
    // The figure style dialog on a drawing; the common sheet hides the heading choice and
    // changes the kind only with a current item.
    void EditFigureStyleOf(TObjItem *object, bool commonSheet);
    // A drawing whose object is an Excel book: its cells can give the formulas variables.
    static bool IsExcelDrawing(const TObjItem *object);
    // "Excel リンク" on an Excel drawing's links; OK marks the sheet modified and evaluates it.
    void EditObjectExcelLinks(TObjItem *object);
    // The drawing's book came back from its program: its links read their cells again.
    virtual void EditExcelLinks(TObjItem *object);
    // After a drawing's links were read again; a descendant refreshes its own pages there.
    virtual void AfterRowsBuilt() {}
    // Runs the link list dialog, true on OK; tests script it.
    std::function<bool(TFrmLnkXlsLst &dialog)> LinkListRunner;
    void AddCalcSheet(int kind);
    bool ReconnectFreeForm(TObjItem *object);
    // Modal: the embedded sheet's editor shown, the answer whether it changed; otherwise the
    // sheet only stored again. False when no editor exists for its kind.
    bool OpenCalcSheet(TObjItem *object, bool modal, bool linkMode);
    void CalcSheetSettings(TObjItem *object);
    void LinkCalcVariables(TObjItem *object);
    void DeleteObject(TObjItem *object);
    // The object dialog; tests put a chooser here.
    std::function<QString(QWidget *owner)> ChooseObjectFile;

    // ---- the items and pages
    // Adds an item with its node under Parent (nullptr: top level) and its formula editor.
    TSbtItem *AddItem(TVstNode *parent, const QString &caption);
    // Gives an item of the sheet's list its node and formula editor: in the 細別 tree, or in
    // the common-item view when Common.
    void AttachItem(TSbtItem *item, TVstNode *parent, const QString &caption, bool common);
    // The formula editor of an item that already has its node (a model built the tree); Top:
    // the node is a top-level one.
    void AttachEditor(TSbtItem *item, bool common, bool top);
    // Drops the item's formula editor before the item goes.
    void DetachEditor(TSbtItem *item);
    // Whether the item tree holds the focus (the item commands act there).
    bool ItemTreeFocused() const;
    // The selected items, in tree order.
    std::vector<TSbtItem *> SelectedItems() const;
    // A menu item named Name appended to Menu, with the icon of the shared set.
    static QAction *NewCommand(QMenu *menu, const char *name, const QString &caption,
                               const QString &icon);
    // Edits still waiting for their pause count as made: the quantity variable is entered.
    void TakePendingEdits();
    // The common page's items (the page shows the focused one); hidden.
    TVstItem *LvlCommon = nullptr;
    TRichEditZQ *EditorOf(const TSbtItem *item) const;
    TVstNode *CurrentNode() const;
    TSbtItem *CurrentItem() const;
    TRichEditZQ *ActiveFormulaEditor() const;
    int PageTypeOf(int tab) const;
    int CurrentPageType() const;
    // The tab of the first page of that type; -1 when none.
    int FindPageOfType(int pageType) const;
    bool SelectPageOfType(int pageType);
    // The first page of the sheet kind: common sheets 2, 一般計算書 5, 単位数量計算書 6, 代価表
    // 7 in cost-calculation mode 1 and 6 otherwise.
    static int FirstPageType(qint32 sheetKind, int costMode);
    int CostCalcMode = 0;

    // ---- the head panels of the formula sheets
    QWidget *PnlBlok = nullptr; // in the 種別 row
    QLabel *LblBlokPnl = nullptr;
    QWidget *PnlSybt = nullptr; // in the 細別 row
    QLabel *LblSybtPnl = nullptr;
    QLineEdit *EdtPerAnsr = nullptr; // the quantity row's entry (the base form's EdtSury)
    QLabel *EdtPerSury = nullptr;
    QLabel *EdtPerTani = nullptr;
    QComboBox *CmbPerTani = nullptr;
    QWidget *PnlZenk = nullptr; // 前　回: the previous quantity and unit price
    QLabel *EdtZenkPerSury = nullptr;
    QLabel *PnlZenkDspTanka = nullptr;
    QWidget *PnlTanka = nullptr; // 単　価
    QLabel *PnlDspTanka = nullptr;
    // Set by the unit-price sheet: its unit prices, and the material lock of its sketch item.
    int UnitPriceCount = 0;
    bool FigureMaterialLock = false;
    void ColorHeadPanels() override;
    // Header input: the row page shows its grid with the current item's rows.
    bool IsHeadInput() const;
    // The work sheet the header input of the sheet kind fills: of page type 2, 5 or 6.
    TSheet *HeadGridSheet() const;
    void FillHeadGrid();

    // ---- the statement pages' head
    // The work sheet of the first page of the type; nullptr when none.
    TSheet *PageSheet(int pageType) const;
    // Rounding item 5 of the table page's sheet (四捨五入 at 3 without that page).
    TMarumeItem CyosRounding() const;
    QString FormatCyosUnitQuantity(const QString &text) const;
    // A quantity per unit by the sheet's E1 rounding.
    QString FormatPerQuantity(const QString &text) const;

    // ---- set-up
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    // "%cdefna" and the block line count of the sheet's "%bltpna".
    void ReadBlockSettings();
    int NameStyle = 0;
    int BlockLines = 4;
    // Set by the descendant's load: rows that need recalculation, rows the simulation cannot
    // split, a differing case setting. Shown once the window is.
    bool NeedsRecalc = false;
    bool HasUnsplittable = false;
    bool CaseSettingDiffers = false;
    static QString RecalcWarning();

    // ---- the recalculation cycle
    void ArmRecalcTimer(bool markModified);
    void ArmValueTimer();
    void ArmStatusTimer() { StatusInfoTimer.start(); }
    void RecalcGuarded(bool snapshot, bool fullFirst);
    void CompileItems(bool onlyNode, TSbtItem *item);
    void MarkErrorLine(TSbtItem &item);
    bool SelectErrorToken(TSbtItem &item);
    void NormalizeQuantityVariable();
    void ShowItemView(TSbtItem *item);
    int Recalculations() const { return m_recalculations; }

    // ---- printing
    // Formula rows print as typed (the "(算式出力)" commands), without old lines.
    bool FormulaTextMode = false;
    // Formula rows print from column 1 over the name and formula columns.
    bool WidePrint = false;
    QAction *MIOrgView = nullptr, *MIOrgPrint = nullptr, *MIOrgExcel = nullptr;
    // Writes the sheet as its print book into Book for the export entry.
    void WritePrintBook(TXlsBook &book, TAXType &entry, TZQXlsCtrl *ctrl);
    TCalNPrintSetup PrintSetup(const TXlsBook &book) const;
    // What the sheet prints, in order: the top-level 細別 items; a descendant puts its grid
    // pages and its common page before them.
    virtual std::vector<TPrintObject> PrintObjects();
    // A grid page of the sheet written into Book for Entry; false when nothing was written.
    virtual bool WriteGridPage(const TPrintObject &object, TXlsBook &book, TAXType &entry,
                               TZQXlsCtrl &ctrl)
    {
        (void)object;
        (void)book;
        (void)entry;
        (void)ctrl;
        return false;
    }
    // What heads the pages of a unit-price sheet: its 細別's name and 規格, and the item that
    // holds the sheet's quantity per unit and its unit (nil: none is printed).
    struct TUnitPriceHead
    {
        QString Name;
        QString Kika;
        const TSbtItem *PerUnitItem = nullptr;
    };
    virtual TUnitPriceHead UnitPriceHead() const;
    // The page head of a unit-price sheet's item: the item's parent when it has one, else the
    // sheet's 細別; never the item's own 規格 or quantity.
    void FillUnitPriceHead(TPrnItem &p, const TSbtItem &item) const;
    // FullWidth: the formula rows print from column 1 over the name column.
    TPrnItem PrintItem(const TCalNPrintSetup &setup, TSbtItem &item, bool fullWidth,
                       std::vector<const TRowItem *> &rows) const;
    // The printed items of the objects that print an item; Rows receives the row of each line.
    std::vector<TPrnItem> PrintItems(const TCalNPrintSetup &setup,
                                     const std::vector<TPrintObject> &objects,
                                     std::vector<const TRowItem *> &rows) const;
    // An entry of the job for a page of the sheet printed under Header on a sheet of its own.
    static TAXType &AddEntryCopy(TZQXlsCtrl &ctrl, const TAXType &entry, const TLsObj &header,
                                 const QString &sheetName);
    // An item's rows as they print: the rows kept and an empty formula row the sheet kind adds,
    // each formula row with its display lines at the formula column's Width.
    std::vector<TPrintRow> PreparePrintRows(const TSbtItem &item, int width) const;
    QStringList PrintLines(const TRowItem &row, int width) const;
    // The item's old lines that differ, placed among Lines.
    void AddOldLines(const TSbtItem &item, const std::vector<TPrintRow> &printed,
                     std::vector<TPrnLine> &lines, bool fullWidth) const;
    // An embedded sheet written into Book by its own editor, its first sheet named SheetName.
    void PrintEmbeddedSheet(TCalcItem &calc, TXlsBook &book, const TAXType &entry, TZQXlsCtrl &ctrl,
                            const QString &sheetName);
    // Embedded sheets the last job could not print (named to the user at its end).
    QStringList UnprintedSheets;
    // A 代価表 printed in the 単位数量計算書 style names that kind wherever its name shows.
    bool PrintsUnitStyle() const;
    QString PrintedName(const QString &name) const;

    // ---- layout rules
    bool SbtSplitterCanResize(int width) const;
    bool HintSplitterCanResize(int width) const;
    void SbtSplitterMoved();
    // Checks the scale's menu items, zooms the current editor and keeps it as the option.
    void SetEditorScale(int scale);
    int EditorScale() const { return m_scale; }
    // The scale button: from the checked scale to the next larger, from 200 to 75.
    void TBScaleClick();
    void MIErrFocusClick();
    void MIEditRulerClick();
    void MIEditHintClick();
    void MILoadTextClick() override;
    // The lines of the file at the editor's selection; false (with a message naming the file)
    // when it is not text or cannot be read.
    bool LoadTextFile(TRichEditZQ &editor, const QString &fileName);

    // ---- copying items from the standard drawing collection
    // The unit-price sheet's sketch item (kind-1 row), set by that sheet; none elsewhere.
    TSbtItem *FigureItem = nullptr;
    // The chosen materials of Drawing (its rows valid at MasterDate) onto the chosen items,
    // their editors filled again and the current item shown; true when items were copied (the
    // caller then marks the sheet, compiles and recalculates).
    bool CopyStandardDrawingItems(TDbTblTool &tool, const QString &masterDate,
                                  const TTanRefChoice &drawing, ICopyItemChooser &chooser);
    // The same at the design's master date with the copy-item choice of CopyChooser (the
    // program's own when empty); Run wraps the copy when given.
    bool CopyStandardDrawing(TDbZQ &db, const TTanRefChoice &drawing,
                             const std::function<void(const std::function<void()> &)> &run = {});
    // The copy-item choice; the program's own unless tests put theirs here.
    std::function<std::unique_ptr<ICopyItemChooser>(QWidget *owner)> CopyChooser;
    void ReadKomkTree(TVstNode *node);
    void ApplyKomkTree(TVstNode *node);
    void FillPerQuantityTree(TVstNode *node);

    // ---- virtual operations of the descendants
    virtual void UpdateStatus() {}
    virtual void ShowPage(int pageType) { (void)pageType; }
    virtual void ShowNodeRows(TSbtItem *item) { (void)item; }
    // The 調書 pages of a sheet with statements, after every recalculation of all items.
    virtual void RefreshCyosHead() {}
    // The 調書 basis edit selects its whole text when it gets the focus.
    void EdtCyosTaniSuryEnter();
    virtual void BeforeRowsBuilt(TSbtItem *item) { (void)item; }
    virtual void RowFocused(TSbtItem *item) { (void)item; }
    void SetTitle() override;
    void ArrangeHead() override;
    void LvlItemChange(TVstNode *node);

    // Reads the pane widths kept by the last close, each applied only when its rule accepts it.
    void ReadLayout();
    void WriteLayout();

protected:
    QString OutputBookName() const override;
    TExportEntry OutputEntry(const QString &bookName) const override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void CalcNode(TSbtItem &item) override;
    void StoreEmbeddedSheet(TCalcItem &calc) override;

    // The page types of the book's pages, in tab order; the descendant fills it.
    std::vector<int> PageTypes;

private:
    void CreateRowPage();
    void CreateHeadPanels();
    void CreateCommands();
    void CreateRowToolBars();
    void BuildCalcAddMenus();
    void FocusChanged(QWidget *old, QWidget *now);
    bool EditorKey(TRichEditZQ &editor, QKeyEvent *event);
    // The editor's undo or redo and, when a step was taken, the item evaluated again.
    bool UndoStep(TRichEditZQ &editor, bool redo);
    // A base input-mode command, then the current page shown again.
    void ShowPageAfter(const std::function<void()> &inherited);
    void RebuildValueView(TSbtItem *item);
    void ShowRuler();
    // The caret's column from 1 in half-width places, as the ruler counts them.
    static int CaretColumn(const QTextCursor &cursor);
    void FirstShow();
    void RPCalcTimerTimer();
    void RPValueTimerTimer();
    void ShowErrorStatus();
    void ShowInsertStatus();
    void ShowCaretStatus();
    void ShowValue(TSbtItem &item);
    void ArrangeStatusPanels();
    void TabChangedAfter();
    QString LayoutKey() const;

    std::map<const TSbtItem *, TRichEditZQ *> m_editors;
    QList<QAction *> m_scaleActions;
    int m_scale = 100;
    int m_shownTab = -1;
    TSbtItem *m_valueItem = nullptr; // the item EdtVariable shows
    int m_recalculations = 0;
    bool m_firstShow = true;
    bool m_destroying = false;
    bool m_undoing = false; // an undo or redo of the editor: its change is no edit
    QWidget *m_lastFocus = nullptr;
    QWidget *m_prevFocus = nullptr;
    bool m_warned = false;
    std::unique_ptr<TCalNPrintOut> m_printOut;
    void CreatePrintCommands();
    void CreateHintPages();
    void CreateObjectCommands();
    void WireFrameEvents(TRichEditZQ *editor, TObjItem *item);
    void ObjectContentChanged(TObjItem *item);
    void ObjectFilesDropped(TObjItem *item);
    // Reads the drawing's links from its book; false when the book cannot be read.
    bool ReadDrawingLinks(TObjItem &item);
    bool m_readingLinks = false;
    // The object placed at the editor's caret, then the rows evaluated; false when it could not
    // be placed.
    bool PlaceNewObject(TRichEditZQ &editor, TObjItem &object);
    void RowsChanged(TRichEditZQ &editor, bool snapshot);
    void CreateTreeCommands();
    // The text replaces the current item's editor selection when that editor had the focus.
    bool InsertHint(const QString &text);
    void VisitItemNodes(const std::function<void(TVstNode &, TSbtItem &)> &visit);
    QWidget *m_lastEdit = nullptr;
    // The compared items: the common page's, then the 細別 tree level by level.
    std::vector<TSbtItem *> DiffItems(std::vector<bool> &common) const;
};

} // namespace zq::calcsheets
