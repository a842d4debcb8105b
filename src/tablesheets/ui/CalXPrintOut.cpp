/*
 * Prints the standard table by readying the form's foot, then leaving the book to the base class,
 * with the form's head written on the page by MakeHeader.
 */
#include "tablesheets/ui/CalXPrintOut.h"

#include "output/PageHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/CalXHead.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/ui/FrmCalX.h"

namespace zq {

TCalXPrintOut::TCalXPrintOut(TFrmCalX &form)
    : TDesignPrintOut(&form)
    , m_form(form)
{
}

void TCalXPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    // Without a work sheet there are no rows to search for subtotals, and the foot stays as it is.
    if (TSheet *work = m_form.WorkGrid()->Sheet())
        m_form.PrepareFootForPrint(HasSubtotalRows(*work, m_form.Table.Roles));
    TDesignPrintOut::OutputBook(book, entry);
}

void TCalXPrintOut::MakeHeader(TPrnSheetInfo &info, TPageState &state)
{
    TPageHead page(info, state);
    WriteCalXHead(page, m_form.PrintHead());
}

} // namespace zq
