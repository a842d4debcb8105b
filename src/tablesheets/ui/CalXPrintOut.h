#pragma once
// The standard table's print-out: the sheet print-out with the table's page head, and the foot
// made ready for print (its page subtotals hidden when the table has subtotal rows of its own).
#include "output/ui/DesignPrintOut.h"

namespace zq {

class TFrmCalX;

class TCalXPrintOut : public TDesignPrintOut
{
public:
    explicit TCalXPrintOut(TFrmCalX &form);

    void OutputBook(TXlsBook &book, TAXType &entry) override;

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override;

private:
    TFrmCalX &m_form;
};

} // namespace zq
