/*
 * Presents the sheets of one tree node as a flat three-column table model and lets a click switch
 * a sheet's mark. ShowSheets copies the node's sheet pointers into a private list, and the row
 * accessors and data() read the records through them. ToggleMark writes straight into the record,
 * so the records must outlive their display here, and ShowSheets has to run again after sheets are
 * added or removed.
 */
#include "mainwindow/LsvSlct.h"

#include "foundation/SheetKinds.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/TrvSlct.h"

namespace zq {

namespace {
// A mark of this value cannot be changed by ToggleMark; StateIndex reports it as 256.
constexpr quint8 kFixed = 255;
}

TLsvSlct::TLsvSlct(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TLsvSlct::ShowSheets(TTrObj *obj)
{
    beginResetModel();
    m_node = obj;
    m_items.clear();
    // A null node or a missing list ends the loop at once, which is how Clear() empties the model.
    for (int i = 0; obj && obj->LsList && i < obj->LsList->Count(); ++i)
        m_items.push_back((*obj->LsList)[i]);
    endResetModel();
}

QString TLsvSlct::Caption(int i) const
{
    return TLsvDisp::ItemCaption(*Sheet(i));
}

int TLsvSlct::ImageIndex(int i) const
{
    const TLsObj &s = *Sheet(i);
    if (!FindSheetKind(s.LsTyp))
        return -1;
    return SheetKindImage(s.LsTyp) + (s.LsLock ? 1 : 0);
}

int TLsvSlct::StateIndex(int i) const
{
    const TLsObj &s = *Sheet(i);
    if (!FindSheetKind(s.LsTyp))
        return -1;
    return TTrvSlct::IsUntickable(s) ? 0 : s.LsWSlt + 1;
}

bool TLsvSlct::ToggleMark(int i)
{
    // The range is tested here because Sheet() indexes the vector unchecked.
    if (i < 0 || i >= Count())
        return false;
    TLsObj &s = *Sheet(i);
    if (TTrvSlct::IsUntickable(s) || s.LsWSlt == kFixed)
        return false;
    s.LsWSlt = s.LsWSlt == 0 ? 1 : 0;
    // Only column 0 carries the tick, so one cell is announced.
    Q_EMIT dataChanged(index(i, 0), index(i, 0));
    return true;
}

int TLsvSlct::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent gets 0.
    return parent.isValid() ? 0 : Count();
}

int TLsvSlct::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TLsvSlct::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const int row = index.row();
    const TLsObj &s = *Sheet(row);
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0   ? Caption(row)
               : index.column() == 1 ? SheetCaption(s.LsTyp, &s)
                                     : SheetKindName(s.LsTyp, 0xFFFF00);
    case ImageIndexRole:
        return index.column() == 0 ? ImageIndex(row) : -1;
    case StateIndexRole:
        return index.column() == 0 ? StateIndex(row) : -1;
    default:
        return {};
    }
}

QVariant TLsvSlct::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QString title = TLsvDisp::ColumnTitle(section);
    return title.isEmpty() ? QVariant() : QVariant(title);
}

} // namespace zq
