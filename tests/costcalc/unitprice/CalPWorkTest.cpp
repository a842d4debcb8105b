// A 代価表 opened without a window in a work: a material added through its services is stored
// with its price and found again by the next opening; the header total follows.
#include "costcalc/unitprice/CalPWork.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "foundation/SheetKinds.h"

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

class CalPWorkTest : public SheetWorkTest
{
};

} // namespace

TEST_P(CalPWorkTest, MaterialAddedToAHiddenSheetIsThereNextTime)
{
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    {
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        EXPECT_EQ(work.Model.LvlItem.GetTotalCount(), 0);
        TZryObj zry;
        zry.Code = u"Z100"_s;
        zry.Name = u"鉄筋"_s;
        zry.Tani = u"t"_s;
        ASSERT_TRUE(work.Services.AddMaterialItem(-1, zry));
        TSbtItem &added = *TCalPSheet::ItemOf(work.Model.LvlItem.GetFirst());
        added.Answer = u"2"_s;
        added.Tanka[0].InpTnk = u"1500"_s;
        work.Save();
    }
    TCalPWork again(db, sheet);
    ASSERT_TRUE(again.Open());
    ASSERT_EQ(again.Model.LvlItem.GetTotalCount(), 1);
    const TSbtItem &item = *TCalPSheet::ItemOf(again.Model.LvlItem.GetFirst());
    EXPECT_EQ(item.Sub.Code, u"Z100"_s);
    EXPECT_EQ(item.Tanka[0].InpTnk, u"1500"_s);
    EXPECT_EQ(item.Sryo.trimmed().left(1), u"2"_s);
    EXPECT_EQ(double(item.Tanka[0][calcsheets::dvDspKin]), 3000.0);
    EXPECT_EQ(double(again.Model.Root->Tanka[0][calcsheets::dvCldSumKin]), 3000.0);
}

ZQ_DB_TEST_SUITE(CalPWorkTest);

} // namespace zqtest
