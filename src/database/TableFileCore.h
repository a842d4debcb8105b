#pragma once
// Pieces shared by the table-file readers and writers of every table.
#include "database/MyTbl.h"
#include "database/ObjectTables.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/LibText.h"
#include "foundation/XMLNode.h"

#include <QFile>
#include <QString>
#include <functional>

namespace zq {

class TArchiveWriter;
struct TXMLFlatRow;
struct TTableFilePath;
class TTXTFile;
} // namespace zq

namespace zq::tablefile {

// Deletes every row of the table with one statement.
void DeleteAllRows(TMyTbl &table);
// Deletes every row, then runs Fill, all in one transaction; any failure rolls the table back
// to its rows and raises the table's import error naming the file.
void ReplaceRows(TMyTbl &table, const QString &tableName, const QString &fileName,
                 const std::function<void()> &fill);
// Runs Read and turns any failure into the table's import error (no transaction).
void AsImportError(const QString &tableName, const QString &fileName,
                   const std::function<void()> &read);
// Inside a catch block: raises the current failure as the table's import error.
[[noreturn]] void RethrowAsImportError(const QString &tableName, const QString &fileName);

// Reads an XML table file row by row: refuses a file whose root is not "ROOT" or that holds
// anything but "DATA" elements under it (Row may have run for the rows before). With Flat
// given, the rows of a file in the exporters' form go to Flat without elements being built,
// and only those of another form to Row.
void ForEachXmlRow(const QString &fileName, const std::function<void(TXMLNode *row)> &row,
                   const std::function<void(const TXMLFlatRow &row)> &flat = {});
// Refuses a CSV table file that was cut short: a file with rows whose last line has no CR LF.
void CheckCsvComplete(const QString &fileName);

// The CSV table file and side-file folder an import reads: "<Code>W.CSV" and "EXT", or for
// the oldest files the design file's name + ".<Code>W.CSV" and + ".EXT".
void CsvFileNames(const TTableFilePath &path, const QString &code, bool oldest, QString &tableFile,
                  QString &ext);
// Reads one CSV record: a line, joined with the next ones while a quoted field runs on, the
// line breaks inside it kept as CR LF.
void ReadCsvRecord(TTXTFile &file, QString &record);
// A text as a CSV cell carries it: each CR LF becomes a lone LF, which stays inside the line.
QString CsvLineText(const QString &text);
// A CSV line split into its fields, padded with empty fields up to FieldCount + 1.
void SplitPadded(const QString &line, int fieldCount, TCSVList &out);
// The whole text of a side file (each line ended by CR LF); empty for an empty name.
QString ReadSideFile(const QString &folder, const QString &name);
// Clears the container and loads a data file of the folder into it as Kind; false (nothing
// loaded) for an empty name.
bool LoadDataFile(const QString &folder, const QString &name, TObjectContainer &container,
                  int kind);
// Writes a file of an export. An export fills a folder of its own, or goes straight into the
// design file (TTableFileArchive), which is saved atomically and synced once: no file of the
// folder is synced or renamed into place on its own. A failure removes the file and throws
// EFileError.
void WriteExportFile(const QString &fileName, const std::function<void(QIODevice *)> &write);
void WriteExportBytes(const QString &fileName, const QByteArray &bytes);
// Makes the folder of an export's files (none while an archive takes them).
void MakeExportFolder(const QString &folder);

// The files of one export written straight into an archive: while one lives, each file that
// WriteExportFile writes below Folder becomes the archive's entry of its path below Folder,
// and no file or folder is made there. Files are written one after another: a file written
// while another is being written is refused.
class TTableFileArchive
{
public:
    TTableFileArchive(const QString &folder, TArchiveWriter &archive);
    ~TTableFileArchive();
    TTableFileArchive(const TTableFileArchive &) = delete;
    TTableFileArchive &operator=(const TTableFileArchive &) = delete;

