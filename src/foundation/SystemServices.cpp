/*
 * Wraps Qt and POSIX calls for waiting, disk space, host and user names, starting programs and
 * opening documents, and keeps a table of version blocks. The disk probe, the URL opener and that
 * table are process-wide state; the first two can be swapped, and their setters hand back the
 * previous one for restoring. Everything opened through the desktop ends in OpenUrl. A version
 * block must be registered with SetProgramVersionBlock before a TVersion is built for the same
 * file. The waits and RunAndWait pump events, so other program code can run before they return.
 */
#include "SystemServices.h"

#include "foundation/MessageService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace zq {

// ---- waits

void WaitWithMessages(int ms)
{
    // The loop tests its time at the end, so events are pumped once even when ms is 0.
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (timer.elapsed() < ms);
}

void SleepWithMessages(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // With quick events, 250 ms is slept as 100, 100 and 50. With ms at 0 or below, the loop does
    // not run and no events are pumped.
    for (qint64 left = ms; left > 0; left = ms - timer.elapsed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(quint64(std::min<qint64>(left, 100)));
    }
}

// ---- disks

namespace {
// The file system of path: that of its nearest existing folder.
QStorageInfo StorageOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFileInfo fi(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    QString dir = fi.absoluteFilePath();
    // Climbs until a folder exists, so a file still to be saved is answered by the disk it would
    // go to. The root is its own parent; meeting it without success ends the climb with an invalid
    // result.
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            return {};
        dir = up;
    }
    return QStorageInfo(dir);
}
} // namespace

int GetDiskGeometry(const QString &path, TDiskGeometry &geometry)
{
    const QStorageInfo info = StorageOf(path);
    // The block size is a divisor below, so zero or less counts as failure. On failure geometry
    // keeps its old values.
    if (!info.isValid() || !info.isReady() || info.blockSize() <= 0)
        return -1;
    geometry.SectorsPerCluster = 1;
    geometry.BytesPerSector = info.blockSize();
    // Whole blocks only: 10000 free bytes in blocks of 4096 give 2 clusters.
    geometry.FreeClusters = info.bytesAvailable() / info.blockSize();
    geometry.TotalClusters = info.bytesTotal() / info.blockSize();
    return 0;
}

static DiskFreeProbe g_diskFreeProbe = nullptr;

DiskFreeProbe SetDiskFreeProbe(DiskFreeProbe probe)
{
    return std::exchange(g_diskFreeProbe, probe);
}

double DiskFreeMB(const QString &path)
{
    // An installed probe answers alone; its value is passed on unchanged and path is not looked at
    // here.
    if (g_diskFreeProbe)
        return g_diskFreeProbe(path);
    const QStorageInfo info = StorageOf(path);
    if (!info.isValid() || !info.isReady())
        return -1;
    // One MB is 1024 × 1024 bytes, so 1572864 bytes give 1.5.
    return double(info.bytesAvailable()) / 1024.0 / 1024.0;
}

// ---- program and machine

bool IsCompatModeSet()
{
    return false;
}

bool ResourceExists(const QString &name, const QString &type)
{
    // The type comes first in the path although it is the second parameter. Both are filled in by
    // one arg call, so a "%1" or "%2" inside a name is not replaced again.
    return QFile::exists(QStringLiteral(":/%1/%2").arg(type, name));
}

bool IsSocketsReady()
{
    return true;
}

QString GetLocalHostName()
{
    return QSysInfo::machineHostName();
}

namespace {
QHostInfo LookUp(const QString &host)
{
    const QString name = host.trimmed().isEmpty() ? QHostInfo::localHostName() : host.trimmed();
    // QHostInfo::fromName blocks the calling thread until the answer arrives.
    QHostInfo info = QHostInfo::fromName(name);
    // A look-up without error but with no addresses also raises, with error number 0 in the
    // message. Callers may therefore take the first address without a test.
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        throw EWinSockError(QStringLiteral("コンピュータ情報が取得出来ません(%1:%2)")
                                .arg(int(info.error()))
                                .arg(host));
    return info;
}
} // namespace

QString GetHostNameOf(const QString &host)
{
    // For an address in dotted form the look-up goes backwards to its name.
    return LookUp(host).hostName();
}

QString GetHostAddress(const QString &host)
{
    const QHostInfo info = LookUp(host);
    // An IPv4 address is preferred wherever it stands in the list; the first address of another
    // kind serves only when there is none.
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return info.addresses().first().toString();
}

QString GetOSDescription(const QString &machineInfoFile)
{
    QFile f(machineInfoFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.startsWith(u"PRETTY_HOSTNAME="))
            continue;
        // 16 is the length of "PRETTY_HOSTNAME=". The first such line decides, even when its value
        // is empty.
        QString value = line.mid(16).trimmed();
        // Quotes go only as a matching pair; the size test keeps a single quote character from
        // counting as both ends.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString VariantToText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList parts;
        // Each element goes through this function again, which is how nested lists get their own
        // brackets; an empty list gives "[]".
        for (const QVariant &v : value.toList())
            parts << VariantToText(v);
        return u'[' + parts.join(u',') + u']';
    }
    return value.toString();
}

