/*
 * Decides which database holds the masters of a folder and gives its tables numbers that can be
 * compared between runs. The constructor settles the alias and, for SQLite, takes the file's age
 * without connecting. Ages then answers from that stored number alone, while on a server it
 * connects through Db, clears old change stamps and digests the rows. A folder's own file is
 * reached through a session alias that the destructor removes again.
 */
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
    // canonicalFilePath is empty for a path that does not exist; without the fallback two
    // different missing folders would compare as equal.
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
    // Shared by the whole process, so two objects alive together get different alias names; the
    // old value is returned, hence the + 1 and "ZQDBID_1" first.
    static QAtomicInteger<int> counter;
    return QStringLiteral("ZQDBID_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool Exists(TMyDb &db, const QString &sql, const QVariantList &binds)
{
    const TSqlResult r = db.Run(sql, binds);
    // to_regclass and to_regprocedure answer an unknown name with one row holding NULL, so a row
    // alone proves nothing.
    return !r.Rows.empty() && !r.Rows.front().front().isNull();
}

} // namespace

qint64 DatabaseFileAge(const QString &file)
{
    const QFileInfo db(file);
    if (!db.isFile())
        return -1;
    qint64 age = db.lastModified().toMSecsSinceEpoch();
    // In write-ahead mode a commit may reach only the log and leave the main file's time as it
    // was: file 1000 and log 5000 give 5000.
    const QFileInfo wal(file + QStringLiteral("-wal"));
    if (wal.isFile())
        age = std::max(age, wal.lastModified().toMSecsSinceEpoch());
    return age;
}

std::vector<qint64> ReadContentAges(TMyDb &db, const QStringList &tables)
{
    const TSqlDialect &dialect = db.Dialect();
    std::vector<qint64> ages;
    for (const QString &table : tables) {
        const QString name = dialect.StoredName(CheckedIdentifier(table));
        if (!Exists(db, QStringLiteral("SELECT to_regclass(?)"), {name})) {
            // A missing table still takes its place, so that ages[i] belongs to tables[i].
            ages.push_back(-1);
            continue;
        }
        // Each row's text digested, the digests sorted: the same rows give the same age in any
        // physical order.
        const TSqlResult r = db.Run(
            QStringLiteral("SELECT md5(count(*)::text || ':' || "
                           "coalesce(string_agg(md5(t::text), '' ORDER BY md5(t::text)), '')) "
                           "FROM %1 t")
                .arg(name));
        // An aggregate without GROUP BY returns one row even for an empty table, whose digested
        // text is then "0:".
        const QString digest = r.Rows.front().front().toString();
        // 15 hex digits are 60 bits and fit a positive qint64; with 16, a digest starting with 8
        // to f would overflow and convert to 0.
        ages.push_back(digest.left(15).toLongLong(nullptr, 16));
    }
    return ages;
}

void RemoveChangeStamps(TMyDb &db, const QStringList &tables)
{
    const TSqlDialect &dialect = db.Dialect();
    const bool stamped =
        Exists(db, QStringLiteral("SELECT to_regclass('zqchangestamp')"), {}) ||
        Exists(db, QStringLiteral("SELECT to_regprocedure('zq_change_stamp()')"), {});
    if (!stamped)
        return;
    try {
        TMyTransaction tx(db);
        for (const QString &table : tables) {
            const QString name = dialect.StoredName(CheckedIdentifier(table));
            if (Exists(db, QStringLiteral("SELECT to_regclass(?)"), {name}))
                db.Run(QStringLiteral("DROP TRIGGER IF EXISTS zq_change_stamp ON %1").arg(name));
        }
        // The triggers have to go first, as PostgreSQL refuses to drop a function that a trigger
        // still uses.
        db.Run(QStringLiteral("DROP FUNCTION IF EXISTS zq_change_stamp()"));
        db.Run(QStringLiteral("DROP TABLE IF EXISTS zqchangestamp"));
        tx.Commit();
    } catch (const EZQError &) {
        // Only their owner may remove them; the ages do not depend on them.
    }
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
        // The registration's owner and login belong to the registered database, not to this file.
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
    // Closes the connection while its alias still exists; left to the member's own destruction,
    // this would happen after the alias was removed.
    m_db.reset();
    if (m_sessionAlias)
        RemoveSessionAlias(m_alias.Name);
}

TMyDb &TMasterDatabase::Db()
{
    if (!m_db->Connected())
        m_db->Connect();
    // Connect may return without a connection, so the state is asked again before the reference is
    // handed out.
    if (!m_db->Connected())
        throw EZQError(
            QStringLiteral("マスタデータベースに接続できません。[%1]").arg(m_alias.Name));
    return *m_db;
}

std::vector<qint64> TMasterDatabase::Ages(const QStringList &tables)
{
    if (m_alias.IsSQLite())
        return std::vector<qint64>(size_t(tables.size()), m_fileAge);
    // Only a PostgreSQL alias gets here, since the constructor accepts no third kind; the SQL of
    // both calls relies on that.
    RemoveChangeStamps(Db(), tables);
    return ReadContentAges(Db(), tables);
}

} // namespace zq::dbid
