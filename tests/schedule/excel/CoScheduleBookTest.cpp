// The schedule workbook written from an editor's tasks and read back by openpyxl (chart sheet,
// data sheet, usage days), the usage items, and the data sheet read back into the tasks.
#include "../../output/Openpyxl.h"
#include "ZqTest.h"

#include "foundation/Colors.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQRegistry.h"
#include "output/workbook/XlsOleBook.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/excel/CoScheduleBook.h"
#include "schedule/excel/CoUsageSheet.h"
#include "schedule/excel/CoXlsImport.h"
#include "schedule/model/TaskTree.h"
#include "sheetgrid/Book.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

// Failures show the arrays as JSON.
inline void PrintTo(const QJsonArray &a, std::ostream *os)
{
    *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

using namespace zq;
using namespace zq::coedit;

const char *const kDocument =
    "<ROOT><鏡ブロック><工事名>河川改修</工事名><工期自>20240401</工期自><工期至>20240630"
    "</工期至><雨休率>0.5</雨休率><直接工事費>1000000</直接工事費></鏡ブロック><体系ブロック>"
    "<体系><レベル>1</レベル><番号>1</番号><名称>河川改修</名称>"
    "<体系><レベル>2</レベル><番号>2</番号><名称>道路土工</名称>"
    "<体系><レベル>3</レベル><番号>3</番号><名称>掘削工</名称>"
    "<体系><レベル>4</レベル><番号>4</番号><名称>掘削</名称><規格>土砂</規格><単位>m3</単位>"
    "<数量>100</数量></体系>"
    "<体系><レベル>4</レベル><番号>5</番号><名称>積込</名称><単位>m3</単位><数量>50</数量>"
    "</体系></体系></体系>"
    "<体系><レベル>2</レベル><番号>6</番号><名称>法面工</名称>"
    "<体系><レベル>3</レベル><番号>7</番号><名称>植生工</名称>"
    "<体系><レベル>4</レベル><番号>8</番号><名称>種子吹付</名称><単位>m2</単位><数量>12.5"
    "</数量></体系></体系></体系>"
    "</体系></体系ブロック>"
    "<供用ブロック><供用 番号=\"1\"><項目>鋼矢板</項目><規格>Ⅲ型</規格><賃料>1</賃料>"
    "<備考>リース</備考></供用><供用 番号=\"9\"><項目>不要</項目></供用></供用ブロック></ROOT>";

// The shapes of 工程表 as the saved package holds them, back to front: kind, name, text, the ids
// a connector is glued to, its dash, arrowhead and colour, the from-anchor, group members.
const char *const kShapes = R"(
import sys, json, re, zipfile, openpyxl
import xml.etree.ElementTree as ET
openpyxl.load_workbook(sys.argv[1])
z = zipfile.ZipFile(sys.argv[1])
ns = {'xdr': 'http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing',
      'a': 'http://schemas.openxmlformats.org/drawingml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
rels = ET.fromstring(z.read('xl/worksheets/_rels/sheet1.xml.rels'))
target = [r.get('Target') for r in rels if r.get('Type').endswith('/drawing')]
ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
types = z.read('[Content_Types].xml').decode()
def shape(e):
    pr = e.find('.//xdr:cNvPr', ns)
    out = {'kind': e.tag.split('}')[1], 'name': pr.get('name'), 'id': int(pr.get('id'))}
    out['text'] = ''.join(t.text or '' for t in e.findall('.//a:t', ns))
    st, en = e.find('.//a:stCxn', ns), e.find('.//a:endCxn', ns)
    out['glue'] = [int(st.get('id')), int(st.get('idx')), int(en.get('id')),
                   int(en.get('idx'))] if st is not None and en is not None else []
    dash = e.find('xdr:spPr/a:ln/a:prstDash', ns)
    out['dash'] = dash.get('val') if dash is not None else ''
    tail = e.find('xdr:spPr/a:ln/a:tailEnd', ns)
    out['tail'] = tail.get('type') if tail is not None else ''
    color = e.find('xdr:spPr/a:ln/a:solidFill/a:srgbClr', ns)
    out['line'] = color.get('val') if color is not None else ''
    fill = e.find('xdr:spPr/a:solidFill/a:srgbClr', ns)
    out['fill'] = fill.get('val') if fill is not None else ''
    off, ext = e.find('.//a:xfrm/a:off', ns), e.find('.//a:xfrm/a:ext', ns)
    out['box'] = [int(off.get('x')), int(off.get('y')), int(ext.get('cx')), int(ext.get('cy'))]
    geom = e.find('xdr:spPr/a:prstGeom', ns)
    out['geom'] = geom.get('prst') if geom is not None else ''
    out['members'] = [m.find('.//xdr:cNvPr', ns).get('name') for m in e
                      if m.tag.split('}')[1] in ('sp', 'cxnSp', 'grpSp')]
    out['memberBoxes'] = [shape(m)['box'] for m in e
                          if m.tag.split('}')[1] in ('sp', 'cxnSp', 'grpSp')]
    return out
shapes = []
for t in target:
    d = ET.fromstring(z.read('xl/drawings/' + t.split('/')[-1]))
    for anchor in d:
        f = anchor.find('xdr:from', ns)
        for e in anchor:
            if e.tag.split('}')[1] in ('sp', 'cxnSp', 'grpSp'):
                s = shape(e)
                s['from'] = [int(f.find('xdr:col', ns).text), int(f.find('xdr:colOff', ns).text)]
                shapes.append(s)
print(json.dumps({'drawings': len(target), 'shapes': shapes,
                  'typed': types.count('drawing+xml')}, ensure_ascii=False))
)";

class ScheduleBook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GlobalSettings;
        // The settings a fresh installation has: a zeroed record would make every colour black.
        ApplyBuiltInDefaults(GlobalSettings, {});
        // The built-in options of the title block.
        GlobalSettings.KPLNJigoKbn = GlobalSettings.KPLNKojiKbn = GlobalSettings.KPLNKojiName =
            true;
        GlobalSettings.KPLNNKaiTitle = GlobalSettings.KPLNCalcName = false;
        GlobalSettings.PrintCompanyName = false;
        SetSchedulePeriodCount(PeriodCount());
        core.Doc.LoadFromString(QString::fromUtf8(kDocument));
        NormalizeTaskTree(core.Doc);
        static TCoSheetHead heads[3];
        core.ItemTree = NewCoTreeSheet(tree, treeFoot, true, &heads[0]);
        core.Data = NewCoDataSheet(data, dataFoot, false, &heads[1]);
        core.Chart = NewCoChartSheet(data, dataFoot, &heads[2]);
        core.BuildTree();
        core.LoadTasks(0);
        Period(0, "10", "11");
        Period(1, "15", "26");
        Period(2, "1", "5");
        Set(0).Usage[0] = QStringLiteral("1");
        Set(1).Usage[0] = QStringLiteral("1");
        Set(1).Usage[2] = QStringLiteral("3");
        Set(0).Amount = QStringLiteral("300");
        Set(1).Amount = QStringLiteral("200");
        core.RecalcSchedule(0);
        file = zqtest::TempRoot() + QStringLiteral("/schedule.xlsx");
    }
    void TearDown() override
    {
        SetSchedulePeriodCount(1);
        GlobalSettings = m_saved;
    }
    virtual int PeriodCount() const { return 1; }
    TTlObj &Set(int i) { return TaskKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow + i)); }
    TDtObj &First(int i) { return *Set(i).Periods->FindPeriod(1, true); }
    void Period(int i, const char *start, const char *days)
    {
        First(i).Start = QString::fromUtf8(start);
        First(i).Days = QString::fromUtf8(days);
        First(i).Added.clear();
        Set(i).RainRate = QStringLiteral("0");
    }
    void Write(int mode)
    {
        QFile::remove(file);
        TXlsOleBook book(nullptr);
        book.SetWriteSuppressed(false);
        ASSERT_GE(book.CreateBook(file, 2007, 0), 0);
        book.SelectBook(file);
        TCoBookLabels labels{QStringLiteral("国道"), QStringLiteral("改良"), QStringLiteral("90"),
                             QStringLiteral("適正"), false};
        TCoScheduleBook(core, labels, nullptr).WriteScheduleWorkbook(book, mode);
        ASSERT_EQ(book.CloseBook(file, true), 0);
    }
    // Name to shape of the chart sheet's drawing, and the names back to front.
    QJsonArray Shapes()
    {
        const QJsonObject got = zqtest::Python(QString::fromUtf8(kShapes), file);
        EXPECT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
        EXPECT_EQ(got["drawings"].toInt(), 1);
        EXPECT_EQ(got["typed"].toInt(), 1);
        return got["shapes"].toArray();
    }
    QJsonObject Read(const QString &program)
    {
        return zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
def v(sheet, ref):
    x = wb[sheet][ref].value
    return x if x is None or isinstance(x, (int, float, str)) else str(x)
out = {'sheets': wb.sheetnames, 'active': wb.active.title}
)") + program + QStringLiteral("\nprint(json.dumps(out, ensure_ascii=False))"),
                              file);
    }

    TBook tree, treeFoot, data, dataFoot;
    TCoEditCore core;
    zqtest::MessageScript messages;
    QString file;
    TZQRegistry m_saved;
};

