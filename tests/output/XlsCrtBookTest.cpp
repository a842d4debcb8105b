// The .xls back end: the fixture sheet of the print-out exported as .xls reads in xlrd as its
// .xlsx export reads in openpyxl and in LibreOffice as the editor shows it; the addressing and
// limit messages; formulas as tokens with their results; books LibreOffice wrote read back.
#include "output/workbook/XlsCrtBook.h"
#include "FormulaTable.h"
#include "PrintOutFixture.h"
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

// What every program below may use: office(target, outdir, *files) converts files with a
// headless LibreOffice of a profile of its own.
const char *const kPrelude = R"(
import sys, os, json, csv, shutil, subprocess, tempfile, xlrd, openpyxl
def office(target, outdir, *files):
    profile = tempfile.mkdtemp(prefix='zq-lo-')
    try:
        subprocess.run(['soffice', '--headless', '--norestore',
                        '-env:UserInstallation=file://' + profile,
                        '--convert-to', target, '--outdir', outdir] + list(files),
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
)";

// Runs a Python program on the arguments and answers what it printed as JSON.
QJsonObject Python(const char *program, const QStringList &args)
{
    // The prelude goes in front of the program in one text after "-c", so the program can use its
    // imports and office(). The arguments follow and arrive as sys.argv[1:].
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"),
                             QString::fromUtf8(kPrelude) + QString::fromUtf8(program)} +
                     args);
    // Five minutes, as a program may start LibreOffice more than once with a new profile. On
    // failure the answer holds the one key "error" with what Python wrote to stderr; callers test
    // for that key before they read anything else.
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return {{"error", QString::fromUtf8(python.readAllStandardError())}};
    // Output that is not JSON gives an empty object without "error", and the comparisons that
    // follow then fail on the missing values.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Gives compact JSON text, so that two values can be compared and a difference is printed
// readably. It takes arrays and objects; a bare number or string would come out as "{}" like any
// other, so such values must be wrapped in an array first.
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
xls, xlsx, work = sys.argv[1:4]
office('csv:Text - txt - csv (StarCalc):44,34,76', work, xls)
copy = os.path.join(work, 'copy.xlsx')
shutil.copy(xlsx, copy)
converted = os.path.join(work, 'lo')
office('xlsx', converted, xls, copy)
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

