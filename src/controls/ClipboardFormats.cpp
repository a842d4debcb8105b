/*
 * Maps each private clipboard format to its registered name and MIME type through one table, and
 * reads or writes payloads by that MIME type. Callers pass a TClipFormat and the payload functions
 * look up the string, so copying and pasting code agree on it. Separate helpers pick local files
 * and metafiles out of data from other programs.
 */
#include "controls/ClipboardFormats.h"

#include <QMimeData>
#include <QUrl>
#include <array>

namespace zq {

namespace {
// Rows are found by position, so their order must match TClipFormat. A missing row would still
// compile and leave null pointers at the end.
struct TClipFormatRow
{
    const char16_t *Name;
    const char *MimeType;
};
// In the order of registration.
constexpr std::array<TClipFormatRow, kClipFormatCount> kFormats{{
    {u"コルネア 算式", "application/x-zq-sansiki"},
    {u"コルネア 材料", "application/x-zq-zairyo"},
    {u"コルネア 体系", "application/x-zq-taikei"},
    {u"コルネア 計算書", "application/x-zq-keisansho"},
    {u"コルネア 算式(テキスト)", "application/x-zq-sansiki-text"},
    {u"コルネア 算式(オブジェクト)", "application/x-zq-sansiki-object"},
    {u"コルネア 算式(計算書)", "application/x-zq-sansiki-keisansho"},
    {u"コルネア 算式(改ページ)", "application/x-zq-sansiki-kaipage"},
}};

const TClipFormatRow &Row(TClipFormat format)
{
    return kFormats[size_t(format)];
}
} // namespace

QString ClipFormatName(TClipFormat format)
{
    return QString::fromUtf16(Row(format).Name);
}

QString ClipFormatMimeType(TClipFormat format)
{
    return QString::fromLatin1(Row(format).MimeType);
}

// The whole string must match, since "application/x-zq-sansiki" is also the beginning of
// "application/x-zq-sansiki-text".
std::optional<TClipFormat> ClipFormatOfMimeType(const QString &mimeType)
{
    for (size_t i = 0; i < kFormats.size(); ++i)
        if (mimeType == QLatin1String(kFormats[i].MimeType))
            return TClipFormat(i);
    return std::nullopt;
}

QString EmbeddedObjectMimeType()
{
    return QStringLiteral("application/x-zq-embedded-object");
}

QStringList MetafileMimeTypes()
{
    return {QStringLiteral("image/x-emf"), QStringLiteral("image/emf"),
            QStringLiteral("image/x-wmf"), QStringLiteral("image/wmf")};
}

QStringList ClipboardFiles(const QMimeData *data)
{
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
    return files;
}

QByteArray ClipboardMetafile(const QMimeData *data)
{
    if (data)
        for (const QString &type : MetafileMimeTypes())
            if (data->hasFormat(type))
                return data->data(type);
    return {};
}

// Replaces only the payload of this format; others in the same object stay, so one copy can carry
// several.
void SetClipPayload(QMimeData &data, TClipFormat format, const QByteArray &payload)
{
    data.setData(ClipFormatMimeType(format), payload);
}

bool HasClipPayload(const QMimeData &data, TClipFormat format)
{
    return data.hasFormat(ClipFormatMimeType(format));
}

QByteArray ClipPayload(const QMimeData &data, TClipFormat format)
{
    return data.data(ClipFormatMimeType(format));
}

} // namespace zq
