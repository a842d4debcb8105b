/*
 * Holds a workbook in memory as sheets of cells that point by index into one shared table of
 * formats, and writes it as an .xlsx book through libxlsxwriter. Saving runs an emitter on a
 * temporary file, adds the shape drawings to the closed package and then renames it over the
 * target. The emitter makes library formats on first use and turns library errors into
 * EXlsFileError. Cells, merges and print areas count from 1 in the model and from 0 in the
 * library, so they shift by one on the way out. Palette, line and zoom rules are worked out here
 * too.
 */
#include "output/workbook/XlsModel.h"

#include "foundation/ZQRegistry.h"
#include "output/workbook/XlsFormula.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zq {

namespace {

// Palette position to colour index (shared by every back end).
constexpr uint8_t kPaletteIndex[56] = {
    1,  53, 52, 51, 49, 11, 55, 56, 9,  46, 12, 10, 14, 5,  47, 16, 3,  45, 43,
    50, 42, 41, 13, 48, 7,  44, 6,  4,  8,  33, 54, 15, 38, 40, 36, 35, 34, 37,
    39, 2,  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
};

// The spreadsheet's default colours of the indexes 1-56.
constexpr uint32_t kDefaultColors[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// libxlsxwriter takes 0 as "no colour"; black has its own code.
lxw_color_t LxwColor(uint8_t code)
{
    // Callers test the code for 0 before they come here. A code outside 8-63 gives -1, which as an
    // unsigned colour would be a huge number and no colour at all.
    const int32_t rgb = XlsColorCodeRgb(code);
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb);
}
// Takes 0xRRGGBB as the library does, unlike XlsColorCodeOfRgb, which expects red in the low byte.
// A negative value means "not set" and has to be sorted out by the caller.
lxw_color_t LxwRgb(int32_t rgb)
{
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb);
}

constexpr double kMmPerInch = 25.4;

} // namespace

// Positions count from 0 and the resulting indexes from 1, which leaves 0 free to say that the
// position is outside the palette. Position 1, for example, is index 53.
int XlsPaletteIndex(int position)
{
    return position >= 0 && position < 56 ? kPaletteIndex[position] : 0;
}

// The answer for a bad position is -1 because 0 is black, a real colour. Position 1 goes through
// index 53 to the table's entry 52, 0x993300.
int32_t XlsPaletteRgb(int position)
{
    const int index = XlsPaletteIndex(position);
    return index > 0 ? int32_t(kDefaultColors[index - 1]) : -1;
}

// The book's colour codes start at 8, so index 1 becomes code 8 and index 56 becomes code 63. Code
// 0 stands for no colour, and the emitter skips a colour whose code is 0.
int XlsColorCode(int position)
{
    const int index = XlsPaletteIndex(position);
    return index > 0 ? index + 7 : 0;
}

// The reverse of the offset in XlsColorCode: code 10 is entry 2 of the table, 0xFF0000. Code 0
// also ends as -1, since it names no colour.
int32_t XlsColorCodeRgb(int code)
{
    return code >= 8 && code <= 63 ? int32_t(kDefaultColors[code - 8]) : -1;
}

// Finds the nearest default colour by the squared distance in red, green and blue. The argument
// has red in its low byte and the table has it in the high one, so 0x0000FF here is red and gives
// code 10.
int XlsColorCodeOfRgb(int32_t rgb)
{
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    int best = 0, bestDistance = 0;
    for (int i = 0; i < 56; ++i) {
        const uint32_t c = kDefaultColors[i];
        const int dr = int(c >> 16) - r, dg = int((c >> 8) & 0xFF) - g, db = int(c & 0xFF) - b;
        const int distance = dr * dr + dg * dg + db * db;
        // The first entry seeds the search. The strict comparison keeps the earlier of two equal
        // entries: blue stands in the table as entries 4 and 31, and gets code 12.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best + 8;
}

// The top byte of the line is its style, and the result carries the style in the top byte and the
// colour code in the low one. With ExcelLineStyle 0 the shift is 1, so thin 0x01000000 at palette
// position 0 becomes medium, 0x02000008. ExcelLineStyle 1 leaves the weight as it is.
uint32_t XlsLineValue(int line, int position)
{
    // Hair, thin, medium, thick, moved along by the option's weight; other lines stay.
    static const uint32_t weights[4] = {7, 1, 2, 5};
    uint32_t code = uint32_t(line) >> 24;
    const int shift = 1 - GlobalSettings.ExcelLineStyle;
    for (int i = 0; i < 4; ++i)
        if (weights[i] == code) {
            // Clamping keeps hair and thick at the ends of the scale. The loop must stop here: the
            // new code may equal the next weight and would be moved a second time.
            code = weights[std::clamp(i + shift, 0, 3)];
            break;
        }
    // A style above 13 is dropped to 0, while the colour code stays in the value.
    return (code <= 13 ? code << 24 : 0) | uint32_t(XlsColorCode(position));
}

// Empty parts leave no code behind, so three empty parts give an empty string, which EmitPage
// takes as "no header". The parts {"", "A", "B"} give "&CA&RB". The texts go in as they are, and
// an "&" inside them still starts a code.
QString XlsHeaderFooterText(const std::array<QString, 3> &parts)
{
    QString text;
    const char *const codes[3] = {"&L", "&C", "&R"};
    for (size_t i = 0; i < 3; ++i)
        if (!parts[i].isEmpty())
            text += QLatin1String(codes[i]) + parts[i];
    return text;
}

// Both values go in with one arg() call: a file name that contains "%2" is then not taken for the
// place of the cause.
QString XlsFileErrorText(const QString &fileName, const QString &cause)
{
    return QStringLiteral("Excelブック「%1」を保存できません。\n%2")
        .arg(QDir::toNativeSeparators(fileName), cause);
}

// Gives the user a cause to act on where there is one: several library errors share the message
// about write permission and free space. Other errors carry the library's own text inside a
// general message.
QString XlsxErrorCause(int error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // What the library reports when the disk fills up or the folder refuses the file.
        return QStringLiteral(
            "ファイルを書き込めません（フォルダーへの書き込み権限か空き容量がありません）。");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("メモリが足りません。");
    default:
        return QStringLiteral("ブックの内容を書き込めません（%1）。")
            .arg(QString::fromUtf8(lxw_strerror(lxw_error(error))));
    }
}

