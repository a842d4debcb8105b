// A formula sheet of 100 pages (600 items of eight formula lines, their names and quantities)
// written through its print book and then drawn into a PDF, beside QPdfWriter and QPainter
// drawing the same texts and lines straight; and the same sheet written as an .xlsx book
// through the workbook interface, beside libxlsxwriter writing the same cells with the same
// borders, heights and page breaks. The PDFs must have the same number of pages and the books
// the same texts; ratios follow the runs.
#include "BenchBookDigest.h"
#include "BenchPrint.h"
#include "BenchRatios.h"

#include "calcsheets/CalNPrint.h"
#include "foundation/ZQRegistry.h"
#include "output/PageDrawing.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/SheetLayout.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <xlsxwriter.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// The page count rests on both constants: 600 items of 8 lines are 4 800 lines, 48 to a page.
// Changing either changes the number of pages the results report.
constexpr int kItems = 600; // six items of eight lines fill a page: 100 pages
constexpr int kLines = 8;

// Makes the same items on every run, so the results of different runs can be compared. For i = 2
// and k = 3 the line reads "2.25 * 3.5 = 6.125", text made from i, k and i * k and not an
// evaluated formula; the quantity of item 3 is "37.5". The eighth line of each item is marked as
// its total.
std::vector<TPrnItem> Items()
{
    std::vector<TPrnItem> items;
    for (int i = 1; i <= kItems; ++i) {
        TPrnItem item;
        item.Name = QString::fromUtf8("掘削工　第%1区").arg(i);
        item.Kika = QString::fromUtf8("土砂");
        for (int k = 1; k <= kLines; ++k) {
            TPrnLine line;
            line.Text = QStringLiteral("%1.25 * %2.5 = %3.125").arg(i).arg(k).arg(i * k);
            line.Total = k == kLines;
            item.Lines.push_back(line);
        }
        item.Quantity = QString::number(i * 12.5, 'f', 1);
        item.Unit = QString::fromUtf8("m3");
        item.RoundKind = 1;
        item.RoundDigits = 1;
        items.push_back(std::move(item));
    }
    return items;
}

// The two kinds of book differ here in the PrintBook flag alone, so headings, widths and caption
// are the same for the PDF and the .xlsx side. There are four widths to three headings, and Shot
// likewise reads four columns.
TCalNPrintSetup Setup(bool printBook)
{
    TCalNPrintSetup s;
    s.Kind = 0x431000;
    s.Caption = QString::fromUtf8("一般計算書");
    s.Syub = QString::fromUtf8("掘削工");
    s.Headings = {QString::fromUtf8("名　称"), QString::fromUtf8("計算式"),
                  QString::fromUtf8("数　量")};
    s.Widths = {14, 50, 12, 6};
    s.PrintBook = printBook;
    return s;
}

// One static object handed out by reference, because the controller's entry keeps its address; a
// local header would be gone while the controller still points to it.
TLsObj &Header()
{
    static TLsObj header = [] {
        TLsObj h;
        h.LsTyp = 0x431000;
        h.LsNo = 5;
        h.LsNam = QString::fromUtf8("土工計算書");
        return h;
    }();
    return header;
}

// Writes the sheet into the controller's book of Flag under Name.
void WriteSheet(TZQXlsCtrl &ctrl, int flag, const QString &name)
{
    // Built on the first call and reused, so later passes time the writing and not the making of
    // the items.
    static const std::vector<TPrnItem> items = Items();
    TXlsBook &book = *ctrl.BookOfFlag(flag);
    book.CreateBook(name, flag == xbXlsx ? 2007 : 0, 0);
    // The entry ties the book to its header, kind and sheet name, and the writer below takes it by
    // reference, so it is filled in before the writer is made.
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = Header().LsTyp;
    entry->Number = Header().LsNo;
    entry->Header = &Header();
    entry->BookName = name;
    entry->SheetName = Header().LsNam;
    // The book has to be created, opened and selected, with writing switched on, before the writer
    // starts; then come the items in order and Finish after the last one.
    book.OpenBook(name, name);
    book.SelectBook(name);
    book.SetWriteSuppressed(false);
    TCalNPrintBook writer(book, ctrl, *entry, Setup(flag == xbPrint));
    for (const TPrnItem &item : items)
        writer.WriteItem(item);
    writer.Finish();
    // The .xlsx book is closed here because its caller next reads the file. The print book is left
    // open, since Shot and PrintBookPdf go on to read it from the controller.
    if (flag == xbXlsx)
        book.CloseBook(name, true);
}

