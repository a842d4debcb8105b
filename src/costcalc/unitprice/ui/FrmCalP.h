#pragma once
// The unit-price sheet editor (単位数量計算書 881, 代価表 897): the formula sheet form on the
// sheet's model with its two pages 算式 and 単価表, the quantity header of the item's parent or
// of the sheet, the 細別 tree painted by code class, overhead class and missing prices, the
// unit-price table of the focused item's parent, and the state of every command.
#include "calcsheets/ui/FrmCalN.h"
#include "costcalc/unitprice/CalPClipboard.h"
#include "costcalc/unitprice/CalPCommandState.h"
#include "costcalc/unitprice/CalPItemCommands.h"
#include "costcalc/unitprice/CalPItemLook.h"
#include "costcalc/unitprice/CalPPackage.h"
#include "costcalc/unitprice/CalPPrice.h"
#include "costcalc/unitprice/CalPPriceTable.h"
#include "costcalc/unitprice/CalPServices.h"
#include "costcalc/unitprice/CalPSheet.h"
#include "costcalc/unitprice/SekPaKbn.h"
#include "costcalc/unitprice/ui/CalPItemDialogs.h"
#include "costcalc/unitprice/ui/FrmCalPL4.h"
#include "database/MasterLookups.h"
#include "database/TreeMaster.h"
#include "formula/RPCore.h"
#include "formula/rules/ProjectCosts.h"
#include "tablesheets/references/ZryRef.h"

#include <QTimer>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QSplitter;

namespace zq {
class TDbZQ;
class TSheetEditorFactory;
class TVstDisp;
} // namespace zq

