/*
 * Reads and writes free-form folder records, both in a design's work table and among the stored
 * forms of all designs. TFolderTableOf opens the table for the length of one call and closes it in
 * its destructor, so results are copied out before it goes. A work table holds one folder, whereas
 * the stored table needs the design code as a range or as the first part of the key.
 */
#include "FreeFolderStore.h"

#include "database/DesignTables.h"
#include "database/MyDb.h"

#include <type_traits>

namespace zq {

namespace {

template <class T> struct TFolderTableOf
{
    // The work table of WorkNo, or for a stored table the rows of the design KojiCode.
    TFolderTableOf(TMyDb &db, const QString &code)
        : Table(&db)
    {
        // The work table has to be declared before Open, as this decides which table is opened.
        if constexpr (std::is_same_v<T, TTblULW>)
            Table.DeclareWork(code);
        Table.Open();
        // Code stays empty for a work table, and Select then sets no range.
        if constexpr (!std::is_same_v<T, TTblULW>)
            Code = code;
        // The fields are looked up once the table is open, and the indexes serve each later
        // access.
        Name = Table.IndexOfField(QStringLiteral("LISTNAME"));
        Order = Table.IndexOfField(QStringLiteral("LISTORDER"));
        Tekiyo = Table.IndexOfField(QStringLiteral("LISTTEKIYO"));
        Content = Table.IndexOfField(QStringLiteral("LISTCONT"));
    }
    ~TFolderTableOf() { Table.Close(); }
    TFreeFolderRecord Record()
    {
        return {Table.GetString(Name), Table.GetString(Tekiyo), Table.GetString(Content)};
    }
    // Index 0 by name, 1 by order; a stored table within the design's rows.
    void Select(int index)
    {
        Table.SelectIndex(index);
        if (!Code.isEmpty())
            Table.SetRange({Code}, {Code});
    }
    std::vector<TFreeFormEntry> Entries()
    {
        Select(1);
        std::vector<TFreeFormEntry> entries;
        for (Table.First(); !Table.Eof(); Table.Next())
            entries.push_back({Table.GetString(Name), Table.GetString(Tekiyo),
                               !Table.GetString(Content).isEmpty()});
        return entries;
    }

    T Table;
    QString Code;
    int Name, Order, Tekiyo, Content;
};
using TFolderTable = TFolderTableOf<TTblULW>;

} // namespace

std::vector<TFreeFolderRecord> LoadFreeFolder(TMyDb &db, const QString &workNo)
{
    TFolderTable folder(db, workNo);
    folder.Table.SelectIndex(1);
    std::vector<TFreeFolderRecord> records;
    for (folder.Table.First(); !folder.Table.Eof(); folder.Table.Next())
        records.push_back(folder.Record());
    return records;
}

void SaveFreeFolder(TMyDb &db, const QString &workNo, const std::vector<TFreeFolderRecord> &records)
{
    TFolderTable folder(db, workNo);
    // Declared after the folder, so it is destroyed first: on an exception the transaction ends
    // while the table is still open.
    TMyTransaction transaction(db);
    // The statement needs no condition because the work table holds this folder alone. It runs
    // inside the transaction, so the old rows return if a later insert fails.
    db.Run(QStringLiteral("DELETE FROM ") + folder.Table.TableName());
    int order = 0;
    for (const TFreeFolderRecord &r : records) {
        folder.Table.Append();
        folder.Table.SetString(folder.Name, r.Name);
        // Numbering starts at 1 and follows the vector, which is the order LoadFreeFolder reads
        // back through index 1.
        folder.Table.SetInteger(folder.Order, ++order);
        folder.Table.SetString(folder.Tekiyo, r.Tekiyo);
        folder.Table.SetString(folder.Content, r.Content);
        folder.Table.Post();
    }
    transaction.Commit();
}

QString ReadUserFormText(TMyDb &db, const QString &workNo, const QString &name)
{
    TFolderTable folder(db, workNo);
    folder.Table.SelectIndex(0);
    // A missing form and a form with empty content both give an empty string.
    return folder.Table.FindKey({name}) ? folder.Table.GetString(folder.Content) : QString();
}

std::vector<TFreeFormEntry> FreeFormEntries(TMyDb &db, const QString &workNo)
{
    return TFolderTable(db, workNo).Entries();
}

std::vector<TFreeFormEntry> StoredFreeFormEntries(TMyDb &db, const QString &kojiCode)
{
    return TFolderTableOf<TTblULD>(db, kojiCode).Entries();
}

std::optional<TFreeFolderRecord> ReadStoredFreeForm(TMyDb &db, const QString &kojiCode,
                                                    const QString &name)
{
    TFolderTableOf<TTblULD> folder(db, kojiCode);
    folder.Table.SelectIndex(0);
    // Here the key is design code and name, where the work table's key is the name alone.
    if (!folder.Table.FindKey({kojiCode, name}))
        return std::nullopt;
    return folder.Record();
}

} // namespace zq
