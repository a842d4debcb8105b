#pragma once
// TLsvSlct: the tick list beside the output-selection tree: the sheets of one node with the
// same texts as the main sheet list, each with its tick box (none for an inner cover). It is
// the item model of the dialog's list and works without a window.
#include "foundation/TreeRecords.h"

#include <QAbstractTableModel>
#include <vector>

namespace zq {

class TLsvSlct : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Roles beyond the toolkit's: the item's sheet image and tick (state) image indexes.
    enum Role { ImageIndexRole = Qt::UserRole + 1, StateIndexRole };

    explicit TLsvSlct(QObject *parent = nullptr);

    // Fills the list with the node's own sheets in list order; empty without a sheet list.
    void ShowSheets(TTrObj *obj);
    void Clear() { ShowSheets(nullptr); }
    TTrObj *Node() const { return m_node; }
    int Count() const { return int(m_items.size()); }
    TLsObj *Sheet(int i) const { return m_items[size_t(i)]; }
    QString Caption(int i) const;
    // The kind's image, one further for a locked sheet; -1 for an unknown kind.
    int ImageIndex(int i) const;
    // 0 (no box) for an inner cover, else the tick + 1; -1 for an unknown kind.
    int StateIndex(int i) const;
    // A click on item I's tick box: off becomes on, anything else off. False (nothing changes)
    // for an inner cover or a fixed tick.
    bool ToggleMark(int i);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TTrObj *m_node = nullptr;
    std::vector<TLsObj *> m_items; // owned by the node's record
};

} // namespace zq