// ---- sheet

TXlsModelCell &TXlsModelSheet::Cell(int row, int col)
{
    // Makes the cell if it is not there yet. Row and column count from 1 and must be at least 1,
    // as the subtraction below would wrap on 0. Rows end at their last created cell, so lengths
    // differ from row to row. The returned reference holds until a later call widens the same row.
    if (size_t(row) > Rows.size())
        Rows.resize(size_t(row));
    std::vector<TXlsModelCell> &cells = Rows[size_t(row - 1)];
    // A new row is usually as wide as the one above: one allocation instead of one per doubling.
    if (cells.empty() && row > 1)
        cells.reserve(std::max(size_t(col), Rows[size_t(row - 2)].size()));
    if (size_t(col) > cells.size())
        cells.resize(size_t(col));
    return cells[size_t(col - 1)];
}

const TXlsModelCell *TXlsModelSheet::FindCell(int row, int col) const
{
    // Looks without creating, so the sheet's size does not change. A null result means the row or
    // column was never reached; a cell that was merely passed over by a wider one comes back as an
    // empty cell.
    if (row < 1 || col < 1 || size_t(row) > Rows.size())
        return nullptr;
    const std::vector<TXlsModelCell> &cells = Rows[size_t(row - 1)];
    return size_t(col) <= cells.size() ? &cells[size_t(col - 1)] : nullptr;
}

// An empty list of runs counts as none, so a non-null result has at least one run and EmitCell can
// take it as the sign for rich text.
const std::vector<TXlsTextRun> *TXlsModelSheet::FindRuns(int row, int col) const
{
    // Spares sheets without styled parts a map lookup for each text cell.
    if (TextRuns.empty())
        return nullptr;
    const auto it = TextRuns.find({row, col});
    return it == TextRuns.end() || it->second.empty() ? nullptr : &it->second;
}

// Returns the last column first and the last row second, {0, 0} for a sheet with nothing in it. An
// empty cell counts when it has a format, because its border or fill is visible.
std::pair<int, int> TXlsModelSheet::UsedRange() const
{
    int lastCol = 0, lastRow = 0;
    for (size_t r = 0; r < Rows.size(); ++r) {
        const auto &cells = Rows[r];
        // Searches from the right and stops at the first cell in use, so trailing blank cells do
        // not widen the range. Rows come in rising order, which is why the last row is simply
        // overwritten.
        for (size_t c = cells.size(); c > 0; --c)
            if (cells[c - 1].Kind != TXlsModelCell::cEmpty || cells[c - 1].Format != 0) {
                lastCol = std::max(lastCol, int(c));
                lastRow = int(r + 1);
                break;
            }
    }
    return {lastCol, lastRow};
}

int TXlsModelSheet::PrintZoom(double defaultRowHeight) const
{
    // Values outside 10-400 mean that no usable scale is set. They go back unchanged, and EmitPage
    // tests the same range before it sets a scale.
    if (Zoom < 10 || Zoom > 400)
        return Zoom;
    // Portrait width and height in millimetres of the paper codes the books use.
    static const std::map<int, std::pair<double, double>> papers = {
        {8, {297, 420}}, {9, {210, 297}}, {11, {148, 210}}, {12, {257, 364}}, {13, {182, 257}}};
    // An unknown paper has no height to compare with, and without a break after row 1 there is no
    // block to keep together; in both cases the zoom stays.
    const auto paper = papers.find(Paper);
    const bool breaks =
        std::any_of(RowBreaks.begin(), RowBreaks.end(), [](int r) { return r > 1; });
    if (paper == papers.end() || !breaks)
        return Zoom;
    // Orientation 0 is landscape, where the sheet's height is the short side of the paper.
    const double paperMm = Orientation == 0 ? paper->second.first : paper->second.second;
    // Unset margins are the .xlsx books' 0.75 inch.
    const auto margin = [&](size_t i) { return Margins[i] >= 0 ? Margins[i] : 0.75 * kMmPerInch; };
    // Margins 2 and 3 are top and bottom, in millimetres; the result is in points, the unit of the
    // row heights. Margins that use up the paper leave nothing to fit into.
    const double printable = (paperMm - margin(2) - margin(3)) / kMmPerInch * 72;
    if (printable <= 0)
        return Zoom;
    // Some programs lay a row out in whole pixels (96 an inch, the nearest), some at its exact
    // height: the larger of the two holds for both.
    const auto height = [&](int row) {
        if (HiddenRows.count(row))
            return 0.0;
        const auto h = RowHeights.find(row);
        const double points = h != RowHeights.end() ? h->second : defaultRowHeight;
        // For 14 points the pixel height is 18.67, rounded to 19, which is 14.25 points, and that
        // is taken. For 13.5 points both ways give the same.
        return std::max(points, std::round(points * 96 / 72) * 0.75);
    };
    const bool titles = TitleRows.Top >= 1;
    // A bottom above the top, such as an unset 0, means a single title row.
    const int titleBottom = std::max(TitleRows.Top, TitleRows.Bottom);
    double titleHeight = 0;
    if (titles)
        for (int r = TitleRows.Top; r <= titleBottom; ++r)
            titleHeight += height(r);
    int first = PrintArea.Top >= 1 ? PrintArea.Top : 1;
    int last = UsedRange().second;
    // Rows below the last used cell count too when they have a height of their own.
    if (!RowHeights.empty())
        last = std::max(last, RowHeights.rbegin()->first);
    if (PrintArea.Top >= 1 && PrintArea.Bottom >= PrintArea.Top)
        last = std::min(last, PrintArea.Bottom);
    // Title rows repeat on each page, so a block starts with their height already used up.
    double tallest = 0, page = titleHeight;
    for (int r = first; r <= last; ++r) {
        // A break stands before its row: the block up to the row above is finished here. A break
        // at the first printed row would close an empty block and is passed over.
        if (r > first && RowBreaks.count(r)) {
            tallest = std::max(tallest, page);
            page = titleHeight;
        }
        // Title rows inside the area are already in the block's starting height and must not count
        // twice.
        if (!titles || r < TitleRows.Top || r > titleBottom)
            page += height(r);
    }
    // The last block has no break after it and is measured here.
    tallest = std::max(tallest, page);
    if (tallest * Zoom / 100 <= printable)
        return Zoom;
    // Rounded down, as rounding up could make the block a little too tall again. 10 is the
    // smallest scale the book takes, so a very tall block can still be split.
    return std::max(10, int(std::floor(printable / tallest * 100)));
}

