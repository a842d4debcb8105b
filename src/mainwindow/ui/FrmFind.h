#pragma once
// The find dialog of the main window: modeless, with the text, the direction and whether case
// matters; each "次を検索" asks for one step.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class TFrmFind : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFind(QWidget *owner = nullptr);

    QString FindText() const;
    bool Down() const;
    bool MatchCase() const;
    QLineEdit *TextEdit() const { return m_text; }
    QPushButton *FindButton() const { return m_find; }
    QRadioButton *UpButton() const { return m_up; }
    QCheckBox *MatchCaseBox() const { return m_case; }
    // Moves the window off Area (screen coordinates), below it or else above it, staying on the
    // screen: the node found must not hide behind the window that found it.
    void KeepClearOf(const QRect &area);

Q_SIGNALS:
    void Find(const QString &text, bool down, bool matchCase);

private:
    QLineEdit *m_text;
    QCheckBox *m_case;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QPushButton *m_find;
};

} // namespace zq
