/*
 * Exercises the operating-system helpers against the real machine: event loop, disk, name look-up,
 * child processes and the desktop's URL handling. The tests call the helpers directly and check
 * what they return or throw, using temporary files where input is needed. Shared state is replaced
 * along the way: the disk probe is put back by a scope guard and the handler for file URLs by an
 * explicit unset. The version block stays registered, so its test has to see the constructor fail
 * before it registers anything.
 */
#include "foundation/SystemServices.h"
#include "ZqTest.h"
#include "foundation/MessageService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};
} // namespace

TEST(SystemServices, WaitsPumpEvents)
{
    // Both functions must block for the full 150 ms and still deliver the zero-delay timer, which
    // can fire only if events are processed meanwhile.
    for (auto wait : {&WaitWithMessages, &SleepWithMessages}) {
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        wait(150);
        EXPECT_TRUE(fired);
        EXPECT_GE(t.elapsed(), 150);
    }
}

TEST(SystemServices, DiskFreeSpaceOfTheFileSystemHoldingAPath)
{
    const QString root = zqtest::TempRoot();
    // The setter returns the previous probe, which the guard puts back even when the ASSERT below
    // leaves the test early.
    const auto probe = SetDiskFreeProbe(nullptr);
    const auto restore = qScopeGuard([&] { SetDiskFreeProbe(probe); });
    const double mb = DiskFreeMB(root);
    EXPECT_GE(mb, 0.0);
    // A path that does not exist yet counts for the folder it would be made in.
    EXPECT_NEAR(DiskFreeMB(root + U("/not/yet/file.zqd")), mb, 64.0);
    EXPECT_LT(DiskFreeMB(QString()), 0.0);
    TDiskGeometry g;
    ASSERT_EQ(GetDiskGeometry(root, g), 0);
    EXPECT_GT(g.TotalClusters, 0);
    // Clusters times bytes per sector times sectors per cluster gives bytes, and 1048576 turns
    // them into MB. Other processes may write between the two queries, hence the slack of 64.
    EXPECT_NEAR(double(g.FreeClusters * g.BytesPerSector * g.SectorsPerCluster) / 1048576.0, mb,
                64.0);
    EXPECT_EQ(GetDiskGeometry(QString(), g), -1);
}

TEST(SystemServices, MachineDescriptionAndValueTexts)
{
    const QString file = zqtest::TempRoot() + U("/machine-info");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CHASSIS=laptop\nPRETTY_HOSTNAME=\"\xe8\xa8\xad\xe8\xa8\x88\xe5\xae\xa4 PC\"\n");
    f.close();
    EXPECT_EQ(GetOSDescription(file), U("設計室 PC"));
    EXPECT_EQ(GetOSDescription(file + U(".missing")), U(""));
    EXPECT_EQ(VariantToText(QVariantList{1, QVariantList{2, 3}}), U("[1,[2,3]]"));
    EXPECT_EQ(VariantToText(QVariant(U("x"))), U("x"));
}

TEST(SystemServices, HostLookUps)
{
    EXPECT_EQ(GetHostAddress(U("127.0.0.1")), U("127.0.0.1"));
    EXPECT_FALSE(GetLocalHostName().isEmpty());
    try {
        // The top-level name invalid is reserved, so no real host can bear it. The middle of the
        // message is left unchecked; only its start and end are fixed.
        GetHostAddress(U("no-such-host.invalid"));
        ADD_FAILURE() << "no error";
    } catch (const EWinSockError &e) {
        EXPECT_TRUE(e.Message().startsWith(U("コンピュータ情報が取得出来ません(")));
        EXPECT_TRUE(e.Message().endsWith(U(":no-such-host.invalid)")));
    }
}

TEST(SystemServices, ProgramsGetTheirArgumentsUnchanged)
{
    QTemporaryDir dir;
    // A shell would split this name at the blank and run touch after the semicolon, leaving a file
    // named pwned.
    const QString odd = dir.filePath(U("a b;touch pwned \"q\".txt"));
    QFile f(odd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString copy = dir.filePath(U("copy $(x).txt"));
    // A result above 32 means the program was started; 32 or less reports failure, with or without
    // waiting.
    EXPECT_GT(RunAndWait(U("cp"), {odd, copy}, true), 32);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(dir.filePath(U("pwned"))));
    EXPECT_LE(RunAndWait(dir.filePath(U("missing-program")), {}, true), 32);
    EXPECT_LE(RunAndWait(dir.filePath(U("missing-program")), {}, false), 32);
}

TEST(SystemServices, PdfOpensAtTheRequestedPage)
{
    UrlCatcher catcher;
    // Diverts file URLs to the catcher, so no viewer starts and the URLs are kept in call order.
    QDesktopServices::setUrlHandler(U("file"), &catcher, "open");
    OpenPdfAtPage(U("/opt/zq/HELP/manual.pdf"), 1);
    OpenPdfAtPage(U("/opt/zq/HELP/manual.pdf"), 12);
    ShowInExplorer(U("/opt/zq/HELP/manual.pdf"));
    QDesktopServices::unsetUrlHandler(U("file"));
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), U("/opt/zq/HELP/manual.pdf"));
    EXPECT_EQ(catcher.urls[0].fragment(), U("page=1"));
    EXPECT_EQ(catcher.urls[1].fragment(), U("page=12"));
    EXPECT_EQ(catcher.urls[2].toLocalFile(), U("/opt/zq/HELP"));
}

TEST(SystemServices, VersionBlockOfTheProgram)
{
    const QString program = U("/opt/zq/ZQMAIN");
    try {
        TVersion v(program);
        ADD_FAILURE() << "no error";
    } catch (const EVerInfo &e) {
        EXPECT_EQ(e.Message(), U("バージョン情報が取得できません."));
    }
    // Blanks around the file version are trimmed on reading. An empty text counts as absent, so
    // asking for it throws instead of returning an empty string.
    SetProgramVersionBlock(program, {U("数量計算"), U(" 2024.1.0.5 "), U("ZQ"), U("")});
    const TVersion v(program);
    EXPECT_EQ(v.GetFileVersion(), U("2024.1.0.5"));
    EXPECT_EQ(v.GetInternalName(), U("ZQ"));
    EXPECT_EQ(v.GetValue(U("\\StringFileInfo\\041104B0\\FileDescription")), U("数量計算"));
    EXPECT_THROW(v.GetProductVersion(), EVerInfo);
    EXPECT_THROW(v.GetValue(U("\\StringFileInfo\\040904B0\\FileVersion")), EVerInfo);
}

#include "SystemServicesTest.moc"
