/*
 * Prints the input-support list, choosing for each book between the inherited output and the
 * list's own workbook writers. Both overrides read the list's model when they are called, so the
 * list has to outlive this object.
 */
#include "handover/ui/PrintOutEx.h"

#include "foundation/Labels.h"
#include "handover/inputsupport/UISLBooks.h"
#include "handover/ui/FrmInpSupLst.h"
#include "output/PageHead.h"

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
    const TUISLBookSource source{*Body(),      m_list.Layout(), model.Rows,
                                 model.Design, entry.SheetName, GetProgress()};
    // At least one form flag is set here; FormQOB is tested first and wins when both are.
    if (model.Config.FormQOB)
        WriteQOBBook(book, source);
    else
        WriteGYOBook(book, source);
}

void TPrintOutEx::MakeHeader(TPrnSheetInfo &info, TPageState &state)
{
    const TInpSupLstModel &model = m_list.Model();
    const TUISLConfigObj &c = model.Config;
    const TUISLDesign &d = model.Design;
    // The values go in by position, so their order has to follow that of TUISLHead.
    TUISLHead head{UISLTitle(c, d.RevisionCount),
                   c.KojiName,
                   c.JigoKbn,
                   c.KojiKbn,
                   ExpandDesignWord(QStringLiteral("$$名")),
                   QStringLiteral("事業区分"),
                   QStringLiteral("工事区分"),
                   d.KojiName,
                   d.KojiJigo,
                   d.KojiKubnName};
    TPageHead page(info, state);
    WriteUISLHead(page, head);
}

} // namespace zq
