// The hand-over register on both back ends: its connection named by the INI (the password never
// in the connection name), its table made when missing, rows matched without regard to case for
// full-width letters and Japanese names alike, the link files' names and stamps, and the four
// sorts of the list.
#include "../database/DbTestFixture.h"
#include "RegisterRows.h"

#include "foundation/MessageService.h"
#include "handover/register/SCIRegister.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;
using registertest::Row;

namespace {

// Each call overwrites ZQMAIN.ini in the folder, so one folder can serve several settings in turn.
// An empty list leaves the section heading with no keys under it.
QString IniWith(const QTemporaryDir &dir, const QStringList &lines)
{
    const QString name = dir.filePath(u"ZQMAIN.ini"_s);
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write((u"[DBSetting(ZOVK)]\n"_s + lines.join(u'\n') + u'\n').toUtf8());
    return name;
}

class SCIRegisterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ini = IniWith(dir, {u"DBAliasName="_s + AliasName, u"DBOwnerName="_s + Owner,
                            u"DBUserName="_s + qEnvironmentVariable("ZQ_TEST_PG_USER")});
        // The settings have to be read before Connect, which works from them. A fatal failure here
        // keeps the test body from running without a connection.
        ASSERT_TRUE(zovk.ReadSettings(ini));
        ASSERT_TRUE(zovk.Connect());
    }
    // Each row goes through Append, WriteSCIItem and Post in that order. With the flag true the
    // one day given is stored twice, as the registration date Nymd and as the update date Uymd.
    void Store(const std::vector<TSCIItem> &rows)
    {
        TTblSCI t(&zovk);
        OpenRegisterTable(t);
        for (const TSCIItem &r : rows) {
            t.Append();
            WriteSCIItem(t, r, true, u"20250102"_s);
            t.Post();
        }
    }
    // The stored rows in key order, as the list reads them.
    void Read(TSCIList &list)
    {
        TTblSCI t(&zovk);
        OpenRegisterTable(t);
        // The index is chosen before First, since it decides the order in which the walk meets the
        // rows.
        t.SelectIndex(0);
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            ReadSCIItem(t, *list.NewItem(true));
        }
    }
    // One line of text per row, so that a whole order compares at once. mid(8) drops the day from
    // the stamp: 20250102090000 gives 090000, and rows of different days at the same hour are told
    // apart by their save names.
    static QStringList Names(const TSCIList &list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list[i]->SekNo + u'/' + list[i]->UserId + u'/' + list[i]->SaveDate.mid(8) +
                         u'/' + LinkSaveName(*list[i]);
        return names;
    }

    // Members are destroyed in reverse order, so the connection declared below is gone before this
    // folder is removed.
    QTemporaryDir dir;
    QString ini;
    TDbZOVK zovk;
};

TEST_P(SCIRegisterTest, TheTableIsMadeWhenMissingAndItsRowsComeBackInKeyOrder)
{
    Store({Row(u"K2"_s, u"yamada"_s, u"20250101103000"_s, u"護岸"_s)});
    TSCIList list;
    Read(list);
    ASSERT_EQ(list.Count(), 1);
    const TSCIItem &r = *list[0];
    // The data type, number, user, stamp and save name run together without separators.
    EXPECT_EQ(r.FileName, u"1K2yamada20250101103000護岸"_s);
    EXPECT_EQ(r.UKbn, u"3"_s);
    EXPECT_EQ(r.Nymd, u"20250102"_s);
    EXPECT_EQ(r.Uymd, u"20250102"_s);
    // An overwritten row keeps its registration date.
    {
        TTblSCI t(&zovk);
        OpenRegisterTable(t);
        // All five key fields are needed to reach the row, the file name and the stamp among them.
        ASSERT_TRUE(t.FindKey({r.DataType, r.SekNo, r.UserId, r.FileName, r.SaveDate}));
        t.ReadRecord();
        t.Edit();
        TSCIItem changed = r;
        changed.UKbn = u"2"_s;
        // With the flag false the day goes to Uymd alone, so Nymd stays 20250102 while Uymd moves
        // to 20250301.
        WriteSCIItem(t, changed, false, u"20250301"_s);
        t.Post();
    }
    TSCIList again;
    Read(again);
    EXPECT_EQ(again[0]->Nymd, u"20250102"_s);
    EXPECT_EQ(again[0]->Uymd, u"20250301"_s);
    EXPECT_EQ(again[0]->UKbn, u"2"_s);
}

