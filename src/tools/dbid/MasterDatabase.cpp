#include "tools/dbid/MasterDatabase.h"

#include "database/DbZQ.h"
#include "database/MyDb.h"
#include "database/SqlDialect.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace zq::dbid {

namespace {

QString CanonicalFolder(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// Whether the SQLite alias keeps its file in Folder, and the file is there.
bool FileInFolder(const TDbAlias &alias, const QString &folder)
{
    const QFileInfo file(alias.SQLiteFile());
    return file.isFile() && CanonicalFolder(file.absolutePath()) == CanonicalFolder(folder);
}

QString SessionAliasName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("ZQDBID_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The stamps live in the schema of the tables they stamp; the trigger function finds it from
// the table, so every user's session writes to the same place.
const QString kStampFunctionSql = QStringLiteral(
    "CREATE FUNCTION zq_change_stamp() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
    "EXECUTE format('INSERT INTO %I.zqchangestamp AS s (tablename, stamp) VALUES ($1, $2) "
    "ON CONFLICT (tablename) DO UPDATE SET stamp = GREATEST(s.stamp + 1, EXCLUDED.stamp)', "
    "TG_TABLE_SCHEMA) USING TG_TABLE_NAME, "
    "(extract(epoch FROM clock_timestamp()) * 1000)::bigint; RETURN NULL; END $body$");

const QString kBumpSql = QStringLiteral(
    "INSERT INTO zqchangestamp AS s (tablename, stamp) VALUES "
    "(?, (extract(epoch FROM clock_timestamp()) * 1000)::bigint) ON CONFLICT (tablename) DO "
    "UPDATE SET stamp = GREATEST(s.stamp + 1, EXCLUDED.stamp)");

bool Exists(TMyDb &db, const QString &sql, const QVariantList &binds)
{
    const TSqlResult r = db.Run(sql, binds);
    return !r.Rows.empty() && !r.Rows.front().front().isNull();
}

} // namespace

qint64 DatabaseFileAge(const QString &file)
{
    const QFileInfo db(file);
    if (!db.isFile())
        return -1;
    qint64 age = db.lastModified().toMSecsSinceEpoch();
    const QFileInfo wal(file + QStringLiteral("-wal"));
    if (wal.isFile())
        age = std::max(age, wal.lastModified().toMSecsSinceEpoch());
    return age;
}

std::vector<qint64> ReadChangeStamps(TMyDb &db, const QStringList &tables)
{
    const TSqlDialect &dialect = db.Dialect();
    {
        TMyTransaction tx(db);
        // One installer at a time.
        db.Run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zq_change_stamp'))"));
        const bool fresh = !Exists(db, QStringLiteral("SELECT to_regclass('zqchangestamp')"), {});
        if (fresh)
            db.Run(QStringLiteral("CREATE TABLE zqchangestamp (tablename VARCHAR(64) PRIMARY KEY, "
                                  "stamp BIGINT NOT NULL)"));
        if (!Exists(db, QStringLiteral("SELECT to_regprocedure('zq_change_stamp()')"), {}))
            db.Run(kStampFunctionSql);
        for (const QString &table : tables) {
            const QString name = dialect.StoredName(CheckedIdentifier(table));
            if (!Exists(db, QStringLiteral("SELECT to_regclass(?)"), {name}))
                continue;
            const bool triggered = Exists(
                db,
                QStringLiteral("SELECT tgname FROM pg_trigger WHERE tgrelid = to_regclass(?) "
                               "AND tgname = 'zq_change_stamp'"),
                {name});
            if (!triggered)
                db.Run(QStringLiteral("CREATE TRIGGER zq_change_stamp AFTER INSERT OR UPDATE OR "
                                      "DELETE OR TRUNCATE ON %1 FOR EACH STATEMENT EXECUTE "
                                      "FUNCTION zq_change_stamp()")
                           .arg(name));
            // Changes made before the trigger existed went unstamped.
            if (fresh || !triggered)
                db.Run(kBumpSql, {name});
        }
        tx.Commit();
    }
    std::vector<qint64> stamps;
    for (const QString &table : tables) {
        const QString name = dialect.StoredName(table);
        if (!Exists(db, QStringLiteral("SELECT to_regclass(?)"), {name})) {
            stamps.push_back(-1);
            continue;
        }
        const TSqlResult r =
            db.Run(QStringLiteral("SELECT stamp FROM zqchangestamp WHERE tablename = ?"), {name});
        stamps.push_back(r.Rows.empty() ? 0 : r.Rows.front().front().toLongLong());
    }
    return stamps;
}

TMasterDatabase::TMasterDatabase(const QString &folder)
    : m_db(std::make_unique<TDbZQ>())
{
    m_db->FreeSpaceMB = nullptr;
    bool registered = false;
    try {
        registered = m_db->ReadRegistration();
    } catch (const EZQError &) {
        // An unreadable registration names no database; the folder's own file still may.
    }
    TDbAlias alias;
    const bool known = registered && ReadDbAlias(m_db->Alias, alias);
    TDbAlias own;
    own.Type = kDriverSQLite;
    own.Path = folder;
    if (known && alias.IsSQLite() && FileInFolder(alias, folder)) {
        m_alias = alias;
    } else if (QFileInfo(own.SQLiteFile()).isFile()) {
        own.Name = SessionAliasName();
        AddSessionAlias(own);
        m_sessionAlias = true;
        m_alias = own;
        m_db->Alias = own.Name;
        m_db->SchemaOwner.clear();
        m_db->UserName.clear();
        m_db->Password.clear();
    } else if (known && alias.IsPostgreSQL()) {
        m_alias = alias;
    } else {
        throw EZQError(QStringLiteral("マスタデータベースが見つかりません。[%1]").arg(folder));
    }
    if (m_alias.IsSQLite())
        m_fileAge = DatabaseFileAge(m_alias.SQLiteFile());
}

TMasterDatabase::~TMasterDatabase()
{
    m_db.reset();
    if (m_sessionAlias)
        RemoveSessionAlias(m_alias.Name);
}

TMyDb &TMasterDatabase::Db()
{
    if (!m_db->Connected())
        m_db->Connect();
    if (!m_db->Connected())
        throw EZQError(
            QStringLiteral("マスタデータベースに接続できません。[%1]").arg(m_alias.Name));
    return *m_db;
}

std::vector<qint64> TMasterDatabase::Ages(const QStringList &tables)
{
    if (m_alias.IsSQLite())
        return std::vector<qint64>(size_t(tables.size()), m_fileAge);
    return ReadChangeStamps(Db(), tables);
}

} // namespace zq::dbid
