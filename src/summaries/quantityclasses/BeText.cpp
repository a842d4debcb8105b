/*
 * Turns an attached sheet into line-based text and back. Writing puts the attributes first, then
 * the column and row lines, then a line per cell, all inside a numbered %sheet block. Reading cuts
 * the text into blocks and runs each through a fresh reader, which splits a line into key,
 * subscripts and value and applies it to the sheet. Attributes have to precede the data, since
 * opening the data section sizes the sheet from the counts read and lines beyond that size are
 * dropped. Both directions share the markers and border names, so a change to one side needs its
 * counterpart in the other.
 */
#include "summaries/quantityclasses/BeText.h"

#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/ZQTypes.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/DesignIO.h"
#include "sheetgrid/Sheet.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>

namespace zq {

namespace {

const QString kBlockOpen = QStringLiteral("%sheet");
const QString kBlockClose = QStringLiteral("/%sheet");
// The reader compares this marker and the three below with a key already mapped to half-width
// lower case, so they must be spelled that way themselves. The %sheet markers above are compared
// with the raw line instead.
const QString kAttrOpen = QStringLiteral("%sheetattr");
const QString kAttrClose = QStringLiteral("/%sheetattr");
const QString kDataOpen = QStringLiteral("%sheetdata");
const QString kDataClose = QStringLiteral("/%sheetdata");
const QString kCrLf = QStringLiteral("\r\n");
// The font name is not part of the text; StartData gives this one to the cells of a sheet being
// read.
const QString kSheetFont = QStringLiteral("ＭＳ Ｐゴシック");

// Border names in the order written, by side.
constexpr std::array<const char16_t *, 6> kBorderNames = {u"linetop",   u"lineleft", u"linebottom",
                                                          u"lineright", u"linedown", u"lineup"};

// The text's "style" (and "size") of a sheet line-style code 0-9.
struct TLineText
{
    int Style;
    int Size; // 0: none written
};
// Indexed by the sheet's line-style code; StyleCode is the inverse and must change with it. Code 7
// is written as style 1 with size 2, and StyleCode(1, 2) gives 5 + 2 = 7 again. Codes 2 and 3 swap
// their numbers in the text.
constexpr std::array<TLineText, 10> kLineTexts = {
    {{0, 0}, {8, 0}, {3, 0}, {2, 0}, {4, 0}, {5, 0}, {1, 1}, {1, 2}, {1, 3}, {9, 0}}};

// The two leading blanks are only layout, as SplitKeyLine trims the key.
QString Key(const char *name, int index)
{
    return QStringLiteral("  %1[%2]=").arg(QLatin1String(name)).arg(index);
}

QString Item(const QString &name, const QString &value)
{
    return name + u'=' + value;
}

// ---- writing

void WriteAttributes(TSheet &s, QStringList &lines)
{
    // An option is written as 1 or 0 in either case, so reading also turns off an option the sheet
    // had on before.
    const auto flag = [&s](TSheetOption bit) {
        return (s.Options & bit) ? QStringLiteral("1") : QStringLiteral("0");
    };
    // The four counts are written one higher than the sheet's own, and the reader takes the one
    // off again: 10 columns give colcnt=11, which StartData turns back into 10.
    lines << kAttrOpen << QStringLiteral("  sheetname=") + s.Name
          << QStringLiteral("  colcnt=%1").arg(s.GetColCount() + 1)
          << QStringLiteral("  rowcnt=%1").arg(s.GetRowCount() + 1)
          << QStringLiteral("  fixedcolcnt=%1").arg(s.GetFixedCols() + 1)
          << QStringLiteral("  fixedrowcnt=%1").arg(s.GetFixedRows() + 1)
          << QStringLiteral("  colinsert=") + flag(tsColsSelect)
          << QStringLiteral("  rowinsert=") + flag(tsRowsSelect)
          << QStringLiteral("  entercursor=%1").arg(s.CursorDir)
          << QStringLiteral("  papersize=") + (s.PaperSize == 8 ? u'8' : u'9')
          << QStringLiteral("  paperornt=") + (s.PaperOrient == 2 ? u'1' : u'0')
          << QStringLiteral("  paperzoom=%1").arg(s.Zoom) << kAttrClose;
}

// Writes a size for each column and row, but the flags only where they differ from the default,
// because the reader acts on a flag line only when its value is 0.
void WriteLines(TSheet &s, QStringList &lines)
{
    for (int c = 1; c <= s.GetColCount(); ++c) {
        const TListObj *rec = s.GetColRecord(c, 0);
        // A line without a record of its own is answered with the shared default record, whose
        // Size is not used here; such a line, like one with a negative size, gets the sheet's
        // default width.
        const bool real = rec != s.DefColRecord();
        lines << Key("colsize", c) +
                     FloatToPlainStr(real && rec->Size >= 0 ? rec->Size : s.DefColWidth);
        if ((s.Options & tsColsSelect) && !rec->Selectable)
            lines << Key("delcol", c) + u'0';
        if (!rec->Visible)
            lines << Key("coloutflag", c) + u'0';
    }
    for (int r = 1; r <= s.GetRowCount(); ++r) {
        const TListObj *rec = s.GetRowRecord(r, 0);
        const bool real = rec != s.DefRowRecord();
        lines << Key("rowsize", r) +
                     FloatToPlainStr(real && rec->Size >= 0 ? rec->Size : s.DefRowHeight);
        if ((s.Options & tsRowsSelect) && !rec->Selectable)
            lines << Key("delrow", r) + u'0';
        // Column -1 stands for a merge of whole rows. Only the top row of the merge writes it,
        // with the number of further rows: rows 3 to 5 give margerow[3]=2, and rows 4 and 5 write
        // nothing.
        TGridRect merge{-1, r, -1, r};
        s.GetMergeRect(-1, r, merge);
        if (merge.Top == r && merge.Bottom > r)
            lines << Key("margerow", r) + QString::number(merge.Bottom - r);
        if (!rec->Visible)
            lines << Key("rowoutflag", r) + u'0';
    }
}

// The code must not be negative, as it indexes the table; CellRecord skips negative styles before
// calling. A code above 9 is written like code 0.
QString BorderRecord(int code)
{
    const TLineText line = code > 9 ? kLineTexts[0] : kLineTexts[size_t(code)];
    TCSVList record;
    record << Item(QStringLiteral("style"), QString::number(line.Style));
    if (line.Size > 0)
        record << Item(QStringLiteral("size"), QString::number(line.Size));
    return record.GetCSVText();
}

// Builds the value of a cell line as a CSV list of name=value items. Font and borders are CSV
// records inside that list, so each must stay one field of the outer list: Items splits the whole
// record first and the inner one in a second pass. The odd spellings of some names are part of the
// format and are matched literally when reading.
QString CellRecord(TSheet &s, const TCellObj &cell, int c, int r, const TGridRect &merge)
{
    static const QString hAligns = QStringLiteral("lcr"), vAligns = QStringLiteral("tmd");
    TCSVList items;
    // In this format walign is the horizontal and halign the vertical alignment. The letter's
    // position in the string is the code, so c in "lcr" stands for 1; codes above 2 have no letter
    // and are left out.
    if (cell.HAlign <= 2)
        items << Item(QStringLiteral("walign"), hAligns.at(cell.HAlign));
    if (cell.VAlign <= 2)
        items << Item(QStringLiteral("halign"), vAligns.at(cell.VAlign));
    if (!cell.NumberFormat.trimmed().isEmpty())
        items << Item(QStringLiteral("format"), cell.NumberFormat);
    // Written as a signed number, so a stored 255 appears as -1; the reader's cast to uint8_t
    // turns -1 back into 255.
    items << Item(QStringLiteral("formatlocal"), QString::number(int8_t(cell.DecimalAlign)));
    // The value 0 goes with PrAll being set, and Cell reads it in the same sense; a cell without
    // these bits writes no item.
    if (cell.Protect & CellCode::PrAll)
        items << QStringLiteral("locked=0");
    // Only these two background colours have a number in the text. Any other colour writes no
    // item, and Cell then sets the background to -1.
    if (cell.BackColor == kAttachFixedRowColor)
        items << QStringLiteral("color=3");
    else if (cell.BackColor == kAttachGreenColor)
        items << QStringLiteral("color=5");
    if (cell.WrapWidth == 1)
        items << QStringLiteral("wraptext=t");
    else if (cell.WrapWidth == 2)
        items << QStringLiteral("wraptext=d");
    if (merge.Right != c)
        items << Item(QStringLiteral("margecol"), QString::number(merge.Right - c));
    if (merge.Bottom != r)
        items << Item(QStringLiteral("margerow"), QString::number(merge.Bottom - r));
    QString entry;
    s.GetEditText(c, r, entry, false);
    // One line per cell: breaks are kept as the free forms keep them.
    items << Item(cell.HasFormula(0) ? QStringLiteral("fomula") : QStringLiteral("caption"),
                  EscapeLineBreaks(entry));
    TCSVList font;
    // Size 9 can be left out because Cell sets 9 before it reads the font record.
    if (cell.FontSize > 0 && cell.FontSize != 9)
        font << Item(QStringLiteral("size"), QString::number(cell.FontSize));
    const std::pair<uint8_t, const char *> styles[] = {{CellCode::FsBold, "bold"},
                                                       {CellCode::FsItalic, "itaric"},
                                                       {CellCode::FsUnderline, "underline"},
                                                       {CellCode::FsStrikeOut, "strikeout"}};
    for (const auto &[bit, name] : styles)
        if (cell.FontStyle & bit)
            font << Item(QLatin1String(name), QStringLiteral("1"));
    if (!font.isEmpty())
        items << Item(QStringLiteral("font"), font.GetCSVText());
    for (int side = 0; side < 6; ++side) {
        const int style = cell.Borders[side].Style;
        // An outer side with style 0 is still written, since the reader leaves a side without an
        // item as it was. For the diagonals 0 is left out like a negative style.
        if (style < 0 || (side >= bsDiag1 && style == 0))
            continue;
        items << Item(QString::fromUtf16(kBorderNames[size_t(side)]), BorderRecord(style));
    }
    return items.GetCSVText();
}

void WriteCells(TSheet &s, QStringList &lines)
{
    for (int r = 1; r <= s.GetRowCount(); ++r)
        for (int c = 1; c <= s.GetColCount(); ++c) {
            TGridRect merge{c, r, c, r};
            s.GetMergeRect(c, r, merge);
            // Only the top left cell of a merge is written; its margecol and margerow items carry
            // the extent, so the covered cells have no line of their own.
            if (merge.Left != c || merge.Top != r)
                continue;
            lines << QStringLiteral("  cell[%1,%2]=").arg(c).arg(r) +
                         CellRecord(s, *s.GetCell(c, r, 2), c, r, merge);
        }
}

// ---- reading

struct TKeyLine
{
    QString Key;
    QString Value;
    int Index1 = -1;
    int Index2 = -1;
    int Subscripts = 0;
    bool BadSubscript = false;
};

// Splits at the first "=", so the value may contain further ones. Only the key is mapped and
// trimmed; the value is kept exactly, as captions need it. "cell[3,5]=a=b" gives the key "cell",
// the indexes 3 and 5 and the value "a=b".
TKeyLine SplitKeyLine(const QString &line)
{
    TKeyLine k;
    const qsizetype eq = line.indexOf(u'=');
    QString key = eq < 0 ? line : line.left(eq);
    if (eq >= 0)
        k.Value = line.mid(eq + 1);
    key = LCMapStr(key.trimmed(), kMapHalfWidth | kMapLowerCase);
    const qsizetype open = key.indexOf(u'[');
    if (open < 0) {
        k.Key = key;
        return k;
    }
    k.Key = key.left(open);
    QString subscript = key;
    // Dropping brackets and letters from the whole key leaves just the numbers and commas,
    // "cell[3,5]" becoming "3,5". This relies on the key being in lower case by now.
    subscript.removeIf(
        [](QChar ch) { return ch == u'[' || ch == u']' || (ch >= u'a' && ch <= u'z'); });
    TCSVList fields;
    fields.SetCSVText(subscript);
    // "1," names an empty second field, which is no number.
    if (subscript.trimmed().endsWith(u','))
        fields << QString();
    // Fields after the second are ignored, without marking the line as bad.
    k.Subscripts = int(std::min<qsizetype>(fields.size(), 2));
    for (int i = 0; i < k.Subscripts; ++i) {
        bool ok = false;
        const int v = fields.at(i).trimmed().toInt(&ok);
        if (!ok)
            k.BadSubscript = true;
        (i == 0 ? k.Index1 : k.Index2) = v;
    }
    return k;
}

// Name to value of "name=value" fields, names in lower case; a later field wins.
QHash<QString, QString> Items(const QString &record)
{
    TCSVList fields;
    fields.SetCSVText(record);
    QHash<QString, QString> out;
    for (const QString &f : fields) {
        const qsizetype eq = f.indexOf(u'=');
        const QString name = (eq < 0 ? f : f.left(eq)).trimmed().toLower();
        out.insert(name, eq < 0 ? QString() : f.mid(eq + 1));
    }
    return out;
}

// Cuts off decimals and limits the result to plus or minus 1e9, because converting a double
// outside the range of int is undefined. Text without a usable number gives 0.
int TolerantInt(const QString &value)
{
    const double v = TolerantNumber(value);
    return v > 1e9 ? 1000000000 : v < -1e9 ? -1000000000 : int(v);
}

// Applies the lines of one block to the sheet. It remembers which section is open and the sizes
// read so far, so a block needs a reader of its own and its lines in their written order.
class TBlockReader
{
public:
    TBlockReader(TSheet &sheet, QStringList *skipped)
        : m_sheet(sheet)
        , m_skipped(skipped)
    {
    }

