#pragma once
// The figure sheet's print-out: the print, preview and Excel commands of the base form write
// the sheet through the figure sheet's own print book instead of the grid's pages.
#include "output/ui/DesignPrintOut.h"

namespace zq {

class TFrmCalF;

class TCalFPrintOut : public TDesignPrintOut
{
public:
    explicit TCalFPrintOut(TFrmCalF &form);
    void OutputBook(TXlsBook &book, TAXType &entry) override;

private:
    TFrmCalF &m_form;
};

} // namespace zq
