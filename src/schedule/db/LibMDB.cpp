/*
 * Opens SQLite files as databases, reads statement results into memory as recordsets, and writes
 * changed rows back by rowid. TDbMDB hands out a TMdbDatabase, which takes the file's shared use
 * lock before connecting; a TMdbRecordset made from it keeps a reference to it, and a TDbFld in
 * turn refers to the recordset, so they must be released in the reverse order. A change goes
 * through AddNew or Edit, then the setters, then Update. Compaction depends on the same use lock:
 * it takes it exclusively, writes a compacted copy and renames that over the file.
 */
#include "schedule/db/LibMDB.h"

#include "database/DbAlias.h"
#include "database/DbTypes.h"
#include "database/LockFile.h"
#include "database/MyDb.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

namespace zq {

namespace {

// Shared by every connection in the process so that no two aliases get the same name; the first
// one is "ZQMDB1".
QAtomicInteger<quint64> g_aliasCounter;

// How long an open waits for a compaction or an exclusive user of the file to finish.
constexpr int kUseWaitMs = 10000;

QString NotFoundMessage(const QString &fileName)
{
    return QStringLiteral("MDBファイルが見つかりません。[%1]").arg(fileName);
}

// The lock file sits beside the database: "plan.mdb" gives "plan.ldb". It is separate from the
// ".ltb" file that Lock takes, and Compact needs both.
QString UseLockPath(const QString &fileName)
{
    return ChangeFileExt(fileName, QStringLiteral(".ldb"));
}

// An open without a use lock (the folder allows no lock file).
constexpr int kNoUseLock = -2;

// Gives a use lock up; the last user removes its file.
void ReleaseUseLock(int fd, const QString &fileName) noexcept
{
    // Covers both kNoUseLock and the -1 of a wait that ran out. Our own lock goes first, because
    // the attempt below to lock the file again would otherwise meet it.
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    // The function is noexcept and runs from a destructor, so a failure to tidy up the lock file
    // must not get out.
    try {
        const QString path = UseLockPath(fileName);
        // Getting the lock now shows that no other user is left. With two users, the first to
        // leave fails here and the file stays for the second.
        const int last = TryLockFile(path);
        if (last >= 0)
            ReleaseLockFile(last, path);
    } catch (...) {
        // Another user's file in a folder we cannot write to stays as it is.
    }
}

// "select ... from <table> [where ...] [order by ...]": the one table, else empty.
QString SingleTable(const QString &sql)
{
    // After the table name just a where or order by clause may follow. "select A from T where B =
    // 1" gives "T"; "select A from T, U" does not match, because a comma follows T. DISTINCT is
    // refused since one of its rows can stand for several table rows, which leaves no single rowid
    // to update.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*select\s+(?!distinct\b).*?\bfrom\s+\[?([A-Za-z0-9_]+)\]?\s*)"
                       R"((?:where\b.*|order\s+by\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(sql);
    if (!m.hasMatch())
        return QString();
    // The pattern above accepts anything after "where", so a grouping or union further on has to
    // be looked for separately.
    static const QRegularExpression other(QStringLiteral(R"(\b(group\s+by|union)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return other.match(sql).hasMatch() ? QString() : m.captured(1);
}

// Booleans count as integers, so true is read and stored as 1 and false as 0.
bool IsIntegerType(const QVariant &v)
{
    return IsIntegerMetaType(v.typeId()) || v.typeId() == QMetaType::Bool;
}

bool IsRealType(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Limits instead of wrapping: 3000000000 becomes 2147483647.
int ClampedInt(qint64 v)
{
    return int(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

QString ChangeFileExt(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // The extra 1 takes the dot away: "plan.mdb" has 8 characters and a suffix of 3, so the first
    // 4 stay. Only the last suffix is replaced, so "a.b.mdb" with ".ldb" gives "a.b.ldb"; a name
    // without a suffix just gets the extension added.
    const QString base =
        suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + extension;
}

// ---------------------------------------------------------------- database

TFileConnection::TFileConnection(const QString &fileName, bool readOnly)
{
    TDbAlias alias;
    alias.Name = QStringLiteral("ZQMDB%1").arg(g_aliasCounter.fetchAndAddRelaxed(1) + 1);
    alias.Type = kDriverSQLite;
    alias.Database = QFileInfo(fileName).absoluteFilePath();
    alias.ReadOnly = readOnly;
    // The alias must be registered before Connect, which is given nothing but its name.
    AddSessionAlias(alias);
    m_alias = alias.Name;
    try {
        m_db.Connect(m_alias, QString(), QString(), QString(), false);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the alias is taken out here.
        RemoveSessionAlias(m_alias);
        throw;
    }
}

TFileConnection::~TFileConnection()
{
    // Close first, while the alias the connection was opened under still exists.
    m_db.Close();
    RemoveSessionAlias(m_alias);
}

TMdbDatabase::TMdbDatabase(const QString &fileName, bool exclusive, bool readOnly)
    : m_fileName(fileName)
    , m_readOnly(readOnly)
{
    if (!QFileInfo(fileName).isFile())
        throw EFMDBNotFound(NotFoundMessage(fileName));
    try {
        // A normal open asks for a shared lock, so several users can have the file open together;
        // an exclusive open asks for the lock alone.
        m_useLock = WaitLockFile(UseLockPath(fileName), kUseWaitMs, !exclusive);
    } catch (const EDatabaseError &) {
        // A folder nobody may write to: nobody compacts the file there either.
        if (!readOnly)
            throw;
        m_useLock = kNoUseLock;
    }
    // -1 means the wait ran out. kNoUseLock is a different negative value so that a read-only open
    // without a lock file gets past this check.
    if (m_useLock == -1)
        throw EDatabaseBusy(BusyMessage(QFileInfo(fileName).fileName()));
    try {
        m_connection = std::make_unique<TFileConnection>(fileName, readOnly);
    } catch (...) {
        // The destructor will not run after a throw here, so the use lock has to be given up by
        // hand.
        ReleaseUseLock(m_useLock, m_fileName);
        throw;
    }
}

TMdbDatabase::~TMdbDatabase()
{
    // The connection must be gone before the use lock is. In the other order a compaction could
    // start and replace the file while this connection still has it open.
    m_connection.reset();
    ReleaseUseLock(m_useLock, m_fileName);
}

TMyDb &TMdbDatabase::Db()
{
    return m_connection->Db();
}

void TMdbDatabase::Execute(const QString &sql, const QVariantList &binds)
{
    Db().Run(sql, binds);
}

std::unique_ptr<TMdbRecordset> TMdbDatabase::OpenRecordSet(const QString &sql, int type,
                                                           const QVariantList &binds)
{
    return std::make_unique<TMdbRecordset>(*this, sql, type, binds);
}

// ---------------------------------------------------------------- recordset

TMdbRecordset::TMdbRecordset(TMdbDatabase &db, const QString &sql, int type,
                             const QVariantList &binds)
    : m_db(db)
{
    QString statement = sql;
    // In the remaining cases m_table stays empty, which is what makes AddNew and Edit refuse.
    if (type == dbOpenDynaset && !db.ReadOnly()) {
        m_table = SingleTable(sql);
        if (!m_table.isEmpty()) {
            // The row identity rides along as a first, hidden column.
            static const QRegularExpression select(QStringLiteral(R"(^\s*select\s)"),
                                                   QRegularExpression::CaseInsensitiveOption);
            // "select A from T" becomes "SELECT T.rowid AS ZQMDBROWID, A from T". The pattern is
            // anchored, so a nested select is left alone, and the added column has no "?", so the
            // binds keep their positions.
            statement = QString(sql).replace(
                select, QStringLiteral("SELECT %1.rowid AS ZQMDBROWID, ").arg(m_table));
        }
    }
    TSqlResult result = db.Db().Run(statement, binds);
    // Drops the hidden column from names and values alike, so field 0 is the caller's first
    // column. Its values go to m_rowIds, where entry i belongs to row i.
    const int skip = m_table.isEmpty() ? 0 : 1;
    m_columns = result.Columns.mid(skip);
    m_rows.reserve(result.Rows.size());
    for (std::vector<QVariant> &row : result.Rows) {
        if (skip)
            m_rowIds.push_back(row.front().toLongLong());
        m_rows.emplace_back(std::make_move_iterator(row.begin() + skip),
                            std::make_move_iterator(row.end()));
    }
}

// Stops one past the last row. A change begun with AddNew or Edit and not yet written by Update is
// dropped.
void TMdbRecordset::MoveNext()
{
    if (!Eof())
        ++m_pos;
    m_mode = TMode::None;
}

const QString &TMdbRecordset::FieldName(int field) const
{
    detail::CheckIndex(field, size_t(m_columns.size()));
    return m_columns.at(field);
}

int TMdbRecordset::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMdbRecordset::CheckRow() const
{
    if (Eof())
        throw EDatabaseError(QStringLiteral("カレント レコードがありません。"));
}

QVariant TMdbRecordset::FieldValue(int field) const
{
    detail::CheckIndex(field, size_t(m_columns.size()));
    // During AddNew or Edit the buffer is read instead of the rows, so values just set are
    // visible, and a new row can be read even when there is no current row.
    if (m_mode != TMode::None)
        return m_buffer.at(size_t(field));
    CheckRow();
    return m_rows.at(size_t(m_pos)).at(size_t(field));
}

void TMdbRecordset::SetFieldValue(int field, const QVariant &value)
{
    detail::CheckIndex(field, size_t(m_columns.size()));
    if (m_mode == TMode::None)
        throw EDatabaseError(
            QStringLiteral("AddNew または Edit を実行せずに値を設定することはできません。"));
    m_buffer[size_t(field)] = value;
    // Update writes just the columns marked here, even when the new value equals the old one.
    m_changed[size_t(field)] = true;
}

void TMdbRecordset::CheckUpdatable() const
{
    if (m_table.isEmpty())
        throw EDatabaseError(QStringLiteral("このレコードセットは更新できません。"));
}

// Needs no current row, so it also works on an empty recordset or past the end.
void TMdbRecordset::AddNew()
{
    CheckUpdatable();
    m_buffer.assign(size_t(m_columns.size()), QVariant());
    m_changed.assign(size_t(m_columns.size()), false);
    m_mode = TMode::Add;
}

void TMdbRecordset::Edit()
{
    CheckUpdatable();
    CheckRow();
    // Works on a copy: the row in m_rows keeps its old values until Update has written the change.
    m_buffer = m_rows.at(size_t(m_pos));
    m_changed.assign(size_t(m_columns.size()), false);
    m_mode = TMode::Edit;
}

void TMdbRecordset::Update()
{
    if (m_mode == TMode::None)
        throw EDatabaseError(QStringLiteral("AddNew または Edit を実行せずに更新しました。"));
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_changed[size_t(i)])
            continue;
        // The result's column names go into the SQL text, so a column to be written must have been
        // selected under its own name in the table.
        names << CheckedIdentifier(m_columns.at(i));
        values << m_buffer[size_t(i)];
    }
    const TMode mode = m_mode;
    // The mode is reset before anything is run, so a statement that throws leaves no pending
    // change; the caller starts again with AddNew or Edit.
    m_mode = TMode::None;
    if (mode == TMode::Add) {
        // SQL has no insert with an empty column list, hence the DEFAULT VALUES form when no field
        // was set.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table, names.join(QStringLiteral(", ")),
                                           QStringList(names.size(), QStringLiteral("?"))
                                               .join(QStringLiteral(", ")));
        m_db.Db().Run(sql, values);
        // SQLite keeps this number per connection, so it has to be asked on the same one, before
        // another insert. The id and the row are appended together to keep m_rowIds and m_rows in
        // step.
        const TSqlResult id = m_db.Db().Run(QStringLiteral("SELECT last_insert_rowid()"));
        m_rowIds.push_back(id.Rows.at(0).at(0).toLongLong());
        m_rows.push_back(std::move(m_buffer));
        return;
    }
    if (names.isEmpty())
        return;
    for (QString &name : names)
        name += QStringLiteral(" = ?");
    // The rowid is bound last, to match the "?" of the WHERE. With A and B changed the text is
    // "SET A = ?, B = ? WHERE rowid = ?" and the values are a, b, rowid.
    values << m_rowIds.at(size_t(m_pos));
    m_db.Db().Run(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(m_table, names.join(QStringLiteral(", "))),
                  values);
    m_rows[size_t(m_pos)] = std::move(m_buffer);
}

// ---------------------------------------------------------------- fields

void TDbKey::Sort()
{
    // Orders by the same case-sensitive comparison that Find uses. It must run after the keys are
    // filled in and before the first Find.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TDbFld_Item *a, const TDbFld_Item *b) { return a->Key < b->Key; });
}

TDbFld_Item *TDbKey::Find(const QString &key) const
{
    const int i =
        zq::BinarySearch(m_items, int(m_items.size()), key,
                         [](const std::vector<TDbFld_Item *> &list, int index, const QString &k) {
                             return list[size_t(index)]->Key.compare(k);
                         });
    return i < 0 ? nullptr : m_items[size_t(i)];
}

TDbFld::TDbFld(TMdbRecordset &rs)
    : m_rs(rs)
{
}

// The list owns the item and the sorted view borrows its pointer. Key is still empty here, so the
// caller fills it in and then calls Sort.
TDbFld_Item *TDbFld::AddItem()
{
    auto item = std::make_unique<TDbFld_Item>();
    item->Index = Count();
    TDbFld_Item *raw = item.get();
    Add(std::move(item));
    m_key.Add(raw);
    return raw;
}

TDbFld_Item *TDbFld::FindField(const QString &name, bool mustExist)
{
    const QString key = name.toLower();
    // Tries the column after the last one found, or column 0 at the start and after a miss.
    // Reading columns 0, 1, 2 in turn thus never reaches the binary search.
    const int next = m_last ? m_last->Index + 1 : 0;
    if (next < Count() && GetItem(next)->Key == key)
        return m_last = GetItem(next);
    TDbFld_Item *found = m_key.Find(key);
    if (!found && mustExist)
        throw EDatabaseError(QStringLiteral("[%1]が見つかりません").arg(name));
    // A miss stores nullptr, which sends the next fast-path attempt back to column 0.
    m_last = found;
    return found;
}

QVariant TDbFld::GetValue(const QString &name)
{
    return m_rs.FieldValue(FindField(name, true)->Field);
}

void TDbFld::SetValue(const QString &name, const QVariant &value)
{
    const int field = FindField(name, true)->Field;
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        m_rs.SetFieldValue(field, QVariant());
    else if (IsIntegerType(value))
        m_rs.SetFieldValue(field, QVariant(ClampedInt(value.toLongLong())));
    else
        m_rs.SetFieldValue(field, value);
}

QString TDbFld::GetString(const QString &name, const QString &defaultValue)
{
    const QVariant v = GetValue(name);
    return v.isNull() ? defaultValue : v.toString();
}

int TDbFld::GetInteger(const QString &name, int defaultValue)
{
    const QVariant v = GetValue(name);
    if (v.isNull())
        return defaultValue;
    if (IsIntegerType(v))
        return ClampedInt(v.toLongLong());
    if (IsRealType(v)) {
        // -2.7 becomes -2. The clamp to 9.2e18 keeps the cast within 64 bits, since converting a
        // larger double is undefined; ClampedInt then narrows to 32 bits. Infinity and NaN give 0.
        const double d = std::trunc(v.toDouble());
        return std::isfinite(d) ? ClampedInt(qint64(std::clamp(d, -9.2e18, 9.2e18))) : 0;
    }
    return StrToIntSafe(v.toString());
}

Extended TDbFld::GetFloat(const QString &name, Extended defaultValue)
{
    const QVariant v = GetValue(name);
    if (v.isNull())
        return defaultValue;
    if (IsIntegerType(v))
        return Extended(v.toLongLong());
    if (IsRealType(v))
        return Extended(v.toDouble());
    return StrToFloatSafe(v.toString());
}

// ---------------------------------------------------------------- engine

TDbMDB::TDbMDB() = default;

TDbMDB::~TDbMDB()
{
    Unlock();
}

void TDbMDB::OpenEngine()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw EZQError(QStringLiteral("データベースエンジン(SQLite)を利用できません。"));
    m_engineOpen = true;
}

void TDbMDB::Open(const QString &fileName, bool readOnly, TMdbDb &db)
{
    if (!m_engineOpen)
        OpenEngine();
    // The database held so far is closed first; if the open then throws, db is left empty.
    db.reset();
    db = std::make_unique<TMdbDatabase>(fileName, false, readOnly);
}

void TDbMDB::OpenDatabase(const QString &fileName, const QString &, TMdbDb &db)
{
    Open(fileName, false, db);
}

void TDbMDB::OpenDatabaseReadOnly(const QString &fileName, const QString &, TMdbDb &db)
{
    Open(fileName, true, db);
}

void TDbMDB::OpenRecordset(TMdbDatabase &db, const QString &sql, int type, TMdbRs &rs,
                           const QVariantList &binds)
{
    rs = db.OpenRecordSet(sql, type, binds);
}

std::unique_ptr<TDbFld> TDbMDB::GetFields(TMdbRecordset &rs)
{
    auto fields = std::make_unique<TDbFld>(rs);
    for (int i = 0; i < rs.FieldCount(); ++i) {
        TDbFld_Item *item = fields->AddItem();
        item->Field = i;
        item->Name = rs.FieldName(i);
        item->Key = item->Name.toLower();
    }
    // The keys were set in the loop above, so the view can be sorted only now; FindField relies on
    // it.
    fields->Sort();
    return fields;
}

void TDbMDB::CloseRecordset(TMdbRs &rs, std::unique_ptr<TDbFld> &fields)
{
    // The field index refers to the recordset, so it goes first.
    fields.reset();
    if (rs)
        rs->Close();
    rs.reset();
}

QVariant TDbMDB::FieldValue(TMdbRecordset &rs, const QString &name)
{
    const int field = rs.FieldIndex(name);
    if (field < 0)
        throw EDatabaseError(QStringLiteral("[%1]が見つかりません").arg(name));
    return rs.FieldValue(field);
}

// Builds the whole field index for a single read. To read many values, keep one GetFields result
// instead.
int TDbMDB::GetInteger(TMdbRecordset &rs, const QString &name, int defaultValue)
{
    return GetFields(rs)->GetInteger(name, defaultValue);
}

void TDbMDB::ExecuteScript(TMdbDatabase &db, const QString &script)
{
    const QStringList pieces = script.split(QLatin1Char(';'));
    for (int i = 0; i < pieces.size(); ++i) {
        QString statement = pieces.at(i);
        // Joins pieces again while the brackets do not balance. "select [a;b] from T" is split
        // into "select [a" and "b] from T"; the first has one "[" and no "]", so the second is put
        // back with its ";". An empty next piece ends the joining.
        while (CountCharsOf(statement, QStringLiteral("[")) !=
                   CountCharsOf(statement, QStringLiteral("]")) &&
               i + 1 < pieces.size() && !pieces.at(i + 1).isEmpty())
            statement += QLatin1Char(';') + pieces.at(++i);
        statement = TrimChars(statement, kBlanks + QStringLiteral("\r\n"));
        if (!statement.isEmpty())
            db.Execute(statement);
    }
}

int TDbMDB::NewSeqNo(TMdbDatabase &db, const QString &table, const QString &field)
{
    // Identifiers cannot be bound to "?", so both names are checked before they go into the SQL
    // text.
    const QString &t = CheckedIdentifier(table);
    const QString &f = CheckedIdentifier(field);
    TMdbRs rs;
    OpenRecordset(db,
                  QStringLiteral("select MIN(%1) as NewSeqNo from %2 where (%1 + 1) Not In "
                                 "(select %1 from %2)")
                      .arg(f, t),
                  dbOpenSnapshot, rs);
    // With 1, 2 and 4 stored, 2 is the smallest number whose successor is missing, so the result
    // is 3. Numbers below the smallest stored one are not used: 5 and 6 give 7. On an empty table
    // MIN still returns one row, holding null, which the default turns into 0 + 1.
    return rs->Eof() ? 0 : GetInteger(*rs, QStringLiteral("NewSeqNo"), 0) + 1;
}

bool TDbMDB::Lock(const QString &fileName, QStringList *reporter)
{
    if (!QFileInfo(fileName).isFile())
        throw EFMDBNotFound(NotFoundMessage(fileName));
    // Comes after the file check, so a missing file leaves a lock held earlier in place.
    Unlock();
    const QString path = ChangeFileExt(fileName, QStringLiteral(".ltb"));
    int fd = -1;
    try {
        fd = WaitLockFile(path, LockTimeoutMs);
    } catch (...) {
        if (reporter)
            reporter->append(QStringLiteral("LockTable Unknown Error."));
        throw;
    }
    if (fd < 0)
        return false;
    m_lockFd = fd;
    m_lockPath = path;
    return true;
}

void TDbMDB::Unlock()
{
    if (m_lockFd < 0)
        return;
    ReleaseLockFile(m_lockFd, m_lockPath);
    // Marks the lock as gone, so a second Unlock, or the destructor after it, does nothing.
    m_lockFd = -1;
    m_lockPath.clear();
}

void TDbMDB::Compact(const QString &fileName, const QString &)
{
    // Nobody may have the file open: its use lock is taken exclusively, without waiting.
    const QString usePath = UseLockPath(fileName);
    if (!QFileInfo(fileName).isFile())
        throw EFMDBNotFound(NotFoundMessage(fileName));
    const int use = TryLockFile(usePath);
    if (use < 0)
        return;
    // The two guards release in reverse order on every way out: the ".ltb" lock first, the use
    // lock last.
    struct TUse
    {
        int fd;
        QString path;
        ~TUse() { ReleaseLockFile(fd, path); }
    } useGuard{use, usePath};
    // Lock first gives up a lock this object already holds, so after a compaction the caller no
    // longer has it.
    if (!Lock(fileName, nullptr))
        return;
    struct TLocked
    {
        TDbMDB &mdb;
        ~TLocked() { mdb.Unlock(); }
    } lockGuard{*this};

    const QString copy = ChangeFileExt(fileName, QStringLiteral(".$$$"));
    // VACUUM INTO refuses a target that already has content, such as a copy left by an interrupted
    // run.
    QFile::remove(copy);
    {
        // A bare connection, because a TMdbDatabase would wait for the use lock held exclusively
        // right here. The block closes it before the file is replaced.
        TFileConnection connection(fileName, false);
        connection.Db().Run(QStringLiteral("VACUUM INTO ?"), {QFileInfo(copy).absoluteFilePath()});
    }
    // The last connection has written its log into the file; a log left behind belongs to
    // the old file and must not meet the new one.
    if (QFileInfo::exists(fileName + QStringLiteral("-wal"))) {
        QFile::remove(copy);
        return;
    }
    // The rename puts a new file in place of the old one, so the old permissions have to be
    // carried over first.
    QFile::setPermissions(copy, QFile::permissions(fileName));
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(fileName).constData()) !=
        0) {
        // Read errno before the remove, which may overwrite it.
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(copy);
        throw EZQError(QStringLiteral("%1 を最適化できませんでした。\n%2").arg(fileName, cause));
    }
}

void TDbMDB::QueueCompact(const QString &fileName, const QString &connect)
{
    // Names are compared as text, so the same file written as two different paths is queued twice.
    if (m_compactFiles.contains(fileName) || !QFileInfo(fileName).isFile())
        return;
    m_compactFiles << fileName;
    m_compactConnects << connect;
}

void TDbMDB::CompactQueued()
{
    while (!m_compactFiles.isEmpty()) {
        // The entry is removed after Compact returns, so one that throws stays at the head. A file
        // skipped because it is in use returns normally and leaves the queue as well.
        Compact(m_compactFiles.first(), m_compactConnects.first());
        m_compactFiles.removeFirst();
        m_compactConnects.removeFirst();
    }
}

} // namespace zq
