/*
 * Turns a workbook model into the record stream of an Excel 97-2003 book, held in memory as one
 * byte array. TBookWriter first checks the limits of the format, then numbers the formats, fonts
 * and shared strings, and after that writes the global records followed by one block of records
 * per sheet. TBytes builds the data of ordinary records, TCellRecords the short fixed ones of
 * cells and rows, and TStream adds headers and splits long data. The numbers handed out early are
 * positions in lists written later, so the preparing steps must come before the writing and the
 * lists must keep their order. A formula the format cannot hold is written as its value, and its
 * cell is reported to the caller.
 */
#include "output/workbook/XlsBiff.h"

#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsFormula.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <xlsxwriter/utility.h>

namespace zq {

namespace {

// Record types of the workbook stream.
enum : uint16_t {
    rFormula = 0x0006,
    rEof = 0x000A,
    rCalcCount = 0x000C,
    rCalcMode = 0x000D,
    rPrecision = 0x000E,
    rRefMode = 0x000F,
    rDelta = 0x0010,
    rIteration = 0x0011,
    rHeader = 0x0014,
    rFooter = 0x0015,
    rExternSheet = 0x0017,
    rName = 0x0018,
    rVerticalBreaks = 0x001A,
    rHorizontalBreaks = 0x001B,
    rDateMode = 0x0022,
    rLeftMargin = 0x0026,
    rRightMargin = 0x0027,
    rTopMargin = 0x0028,
    rBottomMargin = 0x0029,
    rPrintHeaders = 0x002A,
    rPrintGridlines = 0x002B,
    rProtect = 0x0012,
    rPassword = 0x0013,
    rSelection = 0x001D,
    rPane = 0x0041,
    rObjProtect = 0x0063,
    rScenProtect = 0x00DD,
    rFont = 0x0031,
    rContinue = 0x003C,
    rWindow1 = 0x003D,
    rCodePage = 0x0042,
    rDefColWidth = 0x0055,
    rSaveRecalc = 0x005F,
    rColInfo = 0x007D,
    rGuts = 0x0080,
    rWsBool = 0x0081,
    rGridSet = 0x0082,
    rHCenter = 0x0083,
    rVCenter = 0x0084,
    rBoundSheet = 0x0085,
    rCountry = 0x008C,
    rPalette = 0x0092,
    rSetup = 0x00A1,
    rMergedCells = 0x00E5,
    rDval = 0x01B2,
    rDv = 0x01BE,
    rXf = 0x00E0,
    rSst = 0x00FC,
    rLabelSst = 0x00FD,
    rExtSst = 0x00FF,
    rSupBook = 0x01AE,
    rDimensions = 0x0200,
    rBlank = 0x0201,
    rNumber = 0x0203,
    rBoolErr = 0x0205,
    rString = 0x0207,
    rRow = 0x0208,
    rDefaultRowHeight = 0x0225,
    rWindow2 = 0x023E,
    rRk = 0x027E,
    rStyle = 0x0293,
    rFormat = 0x041E,
    rBof = 0x0809,
};

// Counts the data of one record without its 4-byte header.
constexpr int kMaxRecord = 8224;
constexpr double kMmPerInch = 25.4;
// The cell formats before the book's own: fifteen of styles and the default one of cells.
constexpr int kFirstOwnXf = 16;
constexpr int kDefaultXf = 15;
// The height of the rows a sheet does not size (twips and points).
constexpr int kDefaultRowTwips = 0xFF;
// 255 twips are 12.75 points.
constexpr double kDefaultRowPoints = kDefaultRowTwips / 20.0;
// Lower numbers belong to the number formats built into the spreadsheet, so the book's own count
// up from here.
constexpr int kFirstOwnFormat = 164;
constexpr uint16_t kAutoLine = 0x40; // the automatic colour of lines and patterns
constexpr uint16_t kAutoBack = 0x41;
// Written for a font whose colour code is 0.
constexpr uint16_t kAutoFont = 0x7FFF;

// Little-endian bytes of a record's data.
class TBytes
{
public:
    TBytes &U8(unsigned v)
    {
        m_data += char(uint8_t(v));
        return *this;
    }
    // Keeps the low 16 bits without a check, as U8 keeps the low 8, so callers have to bound
    // counts and positions beforehand.
    TBytes &U16(unsigned v)
    {
        char b[2];
        qToLittleEndian(uint16_t(v), b);
        m_data.append(b, 2);
        return *this;
    }
    TBytes &U32(uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
        return *this;
    }
    TBytes &F64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        m_data.append(b, 8);
        return *this;
    }
    TBytes &Bytes(const QByteArray &b)
    {
        m_data += b;
        return *this;
    }
    // Characters after their flags byte: one byte each when all fit, else UTF-16.
    TBytes &Chars(QStringView text)
    {
        // One character above 0xFF makes the whole text wide, since a single flags byte covers it.
        // "Aé" becomes 00 41 E9, while "A印" becomes 01 41 00 70 53.
        const bool wide = IsWide(text);
        U8(wide ? 1 : 0);
        for (QChar c : text)
            wide ? U16(c.unicode()) : U8(c.unicode());
        return *this;
    }
    // A text with a 16-bit count, or an 8-bit one when Short.
    TBytes &Text(QStringView text, bool isShort = false)
    {
        // The count is in UTF-16 units, not bytes. The short form has room for 255, so its callers
        // must pass texts within that.
        isShort ? U8(unsigned(text.size())) : U16(unsigned(text.size()));
        return Chars(text);
    }
    static bool IsWide(QStringView text)
    {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    }
    const QByteArray &Data() const { return m_data; }
    qsizetype Size() const { return m_data.size(); }
    void Clear() { m_data.clear(); }

private:
    QByteArray m_data;
};

// The workbook stream being written.
class TStream
{
public:
    explicit TStream(qsizetype reserve) { m_out.reserve(size_t(reserve)); }

