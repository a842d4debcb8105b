/*
 * Runs the table classes against a live database through the shared fixture's connection. The
 * schema tests declare tables by work number and move rows between stored tables and numbered work
 * tables. The control tests follow the records that tell which user holds which work number and
 * design, and the side set tests cover the extra tables that go with a work. A table object is
 * declared for its work number before it is created or opened. Many checks look at what remains
 * after a refused call: the same rows, the same buffers and no table lock.
 */
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MyQry.h"
#include "database/ObjectTables.h"
#include "database/RowBuffers.h"
#include "database/SchemaTool.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// A design table's stored form declared from its field table alone.
class TStoredOf : public TDesignStoredTbl<TDesignWorkTbl>
{
public:
    using TDesignStoredTbl::TDesignStoredTbl;
};

// Gives each test the stored tables and the work tables of number 0001. Work tables of other
// numbers do not exist until a test creates them, which some tests rely on.
class SchemaTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateStoredSchema(Db());
        CreateWorkSchema(Db(), QStringLiteral("0001"));
    }

    // Fills every named field of the current (appended) row from the row number n.
    static void Fill(TMyTbl &t, int n, int delCount)
    {
        const TMyFld &fields = t.Fields();
        for (int i = 0; i < int(fields.size()); ++i) {
            const TMyFldItem &f = fields[size_t(i)];
            // KOJICODE is left to the caller, which sets it to choose the design, and ftUnknown
            // fields have no column to fill.
            if (f.Name == "KOJICODE" || f.DataType == ftUnknown)
                continue;
            // This has to come before the switch on the data type: an XML field needs a tagged
            // document, not the plain text its type would get.
            if (f.AsXML) {
                t.SetString(i, QStringLiteral("%blenv\r\n%no=%1\r\n/%blenv\r\n").arg(n));
                continue;
            }
            if (f.Name == "DELCOUNT") {
                t.SetInteger(i, delCount);
                continue;
            }
            switch (f.DataType) {
            case ftString:
                // The number is padded with zeros to the field's width, so 3 in a field of size 4
                // becomes 0003. A number longer than the field keeps its last digits.
                t.SetString(
                    i, QStringLiteral("%1").arg(n, f.Size, 10, QLatin1Char('0')).right(f.Size));
                break;
            case ftSmallint:
                t.SetSmallint(i, qint16(n));
                break;
            case ftInteger:
                t.SetInteger(i, n);
                break;
            case ftFloat:
                // A quarter is exact in binary, so the value can be compared after a round trip,
                // and losing the fraction would show.
                t.SetFloat(i, n + 0.25L);
                break;
            case ftMemo:
                t.SetString(i, QStringLiteral("memo %1\r\nline").arg(n));
                break;
            case ftBlob:
                // The length 5 is given explicitly because the zero byte would otherwise end the
                // text. The blob then proves that binary data passes through whole.
                t.SetVariant(i, QByteArray(QByteArray("blob\0", 5) + QByteArray::number(n)));
                break;
            }
        }
    }

    // Every named field of the current row but KOJICODE, as one text.
    static QString Print(TMyTbl &t)
    {
        QStringList parts;
        const TMyFld &fields = t.Fields();
        for (int i = 0; i < int(fields.size()); ++i) {
            const TMyFldItem &f = fields[size_t(i)];
            if (f.Name == "KOJICODE" || f.DataType == ftUnknown)
                continue;
            switch (f.DataType) {
            case ftFloat:
                parts << QString::number(double(t.GetFloat(i)));
                break;
            // Hex keeps the zero byte inside the blob visible in the comparison.
            case ftBlob:
                parts << QString::fromLatin1(t.GetVariant(i).toByteArray().toHex());
                break;
            default:
                parts << t.GetString(i);
                break;
            }
        }
        return parts.join(QLatin1Char('|'));
    }

    // Prints the rows in the order of the selected index and within the range that is set, so
    // callers narrow the table to one design first. The cursor ends up past the last row.
    static QStringList Rows(TMyTbl &t)
    {
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next())
            rows << Print(t);
        return rows;
    }

    // Rows without a code need their own condition, since in SQL a comparison with = does not
    // match NULL.
    int Count(TMyTbl &t, const QString &code)
    {
        return code.isEmpty() ? t.CountRecords(QStringLiteral("KOJICODE IS NULL"))
                              : t.CountRecords(QStringLiteral("KOJICODE = ?"), {code});
    }
};