// ---- what the print book holds, taken once, for the sides that write it straight

enum TLine : uint8_t { lnNone, lnThin, lnMedium, lnHair };

struct TCellShot
{
    QString Text;
    bool Number = false;
    double Value = 0;
    // RawPdf's edges and RawXlsx's format calls rely on this order of sides, which Shot fills from
    // its own list of sides.
    std::array<TLine, 4> Borders{}; // top, left, bottom, right
    int HAlign = 0;
    // With ordering deleted, a cell cannot be a map key by accident; RawXlsx builds a key from
    // just the properties that affect a format.
    bool operator<(const TCellShot &) const = delete;
};

struct TRowShot
{
    double Height = 13.5;
    // The break lies before this row: RawPdf turns the page first and then draws the row at the
    // top of the new one.
    bool Break = false;
    std::array<TCellShot, 4> Cells;
};

struct TSheetShot
{
    std::array<double, 4> Widths{};
    std::vector<TRowShot> Rows;
    int Texts = 0;
};

// Writes the sheet once into a print book and copies out widths, heights, breaks, texts and
// borders, so both raw sides reproduce the same layout without the writer's logic. The copy owns
// its data, as the controller and its books end with the lambda. The raw benchmarks call it ahead
// of their loops, which keeps this work out of their times.
const TSheetShot &Shot()
{
    static const TSheetShot shot = [] {
        TSheetShot s;
        TZQXlsCtrl ctrl(nullptr);
        WriteSheet(ctrl, xbPrint, QStringLiteral("shot"));
        TXlsPrnBook &book = ctrl.PrnBook();
        // The grid's codes of the book's three line styles, read back from a probe sheet.
        std::map<int, TLine> lines;
        {
            // Each style is set as a bottom border on a row of its own, and the code the grid then
            // holds becomes the map's key. This way nothing assumes that the code passed in equals
            // the code stored.
            TXlsPrnBook probe(nullptr);
            probe.CreateBook(QStringLiteral("probe"), 0, 0);
            probe.SelectBook(QStringLiteral("probe"));
            probe.GetSheets()->AddSheet(QStringLiteral("p"), 0);
            probe.GetSheets()->SelectSheet(QStringLiteral("p"));
            const std::pair<int, TLine> styles[] = {{probe.LineThin().toInt(), lnThin},
                                                    {probe.LineMedium().toInt(), lnMedium},
                                                    {probe.LineHair().toInt(), lnHair}};
            int row = 1;
            for (const auto &[code, line] : styles) {
                probe.GetSheets()->GetCells()->Cells(1, row)->SetBorderBottom(code, -1);
                lines[probe.BookAt(0)
                          ->GridBook->GetSheet(0)
                          ->GetCell(1, row, 2)
                          ->Borders[bsBottom]
                          .Style] = line;
                ++row;
            }
        }
        TSheet &out = *book.BookAt(0)->GridBook->GetSheet(0);
        // The grid counts columns and rows from 1 and the arrays from 0, so column 1 goes to
        // Widths[0].
        for (int c = 1; c <= 4; ++c)
            s.Widths[size_t(c - 1)] = double(out.GetColRecord(c, 0)->Size);
        const int sides[] = {bsTop, bsLeft, bsBottom, bsRight};
        for (int r = 1; r <= out.GetRowCount(); ++r) {
            TRowShot row;
            row.Height = double(out.GetRowRecord(r, 0)->Size);
            row.Break = out.GetRowRecord(r, 0)->PageBreak != 0;
            for (int c = 1; c <= 4; ++c) {
                const TCellObj *cell = out.GetCell(c, r, 2);
                TCellShot &shot = row.Cells[size_t(c - 1)];
                shot.Text = cell->ValueText(0);
                // One leading apostrophe is dropped, so "'12" becomes "12" and the raw sides write
                // the bare text. An apostrophe further in stays.
                if (shot.Text.startsWith(u'\''))
                    shot.Text.remove(0, 1);
                // An empty cell is not taken as a number even if its type says so; otherwise
                // RawXlsx would write a 0 where the sheet shows nothing.
                shot.Number = cell->DataType == CellCode::DtNumber && !shot.Text.isEmpty();
                shot.Value = shot.Text.toDouble();
                shot.HAlign = cell->HAlign;
                for (int k = 0; k < 4; ++k) {
                    // A style code the probe did not yield counts as no line, so the raw sides
                    // leave that edge out.
                    const auto it = lines.find(cell->Borders[sides[k]].Style);
                    shot.Borders[size_t(k)] = it == lines.end() ? lnNone : it->second;
                }
                s.Texts += !shot.Text.isEmpty();
            }
            s.Rows.push_back(std::move(row));
        }
        return s;
    }();
    return shot;
}

