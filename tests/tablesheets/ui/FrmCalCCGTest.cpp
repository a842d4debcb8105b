// The general table editor over a formula sheet's item: the sheet built from its settings (the
// page clamped, the column widths), the row formulas and the subtotal rows, what a save hands
// back to the item, the commands that keep rows and subtotals consistent, the printed page head
// with its guidance, the Excel book, and the table file written, read back and refused.
#include "../../controls/ui/GridTestUtil.h"
#include "GuiWait.h"
#include "Openpyxl.h"
#include "SheetBookOutput.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibCSV.h"
#include "foundation/MessageService.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "tablesheets/CalCCGFile.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/ui/FrmCalCCG.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

const bool kFontAliases = [] {
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    return true;
}();

constexpr int kKind = 0x462000;

// 測点, 長さ, 幅, 面積 = b*c summed as V, 平均 = b*c averaged, 不明 = zz*b, 摘要.
const QStringList kItems = {u"測点,3,0,0,,0,,0"_s,    u"長さ,2,0,2,,0,,0"_s,
                            u"幅,2,0,2,,0,,0"_s,      u"面積,2,0,3,b×c,1,V,0"_s,
                            u"平均,2,0,3,b*c,0,,1"_s, u"不明,2,0,3,zz*b,0,,0"_s,
                            u"摘要,1,-1,0,,0,,0"_s};

// The sheet line: columns, header rows, orientation, paper, zoom, rows per page.
QString SheetLine(int cols, int headerRows, bool portrait, bool a3, int zoom, int rows)
{
    return u",,%1,,,1,,%2,,%3,%4,%5,%6"_s.arg(cols)
        .arg(headerRows)
        .arg(portrait ? 1 : 0)
        .arg(a3 ? 8 : 9)
        .arg(zoom)
        .arg(rows);
}

// A stored row: its cells by column letter, its flags.
struct TRow
{
    QStringList Cells;
    std::vector<int> Flags;
};

struct TEmbedded
{
    calcsheets::TCalcItem item;
    MessageScript messages;

    explicit TEmbedded(const QString &sheetLine, const QStringList &items = kItems, int cdefna = 0)
    {
        item.Sheet.LsTyp = kKind;
        item.Sheet.LsNo = 7;
        item.Sheet.LsNam = u"側溝工"_s;
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 7);
        item.SheetRow.SetString(slwLISTNAME, u"側溝数量"_s);
        TXMLTag doc;
        TXMLNode *root = doc.ForceRoot();
        doc.WriteInteger(doc.ForceNode(root, {u"%bltpna"_s}), cdefna, u"%cdefna"_s);
        TXMLNode *form = doc.ForceNode(root, {u"%sheetform"_s});
        doc.WriteString(form, sheetLine, u"%sheet"_s);
        for (int i = 0; i < items.size(); ++i)
            doc.WriteString(form, items[i], TXMLTag::MakeTagName(u"%cols"_s, i));
        doc.WriteString(form, u"寸法,1,0"_s, TXMLTag::MakeTagName(u"%cell"_s, 2, 1));
        item.SheetRow.SetXML(slwSUMLISTSANSIKI, &doc);
    }
    void Add(const TRow &row)
    {
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {u"%blcalc"_s});
        for (int c = 0; c < row.Cells.size(); ++c)
            if (!row.Cells[c].isEmpty())
                xml.WriteString(block, row.Cells[c], u"%fcol_"_s + QChar(u'a' + c));
        TMemCLW &rows = item.CalcRows;
        rows.AddRow();
        rows.SetInteger(clwCALCLISTNO, 100 + rows.Count());
        rows.SetInteger(clwSUMLISTNO, 7);
        rows.SetInteger(clwCALCLISTORDER, rows.Count() - 1);
        rows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
        for (int f : row.Flags)
            rows.SetFlag(f, 1);
    }
    // Two plain rows.
    void AddTwoRows()
    {
        Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
        Add({{u"No.2"_s, u"4"_s, u"5"_s}, {}});
    }
    // Three rows, the last with a line break in its remark, a flag 10 on the second and two
    // subtotal rows below them.
    void AddSample()
    {
        Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
        Add({{u"No.2"_s, u"4"_s, u"5"_s}, {10}});
        Add({{u"No.3"_s, u"6"_s, u"7"_s, {}, {}, {}, u"側溝[$D$A]L=3m"_s}, {}});
        Add({{}, {15}});
        Add({{}, {15}});
    }
};

QString Entry(TFrmCalCCG &form, int col, int row)
{
    QString text;
    form.WorkGrid()->Sheet()->GetEditText(col, row, text, false);
    return text;
}

