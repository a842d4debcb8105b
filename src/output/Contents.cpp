/*
 * Turns the chosen sheets into numbered contents entries, keeps them as an XML block and prints
 * them as a two-column sheet. BuildEntries walks the sheets twice: the first walk finds how wide
 * the numbers get on each level, the second takes the numbers again and gives each entry its page.
 * TSectionCounter supplies the counters and SectionNumberText turns them into text. The XML
 * functions store, read back and shift the list between building and printing. WriteContents sets
 * up the sheet, then passes the entries one at a time to TContentsWriter, which tracks the row and
 * the lines left.
 */
#include "output/Contents.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace zq {

namespace {

constexpr int kLevels = 5;

const QString kBlock = QStringLiteral("%blmtmeisai");
const QString kEntry = QStringLiteral("%mtdata");

int Option(const TZQRegistry &o, const std::array<int, kLevels> &values, int level)
{
    (void)o;
    return level >= 1 && level <= kLevels ? values[size_t(level - 1)] : 0;
}

std::array<int, kLevels> ModifyOptions(const TZQRegistry &o)
{
    return {o.MTC_DanrakuModify1, o.MTC_DanrakuModify2, o.MTC_DanrakuModify3, o.MTC_DanrakuModify4,
            o.MTC_DanrakuModify5};
}

std::array<int, kLevels> StartOptions(const TZQRegistry &o)
{
    return {o.MTC_DanrakuSttNo1, o.MTC_DanrakuSttNo2, o.MTC_DanrakuSttNo3, o.MTC_DanrakuSttNo4,
            o.MTC_DanrakuSttNo5};
}

std::array<int, kLevels> IndentOptions(const TZQRegistry &o)
{
    return {o.MTC_MokujiLvl_M1, o.MTC_MokujiLvl_M2, o.MTC_MokujiLvl_M3, o.MTC_MokujiLvl_M4,
            o.MTC_MokujiLvl_M5};
}

// One less than the number of decimal digits: 9 gives 0, 10 gives 1, 250 gives 2. Zero must be
// kept out by the caller, since its logarithm is minus infinity and has no int value.
int FloorLog10(int value)
{
    return int(std::floor(std::log10(double(std::abs(value)))));
}

int Field(const std::vector<int> &list, int level)
{
    return level >= 1 && size_t(level) <= list.size() ? list[size_t(level - 1)] : 0;
}

} // namespace

// ---- numbering

QString PickListItem(int kind, int value)
{
    // Each numeral is a single UTF-16 unit, which lets value - 1 serve as the index; the first
    // list belongs to kind 2, so kind 4 with value 3 picks ⅲ.
    static const std::array<const char16_t *, 6> lists = {
        u"①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳",
        u"ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ",
        u"ⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹ",
        u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ",
        u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワ"
        u"ヲン",
        u"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒ"
        u"モセス",
    };
    if (kind < 2 || kind > 7)
        return {};
    const QString list = QString::fromUtf16(lists[size_t(kind - 2)]);
    if (value < 1 || value > list.size())
        return {};
    return list.mid(value - 1, 1);
}

QString PadNumber(const TZQRegistry &options, const QString &text, int value, int digits)
{
    // The number of digits missing. With a largest number of 12 the digits argument is 1, so 7
    // lacks 1 - 0 = 1 digit and 12 lacks none. Zero goes round the logarithm and is treated as a
    // one-digit number.
    const int b = value == 0 ? digits : digits - FloorLog10(value);
    if (b <= 0)
        return text;
    // A missing full-width digit is as wide as two half-width blanks. They go on one side together
    // or one on each side, so the total width is the same for each alignment.
    switch (options.MTC_DanrakuNoAlignH) {
    case 1:
        return text + Spaces(2 * b);
    case 3:
        return Spaces(2 * b) + text;
    default:
        return Spaces(b) + text + Spaces(b);
    }
}

QString FormatNumber(const TZQRegistry &options, int value, int digits)
{
    const int kind = options.MTC_DanrakuNoKind;
    if (kind == 1)
        return PadNumber(options, LCMapStr(QString::number(value), kMapFullWidth | kMapUpperCase),
                         value, digits);
    return PickListItem(kind, value);
}

