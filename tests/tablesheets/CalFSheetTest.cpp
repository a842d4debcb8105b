// The figure sheets without a window: both layouts built into a book, stored rows loaded with
// their texts computed from their figures (the quantities against Python's decimal arithmetic
// at the same roundings), and saved back.
#include "ZqTest.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/MarumeList.h"
#include "tablesheets/CalFPrint.h"
#include "tablesheets/CalFSheet.h"
#include "tablesheets/CalXSheet.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

// Rounding of the unit quantity, the quantity and the three dimension targets.
TMarume Roundings()
{
    // The Python script below repeats these digits, and only the digits are set here. Changing
    // them on one side alone makes the expected quantities differ from the sheet's.
    TMarume m;
    m.C.Digits = 3;
    m.S.Digits = 2;
    m.E[0].Digits = 2;
    m.E[1].Digits = 2;
    m.E[2].Digits = 0;
    return m;
}

// Builds one of the figure sheets for a sheet kind and keeps the books, the table and the row
// model together, since the table holds a pointer to the rows member. Tests put records in through
// Load, which also evaluates the sheet, and then read the displayed texts.
struct TFigureSheet
{
    TBook work;
    TBook foot;
    TCalXSheet table;
    TCalFRows rows;
    TSheetPair pair;

    explicit TFigureSheet(int kind, int numPosition = 0)
    {
        TLsObj ls;
        ls.LsTyp = kind;
        ls.LsNo = 9;
        table.RowEvents = &rows;
        table.Options = {numPosition, false};
        pair = table.BuildLayout(work, foot, ls, CalFLayout(kind, numPosition));
        // The sheet kind decides between volume and area. In a volume sheet the D figure is a
        // length that multiplies the area, except for the obelisk, which uses D as a dimension.
        rows.Volume = FigureSheetVolume(kind);
        rows.SheetNo = ls.LsNo;
        rows.KindCode = SheetKindCode(kind);
        rows.Marume = Roundings();
        // The row model and the book's own rounding list get the same roundings, so computed texts
        // and cells agree.
        ApplyMarumeItems(*W().GetMarumeList(), rows.Marume);
    }
    TSheet &W() { return *pair.Work; }
    TSheet &F() { return *pair.Foot; }
    void Load(TMemCLW &stored)
    {
        // Rows come first, evaluation second: the displayed texts are read from evaluated cells.
        rows.Load(W(), stored);
        W().RecalcAll();
    }
    QString Shown(int col, int row) { return W().GetCell(col, row, 2)->DisplayText(0).trimmed(); }
};

// A stored row of a figure: kind text, A to E and the count.
void AddStoredRow(TMemCLW &rows, const QString &kind, const QStringList &dims, int deleted = 0)
{
    rows.AddRow();
    // A new record is added at the end, so the last index selects it before its fields are set.
    rows.SetRow(rows.Count() - 1);
    rows.SetInteger(clwCALCLISTNO, 100 + rows.Count());
    rows.SetInteger(clwDELCOUNT, deleted);
    rows.SetString(clwCALCLISTSOKUTEN, QStringLiteral("No.%1").arg(rows.Count()));
    TXMLTag xml;
    // The figure is stored as tagged text in one field: the kind by its name, then one tag for
    // each dimension and one for the count.
    TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%blcalc"_s});
    xml.WriteString(block, kind, u"%typ"_s);
    const QString tags[] = {u"%a"_s, u"%b"_s, u"%c"_s, u"%d"_s, u"%e"_s, u"%num"_s};
    // value() gives an empty string past the end of the list, so a case may list fewer than six
    // figures, as the deleted rectangle does with two.
    for (int i = 0; i < 6; ++i)
        xml.WriteString(block, dims.value(i), tags[i]);
    rows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
}