    // The one that takes the file, or null.
    static TTableFileArchive *Taking(const QString &fileName);
    void Write(const QString &fileName, const std::function<void(QIODevice *)> &write);

private:
    QString m_folder;
    TArchiveWriter &m_archive;
    TTableFileArchive *m_previous;
    bool m_writing = false;
};
// Writes a side file (CP932) into its folder, which the export has made.
void WriteSideFile(const QString &folder, const QString &name, const QString &text);

// Refuses, before anything is written, a CSV export whose rows (those the cursor walks, the
// deleted ones left out when DelCountField is not -1) hold in an index field a character CP932
// lacks: the file would carry another key, so the rows read back would not be the rows written.
void CheckCsvKeys(TMyTbl &table, const QString &tableName, int delCountField);

// A CSV file written line by line (CP932, each line ended by CR LF). Characters CP932 lacks
// are written as its substitute; once the writer is done, one warning names them, together
// with those of the side files written meanwhile.
class TCsvWriter
{
public:
    explicit TCsvWriter(const QString &fileName);
    void Write(const TCSVList &fields);
    void Close();

private:
    TCp932Report m_report;
    QFile m_file;
};

// The text of a field as table files carry it (decimal, "0.########", the stored text, the tag
// text of an XML memo).
QString FieldText(TMyTbl &table, int index);
// A number of a table file for the field: the writer's forms (exponents too) read exactly,
// malformed text leniently (only its digits, signs and points; none gives 0); a value the
// field cannot hold is refused.
Extended TableFileNumber(const QString &text, const TMyFldItem &field);
// Sets a field from such a text, on the cursor or on a typed row appended to the table.
void SetFieldText(TMyTbl &table, int index, const QString &text);
void SetFieldText(TMyTypedAppend &row, TMyTbl &table, int index, const QString &text);
// True for the fields a table file carries (no placeholder, no DELCOUNT).
bool IsExportedField(TMyTbl &table, int index);
// DELCOUNT is not 0 on a table that marks deleted rows by it.
bool IsDeletedRow(TMyTbl &table, int delCountField);

// Reads the cells of a split CSV line, in order from its field cursor, into the fields of the
// table's current row.
class TCsvRowReader
{
public:
    TCsvRowReader(TMyTbl &table, const QString &sideFolder, TCSVList &cells)
        : m_t(table)
        , m_side(sideFolder)
        , m_cells(cells)
    {
    }

    QString Next() { return m_cells.value(m_cells.NextFieldIndex()); }
    int F(const char *name) { return m_t.IndexOfField(QString::fromLatin1(name)); }
    // Sets a field from a text (numbers read without failing, empty gives 0).
    void Put(const char *name, const QString &text) { SetFieldText(m_t, F(name), text); }
    void Read(const char *name) { Put(name, Next()); }
    // A text whose line feeds become CR LF.
    void ReadLines(const char *name) { m_t.SetString(F(name), LfToCrLf(Next())); }
    // The text of the side file named in the cell.
    void ReadSide(const char *name) { m_t.SetString(F(name), ReadSideFile(m_side, Next())); }
    // A Boolean-coded cell: 1 only for the number 1.
    void ReadBool(const char *name);
    // Sets the fields to 0 or empty.
    void Zero(std::initializer_list<const char *> names);

    // One flag of an old flag text: Flag is on when the character at Position reads as Value.
    struct TOldFlag
    {
        int Flag, Position, Value;
    };
    // Empties the flag host, then sets the flags from the old text padded with "0" to 32.
    void SetOldFlags(const char *host, const QString &old, std::initializer_list<TOldFlag> flags);

protected:
    TMyTbl &m_t;
    QString m_side;
    TCSVList &m_cells;
};

// Writes the rows of the table into an XML table file as they are read, in the current index
// order, one child per exported field; Blob gives the text of a blob field (a data-file name).
void ExportXmlRows(TMyTbl &table, bool liveOnly, const QString &fileName,
                   const std::function<QString(int field)> &blob = {});

} // namespace zq::tablefile
