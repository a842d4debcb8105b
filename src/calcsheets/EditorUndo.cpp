/*
 * Keeps a list of snapshots and an index to the current one. Record appends behind the index, Undo
 * and Redo move the index and hand that snapshot to the editor, and UpdateCaret corrects the caret
 * stored in it. The index is -1 exactly while the list is empty.
 */
#include "calcsheets/EditorUndo.h"

namespace zq::calcsheets {

namespace {
quint64 s_nextSerial = 0;
// The snapshot the previous caret update saw; one for the whole program.
quint64 s_lastSeen = 0;
} // namespace

bool TUndo::Record(IUndoEditor &editor)
{
    if (editor.IsComposing())
        return false;
    editor.StopUndoTimer();
    // The redo snapshots go before the comparison below, so they are lost even when the state
    // proves unchanged and nothing is stored.
    while (m_list.Count() > m_index + 1)
        m_list.Delete(m_list.Count() - 1);
    QString text = editor.UndoText();
    const TCaretState caret = editor.UndoCaret();
    if (const TDoObj *current = Current())
        if (current->Text == text && current->SelStart == caret.SelStart &&
            current->SelEnd == caret.SelEnd)
            return false;
    auto snapshot = std::make_unique<TDoObj>();
    snapshot->Text = std::move(text);
    for (const TReObject &object : editor.UndoObjects())
        snapshot->Objects.Add(std::make_unique<TReObject>(object));
    snapshot->SelStart = caret.SelStart;
    snapshot->SelEnd = caret.SelEnd;
    snapshot->ScrollPos = caret.ScrollPos;
    snapshot->Serial = ++s_nextSerial;
    m_list.Add(std::move(snapshot));
    while (m_list.Count() > MaxSnapshots)
        m_list.Delete(0);
    m_index = m_list.Count() - 1;
    return true;
}

void TUndo::UpdateCaret(IUndoEditor &editor)
{
    TDoObj *current = m_index >= 0 ? m_list[m_index] : nullptr;
    if (!current)
        return;
    // The first update after a snapshot becomes current only notes its serial; later ones write
    // the caret into it. Serials start at 1, so the initial 0 matches no snapshot.
    if (current->Serial == s_lastSeen) {
        const TCaretState caret = editor.UndoCaret();
        current->SelStart = caret.SelStart;
        current->SelEnd = caret.SelEnd;
        current->ScrollPos = caret.ScrollPos;
    }
    s_lastSeen = current->Serial;
}

bool TUndo::Undo(IUndoEditor &editor)
{
    if (!CanUndo())
        return false;
    --m_index;
    Restore(editor, *m_list[m_index]);
    return true;
}

bool TUndo::Redo(IUndoEditor &editor)
{
    if (!CanRedo())
        return false;
    ++m_index;
    Restore(editor, *m_list[m_index]);
    return true;
}

void TUndo::Clear()
{
    m_list.Clear();
    m_index = -1;
}

} // namespace zq::calcsheets