    void Read(const QStringList &lines)
    {
        for (const QString &line : lines) {
            const TKeyLine k = SplitKeyLine(line);
            // A subscript that is no number drops the line and reports it to the caller; lines
            // outside the sheet are dropped in Apply without a report.
            if (k.BadSubscript) {
                if (m_skipped)
                    *m_skipped << line;
                continue;
            }
            Apply(k);
        }
    }

private:
    void Apply(const TKeyLine &k)
    {
        // Checked against the size the sheet has at this moment, which is the block's own size
        // once StartData has run. With 10 columns, cell[12,3] is ignored and the sheet does not
        // grow. Lines with one subscript are checked later, in Line or Data.
        if (k.Subscripts >= 2 &&
            (k.Index1 > m_sheet.GetColCount() || k.Index2 > m_sheet.GetRowCount()))
            return;
        if (k.Key == kAttrOpen) {
            ++m_attrDepth;
            return;
        }
        if (k.Key == kAttrClose) {
            --m_attrDepth;
            return;
        }
        // As long as the attribute section is open, its lines end here, even a data marker, which
        // Attribute ignores. The data can therefore only start after the closing marker.
        if (m_attrDepth == 1) {
            Attribute(k);
            return;
        }
        if (k.Key == kDataOpen) {
            // Only the outermost opening marker prepares the sheet; a nested one just raises the
            // depth, and lines at a depth other than 1 are not applied.
            if (++m_dataDepth == 1)
                StartData();
            return;
        }
        if (k.Key == kDataClose) {
            --m_dataDepth;
            return;
        }
        // A line without subscripts has Index1 -1 and stops here, as do 0 and negative numbers, so
        // Line and Cell get a first index of at least 1.
        if (m_dataDepth == 1 && k.Index1 > 0)
            Data(k);
    }

