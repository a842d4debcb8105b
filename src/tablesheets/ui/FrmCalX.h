#pragma once
// The editor of the twelve built-in standard tables: the table of the sheet's kind built on the
// base sheet form's book, its rows loaded from the work tables or from the formula sheet's item
// that embeds it, and saved back.
#include "sheetgrid/ui/FrmDesign.h"
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXFormulas.h"
#include "tablesheets/CalXHead.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXSheet.h"
#include "tablesheets/SteelMst.h"

#include <memory>

namespace zq {

class TDbZQ;
class TCalXPrintOut;

namespace calcsheets {
class TCalcItem;
}

class TFrmCalX : public TFrmDesign
{
    Q_OBJECT
public:
    // Db gives the work tables and the database folder; nil for an embedded table only.
    explicit TFrmCalX(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalX() override;

    TCalXSheet Table; // layout, roles and head records
    TCalXRows Rows;
    std::unique_ptr<TCalXFormulas> Formulas; // nil until a table is built
    QAction *MIInsertSyokei = nullptr;
    QAction *PMInsertSyokei = nullptr;
    TKKLst RebarMasters;
    TZZLst SteelMasters;
    bool NeedsRecalc = false;
    bool HasUnsplittable = false;
    bool CaseSettingDiffers = false;

    // Sets the editor up on Sheet in the work tables.
    void SetupSheet(TLsObj *sheet);
    // Sets the editor up on the calculation-sheet item of a formula sheet.
    void SetupEmbedded(calcsheets::TCalcItem &item);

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
    // The message shown at the first show of a sheet that needs recalculation.
    static QString RecalcWarning();
    // What the page head of the printed table shows, read from the head as it stands.
    TCalXHead PrintHead() const;
    // A recalculation run drives the editor: no icons, unit lists or layout differences.
    bool BatchRun() const;

    // Commands that keep formulas and subtotals consistent.
    void SetMenus() override;
    void MIPasteClick() override;
    void MIDeleteClick() override;
    void MIInsertClick(QAction *sender) override;
    void MIInsertSyokeiClick(QAction *sender);
    void MISktnPasteClick() override;
    void MISktnSaibanClick() override;
    void MIEditDataClick(QAction *sender) override;
    void MILsEditClick() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TCalXBuffers Buffers();
    void LoadMasters();
    TSheet *Work() const;
    TSheet *Foot() const;
    void CreateSubtotalItems();
    // The blank mark of the embedding item's sheet from the rows just saved.
    void UpdateBlankMark();
    // The units of the names master in the unit combo of a 数量調書.
    void FillUnits();
    // The node's unit, and the unit a 数量調書 keeps in its sheet document.
    QString NodeUnit();
    QString StoredUnit();
    void Repaint();
    // Protection bits 1 and 2 of every cell of column Col.
    void SetEntryProtection(int col, bool value);
    TDbZQ *m_db;
    calcsheets::TCalcItem *m_item = nullptr;
    bool m_warned = false;
    // The tree record of the sheet's node: the tree's, else one read from the tree row.
    TTrObj NodeRecord() const;
    std::unique_ptr<TCalXPrintOut> m_printOut;
    // The sheet row's heading values of this table's own print head.
    QString m_sheetName;
    QString m_sheetType;
    int m_connectFlag = 0;
    int m_nameKind = 0;
};

} // namespace zq
