/*
 * Presents one sheet to Qt's views and keeps them in step with it. Reads and edits go straight to
 * the sheet, while the row and column counts are copies taken in Show and renewed as insertions
 * and removals finish. An edit raises no signal itself: setData hands the text to the sheet, whose
 * notification comes back through SheetChanged and becomes dataChanged. Model indexes start at 0
 * and sheet positions at 1, so each crossing shifts by one.
 */
#include "SheetTableModel.h"

#include "Book.h"
#include "Sheet.h"

#include <algorithm>

namespace zq {

// A null sheet switches following on and starts with the book's current sheet. If there is none
// either, the model is an empty table.
TSheetTableModel::TSheetTableModel(TBook &book, TSheet *sheet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_book(&book)
    , m_follow(sheet == nullptr)
{
    m_book->AddObserver(this);
    Show(sheet ? sheet : book.CurrentSheet());
}

// The book must outlive the model, since it is reached here through a plain pointer. Unregistering
// keeps it from notifying a destroyed model.
TSheetTableModel::~TSheetTableModel()
{
    m_book->RemoveObserver(this);
}

// The sheet and both counts change together inside a model reset, so views drop their old indexes
// and never pair one sheet's counts with another's cells. Null gives an empty table.
void TSheetTableModel::Show(TSheet *sheet)
{
    beginResetModel();
    m_sheet = sheet;
    m_rows = sheet ? sheet->GetRowCount() : 0;
    m_cols = sheet ? sheet->GetColCount() : 0;
    endResetModel();
}

// Tests against the counts told to the views, not the sheet's own, and refuses indexes of other
// models. A true result also means that m_sheet is set, which the callers rely on.
bool TSheetTableModel::Valid(const QModelIndex &index) const
{
    return m_sheet && index.isValid() && index.model() == this && index.row() < m_rows &&
           index.column() < m_cols;
}

// A table has no child rows, so a valid parent gets 0; otherwise a tree-aware view would look for
// children under each cell.
int TSheetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TSheetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant TSheetTableModel::data(const QModelIndex &index, int role) const
{
    if (!Valid(index))
        return {};
    const int col = index.column() + 1, row = index.row() + 1;
    const TCellObj *cell = m_sheet->GetCell(col, row, 2);
    switch (role) {
    case Qt::DisplayRole:
        return cell->DisplayText(cell->CurrentIndex(2));
    case Qt::EditRole: {
        QString text;
        m_sheet->GetEditText(col, row, text, false);
        return text;
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment vertical = Qt::AlignVCenter;
        switch (cell->HAlign) {
        case CellCode::HaLeft:
            return QVariant::fromValue(Qt::AlignLeft | vertical);
        case CellCode::HaCenter:
        case CellCode::HaCenterAcross:
            return QVariant::fromValue(Qt::AlignHCenter | vertical);
        case CellCode::HaRight:
            return QVariant::fromValue(Qt::AlignRight | vertical);
        // Without one of the alignments above, numeric types go right and others left.
        default:
            return QVariant::fromValue(
                (IsNumericType(cell->DataType) ? Qt::AlignRight : Qt::AlignLeft) | vertical);
        }
    }
    default:
        return {};
    }
}

bool TSheetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // This also covers invalid indexes and a missing sheet: flags() then returns no flags, so
    // m_sheet is not touched below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The sheet tells every cell that changed, this one included.
    m_sheet->SetEntryText(index.column() + 1, index.row() + 1, value.toString(), false);
    return true;
}

Qt::ItemFlags TSheetTableModel::flags(const QModelIndex &index) const
{
    if (!Valid(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TCellObj *cell = m_sheet->GetCell(index.column() + 1, index.row() + 1, 2);
    // A cell is locked when every bit of PrInput is set in its protection; a partial match leaves
    // it editable.
    if (!m_sheet->ReadOnly && (cell->Protect & CellCode::PrInput) != CellCode::PrInput)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant TSheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_sheet || section < 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    // A column without a name falls back to Qt's default header, the section number counted from
    // 1.
    const QString name = m_sheet->GetColRecord(section + 1, 0)->Name;
    return name.isEmpty() ? QAbstractTableModel::headerData(section, orientation, role) : name;
}

// Uses the stored cell, which may be null, and treats a cell with MergeEnd set and MergeStart
// clear as the start of its area. A merge over columns 2 to 4 and rows 2 to 3 gives width 3 and
// height 2.
QSize TSheetTableModel::span(const QModelIndex &index) const
{
    if (!Valid(index))
        return {1, 1};
    const int col = index.column() + 1, row = index.row() + 1;
    const TCellObj *cell = m_sheet->StoredCell(col, row);
    if (!cell || !cell->Modified || cell->MergeStart || !cell->MergeEnd)
        return {1, 1};
    TGridRect area{col, row, col, row};
    m_sheet->GetMergeRect(col, row, area);
    return {area.Right - area.Left + 1, area.Bottom - area.Top + 1};
}

// Handles changes of the book's set of sheets first, then those of the shown sheet. Each "about
// to" notice opens a Qt operation that its matching "done" notice must close, so the book has to
// send them in pairs.
void TSheetTableModel::SheetChanged(const TSheetChange &change)
{
    switch (change.Kind) {
    case TSheetChangeKind::CurrentSheet:
        if (m_follow && change.Sheet != m_sheet)
            Show(change.Sheet);
        return;
    // The pointer must not outlast the sheet. A following model fills again at the next change of
    // the current sheet.
    case TSheetChangeKind::SheetRemoved:
        if (change.Sheet == m_sheet)
            Show(nullptr);
        return;
    case TSheetChangeKind::SheetAdded:
        return;
    default:
        break;
    }
    if (!m_sheet || change.Sheet != m_sheet)
        return;
    switch (change.Kind) {
    case TSheetChangeKind::Cells:
    case TSheetChangeKind::Merges:
        CellsChanged(change.Area);
        break;
    case TSheetChangeKind::RowsAboutToBeInserted:
        // First counts from 1 and Qt wants an inclusive range from 0: First 3 with Count 2 gives
        // rows 2 to 3. m_rows keeps its old value until the insertion is done, as Qt expects.
        beginInsertRows({}, change.First - 1, change.First + change.Count - 2);
        break;
    case TSheetChangeKind::RowsAboutToBeRemoved:
        beginRemoveRows({}, change.First - 1, change.First + change.Count - 2);
        break;
    case TSheetChangeKind::ColsAboutToBeInserted:
        beginInsertColumns({}, change.First - 1, change.First + change.Count - 2);
        break;
    case TSheetChangeKind::ColsAboutToBeRemoved:
        beginRemoveColumns({}, change.First - 1, change.First + change.Count - 2);
        break;
    case TSheetChangeKind::RowsInserted:
        // The count is renewed before the end call, because views ask for rowCount as soon as that
        // call signals them.
        m_rows = m_sheet->GetRowCount();
        endInsertRows();
        break;
    case TSheetChangeKind::RowsRemoved:
        m_rows = m_sheet->GetRowCount();
        endRemoveRows();
        break;
    case TSheetChangeKind::ColsInserted:
        m_cols = m_sheet->GetColCount();
        endInsertColumns();
        break;
    case TSheetChangeKind::ColsRemoved:
        m_cols = m_sheet->GetColCount();
        endRemoveColumns();
        break;
    case TSheetChangeKind::Sizes:
        headerDataChanged(Qt::Horizontal, 0, std::max(m_cols - 1, 0));
        headerDataChanged(Qt::Vertical, 0, std::max(m_rows - 1, 0));
        break;
    // No area is used for this kind; the counts are read again and the views start over.
    case TSheetChangeKind::GridChange:
        Show(m_sheet);
        break;
    default:
        break;
    }
}

// Limits the area to the known counts. In a 5-column sheet, Left and Right of -1 with Top and
// Bottom of 3 report columns 1 to 5 of row 3. The check for an empty table is needed because clamp
// would otherwise get a lower bound of 1 above an upper bound of 0, which is undefined.
void TSheetTableModel::CellsChanged(const TGridRect &area)
{
    if (m_rows == 0 || m_cols == 0)
        return;
    // Parts given as -1 stand for whole rows or whole columns.
    const int left = area.Left < 1 ? 1 : std::min(area.Left, m_cols);
    const int right = area.Right < 1 ? m_cols : std::clamp(area.Right, left, m_cols);
    const int top = area.Top < 1 ? 1 : std::min(area.Top, m_rows);
    const int bottom = area.Bottom < 1 ? m_rows : std::clamp(area.Bottom, top, m_rows);
    Q_EMIT dataChanged(At(left, top), At(right, bottom));
}

} // namespace zq
