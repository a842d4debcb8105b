// The .xlsx back end: books written through the interface as openpyxl reads them back, the
// failures that must name the book and leave an old file alone, and books of other programs.
#include "output/workbook/XlsxBook.h"
#include "FormulaTable.h"
#include "Openpyxl.h"
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <algorithm>

using namespace zq;
using zqtest::J;
using zqtest::Python;

namespace {

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

const char *const kDump = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames}
ws = wb.worksheets[0]
def rgb(c):
    return c.rgb[-6:] if c is not None and isinstance(c.rgb, str) else None
a1, b2, b3 = ws['A1'], ws['B2'], ws['B3']
out.update({
  'a1': a1.value, 'b2': b2.value, 'b3': b3.value, 'b2fmt': b2.number_format,
  'font': [a1.font.name, a1.font.sz, bool(a1.font.b), rgb(a1.font.color)],
  'fill': [a1.fill.fill_type, rgb(a1.fill.fgColor)],
  'borders': [ws['A1'].border.top.style, ws['B2'].border.top.style, ws['C1'].border.right.style,
              ws['B1'].border.right.style, ws['C1'].border.top.color.rgb[-6:]],
  'halign': a1.alignment.horizontal, 'indent': b2.alignment.indent,
  'width': ws.column_dimensions['A'].width, 'height': ws.row_dimensions[2].ht,
  'merged': sorted(str(r) for r in ws.merged_cells.ranges),
  'header': [ws.oddHeader.center.text, ws.oddHeader.center.size],
  'footer': [ws.oddFooter.right.text, ws.oddFooter.right.size],
  'paper': int(ws.page_setup.paperSize), 'orientation': ws.page_setup.orientation,
  'margins': [round(x * 25.4, 3) for x in (ws.page_margins.left, ws.page_margins.right,
              ws.page_margins.top, ws.page_margins.bottom, ws.page_margins.header,
              ws.page_margins.footer)],
  'area': ws.print_area, 'rowbreaks': [b.id for b in ws.row_breaks.brk],
  'gridlines': ws.sheet_view.showGridLines,
})
print(json.dumps(out, ensure_ascii=False))
)";

// The results a reader that does not recalculate shows in column B, as the general format
// shows them: openpyxl's cached values, and where LibreOffice is installed its CSV
// conversion with the settings it comes with.
const QString kResults = QString::fromUtf8(zqtest::kOfficeRows) + QStringLiteral(R"(
import sys, json, openpyxl
path = sys.argv[1]
def shown(v):
    if isinstance(v, bool):
        return 'TRUE' if v else 'FALSE'
    if isinstance(v, (int, float)):
        return format(v, '.15g').replace('e', 'E')
    return v
ws = openpyxl.load_workbook(path, data_only=True).worksheets[0]
out = {'openpyxl': [shown(ws.cell(r, 2).value) for r in range(1, ws.max_row + 1)]}
rows = office_rows(path)
if rows is not None:
    out['office'] = [row[1] if len(row) > 1 else '' for row in rows]
print(json.dumps(out, ensure_ascii=False))
)");