    // Returns the count as written, one more than the real number of lines, and throws before the
    // sheet is resized when it is out of range. The message names the limits in the same terms, 2
    // to kAttachMaxLines + 1.
    int Count(const TKeyLine &k)
    {
        const int total = TolerantInt(k.Value);
        if (total - 1 < 1 || total - 1 > kAttachMaxLines)
            throw EZQError(
                QStringLiteral("別紙の「%1」の値「%2」は扱えません。%3 から %4 までです。")
                    .arg(k.Key, k.Value.trimmed())
                    .arg(2)
                    .arg(kAttachMaxLines + 1));
        return total;
    }

    void Attribute(const TKeyLine &k)
    {
        TSheet &s = m_sheet;
        const QString &v = k.Value;
        if (k.Key == u"sheetname") {
            s.Name = v;
        } else if (k.Key == u"colcnt") {
            m_colTotal = Count(k);
        } else if (k.Key == u"rowcnt") {
            m_rowTotal = Count(k);
        } else if (k.Key == u"fixedcolcnt") {
            // Kept until the counts are known, so that the sheet's first size does not cut it.
            m_fixedCols = std::max(TolerantInt(v) - 1, 0);
            s.SetFixedCols(*m_fixedCols);
        } else if (k.Key == u"fixedrowcnt") {
            m_fixedRows = std::max(TolerantInt(v) - 1, 0);
            s.SetFixedRows(*m_fixedRows);
        } else if (k.Key == u"colinsert") {
            // Anything but exactly "0" turns the option on, an empty value included.
            SetOption(tsColsSelect, v != u"0");
        } else if (k.Key == u"rowinsert") {
            SetOption(tsRowsSelect, v != u"0");
        } else if (k.Key == u"entercursor") {
            s.CursorDir = uint8_t(TolerantInt(v));
        } else if (k.Key == u"papersize") {
            s.PaperSize = v == u"8" ? 8 : 9;
        } else if (k.Key == u"paperzoom") {
            const int zoom = TolerantInt(v);
            // A zoom outside 10 to 400 becomes 100 and is not cut to the nearest limit; unreadable
            // text counts as 0 and so gives 100 too.
            s.Zoom = int16_t(zoom < 10 || zoom > 400 ? 100 : zoom);
        } else if (k.Key == u"paperornt") {
            // Only 0 and 2 are set here; a value other than empty, 0 or 1 leaves the orientation
            // as it was.
            if (v.trimmed().isEmpty() || v == u"0")
                s.PaperOrient = 0;
            else if (v == u"1")
                s.PaperOrient = 2;
        }
    }

