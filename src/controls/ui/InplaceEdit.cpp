// The in-place editor and how the grid shows, moves and closes it.
#include "controls/ui/GridEx.h"

#include <QKeyEvent>

namespace zq {

// ---- the grid's side ----

bool TCustomGridEx::CanEditShow() const
{
    // The mask tests two options at once: editing must be on and row selection off. Unless the
    // editor is always shown, the grid must also be the active control.
    return (m_options & (goRowSelect | goEditing)) == goEditing && m_editorMode && HasWindow() &&
           ((m_options & goAlwaysShowEditor) || IsActiveControl());
}

TInplaceEdit *TCustomGridEx::CreateEditor()
{
    return new TInplaceEdit(this);
}

QString TCustomGridEx::GetEditText(int, int)
{
    return {};
}

void TCustomGridEx::SetEditText(int, int, const QString &) {}

// Zero stands for no limit: UpdateContents then allows 32767 characters.
int TCustomGridEx::GetEditLimit()
{
    return 0;
}

QString TCustomGridEx::GetEditMask(int, int)
{
    return {};
}

void TCustomGridEx::SetEditorMode(bool value)
{
    if (!value) {
        HideEditor();
        return;
    }
    ShowEditor();
    // The editor may still be missing here, as ShowEditor creates none when the cell cannot show
    // one. Otherwise the selection made on loading is dropped and the cursor goes to the end.
    if (m_inplaceEdit)
        m_inplaceEdit->Deselect();
}

// Editor mode only means something where the cells can be edited.
void TCustomGridEx::ShowEditor()
{
    if ((m_options & (goEditing | goRowSelect)) != goEditing)
        return;
    m_editorMode = true;
    UpdateEdit();
}

void TCustomGridEx::HideEditor()
{
    m_editorMode = false;
    HideEdit();
}

// Hands the text to its cell and hides the editor, but leaves m_editorMode alone. UpdateEdit can
// therefore use it while moving from cell to cell, and HideEditor is the call that ends the mode.
void TCustomGridEx::HideEdit()
{
    if (!m_inplaceEdit)
        return;
    // The cell is let go before its text is handed over: a question the grid's owner asks about
    // that text takes the focus, and that exit must not hand the same text over a second time.
    const int col = m_inplaceCol;
    const int row = m_inplaceRow;
    m_inplaceCol = -1;
    m_inplaceRow = -1;
    m_waitForIMCommit = false;
    if (col >= 0 && row >= 0)
        SetEditText(col, row, m_inplaceEdit->text());
    m_inplaceEdit->Hide();
}

void TCustomGridEx::UpdateText()
{
    if (m_inplaceCol >= 0 && m_inplaceRow >= 0)
        SetEditText(m_inplaceCol, m_inplaceRow, m_inplaceEdit->text());
}

// Ties the editor to the current cell and loads that cell's text. The editor must exist, and the
// text of the previous cell must have been handed over by then.
void TCustomGridEx::UpdateEditor()
{
    m_inplaceCol = m_current.X;
    m_inplaceRow = m_current.Y;
    m_inplaceEdit->UpdateContents();
    m_inplaceEdit->selectAll();
}

// Brings the editor into line with the current cell: it is created on first need, reloaded after a
// move, and placed over the cell in either case.
void TCustomGridEx::UpdateEdit()
{
    if (!CanEditShow())
        return;
    if (!m_inplaceEdit) {
        m_inplaceEdit = CreateEditor();
        UpdateEditor();
    } else if (m_current.X != m_inplaceCol || m_current.Y != m_inplaceRow) {
        // This comes first because HideEdit stores the text under the old column and row, which
        // UpdateEditor then overwrites.
        HideEdit();
        UpdateEditor();
    }
    // The question is asked again because storing or loading a text calls into the grid, which may
    // have left editor mode meanwhile.
    if (CanEditShow())
        m_inplaceEdit->Move(CellRect(m_current.X, m_current.Y));
}

// Makes the editor reload a cell whose text changed in the grid. With the cell set to -1,
// UpdateEdit sees a move, while HideEdit finds no cell and so does not write the outdated text
// back.
void TCustomGridEx::InvalidateEditor(int col, int row)
{
    if (!m_inplaceEdit || m_inplaceCol != col || m_inplaceRow != row)
        return;
    m_inplaceCol = -1;
    m_inplaceRow = -1;
    UpdateEdit();
}

// ---- the editor ----

TInplaceEdit::TInplaceEdit(TCustomGridEx *grid)
    : QLineEdit(grid->viewport())
    , m_grid(grid)
{
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    hide();
    // Every change the user makes reaches the grid at once, as the cell's edit text.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Loading a cell changes the text too, and m_loading keeps that from being stored as if
        // the user had typed it.
        if (!m_loading)
            m_grid->UpdateText();
    });
}