// ---- book

TXlsModelBook::TXlsModelBook()
{
    // Format 0 has to be the default one: a new cell refers to it, and UsedRange, EmitCell and
    // UsedFormats treat 0 as "no format of its own".
    AddFormat(TXlsCellFormat());
}

// Formats that compare equal must hash equal, so a field belongs here only if the comparison looks
// at it as well. A field left out costs speed but not correctness.
size_t TXlsModelBook::THash::operator()(const TXlsCellFormat &f) const
{
    // The small fields packed into three words: a book looks a format up for every property
    // set on every cell.
    const uint64_t font = uint64_t(f.FontColor) | uint64_t(f.FontStyle) << 8 |
                          uint64_t(f.Underline) << 16 | uint64_t(f.Pattern) << 24 |
                          uint64_t(f.BackColor) << 32 | uint64_t(f.HAlign) << 40 |
                          uint64_t(f.VAlign) << 48 | uint64_t(f.Indent) << 56;
    // The rotation may be negative. Without the step through 16 bits its sign would spread over
    // the upper bits and drown the other fields.
    const uint64_t layout = uint64_t(uint16_t(f.Rotation)) | uint64_t(f.Wrap) << 16 |
                            uint64_t(f.Shrink) << 17 | uint64_t(f.Locked) << 18 |
                            uint64_t(f.DiagType) << 24 | uint64_t(f.DiagStyle) << 32 |
                            uint64_t(f.DiagColor) << 40 | uint64_t(f.PatternColor) << 48;
    // The four line styles fill the lower 32 bits and their colours the upper 32, a byte for each
    // side.
    uint64_t borders = 0;
    for (size_t i = 0; i < 4; ++i)
        borders |= uint64_t(f.Border[i]) << (8 * i) | uint64_t(f.BorderColor[i]) << (8 * i + 32);
    return qHashMulti(0, font, layout, borders, f.BackRgb, f.PatternRgb, f.NumFormat, f.FontName,
                      f.FontSize);
}

// Changes are kept for the first formats only: a book has a few hundred.
static constexpr int kChangedFormats = 1 << 20;
// The change takes the lower 44 bits of a key and the format's index the upper 20, which is why
// kChangedFormats is 2 to the 20th. Together they fill 64 bits without overlapping.
static constexpr uint64_t kChangeBits = 44;

// Remembers which format came out of a change to another, so that a repeated change needs no new
// format built and hashed. -1 says that no result is noted, not that the change is impossible.
int TXlsModelBook::ChangedFormat(int from, uint64_t change) const
{
    // An index or a change too large for its part of the key would collide with other pairs, so it
    // is not looked up. NoteChangedFormat leaves out the same ones.
    if (from >= kChangedFormats || change >> kChangeBits)
        return -1;
    const auto it = m_changes.find(uint64_t(from) << kChangeBits | change);
    return it == m_changes.end() ? -1 : it->second;
}

// A pair noted before keeps its first result, since emplace does not overwrite.
void TXlsModelBook::NoteChangedFormat(int from, uint64_t change, int to)
{
    if (from < kChangedFormats && !(change >> kChangeBits))
        m_changes.emplace(uint64_t(from) << kChangeBits | change, to);
}

// Equal formats share one index, so cells can be compared and cached by number. New formats go to
// the end, and the indexes already held by cells stay valid.
int TXlsModelBook::AddFormat(const TXlsCellFormat &format)
{
    const auto it = m_index.find(format);
    if (it != m_index.end())
        return it->second;
    const int index = int(m_formats.size());
    m_formats.push_back(format);
    m_index.emplace(format, index);
    return index;
}

namespace {

// One emission: the workbook handle and the formats made so far.
class TXlsxEmitter
{
public:
    // The target is the file really written; fileName is the one the user asked for and serves the
    // error messages alone.
    TXlsxEmitter(const TXlsModelBook &book, const QString &fileName, const QString &target)
        : m_book(book)
        , m_fileName(fileName)
    {
        // Zeroed options leave the library's constant-memory mode off. Cells then stay in memory
        // until the close, and EmitSheet can write over cells that a merge has blanked.
        lxw_workbook_options options{};
        m_wb = workbook_new_opt(QFile::encodeName(target).constData(), &options);
        if (!m_wb)
            Fail(QStringLiteral("ブックを作成できません。"));
        // One slot for each format the book has now. No format may be added to the book while the
        // emitter lives, as its index would lie past the end.
        m_formats.assign(size_t(book.FormatCount()), nullptr);
        UseBookFontAsNormal();
    }
    // Emit clears the handle after its own close, so this one runs only when Emit did not get that
    // far. The result is ignored because the destructor may run while an exception is under way.
    ~TXlsxEmitter()
    {
        // A book that failed half-way is still freed; its file is the caller's to remove.
        if (m_wb)
            workbook_close(m_wb);
    }

