#pragma once
// The general table's print-out: the sheet print-out with the table's page head and its print
// guidance (the column formulas by item name), and the foot made ready for print.
#include "output/ui/DesignPrintOut.h"

namespace zq {

class TFrmCalCCG;

class TCalCCGPrintOut : public TDesignPrintOut
{
public:
    explicit TCalCCGPrintOut(TFrmCalCCG &form);

    void OutputBook(TXlsBook &book, TAXType &entry) override;

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override;

private:
    TFrmCalCCG &m_form;
};

// Bytes of Text as the sheet's code page counts them: a double-byte character counts two.
int GuidanceBytes(const QString &text);

} // namespace zq
