/*
 * Turns a file's size, times and attributes into texts ready for display. ReadFileProperties
 * gathers them from Qt's file information and passes both sizes through FormatFileSize and the
 * times through a local-time formatter. A path with no file behind it gets only its names and a
 * placeholder for the sizes.
 */
#include "mainwindow/FileProperties.h"

#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStorageInfo>

namespace zq {

namespace {

QString TimeText(const QDateTime &t)
{
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))
                       : QString();
}

} // namespace

QString FormatFileSize(qint64 size)
{
    static const char *const units[] = {"バイト", "KB", "MB", "GB", "TB"};
    int unit = 0;
    Extended quotient = Extended(size);
    // The unit grows while the rounded quotient reaches 1.00: 1,023 / 1024 = 0.999 rounds up to
    // 1.00 and becomes KB, while 1,000 / 1024 = 0.977 gives 0.98 and stays in bytes.
    while (unit < 4) {
        quotient /= 1024;
        if (RoundValue(kRoundHalfUp, 2, quotient) < 1)
            break;
        ++unit;
    }
    Extended value = Extended(size);
    for (int i = 0; i < unit; ++i)
        value /= 1024;
    QString pattern = QStringLiteral("#,##0.0");
    int decimals = 1;
    if (value < 10) {
        pattern = QStringLiteral("#,##0.00");
        decimals = 2;
    } else if (value >= 100) {
        pattern = QStringLiteral("#,##0");
        decimals = 0;
    }
    // Digits are cut here, not rounded, so 1,023 bytes show as 0.99 KB.
    QString text = QStringLiteral("%1 %2").arg(
        FormatFloatPattern(pattern, RoundValue(kRoundDown, decimals, value)),
        QString::fromUtf8(units[unit]));
    if (unit > 0)
        text +=
            QStringLiteral(" (%1 バイト)").arg(FormatFloatPattern(QStringLiteral("#,##0"), size));
    return text;
}

QString TFileProperties::Caption() const
{
    QString name = FileName;
    name.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    return name.isEmpty() ? QString() : FileName + QStringLiteral("のプロパティ");
}

TFileProperties ReadFileProperties(const QString &path, qint64 clusterBytes)
{
    TFileProperties p;
    const QFileInfo info(path);
    p.FileName = info.fileName();
    p.Folder = info.absolutePath();
    p.Exists = info.exists();
    if (!p.Exists) {
        p.Size = p.SizeOnDisk = QStringLiteral("(新規)");
        return p;
    }
    if (clusterBytes <= 1) {
        clusterBytes = QStorageInfo(info.absolutePath()).blockSize();
        if (clusterBytes <= 1)
            clusterBytes = 4096;
    }
    const qint64 size = info.size();
    p.Size = FormatFileSize(size);
    // Rounds up to whole units: 4,097 bytes at 4,096 per unit take (4,097 + 4,095) / 4,096 = 2
    // units, 8,192 bytes; an empty file takes none.
    p.SizeOnDisk = FormatFileSize(clusterBytes * ((size + clusterBytes - 1) / clusterBytes));
    p.Created = TimeText(info.birthTime());
    p.Modified = TimeText(info.lastModified());
    p.Accessed = TimeText(info.lastRead());
    p.ReadOnly = !(info.permissions() & QFileDevice::WriteOwner);
    p.Hidden = info.isHidden();
    return p;
}

} // namespace zq