    void SetOption(TSheetOption bit, bool on)
    {
        m_sheet.Options = on ? (m_sheet.Options | bit) : (m_sheet.Options & ~bit);
    }

    // Sizes the sheet from the attributes and gives its cells their starting format, which the
    // cell lines then override. It has to run before the first data line, because those are
    // checked against the new size.
    void StartData()
    {
        TSheet &s = m_sheet;
        s.SetRowCount(m_rowTotal - 1);
        s.SetColCount(m_colTotal - 1);
        // The fixed counts are set a second time because the first time the sheet still had its
        // old size.
        if (m_fixedCols)
            s.SetFixedCols(*m_fixedCols);
        if (m_fixedRows)
            s.SetFixedRows(*m_fixedRows);
        // At least one row is treated as heading and centred vertically, even with no fixed rows,
        // but never more than the sheet has. The borders below are cleared for real fixed rows
        // only: with none fixed, row 1 is centred and keeps its borders.
        const int headRows = std::min(std::max(s.GetFixedRows(), 1), s.GetRowCount());
        for (int r = 1; r <= s.GetRowCount(); ++r)
            for (int c = 1; c <= s.GetColCount(); ++c) {
                TCellObj *cell = s.CellForWrite(c, r);
                cell->FontName = kSheetFont;
                if (r <= headRows)
                    cell->VAlign = CellCode::VaCenter;
                if (r <= s.GetFixedRows())
                    for (TBorderRec &b : cell->Borders)
                        b.Style = 0;
                cell->Modified = 1;
            }
    }

