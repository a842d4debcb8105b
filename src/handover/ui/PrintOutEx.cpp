#include "handover/ui/PrintOutEx.h"

#include "handover/inputsupport/UISLBooks.h"
#include "handover/ui/FrmInpSupLst.h"

namespace zq {

TPrintOutEx::TPrintOutEx(TFrmInpSupLst &list)
    : TDesignPrintOut(&list)
    , m_list(list)
{
}

void TPrintOutEx::OutputBook(TXlsBook &book, TAXType &entry)
{
    const TInpSupLstModel &model = m_list.Model();
    if (!model.Config.FormQOB && !model.Config.FormGYO) {
        TDesignPrintOut::OutputBook(book, entry);
        return;
    }
    const TUISLBookSource source{*Body(), m_list.Layout(), model.Rows, model.Design,
                                 entry.SheetName, GetProgress()};
    if (model.Config.FormQOB)
        WriteQOBBook(book, source);
    else
        WriteGYOBook(book, source);
}

} // namespace zq
