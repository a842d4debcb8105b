#include "controls/OleClassInfo.h"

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

const TOleClass *FindClass(const QString &progId)
{
    const QString key = progId.toLower();
    for (const TOleClass &c : kClasses)
        if (key == QLatin1String(c.ProgID))
            return &c;
    for (const TOleClass &c : kClasses) {
        const QLatin1String id(c.ProgID);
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
    if (type.isValid() && !type.suffixes().contains(own.mid(1)) &&
        !type.preferredSuffix().isEmpty())
        return QLatin1Char('.') + type.preferredSuffix();
    return own;
}

QString GetExcelProgID()
{
    return QStringLiteral("Excel.Application");
}

} // namespace zq
