#pragma once
// Thin wrappers over operating-system services that many parts of the program call: waits that
// keep the windows responsive, disk free space, host and user names, starting programs, the
// program's version block and opening the PDF manual. (Registry values with defaults are
// TRegistryEx of Registry.h.)
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QUrl;

namespace zq {

ZQ_DECLARE_ERROR(EVerInfo, EZQError)
ZQ_DECLARE_ERROR(EWinSockError, EZQError)

// ---- waits

// Pumps events until ms milliseconds have passed (busy).
void WaitWithMessages(int ms);
// Pumps events and sleeps in steps of at most 100 ms until ms milliseconds have passed.
void SleepWithMessages(int ms);

// ---- disks

struct TDiskGeometry
{
    qint64 SectorsPerCluster = 0;
    qint64 BytesPerSector = 0;
    qint64 FreeClusters = 0;
    qint64 TotalClusters = 0;
};
// Geometry of the file system holding path (a block counts as a cluster of one sector);
// 0, or -1 when there is no such file system.
int GetDiskGeometry(const QString &path, TDiskGeometry &geometry);
// Free space available to the user on the file system of path, in MB with fractions;
// negative when it cannot be found.
double DiskFreeMB(const QString &path);
// Replaces where DiskFreeMB gets its answer (nullptr: the file system itself); returns the one
// it replaced. Tests answer for the disk so that a machine short of space does not decide them.
using DiskFreeProbe = double (*)(const QString &path);
DiskFreeProbe SetDiskFreeProbe(DiskFreeProbe probe);

// ---- program and machine

// Whether the program runs under a compatibility layer; there is none on this platform.
bool IsCompatModeSet();
// Whether the program carries the Qt resource ":/<type>/<name>".
bool ResourceExists(const QString &name, const QString &type);
// Name look-ups always work through Qt Network.
bool IsSocketsReady();
QString GetLocalHostName();
// Official name, or first address, of host (this computer when empty); raises EWinSockError
// "コンピュータ情報が取得出来ません(<error>:<host>)" when the look-up fails.
QString GetHostNameOf(const QString &host);
QString GetHostAddress(const QString &host);
// The description the owner gave the computer (PRETTY_HOSTNAME of the machine-info file);
// empty when none.
QString GetOSDescription(const QString &machineInfoFile = QStringLiteral("/etc/machine-info"));
// Plain values as text; lists as "[a,b]", nested lists likewise.
QString VariantToText(const QVariant &value);
// The logged-on user's name (at most 256 characters); empty when unknown.
QString GetLoginUserName();

// ---- starting programs

// Starts program with its arguments as a list (never through a shell), waits until it runs and,
// with wait, until it ends, pumping events every 100 ms. The result is above 32 when the program
// started, else 32 or less (2: not found or not startable).
int RunAndWait(const QString &program, const QStringList &arguments, bool wait);
// Every opening by the desktop goes through this opener; tests install their own.
// Returns the previous one (nullptr restores the desktop's).
using TUrlOpener = std::function<bool(const QUrl &)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
bool OpenUrl(const QUrl &url);
// Opens an address taken from a file: only http, https and file addresses, so that such an
// address never starts a program; false for any other or when nothing took it.
bool OpenWebAddress(const QString &address);
// Opens a document or folder with the desktop's handler; false when none takes it.
bool OpenDocument(const QString &path, const QString &fragment = QString());
// OpenDocument, warning "「path」を開けませんでした。" when no handler takes the file, so that a
// button that shows a file never does nothing without a word.
bool OpenDocumentOrWarn(const QString &path);
// Shows the file's folder in the desktop's file manager.
void ShowInExplorer(const QString &fileName);
// Opens a PDF at a 1-based page ("#page=N"); warns "Acrobat Readerをインストールしてください。"
// when no program opens PDF files.
void OpenPdfAtPage(const QString &fileName, int page);

// ---- version block

// The version block of a program: set by the program at start-up for its own file.
struct TVersionBlock
{
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString ProductVersion;
};
void SetProgramVersionBlock(const QString &programFile, const TVersionBlock &block);

class TVersion
{
public:
    // Raises EVerInfo "バージョン情報が取得できません." when fileName has no version block.
    explicit TVersion(const QString &fileName);
    QString Language() const { return QStringLiteral("0411"); }
    QString CodePage() const { return QStringLiteral("04B0"); }
    // "\StringFileInfo\<language><code page>\<name>", trimmed; raises EVerInfo when missing.
    QString GetValue(const QString &subBlock) const;
    QString GetFileDescription() const;
    QString GetFileVersion() const;
    QString GetInternalName() const;
    QString GetProductVersion() const;

private:
    QString StringValue(const QString &name) const;
    TVersionBlock m_block;
};

} // namespace zq
