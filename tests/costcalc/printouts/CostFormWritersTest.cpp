// The cost form writers on the print book (cells, lines, pages) and on an .xlsx book read back:
// paging with empty framed slots, the unit-price tables' heads and remarks, the choices that
// filter the registered prices and the rough-cost rows, and the 1000-page split.
#include "costcalc/printouts/CostFormWriters.h"
#include "FormBookFixture.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "output/workbook/XlsxBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/Sheet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

namespace {

// The base fixture supplies the print book, the job and the helpers that read cells and lines. The
// .xlsx tests write into a temporary directory that is removed together with the fixture.
class CostFormWritersTest : public FormBookTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the project name set here is the one the writers receive.
        FormBookTest::SetUp();
        job.KojiName = u"市道改良工事"_s;
    }
    QTemporaryDir dir;
};

// Code, name and price derive from the running number: 21 gives Z021, 材料21 and a price of 121. A
// cell read back therefore identifies its row.
void AddPrice(TSekPaPrnOptList_TRK &list, int i, bool used = true, bool special = false)
{
    TSekPaPrnOptItem_TRK &p = *list.AddItem();
    p.Code = u"Z%1"_s.arg(i, 3, 10, QChar(u'0'));
    p.Name = u"材料%1"_s.arg(i);
    p.Tani = u"kg"_s;
    p.Tanka = 100 + i;
    p.TorokuYM = u"2024年04月"_s;
    p.Used = used;
    p.Special = special;
}

} // namespace

TEST_F(CostFormWritersTest, RegisteredPricesFillWholePagesOfFramedRows)
{
    struct Case
    {
        bool remark;
        int count;
        int pages;
        int perPage;
    };
    // The cases cover an empty list, which still takes one page, and a list one row longer than a
    // page in both layouts: 21 rows at 20 to the page, and 16 at 15 once the remark column is on.
    for (const Case &c : {Case{false, 0, 1, 20}, Case{false, 21, 2, 20}, Case{true, 16, 2, 15}}) {
        SCOPED_TRACE(c.count);
        GlobalSettings.GCSTTRKTekiyo = c.remark;
        // A fresh book for each case keeps the page count and the row numbers starting from the
        // beginning.
        NewBook();
        TSekPaPrnOptList_TRK list;
        for (int i = 1; i <= c.count; ++i)
            AddPrice(list, i);
        WriteRegisteredPriceSheet(book, Entry(u"登録単価"_s), job, list);
        EXPECT_EQ(Pages(), c.pages);
        // A page: title, project, headings, the rows and the foot.
        const int pageRows = 3 + c.perPage + 1;
        EXPECT_EQ(Text(1, 1), u"登録単価"_s);
        EXPECT_EQ(Text(1, 2), u"市道改良工事"_s);
        // The page counter stands in the last column, which is 8 with the remark column and 7
        // without it.
        EXPECT_EQ(Text(c.remark ? 8 : 7, 2), u"1 / %1"_s.arg(c.pages));
        EXPECT_EQ(Text(3, 3), u"名　称"_s);
        EXPECT_EQ(Text(8, 3), c.remark ? u"摘　要"_s : QString());
        // With 20 rows to the page this is row 23, the last framed row, whose lower edge closes
        // the frame; the line below the first price row is only a thin divider.
        EXPECT_EQ(Line(1, 3 + c.perPage, bsBottom), kMedium);
        EXPECT_EQ(Line(1, 4, bsBottom), kThin);
        // The last page's empty rows are framed too.
        EXPECT_EQ(Line(1, pageRows * c.pages - 1, bsLeft), kMedium);
        EXPECT_EQ(Text(1, pageRows * c.pages - 1), QString());
        if (c.count > c.perPage) {
            // The first price row of the second page: 24 rows of page one, three heading rows and
            // one more make 28. The running number goes on across the page, so 21, Z021 and 121
            // are expected here.
            const int row = pageRows + 3 + 1;
            EXPECT_EQ(Text(1, row), QString::number(c.perPage + 1));
            EXPECT_EQ(Text(2, row), u"Z%1"_s.arg(c.perPage + 1, 3, 10, QChar(u'0')));
            EXPECT_EQ(Text(6, row), QString::number(100 + c.perPage + 1));
            EXPECT_EQ(Text(1, row + 1), QString());
        }
    }
}