TEST_P(SchemaTest, EveryTableExistsWithFieldNumbersSharedByBothForms)
{
    for (const TTableDef *def : DesignTableDefs()) {
        SCOPED_TRACE(def->BaseName.toStdString());
        TDesignWorkTbl work(&Db(), *def);
        work.DeclareWork(QStringLiteral("0001"));
        TStoredOf stored(&Db(), *def);
        EXPECT_GE(work.IndexInDatabase(), 0);
        EXPECT_GE(stored.IndexInDatabase(), 0);
        // The sizes are asserted, not just expected, because the loop below indexes both lists
        // with the same number.
        ASSERT_EQ(work.Fields().size(), stored.Fields().size());
        EXPECT_EQ(stored.Fields()[0].Name, "KOJICODE");
        // Field 0 is skipped: it is KOJICODE in the stored form, while a work table may have a
        // nameless field there.
        for (size_t i = 1; i < work.Fields().size(); ++i) {
            EXPECT_EQ(work.Fields()[i].Name, stored.Fields()[i].Name);
            EXPECT_EQ(work.Fields()[i].DataType, stored.Fields()[i].DataType);
        }
        ASSERT_EQ(work.Flags().size(), stored.Flags().size());
        for (size_t i = 0; i < work.Flags().size(); ++i) {
            EXPECT_EQ(work.Flags()[i].HostField, stored.Flags()[i].HostField);
            EXPECT_EQ(work.Flags()[i].Start, stored.Flags()[i].Start);
        }
        // Both forms open and read empty.
        work.Open();
        EXPECT_TRUE(work.IsEmpty());
        work.Close();
    }
    // The objects are created bare inside the list, and each is taken over by a unique_ptr at the
    // start of its turn, which deletes it.
    for (TMyTbl *t : std::initializer_list<TMyTbl *>{new TTblCTD(&Db()), new TTblADM(&Db()),
                                                     new TTblUSM(&Db())}) {
        std::unique_ptr<TMyTbl> own(t);
        EXPECT_GE(t->IndexInDatabase(), 0) << t->TableName().toStdString();
    }
    // Dropping work 0001 must remove only its numbered tables. The stored tree table shares the
    // base name and has to survive.
    DropWorkSchema(Db(), QStringLiteral("0001"));
    TTblTRW tree(&Db());
    DeclareWorkTRW(tree, QStringLiteral("0001"));
    EXPECT_LT(tree.IndexInDatabase(), 0);
    TTblTRD storedTree(&Db());
    EXPECT_GE(storedTree.IndexInDatabase(), 0);
}

TEST_P(SchemaTest, WorkNumbersNameTablesAndIndexes)
{
    struct Case
    {
        QString workNo, table, primaryIndex;
    } cases[] = {
        {"", "TANSLISTDAT0000", "TLWIDX_TANSLISTKEY0000"},
        {"0042", "TANSLISTDAT0042", "TLWIDX_TANSLISTKEY0042"},
        // The transfer tables are named apart from the stored table of the same base name.
        {"IMPORT/EXPORT", QStringLiteral("TANSLISTDAT") + Db().TransferSuffix(),
         "TLWIDX_TANSLISTKEYIMPORT/EXPORT"},
    };
    for (const Case &c : cases) {
        TTblTLW t(&Db());
        DeclareWorkTLW(t, c.workNo);
        // Only the part after the last dot is compared, because a table name can carry a schema in
        // front.
        EXPECT_EQ(t.TableName().section(QLatin1Char('.'), -1), c.table);
        EXPECT_EQ(t.Indexes().at(0).Name, c.primaryIndex);
        EXPECT_EQ(t.Fields().at(1).Name, "TANSLISTNO");
        EXPECT_TRUE(t.Fields().at(0).Name.isEmpty());
    }
    TTblTLD stored(&Db());
    EXPECT_EQ(stored.Indexes().at(0).Name, "TLDIDX_TANSLISTKEY");
    EXPECT_EQ(stored.Indexes().at(1).Fields,
              "KOJICODE;SUMLISTNO;TANSLISTLEVEL;PARENTNO;TANSLISTORDER");
    TTblEXF excel(&Db());
    EXPECT_EQ(excel.Indexes().at(1).Name, "EXFIDX_ORDERKEY");
    TTblTRD tree(&Db());
    EXPECT_EQ(tree.Indexes().size(), 2u);

    // A second declaration for the same number leaves the declarations alone; another
    // number declares anew.
    TTblATW at(&Db());
    DeclareWorkATW(at, QStringLiteral("0001"));
    EXPECT_EQ(at.Fields().at(0).Name, "KOJICODE");
    // The extra field serves as a marker: 55 fields become 56, and the count tells whether the
    // next call declared the table anew. Number 0001 again keeps 56, number 0002 brings back 55.
    at.AddField(QStringLiteral("EXTRA"), ftInteger, 0, 0, 0);
    DeclareWorkATW(at, QStringLiteral("0001"));
    EXPECT_EQ(at.Fields().size(), 56u);
    DeclareWorkATW(at, QStringLiteral("0002"));
    EXPECT_EQ(at.Fields().size(), 55u);
    EXPECT_EQ(at.Indexes().at(0).Name, "ATWIDX_KOJIKEY0002");
    at.AddField(QStringLiteral("EXTRA"), ftInteger, 0, 0, 0);
    DeclareWorkATW(at, kImportExportWorkNo);
    // The first of the two calls changes the number and drops the marker. The second must neither
    // declare anew nor add the fields twice.
    DeclareWorkATW(at, kImportExportWorkNo);
    EXPECT_EQ(at.Fields().size(), 55u);
}

