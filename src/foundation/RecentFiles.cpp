/*
 * Keeps two most-recently-used lists in numbered values under the application's registry key.
 * Adding loads the current list, moves the entry to the front or puts it there, and writes the
 * slots again from 01. Files that no longer exist drop out during loading, so the next added file
 * also closes the gaps they left.
 */
#include "foundation/RecentFiles.h"

#include "foundation/LibCSV.h"
#include "foundation/Registry.h"
#include "foundation/TextFile.h"
#include "foundation/ZQResource.h"

namespace zq {

namespace {

constexpr int kFileSlots = 5;
constexpr int kHachuSlots = 10;

QString FilesKey()
{
    return GetRegistryKey() + QStringLiteral("\\RecentFiles");
}
QString HachuKey()
{
    return GetRegistryKey() + QStringLiteral("\\Options\\RecentHachu");
}
QString FileSlot(int j)
{
    // Padded to two digits: 3 gives "File03".
    return QStringLiteral("File%1").arg(j, 2, 10, QLatin1Char('0'));
}
QString HachuSlot(int j)
{
    return QStringLiteral("Hachu%1").arg(j, 2, 10, QLatin1Char('0'));
}

QString PathOf(const QString &line)
{
    // Field 0 is the display name and field 1 the path, in the order AddRecentFile writes them.
    TCSVList csv;
    csv.SetCSVText(line);
    return csv.ReadString(1, QString());
}

} // namespace

void LoadRecentFiles(QStringList &list)
{
    list.clear();
    TRegistryEx reg;
    reg.OpenKey(FilesKey(), true);
    for (int j = 1; j <= kFileSlots; ++j) {
        // A slot that cannot be read as text counts as unused.
        TCSVList csv;
        csv.SetCSVText(reg.ReadStringDef(FileSlot(j), QString()));
        const QString path = csv.ReadString(1, QString());
        if (!path.isEmpty() && FileExistsQuiet(path))
            list << csv.GetCSVText();
    }
    reg.CloseKey();
}

void AddRecentFile(const QString &name, const QString &path)
{
    QStringList list;
    LoadRecentFiles(list);
    // File names are compared as the file system does: case matters.
    int found = -1;
    for (int i = 0; i < list.size() && found < 0; ++i)
        if (PathOf(list.at(i)) == path)
            found = i;
    if (found >= 0) {
        list.move(found, 0);
    } else {
        TCSVList csv;
        csv << name << path;
        list.prepend(csv.GetCSVText());
    }
    TRegistry reg;
    reg.OpenKey(FilesKey(), true);
    // All five slots are written. Blanks overwrite the slots past the end of the list, so dropped
    // entries do not linger; with six entries the oldest is left out.
    for (int j = 1; j <= kFileSlots; ++j)
        reg.WriteString(FileSlot(j), j <= list.size() ? list.at(j - 1) : QString());
    reg.CloseKey();
}

void LoadRecentHachu(QStringList &list)
{
    list.clear();
    TRegistryEx reg;
    reg.OpenKey(HachuKey(), true);
    for (int j = 1; j <= kHachuSlots; ++j) {
        const QString value = reg.ReadStringDef(HachuSlot(j), QString());
        // Trimming only decides whether the slot is blank; the name is listed with its spaces.
        if (!value.trimmed().isEmpty())
            list << value;
    }
    reg.CloseKey();
}

void AddRecentHachu(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    QStringList list;
    LoadRecentHachu(list);
    int at = -1;
    for (int i = 0; i < list.size() && at < 0; ++i)
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            at = i;
    // A name already listed keeps its stored spelling: adding "abc" when "ABC" is there moves
    // "ABC" to the front.
    if (at >= 0)
        list.move(at, 0);
    else
        list.prepend(name);
    TRegistry reg;
    reg.OpenKey(HachuKey(), true);
    // An eleventh name falls off the end.
    for (int j = 1; j <= std::min<int>(kHachuSlots, int(list.size())); ++j)
        reg.WriteString(HachuSlot(j), list.at(j - 1));
    reg.CloseKey();
}

} // namespace zq