// Adds a folder of its own to the print-out fixture. The folder and the books in it are removed
// when the fixture is destroyed, so the tests leave no files behind and never meet each other's.
class XlsExportTest : public PrintOutTest
{
protected:
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// One sheet is exported in both formats and compared twice: first as xlrd and openpyxl read the
// files, then as LibreOffice converts them. The first shows that values and formats were stored,
// the second that the formulas can be calculated and that the page set-up and breaks are
// understood.
TEST_F(XlsExportTest, TheSheetReadsAsItsXlsxExportDoes)
{
    FillRows(7);
    SumFoot();
    const QString xls = Path("土工.xls"), xlsx = Path("土工.xlsx");
    Export(xbXls, xls);
    // Read before the second export, so that the message belongs to the .xls one.
    EXPECT_TRUE(ctrl->ValueCellsMessage().isEmpty()) << ctrl->ValueCellsMessage().toStdString();
    Export(xbXlsx, xlsx);
    const QJsonObject got = Python(kCompare, {xls, xlsx});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    const QJsonObject a = got["xls"].toObject(), b = got["xlsx"].toObject();
    for (const char *key : {"sheets", "merged", "widths", "heights"})
        EXPECT_EQ(J(a[key]), J(b[key])) << key;
    const QJsonObject cellsA = a["cells"].toObject(), cellsB = b["cells"].toObject();
    // The loop below goes through the cells of the .xlsx only. Equal key lists first make sure
    // that a cell present in just one of the books is noticed.
    EXPECT_EQ(cellsA.keys(), cellsB.keys());
    int formulas = 0;
    for (const QString &ref : cellsB.keys()) {
        QJsonObject x = cellsA[ref].toObject(), y = cellsB[ref].toObject();
        // xlrd gives a formula cell's stored result, while the .xlsx side gives just "=". The
        // values cannot be compared here and are taken out of both; number format, font, borders
        // and alignment still are.
        if (y["v"].toString() == QLatin1String("=")) {
            ++formulas;
            x.remove("v");
            y.remove("v");
        }
        EXPECT_EQ(J(x), J(y)) << ref.toStdString();
    }
    // Guards against a fixture without formulas, for which the branch above and the formula
    // comparison further down would prove nothing.
    EXPECT_GT(formulas, 10);

    // LibreOffice recalculates the formulas from their tokens and shows what the editor shows.
    Print();
    const QJsonObject office = Python(kOffice, {xls, xlsx, dir.path()});
    ASSERT_FALSE(office.contains("error")) << office["error"].toString().toStdString();
    const QJsonArray csv = office["csv"].toArray();
    // The CSV ends with the last row that shows anything.
    ASSERT_LE(csv.size(), output->GetRowCount());
    // Together with the check above this bounds the CSV: it may be shorter than the output, but
    // not nearly empty.
    ASSERT_GT(csv.size(), 15);
    // Goes through all rows of the output, also those after the end of the CSV. There at() gives
    // an undefined value, which reads as an empty text, so such rows must show nothing in the
    // editor either.
    for (int r = 1; r <= output->GetRowCount(); ++r)
        for (int c = 1; c <= cCols; ++c)
            EXPECT_EQ(csv.at(r - 1).toArray().at(c - 1).toString(), Shown(c, r))
                << XlsCellRef(c, r).toStdString();
    // Its .xlsx of our .xls keeps the page set-up and the formulas of our .xlsx.
    const QJsonObject fromXls = office["fromXls"].toObject(),
                      fromXlsx = office["fromXlsx"].toObject();
    // Both sides went through LibreOffice, so what it changes or rounds in margins and paper size
    // is the same on both. Formulas and breaks are compared with our .xlsx read directly.
    EXPECT_EQ(J(fromXls["page"]), J(fromXlsx["page"]));
    EXPECT_EQ(J(fromXls["formulas"]), J(office["ours"].toObject()["formulas"]));
    EXPECT_EQ(J(fromXls["breaks"]), J(office["ours"].toObject()["breaks"]));
    // Two empty lists would also have been equal above.
    EXPECT_FALSE(fromXls["breaks"].toArray().isEmpty());
}

// An export that is stopped must not touch its target: an existing book keeps its bytes, and where
// there was none, none appears. Both formats are tried in both situations.
TEST_F(XlsExportTest, AnAbortedExportLeavesTheFileAsItWas)
{
    FillRows(7);
    SumFoot();
    const QByteArray old("the book the user had");
    struct Case
    {
        int flag;
        const char *name;
        // Whether the target is there before the export. It decides what is prepared and what is
        // expected afterwards.
        bool existed;
    };
    for (const Case &c : {Case{xbXls, "土工 計算.xls", true}, Case{xbXlsx, "土工 計算.xlsx", true},
                          Case{xbXls, "新規.xls", false}, Case{xbXlsx, "新規.xlsx", false}}) {
        SCOPED_TRACE(c.name);
        const QString file = Path(c.name);
        if (c.existed) {
            // The block ends the life of the QFile before the export starts, which flushes the
            // text and closes the file.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        Export(c.flag, file, 3);
        // Without a real abort the checks below would test an ordinary export, so the test stops
        // here.
        ASSERT_TRUE(ctrl->GetAborted());
        if (c.existed) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == old) << "the book the user had was replaced";
        } else {
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
    // No half-written temporary file stays beside them either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The same export left to run writes the book.
    Export(xbXlsx, Path("新規.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(Path("新規.xlsx")));
}

} // namespace

namespace {

// Texts of the cells and print areas of .xls books as xlrd reads them.
const char *const kRead = R"(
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

// Gives each test an empty folder, a .xls book object and known settings. A test usually calls
// NewSheet, works through Cells() on the selected sheet, closes the book to write it, and then
// reads the file with a program of its own choice.
class XlsCrtBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GlobalSettings is shared by the whole process. The built-in defaults make the results
        // independent of what ran before, and TearDown puts the saved copy back, also after a test
        // has changed ExcelLineStyle.
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
    }
    void TearDown() override { GlobalSettings = m_saved; }
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A new book of one sheet, selected.
    TXlsSheetMethod *NewSheet(const QString &file)
    {
        // The order matters: the book must exist before it can be selected, and GetSheets() then
        // answers for the selected book. EXPECT is used because ASSERT needs a function that
        // returns void.
        EXPECT_GE(book.CreateBook(file, 2003, 0), 0);
        book.SelectBook(file);
        book.GetSheets()->AddSheet(U("内訳"), 0);
        return book.GetSheets()->SelectSheet(U("内訳"));
    }
    // Fetched anew on each call, so it follows the book and sheet selected at that moment.
    TXlsCell *Cells() { return book.GetSheets()->GetCells(); }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened gives the same empty bytes as an empty one; the callers
        // compare with contents that are not empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the book object is gone when the folder is
    // removed.
    TXlsCrtBook book{nullptr};
    TZQRegistry m_saved;
};

// A line value carries the line kind in its top byte and the colour code in its low byte. The
// setting ExcelLineStyle may replace the kind by another; the colour goes through XlsColorCode.
TEST_F(XlsCrtBookTest, ColourCodesAndLineWeights)
{
    // The palette position is not the code in the file: position 0 is code 8, 39 is 9 and 16 is
    // 10, so the order differs as well. Position -1, no colour, gives 0.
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

// Wrong addresses and limits are reported by exceptions with a text for the user; a sheet name
// already taken is answered with false instead. Both ways are checked, and so is the last
// permitted value next to a limit.
TEST_F(XlsCrtBookTest, AddressingSheetsAndBooksAreCheckedWithTheirMessages)
{
    NewSheet(Path("a.xls"));
    // The limits are tried at one past the end: column 257 of 256, row 65537 of 65536 and 32768
    // characters of 32767. The calls are wrapped in functions so that one loop can catch what they
    // throw.
    const struct
    {
        const char *what;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"cell column 0", [&] { Cells()->Cells(0, 5); }, "セル参照エラー"},
        {"range top 0", [&] { Cells()->Range(2, 0, 3, 3); }, "セル参照エラー"},
        {"column width 0", [&] { book.GetSheets()->Method()->SetColumnWidth(0, 9); },
         "列参照エラー"},
        {"row height 0", [&] { book.GetSheets()->Method()->SetRowHeight(0, 9); }, "行参照エラー"},
        {"sheet not in the book", [&] { book.GetSheets()->SelectSheet(U("無い")); },
         "シートを選択できません。"},
        {"book not registered", [&] { book.SelectBook(Path("b.xls")); },
         "ブックを作成できません。"},
        {"column 257", [&] { Cells()->Cells(257, 1); }, "65536 行、256 列"},
        {"row 65537", [&] { Cells()->Range(1, 1, 2, 65537); }, "65536 行、256 列"},
        {"text of 32768", [&] { Cells()->Cells(1, 1)->SetText(QString(32768, u'字')); }, "32767"},
    };
    for (const auto &c : cases) {
        // Stays empty when the call throws nothing. An empty text contains none of the expected
        // messages, so a missing exception fails the check below too.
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

    // NewSheet has already added a sheet of this name.
    EXPECT_FALSE(book.GetSheets()->AddSheet(U("内訳"), 0));
    // One sheet is there already; the numbers 2 to 1023 add 1022 more and bring the book to 1023.
    for (int i = 2; i <= 1023; ++i)
        ASSERT_TRUE(book.GetSheets()->AddSheet(QString::number(i), 0)) << i;
    try {
        book.GetSheets()->AddSheet(QStringLiteral("1024"), 0);
        // Reached only when AddSheet returns normally; the exception expected here jumps past it
        // to the handler.
        ADD_FAILURE() << "the 1024th sheet was added";
    } catch (const EXlsBookError &e) {
        EXPECT_EQ(e.Message(), U("シート数が限界を超えました。"));
    }
    // The refused sheet has left no entry behind.
    EXPECT_EQ(book.GetSheets()->GetSheetCount(), 1023);
}

// Three books stay open at the same time and are written together at the end. They get the same
// calls; the indent and the write switch tell them apart.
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
        // A null text after a real one must remove the cell, not leave an empty string in it.
        a1->SetText(QString());
        Cells()->Cells(2, 2)->SetText(U("字下げ"));
        Cells()->Cells(2, 2)->SetIndent(i + 1);
    }
    // The switch is already off after the third round; this states it for the closing that
    // follows, whichever book came last.
    book.SetWriteSuppressed(false);
    EXPECT_EQ(book.CloseAllBooks(true), 0);
    EXPECT_EQ(book.Count(), 0);

    const QJsonObject got = Python(kRead, {files[0], files[1], files[2]});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject b = got[files[i]].toObject();
        SCOPED_TRACE(i);
        // All three books have their sheet, so the switch does not hold back the adding of sheets.
        EXPECT_EQ(J(b["sheets"]), J(QJsonArray({U("内訳")})));
        EXPECT_EQ(J(b["a1"]), J(QJsonArray({0, ""}))); // no cell at all
        // 1, 2 and 3 for the three books: the value shows that each file holds its own book, and
        // that cell formats are stored in the second book in spite of the switch.
        EXPECT_EQ(b["indent"].toInt(), i + 1);
        // The print area is what the switch holds back: the second book has none, the others have
        // theirs with sheet name and absolute references.
        EXPECT_EQ(b["area"].toString(), i == 1 ? QString() : U("内訳!$B$2:$D$9"));
    }
}