TEST_F(CostFormWritersTest, TheChoicesFilterTheRegisteredPrices)
{
    // One price in use, one not in use and one special price that is in use, so each of the two
    // choices can be seen to act by itself.
    TSekPaPrnOptList_TRK list;
    AddPrice(list, 1, true);
    AddPrice(list, 2, false);
    AddPrice(list, 3, true, true);
    struct Case
    {
        int choice;
        bool special;
        std::vector<int> printed;
    };
    // Choice 0 keeps unused prices and choice 1 drops them. Special prices are added only when the
    // job asks for them, whatever the first choice is.
    const Case cases[] = {
        {0, false, {1, 2}}, {1, false, {1}}, {0, true, {1, 2, 3}}, {1, true, {1, 3}}};
    for (const Case &c : cases) {
        job.PriceChoice = c.choice;
        job.SpecialPrices = c.special;
        std::vector<int> printed;
        // The codes are reduced to their numbers, Z003 to 3, and the comparison also fixes the
        // order of the list.
        for (const TSekPaPrnOptItem_TRK *p : PrintedPrices(list, job))
            printed.push_back(p->Code.mid(1).toInt());
        EXPECT_EQ(printed, c.printed) << c.choice << c.special;
    }
}

namespace {

// The rows differ in code and name only; quantity, price and amount are the same texts in each.
// The reference returned lets a test add previous values to the table just appended.
TSekPaPrnOptItem_TNK &AddTable(TSekPaPrnOptList_TNK &list, int no, qint16 jisu, int rows)
{
    TSekPaPrnOptItem_TNK &t = *list.AddItem();
    t.TankaNo = no;
    t.TankaHyoNo = no;
    t.Jisu = jisu;
    t.Name = u"型枠工"_s;
    t.Kikaku = u"合板"_s;
    t.Tani = u"m2"_s;
    t.TaniSuryo = u"10"_s;
    t.Tanka = u"5000"_s;
    for (int i = 1; i <= rows; ++i) {
        TSekPaPrnOptItem_TNK_M &m = *t.Rows.AddItem();
        m.Code = u"R%1"_s.arg(i);
        m.Name = u"普通作業員%1"_s.arg(i);
        m.Tani = u"人"_s;
        m.Suryo = u"1.5"_s;
        m.Tanka = u"20000"_s;
        m.Kingaku = u"30000"_s;
    }
    return t;
}

} // namespace

TEST_F(CostFormWritersTest, ATableOfNineRowsTakesTwoPagesWithItsHeadOnEach)
{
    TSekPaPrnOptList_TNK list;
    // Nine rows are one more than the eight that fit on a page, so the second page holds a single
    // row.
    TSekPaPrnOptItem_TNK &t = AddTable(list, 3, 1, 9);
    t.Changed = true;
    t.ZenkaiTanka = u"4800"_s;
    t.ZenkaiTaniSuryo = u"10"_s; // equal as text: not repeated above
    TSekPaPrnOptItem_TNK_M &first = *t.Rows.GetItem(0);
    // The row is marked as changed with one previous value that differs and one that does not, to
    // show that the comparison is made value by value.
    first.Changed = true;
    first.ZenkaiSuryo = u"1.25"_s;
    first.ZenkaiTanka = u"20000"_s;
    job.KojiUpCount = 1;
    WritePriceTableSheets(book, Entry(u"単価表"_s), job, list);
    EXPECT_EQ(Pages(), 2);
    // Title, number, two name rows, headings; 8 rows of two; the foot.
    const int pageRows = 5 + 16 + 1;
    for (int page = 0; page < 2; ++page) {
        // The second page starts 22 rows down, and the head is expected there again in full.
        const int top = page * pageRows;
        EXPECT_EQ(Text(1, top + 1), u"１次単価表"_s);
        EXPECT_EQ(Text(1, top + 2), u"単-3号"_s);
        EXPECT_EQ(Text(8, top + 2), u"%1 / 2"_s.arg(page + 1));
        EXPECT_EQ(Text(1, top + 3), u"型枠工 / 合板"_s);
        // The previous price stands in the upper name row and the current one directly below it,
        // in the same column.
        EXPECT_EQ(Text(5, top + 3), u"4800"_s);
        EXPECT_EQ(Text(7, top + 3), QString());
        EXPECT_EQ(Text(5, top + 4), u"5000"_s);
        EXPECT_EQ(Text(3, top + 5), u"数　量"_s);
        EXPECT_EQ(Line(1, top + 5 + 16, bsBottom), kMedium);
    }
    // Row 1 with its previous quantity; the previous price equals the current one.
    EXPECT_EQ(Text(1, 6), u"普通作業員1"_s);
    // An item takes two rows: the previous quantity 1.25 goes in the upper one, the current 1.5 in
    // the lower one.
    EXPECT_EQ(Text(3, 6), u"1.25"_s);
    EXPECT_EQ(Text(4, 6), QString());
    EXPECT_EQ(Text(3, 7), u"1.5"_s);
    EXPECT_EQ(Text(5, 7), u"30000"_s);
    EXPECT_EQ(Text(6, 6), u"R1"_s);
    EXPECT_EQ(Line(3, 6, bsBottom), kThin);
    // Row 9 opens the second page; its other seven slots stay empty.
    EXPECT_EQ(Text(1, pageRows + 6), u"普通作業員9"_s);
    EXPECT_EQ(Text(1, pageRows + 8), QString());
    EXPECT_EQ(Line(8, pageRows + 8, bsRight), kMedium);
}

