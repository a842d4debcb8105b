#pragma once
// The editors of the table sheets as the sheet list and the recalculation open them: the standard
// tables, figure sheets, general tables, calculation statements and free forms.
namespace zq {

class TDbZQ;
class TSheetEditorFactory;

void RegisterTableEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq
