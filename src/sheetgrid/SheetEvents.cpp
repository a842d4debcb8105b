/*
 * Supplies the fallback bodies of a sheet's events, so an editor overrides just those it answers.
 */
#include "SheetEvents.h"

namespace zq {

bool ISheetEvents::OnCalc(TSheet &, int, int, int, QString &)
{
    // On false EvaluateCell skips FormatCellValue, leaving the cell as its formula left it.
    return false;
}

bool ISheetEvents::OnCalcFormula(TSheet &, int, int, int, int, QString &)
{
    return false;
}

bool ISheetEvents::OnDisplay(TSheet &, int, int, int, QString &)
{
    return false;
}

void ISheetEvents::OnRowCreate(TSheet &, std::unique_ptr<TListAttachment> &) {}
void ISheetEvents::OnColCreate(TSheet &, std::unique_ptr<TListAttachment> &) {}
// Taken by value: without an override the attachment is destroyed as the call ends.
void ISheetEvents::OnRowFree(TSheet &, std::unique_ptr<TListAttachment>) {}
void ISheetEvents::OnColFree(TSheet &, std::unique_ptr<TListAttachment>) {}
// Result keeps the caller's value.
void ISheetEvents::OnRowPaste(TSheet &, TListAttachment *, TListAttachment *, uint8_t &, int, int,
                              int)
{
}
void ISheetEvents::OnColPaste(TSheet &, TListAttachment *, TListAttachment *, uint8_t &, int, int,
                              int)
{
}
void ISheetEvents::OnAutoRowInsert(TSheet &, int) {}

} // namespace zq