    // A column (Col) or row record inside the sheet; nil outside, which is never grown.
    TListObj *Line(bool col, int n)
    {
        if (n > (col ? m_sheet.GetColCount() : m_sheet.GetRowCount()))
            return nullptr;
        TListObj *rec = col ? m_sheet.GetColRecord(n, 1) : m_sheet.GetRowRecord(n, 1);
        rec->Modified = 1;
        return rec;
    }

    void Data(const TKeyLine &k)
    {
        // The flag keys act only on the value 0; with another value the line changes nothing.
        const bool zero = k.Value.trimmed() == u"0";
        // Looks up the column or row and runs the change on it; a line number beyond the sheet is
        // passed over silently.
        const auto set = [&](bool col, auto fn) {
            if (TListObj *rec = Line(col, k.Index1))
                fn(*rec);
        };
        if (k.Key == u"cell") {
            if (k.Index2 >= 1)
                Cell(k.Index1, k.Index2, k.Value);
        } else if (k.Key == u"colsize") {
            set(true, [&](TListObj &r) { r.Size = TolerantNumber(k.Value); });
        } else if (k.Key == u"rowsize") {
            set(false, [&](TListObj &r) { r.Size = TolerantNumber(k.Value); });
        } else if (k.Key == u"delcol" && zero) {
            set(true, [](TListObj &r) { r.Selectable = 0; });
        } else if (k.Key == u"delrow" && zero) {
            set(false, [](TListObj &r) { r.Selectable = 0; });
        } else if (k.Key == u"sizingcol" && zero) {
            set(true, [](TListObj &r) { r.Flag = 0; });
        } else if (k.Key == u"sizingrow" && zero) {
            set(false, [](TListObj &r) { r.Flag = 0; });
        } else if (k.Key == u"coloutflag" && zero) {
            set(true, [](TListObj &r) { r.Visible = 0; });
        } else if (k.Key == u"rowoutflag" && zero) {
            set(false, [](TListObj &r) { r.Visible = 0; });
        } else if (k.Key == u"margerow") {
            // The value counts the rows added below the first, as WriteLines writes it:
            // margerow[3]=2 merges rows 3 to 5 over the whole width.
            const int extent = TolerantInt(k.Value);
            if (extent > 0 && k.Index1 <= m_sheet.GetRowCount())
                m_sheet.MergeCells(-1, k.Index1, extent, 0);
        }
    }

