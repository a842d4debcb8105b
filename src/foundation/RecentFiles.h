#pragma once
// The design files and orderers used last, newest first, kept in the per-user store:
// "\RecentFiles" (File01-File05: CSV line of display name and path) and
// "\Options\RecentHachu" (Hachu01-Hachu10: orderer names).
#include <QString>
#include <QStringList>

namespace zq {

// The entries whose file still exists, as CSV lines.
void LoadRecentFiles(QStringList &list);
// Moves Path to the front (keeping its stored display name) or adds it there as Name.
void AddRecentFile(const QString &name, const QString &path);
// The non-blank orderer names.
void LoadRecentHachu(QStringList &list);
// Moves Name to the front (compared without regard to case) or adds it there; blank does nothing.
void AddRecentHachu(const QString &name);

} // namespace zq
