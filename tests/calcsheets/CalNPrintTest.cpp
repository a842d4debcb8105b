// The print book of a formula sheet written headless: the page header and column heading of
// each page, item blocks of at least the block lines with their quantity at the foot, page
// breaks, A3 sheets for overall drawings, embedded sheets on sheets of their own, formula text
// cut on whole characters, and the .xlsx book as a spreadsheet program reads it.
#include "OfficePages.h"
#include "Openpyxl.h"
#include "ZqTest.h"

#include "calcsheets/CalNPrint.h"
#include "foundation/ObjectBytes.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"

#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

TPrnLine Formula(const QString &text, int lines = 1, bool total = false)
{
    TPrnLine line;
    line.Text = text;
    line.Lines = lines;
    line.Total = total;
    return line;
}

TPrnLine Row(TPrnLineKind kind, const QString &text = QString())
{
    TPrnLine line;
    line.Kind = kind;
    line.Text = text;
    return line;
}

TPrnItem Item(const QString &name, std::vector<TPrnLine> lines, const QString &quantity)
{
    TPrnItem item;
    item.Name = name;
    item.Lines = std::move(lines);
    item.Quantity = quantity;
    item.Unit = u"m3"_s;
    item.RoundDigits = 1;
    item.RoundKind = 1;
    return item;
}

class CalNPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
        header.LsTyp = 0x431000;
        header.LsNo = 5;
        header.LsNam = u"土工計算書"_s;
        setup.Caption = u"一般計算書"_s;
        setup.Syub = u"掘削工"_s;
        setup.Headings = {u"名　称"_s, u"計算式"_s, u"数　量"_s};
        setup.Widths = {14, 50, 12, 6};
    }

    void TearDown() override { GlobalSettings = m_saved; }

    // Writes Items into a book of Flag (xbPrint, xbXlsx, xbAuto) named Name; Linked runs the
    // job with its links active, after Before has registered what earlier pages would.
    void Write(const std::vector<TPrnItem> &items, int flag = xbPrint,
               const QString &name = u"book"_s, bool linked = false,
               const std::function<void(TXlsLink &)> &before = {})
    {
        ctrl = std::make_unique<TZQXlsCtrl>(nullptr);
        ctrl->Link().Active = linked;
        if (before)
            before(ctrl->Link());
        TXlsBook &book = *ctrl->BookOfFlag(flag);
        const bool file = flag != xbPrint;
        ASSERT_GE(book.CreateBook(name, file ? 2007 : 0, 0), 0);
        entry = ctrl->Entries().GetItem(ctrl->Entries().AddItem());
        entry->Kind = header.LsTyp;
        entry->Number = header.LsNo;
        entry->Header = &header;
        entry->BookName = name;
        entry->SheetName = u"土工計算書"_s;
        book.OpenBook(name, name);
        book.SelectBook(name);
        book.SetWriteSuppressed(false);
        setup.PrintBook = flag == xbPrint;
        TCalNPrintBook writer(book, *ctrl, *entry, setup);
        writer.EmbedSheet = [this](const TPrnLine &line, const QString &sheet) {
            embedded << line.Text + u'@' + sheet;
        };
        writer.PlaceFigure = [this](const TPrnLine &line, int, int, int, int) {
            figures << line.Text;
        };
        if (sketch)
            writer.WriteSketch(*sketch, [this](int left, int top, int width, int height) {
                sketchBoxes << QRect(left, top, width, height);
            });
        for (const TPrnItem &item : items)
            writer.WriteItem(item);
        writer.Finish();
        sheets = writer.SheetNames();
        if (file)
            book.CloseBook(name, true);
    }
    TSheet *Out(int index = 0) const
    {
        return ctrl->PrnBook().BookAt(0)->GridBook->GetSheet(index);
    }
    QString Text(int col, int row, int sheet = 0) const
    {
        return Out(sheet)->GetCell(col, row, 2)->ValueText(0);
    }
    // Rows of sheet Sheet whose column Col reads Text.
    std::vector<int> RowsOf(const QString &text, int col = 1, int sheet = 0) const
    {
        std::vector<int> rows;
        for (int r = 1; r <= Out(sheet)->GetRowCount(); ++r)
            if (Text(col, r, sheet) == text)
                rows.push_back(r);
        return rows;
    }
    double Height(int row, int sheet = 0) const
    {
        return double(Out(sheet)->GetRowRecord(row, 0)->Size);
    }

    TLsObj header;
    TCalNPrintSetup setup;
    std::unique_ptr<TZQXlsCtrl> ctrl;
    TAXType *entry = nullptr;
    QStringList sheets, embedded, figures;
    std::optional<TPrnItem> sketch; // the unit-price sheet's sketch page head
    QList<QRect> sketchBoxes;

