#pragma once
// The register rows as the list shows them: 設計書番号, 利用者ＩＤ, 保存名 and 保存日時, a row
// whose link file is missing in grey italic with the missing file named in its tip, and the
// column sorts of the list.
#include "handover/register/ZOVKRegister.h"

#include <QAbstractTableModel>

namespace zq {

class TSCIListModel : public QAbstractTableModel
{
public:
    explicit TSCIListModel(TZOVKRegister &reg, QObject *parent = nullptr);

    // Loads the list again (LoadList of the register) and resets the view.
    void Load(const QString &search, bool allUsers, const QString &loginName);
    // Sorts by list column 0-3.
    void SortByColumn(int column);
    const TSCIItem *Item(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TZOVKRegister &m_reg;
    TSCIList m_list;
};

} // namespace zq
