#pragma once
// The input-support list's print-out: the standard layouts go out as laid out through the base
// print-out under the list's own page head; the シノベ県 form and the business-support form
// write workbooks of their own.
#include "output/ui/DesignPrintOut.h"

namespace zq {

class TFrmInpSupLst;

class TPrintOutEx : public TDesignPrintOut
{
public:
    explicit TPrintOutEx(TFrmInpSupLst &list);
    void OutputBook(TXlsBook &book, TAXType &entry) override;

protected:
    void MakeHeader(TPrnSheetInfo &info, TPageState &state) override;

private:
    TFrmInpSupLst &m_list;
};

} // namespace zq