// Every pair: a stored design copied into a work and back keeps its live rows and drops the
// deleted ones; other designs' rows are untouched.
TEST_P(SchemaTest, StoredDesignTravelsToTheWorkAndBack)
{
    for (const TTableDef *def : DesignTableDefs()) {
        if (def->Form != TTableForm::Pair)
            continue;
        SCOPED_TRACE(def->BaseName.toStdString());
        TStoredOf stored(&Db(), *def);
        TDesignWorkTbl work(&Db(), *def);
        work.DeclareWork(QStringLiteral("0001"));
        stored.Open();
        work.Open();
        // Some tables have no deletion count. For those no row can be marked as deleted, so all
        // three rows are expected back instead of two.
        const bool marks = work.RowDelCountField() >= 0;

        // Design K1: rows 3, 1 (deleted) and 2; design K2: row 4; a row without code: 5.
        struct R
        {
            const char *code;
            int n, del;
        } rows[] = {{"K1", 3, 0}, {"K1", 1, 7}, {"K1", 2, 0}, {"K2", 4, 0}, {"", 5, 0}};
        for (const R &r : rows) {
            stored.Append();
            // The code is set before Fill, which leaves KOJICODE untouched.
            stored.SetString(0, QString::fromLatin1(r.code));
            Fill(stored, r.n, r.del);
            stored.Post();
        }

        // Only the three K1 rows may arrive in the work. Row 4 of K2 and the row without a code
        // stay behind.
        stored.CopyToWork(work, QStringLiteral("K1"));
        QStringList inWork = Rows(work);
        ASSERT_EQ(inWork.size(), 3);
        // Copied in key order, the deleted row too.
        stored.SelectIndex(0);
        // The range is set on the leading field of the primary key, so that index has to be
        // selected first.
        stored.SetRange({QStringLiteral("K1")}, {QStringLiteral("K1")});
        EXPECT_EQ(Rows(stored), inWork);
        stored.CancelRange();

        // With false as the last argument the rows already stored under K3 are replaced. There are
        // none on this first call; the repeated call below shows the replacement.
        stored.CopyFromWork(work, QStringLiteral("K3"), false);
        stored.SetRange({QStringLiteral("K3")}, {QStringLiteral("K3")});
        QStringList back = Rows(stored);
        stored.CancelRange();
        // The work itself is the reference: it still holds the deleted row, which is only filtered
        // out on the way back to the stored table.
        QStringList expected = inWork;
        if (marks)
            expected.removeAt(0); // row 1, deleted, sorts first in every primary key
        EXPECT_EQ(back, expected);

        // Storing again replaces the design's rows; keeping adds to them.
        stored.CopyFromWork(work, QStringLiteral("K3"), false);
        // Two stores in a row still leave two rows, or three in a table without a deletion count,
        // not double that number.
        EXPECT_EQ(Count(stored, QStringLiteral("K3")), expected.size());
        EXPECT_EQ(Count(stored, QStringLiteral("K2")), 1);

        // An empty code addresses only the rows that have none. It must not act as a wildcard, so
        // the three K1 rows are counted right after.
        stored.DeleteDesign(QString());
        EXPECT_EQ(Count(stored, QString()), 0);
        EXPECT_EQ(Count(stored, QStringLiteral("K1")), 3);
        stored.DeleteDesign(QStringLiteral("K1"));
        EXPECT_EQ(Count(stored, QStringLiteral("K1")), 0);
        EXPECT_EQ(Count(stored, QStringLiteral("K2")), 1);
        EXPECT_EQ(Count(stored, QStringLiteral("K3")), expected.size());
        stored.Close();
        work.Close();
    }
}