    // A record; data beyond the record size goes on in continuation records.
    void Record(uint16_t type, const QByteArray &data)
    {
        // The loop runs at least once, so empty data still gives a record with a header of size 0.
        // Data of 10000 bytes becomes a record of 8224 bytes and a continuation of 1776. The cut
        // falls at any byte, so data with rules about where it may be cut, such as the shared
        // strings, must be split by the caller.
        qsizetype at = 0;
        do {
            const qsizetype n = std::min<qsizetype>(kMaxRecord, data.size() - at);
            Header(at == 0 ? type : uint16_t(rContinue), n);
            Append(data.constData() + at, n);
            at += n;
        } while (at < data.size());
    }
    void Record(uint16_t type, const TBytes &data) { Record(type, data.Data()); }
    // A record of fixed small data written without a buffer.
    template <size_t N> void Small(uint16_t type, const char (&data)[N])
    {
        // N comes from the braces of the call, so the header's size matches the data. Nothing is
        // split here.
        Header(type, N);
        Append(data, N);
    }
    // The size is stored in 16 bits, and exactly that many bytes must be appended next, or a
    // reader loses the start of the following record.
    void Header(uint16_t type, qsizetype size)
    {
        char b[4];
        qToLittleEndian(type, b);
        qToLittleEndian(uint16_t(size), b + 2);
        Append(b, 4);
    }
    void Append(const char *data, qsizetype size) { m_out.insert(m_out.end(), data, data + size); }
    // Overwrites four bytes already in the stream. The position must come from an earlier Size()
    // and leave four bytes behind it, as there is no check.
    void PatchU32(qsizetype at, uint32_t v) { qToLittleEndian(v, m_out.data() + at); }
    qsizetype Size() const { return qsizetype(m_out.size()); }
    QByteArray Bytes() const { return QByteArray(m_out.data(), qsizetype(m_out.size())); }

private:
    // A plain vector: appending a few bytes a million times is a copy, not a call into Qt.
    std::vector<char> m_out;
};

// Cell bytes put straight into the stream: the cell records of a million cells are the bulk.
struct TCellRecords
{
    TStream &S;
    char Buf[32];
    // The type of the value decides how many bytes are written, hence the casts at the callers.
    // Offset plus size must stay within the 32 bytes of Buf; the longest record built here, a row,
    // takes 16.
    template <typename T> void Put(int at, T v) { qToLittleEndian(v, Buf + at); }
    // Sends the first bytes of Buf as they are, so each field below the given size must have been
    // put before.
    void Emit(uint16_t type, int size)
    {
        S.Header(type, size);
        S.Append(Buf, size);
    }
    // Row and column count from 0 here. They fill bytes 0 to 5 together with the format, so what
    // is special to a cell kind starts at byte 6.
    void Start(int row, int col, uint16_t xf)
    {
        Put(0, uint16_t(row));
        Put(2, uint16_t(col));
        Put(4, xf);
    }
};

// The 30-bit form of a number when it has one: a whole number of 30 bits, or a double whose
// low 34 bits are 0.
bool RkOf(double v, uint32_t &rk)
{
    // The limits are those of a signed 30-bit number, -2^29 to 2^29 - 1. The value moves up two
    // bits and bit 1 marks it as whole: 5 becomes 5 * 4 + 2 = 22.
    if (v == std::trunc(v) && v >= -536870912.0 && v <= 536870911.0) {
        rk = (uint32_t(int32_t(v)) << 2) | 2;
        return true;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    // The short form keeps the upper 32 bits of the double and uses the lowest two of them as
    // flags, so 34 bits must be 0 for nothing to be lost. 1.5 passes and gives 0x3FF80000; 0.1
    // does not and needs the full number record.
    if ((bits & 0x3FFFFFFFFull) != 0)
        return false;
    rk = uint32_t(bits >> 32) & ~3u;
    return true;
}

// The width the spreadsheet stores for a width in characters: whole pixels of 7-pixel digits
// with 5 pixels of padding, in 1/256 of a digit.
uint16_t ColumnWidthUnits(double width)
{
    if (width <= 0)
        return 0;
    // A width of 8.43 gives 59 + 5 = 64 pixels and so 2340 units. Below 1 the padding is scaled in
    // with the digit, 12 pixels for a full character: 0.5 gives 6 pixels and 219 units. Both
    // branches meet at 12 pixels for width 1.
    const double pixels =
        width < 1 ? double(uint16_t(width * 12 + 0.5)) : double(uint16_t(width * 7 + 0.5) + 5);
    return uint16_t(std::min(65535.0, pixels / 7 * 256));
}

// What makes two fonts the same in the book. A field added here takes part in the comparison by
// itself, but has to be added to qHash and FontRecord by hand.
struct TFontKey
{
    QString Name;
    int Height = 0; // twips
    uint8_t Style = 0;
    uint8_t Underline = 0;
    uint8_t Color = 0;
    bool operator==(const TFontKey &) const = default;
};

size_t qHash(const TFontKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.Name, k.Height, k.Style, k.Underline, k.Color);
}

// Writes one book and is meant for a single call of Write, as its lists only grow. It refers to
// the model and to the caller's list instead of copying them, and remembers formats and rich text
// cells by address, so the model must stay alive and unchanged until Write returns.
class TBookWriter
{
public:
    TBookWriter(const TXlsModelBook &book, const QString &fileName,
                std::vector<TXlsValueCell> &valueCells)
        : m_book(book)
        , m_fileName(fileName)
        , m_valueCells(valueCells)
        , m_out(EstimatedSize(book))
    {
    }

    QByteArray Write()
    {
        // The order matters. Formats come before strings because text runs look up fonts against
        // the default font set there. Strings come before the globals because they can still add
        // fonts, and the globals hold both the font list and the string table.
        Check();
        PrepareFormats();
        for (const auto &sheet : m_book.Sheets)
            CollectStrings(*sheet);
        std::vector<qsizetype> sheetOffsets;
        WriteGlobals(sheetOffsets);
        for (size_t i = 0; i < m_book.Sheets.size(); ++i) {
            // The globals stand before the sheets but must name where each sheet starts.
            // WriteGlobals leaves a zero and notes its position, and the true offset goes in here
            // just before the sheet's first record.
            m_out.PatchU32(sheetOffsets[i], uint32_t(m_out.Size()));
            WriteSheet(*m_book.Sheets[i], int(i));
        }
        return m_out.Bytes();
    }

private:
    // Does not return. The exception leaves Write, so the caller gets no partial stream.
    [[noreturn]] void Fail(const QString &cause) const
    {
        throw EXlsFileError(XlsFileErrorText(m_fileName, cause));
    }

    static qsizetype EstimatedSize(const TXlsModelBook &book)
    {
        qsizetype cells = 0;
        for (const auto &sheet : book.Sheets)
            for (const auto &row : sheet->Rows)
                cells += qsizetype(row.size());
        // A guess for the reservation alone: 1000 cells reserve 20096 bytes. A larger book still
        // works, as the vector grows.
        return 4096 + cells * 16;
    }

    // What the format cannot hold is refused before anything is written.
    void Check() const
    {
        for (const auto &sheet : m_book.Sheets) {
            const QString where = QStringLiteral("シート「%1」").arg(sheet->Name);
            static const QString forbidden = QStringLiteral("[]:*?/\\");
            // The length of 31 also keeps the name within the 8-bit count it is written with.
            if (sheet->Name.isEmpty() || sheet->Name.size() > 31 ||
                std::any_of(sheet->Name.begin(), sheet->Name.end(),
                            [](QChar c) { return forbidden.contains(c); }))
                Fail(where + QStringLiteral(": シート名が使えません。"));
            // Measured on the joined text that WritePage writes, so the codes added in joining
            // count towards the 255.
            for (const auto &parts : {sheet->Header, sheet->Footer})
                if (XlsHeaderFooterText(parts).size() > 255)
                    Fail(where +
                         QStringLiteral(": ヘッダーまたはフッターが 255 文字を超えています。"));
            // The pair has the columns first, then the rows.
            const auto [cols, rows] = sheet->UsedRange();
            if (rows > kXlsMaxRows || cols > kXlsMaxCols)
                Fail(where +
                     QStringLiteral(": セルがシートの大きさ（%1 行、%2 列）を超えています。")
                         .arg(kXlsMaxRows)
                         .arg(kXlsMaxCols));
        }
    }

    // ---- formats

    void PrepareFormats()
    {
        // The first entry of the list is left out of both the count and the loop below and stays
        // with the default cell format.
        const std::vector<int> used = m_book.UsedFormats();
        if (int(used.size()) - 1 > kXlsMaxFormats)
            Fail(QStringLiteral(
                     "セルの書式が %1 種類あり、Excel 97-2003 ブックの上限 %2 種類を超えています。")
                     .arg(used.size() - 1)
                     .arg(kXlsMaxFormats));
        // Starting with the default means that a format missing from the used list still maps to a
        // record that exists.
        m_xfOf.assign(size_t(m_book.FormatCount()), kDefaultXf);
        // Heights are in twentieths of a point, so a size of 11 becomes 220.
        m_defaultFont = {m_book.DefaultFontName.isEmpty() ? QStringLiteral("Calibri")
                                                          : m_book.DefaultFontName,
                         int(std::lround(m_book.DefaultFontSize * 20)), 0, 0, 0};
        for (size_t i = 1; i < used.size(); ++i) {
            const TXlsCellFormat &f = m_book.Format(used[i]);
            // Taken before the push, so it is the position the new entry will have: the first own
            // format gets 16, the second 17. WriteGlobals must write m_xfs in this order after the
            // sixteen fixed ones.
            m_xfOf[size_t(used[i])] = uint16_t(kFirstOwnXf + m_xfs.size());
            m_xfs.push_back(
                {FontIndex(f), NumberFormatIndex(f.NumFormat), &f, f.BackColor, f.PatternColor});
        }
        // Needs the complete list of formats, since a position is free only when none of them
        // names it.
        BuildPalette();
    }