    void Emit()
    {
        // The property structure holds bare pointers, so these byte arrays must live until the
        // call is done.
        QByteArray title = m_book.Title.toUtf8(), author = m_book.Author.toUtf8();
        lxw_doc_properties props{};
        props.title = title.isEmpty() ? nullptr : title.data();
        props.author = author.isEmpty() ? nullptr : author.data();
        Check(workbook_set_properties(m_wb, &props), QString());
        for (const auto &sheet : m_book.Sheets)
            EmitSheet(*sheet);
        // The package is written at this point, so a full disk shows up here. The library frees
        // the workbook even when the close fails; the handle is cleared before Check can throw, or
        // the destructor would free it again.
        const lxw_error err = workbook_close(m_wb);
        m_wb = nullptr;
        Check(err, QString());
    }

private:
    // Column widths count in digits of the Normal style's font, and a spreadsheet program sizes
    // them with that font: it is the book's own font, not the library's Calibri 11, so that the
    // widths the sheets set fit the pages their set-up says. The library's first format is the
    // one its Normal style and every plain cell use.
    void UseBookFontAsNormal()
    {
        // Without a font name in the book the library's own default stays.
        if (m_book.DefaultFontName.isEmpty())
            return;
        lxw_format *normal = STAILQ_FIRST(m_wb->formats);
        if (!normal)
            return;
        format_set_font_name(normal, m_book.DefaultFontName.toUtf8().constData());
        format_set_font_size(normal, m_book.DefaultFontSize);
        // A theme font would stand for the theme's Calibri again.
        format_set_font_scheme(normal, "");
    }

    // Names the file the user chose, not the temporary one being written.
    [[noreturn]] void Fail(const QString &cause) const
    {
        throw EXlsFileError(XlsFileErrorText(m_fileName, cause));
    }
    // Throws on any error, so the code after a checked call can rely on its success. The place,
    // such as a sheet's name, goes before the cause.
    void Check(lxw_error err, const QString &where) const
    {
        if (err == LXW_NO_ERROR)
            return;
        const QString cause = XlsxErrorCause(err);
        Fail(where.isEmpty() ? cause : where + QStringLiteral(": ") + cause);
    }

    // Allows decimal numbers from Minimum to Maximum, both given as formulas, and refuses other
    // entries with a stop message. Blank cells are accepted.
    void Validate(lxw_worksheet *ws, const TGridRect &area, const TXlsValidation &rule,
                  const QString &where) const
    {
        QByteArray texts[6];
        // The order here fixes the numbers used with text() further down: 0 and 1 are the limits,
        // 2 to 5 the titles and messages.
        const QString *from[6] = {&rule.Minimum,      &rule.Maximum,    &rule.InputTitle,
                                  &rule.InputMessage, &rule.ErrorTitle, &rule.ErrorMessage};
        for (int i = 0; i < 6; ++i) {
            QString text = *from[i];
            // Only the limits lose a leading "="; titles and messages are plain text that may well
            // start with one.
            if (i < 2 && text.startsWith(u'='))
                text.remove(0, 1);
            texts[i] = text.toUtf8();
        }
        // An empty text becomes null, which the library takes as not given. The pointers lead into
        // the array above, so it must not change before the rule is handed over.
        const auto text = [&](int i) {
            return texts[i].isEmpty() ? nullptr : const_cast<char *>(texts[i].constData());
        };
        lxw_data_validation v{};
        v.validate = LXW_VALIDATION_TYPE_DECIMAL_FORMULA;
        v.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
        v.ignore_blank = LXW_VALIDATION_ON;
        v.show_input = LXW_VALIDATION_ON;
        v.show_error = LXW_VALIDATION_ON;
        v.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
        v.minimum_formula = text(0);
        v.maximum_formula = text(1);
        v.input_title = text(2);
        v.input_message = text(3);
        v.error_title = text(4);
        v.error_message = text(5);
        Check(worksheet_data_validation_range(ws, lxw_row_t(area.Top - 1), lxw_col_t(area.Left - 1),
                                              lxw_row_t(area.Bottom - 1), lxw_col_t(area.Right - 1),
                                              &v),
              where);
    }

    // The style comes separately from the format so that RunFont can set the same font in another
    // style. Its bits are 1 bold, 2 italic, 4 strikeout, 8 superscript and 16 subscript: 9 is bold
    // superscript. With both 8 and 16 set, superscript wins.
    void SetFont(lxw_format *x, const TXlsCellFormat &f, uint8_t style) const
    {
        const QString font = f.FontName.isEmpty() ? m_book.DefaultFontName : f.FontName;
        if (!font.isEmpty())
            format_set_font_name(x, font.toUtf8().constData());
        // A size of 0 or less, like an empty name above, means the book's default.
        format_set_font_size(x, f.FontSize > 0 ? f.FontSize : m_book.DefaultFontSize);
        if (f.FontColor)
            format_set_font_color(x, LxwColor(f.FontColor));
        if (style & 1)
            format_set_bold(x);
        if (style & 2)
            format_set_italic(x);
        if (style & 4)
            format_set_font_strikeout(x);
        if (style & 8)
            format_set_font_script(x, LXW_FONT_SUPERSCRIPT);
        else if (style & 16)
            format_set_font_script(x, LXW_FONT_SUBSCRIPT);
        if (f.Underline)
            format_set_underline(x, f.Underline == 2 ? LXW_UNDERLINE_DOUBLE : LXW_UNDERLINE_SINGLE);
    }

    // The font of a cell format in another style, for a part of a text.
    lxw_format *RunFont(int index, uint8_t style)
    {
        // Made once for each pair of cell format and style. Without the map every styled part of
        // every text would add another format to the book.
        lxw_format *&slot = m_runFonts[{index, style}];
        if (!slot) {
            slot = workbook_add_format(m_wb);
            SetFont(slot, m_book.Format(index), style);
        }
        return slot;
    }