QString Shown(TFrmCalCCG &form, int col, int row)
{
    return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->DisplayText(0).trimmed();
}

// A settings dialog that answers OK (or cancels) and may change the sheet line on the way.
struct TSettingsAnswer : ITableSettingsDialog
{
    int answer = 1;
    int *purpose = nullptr;
    QString sheetLine;
    QString item3; // the column element of 面積, as the rounding dialog stores it
    calcsheets::TCalcItem *bundle = nullptr;
    void Setup(TVstView *, TVstNode *, TTrObj *, const TLsObj *, TLsObj &, calcsheets::TCalcItem &b,
               uint8_t p, int) override
    {
        *purpose = p;
        bundle = &b;
    }
    int ShowModal(QWidget *) override
    {
        if (answer == 1 && !item3.isEmpty()) {
            bundle->SheetRow.SetRow(0);
            TXMLTag doc;
            doc.CopyFrom(*bundle->SheetRow.GetXML(slwSUMLISTSANSIKI));
            doc.WriteString(doc.FindNode(doc.FindRoot(), {u"%sheetform"_s}), item3,
                            TXMLTag::MakeTagName(u"%cols"_s, 3));
            bundle->SheetRow.SetXML(slwSUMLISTSANSIKI, &doc);
        }
        if (answer == 1 && !sheetLine.isEmpty()) {
            bundle->SheetRow.SetRow(0);
            TXMLTag doc;
            doc.CopyFrom(*bundle->SheetRow.GetXML(slwSUMLISTSANSIKI));
            doc.WriteString(doc.FindNode(doc.FindRoot(), {u"%sheetform"_s}), sheetLine,
                            u"%sheet"_s);
            // A changed page drops the stored layout, as the dialog does.
            for (const QString &block :
                 {u"%sheetattr"_s, u"%colsattr"_s, u"%rowsattr"_s, u"%cellattr"_s, u"%celldata"_s})
                doc.DeleteNode(doc.FindRoot(), {block});
            bundle->SheetRow.SetXML(slwSUMLISTSANSIKI, &doc);
        }
        return answer;
    }
};

class FrmCalCCGTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CommandGuard().Clear();
        DesignCommandServices().TableSettings = [this] {
            auto dialog = std::make_unique<TSettingsAnswer>();
            dialog->answer = settingsAnswer;
            dialog->sheetLine = settingsLine;
            dialog->item3 = settingsItem3;
            dialog->purpose = &purpose;
            ++settingsShown;
            return std::unique_ptr<ITableSettingsDialog>(std::move(dialog));
        };
    }
    void TearDown() override
    {
        DesignCommandServices().TableSettings = nullptr;
        CommandGuard().Clear();
    }
    int settingsAnswer = 1;
    QString settingsLine;
    QString settingsItem3;
    int settingsShown = 0;
    int purpose = -1;
};

} // namespace

// The page follows the settings within their ranges, and the columns share the page width by
// their types.
TEST_F(FrmCalCCGTest, SheetFollowsItsSettingsWithinTheirRanges)
{
    struct Case
    {
        QString line;
        int cols, rowsPerPage, zoom, paper, orient;
    };
    const Case cases[] = {
        {SheetLine(2, 1, true, false, 100, 25), 3, 25, 100, 9, 2},
        {SheetLine(25, 1, true, false, 100, 25), 24, 25, 100, 9, 2},
        {SheetLine(7, 1, false, true, 100, 0), 7, 25, 100, 8, 0},
        {SheetLine(7, 1, false, true, 30, 200), 7, 90, 50, 8, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TEmbedded e(c.line);
        TFrmCalCCG form(nullptr);
        form.SetupEmbedded(e.item);
        TSheet &work = *form.WorkGrid()->Sheet();
        EXPECT_EQ(work.GetColCount(), c.cols);
        EXPECT_EQ(work.RowsPerPage, c.rowsPerPage);
        EXPECT_EQ(work.Zoom, c.zoom);
        EXPECT_EQ(work.PaperSize, c.paper);
        EXPECT_EQ(work.PaperOrient, c.orient);
        EXPECT_EQ(form.FootGrid()->Sheet()->GetRowCount(), 4);
    }
    // A4 portrait at 100 %: 92 width units shared 20 : 13 : 13 : 13 : 13 : 13 : 15.
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    TSheet &work = *form.WorkGrid()->Sheet();
    int pixels = 0;
    for (int c = 1; c <= 7; ++c)
        pixels += ExcelWidthToPixel(false, work.GetColRecord(c, 0)->Size);
    EXPECT_NEAR(pixels, ExcelWidthToPixel(false, 92), 7);
    EXPECT_GT(work.GetColRecord(1, 0)->Size, work.GetColRecord(2, 0)->Size);
    EXPECT_EQ(work.GetColRecord(2, 0)->Name, u"長さ"_s);
    // The header caption of 長さ spans 幅 too.
    EXPECT_EQ(Entry(form, 2, 1), u"寸法"_s);
    TGridRect merged{2, 1, 2, 1};
    work.GetMergeRect(2, 1, merged);
    EXPECT_EQ(merged.Right, 3);
}

// Design mode shows the page and cell property items in the table's order, item index to panel
// row, and hides every other item.
TEST_F(FrmCalCCGTest, DesignModeShowsThePropertyItemsInTheirRows)
{
    const std::map<int, int> page{{1, 0},  {2, 1},  {3, 2},  {4, 3},   {5, 4},   {9, 5},  {10, 6},
                                  {11, 7}, {21, 8}, {22, 9}, {23, 10}, {24, 11}, {25, 12}};
    std::map<int, int> cell{{21, 0}, {22, 1}, {12, 2}, {13, 3},  {14, 4},  {16, 5}, {15, 6},
                            {17, 7}, {18, 8}, {19, 9}, {25, 21}, {26, 22}, {27, 23}};
    for (int i = 0; i <= 10; ++i)
        cell[i] = 10 + i;
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    for (int i = 0; i < TFrmDesign::kPropItems; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.FPageItems[size_t(i)].Row, page.contains(i) ? page.at(i) : 255);
        EXPECT_EQ(form.FCellItems[size_t(i)].Row, cell.contains(i) ? cell.at(i) : 255);
    }
}

