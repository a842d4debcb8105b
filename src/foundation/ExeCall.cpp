/*
 * Launches companion programs and detects running ones by two signs: the flock on a named lock
 * file and the QProcess kept from the last start. Execute tests the lock, starts the program and
 * watches it briefly; only a process that outlives this wait is kept for IsRunning. The companion
 * classes derive the file to start from the main program's path and turn the base class's
 * exceptions into their own messages.
 */
#include "ExeCall.h"

#include "foundation/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zq {

namespace {
// Used twice: how long Execute watches a new process for an early end, and how long IsRunning
// waits for one that is about to close.
const int kSettleMs = 500;

QString AlreadyRunningText()
{
    return QStringLiteral("既に実行中のため起動できませんでした。");
}
QString CannotStartText()
{
    return QStringLiteral("プログラムが起動できません。");
}
} // namespace

QString ExeCallLockPath(const QString &mutexName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // A slash would point into another folder, so "a/b" becomes "a_b.lock". The names "a/b" and
    // "a_b" therefore share one lock.
    QString name = mutexName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

TExeCall::TExeCall(QString mutexName)
    : m_mutexName(std::move(mutexName))
{
}

TExeCall::~TExeCall()
{
    ReleaseProcess();
}

bool TExeCall::MutexExists() const
{
    if (m_mutexName.isEmpty())
        return false;
    // The holder keeps an exclusive flock on the file, which ends with its process; a file
    // left behind by an ended process counts as free. Nothing is created or removed here.
    const int fd =
        ::open(QFile::encodeName(ExeCallLockPath(m_mutexName)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused with EWOULDBLOCK while another holder has the exclusive one; any
    // other failure counts as not held. The result is taken before close, which may change errno
    // and also drops the shared lock if it was granted.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void TExeCall::ReleaseProcess()
{
    if (!m_process)
        return;
    // Ownership leaves m_process here, so the member is empty whichever way the process is
    // disposed of.
    QProcess *process = m_process.release();
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // Freeing a QProcess would kill the companion: let it run and clean up when it ends.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        process->setParent(app);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

void TExeCall::Execute(const QString &fileName, const QStringList &arguments, bool)
{
    // Tested before anything is changed: a refused start leaves the earlier process and m_started
    // as they were.
    if (MutexExists())
        throw EExeCallAlready(AlreadyRunningText());
    ReleaseProcess();
    m_started = false;

    // The program runs in its own folder. For a bare name path() would give ".", so the folder of
    // this application is used instead.
    QString folder = QFileInfo(fileName).path();
    if (fileName.trimmed().isEmpty() || !fileName.contains(QLatin1Char('/')))
        folder = QCoreApplication::applicationDirPath();

    auto process = std::make_unique<QProcess>();
    process->setProgram(fileName);
    process->setArguments(arguments);
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    // Waits without a time limit, so the caller blocks until the start has succeeded or failed.
    if (!process->waitForStarted(-1))
        throw EExeCallError(CannotStartText());

    // False means the process is still alive after the wait, which is the only successful outcome;
    // every path below throws.
    if (!process->waitForFinished(kSettleMs)) {
        m_process = std::move(process);
        m_started = true;
        return;
    }
    // It ended at once: a second instance that found the first one ends cleanly, a program that
    // failed does not.
    const bool failed = process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0;
    // A failing exit code still counts as "already running" if the lock is now held, since another
    // instance may have taken it after the first test.
    if (failed && !MutexExists())
        throw EExeCallError(CannotStartText());
    throw EExeCallAlready(AlreadyRunningText());
}

bool TExeCall::IsRunning()
{
    // The lock comes first because it also reveals an instance that this object did not start.
    if (MutexExists())
        return true;
    if (!m_started || !m_process || m_process->state() == QProcess::NotRunning)
        return false;
    return !m_process->waitForFinished(kSettleMs) && m_process->state() != QProcess::NotRunning;
}

TZQCompanionExeCall::TZQCompanionExeCall(QString mutexName, QString suffix, QString title)
    : TExeCall(std::move(mutexName))
    , m_suffix(std::move(suffix))
    , m_title(std::move(title))
{
}

QString TZQCompanionExeCall::CompanionFileName(const QString &fileName) const
{
    // With the suffix "_ZQD", "/opt/app/main.v2.exe" becomes "/opt/app/main.v2_ZQD.exe": only the
    // last extension is split off. A bare name stays bare, so the base class picks its working
    // folder.
    const QFileInfo info(fileName);
    const QString folder =
        fileName.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : QString();
    const QString ext = info.suffix();
    return folder + info.completeBaseName() + m_suffix +
           (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
}

void TZQCompanionExeCall::Execute(const QString &fileName, const QStringList &arguments,
                                  bool showWindow)
{
    const QString target = CompanionFileName(fileName);
    // An instance already running is only reported to the user, and the caller returns normally.
    // Everything else is raised again with the full target name. The specific handler must stay
    // ahead of the general one.
    try {
        TExeCall::Execute(target, arguments, showWindow);
    } catch (const EExeCallAlready &) {
        Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Confirm),
                        m_title + QStringLiteral("は既に実行中です。"), MsgButtons::Ok,
                        MsgAnswer::Ok);
    } catch (const std::exception &) {
        throw EExeCallError(m_title + QStringLiteral("の呼び出しに失敗しました。\r\n[") + target +
                            QLatin1Char(']'));
    }
}

bool TZQCompanionExeCall::IsRunning()
{
    if (!TExeCall::IsRunning())
        return false;
    ShowWarning(m_title + QStringLiteral("を終了してください"));
    return true;
}

TZQRZQD_ExeCall::TZQRZQD_ExeCall(QString mutexName)
    : TZQCompanionExeCall(std::move(mutexName), QStringLiteral("_ZQD"),
                          QStringLiteral("他設計参照用プログラム"))
{
}

TZQWLST_ExeCall::TZQWLST_ExeCall(QString mutexName)
    : TZQCompanionExeCall(std::move(mutexName), QStringLiteral("_WLS"),
                          QStringLiteral("図面用語一覧表作成プログラム"))
{
}

} // namespace zq
