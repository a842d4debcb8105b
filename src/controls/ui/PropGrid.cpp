/*
 * Draws and runs a two-column grid of captions and values whose records live in m_list. One line
 * edit and two small buttons serve the whole grid and are moved onto the current row, m_row. A
 * finished edit takes the focus off the line edit, which leads through EditLeft to Commit; Commit
 * asks OnValueChanging, stores the value and reports it to OnValueChange. Enter, the arrow keys,
 * double clicks and drop-down picks use that route by moving the focus to the grid. Changes to
 * rows or sections need a new layout before the editor can be loaded and placed again.
 */
#include "PropGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

namespace zq {

namespace {

constexpr int kButtonSize = 14;

// A range test on the enumeration, so the kinds from pkList to pkFixedNamedColor must stay in one
// run, and a kind inserted between them gets the drop-down button.
bool IsDropDownKind(uint8_t kind)
{
    return kind >= pkList && kind <= pkFixedNamedColor;
}

// Also a range test, with the same demand on the order of the enumeration. PlaceEditor tries the
// drop-down range first.
bool IsEllipsisKind(uint8_t kind)
{
    return kind >= pkValueButton && kind <= pkDirectoryName;
}

bool IsNamedKind(uint8_t kind)
{
    return kind == pkNamedColor || kind == pkFixedNamedColor;
}

// pkPlain and every kind numbered after it count as display only. Commit leaves these rows alone
// whatever the editor holds.
bool CommitsNothing(uint8_t kind)
{
    return kind == pkReadOnly || kind == pkColorButton || kind >= pkPlain;
}

// Decides whether the user may type. Kinds that are read-only here can still change, because
// setText works on a read-only line edit; that is how a list pick or a double click gets its value
// in. The grid's keyPressEvent asks this too before typing starts an edit.
bool EditReadOnly(uint8_t kind)
{
    switch (kind) {
    case pkText:
    case pkList:
    case pkNamedColor:
    case pkValueButton:
    case pkFileName:
    case pkDirectoryName:
        return false;
    default:
        return true;
    }
}

// The glyphs of the two buttons: a small down-pointing triangle and three small squares.
QIcon ButtonGlyph(bool ellipsis)
{
    QPixmap pm(10, 10);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The squares are 2 pixels wide with a gap of 1, at x = 1, 4 and 7 of the 10-pixel image.
    if (ellipsis) {
        for (int i = 0; i < 3; ++i)
            p.drawRect(1 + i * 3, 6, 2, 2);
    } else {
        const QPointF tri[] = {{1.5, 3.5}, {8.5, 3.5}, {5, 7}};
        p.drawPolygon(tri, 3);
    }
    return QIcon(pm);
}

// Draws named colours with their swatch, other items as plain text.
class TPopupDelegate : public QStyledItemDelegate
{
public:
    explicit TPopupDelegate(TPropGridPopupList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }
    // Paints the item entirely by itself, without the base class. The text colour and the swatch
    // switch are read from the list at each paint, so OpenDropDown can change them for each row it
    // serves.
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : m_list->TextColor());
        const QString text = index.data(Qt::DisplayRole).toString();
        QRect r = option.rect;
        if (m_list->Swatches()) {
            // The swatch colour comes from the value kept under Qt::UserRole, since the display
            // text is only the colour's name. A value that gives no colour gets a white swatch.
            const std::optional<TColor> c = ColorOfValue(index.data(Qt::UserRole).toString());
            const QRect swatch(r.left() + 4, r.top() + (r.height() - 10) / 2, 10, 10);
            p->fillRect(swatch, c ? ToQColor(*c) : QColor(Qt::white));
            p->drawRect(swatch);
            r.setLeft(r.left() + 15 + 2);
        } else {
            r.setLeft(r.left() + 2);
        }
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The same height as itemHeight in OpenDropDown, which sizes the popup as a number of such
        // items. Change both together, or the last item is cut off or a gap stays below it.
        s.setHeight(std::max(15, option.fontMetrics.height() + 2));
        return s;
    }

private:
    TPropGridPopupList *m_list;
};

} // namespace

// The in-place editor: a borderless line edit that hands its keys and focus changes to the grid.
class TPropEdit : public QLineEdit
{
public:
    // A child of the viewport, so its position is in the same coordinates as RowRect.
    explicit TPropEdit(TPropGrid *grid)
        : QLineEdit(grid->viewport())
        , m_grid(grid)
    {
        setFrame(false);
        setAttribute(Qt::WA_InputMethodEnabled);
    }

protected:
    // The grid sees each key first, and the line edit gets only those it did not mark as handled.
    void keyPressEvent(QKeyEvent *event) override
    {
        bool handled = false;
        m_grid->EditKey(event, handled);
        if (!handled)
            QLineEdit::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        m_grid->EditEntered();
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // Losing the focus to a popup does not end the edit, so nothing is committed then. In the
        // other cases Qt has already recorded the new focus widget when this event arrives, so
        // EditLeft learns where the focus went.
        if (event->reason() != Qt::PopupFocusReason)
            m_grid->EditLeft(QApplication::focusWidget());
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // The base class goes first, because EditDoubleClicked may replace the text and move the
        // focus away.
        QLineEdit::mouseDoubleClickEvent(event);
        m_grid->EditDoubleClicked();
    }

private:
    TPropGrid *m_grid;
};

