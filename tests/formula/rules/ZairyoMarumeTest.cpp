/*
 * Checks that a material's rounding rule is looked up by date and returned in two records, one for
 * the rounding and one for the unit conversion. A miss has to leave both at neutral values.
 */
#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "formula/rules/ZairyoMarume.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

class ZairyoMarumeTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_GT(LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
    }
};

TEST_P(ZairyoMarumeTest, MaterialRulesAreReadForTheSheetKind)
{
    TLsObj unitSheet;
    unitSheet.LsTyp = 0x491000;
    struct Case
    {
        const char *date;
        bool found;
        uint8_t kind;
        int32_t digits;
        int32_t factor;
    };
    // The same code has different rules on the first two dates. For 20200101 there is none, so
    // kind 1, 3 digits and factor 1 remain.
    const Case cases[] = {
        {"20240601", true, 2, 2, 2},
        {"20250401", true, 3, 1, 1},
        {"20200101", false, 1, 3, 1},
    };
    TTblZAM table(&Db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        // Both records are new in each pass, so a miss cannot show values from the case before.
        TLsCnvMarume cnv;
        TMarume marume;
        ClearMarume(marume);
        EXPECT_EQ(GetZairyoMarume(table, unitSheet, 1, QStringLiteral("99999"),
                                  QStringLiteral("Z1001"), QString::fromLatin1(c.date), cnv,
                                  marume),
                  c.found);
        EXPECT_EQ(marume.G.Kind, c.kind);
        EXPECT_EQ(marume.G.Digits, c.digits);
        EXPECT_EQ(cnv.Factor, c.factor);
        EXPECT_EQ(cnv.Unit, c.found && c.factor == 2 ? QStringLiteral("t") : QString());
    }
}

ZQ_DB_TEST_SUITE(ZairyoMarumeTest);

} // namespace
