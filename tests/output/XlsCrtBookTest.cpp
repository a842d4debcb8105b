// The .xls back end: the fixture sheet of the print-out exported as .xls reads in xlrd as its
// .xlsx export reads in openpyxl and in LibreOffice as the editor shows it; the addressing and
// limit messages; formulas as tokens with their results; books LibreOffice wrote read back.
#include "PrintOutFixture.h"
#include "output/workbook/XlsCrtBook.h"
#include "output/workbook/XlsFormula.h"
#include "output/workbook/XlsxBook.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::test;

namespace {

// Runs a Python program on the arguments and answers what it printed as JSON.
QJsonObject Python(const char *program, const QStringList &args)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(program)} + args);
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return {{"error", QString::fromUtf8(python.readAllStandardError())}};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::string J(const QJsonValue &value)
{
    return QJsonDocument(value.isArray() ? QJsonDocument(value.toArray())
                                         : QJsonDocument(value.toObject()))
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// Both books as lists of the same things: xlrd reads the .xls with its formats, openpyxl the
// .xlsx; every cell written with its value (formulas of the .xlsx as "="), number format, font,
// border styles and alignment.
const char *const kCompare = R"(
import sys, json, xlrd, openpyxl
from openpyxl.utils import get_column_letter
lines = [None, 'thin', 'medium', 'dashed', 'dotted', 'thick', 'double', 'hair', 'mediumDashed',
         'dashDot', 'mediumDashDot', 'dashDotDot', 'mediumDashDotDot', 'slantDashDot']
def hexrgb(t):
    return None if t is None else '%02X%02X%02X' % t
def xls(path):
    b = xlrd.open_workbook(path, formatting_info=True)
    out = {'sheets': b.sheet_names(), 'cells': {}, 'widths': {}, 'heights': {}}
    s = b.sheet_by_index(0)
    out['merged'] = sorted('%s%d:%s%d' % (get_column_letter(c0 + 1), r0 + 1,
                                          get_column_letter(c1), r1) for r0, r1, c0, c1 in s.merged_cells)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = b.xf_list[cell.xf_index]
            f = b.font_list[xf.font_index]
            bd = xf.border
            v = cell.value if cell.ctype in (1, 2) else None
            out['cells'][get_column_letter(c + 1) + str(r + 1)] = {
                'v': v, 'fmt': b.format_map[xf.format_key].format_str,
                'font': [f.name, f.height / 20, f.weight >= 700, bool(f.italic)],
                'border': [lines[bd.top_line_style], lines[bd.bottom_line_style],
                           lines[bd.left_line_style], lines[bd.right_line_style]],
                'align': [xf.alignment.hor_align, xf.alignment.text_wrapped]}
    for c, info in s.colinfo_map.items():
        out['widths'][get_column_letter(c + 1)] = round(info.width / 256, 4)
    for r, info in s.rowinfo_map.items():
        if info.has_default_height == 0:
            out['heights'][str(r + 1)] = info.height / 20
    return out
def xlsx(path):
    b = openpyxl.load_workbook(path)
    s = b.worksheets[0]
    out = {'sheets': b.sheetnames, 'cells': {}, 'widths': {}, 'heights': {}}
    out['merged'] = sorted(str(r) for r in s.merged_cells.ranges)
    aligns = {None: 0, 'general': 0, 'left': 1, 'center': 2, 'right': 3, 'fill': 4,
              'justify': 5, 'centerContinuous': 6, 'distributed': 7}
    for row in s.iter_rows(min_row=1, max_row=s.max_row, max_col=s.max_column):
        for cell in row:
            v = cell.value
            if v is None and not cell.has_style:
                continue
            if isinstance(v, str) and v.startswith('='):
                v = '='
            elif isinstance(v, int):
                v = float(v)
            out['cells'][cell.coordinate] = {
                'v': v, 'fmt': cell.number_format,
                'font': [cell.font.name, cell.font.sz, bool(cell.font.b), bool(cell.font.i)],
                'border': [cell.border.top.style, cell.border.bottom.style,
                           cell.border.left.style, cell.border.right.style],
                'align': [aligns[cell.alignment.horizontal], int(bool(cell.alignment.wrap_text))]}
    for letter, dim in s.column_dimensions.items():
        if dim.customWidth:
            for c in range(dim.min, dim.max + 1):
                out['widths'][get_column_letter(c)] = round(dim.width, 4)
    for r, dim in s.row_dimensions.items():
        if dim.ht is not None:
            out['heights'][str(r)] = dim.ht
    return out
print(json.dumps({'xls': xls(sys.argv[1]), 'xlsx': xlsx(sys.argv[2])}, ensure_ascii=False))
)";

