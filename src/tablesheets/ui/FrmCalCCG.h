#pragma once
// The editor of the general table (汎用計算表): a table of 3 to 24 columns laid out by its
// settings, whose computed columns are written as cell formulas of each row and whose subtotal
// rows sum the rows above them; loaded from and stored into the formula sheet's item that embeds
// it (or the work tables), written to and read from a general-table file.
#include "sheetgrid/LnkCellList.h"
#include "tablesheets/CalCCGColumns.h"
#include "tablesheets/CalCCGRows.h"
#include "tablesheets/CalCCGSheet.h"
#include "tablesheets/CalCCGStore.h"
#include "tablesheets/CalXHead.h"
#include "tablesheets/ui/FrmTableForm.h"

#include <functional>
#include <memory>

class QFileDialog;

namespace zq {

class TCalCCGPrintOut;
struct TCalCCGFile;

namespace calcsheets {
class TCalcItem;
}

class TFrmCalCCG : public TFrmTableForm
{
    Q_OBJECT
public:
    // Db gives the work tables; nil for an embedded table only.
    explicit TFrmCalCCG(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalCCG() override;

    TColObjList Columns;
    TCalCCGSheet Table{Columns};
    TCalCCGRowEvents RowEvents;
    std::unique_ptr<TCalCCGRows> Rows; // nil until the table is built
    QAction *MICalcImport = nullptr, *MICalcExport = nullptr;
    // Load and store leave the embedding item and the work tables alone while a file is read
    // or written.
    bool WriteBack = true;
    int PrintGuidance = 1;
    // Answers the file dialogs of 帳票インポート and 帳票エクスポート (tests); empty runs them.
    std::function<QString(QFileDialog &dialog)> FileChooser;

    void SetDesignMode(bool value) override;
    void LeaveLinkMode() override;
    void SetTitle() override;
    void SetupRow(int row, bool subtotal) override;
    void RecalcCells() override;
    void ClearRowFormulas() override;
    void UpdateChangedRows(int flag) override;
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void RebuildSheet();
    // The column layout and the header cells back into "%sheetform" of the sheet row.
    void WriteSheetForm();
    void WriteSheetForm(TXMLTag &doc);

    // The table into a general-table file (Mode 1: the current file version); false after the
    // failure message.
    bool ExportTable(const QString &fileName, int mode);
    // Reads a general-table file and, after the settings dialog's OK (and with AskOverwrite
    // the overwrite question's Yes for a table with rows), replaces the table by it; true when
    // it did. A file that cannot be read raises its error and changes nothing.
    bool ImportTable(const QString &fileName, bool askOverwrite);

    void SetMenus() override;
    void MIEditDataClick(QAction *sender) override;
    void MIEditResetClick() override;
    void MILsEditClick() override;
    void MIMarumeClick() override;
    void MICalcImportClick();
    void MICalcExportClick();
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;

    // What the printed page head shows; the print guidance lines when they print.
    TCalXHead PrintHead() const;
    QStringList PrintGuidanceLines() const;
    // The foot's print colours; the page subtotals hidden when the table has subtotal rows.
    void PrepareFootForPrint();

protected:
    bool RowsReady() const override;
    bool SubtotalsAllowed() const override;
    std::unique_ptr<TListAttachment> NewRowObject() const override;
    void SetupEntryRow(int row) override;

private:
    void CreateItems();
    TCalCCGStore Store();
    // The host's variables the formulas may use.
    const TRPItem *HostVariable(const QString &name);
    // The named links (kind 5) of Stored back on their cells.
    void RestoreNamedLinks(const TLnkCellList &stored);
    bool HasEnteredRows();
    // The bundle the settings dialogs edit: the sheet row of the table, its rows and links.
    void FillBundle(calcsheets::TCalcItem &bundle);
    // The records read from File take the table's place; the sheet is built again from them.
    void ReplaceTable(TCalCCGFile &file, const calcsheets::TCalcItem &bundle);
    QString ChooseFile(QFileDialog &dialog);
    void Refresh();

    std::unique_ptr<TCalCCGPrintOut> m_printOut;
    TRPItems m_hostVars;
    TLnkCellList m_importLinks; // the links of a table being imported
    bool m_subtotalRows = false;
    int m_nameKind = 0;
};

} // namespace zq
