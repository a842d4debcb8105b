/*
 * Joins a line edit and a two-button stepper into one numeric control. The stepper holds the
 * accepted value and writes it into the edit as formatted text, while the panel lays both out and
 * relays their signals. A change from a button, an arrow key or focus leaving the edit is offered
 * through DoCanChange before it reaches the value and the text. Typed text can therefore differ
 * from Position until one of these paths takes it.
 */
#include "controls/ui/EditUpDown.h"

#include "foundation/LibNumber.h"
#include "foundation/NumberFormat.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QStyle>
#include <QToolButton>

namespace zq {

// ---- the edit ----

TEditEx::TEditEx(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    // The text stays top-aligned because UpdateEditRect places it through the text margins;
    // another vertical alignment would shift it again.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(120, 20);
    UpdateEditRect();
}

void TEditEx::SetLayout(TTextLayout value)
{
    if (value == m_layout)
        return;
    m_layout = value;
    UpdateEditRect();
}

void TEditEx::SetMargin(int index, int value)
{
    if (m_margins[index & 3] == value)
        return;
    m_margins[index & 3] = value;
    UpdateEditRect();
}

QRect TEditEx::TextRect(const QRect &client, TTextLayout layout, const int margins[4],
                        int fontHeight)
{
    // Edges as the formatting rectangle takes them: right and bottom exclusive.
    const int left = client.left() + margins[0];
    const int right = client.left() + client.width() - margins[2];
    int top = client.top();
    int bottom = client.top() + client.height();
    switch (layout) {
    case tlTop:
        top += margins[1];
        bottom -= margins[3];
        break;
    // For a client 20 pixels high at 0 and a 12 pixel font the top is (20 - 12) / 2 = 4, and in
    // the bottom layout 8; the bottom edge stays at 20.
    case tlCenter:
        top = (bottom - top - fontHeight) / 2;
        break;
    case tlBottom:
        top = bottom - top - fontHeight;
        break;
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int TEditEx::FontHeight() const
{
    const QFont f = font();
    // A font set in pixels has a pointSize of -1. Otherwise points become pixels: 9 points at 96
    // dpi are 9 * 96 / 72 = 12.
    if (f.pointSize() > 0)
        return f.pointSize() * logicalDpiY() / 72;
    return f.pixelSize();
}

QRect TEditEx::EditRect() const
{
    return TextRect(QRect(QPoint(0, 0), size()), m_layout, m_margins, FontHeight());
}

void TEditEx::UpdateEditRect()
{
    const QRect r = EditRect();
    // Turns the inclusive edges into distances from the sides: width 120 and right() 118 give 120
    // - 118 - 1 = 1. A font taller than the box makes the top negative, which is held at 0.
    setTextMargins(r.left(), std::max(r.top(), 0), width() - r.right() - 1,
                   std::max(height() - r.bottom() - 1, 0));
}

void TEditEx::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT OnEnter();
}

void TEditEx::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT OnExit();
}

void TEditEx::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    UpdateEditRect();
}

void TEditEx::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateEditRect();
}

// ---- the button pair ----