// ---- popup list

TPropGridPopupList::TPropGridPopupList(QWidget *owner)
    : QListWidget(owner)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setItemDelegate(new TPopupDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::Box);
    hide();
}

// Shifts the popup back inside the screen. QRect::right() is left + width - 1, hence the + 1: on a
// screen 1920 wide starting at 0, a popup 100 wide asked for at x = 1900 goes to 1820. The left
// and top limits are applied last, so a popup larger than the screen keeps its upper left corner
// visible.
QPoint TPropGridPopupList::FitOnScreen(QPoint pos, QSize size, const QRect &screen)
{
    if (pos.x() + size.width() > screen.right() + 1)
        pos.setX(screen.right() + 1 - size.width());
    if (pos.y() + size.height() > screen.bottom() + 1)
        pos.setY(screen.bottom() + 1 - size.height());
    pos.setX(std::max(pos.x(), screen.left()));
    pos.setY(std::max(pos.y(), screen.top()));
    return pos;
}

// Shows the list at a global position. A list still open is first closed through ClosePopup, so it
// reports nothing for the row it served before.
void TPropGridPopupList::Popup(int x, int y)
{
    if (isVisible())
        ClosePopup();
    // Used as the bounds when Qt knows no screen at all; it is large enough to leave ordinary
    // positions unchanged.
    QRect area(0, 0, 1 << 16, 1 << 16);
    if (const QScreen *s = QGuiApplication::screenAt(QPoint(x, y)))
        area = s->availableGeometry();
    else if (const QScreen *p = QGuiApplication::primaryScreen())
        area = p->availableGeometry();
    move(FitOnScreen(QPoint(x, y), size(), area));
    m_closeKey = 13;
    show();
    setFocus(Qt::PopupFocusReason);
}

// Closes without a report: m_closing keeps hideEvent from calling OnPopupClose, so no value is
// taken over. Other ways of closing do report.
void TPropGridPopupList::ClosePopup()
{
    if (!isVisible())
        return;
    m_closing = true;
    hide();
    m_closing = false;
}

void TPropGridPopupList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // 27 stands for cancel and 13 for accept. The key must be set before hide(), because
        // hideEvent passes it on.
        m_closeKey = event->key() == Qt::Key_Escape ? 27 : 13;
        hide();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPropGridPopupList::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class updates the selection first. The list then closes only when the button was
    // released over a selected item, not over empty space.
    QListWidget::mouseReleaseEvent(event);
    if (QListWidgetItem *item = itemAt(event->position().toPoint()); item && item->isSelected()) {
        m_closeKey = 13;
        hide();
    }
}

// Every way of hiding the popup ends here, including Qt closing it on a click outside. In that
// case m_closeKey is still 13, so the selected item counts as accepted. The key returns to 13
// afterwards so that one cancel does not affect the next opening.
void TPropGridPopupList::hideEvent(QHideEvent *event)
{
    QListWidget::hideEvent(event);
    if (!m_closing && OnPopupClose)
        OnPopupClose(m_closeKey);
    m_closeKey = 13;
}

// ---- grid

TPropGrid::TPropGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and the split cursor and the
    // hints for cut-off texts would not appear on hovering.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    m_rowHeight = std::max(18, fontMetrics().height() + 5);
    m_edit = new TPropEdit(this);
    m_edit->move(-10000, -10000);
    // The buttons take no focus, so clicking one leaves the editor's focus and unfinished text
    // alone and commits nothing. Both are shared by all rows and stay hidden until PlaceEditor
    // shows one.
    for (QToolButton **button : {&m_dropButton, &m_ellipsisButton}) {
        *button = new QToolButton(viewport());
        (*button)->setFixedSize(kButtonSize, kButtonSize);
        (*button)->setIcon(ButtonGlyph(button == &m_ellipsisButton));
        (*button)->setIconSize(QSize(10, 10));
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->hide();
    }
    connect(m_dropButton, &QToolButton::clicked, this, [this] {
        // The click that closed the open list also reaches this button. PopupClosed left a mark
        // for that case, and the click is used up here instead of opening the list again.
        if (m_dropClosedByButton) {
            m_dropClosedByButton = false;
            return;
        }
        OpenDropDown();
    });
    connect(m_ellipsisButton, &QToolButton::clicked, this, &TPropGrid::RunButtonAction);
    m_popup = new TPropGridPopupList(this);
    m_popup->OnPopupClose = [this](int key) { PopupClosed(key); };
    // Comes last because it hides, loads and places the editor and the buttons, which must exist
    // by then.
    LayoutRows();
}

