#pragma once
// The sample database that a first start runs on: the administration record, the shipped
// masters and one stored design read from text files, and a work of that design for the user.
#include <QString>

namespace zq {

class TDbZQ;
class TMyDb;

// The code of the shipped design.
inline const QString kSampleKojiCode = QStringLiteral("SAMPLE0000001");

// Whether the database holds this program's tables (its administration table exists).
bool HasProgramTables(TMyDb &db);
// Creates the design-management tables with the administration record of this program's
// version, the masters of MastersFolder and the stored design tables of DesignFolder (one
// "<TABLE>.csv" per table, in the master files' form); returns the number of rows loaded.
int CreateSampleDatabase(TMyDb &db, const QString &mastersFolder, const QString &designFolder);
// Loads the design tables' files of Folder into the stored tables; EZQError for a file that
// names no design table.
int LoadDesignFiles(TMyDb &db, const QString &folder);
// Gives the logged-in user a work holding the stored design KojiCode, unless the user has a
// work already; true when one was made.
bool GiveUserDesignWork(TDbZQ &db, const QString &kojiCode);

} // namespace zq