QString GetLoginUserName()
{
    QString name;
    // The effective user decides, not the real one, when the two differ; the USER variable is
    // asked only if the account has no entry or an empty name.
    if (const passwd *pw = getpwuid(geteuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(256);
}

// ---- starting programs

int RunAndWait(const QString &program, const QStringList &arguments, bool wait)
{
    constexpr int kStarted = 33;
    constexpr int kNotStarted = 2;
    // A detached program is not tied to this process and goes on running when this one ends.
    if (!wait)
        return QProcess::startDetached(program, arguments) ? kStarted : kNotStarted;
    QProcess process;
    // The child writes straight to this program's own output channels, so no pipe has to be read
    // while waiting.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    while (process.state() == QProcess::Starting) {
        QCoreApplication::processEvents();
        process.waitForStarted(100);
    }
    // A short program may already have ended here. Only FailedToStart means it never ran; any
    // other end counts as started.
    if (process.state() != QProcess::Running && process.error() == QProcess::FailedToStart)
        return kNotStarted;
    while (process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        process.waitForFinished(100);
    }
    // The child's exit code is not passed on: a program that ran and failed also gives 33.
    return kStarted;
}

namespace {
TUrlOpener &UrlOpener()
{
    static TUrlOpener opener;
    return opener;
}
} // namespace

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    return std::exchange(UrlOpener(), std::move(opener));
}

bool OpenUrl(const QUrl &url)
{
    // An empty opener stands for the desktop's own handler.
    return UrlOpener() ? UrlOpener()(url) : QDesktopServices::openUrl(url);
}

bool OpenWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme has an empty one here and is refused too.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"file"))
        return false;
    return OpenUrl(url);
}

bool OpenDocument(const QString &path, const QString &fragment)
{
    // The path is made absolute first, because a relative one would give a URL without a full
    // location. The fragment is set apart from the path, so a "#" in a file name stays part of the
    // name.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return OpenUrl(url);
}

bool OpenDocumentOrWarn(const QString &path)
{
    if (OpenDocument(path))
        return true;
    ShowWarning(QStringLiteral("「%1」を開けませんでした。").arg(QDir::toNativeSeparators(path)));
    // The user has already been told, so callers need not warn again on false.
    return false;
}

void ShowInExplorer(const QString &fileName)
{
    const QFileInfo fi(fileName);
    // A path that does not exist is no folder, so its parent is opened.
    OpenDocument(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath());
}

void OpenPdfAtPage(const QString &fileName, int page)
{
    // Page 0 or a negative page opens page 1.
    if (!OpenDocument(fileName, QStringLiteral("page=%1").arg(std::max(1, page))))
        ShowWarning(QStringLiteral("Acrobat Readerをインストールしてください。"));
}

// ---- version block

namespace {
QHash<QString, TVersionBlock> &VersionBlocks()
{
    static QHash<QString, TVersionBlock> blocks;
    return blocks;
}

// Storing and looking up both go through this key, so an empty name and the running program's path
// meet in one entry. A relative name is resolved against the current folder at the time of the
// call.
QString ProgramKey(const QString &file)
{
    const QString f = file.isEmpty() ? QCoreApplication::applicationFilePath() : file;
    return QFileInfo(f).absoluteFilePath();
}

[[noreturn]] void NoVersion()
{
    throw EVerInfo(QStringLiteral("バージョン情報が取得できません."));
}
} // namespace

void SetProgramVersionBlock(const QString &programFile, const TVersionBlock &block)
{
    // A second block for the same file replaces the first; TVersion objects already built keep
    // their own copy.
    VersionBlocks().insert(ProgramKey(programFile), block);
}

TVersion::TVersion(const QString &fileName)
{
    const auto it = VersionBlocks().constFind(ProgramKey(fileName));
    if (it == VersionBlocks().constEnd())
        NoVersion();
    m_block = *it;
}

QString TVersion::StringValue(const QString &name) const
{
    return GetValue(QStringLiteral("\\StringFileInfo\\") + Language() + CodePage() + u'\\' + name);
}

QString TVersion::GetValue(const QString &subBlock) const
{
    // For "\StringFileInfo\041104B0\FileVersion" the prefix ends after the third backslash and
    // leaves "FileVersion". The prefix may differ in letter case, the name after it may not.
    const QString prefix = QStringLiteral("\\StringFileInfo\\") + Language() + CodePage() + u'\\';
    if (!subBlock.startsWith(prefix, Qt::CaseInsensitive))
        NoVersion();
    const QString name = subBlock.mid(prefix.size());
    QString value;
    if (name == u"FileDescription")
        value = m_block.FileDescription;
    else if (name == u"FileVersion")
        value = m_block.FileVersion;
    else if (name == u"InternalName")
        value = m_block.InternalName;
    else if (name == u"ProductVersion")
        value = m_block.ProductVersion;
    value = value.trimmed();
    // An unknown name leaves value empty, so it raises the same error as a blank field.
    if (value.isEmpty())
        NoVersion();
    return value;
}

QString TVersion::GetFileDescription() const
{
    return StringValue(QStringLiteral("FileDescription"));
}
QString TVersion::GetFileVersion() const
{
    return StringValue(QStringLiteral("FileVersion"));
}
QString TVersion::GetInternalName() const
{
    return StringValue(QStringLiteral("InternalName"));
}
QString TVersion::GetProductVersion() const
{
    return StringValue(QStringLiteral("ProductVersion"));
}

} // namespace zq