TPropGrid::~TPropGrid()
{
    // Nothing is committed or reported while the grid goes.
    m_quietFocus = true;
    // Qt deletes child widgets only in the base destructors, when this class's members are already
    // gone. The popup must no longer call back into the grid by then, and the editor is deleted
    // here while its grid is still whole.
    m_popup->OnPopupClose = nullptr;
    delete m_edit;
    m_edit = nullptr;
}

void TPropGrid::SetCount(int value)
{
    if (value < 0 || value == Count())
        return;
    m_list.SetCount(value);
    LayoutRows();
}

void TPropGrid::SetKeyColWidth(int value)
{
    m_keyColWidth = value;
    PlaceEditor();
    Repaint();
}

void TPropGrid::SetBreakBySection(bool value)
{
    m_list.SetBreakBySection(value);
    LayoutRows();
}

void TPropGrid::SetItem(int index, uint8_t kind, const QString &caption, const QString &value,
                        const QString &section, TColor captionColor, TColor valueColor,
                        const QString &colorText)
{
    SetCaption(index, caption);
    SetValue(index, value);
    SetSection(index, section);
    SetKind(index, kind);
    SetCaptionColor(index, captionColor);
    SetValueColor(index, valueColor);
    SetColorText(index, colorText);
}

void TPropGrid::SetCaption(int index, const QString &value)
{
    m_list.Row(index).Caption = value;
    Repaint();
}

// Stores the value without calling OnValueChanging or OnValueChange; those belong to edits that go
// through Commit. If the row is the current one, the editor's text is replaced as well, so
// unfinished typing there is lost.
void TPropGrid::SetValue(int index, const QString &value)
{
    TPropRec &rec = m_list.Row(index);
    rec.Value = value;
    if (index == CurrentIndex() && !m_list.IsHeader(m_row) && rec.Kind != pkColorButton)
        m_edit->setText(EditTextOf(rec));
    Repaint();
}

QString TPropGrid::GetValue(int index) const
{
    return m_list.Row(index).Value;
}

void TPropGrid::SetSection(int index, const QString &value)
{
    m_list.Row(index).Section = value;
    if (BreakBySection())
        Repaint();
}

QString TPropGrid::GetSection(int index) const
{
    return m_list.Row(index).Section;
}

void TPropGrid::SetKind(int index, uint8_t kind)
{
    m_list.SetKind(index, kind);
}

void TPropGrid::SetCaptionColor(int index, TColor color)
{
    m_list.Row(index).CaptionColor = color;
}

// Stores the colour only. RefreshEditColor brings it into the editor when the row is current, and
// repaints.
void TPropGrid::SetValueColor(int index, TColor color)
{
    m_list.Row(index).ValueColor = color;
}

void TPropGrid::SetColorText(int index, const QString &text)
{
    m_list.Row(index).ColorText = text;
}

// The list remains owned by the record, so the pointer must not be deleted. It is null for a row
// without a pick list.
QStringList *TPropGrid::GetPickList(int index)
{
    return m_list.Row(index).PickList.get();
}

void TPropGrid::SetSectionOpen(int index, bool open)
{
    m_list.Row(index).SectionOpen = open;
    LayoutRows();
}

bool TPropGrid::GetSectionOpen(int index) const
{
    return m_list.Row(index).SectionOpen;
}

void TPropGrid::ExpandSection(int index)
{
    m_list.ExpandSection(index);
    if (BreakBySection())
        LayoutRows();
}

void TPropGrid::RefreshEditColor()
{
    const int index = CurrentIndex();
    if (index >= 0 && !m_list.IsHeader(m_row)) {
        QPalette pal = m_edit->palette();
        pal.setColor(QPalette::Text, ToQColor(m_list.Row(index).ValueColor));
        m_edit->setPalette(pal);
    }
    Repaint();
}

// Works out the grid rows afresh and keeps the same item current, though its grid row may have
// moved: the item's index is taken before Layout and turned back into a row after it. The editor
// is reloaded from the record, so text not yet committed is dropped.
void TPropGrid::LayoutRows()
{
    const int remembered = CurrentIndex();
    m_list.Layout();
    m_row = m_list.RowMap().empty() ? 0 : m_list.GridRowOf(remembered);
    UpdateScrollRange();
    HideEditor();
    LoadEditor();
    PlaceEditor();
    Repaint();
}

