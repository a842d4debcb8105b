#pragma once
// Creates the tables of the design-management database: the control and administration
// tables, the stored form of every design table, and the work tables of a work number.
#include <QString>

namespace zq {

class TMyDb;

// Creates (or replaces) CONTROLDAT, ADMINIMST, USERMST and the thirteen stored design tables.
void CreateStoredSchema(TMyDb &db);
// Creates (or replaces) the thirteen work tables of the work number.
void CreateWorkSchema(TMyDb &db, const QString &workNo);
// Drops those of the work number's tables that exist.
void DropWorkSchema(TMyDb &db, const QString &workNo);

} // namespace zq
