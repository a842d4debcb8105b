#pragma once
// The general calculation sheet's editor as a recalculation run makes it: hidden, on Sheet.
#include "calcsheets/ui/FrmCalG.h"
#include "mainwindow/SheetDispatch.h"

#include <memory>

namespace zqtest {

inline std::unique_ptr<zq::ISheetEditor> HiddenCalGRun(zq::TDbZQ &db, zq::TLsObj &sheet)
{
    zq::TSheetEditorFactory editors;
    zq::calcsheets::RegisterCalGEditors(editors, db);
    zq::TSheetEditorContext context{nullptr, &sheet, 865};
    context.Hidden = true;
    return editors.Create(context);
}

} // namespace zqtest
