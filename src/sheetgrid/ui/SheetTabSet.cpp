/*
 * Holds a row of tabs, paints them as slanted shapes and turns left presses into selections.
 * Painting and hit testing both take their positions from VisibleSpans, which starts at
 * m_firstIndex, so a press lands on the tab drawn there. A selection goes either through
 * SetTabIndex, which asks OnChange and may be refused, or through SetTabIndexQuiet, which doesn't
 * ask. Inserting and removing tabs adjust the selected index without emitting OnChange.
 */
#include "SheetTabSet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace zq {

namespace {
constexpr int kTabPad = 9; // the room a tab takes beyond its text
constexpr int kSlant = 4;  // the slanted edge of a tab
} // namespace

TSheetTabSet::TSheetTabSet(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QString TSheetTabSet::TabText(int index) const
{
    return index >= 0 && index < Count() ? m_tabs[size_t(index)].Text : QString();
}

int TSheetTabSet::TabNumber(int index) const
{
    return index >= 0 && index < Count() ? m_tabs[size_t(index)].Number : -1;
}

void TSheetTabSet::AddTab(const QString &text, int number)
{
    InsertTab(Count(), text, number);
}

void TSheetTabSet::InsertTab(int index, const QString &text, int number)
{
    index = std::clamp(index, 0, Count());
    m_tabs.insert(m_tabs.begin() + index, Tab{text, number});
    // Keeps the same tab selected when one is put at or before it: with tab 2 selected, an insert
    // at 2 makes it 3. No selection (-1) stays -1.
    if (m_tabIndex >= index)
        ++m_tabIndex;
    update();
}

void TSheetTabSet::RemoveTab(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // Removing an earlier tab shifts the selection down with its tab. Removing the selected tab
    // leaves the index, so the next tab takes over; if it was the last, the one before does, or -1
    // when the row is now empty.
    if (m_tabIndex > index || m_tabIndex >= Count())
        --m_tabIndex;
    // The inner max keeps the upper bound at 0 for an empty row, since std::clamp needs a lower
    // bound no greater than the upper.
    m_firstIndex = std::clamp(m_firstIndex, 0, std::max(Count() - 1, 0));
    update();
}

void TSheetTabSet::Clear()
{
    m_tabs.clear();
    m_tabIndex = -1;
    m_firstIndex = 0;
    update();
}

int TSheetTabSet::IndexOfNumber(int number) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_tabs[size_t(i)].Number == number)
            return i;
    return -1;
}

bool TSheetTabSet::SetTabIndex(int index)
{
    if (index < -1 || index >= Count())
        return false;
    if (index == m_tabIndex)
        return true;
    bool allow = true;
    // The answer is read as soon as the emit returns, so a slot must be connected directly to
    // refuse. A request for -1, which clears the selection, is asked as well.
    Q_EMIT OnChange(index, allow);
    if (!allow)
        return false;
    SetTabIndexQuiet(index);
    return true;
}

void TSheetTabSet::SetTabIndexQuiet(int index)
{
    m_tabIndex = std::clamp(index, -1, Count() - 1);
    update();
}

void TSheetTabSet::SetFirstIndex(int index)
{
    index = std::clamp(index, 0, std::max(Count() - 1, 0));
    if (index == m_firstIndex)
        return;
    m_firstIndex = index;
    update();
}

void TSheetTabSet::SetStartMargin(int value)
{
    m_startMargin = value;
    update();
}

void TSheetTabSet::SetEndMargin(int value)
{
    m_endMargin = value;
    update();
}

void TSheetTabSet::SetSelectedColor(const QColor &value)
{
    m_selectedColor = value;
    update();
}

void TSheetTabSet::SetUnselectedColor(const QColor &value)
{
    m_unselectedColor = value;
    update();
}

int TSheetTabSet::TextWidth(int index) const
{
    return fontMetrics().horizontalAdvance(TabText(index));
}