// The quantity of each case by Python's decimal arithmetic, rounding half up as the sheet's
// rounding kind 1 does: the dimensions at their digits, the unit quantity at 3, the quantity at 2.
QStringList PythonQuantities(const QStringList &cases)
{
    // Each input line is kind;volume;a;b;c;d;e;count, and the script needs all eight fields. Kinds
    // 0 to 4 are Heron, triangle, rectangle, trapezoid and circle sector; anything else is taken
    // as the obelisk. Every step is rounded before the next one uses it. For a circle of 2.5 over
    // 90 degrees and 7.5 long, the area 1.22718 becomes 1.227, times 7.5 is 9.2025 and becomes
    // 9.203, and a count of 1 gives 9.20.
    static const char *kScript = R"(
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext
getcontext().prec = 40
PI = D('3.14159265358979323846264338327950288')
def r(x, d): return x.quantize(D(1).scaleb(-d), rounding=ROUND_HALF_UP)
for line in sys.stdin.read().split('\n'):
    if not line: continue
    f = line.split(';')
    kind, volume = int(f[0]), f[1] == '1'
    a, b, c, d, e = (r(D(x or '0'), 2) for x in f[2:7])
    n = r(D(f[7] or '0'), 0 if volume else 2)
    if kind == 0:
        h = r((a + b + c) / 2, 3)
        u = r((h * (h - a) * (h - b) * (h - c)).sqrt(), 3)
    elif kind == 1: u = r(a * b / 2, 3)
    elif kind == 2: u = r(a * b, 3)
    elif kind == 3: u = r((a + b) * c / 2, 3)
    elif kind == 4: u = r((a / 2) ** 2 * PI * (b / 360), 3)
    else: u = r(c / 6 * (a * d + b * e + (a + b) * (d + e)), 3)
    if volume and kind != 5: u = r(u * d, 3)
    print(r(u * n, 2))
)";
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kScript)});
    EXPECT_TRUE(python.waitForStarted());
    python.write(cases.join(u'\n').toUtf8() + '\n');
    // The script reads its input to the end before it computes, so the channel has to be closed;
    // otherwise it would keep waiting and the wait below would time out.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished());
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Skipping empty parts drops the piece after the last line break, which leaves one quantity
    // per case in input order.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(CalFSheet, BothLayoutsOfBothSheets)
{
    // The expected layout of a sheet. Sheets that print the station have a wider formula column, a
    // lower template row and another paper orientation than those that do not. Number position 1
    // moves the foot's total from row 4 to row 3.
    struct Case
    {
        int kind;
        int numPosition;
        const char16_t *quantityHeading;
        bool stationPrinted;
        Extended formulaWidth;
        Extended templateHeight;
        int totalRow;
        uint8_t memoInput;
    };
    const Case cases[] = {
        {0x443000, 0, u"体　積(m3)", false, 52.5L, 67.5L, 4, 0},
        {0x443100, 1, u"体　積(m3)", true, 74.25L, 44, 3, 1},
        {0x454000, 0, u"面　積(m2)", false, 52.5L, 67.5L, 4, 0},
        {0x454100, 0, u"面　積(m2)", true, 74.25L, 44, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TFigureSheet s(c.kind, c.numPosition);
        TSheet &w = s.W();
        EXPECT_EQ(w.GetColCount(), 5);
        EXPECT_EQ(w.GetCell(4, 1, 2)->ValueText(0), QString::fromUtf16(c.quantityHeading));
        EXPECT_EQ(w.GetCell(3, 1, 2)->ValueText(0), u"算　　　　　式");
        EXPECT_EQ(w.GetColRecord(1, 0)->Output != 0, c.stationPrinted);
        EXPECT_EQ(w.GetColRecord(3, 0)->Size, c.formulaWidth);
        EXPECT_EQ(w.GetRowRecord(2, 0)->Size, c.templateHeight);
        EXPECT_EQ(w.PaperOrient, c.stationPrinted ? 0 : 2);
        EXPECT_EQ(w.HeadRecord->PageType, FigureSheetVolume(c.kind) ? 2 : 1);
        // The 算式 column takes five lines of what fits it, the quantity is entered by the
        // figure only and always takes a memo value.
        const TCellObj *formula = w.GetCell(3, 2, 2);
        EXPECT_GT(formula->WrapWidth, 0);
        EXPECT_EQ(formula->InputLength, 5 * formula->WrapWidth);
        EXPECT_EQ(TCalFRows::FormulaLines(w, 2), 5);
        EXPECT_EQ(w.GetCell(4, 2, 2)->Protect, CellCode::PrAll);
        EXPECT_EQ(w.GetColRecord(4, 0)->DefCell->MemoInput, c.memoInput);
        EXPECT_EQ(s.F().GetCell(1, 2, 2)->ValueText(0), u"小　　　　　計");
        EXPECT_EQ(s.F().GetCell(1, 4, 2)->ValueText(0), u"合　　　　　計");
        // The sheet's total reaches the tree from the foot's total value row.
        const TLnkCellObj *link = w.GetLnkCellList()->FindLink(1, QString());
        // This has to stop the test, because the link is dereferenced right below.
        ASSERT_NE(link, nullptr);
        int col = 0, row = 0;
        link->Cell->GetColRow(col, row);
        // Foot rows are numbered on from the work sheet's rows.
        EXPECT_EQ(std::pair(col, row - w.GetRowCount()), std::pair(4, c.totalRow));
    }
}

TEST(CalFSheet, StoredRowsLoadWithQuantitiesAsDecimalArithmeticGivesThem)
{
    struct Case
    {
        int kind;
        const char *name;
        QStringList dims;
    };
    // The figures are picked for their rounding and their input forms: 4.445 lies exactly between
    // two values at two decimals, 0.333 is cut to 0.33, one number is typed in full-width
    // characters, and blank dimensions count as 0. The rectangle runs as 1.23 × 5.68 = 6.9864,
    // rounded to 6.986, times 3.5 = 24.451, shown as 24.45.
    const Case cases[] = {
        {0x443000, "台　形", {u"1.5"_s, u"2.5"_s, u"0.8"_s, u"10"_s, u""_s, u"2"_s}},
        {0x443000, "ヘロン", {u"3.33"_s, u"4.445"_s, u"5.1"_s, u"12.125"_s, u""_s, u"3"_s}},
        {0x443000, "円", {u"2.5"_s, u"90"_s, u""_s, u"7.5"_s, u""_s, u"1"_s}},
        {0x443000, "オベリスク", {u"2"_s, u"3"_s, u"1.25"_s, u"4"_s, u"5.5"_s, u"2"_s}},
        {0x443000, "三角形", {u"１２．５"_s, u"3.3"_s, u""_s, u"0.333"_s, u""_s, u"4"_s}},
        {0x454000, "矩　形", {u"1.234"_s, u"5.678"_s, u""_s, u""_s, u""_s, u"3.5"_s}},
        {0x454000, "円", {u"3"_s, u"360"_s, u""_s, u""_s, u""_s, u"1"_s}},
        {0x454000, "ヘロン", {u"6.5"_s, u"7.25"_s, u"9"_s, u""_s, u""_s, u"2"_s}},
    };
    // Input and displayed quantities are gathered over all cases, so Python is started only once.
    QStringList input;
    QStringList shown;
    for (const Case &c : cases) {
        TFigureSheet s(c.kind);
        TMemCLW stored;
        AddStoredRow(stored, QString::fromUtf8(c.name), c.dims);
        s.Load(stored);
        // The heading, the loaded row and the empty row below it.
        ASSERT_EQ(s.W().GetRowCount(), 3) << c.name;
        const TCalFRowObj *obj = FigureRowObject(s.W(), 2);
        ASSERT_NE(obj, nullptr);
        shown << s.Shown(4, 2);
        EXPECT_FALSE(s.Shown(3, 2).isEmpty()) << c.name;
        // The script gets the full-width number in plain digits; Python's Decimal does not take
        // the full-width point.
        QStringList dims = c.dims;
        for (QString &d : dims)
            d = d.replace(u"１２．５"_s, u"12.5"_s);
        // The kind number is taken from the loaded figure, so the script computes the same figure
        // the row holds. Its numbering must therefore match the branches of the script.
        input << QString::number(obj->Figure.Kind) + u';' +
                     (FigureSheetVolume(c.kind) ? u"1"_s : u"0"_s) + u';' + dims.join(u';');
    }
    EXPECT_EQ(shown, PythonQuantities(input));
}

TEST(CalFSheet, RowsSaveTheirFiguresAndAnUnknownFigureComesBackAsHeron)
{
    TMemCLW stored;
    AddStoredRow(stored, u"台　形"_s, {u"1.5"_s, u"2.5"_s, u"0.8"_s, u"10"_s, u""_s, u"2"_s});
    // This name belongs to no known figure, so the row is read as Heron with the sides 3, 4 and 5.
    AddStoredRow(stored, u"楕円"_s, {u"3"_s, u"4"_s, u"5"_s, u"2"_s, u""_s, u"1"_s});
    AddStoredRow(stored, u"矩　形"_s, {u"1"_s, u"1"_s}, 1);
    QStringList loaded;
    {
        TFigureSheet s(0x443000);
        s.Load(stored);
        ASSERT_EQ(s.W().GetRowCount(), 4); // two rows and the empty row below them
        EXPECT_EQ(FigureRowObject(s.W(), 3)->Figure.Kind, fkHeron);
        // (1.5 + 2.5) × 0.8 / 2 = 1.6, times the length 10 is 16, times the count 2 is 32.
        EXPECT_EQ(s.Shown(4, 2), u"32.00");
        // 3-4-5 triangle: 6 m2 a metre, 2 m long.
        EXPECT_EQ(s.Shown(4, 3), u"12.00");
        for (int r = 2; r <= 3; ++r)
            loaded << s.Shown(3, r) + u'|' + s.Shown(4, r);
        // Saving goes into the records the rows came from. The deleted record was not loaded, yet
        // it has to survive the save with its mark.
        s.rows.Save(s.W(), stored);
    }
    ASSERT_EQ(stored.Count(), 3);
    stored.SetRow(2);
    EXPECT_EQ(stored.GetInteger(clwDELCOUNT), 1);
    stored.SetRow(1);
    EXPECT_EQ(stored.GetInteger(clwDELCOUNT), 0);
    EXPECT_EQ(stored.GetInteger(clwCALCLISTORDER), 1);
    EXPECT_EQ(stored.GetString(clwCALCLISTKUBN), u"CVF00");
    EXPECT_EQ(double(stored.GetFloat(clwCALCLISTNUM1)), 12.0);
    TXMLTag xml;
    xml.SetTagText(stored.GetString(clwCALCLISTSANSIKI));
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {u"%blcalc"_s});
    // The fallback is written back: the stored name is now Heron's, while the dimensions stay as
    // they were entered.
    EXPECT_EQ(xml.ReadText(block, u"%typ"_s), u"ヘロン");
    EXPECT_EQ(xml.ReadText(block, u"%c"_s), u"5");
    EXPECT_EQ(xml.ReadText(block, u"%val"_s), u"12.00");

    // A second sheet loads the saved records. Formula and quantity texts must equal those before
    // saving, which shows that nothing needed to compute them was lost.
    TFigureSheet again(0x443000);
    again.Load(stored);
    QStringList reloaded;
    for (int r = 2; r <= 3; ++r)
        reloaded << again.Shown(3, r) + u'|' + again.Shown(4, r);
    EXPECT_EQ(reloaded, loaded);
}

