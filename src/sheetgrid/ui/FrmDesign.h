#pragma once
// The base form of every grid editor: its workbook panel with work and foot grids, the head
// area, the cell bar and the property window; its life from set-up to the close query, and the
// virtual operations the editors override.
#include "database/RowBuffers.h"
#include "formula/Marume.h"
#include "formula/RPCore.h"
#include "foundation/TreeRecords.h"
#include "foundation/ui/FormEx.h"
#include "sheetgrid/CellProperty.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/PageProperty.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignOutput.h"

#include <QImage>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace zq {

enum TEnterCursor : uint8_t;
class TDbTblTool;
class TSheet;
class TDesignGrid;
class TFrmLnkCell;
struct TRecSktnEdit;
enum TColorState : uint8_t;
class TDesignSpred;
class TPanelEx;
class TPropGrid;
class TVstNode;
class TVstTree;
class TVstView;

// One item of the page or cell property grid: the grid row it shows on (255 hides it).
struct TPropObj
{
    uint8_t Row = 0;
    QString Caption;
    QString Category;
};

// A sunken panel showing a value, as the head rows of the sheet forms have them.
QLabel *ValuePanel(QWidget *parent, const char *name);
// A raised panel captioning a head row or a value.
QLabel *CaptionPanel(const QString &text, QWidget *parent);

// Where a dragged property window lands at X of a form Width wide: 0 left, 1 right, -1 floating.
int PropertyDockSide(int x, int formWidth);

class TFrmDesign : public TFormEx
{
    Q_OBJECT
public:
    static constexpr int kPropItems = 29;

    explicit TFrmDesign(QWidget *owner = nullptr);
    ~TFrmDesign() override;

