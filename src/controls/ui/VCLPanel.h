#pragma once
// Small panels: a caption that opens a web link, a character ruler with a cursor mark, and a
// panel that reports being hidden.
#include <QFrame>
#include <QLabel>
#include <QUrl>

namespace zq {

// Only web addresses open: a link read from a file must not start programs.
bool IsWebAddress(const QUrl &url);

class TPanelURL : public QLabel
{
    Q_OBJECT
public:
    explicit TPanelURL(QWidget *parent = nullptr);
    QString URL() const { return m_url; }
    // Shows the address and sizes the panel to it.
    void SetURL(const QString &value);
    // Opens the address (the caption when none is stored); any scheme but http and https is
    // refused with a message. False when nothing was opened.
    bool OpenLink();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void SetHot(bool hot);
    QString m_url;
};

class TPanelRuler : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelRuler(QWidget *parent = nullptr);
    // The tick that ends the marked character; -1 for no mark.
    int CursorX() const { return m_cursorX; }
    void SetCursorX(int value);
    // The pixel positions of the ticks, from the bevel to the right edge.
    QList<int> TickPositions() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int RulerHeight() const;
    int m_cursorX = -1;
};

class TPanelEx : public QFrame
{
    Q_OBJECT
public:
    explicit TPanelEx(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnHide();

protected:
    void hideEvent(QHideEvent *event) override;
};

} // namespace zq
