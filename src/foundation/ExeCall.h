#pragma once
// Starts a companion program that is not part of this system, refuses a second instance of it and
// tells whether it still runs. A running companion announces itself by holding a lock file named
// after its lock name (see ExeCallLockPath) under an exclusive flock(2) while it runs, as
// QLockFile does; the lock ends with the process.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace zq {

ZQ_DECLARE_ERROR(EExeCallAlready, EZQError)
ZQ_DECLARE_ERROR(EExeCallError, EZQError)

// The lock file that stands for the named lock of a companion program (in the user's runtime
// folder, else the temporary folder).
QString ExeCallLockPath(const QString &mutexName);

class TExeCall
{
public:
    explicit TExeCall(QString mutexName);
    virtual ~TExeCall();
    TExeCall(const TExeCall &) = delete;
    TExeCall &operator=(const TExeCall &) = delete;

    const QString &MutexName() const { return m_mutexName; }
    // True when the lock is held by a running instance (false for an empty name).
    bool MutexExists() const;
    // Starts FileName with its arguments as a list (never through a shell); raises
    // EExeCallAlready when an instance runs and EExeCallError when the program cannot start or
    // fails at once. ShowWindow has no counterpart here: the companion opens its own windows.
    virtual void Execute(const QString &fileName, const QStringList &arguments, bool showWindow);
    // True while the lock is held, or while the last started process has not ended within 500 ms.
    virtual bool IsRunning();
    // True when the last start left a process running.
    bool Started() const { return m_started; }

private:
    void ReleaseProcess();

    QString m_mutexName;
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
};

// A companion named like the main program with a fixed suffix, with its own messages.
class TZQCompanionExeCall : public TExeCall
{
public:
    // FileName is the main program's path; the companion's file is derived from it.
    void Execute(const QString &fileName, const QStringList &arguments, bool showWindow) override;
    // Warns "…を終了してください" when the companion still runs.
    bool IsRunning() override;
    // The main program's path with the suffix put before its extension.
    QString CompanionFileName(const QString &fileName) const;

protected:
    TZQCompanionExeCall(QString mutexName, QString suffix, QString title);

private:
    QString m_suffix;
    QString m_title;
};

// The other-design reference program "<base>_ZQD".
class TZQRZQD_ExeCall : public TZQCompanionExeCall
{
public:
    explicit TZQRZQD_ExeCall(QString mutexName);
};

// The drawing-term list program "<base>_WLS".
class TZQWLST_ExeCall : public TZQCompanionExeCall
{
public:
    explicit TZQWLST_ExeCall(QString mutexName);
};

} // namespace zq
