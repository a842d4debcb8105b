/*
 * Hands the print job over to the formula sheet's form, which writes the book and adapts the base
 * class's document name.
 */
#include "calcsheets/ui/CalNPrintOut.h"

#include "calcsheets/ui/FrmCalN.h"

namespace zq::calcsheets {

TCalNPrintOut::TCalNPrintOut(TFrmCalN &form)
    : TDesignPrintOut(&form)
    , m_form(form)
{
}

void TCalNPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    m_form.WritePrintBook(book, entry, Ctrl());
}

QString TCalNPrintOut::DocumentName() const
{
    return m_form.PrintedName(TDesignPrintOut::DocumentName());
}

} // namespace zq::calcsheets