    // ---- virtual operations, in the order the editors know them
    virtual void ArrangeHead();
    virtual void SetDesignMode(bool value);
    virtual void SetModified(bool value);
    virtual void EnterLinkMode();
    virtual void LeaveLinkMode();
    virtual void ApplyColors(TDesignSpred *book);
    virtual void ColorHeadPanels();
    virtual void SetTitle() {}
    virtual void SetupRow(int row, bool subtotal)
    {
        (void)row;
        (void)subtotal;
    }
    virtual void RecalcRows() {}
    virtual void RecalcCells() {}
    virtual void SetRowFormulas() {}
    virtual void ClearRowFormulas() {}
    virtual void UpdateChangedRows(int flag) { (void)flag; }
    virtual void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                       void *hostRow, void *callerData, void *xlsCtrl);
    virtual void LoadData();
    virtual void SaveData();
    // Writes the sheet into Book for the export entry Entry through the print-out.
    virtual void OutputSheet(TXlsBook &book, TAXType &entry);

    // ---- the property grids and the edit tool bar
    virtual void ShowPageProperty();
    // Fills the cell grid for a cell, a whole column (Row < 1) or a whole row (Col < 1).
    virtual void ShowCellProperty(TDesignGrid *grid, int col, int row);
    void PagePropertyValueChanging(int index, bool &update, QString &value);
    void PagePropertyValueChange(int index, const QString &after, const QString &before);
    void CellPropertyValueChanging(int index, bool &update, QString &value);
    // Sender nil: called by the tool bar.
    void CellPropertyValueChange(TPropGrid *sender, int index, const QString &after,
                                 const QString &before);
    void CellPropertyNeedColor(TPropGrid *sender, int index, QString &value);
    void CellPropertyNeedValue(TPropGrid *sender, int index, const QString &value);
    void ToolButtonClick(QAction *button);
    void FontNameListChange();
    void FontSizeListChange();
    // Opens the colour dialog of a colour button's drop-down.
    void PopupColorPopup(QAction *button);
    void PaintColorButton(QAction *button);
    // The grid row at which a cell item shows (-1 hidden), and the item a grid row shows.
    int CellGridRow(int item) const;
    int CellItemAt(int gridRow) const;
    int PageItemAt(int gridRow) const;
    void SetPageItem(int index, uint8_t row) { FPageItems.at(size_t(index)).Row = row; }
    void SetCellItem(int index, uint8_t row) { FCellItems.at(size_t(index)).Row = row; }
    uint8_t GetPageItem(int index) const { return FPageItems.at(size_t(index)).Row; }
    // Only these page and cell items show, each on the grid row of its place in the list.
    void ShowPropertyItems(std::initializer_list<int> pageItems,
                           std::initializer_list<int> cellItems);
    // Each page and cell item on the grid row PageRow and CellRow give it (255 hides it).
    void SetPropertyRows(uint8_t (*pageRow)(int), uint8_t (*cellRow)(int));

    // ---- other operations
    int ShowModalOver(QWidget *owner);
    int ShowOver(QWidget *owner);
    bool CheckBeforeSave();
    // The tree record of the node the editor works on; nil without a tree.
    TTrObj *GetNodeData() const;
    static bool IsInputKind(uint8_t kind) { return zq::IsInputKind(kind); }
    bool DeleteInEditor();
    void SetCellBarVisible(bool value);
    // Fills Target with the root of Tree and, below it, the picked-up nodes and Node; nodes at
    // Node's level or deeper only on Node's own branch. Expanded states are kept.
    static void CopyTreeTo(TVstTree *tree, TVstTree *target, TVstNode *node);
    void RefreshControls(QWidget *control);
    // The sheet is modified: the Save command is visible and enabled.
    bool IsModified() const;
    // Runs the Save command: what is still being typed is entered, then the pre-save check,
    // then SaveData under the busy cursor.
    bool SaveCommand();
    // Enters what is typed into a cell or the cell bar and not entered yet, as leaving it
    // would; true when a cell took a text. Editors with edits of their own waiting for a
    // pause count those as made too.
    virtual bool CommitPendingEdits();
    // The cell-link list dialog is open: tabs stay and the editor cannot close.
    bool LinkListInUse() const;
    void SetLinkListDialog(QWidget *dialog) { FLnkLst = dialog; }

    // A book just built into the grids: tabs, first sheet, both grids on the sheet kind, the entry
    // behaviour, repainted.
    void ShowBuiltBook(int lsTyp, bool selectAll, TEnterCursor enterCursor);

    // ---- layout blocks of the work-file XML
    void StoreBaseLayout();
    void RestoreBaseLayout();
    void ReadLayout(const TXMLTag &xml);
    void WriteLayoutDiff(TXMLTag &xml);
    void WriteSheetData(TXMLTag &xml, bool withData);
    void OutputBatchExcel(bool runActive, int runKind);
    void UpdatePrintPages(bool runActive, int runKind, TXMLTag &xml);

    TDesignGrid *WorkGrid() const;
    TDesignGrid *FootGrid() const;

    // ---- components
    TDesignSpred *DesignBook = nullptr;
    QMenuBar *MainMenu = nullptr;
    QMenu *PopupMenu = nullptr;
    QWidget *CoolBar = nullptr; // holds both tool bars
    QToolBar *ToolBarMenu = nullptr;
    // Menus, pop-up items and tool buttons of the commands.
    QMenu *MIFile = nullptr, *MIEdit = nullptr, *MIShow = nullptr, *MITool = nullptr,
          *MIHelp = nullptr, *MIEditEntry = nullptr, *PMEditEntry = nullptr;
    QAction *MISave = nullptr, *MIImport = nullptr, *MIExport = nullptr, *MILoadText = nullptr,
            *MIExcel = nullptr, *MIView = nullptr, *MIPrint = nullptr, *MIClose = nullptr;
    QAction *MICut = nullptr, *MICopy = nullptr, *MIPaste = nullptr, *MIDelete = nullptr,
            *MIInsert = nullptr, *MISelectAll = nullptr, *MISktnCopy = nullptr,
            *MISktnPaste = nullptr, *MISktnSaiban = nullptr, *MIKyorReCalc = nullptr,
            *MILsEdit = nullptr, *MIMarume = nullptr, *MILnkCell = nullptr, *MIEditHead = nullptr,
            *MIEditData = nullptr, *MIEditMemo = nullptr, *MIEditStyle = nullptr,
            *MIEditReset = nullptr;
    QAction *MIToolBar = nullptr, *MIStatusBar = nullptr, *MIColBar = nullptr, *MIRowBar = nullptr,
            *MIProperty = nullptr, *MIConfig = nullptr, *MIDesignMode = nullptr,
            *MIRunMode = nullptr, *MITopic = nullptr, *MIMorlaWeb = nullptr, *MIVersion = nullptr;
    // The separators that follow the modes: below insert, above the number bars, above the
    // property window item.
    QAction *N_AfterInsert = nullptr, *N_BeforeBars = nullptr, *N_BeforeProperty = nullptr;
    QAction *PMCut = nullptr, *PMCopy = nullptr, *PMPaste = nullptr, *PMDelete = nullptr,
            *PMInsert = nullptr, *PMSelectAll = nullptr, *PMSktnCopy = nullptr,
            *PMSktnPaste = nullptr, *PMSktnSaiban = nullptr, *PMKyorReCalc = nullptr,
            *PMLsEdit = nullptr, *PMMarume = nullptr, *PMLnkCell = nullptr, *PMEditHead = nullptr,
            *PMEditData = nullptr, *PMEditMemo = nullptr, *PMEditReset = nullptr;
    QAction *TBSave = nullptr, *TBPrint = nullptr, *TBView = nullptr, *TBExcel = nullptr,
            *TBKojiProperty = nullptr, *TBCut = nullptr, *TBCopy = nullptr, *TBPaste = nullptr,
            *TBInsert = nullptr, *TBDelete = nullptr, *TBFind = nullptr, *TBHelp = nullptr;
    QToolBar *ToolBarEdit = nullptr;
    QComboBox *FontNameList = nullptr;
    QComboBox *FontSizeList = nullptr;
    QAction *TBLeft = nullptr;
    QAction *TBCenter = nullptr;
    QAction *TBRight = nullptr;
    QAction *TBSelCenter = nullptr;
    QAction *TBBold = nullptr;
    QAction *TBItalic = nullptr;
    QAction *TBUnderLine = nullptr;
    QAction *TBBackColor = nullptr; // its data: the palette index it applies
    QAction *TBFontColor = nullptr;
    // The drop-down halves of the colour buttons; their "tag" property keeps the palette index
    // of the colour the cell grid shows.
    QToolButton *PopupBackColor = nullptr;
    QToolButton *PopupFontColor = nullptr;
    QSplitter *PnlClient = nullptr;
    QWidget *PnlLeft = nullptr;
    TPanelEx *PanelProperty = nullptr;
    QTabWidget *PageControl = nullptr;
    TPropGrid *PageProperty = nullptr;
    TPropGrid *CellProperty = nullptr;
    QWidget *PnlRight = nullptr;
    QWidget *PnlHead = nullptr;
    QWidget *PnlHeadLeft = nullptr;
    QWidget *PnlHeadRight = nullptr;
    QWidget *PnlCBar = nullptr;
    QLineEdit *EdtCellNo = nullptr;
    QLineEdit *EdtCaption = nullptr;
    QComboBox *CmbTani = nullptr;
    QLabel *LblTani = nullptr;
    QLabel *LblTaniTani = nullptr;
    // The head rows below the unit row, hidden in the base form: descendants show them and
    // arrange the head again (ArrangeHead makes room for the rows shown).
    QWidget *PnlHeadCyos = nullptr; // 調書数量: quantity, per quantity of unit, 当り
    QLineEdit *EdtCyosSury = nullptr;
    QLineEdit *EdtCyosTaniSury = nullptr;
    QComboBox *CmbCyosTani = nullptr;
    QLabel *LblCyosTani = nullptr;
    QLabel *LblCyosTaniTani = nullptr;
    QWidget *PnlSktn = nullptr; // 測　点
    QLineEdit *EdtSktn = nullptr;
    QWidget *PnlHeadSury = nullptr; // the quantity
    QLineEdit *EdtSury = nullptr;
    QStatusBar *StatusBar = nullptr;
    // The head rows by head item, and their value panels.
    std::array<QWidget *, 14> HeadRows{};
    std::array<QLabel *, 14> HeadValues{};

    // ---- state
    bool FFirstShow = true;
    int FDockSide = 0;
    bool FMemoAvailable = false;
    int FDragKeyColWidth = 0;
    std::array<TPropObj, kPropItems> FPageItems;
    std::array<TPropObj, kPropItems> FCellItems;
    int FStationCol = 0;
    int FDistanceCol = 0;
    bool FLinkReadOnly = false;
    bool FLinkModeAtShow = false;
    uint16_t FLinkRangeSelect = 0;
    IPrintOut *FPrintOut = nullptr; // made by the editors
    TZQXlsCtrl *FXlsCtrl = nullptr; // the running output job's

    QPointer<QWidget> FOwnerForm;
    int FPageCount = 0;
    int FSheetCount = 0;
    TVstView *FTree = nullptr;
    TVstNode *FNode = nullptr;
    TLsObj *FLsObj = nullptr;
    TLsObj FLsData;
    void *FHostItems = nullptr;
    void *FHostRow = nullptr;
    void *FCallerData = nullptr;
    TMarume FMarume;
    std::unique_ptr<TMemTRW> FMemTRW;
    std::unique_ptr<TMemSLW> FMemSLW;
    std::unique_ptr<TMemCLW> FMemCLW;
    std::unique_ptr<TMemTLW> FMemTLW;
    std::unique_ptr<TRPItems> FVarItems1;
    std::unique_ptr<TRPItems> FVarItems2;
    bool FMarumeChanged = false;
    bool FMarumeSaved = false;
    bool FEscPressed = false;
    // The modified state before the text being typed marked the sheet modified; -1 while no
    // typing did. Escape puts it back.
    int FModifiedBeforeTyping = -1;
    bool FSaved = false;
    bool FRecalcA = false;
    bool FRecalcB = false;
    bool FEmbedded = false;
    bool FSplitWarning = false;
    bool FCaseWarning = false;
    bool FSplitConfirmed = false;
    bool FCaseConfirmed = false;
    bool FTreeChanged = false;
    bool FCostFlag1 = false;
    bool FCostFlag2 = false;

    // ---- commands of the menus, pop-up menu and tool bar; a guarded one does nothing while
    // the command guard is held, else holds it until the program is idle again
    virtual void SetMenus();
    // A pop-up copy of an editor's own menu item, at the end of the pop-up: it runs the item and
    // SetMenus gives it the item's states.
    QAction *AddPopupMirror(QAction *item);
    // Copies the states of the menu items to their pop-up copies (the end of SetMenus, again
    // after an editor changed states).
    void MirrorPopupItems();
    virtual void MISaveClick();
    virtual void MIImportClick();
    // Writes import Lines of Layout (0 one line a row; 1, 2 two lines a row) into rows
    // inserted at the work grid's cursor row; Step, when given, hears of every row inserted and
    // every line written.
    void ApplyImportLines(const QStringList &lines, int layout,
                          const std::function<void()> &step = {});
    // From this many lines on the import runs under the progress window.
    static constexpr int kImportProgressLines = 500;
    virtual void MIExportClick();
    virtual void MILoadTextClick() {}
    void PreviewSheet();
    void PrintSheet();
    void ExportSheet();
    virtual void MICutClick();
    virtual void MICopyClick();
    virtual void MIPasteClick();
    virtual void MISelectAllClick();
    virtual void MIDeleteClick();
    virtual void MIInsertClick(QAction *sender);
    // Header, normal or memo input by the item clicked (menu or pop-up).
    virtual void MIEditDataClick(QAction *sender);
    // Switches the input mode without the guard: check marks, book, cursor.
    void SelectInputMode(QAction *item);
    virtual void MIDesignModeClick(QAction *sender);
    virtual void MIEditResetClick();
    virtual void MIEditStyleClick();
    // Replaces the layout blocks of every sheet of this kind in the work's sheet list by this
    // sheet's layout difference; the number of rows rewritten.
    int ApplyStyleToSameForm(TDbTblTool &tool);
    virtual void MILsEditClick();
    virtual void MIMarumeClick();
    // The rounding dialog on Marume, the roundings of Sheet: true on OK, Marume then edited.
    bool EditRounding(const TLsObj &sheet, TMarume &marume);
    // After the rounding dialog's OK, once the rounding is applied to the sheet.
    virtual void MarumeApplied() {}
    // Rounding items 0-6 of Sheet from the targets of Marume.
    static void ApplyMarume(TSheet *sheet, const TMarume &marume);
    virtual void MILnkCellClick();
    virtual void MIToolBarClick();
    virtual void MIStatusBarClick();
    virtual void MIColBarClick();
    virtual void MIRowBarClick();
    virtual void MIPropertyClick();
    virtual void MITopicClick();
    virtual void MIMorlaWebClick();
    virtual void MIVersionClick();
    virtual void MIConfigClick() {}
    virtual void MICloseClick();

    // ---- handlers
    void FormCloseQuery(bool &canClose);
    void FormClose();
    void FormShow();
    void DesignBookSelectionChange(TDesignGrid *grid, bool fromMouseUp = false);
    void DesignBookKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DesignBookMouseUp();
    bool DesignBookTabChange();
    void DesignBookTabChangeAfter();
    virtual void DesignBookSetEditText(TDesignGrid *grid, int col, int row);
    // The text as the user entered it, before the cell's own reading (a numeric cell keeps no
    // text that reads as no number).
    QString FEnteredText;
    // The foot grid shows, so the foot sheet belongs to the layout.
    bool FootShown() const;
    void EdtCaptionChange();
    void EdtCaptionExit();
    void CmbTaniChange();
    // Docks the property window: 0 left, 1 right, -1 floating.
    void DockProperty(int side);
    void PanelPropertyHide();

    // ---- station and distance columns, and the cell-link dialogs
    // 0 and the distance of row ARow from the row above, or -1 and " ".
    int CalcStationDistance(int stationCol, int distanceCol, int aRow, int interval,
                            QString &distance) const;
    // Completes station texts while they are typed: into a station cell of a grid, or into a
    // descendant's own station edit box.
    void FilterStationKey(QWidget *control, QChar &key);
    void DesignBookGridKeyPress(TDesignGrid *grid, QChar &key);
    void DesignBookSetColor(TDesignGrid *grid, int col, int row, QColor &color, TColorState state);
    void MISktnCopyClick();
    virtual void MISktnPasteClick();
    virtual void MISktnSaibanClick();
    void MIKyorReCalcClick();
    void NumberStations(const TRecSktnEdit &rec);
    // Stations were copied, so station paste has something to paste.
    static bool StationsCopied();
    // Shows the cell-link list dialog; showing it enters cell-link mode, closing it leaves it.
    void ShowLinkList();
    TFrmLnkCell *FLnkCell = nullptr;