// Each row's computed cells are formulas of its own row (averages of the previous and the
// current row, "#REF" for a name the host does not know), and each subtotal row sums the rows
// since the previous one.
TEST_F(FrmCalCCGTest, RowsGetTheirFormulasAndSubtotalRowsTheirSums)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    EXPECT_EQ(Entry(form, 4, 3), u"=B3*C3"_s);
    EXPECT_EQ(Shown(form, 4, 3), u"6.000"_s);
    EXPECT_EQ(Entry(form, 5, 3), QString()); // nothing to average with
    EXPECT_TRUE(form.WorkGrid()->Sheet()->GetCell(5, 3, 2)->IsBlocked());
    EXPECT_FALSE(form.WorkGrid()->Sheet()->GetCell(5, 4, 2)->IsBlocked());
    EXPECT_EQ(Entry(form, 5, 5), u"=((B4+B5)/2)*((C4+C5)/2)"_s);
    EXPECT_EQ(Entry(form, 6, 4), u"=#REF!*B4"_s);
    EXPECT_EQ(Entry(form, 1, 6).remove(u' '), u"小計"_s);
    EXPECT_EQ(Entry(form, 4, 6), u"=D3+D4+D5"_s);
    EXPECT_EQ(Shown(form, 4, 6), u"68.000"_s);
    EXPECT_EQ(Entry(form, 4, 7), u"=0"_s);
    EXPECT_EQ(Entry(form, 7, 5), u"側溝\r\nL=3m"_s);
    // The total of 面積 is offered to the host as V.
    const TLnkCellObj *link = form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(1, QString());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Name, u"V"_s);
    EXPECT_EQ(link->Cell->DisplayText(0).trimmed(), u"68.000"_s);
}

