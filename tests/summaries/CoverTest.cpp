// The covers without a window: the default items from the options, the era date, items that
// fall outside the page, the print area for the paper and the levels that print.
#include "Utf8Text.h"

#include "foundation/Graphics.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/Book.h"
#include "summaries/Cover.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using namespace CellCode;

// Builds covers from option values and a heading, compares the placed texts and looks cell by
// cell, then measures the print area and asks which levels print. SetUp gives a test the built-in
// defaults, the resource file and an empty sheet of cover size. A test then changes options, calls
// BuildDefaultCover and reads the sheet back through Texts. Tests that loop over cases call SetUp
// again, which replaces options and sheet, so a case's own settings have to follow that call.
class CoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty registry first, so that nothing set by a former case survives beneath the
        // defaults.
        options = TZQRegistry();
        ApplyBuiltInDefaults(options, {});
        resource.LoadFile(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN.res"));
        // The book lives as long as the fixture: a repeated SetUp adds one more sheet to it and
        // points sheet at the newest.
        sheet = book.GetSheet(book.AddSheet(QStringLiteral("表紙")));
        sheet->ReportForm = 1;
        sheet->SetColCount(kCoverCols);
        sheet->SetRowCount(kCoverRows);
        sheet->SetFixedCols(0);
        sheet->SetFixedRows(0);
    }
    // Every cell with a text, as "column,row=text".
    QStringList Texts()
    {
        QStringList out;
        // Rows run outside columns, so the texts come top to bottom, then left to right, and the
        // expected lists must keep that order. A cell that was dressed but left empty is not
        // listed; tests look at it through StoredCell.
        for (int r = 1; r <= sheet->GetRowCount(); ++r)
            for (int c = 1; c <= sheet->GetColCount(); ++c)
                if (const TCellObj *cell = sheet->StoredCell(c, r);
                    cell && !cell->Texts[0].isEmpty())
                    out << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(cell->Texts[0]);
        return out;
    }
    TZQRegistry options;
    TZQResource resource;
    TBook book;
    TSheet *sheet = nullptr;
};

TEST_F(CoverTest, NewCoverShowsOnlyTheTitleCentredInItsSize)
{
    BuildDefaultCover(*sheet, skCover, options, &resource, {});
    // A list of one entry also shows that the other front items are off by default.
    EXPECT_EQ(Texts(), QStringList{U("5,18=数量計算書")});
    const TCellObj *title = sheet->StoredCell(5, 18);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->HAlign, HaCenter);
    EXPECT_EQ(title->VAlign, VaCenter);
    EXPECT_EQ(title->FontSize, 20);
    EXPECT_EQ(title->FontStyle, 0);
    EXPECT_GE(sheet->GetRowRecord(18, 0)->Size, 20);
}

TEST_F(CoverTest, EveryFrontItemTakesItsPlaceAndLook)
{
    options.Cov_GyoAutoSet = options.Cov_SekAutoSet = options.Cov_DteAutoSet = true;
    options.Cov_HatAutoSet = options.Cov_CopAutoSet = true;
    options.Cov_GyoTitle = U("令和6年度");
    options.Cov_SekTitle1 = U("一行目");
    // Title2 is left unset, so rows 12 and 14 are filled and row 13 between them is missing from
    // the list of texts.
    options.Cov_SekTitle3 = U("三行目");
    options.Cov_DteTitle = U("2024/07");
    options.Cov_HatTitle = U("発注者");
    options.Cov_CopTitle = U("会社");
    // Yoko 3 comes out as HaRight and Tate 1 as VaTop in the checks at the end.
    options.Cov_CopPositionYoko = 3;
    options.Cov_CopPositionTate = 1;
    options.Cov_SekFontType_Bold = options.Cov_SekFontType_Line = true;
    BuildDefaultCover(*sheet, skCover, options, &resource, {});
    EXPECT_EQ(Texts(), (QStringList{U("5,8=令和6年度"), U("5,12=一行目"), U("5,14=三行目"),
                                    U("5,18=数量計算書"), U("5,40=令和6年7月"), U("5,42=発注者"),
                                    U("5,44=会社")}));
    // The empty second line of the design name still takes the look and the height.
    EXPECT_EQ(sheet->StoredCell(5, 13)->FontStyle, FsBold | FsUnderline);
    EXPECT_GE(sheet->GetRowRecord(13, 0)->Size, 22);
    EXPECT_EQ(sheet->StoredCell(5, 44)->HAlign, HaRight);
    EXPECT_EQ(sheet->StoredCell(5, 44)->VAlign, VaTop);
}

