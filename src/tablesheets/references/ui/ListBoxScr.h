#pragma once
// A list box whose horizontal scroll range always fits its widest item.
#include <QListWidget>

namespace zq {

class TListBoxScr : public QListWidget
{
    Q_OBJECT
public:
    explicit TListBoxScr(QWidget *parent = nullptr);

    void AddItem(const QString &text);
    void InsertItem(int row, const QString &text);
    void DeleteItem(int row);
    void ClearItems();
    // Deleting the widest item measures the others again (on by default).
    bool SizeAfterDel = true;
    // The widest item and the scroll extent in pixels.
    int WidestWidth() const { return m_widest; }
    int HorizontalExtent() const { return m_extent; }
    // An item's width: its text followed by "x" in the list's font.
    int ItemWidth(const QString &text) const;

private:
    void Measure(const QString &text);
    void ApplyExtent();
    int m_widest = 0;
    int m_extent = 0;
};

} // namespace zq