TEST_F(CostFormWritersTest, PageNumbersFollowTheOption)
{
    // Turning the option off removes only the page counter; the table's own number stays in the
    // same row.
    GlobalSettings.GCSTPageNo = false;
    TSekPaPrnOptList_TNK list;
    AddTable(list, 1, 1, 1);
    WritePriceTableSheets(book, Entry(u"単価表"_s), job, list);
    EXPECT_EQ(Text(1, 2), u"単-1号"_s);
    EXPECT_EQ(Text(8, 2), QString());
}

TEST_F(CostFormWritersTest, RowRemarksCarryCodeKindClassesAndReferences)
{
    GlobalSettings.GCSTTNKKind = true;
    struct Case
    {
        QString code, kanri, shikyu, romu;
        int ref;
        QString tekiyo, remark;
    };
    // The first letter of the code picks the kind: K for machine operation, R for labour, Z for
    // material. An empty code gives no kind and no blank line. In the last case a full-width
    // character counts as two bytes, so the first line breaks after 39 bytes because the next
    // character would make 41. The remark's own line breaks are kept.
    const Case cases[] = {
        {u"K100"_s, {}, {}, {}, 0, {}, u"K100 機械運転単価"_s},
        {u"R001"_s,
         u"1"_s,
         {},
         u"労務割増10%"_s,
         3,
         {},
         u"R001 労務単価 管理費区分1\r\n単-3号  労務割増10%"_s},
        {u"Z001"_s, {}, u"支給品"_s, {}, 0, {}, u"Z001 材料単価 支給品"_s},
        {{}, {}, {}, {}, 2, u"摘要"_s, u"単-2号\r\n摘要"_s},
        // Six lines collapse into one run, rewrapped at 40 bytes.
        {u"R001"_s,
         u"1"_s,
         {},
         u"労務割増10%"_s,
         3,
         u"一行目の摘要\r\n二行目\r\n三行目\r\n四行目"_s,
         u"R001 労務単価 管理費区分1  単-3号  労務\r\n割増10%  一行目の摘要\r\n二行目\r\n三行目\r\n四行目"_s},
    };
    for (const Case &c : cases) {
        TSekPaPrnOptItem_TNK_M m;
        m.Code = c.code;
        m.KanrihiKbn = c.kanri;
        m.Shikyuhin = c.shikyu;
        m.RomuWarimashi = c.romu;
        m.RefTankaHyoNo = c.ref;
        m.Tekiyo = c.tekiyo;
        EXPECT_EQ(PriceRowRemark(m, GlobalSettings), c.remark) << c.code.toStdString();
    }
    // With the code switched off it still decides the kind, and no blank is left in front of the
    // word.
    GlobalSettings.GCSTTNKCode = false;
    TSekPaPrnOptItem_TNK_M m;
    m.Code = u"K100"_s;
    EXPECT_EQ(PriceRowRemark(m, GlobalSettings), u"機械運転単価"_s);
}

// Eight rows fill a page, so 600 * 8 rows are 600 pages, and 400 * 8 - 3 = 3197 rows are 399 full
// pages and one begun.
TEST_F(CostFormWritersTest, LongTableSetsSplitIntoSheetsOfAThousandPages)
{
    TSekPaPrnOptList_TNK list;
    AddTable(list, 1, 1, 600 * 8);
    AddTable(list, 2, 2, 400 * 8 - 3); // 400 pages: the sum reaches 1000
    AddTable(list, 3, 1, 1);
    AddTable(list, 4, 1, 1200 * 8); // alone longer than a sheet
    // The result lists the tables that open a further sheet; the first sheet is implied. Tables 0
    // and 1 fill 1000 pages exactly and stay together, so index 2 opens the second sheet. The 1200
    // pages of index 3 do not fit behind its single page and open the third, without being
    // divided.
    EXPECT_EQ(PriceTableSheetStarts(list, 0), (std::vector<int>{2, 3}));
    // Without the 2次 table the third one still fits.
    EXPECT_EQ(PriceTableSheetStarts(list, 1), (std::vector<int>{3}));
}

