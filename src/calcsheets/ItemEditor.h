#pragma once
// Putting a 細別 item's rows into its formula editor and taking them back: the one place where
// the model meets the editor, through the few operations it needs of the editor.
#include "calcsheets/SbtItem.h"

namespace zq::calcsheets {

class IItemEditor
{
public:
    virtual ~IItemEditor() = default;
    // Changes inside the bracket raise no change events; closing it restores the selection and
    // scrolls the caret into view.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Text at the selection.
    virtual void InsertText(const QString &text) = 0;
    // The object's placeholder at the caret, on a line of its own, then the caret after it.
    virtual void InsertObject(TObjItem &object) = 0;
    virtual void ProtectObjects() = 0;
    virtual void ResetUndo() = 0;
    // The whole text as rows: text parts with their lines, objects with their items, in order.
    virtual void SplitRows(TRowList &rows) = 0;
};

// The item's current rows into the editor, formula text and objects in row order; the undo
// history then starts afresh.
void FillItemEditor(TSbtItem &item, IItemEditor &editor);
// The item's current rows rebuilt from what the editor holds.
void ReadItemEditor(TSbtItem &item, IItemEditor &editor);

} // namespace zq::calcsheets