// A save hands the rows back in grid order with their blocks and flags, the links by position
// and the names the formulas used; a fresh editor shows the same table again.
TEST_F(FrmCalCCGTest, SaveHandsTheTableBackToTheItem)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    e.item.Links.AddLink(5, u"外部"_s, nullptr, u"1"_s, QString(), u"D-合計"_s);
    e.item.CalcRows.SetRow(1);
    e.item.CalcRows.SetFlag(11, 1);
    {
        TFrmCalCCG form(nullptr);
        form.SetupEmbedded(e.item);
        EXPECT_TRUE(form.NeedsRecalc);
        // The named link on the foot follows the total value row.
        const TLnkCellObj *named =
            form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(5, u"外部"_s);
        ASSERT_TRUE(named && named->Cell);
        EXPECT_EQ(named->Cell->DisplayText(0).trimmed(), u"68.000"_s);
        form.SaveData();
    }
    TMemCLW &rows = e.item.CalcRows;
    ASSERT_EQ(rows.Count(), 5);
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRow(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.GetInteger(clwCALCLISTORDER), i);
        EXPECT_EQ(rows.GetInteger(clwDELCOUNT), 0);
        EXPECT_EQ(rows.GetFlag(15), i >= 3 ? 1 : 0);
        EXPECT_EQ(rows.GetFlag(10), i == 1 ? 1 : 0);
        EXPECT_EQ(rows.GetFlag(11), 0);
        // The unknown name leaves an error in every row with values.
        EXPECT_EQ(rows.GetFlag(4), i < 3 ? 1 : 0);
    }
    rows.SetRow(2);
    EXPECT_TRUE(rows.GetString(clwCALCLISTSANSIKI).contains(u"側溝[$D$A]L=3m"_s));
    EXPECT_EQ(rows.GetString(clwCALCLISTSOKUTEN), u"No.3"_s);
    EXPECT_DOUBLE_EQ(double(rows.GetFloat(clwCALCLISTNUM1)), 42.0);
    const TLnkCellObj *total = e.item.Links.FindLink(1, QString());
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->Name, u"V"_s);
    EXPECT_EQ(total->Position, u"D-合計"_s);
    EXPECT_EQ(total->Value, u"68.000"_s);
    ASSERT_NE(e.item.Links.FindLink(5, u"外部"_s), nullptr);
    // The columns and the header cells went back into the settings.
    e.item.SheetRow.SetRow(0);
    const TXMLTag *doc = e.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_NE(doc, nullptr);
    TXMLNode *form = doc->FindNode(doc->FindRoot(), {u"%sheetform"_s});
    EXPECT_EQ(doc->ReadString(form, TXMLTag::MakeTagName(u"%cell"_s, 2, 1)), u"寸法,1,0"_s);
    EXPECT_EQ(doc->ReadString(form, TXMLTag::MakeTagName(u"%cols"_s, 3)),
              u"面積,2,0,3,b×c,1,V,0"_s);
    EXPECT_EQ(e.item.VarsUsed.Count(), 1);
    EXPECT_EQ(e.item.VarsUsed.GetItem(0)->Name(), u"zz"_s);

    TFrmCalCCG again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Entry(again, 7, 5), u"側溝\r\nL=3m"_s);
    EXPECT_EQ(Entry(again, 4, 6), u"=D3+D4+D5"_s);
    EXPECT_EQ(Shown(again, 4, 6), u"68.000"_s);
}

// A host variable stands in the formula by its value.
TEST_F(FrmCalCCGTest, HostVariablesStandByTheirValues)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    TRPItem *zz = e.item.VarsSeen.NewItem();
    zz->SetName(u"zz"_s);
    zz->SetValue(1.5);
    zz->SetRoundKind(1);
    zz->SetDigits(2);
    e.Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    EXPECT_EQ(Entry(form, 6, 3), u"=1.50*B3"_s);
    EXPECT_EQ(Shown(form, 6, 3), u"3.000"_s);
}

// 小計の挿入 on a selected row puts a subtotal row there, summing the rows above it.
TEST_F(FrmCalCCGTest, SubtotalInsertionSumsTheRowsAbove)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddTwoRows();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    grid->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == grid; }));
    work.GetSelectedRows()->Select(5, 0);
    form.SetMenus();
    ASSERT_TRUE(form.MIInsertSyokei->isEnabled());
    CommandGuard().Clear();
    form.MIInsertSyokei->trigger();
    EXPECT_EQ(Entry(form, 1, 5).remove(u' '), u"小計"_s);
    EXPECT_EQ(Entry(form, 4, 5), u"=D3+D4"_s);
    EXPECT_EQ(Shown(form, 4, 5), u"26.000"_s);
    form.SaveData();
    e.item.CalcRows.SetRow(2);
    EXPECT_EQ(e.item.CalcRows.GetFlag(15), 1);
}

// Paste into an open cell editor pastes into the editor and changes no row.
TEST_F(FrmCalCCGTest, PasteIntoAnOpenEditorTouchesNothingElse)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(7, 3);
    Type(u"abc"_s);
    ASSERT_TRUE(grid->EditorMode());
    Key(Qt::Key_Home);
    QApplication::clipboard()->setText(u"XY"_s);
    form.MIPaste->trigger();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(Entry(form, 4, 3), u"=B3*C3"_s);
    Key(Qt::Key_Return);
    EXPECT_EQ(Entry(form, 7, 3), u"XYabc"_s);
    EXPECT_EQ(Entry(form, 4, 3), u"=B3*C3"_s);
}

namespace {

QString PrintedPage(TFrmCalCCG &form)
{
    TZQXlsCtrl ctrl(nullptr);
    return PrintedPdfPages(WriteSheetBook(form, ctrl, xbPrint, u"汎用"_s), true).value(0);
}

} // namespace