TEST_P(SCIRegisterTest, RowsMatchWithoutRegardToCaseOnEveryEngine)
{
    // The search below turns the case of each part around: full-width ｋ against Ｋ, Yamada against
    // YAMADA beside kanji, and full-width ｒｅｎｋｅｉ against ＲＥＮＫＥＩ.
    Store({Row(u"ｋ-1"_s, u"Yamada太郎"_s, u"20250101103000"_s, u"ｒｅｎｋｅｉ"_s),
           Row(u"k-2"_s, u"suzuki"_s, u"20250101103000"_s, u"Gogan"_s)});
    TTblSCI t(&zovk);
    OpenRegisterTable(t);
    const auto found = FindSCIRows(t, u"1"_s, u"1ｋ-1Yamada太郎20250101103000ＲＥＮＫＥＩ"_s,
                                   u"YAMADA太郎"_s, u"Ｋ-1"_s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].UserId, u"Yamada太郎"_s);
    // The same file name, user and number under data type 2 find nothing, so the type takes part
    // in the match.
    EXPECT_TRUE(FindSCIRows(t, u"2"_s, found[0].FileName, found[0].UserId, found[0].SekNo).empty());
    // Here the file name alone selects the row, again without regard to case.
    const auto byFile = FindSCIFileRows(t, u"1K-2SUZUKI20250101103000GOGAN"_s);
    ASSERT_EQ(byFile.size(), 1u);
    EXPECT_EQ(byFile[0].SekNo, u"k-2"_s);
}

TEST_P(SCIRegisterTest, TheFourSortsRunNewestFirstWithinTheirKeys)
{
    // Two rows share number and user and differ by day, and two share the save name x, so each
    // sort has a tie to settle by the newer stamp.
    Store({Row(u"K1"_s, u"b"_s, u"20250101090000"_s, u"x"_s),
           Row(u"K1"_s, u"b"_s, u"20250102090000"_s, u"y"_s),
           Row(u"K1"_s, u"a"_s, u"20250101080000"_s, u"z"_s),
           Row(u"K0"_s, u"c"_s, u"20250103070000"_s, u"x"_s)});
    TSCIList list;
    Read(list);
    list.SortBySekNo();
    EXPECT_EQ(Names(list), (QStringList{u"K0/c/070000/x"_s, u"K1/a/080000/z"_s, u"K1/b/090000/y"_s,
                                        u"K1/b/090000/x"_s}));
    list.SortByUserId();
    EXPECT_EQ(Names(list), (QStringList{u"K1/a/080000/z"_s, u"K1/b/090000/y"_s, u"K1/b/090000/x"_s,
                                        u"K0/c/070000/x"_s}));
    // The two rows named x come first, that of 3 January before that of 1 January, whatever their
    // numbers.
    list.SortBySaveName();
    EXPECT_EQ(Names(list), (QStringList{u"K0/c/070000/x"_s, u"K1/b/090000/x"_s, u"K1/b/090000/y"_s,
                                        u"K1/a/080000/z"_s}));
    list.SortBySaveDate();
    EXPECT_EQ(Names(list), (QStringList{u"K0/c/070000/x"_s, u"K1/b/090000/y"_s, u"K1/b/090000/x"_s,
                                        u"K1/a/080000/z"_s}));
}

ZQ_DB_TEST_SUITE(SCIRegisterTest);

