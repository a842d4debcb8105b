#pragma once
// Passwords of server logins, kept where the PostgreSQL client library looks for them itself: the
// user's own password file (PGPASSFILE, else ~/.pgpass), readable by its owner only. A machine-
// wide registration then holds no password, and each user gives it once.
#include "database/DbAlias.h"

#include <QString>
#include <functional>
#include <optional>

namespace zq {

// Whether the server of Alias asks User for a password that the login did not bring: no
// password of the user's password file is offered, so a wrong one there also counts. False
// when the server takes the login without one, or cannot be reached.
bool PgWantsPassword(const TDbAlias &alias, const QString &user);

// The user's password file.
QString PgPassFile();

// Asks the user for the password of a server login (Again: the last one was wrong); nothing when
// the user cancels.
using TPasswordPrompt =
    std::function<std::optional<QString>(const QString &alias, const QString &user, bool again)>;
// The program installs its prompt (none: a login that wants a password fails); the previous one
// is returned.
TPasswordPrompt SetPasswordPrompt(TPasswordPrompt prompt);
const TPasswordPrompt &PasswordPrompt();

// Adds, or replaces, the line of the alias's server, port, database and user in the password
// file, written anew owner-only. Raises EZQError when it cannot be written.
void SavePgPassword(const TDbAlias &alias, const QString &user, const QString &password);

} // namespace zq
