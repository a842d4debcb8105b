/*
 * Moves embedded sheets and drawings between their objects in memory and the XML of a clipboard
 * payload. Loading goes from cheap tests to costly ones: raw size, claimed length, parsing,
 * element count, with each refusal thrown as EPayloadError. The write and read functions come in
 * pairs that share their element names, so a change to one side needs the same change on the
 * other. The keys of the copying design are written as 0, because they mean nothing in the design
 * that receives the paste.
 */
#include "calcsheets/Payloads.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/CalcBlock.h"
#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/XMLNode.h"

#include <vector>

namespace zq::calcsheets {

namespace {

const QString kObjItem = QStringLiteral("OBJITEM");
const QString kData = QStringLiteral("DATA");

// The length a compressed container claims, read before anything is inflated.
void CheckContainerLength(const QByteArray &bytes)
{
    // Bytes that claim no container length pass here and are left to the parser. A claim of 0, or
    // of more than 256 << 20 = 268435456 bytes, is refused.
    const std::optional<quint64> length = ContainerLength(bytes, kMagicXml);
    if (length && (*length == 0 || *length > quint64(kMaxPayloadXmlBytes)))
        throw EPayloadError();
}

int CountElements(TXMLNode *root)
{
    int count = 0;
    // The open nodes are kept in a vector instead of recursing, so deeply nested XML cannot use up
    // the call stack. Root must not be null.
    std::vector<TXMLNode *> open{root};
    while (!open.empty()) {
        TXMLNode *n = open.back();
        open.pop_back();
        if (!n->IsElement())
            continue;
        // Counting ends one past the limit: with 1000000 allowed, the result is at most 1000001,
        // which is enough for the callers' "greater than" test.
        if (++count > kMaxPayloadElements)
            return count;
        for (TXMLNode *c = n->FirstChild(); c; c = c->NextSibling())
            open.push_back(c);
    }
    return count;
}

// One record of a buffer as child elements of Node, the given key fields written as 0.
void WriteRecord(TMyMem &mem, TXMLTag &xml, TXMLNode *node, std::initializer_list<int> keys)
{
    // The keys must come after the record, which writes their real values.
    mem.WriteXML(xml, node);
    for (int field : keys)
        xml.WriteInteger(node, 0, mem.Fields()[size_t(field)].Name);
}

// One record appended from Node (defaults for a null node), its key fields set to 0.
void ReadRecord(TMyMem &mem, const TXMLTag &xml, TXMLNode *node, std::initializer_list<int> keys)
{
    mem.AddRow();
    mem.ReadXML(const_cast<TXMLTag &>(xml), node);
    // Zeroed after ReadXML, which would otherwise leave the keys found in the text.
    for (int field : keys)
        mem.SetInteger(field, 0);
}

void WriteSheetObject(TCalcItem &c, TXMLTag &xml, TXMLNode *obj)
{
    const TLsObj &s = c.Sheet;
    TXMLNode *ls = xml.ForceNode(obj, {QStringLiteral("LsObj")});
    xml.WriteInteger(ls, 0, QStringLiteral("LsNo"));
    xml.WriteInteger(ls, s.LsOrder, QStringLiteral("LsOrder"));
    xml.WriteInteger(ls, s.LsTyp, QStringLiteral("LsTyp"));
    xml.WriteInteger(ls, s.LsLCf, QStringLiteral("LsLCf"));
    xml.WriteInteger(ls, s.LsMrk, QStringLiteral("LsMrk"));
    xml.WriteInteger(ls, s.LsISlt, QStringLiteral("LsISlt"));
    xml.WriteInteger(ls, s.LsWSlt, QStringLiteral("LsWSlt"));
    xml.WriteBool(ls, s.LsKosn, QStringLiteral("LsKosn"));
    xml.WriteBool(ls, s.LsLock, QStringLiteral("LsLock"));
    xml.WriteString(ls, s.LsNam, QStringLiteral("LsNam"));
    // The field LsSybt travels under the element name "LsBlk"; ReadSheetObject looks for it there
    // too.
    xml.WriteString(ls, s.LsSybt, QStringLiteral("LsBlk"));
    xml.WriteBool(ls, s.LsUserLDef, QStringLiteral("LsUserLDef"));
    xml.WriteString(ls, s.LsUserLNam, QStringLiteral("LsUserLNam"));
    // The tree and sheet buffers are written as one record each, the current one, directly under
    // their element. The calculation and unit rows below can be many and go out as "DATA"
    // elements.
    if (c.TreeRows.Count() > 0)
        WriteRecord(c.TreeRows, xml, xml.ForceNode(obj, {QStringLiteral("TRW")}),
                    {trwTREENO, trwPARENTNO});
    if (c.SheetRow.Count() > 0)
        WriteRecord(c.SheetRow, xml, xml.ForceNode(obj, {QStringLiteral("SLW")}),
                    {slwSUMLISTNO, slwTREENO});
    WritePayloadRecords(c.CalcRows, xml, xml.ForceNode(obj, {QStringLiteral("CLW")}),
                        {clwCALCLISTNO, clwSUMLISTNO});
    WritePayloadRecords(c.UnitRows, xml, xml.ForceNode(obj, {QStringLiteral("TLW")}),
                        {tlwTANSLISTNO, tlwSUMLISTNO});
    WriteCalcBlock(c, xml, obj);
}

void ReadSheetObject(TCalcItem &c, const TXMLTag &xml, TXMLNode *obj, bool caseSensitive)
{
    TLsObj &s = c.Sheet;
    TXMLNode *ls = xml.GetNode(obj, {QStringLiteral("LsObj")});
    s.LsNo = 0;
    s.LsOrder = xml.ReadInteger(ls, QStringLiteral("LsOrder"), 0);
    s.LsTyp = xml.ReadInteger(ls, QStringLiteral("LsTyp"), 0);
    s.LsLCf = qint16(xml.ReadInteger(ls, QStringLiteral("LsLCf"), 0));
    // LsCon has no element of its own in the payload, so it takes the value just read for LsLCf.
    s.LsCon = s.LsLCf;
    s.LsMrk = quint8(xml.ReadInteger(ls, QStringLiteral("LsMrk"), 0));
    s.LsISlt = quint8(xml.ReadInteger(ls, QStringLiteral("LsISlt"), 0));
    s.LsWSlt = quint8(xml.ReadInteger(ls, QStringLiteral("LsWSlt"), 0));
    s.LsKosn = xml.ReadBool(ls, QStringLiteral("LsKosn"), false);
    s.LsLock = xml.ReadBool(ls, QStringLiteral("LsLock"), false);
    s.LsNam = xml.ReadString(ls, QStringLiteral("LsNam"));
    s.LsSybt = xml.ReadString(ls, QStringLiteral("LsBlk"));
    s.LsUserLDef = xml.ReadBool(ls, QStringLiteral("LsUserLDef"), false);
    s.LsUserLNam = xml.ReadString(ls, QStringLiteral("LsUserLNam"));
    // These two reads append a row even when the payload has no such element, so the object has a
    // tree row and a sheet row afterwards. Reading twice into the same object would append a
    // second one.
    ReadRecord(c.TreeRows, xml, xml.GetNode(obj, {QStringLiteral("TRW")}), {trwTREENO});
    ReadRecord(c.SheetRow, xml, xml.GetNode(obj, {QStringLiteral("SLW")}), {slwSUMLISTNO});
    ReadPayloadRecords(c.CalcRows, xml, xml.GetNode(obj, {QStringLiteral("CLW")}),
                       {clwCALCLISTNO, clwSUMLISTNO});
    ReadPayloadRecords(c.UnitRows, xml, xml.GetNode(obj, {QStringLiteral("TLW")}),
                       {tlwTANSLISTNO, tlwSUMLISTNO});
    ReadCalcBlock(c, xml, obj, caseSensitive);
}

void WriteFigureObject(TFigrObj &f, TXMLTag &xml, TXMLNode *obj)
{
    xml.WriteInteger(obj, 0, QStringLiteral("%fig"));
    xml.WriteString(obj, f.FileName, QStringLiteral("%fnm"));
    xml.WriteBool(obj, f.PrintFrame, QStringLiteral("%ffr"));
    xml.WriteBool(obj, f.PrintHead, QStringLiteral("%fhd"));
    WriteFigureLinks(f, xml, obj);
}

void ReadFigureObject(TFigrObj &f, const TXMLTag &xml, TXMLNode *obj)
{
    // The number under "%fig" is not consulted: a pasted drawing starts with 0 whatever the text
    // says.
    f.FigNo = 0;
    f.FileName = xml.ReadString(obj, QStringLiteral("%fnm"));
    // As stored lines read them: an absent flag is set.
    f.PrintFrame = xml.ReadBool(obj, QStringLiteral("%ffr"), true);
    f.PrintHead = xml.ReadBool(obj, QStringLiteral("%fhd"), true);
    ReadFigureLinks(f, xml, obj);
}

// Sets the element Name under Line to 0 when it is there.
void ZeroKey(TXMLTag &xml, TXMLNode *line, const QString &name)
{
    // Writing without this test would add the key element to lines that never had one.
    if (xml.GetNodeText(line, name))
        xml.WriteInteger(line, 0, name);
}

void ClearLineKeys(TXMLTag &body, TXMLNode *block, bool keepPasted)
{
    for (TXMLNode *line : BlockLines(body, block)) {
        // A line with its own "OBJITEM" is passed over when KeepPasted is set, so whatever its key
        // elements hold stays as it is.
        if (keepPasted && HasObjItem(body, line))
            continue;
        ZeroKey(body, line, QStringLiteral("%cln"));
        ZeroKey(body, line, QStringLiteral("%fig"));
    }
}

} // namespace

EPayloadError::EPayloadError()
    : EZQError(
          QStringLiteral("クリップボードのデータが正しくないため、貼り付けることは出来ません。"))
{
}

void LoadPayload(const QByteArray &bytes, TXMLTag &doc)
{
    if (bytes.isEmpty() || bytes.size() > kMaxPayloadBytes)
        throw EPayloadError();
    // Has to precede LoadFromBytes, since the claimed length can only spare the work of inflating
    // if it is tested first.
    CheckContainerLength(bytes);
    try {
        doc.LoadFromBytes(bytes);
    } catch (const std::exception &) {
        throw EPayloadError();
    }
    TXMLNode *root = doc.FindRoot();
    // At this point Doc already holds the parsed content, so after this exception the caller must
    // not go on with Doc.
    if (!root || CountElements(root) > kMaxPayloadElements)
        throw EPayloadError();
}

void LoadPayloadBody(const QString &text, TXMLTag &doc)
{
    // A blank body is valid, not damaged: it gives a document with just a root, so callers find
    // one in either case.
    if (text.trimmed().isEmpty()) {
        doc.NewDocument();
        doc.ForceRoot();
        return;
    }
    try {
        doc.LoadFromString(text);
    } catch (const std::exception &) {
        throw EPayloadError();
    }
    if (!doc.FindRoot() || CountElements(doc.FindRoot()) > kMaxPayloadElements)
        throw EPayloadError();
}

void WritePayloadRecords(TMyMem &mem, TXMLTag &xml, TXMLNode *node, std::initializer_list<int> keys)
{
    // The loop moves the buffer's current row, so the caller's position is kept and put back. An
    // empty buffer has no row to return to.
    const int current = mem.RowIndex();
    for (int i = 0; i < mem.Count(); ++i) {
        mem.SetRowIndex(i);
        WriteRecord(mem, xml, xml.AddNode(node, {kData}), keys);
    }
    if (mem.Count() > 0)
        mem.SetRowIndex(current);
}

void ReadPayloadRecords(TMyMem &mem, const TXMLTag &xml, TXMLNode *node,
                        std::initializer_list<int> keys)
{
    // Without a "DATA" element nothing is appended, unlike the single-record reads, which add a
    // default row.
    for (TXMLNode *d = xml.GetNode(node, {kData}); d; d = xml.NextNode(d))
        ReadRecord(mem, xml, d, keys);
}

bool HasObjItem(const TXMLTag &xml, TXMLNode *line)
{
    return xml.GetNode(line, {kObjItem}) != nullptr;
}

void WriteObjItem(TObjItem &object, TXMLTag &xml, TXMLNode *line)
{
    // The element is made before the kind is tested, so an object of another kind, or one without
    // its record, gets an empty "OBJITEM", and HasObjItem is true for that line as well.
    TXMLNode *obj = xml.ForceNode(line, {kObjItem});
    if (object.Kind == rkSheet && object.Calc)
        WriteSheetObject(*object.Calc, xml, obj);
    else if (IsFigureKind(object.Kind) && object.Figure)
        WriteFigureObject(*object.Figure, xml, obj);
}

void ReadObjItem(TObjItem &object, const TXMLTag &xml, TXMLNode *line, bool caseSensitive)
{
    TXMLNode *obj = xml.GetNode(line, {kObjItem});
    // The record is filled, not created: Kind and the matching Calc or Figure must be set before
    // the call, or nothing is read.
    if (object.Kind == rkSheet && object.Calc)
        ReadSheetObject(*object.Calc, xml, obj, caseSensitive);
    else if (IsFigureKind(object.Kind) && object.Figure)
        ReadFigureObject(*object.Figure, xml, obj);
}

void WritePayloadLines(TXMLTag &body, const TRowList *rows)
{
    TXMLNode *root = body.ForceRoot();
    // The lines of the old block stay in the body with or without Rows, so their keys are cleared
    // before the two cases part.
    ClearLineKeys(body, body.GetNode(root, {kOldCalcBlock}), false);
    TXMLNode *calc = body.ForceNode(root, {kCalcBlock});
    // A null Rows and an empty one differ: null keeps the present lines and clears their keys,
    // while an empty list deletes them all and writes none.
    if (!rows) {
        ClearLineKeys(body, calc, false);
        return;
    }
    for (TXMLNode *line : BlockLines(body, calc))
        body.DeleteNode(line);
    for (const auto &row : *rows) {
        TObjItem *obj = row->Object;
        if (row->Kind == rkFormula) {
            // Each row kind has its own line form. A sheet or drawing row whose object is missing
            // matches no branch and leaves no line.
            AddFormulaLine(body, calc, *row);
        } else if (row->Kind == rkSheet && obj && obj->Calc) {
            TXMLNode *line = body.AddNode(calc, {kLine});
            WriteSheetLineTail(body, line, 0);
            // A detached sheet still gets its line, with key 0, but no content; HasObjItem is then
            // false for it.
            if (!obj->Calc->Detached)
                WriteObjItem(*obj, body, line);
        } else if (IsDrawingKind(row->Kind) && obj && obj->Figure) {
            TXMLNode *line = body.AddNode(calc, {kLine});
            TObjectContainer &box = obj->Container();
            // The links go ahead of the line's tail and the OLE data after it, both only for a
            // container that holds content.
            if (box.GetContentKind() != 0)
                WriteFigureLinks(*obj->Figure, body, line);
            WriteDrawingLineTail(body, line, row->Kind, *obj->Figure, 0);
            if (box.GetContentKind() != 0)
                WriteOleFigure(body, line, box);
            WriteObjItem(*obj, body, line);
        } else if (row->Kind == rkPageBreak) {
            AddPageBreakLine(body, calc);
        }
    }
}

void ClearForeignKeys(TXMLTag &body)
{
    TXMLNode *root = body.FindRoot();
    // Lines with content are spared in the current block only; in the old block the keys are
    // cleared in every line.
    ClearLineKeys(body, body.GetNode(root, {kCalcBlock}), true);
    ClearLineKeys(body, body.GetNode(root, {kOldCalcBlock}), false);
}

} // namespace zq::calcsheets
