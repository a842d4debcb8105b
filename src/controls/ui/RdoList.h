#pragma once
// A row (or grid) of radio buttons built at run time on a host panel, right of a caption label,
// one button per choice; and the one-per-window watcher of minimising and restoring.
#include "foundation/LibList.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <vector>

class QLabel;
class QRadioButton;
class QWidget;

namespace zq {

struct TRdoItem
{
    QRadioButton *Button = nullptr; // owned by the host panel's window
    int Index = 0;
    int32_t Value = 0;
};

// Where Arrange puts buttons whose captions are TextWidths wide: left edges from X0 and line
// numbers from 0. Columns -1 flows the buttons into lines of Avail pixels; 0 gives each the
// widest caption plus Gap, as many to a line as fit (at least one); a larger number makes that
// many equal columns.
std::vector<QPoint> RdoPlaces(const std::vector<int> &textWidths, int x0, int avail, int columns,
                              int gap);

class TRdoList : public TListObject<TRdoItem>
{
public:
    using TClickHandler = std::function<void(QRadioButton *button)>;

    TRdoList(QWidget *form, QWidget *host);

    // A button with the caption, as wide as its caption plus 32 pixels.
    TRdoItem *AddButton(const QString &caption, int32_t value);
    // Places the buttons after Label (see RdoPlaces); lines are the label's height plus 4
    // apart, each button centred on its line. Button widths stay.
    void Arrange(QLabel *label, int columns, int gap);
    void SetOnClick(TClickHandler handler);
    int GetCheckedIndex() const;
    TRdoItem *GetCheckedItem() const;
    // Checks a button without calling the click handler; an index out of range does nothing.
    void SetCheckedIndex(int index);
    void FocusChecked();
    QWidget *Form() const { return m_form; }
    int TextWidth(const QString &caption) const;

private:
    void Clicked(QRadioButton *button);

    QWidget *m_form;
    QWidget *m_host;
    TClickHandler m_onClick;
    bool m_quiet = false;
};

// Watches a window's minimising and restoring; the animation itself is the window manager's.
// A window takes one watcher only.
class TAnimateWindow : public QObject
{
    Q_OBJECT
public:
    // Throws EZQError "AnimateWindowはフォームに一つしか置けません" for a second one.
    explicit TAnimateWindow(QWidget *owner);
    ~TAnimateWindow() override;

Q_SIGNALS:
    void OnMinimize();
    void OnRestore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner;
};

} // namespace zq