namespace {

// One template serves the breakdown and the rough-cost lists, whose items share these fields. The
// reference returned lets a caller set the fields that only one of the types has.
template <class TList> auto &AddRow(TList &list, qint32 level, const QString &name, Extended amount)
{
    auto &item = *list.AddItem();
    // The count is taken after the item was appended, so the keys start at 1.
    item.Key = list.Count();
    item.Level = level;
    item.Name = name;
    item.HenkoTitle = u"第1回変更"_s;
    item.JigyoKbn = u"道路事業"_s;
    item.KojiKbn = u"改良"_s;
    item.Kingaku = amount;
    return item;
}

} // namespace

TEST_F(CostFormWritersTest, TheBreakdownReadsBackFromTheWrittenBook)
{
    TSekPaPrnOptList_UWK list;
    AddRow(list, 1, u"道路改良"_s, 2500000);
    AddRow(list, 2, u"道路土工"_s, 2500000);
    // The level jumps from 2 to 4. The name is indented by its level less one, so three blanks are
    // expected although no level 3 stands between.
    TSekPaPrnOptItem_UWK &item = AddRow(list, 4, u"掘削"_s, 2500000);
    item.Kikaku = u"土砂"_s;
    item.Tani = u"m3"_s;
    item.Suryo = 1000.5;
    item.Tanka = 2498.75;
    // The two numbers differ on purpose: the remark must read 単-2号, taken from the table number
    // and not from 41.
    item.TankaNo = 41;
    item.TankaHyoNo = 2;
    item.Changed = true;
    item.ZenkaiSuryo = 900;
    item.ZenkaiTanka = 2498.75; // unchanged: not shown above
    item.ZenkaiKingaku = 2248875;
    // The differences are given, not left to the writer: 1000.5 − 900 = 100.5 and 2500000 −
    // 2248875 = 251125.
    item.SuryoZogen = 100.5;
    item.KingakuZogen = 251125;
    job.KojiUpCount = 1;
    // The foot text puts a value into the page's last row, which makes that row visible in the
    // cells read back.
    job.FootText = u"株式会社ホルン設計"_s;
    const QString file = dir.filePath(u"内訳.xlsx"_s);
    TXlsxCrtBook xlsx(nullptr);
    ASSERT_GE(xlsx.CreateBook(file, 2007, 1), 0);
    xlsx.SelectBook(file);
    WriteBreakdownSheet(xlsx, Entry(u"設計内訳書"_s), job, list);
    // The book has to be closed successfully before its file is read again.
    ASSERT_EQ(xlsx.CloseBook(file, true), 0);
    ASSERT_EQ(ReadBookSheetNames(file), QStringList{u"設計内訳書"_s});
    TBookCells cells = ReadBookSheetCells(file, 0);
    EXPECT_EQ(cells[1][1], u"設計内訳書"_s);
    EXPECT_EQ(cells[2][1], u"市道改良工事"_s);
    EXPECT_EQ(cells[2][9], u"1 / 1"_s);
    EXPECT_EQ(cells[3][5], u"第1回変更"_s);
    EXPECT_EQ(cells[3][7], u"道路事業"_s);
    EXPECT_EQ(cells[4][6], u"工事区分"_s);
    EXPECT_EQ(cells[4][7], u"改良"_s);
    EXPECT_EQ(cells[5][1], u"工事区分・工種・種別・細別"_s);
    // Items from row 6, two rows each, the names indented by level.
    EXPECT_EQ(cells[6][1], u"道路改良"_s);
    EXPECT_EQ(cells[8][1], u" 道路土工"_s);
    EXPECT_EQ(cells[10][1], u"   掘削"_s);
    EXPECT_EQ(cells[10][2], u"土砂"_s);
    EXPECT_EQ(cells[10][3], u"m3"_s);
    EXPECT_EQ(cells[10][4], u"900"_s);
    // The check must not come after a read of cells[10][5], because the subscript would itself
    // create the entry.
    EXPECT_FALSE(cells[10].contains(5));
    EXPECT_EQ(cells[10][6], u"2248875"_s);
    EXPECT_EQ(cells[10][9], u"単-2号"_s);
    EXPECT_EQ(cells[11][4], u"1000.5"_s);
    EXPECT_EQ(cells[11][5], u"2498.75"_s);
    EXPECT_EQ(cells[11][6], u"2500000"_s);
    EXPECT_EQ(cells[11][7], u"100.5"_s);
    EXPECT_EQ(cells[11][8], u"251125"_s);
    // Upper levels show no unit price; the page ends with its foot after twelve items.
    EXPECT_FALSE(cells[7].contains(5));
    // Five heading rows, twelve items of two rows and the foot give 30. This has to stand before
    // the subscript below, which would add row 30 if it were missing.
    EXPECT_EQ(cells.rbegin()->first, 5 + 24 + 1);
    EXPECT_EQ(cells[30][1], u"株式会社ホルン設計"_s);
}

