#pragma once
// The editor of the twelve built-in standard tables: the table of the sheet's kind built on the
// base sheet form's book, its rows loaded from the work tables or from the formula sheet's item
// that embeds it, and saved back.
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXFormulas.h"
#include "tablesheets/CalXHead.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXSheet.h"
#include "tablesheets/SteelMst.h"
#include "tablesheets/ui/FrmTableForm.h"

#include <memory>

namespace zq {

class TDbZQ;
class TCalXPrintOut;

namespace calcsheets {
class TCalcItem;
}

class TFrmCalX : public TFrmTableForm
{
    Q_OBJECT
public:
    // Db gives the work tables and the database folder; nil for an embedded table only.
    explicit TFrmCalX(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalX() override;

    TCalXSheet Table; // layout, roles and head records
    TCalXRows Rows;
    std::unique_ptr<TCalXFormulas> Formulas; // nil until a table is built
    TKKLst RebarMasters;
    TZZLst SteelMasters;

    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void SetupRow(int row, bool subtotal) override;
    void RecalcRows() override;
    void RecalcCells() override;
    void SetRowFormulas() override;
    void ClearRowFormulas() override;
    void UpdateChangedRows(int flag) override;
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void BuildSheet();
    void ComputeAll();
    void PrepareFootForPrint(bool hideSubtotal);
    // What the page head of the printed table shows, read from the head as it stands.
    TCalXHead PrintHead() const;

    // Commands that keep formulas and subtotals consistent.
    void SetMenus() override;
    void MIEditDataClick(QAction *sender) override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;

protected:
    void ReleaseRows() override;
    bool RowsReady() const override;
    void SetupPastedRows() override;
    std::unique_ptr<TListAttachment> NewRowObject() const override;
    void SetupEntryRow(int row) override;

private:
    void LoadMasters();
    // The units of the names master in the unit combo of a 数量調書.
    void FillUnits();
    // The node's unit, and the unit a 数量調書 keeps in its sheet document.
    QString NodeUnit();
    QString StoredUnit();
    std::unique_ptr<TCalXPrintOut> m_printOut;
    int m_nameKind = 0;
};

} // namespace zq
