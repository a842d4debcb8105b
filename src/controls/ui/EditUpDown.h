#pragma once
// A numeric edit with an up-down button pair: the value (Position) is an extended real shown
// through a display format; a press steps the value typed so far by Increment, bounded by Min
// and Max where they are enforced; every change is first offered to the owner; leaving the
// control takes the typed value.
#include "foundation/ZQTypes.h"

#include <QFrame>
#include <QLineEdit>

class QToolButton;

namespace zq {

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A single-line edit whose text is placed at the top, centre or bottom of a taller box and kept
// off the edges by four inner margins.
class TEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditEx(QWidget *parent = nullptr);

    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout value);
    // Index 0 left, 1 top, 2 right, 3 bottom (pixels).
    int Margin(int index) const { return m_margins[index & 3]; }
    void SetMargin(int index, int value);
    // The text rectangle for a client rectangle: the side margins always; the top and bottom
    // margins in the top layout only; in the centre and bottom layouts the text of FontHeight
    // pixels sits in the middle or at the foot.
    static QRect TextRect(const QRect &client, TTextLayout layout, const int margins[4],
                          int fontHeight);
    QRect EditRect() const;

Q_SIGNALS:
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateEditRect();
    int FontHeight() const;

    TTextLayout m_layout = tlTop;
    int m_margins[4] = {1, 1, 1, 1};
};

enum class TUDBtnType { btNext, btPrev };
enum class TUpDownDirection { updNone, updUp, updDown };
enum class TUDAlignButton { udLeft, udRight };
enum class TUDOrientation { udHorizontal, udVertical };

// The button pair. Its value lives in Position only; a press asks DoCanChange with the step from
// Position, then steps the associated edit's value and writes it back through the format.
class TUpDownEx : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDownEx(QWidget *parent = nullptr);

    QLineEdit *Associate() const { return m_associate; }
    // Sits at the right of the control, as high as it (not owned).
    void SetAssociate(QLineEdit *control);
    QString Format() const { return m_format; }
    // Takes effect at the next change of the value: the shown text keeps its form until then.
    void SetFormat(const QString &format) { m_format = format; }
    Extended Min() const { return m_min; }
    void SetMin(Extended value) { m_min = value; }
    Extended Max() const { return m_max; }
    void SetMax(Extended value) { m_max = value; }
    bool MinEnabled() const { return m_minEnabled; }
    void SetMinEnabled(bool value) { m_minEnabled = value; }
    bool MaxEnabled() const { return m_maxEnabled; }
    void SetMaxEnabled(bool value) { m_maxEnabled = value; }
    Extended Increment() const { return m_increment; }
    void SetIncrement(Extended value) { m_increment = value; }
    Extended Position() const { return m_position; }
    // Asks DoCanChange unless the value is the same; writes the text through the format.
    void SetPosition(Extended value);
    Extended NewValue() const { return m_newValue; }
    Extended Delta() const { return m_delta; }
    bool ArrowKeys() const { return m_arrowKeys; }
    void SetArrowKeys(bool value) { m_arrowKeys = value; }
    bool Thousands() const { return m_thousands; }
    void SetThousands(bool value) { m_thousands = value; }
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool value) { m_wrap = value; }
    TUDAlignButton AlignButton() const { return m_alignButton; }
    void SetAlignButton(TUDAlignButton value);
    TUDOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TUDOrientation value);

    // Offers a change to OnChanging and OnChangingEx; the result is whether it may happen.
    bool DoCanChange(Extended newValue, Extended delta);
    // The press of a button: the step is offered first, then Click.
    void Press(TUDBtnType button);
    // The associated edit's value stepped by Increment and bounded where enforced, then OnClick.
    void Click(TUDBtnType button);
    QToolButton *NextButton() const { return m_next; }
    QToolButton *PrevButton() const { return m_prev; }

Q_SIGNALS:
    void OnChanging(bool &allowChange);
    void OnChangingEx(bool &allowChange, Extended newValue, zq::TUpDownDirection direction);
    void OnClick(zq::TUDBtnType button);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LayOutButtons();

    QToolButton *m_next;
    QToolButton *m_prev;
    QLineEdit *m_associate = nullptr;
    QString m_format;
    Extended m_min = 0;
    Extended m_max = 100;
    bool m_minEnabled = false;
    bool m_maxEnabled = false;
    Extended m_increment = 1;
    Extended m_position = 0;
    Extended m_newValue = 0;
    Extended m_delta = 0;
    bool m_arrowKeys = true;
    bool m_thousands = true;
    bool m_wrap = false;
    TUDAlignButton m_alignButton = TUDAlignButton::udRight;
    TUDOrientation m_orientation = TUDOrientation::udVertical;
};

// The edit and its button pair on one sunken panel, published as one control.
class TEditUpDown : public QFrame
{
    Q_OBJECT
public:
    explicit TEditUpDown(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    QString Format() const { return m_upDown->Format(); }
    void SetFormat(const QString &format) { m_upDown->SetFormat(format); }
    Extended Increment() const { return m_upDown->Increment(); }
    void SetIncrement(Extended value) { m_upDown->SetIncrement(value); }
    Extended Min() const { return m_upDown->Min(); }
    void SetMin(Extended value) { m_upDown->SetMin(value); }
    Extended Max() const { return m_upDown->Max(); }
    void SetMax(Extended value) { m_upDown->SetMax(value); }
    bool MinEnabled() const { return m_upDown->MinEnabled(); }
    void SetMinEnabled(bool value) { m_upDown->SetMinEnabled(value); }
    bool MaxEnabled() const { return m_upDown->MaxEnabled(); }
    void SetMaxEnabled(bool value) { m_upDown->SetMaxEnabled(value); }
    Extended Position() const { return m_upDown->Position(); }
    void SetPosition(Extended value) { m_upDown->SetPosition(value); }
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    void SetAlignment(Qt::Alignment alignment);
    TTextLayout Layout() const { return m_edit->Layout(); }
    void SetLayout(TTextLayout value) { m_edit->SetLayout(value); }
    int Margin(int index) const { return m_edit->Margin(index); }
    void SetMargin(int index, int value) { m_edit->SetMargin(index, value); }
    int MaxLength() const { return m_edit->maxLength(); }
    void SetMaxLength(int value) { m_edit->setMaxLength(value); }
    // Reads the edit's; sets both the edit and the panel.
    bool Enabled() const { return m_edit->isEnabled(); }
    void SetEnabled(bool value);
    // Takes the typed value, then bounds it by the enforced limits.
    void ApplyText();
    // A press of a button (see TUpDownEx::Click).
    void Click(TUDBtnType button) { m_upDown->Click(button); }
    TEditEx *Edit() const { return m_edit; }
    TUpDownEx *UpDown() const { return m_upDown; }
    QToolButton *UpButton() const;
    QToolButton *DownButton() const;

Q_SIGNALS:
    void OnChange();
    void OnEnter();
    void OnExit();
    // With a receiver, the edit's keys go here instead of stepping by the arrow keys.
    void OnKeyDown(int &key, Qt::KeyboardModifiers shift);
    void OnKeyPress(QChar &key);
    void OnKeyUp(int &key, Qt::KeyboardModifiers shift);
    void OnUpDnClick(zq::TUDBtnType button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void EditExit();

    TEditEx *m_edit;
    TUpDownEx *m_upDown;
};

} // namespace zq
