#pragma once
// The design's Excel folder without its window: entries with their book, memo, file name and
// variable links, read from the Excel work table in the folder's order and saved back by key
// in one transaction; the "%blexfl" block of each record; copies and moves of entries; the
// books of another design's stored folder.
#include "foundation/ObjectBytes.h"
#include "sheetgrid/LnkCellList.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class TMyDb;
class TXMLTag;

struct TXlsFolderEntry
{
    int State = 1; // 0 an empty grid row, 1 a folder row
    int Key = 0;   // EXCELNO; 0 for an entry not yet stored
    QString Name;
    QString Memo;
    QString FileName; // of the book file last imported, without its folder
    TLnkCellList Links;
    std::unique_ptr<TObjectContainer> Container;
    // The grid's changed mark, set by every text set (loading too): only marked rows are written.
    bool Changed = true;
};

// How entries get their containers: the window's show and open their objects, the headless
// model keeps the bytes.
using TContainerFactory = std::function<std::unique_ptr<TObjectContainer>()>;
TContainerFactory HeadlessContainers();

// The block's fields of one record's "EXCELSANSIKI".
void ReadFolderBlock(const TXMLTag &doc, TXlsFolderEntry &entry);
// Writes them into Doc's "%blexfl" (found or created, emptied first); links only while the
// entry holds an object.
void WriteFolderBlock(TXMLTag &doc, const TXlsFolderEntry &entry);

// A copy of Entry: state, links, file name, name and memo, a copy of its object; its key only
// with KeepKey (rows moved by cut and paste), else 0 so that saving makes a new record.
std::unique_ptr<TXlsFolderEntry> CopyFolderEntry(const TXlsFolderEntry &entry, bool keepKey,
                                                 const TContainerFactory &containers);

class TXlsFolder
{
public:
    explicit TXlsFolder(TContainerFactory containers = HeadlessContainers());

    std::vector<std::unique_ptr<TXlsFolderEntry>> Rows; // the grid's data rows in order
    // Keys of deleted rows, deleted from the table at saving.
    std::vector<int> DeletedKeys;
    bool LinksChanged = false;
    bool RecalcNeeded = false;
    bool Saved = false;

    TXlsFolderEntry &AddRow();
    // Removes row Index, remembering its key.
    void DeleteRow(int index);
    const TContainerFactory &Containers() const { return m_containers; }

    // Replaces the rows by the work's records by EXCELORDER.
    void Load(TMyDb &db, const QString &workNo);
    // Marked rows edited by key or appended with a new key (EXCELORDER their row number),
    // deleted keys removed, all in one transaction; a failure rolls back and travels on.
    void Save(TMyDb &db, const QString &workNo);

private:
    TContainerFactory m_containers;
};

// One book of another design's stored folder.
struct TStoredBook
{
    int Key = 0;
    QString Name;
    QString Memo;
    QString
        State; // "※Excelが組み込まれていません。", "※使用可能な変数が設定されていません。" or empty
};
std::vector<TStoredBook> ReadStoredBooks(TMyDb &db, const QString &kojiCode);
// Fills Entry (its own key stays) from the stored record; false when there is none.
bool ReadStoredBook(TMyDb &db, const QString &kojiCode, int key, TXlsFolderEntry &entry);

} // namespace zq
