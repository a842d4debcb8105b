#include "controls/ui/EditUpDown.h"

#include "foundation/LibNumber.h"
#include "foundation/NumberFormat.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

TEditEx::TEditEx(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TEditEx::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT OnExit();
}

TEditUpDown::TEditUpDown(QWidget *parent)
    : QFrame(parent)
    , m_edit(new TEditEx(this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusProxy(m_edit);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (QToolButton *b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedWidth(16);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        buttons->addWidget(b);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(m_edit);
    row->addLayout(buttons);
    resize(120, 20);
    connect(m_up, &QToolButton::clicked, this, [this] { Click(TUDBtnType::btNext); });
    connect(m_down, &QToolButton::clicked, this, [this] { Click(TUDBtnType::btPrev); });
    connect(m_edit, &QLineEdit::textChanged, this, &TEditUpDown::OnChange);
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

void TEditUpDown::SetPosition(Extended value)
{
    if (value == m_position)
        return;
    m_position = value;
    m_edit->setText(m_format.isEmpty() ? FloatToPlainStr(value)
                                       : FormatFloatPattern(m_format, value));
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
    m_edit->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TEditUpDown::ApplyText()
{
    SetPosition(StrToFloatSafe(Text()));
    if (m_minEnabled && m_position < m_min)
        SetPosition(m_min);
    if (m_maxEnabled && m_position > m_max)
        SetPosition(m_max);
}

void TEditUpDown::Click(TUDBtnType button)
{
    // The value typed but not yet taken is the base of the step.
    Extended v = StrToFloatSafe(Text());
    v += button == TUDBtnType::btNext ? m_increment : -m_increment;
    if (m_minEnabled && v < m_min)
        v = m_min;
    if (m_maxEnabled && v > m_max)
        v = m_max;
    SetPosition(v);
    Q_EMIT OnUpDnClick(button);
}

void TEditUpDown::EditExit()
{
    Q_EMIT OnExit();
    SetPosition(StrToFloatSafe(Text()));
}

bool TEditUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Click(key == Qt::Key_Up ? TUDBtnType::btNext : TUDBtnType::btPrev);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zq
