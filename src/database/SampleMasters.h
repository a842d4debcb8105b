#pragma once
// Creates the master tables and loads master rows from text files: one UTF-8 CSV file per
// physical table, named "<table name>.csv"; lines starting with "#" are comments, the first
// other line names the columns, every further line is one row. In text and memo columns the
// two characters "\n" stand for a line break; binary columns hold Base64.
#include <QList>
#include <QString>

class QFileInfo;

namespace zq {

class TMyDb;
class TMyTbl;

// The table files of Folder ("*.csv", links left out) in name order.
QList<QFileInfo> TableFiles(const QString &folder);
// Loads the rows of one such file into Table (declared and created); returns the number of rows.
int LoadTableFile(TMyTbl &table, const QFileInfo &file);
// Creates (or replaces) every master table under its bare name.
void CreateMasterSchema(TMyDb &db);
// Creates the tables named by the CSV files of Folder (suffix tables included) and loads their
// rows; returns the number of rows loaded. Bad files raise EZQError naming file and line.
int LoadMasterFiles(TMyDb &db, const QString &folder);
// The two together: the master database of the shipped sample masters.
int LoadSampleMasters(TMyDb &db, const QString &folder);

} // namespace zq
