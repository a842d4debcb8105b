#pragma once
// What the hand-over register list does with the register and the link folder, without its
// window: the listing, the delete of a row with its file, and the row of an export, each change
// under the table lock with its row read again inside it. A link file is only ever looked for,
// read or deleted inside the link folder.
#include "handover/register/SCIRegister.h"

#include <QString>
#include <optional>
#include <vector>

namespace zq {

inline const QString kLinkFolderSection = QStringLiteral("XMLSetting(ZOVK)");

// The link folder of the INI file (the program's own when empty); the documents folder when
// it names none.
QString ReadLinkFolder(const QString &iniFileName = QString());

// The message for a typed save name that cannot be a file name (a path separator, "..", a
// control character or a character file systems refuse); empty for a good one.
QString SaveNameError(const QString &saveName);

class TZOVKRegister
{
public:
    TZOVKRegister(TDbZOVK &db, const QString &linkFolder);

    const QString &LinkFolder() const { return m_folder; }
    // Raises "連携ファイル管理用フォルダが見つかりません。[<folder>]" when the folder is missing.
    void CheckFolder() const;

    // The rows of the user LoginName (of every user with AllUsers) whose file name holds
    // Search, letters compared in upper case; sorted by design number.
    void LoadList(TSCIList &list, const QString &search, bool allUsers, const QString &loginName);
    // The row's link file; empty when its name would lead out of the link folder.
    QString LinkFile(const TSCIItem &item) const;
    // The link file is there (a name leading out of the folder never is).
    bool LinkFileExists(const TSCIItem &item) const;

    // Deletes the row and its link file; false when another workstation removed the row
    // already. Raises the lock's message, changing nothing, when another holds the table.
    bool DeleteRow(const TSCIItem &item);

    // The registered row of that file name, if any.
    std::optional<TSCIItem> FindFileRow(const QString &fileName);
    // What an export changed in the register, to be taken back when its file fails.
    struct TExportRow
    {
        TSCIItem Written;
        std::optional<TSCIItem> Previous; // the row it replaced
    };
    // Writes the export's row: appended, or over the row of that file name another
    // workstation may have registered meanwhile.
    TExportRow RegisterExport(const TSCIItem &record, const QString &today);
    // Gives the register back what it held before the export: the row removed, or the
    // replaced row's values again.
    void UndoExport(const TExportRow &row);

private:
    // The table at the first of Rows, read again; none when it is gone.
    std::optional<TSCIItem> FindRow(TTblSCI &table, const std::vector<TSCIItem> &rows);

    TDbZOVK &m_db;
    QString m_folder;
};

} // namespace zq