TEST_F(ScheduleBook, TheFullBookHasTheChartDataAndUsageSheets)
{
    Write(kBookFull);
    const QJsonObject out = Read(QStringLiteral(R"(
c = '工程表'
out['chart'] = [v(c, r) for r in ['A1', 'B2', 'B3', 'B4', 'G5', 'A6', 'C6', 'G6', 'A11', 'B11',
    'C11', 'C12', 'D11', 'E11', 'A15', 'C15', 'A17', 'A29', 'A30', 'G31', 'G32']]
out['widths'] = [wb[c].column_dimensions[x].width for x in 'CDE']
out['merged'] = sorted(str(m) for m in wb[c].merged_cells.ranges if str(m).startswith('A1'))
out['align'] = [wb[c]['A11'].alignment.horizontal, wb[c]['A11'].alignment.vertical,
                wb[c]['A6'].alignment.horizontal]
d = '工程表データ'
out['data'] = [v(d, r) for r in ['C3', 'E5', 'I5', 'C7', 'A10', 'AD10', 'U11', 'A14', 'B14', 'C14',
    'C15', 'D14', 'F14', 'G14', 'H14', 'Q14', 'R14', 'U14', 'V14', 'AC14', 'A18', 'C19', 'T15']]
out['dataMerged'] = 'A14:A15' in [str(m) for m in wb[d].merged_cells.ranges]
u = '供用日数算出シート'
out['usage'] = [v(u, r) for r in ['A1', 'A6', 'B6', 'C6', 'D6', 'E6', 'F6', 'G6', 'E6', 'H6',
    'I6', 'J6', 'K6', 'L6', 'M6', 'A7', 'F7', 'I7', 'A15', 'G15', 'A17']]
out['titles'] = wb[u].print_title_rows
out['format'] = [wb[u]['J6'].number_format, wb[u]['K6'].number_format]
out['fills'] = [wb[u][r].fill.fgColor.rgb for r in ['A4', 'A6', 'E6']]
)"));
    ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
    EXPECT_EQ(out["sheets"].toArray(),
              QJsonArray({"工程表", "工程表データ", "供用日数算出シート"}));
    EXPECT_EQ(out["active"].toString(), QStringLiteral("工程表"));
    EXPECT_EQ(out["align"].toArray(), QJsonArray({"center", "center", "center"}));

    // Default options: title, 事業区分, 工事区分, 工事名, 工期; header rows 6-9; tasks from 11.
    const QJsonArray chart = out["chart"].toArray();
    const QJsonArray wantChart = {
        "工程表", "事業区分：国道", "工事区分：改良", "河川改修",
        "工期 2024/04/01～2024/06/30 (91日)", "№", "上段：種別\n下段：細別", "【全体工程表】", "1",
        "道路土工", "掘削工", "掘削", "m3", 100, "3", "植生工",
        // Filler rows numbered 4 to 10, then the closing row with the
        // notes.
        "4", "10", QJsonValue(), "「バーチャートは、土日、祝日期間を控除して表示されます、",
        "これらの抑制期間は雨休率に含まれていますのでご注意下さい。」"};
    EXPECT_EQ(chart, wantChart);
    // Widths as the file stores them: whole pixels plus the cell padding.
    const double widths[] = {20, 4.63, 4.88};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out["widths"].toArray()[i].toDouble(), (std::round(widths[i] * 7) + 5) / 7,
                    0.01);

    const QJsonArray dataCells = out["data"].toArray();
    const QJsonArray wantData = {"河川改修",
                                 "2024-04-01 00:00:00",
                                 0,
                                 1000000,
                                 "№",
                                 "摘要",
                                 "開始",
                                 "1",
                                 "道路土工",
                                 "掘削工",
                                 "掘削",
                                 "土砂",
                                 "m3",
                                 "300",
                                 100,
                                 "レ",
                                 1,
                                 StrToIntSafe(First(0).Start),
                                 double(StrToFloatSafe(First(0).Days)),
                                 StrToIntSafe(First(0).End),
                                 "3",
                                 "種子吹付",
                                 QJsonValue()};
    EXPECT_EQ(dataCells, wantData);
    EXPECT_TRUE(out["dataMerged"].toBool());

    // Usage 1: the first task from its working start, the second to its end; the stored texts.
    const QJsonArray usage = out["usage"].toArray();
    const int end = StrToIntSafe(First(1).End);
    const int start = StrToIntSafe(First(0).EffStart);
    const int days = end - start + 1;
    EXPECT_EQ(usage[0].toString(), QStringLiteral("供用日数算出シート"));
    EXPECT_EQ(usage[1].toInt(), 1);
    EXPECT_EQ(usage[2].toString(), QStringLiteral("鋼矢板"));
    EXPECT_EQ(usage[3].toString(), QStringLiteral("Ⅲ型"));
    EXPECT_EQ(usage[4].toString(), QStringLiteral("レ"));
    EXPECT_EQ(usage[5].toString(), QStringLiteral("掘削工\n掘削"));
    EXPECT_EQ(usage[6].toInt(), start);
    EXPECT_EQ(usage[7].toString(), QStringLiteral("～"));
    EXPECT_EQ(usage[9].toString(), QStringLiteral("掘削工\n積込"));
    EXPECT_EQ(usage[10].toInt(), end);
    EXPECT_EQ(usage[11].toString(), QStringLiteral("=I6-F6+1"));
    EXPECT_EQ(usage[12].toString(), QStringLiteral("=ROUND(J6/(365/12),2)"));
    EXPECT_EQ(usage[13].toInt(), ActualWorkDays(days, 0.5L));
    EXPECT_EQ(usage[14].toString(), QStringLiteral("リース"));
    // Usage 3 of the second task alone; the stored entry 9 names no usage and is not written.
    EXPECT_EQ(usage[15].toInt(), 2);
    EXPECT_EQ(usage[16].toInt(), StrToIntSafe(First(1).EffStart));
    EXPECT_EQ(usage[17].toInt(), end);
    EXPECT_EQ(usage[18].toInt(), 10);
    EXPECT_EQ(usage[19].toString(), QStringLiteral("～"));
    EXPECT_EQ(usage[20].toString(),
              QStringLiteral("※実作業日数（参考）＝（供用日数）÷（１＋雨休率）"
                             "　▼小数点以下切り上げ"));
    EXPECT_EQ(out["titles"].toString(), QStringLiteral("$1:$4"));
    EXPECT_EQ(out["format"].toArray(), QJsonArray({"0\"日間\"", "#0.00\"ヶ月\""}));
    // The fills are the true colours, not the palette's nearest (the grey came out lavender);
    // display-only cells in the built-in RGB(231, 255, 255).
    EXPECT_EQ(out["fills"].toArray(), QJsonArray({"FFD9D9D9", "FFD9D9D9", "FFE7FFFF"}));
}

