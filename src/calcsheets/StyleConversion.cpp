// Style changes of a sheet: table layouts remapped to their new columns, unit-quantity figures
// moved into the first material row.
#include "StyleConversion.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "formula/RPXls.h"
#include "foundation/LibCSV.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/LnkCellList.h"

#include <vector>

namespace zq::calcsheets {

namespace {

const QString kCalc = QStringLiteral("%blcalc");
// Stands in a link position in place of a row number, as in "E-合計"; such a position has no number
// to shift.
const QString kTotalRow = QStringLiteral("合計");
const char *const kLayoutBlocks[] = {"%sheetattr", "%colsattr", "%rowsattr", "%cellattr",
                                     "%celldata"};

// Collects the children before the caller starts, so elements can be deleted or renamed during the
// walk without losing the next sibling. A null parent gives an empty list, which lets callers pass
// a block that wasn't found.
std::vector<TXMLNode *> Elements(TXMLNode *parent)
{
    std::vector<TXMLNode *> out;
    for (TXMLNode *c = parent ? parent->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->IsElement())
            out.push_back(c);
    return out;
}

// The part before the first underscore: "cell_3_1" gives "cell", and a name without an underscore
// is returned whole.
QString FamilyOf(const QString &name)
{
    const qsizetype u = name.indexOf(QLatin1Char('_'));
    return u < 0 ? name : name.left(u);
}

// Tests the current row, so SetRow has to come first. Rows with a delete count stay in the buffer
// but take no part in a conversion.
bool IsLive(TMyMem &rows)
{
    return rows.GetInteger(tlwDELCOUNT) == 0;
}

// The layout change between two kinds.
struct TLayoutShift
{
    // The column counts serve also as the index of the total column, the last one. NewCols is -1
    // when the new kind has no such table.
    int NewCols, OldCols, NewHead, OldHead;
    // Added to row numbers: going from 2 head rows to 1 gives -1, so row 3 becomes row 2.
    int HeadShift() const { return NewHead - OldHead; }
};

// One indexed layout element renamed for the new columns, or deleted. The total column's
// element takes the place of one the new layout already held there.
void RemapLayoutTag(TXMLTag &doc, TXMLNode *element, const TLayoutShift &s, bool isCell)
{
    // Example from 9 to 6 columns with equal head rows: column 3 stays, column 6 is dropped to
    // free the place, 7 and 8 lie beyond the new end and go, and the total column 9 becomes 6.
    int a = 0, b = 0;
    const bool hasRow = TXMLTag::SplitTagIndex(element->Name(), a, b);
    const QString text = doc.GetNodeText(element).value_or(QString());
    const auto drop = [&] { doc.DeleteNode(element); };
    // A formula cell is dropped rather than moved, as nothing here rewrites the references inside
    // it.
    if (isCell && text.startsWith(QLatin1Char('=')))
        return drop();
    // This must be tested before the total column is renumbered below; afterwards an ordinary
    // element at NewCols and the moved total would look the same.
    if (a == s.NewCols && hasRow && s.NewHead == s.OldHead && s.NewCols != s.OldCols)
        return drop();
    const bool total = a == s.OldCols;
    if (total)
        a = s.NewCols;
    if (hasRow)
        b += s.HeadShift();
    // Dropped are elements beyond the new last column and rows pushed off the top, such as row 1
    // shifted by -1. Without a new table layout everything goes.
    if (s.NewCols < 0 || a > s.NewCols || (hasRow && b <= 0))
        return drop();
    const QString name = TXMLTag::MakeTagName(element->Name(), a, hasRow ? b : -1);
    if (name == element->Name())
        return;
    TXMLNode *parent = element->ParentNode();
    // Two elements can't share one name. The total column wins over the one already there; any
    // other newcomer gives way.
    if (TXMLNode *taken = doc.GetNode(parent, {name}); taken && taken != element) {
        if (!total)
            return drop();
        doc.DeleteNode(taken);
    }
    element->SetName(name);
}

void RemapFamilies(TXMLTag &doc, TXMLNode *block, const QStringList &families,
                   const TLayoutShift &shift)
{
    // Elements of other families in the block are left alone. The formula test is switched on for
    // "cell" only, so text in the other families may begin with an equals sign.
    for (TXMLNode *e : Elements(block)) {
        const QString family = FamilyOf(e->Name());
        if (families.contains(family))
            RemapLayoutTag(doc, e, shift, family == QLatin1String("cell"));
    }
}

// A link position "C-5" (or "E-合計") for the new layout; false when its column is gone.
bool RemapPosition(QString &position, const TLayoutShift &s)
{
    // With a head shift of -1, "C-5" becomes "C-4", while "E-合計" stays as it is. In a table of 6
    // columns a position in column H is gone. On false the text is unchanged and the caller has to
    // clear it.
    const qsizetype dash = position.indexOf(QLatin1Char('-'));
    const QString col = dash < 0 ? position : position.left(dash);
    if (XlsColOfRef(col) > s.NewCols)
        return false;
    if (dash < 0)
        return true;
    const QString row = position.mid(dash + 1);
    if (row == kTotalRow)
        return true;
    position = col + QLatin1Char('-') + QString::number(row.toInt() + s.HeadShift());
    return true;
}

void RemapLinkElements(TXMLTag &doc, TXMLNode *root, const TLayoutShift &s)
{
    TXMLNode *links = doc.GetNode(root, {QStringLiteral("%blcln")});
    if (!links)
        return;
    // Each answer element with the number of columns the new layout needs to keep it. With 9
    // columns the first two stay and the last two are deleted; the inner loop also removes
    // repeated elements.
    const char *const slots[][2] = {
        {"%claval", "6"}, {"%clbval", "9"}, {"%clcval", "12"}, {"%cldval", "15"}};
    for (const auto &slot : slots)
        if (s.NewCols < QByteArray(slot[1]).toInt())
            while (doc.GetNode(links, {QLatin1String(slot[0])}))
                doc.DeleteNode(links, {QLatin1String(slot[0])});
    TCSVList csv;
    csv.SetAlwaysQuote(true);
    for (TXMLNode *e : Elements(links)) {
        if (!TXMLTag::SameTagName(e->Name(), QStringLiteral("%clval")))
            continue;
        // The added commas pad short or empty text to at least three fields. Only the first three
        // are written back, so the padding isn't stored.
        csv.SetCSVText(doc.GetNodeText(e).value_or(QString()) + QStringLiteral(",,,"));
        QString position = csv.value(2);
        // If the column is gone, the second field is emptied with the position, while the first is
        // kept.
        if (!position.isEmpty() && !RemapPosition(position, s))
            csv[1].clear(), position.clear();
        const QStringList fields{csv.value(0), csv.value(1), position};
        TCSVList out;
        out.SetAlwaysQuote(true);
        out << fields;
        doc.WriteString(e, out.GetCSVText(), QString());
    }
}

// Does for the links in memory what RemapLinkElements does for those in the document. Only links
// of kind 5 with a position are touched; one whose column is gone keeps its name but loses value
// and position.
void RemapLinkList(TLnkCellList &links, const TLayoutShift &s)
{
    for (int i = 0; i < links.Count(); ++i) {
        TLnkCellObj *link = links.GetItem(i);
        if (link->Kind != 5 || link->Position.isEmpty())
            continue;
        if (!RemapPosition(link->Position, s))
            link->Value.clear(), link->Position.clear();
    }
}

} // namespace

// Gives the number of the last column, which holds the total, so RemapLayoutTag can use it as an
// index. Variant 0xA00 has 15 columns for type 769 and 12 for 770. The -1 for other types and
// variants tells the conversion that there is no table to map to.
int TableColumnCount(int kind)
{
    const int type = SheetKindEditor(kind);
    if (type != 769 && type != 770)
        return -1;
    const bool volume = type == 769;
    switch (SheetKindVariant(kind)) {
    case 0x000:
    case 0x100:
    case 0x200:
        return 6;
    case 0x300:
    case 0x400:
        return 7;
    case 0x500:
    case 0x600:
    case 0x900:
        return volume ? 9 : 8;
    case 0x700:
    case 0x800:
        return volume ? 12 : 10;
    case 0xA00:
        return volume ? 15 : 12;
    default:
        return -1;
    }
}

// Looks at the variant alone. Between two variants up to 0xA00 the head shift is therefore 0 and
// rows keep their numbers.
int TableHeadRowCount(int kind)
{
    return SheetKindVariant(kind) <= 0xA00 ? 2 : 1;
}

// Answers whether the figure has somewhere to go. Any live material row settles it at once; with
// root rows only, it is true just when there is no figure to move, which includes an empty buffer.
bool HasMaterialForFigure(TMemTLW &units)
{
    bool figure = false;
    for (int i = 0; i < units.Count(); ++i) {
        units.SetRow(i);
        if (!IsLive(units))
            continue;
        if (!units.IsRootRow())
            return true;
        TXMLTag doc;
        doc.SetTagText(units.GetString(tlwTANSLISTSANSIKI));
        figure =
            !doc.ReadString(doc.GetNode(doc.FindRoot(), {kCalc}), QStringLiteral("%fig")).isEmpty();
    }
    return !figure;
}

// Carries the figure and lines of the root row to the first live material row after it, so the
// root must come first in the buffer. With materials A and B, A receives the figure and B gets
// only the new kind code. The new code must already be in the sheet row.
void ConvertUnitPriceFigure(const TStyleBuffers &buffers)
{
    TXMLTag &settings = buffers.SheetXml;
    if (TXMLNode *root = settings.FindRoot())
        for (const char *name : kLayoutBlocks)
            settings.DeleteNode(root, {QLatin1String(name)});
    buffers.Sheet.SetRow(0);
    const QString code = buffers.Sheet.GetString(slwSUMLISTKUBN);
    const bool priceSheet = SheetKindBase(SheetKindFromCode(code)) == skPriceBreakdown;
    TMemTLW &units = buffers.Units;
    QString figure;
    std::vector<TXMLNodePtr> rootLines;
    for (int i = 0; i < units.Count(); ++i) {
        units.SetRow(i);
        if (!IsLive(units))
            continue;
        units.SetString(tlwTANSLISTKUBN, code);
        TXMLTag old;
        old.SetTagText(units.GetString(tlwTANSLISTSANSIKI));
        TXMLNode *oldCalc = old.GetNode(old.FindRoot(), {kCalc});
        if (units.IsRootRow()) {
            // The root row gets a new document holding only what is copied into it: three
            // calculation elements and, for a price breakdown, two more blocks. The figure and the
            // lines leave the root this way.
            TXMLTag fresh;
            TXMLNode *calc = fresh.ForceNode(fresh.ForceRoot(), {kCalc});
            for (const char *keep : {"%ans", "%per", "%unt"})
                if (TXMLNode *e = old.GetNode(oldCalc, {QLatin1String(keep)}))
                    fresh.CopyNode(calc, e);
            if (priceSheet)
                for (const char *keep : {"%blktankakeiyaku", "%blztankakeiyaku"})
                    if (TXMLNode *e = old.GetNode(old.FindRoot(), {QLatin1String(keep)}))
                        fresh.CopyNode(fresh.FindRoot(), e);
            figure = old.ReadString(oldCalc, QStringLiteral("%fig"));
            rootLines.clear();
            // The lines are cloned because the document they belong to ends with this pass of the
            // loop, while they are needed for a later row.
            for (TXMLNode *e : Elements(oldCalc))
                if (TXMLTag::SameTagName(e->Name(), QStringLiteral("line")))
                    rootLines.push_back(e->CloneDeep());
            units.SetString(tlwTANSLISTSANSIKI, fresh.GetTagText());
            continue;
        }
        // Either the root had no figure or an earlier material already took it; the row then keeps
        // its document.
        if (figure.isEmpty())
            continue;
        TXMLNode *calc = old.ForceNode(old.ForceRoot(), {kCalc});
        // The row's own lines are taken out and put back last. The order becomes the new detail
        // line with the figure, then the root's lines, then the material's own.
        std::vector<TXMLNodePtr> ownLines;
        for (TXMLNode *e : Elements(calc))
            if (TXMLTag::SameTagName(e->Name(), QStringLiteral("line"))) {
                ownLines.push_back(e->CloneDeep());
                old.DeleteNode(e);
            }
        TXMLNode *detail = old.AddNode(calc, {QStringLiteral("line")});
        old.WriteString(detail, figure, QStringLiteral("%fig"));
        old.WriteString(detail, QStringLiteral("詳細図"), QStringLiteral("%typ"));
        for (auto &line : rootLines)
            calc->AppendChild(std::move(line));
        for (auto &line : ownLines)
            calc->AppendChild(std::move(line));
        rootLines.clear();
        units.SetString(tlwTANSLISTSANSIKI, old.GetTagText());
        // Clearing the figure keeps the following materials from receiving it as well.
        figure.clear();
    }
}

// The sheet row already holds the new code, so the old kind has to be passed in. Live calculation
// and unit rows take the new code first; then the document and the links are moved to the new
// columns.
void ConvertTableLayout(const TStyleBuffers &buffers, int oldKind)
{
    buffers.Sheet.SetRow(0);
    const QString code = buffers.Sheet.GetString(slwSUMLISTKUBN);
    const int newKind = SheetKindFromCode(code);
    for (int i = 0; i < buffers.Calc.Count(); ++i) {
        buffers.Calc.SetRow(i);
        if (buffers.Calc.GetInteger(clwDELCOUNT) == 0)
            buffers.Calc.SetString(clwCALCLISTKUBN, code);
    }
    for (int i = 0; i < buffers.Units.Count(); ++i) {
        buffers.Units.SetRow(i);
        if (IsLive(buffers.Units))
            buffers.Units.SetString(tlwTANSLISTKUBN, code);
    }
    const TLayoutShift shift{TableColumnCount(newKind), TableColumnCount(oldKind),
                             TableHeadRowCount(newKind), TableHeadRowCount(oldKind)};
    TXMLTag &doc = buffers.SheetXml;
    TXMLNode *root = doc.FindRoot();
    if (!root)
        return;
    // The third field of the sheet element is the column count. Short text is filled up to three
    // fields before it is set.
    if (shift.NewCols >= 0) {
        TCSVList csv;
        for (TXMLNode *e : Elements(doc.GetNode(root, {QStringLiteral("%sheetattr")}))) {
            const auto text = doc.GetNodeText(e);
            if (!TXMLTag::SameTagName(e->Name(), QStringLiteral("%sheet")) || !text ||
                text->isEmpty())
                continue;
            csv.SetCSVText(*text);
            while (csv.size() < 3)
                csv << QString();
            csv[2] = QString::number(shift.NewCols);
            doc.WriteString(e, csv.GetCSVText(), QString());
        }
    }
    // These three calls run even when the new kind has no table: NewCols is then -1 and the
    // indexed elements of the named families are all deleted.
    RemapFamilies(doc, doc.GetNode(root, {QStringLiteral("%colsattr")}), {QStringLiteral("list")},
                  shift);
    RemapFamilies(doc, doc.GetNode(root, {QStringLiteral("%cellattr")}),
                  {QStringLiteral("cell"), QStringLiteral("cols")}, shift);
    RemapFamilies(doc, doc.GetNode(root, {QStringLiteral("%celldata")}), {QStringLiteral("cell")},
                  shift);
    // Without a new table there are no columns to check the link positions against, so the links
    // stay as they are.
    if (shift.NewCols < 0)
        return;
    RemapLinkElements(doc, root, shift);
    // The link list exists only for a sheet embedded in a formula sheet; otherwise the pointer is
    // null.
    if (buffers.Links)
        RemapLinkList(*buffers.Links, shift);
}

} // namespace zq::calcsheets