    // A text whose characters are not all in the cell's font style: one part per style.
    void EmitRichText(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const TXlsModelCell &cell,
                      const std::vector<TXlsTextRun> &runs, const QString &where)
    {
        const uint8_t plain = m_book.Format(cell.Format).FontStyle;
        std::vector<std::pair<QByteArray, uint8_t>> parts;
        int at = 0;
        // Cuts the text from the current position to the given end and moves on. The position
        // never goes back, so overlapping runs repeat no character, and empty stretches are
        // dropped. In "H2O" with a run at 1 of length 1, the parts are "H", "2" and "O". Runs are
        // expected in rising order of their start.
        const auto part = [&](int end, uint8_t style) {
            if (end > at)
                parts.emplace_back(cell.Text.mid(at, end - at).toUtf8(), style);
            at = std::max(at, end);
        };
        for (const TXlsTextRun &run : runs) {
            part(run.Start, plain);
            part(run.Start + run.Length, run.FontStyle);
        }
        part(int(cell.Text.size()), plain);
        // The tuples point into the byte arrays of the parts, which must stay unchanged until the
        // text is written.
        std::vector<lxw_rich_string_tuple> tuples;
        for (auto &[text, style] : parts)
            tuples.push_back({RunFont(cell.Format, style), text.data()});
        // The library wants two parts at least.
        if (tuples.size() < 2) {
            Check(worksheet_write_string(ws, r, c, cell.Text.toUtf8().constData(),
                                         Format(cell.Format)),
                  where);
            return;
        }
        // The addresses are taken after the last tuple is in place, because a growing vector would
        // move them. The library finds the end of the list by the null.
        std::vector<lxw_rich_string_tuple *> list;
        for (lxw_rich_string_tuple &t : tuples)
            list.push_back(&t);
        list.push_back(nullptr);
        Check(worksheet_write_rich_string(ws, r, c, list.data(), Format(cell.Format)), where);
    }

    void AddConditions(lxw_worksheet *ws, const TXlsModelSheet &s, const QString &where)
    {
        for (const auto &[area, rule] : s.Conditions) {
            // The rule passes a bare pointer to this text, so it has to live through the call
            // below.
            const QByteArray formula = rule.Formula.toUtf8();
            lxw_conditional_format cf{};
            cf.type = LXW_CONDITIONAL_TYPE_FORMULA;
            cf.value_string = const_cast<char *>(formula.constData());
            cf.stop_if_true = rule.StopIfTrue ? 1 : 0;
            // A number format is the one thing a condition changes here. Without it the rule has
            // no format, but it can still stop the rules after it.
            if (!rule.NumFormat.isEmpty()) {
                cf.format = workbook_add_format(m_wb);
                format_set_num_format(cf.format, rule.NumFormat.toUtf8().constData());
            }
            Check(worksheet_conditional_format_range(
                      ws, lxw_row_t(area.Top - 1), lxw_col_t(area.Left - 1),
                      lxw_row_t(area.Bottom - 1), lxw_col_t(area.Right - 1), &cf),
                  where);
        }
    }

    // Turns a format of the book into one of the library the first time a cell asks for it; later
    // cells with the same index share it.
    lxw_format *Format(int index)
    {
        // Null is the library's own default format. When the book has a font, format 0 needs a
        // real format that carries it.
        if (index == 0 && m_book.DefaultFontName.isEmpty())
            return nullptr;
        lxw_format *&slot = m_formats[size_t(index)];
        if (slot)
            return slot;
        const TXlsCellFormat &f = m_book.Format(index);
        lxw_format *x = slot = workbook_add_format(m_wb);
        SetFont(x, f, f.FontStyle);
        if (!f.NumFormat.isEmpty())
            format_set_num_format(x, f.NumFormat.toUtf8().constData());
        if (f.Pattern)
            format_set_pattern(x, f.Pattern);
        // BackColor decides whether there is a fill; BackRgb, when not negative, gives its exact
        // colour in place of the palette's. A background without a pattern would stay invisible,
        // so it becomes solid.
        if (f.BackColor) {
            if (!f.Pattern)
                format_set_pattern(x, LXW_PATTERN_SOLID);
            // A solid fill shows the pattern's colour.
            const lxw_color_t back = f.BackRgb >= 0 ? LxwRgb(f.BackRgb) : LxwColor(f.BackColor);
            if (f.Pattern <= 1)
                format_set_fg_color(x, back);
            else
                format_set_bg_color(x, back);
        }
        // Pattern 0 and 1 have just used the foreground for the fill colour, and a pattern colour
        // would overwrite it.
        if (f.PatternColor && f.Pattern > 1)
            format_set_fg_color(x, f.PatternRgb >= 0 ? LxwRgb(f.PatternRgb)
                                                     : LxwColor(f.PatternColor));
        // The library sets both directions through one function and tells them apart by the value,
        // so the second call does not undo the first.
        if (f.HAlign)
            format_set_align(x, f.HAlign);
        if (f.VAlign)
            format_set_align(x, f.VAlign);
        if (f.Rotation)
            format_set_rotation(x, f.Rotation);
        if (f.Wrap)
            format_set_text_wrap(x);
        if (f.Shrink)
            format_set_shrink(x);
        if (f.Indent)
            format_set_indent(x, f.Indent);
        // A new library format is locked, so there is only the opposite to set. It takes effect
        // once the sheet is protected.
        if (!f.Locked)
            format_set_unlocked(x);
        using TSet = void (*)(lxw_format *, uint8_t);
        using TSetColor = void (*)(lxw_format *, lxw_color_t);
        // The sides come in the order top, bottom, left, right. Both tables and the arrays Border
        // and BorderColor must keep to it.
        const TSet sides[4] = {format_set_top, format_set_bottom, format_set_left,
                               format_set_right};
        const TSetColor colors[4] = {format_set_top_color, format_set_bottom_color,
                                     format_set_left_color, format_set_right_color};
        for (size_t i = 0; i < 4; ++i) {
            if (!f.Border[i])
                continue;
            sides[i](x, f.Border[i]);
            if (f.BorderColor[i])
                colors[i](x, LxwColor(f.BorderColor[i]));
        }
        if (f.DiagType) {
            format_set_diag_type(x, f.DiagType);
            format_set_diag_border(x, f.DiagStyle);
            if (f.DiagColor)
                format_set_diag_color(x, LxwColor(f.DiagColor));
        }
        return x;
    }

