// The track-work estimate's forms: the collection over the sample design (items without a table
// left out and the others numbered without gaps, the cover's total), and the four writers on the
// print book (pages, page texts, remarks, the agent rows, the overhead statement's block).
#include "costcalc/printouts/EstimateForms.h"
#include "FormBookFixture.h"
#include "SampleWorkFixture.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"
#include "costcalc/printouts/EstimateFormWriters.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

using namespace zq;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

namespace {

// Adds the project name and foot text to the writer job of the base fixture. Each test fills an
// item list by hand, runs one writer on the selected book and reads back cells by column and row,
// both counted from 1.
class EstimateWritersTest : public zqtest::FormBookTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it points the job at the built-in options and selects the empty
        // book the writers fill.
        FormBookTest::SetUp();
        job.KojiName = u"軌道改良工事"_s;
        job.FootText = u"ホルテナ軌道株式会社"_s;
    }
};

} // namespace

TEST_F(EstimateWritersTest, ThirteenItemsTakeTwoPagesOfTwelve)
{
    TSekPaPrnList_UWK list;
    // Thirteen is one more than the twelve slots of a page, the smallest count that forces a
    // second page. Each name carries its index so the item on page two can be recognised.
    for (int i = 1; i <= 13; ++i) {
        TSekPaPrnItem_UWK &u = *list.AddItem();
        u.KoshuName = u"軌道工"_s;
        u.Name = u"まくらぎ交換%1"_s.arg(i);
        u.Tani = u"本"_s;
        u.Suryo = i;
        u.Tanka = 12000;
        u.Kingaku = 12000.0 * i;
        // The field width of 4 pads the number with blanks, so item 1 reads "第   1号単価表".
        u.TankaHyoText = u"第%1号単価表"_s.arg(i, 4);
    }
    WriteEstimateBreakdown(book, Entry(u"見積内訳書"_s), job, list);
    EXPECT_EQ(book.Pages().size(), 2u);
    // Title, project and headings; 12 slots of two rows; the foot.
    const int pageRows = 3 + 24 + 1;
    EXPECT_EQ(Text(1, 1), u"見積内訳書"_s);
    EXPECT_EQ(Text(2, 2), u"軌道改良工事"_s);
    EXPECT_EQ(Text(9, 2), u"2 - 1"_s);
    // Pages lie one below the other on a single sheet, so row r of the second page is pageRows +
    // r: with 28 rows a page, its "total - page" number stands in row 30.
    EXPECT_EQ(Text(9, pageRows + 2), u"2 - 2"_s);
    EXPECT_EQ(Text(1, 4), u"1"_s);
    EXPECT_EQ(Text(2, 4), u"軌道工"_s);
    EXPECT_EQ(Text(9, 4), u"第   1号単価表"_s);
    EXPECT_EQ(Text(8, 5), u"12000"_s);
    EXPECT_EQ(Line(6, 4, bsBottom), kThin);
    EXPECT_EQ(Text(1, pageRows), u"ホルテナ軌道株式会社"_s);
    // The 13th item opens the second page; its last of eleven empty slots ends with medium.
    EXPECT_EQ(Text(3, pageRows + 4), u"まくらぎ交換13"_s);
    // Item 13 takes rows 4 and 5 of its page, so the next slot starts at row 6 and must hold no
    // name.
    EXPECT_EQ(Text(3, pageRows + 6), QString());
    EXPECT_EQ(Line(9, pageRows + 27, bsBottom), kMedium);
    EXPECT_EQ(Line(1, pageRows + 26, bsLeft), kMedium);
}

