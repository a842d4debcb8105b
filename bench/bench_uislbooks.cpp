// The input-support list's own books through the workbook interface, each beside libxlsxwriter
// writing the same cells, formats, merges and page breaks straight: the シノベ県 form's book of
// 2 000 and 20 000 rows through the .xlsx back end, and the 06 form's quantity summary of 1 000
// and 10 000 items of a changed design through the automation book. Both books of a pair must
// read back with the same texts; the ratios follow the runs: the interface against
// libxlsxwriter, and ten times the rows against one.
#include "BenchBookDigest.h"
#include "BenchRatios.h"

#include "foundation/Labels.h"
#include "foundation/LibRound.h"
#include "foundation/ZQRegistry.h"
#include "handover/inputsupport/InpSupLst06.h"
#include "handover/inputsupport/UISLBooks.h"
#include "handover/inputsupport/UISLConfig.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsxBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ImportFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <xlsxwriter.h>

using namespace zq;

namespace {

// Builds the list for a given size once and hands the same object to Sup06 and RawSup06, so both
// sides write identical items and the building stays outside their timed loops. The reference
// stays valid across calls, since each list sits on the heap behind a static map entry that is not
// erased here.
const TSup_06List &List(int items)
{
    static std::map<int, std::unique_ptr<TSup_06List>> lists;
    std::unique_ptr<TSup_06List> &list = lists[items];
    // operator[] has already inserted an empty pointer for a new size, so null means that this
    // size has not been built yet.
    if (!list) {
        list = std::make_unique<TSup_06List>();
        list->KojiName = QString::fromUtf8("堤防改修工事");
        list->KojiJigo = QString::fromUtf8("河川改修事業");
        list->RevisionCount = 1;
        for (int i = 0; i < items; ++i) {
            TSup_06Item &item = *list->AddItem();
            // Items 0, 10, 20 and so on are level 3, for which the peer writes only a name; the
            // nine after each are level 4 with specification, unit and figures. A list of 1000
            // thus holds 100 headings and 900 full items.
            item.Level = i % 10 == 0 ? 3 : 4;
            item.Name = QString::fromUtf8("ブロック積　第%1区").arg(i + 1);
            item.Spec = QString::fromUtf8("控え35cm");
            item.Unit = QString::fromUtf8("m2");
            item.Remarks = QString::fromUtf8("施工箇所%1").arg(i % 7);
            // The figures grow with i, so they differ from item to item. Item 0 has 12.345 kept to
            // two digits, which makes the rounding matter, while 12.3 at one digit and 10 at none
            // already fit their digits.
            item.CalcNow = 12.345L + i;
            item.CalcPrev = 10.5L + i;
            item.CalcDigits = 2;
            item.PlanNow = 12.3L + i;
            item.PlanDigits = 1;
            item.PlanPrev = 10 + i;
            item.PlanPrevDigits = 0;
        }
    }
    return *list;
}

// Times the complete writing of one book per pass, with the item count taken from the benchmark's
// argument. Each pass writes to the same path, and the digest is taken after the loop from the
// last book, so reading back is not timed.
void Sup06(benchmark::State &state)
{
    const TSup_06List &list = List(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sup06.xlsx"));
    for (auto _ : state) {
        TZQXlsCtrl ctrl(nullptr);
        Sup06WriteBook(file, 2007, xbAuto, ctrl, list);
    }
    // The key has to equal the name the benchmark is reported under, such as
    // "Sup06/1000/real_time": UseRealTime appends the suffix, and main names its ratios the same
    // way.
    zqbench::NoteResult("Sup06/" + std::to_string(state.range(0)) + "/real_time",
                        zqbench::BookDigest(state, file));
}

// The peer: the same sheet straight through libxlsxwriter.
class TRawSheet
{
public:
    // Holds borrowed pointers only. The workbook owns the sheet and every format, and
    // workbook_close frees them, so an instance serves a single workbook and must not be used
    // after the close.
    TRawSheet(lxw_workbook *wb, lxw_worksheet *ws)
        : m_wb(wb)
        , m_ws(ws)
    {
    }
    // A format with the bottom and right lines of a cell of an item block.
    lxw_format *Block(int bottom, int right, bool left, bool fill, bool wrap, int align)
    {
        // Packs the look into one integer: bottom in bits 0-3, right in bits 4-7, then one bit
        // each for left, fill and wrap, and the alignment from bit 11. The border styles fit in
        // four bits, so keys do not collide. Thin bottom and right lines (1 and 1) with a fill
        // give 1 + 16 + 512 = 529.
        const int key = bottom | right << 4 | left << 8 | fill << 9 | wrap << 10 | align << 11;
        // A reference into the map, so the assignment below also fills the cache. Without the
        // cache each cell would add another format to the workbook.
        lxw_format *&f = m_formats[key];
        if (!f) {
            f = workbook_add_format(m_wb);
            format_set_font_name(f, "ＭＳ Ｐゴシック");
            format_set_font_size(f, 9);
            format_set_bottom(f, uint8_t(bottom));
            format_set_right(f, uint8_t(right));
            if (left)
                format_set_left(f, LXW_BORDER_THIN);
            if (fill) {
                format_set_pattern(f, LXW_PATTERN_LIGHT_GRAY);
                format_set_bg_color(f, 0xFFFFCC);
                format_set_fg_color(f, 0xFFCC00);
            }
            if (wrap)
                format_set_text_wrap(f);
            format_set_shrink(f);
            // libxlsxwriter keeps vertical and horizontal alignment apart, so the horizontal value
            // set below does not undo this one. An align of 0 leaves the horizontal setting at its
            // default.
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
            if (align)
                format_set_align(f, uint8_t(align));
        }
        return f;
    }
    // Format of a figure cell, cached by row kind and digits. Bit 0 of key marks the lower row of
    // a block, which gets a thin bottom line and no fill; the upper row gets a hairline and the
    // fill.
    lxw_format *Number(lxw_format *base, int32_t digits, int key)
    {
        // The digits take the low eight bits, so they must lie in 0-255; a negative count would
        // set the higher bits too and mix up the two row kinds. Key 1 with 2 digits gives 258.
        lxw_format *&f = m_numbers[key << 8 | digits];
        if (!f) {
            f = workbook_add_format(m_wb);
            format_set_font_name(f, "ＭＳ Ｐゴシック");
            format_set_font_size(f, 9);
            // The UTF-8 temporary lives until the end of this statement, which is enough because
            // libxlsxwriter copies the mask into the format.
            format_set_num_format(
                f, FormatRoundMask(digits, 10, QStringLiteral("#,##0"), 3).toUtf8().constData());
            format_set_bottom(f, key & 1 ? LXW_BORDER_THIN : LXW_BORDER_HAIR);
            format_set_right(f, LXW_BORDER_THIN);
            if (!(key & 1)) {
                format_set_pattern(f, LXW_PATTERN_LIGHT_GRAY);
                format_set_bg_color(f, 0xFFFFCC);
                format_set_fg_color(f, 0xFFCC00);
            }
        }
        (void)base;
        return f;
    }
    // Draws the empty two-row frame of one item at the 0-based row upper. It has to run before the
    // item's texts and figures are written, because a later write to a cell replaces the earlier
    // one and these blanks would wipe them out. It also serves for the empty blocks that fill up
    // the last page.
    void ItemRows(lxw_row_t upper)
    {
        for (lxw_row_t r : {upper, lxw_row_t(upper + 1)}) {
            worksheet_set_row(m_ws, r, 13, nullptr);
            const bool low = r != upper;
            const int bottom = low ? LXW_BORDER_THIN : LXW_BORDER_NONE;
            for (lxw_col_t c = 0; c < 32; ++c) {
                // The tests below count columns from 1, while libxlsxwriter counts from 0. The
                // right lines at 5, 10, 16, 18, 21, 24 and 32 are the last columns of the heading
                // bands in RawSup06, whose 0-based ends are 4, 9, 15, 17, 20, 23 and 31.
                const int col = c + 1;
                const bool right = col == 5 || col == 10 || col == 16 || col == 18 || col == 21 ||
                                   col == 24 || col == 32;
                const bool figures = col >= 19 && col <= 24;
                // The lower row closes the block with a thin line. In the upper row only the
                // figures and the columns from 25 on get a hairline; the others have no line
                // between the two rows.
                const int under = low ? bottom : (figures || col >= 25 ? LXW_BORDER_HAIR : 0);
                worksheet_write_blank(m_ws, r, c,
                                      Block(under, right ? LXW_BORDER_THIN : 0, col == 1,
                                            figures && !low, (col >= 6 && col <= 16) || col >= 25,
                                            col >= 6 && col <= 16 ? LXW_ALIGN_LEFT : 0));
            }
            // The two figure groups are merged row by row, not over the block, because the upper
            // row holds the previous value and the lower row the current one.
            for (lxw_col_t c : {18, 21})
                worksheet_merge_range(
                    m_ws, r, c, r, lxw_col_t(c + 2), "",
                    Block(low ? bottom : LXW_BORDER_HAIR, LXW_BORDER_THIN, false, !low, false, 0));
        }
        // Unit and remarks span both rows, so their merges are made here for each block. Name and
        // specification are left unmerged, since RawSup06 merges those columns only for level 4
        // items.
        worksheet_merge_range(
            m_ws, upper, 16, upper + 1, 17, "",
            Block(LXW_BORDER_THIN, LXW_BORDER_THIN, false, false, false, LXW_ALIGN_CENTER_ACROSS));
        worksheet_merge_range(m_ws, upper, 24, upper + 1, 31, "",
                              Block(LXW_BORDER_THIN, LXW_BORDER_THIN, false, false, true, 0));
    }
    lxw_worksheet *Ws() const { return m_ws; }

private:
    lxw_workbook *m_wb;
    lxw_worksheet *m_ws;
    std::map<int, lxw_format *> m_formats;
    std::map<int, lxw_format *> m_numbers;
};

// Writes the quantity summary directly with libxlsxwriter: page setup, heading rows 0-5, one
// two-row block per item from row 6, then empty blocks to the end of the page. Workbook, formats
// and TRawSheet are made anew in each pass, as workbook_close frees the workbook with its formats;
// that close also writes the file, so it belongs to the timed work.
void RawSup06(benchmark::State &state)
{
    const TSup_06List &list = List(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.xlsx"));
    // Returns a QByteArray by value; its constData stays valid only until the end of the calling
    // statement, so the pointer must not be stored.
    const auto utf8 = [](const QString &text) { return text.toUtf8(); };
    for (auto _ : state) {
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "数量総括表");
        TRawSheet sheet(wb, ws);
        worksheet_set_paper(ws, 9);
        worksheet_set_portrait(ws);
        // Left, right, top and bottom margins in inches, converted from 20, 5, 15 and 5 mm.
        worksheet_set_margins(ws, 20 / 25.4, 5 / 25.4, 15 / 25.4, 5 / 25.4);
        worksheet_set_header(ws, "&R&P/&N");
        worksheet_set_column(ws, 0, 31, 2.25, nullptr);
        worksheet_set_column(ws, 32, 32, 0.85, nullptr);
        // Rows 0-5 hold the title and headings and are repeated on each printed page; the blocks
        // start right below them.
        worksheet_repeat_rows(ws, 0, 5);
        lxw_format *title = workbook_add_format(wb);
        format_set_font_size(title, 16);
        format_set_align(title, LXW_ALIGN_CENTER_ACROSS);
        worksheet_set_row(ws, 0, 18.75, nullptr);
        worksheet_merge_range(ws, 0, 6, 0, 24, "数　量　総　括　表", title);
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        worksheet_write_string(ws, 2, 1, utf8(list.KojiJigo).constData(), bold);
        worksheet_write_string(ws, 3, 1, utf8(list.KojiName).constData(), bold);
        lxw_format *label = workbook_add_format(wb);
        format_set_align(label, LXW_ALIGN_CENTER_ACROSS);
        worksheet_merge_range(ws, 2, 26, 2, 31, "上 段 ： 前 回", label);
        worksheet_merge_range(ws, 3, 26, 3, 31, "下 段 ： 今 回", label);
        lxw_format *heading = workbook_add_format(wb);
        format_set_font_size(heading, 11);
        format_set_border(heading, LXW_BORDER_THIN);
        // First and last 0-based column of each heading, in the order of names. A change here also
        // needs the right lines and merges in TRawSheet::ItemRows changed.
        static const int bands[][2] = {{0, 4},   {5, 9},   {10, 15}, {16, 17},
                                       {18, 20}, {21, 23}, {24, 31}};
        static const char *const names[] = {"工種",     "細別",     "規格", "単位",
                                            "計算数量", "設計数量", "摘要"};
        for (int i = 0; i < 7; ++i)
            worksheet_merge_range(ws, 4, lxw_col_t(bands[i][0]), 5, lxw_col_t(bands[i][1]),
                                  names[i], heading);
        std::vector<lxw_row_t> breaks;
        lxw_row_t row = 6; // 0-based upper row of the next block
        // Rounds the value itself before writing it, so the cell stores the rounded number instead
        // of merely showing it so. low selects the format of the lower row.
        const auto figure = [&](lxw_row_t r, lxw_col_t c, Extended value, uint8_t kind,
                                int32_t digits, bool low) {
            worksheet_write_number(ws, r, c, double(RoundValue(kind, digits, value)),
                                   sheet.Number(nullptr, digits, low ? 1 : 0));
        };
        for (int i = 0; i < list.Count(); ++i) {
            const TSup_06Item &item = *list[i];
            sheet.ItemRows(row);
            const int upper = int(row) + 1;
            // Page one holds the 6 heading rows and 30 blocks, each later page 30 blocks. Item 30
            // starts at 0-based row 66, so upper is 67 and a break is set above it; the next comes
            // at 126. libxlsxwriter breaks above the 0-based row it is given, hence row and not
            // upper.
            if (upper >= 67 && (upper - 67) % 60 == 0)
                breaks.push_back(row);
            if (item.Level == 4) {
                // A level 4 item fills the whole block: name and specification get their own
                // merges here, while unit and remarks go into the first cell of merges ItemRows
                // has already made.
                worksheet_merge_range(ws, row, 5, row + 1, 9, utf8(item.Name).constData(),
                                      sheet.Block(LXW_BORDER_THIN, LXW_BORDER_THIN, false, false,
                                                  true, LXW_ALIGN_LEFT));
                worksheet_merge_range(ws, row, 10, row + 1, 15, utf8(item.Spec).constData(),
                                      sheet.Block(LXW_BORDER_THIN, LXW_BORDER_THIN, false, false,
                                                  true, LXW_ALIGN_LEFT));
                worksheet_write_string(ws, row, 16, utf8(item.Unit).constData(), nullptr);
                worksheet_write_string(ws, row, 24, utf8(item.Remarks).constData(), nullptr);
                // Previous values go to the upper row, current ones to the lower. Both calculated
                // values share one method and digit count, whereas the planned value has a
                // separate pair for the previous revision.
                figure(row, 18, item.CalcPrev, item.CalcMethod, item.CalcDigits, false);
                figure(row, 21, item.PlanPrev, item.PlanPrevMethod, item.PlanPrevDigits, false);
                figure(row + 1, 18, item.CalcNow, item.CalcMethod, item.CalcDigits, true);
                figure(row + 1, 21, item.PlanNow, item.PlanMethod, item.PlanDigits, true);
            } else {
                // Other levels write only their name, on the lower row and indented by level:
                // level 3 lands in column 2, inside the first heading band.
                worksheet_write_string(ws, row + 1, lxw_col_t(item.Level - 1),
                                       utf8(item.Name).constData(), nullptr);
            }
            row += 2;
        }
        // Rounds the row count up to a full page: at least 66 rows, then steps of 60. For 1000
        // items last is 2006, over is 1940 % 60 = 20 and target is 2046, so 20 empty blocks
        // follow. An empty list still gets the 30 blocks of page one.
        int last = int(row);
        int target = 66;
        if (last > 66) {
            const int over = (last - 66) % 60;
            target = over == 0 ? last : last + 60 - over;
        }
        for (; last < target; last += 2)
            sheet.ItemRows(lxw_row_t(last));
        // The filling loop has brought last up to target, so the area ends on the last framed row.
        // Column 32 is the narrow one to the right of the blocks.
        worksheet_print_area(ws, 0, 0, lxw_row_t(last - 1), 32);
        // libxlsxwriter reads the breaks up to the first 0, so the terminator has to be added
        // after all real breaks.
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
        workbook_close(wb);
    }
    zqbench::NoteResult("RawSup06/" + std::to_string(state.range(0)) + "/real_time",
                        zqbench::BookDigest(state, file));
}

// ---- the シノベ県 form

// A list of Rows rows: a level-1 to level-4 item every tenth row, elements between them.
struct TQobSource
{
    // Prepares everything the two form benchmarks read, so that building the rows, the layout and
    // the sheet is not timed. The order matters: the settings are made effective first, the layout
    // is derived from them and the revision count, and the sheet is built from the layout.
    explicit TQobSource(int rows)
    {
        config.FormQOB = true;
        config = config.Effective();
        design.RevisionCount = 1;
        design.Nendo = QString::fromUtf8("R06");
        for (int i = 0; i < rows; ++i) {
            auto r = std::make_unique<TSupObj>();
            // Rows 0, 10, 20 and 30 get levels 1, 2, 3 and 4, row 40 starts again at 1, and the
            // rows between them are level 5.
            r->Level = i % 10 == 0 ? 1 + (i / 10) % 4 : 5;
            r->Code = QStringLiteral("A1B2C3D4E5F-%1").arg(i % 100);
            r->Name = QString::fromUtf8("ブロック積　第%1区").arg(i + 1);
            r->Spec = QString::fromUtf8("控え35cm");
            // Every 17th row has the lump-sum unit, for which RawQob uses a mask without decimals;
            // the remaining rows keep the digits set below.
            r->Unit = i % 17 == 0 ? QString::fromUtf8("式") : QString::fromUtf8("m2");
            r->Remarks = QString::fromUtf8("施工箇所%1").arg(i % 7);
            r->CalcNow = 12.345L + i;
            r->CalcPrev = 10.5L + i;
            r->CalcDigits = 2;
            r->PlanNow = 12.3L + i;
            r->PlanDigits = 1;
            r->PlanPrev = 10 + i;
            r->PlanPrevDigits = 0;
            list.push_back(std::move(r));
        }
        layout = UISLLayout(config, design.RevisionCount);
        sheet = BuildUISLSheet(work, foot, layout, QString::fromUtf8("入力支援リスト"), &head).Work;
    }
    TUISLConfigObj config;
    TUISLDesign design;
    TSupRowList list;
    TUISLLayout layout;
    TBook work, foot;
    TSheetHead head;
    TSheet *sheet = nullptr;
};

// Returns the source for a row count, built on first use and kept for later runs. It shares its
// name with the benchmark below; an int argument selects this overload. The source stays at one
// heap address, so the pointers taken during its construction remain good.
const TQobSource &Qob(int rows)
{
    static std::map<int, std::unique_ptr<TQobSource>> sources;
    std::unique_ptr<TQobSource> &s = sources[rows];
    if (!s)
        s = std::make_unique<TQobSource>(rows);
    return *s;
}

// Times the form's book from CreateBook to CloseBook, with the sheet and layout already built. The
// book has to be created and selected before WriteQOBBook fills it.
void Qob(benchmark::State &state)
{
    const TQobSource &s = Qob(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qob.xlsx"));
    for (auto _ : state) {
        TXlsxCrtBook book(nullptr);
        book.SetWriteSuppressed(false);
        book.CreateBook(file, 2007, 0);
        book.SelectBook(file);
        WriteQOBBook(book,
                     {*s.sheet, s.layout, s.list, s.design, QString::fromUtf8("一覧"), nullptr});
        book.CloseBook(file, true);
    }
    zqbench::NoteResult("Qob/" + std::to_string(state.range(0)) + "/real_time",
                        zqbench::BookDigest(state, file));
}

// Writes the same form directly with libxlsxwriter, taking only the rows and the design's Nendo
// from the shared source; widths, headings and lines are spelled out here. Rows 1-2 hold the
// headings and the data starts at row 3.
void RawQob(benchmark::State &state)
{
    const TQobSource &s = Qob(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.xlsx"));
    const auto utf8 = [](const QString &text) { return text.toUtf8(); };
    static const double widths[] = {24.25, 8.38, 8.38, 10.38, 22.13, 27.13, 33.63,
                                    4.63,  8.38, 8.38, 8.38,  8.38,  10.25};
    for (auto _ : state) {
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "一覧");
        worksheet_set_paper(ws, 9);
        worksheet_set_landscape(ws);
        worksheet_set_print_scale(ws, 75);
        worksheet_set_margins(ws, 20 / 25.4, 20 / 25.4, 25 / 25.4, 25 / 25.4);
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        for (lxw_col_t c = 0; c < 13; ++c)
            worksheet_set_column(ws, c, c, widths[c], nullptr);
        // Hides column 0. This has to follow the width loop, because a later setting for a column
        // replaces the earlier one.
        lxw_row_col_options hidden{1, 0, 0};
        worksheet_set_column_opt(ws, 0, 0, widths[0], nullptr, &hidden);
        // Starts at column 1, so the hidden code column stays outside the print area, and runs
        // down to the sheet's last row whatever the row count.
        worksheet_print_area(ws, 0, 1, LXW_ROW_MAX - 1, 12);
        worksheet_write_string(ws, 0, 0, utf8(s.design.Nendo).constData(), nullptr);
        lxw_format *heading = workbook_add_format(wb);
        format_set_align(heading, LXW_ALIGN_CENTER);
        format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
        format_set_bg_color(heading, 0x99CCFF);
        format_set_border(heading, LXW_BORDER_THIN);
        format_set_text_wrap(heading);
        static const char *const spanned[] = {
            "体系コード",     "レベル１\n工事区分", "レベル２\n工種",     "レベル３\n種別",
            "レベル４\n細別", "レベル５\n規格",     "レベル６\n積算要素", "単位"};
        for (lxw_col_t c = 0; c < 8; ++c)
            worksheet_merge_range(ws, 1, c, 2, c, spanned[c], heading);
        worksheet_merge_range(ws, 1, 8, 1, 9, "当初数量", heading);
        worksheet_merge_range(ws, 1, 10, 1, 11, "変更数量", heading);
        worksheet_merge_range(ws, 1, 12, 2, 12, "摘要", heading);
        // The second heading row under the two merged pairs: even columns 8 and 10 are calculated
        // quantities, odd columns 9 and 11 the other kind.
        for (lxw_col_t c = 8; c < 12; ++c)
            worksheet_write_string(ws, 2, c, c % 2 == 0 ? "計算数量" : "計上数量", heading);
        worksheet_freeze_panes(ws, 3, 1);
        // One format per column and mask.
        std::map<std::pair<int, int32_t>, lxw_format *> formats;
        // col counts from 1, one more than the column passed to libxlsxwriter, and digits of -1
        // mean a text cell without a number mask. The cache is local to the pass because the
        // formats end with the workbook. The generated rows need 16 formats: 9 for text and 7 for
        // figures, however many rows there are.
        const auto format = [&](int col, int32_t digits) {
            lxw_format *&f = formats[{col, digits}];
            if (!f) {
                f = workbook_add_format(wb);
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
                if (col > 1)
                    format_set_bottom(f, LXW_BORDER_HAIR);
                if (col == 1)
                    format_set_indent(f, 1);
                if (col == 8)
                    format_set_align(f, LXW_ALIGN_CENTER);
                if (col >= 2)
                    format_set_left(f, col >= 3 && col <= 7 ? LXW_BORDER_HAIR : LXW_BORDER_THIN);
                if (col == 13)
                    format_set_right(f, LXW_BORDER_THIN);
                if (digits >= 0)
                    format_set_num_format(f, FormatRoundMask(digits, 10, QStringLiteral("#,##0"), 3)
                                                 .toUtf8()
                                                 .constData());
            }
            return f;
        };
        lxw_row_t row = 3;
        for (const auto &item : s.list) {
            const TSupObj &r = *item;
            const bool element = r.IsElement();
            // An element with a special item code gets an empty code. libxlsxwriter turns an empty
            // string with a format into a blank cell, so the cell keeps its format.
            const QString code =
                element && IsSpecialItemCode(r.Code) ? QString() : ExpandTaikeiCode(r.Code);
            worksheet_write_string(ws, row, 0, utf8(code).constData(), format(1, -1));
            for (int c = 2; c <= 8; ++c) {
                // Elements put their name in column 7, the other rows in columns 2-5 by level:
                // level 1 in 2, level 4 in 5. The clamp keeps unexpected levels inside that range,
                // so a name never takes column 6 or 8, which hold specification and unit.
                const int nameCol = element ? 7 : 1 + std::clamp(r.Level, 1, 4);
                const QString text = c == nameCol ? r.Name
                                     : c == 6     ? r.Spec
                                     : c == 8     ? r.Unit
                                                  : QString();
                if (text.isEmpty())
                    worksheet_write_blank(ws, row, lxw_col_t(c - 1), format(c, -1));
                else
                    worksheet_write_string(ws, row, lxw_col_t(c - 1), utf8(text).constData(),
                                           format(c, -1));
            }
            const bool lumpSum = r.Unit == QString::fromUtf8("式");
            const struct
            {
                // The array order is the column order: previous calculated and planned values in
                // columns 8 and 9, current ones in 10 and 11.
                Extended value;
                uint8_t kind;
                int32_t digits;
            } figures[] = {{r.CalcPrev, r.CalcMethod, r.CalcDigits},
                           {r.PlanPrev, r.PlanPrevMethod, r.PlanPrevDigits},
                           {r.CalcNow, r.CalcMethod, r.CalcDigits},
                           {r.PlanNow, r.PlanMethod, r.PlanDigits}};
            // The value is rounded with the unit taken into account, and the mask has to follow: a
            // lump sum shows no decimals whatever the digits say. The format column is 9 + i
            // because format counts from 1.
            for (int i = 0; i < 4; ++i)
                worksheet_write_number(ws, row, lxw_col_t(8 + i),
                                       double(RoundForUnit(r.Unit, figures[i].kind,
                                                           figures[i].digits, figures[i].value)),
                                       format(9 + i, lumpSum ? 0 : figures[i].digits));
            worksheet_write_string(ws, row, 12, utf8(r.Remarks).constData(), format(13, -1));
            ++row;
        }
        workbook_close(wb);
    }
    zqbench::NoteResult("RawQob/" + std::to_string(state.range(0)) + "/real_time",
                        zqbench::BookDigest(state, file));
}

// The library may call a benchmark several times to settle its iteration count, which is why the
// sources are cached. UseRealTime measures wall-clock time and adds "/real_time" to the reported
// names.
BENCHMARK(Qob)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawQob)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(Sup06)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawSup06)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Fills the global settings before any benchmark runs, so that all runs start from the same
    // defaults.
    ApplyBuiltInDefaults(GlobalSettings, {});
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        // The names must match the reported ones exactly, suffix included. Entries with false set
        // two sizes of one side against each other, whose books hold different rows and so cannot
        // agree in their texts; a cost linear in the rows gives a ratio near 10.
        return std::vector<zqbench::Ratio>{
            {"Qob/20000/real_time", "RawQob/20000/real_time"},
            {"Qob/20000/real_time", "Qob/2000/real_time", false},
            {"RawQob/20000/real_time", "RawQob/2000/real_time", false},
            {"Sup06/10000/real_time", "RawSup06/10000/real_time"},
            {"Sup06/10000/real_time", "Sup06/1000/real_time", false},
            {"RawSup06/10000/real_time", "RawSup06/1000/real_time", false},
        };
    });
}