    // Applies one cell record. Most items that are missing leave the cell as StartData prepared
    // it, while a missing colour resets the background and a missing font record gives size 9.
    void Cell(int c, int r, const QString &value)
    {
        TSheet &s = m_sheet;
        TCellObj *cell = s.CellForWrite(c, r);
        if (!cell)
            return;
        cell->Modified = 1;
        const QHash<QString, QString> items = Items(value);
        const auto item = [&items](const char *name) -> std::optional<QString> {
            const auto it = items.find(QLatin1String(name));
            if (it == items.end())
                return std::nullopt;
            return *it;
        };
        const auto trimmed = [&](const char *name) {
            return item(name).value_or(QString()).trimmed();
        };
        // The test for the item itself is needed: a missing one is trimmed to an empty string,
        // which indexOf finds at position 0, and the cell would be set to left alignment. The same
        // holds for halign below.
        if (const qsizetype a = QStringLiteral("lcr").indexOf(trimmed("walign"));
            item("walign") && a >= 0)
            cell->HAlign = uint8_t(a);
        if (const qsizetype a = QStringLiteral("tmd").indexOf(trimmed("halign"));
            item("halign") && a >= 0)
            cell->VAlign = uint8_t(a);
        if (item("format"))
            cell->NumberFormat = trimmed("format");
        if (const auto f = item("formatlocal"))
            cell->DecimalAlign = uint8_t(TolerantInt(*f));
        if (item("locked") && trimmed("locked") == u"0")
            cell->Protect |= CellCode::PrAll;
        // A colour number other than 3 and 5 leaves the background unchanged; only a missing item
        // resets it.
        if (!item("color"))
            cell->BackColor = -1;
        else if (trimmed("color") == u"3")
            cell->BackColor = kAttachFixedRowColor;
        else if (trimmed("color") == u"5")
            cell->BackColor = kAttachGreenColor;
        if (item("wraptext")) {
            const QString w = trimmed("wraptext");
            cell->WrapWidth = w == u"t" ? 1 : w == u"d" ? 2 : 0;
        }
        // These are the columns and rows added to the cell's own: margecol=2 in column 3 covers
        // columns 3 to 5. Missing or negative values count as 0, and with both 0 nothing is
        // merged.
        const int w = std::max(TolerantInt(item("margecol").value_or(QString())), 0);
        const int h = std::max(TolerantInt(item("margerow").value_or(QString())), 0);
        if (w > 0 || h > 0) {
            s.MergeCells(c, r, h, w);
            // Comes after walign on purpose of order: a merged cell ends up centred across
            // whatever alignment its record names.
            cell->HAlign = CellCode::HaCenterAcross;
        }
        std::optional<QString> entry = item("caption");
        // A formula wins when a record has both items. With neither, the cell's entry is not
        // touched.
        if (const auto f = item("fomula"))
            entry = f;
        cell->FontSize = 9;
        if (const auto font = item("font"))
            Font(*cell, font->trimmed());
        Borders(*cell, r, items);
        if (entry)
            s.SetEntryText(c, r, UnescapeLineBreaks(*entry), false);
    }

