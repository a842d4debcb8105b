#pragma once
// Lock files beside a database: a file locked with flock(2), which the kernel releases when the
// holder's run ends, so a file left by a crash blocks nobody.
#include <QString>

namespace zq {

// Takes the file's lock (shared or exclusive), creating the file when missing, without waiting:
// its descriptor, or -1 when another holds a lock that conflicts. Throws EDatabaseError when
// the file can be neither opened nor made.
int TryLockFile(const QString &path, bool shared = false);
// Tries until the lock is taken or TimeoutMs have passed, waiting a random 100-1000 ms between
// tries while events run; -1 after the time-out.
int WaitLockFile(const QString &path, int timeoutMs, bool shared = false);
// Gives an exclusive lock up and removes its file.
void ReleaseLockFile(int fd, const QString &path);

} // namespace zq
