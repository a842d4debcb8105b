/*
 * Finds out whether a PostgreSQL server wants a password and keeps passwords in the client
 * library's password file. PgWantsPassword makes a trial connection through libpq; SavePgPassword
 * rewrites the file, using the line start built by PassKey to recognise an older entry for the
 * same login. The prompt is one program-wide function object, which this code stores and hands out
 * but does not call itself.
 */
#include "database/PgPassword.h"

#include "foundation/SaveFile.h"
#include "foundation/ZQTypes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <memory>
#include <utility>
#include <vector>

namespace zq {

namespace {

// A field of a password-file line: ":" and "\" are escaped.
QString PassField(const QString &text)
{
    // The database "a:b" becomes "a\:b", so its colon is not taken for the end of the field.
    QString out;
    for (const QChar ch : text) {
        if (ch == u':' || ch == u'\\')
            out += u'\\';
        out += ch;
    }
    return out;
}

// Server, port, database and user as the line starts; the client reads "localhost" for a login
// over the local socket, and any port for the driver's default.
QString PassKey(const TDbAlias &alias, const QString &user)
{
    // With no server and no port, database "sales" and user "ann" give "localhost:*:sales:ann:".
    // The closing colon keeps the key from also matching a user "anna".
    const QString host = alias.Server.isEmpty() ? QStringLiteral("localhost") : alias.Server;
    const QString port = alias.Port > 0 ? QString::number(alias.Port) : QStringLiteral("*");
    return PassField(host) + u':' + port + u':' + PassField(alias.Database) + u':' +
           PassField(user) + u':';
}

TPasswordPrompt &Prompt()
{
    // Created empty on first use, so it can be set from anywhere without depending on the order in
    // which static objects are built.
    static TPasswordPrompt prompt;
    return prompt;
}

} // namespace

TPasswordPrompt SetPasswordPrompt(TPasswordPrompt prompt)
{
    // Handing back the previous prompt lets the caller reinstall it later.
    return std::exchange(Prompt(), std::move(prompt));
}

const TPasswordPrompt &PasswordPrompt()
{
    return Prompt();
}

bool PgWantsPassword(const TDbAlias &alias, const QString &user)
{
    if (!alias.IsPostgreSQL())
        return false;
    // A password file that cannot exist: only what the server asks for counts.
    const QTemporaryDir none;
    const QByteArray host = alias.Server.toUtf8();
    const QByteArray port = alias.Port > 0 ? QByteArray::number(alias.Port) : QByteArray();
    const QByteArray database = alias.Database.toUtf8();
    const QByteArray login = user.toUtf8();
    const QByteArray passfile = QFile::encodeName(none.path() + QStringLiteral("/none"));
    std::vector<const char *> keys, values;
    const auto add = [&](const char *key, const QByteArray &value) {
        // An omitted parameter leaves libpq to its own default.
        if (value.isEmpty())
            return;
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", login);
    add("passfile", passfile);
    add("connect_timeout", "10");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // libpq wants PQfinish called for a failed connection as well, so the pointer owns it in
    // either case.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdbParams(keys.data(), values.data(), 0), &PQfinish);
    // True only when the server asked for a password and none was available; a null connection,
    // which libpq returns when memory runs out, counts as no.
    return conn && PQconnectionNeedsPassword(conn.get()) != 0;
}

QString PgPassFile()
{
    const QString file = qEnvironmentVariable("PGPASSFILE");
    return file.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : file;
}

void SavePgPassword(const TDbAlias &alias, const QString &user, const QString &password)
{
    const QString name = PgPassFile();
    const QString key = PassKey(alias, user);
    // Entries of other logins are carried over in their order; the one with this key is dropped
    // and its replacement goes to the end.
    QStringList lines;
    if (QFile old(name); old.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromUtf8(old.readAll()).split(u'\n'))
            if (!line.isEmpty() && !line.startsWith(key))
                lines << line;
    lines << key + PassField(password);
    // QSaveFile writes to a temporary file, so the old password file stays in place if something
    // fails before the commit.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EZQError(QStringLiteral("ファイル %1 を作成できません。").arg(name));
    // Narrowed before the password is written. On Unix libpq also ignores a password file that
    // group or others can access.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    if (!CommitSaveFile(file))
        throw EZQError(QStringLiteral("ファイル %1 を保存できません。").arg(name));
}

} // namespace zq
