// A 代価表 opened without a window in a work: a material added through its services is stored
// with its price and found again by the next opening; the header total follows.
#include "costcalc/unitprice/CalPWork.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "MasterRowPut.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "formula/CalcOrder.h"
#include "foundation/SheetKinds.h"

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

class CalPWorkTest : public SheetWorkTest
{
protected:
    // The material Z100 鉄筋 (t) added through the services; nullptr when refused.
    static TSbtItem *AddRebar(TCalPWork &work)
    {
        TZryObj zry;
        zry.Code = u"Z100"_s;
        zry.Name = u"鉄筋"_s;
        zry.Tani = u"t"_s;
        if (!work.Services.AddMaterialItem(-1, zry))
            return nullptr;
        return TCalPSheet::ItemOf(work.Model.LvlItem.GetFirst());
    }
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
        TSbtItem *rebar = AddRebar(work);
        ASSERT_NE(rebar, nullptr);
        TSbtItem &added = *rebar;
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
    SetProject(1, u"99999"_s);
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

// The node reload of a hidden 代価表 runs the productivity module: the composite's standard
// (one question answered, one component) becomes its lower row, named from the names master.
TEST_P(CalPWorkTest, NodeReloadRebuildsTheLowerRowsFromTheStandard)
{
    SetProject(101, u"27000"_s);
    TTblMBA(&db).CreateTable();
    TTblMBJ(&db).CreateTable();
    TTblMBK(&db).CreateTable();
    TTblMBT(&db).CreateTable();
    TTblMBH(&db).CreateTable();
    TTblMME(&db).CreateTable();
    TTblMRT(&db).CreateTable(); // labour prices: none
    ClearMasterCaches();
    const auto open = [](TMyTbl &&t, std::initializer_list<std::pair<const char *, QVariant>> f) {
        t.Open();
        PutMasterRow(t, f);
        t.Close();
    };
    open(TTblMBA(&db), {{"BUGAKARICODE", u"B002"_s},
                        {"STARTYMD", u"20240401"_s},
                        {"QUITYMD", u"99991231"_s},
                        {"BUGAKARITANI", u"式"_s},
                        {"TANIATARINUM", 1.0},
                        {"MSPWRKID", u"0001"_s}});
    open(TTblMBJ(&db), {{"BUGAKARICODE", u"B002"_s},
                        {"STARTYMD", u"20240401"_s},
                        {"SEQUENCENO", 1},
                        {"QUESTIONNO", 1},
                        {"QUESTIONNAME", u"施工"_s},
                        {"QUESTIONKIND", u"1"_s},
                        {"INPUTMETHOD", u"1"_s},
                        {"ANSWERNO", 1},
                        {"ANSWERNAME", u"標準"_s},
                        {"TANI", u"無"_s}});
    open(TTblMBK(&db), {{"BUGAKARICODE", u"B002"_s},
                        {"STARTYMD", u"20240401"_s},
                        {"SEQUENCENO", 2},
                        {"CODE", u"R001"_s},
                        {"NAME", u"作業員"_s},
                        {"SURYO", u"3"_s}});
    open(TTblMME(&db), {{"CCD", u"R001"_s},
                        {"CSYMD", u"20240401"_s},
                        {"CEYMD", u"99991231"_s},
                        {"CYKBN", u"1"_s},
                        {"CKBN", u"1"_s},
                        {"VNAME", u"普通作業員"_s},
                        {"VTANI", u"人"_s},
                        {"CYOBI2", u"1"_s}});
    open(TTblMME(&db), {{"CCD", u"B002"_s},
                        {"CSYMD", u"20240401"_s},
                        {"CEYMD", u"99991231"_s},
                        {"CYKBN", u"1"_s},
                        {"CKBN", u"1"_s},
                        {"VNAME", u"床掘り"_s},
                        {"VTANI", u"式"_s},
                        {"CYOBI2", u"5"_s}});
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    TCalPWork work(db, sheet);
    ASSERT_TRUE(work.Open());
    TVstNode *node = work.Model.InsertItem(nullptr, false, false);
    TSbtItem &item = *TCalPSheet::ItemOf(node);
    item.Sub.Code = u"B002"_s;
    item.Sub.ZairDist = kZairComposite;
    item.Body.LoadFromString(
        u"<ROOT><blst_data><st_jmd5>x</st_jmd5><blst_jyoken><st_j>1</st_j><st_a>1</st_a>"
        "</blst_jyoken></blst_data></ROOT>"_s);
    work.Model.NameRefresh = true; // and its class comes from the names master again
    work.Services.LoadNodeRows(node);
    EXPECT_EQ(item.Sub.kanrihikbn, u"5"_s);
    ASSERT_EQ(node->ChildCount(), 1);
    const TSbtItem &worker = *TCalPSheet::ItemOf(node->Child(0));
    EXPECT_EQ(worker.Sub.Code, u"R001"_s);
    EXPECT_EQ(worker.Sub.Name, u"普通作業員"_s);
    EXPECT_EQ(worker.Sub.kanrihikbn, u"1"_s);
    EXPECT_EQ(worker.Sub.mstymd, item.Sub.mstymd) << "the children take the composite's date";
    work.Save();
    TCalPWork again(db, sheet);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Model.LvlItem.GetTotalCount(), 2);
    ClearMasterCaches();
}

// The hidden sheet takes the Excel links a recalculation run hands it: a formula row that uses
// one is calculated, and without them its name is not defined.
TEST_P(CalPWorkTest, FormulaRowsUseTheVariablesTheRunHandsOver)
{
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    {
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        TSbtItem *rebar = AddRebar(work);
        ASSERT_NE(rebar, nullptr);
        TSbtItem &added = *rebar;
        added.Rows.AddRow(calcsheets::rkFormula)->Lines = QStringList{u"XV*2"_s};
        added.RowsRead = true;
        work.Save();
    }
    // The run's Excel links as a workbook's stored block gives them.
    TXMLTag book;
    book.AddString(book.ForceNode(book.ForceRoot(), {u"%blexfl"_s}), u"XV,2.5"_s, u"%xlvar"_s);
    TRPItems links;
    GatherExcelVarsFromBlock(links, book);
    links.Sort();
    for (const bool handed : {false, true}) {
        SCOPED_TRACE(handed);
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open(nullptr, nullptr, handed ? &links : nullptr));
        work.Save();
        const TSbtItem &item = *TCalPSheet::ItemOf(work.Model.LvlItem.GetFirst());
        // Unhanded, the name is not defined (-5).
        EXPECT_EQ(item.Err.RowError, handed ? 0 : -5);
    }
}

ZQ_DB_TEST_SUITE(CalPWorkTest);

} // namespace zqtest
