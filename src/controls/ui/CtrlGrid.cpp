/*
 * Binds cells to controls and lays the current cell's control over it. Selecting, scrolling,
 * resizing and entering lead to ShowControlAt, which takes down the old control, writing its text
 * back to its cell, then places and loads the new one. An event filter on the bound controls
 * watches for Enter, Esc and loss of focus to end an edit. Push buttons differ: their widget stays
 * hidden while the grid paints the face and turns mouse and key input into clicks. The flags
 * m_hiding and m_destroying keep these steps from restarting one another.
 */
#include "controls/ui/CtrlGrid.h"

#include "controls/ui/CheckBoxCell.h"
#include "foundation/LibList.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <qdrawutil.h>

namespace zq {

namespace {

bool IsMemo(const QWidget *w)
{
    return qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

bool IsPushButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) != nullptr;
}

// True as well when a child has the focus, such as the line edit inside an editable combo box.
bool HoldsFocus(const QWidget *w)
{
    const QWidget *f = QApplication::focusWidget();
    return w && f && (f == w || w->isAncestorOf(f));
}

} // namespace

// ---- the binding table ----

TCtrlGridCtrls::TCtrlGridCtrls(TCtrlGrid *grid)
    : m_grid(grid)
{
}

TCtrlGridCtrls::~TCtrlGridCtrls()
{
    Clear();
}

TCtrlGridCtrl TCtrlGridCtrls::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    const Entry &e = m_entries[size_t(index)];
    QWidget *ctrl = e.Slot >= 0 ? m_slots[size_t(e.Slot)].Ctrl.data() : nullptr;
    return {e.Col, e.Row, ctrl, e.Text};
}

int TCtrlGridCtrls::IndexOf(int col, int row) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].Col == col && m_entries[i].Row == row)
            return int(i);
    return -1;
}

int TCtrlGridCtrls::Add(int col, int row, QWidget *ctrl, const QString &text)
{
    int slot = -1;
    if (ctrl) {
        // Entries that share a control share its slot, so the control is hidden and given the
        // event filter on its first binding; later bindings just raise the count.
        for (size_t i = 0; i < m_slots.size() && slot < 0; ++i)
            if (m_slots[i].Ctrl == ctrl)
                slot = int(i);
        if (slot < 0) {
            for (size_t i = 0; i < m_slots.size() && slot < 0; ++i)
                if (!m_slots[i].Ctrl)
                    slot = int(i);
            if (slot < 0) {
                m_slots.emplace_back();
                slot = int(m_slots.size()) - 1;
            }
            Slot &s = m_slots[size_t(slot)];
            s.Ctrl = ctrl;
            s.UseCount = 0;
            ctrl->hide();
            ctrl->installEventFilter(m_grid);
        }
        ++m_slots[size_t(slot)].UseCount;
    }
    m_entries.push_back({col, row, slot, text});
    m_grid->RefreshControl();
    return Count() - 1;
}

void TCtrlGridCtrls::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    const int slot = m_entries[size_t(index)].Slot;
    m_entries.erase(m_entries.begin() + index);
    if (slot >= 0) {
        // A slot is emptied, not erased, because other entries refer to slots by index. Three
        // cells bound to one combo box give a count of 3, and the filter comes off with the third
        // deletion.
        Slot &s = m_slots[size_t(slot)];
        if (--s.UseCount == 0) {
            if (s.Ctrl)
                s.Ctrl->removeEventFilter(m_grid);
            s.Ctrl = nullptr;
        }
    }
    if (!m_grid->m_destroying)
        m_grid->RefreshControl();
}

void TCtrlGridCtrls::Clear()
{
    while (!m_entries.empty())
        Delete(0);
    m_slots.clear();
}

bool TCtrlGridCtrls::IsBound(const QObject *ctrl) const
{
    for (const Slot &s : m_slots)
        if (s.Ctrl && s.Ctrl == ctrl && s.UseCount > 0)
            return true;
    return false;
}

// ---- the grid ----

TCtrlGrid::TCtrlGrid(QWidget *parent)
    : TStringGridEx(parent)
    , m_ctrls(this)
{
    SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing);
}