TUpDownEx::TUpDownEx(QWidget *parent)
    : QWidget(parent)
    , m_next(new QToolButton(this))
    , m_prev(new QToolButton(this))
{
    for (QToolButton *b : {m_next, m_prev}) {
        // A press leaves the focus in the edit, so OnExit does not fire between steps.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    connect(m_next, &QToolButton::clicked, this, [this] { Press(TUDBtnType::btNext); });
    connect(m_prev, &QToolButton::clicked, this, [this] { Press(TUDBtnType::btPrev); });
    setFocusPolicy(Qt::NoFocus);
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(arrow, arrow + arrow / 2);
    LayOutButtons();
}

// There is no resize handler, so each method that changes the size calls this afterwards. The
// second button takes an odd pixel: a height of 25 splits into 12 and 13.
void TUpDownEx::LayOutButtons()
{
    const bool vertical = m_orientation == TUDOrientation::udVertical;
    m_next->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    m_prev->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    const int w = width(), h = height();
    if (vertical) {
        m_next->setGeometry(0, 0, w, h / 2);
        m_prev->setGeometry(0, h / 2, w, h - h / 2);
    } else {
        m_prev->setGeometry(0, 0, w / 2, h);
        m_next->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

// Cuts the button strip out of the control's current geometry, so the control must have its full
// size on each call: with a 16 pixel strip a width of 120 becomes 104, and a repeated call would
// make it 88. The pair must share the control's parent, whose coordinates are used.
void TUpDownEx::SetAssociate(QLineEdit *control)
{
    m_associate = control;
    if (!control)
        return;
    const int own = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QRect c = control->geometry();
    control->resize(std::max(c.width() - own, 0), c.height());
    if (m_alignButton == TUDAlignButton::udLeft) {
        control->move(c.left() + own, c.top());
        setGeometry(c.left(), c.top(), own, c.height());
    } else {
        setGeometry(c.left() + c.width() - own, c.top(), own, c.height());
    }
    LayOutButtons();
}

void TUpDownEx::SetAlignButton(TUDAlignButton value)
{
    m_alignButton = value;
}

void TUpDownEx::SetOrientation(TUDOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    resize(height(), width());
    LayOutButtons();
}

// Both values are stored before the signals, so handlers can read NewValue and Delta. The second
// signal carries the flag as the first left it. Limits affect only the direction: with Max 100, an
// offer of 101 with delta 1 reports updNone and stays allowed unless a handler clears the flag.
bool TUpDownEx::DoCanChange(Extended newValue, Extended delta)
{
    m_newValue = newValue;
    m_delta = delta;
    bool allow = true;
    TUpDownDirection direction = TUpDownDirection::updNone;
    const bool beyond = (newValue < m_min && delta < 0) || (newValue > m_max && delta > 0);
    if (!beyond && delta > 0)
        direction = TUpDownDirection::updUp;
    else if (!beyond && delta < 0)
        direction = TUpDownDirection::updDown;
    Q_EMIT OnChanging(allow);
    Q_EMIT OnChangingEx(allow, newValue, direction);
    return allow;
}

// The first offer steps from Position but Click steps from the text, so handlers can be asked
// twice: with Position 5, text 8 and Increment 1, btNext offers 6, then 9 with delta 4.
void TUpDownEx::Press(TUDBtnType button)
{
    const Extended step = button == TUDBtnType::btNext ? m_increment : -m_increment;
    if (!DoCanChange(m_position + step, step))
        return;
    Click(button);
}

void TUpDownEx::Click(TUDBtnType button)
{
    if (m_associate) {
        // The value typed but not yet taken is the base of the step.
        Extended v = StrToFloatSafe(m_associate->text());
        v += button == TUDBtnType::btNext ? m_increment : -m_increment;
        if (m_minEnabled && v < m_min)
            v = m_min;
        if (m_maxEnabled && v > m_max)
            v = m_max;
        SetPosition(v);
    }
    // Sent even when SetPosition was refused or changed nothing, and also without an associated
    // edit.
    Q_EMIT OnClick(button);
}

void TUpDownEx::SetPosition(Extended value)
{
    if (value == m_position)
        return;
    if (!DoCanChange(value, value - m_position))
        return;
    // Stored before setText, whose textChanged signal may lead a handler to read Position.
    m_position = value;
    if (m_associate)
        m_associate->setText(m_format.isEmpty() ? FloatToPlainStr(value)
                                                : FormatFloatPattern(m_format, value));
}

void TUpDownEx::keyPressEvent(QKeyEvent *event)
{
    if (m_arrowKeys && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        Press(event->key() == Qt::Key_Up ? TUDBtnType::btNext : TUDBtnType::btPrev);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- the panel ----

TEditUpDown::TEditUpDown(QWidget *parent)
    : QFrame(parent)
    , m_edit(new TEditEx(this))
    , m_upDown(new TUpDownEx(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusProxy(m_edit);
    resize(120, 20);
    m_edit->setGeometry(contentsRect());
    m_upDown->SetAssociate(m_edit);
    connect(m_upDown, &TUpDownEx::OnClick, this, &TEditUpDown::OnUpDnClick);
    connect(m_edit, &QLineEdit::textChanged, this, &TEditUpDown::OnChange);
    connect(m_edit, &TEditEx::OnEnter, this, [this] {
        m_edit->selectAll();
        Q_EMIT OnEnter();
    });
    connect(m_edit, &TEditEx::OnExit, this, &TEditUpDown::EditExit);
    m_edit->installEventFilter(this);
}

QString TEditUpDown::Text() const
{
    return m_edit->text();
}

void TEditUpDown::SetText(const QString &text)
{
    m_edit->setText(text);
}

bool TEditUpDown::ReadOnly() const
{
    return m_edit->isReadOnly();
}

void TEditUpDown::SetReadOnly(bool value)
{
    m_edit->setReadOnly(value);
}

void TEditUpDown::SetAlignment(Qt::Alignment alignment)
{
    m_edit->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void TEditUpDown::SetEnabled(bool value)
{
    m_edit->setEnabled(value);
    setEnabled(value);
}

QToolButton *TEditUpDown::UpButton() const
{
    return m_upDown->NextButton();
}

QToolButton *TEditUpDown::DownButton() const
{
    return m_upDown->PrevButton();
}

// Each SetPosition is a separate offer: with Position 5, text 150 and an enforced Max of 100,
// handlers are asked about 150 and then 100. If the first is refused, Position stays 5.
void TEditUpDown::ApplyText()
{
    SetPosition(StrToFloatSafe(Text()));
    if (MinEnabled() && Position() < Min())
        SetPosition(Min());
    if (MaxEnabled() && Position() > Max())
        SetPosition(Max());
}

void TEditUpDown::EditExit()
{
    // The edit is the panel's only stop, so its exit is the panel's: the typed value is taken
    // after the exit was reported.
    Q_EMIT OnExit();
    // Handlers of OnExit still saw the old Position beside the typed text, for instance 5 beside
    // 8; only now is 8 offered.
    SetPosition(StrToFloatSafe(Text()));
}

void TEditUpDown::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Gives the edit its full width back before SetAssociate narrows it; otherwise each resize
    // would take off another strip.
    m_edit->setGeometry(contentsRect());
    m_upDown->SetAssociate(m_edit);
}

// Sees the edit's keys before the edit does, and returning true keeps a key from it. A handler
// swallows a key by setting it to zero.
bool TEditUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isSignalConnected(QMetaMethod::fromSignal(&TEditUpDown::OnKeyDown))) {
            int k = key->key();
            Q_EMIT OnKeyDown(k, key->modifiers());
            if (k == 0)
                return true;
        } else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Calls Click directly, so the first offer made by Press is left out here.
            Click(key->key() == Qt::Key_Up ? TUDBtnType::btNext : TUDBtnType::btPrev);
        }
        if (!key->text().isEmpty()) {
            QChar ch = key->text().front();
            Q_EMIT OnKeyPress(ch);
            if (ch.isNull())
                return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        int k = key->key();
        Q_EMIT OnKeyUp(k, key->modifiers());
        if (k == 0)
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zq