    // The default palette, with each exact fill colour it lacks put into a position that no colour
    // code of the book names: with the nearest palette colour a light grey came out lavender.
    // Past the free positions a fill keeps its nearest colour.
    void BuildPalette()
    {
        // Entry 0 of the palette belongs to colour code 8, entry 55 to code 63; the shift by 8
        // returns in each access below.
        for (int i = 0; i < 56; ++i)
            m_palette[size_t(i)] = XlsColorCodeRgb(i + 8);
        std::array<bool, 64> taken{};
        const auto take = [&](uint8_t code) {
            // Codes outside 8 to 63, such as 0 for no colour, have no entry in the palette that
            // could be overwritten.
            if (code >= 8 && code < 64)
                taken[code] = true;
        };
        for (const TXf &xf : m_xfs) {
            const TXlsCellFormat &f = *xf.Format;
            for (uint8_t code : {f.FontColor, f.BackColor, f.PatternColor, f.DiagColor})
                take(code);
            for (uint8_t code : f.BorderColor)
                take(code);
        }
        int free = 63;
        const auto codeOf = [&](int32_t rgb, uint8_t nearest) -> uint8_t {
            // A negative value means that no exact colour is known. When the palette already shows
            // the exact colour under the nearest code, nothing has to change either.
            if (rgb < 0 || m_palette[size_t(nearest - 8)] == rgb)
                return nearest;
            for (int code = 8; code < 64; ++code)
                if (m_palette[size_t(code - 8)] == rgb) {
                    // The colour may be a default one or one placed for an earlier format. Marking
                    // it keeps a later fill from overwriting a position now in use.
                    taken[size_t(code)] = true;
                    return uint8_t(code);
                }
            // The search goes down from 63 and never back up, as positions are not released. If 63
            // and 62 are taken, the colour goes to code 61, which is entry 53. Once free drops
            // below 8, later new colours fall back to their nearest code.
            while (free >= 8 && taken[size_t(free)])
                --free;
            if (free < 8)
                return nearest;
            m_palette[size_t(free - 8)] = rgb;
            m_paletteChanged = true;
            taken[size_t(free)] = true;
            return uint8_t(free);
        };
        // A second pass over the formats: the first one must have marked the codes of the whole
        // book before any position is replaced.
        for (TXf &xf : m_xfs) {
            if (xf.Back)
                xf.Back = codeOf(xf.Format->BackRgb, xf.Back);
            if (xf.Pattern)
                xf.Pattern = codeOf(xf.Format->PatternRgb, xf.Pattern);
        }
    }

    uint16_t FontIndex(const TXlsCellFormat &f)
    {
        // An empty name or a size that is not positive falls back to the default font's, so such a
        // format can share the default font instead of adding an equal one.
        TFontKey key{f.FontName.isEmpty() ? m_defaultFont.Name : f.FontName,
                     f.FontSize > 0 ? int(std::lround(f.FontSize * 20)) : m_defaultFont.Height,
                     f.FontStyle, f.Underline, f.FontColor};
        // The default font is written first in the globals, so its number is 0.
        if (key == m_defaultFont)
            return 0;
        const auto it = m_fontIndex.constFind(key);
        if (it != m_fontIndex.cend())
            return *it;
        // Index 4 does not exist: the fonts after the four defaults count from 5.
        const uint16_t index = uint16_t(5 + m_fonts.size());
        // The position in this list is the number just computed less 5, so entries may only be
        // appended. The first own font is 5, the next 6.
        m_fonts.push_back(key);
        m_fontIndex.insert(key, index);
        return index;
    }

    uint16_t NumberFormatIndex(const QString &format)
    {
        // General, in any case and also when left empty, is the built-in format 0. Other texts are
        // compared exactly, so two spellings that differ in case get two numbers.
        if (format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            return 0;
        const auto it = m_formatIndex.constFind(format);
        if (it != m_formatIndex.cend())
            return *it;
        const uint16_t index = uint16_t(kFirstOwnFormat + m_numberFormats.size());
        m_numberFormats.push_back(format);
        m_formatIndex.insert(format, index);
        return index;
    }

    static TBytes FontRecord(const TFontKey &k)
    {
        TBytes b;
        // Style is a set of bits that are spread over several fields: bit 1 selects weight 700
        // instead of 400, bits 2 and 4 go into the flags, and bits 8 and 16 exclude each other,
        // with 8 winning when both are set. An underline code other than 0 and 2 is written as 1.
        b.U16(unsigned(k.Height))
            .U16((k.Style & 2 ? 0x02 : 0) | (k.Style & 4 ? 0x08 : 0))
            .U16(k.Color ? k.Color : kAutoFont)
            .U16(k.Style & 1 ? 700 : 400)
            .U16(k.Style & 8    ? 1
                 : k.Style & 16 ? 2
                                : 0)
            .U8(k.Underline == 2 ? 2
                : k.Underline    ? 1
                                 : 0)
            .U8(0)                                    // family
            .U8(TBytes::IsWide(k.Name) ? 0x80 : 0x01) // character set
            .U8(0)
            .Text(k.Name, true);
        return b;
    }

    // One cell format record before writing. Back and Pattern start as the format's own codes and
    // may be changed by BuildPalette, so CellXf must read them here and not from Format. A null
    // Format stands for the default cell format.
    struct TXf
    {
        uint16_t Font = 0;
        uint16_t NumFormat = 0;
        const TXlsCellFormat *Format = nullptr;
        uint8_t Back = 0;    // the fill's colour code, through the book's palette
        uint8_t Pattern = 0; // the pattern lines' colour code
    };

    static TBytes StyleXf()
    {
        TBytes b;
        // The same 20 bytes in the same order as in CellXf, so a change of the layout concerns
        // both.
        b.U16(0).U16(0).U16(0xFFF5).U8(0x20).U8(0).U8(0).U8(0xF4).U32(0).U32(0).U16(
            kAutoLine | (kAutoBack << 7));
        return b;
    }

    static TBytes CellXf(const TXf &xf)
    {
        TBytes b;
        if (!xf.Format) {
            // The 0x20 is the bottom alignment, code 2 shifted by 4, which is also what a format
            // without a vertical code gets below.
            b.U16(0).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0).U32(0).U32(0).U16(
                kAutoLine | (kAutoBack << 7));
            return b;
        }
        const TXlsCellFormat &f = *xf.Format;
        // The model keeps libxlsxwriter's vertical codes 8 top, 9 bottom, 10 centre, 11 justify,
        // 12 distributed; the book's are top 0, centre 1, bottom 2, justify 3, distributed 4.
        static const uint8_t vertical[] = {0, 2, 1, 3, 4};
        // Codes outside 8 to 12 mean that nothing was set and give bottom, the spreadsheet's
        // default.
        const uint8_t alcV = f.VAlign >= 8 && f.VAlign <= 12 ? vertical[f.VAlign - 8] : 2;
        // Upward angles are stored as they are and downward ones from 91 on: 45 stays 45 and -45
        // becomes 135. The value 255 is a code of its own and not an angle, so it is tested first.
        const uint8_t rotation = f.Rotation == 255 ? 255
                                 : f.Rotation < 0  ? uint8_t(90 - f.Rotation)
                                                   : uint8_t(f.Rotation);
        const auto line = [&](size_t side) { return uint32_t(f.Border[side] & 0x0F); };
        const auto lineColor = [&](size_t side) {
            // A side without a line gets colour 0, and a line without a colour gets the automatic
            // one.
            return f.Border[side] ? uint32_t(f.BorderColor[side] ? f.BorderColor[side] : kAutoLine)
                                  : 0u;
        };
        // Down from top-left 1, up from bottom-left 2; the model has up 1, down 2.
        const uint32_t diagonal = ((f.DiagType & 2) ? 1u : 0u) | ((f.DiagType & 1) ? 2u : 0u);
        // The model counts the sides top, bottom, left, right, while the record wants left and
        // right first. Each line style takes 4 bits and each colour 7. A left line of style 1 in
        // the automatic colour alone gives 0x00400001.
        const uint32_t border1 = line(2) | line(3) << 4 | line(0) << 8 | line(1) << 12 |
                                 lineColor(2) << 16 | lineColor(3) << 23 | diagonal << 30;
        const uint32_t diagColor = diagonal ? uint32_t(f.DiagColor ? f.DiagColor : kAutoLine) : 0u;
        // Without a fill the automatic pair stays. A fill goes into the foreground for a solid
        // pattern and into the background for the others.
        uint32_t pattern = f.Pattern, fore = kAutoLine, back = kAutoBack;
        if (xf.Back) {
            // A solid fill shows the pattern's colour, as in the .xlsx books.
            if (!pattern)
                pattern = 1;
            (pattern == 1 ? fore : back) = xf.Back;
        }
        // Only above pattern 1, because in a solid pattern the foreground already holds the fill
        // and would be lost.
        if (xf.Pattern && pattern > 1)
            fore = xf.Pattern;
        // Holds what did not fit before: the colours of top, bottom and diagonal, the diagonal's
        // style, and the pattern in the top 6 bits. The diagonal's style is dropped when no
        // direction is set.
        const uint32_t border2 = lineColor(0) | lineColor(1) << 7 | diagColor << 14 |
                                 uint32_t(diagonal ? f.DiagStyle & 0x0F : 0) << 21 | pattern << 26;
        // A solid fill with code 10 ends in 10 | 0x41 << 7 = 0x208A in the last field.
        b.U16(xf.Font)
            .U16(xf.NumFormat)
            .U16(f.Locked ? 0x0001 : 0x0000)
            .U8((f.HAlign & 7) | (f.Wrap ? 0x08 : 0) | alcV << 4)
            .U8(rotation)
            .U8((f.Indent & 0x0F) | (f.Shrink ? 0x10 : 0))
            .U8(0xFC)
            .U32(border1)
            .U32(border2)
            .U16(fore | back << 7);
        return b;
    }

