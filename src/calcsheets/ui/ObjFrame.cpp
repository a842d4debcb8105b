/*
 * Builds and runs the widgets that stand for a row object: a frame laid over the formula text and
 * views that show a picture of it. TObjPanelMaker creates them for an item, and FrameOf, View1Of
 * and View2Of find them again through the item. A frame places its own children in Arrange and
 * sends keys through its event filter to RouteKey, which passes them to OnKeyDown or the owner
 * control. Hooked frames share one application-wide event filter, counted by AddHook and
 * RemoveHook, so frames should be shown and hidden with SetVisible.
 */
#include "calcsheets/ui/ObjFrame.h"

#include "controls/ui/EditUpDown.h"
#include "controls/ui/OLEContainerEx.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWheelEvent>

namespace zq::calcsheets {

namespace {

// While any frame is visible: a right press focuses the frame under it first.
class TRightPressFocus : public QObject
{
public:
    // Returns false so that the press still reaches its target. A frame that has the focus itself
    // or in one of its children is left alone, so a right press in its focused caption edit does
    // not take the focus from the edit.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            if (TObjFrame *frame = FindObjFrame(qobject_cast<QWidget *>(watched)))
                if (!frame->hasFocus() && !frame->isAncestorOf(QApplication::focusWidget()))
                    frame->setFocus(Qt::MouseFocusReason);
        return false;
    }
};

// Number of frames hooked at the moment; s_hook exists exactly while this is above zero. AddHook
// and RemoveHook must pair, which TObjFrame::SetHook ensures through m_hooked.
int s_hookCount = 0;
TRightPressFocus *s_hook = nullptr;

void AddHook()
{
    if (s_hookCount++ == 0) {
        s_hook = new TRightPressFocus;
        qApp->installEventFilter(s_hook);
    }
}

void RemoveHook()
{
    if (--s_hookCount == 0) {
        qApp->removeEventFilter(s_hook);
        delete s_hook;
        s_hook = nullptr;
    }
}

void Fill(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

bool IsRoutedKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace

QColor KindColor(int kind, const QColor &buttonShadow, const QColor &window)
{
    if (kind == rkDrawingPart) {
        // Integer arithmetic: a channel of 100 gives 180 and 142 gives 255, while 143 gives 257
        // and so becomes 229. The result stays within the 0 to 255 that QColor accepts.
        auto light = [](int channel) {
            const int value = channel * 180 / 100;
            return value >= 256 ? 229 : value;
        };
        return QColor(light(buttonShadow.red()), light(buttonShadow.green()),
                      light(buttonShadow.blue()));
    }
    if (kind == rkPageBreak)
        return window;
    return buttonShadow;
}

TDottedLine::TDottedLine(QWidget *parent, const QColor &color)
    : QWidget(parent)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TDottedLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(m_color, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.drawLine(0, 0, width() - 1, 0);
}

// ------------------------------------------------------------------ frame

TObjFrame::TObjFrame(QWidget *parent, TObjItem *item, int kind, QWidget *ownerControl)
    : QFrame(parent)
    , Item(item)
    , Kind(kind)
    , OwnerControl(ownerControl)
{
    // Hidden explicitly, so showing the parent does not bring the frame up; SetVisible does.
    hide();
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The captions keep the program's font whatever the zoom of the text around them.
    setFont(QApplication::font());
    if (ownerControl)
        resize(ownerControl->size());
    SetKindColor(kind);

    HeadPanel = new QWidget(this);
    Fill(HeadPanel, Qt::white);
    // A new caption asks its panel for a new layout: the page-break lines follow it.
    HeadPanel->installEventFilter(this);
    CaptionLabel = new QLabel(HeadPanel);
    Fill(CaptionLabel, kind == rkPageBreak ? palette().color(QPalette::Base) : QColor(Qt::white));
    CaptionLabel->setAlignment(Qt::AlignVCenter |
                               (kind == rkPageBreak ? Qt::AlignHCenter : Qt::AlignLeft));
    CaptionLabel->installEventFilter(this);
    BottomLine = new TDottedLine(HeadPanel, palette().color(QPalette::Button));
    switch (kind) {
    case rkSketch:
    case rkDrawingA3:
    case rkDrawingA4:
    case rkDrawingPart:
        CaptionEdit = new TEditEx(HeadPanel);
        CaptionEdit->setFrame(false);
        CaptionEdit->SetLayout(tlCenter);
        CaptionEdit->SetMargin(0, 4);
        CaptionEdit->SetMargin(2, 4);
        CaptionEdit->setAttribute(Qt::WA_InputMethodEnabled);
        Container = new TOLEContainerEx(this);
        Container->setFocusPolicy(Qt::ClickFocus);
        Container->SetSizeMode(TSizeMode::smScale);
        Fill(Container, Qt::white);
        break;
    case rkSheet:
        ContentLabel = new QLabel(this);
        Fill(ContentLabel, Qt::white);
        ContentLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        ContentLabel->installEventFilter(this);
        break;
    case rkPageBreak:
        BottomLine->hide();
        LeftLine = new TDottedLine(HeadPanel, palette().color(QPalette::Dark));
        RightLine = new TDottedLine(HeadPanel, palette().color(QPalette::Dark));
        break;
    default:
        break;
    }
    WatchChildren();
    connect(qApp, &QApplication::focusChanged, this, &TObjFrame::FocusChanged);
    Arrange();
}

TObjFrame::~TObjFrame()
{
    // A frame destroyed while shown gives back its share of the hook count here; otherwise the
    // application filter would outlive the last frame.
    SetHook(false);
}

void TObjFrame::WatchChildren()
{
    installEventFilter(this);
    if (CaptionEdit)
        CaptionEdit->installEventFilter(this);
    if (Container)
        Container->installEventFilter(this);
}

// Shows or hides the frame together with its hook. Calling show() or hide() directly would leave
// the hook count as it was.
void TObjFrame::SetVisible(bool on)
{
    if (on) {
        SetHook(true);
        show();
    } else {
        SetHook(false);
        hide();
    }
}

// Setting the state it already has does nothing, so a frame counts at most once in s_hookCount
// however often it is shown.
void TObjFrame::SetHook(bool on)
{
    if (on == m_hooked)
        return;
    m_hooked = on;
    if (on)
        AddHook();
    else
        RemoveHook();
}

void TObjFrame::SetKindColor(int kind)
{
    SetFrameColor(
        KindColor(kind, palette().color(QPalette::Dark), palette().color(QPalette::Base)));
}

void TObjFrame::SetFrameColor(const QColor &color)
{
    m_color = color;
    update();
}

void TObjFrame::paintEvent(QPaintEvent *)
{
    // Fills everything; the children cover the inside, and the one-pixel rim that Arrange leaves
    // free remains as the border.
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

bool TObjFrame::CaptionEditFocused(const QWidget *control) const
{
    return CaptionEdit && control == CaptionEdit;
}

// A page break uses the full inside; other kinds take the font height plus 4, at least 20, cut to
// what the frame offers. A font 15 high gives 20, one 18 high gives 22, and a frame 12 high allows
// no more than 10.
int TObjFrame::HeadHeight() const
{
    const int inner = std::max(0, height() - 2);
    if (Kind == rkPageBreak)
        return inner;
    return std::min(inner, std::max(20, CaptionLabel->fontMetrics().height() + 4));
}

void TObjFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Arrange();
}

void TObjFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Arrange();
}

void TObjFrame::Arrange()
{
    if (!HeadPanel)
        return; // still being built
    // isHidden() below is true just for an explicit hide, so the caption line keeps its height
    // while the frame as a whole is not shown yet.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // A frame without its caption line (the sketch) gives its content the whole inside.
    const int head = HeadPanel->isHidden() ? 0 : HeadHeight();
    HeadPanel->setGeometry(inner.x(), inner.y(), inner.width(), head);
    const QRect headRect(0, 0, inner.width(), head);
    BottomLine->setGeometry(0, head - 1, inner.width(), 1);
    const QRect below(inner.x(), inner.y() + head, inner.width(), inner.height() - head);
    if (Kind == rkPageBreak) {
        // A short page break takes a smaller caption rather than cutting it.
        QFont font = this->font();
        // In a frame 16 high, head is 14 and room 12; a font 15 high is too tall and is set to 12
        // * 4 / 5 = 9 pixels. Each pass starts from the frame's own font, so the caption grows
        // back with the frame.
        const int room = std::max(6, head - 2);
        if (QFontMetrics(font).height() > room)
            font.setPixelSize(std::max(5, room * 4 / 5));
        CaptionLabel->setFont(font);
        CaptionLabel->setGeometry(headRect);
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(CaptionLabel->text());
        const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
        // The lines share what the caption and four blanks leave. With an inside 300 wide, a
        // caption of 60 and a blank of 4, each is (300 - 60 - 16) / 2 = 112 long: the left starts
        // at 0, the right at 60 + 12 + 112 = 184. A caption too wide for the frame leaves lines of
        // length 0.
        const int lineWidth = std::max(0, (inner.width() - textWidth - 4 * blank) / 2);
        LeftLine->setGeometry(0, head / 2, lineWidth, 1);
        RightLine->setGeometry(textWidth + 3 * blank + lineWidth, head / 2, lineWidth, 1);
        return;
    }
    if (CaptionEdit) {
        // The label takes its natural width and the edit the rest; the cap keeps the edit's width
        // from going negative. Container exists here, since the constructor creates it together
        // with CaptionEdit.
        const int labelWidth = std::min(CaptionLabel->sizeHint().width(), inner.width());
        CaptionLabel->setGeometry(0, 0, labelWidth, head - 1);
        CaptionEdit->setGeometry(labelWidth, 0, inner.width() - labelWidth, head - 1);
        Container->setGeometry(below);
        return;
    }
    CaptionLabel->setGeometry(0, 0, inner.width(), head - 1);
    if (ContentLabel)
        ContentLabel->setGeometry(below);
}

void TObjFrame::FocusChanged(QWidget *old, QWidget *now)
{
    // Reports just the crossing of the frame's border: moving from the caption edit to the
    // container is inside on both sides and emits nothing. A null widget counts as outside.
    auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    if (inside(now) && !inside(old))
        Q_EMIT FocusEntered(this);
    else if (inside(old) && !inside(now))
        Q_EMIT FocusLeft(this);
}

// True means the key is consumed here. Typing in the caption edit stays with the edit, except that
// Enter is passed on as Key_Down. Elsewhere in the frame the routed keys go to OnKeyDown, and four
// Ctrl combinations go to the owner control as a copied key press.
bool TObjFrame::RouteKey(QKeyEvent *event)
{
    const int key = event->key();
    if (CaptionEdit && CaptionEdit->hasFocus()) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnKeyDown) {
            OnKeyDown(*this, Qt::Key_Down, event->modifiers());
            return true;
        }
        return false;
    }
    if (IsRoutedKey(key) && OnKeyDown) {
        OnKeyDown(*this, key, event->modifiers());
        return true;
    }
    if (event->modifiers() == Qt::ControlModifier && OwnerControl &&
        (key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_R || key == Qt::Key_Z)) {
        QKeyEvent copy(QEvent::KeyPress, key, Qt::ControlModifier, event->text());
        QApplication::sendEvent(OwnerControl, &copy);
        return true;
    }
    return false;
}

bool TObjFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Delete on the frame is the frame's: the formula editor behind it would take it.
        if (watched == this && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
            OnKeyDown) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::LayoutRequest:
        if (watched == HeadPanel)
            Arrange();
        return false;
    case QEvent::KeyPress:
        return RouteKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
        // A label gives the focus to its frame; a right press is the hook's.
        if ((watched == CaptionLabel || watched == ContentLabel) &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            setFocus(Qt::MouseFocusReason);
        return false;
    case QEvent::MouseButtonDblClick:
        // An unhandled double-click travels on to the parents, whose events also come through
        // here. They are not in this list, so the signal goes out once.
        if (watched == CaptionLabel || watched == ContentLabel || watched == Container)
            Q_EMIT DoubleClicked(this);
        return false;
    default:
        return false;
    }
}

void TObjFrame::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!ForwardWheel || !OwnerControl)
        return;
    QWidget *target = OwnerControl;
    // A scroll area handles the wheel on its viewport, so the copy is sent there, with its
    // position converted to the viewport's coordinates.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(OwnerControl))
        target = area->viewport();
    const QPointF local = target->mapFromGlobal(event->globalPosition());
    QWheelEvent copy(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(target, &copy);
    OwnerControl->setFocus(Qt::OtherFocusReason);
}