private:
    TZQRegistry m_saved;
};

TEST(CalNPrint, FormulaTextIsCutOnWholeCharactersBehindAQuote)
{
    EXPECT_EQ(FormulaTextLines(u"12345678"_s, 4), QStringList({u"'1234"_s, u"'5678"_s}));
    // A double-byte character at the cut moves whole to the next piece.
    EXPECT_EQ(FormulaTextLines(u"123掘削"_s, 4), QStringList({u"'123"_s, u"'掘削"_s}));
    EXPECT_EQ(FormulaTextLines(QString(), 4), QStringList({u"'"_s}));
}

TEST_F(CalNPrintTest, AnItemBlockTakesItsBlockLinesUnderTheHeaderAndHeading)
{
    Write({Item(u"床掘り"_s, {Formula(u"10.0×2.0＝20.0"_s, 1, true)}, u"20.0"_s),
           Item(u"埋戻し"_s, {Formula(u"a"_s), Formula(u"b"_s, 2, true)}, u"1,234.5"_s)});
    ASSERT_EQ(sheets, QStringList({u"土工計算書"_s}));
    EXPECT_EQ(Text(1, 1), u"一般計算書");
    EXPECT_EQ(Out()->GetCell(1, 1, 2)->FontSize, 16);
    EXPECT_EQ(Text(1, 2), u"種　　別：掘削工");
    const double heads[] = {18, 12.25, 12.25, 12.25, 13.5, 13.5};
    for (int r = 1; r <= 6; ++r)
        EXPECT_DOUBLE_EQ(Height(r), heads[r - 1]) << r;
    EXPECT_EQ(Text(1, 6), u"名　称");
    EXPECT_EQ(Text(2, 6), u"計算式");
    // The first block: one formula line and three blank lines, the quantity on its last.
    EXPECT_EQ(Text(1, 7), u"床掘り");
    EXPECT_EQ(Text(2, 7), u"10.0×2.0＝20.0");
    EXPECT_EQ(Out()->GetCell(3, 10, 2)->DisplayText(0).trimmed(), u"20.0");
    EXPECT_EQ(Text(4, 10), u"m3");
    EXPECT_EQ(Out()->GetCell(3, 10, 2)->FontColor, 45);
    // The second block: a two-line row counts twice.
    EXPECT_EQ(Text(1, 11), u"埋戻し");
    EXPECT_DOUBLE_EQ(Height(12), 27.0);
    EXPECT_EQ(Out()->GetCell(3, 13, 2)->DisplayText(0).trimmed(), u"1,234.5");
    // The page is filled to its 55 lines (the heading is one of them) and closed.
    // (rows 7 to 59 hold 54 lines: one row is two lines high)
    const int medium = Out()->GetCell(2, 6, 2)->Borders[bsTop].Style;
    EXPECT_GT(medium, 0);
    EXPECT_EQ(Out()->GetCell(2, 59, 2)->Borders[bsBottom].Style, medium);
    EXPECT_LE(Out()->GetCell(2, 58, 2)->Borders[bsBottom].Style, 0);
    EXPECT_TRUE(entry->Active);
}