TEST_P(SchemaTest, AttributeRecordTakesTheWorkCodeAndCountsOn)
{
    TTblATD stored(&Db());
    stored.Open();
    for (const char *code : {"SRC", "OTHER"}) {
        stored.Append();
        stored.SetString(atwKojiCode, QString::fromLatin1(code));
        stored.SetString(2, QStringLiteral("名前 ") + QString::fromLatin1(code));
        stored.SetInteger(atwKojiSpL4No, 7);
        stored.SetInteger(atwDelCount, 3);
        stored.Post();
    }
    TTblATW work(&Db());
    DeclareWorkATW(work, QStringLiteral("0001"));
    work.Open();
    // On an empty work the number is 0 and the deletion count throws. Neither call may add a row
    // to count on.
    EXPECT_EQ(NextATWNumber(work, atwKojiSpL4No, true), 0);
    EXPECT_THROW(NextATWDelCount(work, true), EZQError);
    EXPECT_TRUE(work.IsEmpty());

    // Copies the SRC record only and writes NEW as its code; the other fields keep their source
    // values.
    CopyStoredATW(stored, work, QStringLiteral("SRC"), QStringLiteral("NEW"));
    work.First();
    ASSERT_FALSE(work.Eof());
    EXPECT_EQ(work.GetString(atwKojiCode), "NEW");
    EXPECT_EQ(work.GetString(2), "名前 SRC");
    EXPECT_EQ(work.RecordCount(), 1);

    // The stored 7 gives 8, and true writes it back. The next call passes false: it answers 9 but
    // leaves 8 in the record, as the reopened table shows.
    EXPECT_EQ(NextATWNumber(work, atwKojiSpL4No, true), 8);
    EXPECT_EQ(NextATWNumber(work, atwKojiSpL4No, false), 9);
    EXPECT_EQ(NextATWDelCount(work, true), 4);
    // Reopening makes the checks read the database and not the buffers that the calls above have
    // just changed.
    work.Close();
    work.Open();
    EXPECT_EQ(work.GetInteger(atwKojiSpL4No), 8);
    EXPECT_EQ(work.GetInteger(atwDelCount), 4);

    stored.DeleteDesign(QStringLiteral("SRC"));
    EXPECT_EQ(stored.CountRecords(), 1);
    work.Close();

    // An attribute row built in memory goes into a new work with its settings document.
    TMemATW row;
    row.AddRow();
    row.SetString(atwKojiCode, QStringLiteral("MEM"));
    row.SetSmallint(atwProduct, 10);
    TXMLTag doc;
    doc.SetTagText(QStringLiteral("%blenv\r\n%impexpfilename=a.zqd\r\n/%blenv\r\n"));
    row.SetXML(atwKojiSansiki, &doc);
    TTblATW other(&Db());
    DeclareWorkATW(other, QStringLiteral("0002"));
    // The fixture created tables for 0001 only, so the attribute table of 0002 has to be made
    // before it can be opened.
    CreateWorkATW(other);
    other.Open();
    other.Append();
    // CopyToTable fills the row that Append has opened. Nothing is stored until Post.
    row.CopyToTable(other);
    other.Post();
    other.First();
    EXPECT_EQ(other.GetString(atwKojiCode), "MEM");
    EXPECT_EQ(other.GetInteger(atwProduct), 10);
    EXPECT_EQ(other.GetXML(atwKojiSansiki)->GetTagText(), doc.GetTagText());
}

// Flags are numbered across two text fields: 0 to 23 lie in field 39, and from 24 on they lie in
// field 40. Flag 27 is therefore the fourth character of field 40.
TEST_P(SchemaTest, TreeFlagNumbersMeanTheSameFlagOnBothForms)
{
    TTblTRW work(&Db());
    DeclareWorkTRW(work, QStringLiteral("0001"));
    work.Open();
    work.Append();
    for (int f : {1, 2, 3, 4, 5}) // the required key fields
        work.SetInteger(f, 1);
    // A text shorter than the field comes first on purpose of the padding check: flag 23 must fill
    // positions 5 to 22 with zeros and keep the five characters given here.
    work.SetString(39, QStringLiteral("10101"));
    work.SetFlag(23, 1); // last flag of FLAG
    work.SetFlag(24, 1); // first flag of TOTALFLAG
    work.SetFlag(27, 1);
    work.Post();
    work.First();
    const QString flag = work.GetString(39), total = work.GetString(40);
    EXPECT_EQ(flag, QStringLiteral("10101") + QString(18, QLatin1Char('0')) + QStringLiteral("1") +
                        QString(8, QLatin1Char('0')));
    EXPECT_EQ(total, QStringLiteral("1001") + QString(28, QLatin1Char('0')));

    TTblTRD stored(&Db());
    stored.Open();
    stored.CopyFromWork(work, QStringLiteral("K"), false);
    stored.First();
    EXPECT_EQ(stored.GetString(39), flag);
    EXPECT_EQ(stored.GetString(40), total);
    // Comparing flag by flag shows that both forms resolve a number to the same field and
    // position, beyond the texts being equal.
    for (int f = 0; f < 28; ++f)
        EXPECT_EQ(stored.GetFlag(f), work.GetFlag(f)) << f;
    EXPECT_EQ(stored.GetFlag(24), 1);
    EXPECT_EQ(stored.GetFlag(23), 1);
}

TEST_P(SchemaTest, LinkNumbersRiseWithinTheirKind)
{
    TTblKRW kr(&Db());
    DeclareWorkKRW(kr, QStringLiteral("0001"));
    kr.Open();
    for (auto [id, no] : {std::pair{"D", 1}, {"D", 2}, {"E", 7}}) {
        kr.Append();
        kr.SetString(TTblKRW::fRecordId, QString::fromLatin1(id));
        kr.SetInteger(TTblKRW::fRenkeiNo, no);
        kr.Post();
    }
    // The next number is the highest of the same kind plus one: D holds 1 and 2 and gives 3, E
    // holds 7 and gives 8. A kind without rows starts at 1, and the quote in its name must not
    // break the query.
    EXPECT_EQ(TTblKRW::NextRenkeiNo(kr, QStringLiteral("D"), TTblKRW::fRenkeiNo), 3);
    EXPECT_EQ(TTblKRW::NextRenkeiNo(kr, QStringLiteral("E"), TTblKRW::fRenkeiNo), 8);
    EXPECT_EQ(TTblKRW::NextRenkeiNo(kr, QStringLiteral("'X"), TTblKRW::fRenkeiNo), 1);
}

