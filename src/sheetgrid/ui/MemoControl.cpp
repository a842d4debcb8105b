/*
 * Keeps the plain text of the editor within a set length by cutting its end after each change.
 */
#include "MemoControl.h"

namespace zq {

TMemoControl::TMemoControl(QWidget *parent)
    : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, [this] { Enforce(); });
}

TMemoControl::~TMemoControl() = default;

void TMemoControl::SetMaxLength(int value)
{
    m_maxLength = std::max(value, 0);
    Enforce();
}

void TMemoControl::Enforce()
{
    if (m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    // Without this, setPlainText would raise textChanged and run Enforce again.
    const QSignalBlocker block(this);
    setPlainText(text.left(m_maxLength));
    moveCursor(QTextCursor::End);
}

} // namespace zq