TCtrlGrid::~TCtrlGrid()
{
    // Set before Clear, as each Delete would otherwise show a control again in a grid that is
    // going away.
    m_destroying = true;
    m_ctrls.Clear();
    for (Adopted &a : m_adopted) {
        if (!a.Ctrl || a.Ctrl->parentWidget() != viewport())
            continue;
        a.Ctrl->hide();
        // Widgets still in the viewport are deleted along with it, so a control goes back to its
        // parent, or to none if it had none. If its former parent has been destroyed meanwhile, it
        // stays here and goes with the viewport.
        if (a.Home)
            a.Ctrl->setParent(a.Home);
        else if (!a.HadHome)
            a.Ctrl->setParent(nullptr);
    }
}

void TCtrlGrid::SetShowControls(bool value)
{
    m_showControls = value;
    if (value)
        RefreshControl();
}

// The first matching entry wins, so a binding for one cell must be added before a wild card that
// covers it: after (-1, -1), an entry for (2, 3) is never reached.
int TCtrlGrid::FindEntry(int col, int row) const
{
    // A bound below -1 counts from the end. With 5 columns, -2 matches index 4 because 4 - 5 - 1 =
    // -2, and -3 matches index 3.
    auto matches = [](int bound, int index, int count) {
        return bound == index || bound == index - count - 1 || bound == -1;
    };
    const auto &entries = m_ctrls.m_entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (matches(entries[i].Col, col, ColCount()) && matches(entries[i].Row, row, RowCount()))
            return int(i);
    return -1;
}

QWidget *TCtrlGrid::ControlAt(int col, int row) const
{
    const int i = FindEntry(col, row);
    if (i < 0)
        return nullptr;
    const int slot = m_ctrls.m_entries[size_t(i)].Slot;
    return slot >= 0 ? m_ctrls.m_slots[size_t(slot)].Ctrl.data() : nullptr;
}

QString TCtrlGrid::DefaultText(int col, int row) const
{
    const int i = FindEntry(col, row);
    return i < 0 ? QString() : m_ctrls.m_entries[size_t(i)].Text;
}

QString TCtrlGrid::ControlText(const QWidget *ctrl)
{
    // A list-only box without a choice reports its placeholder, where SetControlText puts a text
    // that is not in the list. The cell thus gets its own text back on hiding instead of an empty
    // one.
    if (const auto *c = qobject_cast<const QComboBox *>(ctrl))
        return c->isEditable() || c->currentIndex() >= 0 ? c->currentText() : c->placeholderText();
    if (const auto *e = qobject_cast<const QLineEdit *>(ctrl))
        return e->text();
    if (const auto *m = qobject_cast<const QTextEdit *>(ctrl))
        return m->toPlainText();
    if (const auto *m = qobject_cast<const QPlainTextEdit *>(ctrl))
        return m->toPlainText();
    if (const auto *b = qobject_cast<const QAbstractButton *>(ctrl))
        return b->text();
    if (const auto *k = qobject_cast<const TCheckBoxCell *>(ctrl))
        return k->Text();
    return ctrl ? ctrl->property("text").toString() : QString();
}