    void EmitSheet(const TXlsModelSheet &s)
    {
        const QByteArray name = s.Name.toUtf8();
        const QString where = QStringLiteral("シート「%1」").arg(s.Name);
        // Checked before the sheet is added, since a failed add returns just null and tells no
        // cause, such as a name that is too long or already taken.
        Check(workbook_validate_sheet_name(m_wb, name.constData()), where);
        lxw_worksheet *ws = workbook_add_worksheet(m_wb, name.constData());
        if (!ws)
            Fail(where + QStringLiteral(": シート名が使えません。"));

        for (const auto &[col, width] : s.ColWidths) {
            lxw_row_col_options o{};
            // Width 0 hides the column: LibreOffice shows a column of width 0 not hidden at the
            // default width.
            o.hidden = s.HiddenCols.count(col) || width <= 0 ? 1 : 0;
            Check(worksheet_set_column_opt(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width,
                                           nullptr, &o),
                  where);
        }
        // Hidden columns without a width of their own were not reached by the loop above. The call
        // sets width and hiding together, so the default width goes with it.
        for (int col : s.HiddenCols)
            if (!s.ColWidths.count(col)) {
                lxw_row_col_options o{};
                o.hidden = 1;
                Check(worksheet_set_column_opt(ws, lxw_col_t(col - 1), lxw_col_t(col - 1),
                                               LXW_DEF_COL_WIDTH, nullptr, &o),
                      where);
            }
        for (const auto &[row, height] : s.RowHeights) {
            lxw_row_col_options o{};
            o.hidden = s.HiddenRows.count(row) ? 1 : 0;
            Check(worksheet_set_row_opt(ws, lxw_row_t(row - 1), height, nullptr, &o), where);
        }
        // The same for hidden rows that have no height set.
        for (int row : s.HiddenRows)
            if (!s.RowHeights.count(row)) {
                lxw_row_col_options o{};
                o.hidden = 1;
                Check(
                    worksheet_set_row_opt(ws, lxw_row_t(row - 1), LXW_DEF_ROW_HEIGHT, nullptr, &o),
                    where);
            }
        // Merged first: the library blanks the merged cells, the cells written next keep
        // their own formats.
        for (const TGridRect &m : s.Merges)
            Check(worksheet_merge_range(ws, lxw_row_t(m.Top - 1), lxw_col_t(m.Left - 1),
                                        lxw_row_t(m.Bottom - 1), lxw_col_t(m.Right - 1), "",
                                        Format(0)),
                  where);
        // One store for the whole sheet: a formula that others refer to is computed once, and its
        // value is there again when its own cell is written.
        TXlsSheetValues values(s);
        for (size_t r = 0; r < s.Rows.size(); ++r)
            for (size_t c = 0; c < s.Rows[r].size(); ++c)
                EmitCell(ws, s, values, lxw_row_t(r), lxw_col_t(c), s.Rows[r][c], where);

        EmitPage(ws, s, where);
        for (const TXlsPicture &p : s.Pictures) {
            lxw_image_options o{};
            o.x_offset = int32_t(p.X);
            o.y_offset = int32_t(p.Y);
            o.x_scale = o.y_scale = 1;
            // The size is read only when one is wanted. A picture 400 wide that shall be 200 gets
            // the scale 0.5; a picture whose size cannot be read keeps the scale 1.
            if (p.Width > 0 || p.Height > 0) {
                const QSize size = PictureSize(p.Data);
                if (size.width() > 0 && p.Width > 0)
                    o.x_scale = p.Width / size.width();
                if (size.height() > 0 && p.Height > 0)
                    o.y_scale = p.Height / size.height();
            }
            Check(worksheet_insert_image_buffer_opt(
                      ws, lxw_row_t(p.Row), lxw_col_t(p.Col),
                      reinterpret_cast<const unsigned char *>(p.Data.constData()),
                      size_t(p.Data.size()), &o),
                  where);
        }
        // FreezeRow and FreezeCol name the first row and column that scroll: FreezeRow 3 keeps two
        // rows in place. If one of them is 0, nothing is held in that direction.
        if (s.FreezeRow > 0 || s.FreezeCol > 0)
            worksheet_freeze_panes(ws, lxw_row_t(std::max(0, s.FreezeRow - 1)),
                                   lxw_col_t(std::max(0, s.FreezeCol - 1)));
        for (const auto &[area, rule] : s.Validations)
            Validate(ws, area, rule, where);
        AddConditions(ws, s, where);
        if (const TGridRect &a = s.Selection; a.Left >= 1 && a.Top >= 1)
            worksheet_set_selection(ws, lxw_row_t(a.Top - 1), lxw_col_t(a.Left - 1),
                                    lxw_row_t(a.Bottom - 1), lxw_col_t(a.Right - 1));
        if (s.Protected) {
            const QByteArray password = s.Password.toUtf8();
            worksheet_protect(ws, password.isEmpty() ? nullptr : password.constData(), nullptr);
        }
    }

    static QSize PictureSize(const QByteArray &data);