class XlsxBookTest : public ::testing::Test
{
protected:
    // Line weights and fonts as a new user has them.
    void SetUp() override
    {
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
    }
    void TearDown() override { GlobalSettings = m_saved; }
    TZQRegistry m_saved;
    QTemporaryDir dir;
    TXlsxCrtBook book{nullptr};
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    TXlsCell *Cells() { return book.GetSheets()->GetCells(); }
    // A new book of one sheet, selected.
    TXlsSheetMethod *NewSheet(const QString &file, const QString &sheet = U("数量計算書"))
    {
        EXPECT_GE(book.CreateBook(file, 2007, 0), 0);
        book.SelectBook(file);
        book.GetSheets()->AddSheet(sheet, 0);
        return book.GetSheets()->SelectSheet(sheet);
    }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(XlsxBookTest, WrittenBookReadsBackInOpenpyxl)
{
    const QString file = Path("出力.xlsx");
    TXlsSheetMethod *sheet = NewSheet(file);
    book.GetSheets()->AddSheet(U("二"), 1);
    sheet = book.GetSheets()->SelectSheet(U("数量計算書"));
    sheet->PageSetup(book.PaperA3().toInt(), 100, book.OrientLandscape().toInt(), -1.0, -1.0);
    sheet->SetMargins({20, 15, 25, 10, 8, 9});
    sheet->SetGridlines(false);
    sheet->SetHeader(QString(), U("&11見出し"), QString());
    sheet->SetFooter(QString(), QString(), U("&6頁 &P"));
    sheet->SetColumnWidth(1, 20.5);
    sheet->SetRowHeight(2, 30);
    sheet->SetPrintArea(QStringLiteral("A1:C9"));

    TXlsCellMethod *a1 = Cells()->Cells(1, 1);
    // The writers mark texts with a leading apostrophe, as typed into a spreadsheet.
    a1->SetText(U("'名称\r\n"));
    a1->SetFontName(QStringLiteral("IPAGothic"));
    a1->SetFontSize(14);
    a1->SetFontStyle(book.FontStyleBold().toInt());
    a1->SetFontColor(book.ColorRed().toInt());
    a1->SetBackColor(book.ColorLightYellow().toInt());
    a1->SetHAlign(book.HAlignCenter().toInt());
    // Every cell of the range gets a thin top; the box then draws the edge only.
    Cells()->Range(1, 1, 3, 2)->SetBorderTop(book.LineThin().toInt(), -1);
    Cells()->Range(1, 1, 3, 2)->SetBox(0, book.LineMedium().toInt(), book.ColorBlue().toInt());
    TXlsCellMethod *b2 = Cells()->RangeByRef(QStringLiteral("B2"));
    b2->SetDouble(1234.5);
    b2->SetNumberFormat(QStringLiteral("#,##0.00"));
    b2->SetIndent(2);
    Cells()->Cells(2, 3)->SetFormula(QStringLiteral("B2*2"), QStringLiteral("2469"));
    Cells()->Range(1, 5, 3, 5)->SetMerge(true);
    Cells()->Cells(1, 7)->SetPageBreak(book.PageBreakManual().toInt());
    ASSERT_EQ(book.CloseBook(file, true), 0);
    EXPECT_EQ(book.Count(), 0);

    const QJsonObject got = Python(QString::fromUtf8(kDump), file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(J(got["sheets"]), J(QJsonArray({U("数量計算書"), U("二")})));
    EXPECT_EQ(got["a1"].toString(), U("名称\n"));
    EXPECT_EQ(got["b2"].toDouble(), 1234.5);
    EXPECT_EQ(got["b3"].toString(), QStringLiteral("=B2*2"));
    EXPECT_EQ(got["b2fmt"].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(J(got["font"]), J(QJsonArray({"IPAGothic", 14, true, "FF0000"})));
    EXPECT_EQ(J(got["fill"]), J(QJsonArray({"solid", "FFFF99"})));
    EXPECT_EQ(J(got["borders"]),
              J(QJsonArray({"medium", "thin", "medium", QJsonValue(), "0000FF"})));
    EXPECT_EQ(got["halign"].toString(), QStringLiteral("center"));
    EXPECT_EQ(got["indent"].toDouble(), 2);
    // Stored with the cell padding: 20.5 characters of 7 pixels and 5 pixels more.
    EXPECT_NEAR(got["width"].toDouble(), (144 + 5) / 7.0, 1.0 / 256);
    EXPECT_EQ(got["height"].toDouble(), 30);
    EXPECT_EQ(J(got["merged"]), J(QJsonArray({"A5:C5"})));
    EXPECT_EQ(J(got["header"]), J(QJsonArray({U("見出し"), 11})));
    EXPECT_EQ(J(got["footer"]), J(QJsonArray({U("頁 &P"), 6})));
    EXPECT_EQ(got["paper"].toInt(), 8);
    EXPECT_EQ(got["orientation"].toString(), QStringLiteral("landscape"));
    EXPECT_EQ(J(got["margins"]), J(QJsonArray({20, 15, 25, 10, 8, 9})));
    EXPECT_EQ(J(got["area"]), J(QJsonArray({"$A$1:$C$9"})));
    EXPECT_EQ(J(got["rowbreaks"]), J(QJsonArray({6})));
    EXPECT_FALSE(got["gridlines"].toBool());
}

// The same properties set on the same formats give the same formats however often they are
// set: rows formatted alike, from cells that start alike or differ, with values set and set
// back, a box drawn around several cells (its edges only) and around one.
TEST_F(XlsxBookTest, CellsFormattedAlikeGetTheSameFormats)
{
    NewSheet(Path("formats.xlsx"));
    const int thin = book.LineThin().toInt(), medium = book.LineMedium().toInt();
    const int left = book.HAlignLeft().toInt(), right = book.HAlignRight().toInt();
    for (int row = 1; row <= 24; ++row) {
        if (row % 3 == 0)
            Cells()->Cells(2, row)->SetFontStyle(book.FontStyleBold().toInt());
        Cells()->Cells(1, row)->SetBorderLeft(medium, -1);
        Cells()->Cells(1, row)->SetBorderRight(row % 2 ? thin : medium, -1);
        Cells()->Range(1, row, 2, row)->SetHAlign(right);
        Cells()->Range(1, row, 3, row)->SetHAlign(left);
        Cells()->Cells(3, row)->SetHAlign(right);
        Cells()->Range(2, row, 3, row)->SetVAlign(book.VAlignBottom().toInt());
        Cells()->Cells(1, row)->SetVAlign(book.VAlignTop().toInt());
        Cells()->Cells(2, row)->SetWrapText(row % 2 == 0);
        Cells()->Range(1, row, 3, row)->SetBox(0, thin, -1);
        Cells()->Cells(4, row)->SetBox(0, medium, -1);
        Cells()->Range(5, row, 7, row)->SetBox(0, thin, -1); // cells that start alike
    }
    const TXlsModelBook &model = *static_cast<TXlsFileSheet *>(book.GetSheets())->Info()->Model;
    TXlsModelSheet &sheet = *model.Sheets.front();
    const auto format = [&](int row, int col) { return model.Format(sheet.Cell(row, col).Format); };
    // Rows 1 to 6 hold every kind of row once.
    for (int row = 7; row <= 24; ++row)
        for (int col = 1; col <= 4; ++col)
            EXPECT_TRUE(format(row, col) == format((row - 1) % 6 + 1, col)) << row << "," << col;
    const TXlsCellFormat a = format(1, 1), b = format(1, 2), c = format(1, 3), d = format(1, 4);
    EXPECT_EQ(a.HAlign, b.HAlign);
    EXPECT_NE(a.HAlign, c.HAlign);
    EXPECT_NE(a.VAlign, b.VAlign);
    EXPECT_NE(b.Wrap, format(2, 2).Wrap);
    EXPECT_NE(format(1, 1).Border[3], format(2, 1).Border[3]);
    // The box over three cells leaves the middle one's sides alone; the box of one draws all four.
    EXPECT_EQ(b.Border[2], 0);
    EXPECT_EQ(b.Border[3], 0);
    EXPECT_NE(b.Border[0], 0);
    EXPECT_TRUE(d.Border[0] != 0 && d.Border[1] != 0 && d.Border[2] != 0 && d.Border[3] != 0);
    for (int row = 1; row <= 24; ++row) {
        EXPECT_NE(format(row, 5).Border[2], 0);
        EXPECT_EQ(format(row, 6).Border[2], 0);
        EXPECT_EQ(format(row, 6).Border[3], 0);
        EXPECT_NE(format(row, 7).Border[3], 0);
    }
    EXPECT_FALSE(format(3, 2) == format(1, 2));
}

TEST_F(XlsxBookTest, FormulasCarryTheResultsTheEditorShows)
{
    const QString file = Path("式.xlsx");
    NewSheet(file);
    zqtest::FillFormulaInputs(Cells());
    // What is not computed keeps the value the writer knows.
    const int firstKnown = zqtest::kFormulaCaseCount + 1;
    Cells()
        ->Cells(2, firstKnown)
        ->SetFormula(QStringLiteral("COUNTIF(A1:A5,1)"), QStringLiteral("0"));
    Cells()->Cells(2, firstKnown + 1)->SetFormula(QStringLiteral("他!A1*2"), U("外"));
    ASSERT_EQ(book.CloseBook(file, true), 0);

    const QJsonObject got = Python(kResults, file);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    QStringList want;
    for (const zqtest::TFormulaCase &c : zqtest::kFormulaCases)
        want << QString::fromUtf8(c.Shown);
    want << QStringLiteral("0") << U("外");
    for (const char *reader : {"openpyxl", "office"}) {
        if (!got.contains(reader))
            continue; // LibreOffice is not installed
        SCOPED_TRACE(reader);
        const QJsonArray shown = got[reader].toArray();
        ASSERT_GE(shown.size(), 45);
        for (int r = 1; r <= int(want.size()); ++r) {
            SCOPED_TRACE(r <= zqtest::kFormulaCaseCount ? zqtest::kFormulaCases[r - 1].Formula
                                                        : "known");
            EXPECT_EQ(shown[r - 1].toString(), want[r - 1]);
        }
        EXPECT_EQ(shown[44].toString(), QStringLiteral("10"));
    }
    EXPECT_TRUE(got.contains("office") || QStandardPaths::findExecutable("soffice").isEmpty());
}

TEST_F(XlsxBookTest, FailuresNameTheBookAndKeepTheOldFile)
{
    const QString file = Path("既存.xlsx");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old book");
    }
    struct Case
    {
        const char *what;
        std::function<void(TXlsxCrtBook &, TXlsCell *)> write;
        bool atSave; // the failure comes when the book is written
    };
    const Case cases[] = {
        {"row beyond the sheet", [](auto &, TXlsCell *c) { c->Cells(1, kXlsxMaxRows + 1); }, false},
        {"column beyond the sheet",
         [](auto &, TXlsCell *c) { c->Range(1, 1, kXlsxMaxCols + 1, 2); }, false},
        {"text too long",
         [](auto &, TXlsCell *c) { c->Cells(1, 1)->SetText(QString(kXlsxMaxText + 1, u'字')); },
         false},
        {"header too long",
         [](auto &b, TXlsCell *) { b.GetSheets()->Method()->SetCenterHeader(QString(300, u'x')); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewSheet(file);
        Cells()->Cells(kXlsxMaxCols, kXlsxMaxRows)->SetDouble(1); // the last cell is allowed
        QString message;
        try {
            c.write(book, Cells());
            EXPECT_TRUE(c.atSave);
            EXPECT_EQ(book.CloseBook(file, true), -1);
            message = book.GetErrorMessage(true);
        } catch (const EXlsFileError &e) {
            EXPECT_FALSE(c.atSave);
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file))) << message.toStdString();
        EXPECT_EQ(Bytes(file), QByteArray("old book"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        book.CloseBook(file, false);
    }

    const QString missing = Path("無い/本.xlsx");
    NewSheet(missing);
    EXPECT_EQ(book.CloseAllBooks(true), -1);
    EXPECT_TRUE(book.GetErrorMessage(true).contains(QDir::toNativeSeparators(missing)));
    EXPECT_EQ(book.IndexOfBook(missing), 0); // kept, so that it can be saved elsewhere
}

TEST(XlsxErrors, EveryLibraryErrorIsToldInJapaneseAndAFullDiskAsAWriteFailure)
{
    const QString unwritable = QStringLiteral(
        "ファイルを書き込めません（フォルダーへの書き込み権限か空き容量がありません）。");
    // What the library answers when the disk fills up while it packs the book.
    for (lxw_error e :
         {LXW_ERROR_ZIP_FILE_OPERATION, LXW_ERROR_ZIP_FILE_ADD, LXW_ERROR_ZIP_CLOSE,
          LXW_ERROR_CREATING_XLSX_FILE, LXW_ERROR_CREATING_TMPFILE, LXW_ERROR_READING_TMPFILE})
        EXPECT_EQ(XlsxErrorCause(e), unwritable) << lxw_strerror(e);
    for (int e = LXW_NO_ERROR + 1; e < LXW_MAX_ERRNO; ++e) {
        const QString cause = XlsxErrorCause(e);
        const bool japanese =
            std::any_of(cause.begin(), cause.end(), [](QChar c) { return c.unicode() >= 0x3000; });
        EXPECT_TRUE(japanese) << e << " " << cause.toStdString();
    }
}

TEST_F(XlsxBookTest, BooksOfOtherProgramsAreReadAndNotOverwritten)
{
    const QString file = Path("他.xlsx");
    const QJsonObject made = Python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '甲'
ws['A1'] = '工種'
ws['B2'] = 12.5
ws['C3'] = '延長\n(m)'
wb.create_sheet('乙')['B1'] = '単価'
wb.save(sys.argv[1])
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({'a1': wb['甲']['A1'].value, 'c3': wb['甲']['C3'].value,
                  'b1': wb['乙']['B1'].value}, ensure_ascii=False))
)"),
                                    file);
    ASSERT_FALSE(made.contains("error")) << made["error"].toString().toStdString();
    const QByteArray before = Bytes(file);

    const int index = book.ReadBook(file);
    ASSERT_EQ(index, 0);
    book.SelectBook(file);
    TXlsSheet *sheets = book.GetSheets();
    sheets->LoadSheetNames();
    ASSERT_EQ(sheets->Count(), 2);
    EXPECT_EQ(sheets->SheetNameAt(1), U("乙"));
    sheets->SelectSheet(U("甲"));
    EXPECT_EQ(sheets->GetCells()->Cells(1, 1)->GetText(), made["a1"].toString());
    EXPECT_EQ(sheets->GetCells()->Cells(3, 3)->GetText(), made["c3"].toString());
    EXPECT_EQ(sheets->GetCells()->Cells(2, 2)->GetDouble(), 12.5);
    int col = 0, row = 0;
    sheets->GetUsedRange(col, row, 1);
    EXPECT_EQ(std::pair(col, row), std::pair(3, 3));
    sheets->SelectSheet(U("乙"));
    EXPECT_EQ(sheets->GetCells()->RangeByRef(QStringLiteral("B1"))->GetText(),
              made["b1"].toString());

    EXPECT_EQ(book.CloseBook(file, true), -1);
    EXPECT_TRUE(book.GetErrorMessage(true).contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(book.CloseBook(file, false), 0);
    EXPECT_EQ(book.ReadBook(Path("無い.xlsx")), -1);
    EXPECT_FALSE(book.GetErrorMessage(true).isEmpty());
}

// Column widths count in digits of the Normal style's font: a book whose sheets name their
// default font makes that font the Normal one (no theme font), so that a spreadsheet program
// sizes the columns in it; a book that names none keeps the library's Calibri 11.
TEST_F(XlsxBookTest, TheSheetsDefaultFontIsTheNormalStyleTheWidthsCountIn)
{
    const char *const normal = R"py(
import sys, json, re, zipfile
z = zipfile.ZipFile(sys.argv[1])
styles = z.read('xl/styles.xml').decode()
fonts = re.findall(r'<font>(.*?)</font>', re.search(r'<fonts[^>]*>(.*?)</fonts>', styles).group(1))
style_xf = re.search(r'<cellStyleXfs[^>]*><xf [^>]*fontId="(\d+)"', styles).group(1)
font = fonts[int(style_xf)]
sheet = z.read('xl/worksheets/sheet1.xml').decode()
print(json.dumps({
  'normal': re.search(r'<cellStyle name="Normal" xfId="(\d+)"', styles).group(1),
  'name': re.search(r'<name val="([^"]*)"', font).group(1),
  'size': float(re.search(r'<sz val="([^"]*)"', font).group(1)),
  'scheme': '<scheme' in font,
  'width': float(re.search(r'<col min="1" max="1" width="([^"]*)"', sheet).group(1)),
}, ensure_ascii=False))
)py";
    const struct
    {
        const char *Font;
        double Size;
        const char *Normal;
        double NormalSize;
        bool Scheme;
    } cases[] = {
        {"", 0, "Calibri", 11, true},
        {"ＭＳ 明朝", 9, "ＭＳ 明朝", 9, false},
        {"ＭＳ ゴシック", 11, "ＭＳ ゴシック", 11, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Font);
        const QString file = dir.filePath(QStringLiteral("b%1.xlsx").arg(++n));
        TXlsSheetMethod *sheet = NewSheet(file);
        if (*c.Font) {
            sheet->SetDefaultFontName(U(c.Font));
            sheet->SetDefaultFontSize(c.Size);
        }
        sheet->SetColumnWidth(1, 20.7);
        Cells()->Cells(1, 1)->SetText(U("名称"));
        ASSERT_EQ(book.CloseBook(file, true), 0);
        const QJsonObject got = Python(QString::fromUtf8(normal), file);
        ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
        EXPECT_EQ(got["normal"].toString(), QStringLiteral("0"));
        EXPECT_EQ(got["name"].toString(), U(c.Normal));
        EXPECT_EQ(got["size"].toDouble(), c.NormalSize);
        EXPECT_EQ(got["scheme"].toBool(), c.Scheme);
        // The width as the sheet set it, with the cell padding.
        EXPECT_NEAR(got["width"].toDouble(), (145 + 5) / 7.0, 1.0 / 256);
    }
}

TEST(XlsxPalette, PositionsBecomeTheDefaultColours)
{
    struct Case
    {
        int position;
        int index;
        int32_t rgb;
    };
    for (const Case &c :
         {Case{0, 1, 0x000000}, Case{39, 2, 0xFFFFFF}, Case{16, 3, 0xFF0000},
          Case{55, 32, 0x0000FF}, Case{23, 48, 0x969696}, Case{-1, 0, -1}, Case{56, 0, -1}}) {
        EXPECT_EQ(XlsPaletteIndex(c.position), c.index) << c.position;
        EXPECT_EQ(XlsPaletteRgb(c.position), c.rgb) << c.position;
    }
}

// A page that manual breaks cut and that is taller than the paper's printable height lowers the
// print scale until it fits; pages that fit, and sheets without breaks, keep the writer's zoom.
TEST(XlsxPrintZoom, PagesBetweenManualBreaksFitThePaper)
{
    struct Case
    {
        const char *what;
        int zoom, paper, orientation;
        int rows;     // 16 pt rows on each page, after five rows of the default 15 pt
        bool breaks;  // a break before every page but the first
        bool titles;  // the five head rows repeat on every page
        double topMm; // top margin; the bottom one is 10 mm
        int expected;
    };
    // A4 landscape less 15 + 10 mm: 524.4 pt. Five head rows and 30 rows are 555 pt a page (16 pt
    // is its own height when whole pixels would make it 15.75 pt).
    for (const Case &c : {
             Case{"fits", 100, 9, 0, 20, true, false, 15, 100},
             Case{"spills", 100, 9, 0, 30, true, false, 15, 94},
             Case{"no breaks", 100, 9, 0, 30, false, false, 15, 100},
             Case{"fits at its own zoom", 90, 9, 0, 30, true, false, 15, 90},
             Case{"portrait holds it", 100, 9, 2, 30, true, false, 15, 100},
             Case{"titles on later pages", 100, 9, 0, 30, true, true, 15, 94},
             Case{"smaller top margin", 100, 9, 0, 30, true, false, 2, 100},
             Case{"unknown paper", 100, 1, 0, 30, true, false, 15, 100},
         }) {
        SCOPED_TRACE(c.what);
        TXlsModelSheet s;
        s.Zoom = c.zoom;
        s.Paper = c.paper;
        s.Orientation = c.orientation;
        s.Margins = {15, 10, c.topMm, 10, 13, 8};
        const int perPage = (c.titles ? 0 : 5) + c.rows;
        int row = c.titles ? 5 : 0;
        for (int page = 0; page < 3; ++page) {
            if (c.breaks && row > 0)
                s.RowBreaks.insert(row + 1);
            for (int i = 0; i < perPage; ++i) {
                ++row;
                if (i >= perPage - c.rows)
                    s.RowHeights[row] = 16;
            }
            s.Cell(row, 1).Kind = TXlsModelCell::cNumber;
        }
        if (c.titles)
            s.TitleRows = {1, 1, 1, 5};
        EXPECT_EQ(s.PrintZoom(15), c.expected);
    }
}

} // namespace
