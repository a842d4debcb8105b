#pragma once
// The editor of the unit-quantity table (単位数量計算表): items with a unit quantity each per
// the survey basis of the head, their quantities from the head's survey quantity, subtotal
// rows and the total at the foot; rows loaded from the work tables or from the formula sheet's
// item that embeds the table, and saved back.
#include "tablesheets/CalESheet.h"
#include "tablesheets/CalXSheet.h"
#include "tablesheets/ui/FrmTableForm.h"

#include <memory>

namespace zq {

class TDbZQ;
class TCalEPrintOut;

class TFrmCalE : public TFrmTableForm
{
    Q_OBJECT
public:
    // Db gives the work tables; nil for an embedded table only.
    explicit TFrmCalE(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmCalE() override;

    TCalXSheet Table; // sheet start, head records and foot roles
    TCalERows Rows;

    void ArrangeHead() override;
    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void SetupRow(int row, bool subtotal) override;
    void RecalcCells() override;
    void SetRowFormulas() override;
    void ClearRowFormulas() override;
    void UpdateChangedRows(int flag) override;
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void BuildSheet();

    void SetMenus() override;
    void MarumeApplied() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    bool CommitPendingEdits() override;

    // The head's survey boxes.
    void EdtCyosSuryExit();
    void EdtCyosTaniSuryExit();
    void SurveyChanged();
    void CmbCyosTaniChange();

    // The survey rounding (the c target).
    const TMarumeItem &SurveyRounding() const { return FMarume.C; }
    // The survey quantity shows in the head, so the printed page head writes it.
    bool SurveyShown() const;
    int HeaderVariant() const { return m_nameKind; }
    // What the page head of the printed table shows, read from the head as it stands.
    TCalXHead PrintHead() const;

protected:
    bool RowsReady() const override;
    void SetupPastedRows() override;
    std::unique_ptr<TListAttachment> NewRowObject() const override;
    void SetupEntryRow(int row) override;

private:
    // A survey box's text in the survey rounding.
    QString SurveyFormat(const QString &text) const;
    // The box's text in the survey rounding, kept as the box's last number; a number too large
    // to be written in digits is refused with a warning and the kept text comes back.
    QString TakeSurveyBox(QLineEdit &box, const QString &caption, QString &kept);
    void FillUnits();
    void Recompute();

    std::unique_ptr<TCalEPrintOut> m_printOut;
    // The header variant.
    int m_nameKind = 0;
    // The survey boxes' texts as last taken.
    QString m_survey;
    QString m_basis;
};

} // namespace zq