// Writes one book with the highest permitted number of formats and one with a single format more.
// The first replaces the file; the second must leave the old file untouched.
TEST_F(XlsCrtBookTest, ABookPastTheCellFormatsIsRefusedAndTheOldFileStays)
{
    const QString file = Path("既存.xls");
    {
        // The block closes the file before the book is written over it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old book");
    }
    // The permitted number comes first; its branch puts the old file back, which the second round
    // needs for its comparison.
    for (int formats : {kXlsMaxFormats, kXlsMaxFormats + 1}) {
        NewSheet(file);
        // The sizes 6.00, 6.01, 6.02 and so on differ from cell to cell, so the formats grow with
        // the loop. The cells fill 200 columns and then go to the next row: i = 199 is column 200
        // of row 1, i = 200 is column 1 of row 2. That stays inside the 256 columns.
        for (int i = 0; i < formats; ++i)
            Cells()->Cells(1 + i % 200, 1 + i / 200)->SetFontSize(6 + i * 0.01);
        const int closed = book.CloseBook(file, true);
        SCOPED_TRACE(formats);
        if (formats > kXlsMaxFormats) {
            // The refusal comes as a return value, with the reason in GetErrorMessage: the path as
            // the system writes it and the limit.
            EXPECT_EQ(closed, -1);
            const QString message = book.GetErrorMessage(true);
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file)) &&
                        message.contains(QStringLiteral("4000")))
                << message.toStdString();
            EXPECT_EQ(Bytes(file), QByteArray("old book"));
            // One file, the old one: no temporary file of the refused book remains.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            // Gives up the refused book without writing, so the old file stays as it is.
            book.CloseBook(file, false);
        } else {
            EXPECT_EQ(closed, 0);
            // The signature of an OLE compound file, the container in which .xls books are stored.
            // It shows that the old text was really replaced.
            EXPECT_TRUE(Bytes(file).startsWith("\xD0\xCF\x11\xE0"));
            QFile::remove(file);
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old book");
        }
    }
}

} // namespace