TEST_P(SchemaTest, ToolNamesWorkTablesForItsWorkNumber)
{
    TDbTblTool tool(&Db());
    tool.SetWorkNo(QStringLiteral("0001"));
    // Takes the number from SetWorkNo, and true returns the table already open.
    TTblTLW *own = tool.GetWorkTable<TTblTLW>(true);
    EXPECT_EQ(own->TableName().section(QLatin1Char('.'), -1), "TANSLISTDAT0001");
    EXPECT_TRUE(own->Active());
    // An explicit number overrides the tool's own. The table of 0002 was never created, so it is
    // only named here, not opened.
    TTblTLW *other = tool.GetTable<TTblTLW>(QStringLiteral("0002"), false);
    EXPECT_EQ(other->TableName().section(QLatin1Char('.'), -1), "TANSLISTDAT0002");
    EXPECT_FALSE(tool.TableExists<TTblTLW>(QStringLiteral("0002")));
    // Without a work number the tool names the stored table, which has no number at its end.
    TTblTLD *stored = tool.GetTable<TTblTLD>(std::nullopt, true);
    EXPECT_EQ(stored->TableName().section(QLatin1Char('.'), -1), "TANSLISTDAT");
    tool.ReleaseTable(own);
    tool.ReleaseTable(other);
    tool.ReleaseTable(stored);
}

// Builds on the schema fixture because the control table has to exist. Tests prepare its contents
// by writing records directly, without going through AddWork.
class ControlTest : public SchemaTest
{
protected:
    // Work records of users U<n> holding the given work numbers.
    void Hold(const std::vector<int> &numbers)
    {
        const QString table = TTblCTD(&Db()).TableName();
        // All records go in with one transaction, and they stay only because Commit is reached.
        TMyTransaction tx(Db());
        for (int n : numbers)
            Db().Run(QStringLiteral(
                         "INSERT INTO %1 (USERID, FILEID, WORKID, DATAID) VALUES (?, 1, ?, 0)")
                         .arg(table),
                     {QStringLiteral("U%1").arg(n), QString::asprintf("%.4d", n)});
        tx.Commit();
    }
};

// The next number is the highest held plus one, so 1 and 5 give 0006 and the gap stays unused.
// Once 9999 is held the lowest free number is taken: 1, 2 and 9999 give 0003.
TEST_P(ControlTest, WorkNumbersRiseFromTheHighestAndWrap)
{
    struct Case
    {
        std::vector<int> held;
        const char *next;
    } cases[] = {
        {{}, "0001"},           {{1, 2, 3}, "0004"}, {{1, 5}, "0006"},
        {{1, 2, 9999}, "0003"}, {{9998}, "9999"},    {{9999}, "0001"},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty control table; otherwise the record of the previous case
        // would count as held, and the user would already have a work.
        Db().Run(QStringLiteral("DELETE FROM ") + TTblCTD(&Db()).TableName());
        Hold(c.held);
        TTblCTD ctd(&Db());
        ctd.AddWork(QStringLiteral("me"), 1, QString());
        EXPECT_EQ(ctd.GetString(TTblCTD::fWorkId), c.next);
        // AddWork leaves the new record in the buffers but the table closed. It is opened next to
        // confirm that the same values reached the database.
        EXPECT_FALSE(ctd.Active());
        ctd.Open();
        ASSERT_TRUE(ctd.FindUserWork(QStringLiteral("me")));
        EXPECT_EQ(ctd.GetString(TTblCTD::fWorkId), c.next);
        EXPECT_EQ(ctd.GetInteger(TTblCTD::fDataId), 1);
        EXPECT_EQ(ctd.GetInteger(TTblCTD::fHnkoFlag), 1);
        EXPECT_EQ(ctd.GetInteger(TTblCTD::fContStut), 0);
        EXPECT_EQ(ctd.GetInteger(TTblCTD::fProduct), 10);
        ctd.Close();
    }
}

TEST_P(ControlTest, NoRowWhenEveryNumberIsHeldOrTheUserHasAWork)
{
    std::vector<int> all(9999);
    for (int i = 0; i < 9999; ++i)
        all[size_t(i)] = i + 1;
    Hold(all);
    TTblCTD ctd(&Db());
    // The error is caught by hand because its message is compared too, which EXPECT_THROW does not
    // do.
    try {
        ctd.AddWork(QStringLiteral("me"), 1, QString());
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), "作業用ファイルが作成出来ません。");
    }
    EXPECT_EQ(ctd.CountRecords(), 9999);
    EXPECT_FALSE(Db().HoldsTableLock());

    // With 0100 free the number is no longer the obstacle, so this refusal comes from U1 already
    // having a record. The user me then receives 0100, the only free number.
    Db().Run(QStringLiteral("DELETE FROM %1 WHERE WORKID = '0100'").arg(ctd.TableName()));
    EXPECT_THROW(ctd.AddWork(QStringLiteral("U1"), 0, QStringLiteral("K")), EDatabaseError);
    EXPECT_EQ(ctd.CountRecords(), 9998);
    EXPECT_FALSE(Db().HoldsTableLock());
    ctd.AddWork(QStringLiteral("me"), 0, QStringLiteral("K"));
    EXPECT_EQ(ctd.GetString(TTblCTD::fWorkId), "0100");
}

