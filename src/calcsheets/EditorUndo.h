#pragma once
// The formula editor's undo history: whole-text snapshots, each with the records of the
// objects standing in the text, the selection and the scroll position. At most 50 are kept, a
// snapshot equal to the current one in text and selection is not stored, and a caret that
// settles after a snapshot is written into it.
#include "calcsheets/RowList.h"
#include "foundation/LibList.h"

#include <QString>

namespace zq::calcsheets {

using TUndoReObjList = TListObject<TReObject>;

// One snapshot.
struct TDoObj
{
    QString Text;
    TUndoReObjList Objects; // in text order
    int SelStart = 0;
    int SelEnd = 0;
    int ScrollPos = 0;
    quint64 Serial = 0; // unique in the program: tells the caret update which snapshot it saw
};
using TDoObjList = TListObject<TDoObj>;

// The caret of an editor: selection and vertical scroll position.
struct TCaretState
{
    int SelStart = 0;
    int SelEnd = 0;
    int ScrollPos = 0;
};

// What the history needs of its editor.
class IUndoEditor
{
public:
    virtual ~IUndoEditor() = default;
    virtual bool IsComposing() const = 0;
    virtual void StopUndoTimer() = 0;
    virtual QString UndoText() const = 0;
    virtual TCaretState UndoCaret() const = 0;
    virtual std::vector<TReObject> UndoObjects() const = 0;
    // Puts the snapshot's text, objects, selection and scroll position back.
    virtual void RestoreSnapshot(const TDoObj &snapshot) = 0;
};

class TUndo
{
public:
    static constexpr int MaxSnapshots = 50;

    // False when nothing was stored (composition open, or unchanged).
    bool Record(IUndoEditor &editor);
    void UpdateCaret(IUndoEditor &editor);
    bool Undo(IUndoEditor &editor);
    bool Redo(IUndoEditor &editor);
    bool CanUndo() const { return m_index > 0; }
    bool CanRedo() const { return m_index >= 0 && m_index < m_list.Count() - 1; }
    void Clear();
    void Restore(IUndoEditor &editor, const TDoObj &snapshot) { editor.RestoreSnapshot(snapshot); }

    int Count() const { return m_list.Count(); }
    int Index() const { return m_index; }
    const TDoObj *Current() const { return m_index >= 0 ? m_list[m_index] : nullptr; }
    const TDoObj *Snapshot(int index) const { return m_list[index]; }

private:
    TDoObjList m_list;
    int m_index = -1;
};

} // namespace zq::calcsheets
