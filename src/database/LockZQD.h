#pragma once
// The design-file lock: a ".lck" document beside a design file naming the machine that uses it.
// Strict callers are refused a foreign lock; lenient callers are warned that saving may clash.
#include "foundation/ZQTypes.h"

#include <QString>

namespace zq {

class TMyFieldAccess;

class TLockZQD
{
public:
    // This machine's identity, read once.
    TLockZQD();
    // An explicit identity (a second machine in tests, or a fixed one from the installation).
    TLockZQD(const QString &hostName, const QString &hostDesc, const QString &hwSerial);

    QString HostName;
    QString HostDesc;
    QString HWSerial;
    // The installation's ZQDLOCK switch; callers skip every lock operation when it is off.
    bool Enabled = true;
    // A lock file that cannot be read counts as absent, unless it is younger than this: then
    // another machine may be writing it, and it is read again until it is this old.
    int WritingLockMs = 3000;

    static QString LockFileName(const QString &fileName);

    // True when the lock is (now) ours. A foreign lock raises EZQError in strict mode and shows a
    // warning and gives false in lenient mode. An unreadable lock is taken over.
    bool Acquire(const QString &fileName, bool lenient);
    // Deletes the lock when it is ours; a foreign or unreadable lock stays.
    void Release(const QString &fileName);

    // The design file last imported into or exported from the work whose attribute record is
    // current in atw; empty when there is none.
    static QString ImpExpFileName(TMyFieldAccess &atw);
    bool AcquireImpExp(TMyFieldAccess &atw, bool lenient);
    void ReleaseImpExp(TMyFieldAccess &atw, const QString &exceptFile = QString());

private:
    enum class TState { Absent, Ours, Foreign, Unreadable };
    TState ReadLock(const QString &lockName, QString &holder) const;
    // ReadLock, read again while the file is unreadable and young enough to be being written.
    TState ReadSettled(const QString &lockName, QString &holder) const;
    QByteArray LockBytes() const;
    bool Create(const QString &lockName) const;
    void Replace(const QString &lockName) const;
};

// The program's one lock object.
TLockZQD &LockZQD();

} // namespace zq