TEST_P(ControlTest, AStoredDesignIsTheWorkOfOneUserOnly)
{
    TTblCTD ctd(&Db());
    ctd.AddWork(QStringLiteral("alice"), 0, QStringLiteral("K1"));
    try {
        ctd.AddWork(QStringLiteral("bob"), 0, QStringLiteral("K1"));
        ADD_FAILURE() << "a second work of the stored design";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("指定された設計書は現在使用中です。"));
    }
    EXPECT_FALSE(Db().HoldsTableLock());
    EXPECT_EQ(ctd.CountRecords(), 1);
    // Works that are not the stored design's (a new design, a design file) take any code.
    ctd.AddWork(QStringLiteral("bob"), 1, QStringLiteral("K1"));
    // Bob is told that alice holds K1, while alice gets an empty answer: bob's record has data
    // kind 1 and does not count as holding the stored design.
    EXPECT_EQ(ctd.OtherHolder(QStringLiteral("bob"), QStringLiteral("K1")),
              QStringLiteral("alice"));
    EXPECT_EQ(ctd.OtherHolder(QStringLiteral("alice"), QStringLiteral("K1")), QString());
    // A work left interrupted is taken over only while its holder has it closed.
    Db().Run(QStringLiteral("UPDATE %1 SET CONTSTUT = 1").arg(ctd.TableName()));
    // CONTSTUT 1 is what refuses the move here. A record left as AddWork wrote it is handed over
    // in the next test.
    EXPECT_THROW(
        ctd.TakeOverWork(QStringLiteral("carol"), 0, QStringLiteral("K1"), QStringLiteral("alice")),
        EZQError);
    EXPECT_EQ(ctd.OtherHolder(QStringLiteral("carol"), QStringLiteral("K1")),
              QStringLiteral("alice"));
}

TEST_P(ControlTest, WorkRecordsAreFoundTakenOverAndRemoved)
{
    TTblCTD ctd(&Db());
    EXPECT_FALSE(ctd.IsWorkOpen());
    ctd.AddWork(QStringLiteral("alice"), 0, QStringLiteral("K1"));
    EXPECT_TRUE(ctd.IsWorkOpen());
    ctd.Open();
    EXPECT_FALSE(ctd.IsWorkOpen()); // never while the table is open
    EXPECT_FALSE(ctd.FindUserWork(QStringLiteral("bob")));
    ctd.Close();

    const QString alice = QStringLiteral("alice");
    // A design that nobody holds, or another data kind, changes nothing and raises no error. Alice
    // must still be the holder when the third call names the right pair.
    ctd.TakeOverWork(QStringLiteral("bob"), 0, QStringLiteral("K2"), alice); // no such design
    EXPECT_FALSE(ctd.Active());
    ctd.TakeOverWork(QStringLiteral("bob"), 1, QStringLiteral("K1"), alice); // other data kind
    ctd.TakeOverWork(QStringLiteral("bob"), 0, QStringLiteral("K1"), alice);
    EXPECT_FALSE(ctd.Active());
    EXPECT_FALSE(Db().HoldsTableLock());
    // Someone quicker took it: a second taker is refused, and nothing changes.
    EXPECT_THROW(ctd.TakeOverWork(QStringLiteral("carol"), 0, QStringLiteral("K1"), alice),
                 EZQError);
    EXPECT_FALSE(Db().HoldsTableLock());
    ctd.Open();
    EXPECT_FALSE(ctd.FindUserWork(QStringLiteral("alice")));
    ASSERT_TRUE(ctd.FindUserWork(QStringLiteral("bob")));
    EXPECT_EQ(ctd.GetString(TTblCTD::fKojiCode), "K1");
    ctd.Close();

    // Alice has no record any more, so nothing is removed and bob's record stays.
    ctd.RemoveWork(QStringLiteral("alice"));
    EXPECT_EQ(ctd.CountRecords(), 1);
    ctd.RemoveWork(QStringLiteral("bob"));
    EXPECT_EQ(ctd.CountRecords(), 0);
    EXPECT_FALSE(ctd.Active());
    EXPECT_FALSE(ctd.IsWorkOpen());
}

