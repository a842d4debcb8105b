/*
 * Derives the names of a design file's table files from its data version, builds and parses the
 * manifest, and decides whether an unpacked folder is accepted. kTables drives the naming.
 * AcceptDesignFolder ties the rest together: it finds the manifest, takes the version from its
 * first line, parses the lines by that version and checks how many listed files are present. The
 * version has to come first, because the layout of the manifest and the expected count both depend
 * on it. Nothing is kept between calls.
 */
#include "mainwindow/DesignFile.h"

#include "database/DbZQ.h"
#include "foundation/Cp932.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace zq {

namespace {

// CSV table files were written up to 0x50300; XML from 0x50301 on.
constexpr quint32 kLastCsv = 0x50300;

// DesignTableInfo uses the enum value as the index, so the rows must stand in the order of
// TDesignTable. YLW's last CSV version of 0 makes each version that carries it choose XML.
const TDesignTableInfo kTables[kDesignTableCount] = {
    {TDesignTable::ATW, "ATTRIBUTEDAT", "ATW", 0, kLastCsv},
    {TDesignTable::TRW, "TREEDAT", "TRW", 0, kLastCsv},
    {TDesignTable::SLW, "SUMLISTDAT", "SLW", 0, kLastCsv},
    {TDesignTable::CLW, "CALCLISTDAT", "CLW", 0, kLastCsv},
    {TDesignTable::TLW, "TANSLISTDAT", "TLW", 0x47000, kLastCsv},
    {TDesignTable::FGW, "FIGUREDAT", "FGW", 0, kLastCsv},
    {TDesignTable::AHW, "ATTACHDAT", "AHW", 0, kLastCsv},
    {TDesignTable::EXW, "EXCELFOLDER", "EXW", 0x23100, kLastCsv},
    {TDesignTable::ULW, "USERLISTDAT", "ULW", 0x40000, kLastCsv},
    {TDesignTable::FCW, "FACTORDAT", "FCW", 0x40000, kLastCsv},
    {TDesignTable::LIW, "LISTDAT", "LIW", 0x40000, kLastCsv},
    {TDesignTable::KRW, "KANRENDAT", "KRW", 0x50000, kLastCsv},
    {TDesignTable::YLW, "YTNKLISTDAT", "YLW", 0x201701, 0},
};

quint32 ProgramVersion()
{
    return DBVerList()[0].Number;
}

QByteArray CrLf()
{
    return QByteArrayLiteral("\r\n");
}

} // namespace

const TDesignTableInfo &DesignTableInfo(TDesignTable table)
{
    return kTables[int(table)];
}

bool VersionCarriesTable(quint32 version, TDesignTable table)
{
    return version >= DesignTableInfo(table).FirstVersion;
}

// For ATW and the base "A", version 0x20200 gives "A.ATW.CSV", 0x40000 gives "ATW.CSV" and 0x50301
// gives "ATW.XML".
QString DesignTableFileName(TDesignTable table, quint32 version, const QString &base)
{
    const TDesignTableInfo &info = DesignTableInfo(table);
    if (!VersionCarriesTable(version, table))
        return {};
    const QString code = QString::fromLatin1(info.Code);
    if (version > info.LastCsvVersion)
        return code + QStringLiteral(".XML");
    if (version >= kManifestNameVersion)
        return code + QStringLiteral(".CSV");
    return base + QLatin1Char('.') + code + QStringLiteral(".CSV");
}

QString DesignSideFolderName(quint32 version, const QString &base)
{
    return version >= kManifestNameVersion ? QStringLiteral("EXT") : base + QStringLiteral(".EXT");
}

// Writes the three header lines even when they are empty, so the result has the layout Parse
// expects from 0x20300 on.
QByteArray TDesignManifest::Bytes() const
{
    QByteArray bytes;
    // A character CP932 lacks cannot be kept in the manifest: the user is told.
    for (const QString &line : QStringList{ExportText, DesignCode, DesignName} + Files)
        bytes += Cp932EncodeOutput(line, QString::fromLatin1(kDesignManifestName)) + CrLf();
    return bytes;
}

TDesignManifest TDesignManifest::Parse(const QByteArray &bytes, quint32 version)
{
    // Split at CR LF only: a lone CR or LF stays inside its line. CP932 trail bytes never
    // take those values, so the split is safe on the encoded bytes.
    QStringList joined;
    qsizetype from = 0;
    // A CR LF at the very end starts no further line, while an empty line in the middle stays as
    // an empty entry.
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", from);
        if (end < 0) {
            joined << Cp932Decode(bytes.mid(from));
            break;
        }
        joined << Cp932Decode(bytes.mid(from, end - from));
        from = end + 2;
    }

    TDesignManifest m;
    // value() gives an empty string for a line the manifest does not have, so a short manifest
    // parses without an error.
    m.ExportText = joined.value(0);
    m.DesignCode = joined.value(1);
    const int header = version >= kManifestNameVersion ? 3 : 2;
    m.DesignName = version >= kManifestNameVersion ? joined.value(2) : QStringLiteral("DUMMY");
    m.Files = joined.mid(header);
    return m;
}