// The period dates of 工程表データ fit their two merged columns, as a spreadsheet program sizes
// them: the widths count in digits of the Normal style (11 points), the date is in the
// sheet's 8 points. In the book's 11 points "2024年6月30日" needs 14 digits and showed as "###".
TEST_F(ScheduleBook, ThePeriodDatesFitTheirMergedColumns)
{
    Write(kBookFull);
    const QJsonObject out = Read(QStringLiteral(R"(
from openpyxl.utils import get_column_letter
d = wb['工程表データ']
normal = wb._fonts[0].sz
out['dates'] = []
for ref in ['E5', 'E6']:
    c = d[ref]
    m = next(m for m in d.merged_cells.ranges if ref in m)
    width = sum(d.column_dimensions[get_column_letter(i)].width
                for i in range(m.min_col, m.max_col + 1))
    shown = '%d年%d月%d日' % (c.value.year, c.value.month, c.value.day)
    digits = sum(1 if ord(ch) < 128 else 2 for ch in shown) * c.font.sz / normal
    out['dates'].append([str(m), c.number_format, shown, c.font.sz, normal, digits, width])
)"));
    ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
    const QJsonArray dates = out["dates"].toArray();
    ASSERT_EQ(dates.size(), 2);
    const char *const want[][2] = {{"E5:F5", "2024年4月1日"}, {"E6:F6", "2024年6月30日"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonArray d = dates[i].toArray();
        SCOPED_TRACE(d[2].toString().toStdString());
        EXPECT_EQ(d[0].toString(), QString::fromUtf8(want[i][0]));
        EXPECT_EQ(d[1].toString(), QStringLiteral("YYYY年M月D日"));
        EXPECT_EQ(d[2].toString(), QString::fromUtf8(want[i][1]));
        EXPECT_EQ(d[3].toDouble(), 8);
        EXPECT_EQ(d[4].toDouble(), 11);
        // One digit of the width goes to the cell's margins.
        EXPECT_LE(d[5].toDouble() + 1, d[6].toDouble());
    }
}

TEST_F(ScheduleBook, DisplayOnlyCellsAreFilledWithTheColourOfTheSettings)
{
    // Stored value (-1: built-in) and the fill the book stores, on the data sheet's information
    // block and on the usage sheet's item and filler rows.
    const struct
    {
        qint32 stored;
        const char *fill;
    } cases[] = {{-1, "FFE7FFFF"}, {0x0080FF, "FFFF8000"}, {0xC0C0C0, "FFC0C0C0"}};
    for (const auto &c : cases) {
        GlobalSettings.ColorBackOnlyDisplay = c.stored;
        Write(kBookFull);
        const QJsonObject out = Read(QStringLiteral(R"(
def fill(sheet, ref):
    f = wb[sheet][ref].fill
    return [f.patternType, f.fgColor.type, f.fgColor.rgb]
out['fills'] = [fill('工程表データ', r) for r in ['C3', 'E5']] + \
    [fill('供用日数算出シート', r) for r in ['E6', 'L6', 'F15']]
)"));
        ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
        const QJsonArray want = {"solid", "rgb", c.fill};
        for (const QJsonValue &f : out["fills"].toArray())
            EXPECT_EQ(f.toArray(), want) << c.stored;
    }
}

TEST_F(ScheduleBook, TheSimpleBookHasOneLinePerWorkTypeWithItsPeriodsMerged)
{
    Write(kBookSimple);
    const QJsonObject out = Read(QStringLiteral(R"(
c = '工程表'
out['chart'] = [v(c, r) for r in ['C6', 'A11', 'B11', 'C11', 'C12', 'E11', 'A13', 'B13', 'A15']]
out['hidden'] = [bool(wb[c].column_dimensions[x].hidden) or wb[c].column_dimensions[x].width == 0
                 for x in 'BCDE']
)"));
    ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
    EXPECT_EQ(out["hidden"].toArray(), QJsonArray({false, true, true, true}));
    EXPECT_EQ(out["chart"].toArray(), QJsonArray({QJsonValue(), "1", "道路土工", QJsonValue(),
                                                  QJsonValue(), QJsonValue(), "2", "法面工", "3"}));
}

namespace {

QJsonObject ShapeNamed(const QJsonArray &shapes, const QString &name)
{
    for (const QJsonValue &v : shapes)
        if (v.toObject()["name"].toString() == name)
            return v.toObject();
    return {};
}

QStringList NamesOf(const QJsonArray &shapes)
{
    QStringList names;
    for (const QJsonValue &v : shapes) {
        names << v.toObject()["name"].toString();
        for (const QJsonValue &m : v.toObject()["members"].toArray())
            names << m.toString();
    }
    return names;
}

} // namespace

// Two period columns: the second takes a period without days.
class ScheduleChart : public ScheduleBook
{
protected:
    int PeriodCount() const override { return 2; }
    void SetUp() override
    {
        ScheduleBook::SetUp();
        // The colours of the options' defaults (blue bars, orange non-working spans).
        GlobalSettings.KPLNColorCMsDt = GlobalSettings.KPLNColorCRest = -1;
    }
};

TEST_F(ScheduleChart, TheChartSheetDrawsTheScheduleAsNamedShapes)
{
    // Task 8's second period has an end but no days: no bar, and its link is left out.
    TDtObj &idle = *Set(2).Periods->FindPeriod(2, true);
    idle.Start = QStringLiteral("20");
    idle.Days = QStringLiteral("0");
    const auto link = [&](TDtObj &from, TDtObj &to) {
        from.Successors.AddLink(to.Owner->TaskNo, to.Number);
        to.Links.AddLink(from.Owner->TaskNo, from.Number);
    };
    link(First(0), First(1));
    link(idle, First(1));
    First(1).Priority = 1;
    Set(2).Holiday = QStringLiteral("0");
    First(2).Days = QStringLiteral("1");
    // One schedule-wide entry over the chart's first day, one of the first period's own.
    core.Holidays.AddItem(QStringLiteral("春休"), 3, 25, 4, 5, 2020, 9999, true, true);
    First(0).AllSettings = 0;
    First(0).Holidays.AddItem(QStringLiteral("休工"), 5, 1, 5, 3, 2020, 9999, true, true);
    core.RecalcSchedule(0);
    // An end the calculation leaves, as a stored schedule may hold it.
    idle.End = QStringLiteral("20");
    Write(kBookFull);
    ASSERT_GT(core.Info.ChartStart, QDate(2024, 3, 25));
    const QJsonArray shapes = Shapes();
    const QStringList names = NamesOf(shapes);

    for (const char *name : {"Dbar4-1", "DsaibetuTxt4-0", "DsDayTxt4-0", "DeDayTxt4-0", "Dbar5-1",
                             "Dbar8-1", "DsaibetuTxt8-0", "bananaLine"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("Dbar8-2")));
    EXPECT_FALSE(names.contains(QStringLiteral("DsaibetuTxt8-1")));
    EXPECT_TRUE(names.filter(QRegularExpression(QStringLiteral("^M"))).isEmpty());
    const QString days =
        QString::number(StrToIntSafe(First(1).End) - StrToIntSafe(First(1).Start) + 1);
    EXPECT_EQ(ShapeNamed(shapes, QStringLiteral("DsaibetuTxt5-0"))["text"].toString(),
              QStringLiteral("*積込_%1日").arg(days));
    EXPECT_TRUE(ShapeNamed(shapes, QStringLiteral("DsaibetuTxt4-0"))["text"].toString().startsWith(
        QStringLiteral(" 掘削_")));

    // Back to front: the bars of tasks that stop on holidays, the non-working rectangles, then
    // the rest in order of creation.
    ASSERT_GE(shapes.size(), 5);
    EXPECT_EQ(QSet<QString>({names[0], names[1]}),
              QSet<QString>({QStringLiteral("Dbar4-1"), QStringLiteral("Dbar5-1")}));
    EXPECT_EQ(names[2], QStringLiteral("hukadou1"));
    EXPECT_EQ(names[3], QStringLiteral("hukadou1"));
    EXPECT_EQ(shapes[4].toObject()["name"].toString(), QStringLiteral("DsaibetuTxt4-0"));
    EXPECT_GT(names.indexOf(QStringLiteral("Dbar8-1")), 4);
    EXPECT_EQ(ShapeNamed(shapes, QStringLiteral("Dbar8-1"))["fill"].toString(),
              QStringLiteral("0000FF"));
    EXPECT_EQ(shapes[3].toObject()["fill"].toString(), QStringLiteral("FCD5B4"));
    // The end label stands 5 points before the bar's end, pushed right on a one-day bar where it
    // would run into the start label.
    const auto gap = [&](const char *bar, const char *label) {
        const QJsonArray b = ShapeNamed(shapes, QString::fromUtf8(bar))["box"].toArray();
        const QJsonArray l = ShapeNamed(shapes, QString::fromUtf8(label))["box"].toArray();
        return (l[0].toInt() - b[0].toInt() - b[2].toInt()) / 12700.0;
    };
    EXPECT_NEAR(gap("Dbar4-1", "DeDayTxt4-0"), -5, 0.01);
    EXPECT_GT(gap("Dbar8-1", "DeDayTxt8-0"), -4);
    // The schedule-wide rectangle is cut at the chart's first day; its label counts all 12 days.
    EXPECT_EQ(shapes[3].toObject()["from"].toArray(), QJsonArray({6, 0}));
    QStringList texts;
    for (const QJsonValue &v : shapes)
        texts << v.toObject()["text"].toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("3/25～4/5(12日):春休")));
    EXPECT_TRUE(texts.contains(QStringLiteral("5/1～5/3(3日):休工")));

    // One link connector, glued to the right side of 4-1 and the left side of 5-1.
    std::vector<QJsonObject> glued;
    for (const QJsonValue &v : shapes)
        if (!v.toObject()["glue"].toArray().isEmpty())
            glued.push_back(v.toObject());
    ASSERT_EQ(glued.size(), 1u);
    const int from = ShapeNamed(shapes, QStringLiteral("Dbar4-1"))["id"].toInt();
    const int to = ShapeNamed(shapes, QStringLiteral("Dbar5-1"))["id"].toInt();
    EXPECT_EQ(glued[0]["glue"].toArray(), QJsonArray({from, 3, to, 1}));
    EXPECT_EQ(glued[0]["dash"].toString(), QStringLiteral("dash"));

    // The cost curve: one group from the first to the last segment.
    const QJsonArray curve = ShapeNamed(shapes, QStringLiteral("bananaLine"))["members"].toArray();
    ASSERT_GE(curve.size(), 3);
    EXPECT_EQ(curve.first().toString(), QStringLiteral("DlineFirst"));
    EXPECT_EQ(curve.last().toString(), QStringLiteral("DlineLast"));
    EXPECT_TRUE(
        curve[1].toString().contains(QRegularExpression(QStringLiteral("^Dline\\d+_[\\d.]+$"))));

    // The chain 4-1 → 5-1: dotted blue arrows in front of everything, the last with a head.
    int arrows = 0;
    for (const QJsonValue &v : shapes)
        if (v.toObject()["dash"].toString() == u"sysDot") {
            ++arrows;
            EXPECT_EQ(v.toObject()["line"].toString(), QStringLiteral("0000FF"));
        }
    EXPECT_GE(arrows, 2);
    EXPECT_EQ(shapes.last().toObject()["dash"].toString(), QStringLiteral("sysDot"));
    EXPECT_EQ(shapes.last().toObject()["tail"].toString(), QStringLiteral("triangle"));
}

TEST_F(ScheduleBook, ACostCurveOverItsTotalStopsAtTheFullLine)
{
    // 500 of task amounts against a total of 100: the curve meets the 100 % line at once.
    TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {sched::kMirrorBlock});
    core.Doc.WriteString(mirror, QStringLiteral("100"), QStringLiteral("直接工事費"));
    Write(kBookFull);
    const QJsonObject got = zqtest::Python(QString::fromUtf8(kShapes), file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    QJsonArray curve, boxes;
    for (const QJsonValue &v : got["shapes"].toArray())
        if (v.toObject()["name"].toString() == u"bananaLine") {
            curve = v.toObject()["members"].toArray();
            boxes = v.toObject()["memberBoxes"].toArray();
        }
    ASSERT_GE(curve.size(), 3);
    ASSERT_EQ(boxes.size(), curve.size());
    EXPECT_EQ(curve.first().toString(), QStringLiteral("DlineFirst"));
    EXPECT_EQ(curve.last().toString(), QStringLiteral("DlineLast"));
    // The full line lies three tasks of two 27-point rows above the foot of the last task: the
    // segment before the last one ends on it, none before runs above it.
    const int foot = boxes[0].toArray()[1].toInt();
    const int full = foot - 3 * 2 * 27 * 12700;
    for (qsizetype i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_GE(boxes[i].toArray()[1].toInt(), full) << i;
    EXPECT_EQ(boxes[boxes.size() - 2].toArray()[1].toInt(), full);
}

TEST_F(ScheduleBook, AComparisonDrawsTheComparedBarsAboveTheCurrentOnes)
{
    core.SetScheduleMode(TCoEditCore::ModeForRevision(1), false);
    core.Mode.Revision = 1;
    ASSERT_TRUE(core.HasComparison());
    CopyValueSet(CompareKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow)), Set(0),
                 core.TaskOfRow(kFirstBodyRow));
    core.RecalcSchedule(0);
    Write(kBookFull);
    const QJsonArray shapes = Shapes();
    const QJsonArray compared = ShapeNamed(shapes, QStringLiteral("Mbar4-1"))["box"].toArray();
    const QJsonArray current = ShapeNamed(shapes, QStringLiteral("Dbar4-1"))["box"].toArray();
    ASSERT_EQ(compared.size(), 4);
    ASSERT_EQ(current.size(), 4);
    // The middle of the task's upper row and of its lower row (27 points each).
    EXPECT_EQ(current[1].toInt() - compared[1].toInt(), 27 * 12700);
    EXPECT_EQ(ShapeNamed(shapes, QStringLiteral("MsaibetuTxt4-0"))["text"].toString(),
              ShapeNamed(shapes, QStringLiteral("DsaibetuTxt4-0"))["text"].toString());
}

TEST_F(ScheduleBook, TheSimpleChartHasBarsAndMarksButNoLinksArrowsOrCurveWithoutCost)
{
    TXMLNode *mirror = core.Doc.FindNode(core.Doc.FindRoot(), {sched::kMirrorBlock});
    core.Doc.WriteString(mirror, QStringLiteral("0"), QStringLiteral("直接工事費"));
    First(0).AllSettings = 0;
    First(0).Holidays.AddItem(QStringLiteral("休工"), 5, 1, 5, 3, 2020, 9999, true, true);
    First(0).Successors.AddLink(First(1).Owner->TaskNo, 1);
    First(1).Links.AddLink(First(0).Owner->TaskNo, 1);
    core.RecalcSchedule(0);
    Write(kBookSimple);
    // The bars stand over the chart columns only where the hidden columns take no room.
    const QJsonObject read = Read(QStringLiteral(
        "out['hidden'] = [wb['工程表'].column_dimensions[x].hidden for x in 'CDE']"));
    EXPECT_EQ(read["hidden"].toArray(), QJsonArray({true, true, true}));
    const QJsonArray shapes = Shapes();
    const QStringList names = NamesOf(shapes);
    EXPECT_TRUE(names.filter(QStringLiteral("line")).isEmpty());
    EXPECT_FALSE(names.contains(QStringLiteral("hukadou1")));
    // 掘削 and the linked 積込 that follows it make one bar of 道路土工; 法面工 has its own.
    EXPECT_EQ(names.filter(QRegularExpression(QStringLiteral("^Dbar\\d+-\\d+$"))).size(), 2);
    for (const QJsonValue &v : shapes) {
        const QJsonObject s = v.toObject();
        EXPECT_EQ(s["kind"].toString(), QStringLiteral("sp")) << s["name"].toString().toStdString();
        EXPECT_TRUE(s["name"].toString().startsWith(u'D'));
        if (s["name"].toString().startsWith(QStringLiteral("DsaibetuTxt")))
            EXPECT_TRUE(s["text"].toString().startsWith(QStringLiteral(" 道路土工_")) ||
                        s["text"].toString().startsWith(QStringLiteral(" 法面工_")));
    }
}

TEST_F(ScheduleBook, WholeNumbersOfTheQuantityColumnShowNoDecimals)
{
    Write(kBookFull);
    // The conditions as the package holds them, and the chart sheet's quantities as LibreOffice
    // shows them: as written, and after the spreadsheet changed two of them.
    const QJsonObject out =
        zqtest::Python(QString::fromUtf8(zqtest::kOfficeRows) + QStringLiteral(R"(
import sys, json, os, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
def rules(sheet):
    out = []
    for cf in wb[sheet].conditional_formatting:
        for r in cf.rules:
            out.append([str(cf.sqref), r.type, r.formula, r.dxf.numFmt.formatCode, bool(r.stopIfTrue)])
    return out
out = {'chart': rules('工程表'), 'data': rules('工程表データ'),
       'cell': [wb['工程表']['E11'].number_format, wb['工程表データ']['H14'].number_format]}
def quantities(p):
    rows = office_rows(p)
    return [rows[r - 1][4] for r in (11, 13, 15)] if rows is not None else None
out['shown'] = quantities(path)
ws = wb['工程表']
ws['E11'] = 7.25
ws['E15'] = 12
edited = os.path.join(os.path.dirname(path), 'edited.xlsx')
wb.save(edited)
out['edited'] = quantities(edited)
print(json.dumps(out, ensure_ascii=False))
)"),
                       file);
    ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
    const auto rule = [](const char *range, const char *cell) {
        return QJsonArray({QString::fromUtf8(range), "expression",
                           QJsonArray({QStringLiteral("RIGHT(TEXT(%1, \"0.#\"), 1)=\".\"")
                                           .arg(QString::fromUtf8(cell))}),
                           "#,###", false});
    };
    // From below the label row to above the closing row; on the data sheet two columns.
    EXPECT_EQ(out["chart"].toArray(), QJsonArray({rule("E11:E30", "E11")}));
    EXPECT_EQ(out["data"].toArray(), QJsonArray({rule("H14:H19", "H14"), rule("I14:I19", "I14")}));
    // The cells keep the column's format; only the condition drops the decimals.
    EXPECT_EQ(out["cell"].toArray(), QJsonArray({"#,##0.###", "#,##0.###"}));
    if (out["shown"].isNull())
        GTEST_SKIP() << "LibreOffice is not installed";
    EXPECT_EQ(out["shown"].toArray(), QJsonArray({"100", "50", "12.5"}));
    EXPECT_EQ(out["edited"].toArray(), QJsonArray({"7.25", "50", "12"}));
}

TEST_F(ScheduleBook, AComparisonPutsTheComparedValueAboveTheCurrentOne)
{
    core.SetScheduleMode(TCoEditCore::ModeForRevision(1), false);
    ASSERT_TRUE(core.HasComparison());
    core.Mode.Revision = 1;
    CompareKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow)).Quantity = QStringLiteral("80");
    CompareKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow + 1)).Quantity =
        TaskKindData(core.Mode, *core.TaskOfRow(kFirstBodyRow + 1)).Quantity;
    Write(kBookFull);
    const QJsonObject out = Read(QStringLiteral(R"(
d = '工程表データ'
out['cells'] = [v(d, r) for r in ['H14', 'H15', 'H16', 'H17', 'AD8', 'AD9']]
out['note'] = wb[d]['C3'].number_format
out['chart'] = [v('工程表', r) for r in ['E11', 'E12']]
)"));
    ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
    const double q0 = StrToFloatSafe(Set(0).Quantity), q1 = StrToFloatSafe(Set(1).Quantity);
    EXPECT_EQ(out["cells"].toArray(),
              QJsonArray({80, q0, QJsonValue(), q1, "上段 ： 当初", "下段 ： 今回"}));
    EXPECT_EQ(out["note"].toString(), QStringLiteral("@ \"（変更　第１回）\""));
    EXPECT_EQ(out["chart"].toArray(), QJsonArray({80, q0}));
}