TEST_F(EstimateWritersTest, TablesRepeatTheirHeadAndTheChoiceSkipsLaterOrders)
{
    TSekPaPrnList_TNK list;
    // Each tuple is number, order and row count. Nine rows overflow the eight that fit a page, and
    // the second table is there only to be skipped by the choice.
    for (const auto &[no, jisu, rows] :
         std::vector<std::tuple<int, int, int>>{{1, 1, 9}, {2, 2, 1}}) {
        TSekPaPrnItem_TNK &t = *list.AddItem();
        t.TankaNo = t.TankaHyoNo = no;
        t.Jisu = qint16(jisu);
        t.Name = u"まくらぎ交換"_s;
        t.Tani = u"本"_s;
        t.TaniSuryo = u"1"_s;
        t.Tanka = u"12000"_s;
        for (int r = 1; r <= rows; ++r) {
            TSekPaPrnItem_TNK_M &m = *t.Rows.AddItem();
            m.Code = u"R%1"_s.arg(r);
            m.Name = u"軌道工%1"_s.arg(r);
            m.Suryo = u"0.5"_s;
        }
    }
    TSekPaPrnItem_TNK_M &first = *list[0]->Rows[0];
    first.KanrihiKbn = u"1"_s;
    first.RefTankaHyoNo = 2;
    first.RomuHosei = u"夜間割増"_s;
    first.BugakariHosei = u"歩掛補正10%"_s;
    // The remark has three lines: the code with the 管理費区分, the referenced table's number with the
    // labour correction, then the 歩掛 correction. Parts sharing a line are separated by two blanks.
    EXPECT_EQ(EstimateRowRemark(first),
              u"R1  管理費区分 1\r\n第   2号単価表  夜間割増\r\n歩掛補正10%"_s);
    // Choice 1 keeps the tables with Jisu 1, so both expected pages belong to the first table; the
    // second would have added a third.
    job.TableChoice = 1;
    WriteEstimateTables(book, Entry(u"単価表"_s), job, list);
    EXPECT_EQ(book.Pages().size(), 2u);
    // Four head rows, eight slots of two rows and the foot make 21 rows, so the ninth row lands in
    // row 26, the first slot under the repeated head.
    const int pageRows = 4 + 16 + 1;
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(Text(1, page * pageRows + 1), u"１次単価表"_s);
        EXPECT_EQ(Text(7, page * pageRows + 1), u"1"_s);
        EXPECT_EQ(Text(8, page * pageRows + 1), u"号単価表"_s);
    }
    EXPECT_EQ(Text(1, 5), u"軌道工1"_s);
    EXPECT_EQ(Text(3, 6), u"0.5"_s);
    EXPECT_EQ(Text(1, pageRows + 5), u"軌道工9"_s);
    // The 2次 table is not written under "１次のみ".
    EXPECT_EQ(Text(1, 2 * pageRows + 1), QString());
}

TEST_F(EstimateWritersTest, TheCoverLeavesTheAgentOutWhenAsked)
{
    TSekPaPrnList_KGM list;
    TSekPaPrnItem_KGM &k = *list.AddItem();
    // The slashed date becomes "2024年4月5日", without the leading zeros of month and day.
    k.HakkouBi = EstimateDate(u"2024/04/05"_s);
    k.AteSyaName = u"ヴェスラ鉄道株式会社"_s;
    k.KaisyaName = u"ホルテナ軌道株式会社"_s;
    k.DairiName = u"支店長"_s;
    k.Kingaku = 1234567;
    k.KojiName = u"軌道改良工事"_s;
    WriteEstimateCover(book, Entry(u"見積書（鏡）"_s), job, list);
    EXPECT_EQ(Text(1, 4), u"御見積書"_s);
    EXPECT_EQ(Text(7, 6), u"2024年4月5日"_s);
    EXPECT_EQ(Text(2, 7), u"ヴェスラ鉄道株式会社"_s);
    EXPECT_EQ(Text(6, 14), u"上記代理人"_s);
    EXPECT_EQ(Text(6, 15), u"支店長"_s);
    EXPECT_EQ(Text(3, 21), u"軌道改良工事"_s);
    EXPECT_EQ(Line(2, 19, bsBottom), kThin);
    k.DairiNoPut = true;
    // A fresh book keeps the agent cells of the first cover from showing up in the checks of the
    // second. The list is reused, since k refers to the item inside it.
    NewBook();
    WriteEstimateCover(book, Entry(u"見積書（鏡）"_s), job, list);
    EXPECT_EQ(Text(6, 14), QString());
    EXPECT_EQ(Text(7, 15), QString());
    // Month 13 is no valid date and gives an empty text.
    EXPECT_EQ(EstimateDate(u"2024/13/01"_s), QString());
}