TEST_F(CalNPrintTest, TheSketchOfAUnitPriceSheetOpensItsFirstPageInAFrameOf25Lines)
{
    setup.Kind = 0x4A1000;
    setup.Caption = u"代価表"_s;
    setup.KindName = setup.SheetName = u"代価表"_s;
    for (const int flag : {xbPrint, xbXlsx}) {
        SCOPED_TRACE(flag);
        sketch = TPrnItem{};
        sketch->HeadName = u"細　　別：舗装工"_s;
        sketchBoxes.clear();
        QTemporaryDir dir;
        Write({Item(u"砕石"_s, {Formula(u"1.0＝1.0"_s, 1, true)}, u"1.0"_s)}, flag,
              flag == xbPrint ? u"book"_s : dir.filePath(u"b.xlsx"_s));
        ASSERT_EQ(sheets.size(), 1);
        if (flag != xbPrint) {
            // The Excel book has the frame but no figure.
            EXPECT_TRUE(sketchBoxes.isEmpty());
            continue;
        }
        EXPECT_EQ(Text(1, 2), u"細　　別：舗装工");
        const std::vector<int> label = RowsOf(u"略　図"_s);
        ASSERT_EQ(label.size(), 1u);
        const int r = label[0];
        const int medium = Out()->GetCell(1, r, 2)->Borders[bsRight].Style;
        EXPECT_GT(medium, 0);
        EXPECT_EQ(Out()->GetCell(1, r, 2)->Borders[bsBottom].Style, medium);
        EXPECT_EQ(Out()->GetCell(4, r - 1, 2)->Borders[bsBottom].Style, medium);
        for (int k = 1; k <= 25; ++k) {
            EXPECT_EQ(Out()->GetCell(1, r + k, 2)->Borders[bsLeft].Style, medium) << k;
            EXPECT_EQ(Out()->GetCell(4, r + k, 2)->Borders[bsRight].Style, medium) << k;
        }
        // The column heading, then the material on the same page.
        EXPECT_EQ(Text(1, r + 26), u"名　称");
        EXPECT_EQ(Text(1, r + 27), u"砕石");
        // The frame's lines count: the page closes after 55 - 25 - 1 body lines.
        EXPECT_EQ(Out()->GetCell(2, r + 26 + 29, 2)->Borders[bsBottom].Style, medium);
        EXPECT_LE(Out()->GetCell(2, r + 26 + 28, 2)->Borders[bsBottom].Style, 0);
        // The sketch fills the frame below the 略図 row.
        double above = 0;
        for (int row = 1; row <= r; ++row)
            above += Height(row);
        ASSERT_EQ(sketchBoxes.size(), 1);
        EXPECT_EQ(sketchBoxes[0].left(), 2);
        EXPECT_EQ(sketchBoxes[0].top(), int(std::lround(above * 96 / 72)) + 4);
        EXPECT_EQ(sketchBoxes[0].height(), int(std::lround(24 * 13.5 * 96 / 72)) - 8);
        EXPECT_GT(sketchBoxes[0].width(), 300);
    }
}

