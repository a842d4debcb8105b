#pragma once
// The program's eight private clipboard formats. Each travels as its own MIME type
// ("application/x-zq-..."); the payloads are the bytes the copying side writes, unchanged.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QMimeData;

namespace zq {

enum class TClipFormat {
    Sansiki,          // formula text of the formula editor
    Zairyo,           // material rows of the unit-price sheet
    Taikei,           // nodes of the work-breakdown tree
    Keisansho,        // sheets of the sheet list
    SansikiText,      // a text item embedded in the formula editor
    SansikiObject,    // an object item embedded in the formula editor
    SansikiKeisansho, // a sheet-reference item embedded in the formula editor
    SansikiKaipage,   // a page-break item embedded in the formula editor
};
inline constexpr int kClipFormatCount = 8;

// The format's registered name, as the system names it ("コルネア 算式" ...).
QString ClipFormatName(TClipFormat format);
// The MIME type that carries the format: the identifier code that copies or pastes uses.
QString ClipFormatMimeType(TClipFormat format);
// The format a MIME type carries; none for any other type.
std::optional<TClipFormat> ClipFormatOfMimeType(const QString &mimeType);

// Embedded objects as the picture and object container copies them (the object stream).
QString EmbeddedObjectMimeType();
// Metafiles as other programs offer them: enhanced first, then Windows metafiles.
QStringList MetafileMimeTypes();
// The local files of a file list (text/uri-list), in order; empty for none or no data.
QStringList ClipboardFiles(const QMimeData *data);
// The first metafile the data holds, in the order above; empty for none.
QByteArray ClipboardMetafile(const QMimeData *data);

void SetClipPayload(QMimeData &data, TClipFormat format, const QByteArray &payload);
bool HasClipPayload(const QMimeData &data, TClipFormat format);
// Empty when the data does not carry the format.
QByteArray ClipPayload(const QMimeData &data, TClipFormat format);

} // namespace zq
