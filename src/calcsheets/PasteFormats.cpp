/*
 * Turns the clipboard's content into the entries of the paste-special list. FillPasteFormats tests
 * for one format after another and appends an entry for each one found, so the order of its tests
 * is the order of the list. An embedded object's label comes from its own stream, whose ProgID is
 * cut to a short class name.
 */
#include "calcsheets/PasteFormats.h"

#include "controls/ClipboardFormats.h"
#include "controls/OleStorage.h"

#include <QMimeData>

namespace zq::calcsheets {

bool HasClipboardBitmap(const QMimeData *data)
{
    if (!data)
        return false;
    if (data->hasImage())
        return true;
    // A metafile may be offered under an image type as well, so those types are left out;
    // otherwise it would also count as a bitmap.
    const QStringList metafiles = MetafileMimeTypes();
    for (const QString &type : data->formats())
        if (type.startsWith(QLatin1String("image/")) && !metafiles.contains(type))
            return true;
    return false;
}

bool HasClipboardObject(const QMimeData *data)
{
    return data && data->hasFormat(EmbeddedObjectMimeType());
}

QString ShortClassName(const QString &progId)
{
    // Starting at the full length keeps a text without a stop whole; "Excel.Sheet.12" is cut at 5
    // and gives "Excel".
    qsizetype cut = progId.size();
    for (QChar stop : {QLatin1Char('.'), QLatin1Char(',')})
        if (const qsizetype at = progId.indexOf(stop); at >= 0)
            cut = std::min(cut, at);
    return progId.left(cut);
}

QString OleEntryName(const QByteArray &objectStream)
{
    QString progId;
    try {
        progId = ReadOleObjectInfo(ObjectStreamStorage(objectStream)).ProgID;
    } catch (const EZQError &) {
        // An unreadable stream costs the entry its class name, not its place in the list.
        progId.clear();
    }
    const QString name = ShortClassName(progId);
    return QStringLiteral("OLE (%1)")
        .arg(name.isEmpty() ? QStringLiteral("パッケージオブジェクト") : name);
}

void FillPasteFormats(TClipboardFormatList &list, const QMimeData *data)
{
    list.Clear();
    if (!data)
        return;
    auto add = [&list](const QString &name, int code) {
        list.Add(std::make_unique<TClipboardFormatItem>(TClipboardFormatItem{name, code}));
    };
    if (HasClipPayload(*data, TClipFormat::Sansiki))
        add(QStringLiteral("計算書データ (算式オブジェクト)"), cfSansiki);
    if (!ClipboardFiles(data).isEmpty())
        add(QStringLiteral("ファイル"), cfFiles);
    if (HasClipboardObject(data))
        add(OleEntryName(data->data(EmbeddedObjectMimeType())), cfOleObject);
    if (!ClipboardMetafile(data).isEmpty())
        add(QStringLiteral("メタファイル"), cfMetafile);
    if (HasClipboardBitmap(data))
        add(QStringLiteral("ビットマップ"), cfBitmap);
    if (data->hasText())
        add(QStringLiteral("テキスト"), cfText);
}

} // namespace zq::calcsheets
