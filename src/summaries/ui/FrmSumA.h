#pragma once
// The quantity summary sheets (工種数量総括表, 設計数量総括表) as the main window and the
// recalculation run drive them.
#include "mainwindow/SheetDispatch.h"

namespace zq {

class TDbZQ;

// The editors of sheet types 258 and 259 in the program's editor factory.
void RegisterSumAEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq
