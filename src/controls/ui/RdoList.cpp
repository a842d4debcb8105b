/*
 * Creates radio buttons on a host widget, works out where they stand and passes user clicks to one
 * handler; separately, an event filter turns a window's state changes into signals. AddButton only
 * sizes a button, so Arrange has to run after the last one is added. The checked choice is kept in
 * the buttons themselves and read back by looping over them. The watchers share one process-wide
 * list of windows.
 */
#include "controls/ui/RdoList.h"

#include "foundation/ZQTypes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace zq {

std::vector<QPoint> RdoPlaces(const std::vector<int> &textWidths, int x0, int avail, int columns,
                              int gap)
{
    std::vector<QPoint> places;
    places.reserve(textWidths.size());
    if (columns < 0) {
        int x = 0, line = 0;
        for (const int w : textWidths) {
            if (w + x > avail) {
                ++line;
                x = 0;
            }
            places.emplace_back(x0 + x, line);
            x += w + gap;
        }
        return places;
    }
    int cell = 0, perLine = columns;
    if (columns == 0) {
        const int widest =
            textWidths.empty() ? 0 : *std::max_element(textWidths.begin(), textWidths.end());
        // Widths 50 and 60 with gap 10 give cells of 70, so an avail of 200 takes two per line.
        cell = gap + widest;
        // A panel narrower than one cell still takes one button per line.
        perLine = std::max(cell > 0 ? avail / cell : 1, 1);
    } else {
        cell = avail / columns;
    }
    for (size_t i = 0; i < textWidths.size(); ++i)
        places.emplace_back(x0 + cell * int(i % size_t(perLine)), int(i / size_t(perLine)));
    return places;
}

TRdoList::TRdoList(QWidget *form, QWidget *host)
    : m_form(form)
    , m_host(host)
{
}

int TRdoList::TextWidth(const QString &caption) const
{
    return QFontMetrics(m_host->font()).horizontalAdvance(caption);
}

TRdoItem *TRdoList::AddButton(const QString &caption, int32_t value)
{
    auto *button = new QRadioButton(caption, m_host);
    button->resize(TextWidth(caption) + 32, button->sizeHint().height());
    // A child added to a host already on screen stays hidden until it is shown.
    button->show();
    QObject::connect(button, &QRadioButton::clicked, button, [this, button] { Clicked(button); });
    auto item = std::make_unique<TRdoItem>();
    item->Button = button;
    // Taken before Add, so the first item gets 0.
    item->Index = Count();
    item->Value = value;
    TRdoItem *raw = item.get();
    Add(std::move(item));
    return raw;
}

void TRdoList::Arrange(QLabel *label, int columns, int gap)
{
    const int x0 = label->x() + label->width() + 4;
    const int avail = m_host->contentsRect().width() - (x0 + 16);
    std::vector<int> widths;
    for (int i = 0; i < Count(); ++i)
        widths.push_back(TextWidth(GetItem(i)->Button->text()));
    // Flowed places count caption widths only, while each button is 32 pixels wider, so gap has to
    // make room for that.
    const std::vector<QPoint> places = RdoPlaces(widths, x0, avail, columns, gap);
    const int lineHeight = label->height() + 4;
    for (int i = 0; i < Count(); ++i) {
        QRadioButton *b = GetItem(i)->Button;
        const int lineTop = label->y() + places[size_t(i)].y() * lineHeight;
        b->move(places[size_t(i)].x(), lineTop + (label->height() - b->height()) / 2);
    }
}

void TRdoList::SetOnClick(TClickHandler handler)
{
    m_onClick = std::move(handler);
}

void TRdoList::Clicked(QRadioButton *button)
{
    if (m_onClick && !m_quiet)
        m_onClick(button);
}

int TRdoList::GetCheckedIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Button->isChecked())
            return i;
    return -1;
}

TRdoItem *TRdoList::GetCheckedItem() const
{
    const int i = GetCheckedIndex();
    return i >= 0 ? GetItem(i) : nullptr;
}

void TRdoList::SetCheckedIndex(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The handler is kept out while checking, and back on every exit.
    struct TQuiet
    {
        bool &flag;
        // Restoring the earlier value, not false, keeps an outer quiet stretch quiet.
        bool old;
        ~TQuiet() { flag = old; }
    } quiet{m_quiet, m_quiet};
    m_quiet = true;
    // Radio buttons under one parent exclude each other by default, so checking the new one clears
    // the old one, even where its setChecked(false) came first and was ignored.
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->Button->setChecked(i == index);
}

void TRdoList::FocusChecked()
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Button->isChecked())
            GetItem(i)->Button->setFocus(Qt::OtherFocusReason);
}

// ---- minimising and restoring ----

namespace {
std::vector<QWidget *> &WatchedWindows()
{
    static std::vector<QWidget *> windows;
    return windows;
}
} // namespace

TAnimateWindow::TAnimateWindow(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
    auto &windows = WatchedWindows();
    // Checked before anything changes: a throwing constructor runs no destructor, so the first
    // watcher's entry stays.
    if (std::find(windows.begin(), windows.end(), owner) != windows.end())
        throw EZQError(QStringLiteral("AnimateWindowはフォームに一つしか置けません"));
    windows.push_back(owner);
    owner->installEventFilter(this);
}

TAnimateWindow::~TAnimateWindow()
{
    auto &windows = WatchedWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), m_owner), windows.end());
}

bool TAnimateWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Only a flip of the minimised bit signals; going from normal to maximised leaves both
        // values false.
        const bool was = change->oldState() & Qt::WindowMinimized;
        const bool is = m_owner->windowState() & Qt::WindowMinimized;
        if (is && !was)
            Q_EMIT OnMinimize();
        else if (was && !is)
            Q_EMIT OnRestore();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zq