QString SectionNumberText(const TZQRegistry &options, int level, const std::vector<int> &counters,
                          const std::vector<int> &digits)
{
    if (options.MTC_DanrakuNoKind == 8 || counters.empty())
        return {};
    const std::array<int, kLevels> starts = StartOptions(options);
    // A counter still at 0 means the level has not been numbered and gives no text. A start option
    // below 2 leaves the count alone; a start of 5 turns counts 1 and 2 into 5 and 6.
    const auto numeral = [&](int i) -> QString {
        const int b = Field(counters, i);
        if (b <= 0)
            return {};
        const int start = Option(options, starts, i);
        return FormatNumber(options, start < 2 ? b : b + start - 1, Field(digits, i));
    };
    const QString own = numeral(level);
    static const std::array<const char16_t *, 3> units = {u"章　", u"節　", u"項　"};
    switch (Option(options, ModifyOptions(options), level)) {
    case 1:
        return own.isEmpty() ? QString() : QString(own + QStringLiteral("　"));
    // The levels counted so far are joined and those at zero left out: counters 2, 0, 3 read ２．３．
    // with no gap for the middle level.
    case 2: {
        QString text;
        for (int i = 1; i <= int(counters.size()); ++i)
            if (counters[size_t(i - 1)] > 0)
                text += numeral(i) + QStringLiteral("．");
        return text;
    }
    case 3: {
        QStringList parts;
        for (int i = 1; i <= int(counters.size()); ++i)
            if (counters[size_t(i - 1)] > 0)
                parts << numeral(i);
        const QString text = parts.join(QStringLiteral("－"));
        return text.isEmpty() ? text : QString(text + QStringLiteral("　"));
    }
    case 4:
    case 5: {
        if (own.isEmpty())
            return {};
        // The units table ends at level 3, so deeper levels return the bare numeral before it
        // would be indexed.
        if (level > 3)
            return own;
        const QString unit = QString::fromUtf16(units[size_t(level - 1)]);
        const QString text = own + unit;
        return Option(options, ModifyOptions(options), level) == 5 ? QStringLiteral("第") + text
                                                                   : text;
    }
    default:
        return {};
    }
}

int TocLevelOf(const TZQRegistry &options, int treeLevel)
{
    const std::array<int, kLevels> levels = {options.MTC_Kosyu1, options.MTC_Kosyu2,
                                             options.MTC_Kosyu3, options.MTC_Kosyu4,
                                             options.MTC_Kosyu5};
    for (int i = 1; i <= kLevels; ++i)
        if (levels[size_t(i - 1)] == treeLevel)
            return i <= options.MTC_OutLine ? i : -1;
    return -1;
}

bool LevelHasCover(const TZQRegistry &options, int treeLevel)
{
    switch (treeLevel) {
    case 0:
        return options.MTC_PrintHCvr_LvlI;
    case 1:
        return options.MTC_PrintHCvr_LvlJ;
    case 2:
        return options.MTC_PrintHCvr_LvlK;
    case 3:
        return options.MTC_PrintHCvr_LvlL;
    case 4:
        return options.MTC_PrintHCvr_CGG;
    default:
        return false;
    }
}

QString PadWithLeader(const QString &text, int width, int kind)
{
    const qsizetype length = Cp932Length(text);
    if (length >= width)
        return text;
    // Each leader takes two bytes, so the gap has to be made even first. Text of 11 bytes and a
    // width of 68 leave 57: one half-width blank, then 28 leaders.
    qsizetype gap = width - length;
    QString result = text;
    if (gap % 2 != 0) {
        result += u' ';
        --gap;
    }
    static const std::array<const char16_t *, 4> leaders = {u"　", u"・", u"－", u"―"};
    const QString leader = kind >= 1 && kind <= 4 ? QString::fromUtf16(leaders[size_t(kind - 1)])
                                                  : QStringLiteral("　");
    return result + leader.repeated(gap / 2);
}

void TSectionCounter::Reset()
{
    m_counters.assign(kLevels, 0);
    m_max.assign(kLevels, 0);
}

std::vector<int> TSectionCounter::Next(int level)
{
    // Level must be 1 to 5: a level of 0 or -1 would wrap to a huge index, so callers test the
    // result of TocLevelOf before they come here.
    const size_t i = size_t(level - 1);
    ++m_counters[i];
    // The maximum outlives the resets of the counter, as Digits needs the largest number of the
    // whole run, not the last one.
    m_max[i] = std::max(m_max[i], m_counters[i]);
    for (size_t deeper = i + 1; deeper < m_counters.size(); ++deeper)
        m_counters[deeper] = 0;
    return {m_counters.begin(), m_counters.begin() + level};
}

