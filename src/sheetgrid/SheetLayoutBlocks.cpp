/*
 * Moves a sheet's layout between the sheet objects and its work-file XML, with TDesignIO producing
 * and reading the tag text. The base layout is kept as text in the work sheet's EditorText: it has
 * to be stored before a difference is written, because WriteLayoutDiff compares the present layout
 * with that text. Writers first remove the old blocks and then copy new ones in through
 * CopyBlocks. The free functions below name cell links, count printed pages and record them, and
 * build book and sheet names.
 */
#include "SheetLayoutBlocks.h"

#include "Book.h"
#include "DesignIO.h"
#include "Sheet.h"
#include "formula/RPXls.h"
#include "foundation/LibCSV.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"

#include <string_view>

namespace zq {

namespace {

// The blocks WriteSheetData deletes before it writes a sheet anew. The last one holds the cell
// links, which WriteLinks builds again.
const char *const kSheetBlocks[] = {"%sheetattr", "%colsattr", "%rowsattr",
                                    "%cellattr",  "%celldata", "%blcln"};

// An element counts as filled when it has a child element or text of its own. Attributes alone do
// not count, so a block with nothing but attributes is dropped by a copy that skips empty ones.
bool HasContent(const TXMLTag &tree, TXMLNode *node)
{
    for (TXMLNode *c = node->FirstChild(); c; c = c->NextSibling())
        if (c->IsElement())
            return true;
    return !tree.GetNodeText(node).value_or(QString()).isEmpty();
}

} // namespace

TSheetLayoutBlocks::TSheetLayoutBlocks(TSheet *work, TSheet *foot)
    : m_work(work)
    , m_foot(foot)
{
}

QString TSheetLayoutBlocks::LayoutText()
{
    QString text;
    TDesignIO().WriteSheet(m_work, m_foot, text, true);
    return text;
}

// Work and foot go into one text, held by the work sheet, so the foot's base layout is lost if the
// work sheet's EditorText is overwritten.
void TSheetLayoutBlocks::StoreBaseLayout()
{
    m_work->EditorText = LayoutText();
}

void TSheetLayoutBlocks::RestoreBaseLayout()
{
    TXMLTag tree;
    tree.SetTagText(m_work->EditorText);
    TDesignIO().ReadSheet(m_work, m_foot, true, tree);
}

void TSheetLayoutBlocks::ReadLayout(const TXMLTag &xml)
{
    TDesignIO().ReadSheet(m_work, m_foot, false, xml);
}

// Copies the element children of the root of tagText under the root of xml. Text without a root
// leaves xml untouched, since ForceRoot is reached after that check. Blocks already in xml are not
// looked for here, so callers remove them beforehand.
void TSheetLayoutBlocks::CopyBlocks(const QString &tagText, TXMLTag &xml, bool skipEmpty)
{
    TXMLTag source;
    source.SetTagText(tagText);
    TXMLNode *from = source.FindRoot();
    if (!from)
        return;
    TXMLNode *to = xml.ForceRoot();
    for (TXMLNode *c = from->FirstChild(); c; c = c->NextSibling())
        if (c->IsElement() && (!skipEmpty || HasContent(source, c)))
            xml.CopyNode(to, c);
}

// The old blocks go before the comparison, so a sheet that has returned to its base layout also
// loses the difference saved earlier. The comparison is of plain text: one differing character is
// enough to have a difference made.
void TSheetLayoutBlocks::WriteLayoutDiff(TXMLTag &xml)
{
    TDesignIO io;
    io.RemoveLayoutBlocks(xml);
    const QString current = LayoutText();
    // The difference always keeps the sheet record's counts; an unchanged sheet stores nothing
    // so that it follows later changes of its base layout.
    if (current == m_work->EditorText)
        return;
    QString diff;
    io.MakeLayoutDiff(m_work->EditorText, current, diff);
    CopyBlocks(diff, xml, true);
}

// Writes the full difference first and then prunes it. With headRows 3, a cell record whose second
// index is 4 is removed and one with 3 stays; row records are judged by their first index in the
// same way.
void TSheetLayoutBlocks::WriteHeadLayoutDiff(TXMLTag &xml, int headRows)
{
    WriteLayoutDiff(xml);
    TXMLNode *root = xml.FindRoot();
    if (!root)
        return;
    // Records of the work sheet's rows only: the foot's have names of their own.
    const auto beyondHead = [headRows](const QString &name, bool cell) {
        int a = 0, b = 0;
        const bool indexed = TXMLTag::SplitTagIndex(name, a, b);
        // Without an underscore indexOf gives -1, and left(-1) returns the whole name, so base is
        // then the name itself.
        const QString base = name.left(name.indexOf(u'_'));
        if (cell)
            return indexed && base == u"cell" && b > headRows;
        return base == u"list" && a > headRows;
    };
    for (const char *name : {"rowsattr", "cellattr", "celldata"}) {
        TXMLNode *block = root->FirstChildElement(QLatin1String(name));
        if (!block)
            continue;
        const bool cells = std::string_view(name) != "rowsattr";
        for (TXMLNode *e = block->FirstChild(); e;) {
            // The next sibling has to be fetched first, because the element may be destroyed below
            // and could no longer lead to it.
            TXMLNode *next = e->NextSibling();
            if (e->IsElement() && beyondHead(e->Name(), cells))
                e->Detach().reset();
            e = next;
        }
    }
}

// Unlike the difference, this copies empty blocks too and passes no foot. Links are written last,
// into a block of their own.
void TSheetLayoutBlocks::WriteSheetData(TXMLTag &xml, bool withData)
{
    if (TXMLNode *root = xml.FindRoot())
        for (const char *name : kSheetBlocks)
            xml.DeleteNode(root, {QLatin1String(name)});
    QString text;
    TDesignIO().WriteSheet(m_work, nullptr, text, withData);
    CopyBlocks(text, xml, false);
    WriteLinks(xml);
}

// Saving also changes the link objects: each Value is read afresh and trimmed, and Position is
// recomputed from the cell. A link without a cell keeps the Position it had. The block is created
// and cleared even when there are no links, so old entries do not survive.
void TSheetLayoutBlocks::WriteLinks(TXMLTag &xml)
{
    TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%blcln")});
    xml.ClearNode(block);
    TLnkCellList *links = m_work->GetLnkCellList();
    TCSVList fields;
    fields.SetAlwaysQuote(true);
    for (int i = 0; i < links->Count(); ++i) {
        TLnkCellObj *link = links->GetItem(i);
        link->Value = TLnkCellList::GetLinkValue(link).trimmed();
        if (link->Cell) {
            int col = 0, row = 0;
            link->Cell->GetColRow(col, row);
            link->Position = LinkPositionText(col, row);
        }
        fields.clear();
        fields << link->Name << link->Value << link->Position;
        xml.AddString(block, fields.GetCSVText(), LinkElementName(link->Kind));
    }
}

QString LinkPositionText(int col, int row)
{
    return XlsColName(col) + QLatin1Char('-') + XlsRowName(row);
}

QString LinkElementName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("%claval");
    case 2:
        return QStringLiteral("%clbval");
    case 3:
        return QStringLiteral("%clcval");
    case 4:
        return QStringLiteral("%cldval");
    default:
        return QStringLiteral("%clval");
    }
}

