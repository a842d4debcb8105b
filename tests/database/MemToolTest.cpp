/*
 * Checks in-memory row buffers and how rows move between them, XML documents and database tables.
 * The buffer tests need no database: they fill rows by field number, then write, read, delete,
 * sort and search them, relying on the current row that calls such as AddRow, SetRowIndex and
 * SelectRow move. The database tests pass rows from a work table to a stored table, on to a buffer
 * and back, matching columns by name, and then check how a pool hands out, reuses and closes
 * tables and queries. Tables must be created before they are opened, and edits to them count once
 * Post is called.
 */
#include "DbTestFixture.h"
#include "TestTables.h"
#include "ZqTest.h"

#include "database/DbTblTool.h"
#include "database/MyMem.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLNode.h"

#include <gtest/gtest.h>

using namespace zq;
using zqtest::TTblStoredT;
using zqtest::TTblTest;
using zqtest::TTblWorkT;

namespace {

// The tests address fields by their position in this declaration, so inserting or moving a line
// shifts the numbers used below: NUM is 2, SANSIKI is 5 and FLAG is 7.
class TMemRows : public TMyMem
{
protected:
    void DeclareRecord() override
    {
        // A nameless placeholder takes position 0, so the named fields start at 1. It yields no
        // XML element.
        AddField(QString(), ftUnknown, 0, 0, 0);
        AddField(QStringLiteral("%CODE"), ftString, 8, 0, 0);
        AddField(QStringLiteral("NUM"), ftInteger, 0, 0, 0);
        AddField(QStringLiteral("QTY"), ftFloat, 0, 0, 0);
        AddField(QStringLiteral("NOTE"), ftMemo, 0, 0, 0);
        AddField(QStringLiteral("SANSIKI"), ftMemo, 0, 0, 1);
        AddField(QStringLiteral("DATA"), ftBlob, 0, 0, 0);
        AddField(QStringLiteral("FLAG"), ftString, 4, 0, 0);
        // Both flags live in field 7 and are numbered from 0 in the order of these calls, one
        // character each. Setting flag 1 therefore changes the second character of FLAG.
        AddFlag(7, 1);
        AddFlag(7, 1);
    }
};

// A small block document: ROOT/ITEM with a value and a child.
static void FillDoc(TXMLTag &doc, const QString &value)
{
    TXMLNode *root = doc.NewDocument();
    TXMLNode *item = doc.ForceNode(root, {QStringLiteral("ITEM")});
    doc.WriteString(item, value, QStringLiteral("VALUE"));
    doc.WriteInteger(item, 7, QStringLiteral("N"));
}

TEST(RecordBuffer, XmlRoundTripIsTheIdentity)
{
    TMemRows a;
    a.AddRow();
    a.SetString(1, QStringLiteral("掘削<&>\"'"));
    a.SetInteger(2, -42);
    // Has one decimal more than survives the XML form: 1234.567890125 comes back as 1234.56789013,
    // so the check on b compares with the rounded value.
    a.SetFloat(3, 1234.567890125L);
    a.SetString(4, QStringLiteral("行1\r\n行2"));
    TXMLTag block;
    FillDoc(block, QStringLiteral("ｶﾞｰﾄﾞ 1,2"));
    a.SetXML(5, &block);
    a.SetVariant(6, QByteArray("bin"));
    a.SetFlag(1, 1);

    TXMLTag doc;
    TXMLNode *row = doc.ForceNode(doc.NewDocument(), {QStringLiteral("DATA")});
    a.WriteXML(doc, row);
    EXPECT_EQ(doc.GetNode(row, {QStringLiteral("CODE")}) != nullptr,
              true);                   // "%" is not part of a tag
    // Eight fields are declared and the placeholder is skipped, which leaves seven. The blob field
    // is among them although its content is not carried.
    EXPECT_EQ(doc.CountNodes(row), 7); // no element for the placeholder

    TMemRows b;
    b.AddRow();
    b.ReadXML(doc, row);
    EXPECT_EQ(b.GetString(1), a.GetString(1));
    EXPECT_EQ(b.GetInteger(2), -42);
    EXPECT_EQ(b.GetFloat(3), StrToFloatSafe(QStringLiteral("1234.56789013")));
    EXPECT_EQ(b.GetString(4), a.GetString(4));
    EXPECT_EQ(b.GetXML(5)->GetTagText(), block.GetTagText());
    EXPECT_EQ(b.GetVariant(6), QVariant(0)); // blobs are not carried
    // Four characters wide with just flag 1 set: position 1 holds 1 and the others read 0.
    EXPECT_EQ(b.GetString(7), QStringLiteral("0100"));

    // Writing the read row again gives the same document.
    TXMLTag again;
    TXMLNode *row2 = again.ForceNode(again.NewDocument(), {QStringLiteral("DATA")});
    b.WriteXML(again, row2);
    // b read its blob back as 0, so a must hold the same value before the two documents can match.
    // The unrounded float in a needs no such change, because writing it rounds it to the same
    // text.
    a.SetVariant(6, QVariant(0));
    TXMLTag first;
    TXMLNode *row1 = first.ForceNode(first.NewDocument(), {QStringLiteral("DATA")});
    a.WriteXML(first, row1);
    EXPECT_EQ(again.SaveToString(), first.SaveToString());
}

TEST(RecordBuffer, DeletingKeepsTheCurrentRow)
{
    struct Case
    {
        int rows, current, deleted, expectedValue; // rows hold 0..rows-1 in field NUM
    };
    // Deleting row 1 of 0 1 2 3 4 leaves 0 2 3 4, so the current index must drop from 3 to 2 to
    // stay on value 3. Deleting row 3 itself leaves 0 1 2 4, and index 3 now reads 4.
    const Case cases[] = {
        {5, 3, 1, 3}, // a row before the current one
        {5, 3, 4, 3}, // a row after it
        {5, 3, 3, 4}, // the current row: the following one takes its place
        {5, 4, 4, 3}, // the last row, current: the new last row
    };
    for (const Case &c : cases) {
        TMemRows m;
        for (int i = 0; i < c.rows; ++i) {
            m.AddRow();
            m.SetInteger(2, i);
        }
        m.SetRowIndex(c.current);
        m.DeleteRow(c.deleted);
        EXPECT_EQ(m.GetInteger(2), c.expectedValue) << c.current << " " << c.deleted;
    }
    TMemRows one;
    one.AddRow();
    one.DeleteRow(0);
    EXPECT_EQ(one.Count(), 0);
    EXPECT_THROW(one.GetInteger(2), EZQError); // no row: an error, never a stray read
}

TEST(RecordBuffer, RowsAreSortedSearchedAndCopiedByName)
{
    TMemRows m;
    for (int v : {5, 1, 4, 2, 3}) {
        m.AddRow();
        m.SetInteger(2, v);
        m.SetString(1, QStringLiteral("C%1").arg(v));
        m.SetFlag(0, v % 2);
    }
    // Index 2 holds the value 4, the third one added. The reference is kept across the sort, so it
    // has to go on naming the same row when positions change.
    TMyFld &rowOf4 = (m.SetRowIndex(2), m.CurrentRow());
    // The callback does both the comparison and the swap, and returns true only if it swapped. The
    // first value is copied to a local because selecting row j moves the current row. Equal values
    // count as being in order and are left alone.
    m.Sort([](TMyMem &mem, int i, int j) {
        mem.SetRowIndex(i);
        const int a = mem.GetInteger(2);
        mem.SetRowIndex(j);
        if (mem.GetInteger(2) >= a)
            return false;
        mem.Exchange(i, j);
        return true;
    });
    QStringList order;
    for (int i = 0; i < m.Count(); ++i) {
        m.SetRowIndex(i);
        order << m.GetString(1) + QString::number(m.GetFlag(0));
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("C11 C20 C31 C40 C51"));
    // The callback returns the value minus 4, so its sign tells on which side of the wanted row
    // the tested one lies, and 0 is a match. This relies on the sort above.
    EXPECT_EQ(m.Search(true,
                       [](TMyMem &mem, int i) {
                           mem.SetRowIndex(i);
                           return mem.GetInteger(2) - 4;
                       }),
              3);
    // Here the callback tells only match or no match, with no direction to follow. No row holds 9,
    // so the result is -1.
    EXPECT_EQ(m.Search(false,
                       [](TMyMem &mem, int i) {
                           mem.SetRowIndex(i);
                           return mem.GetInteger(2) == 9 ? 0 : 1;
                       }),
              -1);
    // The search callbacks have moved the current row, so it is selected again through the
    // reference. Sorting took that row from index 2 to index 3.
    m.SelectRow(rowOf4);
    EXPECT_EQ(m.RowIndex(), 3);

    // Into a row set declared differently: only the shared names, by the target's types.
    class TOther : public TMyMem
    {
    protected:
        void DeclareRecord() override
        {
            AddField(QStringLiteral("NUM"), ftString, 10, 0, 0);
            AddField(QStringLiteral("OTHER"), ftInteger, 0, 0, 0);
            AddField(QStringLiteral("QTY"), ftInteger, 0, 0, 0);
        }
    } o;
    o.AddRow();
    o.SetInteger(1, 77);
    m.SetFloat(3, 2.75);
    m.CopyToMem(o);
    // The integer 4 is not turned into "4". A null and an empty QString compare equal, so either
    // passes.
    EXPECT_EQ(o.GetString(0), QString()); // NUM is read as the target's type: text
    EXPECT_EQ(o.GetInteger(1), 77);
}

class MemToolTest : public zqtest::DbTest
{
};

TEST_P(MemToolTest, XmlMemoAndCopiesBetweenWorkStoredAndBuffers)
{
    TTblWorkT work(&Db());
    work.NameForKey(QStringLiteral("0007"));
    work.CreateTable();
    TTblStoredT stored(&Db());
    stored.CreateTable();

    TXMLTag block;
    FillDoc(block, QStringLiteral("数量 = 1.5 * 2"));
    work.Open();
    work.Append();
    work.SetInteger(1, 1);
    work.SetString(2, QStringLiteral("行"));
    work.SetFloat(3, 3.5);
    work.SetXML(4, &block);
    work.Post();
    work.Append();
    work.SetInteger(1, 2);
    work.SetXML(4, nullptr);
    work.Post();

    // Work rows into the stored table under a design code.
    stored.Open();
    for (work.First(); !work.Eof(); work.Next()) {
        stored.Append();
        work.CopyToTable(stored);
        // The code is set after the copy, so the copy cannot overwrite it, and before Post,
        // because it is the first part of the key that FindKey uses below.
        stored.SetString(0, QStringLiteral("K001"));
        stored.Post();
    }
    stored.SetRange({QStringLiteral("K001")}, {QStringLiteral("K001")});
    EXPECT_EQ(stored.RecordCount(), 2);
    ASSERT_TRUE(stored.FindKey({QStringLiteral("K001"), 1}));
    EXPECT_EQ(stored.GetXML(4)->GetTagText(), block.GetTagText());
    EXPECT_EQ(stored.GetFloat(3), 3.5L);

    // A row through a record buffer and back into the work table as a new row.
    TMemRows mem;
    mem.AddRow();
    // Fields pair up by name and not by position: SANSIKI is field 4 in the table and field 5 in
    // the buffer.
    stored.CopyToMem(mem);
    EXPECT_EQ(mem.GetXML(5)->GetTagText(), block.GetTagText());
    EXPECT_EQ(mem.GetFloat(3), 3.5L);
    mem.SetInteger(2, 3);
    // Declares just the two work table columns to be written, under the names they have there.
    class TWorkRow : public TMyMem
    {
    protected:
        void DeclareRecord() override
        {
            AddField(QString(), ftUnknown, 0, 0, 0);
            AddField(QStringLiteral("ROWNO"), ftInteger, 0, 0, 0);
            AddField(QStringLiteral("SANSIKI"), ftMemo, 0, 0, 1);
        }
    } row;
    row.AddRow();
    row.SetInteger(1, 3);
    row.SetXML(2, mem.GetXML(5));
    work.CopyFromMem(row, 1);
    ASSERT_TRUE(work.FindKey({3}));
    EXPECT_EQ(work.GetXML(4)->GetTagText(), block.GetTagText());
    ASSERT_TRUE(work.FindKey({2}));
    // A null document was stored for row 2, and it reads back with the same text as an empty one.
    EXPECT_EQ(work.GetXML(4)->GetTagText(), TXMLTag().GetTagText());
    // FindKey has left the cursor on row 2, and the buffer's number changes from 3 to 2 so that
    // the edit keeps that row's key.
    row.SetInteger(1, 2);
    work.CopyFromMem(row, 2); // edits the current row
    ASSERT_TRUE(work.FindKey({2}));
    EXPECT_EQ(work.GetXML(4)->GetTagText(), block.GetTagText());
}

TEST_P(MemToolTest, ToolPoolsTablesByClassAndWorkNumber)
{
    TDbTblTool tool(&Db());
    tool.SetWorkNo(QStringLiteral("0001"));
    EXPECT_FALSE(tool.TableExists<TTblWorkT>(std::nullopt)); // no physical table yet

    // Taken without opening it, since the physical table is created only two lines further on.
    TTblWorkT *a = tool.GetWorkTable<TTblWorkT>(false);
    EXPECT_EQ(a->TableName().section(QLatin1Char('.'), -1), QStringLiteral("ZQWORKDAT0001"));
    a->CreateTable();
    tool.ReleaseTable(a);
    EXPECT_TRUE(tool.TableExists<TTblWorkT>(std::nullopt));
    EXPECT_FALSE(tool.TableExists<TTblWorkT>(QStringLiteral("0002")));

    TTblWorkT *b = tool.GetWorkTable<TTblWorkT>(true);
    TTblWorkT *c = tool.GetWorkTable<TTblWorkT>(true);
    EXPECT_NE(b, c); // both in use
    // b stays in use, so c is the free table that the next request should get.
    tool.ReleaseTable(c);
    EXPECT_EQ(tool.GetWorkTable<TTblWorkT>(true), c); // reused, still open
    EXPECT_TRUE(c->Active());

    TTblStoredT *s = tool.GetTable<TTblStoredT>(std::nullopt, false);
    EXPECT_EQ(s->TableName().section(QLatin1Char('.'), -1), QStringLiteral("ZQSTOREDDAT"));
    s->CreateTable();
    s->Open();
    // Releasing all of a class closes every open table of it or of its ancestors, in use or not.
    tool.ReleaseTable(s, true);
    EXPECT_FALSE(s->Active());
    // b and c were never released after they were last handed out, yet releasing s closes them
    // too. Their pointers can still be used to ask for the state.
    EXPECT_FALSE(b->Active());
    EXPECT_FALSE(c->Active());

    TMyQry *q = tool.GetQuery();
    tool.ReleaseQuery(q);
    EXPECT_EQ(tool.GetQuery(), q);
    // The query from the line before has not been released, so a different one must come back.
    EXPECT_NE(tool.GetQuery(), q);
    EXPECT_TRUE(tool.SetTargetWorkNo(QStringLiteral("0003"), false, true));
    EXPECT_EQ(tool.Target.WorkNo, QStringLiteral("0003"));
    EXPECT_EQ(tool.Target.Switch1, 0);
}

ZQ_DB_TEST_SUITE(MemToolTest);

} // namespace