TEST(SCIRegisterNames, SaveNamesStampsAndPaths)
{
    const TSCIItem item{u"1"_s, u"K-9"_s, u"山田"_s, {}, u"20241231235958"_s, {}, {}, {}};
    // The empty FileName is what MakeLinkFileName fills from the other fields. A typed name that
    // is empty or made of blanks, the full-width blank included, becomes renkei; one with text
    // keeps its outer blanks.
    const struct
    {
        const char16_t *typed, *name;
    } names[] = {{u"", u"1K-9山田20241231235958renkei"},
                 {u"  \u3000", u"1K-9山田20241231235958renkei"},
                 {u" 護岸 ", u"1K-9山田20241231235958 護岸 "}};
    for (const auto &c : names)
        EXPECT_EQ(MakeLinkFileName(item, QString::fromUtf16(c.typed)), QString::fromUtf16(c.name));

    TSCIItem stored = item;
    stored.FileName = MakeLinkFileName(item, u"護岸"_s);
    // The save name is what remains of FileName after the part made from the item's own fields.
    EXPECT_EQ(LinkSaveName(stored), u"護岸"_s);
    EXPECT_EQ(LinkFilePath(stored, u"/srv/link"_s), u"/srv/link/1K-9山田20241231235958護岸.xml"_s);
    EXPECT_EQ(LinkFilePath(stored, u"/srv/link/"_s), u"/srv/link/1K-9山田20241231235958護岸.xml"_s);
    // A file of another program's naming is shown whole.
    stored.FileName = u"他社の連携"_s;
    EXPECT_EQ(LinkSaveName(stored), u"他社の連携"_s);

    const struct
    {
        // Day and time are judged separately. In 2024123199 the day is good and the time is not,
        // which leaves the day and a blank; month 13 empties the whole text although 12:00:00
        // would be a valid time.
        const char *stamp, *shown;
    } stamps[] = {{"20241231235958", "2024/12/31 23:59:58"},
                  {"", ""},
                  {"2024123199", "2024/12/31 "},
                  {"20241341120000", ""}};
    for (const auto &c : stamps) {
        stored.SaveDate = QString::fromLatin1(c.stamp);
        EXPECT_EQ(LinkSaveDateText(stored), QString::fromLatin1(c.shown)) << c.stamp;
    }
}

// What the program logs while a test runs.
QString g_log;

TEST(SCIRegisterNames, TheConnectionNameComesFromTheTemplateAndNeverHoldsThePassword)
{
    g_log.clear();
    // A Qt message handler is a plain function pointer, so the lambda can capture nothing and has
    // to collect into a global.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { g_log += text + u'\n'; });
    // The guard puts the former handler back on every way out, a failed ASSERT included.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    QTemporaryDir dir;
    // Without a template the alias is the name. Placeholders match in either case but are replaced
    // once: $dbserver$ uses up the server name and the later $DBSERVER$ stays. The password's
    // placeholder becomes empty.
    const struct
    {
        QStringList lines;
        const char *name;
    } cases[] = {
        {{u"DBAliasName=REG"_s}, "REG"},
        {{u"DBProviderName=pg-$dbserver$-$DBALIAS$-$DBSERVER$"_s, u"DBServerName=host1"_s,
          u"DBAliasName=REG"_s},
         "pg-host1-REG-$DBSERVER$"},
        {{u"DBProviderName=$DBALIAS$;pw=$DBPASS$"_s, u"DBAliasName=REG"_s, u"DBPassword=geheim"_s},
         "REG;pw="},
    };
    for (const auto &c : cases) {
        TDbZOVK zovk;
        ASSERT_TRUE(zovk.ReadSettings(IniWith(dir, c.lines)));
        EXPECT_EQ(zovk.ConnectionName(), QString::fromLatin1(c.name));
        EXPECT_FALSE(zovk.ConnectionName().contains(u"geheim"_s));
    }
    TDbZOVK old;
    old.ReadSettings(IniWith(dir, {u"DBAliasName=REG"_s, u"DBPassword=geheim"_s}));
    EXPECT_TRUE(old.PlainPassword());
    // Something must have been logged, or the next check would pass on an empty text.
    EXPECT_FALSE(g_log.isEmpty());
    EXPECT_FALSE(g_log.contains(u"geheim"_s)) << g_log.toStdString();
}

TEST(SCIRegisterNames, WithoutADatabaseNamedTheRegisterIsAFileInTheLinkFolder)
{
    QTemporaryDir dir, link;
    TDbZOVK zovk;
    // The link folder is separate from the INI's folder, so the file found at the end shows which
    // of the two was used.
    ASSERT_TRUE(zovk.ReadSettings(IniWith(dir, {}), link.path()));
    ASSERT_TRUE(zovk.Connect());
    TTblSCI t(&zovk);
    OpenRegisterTable(t);
    EXPECT_TRUE(t.IsEmpty());
    zovk.Disconnect();
    EXPECT_TRUE(QFile::exists(link.filePath(u"tSuryoCnvinfo.db"_s)));
}

} // namespace