// ---- PDF

void PrintBookPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.pdf"));
    for (auto _ : state) {
        // A new controller in each pass means a new print book, so the time covers both filling
        // the book and turning it into a PDF.
        TZQXlsCtrl ctrl(nullptr);
        WriteSheet(ctrl, xbPrint, QStringLiteral("book"));
        TPdfBookJob job;
        job.FileName = file;
        job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
        if (WritePdfBook(ctrl.PrnBook(), job) != 0)
            state.SkipWithError("no PDF");
    }
    // The pages are counted after the loop, from the file the last pass left, so the counting is
    // not timed.
    state.counters["pages"] = zqbench::PdfPages(file);
    zqbench::NoteResult("PrintBookPdf/real_time",
                        std::to_string(zqbench::PdfPages(file)) + " pages");
}

// The rows drawn page by page from the top margin: texts, then each cell's lines.
void RawPdf(benchmark::State &state)
{
    const TSheetShot &shot = Shot();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.pdf"));
    std::vector<qreal> widths;
    for (double w : shot.Widths)
        widths.push_back(GridPixelsToUnits(ExcelWidthToPixel(false, w)));
    // Indexed by TLine. The widths are in the painter's unit of a hundredth of a millimetre, so
    // thin is 0.1 mm, medium 0.3 mm and hair a dotted 0.05 mm; the first entry just holds the
    // place of lnNone.
    const QPen pens[] = {QPen(Qt::NoPen), QPen(Qt::black, 10), QPen(Qt::black, 30),
                         QPen(Qt::black, 5, Qt::DotLine)};
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // An inch has 2540 hundredths of a millimetre, so dividing the resolution by 2540 makes
        // that the drawing unit. With the writer's own margins at zero, the shift puts the origin
        // 20 mm from the left and 15 mm from the top, the margins RawXlsx sets in inches.
        painter.scale(writer.resolution() / 2540.0, writer.resolution() / 2540.0);
        painter.translate(2000, 1500);
        QFont font(QString::fromUtf8("ＭＳ 明朝"));
        // The size is given in pixels because the scaled painter takes one pixel as one drawing
        // unit; a point size would be converted by the device's resolution and then scaled once
        // more.
        font.setPixelSize(PointsToUnits(11));
        painter.setFont(font);
        qreal y = 0;
        for (const TRowShot &row : shot.Rows) {
            // The painter keeps its scale, shift and font on the new page, so y alone has to start
            // again.
            if (row.Break) {
                writer.newPage();
                y = 0;
            }
            const qreal h = GridPixelsToUnits(PointToPixel(false, row.Height));
            qreal x = 0;
            for (size_t c = 0; c < 4; ++c) {
                const TCellShot &cell = row.Cells[c];
                const qreal w = widths[c];
                if (!cell.Text.isEmpty()) {
                    painter.setPen(QPen(Qt::black));
                    // The text is inset by 50 units, half a millimetre, on either side, and may
                    // run past the cell, as TextDontClip lets a long formula show in full.
                    painter.drawText(
                        QRectF(x + 50, y, w - 100, h),
                        (cell.HAlign == CellCode::HaRight ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignVCenter | Qt::TextDontClip,
                        cell.Text);
                }
                const QLineF edges[] = {{x, y, x + w, y},
                                        {x, y, x, y + h},
                                        {x, y + h, x + w, y + h},
                                        {x + w, y, x + w, y + h}};
                // Edges are drawn cell by cell, so a line that two neighbours both carry is drawn
                // twice at the same place.
                for (size_t k = 0; k < 4; ++k)
                    if (cell.Borders[k] != lnNone) {
                        painter.setPen(pens[cell.Borders[k]]);
                        painter.drawLine(edges[k]);
                    }
                x += w;
            }
            y += h;
        }
    }
    state.counters["pages"] = zqbench::PdfPages(file);
    zqbench::NoteResult("RawPdf/real_time", std::to_string(zqbench::PdfPages(file)) + " pages");
}

// ---- .xlsx

void InterfaceXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    for (auto _ : state) {
        TZQXlsCtrl ctrl(nullptr);
        // The file path doubles as the book's name, so each pass writes the same file again and
        // the digest after the loop reads the last one.
        WriteSheet(ctrl, xbXlsx, file);
    }
    zqbench::NoteResult("InterfaceXlsx/real_time", zqbench::BookDigest(state, file));
}

void RawXlsx(benchmark::State &state)
{
    const TSheetShot &shot = Shot();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.xlsx"));
    // Indexed by TLine, so its order has to follow that enumeration.
    const uint8_t styles[] = {LXW_BORDER_NONE, LXW_BORDER_THIN, LXW_BORDER_MEDIUM, LXW_BORDER_HAIR};
    for (auto _ : state) {
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, Header().LsNam.toUtf8().constData());
        worksheet_set_paper(ws, 9);
        worksheet_set_portrait(ws);
        worksheet_set_margins(ws, 20 / 25.4, 0, 15 / 25.4, 0);
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        // Rows and columns count from 0 here, so the last row is the count less one and column 3
        // is the fourth. The subtraction needs a sheet with at least one row.
        worksheet_print_area(ws, 0, 0, lxw_row_t(shot.Rows.size() - 1), 3);
        for (lxw_col_t c = 0; c < 4; ++c)
            worksheet_set_column(ws, c, c, shot.Widths[c], nullptr);
        // One format per distinct look of a cell.
        std::map<std::array<int, 6>, lxw_format *> formats;
        std::vector<lxw_row_t> breaks;
        for (size_t r = 0; r < shot.Rows.size(); ++r) {
            const TRowShot &row = shot.Rows[r];
            worksheet_set_row(ws, lxw_row_t(r), row.Height, nullptr);
            if (row.Break)
                breaks.push_back(lxw_row_t(r));
            for (lxw_col_t c = 0; c < 4; ++c) {
                const TCellShot &cell = row.Cells[c];
                const std::array<int, 6> key{cell.Borders[0], cell.Borders[1], cell.Borders[2],
                                             cell.Borders[3], cell.HAlign,     cell.Number};
                // Looking up a new key inserts a null pointer, and the reference lets the new
                // format be stored straight into the map. A right-aligned number with a thin
                // bottom line has the key 0, 0, 1, 0, HaRight, 1, and later cells of that look
                // share its format.
                lxw_format *&format = formats[key];
                if (!format) {
                    format = workbook_add_format(wb);
                    format_set_font_name(format, "ＭＳ 明朝");
                    format_set_top(format, styles[cell.Borders[0]]);
                    format_set_left(format, styles[cell.Borders[1]]);
                    format_set_bottom(format, styles[cell.Borders[2]]);
                    format_set_right(format, styles[cell.Borders[3]]);
                    if (cell.HAlign == CellCode::HaRight)
                        format_set_align(format, LXW_ALIGN_RIGHT);
                    if (cell.Number)
                        format_set_num_format(format, "#,##0.0");
                }
                // The order of the tests matters: a number cell has text as well and would
                // otherwise be written as a string. A cell without text is written as a blank if
                // it has a border, since the format needs a cell to carry it, and is skipped if it
                // has none.
                if (cell.Number)
                    worksheet_write_number(ws, lxw_row_t(r), c, cell.Value, format);
                else if (!cell.Text.isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r), c, cell.Text.toUtf8().constData(),
                                           format);
                else if (cell.Borders != std::array<TLine, 4>{})
                    worksheet_write_blank(ws, lxw_row_t(r), c, format);
            }
        }
        // The library reads the breaks up to a 0, so the list must end with one. A break at row
        // index 48 falls between the 48th and the 49th row, which matches a break before that row.
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
        // Closing writes the file and frees the workbook with its sheets and formats, so no
        // pointer from this pass may be used afterwards.
        workbook_close(wb);
    }
    zqbench::NoteResult("RawXlsx/real_time", zqbench::BookDigest(state, file));
}

// UseRealTime adds "/real_time" to each benchmark's name, which is why the noted results and the
// ratios in main spell the names with that ending.
BENCHMARK(PrintBookPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InterfaceXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Done before the application object exists, because Qt picks its platform plugin while that
    // object is constructed; settings made later would not affect the choice.
    zqbench::UsePrintEnvironment(QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    QGuiApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    // The pairs are fixed, so the measured times passed in are not needed; each pair names the
    // interface's side first and the direct one second.
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        return std::vector<zqbench::Ratio>{
            {"PrintBookPdf/real_time", "RawPdf/real_time"},
            {"InterfaceXlsx/real_time", "RawXlsx/real_time"},
        };
    });
}