void TCtrlGrid::SetControlText(QWidget *ctrl, const QString &text)
{
    if (auto *c = qobject_cast<QComboBox *>(ctrl)) {
        const int i = c->findText(text, Qt::MatchExactly);
        // The index is set first because changing it rewrites the text of an editable box; free
        // text has to come after.
        c->setCurrentIndex(i);
        if (i < 0 && c->isEditable())
            c->setEditText(text);
        else if (i < 0)
            c->setPlaceholderText(text); // what a list-only box shows without a choice
    } else if (auto *e = qobject_cast<QLineEdit *>(ctrl)) {
        e->setText(text);
    } else if (auto *m = qobject_cast<QTextEdit *>(ctrl)) {
        m->setPlainText(text);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(ctrl)) {
        m->setPlainText(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(ctrl)) {
        b->setText(text);
    } else if (auto *k = qobject_cast<TCheckBoxCell *>(ctrl)) {
        k->SetText(text);
    } else if (ctrl) {
        ctrl->setProperty("text", text);
    }
}

bool TCtrlGrid::CanShowControl(int col, int row) const
{
    return ControlAt(col, row) && (Options() & goEditing) && m_showControls;
}

void TCtrlGrid::ShowControlAt(int col, int row)
{
    HideControl();
    ShowControl(col, row);
}

void TCtrlGrid::RefreshControl()
{
    // Taking a control down moves the focus and edits the cell, and either can lead back here;
    // showing a control in the middle of that would undo the takedown.
    if (!m_hiding && !m_destroying)
        ShowControlAt(Col(), Row());
}

void TCtrlGrid::ShowControl(int col, int row)
{
    if (!CanShowControl(col, row) || !HasWindow())
        return;
    // Only a cell shown whole takes a control.
    const QRect r = CellRect(col, row);
    if (r.isEmpty() || r.width() != ColWidths(col) || r.height() != RowHeights(row))
        return;
    HideEditor();
    QWidget *ctrl = ControlAt(col, row);
    m_shownCtrl = ctrl;
    PlaceControl(col, row);
    if (!IsPushButton(ctrl)) {
        LoadControlValue(col, row);
        ctrl->raise();
    }
    Q_EMIT OnControlShow(ctrl, ControlText(ctrl));
    ctrl->setFont(font());
    m_shownCol = col;
    m_shownRow = row;
}

void TCtrlGrid::Adopt(QWidget *ctrl)
{
    // A control already in the viewport keeps its recorded home; recording again would store the
    // viewport as the place to return to.
    if (ctrl->parentWidget() == viewport())
        return;
    auto known = std::find_if(m_adopted.begin(), m_adopted.end(),
                              [ctrl](const Adopted &a) { return a.Ctrl == ctrl; });
    if (known == m_adopted.end())
        m_adopted.push_back({ctrl, ctrl->parentWidget(), ctrl->parentWidget() != nullptr});
    else
        *known = {ctrl, ctrl->parentWidget(), ctrl->parentWidget() != nullptr};
    ctrl->setParent(viewport());
}

// The control covers the cell and its grid lines; a memo sits inside the cell.
void TCtrlGrid::PlaceControl(int col, int row)
{
    QWidget *ctrl = ControlAt(col, row);
    if (!ctrl)
        return;
    Adopt(ctrl);
    const QRect r = CellRect(col, row);
    const QRect bounds(r.x() - 1, r.y() - 1, r.width() + 2, r.height() + 2);
    if (auto *combo = qobject_cast<QComboBox *>(ctrl)) {
        combo->setGeometry(bounds);
        combo->show();
        // A combo box may not take the full height because of its size limits, and is then placed
        // by its lower edge. For a cell at y = 20, 24 high, a box 22 high goes to 20 + 24 - 22 + 1
        // = 23 if editable, ending level with the bounds at 45, and to 19 + 24 - 22 + 3 = 24 if
        // list-only.
        if (combo->height() != bounds.height()) {
            const int top = combo->isEditable() ? r.y() + r.height() - combo->height() + 1
                                                : combo->y() + r.height() - combo->height() + 3;
            combo->move(combo->x(), top);
        }
    } else if (IsMemo(ctrl)) {
        ctrl->setGeometry(r.x() + 2, r.y() + 2, r.width() - 4, r.height() - 4);
        ctrl->show();
    } else {
        ctrl->setGeometry(bounds);
        if (IsPushButton(ctrl))
            ctrl->hide(); // the grid paints the button face
        else
            ctrl->show();
    }
}

void TCtrlGrid::LoadControlValue(int col, int row)
{
    QWidget *ctrl = ControlAt(col, row);
    if (!ctrl)
        return;
    const QString &s = Cells(col, row);
    if (auto *combo = qobject_cast<QComboBox *>(ctrl)) {
        const int i = combo->findText(s, Qt::MatchExactly);
        // Clears what a previous cell may have left, since a box shared by several cells would
        // otherwise report that text for this one.
        combo->setPlaceholderText(QString());
        if (i >= 0 || s.isEmpty())
            combo->setCurrentIndex(i);
        else
            SetControlText(combo, s);
        return;
    }
    SetControlText(ctrl, s);
    ctrl->update();
}

// Ends the edit: reads the control, lets handlers alter the text, hides the control and stores the
// text if it differs from the cell. The cell comes from m_shownCol and m_shownRow, not Col() and
// Row(), because the selection may have moved on.
void TCtrlGrid::HideControl()
{
    if (!m_shownCtrl || m_hiding)
        return;
    m_hiding = true;
    QWidget *ctrl = m_shownCtrl;
    const int col = m_shownCol;
    const int row = m_shownRow;
    QString text = ControlText(ctrl);
    Q_EMIT OnControlHide(col, row, ctrl, text);
    // Cleared before the focus moves, so that ControlExit, run by the resulting focus-out, finds
    // nothing shown and does not reload or hide again.
    m_shownCtrl = nullptr;
    if (ctrl->isVisible()) {
        if (HoldsFocus(ctrl))
            setFocus(Qt::OtherFocusReason); // else hiding it would move the focus anywhere
        ctrl->hide();
    }
    // Equal texts skip SetEditText; this is how an edit cancelled by Esc, whose control was
    // reloaded from the cell, leaves the cell alone.
    if (text != Cells(col, row)) {
        SetEditText(col, row, text);
        InvalidateEditor(col, row);
    }
    m_hiding = false;
    if (Options() & goEditing)
        ShowEditor();
}

bool TCtrlGrid::SelectCell(int col, int row)
{
    const bool result = TStringGridEx::SelectCell(col, row);
    if (result)
        ShowControlAt(col, row);
    return result;
}

bool TCtrlGrid::CanEditShow() const
{
    // The in-place editor is refused on a cell that can show a control, unless the shown one is a
    // memo, which is why KeyPress hides the editor itself.
    return TStringGridEx::CanEditShow() && !(CanShowControl(Col(), Row()) && !IsMemo(m_shownCtrl));
}

void TCtrlGrid::TopLeftChanged()
{
    TStringGridEx::TopLeftChanged();
    // After scrolling, the cell may have a new rectangle or no longer be shown whole, so the
    // control is taken down and placed anew if it still fits.
    RefreshControl();
}

void TCtrlGrid::ColWidthsChanged()
{
    TStringGridEx::ColWidthsChanged();
    RefreshControl();
}

void TCtrlGrid::RowHeightsChanged()
{
    TStringGridEx::RowHeightsChanged();
    RefreshControl();
}

void TCtrlGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    TStringGridEx::SizeChanged(oldColCount, oldRowCount);
    InvalidateRow(RowCount() - 1);
    // Bindings counted from the end follow the new size: with -2 for the last row, going from 5 to
    // 6 rows moves the binding from row 4 to row 5.
    RefreshControl();
}