namespace {

// Our cached results beside LibreOffice's: xlrd reads the .xls, LibreOffice converts it to
// .xlsx, recalculating, and openpyxl reads that book's formulas and values.
const char *const kFormulas = R"(
xls, work = sys.argv[1:3]
office('xlsx', work, xls)
def value(v):
    # LibreOffice keeps truth values as numbers.
    return float(v) if isinstance(v, bool) else round(v, 9) if isinstance(v, float) else v
s = xlrd.open_workbook(xls).sheet_by_index(0)
ours = {}
for r in range(s.nrows):
    c = s.cell(r, 1)
    ours[str(r + 1)] = value(xlrd.error_text_from_code[c.value] if c.ctype == xlrd.XL_CELL_ERROR
                             else bool(c.value) if c.ctype == xlrd.XL_CELL_BOOLEAN else c.value)
lo = os.path.join(work, os.path.splitext(os.path.basename(xls))[0] + '.xlsx')
values = openpyxl.load_workbook(lo, data_only=True).worksheets[0]
formulas = openpyxl.load_workbook(lo).worksheets[0]
office, text = {}, {}
for r in range(1, s.nrows + 1):
    v = values.cell(r, 2).value
    office[str(r)] = value(float(v) if isinstance(v, int) and not isinstance(v, bool) else v)
    f = formulas.cell(r, 2).value
    text[str(r)] = f if isinstance(f, str) and f.startswith('=') else None
print(json.dumps({'ours': ours, 'office': office, 'formulas': text}, ensure_ascii=False))
)";

// Records the cells that went in as values because their formula could not, written as "sheet!ref"
// and in the order in which they were reported.
class ValueCells : public IXlsValueCellObserver
{
public:
    void ValueCellWritten(const QString &sheet, const QString &ref) override
    {
        Cells << sheet + u'!' + ref;
    }
    QStringList Cells;
};

// Column B holds one formula per row, the case r - 1 of the table in row r, and after them two
// that the writer cannot store. LibreOffice recalculates the file, so its values test our tokens
// and our stored results at once.
TEST_F(XlsCrtBookTest, FormulasGoInAsTokensWithTheResultsLibreOfficeComputes)
{
    const QString file = Path("式.xls");
    NewSheet(file);
    ValueCells valueCells;
    // Set before the first formula and read after the close, so a cell is recorded whether it is
    // reported on entry or on writing. The book keeps a pointer, so the observer must live at
    // least until then.
    book.SetValueCellObserver(&valueCells);
    zqtest::FillFormulaInputs(Cells());
    const int row = zqtest::kFormulaCaseCount;
    // What the format cannot hold goes in as the value the writer knows.
    const int firstValue = row + 1;
    Cells()
        ->Cells(2, firstValue)
        ->SetFormula(QStringLiteral("COUNTIF(A1:A5,1)"), QStringLiteral("0"));
    // Refers to a sheet that the book does not have. The second argument is the known result, here
    // a text, and that is what the cell gets.
    Cells()->Cells(2, firstValue + 1)->SetFormula(QStringLiteral("他!A1*2"), U("外"));
    ASSERT_EQ(book.CloseBook(file, true), 0);
    // Just these two, in the order they were written; a formula of the table in this list would
    // mean that it was stored as a value.
    EXPECT_EQ(valueCells.Cells,
              QStringList({U("内訳!B%1").arg(firstValue), U("内訳!B%1").arg(firstValue + 1)}));

    const QJsonObject got = Python(kFormulas, {file, dir.path()});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    const QJsonObject ours = got["ours"].toObject(), office = got["office"].toObject(),
                      formulas = got["formulas"].toObject();
    for (int r = 1; r <= row; ++r) {
        const QString key = QString::number(r);
        const zqtest::TFormulaCase &c = zqtest::kFormulaCases[r - 1];
        SCOPED_TRACE(c.Formula);
        // LibreOffice builds this text from the tokens in the file, so it must give back the
        // formula exactly as the table writes it.
        EXPECT_EQ(formulas[key].toString(), U("=") + QString::fromUtf8(c.Formula));
        // Wrapped in arrays because J turns bare numbers and texts into "{}", which would make all
        // of them equal.
        EXPECT_EQ(J(QJsonArray({ours[key]})), J(QJsonArray({office[key]})));
    }
    // A fixed number for the first row: agreement between the two readings alone would also hold
    // if both had found nothing.
    EXPECT_EQ(ours[QString::number(1)].toDouble(), 6);
    EXPECT_EQ(ours[QString::number(firstValue)].toDouble(), 0);
    EXPECT_EQ(ours[QString::number(firstValue + 1)].toString(), U("外"));
    // The cell holds a value and no formula, so the program answered None for it, which arrives as
    // null.
    EXPECT_TRUE(formulas[QString::number(firstValue)].isNull());
}

