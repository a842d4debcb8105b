// The 06 form's quantity summary written from fixture lists and read back by openpyxl: page
// set-up, widths, print titles and area, the header with and without a site and in both kinds
// of design, item blocks with their merges, fill and pattern, figures by their roundings, the
// manual page breaks and the padding to the end of the last page; the file name proposal and
// the .xls choice.
#include "../output/Openpyxl.h"
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"
#include "handover/inputsupport/InpSupLst06.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsOleBook.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Items Count of levels 1, 2, 3 and then level 4, the level-4 items with figures.
void Fill(TSup_06List &list, int count, bool site, int revisions)
{
    list.KojiName = QStringLiteral("堤防改修工事");
    list.KojiJigo = QStringLiteral("河川改修事業");
    list.KojiTisaki = site ? QStringLiteral("山形市") : QString();
    list.RevisionCount = revisions;
    for (int i = 0; i < count; ++i) {
        TSup_06Item &item = *list.AddItem();
        item.Level = i < 3 ? i + 1 : 4;
        item.Name = QStringLiteral("工種%1").arg(i + 1);
        item.Spec = QStringLiteral("規格%1").arg(i + 1);
        item.Unit = QStringLiteral("m3");
        item.Remarks = QStringLiteral("摘要");
        item.CalcNow = 12.345L;
        item.CalcPrev = 10.5L;
        item.CalcDigits = 2;
        item.PlanNow = 12.3L;
        item.PlanDigits = 1;
        item.PlanPrev = 10;
        item.PlanPrevDigits = 0;
    }
}

// Writes the list through a controller's automation book into File and reads Program's "out".
QJsonObject WriteAndRead(const TSup_06List &list, const QString &file, const QString &program)
{
    QFile::remove(file);
    TZQXlsCtrl ctrl(nullptr);
    Sup06WriteBook(file, 2007, xbAuto, ctrl, list);
    return zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = {'sheets': wb.sheetnames, 'area': str(ws.print_area), 'titles': ws.print_title_rows,
       'breaks': [b.id for b in ws.row_breaks.brk], 'max': ws.max_row,
       'merged': sorted(str(m) for m in ws.merged_cells.ranges)}
def v(c): return ws[c].value
)") + program + QStringLiteral("\nprint(json.dumps(out, ensure_ascii=False, default=str))"),
                          file);
}

// The options at their built-in values: the line weights as the Part gives them.
class Sup06BookTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplyBuiltInDefaults(GlobalSettings, {}); }
    void TearDown() override { GlobalSettings = m_saved; }

private:
    TZQRegistry m_saved = GlobalSettings;
};

} // namespace

