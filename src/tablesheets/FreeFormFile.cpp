/*
 * Converts a free form between a sheet, its tag tree, the tag text and a CP932 file. Writing goes
 * from the sheet through WriteFreeFormSheet into a tree and then into text; reading goes back
 * through ParseFreeFormText and ReadFreeForm. The cell links take a path of their own: they name
 * cells by position, so they are resolved only after the layout is in the sheet. Positions that
 * match no cell are returned to the caller, and their links are kept.
 */
#include "FreeFormFile.h"

#include "formula/RPXls.h"
#include "foundation/Cp932.h"
#include "foundation/LibCSV.h"
#include "foundation/TextFile.h"
#include "sheetgrid/DesignIO.h"
#include "sheetgrid/LnkCellList.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QFile>

namespace zq {

namespace {

const QString kLinks = QStringLiteral("%blcln");
const QString kIdentity = QStringLiteral("%blfrfl");

template <typename F> void ForEachChild(TXMLNode *node, F f)
{
    // A null node has no children here, so callers can pass a failed lookup straight in.
    for (TXMLNode *c = node ? node->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->IsElement())
            f(c);
}

// A link field with a line break would spread over lines that no reader joins.
void EscapeLinks(TXMLTag &xml)
{
    ForEachChild(xml.FindNode(xml.FindRoot(), {kLinks}), [&xml](TXMLNode *link) {
        xml.WriteText(link, EscapeLineBreaks(xml.GetNodeText(link).value_or(QString())), QString());
    });
}

int LinkKindOf(const QString &element)
{
    for (int kind = 1; kind <= 5; ++kind)
        if (TXMLTag::SameTagName(element, LinkElementName(kind)))
            return kind;
    return -1;
}

void ReadLinks(const TXMLTag &tree, TSheet &sheet, QStringList &outside)
{
    TLnkCellList *links = sheet.GetLnkCellList();
    // The sheet's list is replaced, not added to; a tree without a link block leaves it empty.
    links->Clear();
    ForEachChild(tree.FindNode(tree.FindRoot(), {kLinks}), [&](TXMLNode *e) {
        const int kind = LinkKindOf(e->Name());
        if (kind < 0)
            return;
        TCSVList csv;
        // The added commas guarantee the three fields name, value and position, even for an empty
        // node. "x,5" becomes "x,5,,," and its position reads as empty.
        csv.SetCSVText(tree.GetNodeText(e).value_or(QString()) + QStringLiteral(",,,"));
        const QString position = UnescapeLineBreaks(csv.value(2));
        TCellObj *cell = FreeFormCell(sheet, position);
        if (!cell && !position.isEmpty())
            outside << position;
        // A link without a cell is added all the same, with its position text, so it is not lost
        // when the form is stored again.
        links->AddLink(uint8_t(kind), UnescapeLineBreaks(csv.value(0)), cell,
                       UnescapeLineBreaks(csv.value(1)), QString(), position);
    });
}

} // namespace

TCellObj *FreeFormCell(TSheet &sheet, const QString &position)
{
    const qsizetype dash = position.indexOf(u'-');
    // Refuses a text without a dash and one with nothing before it. "B-3" splits into the column
    // letters B and row 3.
    if (dash <= 0)
        return nullptr;
    const int col = XlsColOfRef(position.left(dash));
    bool ok = false;
    const int row = position.mid(dash + 1).toInt(&ok);
    // The limits are the sheet's present size, so the same position can be found on one sheet and
    // missing on a smaller one.
    if (!ok || col < 1 || row < 1 || col > sheet.GetColCount() || row > sheet.GetRowCount())
        return nullptr;
    return sheet.CellForWrite(col, row);
}

QStringList AttachFreeFormLinks(const TLnkCellList &stored, TSheet &sheet)
{
    QStringList outside;
    TLnkCellList *links = sheet.GetLnkCellList();
    // Stored must not be the sheet's own list, which is emptied here before the loop reads it.
    links->Clear();
    for (const auto &link : stored) {
        TCellObj *cell = FreeFormCell(sheet, link->Position);
        if (!cell && !link->Position.isEmpty())
            outside << link->Position;
        links->AddLink(link->Kind, link->Name, cell, link->Value, link->SecondText, link->Position);
    }
    return outside;
}

void StoreFreeFormLinks(TSheet &sheet, TLnkCellList &target)
{
    // Target must not be the sheet's own list either, for the same reason.
    target.Clear();
    for (const auto &link : *sheet.GetLnkCellList()) {
        QString value = link->Value;
        QString position = link->Position;
        // An attached link takes value and position from its cell as it is now, since the cell may
        // have moved after loading. One without a cell keeps what it was loaded with.
        if (link->Cell) {
            int col = 0, row = 0;
            link->Cell->GetColRow(col, row);
            value = TLnkCellList::GetLinkValue(link.get()).trimmed();
            position = LinkPositionText(col, row);
        }
        // The stored link gets no cell pointer, so the target list does not depend on the sheet's
        // lifetime; AttachFreeFormLinks finds the cell again by position.
        target.AddLink(link->Kind, link->Name, nullptr, value, QString(), position);
    }
}

QString FreeFormText(TSheet &sheet, const QString &formName, bool withData)
{
    TXMLTag xml;
    xml.ForceRoot();
    WriteFreeFormSheet(sheet, xml, withData);
    TXMLNode *identity = xml.ForceNode(xml.FindRoot(), {kIdentity});
    xml.WriteString(identity, formName, QStringLiteral("%frnam"));
    // The memo is written empty; only the form's name comes from the caller.
    xml.WriteString(identity, QString(), QStringLiteral("%frmem"));
    return xml.GetTagText();
}

void SaveFreeFormFile(const QString &fileName, TSheet &sheet, const QString &formName,
                      bool withData)
{
    // The text is built and encoded before the file is opened for writing, so a failure up to
    // there leaves an existing file alone.
    const QString text = FreeFormText(sheet, formName, withData);
    TCp932Report report;
    const QByteArray bytes = Cp932EncodeOutput(text, fileName);
    SaveFileAtomic(fileName, [&](QIODevice *device) {
        if (device->write(bytes) != bytes.size())
            throw EFileError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(fileName));
    });
}

