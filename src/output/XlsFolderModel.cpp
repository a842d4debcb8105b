/*
 * Shows a TXlsFolder as an editable table of two columns, name and memo, followed by blank rows
 * that have no entry behind them. The folder is held by reference and must outlive the model;
 * edits go straight into its rows and reach the database only through the folder's Save. Moving
 * rows takes three calls in order: TakeCopies with the keys kept, DeleteEntries, then
 * PasteEntries, which withdraws the deletion of the moved records.
 */
#include "XlsFolderModel.h"

#include "foundation/ObjectBytes.h"
#include "sheetgrid/SheetClipboard.h"

#include <algorithm>

namespace zq {

namespace {
const QString kNoBook = QStringLiteral("※Excelが組み込まれていません。");
} // namespace

bool EntryHasBook(const TXlsFolderEntry &entry)
{
    return entry.Container && entry.Container->GetContentKind() != 0;
}

TXlsFolderModel::TXlsFolderModel(TXlsFolder &folder, QObject *parent)
    : QAbstractTableModel(parent)
    , m_folder(folder)
{
}

int TXlsFolderModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Always one empty row after the entries, and a page at least.
    return std::max(PageRows, int(m_folder.Rows.size()) + 1);
}

int TXlsFolderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

// Null marks a blank row, and the other methods rely on that test. The sign is checked before the
// cast, since a negative row would turn into a huge size_t.
TXlsFolderEntry *TXlsFolderModel::Entry(int row) const
{
    return row >= 0 && size_t(row) < m_folder.Rows.size() ? m_folder.Rows[size_t(row)].get()
                                                          : nullptr;
}

QVariant TXlsFolderModel::data(const QModelIndex &index, int role) const
{
    const TXlsFolderEntry *entry = Entry(index.row());
    if (!entry)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == 0 ? entry->Name : entry->Memo;
    // The missing name goes before the missing book, and a name of blanks only counts as missing.
    if (role == HintRole && index.column() == 0) {
        if (entry->Name.trimmed().isEmpty())
            return QStringLiteral("ブック名称は必ず入力してください。");
        if (!EntryHasBook(*entry))
            return kNoBook;
    }
    return {};
}

bool TXlsFolderModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TXlsFolderEntry *entry = Entry(index.row());
    // Blank rows refuse text, which is why PasteCellText inserts an entry before it writes.
    if (!entry || role != Qt::EditRole)
        return false;
    // The grid's fields hold 40 and 60 characters.
    const QString text = value.toString().left(index.column() == 0 ? 40 : 60);
    (index.column() == 0 ? entry->Name : entry->Memo) = text;
    entry->Changed = true;
    // No roles are named, so views also fetch the hint again, which depends on the name.
    Q_EMIT dataChanged(index, index);
    Q_EMIT Edited();
    return true;
}

Qt::ItemFlags TXlsFolderModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Entry(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TXlsFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Counts from 1 like the order number Save writes, and goes on through the blank rows.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? QStringLiteral("名　　称") : QStringLiteral("摘　　要");
}

QString TXlsFolderModel::StatusText(int row) const
{
    const TXlsFolderEntry *entry = Entry(row);
    if (!entry)
        return QString();
    if (!EntryHasBook(*entry))
        return kNoBook;
    return entry->Links.Count() == 0 ? QStringLiteral("※使用可能な変数が設定されていません。")
                                     : QString();
}

void TXlsFolderModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int TXlsFolderModel::InsertEntry(int row)
{
    // A row past the end is pulled back: with 3 entries, row 10 becomes 3. Callers must go on with
    // the returned row, not the one they asked for.
    const int at = std::clamp(row, 0, int(m_folder.Rows.size()));
    auto entry = std::make_unique<TXlsFolderEntry>();
    entry->Container = m_folder.Containers()();
    m_folder.Rows.insert(m_folder.Rows.begin() + at, std::move(entry));
    Reset();
    return at;
}

std::vector<std::unique_ptr<TXlsFolderEntry>>
TXlsFolderModel::TakeCopies(const std::vector<int> &rows, bool keepKeys) const
{
    std::vector<std::unique_ptr<TXlsFolderEntry>> copies;
    // Blank rows in the selection are skipped, so there may be fewer copies than rows.
    for (int row : rows)
        if (const TXlsFolderEntry *entry = Entry(row))
            copies.push_back(CopyFolderEntry(*entry, keepKeys, m_folder.Containers()));
    return copies;
}

QString TXlsFolderModel::RowsClipText(const std::vector<int> &rows) const
{
    std::vector<QStringList> cells;
    for (int row : rows)
        if (const TXlsFolderEntry *entry = Entry(row))
            cells.push_back({entry->Name, entry->Memo});
    return JoinClipText(cells);
}

int TXlsFolderModel::PasteCellText(int row, int col, const QString &text)
{
    const std::vector<QStringList> cells = SplitClipText(text);
    int filled = 0;
    for (const QStringList &fields : cells) {
        int r = row + filled;
        // Lines overwrite entries while there are some, then append. Three lines pasted at row 1
        // of 2 entries overwrite row 1 and add rows 2 and 3.
        if (!Entry(r))
            r = InsertEntry(r);
        // Fields that would fall right of the memo column are dropped; starting at column 1, only
        // the first field of a line is used.
        for (int f = 0; f < fields.size() && col + f < 2; ++f)
            setData(index(r, col + f), fields[f], Qt::EditRole);
        ++filled;
    }
    return filled;
}

int TXlsFolderModel::PasteEntries(int row, std::vector<std::unique_ptr<TXlsFolderEntry>> entries)
{
    const int at = std::clamp(row, 0, int(m_folder.Rows.size()));
    const int count = int(entries.size());
    for (int i = 0; i < count; ++i) {
        // A moved row's key leaves the deleted keys again: its record is kept.
        auto &keys = m_folder.DeletedKeys;
        // Otherwise Save would write the moved row and then delete its record. The key has to be
        // read before the entry is moved out in the next statement.
        keys.erase(std::remove(keys.begin(), keys.end(), entries[size_t(i)]->Key), keys.end());
        m_folder.Rows.insert(m_folder.Rows.begin() + at + i, std::move(entries[size_t(i)]));
    }
    Reset();
    return count;
}

int TXlsFolderModel::DeleteEntries(std::vector<int> rows)
{
    // Deleting from the bottom up keeps the remaining indexes valid. Duplicates must go as well:
    // for 2, 2 the second pass would delete the entry that had moved up into row 2.
    std::sort(rows.rbegin(), rows.rend());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int deleted = 0;
    for (int row : rows)
        if (Entry(row)) {
            m_folder.DeleteRow(row);
            ++deleted;
        }
    Reset();
    return deleted;
}

} // namespace zq