namespace zq::unitprice {

class TCalPProductivity;

class TFrmCalP : public calcsheets::TFrmCalN
{
    Q_OBJECT
public:
    // Db gives the work tables of the design being edited; the cost calculation mode and the
    // installation's switches are read at set-up.
    explicit TFrmCalP(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalP() override;

    TCalPSheet Model{Sheet, Cycle, *LvlItem};
    // The 代価表's prices: every amount and total of the items (the program's cost rounding).
    TCalPPrice Price{Model, ProgramRounding()};
    std::unique_ptr<TCalPPackage> Package;
    static TCalPRounding ProgramRounding();

    // ---- the item commands (FrmCalPItems.cpp)
    TCalPClipboard Clipboard{Model, Price};
    TCalPItemCommands Commands{Model, Price};
    // The services other commands share: adding, the node reload.
    TCalPServices Services{Model, Price, Clipboard};
    // The rows as the productivity module and the level-4 answers make and remove them.
    TCalPFormRows Rows{*this};
    // The dialogs the item commands open (the real windows when empty; tests put theirs).
    TCalPItemDialogs Dialogs;
    // The productivity module on the focused composite after an add (interactive or not):
    // true when it was applied.
    std::function<bool(bool interactive)> ApplyModule;
    // The last unit-price search and material selection, for the next search dialog.
    TFTankaSearch TankaSearch;
    TZryRefFindItem TankaSelect;
    void MIZryAddMstClick();
    void MIZryAddUsrClick();
    void MIZryEditClick();
    void MITreeSelectClick();
    void MIVolExistClick(int value);
    void MISansikiChkClick(int value);
    void MIRenFlagClick(int value);
    void MITSMRefClick();
    void MICutClick() override;
    void MICopyClick() override;
    void MIPasteClick() override;
    void MIDeleteClick() override;
    void MICopyUnderClick();
    void CascadeSansikiChk(TVstNode *node, int value);
    void CascadeSekRenkei(TVstNode *node, int value);
    // A new item's node (with its formula editor) as the model places it.
    TVstNode *InsertItem(TVstNode *node, bool asChild, bool after);
    void DeleteItemNode(TVstNode *node);
    // Removes every cut mark and empties the clipboard.
    void ClearCutMarks();
    // Drag and drop in the 細別 tree: whether a drop is taken there, and the drop itself.
    bool CanDropItems(TVstNode *target, TDropMode mode, bool copy);
    void DropItems(TVstNode *target, TDropMode mode, bool copy);

    // The main window's tree and the sheet's node there; set before the set-up.
    void SetTree(TVstDisp *tree, TVstNode *node);
    TVstDisp *TreeDisp = nullptr;
    // Sets the editor up on Sheet (loading it).
    void SetupSheet(TLsObj *sheet);
    // Before set-up: the cost mode, the edition and the support switch, else read from the
    // program's settings.
    int DruvoMode = 0;
    bool TrackWork = false;
    bool SekSupMode = true;

    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    bool IsPriceSheet() const;
    bool BatchRun() const;
    TCalPSheetFacts Facts() const;

    // ---- the item commands this editor adds (menu items, their pop-up twins)
    QAction *MICopyUnder = nullptr, *MIZryAddMst = nullptr, *MIZryAddUsr = nullptr,
            *MIZryEdit = nullptr, *MITreeSelect = nullptr, *MIVolExistOn = nullptr,
            *MIVolExistOff = nullptr, *MISansikiChkTrue = nullptr, *MISansikiChkFalse = nullptr,
            *MIRenFlagTrue = nullptr, *MIRenFlagFalse = nullptr, *MITSMRef = nullptr,
            *MIInsL4MODULE = nullptr, *MIEdtL4MODULE = nullptr, *MIInsBugakika = nullptr,
            *MIInsL6MODULE = nullptr, *MISekPaJkn = nullptr, *MISekPaKbn = nullptr,
            *MIDspSPKonkyo = nullptr;
    QMenu *MIVolExist = nullptr, *MISansikiChk = nullptr, *MIRenFlag = nullptr;
    void UpdateStatus() override;
    // The facts of the command state as the window stands.
    TCalPCommandFacts CommandFacts() const;

    // ---- the pages
    void SetColumnLayout(int pageType);
    void ShowPage(int pageType) override;
    void NodeChecked(TVstNode *node, bool shown) override;
    void AfterRowsBuilt() override;
    void RowFocused(TSbtItem *item) override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    void MITopicClick() override;
    TCalPColumns Columns;

    // ---- the quantity header
    void ShowNodeRows(TSbtItem *item) override;
    // The printed pages' head: the node row's name and 規格, the header item's quantity.
    TUnitPriceHead UnitPriceHead() const override;
    // The item whose quantity the header shows: the focused item's parent, or the header item.
    TSbtItem *QuantityItem() const { return m_quantityItem; }
    QTimer PerAnsrTimer;
    void CommitPerAnsr();
    void ShowItemQuantity();
    void CmbPerTaniChange();
    // Copies of the engine's variable tokens after the last full recalculation.
    TRPItems Tokens;

    // ---- the 細別 tree
    void UpdateNodeImage(TVstNode *node, bool forceRepaint);
    void RecalcAllNodes(TVstNode *node);
    void RecalcSubtree(TVstNode *node);
    void CascadeSelection(TVstNode *node, quint8 value);
    // The items of the selected nodes in tree order; the first selected when none.
    std::vector<TSbtItem *> SelectedItems() const;
    TSbtItem *FirstSelectedItem() const;

    // ---- the unit-price table page
    void ShowPriceTable(bool force);
    void FocusItemOfRow();
    void FocusRowOfItem();
    int FindRowOfItem(const TVstNode *node) const;
    bool ApplyTableEdit(int col, int row);
    // The row records of the table, one per grid row from the first data row on.
    const std::vector<TCalPPriceRow> &TableRows() const { return m_table.Rows; }
    const TCalPPriceTable &Table() const { return m_table; }
    TSheet *PriceSheet() const { return PageSheet(calcsheets::ptPriceTable); }
    void SetStartItem(int listNo);

    // ---- the cost-condition commands
    void MISekPaJknClick();
    void MISekPaKbnClick();
    void MIDspSPKonkyoClick();
    void MIInsBugakikaClick();
    // The calculation classes of the breakdown under Parent (the top items without one) set up
    // and stored without the dialog, after an item was added or items moved.
    void StoreSekPaKbn(TVstNode *parent);
    // The price hint of a grid cell of the table page; empty where none shows.
    QString PriceHint(int col, int row) const;
    QLabel *HintWindow = nullptr;

    // ---- the 細別 conditions and the productivity module (FrmCalPL4.cpp)
    // Mode 0 細別条件入力, 1 規格変更 on the sheet's level-4 node; true after OK.
    bool InsertL4Module(int mode);
    void MIInsL4MODULEClick();
    void MIEdtL4MODULEClick();
    // Whether the sheet was opened on a node of the design's tree; else says so.
    bool HasL4Node() const;
    // With CheckOnly whether the module can run on the focused item; else runs it, true when
    // it changed the item of a 代価表.
    bool ApplyProductivityModule(bool checkOnly);
    bool ProductivityModuleApplies() const;
    void MIInsL6MODULEClick();
    // 代価表: the 細別 panel beside the book on both pages.
    QSplitter *BookSplitter = nullptr;
    void DesignBookMouseMove(const QPoint &gridPos);

    // ---- the sketch panel (略図) under the book, for a sheet kind without layout variant
    QWidget *PnlFigrCtnr = nullptr, *PnlFigrBvl = nullptr, *PnlFigrInner = nullptr,
            *PnlFigr = nullptr, *PnlFigrLbl = nullptr;
    QLabel *LblFigrLbl = nullptr;
    QWidget *FigSplitter = nullptr; // the bar above the panel; dragging it sets the height
    // Whether the splitter may give the panel Height.
    bool FigSplitterCanResize(int height) const;
    void LoadFigurePanelHeight();
    void SaveFigurePanelHeight();
    // The layout value's name: the screen size and the form's placement name.
    QString FigurePanelValueName() const;
    int FigurePanelHeight() const;
    void SetFigurePanelHeight(int height);

protected:
    void CalcNode(TSbtItem &item) override;
    void ResolveRowFormula(TSbtItem &item) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateSketchPanel();
    // The load's layout, roundings and pick-up display, once the pages are built.
    void ReadStoredLayout();
    // Before the model stores the sheet: the batch Excel page count, the layout difference and
    // the print pages in the sheet's document, the sheet's roundings.
    void PrepareStore();
    // After it: the node's pick-up mark when the store changed the selection.
    void MarkPickUp();
    // Job with the 算式 page current in both grids; the page shown before comes back.
    void OnFormulaPage(const std::function<void()> &job);
    // The header item's editor on the panel with the sketch row filling it.
    void ShowSketch();
    void CreateItemCommands();
    // ---- the item commands (FrmCalPItems.cpp)
    void SetupItemCommands();
    void SetupItemDrag();
    bool SearchMaterial(TVstNode *node, TZryObj &zry, QString &priceYmd);
    int PickRegisteredPrice(TZryObj &zry, TFYTankaList &list, const QString &caption,
                            const QString &date);
    TZryEditResult EditMaterialRow(TSbtItem &item, TZryEditMode mode);
    // Every item has its formula editor, the top-level ones in the recalculation's order.
    void SyncItemEditors();
    // The rows typed into the formula editors go into the items.
    void TakeEditorRows();
    // Asks where the new item goes; null when the user cancelled.
    TVstNode *InsertItemAtAskedPlace();
    void MarkItemAdded(TVstNode *node);
    void FinishAddedItem(TVstNode *node);
    void FollowPriceTable();
    void FocusQuantityCell();
    void RunOnTree(const std::function<void()> &job);
    bool CopyItems(bool cut);
    int PasteItems(bool under);
    // A table tool of the open work, for prices and masters; none without a database.
    std::unique_ptr<TDbTblTool> WorkTool() const;
    void MoveLevelTreeBesideBook();
    void AddSheetPage(const QString &name, int colCount, int pageType, int fixedRows, int fixedCols,
                      int rowCount);
    void BuildFormulaPage();
    void BuildPriceTablePage();
    void FillPriceGrid();
    void PasteIntoTable();
    static bool TypedNumberFits(const QString &caption, const QString &text);
    void RestoreTableCell(int col, int row, const QString &value, const QString &display);
    // The tab of the 算式 page, shown while a top-level item (or none) is focused.
    void ShowFormulaTab(bool shown);
    void AttachEditors();
    void ShowPreviousQuantity();
    // The resolved unit quantity, or in red the text of its resolve code.
    void ShowPerSury();
    // " m3 当り" beside the quantity, wide enough for its text.
    void ShowPerUnit(const QString &unit);
    QString QuantityFormat(Extended value) const;
    TCalPTableContext TableContext() const;
    // The command guard: false when a command is running (the click is then ignored).
    bool TakeCommandGuard();
    QString HeaderCaption(TSbtItem *item) const;
    TSekPaKbnDesign SekPaKbnDesign() const;

    TDbZQ *m_db;
    TVstNode *m_treeNode = nullptr;
    TSbtItem *m_quantityItem = nullptr;
    TCalPPriceTable m_table;
    const TSbtItem *m_lastParent = nullptr;
    bool m_tableShown = false; // the table was built once
    bool m_firstPriceShow = true;
    bool m_showingRows = false;
    bool m_committing = false;
    int m_startItem = 0;
    int m_hintRow = -1;
    std::vector<std::unique_ptr<zq::TSheetHead>> m_heads;
    std::array<QString, 3> m_overheadNames;
    int m_aggregationKind = 0;
    std::vector<std::pair<QAction *, QAction *>> m_twins; // menu items and their pop-up twins
    TMstLstTRM m_masters; // the design's tree master: the items' default roundings
    void ConnectServices();
    std::unique_ptr<TCalPProductivity> m_productivity;
};

// A sheet whose re-selection selected items marks its node picked up in the design's tree and
// brings it into view (a cut node stays as it is).
void MarkNodePickedUp(TVstDisp *tree, TVstNode *node);

// The editors of types 881 and 897: the window when opened from the sheet list, the model
// alone (loaded and stored, no widgets) in a recalculation run.
void RegisterCalPEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq::unitprice