// The scroll bar counts rows, not pixels. With a viewport 200 high and rows of 18, 11 whole rows
// fit, so 21 grid rows give a range of 0 to 10. At least one row counts as visible, even in a
// viewport lower than a row.
void TPropGrid::UpdateScrollRange()
{
    const int visible = std::max(1, viewport()->height() / m_rowHeight);
    verticalScrollBar()->setRange(0, std::max(0, GridRowCount() - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
}

int TPropGrid::TopRow() const
{
    return verticalScrollBar()->value();
}

// The rectangle is in viewport coordinates and may lie outside the viewport: with row 3 on top and
// rows of 18, row 5 starts at y = 36 and row 2 at -18.
QRect TPropGrid::RowRect(int gridRow) const
{
    return QRect(0, (gridRow - TopRow()) * m_rowHeight, viewport()->width(), m_rowHeight);
}

// Negative y is handled apart because integer division rounds towards zero: -5 / 18 is 0 and would
// give the top row. There is no upper limit, so the result can lie past the last row; SelectRow
// rejects such rows.
int TPropGrid::GridRowAt(int y) const
{
    return y < 0 ? -1 : TopRow() + y / m_rowHeight;
}

// The editor is moved far away rather than hidden, because a hidden widget loses the focus, and
// that would end the edit through EditLeft. PaintRow relies on the negative x to see that the
// editor is not on the row.
void TPropGrid::HideEditor()
{
    m_edit->move(-10000, -10000);
    m_dropButton->hide();
    m_ellipsisButton->hide();
}

// Puts the editor and the fitting button on the current row, starting from the hidden state, so
// each early return leaves them out of sight. A row scrolled out of view keeps its text and focus
// this way. It must run after anything that changes the current row, the scroll position, the
// column width or the row height.
void TPropGrid::PlaceEditor()
{
    HideEditor();
    const int index = CurrentIndex();
    if (index < 0 || m_list.IsHeader(m_row))
        return;
    const uint8_t kind = m_list.Row(index).Kind;
    const QRect r = RowRect(m_row);
    if (r.bottom() < 0 || r.top() >= viewport()->height())
        return;
    const int right = viewport()->width();
    QToolButton *button = IsDropDownKind(kind)   ? m_dropButton
                          : IsEllipsisKind(kind) ? m_ellipsisButton
                                                 : nullptr;
    if (button) {
        button->move(right - kButtonSize, r.top() + (m_rowHeight - kButtonSize) / 2);
        button->show();
    }
    m_edit->setReadOnly(EditReadOnly(kind));
    // Such a row has only its button; PaintRow goes on drawing its value.
    if (kind == pkColorButton)
        return;
    const int left = m_keyColWidth + 1;
    // With a viewport 300 wide, a caption column of 100 and a button, the editor starts at 101 and
    // is 300 - 101 - 15 = 184 wide. The height leaves the row's frame and dividing line free.
    m_edit->setGeometry(left, r.top() + 1, right - left - (button ? kButtonSize + 1 : 0),
                        m_rowHeight - 3);
}

// The text the editor starts with. Named colours appear under their name from the pick list, or as
// the raw value when the list has none; Commit turns the text back with NamedValueOf.
QString TPropGrid::EditTextOf(const TPropRec &rec) const
{
    if (rec.Kind == pkColorButton)
        return {};
    if (IsNamedKind(rec.Kind) && rec.PickList)
        return NameOfValue(*rec.PickList, rec.Value).value_or(rec.Value);
    return rec.Value;
}

void TPropGrid::LoadEditor()
{
    const int index = CurrentIndex();
    if (index < 0 || m_list.IsHeader(m_row)) {
        m_edit->clear();
        return;
    }
    const TPropRec &rec = m_list.Row(index);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, ToQColor(rec.ValueColor));
    m_edit->setPalette(pal);
    m_edit->setText(EditTextOf(rec));
}

// The text painted for a row without the editor. Unlike EditTextOf, a colour without a name is
// shown through ColorValueText, and a colour button shows its ColorText unless the value is empty.
QString TPropGrid::DisplayText(int index) const
{
    const TPropRec &rec = m_list.Row(index);
    if (IsNamedKind(rec.Kind)) {
        if (rec.PickList)
            if (auto name = NameOfValue(*rec.PickList, rec.Value))
                return *name;
        return ColorValueText(rec.Value);
    }
    if (rec.Kind == pkColorButton)
        return rec.Value.isEmpty() ? QString() : rec.ColorText;
    return rec.Value;
}

// Moves the focus to the grid without a commit, since EditLeft returns at once while the flag is
// set. Callers that want to keep the text must call Commit themselves.
void TPropGrid::TakeFocusQuietly()
{
    m_quietFocus = true;
    setFocus(Qt::OtherFocusReason);
    m_quietFocus = false;
}

bool TPropGrid::SelectRow(int gridRow)
{
    // A refused value blocks changing rows until the editor is entered again. The last row in
    // GridRowCount() is no row to select, and paintEvent does not draw it either.
    if (m_refused || gridRow < 0 || gridRow >= GridRowCount() - 1)
        return false;
    // Text still in the editor is dropped here, not committed, because LoadEditor overwrites it.
    // mousePressEvent and EditLeft therefore commit before they come here.
    if (m_edit->hasFocus())
        TakeFocusQuietly();
    m_row = gridRow;
    LoadEditor();
    HideEditor();
    const int top = TopRow();
    const int visible = std::max(1, viewport()->height() / m_rowHeight);
    // Scrolls just far enough to show the row: with 11 visible rows and row 0 on top, selecting
    // row 12 makes row 2 the top one. m_row is already set, so the editor placed during scrolling
    // goes to the new row.
    if (gridRow < top)
        verticalScrollBar()->setValue(gridRow);
    else if (gridRow >= top + visible)
        verticalScrollBar()->setValue(gridRow - visible + 1);
    PlaceEditor();
    Repaint();
    return true;
}

// Stores the editor's text in the current record. It returns false only when OnValueChanging
// refused the value; having nothing to store counts as success, so callers may go on.
bool TPropGrid::Commit()
{
    const int index = CurrentIndex();
    if (index < 0 || m_list.IsHeader(m_row))
        return true;
    TPropRec &rec = m_list.Row(index);
    if (CommitsNothing(rec.Kind))
        return true;
    const bool named = IsNamedKind(rec.Kind);
    // An empty list that outlives the call, so names can refer to it, or to the row's own list,
    // without a copy.
    static const QStringList none;
    const QStringList &names = rec.PickList ? *rec.PickList : none;
    QString value = named ? NamedValueOf(names, m_edit->text()) : m_edit->text();
    // Unchanged text ends here, so merely visiting a row calls no handler.
    if (value == rec.Value)
        return true;
    bool update = true;
    if (OnValueChanging) {
        // For named colours the handler gets the value in the form ColorValueText gives it.
        // Whatever value holds after the call is stored.
        if (named)
            value = ColorValueText(value);
        OnValueChanging(index, value, update);
    }
    if (!update) {
        // A refusal puts the stored value back and returns the focus to the editor, so the user
        // stays on the row.
        m_edit->setText(EditTextOf(rec));
        m_refused = true;
        m_edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString before = rec.Value;
    rec.Value = value;
    if (OnValueChange)
        OnValueChange(index, before, value);
    Repaint();
    return true;
}

// Runs whenever the editor gains the focus and clears what an earlier edit left: the refusal,
// which would block SelectRow, and a row move still waiting.
void TPropGrid::EditEntered()
{
    m_refused = false;
    m_buttonAction = false;
    m_pendingMove = 0;
}

// Ends an edit when the focus leaves the editor. Nothing happens if the grid took the focus
// quietly, or if the focus went to the popup or back to the editor, as the edit then goes on.
void TPropGrid::EditLeft(QWidget *now)
{
    if (m_quietFocus || now == m_popup || now == m_edit)
        return;
    // Read and cleared before the commit, so a refused value leaves no move behind to be carried
    // out later.
    const int move = m_pendingMove;
    m_pendingMove = 0;
    if (!Commit())
        return;
    // The row changes only after a successful commit and only if the focus really reached the
    // grid. With GridRowCount() at 6 the rows are 0 to 4, so Down on row 4 commits and stays
    // there.
    if (move != 0 && now == this) {
        int target = m_row + move;
        if (target >= 0 && target < GridRowCount() - 1)
            SelectRow(target);
    }
}

void TPropGrid::EditKey(QKeyEvent *event, bool &handled)
{
    const int index = CurrentIndex();
    if (index < 0)
        return;
    const uint8_t kind = m_list.Row(index).Kind;
    // Arrow and Enter keys on the keypad carry an extra modifier; removing it makes them act like
    // the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    handled = true;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape brings back the stored value and keeps the editor open.
        m_edit->setText(EditTextOf(m_list.Row(index)));
        m_edit->selectAll();
        return;
    case Qt::Key_Down:
        // Alt+Down is used up even on rows without a drop-down, so it does not reach the line
        // edit. A plain Down goes on to the code shared with Up.
        if (mods == Qt::AltModifier) {
            if (IsDropDownKind(kind))
                OpenDropDown();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Up:
        if (mods == Qt::NoModifier) {
            // The move is only noted here. Taking the focus away runs EditLeft, which commits
            // first and then moves, so a refused value keeps the row.
            m_pendingMove = event->key() == Qt::Key_Down ? 1 : -1;
            setFocus(Qt::OtherFocusReason);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::ControlModifier) {
            if (IsEllipsisKind(kind))
                RunButtonAction();
            return;
        }
        // Giving up the focus is the commit; the grid then has the focus, and Enter, F2 or typing
        // returns to the editor.
        setFocus(Qt::OtherFocusReason);
        return;
    default:
        break;
    }
    handled = false;
}

// Toggles two-state values and asks for a colour on pkNamedColor rows; on other rows a double
// click keeps its usual effect. Leaving the editor at the end commits the new text.
void TPropGrid::EditDoubleClicked()
{
    const int index = CurrentIndex();
    if (index < 0)
        return;
    TPropRec &rec = m_list.Row(index);
    if (rec.Kind == pkTrueFalse || rec.Kind == pkYesNo) {
        m_edit->setText(ToggledValue(rec.Kind, m_edit->text()));
    } else if (rec.Kind == pkNamedColor) {
        const QString value = rec.Value;
        if (OnNeedColor)
            OnNeedColor(index, value);
        // Shows what the record holds after the handler, so a colour the handler set replaces the
        // text that was in the editor.
        m_edit->setText(EditTextOf(m_list.Row(index)));
    } else {
        return;
    }
    setFocus(Qt::OtherFocusReason);
}

void TPropGrid::RunButtonAction()
{
    const int index = CurrentIndex();
    if (index < 0 || m_list.IsHeader(m_row))
        return;
    m_buttonAction = true;
    const TPropRec &rec = m_list.Row(index);
    if (!IsEllipsisKind(rec.Kind))
        return;
    // A copy, since the handler may set a new value on this same row while it runs.
    const QString value = rec.Value;
    const auto &handler = rec.Kind == pkColorButton     ? OnNeedColor
                          : rec.Kind == pkFileName      ? OnNeedFileName
                          : rec.Kind == pkDirectoryName ? OnNeedDirectoryName
                                                        : OnNeedValue;
    if (handler)
        handler(index, value);
}

// Fills and opens the list for the current row. The two-state kinds have fixed lists, the others
// their own pick list, and a row without one gets an empty popup. For named colours each item
// shows the name and carries the value for its swatch.
void TPropGrid::OpenDropDown()
{
    const int index = CurrentIndex();
    if (index < 0 || m_list.IsHeader(m_row))
        return;
    m_buttonAction = true;
    const TPropRec &rec = m_list.Row(index);
    const bool named = IsNamedKind(rec.Kind);
    m_popup->clear();
    m_popup->SetSwatches(named);
    m_popup->SetTextColor(ToQColor(rec.ValueColor));
    m_popup->setFont(font());
    static const QStringList none;
    const QStringList &source = rec.Kind == pkTrueFalse ? TrueFalseList()
                                : rec.Kind == pkYesNo   ? YesNoList()
                                : rec.PickList          ? *rec.PickList
                                                        : none;
    // The item to preselect. For named colours it is compared by name, so the editor's text is
    // used, not the stored value.
    const QString selectText = named ? m_edit->text() : rec.Value;
    int widest = 0;
    for (const QString &line : source) {
        const QString text = named ? NamedListName(line) : line;
        auto *item = new QListWidgetItem(text, m_popup);
        item->setData(Qt::UserRole, named ? NamedListValue(line) : line);
        if (text == selectText)
            m_popup->setCurrentItem(item);
        widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    }
    const int itemHeight = std::max(15, fontMetrics().height() + 2);
    // As wide as the value column or the widest text with its margins, whichever is more; swatches
    // need the larger margin.
    const int width = std::max(viewport()->width() - m_keyColWidth - 2, widest + (named ? 28 : 10));
    // Room for at least two items: with items 15 high, one item gives 2 * 15 + 2 = 32, and five
    // give 77 if m_dropDownCount allows them.
    const int height = std::max(2, std::min(m_dropDownCount, m_popup->count())) * itemHeight + 2;
    m_popup->resize(width, height);
    const QPoint at = m_edit->mapToGlobal(QPoint(0, m_rowHeight - 3));
    // Keeps the right edge in place and lets a wide list grow to the left. With a viewport of 300
    // and a column of 100, the editor starts at 101; a list 278 wide starts 80 further left, at
    // 21, and ends at 299, just as one 198 wide does.
    const int x = at.x() + viewport()->width() - width - m_keyColWidth - 2;
    m_popup->Popup(x, at.y());
}

// Takes the picked text over unless the list was cancelled.
void TPropGrid::PopupClosed(int key)
{
    QListWidgetItem *item = m_popup->currentItem();
    if (item && item->isSelected() && key != 27)
        m_edit->setText(item->text());
    if (m_dropButton->underMouse())
        m_dropClosedByButton = true;
    // The focus goes to the editor first so that it can then leave it; only this leaving runs
    // EditLeft and the commit. After a cancel the editor's text is unchanged and is committed in
    // the same way.
    m_edit->setFocus(Qt::OtherFocusReason);
    setFocus(Qt::OtherFocusReason);
}

// The open state is kept in the record that the header row stands for. The header becomes the
// current row, and its position is looked up again by index after the layout. Loading the editor
// drops unfinished text, so mousePressEvent commits before calling this.
void TPropGrid::ToggleSection(int gridRow)
{
    const int index = m_list.IndexOfGridRow(gridRow);
    if (index < 0)
        return;
    TPropRec &rec = m_list.Row(index);
    rec.SectionOpen = !rec.SectionOpen;
    m_row = gridRow;
    m_list.Layout();
    m_row = m_list.GridRowOf(index);
    UpdateScrollRange();
    LoadEditor();
    PlaceEditor();
    Repaint();
}

void TPropGrid::Repaint()
{
    viewport()->update();
}

void TPropGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    PlaceEditor();
}

// Replaces the scroll area's own handling: the scroll position is a row number, so the editor is
// placed anew and everything is redrawn.
void TPropGrid::scrollContentsBy(int, int)
{
    PlaceEditor();
    Repaint();
}

void TPropGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The same formula as in the constructor. The row height feeds the scroll range and the
        // editor's position, so both are updated after it.
        m_rowHeight = std::max(18, fontMetrics().height() + 5);
        m_edit->setFont(font());
        UpdateScrollRange();
        PlaceEditor();
    }
}