// The line under a unit-price page's caption names the printed item's parent after the 名称
// label, or else the sheet node by its level: never the label before the level name.
TEST(CalNPrint, AUnitPricePagesHeadNamesTheParentItemOrTheNodeByItsLevel)
{
    const struct
    {
        std::optional<QString> parent;
        int level;
        QString node, expected;
    } cases[] = {
        {u"ブロック積"_s, 4, u"掘削(軟岩)"_s, u"名　　称：ブロック積"_s},
        {std::nullopt, 4, u"掘削(軟岩)"_s, u"細　　別：掘削(軟岩)"_s},
        {std::nullopt, 3, u"掘削工"_s, u"種　　別：掘削工"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnitPriceHeadName(c.parent, c.level, c.node), c.expected);
}

// Under the 規格 lines a price table's page names the sheet, unless the sheet is named as its
// kind, with or without the variant.
TEST_F(CalNPrintTest, APriceTablesPageNamesTheSheetOnlyWhenItsNameIsNotTheKinds)
{
    setup.Kind = 0x4A1000;
    setup.Caption = u"代価表"_s;
    setup.KindName = u"代価表（標準タイプ）"_s;
    setup.BaseKindName = u"代価表"_s;
    const struct
    {
        QString name;
        bool named;
    } cases[] = {{u"代価表"_s, false}, {u"代価表（標準タイプ）"_s, false}, {u"掘削代価"_s, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        setup.SheetName = c.name;
        TPrnItem item = Item(u"軽油"_s, {Formula(u"62.0"_s, 1, true)}, u"62.0"_s);
        item.HeadName = u"細　　別：掘削(軟岩)"_s;
        Write({item});
        EXPECT_EQ(Text(1, 2), u"細　　別：掘削(軟岩)");
        EXPECT_EQ(RowsOf(u"名　　称："_s + c.name).size(), c.named ? 1u : 0u);
    }
}

TEST_F(CalNPrintTest, APageBreakRowStartsTheNextLinesOnANewPageWithItsHeader)
{
    Write(
        {Item(u"床掘り"_s,
              {Formula(u"a"_s), Row(TPrnLineKind::PageBreak), Formula(u"b"_s, 1, true)}, u"1"_s)});
    const std::vector<int> heads = RowsOf(u"種　　別：掘削工"_s);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[1], 2 + 61);
    EXPECT_TRUE(Out()->GetRowRecord(heads[1] - 1, 0)->PageBreak);
    EXPECT_EQ(RowsOf(u"b"_s, 2), std::vector<int>{heads[1] + 5});
}

TEST_F(CalNPrintTest, DrawingsAndEmbeddedSheetsGetSheetsOfTheirOwn)
{
    Write({Item(u"全体"_s, {Row(TPrnLineKind::Overall, u"全体図.dwg"_s), Formula(u"a"_s, 1, true)},
                u"1"_s),
           Item(u"表"_s, {Row(TPrnLineKind::Sheet, u"平均断面"_s), Formula(u"b"_s, 1, true)},
                u"2"_s)});
    ASSERT_EQ(sheets, QStringList({u"土工計算書"_s, u"土工計算書^1"_s, u"土工計算書^3"_s}));
    EXPECT_EQ(embedded, QStringList({u"平均断面@土工計算書^2"_s}));
    EXPECT_EQ(figures, QStringList({u"全体図.dwg"_s}));
    EXPECT_EQ(Out(0)->PaperSize, 8);
    EXPECT_EQ(Out(1)->PaperSize, 9);
    Extended a3 = 0;
    for (int c = 1; c <= 8; ++c)
        a3 += Out(0)->GetColRecord(c, 0)->Size;
    EXPECT_NEAR(double(a3), 187.0, 1e-9);
    EXPECT_EQ(Text(1, 6, 0), u"全体図.dwg");
}

TEST_F(CalNPrintTest, ASheetWithoutRowsPrintsNothingAndItsEntryIsInactive)
{
    Write({Item(u"空"_s, {}, u"0"_s)});
    EXPECT_TRUE(sheets.isEmpty());
    EXPECT_FALSE(entry->Active);
}

TEST_F(CalNPrintTest, ExcelBookHasThePagesPaperAndColoursOfTheOldQuantity)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"土工.xlsx"_s);
    TPrnLine old = Formula(u"a0"_s);
    old.FontColor = 46;
    old.BackColor = 47;
    TPrnItem revised =
        Item(u"床掘り"_s, {Formula(u"a"_s), old, Formula(u"'b"_s, 1, true)}, u"20"_s);
    revised.Revised = revised.ShowOld = true;
    revised.OldQuantity = u"18"_s;
    Write({revised, Item(u"全体"_s, {Row(TPrnLineKind::Overall, u"全体図"_s)}, u"0"_s),
           Item(u"埋戻し"_s, {Formula(u"c"_s, 1, true)}, u"5"_s)},
          xbXlsx, file);
    const QJsonObject read = zqtest::Python(uR"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "pages": []}
for ws in wb.worksheets:
    area = ws.print_area
    area = ",".join(area) if isinstance(area, list) else area
    cols = [ws.column_dimensions[c].width for c in "ABCDEFGH" if c in ws.column_dimensions]
    out["pages"].append({
        "paper": int(ws.page_setup.paperSize), "orientation": ws.page_setup.orientation,
        "area": area, "widths": sum(cols),
        "heights": sorted({ws.row_dimensions[r].height for r in range(1, 7)}),
        "breaks": [b.id for b in ws.row_breaks.brk],
        "pictures": len(ws._images)})
ws = wb.worksheets[0]
out["old"] = [ws.cell(row=r, column=3).value for r in range(7, 12)]
def look(r, c):
    cell = ws.cell(row=r, column=c)
    return [cell.value, cell.font.color.rgb if cell.font.color else None, cell.fill.fgColor.rgb]
out["lines"] = [look(7, 2), look(8, 2), look(8, 3)]
out["hair"] = [ws.cell(row=r, column=2).border.bottom.style for r in range(8, 12)]
print(json.dumps(out, default=str))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    EXPECT_EQ(zqtest::J(read[u"sheets"_s]), R"(["土工計算書","土工計算書^1","土工計算書^2"])");
    const QJsonArray pages = read[u"pages"_s].toArray();
    ASSERT_EQ(pages.size(), 3);
    const int papers[] = {9, 8, 9};
    for (int p = 0; p < 3; ++p) {
        const QJsonObject page = pages[p].toObject();
        EXPECT_EQ(page[u"paper"_s].toInt(), papers[p]) << p;
        EXPECT_EQ(page[u"orientation"_s].toString(), p == 1 ? u"landscape" : u"portrait") << p;
        EXPECT_TRUE(page[u"area"_s].toString().endsWith(p == 1 ? u"$A:$H" : u"$A:$D"))
            << page[u"area"_s].toString().toStdString();
        EXPECT_EQ(page[u"pictures"_s].toInt(), 0);
    }
    // The .xlsx back end stores each width with the font's padding of 0.7109375.
    EXPECT_NEAR(pages[1].toObject()[u"widths"_s].toDouble(), 187.0 + 8 * 0.7109375, 1e-6);
    EXPECT_EQ(zqtest::J(pages[0].toObject()[u"heights"_s]), "[12.25,13.5,18]");
    // The old quantity two rows above the current one, in the old line's colours.
    EXPECT_EQ(zqtest::J(read[u"old"_s]), "[null,18,null,20,null]");
    // The old line stands in the old quantity's colours, the current one in its own.
    const QJsonArray lines = read[u"lines"_s].toArray();
    ASSERT_EQ(lines.size(), 3);
    const auto look = [&](int line, int part) { return lines[line].toArray()[part].toString(); };
    EXPECT_EQ(look(1, 0), u"a0");
    for (int part : {1, 2}) {
        SCOPED_TRACE(part == 1 ? "font" : "fill");
        EXPECT_FALSE(look(1, part).isEmpty());
        EXPECT_EQ(look(1, part), look(2, part));
        EXPECT_NE(look(0, part), look(1, part));
    }
    // The separator under the first block.
    EXPECT_EQ(zqtest::J(read[u"hair"_s]), R"([null,null,"hair",null])");
}

