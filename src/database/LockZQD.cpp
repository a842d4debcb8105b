#include "database/LockZQD.h"

#include "database/DbTypes.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/XMLTag.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

namespace {

const QString kHostName = QStringLiteral("HostName");
const QString kHostDesc = QStringLiteral("HostDesc");
const QString kHWSerial = QStringLiteral("HWSerial");
constexpr int kKojiSansiki = 54; // the attribute record's settings document

QString MachineSerial()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? GetLocalHostName() : QString::fromLatin1(id);
}

// Every user of a shared folder reads the lock (the creator's umask does not decide).
constexpr auto kLockPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The lock's bytes in a hidden file of name's folder, complete on disk; false when the folder
// takes no file.
bool WriteBeside(QTemporaryFile &temp, const QString &name, const QByteArray &bytes)
{
    temp.setFileTemplate(QFileInfo(name).absolutePath() + QStringLiteral("/.lck-XXXXXX"));
    return temp.open() && temp.setPermissions(kLockPermissions) &&
           temp.write(bytes) == bytes.size() && temp.flush();
}

// Writes bytes to name only when name does not exist yet, as one step: a reader never sees a
// half-written lock and two machines cannot both create it.
enum class TCreate { Created, Exists, Failed };
TCreate CreateExclusive(const QString &name, const QByteArray &bytes)
{
    QTemporaryFile temp;
    if (WriteBeside(temp, name, bytes)) {
        const QByteArray from = QFile::encodeName(temp.fileName());
        const QByteArray to = QFile::encodeName(name);
        if (::link(from.constData(), to.constData()) == 0)
            return TCreate::Created;
        if (errno == EEXIST)
            return TCreate::Exists;
    }
    // File systems without hard links: an exclusive create is still atomic against other creators.
    const QByteArray to = QFile::encodeName(name);
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return errno == EEXIST ? TCreate::Exists : TCreate::Failed;
    ::fchmod(fd, 0644);
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!ok) {
        QFile::remove(name);
        return TCreate::Failed;
    }
    return TCreate::Created;
}

} // namespace

TLockZQD::TLockZQD()
    : TLockZQD(GetLocalHostName(), GetOSDescription(), MachineSerial())
{
}

TLockZQD::TLockZQD(const QString &hostName, const QString &hostDesc, const QString &hwSerial)
    : HostName(hostName)
    , HostDesc(hostDesc)
    , HWSerial(hwSerial)
{
}

QString TLockZQD::LockFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    QString base = fileName;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".lck");
}

TLockZQD::TState TLockZQD::ReadLock(const QString &lockName, QString &holder) const
{
    if (!QFileInfo::exists(lockName))
        return TState::Absent;
    TXMLTag doc;
    TXMLNode *root = nullptr;
    try {
        doc.LoadFromFile(lockName);
        root = doc.FindRoot();
    } catch (const std::exception &) {
        root = nullptr;
    }
    if (!root)
        return TState::Unreadable;
    if (doc.ReadString(root, kHWSerial) == HWSerial)
        return TState::Ours;
    holder = doc.ReadString(root, kHostName);
    const QString desc = doc.ReadString(root, kHostDesc);
    if (!desc.isEmpty())
        holder += QStringLiteral(" / ") + desc;
    return TState::Foreign;
}

TLockZQD::TState TLockZQD::ReadSettled(const QString &lockName, QString &holder) const
{
    TState state = ReadLock(lockName, holder);
    // The wait is bounded by this machine's clock too: another machine's clock may run ahead.
    QElapsedTimer waited;
    waited.start();
    while (state == TState::Unreadable && waited.elapsed() < WritingLockMs) {
        const QDateTime written = QFileInfo(lockName).lastModified();
        if (!written.isValid() || written.msecsTo(QDateTime::currentDateTime()) >= WritingLockMs)
            break;
        QThread::msleep(100);
        QCoreApplication::processEvents();
        state = ReadLock(lockName, holder);
    }
    return state;
}

QByteArray TLockZQD::LockBytes() const
{
    TXMLTag doc;
    TXMLNode *root = doc.ForceRoot();
    doc.AddString(root, HostName, kHostName);
    doc.AddString(root, HostDesc, kHostDesc);
    doc.AddString(root, HWSerial, kHWSerial);
    return doc.SaveToBytes();
}

bool TLockZQD::Create(const QString &lockName) const
{
    return CreateExclusive(lockName, LockBytes()) != TCreate::Exists;
}

// Puts this machine's lock in place of an unreadable one, in one step; a folder that takes
// no file keeps the old one (the design still opens, as without a lock).
void TLockZQD::Replace(const QString &lockName) const
{
    QTemporaryFile temp;
    if (!WriteBeside(temp, lockName, LockBytes()))
        return;
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(lockName).constData()) == 0)
        temp.setAutoRemove(false);
}

bool TLockZQD::Acquire(const QString &fileName, bool lenient)
{
    const QString lockName = LockFileName(fileName);
    QString holder;
    TState state = ReadSettled(lockName, holder);
    // Lost a race with another machine: what it wrote decides.
    if (state == TState::Absent && !Create(lockName))
        state = ReadSettled(lockName, holder);
    // A lock nobody can read locks nobody out: it is taken over.
    if (state == TState::Unreadable)
        Replace(lockName);
    if (state != TState::Foreign)
        return true;
    QString message = QStringLiteral("以下のコンピュータで使われています。\r\n\r\n") + holder;
    if (!lenient)
        throw EZQError(message);
    message += QStringLiteral("\r\n\r\n(警告) データ保存時に競合する可能性があります。");
    Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Warning), message, MsgButtons::Ok,
                    MsgAnswer::Ok);
    return false;
}

void TLockZQD::Release(const QString &fileName)
{
    const QString lockName = LockFileName(fileName);
    QString holder;
    if (ReadLock(lockName, holder) != TState::Ours)
        return;
    QCoreApplication::processEvents();
    if (QFileInfo::exists(lockName))
        QFile::remove(lockName);
}

QString TLockZQD::ImpExpFileName(TMyFieldAccess &atw)
{
    TXMLTag *doc = atw.GetXML(kKojiSansiki);
    if (!doc)
        return {};
    TXMLNode *env = doc->FindNode(doc->FindRoot(), {QStringLiteral("%blenv")});
    QString folder = doc->ReadString(env, QStringLiteral("%impexpfilepath"));
    const QString name = doc->ReadString(env, QStringLiteral("%impexpfilename"));
    if (folder.isEmpty() && name.isEmpty())
        return {};
    // Older designs keep Windows folders; both separators end a folder.
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char(folder.contains(QLatin1Char('\\')) ? '\\' : '/');
    return folder + name;
}

bool TLockZQD::AcquireImpExp(TMyFieldAccess &atw, bool lenient)
{
    const QString file = ImpExpFileName(atw);
    return file.isEmpty() || Acquire(file, lenient);
}

void TLockZQD::ReleaseImpExp(TMyFieldAccess &atw, const QString &exceptFile)
{
    const QString file = ImpExpFileName(atw);
    if (!file.isEmpty() && file != exceptFile)
        Release(file);
}

TLockZQD &LockZQD()
{
    static TLockZQD lock = [] {
        TLockZQD made;
        made.Enabled = ReadDesignLockSwitch();
        return made;
    }();
    return lock;
}

} // namespace zq
