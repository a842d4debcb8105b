/*
 * Tells free forms from other sheets by their kind, and lets both record lists append a record or
 * reset the written marks of all their records.
 */
#include "calcsheets/CalcItem.h"

#include "foundation/SheetKinds.h"

namespace zq::calcsheets {

namespace {

template <class L> void ClearWrittenMarks(L &list)
{
    for (const auto &item : list)
        item->Written = false;
}

} // namespace

bool TCalcItem::IsFreeForm() const
{
    return SheetKindBase(Sheet.LsTyp) == skFreeForm;
}

bool TCalcItem::IsFolderFreeForm() const
{
    // The base kind covers both sorts of free form; variant 0 is the folder's.
    return IsFreeForm() && SheetKindVariant(Sheet.LsTyp) == 0;
}

TCalcItem *TCalcList::AddNew()
{
    return AppendNew();
}

void TCalcList::ClearWritten()
{
    ClearWrittenMarks(*this);
}

TFigrObj *TFigrList::AddNew()
{
    return AppendNew();
}

void TFigrList::ClearWritten()
{
    ClearWrittenMarks(*this);
}

} // namespace zq::calcsheets
