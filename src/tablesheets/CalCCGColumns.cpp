// The general table's page layout, column items and column formulas.
#include "CalCCGColumns.h"

#include "calcsheets/LsEditCCG.h"
#include "foundation/LibCSV.h"
#include "foundation/LibText.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace zq {

namespace {

using calcsheets::TLsEditCCG;

const QString kSheetForm = QStringLiteral("%sheetform");

// Reads and writes of the layout and the column elements both go through this node under the root,
// so the two sides use one place in the document.
TXMLNode *Form(const TXMLTag &document)
{
    return document.FindNode(document.FindRoot(), {kSheetForm});
}

// Excel width units of the printable width at 100 %.
int BasePageWidth(bool a3, bool portrait)
{
    if (a3)
        return portrait ? 134 : 196;
    return portrait ? 92 : 134;
}

// Relative share of the page width by item type, not a width in itself: a text and two number
// columns weigh 15 + 13 + 13 = 41, and the text column is due 15/41 of the page.
int Weight(int32_t type)
{
    switch (type) {
    case ctText:
        return 15;
    case ctStation:
    case ctFormulaText:
        return 20;
    default:
        return 13;
    }
}

} // namespace

// Fields are picked by position in the "%sheet" line. A missing paper field gives A4, a missing
// orientation portrait and a missing totals field printed totals, because only "8", "0" and "0"
// select the opposite.
TCalCCGLayout ReadCalCCGLayout(const TXMLTag &document)
{
    TCSVList sheet;
    sheet.SetCSVText(document.ReadString(Form(document), QStringLiteral("%sheet")));
    TCalCCGLayout l;
    l.A3 = sheet.ReadString(10, QString()) == u"8";
    l.Portrait = sheet.ReadString(9, QString()) != u"0";
    l.Zoom = TLsEditCCG::ClampZoom(sheet.ReadInteger(11, 0));
    l.ColumnCount = TLsEditCCG::ClampCount(sheet.ReadInteger(2, 0));
    // The row limit is handed the paper and the orientation, so both have to be read before this
    // line.
    l.RowsPerPage = TLsEditCCG::ClampRows(sheet.ReadInteger(12, 0), l.A3, l.Portrait);
    l.HeaderRows = std::clamp(sheet.ReadInteger(7, 1), 1, calcsheets::HeadLinesMax);
    l.PrintTotals = sheet.ReadString(5, QString()) != u"0";
    // The printable width shrinks in print by the zoom, so the sheet holds more at a lower one.
    const int pixels = ExcelWidthToPixel(false, BasePageWidth(l.A3, l.Portrait));
    // At a zoom of 50 the pixel count doubles, at 200 it halves. Zoom is the divisor, which is why
    // the clamped value is used and not the field as read.
    l.PageWidth = int(PixelToExcelWidth(false, int(Extended(pixels) * 100 / l.Zoom)));
    return l;
}

// Returns the 1-based column, or 0 for no column. The number found is turned back into letters and
// compared with the half-width, upper-case name: should "b1" be taken as column 2, "B" still
// differs from "B1" and the name is rejected.
int TColObjList::ColumnOfName(const QString &name, int count)
{
    const int32_t column = XlsColOfRef(name);
    if (column < 1 || column > count)
        return 0;
    return XlsColName(column) == LCMapStr(name, kMapHalfWidth | kMapUpperCase) ? column : 0;
}

// Works in passes: make the items, read their elements, collect the averaged and distance columns,
// then compile. With updateOnly the layout's column count is not applied.
void TColObjList::LoadColumnDefs(const TXMLTag &document, const TCalCCGLayout &layout,
                                 bool updateOnly, const TVariableLookup &variables)
{
    m_caseSensitive = GlobalSettings.BasicSysAnsCaseSensitive;
    m_variables.Clear();
    TXMLNode *form = Form(document);
    if (!updateOnly) {
        m_items.clear();
        for (int i = 0; i < layout.ColumnCount; ++i) {
            auto item = std::make_unique<TColObjItem>();
            item->Index = i;
            item->GridCol = i + 1;
            item->Name = TLsEditCCG::ItemLetter(i);
            m_items.push_back(std::move(item));
        }
    }
    for (auto &item : m_items) {
        const auto text =
            document.GetNodeText(form, TXMLTag::MakeTagName(QStringLiteral("%cols"), item->Index));
        // An item without an element stays as it is: the defaults for a new column, the previous
        // settings when updating.
        if (!text)
            continue;
        const calcsheets::TKomk k = TLsEditCCG::ReadKomk(*text);
        item->Name = k.Name;
        item->ItemType = k.Type;
        item->RoundKind = k.RoundKind;
        item->RoundDigits = k.Digits;
        item->Formula = k.Formula;
        item->SumTotal = k.Subtotal;
        item->VarName = k.Variable;
        item->Average = k.Average;
    }
    m_averageLetters.clear();
    m_distanceColumns.clear();
    for (const auto &item : m_items) {
        // Compile builds its letter the same way from a 1-based column, so index 1 here and column
        // 2 there both give "b". The two spellings have to stay alike for the lookup to match.
        if (item->Average)
            m_averageLetters << QString(QChar(u'a' + item->Index));
        if (item->ItemType == ctDistance)
            m_distanceColumns.push_back(item->Index);
    }
    m_averageLetters.sort();
    // Compiling waits until every item is read, since a formula may refer to a later column and
    // needs to know whether that one is averaged.
    for (auto &item : m_items)
        Compile(*item, variables);
}

