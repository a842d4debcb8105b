#pragma once
// The schedule's reference databases (standard plans, registered plans, case data, daily work
// quantities): SQLite files reached through the project's database layer, in the shape of the
// engine, database and recordset objects the schedule reads and writes them through, with a
// lock file per database for compaction and a field index that reads columns by name.
#include "database/MyDb.h"
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace zq {

// A database file to be locked or opened that does not exist.
ZQ_DECLARE_ERROR(EFMDBNotFound, EZQError)

inline constexpr int dbOpenDynaset = 2;  // rows that are edited or appended
inline constexpr int dbOpenSnapshot = 4; // rows that are only read

class TMdbRecordset;

// A connection of the database layer to one SQLite file, under an alias of its own.
class TFileConnection
{
public:
    TFileConnection(const QString &fileName, bool readOnly);
    ~TFileConnection();
    TFileConnection(const TFileConnection &) = delete;
    TFileConnection &operator=(const TFileConnection &) = delete;
    TMyDb &Db() { return m_db; }

private:
    QString m_alias;
    TMyDb m_db;
};

// One open database file. While it is open the file's use lock ("<file>.ldb") is held: shared,
// or exclusive for an exclusive open, so that nobody compacts a file in use.
class TMdbDatabase
{
public:
    // Throws EFMDBNotFound for a missing file, EDatabaseBusy when another holds the file
    // exclusively (or it is being compacted), EDatabaseError when the engine refuses it.
    TMdbDatabase(const QString &fileName, bool exclusive, bool readOnly);
    ~TMdbDatabase();
    TMdbDatabase(const TMdbDatabase &) = delete;
    TMdbDatabase &operator=(const TMdbDatabase &) = delete;

    const QString &FileName() const { return m_fileName; }
    bool ReadOnly() const { return m_readOnly; }
    // Runs one statement; values are bound to its "?" marks.
    void Execute(const QString &sql, const QVariantList &binds = {});
    std::unique_ptr<TMdbRecordset> OpenRecordSet(const QString &sql, int type,
                                                 const QVariantList &binds = {});
    TMyDb &Db();

private:
    QString m_fileName;
    bool m_readOnly;
    int m_useLock = -1;
    std::unique_ptr<TFileConnection> m_connection;
};

// The rows of one statement, read at once, with a current row. A dynaset of a statement on one
// table can edit its rows and append new ones; a snapshot only reads.
class TMdbRecordset
{
public:
    TMdbRecordset(TMdbDatabase &db, const QString &sql, int type, const QVariantList &binds);

    bool Eof() const { return m_pos >= int(m_rows.size()); }
    void MoveFirst() { m_pos = 0; }
    void MoveNext();
    int RecordCount() const { return int(m_rows.size()); }

    int FieldCount() const { return int(m_columns.size()); }
    const QString &FieldName(int field) const;
    // The column's position; -1 when the statement has no such column (case ignored).
    int FieldIndex(const QString &name) const;
    // The value of the current row, or of the row being edited or added.
    QVariant FieldValue(int field) const;
    void SetFieldValue(int field, const QVariant &value);

    // Starts a new row (every column without a value) / the change of the current row;
    // Update writes it. Refused on a snapshot, a statement on more than one table and a
    // database opened for reading.
    void AddNew();
    void Edit();
    // An added row joins the end of the rows; the current row stays where it was.
    void Update();
    void Close() { m_rows.clear(); }

private:
    enum class TMode { None, Edit, Add };
    void CheckUpdatable() const;
    void CheckRow() const;

    TMdbDatabase &m_db;
    QString m_table; // empty: not updatable
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<qint64> m_rowIds;
    int m_pos = 0;
    TMode m_mode = TMode::None;
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_changed;
};

using TMdbDb = std::unique_ptr<TMdbDatabase>;
using TMdbRs = std::unique_ptr<TMdbRecordset>;

// One column of an open recordset.
struct TDbFld_Item
{
    int Field = -1; // the column's position in the recordset
    QString Name;   // as the database reports it
    QString Key;    // Name in lower case
    int Index = 0;  // position in the TDbFld
};

// The field index's sorted view: the same records ordered by Key, not owned.
class TDbKey
{
public:
    void Add(TDbFld_Item *item) { m_items.push_back(item); }
    void Sort();
    TDbFld_Item *Find(const QString &key) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<TDbFld_Item *> m_items;
};

// The columns of one open recordset by name. Columns read in their table order are found on
// the fast path (the one after the column found last), others through the sorted view.
class TDbFld : public TListObject<TDbFld_Item>
{
public:
    explicit TDbFld(TMdbRecordset &rs);

    TDbFld_Item *AddItem();
    void Sort() { m_key.Sort(); }
    // Case is ignored; a missing column raises "[Name]が見つかりません" with MustExist, else
    // gives nullptr.
    TDbFld_Item *FindField(const QString &name, bool mustExist);

    QVariant GetValue(const QString &name);
    // An empty text is stored as no value; an integer as a 32-bit integer.
    void SetValue(const QString &name, const QVariant &value);
    QString GetString(const QString &name, const QString &defaultValue);
    // The value itself for an integer, truncated for a real, else the digits of its text.
    int GetInteger(const QString &name, int defaultValue);
    Extended GetFloat(const QString &name, Extended defaultValue);

private:
    TMdbRecordset &m_rs;
    TDbKey m_key;
    TDbFld_Item *m_last = nullptr;
};

// The engine: opens databases and recordsets, runs scripts, numbers keys, locks and compacts
// database files.
class TDbMDB
{
public:
    TDbMDB();
    ~TDbMDB();
    TDbMDB(const TDbMDB &) = delete;
    TDbMDB &operator=(const TDbMDB &) = delete;

    // Throws EZQError when the SQLite engine is not available.
    void OpenEngine();
    void CloseEngine() { m_engineOpen = false; }

    // Shared and read-write / read-only. Connect is the connection text of the file
    // (";pwd=..." for a protected one); SQLite files carry no password, so it is not used.
    void OpenDatabase(const QString &fileName, const QString &connect, TMdbDb &db);
    void OpenDatabaseReadOnly(const QString &fileName, const QString &connect, TMdbDb &db);
    void CloseDatabase(TMdbDb &db) { db.reset(); }
    void OpenRecordset(TMdbDatabase &db, const QString &sql, int type, TMdbRs &rs,
                       const QVariantList &binds = {});
    std::unique_ptr<TDbFld> GetFields(TMdbRecordset &rs);
    void CloseRecordset(TMdbRs &rs, std::unique_ptr<TDbFld> &fields);
    template <class T> static bool IsAssigned(const std::unique_ptr<T> &v) { return bool(v); }
    QVariant FieldValue(TMdbRecordset &rs, const QString &name);
    int GetInteger(TMdbRecordset &rs, const QString &name, int defaultValue);

    // Runs each statement of a ";"-separated script; a ";" inside square brackets belongs to
    // its statement and empty statements are skipped.
    void ExecuteScript(TMdbDatabase &db, const QString &script);
    // The smallest stored number whose successor is free, plus one (1 for an empty table).
    int NewSeqNo(TMdbDatabase &db, const QString &table, const QString &field);

    // Takes "<file>.ltb" within LockTimeoutMs; false after that time. Throws EFMDBNotFound for
    // a missing database file; another failure is noted in Reporter ("LockTable Unknown
    // Error.") and passed on. A lock held already is given up first.
    bool Lock(const QString &fileName, QStringList *reporter);
    void Unlock();
    bool Locked() const { return m_lockFd >= 0; }
    int LockTimeoutMs = 60000;

    // Rewrites the file without its free pages and replaces it in one step; nothing is done
    // while the file is open anywhere or its lock is not taken in time.
    void Compact(const QString &fileName, const QString &connect);
    // Remembers an existing file once; CompactQueued compacts them in that order, stopping at
    // the first failure with the rest still queued.
    void QueueCompact(const QString &fileName, const QString &connect);
    void CompactQueued();
    const QStringList &QueuedFiles() const { return m_compactFiles; }

private:
    void Open(const QString &fileName, bool readOnly, TMdbDb &db);

    bool m_engineOpen = false;
    QStringList m_compactFiles;
    QStringList m_compactConnects;
    int m_lockFd = -1;
    QString m_lockPath;
};

// The file name with its extension replaced (Extension with its dot).
QString ChangeFileExt(const QString &fileName, const QString &extension);

} // namespace zq