// The printed page: the head by the header style, the guidance lines of the computed columns,
// and the page subtotals hidden where the table has subtotal rows of its own.
TEST_F(FrmCalCCGTest, PrintedPageShowsItsHeadAndGuidance)
{
    static const QRegularExpression subtotal(u"小[\\s\u3000]*計"_s);
    const bool saved = GlobalSettings.BasicCalCCGPrnGuide;
    GlobalSettings.BasicCalCCGPrnGuide = true;
    const auto restore = qScopeGuard([saved] { GlobalSettings.BasicCalCCGPrnGuide = saved; });
    for (const int style : {0, 1}) {
        SCOPED_TRACE(style);
        TEmbedded e(SheetLine(7, 2, true, false, 100, 25), kItems, style);
        e.Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
        TFrmCalCCG form(nullptr);
        form.SetupEmbedded(e.item);
        const QString page = PrintedPage(form);
        EXPECT_EQ(page.contains(u"側溝数量"_s), style == 0) << page.left(600).toStdString();
        EXPECT_TRUE(page.contains(u"面積=長さ×幅"_s)) << page.left(600).toStdString();
        EXPECT_TRUE(page.contains(u"平均=長さ*幅 [平均]"_s));
        EXPECT_TRUE(page.contains(u"不明=zz*長さ"_s));
        EXPECT_EQ(page.count(subtotal), 1); // the page's, with no subtotal row of its own
        EXPECT_EQ(form.FootGrid()->Sheet()->GetCell(4, 2, 2)->FontColor, 45);
    }
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    const QString page = PrintedPage(form);
    // The page subtotal prints in the hidden colour: the table has subtotal rows of its own.
    EXPECT_EQ(form.FootGrid()->Sheet()->GetCell(1, 2, 2)->FontColor, 55);
    EXPECT_EQ(form.FootGrid()->Sheet()->GetCell(4, 2, 2)->FontColor, 55);
    EXPECT_EQ(form.FootGrid()->Sheet()->GetCell(4, 4, 2)->FontColor, 45);
    EXPECT_TRUE(page.contains(u"68.000"_s));
    // Without guidance the lines stay out.
    GlobalSettings.BasicCalCCGPrnGuide = false;
    TFrmCalCCG plain(nullptr);
    plain.SetupEmbedded(e.item);
    EXPECT_FALSE(PrintedPage(plain).contains(u"面積="_s));
}

// Embedded in a formula sheet of a block, the header of style 1 names the block and the
// division of the formula sheet's own sheet row.
TEST_F(FrmCalCCGTest, PrintedHeadNamesTheHostSheetsBlock)
{
    static const QRegularExpression division(u"区[\\s\u3000]*分：本線部"_s);
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25), kItems, 1);
    e.item.TreeRows.AddRow();
    e.item.TreeRows.SetSmallint(trwTREELEVEL, 4);
    e.item.TreeRows.SetString(trwMSYONAME, u"側溝(U300)"_s);
    e.Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
    TMemSLW host;
    host.AddRow();
    host.SetString(slwLISTNAME, u"第一ブロック"_s);
    host.SetString(slwLISTSYBT, u"本線部"_s);
    host.SetSmallint(slwCONNECTFLAG, 1);
    for (const bool hosted : {false, true}) {
        SCOPED_TRACE(hosted);
        TFrmCalCCG form(nullptr);
        form.HostSheetRow = hosted ? &host : nullptr;
        form.SetupEmbedded(e.item);
        const QString page = PrintedPage(form);
        EXPECT_EQ(page.contains(u"ブロック：第一ブロック"_s), hosted)
            << page.left(600).toStdString();
        EXPECT_EQ(page.contains(division), hosted);
    }
}

// The Excel book's cell formulas give, recalculated by a spreadsheet program, what the table
// shows.
TEST_F(FrmCalCCGTest, ExcelBookComputesWhatTheTableShows)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"汎用.xlsx"_s);
    TZQXlsCtrl ctrl(nullptr);
    WriteSheetBook(form, ctrl, xbXlsx, file);
    const QJsonObject read = zqtest::Python(QString::fromUtf8(zqtest::kOfficeRows) + uR"(
import json, sys, openpyxl
path = sys.argv[1]
ws = openpyxl.load_workbook(path).worksheets[0]
formulas = [c.value for row in ws.iter_rows() for c in row
            if isinstance(c.value, str) and c.value.startswith('=')]
out = {"formulas": formulas}
rows = office_rows(path)
if rows is not None:
    out["office"] = [r for r in rows if any(x.strip() for x in r)]
print(json.dumps(out, ensure_ascii=False))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    const QJsonArray formulas = read[u"formulas"_s].toArray();
    EXPECT_FALSE(formulas.isEmpty());
    if (!read.contains(u"office"_s)) {
        EXPECT_TRUE(QStandardPaths::findExecutable(u"soffice"_s).isEmpty());
        return;
    }
    // Each row of the table on two lines, the numbers on the lower: the 面積 and 平均 the table
    // shows.
    QStringList computed;
    const QJsonArray office = read[u"office"_s].toArray();
    for (qsizetype i = 0; i + 1 < office.size(); ++i) {
        const QJsonArray cells = office[i + 1].toArray();
        if (office[i].toArray()[0].toString().startsWith(u"No."_s) && cells.size() >= 5)
            computed << cells[3].toString() + u'|' + cells[4].toString();
    }
    // A cell with nothing to average with shows its centre line in the book as "－".
    auto cell = [&](int col, int row) {
        return form.WorkGrid()->Sheet()->GetCell(col, row, 2)->IsBlocked() ? u"－"_s
                                                                           : Shown(form, col, row);
    };
    QStringList shown;
    for (int r = 3; r <= 5; ++r)
        shown << cell(4, r) + u'|' + cell(5, r);
    EXPECT_EQ(computed, shown) << zqtest::J(read[u"office"_s]);
}