// ---------------------------------------------------------------- usage items

TEST(UsageItems, FirstStartAndLastEndOfEveryNumberInNumberOrder)
{
    SetSchedulePeriodCount(1);
    TSlList tasks;
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT/>"));
    TTrObj node;
    const auto task = [&](const char *start, const char *end, std::array<QString, 3> usage) {
        TSlObj *t = tasks.AddNew(true);
        t->Node = &node;
        TTlObj &set = TaskKindData(TCoScheduleMode{}, *t);
        ResetValueSet(set, t, true);
        TDtObj *p = set.Periods->FindPeriod(1, true);
        p->EffStart = QString::fromUtf8(start);
        p->End = QString::fromUtf8(end);
        set.Usage = usage;
        return t;
    };
    TSlObj *a = task("10", "20", {QStringLiteral("3"), QString(), QStringLiteral("3")});
    TSlObj *b = task("15", "40", {QStringLiteral("3"), QStringLiteral("1"), QString()});
    TSlObj *c = task("5", "", {QStringLiteral("1"), QString(), QString()}); // no end: not counted
    TUDnList list;
    CollectUsageItems(TCoScheduleMode{}, {a, b, c}, doc, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->Key, 1);
    EXPECT_EQ(list[0]->FirstTask, b);
    EXPECT_EQ(UsageDays(*list[0]), 26);
    EXPECT_EQ(list[1]->Key, 3);
    EXPECT_EQ(list[1]->FirstTask, a);
    EXPECT_EQ(list[1]->LastTask, b);
    EXPECT_EQ(UsageDays(*list[1]), 31);
    // 31 / 1.5 = 20.67, rounded up.
    EXPECT_EQ(ActualWorkDays(31, 0.5L), 21);
    EXPECT_EQ(ActualWorkDays(31, -1), 0);
}