void TInplaceEdit::UpdateContents()
{
    m_loading = true;
    const int col = m_grid->Col();
    const int row = m_grid->Row();
    // The old text goes before the new mask arrives, so it is never fitted to a mask of another
    // cell.
    clear();
    setInputMask(m_grid->GetEditMask(col, row));
    setText(m_grid->GetEditText(col, row));
    const int limit = m_grid->GetEditLimit();
    // A text longer than the limit is cut at this point, still under m_loading, so the grid is not
    // told of it.
    setMaxLength(limit > 0 ? limit : 32767);
    m_loading = false;
}

void TInplaceEdit::Deselect()
{
    deselect();
    end(false);
}

void TInplaceEdit::Move(const QRect &rect)
{
    // An empty rectangle means that there is no visible place for the cell. The editor is hidden
    // but stays tied to it.
    if (rect.isEmpty()) {
        Hide();
        return;
    }
    // Controls that descendants lay over the cell stay in front of the editor.
    setGeometry(rect);
    show();
    lower();
    // The focus moves only from the grid itself, so an editor that is shown does not take it from
    // another control.
    if (m_grid->window()->focusWidget() == m_grid && !m_grid->m_waitForIMCommit)
        setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::Hide()
{
    if (isHidden())
        return;
    // This is read before hiding, because a hidden widget loses the focus.
    const bool hadFocus = m_grid->window()->focusWidget() == this;
    hide();
    if (hadFocus)
        m_grid->setFocus(Qt::OtherFocusReason);
}

// Lets the grid see, change or cancel a character and then handles Tab, Escape and Enter itself.
// True means that nothing is left to insert.
bool TInplaceEdit::EditKeyPress(QChar &ch)
{
    m_grid->KeyPress(ch);
    if (ch == u'\t' || ch.unicode() == 0x1B) {
        ch = QChar();
    } else if (ch == u'\r') {
        // Enter switches between the whole text selected and the cursor at its end. An empty text
        // has no selection start, so it takes the other branch.
        if (selectionStart() == 0 && selectedText().size() == text().size())
            Deselect();
        else
            selectAll();
        ch = QChar();
    }
    return ch.isNull();
}

void TInplaceEdit::TypeChar(QChar ch)
{
    if (EditKeyPress(ch))
        return;
    if (ch == u'\b')
        backspace();
    else
        insert(QString(ch));
}

void TInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    TShiftState shift = TCustomGridEx::ShiftOf(event->modifiers());
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= ssShift;
    }
    QChar ch = TCustomGridEx::CharOf(event);
    const bool ctrl = bool(shift & ssCtrl);
    const bool forward = bool(m_grid->Options() & goAlwaysShowEditor);
    // A full selection counts as standing at an edge only if the cursor is there too. Selecting
    // all leaves the cursor at the end, so with an always shown editor Right leaves a filled cell
    // at once, while Left first moves within the text.
    const bool atLeft = cursorPosition() == 0 && (!hasSelectedText() || selectedText() == text());
    const bool atRight =
        cursorPosition() == text().size() && (!hasSelectedText() || selectedText() == text());
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        toGrid = true;
        break;
    case Qt::Key_Insert:
        // Only the bare key goes to the grid; combinations such as Shift+Insert remain with the
        // line edit.
        toGrid = !shift;
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        toGrid = ctrl || (forward && atLeft);
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        toGrid = ctrl || (forward && atRight);
        break;
    case Qt::Key_Tab:
        toGrid = !(shift & ssAlt);
        break;
    case Qt::Key_Delete:
        toGrid = ctrl;
        break;
    case Qt::Key_F2:
        Q_EMIT m_grid->OnKeyDown(key, shift);
        // A handler that changed the key has dealt with it, and the selection is then left alone.
        if (key == Qt::Key_F2) {
            Deselect();
            key = 0;
        }
        break;
    default:
        break;
    }
    if (toGrid) {
        m_grid->KeyDown(key, shift);
        key = 0;
    } else if (key != 0 && key != Qt::Key_F2) {
        Q_EMIT m_grid->OnKeyDown(key, shift);
    }
    bool swallowed = key == 0;
    // The character is filtered even when the grid has taken the key, so the call stands before
    // the test of swallowed.
    if (!ch.isNull())
        swallowed = EditKeyPress(ch) || swallowed;
    // The grid's handlers may have closed the editor by now, and a hidden one must not take the
    // key.
    if (!swallowed && isVisible())
        QLineEdit::keyPressEvent(event);
    event->accept();
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent *event)
{
    int key = event->key();
    m_grid->KeyUp(key, TCustomGridEx::ShiftOf(event->modifiers()));
    QLineEdit::keyReleaseEvent(event);
}

} // namespace zq
