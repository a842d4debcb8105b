// The CSV hand-over on both back ends: a design of every kind of item written byte for byte as
// the golden file says, the item codes, quantities and era texts, and texts the file cannot
// carry refused before anything is written.
#include "../database/ControllerFixture.h"

#include "database/DesignTables.h"
#include "formula/Marume.h"
#include "foundation/Cp932.h"
#include "foundation/ZQResource.h"
#include "handover/csv/C18Export.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// An unreadable file yields a marker text, so it can't pass for an empty one in a comparison.
QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(C18Codes, ItemCodesQuantitiesAndEras)
{
    struct Code
    {
        int level;
        const char *code, *written;
    };
    // The prefix depends on level and code: J001 is unchanged at level 0 and gains Y at level 1,
    // while OP12 at level 3 gains Y39 and Y2912 at level 4 gains Y49. Z100 stays bare at level 3
    // and takes a plain Y at level 4; lower-case z100 at level 3 is also left alone.
    for (const Code &c :
         {Code{0, "J001", "J001"}, Code{1, "J001", "YJ001"}, Code{0, "j9", "j9"},
          Code{3, "OP12", "Y39OP12"}, Code{4, "Y2912", "Y49Y2912"}, Code{3, "Z100", "Z100"},
          Code{3, "z100", "z100"}, Code{4, "Z100", "YZ100"}, Code{2, "C0101", "YC0101"}})
        EXPECT_EQ(HandoverItemCode(c.level, U(c.code)), U(c.written)) << c.code;

    TTrCnvMarume rule;
    // The untouched rule rounds to three decimals.
    EXPECT_EQ(double(HandoverQuantity(rule, 12.3456L)), 12.346);
    EXPECT_EQ(double(HandoverQuantity(rule, 0)), 0.0);
    // Above 100 the second case cuts to whole numbers.
    rule.Lower[1] = QStringLiteral("100");
    rule.CaseKind[1] = 2;
    rule.CaseDigits[1] = 0;
    EXPECT_EQ(double(HandoverQuantity(rule, 123.9L)), 123.0);
    // The case is chosen by the value before rounding: 99.9996 is below 100, so it is rounded to
    // three decimals and gives 100, where the second case would have cut it to 99.
    EXPECT_EQ(double(HandoverQuantity(rule, 99.9996L)), 100.0);

    if (!ZQResource())
        CreateSharedObjects(false);
    ZQResource()->LoadFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res"));
    // The whole first calendar year of an era counts as its year 1.
    EXPECT_EQ(EraYearText(U("20190101")), U("01"));
    // Year 1 of the era followed by month and day: 01 + 0815.
    EXPECT_EQ(EraDateText(U("20190815")), U("010815"));
    EXPECT_EQ(EraDateText(U("20181231")), U("301231"));
    // A date before the known eras gets year 00 and keeps its month and day.
    EXPECT_EQ(EraYearText(U("18000101")), U("00"));
    EXPECT_EQ(EraDateText(U("18000101")), U("000101"));
    // Text that is not a plain eight-digit date gives an empty result rather than 00.
    EXPECT_EQ(EraYearText(U("2019-01")), QString());
}