protected:
    // For sheets whose rows the program makes: no insert or select-all item in either mode.
    void HideInsertItems();
    // The start of a sheet's set-up, under the hourglass its caller holds: the book in the sheet
    // colours and emptied.
    void ClearBookInColors();
    // The sheet's book name and export entry for print and Excel output.
    virtual QString OutputBookName() const;
    virtual TExportEntry OutputEntry(const QString &bookName) const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void reject() override;

private:
    void CreateMenus();
    void CreateEditBar();
    void WirePropertyGrids();
    // Applies a cell item's value to the active grid's selection and refills the cell grid.
    void ApplyCellValue(int item, const QString &value, int tag);
    // Runs Apply; a value the memory cannot take is reported instead of ending the program.
    bool GuardedApply(const std::function<void()> &apply);
    void RepaintGrids();
    // The palette index a colour button or its pop-up keeps.
    int ColorTag(QAction *button) const;
    // Runs the colour dialog for a colour item; true when a colour was chosen.
    bool RunColorDialog(int item, int preselect, const QPoint &at, int &chosen);
    std::array<QImage, 2> FButtonImages;
    int m_propertyUpdating = 0;
    TPageProperty::TValues m_pageValues;
    TCellProperty::TValues m_cellValues;
    int m_cellCol = 0;
    void CreateCommandMenus();
    void CreateCommandToolBar();
    // Pop-up item, menu item: the pop-up mirrors the menu's states.
    std::vector<std::pair<QAction *, QAction *>> m_popupMirror;
    // Runs the print, preview or Excel output: Ask shows the command's dialog (false cancels),
    // then Job runs with the editor disabled and the busy cursor.
    void RunOutput(const std::function<bool(IXlsCtrl &)> &ask,
                   const std::function<void(IXlsCtrl &)> &job);
    void CreateHead();
    void CreateExtraHeadRows(QVBoxLayout *rightLayout, int captionWidth);
    void CreateCellBar();
    void CreatePropertyWindow();
    TSheetLayoutBlocks LayoutBlocks() const;
    // The active grid: the one with the focus, else the work grid.
    TDesignGrid *ActiveGrid() const;
    void ApplyInputMode();
    // The caller's record is still where the editor found it.
    bool CallerRecordExists() const;

    QPointer<QWidget> FLnkLst;
    // The cell the cell bar shows (the top-left cell of a merged area) and its grid.
    QPointer<TDesignGrid> m_captionGrid;
    std::pair<int, int> m_captionCell{0, 0};
    QWidget *m_taniGap = nullptr;
    bool m_closeAnswered = false;
    bool m_tabChanging = false;
};

} // namespace zq