namespace {

// Every row of the table as "a|b|...".
QStringList Dump(TFrmCalCCG &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        if (!RowInUse(work, r))
            continue;
        QStringList cells;
        for (int c = 1; c <= work.GetColCount(); ++c)
            cells << Entry(form, c, r);
        out << cells.join(u'|');
    }
    return out;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

// 帳票エクスポート writes a compressed file with the sheet record and the rows; 帳票インポート
// reads it, and a plain XML copy of it, back into an equal table after the settings dialog's OK.
TEST_F(FrmCalCCGTest, ExportedTableImportsBackEqual)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"側溝.zqa"_s);
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    const QStringList table = Dump(form);
    form.FileChooser = [&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"帳票エクスポート"_s);
        return file;
    };
    form.MICalcExportClick();
    const QJsonObject read = zqtest::Python(uR"(
import json, sys, zlib
data = open(sys.argv[1], 'rb').read()
xml = zlib.decompress(data[16:]).decode('cp932')
print(json.dumps({"magic": data[:4].decode(), "length": int.from_bytes(data[8:16], 'little'),
                  "xml": xml}, ensure_ascii=False))
)"_s,
                                            file);
    ASSERT_FALSE(read.contains(u"error"_s)) << read[u"error"_s].toString().toStdString();
    EXPECT_EQ(read[u"magic"_s].toString(), u"PXML"_s);
    const QString xml = read[u"xml"_s].toString();
    for (const QString &tag : {u"<INFO>"_s, u"<TblSLW>"_s, u"<TblCLW>"_s, u"<FileExt>zqa"_s,
                               u"ZQ System Export Version 2020.00"_s})
        EXPECT_TRUE(xml.contains(tag)) << tag.toStdString();
    EXPECT_EQ(xml.count(u"<CALCLISTSANSIKI>"_s), 5);
    // Back into a fresh table, compressed and as plain XML.
    const QString plain = QDir(dir.path()).filePath(u"plain.zqa"_s);
    {
        QFile out(plain);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(read[u"xml"_s].toString().toUtf8().replace(
            QByteArrayLiteral("encoding=\"Shift_JIS\""), QByteArrayLiteral("encoding=\"UTF-8\"")));
    }
    for (const QString &source : {file, plain}) {
        SCOPED_TRACE(source.toStdString());
        TEmbedded fresh(SheetLine(3, 1, true, false, 100, 25), {});
        TFrmCalCCG other(nullptr);
        other.SetupEmbedded(fresh.item);
        settingsShown = 0;
        other.FileChooser = [&](QFileDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"帳票インポート"_s);
            return source;
        };
        other.MICalcImportClick();
        EXPECT_EQ(settingsShown, 1);
        EXPECT_EQ(purpose, 1);
        EXPECT_EQ(Dump(other), table);
        EXPECT_EQ(other.WorkGrid()->Sheet()->GetColCount(), 7);
        EXPECT_TRUE(other.IsModified());
        EXPECT_TRUE(fresh.messages->shown.empty()); // no rows of its own: no question
    }
}