// Reads two books back, one converted by LibreOffice from an openpyxl book and one written here.
// xlrd reads the same files and gives the expected names and cells.
TEST_F(XlsCrtBookTest, BooksOfLibreOfficeAndOurOwnReadBackThroughFreeXL)
{
    const QString made = Path("他.xlsx"), ours = Path("自.xls");
    NewSheet(ours);
    // The text has a carriage return before its line feed. What xlrd finds in the file is the
    // measure, so the reader must give the same line break as that.
    Cells()->Cells(1, 1)->SetText(U("工種\r\n(m)"));
    Cells()->Cells(2, 3)->SetDouble(12.25);
    book.GetSheets()->AddSheet(U("二"), 1);
    // Closed and thereby removed from the book object, so the later ReadBook of this file starts
    // from the disk.
    ASSERT_EQ(book.CloseBook(ours, true), 0);

    const QJsonObject got = Python(R"(
made, ours, work = sys.argv[1:4]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '甲'
ws['A1'] = '工種'
ws['B2'] = 12.5
ws['C3'] = '延長\n(m)'
ws['D4'] = -7
wb.create_sheet('乙')['B1'] = '単価'
wb.save(made)
office('xls', work, made)
def read(path):
    b = xlrd.open_workbook(path)
    return {'sheets': b.sheet_names(),
            'cells': [[[s.cell_value(r, c) for c in range(s.ncols)] for r in range(s.nrows)]
                      for s in b.sheets()]}
print(json.dumps({'office': read(os.path.splitext(made)[0] + '.xls'), 'ours': read(ours)},
                 ensure_ascii=False))
)",
                                   {made, ours, dir.path()});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();

    for (const auto &[key, file] :
         {std::pair{"office", dir.filePath(U("他.xls"))}, std::pair{"ours", ours}}) {
        SCOPED_TRACE(key);
        const QJsonObject want = got[key].toObject();
        ASSERT_EQ(book.ReadBook(file), 0) << book.GetErrorMessage(true).toStdString();
        book.SelectBook(file);
        TXlsSheet *sheets = book.GetSheets();
        sheets->LoadSheetNames();
        QJsonArray names;
        for (int i = 0; i < sheets->Count(); ++i)
            names << sheets->SheetNameAt(i);
        EXPECT_EQ(J(names), J(want["sheets"]));
        for (int i = 0; i < sheets->Count(); ++i) {
            // The used range and the cells answer for the selected sheet, so the selection comes
            // first in each round.
            sheets->SelectSheet(sheets->SheetNameAt(i));
            const QJsonArray rows = want["cells"].toArray()[i].toArray();
            int col = 0, row = 0;
            // Fills col and row. The second sheet of our own book has no cells, so xlrd gives no
            // rows for it and 0 is expected here.
            sheets->GetUsedRange(col, row, 1);
            EXPECT_EQ(row, rows.size());
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].toArray().size(); ++c) {
                    // xlrd gives an empty text for a blank cell inside the range, so blank cells
                    // are compared as well and must read as empty. The JSON type decides between
                    // number and text.
                    const QJsonValue v = rows[r].toArray()[c];
                    TXlsCellMethod *m = sheets->GetCells()->Cells(c + 1, r + 1);
                    if (v.isDouble())
                        EXPECT_EQ(double(m->GetDouble()), v.toDouble()) << r << " " << c;
                    else
                        EXPECT_EQ(m->GetText(), v.toString()) << r << " " << c;
                }
        }
        // A book read is not written back over.
        EXPECT_EQ(book.CloseBook(file, true), -1);
        EXPECT_EQ(book.CloseBook(file, false), 0);
    }

    // A damaged file, and our book marked as protected: its window record of 18 bytes becomes
    // the password record, which comes in the same place.
    QByteArray bytes = Bytes(ours);
    // The four bytes are a record's number and its length, both little-endian: 0x003D and 0x0012,
    // which is 18. Only the number is replaced below, so the length and everything after the
    // record stay in place.
    const qsizetype window = bytes.indexOf(QByteArray::fromHex("3d001200"));
    // indexOf answers -1 when the record is not found, and then there would be nothing to turn
    // into a password record.
    ASSERT_GT(window, 0);
    bytes.replace(window, 2, QByteArray::fromHex("2f00"));
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    } refused[] = {{"壊れ.xls", QByteArray(2048, 'x'), "Excel 97-2003 ブックではありません。"},
                   {"保護.xls", bytes, "パスワードで保護されたブックは読み込めません。"}};
    for (const auto &c : refused) {
        QFile f(Path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the read, so that the bytes are on the disk and not in the buffer.
        f.close();
        // A refused file is answered with -1, and the message must name the file as well as the
        // reason. The count after the loop shows that it has not been registered as an open book.
        EXPECT_EQ(book.ReadBook(Path(c.name)), -1);
        const QString message = book.GetErrorMessage(true);
        EXPECT_TRUE(message.contains(U("「") + U(c.name) + U("」")) &&
                    message.contains(U(c.message)))
            << message.toStdString();
    }
    EXPECT_EQ(book.Count(), 0);
}

// What a sheet holds beyond its cells, read from the package: the characters' styles of the
// texts, the frozen panes, the selection, the protection, the cells' locks and what typed
// values must keep; an .xls book as LibreOffice converts it to .xlsx.
const char *const kSheetExtras = R"(
import zipfile, re
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
def on(e, tag):
    x = e.find('m:' + tag, ns) if e is not None else None
    return x is not None and x.get('val', '1') not in ('0', 'false')
def legacy_hash(password):
    h = 0
    for i, c in enumerate(password.encode(), 1):
        v = c << i
        h ^= (v & 0x7FFF) | (v >> 15)
    return '%X' % (h ^ len(password) ^ 0xCE4B)