TEST_F(ScheduleBook, TheUsageSheetShowsOneRowPerNumberAndStoresWhatIsTyped)
{
    TBook work, foot;
    TSheetHead head;
    TCoUsageSheet usage;
    TSheet &s = *usage.Build(work, foot, &head);
    usage.Load(core);
    ASSERT_EQ(s.GetRowCount(), coudn::kHeadRows + 2) << "usage 1 and 3, no template row left";
    const auto value = [&](int c, int r) { return s.CellForWrite(c, r)->ValueText(0); };
    const auto shown = [&](int c, int r) { return s.CellForWrite(c, r)->DisplayText(0); };
    const int start = StrToIntSafe(First(0).EffStart), end = StrToIntSafe(First(1).End);
    const int days = end - start + 1;
    EXPECT_EQ(value(coudn::kColItem, coudn::kFirstRow), QStringLiteral("鋼矢板"));
    EXPECT_EQ(value(coudn::kColRent, coudn::kFirstRow), QStringLiteral("1"));
    EXPECT_EQ(value(coudn::kColFirst, coudn::kFirstRow), QStringLiteral("掘削工\r\n掘削"));
    EXPECT_EQ(value(coudn::kColStart, coudn::kFirstRow).toInt(), start);
    EXPECT_EQ(value(coudn::kColLast, coudn::kFirstRow), QStringLiteral("掘削工\r\n積込"));
    EXPECT_EQ(value(coudn::kColEnd, coudn::kFirstRow).toInt(), end);
    EXPECT_EQ(shown(coudn::kColDays, coudn::kFirstRow), QStringLiteral("%1 日間").arg(days));
    EXPECT_EQ(shown(coudn::kColMonths, coudn::kFirstRow),
              QString::number(double(UsageMonths(days)), 'f', 2) + QStringLiteral("ヶ月"));
    EXPECT_EQ(shown(coudn::kColWork, coudn::kFirstRow),
              QStringLiteral("%1 日間").arg(ActualWorkDays(days, core.Info.Rate)));
    EXPECT_EQ(value(coudn::kColTilde, coudn::kFirstRow + 1), QStringLiteral("～"));
    EXPECT_TRUE(value(coudn::kColItem, coudn::kFirstRow + 1).isEmpty());
    EXPECT_TRUE(s.CellForWrite(coudn::kColRent, coudn::kFirstRow + 1)->InputType ==
                CellCode::ItCheckBox);
    // 31 days are 1.02 months (31 / 30.4167 = 1.019).
    EXPECT_EQ(double(UsageMonths(31)), 1.02);

    // Only the four texts take an edit; a display-only column keeps its value.
    EXPECT_TRUE(usage.Edit(coudn::kColRemarks, coudn::kFirstRow + 1, QStringLiteral("仮設")));
    EXPECT_TRUE(usage.Edit(coudn::kColRent, coudn::kFirstRow, QStringLiteral("0")));
    EXPECT_FALSE(usage.Edit(coudn::kColDays, coudn::kFirstRow, QStringLiteral("5")));
    EXPECT_EQ(shown(coudn::kColDays, coudn::kFirstRow), QStringLiteral("%1 日間").arg(days));
    EXPECT_FALSE(usage.Edit(coudn::kColItem, coudn::kHeadRows, QStringLiteral("見出し")));
    usage.Save(core.Doc);
    // Entry 9 names no usage any more and goes; blank texts are not written.
    TXMLNode *block = core.Doc.FindNode(core.Doc.FindRoot(), {QStringLiteral("供用ブロック")});
    ASSERT_NE(block, nullptr);
    QStringList entries;
    for (TXMLNode *e = core.Doc.GetNode(block, {QStringLiteral("供用")}); e;
         e = core.Doc.NextNode(e)) {
        QString line = QString::number(core.Doc.ReadAttrInteger(e, QStringLiteral("番号"), 0));
        for (const char *name : {"項目", "規格", "賃料", "備考"})
            line += u'|' + core.Doc.ReadString(e, QString::fromUtf8(name), QStringLiteral("-"));
        entries << line;
    }
    EXPECT_EQ(entries, QStringList({QStringLiteral("1|鋼矢板|Ⅲ型|0|リース"),
                                    QStringLiteral("3|-|-|-|仮設")}));
    for (int c = 1; c <= coudn::kCols; ++c)
        s.CellForWrite(c, coudn::kFirstRow)->Texts[0].clear();
    usage.Load(core);
    EXPECT_EQ(value(coudn::kColRemarks, coudn::kFirstRow + 1), QStringLiteral("仮設"))
        << "read back";
}

