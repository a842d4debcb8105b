#pragma once
// A small owner-drawn check box for grid cells and option panels; its text is "1" when checked
// and "0" when not, so a grid that copies cell texts into controls carries its state.
#include <QColor>
#include <QWidget>
#include <array>

class QPainter;

namespace zq {

class TCheckBoxCell : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(QColor CheckColor READ CheckColor WRITE SetCheckColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText USER true)
public:
    // A 16 x 16 box, window colour, black mark, taking the focus by Tab.
    explicit TCheckBoxCell(QWidget *parent = nullptr);

    bool Checked() const { return m_checked; }
    void SetChecked(bool value);
    QColor CheckColor() const { return m_checkColor; }
    void SetCheckColor(const QColor &value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);
    // With the 3-D look the box has a sunken two-pixel edge, else a one-pixel border.
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    QString Text() const { return m_text; }
    // Any text sets the state: "1" checks; anything else unchecks and becomes "0".
    void SetText(const QString &text);
    // Toggles the box, then fires OnClick.
    void Click();

    // The shared check mark: a filled hexagon around the centre of Rect in the painter's pen
    // and brush.
    static void DrawCheckMark(QPainter &painter, const QRect &rect);
    // Its six corners for a rectangle, in drawing order.
    static std::array<QPoint, 6> CheckMarkPoints(const QRect &rect);

    QSize sizeHint() const override { return {16, 16}; }

Q_SIGNALS:
    void OnClick();
    // Every change of the text, with the new text.
    void OnTextChanged(const QString &text);
    // Key may be set to 0 to swallow the key.
    void OnKeyDown(int &key, Qt::KeyboardModifiers shift);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_checked = false;
    QString m_text = QStringLiteral("0");
    QColor m_checkColor = Qt::black;
    QColor m_color;
    bool m_ctl3D = true;
    bool m_pressed = false;
};

} // namespace zq