def read(path):
    if path.endswith('.xls'):
        out = os.path.dirname(path)
        office('xlsx', out, path)
        path = path + 'x'
    z = zipfile.ZipFile(path)
    strings = []
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')):
        runs = si.findall('m:r', ns)
        strings.append([[r.find('m:t', ns).text, on(r.find('m:rPr', ns), 'b'),
                         on(r.find('m:rPr', ns), 'i')] for r in runs]
                       if runs else [[si.find('m:t', ns).text, None, None]])
    sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
    texts = {c.get('r'): strings[int(c.find('m:v', ns).text)]
             for c in sheet.iter('{%s}c' % ns['m']) if c.get('t') == 's'}
    ws = openpyxl.load_workbook(path).worksheets[0]
    p, pane = ws.protection, ws.sheet_view.pane
    return {'texts': [texts.get(r) for r in ('A1', 'A2', 'A3', 'A4')],
            'bold': [bool(ws[r].font.b) for r in ('A1', 'A2', 'A3')],
            'freeze': ws.freeze_panes,
            'selected': [s.activeCell for s in ws.sheet_view.selection
                         if s.pane == (pane.activePane if pane else None)],
            'protection': [bool(p.sheet), bool(p.objects), bool(p.scenarios),
                           bool(p.formatCells), (p.password or '').upper() == legacy_hash('KESTR')],
            'locked': [ws['A1'].protection.locked, ws['C6'].protection.locked],
            'validations': [[str(v.sqref), v.type, v.operator or 'between', v.formula1, v.formula2,
                             v.promptTitle, v.prompt, v.errorTitle, v.error, bool(v.allowBlank),
                             bool(v.showInputMessage), bool(v.showErrorMessage),
                             v.errorStyle or 'stop']
                            for v in ws.data_validations.dataValidation]}
out = {'xlsx': read(sys.argv[1])}
if shutil.which('soffice'):
    out['xls'] = read(sys.argv[2])
print(json.dumps(out, ensure_ascii=False))
)";

// The same calls go through the common interface to both writers, and both files must read alike.
// The .xls is first converted by LibreOffice, so one reading program and one expected object serve
// for both.
TEST(FileBooks, CharacterStylesSelectionProtectionAndValidationGoIntoBothFormats)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("extras.xlsx")),
                  xls = dir.filePath(QStringLiteral("extras.xls"));
    TXlsxCrtBook xlsxBook(nullptr);
    TXlsCrtBook xlsBook(nullptr);
    for (const auto &[book, file] :
         {std::pair<TXlsBook *, QString>{&xlsxBook, xlsx}, {&xlsBook, xls}}) {
        SCOPED_TRACE(file.toStdString());
        // The file name decides the version: "extras.xlsx" ends in x and gets 2007, "extras.xls"
        // gets 2003.
        ASSERT_GE(book->CreateBook(file, file.endsWith(u"x") ? 2007 : 2003, 0), 0);
        book->SelectBook(file);
        book->GetSheets()->AddSheet(U("入力"), 0);
        TXlsSheetMethod *sheet = book->GetSheets()->SelectSheet(U("入力"));
        TXlsCell *cells = book->GetSheets()->GetCells();
        // Asked of the book itself, since codes can differ between back ends.
        const int bold = book->FontStyleBold().toInt(), italic = book->FontStyleItalic().toInt();
        TXlsCellMethod *note = cells->Cells(1, 1);
        note->SetText(U("上段から　契約高／合計出来高／差引残"));
        // Start and length count characters from 1: nine characters stand before the total, so it
        // begins at 10 and is 5 long. The text is then stored in three runs, with the middle one
        // bold.
        note->SetCharactersFontStyle(10, 5, bold);
        // All of the text: the cell's own style.
        cells->Cells(1, 2)->SetText(U("合計出来高"));
        // The length 99 goes past the five characters and is cut to them. As the style then covers
        // the whole text, no runs are stored and the cell's own font becomes bold.
        cells->Cells(1, 2)->SetCharactersFontStyle(1, 99, bold);
        // A new text loses the styles of the old one.
        cells->Cells(1, 3)->SetText(U("太字"));
        cells->Cells(1, 3)->SetCharactersFontStyle(1, 1, bold);
        cells->Cells(1, 3)->SetText(U("標準"));
        // A later style replaces an earlier one where they overlap; past the end is nothing.
        cells->Cells(1, 4)->SetText(U("ABCDEF"));
        // Bold goes to B and C, then italic to C, D and E. C loses its bold, which leaves the runs
        // A, B bold, CDE italic and F. The third call starts at 7, behind the six characters, and
        // changes nothing.
        cells->Cells(1, 4)->SetCharactersFontStyle(2, 2, bold);
        cells->Cells(1, 4)->SetCharactersFontStyle(3, 3, italic);
        cells->Cells(1, 4)->SetCharactersFontStyle(7, 2, bold);
        // Freezes at A6, so rows 1 to 5 stay in view and no column is held.
        cells->Cells(1, 6)->FreezePanes();
        cells->Cells(3, 6)->SetText(U("入力"));
        // Cells are locked by default, which has an effect once the sheet is protected below. C6
        // is opened for input, while A1 keeps its lock for comparison.
        cells->Cells(3, 6)->SetLocked(false);
        // Selected after the freeze: C6 lies in the lower pane, and the program reads the
        // selection of the active pane.
        cells->Cells(3, 6)->Select();
        TXlsValidation rule;
        rule.Minimum = U("0");
        // The leading "=" marks the limit as a formula; in the file it is stored without it, as
        // "$B$6".
        rule.Maximum = U("=$B$6");
        rule.InputTitle = U("合計出来高");
        rule.InputMessage = U("契約高以内で入力してください。");
        rule.ErrorTitle = U("入力数量エラー");
        rule.ErrorMessage = U("契約高を超えています。");
        // The type, the operator, the permission of blanks and the error style are not set here.
        // The expected "decimal", "between", true and "stop" come from the defaults of
        // TXlsValidation.
        cells->Range(3, 6, 3, 8)->SetValidation(rule);
        // The password is not readable in the file; the program calculates the short hash of the
        // format itself and compares the two.
        sheet->Protect(U("KESTR"), 0);
        ASSERT_EQ(book->CloseBook(file, true), 0);
    }
    const QJsonObject got = Python(kSheetExtras, {xlsx, xls});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    // A null in place of the bold and italic flags means that the text is stored plainly, without
    // runs. That is so for A2, where the style went to the cell, and for A3, where the new text
    // dropped it.
    const QJsonObject want{
        {"texts",
         QJsonArray{QJsonArray{QJsonArray{U("上段から　契約高／"), false, false},
                               QJsonArray{U("合計出来高"), true, false},
                               QJsonArray{U("／差引残"), false, false}},
                    QJsonArray{QJsonArray{U("合計出来高"), QJsonValue(), QJsonValue()}},
                    QJsonArray{QJsonArray{U("標準"), QJsonValue(), QJsonValue()}},
                    QJsonArray{QJsonArray{"A", false, false}, QJsonArray{"B", true, false},
                               QJsonArray{"CDE", false, true}, QJsonArray{"F", false, false}}}},
        {"bold", QJsonArray{false, true, false}},
        {"freeze", "A6"},
        {"selected", QJsonArray{"C6"}},
        {"protection", QJsonArray{true, true, true, true, true}},
        {"locked", QJsonArray{true, false}},
        {"validations",
         QJsonArray{QJsonArray{"C6:C8", "decimal", "between", "0", "$B$6", U("合計出来高"),
                               U("契約高以内で入力してください。"), U("入力数量エラー"),
                               U("契約高を超えています。"), true, true, true, "stop"}}}};
    EXPECT_EQ(got["xlsx"].toObject(), want) << J(got["xlsx"]);
    // Without LibreOffice the program leaves out "xls". The .xlsx book has been checked by then,
    // so the skip gives up the .xls half only.
    if (!got.contains("xls"))
        GTEST_SKIP() << "LibreOffice is not installed";
    EXPECT_EQ(got["xls"].toObject(), want) << J(got["xls"]);
}

