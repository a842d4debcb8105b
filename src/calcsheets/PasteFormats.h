#pragma once
// What a paste can take from the clipboard, in the order the paste-special list shows it: the
// formula editor's own payload, a file list, an embedded object, a metafile, a bitmap, text.
// Each entry has the code the formula editor's paste and the container's paste understand.
#include "foundation/LibList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

namespace zq::calcsheets {

// Clipboard format codes.
enum TPasteCode : int {
    cfNone = -1,
    cfOleObject = 0,
    cfText = 1,
    cfBitmap = 2,
    cfMetafile = 3,
    cfFiles = 15,
    cfSansiki = 0xC000, // the registered "コルネア 算式" format
};

struct TClipboardFormatItem
{
    QString Name;
    int Code = cfNone;
};
using TClipboardFormatList = TListObject<TClipboardFormatItem>;

// Empties the list and adds one entry for each format Data holds, in the order above.
void FillPasteFormats(TClipboardFormatList &list, const QMimeData *data);

// An object's class name as the list shows it: cut before its first "." or ",".
QString ShortClassName(const QString &progId);
// "OLE (%s)" with the short class name of the object stream, or "OLE (パッケージオブジェクト)"
// when no class can be read from it.
QString OleEntryName(const QByteArray &objectStream);

bool HasClipboardBitmap(const QMimeData *data);
bool HasClipboardObject(const QMimeData *data);

} // namespace zq::calcsheets