void TColObjList::WriteColumnDefs(TXMLTag &document) const
{
    TXMLNode *form = Form(document);
    for (const auto &item : m_items) {
        const QString name = TXMLTag::MakeTagName(QStringLiteral("%cols"), item->Index);
        if (!document.GetNodeText(form, name))
            continue;
        calcsheets::TKomk k;
        k.Name = item->Name;
        // Without the clamp the cast to a byte would wrap, turning 300 into 44 instead of 255.
        k.Type = uint8_t(std::clamp(item->ItemType, 0, 255));
        k.RoundKind = item->RoundKind;
        k.Digits = item->RoundDigits;
        k.Formula = item->Formula;
        k.Subtotal = item->SumTotal;
        k.Variable = item->VarName;
        k.Average = item->Average;
        document.WriteString(form, TLsEditCCG::WriteKomk(k), name);
    }
}

// Keeps one entry per name: when several formulas use the same variable, the token compiled last
// overwrites the entry.
void TColObjList::KeepVariable(const TRPItem &token)
{
    const int at = m_variables.IndexOf(token.Name());
    TRPItem *entry = at >= 0 ? m_variables.GetItem(at) : m_variables.NewItem(false);
    *entry = token;
}

// Sorts each name token into one of three kinds: column reference, number from a host variable, or
// unresolved. Tokens of other kinds stay as the engine made them.
void TColObjList::Compile(TColObjItem &item, const TVariableLookup &variables)
{
    item.Tokens.Clear();
    item.UsesAverage = false;
    m_engine.Tokenize(QStringList{item.Formula}, item.Tokens, m_caseSensitive);
    for (int i = 0; i < item.Tokens.Count(); ++i) {
        TRPItem &t = *item.Tokens.GetItem(i);
        if (t.Kind() != RPKind::Name)
            continue;
        // Columns are tried before variables, so in a table of three columns "b" is column 2 even
        // if the host has a variable b. Column references never reach the variable list.
        if (const int column = ColumnOfName(t.Name(), Count())) {
            t.SetKind(kColumnRefKind);
            if (m_averageLetters.contains(QString(QChar(u'a' + column - 1))))
                item.UsesAverage = true;
            continue;
        }
        if (const TRPItem *variable = variables ? variables(t.Name()) : nullptr) {
            // Only kind, value and rounding change. The token keeps its name, by which ValueText
            // tells a variable from a typed number.
            t.SetKind(RPKind::Number);
            t.SetValue(variable->Value());
            t.SetRoundKind(variable->RoundKind());
            t.SetDigits(variable->Digits());
        } else {
            t.SetKind(kUnresolvedKind);
        }
        KeepVariable(t);
    }
}

// Shares out pixels from the last column back to the second. On a page of 1000 pixels with one
// text and two number columns, each number column is due 1000 * 13 / 41 = 317 and the first gets
// about 366.
void TColObjList::LayOutWidths(const TCalCCGLayout &layout)
{
    // An empty list must stop here: size() - 1 would wrap around and front() would have no item.
    if (m_items.empty())
        return;
    int sum = 0;
    for (const auto &item : m_items)
        sum += Weight(item->ItemType);
    const int page = ExcelWidthToPixel(false, layout.PageWidth);
    int taken = 0;
    for (size_t i = m_items.size() - 1; i > 0; --i) {
        TColObjItem &item = *m_items[i];
        item.Width = int(PixelToExcelWidth(false, page * Weight(item.ItemType) / sum));
        // Adds up the width as stored, converted back to pixels, so the rounding losses end up in
        // the first column.
        taken += ExcelWidthToPixel(false, item.Width);
    }
    m_items.front()->Width = int(PixelToExcelWidth(false, page - taken));
}

QString TColObjList::ValueText(const TRPItem &token)
{
    if (token.Kind() != RPKind::Number)
        return token.Text();
    // A host variable by its value, a number as typed.
    const bool literal =
        !token.Name().isEmpty() && (token.Name()[0].isDigit() || token.Name()[0] == u'.');
    QString value = token.Text();
    if (!literal)
        TRPCore::ValueText(&token, value);
    return value;
}

// Joins the compiled tokens into a formula for one row; the column letters are kept as typed and
// the row number is appended.
QString TColObjList::RowFormula(const TColObjItem &item, int row, bool startRow,
                                bool subtotal) const
{
    if (!item.Computed() || subtotal || (startRow && (item.Average || item.UsesAverage)))
        return QString();
    QString text;
    for (int i = 0; i < item.Tokens.Count(); ++i) {
        const TRPItem &t = *item.Tokens.GetItem(i);
        switch (t.Kind()) {
        case RPKind::HiddenText:
        case RPKind::Hash:
        case RPKind::EndOfLine:
            break;
        case RPKind::Binary:
        case RPKind::Constant:
            text += TRPLib::OutputText(t);
            break;
        case RPKind::Number:
            text += ValueText(t);
            break;
        case kUnresolvedKind:
            text += QStringLiteral("#REF");
            break;
        case kColumnRefKind:
            // For column b in row 5 an averaged item gets "((b4+b5)/2)", any other "b5". The outer
            // brackets keep the average a single operand beside * or /.
            text += item.Average
                        ? QStringLiteral("((%1%2+%1%3)/2)").arg(t.Text()).arg(row - 1).arg(row)
                        : t.Text() + QString::number(row);
            break;
        default:
            text += t.Text();
        }
    }
    // A formula that leaves no text, such as one of skipped tokens only, gives an empty string and
    // not a lone "=".
    return text.trimmed().isEmpty() ? QString() : u'=' + text;
}

} // namespace zq