TEST_F(CostFormWritersTest, RoughCostRowsFollowTheDepthAndTheStyle)
{
    TSekPaPrnOptGSList_GSU list;
    AddRow(list, 1, u"道路改良"_s, 3000000);
    AddRow(list, 2, u"道路土工"_s, 3000000).KojiHiRitsu = 60;
    AddRow(list, 3, u"掘削工"_s, 3000000);
    TSekPaPrnOptGSItem_GSU &item = AddRow(list, 4, u"掘削"_s, 3000000);
    item.Tekiyo = u"残土処理を含む"_s;
    // The test relies on this style for the cost rate column, whose heading and values it expects
    // in column 7.
    GlobalSettings.GCSTPrnStyle = 1;
    struct Case
    {
        int depth;
        QStringList names;
        QString heading;
    };
    // The depth counts the levels cut off from below: 0 prints four, 1 three and 2 two. The
    // heading is shortened to match.
    const Case cases[] = {
        {2, {u"道路改良"_s, u" 道路土工"_s}, u"工事区分・工種"_s},
        {1, {u"道路改良"_s, u" 道路土工"_s, u"  掘削工"_s}, u"工事区分・工種・種別"_s},
        {0,
         {u"道路改良"_s, u" 道路土工"_s, u"  掘削工"_s, u"   掘削"_s},
         u"工事区分・工種・種別・細別"_s},
    };
    for (const Case &c : cases) {
        NewBook();
        job.RoughDepth = c.depth;
        WriteRoughCostSheet(book, Entry(u"概算工事費算出表"_s), job, list);
        EXPECT_EQ(Text(1, 5), c.heading);
        EXPECT_EQ(Text(7, 5), u"工事費率"_s);
        QStringList names;
        // Names stand in the upper row of each item, hence the step of two; the first empty slot
        // ends the loop.
        for (int row = 6; !Text(1, row).isEmpty(); row += 2)
            names << Text(1, row);
        EXPECT_EQ(names, c.names) << c.depth;
        EXPECT_EQ(Pages(), 1);
    }
    // A zero rate leaves its cell empty; the remark stands in H of the upper row.
    EXPECT_EQ(Text(7, 9), u"60"_s);
    EXPECT_EQ(Text(7, 7), QString());
    EXPECT_EQ(Text(8, 12), u"残土処理を含む"_s);
    // With no rows left one page of twelve empty framed items is written.
    TSekPaPrnOptGSList_GSU none;
    NewBook();
    WriteRoughCostSheet(book, Entry(u"概算工事費算出表"_s), job, none);
    EXPECT_EQ(Line(1, 5 + 24, bsBottom), kMedium);
    EXPECT_EQ(Line(8, 5 + 23, bsRight), kMedium);
    EXPECT_EQ(Text(1, 5 + 25), QString());
}

