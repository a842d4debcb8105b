// The input-data-list workbook: a small book made in the test with a cover sheet and a data
// sheet, read into the estimate document; a sheet without its labels stops the read.
#include "casedata/InputDataList.h"
#include "EstimateDocDump.h"
#include "casedata/EstimateDoc.h"
#include "foundation/JpnCalendar.h"

#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Writes small workbooks from tables of cell texts, has ReadInputDataList read them into a
// TXMLTag, and checks the document through the header and item dumps. The fixture gives each test
// its own temporary folder and the era table needed for Japanese dates. One test follows a cover
// sheet and a data sheet into one document. The other gives a second sheet that the reader
// rejects, and checks the message and that the earlier content is still there.
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct TCellText
{
    int Row, Col; // 1-based
    const char *Text;
};
using TSheetCells = std::vector<TCellText>;

// ASSERT macros return from the function they stand in, so this helper has to be void. Sheets are
// added in the order given, and that order matters: the cover comes first and its values win.
void WriteBook(const QString &path, const std::vector<std::pair<const char *, TSheetCells>> &sheets)
{
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    ASSERT_TRUE(book);
    for (const auto &[name, cells] : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, name);
        // The library counts rows and columns from 0, so {3, 2} is written at (2, 1), which is
        // cell B3. Numbers and dates are written as strings too.
        for (const TCellText &c : cells)
            worksheet_write_string(sheet, lxw_row_t(c.Row - 1), lxw_col_t(c.Col - 1), c.Text,
                                   nullptr);
    }
    // The file is put on disk by the close, which also frees the book, so the reader can run only
    // after it.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

const TSheetCells kCover = {
    {1, 1, "鏡(入力データリスト)"},
    {3, 1, "工事名"},
    {3, 2, "県道改良工事"},
    {4, 1, "工事地名"},
    {4, 2, "八王子市"},
    {5, 1, "施 工 県　東京都"},
    {6, 1, "事務所名"},
    {6, 2, "南多摩建設事務所"},
    {7, 1, "工 期　自"},
    {7, 2, "令和元年4月1日"},
    {8, 1, "(当初)至"},
    {8, 2, "令和2年3月31日"},
    {9, 1, "(第2回変更)至 令和2年6月30日"},
};

// Column A holds the level or a material mark. Row 9 adds a second quantity to the item of row 8,
// and row 10 its specification and a condition. Rows 15 and 17, a level without a name and the
// total line, give no item.
const TSheetCells kData = {
    {1, 1, "工事名"},      {1, 2, "別の工事名"},
    {1, 6, "工期(自)"},    {1, 7, "2024/04/01"},
    {2, 1, "事業区分"},    {2, 2, "道路"},
    {2, 6, "工期(至)"},    {2, 7, "2024/10/31"},
    {3, 1, "工事区分"},    {3, 2, "道路改良"},
    {4, 1, "区分"},        {4, 2, "工事区分・工種 ・種別 ・細別・施工歩掛"},
    {4, 3, "単 位"},       {4, 4, "数 量"},
    {4, 5, "入 力 条 件"}, {4, 7, "摘 要"},
    {5, 1, "1"},           {5, 2, "道路改良"},
    {6, 1, "2"},           {6, 2, "道路土工"},
    {7, 1, "3"},           {7, 2, "掘削工"},
    {8, 1, "4"},           {8, 2, "土砂掘削"},
    {8, 3, "m3"},          {8, 4, "100"},
    {8, 7, "単位数量 10"}, {9, 4, "120"},
    {10, 2, "ＢＨ0.8m3"},  {10, 5, "Q001 掘削土質の区分を選択してください　砂質土"},
    {11, 1, "材料(2)"},    {11, 2, "軽油"},
    {11, 3, "L"},          {11, 7, "Z1001 歩掛適用 2024.4"},
    {12, 1, "工事名"}, // a repeated page heading: this row and the next are skipped
    {13, 1, "1"},          {13, 2, "見出し"},
    {14, 1, "材料"},       {14, 2, "砂利"},
    {15, 1, "3"},          {16, 1, "3"},
    {16, 2, "路床工"},     {17, 1, "1"},
    {17, 2, "工事費計"},
};

class InputDataListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 令和元年4月1日 on the cover lies before this start date and is still expected as 20190401.
        eras.AddEra(U("令和"), QStringLiteral("R"), QStringLiteral("2019/05/01"));
        eras.AddEra(U("平成"), QStringLiteral("H"), QStringLiteral("1989/01/08"));
    }
    QStringList Items(TXMLTag &doc) { return zqtest::EstimateItems(doc); }
    QString Header(TXMLTag &doc, const char *name) { return zqtest::EstimateHeader(doc, name); }
    QTemporaryDir dir;
    TJpnYear_List eras;
};

} // namespace

TEST_F(InputDataListTest, CoverAndDataSheetsMakeTheEstimateDocument)
{
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    WriteBook(path, {{"鏡", kCover}, {"データ1", kData}});
    TXMLTag doc;
    ReadInputDataList(path, doc, &eras);

    EXPECT_EQ(Header(doc, "工事名"), U("県道改良工事")); // the first sheet's value stays
    EXPECT_EQ(Header(doc, "施工県"), U("東京都"));
    EXPECT_EQ(Header(doc, "事務所名"), U("南多摩建設事務所"));
    // The data sheet has 2024/04/01 and 2024/10/31 for the same period, which must not replace the
    // cover's dates.
    EXPECT_EQ(Header(doc, "工期自"), QStringLiteral("20190401"));
    EXPECT_EQ(Header(doc, "工期至"), QStringLiteral("20200331"));
    // The 2 of 第2回変更 gives both the suffix of this name and the 変更回数 below.
    EXPECT_EQ(Header(doc, "工期至2"), QStringLiteral("20200630"));
    EXPECT_EQ(Header(doc, "変更回数"), QStringLiteral("2"));
    EXPECT_EQ(Header(doc, "事業区分"), U("道路"));

    // Both materials get level 7 and hang directly under the level 4 item, so they have four dots.
    // The next level 3 row climbs back to 道路土工.
    EXPECT_EQ(Items(doc), U("道路改良/1,.道路土工/2,..掘削工/3,...土砂掘削/4,....軽油/7,"
                            "....砂利/8,..路床工/3")
                              .split(u','));
    TXMLNode *body = doc.GetNode(doc.FindRoot(), {U("体系ブロック")});
    TXMLNode *item = doc.GetNode(body, {U("体系"), U("体系"), U("体系"), U("体系")});
    ASSERT_TRUE(item);
    EXPECT_EQ(doc.ReadString(item, U("規格")), U("ＢＨ0.8m3"));
    EXPECT_EQ(doc.ReadString(item, U("前回数量")), QStringLiteral("100"));
    EXPECT_EQ(doc.ReadString(item, U("今回数量")), QStringLiteral("120"));
    EXPECT_EQ(doc.ReadString(item, U("単位数量")), QStringLiteral("10"));
    TXMLNode *q = doc.GetNode(item, {U("Q条件")});
    ASSERT_TRUE(q);
    // One cell holds all three parts: the number up to the first space, then the question, then
    // the answer after the full-width space.
    EXPECT_EQ(doc.ReadString(q, U("設問")), QStringLiteral("Q001"));
    EXPECT_EQ(doc.ReadString(q, U("設問名")), U("掘削土質の区分を選択してください"));
    EXPECT_EQ(doc.ReadString(q, U("回答名")), U("砂質土"));
    TXMLNode *fuel = doc.GetNode(item, {U("体系")});
    EXPECT_EQ(doc.ReadString(fuel, U("コード")), QStringLiteral("Z1001"));
    // 2024.4 has no day and is stored as the first of the month.
    EXPECT_EQ(doc.ReadString(fuel, U("歩掛適用年月")), QStringLiteral("20240401"));
}

TEST_F(InputDataListTest, ASheetWithoutItsLabelsStopsTheReadAndLeavesTheDocument)
{
    const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
    WriteBook(path, {{"鏡", kCover}, {"集計", {{1, 1, "工事名"}, {2, 1, "区分"}}}});
    TXMLTag doc;
    // Content from before the read, with a name that the valid cover sheet would also set.
    TEstimateDocWriter(doc).SetHeader(U("工事名"), U("前の内容"));
    try {
        ReadInputDataList(path, doc, &eras);
        // Reached only if nothing was thrown; FAIL records the failure and returns.
        FAIL() << "no error";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(),
                  U("ヘッダ情報が取得できません(集計)、入力データシートの内容を確認してください。"
                    "\r\n[") +
                      path + u']');
    }
    // The cover's 県道改良工事 must not have reached the document, though its sheet is in order.
    EXPECT_EQ(Header(doc, "工事名"), U("前の内容"));
}
