#pragma once
// The table files of a design file: one file per work table, in the XML form ("<Code>W.XML",
// root "ROOT", one "DATA" element per row) from data version 0x50301 on, and in the CSV form
// ("<Code>W.CSV", long texts in side files of the folder "EXT") up to 0x50300.
//
// Exporters take a target path: its folder receives the files and its file name without
// extension is put in front of every name written (a path ending in a delimiter gives plain
// names). Importers read the bare names from the path's folder. Every name read from a table
// file is checked before it is joined to the folder, so that a crafted file cannot reach
// anything outside it. An import replaces the table's rows inside one transaction: when it
// fails, the table keeps the rows it had.
#include "database/DesignTables.h"
#include "database/ObjectTables.h"
#include "foundation/DBVersions.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLDoc.h"

namespace zq {

struct TXMLFlatRow;

class TDbTblTool;

// The failure of one table's import: "<table name>テーブルのインポートエラー", then the file and
// what was wrong with it.
class ETableImportError : public EZQError
{
public:
    ETableImportError(const QString &tableName, const QString &fileName, const QString &cause)
        : EZQError(Text(tableName, fileName, cause))
        , TableName(tableName)
        , FileName(fileName)
        , Cause(cause)
    {
    }
    QString TableName;
    QString FileName;
    QString Cause;

private:
    static QString Text(const QString &tableName, const QString &fileName, const QString &cause)
    {
        QString text = tableName + QStringLiteral("テーブルのインポートエラー");
        if (!fileName.isEmpty())
            text += QStringLiteral("\nファイル：") + fileName;
        if (!cause.isEmpty())
            text += QLatin1Char('\n') + cause;
        return text;
    }
};

// First data version whose design files hold XML table files.
inline constexpr quint32 kXmlTableFilesVersion = 0x50301;
// Data files of embedded objects are compressed above this data version.
inline constexpr quint32 kCompressedObjectsAbove = 0x50000;

// A name read from a table file that may be joined to a folder: not empty, no separator, not
// "." or "..".
bool IsPlainFileName(const QString &name);
// Path, unless the file it names, after every link, lies outside Folder (EZQError); a path
// that does not exist is given back as it is.
QString InsideFolder(const QString &folder, const QString &path);
// Side folder + name, or EZQError when the name is not plain or the file, after every link,
// lies outside the folder that holds the side folder.
QString FileInFolder(const QString &folder, const QString &name);

// A target or source path split into its folder (with a trailing "/") and the prefix (the
// file name without its extension).
struct TTableFilePath
{
    QString Folder;
    QString Prefix;
    explicit TTableFilePath(const QString &fileName);
};

// Reads an XML table file into a data set: every physical field from the child element of
// its (upper-case) name.
class TXMLTblImport : public TXMLDoc
{
public:
    TMyTbl *DataSet = nullptr;

    // Loads the file (plain XML or the compressed container) and imports its rows.
    bool ImportFile(TMyTbl &table, const QString &fileName);
    // Imports every "DATA" element of the root "ROOT"; none without that root.
    void ImportRows();
    // Appends and posts one row.
    void ImportRow(TXMLNode *node);
    void ImportRow(const TXMLFlatRow &row);

private:
    // Row: the cursor, or for rows without blobs the typed row appended through it.
    template <class Fields, class Row> void ImportFields(Fields &fields, Row &row);
    // Made once per table: the element name of each field (its name in upper case) and the
    // required text fields of its indexes.
    void Prepare();
    const TMyTbl *m_preparedFor = nullptr;
    QStringList m_names;
    bool m_hasBlob = false;
    int m_delCount = -1; // the field DELCOUNT
    std::vector<int> m_requiredKeys;
    std::unique_ptr<TMyTypedAppend> m_typed;
    // For each field, the text of the element name the plain reader gave it last: the reader
    // keeps one string per name of its file, so the same text is the same name.
    std::vector<const QChar *> m_readNames;
};

// ---- exporters and importers (TableFile: the name of the table file written or read)

void ExportYLW(TTblYLW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ImportYLW(TTblYLW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportKRW(TTblKRW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ImportKRW(TTblKRW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportLIW(TTblLIW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ImportLIW(TTblLIW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportFCW(TTblFCW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ImportFCW(TTblFCW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportULW(TTblULW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ImportULW(TTblULW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportAHW(TTblAHW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ImportAHW(TTblAHW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);

// The object tables move their blobs through a hidden container (none: a byte-keeping one).
void ExportEXW(TTblEXW &table, TDbTblTool *tool, const TDBVerList &version,
               TObjectContainer *container, const QString &fileName, QString &tableFile);
void ImportEXW(TTblEXW &table, TDbTblTool *tool, const TDBVerList &version,
               TObjectContainer *container, const QString &fileName, QString &tableFile);
void ExportFGW(TTblFGW &table, TDbTblTool *tool, const TDBVerList &version,
               TObjectContainer *container, const QString &fileName, QString &tableFile);
void ImportFGW(TTblFGW &table, TDbTblTool *tool, const TDBVerList &version,
               TObjectContainer *container, const QString &fileName, QString &tableFile);

// Flag is passed by the design-file writer as for the tree table and not used.
void ExportTLW(TTblTLW &table, TDbTblTool *tool, const TDBVerList &version, bool flag,
               const QString &fileName, QString &tableFile);
void ImportTLW(TTblTLW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportCLW(TTblCLW &table, TDbTblTool *tool, const TDBVerList &version, bool flag,
               const QString &fileName, QString &tableFile);
void ImportCLW(TTblCLW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportSLW(TTblSLW &table, TDbTblTool *tool, const TDBVerList &version, bool flag,
               const QString &fileName, QString &tableFile);
void ImportSLW(TTblSLW &table, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);

// CSV rows of data versions below 0x40000, read in place of the current layout: Line is the
// split line with its field cursor at the first field, the row has been appended and the caller
// posts it. Side and data files are read from SideFolder.
void ImportEXWOld(TTblEXW &table, const TDBVerList &version, const QString &sideFolder,
                  TObjectContainer &container, TCSVList &line);
void ImportAHWOld(TTblAHW &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line);
void ImportFGWOld(TTblFGW &table, const TDBVerList &version, const QString &sideFolder,
                  TObjectContainer &container, TCSVList &line);
void ImportCLWOld(TTblCLW &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line);
void ImportSLWOld(TTblSLW &table, const TDBVerList &version, const QString &sideFolder,
                  TCSVList &line);

// The tree table: read into an emptied work tree; older CSV layouts are converted.
void ImportTRW(TTblTRW &work, TDbTblTool *tool, const TDBVerList &version, const QString &fileName,
               QString &tableFile);
void ExportTRW(TTblTRW &work, TDbTblTool *tool, const TDBVerList &version, QString &tableFile,
               bool flag, const QString &fileName);

// The design attribute record: read into the table's field buffers only (the caller appends
// a record, writes the buffers and posts); KojiCode, when not empty, replaces the file's code.
void ImportATW(TTblATW &table, TDbTblTool *tool, const TDBVerList &version, QString &fileName,
               const QString &kojiCode, const QString &path);
void ExportATW(TTblATW &table, TDbTblTool *tool, const TDBVerList &version, QString &fileName,
               const QString &path);

} // namespace zq