void TCtrlGrid::resizeEvent(QResizeEvent *event)
{
    TStringGridEx::resizeEvent(event);
    RefreshControl();
}

void TCtrlGrid::DoEnter()
{
    TStringGridEx::DoEnter();
    RefreshControl();
}

void TCtrlGrid::DoExit()
{
    // Focus passing from the grid into the shown control, or a child of it, starts an edit and
    // must not take the control down.
    if (m_shownCtrl && !HoldsFocus(m_shownCtrl))
        HideControl();
    TStringGridEx::DoExit();
}

// ---- painting ----

void TCtrlGrid::DrawCell(QPainter &painter, int col, int row, const QRect &rect,
                         TGridDrawState state)
{
    if (state & gdFixed) {
        TStringGridEx::DrawCell(painter, col, row, rect, state);
        return;
    }
    // Bound and plain cells alike are painted without the selection highlight.
    painter.setBrush(Color());
    painter.setPen(palette().color(QPalette::Text));
    QWidget *ctrl = ControlAt(col, row);
    if (auto *box = qobject_cast<TCheckBoxCell *>(ctrl)) {
        const QRect r(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1);
        painter.fillRect(r, box->Color());
        // The mark depends on the cell's text, not on the box's own state, because one box may
        // serve many cells.
        if (Cells(col, row) == u"1") {
            painter.setPen(box->CheckColor());
            painter.setBrush(box->CheckColor());
            TCheckBoxCell::DrawCheckMark(painter, r);
        }
    } else if (IsPushButton(ctrl)) {
        DrawButtonCell(painter, col, row, bool(state & gdFocused),
                       col == Col() && row == Row() && m_btnDrawnDown);
    } else {
        TStringGridEx::DrawCell(painter, col, row, rect, state);
    }
}