// ---------------------------------------------------------------- import

class ScheduleImport : public ScheduleBook
{
protected:
    // A data sheet as a person may have edited it: labels in the header rows, the body from
    // row 14 (the row of "№" + 4).
    void MakeBook(const QString &rows)
    {
        QFile::remove(file);
        const QJsonObject out = zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.Workbook()
ws = wb.create_sheet('工程表データ')
for col, text in [(1, '№'), (2, '工種'), (3, '上段：種別\n下段：細別'), (6, '単位'),
                  (8, '数量'), (16, '雨休率'), (21, '期間1')]:
    ws.cell(10, col, text)
ws.cell(11, 9, '日当り作業量')
ws.cell(11, 10, '標準作業日数')
rows = )") + rows + QStringLiteral(R"(
for r, cells in rows:
    for col, value in cells.items():
        ws.cell(r, int(col), value)
wb.save(sys.argv[1])
print(json.dumps({}))
)"),
                                               file);
        ASSERT_FALSE(out.contains("error")) << out["error"].toString().toStdString();
    }
    void Import()
    {
        TXlsOleBook book(nullptr);
        ASSERT_GE(book.ReadBook(file), 0);
        book.SelectBook(file);
        ImportScheduleSheet(book, core);
        book.CloseBook(file, false);
    }
};

