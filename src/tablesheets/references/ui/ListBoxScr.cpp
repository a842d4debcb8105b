// The list box with a horizontal scroll range.
#include "ListBoxScr.h"

#include <QFontMetrics>

namespace zq {

TListBoxScr::TListBoxScr(QWidget *parent)
    : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int TListBoxScr::ItemWidth(const QString &text) const
{
    return quint16(fontMetrics().horizontalAdvance(text + u'x'));
}

void TListBoxScr::Measure(const QString &text)
{
    const int w = ItemWidth(text);
    if (w <= m_widest)
        return;
    m_widest = w;
    m_extent = w;
    ApplyExtent();
}

// The view's content is as wide as its items ask.
void TListBoxScr::ApplyExtent()
{
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(m_extent, fontMetrics().height() + 2));
}

void TListBoxScr::AddItem(const QString &text)
{
    addItem(text);
    item(count() - 1)->setSizeHint(QSize(m_extent, fontMetrics().height() + 2));
    Measure(text);
}

void TListBoxScr::InsertItem(int row, const QString &text)
{
    insertItem(row, text);
    item(row)->setSizeHint(QSize(m_extent, fontMetrics().height() + 2));
    Measure(text);
}

void TListBoxScr::DeleteItem(int row)
{
    if (row < 0 || row >= count())
        return;
    const int w = ItemWidth(item(row)->text());
    delete takeItem(row);
    if (!SizeAfterDel || w != m_widest)
        return;
    m_widest = 0;
    for (int i = 0; i < count(); ++i)
        m_widest = std::max(m_widest, ItemWidth(item(i)->text()));
    if (count() == 0)
        return; // the range stays as it was
    m_extent = m_widest;
    ApplyExtent();
}

void TListBoxScr::ClearItems()
{
    clear();
    m_widest = 0; // the extent stays until a wider item comes
}

} // namespace zq
