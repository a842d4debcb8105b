#pragma once
// A numeric edit with an up-down button pair: the value (Position) is an extended real shown
// through a display format; a press steps the value typed so far by Increment, bounded by Min
// and Max where they are enforced; leaving the control takes the typed value.
#include "foundation/ZQTypes.h"

#include <QFrame>
#include <QLineEdit>

class QToolButton;

namespace zq {

// The edit of the pair: a single line whose text sits vertically centred.
class TEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditEx(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnExit();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

enum class TUDBtnType { btNext, btPrev };

class TEditUpDown : public QFrame
{
    Q_OBJECT
public:
    explicit TEditUpDown(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    QString Format() const { return m_format; }
    // Takes effect at the next change of the value: the shown text keeps its form until then.
    void SetFormat(const QString &format) { m_format = format; }
    Extended Increment() const { return m_increment; }
    void SetIncrement(Extended value) { m_increment = value; }
    Extended Min() const { return m_min; }
    void SetMin(Extended value) { m_min = value; }
    Extended Max() const { return m_max; }
    void SetMax(Extended value) { m_max = value; }
    bool MinEnabled() const { return m_minEnabled; }
    void SetMinEnabled(bool value) { m_minEnabled = value; }
    bool MaxEnabled() const { return m_maxEnabled; }
    void SetMaxEnabled(bool value) { m_maxEnabled = value; }
    Extended Position() const { return m_position; }
    // Rewrites the text only when the value differs.
    void SetPosition(Extended value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    void SetAlignment(Qt::Alignment alignment);
    // Takes the typed value, then bounds it by the enforced limits.
    void ApplyText();
    // A press of a button: the typed value stepped by Increment and bounded.
    void Click(TUDBtnType button);
    TEditEx *Edit() const { return m_edit; }
    QToolButton *UpButton() const { return m_up; }
    QToolButton *DownButton() const { return m_down; }

Q_SIGNALS:
    void OnChange();
    void OnExit();
    void OnUpDnClick(TUDBtnType button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EditExit();

    TEditEx *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    QString m_format;
    Extended m_increment = 1;
    Extended m_min = 0;
    Extended m_max = 100;
    bool m_minEnabled = false;
    bool m_maxEnabled = false;
    Extended m_position = 0;
};

} // namespace zq