TEST(CalFSheet, CollapsedCountLeavesTheCountLineOut)
{
    TFigureSheet s(0x454000);
    TMemCLW stored;
    AddStoredRow(stored, u"矩　形"_s, {u"2"_s, u"3"_s, u""_s, u""_s, u""_s, u"1"_s});
    s.Load(stored);
    const QString full = s.Shown(3, 2);
    // The switch changes nothing by itself; the row's texts follow when the row is computed again.
    s.rows.Collapse = true;
    s.rows.Recompute(s.W(), 2);
    const QString collapsed = s.Shown(3, 2);
    // Exactly one line fewer. The count is 1, so the quantity stays 2 × 3 = 6.
    EXPECT_EQ(collapsed.count(u"\r\n"_s) + 1, full.count(u"\r\n"_s));
    EXPECT_EQ(s.Shown(4, 2), u"6.00");
}

TEST(CalFSheet, PageMarginsOfTheSheetsPapers)
{
    // Paper 9 is A4 and 8 is A3, as Windows numbers them. Only landscape A4 moves the margins: a
    // width of 290 would leave 297 - 290 - 15 = -8, which is held at 0.
    struct Case
    {
        int paper;
        bool landscape;
        double width;
        std::pair<int, int> leftTop;
    };
    // Options: left 20, top 15.
    const Case cases[] = {
        {9, false, 160, {20, 15}},
        {9, true, 200, {82, 20}}, // 297 - 200 - 15, the top is the left option
        {9, true, 290, {0, 20}},  // wider than the paper leaves: never below 0
        {8, true, 290, {20, 15}}, // A3 keeps the options
    };
    for (const Case &c : cases) {
        // The left and top options come from the defaults of the setup, as the test sets only
        // paper, orientation and width.
        TCalFPrintSetup s;
        s.Paper = c.paper;
        s.Landscape = c.landscape;
        s.PrintedWidth = c.width;
        EXPECT_EQ(CalFMargins(s), c.leftTop) << c.paper << " " << c.width;
    }
}
