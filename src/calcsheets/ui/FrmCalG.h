#pragma once
// The general calculation sheet editor (一般計算書): the formula sheet form on the sheet's model,
// with its pages 中表紙 (divider), 共通計算頁 (the common item's formulas), for a kind with variant
// 計算調書 and the quantity statement, and 細別計算頁 (the formulas of the node's children).
#include "calcsheets/CalGSheet.h"
#include "calcsheets/CalGStatement.h"
#include "calcsheets/ui/FrmCalN.h"

#include <QIcon>
#include <functional>
#include <map>
#include <optional>

class QMenu;

namespace zq {
class TDbZQ;
class TSheetEditorFactory;
class ISheetEditor;
class ISheetEvents;
class TMstLstTRM;
class TVstDisp;
} // namespace zq

namespace zq::calcsheets {

class TFrmCalG : public TFrmCalN
{
    Q_OBJECT
public:
    // Db gives the work tables of the design being edited.
    explicit TFrmCalG(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalG() override;

    TCalGSheet Model{Sheet, Cycle};

    // Sets the editor up on Sheet (loading it); Tree and Node are the main tree's, when shown.
    void SetupSheet(TLsObj *sheet, TVstView *tree = nullptr, TVstNode *node = nullptr);
    // The main window's tree and the sheet's node there, when the sheet was opened from it: the
    // item commands cut, copy, paste and delete the node's children there. Set before the
    // set-up.
    void SetTree(TVstDisp *tree, TVstNode *node);
    TVstDisp *TreeDisp = nullptr;
    // The editors the 代価表 of an item opens in.
    const TSheetEditorFactory *Editors = nullptr;
    void LoadData() override;
    void SaveData() override;
    // A quantity basis still in its box is taken as leaving the box takes it, a station still
    // waiting for its symbols gets them.
    bool CommitPendingEdits() override;

    // The divider page's automatic title with the number text the table of contents hands.
    void SetCoverTitle(const QString &number);
    // Shows the item of TREENO TreeNo on the 細別 page with Text as its quantity variable;
    // false when the sheet has no such item.
    bool SetItemQuantity(qint32 treeNo, const QString &text);

    void SetupRow(int row, bool subtotal) override;
    void SetRowFormulas() override;
    void ClearRowFormulas() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    void ShowPage(int pageType) override;
    void ShowNodeRows(TSbtItem *item) override;
    void RefreshCyosHead() override;
    std::vector<TSbtItem *> CommonItems() const override;

    // ---- the commands of the general sheet (its own items and the inherited ones it replaces)
    QAction *MICopyUnder = nullptr, *MIInsertSyokei = nullptr, *MISbtEdit = nullptr,
            *MIVolExistOn = nullptr, *MIVolExistOff = nullptr, *MITreeSelect = nullptr,
            *MIMstRef = nullptr, *MISpecial = nullptr, *MILsCPOpen = nullptr,
            *MILsCPStyle = nullptr, *MITSMRef = nullptr, *MISelL4MODULE = nullptr;
    QAction *PMCopyUnder = nullptr, *PMInsertSyokei = nullptr, *PMSbtEdit = nullptr,
            *PMVolExistOn = nullptr, *PMVolExistOff = nullptr, *PMTreeSelect = nullptr,
            *PMMstRef = nullptr, *PMSpecial = nullptr, *PMLsCPOpen = nullptr,
            *PMLsCPStyle = nullptr, *PMTSMRef = nullptr, *PMSelL4MODULE = nullptr;
    QMenu *MIAdd = nullptr, *PMAdd = nullptr, *MIVolExist = nullptr, *PMVolExist = nullptr;
    void UpdateStatus() override;
    // The page settings stay hidden: the pages' layouts are the sheet's own.
    void SetDesignMode(bool value) override;
    void MICutClick() override;
    void MICopyClick() override;
    void MIPasteClick() override;
    void MIDeleteClick() override;
    void MICopyUnderClick();
    void MIInsertSyokeiClick();
    void MISbtEditClick();
    // 1 有, 0 無.
    void MIVolExistClick(int value);
    void MITreeSelectClick();
    void MIMstRefClick();
    void MISpecialClick();
    void MITypCPAddClick(QAction *sender);
    void MILsCPStyleClick();
    void MILsCPOpenClick();
    void MISelL4MODULEClick();
    void MITSMRefClick();
    void MITopicClick() override;
    void MIMarumeClick() override;
    void UpdateChangedRows(int flag) override;
    // The items again from the sheet node's children after the tree changed.
    void RebuildItems();
    // The standard drawing search of 標準図集参照; the program's own unless tests put theirs here.
    std::function<std::optional<TTanRefChoice>(QWidget *owner)> DrawingSearch;
    // The design is linked to an estimating system (its RENKEIKUBN is not 0).
    bool Linked() const { return m_linked; }

    // The statement's unit heading as shown: the heading with the unit in brackets when there
    // is one.
    QString UnitHeaderEvent(const QString &heading) const;
    // A row the grid appended on the quantity statement is a data row with no quantity.
    void AutoRowInserted(int row);

    TSheet *DividerSheet() const { return PageSheet(ptFront); }
    TSheet *StatementSheet() const { return PageSheet(ptStatement); }
    TSheet *QuantitySheet() const { return PageSheet(ptTable); }
    bool BatchRun() const;

    // The divider when the option prints it, the common page, the statements of a kind with
    // variant, then the 細別 items.
    std::vector<TPrintObject> PrintObjects() override;
    bool WriteGridPage(const TPrintObject &object, TXlsBook &book, TAXType &entry,
                       TZQXlsCtrl &ctrl) override;

    // The station edit: each change keeps the text as the sheet's station; a pause completes
    // the station symbols of its parts.
    QTimer EdtSktnUpdate;
    // A change of the divider page arms this; its end fits the print area to the paper.
    QTimer GridChangeTimer;
    void ArrangeRowFrames();
    void EdtSktnChange();
    void EdtSktnUpdateTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void CalcNode(TSbtItem &item) override;

private:
    void AddPage(int pageType, const QString &name, int reportMode, int cols, int rows,
                 int fixedRows, int subtotalRows, int totalRows);
    void BuildCoverPage();
    void BuildRowPage(int pageType, const QString &name);
    void BuildStatementPage();
    void BuildQuantityPage();
    void LoadCoverPage();
    void LoadStatementPage();
    void LoadQuantityPage();
    void SaveCoverPage();
    void SaveStatementPage();
    void SaveQuantityPage();
    // The quantity statement's roundings: read from its sheet row at the first load (the
    // page's own until one is stored), edited by 丸め設定 on its page, written back on store.
    TLsObj QuantityHeader() const;
    void ReadQuantityRounding();
    void EditQuantityRounding();
    // The quantity statement's total into its sheet row (the 調書 quantity).
    void ReadCyosQuantity();
    // The statement's rows from their items: name and 規格, unit, quantity and the calculated
    // quantity (which the item takes as its statement quantity).
    void FillCyosGrid();
    void CmbCyosTaniChange();
    // The unit heading shown again after the unit changed.
    void ShowUnitHeading();
    void EdtCyosTaniSuryExit();
    // A text of the calculation statement's "%blcalc" ("%per", "%unt"); Fallback when blank.
    QString StatementText(const QString &tag, const QString &fallback) const;
    QString NodeUnit() const;
    // Whether the quantity cell of a quantity-statement row holds an entered (subtotal) kind.
    bool IsSubtotalRow(int row) const;
    // A quantity entered in a row shown by the column's rounding.
    void ShowQuantity(int row);
    void CreateItemCommands();
    // The item's look in the item tree: image, state image and overlay.
    void RefreshItemImage(TSbtItem &item);
    QVariant ItemForeground(const TVstNode *node) const;
    // Where マスタ参照 and スペシャル add items.
    TVstNode *AddTarget() const;
    // The node of the main tree that an item stands for.
    TVstNode *TreeNodeOf(const TSbtItem *item) const;
    // The editor of the focused item's 代価表 (Hidden: set up without a window), after the
    // pending edits were taken and the formulas evaluated; none, after saying so, when the
    // item has no 代価表 or no such editor exists. Node, Record and Sheet receive the item's
    // node, its record and the 代価表.
    std::unique_ptr<ISheetEditor> CreatePriceEditor(bool hidden, TVstNode *&node, TTrObj *&record,
                                                    TLsObj *&sheet);
    // Ghosted look on the items whose node carries the cut mark.
    void RefreshGhosts();
    // The items the rounding and 有無 commands act on: page 3 the rows' items, else the
    // selected items.
    std::vector<TSbtItem *> TargetItems() const;
    // Page 3's rows from the items; the remarks typed there back into their items.
    void ReloadStatementRows();
    void TakeStatementRemarks();
    TDbZQ *m_db;
    std::unique_ptr<ISheetEvents> m_sheetEvents; // of the statement pages
    std::unique_ptr<TMstLstTRM> m_masters;       // the tree master for the items' roundings
    TVstNode *m_treeNode = nullptr;              // the sheet's node in the main tree
    std::vector<int> m_changedRows;              // quantity-statement rows a command just made
    QList<QIcon> m_images;                       // the item tree's pictures, overlaid pairs added
    std::map<std::pair<int, int>, int> m_composed;
    bool m_linked = false;
    int m_systemKubn = 0;
    std::vector<std::unique_ptr<zq::TSheetHead>> m_heads;
    TCalGStatementRows m_statement{Model}; // the statement's rows and their calc event
    bool m_widened = false;
    std::array<TLsObj, 4> m_subHeaders; // the sub-sheets as printed
    // The quantity statement's roundings, kept in its sheet row.
    TMarume m_quantityMarume;
    bool m_quantityMarumeRead = false;
};

// The editor of type 865: the window when opened from the sheet list, the model alone (its
// rows evaluated and stored, no widgets) in a recalculation run.
void RegisterCalGEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq::calcsheets
