/*
 * Holds the pieces a hand-over document is put together from: number and code forms, helpers that
 * read and change the child elements of a row, the flattening of nested rows, and the framing and
 * saving of the document. The functions work on the nodes and texts handed in and keep no state
 * between calls; the running order number of the flattening lives in the caller's counter. A
 * document is prepared before rows go into it and saved last.
 */
#include "handover/xml/C34Document.h"

#include "formula/rules/ItemCodes.h"
#include "foundation/IniFile.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextFile.h"
#include "foundation/XMLDoc.h"
#include "handover/xml/HandoverFile.h"

#include <algorithm>

namespace zq {

namespace {

const QString kOrder = QStringLiteral("DATA_ORDER");
const QString kLevel = QStringLiteral("TREE_LEVEL");
const QString kPicked = QStringLiteral("SENTAKUSIGN");

bool IsBlank(const TXMLNode *n)
{
    return n->IsText() && n->Value().trimmed().isEmpty();
}

} // namespace

QString FormatQuantity6(Extended value)
{
    return FormatFloatPattern(QStringLiteral("0.000000"), value);
}

QString FormatNumber8(Extended value)
{
    return FormatFloatPattern(QStringLiteral("0.########"), value);
}

QString LevelNameTag(int level)
{
    // Level 4 gives "L4_NAME" while 5, 6 and 9 all give "L6_NAME", so no row is named by
    // "L5_NAME".
    return QStringLiteral("L%1_NAME").arg(level >= 5 ? 6 : level);
}

bool UsesShiftedCorrections(const QString &parentCode, const QString &machineClass1)
{
    return !IsUntenCode(parentCode) && machineClass1 != QLatin1String("G");
}

QString ShiftCorrectionValue(int number, const QString &text, int delta)
{
    if (number != 2 && number != 3 && number != 5)
        return text;
    // With a delta of -1, "3" becomes "2" and "0" stays "0".
    return QString::number(std::max(0, StrToIntSafe(text) + delta));
}

QString HandoverNodeCode(int level, const QString &division, const QString &originalCode,
                         const QString &code, const QString &sequence)
{
    if (!division.isEmpty() && !originalCode.isEmpty())
        return originalCode;
    return MakeCodeWithTail(level, code, sequence);
}

QString HandoverUnitCode(const QString &zairCode, const QString &taniCode)
{
    const QString code = zairCode.trimmed();
    // The test for an empty code has to stand here: contains() is true for an empty text, so
    // without it a row lacking a material code would take its unit code.
    if (!code.isEmpty() && taniCode.contains(code))
        return taniCode.trimmed();
    return code;
}

QString ElementText(const TXMLNode *row, const QString &name)
{
    // A null row reads as empty, which lets ParentTankaCode pass on the parent of a topmost row
    // unchecked.
    const TXMLNode *e = row ? row->FirstChildElement(name) : nullptr;
    if (!e)
        return QString();
    QString text;
    // The content may be split over several text nodes, so they are joined; text inside nested
    // elements is not taken.
    for (const TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
        if (c->IsText())
            text += c->Value();
    return text;
}

QString ParentTankaCode(const TXMLNode *row)
{
    return row ? ElementText(row->ParentNode(), QStringLiteral("TANKA_CODE")) : QString();
}

QString FirstMachineClass(const TXMLNode *row)
{
    return ElementText(row, QStringLiteral("KIKAIKBN1"));
}

TXMLNode *AddElement(TXMLNode *row, const QString &name, const QString &text)
{
    TXMLNode *e = row->AppendChild(TXMLNode::NewElement(name));
    if (!text.isEmpty())
        e->AppendChild(TXMLNode::NewText(text));
    return e;
}

void AddElementIfAny(TXMLNode *row, const QString &name, const QString &text)
{
    if (!text.isEmpty())
        AddElement(row, name, text);
}

TXMLNode *SetElement(TXMLNode *row, const QString &name, const QString &text)
{
    TXMLNode *e = row->FirstChildElement(name);
    if (!e)
        return AddElement(row, name, text);
    // Refilling the element in place keeps its position among its siblings, which removing and
    // appending it would not. Nested elements go along with the old text.
    e->RemoveChildren();
    if (!text.isEmpty())
        e->AppendChild(TXMLNode::NewText(text));
    return e;
}

void RemoveElement(TXMLNode *row, const QString &name)
{
    if (TXMLNode *e = row->FirstChildElement(name))
        e->Detach();
}

// Dest must not be Source, since the loop would then run on into the rows it appends itself.
void FlattenHandoverRows(TXMLNode *dest, TXMLNode *source, int &counter)
{
    for (TXMLNode *row = source->FirstChild(); row; row = row->NextSibling()) {
        if (!row->IsElement() || row->Name() != kHandoverRow)
            continue;
        // Leaving here also skips the recursion at the end of the loop, which is what drops the
        // rows below.
        if (StrToIntSafe(ElementText(row, kLevel)) >= 5 &&
            StrToIntSafe(ElementText(row, kPicked)) == 0)
            continue;
        TXMLNode *copy = dest->AppendChild(TXMLNode::NewElement(kHandoverRow));
        for (TXMLNode *c = row->FirstChild(); c;) {
            // The next sibling is fetched first because detaching c takes it out of the chain
            // being walked.
            TXMLNode *next = c->NextSibling();
            // Nested rows stay behind in the source row, where the recursion below still has to
            // find them.
            if (c->IsElement() ? c->Name() != kHandoverRow : !IsBlank(c))
                copy->AppendChild(c->Detach());
            c = next;
        }
        // A row that brought no order element gets none and uses up no number. From a counter of
        // 0, a row, its child and the next row get 1, 2 and 3.
        if (copy->FirstChildElement(kOrder))
            SetElement(copy, kOrder, QString::number(++counter));
        FlattenHandoverRows(dest, row, counter);
    }
}

TPremiumRates ParsePremiumRates(const std::optional<QString> &text)
{
    TPremiumRates rates;
    if (!text)
        return rates;
    TCSVList line;
    // The leading comma puts the rates into fields 1 and 2: "8" is read as ",8" and gives 8 and
    // 50, ",40" as ",,40" and gives 6 and 40.
    line.SetCSVText(QLatin1Char(',') + *text);
    rates.Rate1 = line.ReadFloat(1, rates.Rate1);
    rates.Rate2 = line.ReadFloat(2, rates.Rate2);
    return rates;
}

TPremiumRates LoadPremiumRates(const QString &iniFileName)
{
    const TIniFile ini(iniFileName);
    const QString section = QStringLiteral("設定"), key = QStringLiteral("一括割増率");
    if (!ini.ValueExists(section, key))
        return ParsePremiumRates(std::nullopt);
    return ParsePremiumRates(ini.ReadString(section, key, QString()));
}

void PrepareHandoverDocument(TXMLDoc &doc)
{
    doc.SetEncoding(QStringLiteral("MS932"));
    doc.SetIndent(true, QStringLiteral("  "));
    doc.SetRootName(kHandoverRoot);
    doc.ForceRoot();
}

void SaveHandoverDocument(TXMLDoc &doc, const QString &fileName)
{
    try {
        doc.SaveXMLFile(fileName);
    } catch (const EZQError &) {
        // The lower-level error is replaced by one message made from the file name; exceptions of
        // other types pass through unchanged.
        throw EFileError(HandoverWriteErrorText(fileName));
    }
}

} // namespace zq