void TCtrlGrid::DrawButtonCell(QPainter &painter, int col, int row, bool focused, bool pressed)
{
    QRect r = CellRect(col, row);
    if (col != Col() || row != Row())
        r = QRect(r.topLeft(), QSize(ColWidths(col), RowHeights(row)));
    if (focused)
        r.adjust(1, 1, -1, -1);
    QWidget *ctrl = ControlAt(col, row);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = r;
    option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    // initFrom copies the focus state of the grid itself, which would make each button cell look
    // focused; the shade rectangle below marks the focused one.
    option.state &= ~QStyle::State_HasFocus;
    painter.save();
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (ctrl) {
        painter.setFont(ctrl->font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, ControlText(ctrl));
    }
    if (focused)
        qDrawShadeRect(&painter, inner.adjusted(-1, -1, 1, 1), palette(), pressed, 1);
    painter.restore();
}

// ---- mouse and keys ----

bool TCtrlGrid::OnCurrentCell(int x, int y) const
{
    const TGridCoord c = MouseCoord(x, y);
    return c.X == Col() && c.Y == Row();
}

void TCtrlGrid::ClickButton()
{
    if (auto *button = qobject_cast<QAbstractButton *>(m_shownCtrl.data()))
        button->click();
}

void TCtrlGrid::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    // The base class goes first because the press may select another cell and so change
    // m_shownCtrl; a button can then react to the click that selects its cell.
    TStringGridEx::MouseDown(button, shift, x, y);
    if (m_shownCtrl && button == Qt::LeftButton && OnCurrentCell(x, y) &&
        IsPushButton(m_shownCtrl)) {
        m_btnMouseDown = m_btnDrawnDown = true;
        InvalidateCell(Col(), Row());
    }
    m_lastSelection = Selection();
}

void TCtrlGrid::MouseMove(TShiftState shift, int x, int y)
{
    TStringGridEx::MouseMove(shift, x, y);
    if (m_btnMouseDown && OnCurrentCell(x, y) != m_btnDrawnDown) {
        m_btnDrawnDown = !m_btnDrawnDown;
        InvalidateCell(Col(), Row());
    }
}

void TCtrlGrid::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    TStringGridEx::MouseUp(button, shift, x, y);
    if (!m_btnMouseDown)
        return;
    // If the pointer was moved off the cell, the face is already up and no click follows. The
    // flags are reset before the click so that its handlers find the button released.
    const bool click = m_btnDrawnDown;
    m_btnMouseDown = m_btnDrawnDown = false;
    InvalidateCell(Col(), Row());
    if (click)
        ClickButton();
}