// A page is 824.25 pt high (the caption, three head lines of 12.25 pt, the heading, 55 lines and
// the closing line of 13.5 pt), A4 portrait less the 15 mm top margin 799.4 pt: the page ends in
// a break also on the sheet's last page, so that the print scale fits it and the closing line
// stays on its page.
TEST_F(CalNPrintTest, TheLastPageOfASheetPrintsOnOnePage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"土工.xlsx"_s);
    Write({Item(u"床掘り"_s, {Formula(u"10.0×2.0＝20.0"_s, 1, true)}, u"20.0"_s)}, xbXlsx, file);
    const QJsonObject read = zqtest::Python(uR"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({"scale": ws.page_setup.scale, "breaks": [b.id for b in ws.row_breaks.brk],
                  "rows": ws.max_row}))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    EXPECT_EQ(read[u"scale"_s].toInt(), 96);
    // The break follows the closing line, the row below the last written one.
    EXPECT_EQ(zqtest::J(read[u"breaks"_s]),
              u"[%1]"_s.arg(read[u"rows"_s].toInt() + 1).toStdString());
    EXPECT_EQ(zqtest::OfficePrintedPages(file, dir.path()), 1);
}

TEST_F(CalNPrintTest, LinkedBooksFindTheItemsQuantitiesAndReadTheStatementsBasis)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"土工.xlsx"_s);
    header.LsTyp = 0x431100;
    setup.SheetNo = header.LsNo;
    setup.PerUnitQuantity = u"100.000"_s;
    setup.PerUnitUnit = u"m"_s;
    setup.Kubun = u"A区"_s;
    setup.ShowBlock = true;
    TPrnItem item = Item(u"床掘り"_s, {Formula(u"a"_s, 1, true)}, u"20"_s);
    item.TreeNo = 7;
    item.RowNo = 3;
    // The statement page wrote the basis before the items.
    Write({item}, xbAuto, file, true, [&](TXlsLink &link) {
        XlsLinkFormula(link, FormatLinkSet(link, u"CalCGC"_s, 5, -1), file, u"計算調書"_s, 4, 6);
    });
    TXlsLink &link = ctrl->Link();
    const QString quantity = XlsLinkFormula(link, FormatLinkGet(link, u"CalCG0"_s, 7, 3, 0, 0, 0),
                                            file, u"集計"_s, 1, 1);
    EXPECT_TRUE(quantity.startsWith(u"'土工計算書'!C"_s)) << quantity.toStdString();
    EXPECT_TRUE(
        XlsLinkFormula(link, FormatLinkGet(link, u"CalCG0"_s, 7, 4, 0, 0, 0), file, u"集計"_s, 1, 1)
            .isEmpty());
    const QJsonObject read = zqtest::Python(uR"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
basis = [ws.cell(row=r, column=3).value for r in range(1, 6)
         if str(ws.cell(row=r, column=1).value).startswith("区")]
print(json.dumps({"basis": basis,
                  "c": [ws.cell(row=r, column=3).value for r in range(1, ws.max_row + 1)]}))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    EXPECT_EQ(zqtest::J(read[u"basis"_s]), R"(["='計算調書'!D6"])");
    const int row = quantity.mid(QStringView(u"'土工計算書'!C").size()).toInt();
    EXPECT_EQ(read[u"c"_s].toArray()[row - 1].toInt(), 20) << row;

    // A unit-price sheet registers its materials under its own key; without links nothing is.
    for (const bool linked : {true, false}) {
        setup.Kind = 0x4A1000;
        Write({item}, xbPrint, u"book"_s, linked);
        TXlsLink &l = ctrl->Link();
        l.Active = true;
        EXPECT_EQ(
            XlsLinkFormula(l, FormatLinkGet(l, u"CalCP0"_s, 7, 3, 0, 0, 0), u"book"_s, u"x"_s, 1, 1)
                .isEmpty(),
            !linked);
    }
}

} // namespace