QString TDesignManifest::FirstLine(const QByteArray &bytes)
{
    return Parse(bytes, ProgramVersion()).ExportText;
}

QString FindDesignEntry(const QString &folder, const QString &name, bool plainName)
{
    if (name.isEmpty() || (plainName && name.contains(QLatin1Char('/'))))
        return {};
    const QString wanted =
        plainName ? name
                  : QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QDir root(folder);
    const QString exact = root.filePath(wanted);
    if (!wanted.startsWith(QLatin1String("..")) && QFileInfo(exact).isFile() &&
        !QFileInfo(exact).isSymLink())
        return exact;
    // Finds an entry whose letter case differs from the name. If several entries differ from it
    // only in case, the first one the walk meets is taken.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (root.relativeFilePath(path).compare(wanted, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

int CountListedFiles(const QString &folder, const QStringList &files)
{
    int count = 0;
    for (const QString &file : files)
        if (!file.isEmpty() && !FindDesignEntry(folder, file).isEmpty())
            ++count;
    return count;
}

// The counts follow kTables: 6 tables at first, 7 with EXW, 10 with ULW, FCW and LIW, 11 with TLW,
// 12 with KRW and 13 with YLW. The band up to 0x201700 takes 11 as well as 12. A version above
// ProgramVersion() never fits. A new table needs a band here and in
// TDesignFileIO::ProgressMaximumFor.
bool ListedCountFits(quint32 version, int count)
{
    if (version <= 0x23000)
        return count == 6;
    if (version <= 0x32000)
        return count == 7;
    if (version <= 0x46000)
        return count == 10;
    if (version <= 0x47000)
        return count == 11;
    if (version <= 0x201700)
        return count == 11 || count == 12;
    if (version <= ProgramVersion())
        return count == 13;
    return false;
}

QString DesignFileKindMessage(const QString &firstLine)
{
    return QStringLiteral("インポートファイルの種類を確認してください。\r\n\"%1\"").arg(firstLine);
}

QString DesignFileDamagedMessage()
{
    return QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。");
}

QString DesignFileMessage(const QString &message, const QString &designFile, const QString &cause)
{
    // Joined rather than filled in with arg(), so a % in a file name stays as it is.
    QString text = message + QStringLiteral("\r\n\r\nファイル：") + designFile;
    if (!cause.isEmpty())
        text += QStringLiteral("\r\n") + cause;
    return text;
}

TArchiveLimits DesignFileLimits()
{
    TArchiveLimits limits;
    limits.MaxEntries = 100000;
    limits.MaxEntryBytes = qint64(256) << 20;
    limits.MaxTotalBytes = qint64(1) << 30;
    limits.MaxDepth = 4;
    return limits;
}

TAcceptedDesign AcceptDesignFolder(const QString &folder, const QString &designFileName)
{
    // The design file's own name is taken as it is: on Linux a backslash is part of the name.
    QString manifestPath = FindDesignEntry(folder, QFileInfo(designFileName).fileName(), true);
    if (manifestPath.isEmpty())
        manifestPath = FindDesignEntry(folder, QString::fromLatin1(kDesignManifestName));
    QFile file(manifestPath);
    if (manifestPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EDesignFileError(
            DesignFileMessage(DesignFileDamagedMessage(), designFileName,
                              QStringLiteral("設計書ファイルの目録（%1）がありません。")
                                  .arg(QString::fromLatin1(kDesignManifestName))));
    const QByteArray bytes = file.readAll();

    TAcceptedDesign accepted;
    // FindDBVersion gets the first line as its key and fills in the number used below.
    accepted.Version = {0, QString(), TDesignManifest::FirstLine(bytes), QString()};
    if (!TDbZQ::FindDBVersion(accepted.Version))
        throw EDesignFileError(DesignFileMessage(
            DesignFileKindMessage(TDesignManifest::FirstLine(bytes)), designFileName,
            QStringLiteral("目録の1行目が、このシステムの知っている版ではありません。")));
    accepted.Manifest = TDesignManifest::Parse(bytes, accepted.Version.Number);
    const int count = CountListedFiles(folder, accepted.Manifest.Files);
    // A version above ProgramVersion() is refused whatever its count, so its cause names the
    // version instead of the count.
    if (!ListedCountFits(accepted.Version.Number, count))
        throw EDesignFileError(DesignFileMessage(
            DesignFileDamagedMessage(), designFileName,
            accepted.Version.Number > ProgramVersion()
                ? QStringLiteral("このシステムより新しい版（%1）で書き込まれています。")
                      .arg(accepted.Version.Version)
                : QStringLiteral("目録にあるテーブルファイルの数（%1）が、版%2の数に合いません。")
                      .arg(count)
                      .arg(accepted.Version.Version)));
    return accepted;
}

} // namespace zq