TEST_F(ScheduleImport, QuantityAndFirstPeriodComeBackIntoTheMatchingTasks)
{
    MakeBook(QStringLiteral(R"([
  (14, {1: '1', 2: '道路土工', 3: '掘削工', 8: '1,234.50', 21: '3', 22: '12', 23: '', 24: '2',
        25: '1'}),
  (15, {3: '掘削'}),
  (16, {1: '2', 2: '道路土工', 3: '掘削工', 8: '', 22: '7'}),
  (17, {3: '積込'}),
  (18, {1: '3'}),
  (19, {2: '法面工', 3: '植生工', 8: 'abc', 21: '1', 22: '3,5'}),
  (20, {3: '種子吹付'}),
  (25, {2: '準備工', 8: '99', 21: '1', 22: '4'}),
  (37, {2: '道路土工', 3: '掘削工', 8: '5'}),
  (38, {3: '掘削'}),
])"));
    First(1).Days = QStringLiteral("6");
    Import();
    // 1,234.50 is read tolerantly; 開始 filled: 日数 and its standard days, 加算 emptied.
    EXPECT_EQ(Set(0).Quantity, QStringLiteral("1234.5"));
    EXPECT_EQ(First(0).Days, QStringLiteral("12"));
    EXPECT_EQ(First(0).StdDays, QStringLiteral("12"));
    EXPECT_EQ(First(0).Added, QString());
    EXPECT_EQ(First(0).Crews, QStringLiteral("2"));
    // An empty 数量 empties it; an empty 開始 leaves period 1 as it was.
    EXPECT_EQ(Set(1).Quantity, QString());
    EXPECT_EQ(First(1).Days, QStringLiteral("6"));
    // A quantity without digits reads as 0; "3,5" as 35. The task after ten blank rows (36) is
    // never reached (37). A filler with only its № counts as blank.
    EXPECT_EQ(Set(2).Quantity, QStringLiteral("0"));
    EXPECT_EQ(First(2).Days, QStringLiteral("35"));
}