// A refused file, a cancelled dialog or a No to the overwrite question leave the table as it
// was; the settings command edits a copy through a file of its own that it removes.
TEST_F(FrmCalCCGTest, RefusedOrCancelledImportsLeaveTheTable)
{
    QTemporaryDir dir;
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    const QStringList table = Dump(form);
    const QString good = QDir(dir.path()).filePath(u"good.zqa"_s);
    ASSERT_TRUE(form.ExportTable(good, 1));
    const QString damaged = QDir(dir.path()).filePath(u"damaged.zqa"_s);
    {
        QByteArray bytes = ReadAll(good);
        bytes.truncate(40);
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QString foreign = QDir(dir.path()).filePath(u"foreign.zqa"_s);
    {
        QFile out(foreign);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?><ROOT><INFO><FileExt>zqe</FileExt></INFO></ROOT>");
    }
    for (const QString &bad : {damaged, foreign}) {
        SCOPED_TRACE(bad.toStdString());
        e.messages->shown.clear();
        form.FileChooser = [&](QFileDialog &) { return bad; };
        form.MICalcImportClick();
        ASSERT_EQ(e.messages->shown.size(), 1u);
        EXPECT_TRUE(e.messages->shown[0].text.contains(QFileInfo(bad).fileName()));
        EXPECT_EQ(Dump(form), table);
    }
    EXPECT_TRUE(e.messages->shown[0].text.contains(u"帳票データではないため、読み込めません。"_s));

    settingsAnswer = 0;
    form.FileChooser = [&](QFileDialog &) { return good; };
    form.MICalcImportClick();
    EXPECT_EQ(Dump(form), table);
    settingsAnswer = 1;
    settingsLine = SheetLine(4, 1, true, false, 100, 25);
    e.messages->shown.clear();
    e.messages->answers = {MsgAnswer::No};
    form.MICalcImportClick();
    ASSERT_EQ(e.messages->shown.size(), 1u);
    EXPECT_TRUE(e.messages->shown[0].text.contains(u"既存の計算書の内容を破棄して"_s));
    EXPECT_EQ(Dump(form), table);
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetColCount(), 7);

    // 計算書の設定: the dialog's OK rebuilds the table with four columns, no question asked.
    e.messages->shown.clear();
    settingsShown = 0;
    form.MILsEditClick();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(e.messages->shown.empty());
    EXPECT_EQ(form.WorkGrid()->Sheet()->GetColCount(), 4);
    EXPECT_EQ(Entry(form, 4, 2), u"=B2*C2"_s);
    EXPECT_TRUE(QDir(GetWorkFolder()).entryList({u"CCG*"_s}, QDir::Files).isEmpty());
}

// 丸め設定 gives the items' rounding to the rows and the foot at once.
TEST_F(FrmCalCCGTest, RoundingDialogRoundsRowsAndFoot)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    settingsItem3 = u"面積,2,0,1,b×c,1,V,0"_s;
    settingsAnswer = 0;
    form.MIMarumeClick();
    EXPECT_EQ(purpose, 2);
    EXPECT_EQ(Shown(form, 4, 3), u"6.000"_s);
    settingsAnswer = 1;
    form.MIMarumeClick();
    EXPECT_EQ(Shown(form, 4, 3), u"6.0"_s);
    EXPECT_EQ(Shown(form, 4, 6), u"68.0"_s);
    const TLnkCellObj *link = form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(1, QString());
    ASSERT_TRUE(link && link->Cell);
    EXPECT_EQ(link->Cell->DisplayText(0).trimmed(), u"68.0"_s);
    EXPECT_TRUE(form.IsModified());
}

// Typed into the empty last row, the row's computed cells follow what it holds; deleting every
// row leaves one empty row and marks every stored row deleted.
TEST_F(FrmCalCCGTest, TypedRowsComputeAndDeletingAllLeavesOne)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.Add({{u"No.1"_s, u"2"_s, u"3"_s}, {}});
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    const int row = work.GetRowCount();
    grid->setFocus();
    grid->GotoCell(1, row);
    for (const QString &text : {u"No.2"_s, u"4"_s, u"5"_s}) {
        Type(text);
        Key(Qt::Key_Return);
    }
    EXPECT_EQ(Entry(form, 4, row), u"=B4*C4"_s);
    EXPECT_EQ(Shown(form, 4, row), u"20.000"_s);
    EXPECT_EQ(Entry(form, 5, row), u"=((B3+B4)/2)*((C3+C4)/2)"_s);
    EXPECT_EQ(Shown(form, 5, row), u"12.000"_s);
    form.SaveData();
    ASSERT_EQ(e.item.CalcRows.Count(), 2);

    e.messages->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    work.GetSelectedRows()->Select(work.FirstDataRow(), 0);
    work.GetSelectedRows()->Select(work.GetRowCount(), TGridSelection::ssShift);
    CommandGuard().Clear();
    form.MIDelete->trigger();
    EXPECT_EQ(work.GetRowCount(), work.FirstDataRow());
    EXPECT_EQ(Entry(form, 4, work.FirstDataRow()), QString());
    form.SaveData();
    e.item.CalcRows.SetRow(0);
    for (int i = 0; i < e.item.CalcRows.Count(); ++i) {
        e.item.CalcRows.SetRow(i);
        EXPECT_NE(e.item.CalcRows.GetInteger(clwDELCOUNT), 0);
    }
}