void ParseFreeFormText(const QString &text, TXMLTag &tree)
{
    tree.SetTagText(text.isEmpty() ? QStringLiteral("\r\n") : text);
    // Gives even an empty form a root, below which the callers look up and add nodes.
    tree.ForceRoot();
}

void LoadFreeFormFile(const QString &fileName, TXMLTag &tree)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"を開けません。%2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("ファイル\"%1\"を読み込めません。").arg(fileName));
    // Parsed into a local tree and copied only after the check, so the caller's tree is unchanged
    // when the file is refused.
    TXMLTag read;
    ParseFreeFormText(Cp932Decode(bytes), read);
    if (!IsFreeFormTree(read))
        throw EFileError(
            QStringLiteral("ファイル\"%1\"はフォームデータではありません。").arg(fileName));
    tree.CopyFrom(read);
}

bool IsFreeFormTree(const TXMLTag &tree)
{
    // One of these blocks is enough, so a form without links or cell data is still recognised.
    for (const char *block :
         {"%blfrfl", "%sheetattr", "%colsattr", "%rowsattr", "%cellattr", "%celldata", "%blcln"})
        if (tree.FindNode(tree.FindRoot(), {QLatin1String(block)}))
            return true;
    return false;
}

QString FreeFormName(const TXMLTag &tree)
{
    return tree.ReadString(tree.FindNode(tree.FindRoot(), {kIdentity}), QStringLiteral("%frnam"));
}

QString FreeFormMemo(const TXMLTag &tree)
{
    return tree.ReadString(tree.FindNode(tree.FindRoot(), {kIdentity}), QStringLiteral("%frmem"));
}

void WriteFreeFormSheet(TSheet &sheet, TXMLTag &xml, bool withData)
{
    TSheetLayoutBlocks(&sheet, nullptr).WriteSheetData(xml, withData);
    // Has to follow WriteSheetData, which creates the link nodes. ReadLinks undoes the escaping
    // field by field after the split.
    EscapeLinks(xml);
}

void ReadFreeFormLayout(const TXMLTag &tree, TSheet &sheet)
{
    // Calculation is off while the cells are read, so no formula runs on a half-filled sheet. The
    // former setting then returns, followed by a single recalculation if it was on.
    const uint8_t autoCalc = sheet.AutoCalc;
    sheet.AutoCalc = 0;
    TDesignIO().ReadSheet(&sheet, nullptr, false, tree);
    sheet.AutoCalc = autoCalc;
    if (autoCalc)
        sheet.RecalcAll();
}

QStringList ReadFreeFormLinks(const TXMLTag &tree, TSheet &sheet)
{
    QStringList outside;
    ReadLinks(tree, sheet, outside);
    return outside;
}

TFreeFormRead ReadFreeForm(const TXMLTag &tree, TSheet &sheet)
{
    TFreeFormRead read;
    read.FormName = FreeFormName(tree);
    // The layout comes before the links, because their positions are looked up in the sheet as it
    // then stands.
    ReadFreeFormLayout(tree, sheet);
    read.OutsideLinks = ReadFreeFormLinks(tree, sheet);
    return read;
}

QString FreeFormFileName(const QString &name, int filterIndex)
{
    // Only a dot after the last slash counts as an extension: "a.b/form" with filter 1 becomes
    // "a.b/form.zqf", while "form.txt" stays. Without a slash the search starts at 0.
    const qsizetype slash = name.lastIndexOf(u'/');
    if (name.indexOf(u'.', slash + 1) >= 0)
        return name;
    return name + (filterIndex == 1 ? QStringLiteral(".zqf") : QStringLiteral(".zqp"));
}

} // namespace zq
