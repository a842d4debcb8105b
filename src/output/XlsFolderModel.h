#pragma once
// The Excel folder's rows for a table view: name and memo of each entry (editable), empty rows
// after them up to a page, the hint an entry's name cell shows, and the status text of a row.
#include "output/XlsFolder.h"

#include <QAbstractTableModel>

namespace zq {

class TXlsFolderModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The red hint drawn under a name: a blank name, or an entry without a book.
    static constexpr int HintRole = Qt::UserRole + 1;
    static constexpr int PageRows = 25;

    // HasBook answers whether an entry holds a book (the window's containers know).
    explicit TXlsFolderModel(TXlsFolder &folder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    TXlsFolder &Folder() { return m_folder; }
    // The entry of a view row; nullptr for an empty row.
    TXlsFolderEntry *Entry(int row) const;
    // The status bar's text for a row.
    QString StatusText(int row) const;
    // Call after the rows of the folder changed in number or order.
    void Reset();

    // Insert a new entry before Row (at the end for an empty row); its row.
    int InsertEntry(int row);
    // Rows taken out for the clipboard and put back: copies get new records, moved rows keep
    // their keys.
    std::vector<std::unique_ptr<TXlsFolderEntry>> TakeCopies(const std::vector<int> &rows,
                                                             bool keepKeys) const;
    int PasteEntries(int row, std::vector<std::unique_ptr<TXlsFolderEntry>> entries);
    // The names and memos of Rows as a spreadsheet's cells: a line per row, a tab between.
    QString RowsClipText(const std::vector<int> &rows) const;
    // Cells copied in another program put in from (Row, Col) on: entries take the fields, new
    // entries are made past the last; the count of rows filled.
    int PasteCellText(int row, int col, const QString &text);
    // Deletes the entries of Rows (keys remembered for the save); the count deleted.
    int DeleteEntries(std::vector<int> rows);

Q_SIGNALS:
    void Edited();

private:
    TXlsFolder &m_folder;
};

bool EntryHasBook(const TXlsFolderEntry &entry);

} // namespace zq
