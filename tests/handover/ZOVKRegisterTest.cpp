// The register list's commands on both back ends, with a second connection as another
// workstation: the listing by user and search text, a delete of a row the other one removed, an
// export whose name the other one registered meanwhile, a lock the other one holds, an export
// taken back after its file failed, and link file names that would lead out of the folder.
#include "../database/DbTestFixture.h"
#include "RegisterRows.h"

#include "handover/register/ZOVKRegister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;
using registertest::Row;

namespace {

// The register under test, reg, works on zovk and the link folder. other opens the same database,
// so a test can change or lock a row behind reg's back and then see how reg takes it.
class ZOVKRegisterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid() && link.isValid());
        const QString ini = dir.filePath(u"ZQMAIN.ini"_s);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((u"[DBSetting(ZOVK)]\nDBAliasName="_s + AliasName + u"\nDBOwnerName="_s + Owner +
                 u"\nDBUserName="_s + qEnvironmentVariable("ZQ_TEST_PG_USER") + u'\n')
                    .toUtf8());
        // Closing writes out the buffered text. ReadSettings opens the file by name, so without
        // this it could find the section missing.
        f.close();
        for (TDbZOVK *db : {&zovk, &other}) {
            ASSERT_TRUE(db->ReadSettings(ini));
            ASSERT_TRUE(db->Connect());
            // The lock test has to run into this timeout twice, so the wait is cut to 300 ms.
            db->TableLockTimeoutMs = 300;
        }
    }
    void TearDown() override
    {
        other.Disconnect();
        zovk.Disconnect();
        DbTest::TearDown();
    }
    // Puts a row into the table without going through TZOVKRegister, on whichever connection the
    // test names. Its fixed date 20250102 differs from the dates the tests pass to RegisterExport,
    // so Rows() tells which of the two wrote a row last.
    void Store(TDbZOVK &db, const TSCIItem &row)
    {
        TTblSCI t(&db);
        OpenRegisterTable(t);
        t.Append();
        WriteSCIItem(t, row, true, u"20250102"_s);
        t.Post();
    }
    void Touch(const QString &file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<RENKEI_KANRI/>");
    }
    // Lists the rows of all users as name|UKbn|Nymd. A row that came from Store ends in
    // "|3|20250102".
    QStringList Rows()
    {
        TSCIList list;
        reg.LoadList(list, QString(), true, QString());
        QStringList rows;
        for (int i = 0; i < list.Count(); ++i)
            rows << list[i]->FileName + u'|' + list[i]->UKbn + u'|' + list[i]->Nymd;
        return rows;
    }

    QTemporaryDir dir, link;
    TDbZOVK zovk, other;
    // Declared after zovk and link because its initializer uses both of them.
    TZOVKRegister reg{zovk, link.path()};
};

TEST_P(ZOVKRegisterTest, TheListShowsTheUsersRowsOrEveryonesMatchingTheSearch)
{
    // K2 is stored before K1 and has the earlier time, yet K1 is expected first: the list is
    // ordered by SekNo, not by storing order or time.
    for (const TSCIItem &r : {Row(u"K2"_s, u"yamada"_s, u"20250101100000"_s, u"護岸Ａ"_s),
                              Row(u"K1"_s, u"YAMADA"_s, u"20250101110000"_s, u"堤防"_s),
                              Row(u"K3"_s, u"suzuki"_s, u"20250101120000"_s, u"護岸ａ"_s)})
        Store(zovk, r);
    // 護岸ａ finds both Ａ and ａ, so letter case is folded for full-width letters too. k3SUZUKI
    // matches number and user name run together. 護岸 without all leaves out K3, which belongs to
    // suzuki.
    const struct
    {
        const char16_t *search;
        bool all;
        QStringList sekNos;
    } cases[] = {{u"", false, {u"K1"_s, u"K2"_s}},
                 {u"", true, {u"K1"_s, u"K2"_s, u"K3"_s}},
                 {u"護岸ａ", true, {u"K2"_s, u"K3"_s}},
                 {u"k3SUZUKI", true, {u"K3"_s}},
                 {u"護岸", false, {u"K2"_s}}};
    for (const auto &c : cases) {
        TSCIList list;
        // Yamada has to find the rows of both yamada and YAMADA, as user names are compared
        // without regard to case.
        reg.LoadList(list, QString::fromUtf16(c.search), c.all, u"Yamada"_s);
        QStringList sekNos;
        for (int i = 0; i < list.Count(); ++i)
            sekNos << list[i]->SekNo;
        EXPECT_EQ(sekNos, c.sekNos) << QString::fromUtf16(c.search).toStdString() << c.all;
    }
}

