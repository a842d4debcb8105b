// The unit-quantity master exchange on both back ends: what an import appends or replaces in
// TANSUREFERMST, what it refuses with which message, and the file an export writes.
#include "revisions/TanImp.h"
#include "../common/ZqTest.h"
#include "../database/DbTestFixture.h"
#include "database/MasterTables.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/TextScrambler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zq;
using namespace zqtest;

namespace {

// Exercises import and export of the unit-quantity master through real archive files. SetUp
// creates the table with a small tree, Archive packs CSV text into a file in the temporary folder,
// and the import is run on that file directly or through Failure, which turns an exception into
// its message. Rows then lists the whole table, so a test can compare the state before and after.
// Export is checked the other way round, by unpacking the written archive and reading its lines.
class TanImpTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        TTblTAM table(&Db());
        table.CreateTable();
        table.Open();
        // The root of system class 1, a 代価表 item (order 5) with two rows.
        for (const auto &e : std::vector<std::array<int, 6>>{{1, 0, 0, 0, 1, 0},
                                                             {2, 1, 1, 5, 1, 0},
                                                             {3, 2, 2, 0, 1, 0},
                                                             {4, 3, 3, 0, 1, 0},
                                                             {9, 1, 1, 6, 1, 0}}) {
            // The numbers jump from 4 to 9, so an import that goes on at 10 shows that it counts
            // from the highest number and not from the five rows present.
            table.Append();
            table.SetInteger(0, e[0]);
            table.SetSmallint(1, qint16(e[1]));
            table.SetInteger(2, e[2]);
            table.SetInteger(3, e[3]);
            table.SetSmallint(4, qint16(e[4]));
            table.SetSmallint(5, qint16(e[5]));
            table.SetString(6, QStringLiteral("U%1").arg(e[0]));
            table.SetString(7, QStringLiteral("旧%1").arg(e[0]));
            table.Post();
        }
        table.Close();
    }
    // A ".zqt" of the given CSV members under Password.
    QString Archive(const std::vector<std::pair<QString, QString>> &members,
                    const QString &password = UnitQuantityFilePassword())
    {
        // Exists only until the archive is packed; the folder and its CSV files are removed on
        // return.
        QTemporaryDir source;
        for (const auto &[name, text] : members) {
            // Closed at the end of each pass, so the text is on disk before Pack reads the folder.
            QFile f(source.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Cp932Encode(text));
        }
        // The same path on each call, so a caller has to finish with one archive before making the
        // next.
        const QString target = dir.filePath(QStringLiteral("追加.zqt"));
        TArchiver archiver;
        archiver.Password = password;
        EXPECT_EQ(archiver.Pack(source.path(), target), kArcOk);
        return target;
    }
    // Every row: number level parent order system code name.
    QStringList Rows()
    {
        QStringList out;
        TTblTAM table(&Db());
        table.Open();
        table.SelectIndex(0);
        for (table.First(); !table.Eof(); table.Next()) {
            table.ReadRecord();
            // The two texts go in through one arg call, so a percent sign in a code or name is not
            // taken for a place marker.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(table.GetInteger(0))
                       .arg(table.GetSmallint(1))
                       .arg(table.GetInteger(2))
                       .arg(table.GetInteger(3))
                       .arg(table.GetSmallint(4))
                       .arg(table.GetString(6), table.GetString(7));
        }
        return out;
    }
    // Empty text means the import went through, so comparing with QString() checks for success.
    QString Failure(const QString &file)
    {
        try {
            TTanImp(Db()).ImportMaster(file);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    QTemporaryDir dir;
    MessageScript script;
    // Four usable lines, one of them quoted, then one with six fields and one with eight. The
    // import takes lines of exactly seven fields and passes over the last two.
    const QString lines = QStringLiteral("x,1,7,1,0,N1,新代価\r\n"
                                         "x,2,0,1,0,N2,行1\r\n"
                                         "x,3,0,1,0,N3,行1-1\r\n"
                                         "\"x\",\"2\",\"1\",\"1\",\"0\",\"N4\",\"行2\"\r\n"
                                         "x,2,0,1,0,N5\r\n"
                                         "1,2,3,4,5,6,N6,八項目\r\n");
};

TEST_P(TanImpTest, NewItemsAreNumberedAfterTheLastUnderTheirSystemRoot)
{
    const QStringList before = Rows();
    TTanImp imp(Db());
    std::vector<qint64> steps;
    imp.Progress = [&](qint64 pos, qint64) { steps.push_back(pos); };
    imp.ImportMaster(Archive({{QStringLiteral("a.CSV"), lines}}));
    // The level picks the parent: N2 goes under 10, N3 under N2 (11), and N4, back at level 2,
    // under 10 again. The level 1 item hangs on root 1 of its system class.
    EXPECT_EQ(Rows(), before + QStringList({"10 1 1 7 1 N1 新代価", "11 2 10 0 1 N2 行1",
                                            "12 3 11 0 1 N3 行1-1", "13 2 10 1 1 N4 行2"}));
    // One progress call for each of the four imported rows.
    EXPECT_EQ(steps.size(), 4u);
    // Order 7 is still free under the root, so the user is not asked.
    EXPECT_TRUE(script->shown.empty());
}

TEST_P(TanImpTest, AnExistingItemIsReplacedOnlyWhenTheUserAgrees)
{
    // Order 5 under the root is taken by item 2, which leads to the question.
    const QString file = Archive(
        {{QStringLiteral("a.csv"), QStringLiteral("x,1,5,1,0,N1,新代価\r\nx,2,0,1,0,N2,行\r\n")}});
    const QStringList before = Rows();
    script->answers = {MsgAnswer::No};
    // Answering no ends the import with an exception, not with a quiet return.
    EXPECT_EQ(Failure(file), QStringLiteral("インポート処理を中断しました。"));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("指定された代価表は既に存在します。\r\n上書きしてもよろしいですか？"));
    EXPECT_EQ(Rows(), before);

    script->answers = {MsgAnswer::Yes};
    EXPECT_EQ(Failure(file), QString());
    // Item 2 goes together with its rows 3 and 4. The freed numbers are not used again: the new
    // rows follow 9 as 10 and 11.
    EXPECT_EQ(Rows(), QStringList({"1 0 0 0 1 U1 旧1", "9 1 1 6 1 U9 旧9", "10 1 1 5 1 N1 新代価",
                                   "11 2 10 0 1 N2 行"}));
}

