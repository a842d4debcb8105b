#pragma once
// The input-support list's print-out: the standard layouts go out as laid out through the base
// print-out; the シノベ県 form and the business-support form write workbooks of their own.
#include "output/ui/DesignPrintOut.h"

namespace zq {

class TFrmInpSupLst;

class TPrintOutEx : public TDesignPrintOut
{
public:
    explicit TPrintOutEx(TFrmInpSupLst &list);
    void OutputBook(TXlsBook &book, TAXType &entry) override;

private:
    TFrmInpSupLst &m_list;
};

} // namespace zq