    // ---- strings

    void CollectStrings(const TXlsModelSheet &sheet)
    {
        // Visits the text cells of the sheet, because StringOf later expects to find each of them.
        // FindRuns counts rows and columns from 1, the vectors from 0.
        for (size_t r = 0; r < sheet.Rows.size(); ++r)
            for (size_t c = 0; c < sheet.Rows[r].size(); ++c)
                if (const TXlsModelCell &cell = sheet.Rows[r][c];
                    cell.Kind == TXlsModelCell::cText) {
                    if (const auto *runs = sheet.FindRuns(int(r) + 1, int(c) + 1))
                        m_richOfCell.insert(&cell, RichStringIndex(cell, *runs));
                    else
                        StringIndex(cell.Text);
                }
    }

    uint32_t StringIndex(const QString &text)
    {
        // Counts the uses, not the different texts: the cells A, B, A give a total of 3 and two
        // entries. The string table states both numbers.
        ++m_stringTotal;
        const auto it = m_stringIndex.constFind(text);
        if (it != m_stringIndex.cend())
            return *it;
        // Plain and rich texts share this one list and its numbering, though each kind is looked
        // up in its own hash.
        const uint32_t index = uint32_t(m_strings.size());
        m_strings.push_back({text, {}});
        m_stringIndex.insert(text, index);
        return index;
    }

    // A text with characters in other font styles: from each run's first character on, the
    // font of that style, and after it the cell's own font again.
    uint32_t RichStringIndex(const TXlsModelCell &cell, const std::vector<TXlsTextRun> &runs)
    {
        // A copy, so that only the style changes from run to run while name, size and colour stay
        // those of the cell.
        TXlsCellFormat f = m_book.Format(cell.Format);
        const uint16_t plain = FontIndex(f);
        std::vector<std::pair<uint16_t, uint16_t>> fonts;
        for (const TXlsTextRun &run : runs) {
            f.FontStyle = run.FontStyle;
            // A run that starts where the previous one ended replaces the return to the cell's
            // font, so one position does not get two fonts.
            if (!fonts.empty() && fonts.back().first == run.Start)
                fonts.pop_back();
            fonts.emplace_back(uint16_t(run.Start), FontIndex(f));
            // In "ABCDE" a run from 1 with length 2 gives the entries (1, its font) and (3, cell
            // font). A run up to the end of the text needs no return.
            if (run.Start + run.Length < cell.Text.size())
                fonts.emplace_back(uint16_t(run.Start + run.Length), plain);
        }
        // The same text with other runs must be another entry, so the runs become part of the key,
        // two characters for each after a NUL.
        QString key = cell.Text + QChar(0);
        for (const auto &[at, font] : fonts)
            key += QChar(at) + QChar(font);
        ++m_stringTotal;
        const auto it = m_richIndex.constFind(key);
        if (it != m_richIndex.cend())
            return *it;
        const uint32_t index = uint32_t(m_strings.size());
        m_strings.push_back({cell.Text, std::move(fonts)});
        m_richIndex.insert(key, index);
        return index;
    }

