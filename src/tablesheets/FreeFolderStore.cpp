#include "FreeFolderStore.h"

#include "database/DesignTables.h"
#include "database/MyDb.h"

namespace zq {

namespace {

struct TFolderTable
{
    TFolderTable(TMyDb &db, const QString &workNo)
        : Table(&db)
    {
        Table.DeclareWork(workNo);
        Table.Open();
        Name = Table.IndexOfField(QStringLiteral("LISTNAME"));
        Order = Table.IndexOfField(QStringLiteral("LISTORDER"));
        Tekiyo = Table.IndexOfField(QStringLiteral("LISTTEKIYO"));
        Content = Table.IndexOfField(QStringLiteral("LISTCONT"));
    }
    ~TFolderTable() { Table.Close(); }
    TFreeFolderRecord Record()
    {
        return {Table.GetString(Name), Table.GetString(Tekiyo), Table.GetString(Content)};
    }

    TTblULW Table;
    int Name, Order, Tekiyo, Content;
};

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
    TMyTransaction transaction(db);
    db.Run(QStringLiteral("DELETE FROM ") + folder.Table.TableName());
    int order = 0;
    for (const TFreeFolderRecord &r : records) {
        folder.Table.Append();
        folder.Table.SetString(folder.Name, r.Name);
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
    return folder.Table.FindKey({name}) ? folder.Table.GetString(folder.Content) : QString();
}

} // namespace zq