// With a control shown but the focus still on the grid, keys act on the control from here: Enter
// starts the edit or clicks, Space toggles, presses or moves the focus in.
void TCtrlGrid::KeyDown(int &key, TShiftState shift)
{
    m_lastSelection = Selection();
    QWidget *ctrl = m_shownCtrl;
    if (!ctrl) {
        TStringGridEx::KeyDown(key, shift);
        return;
    }
    auto *box = qobject_cast<TCheckBoxCell *>(ctrl);
    const bool empty = Cells(Col(), Row()).isEmpty();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *combo = qobject_cast<QComboBox *>(ctrl)) {
            // Enter on an empty cell preselects the binding's default text; if the list lacks it,
            // findText gives -1 and nothing is chosen.
            if (empty)
                combo->setCurrentIndex(combo->findText(DefaultText(Col(), Row())));
            combo->setFocus(Qt::OtherFocusReason);
        } else if (box) {
            TStringGridEx::KeyDown(key, shift);
        } else if (IsPushButton(ctrl)) {
            m_btnDrawnDown = false;
            InvalidateCell(Col(), Row());
            ClickButton();
        } else {
            if (empty && !IsMemo(ctrl))
                SetControlText(ctrl, DefaultText(Col(), Row()));
            ctrl->setFocus(Qt::OtherFocusReason);
        }
        break;
    case Qt::Key_Space:
        if (IsPushButton(ctrl)) {
            // Only the face sinks here; the click comes in KeyUp, when Space is released.
            m_btnKeyDown = m_btnDrawnDown = true;
            InvalidateCell(Col(), Row());
        } else if (box) {
            box->Click();
        } else {
            ctrl->setFocus(Qt::OtherFocusReason);
        }
        key = 0;
        break;
    case Qt::Key_F2:
        if (IsMemo(ctrl))
            ctrl->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_Escape:
        m_escPressed = true;
        DoExit();
        break;
    default:
        TStringGridEx::KeyDown(key, shift);
        break;
    }
}

void TCtrlGrid::KeyUp(int &key, TShiftState shift)
{
    if (m_shownCtrl && key == Qt::Key_Space && m_btnKeyDown) {
        m_btnKeyDown = m_btnDrawnDown = false;
        InvalidateCell(Col(), Row());
        ClickButton();
        return;
    }
    TStringGridEx::KeyUp(key, shift);
}

// Typing on a cell whose memo is shown but not focused starts the memo with that character.
void TCtrlGrid::KeyPress(QChar &key)
{
    QWidget *ctrl = m_shownCtrl;
    if (IsMemo(ctrl) && !HoldsFocus(ctrl) && key.unicode() >= 0x20) {
        auto *text = qobject_cast<QTextEdit *>(ctrl);
        auto *plain = qobject_cast<QPlainTextEdit *>(ctrl);
        const bool readOnly = text ? text->isReadOnly() : plain->isReadOnly();
        if (!readOnly) {
            HideEditor(); // the memo takes the character, not the editor beneath it
            // This replaces the whole memo text: typing x on a cell holding abc leaves x, with the
            // cursor after it for the next character.
            SetControlText(ctrl, QString(key));
            if (text)
                text->moveCursor(QTextCursor::End);
            else
                plain->moveCursor(QTextCursor::End);
            key = QChar();
        }
        ctrl->setFocus(Qt::OtherFocusReason);
    }
    TStringGridEx::KeyPress(key);
}

// ---- hooks on bound controls ----

bool TCtrlGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *ctrl = qobject_cast<QWidget *>(watched);
    if (ctrl && m_ctrls.IsBound(ctrl)) {
        if (event->type() == QEvent::KeyPress)
            return ControlKeyPress(ctrl, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A drop-down list opening or the window losing activation is no exit.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                ControlExit(ctrl);
        }
    }
    return TStringGridEx::eventFilter(watched, event);
}

// Enter (except in a memo) and Esc give the focus back to the grid; Esc discards the edit.
bool TCtrlGrid::ControlKeyPress(QWidget *ctrl, QKeyEvent *event)
{
    // The current cell may have lost its binding while the control kept the focus; the key then
    // still goes on to the control.
    if (FindEntry(Col(), Row()) < 0) {
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (IsMemo(ctrl))
            return false;
        setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Escape:
        // Must be set before setFocus, whose focus-out runs ControlExit at once and looks at the
        // flag.
        m_escPressed = true;
        setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return false;
    }
}

// Runs when a bound control loses the focus. After Esc, the cell's text is first loaded back into
// the control, so HideControl finds both equal; otherwise the edited text is stored.
void TCtrlGrid::ControlExit(QWidget *)
{
    if (FindEntry(Col(), Row()) < 0) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_escPressed) {
        if (m_shownCtrl)
            LoadControlValue(m_shownCol, m_shownRow);
        m_escPressed = false;
    }
    // A push button's widget stays hidden, so it is not taken down here and remains the shown
    // control.
    if (m_shownCtrl && m_shownCtrl->isVisible())
        HideControl();
}

} // namespace zq