std::vector<int> TSectionCounter::Digits() const
{
    std::vector<int> digits(kLevels, 0);
    for (size_t i = 0; i < m_max.size(); ++i)
        if (m_max[i] != 0)
            digits[i] = FloorLog10(m_max[i]);
    return digits;
}

// ---- the contents list

std::optional<std::vector<TContentsEntry>> ReadContentsBlock(const TXMLTag &xml)
{
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {kBlock});
    if (!block)
        return std::nullopt;
    std::vector<TContentsEntry> entries;
    for (TXMLNode *n = xml.FindNode(block, {kEntry}); n; n = xml.NextNode(n)) {
        TContentsEntry e;
        e.Level = xml.ReadInteger(n, QStringLiteral("%mtlvl"), 0);
        e.Name = xml.ReadString(n, QStringLiteral("%mtname"));
        e.Number = xml.ReadString(n, QStringLiteral("%mtdanr"));
        // The node is looked for before it is read, because the default of 0 could not be told
        // from a stored 0. Without the node the page stays unset and the entry prints without
        // leader or number.
        if (xml.FindNode(n, {QStringLiteral("%mtpage")}))
            e.Page = xml.ReadInteger(n, QStringLiteral("%mtpage"), 0);
        if (xml.FindNode(n, {QStringLiteral("%mtkai")}))
            e.Kai = xml.ReadInteger(n, QStringLiteral("%mtkai"), 0);
        entries.push_back(e);
    }
    return entries;
}

void StoreContentsBlock(TXMLTag &xml, const std::vector<TContentsEntry> &entries)
{
    TXMLNode *root = xml.ForceRoot();
    // The old block is dropped whole, so that no entry of an earlier list survives beside the new
    // ones.
    xml.DeleteNode(root, {kBlock});
    TXMLNode *block = xml.ForceNode(root, {kBlock});
    for (const TContentsEntry &e : entries) {
        TXMLNode *n = xml.AddNode(block, {kEntry});
        xml.WriteInteger(n, e.Level, QStringLiteral("%mtlvl"));
        xml.WriteString(n, e.Name, QStringLiteral("%mtname"));
        xml.WriteString(n, e.Number, QStringLiteral("%mtdanr"));
        if (e.Page)
            xml.WriteInteger(n, *e.Page, QStringLiteral("%mtpage"));
        if (e.Kai)
            xml.WriteInteger(n, *e.Kai, QStringLiteral("%mtkai"));
    }
}

void ShiftPageNumbers(TXMLTag &xml, int pages)
{
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {kBlock});
    if (!block)
        return;
    const QString page = QStringLiteral("%mtpage");
    // Adds to what is stored, so a second call shifts again: page 1 shifted by 2 twice ends at 5.
    // Entries without a page stay without one.
    for (TXMLNode *n = xml.FindNode(block, {kEntry}); n; n = xml.NextNode(n))
        if (xml.FindNode(n, {page}))
            xml.WriteInteger(n, xml.ReadInteger(n, page, 0) + pages, page);
}

int ItemPageCount(const TZQRegistry &options, const TContentsItem &item)
{
    if (!item.RowFound)
        return 0;
    switch (item.EditorType) {
    case 1:
        return item.Chosen ? 1 : 0;
    case 2:
        return item.Chosen && item.NodeHasContent ? 1 : 0;
    case 4:
        return 0;
    default: {
        if (!item.Chosen)
            return 0;
        // The stored text holds two counts parted by a comma: "12,6" adds 12 pages when
        // PrintA3PageCount is 1 and 6 otherwise. A missing or blank field counts as 0 pages.
        const QStringList fields = item.PageCountText.split(u',');
        const QString field = options.PrintA3PageCount == 1 ? fields.value(0) : fields.value(1);
        return field.trimmed().isEmpty() ? 0 : StrToIntSafe(field.trimmed());
    }
    }
}

namespace {

bool IsRootSummary(const TContentsItem &item)
{
    return item.NodeLevel == -1 &&
           (item.KindBase == skOriginalSummary || item.KindBase == skDesignSummary);
}

bool IsNumberedGeneralSheet(const TContentsItem &item)
{
    return item.NodeLevel == 3 && item.KindBase == skGeneralCalc;
}

// Walks the items, telling each whether it starts a node.
template <class F> void WalkItems(const std::vector<TContentsItem> &items, F f)
{
    const TTrObj *started = nullptr;
    for (const TContentsItem &item : items) {
        // An item sorted after the children neither starts its node nor changes the one
        // remembered, so a parent coming back after its child's sheets gets no second entry. The
        // other items of a node must stand together.
        const bool starts = item.Node != started && !item.AfterChildren;
        if (starts)
            started = item.Node;
        f(item, starts);
    }
}

} // namespace

