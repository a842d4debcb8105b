#pragma once
// The general calculation sheet editor (一般計算書): the formula sheet form on the sheet's model,
// with its pages 中表紙 (divider), 共通計算頁 (the common item's formulas), for a kind with variant
// 計算調書 and the quantity statement, and 細別計算頁 (the formulas of the node's children).
#include "calcsheets/CalGSheet.h"
#include "calcsheets/ui/FrmCalN.h"

namespace zq {
class TDbZQ;
class TSheetEditorFactory;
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
    void LoadData() override;
    void SaveData() override;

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

    TSheet *DividerSheet() const { return PageSheet(ptFront); }
    TSheet *StatementSheet() const { return PageSheet(ptStatement); }
    TSheet *QuantitySheet() const { return PageSheet(ptTable); }
    bool BatchRun() const;

    // The station edit: each change keeps the text as the sheet's station; a pause completes
    // the station symbols of its parts.
    QTimer EdtSktnUpdate;
    void EdtSktnChange();
    void EdtSktnUpdateTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    // The quantity statement's total into its sheet row (the 調書 quantity).
    void ReadCyosQuantity();
    // The statement's rows from their items: name and 規格, unit, quantity and the statement
    // quantity (which the item takes).
    void FillCyosGrid();
    void CmbCyosTaniChange();
    void EdtCyosTaniSuryExit();
    // A text of the calculation statement's "%blcalc" ("%per", "%unt"); Fallback when blank.
    QString StatementText(const QString &tag, const QString &fallback) const;
    QString NodeUnit() const;
    // Whether the quantity cell of a quantity-statement row holds an entered (subtotal) kind.
    bool IsSubtotalRow(int row) const;
    // A quantity entered in a row shown by the column's rounding.
    void ShowQuantity(int row);
    TDbZQ *m_db;
    std::vector<std::unique_ptr<zq::TSheetHead>> m_heads;
    std::vector<TSbtItem *> m_statementItems; // the items of the statement's rows
    bool m_widened = false;
};

// The editor of type 865: the window when opened from the sheet list, the model alone (its
// rows evaluated and stored, no widgets) in a recalculation run.
void RegisterCalGEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq::calcsheets
