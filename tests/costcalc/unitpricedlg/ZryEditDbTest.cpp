// The material row editor's masters on a real work, on both back ends: the project's values
// read at set-up, the master row valid at the design's date, and new special codes that are
// given once only when reserved.
#include "ControllerFixture.h"
#include "FakeZryMasters.h"

#include "costcalc/unitprice/ZryEdit.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::unitprice;

namespace {

class ZryEditDb : public zqtest::WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        AddMasterAttributeRow(db, QStringLiteral("1"));
    }
    TDbZQ db;
};

TEST_P(ZryEditDb, TheProjectsValuesAndTheMasterRowOfItsDateAreRead)
{
    SetRevisionCount(db.WorkId(), 2);
    TZryEditContext context;
    ReadZryEditProject(db, context);
    EXPECT_EQ(context.SystemKubn, 1);
    EXPECT_EQ(context.JichitaiCode, QStringLiteral("00000"));
    EXPECT_EQ(context.KojiUpCount, 2);
    EXPECT_EQ(context.MasterDate.size(), 8);

    // Two rows of Z1001 for the municipality: the one valid at the master date is found.
    zqtest::AddMaterialRow(Db(), "00000", "19000101", "20991231", "生コン");
    zqtest::AddMaterialRow(Db(), "00000", "21000101", "99991231", "後");
    TLsObj sheet;
    TZryEditDbMasters masters(db, sheet, context.SystemKubn, context.JichitaiCode,
                              context.MasterDate);
    const auto row = masters.FindMaterial(QStringLiteral("Z1001"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Name, QStringLiteral("生コン"));
    EXPECT_FALSE(masters.FindMaterial(QStringLiteral("Z9999")));
}

TEST_P(ZryEditDb, ANewSpecialCodeIsGivenOnceWhenReserved)
{
    TLsObj sheet;
    TZryEditDbMasters masters(db, sheet, 1, QStringLiteral("00000"), QStringLiteral("20240401"));
    const QString offered = masters.NewZairCode(false);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(masters.NewZairCode(false), offered); // only offered: still free
    EXPECT_EQ(masters.NewZairCode(true), offered);
    EXPECT_NE(masters.NewZairCode(false), offered);
}

ZQ_DB_TEST_SUITE(ZryEditDb);

} // namespace