    // Row and column count from 0 here, while FindRuns and Formula take them from 1.
    void EmitCell(lxw_worksheet *ws, const TXlsModelSheet &s, TXlsSheetValues &values, lxw_row_t r,
                  lxw_col_t c, const TXlsModelCell &cell, const QString &where)
    {
        lxw_format *f = Format(cell.Format);
        switch (cell.Kind) {
        case TXlsModelCell::cEmpty:
            // A formatted empty cell has to be written or its border and fill are lost. Plain
            // empty cells leave no trace in the book.
            if (cell.Format != 0)
                Check(worksheet_write_blank(ws, r, c, f), where);
            return;
        case TXlsModelCell::cNumber:
            Check(worksheet_write_number(ws, r, c, cell.Number, f), where);
            return;
        case TXlsModelCell::cText:
            if (const auto *runs = s.FindRuns(int(r) + 1, int(c) + 1)) {
                EmitRichText(ws, r, c, cell, *runs, where);
                return;
            }
            Check(worksheet_write_string(ws, r, c, cell.Text.toUtf8().constData(), f), where);
            return;
        case TXlsModelCell::cFormula:
            break;
        }
        const QByteArray formula = cell.Text.toUtf8();
        // The reference leads into the store of values, so clearing the tree below frees it there.
        // Whether there was a tree must be noted before that.
        TXlsSheetValues::TFormulaCell &computed = values.Formula(int(r) + 1, int(c) + 1, cell);
        // The tree is needed no more once the cell is written; its value stays for others.
        const bool understood = computed.Formula.has_value();
        computed.Formula.reset();
        if (understood) {
            // The result as a reader that does not recalculate shows it; a truth value or an
            // error goes in as its text, the library having no result of those kinds.
            const TXlsValue &v = computed.Value;
            // A blank result goes in as the number 0, which is what a blank value holds in Number.
            if (v.Kind == TXlsValue::vNumber || v.Kind == TXlsValue::vBlank)
                Check(worksheet_write_formula_num(ws, r, c, formula.constData(), f, v.Number),
                      where);
            else
                Check(worksheet_write_formula_str(ws, r, c, formula.constData(), f,
                                                  XlsValueText(v).toUtf8().constData()),
                      where);
            return;
        }
        // A formula that could not be parsed keeps the writer's value as its result. "12.5" goes
        // in as a number and "abc" as a text; an empty value fails to convert, which leaves 0.
        bool isNumber = false;
        const double value = cell.Value.toDouble(&isNumber);
        if (isNumber || cell.Value.isEmpty())
            Check(worksheet_write_formula_num(ws, r, c, formula.constData(), f, value), where);
        else
            Check(worksheet_write_formula_str(ws, r, c, formula.constData(), f,
                                              cell.Value.toUtf8().constData()),
                  where);
    }

    // The margins are in millimetres, in the order left, right, top, bottom, header, footer, and a
    // negative one is unset.
    void EmitPage(lxw_worksheet *ws, const TXlsModelSheet &s, const QString &where)
    {
        const QByteArray header = XlsHeaderFooterText(s.Header).toUtf8(),
                         footer = XlsHeaderFooterText(s.Footer).toUtf8();
        lxw_header_footer_options ho{}, fo{};
        ho.margin = s.Margins[4] >= 0 ? s.Margins[4] / kMmPerInch : 0.3;
        fo.margin = s.Margins[5] >= 0 ? s.Margins[5] / kMmPerInch : 0.3;
        // The header's margin can be set only together with its text, so a set margin needs the
        // call even when the text is empty. The footer goes the same way.
        if (!header.isEmpty() || s.Margins[4] >= 0)
            Check(worksheet_set_header_opt(ws, header.constData(), &ho), where);
        if (!footer.isEmpty() || s.Margins[5] >= 0)
            Check(worksheet_set_footer_opt(ws, footer.constData(), &fo), where);
        // A negative margin tells the library to keep its default for that side.
        auto inches = [](double mm) { return mm >= 0 ? mm / kMmPerInch : -1.0; };
        worksheet_set_margins(ws, inches(s.Margins[0]), inches(s.Margins[1]), inches(s.Margins[2]),
                              inches(s.Margins[3]));
        if (s.Paper > 0)
            worksheet_set_paper(ws, uint8_t(s.Paper));
        if (s.Orientation == 0)
            worksheet_set_landscape(ws);
        else if (s.Orientation == 2)
            worksheet_set_portrait(ws);
        // The zoom is the one that PrintZoom may have lowered, measured with the library's default
        // height for rows that have none.
        if (const int zoom = s.PrintZoom(LXW_DEF_ROW_HEIGHT); zoom >= 10 && zoom <= 400)
            worksheet_set_print_scale(ws, uint16_t(zoom));
        // Must follow the print scale: the library switches fitting to pages off when a scale is
        // set. A 0 in one direction means as many pages as needed.
        if (s.FitWide >= 0 && s.FitTall >= 0)
            worksheet_fit_to_pages(ws, uint16_t(s.FitWide), uint16_t(s.FitTall));
        if (s.PageOrder == 1)
            worksheet_print_across(ws);
        if (!s.Gridlines)
            worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        if (s.CenterHorizontally)
            worksheet_center_horizontally(ws);
        const TGridRect &a = s.PrintArea;
        // An unset or reversed area is left out, and the whole sheet prints.
        if (a.Left >= 1 && a.Top >= 1 && a.Right >= a.Left && a.Bottom >= a.Top)
            Check(worksheet_print_area(ws, lxw_row_t(a.Top - 1), lxw_col_t(a.Left - 1),
                                       lxw_row_t(a.Bottom - 1), lxw_col_t(a.Right - 1)),
                  where);
        // The larger of top and bottom makes an unset bottom a single repeated row. The columns
        // below follow the same rule.
        if (s.TitleRows.Top >= 1)
            Check(
                worksheet_repeat_rows(ws, lxw_row_t(s.TitleRows.Top - 1),
                                      lxw_row_t(std::max(s.TitleRows.Top, s.TitleRows.Bottom) - 1)),
                where);
        if (s.TitleCols.Left >= 1)
            Check(worksheet_repeat_columns(
                      ws, lxw_col_t(s.TitleCols.Left - 1),
                      lxw_col_t(std::max(s.TitleCols.Left, s.TitleCols.Right) - 1)),
                  where);
        // The library wants each list whole and ended by 0; a break before the first row or
        // column is none.
        std::vector<lxw_row_t> rows;
        // The model names the row after the break, the library the number of rows before it: a
        // break before row 21 goes in as 20.
        for (int r : s.RowBreaks)
            if (r > 1)
                rows.push_back(lxw_row_t(r - 1));
        std::vector<lxw_col_t> cols;
        for (int c : s.ColBreaks)
            if (c > 1)
                cols.push_back(lxw_col_t(c - 1));
        if (!rows.empty()) {
            rows.push_back(0);
            Check(worksheet_set_h_pagebreaks(ws, rows.data()), where);
        }
        if (!cols.empty()) {
            cols.push_back(0);
            Check(worksheet_set_v_pagebreaks(ws, cols.data()), where);
        }
    }