// The fills of A1..A5 as each reader sees them: xlrd through the .xls book's palette, openpyxl
// in the .xlsx book, and in what LibreOffice makes of the .xls book; the font colour of A6.
const char *const kFills = R"(
def xls_fills(path):
    b = xlrd.open_workbook(path, formatting_info=True)
    s = b.sheet_by_index(0)
    def rgb(index):
        c = b.colour_map.get(index)
        return None if c is None else '%02X%02X%02X' % c
    xfs = [b.xf_list[s.cell_xf_index(r, 0)] for r in range(6)]
    return [rgb(xf.background.pattern_colour_index) for xf in xfs[:5]] + \
        [rgb(b.font_list[xfs[5].font_index].colour_index)]
def xlsx_fills(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [ws['A%d' % r].fill.fgColor.rgb[2:] for r in range(1, 6)] + \
        [ws['A6'].font.color.rgb[2:]]
out = {'xls': xls_fills(sys.argv[2]), 'xlsx': xlsx_fills(sys.argv[1])}
if shutil.which('soffice'):
    office('xlsx', os.path.dirname(sys.argv[2]), sys.argv[2])
    out['office'] = xlsx_fills(sys.argv[2] + 'x')
print(json.dumps(out, ensure_ascii=False))
)";

// Exact fills outside the 56 palette colours keep their colour in an .xls book too (the
// display-only light cyan and the header grey of the schedule sheets came out white and
// lavender), next to a palette fill and a font colour that keep theirs.
TEST(FileBooks, ExactFillColoursAreKeptInBothFormats)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("fills.xlsx")),
                  xls = dir.filePath(QStringLiteral("fills.xls"));
    // Packs red into the low byte, green into the second and blue into the third. The light cyan
    // 231, 255, 255 is thus 0xFFFFE7 as a number, while the readers write it red first as
    // "E7FFFF".
    const auto rgb = [](int r, int g, int b) { return int32_t(r | g << 8 | b << 16); };
    TXlsxCrtBook xlsxBook(nullptr);
    TXlsCrtBook xlsBook(nullptr);
    for (const auto &[book, file] :
         {std::pair<TXlsBook *, QString>{&xlsxBook, xlsx}, {&xlsBook, xls}}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_GE(book->CreateBook(file, file.endsWith(u"x") ? 2007 : 2003, 0), 0);
        book->SelectBook(file);
        book->GetSheets()->AddSheet(U("色"), 0);
        book->GetSheets()->SelectSheet(U("色"));
        TXlsCell *cells = book->GetSheets()->GetCells();
        cells->Cells(1, 1)->SetBackRGB(rgb(217, 217, 217));
        cells->Cells(1, 2)->SetBackRGB(rgb(231, 255, 255));
        cells->Cells(1, 3)->SetBackRGB(rgb(255, 204, 255));
        cells->Cells(1, 4)->SetBackRGB(rgb(255, 255, 0));
        // The same grey as A1, this time with a text in the cell: a colour used twice must come
        // out the same in both cells.
        cells->Cells(1, 5)->SetBackRGB(rgb(217, 217, 217));
        cells->Cells(1, 5)->SetText(U("同じ灰色"));
        cells->Cells(1, 6)->SetText(U("赤"));
        // A font colour is given as a code of the book, not as RGB. It must still be red after the
        // exact fills have found their place in the palette.
        cells->Cells(1, 6)->SetFontColor(book->ColorRed().toInt());
        ASSERT_EQ(book->CloseBook(file, true), 0);
    }
    const QJsonObject got = Python(kFills, {xlsx, xls});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    // The fills of A1 to A5 in order, then the font colour of A6.
    const QJsonArray want{"D9D9D9", "E7FFFF", "FFCCFF", "FFFF00", "D9D9D9", "FF0000"};
    EXPECT_EQ(got["xlsx"].toArray(), want) << J(got["xlsx"]);
    // An .xls cell stores a palette index, so the colour seen here is the one the file's own
    // palette gives for it.
    EXPECT_EQ(got["xls"].toArray(), want) << J(got["xls"]);
    // The two direct readings are already checked; only what LibreOffice makes of the .xls book is
    // left open.
    if (!got.contains("office"))
        GTEST_SKIP() << "LibreOffice is not installed";
    EXPECT_EQ(got["office"].toArray(), want) << J(got["office"]);
}