    // The shared strings with their continuations: a text cut at a record's end goes on after
    // a flags byte of its own; the index record points at every bucket's first text.
    void WriteSst()
    {
        // At least 8 texts for each index entry, and more in large books so that at most 128
        // entries arise: 10000 texts give buckets of 79 and 127 entries.
        const uint32_t bucket = std::max<uint32_t>(8, uint32_t(m_strings.size() / 128 + 1));
        TBytes ext;
        ext.U16(bucket);
        TBytes rec;
        rec.U32(m_stringTotal).U32(uint32_t(m_strings.size()));
        bool first = true;
        // Writes the collected bytes as one record: the first as the string table, later ones as
        // continuations. The code below keeps rec within kMaxRecord, so Record does not make a cut
        // of its own in the wrong place.
        const auto flush = [&] {
            m_out.Record(first ? rSst : rContinue, rec);
            first = false;
            rec.Clear();
        };
        for (size_t i = 0; i < m_strings.size(); ++i) {
            const QString &s = m_strings[i].Text;
            const auto &runs = m_strings[i].Runs;
            const bool wide = TBytes::IsWide(s);
            const int charSize = wide ? 2 : 1;
            // Keeps the text's head, up to 5 bytes with the count of runs, in one record together
            // with at least its first character.
            if (rec.Size() + 5 + charSize > kMaxRecord)
                flush();
            // Must follow the possible flush above, as it notes where the text really starts. The
            // pending record will begin at the stream's present end, and 4 is its header. The
            // first text stands after the 8 bytes of the two counts, so its offset within the
            // record is 12.
            if (i % bucket == 0)
                ext.U32(uint32_t(m_out.Size() + 4 + rec.Size()))
                    .U16(uint16_t(4 + rec.Size()))
                    .U16(0);
            rec.U16(unsigned(s.size())).U8((wide ? 1 : 0) | (runs.empty() ? 0 : 0x08));
            if (!runs.empty())
                rec.U16(unsigned(runs.size()));
            qsizetype at = 0;
            for (;;) {
                // The division rounds down, so a two-byte character is never cut: 5 free bytes
                // take 2 wide characters and the last byte stays unused.
                const qsizetype room = (kMaxRecord - rec.Size()) / charSize;
                const qsizetype n = std::min(room, s.size() - at);
                for (QChar c : QStringView(s).mid(at, n))
                    wide ? rec.U16(c.unicode()) : rec.U8(c.unicode());
                at += n;
                // Tested after the copy, so an empty text writes its head and leaves at once.
                if (at >= s.size())
                    break;
                flush();
                // Repeats the width only; the mark for runs belongs to the head of the text.
                rec.U8(wide ? 1 : 0);
            }
            // The runs go on in the next record without a flags byte.
            for (const auto &[first, font] : runs) {
                // Each pair of position and font stays together in one record.
                if (rec.Size() + 4 > kMaxRecord)
                    flush();
                rec.U16(first).U16(font);
            }
        }
        // Writes the last part, and in a book without texts a table with two zero counts.
        flush();
        m_out.Record(rExtSst, ext);
    }

    // ---- globals

    void WriteGlobals(std::vector<qsizetype> &sheetOffsets)
    {
        // Fonts, number formats and cell formats are referred to by their place or number, so the
        // records must come out in the order in which the numbers were given.
        Bof(0x0005);
        m_out.Small(rCodePage, {char(0xB0), 0x04}); // UTF-16
        {
            TBytes w;
            w.U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258);
            m_out.Record(rWindow1, w);
        }
        m_out.Small(rDateMode, {0, 0});
        m_out.Small(rPrecision, {1, 0});
        // These are fonts 0 to 3. The next one written counts as 5, which is where FontIndex
        // starts.
        for (int i = 0; i < 4; ++i)
            m_out.Record(rFont, FontRecord(m_defaultFont));
        for (const TFontKey &font : m_fonts)
            m_out.Record(rFont, FontRecord(font));
        for (size_t i = 0; i < m_numberFormats.size(); ++i) {
            TBytes b;
            b.U16(unsigned(kFirstOwnFormat + i)).Text(m_numberFormats[i]);
            m_out.Record(rFormat, b);
        }
        // Records 0 to 14 are styles and 15 is the default cell format, so the first of m_xfs
        // lands on 16 as m_xfOf expects.
        for (int i = 0; i < kDefaultXf; ++i)
            m_out.Record(rXf, StyleXf());
        m_out.Record(rXf, CellXf({}));
        for (const TXf &xf : m_xfs)
            m_out.Record(rXf, CellXf(xf));
        m_out.Small(rStyle, {0x00, char(0x80), 0x00, char(0xFF)}); // Normal
        // A book with the default colours needs no palette record. When one is written, it holds
        // the 56 entries in full.
        if (m_paletteChanged) {
            TBytes b;
            b.U16(56);
            for (int32_t rgb : m_palette)
                b.U8(rgb >> 16 & 0xFF).U8(rgb >> 8 & 0xFF).U8(rgb & 0xFF).U8(0);
            m_out.Record(rPalette, b);
        }
        for (const auto &sheet : m_book.Sheets) {
            TBytes b;
            b.U32(0).U8(0).U8(0).Text(sheet->Name, true);
            // Taken before the record is written: 4 bytes of header further on lies the zero that
            // Write replaces with the sheet's offset.
            sheetOffsets.push_back(m_out.Size() + 4);
            m_out.Record(rBoundSheet, b);
        }
        m_out.Small(rCountry, {0x51, 0x00, 0x51, 0x00}); // Japan
        WritePrintAreas();
        WriteSst();
        m_out.Record(rEof, QByteArray());
    }

