#pragma once
// The editor of the twelve built-in standard tables: the table of the sheet's kind built on the
// base sheet form's book, its rows loaded from the work tables or from the formula sheet's item
// that embeds it, and saved back.
#include "sheetgrid/ui/FrmDesign.h"
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXSheet.h"
#include "tablesheets/SteelMst.h"

#include <memory>

namespace zq {

class TDbZQ;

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
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void BuildSheet();
    void ComputeAll();
    void PrepareFootForPrint(bool hideSubtotal);
    // The message shown at the first show of a sheet that needs recalculation.
    static QString RecalcWarning();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TCalXBuffers Buffers();
    void LoadMasters();
    TSheet *Work() const;
    TSheet *Foot() const;
    TDbZQ *m_db;
    calcsheets::TCalcItem *m_item = nullptr;
    bool m_warned = false;
};

} // namespace zq