std::vector<TContentsEntry> BuildEntries(const TZQRegistry &options,
                                         const std::vector<TContentsItem> &items, int startPage)
{
    const int w4 = TocLevelOf(options, 4);
    TSectionCounter counter;
    // Trial walk for the widths only. It has to take a number under the same conditions as the
    // walk below, or the padding would be measured on other numbers than those printed.
    WalkItems(items, [&](const TContentsItem &item, bool starts) {
        if (starts && item.NodeLevel < 4) {
            const int w = TocLevelOf(options, item.NodeLevel);
            if (w >= 0 && LevelHasCover(options, item.NodeLevel))
                counter.Next(w);
        }
        if (ItemPageCount(options, item) <= 0)
            return;
        if (IsNumberedGeneralSheet(item) && w4 >= 0 && LevelHasCover(options, 4))
            counter.Next(w4);
        else if (IsRootSummary(item))
            counter.Next(1);
    });
    // Must be read before Reset, which clears the maxima along with the counters.
    const std::vector<int> digits = counter.Digits();

    counter.Reset();
    std::vector<TContentsEntry> entries;
    int chapters = 0;
    int page = startPage;
    const auto number = [&](int level) {
        return SectionNumberText(options, level, counter.Next(level), digits);
    };
    WalkItems(items, [&](const TContentsItem &item, bool starts) {
        if (starts && item.NodeLevel < 4) {
            const int w = TocLevelOf(options, item.NodeLevel);
            if (w >= 0) {
                // The node is listed even if this sheet adds no pages; it then bears the page on
                // which the next counted sheet begins. A level without numbers keeps its entry but
                // leaves the counter untouched.
                TContentsEntry e{w, item.NodeName,
                                 LevelHasCover(options, item.NodeLevel) ? number(w) : QString(),
                                 page, std::nullopt};
                // Chapters are counted whether numbered or not; TContentsWriter decides by this
                // count where a new page starts.
                if (w == 1)
                    e.Kai = ++chapters;
                entries.push_back(e);
            }
        }
        const int pages = ItemPageCount(options, item);
        if (pages <= 0)
            return;
        if (IsNumberedGeneralSheet(item) && w4 >= 0)
            entries.push_back({w4, item.EntryName,
                               LevelHasCover(options, 4) ? number(w4) : QString(), page,
                               std::nullopt});
        else if (IsRootSummary(item))
            entries.push_back({1, item.EntryName, number(1), page, std::nullopt});
        // Advanced after the entries are made, so each holds its first page: counting from 1,
        // sheets of 2 and 3 pages start at 1 and 3, and the next at 6.
        page += pages;
    });
    return entries;
}

// ---- the contents sheet

namespace {

constexpr double kRowHeight = 27.0;
constexpr int kLeaderWidth = 68;

struct TContentsWriter
{
    TXlsBook &Book;
    const TZQRegistry &O;
    int Row = 0;
    int LinesLeft = kContentsPageLines;

