/*
 * Moves the records of embedded sheets and drawings between memory and XML, and builds and updates
 * an embedded sheet's work-table row. Variables and links are stored as one element each whose
 * text is a CSV line, so each reader must take the fields in the order its writer puts them. For a
 * new sheet, InitEmbeddedSheetRow fills the row and then derives the header from it through
 * SetLsObjFromSheetRow. ApplyListRounding needs the kind in that header, so it can only follow,
 * with a text such as StoredListRounding returns.
 */
#include "calcsheets/CalcBlock.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/ObjectTables.h"
#include "formula/CalcOrder.h"
#include "formula/HeadTags.h"
#include "formula/Marume.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/ObjectBytes.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/SheetLayoutBlocks.h"

namespace zq::calcsheets {

namespace {

const QString kUsedVar = QStringLiteral("%cllvar");
const QString kExcelVar = QStringLiteral("%xlvar");

// The link kind a "%blcln" element stands for; -1 for any other element.
int LinkKindOf(const QString &element)
{
    for (int kind = 1; kind <= 5; ++kind)
        if (TXMLTag::SameTagName(element, LinkElementName(kind)))
            return kind;
    return -1;
}

TCSVList Fields(const TXMLTag &xml, TXMLNode *node)
{
    // An element without text is parsed as an empty line.
    TCSVList csv;
    csv.SetCSVText(xml.GetNodeText(node).value_or(QString()));
    return csv;
}

void AddFields(TXMLTag &xml, TXMLNode *node, const QStringList &values, const QString &name)
{
    TCSVList csv;
    // Quoting every field keeps commas and quotes in a name or value from shifting the fields
    // behind them.
    csv.SetAlwaysQuote(true);
    csv << values;
    xml.AddString(node, csv.GetCSVText(), name);
}

QString ValueField(const TRPValue &value)
{
    return value.IsText() ? value.Text() : FloatToPlainStr(value.Number());
}

} // namespace

void ReadCalcLinks(TLnkCellList &links, const TXMLTag &xml, TXMLNode *node)
{
    if (!node)
        return;
    for (TXMLNode *e = node->FirstChild(); e; e = e->NextSibling()) {
        if (!e->IsElement())
            continue;
        const int kind = LinkKindOf(e->Name());
        // The block also holds the "%cllvar" elements; they have no link kind and are passed over
        // here.
        if (kind < 0)
            continue;
        // Name, value and position, in the order WriteCalcBlock uses for links; the second text
        // that drawing links carry stays empty.
        const TCSVList csv = Fields(xml, e);
        links.AddLink(uint8_t(kind), csv.value(0), nullptr, csv.value(1), QString(), csv.value(2));
    }
}

void ReadCalcBlock(TCalcItem &item, const TXMLTag &xml, TXMLNode *node, bool caseSensitive)
{
    // Both lists are emptied first because the loop below and ReadCalcLinks only append.
    item.VarsUsed.Clear();
    item.Links.Clear();
    for (TXMLNode *e = xml.GetNode(node, {kUsedVar}); e; e = xml.NextNode(e)) {
        const TCSVList csv = Fields(xml, e);
        TRPItem *v = item.VarsUsed.NewItem();
        v->SetText(csv.value(0));
        // The name is folded by the case rule given, while the text keeps the spelling as stored.
        v->SetName(RPFoldName(v->Text(), caseSensitive));
        ParseVarValue(csv.value(1), v->EditValue());
        // Shorter lines are accepted: a missing rounding index reads as -1, missing digits as 0
        // and a missing kind as RPKind::Name.
        v->SetRoundKind(RoundKindFromIndex(csv.ReadInteger(2, -1)));
        v->SetDigits(csv.ReadInteger(3, 0));
        v->SetKind(csv.ReadInteger(4, RPKind::Name));
        // The state is not among the stored fields, so each variable read back is marked external
        // here.
        v->SetState(RPState::External);
    }
    ReadCalcLinks(item.Links, xml, node);
}

void WriteCalcBlock(const TCalcItem &item, TXMLTag &xml, TXMLNode *node)
{
    for (int i = 0; i < item.VarsUsed.Count(); ++i) {
        const TRPItem *v = item.VarsUsed.GetItem(i);
        // Five fields in the order ReadCalcBlock reads them. The name stands in for an empty text
        // because the reader rebuilds the name from the first field.
        AddFields(xml, node,
                  {v->Text().isEmpty() ? v->Name() : v->Text(), ValueField(v->Value()),
                   QString::number(RoundKindToIndex(v->RoundKind())), QString::number(v->Digits()),
                   QString::number(v->Kind())},
                  kUsedVar);
    }
    for (const auto &link : item.Links)
        AddFields(xml, node, {link->Name, TLnkCellList::GetLinkValue(link.get()), link->Position},
                  LinkElementName(link->Kind));
}

void ReadFigureLinks(TFigrObj &figure, const TXMLTag &xml, TXMLNode *node)
{
    figure.Links.Clear();
    for (TXMLNode *e = xml.GetNode(node, {kExcelVar}); e; e = xml.NextNode(e)) {
        // Four fields here: the second text sits before the position, so the position is field 3
        // and not field 2 as in an embedded sheet's links.
        const TCSVList csv = Fields(xml, e);
        figure.Links.AddLink(5, csv.value(0), nullptr, csv.value(1), csv.value(2), csv.value(3));
    }
}

void WriteFigureLinks(const TFigrObj &figure, TXMLTag &xml, TXMLNode *node)
{
    for (const auto &link : figure.Links)
        AddFields(
            xml, node,
            {link->Name, TLnkCellList::GetLinkValue(link.get()), link->SecondText, link->Position},
            kExcelVar);
}

void SetLsObjFromSheetRow(TCalcItem &item, TLsObj &sheet)
{
    TMemSLW &row = item.SheetRow;
    // This comes first, because LsLCf below is copied from the LsCon of the filled header.
    ReadLsObjFields(row, sheet);
    sheet.LsTyp = SheetKindFromCode(row.GetString(slwSUMLISTKUBN));
    sheet.LsLCf = sheet.LsCon;
    sheet.LsISlt = 0;
    sheet.LsWSlt = 0;
    TTpna tpna;
    // The row must already hold its SUMLISTSANSIKI document, because the pointer is used directly.
    ReadTpna(tpna, *row.GetXML(slwSUMLISTSANSIKI));
    sheet.LsUserLDef = tpna.Flag != 0;
    sheet.LsUserLNam = tpna.Text;
}

void InitEmbeddedSheetRow(int kind, TCalcItem &calc, qint32 treeNo)
{
    TMemSLW &row = calc.SheetRow;
    row.Clear();
    row.AddRow();
    row.SetInteger(slwSUMLISTNO, 0);
    row.SetSmallint(slwCONNECTFLAG, 1);
    row.SetInteger(slwTREENO, treeNo);
    row.SetInteger(slwSUMLISTORDER, 0);
    row.SetInteger(slwRENKEICODE, 0);
    row.SetInteger(slwDELCOUNT, 0);
    row.SetSmallint(slwSENTAKUSIGN, 1);
    row.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
    const QString name = SheetKindName(kind, 0xFFF000);
    row.SetString(slwLISTNAME, name);
    row.SetString(slwLISTSYBT, QString());
    row.SetString(slwSUMLISTTEKIYO, QString());
    row.SetSmallint(slwSUMLISTKOJO, 0);
    // Relies on the four quantity columns having consecutive numbers.
    for (int quantity = slwSUMLISTNUM1; quantity <= slwSUMLISTNUM4; ++quantity)
        row.SetFloat(quantity, 0);
    for (int code : {0, 1})
        row.SetFlagCode1(code, TFlagCode1::First);
    for (int code : {2, 3, 24})
        row.SetFlagCode3(code, TFlagCode3::First);
    row.SetFlagCode2(4, TFlagCode2::Second);
    row.SetFlagBoolean(slfProportional, false);
    row.SetFlagBoolean(slfFreeFormPrint, true);
    row.SetFlagBoolean(slfPrintMark, true);
    row.SetFlagSmallint(slfLinkMark, 1);
    // The name goes into the document as well as into LISTNAME; with flag 0 the header's
    // LsUserLDef comes out false.
    TXMLTag doc;
    doc.ForceRoot();
    WriteTpna(TTpna{name, 0}, doc);
    row.SetXML(slwSUMLISTSANSIKI, &doc);
    // calc.Sheet is not filled yet, so a temporary header that has just the kind set serves for
    // writing the default rounding.
    TLsObj sheet;
    sheet.LsTyp = kind;
    TMarume marume;
    InitMarume(kind, marume);
    QString rounding;
    WriteLsMarumeCE(sheet, marume, rounding);
    row.SetString(slwSUMLISTMARUME, rounding);
    // Last, because the header is read from the kind code and the document set above.
    SetLsObjFromSheetRow(calc, calc.Sheet);
}

std::optional<QString> StoredListRounding(TDbTblTool &tool, int kind)
{
    TPooledTable<TTblLIW> lists(tool, std::nullopt, true);
    lists->SelectIndex(0);
    if (!lists->FindKey({SheetKindCode(kind)}))
        return std::nullopt;
    lists->ReadRecord();
    // An entry with a delete count is treated like a missing one.
    if (lists->GetInteger(liwDELCOUNT) != 0)
        return std::nullopt;
    return lists->GetString(liwMARUME);
}

void ApplyListRounding(TCalcItem &calc, const QString &text)
{
    TMarume marume;
    // Starts from the defaults of the kind and reads the text over them. The record is then
    // written out anew instead of copying the text, so the row gets the form WriteLsMarumeCE
    // produces.
    InitMarume(calc.Sheet.LsTyp, marume);
    ReadLsMarumeCE(calc.Sheet, marume, text);
    QString rounding;
    WriteLsMarumeCE(calc.Sheet, marume, rounding);
    // The sheet's row is the first one, whatever row the buffer stood on before.
    calc.SheetRow.SetRowIndex(0);
    calc.SheetRow.SetString(slwSUMLISTMARUME, rounding);
}

// ------------------------------------------------------------------ figure record

namespace {

const TFigureInfoNames &FigureRecordNames()
{
    // Built once on first use and shared by writer and reader, so both use the same field names.
    static const TFigureInfoNames names{
        QStringLiteral("FigWidth"),   QStringLiteral("FigHeight"),   QStringLiteral("FigAngle"),
        QStringLiteral("HoldAspect"), QStringLiteral("RefOriginal"), QStringLiteral("PrnAutoSize"),
        QStringLiteral("CropLeft"),   QStringLiteral("CropTop"),     QStringLiteral("CropRight"),
        QStringLiteral("CropBottom")};
    return names;
}

} // namespace

void WriteOleFigure(TXMLTag &xml, TXMLNode *element, TObjectContainer &container)
{
    const int kind = container.GetContentKind();
    // The kind is stored as its index, which ReadOleFigure turns back with ContentKindAt. It is
    // written for an empty container too.
    xml.WriteInteger(element, IndexOfContentKind(kind), QStringLiteral("OLETYPE"));
    if (kind != 0)
        xml.WriteStream(element, container.SaveToStreamEx(true), QStringLiteral("OLEBIN"));
    WriteFigureInfo(xml, xml.ForceNode(element, {QStringLiteral("OLEINFO")}), container.GetInfo(),
                    FigureRecordNames());
}

void ReadOleFigure(const TXMLTag &xml, TXMLNode *element, TObjectContainer &container)
{
    // Without "OLEBIN" the container keeps the content it has, and a missing type reads as index
    // 0. Loading comes before the record below, so that the record has the last word on size and
    // cropping.
    if (const auto bytes = xml.ReadStream(element, QStringLiteral("OLEBIN")))
        container.LoadFromStreamEx(
            *bytes, ContentKindAt(xml.ReadInteger(element, QStringLiteral("OLETYPE"), 0)));
    TXMLNode *rec = xml.GetNode(element, {QStringLiteral("OLEINFO")});
    if (!rec)
        return;
    ReadFigureInfo(xml, rec, container.GetInfo(), FigureRecordNames());
    container.GetInfo().Modified = true;
}

} // namespace zq::calcsheets