TEST_F(CostFormWritersTest, OverheadRowsShowAmountsAndRatesWithTheirMarks)
{
    TSekPaPrnOptList_SKU list;
    // HasValue is not set for the date, so its amount cell must be missing, not zero.
    TSekPaPrnOptItem_SKU &date = *list.AddItem();
    date.Caption = u"適用年月日"_s;
    date.Tekiyo = u"2024年04月01日"_s;
    TSekPaPrnOptItem_SKU &rate = *list.AddItem();
    rate.Caption = u"共通仮設費率"_s;
    rate.HasValue = true;
    rate.Value = 12.345;
    rate.UnitText = u"% "_s;
    const QString file = dir.filePath(u"諸経費.xlsx"_s);
    TXlsxCrtBook xlsx(nullptr);
    ASSERT_GE(xlsx.CreateBook(file, 2007, 1), 0);
    xlsx.SelectBook(file);
    WriteOverheadSheet(xlsx, Entry(u"共通仮設費内訳"_s), job, list);
    ASSERT_EQ(xlsx.CloseBook(file, true), 0);
    TBookCells cells = ReadBookSheetCells(file, 0);
    EXPECT_EQ(cells[3][3], u"金額・率(%)"_s);
    EXPECT_EQ(cells[4][1], u"1"_s);
    EXPECT_EQ(cells[4][4], u"2024年04月01日"_s);
    EXPECT_FALSE(cells[4].contains(3));
    EXPECT_EQ(cells[5][2], u"共通仮設費率"_s);
    EXPECT_EQ(cells[5][3], u"12.345"_s);
    // 25 rows to the page, then the foot.
    EXPECT_EQ(cells.rbegin()->first, 5);
    // The printed rate keeps its mark.
    WriteOverheadSheet(book, Entry(u"共通仮設費内訳"_s), job, list);
    // The workbook holds the full 12.345, while the printed cell rounds it to two decimals and
    // appends the unit text.
    EXPECT_EQ(Grid()->StoredCell(3, 5)->DisplayText(0), u"12.35% "_s);
}

TEST_F(CostFormWritersTest, TheCoverListsTheProjectBesideTheOverheadSettings)
{
    TSekPaPrnOptList_KGM list;
    // The list is still empty here, so the frame from row 2 to row 28 has to be drawn without any
    // project data.
    WriteCoverSheet(book, Entry(u"鏡"_s), job, list);
    // Without its record the cover is the framed block alone.
    EXPECT_EQ(Text(1, 1), u"鏡"_s);
    EXPECT_EQ(Text(2, 2), QString());
    EXPECT_EQ(Line(1, 2, bsTop), kMedium);
    EXPECT_EQ(Line(6, 28, bsBottom), kMedium);
    EXPECT_EQ(Pages(), 1);

    TSekPaPrnOptItem_KGM &k = *list.AddItem();
    k.KojiName = u"市道改良工事"_s;
    k.HenkoKaisu = 1;
    k.KojiRyo = 12500;
    k.KokiFrom = u"2024年04月01日"_s;
    k.KokiNissu = u"120日間"_s;
    k.KokiTo = u"2024年08月31日"_s;
    k.ZenkaiKokiTo = u"2024年07月31日"_s;
    k.KojiHi = 12345678;
    k.ZenkaiKojiHi = 10000000;
    // Only some of the settings entries are filled, which shows how the cover treats the empty
    // ones.
    k.Syokei[0] = u"共通仮設費"_s;
    k.Syokei[8] = u"冬期：30日"_s;
    k.Syokei[9] = u"工期：120日"_s;
    k.Syokei[16] = u"5000000"_s;
    // The empty cover is already in the old book; a new one lets the row numbers below count from
    // the top again.
    NewBook();
    WriteCoverSheet(book, Entry(u"鏡"_s), job, list);
    EXPECT_EQ(Text(2, 2), u"【工事名】"_s);
    EXPECT_EQ(Text(3, 3), u"市道改良工事"_s);
    EXPECT_EQ(Text(4, 5), u"【諸経費情報】"_s);
    EXPECT_EQ(Text(4, 7), u"共通仮設費"_s);
    EXPECT_EQ(Text(3, 11), u"第1回"_s);
    EXPECT_EQ(Text(3, 12), u"12,500 "_s);
    EXPECT_EQ(Text(3, 13), u"2024年04月01日　（120日間）"_s);
    // The previous end of the period is added in brackets behind the current one, as the previous
    // cost is below.
    EXPECT_EQ(Text(3, 14), u"2024年08月31日　（前回：2024年07月31日）"_s);
    // Entries 8 and 9 share one cell, each followed by a blank.
    EXPECT_EQ(Text(5, 15), u"冬期：30日 工期：120日 "_s);
    EXPECT_EQ(Text(3, 19), QString()); // no tax rate: no "%"
    EXPECT_EQ(Text(3, 20), u"12,345,678 円　（前回：10,000,000 円）"_s);
    EXPECT_EQ(Text(5, 21), u"5000000円"_s);
    EXPECT_EQ(Text(5, 22), QString()); // nothing to add "千円" to
}

} // namespace zqtest
