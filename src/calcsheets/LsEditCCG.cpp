// The general calculation table's settings read from and written into its settings document.
#include "LsEditCCG.h"

#include "formula/RPXls.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/LnkCellList.h"

#include <algorithm>

namespace zq::calcsheets {

namespace {

const QString kSheetForm = QStringLiteral("%sheetform");
const QString kSheet = QStringLiteral("%sheet");
const QString kCols = QStringLiteral("%cols");
const QString kCell = QStringLiteral("%cell");
const QString kBlTpna = QStringLiteral("%bltpna");
const QString kPrnGuide = QStringLiteral("%prnguide");
const QString kCdefna = QStringLiteral("%cdefna");

// Fields of "%sheet".
enum : int {
    // Field positions count from 0. Store changes only these and leaves the other fields of the
    // text as they were; the count and row positions also apply to the "%sheetattr" copy.
    sfCount = 2,
    sfTotals = 5,
    sfHeadLines = 7,
    sfPortrait = 9,
    sfPaper = 10,
    sfZoom = 11,
    sfRows = 12
};

// Collects the child elements into a list of their own, so a caller may delete nodes while looping
// over it. A null node gives an empty list.
std::vector<TXMLNode *> Children(TXMLNode *node)
{
    std::vector<TXMLNode *> out;
    for (TXMLNode *c = node ? node->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->IsElement())
            out.push_back(c);
    return out;
}

TCSVList Csv(const QString &text)
{
    TCSVList csv;
    csv.SetCSVText(text);
    return csv;
}

// Strips ordinary and full-width spaces from both ends. Tabs and line breaks stay, and so do
// blanks inside the text.
QString TrimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The edges are inclusive, so two areas meet as soon as they share one cell: columns 0 to 1 and
// columns 1 to 2 on the same line do meet.
bool Meets(const TGridRect &a, const TGridRect &b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// "P-R" with R moved by Delta, unless R is "合計".
QString ShiftPosition(const QString &position, int delta)
{
    // The last dash separates the row, so the part before it may contain dashes itself. With a
    // delta of 2, "4-5" becomes "4-7"; a text without a dash or with a row that is not a number
    // comes back unchanged.
    const qsizetype dash = position.lastIndexOf(u'-');
    if (dash < 0)
        return position;
    const QString row = position.mid(dash + 1);
    if (row == u"合計")
        return position;
    bool ok = false;
    const int number = row.toInt(&ok);
    return ok ? position.left(dash + 1) + QString::number(number + delta) : position;
}

} // namespace

// Counts on from the full-width letter ａ, so item 0 gives ａ and item 2 gives ｃ.
QString TLsEditCCG::ItemLetter(int item)
{
    return QString(QChar(0xFF41 + item));
}

int TLsEditCCG::PaperRows(bool a3, bool portrait)
{
    return a3 ? (portrait ? 40 : 25) : (portrait ? 25 : 15);
}

int TLsEditCCG::ClampCount(int count)
{
    return std::clamp(count, KomkMin, KomkMax);
}

// Zero or less means "not set" and takes the default of the paper, for example 40 for A3 portrait.
// Other values are limited: 10 becomes 15 and 120 becomes 90.
int TLsEditCCG::ClampRows(int rows, bool a3, bool portrait)
{
    return rows <= 0 ? PaperRows(a3, portrait) : std::clamp(rows, 15, 90);
}

// An unset zoom of 0 becomes 100, while a set one is limited, so 30 becomes 50.
int TLsEditCCG::ClampZoom(int zoom)
{
    return zoom <= 0 ? 100 : std::clamp(zoom, 50, 100);
}

// Checks a formula by a trial run: it is turned into an assignment to the item's own letter,
// compiled, and evaluated with small test values. For item 2, "a*b" becomes "!c=a*b" and runs with
// a as 1 and b as 2. An empty formula is valid.
bool TLsEditCCG::FormulaValid(int item, const QString &formula)
{
    const QString text = TrimBlanks(formula);
    if (text.isEmpty())
        return true;
    TRPXls engine;
    engine.SetResolver([](TRPItem &token) {
        const QString name = token.Name().trimmed();
        // The letters a, b, c stand for 1, 2, 3 and so on, in either case. Any other name, or a
        // letter beyond KomkMax, counts as 1, so an unknown name alone gets a value here too.
        const int letter = name.size() == 1 ? name[0].toLower().unicode() - u'a' : -1;
        const int value = letter >= 0 && letter < KomkMax ? letter + 1 : 1;
        token.SetName(QString::number(value));
        token.SetValue(Extended(value));
        token.SetState(RPState::Own);
    });
    TRPItems tokens;
    TRPLines lines;
    engine.Tokenize(QStringList{u'!' + QString(QChar(u'a' + item)) + u'=' + text}, tokens);
    if (engine.Compile(tokens, lines) != 0)
        return false;
    Extended result = 0;
    const int error = engine.Evaluate(tokens, lines, result);
    // Division by zero and math errors can come from the test values alone: "1/(a-1)" divides by
    // zero because a is 1. They say nothing against the formula's form, so they pass.
    return error == 0 || error == RPError::ZeroDivide || error == RPError::Math;
}

// Reads one item's definition from its CSV fields, in the order WriteKomk writes them. A missing
// type becomes ktValue, and one out of range is moved to the nearest valid type.
TKomk TLsEditCCG::ReadKomk(const QString &text)
{
    const TCSVList csv = Csv(text);
    TKomk k;
    k.Name = csv.ReadString(0, QString());
    k.Type = uint8_t(std::clamp(csv.ReadInteger(1, ktValue), int(ktText), int(ktFormula)));
    const int kind = csv.ReadInteger(2, -1);
    // The document stores the rounding kind one lower than memory does: a stored 2 becomes 3, and
    // -1 or anything outside 0 to 5 becomes 0. WriteKomk makes the opposite shift.
    k.RoundKind = kind >= 0 && kind <= 5 ? uint8_t(kind + 1) : 0;
    k.Digits = csv.ReadInteger(3, KomkNoDigits);
    k.Formula = csv.ReadString(4, QString());
    k.Subtotal = csv.ReadString(5, QString()) == u"1";
    k.Variable = csv.ReadString(6, QString());
    k.Average = csv.ReadString(7, QString()) == u"1";
    return k;
}

// Inverse of ReadKomk, except that blanks around the formula and the variable are dropped. A type
// or rounding kind out of range is written as ktValue or -1.
QString TLsEditCCG::WriteKomk(const TKomk &k)
{
    TCSVList csv;
    csv.WriteString(0, k.Name);
    csv.WriteInteger(1, k.Type >= ktText && k.Type <= ktFormula ? k.Type : int(ktValue));
    csv.WriteInteger(2, k.RoundKind >= 1 && k.RoundKind <= 6 ? k.RoundKind - 1 : -1);
    csv.WriteInteger(3, k.Digits);
    csv.WriteString(4, TrimBlanks(k.Formula));
    csv.WriteString(5, k.Subtotal ? QStringLiteral("1") : QStringLiteral("0"));
    csv.WriteString(6, TrimBlanks(k.Variable));
    csv.WriteString(7, k.Average ? QStringLiteral("1") : QStringLiteral("0"));
    return csv.GetCSVText();
}

// Reads the settings and replaces out-of-range values with usable ones, so a document without
// these nodes still gives a complete table. The editing flag affects only HeaderStyle, which is 0
// otherwise.
void TLsEditCCG::Load(const TXMLTag &document, bool editing)
{
    TXMLNode *root = document.FindRoot();
    ReadTpna(Tpna, document);
    TXMLNode *tpna = document.FindNode(root, {kBlTpna});
    PrnGuide = document.ReadInteger(tpna, kPrnGuide, -1);
    if (PrnGuide != 1 && PrnGuide != 0)
        PrnGuide = -1;
    HeaderStyle = editing ? document.ReadInteger(tpna, kCdefna, 0) : 0;

    TXMLNode *form = document.FindNode(root, {kSheetForm});
    const TCSVList sheet = Csv(document.ReadString(form, kSheet));
    A3 = sheet.ReadString(sfPaper, QString()) == u"8";
    // Only an explicit "0" means landscape, so a missing field gives portrait. PrintTotals below
    // follows the same pattern and is on by default.
    Portrait = sheet.ReadString(sfPortrait, QString()) != u"0";
    Zoom = ClampZoom(sheet.ReadInteger(sfZoom, 0));
    Count = ClampCount(sheet.ReadInteger(sfCount, 0));
    // The paper size and orientation must be read before this, because they supply the default
    // when no row count is stored.
    RowsPerPage = ClampRows(sheet.ReadInteger(sfRows, 0), A3, Portrait);
    HeadLines = sheet.ReadInteger(sfHeadLines, 1);
    if (HeadLines < 1 || HeadLines > HeadLinesMax)
        HeadLines = 1;
    PrintTotals = sheet.ReadString(sfTotals, QString()) != u"0";
    // These copies record the state of the document. Store compares against them to find out how
    // far rows move and whether the layout has changed.
    m_loadedHeadLines = HeadLines;
    m_loadedA3 = A3;
    m_loadedPortrait = Portrait;
    m_loadedCount = Count;
    m_loadedTotals = PrintTotals;

    // All KomkMax items are filled, not just the first Count, so that raising the count later
    // brings up items with sensible contents.
    for (int n = 0; n < KomkMax; ++n) {
        TKomk &k = Items[size_t(n)];
        k = TKomk();
        const auto text = document.GetNodeText(form, TXMLTag::MakeTagName(kCols, n));
        if (!text) {
            k.Name = ItemLetter(n);
            // An item without a definition is named by its letter; the first one holds text and
            // the rest hold values.
            k.Type = n == 0 ? ktText : ktValue;
            continue;
        }
        k = ReadKomk(*text);
        // The digits box offers -3 to 3 only.
        if (k.Digits < -3 || k.Digits > 3)
            k.Digits = KomkNoDigits;
    }

    Merges.clear();
    bool any = false;
    for (int c = 0; c < KomkMax; ++c)
        for (int l = 0; l < HeadLinesMax; ++l) {
            QString &label = Labels[size_t(c)][size_t(l)];
            label.clear();
            // Cell tags count from 1 while the arrays count from 0, hence the added ones; the
            // column tags above count from 0.
            const auto text = document.GetNodeText(form, TXMLTag::MakeTagName(kCell, c + 1, l + 1));
            if (!text)
                continue;
            any = true;
            const TCSVList csv = Csv(*text);
            label = csv.ReadString(0, QString());
            const int cols = csv.ReadInteger(1, 0), rows = csv.ReadInteger(2, 0);
            // The stored numbers are the extra columns and lines beyond the first cell: column 1
            // with 2 extra columns reaches to column 3. The far edges are limited to the arrays,
            // since the area is later used to index Labels.
            if (cols > 0 || rows > 0)
                Merges.push_back(
                    {c, l, std::min(c + cols, KomkMax - 1), std::min(l + rows, HeadLinesMax - 1)});
        }
    // When not a single heading cell is stored, the item names serve as the first heading line.
    // One stored cell is enough to leave the labels as read.
    if (!any)
        for (int c = 0; c < KomkMax; ++c)
            Labels[size_t(c)][0] = Items[size_t(c)].Name;
}

// Writes the settings back and adjusts the parts of the document that depend on them. The method
// is const and leaves the loaded values alone, so row positions move by the difference from the
// last Load on each call.
void TLsEditCCG::Store(TXMLTag &document, TLnkCellList *links) const
{
    TXMLNode *root = document.ForceRoot();
    WriteTpna(Tpna, document);
    TXMLNode *tpna = document.ForceNode(root, {kBlTpna});
    document.WriteInteger(tpna, PrnGuide, kPrnGuide);
    document.WriteInteger(tpna, HeaderStyle, kCdefna);

    TXMLNode *form = document.ForceNode(root, {kSheetForm});
    // Starting from the stored text keeps the fields that this class does not know.
    TCSVList sheet = Csv(document.ReadString(form, kSheet));
    sheet.WriteString(sfPaper, A3 ? QStringLiteral("8") : QStringLiteral("9"));
    sheet.WriteString(sfPortrait, Portrait ? QStringLiteral("1") : QStringLiteral("0"));
    sheet.WriteInteger(sfZoom, ClampZoom(Zoom));
    sheet.WriteInteger(sfCount, ClampCount(Count));
    const int rows = RowsPerPage <= 0 ? 25 : std::clamp(RowsPerPage, 15, 90);
    sheet.WriteInteger(sfRows, rows);
    sheet.WriteInteger(sfHeadLines, HeadLines);
    sheet.WriteString(sfTotals, PrintTotals ? QStringLiteral("1") : QStringLiteral("0"));
    const int headDelta = HeadLines - m_loadedHeadLines;
    const bool layoutChanged = A3 != m_loadedA3 || Portrait != m_loadedPortrait ||
                               ClampCount(Count) != m_loadedCount || PrintTotals != m_loadedTotals;
    document.WriteString(form, sheet.GetCSVText(), kSheet);

    // All indexed column and cell nodes are removed before the current ones are written. Otherwise
    // items beyond a lowered count, removed heading lines and dissolved merges would stay in the
    // document.
    for (TXMLNode *c : Children(form))
        if (TXMLTag::SameTagName(c->Name(), kCols) || TXMLTag::SameTagName(c->Name(), kCell)) {
            int a = -1, b = -1;
            if (TXMLTag::SplitTagIndex(c->Name(), a, b))
                document.DeleteNode(c);
        }
    const int count = ClampCount(Count);
    for (int n = 0; n < count; ++n) {
        const TKomk &k = Items[size_t(n)];
        document.WriteString(form, WriteKomk(k), TXMLTag::MakeTagName(kCols, n));
    }
    for (int c = 0; c < count; ++c)
        for (int l = 0; l < HeadLines; ++l) {
            TCSVList csv;
            const QString &text = Labels[size_t(c)][size_t(l)];
            if (!text.isEmpty())
                csv.WriteString(0, text);
            const TGridRect area = AreaOf(c, l);
            if (area.Left != c || area.Top != l)
                continue; // a cell inside a merged area stores nothing
            if (area.Right > c || area.Bottom > l) {
                // Stores the extra columns and lines, which Load adds back: an area over columns 1
                // to 3 stores 2.
                csv.WriteInteger(1, area.Right - c);
                csv.WriteInteger(2, area.Bottom - l);
            }
            // A cell with neither text nor a merge leaves no node behind.
            if (!csv.isEmpty())
                document.WriteString(form, csv.GetCSVText(),
                                     TXMLTag::MakeTagName(kCell, c + 1, l + 1));
        }

    // Rows below the heading move when the number of heading lines changes, so stored positions
    // must follow. Going from 1 line to 3 adds 2 to each row number.
    if (headDelta != 0) {
        if (TXMLNode *block = document.FindNode(root, {QStringLiteral("%blcln")}))
            for (TXMLNode *c : Children(block)) {
                if (!TXMLTag::SameTagName(c->Name(), QStringLiteral("%clval")))
                    continue;
                TCSVList csv = Csv(document.ReadString(c, QString()));
                csv.SetAlwaysQuote(true);
                csv.WriteString(2, ShiftPosition(csv.ReadString(2, QString()), headDelta));
                document.WriteString(c, csv.GetCSVText(), QString());
            }
        // The link list is optional, and only links of kind 5 have their positions moved.
        if (links)
            for (const auto &link : *links)
                if (link->Kind == 5)
                    link->Position = ShiftPosition(link->Position, headDelta);
    }
    // This block repeats the sheet fields at the same positions; it is brought into line only if
    // it already exists.
    if (TXMLNode *attributes = document.FindNode(root, {QStringLiteral("%sheetattr")}))
        if (const auto text = document.GetNodeText(attributes, kSheet)) {
            TCSVList csv = Csv(*text);
            csv.WriteInteger(sfCount, count);
            csv.WriteInteger(sfRows, rows);
            document.WriteString(attributes, csv.GetCSVText(), kSheet);
        }
    if (layoutChanged)
        if (TXMLNode *layout = document.FindNode(root, {QStringLiteral("%colsattr")}))
            for (TXMLNode *c : Children(layout)) {
                if (!TXMLTag::SameTagName(c->Name(), QStringLiteral("list")))
                    continue;
                // Only field 1 of each entry is emptied; the other fields keep their contents.
                TCSVList csv = Csv(document.ReadString(c, QString()));
                csv.WriteString(1, QString());
                document.WriteString(c, csv.GetCSVText(), QString());
            }
    document.DeleteNode(root, {QStringLiteral("%cellattr")});
    document.DeleteNode(root, {QStringLiteral("%celldata")});
}

// Returns the merged area covering the cell, or the cell itself as an area of one. A caller can
// thus tell a top-left cell by comparing Left and Top with its own position.
TGridRect TLsEditCCG::AreaOf(int item, int line) const
{
    for (const TGridRect &area : Merges)
        if (Meets(area, {item, line, item, line}))
            return area;
    return {item, line, item, line};
}

// Sharing a single cell is enough for a merged area to be removed as a whole.
void TLsEditCCG::Dissolve(const TGridRect &area)
{
    std::erase_if(Merges, [&](const TGridRect &m) { return Meets(m, area); });
}

// Overlapping areas are dissolved first, so the new area shares no cell with another and AreaOf
// has one answer. An area of one cell only dissolves. The bounds must lie within Labels, which
// they index directly.
void TLsEditCCG::Merge(const TGridRect &area)
{
    Dissolve(area);
    if (area.Right == area.Left && area.Bottom == area.Top)
        return;
    Merges.push_back(area);
    // The area shows the text of its top-left cell only.
    for (int c = area.Left; c <= area.Right; ++c)
        for (int l = area.Top; l <= area.Bottom; ++l)
            if (c != area.Left || l != area.Top)
                Labels[size_t(c)][size_t(l)].clear();
}

void TLsEditCCG::SetHeadLines(int lines)
{
    HeadLines = std::clamp(lines, 1, HeadLinesMax);
    for (TGridRect &m : Merges)
        m.Bottom = std::min(m.Bottom, HeadLines - 1);
    std::erase_if(Merges, [&](const TGridRect &m) {
        return m.Top >= HeadLines || (m.Right == m.Left && m.Bottom == m.Top);
    });
}

} // namespace zq::calcsheets