TEST_F(Sup06BookTest, PagesBreakEverySixtyRowsAndTheLastIsPadded)
{
    const struct
    {
        int items;
        bool site;
        int lastRow;
        std::vector<int> breaks; // rows before which a manual break stands
    } cases[] = {
        {30, false, 66, {}},    // the first page just full: nothing added
        {31, false, 126, {67}}, // the second page padded to its end
        {61, false, 186, {67, 127}},
        {29, true, 66, {}}, // the site takes the first block
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        TSup_06List list;
        Fill(list, c.items, c.site, 0);
        const QJsonObject got = WriteAndRead(
            list, zqtest::TempRoot() + QStringLiteral("/sup06.xlsx"), QStringLiteral(R"(
out['a'] = [v('A8'), v('A10')]
)"));
        ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
        EXPECT_EQ(zqtest::J(got["sheets"]), R"(["数量総括表"])");
        EXPECT_EQ(got["area"].toString(), QStringLiteral("['$A$1:$AG$%1']").arg(c.lastRow));
        std::vector<int> breaks;
        // openpyxl gives the row a break follows.
        for (const QJsonValue b : got["breaks"].toArray())
            breaks.push_back(b.toInt() + 1);
        EXPECT_EQ(breaks, c.breaks);
        // The level-1 item's name in column 1 of the lower row of its block, after the site.
        EXPECT_EQ(zqtest::J(got["a"]), c.site ? R"x(["(山形市)","工種1"])x" : R"(["工種1",null])");
    }
}

TEST_F(Sup06BookTest, SheetHeaderAndItemBlocksOfBothKindsOfDesign)
{
    for (const int revisions : {0, 1}) {
        SCOPED_TRACE(revisions);
        TSup_06List list;
        Fill(list, 5, false, revisions);
        list[4]->Name = QStringLiteral("とても長い細別の名称です");   // 24 bytes: as it stands
        list[3]->Name = QStringLiteral("とても長い細別の名称ですね"); // 26 bytes: 8 points
        const QJsonObject got = WriteAndRead(
            list, zqtest::TempRoot() + QStringLiteral("/sup06h.xlsx"), QStringLiteral(R"(
out['head'] = [v('G1'), v('B3'), v('AA3'), v('B4'), v('AA4'), v('A5'), v('S5'), v('V5')]
out['names'] = [v('A8'), v('B10'), v('C12'), v('F13'), v('K13'), v('Q13'), v('Y13')]
out['upper'] = [v('S13'), v('V13'), ws['S13'].number_format, ws['V13'].number_format]
out['lower'] = [v('S14'), v('V14')]
fill = ws['S13'].fill
out['fill'] = [fill.fill_type, fill.bgColor.rgb, fill.fgColor.rgb, ws['S14'].fill.fill_type]
out['fonts'] = [ws['F13'].font.sz, ws['F15'].font.sz]
out['setup'] = [ws.page_setup.paperSize, ws.page_setup.orientation,
                round(ws.page_margins.left * 25.4), round(ws.page_margins.right * 25.4),
                ws.column_dimensions['A'].width,
                ws.column_dimensions['AG'].width < ws.column_dimensions['A'].width,
                ws.sheet_view.showGridLines is not False, ws.oddHeader.right.text,
                bool(ws.print_options.horizontalCentered)]
out['borders'] = [ws['S13'].border.bottom.style, ws['A14'].border.bottom.style,
                  ws['E13'].border.right.style]
)"));
        ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
        EXPECT_EQ(got["titles"].toString(), QStringLiteral("$1:$6"));
        const QJsonArray head = got["head"].toArray();
        EXPECT_EQ(head[0].toString(), QStringLiteral("数　量　総　括　表"));
        EXPECT_EQ(head[1].toString(), QStringLiteral("河川改修事業"));
        EXPECT_EQ(head[2].toString(),
                  revisions ? QStringLiteral("上 段 ： 前 回") : QStringLiteral("上 段 ： 今 回"));
        EXPECT_EQ(head[3].toString(), QStringLiteral("堤防改修工事"));
        EXPECT_EQ(head[4].toString(), revisions ? QStringLiteral("下 段 ： 今 回") : QString());
        EXPECT_EQ(head[5].toString(), QStringLiteral("工種"));
        EXPECT_EQ(head[6].toString(), QStringLiteral("計算数量"));
        EXPECT_EQ(head[7].toString(), QStringLiteral("設計数量"));
        const QJsonArray merged = got["merged"].toArray();
        for (const char *m : {"A5:E6", "Y5:AF6", "G1:Y1", "F13:J14", "K13:P14", "Q13:R14",
                              "S13:U13", "S14:U14", "V13:X13", "Y13:AF14"})
            EXPECT_TRUE(merged.contains(QString::fromLatin1(m))) << m << zqtest::J(merged);
        // Levels 1 to 3 in the column of their level on the lower row; level 4 on the upper.
        EXPECT_EQ(zqtest::J(got["names"]),
                  R"(["工種1","工種2","工種3","とても長い細別の名称ですね","規格4","m3","摘要"])");
        const QJsonArray upper = got["upper"].toArray();
        EXPECT_DOUBLE_EQ(upper[0].toDouble(), revisions ? 10.5 : 12.35);
        EXPECT_DOUBLE_EQ(upper[1].toDouble(), revisions ? 10.0 : 12.3);
        EXPECT_EQ(upper[2].toString(), QStringLiteral("#,##0.00\" \""));
        EXPECT_EQ(upper[3].toString(),
                  revisions ? QStringLiteral("#,##0\"    \"") : QStringLiteral("#,##0.0\"  \""));
        const QJsonArray lower = got["lower"].toArray();
        if (revisions) {
            EXPECT_DOUBLE_EQ(lower[0].toDouble(), 12.35);
            EXPECT_DOUBLE_EQ(lower[1].toDouble(), 12.3);
        } else {
            EXPECT_TRUE(lower[0].isNull());
            EXPECT_TRUE(lower[1].isNull());
        }
        // RGB(255, 255, 204) under the 25 % grey pattern in RGB(255, 204, 0), upper row only.
        EXPECT_EQ(zqtest::J(got["fill"]), R"(["lightGray","FFFFFFCC","FFFFCC00",null])");
        const QJsonArray fonts = got["fonts"].toArray();
        EXPECT_DOUBLE_EQ(fonts[0].toDouble(), 8.0);
        EXPECT_DOUBLE_EQ(fonts[1].toDouble(), 9.0);
        // Widths as Excel stores them: 2.25 is 16 pixels of a 7-pixel digit plus the padding.
        EXPECT_EQ(zqtest::J(got["setup"]), R"([9,"portrait",20,5,3,true,true,"&P/&N",true])")
            << zqtest::J(got["setup"]);
        EXPECT_EQ(zqtest::J(got["borders"]), R"(["hair","thin","thin"])");
    }
}

// The abort button pressed while the items are written: the loop stops, the page is still padded.
TEST_F(Sup06BookTest, AnAbortStopsTheItemsAndStillPadsThePage)
{
    class TAbortAt : public TQuietProgress
    {
    public:
        bool Aborted() const override { return GetPosition() > 50; }
    };
    TSup_06List list;
    Fill(list, 61, false, 0);
    const QString file = zqtest::TempRoot() + QStringLiteral("/sup06a.xlsx");
    QFile::remove(file);
    TZQXlsCtrl ctrl(nullptr, std::make_unique<TAbortAt>());
    Sup06WriteBook(file, 2007, xbAuto, ctrl, list);
    EXPECT_TRUE(ctrl.GetAborted());
    const QJsonObject got = zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
names = [ws.cell(r, 6).value for r in range(1, ws.max_row + 1) if ws.cell(r, 6).value]
print(json.dumps({'area': str(ws.print_area), 'last': names[-1]}, ensure_ascii=False))
)"),
                                           file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    // Items up to half of the list (30 of 61: the position passes 50 at the 31st), one page.
    EXPECT_EQ(got["last"].toString(), QStringLiteral("工種30"));
    EXPECT_EQ(got["area"].toString(), QStringLiteral("['$A$1:$AG$66']"));
}

TEST_F(Sup06BookTest, FileNameProposalAndTheXlsChoice)
{
    bool changed = false;
    EXPECT_EQ(Sup06FileName(QStringLiteral("第1工区/護岸.改修"), changed),
              QStringLiteral("第1工区／護岸．改修"));
    EXPECT_TRUE(changed);
    EXPECT_EQ(Sup06FileName(QStringLiteral("護岸工事"), changed), QStringLiteral("護岸工事"));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(IsKenCode06(QStringLiteral("06")));
    EXPECT_FALSE(IsKenCode06(QStringLiteral("07")));
    EXPECT_FALSE(IsKenCode06(QStringLiteral("6")));

    // An .xls name is written as an Excel 97-2003 book.
    TSup_06List list;
    Fill(list, 4, false, 0);
    const QString file = zqtest::TempRoot() + QStringLiteral("/sup06.xls");
    QFile::remove(file);
    TZQXlsCtrl ctrl(nullptr);
    Sup06WriteBook(file, 2003, xbAuto, ctrl, list);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("\xD0\xCF\x11\xE0")) << "a compound file";
    // Without the automation back end nothing is written.
    QFile::remove(file);
    Sup06WriteBook(file, 2003, xbXlsx, ctrl, list);
    EXPECT_FALSE(QFileInfo::exists(file));
    // A folder that is not there: the job says so and writes nothing.
    EXPECT_THROW(Sup06WriteBook(zqtest::TempRoot() + QStringLiteral("/none/x.xlsx"), 2007, xbAuto,
                                ctrl, list),
                 EZQError);
}
