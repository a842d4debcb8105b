#pragma once
// The design file (".zqd", ".zq2" read only) as a whole: a password-protected archive holding
// the manifest "ZQ.TXT" and one table file per work table. This header fixes the manifest, the
// table files' names by data version and the rules by which a reader accepts a file; packing
// and unpacking are the archiver's, the table files the per-table exporters' and importers'.
#include "foundation/Archiver.h"
#include "foundation/DBVersions.h"
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zq {

inline constexpr char kDesignManifestName[] = "ZQ.TXT";
// Design code and name lines are present from this version on.
inline constexpr quint32 kManifestNameVersion = 0x20300;

// The work tables of a design file, in the writer's order.
enum class TDesignTable { ATW, TRW, SLW, CLW, TLW, FGW, AHW, EXW, ULW, FCW, LIW, KRW, YLW };
inline constexpr int kDesignTableCount = 13;

struct TDesignTableInfo
{
    TDesignTable Table;
    const char *WorkTable;  // "ATTRIBUTEDAT"
    const char *Code;       // "ATW"
    quint32 FirstVersion;   // 0: every version
    quint32 LastCsvVersion; // 0: never written as CSV
};
const TDesignTableInfo &DesignTableInfo(TDesignTable table);

// True when a file of that data version carries the table.
bool VersionCarriesTable(quint32 version, TDesignTable table);
// The table file's name in a file of that data version; Base is the design file's name without
// its extension (names below 0x20300 start with it). Empty when the version has no such file.
QString DesignTableFileName(TDesignTable table, quint32 version, const QString &base);
// The folder of side files: "EXT", below 0x20300 "<base>.EXT".
QString DesignSideFolderName(quint32 version, const QString &base);

// A refusal of a design file, with the message the user sees.
class EDesignFileError : public EZQError
{
public:
    using EZQError::EZQError;
};

struct TDesignManifest
{
    QString ExportText;
    QString DesignCode;
    QString DesignName;
    QStringList Files;

    // The manifest's bytes: Shift-JIS, lines ended by CR LF.
    QByteArray Bytes() const;
    // Lines split at CR LF only; code and name lines read from 0x20300 on, else the name is
    // "DUMMY" (Version decides, so the first line must be read first: see AcceptDesignFolder).
    static TDesignManifest Parse(const QByteArray &bytes, quint32 version);
    // Line 1 alone.
    static QString FirstLine(const QByteArray &bytes);
};

// What a reader learnt from an extracted design file.
struct TAcceptedDesign
{
    TDBVerList Version;
    TDesignManifest Manifest;
};

// The entry of Folder whose relative name matches Name without regard to letter case (names in
// archives written on Windows differ in case from what manifests say); empty when none. A backslash
// in Name separates folders, as manifests written on Windows have it, unless PlainName says
// Name is one file name as it stands.
QString FindDesignEntry(const QString &folder, const QString &name, bool plainName = false);

// The number of manifest file lines that name an existing entry (a name listed twice counts
// twice), and whether that count fits the version's band.
int CountListedFiles(const QString &folder, const QStringList &files);
bool ListedCountFits(quint32 version, int count);

// Applies the acceptance rules to the extracted folder of the design file named
// DesignFileName: the manifest (the entry with the design file's own name, else "ZQ.TXT"), its
// version, and the count of its listed files. Throws EDesignFileError with the user's message,
// which names the design file and the cause.
TAcceptedDesign AcceptDesignFolder(const QString &folder, const QString &designFileName);

// The messages of a refused file.
QString DesignFileKindMessage(const QString &firstLine);
QString DesignFileDamagedMessage();
// Message, then the design file and, when known, the cause on lines of their own.
QString DesignFileMessage(const QString &message, const QString &designFile,
                          const QString &cause = QString());

// What extracting a design file may cost: a few folder levels (the side files lie one level
// down) and sizes well above what the tables of a design hold, so that a small crafted file
// is refused within seconds instead of filling the disk and memory.
TArchiveLimits DesignFileLimits();

} // namespace zq