// A refused work changes nothing: the buffers keep the work they named before, or none.
TEST_P(ControlTest, RefusedWorkLeavesTheBuffersAsTheyWere)
{
    Hold({1});
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "buffers name the user's work" : "empty buffers");
        TTblCTD ctd(&Db());
        if (named) {
            ctd.Open();
            ASSERT_TRUE(ctd.FindUserWork(QStringLiteral("U1")));
            // Loads the found record into the buffers, which keep it after Close. That is how this
            // pass differs from the one with empty buffers.
            ctd.ReadRecord();
            ctd.Close();
        }
        const QString before = ctd.GetString(TTblCTD::fWorkId);
        // U1 already has a record from Hold, so the insert fails. By then a new number and the
        // code K have been worked out, and neither may show in the buffers.
        EXPECT_THROW(ctd.AddWork(QStringLiteral("U1"), 1, QStringLiteral("K")), EDatabaseError);
        EXPECT_EQ(ctd.GetString(TTblCTD::fWorkId), before);
        EXPECT_EQ(ctd.GetString(TTblCTD::fKojiCode), QString());
        // The answer depends on the buffers: true when they name the work 0001, false when they
        // are empty.
        EXPECT_EQ(ctd.IsWorkOpen(), named);
        EXPECT_EQ(ctd.CountRecords(), 1);
        EXPECT_FALSE(Db().HoldsTableLock());
    }
}

// The transfer tables of design files never take the place of the stored tables, nor of
// another session's transfer tables; a work table never replaces a stored one.
TEST_P(SchemaTest, TransferTablesLeaveTheStoredTablesAlone)
{
    // TREENO, TREELEVEL, PARENTNO, TREEORDER and RENKEICODE are required.
    const auto addNode = [](TMyTbl &t, int no) {
        // Opens and closes the table around a single row. Field 1 receives the number and the
        // other required fields 0.
        t.Open();
        t.Append();
        for (int f = 1; f <= 5; ++f)
            t.SetInteger(f, f == 1 ? no : 0);
        t.Post();
        t.Close();
    };
    TTblTRD stored(&Db());
    stored.Open();
    stored.Append();
    stored.SetString(0, QStringLiteral("K1"));
    for (int f = 1; f <= 5; ++f)
        stored.SetInteger(f, 1);
    stored.Post();
    stored.Close();

    auto other = Connect();
    // Both sessions create a transfer table from the same work number and put a different node in
    // it, 7 in the first and 8 in the second.
    for (TMyDb *db : {&Db(), other.get()}) {
        TTblTRW transfer(db);
        DeclareWorkTRW(transfer, kImportExportWorkNo);
        EXPECT_NE(transfer.TableName(), stored.TableName());
        transfer.CreateWork();
        addNode(transfer, db == &Db() ? 7 : 8);
    }
    TTblTRW mine(&Db()), theirs(other.get());
    DeclareWorkTRW(mine, kImportExportWorkNo);
    DeclareWorkTRW(theirs, kImportExportWorkNo);
    EXPECT_NE(mine.TableName(), theirs.TableName());
    // The first session's row is still there after the second session created its own table, so
    // the two did not replace each other.
    EXPECT_EQ(mine.CountRecords(QStringLiteral("TREENO = ?"), {7}), 1);

    // A work table named like the stored one is refused before anything is dropped.
    TTblTRW misnamed(&Db());
    DeclareWorkTRW(misnamed, QStringLiteral("0001"));
    // Overrides only the table name, so that CreateWork would hit the stored table if it did not
    // check first.
    misnamed.DeclareName(stored.TableName());
    EXPECT_THROW(misnamed.CreateWork(), EDatabaseError);
    EXPECT_EQ(stored.CountRecords(QStringLiteral("KOJICODE = ?"), {QStringLiteral("K1")}), 1);
}

// ---- the side sets of a work

class SideSetTest : public zqtest::DbTest
{
protected:
    // Looks the fields up by name and appends one row of kind A. The table must be open; without
    // data the DATAHOZON field is not set.
    static void AddLink(TMyTbl &t, int no, const QString &data = {})
    {
        t.Append();
        t.SetString(t.IndexOfField(QStringLiteral("RECORDID")), QStringLiteral("A"));
        t.SetInteger(t.IndexOfField(QStringLiteral("RENKEINO")), no);
        if (!data.isEmpty())
            t.SetString(t.IndexOfField(QStringLiteral("DATAHOZON")), data);
        t.Post();
    }
    // Reads with a query of its own, so the result does not depend on the table's cursor or on
    // whether it is open.
    QString Numbers(TMyTbl &t)
    {
        QStringList n;
        for (const auto &row :
             Db().Run(QStringLiteral("SELECT RENKEINO FROM %1 ORDER BY 1").arg(t.TableName())).Rows)
            n << row.at(0).toString();
        return n.join(QLatin1Char(' '));
    }
    qint64 HighestId(TMyTbl &t)
    {
        return Db()
            .Run(QStringLiteral("SELECT max(ZQROWID) FROM %1").arg(t.TableName()))
            .Rows.at(0)
            .at(0)
            .toLongLong();
    }
};