bool IsPageCountRun(int lsLCf, bool runActive, int runKind)
{
    return lsLCf == 0 && runActive && runKind == kPageCountRunKind;
}

// GetPages runs for each sheet before its page areas are counted. Three pages on paper size 8 and
// two on another size give PageCount 5 and SheetCount 2 * 3 + 2 = 8.
TPageCount CountPrintPages(const std::vector<TBook *> &books)
{
    TPageCount count;
    for (TBook *book : books)
        for (int i = 0; i < book->SheetCount(); ++i) {
            TSheet *sheet = book->GetSheet(i);
            sheet->GetPages();
            const int pages = int(sheet->PageAreas().size());
            count.PageCount += pages;
            count.SheetCount += sheet->PaperSize == 8 ? 2 * pages : pages;
        }
    return count;
}

// With lsLCf other than 0 nothing changes. Outside a run just the "%prnpgset" mark is deleted and
// the saved count stays; a run of another kind writes neither. In a page-count run the count is
// stored as pages, then paper sheets, such as "5,8".
void UpdatePrintPages(const TPageCount &count, int lsLCf, bool runActive, int runKind,
                      int sheetKind, TXMLTag &xml)
{
    if (lsLCf != 0)
        return;
    TXMLNode *root = xml.ForceRoot();
    const QString block = QStringLiteral("%bltpna");
    if (!runActive) {
        xml.DeleteNode(root, {block, QStringLiteral("%prnpgset")});
        return;
    }
    if (runKind != kPageCountRunKind)
        return;
    TXMLNode *node = xml.ForceNode(root, {block});
    xml.WriteString(node, QStringLiteral("%1,%2").arg(count.PageCount).arg(count.SheetCount),
                    QStringLiteral("%prnpgcnt"));
    if (SheetKindBase(sheetKind) != skContents) // the table of contents keeps no "printed" mark
        xml.WriteBool(node, true, QStringLiteral("%prnpgset"));
}

QString PrintBookName(const QString &sheetName)
{
    return ToFullWidthChars(sheetName, QStringLiteral("\\/:.;*?\"<>|"));
}

// Cleans both parts, joins them within 31 characters, then repairs what the cut may have spoilt.
// The suffix has priority: with one of 5 characters the text keeps at most 26.
QString MakeSheetName(const QString &text, const QString &suffix)
{
    static const QString refused = QStringLiteral("￥／？＊［］：\\/?*[]:");
    auto clean = [](QString s) {
        for (QChar &c : s)
            if (refused.contains(c))
                c = u' ';
        return s;
    };
    QString name = TrimChars(clean(text), kBlanks);
    // Trimming after each removed apostrophe exposes one that stood behind blanks, so "' 'A"
    // becomes "A".
    while (name.startsWith(u'\''))
        name = TrimChars(name.mid(1), kBlanks);
    const QString tail = clean(suffix);
    // Comparing the half-width form catches a full-width apostrophe as well.
    const bool apostrophe =
        !name.isEmpty() && LCMapStr(name.right(1), kMapHalfWidth) == QStringLiteral("'");
    const QString separator = apostrophe && tail.isEmpty() ? QStringLiteral(" ") : QString();
    QString result =
        name.left(std::max<qsizetype>(0, 31 - separator.size() - tail.size())) + separator + tail;
    // Matters when the suffix alone is longer than 31 characters: the text is then cut to nothing,
    // but the suffix is still too long.
    result.truncate(31);
    // A cut can leave an apostrophe at either end, which a spreadsheet refuses.
    while (result.startsWith(u'\''))
        result.remove(0, 1);
    // At 31 characters the blank takes the apostrophe's place; a shorter name keeps its apostrophe
    // and gets the blank after it.
    if (result.endsWith(u'\''))
        result = result.left(30) + u' ';
    if (TrimChars(result, kBlanks).isEmpty())
        return QStringLiteral("計算書");
    return result;
}

} // namespace zq