void TObjFrame::PaintToImage(QImage &image, int width, int height)
{
    // A frame shown in the editor is resized and back before the next paint, so it need not be
    // hidden; with its updates off it would render without its children.
    const QSize old = size();
    auto restore = [&] {
        if (size() != old)
            resize(old);
    };
    try {
        if (old != QSize(width, height))
            resize(width, height);
        // A hidden widget gets its resize event when it is next shown, so the children are placed
        // here rather than by resizeEvent.
        Arrange();
        image =
            QImage(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        render(&image, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

TObjFrame *FindObjFrame(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<TObjFrame *>(w))
            return frame;
    return nullptr;
}

// ------------------------------------------------------------------ view

TObjView::TObjView(QWidget *parent, QWidget *ownerControl)
    : QFrame(parent)
    , OwnerControl(ownerControl)
{
    hide();
    setFocusPolicy(Qt::ClickFocus);
    Fill(this, palette().color(QPalette::Dark));
    if (ownerControl)
        resize(ownerControl->size());
    Image = new QLabel(this);
    Image->setGeometry(0, 0, width(), 24);
    Image->setAutoFillBackground(true);
}

// Before the first SetPicture the pixmap is empty, so a view that has a size counts as different
// and in need of a picture.
bool TObjView::SizeDiffers() const
{
    return Image->pixmap().size() != size();
}

void TObjView::SetPicture(const QImage &image)
{
    Image->setPixmap(QPixmap::fromImage(image));
    Image->setGeometry(0, 0, image.width(), image.height());
    NeedsRepaint = false;
}

void TObjView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

void TObjView::keyPressEvent(QKeyEvent *event)
{
    if (IsRoutedKey(event->key()) && OnKeyDown) {
        OnKeyDown(*this, event->key(), event->modifiers());
        return;
    }
    QFrame::keyPressEvent(event);
}

// ------------------------------------------------------------------ panels

TObjPanelsUi::~TObjPanelsUi()
{
    delete Frame.data();
    delete View1.data();
    delete View2.data();
}

TObjectContainer *TObjPanelsUi::Container()
{
    return Frame && Frame->Container ? Frame->Container : nullptr;
}

namespace {
// Null for a null item, an item without panels and one whose panels are of another type.
TObjPanelsUi *PanelsOf(const TObjItem *item)
{
    return item ? dynamic_cast<TObjPanelsUi *>(item->Panels.get()) : nullptr;
}
} // namespace

TObjFrame *FrameOf(const TObjItem *item)
{
    TObjPanelsUi *panels = PanelsOf(item);
    return panels ? panels->Frame.data() : nullptr;
}

TObjView *View1Of(const TObjItem *item)
{
    TObjPanelsUi *panels = PanelsOf(item);
    return panels ? panels->View1.data() : nullptr;
}

TObjView *View2Of(const TObjItem *item)
{
    TObjPanelsUi *panels = PanelsOf(item);
    return panels ? panels->View2.data() : nullptr;
}

// Creates a panel for each parent that is set and leaves the other pointers null. The widgets
// belong to their Qt parent as well as to the returned object, and the QPointers let either side
// go first. The frame keeps the address of item, so the item must not move or die while the frame
// uses it.
std::unique_ptr<IObjPanels> TObjPanelMaker::NewPanels(TObjItem &item)
{
    auto panels = std::make_unique<TObjPanelsUi>();
    if (FrameParent)
        panels->Frame = new TObjFrame(FrameParent, &item, item.Kind, OwnerControl);
    if (ViewParent1)
        panels->View1 = new TObjView(ViewParent1, OwnerControl);
    if (ViewParent2)
        panels->View2 = new TObjView(ViewParent2, OwnerControl);
    return panels;
}

} // namespace zq::calcsheets