// A side set is read only by the run that made it: on the embedded database another
// connection does not see it (it is in no page of the file); on the server it is kept as the
// work's own tables are.
TEST_P(SideSetTest, SideSetsAreTheConnectionsOwnOnTheEmbeddedDatabase)
{
    auto other = Connect();
    const struct
    {
        QString workNo;
        bool side;
    } cases[] = {
        {QStringLiteral("0001"), false},
        {QStringLiteral("0001") + kWorkRefSuffix, true},
        {QStringLiteral("0001") + kWorkImportSuffix, true},
        {kStagedWorkPrefix + QStringLiteral("89ABCDEF"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.workNo.toStdString());
        TTblKRW t(&Db());
        DeclareWorkKRW(t, c.workNo);
        t.CreateWork();
        t.Open();
        AddLink(t, 1);
        EXPECT_EQ(t.RecordCount(), 1);
        t.Close();
        EXPECT_GE(t.IndexInDatabase(), 0);
        TTblKRW seen(other.get());
        DeclareWorkKRW(seen, c.workNo);
        // The ordinary work table is visible to the second connection everywhere, a side set only
        // on the server.
        EXPECT_EQ(seen.IndexInDatabase() >= 0, OnServer() || !c.side);
        t.DeleteTable();
        EXPECT_LT(t.IndexInDatabase(), 0);
    }
}

// A side set that an earlier run kept in the file goes when the set is made anew.
TEST_P(SideSetTest, ASideSetMadeAnewReplacesOneKeptInTheFile)
{
    TTblKRW t(&Db());
    DeclareWorkKRW(t, QStringLiteral("0001") + kWorkRefSuffix);
    // On the embedded database the leftover is placed in the main schema, where a side set is no
    // longer created, so it has to be named explicitly.
    const QString kept =
        OnServer() ? t.TableName()
                   : QStringLiteral("main.") + t.TableName().section(QLatin1Char('.'), -1);
    Db().Run(QStringLiteral("CREATE TABLE %1 (LEFTOVER INTEGER)").arg(kept));
    t.CreateWork();
    // The query fails in both cases: on the server the table was remade without this column, on
    // the embedded database it is gone from the file.
    EXPECT_THROW(Db().Run(QStringLiteral("SELECT LEFTOVER FROM %1").arg(kept)), EDatabaseError);
    t.Open();
    AddLink(t, 1);
    EXPECT_EQ(t.RecordCount(), 1);
}

// Gathered rows come after the highest identity their table ever had, each table's numbers
// kept in its own schema.
TEST_P(SideSetTest, GatheredRowsOfAWorkAndItsSideSetNumberFromTheirOwnTables)
{
    TTblKRW work(&Db()), side(&Db());
    DeclareWorkKRW(work, QStringLiteral("0001"));
    DeclareWorkKRW(side, QStringLiteral("0001") + kWorkRefSuffix);
    work.CreateWork();
    side.CreateWork();
    work.Open();
    side.Open();
    // Five rows against nine make a mix-up visible: numbering the work from the side set's count
    // would give 10 instead of 6.
    for (int n = 1; n <= 5; ++n)
        AddLink(work, n);
    for (int n = 1; n <= 9; ++n)
        AddLink(side, n);
    Db().Run(QStringLiteral("DELETE FROM %1 WHERE RENKEINO > 3").arg(work.TableName()));
    work.GatherAppends = side.GatherAppends = true;
    {
        TMyTransaction tx(Db());
        AddLink(work, 10);
        AddLink(side, 10);
        tx.Commit();
    }
    EXPECT_EQ(HighestId(work), 6); // not 4: the deleted rows' numbers do not come back
    EXPECT_EQ(HighestId(side), 10);
    EXPECT_EQ(Numbers(work), QStringLiteral("1 2 3 10"));
}

// A side set replaced and filled in a transaction that is given up comes back as it was.
TEST_P(SideSetTest, ASideSetReplacedInATransactionGivenUpComesBackWhole)
{
    TTblKRW side(&Db());
    DeclareWorkKRW(side, QStringLiteral("0001") + kWorkRefSuffix);
    side.CreateWork();
    side.Open();
    const QString text = QStringLiteral("掘削土量の算式").repeated(200);
    for (int n = 1; n <= 3; ++n)
        AddLink(side, n, text);
    side.Close();
    {
        // Commit is deliberately absent: leaving the block gives the transaction up, and with it
        // the replaced table and the 300 new rows.
        TMyTransaction tx(Db());
        side.CreateWork();
        side.Open();
        side.GatherAppends = true;
        for (int n = 100; n < 400; ++n) // over the pages the old rows had
            AddLink(side, n, text);
        side.Close();
    }
    side.GatherAppends = false;
    EXPECT_EQ(Numbers(side), QStringLiteral("1 2 3"));
    side.Open();
    side.First();
    // Equal row numbers would not prove that the contents returned, so the first row's text of
    // 1400 characters is compared as well.
    EXPECT_EQ(side.GetString(side.IndexOfField(QStringLiteral("DATAHOZON"))), text);
}

// Tests written with TEST_P run only for suites that are instantiated. ControlTest needs its own
// line although it derives from SchemaTest, and so does any fixture added later.
ZQ_DB_TEST_SUITE(SchemaTest);
ZQ_DB_TEST_SUITE(ControlTest);
ZQ_DB_TEST_SUITE(SideSetTest);

} // namespace