TEST_F(CoverTest, DateFollowsTheEraOptionAndAnInvalidOneStaysEmpty)
{
    options.Cov_DteAutoSet = true;
    options.Cov_DaiAutoSet = false;
    // April and May 2019 lie on either side of the era change: 2019 - 1988 = 31 and 2019 - 2018 =
    // 1, the first year being written as 1. Month 13, a text that is not year/month and an empty
    // text show nothing.
    const struct
    {
        const char *text;
        bool era;
        const char *shown;
    } cases[] = {{"2019/04", true, "平成31年4月"}, {"2019/05", true, "令和1年5月"},
                 {"2019/05", false, "2019年5月"},  {"2019/13", true, ""},
                 {"令和元年", true, ""},           {"", true, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        options.Cov_DteAutoSet = true;
        // With the title off, the date is the only text that can appear, so an empty list means an
        // empty date cell.
        options.Cov_DaiAutoSet = false;
        options.Cov_DteTitle = U(c.text);
        options.Cov_DteWareki = c.era;
        BuildDefaultCover(*sheet, skCover, options, &resource, {});
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(Texts(), shown.isEmpty() ? QStringList{} : QStringList{U("5,40=") + shown});
        // The cell is dressed for the date even when it stays empty.
        EXPECT_EQ(sheet->StoredCell(5, 40)->FontSize, 18);
    }
}

TEST_F(CoverTest, ItemsOutsideThePagePlaceNothing)
{
    // Row 65 is below the page and column 17 beside it; one coordinate outside is enough to drop
    // an item.
    options.Cov_DaiTate = 65;
    options.Cov_HatAutoSet = true;
    options.Cov_HatTitle = U("発注者");
    options.Cov_HatYoko = 17;
    options.Cov_SekAutoSet = true;
    options.Cov_SekTitle1 = U("一");
    options.Cov_SekTitle2 = U("二");
    options.Cov_SekTitle3 = U("三");
    // Lines are judged one by one: 63 and 64 are placed, 65 is dropped.
    options.Cov_SekTate = 63; // the third line would be row 65
    BuildDefaultCover(*sheet, skCover, options, &resource, {});
    EXPECT_EQ(Texts(), (QStringList{U("5,63=一"), U("5,64=二")}));
    // The sheet must not grow to make room for an item outside it.
    EXPECT_EQ(sheet->GetRowCount(), kCoverRows);
    EXPECT_EQ(sheet->GetColCount(), kCoverCols);
}

TEST_F(CoverTest, InnerCoverNamesTheNumberAndTheHeading)
{
    const TCoverNode node{U("護岸工"), U("ブロック積")};
    // Without the link the number stands in column 4 and the heading in column 7. With it both
    // share column 4, parted by the given count of wide blanks. Those blanks are left out when the
    // number is empty or itself blank: one wide space stays one, not 1 + 2 = 3.
    const struct
    {
        bool link;
        int blanks;
        const char *number;
        QStringList texts;
    } cases[] = {
        {false, 0, "第１章", {U("4,20=第１章"), U("7,20=護岸工（ブロック積）")}},
        {false, 0, "", {U("7,20=護岸工（ブロック積）")}},
        {true, 2, "第１章", {U("4,20=第１章　　護岸工（ブロック積）")}},
        // Opened from the sheet list: no number, only the node's name.
        {true, 2, "", {U("4,20=護岸工（ブロック積）")}},
        {true, 2, "　", {U("4,20=　護岸工（ブロック積）")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        SetUp();
        options.Cov_NMdLinkND = c.link;
        options.Cov_NMdLinkSpc = qint16(c.blanks);
        BuildDefaultCover(*sheet, skSubCover, options, &resource, node, U(c.number));
        EXPECT_EQ(Texts(), c.texts);
        // Holds for the case without a number too, where the cell is empty but still dressed.
        EXPECT_EQ(sheet->StoredCell(4, 20)->HAlign, HaLeft);
    }
    SetUp();
    // This one switch takes away both the number and the heading.
    options.Cov_NDiAutoSet = false;
    BuildDefaultCover(*sheet, skSubCover, options, &resource, node, U("第１章"));
    EXPECT_TRUE(Texts().isEmpty());
    // Other kinds get nothing.
    BuildDefaultCover(*sheet, skFreeForm, options, &resource, node, U("第１章"));
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(CoverTest, PrintAreaShrinksFromA3ToA4AndFollowsTheZoom)
{
    sheet->PaperOrient = 2;
    sheet->PaperSize = 8;
    const TGridRect a3 = CoverPrintArea(*sheet, options);
    sheet->PaperSize = 9;
    const TGridRect a4 = CoverPrintArea(*sheet, options);
    EXPECT_EQ(a3.Left, 1);
    EXPECT_EQ(a3.Top, 1);
    EXPECT_LT(a4.Right, a3.Right);
    EXPECT_LT(a4.Bottom, a3.Bottom);
    // A4 portrait: 210 - 30 mm across and 297 - 25 mm down from the default margins.
    Extended width = 0, height = 0;
    // Adds up the printed columns in millimetres. The sum must fit into 180, and one more column
    // must exceed it, so Right is the last column that fits.
    for (int c = 1; c <= a4.Right; ++c)
        width += ConvertWidth96(luScaledPixel, luMillimetre, sheet->ColPixels(c, false));
    for (int r = 1; r <= a4.Bottom; ++r)
        height += ConvertHeight96(luScaledPixel, luMillimetre, sheet->RowPixels(r, false));
    EXPECT_LE(width, 180);
    EXPECT_GT(
        width + ConvertWidth96(luScaledPixel, luMillimetre, sheet->ColPixels(a4.Right + 1, false)),
        180);
    EXPECT_LE(height, 272);
    sheet->Zoom = 50;
    const TGridRect half = CoverPrintArea(*sheet, options);
    // At half size more rows must fit; for the columns the check only asks that none is lost.
    EXPECT_GE(half.Right, a4.Right);
    EXPECT_GT(half.Bottom, a4.Bottom);
    // A column wider than the paper still prints the first.
    sheet->Zoom = 100;
    // Even then the area keeps one column instead of becoming empty.
    sheet->GetColRecord(1, 1)->Size = 400;
    EXPECT_EQ(CoverPrintArea(*sheet, options).Right, 1);
}

TEST_F(CoverTest, LevelsThatPrintTheirCover)
{
    EXPECT_TRUE(CoverLevelPrinted(options, -1));
    EXPECT_TRUE(CoverLevelPrinted(options, 0));
    EXPECT_TRUE(CoverLevelPrinted(options, 1));
    EXPECT_TRUE(CoverLevelPrinted(options, 2));
    EXPECT_FALSE(CoverLevelPrinted(options, 3));
    EXPECT_FALSE(CoverLevelPrinted(options, 4));
    // Turns the defaults round for two levels: 3 now prints and 0 no longer does.
    options.MTC_PrintHCvr_LvlL = true;
    options.MTC_PrintHCvr_LvlI = false;
    EXPECT_TRUE(CoverLevelPrinted(options, 3));
    EXPECT_FALSE(CoverLevelPrinted(options, 0));
}

} // namespace
