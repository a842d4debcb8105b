#include "calcsheets/ItemEditor.h"

namespace zq::calcsheets {

void FillItemEditor(TSbtItem &item, IItemEditor &editor)
{
    editor.BeginUpdate();
    for (int i = 0; i < item.Rows.Count(); ++i) {
        TRowItem &row = *item.Rows[i];
        if (row.Kind == rkFormula) {
            // Text rows that follow each other stay apart by a line break; objects take a line
            // of their own anyway.
            const bool textFollows =
                i + 1 < item.Rows.Count() && item.Rows[i + 1]->Kind == rkFormula;
            editor.InsertText(row.Lines.join(QLatin1Char('\n')) +
                              (textFollows ? QStringLiteral("\n") : QString()));
        } else if (IsObjectKind(row.Kind) && row.Object) {
            editor.InsertObject(*row.Object);
        }
    }
    editor.ProtectObjects();
    editor.EndUpdate();
    editor.ResetUndo();
}

void ReadItemEditor(TSbtItem &item, IItemEditor &editor)
{
    item.Rows.Clear();
    editor.SplitRows(item.Rows);
    item.RowsRead = true;
}

} // namespace zq::calcsheets