    // Held by reference, so the book must outlive the emitter and stay as it is meanwhile.
    const TXlsModelBook &m_book;
    QString m_fileName;
    lxw_workbook *m_wb = nullptr;
    // By index in the book, null until first used. The formats belong to the workbook and are gone
    // after its close.
    std::vector<lxw_format *> m_formats;
    std::map<std::pair<int, uint8_t>, lxw_format *> m_runFonts; // by cell format and style
};

} // namespace

namespace {
// Reads the size from the picture's header without decoding the pixels. For data in no known
// format the size is invalid, with -1 for both sides, which EmitSheet tests for.
QSize TXlsxEmitter::PictureSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    return reader.size();
}
} // namespace

// Calls the writer with the temporary file's name and replaces the target only after it returns.
// If it throws, the temporary file is removed on the way out and the old book is untouched.
void SaveFileBeside(const QString &fileName, const std::function<void(const QString &)> &write)
{
    const QFileInfo info(fileName);
    // A temporary file beside the target, so that the rename at the end does not cross file
    // systems and the old file stays until the new one is complete.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw EXlsFileError(
            XlsFileErrorText(fileName, QStringLiteral("フォルダー「%1」に書き込めません。")
                                           .arg(QDir::toNativeSeparators(info.absolutePath()))));
    // Closed so that the writer can open the file by its name; the file itself and its automatic
    // removal stay.
    temp.close();
    write(temp.fileName());
    // A temporary file is readable by its owner alone, and the rename would carry that over to the
    // finished book.
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // On Linux std::rename replaces an existing file in one step, while QFile::rename refuses when
    // the target exists.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        throw EXlsFileError(
            XlsFileErrorText(fileName, QStringLiteral("ファイルを置き換えられません。")));
    // The file now has its final name, so nothing is left for the destructor to remove.
    temp.setAutoRemove(false);
}

void TXlsModelBook::Save(const QString &fileName) const
{
    SaveFileBeside(fileName, [&](const QString &temp) {
        {
            // The inner block ends the emitter before the package is opened again for the shapes.
            // Its file is complete once Emit has closed the workbook.
            TXlsxEmitter emitter(*this, fileName, temp);
            emitter.Emit();
        }
        // libxlsxwriter makes no shapes: their drawing goes into the package it wrote.
        AddShapeDrawings(temp, *this, fileName);
    });
}

// Writes a sheet's own default font into the formats of its cells, because the emitter knows just
// the book's default. It can add formats, so it has to run before an emitter is made. A second run
// changes nothing, as the formats then name their font and size.
void TXlsModelBook::ApplySheetFonts()
{
    for (const auto &sheet : Sheets) {
        const QString name =
            sheet->DefaultFontName.isEmpty() ? DefaultFontName : sheet->DefaultFontName;
        const double size = sheet->DefaultFontSize > 0 ? sheet->DefaultFontSize : DefaultFontSize;
        if (name == DefaultFontName && size == DefaultFontSize)
            continue;
        // Kept for one sheet at a time, since the same format may need a different font on the
        // next. With it, 300 cells of format 4 lead to one AddFormat call.
        std::unordered_map<int, int> named; // format to its form with the sheet's font
        for (auto &row : sheet->Rows)
            for (TXlsModelCell &cell : row) {
                // Untouched cells stay at format 0; otherwise they would count as used and be
                // written as blanks.
                if (cell.Kind == TXlsModelCell::cEmpty && cell.Format == 0)
                    continue;
                const auto [it, added] = named.try_emplace(cell.Format, cell.Format);
                if (added) {
                    // Works on a copy, because cells of other sheets may share the entry in the
                    // table.
                    TXlsCellFormat f = Format(cell.Format);
                    if (f.FontName.isEmpty())
                        f.FontName = name;
                    if (f.FontSize <= 0)
                        f.FontSize = size;
                    it->second = AddFormat(f);
                }
                cell.Format = it->second;
            }
    }
}

// Lists the formats in the order in which cells first use them, with 0 in front even when no cell
// has it. Cells with the formats 3, 0, 3, 5 give {0, 3, 5}.
std::vector<int> TXlsModelBook::UsedFormats() const
{
    std::vector<int> used{0};
    std::vector<bool> seen(m_formats.size());
    seen[0] = true;
    for (const auto &sheet : Sheets)
        for (const auto &row : sheet->Rows)
            for (const TXlsModelCell &cell : row)
                if (!seen[size_t(cell.Format)]) {
                    seen[size_t(cell.Format)] = true;
                    used.push_back(cell.Format);
                }
    return used;
}

} // namespace zq
