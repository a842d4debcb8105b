/*
 * Lists, deletes and records register rows together with their link files. Each operation opens
 * its own table object on the shared connection. Changes take the table lock first, then search,
 * position the table with FindRow, change the row and commit. Paths to link files come from
 * LinkFile, which refuses names that SaveNameError objects to.
 */
#include "handover/register/ZOVKRegister.h"

#include "foundation/IniFile.h"
#include "foundation/TextFile.h"
#include "foundation/ZQResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq {

QString ReadLinkFolder(const QString &iniFileName)
{
    const TIniFile ini(iniFileName.isEmpty() ? GetIniFileName(GetSystemID()) : iniFileName);
    return FolderOrMyDocuments(
        ini.ReadString(kLinkFolderSection, QStringLiteral("XMLPath"), QString()));
}

QString SaveNameError(const QString &saveName)
{
    const QString bad = QStringLiteral("\\/:*?\"<>|");
    // Two dots are refused anywhere, even in "a..b". An empty name passes, which is why LinkFile
    // tests for that itself.
    const bool refused = saveName.contains(QStringLiteral("..")) ||
                         std::any_of(saveName.begin(), saveName.end(), [&bad](QChar c) {
                             return c.category() == QChar::Other_Control || bad.contains(c);
                         });
    if (!refused)
        return QString();
    return QStringLiteral("保存名に使えない文字が含まれています。\r\n"
                          "\\ / : * ? \" < > | や \"..\"、制御文字は使えません。");
}

// Keeps a reference to db, which must outlive this object.
TZOVKRegister::TZOVKRegister(TDbZOVK &db, const QString &linkFolder)
    : m_db(db)
    , m_folder(linkFolder)
{
}

void TZOVKRegister::CheckFolder() const
{
    // Without this check a missing folder would look like missing link files, as LinkFileExists
    // just returns false.
    if (!QFileInfo(m_folder).isDir())
        throw EFileError(
            QStringLiteral("連携ファイル管理用フォルダが見つかりません。[%1]").arg(m_folder));
}

void TZOVKRegister::LoadList(TSCIList &list, const QString &search, bool allUsers,
                             const QString &loginName)
{
    list.Clear();
    const QString user = FoldRegisterCase(loginName), text = FoldRegisterCase(search);
    TTblSCI t(&m_db);
    OpenRegisterTable(t);
    t.SelectIndex(0);
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        TSCIItem item;
        ReadSCIItem(t, item);
        if (!allUsers && FoldRegisterCase(item.UserId) != user)
            continue;
        // The whole file name is searched, prefix included, so typing a design number finds its
        // rows too. An empty search keeps every row.
        if (!text.isEmpty() && !FoldRegisterCase(item.FileName).contains(text))
            continue;
        *list.NewItem(true) = item;
    }
    list.SortBySekNo();
}

QString TZOVKRegister::LinkFile(const TSCIItem &item) const
{
    // The name comes from the database: it must stay a name inside the folder.
    if (item.FileName.isEmpty() || !SaveNameError(item.FileName).isEmpty())
        return QString();
    return LinkFilePath(item, m_folder);
}

bool TZOVKRegister::LinkFileExists(const TSCIItem &item) const
{
    const QString file = LinkFile(item);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// Puts the cursor on the row that a following Edit or Delete acts on. The values returned are
// those passed in, so callers that use them search under the lock.
std::optional<TSCIItem> TZOVKRegister::FindRow(TTblSCI &t, const std::vector<TSCIItem> &rows)
{
    if (rows.empty())
        return std::nullopt;
    const TSCIItem &r = rows.front();
    t.SelectIndex(0);
    if (!t.FindKey({r.DataType, r.SekNo, r.UserId, r.FileName, r.SaveDate}))
        return std::nullopt;
    t.ReadRecord();
    return r;
}

bool TZOVKRegister::DeleteRow(const TSCIItem &item)
{
    TTblSCI t(&m_db);
    OpenRegisterTable(t);
    // Locked before the search, so that the row found is still the one deleted. Declared after t,
    // the lock is destroyed before the table.
    TTableLock lock(m_db, &t);
    const std::optional<TSCIItem> row =
        FindRow(t, FindSCIRows(t, item.DataType, item.FileName, item.UserId, item.SekNo));
    if (!row)
        return false;
    t.Delete();
    // The file goes last before the commit, because its removal cannot be taken back. A file
    // already gone is no error.
    if (LinkFileExists(*row) && !QFile::remove(LinkFile(*row)))
        throw EFileError(
            QStringLiteral("連携用ファイル「%1」を削除できません。").arg(LinkFile(*row)));
    lock.Commit();
    return true;
}

std::optional<TSCIItem> TZOVKRegister::FindFileRow(const QString &fileName)
{
    TTblSCI t(&m_db);
    OpenRegisterTable(t);
    const std::vector<TSCIItem> rows = FindSCIFileRows(t, fileName);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

TZOVKRegister::TExportRow TZOVKRegister::RegisterExport(const TSCIItem &record,
                                                        const QString &today)
{
    TTblSCI t(&m_db);
    OpenRegisterTable(t);
    TTableLock lock(m_db, &t);
    TExportRow row;
    row.Previous = FindRow(t, FindSCIFileRows(t, record.FileName));
    if (row.Previous)
        t.Edit();
    else
        t.Append();
    WriteSCIItem(t, record, !row.Previous, today);
    t.Post();
    // Read back after Post to include the dates WriteSCIItem filled in; UndoExport finds the row
    // again by these values.
    ReadSCIItem(t, row.Written);
    lock.Commit();
    return row;
}

void TZOVKRegister::UndoExport(const TExportRow &row)
{
    TTblSCI t(&m_db);
    OpenRegisterTable(t);
    TTableLock lock(m_db, &t);
    // When the written row is gone by now, nothing is changed.
    if (FindRow(t, {row.Written})) {
        if (row.Previous) {
            t.Edit();
            const TSCIItem &p = *row.Previous;
            // The old update date is passed as today, because WriteSCIItem always writes that
            // argument to the update column.
            WriteSCIItem(t, p, false, p.Uymd);
            t.Post();
        } else {
            t.Delete();
        }
    }
    lock.Commit();
}

} // namespace zq
