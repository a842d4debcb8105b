#pragma once
// The unit-quantity table's print-out: the sheet print-out with the table's page head, which
// writes the survey quantity on the unit line, and the quantity cells as formulas on that cell,
// the unit quantity and the survey basis of the heading.
#include "output/ui/DesignPrintOut.h"

namespace zq {

class TFrmCalE;

class TCalEPrintOut : public TDesignPrintOut
{
public:
    explicit TCalEPrintOut(TFrmCalE &form);

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override;
    // The quantity cells' formulas; this table finds the page's first body row in its own page
    // head.
    bool CalcEventText(const TPrnSheetInfo &info, TSheet *grid, int col, int row, int outRow,
                       int firstBodyRow, QString &text) override;

private:
    bool QuantityText(const TPrnSheetInfo &info, TSheet *grid, int col, int row, int outRow,
                      QString &text);
    TFrmCalE &m_form;
    // Where the page being written holds the survey quantity and the survey basis.
    QString m_surveyCell;
    int m_basisRow = 0;
};

} // namespace zq