void TPropGrid::mousePressEvent(QMouseEvent *event)
{
    QToolTip::hideText();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The focus is taken quietly and the commit made here, so its result is known: a refused value
    // stops the click before it can resize, toggle or select anything.
    if (m_edit->hasFocus()) {
        TakeFocusQuietly();
        if (!Commit())
            return;
    }
    const QPoint pos = event->position().toPoint();
    // A press within 3 pixels of the column edge starts a resize and selects no row.
    if (std::abs(pos.x() - m_keyColWidth) <= 3) {
        m_resizing = true;
        return;
    }
    const int row = GridRowAt(pos.y());
    // Only the left 23 pixels of a header, where the box is, react to a single click; elsewhere
    // the header is just selected.
    if (m_list.IsHeader(row) && BreakBySection() && pos.x() < 10 + 13) {
        ToggleSection(row);
        return;
    }
    if (!SelectRow(row))
        return;
    if (pos.x() > m_keyColWidth && !m_list.IsHeader(row))
        m_edit->setFocus(Qt::MouseFocusReason);
}

// Qt sends the second press of a double click here instead of to mousePressEvent. Two quick clicks
// on the box therefore toggle twice, as two slow ones do.
void TPropGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = GridRowAt(event->position().toPoint().y());
    if (m_list.IsHeader(row))
        ToggleSection(row);
}

void TPropGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_resizing) {
        // Keeps both columns more than 30 pixels wide while dragging: in a viewport of 300 the
        // edge can go from 31 to 269. SetKeyColWidth itself has no such limit.
        if (pos.x() > 30 && pos.x() < viewport()->width() - 30)
            SetKeyColWidth(pos.x());
        return;
    }
    viewport()->setCursor(std::abs(pos.x() - m_keyColWidth) <= 2 ? Qt::SplitHCursor
                                                                 : Qt::ArrowCursor);
    const int row = GridRowAt(pos.y());
    const int index = m_list.IsHeader(row) ? -1 : m_list.IndexOfGridRow(row);
    if (index < 0) {
        QToolTip::hideText();
        return;
    }
    const TPropRec &rec = m_list.Row(index);
    const QFontMetrics fm = fontMetrics();
    QString hint;
    if (pos.x() < m_keyColWidth) {
        // The indent is the one PaintRow uses. In a column of 100, a caption 80 wide needs 103
        // with sections and gets a hint, but only 93 without them.
        if ((BreakBySection() ? 23 : 13) + fm.horizontalAdvance(rec.Caption) > m_keyColWidth)
            hint = rec.Caption;
    } else if (row != m_row && !IsNamedKind(rec.Kind)) {
        const QString text = DisplayText(index);
        if (fm.horizontalAdvance(text) > viewport()->width() - m_keyColWidth)
            hint = text;
    }
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), hint, this);
}

void TPropGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizing) {
        m_resizing = false;
        PlaceEditor();
        Repaint();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TPropGrid::keyPressEvent(QKeyEvent *event)
{
    const bool header = m_list.IsHeader(m_row);
    const int index = CurrentIndex();
    switch (event->key()) {
    case Qt::Key_Up:
        SelectRow(m_row - 1);
        return;
    case Qt::Key_Down:
        SelectRow(m_row + 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // Right opens and Left closes. The toggle happens only when the header's state differs
        // from the one asked for, so repeating the key changes nothing.
        if (header && index >= 0 &&
            m_list.Row(index).SectionOpen != (event->key() == Qt::Key_Right))
            ToggleSection(m_row);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (!header && index >= 0 && m_list.Row(index).Kind != pkColorButton)
            m_edit->setFocus(Qt::OtherFocusReason);
        return;
    default:
        break;
    }
    // Typing on a value row starts editing it.
    if (!header && index >= 0 && !event->text().isEmpty() && event->text()[0].isPrint() &&
        !EditReadOnly(m_list.Row(index).Kind)) {
        m_edit->setFocus(Qt::OtherFocusReason);
        // The typed character replaces the whole text, with the cursor behind it, so further
        // typing appends. Escape brings the stored value back.
        m_edit->setText(event->text());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Leaves the pen black, so callers must set their text colour again before they draw text. An
// empty or unreadable value gives a white swatch.
void TPropGrid::PaintSwatch(QPainter &p, int x, int top, const QString &value)
{
    const std::optional<TColor> c = ColorOfValue(value);
    const int size = 10;
    const QRect swatch(x + 4, top + (m_rowHeight - size) / 2, size, size);
    p.fillRect(swatch, c && !value.isEmpty() ? ToQColor(*c) : QColor(Qt::white));
    p.setPen(Qt::black);
    p.drawRect(swatch);
}

void TPropGrid::PaintHeader(QPainter &p, int gridRow, const QRect &r)
{
    const int index = m_list.IndexOfGridRow(gridRow);
    const TPropRec &rec = m_list.Row(index);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::blue);
    p.drawText(r.adjusted(13, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, rec.Section);
    p.setFont(font());
    // drawRect covers one pixel more than the rectangle's size each way, so this 8-pixel box takes
    // up 9, the number used for centring.
    const QRect box(2, r.top() + (m_rowHeight - 9) / 2, 8, 8);
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(box);
    const int cy = box.top() + 4, cx = box.left() + 4;
    p.drawLine(box.left() + 2, cy, box.right() - 2, cy);
    // The upright stroke makes a plus on a closed section; an open one keeps the minus.
    if (!rec.SectionOpen)
        p.drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
}

void TPropGrid::PaintRow(QPainter &p, int gridRow, const QRect &r)
{
    const int index = m_list.IndexOfGridRow(gridRow);
    const TPropRec &rec = m_list.Row(index);
    const QPalette &pal = palette();
    const QRect caption(0, r.top(), m_keyColWidth, r.height());
    const QRect value(m_keyColWidth, r.top(), r.width() - m_keyColWidth, r.height());
    // The caption column's shadow-and-white right edge.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(m_keyColWidth - 2, r.top(), m_keyColWidth - 2, r.bottom());
    p.setPen(Qt::white);
    p.drawLine(m_keyColWidth - 1, r.top(), m_keyColWidth - 1, r.bottom());
    p.setPen(ToQColor(rec.CaptionColor));
    p.save();
    // Stops long captions before the two edge lines just drawn.
    p.setClipRect(caption.adjusted(0, 0, -2, 0));
    p.drawText(caption.adjusted(BreakBySection() ? 23 : 13, 0, 0, 0),
               Qt::AlignVCenter | Qt::AlignLeft, rec.Caption);
    p.restore();
    // The editor covers the value, swatch included, so neither is painted. When it is parked at a
    // negative x, or the row is a colour button, the value is drawn here as on other rows.
    if (gridRow == m_row && rec.Kind != pkColorButton && m_edit->pos().x() >= 0)
        return; // the editor stands there
    p.save();
    p.setClipRect(value);
    p.setPen(ToQColor(rec.ValueColor));
    const int align = Qt::AlignVCenter | Qt::AlignLeft;
    if (IsNamedKind(rec.Kind)) {
        PaintSwatch(p, value.left(), r.top(), rec.Value);
        p.setPen(ToQColor(rec.ValueColor));
        p.drawText(value.adjusted(16, 0, 0, 0), align, DisplayText(index));
    } else if (rec.Kind == pkColorButton) {
        if (!rec.Value.isEmpty()) {
            PaintSwatch(p, value.left(), r.top(), rec.Value);
            p.setPen(ToQColor(rec.ValueColor));
            p.drawText(value.adjusted(18, 0, 0, 0), align, rec.ColorText);
        }
    } else if (rec.Kind == pkFileName || rec.Kind == pkDirectoryName) {
        // File and folder names are shortened in the middle, so both the start and the end of the
        // path stay readable, with the button's width left free.
        p.drawText(
            value.adjusted(2, 0, -kButtonSize, 0), align,
            fontMetrics().elidedText(rec.Value, Qt::ElideMiddle, value.width() - 4 - kButtonSize));
    } else {
        p.drawText(value.adjusted(2, 0, 0, 0), align, rec.Value);
    }
    p.restore();
}

void TPropGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPalette &pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const int rows = GridRowCount() - 1;
    QPen dotted(pal.color(QPalette::Dark), 1, Qt::DotLine);
    // Draws from the top row down and stops below the viewport, so the cost depends on the visible
    // rows, not on the length of the list.
    for (int g = TopRow(); g < rows; ++g) {
        const QRect r = RowRect(g);
        if (r.top() > viewport()->height())
            break;
        if (m_list.IsHeader(g))
            PaintHeader(p, g, r);
        else
            PaintRow(p, g, r);
        p.setPen(dotted);
        p.drawLine(0, r.bottom(), r.right(), r.bottom());
        if (g == m_row) {
            // The current row is framed sunken.
            p.setPen(pal.color(QPalette::Shadow));
            p.drawLine(0, r.top(), r.right(), r.top());
            p.drawLine(0, r.top(), 0, r.bottom());
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(0, r.bottom(), r.right(), r.bottom());
        }
    }
}

} // namespace zq