    static void Font(TCellObj &cell, const QString &record)
    {
        const QHash<QString, QString> font = Items(record);
        if (font.contains(QStringLiteral("size")))
            cell.FontSize = TolerantInt(font.value(QStringLiteral("size")));
        // A font record without a colour resets the colour to -1; without any font record this
        // method is not called and the colour stays.
        cell.FontColor = font.contains(QStringLiteral("color"))
                             ? TolerantInt(font.value(QStringLiteral("color")))
                             : -1;
        const std::pair<uint8_t, const char *> styles[] = {{CellCode::FsBold, "bold"},
                                                           {CellCode::FsItalic, "itaric"},
                                                           {CellCode::FsUnderline, "underline"},
                                                           {CellCode::FsStrikeOut, "strikeout"}};
        // Style bits are only added, never cleared, so a style the cell already has survives a
        // record that does not name it.
        for (const auto &[bit, name] : styles)
            if (font.value(QLatin1String(name)).trimmed() == u"1")
                cell.FontStyle |= bit;
    }

    void Borders(TCellObj &cell, int row, const QHash<QString, QString> &items) const
    {
        // The side number indexes both the names and the cell's borders, so kBorderNames has to
        // keep the order of Borders. A side without an item, or without a style in it, keeps its
        // present border.
        for (int side = 0; side < 6; ++side) {
            const auto it = items.find(QString::fromUtf16(kBorderNames[size_t(side)]));
            if (it == items.end())
                continue;
            const QHash<QString, QString> line = Items(*it);
            if (!line.contains(QStringLiteral("style")))
                continue;
            cell.Borders[side].Style =
                StyleCode(TolerantInt(line.value(QStringLiteral("style"))),
                          TolerantInt(line.value(QStringLiteral("size"))), row);
        }
    }

    // Turns the text's style and size back into the sheet's code. Style 1 needs a size from 1 to
    // 3, giving 6 to 8; a missing size reads as 0 and gives -1, which CellRecord does not write.
    int StyleCode(int style, int size, int row) const
    {
        switch (style) {
        case 0:
            return 0;
        case 1:
            return size >= 1 && size <= 3 ? 5 + size : -1;
        case 2:
            return 3;
        case 3:
            return 2;
        case 4:
            return 4;
        case 5:
            return 5;
        case 8:
            return 1;
        case 9:
            return 9;
        default:
            // An unknown style becomes 0 in the fixed rows and the row right after them, and -1
            // further down. With 2 fixed rows this means 0 for rows 1 to 3.
            return row <= m_sheet.GetFixedRows() + 1 ? 0 : -1;
        }
    }

