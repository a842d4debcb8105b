/*
 * Checks two most-recently-used lists, files and orderers, that live in numbered registry slots.
 * The fixture points QSettings at a temporary directory and sets a registry key name before each
 * test body runs, so that entries of one test do not reach another. MakeFile creates real files,
 * because an entry whose file is gone is dropped from the list. Line builds the text a slot should
 * hold, and Slot reads the stored value back without going through the list functions.
 */
#include "foundation/RecentFiles.h"
#include "ZqTest.h"
#include "foundation/LibCSV.h"
#include "foundation/Registry.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

class RecentFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_store.path());
        GlobalSettings.RegistryKeyName = QStringLiteral("ZQRECENT");
    }
    // Global state outlives the fixture, so it goes back to its defaults for the tests that
    // follow.
    void TearDown() override { GlobalSettings = TZQRegistry{}; }

    QString MakeFile(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    static QString Line(const QString &name, const QString &path)
    {
        TCSVList csv;
        // Going through the CSV class gives the quoting that names with commas or quotes need.
        csv << name << path;
        return csv.GetCSVText();
    }
    static QString Slot(const QString &key, const QString &name)
    {
        TRegistry reg;
        reg.OpenKey(GetRegistryKey() + key, true);
        return reg.ReadString(name);
    }
    QTemporaryDir m_store;
    QTemporaryDir m_files;
};

} // namespace

TEST_F(RecentFilesTest, NewestFirstMissingFilesDropAndFiveSlots)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << MakeFile(QStringLiteral("d%1.zqd").arg(i));
    // Added from 5 down to 1, so the newest entry, 設計 1, ends up first.
    for (int i = 4; i >= 0; --i)
        AddRecentFile(QStringLiteral("設計 %1").arg(i + 1), paths.at(i));
    QStringList list;
    LoadRecentFiles(list);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.at(0), Line(QStringLiteral("設計 1"), paths.at(0)));

    // With d3 gone its entry makes room, so the sixth file pushes nothing else out and 設計 5 keeps
    // slot 5.
    QFile::remove(paths.at(2));
    const QString sixth = MakeFile(QStringLiteral("new, \"six\".zqd"));
    AddRecentFile(QStringLiteral("六番目"), sixth);
    LoadRecentFiles(list);
    EXPECT_EQ(list, QStringList({Line(QStringLiteral("六番目"), sixth),
                                 Line(QStringLiteral("設計 1"), paths.at(0)),
                                 Line(QStringLiteral("設計 2"), paths.at(1)),
                                 Line(QStringLiteral("設計 4"), paths.at(3)),
                                 Line(QStringLiteral("設計 5"), paths.at(4))}));
    EXPECT_EQ(Slot(QStringLiteral("\\RecentFiles"), QStringLiteral("File05")),
              Line(QStringLiteral("設計 5"), paths.at(4)));

    // known file under another display name: moved with its stored name
    AddRecentFile(QStringLiteral("別名"), paths.at(3));
    LoadRecentFiles(list);
    EXPECT_EQ(list.at(0), Line(QStringLiteral("設計 4"), paths.at(3)));
    EXPECT_EQ(list.size(), 5);
}

TEST_F(RecentFilesTest, PathsDifferingInCaseAreDifferentFiles)
{
    const QString lower = MakeFile(QStringLiteral("plan.zqd"));
    const QString upper = MakeFile(QStringLiteral("PLAN.zqd"));
    AddRecentFile(QStringLiteral("a"), lower);
    AddRecentFile(QStringLiteral("b"), upper);
    QStringList list;
    LoadRecentFiles(list);
    EXPECT_EQ(list,
              QStringList({Line(QStringLiteral("b"), upper), Line(QStringLiteral("a"), lower)}));
}

TEST_F(RecentFilesTest, DamagedSlotCountsAsUnused)
{
    const QString file = MakeFile(QStringLiteral("x.zqd"));
    {
        TRegistry reg;
        reg.OpenKey(GetRegistryKey() + QStringLiteral("\\RecentFiles"), true);
        // A number where text is expected stands for the damage; loading must skip it and go on to
        // slot 2.
        reg.WriteInteger(QStringLiteral("File01"), 7);
        reg.WriteString(QStringLiteral("File02"), Line(QStringLiteral("x"), file));
        reg.CloseKey();
    }
    QStringList list;
    LoadRecentFiles(list);
    EXPECT_EQ(list, QStringList({Line(QStringLiteral("x"), file)}));
    AddRecentFile(QStringLiteral("y"), file);
    // The known path keeps its stored name x and moves to slot 1, and slot 2 is cleared so that
    // the entry does not appear twice.
    EXPECT_EQ(Slot(QStringLiteral("\\RecentFiles"), QStringLiteral("File01")),
              Line(QStringLiteral("x"), file));
    EXPECT_EQ(Slot(QStringLiteral("\\RecentFiles"), QStringLiteral("File02")), QString());
}

TEST_F(RecentFilesTest, Orderers)
{
    for (const char16_t *n : {u"E", u"D", u"C", u"B", u"A"})
        AddRecentHachu(QString::fromUtf16(n));
    QStringList list;
    LoadRecentHachu(list);
    EXPECT_EQ(list, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                 QStringLiteral("D"), QStringLiteral("E")}));
    AddRecentHachu(QStringLiteral("d")); // position 4, other case: moves as it was stored
    LoadRecentHachu(list);
    EXPECT_EQ(list, QStringList({QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("B"),
                                 QStringLiteral("C"), QStringLiteral("E")}));
    // A name of blanks only is not added.
    AddRecentHachu(QStringLiteral("  "));
    LoadRecentHachu(list);
    EXPECT_EQ(list.size(), 5);

    // Eleven new names on top of five leave the ten newest: 発注者1 and the letters fall out, and
    // 発注者2 ends in the last slot.
    for (int i = 1; i <= 11; ++i)
        AddRecentHachu(QStringLiteral("発注者%1").arg(i));
    LoadRecentHachu(list);
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), u"発注者11");
    EXPECT_EQ(list.back(), u"発注者2");
    EXPECT_EQ(Slot(QStringLiteral("\\Options\\RecentHachu"), QStringLiteral("Hachu10")),
              u"発注者2");
}