TEST_F(ScheduleImport, EqualPathsGoInOrderAndFallBackOnTheLastImported)
{
    // Two imported tasks of one path: the first to the upper editor row, the second to the lower.
    core.TaskOfRow(kFirstBodyRow + 1)->Node->TrNam = QStringLiteral("掘削");
    const QString untouched = Set(2).Quantity;
    MakeBook(QStringLiteral(R"([
  (14, {2: '道路土工', 3: '掘削工', 8: '11'}), (15, {3: '掘削'}),
  (16, {2: '道路土工', 3: '掘削工', 8: '22'}), (17, {3: '掘削'}),
  (18, {2: '法面工'}),
])"));
    Import();
    EXPECT_EQ(Set(0).Quantity, QStringLiteral("11"));
    EXPECT_EQ(Set(1).Quantity, QStringLiteral("22"));
    // Only 工種 filled: 種別 and 細別 are 工種, which no editor task has.
    EXPECT_EQ(Set(2).Quantity, untouched);

    // One imported task for two editor tasks of its path: both receive it.
    MakeBook(QStringLiteral(R"([(14, {2: '道路土工', 3: '掘削工', 8: '7'}), (15, {3: '掘削'})])"));
    Import();
    EXPECT_EQ(Set(0).Quantity, QStringLiteral("7"));
    EXPECT_EQ(Set(1).Quantity, QStringLiteral("7"));
}

TEST_F(ScheduleImport, TheWrittenBookReadsBackUnchanged)
{
    Write(kBookFull);
    const QString quantity = Set(0).Quantity;
    const QString days = First(2).Days;
    Set(0).Quantity = QStringLiteral("1");
    First(2).Days = QStringLiteral("99");
    Import();
    EXPECT_EQ(StrToFloatSafe(Set(0).Quantity), StrToFloatSafe(quantity));
    EXPECT_EQ(StrToFloatSafe(First(2).Days), StrToFloatSafe(days));
}

TEST_F(ScheduleImport, AMissingSheetOrLabelIsTheBookLayersError)
{
    const struct
    {
        const char *python;
        const char16_t *message;
    } cases[] = {
        {"wb = openpyxl.Workbook(); wb.active.title = '工程表'", u"シートを選択できません。"},
        {"wb = openpyxl.Workbook(); wb.create_sheet('工程表データ').cell(10, 1, '№')",
         u"セル参照エラー"},
    };
    for (const auto &c : cases) {
        QFile::remove(file);
        zqtest::Python(QStringLiteral("import sys, openpyxl\n") + QString::fromUtf8(c.python) +
                           QStringLiteral("\nwb.save(sys.argv[1])\nprint('{}')"),
                       file);
        const QString before = Set(0).Quantity;
        try {
            Import();
            ADD_FAILURE() << "no error";
        } catch (const EZQError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.message));
        }
        EXPECT_EQ(Set(0).Quantity, before);
    }
}

} // namespace
