// The Excel folder in its work table, on both databases: entries stored and read back with
// their links and books, "NO DATA!" for an entry without a book, copies as new records, moved
// rows keeping theirs, deleted rows, and the books of another design's stored folder.
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/DesignTables.h"
#include "database/ObjectTables.h"
#include "foundation/XMLTag.h"
#include "output/XlsFolder.h"
#include "output/XlsObject.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Each test starts with a newly made work table and saves under the same work value, so the
// records it finds are its own.
class XlsFolderTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        zqtest::MakeWorkTable<TTblEXW>(Db());
    }
    // Reads one field of a record straight from the table, without going through TXlsFolder, so
    // that a test can see what was really written. A key that is not found gives an empty array.
    QByteArray Stored(int key, int field)
    {
        TTblEXW table(&Db());
        table.DeclareWork(work);
        table.Open();
        table.SelectIndex(0);
        QByteArray value;
        if (table.FindKey({key})) {
            const QVariant v = table.GetVariant(field);
            // Text fields come back as strings and binary ones as bytes. Turning text into UTF-8
            // gives the callers one type to compare.
            value = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        }
        table.Close();
        return value;
    }
    // The two links carry the characters most likely to upset a stored text: a comma in a value, a
    // quote in a name and a comma in a sheet name. The second link also has an empty value.
    static TXlsFolderEntry &Entry(TXlsFolder &folder, const char *name, bool withBook)
    {
        TXlsFolderEntry &e = folder.AddRow();
        e.Name = QString::fromUtf8(name);
        e.Memo = QStringLiteral("摘要 ") + e.Name;
        e.FileName = e.Name + QStringLiteral(".xlsx");
        e.Links.AddLink(5, QStringLiteral("幅"), nullptr, QStringLiteral("1,5"),
                        QStringLiteral("Sheet1"), QStringLiteral("$B$3"));
        e.Links.AddLink(5, QStringLiteral("q\"x"), nullptr, QString(), QStringLiteral("S,2"),
                        QStringLiteral("$C$4"));
        if (withBook)
            e.Container->LoadFromStreamEx(ExcelObjectStream(NewExcelBook(), e.FileName), 1);
        return e;
    }
    const QString work = QStringLiteral("0001");
};

TEST_P(XlsFolderTest, SavedFolderReadsBackWithItsLinksAndBooks)
{
    TXlsFolder folder;
    Entry(folder, "数量表", true);
    Entry(folder, "空", false);
    folder.AddRow().State = 0; // an empty grid row is not stored
    folder.Save(Db(), work);
    // Save writes the new record keys back into the rows, and the later lookups rely on them.
    ASSERT_NE(folder.Rows[0]->Key, 0);
    ASSERT_NE(folder.Rows[1]->Key, folder.Rows[0]->Key);
    EXPECT_TRUE(folder.Saved);

    // Without a book: "NO DATA!" and no links, though the entry had some.
    EXPECT_EQ(Stored(folder.Rows[1]->Key, exwData), QByteArrayLiteral("NO DATA!"));
    // The stored text is parsed again and the %xlvar nodes under %blexfl are counted, so the check
    // does not depend on how the text is laid out.
    TXMLTag doc;
    doc.SetTagText(QString::fromUtf8(Stored(folder.Rows[1]->Key, exwSansiki)));
    EXPECT_EQ(doc.CountNodes(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blexfl")}),
                             QStringLiteral("%xlvar")),
              0);

    TXlsFolder loaded;
    loaded.Load(Db(), work);
    // Three rows were in the folder, but the one with State 0 must not come back.
    ASSERT_EQ(loaded.Rows.size(), 2u);
    const TXlsFolderEntry &a = *loaded.Rows[0];
    EXPECT_EQ(a.Key, folder.Rows[0]->Key);
    EXPECT_EQ(a.Name, QStringLiteral("数量表"));
    EXPECT_EQ(a.Memo, QStringLiteral("摘要 数量表"));
    EXPECT_EQ(a.FileName, QStringLiteral("数量表.xlsx"));
    ASSERT_EQ(a.Links.Count(), 2);
    EXPECT_EQ(a.Links[1]->Name, QStringLiteral("q\"x"));
    EXPECT_EQ(a.Links[1]->SecondText, QStringLiteral("S,2"));
    EXPECT_EQ(a.Links[0]->Value, QStringLiteral("1,5"));
    EXPECT_EQ(a.Links[0]->Kind, 5);
    EXPECT_TRUE(a.Changed); // loaded rows carry the mark and are written again
    EXPECT_EQ(a.Container->SaveToStreamEx(false), folder.Rows[0]->Container->SaveToStreamEx(false));
    // The "NO DATA!" mark is not taken for content: the container of such a row loads as kind 0,
    // which is empty.
    EXPECT_EQ(loaded.Rows[1]->Container->GetContentKind(), 0);
    EXPECT_EQ(loaded.Rows[1]->Links.Count(), 0);
}

