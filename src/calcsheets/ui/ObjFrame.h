#pragma once
// The panels of a row object: the frame laid over its placeholder in the formula editor (a
// caption line and, by kind, a caption edit with a picture and object container, a content
// label, or the page-break line), and the view that shows the frame's picture in a read-only
// mirror. While frames are visible, a right press anywhere first focuses the frame under it,
// so that a pop-up menu opened there acts on its object.
#include "calcsheets/RowList.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;

namespace zq {
class TEditEx;
class TOLEContainerEx;
} // namespace zq

namespace zq::calcsheets {

// The colour of a frame of Kind: reference drawings the button shadow lightened by 180 %
// (a channel of 256 or more becomes 229), page breaks the window colour, others the shadow.
QColor KindColor(int kind, const QColor &buttonShadow, const QColor &window);

// A dotted one-pixel line of a frame.
class TDottedLine : public QWidget
{
public:
    explicit TDottedLine(QWidget *parent, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

class TObjFrame : public QFrame
{
    Q_OBJECT
public:
    // Key handler of the frame: true when it took the key.
    using TKeyHandler = std::function<bool(TObjFrame &frame, int key, Qt::KeyboardModifiers)>;

    TObjFrame(QWidget *parent, TObjItem *item, int kind, QWidget *ownerControl);
    ~TObjFrame() override;

    void SetVisible(bool on);
    bool GetVisible() const { return isVisible(); }
    void SetKindColor(int kind);
    // Black while the frame has the focus.
    void SetFrameColor(const QColor &color);
    QColor FrameColor() const { return m_color; }
    bool CaptionEditFocused(const QWidget *control) const;
    // The frame as it looks at Width x Height, its caption edit's text included.
    void PaintToImage(QImage &image, int width, int height);
    void SetHook(bool on);
    bool Hooked() const { return m_hooked; }
    int HeadHeight() const;
    // Lays the caption line and the content out anew (after the caption line was hidden).
    void Arrange();

    TObjItem *Item;
    int Kind;
    QWidget *OwnerControl;
    bool Shown = false;
    bool ForwardWheel = true;
    QWidget *HeadPanel = nullptr;
    QLabel *CaptionLabel = nullptr;
    TEditEx *CaptionEdit = nullptr;
    TDottedLine *BottomLine = nullptr;
    TDottedLine *LeftLine = nullptr;
    TDottedLine *RightLine = nullptr;
    TOLEContainerEx *Container = nullptr;
    QLabel *ContentLabel = nullptr;
    TKeyHandler OnKeyDown;

Q_SIGNALS:
    void FocusEntered(TObjFrame *frame);
    void FocusLeft(TObjFrame *frame);
    void DoubleClicked(TObjFrame *frame);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FocusChanged(QWidget *old, QWidget *now);
    bool RouteKey(QKeyEvent *event);
    void WatchChildren();

    QColor m_color;
    bool m_hooked = false;
};

// The nearest frame among a control and its parents; nullptr when none.
TObjFrame *FindObjFrame(QWidget *control);

class TObjView : public QFrame
{
    Q_OBJECT
public:
    TObjView(QWidget *parent, QWidget *ownerControl);
    bool SizeDiffers() const;
    void SetNeedsRepaint() { NeedsRepaint = true; }
    void SetPicture(const QImage &image);

    QWidget *OwnerControl;
    bool Shown = false;
    bool NeedsRepaint = false;
    QLabel *Image = nullptr;
    std::function<bool(TObjView &view, int key, Qt::KeyboardModifiers)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The frame and the two views of one object. A panel already gone with its parent is not
// freed again.
class TObjPanelsUi : public IObjPanels
{
public:
    ~TObjPanelsUi() override;
    TObjectContainer *Container() override;

    QPointer<TObjFrame> Frame;
    QPointer<TObjView> View1;
    QPointer<TObjView> View2;
};

TObjFrame *FrameOf(const TObjItem *item);
TObjView *View1Of(const TObjItem *item);
TObjView *View2Of(const TObjItem *item);

// Makes the panels of an editor's objects: frames on the editor, views on the two mirrors.
class TObjPanelMaker : public IObjPanelFactory
{
public:
    std::unique_ptr<IObjPanels> NewPanels(TObjItem &item) override;

    QWidget *OwnerControl = nullptr;
    QWidget *FrameParent = nullptr;
    QWidget *ViewParent1 = nullptr;
    QWidget *ViewParent2 = nullptr;
};

} // namespace zq::calcsheets
