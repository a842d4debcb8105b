#pragma once
// The design's free-form folder in its work table: read in the folder's order, and written back
// whole in one transaction, so that a save that fails (or a program ended during it) leaves the
// previous folder as it was.
#include "FreeFormList.h"

#include <QString>
#include <optional>
#include <vector>

namespace zq {

class TMyDb;

struct TFreeFolderRecord
{
    QString Name;    // LISTNAME
    QString Tekiyo;  // LISTTEKIYO
    QString Content; // LISTCONT: the form in tag-text lines
    bool operator==(const TFreeFolderRecord &) const = default;
};

// The records of the work's folder by LISTORDER.
std::vector<TFreeFolderRecord> LoadFreeFolder(TMyDb &db, const QString &workNo);
// Replaces the folder by Records (LISTORDER 1, 2, ...): every record deleted, every row
// inserted, all in one transaction; a failure rolls back and travels on.
void SaveFreeFolder(TMyDb &db, const QString &workNo,
                    const std::vector<TFreeFolderRecord> &records);
// The stored form of one name; empty when the folder has no such form.
QString ReadUserFormText(TMyDb &db, const QString &workNo, const QString &name);

// The list rows of the work's folder, and of the stored forms of the design KojiCode, by
// LISTORDER.
std::vector<TFreeFormEntry> FreeFormEntries(TMyDb &db, const QString &workNo);
std::vector<TFreeFormEntry> StoredFreeFormEntries(TMyDb &db, const QString &kojiCode);
// One stored form of the design KojiCode; nothing when it has no form of that name.
std::optional<TFreeFolderRecord> ReadStoredFreeForm(TMyDb &db, const QString &kojiCode,
                                                    const QString &name);

} // namespace zq
