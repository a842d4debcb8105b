/*
 * Finds the desktop program registered for a file type, opens finished books, and builds and reads
 * back the filter strings of file dialogs. The search is a chain: extension, MIME type, desktop
 * entry, command line, executable. An empty string from one link means nothing was found and
 * passes through to a false result. The dialog half turns rows of ExcelFilterTable into filter
 * text and later finds a row again by its caption.
 */
#include "output/ExcelPresence.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace zq {

namespace {

// The key-value pairs of one section of a desktop-style file.
QHash<QString, QString> ReadSection(const QString &file, QStringView section)
{
    // A file that does not open gives an empty table, so callers treat it like a file without the
    // section. A key that occurs twice in the section keeps its last value.
    QHash<QString, QString> values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inside = false;
    for (const QByteArray &bytes : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith(u'[')) {
            // Each header sets the flag anew, so an Exec key in a later section does not replace
            // the one in the section asked for.
            inside = line == QStringLiteral("[") + section + QStringLiteral("]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inside && eq > 0 && !line.startsWith(u'#'))
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

// The desktop entry registered for the MIME type as the desktop's mimeapps.list files say,
// else the first installed entry that names the type; empty when none.
QString DefaultDesktopEntry(const QString &mimeType)
{
    // An empty type has to stop here: splitting a missing MimeType value yields one empty string,
    // so the search below would accept the first entry without that key.
    if (mimeType.isEmpty())
        return QString();
    QStringList lists;
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::ConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    const QStringList appDirs =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &dir : appDirs)
        lists << dir + QStringLiteral("/mimeapps.list");
    // The files are read in order, configuration folders before application folders, and the first
    // one naming an installed entry decides. With "a.desktop;b.desktop" and a.desktop not
    // installed, the answer is b.desktop.
    for (const QString &list : lists) {
        const QString entries = ReadSection(list, u"Default Applications").value(mimeType);
        for (const QString &entry : entries.split(u';', Qt::SkipEmptyParts))
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry).isEmpty())
                return entry;
    }
    for (const QString &dir : appDirs)
        for (const QFileInfo &file :
             QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name))
            if (ReadSection(file.filePath(), u"Desktop Entry")
                    .value(QStringLiteral("MimeType"))
                    .split(u';')
                    .contains(mimeType))
                return file.fileName();
    return QString();
}

// The Exec line of a desktop entry, without its field codes.
QString DesktopCommand(const QString &entry)
{
    if (entry.isEmpty())
        return QString();
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    if (file.isEmpty())
        return QString();
    QString exec = ReadSection(file, u"Desktop Entry").value(QStringLiteral("Exec"));
    static const QRegularExpression fieldCodes(QStringLiteral(" ?%[fFuUick]"));
    return exec.remove(fieldCodes).trimmed();
}

// The spreadsheet types by their own names, so that they are known without the desktop's MIME
// database; others through it.
QString MimeTypeOf(const QString &ext)
{
    static const QHash<QString, QString> known = {
        {QStringLiteral("xlsx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("xlsm"), QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.12")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
    };
    if (const auto it = known.find(ext); it != known.end())
        return *it;
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    // The catch-all type for unknown files counts as no type, so an unknown extension does not
    // find whatever program is registered for it.
    return mime.isValid() && !mime.isDefault() ? mime.name() : QString();
}

// A text beginning "/opt/a b/run" -x gives /opt/a b/run and drops the rest. Without a closing
// quote everything after the opening one is returned; a text with no leading quote comes back as
// it is.
QString Unquoted(const QString &text)
{
    if (text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u'"', 1);
        return end > 0 ? text.mid(1, end - 1) : text.mid(1);
    }
    return text;
}

} // namespace

bool GetAssocProgram(QString &path, const QString &extension, bool wantCommand, bool wantRaw)
{
    // Cleared first, so that a failed lookup leaves no earlier path behind. When a command exists
    // but its program is not executable, the result is false and path still holds the text.
    path.clear();
    QString ext = extension;
    ext.remove(u'.');
    const QString command = DesktopCommand(DefaultDesktopEntry(MimeTypeOf(ext.toLower())));
    if (command.isEmpty())
        return false;
    // The program is the command's first word, found on the search path.
    const QString first =
        command.startsWith(u'"') ? Unquoted(command) : command.section(u' ', 0, 0);
    const QString program = QStandardPaths::findExecutable(first).isEmpty()
                                ? first
                                : QStandardPaths::findExecutable(first);
    const QString raw = wantCommand ? command : program;
    path = wantRaw ? raw : Unquoted(raw);
    return QFileInfo(program).isExecutable();
}

int CheckExcel(QString *message)
{
    QString path;
    if (GetAssocProgram(path, QStringLiteral(".xlsx"), false, false))
        return 2;
    if (message)
        *message = QString::fromUtf16(kExcelMissing);
    return 0;
}

int GetInstalledExcelVersion()
{
    // A fixed number, so IsExcel2007OrLater is true and ExcelDialogSetup keeps the rows of newer
    // formats too.
    return 2016;
}

bool IsExcel2007OrLater()
{
    return IsVersion2007OrLater(GetInstalledExcelVersion());
}

bool IsVersion2007OrLater(int version)
{
    return version > 2006;
}

void OpenExcelFile(const QString &fileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

TExcelDialogSetup ExcelDialogSetup(unsigned codes, const QString &extension, int filterIndex)
{
    const auto chosen = [&](const TExcelFilter &row) { return (codes >> row.Kind) & 1u; };
    TExcelDialogSetup setup;
    if (!extension.isEmpty()) {
        const QString ext = QString(extension).remove(u'.').toLower();
        for (const TExcelFilter &row : ExcelFilterTable())
            if (chosen(row) && row.Extension == ext) {
                setup.Filter = row.Caption + QStringLiteral("|*.") + ext;
                break;
            }
        // Set even when no chosen row has the extension; Filter is then empty and FilterIndex
        // keeps its 1.
        setup.DefaultExt = ext;
        return setup;
    }
    std::vector<const TExcelFilter *> rows;
    for (const TExcelFilter &row : ExcelFilterTable())
        if (chosen(row) && (IsExcel2007OrLater() || row.Version <= 2003))
            rows.push_back(&row);
    QStringList parts;
    for (const TExcelFilter *row : rows)
        parts << row->Caption << QStringLiteral("*.") + row->Extension;
    setup.Filter = parts.join(u'|');
    // The caller counts from 0 among the rows kept, the dialog from 1: with three rows 2 becomes
    // 3, while 5 or -1 falls back to the first. With no rows the default extension is empty.
    const int index = filterIndex >= 0 && filterIndex < int(rows.size()) ? filterIndex : 0;
    setup.FilterIndex = index + 1;
    setup.DefaultExt = rows.empty() ? QString() : rows[size_t(index)]->Extension;
    return setup;
}

const TExcelFilter &ExcelFilterOfFilter(const QString &filter, int filterIndex)
{
    const auto &table = ExcelFilterTable();
    if (filterIndex <= 0)
        return table.front();
    const QStringList parts = filter.split(u'|');
    // Captions and patterns alternate, so entry 2 of "A|*.xlsx|B|*.xls" has its caption at part 2,
    // which is B. The caption decides because the dialog may list fewer rows than the table.
    const qsizetype at = 2 * qsizetype(filterIndex - 1);
    if (at >= parts.size())
        return table.front();
    for (const TExcelFilter &row : table)
        if (row.Caption == parts[at])
            return row;
    return table.front();
}

} // namespace zq