class C18ExportTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        // A fatal failure inside a helper leaves just that helper; the wrapper makes it end SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(Start(db, U("T")));
        work = db.WorkId();
        AddAttributeRow(work, U("K-2019-7"));
        auto a = WorkTable<TTblATW>(work);
        a->First();
        a->ReadRecord();
        a->Edit();
        a->SetString(a->IndexOfField(U("KOJIBUGAKYMD")), U("20190815"));
        a->Post();
        if (!ZQResource())
            CreateSharedObjects(false);
        ZQResource()->LoadFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res"));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The member db is destroyed after TearDown, so the design is closed by hand before the
        // base fixture finishes.
        db.Close();
        WorkTest::TearDown();
    }
    // Appends one row to the design tree. The caller keeps numbers, levels and parents consistent;
    // the defaults describe a picked, undeleted item without quantity or unit.
    void Item(qint32 no, qint16 level, qint32 parent, qint32 order, const char *code,
              const char *name, qint16 picked = 1, Extended quantity = 0, const char *unit = "",
              const char *kika = "", qint16 costClass = 0, qint32 deleted = 0)
    {
        auto t = WorkTable<TTblTRW>(work);
        t->Append();
        t->SetInteger(trwTREENO, no);
        t->SetSmallint(trwTREELEVEL, level);
        t->SetInteger(trwPARENTNO, parent);
        t->SetInteger(trwTREEORDER, order);
        t->SetInteger(trwRENKEICODE, 0);
        t->SetInteger(trwDELCOUNT, deleted);
        t->SetSmallint(trwSENTAKUSIGN, picked);
        t->SetSmallint(trwHONFUTAIKUBN, costClass);
        t->SetString(trwMSYOCODE, U(code));
        t->SetString(trwMSYONAME, U(name));
        t->SetString(trwMSYOTANI, U(unit));
        t->SetString(trwMSYOKIKA, U(kika));
        t->SetFloat(trwKONKPLANNUM, quantity);
        t->SetString(trwFLAG, QString(32, u'0'));
        t->Post();
    }
    // Two top items: 1 > 2 > 3 holds 4 and 5, and 5 holds 6 and 7; 8 is not picked and its child 9
    // is marked deleted. The texts include a comma and full-width characters, which the golden
    // file pins down.
    void BuildDesign()
    {
        Item(1, 0, 0, 0, "J001", "本線工事", 1, 0, "式", "", 11);
        Item(2, 1, 1, 0, "J001", "道路土工");
        Item(3, 2, 2, 0, "C0101", "掘削工", 2);
        Item(4, 3, 3, 0, "OP12", "機械,運搬", 1, 5.25L, "m3");
        Item(5, 3, 3, 1, "Z100", "ａｂ　ｃ", 1, 0, "", "全角のみ");
        // Ordered by number: 9999 before 10000.
        Item(7, 4, 5, 10000, "Z100", "床掘", 1, 0, "m2");
        // Stored after item 7 although it sorts before it, so neither insertion order nor
        // comparing the orders as text gives the expected rows.
        Item(6, 4, 5, 9999, "Y2912", "掘削 土砂", 1, 12.3456L, "m3");
        Item(8, 0, 0, 1, "A02", "附帯", 0, 0, "", "", 4);
        Item(9, 1, 8, 0, "B01", "削除済み", 1, 0, "", "", 0, 1);
    }

    TDbZQ db;
    QString work;
    QTemporaryDir folder;
};

TEST_P(C18ExportTest, TheDesignIsWrittenAsTheGoldenFile)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    const QString file = folder.filePath(U("連携.csv"));
    TSekRenC18 job(db);
    // The first value is padded with a half-width space in front and a full-width one behind, so
    // the golden file also fixes how padding is handled.
    job.WriteCSVFile(file, U(" 123　"), U("u1"));
    const QByteArray golden = ReadAll(QStringLiteral(ZQ_HANDOVER_DATA "/c18-export.csv"));
    // Compared as decoded text first, which makes a mismatch readable; the byte comparison below
    // is the stricter check.
    EXPECT_EQ(Cp932Decode(ReadAll(file)), Cp932Decode(golden));
    EXPECT_EQ(ReadAll(file), golden);
}

TEST_P(C18ExportTest, ATextTheFileCannotCarryStopsBeforeAnythingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(BuildDesign());
    // The first character of this name has no CP932 code. The rest of the design can be written,
    // so a check made row by row while writing would leave a partial file behind.
    Item(10, 1, 1, 1, "B02", "𠮷野工区");
    const QString file = folder.filePath(U("none.csv"));
    try {
        TSekRenC18(db).WriteCSVFile(file, U("1"), U("2"));
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        // The message has to quote the offending text so that the user can find the item.
        EXPECT_TRUE(e.Message().contains(U("𠮷野工区"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
}

// TEST_P bodies run once the suite is instantiated, here for the database back ends.
ZQ_DB_TEST_SUITE(C18ExportTest);

} // namespace
