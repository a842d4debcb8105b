/*
 * Shows the register's list of saved link files as a flat table of four columns for Qt views. Load
 * fills the held list through the register and SortByColumn reorders it, both inside a model
 * reset, so a row number taken before either call may name another item afterwards.
 */
#include "handover/register/SCIListModel.h"

#include <QColor>
#include <QFont>
#include <QScopeGuard>

namespace zq {

TSCIListModel::TSCIListModel(TZOVKRegister &reg, QObject *parent)
    : QAbstractTableModel(parent)
    , m_reg(reg)
{
}

void TSCIListModel::Load(const QString &search, bool allUsers, const QString &loginName)
{
    beginResetModel();
    // Ends the reset on every way out, also when LoadList throws; otherwise attached views would
    // be left in the middle of a reset.
    const auto end = qScopeGuard([this] { endResetModel(); });
    m_reg.LoadList(m_list, search, allUsers, loginName);
}

void TSCIListModel::SortByColumn(int column)
{
    beginResetModel();
    switch (column) {
    case 0:
        m_list.SortBySekNo();
        break;
    case 1:
        m_list.SortByUserId();
        break;
    case 2:
        m_list.SortBySaveName();
        break;
    // The save date column, 3, and any unknown column number end up here.
    default:
        m_list.SortBySaveDate();
        break;
    }
    endResetModel();
}

// Gives null for a row outside the list. data() relies on this for an invalid index, whose row is
// -1.
const TSCIItem *TSCIListModel::Item(int row) const
{
    return row >= 0 && row < m_list.Count() ? m_list[row] : nullptr;
}

int TSCIListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.Count();
}

int TSCIListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

// The model keeps no file state: tooltip, font and colour each ask the register when a view
// requests them, so a missing file can show without a reload.
QVariant TSCIListModel::data(const QModelIndex &index, int role) const
{
    const TSCIItem *item = Item(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return item->SekNo;
        case 1:
            return item->UserId;
        case 2:
            return LinkSaveName(*item);
        default:
            return LinkSaveDateText(*item);
        }
    case Qt::ToolTipRole:
        return m_reg.LinkFileExists(*item)
                   ? item->FileName
                   : QStringLiteral("連携ファイルが見つかりません[%1]").arg(item->FileName);
    case Qt::FontRole:
        if (!m_reg.LinkFileExists(*item)) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        return m_reg.LinkFileExists(*item) ? QVariant() : QVariant(QColor(Qt::gray));
    default:
        return {};
    }
}

QVariant TSCIListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString captions[] = {QStringLiteral("設計書番号"), QStringLiteral("利用者ＩＤ"),
                                       QStringLiteral("保存名"), QStringLiteral("保存日時")};
    return section >= 0 && section < 4 ? captions[section] : QVariant();
}

} // namespace zq