    TXlsCellMethod *Line() { return SheetRange(Book, 1, Row, 2, Row); }
    void RowHeight() { Book.GetSheets()->Method()->SetRowHeight(Row, kRowHeight); }
    void NextRow()
    {
        ++Row;
        --LinesLeft;
    }
    void BlankRow()
    {
        NextRow();
        RowHeight();
        Line()->SetMerge(true);
    }
    void TopRows()
    {
        for (int i = 1; i < O.MTC_HeadTate; ++i)
            BlankRow();
    }
    void Title()
    {
        // With MTC_HeadTate at 3 the title lands on row 3 and a blank row follows, which leaves 30
        // - 4 = 26 lines for entries on the first page.
        TopRows();
        NextRow();
        SetSheetText(Book, 1, Row, O.MTC_HeadTitle);
        TXlsCellMethod *line = Line();
        line->SetFontSize(O.MTC_HeadFontSize);
        // One sum of flags, so that bold and italic reach every back end together.
        int style = Book.FontStyleRegular().toInt();
        if (O.MTC_HeadFontType_Bold)
            style += Book.FontStyleBold().toInt();
        if (O.MTC_HeadFontType_Italic)
            style += Book.FontStyleItalic().toInt();
        line->SetFontStyle(style);
        if (O.MTC_HeadFontType_Line)
            line->SetUnderline(Book.UnderlineSingle().toInt());
        RowHeight();
        line->SetVAlign(Book.VAlignTop().toInt());
        switch (O.MTC_HeadPosition) {
        case 1:
            line->SetHAlign(Book.HAlignLeft().toInt());
            break;
        case 2:
            line->SetHAlign(Book.HAlignCenter().toInt());
            break;
        case 3:
            line->SetHAlign(Book.HAlignRight().toInt());
            break;
        default:
            break;
        }
        SheetCell(Book, 1, Row)->SetWrapText(true);
        SheetCell(Book, 2, Row)->SetWrapText(true);
        Line()->SetMerge(true);
        SheetCell(Book, 1, Row + 1)->FreezePanes();
        BlankRow();
    }
    void Entry(const TContentsEntry &e, bool pageNumbers)
    {
        const int level = e.Level;
        // A new page starts when the lines run out, or before each chapter but the first when
        // MTC_PrintKaiPage is set; the first stays under the title. Entries without a Kai, such as
        // the root summaries, do not force a page.
        if (LinesLeft < 1 || (O.MTC_PrintKaiPage && level == 1 && e.Kai.value_or(0) > 1)) {
            SheetCell(Book, 1, Row + 1)->SetPageBreak(Book.PageBreakManual().toInt());
            LinesLeft = kContentsPageLines;
            TopRows();
        }
        NextRow();
        // The option counts from 1: a 3 indents by two full-width blanks, and the 0 of an unknown
        // level is held at none.
        const int indent = std::max(0, Option(O, IndentOptions(O), level) - 1);
        QString text = QStringLiteral("　").repeated(indent) + e.Number + e.Name;
        if (O.MTC_PageNoPut && pageNumbers && e.Page) {
            text = PadWithLeader(text, kLeaderWidth, O.MTC_TabReader);
            SetSheetText(Book, 2, Row, QString::number(*e.Page));
        }
        SetSheetText(Book, 1, Row, text);
        SheetCell(Book, 2, Row)
            ->SetHAlign((O.MTC_PageNoRight ? Book.HAlignRight() : Book.HAlignLeft()).toInt());
        Line()->SetFontSize(13.0);
        RowHeight();
    }
};

} // namespace

void WriteContents(TXlsBook &book, const TAXType &entry, const TZQRegistry &options,
                   const std::optional<std::vector<TContentsEntry>> &entries, bool pageNumbers,
                   IXlsProgress *progress)
{
    const bool print = book.GetKind() == xkPrint;
    TTextSheetSetup setup;
    setup.Paper = 9;
    setup.Zoom = 100;
    setup.Landscape = false;
    setup.Font = print ? options.PrintDefaultFont : options.ExcelDefaultFont;
    setup.Margins = print ? std::vector<int>{options.PrintMarginLeft, 0,
                                             options.PrintMarginTop,  0,
                                             options.PrintHeaderPos,  options.PrintFooterPos}
                          : std::vector<int>{options.ExcelMarginLeft, 0,
                                             options.ExcelMarginTop,  0,
                                             options.ExcelHeaderPos,  options.ExcelFooterPos};
    setup.Widths = {80.0, 10.0};
    setup.PrintArea = XlsColumnLetters(1) + QStringLiteral(":") + XlsColumnLetters(2);
    StartTextSheet(book, entry.SheetName, entry.Header, setup);
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(1);
    }
    TContentsWriter writer{book, options};
    writer.Title();
    if (entries) {
        if (progress)
            progress->SetMax(int(entries->size()));
        int done = 0;
        for (const TContentsEntry &e : *entries) {
            // A stored list may reach deeper than the present MTC_OutLine, so the depth is tested
            // again here. Level 0 is let through: it is what reading gives an entry without a
            // level, and it prints without indent.
            if (e.Level >= 0 && e.Level <= options.MTC_OutLine)
                writer.Entry(e, pageNumbers);
            if (progress)
                progress->SetPosition(++done);
        }
    }
    if (progress)
        progress->SetStepPosition(progress->GetStepPosition() + 1);
}

} // namespace zq