    void Bof(uint16_t kind)
    {
        TBytes b;
        b.U16(0x0600).U16(kind).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x00000006);
        m_out.Record(rBof, b);
    }

    // The rectangle counts from 1 and includes its ends. Zeros or reversed edges mean that the
    // sheet has no print area.
    static bool HasPrintArea(const TXlsModelSheet &s)
    {
        const TGridRect &a = s.PrintArea;
        return a.Left >= 1 && a.Top >= 1 && a.Right >= a.Left && a.Bottom >= a.Top;
    }

    // Print areas are built-in names of their sheets, through references of the book itself.
    void WritePrintAreas()
    {
        std::vector<int> sheets;
        for (size_t i = 0; i < m_book.Sheets.size(); ++i)
            if (HasPrintArea(*m_book.Sheets[i]))
                sheets.push_back(int(i));
        // Without a print area the reference records have no use and are left out too.
        if (sheets.empty())
            return;
        {
            TBytes b;
            b.U16(unsigned(m_book.Sheets.size())).U16(0x0401);
            m_out.Record(rSupBook, b);
        }
        TBytes ext;
        ext.U16(unsigned(sheets.size()));
        for (int i : sheets)
            ext.U16(0).U16(unsigned(i)).U16(unsigned(i));
        m_out.Record(rExternSheet, ext);
        // Two numbers are in play: x is the entry in the reference table just written, and
        // sheets[x] is the sheet. If only the first and third sheets have areas, the second name
        // has x = 1 and belongs to sheet 3, written as 2 + 1.
        for (size_t x = 0; x < sheets.size(); ++x) {
            const TGridRect &a = m_book.Sheets[size_t(sheets[x])]->PrintArea;
            TBytes b;
            // The 11 is the length of the reference at the end: 1 byte of token, 2 for the table
            // entry and 4 times 2 for the edges. The edges are cut to the sheet's size and then
            // count from 0.
            b.U16(0x0020)
                .U8(0)
                .U8(1)
                .U16(11)
                .U16(0)
                .U16(unsigned(sheets[x] + 1))
                .U32(0)
                .U8(0)
                .U8(0x06) // Print_Area
                .U8(0x3B)
                .U16(unsigned(x))
                .U16(unsigned(std::min(a.Top, kXlsMaxRows) - 1))
                .U16(unsigned(std::min(a.Bottom, kXlsMaxRows) - 1))
                .U16(unsigned(std::min(a.Left, kXlsMaxCols) - 1))
                .U16(unsigned(std::min(a.Right, kXlsMaxCols) - 1));
            m_out.Record(rName, b);
        }
    }

    // ---- sheets

    void WriteSheet(const TXlsModelSheet &s, int index)
    {
        Bof(0x0010);
        m_out.Small(rCalcMode, {1, 0});
        m_out.Small(rCalcCount, {100, 0});
        m_out.Small(rRefMode, {1, 0});
        m_out.Small(rIteration, {0, 0});
        {
            TBytes d;
            d.F64(0.001);
            m_out.Record(rDelta, d);
        }
        m_out.Small(rSaveRecalc, {1, 0});
        m_out.Small(rPrintHeaders, {0, 0});
        m_out.Small(rPrintGridlines, {0, 0});
        m_out.Small(rGridSet, {1, 0});
        m_out.Small(rGuts, {0, 0, 0, 0, 0, 0, 0, 0});
        m_out.Small(rDefaultRowHeight, {0, 0, char(kDefaultRowTwips), 0});
        // Fitting to pages needs both numbers; if one is negative, the sheet prints by its zoom.
        // WritePage gets the same decision, so the flag here and the page counts there agree.
        const bool fit = s.FitWide >= 0 && s.FitTall >= 0;
        {
            TBytes w;
            w.U16(0x04C1 | (fit ? 0x0100 : 0));
            m_out.Record(rWsBool, w);
        }
        WritePage(s, fit);
        if (s.Protected) {
            // Contents, drawing objects and scenarios, as the .xlsx books protect them.
            m_out.Small(rProtect, {1, 0});
            m_out.Small(rScenProtect, {1, 0});
            m_out.Small(rObjProtect, {1, 0});
            if (!s.Password.isEmpty()) {
                TBytes p;
                // The record holds a 16-bit hash computed by libxlsxwriter, not the password's
                // text. The temporary UTF-8 bytes live until the statement ends, long enough for
                // the call.
                p.U16(lxw_hash_password(s.Password.toUtf8().constData()));
                m_out.Record(rPassword, p);
            }
        }
        m_out.Small(rDefColWidth, {8, 0});
        WriteColumns(s);
        WriteCells(s);
        // The model names the first row and column that scroll, counted from 1: a FreezeRow of 3
        // freezes two rows, while 0 and 1 freeze none.
        const int frozenRows = std::max(0, s.FreezeRow - 1),
                  frozenCols = std::max(0, s.FreezeCol - 1);
        const bool frozen = frozenRows > 0 || frozenCols > 0;
        {
            uint16_t flags = 0x00B4 | (s.Gridlines ? 0x0002 : 0);
            // Only the first sheet gets these bits, so the book opens with one sheet selected and
            // not a group.
            if (index == 0)
                flags |= 0x0600; // selected and shown
            if (frozen)
                flags |= 0x0108; // frozen, not split
            TBytes w;
            w.U16(flags).U16(0).U16(0).U16(kAutoLine).U16(0).U16(0).U16(0).U32(0);
            m_out.Record(rWindow2, w);
        }
        // The pane the selection is in: bottom right 0, top right 1, bottom left 2, the only one 3.
        const uint8_t pane = !frozen ? 3 : frozenRows && frozenCols ? 0 : frozenRows ? 2 : 1;
        if (frozen) {
            TBytes p;
            // Columns come before rows in the first pair and after them in the second. The second
            // pair is the first visible row and column of the scrolling part, which counted from 0
            // equals the number frozen.
            p.U16(unsigned(frozenCols))
                .U16(unsigned(frozenRows))
                .U16(unsigned(frozenRows))
                .U16(unsigned(frozenCols))
                .U8(pane)
                .U8(0);
            m_out.Record(rPane, p);
        }
        // A selection that is unset or reaches beyond the sheet is left out.
        if (const TGridRect &a = s.Selection;
            a.Left >= 1 && a.Top >= 1 && a.Bottom <= kXlsMaxRows && a.Right <= kXlsMaxCols) {
            TBytes b;
            b.U8(pane)
                .U16(unsigned(a.Top - 1))
                .U16(unsigned(a.Left - 1))
                .U16(0)
                .U16(1)
                .U16(unsigned(a.Top - 1))
                .U16(unsigned(a.Bottom - 1))
                .U8(unsigned(a.Left - 1))
                .U8(unsigned(a.Right - 1));
            m_out.Record(rSelection, b);
        }
        // A full record takes 2 + 1026 * 8 = 8210 bytes and so stays below kMaxRecord; a list cut
        // into continuations would lack the count each record starts with. 2000 merges give
        // records of 1026 and 974.
        for (size_t at = 0; at < s.Merges.size(); at += 1026) {
            const size_t n = std::min<size_t>(1026, s.Merges.size() - at);
            TBytes m;
            m.U16(unsigned(n));
            for (size_t i = at; i < at + n; ++i) {
                const TGridRect &r = s.Merges[i];
                m.U16(unsigned(r.Top - 1))
                    .U16(unsigned(r.Bottom - 1))
                    .U16(unsigned(r.Left - 1))
                    .U16(unsigned(r.Right - 1));
            }
            m_out.Record(rMergedCells, m);
        }
        WriteValidations(s);
        m_out.Record(rEof, QByteArray());
    }

    // What typed values must keep: a decimal between two numbers or formulas, blank allowed,
    // the input message shown and a value outside refused with the error message.
    void WriteValidations(const TXlsModelSheet &s)
    {
        // Filtered first, because the list record before the rules states their number. The
        // pointers lead into the sheet's own list, which does not change here.
        std::vector<const std::pair<TGridRect, TXlsValidation> *> rules;
        for (const auto &rule : s.Validations)
            if (rule.first.Top >= 1 && rule.first.Left >= 1 && rule.first.Bottom <= kXlsMaxRows &&
                rule.first.Right <= kXlsMaxCols)
                rules.push_back(&rule);
        if (rules.empty())
            return;
        TBytes list;
        list.U16(0).U32(0).U32(0).U32(0xFFFFFFFF).U32(uint32_t(rules.size()));
        m_out.Record(rDval, list);
        // An empty text is one NUL character.
        const auto text = [](TBytes &b, const QString &t, int limit) {
            // Longer texts are cut to the limit of their field, 32 characters for titles and 255
            // for messages.
            b.Text(t.isEmpty() ? QStringView(u"\0", 1) : QStringView(t).left(limit));
        };
        const auto formula = [](TBytes &b, QString t) {
            if (t.startsWith(u'='))
                t.remove(0, 1);
            QByteArray tokens;
            // A limit that does not parse or cannot be encoded is written with length 0. The
            // tokens are cleared because a failed Encode may have left some behind.
            if (const auto f = TXlsFormula::Parse(t); !f || !f->Encode(tokens))
                tokens.clear();
            b.U16(unsigned(tokens.size())).U16(0).Bytes(tokens);
        };
        for (const auto *rule : rules) {
            const auto &[area, v] = *rule;
            // Decimal, stop, blank allowed, input and error messages shown, between.
            TBytes b;
            b.U32(2u | 1u << 8 | 1u << 18 | 1u << 19);
            text(b, v.InputTitle, 32);
            text(b, v.ErrorTitle, 32);
            text(b, v.InputMessage, 255);
            text(b, v.ErrorMessage, 255);
            formula(b, v.Minimum);
            formula(b, v.Maximum);
            b.U16(1)
                .U16(unsigned(area.Top - 1))
                .U16(unsigned(area.Bottom - 1))
                .U16(unsigned(area.Left - 1))
                .U16(unsigned(area.Right - 1));
            m_out.Record(rDv, b);
        }
    }

    void WritePage(const TXlsModelSheet &s, bool fit)
    {
        // A break before the first row or column is none.
        TBytes rows, cols;
        int rowCount = 0, colCount = 0;
        // The model names the first row of the new page and the record the same row counted from
        // 0: a break at row 11 is written as 10. The columns below work the same way.
        for (int r : s.RowBreaks)
            if (r > 1 && r <= kXlsMaxRows)
                rows.U16(unsigned(r - 1)).U16(0).U16(255), ++rowCount;
        for (int c : s.ColBreaks)
            if (c > 1 && c <= kXlsMaxCols)
                cols.U16(unsigned(c - 1)).U16(0).U16(65535), ++colCount;
        if (rowCount) {
            TBytes b;
            b.U16(unsigned(rowCount)).Bytes(rows.Data());
            m_out.Record(rHorizontalBreaks, b);
        }
        if (colCount) {
            TBytes b;
            b.U16(unsigned(colCount)).Bytes(cols.Data());
            m_out.Record(rVerticalBreaks, b);
        }
        // Both records are written even without text, then with no data at all.
        for (const auto &[type, parts] : {std::pair{rHeader, s.Header}, {rFooter, s.Footer}}) {
            const QString text = XlsHeaderFooterText(parts);
            TBytes b;
            if (!text.isEmpty())
                b.Text(text);
            m_out.Record(type, b);
        }
        m_out.Small(rHCenter, {0, 0});
        m_out.Small(rVCenter, {0, 0});
        // Unset margins are those of the .xlsx books.
        const auto inches = [&](size_t i, double fallback) {
            // The model keeps millimetres and the record inches: 25.4 gives 1.0. Zero is a real
            // margin; only negative values take the fallback.
            return s.Margins[i] >= 0 ? s.Margins[i] / kMmPerInch : fallback;
        };
        const std::pair<uint16_t, double> margins[] = {{rLeftMargin, inches(0, 0.7)},
                                                       {rRightMargin, inches(1, 0.7)},
                                                       {rTopMargin, inches(2, 0.75)},
                                                       {rBottomMargin, inches(3, 0.75)}};
        for (const auto &[type, value] : margins) {
            TBytes b;
            b.F64(value);
            m_out.Record(type, b);
        }
        // True when paper, zoom and orientation are all missing; the flag 0x0004 then marks these
        // fields of the record as not set.
        const bool unset = s.Paper <= 0 && (s.Zoom < 10 || s.Zoom > 400) && s.Orientation < 0;
        // Only orientation 0 leaves this bit clear, so an unset orientation prints like the other
        // one.
        uint16_t flags = s.Orientation == 0 ? 0 : 0x0002;
        if (s.PageOrder == 1)
            flags |= 0x0001;
        if (unset)
            flags |= 0x0004;
        const int zoom = s.PrintZoom(kDefaultRowPoints);
        TBytes b;
        // Each field needs some value even when unset, so defaults stand in: a zoom outside 10 to
        // 400 becomes 100, and without fitting the page counts are 1.
        b.U16(unsigned(s.Paper > 0 ? s.Paper : 9))
            .U16(unsigned(zoom >= 10 && zoom <= 400 ? zoom : 100))
            .U16(1)
            .U16(unsigned(fit ? s.FitWide : 1))
            .U16(unsigned(fit ? s.FitTall : 1))
            .U16(flags)
            .U16(600)
            .U16(600)
            .F64(inches(4, 0.3))
            .F64(inches(5, 0.3))
            .U16(1);
        m_out.Record(rSetup, b);
    }

    void WriteColumns(const TXlsModelSheet &s)
    {
        // Joins sized and hidden columns, so a column that is both gets one record, and puts them
        // in ascending order.
        std::set<int> cols;
        for (const auto &[col, width] : s.ColWidths)
            cols.insert(col);
        cols.insert(s.HiddenCols.begin(), s.HiddenCols.end());
        for (int col : cols) {
            if (col < 1 || col > kXlsMaxCols)
                continue;
            const auto width = s.ColWidths.find(col);
            TBytes b;
            // First and last column are the same, one record for each column. A hidden column
            // without a width gets 8.43, so it has a usual width when shown again.
            b.U16(unsigned(col - 1))
                .U16(unsigned(col - 1))
                .U16(ColumnWidthUnits(width != s.ColWidths.end() ? width->second : 8.43))
                .U16(kDefaultXf)
                .U16(s.HiddenCols.count(col) ? 1 : 0)
                .U16(0);
            m_out.Record(rColInfo, b);
        }
    }

    // Rows in blocks of 32, each block its row records and then its cells.
    void WriteCells(const TXlsModelSheet &s)
    {
        const int lastRow = int(s.Rows.size());
        // Rows and columns count from 1 here, so 0 in firstRow and lastCol means that nothing was
        // found yet.
        int firstRow = 0, firstCol = kXlsMaxCols, lastCol = 0;
        for (int r = 1; r <= lastRow; ++r) {
            const auto &cells = s.Rows[size_t(r - 1)];
            for (size_t c = 0; c < cells.size(); ++c)
                if (Written(cells[c])) {
                    firstRow = firstRow ? firstRow : r;
                    firstCol = std::min(firstCol, int(c) + 1);
                    lastCol = std::max(lastCol, int(c) + 1);
                }
        }
        for (const auto &[row, height] : s.RowHeights)
            firstRow = firstRow ? std::min(firstRow, row) : row;
        {
            TBytes d;
            // The record names the first row and column from 0 and the last ones exclusively:
            // cells in B3:D7 give 2, 7, 1, 4. Rows with a height but no cells leave all of it at
            // 0.
            const int usedLast = lastCol ? LastRowWithCells(s) : 0;
            d.U32(firstRow && usedLast ? uint32_t(firstRow - 1) : 0)
                .U32(uint32_t(usedLast))
                .U16(lastCol ? unsigned(firstCol - 1) : 0)
                .U16(unsigned(lastCol))
                .U16(0);
            m_out.Record(rDimensions, d);
        }
        // A row that only has a height or is hidden still needs its record, so the loop may go
        // beyond the rows with cells.
        int endRow = lastRow;
        if (!s.RowHeights.empty())
            endRow = std::max(endRow, s.RowHeights.rbegin()->first);
        if (!s.HiddenRows.empty())
            endRow = std::max(endRow, *s.HiddenRows.rbegin());
        endRow = std::min(endRow, kXlsMaxRows);
        // One object for the whole sheet, so a formula's value computed for one cell is at hand
        // when another refers to it.
        TXlsSheetValues values(s);
        // 70 rows give the blocks 1 to 32, 33 to 64 and 65 to 70.
        for (int block = 1; block <= endRow; block += 32) {
            const int blockEnd = std::min(endRow, block + 31);
            for (int r = block; r <= blockEnd; ++r)
                WriteRow(s, r);
            // Stops at lastRow, because s.Rows has no entry for rows that are merely sized or
            // hidden.
            for (int r = block; r <= std::min(blockEnd, lastRow); ++r) {
                const auto &cells = s.Rows[size_t(r - 1)];
                for (size_t c = 0; c < cells.size() && int(c) < kXlsMaxCols; ++c)
                    WriteCell(s, values, r, int(c) + 1, cells[c]);
            }
        }
    }

    // An empty cell with a format counts, as its borders or fill must show. The used range and the
    // row records both rest on this test.
    static bool Written(const TXlsModelCell &cell)
    {
        return cell.Kind != TXlsModelCell::cEmpty || cell.Format != 0;
    }

    static int LastRowWithCells(const TXlsModelSheet &s)
    {
        for (size_t r = s.Rows.size(); r > 0; --r)
            if (std::any_of(s.Rows[r - 1].begin(), s.Rows[r - 1].end(), Written))
                return int(r);
        return 0;
    }

    void WriteRow(const TXlsModelSheet &s, int r)
    {
        const std::vector<TXlsModelCell> *cells =
            r <= int(s.Rows.size()) ? &s.Rows[size_t(r - 1)] : nullptr;
        int first = -1, last = -1;
        if (cells)
            for (size_t c = 0; c < cells->size() && int(c) < kXlsMaxCols; ++c)
                if (Written((*cells)[c])) {
                    first = first < 0 ? int(c) : first;
                    last = int(c);
                }
        const auto height = s.RowHeights.find(r);
        const bool hidden = s.HiddenRows.count(r) > 0;
        // A row without cells, height or hiding has nothing to state and gets no record.
        if (first < 0 && height == s.RowHeights.end() && !hidden)
            return;
        uint16_t flags = 0x0100;
        if (height != s.RowHeights.end())
            flags |= 0x0040;
        if (hidden)
            flags |= 0x0020;
        TCellRecords c{m_out, {}};
        // Fields at 0 to 15 fill the record without gaps. The last column is exclusive: cells in B
        // to D give 1 and 4. A height of 15 points becomes 300 twips.
        c.Put(0, uint16_t(r - 1));
        c.Put(2, uint16_t(first < 0 ? 0 : first));
        c.Put(4, uint16_t(first < 0 ? 0 : last + 1));
        c.Put(6, uint16_t(height != s.RowHeights.end() ? std::lround(height->second * 20) : 0xFF));
        c.Put(8, uint32_t(0));
        c.Put(12, flags);
        c.Put(14, uint16_t(kDefaultXf));
        c.Emit(rRow, 16);
    }

    void WriteCell(const TXlsModelSheet &s, TXlsSheetValues &values, int row, int col,
                   const TXlsModelCell &cell)
    {
        const uint16_t xf = m_xfOf[size_t(cell.Format)];
        TCellRecords c{m_out, {}};
        c.Start(row - 1, col - 1, xf);
        // The simple kinds write their record and return; only formulas go on below the switch.
        switch (cell.Kind) {
        case TXlsModelCell::cEmpty:
            if (cell.Format != 0)
                c.Emit(rBlank, 6);
            return;
        case TXlsModelCell::cNumber:
            WriteNumber(c, cell.Number);
            return;
        case TXlsModelCell::cText:
            c.Put(6, StringOf(cell));
            c.Emit(rLabelSst, 10);
            return;
        case TXlsModelCell::cFormula:
            break;
        }
        TXlsSheetValues::TFormulaCell &f = values.Formula(row, col, cell);
        // The tree is needed no more once the cell is written; its value stays for others.
        const std::optional<TXlsFormula> formula = std::move(f.Formula);
        // Moving from an optional leaves it engaged with an emptied tree, so the reset is needed
        // to mark it as gone.
        f.Formula.reset();
        QByteArray tokens;
        // Covers a formula without a tree, one with parts that cannot be encoded, and one whose
        // tokens are too long.
        if (!formula || !formula->Encode(tokens) || tokens.size() > 1800) {
            // What the format cannot hold goes in as its value, and the export says where.
            m_valueCells.push_back({s.Name, XlsCellRef(col, row)});
            WriteValue(c, f.Value);
            return;
        }
        TBytes b;
        b.U16(unsigned(row - 1)).U16(unsigned(col - 1)).U16(xf);
        const TXlsValue &v = f.Value;
        switch (v.Kind) {
        case TXlsValue::vNumber:
        case TXlsValue::vBlank:
            b.F64(v.Number);
            break;
        case TXlsValue::vText:
            // The result field is always 8 bytes. For anything but a number the last two are
            // 0xFFFF, and the first tells the kind: 0 for a text that follows in its own record, 3
            // for an empty text with nothing following, 1 for a truth value and 2 for an error.
            b.U8(v.Text.isEmpty() ? 3 : 0).U8(0).U8(0).U8(0).U8(0).U8(0).U16(0xFFFF);
            break;
        case TXlsValue::vBool:
        case TXlsValue::vError:
            b.U8(v.Kind == TXlsValue::vBool ? 1 : 2)
                .U8(0)
                .U8(v.Kind == TXlsValue::vBool ? unsigned(v.Number != 0) : v.Error)
                .U8(0)
                .U8(0)
                .U8(0)
                .U16(0xFFFF);
            break;
        }
        b.U16(0).U32(0).U16(unsigned(tokens.size())).Bytes(tokens);
        m_out.Record(rFormula, b);
        // Must come directly after the formula's record, as it belongs to whichever formula stands
        // before it. The condition matches the 0 and 3 written above.
        if (v.Kind == TXlsValue::vText && !v.Text.isEmpty()) {
            TBytes str;
            str.Text(v.Text.left(kXlsMaxText));
            m_out.Record(rString, str);
        }
    }

    uint32_t StringOf(const TXlsModelCell &cell) const
    {
        if (!m_richOfCell.isEmpty())
            if (const auto it = m_richOfCell.constFind(&cell); it != m_richOfCell.cend())
                return *it;
        // Used without a test for a miss, which holds because CollectStrings has entered every
        // text cell of the book before the first sheet is written.
        return *m_stringIndex.constFind(cell.Text);
    }

    void WriteNumber(TCellRecords &c, double v)
    {
        uint32_t rk = 0;
        // The short form takes 10 bytes of data instead of 14, which counts in sheets with many
        // numbers.
        if (RkOf(v, rk)) {
            c.Put(6, rk);
            c.Emit(rRk, 10);
        } else {
            c.Put(6, v);
            c.Emit(rNumber, 14);
        }
    }

    // Writes a formula's value as if it had been typed. The caller must have called Start, since
    // each case builds on the six bytes in Buf.
    void WriteValue(TCellRecords &c, const TXlsValue &v)
    {
        switch (v.Kind) {
        case TXlsValue::vBlank:
            c.Emit(rBlank, 6);
            return;
        case TXlsValue::vNumber:
            WriteNumber(c, v.Number);
            return;
        case TXlsValue::vText: {
            // A text made by a formula was not among the strings gathered before.
            TBytes b;
            // Takes row, column and format from Buf and puts the text into the cell's own record,
            // because the string table is already written by now.
            b.Bytes(QByteArray(c.Buf, 6)).Text(v.Text.left(kXlsMaxText));
            m_out.Record(rLabel, b);
            return;
        }
        case TXlsValue::vBool:
        case TXlsValue::vError:
            // The first byte is the truth value or the error code, and the second says which of
            // the two it is.
            c.Put(6, uint8_t(v.Kind == TXlsValue::vBool ? v.Number != 0 : v.Error));
            c.Put(7, uint8_t(v.Kind == TXlsValue::vError));
            c.Emit(rBoolErr, 8);
            return;
        }
    }

    static constexpr uint16_t rLabel = 0x0204;

    const TXlsModelBook &m_book;
    QString m_fileName;
    std::vector<TXlsValueCell> &m_valueCells;
    TStream m_out;
    TFontKey m_defaultFont;
    std::vector<TFontKey> m_fonts;
    QHash<TFontKey, uint16_t> m_fontIndex;
    std::vector<QString> m_numberFormats;
    QHash<QString, uint16_t> m_formatIndex;
    std::vector<TXf> m_xfs;
    std::array<int32_t, 56> m_palette{}; // 0xRRGGBB of colour codes 8-63
    bool m_paletteChanged = false;
    std::vector<uint16_t> m_xfOf; // model format to cell format record
    struct TString
    {
        QString Text;
        std::vector<std::pair<uint16_t, uint16_t>> Runs; // first character, font
    };
    std::vector<TString> m_strings;
    QHash<QString, uint32_t> m_stringIndex;
    QHash<QString, uint32_t> m_richIndex; // by the text and its runs
    // Keyed by the cell's address in the model, so the rows must not be moved or resized between
    // collecting and writing.
    QHash<const TXlsModelCell *, uint32_t> m_richOfCell;
    uint32_t m_stringTotal = 0;
};

} // namespace

// Throws EXlsFileError when the book breaks a limit of the format. Cells written as values are
// appended to the list without clearing it, so a caller can gather them over several books.
QByteArray XlsBookStream(const TXlsModelBook &book, const QString &fileName,
                         std::vector<TXlsValueCell> &valueCells)
{
    return TBookWriter(book, fileName, valueCells).Write();
}

} // namespace zq
