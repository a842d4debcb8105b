#include "database/LockFile.h"

#include "database/DbTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zq {

namespace {

// Opens, creating it when missing, a lock file that every user of the folder can open: the
// mode is set outright, so the creator's umask does not shut the others out. A file that only
// allows reading still takes the lock.
int OpenSharedLockFile(const QByteArray &path)
{
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0666) != 0666)
            ::fchmod(fd, 0666);
        return fd;
    }
    if (errno == EACCES || errno == EROFS)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

} // namespace

int TryLockFile(const QString &path, bool shared)
{
    const QByteArray native = QFile::encodeName(path);
    for (;;) {
        const int fd = OpenSharedLockFile(native);
        if (fd < 0)
            throw EDatabaseError(QStringLiteral("ロックファイル %1 を作成できません。\n%2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        // The holder before us may have deleted the file after we opened it.
        struct stat held
        {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
}

int WaitLockFile(const QString &path, int timeoutMs, bool shared)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int fd = TryLockFile(path, shared);
        if (fd >= 0)
            return fd;
        if (clock.elapsed() > timeoutMs)
            return -1;
        int wait = 100 * (1 + int(QRandomGenerator::global()->bounded(10)));
        while (wait > 0) {
            const int step = std::min(wait, 100);
            QThread::msleep(ulong(step));
            QCoreApplication::processEvents();
            wait -= step;
        }
    }
}

void ReleaseLockFile(int fd, const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

} // namespace zq