int TSheetTabSet::FittingCount() const
{
    // With no margins, a width of 200 and tabs of 41 pixels of text, the sum runs 9, 59, 109, 159,
    // 209, so three tabs fit. A tab that is cut off isn't counted, though VisibleSpans still
    // returns it.
    int used = m_startMargin + kTabPad;
    const int limit = width() - m_endMargin;
    int n = 0;
    for (int i = m_firstIndex; i < Count(); ++i) {
        used += TextWidth(i) + kTabPad;
        if (used > limit)
            break;
        ++n;
    }
    return n;
}

int TSheetTabSet::LastFirstIndex() const
{
    // Counted from the end: how many of the last tabs fit together.
    int used = m_startMargin + kTabPad;
    const int limit = width() - m_endMargin;
    int n = 0;
    for (int i = Count() - 1; i >= 0; --i) {
        used += TextWidth(i) + kTabPad;
        if (used > limit)
            break;
        ++n;
    }
    // At least one tab counts as fitting, so a last tab wider than the row can still be scrolled
    // to: 10 tabs with none fitting give 9, with three fitting 7.
    return std::max(Count() - std::max(n, 1), 0);
}

std::vector<std::pair<int, int>> TSheetTabSet::VisibleSpans() const
{
    std::vector<std::pair<int, int>> spans;
    int x = m_startMargin + kTabPad / 2;
    const int limit = width() - m_endMargin;
    for (int i = m_firstIndex; i < Count() && x < limit; ++i) {
        const int w = TextWidth(i) + kTabPad;
        // The last span is cut at the limit. In a width of 200 with tabs 50 wide, the spans are
        // 4-54, 54-104, 104-154 and 154-200.
        spans.emplace_back(x, std::min(x + w, limit));
        x += w;
    }
    return spans;
}

int TSheetTabSet::TabAt(const QPoint &pos) const
{
    const auto spans = VisibleSpans();
    // The right end is exclusive, so a shared boundary pixel belongs to the tab on the right. The
    // slanted edges outside the span aren't considered.
    for (size_t k = 0; k < spans.size(); ++k)
        if (pos.x() >= spans[k].first && pos.x() < spans[k].second)
            return m_firstIndex + int(k);
    return -1;
}

QSize TSheetTabSet::sizeHint() const
{
    return {420, fontMetrics().height() + 6};
}

void TSheetTabSet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_unselectedColor);
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, 0, width(), 0);
    const auto spans = VisibleSpans();
    const int bottom = height() - 2;
    // The selected tab is drawn last so that it lies over its neighbours.
    int selected = -1;
    // One pass more than there are spans: the selected tab is skipped in its turn and drawn in the
    // extra pass, which ends the loop at once if that tab isn't visible.
    for (size_t k = 0; k <= spans.size(); ++k) {
        size_t j = k;
        if (k == spans.size()) {
            if (selected < 0)
                break;
            j = size_t(selected);
        } else if (m_firstIndex + int(k) == m_tabIndex) {
            selected = int(k);
            continue;
        }
        const auto [left, right] = spans[j];
        const bool isSelected = m_firstIndex + int(j) == m_tabIndex;
        QPainterPath shape;
        shape.moveTo(left - kSlant, 0);
        shape.lineTo(left, bottom);
        shape.lineTo(right, bottom);
        shape.lineTo(right + kSlant, 0);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(shape, isSelected ? m_selectedColor : m_unselectedColor);
        p.setPen(QColor(90, 90, 90));
        p.drawPath(shape);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (isSelected) {
            // Covers the outline along the top edge, so the selected tab opens into the area above
            // it.
            p.setPen(m_selectedColor);
            p.drawLine(left - kSlant + 1, 0, right + kSlant - 1, 0);
        }
        p.setPen(palette().color(QPalette::WindowText));
        const QRect textRect(left, 3, right - left, bottom - 3);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   TabText(m_firstIndex + int(j)));
    }
    // Emitted on each paint, so a slot that calls update() unconditionally would keep the widget
    // repainting. SetFirstIndex returns early on an unchanged index and so doesn't cause this.
    Q_EMIT OnDrawTabs();
}

void TSheetTabSet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int tab = TabAt(event->position().toPoint());
    if (tab >= 0)
        SetTabIndex(tab);
    // Follows any left press, also one beside the tabs or one whose change was refused, and comes
    // after the selection has been settled.
    Q_EMIT OnClick();
}

} // namespace zq
