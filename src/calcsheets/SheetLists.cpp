/*
 * Gives four lists an AddNew that returns the record AppendNew makes, typed for that list.
 */
#include "calcsheets/SheetLists.h"

namespace zq::calcsheets {

TSheetHead *TSheetLst::AddNew()
{
    return AppendNew();
}

TRowObjC *TRowObjCList::AddNew()
{
    return AppendNew();
}

TRowObjL *TRowObjLList::AddNew()
{
    return AppendNew();
}

TPrnObj *TPrnObjLst::AddNew()
{
    return AppendNew();
}

} // namespace zq::calcsheets