// Name and size of each sheet's A1..A3 and of the book's first font (the Normal style), as xlrd
// reads the .xls book and openpyxl the .xlsx book.
const char *const kSheetFonts = R"(
def xls_fonts(path):
    b = xlrd.open_workbook(path, formatting_info=True)
    def font(s, r):
        f = b.font_list[b.xf_list[s.cell_xf_index(r, 0)].font_index]
        return [f.name, f.height / 20]
    return {'cells': [[font(s, r) for r in range(3)] for s in b.sheets()],
            'normal': [b.font_list[0].name, b.font_list[0].height / 20]}
def xlsx_fonts(path):
    wb = openpyxl.load_workbook(path)
    def font(ws, r):
        f = ws['A%d' % r].font
        return [f.name, f.sz]
    return {'cells': [[font(ws, r) for r in range(1, 4)] for ws in wb.worksheets],
            'normal': [wb._fonts[0].name, wb._fonts[0].sz]}
print(json.dumps({'xlsx': xlsx_fonts(sys.argv[1]), 'xls': xls_fonts(sys.argv[2])},
                 ensure_ascii=False))
)";

// Each sheet's standard font reaches its own cells, where a cell names no font or size of its
// own; the book's Normal style keeps the last one set. With one font for the whole book, the
// 8-point sheets of the schedule book came out at the 11 points of its last sheet, and a date
// no longer fitted its merged cells.
TEST(FileBooks, EachSheetsCellsTakeTheSheetsOwnFont)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("fonts.xlsx")),
                  xls = dir.filePath(QStringLiteral("fonts.xls"));
    TXlsxCrtBook xlsxBook(nullptr);
    TXlsCrtBook xlsBook(nullptr);
    // Three different sizes, so a font that spreads from one sheet to another shows up. The last,
    // 11, is also the size expected of the Normal style.
    const struct
    {
        const char *Sheet;
        double Size;
    } sheets[] = {{"小", 8}, {"中", 9}, {"大", 11}};
    for (const auto &[book, file] :
         {std::pair<TXlsBook *, QString>{&xlsxBook, xlsx}, {&xlsBook, xls}}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_GE(book->CreateBook(file, file.endsWith(u"x") ? 2007 : 2003, 0), 0);
        book->SelectBook(file);
        for (const auto &s : sheets) {
            book->GetSheets()->AddSheet(U(s.Sheet), -1);
            TXlsSheetMethod *sheet = book->GetSheets()->SelectSheet(U(s.Sheet));
            // The pointer is used at once below, so a sheet that cannot be selected has to end the
            // test here.
            ASSERT_NE(sheet, nullptr);
            sheet->SetDefaultFontName(U("HGPｺﾞｼｯｸM"));
            sheet->SetDefaultFontSize(s.Size);
            TXlsCell *cells = book->GetSheets()->GetCells();
            // Three cases per sheet: A1 names no font of its own, A2 only a size and A3 only a
            // name. What a cell leaves open must come from its own sheet.
            cells->Cells(1, 1)->SetText(U("工期 至"));
            cells->Cells(1, 2)->SetDouble(45473);
            cells->Cells(1, 2)->SetFontSize(14);
            cells->Cells(1, 3)->SetText(U("明朝"));
            cells->Cells(1, 3)->SetFontName(U("ＭＳ 明朝"));
        }
        // Removes sheets that a new book may have brought along, so that just the three are
        // compared. Going from the last index down keeps the remaining indexes valid after a
        // deletion.
        for (int i = book->GetSheets()->GetSheetCount() - 1; i >= 0; --i)
            if (const QString name = book->GetSheets()->SheetNameAt(i); name.contains(u"Sheet"))
                book->GetSheets()->DeleteSheet(name);
        ASSERT_EQ(book->CloseBook(file, true), 0);
    }
    const QJsonObject got = Python(kSheetFonts, {xlsx, xls});
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    QJsonArray cells;
    // For the first sheet this gives size 8 for A1, 14 for A2 with the sheet's font name, and A3
    // in its own font at the sheet's 8.
    for (const auto &s : sheets)
        cells.append(QJsonArray{QJsonArray{U("HGPｺﾞｼｯｸM"), s.Size}, QJsonArray{U("HGPｺﾞｼｯｸM"), 14},
                                QJsonArray{U("ＭＳ 明朝"), s.Size}});
    // The Normal style has the 11 points of the last sheet, although the cells of the sheets
    // before it keep 8 and 9.
    const QJsonObject want{{"cells", cells}, {"normal", QJsonArray{U("HGPｺﾞｼｯｸM"), 11}}};
    EXPECT_EQ(got["xlsx"].toObject(), want) << J(got["xlsx"]);
    EXPECT_EQ(got["xls"].toObject(), want) << J(got["xls"]);
}

} // namespace