// An export into a folder that cannot take the file is told, and nothing else changes.
TEST_F(FrmCalCCGTest, ExportThatCannotWriteIsTold)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddSample();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    const QStringList table = Dump(form);
    form.FileChooser = [](QFileDialog &) { return u"/nonexistent-folder/側溝.zqa"_s; };
    form.MICalcExportClick();
    ASSERT_EQ(e.messages->shown.size(), 1u);
    EXPECT_EQ(e.messages->shown[0].caption, u"エラー"_s);
    EXPECT_EQ(Dump(form), table);
    EXPECT_FALSE(form.IsModified());
}

// Stored rows take the template's cells as a typed row does: the average of the first row is
// blocked, computed cells take no typing, the text columns keep their input length and a nonsense
// number is refused.
TEST_F(FrmCalCCGTest, StoredRowsKeepTheTemplatesCells)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    e.AddTwoRows();
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    const int first = work.FirstDataRow(), last = work.GetRowCount();
    ASSERT_EQ(last, first + 2);
    // The template's first-row handling: the first row has no average, the second has one.
    EXPECT_TRUE(work.GetCell(5, first, 2)->IsBlocked());
    EXPECT_EQ(Shown(form, 5, first + 1), u"12.000"_s);
    const QString remarkLimit = QString(work.GetCell(7, last, 2)->InputLength, u'x');
    const int stationLimit = work.GetCell(1, last, 2)->InputLength;
    ASSERT_FALSE(remarkLimit.isEmpty());
    ASSERT_GT(stationLimit, 0);
    const struct
    {
        int col, row;
        QString text, entry;
    } typing[] = {
        {4, first, u"999"_s, Entry(form, 4, first)},         // computed
        {5, first + 1, u"999"_s, Entry(form, 5, first + 1)}, // computed
        {7, first, QString(60, u'x'), remarkLimit},
        {2, first, u"abc"_s, u"2"_s}, // no number: refused and told
    };
    for (const auto &t : typing) {
        grid->setFocus();
        grid->GotoCell(t.col, t.row);
        Type(t.text);
        Key(Qt::Key_Return);
        EXPECT_EQ(Entry(form, t.col, t.row), t.entry) << t.col << "," << t.row;
    }
    // A station is normalised as it is typed, and cut at its length.
    grid->GotoCell(1, first + 1);
    Type(QString(60, u'9'));
    Key(Qt::Key_Return);
    EXPECT_EQ(Entry(form, 1, first + 1).size(), stationLimit);
    ASSERT_EQ(e.messages->shown.size(), 1u);
    EXPECT_TRUE(e.messages->shown[0].text.contains(u"「abc」"_s));
    // Nothing refused reached the store.
    form.SaveData();
    e.item.CalcRows.SetRow(0);
    EXPECT_TRUE(e.item.CalcRows.GetString(clwCALCLISTSANSIKI).contains(u"2"_s));
    EXPECT_FALSE(e.item.CalcRows.GetString(clwCALCLISTSANSIKI).contains(u"999"_s));
}

// A typed row keeps the template's cells when Enter appends the next row: its computed average
// stays protected and its remark keeps its length.
TEST_F(FrmCalCCGTest, ATypedRowKeepsTheTemplatesCellsWhenTheNextIsAppended)
{
    TEmbedded e(SheetLine(7, 2, true, false, 100, 25));
    TFrmCalCCG form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    TSheet &work = *grid->Sheet();
    const int row = work.GetRowCount();
    grid->setFocus();
    grid->GotoCell(1, row);
    for (const QString &text : {u"No.1"_s, u"4"_s, u"5"_s, u""_s, u""_s, u""_s, u"r"_s}) {
        if (!text.isEmpty())
            Type(text);
        Key(Qt::Key_Return);
    }
    ASSERT_EQ(work.GetRowCount(), row + 1);
    for (int c = 1; c <= work.GetColCount(); ++c) {
        const TCellObj *typed = work.GetCell(c, row, 2), *model = work.GetCell(c, row + 1, 2);
        EXPECT_EQ(typed->Protect, model->Protect) << c;
        EXPECT_EQ(typed->InputLength, model->InputLength) << c;
        EXPECT_EQ(typed->FirstRowMode, model->FirstRowMode) << c;
    }
    const int limit = work.GetCell(7, row + 1, 2)->InputLength;
    ASSERT_GT(limit, 0);
    grid->GotoCell(7, row);
    Type(QString(70, u'x'));
    Key(Qt::Key_Return);
    EXPECT_EQ(Entry(form, 7, row), QString(limit, u'x'));
}