// Checks the stored frame with an independent zlib: it starts with "POLE", has the unpacked length
// as a little-endian 64-bit number at byte 8, and the compressed stream from byte 16.
TEST_P(XlsFolderTest, StoredFrameInflatedByZlibIsTheObject)
{
    TXlsFolder folder;
    TXlsFolderEntry &e = Entry(folder, "book", true);
    folder.Save(Db(), work);
    const QByteArray frame = Stored(e.Key, exwData);
    ASSERT_TRUE(frame.startsWith("POLE"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("frame.bin"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(frame);
    // Closing flushes the buffered bytes, so Python finds the whole frame on disk.
    out.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zlib, struct\n"
                                 "b = open(sys.argv[1], 'rb').read()\n"
                                 "n = struct.unpack('<q', b[8:16])[0]\n"
                                 "d = zlib.decompress(b[16:])\n"
                                 "assert len(d) == n\n"
                                 "sys.stdout.write(d.hex())\n"),
                  file});
    ASSERT_TRUE(python.waitForFinished(60000));
    // The bytes travel as hex because standard output is text in Python. If the length check in
    // the script fails, nothing is printed and the comparison fails too.
    EXPECT_EQ(QByteArray::fromHex(python.readAllStandardOutput()),
              e.Container->SaveToStreamEx(false));
}

// The second argument of CopyFolderEntry decides whose record the copy is: false gives a new
// record at the next save, true keeps the key of the source.
TEST_P(XlsFolderTest, CopiedRowsBecomeNewRecordsAndMovedRowsKeepTheirs)
{
    TXlsFolder folder;
    Entry(folder, "A", true);
    Entry(folder, "B", false);
    folder.Save(Db(), work);
    const int keyA = folder.Rows[0]->Key, keyB = folder.Rows[1]->Key;

    // Copy A after B; cut B and paste it first.
    folder.Rows.push_back(CopyFolderEntry(*folder.Rows[0], false, folder.Containers()));
    // The copy is taken before the erase, which destroys the entry it reads from. The rows go from
    // A, B, A-copy to A, A-copy and then to B, A, A-copy.
    auto moved = CopyFolderEntry(*folder.Rows[1], true, folder.Containers());
    folder.Rows.erase(folder.Rows.begin() + 1);
    folder.Rows.insert(folder.Rows.begin(), std::move(moved));
    folder.Save(Db(), work);

    TXlsFolder loaded;
    loaded.Load(Db(), work);
    ASSERT_EQ(loaded.Rows.size(), 3u);
    // Loading follows the saved row order, not the order of the keys: B was stored second but now
    // comes first.
    EXPECT_EQ(loaded.Rows[0]->Key, keyB);
    EXPECT_EQ(loaded.Rows[1]->Key, keyA);
    EXPECT_NE(loaded.Rows[2]->Key, keyA);
    EXPECT_EQ(loaded.Rows[2]->Name, QStringLiteral("A"));
    EXPECT_EQ(loaded.Rows[2]->Container->SaveToStreamEx(false),
              loaded.Rows[1]->Container->SaveToStreamEx(false));
    EXPECT_FALSE(loaded.RecalcNeeded);
}

TEST_P(XlsFolderTest, DeletingAStoredRowDeletesItsRecordAndAsksForRecalculation)
{
    TXlsFolder folder;
    Entry(folder, "A", false);
    Entry(folder, "B", false);
    folder.Save(Db(), work);
    const int keyB = folder.Rows[1]->Key;

    // A row never stored goes without a trace.
    Entry(folder, "new", false);
    // Row 2 has no record yet, so its removal must not ask for recalculation. Deleting row 0
    // further down removes a stored record and does.
    folder.DeleteRow(2);
    folder.Save(Db(), work);
    EXPECT_FALSE(folder.RecalcNeeded);

    folder.DeleteRow(0);
    folder.Save(Db(), work);
    EXPECT_TRUE(folder.RecalcNeeded);
    TXlsFolder loaded;
    loaded.Load(Db(), work);
    ASSERT_EQ(loaded.Rows.size(), 1u);
    EXPECT_EQ(loaded.Rows[0]->Key, keyB);
}

TEST_P(XlsFolderTest, UnmarkedRowsAreLeftAsStoredAndChangedLinksAskForRecalculation)
{
    TXlsFolder folder;
    Entry(folder, "A", false);
    folder.Save(Db(), work);
    const QByteArray before = Stored(folder.Rows[0]->Key, exwSansiki);
    // The name is changed while the mark is off, so Save must skip the row. An unchanged stored
    // text shows that it neither rewrote nor deleted the record.
    folder.Rows[0]->Name = QStringLiteral("unmarked");
    folder.Rows[0]->Changed = false;
    folder.Save(Db(), work);
    EXPECT_EQ(Stored(folder.Rows[0]->Key, exwSansiki), before);
    EXPECT_FALSE(folder.RecalcNeeded);
    // With the mark set the waiting name is written at last, and LinksChanged makes the same save
    // ask for recalculation.
    folder.Rows[0]->Changed = true;
    folder.LinksChanged = true;
    folder.Save(Db(), work);
    EXPECT_NE(Stored(folder.Rows[0]->Key, exwSansiki), before);
    EXPECT_TRUE(folder.RecalcNeeded);
}

// TEST_P bodies run only for the parameters a suite is instantiated with, so without this line
// none of the tests above would run.
ZQ_DB_TEST_SUITE(XlsFolderTest);

} // namespace