TEST(CalNPrint, OldLinesStandAtTheirCounterpartsBeforeOrAfterTheCurrentLine)
{
    const QStringList now{u"1 = a"_s, u"a * 2 = b"_s, u"b + 1 = c"_s};
    const QStringList before{u"1 = a"_s, u"a * 3 = b"_s, u"b + 1 = c"_s, u"c / 2 = d"_s};
    const struct
    {
        bool oldFirst;
        QStringList order;
    } cases[] = {
        {true, {now[0], before[1], now[1], now[2], before[3]}},
        {false, {now[0], now[1], before[1], now[2], before[3]}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oldFirst);
        TDiffNList current, old, alignedCurrent, alignedOld;
        int n = 0, o = 0;
        current.AddLines(nullptr, now, n, 0);
        old.AddLines(nullptr, before, o, 0);
        current.Compare(current, old, alignedCurrent, alignedOld);
        std::vector<TPrnLine> lines;
        for (const QString &text : now)
            lines.push_back(Formula(text));
        PlaceOldLines(lines, alignedOld, c.oldFirst, true);
        QStringList order;
        for (const TPrnLine &line : lines) {
            order << line.Text;
            const bool isOld = !now.contains(line.Text);
            EXPECT_EQ(line.FontColor, isOld ? 46 : 45) << line.Text.toStdString();
            EXPECT_EQ(line.BackColor, isOld ? 47 : -1);
            EXPECT_EQ(line.FullWidth, isOld);
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST(CalNPrint, AReferenceDrawingTakesTheLinesOfItsPrintedHeight)
{
    const TCalNGeometry g;
    const double line = 18; // 13.5 points at 96 dpi
    const auto lines = [&](Extended w, Extended h, Extended trimTop, int angle, bool fit,
                           int column) {
        TOLEInfo info;
        info.NeedsReset = false;
        info.Size = {w, h};
        info.Trim = {0, trimTop, 0, 0};
        info.Angle = angle;
        info.PrnAutoSize = fit;
        return ReferenceFigureLines(info, column, g);
    };
    const int tall = CmToPixelsY(9);
    const int wide = CmToPixelsX(12);
    EXPECT_EQ(lines(12, 9, 0, 0, false, 100), int(std::ceil(tall / line)));
    // Trims come off, a quarter turn swaps the sides.
    EXPECT_EQ(lines(12, 9, 3, 0, false, 100), int(std::ceil(CmToPixelsY(6) / line)));
    EXPECT_EQ(lines(12, 9, 0, 90, false, 100), int(std::ceil(wide / line)));
    EXPECT_EQ(lines(12, 9, 0, 180, false, 100), int(std::ceil(tall / line)));
    // Fitted to a column half the drawing's width: half the height.
    EXPECT_EQ(lines(12, 9, 0, 0, true, wide / 2), int(std::ceil(tall / 2.0 / line)));
    // Nothing to print takes no lines.
    EXPECT_EQ(lines(0, 9, 0, 0, false, 100), 0);
}