TEST_F(EstimateWritersTest, AnOverheadStatementFillsOnePagePerItem)
{
    TSekPaPrnList_SKH list;
    for (int i = 0; i < 2; ++i) {
        TSekPaPrnItem_SKH &s = *list.AddItem();
        s.KojiName = u"軌道改良工事"_s;
        s.KojiKoshu = u"まくらぎ交換"_s;
        // Every value encodes its item and position: the first item holds 101 to 119, the second
        // 201 to 219. A cell showing 106 is thus the first item's 6th value, and 118 its 18th.
        for (int v = 0; v < 19; ++v)
            s.Values[size_t(v)] = (i + 1) * 100 + v + 1;
    }
    WriteEstimateOverheads(book, Entry(u"諸経費計算書"_s), job,
                           {u"共通仮設費"_s, u"現場管理費"_s, u"一般管理費"_s}, list);
    EXPECT_EQ(book.Pages().size(), 2u);
    EXPECT_EQ(Text(1, 1), u"諸経費計算書"_s);
    EXPECT_EQ(Text(4, 2), u"軌道改良工事"_s);
    EXPECT_EQ(Text(4, 4), u"まくらぎ交換"_s);
    // The second block: 現場管理費 from row 11, its base the 6th value, its rate the 2nd.
    EXPECT_EQ(Text(1, 11), u"【現場管理費】"_s);
    EXPECT_EQ(Text(3, 12), u"純工事費"_s);
    EXPECT_EQ(Text(5, 12), u"106"_s);
    EXPECT_EQ(Text(5, 14), u"102"_s);
    EXPECT_EQ(Text(9, 15), u"118"_s);
    EXPECT_EQ(Line(1, 5, bsBottom), kMedium);
    EXPECT_EQ(Line(5, 35, bsBottom), kMedium);
    // A statement page is 37 rows high, so this is row 12 of the second page, the same base cell
    // as above but with the second item's 6th value.
    EXPECT_EQ(Text(5, 37 + 12), u"206"_s);
}

namespace {

class EstimateSampleTest : public SampleWorkTest
{
};

} // namespace

TEST_P(EstimateSampleTest, OnlyItemsWithTablesStayAndAreNumberedWithoutGaps)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login());
    TVstNodes nodes;
    TVstDisp disp(nodes, db);
    // Opening the design goes through disp, which works on nodes; the frame walks those same
    // nodes, so this has to come before the collection.
    ASSERT_TRUE(db.OpenDesignTree(disp, false));
    TEstimateFormsPrint frame(db);
    frame.Tree = &nodes;
    frame.Job.Options = &GlobalSettings;
    frame.Job.KojiName = u"見本"_s;
    frame.Estimate = ReadEstimateData(db);
    TQuietProgress progress;
    // Four kinds have items: the breakdown, the cover, the tables and the overhead statements,
    // whose lists are checked below.
    EXPECT_EQ(frame.CollectItems(progress), 4);
    QStringList items;
    Extended total = 0;
    for (int i = 0; i < frame.UWK->Count(); ++i) {
        const TSekPaPrnItem_UWK &u = *frame.UWK->GetItem(i);
        items << u.Name + u' ' + u.TankaHyoText;
        total += u.Kingaku;
    }
    // Of the sample's 細別 only these two have a 代価表. They are numbered 1 and 2 although items
    // without a table stand between them in the tree.
    EXPECT_EQ(items, (QStringList{u"掘削(軟岩) 第   1号単価表"_s, u"種子散布 第   2号単価表"_s}));
    ASSERT_EQ(frame.KGM->Count(), 1);
    // The cover's amount must equal the sum of the breakdown amounts that remain after the items
    // without tables are dropped.
    EXPECT_EQ(double(frame.KGM->GetItem(0)->Kingaku), double(total));
    EXPECT_EQ(frame.KGM->GetItem(0)->KojiName, u"見本"_s);
    EXPECT_EQ(frame.TNK->Count(), 2);
    ASSERT_EQ(frame.SKH->Count(), 2);
    EXPECT_EQ(frame.SKH->GetItem(0)->KojiKoshu, u"掘削(軟岩)"_s);
    // The name comes from two levels above the item: 掘削(軟岩) lies under 掘削工, which lies under 道路土工.
    EXPECT_EQ(frame.SKH->GetItem(0)->ZaisanName, u"道路土工"_s);
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, EstimateSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