// LibreOffice's readings of our books: the .xls as CSV (texts as shown) and both books
// converted to .xlsx and read by openpyxl (page set-up, formulas, breaks); our .xlsx directly.
const char *const kOffice = R"(
import sys, os, json, csv, shutil, subprocess, tempfile, openpyxl
xls, xlsx, work = sys.argv[1:4]
profile = tempfile.mkdtemp(prefix='zq-lo-')
def office(target, outdir, *files):
    subprocess.run(['soffice', '--headless', '--norestore', '-env:UserInstallation=file://' + profile,
                    '--convert-to', target, '--outdir', outdir] + list(files),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    office('csv:Text - txt - csv (StarCalc):44,34,76', work, xls)
    copy = os.path.join(work, 'copy.xlsx')
    shutil.copy(xlsx, copy)
    converted = os.path.join(work, 'lo')
    office('xlsx', converted, xls, copy)
finally:
    shutil.rmtree(profile, ignore_errors=True)
base = os.path.splitext(os.path.basename(xls))[0]
with open(os.path.join(work, base + '.csv'), encoding='utf-8') as f:
    rows = [[v.strip() for v in row] for row in csv.reader(f)]
def read(path):
    s = openpyxl.load_workbook(path).worksheets[0]
    m = s.page_margins
    return {'page': [s.page_setup.paperSize, s.page_setup.orientation, s.print_area] +
                    [round(x * 25.4, 2) for x in (m.left, m.right, m.top, m.bottom, m.header, m.footer)],
            'breaks': [b.id for b in s.row_breaks.brk],
            'formulas': {c.coordinate: c.value for row in s.iter_rows() for c in row
                         if isinstance(c.value, str) and c.value.startswith('=')}}
print(json.dumps({'csv': rows, 'fromXls': read(os.path.join(converted, base + '.xlsx')),
                  'fromXlsx': read(os.path.join(converted, 'copy.xlsx')), 'ours': read(xlsx)},
                 ensure_ascii=False))
)";

class XlsExportTest : public PrintOutTest
{
protected:
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(XlsExportTest, TheSheetReadsAsItsXlsxExportDoes)
{
    FillRows(7);
    SumFoot();
    const QString xls = Path("土工.xls"), xlsx = Path("土工.xlsx");
    Export(xbXls, xls);
    EXPECT_TRUE(ctrl->ValueCellsMessage().isEmpty()) << ctrl->ValueCellsMessage().toStdString();
    Export(xbXlsx, xlsx);
    const QJsonObject got = Python(kCompare, {xls, xlsx});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    const QJsonObject a = got["xls"].toObject(), b = got["xlsx"].toObject();
    for (const char *key : {"sheets", "merged", "widths", "heights"})
        EXPECT_EQ(J(a[key]), J(b[key])) << key;
    const QJsonObject cellsA = a["cells"].toObject(), cellsB = b["cells"].toObject();
    EXPECT_EQ(cellsA.keys(), cellsB.keys());
    int formulas = 0;
    for (const QString &ref : cellsB.keys()) {
        QJsonObject x = cellsA[ref].toObject(), y = cellsB[ref].toObject();
        if (y["v"].toString() == QLatin1String("=")) {
            ++formulas;
            x.remove("v");
            y.remove("v");
        }
        EXPECT_EQ(J(x), J(y)) << ref.toStdString();
    }
    EXPECT_GT(formulas, 10);

    // LibreOffice recalculates the formulas from their tokens and shows what the editor shows.
    Print();
    const QJsonObject office = Python(kOffice, {xls, xlsx, dir.path()});
    ASSERT_FALSE(office.contains("error")) << office["error"].toString().toStdString();
    const QJsonArray csv = office["csv"].toArray();
    // The CSV ends with the last row that shows anything.
    ASSERT_LE(csv.size(), output->GetRowCount());
    ASSERT_GT(csv.size(), 15);
    for (int r = 1; r <= output->GetRowCount(); ++r)
        for (int c = 1; c <= cCols; ++c)
            EXPECT_EQ(csv.at(r - 1).toArray().at(c - 1).toString(), Shown(c, r))
                << XlsCellRef(c, r).toStdString();
    // Its .xlsx of our .xls keeps the page set-up and the formulas of our .xlsx.
    const QJsonObject fromXls = office["fromXls"].toObject(),
                      fromXlsx = office["fromXlsx"].toObject();
    EXPECT_EQ(J(fromXls["page"]), J(fromXlsx["page"]));
    EXPECT_EQ(J(fromXls["formulas"]), J(office["ours"].toObject()["formulas"]));
    EXPECT_EQ(J(fromXls["breaks"]), J(office["ours"].toObject()["breaks"]));
    EXPECT_FALSE(fromXls["breaks"].toArray().isEmpty());
}

} // namespace