TEST_P(TanImpTest, BadArchivesAndLevelsAreRefusedAndChangeNothing)
{
    // Compared once, after all refusals. Some of them strike on the second line, after a good
    // first one, so the final check also shows that the first row was not left in the table.
    const QStringList before = Rows();
    EXPECT_EQ(Failure(Archive({{QStringLiteral("a.csv"), lines}}, QStringLiteral("other"))),
              QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。(8103)"));
    // The password is right here; it is the missing CSV member that stops the import.
    EXPECT_EQ(Failure(Archive({{QStringLiteral("a.txt"), lines}})),
              QStringLiteral("ファイルは展開先に存在していません。"));
    EXPECT_EQ(Failure(Archive({{QStringLiteral("a.csv"),
                                QStringLiteral("x,1,8,1,0,N1,新\r\nx,11,0,1,0,N2,深すぎ\r\n")}})),
              QStringLiteral("a.csv の 2 行目の階層「11」は処理出来ません。"));
    // A row whose parent level has no item yet.
    EXPECT_EQ(Failure(Archive({{QStringLiteral("a.csv"),
                                QStringLiteral("x,1,8,1,0,N1,新\r\nx,3,0,1,0,N2,飛び\r\n")}})),
              QStringLiteral("a.csv の 2 行目の階層「3」は処理出来ません。"));
    EXPECT_EQ(Failure(Archive({{QStringLiteral("a.csv"), QStringLiteral("x,2,0,1,0,N2,行\r\n")}})),
              QStringLiteral("a.csv の 1 行目の階層「2」は処理出来ません。"));
    // Some other CSV, packed without the password: no line of the master's seven fields.
    EXPECT_EQ(
        Failure(Archive({{QStringLiteral("a.csv"), QStringLiteral("品名,数量\r\n鉄筋,2\r\n")}},
                        QString())),
        QStringLiteral("インポートファイルに異常があるため処理出来ませんでした。"));
    EXPECT_EQ(Rows(), before);
}

TEST_P(TanImpTest, ExportWritesEveryRowQuotedInOneMember)
{
    const QString target = dir.filePath(QStringLiteral("出力.zqt"));
    TTanImp(Db()).ExportMaster(target);
    QTemporaryDir out;
    TArchiver archiver;
    archiver.Password = UnitQuantityFilePassword();
    ASSERT_EQ(archiver.Extract(target, out.path()), kArcOk);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"単位数量検索.CSV"}));
    QFile f(out.filePath(QStringLiteral("単位数量検索.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList got = Cp932Decode(f.readAll()).split(QStringLiteral("\r\n"));
    // Five rows and the empty piece after the last line break. ASSERT guards the indexing that
    // follows.
    ASSERT_EQ(got.size(), 6);
    // The row number is written too, so an exported line has eight fields.
    EXPECT_EQ(got[1], QStringLiteral("\"2\",\"1\",\"1\",\"5\",\"1\",\"0\",\"U2\",\"旧2\""));
    EXPECT_EQ(got[5], QString());
}

TEST(TanImpTexts, ArchiverCodesAndProgressSteps)
{
    // This code has a text of its own, so the given text is ignored.
    EXPECT_EQ(ArchiveResultText(32774, QStringLiteral("x")),
              QStringLiteral("上書きしようとしているファイルがリードオンリーです。"));
    // Other codes show the given text followed by the code as four hex digits; blank text is
    // replaced by a general message.
    EXPECT_EQ(ArchiveResultText(0x1f, QStringLiteral("失敗")), QStringLiteral("失敗(001f)"));
    EXPECT_EQ(ArchiveResultText(0x1f, QStringLiteral(" ")),
              QStringLiteral("異常が発生しました。(001f)"));
    // The step is the power of ten that splits the size into 100 to 999 parts: 4000 by 10 gives
    // 400, and 100000 by 1000 gives 100. Sizes below 1000 use 1.
    const std::pair<qint64, qint64> steps[] = {
        {999, 1},       {1000, 10},         {4000, 10},           {99999, 100},
        {100000, 1000}, {99999999, 100000}, {999999999, 1000000}, {1000000000, 10000000}};
    for (const auto &[size, step] : steps)
        EXPECT_EQ(ProgressStep(size), step) << size;
}

ZQ_DB_TEST_SUITE(TanImpTest);

} // namespace
