#pragma once
// The formula sheet's print-out: the print, preview and Excel commands of the base form write
// the sheet through the formula sheet's own print book instead of the grid's pages.
#include "output/ui/DesignPrintOut.h"

namespace zq::calcsheets {

class TFrmCalN;

class TCalNPrintOut : public TDesignPrintOut
{
public:
    explicit TCalNPrintOut(TFrmCalN &form);
    void OutputBook(TXlsBook &book, TAXType &entry) override;

protected:
    QString DocumentName() const override;

private:
    TFrmCalN &m_form;
};

} // namespace zq::calcsheets