namespace {

// Texts of the cells and print areas of .xls books as xlrd reads them.
const char *const kRead = R"(
import sys, json, xlrd
out = {}
for path in sys.argv[1:]:
    b = xlrd.open_workbook(path, formatting_info=True)
    s = b.sheet_by_index(0)
    area = b.name_map.get('print_area')
    out[path] = {
        'sheets': b.sheet_names(),
        'a1': [s.cell_type(0, 0), s.cell_value(0, 0)] if s.nrows else None,
        'indent': b.xf_list[s.cell_xf_index(1, 1)].alignment.indent_level if s.nrows > 1 else None,
        'area': area[0].result.text if area else ''}
print(json.dumps(out, ensure_ascii=False))
)";

class XlsCrtBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
    }
    void TearDown() override { GlobalSettings = m_saved; }
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A new book of one sheet, selected.
    TXlsSheetMethod *NewSheet(const QString &file)
    {
        EXPECT_GE(book.CreateBook(file, 2003, 0), 0);
        book.SelectBook(file);
        book.GetSheets()->AddSheet(U("内訳"), 0);
        return book.GetSheets()->SelectSheet(U("内訳"));
    }
    TXlsCell *Cells() { return book.GetSheets()->GetCells(); }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    TXlsCrtBook book{nullptr};
    TZQRegistry m_saved;
};

TEST_F(XlsCrtBookTest, ColourCodesAndLineWeights)
{
    for (const auto &[position, code] : {std::pair{0, 8}, {39, 9}, {55, 39}, {16, 10}, {-1, 0}})
        EXPECT_EQ(XlsColorCode(position), code) << position;
    struct Case
    {
        int style;
        uint32_t line;
        int color;
        uint32_t value;
    } cases[] = {
        {0, 0x01000000, -1, 0x02000000}, {0, 0x05000000, -1, 0x05000000},
        {0, 0x07000000, -1, 0x01000000}, {2, 0x07000000, -1, 0x07000000},
        {2, 0x05000000, 0, 0x02000008},  {2, 0x01000000, -1, 0x07000000},
        {0, 0x06000000, -1, 0x06000000}, {2, 0x06000000, 55, 0x06000027},
        {1, 0x02000000, 39, 0x02000009}, {1, 0x0D000000, -1, 0x0D000000},
    };
    for (const Case &c : cases) {
        GlobalSettings.ExcelLineStyle = c.style;
        EXPECT_EQ(XlsLineValue(int(c.line), c.color), c.value) << c.style << " " << c.line;
    }
}

