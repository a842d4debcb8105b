/*
 * Checks which folders are accepted as an exported design. Two table-driven tests call the naming
 * and counting rules directly, on both sides of the versions where they change. The fixture then
 * writes a manifest and tiny table files into a temporary folder and runs AcceptDesignFolder on
 * it, looking either at the accepted manifest or at the text of the refusal. Its listed names come
 * from DesignTableFileName itself, so the literal spelling of names is covered by the naming test,
 * not by the folder tests.
 */
#include "mainwindow/DesignFile.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Creates missing parent folders first. A failed open ends this helper alone: ASSERT returns from
// Write, and the calling test carries on with a recorded failure.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DesignFileNames, ByTableAndVersion)
{
    const QString base = QStringLiteral("工事A");
    // Versions are hexadecimal digits read as text, so 2024.01 is 0x202401 and 2.30.00 is 0x23000,
    // and plain number comparison orders them. An empty expected name means the table has no file
    // in that version. The pairs sit on the borders: ATW is CSV at 0x50300 and XML at 0x50301, and
    // 0x20200 still puts the design name in front.
    const struct
    {
        TDesignTable table;
        quint32 version;
        const char *expected;
    } cases[] = {
        {TDesignTable::ATW, 0x202401, "ATW.XML"},
        {TDesignTable::ATW, 0x50301, "ATW.XML"},
        {TDesignTable::ATW, 0x50300, "ATW.CSV"},
        {TDesignTable::ATW, 0x20300, "ATW.CSV"},
        {TDesignTable::ATW, 0x20200, "工事A.ATW.CSV"},
        {TDesignTable::FGW, 0x20100, "工事A.FGW.CSV"},
        {TDesignTable::TLW, 0x46000, ""},
        {TDesignTable::TLW, 0x47000, "TLW.CSV"},
        {TDesignTable::EXW, 0x23000, ""},
        {TDesignTable::EXW, 0x23100, "EXW.CSV"},
        {TDesignTable::ULW, 0x32000, ""},
        {TDesignTable::LIW, 0x40000, "LIW.CSV"},
        {TDesignTable::KRW, 0x47000, ""},
        {TDesignTable::KRW, 0x50000, "KRW.CSV"},
        {TDesignTable::YLW, 0x201700, ""},
        {TDesignTable::YLW, 0x201701, "YLW.XML"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesignTableFileName(c.table, c.version, base), QString::fromUtf8(c.expected))
            << DesignTableInfo(c.table).Code << " " << std::hex << c.version;
    EXPECT_EQ(DesignSideFolderName(0x202401, base), QStringLiteral("EXT"));
    EXPECT_EQ(DesignSideFolderName(0x20200, base), QStringLiteral("工事A.EXT"));
}

TEST(DesignFileCounts, BandsOfTheVersions)
{
    // The accepted count can be a single number or a band: 0x201700 takes 11 or 12 but not 10.
    // 0x202402 is refused with the 13 that 0x202401 accepts, so a later version does not inherit
    // the last rule.
    const struct
    {
        quint32 version;
        int count;
        bool fits;
    } cases[] = {
        {0x23000, 6, true},    {0x23000, 7, false},   {0x32000, 7, true},   {0x46000, 10, true},
        {0x46000, 11, false},  {0x47000, 11, true},   {0x201700, 11, true}, {0x201700, 12, true},
        {0x201700, 10, false}, {0x201701, 12, false}, {0x201701, 13, true}, {0x202401, 13, true},
        {0x202402, 13, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListedCountFits(c.version, c.count), c.fits)
            << std::hex << c.version << std::dec << " " << c.count;
}

class DesignFolder : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Need not exist on disk. It supplies the name quoted in refusals, and its base name 設計 is the
    // prefix Names uses for old versions.
    const QString fileName = QStringLiteral("/home/u/設計.zqd");

    // A manifest of the given version listing the given names; the files named in Existing are
    // created.
    void Make(const QString &exportText, const QStringList &listed, const QStringList &existing,
              const QByteArray &eol = "\r\n",
              const QString &manifestName = QStringLiteral("ZQ.TXT"))
    {
        QByteArray bytes;
        // The three header lines are written for whatever version is asked, and the line ending
        // also follows the last name.
        for (const QString &line :
             QStringList{exportText, QStringLiteral("K-001"), QStringLiteral("道路改良工事")} +
                 listed)
            bytes += Cp932Encode(line) + eol;
        Write(dir.filePath(manifestName), bytes);
        for (const QString &name : existing)
            Write(dir.filePath(name), "x");
    }

    QStringList Names(quint32 version, int count)
    {
        QStringList names;
        // Tables without a file in this version are skipped, so the result can be shorter than the
        // count asked for.
        for (int i = 0; i < kDesignTableCount && names.size() < count; ++i) {
            const QString name =
                DesignTableFileName(TDesignTable(i), version, QStringLiteral("設計"));
            if (!name.isEmpty())
                names << name;
        }
        return names;
    }

    // The refusal with the file and cause lines under the message left off.
    QString Refusal()
    {
        // AcceptDesignFolder puts this after the message proper. If it were missing, the
        // expectation below fails and left(-1) hands back the whole message.
        const QString file = QStringLiteral("\r\n\r\nファイル：") + fileName;
        try {
            AcceptDesignFolder(dir.path(), fileName);
        } catch (const EDesignFileError &e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
            return e.Message().left(e.Message().indexOf(file));
        }
        // Empty stands for acceptance, which is what callers test with isEmpty().
        return {};
    }
    QString FullRefusal()
    {
        try {
            AcceptDesignFolder(dir.path(), fileName);
        } catch (const EDesignFileError &e) {
            return e.Message();
        }
        return {};
    }
};

TEST_F(DesignFolder, WrittenManifestIsAccepted)
{
    TDesignManifest m{QStringLiteral("ZQ System Export Version 2024.01"), QStringLiteral("K-001"),
                      QStringLiteral("道路改良工事"), Names(0x202401, 13)};
    Write(dir.filePath(QStringLiteral("ZQ.TXT")), m.Bytes());
    for (const QString &name : m.Files)
        Write(dir.filePath(name), "x");
    const TAcceptedDesign accepted = AcceptDesignFolder(dir.path(), fileName);
    EXPECT_EQ(accepted.Version.Number, 0x202401u);
    EXPECT_EQ(accepted.Manifest.DesignCode, QStringLiteral("K-001"));
    EXPECT_EQ(accepted.Manifest.DesignName, QStringLiteral("道路改良工事"));
    EXPECT_EQ(accepted.Manifest.Files, m.Files);
    // Three header lines plus 13 file names, each closed by CRLF.
    EXPECT_EQ(m.Bytes().count("\r\n"), 16);
}

TEST_F(DesignFolder, VersionLineIgnoresCaseAndBlanks)
{
    const QStringList names = Names(0x202401, 13);
    Make(QStringLiteral("  zq system export VERSION 2024.01 "), names, names);
    EXPECT_EQ(AcceptDesignFolder(dir.path(), fileName).Version.Number, 0x202401u);
}

TEST_F(DesignFolder, CountsDecideAcceptance)
{
    const struct
    {
        const char *version;
        quint32 number;
        int existing;
        bool accepted;
    } cases[] = {
        {"2017.00", 0x201700, 11, true},
        {"2017.00", 0x201700, 10, false},
        {"2017.01", 0x201701, 12, false},
        {"2017.01", 0x201701, 13, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.existing);
        // removeRecursively deletes the temporary folder itself, so it has to be made again before
        // the next case writes into it.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QStringList all = Names(c.number, 13);
        // The manifest lists the same names in both cases of a version, while the number of files
        // created varies. With 2017.00, 11 present files pass and 10 fail, so listed files that
        // exist are what is counted.
        Make(QStringLiteral("ZQ System Export Version ") + QString::fromLatin1(c.version), all,
             all.mid(0, c.existing));
        EXPECT_EQ(Refusal().isEmpty(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(Refusal(), DesignFileDamagedMessage());
            EXPECT_TRUE(FullRefusal().endsWith(
                QStringLiteral("目録にあるテーブルファイルの数（%1）が、版%2の数に合いません。")
                    .arg(c.existing)
                    .arg(QString::fromLatin1(c.version))))
                << FullRefusal().toStdString();
        }
    }
}

TEST_F(DesignFolder, AFileListedTwiceCountsTwiceAndLookUpIgnoresCase)
{
    QStringList names = Names(0x23000, 5);
    ASSERT_EQ(names.size(), 5);
    QStringList lower;
    for (const QString &n : names)
        lower << n.toLower();
    // Five files exist, but the first is listed twice. That makes the six that 0x23000 demands.
    Make(QStringLiteral("ZQ System Export Version 2.30.00"), names + QStringList{names[0]}, lower);
    const TAcceptedDesign accepted = AcceptDesignFolder(dir.path(), fileName);
    EXPECT_EQ(accepted.Version.Number, 0x23000u);
    // The path returned carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(FindDesignEntry(dir.path(), names[1]), dir.filePath(lower[1]));
    // A name with a path in front finds nothing, even though the bare name matches.
    EXPECT_TRUE(FindDesignEntry(dir.path(), QStringLiteral("../") + names[1]).isEmpty());
}

TEST_F(DesignFolder, UnknownOrLfOnlyFirstLineIsRefusedWithItsText)
{
    const QStringList names = Names(0x202401, 13);
    Make(QStringLiteral("ZQ System Export Version 2024.01"), names, names, "\n");
    // Lines end at CRLF, so with bare LF the whole manifest counts as the first line and is quoted
    // in full.
    const QString whole =
        QStringLiteral("ZQ System Export Version 2024.01\nK-001\n道路改良工事\n") +
        names.join(QLatin1Char('\n')) + QLatin1Char('\n');
    EXPECT_EQ(Refusal(), DesignFileKindMessage(whole));
    EXPECT_TRUE(
        Refusal().startsWith(QStringLiteral("インポートファイルの種類を確認してください。\r\n\"")));

    Make(QStringLiteral("Other Export 1.0"), names, names);
    EXPECT_EQ(Refusal(), DesignFileKindMessage(QStringLiteral("Other Export 1.0")));
}

TEST_F(DesignFolder, OldManifestHasNoNameAndAnEntryNamedAsTheFileIsTheManifest)
{
    // Below 0x20300 the header is two lines; the third line is already a file.
    const QStringList names = Names(0x20200, 6);
    // Make still writes 道路改良工事 as the third line. Here it is read as a listed file that does not
    // exist, leaving the six real ones to be counted. No ZQ.TXT is written, so the manifest must
    // be found as 設計.zqd.
    Make(QStringLiteral("ZQ System Export Version 2.02.00"), names, names, "\r\n",
         QStringLiteral("設計.zqd"));
    const TAcceptedDesign accepted = AcceptDesignFolder(dir.path(), fileName);
    EXPECT_EQ(accepted.Version.Number, 0x20200u);
    EXPECT_EQ(accepted.Manifest.DesignName, QStringLiteral("DUMMY"));
    EXPECT_EQ(accepted.Manifest.Files.first(), QStringLiteral("道路改良工事"));
    EXPECT_EQ(accepted.Manifest.Files.mid(1), names);
}

} // namespace