TEST_P(ZOVKRegisterTest, ADeleteTakesRowAndFileAndFindsARowAnotherRemovedGone)
{
    const TSCIItem row = Row(u"K1"_s, u"yamada"_s, u"20250101100000"_s, u"護岸"_s);
    Store(zovk, row);
    Touch(LinkFilePath(row, link.path()));
    EXPECT_TRUE(reg.LinkFileExists(row));
    EXPECT_TRUE(reg.DeleteRow(row));
    EXPECT_FALSE(QFile::exists(LinkFilePath(row, link.path())));
    EXPECT_TRUE(Rows().isEmpty());
    // Listed here, removed there meanwhile.
    Store(zovk, row);
    // The second register shares the link folder, whose file went with the first delete. DeleteRow
    // therefore succeeds without a file, while a missing row gives false and no exception.
    TZOVKRegister there(other, link.path());
    EXPECT_TRUE(there.DeleteRow(row));
    EXPECT_FALSE(reg.DeleteRow(row));
}

TEST_P(ZOVKRegisterTest, ANameLeadingOutOfTheFolderIsMissingAndItsFileIsNeverTouched)
{
    const QString outside = dir.filePath(u"x.xml"_s);
    Touch(outside);
    TSCIItem row = Row(u"K1"_s, u"yamada"_s, u"20250101100000"_s, QString());
    // dir and link are created side by side in the temporary folder, so this name really leads
    // from link back into dir, where x.xml lies.
    row.FileName = u"../"_s + QFileInfo(dir.path()).fileName() + u"/x"_s;
    Store(zovk, row);
    EXPECT_TRUE(reg.LinkFile(row).isEmpty());
    EXPECT_FALSE(reg.LinkFileExists(row));
    // The row itself is still deleted; just the file outside the folder is left alone.
    EXPECT_TRUE(reg.DeleteRow(row));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_P(ZOVKRegisterTest, AnExportNameRegisteredMeanwhileIsOverwrittenAndAFailedExportTakenBack)
{
    const TSCIItem mine = Row(u"K1"_s, u"yamada"_s, u"20250101100000"_s, u"護岸"_s);
    // A new row, taken back after its file failed.
    TZOVKRegister::TExportRow written = reg.RegisterExport(mine, u"20250105"_s);
    // Previous tells UndoExport what to do: when it is empty the export added the row, and undoing
    // deletes it; otherwise the former content is written back.
    EXPECT_FALSE(written.Previous);
    EXPECT_EQ(Rows(), QStringList{mine.FileName + u"|3|20250105"_s});
    reg.UndoExport(written);
    EXPECT_TRUE(Rows().isEmpty());

    // The other workstation registers the same name first: this export edits its row.
    Store(other, mine);
    // Same file name but another UKbn, so an edit of the existing row shows as 3 becoming 2.
    TSCIItem again = mine;
    again.UKbn = u"2"_s;
    written = reg.RegisterExport(again, u"20250107"_s);
    ASSERT_TRUE(written.Previous);
    // The export's record carries no registration date: the row takes today's.
    EXPECT_EQ(Rows(), QStringList{mine.FileName + u"|2|20250107"_s});
    // Both changed fields come back: UKbn 2 returns to 3, and the date returns to the one Store
    // wrote.
    reg.UndoExport(written);
    EXPECT_EQ(Rows(), QStringList{mine.FileName + u"|3|20250102"_s});
}

TEST_P(ZOVKRegisterTest, ALockAnotherHoldsMakesTheCommandReportAndChangeNothing)
{
    const TSCIItem row = Row(u"K1"_s, u"yamada"_s, u"20250101100000"_s, u"護岸"_s);
    Store(zovk, row);
    TTblSCI held(&other);
    OpenRegisterTable(held);
    TTableLock lock(other, &held);
    EXPECT_THROW(reg.DeleteRow(row), ETableLockError);
    EXPECT_THROW(
        reg.RegisterExport(Row(u"K2"_s, u"yamada"_s, u"20250101100000"_s, u"x"_s), u"20250105"_s),
        ETableLockError);
    lock.Commit();
    // K1 is still there and K2 was not added, so neither refused command left half of its work
    // behind.
    EXPECT_EQ(Rows(), QStringList{row.FileName + u"|3|20250102"_s});
}

ZQ_DB_TEST_SUITE(ZOVKRegisterTest);

TEST(ZOVKSaveName, ANameThatIsNoFileNameIsRefused)
{
    // A dot inside a name and blanks around it are accepted; further down, ".." is refused because
    // it is a step to the parent folder.
    for (const char16_t *good : {u"護岸工事", u" 護岸 ", u"a.b", u"第1回-変更"})
        EXPECT_TRUE(SaveNameError(QString::fromUtf16(good)).isEmpty());
    for (const char16_t *bad :
         {u"a/b", u"..", u"a\\b", u"x\ty", u"a:b", u"a*", u"a?", u"<a>", u"a|b"})
        EXPECT_FALSE(SaveNameError(QString::fromUtf16(bad)).isEmpty())
            << QString::fromUtf16(bad).toStdString();
}

TEST(ZOVKSaveName, AMissingLinkFolderIsNamed)
{
    // The connection is never opened, since CheckFolder looks at the folder alone. That is why
    // this test needs no back end.
    TDbZOVK db;
    TZOVKRegister reg(db, u"/nonexistent/連携"_s);
    try {
        reg.CheckFolder();
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(),
                  u"連携ファイル管理用フォルダが見つかりません。[/nonexistent/連携]"_s);
    }
}

} // namespace
