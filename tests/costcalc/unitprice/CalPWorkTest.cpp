// A 代価表 opened without a window in a work: a material added through its services is stored
// with its price and found again by the next opening; the header total follows.
#include "costcalc/unitprice/CalPWork.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "database/MasterCaches.h"
#include "database/SampleMasters.h"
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

// The recalculation with Shift and Ctrl held takes names and units from the names master again
// (the sample's R001 is 普通作業員, 人); a special item keeps its own.
TEST_P(CalPWorkTest, NameRefreshTakesTheNamesMaster)
{
    ASSERT_GT(LoadSampleMasters(db, QStringLiteral(ZQ_SOURCE_DIR "/data/masters")), 0);
    ClearMasterCaches();
    {
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atwSystemKubn, 1);
        atw->SetString(atwJichitaiCode, u"99999"_s);
        atw->Post();
    }
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    {
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        for (const char *code : {"R001", "V1"}) {
            TZryObj zry;
            zry.Code = QString::fromLatin1(code);
            zry.Name = u"旧名"_s;
            zry.Tani = u"x"_s;
            ASSERT_TRUE(work.Services.AddMaterialItem(-1, zry));
        }
    }
    TCalPWork again(db, sheet);
    again.Model.NameRefresh = true;
    ASSERT_TRUE(again.Open());
    QStringList names;
    for (TVstNode *n : again.Model.AllNodes())
        names << TCalPSheet::ItemOf(n)->Sub.Name + u":"_s + TCalPSheet::ItemOf(n)->Sub.Tani;
    EXPECT_EQ(names, (QStringList{u"普通作業員:人"_s, u"旧名:x"_s}));
    ClearMasterCaches();
}

ZQ_DB_TEST_SUITE(CalPWorkTest);

} // namespace zqtest