TEST_F(XlsCrtBookTest, AddressingSheetsAndBooksAreCheckedWithTheirMessages)
{
    NewSheet(Path("a.xls"));
    const struct
    {
        const char *what;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"cell column 0", [&] { Cells()->Cells(0, 5); }, "セル参照エラー"},
        {"range top 0", [&] { Cells()->Range(2, 0, 3, 3); }, "セル参照エラー"},
        {"column width 0", [&] { book.GetSheets()->Method()->SetColumnWidth(0, 9); }, "列参照エラー"},
        {"row height 0", [&] { book.GetSheets()->Method()->SetRowHeight(0, 9); }, "行参照エラー"},
        {"sheet not in the book", [&] { book.GetSheets()->SelectSheet(U("無い")); },
         "シートを選択できません。"},
        {"book not registered", [&] { book.SelectBook(Path("b.xls")); }, "ブックを作成できません。"},
        {"column 257", [&] { Cells()->Cells(257, 1); }, "65536 行、256 列"},
        {"row 65537", [&] { Cells()->Range(1, 1, 2, 65537); }, "65536 行、256 列"},
        {"text of 32768", [&] { Cells()->Cells(1, 1)->SetText(QString(32768, u'字')); }, "32767"},
    };
    for (const auto &c : cases) {
        QString message;
        try {
            c.call();
        } catch (const EZQError &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(U(c.message))) << c.what << ": " << message.toStdString();
    }
    // The last cell of the sheet is allowed.
    Cells()->Cells(256, 65536)->SetDouble(1);

    EXPECT_FALSE(book.GetSheets()->AddSheet(U("内訳"), 0));
    for (int i = 2; i <= 1023; ++i)
        ASSERT_TRUE(book.GetSheets()->AddSheet(QString::number(i), 0)) << i;
    try {
        book.GetSheets()->AddSheet(QStringLiteral("1024"), 0);
        ADD_FAILURE() << "the 1024th sheet was added";
    } catch (const EXlsBookError &e) {
        EXPECT_EQ(e.Message(), U("シート数が限界を超えました。"));
    }
    EXPECT_EQ(book.GetSheets()->GetSheetCount(), 1023);
}

TEST_F(XlsCrtBookTest, NullTextIndentPrintAreaAndClosingAllBooks)
{
    const QString files[] = {Path("一.xls"), Path("二.xls"), Path("三.xls")};
    for (int i = 0; i < 3; ++i) {
        TXlsSheetMethod *sheet = NewSheet(files[i]);
        // The second book is written while the controller suppresses writes.
        book.SetWriteSuppressed(i == 1);
        sheet->SetPrintArea(QStringLiteral("B2:D9"));
        TXlsCellMethod *a1 = Cells()->Cells(1, 1);
        a1->SetText(U("消える"));
        a1->SetText(QString());
        Cells()->Cells(2, 2)->SetText(U("字下げ"));
        Cells()->Cells(2, 2)->SetIndent(i + 1);
    }
    book.SetWriteSuppressed(false);
    EXPECT_EQ(book.CloseAllBooks(true), 0);
    EXPECT_EQ(book.Count(), 0);

    const QJsonObject got = Python(kRead, {files[0], files[1], files[2]});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject b = got[files[i]].toObject();
        SCOPED_TRACE(i);
        EXPECT_EQ(J(b["sheets"]), J(QJsonArray({U("内訳")})));
        EXPECT_EQ(J(b["a1"]), J(QJsonArray({0, ""}))); // no cell at all
        EXPECT_EQ(b["indent"].toInt(), i + 1);
        EXPECT_EQ(b["area"].toString(), i == 1 ? QString() : U("内訳!$B$2:$D$9"));
    }
}

TEST_F(XlsCrtBookTest, ABookPastTheCellFormatsIsRefusedAndTheOldFileStays)
{
    const QString file = Path("既存.xls");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old book");
    }
    for (int formats : {kXlsMaxFormats, kXlsMaxFormats + 1}) {
        NewSheet(file);
        for (int i = 0; i < formats; ++i)
            Cells()->Cells(1 + i % 200, 1 + i / 200)->SetFontSize(6 + i * 0.01);
        const int closed = book.CloseBook(file, true);
        SCOPED_TRACE(formats);
        if (formats > kXlsMaxFormats) {
            EXPECT_EQ(closed, -1);
            const QString message = book.GetErrorMessage(true);
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file)) &&
                        message.contains(QStringLiteral("4000")))
                << message.toStdString();
            EXPECT_EQ(Bytes(file), QByteArray("old book"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            book.CloseBook(file, false);
        } else {
            EXPECT_EQ(closed, 0);
            EXPECT_TRUE(Bytes(file).startsWith("\xD0\xCF\x11\xE0"));
            QFile::remove(file);
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old book");
        }
    }
}

} // namespace
