/*
 * Answers two questions about embedded documents: which file extension belongs to a class
 * identifier, and whether a document would run as a program. The first goes from the identifier
 * through a fixed table to a MIME type and an extension, with Qt's MIME database consulted on the
 * way. The second needs no table entry and looks at the file name's suffix, the content and the
 * types registered for the name, in that order, stopping at the first hit.
 */
#include "controls/OleClassInfo.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace zq {

namespace {

struct TOleClass
{
    const char *ProgID;   // lower case
    const char *MimeType; // the document type of the class's files
    const char *Ext;      // used when the MIME database does not know the type
};

// Versioned identifiers first; an identifier ending in "." stands for its whole family.
constexpr TOleClass kClasses[] = {
    {"excel.sheet.12", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     ".xlsx"},
    {"excel.sheetmacroenabled.12", "application/vnd.ms-excel.sheet.macroenabled.12", ".xlsm"},
    {"excel.sheetbinarymacroenabled.12", "application/vnd.ms-excel.sheet.binary.macroenabled.12",
     ".xlsb"},
    {"excel.chart.8", "application/vnd.ms-excel", ".xls"},
    {"excel.sheet.8", "application/vnd.ms-excel", ".xls"},
    {"excel.", "application/vnd.ms-excel", ".xls"},
    {"word.document.12", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     ".docx"},
    {"word.", "application/msword", ".doc"},
    {"powerpoint.show.12",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation", ".pptx"},
    {"powerpoint.", "application/vnd.ms-powerpoint", ".ppt"},
    {"visio.", "application/vnd.visio", ".vsd"},
    {"acroexch.document", "application/pdf", ".pdf"},
    {"paint.picture", "image/bmp", ".bmp"},
    {"pbrush", "image/bmp", ".bmp"},
    {"mspaint", "image/bmp", ".bmp"},
    {"opendocument.spreadsheet", "application/vnd.oasis.opendocument.spreadsheet", ".ods"},
    {"opendocument.text", "application/vnd.oasis.opendocument.text", ".odt"},
    {"opendocument.drawing", "application/vnd.oasis.opendocument.graphics", ".odg"},
};

// Looks for the whole identifier first and for a family prefix second, so an exact entry wins
// wherever it stands in the table. "Excel.Sheet.12" finds its own entry and gives ".xlsx", while
// "Excel.Sheet.5" has none and falls to "excel.", which gives ".xls". The pointer refers to the
// constant table and stays valid.
const TOleClass *FindClass(const QString &progId)
{
    const QString key = progId.toLower();
    for (const TOleClass &c : kClasses)
        if (key == QLatin1String(c.ProgID))
            return &c;
    for (const TOleClass &c : kClasses) {
        const QLatin1String id(c.ProgID);
        // An entry without the closing dot, such as "pbrush", matches only as a whole identifier.
        if (id.endsWith(QLatin1Char('.')) && key.startsWith(id))
            return &c;
    }
    return nullptr;
}

} // namespace

QString GetOleFileExt(const QString &ProgID)
{
    const TOleClass *c = ProgID.isEmpty() ? nullptr : FindClass(ProgID);
    if (!c)
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForName(QLatin1String(c->MimeType));
    // The table's own extension wins where the database would name another of the type's.
    const QString own = QLatin1String(c->Ext);
    // The database lists suffixes without the dot, hence mid(1). Its preferred suffix is taken
    // only if the type is known, does not list the table's extension and has a preferred one; an
    // unknown type keeps the table's extension.
    if (type.isValid() && !type.suffixes().contains(own.mid(1)) &&
        !type.preferredSuffix().isEmpty())
        return QLatin1Char('.') + type.preferredSuffix();
    return own;
}

QString GetExcelProgID()
{
    return QStringLiteral("Excel.Application");
}

bool IsProgramDocument(const QString &fileName, const QByteArray &data)
{
    // These names are compared through inherits() below, so a type derived from a listed one
    // counts without an entry of its own.
    static const QStringList kRunnable = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-python-bytecode"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
        QStringLiteral("application/x-msdos-program"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
    };
    // Types the MIME database may not know on this desktop but a program would still run.
    static const QStringList kRunnableSuffixes = {
        QStringLiteral("exe"),     QStringLiteral("com"),      QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("msi"),      QStringLiteral("scr"),
        QStringLiteral("pif"),     QStringLiteral("lnk"),      QStringLiteral("vbs"),
        QStringLiteral("vbe"),     QStringLiteral("js"),       QStringLiteral("jse"),
        QStringLiteral("wsf"),     QStringLiteral("wsh"),      QStringLiteral("ps1"),
        QStringLiteral("hta"),     QStringLiteral("sh"),       QStringLiteral("jar"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run")};
    // suffix() is the part after the last dot, so "report.pdf.exe" is judged as "exe". The
    // comparison ignores case, and this test decides before the content is looked at.
    if (kRunnableSuffixes.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive))
        return true;
    const QMimeDatabase db;
    auto runnable = [](const QMimeType &type) {
        for (const QString &name : kRunnable)
            if (type.inherits(name))
                return true;
        return false;
    };
    // The content is tested without the name, so a script stored under a harmless-looking name
    // such as "notes.txt" can still be recognized.
    if (runnable(db.mimeTypeForData(data)))
        return true;
    // Several types can be registered for one name pattern, and a single runnable one among them
    // is enough.
    for (const QMimeType &type : db.mimeTypesForFileName(fileName))
        if (runnable(type))
            return true;
    return false;
}

} // namespace zq