    TSheet &m_sheet;
    QStringList *m_skipped;
    int m_attrDepth = 0;
    int m_dataDepth = 0;
    // Both totals are held as the text gives them, one above the real count; the starting value 1
    // thus stands for no lines.
    int m_colTotal = 1;
    int m_rowTotal = 1;
    std::optional<int> m_fixedCols;
    std::optional<int> m_fixedRows;
};

} // namespace

// Keeps only ASCII digits, signs and points and converts what is left, so "1,234 mm" gives 1234.
// Full-width digits are dropped, and so is an exponent's letter: "1e5" reads as 15. A remainder
// that is no number, such as "1-2" or nothing, gives 0.
double TolerantNumber(const QString &value)
{
    QString digits;
    for (const QChar ch : value)
        if (ch.isDigit() && ch.unicode() < 0x80)
            digits += ch;
        else if (ch == u'+' || ch == u'-' || ch == u'.')
            digits += ch;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0;
}

void WriteAttachSheetText(TSheet &sheet, QStringList &lines)
{
    WriteAttributes(sheet, lines);
    lines << kDataOpen;
    WriteLines(sheet, lines);
    WriteCells(sheet, lines);
    lines << kDataClose;
}

void ReadAttachSheetText(TSheet &sheet, const QStringList &lines, QStringList *skipped)
{
    TBlockReader(sheet, skipped).Read(lines);
}

// Collects the blocks numbered 0, 1, 2 and so on, each searched for after the end of the one
// before. The first missing number ends the search: with blocks 0 and 2 only block 0 is returned.
// An empty block ends it too.
std::vector<QStringList> AttachSheetBlocks(const QString &text)
{
    const QStringList lines = NormalizeToLF(text).split(u'\n');
    std::vector<QStringList> blocks;
    qsizetype at = 0;
    for (int i = 0;; ++i) {
        const QString number = QString::number(i);
        qsizetype open = -1;
        for (qsizetype n = at; n < lines.size() && open < 0; ++n) {
            const qsizetype eq = lines[n].indexOf(u'=');
            if (eq >= 0 && lines[n].left(eq) == kBlockOpen &&
                lines[n].mid(eq + 1).trimmed() == number)
                open = n;
        }
        if (open < 0)
            return blocks;
        QStringList block;
        qsizetype n = open + 1;
        // A block without its closing marker runs to the end of the text; the start for the next
        // search then lies past the last line, so the loop ends there.
        for (; n < lines.size() && lines[n].trimmed() != kBlockClose; ++n)
            block << lines[n];
        // The text's own last line break leaves an empty line behind it.
        if (n == lines.size() && !block.isEmpty() && block.last().isEmpty())
            block.removeLast();
        if (block.isEmpty())
            return blocks;
        blocks.push_back(block);
        at = n + 1;
    }
}

// Applies the blocks to the same sheet in turn, so a later block resizes and overwrites what an
// earlier one left. Returns the lines dropped for a bad subscript.
QStringList LoadAttachSheetText(TSheet &sheet, const QString &text)
{
    QStringList skipped;
    for (const QStringList &block : AttachSheetBlocks(text))
        ReadAttachSheetText(sheet, block, &skipped);
    // Recalculated once at the end, because a formula may refer to cells whose lines come after
    // its own.
    sheet.RecalcAll();
    return skipped;
}

// Writes the sheet as the single block 0, the number AttachSheetBlocks looks for first.
QString AttachSheetContent(TSheet &sheet)
{
    QStringList lines{QStringLiteral("%sheet=0")};
    WriteAttachSheetText(sheet, lines);
    lines << kBlockClose;
    return lines.join(kCrLf) + kCrLf;
}

// Sets the options for a sheet to start with; text loaded afterwards can still change the column
// and row selection through colinsert and rowinsert.
void StartAttachSheet(TSheet &sheet)
{
    sheet.Options &= ~(tsMultiSelect | tsAutoRowsInsert);
    sheet.Options |= tsColsVisible | tsColsSizing | tsRowsSizing | tsColsSelect | tsRowsSelect;
}

// Changes the sheet for three particular kinds and leaves any other kind alone. It works on the
// cells and columns present, so the sheet has to be filled first.
void AdjustKindLayout(TSheet &sheet, const QString &kind)
{
    if (kind == u"010-00030") {
        QString text;
        sheet.GetEditText(10, 5, text, false);
        // Removes the points from the entry in column 10, row 5, turning "1.5" into "15"; an entry
        // without a point is not written again.
        if (sheet.GetColCount() >= 10 && sheet.GetRowCount() >= 5 && text.contains(u'.'))
            sheet.SetEntryText(10, 5, text.remove(u'.'), false);
    } else if (kind == u"010-10040") {
        // Clears the formulas in columns 14 to 16 from row 7 down, as far as the sheet reaches;
        // entries that are not formulas stay.
        for (int c = 14; c <= std::min(16, sheet.GetColCount()); ++c)
            for (int r = 7; r <= sheet.GetRowCount(); ++r)
                if (TCellObj *cell = sheet.StoredCell(c, r); cell && cell->HasFormula(0))
                    sheet.SetEntryText(c, r, QString(), false);
    } else if (kind == u"010-20010") {
        for (int c = 22; c <= sheet.GetColCount(); ++c) {
            TListObj *rec = sheet.GetColRecord(c, 1);
            rec->Size = 4;
            rec->Modified = 1;
        }
    }
}

} // namespace zq
